/*
 * Drives TToolsForm, a window for opening tables and running SQL, against real SQLite files, and
 * checks its statement history on its own as well. The Tools fixture opens a connection per
 * database under the name that the path field accepts, fills them and then builds the form on
 * them. Tests act through the form's fields, keys and buttons, and replace its dialogs by the
 * runChoice and askQueryFile callbacks. Messages are read from the global QuietProcessingMessage,
 * which needs QuietProcessing switched on before the form is used and both reset afterwards.
 */
#include "QorTools.h"

#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "QorDBNavigator.h"
#include "TestSupport.h"
#include "UStatusBarSec.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Legacy;

namespace {

// The three databases ("dravo", "exe", "temp"), each a data.sqlite in a folder of its own.
class Tools : public ::testing::Test {
protected:
  // The connections must be open and the tables in place before the form is built, as it receives
  // the three databases in its constructor.
  void SetUp() override
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    for (const char* name : {"dravo", "exe", "temp"}) {
      const QString folder = TestSupport::newTempFolder(QString::fromLatin1(name));
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(name));
      db.setDatabaseName(folder + QStringLiteral("/data.sqlite"));
      ASSERT_TRUE(db.open());
      // The order is dravo, exe, temp, so folders[0] is the main data and folders[2] the temporary
      // one.
      folders << folder;
    }
    exec(main(), "create table \"Declr1_2015\" (\"ID\" integer primary key, \"Status\" int, \"F6\" text)");
    exec(main(), "create index \"i1\" on \"Declr1_2015\" (\"Status\")");
    // In the order of ID the letters read "ваб"; by Status they read "абв". The sorting checks
    // rest on this difference.
    exec(main(), "insert into \"Declr1_2015\" values (1, 2, 'в'), (2, 0, 'а'), (3, 1, 'б')");
    exec(main(), "create table \"NoIndex\" (\"A\" text)");
    exec(exe(), "create table \"opt\" (\"Dds\" int)");
    form = std::make_unique<TToolsForm>(main(), exe(), temp());
  }
  void TearDown() override
  {
    // The form goes first, because its Table and Query work on the connections closed below.
    form.reset();
    for (const char* name : {"dravo", "exe", "temp"}) {
      // The false keeps Qt from opening a closed connection just to close it. The handle is a
      // temporary, gone before removeDatabase runs.
      QSqlDatabase::database(QString::fromLatin1(name), false).close();
      QSqlDatabase::removeDatabase(QString::fromLatin1(name));
    }
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // The connection is looked up by name at each call and not kept in a member, so no copy is left
  // when TearDown removes it.
  static QSqlDatabase main() { return QSqlDatabase::database(QStringLiteral("dravo")); }
  static QSqlDatabase exe() { return QSqlDatabase::database(QStringLiteral("exe")); }
  static QSqlDatabase temp() { return QSqlDatabase::database(QStringLiteral("temp")); }
  // The assertion leaves just this helper: a failed statement marks the test as failed, but the
  // caller goes on.
  static void exec(const QSqlDatabase& db, const char* sql)
  {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
  }
  // Types a statement as the user does (one change of the text).
  void type(const QString& statement) { form->Memo1->setPlainText(statement); }
  // Splits the collected text into trimmed lines without the empty ones, so a message of two lines
  // counts as two entries.
  QStringList messages() const
  {
    QStringList lines = QuietProcessingMessage.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
      line = line.trimmed();
    return lines;
  }
  QStringList folders;
  std::unique_ptr<TToolsForm> form;
};

TEST_F(Tools, PathMenuPutsTheDatabaseNamesAndTheTableOpensInTheChosenIndexOrder)
{
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Помощна"));
  QStringList items;
  for (QAction* a : form->PathMenu->actions())
    items << a->text();
  EXPECT_EQ(items, QStringList({QStringLiteral("Данни при \"ехе\""), QStringLiteral("Главни данни"),
                                QStringLiteral("Временни данни"), QStringLiteral("Избор на директория")}));
  // The second entry is the main data; it puts the connection name into the path field, and
  // PathFolder turns that name into the folder of its file.
  form->PathMenu->actions()[1]->trigger();
  EXPECT_EQ(form->edPath->text(), QStringLiteral("dravo"));
  EXPECT_EQ(form->PathFolder(), QDir(folders[0]).absolutePath());

  // The index chooser puts the index's fields into the index-fields field.
  form->edTable->setText(QStringLiteral("Declr1_2015"));
  // An old index name is put in to show that choosing index fields clears it; the second choice
  // below checks the opposite direction.
  form->edIndexName->setText(QStringLiteral("стар"));
  // Stands in for running the dialog: it gets the filled chooser and returns the result code.
  // Nothing is selected here, so accepting takes the table's one index as the chooser offers it.
  form->runChoice = [](TToolsChForm& ch) {
    EXPECT_EQ(ch.windowTitle(), QStringLiteral("Избор на индекс"));
    EXPECT_EQ(ch.IndexList->headerItem()->text(0), QStringLiteral("Индекс"));
    EXPECT_EQ(ch.IndexList->topLevelItemCount(), 1);
    return int(QDialog::Accepted);
  };
  form->ChooseIndex(TToolsChForm::IndexFieldsMode);
  EXPECT_EQ(form->edIndexFields->text(), QStringLiteral("Status"));
  EXPECT_TRUE(form->edIndexName->text().isEmpty());
  form->ChooseIndex(TToolsChForm::IndexNameMode);
  EXPECT_EQ(form->edIndexName->text(), QStringLiteral("i1"));
  EXPECT_TRUE(form->edIndexFields->text().isEmpty());

  struct Case {
    const char* fields;
    const char* name;
    const char* order; // F6 of the rows in the grid's order
  };
  // With both fields empty the rows come in the order of ID. Status 0, 1 and 2 belong to а, б and
  // в, so ordering by the field or by index i1 gives "абв".
  const Case cases[] = {{"", "", "ваб"}, {"Status", "", "абв"}, {"", "i1", "абв"}, {"F6", "i1", "абв"}};
  for (const Case& c : cases) {
    form->edIndexFields->setText(QString::fromUtf8(c.fields));
    form->edIndexName->setText(QString::fromUtf8(c.name));
    QTest::keyClick(form->edTable, Qt::Key_Return); // closes, clears the switch and opens
    ASSERT_TRUE(form->Table.active()) << c.fields;
    QString order;
    for (form->Table.first(); !form->Table.eof(); form->Table.next())
      order += form->Table.fieldByName(QStringLiteral("F6"))->asString();
    EXPECT_EQ(order, QString::fromUtf8(c.order)) << c.fields << "/" << c.name;
  }
  EXPECT_FALSE(form->cbSql->isChecked());
  // Grid and navigator must follow the same data set; running a query moves both to Query instead.
  EXPECT_EQ(form->QorDBGrid1->GetDataSet(), &form->Table);
  EXPECT_EQ(form->DBNavigator1->GetDataSet(), &form->Table);
  EXPECT_EQ(form->UStatusBarSec1->PanelText(0), QStringLiteral("Брой записи: 3"));
}

TEST_F(Tools, IndexMessagesAndTheTableList)
{
  form->edPath->setText(QStringLiteral("dravo"));
  form->edTable->setText(QStringLiteral("NoIndex"));
  // A table without indexes must be answered by a message alone, so opening the chooser at all is
  // a failure.
  form->runChoice = [](TToolsChForm&) {
    ADD_FAILURE() << "no choice without indexes";
    return int(QDialog::Rejected);
  };
  form->ChooseIndex(TToolsChForm::IndexFieldsMode);
  EXPECT_EQ(messages(), QStringList({QStringLiteral("Таблицата няма индекси!")}));
  QuietProcessingMessage.clear();
  // The quote inside the name must not break the lookup: a table that can't be found gives its own
  // message, different from the one for a table without indexes.
  form->edTable->setText(QStringLiteral("Missing\"Table"));
  form->ChooseIndex(TToolsChForm::IndexFieldsMode);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не може да се намерят индексите на таблицата!")));

  // The table list of the path's folder.
  form->ChoosePath(0);
  EXPECT_EQ(form->edPath->text(), QStringLiteral("exe"));
  QStringList listed;
  // The handler stays in place for the second table list further down and keeps adding to the same
  // list, which is why that list is cleared in between.
  form->runChoice = [&](TToolsChForm& ch) {
    EXPECT_EQ(ch.windowTitle(), QStringLiteral("Избор на таблица"));
    for (int i = 0; i < ch.FileList->count(); ++i)
      listed << ch.FileList->item(i)->text();
    ch.FileList->setCurrentRow(0);
    return int(QDialog::Accepted);
  };
  form->ChooseTable();
  EXPECT_EQ(listed, QStringList({QStringLiteral("opt")}));
  EXPECT_EQ(form->edTable->text(), QStringLiteral("opt"));
  // An extension is cut off when something follows the dot; a name that merely ends in a dot stays
  // as it is.
  EXPECT_EQ(TableNameOfFile(QStringLiteral("ABC.DB")), QStringLiteral("ABC"));
  EXPECT_EQ(TableNameOfFile(QStringLiteral("ABC.")), QStringLiteral("ABC."));

  // A folder is worked in through its own data.sqlite.
  form->edPath->setText(folders[2]);
  form->edTable->clear();
  exec(temp(), "create table \"tmp1\" (\"X\" int)");
  listed.clear();
  form->ChooseTable();
  EXPECT_EQ(listed, QStringList({QStringLiteral("tmp1")}));
}

TEST_F(Tools, ExecuteReportsSuccessOrTheDriversError)
{
  form->edPath->setText(QStringLiteral("dravo"));
  type(QStringLiteral("update \"Declr1_2015\" set \"Status\" = 5 where \"ID\" = 2"));
  form->btnExecute->click();
  EXPECT_EQ(messages(), QStringList({QStringLiteral("Заявката се изпълни успешно!")}));
  // The new value is read by a separate query, so the success message is not taken as proof of the
  // change.
  QSqlQuery q(main());
  ASSERT_TRUE(q.exec(QStringLiteral("select \"Status\" from \"Declr1_2015\" where \"ID\" = 2")) && q.next());
  EXPECT_EQ(q.value(0).toInt(), 5);

  QuietProcessingMessage.clear();
  type(QStringLiteral("update \"Nowhere\" set \"A\" = 1"));
  form->btnExecute->click();
  // The form's own sentence comes first and the driver's error follows, whose full wording is not
  // fixed here.
  EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Заявката не може да се изпълни!")));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Nowhere"))) << "the driver's text";
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("успешно")));

  // A query with the switch on shows its rows.
  QuietProcessingMessage.clear();
  type(QStringLiteral("select \"F6\" from \"Declr1_2015\" order by \"F6\""));
  // Ctrl+E in the statement field runs the query and also turns the switch on.
  QTest::keyClick(form->Memo1, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(form->cbSql->isChecked());
  ASSERT_TRUE(form->Query.active());
  EXPECT_EQ(form->Query.recordCount(), 3);
  EXPECT_EQ(form->QorDBGrid1->GetDataSet(), &form->Query);
  EXPECT_EQ(form->DBNavigator1->GetDataSet(), &form->Query);
}

TEST_F(Tools, HistoryKeepsTheStatementsRunAndDropsThoseAfterAnEdit)
{
  form->edPath->setText(QStringLiteral("dravo"));
  EXPECT_FALSE(form->btnBack->isEnabled());
  EXPECT_FALSE(form->btnForward->isEnabled());
  type(QStringLiteral("select 'A'"));
  form->btnExecute->click();
  type(QStringLiteral("select 'B'"));
  form->btnExecute->click();
  EXPECT_TRUE(form->btnBack->isEnabled());
  form->btnBack->click();
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("select 'A'"));
  EXPECT_TRUE(form->btnForward->isEnabled());
  EXPECT_FALSE(form->btnBack->isEnabled());
  // Editing after going back starts a new branch: A is entry 1, B was entry 2, and running C takes
  // number 2 and drops B.
  type(QStringLiteral("select 'C'"));
  form->btnExecute->click();
  // An entry is kept as its heading, the path and then the lines of the statement.
  EXPECT_EQ(form->History.Lines(),
            QStringList({HistoryHeading(1), QStringLiteral("dravo"), QStringLiteral("select 'A'"), HistoryHeading(2),
                         QStringLiteral("dravo"), QStringLiteral("select 'C'")}));
  EXPECT_FALSE(form->btnForward->isEnabled());

  // The same statement run twice is recorded twice under one number; back shows the first.
  form->btnExecute->click();
  EXPECT_EQ(form->History.Lines().count(HistoryHeading(2)), 2);
  // A different path is set to show that moving through the history restores the path along with
  // the statement.
  form->edPath->setText(QStringLiteral("exe"));
  form->btnBack->click();
  form->btnForward->click();
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("select 'C'"));
  EXPECT_EQ(form->edPath->text(), QStringLiteral("dravo"));
  EXPECT_FALSE(form->btnForward->isEnabled());
}

TEST(QueryHistory, ThreeStatementsBackTwiceAndANewOneBecomesTheSecond)
{
  TQueryHistory h;
  for (const char* s : {"1", "2", "3"}) {
    // A text change prepares the next number and Record stores under it, so the loop makes the
    // entries 1, 2 and 3.
    h.TextChanged();
    h.Record(QStringLiteral("p"), {QString::fromLatin1(s)});
  }
  EXPECT_EQ(h.Back()->statement, QStringList({QStringLiteral("2")}));
  EXPECT_EQ(h.Back()->statement, QStringList({QStringLiteral("1")}));
  EXPECT_FALSE(h.BackEnabled());
  // The position is 1 after going back twice. The first change moves it to 2, the second is
  // ignored, and recording there drops the old entries 2 and 3.
  h.TextChanged();
  h.TextChanged(); // only the first change after a move counts
  h.Record(QStringLiteral("p"), {QStringLiteral("new")});
  EXPECT_EQ(h.Current(), 2);
  EXPECT_EQ(h.Lines(), QStringList({HistoryHeading(1), QStringLiteral("p"), QStringLiteral("1"), HistoryHeading(2),
                                    QStringLiteral("p"), QStringLiteral("new")}));
  EXPECT_FALSE(h.ForwardEnabled());
  // Going back from 2 reaches entry 1; a further step has no entry to give and returns an empty
  // optional.
  EXPECT_FALSE(h.Back()->statement.isEmpty());
  EXPECT_FALSE(h.Back().has_value()) << "no entry 0: nothing to show";
}

TEST_F(Tools, QueryFilesKeepPathAndStatementInWindows1251)
{
  const QString file = TestSupport::newTempFolder(QStringLiteral("usq")) + QStringLiteral("/q.usq");
  form->edPath->setText(QStringLiteral("dravo"));
  type(QStringLiteral("   \n  "));
  // Replaces the file dialog and gives the same name for saving and for loading, whatever the
  // argument.
  form->askQueryFile = [&](bool) { return file; };
  form->SaveQuery();
  EXPECT_EQ(messages(), QStringList({QStringLiteral("Заявката не може да се запише!")}));
  EXPECT_FALSE(QFile::exists(file)) << "a blank statement writes nothing";

  type(QStringLiteral("select 'Я'\nfrom \"Declr1_2015\""));
  form->SaveQuery();
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The path is the first line and the statement follows, with lines closed by CR LF, the last one
  // too. In Windows-1251 the letter Я is the single byte DF.
  EXPECT_EQ(saved.readAll(), QByteArray("dravo\r\nselect '\xDF'\r\nfrom \"Declr1_2015\"\r\n"));
  saved.close();

  // Both fields are emptied first, so what they show afterwards can come just from the file.
  form->edPath->clear();
  form->Memo1->clear();
  form->LoadQuery();
  EXPECT_EQ(form->edPath->text(), QStringLiteral("dravo"));
  // The line ends are plain "\n" again, and the closing one does not turn into an empty last line.
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("select 'Я'\nfrom \"Declr1_2015\""));

  // A file of one line gives the path and an empty statement.
  ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
  saved.write("exe");
  saved.close();
  form->LoadQuery();
  EXPECT_EQ(form->edPath->text(), QStringLiteral("exe"));
  EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

} // namespace
