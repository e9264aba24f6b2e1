/*
 * Checks helper functions against real input: a test library's version block, pictures Qt encodes
 * in memory, and files in the temporary folder. Out parameters start from marker values, so the
 * tests show what a call writes and what it leaves. Where a picture lies in its square decides
 * which pixels the image list masks. The dump test expects opposite results with and without
 * NDEBUG.
 */
#include "DebugU.h"
#include "ExportFuncU.h"
#include "QorCommonU.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

class FileVersions : public ::testing::TestWithParam<const char*> {};

TEST_P(FileVersions, ReadsTheVersionBlock)
{
  quint16 major = 9, minor = 9, release = 0, build = 0;
  // The old entry must be gone afterwards: the list is replaced, not added to.
  QStringList list{QStringLiteral("old")};
  QVariant date;
  QString company;
  ASSERT_TRUE(GetFileVer(QString::fromUtf8(GetParam()), QStringLiteral("Lumeno.dll"), major, minor, release, build,
                         &list, date, company));
  EXPECT_EQ(major, 3);
  EXPECT_EQ(minor, 4);
  EXPECT_EQ(release, 5);
  EXPECT_EQ(build, 6);
  EXPECT_EQ(list, (QStringList{QStringLiteral("1=7"), QStringLiteral("2=12")}));
  EXPECT_EQ(date.toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(company, QStringLiteral("Тестова фирма"));
}

// Names go by position, so index 0 must stay the folder without the slash in the Values list
// below.
std::string versionPathName(const ::testing::TestParamInfo<const char*>& info)
{
  return info.index == 0 ? "WithoutSlash" : "WithSlash";
}

INSTANTIATE_TEST_SUITE_P(Paths, FileVersions, ::testing::Values(HARVANE_TESTLIB_DIR, HARVANE_TESTLIB_DIR "/"),
                         versionPathName);

TEST(FileVersionsMissing, NoVersionGivesFalseAndZeros)
{
  quint16 major = 9, minor = 9, release = 7;
  EXPECT_FALSE(GetFileVer(QStringLiteral(HARVANE_TESTLIB_DIR), QStringLiteral("Missing.dll"), major, minor, release));
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 0);
  // A failed call zeroes major and minor but leaves release at the 7 it came with.
  EXPECT_EQ(release, 7);
  EXPECT_FALSE(GetFileVer(QStringLiteral(HARVANE_TESTLIB_DIR), QStringLiteral("Tovrel.dll"), major, minor, release));
  // Loaded only to read the version, and freed again.
  SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
  // The folder set above outlives this test, so it is reset for those that run later in the
  // process.
  SetLibraryFolder(QString());
}

TEST(SystemFolders, ConfigProgramAndTemp)
{
  EXPECT_EQ(GetWinDir(), QDir::cleanPath(qEnvironmentVariable("HARVANE_CONFIG_DIR")));
  EXPECT_EQ(GetWinTempDir(), QDir::tempPath() + QLatin1Char('/'));
  EXPECT_EQ(GetWinSystemDir(), LibraryFolder());
}

TEST(Pictures, RectangleInSquare)
{
  // The height shrinks to 32 * 100 / 200 = 16, which leaves (32 - 16) / 2 = 8 above. QRect's right
  // and bottom are inclusive, so 0..31 is 32 columns and 8..24 is 17 rows.
  const QRect wide = PictureRectInSquare(200, 100, 32);
  EXPECT_EQ(wide.left(), 0);
  EXPECT_EQ(wide.top(), 8);
  EXPECT_EQ(wide.right(), 31);
  EXPECT_EQ(wide.bottom(), 24);
  const QRect tall = PictureRectInSquare(100, 200, 32);
  EXPECT_EQ(tall.left(), 8);
  EXPECT_EQ(tall.top(), 0);
  EXPECT_EQ(tall.right(), 24);
  EXPECT_EQ(tall.bottom(), 31);
}

QByteArray encoded(const QImage& img, const char* format)
{
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, format);
  return bytes;
}

TEST(Pictures, GraphicClassFromFirstBytes)
{
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::red);
  struct Case {
    const char* format;
    bool found;
    const char* ext;
  };
  for (const Case c : {Case{"PNG", false, ""}, Case{"BMP", true, "BMP"}, Case{"JPEG", true, "JPG"}}) {
    QByteArray bytes = encoded(img, c.format);
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    // Starting at 3 and ending at 2 shows that the check goes back to the start of the device and
    // stops after two bytes, also for the PNG it does not know.
    b.seek(3);
    QByteArray format = "x";
    QString ext = QStringLiteral("x");
    EXPECT_EQ(FindGraphicClass(&b, format, ext), c.found) << c.format;
    EXPECT_EQ(ext, QString::fromLatin1(c.ext));
    EXPECT_EQ(b.pos(), 2);
  }
}

TEST(Pictures, BlobIntoImageList)
{
  QList<QPixmap> list;
  // With no picture the last argument comes back as the index and nothing is added.
  EXPECT_EQ(AddPictureFromBlobToImageList(QVariant(), list, 32, -1), -1);
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(Qt::red);
  EXPECT_EQ(AddPictureFromBlobToImageList(encoded(img, "JPEG"), list, 32, -1), 0);
  ASSERT_EQ(list.size(), 1);
  // The red picture fills rows 8 to 24, so (0, 0) is border and (16, 16) is inside. JPEG is lossy,
  // hence a red above 200 instead of exactly 255.
  const QImage out = list.first().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(out.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0) << "white border is masked";
  EXPECT_GT(qRed(out.pixel(16, 16)), 200);
  EXPECT_EQ(qAlpha(out.pixel(16, 16)), 255);
  EXPECT_EQ(AddMenuIconFromBlobToImageList(QVariant(), list, 7), 7);
  EXPECT_EQ(AddMenuIconFromBlobToImageList(encoded(QImage(16, 16, QImage::Format_RGB32), "BMP"), list, 7), 1);
}

TEST(Pictures, LabelShowsAndClears)
{
  QLabel label;
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ShowJPEGPicFromBlobFd(&label, encoded(img, "JPEG"));
  EXPECT_EQ(label.pixmap().size(), QSize(8, 6));
  ShowJPEGPicFromBlobFd(&label, QVariant());
  EXPECT_TRUE(label.pixmap().isNull());
  ShowBMPPicFromBlobFd(&label, encoded(img, "BMP"));
  EXPECT_EQ(label.pixmap().size(), QSize(8, 6));
}

TEST(DebugDumps, OnlyInDebugBuildsIntoTemp)
{
  // A name with path parts gets no dump file name at all.
  EXPECT_TRUE(ParametersDumpFileName(QStringLiteral("../x")).isEmpty());
  EXPECT_EQ(ParametersDumpFileName(QStringLiteral("cmdSave")), QDir::tempPath() + QStringLiteral("/cmdSave_Debug.txt"));
  const bool written = SaveParametersToFile(QStringLiteral("cmdSave"), {{QStringLiteral("@ID"), 5}, {QStringLiteral("@Name"), QVariant()}});
#ifdef NDEBUG
  EXPECT_FALSE(written);
  EXPECT_FALSE(QFile::exists(ParametersDumpFileName(QStringLiteral("cmdSave"))));
#else
  ASSERT_TRUE(written);
  QFile f(ParametersDumpFileName(QStringLiteral("cmdSave")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Lines end in CR LF, and a null value leaves nothing after the equals sign.
  EXPECT_EQ(f.readAll(), QByteArray("@ID=5\r\n@Name=\r\n"));
#endif
}
