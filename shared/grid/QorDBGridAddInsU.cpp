// The grid's identity (UniqueKey, GridID), its add-ins and the add-ins dialog.

#include "QorDBGridAddInsU.h"

#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorDBGridStoreState.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace Internal::QorDBGridAddInsImpl {

// The building of the menu and the dialog's ShowRights both pass this number together with an
// add-in's ID, so a right granted in the dialog is the one tested when the menu is built.
constexpr int AddInRightsObject = 2901;

// Tests only the first nine characters, because the pattern is anchored at the start and not at
// the end: "AB12CD34_Run" passes, "ABC_Run" fails. A backslash or a dot within the base fails too,
// so neither can enter the library path by way of the base.
bool validBase(const QString& addInProcedure)
{
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{8}_"));
  return re.match(addInProcedure).hasMatch();
}

// Owner of the blanks sub-menu item the blanks module makes.
struct BlanksItem {
  // Gives a reference into one map shared by the grids; a grid not seen before gets a null entry.
  // The QPointer turns null when its action is destroyed elsewhere, so SetUniqueKey can test it
  // before deleting. Use the reference at once, since a later insertion into the map may
  // invalidate it.
  static QPointer<QAction>& of(TQorDBGrid* g)
  {
    static QHash<TQorDBGrid*, QPointer<QAction>> items;
    return items[g];
  }
};

} // namespace Internal::QorDBGridAddInsImpl

using namespace Internal::QorDBGridAddInsImpl;

// With PacketID 7, "AB12CD34_Run" gives "AddIns\AB12CD34_7.dll". ExecuteAddInClick takes the empty
// result as the sign to report and load nothing.
QString AddInLibraryName(const QString& addInProcedure)
{
  if (!validBase(addInProcedure))
    return QString();
  return QStringLiteral("AddIns\\") + addInProcedure.left(8) + QLatin1Char('_') + QString::number(PacketID) +
         QStringLiteral(".dll");
}

// Skips the eight-character base and its underscore, so "AB12CD34_Run" gives "Run" and a text of
// nine characters or fewer gives an empty name. The base is not checked here; ExecuteAddInClick
// does that first through AddInLibraryName.
QString AddInProcedureName(const QString& addInProcedure)
{
  return addInProcedure.mid(9);
}

// ---- identity ----

bool TQorDBGrid::HasBlanks() const
{
  const TQorDBGridStoreState* st = storeStateIfAny();
  return st && st->hasBlanks;
}

bool TQorDBGrid::HasAddIns() const
{
  const TQorDBGridStoreState* st = storeStateIfAny();
  return st && st->hasAddIns;
}

// Works in two separately guarded steps: look the key up in the database, then bring the blanks
// and add-in menu items in line with the answer. A failure in either step is logged and does not
// reach the caller.
void TQorDBGrid::SetUniqueKey(const QString& key)
{
  TQorDBGridStoreState& st = storeState();
  UniqueKey = key;
  // Cleared before the lookup, so that a failed call leaves the grid without an ID and without
  // flags, and the second step then removes the items of the previous key.
  GridID = 0;
  st.hasBlanks = false;
  st.hasAddIns = false;
  try {
    // Bound values only: the key never becomes part of a command text.
    const QVariantList r = ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("ZorvGetGridID"),
                                                     {key, OperatorIsPacketAdmin(), false, false});
    // QList::value gives an invalid QVariant past the end, which converts to 0 or false. A short
    // or empty answer therefore reads as an unknown grid, and the two flags stay false while the
    // ID is 0.
    GridID = r.value(0).toInt();
    st.hasBlanks = GridID != 0 && r.value(3).toBool();
    st.hasAddIns = GridID != 0 && r.value(4).toBool();
  } catch (const std::exception& e) {
    LogAdd(3, LogKindErrors, QStringLiteral("Грешка при определяне на GridID - ") + QString::fromUtf8(e.what()));
  }
  try {
    QPointer<QAction>& blanks = BlanksItem::of(this);
    if (st.hasBlanks) {
      // The current action, or null, goes into the call, and what the variable holds afterwards is
      // stored back as the grid's blanks item.
      QAction* item = blanks.data();
      const TQorNotifyEvent onClick = [this](QObject*) { runCommand(gcCtrlB); };
      ExpAddMenuItemsForBlankExecSubMenu(popup_, item, 17, GridID, items_[gcCtrlB]->property("ImageIndex").toInt(),
                                         onClick, items_[gcCtrlB]);
      blanks = item;
    } else if (blanks) {
      // Deleting the action also empties the QPointer in the map, so a later call finds nothing
      // left to delete.
      delete blanks.data();
    }
    if (st.hasAddIns) {
      AddMenuItemsForAddIns();
    } else {
      // The add-in actions of both menus are children of this separator, so one delete clears
      // them; deleting null does nothing.
      delete st.addInsSeparator.data();
    }
  } catch (const std::exception& e) {
    LogAdd(3, LogKindErrors,
           QStringLiteral("Грешка при опресняване на бланки и AddIn-и в грид - ") + QString::fromUtf8(e.what()));
  }
}

// ---- add-ins ----

void TQorDBGrid::AddMenuItemsForAddIns()
{
  // Rebuilds the add-in items from the database instead of patching them. It runs when the key is
  // set and again after the dialog reports changes.
  TQorDBGridStoreState& st = storeState();
  SqlDataSet q(PackAdoConnection);
  q.commandText = ZorvSelGridAddinsSql();
  q.setParam(QStringLiteral("AddInID"), QVariant());
  q.setParam(QStringLiteral("GridID"), GridID);
  // Opened before the old items are deleted: if this throws, the menus keep the items they had.
  q.open();
  // The separator owns every add-in item of the grid: freeing it removes them all.
  delete st.addInsSeparator.data();
  if (q.recordCount() == 0)
    return;
  auto* separator = new QAction(addInsMenu_);
  separator->setSeparator(true);
  addInsMenu_->addAction(separator);
  st.addInsSeparator = separator;
  QList<QPixmap> images;
  // The context menu gets its separator at the first permitted row that asks for it, so without
  // such a row that menu is left alone.
  bool contextStarted = false;
  const QIcon menuIcon = addInsMenu_->menuAction()->icon();
  for (q.first(); !q.eof(); q.next()) {
    const int id = q.fieldByName(QStringLiteral("ID"))->asInteger();
    // Rights are tested for each add-in by its row ID; a refused row gets no item in either menu.
    if (!ExpHaveRight(AddInRightsObject, id, 1, OperatorID, 0))
      continue;
    const QString proc = q.fieldByName(QStringLiteral("AddInProcedure"))->asString();
    const QString name = q.fieldByName(QStringLiteral("Name"))->asString();
    const int tag = q.fieldByName(QStringLiteral("AddInTag"))->asInteger();
    // The sub-menu's own icon is the fallback when the base is malformed, no icon can be prepared
    // or the returned index lies outside the list.
    QIcon icon = menuIcon;
    int index = -1;
    if (validBase(proc) && ExpAddInPrepareIcon(QStringLiteral("AddIns\\") + proc.left(8), tag, &images, index) &&
        index >= 0 && index < images.size())
      icon = QIcon(images.at(index));
    // A row shown in both menus gets two actions, told apart by their name prefix. Row 12 in a
    // grid named "gridRules" gives "NAddIn12gridRules" and "NContextAddIn12gridRules".
    const auto make = [&](const QString& objectName) {
      auto* a = new QAction(icon, name, separator);
      a->setObjectName(objectName + QString::number(id) + this->objectName());
      a->setProperty("Tag", id);
      a->setToolTip(proc);
      // ExecuteAddInClick reads the procedure text back from the status tip, so changing this text
      // changes what a click loads.
      a->setStatusTip(proc);
      connect(a, &QAction::triggered, this, [this, a] { ExecuteAddInClick(a); });
      return a;
    };
    addInsMenu_->addAction(make(QStringLiteral("NAddIn")));
    if (q.fieldByName(QStringLiteral("ShowInGridMenu"))->asBoolean()) {
      if (!contextStarted) {
        contextStarted = true;
        if (!PopupMenu)
          PopupMenu = new QMenu(this);
        // Parented to the first separator, not to the menu, so that it disappears together with
        // the add-in items.
        auto* contextSeparator = new QAction(separator);
        contextSeparator->setSeparator(true);
        PopupMenu->addAction(contextSeparator);
        st.contextSeparator = contextSeparator;
      }
      PopupMenu->addAction(make(QStringLiteral("NContextAddIn")));
    }
  }
}

// Splits the procedure text kept in the action into a library and a procedure name, so a click
// needs no database query.
void TQorDBGrid::ExecuteAddInClick(QAction* item)
{
  if (!item)
    return;
  const QString proc = item->statusTip();
  const QString library = AddInLibraryName(proc);
  if (library.isEmpty()) {
    // A base that is no plain eight-character name loads nothing.
    MessageDlgQor(QStringLiteral("Не е открит модулът \"") + QStringLiteral("AddIns\\") + proc.left(8) +
                      QLatin1Char('_') + QString::number(PacketID) + QStringLiteral(".dll\"!"),
                  mtError, mbOK, 0);
    return;
  }
  using TAddInProcedure = void(TQorDBGrid*);
  // Filled in by FindDllFunction and called only when the search succeeds and the pointer is set.
  // An add-in procedure must have exactly this signature: it takes the grid and returns nothing.
  TAddInProcedure* run = nullptr;
  if (::FindDllFunction(library, AddInProcedureName(proc).toLatin1().constData(), run) && run)
    run(this);
}

void TQorDBGrid::ShowGridAddIns()
{
  TQorDBGridAddIns dlg(this, GridID, UniqueKey);
  dlg.exec();
  if (dlg.Changed()) {
    storeState().hasAddIns = true;
    AddMenuItemsForAddIns();
  }
}

// ---- the dialog ----

TQorDBGridAddIns::TQorDBGridAddIns(QWidget* owner, int gridID, const QString& uniqueKey)
    : QDialog(owner), qAddIns(PackAdoConnection), qTypes(PackAdoConnection), gridID_(gridID), uniqueKey_(uniqueKey)
{
  setObjectName(QStringLiteral("QorDBGridAddIns"));
  setWindowTitle(QStringLiteral("Описание на Допълнителни функционалности"));
  resize(640, 360);
  // Opened before qAddIns, whose TypeName lookup field reads its names from this data set.
  qTypes.commandText = QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Zorv_GridAddInTypes\" ORDER BY \"ID\"");
  qTypes.open();

  qAddIns.commandText = ZorvSelGridAddinsSql();
  qAddIns.setParam(QStringLiteral("AddInID"), QVariant());
  qAddIns.setParam(QStringLiteral("GridID"), gridID);
  qAddIns.addField(QStringLiteral("ID"), FieldType::AutoInc)->visible = false;
  Field* proc = qAddIns.addField(QStringLiteral("AddInProcedure"), FieldType::WideString, 200);
  proc->setDisplayLabel(QStringLiteral("Допълнителна функционалност"));
  proc->setDisplayWidth(40);
  Field* name = qAddIns.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  name->setDisplayLabel(QStringLiteral("Наименование"));
  name->setDisplayWidth(40);
  qAddIns.addField(QStringLiteral("ID__Zorv_GridAddInTypes"), FieldType::Integer)->visible = false;
  Field* type = qAddIns.addField(QStringLiteral("TypeName"), FieldType::WideString, 50, FieldKind::Lookup);
  type->setDisplayLabel(QStringLiteral("Тип на действие"));
  type->setDisplayWidth(30);
  type->lookupDataSet = &qTypes;
  type->keyFields = QStringLiteral("ID__Zorv_GridAddInTypes");
  type->lookupKeyFields = QStringLiteral("ID");
  type->lookupResultField = QStringLiteral("Name");
  qAddIns.addField(QStringLiteral("ID__Zorv_Grids"), FieldType::Integer)->visible = false;
  qAddIns.addField(QStringLiteral("AddInTag"), FieldType::Integer)->visible = false;
  qAddIns.addField(QStringLiteral("ShowInGridMenu"), FieldType::Boolean)
      ->setDisplayLabel(QStringLiteral("Виз. в конт. меню"));
  qAddIns.updateTable = QStringLiteral("Zorv_GridAddIns");
  qAddIns.keyFields = QStringLiteral("ID");
  // A new row is tied to this grid through ID__Zorv_Grids, starts with type 1 and stays out of the
  // context menu until the user ticks the box.
  qAddIns.events.onNewRecord = [this](DataSet& ds) {
    ds.fieldByName(QStringLiteral("ShowInGridMenu"))->setAsBoolean(false);
    ds.fieldByName(QStringLiteral("ID__Zorv_GridAddInTypes"))->setAsInteger(1);
    ds.fieldByName(QStringLiteral("ID__Zorv_Grids"))->setAsInteger(gridID_);
  };
  qAddIns.events.afterPost = [this](DataSet&) {
    // Set before the refresh, so that a refresh that fails, which is ignored because the row is
    // already posted, does not lose the fact that something changed.
    changed_ = true;
    try {
      qAddIns.refreshRecord();
    } catch (...) {
    }
  };
  qAddIns.events.afterDelete = [this](DataSet&) { changed_ = true; };
  qAddIns.open();
  dsAddIns.setDataSet(&qAddIns);

  grid = new TQorDBGrid(this);
  grid->setObjectName(QStringLiteral("QorDBGrid1"));
  grid->SetDataSource(&dsAddIns);
  grid->BooleanCheckBoxes = true;
  grid->SetEllipsisButton(QStringLiteral("AddInProcedure"));
  statusBar = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->SetQorDBGrid(grid);
  statusBar->SetShowDBNavigator(true);
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  popup = new QMenu(grid);
  NRights = popup->addAction(QStringLiteral("Права"), this, &TQorDBGridAddIns::ShowRights);
  // Evaluated each time the menu opens, because rights are stored by the row's ID and a row
  // without a positive ID has nothing to attach them to.
  connect(popup, &QMenu::aboutToShow, this, [this] {
    NRights->setEnabled(qAddIns.active() && !qAddIns.isEmpty() &&
                        qAddIns.fieldByName(QStringLiteral("ID"))->asInteger() > 0);
  });
  grid->PopupMenu = popup;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnExit);
  auto* main = new QVBoxLayout(this);
  main->addWidget(grid);
  main->addWidget(statusBar);
  main->addLayout(buttons);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
  storeForm = new TStoreForm(this);
  storeForm->Load(OperatorID);
}

TQorDBGridAddIns::~TQorDBGridAddIns()
{
  // Saved here while the child widgets still exist; they are destroyed later, by the base class.
  storeForm->Save(OperatorID);
  // dsAddIns is a member and is destroyed before the child grid, so the grid must let go of it
  // first.
  grid->SetDataSource(nullptr);
}

// Fills the current row from the chooser without posting it; cancelling the chooser leaves the row
// as it was.
void TQorDBGridAddIns::ChooseAddInProcedure()
{
  QString base, procedure, display;
  int tag = 0;
  if (!ExpChoiceAddInProcedure(QStringLiteral("QorDBGrid"), uniqueKey_, base, procedure, display, tag))
    return;
  // Only a browsing data set has to be put into edit or insert state; a row already being edited
  // receives the values directly.
  if (qAddIns.state() == DataSetState::Browse) {
    if (qAddIns.isEmpty())
      qAddIns.append();
    else
      qAddIns.edit();
  }
  // Joins the parts in the form that AddInLibraryName and AddInProcedureName later take apart.
  qAddIns.fieldByName(QStringLiteral("AddInProcedure"))->setAsString(base + QLatin1Char('_') + procedure);
  Field* name = qAddIns.fieldByName(QStringLiteral("Name"));
  // A name the user has already typed is kept.
  if (name->asString().isEmpty())
    name->setAsString(display);
  qAddIns.fieldByName(QStringLiteral("AddInTag"))->setAsInteger(tag);
}

void TQorDBGridAddIns::ShowRights()
{
  if (qAddIns.active() && !qAddIns.isEmpty())
    ExpShowRights(Internal::QorDBGridAddInsImpl::AddInRightsObject,
                  qAddIns.fieldByName(QStringLiteral("ID"))->asInteger());
}
