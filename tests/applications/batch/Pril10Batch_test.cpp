/*
 * Checks ConvertPril10ToBatch, which turns a stored Pril10 text into a NumberPril10 document, by
 * converting one sample and variants of it. The sample object pairs the stored text with the
 * converter: set() and without() give a changed stored text, and convert() gives a parsed result
 * whose elements are then looked up by path. Element order, single values, repeated rows and
 * children, bank groups and errors are checked apart from each other. Each variant starts from
 * constant text, so the tests share no changing state and can run in any order.
 */
#include "ApplicationsTestSupport.h"
#include "BatchConverters.h"
#include "QorException.h"

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

// Dates are stored as day numbers counted from 30.12.1899 and times as a fraction of a day, so
// 45900 is 31.8.2025 and 0.5 is noon. Several oddities are relied on below: rows with Ord 2, 1, 3,
// a third child under the name Kid, a BirthDate of 0, an FFlagEGN without its mother counterpart,
// and entities in OtherCircumstances. Attributes left out matter as well, because they show what
// the converter writes for a missing value.
const QString kStored10 = QStringLiteral(R"(<Pril10>
  <Cert CodeOperation="1" CertFlag="0" CertDate="45890" DateSaved="45900" TimeSaved="0.5"/>
  <BaseData NumberOfApplication="7" TypeOfBenefit="6" DateFromRequest="45880">
    <InsuredInfo FirstName="Мария" SurName="Петрова" LastName="Иванова" EGN="8001011234" RequestEGNType="0"
                 Area="София" City="София"/>
    <RepresentativeInfo FirstName="Иван" SurName="Георгиев" LastName="Колев" JobPosition="Управител" City="Варна"/>
    <Children FlagTwins="True" TwinsCount="2">
      <Child FirstName="Ана" BirthDate="45000" EGN="2341015678" ChildNumber="1" MFirstName="Мария" FFlagEGN="1"/>
      <Child FirstName="Борис" BirthDate="0" ChildNumber="2"/>
      <Kid FirstName="Вера" ChildNumber="3"/>
    </Children>
  </BaseData>
  <Declaration LeavePermission="True" LeavePermissionReason="5" OrderNumber="12" OrderDate="45870"
               RiskInsured="False" EmploymentType="0" InsuranceRigthsOZM="1" TypeOfIsured="01"
               EGNBulCountTOI="1" DocNumber="3" LegalWorkHours="8" FlagOtherCircumstances="True"
               OtherCircumstances="Отпуск &amp; болничен &lt;юли&gt;" NumberInEmployerRegistry="44">
    <SickLeaveMonths>
      <Row Ord="2" Mesec="7" Godina="2025" OtDen="1" DoDen="31" WorkDay="23" WorkHour="184"/>
      <Row Ord="1" Mesec="6" Godina="2025" OtDen="1" DoDen="30" WorkDay="21" WorkHour="168" DnRabVr="0"/>
      <Row Ord="3" Mesec="8" Godina="2025" OtDen="1" DoDen="29" WorkDay="20" WorkHour="160" DnRabVr="8"/>
    </SickLeaveMonths>
    <Bank BankDeclared="0" FlagForeignBank="True" IBAN="AT611904300234573201" BIC="BKAUATWW" Bank="Bank Austria"
          BankCountryCode="15" BankDocFileName="iban.pdf">QUJD</Bank>
  </Declaration>
  <DeclarationChanges ChildFlagAlive="True" A2FlagAgreement2="1" A2LeavePermissionReasonWork="3">
    <Bank BankAccountChanged="False" FlagForeignBank="True" IBAN="BG80BNBG96611020345678"/>
  </DeclarationChanges>
</Pril10>)");

// Has to stay below kStored10: objects at this level in one source file are initialised in the
// order of their definition, and this one is built from that text.
const BatchSample sample{ConvertPril10ToBatch, kStored10};

// The lists are compared whole, so an extra, missing or moved element fails. They also name
// elements for which the sample stores nothing, such as LeaveStartDate: a missing value must still
// leave its element in place.
TEST(Pril10Batch, ElementsStandInThePartsOrder)
{
  const auto doc = sample.convert(kStored10);
  EXPECT_EQ(doc->name(), QStringLiteral("NumberPril10"));
  EXPECT_EQ(childNames(doc.get()),
            QStringList({"CodeOperation", "NumberOfApplication", "TypeOfBenefit", "DateFromRequest", "Insured",
                         "ChildData", "FlagTwins", "CountTwins", "FlagCertificate", "Certificates1", "Certificates2",
                         "Representative", "DateCertificate", "DateSaved", "TimeSaved"}));
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("Insured"))),
            QStringList({"FirstName", "SurName", "FamilyName", "EGN", "FlagEGN", "RequestEGNType", "InsuredAddress"}));
  // Names are compared letter by letter, so keep the spelling given here and do not align it with
  // the stored text. The sample, for instance, stores TypeOfIsured while the output has
  // TypeOfInsured.
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("Certificates1"))),
            QStringList({"LeavePermission",
                         "LeavePermissionReason",
                         "OrderNumber",
                         "OrderDate",
                         "LeaveStartDate",
                         "LeaveEndDate",
                         "RiskInsured",
                         "EmploymentType",
                         "EploymentDateExpire",
                         "InsuranceRigthsOZM",
                         "DateOfAchievingInsuranceRigthsOZM",
                         "TypeOfInsured",
                         "EGNBulCountTOI",
                         "DocNumber",
                         "InsuranceTerminationDate",
                         "InsuranceStopDate",
                         "LegalWorkHours",
                         "DateChildOutOfHospital",
                         "ChildDateAdoption",
                         "ChildDateAdoptionCourt",
                         "SickLeaveMonths",
                         "FlagOtherCircumstances",
                         "OtherCircumstances",
                         "DateOtherCircumstances",
                         "NumberInEmployerRegistry",
                         "DateInEmployerRegistry",
                         "BankAccountDeclared",
                         "FlagBankAccount",
                         "IBAN",
                         "otherBankData"}));
  // The flags in the middle come from a helper, and the three pieces are joined before comparing,
  // so their place between TerminationDateFromDeclaration and FlagEmployedDuringLeaveEnd is
  // checked too.
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("Certificates2"))),
            QStringList({"ChildFlagAlive", "ChildDeathDate", "TerminationDateFromDeclaration"}) +
                certificates2ChildFlags() +
                QStringList({"FlagEmployedDuringLeaveEnd",
                             "FlagEmployedDuringLeaveStart",
                             "A2FlagAgreement1",
                             "A2FlagAgreement2",
                             "A2FlagToOthersAgreementDuringLeave",
                             "A2FlagParentInsured",
                             "A2FlagStepParent",
                             "A2ChildFlagStepFamily",
                             "A2FlagForMarritalStatus",
                             "A2FlagFather",
                             "A2FlagLeaveForChild",
                             "A2LeavePermissionReason",
                             "A2FlagLeaveForChildWork",
                             "A2LeavePermissionReasonWork",
                             "A2FlagOtherCircumstances",
                             "A2OtherCircumstances",
                             "A2NumberInEmployerRegistry",
                             "A2DateInEmployerRegistry",
                             "BankAccountChanged",
                             "FlagBankAccountChanged",
                             "IBAN_Changed",
                             "otherBankData_Changed"}));
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("Certificates1/otherBankData"))),
            QStringList({"IBAN", "BIC", "BankName", "BankCountryCode", "DocName", "DocData"}));
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("ChildData/BChildDataClass"))),
            QStringList({"ChildFirstName", "ChildSurName", "ChildFamilyName", "ChildBirthDate", "ChildEGN",
                         "ChildFlagEGN", "ChildNumber", "ChildBirthDoc"}));
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("ChildData/BChildDataClass/ChildBirthDoc"))),
            QStringList({"ChildBirthDocNumber", "ChildBirthDocDate", "MotherData", "FatherData"}));
}

TEST(Pril10Batch, ValuesFollowTheirRules)
{
  const auto doc = sample.convert(kStored10);
  // Several rows show what a missing attribute becomes, which depends on the field: FlagEGN turns
  // into 9, EGNPhone stays empty, and A2FlagFather and A2LeavePermissionReason become 0. Stored
  // True and False are written as 1 and 0, and entities are compared in their decoded form.
  const std::pair<const char*, const char*> texts[] = {
      {"CodeOperation", "1"},
      {"NumberOfApplication", "7"},
      {"TypeOfBenefit", "6"},
      {"Insured/FlagEGN", "9"},
      {"Insured/RequestEGNType", "1"},
      {"Insured/InsuredAddress/EGNCity", "София"},
      {"Insured/InsuredAddress/EGNPhone", ""},
      {"FlagTwins", "1"},
      {"CountTwins", "2"},
      {"FlagCertificate", "1"},
      {"Certificates1/LeavePermission", "1"},
      {"Certificates1/LeavePermissionReason", "5"},
      {"Certificates1/RiskInsured", "0"},
      {"Certificates1/EmploymentType", "0"},
      {"Certificates1/InsuranceRigthsOZM", "1"},
      {"Certificates1/OtherCircumstances", "Отпуск & болничен <юли>"},
      {"Certificates1/NumberInEmployerRegistry", "44"},
      {"Certificates2/ChildFlagAlive", "1"},
      {"Certificates2/A2FlagAgreement2", "1"},
      {"Certificates2/A2LeavePermissionReason", "0"},
      {"Certificates2/A2LeavePermissionReasonWork", "3"},
      {"Certificates2/A2FlagFather", "0"},
      {"Representative/Position", "Управител"},
      {"Representative/City", "Варна"},
      {"DateSaved", "31-08-2025"},
      {"TimeSaved", "12:00:00"},
  };
  // The paths are plain ASCII, but the expected values hold Cyrillic letters and must be decoded
  // as UTF-8 to compare equal.
  for (const auto& [path, text] : texts)
    EXPECT_EQ(textAt(doc.get(), QString::fromLatin1(path)), QString::fromUtf8(text)) << path;
  // dateAt() joins day, month and year with dots and without leading zeros: 45880 gives 11.8.2025.
  // A date whose parts are all empty therefore reads as two dots, as for LeaveStartDate, which the
  // sample does not store.
  const std::pair<const char*, const char*> dates[] = {
      {"DateFromRequest", "11.8.2025"}, {"Certificates1/OrderDate", "1.8.2025"}, {"Certificates1/LeaveStartDate", ".."},
      {"DateCertificate", "21.8.2025"}, {"Certificates2/ChildDeathDate", ".."},
  };
  for (const auto& [path, text] : dates)
    EXPECT_EQ(dateAt(doc.get(), QString::fromLatin1(path)), QString::fromLatin1(text)) << path;
}

TEST(Pril10Batch, RequesterKindOfTheStoredIndex)
{
  // An index is normally written plus one: 0, 3 and 6 give 1, 4 and 7. The exceptions are 4 and
  // 12, which both give 9, and 5, which gives 10. A stored -1 and a missing attribute (null here)
  // both give 0.
  const std::pair<const char*, const char*> cases[] = {
      {"3", "4"}, {"12", "9"}, {"5", "10"}, {nullptr, "0"}, {"-1", "0"}, {"4", "9"}, {"6", "7"}, {"0", "1"},
  };
  for (const auto& [stored, written] : cases) {
    SCOPED_TRACE(stored ? stored : "missing");
    const auto doc = sample.convert(sample.set(QStringLiteral("BaseData/InsuredInfo"), "RequestEGNType", stored));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insured/RequestEGNType")), QLatin1String(written));
  }
}

TEST(Pril10Batch, CertFlagPlusOneAndEmploymentCode)
{
  // The flag is written plus one, so -1 gives 0 and 2 gives 3. A missing flag counts as 0 and
  // gives 1, unlike a missing RequestEGNType, which gives 0.
  const std::pair<const char*, const char*> certFlags[] = {{"-1", "0"}, {"0", "1"}, {"2", "3"}, {nullptr, "1"}};
  for (const auto& [stored, written] : certFlags) {
    const auto doc = sample.convert(sample.set(QStringLiteral("Cert"), "CertFlag", stored));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("FlagCertificate")), QLatin1String(written)) << (stored ? stored : "-");
  }
  // Only 0 and 1 are kept; the stored 2 and a missing attribute both become 9.
  const std::pair<const char*, const char*> employment[] = {{"0", "0"}, {"1", "1"}, {"2", "9"}, {nullptr, "9"}};
  for (const auto& [stored, written] : employment) {
    const auto doc = sample.convert(sample.set(QStringLiteral("Declaration"), "EmploymentType", stored));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/EmploymentType")), QLatin1String(written))
        << (stored ? stored : "-");
  }
}

// Missing dates are treated in two ways. DateSaved, TimeSaved and DateFromRequest are written as
// if 0 were stored, which is 30.12.1899 at midnight, while OrderDate keeps its element with empty
// parts. The formats differ as well: DateSaved is a single text with dashes, DateFromRequest has
// separate parts.
TEST(Pril10Batch, MissingSavedAndForcedDatesGiveTheZeroDay)
{
  const auto doc = sample.convert(sample.without(
      {{"Cert", "DateSaved"}, {"Cert", "TimeSaved"}, {"BaseData", "DateFromRequest"}, {"Declaration", "OrderDate"}}));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("DateSaved")), QStringLiteral("30-12-1899"));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("TimeSaved")), QStringLiteral("00:00:00"));
  EXPECT_EQ(dateAt(doc.get(), QStringLiteral("DateFromRequest")), QStringLiteral("30.12.1899"));
  EXPECT_EQ(dateAt(doc.get(), QStringLiteral("Certificates1/OrderDate")), QStringLiteral(".."));
}

TEST(Pril10Batch, SickLeaveMonthRows)
{
  const auto doc = sample.convert(kStored10);
  const QorXmlNode* months = at(doc.get(), QStringLiteral("Certificates1/SickLeaveMonths"));
  ASSERT_TRUE(months);
  const QList<QorXmlNode*> rows = months->childElements();
  // Stops the test here on a wrong count, because the loop below indexes three rows.
  ASSERT_EQ(rows.size(), 3);
  // SickNumber is the stored Ord, in stored order; "0" and a missing DnRabVr are empty.
  const char* const expected[3][8] = {{"2", "7", "2025", "1", "31", "23", "184", ""},
                                      {"1", "6", "2025", "1", "30", "21", "168", ""},
                                      {"3", "8", "2025", "1", "29", "20", "160", "8"}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(childNames(rows[r]), QStringList({"SickNumber", "Month", "Year", "FromDay", "ToDay", "Days", "Hours",
                                                "PersonalLegalWorkHours"}));
    // The name check just above fixes the order of the eight children, so column c stands for the
    // same field in each row.
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(rows[r]->childElements().at(c)->text(), QLatin1String(expected[r][c])) << r << "," << c;
  }

  // Holds just the groups whose absence is an error: BaseData, Children, Declaration and
  // DeclarationChanges. Cert, InsuredInfo and both Bank elements are left out, and the conversion
  // must still succeed.
  const QString withoutRows = QStringLiteral("<Pril10><BaseData><Children/></BaseData><Declaration><SickLeaveMonths/>"
                                             "</Declaration><DeclarationChanges/></Pril10>");
  const auto empty = sample.convert(withoutRows);
  const QorXmlNode* one = at(empty.get(), QStringLiteral("Certificates1/SickLeaveMonths"));
  ASSERT_TRUE(one);
  // A group that is present but has no rows yields one blank row with all eight elements, not an
  // empty list.
  ASSERT_EQ(one->childElements().size(), 1);
  EXPECT_EQ(childNames(one->childElements().first()).size(), 8);
  for (const QorXmlNode* c : one->childElements().first()->childElements())
    EXPECT_TRUE(c->text().isEmpty() && c->childElements().isEmpty()) << c->name().toStdString();

  // With the group itself gone, SickLeaveMonths is still written but has no row at all, so the
  // converter must tell an absent group from an empty one.
  const auto absent = sample.convert(changed(kStored10, QStringLiteral("Declaration/SickLeaveMonths")));
  const QorXmlNode* none = at(absent.get(), QStringLiteral("Certificates1/SickLeaveMonths"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->childElements().isEmpty());
}

// Each element under Children counts as a child, whatever its name, and the stored order is kept.
// The Kid element must therefore come out third, like any Child.
TEST(Pril10Batch, ChildrenInStoredOrderWhateverTheirName)
{
  const auto doc = sample.convert(kStored10);
  const QorXmlNode* data = at(doc.get(), QStringLiteral("ChildData"));
  ASSERT_TRUE(data);
  QStringList names;
  for (const QorXmlNode* c : data->childElements())
    names << textAt(c, QStringLiteral("ChildFirstName")) + QLatin1Char('/') + textAt(c, QStringLiteral("ChildNumber"));
  EXPECT_EQ(names, QStringList({"Ана/1", "Борис/2", "Вера/3"}));
  const QorXmlNode* first = data->childElements().first();
  EXPECT_EQ(dateAt(first, QStringLiteral("ChildBirthDate")), QStringLiteral("15.3.2023"));
  EXPECT_EQ(textAt(first, QStringLiteral("ChildBirthDoc/MotherData/FirstName")), QStringLiteral("Мария"));
  // The sample stores FFlagEGN as 1 and has no flag for the mother. The missing one becomes 9,
  // which also shows that the two parents' flags are not mixed up.
  EXPECT_EQ(textAt(first, QStringLiteral("ChildBirthDoc/MotherData/FlagEGN")), QStringLiteral("9"));
  EXPECT_EQ(textAt(first, QStringLiteral("ChildBirthDoc/FatherData/FlagEGN")), QStringLiteral("1"));
  // A stored BirthDate of 0 gives empty parts here and not 30.12.1899, the day that 0 would
  // otherwise mean.
  EXPECT_EQ(dateAt(data->childElements().at(1), QStringLiteral("ChildBirthDate")), QStringLiteral(".."));

  // Each call takes out one element, so the two Child elements need two calls and Kid a third.
  // Children itself has to stay, since its absence is an error; ChildData is then written without
  // content.
  QString noChildren = kStored10;
  noChildren = changed(noChildren, QStringLiteral("BaseData/Children/Child"));
  noChildren = changed(noChildren, QStringLiteral("BaseData/Children/Child"));
  noChildren = changed(noChildren, QStringLiteral("BaseData/Children/Kid"));
  const auto empty = sample.convert(noChildren);
  ASSERT_TRUE(at(empty.get(), QStringLiteral("ChildData")));
  EXPECT_TRUE(at(empty.get(), QStringLiteral("ChildData"))->childElements().isEmpty());
}

// Covers three rules that work side by side: how BankDeclared is written, how it combines with
// FlagForeignBank into FlagBankAccount, and when the otherBankData group is filled.
TEST(Pril10Batch, BankFlagsAndForeignBankGroup)
{
  struct Case {
    const char* declared; // null: missing
    const char* foreign;
    const char* country; // null: missing
    const char* declaredText;
    const char* flag;
    bool filled;
    const char* countryText;
  };
  // A BankDeclared of 1 makes FlagBankAccount 9 whatever the foreign flag says; otherwise the
  // foreign flag is written as 1 or 0. So "1" with True gives 9, while "0" with True gives 1.
  // BankDeclared itself becomes 9 when it is -1 or missing.
  const Case cases[] = {
      {"1", "True", "15", "1", "9", true, "15"}, {"1", "False", "15", "1", "9", false, "15"},
      {"0", "True", "15", "0", "1", true, "15"}, {"0", "False", nullptr, "0", "0", false, "0"},
      {"-1", "True", "", "9", "1", true, ""},    {nullptr, "False", "15", "9", "0", false, "15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declared ? c.declared : "missing") + "/" + c.foreign);
    QString text = sample.set(QStringLiteral("Declaration/Bank"), "BankDeclared", c.declared);
    // The text changed so far is handed on as the last argument, so that the three edits add up in
    // one document.
    text = sample.set(QStringLiteral("Declaration/Bank"), "FlagForeignBank", c.foreign, text);
    text = sample.set(QStringLiteral("Declaration/Bank"), "BankCountryCode", c.country, text);
    const auto doc = sample.convert(text);
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/BankAccountDeclared")), QLatin1String(c.declaredText));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/FlagBankAccount")), QLatin1String(c.flag));
    // The plain IBAN is written in each case, for a foreign bank or not; only its copy in
    // otherBankData depends on the foreign flag.
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/IBAN")), QStringLiteral("AT611904300234573201"));
    const QorXmlNode* other = at(doc.get(), QStringLiteral("Certificates1/otherBankData"));
    ASSERT_TRUE(other);
    const QStringList filled = {
        "AT611904300234573201", "BKAUATWW", "Bank Austria", QString::fromLatin1(c.countryText), "iban.pdf", "QUJD"};
    for (int i = 0; i < 6; ++i) {
      // Index 3 is BankCountryCode, the one element of the group that does not depend on the
      // foreign flag. For a bank that is not foreign, 15 is still written, a missing code becomes
      // 0, and an empty code stays empty.
      const bool always = i == 3;
      EXPECT_EQ(other->childElements().at(i)->text(), c.filled || always ? filled[i] : QString())
          << other->childElements().at(i)->name().toStdString();
    }
  }
}

TEST(Pril10Batch, ChangedBankFlag)
{
  struct Case {
    const char* changedFlag;
    const char* foreign;
    const char* changedText;
    const char* flag;
    const char* iban;
  };
  // Here a flag of False gives the 9: an unchanged account hides the foreign flag, and a changed
  // one shows it as 1 or 0. The IBAN in the group follows the foreign flag alone, so the first
  // case has a 9 and still a filled IBAN.
  const Case cases[] = {{"False", "True", "0", "9", "BG80BNBG96611020345678"},
                        {"True", "True", "1", "1", "BG80BNBG96611020345678"},
                        {"True", "False", "1", "0", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.changedFlag) + "/" + c.foreign);
    QString text = sample.set(QStringLiteral("DeclarationChanges/Bank"), "BankAccountChanged", c.changedFlag);
    text = sample.set(QStringLiteral("DeclarationChanges/Bank"), "FlagForeignBank", c.foreign, text);
    const auto doc = sample.convert(text);
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates2/BankAccountChanged")), QLatin1String(c.changedText));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates2/FlagBankAccountChanged")), QLatin1String(c.flag));
    // Written even when BankAccountChanged is False; the converter does not drop the stored number
    // in that case.
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates2/IBAN_Changed")),
              QStringLiteral("BG80BNBG96611020345678"));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates2/otherBankData_Changed/IBAN")), QLatin1String(c.iban));
    // The sample's changed bank stores no country code, so the default 0 appears in all three
    // cases, whether the rest of the group is filled or not.
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates2/otherBankData_Changed/BankCountryCode")),
              QStringLiteral("0"));
  }
}

TEST(Pril10Batch, MissingRequiredGroupGivesTheErrorAndNoOutput)
{
  // The second column is the name expected in the message, which is the last step of the path:
  // taking out BaseData/Children must report Children, not BaseData.
  const std::pair<const char*, const char*> cases[] = {{"Declaration", "Declaration"},
                                                       {"DeclarationChanges", "DeclarationChanges"},
                                                       {"BaseData/Children", "Children"},
                                                       {"BaseData", "BaseData"}};
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    // The marker survives only if the converter throws before it returns, as the assignment below
    // is then never carried out. A returned text, even an empty one, would replace it.
    QString out = QStringLiteral("untouched");
    QString message;
    try {
      out = ConvertPril10ToBatch(changed(kStored10, QString::fromLatin1(path)));
    } catch (const EQorException& e) {
      message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("Липсва елемент „%1“ в приложение 10.").arg(QLatin1String(name)));
    EXPECT_EQ(out, QStringLiteral("untouched"));
  }
}

// A value that cannot be read must stop the conversion with a message naming the attribute, so
// that the user can find it in a long document.
TEST(Pril10Batch, UnreadableFlagOrNumberNamesItsAttribute)
{
  // An empty CertFlag is an error although a missing one counts as 0. OrderDate has to be a day
  // number, so a written-out date such as 1.8.2025 is refused. The null in the last case takes Ord
  // away, which must pass because Ord is carried over as text.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Declaration", "LeavePermission", "да"},
      {"BaseData/InsuredInfo", "RequestEGNType", "майка"},
      {"Cert", "CertFlag", ""},
      {"Declaration", "OrderDate", "1.8.2025"},
      {"Declaration/SickLeaveMonths/Row", "Ord", nullptr}, // not read as a number: no error
  };
  for (const auto& [path, attr, value] : cases) {
    SCOPED_TRACE(attr);
    QString message;
    try {
      ConvertPril10ToBatch(sample.set(QString::fromLatin1(path), attr, value));
    } catch (const EQorException& e) {
      message = e.message();
    }
    // The message is empty if nothing was thrown, so the first branch also fails when an expected
    // error does not come.
    if (value)
      EXPECT_TRUE(message.contains(QStringLiteral("„%1“").arg(QLatin1String(attr)))) << message.toStdString();
    else
      EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  }
}

// Empty input is answered before the required groups are looked for; otherwise it would end in the
// error for a missing group.
TEST(Pril10Batch, EmptyTextGivesEmptyText)
{
  EXPECT_EQ(ConvertPril10ToBatch(QString()), QString());
}

} // namespace
