/*
 * Edits the description of a printed table, first as a model without widgets and then as a dialog
 * around that model. Choosing a named table or loading XML gives the model a definition; ShowModel
 * copies it into the controls, and ReadControls copies them back before SaveToXML writes it.
 * Column properties take a shorter way: the grid turns a column into key and text pairs and an
 * edit goes straight into the selected columns. The list items hold plain pointers to columns the
 * definition owns, so lists, shown_ and definition must change together, with list signals blocked
 * meanwhile. The named tables must be set before a table can be chosen or loaded. The previews
 * print from freshly saved XML, so they show unsaved edits too.
 */
#include "PrintTableAtr.h"

#include "DataSet.h"
#include "GlobalUMessages.h"
#include "PrintTextBox.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QColor>

namespace Internal::PrintTableAtrImpl {

QString AtrText(const char* text)
{
  return QString::fromUtf8(text);
}

// An index outside the list gives an empty text instead of failing, so a column holding an unknown
// number can still be shown. Position finds no such text in the list and keeps the old number, so
// an odd value such as HorAlign 7 survives a trip through the grid.
QString Pick(const QStringList& list, int index)
{
  return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// The reverse of Pick: the place of the text in the list is the number stored. A text that is not
// in the list returns keep, which callers set to the column's present value so that bad input
// changes nothing.
int Position(const QStringList& list, const QString& value, int keep)
{
  const qsizetype index = list.indexOf(value);
  return index < 0 ? keep : int(index);
}

// QColor::name() gives the form #rrggbb, which ColorValue can read back and which the grid also
// uses to paint the cell.
QString ColorName(int value)
{
  return DescriptionColor(value).name();
}

// Packs the colour with red in the lowest byte, then green, then blue, which is the reverse of the
// byte order in the text. For example #ff8000 becomes 255 + 128 * 256 + 0 = 33023. A text QColor
// cannot read leaves the value at keep.
int ColorValue(const QString& name, int keep)
{
  const QColor color(name);
  if (!color.isValid())
    return keep;
  return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Spaces around the number are allowed, anything else that is not a whole int is refused: " 80 "
// gives 80, while "80mm", an empty text or a number too large for int gives keep.
int Number(const QString& text, int keep)
{
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : keep;
}

} // namespace Internal::PrintTableAtrImpl

using Internal::PrintTableAtrImpl::AtrText;
using Internal::PrintTableAtrImpl::ColorName;
using Internal::PrintTableAtrImpl::ColorValue;
using Internal::PrintTableAtrImpl::Number;
using Internal::PrintTableAtrImpl::Pick;
using Internal::PrintTableAtrImpl::Position;

// The position in this list is the number kept in AgregatFunction, so 0 is no function and 1 is
// the sum that AddFields sets. The order of the texts is therefore part of the stored format, as
// it is in the other lists below.
QStringList TPrintTableAtrModel::AggregateList() { return {QStringLiteral("-"), AtrText("Сума")}; }
QStringList TPrintTableAtrModel::BorderStyleList()
{
  return {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"), QStringLiteral("Dash Dot"),
          QStringLiteral("Dash Dot Dot")};
}
// "Не" must stay first, because the grid picks the text with 0 for false and 1 for true. Reading
// back compares with "Да" itself and not with the position.
QStringList TPrintTableAtrModel::YesNoList() { return {AtrText("Не"), AtrText("Да")}; }
// Positions 1 to 4 are the left, centre, right and block numbers that the table's output columns
// use; "General" takes 0, so a new entry may only go at the end.
QStringList TPrintTableAtrModel::HorAlignList()
{
  return {QStringLiteral("General"), AtrText("Ляво"), AtrText("Център"), AtrText("Дясно"), AtrText("Блок")};
}
QStringList TPrintTableAtrModel::VertAlignList() { return {AtrText("Горе"), AtrText("Център"), AtrText("Долу")}; }

// The first table with the name wins. A definition that exists already is reused and only its
// dataSet is replaced, so a caller that wants a fresh one must reset it first, as LoadFromXML
// does. An unknown name returns false and changes nothing.
bool TPrintTableAtrModel::ChooseTable(const QString& name)
{
  for (const auto& [tableName, ds] : namedTables) {
    if (tableName != name)
      continue;
    chosen_ = name;
    if (!definition_)
      definition_ = std::make_unique<TPrintTableAttributes>(ds);
    else
      definition_->dataSet = ds;
    return true;
  }
  return false;
}

// Fails in two ways. Text that does not parse, or a Table without TableName, throws before the
// model is touched. A table name that is not among namedTables, or a root that is not a Table,
// drops the definition, shows a message and returns false.
bool TPrintTableAtrModel::LoadFromXML(const QString& text)
{
  QString error;
  const auto root = QorXmlNode::parse(text, &error);
  if (!root)
    throw EQorException(error);
  QString name;
  if (root->name() == QLatin1String("Table")) {
    if (!root->hasAttribute(QStringLiteral("TableName")))
      throw EConvertError(AtrText("Липсва задължителен атрибут \"TableName\" в \"Table\"!"));
    name = root->attribute(QStringLiteral("TableName"));
    // An empty or absent ObjectName keeps the name the model had.
    const QString objectName = root->attribute(QStringLiteral("ObjectName"));
    if (!objectName.isEmpty())
      ObjectName = objectName;
  }
  const bool known = !name.isEmpty() && std::any_of(namedTables.begin(), namedTables.end(),
                                                    [&](const auto& entry) { return entry.first == name; });
  if (!known) {
    definition_.reset();
    chosen_.clear();
    ShowErrorMsg(NotFoundMessage());
    return false;
  }
  // Resetting first makes ChooseTable build a new definition, so no column or setting of the
  // previous one mixes with what the node brings. The name was found above, so ChooseTable
  // succeeds and definition_ is set when LoadFromNode is called.
  definition_.reset();
  ChooseTable(name);
  definition_->LoadFromNode(*root);
  return true;
}

// Writes the columns in the given order, and returns an empty text when there is no definition.
// Although const, it does change the definition it points to: the object name and table name are
// stored in it on each save.
QString TPrintTableAtrModel::SaveToXML(const std::vector<TPrintField*>* order) const
{
  if (!definition_)
    return QString();
  TPrintTableAttributes& d = *definition_;
  d.ObjectName = ObjectName.isEmpty() ? AtrText("Таблица") : ObjectName;
  d.TableName = chosen_;
  // Style 4 is the entry without a frame, and such a table is written without row and column
  // lines. The two flags are put back after the XML is made, so the user's choice returns when a
  // frame is picked again.
  const bool noFrame = d.Editor.StyleFrame == 4;
  const bool rowLines = d.Editor.PrintRowLines;
  const bool columnLines = d.Editor.PrintColumnLines;
  if (noFrame) {
    d.Editor.PrintRowLines = false;
    d.Editor.PrintColumnLines = false;
  }
  const QString xml = d.SaveToXML(order);
  d.Editor.PrintRowLines = rowLines;
  d.Editor.PrintColumnLines = columnLines;
  return xml;
}

// Works once per model: DefaultsApplied guards the user's later choices from being overwritten
// when the additional pages are opened again. Without a definition nothing is set and the flag
// stays false, so the defaults still come later.
void TPrintTableAtrModel::ShowAdditionalSettings()
{
  if (DefaultsApplied || !definition_)
    return;
  TPrintTableAttributes& d = *definition_;
  // The five flags are, in order, heading, number row, heading on a new page, number row on a new
  // page and carry-over. The defaults therefore print the heading on the first and on later pages
  // and leave the rest off.
  d.Header = TPrintHeader{true, false, true, false, false};
  d.Footer.Print_SumRow = true;
  d.Footer.Print_SumRow_PageFooter = false;
  d.Editor.StyleFrame = 2;
  d.Editor.PrintRowLines = true;
  d.Editor.PrintColumnLines = true;
  DefaultsApplied = true;
}

// Names the data set does not know are skipped silently. Duplicates are not checked here; the
// dialog avoids them by offering just the fields that are not columns yet.
void TPrintTableAtrModel::AddFields(const QStringList& fieldNames)
{
  if (!definition_ || !definition_->dataSet)
    return;
  for (const QString& name : fieldNames) {
    Field* f = definition_->dataSet->findField(name);
    if (!f)
      continue;
    TPrintField* column = definition_->AddField(f);
    // A numeric column starts with position 1 of AggregateList, so it is summed unless the user
    // turns that off.
    if (isNumericType(f->dataType()))
      column->AgregatFunction = 1;
  }
}

// A column without a field is a row number column, which is why the code below tests both
// IsRowNumber and a null field before it touches column.field.
void TPrintTableAtrModel::AddRowNumber()
{
  if (!definition_)
    return;
  TPrintField* column = definition_->AddField(nullptr);
  column->Width = 50;
  column->DisplayLabel = AtrText("Пореден номер");
}

// Takes the label of the field and not the column's DisplayLabel, so an item of the column list
// keeps its caption when the heading is edited in the grid.
QString TPrintTableAtrModel::ColumnCaption(const TPrintField& column)
{
  if (column.IsRowNumber || !column.field)
    return AtrText("Пореден Номер");
  return column.field->displayLabel();
}

// The keys are the contract of the grid: ReadFieldProperties, PickListOf, ReadOnlyRow and ColorRow
// recognise rows by these exact texts, so a changed key must be changed there too. The order
// matters as well, because ApplyProperties and GridChanged compare rows by position.
TPrintTableAtrModel::Properties TPrintTableAtrModel::ShowFieldProperties(const TPrintField& column)
{
  const bool rowNumber = column.IsRowNumber || !column.field;
  // An empty DisplayLabel shows the field's own label. When the grid is applied, that text is
  // stored in the shown column as its heading, since the shown column takes all rows and not just
  // the edited one.
  QString heading = column.DisplayLabel;
  if (heading.isEmpty() && column.field)
    heading = column.field->displayLabel();
  return {
      {AtrText("Физическо име"), rowNumber ? AtrText("Пореден номер") : column.field->fieldName()},
      {AtrText("Потребителско име"), heading},
      {AtrText("Тип"), rowNumber ? AtrText("Пореден номер") : AtrText("Данна")},
      {AtrText("Ширина"), QString::number(column.Width)},
      {AtrText("Ширина (символи)"), QString::number(column.CountSymbol)},
      {AtrText("Хор. подравняване"), Pick(HorAlignList(), column.HorAlign)},
      {AtrText("Верт. подравняване"), Pick(VertAlignList(), column.VertAlign)},
      {AtrText("Word Wrap"), Pick(YesNoList(), column.WordWrap ? 1 : 0)},
      {AtrText("Агрегатна функция"), Pick(AggregateList(), column.AgregatFunction)},
      {AtrText("Бордер стил"), Pick(BorderStyleList(), column.Borders.PenStyle)},
      {AtrText("Бордер цвят"), ColorName(column.Borders.PenColor)},
      {AtrText("Бордер печат"), Pick(YesNoList(), column.Borders.DrawBorder ? 1 : 0)},
      {AtrText("Антетка Бордер стил"), Pick(BorderStyleList(), column.BordersAntetka.PenStyle)},
      {AtrText("Антетка Бордер цвят"), ColorName(column.BordersAntetka.PenColor)},
      {AtrText("Антетка Бордер печат"), Pick(YesNoList(), column.BordersAntetka.DrawBorder ? 1 : 0)},
  };
}

// Works on any subset of the pairs, which is how ApplyProperties passes just the edited rows. Keys
// without a branch, such as the two read-only rows, are ignored, and a number, list text or colour
// that cannot be read leaves its field as it was.
void TPrintTableAtrModel::ReadFieldProperties(TPrintField& column, const Properties& values)
{
  for (const auto& [key, value] : values) {
    if (key == AtrText("Потребителско име"))
      column.DisplayLabel = value;
    else if (key == AtrText("Ширина"))
      column.Width = Number(value, column.Width);
    else if (key == AtrText("Ширина (символи)"))
      column.CountSymbol = Number(value, column.CountSymbol);
    else if (key == AtrText("Хор. подравняване"))
      column.HorAlign = Position(HorAlignList(), value, column.HorAlign);
    else if (key == AtrText("Верт. подравняване"))
      column.VertAlign = Position(VertAlignList(), value, column.VertAlign);
    else if (key == AtrText("Word Wrap"))
      column.WordWrap = value == AtrText("Да");
    else if (key == AtrText("Агрегатна функция"))
      column.AgregatFunction = Position(AggregateList(), value, column.AgregatFunction);
    else if (key == AtrText("Бордер стил"))
      column.Borders.PenStyle = Position(BorderStyleList(), value, column.Borders.PenStyle);
    else if (key == AtrText("Бордер цвят"))
      column.Borders.PenColor = ColorValue(value, column.Borders.PenColor);
    else if (key == AtrText("Бордер печат"))
      column.Borders.DrawBorder = value == AtrText("Да");
    else if (key == AtrText("Антетка Бордер стил"))
      column.BordersAntetka.PenStyle = Position(BorderStyleList(), value, column.BordersAntetka.PenStyle);
    else if (key == AtrText("Антетка Бордер цвят"))
      column.BordersAntetka.PenColor = ColorValue(value, column.BordersAntetka.PenColor);
    else if (key == AtrText("Антетка Бордер печат"))
      column.BordersAntetka.DrawBorder = value == AtrText("Да");
  }
}

// Spreads one edit over several selected columns. Only rows whose text differs from the shown
// column's present state go to the others: if the width changes from 100 to 80, the others get
// width 80 and keep their own alignment, heading and borders.
void TPrintTableAtrModel::ApplyProperties(TPrintField& shown, const std::vector<TPrintField*>& others,
                                          const Properties& values) const
{
  // Must be taken before anything is written, because it is what tells the edited rows from the
  // untouched ones.
  const Properties before = ShowFieldProperties(shown);
  Properties changed;
  for (qsizetype i = 0; i < values.size() && i < before.size(); ++i) {
    if (values.at(i).second != before.at(i).second)
      changed << values.at(i);
  }
  // The selection passed in may contain the shown column or a null pointer; both are skipped here,
  // and the shown column takes the full set of values at the end.
  for (TPrintField* other : others) {
    if (other && other != &shown)
      ReadFieldProperties(*other, changed);
  }
  ReadFieldProperties(shown, values);
}

// Splits each stored line into a field name and a direction. "Price desc" has 10 characters, so
// cutting the last 5 leaves "Price" and marks it descending; the case of the word does not matter.
// A line without the ending sorts ascending.
QList<std::pair<QString, bool>> TPrintTableAtrModel::SortItems() const
{
  QList<std::pair<QString, bool>> items;
  if (!definition_)
    return items;
  for (const QString& raw : definition_->SortFields) {
    const QString line = raw.trimmed();
    QString name = line;
    bool descending = false;
    if (line.toUpper().endsWith(QLatin1String(" DESC"))) {
      name = line.left(line.size() - 5).trimmed();
      descending = true;
    }
    // Lines whose field the data set no longer has are left out, and so are all lines when there
    // is no data set. ShowModel relies on this when it asks the found field for its label without
    // a check.
    if (definition_->dataSet && definition_->dataSet->findField(name))
      items << std::pair{name, descending};
  }
  return items;
}

// Replaces the whole list and writes the form SortItems reads: the bare name for ascending, the
// name and " desc" for descending. The order of the items is the order of sorting.
void TPrintTableAtrModel::SetSortItems(const QList<std::pair<QString, bool>>& items)
{
  if (!definition_)
    return;
  definition_->SortFields.clear();
  for (const auto& [name, descending] : items)
    definition_->SortFields << (descending ? name + QStringLiteral(" desc") : name);
}

// ---- the window ----

#include "DSetChFieldsU.h"
#include "DesignerChoosers.h"
#include "DesignerContext.h"
#include "EditorForm.h"
#include "GlobalObjectsU.h"
#include "MemDataSet.h"
#include "PrintEditorU.h"
#include "PrintEditorUBlank.h"
#include "PrintEditorUHtml.h"
#include "PrintStart.h"
#include "PrintValues.h"
#include "QorFontColorDialog.h"
#include "QorEditorFrameU.h"
#include "QorListView.h"
#include "QorValueListEditor.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSize>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace Internal::PrintTableAtrImpl {

// The pick list of a grid row; empty for the rows typed freely.
QStringList PickListOf(const QString& key)
{
  if (key == AtrText("Хор. подравняване"))
    return TPrintTableAtrModel::HorAlignList();
  if (key == AtrText("Верт. подравняване"))
    return TPrintTableAtrModel::VertAlignList();
  if (key == AtrText("Агрегатна функция"))
    return TPrintTableAtrModel::AggregateList();
  // The ending matches both the cell's and the heading's border row, whose key is the same text
  // with "Антетка" in front. The same holds for the border print rows below.
  if (key.endsWith(AtrText("Бордер стил")))
    return TPrintTableAtrModel::BorderStyleList();
  if (key == AtrText("Word Wrap") || key.endsWith(AtrText("Бордер печат")))
    return TPrintTableAtrModel::YesNoList();
  return {};
}

bool ReadOnlyRow(const QString& key)
{
  return key == AtrText("Физическо име") || key == AtrText("Тип");
}

// Matches the border colour of the cells and of the heading. These rows are not typed: they are
// painted in their own colour and changed through the colour dialog.
bool ColorRow(const QString& key)
{
  return key.contains(AtrText("цвят"));
}

// The colour with all 24 colour bits flipped.
QColor InverseColor(const QColor& color)
{
  // The mask leaves the top byte, the alpha, alone: 0xFF102030 becomes 0xFFEFDFCF. White turns to
  // black and black to white, so the text can be told from its background.
  return QColor::fromRgb(color.rgb() ^ 0x00FFFFFFu);
}

// The value column: pick rows edit in a drop-down of their list only.
class PickDelegate : public QStyledItemDelegate {
public:
  // The grid is both the Qt parent, which deletes the delegate, and the place where the key of a
  // row is looked up.
  PickDelegate(TQorValueListEditor* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  // The kind of editor depends on the row and not on the column, because one value column holds
  // texts, numbers and choices. The combo box is not editable, so a pick row cannot get a text
  // outside its list from here.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QStringList list = PickListOf(keyOf(index));
    if (list.isEmpty())
      return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->addItems(list);
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    // A value that is not in the list gives -1 from findText, and the first entry is selected
    // instead, so that the box is not left without a choice.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    // Writing to the model changes the cell, which raises cellChanged and so leads to GridChanged.
    // That is how a pick reaches the columns.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      model->setData(index, combo->currentText());
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }

private:
  // Column 0 of the same row holds the key. A missing item gives an empty key, which has no pick
  // list, so the plain editor is used.
  QString keyOf(const QModelIndex& index) const
  {
    const QTableWidgetItem* key = grid_->item(index.row(), 0);
    return key ? key->text() : QString();
  }
  TQorValueListEditor* grid_;
};

// QFont needs a point size above zero, so a size of 0 or less becomes 1.
QFont QtFont(const TPrintTableFont& f)
{
  QFont font(f.Name, std::max(1, f.Size));
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeOut);
  return font;
}

// A font set in pixels reports a point size of -1; such a font is stored with size 8. The colour
// is passed apart because QFont has none.
TPrintTableFont TableFont(const QFont& font, int color)
{
  TPrintTableFont f;
  f.Name = font.family();
  f.Size = font.pointSize() > 0 ? font.pointSize() : 8;
  f.Bold = font.bold();
  f.Italic = font.italic();
  f.Underline = font.underline();
  f.StrikeOut = font.strikeOut();
  f.Color = color;
  return f;
}

int NumberOrZero(const QString& text)
{
  return Number(text, 0);
}

// Returns the pointer AddColumnItem put into the item, or null for a missing item or one without
// it. The item does not own the column, so the result is valid just as long as the definition
// keeps that column.
TPrintField* ColumnOf(const QTreeWidgetItem* item)
{
  return item ? reinterpret_cast<TPrintField*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// The visible fields of the data set for which taken is false, as (name, label).
QList<std::pair<QString, QString>> OfferedFields(DataSet* ds, const std::function<bool(Field*)>& taken)
{
  QList<std::pair<QString, QString>> offered;
  if (!ds)
    return offered;
  for (int i = 0; i < ds->fieldCount(); ++i) {
    Field* f = ds->field(i);
    if (f->visible && !taken(f))
      offered << std::pair{f->fieldName(), f->displayLabel()};
  }
  return offered;
}

// The list shows labels while the field name travels in UserRole, so equal labels are still told
// apart. Cancelling gives the same empty list as accepting without a selection, and callers treat
// both as nothing to do.
QStringList ChooseInList(QWidget* parent, const QList<std::pair<QString, QString>>& offered)
{
  TDSetChFields dialog(parent);
  for (const auto& [name, label] : offered) {
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setData(0, Qt::UserRole, name);
    dialog.ListViewCh->addTopLevelItem(item);
  }
  QStringList chosen;
  if (dialog.exec() != QDialog::Accepted)
    return chosen;
  for (const QTreeWidgetItem* item : dialog.ListViewCh->SelectedInOrder())
    chosen << item->data(0, Qt::UserRole).toString();
  return chosen;
}

// The box is created without a parent; Qt gives it one when the layout it was added to becomes
// part of a widget.
QCheckBox* Check(const char* caption, QLayout* layout)
{
  auto* box = new QCheckBox(AtrText(caption));
  layout->addWidget(box);
  return box;
}

// A null item just clears the selection, so callers may pass the last item of a list that has
// become empty. The item is selected explicitly as well as made current, since
// FieldSelectionChanged looks at both.
void SelectOnly(TQorListView* list, QTreeWidgetItem* item)
{
  list->clearSelection();
  if (!item)
    return;
  list->setCurrentItem(item);
  item->setSelected(true);
}

} // namespace Internal::PrintTableAtrImpl

using Internal::PrintTableAtrImpl::PickListOf;
using Internal::PrintTableAtrImpl::ReadOnlyRow;
using Internal::PrintTableAtrImpl::ColorRow;
using Internal::PrintTableAtrImpl::InverseColor;
using Internal::PrintTableAtrImpl::PickDelegate;
using Internal::PrintTableAtrImpl::QtFont;
using Internal::PrintTableAtrImpl::TableFont;
using Internal::PrintTableAtrImpl::NumberOrZero;
using Internal::PrintTableAtrImpl::ColumnOf;
using Internal::PrintTableAtrImpl::OfferedFields;
using Internal::PrintTableAtrImpl::ChooseInList;
using Internal::PrintTableAtrImpl::Check;
using Internal::PrintTableAtrImpl::SelectOnly;

// Builds the controls with their starting values first and connects the signals near the end, so
// the slots do not run on a half-built window. The font and the editor page are set last because
// they need their controls to exist.
TPrintTableAtr::TPrintTableAtr(TDesignerContext& designer, QWidget* parent)
    : QDialog(parent ? parent : designer.DesignerWindow()), designer_(designer)
{
  setObjectName(QStringLiteral("PrintTableAtr"));
  setWindowTitle(AtrText("Таблица"));
  auto* layout = new QVBoxLayout(this);

  // Upper panel.
  auto* upper = new QGridLayout;
  editName = new QLineEdit(AtrText("Таблица"));
  cbTable = new QComboBox;
  editShowInCopies = new QLineEdit;
  editShowInCopies->setToolTip(AtrText("Пример: 1,3,5  При празно участва във всяко копие"));
  cbPrintKind = new QComboBox;
  cbPrintKind->addItems({QStringLiteral("Header"), QStringLiteral("Footer"), QStringLiteral("Data"),
                         QStringLiteral("OnNewPage"), QStringLiteral("PageHeader"), QStringLiteral("PageFooter")});
  // The position is what PrintKind stores, so the order of these entries must not change; 2 is
  // "Data". The alignment box below is stored by its text instead.
  cbPrintKind->setCurrentIndex(2);
  editBeginX = new QLineEdit(QString::number(GetDefaultBeginX(designer)));
  editEndX = new QLineEdit(QString::number(GetDefaultEndX(designer)));
  editShade = new QLineEdit(QStringLiteral("0"));
  cbAlign = new QComboBox;
  cbAlign->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center"), QStringLiteral("Block")});
  cbAlign->setCurrentIndex(3);
  btnFont = new QPushButton(AtrText("Избор на шрифт"));
  const auto label = [](const char* text) { return new QLabel(AtrText(text)); };
  upper->addWidget(label("Име"), 0, 0);
  upper->addWidget(editName, 0, 1);
  upper->addWidget(label("Таблица"), 0, 2);
  upper->addWidget(cbTable, 0, 3);
  upper->addWidget(label("Участва при печат в копия"), 1, 0);
  upper->addWidget(editShowInCopies, 1, 1);
  upper->addWidget(label("Вид"), 1, 2);
  upper->addWidget(cbPrintKind, 1, 3);
  upper->addWidget(label("Започва от"), 2, 0);
  upper->addWidget(editBeginX, 2, 1);
  upper->addWidget(label("Завършва на"), 2, 2);
  upper->addWidget(editEndX, 2, 3);
  upper->addWidget(label("Сянка"), 3, 0);
  upper->addWidget(editShade, 3, 1);
  upper->addWidget(label("Подравняване"), 3, 2);
  upper->addWidget(cbAlign, 3, 3);
  upper->addWidget(btnFont, 4, 0, 1, 4);
  layout->addLayout(upper);

  btnShowAdditional = new QPushButton(AtrText("Покажи Допълнителни настройки"));
  // Additional settings and adding stay disabled until a table is chosen or loaded, since both
  // need a definition.
  btnShowAdditional->setEnabled(false);
  btnHideAdditional = new QPushButton(AtrText("Скрий    Допълнителни настройки"));
  btnHideAdditional->setVisible(false);
  layout->addWidget(btnShowAdditional);
  layout->addWidget(btnHideAdditional);

  pages = new QTabWidget;
  pages->setVisible(false);
  layout->addWidget(pages, 1);

  // "Полета": the column list and the property grid.
  auto* fieldsPage = new QWidget;
  auto* fieldsLayout = new QHBoxLayout(fieldsPage);
  auto* fieldsBox = new QGroupBox(AtrText("Полета"));
  auto* fieldsBoxLayout = new QVBoxLayout(fieldsBox);
  lvFields = new TQorListView;
  lvFields->setHeaderLabels({AtrText("Полета")});
  lvFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fieldsBoxLayout->addWidget(lvFields);
  auto* gridBox = new QGroupBox(AtrText("Настройки"));
  auto* gridBoxLayout = new QVBoxLayout(gridBox);
  grid = new TQorValueListEditor;
  // Just the value column gets the delegate; the keys in column 0 keep the default one and are
  // made read-only in FillGrid.
  grid->setItemDelegateForColumn(1, new PickDelegate(grid));
  grid->setColumnWidth(0, 170);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
  gridBoxLayout->addWidget(grid);
  fieldsLayout->addWidget(fieldsBox, 2);
  fieldsLayout->addWidget(gridBox, 3);
  pages->addTab(fieldsPage, AtrText("Полета"));

  auto* fieldsMenu = new QMenu(lvFields);
  QAction* addField = fieldsMenu->addAction(AtrText("Добавяне на данново поле"), this, &TPrintTableAtr::AddDataFields);
  addField->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  QAction* addNumber =
      fieldsMenu->addAction(AtrText("Добавяне на \"Пореден номер\""), this, &TPrintTableAtr::AddRowNumberColumn);
  addNumber->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  QAction* deleteField = fieldsMenu->addAction(AtrText("Изтриване"), this, &TPrintTableAtr::DeleteColumns);
  deleteField->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  fieldsMenu->addSeparator();
  QAction* find = fieldsMenu->addAction(AtrText("Търсене"), lvFields, &TQorListView::Find);
  find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  QAction* findNext = fieldsMenu->addAction(AtrText("Търси следващ"), lvFields, &TQorListView::FindNext);
  findNext->setShortcut(QKeySequence(Qt::Key_F3));
  // Both lists use Ctrl+Insert and Ctrl+Delete. Limiting each shortcut to its own list and the
  // list's children avoids an ambiguity between them, and the actions must be added to the list
  // itself, since that is the widget the context refers to.
  for (QAction* action : fieldsMenu->actions()) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    lvFields->addAction(action);
  }
  lvFields->PopupMenu = fieldsMenu;

  // "Сортировка": a ticked item sorts descending.
  auto* sortPage = new QWidget;
  auto* sortLayout = new QVBoxLayout(sortPage);
  lvSort = new TQorListView;
  lvSort->setHeaderLabels({AtrText("Сортиране по (отметнато: низходящо)")});
  lvSort->setSelectionMode(QAbstractItemView::ExtendedSelection);
  sortLayout->addWidget(lvSort);
  pages->addTab(sortPage, AtrText("Сортировка"));
  auto* sortMenu = new QMenu(lvSort);
  QAction* addSort = sortMenu->addAction(AtrText("Добавяне на полета"), this, &TPrintTableAtr::AddSortFields);
  addSort->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  QAction* deleteSort = sortMenu->addAction(AtrText("Изтриване"), this, &TPrintTableAtr::DeleteSortFields);
  deleteSort->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  for (QAction* action : sortMenu->actions()) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    lvSort->addAction(action);
  }
  lvSort->PopupMenu = sortMenu;

  // "Допълнителни".
  auto* morePage = new QWidget;
  auto* moreLayout = new QGridLayout(morePage);
  auto* headerBox = new QGroupBox(AtrText("Антетка"));
  auto* headerLayout = new QVBoxLayout(headerBox);
  chbAntetka = Check("Печат на антетка", headerLayout);
  chbAntetkaNumber = Check("Печат на помощна антетка", headerLayout);
  chbAntetkaNewPage = Check("Печат на антетка при нова страница", headerLayout);
  chbAntetkaNumberNewPage = Check("Печат на помощна антетка при нова страница", headerLayout);
  chbPrenos = Check("Печат на пренос при нова страница", headerLayout);
  auto* footerBox = new QGroupBox(AtrText("Сумарен ред"));
  auto* footerLayout = new QVBoxLayout(footerBox);
  chbSumRow = Check("Печат на сумарен ред", footerLayout);
  chbSumRowPageFooter = Check("Печат на сумарен ред при край на страница", footerLayout);
  auto* transformBox = new QGroupBox(AtrText("Трансформация на текст"));
  auto* transformLayout = new QVBoxLayout(transformBox);
  cbTextTransformType = new QComboBox;
  cbTextTransformType->addItems({AtrText("Без трансформация"), AtrText("Кирилица в латиница")});
  transformLayout->addWidget(cbTextTransformType);
  auto* rowsBox = new QGroupBox(AtrText("Редове"));
  auto* rowsLayout = new QVBoxLayout(rowsBox);
  auto* shades = new QFormLayout;
  editRow1Shade = new QLineEdit(QStringLiteral("0"));
  editRow2Shade = new QLineEdit(QStringLiteral("0"));
  shades->addRow(AtrText("Ред 1 сянка"), editRow1Shade);
  shades->addRow(AtrText("Ред 2 сянка"), editRow2Shade);
  rowsLayout->addLayout(shades);
  chbRemNullFields = Check("Премахване на нулеви и празни числови полета", rowsLayout);
  chbRemNullDateFields = Check("Премахване на празни полета от тип дата", rowsLayout);
  chbRemNullTextFields = Check("Премахване на празни текстови полета", rowsLayout);
  chbRemNullRecords = Check("Премахване на редове с нулеви или празни числови полета (всички)", rowsLayout);
  auto* minLines = new QHBoxLayout;
  chbMinLinesInRow = Check("Минимален брой линии в ред", minLines);
  seMinLinesInRow = new QSpinBox;
  // The range also limits loaded values: setValue brings 0 up to 1 and 150 down to 99.
  seMinLinesInRow->setRange(1, 99);
  seMinLinesInRow->setValue(1);
  minLines->addWidget(seMinLinesInRow);
  rowsLayout->addLayout(minLines);
  chbEmptyNotPrint = Check("При липса на данни не се печата таблицата", rowsLayout);
  chbEmptyNotPrint->setChecked(true);
  chbRollUpColors = Check("Оцветяване при ползване на междинни резултати", rowsLayout);
  chbRollUpColors->setChecked(true);
  moreLayout->addWidget(headerBox, 0, 0);
  moreLayout->addWidget(rowsBox, 0, 1, 3, 1);
  moreLayout->addWidget(footerBox, 1, 0);
  moreLayout->addWidget(transformBox, 2, 0);
  pages->addTab(morePage, AtrText("Допълнителни"));

  // "Редактор": the plain-text form.
  auto* editorPage = new QWidget;
  auto* editorLayout = new QFormLayout(editorPage);
  cbStyleFrame = new QComboBox;
  // The position is stored as StyleFrame. The last entry, 4, is the one SaveToXML and
  // RefreshEditorPage test for as no frame, so an entry put before it would shift that meaning.
  cbStyleFrame->addItems({AtrText("Пунктирана рамка"), AtrText("Единична рамка"), AtrText("Смесена рамка"),
                          AtrText("Двойна рамка"), AtrText("Без рамка")});
  cbStyleFrame->setCurrentIndex(2);
  editorLayout->addRow(AtrText("Стил при печат на рамка"), cbStyleFrame);
  editLinesOnPage = new QLineEdit(QStringLiteral("0"));
  editorLayout->addRow(AtrText("Бр. редове на страница"), editLinesOnPage);
  auto* linesBox = new QGroupBox(AtrText("Линии между"));
  auto* linesLayout = new QHBoxLayout(linesBox);
  chbRowLines = Check("редовете", linesLayout);
  chbColumnLines = Check("колоните", linesLayout);
  chbColumnLines->setChecked(true);
  editorLayout->addRow(linesBox);
  auto* separator = new QHBoxLayout;
  chbSeparator = Check("Сепаратор", separator);
  editSepText = new QLineEdit;
  separator->addWidget(editSepText);
  editorLayout->addRow(separator);
  auto* separatorOptions = new QVBoxLayout;
  chbSeparatorAfterLast = Check("Сепаратор след последното поле в реда", separatorOptions);
  chbFixedLength = Check("Фиксирани дължини на полетата", separatorOptions);
  editorLayout->addRow(separatorOptions);
  editTextBefore = new QLineEdit;
  editTextAfter = new QLineEdit;
  editorLayout->addRow(AtrText("Текст преди таблица"), editTextBefore);
  editorLayout->addRow(AtrText("Текст след таблица"), editTextAfter);
  for (QLineEdit* edit : {editTextBefore, editTextAfter}) {
    // The standard edit menu is replaced by one that inserts fields or parameters. It is built
    // anew at each request and lives just for exec; the edit is captured by value, so each of the
    // two boxes fills itself.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
      QMenu menu(edit);
      menu.addAction(AtrText("Полета"), this, [this, edit] {
        ChooseFieldsOrParams(designer_.MasterDataSet(), 0, edit, designer_.FieldCategoriesXML());
      });
      menu.addAction(AtrText("Параметри"), this, [this, edit] {
        ChooseFieldsOrParams(designer_.ParamsDataSet(), 1, edit, designer_.FieldCategoriesXML());
      });
      menu.exec(edit->mapToGlobal(at));
    });
  }
  pages->addTab(editorPage, AtrText("Редактор"));

  // "Визуализация".
  auto* previewPage = new QWidget;
  auto* previewLayout = new QVBoxLayout(previewPage);
  btnPreviewEditor = new QPushButton(AtrText("Визуализация в редактор"));
  btnPreviewHtml = new QPushButton(AtrText("Визуализация HTML"));
  btnPreviewBlank = new QPushButton(AtrText("Визуализация в бланка"));
  auto* paperRow = new QFormLayout;
  cbPaper = new QComboBox;
  // The paper names of the default printer; none without a printer.
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  // Without a printer the box stays empty and its index is -1, which BlankPreviewDescription turns
  // into A4.
  if (!printer.isNull())
    for (const QPageSize& size : printer.supportedPageSizes())
      cbPaper->addItem(size.name().left(64));
  paperRow->addRow(AtrText("Хартия"), cbPaper);
  auto* orientationBox = new QGroupBox(AtrText("Ориентация"));
  auto* orientationLayout = new QHBoxLayout(orientationBox);
  rbPortrait = new QRadioButton(QStringLiteral("Portrait"));
  rbLandscape = new QRadioButton(QStringLiteral("Landscape"));
  rbPortrait->setChecked(true);
  orientationLayout->addWidget(rbPortrait);
  orientationLayout->addWidget(rbLandscape);
  previewLayout->addWidget(btnPreviewEditor);
  previewLayout->addWidget(btnPreviewHtml);
  previewLayout->addLayout(paperRow);
  previewLayout->addWidget(orientationBox);
  previewLayout->addWidget(btnPreviewBlank);
  previewLayout->addStretch(1);
  pages->addTab(previewPage, AtrText("Визуализация"));

  auto* buttons = new QHBoxLayout;
  btnAdd = new QPushButton(AtrText("Добави"));
  btnAdd->setEnabled(false);
  btnAdd->setDefault(true);
  btnCancel = new QPushButton(AtrText("Отказ"));
  buttons->addStretch(1);
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  // Holds the window at the size its visible controls need while the pages are hidden;
  // ShowAdditional lifts this and HideAdditional sets it again.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // activated comes from the user's choice and not from setCurrentIndex. SetNamedTables and
  // LoadFromXML can therefore set the box to match the model without choosing the table a second
  // time.
  connect(cbTable, &QComboBox::activated, this, &TPrintTableAtr::ChooseTable);
  connect(btnShowAdditional, &QPushButton::clicked, this, &TPrintTableAtr::ShowAdditional);
  connect(btnHideAdditional, &QPushButton::clicked, this, &TPrintTableAtr::HideAdditional);
  connect(btnFont, &QPushButton::clicked, this, &TPrintTableAtr::ChooseFont);
  connect(btnAdd, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvFields, &QTreeWidget::itemSelectionChanged, this, &TPrintTableAtr::FieldSelectionChanged);
  connect(grid, &QTableWidget::cellChanged, this, &TPrintTableAtr::GridChanged);
  // Colour cells have no in-place editor, so the double click opens the colour dialog;
  // ChooseGridColor ignores other rows.
  connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ChooseGridColor(row); });
  connect(cbStyleFrame, &QComboBox::currentIndexChanged, this, &TPrintTableAtr::RefreshEditorPage);
  connect(chbSeparator, &QCheckBox::toggled, this, &TPrintTableAtr::RefreshEditorPage);
  connect(btnPreviewEditor, &QPushButton::clicked, this, &TPrintTableAtr::PreviewInEditor);
  connect(btnPreviewHtml, &QPushButton::clicked, this, &TPrintTableAtr::PreviewHtml);
  connect(btnPreviewBlank, &QPushButton::clicked, this, &TPrintTableAtr::PreviewOnBlank);

  // The three choosers are replaceable functions, so the slots can run with another way of
  // choosing than these dialogs. The slots test for an empty function first.
  chooseFields = [this](const QList<std::pair<QString, QString>>& offered) { return ChooseInList(this, offered); };
  chooseFont = [this](QFont& font, int& color) {
    TQorFontColorDialog dialog(this);
    dialog.setCurrentFont(font);
    dialog.SetFontColor(DescriptionColor(color));
    if (dialog.exec() != QDialog::Accepted)
      return false;
    font = dialog.selectedFont();
    const QColor chosen = dialog.FontColor();
    // The same packing as in ColorValue, red in the lowest byte, because the number ends up in the
    // description's font colour.
    color = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    return true;
  };
  chooseColor = [this](QColor& color) {
    TQorColorDialog dialog(this);
    dialog.setCurrentColor(color);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    color = dialog.currentColor();
    return true;
  };
  SetTableFont(designer.RootFont(), 0);
  RefreshEditorPage();
}

TPrintTableAtr::~TPrintTableAtr()
{
  // The list items point into the definition: empty the lists first.
  const QSignalBlocker block(lvFields);
  lvFields->clear();
  lvSort->clear();
}

// Keeps the chosen table over a refill, if it is still there.
void TPrintTableAtr::SetNamedTables(const TNamedTables& tables)
{
  model_.namedTables = tables;
  const QString chosen = model_.ChosenTable();
  cbTable->clear();
  for (const auto& entry : tables)
    cbTable->addItem(entry.first);
  // An empty combo box makes the first item added its current one. Setting the index again shows
  // the model's table, or nothing with -1, so the box does not claim a table the model has not
  // chosen.
  cbTable->setCurrentIndex(cbTable->findText(chosen));
}

// Keeps the font as given for saving and shows a limited copy on the button: a 24 point font is
// drawn at 14 while the caption still says 24, and one without a point size is drawn at 8.
void TPrintTableAtr::SetTableFont(const QFont& font, int color)
{
  font_ = font;
  fontColor_ = color;
  QFont shown = font;
  shown.setPointSize(std::clamp(font.pointSize() > 0 ? font.pointSize() : 8, 6, 14));
  btnFont->setFont(shown);
  btnFont->setText(AtrText("Избор на шрифт") + QStringLiteral(" (%1, %2)").arg(font.family()).arg(font.pointSize()));
  QPalette palette = btnFont->palette();
  palette.setColor(QPalette::ButtonText, DescriptionColor(color));
  btnFont->setPalette(palette);
}

void TPrintTableAtr::ChooseTable(int index)
{
  if (index < 0 || index >= cbTable->count() || !model_.ChooseTable(cbTable->itemText(index)))
    return;
  btnShowAdditional->setEnabled(true);
  btnAdd->setEnabled(true);
}

// On false the model has dropped its definition, so the lists are emptied and the buttons that
// need a table are disabled. An exception from the model passes through to the caller, before the
// controls here are touched.
bool TPrintTableAtr::LoadFromXML(const QString& text)
{
  if (!model_.LoadFromXML(text)) {
    cbTable->setCurrentIndex(-1);
    btnShowAdditional->setEnabled(false);
    btnAdd->setEnabled(false);
    lvFields->clear();
    lvSort->clear();
    return false;
  }
  cbTable->setCurrentIndex(cbTable->findText(model_.ChosenTable()));
  btnShowAdditional->setEnabled(true);
  btnAdd->setEnabled(true);
  ShowModel();
  return true;
}

// Copies the definition into the controls; ReadControls is its counterpart, so a new setting needs
// a line in both. Numbers used as positions are clamped to the entries of their box, and an
// unknown alignment text leaves the box as it was.
void TPrintTableAtr::ShowModel()
{
  TPrintTableAttributes* d = model_.Definition();
  if (!d)
    return;
  if (!model_.ObjectName.isEmpty())
    editName->setText(model_.ObjectName);
  else if (!d->ObjectName.isEmpty())
    editName->setText(d->ObjectName);
  editBeginX->setText(QString::number(d->BeginX));
  editEndX->setText(QString::number(d->EndX));
  editShade->setText(QString::number(d->Shade));
  if (const int align = cbAlign->findText(d->Align); align >= 0)
    cbAlign->setCurrentIndex(align);
  editShowInCopies->setText(d->ShowInCopies);
  cbPrintKind->setCurrentIndex(std::clamp(d->PrintKind, 0, cbPrintKind->count() - 1));
  cbTextTransformType->setCurrentIndex(std::clamp(d->TextTransformType, 0, 1));
  SetTableFont(QtFont(d->Font), d->Font.Color);
  chbAntetka->setChecked(d->Header.Print_Antetka);
  chbAntetkaNumber->setChecked(d->Header.Print_Antetka_Number);
  chbAntetkaNewPage->setChecked(d->Header.Print_Antetka_NewPage);
  chbAntetkaNumberNewPage->setChecked(d->Header.Print_Antetka_Number_NewPage);
  chbPrenos->setChecked(d->Header.Print_Prenos);
  editRow1Shade->setText(QString::number(d->Rows.Row1Shade));
  editRow2Shade->setText(QString::number(d->Rows.Row2Shade));
  chbRemNullFields->setChecked(d->Rows.RemNullFields);
  chbRemNullDateFields->setChecked(d->Rows.RemNullDateFields);
  chbRemNullTextFields->setChecked(d->Rows.RemNullTextFields);
  chbRemNullRecords->setChecked(d->Rows.RemNullRecords);
  chbMinLinesInRow->setChecked(d->Rows.MinLinesInRow);
  seMinLinesInRow->setValue(d->Rows.MinLinesInRowCount);
  chbEmptyNotPrint->setChecked(d->Rows.EmptyNotPrint);
  chbRollUpColors->setChecked(d->Rows.RollUpColors);
  chbSumRow->setChecked(d->Footer.Print_SumRow);
  chbSumRowPageFooter->setChecked(d->Footer.Print_SumRow_PageFooter);
  cbStyleFrame->setCurrentIndex(std::clamp(d->Editor.StyleFrame, 0, 4));
  editLinesOnPage->setText(QString::number(d->Editor.LinesOnPage()));
  chbRowLines->setChecked(d->Editor.PrintRowLines);
  chbColumnLines->setChecked(d->Editor.PrintColumnLines);
  chbSeparator->setChecked(d->Editor.Separator);
  editSepText->setText(d->Editor.SepText);
  chbSeparatorAfterLast->setChecked(d->Editor.SeparatorAfterLastField);
  chbFixedLength->setChecked(d->Editor.FixedLengthOfFields);
  editTextBefore->setText(d->Editor.TextBefore);
  editTextAfter->setText(d->Editor.TextAfter);
  {
    // Blocking keeps the selection slot from running while old items, whose columns may be gone,
    // are replaced. The slot is called once afterwards; with nothing selected it sets shown_ to
    // null and empties the grid, which drops any pointer into the former definition.
    const QSignalBlocker block(lvFields);
    lvFields->clear();
    for (const auto& column : d->Fields)
      AddColumnItem(column.get());
  }
  FieldSelectionChanged();
  lvSort->clear();
  for (const auto& [name, descending] : model_.SortItems()) {
    auto* item = new QTreeWidgetItem(QStringList{d->dataSet->findField(name)->displayLabel()});
    item->setData(0, Qt::UserRole, name);
    // Without the drop flag an item cannot take another one as a child. The list stays flat, which
    // ReadControls needs because it walks top-level items alone.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsDropEnabled);
    item->setCheckState(0, descending ? Qt::Checked : Qt::Unchecked);
    lvSort->addTopLevelItem(item);
  }
  // Called even when no box changed, since the change signals come just for real changes and the
  // enabled states must match in either case.
  RefreshEditorPage();
}

// Moves all settings except the columns, which the grid has already written, and their order,
// which ColumnOrder supplies. A number field with text that is no number is stored as 0 and not as
// the earlier value.
void TPrintTableAtr::ReadControls()
{
  TPrintTableAttributes* d = model_.Definition();
  if (!d)
    return;
  model_.ObjectName = editName->text();
  d->BeginX = NumberOrZero(editBeginX->text());
  d->EndX = NumberOrZero(editEndX->text());
  d->Shade = NumberOrZero(editShade->text());
  d->Align = cbAlign->currentText();
  d->ShowInCopies = editShowInCopies->text();
  d->PrintKind = cbPrintKind->currentIndex();
  d->TextTransformType = cbTextTransformType->currentIndex();
  d->Font = TableFont(font_, fontColor_);
  // The values go in by position, so they must follow the order of the fields in TPrintHeader.
  d->Header = TPrintHeader{chbAntetka->isChecked(), chbAntetkaNumber->isChecked(), chbAntetkaNewPage->isChecked(),
                           chbAntetkaNumberNewPage->isChecked(), chbPrenos->isChecked()};
  d->Rows.Row1Shade = NumberOrZero(editRow1Shade->text());
  d->Rows.Row2Shade = NumberOrZero(editRow2Shade->text());
  d->Rows.RemNullFields = chbRemNullFields->isChecked();
  d->Rows.RemNullDateFields = chbRemNullDateFields->isChecked();
  d->Rows.RemNullTextFields = chbRemNullTextFields->isChecked();
  d->Rows.RemNullRecords = chbRemNullRecords->isChecked();
  d->Rows.MinLinesInRow = chbMinLinesInRow->isChecked();
  d->Rows.MinLinesInRowCount = seMinLinesInRow->value();
  d->Rows.EmptyNotPrint = chbEmptyNotPrint->isChecked();
  d->Rows.RollUpColors = chbRollUpColors->isChecked();
  d->Footer.Print_SumRow = chbSumRow->isChecked();
  d->Footer.Print_SumRow_PageFooter = chbSumRowPageFooter->isChecked();
  d->Editor.StyleFrame = cbStyleFrame->currentIndex();
  d->Editor.SetLinesOnPage(NumberOrZero(editLinesOnPage->text()));
  d->Editor.PrintRowLines = chbRowLines->isChecked();
  d->Editor.PrintColumnLines = chbColumnLines->isChecked();
  d->Editor.Separator = chbSeparator->isChecked();
  d->Editor.SepText = editSepText->text();
  d->Editor.SeparatorAfterLastField = chbSeparatorAfterLast->isChecked();
  d->Editor.FixedLengthOfFields = chbFixedLength->isChecked();
  d->Editor.TextBefore = editTextBefore->text();
  d->Editor.TextAfter = editTextAfter->text();
  // The sort list exists just in the widget until now: its order from top to bottom becomes the
  // sort order, and a tick means descending.
  QList<std::pair<QString, bool>> sort;
  for (int i = 0; i < lvSort->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lvSort->topLevelItem(i);
    sort << std::pair{item->data(0, Qt::UserRole).toString(), item->checkState(0) == Qt::Checked};
  }
  model_.SetSortItems(sort);
}

// The controls must be read first, or the XML would carry the settings of the last read. The
// column order is taken from the list and passed along; the definition's own Fields are not
// rearranged here.
QString TPrintTableAtr::SaveToXML()
{
  ReadControls();
  const std::vector<TPrintField*> order = ColumnOrder();
  return model_.SaveToXML(&order);
}

std::vector<TPrintField*> TPrintTableAtr::ColumnOrder() const
{
  std::vector<TPrintField*> order;
  for (int i = 0; i < lvFields->topLevelItemCount(); ++i)
    if (TPrintField* column = ColumnOf(lvFields->topLevelItem(i)))
      order.push_back(column);
  return order;
}

// The item carries the address of the column as a number, which ColumnOf turns back. The list owns
// the item, the definition owns the column, so removing one must be matched by removing the other.
QTreeWidgetItem* TPrintTableAtr::AddColumnItem(TPrintField* column)
{
  auto* item = new QTreeWidgetItem(QStringList{TPrintTableAtrModel::ColumnCaption(*column)});
  item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(column)));
  item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
  lvFields->addTopLevelItem(item);
  return item;
}

void TPrintTableAtr::ShowAdditional()
{
  if (!model_.TableChosen())
    return;
  // On the first opening the controls are read before the defaults go in, so what was already
  // typed is in the definition. Then just the controls the defaults touch are set from it; the
  // others still show their values.
  if (!model_.DefaultsApplied) {
    ReadControls();
    model_.ShowAdditionalSettings();
    const TPrintTableAttributes& d = *model_.Definition();
    chbAntetka->setChecked(d.Header.Print_Antetka);
    chbAntetkaNumber->setChecked(d.Header.Print_Antetka_Number);
    chbAntetkaNewPage->setChecked(d.Header.Print_Antetka_NewPage);
    chbAntetkaNumberNewPage->setChecked(d.Header.Print_Antetka_Number_NewPage);
    chbPrenos->setChecked(d.Header.Print_Prenos);
    chbSumRow->setChecked(d.Footer.Print_SumRow);
    chbSumRowPageFooter->setChecked(d.Footer.Print_SumRow_PageFooter);
    cbStyleFrame->setCurrentIndex(d.Editor.StyleFrame);
    chbRowLines->setChecked(d.Editor.PrintRowLines);
    chbColumnLines->setChecked(d.Editor.PrintColumnLines);
  }
  btnShowAdditional->setVisible(false);
  btnHideAdditional->setVisible(true);
  pages->setVisible(true);
  // The fixed size must go before resize can have an effect. The window grows to at least 760 by
  // 560 and keeps a larger size it already has.
  layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  resize(std::max(width(), 760), std::max(height(), 560));
  RefreshEditorPage();
}

void TPrintTableAtr::HideAdditional()
{
  pages->setVisible(false);
  btnHideAdditional->setVisible(false);
  btnShowAdditional->setVisible(true);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Offers the visible fields that are not columns yet. Row number columns have a null field, so
// they match none of them. No choice leaves the table and the selection alone.
void TPrintTableAtr::AddDataFields()
{
  TPrintTableAttributes* d = model_.Definition();
  if (!d)
    return;
  const auto offered = OfferedFields(d->dataSet, [d](Field* f) {
    return std::any_of(d->Fields.begin(), d->Fields.end(), [f](const auto& column) { return column->field == f; });
  });
  const QStringList chosen = chooseFields ? chooseFields(offered) : QStringList();
  if (chosen.isEmpty())
    return;
  // The count before adding marks where the new columns begin, which relies on AddField appending
  // at the end. With 3 columns and 2 chosen fields, items are made for positions 3 and 4.
  const std::size_t before = d->Fields.size();
  {
    const QSignalBlocker block(lvFields);
    model_.AddFields(chosen);
    for (std::size_t i = before; i < d->Fields.size(); ++i)
      AddColumnItem(d->Fields[i].get());
    SelectOnly(lvFields, lvFields->topLevelItem(lvFields->topLevelItemCount() - 1));
  }
  // The signals were blocked while items were added, so the slot is called once by hand to show
  // the new column in the grid.
  FieldSelectionChanged();
}

void TPrintTableAtr::AddRowNumberColumn()
{
  TPrintTableAttributes* d = model_.Definition();
  if (!d)
    return;
  {
    const QSignalBlocker block(lvFields);
    model_.AddRowNumber();
    // The new column is the last of Fields, so back() finds it without a result from AddRowNumber.
    QTreeWidgetItem* item = AddColumnItem(d->Fields.back().get());
    item->setText(0, AtrText("Пореден номер"));
    SelectOnly(lvFields, item);
  }
  FieldSelectionChanged();
}

void TPrintTableAtr::DeleteColumns()
{
  TPrintTableAttributes* d = model_.Definition();
  const QList<QTreeWidgetItem*> selected = lvFields->SelectedInOrder();
  if (!d || selected.isEmpty())
    return;
  if (MessageDlgQor(AtrText("Желаете ли да изтриете избраните полета?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  // Remembered before the deletion to select a neighbour afterwards. Deleting the last two of five
  // columns gives at = 3 and leaves 3 items, so min(3, 2) selects position 2; deleting position 1
  // alone selects the one that moved up to 1.
  const int at = lvFields->indexOfTopLevelItem(selected.first());
  {
    // For a moment the items point to deleted columns, and shown_ may too. With the signals
    // blocked no slot reads them in between.
    const QSignalBlocker block(lvFields);
    for (QTreeWidgetItem* item : selected) {
      TPrintField* column = ColumnOf(item);
      // The column is searched by its address and not by the item's position, because the list's
      // order may differ from that of Fields. The column goes first, then its item, which removes
      // itself from the list.
      for (std::size_t i = 0; i < d->Fields.size(); ++i)
        if (d->Fields[i].get() == column) {
          d->DeleteField(int(i));
          break;
        }
      delete item;
    }
    const int count = lvFields->topLevelItemCount();
    SelectOnly(lvFields, count == 0 ? nullptr : lvFields->topLevelItem(std::min(at, count - 1)));
  }
  // Cleared before the slot runs, so that the pointer to a deleted column is not kept; the slot
  // then sets it from the new selection.
  shown_ = nullptr;
  FieldSelectionChanged();
}

void TPrintTableAtr::AddSortFields()
{
  TPrintTableAttributes* d = model_.Definition();
  if (!d)
    return;
  // Compares with the names already in the sort list and not with the definition's SortFields,
  // since the list holds edits that ReadControls has not stored yet.
  const auto offered = OfferedFields(d->dataSet, [this](Field* f) {
    for (int i = 0; i < lvSort->topLevelItemCount(); ++i)
      if (lvSort->topLevelItem(i)->data(0, Qt::UserRole).toString() == f->fieldName())
        return true;
    return false;
  });
  const QStringList chosen = chooseFields ? chooseFields(offered) : QStringList();
  for (const QString& name : chosen) {
    Field* f = d->dataSet->findField(name);
    if (!f)
      continue;
    auto* item = new QTreeWidgetItem(QStringList{f->displayLabel()});
    item->setData(0, Qt::UserRole, name);
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsDropEnabled);
    // A new sort field starts unticked, that is ascending.
    item->setCheckState(0, Qt::Unchecked);
    lvSort->addTopLevelItem(item);
  }
  if (!chosen.isEmpty())
    SelectOnly(lvSort, lvSort->topLevelItem(lvSort->topLevelItemCount() - 1));
}

void TPrintTableAtr::DeleteSortFields()
{
  const QList<QTreeWidgetItem*> selected = lvSort->SelectedInOrder();
  if (selected.isEmpty())
    return;
  if (MessageDlgQor(AtrText("Желаете ли да изтриете избраните полета?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  // Deleting an item takes it out of the list. The definition keeps its old sort fields until
  // ReadControls next replaces them.
  qDeleteAll(selected);
}

// Works on copies, so a cancelled choice leaves font and colour as they were.
void TPrintTableAtr::ChooseFont()
{
  QFont font = font_;
  int color = fontColor_;
  if (chooseFont && chooseFont(font, color))
    SetTableFont(font, color);
}

// Decides which of several selected columns the grid shows: the current item if it is selected,
// otherwise the last selected one. The current item can be unselected, for instance after a
// Ctrl+click that removed it from the selection.
void TPrintTableAtr::FieldSelectionChanged()
{
  const QList<QTreeWidgetItem*> selected = lvFields->SelectedInOrder();
  if (selected.isEmpty()) {
    shown_ = nullptr;
  } else {
    QTreeWidgetItem* current = lvFields->currentItem();
    shown_ = ColumnOf(current && current->isSelected() ? current : selected.last());
  }
  FillGrid();
}

void TPrintTableAtr::FillGrid()
{
  // Inserting rows raises cellChanged for each cell; the flag makes GridChanged ignore these, or
  // half-filled rows would be written back into the column.
  filling_ = true;
  grid->setRowCount(0);
  if (shown_) {
    // The rows are inserted in the order of ShowFieldProperties, and GridChanged pairs rows and
    // properties by that same order.
    for (const auto& [key, value] : TPrintTableAtrModel::ShowFieldProperties(*shown_)) {
      const int row = grid->InsertRow(key, value);
      QTableWidgetItem* keyItem = grid->item(row, 0);
      QTableWidgetItem* valueItem = grid->item(row, 1);
      keyItem->setFlags(keyItem->flags() & ~Qt::ItemIsEditable);
      if (ReadOnlyRow(key)) {
        keyItem->setForeground(QColor(Qt::red));
        valueItem->setForeground(QColor(Qt::red));
        valueItem->setBackground(QColor(250, 230, 170));
        valueItem->setFlags(valueItem->flags() & ~Qt::ItemIsEditable);
      } else if (ColorRow(key)) {
        const QColor color(value);
        valueItem->setBackground(color);
        valueItem->setForeground(InverseColor(color));
        valueItem->setFlags(valueItem->flags() & ~Qt::ItemIsEditable);
      }
    }
  }
  filling_ = false;
}

// Reads the whole grid after one edit and lets ApplyProperties find what differs. Changes made
// while the grid is being filled, in the key column or without a shown column are ignored.
void TPrintTableAtr::GridChanged(int row, int column)
{
  if (filling_ || column != 1 || !shown_)
    return;
  TPrintTableAtrModel::Properties values;
  for (int r = 0; r < grid->rowCount(); ++r)
    values << std::pair{grid->item(r, 0)->text(), grid->item(r, 1)->text()};
  std::vector<TPrintField*> others;
  for (QTreeWidgetItem* item : lvFields->SelectedInOrder())
    others.push_back(ColumnOf(item));
  model_.ApplyProperties(*shown_, others, values);
  // The grid shows what the column took (a width that is no number is undone).
  filling_ = true;
  // Asking the column again undoes refused input: "abc" as a width leaves the number at, say, 100,
  // and the cell goes back to 100. The colour cells are repainted at the same time, and filling_
  // stops these writes from starting the slot again.
  const TPrintTableAtrModel::Properties now = TPrintTableAtrModel::ShowFieldProperties(*shown_);
  for (int r = 0; r < grid->rowCount() && r < now.size(); ++r) {
    grid->item(r, 1)->setText(now.at(r).second);
    if (ColorRow(now.at(r).first)) {
      const QColor color(now.at(r).second);
      grid->item(r, 1)->setBackground(color);
      grid->item(r, 1)->setForeground(InverseColor(color));
    }
  }
  filling_ = false;
  Q_UNUSED(row);
}

void TPrintTableAtr::ChooseGridColor(int row)
{
  if (!shown_ || row < 0 || row >= grid->rowCount() || !ColorRow(grid->item(row, 0)->text()))
    return;
  QColor color(grid->item(row, 1)->text());
  // Setting the text raises cellChanged, so GridChanged stores the colour in the selected columns
  // and repaints the cell; nothing more is needed here.
  if (chooseColor && chooseColor(color))
    grid->item(row, 1)->setText(color.name());
}

// Lines between rows and columns belong to a framed table, a separator to one without a frame, so
// one group is enabled when the other is not. Disabled boxes keep their ticks, and ReadControls
// still reads them.
void TPrintTableAtr::RefreshEditorPage()
{
  const bool noFrame = cbStyleFrame->currentIndex() == 4;
  chbRowLines->setEnabled(!noFrame);
  chbColumnLines->setEnabled(!noFrame);
  chbSeparator->setEnabled(noFrame);
  editSepText->setEnabled(noFrame);
  // The two options of the separator need both the frameless style and the separator itself
  // ticked.
  const bool separated = noFrame && chbSeparator->isChecked();
  chbSeparatorAfterLast->setEnabled(separated);
  chbFixedLength->setEnabled(separated);
}

// Runs a preview with the window disabled, so its settings cannot be changed meanwhile. An
// exception derived from std::exception ends here: the window is enabled first and then the
// message is shown, so the caller does not learn of the failure.
void TPrintTableAtr::WithPreviewDisabled(const std::function<void()>& run)
{
  if (!model_.TableChosen())
    return;
  setEnabled(false);
  try {
    run();
  } catch (const std::exception& e) {
    setEnabled(true);
    ShowExceptionMsg(e);
    return;
  }
  setEnabled(true);
}

void TPrintTableAtr::PreviewInEditor()
{
  WithPreviewDisabled([this] {
    // Saving comes first because it brings the definition up to date with the controls; the table
    // list then gets that XML together with the data set.
    const QString xml = SaveToXML();
    TDSetWithDescriptionList tables;
    tables.push_back(std::make_unique<TDSetWithDescription>(model_.Definition()->dataSet, xml, false));
    const QString before =
        ReplaceCodes(editTextBefore->text(), designer_.MasterDataSet(), designer_.ParamsDataSet(), nullptr);
    const QString after =
        ReplaceCodes(editTextAfter->text(), designer_.MasterDataSet(), designer_.ParamsDataSet(), nullptr);
    TPrintTableFont font;
    const QStringList lines = PrintTablesToLines(tables, nullptr, nullptr, nullptr, nullptr, false, false, before,
                                                 after, QString(), &font);
    TfrmEditor editor(this);
    FillEditorLines(editor, lines, TableFont(font_, fontColor_));
    // The text starts where the table would: "Започва от" as the first-line
    // indent, in points.
    QTextCursor all(editor.Frame->RichEdit->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat indent;
    // Converts points to pixels of the screen: 36 at 96 dots per inch gives 36 * 96 / 72 = 48.
    indent.setTextIndent(NumberOrZero(editBeginX->text()) * editor.logicalDpiX() / 72.0);
    all.mergeBlockFormat(indent);
    // The indent counts as a change of the document, so the mark is cleared before the editor
    // opens.
    editor.Frame->SetModified(false);
    editor.exec();
  });
}

void TPrintTableAtr::PreviewHtml()
{
  WithPreviewDisabled([this] {
    TDSetWithDescriptionList tables;
    tables.push_back(std::make_unique<TDSetWithDescription>(model_.Definition()->dataSet, SaveToXML(), false));
    ShowTablesAsHtml(tables, nullptr, nullptr, QString());
  });
}

// Wraps the saved table in a complete print description with fixed margins and font, so the normal
// print run can take it. Just the paper and the orientation come from the preview page.
QString TPrintTableAtr::BlankPreviewDescription()
{
  QorXmlNode root(QStringLiteral("Print"));
  root.setAttribute(QStringLiteral("FontName"), QStringLiteral("Courier New"));
  root.setAttribute(QStringLiteral("FontSize"), QStringLiteral("12"));
  root.setAttribute(QStringLiteral("PaperName"),
                    cbPaper->currentIndex() < 0 ? QStringLiteral("A4") : cbPaper->currentText());
  root.setAttribute(QStringLiteral("Orientation"),
                    rbLandscape->isChecked() ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
  root.setAttribute(QStringLiteral("SinglyPages"), QStringLiteral("True"));
  root.setAttribute(QStringLiteral("MarginTop"), QStringLiteral("10"));
  root.setAttribute(QStringLiteral("MarginBottom"), QStringLiteral("10"));
  root.setAttribute(QStringLiteral("MarginLeftNew"), QStringLiteral("0"));
  QString error;
  // The saved text is parsed again to get a node that can be hung under the root, which takes over
  // its ownership. Text that does not parse throws, and PreviewOnBlank reports it.
  std::unique_ptr<QorXmlNode> table = QorXmlNode::parse(SaveToXML(), &error);
  if (!table)
    throw EQorException(error);
  root.appendChild(std::move(table));
  return root.toString();
}

// Does its own disabling and catching instead of using WithPreviewDisabled, because a failure here
// gets its own message with the exception's text as detail.
void TPrintTableAtr::PreviewOnBlank()
{
  if (!model_.TableChosen())
    return;
  setEnabled(false);
  try {
    const QString description = BlankPreviewDescription();
    // The print run needs a master record even though the preview has none, so a one-row set
    // stands in, and it serves for the parameters too when the designer has no parameter set. It
    // is declared before the run, so it outlives it.
    MemDataSet master;
    PrepareOneRowMaster(master);
    DataSet* params = designer_.ParamsDataSet() ? designer_.ParamsDataSet() : &master;
    TPrintStart run(&master, params, model_.namedTables, description, QString());
    run.Execute(0);
  } catch (const std::exception& e) {
    ShowErrorMsg(AtrText("Възникнала е грешка при визуализиране в бланка!"), QString::fromUtf8(e.what()));
  }
  // Reached after success and after a caught exception alike, since the handler does not return.
  setEnabled(true);
}
