/*
 * Loads and edits the rows of a user structure that belong to one master element, and shows them
 * in a grid. TDriftJoinStrRows holds the data sets and the rules, and TDriftJoinStr wires them to
 * the grid, its popup and the status bar. PrepareFields comes before RefreshData, since it settles
 * HasGroups, the fields and the reference lists. RefreshData then opens the rows of a master ID,
 * and the data set's events check an edit, fill the master column, validate the post and read the
 * rows again. The read-only state reaches the grid through OnReadOnly.
 */
#include "DriftJoinStrU.h"

#include "DataSet.h"
#include "DataSource.h"
#include "DriftGridPaneU.h"
#include "DriftJoinStrHostLayer.h"
#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalUDataSet.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "NomCommonU.h"
#include "NomDialogLook.h"
#include "NomFieldsSettingsChoiceU.h"
#include "NomFieldsSettingsU.h"
#include "QorDBGrid.h"
#include "QorDBGridChoicesU.h"
#include "QorException.h"
#include "SqlErrors.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QMenu>

namespace Internal::DriftJoinStrUImpl {

// The rows, the group list and CanEditNode all pass this same kind, so their answers about a
// group's right agree.
constexpr int RightsObjKind = 4002;

// Parameters already declared keep their name and type and get only a new value; missing ones are
// appended as integer inputs. The rows data set starts with just its return value, so the first
// call adds @P1 to @P5 and later calls reuse them.
void setParameters(TQorStoredProcDataSet& ds, const QVariantList& values)
{
  // By position, after the return value when there is one.
  std::size_t i = !ds.parameters.empty() && ds.parameters.front().direction == TParameterDirection::ReturnValue ? 1 : 0;
  for (const QVariant& v : values) {
    if (i >= ds.parameters.size())
      AddParameter(ds.parameters, QStringLiteral("@P%1").arg(i), QMetaType::Int, v, TParameterDirection::Input, 0);
    else
      ds.parameters[i].value = v;
    ++i;
  }
}

} // namespace Internal::DriftJoinStrUImpl

using namespace Internal::DriftJoinStrUImpl;

// ---- TDriftJoinStrRows --------------------------------------------------------------

TDriftJoinStrRows::TDriftJoinStrRows(const QSqlDatabase& db, int structID, int masterFieldID)
    : MasterFieldID(masterFieldID), StructID(structID), dsetJoinStr(std::make_unique<TQorStoredProcDataSet>(db)),
      dsetNGroupUN(std::make_unique<TQorStoredProcDataSet>(db)),
      dsetStrFields(std::make_unique<TQorStoredProcDataSet>(db)), db_(db)
{
  // Registered first, so that the procedure named below is known when the data set opens, even if
  // the table was created in an earlier run.
  RegisterUserStructureProcedure(structID);
  dsetJoinStr->procedureName = QStringLiteral("UserStr%1SelUserStr").arg(structID);
  AddParameter_DefReturnValue(dsetJoinStr->parameters);
  // The rows come from a procedure, so the table and the key for writing back have to be named
  // here.
  dsetJoinStr->updateTable = QStringLiteral("N_UserStr%1").arg(structID);
  dsetJoinStr->keyFields = QStringLiteral("ID");
  dsetNGroupUN->procedureName = QStringLiteral("GroupSelGroup");
  AddParameter_DefReturnValue(dsetNGroupUN->parameters);
  for (const char* name : {"@TableGroup", "@TableStr"})
    AddParameter(dsetNGroupUN->parameters, QLatin1String(name), QMetaType::QString, QVariant(),
                 TParameterDirection::Input, 20);
  for (const char* name : {"@ID", "@RightsObjKind", "@OperatorID", "@AddRoleID"})
    AddParameter(dsetNGroupUN->parameters, QLatin1String(name), QMetaType::Int, QVariant(), TParameterDirection::Input,
                 0);
  dsetStrFields->procedureName = QStringLiteral("StructSelUSDesc");
  AddParameter(dsetStrFields->parameters, QStringLiteral("@ID"), QMetaType::Int, structID, TParameterDirection::Input,
               0);
  AddParameter(dsetStrFields->parameters, QStringLiteral("@Mode"), QMetaType::Int, 1, TParameterDirection::Input, 0);

  dsetJoinStr->events.beforeEdit = [this](DataSet&) { beforeEdit(); };
  dsetJoinStr->events.beforeInsert = [this](DataSet&) { beforeEdit(); };
  dsetJoinStr->events.beforeDelete = [this](DataSet&) { beforeEdit(); };
  dsetJoinStr->events.onNewRecord = [this](DataSet&) { newRecord(); };
  dsetJoinStr->events.beforePost = [this](DataSet&) { beforePost(); };
  dsetJoinStr->events.afterPost = [this](DataSet&) { afterPost(); };
  // The right can differ from group to group, so moving to another row may switch the grid between
  // read-only and writable. Without groups the state does not depend on the row.
  dsetJoinStr->events.afterScroll = [this](DataSet&) {
    if (HasGroups && OnReadOnly)
      OnReadOnly(GridReadOnly());
  };
  ReadOnlyRight = GetReadOnlyRightValue();
}

TDriftJoinStrRows::~TDriftJoinStrRows() = default;

QString TDriftJoinStrRows::GroupField() const
{
  return QStringLiteral("ID__N_GroupUS%1").arg(StructID);
}

// The order must match the positions that the rows procedure reads: mode, value, rights kind,
// operator, master field.
void TDriftJoinStrRows::setRowParameters(int mode, int value)
{
  setParameters(*dsetJoinStr, {mode, value, RightsObjKind, OperatorID, MasterFieldID});
}

void TDriftJoinStrRows::PrepareFields()
{
  // A second run would add every reference list to References again.
  if (prepared_)
    return;
  DataSet& ds = *dsetJoinStr;
  // Opened with master value 0 just to learn which columns the procedure returns. The fields found
  // this way are then dropped and defined again with their own labels and visibility.
  setRowParameters(4, 0);
  ds.open();
  HasGroups = ds.findField(GroupField()) != nullptr;
  ds.close();
  ds.clearFields();
  Field* id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
  id->visible = false;
  if (HasGroups) {
    // RightEdit is computed by the procedure and is no column of the table, hence read-only.
    Field* right = ds.addField(QStringLiteral("RightEdit"), FieldType::Integer);
    right->visible = false;
    right->readOnly = true;
    ds.addField(GroupField(), FieldType::Integer)->visible = false;
    ds.addField(QStringLiteral("GroupName"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Група"));
  }
  ApplyStructFieldSettings(&ds, dsetStrFields.get(), StructID, 1);
  for (int i = 0; i < ds.fieldCount(); ++i) {
    Field* f = ds.field(i);
    // Only integer fields tagged 4 or 5 get a choice list, and only when the matching name field
    // exists, such as Name_P12 for P12. The tag of that name field supplies the nomenclature
    // number.
    if (f->dataType() != FieldType::Integer || (f->tag != 4 && f->tag != 5))
      continue;
    Field* name = ds.findField(QStringLiteral("Name_") + f->fieldName());
    if (!name)
      continue;
    auto list = std::make_unique<TQorStoredProcDataSet>(db_);
    list->procedureName = QStringLiteral("StructUSSelNom");
    AddParameter_DefReturnValue(list->parameters);
    const int type = f->tag == 4 ? 0 : 1;
    // The field name without its leading letter is the ID of its description: P12 gives 12.
    const int filter = ExecuteStoredProcedureAll(db_, QStringLiteral("StructUSGetNomFieldNomGroupFilterID"),
                                                 {f->fieldName().mid(1).toInt()})
                           .value(0)
                           .toInt();
    setParameters(*list, {type, name->tag, 0, OperatorID, 0, filter});
    list->open();
    ApplyNomFieldsSettings(list.get(), type, name->tag);
    References.push_back({f->fieldName(), std::move(list)});
  }
  prepared_ = true;
}

void TDriftJoinStrRows::RefreshData(int id)
{
  DataSet& ds = *dsetJoinStr;
  DataSetControlsOff off(ds);
  ds.close();
  MasterID = id;
  // Without a master element the rows stay closed, the groups are not read and OnReadOnly is not
  // called.
  if (id == 0)
    return;
  setRowParameters(4, id);
  ds.open();
  prepareGroupInfo();
  if (OnReadOnly)
    OnReadOnly(GridReadOnly());
}

// Runs at each refresh that opens the rows, so new groups and changed rights reach the choice list
// then.
void TDriftJoinStrRows::prepareGroupInfo()
{
  if (!HasGroups)
    return;
  dsetNGroupUN->close();
  dsetJoinStr->fieldByName(QStringLiteral("GroupName"))->visible = true;
  setParameters(*dsetNGroupUN, {QStringLiteral("N_GroupUS%1").arg(StructID),
                                QStringLiteral("T_GroupUS%1").arg(StructID), 0, RightsObjKind, OperatorID, 0});
  dsetNGroupUN->open();
}

// The right on the structure itself goes first, and the general one counts only when that is 0.
// Own 2 is read-only; own 1 with general 2 is writable; own 0 with general 2 is read-only.
bool TDriftJoinStrRows::GetReadOnlyRightValue() const
{
  const int own = ExpGetRightValue(1802, StructID, 2, OperatorID, 0, 0, 0, 0);
  const int general = ExpGetRightValue(1802, 0, 2, OperatorID, 0, 0, 0, 0);
  return own == 2 || (own == 0 && general == 2);
}

void TDriftJoinStrRows::SetReadOnlyRight(bool value)
{
  ReadOnlyRight = value;
  if (OnReadOnly)
    OnReadOnly(GridReadOnly());
}

void TDriftJoinStrRows::SetReadOnlyMaster(bool value)
{
  // The combined state is reported, not this flag: clearing it leaves the grid read-only while
  // ReadOnlyRight is still true.
  ReadOnlyMaster = value;
  if (OnReadOnly)
    OnReadOnly(GridReadOnly());
}

bool TDriftJoinStrRows::GridReadOnly() const
{
  // Either flag blocks the whole grid. Otherwise the current row's group decides, and with no rows
  // the grid stays writable so that a first one can be entered.
  if (ReadOnlyRight || ReadOnlyMaster)
    return true;
  if (HasGroups && dsetJoinStr->active() && !dsetJoinStr->isEmpty())
    return dsetJoinStr->fieldByName(QStringLiteral("RightEdit"))->asInteger() == 2;
  return false;
}

// Asks for the right on the given group anew, because RightEdit belongs to the group the row was
// read with and not to one chosen since. A right below 2 allows editing, the same limit as in the
// group list.
bool TDriftJoinStrRows::CanEditNode(int groupID) const
{
  const QVariantList out = ExecuteStoredProcedureAll(db_, QStringLiteral("GroupNodeRightEdit"),
                                                     {QStringLiteral("N_GroupUS%1").arg(StructID),
                                                      QStringLiteral("T_GroupUS%1").arg(StructID), groupID,
                                                      RightsObjKind, OperatorID, 0, 0, StructID, 0, 0});
  return out.value(7).toInt() < 2;
}

void TDriftJoinStrRows::beforeEdit()
{
  // An insert passes the ID of the row that is current at that moment, or 0 when the set is empty.
  const int id = dsetJoinStr->active() && !dsetJoinStr->isEmpty()
                     ? dsetJoinStr->fieldByName(QStringLiteral("ID"))->asInteger()
                     : 0;
  if (!ExpNomBeforeEditControlPrivateProc(2, StructID, id))
    throw EAbortQor();
}

void TDriftJoinStrRows::newRecord()
{
  // The new row gets the master's ID; without it the row would be missing when the rows are read
  // again after the post. A structure lacking that column is tolerated.
  if (Field* master = dsetJoinStr->findField(QStringLiteral("P%1").arg(MasterFieldID)))
    master->setAsInteger(MasterID);
}

void TDriftJoinStrRows::beforePost()
{
  if (HasGroups) {
    Field* group = dsetJoinStr->fieldByName(GroupField());
    // The key column is tested, not the displayed GroupName. The group has to be known before the
    // right on it can be asked for.
    if (group->isNull()) {
      MessageDlgQor(QStringLiteral("Не е въведена стойност в полето \"%1\"!")
                        .arg(dsetJoinStr->fieldByName(QStringLiteral("GroupName"))->displayLabel()),
                    mtError, mbOK, 0);
      // Moves to the group column before the post is abandoned, so the operator lands where the
      // value is missing.
      if (OnFocusGroup)
        OnFocusGroup();
      throw EAbortQor();
    }
    if (!CanEditNode(group->asInteger())) {
      MessageDlgQor(QStringLiteral("Нямате достъп за редакция за избраната група!"), mtError, mbOK, 0);
      throw EAbortQor();
    }
  }
  CheckReqFields(dsetJoinStr.get());
}

void TDriftJoinStrRows::afterPost()
{
  // The posted rows are read again as the procedure gives them (the names
  // of the chosen elements, the group and its right), on the same row.
  dsetJoinStr->requery();
}

bool TDriftJoinStrRows::PostRow()
{
  try {
    dsetJoinStr->post();
    return true;
  } catch (const EQorDatabaseError& e) {
    // CheckForConstraintProblem may change this to daAbort, which ends in a quiet false; with any
    // other action the database error is thrown on.
    TDataAction action = daFail;
    CheckForConstraintProblem(e.message() + QLatin1Char(' ') + e.details(), 2, StructID, action);
    if (action == daAbort)
      return false;
    throw;
  }
}

void TDriftJoinStrRows::ShowHron(const QString& ids) const
{
  ExpShowHron(2, StructID, QString(), ids);
}

bool TDriftJoinStrRows::Restore()
{
  // The ID is taken before the refresh, which reopens the set and loses the position; locate then
  // returns to the same row. A current row is required.
  const int id = dsetJoinStr->fieldByName(QStringLiteral("ID"))->asInteger();
  if (!ExpShowHronForRestore(2, StructID, id, QString()))
    return false;
  RefreshData(MasterID);
  dsetJoinStr->locate(QStringLiteral("ID"), id);
  return true;
}

// ---- TDriftJoinStr --------------------------------------------------------------------

TDriftJoinStr::TDriftJoinStr(QWidget* owner, int structID, int masterFieldID, int nomKind, int nomID,
                             const QSqlDatabase& db)
    : QWidget(owner), Rows(db.isValid() ? db : PackAdoConnection, structID, masterFieldID),
      choices_(std::make_unique<TAddNomFieldsQorChoice>())
{
  setObjectName(QStringLiteral("DriftJoinStr"));
  ApplyDriftPaneLook(this, 522, 307);
  const TDriftGridParts parts = BuildDriftGridPane(this, Rows.dsetJoinStr.get());
  QorDBGrid1 = parts.grid;
  UStatusBarSec1 = parts.bar;
  PopupMenu1 = parts.popup;
  QorDBGrid1->BooleanCheckBoxes = true;
  // The key names the owning nomenclature, the structure and the master field, so each such
  // combination has its own. Kind 1, nomenclature 15, structure 7 and field 12 give 1.1.15.2.7.12.
  QorDBGrid1->SetUniqueKey(QStringLiteral("1.%1.%2.2.%3.%4").arg(nomKind).arg(nomID).arg(structID).arg(masterFieldID));
  AddDriftHronItems(
      PopupMenu1, NHron, NRestore, [this] { PopupMenu1Popup(); }, [this] { NHronClick(); },
      [this] { NRestoreClick(); });
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  StoreForm1->SaveOptions = {soQorDBGrids};
  StoreForm1->ActiveSaving = true;
  // Panes of this class share their object names; these tags carry the structure and the master
  // field that differ between them.
  StoreForm1->AddTag1 = structID;
  StoreForm1->AddTag2 = masterFieldID;
  // Going through RefreshData with the current master renews the group list and the read-only
  // state along with the rows.
  UStatusBarSec1->OnRefreshBtnClick = [this](TUStatusBarSec&) { Rows.RefreshData(Rows.MasterID); };
  Rows.OnReadOnly = [this](bool readOnly) { QorDBGrid1->SetReadOnly(readOnly); };
  Rows.OnFocusGroup = [this] {
    const int column = QorDBGrid1->FindColumnByName(QStringLiteral("GroupName"));
    if (column >= 0)
      QorDBGrid1->SetSelectedColumn(column);
  };
  // Rows worked out its right before OnReadOnly was attached, so the first state is set directly.
  QorDBGrid1->SetReadOnly(Rows.GridReadOnly());
}

TDriftJoinStr::~TDriftJoinStr() = default;

void TDriftJoinStr::PrepareFields()
{
  // Has to come first, as it sets HasGroups and fills the References used below. The data sets
  // given to the choices remain owned by Rows.
  Rows.PrepareFields();
  TQorDBGridChoices* choices = QorDBGridChoices(QorDBGrid1);
  if (!choices)
    return;
  if (Rows.HasGroups) {
    TQorChoiceItem* group = choices->AddChoice();
    group->Kind = uckJoinFd;
    group->ChoiceDataSet = Rows.dsetNGroupUN.get();
    group->ChoiceDisplayField = QStringLiteral("Name");
    group->ChoiceKeyField = QStringLiteral("ID");
    group->DisplayField = QStringLiteral("GroupName");
    group->KeyField = Rows.GroupField();
  }
  for (const auto& ref : Rows.References) {
    TQorChoiceItem* item = choices->AddChoice();
    item->ChoiceDataSet = ref.list.get();
    item->ChoiceDisplayField = QStringLiteral("ID");
    item->ChoiceKeyField = QStringLiteral("ID");
    item->DisplayField = QStringLiteral("Name_") + ref.fieldName;
    item->KeyField = ref.fieldName;
    choices_->Attach(*item);
  }
}

void TDriftJoinStr::PopupMenu1Popup()
{
  DataSet& ds = *Rows.dsetJoinStr;
  const bool rows = ds.active() && !ds.isEmpty();
  NHron->setEnabled(rows);
  const BookmarkList* marks = QorDBGrid1->SelectedRows();
  // Restoring changes a single row, so it needs a current row, no marked ones and a writable grid.
  // Viewing the history needs only a row.
  NRestore->setEnabled(rows && (!marks || marks->count() == 0) && !QorDBGrid1->GetReadOnly());
}

void TDriftJoinStr::NHronClick()
{
  Rows.ShowHron(PrepareIDList(QorDBGrid1->SelectedRows(), Rows.dsetJoinStr.get(), QStringLiteral("ID")));
}

void TDriftJoinStr::NRestoreClick()
{
  Rows.Restore();
}
