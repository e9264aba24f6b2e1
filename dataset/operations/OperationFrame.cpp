/*
 * Reads operation settings, reports and stops scans, limits the size of generated results and
 * builds the common parts of the settings dialogs. The functions are free and keep no state
 * between calls. An operation parses its settings into an XML tree and reads attributes through
 * the Settings functions, which fall back to a default instead of failing. The pickers turn a
 * DataSet into a table that describes its fields, then map the chosen ids back to Field pointers
 * of the same DataSet. Malformed settings and oversized results raise EQorException, while a
 * cancelled picker just gives a null or empty result.
 */
#include "OperationFrame.h"

#include "QorListView.h"
#include "QorValueListEditor.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalUDataSet.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "GlobalUNumbers.h"
#include "IndFormU.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>

std::unique_ptr<QorXmlNode> ParseOperationSettings(const QString& settings, const QString& rootName)
{
  // Blank settings leave before the parser sees them, so an operation without settings is not
  // reported as invalid XML.
  if (settings.trimmed().isEmpty())
    return nullptr;
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(settings.toUtf8(), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  if (!rootName.isEmpty() && root->name() != rootName)
    return nullptr;
  return root;
}

bool ScanStep(TQorInd* indicator, const DataSet& source)
{
  return ScanStep(indicator, source.recNo(), source.recordCount());
}

bool ScanStep(TQorInd* indicator, int recNo, int count)
{
  if (!indicator)
    return false;
  // A count of 0 gives 0 percent and avoids the division. Row 50 of 200 gives 50 * 100.0 / 200 =
  // 25. The product is taken in double, because recNo * 100 in int would overflow above about 21
  // million rows.
  const int percent = count > 0 ? int(roundr(double(recNo) * 100.0 / double(count))) : 0;
  indicator->SetProgress(percent);
  return indicator->Stopped;
}

void CheckGeneratedSize(long double columns, long double rows)
{
  const auto text = [](long double n) { return QString::number(double(n), 'f', 0); };
  if (columns > kMostGeneratedColumns)
    throw EQorException(QStringLiteral("Операцията би създала %1 колони, а позволените са най-много %2.")
                            .arg(text(columns), text(kMostGeneratedColumns)));
  // Both limits are inclusive: 10000 columns by 10000 rows make exactly 100000000 cells and pass,
  // one more row is refused. The long double product cannot wrap around as an integer product
  // could.
  if (columns * rows > kMostGeneratedCells)
    throw EQorException(QStringLiteral("Операцията би създала %1 клетки (%2 реда по %3 колони), а позволените са "
                                       "най-много %4.")
                            .arg(text(columns * rows), text(rows), text(columns), text(kMostGeneratedCells)));
}

QString SettingsText(const QorXmlNode& node, const QString& name, const QString& defaultValue)
{
  const QString value = node.attribute(name);
  return value.isEmpty() ? defaultValue : value;
}

int SettingsInt(const QorXmlNode& node, const QString& name, int defaultValue)
{
  bool ok = false;
  // toInt reports failure for an empty text, for "12.5" and for a number beyond int, and each of
  // these gives the default; " 7 " is read as 7.
  const int value = node.attribute(name).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

bool SettingsBool(const QorXmlNode& node, const QString& name, bool defaultValue)
{
  // The words are tried before the number: "0" is false, "0.5" and "-1" are true, and "yes" gives
  // the default.
  const QString text = node.attribute(name).trimmed();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  bool ok = false;
  const double number = text.toDouble(&ok);
  return ok ? number != 0 : defaultValue;
}

int FieldsCharacteristicsKind(const QString& addParams) { return FieldsAddCharacteristicsType(addParams); }

namespace Internal::OperationFrameImpl {

QString pickerParameters(int kind)
{
  QString parameters = QStringLiteral("ReadOnly=True\r\nFreeDataSet=True");
  // Kind 0 still writes "AddTag1=0"; only a negative kind leaves the line out.
  if (kind >= 0)
    parameters += QStringLiteral("\r\nAddTag1=%1").arg(kind);
  return parameters;
}

} // namespace Internal::OperationFrameImpl

Field* ChooseOneField(DataSet* dataSet, const QString& caption, int kind,
                      const std::function<bool(const Field*)>& filter)
{
  if (!dataSet)
    return nullptr;
  // The chooser frees the table it is given ("FreeDataSet=True").
  std::unique_ptr<MemDataSet> table = GetDSetFieldsDescriptionInMemTable(dataSet, filter, kind < 0 ? 0 : kind);
  // Starting at -1 makes an accepted choice that sets no id fail the range check below and give
  // nullptr.
  int id = -1;
  if (!CommonNomOneChoice(id, Internal::OperationFrameImpl::pickerParameters(kind), caption, 273, table.release()))
    return nullptr;
  return id >= 0 && id < dataSet->fieldCount() ? dataSet->field(id) : nullptr;
}

QList<Field*> ChooseFields(DataSet* dataSet, const QString& caption, int kind,
                           const std::function<bool(const Field*)>& filter)
{
  QList<Field*> chosen;
  if (!dataSet)
    return chosen;
  std::unique_ptr<MemDataSet> table = GetDSetFieldsDescriptionInMemTable(dataSet, filter, kind < 0 ? 0 : kind);
  QList<int> ids;
  if (!CommonNomMultiChoice(&ids, Internal::OperationFrameImpl::pickerParameters(kind), caption, 273,
                            table.release()))
    return chosen;
  // Ids out of range and repeated ids are dropped and the order is kept: 4, 2, 4, 9 over six
  // fields give fields 4 and 2.
  for (const int id : ids)
    if (id >= 0 && id < dataSet->fieldCount() && !chosen.contains(dataSet->field(id)))
      chosen.append(dataSet->field(id));
  return chosen;
}

void CloseAfterQuestion(bool changed, const std::function<void()>& keep, const std::function<void()>& discard,
                        const QString& question)
{
  if (!changed) {
    discard();
    return;
  }
  const int answer = MessageDlgQor(question, mtConfirmation, mbYes | mbNo | mbCancel, 0);
  if (answer == mrYes)
    keep();
  else if (answer == mrNo)
    discard();
}

QHBoxLayout* DialogButtonRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel, const QString& okText,
                             const QString& cancelText)
{
  ok = new QPushButton(okText, dialog);
  ok->setObjectName(QStringLiteral("btnOK"));
  cancel = new QPushButton(cancelText, dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  SetDialogAcceptButton(ok);
  // The buttons are children of the dialog, but the row has no parent yet, so the caller must add
  // it to a layout.
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

TQorListView* FieldListView(QWidget* dialog, const char* name, QAbstractItemView::SelectionMode selection)
{
  auto* list = new TQorListView(dialog);
  list->setObjectName(QString::fromLatin1(name));
  // The hidden header still lays out the column, so stretching its last section makes the single
  // column fill the list.
  list->header()->setStretchLastSection(true);
  list->header()->setMinimumSectionSize(40);
  list->setColumnWidth(0, 120);
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setSelectionMode(selection);
  return list;
}

void SelectListRow(TQorListView* list, int index)
{
  // Clearing comes first, so an index out of range leaves no row selected; the current item then
  // stays as it was.
  list->clearSelection();
  if (index < 0 || index >= list->topLevelItemCount())
    return;
  QTreeWidgetItem* item = list->topLevelItem(index);
  list->setCurrentItem(item);
  item->setSelected(true);
}

void AppendInformationRows(TQorValueListEditor* editor, const QList<std::pair<QString, QString>>& rows)
{
  for (const auto& [caption, value] : rows) {
    const int row = editor->InsertRow(caption, value);
    for (int c = 0; c < 2; ++c) {
      QTableWidgetItem* cell = editor->item(row, c);
      // Only the editable flag is removed, the cell keeps its others. InsertRow must have created
      // both cells, since they are used here unchecked.
      cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
      cell->setForeground(QColor(Qt::red));
    }
    editor->item(row, 1)->setBackground(QColor(250, 230, 170));
  }
}

bool IsShortTextField(const Field& field)
{
  return field.dataType() == FieldType::String || field.dataType() == FieldType::WideString;
}
