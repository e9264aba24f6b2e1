/*
 * Brings a company database up to the current schema one version at a time, and copies reference
 * tables from standard folders into a company. UpgradeCompanySchema reads the number in ver,
 * passes it to runStep and stores the number plus one in the same transaction, until the current
 * version is reached. Most steps test for a table or field first, so data that already has it is
 * left as it is. Tables and columns are made from the definitions in CompanySchema, so a name used
 * by a step must exist there. CopyTablesFrom leaves the transaction to its caller.
 */
#include "CompanyUpgrade.h"

#include "StandardData.h"

#include "CompanySchema.h"
#include "DataModules.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MainServices.h"
#include "ProgressWindow.h"
#include "QorException.h"
#include "SqlHelpers.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>
#include <QVariant>

namespace Internal::CompanyUpgrade {

const QString kFailure = QStringLiteral("Модификацията на версията не е извършена успешно!\n"
                                        "Обърнете се за помощ към фирма \"Tesmar\".");

// Raised by step 25, whose failure first shows the error's own text.
class EStepShowsError : public EQorException {
public:
  using EQorException::EQorException;
};

QString str(const char* s) { return QString::fromUtf8(s); }

bool missing(const QSqlDatabase& db, const char* table) { return !TableExists(db, str(table)); }

// Raises when the table itself is missing, as the old field test did.
bool lacks(const QSqlDatabase& db, const char* table, const char* field)
{
  return !FieldExists(db, str(table), str(field));
}

// One "alter table ... add column" per field, typed from the current definition.
void addColumns(const QSqlDatabase& db, const char* table, std::initializer_list<const char*> fields)
{
  // The table and each field must be in the current definition, spelled in the same letter case,
  // because the names are compared exactly. The asserts check this in debug builds only.
  const TableDef* def = FindCompanyTableDef(str(table));
  Q_ASSERT(def);
  const QList<FieldDef> all = TableFields(*def);
  for (const char* field : fields) {
    QString type;
    for (const FieldDef& f : all) {
      if (f.name == str(field)) {
        // SQLite cannot add a primary key column to an existing table, so the type is asked for
        // without the auto-increment form.
        type = SqlTypeOf(f.type, false);
      }
    }
    Q_ASSERT(!type.isEmpty());
    // Rows already in the table get null in the new column. Where null will not do, the step runs
    // its own update afterwards, as steps 6 and 18 do to set 1.
    ExecSql(db, QStringLiteral("alter table %1 add column %2 %3").arg(QuoteIdent(str(table)), QuoteIdent(str(field)), type));
  }
}

void createIndex(const QSqlDatabase& db, const char* table, const char* name, const char* columns, bool unique)
{
  CreateIndexFromDefinition(db, str(table), TableIndexDef{name, columns, unique});
}

void createWhenMissing(const QSqlDatabase& db, const char* table)
{
  // A table made here has all the fields of the current definition, so later steps find theirs
  // present and skip them: Declr6 made by step 6 already has DatePay when step 12 looks for it.
  if (missing(db, table)) {
    CreateCompanyTable(db, str(table));
  }
}

// "да" in any letter case becomes Yes, anything else "0".
QString flag(const QVariant& value, const char* yes)
{
  // Not repeatable: a flag already converted to "2" is not "да" and would become "0" on a second
  // run. A null or empty value also gives "0".
  return value.toString().toLower() == QStringLiteral("да") ? str(yes) : QStringLiteral("0");
}

const char* const kEgnFlagFields[] = {"F__EGNxLNCH",    "F__EGNxLNCH__1", "F__EGNxLNCH__2", "F__EGNxLNCH__3",
                                      "F__EGNxLNCH__4", "F__EGNxLNCH__5", "F__EGNxLNCH__6"};

// Converts the yes/no texts of the EGN flags and the correction mark of one
// row held as field -> value.
void convertFlags(QVariantMap& row, const QStringList& columns)
{
  for (const char* f : kEgnFlagFields) {
    if (columns.contains(str(f))) {
      row[str(f)] = flag(row.value(str(f)), "2");
    }
  }
  if (columns.contains(QStringLiteral("Korekcija"))) {
    row[QStringLiteral("Korekcija")] = flag(row.value(QStringLiteral("Korekcija")), "1");
  }
}

// Declaration 1 data of the oldest layout: converts the current rows and
// turns the archive DravoVLBas into accepted batches numbered from 1.
// The progress window of the conversion ("Конвертиране на данни", then
// "Експорт на данни"): counter shown, repainted every 50 rows and at the end;
// "Прекъсни" ends the loop after the current row (ProgressInterrupted).
class ConversionProgress {
public:
  ConversionProgress(const QString& caption, int maximum)
  {
    // In quiet processing, or without a QApplication, window_ stays null; the loops then run to
    // their end with nothing shown.
    if (QuietProcessing || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
      return;
    }
    window_ = new TInd;
    ProgressWindow = window_;
    restart(caption, maximum);
  }
  ~ConversionProgress()
  {
    // The QPointer is null when no window was made or when it was deleted elsewhere, so nothing is
    // deleted twice. The global pointer is cleared with the window so that it does not dangle.
    if (window_) {
      window_->hide();
      delete window_;
      ProgressWindow = nullptr;
    }
  }
  ConversionProgress(const ConversionProgress&) = delete;
  ConversionProgress& operator=(const ConversionProgress&) = delete;
  // Starts the count for another loop in the same window; the constructor uses it for the first
  // loop.
  void restart(const QString& caption, int maximum)
  {
    maximum_ = maximum;
    if (window_) {
      window_->setWindowTitle(caption);
      window_->Start(maximum, 0, true);
    }
  }
  // False once the user has interrupted.
  bool step(int position)
  {
    // With 120 rows the position is painted at 50, 100 and 120.
    if (window_ && (position % 50 == 0 || position >= maximum_)) {
      window_->SetPosition(position);
    }
    // Without a window the global flag is ignored, so a value left from an earlier run cannot end
    // a quiet conversion.
    return !window_ || !ProgressInterrupted;
  }

private:
  QPointer<TInd> window_;
  int maximum_ = 0;
};

// Works on DravoBasic in two passes: current rows get converted flags and Status 0, then the
// archive rows are added with Status 2 and their batch number in ExportNo. The order matters,
// because the first pass takes every row of the table: archive rows added earlier would have their
// flags converted twice and their Status reset to 0.
void convertDeclaration1(const QSqlDatabase& db)
{
  const QStringList columns = TableColumns(db, QStringLiteral("DravoBasic"));
  QStringList flagColumns;
  for (const char* f : kEgnFlagFields) {
    if (columns.contains(str(f))) {
      flagColumns << str(f);
    }
  }
  if (columns.contains(QStringLiteral("Korekcija"))) {
    flagColumns << QStringLiteral("Korekcija");
  }
  // The key, named like its table, is selected first, so flag column i is read from position i +
  // 1.
  QStringList selectList{QStringLiteral("\"DravoBasic\"")};
  // Starting the list with Status keeps the update statement valid even when the table has none of
  // the flag columns.
  QStringList setList{QStringLiteral("\"Status\" = 0")};
  for (const QString& c : flagColumns) {
    selectList << QuoteIdent(c);
    setList << QuoteIdent(c) + QStringLiteral(" = ?");
  }
  QList<QVariantList> updates;
  {
    // All new values are collected before the first update, and the block closes the query, so the
    // table is not changed while it is being read.
    QSqlQuery rows = ExecSql(db, QStringLiteral("select %1 from \"DravoBasic\"").arg(selectList.join(QStringLiteral(", "))));
    while (rows.next()) {
      QVariantMap row;
      for (int i = 0; i < flagColumns.size(); ++i) {
        row[flagColumns[i]] = rows.value(i + 1);
      }
      convertFlags(row, flagColumns);
      QVariantList values;
      for (const QString& c : flagColumns) {
        values << row.value(c);
      }
      // The key goes last because its placeholder stands in the where clause, after those of the
      // set list.
      values << rows.value(0);
      updates << values;
    }
  }
  const QString update =
      QStringLiteral("update \"DravoBasic\" set %1 where \"DravoBasic\" = ?").arg(setList.join(QStringLiteral(", ")));
  ConversionProgress progress(QStringLiteral("Конвертиране на данни"), int(updates.size()));
  int done = 0;
  for (const QVariantList& values : updates) {
    if (!progress.step(++done)) {
      break;
    }
    ExecSql(db, update, values);
  }

  if (!TableExists(db, QStringLiteral("DravoVLBas"))) {
    return; // no archive in this folder
  }
  const QStringList archiveColumns = TableColumns(db, QStringLiteral("DravoVLBas"));
  // Every DravoBasic field but the key and the last three (Status, DateIzp, ExportNo).
  QStringList copied;
  // Relies on step 2 having just added the last three columns, which alter table puts at the end.
  // With 30 columns, mid(1, 26) takes positions 1 to 26 and leaves out the key at 0 and the three
  // at 27 to 29.
  for (const QString& c : columns.mid(1, columns.size() - 4)) {
    // Letter case may differ between the two tables. The DravoBasic spelling is kept for the
    // insert, and QSqlRecord finds the archive's field by it because it ignores case in names.
    if (archiveColumns.contains(c, Qt::CaseInsensitive)) {
      copied << c;
    }
  }
  QStringList insertColumns;
  QStringList marks;
  for (const QString& c : copied) {
    insertColumns << QuoteIdent(c);
    marks << QStringLiteral("?");
  }
  insertColumns << QStringLiteral("\"Status\"") << QStringLiteral("\"ExportNo\"") << QStringLiteral("\"DateIzp\"");
  marks << QStringLiteral("?") << QStringLiteral("?") << QStringLiteral("?");
  const QString insert = QStringLiteral("insert into \"DravoBasic\" (%1) values (%2)")
                             .arg(insertColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));

  QVariantList groups;
  {
    // Distinct gives one row for all null groups, and SQLite sorts null first. Groups null, 3 and
    // 7 therefore become batches 1, 2 and 3; the old group numbers are not kept.
    QSqlQuery g = ExecSql(db, QStringLiteral("select distinct \"Group\" from \"DravoVLBas\" order by \"Group\""));
    while (g.next()) {
      groups << g.value(0);
    }
  }
  int batch = 0;
  progress.restart(QStringLiteral("Експорт на данни"), int(groups.size()));
  for (const QVariant& group : groups) {
    ++batch;
    if (!progress.step(batch)) {
      break;
    }
    QList<QVariantMap> rows;
    QDate latest;
    {
      // The operator "is" also matches a null group, where "=" would find no rows. The order by
      // rowid keeps the archive's order within the batch.
      QSqlQuery r = ExecSql(db, QStringLiteral("select * from \"DravoVLBas\" where \"Group\" is ? order by rowid"), {group});
      while (r.next()) {
        const QSqlRecord rec = r.record();
        QVariantMap row;
        for (const QString& c : copied) {
          row[c] = rec.value(c);
        }
        // The latest valid month of the group becomes the date of the whole batch: rows for
        // 11/2005 and 2/2006 give 2006-02-01 to both. A row with an impossible month or year is
        // ignored here but still copied, and a group without a valid month gets a null DateIzp.
        const QDate period(rec.value(QStringLiteral("Gody")).toInt(), rec.value(QStringLiteral("My")).toInt(), 1);
        if (period.isValid() && (!latest.isValid() || period > latest)) {
          latest = period;
        }
        rows << row;
      }
    }
    for (QVariantMap& row : rows) {
      convertFlags(row, copied);
      QVariantList values;
      for (const QString& c : copied) {
        values << row.value(c);
      }
      // These three values follow the order in which Status, ExportNo and DateIzp were appended to
      // the insert columns.
      values << 2 << batch << (latest.isValid() ? QVariant(latest.toString(Qt::ISODate)) : QVariant());
      ExecSql(db, insert, values);
    }
  }
}

void step2(const QSqlDatabase& db)
{
  // This test also guards the conversion, which must run once only. The columns are added first
  // because convertDeclaration1 writes to them and counts on their place at the end.
  if (lacks(db, "DravoBasic", "Status")) {
    addColumns(db, "DravoBasic", {"Status", "DateIzp", "ExportNo"});
    createIndex(db, "DravoBasic", "i1", "Status", false);
    convertDeclaration1(db);
  }
  if (missing(db, "Employer")) {
    // Fields after TPnaDravo are left out here; the later steps test for their own Employer fields
    // and add those that are lacking.
    CreateCompanyTableUpTo(db, QStringLiteral("Employer"), QStringLiteral("TPnaDravo"));
  }
  createWhenMissing(db, "TPDravo");
  if (missing(db, "EconomActivity")) {
    // Called without a table list, so each reference table found in the folder replaces the
    // company's own, including the TPDravo made just above. A folder without a data file copies
    // nothing and raises no error.
    CopyTablesFrom(db, StandardMinOsigDohFolder());
    // Whatever the program folder did not supply comes from the data shipped beside the program.
    LoadShippedMinOsigDoh(db);
  }
  if (missing(db, "NMes")) {
    CreateCompanyTable(db, QStringLiteral("NMes"));
    createIndex(db, "NMes", "iObl", "Obl", false);
  }
  createWhenMissing(db, "Obl");
  if (missing(db, "Import")) {
    CreateCompanyTableUpTo(db, QStringLiteral("Import"), QStringLiteral("DosWin"));
  }
}

// Ties minimum incomes, professions and economic activities to a period. The columns come first,
// then one period from 2003-01-01 is inserted, and last the existing rows are pointed to the
// period with the lowest key.
void step4(const QSqlDatabase& db)
{
  createWhenMissing(db, "PeriodMOD");
  if (lacks(db, "MinOsigDoh", "PeriodMOD")) {
    addColumns(db, "MinOsigDoh", {"PeriodMOD"});
    createIndex(db, "MinOsigDoh", "fk", "PeriodMOD", false);
    // PeriodMOD is still null in each row, and SQLite treats nulls as different in a unique index,
    // so the index is accepted whatever Nom holds. From the update at the end of the step, where
    // the rows share one period, Nom must be unique.
    createIndex(db, "MinOsigDoh", "uniq", "Nom, PeriodMOD", true);
  }
  if (lacks(db, "Professions", "PeriodMOD")) {
    // Rebuilt with the period: its rows are kept in memory meanwhile.
    QList<QVariantList> saved;
    {
      QSqlQuery rows = ExecSql(db, QStringLiteral("select \"Code\", \"Name\" from \"Professions\" order by rowid"));
      while (rows.next()) {
        saved << QVariantList{rows.value(0), rows.value(1)};
      }
    }
    // SQLite refuses to drop a table while a select on it is still active, so the block above has
    // to end first. Dropping the table removes its indexes too, and CreateCompanyTable makes those
    // of the current definition.
    ExecSql(db, QStringLiteral("drop table \"Professions\""));
    CreateCompanyTable(db, QStringLiteral("Professions"));
    for (const QVariantList& row : saved) {
      // PeriodMOD stays null here and is filled by the update that closes the step.
      ExecSql(db, QStringLiteral("insert into \"Professions\" (\"Code\", \"Name\") values (?, ?)"), row);
    }
  }
  if (lacks(db, "EconomActivity", "PeriodMOD")) {
    addColumns(db, "EconomActivity", {"PeriodMOD"});
    createIndex(db, "EconomActivity", "fk2", "PeriodMOD", false);
    createIndex(db, "EconomActivity", "uniq", "PeriodMOD, Code", true);
  }
  ExecSql(db, QStringLiteral("insert into \"PeriodMOD\" (\"FromDate\") values (?)"), {QStringLiteral("2003-01-01")});
  const QVariant first = SqlScalar(db, QStringLiteral("select \"PeriodMOD\" from \"PeriodMOD\" order by \"PeriodMOD\" limit 1"));
  for (const char* table : {"MinOsigDoh", "Professions", "EconomActivity"}) {
    ExecSql(db, QStringLiteral("update %1 set \"PeriodMOD\" = ?").arg(QuoteIdent(str(table))), {first});
  }
}

// Carries the path from the ini file into the company's settings, under operator 0, where
// GetExportFolder reads it. It writes through the connection it was given, because TDM::SetSetting
// uses CompanyDatabase(), which need not be the database being upgraded.
void step14(const QSqlDatabase& db)
{
  const QString path = ReadIniString(HarvaneIniPath(), QStringLiteral("FilePath"), QStringLiteral("Path"));
  const QVariantList key{0, QStringLiteral("path")};
  const bool present = SqlScalar(db, QStringLiteral("select count(*) from \"on\" where \"Op\" = ? and \"Nast\" = ?"), key).toInt() > 0;
  if (present) {
    ExecSql(db, QStringLiteral("update \"on\" set \"M\" = ? where \"Op\" = ? and \"Nast\" = ?"), {path, 0, QStringLiteral("path")});
  } else {
    ExecSql(db, QStringLiteral("insert into \"on\" (\"Op\", \"Nast\", \"M\") values (?, ?, ?)"), {0, QStringLiteral("path"), path});
  }
}

// Return-to-work dates of benefit rows move one day back.
void step16(const QSqlDatabase& db)
{
  QList<QVariantList> updates;
  {
    QSqlQuery rows = ExecSql(db, QStringLiteral("select \"Compens\", \"ToWorkDay\", \"ToWorkMonth\", \"ToWorkYear\" from \"Compens\" "
                                                "where \"ToWorkDay\" is not null and \"ToWorkMonth\" is not null "
                                                "and \"ToWorkYear\" is not null"));
    while (rows.next()) {
      const QDate date(rows.value(3).toInt(), rows.value(2).toInt(), rows.value(1).toInt());
      // A date of 1.3.2014 becomes 28.2.2014, with day, month and year all rewritten. Rows whose
      // parts form no real date are left as they are.
      if (date.isValid()) {
        const QDate back = date.addDays(-1);
        updates << QVariantList{back.day(), back.month(), back.year(), rows.value(0)};
      }
    }
  }
  for (const QVariantList& values : updates) {
    ExecSql(db, QStringLiteral("update \"Compens\" set \"ToWorkDay\" = ?, \"ToWorkMonth\" = ?, \"ToWorkYear\" = ? "
                               "where \"Compens\" = ?"),
            values);
  }
}

void step18(const QSqlDatabase& db)
{
  if (lacks(db, "Compens", "SendType")) {
    addColumns(db, "Compens", {"SendType"});
    // Runs only when the column is new, so values of SendType already present are not overwritten.
    ExecSql(db, QStringLiteral("update \"Compens\" set \"SendType\" = 1"));
  }
  if (missing(db, "Declr1_2015")) {
    // Stops at F56; steps 21 and 23 test for the fields they bring and add them when lacking.
    CreateCompanyTableUpTo(db, QStringLiteral("Declr1_2015"), QStringLiteral("F56"));
  }
}

void step25(const QSqlDatabase& db)
{
  try {
    createWhenMissing(db, "Spr73_6_Period");
    createWhenMissing(db, "Spr73_6");
    createWhenMissing(db, "Spr73_6_Income");
  } catch (const EQorException& e) {
    // The change of type is what selects the first handler in UpgradeCompanySchema, which shows
    // this message before the general one. Other steps let the plain EQorException through.
    throw EStepShowsError(e.message(), e.details());
  }
}

// Runs the step of a stored version; raises on failure.
void runStep(const QSqlDatabase& db, int version)
{
  // The case is the version stored now, not the one to reach: with 7 in ver, case 7 creates RegDog
  // and the caller then stores 8. A new step needs the next case here and a higher
  // kCurrentCompanyVersion.
  switch (version) {
  case 1:
    // Testing the first field of a group is enough here as in the later cases, because a group is
    // added in one transaction and so is present as a whole or not at all.
    if (lacks(db, "DravoBasic", "EcActNo")) {
      addColumns(db, "DravoBasic", {"EcActNo", "KodNKID", "ProfNo", "DayBD", "MonthBD", "YearBD", "Pol", "ODDZPO"});
    }
    break;
  case 2: step2(db); break;
  case 3:
    if (lacks(db, "DravoBasic", "AllDay")) {
      addColumns(db, "DravoBasic", {"AllDay"});
    }
    break;
  case 4: step4(db); break;
  case 5:
    if (lacks(db, "DravoBasic", "DayProfB")) {
      addColumns(db, "DravoBasic",
                 {"DayProfB", "DayTrZl", "DohParOb", "ParObDete", "TrUst", "VnZGVRS", "OtrCh", "ChIT", "ProcTZPB", "BTV",
                  "ProcFGVRS", "ObDohZODFL", "DobPensOsig", "DobVnZOZ", "NetnVuzn"});
    }
    break;
  case 6:
    createWhenMissing(db, "Declr6");
    if (lacks(db, "Employer", "ChlOsKasa")) {
      addColumns(db, "Employer", {"ChlOsKasa", "GSM", "BulstatOsKasa"});
    }
    if (lacks(db, "Import", "Tip")) {
      addColumns(db, "Import", {"Tip"});
      ExecSql(db, QStringLiteral("update \"Import\" set \"Tip\" = 1"));
    }
    break;
  case 7: createWhenMissing(db, "RegDog"); break;
  case 8: break; // lengths of Professions.Code and RegDog.KodNKP: SQLite keeps any length
  case 9: createWhenMissing(db, "Declr3"); break;
  case 10:
    for (const char* t : {"IntraStatRExp", "IntraStatR", "IntraStatSExp", "IntraStatS", "ISHeadData"}) {
      createWhenMissing(db, t);
    }
    break;
  case 11:
    createWhenMissing(db, "Compens");
    createWhenMissing(db, "CompensExp");
    if (lacks(db, "Employer", "EmpFlagEGN")) {
      addColumns(db, "Employer", {"EmpFlagEGN", "PredstName", "PredstKach"});
    }
    if (lacks(db, "DravoBasic", "DayBolnRab2007")) {
      addColumns(db, "DravoBasic", {"DayBolnRab2007", "NachDanuk2007"});
    }
    break;
  case 12:
    if (lacks(db, "Declr6", "DatePay")) {
      addColumns(db, "Declr6", {"DatePay", "KindPay", "AvDanukZDDFL"});
    }
    break;
  case 13:
    if (lacks(db, "CompensExp", "D1Data")) {
      addColumns(db, "CompensExp", {"D1Data"});
    }
    break;
  case 14: step14(db); break;
  case 15:
    if (lacks(db, "Employer", "PredstEGN")) {
      addColumns(db, "Employer", {"PredstEGN", "PredstFlagEGN", "PredstLKN", "PredstLKI", "PredstLKD"});
    }
    break;
  case 16: step16(db); break;
  case 17:
    if (lacks(db, "Compens", "Pril15Info")) {
      addColumns(db, "Compens", {"Pril15Info"});
    }
    break;
  case 18: step18(db); break;
  case 19:
    createWhenMissing(db, "Declr6");
    if (lacks(db, "Employer", "CompRegion")) {
      addColumns(db, "Employer", {"CompRegion", "CompSubRegion", "TPDravoCode", "TPDravoName", "FlagDelegated"});
    }
    break;
  // Replaces whatever rows TPDravo holds, including those copied in step 2, which also made sure
  // that the table exists.
  case 20: FillTerritorialDivisions(db); break;
  case 21:
    if (lacks(db, "Declr1_2015", "KodPrekOsig")) {
      addColumns(db, "Declr1_2015", {"KodPrekOsig"});
    }
    break;
  case 22:
    if (lacks(db, "RegDog", "EKATTE")) {
      addColumns(db, "RegDog", {"EKATTE"});
    }
    break;
  case 23:
    if (lacks(db, "Declr1_2015", "DniNeplOtpOsigStaj")) {
      addColumns(db, "Declr1_2015", {"DniNeplOtpOsigStaj"});
    }
    break;
  case 24:
    if (lacks(db, "RegDog", "DateSklDS")) {
      addColumns(db, "RegDog", {"DateSklDS"});
    }
    break;
  case 25: step25(db); break;
  // A number without a step ends the upgrade as a failure. That includes 0, which
  // CompanySchemaVersion returns when ver has no row.
  default: throw EQorException(QStringLiteral("Няма стъпка %1").arg(version));
  }
}

} // namespace Internal::CompanyUpgrade

int CompanySchemaVersion(const QSqlDatabase& db)
{
  return SqlScalar(db, QStringLiteral("select \"Ver\" from \"ver\" order by rowid limit 1")).toInt();
}

bool UpgradeCompanySchema() { return UpgradeCompanySchema(CompanyDatabase()); }

bool UpgradeCompanySchema(const QSqlDatabase& db)
{
  using namespace Internal::CompanyUpgrade;
  // CompanySchemaVersion raises when the table is missing, so it has to exist before the version
  // is read.
  if (!TableExists(db, QStringLiteral("ver"))) {
    CreateCompanyTable(db, QStringLiteral("ver"));
  }
  int version = CompanySchemaVersion(db);
  // A stored number equal to or above the current one skips the loop, and the result is true with
  // nothing changed.
  while (version < kCurrentCompanyVersion) {
    try {
      // Declared inside the try block so that it is gone before a handler runs: the failed step is
      // undone first, and no transaction stays open while a message waits for the user.
      SqlTransaction transaction(db);
      runStep(db, version);
      // Writes the row with the lowest rowid, the same one CompanySchemaVersion reads.
      ExecSql(db, QStringLiteral("update \"ver\" set \"Ver\" = ? where rowid = (select min(rowid) from \"ver\")"), {version + 1});
      transaction.commit();
    } catch (const EStepShowsError& e) {
      MessageDlgQor(QStringLiteral("Грешка: ") + e.message(), mtError, mbOK, 0);
      ShowErrorMsg(kFailure, e.details());
      return false;
    } catch (const EQorException& e) {
      ShowErrorMsg(kFailure, e.message() + QLatin1Char('\n') + e.details());
      return false;
    }
    // Reached only after the commit, so the counter and the stored number stay equal without
    // reading ver again.
    ++version;
  }
  return true;
}

QString StandardMinOsigDohFolder() { return ProgramFolder + QStringLiteral("/StandartData/MinOsigDohDravo"); }
QString StandardControlTableFolder() { return ProgramFolder + QStringLiteral("/StandartData/ControlTable"); }

const QStringList& StandardReferenceTables()
{
  static const QStringList tables{QStringLiteral("PeriodMOD"), QStringLiteral("MinOsigDoh"),
                                  QStringLiteral("EconomActivity"), QStringLiteral("Professions"),
                                  QStringLiteral("IDKontrl"), QStringLiteral("TPDravo"),
                                  QStringLiteral("Obl"), QStringLiteral("NMes")};
  return tables;
}

QStringList CopyTablesFrom(const QSqlDatabase& target, const QString& sourceFolder, const QStringList& tables)
{
  const QString file = DataFileOf(sourceFolder);
  // A missing file is a normal case and gives an empty list; a file that exists but cannot be
  // opened raises.
  if (!QFileInfo(file).isFile()) {
    return {};
  }
  ScopedSqlite source(file, true);
  if (!source.isOpen()) {
    throw EQorDatabaseError(QStringLiteral("Грешка в ") + file);
  }
  QStringList found;
  {
    QSqlQuery q = ExecSql(source.db(), QStringLiteral("select name from sqlite_master where type = 'table' "
                                                      "and name not like 'sqlite_%' order by rowid"));
    while (q.next()) {
      found << q.value(0).toString();
    }
  }
  // Only reference tables are taken, whatever the file holds, in the
  // order of the list; each is made with this program's own definition and
  // gets the source's rows in the columns both have. Nothing of the
  // source's table or index definitions is run.
  QStringList copied;
  for (const QString& name : StandardReferenceTables()) {
    if (!tables.isEmpty() && !tables.contains(name, Qt::CaseInsensitive)) {
      continue;
    }
    QString sourceName;
    for (const QString& f : found) {
      if (f.compare(name, Qt::CaseInsensitive) == 0) {
        sourceName = f;
      }
    }
    // Decided before the drop, so a table that the source lacks stays in the target with its rows.
    if (sourceName.isEmpty()) {
      continue;
    }
    ExecSql(target, QStringLiteral("drop table if exists %1").arg(QuoteIdent(name)));
    CreateCompanyTable(target, name);
    const QStringList own = TableColumns(target, name);
    QStringList columns;
    // Columns only in the source are skipped, and columns only in the target stay null. Key
    // columns are copied like the others, so PeriodMOD values in the rows still point to the same
    // periods. The target's spelling also works in the select, since SQLite ignores case in column
    // names.
    for (const QString& c : TableColumns(source.db(), sourceName)) {
      for (const QString& o : own) {
        if (o.compare(c, Qt::CaseInsensitive) == 0) {
          columns << o;
        }
      }
    }
    if (!columns.isEmpty()) {
      QStringList quoted;
      QStringList marks;
      for (const QString& c : columns) {
        quoted << QuoteIdent(c);
        marks << QStringLiteral("?");
      }
      const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(QuoteIdent(name), quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
      QSqlQuery rows = ExecSql(source.db(),
                               QStringLiteral("select %1 from %2").arg(quoted.join(QStringLiteral(", ")), QuoteIdent(sourceName)));
      while (rows.next()) {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i) {
          values << rows.value(i);
        }
        ExecSql(target, insert, values);
      }
    }
    // Counted even when no column matched or the source had no rows; the target table is then new
    // and empty.
    copied << name;
  }
  return copied;
}

namespace Internal::CompanyUpgrade {
void copyStandard(const QString& sourceFolder, const QString& subfolder, const QStringList& tables)
{
  const QString folder = CompanyFolderOf(subfolder);
  // A subfolder name that CompanyFolderOf refuses gives an empty folder and ends here without a
  // message, as does a missing source. The target is not opened in either case.
  if (folder.isEmpty() || !QFileInfo(DataFileOf(sourceFolder)).isFile()) {
    return;
  }
  ScopedSqlite target(DataFileOf(folder));
  SqlTransaction transaction(target.db());
  CopyTablesFrom(target.db(), sourceFolder, tables);
  transaction.commit();
}
} // namespace Internal::CompanyUpgrade

void CopyStandardMinOsigDoh(const QString& subfolder)
{
  // The minimum incomes, economic activities and professions with their periods.
  Internal::CompanyUpgrade::copyStandard(StandardMinOsigDohFolder(), subfolder,
                                         {QStringLiteral("PeriodMOD"), QStringLiteral("MinOsigDoh"),
                                          QStringLiteral("EconomActivity"), QStringLiteral("Professions")});
}

void CopyStandardControlTable(const QString& subfolder)
{
  // The empty list means no restriction: each reference table present in that folder is copied.
  Internal::CompanyUpgrade::copyStandard(StandardControlTableFolder(), subfolder, {});
}

bool CopyBasicTables(const QString& sourceFolder, const QString& targetFolder)
{
  const QStringList basic{QStringLiteral("PeriodMOD"), QStringLiteral("Professions"), QStringLiteral("MinOsigDoh"),
                          QStringLiteral("EconomActivity")};
  try {
    if (!QFileInfo(DataFileOf(sourceFolder)).isFile()) {
      return false;
    }
    ScopedSqlite target(DataFileOf(targetFolder));
    SqlTransaction transaction(target.db());
    QStringList copied;
    for (const QString& table : basic) {
      // One table per call, so each call adds one name or none, and the number of names shows
      // whether all were found.
      copied << CopyTablesFrom(target.db(), sourceFolder, {table});
    }
    // Committed before the count is compared. When the source lacks Professions, the other three
    // are kept and the result is still false.
    transaction.commit();
    return copied.size() == basic.size();
  } catch (const EQorException&) {
    // An error leaves before the commit, so nothing of this call is kept, and the caller learns of
    // it only by the result.
    return false;
  }
}
