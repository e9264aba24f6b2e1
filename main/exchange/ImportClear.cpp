/*
 * Empties the current data of the declaration kinds. The simple kinds differ only in table, key
 * column and question, and share one routine that counts, asks and deletes in a transaction. The
 * income certificate has three levels (period, persons, incomes), so it finds its current period
 * first, asks in a separate function and deletes from the incomes upwards. A result of true means
 * that data rows were deleted or, from the asking function alone, that the user agreed.
 */
#include "ImportClear.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "SqlHelpers.h"

#include <limits>

namespace Internal::ImportClearImpl {

const QString kQuestion = QStringLiteral("Да се изтрият ли текущите данни?");

// Counts the current rows; none: nothing asked. Yes to the question deletes
// the rows, and a header table's current header (key 0) with them, in one
// transaction; No keeps both. A kind with a header also drops that header
// when it has no current rows (there is nothing it describes).
bool clearCurrent(const char* table, const char* column, const QString& question, const char* header = nullptr)
{
  const QSqlDatabase db = CompanyDatabase();
  const QString where = QStringLiteral("%1 where %2 = ?").arg(QuoteIdent(QLatin1String(table)),
                                                              QuoteIdent(QLatin1String(column)));
  // The key column of a header table has the same name as the table, so %1 fills both places:
  // delete from "IntraStatRExp" where "IntraStatRExp" = 0.
  const QString deleteHeader =
      header ? QStringLiteral("delete from %1 where %1 = ?").arg(QuoteIdent(QLatin1String(header))) : QString();
  const int current = SqlScalar(db, QStringLiteral("select count(*) from ") + where, {0}).toInt();
  if (current == 0) {
    if (header) {
      ExecSql(db, deleteHeader, {0});
    }
    // The result reports data rows only, so it is false even when a header has just been deleted.
    return false;
  }
  if (AskAgencyQuestion(question, mtWarning, mbYes | mbNo, mbNo, mrNo) != mrYes) {
    return false;
  }
  // Opened only after the answer, so no transaction waits while the question is on the screen.
  SqlTransaction transaction(db);
  ExecSql(db, QStringLiteral("delete from ") + where, {0});
  if (header) {
    ExecSql(db, deleteHeader, {0});
  }
  transaction.commit();
  return true;
}

} // namespace Internal::ImportClearImpl

bool ClearCurrentDeclr12015()
{
  return Internal::ImportClearImpl::clearCurrent(
      "Declr1_2015", "Status", QStringLiteral("Да се изтрият ли наличните текущи данни за Декларация 1 - 2015?"));
}

bool ClearCurrentDeclr1()
{
  using namespace Internal::ImportClearImpl;
  return clearCurrent("DravoBasic", "Status", kQuestion);
}

bool ClearCurrentDeclr6()
{
  using namespace Internal::ImportClearImpl;
  return clearCurrent("Declr6", "Status", kQuestion);
}

bool ClearCurrentRegDog()
{
  using namespace Internal::ImportClearImpl;
  return clearCurrent("RegDog", "Status", kQuestion);
}

bool ClearCurrentDeclr3()
{
  using namespace Internal::ImportClearImpl;
  return clearCurrent("Declr3", "Status", kQuestion);
}

bool ClearCurrentIntraStatR()
{
  using namespace Internal::ImportClearImpl;
  return clearCurrent("IntraStatR", "ExportNo", kQuestion, "IntraStatRExp");
}

bool ClearCurrentIntraStatS()
{
  using namespace Internal::ImportClearImpl;
  return clearCurrent("IntraStatS", "ExportNo", kQuestion, "IntraStatSExp");
}

bool ClearCurrentCompens()
{
  using namespace Internal::ImportClearImpl;
  return clearCurrent("Compens", "ExportNo", kQuestion);
}

// The current period has Status 1, unlike the other kinds, whose current rows have key 0. With
// several such periods the lowest ID wins, so repeated calls agree on the same one.
int GetCurrentSpr73_6Period(bool create)
{
  const QSqlDatabase db = CompanyDatabase();
  const QVariant id =
      SqlScalar(db, QStringLiteral("select \"ID\" from \"Spr73_6_Period\" where \"Status\" = ? order by \"ID\" limit 1"), {1});
  if (id.isValid() && !id.isNull()) {
    return id.toInt();
  }
  if (!create) {
    return 0;
  }
  // Without an Employer row these four stay empty and the period is still created.
  QVariant bulstat, upravitel, predstName, predstEgn;
  QSqlQuery employer = ExecSql(db, QStringLiteral("select \"Bulstat\", \"Upravitel\", \"PredstName\", \"PredstEGN\" "
                                                  "from \"Employer\" order by rowid limit 1"));
  if (employer.next()) {
    bulstat = employer.value(0);
    upravitel = employer.value(1);
    predstName = employer.value(2);
    predstEgn = employer.value(3);
  }
  // The certificate is made for the year before: a period created during 2024 gets TaxYear 2023.
  QSqlQuery insert = ExecSql(db,
                             QStringLiteral("insert into \"Spr73_6_Period\" (\"Status\", \"TaxYear\", \"InsurerEIK\", "
                                            "\"InsurerName\", \"ReprName\", \"ReprIdent\") values (?, ?, ?, ?, ?, ?)"),
                             {1, QorToday().year() - 1, bulstat, upravitel, predstName, predstEgn});
  return insert.lastInsertId().toInt();
}

bool AskClearCurrentSpr73_6()
{
  // Looks with false, so merely asking never creates a period.
  const int period = GetCurrentSpr73_6Period(false);
  if (period <= 0) {
    return false;
  }
  const int persons = SqlScalar(CompanyDatabase(),
                                QStringLiteral("select count(*) from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ?"), {period})
                          .toInt();
  if (persons == 0) {
    return false;
  }
  return AskAgencyQuestion(QStringLiteral("Да се изтрият ли наличните текущи данни за справка по чл.73, ал.6 от ЗДДФЛ?"),
                           mtWarning, mbYes | mbNo, mbNo, mrNo) == mrYes;
}

bool ClearCurrentSpr73_6()
{
  if (!AskClearCurrentSpr73_6()) {
    return false;
  }
  // The period is known to exist here, because the question returns true only for a period with
  // persons. The period row itself stays for the next import.
  DeleteSpr73_6PeriodData(GetCurrentSpr73_6Period(false), false);
  return true;
}

void DeleteSpr73_6PeriodData(int periodId, bool withPeriod)
{
  // The largest int as the upper bound lets the ID condition hold for every int ID, so one routine
  // serves the full and the partial deletion.
  DeleteSpr73_6Persons(periodId, std::numeric_limits<int>::max(), withPeriod);
}

void DeleteSpr73_6Persons(int periodId, int upToId, bool withPeriod)
{
  const QSqlDatabase db = CompanyDatabase();
  ImmediateTransaction transaction(db);
  // Incomes go first: they are found only through their persons' rows, and once those are deleted
  // the subselect would match nothing and the incomes would stay behind.
  ExecSql(db,
          QStringLiteral("delete from \"Spr73_6_Income\" where \"ID__Spr73_6\" in "
                         "(select \"ID\" from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ? and \"ID\" <= ?)"),
          {periodId, upToId});
  ExecSql(db, QStringLiteral("delete from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ? and \"ID\" <= ?"),
          {periodId, upToId});
  if (withPeriod) {
    ExecSql(db, QStringLiteral("delete from \"Spr73_6_Period\" where \"ID\" = ?"), {periodId});
  }
  transaction.commit();
}
