/*
 * Describes application 9 as data and lets the base class do the storing. The list of element
 * descriptions names each path, its attributes with their kind and default, and the table or
 * attachment that goes with it; the constructor hands the list to TApplicationDocument and then
 * adds the tables under the names the list uses. Saving and loading walk that list, so a field
 * absent from it is neither written nor read. Synchronising is done here instead of by the base
 * class: the base document is loaded into a second document and chosen fields are copied from
 * there.
 */
#include "App9Document.h"

#include "MemDataSet.h"
#include "Nomenclatures.h"
#include "QorXmlNode.h"
#include "StoredValues.h"

namespace Internal::App9DocumentImpl {

using K = TStoredValueKind;

// Shortens the attribute rules below: a bare name is a text attribute with an empty default, while
// the other kinds are given explicitly. The index default counts for the kinds that use one, such
// as 2 for EmploymentType.
TStoredAttrRule a(const char* name, K kind = K::Text, int defaultIndex = 0, const char* defaultText = "")
{
  return StoredAttr(name, kind, defaultIndex, defaultText);
}

// The paths and attribute names are the keys for Value and SetValue as well as the names in the
// stored XML. Renaming one here therefore changes the document and must be matched in Synchronise,
// where an unknown name throws.
QList<TElementDescription> descriptions()
{
  // Both bank elements end in these same attributes and differ just in the one put before them: an
  // index that reads as -1 when missing on the declaration, a check box on the changes page.
  const QList<TStoredAttrRule> bankTail = {
      a("IBAN"),           a("BIC"), a("Bank"), a("FlagForeignBank", K::Check), a("BankCountryCode", K::Text, 0, "0"),
      a("BankDocFileName")};
  QList<TStoredAttrRule> declBank = {a("BankDeclared", K::Index, -1)};
  declBank += bankTail;
  QList<TStoredAttrRule> changesBank = {a("BankAccountChanged", K::Check)};
  changesBank += bankTail;
  // The order is that of the saved elements, since saving appends each path as it comes. Paths
  // with a common first step share that parent: Declaration/Data1 creates Declaration, and
  // Declaration/Bank is then added to it.
  return {
      CertDescription(),
      ElementDescription("BaseData/BL",
                         {a("Number"), a("Date", K::Date), a("FromDate", K::Date), a("ToDate", K::Date)}),
      ElementDescription("BaseData/InsuredInfo",
                         {a("FirstName"), a("SurName"), a("LastName"), a("FlagEGN", K::IdKind, -1), a("EGN"), a("Area"),
                          a("Municipality"), a("City"), a("PostCode"), a("Address"), a("Phone"), a("CellPhone"),
                          a("Email")}),
      ElementDescription("BaseData/RepresentativeInfo",
                         {a("FirstName"), a("SurName"), a("LastName"), a("City"), a("JobPosition")}),
      ElementDescription("Declaration/Data1",
                         {a("RiskInsured", K::Check), a("EmploymentType", K::Index, 2),
                          a("EmploymentDateExpire", K::Date), a("SelfEmploymentType", K::Index, 2),
                          a("SelfEmploymentDateExpire", K::Date), a("SixMonthsInsurance", K::Tri),
                          a("DateOfAchievingInsuranceRights", K::Date), a("InsuranceRightsOZM", K::Tri),
                          a("DateOfAchievingInsuranceRightsOZM", K::Date), a("TypeOfIsured"), a("DogsCount"),
                          a("DogPorN"), a("InsuranceTerminationDate", K::Date), a("InsuranceStopDate", K::Date)}),
      ElementDescription("Declaration/WorkDayHours", {}, TElementContent::Rows, "WorkDayHours", "Row"),
      ElementDescription("Declaration/Disability",
                         {a("Flag", K::Check), a("FromDate", K::Date), a("ToDate", K::Date), a("DocNumber"),
                          a("DocDate", K::Date), a("FlagSalaryBegin", K::Check), a("SalaryMeasureBegin", K::Index),
                          a("ValueSalaryBegin"), a("FlagSalaryEnd", K::Check), a("SalaryMeasureEnd", K::Index),
                          a("ValueSalaryEnd")}),
      ElementDescription("Declaration/Anketa", {a("Flag", K::Check), a("Number"), a("Date", K::Date), a("Code")},
                         TElementContent::MonthList, "AnketaMonths"),
      ElementDescription("Declaration/Otp", {a("Flag", K::Check), a("DocNumber"), a("DocDate", K::Date)},
                         TElementContent::MonthList, "OtpMonths"),
      ElementDescription("Declaration/Children",
                         {a("FlagChildren", K::Check), a("FlagTwins", K::Check), a("TwinsCount"),
                          a("ChildAlive", K::Check), a("ChildNotAdopted", K::Check), a("ChildKindergarden", K::Check),
                          a("ChildFlagMotherhood", K::Check), a("ChildFlagStepFamily", K::Check),
                          a("MissingParentsRights", K::Check), a("RestrictedParentsRights", K::Check),
                          a("StepParent", K::Check), a("ChildFlagStepFamilyStopped", K::Check)},
                         TElementContent::Rows, "Children", "Child"),
      ElementDescription("Declaration/OtherCircumstances", {a("Flag", K::Check), a("Description"), a("Date", K::Date)}),
      ElementDescription("Declaration/BLInEmplReg", {a("Number"), a("Date", K::Date)}),
      ElementDescription("Declaration/Bank", declBank, TElementContent::BankText, "DeclarationBank"),
      ElementDescription("DeclarationChanges/Data1", {a("InsuredIsDead", K::Check), a("DeathDate", K::Date),
                                                      a("InsuranceTerminationDate", K::Date)}),
      ElementDescription("DeclarationChanges/Otp", {a("Flag", K::Check), a("DocNumber"), a("DocDate", K::Date)},
                         TElementContent::MonthList, "ChangesOtpMonths"),
      ElementDescription("DeclarationChanges/Children",
                         {a("DeadChild", K::Check), a("ChildDeathDate", K::Date),
                          a("TerminationDateFromDeclaration", K::Date), a("ChildAdopted", K::Check),
                          a("ChildKinderGarden", K::Check), a("A2ChildFlagMotherhood", K::Check),
                          a("A2ChildFlagStepFamily", K::Check), a("MissingParentsRights", K::Check),
                          a("RestrictedParentsRights", K::Check), a("StepParent", K::Check),
                          a("A2ChildFlagStepFamilyStopped", K::Check), a("FamilyMemberIsDead", K::Check),
                          a("FamilyMemberDeathDate", K::Date)}),
      ElementDescription("DeclarationChanges/OtherCircumstances",
                         {a("Flag", K::Check), a("Description"), a("Date", K::Date)}),
      ElementDescription("DeclarationChanges/EmplReg", {a("Number"), a("Date", K::Date)}),
      ElementDescription("DeclarationChanges/Bank", changesBank, TElementContent::BankText, "ChangesBank"),
  };
}

// Builds the table open and empty, ready for readRows to fill. The column names double as the
// attribute names of each stored Row, so they belong to the document format; the labels are for
// display.
std::unique_ptr<MemDataSet> workDayHours()
{
  auto t = std::make_unique<MemDataSet>();
  const std::pair<const char*, const char*> columns[] = {
      {"Mesec", "За месец"},  {"Godina", "Година"},       {"OtDen", "От ден"},         {"DoDen", "До ден включително"},
      {"WorkDay", "Раб. дни"}, {"WorkHour", "Раб. часове"}, {"DnRabVr", "Дн.раб.вр."},
  };
  for (const auto& [name, label] : columns)
    t->addField(QString::fromLatin1(name), FieldType::Integer)->setDisplayLabel(QString::fromUtf8(label));
  t->open();
  return t;
}

} // namespace Internal::App9DocumentImpl

// The base constructor needs just the attribute rules, so the tables can follow in the body. Each
// name must equal the table name in its description, because Table throws on a name it can't find
// when the document is saved or loaded. The children come without ChildNumber, and the Anketa
// months are the ones with WorkHour.
TApp9Document::TApp9Document()
    : TApplicationDocument(QStringLiteral("Pril9"), Internal::App9DocumentImpl::descriptions())
{
  using namespace Internal::App9DocumentImpl;
  AddTable(QStringLiteral("WorkDayHours"), workDayHours());
  AddChildrenTable(false);
  AddTable(QStringLiteral("AnketaMonths"), NewMonthTable(true));
  AddTable(QStringLiteral("OtpMonths"), NewMonthTable(false));
  AddTable(QStringLiteral("ChangesOtpMonths"), NewMonthTable(false));
}

TLoadOutcome TApp9Document::Synchronise(const QString& baseXml, QString* error)
{
  // The base is read over a copy of the current contents, so that an element
  // the base lacks leaves its fields as they are; then only the refreshed
  // fields are taken over.
  TApp9Document fresh;
  // Saved without a new stamp, so the copy keeps the stored date and time of saving.
  fresh.LoadFromXML(SaveToXML(false));
  const TLoadOutcome outcome = fresh.LoadFromXML(baseXml, error);
  // Up to here the changes went into the copy alone. An empty, wrong or failing base document thus
  // leaves this one as it was.
  if (outcome != TLoadOutcome::Loaded)
    return outcome;
  // Copies the named values from the reloaded copy. Both Value and SetValue throw on a name the
  // descriptions lack, so a misspelt attribute shows at the first synchronising.
  const auto take = [&](const char* path, std::initializer_list<const char*> attrs) {
    for (const char* attr : attrs)
      SetValue(QString::fromLatin1(path), QString::fromLatin1(attr),
               fresh.Value(QString::fromLatin1(path), QString::fromLatin1(attr)));
  };
  take("BaseData/BL", {"Number", "Date", "FromDate", "ToDate"});
  take("BaseData/InsuredInfo",
       {"FirstName", "SurName", "LastName", "FlagEGN", "EGN", "City", "Address", "Area", "Municipality", "PostCode"});
  take("BaseData/RepresentativeInfo", {"FirstName", "SurName", "LastName", "City", "JobPosition"});
  take("Declaration/Data1",
       {"RiskInsured", "DateOfAchievingInsuranceRights", "InsuranceRightsOZM", "DateOfAchievingInsuranceRightsOZM",
        "TypeOfIsured", "DogsCount", "DogPorN", "EmploymentType", "EmploymentDateExpire", "InsuranceTerminationDate"});
  // Only the Yes option of the six-month question is refreshed; a No answer
  // (or a stored answer the options lack) stays unless the base says Yes.
  const QString data1 = QStringLiteral("Declaration/Data1");
  const QString six = QStringLiteral("SixMonthsInsurance");
  const int oldSix = Value(data1, six).toInt();
  // With 1 for Yes, a base of 1 gives 1 whatever was there. Otherwise an old 1 becomes 9, the
  // value of a missing answer, and an old 0 stays 0 even if the base holds 9.
  SetValue(data1, six, fresh.Value(data1, six).toInt() == 1 ? 1 : (oldSix == 1 ? 9 : oldSix));
  take("Declaration/BLInEmplReg", {"Number", "Date"});
  // The foreign-bank flag, the country code and the document's file name are left out and so keep
  // the user's values. Bank may be a name looked up from the BIC, as loading the copy fills in an
  // empty one.
  take("Declaration/Bank", {"BankDeclared", "IBAN", "BIC", "Bank"});
  MemDataSet* hours = Table(QStringLiteral("WorkDayHours"));
  // Emptied first so that the rows replace the old ones instead of joining them. If the base has
  // no such element, the copy still holds the rows it was given from this document, and they come
  // back.
  hours->emptyTable();
  hours->loadFromDataSet(*fresh.Table(QStringLiteral("WorkDayHours")), MemDataSet::LoadRecords);
  hours->first();
  return outcome;
}
