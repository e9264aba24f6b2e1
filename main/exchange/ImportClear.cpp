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
