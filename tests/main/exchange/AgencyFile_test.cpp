#include "Declr12015Writer.h"

#include "Declr12015Fixture.h"
#include "GlobalUFiles.h"

#include "IndFormU.h"
#include "QorInd.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTest>

namespace {

class AgencyFileSafety : public Declr12015Company {
protected:
  QString target() const { return exportFile(QStringLiteral("EMPL2019.TXT")); }
  QString outside() const { return outsideFolder + QStringLiteral("/victim.txt"); }
  void SetUp() override
  {
    Declr12015Company::SetUp();
    outsideFolder = TestSupport::newTempFolder(QStringLiteral("outside"));
    QFile victim(outside());
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("precious\n");
    victim.close();
    addRow(richRow(2019));
    addRow(richRow(2019));
  }
  QStringList exportEntries() const
  {
    return QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  QString outsideFolder;
};

// A link at the agency's name is never written through, whether it was
// there before the question or planted while the lines were written.
TEST_F(AgencyFileSafety, LinkAtTheNameIsRefusedAndItsTargetKept)
{
  for (const bool plantedLater : {false, true}) {
    SCOPED_TRACE(plantedLater);
    QuietProcessingMessage.clear();
    QFile::remove(target());
    AgencyFile file(target());
    if (!plantedLater) {
      ASSERT_TRUE(QFile::link(outside(), target()));
      EXPECT_EQ(file.confirmOverwrite(), AgencyWriteResult::Refused);
    } else {
      ASSERT_EQ(file.confirmOverwrite(), AgencyWriteResult::Written);
      ASSERT_EQ(file.write(2, [](int) { return QByteArray("x"); }), AgencyWriteResult::Written);
      ASSERT_TRUE(QFile::link(outside(), target()));
      EXPECT_EQ(file.install(), AgencyWriteResult::Refused);
    }
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("е символна връзка")));
    EXPECT_EQ(readFile(outside()), QByteArray("precious\n"));
    EXPECT_TRUE(QFileInfo(target()).isSymLink());
  }
  EXPECT_EQ(exportEntries(), QStringList{QStringLiteral("EMPL2019.TXT")}); // no temporary file left
}

// A send killed while writing leaves its empty hidden temporary file; the
// next send of that folder removes it, and nothing else.
TEST_F(AgencyFileSafety, TheNextSendRemovesTheTemporaryFileOfAKilledOne)
{
  QProcess child;
  child.start(QStringLiteral("true"), {});
  ASSERT_TRUE(child.waitForStarted());
  const QString ended =
      ProcessFileTag().section(QLatin1Char('-'), 0, 0) + QLatin1Char('-') + QString::number(child.processId());
  ASSERT_TRUE(child.waitForFinished());
  const QString stale = QStringLiteral(".EMPL2019.TXT.tmp-") + ended + QStringLiteral("-Qw3rTy");
  const QString foreign = QStringLiteral(".EMPL2019.TXT-Qw3rTy");
  for (const QString& name : {stale, foreign}) {
    QFile file(exportFile(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Written);
  EXPECT_EQ(exportEntries(), (QStringList{foreign, QStringLiteral("EMPL2019.TXT")}));
}

TEST_F(AgencyFileSafety, WriterRefusesALinkPlantedAtTheBatchFile)
{
  ASSERT_TRUE(QFile::link(outside(), target()));
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Refused);
  EXPECT_EQ(readFile(outside()), QByteArray("precious\n"));
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
}

// A file that appeared under the name after the question found it missing
// is not replaced without asking again.
TEST_F(AgencyFileSafety, FileThatAppearedMeanwhileAsksAgain)
{
  struct Case {
    int answer;
    AgencyWriteResult result;
    QByteArray content;
  };
  for (const Case& c : {Case{mrNo, AgencyWriteResult::Stopped, QByteArray("other copy\r\n")},
                        Case{mrYes, AgencyWriteResult::Written, QByteArray("a\r\nb\r\n")}}) {
    QFile::remove(target());
    QuietProcessingMessage.clear();
    AgencyFile file(target());
    ASSERT_EQ(file.confirmOverwrite(), AgencyWriteResult::Written);
    ASSERT_EQ(file.write(2, [](int i) { return QByteArray(i == 0 ? "a" : "b"); }), AgencyWriteResult::Written);
    QFile other(target());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("other copy\r\n");
    other.close();
    ScriptedAnswers::push(c.answer);
    EXPECT_EQ(file.install(), c.result);
    file.finish();
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Файлът съществува! Да се пише ли върху него?")));
    EXPECT_EQ(readFile(target()), c.content);
  }
}

TEST_F(AgencyFileSafety, UndoPutsTheOldFileBackOrRemovesTheNewOne)
{
  for (const bool hadOld : {true, false}) {
    SCOPED_TRACE(hadOld);
    QFile::remove(target());
    if (hadOld) {
      QFile old(target());
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("batch 1\r\n");
      old.close();
      ScriptedAnswers::push(mrYes);
    }
    {
      AgencyFile file(target());
      ASSERT_EQ(file.confirmOverwrite(), AgencyWriteResult::Written);
      ASSERT_EQ(file.write(1, [](int) { return QByteArray("batch 2"); }), AgencyWriteResult::Written);
      ASSERT_EQ(file.install(), AgencyWriteResult::Written);
      EXPECT_EQ(readFile(target()), QByteArray("batch 2\r\n"));
      file.undo();
    }
    EXPECT_EQ(readFile(target()), hadOld ? QByteArray("batch 1\r\n") : QByteArray("<missing>"));
    EXPECT_EQ(exportEntries().size(), hadOld ? 1 : 0);
  }
}

// Two copies send into one export folder: A's file took the name, then B's
// send put its own sent file there while A's commit waited, and A's commit
// failed. A's undo leaves B's file under the name (it is not A's own file
// any more) and drops only A's hidden copy of the file from before; without
// B the old file gets its name back, or A's new file goes.
TEST_F(AgencyFileSafety, AnUndoPutsBackOnlyOverItsOwnFile)
{
  struct Case {
    const char* what;
    bool hadOld;
    bool anotherSend;
    QByteArray expected;
  };
  const Case cases[] = {
      {"an old file, then another send's", true, true, "batch B\r\n"},
      {"a free name, then another send's", false, true, "batch B\r\n"},
      {"an old file", true, false, "batch 1\r\n"},
      {"a free name", false, false, "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(target());
    if (c.hadOld) {
      QFile old(target());
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("batch 1\r\n");
      old.close();
      ScriptedAnswers::push(mrYes);
    }
    {
      AgencyFile a(target());
      ASSERT_EQ(a.confirmOverwrite(), AgencyWriteResult::Written);
      ASSERT_EQ(a.write(1, [](int) { return QByteArray("batch A"); }), AgencyWriteResult::Written);
      ASSERT_EQ(a.install(), AgencyWriteResult::Written);
      if (c.anotherSend) {
        ScriptedAnswers::push(mrYes);
        AgencyFile b(target());
        ASSERT_EQ(b.confirmOverwrite(), AgencyWriteResult::Written);
        ASSERT_EQ(b.write(1, [](int) { return QByteArray("batch B"); }), AgencyWriteResult::Written);
        ASSERT_EQ(b.install(), AgencyWriteResult::Written);
        b.finish();
      }
      a.undo();
    }
    EXPECT_EQ(readFile(target()), c.expected);
    EXPECT_EQ(exportEntries(), c.expected == "<missing>" ? QStringList() : QStringList{QStringLiteral("EMPL2019.TXT")});
  }
}

// A text holding the field quote or a line break would split or shift the
// agency's fields: the writer refuses the row and writes nothing.
TEST_F(AgencyFileSafety, QuoteOrLineBreakInATextIsNeverWritten)
{
  struct Case {
    const char* field;
    QString value;
    QString shown;
  };
  const Case cases[] = {
      {"F6", QStringLiteral("Иванов\",\"1"), QStringLiteral("\"\"\"")},
      {"F6", QStringLiteral("Иванов\r\n1"), QStringLiteral("\"нов ред\"")},
      {"F7", QStringLiteral("и\nп"), QStringLiteral("\"нов ред\"")},
      {"F28", QStringLiteral("84\"1"), QStringLiteral("\"\"\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    exec(QStringLiteral("delete from \"Declr1_2015\""));
    addRow(richRow(2019));
    addRow(with(richRow(2019), {{QString::fromLatin1(c.field), c.value}}));
    QuietProcessingMessage.clear();
    EXPECT_EQ(WriteDeclr12015File(0), AgencyWriteResult::Refused);
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Ред No2: Полето ")));
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral(" съдържа забранен символ: ") + c.shown));
    EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
    EXPECT_TRUE(exportEntries().isEmpty());
  }
}

TEST(AgencyTextRefusedChar, QuoteAndLineBreaksOnly)
{
  EXPECT_TRUE(AgencyTextRefusedChar(QStringLiteral("Иванов, Петър-Й.")).isNull());
  EXPECT_EQ(AgencyTextRefusedChar(QStringLiteral("a\"b")), QLatin1Char('"'));
  EXPECT_EQ(AgencyTextRefusedChar(QStringLiteral("a\rb")), QLatin1Char('\r'));
  EXPECT_EQ(AgencyTextRefusedChar(QStringLiteral("a\nb")), QLatin1Char('\n'));
}

} // namespace

// The progress window of a run over rows shows the first row, every
// thousandth and the last; the rows in between leave it as it was.
TEST(AgencyProgressWindow, FollowsTheFirstEveryThousandthAndTheLastRow)
{
  std::unique_ptr<AgencyProgress> progress = MakeProgressWindow();
  progress->start(QStringLiteral("Експорт на данни"), 2500);
  TIndForm* form = nullptr;
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* f = qobject_cast<TIndForm*>(w)) {
      form = f;
    }
  }
  ASSERT_NE(form, nullptr);
  const struct {
    int upTo;
    const char* shown;
  } cases[] = {{1, "1 от 2500"}, {999, "1 от 2500"}, {1999, "1000 от 2500"}, {2499, "2000 от 2500"},
               {2500, "2500 от 2500"}};
  int position = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upTo);
    while (position < c.upTo) {
      ASSERT_TRUE(progress->step(++position));
    }
    QTest::qWait(TQorInd::PaintInterval * 2); // a change held back by the paint interval shows
    EXPECT_EQ(form->Panel3->text(), QString::fromUtf8(c.shown));
  }
  progress->finish();
}
