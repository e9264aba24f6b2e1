/*
 * Checks the helpers that touch the system around the program: child processes, folders and files,
 * network calls, resources, paths, add-in names and desktop dialogs. Where a real effect is
 * unwanted or hard to observe, a hook, a local server or a test library takes its place and
 * records what it was asked to do. These hooks, the owned folders, the library folder and the
 * export folder are state shared by the whole process, so a test that sets one puts it back. The
 * last group covers replacing whole files through a temporary file and cleaning up what ended
 * processes left behind.
 */
#include "DosView.h"
#include "ExportFuncU.h"
#include "GlobalUFiles.h"
#include "GlobalVariablesU.h"
#include "QorException.h"
#include "QorIniFile.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QTimer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <sys/file.h>

#include <functional>

#include <gtest/gtest.h>

// The result is the child's exit code, or -1 when nothing could be started, which includes an
// empty line. An exit status keeps only eight bits, so 259 comes back as 259 - 256 = 3.
TEST(Processes, ChildExitCodeWithoutShellAndWithoutBusyWait)
{
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(StartCommandRow(QStringLiteral("  sh -c \"exit 5\"  ")), 5);
  // 259 was the "still running" code of the old polling loop; it must not hang.
  EXPECT_EQ(StartCommandRow(QStringLiteral("sh -c \"exit 259\"")), 259 & 0xFF);
  EXPECT_LT(timer.elapsed(), 10000);
  EXPECT_EQ(StartCommandRow(QStringLiteral("/nonexistent/program")), -1);
  EXPECT_EQ(StartCommandRow(QString()), -1);
}

// Without a shell the ">" is just another argument of echo, so the command succeeds and no file
// appears. Quotes are still understood as grouping, which is why the touch with a quoted path
// works.
TEST(Processes, CommandLineIsNotInterpretedByAShell)
{
  const QString folder = TestSupport::newTempFolder();
  const QString target = folder + QStringLiteral("/made");
  EXPECT_TRUE(ExecCmdLineAndWait(QStringLiteral("echo x > ") + target, true));
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(ExecCmdLineAndWait(QStringLiteral("touch \"") + target + QStringLiteral("\""), false));
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_FALSE(ExecCmdLineAndWait(QStringLiteral("/nonexistent/program"), true));
}

// The stored line is split first and the values filled inside each word: a
// value with blanks and quotes stays one argument and never adds another.
TEST(Processes, FilledValuesStayInsideTheirOwnWord)
{
  struct Case {
    const char* line;
    const char* value;
    QStringList words;
  };
  // The quotes of the stored line group words and disappear, while quotes inside a value are kept
  // as plain characters. An empty value still leaves its word in place, so the argument count does
  // not change. A blank line gives an empty list, which is different from no result.
  const QList<Case> cases = {
      {"viewer \"/d/F.Town.F.txt\"", "\"Агро\" ООД\" \"--print-all",
       {"viewer", QString::fromUtf8("/d/\"Агро\" ООД\" \"--print-all.txt")}},
      {"cp %f dest", "My File.txt", {"cp", "My File.txt", "dest"}},
      {"prog \"%f\"", "a\" --evil \"b", {"prog", "a\" --evil \"b"}},
      {"tar -cf arhiv.tar %f", "x --checkpoint=1 --checkpoint-action=exec=sh",
       {"tar", "-cf", "arhiv.tar", "x --checkpoint=1 --checkpoint-action=exec=sh"}},
      {"prog --name=%f %f", "\"Агро\" ООД\" \"--x",
       {"prog", QString::fromUtf8("--name=\"Агро\" ООД\" \"--x"), QString::fromUtf8("\"Агро\" ООД\" \"--x")}},
      {"zip -r \"%f.zip\" %f", "../../x", {"zip", "-r", "../../x.zip", "../../x"}},
      {"  \"my prog\" %f ", "", {"my prog", ""}},
      {"   ", "x", {}},
  };
  for (const Case& c : cases) {
    const QString value = QString::fromUtf8(c.value);
    QStringList seen;
    // The callback gets each word after the splitting, also those without a placeholder, and the
    // number of calls is compared with the number of words.
    const std::optional<QStringList> words =
        CommandWordsWithValues(QString::fromUtf8(c.line), [&](const QString& word) -> std::optional<QString> {
          seen << word;
          return QString(word).replace(QStringLiteral("F.Town.F"), value).replace(QStringLiteral("%f"), value);
        });
    ASSERT_TRUE(words.has_value()) << c.line;
    EXPECT_EQ(*words, c.words) << c.line;
    EXPECT_EQ(seen.size(), c.words.size()) << "each word is filled once: " << c.line;
  }
  // A cancelled fill starts nothing.
  int calls = 0;
  // The second of three words is refused, so the third is never offered and the count stops at 2.
  EXPECT_FALSE(CommandWordsWithValues(QStringLiteral("a b c"), [&](const QString& word) -> std::optional<QString> {
                 return ++calls == 2 ? std::nullopt : std::optional<QString>(word);
               }).has_value());
  EXPECT_EQ(calls, 2);
}

// Taking a secret returns its value and removes the variable, so a second take finds nothing. The
// variables left in place show the filter for children: the password-like names are dropped, while
// the plain one must arrive, which proves that the environment is passed on at all.
TEST(Processes, SecretsLeaveTheEnvironmentAndNoChildInheritsThem)
{
  qputenv("HARVANE_TEST_SECRET_PASSWORD", "s3cret");
  EXPECT_EQ(TakeEnvironmentSecret("HARVANE_TEST_SECRET_PASSWORD"), QStringLiteral("s3cret"));
  EXPECT_FALSE(qEnvironmentVariableIsSet("HARVANE_TEST_SECRET_PASSWORD"));
  EXPECT_EQ(TakeEnvironmentSecret("HARVANE_TEST_SECRET_PASSWORD"), QString());

  // A variable no reader took is still kept from every started program.
  qputenv("HARVANE_TEST_LEFT_PASSWORD", "left");
  qputenv("HARVANE_TEST_PASSWD", "pw");
  qputenv("HARVANE_TEST_PLAIN", "plain");
  const QString out = TestSupport::newTempFolder() + QStringLiteral("/env");
  // The redirection works here because sh is started explicitly and reads the quoted text itself.
  EXPECT_EQ(StartCommandRow(QStringLiteral("sh -c \"env > '%1'\"").arg(out)), 0);
  // The variables are removed before the assertion on the file, which could end the test early and
  // leave them set for the tests that follow.
  qunsetenv("HARVANE_TEST_LEFT_PASSWORD");
  qunsetenv("HARVANE_TEST_PASSWD");
  qunsetenv("HARVANE_TEST_PLAIN");
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray env = file.readAll();
  EXPECT_TRUE(env.contains("HARVANE_TEST_PLAIN=plain"));
  EXPECT_FALSE(env.contains("_PASSWORD=") || env.contains("PASSWD=")) << env.constData();
  EXPECT_FALSE(CommandEnvironment().isEmpty());
}

class RefusedDeletes : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedDeletes, AreRefused)
{
  QString path = QString::fromUtf8(GetParam());
  // The home folder is known only at run time, so the parameter carries a placeholder for it.
  path.replace(QStringLiteral("$HOME"), QDir::homePath());
  EXPECT_FALSE(DeleteDirectoryRecursively(path));
  EXPECT_TRUE(QDir(QDir::homePath()).exists());
}

std::string refusedDeleteName(const ::testing::TestParamInfo<const char*>& info)
{
  // The names match the parameter list by position, so a new path needs a new name at the same
  // place. The paths cannot name the tests themselves, since test names may not contain slashes or
  // blanks.
  static const char* names[] = {"Empty", "Blank", "Relative", "Root", "RootByDots", "Home", "HomeWithSlash"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedDeletes,
                         ::testing::Values("", "  ", "some/relative", "/", "/tmp/..", "$HOME", "$HOME/"),
                         refusedDeleteName);

namespace {

// A fresh folder below the temporary folder, which the program owns.
QString ownedTempFolder()
{
  // The counter gives each call in one run its own folder: owned-1, owned-2 and so on.
  static int n = 0;
  const QString folder = QDir::tempPath() + QStringLiteral("/owned-%1").arg(++n);
  QDir().mkpath(folder);
  return folder;
}

} // namespace

TEST(Folders, DeleteRecursivelyRemovesTree)
{
  const QString folder = ownedTempFolder();
  QDir(folder).mkpath(QStringLiteral("a/b"));
  QFile f(folder + QStringLiteral("/a/b/c.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(DeleteDirectoryRecursively(folder));
  EXPECT_FALSE(QDir(folder).exists());
  // Deleting a folder that no longer exists reports false, not success.
  EXPECT_FALSE(DeleteDirectoryRecursively(folder));
}

namespace {

// A folder with one file that no owned folder holds (in the working folder
// of the test, never below the temporary folder).
QString unownedFolder()
{
  // Process ID and time are part of the name, so that two runs in the same working folder do not
  // share it. The caller has to remove the folder.
  const QString folder = QDir::currentPath() + QStringLiteral("/unowned-") +
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                         QString::number(qint64(QDateTime::currentMSecsSinceEpoch()));
  QDir().mkpath(folder + QStringLiteral("/inner"));
  QFile f(folder + QStringLiteral("/inner/keep.txt"));
  if (f.open(QIODevice::WriteOnly))
    f.write("keep");
  return folder;
}

} // namespace

// Whether a folder may be deleted depends on where it really is, not on how its path is written. A
// path that starts in an owned folder but leads out of it through a link must be refused, while a
// link met during an allowed delete is only unlinked.
TEST(Folders, DeleteRefusesWhatTheProgramDoesNotOwn)
{
  const QString outside = unownedFolder();
  const QString kept = outside + QStringLiteral("/inner/keep.txt");
  ASSERT_TRUE(QFile::exists(kept));
  // Outside every owned folder.
  EXPECT_FALSE(DeleteDirectoryRecursively(outside + QStringLiteral("/inner")));
  EXPECT_FALSE(DeleteDirectoryRecursively(outside));
  // A link planted in the temporary folder that points there.
  const QString link = ownedTempFolder() + QStringLiteral("/link");
  ASSERT_TRUE(QFile::link(outside, link));
  EXPECT_FALSE(DeleteDirectoryRecursively(link));
  // Here only a middle part of the path is a link, so looking at the last part alone would not be
  // enough.
  EXPECT_FALSE(DeleteDirectoryRecursively(link + QStringLiteral("/inner")));
  EXPECT_TRUE(QFile::exists(kept));
  // A link inside a deleted folder is removed, its target kept.
  const QString holder = ownedTempFolder();
  ASSERT_TRUE(QFile::link(outside, holder + QStringLiteral("/to-outside")));
  EXPECT_TRUE(DeleteDirectoryRecursively(holder));
  EXPECT_FALSE(QDir(holder).exists());
  EXPECT_TRUE(QFile::exists(kept));
  // Registered, its subfolders may go; the folder itself never.
  AddOwnedFolder(outside);
  EXPECT_FALSE(DeleteDirectoryRecursively(outside));
  EXPECT_TRUE(DeleteDirectoryRecursively(outside + QStringLiteral("/inner")));
  EXPECT_FALSE(QFile::exists(kept));
  RemoveOwnedFolder(outside);
  // The folder is made again so that it exists, and the refusal can only come from the withdrawn
  // registration.
  QDir().mkpath(outside + QStringLiteral("/again"));
  EXPECT_FALSE(DeleteDirectoryRecursively(outside + QStringLiteral("/again")));
  // The tested function refuses this folder by now, so the cleanup uses Qt directly.
  QDir(outside).removeRecursively();
}

TEST(Folders, DeleteRefusesHomeAndEveryFolderAboveIt)
{
  // Each folder above the home folder is refused, also when it is registered
  // as owned by mistake.
  const QString home = QDir(QDir::homePath()).canonicalPath();
  QFile marker(home + QStringLiteral("/marker.txt"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  QStringList refused;
  // Collects the home folder and each parent below the root. The loop ends before the root itself,
  // which is therefore added afterwards.
  for (QDir d(home); !d.isRoot(); d.cdUp())
    refused << d.path();
  refused << QStringLiteral("/");
  for (const QString& folder : refused) {
    SCOPED_TRACE(folder.toStdString());
    EXPECT_FALSE(DeleteDirectoryRecursively(folder));
    // The same folder owned by mistake grants nothing either.
    AddOwnedFolder(folder);
    // At this point the home folder can lie below an owned folder, which would normally allow its
    // deletion. The rule that protects it has to win over the registration.
    EXPECT_FALSE(DeleteDirectoryRecursively(home));
    RemoveOwnedFolder(folder);
  }
  EXPECT_TRUE(QFile::exists(marker.fileName()));
}

class RefusedSystemFolders : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedSystemFolders, EvenWhenRegistered)
{
  const QString folder = QString::fromLatin1(GetParam());
  // With the root registered, each of these folders is a subfolder of an owned one, so the usual
  // rule would let it go. The refusal must come from the protection of system folders.
  AddOwnedFolder(QStringLiteral("/"));
  AddOwnedFolder(folder);
  EXPECT_FALSE(DeleteDirectoryRecursively(folder));
  // Registrations last for the whole process and would loosen the checks in later tests.
  RemoveOwnedFolder(folder);
  RemoveOwnedFolder(QStringLiteral("/"));
}

// The index serves as the test name, because the paths contain slashes.
INSTANTIATE_TEST_SUITE_P(Top, RefusedSystemFolders,
                         ::testing::Values("/usr", "/etc", "/var", "/tmp", "/home", "/opt", "/boot", "/usr/"),
                         [](const auto& info) { return std::to_string(info.index); });

// A file counts as in use when somebody holds a lock on it. Being open is not enough, and a
// missing file is not in use.
TEST(Files, FileInUse)
{
  const QString name = TestSupport::newTempFolder() + QStringLiteral("/f.dat");
  EXPECT_FALSE(FileInUse(name));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  EXPECT_FALSE(FileInUse(name));
  // flock ties the lock to this one opening of the file, so another opening meets it even within
  // the same process. LOCK_NB makes a lock that cannot be had fail at once instead of blocking the
  // test.
  ASSERT_EQ(flock(f.handle(), LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(FileInUse(name));
  flock(f.handle(), LOCK_UN);
  EXPECT_FALSE(FileInUse(name));
}

// The first two addresses are refused for their scheme. The third has the right scheme but no
// server is expected at that port, so it shows that a failed connection also gives false and
// leaves no target file.
TEST(Files, DownloadRefusesAnythingButHttps)
{
  const QString target = TestSupport::newTempFolder() + QStringLiteral("/d.bin");
  EXPECT_FALSE(DownloadURLToFile(QStringLiteral("http://127.0.0.1:1/x"), target));
  EXPECT_FALSE(DownloadURLToFile(QStringLiteral("file:///etc/hostname"), target));
  EXPECT_FALSE(DownloadURLToFile(QStringLiteral("https://127.0.0.1:1/x"), target));
  EXPECT_FALSE(QFile::exists(target));
}

// The server lives in the same thread as the call, so its handlers run only while the call
// processes events. A call that blocked without an event loop would never get its answer.
TEST(Files, PHPCallSendsTheHeadersAndReturnsTheBody)
{
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  QByteArray request;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* s = server.nextPendingConnection();
    QObject::connect(s, &QTcpSocket::readyRead, s, [&request, s] {
      // A request can arrive in several pieces, so they are collected until the empty line that
      // ends the headers.
      request += s->readAll();
      if (request.contains("\r\n\r\n")) {
        s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\nok");
        s->disconnectFromHost();
      }
    });
  });
  EXPECT_EQ(PHPCall(QStringLiteral("http://127.0.0.1:%1/a.php?x=1").arg(server.serverPort())), QStringLiteral("ok"));
  EXPECT_TRUE(request.startsWith("GET /a.php?x=1 "));
  EXPECT_TRUE(request.contains("Accept: text/html, */*"));
  EXPECT_TRUE(request.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)"));
  EXPECT_THROW(PHPCall(QStringLiteral("ftp://127.0.0.1/")), EQorException);
}

// The extension chooses the resource folder and is then dropped from the name: "query.sql" goes to
// TXT as "query". The error message uses the shortened name too.
TEST(Resources, NamesAndTypes)
{
  EXPECT_EQ(ResourcePathFor(QStringLiteral("Rights.xml")), QStringLiteral(":/resources/XML/Rights"));
  EXPECT_EQ(ResourcePathFor(QStringLiteral("query.sql")), QStringLiteral(":/resources/TXT/query"));
  EXPECT_EQ(ResourcePathFor(QStringLiteral("page.htm")), QStringLiteral(":/resources/HTML/page"));
  QBuffer buffer;
  LoadResourceFile(QStringLiteral("Rights.xml"), &buffer);
  // The buffer is rewound after loading, so a reader can start at once. The byte order mark in
  // front of the XML is kept.
  EXPECT_EQ(buffer.pos(), 0);
  EXPECT_TRUE(buffer.data().startsWith("\xEF\xBB\xBF<?xml"));
  try {
    LoadResourceFile(QStringLiteral("Nope.xml"), &buffer);
    FAIL();
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Can't load resource: Nope"));
  }
}

// Blanks around the path are cut and ".." is resolved before the comparison with the application
// folder, so "sub/../data" is stored as "data". Going back, the placeholder is found in any letter
// case. A path outside the folder is returned unchanged.
TEST(Paths, AppFolderPlaceholderRoundTrip)
{
  const QString app = QCoreApplication::applicationDirPath();
  const QString inside = app + QStringLiteral("/sub/../data/file.txt");
  const QString stored = ConvertRelativeAppPath(QStringLiteral("  ") + inside + QStringLiteral(" "));
  EXPECT_EQ(stored, QStringLiteral("$AppFolder$/data/file.txt"));
  EXPECT_EQ(UnConvertRelativeAppPath(stored), app + QStringLiteral("/data/file.txt"));
  EXPECT_EQ(UnConvertRelativeAppPath(QStringLiteral("$appfolder$/x")), app + QStringLiteral("/x"));
  EXPECT_EQ(ConvertRelativeAppPath(QStringLiteral("/elsewhere/f")), QStringLiteral("/elsewhere/f"));
}

TEST(Paths, SmallConversions)
{
  EXPECT_EQ(ExtractFileNameWithoutExtension(QStringLiteral("/a/b/report.final.xml")), QStringLiteral("report.final"));
  EXPECT_EQ(ExtractFileNameWithoutExtension(QStringLiteral("C:\\x\\name")), QStringLiteral("name"));
  EXPECT_EQ(ConvertToOpenOfficePath(QStringLiteral("C:\\Docs\\a.ods")), QStringLiteral("file:///C:/Docs/a.ods"));
  const QDateTime t(QDate(2024, 1, 1), QTime(10, 0));
  // Seconds are rounded to whole minutes, and a half goes to the even number: 90 s is 1.5 and
  // gives 2, 150 s is 2.5 and gives 2 as well, 209 s is about 3.48 and gives 3. The order of the
  // two times does not matter.
  EXPECT_EQ(MinutesBetweenFixed(t, t.addSecs(90)), 2);
  EXPECT_EQ(MinutesBetweenFixed(t.addSecs(150), t), 2);
  EXPECT_EQ(MinutesBetweenFixed(t, t.addSecs(209)), 3);
  const QString guid = GenerateGuid();
  // 36 characters for the GUID itself and two for the braces.
  EXPECT_EQ(guid.size(), 38);
  EXPECT_TRUE(guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')));
  EXPECT_NE(guid, GenerateGuid());
}

// Names are compared without regard to case and the first match wins, so "mode=slow" hides the
// later "MODE=fast". The first entry is the program itself and is skipped, even when it looks like
// a parameter.
TEST(Paths, ParametersByName)
{
  const QStringList args{QStringLiteral("prog"), QStringLiteral("mode=slow"), QStringLiteral("MODE=fast")};
  EXPECT_EQ(ParamStrByName(QStringLiteral("mode"), {QStringLiteral("prog"), QStringLiteral("MODE=fast")}),
            QStringLiteral("fast"));
  EXPECT_EQ(ParamStrByName(QStringLiteral("Mode"), args), QStringLiteral("slow"));
  EXPECT_EQ(ParamStrByName(QStringLiteral("prog"), {QStringLiteral("prog=x")}), QString());
  EXPECT_TRUE(GetSystemVariables().contains(QStringLiteral("HOME=")));
}

TEST(AddIns, FileNamesAndRightKinds)
{
  // The packet number is a global that goes into the file name. The add-in number is filled with
  // zeros to three digits and longer numbers are not cut. For the right kind the numbers add up as
  // 100000 + 12 * 1000 + 3.
  PacketID = 12;
  EXPECT_EQ(GetAddInFileName(7), QStringLiteral("AddIn007_12.dll"));
  EXPECT_EQ(GetAddInFileName(1234), QStringLiteral("AddIn1234_12.dll"));
  EXPECT_EQ(GetAddInFilePath(7), QCoreApplication::applicationDirPath() + QStringLiteral("/AddIns/AddIn007_12.dll"));
  EXPECT_EQ(GetAddInRightObjectKind(12, 3), 112003);
  ResetSessionVariables();
}

TEST(Desktop, ExecuteFileOpensThroughTheHook)
{
  QStringList opened;
  // The hook records the address and returns true as a successful opening. It refers to a local
  // list, so it has to be removed before the test ends.
  SetOpenUrlHook([&](const QString& url) {
    opened << url;
    return true;
  });
  const QString folder = TestSupport::newTempFolder();
  QFile f(folder + QStringLiteral("/a.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The relative name is resolved against the given folder. As with ShellExecute, a result above
  // 32 means success and 2 means that the file was not found. The hook must not be called for the
  // missing file, so only one address is recorded.
  EXPECT_EQ(ExecuteFile(QStringLiteral("a.txt"), QString(), folder, 1), 33);
  EXPECT_EQ(ExecuteFile(folder + QStringLiteral("/missing.txt"), QString(), QString(), 1), 2);
  EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(folder + QStringLiteral("/a.txt")).toString()});
  SetOpenUrlHook(nullptr);
}

TEST(Desktop, PrintFileUsesThePrintCommand)
{
  QStringList seen;
  // The runner replaces the real start of a program, and its return value plays the exit code: 0
  // makes PrintFile succeed, 1 makes it fail. In the recorded command "--" ends the options, so
  // that a file name can never be read as one.
  SetCommandRunner([&](const QString& program, const QStringList& args) {
    seen << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    return 0;
  });
  EXPECT_TRUE(PrintFile(QStringLiteral("/tmp/-x.txt"), -1));
  EXPECT_EQ(seen, QStringList{QStringLiteral("lp -- /tmp/-x.txt")});
  SetCommandRunner([](const QString&, const QStringList&) { return 1; });
  EXPECT_FALSE(PrintFile(QStringLiteral("/tmp/x.txt"), -1));
  SetCommandRunner(nullptr);
}

TEST(Desktop, EditorOfLumeno)
{
  SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
  // Held while the editor call binds it, so what it recorded can be read.
  void* handle = nullptr;
  void* proc = nullptr;
  bool loadedHere = false;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Lumeno.dll"), "TestLibCalls", handle, proc, loadedHere, false));
  // The function comes from the library and returns a pointer to the library's own list of calls.
  // Clearing it makes sure that the comparison below sees just the editor call.
  reinterpret_cast<QStringList* (*)()>(proc)()->clear();
  OpenFileWithQorEditor(QStringLiteral("/tmp/a.txt"), true);
  auto f = reinterpret_cast<QStringList* (*)()>(FindLoadedDllFunction(QStringLiteral("Lumeno.dll"), "TestLibCalls"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(*f(), QStringList{QStringLiteral("PrintFileToEditor /tmp/a.txt dos")});
  // The handle is released only after the comparison, since both the function and its list live in
  // the library and may vanish with it.
  FreeDllHandle(handle);
  SetLibraryFolder(QString());
}

TEST(Desktop, DesktopFolderAndComputerName)
{
  EXPECT_FALSE(GetDesktopDir().isEmpty());
  EXPECT_FALSE(GetComputerName().isEmpty());
}

TEST(FolderBrowser, ChosenFolderAndDialogHandleCleared)
{
  const QString root = TestSupport::newTempFolder();
  QDir(root).mkpath(QStringLiteral("inner"));
  // The offscreen platform warns that it cannot propagate size hints.
  TestSupport::QtWarningsAllowed offscreenDialog;
  QWidget owner;
  bool handleWhileOpen = false;
  // SelectDirectoryEx does not return before its dialog is closed, so the timer is set first and
  // fires inside the dialog's own event loop. There it checks the global handle, chooses the
  // folder and closes the dialog.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dlg = qobject_cast<QFileDialog*>(w)) {
        handleWhileOpen = GlobalDialogHandle == &owner;
        dlg->selectFile(root + QStringLiteral("/inner"));
        // accept is protected in QFileDialog, so it is called by name.
        QMetaObject::invokeMethod(dlg, "accept");
      }
    }
  });
  QString dir = root;
  EXPECT_TRUE(SelectDirectoryEx(&owner, dir, QStringLiteral("Избор на папка"), root));
  EXPECT_EQ(QDir::cleanPath(dir), QDir::cleanPath(root + QStringLiteral("/inner")));
  EXPECT_TRUE(handleWhileOpen);
  // Once the dialog is gone the global handle must be empty again, or later code would take a
  // closed dialog for an open one.
  EXPECT_TRUE(GlobalDialogHandle.isNull());
}

// A folder choice with nothing to start from opens in the export folder, made
// for it when it is not there yet (a first start), not in the folder the
// program was started from.
TEST(GlobalUFiles, AFolderChoiceWithNothingGivenStartsInTheExportFolderMadeForIt)
{
  const QString exportFolder = TestSupport::newTempFolder() + QStringLiteral("/Documents/Harvane");
  // The folder must be missing at the start, otherwise its existence afterwards would prove
  // nothing.
  ASSERT_FALSE(QFileInfo::exists(exportFolder));
  SetExportFolder(exportFolder);
  TestSupport::QtWarningsAllowed offscreenDialog;
  QString shown;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dlg = qobject_cast<QFileDialog*>(w)) {
        shown = dlg->directory().absolutePath();
        QMetaObject::invokeMethod(dlg, "reject");
      }
    }
  });
  QString dir;
  EXPECT_FALSE(SelectDirectoryEx(nullptr, dir, QStringLiteral("Път за запис на файла"), QString()));
  EXPECT_EQ(QDir::cleanPath(shown), QDir::cleanPath(exportFolder));
  EXPECT_TRUE(QFileInfo(exportFolder).isDir());
  EXPECT_TRUE(dir.isEmpty()) << "a cancelled choice gives nothing";
  // The export folder is a global setting, so the empty path takes back the one made for this
  // test.
  SetExportFolder(QString());
}

namespace GlobalUFilesTest {

QByteArray fileBytes(const QString& path)
{
  QFile f(path);
  // The marker text keeps a file that cannot be opened apart from one that is empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList folderEntries(const QString& folder)
{
  // Hidden entries are included because the temporary files begin with a dot, and system entries
  // because that is how QDir lists links without a target.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A file "victim" holding "keep" in Folder, for links planted at output names.
QString victimFile(const QString& folder)
{
  const QString victim = folder + QStringLiteral("/victim");
  QFile f(victim);
  if (f.open(QIODevice::WriteOnly)) {
    f.write("keep");
  }
  return victim;
}

} // namespace GlobalUFilesTest

// The writer returns an empty text on success and the error message otherwise. It fills a
// temporary file and moves it over the old one only when the fill reports success, so a reader
// finds either the old content or the complete new one.
TEST(WholeFiles, ReplaceTheOldFileOnlyWhenComplete)
{
  using namespace GlobalUFilesTest;
  const QString folder = TestSupport::newTempFolder();
  const QString name = folder + QStringLiteral("/out.xml");
  EXPECT_EQ(WriteFileReplacing(name, QByteArray("first")), QString());
  EXPECT_EQ(fileBytes(name), QByteArray("first"));
  // The new file must not be readable for the group or for others.
  EXPECT_EQ(QFile::permissions(name) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

  // A fill that stops leaves the old file and no temporary file.
  const QString stopped = WriteFileReplacing(name, [](QFile& file, QString& error) {
    file.write("half");
    error = QStringLiteral("спряно");
    return false;
  });
  EXPECT_EQ(stopped, QStringLiteral("спряно"));
  EXPECT_EQ(fileBytes(name), QByteArray("first"));
  EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("out.xml")});

  // A library may write the temporary file again by its name.
  EXPECT_EQ(WriteFileReplacing(name,
                               [](QFile& file, QString&) {
                                 QFile again(file.fileName());
                                 // The bytes are written through a second handle, so the final
                                 // content has to come from the temporary file itself and not from
                                 // what passed through the first handle.
                                 return again.open(QIODevice::WriteOnly) && again.write("second") == 6;
                               }),
            QString());
  EXPECT_EQ(fileBytes(name), QByteArray("second"));
  EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("out.xml")});
}

TEST(WholeFiles, RefuseALinkAtTheNameAndLeaveItsTarget)
{
  using namespace GlobalUFilesTest;
  const QString folder = TestSupport::newTempFolder();
  const QString victim = victimFile(folder);
  ASSERT_EQ(fileBytes(victim), QByteArray("keep"));
  // The second target does not exist. A plain check for existence would take such a link for a
  // free name, and writing through it would create the file it points to.
  for (const QString& target : {victim, folder + QStringLiteral("/missing")}) {
    const QString name = folder + QStringLiteral("/link.xml");
    // Removes the link of the previous round, not the file it points to.
    QFile::remove(name);
    ASSERT_TRUE(QFile::link(target, name));
    EXPECT_TRUE(IsSymLinkAt(name));
    EXPECT_EQ(WriteFileReplacing(name, QByteArray("attack")), SymLinkRefusedMessage(name));
    EXPECT_TRUE(QFileInfo(name).isSymLink());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing")));
  }
  EXPECT_EQ(fileBytes(victim), QByteArray("keep"));
  EXPECT_FALSE(IsSymLinkAt(victim));
  EXPECT_EQ(SymLinkRefusedMessage(QStringLiteral("/a/b")), QStringLiteral("\"/a/b\" е символна връзка! Файлът не е записан."));
}

// Every writer of a whole file goes through the replacing writer: a link
// planted at its name is refused and its target keeps its bytes.
TEST(WholeFiles, EveryWholeFileWriterRefusesALinkAtItsName)
{
  using namespace GlobalUFilesTest;
  const QString folder = TestSupport::newTempFolder();
  const QString victim = victimFile(folder);
  ASSERT_EQ(fileBytes(victim), QByteArray("keep"));
  // Each entry wraps one writer as a function that takes a name and reports success, so a further
  // writer needs only another entry here.
  const struct {
    const char* name;
    std::function<bool(const QString&)> write;
  } writers[] = {
      {"whole file", [](const QString& name) { return WriteWholeFile(name, QByteArray("attack")); }},
      {"ini file",
       [](const QString& name) {
         TQorIniFile ini(name);
         ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("attack"));
         return ini.Save();
       }},
  };
  for (const auto& writer : writers) {
    const QString name = folder + QStringLiteral("/link.txt");
    QFile::remove(name);
    ASSERT_TRUE(QFile::link(victim, name));
    EXPECT_FALSE(writer.write(name)) << writer.name;
    EXPECT_TRUE(QFileInfo(name).isSymLink()) << writer.name;
    EXPECT_EQ(fileBytes(victim), QByteArray("keep")) << writer.name;
    // Without the link the same writer writes.
    QFile::remove(name);
    EXPECT_TRUE(writer.write(name)) << writer.name;
    // Only containment is checked, because the ini file also holds its section and key around the
    // value.
    EXPECT_TRUE(fileBytes(name).contains("attack")) << writer.name;
  }
}

// Five entries are laid out and only one may go: a hidden regular file with the temporary naming
// whose process on this computer has ended. The file of the running process, the two with other
// names and the link that carries a fitting name all stay, which leaves four.
TEST(WholeFiles, StaleTemporaryFilesOfEndedProcessesAreRemoved)
{
  using namespace GlobalUFilesTest;
  const QString folder = TestSupport::newTempFolder();
  // A process id that has ended: a child that was started and waited for.
  QProcess child;
  child.start(QStringLiteral("true"), {});
  ASSERT_TRUE(child.waitForStarted());
  // A process of this computer (the tag's computer part is this one's).
  const QString endedPid =
      ProcessFileTag().section(QLatin1Char('-'), 0, 0) + QLatin1Char('-') + QString::number(child.processId());
  // The process ID was read before this wait, because QProcess gives 0 for a process that has
  // finished. The wait also collects the child, which would otherwise still hold its ID as a
  // zombie.
  ASSERT_TRUE(child.waitForFinished());
  // The template ends in a row of X, which is replaced below to get a name such as this process
  // would really use.
  const QString own = QFileInfo(TempFileTemplateFor(folder + QStringLiteral("/a.txt"))).fileName();
  const auto touch = [&](const QString& name) {
    QFile f(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  const QString stale = QStringLiteral(".a.txt.tmp-") + endedPid + QStringLiteral("-Ab12Cd");
  touch(stale);
  touch(QString(own).replace(QStringLiteral("XXXXXX"), QStringLiteral("Zz9yY8"))); // this process still writes it
  touch(QStringLiteral(".a.txt-Ab12Cd"));                                            // not this naming
  touch(QStringLiteral("a.txt.tmp-1-Ab12Cd"));                                       // not hidden
  ASSERT_TRUE(QFile::link(folder + QStringLiteral("/a.txt.tmp-1-Ab12Cd"),
                          folder + QStringLiteral("/.b.tmp-") + endedPid + QStringLiteral("-Ab12Cd")));
  EXPECT_EQ(RemoveStaleTempFiles(folder), 1);
  QStringList left = folderEntries(folder);
  EXPECT_EQ(left.size(), 4) << left.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(left.contains(stale));
  // A folder that does not exist counts as having nothing to remove.
  EXPECT_EQ(RemoveStaleTempFiles(folder + QStringLiteral("/none")), 0);
}
