// The build's file-write check: a line of product code that writes, renames
// or removes a file itself fails the build; the file layer, the lines allowed
// outside it, memory buffers, comments and texts do not.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the check on a tree holding one file with the line; its output, and
// whether it passed.
std::pair<bool, QString> checkTree(const QString& file, const QByteArray& code)
{
  const QString root = TestSupport::newTempFolder(QStringLiteral("tree"));
  const QString path = root + QLatin1Char('/') + file;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("#include <QFile>\n\nvoid f()\n{\n" + code + "\n}\n");
  f.close();
  QProcess cmake;
  cmake.setProcessChannelMode(QProcess::MergedChannels);
  cmake.start(QStringLiteral(HARVANE_CMAKE),
              {QStringLiteral("-DROOT=") + root, QStringLiteral("-P"), QStringLiteral(HARVANE_FILE_WRITE_CHECK)});
  cmake.waitForFinished(60000);
  return {cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0,
          QString::fromUtf8(cmake.readAllStandardOutput())};
}

} // namespace

TEST(FileWriteCheck, FailsWhereProductCodeWritesAFileItself)
{
  struct Case {
    const char* file;
    const char* code;
    bool passes;
  };
  const Case cases[] = {
      {"main/exchange/Writer.cpp", "  QSaveFile note(name);", false},
      {"main/declarations/Batches.cpp", "  QFile::remove(kept);", false},
      {"main/declarations/Batches.cpp", "  ::rename(a.constData(), b.constData());", false},
      {"reports/output/Out.cpp", "  if (std::rename(a, b) != 0) return;", false},
      {"shared/core/dataset/Note.cpp", "  file.open(QIODevice::WriteOnly | QIODevice::Truncate);", false},
      {"print/engine/Copy.cpp", "  const int fd = ::open(n, O_WRONLY | O_CREAT, 0600);", false},
      {"legacy/store/Ini.cpp", "  QDir().rmdir(folder);", false},
      {"main/data/Lock.cpp", "  QLockFile lock(name);", false},
      {"applications/Send.cpp", "  ::unlink(path);", false},
      // the same opens and removals in their other spellings
      {"main/exchange/Writer.cpp", "  file.open(QFile::WriteOnly);", false},
      {"main/exchange/Writer.cpp", "  file.open(QIODeviceBase::ReadWrite);", false},
      {"reports/output/Out.cpp", "  std::ofstream out(path.toStdString());", false},
      {"reports/output/Out.cpp", "  FILE* f = fopen(name, \"w\");", false},
      {"reports/output/Out.cpp", "  std::filesystem::remove(path);", false},
      {"reports/output/Out.cpp", "  std::remove(name);", false},
      {"legacy/store/Ini.cpp", "  QDir folder(path); folder.remove(name);", false},
      // the layer, an allowed writer, memory, reading, other names, comments
      {"main/exchange/Writer.cpp", "  file.open(QIODevice::OpenModeFlag::WriteOnly);", false},
      {"main/exchange/Writer.cpp", "  const QString url = QStringLiteral(\"https://x\"); file.open(QIODevice::WriteOnly);",
       false},
      // a file holding allowed lines allows only those lines
      {"updater/UpdateFiles.cpp", "  ::rename(a, b);", false},
      {"main/shell/MainServices.cpp", "  QDir().rmdir(other);", false},
      // the layer, an allowed line, memory, reading, other names, comments, texts
      {"shared/core/services/GlobalUFiles.cpp", "  QFile::remove(path);", true},
      {"updater/UpdateFiles.cpp", "  return ::unlink(native(path).constData()) == 0 || errno == ENOENT;", true},
      {"main/exchange/Writer.cpp", "  const QString url = QStringLiteral(\"https://x ::unlink(p) O_CREAT\");", true},
      {"main/exchange/Writer.cpp", "  RemoveKeptFile(kept);", true},
      {"main/exchange/Writer.cpp", "  QBuffer buffer(&bytes);\n  buffer.open(QIODevice::WriteOnly);", true},
      {"main/exchange/Writer.cpp", "  QDataStream s(&bytes, QIODevice::WriteOnly);", true},
      {"main/exchange/Writer.cpp", "  file.open(QIODevice::ReadOnly);", true},
      {"utilities/catalogue/Cat.cpp", "  catalogue_.rename(key, name);\n}\nvoid Cat::rename(int x)\n{", true},
      {"main/exchange/Writer.cpp", "  // QFile::remove(kept) is done by the layer", true},
      {"main/exchange/Writer.cpp", "  std::ifstream in(path.toStdString());", true},
      {"main/exchange/Writer.cpp", "  FILE* f = fopen(name, \"rb\");", true},
      {"main/exchange/Writer.cpp", "  v.erase(std::remove(v.begin(), v.end(), x), v.end());", true},
      {"main/exchange/Writer.cpp", "  QDir folder(path);\n  names.remove(folder.dirName());", true},
  };
  for (const Case& c : cases) {
    const auto [passes, said] = checkTree(QString::fromLatin1(c.file), c.code);
    EXPECT_EQ(passes, c.passes) << c.file << ": " << c.code << "\n" << said.toStdString();
    if (!c.passes) {
      EXPECT_TRUE(said.contains(QString::fromLatin1(c.file) + QStringLiteral(":5:"))) << said.toStdString();
    }
  }
}
