/*
 * Fetches display names of elements and groups through stored procedures, and opens the chooser
 * that fits a nomenclature. The four chooser functions share one path: NomChooserCall turns kind,
 * number and family into a module, an export name and a parameters text, and choose hands these to
 * a binding wrapper with the caller's target. The two name functions do not touch that path and
 * differ in how they fail: GetElementName shows the error and returns an empty string, while
 * GetFullGroupName lets it out to the caller.
 */
#include "NomFieldsSettingsUNames.h"

#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorException.h"
#include "SqlErrors.h"

#include <QVariant>

QString GetElementName(int nomKind, int nomNumber, int elementID)
{
  static const char* const procedures[] = {"SPlanSNCalcElement", "StructUNCalcElement", "StructUSCalcElement"};
  // The kind is used as an index into the array above, so this range check has to change together
  // with the array.
  if (nomKind < 0 || nomKind > 2)
    return QString();
  QString details;
  try {
    // The last argument is the position of the wanted value. calcElement in NomHostLayer.cpp puts
    // the name at position 0, before the two arguments it gives back.
    const QVariant name =
        ExecutePackStoredProcedure(QString::fromLatin1(procedures[nomKind]), {nomNumber, elementID}, 0);
    return name.isNull() ? QString() : name.toString();
  } catch (const EQorException& e) {
    // The text is only kept here, so that both handlers share the clean-up and the message below.
    // Success has already returned from inside the try block.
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
  // The procedure answers with five values: 0, the two table names, the group ID and, at position
  // 4, the name. The empty string fills the place of that output parameter.
  const QVariant name =
      ExecutePackStoredProcedure(QStringLiteral("GroupGetFullGroupName2"), {groupTable, treeTable, groupID, QString()}, 4);
  return name.isNull() ? QString() : name.toString();
}

// ---- Element and group choosers ----

namespace Internal::NomFieldsSettingsUNamesImpl {

// The standard nomenclatures with choosers: number, module and the name that
// follows the family's prefix; groups false for those without group choosers.
struct TStandardChooser {
  int number;
  const char* module;
  const char* suffix;
  bool groups;
};
// The first row with a matching number wins, so a number belongs here once. The suffix has to
// complete an export name for all the prefixes, or for the two without groups when the flag is
// false.
constexpr TStandardChooser standardChoosers[] = {
    {1, "Brevond", "Stoki", true},       {2, "Tarquil", "NMes", false},      {3, "Brevond", "Measure", true},
    {4, "Holvesk", "Contr", true},       {5, "Holvesk", "SpecOb", false},    {6, "Drumal", "Obekti", true},
    {7, "Quenlor", "Templ", true},       {8, "Femrad", "People", true},      {9, "Kirsal", "Valuti", false},
    {12, "Pemrak", "TypeState", false},  {35, "Yarnith", "Analit", true},    {36, "Yarnith", "SPlan", true},
    {50, "Luvesh", "APark", true},       {55, "Pemrak", "TypeAccState", false}, {183, "Pondrel", "DA", true},
};

const char* prefix(TNomChooserFamily family)
{
  switch (family) {
  case TNomChooserFamily::OneChoice:
    return "OneChoice";
  case TNomChooserFamily::MultiChoice:
    return "MultiChoice";
  case TNomChooserFamily::GroupChoice:
    return "GroupChoice";
  case TNomChooserFamily::GroupMultiChoice:
    return "GroupMultiChoice";
  }
  // Reached only by a value outside the four enumerators, such as a cast integer.
  return "";
}

} // namespace Internal::NomFieldsSettingsUNamesImpl

bool NomChooserCall(int nomKind, int nomNumber, TNomChooserFamily family, const QString& parameters,
                    TNomChooserCall& call)
{
  namespace Impl = Internal::NomFieldsSettingsUNamesImpl;
  const bool groups = family == TNomChooserFamily::GroupChoice || family == TNomChooserFamily::GroupMultiChoice;
  if (nomKind == 0) {
    for (const Impl::TStandardChooser& c : Impl::standardChoosers) {
      if (c.number != nomNumber)
        continue;
      // Number 2, for example, has element choosers only: a group family ends here with false and
      // call is left as it was.
      if (groups && !c.groups)
        return false;
      // Number 3 with GroupChoice gives module "Brevond" and export "GroupChoiceMeasure"; the
      // parameters pass through unchanged.
      call = {QByteArray(c.module), QByteArray(Impl::prefix(family)) + c.suffix, parameters};
      return true;
    }
    return false;
  }
  if (nomKind != 1 && nomKind != 2)
    return false;
  // Only the multiple group choice uses the list keys. MultiChoice for elements keeps the ID keys,
  // although it also returns a list.
  const bool list = family == TNomChooserFamily::GroupMultiChoice;
  const QString key = nomKind == 1 ? (list ? QStringLiteral("UserNomChList=") : QStringLiteral("UserNomID="))
                                   : (list ? QStringLiteral("UserStrChList=") : QStringLiteral("UserStrID="));
  // Kind 2, number 7, GroupMultiChoice and the text "A=1" give export "GroupMultiChoiceUserStr"
  // and the parameters "A=1", CR, "UserStrChList=7". With an empty text the result starts with the
  // CR.
  call = {QByteArrayLiteral("Wexmor"), QByteArray(Impl::prefix(family)) + (nomKind == 1 ? "UserNom" : "UserStr"),
          parameters + QLatin1Char('\r') + key + QString::number(nomNumber)};
  return true;
}

namespace Internal::NomFieldsSettingsUNamesImpl {

// Finds the family's chooser and hands it to the binding wrapper.
template <typename Target, typename Wrapper>
bool choose(int nomKind, int nomNumber, TNomChooserFamily family, const QString& parameters, Target&& target,
            Wrapper wrapper)
{
  TNomChooserCall call;
  // The order matters: the left side fills call before the right side reads it. When it returns
  // false the wrapper does not run, so the target keeps its value.
  return NomChooserCall(nomKind, nomNumber, family, parameters, call) &&
         wrapper(call.module, call.exportName, target, call.parameters);
}

} // namespace Internal::NomFieldsSettingsUNamesImpl

bool GetElement(int nomKind, int nomNumber, const QString& parameters, int& elementID)
{
  return Internal::NomFieldsSettingsUNamesImpl::choose(nomKind, nomNumber, TNomChooserFamily::OneChoice, parameters,
                                                       elementID, &NomOneChoice);
}

bool GetElements(int nomKind, int nomNumber, const QString& parameters, QList<int>* ids)
{
  return Internal::NomFieldsSettingsUNamesImpl::choose(nomKind, nomNumber, TNomChooserFamily::MultiChoice, parameters,
                                                       ids, &NomMultiChoice);
}

bool GetNomGroup(int nomKind, int nomNumber, const QString& parameters, int& groupID)
{
  return Internal::NomFieldsSettingsUNamesImpl::choose(nomKind, nomNumber, TNomChooserFamily::GroupChoice, parameters,
                                                       groupID, &NomGroupChoice);
}

bool GetNomGroups(int nomKind, int nomNumber, const QString& parameters, QList<int>* ids)
{
  return Internal::NomFieldsSettingsUNamesImpl::choose(nomKind, nomNumber, TNomChooserFamily::GroupMultiChoice,
                                                       parameters, ids, &NomGroupMultiChoice);
}
