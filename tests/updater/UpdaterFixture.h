#pragma once
// Fixtures of the updater tests: small runnable programs with a version
// marker, installations and update folders made by the update-pack tool.

#include "GlobalUMessages.h"
#include "TestSupport.h"
#include "VersionMarker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "FileFlock.h"

#include <gtest/gtest.h>

namespace UpdaterFixture {

inline QByteArray get(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void put(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = QFile::Permissions())
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
  ASSERT_EQ(f.write(bytes), bytes.size());
  f.close();
  if (permissions) {
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
  }
}

inline QFile::Permissions executable()
{
  return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
         QFile::ReadOther | QFile::ExeOther;
}

// A program that runs and ends at once (the system's "true"), with the
// version marker major.minor appended: the loader ignores the tail.
inline QByteArray program(int major, int minor)
{
  static const QByteArray base = get(QStandardPaths::findExecutable(QStringLiteral("true")));
  return base + QByteArray("\0", 1) + HARVANE_VERSION_MARKER_TAG + QByteArray::number(major) + '.' +
         QByteArray::number(minor) + QByteArray("\0", 1);
}

// Runs the program; true when it started and ended with 0.
inline bool runs(const QString& path)
{
  QProcess p;
  p.start(path, {});
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs the update-pack tool; its error output when it failed.
inline QString pack(const QStringList& arguments)
{
  QProcess p;
  p.start(QStringLiteral(UPDATE_PACK_TOOL), arguments);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    return QStringLiteral("update-pack failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
  }
  return QString();
}

// An installation of "Заплати" with the installed version and further files,
// and an update folder for the new version made by update-pack: the
// installation folder itself or a folder of its own.
struct Installation {
  QString folder;
  QString updates;
  QString name = QStringLiteral("Заплати");

  QString at(const QString& file) const { return QDir(folder).filePath(file); }
  QString inUpdates(const QString& file) const { return QDir(updates).filePath(file); }

  Installation(int major, int minor, bool ownUpdateFolder = false)
  {
    folder = TestSupport::newTempFolder(QStringLiteral("install"));
    updates = ownUpdateFolder ? TestSupport::newTempFolder(QStringLiteral("updates")) : folder;
    put(at(name), program(major, minor), executable());
    put(at(QStringLiteral("manual.pdf")), "old manual");
    // The lock file a started program leaves.
    put(at(QStringLiteral("l.db")), QByteArray());
  }

  // The update to version 2.7 of 01.09.2025 with a new manual and a LICENSE,
  // packed into a folder of its own and copied into the update folder (the
  // installation itself unless it has its own); with the updater when asked.
  // The same update is packed once per process and copied from there: the
  // tool's output depends only on the files and arguments, which are the
  // same for the same name, program and choice of the updater.
  void prepare(const QByteArray& newProgram = program(2, 7), bool withUpdater = false)
  {
    static QHash<QByteArray, QString> packs;
    const QByteArray key = name.toUtf8() + '/' + newProgram + (withUpdater ? '+' : '-');
    QString packed = packs.value(key);
    if (packed.isEmpty()) {
      packed = packOnce(newProgram, withUpdater);
      if (packed.isEmpty()) {
        return;
      }
      packs.insert(key, packed);
    }
    copyFolder(packed, updates);
  }

  // The update packed by update-pack into a new folder; empty (with a
  // failure) when the tool failed.
  QString packOnce(const QByteArray& newProgram, bool withUpdater)
  {
    const QString source = TestSupport::newTempFolder(QStringLiteral("build"));
    put(QDir(source).filePath(name), newProgram, executable());
    put(QDir(source).filePath(QStringLiteral("manual.pdf")), "new manual");
    put(QDir(source).filePath(QStringLiteral("LICENSE")), "license text");
    QStringList arguments{QStringLiteral("--program"), QDir(source).filePath(name), QStringLiteral("--caption"), name,
                          QStringLiteral("--date"), QStringLiteral("01092025"), QStringLiteral("--extra"),
                          QDir(source).filePath(QStringLiteral("manual.pdf")), QStringLiteral("--extra"),
                          QDir(source).filePath(QStringLiteral("LICENSE"))};
    if (withUpdater) {
      arguments << QStringLiteral("--updater") << QStringLiteral(HARVANE_BIN_DIR "/Update");
    }
    const QString packed = TestSupport::newTempFolder(QStringLiteral("pack")) + QStringLiteral("/out");
    const QString error = pack(arguments << packed);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    return error.isEmpty() ? packed : QString();
  }

  // Copies every file of the folder, and of its subfolders, into another one.
  static void copyFolder(const QString& from, const QString& to)
  {
    ASSERT_TRUE(QDir().mkpath(to));
    const QDir source(from);
    for (const QFileInfo& f : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
      const QString target = QDir(to).filePath(f.fileName());
      if (f.isDir()) {
        copyFolder(f.filePath(), target);
      } else {
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(f.filePath(), target)) << qPrintable(target);
      }
    }
  }

  // Every file of the installation folder with its content.
  QMap<QString, QByteArray> snapshot() const
  {
    QMap<QString, QByteArray> files;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      files.insert(f, get(at(f)));
    }
    return files;
  }
};

// The installed files: every file of the installation but the update's own
// (update.ini, the updater, the delivered files).
inline QMap<QString, QByteArray> installedFiles(const Installation& inst)
{
  QMap<QString, QByteArray> files = inst.snapshot();
  files.removeIf([&](const QMap<QString, QByteArray>::iterator& f) {
    return f.key() == QStringLiteral("update.ini") || f.key() == QStringLiteral("Update") ||
           f.key().startsWith(QStringLiteral("$@")) || f.key() == inst.name + QStringLiteral(".new");
  });
  return files;
}

struct UpdaterRun {
  bool ended = false; // on its own (not killed)
  int exitCode = -1;
  QString messages;
  QStringList steps; // the file steps it passed
};

// Runs the updater Update of the folder without its window; stop: the
// number of the file step before which it kills itself (-1: none).
inline UpdaterRun runUpdaterIn(const QString& folder, int stop)
{
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HARVANE_UPDATE_TEST_STOP"), QString::number(stop));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QDir(folder).filePath(QStringLiteral("Update")), {});
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return {false, -1, QStringLiteral("no end within a minute"), {}};
  }
  return {p.exitStatus() == QProcess::NormalExit, p.exitCode(), QString::fromUtf8(p.readAllStandardError()),
          QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

inline UpdaterRun runUpdater(const Installation& inst, int stop) { return runUpdaterIn(inst.folder, stop); }

// The environment of a Harvane started by a test: a program folder of its
// own in work, set up at its first start; logged in with the password when
// asked.
inline QProcessEnvironment harvaneEnvironment(const QString& work, bool logIn)
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HARVANE_PROGRAM_FOLDER"), work + QStringLiteral("/program"));
  env.insert(QStringLiteral("HARVANE_CONFIG_DIR"), work + QStringLiteral("/config"));
  env.insert(QStringLiteral("HARVANE_FIRST_PASSWORD"), QStringLiteral("first12"));
  if (logIn) {
    env.insert(QStringLiteral("HARVANE_PASSWORD"), QStringLiteral("first12"));
  } else {
    env.remove(QStringLiteral("HARVANE_PASSWORD"));
  }
  env.insert(QStringLiteral("HARVANE_SERVICE_PASSWORD"), QStringLiteral("service12"));
  return env;
}

// Starts the installed Harvane with a work folder of its own, which it
// returns.
inline QString startHarvane(QProcess& harvane, const QString& install, bool logIn)
{
  const QString work = TestSupport::newTempFolder(QStringLiteral("work"));
  harvane.setProcessEnvironment(harvaneEnvironment(work, logIn));
  harvane.start(install + QStringLiteral("/Harvane"), {});
  return work;
}

// Waits (at most half a minute) until the running Harvane holds the
// installation's lock file; false when it never did.
inline bool waitForTheLock(const QProcess& harvane, const QString& install)
{
  for (int i = 0; i < 300 && harvane.state() == QProcess::Running; ++i) {
    TFileFlock probe(install + QStringLiteral("/l.db"));
    if (QFileInfo::exists(install + QStringLiteral("/l.db")) &&
        probe.hold(TFileFlock::Mode::Exclusive) == TFileFlock::Result::Busy) {
      return true;
    }
    probe.release();
    QThread::msleep(100);
  }
  return false;
}

// What a started Harvane came to (waited for at most half a minute): it
// refused to start, saying refusal on its error output, or it went on to its
// log-in window (its program folder in work is made first).
struct HarvaneStart {
  bool refused = false;
  bool wentOn = false;
  QString said;
};
inline HarvaneStart waitForStart(QProcess& harvane, const QString& work, const QString& refusal)
{
  HarvaneStart start;
  for (int i = 0; i < 300 && !start.refused && !start.wentOn; ++i) {
    harvane.waitForFinished(100);
    start.said += QString::fromUtf8(harvane.readAllStandardError());
    start.refused = start.said.contains(refusal);
    start.wentOn = QFileInfo::exists(work + QStringLiteral("/program"));
    if (harvane.state() != QProcess::Running) {
      break;
    }
  }
  return start;
}

// A test whose messages are answered from the script, which starts and ends empty.
class ScriptedTest : public ::testing::Test {
protected:
  void SetUp() override { ScriptedAnswers::clear(); }
  void TearDown() override { ScriptedAnswers::clear(); }
};

// Answers the next messages with OK (and a question with the given answer).
inline void answerAll(int count = 8)
{
  for (int i = 0; i < count; ++i) {
    ScriptedAnswers::push(mrOk);
  }
}

} // namespace UpdaterFixture
