/*
 * Turns one stored application of kind 9 into the text of its batch element. ConvertPril9ToBatch
 * parses the stored XML, finds the sections under its root and builds a new NumberPril9 tree from
 * them. certificates fills the part that comes from Declaration, certificateChanges the part that
 * comes from DeclarationChanges, and both append to the same output node. The input tree is only
 * read, and the section pointers are borrowed from it, so the parsed document has to live until
 * the output has been turned into text. The element rules themselves sit in the BatchRules
 * helpers; this code decides which stored value feeds which output name.
 */
#include "BatchConverters.h"
#include "BatchGroups.h"
#include "BatchRules.h"
#include "StoredValues.h"
#include "WorkPeriodMonths.h"

namespace Internal::Pril9BatchImpl {
using namespace BatchRules;
using Node = QorXmlNode;

inline QString S(const char* text)
{
  // Each byte becomes one character, so only Latin-1 literals may be passed; Cyrillic text would
  // come out garbled.
  return QString::fromLatin1(text);
}

// Writes the Certificates element from the Declaration section. In the helper calls the first name
// is the output element and the second is the stored one. They are not always spelled alike:
// EploymentDateExpire is written from EmploymentDateExpire, and EGNBulCountTOI from DogsCount.
// Change one side without the other only on purpose.
void certificates(Node* out, const Node* decl)
{
  constexpr int kind = 9;
  const Node* data1 = Find(decl, S("Data1"));
  // workDayHours and children are dereferenced in loops below without a null test, so the code
  // relies on Need not returning null for them. The sections looked up with Find are only handed
  // to helpers.
  const Node* workDayHours = Need(decl, S("WorkDayHours"), kind);
  const Node* disability = Find(decl, S("Disability"));
  const Node* anketa = Need(decl, S("Anketa"), kind);
  const Node* otp = Need(decl, S("Otp"), kind);
  const Node* children = Need(decl, S("Children"), kind);
  const Node* other = Find(decl, S("OtherCircumstances"));
  const Node* emplReg = Find(decl, S("BLInEmplReg"));
  const Node* bank = Need(decl, S("Bank"), kind);

  Node* c = Add(out, S("Certificates"));
  Flag(c, S("RiskInsured"), data1, S("RiskInsured"));
  Code01(c, S("EmploymentType"), data1, S("EmploymentType"));
  DateN(c, S("EploymentDateExpire"), data1, S("EmploymentDateExpire"));
  Code01(c, S("SelfEmploymentType"), data1, S("SelfEmploymentType"));
  DateN(c, S("SelfEmploymentDateExpire"), data1, S("SelfEmploymentDateExpire"));
  // Some Copy calls pass an extra last argument chosen per field: "9" for the two insurance
  // fields, "0" for DogsCount and DogPorN. Keep it with its field when moving lines.
  Copy(c, S("SixMonthsInsurance"), data1, S("SixMonthsInsurance"), S("9"));
  DateN(c, S("DateOfAchievingInsuranceRigths"), data1, S("DateOfAchievingInsuranceRights"));
  Copy(c, S("InsuranceRigthsOZM"), data1, S("InsuranceRightsOZM"), S("9"));
  DateN(c, S("DateOfAchievingInsuranceRigthsOZM"), data1, S("DateOfAchievingInsuranceRightsOZM"));
  Copy(c, S("TypeOfInsured"), data1, S("TypeOfIsured"));
  Copy(c, S("EGNBulCountTOI"), data1, S("DogsCount"), S("0"));
  Copy(c, S("DocNumber"), data1, S("DogPorN"), S("0"));
  DateN(c, S("InsuranceTerminationDate"), data1, S("InsuranceTerminationDate"));
  DateN(c, S("InsuranceStopDate"), data1, S("InsuranceStopDate"));

  // The work-day rows are numbered by their place.
  Node* months = Add(c, S("SickLeaveMonths"));
  // Counted up before use, so three rows get "1", "2" and "3". The number comes from the order of
  // the stored rows, so reordering them renumbers the months.
  int position = 0;
  for (const Node* row : workDayHours->childElements())
    SickLeaveMonth(months, row, QString::number(++position));

  Flag(c, S("FlagJobTransfer"), disability, S("Flag"));
  // Added without testing the flag written just before it, so the group does not depend on whether
  // a transfer was declared.
  Node* job = Add(c, S("JobTransfer"));
  DateN(job, S("DateOfJobTransfer"), disability, S("FromDate"));
  DateN(job, S("DateOfJobTransferEnd"), disability, S("ToDate"));
  Copy(job, S("OrderNumberOfJobTransfer"), disability, S("DocNumber"));
  DateN(job, S("DateOfJobTransfer2"), disability, S("DocDate"));
  Flag(job, S("Salary_Begin"), disability, S("FlagSalaryBegin"));
  Code12(job, S("SalaryMeasureForJobTransfered"), disability, S("SalaryMeasureBegin"));
  Copy(job, S("SalaryForJobTransfered"), disability, S("ValueSalaryBegin"));
  Flag(job, S("Salary_End"), disability, S("FlagSalaryEnd"));
  Code12(job, S("SalaryMeasureForJobTransferedEnd"), disability, S("SalaryMeasureEnd"));
  Copy(job, S("SalaryForJobTransferedEnd"), disability, S("ValueSalaryEnd"));

  Flag(c, S("Anketa"), anketa, S("Flag"));
  // The last argument is true for the Anketa months and false for both leave-with-pay lists, here
  // and in certificateChanges.
  WriteMonthList(Add(c, S("AnketaSickLeave")), anketa, true);
  Copy(c, S("OrderNumberAnketa"), anketa, S("Number"));
  DateN(c, S("DateAnketa"), anketa, S("Date"));
  CopyOrZero(c, S("AnketaCode"), anketa, S("Code"));

  Flag(c, S("LeaveWithPay"), otp, S("Flag"));
  WriteMonthList(Add(c, S("LeaveWithPaySickLeave")), otp, false);
  Copy(c, S("OrderLeaveWithPay"), otp, S("DocNumber"));
  DateN(c, S("DateOrderLeaveWithPay"), otp, S("DocDate"));

  Flag(c, S("ChildDataFlag"), children, S("FlagChildren"));
  Node* childData = Add(c, S("ChildData"));
  // The child rows go one level deeper, into BChildData, while the flags below go beside that list
  // in ChildData. Both are read from the same Children node: rows from its child elements, flags
  // by name.
  Node* list = Add(childData, S("BChildData"));
  // There is no filter on the element name, so whatever element stands under Children is written
  // as a child.
  for (const Node* row : children->childElements())
    ChildElement(list, row, false);
  Flag(childData, S("FlagTwins"), children, S("FlagTwins"));
  Copy(childData, S("CountTwins"), children, S("TwinsCount"));
  Flag(childData, S("ChildFlagAlive"), children, S("ChildAlive"));
  Flag(childData, S("ChildFlagAdopted"), children, S("ChildNotAdopted"));
  Flag(childData, S("ChildFlagKindergarden"), children, S("ChildKindergarden"));
  Flag(childData, S("ChildFlagMotherhood"), children, S("ChildFlagMotherhood"));
  Flag(childData, S("ChildFlagStepFamily"), children, S("ChildFlagStepFamily"));
  Flag(childData, S("FlagMissingParentsRights"), children, S("MissingParentsRights"));
  Flag(childData, S("FlagRestrictedParentsRights"), children, S("RestrictedParentsRights"));
  Flag(childData, S("FlagStepParent"), children, S("StepParent"));
  Flag(childData, S("ChildFlagStepFamilyStopped"), children, S("ChildFlagStepFamilyStopped"));

  Flag(c, S("FlagOtherCircumstances"), other, S("Flag"));
  Copy(c, S("OtherCircumstances"), other, S("Description"));
  DateN(c, S("DateOtherCircumstances"), other, S("Date"));
  Copy(c, S("NumberInEmployerRegistry"), emplReg, S("Number"));
  DateN(c, S("DateInEmployerRegistry"), emplReg, S("Date"));

  // The inner Code01 call is an argument, so it finishes before DeclaredBankElements starts, and
  // its result is what that helper receives as the declared choice.
  DeclaredBankElements(c, bank, Code01(c, S("BankAccountDeclared"), bank, S("BankDeclared")), kind);
}

// Writes the CertificateChanges element. Some stored names, such as MissingParentsRights, are the
// same as those certificates reads; only the parent node tells the two values apart, so this
// function must be given DeclarationChanges and not Declaration.
void certificateChanges(Node* out, const Node* changes)
{
  constexpr int kind = 9;
  const Node* data1 = Find(changes, S("Data1"));
  const Node* otp = Need(changes, S("Otp"), kind);
  // Find is enough here because children is only passed to helpers and never looped over, unlike
  // in certificates.
  const Node* children = Find(changes, S("Children"));
  const Node* other = Find(changes, S("OtherCircumstances"));
  const Node* emplReg = Find(changes, S("EmplReg"));
  const Node* bank = Need(changes, S("Bank"), kind);

  Node* c = Add(out, S("CertificateChanges"));
  Flag(c, S("InsuredIsDead"), data1, S("InsuredIsDead"));
  DateN(c, S("InsuredDateDead"), data1, S("DeathDate"));
  DateN(c, S("A2InsuranceTerminationDate"), data1, S("InsuranceTerminationDate"));
  Flag(c, S("A2LeaveWithPay"), otp, S("Flag"));
  WriteMonthList(Add(c, S("A2LeaveWithPaySickLeave")), otp, false);
  Copy(c, S("A2OrderLeaveWithPay"), otp, S("DocNumber"));
  DateN(c, S("A2DateOrderLeaveWithPay"), otp, S("DocDate"));
  Flag(c, S("ChildFlagAlive2"), children, S("DeadChild"));
  DateN(c, S("ChildDeathDate"), children, S("ChildDeathDate"));
  DateN(c, S("TerminationDateFromDeclaration"), children, S("TerminationDateFromDeclaration"));
  // The A2 prefix belongs to the output name and is not always in the stored one:
  // A2ChildFlagAdopted is read from ChildAdopted, but A2ChildFlagMotherhood from the same name. It
  // cannot be added or stripped by a general rule.
  Flag(c, S("A2ChildFlagAdopted"), children, S("ChildAdopted"));
  Flag(c, S("A2ChildFlagKindergarden"), children, S("ChildKinderGarden"));
  Flag(c, S("A2ChildFlagMotherhood"), children, S("A2ChildFlagMotherhood"));
  Flag(c, S("A2ChildFlagStepFamily"), children, S("A2ChildFlagStepFamily"));
  Flag(c, S("A2FlagMissingParentsRights"), children, S("MissingParentsRights"));
  Flag(c, S("A2FlagRestrictedParentsRights"), children, S("RestrictedParentsRights"));
  Flag(c, S("A2FlagStepParent"), children, S("StepParent"));
  Flag(c, S("A2ChildFlagStepFamilyStopped"), children, S("A2ChildFlagStepFamilyStopped"));
  Flag(c, S("FamilyMemberIsDead"), children, S("FamilyMemberIsDead"));
  DateN(c, S("FamilyMemberDateDead"), children, S("FamilyMemberDeathDate"));
  Flag(c, S("A2FlagOtherCircumstances"), other, S("Flag"));
  Copy(c, S("A2OtherCircumstances"), other, S("Description"));
  DateN(c, S("A2DateOtherCircumstances"), other, S("Date"));
  Copy(c, S("A2NumberInEmployerRegistry"), emplReg, S("Number"));
  DateN(c, S("A2DateInEmployerRegistry"), emplReg, S("Date"));

  ChangedBankElements(c, bank, kind);
}
} // namespace Internal::Pril9BatchImpl

QString ConvertPril9ToBatch(const QString& stored)
{
  using namespace Internal::Pril9BatchImpl;
  // Empty input is answered with an empty string before parsing, so it does not reach ParseStored
  // or the Need checks.
  if (stored.isEmpty())
    return QString();
  constexpr int kind = 9;
  // doc owns the parsed tree; every const Node pointer below points into it and is valid only
  // while doc lives.
  const std::unique_ptr<Node> doc = ParseStored(stored, kind);
  const Node* cert = Find(doc.get(), S("Cert"));
  const Node* base = Need(doc.get(), S("BaseData"), kind);
  const Node* decl = Need(doc.get(), S("Declaration"), kind);
  const Node* changes = Need(doc.get(), S("DeclarationChanges"), kind);
  const Node* bl = Find(base, S("BL"));
  const Node* insured = Find(base, S("InsuredInfo"));
  const Node* repr = Find(base, S("RepresentativeInfo"));

  Node out(S("NumberPril9"));
  Copy(&out, S("CodeOperation"), cert, S("CodeOperation"), S("0"));
  Copy(&out, S("PatientsChartNumber"), bl, S("Number"));
  // These three dates go through DateF, whereas the dates in the two sections go through DateN.
  DateF(&out, S("DateIssued"), bl, S("Date"));
  DateF(&out, S("SickLeaveStartDate"), bl, S("FromDate"));
  DateF(&out, S("SickLeaveEndDate"), bl, S("ToDate"));
  Node* ins = Add(&out, S("Insured"));
  PersonElements(ins, insured, QString());
  InsuredAddress(ins, insured);
  PlusOne(&out, S("FlagCertificate"), cert, S("CertFlag"), 0);
  certificates(&out, decl);
  certificateChanges(&out, changes);
  ClosingElements(&out, repr, cert);
  return BodyText(out);
}
