/*
 * Takes three persons through an XML file in windows-1251 and back, and fills persons from the
 * Employer row of an SQLite database. The round trip starts from the fixture's persons, and the
 * fault cases start from raw bytes that the two helpers below put together, so a reader fault is
 * not hidden by a matching writer fault. Reading reports a fault by returning false, while writing
 * and the database throw. Each test works in a temporary folder of its own and shares no files
 * with the others.
 */
#include "ProtocolFixture.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace ProtocolFixture;

namespace {

// Writes the bytes as given, so a test can hold single windows-1251 bytes or broken XML. An
// earlier file at the path is replaced. A failed ASSERT here leaves only this helper, not the test
// that called it. The file closes when the function returns, before the test reads it.
void writeFile(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Builds one person element with its attributes in the order the reader expects. With published
// false the seventh and last one, LKpublished, is left off, which gives an element that breaks
// only at its end. Name and date go in unescaped.
QByteArray person(const char* tag, const char* name, const char* date = "01.02.2003", bool published = true)
{
  QByteArray out = QByteArray("<") + tag + " Name=\"" + name +
                   "\" EGN=\"1\" Citizen=\"2\" Address=\"3\" LKNomer=\"4\" LKDate=\"" + date + "\"";
  if (published)
    out += " LKpublished=\"5\"";
  return out + "/>";
}

} // namespace

TEST(ProtData, WrittenInWindows1251WithReferencesAndReadBackEqual)
{
  const QString path = ProtDataPath(TestSupport::newTempFolder());
  const TPersonTriple written = persons();
  WriteProtData(path, written);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
  // Cyrillic as single bytes, the letter the page lacks as a reference, never "?".
  EXPECT_TRUE(bytes.contains("Name=\"\xc8\xe2\xe0\xed \xcf\xe5\xf2\xf0\xee\xe2\""));
  // The letter Ǆ is U+01C4, and hexadecimal 1C4 is 452 in decimal.
  EXPECT_TRUE(bytes.contains("&#452;"));
  // The search starts after the XML declaration, because the declaration has question marks of its
  // own.
  EXPECT_FALSE(bytes.mid(bytes.indexOf("?>") + 2).contains('?'));
  // Three elements in order, seven attributes each in order.
  const auto root = QorXmlNode::parse(bytes);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), QStringLiteral("ProtocolData"));
  const QList<QorXmlNode*> children = root->childElements();
  ASSERT_EQ(children.size(), 3);
  const QStringList order = {QStringLiteral("Name"),    QStringLiteral("EGN"),    QStringLiteral("Citizen"),
                             QStringLiteral("Address"), QStringLiteral("LKNomer"), QStringLiteral("LKDate"),
                             QStringLiteral("LKpublished")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(children.at(i)->name(), QStringLiteral("PplDataFr%1").arg(i + 1));
    QStringList names;
    for (const auto& a : children.at(i)->attributes())
      names << a.first;
    EXPECT_EQ(names, order);
  }
  // Day first: this is 6 May 2010.
  EXPECT_EQ(children.at(0)->attribute(QStringLiteral("LKDate")), QStringLiteral("06.05.2010"));

  TPersonTriple read;
  ASSERT_TRUE(ReadProtData(path, read));
  EXPECT_EQ(read, written);
}

TEST(ProtData, ACardDateNeverEnteredStaysEmptyThroughTheFile)
{
  const QString path = ProtDataPath(TestSupport::newTempFolder());
  TPersonTriple written = persons();
  // Only the first person's date is cleared here. The second person of the fixture has none to
  // begin with, so both cases go through the file.
  written[0].LKDate = QDate();
  EXPECT_FALSE(TPersonData{}.LKDate.isValid()) << "a new person has no card date";
  WriteProtData(path, written);
  const auto root = QorXmlNode::parse(ProtDataDocument(written));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->childElements().at(0)->attribute(QStringLiteral("LKDate")), QString());
  EXPECT_EQ(root->childElements().at(1)->attribute(QStringLiteral("LKDate")), QString());
  TPersonTriple read;
  ASSERT_TRUE(ReadProtData(path, read)) << "an empty date is no fault of the file";
  EXPECT_EQ(read, written);
  EXPECT_FALSE(read[0].LKDate.isValid());
}

// The return value alone tells a caller that the file was good. After false the triple may be
// partly filled, so a caller that wants all or nothing has to read into a triple of its own.
TEST(ProtData, ReadByPositionAndFaultsLeaveWhatWasRead)
{
  const QString folder = TestSupport::newTempFolder();
  const QString path = ProtDataPath(folder);
  TPersonTriple read;
  EXPECT_FALSE(ReadProtData(path, read)); // no file

  // Other names in another order: by position.
  writeFile(path, "<?xml version=\"1.0\" encoding=\"windows-1251\"?><X>" + person("c", "\xc0") + person("a", "B") +
                      person("b", "C") + "</X>");
  ASSERT_TRUE(ReadProtData(path, read));
  // The byte C0 is the Cyrillic letter А in windows-1251. It comes from element "c", which stands
  // first and so fills the first person.
  EXPECT_EQ(read[0].Name, QStringLiteral("А"));
  EXPECT_EQ(read[2].Name, QStringLiteral("C"));
  // "01.02.2003" reads as 1 February, not 2 January.
  EXPECT_EQ(read[2].LKDate, QDate(2003, 2, 1));
  EXPECT_EQ(read[2].LKpublished, QStringLiteral("5"));

  const struct {
    QByteArray text;
    const char* why;
  } faults[] = {
      {"<X>" + person("a", "A") + person("b", "B") + "</X>", "two children"},
      {"<X>" + person("a", "A") + person("b", "B") + person("c", "C", "01.02.2003", false) + "</X>", "no LKpublished"},
      {"<X>" + person("a", "A") + person("b", "B") + person("c", "C", "2003-02-01") + "</X>", "date"},
      {"<X>" + person("a", "A"), "not well-formed"},
  };
  for (const auto& f : faults) {
    // A fresh triple for each fault, so nothing read from one text is carried into the next.
    TPersonTriple partial;
    writeFile(path, f.text);
    EXPECT_FALSE(ReadProtData(path, partial)) << f.why;
  }
  // What was read before the fault stays: the third person's first six fields.
  TPersonTriple partial;
  // LKDate stands before the missing LKpublished, so 3 April 2005 is already stored when the
  // reader gives up.
  writeFile(path, "<X>" + person("a", "A") + person("b", "B") + person("c", "C", "03.04.2005", false) + "</X>");
  ASSERT_FALSE(ReadProtData(path, partial));
  EXPECT_EQ(partial[1].Name, QStringLiteral("B"));
  EXPECT_EQ(partial[2].Name, QStringLiteral("C"));
  EXPECT_EQ(partial[2].LKDate, QDate(2005, 4, 3));
  EXPECT_TRUE(partial[2].LKpublished.isEmpty());
}

TEST(ProtData, AFailedWriteNamesTheFileAndCreatesNothing)
{
  const QString folder = TestSupport::newTempFolder();
  // The folder "none" does not exist, so the file cannot be opened for writing.
  const QString missing = QDir(folder).filePath(QStringLiteral("none/ProtData.xml"));
  try {
    WriteProtData(missing, persons());
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_TRUE(e.message().contains(missing));
  }
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(ProtData, ALinkAtTheNameIsRefusedAndItsTargetKept)
{
  const QString folder = TestSupport::newTempFolder();
  const QString victim = QDir(folder).filePath(QStringLiteral("victim.txt"));
  writeFile(victim, "keep");
  const QString path = ProtDataPath(folder);
  // The link stands where the protocol file would be written, so a plain open for writing would
  // follow it and overwrite the target.
  ASSERT_TRUE(QFile::link(victim, path));
  try {
    WriteProtData(path, persons());
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("символна връзка"))) << e.message().toStdString();
  }
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("keep"));
  EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST(ProtData, EmployerRowFromTheCompanyDatabase)
{
  const QString folder = TestSupport::newTempFolder();
  // No database: the database's error.
  EXPECT_THROW(ReadEmployerRow(folder), EQorDatabaseError);
  // SQLite by default creates a missing database file when it opens one. The failed read must not
  // leave an empty one behind.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/data.sqlite")));
  {
    // The inner block ends the life of the connection object before removeDatabase is called. Qt
    // warns that a connection is still in use if a copy of it is alive at that point.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
    db.setDatabaseName(folder + QStringLiteral("/data.sqlite"));
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec(QStringLiteral("create table Other (a int)"));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
  // A database without the table: the error too.
  EXPECT_THROW(ReadEmployerRow(folder), EQorDatabaseError);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
    db.setDatabaseName(folder + QStringLiteral("/data.sqlite"));
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec(QStringLiteral("create table Employer (PredstName text, EmpName text, EmpEGN text, "
                                      "EmpLKN text, EmpLKD date, EmpLKI text, Bulstat text)"));
    QSqlQuery(db).exec(QStringLiteral("insert into Employer values ('Представител', 'Служител', '9001011234', "
                                      "'700', '2011-03-04', 'МВР', '121000015')"));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
  const QVariantMap row = ReadEmployerRow(folder);
  EXPECT_EQ(row.value(QStringLiteral("Bulstat")).toString(), QStringLiteral("121000015"));
  // The reader takes its own connection out again, after the two failed reads as well as after the
  // good one.
  EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());

  TPersonTriple filled;
  // The employer row fills the first and the third person only. A name already given to the second
  // has to survive.
  filled[1].Name = QStringLiteral("остава");
  FillFromEmployer(row, filled);
  EXPECT_EQ(filled[0].Name, QStringLiteral("Представител"));
  EXPECT_EQ(filled[1].Name, QStringLiteral("остава"));
  EXPECT_EQ((QStringList{filled[2].Name, filled[2].EGN, filled[2].LKNomer, filled[2].LKpublished}),
            (QStringList{QStringLiteral("Служител"), QStringLiteral("9001011234"), QStringLiteral("700"),
                         QStringLiteral("МВР")}));
  EXPECT_EQ(filled[2].LKDate, QDate(2011, 3, 4));

  // A missing field stops the filling there, silently.
  QVariantMap partial = row;
  // The number is taken after EGN and before the date and the issuer, so without it the first
  // keeps its value and the other two stay empty.
  partial.remove(QStringLiteral("EmpLKN"));
  TPersonTriple stopped;
  FillFromEmployer(partial, stopped);
  EXPECT_EQ(stopped[2].EGN, QStringLiteral("9001011234"));
  EXPECT_TRUE(stopped[2].LKNomer.isEmpty());
  EXPECT_TRUE(stopped[2].LKpublished.isEmpty());
  EXPECT_FALSE(stopped[2].LKDate.isValid());
}
