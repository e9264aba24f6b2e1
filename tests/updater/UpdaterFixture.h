#pragma once
// Fixtures of the updater tests: small runnable programs with a version
// marker, installations and update folders made by the update-pack tool.

#include "GlobalUMessages.h"
#include "TestSupport.h"
#include "VersionMarker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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
  void prepare(const QByteArray& newProgram = program(2, 7), bool withUpdater = false)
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
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    copyFolder(packed, updates);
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
