/*
 * Edits the kind and value pairs of one master record and links them to their change history.
 * RefreshData opens the rows for a master, new rows take that master's ID, and a post is refused
 * while the kind is empty. Two further data sets feed the suggestions in the grid, and the one for
 * values is reopened for the kind of the current row. The name of the rows' procedure also decides
 * whether history and restore are available, so SetProcedures has to come before the other calls.
 */
#include "DriftCharactU.h"

#include "DataSet.h"
#include "DataSource.h"
#include "DriftGridPaneU.h"
#include "DriftPanesHostLayer.h"
#include "ExportFuncU.h"
#include "GlobalUDataSet.h"
#include "GlobalUMessages.h"
#include "HostLayerU.h"
#include "NomDialogLook.h"
#include "QorDBGrid.h"
#include "QorDBGridChoicesU.h"
#include "QorException.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QMenu>

namespace Internal::DriftCharactUImpl {

// The history objects by the procedure of the rows (kind 100).
int hronObjectOf(const QString& procedure)
{
  if (procedure.compare(QLatin1String("StokiSelCharact"), Qt::CaseInsensitive) == 0)
    return 11;
  if (procedure.compare(QLatin1String("SPlanSelCharact"), Qt::CaseInsensitive) == 0)
    return 16;
  if (procedure.compare(QLatin1String("AParkSelCharact"), Qt::CaseInsensitive) == 0)
    return 22;
  // An unlisted procedure has no history; HronEnabled tests for this 0 and keeps both menu items
  // disabled.
  return 0;
}

void setFirstParameter(TQorStoredProcDataSet& ds, const QVariant& value)
{
  // A procedure without parameters is accepted and simply runs without the value.
  if (!ds.parameters.empty())
    ds.parameters.front().value = value;
}

} // namespace Internal::DriftCharactUImpl

using namespace Internal::DriftCharactUImpl;

// ---- TDriftCharactList -----------------------------------------------------------

TDriftCharactList::TDriftCharactList(const QSqlDatabase& db)
    : dsetCharact(NewDriftPaneDataSet(db, QString(), QString())),
      dsetKinds(NewDriftPaneDataSet(db, QString(), QString(), false)),
      dsetValues(NewDriftPaneDataSet(db, QString(), QString()))
{
  // Both handlers keep a pointer to this object, so it has to stay at one address; its unique_ptr
  // members already rule out copying.
  dsetCharact->events.beforePost = [this](DataSet&) { beforePost(); };
  dsetCharact->events.onNewRecord = [this](DataSet&) { newRecord(); };
}

TDriftCharactList::~TDriftCharactList() = default;

void TDriftCharactList::SetProcedures(const QString& rows, const QString& kinds, const QString& values,
                                      const QString& updateTable)
{
  // The rows stay closed until the next RefreshData, so nothing read by the old procedure can be
  // posted to the new table.
  dsetCharact->close();
  dsetCharact->procedureName = rows;
  dsetCharact->updateTable = updateTable;
  dsetCharact->keyFields = QStringLiteral("ID");
  dsetKinds->procedureName = kinds;
  dsetValues->procedureName = values;
}

void TDriftCharactList::RefreshData(int id)
{
  DataSet& ds = *dsetCharact;
  ds.disableControls();
  // The destructor enables the controls again on every way out: the return for 0, an exception
  // from open() or a missing field, and the normal end. Without it the grid would stay frozen
  // after an error.
  struct Enable {
    DataSet& ds;
    ~Enable() { ds.enableControls(); }
  } enable{ds};
  ds.close();
  MasterID = id;
  if (id == 0)
    return;
  setFirstParameter(*dsetCharact, id);
  ds.open();
  // The columns are hidden by position. The second is the master ID that newRecord fills; with
  // four fields the last two stay visible, and with fewer than four nothing is hidden.
  if (ds.fieldCount() >= 4) {
    ds.field(0)->visible = false;
    ds.field(1)->visible = false;
  }
  ds.fieldByName(QStringLiteral("Kind"))->setDisplayLabel(QStringLiteral("Характеристика"));
  ds.fieldByName(QStringLiteral("Value"))->setDisplayLabel(QStringLiteral("Стойност"));
  ds.first();
}

void TDriftCharactList::beforePost()
{
  Field* kind = dsetCharact->fieldByName(QStringLiteral("Kind"));
  // Blanks alone count as empty, so "  " is refused like "". The value may be empty; only the kind
  // is required.
  if (kind->asString().trimmed().isEmpty()) {
    MessageDlgQor(QStringLiteral("Не е въведена стойност в полето \"%1\"!").arg(kind->displayLabel()), mtError, mbOK,
                  0);
    // The focus moves before the throw, as nothing after it runs. The exception stops the post,
    // and the operator has already seen the reason in the message above.
    if (OnFocusKind)
      OnFocusKind();
    throw EAbortQor();
  }
}

void TDriftCharactList::newRecord()
{
  // The master column is addressed by position, as the second field, so the procedures may name it
  // differently.
  if (dsetCharact->fieldCount() > 1)
    dsetCharact->field(1)->setAsInteger(MasterID);
}

void TDriftCharactList::PrepareValues()
{
  // Reopened on each call, because the suggestions depend on the kind in the current row, which
  // changes with every move or edit.
  dsetValues->close();
  const QVariant kind = dsetCharact->active() ? dsetCharact->fieldByName(QStringLiteral("Kind"))->value() : QVariant();
  // With the rows closed there is no kind, and an empty string is passed in place of an invalid
  // variant.
  setFirstParameter(*dsetValues, kind.isValid() ? kind : QVariant(QString()));
  dsetValues->open();
}

int TDriftCharactList::HronObject() const
{
  return hronObjectOf(dsetCharact->procedureName);
}

bool TDriftCharactList::HronEnabled() const
{
  return dsetCharact->active() && !dsetCharact->isEmpty() && HronObject() != 0;
}

bool TDriftCharactList::RestoreVisible() const
{
  return dsetCharact->procedureName.compare(QLatin1String("SPlanSelCharact"), Qt::CaseInsensitive) != 0;
}

bool TDriftCharactList::RestoreEnabled(int markedRows, bool gridReadOnly) const
{
  // Restore acts on the current row alone, so it is not offered while rows are marked. It also
  // changes data, hence the test for a read-only grid.
  return RestoreVisible() && HronEnabled() && markedRows == 0 && !gridReadOnly;
}

void TDriftCharactList::ShowHron(const QString& ids) const
{
  ExpShowHron(100, HronObject(), QString(), ids);
}

bool TDriftCharactList::Restore()
{
  // The ID is taken first because the refresh below closes the rows and ends on the first one;
  // locate then needs it to return to the restored row.
  const int id = dsetCharact->fieldByName(QStringLiteral("ID"))->asInteger();
  if (!ExpShowHronForRestore(100, HronObject(), id, QString()))
    return false;
  RefreshData(MasterID);
  dsetCharact->locate(QStringLiteral("ID"), id);
  return true;
}

// ---- TDriftCharact -----------------------------------------------------------------

TDriftCharact::TDriftCharact(QWidget* owner, const QSqlDatabase& db) : QWidget(owner), List(db)
{
  setObjectName(QStringLiteral("DriftCharact"));
  ApplyDriftPaneLook(this, 522, 307);
  const TDriftGridParts parts = BuildDriftGridPane(this, List.dsetCharact.get());
  QorDBGrid1 = parts.grid;
  UStatusBarSec1 = parts.bar;
  PopupMenu1 = parts.popup;
  AddDriftHronItems(
      PopupMenu1, NHron, NRestore, [this] { PopupMenu1Popup(); }, [this] { NHronClick(); },
      [this] { NRestoreClick(); });
  UStatusBarSec1->OnRefreshBtnClick = [this](TUStatusBarSec&) { List.RefreshData(List.MasterID); };
  List.OnFocusKind = [this] {
    // A column that the grid does not have gives a negative index, and the selection then stays
    // where it is.
    const int column = QorDBGrid1->FindColumnByName(List.dsetCharact->fieldByName(QStringLiteral("Kind"))->fieldName());
    if (column >= 0)
      QorDBGrid1->SetSelectedColumn(column);
  };
  wireChoices();
}

TDriftCharact::~TDriftCharact() = default;

void TDriftCharact::wireChoices()
{
  TQorDBGridChoices* choices = QorDBGridChoices(QorDBGrid1);
  if (!choices)
    return;
  // The kind and value columns suggest what was used; a typed text that no
  // row matches is kept as typed.
  auto add = [&](const QString& field, DataSet* list) {
    // Key and display are the same field in both the row and the list, so the row stores the text
    // itself and no reference to another table.
    TQorChoiceItem* item = choices->AddChoice();
    item->Kind = uckOneDataFd;
    item->SimpleView = true;
    item->SupportsMultiEditInGrid = false;
    item->DisplayField = field;
    item->KeyField = field;
    item->ChoiceDataSet = list;
    item->ChoiceKeyField = field;
    item->ChoiceDisplayField = field;
    // Called with the typed text when no suggestion matches. Typing "Red" where only "Blue" is
    // known makes "Red" both key and display and lets it be stored.
    item->OnNoRecords = [](const QString& filterText, QVariant& key, QVariant& display, bool& doUpdate) {
      key = filterText;
      display = filterText;
      doUpdate = true;
    };
    return item;
  };
  add(QStringLiteral("Kind"), List.dsetKinds.get());
  TQorChoiceItem* values = add(QStringLiteral("Value"), List.dsetValues.get());
  // Fills the list for the current row just before it is shown. After moving from a row of kind
  // "Colour" to one of kind "Size", the values of the former must not be offered.
  values->ForFillInactiveChDataSet = [this](TQorChoiceItem&, bool& stayActive) {
    List.PrepareValues();
    stayActive = false;
  };
}

void TDriftCharact::PopupMenu1Popup()
{
  NHron->setEnabled(List.HronEnabled());
  NRestore->setVisible(List.RestoreVisible());
  const BookmarkList* marks = QorDBGrid1->SelectedRows();
  // The grid may give no mark list at all, which counts as zero marks and so leaves restore
  // possible.
  NRestore->setEnabled(List.RestoreEnabled(marks ? marks->count() : 0, QorDBGrid1->GetReadOnly()));
}

void TDriftCharact::NHronClick()
{
  List.ShowHron(PrepareIDList(QorDBGrid1->SelectedRows(), List.dsetCharact.get(), QStringLiteral("ID")));
}

void TDriftCharact::NRestoreClick()
{
  List.Restore();
}
