#include "NomFieldsSettingsUNames.h"

#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorException.h"
#include "SqlErrors.h"

#include <QVariant>

QString GetElementName(int nomKind, int nomNumber, int elementID)
{
  static const char* const procedures[] = {"SPlanSNCalcElement", "StructUNCalcElement", "StructUSCalcElement"};
  if (nomKind < 0 || nomKind > 2)
    return QString();
  QString details;
  try {
    const QVariant name =
        ExecutePackStoredProcedure(QString::fromLatin1(procedures[nomKind]), {nomNumber, elementID}, 0);
    return name.isNull() ? QString() : name.toString();
  } catch (const EQorException& e) {
    details = e.message();
  } catch (const std::exception& e) {
    details = QString::fromUtf8(e.what());
  }
  // A procedure that failed half-way leaves its error pending: it is shown here.
  ClearPendingDbErrors(PackAdoConnection);
  ShowErrorMsg(QStringLiteral("Възникнала е грешка при генериране на име на елемент!"), details);
  return QString();
}

QString GetFullGroupName(const QString& groupTable, const QString& treeTable, int groupID)
{
  const QVariant name =
      ExecutePackStoredProcedure(QStringLiteral("GroupGetFullGroupName2"), {groupTable, treeTable, groupID, QString()}, 4);
  return name.isNull() ? QString() : name.toString();
}
