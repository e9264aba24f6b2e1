/*
 * Converts stored applications 10 and 11 into their batch elements. Each converter gathers the
 * stored sections once, then appends the elements in document order: its own opening fields, the
 * insured person and children through the shared helpers, two certificate groups of its kind, and
 * the closing elements. The first certificate group is read from Declaration, the second from
 * DeclarationChanges. The output tree is local to the converter, so an exception on the way leaves
 * no partial result.
 */
#include "App10And11Documents.h"
#include "BatchConverters.h"
#include "BatchGroups.h"
#include "BatchRules.h"
#include "StoredValues.h"

// Applications 10 and 11 share their frame: the stored sections, the
// insured person, the children, the representative and the closing
// elements; they differ in the two certificate groups.
namespace Internal::Pril10And11BatchImpl {
using namespace BatchRules;
using Node = QorXmlNode;

// Shortens the many name literals below. The text is read as Latin-1, so it suits element names
// but not Cyrillic text.
inline QString S(const char* text)
{
  return QString::fromLatin1(text);
}

// The stored sections of one application. The plain pointers lead into the tree that doc owns, so
// the struct must live as long as they are used; moving it leaves them valid.
struct Sections {
  std::unique_ptr<Node> doc;
  // May be null, like insured, repr and the two bank pointers; the value rules then read missing
  // attributes.
  const Node* cert = nullptr;
  const Node* base = nullptr;
  const Node* insured = nullptr;
  const Node* repr = nullptr;
  const Node* children = nullptr;
  const Node* decl = nullptr;
  const Node* declBank = nullptr;
  const Node* changes = nullptr;
  const Node* changesBank = nullptr;
};

// Need marks the sections an application cannot do without: BaseData, its Children, Declaration
// and DeclarationChanges. If one is absent the exception comes before any output is built. The
// sections fetched with Find may be absent.
Sections sections(const QString& stored, int kind)
{
  Sections s;
  s.doc = ParseStored(stored, kind);
  s.cert = Find(s.doc.get(), S("Cert"));
  s.base = Need(s.doc.get(), S("BaseData"), kind);
  s.insured = Find(s.base, S("InsuredInfo"));
  s.repr = Find(s.base, S("RepresentativeInfo"));
  s.children = Need(s.base, S("Children"), kind);
  s.decl = Need(s.doc.get(), S("Declaration"), kind);
  s.declBank = Find(s.decl, S("Bank"));
  s.changes = Need(s.doc.get(), S("DeclarationChanges"), kind);
  s.changesBank = Find(s.changes, S("Bank"));
  return s;
}

void insured(Node* out, const Node* src, bool selfEmplActivity)
{
  Node* ins = Add(out, S("Insured"));
  PersonElements(ins, src, QString());
  // Only application 11 asks for this element. With the default -1 a missing value gives "0",
  // while a stored 0 gives "1" and a stored 1 gives "2".
  if (selfEmplActivity)
    PlusOne(ins, S("SelfEmplActivity"), src, S("SelfEmplActivity"), -1);
  RequesterKind(ins, S("RequestEGNType"), src, S("RequestEGNType"));
  InsuredAddress(ins, src);
}

// The twins' flag and count are attributes of the stored Children element, but are written beside
// ChildData, not inside it.
void childData(Node* out, const Node* children)
{
  Node* list = Add(out, S("ChildData"));
  // Each child element counts as a row whatever its name; with no rows ChildData stays empty.
  for (const Node* row : children->childElements())
    ChildElement(list, row, true);
  Flag(out, S("FlagTwins"), children, S("FlagTwins"));
  Copy(out, S("CountTwins"), children, S("TwinsCount"));
}

// Elements of a group whose source attribute has the element's own name, by rule.
void flags(Node* c, const Node* src, const QList<const char*>& names)
{
  for (const char* n : names)
    Flag(c, S(n), src, S(n));
}
void datesN(Node* c, const Node* src, std::initializer_list<const char*> names)
{
  for (const char* n : names)
    DateN(c, S(n), src, S(n));
}

// Names are passed one by one where the written and the stored name differ, as with
// EploymentDateExpire from EmploymentDateExpire or TypeOfInsured from TypeOfIsured. Both spellings
// are lookup keys: altering the stored one makes the value read as missing.
void certificates10(Node* out, const Node* d, const Node* bank)
{
  Node* c = Add(out, S("Certificates1"));
  Flag(c, S("LeavePermission"), d, S("LeavePermission"));
  // This is a copied code, not a flag: a present text is kept and only a missing one becomes "0".
  Copy(c, S("LeavePermissionReason"), d, S("LeavePermissionReason"), S("0"));
  Copy(c, S("OrderNumber"), d, S("OrderNumber"));
  datesN(c, d, {"OrderDate", "LeaveStartDate", "LeaveEndDate"});
  Flag(c, S("RiskInsured"), d, S("RiskInsured"));
  // A missing value gives "9" here, while the flags around it give "0".
  Code01(c, S("EmploymentType"), d, S("EmploymentType"));
  DateN(c, S("EploymentDateExpire"), d, S("EmploymentDateExpire"));
  Flag(c, S("InsuranceRigthsOZM"), d, S("InsuranceRigthsOZM"));
  DateN(c, S("DateOfAchievingInsuranceRigthsOZM"), d, S("DateOfAchRightsOZM"));
  Copy(c, S("TypeOfInsured"), d, S("TypeOfIsured"));
  Copy(c, S("EGNBulCountTOI"), d, S("EGNBulCountTOI"));
  Copy(c, S("DocNumber"), d, S("DocNumber"));
  datesN(c, d, {"InsuranceTerminationDate", "InsuranceStopDate"});
  Copy(c, S("LegalWorkHours"), d, S("LegalWorkHours"));
  datesN(c, d, {"DateChildOutOfHospital", "ChildDateAdoption", "ChildDateAdoptionCourt"});

  Node* months = Add(c, S("SickLeaveMonths"));
  // Three cases: without a stored SickLeaveMonths the written group stays empty; with one that has
  // no rows it gets a single blank month; otherwise it gets one month per row.
  if (const Node* stored = Find(d, S("SickLeaveMonths"))) {
    const QList<Node*> rows = stored->childElements();
    if (rows.isEmpty()) {
      // The blank month has the same elements in the same order as SickLeaveMonth writes, all
      // without text, so the two lists must be changed together.
      Node* m = Add(months, S("BSickLeave"));
      for (const char* n :
           {"SickNumber", "Month", "Year", "FromDay", "ToDay", "Days", "Hours", "PersonalLegalWorkHours"})
        Add(m, S(n));
    }
    // The month's number is the row's own Ord attribute, not its position; a missing Ord gives an
    // empty SickNumber.
    for (const Node* row : rows)
      SickLeaveMonth(months, row, StoredTextOr(row, S("Ord")));
  }

  Flag(c, S("FlagOtherCircumstances"), d, S("FlagOtherCircumstances"));
  Copy(c, S("OtherCircumstances"), d, S("OtherCircumstances"));
  DateN(c, S("DateOtherCircumstances"), d, S("DateOtherCircumstances"));
  Copy(c, S("NumberInEmployerRegistry"), d, S("NumberInEmployerRegistry"));
  DateN(c, S("DateInEmployerRegistry"), d, S("DateInEmployerRegistry"));

  // The inner call runs before the outer function's body, so BankAccountDeclared is appended ahead
  // of FlagBankAccount, and its written text decides that flag. A stored 1 gives "1" and then "9";
  // a missing one gives "9" and then the foreign-bank flag.
  DeclaredBankElements(c, bank, Code01(c, S("BankAccountDeclared"), bank, S("BankDeclared")), 10);
}

// The source here is DeclarationChanges, so an attribute such as ChildDeathDate describes the
// later change and not the first declaration.
void certificates2Of10(Node* out, const Node* d, const Node* bank)
{
  Node* c = Add(out, S("Certificates2"));
  Flag(c, S("ChildFlagAlive"), d, S("ChildFlagAlive"));
  datesN(c, d, {"ChildDeathDate", "TerminationDateFromDeclaration"});
  // Each name of this list serves both as the stored attribute and as the written element, and the
  // order of the list is the order of the output.
  flags(c, d, App10ChangeFlags());
  Copy(c, S("A2LeavePermissionReason"), d, S("A2LeavePermissionReason"), S("0"));
  Flag(c, S("A2FlagLeaveForChildWork"), d, S("A2FlagLeaveForChildWork"));
  Copy(c, S("A2LeavePermissionReasonWork"), d, S("A2LeavePermissionReasonWork"), S("0"));
  Flag(c, S("A2FlagOtherCircumstances"), d, S("A2FlagOtherCircumstances"));
  Copy(c, S("A2OtherCircumstances"), d, S("A2OtherCircumstances"));
  Copy(c, S("A2NumberInEmployerRegistry"), d, S("A2NumberInEmployerRegistry"));
  DateN(c, S("A2DateInEmployerRegistry"), d, S("A2DateInEmployerRegistry"));
  ChangedBankElements(c, bank, 10);
}

// The termination code of application 11: 0, 1, 2 (and missing) give "1",
// "2", "0"; any other number leaves the element out.
void insuranceTermination(Node* c, const Node* d)
{
  // The default 2 sends a missing value into the branch that writes "0". The number is moved on by
  // one in a cycle: 0 to 1, 1 to 2 and 2 to 0.
  const qint64 stored = StoredWhole(d, S("InsuranceTermination"), 2);
  if (stored == 0)
    Add(c, S("InsuranceTermination"), S("1"));
  else if (stored == 1)
    Add(c, S("InsuranceTermination"), S("2"));
  else if (stored == 2)
    Add(c, S("InsuranceTermination"), S("0"));
}

// The flags and dates come in several short runs because the calls follow the order of the
// elements; merging two runs would move the elements between them.
void certificates11(Node* out, const Node* d, const Node* bank)
{
  Node* c = Add(out, S("Certificates1"));
  Flag(c, S("SelfEmplRiskInsurance"), d, S("SelfEmplRiskInsurance"));
  Code01(c, S("SelfEmploymentType"), d, S("SelfEmploymentType"));
  DateN(c, S("SelfEmploymentDateExpire"), d, S("SelfEmploymentDateExpire"));
  Flag(c, S("SelfEmplInsuranceForRiskOZM"), d, S("SelfEmplInsuranceForRiskOZM"));
  // The stored attribute has a shorter name than the written element, so the date cannot go
  // through datesN, which uses one name for both.
  DateN(c, S("SelfEmplDateOfAchievingRiskOZMRigths"), d, S("SelfEmplDateOfAchieving"));
  Copy(c, S("TypeOfInsured"), d, S("TypeOfIsured"));
  insuranceTermination(c, d);
  DateN(c, S("InsuranceDateTermination"), d, S("InsuranceDateTermination"));
  flags(c, d,
        {"ChildFlagAlive", "ChildFlagAdopted", "ChildFlagKindergardenFull", "ChildFlagKindergarden",
         "ChildFlagKindergardenSchool", "ChildAdoptionStopped", "ChildFlagStepFamilyNot", "ChildFlagMotherhood",
         "FlagMissingParentsRights", "FlagRestrictedParentsRights", "FlagEmployedDuringLeave"});
  // Copied as text, so it has to stand between the two runs of flags instead of being part of
  // them.
  Copy(c, S("TypeOfBenefit16"), d, S("TypeOfBenefit16"));
  flags(c, d,
        {"FlagEmployedDuringLeave50a", "FlagAgreement1", "FlagAgreement53", "FlagToOthersAgreementDuringLeave",
         "FlagParentInsured", "FlagStepParent"});
  datesN(c, d, {"StepParentStartDate", "StepParentEndDate"});
  Flag(c, S("MotherLKKProtokol"), d, S("MotherLKKProtokol"));
  datesN(c, d, {"CareInabilityStartDate", "CareInabilityEndDate"});
  Flag(c, S("FlagDeathParent"), d, S("FlagDeathParent"));
  datesN(c, d, {"DeathDateMother", "DeathDateFather"});
  Flag(c, S("ChildAdoption_Court"), d, S("ChildAdoption_Court"));
  DateN(c, S("ChildDateAdoption_Court"), d, S("ChildDateAdoption_Court"));
  Flag(c, S("ChildAdoption"), d, S("ChildAdoption"));
  DateN(c, S("ChildDateAdoption"), d, S("ChildDateAdoption"));
  // Despite its name this value is copied and not reduced to "1" or "0", so other stored texts
  // pass through; only a missing one becomes "0".
  Copy(c, S("ChildFlagStepFamily"), d, S("ChildFlagStepFamily"), S("0"));
  datesN(c, d, {"ChildDateStepFamily", "ChildDateStepFamilyEnd"});
  Flag(c, S("ChildOutOfHospital"), d, S("ChildOutOfHospital"));
  DateN(c, S("DateChildOutOfHospital"), d, S("DateChildOutOfHospital"));
  flags(c, d, {"FlagForMarritalStatus", "FlagFather", "FlagOtherCircumstances"});
  Copy(c, S("OtherCircumstances"), d, S("OtherCircumstances"));
  DateN(c, S("DateOtherCircumstances"), d, S("DateOtherCircumstances"));

  // Application 10 passes this value through Code01; here the stored text is kept. A missing value
  // therefore gives an empty BankAccountDeclared instead of "9", and FlagBankAccount then follows
  // the foreign-bank flag.
  const QString declared = StoredTextOr(bank, S("BankDeclared"));
  Add(c, S("BankAccountDeclared"), declared);
  DeclaredBankElements(c, bank, declared, 11);
}

// Two values in this group, FlagEmployedDuringLeaveEnd and A2ChildFlagStepFamily, are copied with
// "0" for a missing text, while their neighbours go through the flag rule. They must stay out of
// the flag lists, or stored texts other than "1" and "0" would be lost.
void certificates2Of11(Node* out, const Node* d, const Node* bank)
{
  Node* c = Add(out, S("Certificates2"));
  Flag(c, S("ChildFlagAlive"), d, S("ChildFlagAlive"));
  datesN(c, d, {"ChildDeathDate", "TerminationDateFromDeclaration"});
  flags(c, d, App11ChangeFlags());
  Copy(c, S("A2TypeOfBenefit16"), d, S("A2TypeOfBenefit16"));
  Copy(c, S("FlagEmployedDuringLeaveEnd"), d, S("FlagEmployedDuringLeaveEnd"), S("0"));
  flags(c, d,
        {"FlagInsuranceChange", "FlagEmployedDuringLeaveStart", "A2FlagAgreement1", "A2FlagAgreement53",
         "A2FlagToOthersAgreementDuringLeave", "A2FlagParentInsured", "A2FlagStepParent"});
  Copy(c, S("A2ChildFlagStepFamily"), d, S("A2ChildFlagStepFamily"), S("0"));
  flags(c, d, {"A2FlagForMarritalStatus", "A2FlagFather", "A2FlagOtherCircumstances"});
  Copy(c, S("A2OtherCircumstances"), d, S("A2OtherCircumstances"));
  ChangedBankElements(c, bank, 11);
}
} // namespace Internal::Pril10And11BatchImpl

QString ConvertPril10ToBatch(const QString& stored)
{
  using namespace Internal::Pril10And11BatchImpl;
  // Only a text of no length returns early; one made of spaces goes on to the parser.
  if (stored.isEmpty())
    return QString();
  // Holds the parsed tree for the whole conversion, since the calls below read through its
  // pointers.
  const Sections s = sections(stored, 10);
  Node out(S("NumberPril10"));
  Copy(&out, S("CodeOperation"), s.cert, S("CodeOperation"), S("0"));
  Copy(&out, S("NumberOfApplication"), s.base, S("NumberOfApplication"));
  Copy(&out, S("TypeOfBenefit"), s.base, S("TypeOfBenefit"));
  DateF(&out, S("DateFromRequest"), s.base, S("DateFromRequest"));
  insured(&out, s.insured, false);
  childData(&out, s.children);
  // A missing CertFlag counts as 0 and gives "1"; a stored 1 gives "2".
  PlusOne(&out, S("FlagCertificate"), s.cert, S("CertFlag"), 0);
  certificates10(&out, s.decl, s.declBank);
  certificates2Of10(&out, s.changes, s.changesBank);
  ClosingElements(&out, s.repr, s.cert);
  return BodyText(out);
}

// Differs from the conversion of application 10 in its opening fields, which have no
// NumberOfApplication, in the SelfEmplActivity element of the insured person and in the
// certificate groups.
QString ConvertPril11ToBatch(const QString& stored)
{
  using namespace Internal::Pril10And11BatchImpl;
  if (stored.isEmpty())
    return QString();
  // The kind given here appears in the error messages for a missing section or unreadable XML; the
  // kind that shapes the foreign-bank group is passed separately inside the certificate functions.
  const Sections s = sections(stored, 11);
  Node out(S("NumberPril11"));
  Copy(&out, S("CodeOperation"), s.cert, S("CodeOperation"), S("0"));
  Copy(&out, S("TypeOfBenefit"), s.base, S("TypeOfBenefit"));
  DateF(&out, S("DateFromRequest"), s.base, S("DateFromRequest"));
  insured(&out, s.insured, true);
  childData(&out, s.children);
  PlusOne(&out, S("FlagCertificate"), s.cert, S("CertFlag"), 0);
  certificates11(&out, s.decl, s.declBank);
  certificates2Of11(&out, s.changes, s.changesBank);
  ClosingElements(&out, s.repr, s.cert);
  return BodyText(out);
}
