/*
 * Checks the header text that BuildBatchHeader makes from a kind number, a head element, a check
 * flag, a day and a source number, and the settings that the source can come from. Tests of the
 * document's content go through header(), which fixes the day and the source, then parse the
 * result and look up elements by path. errorOf() turns a thrown EQorException into text for the
 * error table. The last two tests write an ini file first, since they cover reading the settings
 * and the short call that gets no day or source from its caller.
 */
#include "ApplicationSettings.h"
#include "ApplicationsTestSupport.h"
#include "BatchHeader.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace AppTest;

namespace BatchHeaderTest {

// A fixed day keeps the output repeatable, so DateExport can be compared with 9.9.2025 and the
// whole document with a stored one.
const QDate kToday(2025, 9, 9);
const QString kSource = QStringLiteral("123456789");

// Quotes, an ampersand and angle brackets stand here as entities, so the golden comparison covers
// escaping too. FlagKasa is 1 because that value lets the Bulstat reach the BULSTAT element.
const QString kFullHead = QStringLiteral(
    "<HeadInfo FlagDelegated=\"1\" TPDravoCode=\"2200\" TPDravoName=\"ТП на НОИ - София-град\" FlagKasa=\"1\" "
    "Bulstat=\"831234567\" CompName=\"„Алфа &amp; Бета“ ООД\" CompRegion=\"София\" CompSubRegion=\"Столична\" "
    "CompCity=\"София\" CompPostCode=\"1000\" CompAddress=\"бул. &quot;Витоша&quot; 1 &lt;ет. 2&gt;\" "
    "CompPhone=\"029999999\" CompCellPhone=\"0888000000\" CompEMail=\"office@alfa.bg\" RepFirstName=\"Иван\"/>");

QString header(int kind, const QString& head, bool forCheck = false)
{
  return BuildBatchHeader(kind, head, forCheck, kToday, kSource);
}

// Returns the message of the EQorException that run throws. Without a throw it returns a text that
// contains none of the expected message parts, so the caller's check fails and prints it. Other
// exception types pass through to the test framework.
QString errorOf(const std::function<void()>& run)
{
  try {
    run();
  } catch (const EQorException& e) {
    return e.message();
  }
  return QStringLiteral("<no error>");
}

TEST(BatchHeader, FileHeaderOfApplication10MatchesItsGoldenDocument)
{
  const QString text = header(10, kFullHead);
  // Compared as raw text: the declaration, the single line break after it and a root tag without
  // attributes must match exactly.
  EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BPril10_ZD>")))
      << text.left(80).toStdString();
  EXPECT_EQ(canonical(text), canonical(resourceText(QStringLiteral(":/batch/BPril10Header.xml"))));
}

TEST(BatchHeader, PreparedHeadInfoGivesTheSameDocument)
{
  EXPECT_EQ(header(10, PrepareTextForXML(kFullHead)), header(10, kFullHead));
}

// The type is the kind minus 9, so 9, 10 and 11 give 0, 1 and 2. Exported is 2 for a check and 1
// otherwise, and kind 9 alone has a root name without _ZD.
TEST(BatchHeader, RootTypeAndExportedFollowKindAndPurpose)
{
  struct Case {
    int kind;
    bool forCheck;
    const char* root;
    const char* type;
    const char* exported;
  };
  const Case cases[] = {
      {9, false, "BPril9", "0", "1"},
      {10, true, "BPril10_ZD", "1", "2"},
      {11, true, "BPril11_ZD", "2", "2"},
      {11, false, "BPril11_ZD", "2", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto doc = parsed(header(c.kind, QStringLiteral("<H/>"), c.forCheck));
    EXPECT_EQ(doc->name(), QLatin1String(c.root));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("TypeOfDocument")), QLatin1String(c.type));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Exported")), QLatin1String(c.exported));
    EXPECT_EQ(childNames(doc.get()), QStringList({"FlagDelegated", "TypeOfDocument", "NSSI_RO_All", "Insurer",
                                                  "Exported", "DateExport", "Source"}));
  }
}

TEST(BatchHeader, HeadInfoWithoutAttributesTakesTheDefaults)
{
  const auto doc = parsed(header(9, QStringLiteral("<HeadInfo/>")));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("FlagDelegated")), QStringLiteral("0"));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("NSSI_RO_All/NSSI_RO")), QStringLiteral("0"));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("NSSI_RO_All/NSSI_RO_Name")), QString());
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insurer/FlagKasa")), QStringLiteral("0"));
  for (const char* empty : {"BULSTATKasa", "BulName", "BULSTAT"})
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insurer/") + QLatin1String(empty)), QString()) << empty;
  const QorXmlNode* address = at(doc.get(), QStringLiteral("Insurer/BulAddressFull"));
  ASSERT_TRUE(address);
  // The count comes first because the loop below would also pass on an address without children.
  EXPECT_EQ(childNames(address).size(), 8);
  for (const QorXmlNode* c : address->childElements())
    EXPECT_EQ(c->text(), QString()) << c->name().toStdString();
  EXPECT_EQ(dateAt(doc.get(), QStringLiteral("DateExport")), QStringLiteral("9.9.2025"));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("Source")), kSource);
}

TEST(BatchHeader, EmptyHeadInfoTakesTheDefaultsLikeAnElementWithoutAttributes)
{
  EXPECT_EQ(header(11, QString()), header(11, QStringLiteral("<HeadInfo/>")));
  EXPECT_EQ(header(11, QStringLiteral(" \n")), header(11, QStringLiteral("<HeadInfo/>")));
}

// A default stands in for a missing attribute, not for an empty one: no FlagDelegated gives 0, an
// empty one stays empty. FlagKasa differs, as an empty value there is an error.
TEST(BatchHeader, PresentEmptyAttributeGivesAnEmptyElementNotTheDefault)
{
  const auto doc = parsed(header(9, QStringLiteral("<H FlagDelegated=\"\" TPDravoCode=\"\"/>")));
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("FlagDelegated")), QString());
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("NSSI_RO_All/NSSI_RO")), QString());
}

TEST(BatchHeader, FlagKasaDecidesBulstat)
{
  struct Case {
    const char* flagKasa; // null: missing
    const char* writtenFlag;
    const char* bulstat;
  };
  // BULSTATKasa gets the number in each case, BULSTAT only when the flag reads as 1. A 2 is
  // written unchanged but leaves BULSTAT empty, and " 1" is read as a number, so its blank is gone
  // from the output.
  const Case cases[] = {
      {"1", "1", "831234567"}, {"0", "0", ""}, {"2", "2", ""}, {nullptr, "0", ""}, {" 1", "1", "831234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flagKasa ? c.flagKasa : "missing");
    QString head = QStringLiteral("<H Bulstat=\"831234567\"");
    if (c.flagKasa)
      head += QStringLiteral(" FlagKasa=\"%1\"").arg(QLatin1String(c.flagKasa));
    const auto doc = parsed(header(10, head + QStringLiteral("/>")));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insurer/FlagKasa")), QLatin1String(c.writtenFlag));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insurer/BULSTATKasa")), QStringLiteral("831234567"));
    EXPECT_EQ(textAt(doc.get(), QStringLiteral("Insurer/BULSTAT")), QLatin1String(c.bulstat));
  }
}

TEST(BatchHeader, ErrorsStopTheHeaderWithAReadableMessage)
{
  struct Case {
    int kind;
    QString head;
    QString source;
    QString messagePart;
  };
  // The source must be exactly nine digits: eight, ten, nine characters with a letter, and no text
  // all fail. Kind 12 fails because it lies outside 9 to 11.
  const Case cases[] = {
      {10, QStringLiteral("<H FlagKasa=\"x\"/>"), kSource, QStringLiteral("„x“ на „FlagKasa“")},
      {10, QStringLiteral("<H FlagKasa=\"\"/>"), kSource, QStringLiteral("„FlagKasa“")},
      {10, QStringLiteral("<H"), kSource, QStringLiteral("HeadInfo")},
      {10, QStringLiteral("<H/>"), QStringLiteral("12345678"), QStringLiteral("девет цифри")},
      {10, QStringLiteral("<H/>"), QStringLiteral("1234567890"), QStringLiteral("девет цифри")},
      {10, QStringLiteral("<H/>"), QStringLiteral("12345678a"), QStringLiteral("девет цифри")},
      {10, QStringLiteral("<H/>"), QString(), QStringLiteral("девет цифри")},
      {12, QStringLiteral("<H/>"), kSource, QStringLiteral("вид приложение")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head.toStdString() + " / " + c.source.toStdString());
    // Called directly, since header() would put kSource in place of the source under test.
    const QString message = errorOf([&] { BuildBatchHeader(c.kind, c.head, false, kToday, c.source); });
    EXPECT_TRUE(message.contains(c.messagePart)) << message.toStdString();
  }
}

TEST(BatchHeader, SettingsAreReadFromTheApplicationsSection)
{
  const QString folder = TestSupport::newTempFolder();
  const QString ini = folder + QStringLiteral("/Harvane.ini");
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Section and key names are matched without regard to case, quotes around a value are dropped,
  // and the Source and timeout in the other sections must not leak in.
  file.write("[dirs]\nSource=999999999\n"
             "[applications]\nsource = 123456789\nCheckServiceURL=\"https://checks.example\"\n"
             "CheckServiceNamespace=http://ns.example/\nCheckServiceTimeout=5\n"
             "CheckServiceCACertificates=/tmp/ca.pem\n"
             "[Other]\nCheckServiceTimeout=7\n");
  // Closing writes out the buffered text before ReadFrom opens the file by its name.
  file.close();
  const TApplicationsSettings s = TApplicationsSettings::ReadFrom(ini);
  EXPECT_EQ(s.source, QStringLiteral("123456789"));
  EXPECT_EQ(s.checkServiceUrl, QStringLiteral("https://checks.example"));
  EXPECT_EQ(s.checkServiceNamespace, QStringLiteral("http://ns.example/"));
  EXPECT_EQ(s.checkServiceTimeout, 5);
  EXPECT_EQ(s.checkServiceCACertificates, QStringLiteral("/tmp/ca.pem"));

  // A file that does not exist is no error: the texts stay empty and the timeout falls back to 60.
  const TApplicationsSettings none = TApplicationsSettings::ReadFrom(folder + QStringLiteral("/missing.ini"));
  EXPECT_TRUE(none.source.isEmpty());
  EXPECT_TRUE(none.checkServiceUrl.isEmpty());
  EXPECT_EQ(none.checkServiceTimeout, 60);
}

TEST(BatchHeader, TheSettingsSourceIsUsedByTheShortForm)
{
  // Opening a file for writing does not create its folder, so the folder has to be made first.
  QDir().mkpath(qEnvironmentVariable("HARVANE_CONFIG_DIR"));
  QFile file(QDir(qEnvironmentVariable("HARVANE_CONFIG_DIR")).filePath(QStringLiteral("Harvane.ini")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Applications]\nSource=987654321\n");
  file.close();
  auto text = [](const QDate& d) { return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year()); };
  // The short form takes the current day itself, so the day is noted before and after the call; a
  // run across midnight may match either.
  const QString before = text(QDate::currentDate());
  const auto doc = parsed(BuildBatchHeader(9, QStringLiteral("<H/>"), true));
  const QString after = text(QDate::currentDate());
  EXPECT_EQ(textAt(doc.get(), QStringLiteral("Source")), QStringLiteral("987654321"));
  const QString written = dateAt(doc.get(), QStringLiteral("DateExport"));
  EXPECT_TRUE(written == before || written == after) << written.toStdString();
  // Removed so that later readers of this folder do not pick up 987654321. The EXPECT checks above
  // do not end the test when they fail, so this line is still reached.
  file.remove();
}

} // namespace BatchHeaderTest
