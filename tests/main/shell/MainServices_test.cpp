/*
 * Tests the program's basic services by what they leave behind: text in ini files, folders and
 * copies on disk, rounded numbers, and the formats Qt uses afterwards. The file cases work under a
 * folder from TestSupport::newTempFolder, and several of them write their input with writeAll and
 * compare raw bytes through readAll, so line ends and encoding count too. The configuration folder
 * and format cases change state the whole process shares (an environment variable, the default
 * QLocale, the application's regional format), so they put it back at their end for the tests that
 * run after them.
 */
#include "MainServices.h"

#include "GlobalURegionalSettings.h"
#include "QorException.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with non-empty bytes to notice a missing one.
QByteArray readAll(const QString& file)
{
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper only: after a failed open the calling test goes on, already
// marked as failed. The file is closed on return, so the bytes can be read back at once.
void writeAll(const QString& file, const QByteArray& bytes)
{
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(ConfigurationFolder, FromTheEnvironment)
{
  // The first expectation needs the variable to be set already. Its value is kept because the
  // unset below acts on the whole process.
  const QByteArray saved = qgetenv("HARVANE_CONFIG_DIR");
  EXPECT_EQ(GetWindowsFolder(), QDir::cleanPath(QString::fromLocal8Bit(saved)));
  EXPECT_EQ(HarvaneIniPath(), GetWindowsFolder() + QStringLiteral("/Harvane.ini"));
  qunsetenv("HARVANE_CONFIG_DIR");
  // The expected path is built from XDG_CONFIG_HOME, so that variable must be set for the run as
  // well.
  EXPECT_EQ(GetWindowsFolder(), QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Harvane")));
  qputenv("HARVANE_CONFIG_DIR", saved);
}

TEST(IniFile, WritesReadsAndDeletes)
{
  // Nothing here creates "sub": the first read must cope with the missing file, and the first
  // write must make the folder.
  const QString ini = TestSupport::newTempFolder() + QStringLiteral("/sub/Harvane.ini");
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp0")), QString());
  ASSERT_TRUE(WriteIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp0"), QStringLiteral("/tmp/работна")));
  ASSERT_TRUE(WriteIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp1"), QStringLiteral("/tmp/b")));
  ASSERT_TRUE(WriteIniString(ini, QStringLiteral("FilePath"), QStringLiteral("Path"), QStringLiteral("/srv/a,b")));
  ASSERT_TRUE(WriteIniString(ini, QStringLiteral("dirs"), QStringLiteral("netfiledir"), QStringLiteral("/net")));
  // netfiledir was written after [FilePath] existed, yet it stands at the end of [dirs]: a new key
  // joins its section, not the end of the file. The comma in /srv/a,b is stored without quotes or
  // escapes.
  EXPECT_EQ(readAll(ini), QByteArray("[dirs]\ntemp0=/tmp/работна\ntemp1=/tmp/b\nnetfiledir=/net\n[FilePath]\nPath=/srv/a,b\n"));
  // Sections and keys are matched in any letter case; a value is replaced in place.
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("DIRS"), QStringLiteral("Temp0")), QStringLiteral("/tmp/работна"));
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("filepath"), QStringLiteral("path")), QStringLiteral("/srv/a,b"));
  ASSERT_TRUE(WriteIniString(ini, QStringLiteral("Dirs"), QStringLiteral("TEMP1"), QStringLiteral("/tmp/c")));
  // Read under the old spelling: had the write added a second key TEMP1, /tmp/b could still be
  // found first.
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp1")), QStringLiteral("/tmp/c"));
  // An empty value deletes the key, an empty key the section.
  ASSERT_TRUE(WriteIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp0"), QString()));
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp0")), QString());
  ASSERT_TRUE(WriteIniString(ini, QStringLiteral("dirs"), QString(), QString()));
  EXPECT_EQ(readAll(ini), QByteArray("[FilePath]\nPath=/srv/a,b\n"));
}

TEST(IniFile, ReadsAFileWrittenElsewhere)
{
  const QString ini = TestSupport::newTempFolder() + QStringLiteral("/Harvane.ini");
  const QByteArray longValue(300, 'x');
  // temp0 also stands in [other], ahead of [ dirs ], so a search that ignored sections would
  // return "no". Spaces around names and values are dropped, but the one inside "/a b" stays.
  writeAll(ini, "; comment\r\n[other]\r\ntemp0=no\r\n[ dirs ]\r\n temp0 = /a b \r\ntemp2=\"/q\"\r\nlong=" + longValue + "\r\n");
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp0")), QStringLiteral("/a b"));
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp2")), QStringLiteral("/q"));
  // Values are cut when read: of the 300 characters in the file 255 come back.
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("long")).size(), 255);
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp1")), QString());
  ASSERT_TRUE(WriteIniString(ini, QStringLiteral("other"), QStringLiteral("new"), QStringLiteral("1")));
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("other"), QStringLiteral("new")), QStringLiteral("1"));
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("other"), QStringLiteral("temp0")), QStringLiteral("no"));
  EXPECT_EQ(ReadIniString(ini, QStringLiteral("dirs"), QStringLiteral("temp0")), QStringLiteral("/a b"));
}

// Two running copies change one Harvane.ini at the same time, each its own
// keys: every key either wrote is in the file afterwards.
TEST(IniFile, TwoCopiesWritingAtOnceKeepEachOthersKeys)
{
  const QString ini = TestSupport::newTempFolder() + QStringLiteral("/Harvane.ini");
  constexpr int keys = 40;
  // Both threads count here, hence the atomic.
  std::atomic<int> refused{0};
  // Each thread has its own section, copy1 or copy2, so neither overwrites the other's values. A
  // key can vanish only if one writer puts back a file it read before the other's change.
  const auto copy = [&](int n) {
    for (int i = 0; i < keys; ++i)
      if (!WriteIniString(ini, QStringLiteral("copy%1").arg(n), QStringLiteral("key%1").arg(i),
                          QStringLiteral("%1-%2").arg(n).arg(i)))
        ++refused;
  };
  std::thread first(copy, 1);
  std::thread second(copy, 2);
  first.join();
  second.join();
  EXPECT_EQ(refused.load(), 0);
  int lost = 0;
  // A missing key reads as an empty string, so it counts as lost just like a wrong value. One
  // total stands for the 80 comparisons.
  for (int n = 1; n <= 2; ++n)
    for (int i = 0; i < keys; ++i)
      lost += ReadIniString(ini, QStringLiteral("copy%1").arg(n), QStringLiteral("key%1").arg(i)) ==
                      QStringLiteral("%1-%2").arg(n).arg(i)
                  ? 0
                  : 1;
  EXPECT_EQ(lost, 0);
}

TEST(Rounding, HalvesAwayFromZero)
{
  // 2.5 and 4.5 tell this rule from rounding halves to even, which gives 2 and 4; -2.5 tells it
  // from floor(x + 0.5), which gives -2.
  const std::pair<double, qint64> cases[] = {{2.5, 3},  {-2.5, -3}, {3.5, 4},  {2.4, 2},   {-2.4, -2},
                                             {0.5, 1},  {-0.5, -1}, {2.6, 3},  {4.5, 5}, {-4.5, -5}, {0.0, 0}};
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(RoundHalfAway(value), expected) << value;
  }
  // 0.125 is exact in binary and times 100 gives exactly 12.5, a true half, so it goes to 13 and
  // back to 0.13.
  EXPECT_DOUBLE_EQ(RoundToDigits(2, 0.125), 0.13);
  EXPECT_DOUBLE_EQ(RoundToDigits(2, -0.125), -0.13);
  EXPECT_DOUBLE_EQ(RoundToDigits(0, 7.5), 8.0);
  // 1.005 * 100 is not exactly a half in floating point: no correction.
  EXPECT_DOUBLE_EQ(RoundToDigits(2, 1.005), 1.0);
}

TEST(VersionInfo, CompiledIn)
{
  const VersionInfo info = GetVersionInfo();
  EXPECT_EQ(info.productName, QStringLiteral("Harvane"));
  EXPECT_EQ(info.version.count(QLatin1Char('.')), 1);
  // The added point makes the match end at a whole part: 4.1 must not pass for 4.10.3.
  EXPECT_TRUE(QStringLiteral(HARVANE_VERSION).startsWith(info.version + QLatin1Char('.')));
}

TEST(Folders, CreatedLevelByLevelOrUnusable)
{
  const QString root = TestSupport::newTempFolder();
  const QString deep = root + QStringLiteral("/a/b/в");
  // The question has a side effect: the missing levels are created, and false means the folder can
  // now be used.
  EXPECT_FALSE(FolderUnusable(deep));
  EXPECT_TRUE(QFileInfo(deep).isDir());
  writeAll(root + QStringLiteral("/file"), "x");
  EXPECT_TRUE(FolderUnusable(root + QStringLiteral("/file")));
  EXPECT_TRUE(FolderUnusable(root + QStringLiteral("/file/below")));
  EXPECT_TRUE(FolderUnusable(QString()));
  EXPECT_TRUE(ForceFolderPath(root));
}

TEST(Folders, DeleteFolderRemovesItsFiles)
{
  const QString folder = TestSupport::newTempFolder();
  writeAll(folder + QStringLiteral("/data.sqlite"), "x");
  // QDir leaves hidden files out of its default listing, and a folder that still holds one cannot
  // be removed.
  writeAll(folder + QStringLiteral("/.hidden"), "y");
  DeleteFolder(folder);
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(CopyFileTo, RefusesALinkAtTheTargetAndKeepsItsTarget)
{
  const QString root = TestSupport::newTempFolder();
  writeAll(root + QStringLiteral("/src.bin"), QByteArray("new"));
  writeAll(root + QStringLiteral("/victim"), QByteArray("keep"));
  const QString link = root + QStringLiteral("/copy.bin");
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/victim"), link));
  try {
    CopyFileTo(root + QStringLiteral("/src.bin"), link);
    ADD_FAILURE() << "the link was followed";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("\"%1\" е символна връзка! Файлът не е записан.").arg(link));
  }
  // Writing through the link would change victim; replacing the link by a plain file would leave
  // victim alone but fail the isSymLink check below.
  EXPECT_EQ(readAll(root + QStringLiteral("/victim")), QByteArray("keep"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(CopyFileTo, CopiesIntoAFileOrAFolder)
{
  const QString root = TestSupport::newTempFolder();
  QByteArray bytes(200000, '\0');
  for (int i = 0; i < bytes.size(); ++i) {
    // As 7 is odd, i * 7 runs through all 256 byte values, zeros and line ends included, so a copy
    // that treated the data as text would differ.
    bytes[i] = static_cast<char>(i * 7);
  }
  writeAll(root + QStringLiteral("/src.bin"), bytes);
  // A missing source is reported by false and leaves no target behind, while a target that cannot
  // be written throws, as the last case shows.
  EXPECT_FALSE(CopyFileTo(root + QStringLiteral("/missing"), root + QStringLiteral("/x")));
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/x")));
  EXPECT_TRUE(CopyFileTo(root + QStringLiteral("/src.bin"), root + QStringLiteral("/copy.bin")));
  EXPECT_EQ(readAll(root + QStringLiteral("/copy.bin")), bytes);
  ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("into")));
  EXPECT_TRUE(CopyFileTo(root + QStringLiteral("/src.bin"), root + QStringLiteral("/into")));
  EXPECT_EQ(readAll(root + QStringLiteral("/into/src.bin")), bytes);
  try {
    CopyFileTo(root + QStringLiteral("/src.bin"), root + QStringLiteral("/nofolder/copy.bin"));
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Грешка в ") + root + QStringLiteral("/nofolder/copy.bin"));
  }
}

TEST(ProgramFormats, AreTheProgramsOwnWhateverTheLocale)
{
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
  // Reset after the locale change, so that the format starts with the comma; otherwise the point
  // found later would prove nothing.
  ResetApplicationRegionalFormat();
  ASSERT_NE(ApplicationRegionalFormat().decimalSeparator, QStringLiteral(".")) << "the Bulgarian locale writes a comma";
  ApplyProgramFormats();
  EXPECT_EQ(ApplicationRegionalFormat(), (TRegionalFormat{QStringLiteral("dd.MM.yyyy"), QStringLiteral(".")}));
  EXPECT_EQ(QLocale().toString(2.5), QStringLiteral("2.5")) << "Qt's own number texts follow";
  ResetApplicationRegionalFormat();
  QLocale::setDefault(before);
}

TEST(ProgramFormats, CalendarsNameMonthsAndDaysInBulgarianWhileNumbersKeepThePoint)
{
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // whatever the system's locale
  ApplyProgramFormats();
  QDateEdit edit(QDate(2024, 3, 5));
  // Without the popup enabled calendarWidget() returns null.
  edit.setCalendarPopup(true);
  edit.setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  QCalendarWidget* calendar = edit.calendarWidget();
  ASSERT_NE(calendar, nullptr);
  // The calendar is never shown here, so the polishing that showing would bring is asked for
  // directly.
  calendar->ensurePolished();
  EXPECT_EQ(calendar->locale().language(), QLocale::Bulgarian);
  // This is the object name Qt itself gives the month button inside QCalendarWidget.
  const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text(), QStringLiteral("март"));
  EXPECT_EQ(edit.text(), QStringLiteral("05.03.2024"));
  calendar->window()->close();
  // Bulgarian belongs to the calendar alone: the default locale still writes the point.
  EXPECT_EQ(QLocale().toString(2.5), QStringLiteral("2.5"));
  ResetApplicationRegionalFormat();
  QLocale::setDefault(before);
}

} // namespace
