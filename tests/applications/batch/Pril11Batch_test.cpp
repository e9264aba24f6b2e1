/*
 * Checks ConvertPril11ToBatch against one stored application, looking at the order of the written
 * elements, their values and the errors for missing groups. The tests start from the same constant
 * text, change or drop an attribute or a group in it, convert the result and read the new tree by
 * slash-separated paths. Recoded values are checked through small tables that pair the stored text
 * with the written one, where a null stored value stands for a missing attribute. The shared
 * constants are not modified, so the tests do not depend on their running order.
 */
#include "ApplicationsTestSupport.h"
#include "BatchConverters.h"
#include "QorException.h"

#include <gtest/gtest.h>

using namespace AppTest;

namespace Pril11BatchTest {

// Dates are stored as day numbers counted from 30.12.1899, so 45000 is 15.3.2023 and 45880 is
// 11.8.2025. Times are fractions of a day with a decimal comma here, so 0,25 is 06:00:00.
// Attributes left out on purpose matter as much as those present: SurName, CountTwins and
// StepParentStartDate have no stored value, yet the tests expect their elements. Changing a value
// here means changing the expected texts in ValuesFollowTheirRules as well.
const QString kStored11 = QStringLiteral(R"(<Pril11>
  <Cert CodeOperation="0" CertFlag="1" CertDate="45890" DateSaved="45900" TimeSaved="0,25"/>
  <BaseData TypeOfBenefit="6" DateFromRequest="45880">
    <InsuredInfo FirstName="Мария" EGN="8001011234" FlagEGN="0" SelfEmplActivity="3" RequestEGNType="1"/>
    <RepresentativeInfo FirstName="Иван" JobPosition="Управител"/>
    <Children FlagTwins="False">
      <Child FirstName="Ана" BirthDate="45000" ChildNumber="1"/>
    </Children>
  </BaseData>
  <Declaration SelfEmplRiskInsurance="True" SelfEmploymentType="1" SelfEmplInsuranceForRiskOZM="False"
               SelfEmplDateOfAchieving="45000" TypeOfIsured="12" InsuranceTermination="1"
               InsuranceDateTermination="45870" ChildFlagStepFamily="2" TypeOfBenefit16="4" MotherLKKProtokol="1"
               StepParentEndDate="45880" FlagOtherCircumstances="False">
    <Bank BankDeclared="0" FlagForeignBank="False" IBAN="BG80BNBG96611020345678"/>
  </Declaration>
  <DeclarationChanges ChildFlagAlive="False" FlagEmployedDuringLeaveEnd="1" FlagInsuranceChange="True"
                      A2TypeOfBenefit16="2" A2FlagAgreement53="True">
    <Bank BankAccountChanged="True" FlagForeignBank="True" IBAN="DE89370400440532013000" BIC="COBADEFFXXX"
          Bank="Commerzbank" BankCountryCode="01" BankDocFileName="a.pdf">QQ==</Bank>
  </DeclarationChanges>
</Pril11>)");

// Must stay below kStored11: objects at namespace scope in one source file are initialised from
// top to bottom, and this one takes the text while it is being built.
const BatchSample sample{ConvertPril11ToBatch, kStored11};

// The lists are compared whole, so an added, missing, renamed or moved child fails the test even
// when its value would be right.
TEST(Pril11Batch, ElementsStandInThePartsOrder)
{
  const auto doc = sample.convert(kStored11);
  EXPECT_EQ(doc->name(), QStringLiteral("NumberPril11"));
  // Elements without a stored value keep their place: CountTwins is expected although the stored
  // Children element carries only FlagTwins.
  EXPECT_EQ(childNames(doc.get()),
            QStringList({"CodeOperation", "TypeOfBenefit", "DateFromRequest", "Insured", "ChildData", "FlagTwins",
                         "CountTwins", "FlagCertificate", "Certificates1", "Certificates2", "Representative",
                         "DateCertificate", "DateSaved", "TimeSaved"}));
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("Insured"))),
            QStringList({"FirstName", "SurName", "FamilyName", "EGN", "FlagEGN", "SelfEmplActivity", "RequestEGNType",
                         "InsuredAddress"}));
  // The written names differ from the stored ones in places: the stored TypeOfIsured becomes
  // TypeOfInsured, and SelfEmplDateOfAchieving becomes SelfEmplDateOfAchievingRiskOZMRigths. The
  // spelling is compared letter by letter, so it has to stay as it stands here.
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("Certificates1"))),
            QStringList({"SelfEmplRiskInsurance",
                         "SelfEmploymentType",
                         "SelfEmploymentDateExpire",
                         "SelfEmplInsuranceForRiskOZM",
                         "SelfEmplDateOfAchievingRiskOZMRigths",
                         "TypeOfInsured",
                         "InsuranceTermination",
                         "InsuranceDateTermination",
                         "ChildFlagAlive",
                         "ChildFlagAdopted",
                         "ChildFlagKindergardenFull",
                         "ChildFlagKindergarden",
                         "ChildFlagKindergardenSchool",
                         "ChildAdoptionStopped",
                         "ChildFlagStepFamilyNot",
                         "ChildFlagMotherhood",
                         "FlagMissingParentsRights",
                         "FlagRestrictedParentsRights",
                         "FlagEmployedDuringLeave",
                         "TypeOfBenefit16",
                         "FlagEmployedDuringLeave50a",
                         "FlagAgreement1",
                         "FlagAgreement53",
                         "FlagToOthersAgreementDuringLeave",
                         "FlagParentInsured",
                         "FlagStepParent",
                         "StepParentStartDate",
                         "StepParentEndDate",
                         "MotherLKKProtokol",
                         "CareInabilityStartDate",
                         "CareInabilityEndDate",
                         "FlagDeathParent",
                         "DeathDateMother",
                         "DeathDateFather",
                         "ChildAdoption_Court",
                         "ChildDateAdoption_Court",
                         "ChildAdoption",
                         "ChildDateAdoption",
                         "ChildFlagStepFamily",
                         "ChildDateStepFamily",
                         "ChildDateStepFamilyEnd",
                         "ChildOutOfHospital",
                         "DateChildOutOfHospital",
                         "FlagForMarritalStatus",
                         "FlagFather",
                         "FlagOtherCircumstances",
                         "OtherCircumstances",
                         "DateOtherCircumstances",
                         "BankAccountDeclared",
                         "FlagBankAccount",
                         "IBAN",
                         "otherBankData"}));
  // The run of child flags in the middle comes from a shared helper, so a change to that helper
  // moves this expectation too. FlagEmployedDuringLeaveEnd, FlagInsuranceChange and
  // FlagEmployedDuringLeaveStart stand among the A2 names without that prefix, and End comes
  // before Start.
  EXPECT_EQ(childNames(at(doc.get(), QStringLiteral("Certificates2"))),
            QStringList({"ChildFlagAlive", "ChildDeathDate", "TerminationDateFromDeclaration"}) +
                certificates2ChildFlags() +
                QStringList({"A2FlagEmployedDuringLeave", "A2TypeOfBenefit16", "FlagEmployedDuringLeaveEnd",
                             "FlagInsuranceChange", "FlagEmployedDuringLeaveStart", "A2FlagAgreement1",
                             "A2FlagAgreement53", "A2FlagToOthersAgreementDuringLeave", "A2FlagParentInsured",
                             "A2FlagStepParent", "A2ChildFlagStepFamily", "A2FlagForMarritalStatus", "A2FlagFather",
                             "A2FlagOtherCircumstances", "A2OtherCircumstances", "BankAccountChanged",
                             "FlagBankAccountChanged", "IBAN_Changed", "otherBankData_Changed"}));
}

TEST(Pril11Batch, ValuesFollowTheirRules)
{
  const auto doc = sample.convert(kStored11);
  // Several rules meet in this table. Some codes are copied (FlagEGN 0 stays 0, TypeOfBenefit16 4
  // stays 4), some are raised by one (SelfEmplActivity 3 gives 4, RequestEGNType 1 gives 2,
  // CertFlag 1 gives FlagCertificate 2), and True or False become 1 or 0.
  // FlagEmployedDuringLeave50a and A2ChildFlagStepFamily are not stored at all and come out as 0.
  const std::pair<const char*, const char*> texts[] = {
      {"CodeOperation", "0"},
      {"TypeOfBenefit", "6"},
      {"Insured/FlagEGN", "0"},
      {"Insured/SelfEmplActivity", "4"},
      {"Insured/RequestEGNType", "2"},
      {"FlagCertificate", "2"},
      {"Certificates1/SelfEmplRiskInsurance", "1"},
      {"Certificates1/SelfEmploymentType", "1"},
      {"Certificates1/TypeOfInsured", "12"},
      {"Certificates1/InsuranceTermination", "2"},
      {"Certificates1/ChildFlagStepFamily", "2"},
      {"Certificates1/TypeOfBenefit16", "4"},
      {"Certificates1/MotherLKKProtokol", "1"},
      {"Certificates1/FlagEmployedDuringLeave50a", "0"},
      {"Certificates2/ChildFlagAlive", "0"},
      {"Certificates2/A2TypeOfBenefit16", "2"},
      {"Certificates2/FlagEmployedDuringLeaveEnd", "1"},
      {"Certificates2/FlagInsuranceChange", "1"},
      {"Certificates2/A2FlagAgreement53", "1"},
      {"Certificates2/A2ChildFlagStepFamily", "0"},
      {"Certificates2/BankAccountChanged", "1"},
      {"Certificates2/FlagBankAccountChanged", "1"},
      {"Certificates2/otherBankData_Changed/BankName", "Commerzbank"},
      {"Certificates2/otherBankData_Changed/DocData", "QQ=="},
      {"TimeSaved", "06:00:00"},
  };
  // The path is added to the failure text because the rows share one assertion and could not be
  // told apart otherwise.
  for (const auto& [path, text] : texts)
    EXPECT_EQ(textAt(doc.get(), QString::fromLatin1(path)), QString::fromUtf8(text)) << path;
  // A stored date is read back as day, month and year joined by dots without leading zeros. A date
  // that is not stored leaves the three parts empty, so only the two dots remain, as for
  // StepParentStartDate below.
  EXPECT_EQ(dateAt(doc.get(), QStringLiteral("Certificates1/SelfEmplDateOfAchievingRiskOZMRigths")),
            QStringLiteral("15.3.2023"));
  EXPECT_EQ(dateAt(doc.get(), QStringLiteral("Certificates1/StepParentStartDate")), QStringLiteral(".."));
  EXPECT_EQ(dateAt(doc.get(), QStringLiteral("Certificates1/StepParentEndDate")), QStringLiteral("11.8.2025"));
}

// The code goes through a mapping of its own and is not simply raised by one: 0 gives 1 and 1
// gives 2, but 2 gives 0. A missing attribute also gives 0, so it cannot be told from a stored 2
// in the output.
TEST(Pril11Batch, TerminationCode)
{
  const std::pair<const char*, const char*> cases[] = {{"0", "1"}, {"1", "2"}, {"2", "0"}, {nullptr, "0"}};
  for (const auto& [stored, written] : cases) {
    const auto doc = sample.convert(sample.set(QStringLiteral("Declaration"), "InsuranceTermination", stored));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/InsuranceTermination")), QLatin1String(written))
        << (stored ? stored : "missing");
  }
}

// An unlisted code does not end the conversion and gets no default; the element is dropped. The
// value 3 matters most here, being the first one past the listed codes 0 to 2.
TEST(Pril11Batch, TerminationOutsideTheListLeavesOnlyThatElementOut)
{
  for (const char* stored : {"7", "-1", "3"}) {
    SCOPED_TRACE(stored);
    const auto outside = sample.convert(sample.set(QStringLiteral("Declaration"), "InsuranceTermination", stored));
    EXPECT_EQ(at(outside.get(), QStringLiteral("Certificates1/InsuranceTermination")), nullptr);
    // Everything else equals the document of a listed code without that element.
    std::unique_ptr<QorXmlNode> listed =
        sample.convert(sample.set(QStringLiteral("Declaration"), "InsuranceTermination", "1"));
    // The lookup returns a pointer to const, while detaching the node below needs a mutable one.
    // The tree belongs to this pass and is converted anew for the next code, so altering it
    // affects no other comparison.
    QorXmlNode* element =
        const_cast<QorXmlNode*>(at(listed.get(), QStringLiteral("Certificates1/InsuranceTermination")));
    // Stops the test before the null pointer would be used in the next step. It also proves that
    // the listed code did write the element, without which the comparison would show nothing.
    ASSERT_TRUE(element);
    element->parent()->takeChild(element);
    // Comparing the full text catches side effects elsewhere in the document, which a check of the
    // single element would miss.
    EXPECT_EQ(outside->toString(true), listed->toString(true));
  }
}

// The sum has no lower guard: a stored -1 gives 0. A missing attribute gives 0 as well, so it acts
// like -1 and not like a stored 0, which gives 1.
TEST(Pril11Batch, SelfEmployedActivityPlusOne)
{
  const std::pair<const char*, const char*> cases[] = {{"0", "1"}, {"3", "4"}, {"5", "6"}, {"-1", "0"}, {nullptr, "0"}};
  for (const auto& [stored, written] : cases) {
    const auto doc = sample.convert(sample.set(QStringLiteral("BaseData/InsuredInfo"), "SelfEmplActivity", stored));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insured/SelfEmplActivity")), QLatin1String(written))
        << (stored ? stored : "missing");
  }
}

// The declared code is copied unchanged, even -1, where the converter of application 9 writes 9
// instead. The flag beside it depends on both attributes: declared 1 gives 9 whatever the foreign
// flag says, and otherwise the flag is 1 for a foreign account and 0 for a domestic one. So "0"
// with "True" gives 1, and "1" with "True" gives 9.
TEST(Pril11Batch, BankDeclaredIsWrittenAsStored)
{
  struct Case {
    const char* declared; // null: missing
    const char* foreign;
    const char* declaredText;
    const char* flag;
  };
  const Case cases[] = {
      {"1", "True", "1", "9"},     {"0", "True", "0", "1"},    {"-1", "True", "-1", "1"},
      {nullptr, "False", "", "0"}, {"-1", "False", "-1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declared ? c.declared : "missing") + "/" + c.foreign);
    QString text = sample.set(QStringLiteral("Declaration/Bank"), "BankDeclared", c.declared);
    // The already changed text is passed on as the last argument, so both edits end up in one
    // document; leaving it out would start again from the stored sample.
    text = sample.set(QStringLiteral("Declaration/Bank"), "FlagForeignBank", c.foreign, text);
    const auto doc = sample.convert(text);
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/BankAccountDeclared")), QLatin1String(c.declaredText));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/FlagBankAccount")), QLatin1String(c.flag));
  }
}

// Defaults differ by element, so they cannot be merged into one rule: ChildFlagStepFamily falls
// back to 0 but SelfEmploymentType to 9. The missing certificate date becomes day zero,
// 30.12.1899, while the missing StepParentStartDate stays blank.
TEST(Pril11Batch, StoredCodesAndDefaults)
{
  const auto doc = sample.convert(sample.without({{"Declaration", "ChildFlagStepFamily"},
                                                  {"Declaration", "SelfEmploymentType"},
                                                  {"DeclarationChanges", "FlagEmployedDuringLeaveEnd"},
                                                  {"Cert", "CertDate"}}));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/ChildFlagStepFamily")), QStringLiteral("0"));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates1/SelfEmploymentType")), QStringLiteral("9"));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates2/FlagEmployedDuringLeaveEnd")), QStringLiteral("0"));
  EXPECT_EQ(dateAt(doc.get(), QStringLiteral("DateCertificate")), QStringLiteral("30.12.1899"));
}

TEST(Pril11Batch, MissingRequiredGroupGivesTheError)
{
  // A nested group is reported by its own name only, so "BaseData/Children" must give a message
  // with "Children". The section call below takes the part after the last slash, or the entire
  // text when there is none.
  for (const char* path : {"BaseData", "BaseData/Children", "Declaration", "DeclarationChanges"}) {
    SCOPED_TRACE(path);
    QString message;
    try {
      // The result is ignored on purpose. If nothing is thrown, message stays empty and the
      // comparison below fails, so a missing group that goes unnoticed is still reported.
      ConvertPril11ToBatch(changed(kStored11, QString::fromLatin1(path)));
    } catch (const EQorException& e) {
      message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("Липсва елемент „%1“ в приложение 11.")
                           .arg(QString::fromLatin1(path).section(QLatin1Char('/'), -1)));
  }
}

TEST(Pril11Batch, EmptyTextGivesEmptyText)
{
  // Qt treats a null and an empty QString as equal, so this holds for either kind of result. It
  // does show that no text is not handled as broken XML, which would throw.
  EXPECT_EQ(ConvertPril11ToBatch(QString()), QString());
}

} // namespace Pril11BatchTest
