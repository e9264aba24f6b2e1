/*
 * Runs the report definitions module TDmM over a fresh folder and an in-memory source, and checks
 * what its tables hold after reports are added, changed and deleted. Tests add source fields, post
 * a report through the module's data sets and then mostly read the tables with plain SQL, so that
 * they see what was stored and not what a data set holds in memory. The spr() data set is the
 * master: its current row decides which detail rows and Tunes are shown.
 */
#include "UdmM.h"

#include "DefinitionTables.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace UdmMTest {

// A module over a fresh definitions folder, group 6, over a source of the given fields.
class DataModule : public ::testing::Test {
protected:
  // Leaves the source closed and without fields: a test adds its fields first, and postNewReport
  // then opens it.
  void SetUp() override
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    folder = TestSupport::newTempFolder(QStringLiteral("defs"));
    ReportCallContext& c = CallContext();
    c = ReportCallContext();
    c.DefinitionsFolder = folder;
    c.ReportGroup = 6;
    // The context keeps the address of a member of this fixture, which is why TearDown has to
    // reset it before the fixture goes away.
    c.SourceDataSet = &source;
    dm = std::make_unique<TDmM>();
    dm->setDefinitionsFolder(folder);
    dm->setTempFolder(TestSupport::newTempFolder(QStringLiteral("work")));
    ASSERT_TRUE(dm->CreateOrUpgradeTables());
  }
  void TearDown() override
  {
    // The module goes first, while the context and the source it was set up with still exist.
    dm.reset();
    CallContext() = ReportCallContext();
    QuietProcessing = false;
  }
  // To be called before postNewReport, because the post makes the field rows from the fields
  // present at that time. The label set here ends up in the row's Dl.
  void addSourceField(const char* name, FieldType type, int size = 0)
  {
    Field* f = source.addField(QLatin1String(name), type, size);
    f->setDisplayLabel(QStringLiteral("Етикет ") + QLatin1String(name));
  }
  // A new report of the group, posted.
  int postNewReport(const QString& name)
  {
    // Has to come before OpenTables(false), which refuses a closed source.
    source.open();
    EXPECT_TRUE(dm->OpenTables(false));
    dm->spr()->append();
    dm->spr()->fieldByName(QStringLiteral("Name"))->setAsString(name);
    dm->spr()->post();
    // Read after the post, which gives the report its key and also makes its field rows.
    return dm->spr()->fieldByName(QStringLiteral("Spr"))->asInteger();
  }
  // "Np:Ft:Fn" of the report's field rows in Np order.
  QStringList fieldRows(int report)
  {
    QSqlQuery q(dm->definitions());
    q.prepare(QStringLiteral("SELECT \"Np\", \"Ft\", \"Fn\", \"New\", \"V\" FROM \"sprf\" WHERE \"Spr\" = ? ORDER BY \"Np\""));
    q.addBindValue(report);
    EXPECT_TRUE(q.exec());
    QStringList rows;
    while (q.next())
      rows << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString());
    return rows;
  }
  // Gives -1 when the query fails, so a missing table cannot pass for one without rows. The table
  // name is put into the statement's text because a bound value can stand only for data.
  int count(const QString& table, int report)
  {
    QSqlQuery q(dm->definitions());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"Spr\" = ?").arg(table));
    q.addBindValue(report);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
  }

  QString folder;
  MemDataSet source;
  // Declared after source and so destroyed before it, should TearDown not have emptied it already.
  std::unique_ptr<TDmM> dm;
};

TEST_F(DataModule, ANewReportGetsOneFieldRowPerVisibleSourceFieldOfAKnownKind)
{
  addSourceField("Code", FieldType::Integer);
  addSourceField("Day", FieldType::Date);
  addSourceField("Name", FieldType::String, 25);
  addSourceField("Sum", FieldType::Float);
  source.fieldByName(QStringLiteral("Sum"))->displayFormat = QStringLiteral("0.00");
  // Flag and Hidden get no row for different reasons: a Boolean is not a known kind, while Hidden
  // is a text field but not visible.
  addSourceField("Flag", FieldType::Boolean);
  addSourceField("Hidden", FieldType::String, 5);
  source.fieldByName(QStringLiteral("Hidden"))->visible = false;
  const int report = postNewReport(QStringLiteral("По месеци"));
  // The middle number is the stored kind: 4 for an integer, 5 for a date, 7 for a text and 10 for
  // a float.
  EXPECT_EQ(fieldRows(report), (QStringList{QStringLiteral("1:4:Code"), QStringLiteral("2:5:Day"),
                                            QStringLiteral("3:7:Name"), QStringLiteral("4:10:Sum")}));
  EXPECT_EQ(dm->spr()->fieldByName(QStringLiteral("N"))->asInteger(), 6) << "the call's group";
  QSqlQuery q(dm->definitions());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"Dl\", \"Dw\", \"Df\", \"New\", \"V\" FROM \"sprf\" WHERE \"Fn\" = 'Name'")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("Етикет Name"));
  EXPECT_EQ(q.value(1).toInt(), 25) << "a text field's size";
  EXPECT_TRUE(q.value(2).isNull()) << "no format for a text field";
  EXPECT_EQ(q.value(3).toInt(), 1);
  EXPECT_EQ(q.value(4).toInt(), 1);
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"Df\" FROM \"sprf\" WHERE \"Fn\" = 'Sum'")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("0.00"));

  // A second post of the same report adds nothing.
  dm->spr()->edit();
  dm->spr()->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Друго"));
  dm->spr()->post();
  EXPECT_EQ(count(QStringLiteral("sprf"), report), 4);
}

TEST_F(DataModule, AFieldOfAnotherKindLeavesAGapInTheNumbers)
{
  addSourceField("Code", FieldType::Integer);
  addSourceField("Flag", FieldType::Boolean);
  addSourceField("Day", FieldType::DateTime);
  addSourceField("Name", FieldType::String, 10);
  addSourceField("Sum", FieldType::Float);
  const int report = postNewReport(QStringLiteral("Празнина"));
  // Np is the field's place in the source, so Flag uses up number 2 although it gets no row, and
  // Day keeps 3. A DateTime field is stored with the same kind 5 as a Date.
  EXPECT_EQ(fieldRows(report), (QStringList{QStringLiteral("1:4:Code"), QStringLiteral("3:5:Day"),
                                            QStringLiteral("4:7:Name"), QStringLiteral("5:10:Sum")}));
}

TEST_F(DataModule, CalculatedRowsAreNamedAfterTheirKeyAndOnlyTheyCanBeDeleted)
{
  addSourceField("Code", FieldType::Integer);
  const int report = postNewReport(QStringLiteral("Сметки"));
  SqlTableDataSet* sprf = dm->table(QStringLiteral("sprf"));
  ASSERT_EQ(sprf->recordCount(), 1);
  sprf->append();
  // A row appended through the data set starts as a calculated one: New is 2, where a row made
  // from a source field has 1, and the kind is preset to 10, a float.
  EXPECT_EQ(sprf->fieldByName(QStringLiteral("New"))->asInteger(), 2);
  EXPECT_EQ(sprf->fieldByName(QStringLiteral("Ft"))->asInteger(), 10);
  EXPECT_EQ(sprf->fieldByName(QStringLiteral("V"))->asInteger(), 1);
  sprf->fieldByName(QStringLiteral("Np"))->setAsInteger(2);
  sprf->post();
  // The key is known only after the post, so the name built from it is checked after that too,
  // both in the data set and in the table.
  const int key = sprf->fieldByName(QStringLiteral("Sprf"))->asInteger();
  EXPECT_EQ(sprf->fieldByName(QStringLiteral("Fn"))->asString(), QStringLiteral("pf%1").arg(key));
  EXPECT_EQ(fieldRows(report).last(), QStringLiteral("2:10:pf%1").arg(key)) << "stored too";
  // The other views of the table read it too: the whole table by key, and
  // the report's rows with source fields before calculated ones.
  EXPECT_TRUE(dm->table(QStringLiteral("sprf1"))->locate(QStringLiteral("Sprf"), key));
  SqlTableDataSet* byKind = dm->table(QStringLiteral("sprf2"));
  ASSERT_EQ(byKind->recordCount(), 2);
  byKind->first();
  EXPECT_EQ(byKind->fieldByName(QStringLiteral("Fn"))->asString(), QStringLiteral("Code"));
  byKind->next();
  EXPECT_EQ(byKind->fieldByName(QStringLiteral("Sprf"))->asInteger(), key);

  // The source field row stays; the calculated one goes.
  ASSERT_TRUE(sprf->locate(QStringLiteral("Fn"), QStringLiteral("Code")));
  // A row with New = 1 is refused by an exception, and the count of 2 shows that nothing was
  // deleted before it was thrown.
  EXPECT_THROW(sprf->deleteRecord(), EAbortQor);
  EXPECT_EQ(count(QStringLiteral("sprf"), report), 2);
  ASSERT_TRUE(sprf->locate(QStringLiteral("Sprf"), key));
  sprf->deleteRecord();
  EXPECT_EQ(count(QStringLiteral("sprf"), report), 1);
  // sprf1 is another view of the same table and must lose the row too, not keep a stale copy.
  EXPECT_FALSE(dm->table(QStringLiteral("sprf1"))->locate(QStringLiteral("Sprf"), key));

  // Table columns are named "pg" + key, a new parameter asks "=".
  SqlTableDataSet* sprgf = dm->table(QStringLiteral("sprgf"));
  sprgf->append();
  sprgf->fieldByName(QStringLiteral("Tip"))->setAsInteger(1);
  sprgf->post();
  EXPECT_EQ(sprgf->fieldByName(QStringLiteral("Fn"))->asString(),
            QStringLiteral("pg%1").arg(sprgf->fieldByName(QStringLiteral("Sprgf"))->asInteger()));
  SqlTableDataSet* sprp = dm->table(QStringLiteral("sprp"));
  sprp->append();
  EXPECT_EQ(sprp->fieldByName(QStringLiteral("Usl"))->asInteger(), 1);
  sprp->post();
  EXPECT_EQ(sprp->fieldByName(QStringLiteral("Spr"))->asInteger(), report) << "the master's key";
}

TEST_F(DataModule, DeletingAReportRemovesItsRowsOfEveryDetailTableAndItsDescriptionFile)
{
  addSourceField("Code", FieldType::Integer);
  // The control report: it gets the same rows and file as the deleted one, so a deletion that
  // ignored the report's key would be caught.
  const int other = postNewReport(QStringLiteral("Друга"));
  const int report = postNewReport(QStringLiteral("Изтрий"));
  QSqlQuery q(dm->definitions());
  // sprf is left out because posting each report has already made its one row there for Code. A
  // second row would break the expected count of 1 below.
  for (const char* t : {"sprg", "sprgf", "spru", "sprp", "spro", "sprgo", "sprgro", "sprxls"}) {
    for (int r : {report, other}) {
      q.prepare(QStringLiteral("INSERT INTO \"%1\" (\"Spr\") VALUES (?)").arg(QLatin1String(t)));
      q.addBindValue(r);
      ASSERT_TRUE(q.exec()) << t;
    }
  }
  for (int r : {report, other}) {
    QFile ini(QDir(folder).filePath(QStringLiteral("Spravka%1.ini").arg(r)));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  }
  // The work table lies in the module's separate temporary database and is named "spr" plus the
  // report's key.
  QSqlQuery work(dm->temp());
  ASSERT_TRUE(work.exec(QStringLiteral("CREATE TABLE \"spr%1\" (x INTEGER)").arg(report)));

  // deleteRecord acts on the current row, so the report is made current first.
  ASSERT_TRUE(dm->spr()->locate(QStringLiteral("Spr"), report));
  dm->spr()->deleteRecord();
  for (const char* t : {"sprf", "sprg", "sprgf", "spru", "sprp", "spro", "sprgo", "sprgro", "sprxls"}) {
    EXPECT_EQ(count(QLatin1String(t), report), 0) << t;
    EXPECT_EQ(count(QLatin1String(t), other), 1) << t << ": another report's rows stay";
  }
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("Spravka%1.ini").arg(report))));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("Spravka%1.ini").arg(other))));
  EXPECT_FALSE(DefinitionTableExists(dm->temp(), QStringLiteral("spr%1").arg(report))) << "work table dropped";
}

TEST_F(DataModule, AReportWhoseDeletionFailsKeepsItsRowsAndFile)
{
  addSourceField("Code", FieldType::Integer);
  const int report = postNewReport(QStringLiteral("Пази"));
  const QString ini = QDir(folder).filePath(QStringLiteral("Spravka%1.ini").arg(report));
  {
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QSqlQuery q(dm->definitions());
  // The trigger makes the database itself refuse to delete the report, so the failure arises
  // inside the deletion. The detail rows must then still be there, and the description file may go
  // only once the report's own row is gone.
  ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON spr BEGIN SELECT RAISE(ABORT, 'заключена'); END")));
  // The failure has to reach the caller, but its type is left open.
  EXPECT_ANY_THROW(dm->spr()->deleteRecord());
  EXPECT_EQ(count(QStringLiteral("spr"), report), 1);
  EXPECT_EQ(count(QStringLiteral("sprf"), report), 1) << "the field rows stay with their report";
  EXPECT_TRUE(QFile::exists(ini));
}

TEST_F(DataModule, OpeningForTheGroupNeedsAGroupAndAnOpenSource)
{
  addSourceField("Code", FieldType::Integer);
  EXPECT_FALSE(dm->OpenTables(false)) << "source closed";
  source.open();
  // Group 0 counts as no group: it stops an opening for the group but not one for all groups.
  CallContext().ReportGroup = 0;
  EXPECT_FALSE(dm->OpenTables(false)) << "group 0";
  EXPECT_TRUE(dm->OpenTables(true)) << "all groups";
  CallContext().ReportGroup = 6;
  QSqlQuery q(dm->definitions());
  // Б is inserted before А, so only sorting by name can put А first, and the row of group 4 shows
  // whether the group filter works.
  ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"spr\" (\"N\", \"Name\") VALUES (6, 'Б'), (4, 'А'), (6, 'А')")));
  // Opened again to pick up the rows that plain SQL added past the module's data sets.
  ASSERT_TRUE(dm->OpenTables(false));
  EXPECT_EQ(dm->spr()->recordCount(), 2) << "only the group's reports";
  EXPECT_EQ(dm->spr()->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("А")) << "by name";
}

TEST_F(DataModule, TheWorkFolderGoesWithTheModule)
{
  const QString work = TestSupport::newTempFolder(QStringLiteral("work"));
  dm->setTempFolder(work);
  QSqlQuery q(dm->temp());
  ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE spr2 (x INTEGER)")));
  // Lets go of the query before the module is destroyed, because a live query could keep the
  // database file open and its folder in place.
  q = QSqlQuery();
  // The module works in one folder of its own below the given one and removes only that; the given
  // folder remains.
  EXPECT_EQ(QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  dm.reset();
  EXPECT_TRUE(QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DataModule, TunesAreNameValueLinesOfTheCurrentReport)
{
  addSourceField("Code", FieldType::Integer);
  const int report = postNewReport(QStringLiteral("Настройки"));
  EXPECT_FALSE(dm->GetTune(QStringLiteral("RowCount")).isValid()) << "missing: Null";
  // The text is stored as given and becomes a number only on reading: the line keeps 0042 while
  // GetTune gives 42.
  dm->SetTune(QStringLiteral("RowCount"), QStringLiteral("0042"));
  // A bool is stored as the digit 0, which GetTune then reads as an integer.
  dm->SetTune(QStringLiteral("NullRow"), false);
  // The value has a '=' of its own, so a line must be split only at its first one.
  dm->SetTune(QStringLiteral("TextFilePath"), QStringLiteral("/tmp/a=b.txt"));
  const QVariant rows = dm->GetTune(QStringLiteral("rowcount"));
  EXPECT_EQ(rows.typeId(), QMetaType::Int) << "a whole number reads as an integer";
  EXPECT_EQ(rows.toInt(), 42);
  EXPECT_EQ(dm->GetTune(QStringLiteral("NullRow")).toInt(), 0);
  EXPECT_EQ(dm->GetTune(QStringLiteral("TEXTFILEPATH")).toString(), QStringLiteral("/tmp/a=b.txt"));
  EXPECT_TRUE(dm->HasTune(QStringLiteral("nullrow")));

  // Stored in Tools at once, one line per key.
  QSqlQuery q(dm->definitions());
  q.prepare(QStringLiteral("SELECT \"Tools\" FROM \"spr\" WHERE \"Spr\" = ?"));
  q.addBindValue(report);
  ASSERT_TRUE(q.exec() && q.next());
  // Lines are joined by CR LF without a break after the last, in the order in which the keys were
  // set.
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("RowCount=0042\r\nNullRow=0\r\nTextFilePath=/tmp/a=b.txt"));

  dm->SetTune(QStringLiteral("ROWCOUNT"), QVariant());
  EXPECT_FALSE(dm->HasTune(QStringLiteral("RowCount"))) << "Null removes the line";
  dm->DeleteTune(QStringLiteral("nullrow"));
  EXPECT_EQ(dm->tunes(), QStringList{QStringLiteral("TextFilePath=/tmp/a=b.txt")});

  dm->AddTune(QStringLiteral("Fish"));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  // Differs only in letter case and so counts as the same key. It is refused with a message, which
  // leaves two lines: TextFilePath and Fish.
  dm->AddTune(QStringLiteral("fish"));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Key \"fish\" alredy exists!"));
  EXPECT_EQ(dm->tunes().size(), 2);
  EXPECT_FALSE(dm->GetTune(QStringLiteral("Fish")).isValid()) << "an empty value reads as Null";

  // Moving to another report reloads its own Tunes.
  const int other = postNewReport(QStringLiteral("Друга"));
  ASSERT_TRUE(dm->spr()->locate(QStringLiteral("Spr"), other));
  EXPECT_TRUE(dm->tunes().isEmpty());
  ASSERT_TRUE(dm->spr()->locate(QStringLiteral("Spr"), report));
  // Both lines come back although the test never posted the report after changing them, so each
  // change had been stored by itself.
  EXPECT_EQ(dm->tunes().size(), 2);
}

} // namespace UdmMTest
