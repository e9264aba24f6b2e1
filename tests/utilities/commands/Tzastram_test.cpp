/*
 * Checks the window that runs stored external commands, from filling in a row's placeholders to
 * starting the program and waiting for it. By default the fixture installs a starter that records
 * each launch and reports success, so tests compare program, arguments and folder without running
 * anything. Tests that need a real process pass a null starter to SetZastraStarter and judge by
 * files, time or messages. Answers for prompts and message boxes are queued in ScriptedAnswers
 * before Run is called, and the order of answered() shows which boxes appeared.
 */
#include "Tzastram.h"

#include "DataModules.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LibraryBindings.h"
#include "UStatusBarSec.h"
#include "ZastraCommand.h"
#include "ZastraLibraryExports.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QSqlQuery>
#include <QTimer>

#include <ctime>

#include "ModalDriver.h"
#include "TestSupport.h"

namespace TzastramTest {

class Zastra : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetQorNow(QDateTime(QDate(2025, 4, 7), QTime(10, 0)));
    // Neither level of this path exists yet, so a window opened on it must create the folders
    // before it can keep its table there.
    folder = TestSupport::newTempFolder() + QStringLiteral("/missing/commands");
    ScriptedAnswers::clear();
    // The lambda captures the fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    SetZastraStarter([this](const ZastraLaunch& l) {
      launches << l;
      return true;
    });
  }
  void TearDown() override
  {
    SetZastraStarter(nullptr);
    ScriptedAnswers::clear();
    SetQorNow(QDateTime());
  }
  // Leaves the added row as the current one, so a test with a single row can call Run without
  // choosing it.
  void add(Tzastram& w, const QString& name, const QString& command)
  {
    w.Table().append();
    w.Table().fieldByName(QStringLiteral("Name"))->setValue(name);
    w.Table().fieldByName(QStringLiteral("Com"))->setValue(command);
    w.Table().post();
  }
  QString folder;
  QList<ZastraLaunch> launches;
};

TEST_F(Zastra, RunsTheCurrentRowExpandedInItsFolderAndKeepsTheRow)
{
  Tzastram w(folder, true, 1);
  // The upper-case %D becomes 07_04_2025 and the lower-case %d becomes 070425, both from the fixed
  // clock and without a question.
  add(w, QStringLiteral("архив"), QStringLiteral("zip arhiv_%D"));
  add(w, QStringLiteral("копие"), QStringLiteral("cp %f dest"));
  add(w, QStringLiteral("кратко"), QStringLiteral("echo %d"));
  add(w, QStringLiteral("в кавички"), QStringLiteral("prog \"%f\" %D"));
  // Record numbers start at 1, so this is the row added first.
  w.Table().setRecNo(1);
  w.btnRun->click();
  w.Table().setRecNo(2);
  ScriptedAnswers::pushText(QStringLiteral("a; rm -rf ~"));
  w.Run();
  EXPECT_EQ(w.Table().recNo(), 2);
  w.Table().setRecNo(3);
  w.Run();
  w.Table().setRecNo(4);
  ScriptedAnswers::pushText(QStringLiteral("a\" --evil \"b"));
  w.Run();
  w.Table().setRecNo(2);
  // Cancelling the question drops the whole command, which is why five runs leave four launches.
  ScriptedAnswers::push(mrCancel);
  w.Run();
  ASSERT_EQ(launches.size(), 4);
  EXPECT_EQ(launches[0].program, QStringLiteral("zip"));
  EXPECT_EQ(launches[0].arguments, QStringList{QStringLiteral("arhiv_07_04_2025")});
  EXPECT_EQ(launches[0].folder, folder);
  EXPECT_EQ(launches[1].program, QStringLiteral("cp"));
  // A typed value stays the one argument it was typed for.
  EXPECT_EQ(launches[1].arguments, (QStringList{"a; rm -rf ~", "dest"}));
  EXPECT_EQ(launches[2].arguments, QStringList{QStringLiteral("070425")});
  EXPECT_EQ(launches[3].program, QStringLiteral("prog"));
  EXPECT_EQ(launches[3].arguments, (QStringList{"a\" --evil \"b", "07_04_2025"}));
  // Three questions: one for row 4 and two for row 2, whose second was cancelled. The date
  // placeholders asked nothing.
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{QStringLiteral("Въведете стойност за %f:"), QStringLiteral("Въведете стойност за %f:"),
                         QStringLiteral("Въведете стойност за %f:")}));
  EXPECT_TRUE(w.isEnabled());
}

// The configured line may hold options; a typed value may not: one that
// begins with "-" (the program would take it as an option) or one that
// would be the program is refused with a message and nothing starts. A plain
// typed value reaches the real program as one argument.
TEST_F(Zastra, ATypedValueIsNeverAnOptionNorTheProgram)
{
  // The real starter is needed here, because the proof is whether the recorder program left its
  // file behind.
  SetZastraStarter(nullptr);
  const TestSupport::StartRecorder recorder(TestSupport::newTempFolder(QStringLiteral("recorder")));
  Tzastram w(folder, true, 1);
  add(w, QStringLiteral("архив"), recorder.program + QStringLiteral(" -cf arhiv_%D.tar %p args.sh"));
  add(w, QStringLiteral("избор"), QStringLiteral("%p args.sh"));
  struct Case {
    int row;
    QString typed;
    QString message;
  };
  const QList<Case> refused = {
      {1, QStringLiteral("--use-compress-program=touch x"),
       QStringLiteral("Стойността \"--use-compress-program=touch x\" започва с \"-\" и не може да бъде аргумент на командата!")},
      {1, QStringLiteral("-"), QStringLiteral("Стойността \"-\" започва с \"-\" и не може да бъде аргумент на командата!")},
      {2, recorder.program,
       QStringLiteral("Програмата на командата не може да бъде взета от стойност (\"%1\")!").arg(recorder.program)},
  };
  // The refused values must come before the accepted one: that run creates the record file, and
  // the check for its absence would fail afterwards.
  for (const Case& c : refused) {
    ScriptedAnswers::clear();
    w.Table().setRecNo(c.row);
    ScriptedAnswers::pushText(c.typed);
    // Closes the refusal message that follows the question; the question itself takes the text
    // pushed above.
    ScriptedAnswers::push(mrOk);
    w.Run();
    EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{QStringLiteral("Въведете стойност за %p:"), c.message}));
    EXPECT_FALSE(QFile::exists(recorder.record)) << c.typed.toStdString();
  }
  ScriptedAnswers::clear();
  w.Table().setRecNo(1);
  // Holds a dash but does not begin with one, so it is accepted, and its space does not split it
  // into two arguments.
  ScriptedAnswers::pushText(QStringLiteral("x -y"));
  w.Run();
  ASSERT_TRUE(QFile::exists(recorder.record));
  EXPECT_EQ(recorder.arguments(),
            (QStringList{QStringLiteral("-cf"), QStringLiteral("arhiv_07_04_2025.tar"), QStringLiteral("x -y"),
                         QStringLiteral("args.sh")}));
}

TEST_F(Zastra, RefusesLongLinesReportsUnstartableOnesAndSkipsAnEmptyTable)
{
  Tzastram w(folder, true, 1);
  // With no row there is nothing to ask or start, so no answer is queued.
  w.Run();
  EXPECT_TRUE(launches.isEmpty());
  add(w, QStringLiteral("дълга"), QStringLiteral("echo %x"));
  // With "echo " in front the filled line has 1105 characters, over the limit of 1024, although
  // the stored line is short. The length is therefore judged after filling.
  ScriptedAnswers::pushText(QString(1100, QLatin1Char('a')));
  ScriptedAnswers::push(mrOk);
  w.Run();
  EXPECT_TRUE(launches.isEmpty());
  EXPECT_EQ(ScriptedAnswers::answered().value(1), QStringLiteral("Командата е твърде дълга (над 1024 знака)!"));
  // The recording starter reports success for anything, so only the real one can fail on a program
  // that does not exist.
  SetZastraStarter(nullptr);
  ScriptedAnswers::clear();
  w.Table().edit();
  w.Table().fieldByName(QStringLiteral("Com"))->setValue(QStringLiteral("no-such-program-anywhere"));
  w.Table().post();
  ScriptedAnswers::push(mrOk);
  w.Run();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Командата не може да бъде стартирана!")});
  EXPECT_TRUE(w.isEnabled());
  EXPECT_EQ(w.Table().recordCount(), 1);
}

TEST_F(Zastra, WaitsDisabledWithoutSpendingTheProcessor)
{
  SetZastraStarter(nullptr);
  Tzastram w(folder, true, 1);
  add(w, QStringLiteral("пауза"), QStringLiteral("sleep 0.6"));
  bool disabledMeanwhile = false;
  // Fires only if Run keeps handling events while it waits, about a third of the way into the 0.6
  // second sleep.
  QTimer::singleShot(200, &w, [&] { disabledMeanwhile = !w.isEnabled(); });
  const std::clock_t cpu = std::clock();
  QElapsedTimer wall;
  wall.start();
  w.Run();
  // Processor time of this process, not elapsed time. A loop that polled without pausing would use
  // close to 0.6 seconds, twice the limit below.
  const double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  // Slightly under the 600 ms of the sleep, to allow for timer rounding.
  EXPECT_GE(wall.elapsed(), 550);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_LT(cpuSeconds, 0.3);
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(w.Table().active());
}

// Clicks on the shown window while a command of two seconds runs are real
// input of the display server (xdotool under Xvfb, the xcb platform): they
// must not start the command again once it ends. The case runs in a child
// process of this program on a display of its own.
TEST_F(Zastra, ClicksDuringARunAreDroppedNotRunAgain)
{
  // The same test body plays both parts: the parent below sets this variable and starts this
  // program again, and the child takes this branch and returns at its end.
  if (qEnvironmentVariableIsSet("HARVANE_ZASTRA_CLICK_CHILD")) {
    SetZastraStarter(nullptr);
    ModalDriver::PlatformLimitWarningsAllowed platform;
    Tzastram w(folder, true, 1);
    const QString script = folder + QStringLiteral("/run.sh");
    const QString log = folder + QStringLiteral("/runs.txt");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each run appends one line before it sleeps, so the number of lines is the number of starts.
    f.write("echo run >> \"$1\"\nsleep 2\n");
    f.close();
    add(w, QStringLiteral("бавна"), QStringLiteral("sh %1 %2").arg(script, log));
    w.move(50, 50);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(300);
    // Taken after the window has been moved and exposed, since the clicks go to screen
    // coordinates.
    const QPoint at = w.btnRun->mapToGlobal(w.btnRun->rect().center());
    int clicked = 0;
    auto click = [at, &clicked] {
      QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
      ++clicked;
    };
    click();
    // The delays of 600 and 1200 ms both fall within the two-second sleep, so these clicks reach
    // the window while it is disabled.
    QTimer::singleShot(600, &w, click);
    QTimer::singleShot(1200, &w, click);
    // Until the three clicks are made and the run they met is over (the
    // window takes input again), then a second more: a click kept and
    // handled after the run would start the command again by then.
    QElapsedTimer wall;
    wall.start();
    // Ends early once all three conditions hold; the six-second cap stops a failed click from
    // hanging the child.
    while (wall.elapsed() < 6000 && !(clicked == 3 && QFileInfo::exists(log) && w.isEnabled()))
      QTest::qWait(50);
    QTest::qWait(1000);
    QFile runs(log);
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    EXPECT_EQ(runs.readAll(), QByteArray("run\n")) << "one click, one run";
    EXPECT_TRUE(w.isEnabled());
    return;
  }
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  ASSERT_FALSE(xvfb.isEmpty()) << "xvfb-run is missing (scripts/install-deps.sh)";
  ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (scripts/install-deps.sh)";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HARVANE_ZASTRA_CLICK_CHILD"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // With -a xvfb-run picks a free display number. The filter repeats this test's name, so renaming
  // the test means changing it here too.
  child.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=Zastra.ClicksDuringARunAreDroppedNotRunAgain")});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A filter that matches no test also exits with 0, so the exit code alone would not show that
  // the child ran the case.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST_F(Zastra, WithoutEditRightTheCommandIsHiddenAndRowsStayYetCommandsRun)
{
  {
    // The inner scope closes the administrator's window before the restricted one opens the same
    // folder.
    Tzastram admin(folder, true, 1);
    add(admin, QStringLiteral("списък"), QStringLiteral("ls"));
  }
  Tzastram w(folder, false, 2);
  EXPECT_FALSE(w.Table().fieldByName(QStringLiteral("Com"))->visible);
  EXPECT_TRUE(w.Table().readOnly);
  EXPECT_THROW(w.Table().edit(), std::exception);
  // The label is exactly 12 characters long, so the count that follows it is left out of the
  // comparison.
  EXPECT_EQ(w.UStatusBarSec1->PanelText(0).left(12), QStringLiteral("Брой записи:"));
  // Hiding the field affects only the display; Run still reads the command from it.
  w.Run();
  ASSERT_EQ(launches.size(), 1);
  EXPECT_EQ(launches[0].program, QStringLiteral("ls"));
}

TEST_F(Zastra, AFolderThatCannotBeMadeEndsInNoAccess)
{
  // A plain file stands where the parent folder would be, so "sub" cannot be created beneath it.
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/plain-file");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ScriptedAnswers::push(mrOk);
  Show_zastra(file + QStringLiteral("/sub"), true, 1);
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Нямате достъп до функцията!")});
}

// The main program's "Външни команди" loads the built library by name.
TEST_F(Zastra, TheMainProgramShowsTheRealLibraryOverItsFolder)
{
  // The offscreen platform cannot raise or size a shown window.
  TestSupport::QtWarningsAllowed offscreen;
  // ProgramFolder, LoggedOperator and AccessFlags are globals of the process, so they are put back
  // at the end for the tests that follow.
  const QString savedFolder = ProgramFolder;
  ProgramFolder = folder;
  LoggedOperator = 2;
  AccessFlags.reset();
  AccessFlags[26] = true;
  {
    Tzastram admin(folder, true, 1);
    add(admin, QStringLiteral("списък"), QStringLiteral("ls -l"));
  }
  QString seenFolder;
  bool comVisible = true;
  // Set before RunExternalCommands, which blocks until the exit button is clicked. The results are
  // copied out because the window is gone afterwards.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<Tzastram*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    comVisible = w->Table().fieldByName(QStringLiteral("Com"))->visible;
    seenFolder = w->Table().connection().databaseName();
    w->btnRun->click();
    w->btnExit->click();
  });
  RunExternalCommands();
  EXPECT_EQ(seenFolder, folder + QStringLiteral("/data.sqlite"));
  EXPECT_FALSE(comVisible);
  // The fixture's starter received the launch, so the library loaded by name shares it with this
  // program.
  ASSERT_EQ(launches.size(), 1);
  EXPECT_EQ(launches[0].arguments, QStringList{QStringLiteral("-l")});
  ProgramFolder = savedFolder;
  LoggedOperator = 0;
  AccessFlags.reset();
}

} // namespace TzastramTest

namespace TzastramPromptTest {

// The question's text comes from the stored line: shown as written, never as markup.
TEST(ZastraPrompt, TheQuestionIsPlainText)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  ScriptedAnswers::clear();
  // A QLabel left on automatic format would draw this text in bold, yet text() returns the tags
  // either way, so the format itself is checked.
  const QString label = QStringLiteral("Въведете стойност за <b>%x</b>:");
  bool seen = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    for (QLabel* shown : w->findChildren<QLabel*>()) {
      if (shown->text() == label) {
        seen = true;
        EXPECT_EQ(shown->textFormat(), Qt::PlainText);
      }
    }
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();
  });
  EXPECT_FALSE(AskZastraValue(label).has_value());
  // Without this the test would pass even if no label carried the text and the format check had
  // not run.
  EXPECT_TRUE(seen);
}

} // namespace TzastramPromptTest
