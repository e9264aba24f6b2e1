#include "Declr12015Batches.h"

#include "Declr12015Fixture.h"
#include "DataModules.h"
#include "SendingCopy.h"
#include "SqlDataSet.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {

class SendSafety : public Declr12015Company {
protected:
  Declr12015SendSteps steps(bool noErrors = true)
  {
    Declr12015SendSteps s;
    s.checkRows = [noErrors] { return noErrors; };
    s.sendDate = [] { return QDate(2020, 2, 5); };
    return s;
  }
  QString target() const { return exportFile(QStringLiteral("EMPL2019.TXT")); }
  void writeOldBatchFile()
  {
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("batch 1\r\n");
    old.close();
  }
  bool successShown() const { return QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")); }
  QStringList exportEntries() const
  {
    return QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
};

TEST_F(SendSafety, NoCurrentRowsWritesNothingAndSaysSo)
{
  writeOldBatchFile();
  addRow(with(richRow(2019), {{QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 1}}));
  const Declr12015SendResult r = SendDeclr12015(steps());
  EXPECT_EQ(r.outcome, SendOutcome::Empty);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма текущи данни за изпращане!")));
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Файлът съществува!")));
  EXPECT_FALSE(successShown());
  EXPECT_EQ(readFile(target()), QByteArray("batch 1\r\n"));
}

// Another copy holding the company's write lock: nothing is written, no row
// changes, no success.
TEST_F(SendSafety, LockedDatabaseSendsNothing)
{
  const int id = addRow(richRow(2019));
  exec(QStringLiteral("pragma busy_timeout = 50"));
  ScopedSqlite other(DataFileOf(QFileInfo(db().databaseName()).absolutePath()));
  ASSERT_TRUE(other.isOpen());
  ExecSql(other.db(), QStringLiteral("begin immediate"));
  const Declr12015SendResult r = SendDeclr12015(steps());
  ExecSql(other.db(), QStringLiteral("rollback"));
  EXPECT_EQ(r.outcome, SendOutcome::NotSent);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Данните не са изпратени!")));
  EXPECT_FALSE(successShown());
  EXPECT_TRUE(exportEntries().isEmpty());
  EXPECT_EQ(statusOf(), QStringList{QStringLiteral("%1:0/0/null").arg(id)});
}

// The rows cannot be marked (a statement fails) or the marking cannot be
// committed (a deferred constraint): the old file comes back (or the new one
// goes), every row stays current, and no success is shown.
TEST_F(SendSafety, MarkingOrCommitFailureKeepsTheOldFileAndTheRowsCurrent)
{
  exec(QStringLiteral("pragma foreign_keys = on"));
  exec(QStringLiteral("create table \"Parent\" (\"ID\" integer primary key)"));
  exec(QStringLiteral("create table \"Child\" (\"P\" integer references \"Parent\" (\"ID\") deferrable initially "
                      "deferred)"));
  struct Case {
    const char* name;
    const char* trigger;
    bool oldFile;
  };
  const Case cases[] = {
      {"statement", "select raise(abort, 'disk I/O error')", true},
      {"statement", "select raise(abort, 'disk I/O error')", false},
      {"commit", "insert into \"Child\" values (99)", true},
      {"commit", "insert into \"Child\" values (99)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.oldFile ? " old file" : " no file"));
    exec(QStringLiteral("delete from \"Declr1_2015\""));
    exec(QStringLiteral("drop trigger if exists \"Fail\""));
    exec(QStringLiteral("create trigger \"Fail\" after update on \"Declr1_2015\" begin %1; end")
             .arg(QString::fromLatin1(c.trigger)));
    QFile::remove(target());
    if (c.oldFile) {
      writeOldBatchFile();
      ScriptedAnswers::push(mrYes);
    }
    const int a = addRow(richRow(2019));
    const int b = addRow(richRow(2019));
    QuietProcessingMessage.clear();
    const Declr12015SendResult r = SendDeclr12015(steps());
    EXPECT_EQ(r.outcome, SendOutcome::NotSent);
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Данните не са изпратени!")));
    EXPECT_FALSE(successShown());
    EXPECT_EQ(readFile(target()), c.oldFile ? QByteArray("batch 1\r\n") : QByteArray("<missing>"));
    EXPECT_EQ(exportEntries().size(), c.oldFile ? 1 : 0);
    EXPECT_EQ(statusOf(), (QStringList{QStringLiteral("%1:0/0/null").arg(a), QStringLiteral("%1:0/0/null").arg(b)}));
  }
}

// "Yes" to the errors question does not let a text with the field quote or a
// line break into the file.
TEST_F(SendSafety, QuoteInATextStopsTheSendWhateverTheAnswer)
{
  const int a = addRow(richRow(2019));
  const int b = addRow(with(richRow(2019), {{QStringLiteral("F6"), QStringLiteral("Иванов\",\"1\r\n")}}));
  ScriptedAnswers::push(mrYes); // go on despite the errors
  const Declr12015SendResult r = SendDeclr12015(steps(false));
  EXPECT_EQ(r.outcome, SendOutcome::Refused);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Ред No2: Полето ")));
  EXPECT_FALSE(successShown());
  EXPECT_TRUE(exportEntries().isEmpty());
  EXPECT_EQ(statusOf(), (QStringList{QStringLiteral("%1:0/0/null").arg(a), QStringLiteral("%1:0/0/null").arg(b)}));
}

TEST_F(SendSafety, SuccessComesOnceAfterTheRowsAreMarked)
{
  const int a = addRow(richRow(2019));
  bool markedAtInstall = false;
  SetAgencyInstallObserver([&](const QString&) {
    // Same connection: the marking is already done inside the transaction.
    markedAtInstall = scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 1")).toInt() == 1;
    EXPECT_FALSE(successShown());
  });
  const Declr12015SendResult r = SendDeclr12015(steps());
  SetAgencyInstallObserver({});
  EXPECT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_TRUE(markedAtInstall);
  EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("Операцията завърши успешно!")), 1);
  EXPECT_EQ(statusOf(), QStringList{QStringLiteral("%1:1/1/2020-02-05").arg(a)});
}

// A row typed in this copy and stored through the data set.
void storeTypedRow(const QString& surname)
{
  SqlDataSet rows(CompanyDatabase());
  rows.commandText = QStringLiteral("select \"ID\", \"Status\", \"ExportNo\", \"F1\", \"F2\", \"F6\" from "
                                    "\"Declr1_2015\" where \"ID\" < 0");
  rows.updateTable = QStringLiteral("Declr1_2015");
  rows.keyFields = QStringLiteral("ID");
  rows.open();
  rows.append();
  rows.fieldByName(QStringLiteral("Status"))->setValue(0);
  rows.fieldByName(QStringLiteral("ExportNo"))->setValue(0);
  rows.fieldByName(QStringLiteral("F1"))->setValue(1);
  rows.fieldByName(QStringLiteral("F2"))->setValue(2019);
  rows.fieldByName(QStringLiteral("F6"))->setValue(surname);
  rows.post();
}

// A row stored while another copy's send holds the company's data waits
// its turn and is stored after it.
TEST_F(SendSafety, ARowStoredWhileAnotherCopyHoldsTheDataWaitsItsTurn)
{
  SlowSendingCopy other(QFileInfo(db().databaseName()).absolutePath(), exportFolder, 0, 7000);
  ASSERT_TRUE(other.waitFor(QStringLiteral("holding"))) << other.said().toStdString();
  EXPECT_NO_THROW(storeTypedRow(QStringLiteral("ТЕКУЩ")));
  EXPECT_TRUE(other.finish().contains(QStringLiteral("sent 1 2"))) << other.said().toStdString();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"F6\" = ? and \"Status\" = 0"),
                   {QStringLiteral("ТЕКУЩ")})
                .toInt(),
            1);
}

// Another copy's send writes its file without holding the company's data:
// a row stored meanwhile is stored at once, and the send, finding the data
// changed, writes its file again with that row.
TEST_F(SendSafety, ARowStoredWhileAnotherCopyWritesItsFileIsNotKeptWaiting)
{
  SlowSendingCopy other(QFileInfo(db().databaseName()).absolutePath(), exportFolder, 3500, 0);
  ASSERT_TRUE(other.waitFor(QStringLiteral("writing"))) << other.said().toStdString();
  EXPECT_NO_THROW(storeTypedRow(QStringLiteral("ТЕКУЩ")));
  EXPECT_FALSE(other.said().contains(QStringLiteral("sent"))) << "the store waited for the whole send";
  other.release();
  EXPECT_TRUE(other.finish().contains(QStringLiteral("sent 1 3"))) << other.said().toStdString();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 1 and \"ExportNo\" = 1"))
                .toInt(),
            3);
}

// Another copy's send is killed after its file took the agency's name and
// before its marking was committed: the name holds rows the database shows
// as current, the file that had the name only a hidden copy.
class KilledSend : public SendSafety {
protected:
  void SetUp() override
  {
    SendSafety::SetUp();
    writeOldBatchFile();
    SlowSendingCopy other(companyFolder(), exportFolder, 0, -1);
    other.finish();
    ASSERT_NE(readFile(target()), QByteArray("batch 1\r\n")) << "killed before the file took its name";
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 0")).toInt(), 2);
  }
  QString companyFolder() const { return QFileInfo(db().databaseName()).absolutePath(); }
  // What the killed send left beside the files: hidden copies, journals.
  QStringList leftBehind() const
  {
    QStringList left = exportEntries();
    left.removeAll(QStringLiteral("EMPL2019.TXT"));
    for (const QString& name : QDir(companyFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System))
      if (name.startsWith(QLatin1Char('.')))
        left << name;
    return left;
  }
};

// The next send of the company gives the old file its name back first, then
// sends the rows as every send does.
TEST_F(KilledSend, TheNextSendPutsItRightAndSends)
{
  ScriptedAnswers::push(mrYes); // the old file's name is taken
  const Declr12015SendResult r = SendDeclr12015(steps());
  EXPECT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_EQ(r.batchNo, 1);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 1 and \"ExportNo\" = 1"))
                .toInt(),
            2);
  const QString sent = QString::fromLatin1(readFile(target()));
  EXPECT_EQ(sent.count(QStringLiteral("\r\n")), 2);
  EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(QLatin1Char(' ')).toStdString();
}

// The company's next opening gives the old file its name back: the name
// and the database agree again.
TEST_F(KilledSend, TheCompanysNextOpeningPutsItRight)
{
  CompanyOpened();
  EXPECT_EQ(readFile(target()), QByteArray("batch 1\r\n"));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 0")).toInt(), 2);
  EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(QLatin1Char(' ')).toStdString();
}

// Two copies of the program send the same company at once, each adding rows
// between its sends: every marked row is in its batch's file exactly once and
// no batch number repeats.
TEST_F(SendSafety, TwoCopiesSendingAtOnceNeverMixBatches)
{
  const QString companyFolder = QFileInfo(db().databaseName()).absolutePath();
  const int rounds = 8;
  QList<QProcess*> copies;
  for (const char* tag : {"A", "B"}) {
    auto* p = new QProcess;
    p->setProgram(QStringLiteral(HARVANE_SEND_HELPER));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->setArguments({TestSupport::newTempFolder(QStringLiteral("program")), companyFolder, exportFolder, QString::fromLatin1(tag),
                     QString::number(rounds)});
    copies << p;
  }
  for (QProcess* p : copies) {
    p->start();
  }
  QStringList outputs;
  for (QProcess* p : copies) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0);
    outputs << QString::fromUtf8(p->readAllStandardOutput());
    delete p;
  }
  QSet<int> batches;
  for (const QString& out : outputs) {
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (line == QLatin1String("empty")) {
        continue;
      }
      ASSERT_TRUE(line.startsWith(QStringLiteral("sent "))) << line.toStdString();
      const int no = line.split(QLatin1Char(' '))[1].toInt();
      EXPECT_FALSE(batches.contains(no)) << no;
      batches.insert(no);
    }
  }
  EXPECT_GE(batches.size(), rounds);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 0")).toInt(), 0);
  QSqlQuery q = ExecSql(db(), QStringLiteral("select \"ExportNo\", \"F6\" from \"Declr1_2015\" order by \"ID\""));
  QMap<int, QStringList> marked;
  int rows = 0;
  while (q.next()) {
    marked[q.value(0).toInt()] << q.value(1).toString().toUpper();
    ++rows;
  }
  EXPECT_EQ(rows, 2 * 2 * rounds);
  for (auto it = marked.cbegin(); it != marked.cend(); ++it) {
    SCOPED_TRACE(it.key());
    EXPECT_TRUE(batches.contains(it.key()));
    const QByteArray file = readFile(exportFile(QStringLiteral("batch-%1.txt").arg(it.key())));
    const QStringList lines = QString::fromLatin1(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), it.value().size());
    for (const QString& surname : it.value()) {
      EXPECT_EQ(QString::fromLatin1(file).count(QLatin1Char('"') + surname + QLatin1Char('"')), 1) << surname.toStdString();
    }
  }
}

} // namespace
