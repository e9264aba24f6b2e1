/*
 * Turns the fields of a grid's data set into rows of a memory table, lets the user tick and number
 * them in a grid of its own, and turns the ticks back into list items. The constructor fills the
 * table first and then attaches the source, the grid and the status bar to it. The caller's two
 * lists are only read until Save, which empties the right one and refills it with clones from the
 * left. List items know their field by its index in the data set, so the order of the fields must
 * not change while the dialog is open.
 */
#include "QorDBGridVisibleFieldsU.h"

#include "ChFieldsU.h"
#include "GlobalVariablesU.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorListView.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

TQorDBGridVisibleFields::TQorDBGridVisibleFields(QWidget* owner, TQorDBGrid* grid, TQorListView* leftList,
                                                 TQorListView* rightList, int addTag1)
    : QDialog(owner), left_(leftList), right_(rightList)
{
  setObjectName(QStringLiteral("QorDBGridVisibleFields"));
  setWindowTitle(QStringLiteral("Видими полета"));
  resize(520, 460);
  mem_ = std::make_unique<MemDataSet>();
  // Reads right_, which the initializer list has already set, and leaves the table open with all
  // its columns before the grid is attached.
  fill(grid);
  source_ = std::make_unique<DataSource>(mem_.get());

  auto* main = new QVBoxLayout(this);
  QorDBGrid1 = new TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->BooleanCheckBoxes = true;
  QorDBGrid1->SetDataSource(source_.get());
  main->addWidget(QorDBGrid1, 1);
  UStatusBarSec1 = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->SetQorDBGrid(QorDBGrid1);
  UStatusBarSec1->SetShowDBNavigator(true);
  UStatusBarSec1->SetDBNavigReadOnly(true);
  main->addWidget(UStatusBarSec1);
  auto* buttons = new QHBoxLayout;
  btnSave = new QPushButton(QStringLiteral("Запис"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnSave->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(btnSave);
  buttons->addStretch(1);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);
  main->addLayout(buttons);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  const std::pair<int, const char*> items[] = {
      {1, "Маркирай всички"}, {2, "Демаркирай всички"}, {3, "Инвертирай маркировката"}};
  for (const auto& [tag, caption] : items) {
    QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
    a->setProperty("Tag", tag);
    connect(a, &QAction::triggered, this, [this, t = tag] { MarkAll(t); });
  }
  QorDBGrid1->PopupMenu = PopupMenu1;

  connect(btnSave, &QPushButton::clicked, this, &TQorDBGridVisibleFields::Save);
  SetDialogAcceptButton(btnSave);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  StoreForm1->AddTag1 = addTag1;
}

// The child widgets are deleted by the base class destructor, which runs after source_ and mem_
// are gone; without this the grid would still point to them then.
TQorDBGridVisibleFields::~TQorDBGridVisibleFields()
{
  // The grid and the bar let the table go before it is freed.
  if (QorDBGrid1)
    QorDBGrid1->SetDataSource(nullptr);
}

// Rows come in two passes: the right list's fields in their order, ticked, then the data set's
// other visible fields, unticked. With fields A, B, C, D, where D is hidden, and C, A on the
// right, the rows are 1 C, 2 A, 3 B. D gets none.
void TQorDBGridVisibleFields::fill(TQorDBGrid* grid)
{
  DataSet* ds = grid ? grid->GetDataSet() : nullptr;
  gridDs_ = ds;
  // The host's characteristics, one row per field name.
  MemDataSet chars;
  chars.addField(QStringLiteral("FieldName"), FieldType::WideString, 100);
  if (grid && grid->OnGetFieldsAddCharact) {
    grid->OnGetFieldsAddCharact(chars);
    // The host may have opened the table itself to add rows.
    if (!chars.active())
      chars.open();
  }
  MemDataSet& m = *mem_;
  Field* number = m.addField(QStringLiteral("Number"), FieldType::Integer);
  number->setDisplayLabel(QStringLiteral("Номер"));
  Field* name = m.addField(QStringLiteral("FieldName"), FieldType::WideString, 100);
  name->visible = false;
  Field* label = m.addField(QStringLiteral("FieldLabel"), FieldType::WideString, 150);
  label->setDisplayWidth(50);
  label->setDisplayLabel(QStringLiteral("Поле"));
  Field* visible = m.addField(QStringLiteral("Visible"), FieldType::Boolean);
  visible->setDisplayLabel(QStringLiteral("Видимо"));
  QStringList charNames;
  bool afterName = false;
  for (int i = 0; i < chars.fieldCount(); ++i) {
    Field* f = chars.field(i);
    if (f->fieldName() == QStringLiteral("FieldName")) {
      afterName = true;
      continue;
    }
    // Only columns after FieldName are taken over, and a name the table already has, such as
    // Number, is skipped.
    if (!afterName || m.findField(f->fieldName()))
      continue;
    Field* copy = m.addField(f->fieldName(), f->dataType(), f->size());
    copy->setSizeLimited(f->sizeLimited());
    copy->setDisplayLabel(f->displayLabel());
    charNames.append(f->fieldName());
  }
  m.open();
  if (!ds)
    return;
  int no = 0;
  // A name the data set does not know gives no row and uses up no number. A field without a row in
  // the host's table keeps its extra columns empty.
  const auto addRow = [&](const QString& fieldName, bool isVisible) {
    Field* f = ds->findField(fieldName);
    if (!f)
      return;
    m.append();
    number->setAsInteger(++no);
    name->setAsString(fieldName);
    label->setAsString(f->displayLabel());
    visible->setAsBoolean(isVisible);
    if (!charNames.isEmpty() && chars.active() && chars.locate(QStringLiteral("FieldName"), fieldName))
      for (const QString& c : charNames)
        m.fieldByName(c)->setValue(chars.fieldByName(c)->value());
    m.post();
  };
  QStringList shown;
  for (int r = 0; r < right_->topLevelItemCount(); ++r) {
    const TFieldData d = ItemFieldData(right_->topLevelItem(r));
    if (d.Index >= 0 && d.Index < ds->fieldCount()) {
      shown.append(ds->field(d.Index)->fieldName());
      addRow(shown.last(), true);
    }
  }
  for (int i = 0; i < ds->fieldCount(); ++i)
    if (ds->field(i)->visible && !shown.contains(ds->field(i)->fieldName()))
      addRow(ds->field(i)->fieldName(), false);
  m.first();
  // The label is shown, never edited; no rows are added here: an append is refused silently.
  label->readOnly = true;
  // Set only now, since addRow appends rows itself and would be refused too.
  m.events.beforeInsert = [](DataSet&) { throw EAbortQor(); };
}

// The walk keeps the table's filter, so rows it hides keep their ticks as they are.
void TQorDBGridVisibleFields::MarkAll(int tag)
{
  MemDataSet& m = *mem_;
  m.checkBrowseMode();
  const Bookmark mark = m.bookmark();
  // Sorted by Visible, a row could move as it is posted, and the walk could miss it or meet it
  // twice. The sort is therefore dropped for the walk, and ApplySort brings back the grid's own
  // afterwards.
  m.sortBy(QString());
  m.disableControls();
  try {
    Field* visible = m.fieldByName(QStringLiteral("Visible"));
    for (m.first(); !m.eof(); m.next()) {
      m.edit();
      visible->setAsBoolean(tag == 1 ? true : tag == 2 ? false : !visible->asBoolean());
      m.post();
    }
  } catch (...) {
    // Without this an error in the walk would leave the controls switched off.
    m.enableControls();
    throw;
  }
  m.enableControls();
  QorDBGrid1->ApplySort();
  if (m.bookmarkValid(mark))
    m.gotoBookmark(mark);
}

void TQorDBGridVisibleFields::Save()
{
  MemDataSet& m = *mem_;
  m.checkBrowseMode();
  const bool filtered = m.filtered();
  // Ticked rows hidden by a filter count as well, so the filter is off for the walk and is then
  // put back.
  m.setFiltered(false);
  // Sorts by number and lets numbers repeat; equal ones stay in the order of the walk. A 2, B 1, C
  // 2 gives B, A, C.
  std::multimap<int, QString> chosen;
  for (m.first(); !m.eof(); m.next())
    if (m.fieldByName(QStringLiteral("Visible"))->asBoolean())
      chosen.emplace(m.fieldByName(QStringLiteral("Number"))->asInteger(),
                     m.fieldByName(QStringLiteral("FieldName"))->asString());
  m.setFiltered(filtered);
  // The field index of each left item tells its field; its caption and data are copied.
  right_->clear();
  for (const auto& [no, fieldName] : chosen) {
    (void)no;
    // Looks for the first left item whose index leads to the chosen field name. A field without
    // such an item is left out of the right list.
    for (int r = 0; gridDs_ && r < left_->topLevelItemCount(); ++r) {
      QTreeWidgetItem* left = left_->topLevelItem(r);
      const int index = ItemFieldData(left).Index;
      if (index >= 0 && index < gridDs_->fieldCount() && gridDs_->field(index)->fieldName() == fieldName) {
        // An item can belong to one list only, so the left list keeps its own and the right one
        // gets a clone.
        right_->addTopLevelItem(left->clone());
        break;
      }
    }
  }
  left_->clearSelection();
  accept();
}

void TQorDBGridVisibleFields::showEvent(QShowEvent* e)
{
  if (!loaded_) {
    loaded_ = true;
    StoreForm1->Load(OperatorID);
  }
  QDialog::showEvent(e);
}

void TQorDBGridVisibleFields::done(int result)
{
  // A dialog never shown has not loaded its layout; saving then would overwrite the stored one
  // with the constructor's.
  if (loaded_)
    StoreForm1->Save(OperatorID);
  QDialog::done(result);
}
