/*
 * Describes how applications 10 and 11 are stored: which XML elements they have, which attributes
 * each holds with what kind and default, and which tables hold their rows. The small helpers build
 * the element descriptions, app10 and app11 put them together, and the document constructors pass
 * the result to TApplicationDocument. Each value is either refreshed from the base data or kept as
 * the user left it, and that choice is made per attribute or for a whole element. The change-flag
 * lists serve both as attributes here and as public lists for callers. Tables are added after the
 * base constructor has received the descriptions.
 */
#include "App10And11Documents.h"

#include "MemDataSet.h"

namespace Internal::App10And11DocumentsImpl {

using K = TStoredValueKind;

// Rule for an attribute that a refresh may overwrite. Index attributes give their default as the
// third argument, such as -1 for BankDeclared; text attributes give it as the fourth, so a text
// default of "0" is written as K::Text, 0, "0".
TStoredAttrRule a(const char* name, K kind = K::Text, int defaultIndex = 0, const char* defaultText = "")
{
  return StoredAttr(name, kind, defaultIndex, defaultText);
}

// Rule for an attribute that stays the user's on a refresh. It takes the same arguments as a(), so
// moving a field from one group to the other changes only the function name.
TStoredAttrRule kept(const char* name, K kind = K::Text, int defaultIndex = 0, const char* defaultText = "")
{
  return KeptAttr(name, kind, defaultIndex, defaultText);
}

TElementDescription e(const char* path, QList<TStoredAttrRule> attrs, TElementContent content = TElementContent::None,
                      const char* table = "", const char* rowName = "")
{
  return ElementDescription(path, std::move(attrs), content, table, rowName);
}

// Keeps the whole element on a refresh, which is why the attributes inside such elements are
// written with a() and not kept(). FlagTwins in Children, for example, is not refreshed although
// its own rule is a plain one. The description is taken by value, so the caller's copy is not
// changed.
TElementDescription wholeKept(TElementDescription d)
{
  d.keptOnSynch = true;
  return d;
}

// The certificate: the user's, never refreshed.
TElementDescription cert()
{
  return wholeKept(CertDescription());
}

TElementDescription baseData(QList<TStoredAttrRule> attrs)
{
  TElementDescription d = e("BaseData", std::move(attrs));
  d.required = true; // without it the load stops after the certificate
  return d;
}

// The insured person's element. Names and address are refreshed, while the phones, the email and
// the request type are kept. With selfEmployed, which only application 11 sets, SelfEmplActivity
// is inserted between RequestEGNType and Area, with -1 as its default index.
TElementDescription insured(bool selfEmployed)
{
  QList<TStoredAttrRule> attrs = {a("FirstName"), a("SurName"),
                                  a("LastName"),  a("FlagEGN", K::IdKind, 0),
                                  a("EGN"),       kept("RequestEGNType", K::RequestKind)};
  if (selfEmployed)
    attrs += kept("SelfEmplActivity", K::Index, -1);
  attrs += {a("Area"),    a("Municipality"), a("City"),         a("PostCode"),
            a("Address"), kept("Phone"),     kept("CellPhone"), kept("Email")};
  return e("BaseData/InsuredInfo", attrs);
}

TElementDescription representative()
{
  return e("BaseData/RepresentativeInfo", {a("FirstName"), a("SurName"), a("LastName"), a("City"), a("JobPosition")});
}

TElementDescription children()
{
  // The element holds attributes of its own as well as rows: each Child element is a row of the
  // Children table.
  return wholeKept(
      e("BaseData/Children", {a("FlagTwins", K::Check), a("TwinsCount")}, TElementContent::Rows, "Children", "Child"));
}

// The declared account: the choice, the number and the bank are refreshed,
// the foreign-bank data and the attachment are the user's.
TElementDescription declaredBank()
{
  return e("Declaration/Bank",
           {a("BankDeclared", K::Index, -1), kept("FlagForeignBank", K::Check), a("IBAN"), a("BIC"), a("Bank"),
            kept("BankCountryCode", K::Text, 0, "0"), kept("BankDocFileName")},
           TElementContent::BankText, "DeclarationBank");
}

TElementDescription changedBank()
{
  // Mirrors the attributes of the declared account, but starts with a check, BankAccountChanged,
  // where the other has an index. Its text goes under a table name of its own, ChangesBank, so the
  // two accounts do not share one.
  return wholeKept(e("DeclarationChanges/Bank",
                     {a("BankAccountChanged", K::Check), a("FlagForeignBank", K::Check), a("IBAN"), a("BIC"), a("Bank"),
                      a("BankCountryCode", K::Text, 0, "0"), a("BankDocFileName")},
                     TElementContent::BankText, "ChangesBank"));
}

// Makes a check rule from each name, in list order. The rules are built with a(), so on their own
// they would be refreshed; the callers use them only inside DeclarationChanges, which is kept as a
// whole.
QList<TStoredAttrRule> checks(const QList<const char*>& names)
{
  QList<TStoredAttrRule> out;
  for (const char* n : names)
    out += a(n, K::Check);
  return out;
}

// The elements of application 10. The certificate stands before BaseData, so it is already loaded
// if a missing BaseData stops the load, and each parent is listed before the elements under it.
QList<TElementDescription> app10()
{
  QList<TStoredAttrRule> changes = {a("ChildFlagAlive", K::Check), a("ChildDeathDate", K::Date),
                                    a("TerminationDateFromDeclaration", K::Date)};
  // Every name in the public flag list becomes a stored check here, so adding one there also adds
  // an attribute to application 10. A name that is already written out in this function must not
  // be added to that list, or it would get two rules.
  changes += checks(App10ChangeFlags());
  changes += {a("A2LeavePermissionReason", K::Text, 0, "0"),
              a("A2FlagLeaveForChildWork", K::Check),
              a("A2LeavePermissionReasonWork", K::Text, 0, "0"),
              a("A2FlagOtherCircumstances", K::Check),
              a("A2OtherCircumstances"),
              a("A2NumberInEmployerRegistry"),
              a("A2DateInEmployerRegistry", K::Date)};
  // The element has no attributes, only numbered rows. The table name must match the one the
  // TApp10Document constructor adds.
  TElementDescription months = e("Declaration/SickLeaveMonths", {}, TElementContent::NumberedRows, "SickLeaveMonths");
  months.emptiedWithParent = true; // a Declaration without months empties the table
  return {
      cert(),
      baseData({a("NumberOfApplication"), a("TypeOfBenefit"), a("DateFromRequest", K::Date)}),
      insured(false),
      representative(),
      children(),
      e("Declaration", {kept("LeavePermission", K::Check),
                        a("LeavePermissionReason", K::Text, 0, "0"),
                        kept("OrderNumber"),
                        kept("OrderDate", K::Date),
                        a("LeaveStartDate", K::Date),
                        a("LeaveEndDate", K::Date),
                        a("RiskInsured", K::Check),
                        a("EmploymentType", K::Index, 2),
                        a("EmploymentDateExpire", K::Date),
                        a("InsuranceRigthsOZM", K::Check),
                        kept("DateOfAchRightsOZM", K::Date),
                        a("TypeOfIsured"),
                        a("EGNBulCountTOI"),
                        a("DocNumber"),
                        a("InsuranceTerminationDate", K::Date),
                        kept("InsuranceStopDate", K::Date),
                        a("LegalWorkHours"),
                        kept("DateChildOutOfHospital", K::Date),
                        kept("ChildDateAdoption", K::Date),
                        kept("ChildDateAdoptionCourt", K::Date),
                        kept("FlagOtherCircumstances", K::Check),
                        kept("OtherCircumstances"),
                        kept("DateOtherCircumstances", K::Date),
                        a("NumberInEmployerRegistry"),
                        a("DateInEmployerRegistry", K::Date)}),
      months,
      declaredBank(),
      wholeKept(e("DeclarationChanges", changes)),
      changedBank(),
  };
}

// The elements of application 11. It differs from application 10 in having the self-employed field
// in InsuredInfo and no SickLeaveMonths element.
QList<TElementDescription> app11()
{
  // Only four attributes of this Declaration are refreshed: SelfEmplRiskInsurance, TypeOfIsured,
  // InsuranceTermination and InsuranceDateTermination. The others, including those appended below,
  // are kept.
  QList<TStoredAttrRule> declaration = {
      a("SelfEmplRiskInsurance", K::Check),      kept("SelfEmploymentType", K::Index, 2),
      kept("SelfEmploymentDateExpire", K::Date), kept("SelfEmplInsuranceForRiskOZM", K::Check),
      kept("SelfEmplDateOfAchieving", K::Date),  a("TypeOfIsured"),
      a("InsuranceTermination", K::Index, 2),    a("InsuranceDateTermination", K::Date)};
  // checks() cannot be used for these flags: it makes rules that a refresh overwrites, and
  // Declaration, unlike DeclarationChanges, is not kept as a whole.
  for (const char* n :
       {"ChildFlagAlive", "ChildFlagAdopted", "ChildFlagKindergardenFull", "ChildFlagKindergarden",
        "ChildFlagKindergardenSchool", "ChildAdoptionStopped", "ChildFlagStepFamilyNot", "ChildFlagMotherhood",
        "FlagMissingParentsRights", "FlagRestrictedParentsRights", "FlagEmployedDuringLeave"})
    declaration += kept(n, K::Check);
  declaration += {kept("TypeOfBenefit16"),
                  kept("FlagEmployedDuringLeave50a", K::Check),
                  kept("FlagAgreement1", K::Check),
                  kept("FlagAgreement53", K::Check),
                  kept("FlagToOthersAgreementDuringLeave", K::Check),
                  kept("FlagParentInsured", K::Check),
                  kept("FlagStepParent", K::Check),
                  kept("StepParentStartDate", K::Date),
                  kept("StepParentEndDate", K::Date),
                  kept("MotherLKKProtokol", K::Check),
                  kept("CareInabilityStartDate", K::Date),
                  kept("CareInabilityEndDate", K::Date),
                  kept("FlagDeathParent", K::Check),
                  kept("DeathDateMother", K::Date),
                  kept("DeathDateFather", K::Date),
                  kept("ChildAdoption_Court", K::Check),
                  kept("ChildDateAdoption_Court", K::Date),
                  kept("ChildAdoption", K::Check),
                  kept("ChildDateAdoption", K::Date),
                  kept("ChildFlagStepFamily", K::Index, 0),
                  kept("ChildDateStepFamily", K::Date),
                  kept("ChildDateStepFamilyEnd", K::Date),
                  kept("ChildOutOfHospital", K::Check),
                  kept("DateChildOutOfHospital", K::Date),
                  kept("FlagForMarritalStatus", K::Check),
                  kept("FlagFather", K::Check),
                  kept("FlagOtherCircumstances", K::Check),
                  kept("OtherCircumstances"),
                  kept("DateOtherCircumstances", K::Date)};
  QList<TStoredAttrRule> changes = {a("ChildFlagAlive", K::Check), a("ChildDeathDate", K::Date),
                                    a("TerminationDateFromDeclaration", K::Date)};
  changes += checks(App11ChangeFlags());
  // FlagEmployedDuringLeaveEnd is an index here but a check in application 10, and
  // A2ChildFlagStepFamily below differs in the same way. Such names cannot move to the flag list
  // both applications share.
  changes += {a("A2TypeOfBenefit16"), a("FlagEmployedDuringLeaveEnd", K::Index, 0)};
  // These checks are stored with the changes but are not part of App11ChangeFlags, so callers of
  // that list do not see them.
  changes += checks({"FlagInsuranceChange", "FlagEmployedDuringLeaveStart", "A2FlagAgreement1", "A2FlagAgreement53",
                     "A2FlagToOthersAgreementDuringLeave", "A2FlagParentInsured", "A2FlagStepParent"});
  changes += {a("A2ChildFlagStepFamily", K::Index, 0), a("A2FlagForMarritalStatus", K::Check),
              a("A2FlagFather", K::Check), a("A2FlagOtherCircumstances", K::Check), a("A2OtherCircumstances")};
  return {
      cert(),         baseData({a("TypeOfBenefit"), a("DateFromRequest", K::Date)}),
      insured(true),  representative(),
      children(),     e("Declaration", declaration),
      declaredBank(), wholeKept(e("DeclarationChanges", changes)),
      changedBank(),
  };
}

// Builds the empty, opened table for the months of application 10; the caller takes ownership. All
// eight columns are integers.
std::unique_ptr<MemDataSet> sickLeaveMonths()
{
  auto t = std::make_unique<MemDataSet>();
  const std::pair<const char*, const char*> columns[] = {
      {"Ord", "Пореден номер на месец от периода "},
      {"Mesec", "Месец"},
      {"Godina", "Година"},
      {"OtDen", "От ден в месец"},
      {"DoDen", "До ден в месец"},
      {"WorkDay", "Брой работни дни в месеца с право на парично обезщетение"},
      {"WorkHour", "Брой работни часове в месеца с право на парично обезщетение"},
      {"DnRabVr", "Дневно работно време по правоотношението на лицето за месеца в часове"},
  };
  // The field names are plain ASCII, but the labels are Cyrillic and need the UTF-8 conversion.
  for (const auto& [name, label] : columns)
    t->addField(QString::fromLatin1(name), FieldType::Integer)->setDisplayLabel(QString::fromUtf8(label));
  // Opened only after all the fields have been defined, so the caller gets a table that is ready
  // for rows.
  t->open();
  return t;
}

} // namespace Internal::App10And11DocumentsImpl

namespace Internal::App10And11DocumentsImpl {
// The child's flags that open the changes page of both applications.
const QList<const char*>& childChangeFlags()
{
  // Built once, on the first call, and alive until the program ends, so the returned reference can
  // be held. Both public lists start with these nine names, and a change here reaches both
  // applications.
  static const QList<const char*> names = {"A2ChildFlagAdopted",           "A2ChildFlagKindergardenFull",
                                           "A2ChildFlagKindergarden",      "A2ChildFlagKindergardenSchool",
                                           "A2ChildAdoptionStopped",       "A2ChildFlagStepFamilyNot",
                                           "A2ChildFlagMotherhood",        "A2FlagMissingParentsRights",
                                           "A2FlagRestrictedParentsRights"};
  return names;
}
} // namespace Internal::App10And11DocumentsImpl

// The change flags of application 10: the nine shared names followed by eleven of its own. The sum
// is a new list, so the shared one stays unchanged. Calling childChangeFlags() instead of reading
// a global makes sure that list exists before this one is built from it.
const QList<const char*>& App10ChangeFlags()
{
  static const QList<const char*> names =
      Internal::App10And11DocumentsImpl::childChangeFlags() + QList<const char*>{"FlagEmployedDuringLeaveEnd",
                                                                                 "FlagEmployedDuringLeaveStart",
                                                                                 "A2FlagAgreement1",
                                                                                 "A2FlagAgreement2",
                                                                                 "A2FlagToOthersAgreementDuringLeave",
                                                                                 "A2FlagParentInsured",
                                                                                 "A2FlagStepParent",
                                                                                 "A2ChildFlagStepFamily",
                                                                                 "A2FlagForMarritalStatus",
                                                                                 "A2FlagFather",
                                                                                 "A2FlagLeaveForChild"};
  return names;
}

// The change flags of application 11: the nine shared names and A2FlagEmployedDuringLeave. app11
// stores further checks that are left out of this list.
const QList<const char*>& App11ChangeFlags()
{
  static const QList<const char*> names =
      Internal::App10And11DocumentsImpl::childChangeFlags() + QList<const char*>{"A2FlagEmployedDuringLeave"};
  return names;
}

TApp10And11Document::TApp10And11Document(QString rootName, QList<TElementDescription> descriptions)
    : TApplicationDocument(std::move(rootName), std::move(descriptions))
{
  // Both applications describe a Children element with rows, so the table is added here once
  // instead of in each derived class.
  AddChildrenTable(true);
}

// Reads the request type from the insured person's element at each call, so a change in the
// document shows at once. Missing, empty or non-numeric text gives 0, because toInt returns 0 when
// it cannot convert.
int TApp10And11Document::RequestKind() const
{
  return Value(InsuredPath(), QStringLiteral("RequestEGNType")).toInt();
}

// Gives the parent letter for a new child row from the request type: a stored "1" gives M and "2"
// gives F. Any other value, including the 0 of an empty attribute, gives an empty string, so the
// parent is left open instead of guessed.
QString TApp10And11Document::NewChildParent() const
{
  switch (RequestKind()) {
  case 1:
    return QStringLiteral("M");
  case 2:
    return QStringLiteral("F");
  default:
    return QString();
  }
}

TApp10Document::TApp10Document()
    : TApp10And11Document(QStringLiteral("Pril10"), Internal::App10And11DocumentsImpl::app10())
{
  // The base constructors have run by now, so the Children table is added before this one. The
  // name is the one app10 gives for the rows of Declaration/SickLeaveMonths; rename both together.
  AddTable(QStringLiteral("SickLeaveMonths"), Internal::App10And11DocumentsImpl::sickLeaveMonths());
}

// Adds no table of its own, since app11 describes no month rows; the shared constructor already
// adds the one for the children.
TApp11Document::TApp11Document()
    : TApp10And11Document(QStringLiteral("Pril11"), Internal::App10And11DocumentsImpl::app11())
{
}
