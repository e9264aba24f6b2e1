/*
 * Collects helpers shared by the nomenclature windows. The Fill functions write fixed code and
 * caption pairs into a data set. CheckForConstraintProblem turns a database error that names a
 * registered constraint into a readable message and aborts the action. NomShowCall translates a
 * nomenclature's type and number into a module, an export and a parameter text, and ShowNom
 * carries that call out.
 */
#include "NomCommonU.h"

#include "DataSet.h"
#include "DataSetField.h"
#include "GlobalDBU.h"
#include "ExportFuncWrappers.h"
#include "GlobalUMessages.h"
#include "NomFieldsSettingsUNames.h"

#include <QList>
#include <QPair>

namespace Internal::NomCommonUImpl {

const QString ConstraintPrefix = QStringLiteral("CK_NOMCONSTRAINT");

// Fields are addressed by position, so the code must be the first field and the caption the
// second. Rows already present stay, and a second call would add the pairs again.
void fill(DataSet* dataSet, const QList<QPair<int, QString>>& rows)
{
  for (const auto& row : rows) {
    dataSet->append();
    dataSet->field(0)->setValue(row.first);
    dataSet->field(1)->setValue(row.second);
    dataSet->post();
  }
}

// True when upperText holds the prefix followed by the ID and then no digit.
bool namesConstraint(const QString& upperText, int id)
{
  // The digit check keeps IDs apart that begin alike: in "CK_NOMCONSTRAINT12" the ID 1 is followed
  // by "2" and refused, while 12 matches. The search then goes on, since a later place in the text
  // may still name the ID.
  const QString needle = ConstraintPrefix + QString::number(id);
  for (qsizetype at = upperText.indexOf(needle); at >= 0; at = upperText.indexOf(needle, at + 1)) {
    const qsizetype after = at + needle.size();
    if (after >= upperText.size() || !upperText.at(after).isDigit())
      return true;
  }
  return false;
}

} // namespace Internal::NomCommonUImpl

void FillStokiKind(DataSet* dataSet)
{
  Internal::NomCommonUImpl::fill(dataSet, {{0, QStringLiteral("Стока")}, {1, QStringLiteral("Услуга")}});
}

void FillYesNo(DataSet* dataSet)
{
  Internal::NomCommonUImpl::fill(dataSet, {{0, QStringLiteral("НЕ")}, {1, QStringLiteral("ДА")}});
}

void FillSex(DataSet* dataSet)
{
  Internal::NomCommonUImpl::fill(dataSet, {{0, QStringLiteral("мъж")}, {1, QStringLiteral("жена")}});
}

void FillFlagEGN(DataSet* dataSet)
{
  Internal::NomCommonUImpl::fill(dataSet,
                                 {{0, QStringLiteral("ЕГН")}, {1, QStringLiteral("ЛНЧ")}, {2, QStringLiteral("СЛУЖЕБЕН")}});
}

// The action changes only when a registered constraint of this nomenclature is found; otherwise
// the caller's value stays and no message is shown.
void CheckForConstraintProblem(const QString& errorText, int nomKind, int nomID, TDataAction& action)
{
  // The prefix is in capitals, so the text is compared in capitals too; the message details keep
  // the original spelling.
  const QString upper = errorText.toUpper();
  if (!upper.contains(Internal::NomCommonUImpl::ConstraintPrefix))
    return;
  const std::unique_ptr<SqlDataSet> checks = CreatePackAdoDataSetByCommand(
      QStringLiteral("SELECT ID, Name, Description FROM Zorv_CheckConstraints WHERE NomKind = ? AND NomID = ? "
                     "ORDER BY ID"),
      {nomKind, nomID});
  for (checks->first(); !checks->eof(); checks->next()) {
    if (!Internal::NomCommonUImpl::namesConstraint(upper, checks->fieldByName(QStringLiteral("ID"))->asInteger()))
      continue;
    const QString description = checks->fieldByName(QStringLiteral("Description"))->asString();
    const QString details = description.isEmpty() ? errorText : description + QStringLiteral("\r\n\r\n") + errorText;
    ShowErrorMsg(QStringLiteral("Нарушено е ограничение \"%1\"!").arg(checks->fieldByName(QStringLiteral("Name"))->asString()),
                 details);
    // The first match in ID order decides, and one error gives one message.
    action = daAbort;
    return;
  }
}

namespace Internal::NomCommonUImpl {

struct TShowNom {
  int number;
  const char* module;
  const char* exportName;
};
constexpr TShowNom standardWindows[] = {
    {1, "Brevond", "ShowStoki"},   {2, "Tarquil", "ShowNMes"},   {3, "Brevond", "ShowMeasure"},
    {4, "Holvesk", "ShowContr"},   {5, "Holvesk", "ShowSpecOb"}, {6, "Drumal", "ShowObekti"},
    {7, "Quenlor", "ShowTempl"},   {8, "Femrad", "ShowPeople"},  {9, "Kirsal", "ShowValuti"},
    {35, "Yarnith", "ShowAnalit"}, {36, "Yarnith", "ShowSPlan"}, {50, "Luvesh", "ShowAPark"},
    {183, "Pondrel", "ShowDA"},
};

} // namespace Internal::NomCommonUImpl

// On false the call is left untouched. Type 0 looks the number up in the table, while types 1 and
// 2 share one module and accept any number.
bool NomShowCall(int nomType, int nomNumber, const QString& parameters, TNomChooserCall& call)
{
  if (nomType == 0) {
    for (const auto& w : Internal::NomCommonUImpl::standardWindows) {
      if (w.number == nomNumber) {
        call = {QByteArray(w.module), QByteArray(w.exportName), parameters};
        return true;
      }
    }
    return false;
  }
  if (nomType != 1 && nomType != 2)
    return false;
  // The number travels as one more name=value line: type 1, number 12 and "AddRole=1" give
  // "AddRole=1", a carriage return and "UserNomID=12". With empty parameters the text begins with
  // the carriage return.
  call = {QByteArrayLiteral("Wexmor"), nomType == 1 ? QByteArrayLiteral("ShowUserNom") : QByteArrayLiteral("ShowUserStr"),
          parameters + QLatin1Char('\r') + (nomType == 1 ? QStringLiteral("UserNomID=") : QStringLiteral("UserStrID=")) +
              QString::number(nomNumber)};
  return true;
}

void ShowNom(int nomType, int nomNumber, const QString& parameters)
{
  TNomChooserCall call;
  // An unknown type or number opens nothing and reports nothing; a caller that has to know can ask
  // NomShowCall itself.
  if (NomShowCall(nomType, nomNumber, parameters, call))
    ExpShowNom(QString::fromLatin1(call.module), QString::fromLatin1(call.exportName), call.parameters);
}
