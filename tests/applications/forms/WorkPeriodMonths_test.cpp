/*
 * Checks how work periods are written to XML, as date parts and as month rows, and how files are
 * read, written and carried as base64. The XML helpers parse a source snippet, run the writer on a
 * fresh target node, check the shape of the result and return its text for comparison. The file
 * tests each work in their own temporary folder and cover round trips, error texts and symbolic
 * links at the target name.
 */
#include "ApplicationFiles.h"
#include "ApplicationsTestSupport.h"
#include "DataSetField.h"
#include "QorException.h"
#include "SystemErrorText.h"
#include "TestSupport.h"
#include "WorkPeriodMonths.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace AppTest;

namespace {

// The three children are expected in this order for every input, so an absent date shows up as
// "..", that is, three empty parts, and not as missing nodes.
QString dateParts(const QString& sourceXml, bool force)
{
  const auto source = parsed(sourceXml);
  QorXmlNode target(QStringLiteral("D"));
  WriteDateParts(&target, source.get(), QStringLiteral("Date"), force);
  EXPECT_EQ(childNames(&target), QStringList({"Day", "Month", "Year"}));
  return dateAt(&target, QString());
}

TEST(WorkPeriodMonths, DatePartsOfADayNumber)
{
  struct Case {
    const char* xml;
    // When set, a missing date is written as day 0, 30.12.1899, instead of three empty parts.
    bool force;
    const char* parts;
  };
  // Parts have no leading zeros, and a fraction after a full stop or a comma is cut off, so
  // 45356.75 is still 5.3.2024. Without force, 0 and negative numbers count as no date, which
  // makes day 1, 31.12.1899, the earliest one written here.
  const Case cases[] = {
      {"<S Date=\"45356\"/>", false, "5.3.2024"},
      {"<S Date=\"45717\"/>", false, "1.3.2025"},
      {"<S Date=\"45717\"/>", true, "1.3.2025"},
      {"<S/>", false, ".."},
      {"<S/>", true, "30.12.1899"},
      {"<S Date=\"-3\"/>", false, ".."},
      {"<S Date=\"0\"/>", false, ".."},
      {"<S Date=\"45356.75\"/>", false, "5.3.2024"},
      {"<S Date=\"45356,75\"/>", false, "5.3.2024"},
      {"<S Date=\"1\"/>", false, "31.12.1899"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dateParts(QString::fromLatin1(c.xml), c.force), QLatin1String(c.parts)) << c.xml << " " << c.force;

  QorXmlNode target(QStringLiteral("D"));
  // A null source node is accepted and treated like a missing attribute, so force writes day 0.
  WriteDateParts(&target, nullptr, QStringLiteral("Date"), true);
  EXPECT_EQ(dateAt(&target, QString()), QStringLiteral("30.12.1899"));
}

TEST(WorkPeriodMonths, UnreadableDateNamesItsAttribute)
{
  // An empty attribute is an error, while an absent one above just means no date. "1e400" has the
  // form of a number but is beyond the range of a double.
  for (const char* value : {"abc", "", "1.2.3", "1e400"}) {
    const auto source = parsed(QStringLiteral("<S Date=\"%1\"/>").arg(QLatin1String(value)));
    QorXmlNode target(QStringLiteral("D"));
    // Only EConvertError is caught, so an exception of another type fails the test as well.
    try {
      WriteDateParts(&target, source.get(), QStringLiteral("Date"), false);
      ADD_FAILURE() << "no error for " << value;
    } catch (const EConvertError& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("„Date“"))) << e.message().toStdString();
    }
  }
}

// Returns one list of texts per Months node, in node order. The hours flag decides whether a
// seventh column, Hours, is expected.
QList<QStringList> monthRows(const QString& sourceXml, bool hours)
{
  const auto source = parsed(sourceXml);
  QorXmlNode target(QStringLiteral("T"));
  WriteMonthList(&target, source.get(), hours);
  QList<QStringList> rows;
  for (const QorXmlNode* months : target.childElements()) {
    EXPECT_EQ(months->name(), QStringLiteral("Months"));
    const QStringList names = childNames(months);
    EXPECT_EQ(names.mid(0, 6), QStringList({"SickNumber", "Month", "Year", "FromDay", "ToDay", "Days"}));
    EXPECT_EQ(names.size(), hours ? 7 : 6);
    if (hours) {
      // value() gives an empty string when the column is missing, so a short row fails the check
      // instead of reading past the end of the list.
      EXPECT_EQ(names.value(6), QStringLiteral("Hours"));
    }
    QStringList values;
    for (const QorXmlNode* c : months->childElements())
      values << c->text();
    rows << values;
  }
  return rows;
}

TEST(WorkPeriodMonths, MonthRowsInStoredOrder)
{
  // Rows keep their order in the source: Ord 3 stays ahead of Ord 1. The element name does not
  // matter, as "Other" is written like "R". A missing Ord becomes "0", while other missing
  // attributes become empty text.
  const QString xml = QStringLiteral(
      "<G><MonthList><R Ord=\"3\" Mesec=\"8\" Godina=\"2025\" OtDen=\"1\" DoDen=\"15\" WorkDay=\"11\" WorkHour=\"88\"/>"
      "<Other Ord=\"1\" Mesec=\"6\" Godina=\"2025\" OtDen=\"2\" DoDen=\"30\" WorkDay=\"20\"/>"
      "<R Mesec=\"9\"/></MonthList></G>");
  EXPECT_EQ(monthRows(xml, true), (QList<QStringList>{{"3", "8", "2025", "1", "15", "11", "88"},
                                                      {"1", "6", "2025", "2", "30", "20", ""},
                                                      {"0", "9", "", "", "", "", ""}}));
  EXPECT_EQ(monthRows(xml, false),
            (QList<QStringList>{
                {"3", "8", "2025", "1", "15", "11"}, {"1", "6", "2025", "2", "30", "20"}, {"0", "9", "", "", "", ""}}));
}

TEST(WorkPeriodMonths, EmptyAndMissingMonthList)
{
  // An empty list still yields one row with every column blank, even SickNumber, which is "0" for
  // a real row without Ord. Without a MonthList element there is no row at all.
  EXPECT_EQ(monthRows(QStringLiteral("<G><MonthList/></G>"), true), (QList<QStringList>{{"", "", "", "", "", "", ""}}));
  EXPECT_EQ(monthRows(QStringLiteral("<G><MonthList/></G>"), false), (QList<QStringList>{{"", "", "", "", "", ""}}));
  EXPECT_TRUE(monthRows(QStringLiteral("<G><Other/></G>"), true).isEmpty());
}

// Uses EXPECT because ASSERT needs a function returning void. If the file cannot be opened, the
// test is marked failed and an empty array comes back.
QByteArray readFile(const QString& path)
{
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// The file is closed and flushed when f goes out of scope, so callers can read it at once. A
// failed ASSERT leaves only this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(WorkPeriodMonths, FilesSurviveBase64)
{
  const QString folder = TestSupport::newTempFolder();
  QByteArray big(70000, '\0');
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  QRandomGenerator generator(7);
  for (char& b : big)
    b = char(generator.bounded(256));
  // An empty file, a single byte that needs base64 padding, and 70000 bytes of mixed values, which
  // also leave one byte over after groups of three.
  const QByteArray contents[] = {QByteArray(), QByteArray("a"), big};
  for (const QByteArray& content : contents) {
    SCOPED_TRACE(content.size());
    writeFile(folder + QStringLiteral("/in.bin"), content);
    const QByteArray base64 = FileToBase64(folder + QStringLiteral("/in.bin"));
    EXPECT_FALSE(base64.contains('\n'));
    EXPECT_EQ(base64, content.toBase64());
    // With a file name the bytes go to the file and the result is empty. With an empty name, as in
    // the last check, they are returned instead.
    EXPECT_EQ(Base64ToFile(base64, folder + QStringLiteral("/out.bin")), QByteArray());
    // Matters most for the empty content, which must still produce a file.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/out.bin")));
    EXPECT_EQ(readFile(folder + QStringLiteral("/out.bin")), content);
    EXPECT_EQ(Base64ToFile(base64, QString()), content);
  }
}

TEST(WorkPeriodMonths, FileErrorsAreRaisedAndLeaveNoPartialFile)
{
  const QString folder = TestSupport::newTempFolder();
  EXPECT_THROW(FileToBase64(folder + QStringLiteral("/missing.pdf")), EQorException);
  // Missing folders are not created on the way; the call raises an error.
  EXPECT_THROW(Base64ToFile("QUJD", folder + QStringLiteral("/no/such/folder/x.pdf")), EQorException);
  // A file name whose folder is a file.
  writeFile(folder + QStringLiteral("/plain"), "x");
  EXPECT_THROW(Base64ToFile("QUJD", folder + QStringLiteral("/plain/x.pdf")), EQorException);
  // The file standing where a folder was expected must come through the failed write unchanged.
  EXPECT_EQ(readFile(folder + QStringLiteral("/plain")), QByteArray("x"));
}

// A file the forms cannot read says why in Bulgarian: a missing file and a
// folder in its place, each by its own cause, whichever reader takes it.
TEST(WorkPeriodMonths, AFileThatCannotBeReadSaysWhyInBulgarian)
{
  const QString folder = TestSupport::newTempFolder();
  // Each path is paired with the system error expected for it. The folder itself serves as the
  // second path, to be opened as if it were a file.
  const QList<std::pair<QString, int>> files = {{folder + QStringLiteral("/липсва.xml"), ENOENT}, {folder, EISDIR}};
  // The wrappers drop the readers' results, so both fit one signature and go through the same
  // checks.
  const QList<std::pair<const char*, std::function<void(const QString&)>>> readers = {
      {"base64", [](const QString& path) { FileToBase64(path); }},
      {"application", [](const QString& path) { ReadApplicationFile(path); }},
  };
  for (const auto& [path, cause] : files)
    for (const auto& [what, read] : readers) {
      try {
        read(path);
        ADD_FAILURE() << what << " read " << path.toStdString();
      } catch (const EQorException& e) {
        // The message is the same for both causes and names only the path; the cause appears in
        // the details.
        EXPECT_EQ(e.message(), QStringLiteral("Файлът „%1“ не може да бъде отворен.").arg(path)) << what;
        EXPECT_EQ(e.details(), SystemErrorText(cause)) << what << " " << path.toStdString();
      }
    }
}

// The writers of the application forms never write through a link planted at their name.
TEST(WorkPeriodMonths, ALinkAtTheNameIsRefusedAndItsTargetKept)
{
  const QString folder = TestSupport::newTempFolder();
  writeFile(folder + QStringLiteral("/victim"), "keep");
  const struct {
    const char* what;
    std::function<void(const QString&)> write;
  } writers[] = {{"attachment", [](const QString& name) { Base64ToFile("QUJD", name); }},
                 {"application", [](const QString& name) { WriteApplicationFile(name, QStringLiteral("<Pril9/>")); }}};
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    // Each writer gets its own link name, so the second attempt does not depend on what the first
    // left behind.
    const QString name = folder + QLatin1Char('/') + QLatin1String(w.what);
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/victim"), name));
    try {
      w.write(name);
      ADD_FAILURE() << "no error";
    } catch (const EQorException& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("символна връзка"))) << e.message().toStdString();
    }
    // The link must still be a link: replacing it with a regular file would also spare the target,
    // but it is not the refusal expected here.
    EXPECT_TRUE(QFileInfo(name).isSymLink());
  }
  EXPECT_EQ(readFile(folder + QStringLiteral("/victim")), QByteArray("keep"));
}

} // namespace
