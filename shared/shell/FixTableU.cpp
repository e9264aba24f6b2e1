/*
 * Converts between "FixTable" documents and in-memory tables, and keeps an editor's two tables in
 * step. PrepareFixTable fills a caller's table with typed fields. TFixTableEditor instead holds
 * cells as wide text, while the intended type, width and format live in a definition row tied to
 * its data field by SysName. Adding or deleting a column goes through rebuildData, which saves the
 * rows, closes the table, alters the fields and puts the rows back. Posts and deletes in either
 * table end in SetModify, and LastColumnID supplies the number for the next column.
 */
#include "FixTableU.h"

#include "DosView.h"
#include "GlobalDBUXml.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "QorXmlNode.h"

#include <QFile>

namespace Internal::FixTableUImpl {

const QString kRoot = QStringLiteral("FixTable");
const QString kStructure = QStringLiteral("Structure");
const QString kData = QStringLiteral("Data");

// Blank text is turned away before parsing and the root name must match exactly, case included, so
// callers have just null to test for.
std::unique_ptr<QorXmlNode> parseFixTable(const QString& xml)
{
  if (xml.trimmed().isEmpty())
    return nullptr;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(xml));
  if (!root || root->name() != kRoot)
    return nullptr;
  return root;
}

QString fillErrorText(const QString& label)
{
  return QStringLiteral("Възникнала е грешка при попълване на стойност в поле \"%1\"!").arg(label);
}

} // namespace Internal::FixTableUImpl

using namespace Internal::FixTableUImpl;

void PrepareFixTable(const QString& xml, bool createFields, bool fillData, MemDataSet& table,
                     const TOnSetFixTableData& converter)
{
  const std::unique_ptr<QorXmlNode> root = parseFixTable(xml);
  if (!root)
    return;
  // Closing comes before the fields are remade. It also happens when fillData is false, so such a
  // caller gets back a closed table.
  table.close();
  if (createFields) {
    // Without a Structure element the caller's existing fields stay as they were.
    if (const QorXmlNode* structure = root->firstChildElement(kStructure)) {
      table.clearFields();
      for (const QorXmlNode* column : structure->childElements()) {
        const int type = GetValueByXMLInt(column, QStringLiteral("Type"), fctText);
        const int width = GetValueByXMLInt(column, QStringLiteral("Width"), 50);
        Field* f = nullptr;
        switch (type) {
        case fctText:
          // A Width of 0 or less cannot size a text field and falls back to 50; a Width of 80
          // stays 80.
          f = table.addField(column->name(), FieldType::WideString, width > 0 ? width : 50);
          break;
        case fctInteger:
          f = table.addField(column->name(), FieldType::Integer);
          break;
        case fctReal:
          f = table.addField(column->name(), FieldType::Float);
          f->displayFormat = column->attribute(QStringLiteral("Format"));
          break;
        case fctDate:
          f = table.addField(column->name(), FieldType::Date);
          break;
        // With DataFieldSize at 500, a Width of 40 becomes 500 and a Width of 800 stays 800.
        default:
          // No kind of its own: a text wide enough for any cell of the editor.
          f = table.addField(column->name(), FieldType::WideString,
                             std::max(width, TFixTableEditor::DataFieldSize));
          break;
        }
        f->setDisplayLabel(column->attribute(QStringLiteral("Name")));
        f->visible = GetValueByXMLBool(column, QStringLiteral("Visible"), true);
      }
    }
  }
  if (!fillData)
    return;
  const QorXmlNode* data = root->firstChildElement(kData);
  if (!data)
    return;
  table.open();
  for (const QorXmlNode* row : data->childElements()) {
    table.append();
    // Cells are looked up by the table's own field names, so an attribute without a matching field
    // is ignored. This also serves fields the caller made when createFields is false.
    for (int i = 0; i < table.fieldCount(); ++i) {
      Field* f = table.field(i);
      const QString text = row->attribute(f->fieldName());
      if (text.isEmpty())
        continue;
      // The try covers the converter as well as the plain assignment. Catching per cell lets the
      // other fields of the row be filled after one fails.
      try {
        if (converter)
          f->setValue(converter(*f, text));
        else
          f->setAsString(text);
      } catch (const std::exception&) {
        MessageDlgQor(fillErrorText(f->displayLabel()), mtError, mbOK, 0, mrOk);
      }
    }
    table.post();
  }
  table.first();
}

// Definitions gets its fixed set of fields here, once. Data starts with no fields and receives
// them later through addDataField.
TFixTableEditor::TFixTableEditor()
{
  Definitions.name = QStringLiteral("FixTableDefinitions");
  Data.name = QStringLiteral("FixTableData");
  Definitions.addField(QStringLiteral("ID"), FieldType::Integer);
  Definitions.addField(QStringLiteral("SysName"), FieldType::WideString, 10);
  Definitions.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  Definitions.addField(QStringLiteral("ID_Tip"), FieldType::Integer);
  Definitions.addField(QStringLiteral("Width"), FieldType::Integer);
  Definitions.addField(QStringLiteral("Visible"), FieldType::Boolean);
  Definitions.addField(QStringLiteral("Format"), FieldType::WideString, 10);
  // The handlers hold this editor's address, so they rely on the object not being copied.
  const auto changed = [this](DataSet&) { SetModify(true); };
  Definitions.events.afterPost = changed;
  Definitions.events.afterDelete = changed;
  Data.events.afterPost = changed;
  Data.events.afterDelete = changed;
}

TFixTableEditor::~TFixTableEditor() = default;

// The listener is called even when the flag keeps its value, so it must tolerate repeated calls
// with the same argument.
void TFixTableEditor::SetModify(bool modified)
{
  modified_ = modified;
  if (OnModify)
    OnModify(modified);
}

void TFixTableEditor::columnsChanged()
{
  if (OnColumnsChanged)
    OnColumnsChanged();
}

// Definitions keeps its fields, because the constructor is the one place that makes them.
// LastColumnID is not reset here; NewTable and LoadByXMLFixTable set it themselves.
void TFixTableEditor::Clear()
{
  Data.close();
  Definitions.close();
  Data.clearFields();
  columnsChanged();
}

void TFixTableEditor::openDefinitions()
{
  if (!Definitions.active())
    Definitions.open();
}

void TFixTableEditor::NewTable(int columns, int rows)
{
  Clear();
  openDefinitions();
  LastColumnID = columns;
  // Data is still closed during this loop, so rebuildData has no rows to carry over and just adds
  // the field. With 3 columns the names run f1 to f3, LastColumnID is 3 and the next added column
  // is f4.
  for (int i = 1; i <= columns; ++i)
    AddField(QStringLiteral("Поле%1").arg(i), QStringLiteral("f%1").arg(i), QString(), fctText, 50, -1, i, true);
  Data.open();
  for (int i = 0; i < rows; ++i) {
    Data.append();
    Data.post();
  }
  Data.first();
}

void TFixTableEditor::addDataField(const QString& fieldName, const QString& caption, int position)
{
  Field* f = Data.addField(fieldName, FieldType::WideString, DataFieldSize);
  f->setDisplayLabel(caption);
  f->setDisplayWidth(DataDisplayWidth);
  // The field was added at the end first, so the count already includes it: with three older
  // fields a position of 9 is cut to 3, the last place.
  if (position >= 0)
    Data.moveField(f, std::min(position, Data.fieldCount() - 1));
}

// The field set is changed with the table closed, so an open table's rows wait in pom_ meanwhile.
// A closed table skips the copying and stays closed. The current row afterwards is the first one.
void TFixTableEditor::rebuildData(const std::function<void()>& changeFields)
{
  const bool wasOpen = Data.active();
  if (wasOpen) {
    // A row still being edited has to be settled before the rows are copied.
    Data.checkBrowseMode();
    pom_ = std::make_unique<MemDataSet>();
    // The structure is copied too, because the fresh pom_ has no fields to receive the records.
    pom_->loadFromDataSet(Data, MemDataSet::LoadStructure | MemDataSet::LoadRecords);
    Data.close();
  }
  changeFields();
  if (wasOpen) {
    Data.open();
    // Records alone are loaded back; loading the structure as well would undo what changeFields
    // did.
    Data.loadFromDataSet(*pom_, MemDataSet::LoadRecords);
    Data.first();
  }
  columnsChanged();
}

// OnColumnsChanged fires inside rebuildData, before the definition row is appended, so a listener
// can count on the data field but not yet on its definition. The position affects Data alone; the
// definition is appended whatever the position.
void TFixTableEditor::AddField(const QString& caption, const QString& fieldName, const QString& format, int type,
                               int width, int position, int id, bool visible)
{
  rebuildData([&] { addDataField(fieldName, caption, position); });
  openDefinitions();
  Definitions.append();
  Definitions.fieldByName(QStringLiteral("ID"))->setAsInteger(id);
  Definitions.fieldByName(QStringLiteral("SysName"))->setAsString(fieldName);
  Definitions.fieldByName(QStringLiteral("Name"))->setAsString(caption);
  Definitions.fieldByName(QStringLiteral("ID_Tip"))->setAsInteger(type);
  Definitions.fieldByName(QStringLiteral("Width"))->setAsInteger(width);
  Definitions.fieldByName(QStringLiteral("Visible"))->setAsBoolean(visible);
  Definitions.fieldByName(QStringLiteral("Format"))->setAsString(format);
  Definitions.post();
}

// Proposes a number without using it up, so a cancelled dialog leaves LastColumnID alone. After
// column 4 it offers "f5" and "Поле5".
TFixTFieldValues TFixTableEditor::NewFieldValues() const
{
  TFixTFieldValues v;
  v.FieldName = QStringLiteral("f%1").arg(LastColumnID + 1);
  v.Caption = QStringLiteral("Поле%1").arg(LastColumnID + 1);
  return v;
}

// The field name comes from NewFieldValues, which used LastColumnID + 1. Name and ID agree as long
// as no other column was added in between.
void TFixTableEditor::AddNewField(const TFixTFieldValues& values, int position)
{
  ++LastColumnID;
  AddField(values.Caption, values.FieldName, values.Format, values.Type, values.Width, position, LastColumnID,
           values.Visible);
}

// On success the found row becomes current, which ChangeField and DeleteField depend on for their
// edit and delete.
bool TFixTableEditor::locateDefinition(const QString& fieldName)
{
  return Definitions.active() &&
         Definitions.locate(QStringLiteral("SysName"), fieldName, LocateOptions{.caseInsensitive = true});
}

// The search moves the cursor of Definitions, hence the const_cast and the bookmark that puts the
// cursor back after a hit. When no definition is found, values is left as the caller passed it.
bool TFixTableEditor::FieldValues(const QString& fieldName, TFixTFieldValues& values) const
{
  auto& self = const_cast<TFixTableEditor&>(*this);
  const Bookmark here = self.Definitions.active() ? self.Definitions.bookmark() : Bookmark();
  if (!self.locateDefinition(fieldName))
    return false;
  values.ID = Definitions.fieldByName(QStringLiteral("ID"))->asInteger();
  values.FieldName = Definitions.fieldByName(QStringLiteral("SysName"))->asString();
  values.Caption = Definitions.fieldByName(QStringLiteral("Name"))->asString();
  values.Type = Definitions.fieldByName(QStringLiteral("ID_Tip"))->asInteger();
  values.Width = Definitions.fieldByName(QStringLiteral("Width"))->asInteger();
  values.Visible = Definitions.fieldByName(QStringLiteral("Visible"))->asBoolean();
  values.Format = Definitions.fieldByName(QStringLiteral("Format"))->asString();
  if (!here.isNull())
    self.Definitions.gotoBookmark(here);
  return true;
}

// ID and SysName stay fixed, as they tie the definition to its data field. Cells are wide text for
// any type, so a new type or width needs no rebuild and leaves typed values alone.
void TFixTableEditor::ChangeField(const QString& fieldName, const TFixTFieldValues& values)
{
  if (!locateDefinition(fieldName))
    return;
  Definitions.edit();
  Definitions.fieldByName(QStringLiteral("Name"))->setAsString(values.Caption);
  Definitions.fieldByName(QStringLiteral("ID_Tip"))->setAsInteger(values.Type);
  Definitions.fieldByName(QStringLiteral("Width"))->setAsInteger(values.Width);
  Definitions.fieldByName(QStringLiteral("Visible"))->setAsBoolean(values.Visible);
  Definitions.fieldByName(QStringLiteral("Format"))->setAsString(values.Format);
  Definitions.post();
  if (Field* f = Data.findField(fieldName))
    f->setDisplayLabel(values.Caption);
  columnsChanged();
}

// LastColumnID is not lowered: after deleting f5 as the newest column, the next one is f6.
void TFixTableEditor::DeleteField(const QString& fieldName)
{
  if (locateDefinition(fieldName))
    Definitions.deleteRecord();
  if (Data.findField(fieldName))
    rebuildData([&] { Data.removeField(Data.findField(fieldName)); });
}

QString TFixTableEditor::PrepareXMLFixTable(const QString& fileName, const QStringList& columnOrder)
{
  QorXmlNode root(kRoot);
  QorXmlNode* structure = root.appendElement(kStructure);
  const bool filtered = Data.filtered();
  // A filter would hide rows from the export, so it is switched off and put back on both the
  // normal and the failing path.
  Data.setFiltered(false);
  try {
    if (Definitions.active() && !Definitions.isEmpty()) {
      const QStringList order = columnOrder.isEmpty() ? Data.fieldNames() : columnOrder;
      for (const QString& name : order) {
        // Names in the order that have no definition are skipped.
        TFixTFieldValues v;
        if (!FieldValues(name, v))
          continue;
        QorXmlNode* column = structure->appendElement(v.FieldName);
        column->setAttribute(QStringLiteral("ID"), v.ID);
        column->setAttribute(QStringLiteral("Name"), v.Caption);
        column->setAttribute(QStringLiteral("Width"), v.Width);
        column->setAttribute(QStringLiteral("Type"), v.Type);
        column->setAttribute(QStringLiteral("Format"), v.Format);
        column->setAttribute(QStringLiteral("Visible"), v.Visible);
      }
    }
    QorXmlNode* data = root.appendElement(kData);
    if (Data.active())
      DataSetToIXMLNode(Data, *data);
  } catch (...) {
    Data.setFiltered(filtered);
    throw;
  }
  Data.setFiltered(filtered);
  if (!fileName.isEmpty() && !WriteWholeFile(fileName, root.toDocument(true)))
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(fileName));
  return root.toString();
}

bool TFixTableEditor::LoadByXMLFixTable(const QString& xml, const QString& fileName)
{
  // A file name takes precedence over the text. File bytes go straight to the parser, so the root
  // name is checked here, while text gets that check in parseFixTable.
  std::unique_ptr<QorXmlNode> root;
  if (!fileName.isEmpty()) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
      throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(fileName));
    root = QorXmlNode::parse(file.readAll());
    if (root && root->name() != kRoot)
      root.reset();
  } else {
    root = parseFixTable(xml);
  }
  const QorXmlNode* structure = root ? root->firstChildElement(kStructure) : nullptr;
  if (!structure || structure->childElements().isEmpty())
    return false;
  // Every column needs its number: checked before the current table is removed.
  for (const QorXmlNode* column : structure->childElements()) {
    bool ok = false;
    // Surrounding blanks are allowed: " 7 " gives 7, while an empty ID or "7.5" fails.
    column->attribute(QStringLiteral("ID")).trimmed().toInt(&ok);
    if (!ok)
      throw EConvertError(QStringLiteral("\"%1\" не е цяло число.").arg(column->attribute(QStringLiteral("ID"))));
  }
  Clear();
  openDefinitions();
  LastColumnID = 0;
  for (const QorXmlNode* column : structure->childElements()) {
    const int id = column->attribute(QStringLiteral("ID")).trimmed().toInt();
    // The highest ID wins whatever the order: IDs 1, 7 and 3 leave 7, so the next column is f8.
    LastColumnID = std::max(LastColumnID, id);
    // The default caption is for a missing Name; a Name that is present but empty stays empty.
    const QString caption = column->hasAttribute(QStringLiteral("Name")) ? column->attribute(QStringLiteral("Name"))
                                                                         : QStringLiteral("Поле");
    AddField(caption, column->name(), column->attribute(QStringLiteral("Format")),
             GetValueByXMLInt(column, QStringLiteral("Type"), fctText), GetValueByXMLInt(column, QStringLiteral("Width"), 50),
             -1, id, GetValueByXMLBool(column, QStringLiteral("Visible"), true));
  }
  Data.open();
  if (const QorXmlNode* data = root->firstChildElement(kData)) {
    const XmlDroppedValues dropped = IXMLNodeToDataSet(Data, *data);
    // Raised after the new table has replaced the old one. The message names the first dropped
    // value's column, by its caption when the field exists.
    if (!dropped.isEmpty()) {
      const Field* f = Data.findField(dropped.first().fieldName);
      throw EQorException(fillErrorText(f ? f->displayLabel() : dropped.first().fieldName));
    }
  }
  Data.first();
  return true;
}
