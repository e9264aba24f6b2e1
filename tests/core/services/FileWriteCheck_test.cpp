// The build's file-write check: a line of product code that writes, renames
// or removes a file itself fails the build; the file layer, the lines allowed
// outside it, memory buffers, comments and texts do not.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

void writeSource(const QString& root, const QString& file, const QByteArray& text)
{
  const QString path = root + QLatin1Char('/') + file;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Runs the check on the tree; its output, and whether it passed. A full scan
// reads every line by every pattern, without the words a line must hold.
std::pair<bool, QString> runCheck(const QString& root, bool fullScan = false)
{
  QStringList arguments{QStringLiteral("-DROOT=") + root};
  if (fullScan) {
    arguments << QStringLiteral("-DFULL_SCAN=ON");
  }
  arguments << QStringLiteral("-P") << QStringLiteral(HARVANE_FILE_WRITE_CHECK);
  QProcess cmake;
  cmake.setProcessChannelMode(QProcess::MergedChannels);
  cmake.start(QStringLiteral(HARVANE_CMAKE), arguments);
  cmake.waitForFinished(120000);
  return {cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0,
          QString::fromUtf8(cmake.readAllStandardOutput())};
}

// Runs the check on a tree holding one file with the line.
std::pair<bool, QString> checkTree(const QString& file, const QByteArray& code)
{
  const QString root = TestSupport::newTempFolder(QStringLiteral("tree"));
  writeSource(root, file, "#include <QFile>\n\nvoid f()\n{\n" + code + "\n}\n");
  return runCheck(root);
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

// The check reads only the lines that hold one of the words its patterns
// need. Lines put together at random from pieces of every pattern, of the
// allowed lines, of memory buffers, comments and texts get the same verdict,
// line by line, as when every line is read by every pattern.
TEST(FileWriteCheck, ReadingOnlyTheLinesWithAWordAPatternNeedsFindsWhatAFullScanFinds)
{
  const char* pieces[] = {
      "QSaveFile note(name);", "QLockFile lock(n);", "QFile::remove(kept)", "QFile::copy(a, b)", "QFile::exists(a)",
      "::rename(a, b)", "std::rename(a, b)", "::unlinkat(fd, name, 0)", "::unlink(path.constData())", "::link(a, b)",
      "::symlink(a, b)", "std::truncate(p, 0)", "::rmdir(path.constData())", "std::remove(name)",
      "std::remove(v.begin(), v.end(), x)", "QDir().rmdir(folder)", "QDir(p).removeRecursively()",
      "dir.remove(name)", "folder.rename(a, b)", "names.remove(x)", "catalogue_.rename(key, name)",
      "file.open(QIODevice::WriteOnly)", "file.open(QIODevice::ReadOnly)", "file.open(QFile::Append)",
      "log.open(QIODevice::Append)", "freopen(\"log.txt\", \"w\", stdout)",
      "QIODevice::OpenModeFlag::NewOnly", "QIODeviceBase::ReadWrite", "QFileDevice::Truncate", "O_WRONLY | O_CREAT",
      "O_RDONLY", "O_TRUNC", "std::ofstream out(p)", "std::ifstream in(p)", "std::basic_filebuf<char> b",
      "std::filesystem::copy_file(a, b)", "std::filesystem::exists(a)", "fopen(name, \"w\")", "fopen(name, \"rb\")",
      "freopen(n, \"a+\", f)", "QBuffer buffer(&bytes);", "buffer.open(QIODevice::WriteOnly)",
      "QDataStream s(&bytes, QIODevice::WriteOnly)", "QDir folder(path);", "QDir dir(root);",
      "QStringLiteral(\"::unlink(p) O_CREAT\")", "\"a // b\"", "'\\''", "'/'", "//", "/* x */", "[", "]", ";",
      "(", ")", ",", "{", "}", "x = 1", "return", "link", "Truncate", "remove", "Append", "QDir().rmdir(other)"};
  const char* files[] = {"main/exchange/Writer.cpp", "main/shell/MainServices.cpp", "main/shell/Configuration.cpp",
                         "updater/UpdateFiles.cpp", "shared/core/services/GlobalUFiles.cpp", "reports/output/Out.h"};
  const quint32 seed = QRandomGenerator::global()->generate();
  QRandomGenerator random(seed);
  const QString root = TestSupport::newTempFolder(QStringLiteral("tree"));
  for (const char* file : files) {
    QByteArray text;
    for (int line = 0; line < 150; ++line) {
      const int count = random.bounded(1, 5);
      for (int i = 0; i < count; ++i) {
        text += (i == 0 ? QByteArray(random.bounded(3), ' ') : QByteArray(" "));
        text += pieces[random.bounded(int(std::size(pieces)))];
      }
      text += '\n';
    }
    // The allowed lines as they stand, and with more after them.
    text += "  dir.remove(name);\n  QDir().rmdir(folder); ::unlink(p);\n";
    writeSource(root, QString::fromLatin1(file), text);
  }
  const auto [fastPasses, fastSaid] = runCheck(root);
  const auto [fullPasses, fullSaid] = runCheck(root, true);
  EXPECT_EQ(fastPasses, fullPasses) << "seed " << seed;
  EXPECT_EQ(fastSaid, fullSaid) << "seed " << seed;
  EXPECT_FALSE(fullPasses) << "the random lines hold writes: seed " << seed;
}
