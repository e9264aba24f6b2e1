/*
 * Runs a stored procedure over the current rows and puts its result in their place. LoadFromXML
 * and SaveToXML move the name and the number between the object and its settings element, and the
 * number alone selects the procedure, through ProcedureName. Apply hands the rows over in a
 * temporary table, so the copy, the call and the drop must all use the same PackAdoConnection.
 */
#include "PrivateProcSetData.h"

#include "DataSet.h"
#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <memory>

namespace Internal::PrivateProcSetDataImpl {

// A parameter's value of the current row as date and time; a missing field
// (or no parameter table) raises the data set's field-not-found error.
QVariant periodValue(DataSet* params, const QString& name)
{
  MemDataSet none;
  const Field* f = params ? params->fieldByName(name) : none.fieldByName(name);
  // A null field still gives a variant typed as date and time, so the parameter keeps its type
  // without a value.
  return f->isNull() ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(f->asDateTime());
}

void dropSourceTable()
{
  // Apply also calls this before the copy and after a failed one, when the table may not exist.
  if (TempTableExists(PrivateProcSourceTable))
    DropTempTable(PrivateProcSourceTable);
}

} // namespace Internal::PrivateProcSetDataImpl

using namespace Internal::PrivateProcSetDataImpl;

void TPrivateProcSetData::LoadFromXML(const QString& settings)
{
  // Both members are reset first, so when no root comes back the object holds an empty name and ID
  // 0, not the values of an earlier load.
  DisplayName.clear();
  PrivateProcID = 0;
  const std::unique_ptr<QorXmlNode> root = ParseOperationSettings(settings, QString());
  if (!root)
    return;
  DisplayName = root->attribute(QStringLiteral("DisplayName"));
  PrivateProcID = SettingsInt(*root, QStringLiteral("PrivateProcID"), 0);
}

QString TPrivateProcSetData::SaveToXML() const
{
  QorXmlNode root(QStringLiteral("PrivateProc"));
  root.setAttribute(QStringLiteral("OperationIdx"), QStringLiteral("14"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("PrivateProcID"), QString::number(PrivateProcID));
  return root.toString();
}

QString TPrivateProcSetData::ProcedureName() const
{
  return QStringLiteral("SprPrivateProc") + QString::number(PrivateProcID);
}

void TPrivateProcSetData::Apply(DataSet* source, DataSet* params, MemDataSet* destination) const
{
  const QString name = ProcedureName();
  // Checked before the try block: an unregistered name, such as SprPrivateProc7 for ID 7, throws
  // before any table is touched.
  if (!FindRowsProcedure(name))
    throw EQorException(QStringLiteral("Не е открита индивидуална процедура \"%1\"!").arg(name));
  try {
    // A table left by a run that ended with its connection still open goes first.
    dropSourceTable();
    DataSetToTable(PackAdoConnection, *source, TempTableName(PrivateProcSourceTable), true);
    TQorStoredProcDataSet call(PackAdoConnection);
    call.procedureName = name;
    AddParameter_DefReturnValue(call.parameters);
    AddParameter(call.parameters, QStringLiteral("@OtData"), QMetaType::QDateTime, periodValue(params, QStringLiteral("OtData")),
                 TParameterDirection::Input, 0);
    AddParameter(call.parameters, QStringLiteral("@DoData"), QMetaType::QDateTime, periodValue(params, QStringLiteral("DoData")),
                 TParameterDirection::Input, 0);
    call.open();
    destination->loadFromDataSet(call, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                           MemDataSet::LoadRecords);
    if (!destination->active())
      destination->open();
    destination->first();
  } catch (...) {
    try {
      dropSourceTable();
    } catch (const std::exception&) {
      // the error of the run is the one the caller needs
    }
    // The inner handler has ended here, so this rethrows the error of the run, not one from the
    // drop.
    throw;
  }
  // On the successful path a failing drop does reach the caller, with destination already filled.
  dropSourceTable();
}
