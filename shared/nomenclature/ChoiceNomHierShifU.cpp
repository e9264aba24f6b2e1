/*
 * Shows a dated list of hierarchically coded entries as a tree in a modal dialog and hands the
 * chosen code and name back to the caller. ShowChoiceNomHierShif fills the dialog's fields, runs
 * the procedure through OpenDataLinks and only then shows it; the first showing builds the tree
 * from the rows already open. CodeTreeParents works out the nesting as plain indexes, which
 * LoadTree turns into nodes. Browsing and the name search meet in the tree's current item, the
 * only thing ReturnValue reads. A date change runs the procedure again and rebuilds the tree.
 */
#include "ChoiceNomHierShifU.h"

#include "DataSource.h"
#include "GlobalDBU.h"
#include "NomDialogLook.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "QorDBEditU.h"
#include "QorDateTimePicker.h"
#include "QorDialogs.h"
#include "SqlErrors.h"
#include "StoreForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::ChoiceNomHierShifUImpl {

// The visible text joins code and name, so the parts are kept separately under these roles;
// findCode and NodeData read them back without taking the text apart.
constexpr int IdRole = Qt::UserRole;
constexpr int KodRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;

// The node has no parent yet: it belongs to the caller until it is added to another node or to the
// tree.
QTreeWidgetItem* makeNode(const TTrData& data, const QString& text)
{
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, IdRole, data.ID);
  item->setData(0, KodRole, data.Kod);
  item->setData(0, NameRole, data.Name);
  return item;
}

// Fails on empty text, on anything that is not a whole decimal number and on a number too large
// for 64 bits; CodesEqual then falls back to comparing texts.
bool readInteger(const QString& text, qlonglong& value)
{
  bool ok = false;
  value = text.trimmed().toLongLong(&ok);
  return ok;
}

// The first node equal to kod in tree order (pre-order from item).
QTreeWidgetItem* findCode(QTreeWidgetItem* item, const QString& kod)
{
  if (CodesEqual(item->data(0, KodRole).toString(), kod))
    return item;
  for (int i = 0; i < item->childCount(); ++i)
    if (QTreeWidgetItem* found = findCode(item->child(i), kod))
      return found;
  return nullptr;
}

} // namespace Internal::ChoiceNomHierShifUImpl

// Example: for "01", "0101", "0102", "02" the result is 0, 1, 1, 0. "0102" tries "010" and then
// "01", climbing from node 2 to node 1, where "01" matches; "02" tries only "0" and stays under
// the root.
QVector<int> CodeTreeParents(const QStringList& codes)
{
  // Node 0 is the root; node i + 1 carries codes[i].
  QVector<int> parentOf(codes.size() + 1, 0);
  QVector<int> parents(codes.size(), 0);
  int lastParent = 0;
  for (int row = 0; row < codes.size(); ++row) {
    const QString& code = codes.at(row);
    int parent = 0;
    // The previous row's parent is taken, not the previous row itself, so a run of empty codes
    // gives siblings. On the first row lastParent is still 0, the root.
    if (code.isEmpty()) {
      parent = lastParent;
    } else {
      const int last = row; // the node added last (the root before the first row)
      // The longest prefix is tried first, so the nearest ancestor wins. A code never matches its
      // own full length: a repeated code becomes a sibling, and a one-character code goes straight
      // to the root.
      for (qsizetype length = code.size() - 1; length > 0 && parent == 0; --length) {
        const QStringView prefix = QStringView(code).left(length);
        // Only the open branch is searched. With "01", "02", "0101" the last row climbs from "02"
        // to the root and never meets "01", so it lands under the root; this is why the row order
        // matters.
        for (int node = last; node != 0; node = parentOf.at(node))
          if (codes.at(node - 1) == prefix) {
            parent = node;
            break;
          }
      }
    }
    parentOf[row + 1] = parent;
    parents[row] = parent;
    lastParent = parent;
  }
  return parents;
}

// Leading zeros and surrounding blanks do not count when both sides are numbers, so "01" and "1"
// are one code here, while CodeTreeParents compares the same codes strictly as texts.
bool CodesEqual(const QString& a, const QString& b)
{
  qlonglong x = 0, y = 0;
  if (Internal::ChoiceNomHierShifUImpl::readInteger(a, x) && Internal::ChoiceNomHierShifUImpl::readInteger(b, y))
    return x == y;
  return a == b;
}

TChoiceNomHierShif::TChoiceNomHierShif(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("ChoiceNomHierShif"));
  resize(674, 405);
  setMinimumSize(684, 120);
  ApplyNomDialogLook(this);

  dsetNom = std::make_unique<TQorStoredProcDataSet>(PackAdoConnection);
  AddParameter_DefReturnValue(dsetNom->parameters);
  // OpenDataLinks sets this parameter by its position, 1, right after the return value; another
  // parameter added before it would shift the date.
  AddParameter(dsetNom->parameters, QStringLiteral("@Date"), QMetaType::Int, QVariant(), TParameterDirection::Input, 0);

  memSearch = std::make_unique<MemDataSet>();
  memSearch->addField(QStringLiteral("NomID"), FieldType::Integer);
  memSearch->addField(QStringLiteral("NomName"), FieldType::WideString, 101, FieldKind::Calculated);
  // Builds the text of the search row from the entry whose ID is in NomID. While dsetNom is closed
  // there is nothing to look up, and the name is left unset.
  memSearch->events.onCalcFields = [this](DataSet& ds) {
    Field* name = ds.fieldByName(QStringLiteral("NomName"));
    const Field* id = ds.fieldByName(QStringLiteral("NomID"));
    if (id->isNull() || !dsetNom->active())
      return;
    const QVariant kod = dsetNom->lookup(QStringLiteral("ID"), {id->value()}, QStringLiteral("Kod"));
    const QVariant text = dsetNom->lookup(QStringLiteral("ID"), {id->value()}, QStringLiteral("Name"));
    if (kod.isValid() && !kod.isNull())
      name->setValue(kod.toString() + QLatin1Char(' ') + text.toString());
  };
  searchSource_ = std::make_unique<DataSource>();
  searchSource_->setDataSet(memSearch.get());

  lblSearch = new QLabel(QStringLiteral("Търсене"), this);
  QorDBEdit1 = new TQorDBEdit(this);
  QorDBEdit1->setObjectName(QStringLiteral("QorDBEdit1"));
  QorDBEdit1->SetDataSource(searchSource_.get(), QStringLiteral("NomName"));
  TQorChoiceObj& choice = QorDBEdit1->QorChoiceObj();
  choice.ChoiceDataSet = dsetNom.get();
  choice.KeyField = QStringLiteral("NomId");
  choice.ChoiceKeyField = QStringLiteral("ID");
  choice.ChoiceDisplayField = QStringLiteral("Name");
  choice.Kind = uckLookupFd;
  choice.AfterChoice = [this](TQorChoiceObj&) { QorDBEdit1UChObAfterChoice(); };
  QorDBEdit1->TruncDate = true;
  QorDBEdit1->SetShowDropDownBtn(true);
  lblDate = new QLabel(QStringLiteral("Актуално от"), this);
  DateTimePicker1 = new TQorDateTimePicker(this);
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker1->SetCaption(QStringLiteral("Актуално от"));
  DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  DateTimePicker1->setDate(QorToday());
  btnChoice = new QPushButton(QStringLiteral("Избор"), this);
  btnChoice->setObjectName(QStringLiteral("btnChoice"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  TntTreeView1 = new QTreeWidget(this);
  TntTreeView1->setObjectName(QStringLiteral("TntTreeView1"));
  TntTreeView1->setHeaderHidden(true);
  TntTreeView1->setIndentation(19);
  TntTreeView1->setUniformRowHeights(true);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  StoreForm1 = new TStoreForm(this);
  StoreForm1->ActiveSaving = true;

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(lblSearch);
  top->addWidget(QorDBEdit1, 1);
  top->addWidget(lblDate);
  top->addWidget(DateTimePicker1);
  top->addStretch();
  top->addWidget(btnChoice);
  top->addWidget(btnCancel);
  layout->addLayout(top);
  layout->addWidget(TntTreeView1, 1);
  layout->addWidget(StatusBar1);

  connect(btnChoice, &QPushButton::clicked, this, [this] { ReturnValue(); });
  SetDialogAcceptButton(btnChoice);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(TntTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { ReturnValue(); });
  connect(TntTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    StatusBar1->showMessage(item ? item->text(0) : QString());
  });
  // Connected after the picker has received today's date, so that first setting starts no reload.
  connect(DateTimePicker1, &QDateTimeEdit::dateChanged, this, [this] { DateTimePicker1Change(); });

  // The search edit works on a single row, which must exist from the start: DateTimePicker1Change
  // edits it without checking.
  memSearch->open();
  memSearch->append();
  memSearch->post();
  StoreForm1->Load(OperatorID);
}

// The data sets and the data source are members and are destroyed before the child widgets, which
// the QWidget base deletes last; without this the edit would outlive what it points to.
TChoiceNomHierShif::~TChoiceNomHierShif()
{
  // The search edit lets go of its data before they go.
  QorDBEdit1->QorChoiceObj().ChoiceDataSet = nullptr;
  QorDBEdit1->SetDataSource(nullptr, QString());
}

// With no item the result is the default one: ID 0 and empty texts. The root differs from it by
// its Kod "0".
TTrData TChoiceNomHierShif::NodeData(const QTreeWidgetItem* item)
{
  namespace Impl = Internal::ChoiceNomHierShifUImpl;
  if (!item)
    return {};
  return {item->data(0, Impl::IdRole).toInt(), item->data(0, Impl::KodRole).toString(),
          item->data(0, Impl::NameRole).toString()};
}

// Closes first, so it can be called again with another date or procedure. The time of day plays no
// part: the picker's date goes in as a whole day number.
void TChoiceNomHierShif::OpenDataLinks()
{
  dsetNom->close();
  dsetNom->setConnection(PackAdoConnection);
  dsetNom->procedureName = ProcName;
  dsetNom->parameters.at(1).value = int(DayNumberFromDateTime(WallClockDateTime(DateTimePicker1->Date())));
  dsetNom->open();
  if (Field* id = dsetNom->findField(QStringLiteral("ID")))
    id->visible = false;
  if (Field* kod = dsetNom->findField(QStringLiteral("Kod")))
    kod->setDisplayLabel(QStringLiteral("Код"));
  if (Field* name = dsetNom->findField(QStringLiteral("Name")))
    name->setDisplayLabel(QStringLiteral("Наименование"));
}

// Needs dsetNom open to show entries; when it is closed the tree holds just the root. Nodes copy
// their values, so the tree stays usable after the data set is closed.
void TChoiceNomHierShif::LoadTree()
{
  namespace Impl = Internal::ChoiceNomHierShifUImpl;
  TntTreeView1->setUpdatesEnabled(false);
  TntTreeView1->clear();
  QTreeWidgetItem* root = Impl::makeNode({0, QStringLiteral("0"), QString()}, RootText);
  if (dsetNom->active()) {
    // The rows are read by index; the tree is built apart from the view and
    // handed to it whole.
    const int count = dsetNom->recordCount();
    const Field* idField = dsetNom->fieldByName(QStringLiteral("ID"));
    const Field* kodField = dsetNom->fieldByName(QStringLiteral("Kod"));
    const Field* nameField = dsetNom->fieldByName(QStringLiteral("Name"));
    QStringList codes;
    QVector<TTrData> rows;
    codes.reserve(count);
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
      rows.append({dsetNom->valueAt(i, idField).toInt(), dsetNom->valueAt(i, kodField).toString(),
                   dsetNom->valueAt(i, nameField).toString()});
      codes.append(rows.last().Kod);
    }
    const QVector<int> parents = CodeTreeParents(codes);
    QVector<QTreeWidgetItem*> nodes(count + 1);
    nodes[0] = root;
    for (int i = 0; i < count; ++i) {
      nodes[i + 1] = Impl::makeNode(rows.at(i), rows.at(i).Kod + QStringLiteral("   ") + rows.at(i).Name);
      // A parent's index is at most i, so its node has already been made when the child is
      // attached.
      nodes[parents.at(i)]->addChild(nodes[i + 1]);
    }
  }
  TntTreeView1->addTopLevelItem(root);
  TntTreeView1->setUpdatesEnabled(true);
  // The root is selected first as the fallback: Pozicia changes nothing when StartKod is not
  // found.
  TntTreeView1->setCurrentItem(root);
  root->setExpanded(true);
  TntTreeView1->scrollToItem(root);
  if (!StartKod.isEmpty())
    Pozicia(StartKod);
}

// The root takes part with its Kod "0", so a code such as "0" or "00" selects the root before any
// entry. An unknown code leaves the selection as it was.
void TChoiceNomHierShif::Pozicia(const QString& kod)
{
  QTreeWidgetItem* root = TntTreeView1->topLevelItem(0);
  QTreeWidgetItem* found = root ? Internal::ChoiceNomHierShifUImpl::findCode(root, kod) : nullptr;
  if (!found)
    return;
  TntTreeView1->setCurrentItem(found);
  TntTreeView1->scrollToItem(found);
  TntTreeView1->setFocus();
}

void TChoiceNomHierShif::ReturnValue()
{
  if (!TakeTypedDates(this))
    return; // a typed date the field refuses is corrected first
  // Read only after the typed dates are taken, because a changed date rebuilds the tree and
  // deletes the earlier nodes. With no current node Kod and Name stay as they were, yet the dialog
  // still closes with OK; choosing the root gives Kod "0" and an empty name.
  const TTrData data = NodeData(TntTreeView1->currentItem());
  if (TntTreeView1->currentItem()) {
    Kod = data.Kod;
    Name = data.Name;
  }
  accept();
}

void TChoiceNomHierShif::DateTimePicker1Change()
{
  // Without a procedure name there is nothing to run, as when the date changes before the caller
  // has filled in the fields.
  if (ProcName.isEmpty())
    return;
  dsetNom->close();
  OpenDataLinks();
  // Must run before the closing below, since it reads the rows from the open data set. The
  // selection returns to StartKod or the root, not to the node chosen before the change.
  LoadTree();
  memSearch->edit();
  // The ID found earlier belongs to the previous date's list, so the search row is emptied.
  memSearch->fieldByName(QStringLiteral("NomID"))->clear();
  memSearch->post();
  dsetNom->close();
}

// The current row of dsetNom is taken as the entry found, and its code carries the choice over to
// the tree.
void TChoiceNomHierShif::QorDBEdit1UChObAfterChoice()
{
  // The search row shows the entry found.
  if (memSearch->state() == DataSetState::Edit)
    memSearch->post();
  if (dsetNom->active() && !dsetNom->isEmpty())
    Pozicia(dsetNom->fieldByName(QStringLiteral("Kod"))->asString());
}

void TChoiceNomHierShif::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (activated_)
    return;
  // The first showing: the tree, then the caller's entry.
  activated_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // LoadTree has already gone to StartKod; the caller's Kod is sought afterwards and so takes
  // precedence when the list contains it.
  LoadTree();
  if (!Kod.isEmpty() && dsetNom->active() && dsetNom->locate(QStringLiteral("Kod"), Kod))
    Pozicia(Kod);
  QApplication::restoreOverrideCursor();
}

// Both accept and reject end here, so the form's settings are saved on a choice and on a cancel
// alike.
void TChoiceNomHierShif::done(int result)
{
  StoreForm1->Save(OperatorID);
  QDialog::done(result);
}

void ShowChoiceNomHierShif(QString& kod, QString& name, const QString& procName, const QString& rootText,
                           const QString& startKod, const QDate& date)
{
  TChoiceNomHierShif dialog;
  dialog.ProcName = procName;
  dialog.RootText = rootText;
  dialog.StartKod = startKod;
  dialog.Kod = kod;
  dialog.setWindowTitle(rootText);
  QDate day = date;
  if (!day.isValid()) {
    try {
      day = GetMinDPDate().date();
    } catch (const std::exception&) {
      day = QDate();
    }
    // Runs whether or not the reading succeeded, so errors left on the connection by a failed
    // attempt do not surface in a later call.
    ClearPendingDbErrors(PackAdoConnection);
    if (!day.isValid()) {
      ShowErrorMsg(QStringLiteral("Няма въведени Данни за предприятието!"));
      day = QorToday();
    }
  }
  {
    // ProcName is already set, so an unblocked date change would run the procedure and load the
    // tree here, and OpenDataLinks would then run it a second time.
    const QSignalBlocker blocker(dialog.DateTimePicker1);
    dialog.DateTimePicker1->setDate(day);
  }
  dialog.OpenDataLinks();
  dialog.exec();
  // The result of exec is not needed: only ReturnValue changes Kod and Name, so after a cancel
  // they still hold the caller's code and an empty name.
  kod = dialog.Kod;
  name = dialog.Name;
}
