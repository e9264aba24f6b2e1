#include "App9Document.h"

#include "MemDataSet.h"
#include "Nomenclatures.h"
#include "QorXmlNode.h"
#include "StoredValues.h"

#include <QFileInfo>

namespace Internal::App9DocumentImpl {

using K = TStoredValueKind;

TStoredAttrSpec a(const char* name, K kind = K::Text, int defaultIndex = 0, const char* defaultText = "")
{
  return TStoredAttrSpec{QString::fromLatin1(name), kind, defaultIndex, QString::fromLatin1(defaultText)};
}

TElementDescription e(const char* path, QList<TStoredAttrSpec> attrs, TElementContent content = TElementContent::None,
               const char* table = "", const char* rowName = "")
{
  return TElementDescription{QString::fromLatin1(path), std::move(attrs), content, QString::fromLatin1(table),
                      QString::fromLatin1(rowName)};
}

QList<TElementDescription> descriptions()
{
  const QList<TStoredAttrSpec> bankTail = {
      a("IBAN"),           a("BIC"), a("Bank"), a("FlagForeignBank", K::Check), a("BankCountryCode", K::Text, 0, "0"),
      a("BankDocFileName")};
  QList<TStoredAttrSpec> declBank = {a("BankDeclared", K::Index, -1)};
  declBank += bankTail;
  QList<TStoredAttrSpec> changesBank = {a("BankAccountChanged", K::Check)};
  changesBank += bankTail;
  return {
      e("Cert", {a("CodeOperation", K::Index), a("CertFlag", K::Index), a("CertDate", K::Date)}),
      e("BaseData/BL", {a("Number"), a("Date", K::Date), a("FromDate", K::Date), a("ToDate", K::Date)}),
      e("BaseData/InsuredInfo",
        {a("FirstName"), a("SurName"), a("LastName"), a("FlagEGN", K::IdKind), a("EGN"), a("Area"), a("Municipality"),
         a("City"), a("PostCode"), a("Address"), a("Phone"), a("CellPhone"), a("Email")}),
      e("BaseData/RepresentativeInfo", {a("FirstName"), a("SurName"), a("LastName"), a("City"), a("JobPosition")}),
      e("Declaration/Data1",
        {a("RiskInsured", K::Check), a("EmploymentType", K::Index, 2), a("EmploymentDateExpire", K::Date),
         a("SelfEmploymentType", K::Index, 2), a("SelfEmploymentDateExpire", K::Date), a("SixMonthsInsurance", K::Tri),
         a("DateOfAchievingInsuranceRights", K::Date), a("InsuranceRightsOZM", K::Tri),
         a("DateOfAchievingInsuranceRightsOZM", K::Date), a("TypeOfIsured"), a("DogsCount"), a("DogPorN"),
         a("InsuranceTerminationDate", K::Date), a("InsuranceStopDate", K::Date)}),
      e("Declaration/WorkDayHours", {}, TElementContent::Rows, "WorkDayHours", "Row"),
      e("Declaration/Disability",
        {a("Flag", K::Check), a("FromDate", K::Date), a("ToDate", K::Date), a("DocNumber"), a("DocDate", K::Date),
         a("FlagSalaryBegin", K::Check), a("SalaryMeasureBegin", K::Index), a("ValueSalaryBegin"),
         a("FlagSalaryEnd", K::Check), a("SalaryMeasureEnd", K::Index), a("ValueSalaryEnd")}),
      e("Declaration/Anketa", {a("Flag", K::Check), a("Number"), a("Date", K::Date), a("Code")},
        TElementContent::MonthList, "AnketaMonths"),
      e("Declaration/Otp", {a("Flag", K::Check), a("DocNumber"), a("DocDate", K::Date)}, TElementContent::MonthList,
        "OtpMonths"),
      e("Declaration/Children",
        {a("FlagChildren", K::Check), a("FlagTwins", K::Check), a("TwinsCount"), a("ChildAlive", K::Check),
         a("ChildNotAdopted", K::Check), a("ChildKindergarden", K::Check), a("ChildFlagMotherhood", K::Check),
         a("ChildFlagStepFamily", K::Check), a("MissingParentsRights", K::Check),
         a("RestrictedParentsRights", K::Check), a("StepParent", K::Check), a("ChildFlagStepFamilyStopped", K::Check)},
        TElementContent::Rows, "Children", "Child"),
      e("Declaration/OtherCircumstances", {a("Flag", K::Check), a("Description"), a("Date", K::Date)}),
      e("Declaration/BLInEmplReg", {a("Number"), a("Date", K::Date)}),
      e("Declaration/Bank", declBank, TElementContent::BankText, "DeclarationBank"),
      e("DeclarationChanges/Data1",
        {a("InsuredIsDead", K::Check), a("DeathDate", K::Date), a("InsuranceTerminationDate", K::Date)}),
      e("DeclarationChanges/Otp", {a("Flag", K::Check), a("DocNumber"), a("DocDate", K::Date)},
        TElementContent::MonthList, "ChangesOtpMonths"),
      e("DeclarationChanges/Children",
        {a("DeadChild", K::Check), a("ChildDeathDate", K::Date), a("TerminationDateFromDeclaration", K::Date),
         a("ChildAdopted", K::Check), a("ChildKinderGarden", K::Check), a("A2ChildFlagMotherhood", K::Check),
         a("A2ChildFlagStepFamily", K::Check), a("MissingParentsRights", K::Check),
         a("RestrictedParentsRights", K::Check), a("StepParent", K::Check), a("A2ChildFlagStepFamilyStopped", K::Check),
         a("FamilyMemberIsDead", K::Check), a("FamilyMemberDeathDate", K::Date)}),
      e("DeclarationChanges/OtherCircumstances", {a("Flag", K::Check), a("Description"), a("Date", K::Date)}),
      e("DeclarationChanges/EmplReg", {a("Number"), a("Date", K::Date)}),
      e("DeclarationChanges/Bank", changesBank, TElementContent::BankText, "ChangesBank"),
  };
}

std::unique_ptr<MemDataSet> workDayHours()
{
  auto t = std::make_unique<MemDataSet>();
  for (const char* n : {"Mesec", "Godina", "OtDen", "DoDen", "WorkDay", "WorkHour", "DnRabVr"})
    t->addField(QString::fromLatin1(n), FieldType::Integer);
  t->open();
  return t;
}

std::unique_ptr<MemDataSet> children()
{
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("ID"), FieldType::Integer);
  const struct {
    const char* name;
    FieldType type;
  } columns[] = {
      {"FirstName", FieldType::WideString},    {"SurName", FieldType::WideString},
      {"LastName", FieldType::WideString},     {"BirthDate", FieldType::Date},
      {"EGN", FieldType::WideString},          {"FlagEGN", FieldType::Integer},
      {"FlagEGNName", FieldType::WideString},  {"BirthDocNumber", FieldType::WideString},
      {"BirthDocDate", FieldType::Date},       {"MFirstName", FieldType::WideString},
      {"MSurName", FieldType::WideString},     {"MLastName", FieldType::WideString},
      {"MEGN", FieldType::WideString},         {"MFlagEGN", FieldType::Integer},
      {"MFlagEGNName", FieldType::WideString}, {"FFirstName", FieldType::WideString},
      {"FSurName", FieldType::WideString},     {"FLastName", FieldType::WideString},
      {"FEGN", FieldType::WideString},         {"FFlagEGN", FieldType::Integer},
      {"FFlagEGNName", FieldType::WideString},
  };
  for (const auto& c : columns)
    t->addField(QString::fromLatin1(c.name), c.type, c.type == FieldType::WideString ? 100 : 0);
  t->open();
  return t;
}

} // namespace Internal::App9DocumentImpl

TApp9Document::TApp9Document() : TApplicationDocument(QStringLiteral("Pril9"), Internal::App9DocumentImpl::descriptions())
{
  using namespace Internal::App9DocumentImpl;
  AddTable(QStringLiteral("WorkDayHours"), workDayHours());
  MemDataSet* kids = AddTable(QStringLiteral("Children"), children());
  kids->events.onNewRecord = [this](DataSet& t) {
    const QString insured = QStringLiteral("BaseData/InsuredInfo");
    t.fieldByName(QStringLiteral("ID"))->setAsInteger(nextChildId_);
    for (const char* name : {"FirstName", "SurName", "LastName", "EGN"})
      t.fieldByName(QStringLiteral("M") + QString::fromLatin1(name))
          ->setAsString(Value(insured, QString::fromLatin1(name)).toString());
    const bool egn = Value(insured, QStringLiteral("FlagEGN")).toInt() == 0;
    t.fieldByName(QStringLiteral("MFlagEGN"))->setAsInteger(egn ? 0 : 2);
    t.fieldByName(QStringLiteral("MFlagEGNName"))
        ->setAsString(egn ? QStringLiteral("ЕГН") : QStringLiteral("ЛНЧ или СлН"));
  };
  // IDs stay unique: the next one is above every ID posted so far.
  kids->events.afterPost = [this](DataSet& t) {
    nextChildId_ = qMax(nextChildId_, t.fieldByName(QStringLiteral("ID"))->asInteger() + 1);
  };
  AddTable(QStringLiteral("AnketaMonths"), NewMonthTable(true));
  AddTable(QStringLiteral("OtpMonths"), NewMonthTable(false));
  AddTable(QStringLiteral("ChangesOtpMonths"), NewMonthTable(false));
}

int TApp9Document::NextChildId() const
{
  return nextChildId_;
}

void TApp9Document::AfterElementRead(const TElementDescription& description, const QorXmlNode*)
{
  // A bank known by its BIC gets its name when none was stored.
  if (description.path != QLatin1String("Declaration/Bank"))
    return;
  if (!Value(description.path, QStringLiteral("Bank")).toString().isEmpty())
    return;
  QString name;
  if (BankNameByBIC(Value(description.path, QStringLiteral("BIC")).toString(), name))
    SetValue(description.path, QStringLiteral("Bank"), name);
}

void TApp9Document::AttachBankDocument(int page, const QString& fileName)
{
  const QString base64 = AttachmentFromFile(fileName);
  const QString path = page == 2 ? QStringLiteral("DeclarationChanges/Bank") : QStringLiteral("Declaration/Bank");
  SetAttachment(page == 2 ? QStringLiteral("ChangesBank") : QStringLiteral("DeclarationBank"), base64);
  SetValue(path, QStringLiteral("BankDocFileName"), QFileInfo(fileName).fileName());
}

TLoadOutcome TApp9Document::Synchronise(const QString& baseXml, QString* error)
{
  // The base is read over a copy of the current contents, so that an element
  // the base lacks leaves its fields as they are; then only the refreshed
  // fields are taken over.
  TApp9Document fresh;
  fresh.LoadFromXML(SaveToXML(false));
  const TLoadOutcome outcome = fresh.LoadFromXML(baseXml, error);
  if (outcome != TLoadOutcome::Loaded)
    return outcome;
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
  // stays unless the base says Yes.
  const QString data1 = QStringLiteral("Declaration/Data1");
  const QString six = QStringLiteral("SixMonthsInsurance");
  const int oldSix = Value(data1, six).toInt();
  SetValue(data1, six, fresh.Value(data1, six).toInt() == 1 ? 1 : (oldSix == 0 ? 0 : 9));
  take("Declaration/BLInEmplReg", {"Number", "Date"});
  take("Declaration/Bank", {"BankDeclared", "IBAN", "BIC", "Bank"});
  MemDataSet* hours = Table(QStringLiteral("WorkDayHours"));
  hours->emptyTable();
  hours->loadFromDataSet(*fresh.Table(QStringLiteral("WorkDayHours")), MemDataSet::LoadRecords);
  hours->first();
  return outcome;
}
