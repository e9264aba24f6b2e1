/*
 * Re-reads or relocates a grid's record after an edit while the grid's filters are on, and sets
 * display text from a chosen ID. The resync path lets one ID through the filters, re-reads the
 * row, tests it against the filters and may ask the user whether to switch them off. The locate
 * path asks the same question but finds out by lifting the data set's filter for a moment. The
 * additional filter ID held by the grid's filters object links the resync steps, and it goes back
 * to 0 before the filters are turned off or a held error is rethrown.
 */
#include "GlobalDBUControls.h"

#include "DataSet.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "HostLayerU.h"
#include "QorDBGrid.h"
#include "QorDBGridChoicesU.h"
#include "QorDBGridFilterU.h"
#include "QorEditU.h"
#include "SqlDataSet.h"

namespace Internal::GlobalDBUControlsImpl {

const QString& outsideFilterQuestion()
{
  static const QString text = QStringLiteral("Редактирания запис не попада във филтрираната извадка.") +
                              QStringLiteral("\n") + QStringLiteral("Желаете ли да бъде изключен филтъра?");
  return text;
}

// Only whole-number fields qualify because the caller compares asInteger() with the remembered ID.
// For other types, or without an ID field, the result is null and the user is not asked.
Field* integerIdField(DataSet& ds)
{
  Field* id = ds.findField(QStringLiteral("ID"));
  if (!id)
    return nullptr;
  switch (id->dataType()) {
  case FieldType::SmallInt:
  case FieldType::Word:
  case FieldType::Integer:
  case FieldType::LargeInt:
  case FieldType::AutoInc:
    return id;
  default:
    return nullptr;
  }
}

// The values a procedure re-reading a row is called with: one per element
// of keyValues (a list, or one value), "@ID" standing for id.
QVariantList resyncParameters(const QVariant& keyValues, const QVariant& id)
{
  // A single valid value becomes a list of one and an invalid one an empty list. With id 7, the
  // list {"@ID", 3} gives {7, 3}.
  QVariantList out;
  const QVariantList given = keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList()
                             : keyValues.isValid()                         ? QVariantList{keyValues}
                                                                           : QVariantList();
  for (const QVariant& v : given)
    out << (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("@ID") ? id : v);
  return out;
}

} // namespace Internal::GlobalDBUControlsImpl

using namespace Internal::GlobalDBUControlsImpl;

void ResyncADODataSet2(TQorDBGrid* grid, const QVariant& keyValues, const QString& uniqueTable,
                       const QString& command, int recordID)
{
  DataSet* ds = grid ? grid->GetDataSet() : nullptr;
  if (!ds || !ds->active())
    return;
  TQorDBGridFilters* filters = QorDBGridFilters(grid);
  // During a multi-record edit, or with controls disabled, the filter steps and the question are
  // skipped, but the row is still re-read.
  const bool checks = filters && ds->filtered() && !grid->MultiEditRunning && !ds->controlsDisabled();
  auto* sql = dynamic_cast<SqlDataSet*>(ds);
  const QString table = uniqueTable.isEmpty() && sql ? sql->updateTable : uniqueTable;

  // An error is held here, not thrown straight through, so that the additional filter ID is still
  // reset below.
  std::exception_ptr failure;
  try {
    if (checks) {
      // A value that does not convert to a number gives 0, which the test below treats as no
      // record.
      int id = recordID;
      if (recordID == -1) {
        if (grid->LastEditState == DataSetState::Insert)
          id = ExecutePackStoredProcedure(QStringLiteral("ZorvGetLastTableID"), {table}, 0).toInt();
        else
          id = grid->LastEditedID.toInt();
      }
      filters->SetAdditionalFilterByID(id);
    }
    // The row is read again: over a procedure by the procedure (the command,
    // else the data set's own) called with the key values; otherwise from
    // the unique table by its key, or by the command with the key bound.
    if (auto* procedure = dynamic_cast<TQorStoredProcDataSet*>(sql)) {
      const QString name = command.isEmpty() ? procedure->procedureName : command;
      const TRowsProcedure rows = FindRowsProcedure(name);
      if (!rows)
        throw EQorDatabaseError(QStringLiteral("Не е открита съхранената процедура \"%1\"!").arg(name));
      Field* id = ds->findField(QStringLiteral("ID"));
      // With checks on, "@ID" stands for the ID let through the filters, which need not be that of
      // the row the cursor was on.
      const QVariant rowId = checks ? QVariant(filters->AdditionalFilterByID()) : id ? id->value() : QVariant();
      const TRowsProcedureQuery query = rows(procedure->connection(), resyncParameters(keyValues, rowId));
      procedure->refreshRecordByQuery(query.sql, query.values);
    } else if (sql) {
      sql->refreshRecordFrom(table, command);
    }
  } catch (...) {
    failure = std::current_exception();
  }

  if (checks) {
    // Copied now because the ID in the filters is reset before the record is located again.
    const int remembered = filters->AdditionalFilterByID();
    Field* id = integerIdField(*ds);
    // The row stays in view until the user has answered.
    const bool outside = id && remembered != 0 && !id->isNull() && id->asInteger() == remembered &&
                         !filters->FilterRec(*ds, false);
    bool turnOff = false;
    if (outside)
      turnOff = MessageDlgQor(outsideFilterQuestion(), mtConfirmation, mbYes | mbNo, 0) == mrYes;
    filters->SetAdditionalFilterByID(0);
    if (turnOff) {
      filters->TurnOffFilters();
      ds->locate(QStringLiteral("ID"), remembered);
    }
  }
  if (failure)
    std::rethrow_exception(failure);
}

void ResyncADODataSet(TQorDBGrid* grid, const QVariant& keyValues, const QString& uniqueTable, const QString& command)
{
  ResyncADODataSet2(grid, keyValues, uniqueTable, command, -1);
}

void LocateFilteredADODataSet(TQorDBGrid* grid, const QString& keyFields, const QVariant& keyValues)
{
  DataSet* ds = grid ? grid->GetDataSet() : nullptr;
  if (!ds)
    return;
  if (ds->locate(keyFields, keyValues))
    return;
  // Not found: hidden by the filters, or not there at all.
  bool hidden = false;
  if (ds->filtered()) {
    // A hit with the filter off proves that the filter hides the record. The filter is back on
    // before the question, so No leaves the filtered view in place.
    ds->setFiltered(false);
    hidden = ds->locate(keyFields, keyValues);
    ds->setFiltered(true);
  }
  if (hidden && MessageDlgQor(outsideFilterQuestion(), mtConfirmation, mbYes | mbNo, 0) == mrYes) {
    if (TQorDBGridFilters* filters = QorDBGridFilters(grid))
      filters->TurnOffFilters();
    if (ds->locate(keyFields, keyValues))
      return;
  }
  ds->first();
}

void SetDisplayValueBySenderAndID(TQorChoiceBase* sender, int id)
{
  // A null sender fails both casts and does nothing.
  if (auto* item = dynamic_cast<TQorChoiceItem*>(sender))
    item->SetJoinDisplayValueByKey(id);
  else if (auto* obj = dynamic_cast<TQorEditChoiceObj*>(sender); obj && obj->Edit())
    obj->Edit()->SetKeyAndDisplayValue(id);
}

void SetDisplayValueBySenderAndID(QObject* sender, int id)
{
  if (auto* edit = qobject_cast<TQorEdit*>(sender))
    edit->SetKeyAndDisplayValue(id);
}
