/*
 * Checks that choosing an export folder creates it on demand, that a free file name skips the ones
 * already on disk, and that a folder which cannot be created yields an empty path with a reason.
 * The chosen folder outlives a test, so each test clears it at the end.
 */
#include "GlobalUFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(ExportFolder, ChosenFolderIsMadeAndFreeNamesSkipTakenOnes)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("ef")) + QStringLiteral("/a/b");
  SetExportFolder(folder);
  EXPECT_EQ(ExportFolder(), folder);
  EXPECT_TRUE(QDir(folder).exists());
  SetExportFolder(QString());

  // Starting at 0 tries the bare name first and then TempFile1; the call without a start number
  // below goes from the taken 1 to 2.
  EXPECT_EQ(FirstFreeFileName(folder, QStringLiteral("TempFile"), QStringLiteral(".html"), 0),
            folder + QStringLiteral("/TempFile.html"));
  touch(folder + QStringLiteral("/TempFile.html"));
  touch(folder + QStringLiteral("/Експорт_1.xlsx"));
  EXPECT_EQ(FirstFreeFileName(folder, QStringLiteral("TempFile"), QStringLiteral(".html"), 0),
            folder + QStringLiteral("/TempFile1.html"));
  EXPECT_EQ(FirstFreeFileName(folder, QStringLiteral("Експорт_"), QStringLiteral(".xlsx")),
            folder + QStringLiteral("/Експорт_2.xlsx"));
}

TEST(ExportFolder, AFolderThatCannotBeMadeSaysWhy)
{
  const QString file = TestSupport::newTempFolder(QStringLiteral("eb")) + QStringLiteral("/file");
  touch(file);
  // The parent is a regular file, so no directory can be created beneath it.
  SetExportFolder(file + QStringLiteral("/sub"));
  QString error;
  EXPECT_TRUE(ExportFolder(&error).isEmpty());
  EXPECT_TRUE(error.contains(QStringLiteral("не може да бъде създадена")));
  SetExportFolder(QString());
}

} // namespace
