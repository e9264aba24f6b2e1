/*
 * Moves a table definition between its XML element and the in-memory model, and applies its sort
 * lines to a data set. The helpers at the top turn attribute text into values under three
 * policies: strict (a missing or malformed value raises), optional (a default when missing) and
 * lenient (a non-number gives 0). Loading runs from the table down to its columns and their
 * borders, binding each column to a field of the data set given at construction, so that data set
 * must be in place before a load. Saving walks the same tree outward, and the sort methods work
 * from the sort lines alone.
 */
#include "PrintTableAttributes.h"

#include "DataSet.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "QorXmlNode.h"

namespace Internal::PrintTableAttributesImpl {

// For Bulgarian texts, whose source bytes are UTF-8; L below reads Latin-1 and suits only the
// ASCII element and attribute names.
QString T(const char* text)
{
  return QString::fromUtf8(text);
}

// Being noreturn, it lets required() carry on after the null test without a second return path.
[[noreturn]] void missing(const QorXmlNode& node, const QString& name)
{
  throw EConvertError(T("Липсва задължителен атрибут \"%1\" в \"%2\"!").arg(name, node.name()));
}

// Only a null value counts as missing: an attribute present but empty passes, and the conversion
// that follows decides. intText then raises on it, while lenientInt turns it into 0.
QString required(const QorXmlNode& node, const QString& name)
{
  const QString value = node.attribute(name);
  if (value.isNull())
    missing(node, name);
  return value;
}

// Accepts True and False in any letter case, or an integer, where non-zero means true: "-1" gives
// true, "0" false. Anything else raises, the empty text included. The message quotes the text
// untrimmed, as it stood in the element.
bool boolText(const QorXmlNode& node, const QString& name, const QString& text)
{
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok);
  // The three-argument arg() substitutes in one pass, so a "%2" inside the offending text is not
  // replaced in turn.
  if (!ok)
    throw EConvertError(T("\"%1\" не е логическа стойност (атрибут \"%2\" в \"%3\")!").arg(text, name, node.name()));
  return n != 0;
}

// Raises on text that is not a whole number or does not fit an int, so "12.5" and "" both fail
// here, where lenientInt gives 0.
int intText(const QorXmlNode& node, const QString& name, const QString& text)
{
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok)
    throw EConvertError(T("\"%1\" не е цяло число (атрибут \"%2\" в \"%3\")!").arg(text, name, node.name()));
  return n;
}

bool reqBool(const QorXmlNode& node, const QString& name)
{
  return boolText(node, name, required(node, name));
}

// The default covers a missing attribute only; one that is present but malformed still raises
// through boolText.
bool optBool(const QorXmlNode& node, const QString& name, bool absent)
{
  const QString v = node.attribute(name);
  return v.isNull() ? absent : boolText(node, name, v);
}

int reqInt(const QorXmlNode& node, const QString& name)
{
  return intText(node, name, required(node, name));
}

// As with optBool, a present but unreadable number raises and does not fall back to the default.
int optInt(const QorXmlNode& node, const QString& name, int absent)
{
  const QString v = node.attribute(name);
  return v.isNull() ? absent : intText(node, name, v);
}

// A text turned into an integer, a text that is no number giving 0.
int lenientInt(const QString& text)
{
  return text.trimmed().toInt();
}

QString optText(const QorXmlNode& node, const QString& name)
{
  const QString v = node.attribute(name);
  return v.isNull() ? QString() : v;
}

QString L(const char* text)
{
  return QLatin1String(text);
}

} // namespace Internal::PrintTableAttributesImpl

using namespace Internal::PrintTableAttributesImpl;

// The four pen values are required and DrawBorder is optional, counting as drawn when missing.
// Values are assigned one by one, so a failure part way leaves the earlier ones changed.
void TBorders::LoadFromNode(const QorXmlNode& node)
{
  PenColor = reqInt(node, L("Pen_Color"));
  PenMode = reqInt(node, L("Pen_Mode"));
  PenStyle = reqInt(node, L("Pen_Style"));
  PenWidth = reqInt(node, L("Pen_Width"));
  DrawBorder = optBool(node, L("DrawBorder"), true);
}

void TBorders::WriteToNode(QorXmlNode& parent, const QString& elementName) const
{
  QorXmlNode* e = parent.appendElement(elementName);
  e->setAttribute(L("Pen_Color"), PenColor);
  e->setAttribute(L("Pen_Mode"), PenMode);
  e->setAttribute(L("Pen_Style"), PenStyle);
  e->setAttribute(L("Pen_Width"), PenWidth);
  e->setAttribute(L("DrawBorder"), DrawBorder);
}

// The member defaults are in place before BindField runs, so CountSymbol is 0 and DisplayLabel
// empty, and a new column takes both from its field.
TPrintField::TPrintField(Field* f, bool isRowNumber) : IsRowNumber(isRowNumber)
{
  BindField(f);
}

// Also serves to rebind an existing column. With Width 30, CountSymbol 12 and a label of its own,
// binding to a field of display width 20 gives Width 20 but keeps 12 and the label. Binding to
// null leaves both widths alone.
void TPrintField::BindField(Field* f)
{
  field = f;
  if (f) {
    Width = f->displayWidth();
    if (CountSymbol == 0)
      CountSymbol = f->displayWidth();
    if (DisplayLabel.isEmpty())
      DisplayLabel = f->displayLabel();
  } else if (DisplayLabel.isEmpty()) {
    DisplayLabel = T("Пореден номер");
  }
}

// Does not look the field up: the column must already be bound, as
// TPrintTableAttributes::LoadFromNode does, because the label may come from the field. A missing
// border element leaves that border set as it was.
void TPrintField::LoadFromNode(const QorXmlNode& node)
{
  // Called only for its check; the returned name is not used.
  required(node, L("FieldName"));
  Width = reqInt(node, L("Width"));
  HorAlign = reqInt(node, L("HorAlign"));
  VertAlign = reqInt(node, L("VertAlign"));
  WordWrap = reqBool(node, L("WordWrap"));
  ParentFont = reqBool(node, L("ParentFont"));
  AgregatFunction = reqInt(node, L("AgregatFunction"));
  // Must follow the reading of Width, which is its default: a column with Width 25 and no
  // CountSymbol gets 25.
  CountSymbol = optInt(node, L("CountSymbol"), Width);
  const QString label = node.attribute(L("DisplayLabel"));
  if (!label.isNull())
    DisplayLabel = label;
  else
    DisplayLabel = field ? field->displayLabel() : QString();
  if (const QorXmlNode* b = node.firstChildElement(L("Borders")))
    Borders.LoadFromNode(*b);
  if (const QorXmlNode* b = node.firstChildElement(L("Borders_ANTETKA")))
    BordersAntetka.LoadFromNode(*b);
}

void TPrintField::WriteToNode(QorXmlNode& parent) const
{
  QorXmlNode* e = parent.appendElement(L("Field"));
  // A column without a field is stored under a blank name. The loader trims the name, finds it
  // empty and makes a row-number column again, so IsRowNumber needs no attribute of its own.
  e->setAttribute(L("FieldName"), field ? field->fieldName() : L(" "));
  e->setAttribute(L("Width"), Width);
  e->setAttribute(L("HorAlign"), HorAlign);
  e->setAttribute(L("VertAlign"), VertAlign);
  e->setAttribute(L("WordWrap"), WordWrap);
  e->setAttribute(L("ParentFont"), ParentFont);
  e->setAttribute(L("AgregatFunction"), AgregatFunction);
  e->setAttribute(L("CountSymbol"), CountSymbol);
  e->setAttribute(L("DisplayLabel"), DisplayLabel);
  Borders.WriteToNode(*e, L("Borders"));
  BordersAntetka.WriteToNode(*e, L("Borders_ANTETKA"));
}

TPrintTableAttributes::TPrintTableAttributes(DataSet* ds) : dataSet(ds) {}

// The returned pointer stays valid while further columns are added, since the vector moves only
// the owning pointers. The model keeps ownership.
TPrintField* TPrintTableAttributes::AddField(Field* f)
{
  Fields.push_back(std::make_unique<TPrintField>(f, f == nullptr));
  return Fields.back().get();
}

// Destroys the column, so pointers to it held elsewhere, such as in an order list for SaveToXML,
// must be dropped.
void TPrintTableAttributes::DeleteField(int index)
{
  if (index >= 0 && index < int(Fields.size()))
    Fields.erase(Fields.begin() + index);
}

// Blank text returns before the parser sees it and so raises nothing.
void TPrintTableAttributes::LoadFromXML(const QString& xml)
{
  if (xml.trimmed().isEmpty())
    return;
  QString error;
  const auto root = QorXmlNode::parse(xml, &error);
  if (!root)
    throw EQorException(error);
  if (root->name() == L("Table"))
    LoadFromNode(*root);
}

// Reads the table's own attributes first, then the child elements in whatever order they come;
// unknown ones are skipped and a section that is missing keeps its present values. Columns are
// appended to those already in Fields, while the sort lines are replaced.
void TPrintTableAttributes::LoadFromNode(const QorXmlNode& node)
{
  // The attribute must be present but its text need not be a number. EndX may be missing as well;
  // both cases end as 0.
  BeginX = lenientInt(required(node, L("BeginX")));
  EndX = lenientInt(optText(node, L("EndX")));
  const QString align = node.attribute(L("Align"));
  Align = align.isNull() ? L("Left") : align;
  TableName = required(node, L("TableName"));
  Shade = lenientInt(required(node, L("Shade")));
  // Unlike the optional values around it, a missing ShowInCopies keeps what the model holds.
  if (node.hasAttribute(L("ShowInCopies")))
    ShowInCopies = node.attribute(L("ShowInCopies"));
  PrintKind = TPrintData::StrToPrintKind(optText(node, L("PrintKind")));
  TextTransformType = optInt(node, L("TextTransformType"), 0);
  Font.Name = required(node, L("FontName"));
  Font.Size = reqInt(node, L("FontSize"));
  Font.Bold = reqBool(node, L("FontBold"));
  Font.Italic = reqBool(node, L("FontItalic"));
  Font.Underline = reqBool(node, L("FontUnderline"));
  Font.StrikeOut = reqBool(node, L("FontStrikeOut"));
  Font.Color = reqInt(node, L("FontColor"));

  for (const QorXmlNode* child : node.childElements()) {
    const QString& name = child->name();
    if (name == L("Fields")) {
      for (const QorXmlNode* f : child->childElements()) {
        // Trimming makes the stored blank name of a row-number column empty, which skips the field
        // lookup below.
        const QString fieldName = required(*f, L("FieldName")).trimmed();
        Field* bound = nullptr;
        if (!fieldName.isEmpty()) {
          // Without a data set no name can be found, so every named column is dropped and only
          // row-number columns remain.
          bound = dataSet ? dataSet->findField(fieldName) : nullptr;
          if (!bound || !bound->visible)
            continue;
        }
        auto column = std::make_unique<TPrintField>(bound, bound == nullptr);
        if (!bound)
          column->DisplayLabel.clear(); // read below, empty when absent
        column->LoadFromNode(*f);
        // Added only once fully read, so a column that raises never reaches the list.
        Fields.push_back(std::move(column));
      }
    } else if (name == L("SortFields")) {
      SortFields.clear();
      const QString text = child->text();
      if (!text.isEmpty()) {
        QString normal = text;
        // Brings the line ends to a single form, then drops one final break so that it yields no
        // extra empty line: "A\r\nB DESC\r\n" becomes the two lines "A" and "B DESC".
        normal.replace(L("\r\n"), L("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (normal.endsWith(QLatin1Char('\n')))
          normal.chop(1);
        SortFields = normal.split(QLatin1Char('\n'));
      }
    } else if (name == L("Header")) {
      Header.Print_Antetka = reqBool(*child, L("Print_Antetka"));
      Header.Print_Antetka_Number = reqBool(*child, L("Print_Antetka_Number"));
      Header.Print_Antetka_NewPage = reqBool(*child, L("Print_Antetka_NewPage"));
      Header.Print_Antetka_Number_NewPage = reqBool(*child, L("Print_Antetka_Number_NewPage"));
      Header.Print_Prenos = reqBool(*child, L("Print_Prenos"));
    } else if (name == L("Rows")) {
      Rows.Row1Shade = lenientInt(required(*child, L("Row1Shade")));
      Rows.Row2Shade = lenientInt(required(*child, L("Row2Shade")));
      Rows.RemNullFields = optBool(*child, L("RemNullFields"), false);
      Rows.RemNullDateFields = optBool(*child, L("RemNullDateFields"), false);
      Rows.RemNullTextFields = optBool(*child, L("RemNullTextFields"), false);
      Rows.RemNullRecords = optBool(*child, L("RemNullRecords"), false);
      Rows.MinLinesInRow = optBool(*child, L("MinLinesInRow"), false);
      // A missing count reads as 1, although a fresh TPrintRows holds 0.
      Rows.MinLinesInRowCount = optInt(*child, L("MinLinesInRowCount"), 1);
      Rows.EmptyNotPrint = optBool(*child, L("EmptyNotPrint"), false);
      Rows.RollUpColors = optBool(*child, L("RollUpColors"), false);
    } else if (name == L("Footer")) {
      Footer.Print_SumRow = reqBool(*child, L("Print_SumRow"));
      Footer.Print_SumRow_PageFooter = reqBool(*child, L("Print_SumRow_PageFooter"));
    } else if (name == L("Editor")) {
      const QString style = child->attribute(L("StyleFrame"));
      int frame = 2;
      if (!style.isNull())
        frame = intText(*child, L("StyleFrame"), style);
      // Styles outside 0 to 4 become 2, the same as a missing one; text that is no number raises.
      Editor.StyleFrame = frame < 0 || frame > 4 ? 2 : frame;
      Editor.SetLinesOnPage(lenientInt(optText(*child, L("LinesOnPage"))));
      Editor.PrintRowLines = optBool(*child, L("PrintRowLines"), false);
      // Missing reads as false, yet a fresh TPrintEditor has column lines on, so a missing
      // attribute and a missing Editor element give different results.
      Editor.PrintColumnLines = optBool(*child, L("PrintColumnLines"), false);
      Editor.Separator = optBool(*child, L("Separator"), false);
      Editor.SeparatorAfterLastField = optBool(*child, L("SeparatorAfterLastField"), false);
      Editor.FixedLengthOfFields = optBool(*child, L("FixedLengthOfFields"), false);
      Editor.SepText = optText(*child, L("SepText"));
      Editor.TextBefore = optText(*child, L("TextBefore"));
      Editor.TextAfter = optText(*child, L("TextAfter"));
    }
  }
}

// With an order list, just the columns in it are written, in its sequence: one left out is absent
// from the text, and an empty list writes none. Its pointers must be non-null and alive. Offset
// and the running sums are not stored.
QString TPrintTableAttributes::SaveToXML(const std::vector<TPrintField*>* order) const
{
  QorXmlNode root(L("Table"));
  root.setAttribute(L("ObjectTypeIdx"), 3);
  root.setAttribute(L("BeginX"), BeginX);
  root.setAttribute(L("EndX"), EndX);
  // An empty Align is written as "Left", the value the loader also gives a missing one.
  root.setAttribute(L("Align"), Align.isEmpty() ? L("Left") : Align);
  root.setAttribute(L("TableName"), TableName);
  root.setAttribute(L("Shade"), Shade);
  root.setAttribute(L("ObjectName"), ObjectName);
  root.setAttribute(L("ShowInCopies"), ShowInCopies);
  root.setAttribute(L("PrintKind"), TPrintData::PrintKindToStr(PrintKind));
  root.setAttribute(L("TextTransformType"), TextTransformType);
  root.setAttribute(L("FontName"), Font.Name);
  root.setAttribute(L("FontSize"), Font.Size);
  root.setAttribute(L("FontBold"), Font.Bold);
  root.setAttribute(L("FontItalic"), Font.Italic);
  root.setAttribute(L("FontUnderline"), Font.Underline);
  root.setAttribute(L("FontStrikeOut"), Font.StrikeOut);
  root.setAttribute(L("FontColor"), Font.Color);

  QorXmlNode* fields = root.appendElement(L("Fields"));
  if (order) {
    for (const TPrintField* f : *order)
      f->WriteToNode(*fields);
  } else {
    for (const auto& f : Fields)
      f->WriteToNode(*fields);
  }
  QorXmlNode* sort = root.appendElement(L("SortFields"));
  // One line per sort field inside a single text, which LoadFromNode splits again.
  if (!SortFields.isEmpty())
    sort->setText(SortFields.join(L("\r\n")));

  QorXmlNode* header = root.appendElement(L("Header"));
  header->setAttribute(L("Print_Antetka"), Header.Print_Antetka);
  header->setAttribute(L("Print_Antetka_Number"), Header.Print_Antetka_Number);
  header->setAttribute(L("Print_Antetka_NewPage"), Header.Print_Antetka_NewPage);
  header->setAttribute(L("Print_Antetka_Number_NewPage"), Header.Print_Antetka_Number_NewPage);
  header->setAttribute(L("Print_Prenos"), Header.Print_Prenos);

  QorXmlNode* rows = root.appendElement(L("Rows"));
  rows->setAttribute(L("Row1Shade"), Rows.Row1Shade);
  rows->setAttribute(L("Row2Shade"), Rows.Row2Shade);
  rows->setAttribute(L("RemNullFields"), Rows.RemNullFields);
  rows->setAttribute(L("RemNullDateFields"), Rows.RemNullDateFields);
  rows->setAttribute(L("RemNullTextFields"), Rows.RemNullTextFields);
  rows->setAttribute(L("RemNullRecords"), Rows.RemNullRecords);
  rows->setAttribute(L("MinLinesInRow"), Rows.MinLinesInRow);
  rows->setAttribute(L("MinLinesInRowCount"), Rows.MinLinesInRowCount);
  rows->setAttribute(L("EmptyNotPrint"), Rows.EmptyNotPrint);
  rows->setAttribute(L("RollUpColors"), Rows.RollUpColors);

  QorXmlNode* footer = root.appendElement(L("Footer"));
  footer->setAttribute(L("Print_SumRow"), Footer.Print_SumRow);
  footer->setAttribute(L("Print_SumRow_PageFooter"), Footer.Print_SumRow_PageFooter);

  QorXmlNode* editor = root.appendElement(L("Editor"));
  editor->setAttribute(L("StyleFrame"), Editor.StyleFrame);
  editor->setAttribute(L("LinesOnPage"), Editor.LinesOnPage());
  editor->setAttribute(L("PrintRowLines"), Editor.PrintRowLines);
  editor->setAttribute(L("PrintColumnLines"), Editor.PrintColumnLines);
  editor->setAttribute(L("Separator"), Editor.Separator);
  editor->setAttribute(L("SeparatorAfterLastField"), Editor.SeparatorAfterLastField);
  editor->setAttribute(L("FixedLengthOfFields"), Editor.FixedLengthOfFields);
  editor->setAttribute(L("SepText"), Editor.SepText);
  editor->setAttribute(L("TextBefore"), Editor.TextBefore);
  editor->setAttribute(L("TextAfter"), Editor.TextAfter);
  return root.toString();
}

// Turns the sort lines into one upper-case text, skipping blank lines: "Name DESC" and "City" give
// "NAME:D;CITY".
QString TPrintTableAttributes::MemSortText() const
{
  QStringList entries;
  for (const QString& line : SortFields) {
    if (line.trimmed().isEmpty())
      continue;
    const QString upper = line.toUpper();
    const int at = upper.indexOf(L(" DESC"));
    // The marker counts only at the very end of the line. In "NAME DESC" it is found at 4, and 4 +
    // 5 equals the length 9; in "A DESCR" it is at 1, and 6 is not 7, so that line passes whole.
    if (at >= 0 && at + 5 == upper.size())
      entries << upper.left(at) + L(":D");
    else
      entries << upper;
  }
  return entries.join(QLatin1Char(';'));
}

// Null also ends here, as the cast of a null pointer gives null. When every sort line is blank the
// text is empty and the table's order is left alone.
void TPrintTableAttributes::SortMemTable(DataSet* table) const
{
  if (!dynamic_cast<MemDataSet*>(table))
    return;
  const QString text = MemSortText();
  if (!text.isEmpty())
    table->sortBy(text);
}

// Without sort lines a data set of whatever kind goes to its first row. With them, one that is not
// in memory is left at its current row, and an in-memory one is sorted before the move, so that
// the first row is that of the new order.
void TPrintTableAttributes::SortDataSet(DataSet* ds) const
{
  if (!ds)
    return;
  if (SortFields.isEmpty()) {
    ds->first();
    return;
  }
  if (!dynamic_cast<MemDataSet*>(ds))
    return;
  SortMemTable(ds);
  ds->first();
}

// Tests for sort lines just as SortDataSet does, so a table this definition did not sort keeps an
// order set elsewhere. SortFields must therefore not be emptied between the two calls.
void TPrintTableAttributes::ResetSort(DataSet* table) const
{
  if (SortFields.isEmpty() || !dynamic_cast<MemDataSet*>(table))
    return;
  table->sortBy(QString());
}
