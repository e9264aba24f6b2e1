/*
 * Gives each test its own program, company and export folders and puts the shared program state
 * back afterwards. SetUp resets the session first, then points the program at the folders, creates
 * the tables and finally adds the setting and the employer row. A test builds values with richRow
 * and with, stores them through addRow, runs an export and checks it with readFile and statusOf.
 * InterruptAt goes in where an AgencyProgress is expected, to stop a run at a chosen row and to
 * keep what was reported to it.
 */
#pragma once
// A company for the Declaration 1 - 2015 tests: a fresh company database
// ("dravo"), an employer with a valid BULSTAT who is not a fund member, the
// export folder setting, and helpers to add rows and read files.

#include "AgencyFileWriter.h"
#include "CompanySchema.h"
#include "DataModules.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

class Declr12015Company : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Comes before the assignments below, which it could otherwise undo.
    ResetSessionVariables();
    QuietProcessing = true;
    ScriptedAnswers::clear();
    InitProgramFolder(TestSupport::newTempFolder(QStringLiteral("program")));
    CompanySubfolder = QStringLiteral("firm1");
    // db() returns the company database chosen here, so this has to precede the creation of the
    // tables and the insert of the employer.
    PointCompanyDatabase(TestSupport::newTempFolder(QStringLiteral("company")));
    CreateCompanyTables(db());
    exportFolder = TestSupport::newTempFolder(QStringLiteral("export"));
    TDM::SetSetting(0, QStringLiteral("path"), exportFolder);
    exec(QStringLiteral("insert into \"Employer\" (\"Bulstat\", \"ChlOsKasa\") values (?, ?)"),
         {QStringLiteral("123456786"), 0});
  }
  void TearDown() override
  {
    // TearDown also runs after a failed test, so a write fault or scripted answers left over do
    // not reach the next one.
    SetAgencyWriteFaultAfter(-1);
    ScriptedAnswers::clear();
    CloseAllDatabases();
    LoggedOperator = 0;
    ResetSessionVariables();
  }
  static QSqlDatabase db() { return CompanyDatabase(); }
  static void exec(const QString& sql, const QVariantList& values = {}) { ExecSql(db(), sql, values); }
  static QVariant scalar(const QString& sql, const QVariantList& values = {}) { return SqlScalar(db(), sql, values); }

  // Inserts a row (Status 0 and ExportNo 0 unless given) and returns its ID.
  static int addRow(QVariantMap values)
  {
    // The key is checked, not the value: a Status given as an empty QVariant stays and is stored
    // as NULL. values is a copy, so the caller's map does not change.
    if (!values.contains(QStringLiteral("Status"))) {
      values.insert(QStringLiteral("Status"), 0);
    }
    if (!values.contains(QStringLiteral("ExportNo"))) {
      values.insert(QStringLiteral("ExportNo"), 0);
    }
    QStringList cols;
    QStringList marks;
    QVariantList bound;
    // The map is walked in key order, F10 before F2, which does no harm because names, marks and
    // values are gathered in the same pass.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      cols << QuoteIdent(it.key());
      marks << QStringLiteral("?");
      bound << it.value();
    }
    // Only column names enter the statement text. Values are bound, so a comma or a quote in a
    // name needs no escaping.
    QSqlQuery q = ExecSql(db(),
                          QStringLiteral("insert into \"Declr1_2015\" (%1) values (%2)")
                              .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          bound);
    return q.lastInsertId().toInt();
  }
  // A row with texts, integers, amounts and nulls in every kind of position.
  static QVariantMap richRow(int year)
  {
    // F19 depends on the year: richRow(2016) gives the five digits 12288, richRow(2017) the four
    // digits 1228. F50 and F54 carry three decimals, F50 with a minus sign. Fields left out, F11
    // among them, are not named in the insert at all.
    return {{QStringLiteral("F1"), 1},
            {QStringLiteral("F2"), year},
            {QStringLiteral("F4"), QStringLiteral("7501010010")},
            {QStringLiteral("F5"), 0},
            {QStringLiteral("F6"), QStringLiteral("Иванов, Тест")},
            {QStringLiteral("F7"), QStringLiteral("ип")},
            {QStringLiteral("F8"), 1},
            {QStringLiteral("F9"), 1},
            {QStringLiteral("F10"), 31},
            {QStringLiteral("F19"), year <= 2016 ? QStringLiteral("12288") : QStringLiteral("1228")},
            {QStringLiteral("F20"), 22},
            {QStringLiteral("F25"), 176},
            {QStringLiteral("F26"), 0},
            {QStringLiteral("F27"), 2},
            {QStringLiteral("F28"), QStringLiteral("8411")},
            {QStringLiteral("F29"), 5},
            {QStringLiteral("F33"), 1000.0},
            {QStringLiteral("F34"), 17.8},
            {QStringLiteral("F36"), 1000.5},
            {QStringLiteral("F37"), 8.98},
            {QStringLiteral("F50"), -12.345},
            {QStringLiteral("F52"), 12.5},
            {QStringLiteral("F54"), 876.543},
            {QStringLiteral("F56"), 0},
            {QStringLiteral("KodPrekOsig"), 1},
            {QStringLiteral("DniNeplOtpOsigStaj"), 3}};
  }
  // Values with some of them replaced.
  static QVariantMap with(QVariantMap values, const QVariantMap& changes)
  {
    // Nothing is worked out again: with(richRow(2016), {{"F2", 2017}}) changes the year but keeps
    // the F19 value chosen for 2016.
    values.insert(changes);
    return values;
  }
  static QByteArray readFile(const QString& path)
  {
    QFile f(path);
    // The marker keeps a file that is absent or cannot be opened apart from an empty one, which
    // gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QString exportFile(const QString& name) const { return exportFolder + QLatin1Char('/') + name; }
  static QStringList statusOf(const QString& where = QStringLiteral("1 = 1"))
  {
    // The condition is put in as SQL text, so it must be complete in itself; the default holds for
    // every row.
    QSqlQuery q = ExecSql(db(), QStringLiteral("select \"ID\", \"Status\", \"ExportNo\", \"ExportDate\" from "
                                               "\"Declr1_2015\" where %1 order by \"ID\"")
                                    .arg(where));
    QStringList rows;
    while (q.next()) {
      // A row with ID 1, the default Status and ExportNo and no export date reads "1:0/0/null".
      // NULL is spelled out for the last two parts, while a NULL Status would read as 0.
      rows << QStringLiteral("%1:%2/%3/%4")
                  .arg(q.value(0).toInt())
                  .arg(q.value(1).toInt())
                  .arg(q.value(2).isNull() ? QStringLiteral("null") : q.value(2).toString(),
                       q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString());
    }
    return rows;
  }
  QString exportFolder;
};

// A progress that reports an interruption at the given row.
class InterruptAt : public AgencyProgress {
public:
  explicit InterruptAt(int row) : row_(row) {}
  void start(const QString& caption, int maximum) override
  {
    caption_ = caption;
    maximum_ = maximum;
  }
  // False is the interruption: InterruptAt(3) lets positions up to 2 pass and answers false from 3
  // on, and InterruptAt(0) stops at position 0 already.
  bool step(int position) override { return position < row_; }
  void finish() override { finished_ = true; }
  QString caption_;
  // Still -1 if start was never called, which differs from a run started with a maximum of 0.
  int maximum_ = -1;
  bool finished_ = false;

private:
  int row_;
};
