/*
 * Runs the dialog for a table fed by an outer source and converts it to and from the element's
 * XML. LoadFromXML parses the text into an element and spreads it over the controls; SaveToXML
 * collects the controls into a fresh element. The source's ID is held in sourceID_ while eSourceID
 * shows just its name, so the two have to change together. A change of kind wipes the chosen
 * source, so the kind has to be set before the source. The linked fields are rows of QorDBGrid2,
 * and new picks go into its current row.
 */
#include "PrintTableOuterDataU.h"

#include "DesignerContext.h"
#include "ExportFuncU.h"
#include "GlobalUDataSet.h"
#include "MemDataSet.h"
#include "QorStringFuncU.h"
#include "TemplateCodesMenu.h"
#include "TemplateDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The fields become records of a temporary data set, since the chooser picks among records. The
// position serves as ID and is turned back into a name afterwards: choosing the record with ID 2
// returns the name of dataSet->field(2).
QString ChooseFieldOfDataSet(DataSet* dataSet)
{
  if (!dataSet || dataSet->fieldCount() == 0)
    return QString();
  MemDataSet fields;
  fields.addField(QStringLiteral("ID"), FieldType::Integer);
  fields.addField(QStringLiteral("FieldName"), FieldType::WideString, 100)->setDisplayLabel(QStringLiteral("Физическо име"));
  fields.addField(QStringLiteral("DisplayLabel"), FieldType::WideString, 100)
      ->setDisplayLabel(QStringLiteral("Потребителско име"));
  fields.open();
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    fields.append();
    fields.fieldByName(QStringLiteral("ID"))->setValue(i);
    fields.fieldByName(QStringLiteral("FieldName"))->setAsString(dataSet->field(i)->fieldName());
    fields.fieldByName(QStringLiteral("DisplayLabel"))->setAsString(dataSet->field(i)->displayLabel());
    fields.post();
  }
  fields.first();
  // 0 is also the position of the first field, so only the chooser's result tells a cancelled
  // choice from a choice of that field.
  int id = 0;
  if (!CommonNomOneChoice(id, QStringLiteral("ReadOnly=True"), QStringLiteral("Избор на поле"), 194, &fields))
    return QString();
  // An ID outside the positions gives an empty name, which callers treat like a cancelled choice.
  return id >= 0 && id < dataSet->fieldCount() ? dataSet->field(id)->fieldName() : QString();
}

TPrintTableOuterData::TPrintTableOuterData(TDesignerContext& designer, bool editing)
    : QDialog(designer.DesignerWindow()), designer_(designer)
{
  setObjectName(QStringLiteral("PrintTableOuterData"));
  setWindowTitle(editing ? QStringLiteral("Редакция на Таблица (външен източник)")
                         : QStringLiteral("Добавяне на Таблица (външен източник)"));
  editObjectName = TemplateDialogParts::NewEdit(this, "editObjectName");
  eType = new QComboBox(this);
  eType->setObjectName(QStringLiteral("eType"));
  // The blank entry with key 0 means no kind. It has to stay at index 0, where LoadFromXML falls
  // back to.
  eType->addItem(QString(), 0);
  MemDataSet kinds;
  kinds.addField(QStringLiteral("ID"), FieldType::Integer);
  kinds.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  OuterDataFillSourceTypesInMemTable(kinds);
  // The key travels as item data, so SourceKind does not depend on the order of the list.
  for (kinds.first(); !kinds.eof(); kinds.next())
    eType->addItem(kinds.field(1)->asString(), kinds.field(0)->asInteger());
  eSourceID = TemplateDialogParts::NewEdit(this, "eSourceID");
  // The edit only displays a name; typing here could not change sourceID_, so the source is set
  // through the button.
  eSourceID->setReadOnly(true);
  btnSourceID = TemplateDialogParts::NewEllipsisButton(this, "btnSourceID");
  eFromDate = TemplateDialogParts::NewEdit(this, "eFromDate");
  eToDate = TemplateDialogParts::NewEdit(this, "eToDate");
  pnlDates = new QWidget(this);
  auto* dates = new QFormLayout(pnlDates);
  dates->setContentsMargins(0, 0, 0, 0);
  dates->addRow(QStringLiteral("От дата"), eFromDate);
  dates->addRow(QStringLiteral("До дата"), eToDate);
  pnlDates->setVisible(false);
  // The dates take codes of fields, parameters and variables and the string functions.
  categories_ = designer.FieldCategoriesXML();
  for (QLineEdit* edit : {eFromDate, eToDate}) {
    // The call gets the address of categories_, which is a member so that it outlives the
    // constructor along with the menus.
    QMenu* menu = AttachTemplateCodesMenu(edit, designer.MasterDataSet(), designer.ParamsDataSet(), &categories_, true);
    SetPopupComponent(menu, edit);
    FillStringFuncInPopUp(menu, false);
  }

  auto* source = new QHBoxLayout;
  source->addWidget(eSourceID, 1);
  source->addWidget(btnSourceID);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), editObjectName);
  form->addRow(QStringLiteral("Тип източник на данни"), eType);
  form->addRow(QStringLiteral("Източник на данни"), source);
  auto* general = new QWidget;
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->addLayout(form);
  generalLayout->addWidget(pnlDates);
  generalLayout->addStretch();

  QorDBGrid2 = new QTableWidget(0, 2, this);
  QorDBGrid2->setObjectName(QStringLiteral("QorDBGrid2"));
  QorDBGrid2->setHorizontalHeaderLabels({QStringLiteral("Главна таблица"), QStringLiteral("Детайлна таблица")});
  QorDBGrid2->horizontalHeader()->setStretchLastSection(true);
  btnMasterField = TemplateDialogParts::NewEllipsisButton(this, "btnMasterField");
  btnMasterField->setToolTip(QStringLiteral("Главна таблица"));
  btnDetailField = TemplateDialogParts::NewEllipsisButton(this, "btnDetailField");
  btnDetailField->setToolTip(QStringLiteral("Детайлна таблица"));
  btnAddPair = new QToolButton(this);
  btnAddPair->setObjectName(QStringLiteral("btnAddPair"));
  btnAddPair->setText(QStringLiteral("+"));
  btnDeletePair = new QToolButton(this);
  btnDeletePair->setObjectName(QStringLiteral("btnDeletePair"));
  btnDeletePair->setText(QStringLiteral("-"));
  auto* pairButtons = new QHBoxLayout;
  pairButtons->addWidget(btnAddPair);
  pairButtons->addWidget(btnDeletePair);
  pairButtons->addWidget(btnMasterField);
  pairButtons->addWidget(btnDetailField);
  pairButtons->addStretch();
  auto* countLabel = new QLabel(this);
  // currentRow is -1 without a current cell, so the label then shows 0; with three rows and the
  // first one current it shows 3 and 1.
  const auto showCount = [this, countLabel] {
    countLabel->setText(QStringLiteral("Брой записи: %1   Текущ запис: %2")
                            .arg(QorDBGrid2->rowCount())
                            .arg(QorDBGrid2->currentRow() + 1));
  };
  // The row count and the current row can change independently, so the label follows the signals
  // of both.
  connect(QorDBGrid2, &QTableWidget::currentCellChanged, this, showCount);
  connect(QorDBGrid2->model(), &QAbstractItemModel::rowsInserted, this, showCount);
  connect(QorDBGrid2->model(), &QAbstractItemModel::rowsRemoved, this, showCount);
  showCount();
  auto* pairsPage = new QWidget;
  auto* pairsLayout = new QVBoxLayout(pairsPage);
  pairsLayout->addWidget(QorDBGrid2, 1);
  pairsLayout->addLayout(pairButtons);
  pairsLayout->addWidget(countLabel);

  auto* pages = new QTabWidget(this);
  pages->addTab(general, QStringLiteral("Общи"));
  pages->addTab(pairsPage, QStringLiteral("Полета за връзка"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages, 1);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));
  // btnAdd is null until NewAddCancelRow sets it, so the caption can be changed only after that
  // call.
  if (editing)
    btnAdd->setText(QStringLiteral("Промени"));
  editObjectName->setText(TTableOuterDataElement::DefaultName());

  // Connected after the list is filled: the first item added moves the index from -1 to 0 and
  // would otherwise run SourceKindChanged in the middle of construction.
  connect(eType, &QComboBox::currentIndexChanged, this, &TPrintTableOuterData::SourceKindChanged);
  connect(btnSourceID, &QToolButton::clicked, this, &TPrintTableOuterData::ChooseSource);
  connect(btnMasterField, &QToolButton::clicked, this, &TPrintTableOuterData::ChooseMasterField);
  connect(btnDetailField, &QToolButton::clicked, this, &TPrintTableOuterData::ChooseDetailField);
  connect(btnAddPair, &QToolButton::clicked, this, &TPrintTableOuterData::AddPair);
  connect(btnDeletePair, &QToolButton::clicked, this, &TPrintTableOuterData::DeletePair);
  TemplateDialogParts::KeepFormState(this);
  resize(520, 380);
}

// Without a current item the data is an invalid variant, whose toInt gives 0, the same as the
// blank entry.
int TPrintTableOuterData::SourceKind() const
{
  return eType->currentData().toInt();
}

// An ID has meaning only within its kind, so the name and the ID are dropped together. The date
// texts stay in their edits even when the panel is hidden.
void TPrintTableOuterData::SourceKindChanged()
{
  eSourceID->clear();
  sourceID_ = 0;
  pnlDates->setVisible(SourceKind() == 1);
}

void TPrintTableOuterData::ChooseSource()
{
  QString name;
  // Works on copies, so a refused choice leaves both the shown name and sourceID_ as they were.
  int id = sourceID_;
  if (!OuterDataChoiceSourceIDBySourceKind(SourceKind(), name, id))
    return;
  eSourceID->setText(name);
  sourceID_ = id;
}

// Common end of both field choosers. An empty name means nothing was chosen: the cell keeps its
// text and no row is added.
void TPrintTableOuterData::setPairCell(int column, const QString& fieldName)
{
  if (fieldName.isEmpty())
    return;
  // AddPair makes its new row current, so the row used below is valid even when the grid was
  // empty.
  if (QorDBGrid2->currentRow() < 0)
    AddPair();
  // The grid owns its items and deletes the one replaced here.
  QorDBGrid2->setItem(QorDBGrid2->currentRow(), column, new QTableWidgetItem(fieldName));
}

void TPrintTableOuterData::ChooseMasterField()
{
  setPairCell(0, ChooseFieldOfDataSet(designer_.MasterDataSet()));
}

void TPrintTableOuterData::ChooseDetailField()
{
  // The data set is needed only while choosing; the name is returned as a string and outlives it.
  MemDataSet source;
  OuterDataFillTableBySourceKindAndID(&source, SourceKind(), sourceID_, QString());
  setPairCell(1, ChooseFieldOfDataSet(&source));
}

// Both cells get an item at once, so LoadFromXML can set their texts without a null check. The new
// row also becomes current, which setPairCell and LoadFromXML rely on.
void TPrintTableOuterData::AddPair()
{
  const int row = QorDBGrid2->rowCount();
  QorDBGrid2->insertRow(row);
  QorDBGrid2->setItem(row, 0, new QTableWidgetItem);
  QorDBGrid2->setItem(row, 1, new QTableWidgetItem);
  QorDBGrid2->setCurrentCell(row, 0);
}

void TPrintTableOuterData::DeletePair()
{
  if (QorDBGrid2->currentRow() >= 0)
    QorDBGrid2->removeRow(QorDBGrid2->currentRow());
}

void TPrintTableOuterData::LoadFromXML(const QString& text)
{
  TTableOuterDataElement element;
  element.LoadFromXML(text);
  editObjectName->setText(element.objectName);
  const int kindIndex = eType->findData(element.sourceType);
  // findData returns -1 for a key not in the list, and index 0 is the blank entry, so only an
  // index above 0 counts as a known kind. A stored key missing from the list thus shows as no
  // kind.
  eType->setCurrentIndex(element.sourceType != 0 && kindIndex > 0 ? kindIndex : 0);
  // setCurrentIndex signals nothing when the index stays the same, so the reset is called
  // directly. It has to come before the source is filled in, or it would wipe it.
  SourceKindChanged();
  if (SourceKind() != 0) {
    // A source whose name cannot be read now (no connection) keeps its ID and
    // stored name rather than being dropped on the next save.
    QString name;
    try {
      name = OuterDataGetSourceName(SourceKind(), element.sourceID);
    } catch (const std::exception&) {
      name = element.sourceName;
    }
    // With an empty name the source stays unset, as SourceKindChanged left it: no text and ID 0.
    if (!name.isEmpty()) {
      eSourceID->setText(name);
      sourceID_ = element.sourceID;
    }
    eFromDate->setText(element.fromDate);
    eToDate->setText(element.toDate);
  }
  // Drops the pairs of an earlier load, since AddPair only appends.
  QorDBGrid2->setRowCount(0);
  for (const auto& [master, detail] : element.pairs) {
    AddPair();
    QorDBGrid2->item(QorDBGrid2->currentRow(), 0)->setText(master);
    QorDBGrid2->item(QorDBGrid2->currentRow(), 1)->setText(detail);
  }
  // Adding leaves the last pair current; editing starts from the first.
  if (QorDBGrid2->rowCount() > 0)
    QorDBGrid2->setCurrentCell(0, 0);
}

QString TPrintTableOuterData::SaveToXML() const
{
  TTableOuterDataElement element;
  element.objectName =
      editObjectName->text().isEmpty() ? TTableOuterDataElement::DefaultName() : editObjectName->text();
  element.sourceType = SourceKind();
  // Without a kind the ID is written as 0, matching the blank entry.
  element.sourceID = element.sourceType != 0 ? sourceID_ : 0;
  element.sourceName = eSourceID->text();
  element.fromDate = eFromDate->text();
  element.toDate = eToDate->text();
  for (int row = 0; row < QorDBGrid2->rowCount(); ++row) {
    // item returns null for a cell that holds no item; such a cell reads as empty text.
    const auto cell = [&](int column) {
      const QTableWidgetItem* item = QorDBGrid2->item(row, column);
      return item ? item->text() : QString();
    };
    // Rows are written in grid order, including those with an empty cell.
    element.pairs.append({cell(0), cell(1)});
  }
  return element.ToXML();
}
