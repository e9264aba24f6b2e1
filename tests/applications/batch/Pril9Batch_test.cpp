/*
 * Checks ConvertPril9ToBatch on a stored application kept as a test resource, first against a
 * complete expected result and then rule by rule. Each rule test edits the stored text with
 * changed(), converts it and reads single elements back by path. Conversions that should succeed
 * go through convert(), which lets an exception escape, while those that should fail go through
 * errorOf(), which turns the exception into a comparable text. The tables cover flags that depend
 * on two attributes, saved dates and times, defaults, missing groups and unreadable values.
 */
#include "ApplicationsTestSupport.h"
#include "BatchConverters.h"
#include "GlobalUXml.h"
#include "QorException.h"

#include <gtest/gtest.h>

using namespace AppTest;

namespace Pril9BatchTest {

// Returned by value, so the edits of one test cannot reach another.
QString stored()
{
  return resourceText(QStringLiteral(":/batch/Pril9Stored.xml"));
}

// The caller owns the tree and has to keep the pointer alive while it reads through doc.get().
std::unique_ptr<QorXmlNode> convert(const QString& text)
{
  return parsed(ConvertPril9ToBatch(text));
}

// Gives the message of an EQorException. When the conversion succeeds, it returns a marker and the
// first 40 characters of the output, so the failure shows what was produced without printing the
// document. Other exception types are not caught and fail the test by themselves.
QString errorOf(const QString& text)
{
  try {
    const QString out = ConvertPril9ToBatch(text);
    return QStringLiteral("<no error>: ") + out.left(40);
  } catch (const EQorException& e) {
    return e.message();
  }
}

// Both sides pass through the same canonical step, so the comparison is made on that form and not
// on the raw text of the resource.
TEST(Pril9Batch, StoredApplicationConvertsToItsGoldenElement)
{
  EXPECT_EQ(canonical(ConvertPril9ToBatch(stored())),
            canonical(resourceText(QStringLiteral(":/batch/Pril9Golden.xml"))));
}

// Here the two outputs are compared as they are: preparing the text beforehand must not change a
// single character of the result.
TEST(Pril9Batch, PreparedStoredTextConvertsTheSame)
{
  EXPECT_EQ(ConvertPril9ToBatch(PrepareTextForXML(stored())), ConvertPril9ToBatch(stored()));
}

TEST(Pril9Batch, EmptyTextGivesEmptyText)
{
  EXPECT_EQ(ConvertPril9ToBatch(QString()), QString());
}

// Only 0 and 1 are kept. Other whole numbers and a missing attribute become 9, so 2 is accepted as
// input and written as 9; a value that is no whole number, such as 1.5, ends the conversion
// instead.
TEST(Pril9Batch, EmploymentTypeIsAZeroOneCode)
{
  const std::pair<const char*, const char*> cases[] = {
      {"-1", "9"}, {"0", "0"}, {"1", "1"}, {"2", "9"}, {nullptr, "9"},
  };
  for (const auto& [value, written] : cases) {
    SCOPED_TRACE(value ? value : "missing");
    // A null QString as the value makes changed() drop the attribute, which is how the rows
    // labelled "missing" are made.
    const auto doc = convert(changed(stored(), QStringLiteral("Declaration/Data1"), QStringLiteral("EmploymentType"),
                                     value ? QString::fromLatin1(value) : QString()));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates/EmploymentType")), QLatin1String(written));
  }
}

// Three results follow from two attributes. The declared text keeps 0 and 1 and turns -1 or a
// missing value into 9. The flag is 9 when 1 is declared, and otherwise 1 for a foreign account
// and 0 for a domestic one. The foreign details follow the foreign flag alone: "1" with "True" has
// flag 9 and still fills them.
TEST(Pril9Batch, BankFlagsAndForeignBankData)
{
  struct Case {
    const char* declared; // null: missing
    const char* foreign;
    const char* declaredText;
    const char* flag;
    bool foreignFilled;
  };
  const Case cases[] = {
      {"0", "True", "0", "1", true},   {"0", "False", "0", "0", false},   {"1", "True", "1", "9", true},
      {"1", "False", "1", "9", false}, {nullptr, "True", "9", "1", true}, {"-1", "False", "9", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declared ? c.declared : "missing") + "/" + c.foreign);
    QString text = changed(stored(), QStringLiteral("Declaration/Bank"), QStringLiteral("BankDeclared"),
                           c.declared ? QString::fromLatin1(c.declared) : QString());
    text = changed(text, QStringLiteral("Declaration/Bank"), QStringLiteral("FlagForeignBank"),
                   QString::fromLatin1(c.foreign));
    const auto doc = convert(text);
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates/BankAccountDeclared")), QLatin1String(c.declaredText));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates/FlagBankAccount")), QLatin1String(c.flag));
    // The account number stands here for domestic and foreign accounts alike; a foreign one is
    // repeated in otherBankData, as checked next.
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Certificates/IBAN")), QStringLiteral("DE89370400440532013000"));
    const QString other = QStringLiteral("Certificates/otherBankData/");
    EXPECT_EQ(textAt(doc.get(), other + QStringLiteral("IBAN")),
              c.foreignFilled ? QStringLiteral("DE89370400440532013000") : QString());
    EXPECT_EQ(textAt(doc.get(), other + QStringLiteral("BIC")),
              c.foreignFilled ? QStringLiteral("COBADEFFXXX") : QString());
    EXPECT_EQ(textAt(doc.get(), other + QStringLiteral("BankName")),
              c.foreignFilled ? QStringLiteral("Commerzbank") : QString());
    // The country, document name and data are written for any account.
    EXPECT_EQ(textAt(doc.get(), other + QStringLiteral("BankCountryCode")), QStringLiteral("01"));
    EXPECT_EQ(textAt(doc.get(), other + QStringLiteral("DocName")), QStringLiteral("bank.pdf"));
    EXPECT_EQ(textAt(doc.get(), other + QStringLiteral("DocData")), QStringLiteral("JVBERi0xLjQK"));
  }
}

// An unchanged account gives flag 9 even if it is marked foreign; only a changed one reports 1 or
// 0 by the foreign flag. The last row shows that the stored flags may be written as 1 and 0 as
// well as True and False.
TEST(Pril9Batch, ChangedBankFlag)
{
  struct Case {
    const char* changedFlag;
    const char* foreign;
    const char* changedText;
    const char* flag;
  };
  const Case cases[] = {
      {"False", "True", "0", "9"}, {"True", "True", "1", "1"}, {"True", "False", "1", "0"}, {"1", "0", "1", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.changedFlag) + "/" + c.foreign);
    QString text = changed(stored(), QStringLiteral("DeclarationChanges/Bank"), QStringLiteral("BankAccountChanged"),
                           QString::fromLatin1(c.changedFlag));
    text = changed(text, QStringLiteral("DeclarationChanges/Bank"), QStringLiteral("FlagForeignBank"),
                   QString::fromLatin1(c.foreign));
    const auto doc = convert(text);
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("CertificateChanges/BankAccountChanged")), QLatin1String(c.changedText));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("CertificateChanges/FlagBankAccountChanged")), QLatin1String(c.flag));
  }
}

TEST(Pril9Batch, SavedDateAndTimeReadEitherDecimalSeparator)
{
  struct Case {
    const char* date; // null: missing
    const char* time;
    const char* dateText;
    const char* timeText;
  };
  // The time is a fraction of 86400 seconds and is cut to whole seconds: 0.75 gives 64800 seconds,
  // or 18:00:00, and 0.999999 gives 86399.9 seconds, or 23:59:59. Rounding would push that row to
  // 24:00:00. The last row is just over one second's fraction, so it must not fall to zero.
  // Missing values give day zero and midnight.
  const Case cases[] = {
      {"45900", "0,75", "31-08-2025", "18:00:00"},     {"45900", "0.75", "31-08-2025", "18:00:00"},
      {"45356", "0.5", "05-03-2024", "12:00:00"},      {nullptr, nullptr, "30-12-1899", "00:00:00"},
      {"45356", "0.999999", "05-03-2024", "23:59:59"}, {"45356", "0,0000115740740740741", "05-03-2024", "00:00:01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date ? c.date : "missing") + " " + (c.time ? c.time : "missing"));
    QString text = changed(stored(), QStringLiteral("Cert"), QStringLiteral("DateSaved"),
                           c.date ? QString::fromLatin1(c.date) : QString());
    text = changed(text, QStringLiteral("Cert"), QStringLiteral("TimeSaved"),
                   c.time ? QString::fromLatin1(c.time) : QString());
    const auto doc = convert(text);
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("DateSaved")), QLatin1String(c.dateText));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("TimeSaved")), QLatin1String(c.timeText));
  }
}

// A missing CertFlag counts as 0 and is then raised by one, so both cases give 1. The certificate
// date is filled with day zero when missing, unlike optional dates, which stay blank.
TEST(Pril9Batch, CertFlagPlusOneAndForcedCertificateDate)
{
  const auto missing = convert(changed(changed(stored(), QStringLiteral("Cert"), QStringLiteral("CertFlag")),
                                       QStringLiteral("Cert"), QStringLiteral("CertDate")));
  EXPECT_EQ(textAt(missing.get(), QStringLiteral("FlagCertificate")), QStringLiteral("1"));
  EXPECT_EQ(dateAt(missing.get(), QStringLiteral("DateCertificate")), QStringLiteral("30.12.1899"));
  const auto zero = convert(changed(stored(), QStringLiteral("Cert"), QStringLiteral("CertFlag"), QStringLiteral("0")));
  EXPECT_EQ(textAt(zero.get(), QStringLiteral("FlagCertificate")), QStringLiteral("1"));
}

// Being present is enough for these groups to pass; being absent ends the conversion. The message
// holds only the last path part, so both Otp groups give the same text, and likewise both Bank
// groups. The trace with the full path tells them apart.
TEST(Pril9Batch, MissingGroupEndsTheConversionNamingIt)
{
  const char* const groups[] = {"BaseData",
                                "Declaration",
                                "DeclarationChanges",
                                "Declaration/WorkDayHours",
                                "Declaration/Anketa",
                                "Declaration/Otp",
                                "Declaration/Children",
                                "Declaration/Bank",
                                "DeclarationChanges/Otp",
                                "DeclarationChanges/Bank"};
  for (const char* group : groups) {
    SCOPED_TRACE(group);
    const QString path = QString::fromLatin1(group);
    const QString name = path.section(QLatin1Char('/'), -1);
    EXPECT_EQ(errorOf(changed(stored(), path)), QStringLiteral("Липсва елемент „%1“ в приложение 9.").arg(name));
  }
}

// These elements may be absent altogether, in contrast to the groups in the test above. Their
// values then fall back one by one: the operation code to 0, FlagEGN to 9, names to no text and
// the registry date to blank parts.
TEST(Pril9Batch, MissingOptionalElementsTakeTheirDefaults)
{
  QString text = changed(stored(), QStringLiteral("Cert"));
  text = changed(text, QStringLiteral("BaseData/InsuredInfo"));
  text = changed(text, QStringLiteral("DeclarationChanges/EmplReg"));
  const auto doc = convert(text);
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("CodeOperation")), QStringLiteral("0"));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insured/FlagEGN")), QStringLiteral("9"));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insured/FirstName")), QString());
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("CertificateChanges/A2NumberInEmployerRegistry")), QString());
  EXPECT_EQ(dateAt(doc.get(), QStringLiteral("CertificateChanges/A2DateInEmployerRegistry")), QStringLiteral(".."));
}

// A value that cannot be read is not replaced by a default, since that would hide damaged data in
// the batch. The message has to name the attribute in Bulgarian quotation marks, so the value can
// be found.
TEST(Pril9Batch, UnreadableValueEndsTheConversionNamingItsAttribute)
{
  struct Case {
    const char* path;
    const char* attr;
    const char* value;
  };
  const Case cases[] = {
      {"Cert", "CertFlag", "x"},
      {"Cert", "CertDate", "abc"},
      {"Cert", "TimeSaved", "noon"},
      {"Declaration/Data1", "RiskInsured", "maybe"},
      {"Declaration/Data1", "EmploymentType", "1.5"},
      {"Declaration/Bank", "FlagForeignBank", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    const QString message = errorOf(
        changed(stored(), QString::fromLatin1(c.path), QString::fromLatin1(c.attr), QString::fromLatin1(c.value)));
    EXPECT_TRUE(message.contains(QStringLiteral("„%1“").arg(QLatin1String(c.attr)))) << message.toStdString();
    // errorOf() also returns text when the conversion succeeds, so this rules out a match found in
    // the output.
    EXPECT_FALSE(message.startsWith(QStringLiteral("<no error>"))) << message.toStdString();
  }
}

// Neither tag is closed, so parsing fails before any group is looked up. Only the application's
// name is required in the message, not its full wording.
TEST(Pril9Batch, TextThatIsNotXmlEndsTheConversion)
{
  EXPECT_TRUE(errorOf(QStringLiteral("<Pril9><Cert>")).contains(QStringLiteral("Приложение 9")));
}

} // namespace Pril9BatchTest
