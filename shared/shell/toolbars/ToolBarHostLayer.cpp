/*
 * Keeps the operators' tool-bar documents and desktop logos in the host database. Loading the
 * module registers the table creator and the procedures by name; the load and save functions then
 * open such a procedure as an editable data set. Reading goes through openForReading with its
 * fallback row, while saving goes through open and editOwnRow, so a save touches only the row of
 * its own key.
 */
#include "ToolBarHostLayer.h"

#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"

#include <QBuffer>

namespace Internal::ToolBarHostLayerImpl {

// Table and column names cannot be bound and go into the text, so they must be constants of the
// program; the operator key is bound. A missing parameter reads as key 0.
TRowsProcedure byOperator(const char* table, const char* columns)
{
  const QString sql =
      QStringLiteral("SELECT %1 FROM %2 WHERE ID__Operator = ?").arg(QLatin1String(columns), QLatin1String(table));
  return [sql](const QSqlDatabase&, const QVariantList& p) { return TRowsProcedureQuery{sql, {p.value(0).toInt()}}; };
}

bool registerAll()
{
  RegisterHostTablesCreator(QStringLiteral("VisualSettings"), &CreateToolBarHostTables);
  RegisterRowsProcedure(QStringLiteral("OpSetSelectToolBar"), byOperator("OpSet_ToolBar", "ID__Operator, Description"));
  RegisterRowsProcedure(QStringLiteral("OpSetSelectDesktop"),
                        byOperator("OpSet_Desktop", "ID__Operator, Picture, Color"));
  RegisterRowsProcedure(QStringLiteral("SelectOperators"), [](const QSqlDatabase&, const QVariantList&) {
    return TRowsProcedureQuery{QStringLiteral("SELECT ID, Name, Picture FROM Operators ORDER BY ID"), {}};
  });
  return true;
}

// The initialiser is there for its side effect: it runs the registrations when the module is
// loaded.
const bool registered = registerAll();

// The procedure opened for the key, editable in its table by ID__Operator.
std::unique_ptr<TQorStoredProcDataSet> open(const char* procedure, const char* table, int key)
{
  auto ds = std::make_unique<TQorStoredProcDataSet>(PackAdoConnection);
  ds->procedureName = QString::fromLatin1(procedure);
  // Written unquoted when made, so PostgreSQL keeps the names in small letters.
  ds->updateTable = QString::fromLatin1(table).toLower();
  ds->keyFields = QStringLiteral("id__operator");
  AddParameter(ds->parameters, QStringLiteral("@ID__Operator"), QMetaType::Int, key, TParameterDirection::Input, 0);
  ds->open();
  return ds;
}

// The operator's row, else operator -1's; null when neither exists.
std::unique_ptr<TQorStoredProcDataSet> openForReading(const char* procedure, const char* table, int key)
{
  auto ds = open(procedure, table, key);
  // For key 7 without a row this reads row -1. Key -1 is not asked for twice.
  if (ds->isEmpty() && key != -1)
    ds = open(procedure, table, -1);
  return ds->isEmpty() ? nullptr : std::move(ds);
}

// Positions the data set on the operator's own row for editing.
void editOwnRow(TQorStoredProcDataSet& ds, int key)
{
  // The key is written only into a new row; an existing one already carries it.
  if (ds.isEmpty()) {
    ds.append();
    ds.fieldByName(QStringLiteral("ID__Operator"))->setAsInteger(key);
  } else {
    ds.first();
    ds.edit();
  }
}

} // namespace Internal::ToolBarHostLayerImpl

using namespace Internal::ToolBarHostLayerImpl;

void CreateToolBarHostTables(const QSqlDatabase& db)
{
  const QString blob = IsPostgres(db) ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
  // IF NOT EXISTS lets this run again on a database that has the tables. The primary key allows
  // one row per operator, which editOwnRow relies on.
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS OpSet_ToolBar (ID__Operator INTEGER PRIMARY KEY, "
                            "Description TEXT)"));
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS OpSet_Desktop (ID__Operator INTEGER PRIMARY KEY, "
                            "Picture %1, Color INTEGER)")
                 .arg(blob));
}

int VisualSettingsOperatorKey(int operatorKey)
{
  // With OperatorIDForVisualSettings 12, key 7 becomes 12 while key 0 stays 0, so the shared row
  // is not redirected. With the variable at 0, key 7 stays 7.
  return operatorKey != 0 && OperatorIDForVisualSettings != 0 ? OperatorIDForVisualSettings : operatorKey;
}

bool LoadToolBarDescription(int operatorKey, QString& text)
{
  const auto ds = openForReading("OpSetSelectToolBar", "OpSet_ToolBar", operatorKey);
  if (!ds)
    return false;
  text = ds->fieldByName(QStringLiteral("Description"))->asString();
  return true;
}

void SaveToolBarDescription(int operatorKey, const QString& text)
{
  // Opened without the fallback: otherwise an operator who has no row yet would edit the common
  // default instead of getting a new row.
  const auto ds = open("OpSetSelectToolBar", "OpSet_ToolBar", operatorKey);
  editOwnRow(*ds, operatorKey);
  ds->fieldByName(QStringLiteral("Description"))->setAsString(text);
  ds->post();
}

bool LoadDesktopLogo(int operatorKey, QByteArray& jpeg, std::int32_t& color)
{
  const auto ds = openForReading("OpSetSelectDesktop", "OpSet_Desktop", operatorKey);
  if (!ds)
    return false;
  jpeg = ds->fieldByName(QStringLiteral("Picture"))->asBytes();
  color = ds->fieldByName(QStringLiteral("Color"))->asInteger();
  return true;
}

void SaveDesktopLogo(int operatorKey, const QImage& picture, std::int32_t color)
{
  const auto ds = open("OpSetSelectDesktop", "OpSet_Desktop", operatorKey);
  editOwnRow(*ds, operatorKey);
  Field* pic = ds->fieldByName(QStringLiteral("Picture"));
  // A null image clears the field; the colour is written in either case.
  if (picture.isNull()) {
    pic->clear();
  } else {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 80);
    pic->setAsBytes(bytes);
  }
  ds->fieldByName(QStringLiteral("Color"))->setAsInteger(color);
  ds->post();
}
