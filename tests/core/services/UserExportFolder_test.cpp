/*
 * Exercises the choice of an export folder and the search for a free file name, on real temporary
 * folders. The chosen folder outlives a test, so each one sets it back to an empty string.
 */
#include "UserExportFolder.h"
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

TEST(UserExportFolder, ChosenFolderIsMadeAndFreeNamesSkipTakenOnes)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("ef")) + QStringLiteral("/a/b");
  SetUserExportFolder(folder);
  EXPECT_EQ(UserExportFolder(), folder);
  EXPECT_TRUE(QDir(folder).exists());
  SetUserExportFolder(QString());

  // A last argument of 0 tries the bare name first, then TempFile1.
  EXPECT_EQ(FirstFreeFileName(folder, QStringLiteral("TempFile"), QStringLiteral(".html"), 0),
            folder + QStringLiteral("/TempFile.html"));
  touch(folder + QStringLiteral("/TempFile.html"));
  touch(folder + QStringLiteral("/Експорт_1.xlsx"));
  EXPECT_EQ(FirstFreeFileName(folder, QStringLiteral("TempFile"), QStringLiteral(".html"), 0),
            folder + QStringLiteral("/TempFile1.html"));
  // Without that argument numbering starts at 1, and Експорт_1 is taken.
  EXPECT_EQ(FirstFreeFileName(folder, QStringLiteral("Експорт_"), QStringLiteral(".xlsx")),
            folder + QStringLiteral("/Експорт_2.xlsx"));
}

TEST(UserExportFolder, AFolderThatCannotBeMadeSaysWhy)
{
  // A plain file stands where the parent folder should be, so nothing can be made beneath it.
  const QString file = TestSupport::newTempFolder(QStringLiteral("eb")) + QStringLiteral("/file");
  touch(file);
  SetUserExportFolder(file + QStringLiteral("/sub"));
  QString error;
  EXPECT_TRUE(UserExportFolder(&error).isEmpty());
  EXPECT_TRUE(error.contains(QStringLiteral("не може да бъде създадена")));
  SetUserExportFolder(QString());
}

} // namespace
