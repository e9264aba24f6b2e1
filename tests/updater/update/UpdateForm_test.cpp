/*
 * Checks the update window, the reading of version markers from program files, and the making of
 * update packs by function and by command-line tool. The window tests queue the replies to message
 * boxes first, then build a TForm1 on an update folder, call Activate() and start the update by a
 * click or by RunUpdate(). Two tests work on the built Harvane itself: they pack it, install or
 * copy it, start it, and check that its lock file keeps a second update out. The queued replies
 * and the list of answered messages are shared static state, so their order has to follow the
 * order of the questions.
 */
#include "UpdateForm.h"

#include "FileFlock.h"
#include "FlatBtn.h"
#include "UpdatePack.h"
#include "UpdaterFixture.h"

#include <QLabel>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

namespace UpdateFormTest {

using namespace UpdaterFixture;

class UpdateWindow : public ScriptedTest {};

TEST_F(UpdateWindow, ShowsTheUpdateAndClosesAfterIt)
{
  // The installation holds 2.6 and prepare() delivers 2.7 by default, which the label text and the
  // last check of this test rely on.
  Installation inst(2, 6);
  inst.prepare();
  TForm1 form(inst.updates);
  // Before Activate() the settings are not yet shown, so the title is the plain one; the same call
  // further down expects the program's caption in it.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Update"));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
  ASSERT_TRUE(form.Activate());
  {
    // The offscreen platform cannot raise a tool window, and says so.
    TestSupport::QtWarningsAllowed allowed;
    // Clearing first leaves in the list just the warnings that show() itself causes.
    TestSupport::clearQtWarnings();
    form.show();
    for (const QString& w : TestSupport::qtWarnings()) {
      EXPECT_EQ(w, QStringLiteral("This plugin does not support raise()"));
    }
    // The tolerated warning is dropped again, so that it does not stay recorded once the
    // permission ends with this block.
    TestSupport::clearQtWarnings();
  }
  // The quoted name comes from the caption in update.ini. In the label, the version is the
  // delivered 2.7 and not the installed 2.6, and the date setting 1092025 is padded to eight
  // digits before it is split into day, month and year.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Актуализация на \"Заплати\" (Update)"));
  EXPECT_EQ(form.label()->text(), QStringLiteral("Актуализация на \"Заплати\" с версия 2.7 от 01.09.2025"));
  EXPECT_TRUE(form.label()->font().bold());
  EXPECT_EQ(form.button()->GetCaption(), QStringLiteral("Актуализация"));
  EXPECT_EQ(form.button()->build(), TFlatBtn::Older);
  // The replies must be queued before the click: click() returns after the whole update has run
  // and its closing message has been answered, as the checks right after it show.
  answerAll(2);
  form.button()->innerButton()->click();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Актуализацията е извършена.")});
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(get(inst.at(inst.name)), program(2, 7));
}

TEST_F(UpdateWindow, InvalidSettingsEndTheProgramAtActivation)
{
  // The new folder has no update.ini, so the program name is the first setting found wrong.
  // Activate() then adds the general message and returns false.
  answerAll(2);
  TForm1 form(TestSupport::newTempFolder());
  EXPECT_FALSE(form.Activate());
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList({QStringLiteral("Program Name is not Valid"),
                         QStringLiteral("Настройката на програмата за \"UPDATE\" е невалидна!")}));
}

TEST(UpdateFiles, VersionMarkerIsFoundByScanning)
{
  const QByteArray tag(HARVANE_VERSION_MARKER_TAG);
  struct Case {
    QByteArray content;
    int major, minor;
  };
  // The text after the tag counts when it reads as number, dot, number. A third part is ignored
  // (2.7.1 gives 2.7), and a tag followed by "x", "." or "3" without a dot is passed over until
  // 12.34 is found. Each part is kept in 16 bits: 65538 - 65536 = 2 and 65537 - 65536 = 1. A tag
  // at the very end of the file gives 0.0.
  const Case cases[] = {{"no marker at all", 0, 0},
                        {"abc" + tag + "2.7.1" + QByteArray(1, '\0') + "tail", 2, 7},
                        {tag + "x" + tag + "." + tag + "3" + tag + "12.34", 12, 34},
                        {tag + "65538.65537", 2, 1},
                        {tag, 0, 0}};
  const QString folder = TestSupport::newTempFolder();
  for (const Case& c : cases) {
    const QString file = folder + QStringLiteral("/exe");
    put(file, c.content);
    const TExeVersion v = GetExeVersion(file);
    EXPECT_EQ(v.major, c.major) << c.content.constData();
    EXPECT_EQ(v.minor, c.minor) << c.content.constData();
  }
  // A file that cannot be opened reads as version 0, the same as a file without a marker.
  EXPECT_EQ(GetExeVersion(folder + QStringLiteral("/missing")).major, 0);
  // The programs of the build carry the project's version.
  const QStringList version = QStringLiteral(HARVANE_VERSION).split(QLatin1Char('.'));
  for (const char* exe : {"Update", "Harvane"}) {
    const TExeVersion v = GetExeVersion(QStringLiteral(HARVANE_BIN_DIR "/") + QLatin1String(exe));
    // value() gives an empty string for a missing part, which toInt() turns into 0, so a short
    // version string does not index past the list.
    EXPECT_EQ(v.major, version.value(0).toInt()) << exe;
    EXPECT_EQ(v.minor, version.value(1).toInt()) << exe;
  }
}

TEST(UpdateFiles, ThePackMasksTheHeadAndRecordsSizesAndChecksums)
{
  const QString source = TestSupport::newTempFolder();
  const QByteArray exe = program(4, 2);
  put(source + QStringLiteral("/Prog"), exe, executable());
  put(source + QStringLiteral("/notes.txt"), "notes");
  TUpdatePackRequest request;
  request.program = source + QStringLiteral("/Prog");
  request.caption = QStringLiteral("Програма");
  // Day, month and year as one decimal number: 30, 09, 2002.
  request.pdt = 30092002;
  request.extras = {source + QStringLiteral("/notes.txt")};
  const QString out = TestSupport::newTempFolder();
  // An empty string means success; anything else is the error text.
  ASSERT_EQ(MakeUpdatePack(request, out), QString());
  const QByteArray delivered = get(out + QStringLiteral("/Prog.new"));
  // The loop below indexes both arrays by the size of exe, so it may run only when the sizes
  // agree.
  ASSERT_EQ(delivered.size(), exe.size());
  for (int i = 0; i < exe.size(); ++i) {
    // The head is masked by XOR, so applying the same mask again restores it; bytes from
    // kMaskedBytes on are delivered unchanged.
    const char expected = i < UpdateFormat::kMaskedBytes ? char(uchar(exe[i]) ^ UpdateFormat::kMask) : exe[i];
    ASSERT_EQ(delivered[i], expected) << i;
  }
  EXPECT_TRUE(QFileInfo(out + QStringLiteral("/Prog.new")).isExecutable());
  EXPECT_EQ(get(out + QStringLiteral("/$@notes.txt")), QByteArray("notes"));
  const QByteArray ini = get(out + QStringLiteral("/update.ini"));
  // The file is compared byte for byte, so the order of the keys counts too. Versions 4 and 2 are
  // read out of the program itself, and SHA256 is taken over the program before masking, not over
  // the bytes of Prog.new. Further files are listed under their delivered name with "$@" in front.
  EXPECT_EQ(ini, "[Options]\nProgramName=Prog\nProgramCaption=Програма\nPDT=30092002\nMasterVersion=4\nDetailVersion=2\n"
                 "PS=" + QByteArray::number(exe.size()) + "\nSHA256=" + UpdateFormat::Sha256Hex(exe).toLatin1() +
                     "\n[SHA256]\n$@notes.txt=" + UpdateFormat::Sha256Hex("notes").toLatin1() + "\n");
  request.program = source + QStringLiteral("/missing");
  EXPECT_FALSE(MakeUpdatePack(request, out).isEmpty());
}

// The libraries the loader finds for a program (it loads them and stops
// before the program runs; the programs look beside themselves first);
// empty when it failed.
QString loadTrace(const QString& program)
{
  // A QProcess still running when it goes out of scope is killed by its destructor, so a loader
  // that hangs past the time limit does not outlive this function.
  QProcess loader;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
  loader.setProcessEnvironment(env);
  loader.start(program, {});
  if (!loader.waitForFinished(30000) || loader.exitCode() != 0) {
    return QString();
  }
  return QString::fromLocal8Bit(loader.readAllStandardOutput());
}

// The program's own build: Harvane and its shared libraries, updated from a
// folder made by update-pack.
TEST_F(UpdateWindow, UpdatesHarvanesOwnBuild)
{
  const QDir bin(QStringLiteral(HARVANE_BIN_DIR));
  // The pattern has to end in ".so", so a library with a number after that ending is not taken.
  const QStringList libraries = bin.entryList({QStringLiteral("lib*.so")}, QDir::Files);
  ASSERT_FALSE(libraries.isEmpty());
  const QString install = TestSupport::newTempFolder(QStringLiteral("harvane"));
  // The installed copy: an older Harvane (no version marker reads 0.0).
  put(install + QStringLiteral("/Harvane"), program(0, 1), executable());
  // The arguments are collected in a list because the number of --extra pairs depends on the
  // libraries found in the build.
  QStringList arguments{QStringLiteral("--program"), bin.filePath(QStringLiteral("Harvane")), QStringLiteral("--caption"),
                        QStringLiteral("Harvane"), QStringLiteral("--date"), QStringLiteral("14122026")};
  for (const QString& lib : libraries) {
    arguments << QStringLiteral("--extra") << bin.filePath(lib);
  }
  const QString updates = TestSupport::newTempFolder(QStringLiteral("updates"));
  // The output folder goes last, after the options. pack() returns the error text of the tool,
  // empty on success.
  ASSERT_EQ(pack(arguments << QStringLiteral("--updater") << bin.filePath(QStringLiteral("Update")) << updates), QString());
  // No file of the folder has a name of an installed file: copied into an
  // installation, it replaces nothing before the updater has checked it.
  for (const QString& f : QDir(updates).entryList(QDir::Files | QDir::Hidden)) {
    // QDir::Files leaves folders out, so update-lib is not held against this list of allowed
    // names.
    EXPECT_TRUE(f == QStringLiteral("update.ini") || f == QStringLiteral("Update") || f == QStringLiteral("Harvane.new") ||
                f.startsWith(QStringLiteral("$@")))
        << qPrintable(f);
  }
  // The folder's updater runs on its own: its library is in the folder.
  EXPECT_EQ(get(updates + QStringLiteral("/Update")), get(bin.filePath(QStringLiteral("Update"))));
  const QString updaterTrace = loadTrace(updates + QStringLiteral("/Update"));
  // The full path is compared, because the same library also lies in the build folder and a match
  // on its name alone would not show which copy was taken. An empty trace fails here as well.
  EXPECT_TRUE(updaterTrace.contains(updates + QStringLiteral("/update-lib/libCorvex.so"))) << qPrintable(updaterTrace);
  // Copied into an installation it still takes its own library.
  const QString copied = TestSupport::newTempFolder(QStringLiteral("copied"));
  // The decoy is plain text and no library, so a loader that picked it could not produce the
  // expected trace. That it still has its text after the copy shows that the pack brings no file
  // of that name.
  put(copied + QStringLiteral("/libCorvex.so"), "the installation's own library");
  Installation::copyFolder(updates, copied);
  EXPECT_EQ(get(copied + QStringLiteral("/libCorvex.so")), QByteArray("the installation's own library"));
  const QString copiedTrace = loadTrace(copied + QStringLiteral("/Update"));
  EXPECT_TRUE(copiedTrace.contains(copied + QStringLiteral("/update-lib/libCorvex.so"))) << qPrintable(copiedTrace);
  // The update folder holds Harvane.new but no Harvane, so the updater first shows a notice and
  // then asks for the folder. The two replies are queued in that order.
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(install);
  answerAll(2);
  TForm1 form(updates);
  ASSERT_TRUE(form.Activate());
  form.RunUpdate();
  // The notice and the question for the folder come before it in the list, hence last().
  EXPECT_EQ(ScriptedAnswers::answered().last(), QStringLiteral("Актуализацията е извършена."));
  EXPECT_EQ(get(install + QStringLiteral("/Harvane")), get(bin.filePath(QStringLiteral("Harvane"))));
  for (const QString& lib : libraries) {
    // The libraries travel as further files and must arrive under their own names, without the
    // "$@".
    EXPECT_EQ(get(install + QLatin1Char('/') + lib), get(bin.filePath(lib))) << qPrintable(lib);
  }
  // The updated program starts with the libraries beside it: the loader
  // resolves every library and the program's version is read back.
  const QString trace = loadTrace(install + QStringLiteral("/Harvane"));
  EXPECT_FALSE(trace.isEmpty());
  // The loader writes "not found" beside a library it cannot resolve, so a non-empty trace alone
  // would not be enough.
  EXPECT_FALSE(trace.contains(QStringLiteral("not found"))) << qPrintable(trace);
  EXPECT_TRUE(trace.contains(install + QStringLiteral("/libCorvex.so"))) << qPrintable(trace);

  // It runs up to its main window, which holds the installation's lock file;
  // an update started meanwhile is refused.
  QProcess harvane;
  // With true Harvane goes on to its main window; the next test passes false and leaves it at the
  // log-in.
  startHarvane(harvane, install, true);
  ASSERT_TRUE(harvane.waitForStarted());
  // A started process has not necessarily taken the lock yet. Without this wait the update could
  // get in first and succeed.
  const bool held = waitForTheLock(harvane, install);
  EXPECT_TRUE(held) << "Harvane ended: " << harvane.readAllStandardError().constData();
  // The replies and messages of the first update are dropped, so that last() below belongs to the
  // second one.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(install);
  answerAll(2);
  TUpdater again(updates);
  ASSERT_TRUE(again.Start());
  EXPECT_FALSE(again.RunUpdate());
  EXPECT_EQ(ScriptedAnswers::answered().last(), QStringLiteral("Всички потребители да излязат от \"Harvane\"."));
  // kill() just sends the signal; waitForFinished() then waits until the process is really gone.
  harvane.kill();
  harvane.waitForFinished();
}

// Harvane holds the installation's lock file from its start, before any
// window: while it waits at its log-in window an update is refused.
TEST_F(UpdateWindow, HarvaneAtItsLoginWindowKeepsTheUpdaterOut)
{
  const QDir bin(QStringLiteral(HARVANE_BIN_DIR));
  const QString install = TestSupport::newTempFolder(QStringLiteral("harvane"));
  // The libraries are copied along because Harvane looks for them beside itself; a failed copy
  // ends the test here instead of showing up later as a program that does not start.
  for (const QString& f : bin.entryList({QStringLiteral("lib*.so"), QStringLiteral("Harvane")}, QDir::Files)) {
    ASSERT_TRUE(QFile::copy(bin.filePath(f), install + QLatin1Char('/') + f)) << qPrintable(f);
  }
  const QString updates = TestSupport::newTempFolder(QStringLiteral("updates")) + QStringLiteral("/pack");
  // The pack holds the program alone: the update is to be refused, so no further files are needed.
  ASSERT_EQ(pack({QStringLiteral("--program"), bin.filePath(QStringLiteral("Harvane")), QStringLiteral("--caption"),
                  QStringLiteral("Harvane"), QStringLiteral("--date"), QStringLiteral("14122026"), updates}),
            QString());
  QProcess harvane;
  startHarvane(harvane, install, false);
  ASSERT_TRUE(harvane.waitForStarted());
  EXPECT_TRUE(waitForTheLock(harvane, install)) << "Harvane said: " << harvane.readAllStandardError().constData();
  // The lock must belong to a living process. If Harvane had ended, the refusal below would have
  // no running program behind it.
  EXPECT_EQ(harvane.state(), QProcess::Running) << "it waits at its log-in window";
  const QByteArray before = get(install + QStringLiteral("/Harvane"));
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(install);
  answerAll(2);
  TUpdater updater(updates);
  ASSERT_TRUE(updater.Start());
  EXPECT_FALSE(updater.RunUpdate());
  EXPECT_EQ(ScriptedAnswers::answered().last(), QStringLiteral("Всички потребители да излязат от \"Harvane\"."));
  EXPECT_EQ(get(install + QStringLiteral("/Harvane")), before);
  harvane.kill();
  harvane.waitForFinished();
}

// update-pack writes a pack only into an empty folder, and refuses what
// would make a wrong one; the folder stays as it was.
TEST(UpdatePackTool, RefusesWhatWouldMakeAWrongPack)
{
  const QString source = TestSupport::newTempFolder(QStringLiteral("source"));
  put(source + QStringLiteral("/Prog"), program(4, 2), executable());
  put(source + QStringLiteral("/notes.txt"), "notes");
  ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/other")));
  put(source + QStringLiteral("/other/notes.txt"), "other notes");
  // The options common to all cases. Each case adds its own after them, and the output folder is
  // appended last.
  const QStringList base{QStringLiteral("--program"), source + QStringLiteral("/Prog"), QStringLiteral("--caption"),
                         QStringLiteral("Програма")};
  const QString notes = source + QStringLiteral("/notes.txt");
  const QString otherNotes = source + QStringLiteral("/other/notes.txt");
  // Further files named like files the update itself uses in the installation.
  ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/own")));
  // The file is written while the table below is being filled, so it exists before the first run
  // of the tool.
  const auto own = [&](const char* name) {
    const QString path = source + QStringLiteral("/own/") + QString::fromUtf8(name);
    put(path, "a further file");
    return path;
  };
  struct Case {
    const char* what;
    QStringList arguments;
    bool accepted;
    QString left; // a file already in the folder; none when empty
  };
  // Dates are read as day, month, year after padding: 1092025 becomes 01092025 and is valid, while
  // 29022025 fails because 2025 is no leap year. The reserved names follow the name the program is
  // installed under: with --name Заплати a further file Заплати clashes, although the program file
  // is Prog. Prog2 merely begins like the program and is accepted.
  const Case cases[] = {
      {"a valid date", {"--date", "29022024"}, true, {}},
      {"a valid date of seven digits", {"--date", "1092025"}, true, {}},
      {"a folder with an older pack in it", {"--date", "01092025"}, false, "$@stale.dll"},
      {"two further files of one name", {"--date", "01092025", "--extra", notes, "--extra", otherNotes}, false, {}},
      {"a name leaving the folder", {"--date", "01092025", "--name", "../evil"}, false, {}},
      {"a name with a folder", {"--date", "01092025", "--name", "sub/evil"}, false, {}},
      {"an impossible date", {"--date", "99999999"}, false, {}},
      {"the 31st of February", {"--date", "31022025"}, false, {}},
      {"month 0", {"--date", "01002025"}, false, {}},
      {"the 29th of February of a common year", {"--date", "29022025"}, false, {}},
      {"a further file named like the program", {"--date", "01092025", "--extra", own("Prog")}, false, {}},
      {"a further file named like the lock file", {"--date", "01092025", "--extra", own("l.db")}, false, {}},
      {"a further file named like the program's backup", {"--date", "01092025", "--extra", own("Prog.bak")}, false, {}},
      {"a further file named like the journal", {"--date", "01092025", "--extra", own(".Prog.updjournal")}, false, {}},
      {"a further file named like the program under another name",
       {"--date", "01092025", "--name", "Заплати", "--extra", own("Заплати")}, false, {}},
      {"a further file named like the program's name elsewhere", {"--date", "01092025", "--extra", own("Prog2")}, true, {}},
  };
  for (const Case& c : cases) {
    // The output folder lies one level down, so that a file written through "../evil" would land
    // in this otherwise empty parent and be seen.
    const QString parent = TestSupport::newTempFolder(QStringLiteral("packs"));
    const QString out = parent + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out));
    if (!c.left.isEmpty()) {
      put(out + QLatin1Char('/') + c.left, "stale");
    }
    const QString error = pack(base + c.arguments + QStringList{out});
    EXPECT_EQ(error.isEmpty(), c.accepted) << c.what << ": " << qPrintable(error);
    if (!c.accepted) {
      // After a refusal the folder holds just what was there before: the stale file in the one
      // case that puts one, otherwise nothing.
      const QStringList expected = c.left.isEmpty() ? QStringList() : QStringList{c.left};
      EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), expected) << c.what;
      EXPECT_EQ(QDir(parent).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.what;
    }
  }
}

} // namespace UpdateFormTest
