#include "ImportClear.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "GlobalUMessages.h"
#include "SqlHelpers.h"

bool ClearCurrentDeclr12015()
{
  const QSqlDatabase db = CompanyDatabase();
  const int current =
      SqlScalar(db, QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = ?"), {0}).toInt();
  if (current == 0) {
    return false;
  }
  if (AskAgencyQuestion(QStringLiteral("Да се изтрият ли наличните текущи данни за Декларация 1 - 2015?"), mtWarning,
                        mbYes | mbNo, mbYes, mrNo) != mrYes) {
    return false;
  }
  ExecSql(db, QStringLiteral("delete from \"Declr1_2015\" where \"Status\" = ?"), {0});
  return true;
}

namespace Internal::ImportClearImpl {
bool clearCurrent(const char* table)
{
  const QSqlDatabase db = CompanyDatabase();
  const QString t = QuoteIdent(QLatin1String(table));
  if (SqlScalar(db, QStringLiteral("select count(*) from ") + t + QStringLiteral(" where \"Status\" = 0")).toInt() == 0) {
    return false;
  }
  if (AskAgencyQuestion(QStringLiteral("Да се изтрият ли текущите данни?"), mtWarning, mbYes | mbNo, mbYes, mrNo) !=
      mrYes) {
    return false;
  }
  ExecSql(db, QStringLiteral("delete from ") + t + QStringLiteral(" where \"Status\" = 0"));
  return true;
}
} // namespace Internal::ImportClearImpl

bool ClearCurrentDeclr3() { return Internal::ImportClearImpl::clearCurrent("Declr3"); }
bool ClearCurrentDeclr6() { return Internal::ImportClearImpl::clearCurrent("Declr6"); }
bool ClearCurrentRegDog() { return Internal::ImportClearImpl::clearCurrent("RegDog"); }
