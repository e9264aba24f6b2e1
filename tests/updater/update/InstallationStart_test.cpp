// Harvane's start against the updater, with the real programs: a copy of
// Harvane never runs on a half-updated installation, and its hold on the
// installation needs no right to write there.
#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstallationStartTest {

using namespace UpdaterFixture;

class InstallationStart : public ScriptedTest {};

const QString kRefusal = QStringLiteral("е прекъсната и не е завършена");

// The update folder of the build's Harvane with the further files, made by
// update-pack with the updater, copied into the installation.
void packInto(const QString& install, const QStringList& extras, const QString& version = QString())
{
  const QDir bin(QStringLiteral(HARVANE_BIN_DIR));
  QStringList arguments{QStringLiteral("--program"), bin.filePath(QStringLiteral("Harvane")), QStringLiteral("--caption"),
                        QStringLiteral("Harvane"), QStringLiteral("--date"), QStringLiteral("14122026"),
                        QStringLiteral("--updater"), bin.filePath(QStringLiteral("Update"))};
  for (const QString& extra : extras) {
    arguments << QStringLiteral("--extra") << bin.filePath(extra);
  }
  if (!version.isEmpty()) {
    arguments << QStringLiteral("--version") << version;
  }
  const QString packed = TestSupport::newTempFolder(QStringLiteral("pack")) + QStringLiteral("/out");
  const QString error = pack(arguments << packed);
  ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
  Installation::copyFolder(packed, install);
}

// Starts the installed Harvane (not logged in), waits for what it comes to,
// runs meanwhile (while it is still there) and ends it.
HarvaneStart tryStart(const QString& install, const std::function<void()>& meanwhile = {})
{
  QProcess harvane;
  const QString work = startHarvane(harvane, install, false);
  HarvaneStart start;
  if (harvane.waitForStarted()) {
    start = waitForStart(harvane, work, kRefusal);
  }
  if (meanwhile) {
    meanwhile();
  }
  harvane.kill();
  harvane.waitForFinished();
  return start;
}

// An update of Harvane and its shared library killed right after Harvane was
// swapped: the new Harvane with the older library. Harvane refuses to start
// while the journal is there, and starts once the updater has finished the
// update.
TEST_F(InstallationStart, HarvaneRefusesAHalfUpdatedInstallationUntilTheUpdateIsFinished)
{
  const QDir bin(QStringLiteral(HARVANE_BIN_DIR));
  const QString install = TestSupport::newTempFolder(QStringLiteral("harvane"));
  // The older installation: an older Harvane, an older build of the
  // library (it still loads: the loader ignores the tail).
  put(install + QStringLiteral("/Harvane"), program(0, 1), executable());
  const QString library = QStringLiteral("libCorvex.so");
  put(install + QLatin1Char('/') + library, get(bin.filePath(library)) + QByteArray("older build"), executable());
  packInto(install, {library});

  // Killed before the step after Harvane's swap: the lock, two files staged,
  // the sync, the journal, Harvane kept aside and swapped.
  const UpdaterRun killed = runUpdaterIn(install, 7);
  ASSERT_FALSE(killed.ended);
  ASSERT_EQ(killed.steps.value(killed.steps.size() - 1), QStringLiteral("swap Harvane")) << qPrintable(killed.steps.join(' '));
  ASSERT_EQ(get(install + QStringLiteral("/Harvane")), get(bin.filePath(QStringLiteral("Harvane"))));
  ASSERT_NE(get(install + QLatin1Char('/') + library), get(bin.filePath(library)));

  // While it shows its message the updater can run: Harvane let go of the
  // installation.
  UpdaterRun finished;
  const HarvaneStart refused = tryStart(install, [&] { finished = runUpdaterIn(install, -1); });
  EXPECT_TRUE(refused.refused) << "Harvane said: " << qPrintable(refused.said);
  EXPECT_FALSE(refused.wentOn) << "Harvane went on to its log-in window on a half-updated installation";
  EXPECT_EQ(finished.exitCode, 0) << qPrintable(finished.messages);
  EXPECT_TRUE(finished.messages.contains(QStringLiteral("Прекъснатата актуализация с версия ") + QStringLiteral(HARVANE_VERSION).section(QLatin1Char('.'), 0, 1) +
                                         QStringLiteral(" е завършена.")))
      << qPrintable(finished.messages);
  EXPECT_EQ(get(install + QLatin1Char('/') + library), get(bin.filePath(library)));

  // Whole again: Harvane starts.
  const HarvaneStart wentOn = tryStart(install);
  EXPECT_TRUE(wentOn.wentOn) << "Harvane said: " << qPrintable(wentOn.said);
  EXPECT_FALSE(wentOn.refused);
}

// Gives every folder above path the right to pass through it for all users
// while it lives, as a system-wide installation has; then the modes are put
// back.
class PassableFolders {
public:
  explicit PassableFolders(const QString& path)
  {
    for (QString folder = QFileInfo(path).absolutePath(); folder != QStringLiteral("/");
         folder = QFileInfo(folder).absolutePath()) {
      struct stat st {};
      if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_IXOTH) == 0) {
        changed_.append({folder, st.st_mode & 07777});
        ::chmod(QFile::encodeName(folder).constData(), (st.st_mode & 07777) | S_IXOTH);
      }
    }
  }
  ~PassableFolders()
  {
    for (const auto& [folder, mode] : changed_) {
      ::chmod(QFile::encodeName(folder).constData(), mode);
    }
  }

private:
  QList<std::pair<QString, mode_t>> changed_;
};

// Starts the installed Harvane as the user nobody, with folders of that
// user's own (a work folder, which it returns).
QString startAsNobody(QProcess& harvane, const QString& install)
{
  const QString work = TestSupport::newTempFolder(QStringLiteral("user"));
  QProcessEnvironment env = harvaneEnvironment(work, false);
  for (const char* sub : {"home", "config", "data", "cache", "runtime", "tmp"}) {
    QDir(work).mkpath(QString::fromLatin1(sub));
  }
  env.insert(QStringLiteral("HOME"), work + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), work + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), work + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), work + QStringLiteral("/cache"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work + QStringLiteral("/runtime"));
  env.insert(QStringLiteral("TMPDIR"), work + QStringLiteral("/tmp"));
  QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), work});
  ::chmod(QFile::encodeName(work + QStringLiteral("/runtime")).constData(), 0700);
  harvane.setProcessEnvironment(env);
  harvane.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                            install + QStringLiteral("/Harvane")});
  return work;
}

// A system-wide installation: a folder of root's without "l.db", Harvane
// started by a user who may not write there. Its hold on the installation
// still keeps root's updater out, and lets it in once Harvane has ended; in
// a folder the user may not read Harvane does not start.
TEST_F(InstallationStart, AUserWhoCannotWriteToTheInstallationStillKeepsTheUpdaterOut)
{
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root: Harvane runs as the user nobody in a folder of root's";
  }
  const QDir bin(QStringLiteral(HARVANE_BIN_DIR));
  const QString install = TestSupport::newTempFolder(QStringLiteral("system"));
  PassableFolders passable(install);
  for (const QString& f : bin.entryList({QStringLiteral("lib*.so"), QStringLiteral("Harvane")}, QDir::Files)) {
    ASSERT_TRUE(QFile::copy(bin.filePath(f), install + QLatin1Char('/') + f)) << qPrintable(f);
  }
  // The same build as a newer version: the update would replace it.
  packInto(install, {}, QStringLiteral("99.0"));
  ASSERT_EQ(::chmod(QFile::encodeName(install).constData(), 0755), 0);
  ASSERT_FALSE(QFileInfo::exists(install + QStringLiteral("/l.db")));
  const QByteArray installed = get(install + QStringLiteral("/Harvane"));

  QProcess harvane;
  const QString work = startAsNobody(harvane, install);
  ASSERT_TRUE(harvane.waitForStarted());
  const HarvaneStart start = waitForStart(harvane, work, kRefusal);
  ASSERT_TRUE(start.wentOn) << "Harvane said: " << qPrintable(start.said);
  EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/l.db"))) << "the user cannot make it";

  const UpdaterRun refused = runUpdaterIn(install, -1);
  EXPECT_EQ(refused.exitCode, 1) << qPrintable(refused.messages);
  EXPECT_TRUE(refused.messages.contains(QStringLiteral("Всички потребители да излязат от \"Harvane\".")))
      << qPrintable(refused.messages);
  EXPECT_EQ(get(install + QStringLiteral("/Harvane")), installed);
  harvane.kill();
  harvane.waitForFinished();

  const UpdaterRun done = runUpdaterIn(install, -1);
  EXPECT_EQ(done.exitCode, 0) << qPrintable(done.messages);
  EXPECT_TRUE(done.messages.contains(QStringLiteral("Актуализацията е извършена."))) << qPrintable(done.messages);

  // A folder the user may not even read: no lock can be taken, and Harvane
  // does not run unheld.
  ASSERT_EQ(::chmod(QFile::encodeName(install).constData(), 0711), 0);
  QProcess unheld;
  const QString unheldWork = startAsNobody(unheld, install);
  ASSERT_TRUE(unheld.waitForStarted());
  const HarvaneStart refusedStart = waitForStart(unheld, unheldWork, QStringLiteral(" не може да бъде отворена за четене!"));
  unheld.kill();
  unheld.waitForFinished();
  EXPECT_TRUE(refusedStart.refused) << "Harvane said: " << qPrintable(refusedStart.said);
  EXPECT_FALSE(refusedStart.wentOn);
}

} // namespace InstallationStartTest
