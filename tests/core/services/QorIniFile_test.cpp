/*
 * Loads settings text, changes it through the typed writers and erasers, and compares the whole
 * output byte for byte, so a moved line, a changed spelling or an extra blank line fails a test.
 * Most tests work in memory through LoadFromBytes and ToBytes; only the encoding and saving tests
 * touch the disk. Lookups ignore case, and a section split over several places acts as one. The
 * saving test changes the process's file size limit and signal handling, and must put both back
 * before it goes on.
 */
#include "QorIniFile.h"

#include "TestSupport.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace QorIniFileTest {

// A file that cannot be opened reads as empty, so comparing with bytes known not to be empty also
// catches a lost file.
QByteArray fileBytes(const QString& file)
{
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so the same path can be used for one input after another. A failed ASSERT
// leaves only this helper, not the test that called it.
void putBytes(const QString& file, const QByteArray& bytes)
{
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(QorIniFile, RewriteKeepsOrderCommentsAndUntouchedLines)
{
  TQorIniFile ini;
  ini.LoadFromBytes("; settings\r\n[Options]\r\n Name = Заплати \r\nPath=C:\\Prog\\x\r\n\r\n[Other]\r\nb=2\r\na=1\r\n"
                    "junk line\r\n[options]\r\nLate=9\r\n");
  EXPECT_EQ(ini.Sections(), QStringList({QStringLiteral("Options"), QStringLiteral("Other")}));
  EXPECT_EQ(ini.Keys(QStringLiteral("OPTIONS")),
            QStringList({QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Late")}));
  EXPECT_EQ(ini.ReadString(QStringLiteral("options"), QStringLiteral("NAME")), QStringLiteral("Заплати"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("path")), QStringLiteral("C:\\Prog\\x"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("late")), QStringLiteral("9"))
      << "a section named twice is one section";
  // Cyrillic names match in any case too.
  ini.WriteString(QStringLiteral("Раздел"), QStringLiteral("Ключ"), QStringLiteral("x"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("РАЗДЕЛ"), QStringLiteral("ключ")), QStringLiteral("x"));
  // Erasing takes the heading along with the key: the full text compared below has no trace of
  // this section.
  ini.EraseSection(QStringLiteral("раздел"));

  // A key that exists keeps its place and spelling, so a=1 becomes a=3 although the call says A. A
  // new key goes into the first part of its section, before the blank line that closes it, and a
  // new section goes to the end.
  ini.WriteString(QStringLiteral("OTHER"), QStringLiteral("A"), QStringLiteral("3"));
  ini.WriteString(QStringLiteral("Options"), QStringLiteral("New"), QStringLiteral("n"));
  ini.WriteInteger(QStringLiteral("Tail"), QStringLiteral("k"), -4);
  ini.DeleteKey(QStringLiteral("other"), QStringLiteral("B"));
  // The CR LF of the input comes out as LF, while the spaces around Name and its value stay.
  EXPECT_EQ(ini.ToBytes(), QByteArray("; settings\n[Options]\n Name = Заплати \nPath=C:\\Prog\\x\nNew=n\n\n[Other]\na=3\n"
                                      "junk line\n[options]\nLate=9\n[Tail]\nk=-4\n"));
}

// Keys are found by their places, which every change must keep right: a key
// only in the second part of a section, keys deleted and written again, a
// section erased and made again, and many keys written and read back.
TEST(QorIniFile, PlacesOfKeysFollowEveryChange)
{
  TQorIniFile ini;
  ini.LoadFromBytes("[A]\nx=1\n; note\n\n[B]\nЯ=2\n[a]\ny=3\nX=4\n");
  EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("Y")), QStringLiteral("3"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1")) << "the first in file order";
  // The key y stands only in the second part of the section, so it is changed there; z stands
  // nowhere and is added to the first part.
  ini.WriteString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("5"));
  ini.WriteString(QStringLiteral("b"), QStringLiteral("я"), QStringLiteral("6"));
  ini.WriteString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("7"));
  EXPECT_EQ(ini.ToBytes(), QByteArray("[A]\nx=1\n; note\nz=7\n\n[B]\nЯ=6\n[a]\ny=5\nX=4\n"));

  // Both x=1 in the first part and X=4 in the second go. If only the first went, the lookup would
  // now find the 4.
  ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("x")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("z")), QStringLiteral("7"))
      << "a key after a deleted one is still found";
  ini.WriteString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("8"));
  // The blank line before [B] belongs to the section above and stays. Written again, B is a new
  // section at the end of the file.
  ini.EraseSection(QStringLiteral("b"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("B")));
  ini.WriteString(QStringLiteral("B"), QStringLiteral("w"), QStringLiteral("9"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("y")), QStringLiteral("5"));
  EXPECT_EQ(ini.ToBytes(), QByteArray("[A]\n; note\nz=7\nX=8\n\n[a]\ny=5\n[B]\nw=9\n"));

  // Thousands of keys, each written, then read back from the file's text.
  TQorIniFile many;
  for (int i = 0; i < 5000; ++i)
    many.WriteInteger(QStringLiteral("Table"), QStringLiteral("Cells_%1_0").arg(i), i);
  // This overwrites key 17 under another spelling, so the count stays 5000 and only that value
  // becomes -1. The default of -2 used when reading back tells a missing key from this one.
  many.WriteInteger(QStringLiteral("TABLE"), QStringLiteral("cells_17_0"), -1);
  TQorIniFile read;
  read.LoadFromBytes(many.ToBytes());
  const QStringList keys = read.Keys(QStringLiteral("table"));
  ASSERT_EQ(keys.size(), 5000);
  EXPECT_EQ(keys.at(4999), QStringLiteral("Cells_4999_0"));
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(read.ReadInteger(QStringLiteral("Table"), QStringLiteral("CELLS_%1_0").arg(i), -2), i == 17 ? -1 : i) << i;
}

// A null section or key name is the empty name, for the index as for the
// lines: writing it, then another key, then it again changes only its own line.
TEST(QorIniFile, NullNamesAreTheEmptyName)
{
  struct Case {
    QString section;
    QString key;
    QByteArray text;
  };
  // In the second case the text is first [S], a=1, [], k=A. Adding x=1 to S pushes the last two
  // lines down by one, so writing B lands on the right line only if the index moved with them.
  const Case cases[] = {
      {QStringLiteral("S"), QString(), "[S]\na=1\n=B\nx=1\n"},
      {QString(), QStringLiteral("k"), "[S]\na=1\nx=1\n[]\nk=B\n"},
      {QString(), QString(), "[S]\na=1\nx=1\n[]\n=B\n"},
  };
  for (const Case& c : cases) {
    TQorIniFile ini;
    ini.LoadFromBytes("[S]\na=1\n");
    ini.WriteString(c.section, c.key, QStringLiteral("A"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("x"), QStringLiteral("1"));
    ini.WriteString(c.section, c.key, QStringLiteral("B"));
    EXPECT_EQ(ini.ToBytes(), c.text) << c.section.isNull() << c.key.isNull();
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(c.section, c.key), QStringLiteral("B"));
    // QString holds null and empty apart although they compare equal; this gives the empty,
    // non-null form of the same name.
    const auto empty = [](const QString& name) { return name.isNull() ? QStringLiteral("") : name; };
    EXPECT_EQ(ini.ReadString(empty(c.section), empty(c.key)), QStringLiteral("B")) << "the empty names find the same line";
  }
}

TEST(QorIniFile, BlankLineAfterEachSectionDoesNotGrowOnRewrite)
{
  TQorIniFile ini;
  ini.SetBlankLineAfterSection(true);
  ini.WriteInteger(QStringLiteral("7"), QStringLiteral("FormWidth"), 500);
  ini.WriteInteger(QStringLiteral("8"), QStringLiteral("FormWidth"), 300);
  const QByteArray once = ini.ToBytes();
  EXPECT_EQ(once, QByteArray("[7]\nFormWidth=500\n\n[8]\nFormWidth=300\n\n"));
  TQorIniFile again;
  // The blank lines already in the loaded text count as the closing ones: none is added, and
  // FormHeight goes in before the one that ends section 7.
  again.SetBlankLineAfterSection(true);
  again.LoadFromBytes(once);
  again.WriteInteger(QStringLiteral("7"), QStringLiteral("FormHeight"), 200);
  EXPECT_EQ(again.ToBytes(), QByteArray("[7]\nFormWidth=500\nFormHeight=200\n\n[8]\nFormWidth=300\n\n"));
}

TEST(QorIniFile, TypedValuesAndDefaults)
{
  TQorIniFile ini;
  ini.LoadFromBytes("[S]\nn=42\nneg=-1\nzero=0\ntext=abc\nempty=\n");
  struct Case {
    const char* key;
    int integer;
    bool boolean;
  };
  // Text that is no number, an empty value and a missing key give the defaults passed below, 7 and
  // true. Any other number than 0, -1 included, is true.
  const Case cases[] = {{"n", 42, true}, {"neg", -1, true}, {"zero", 0, false}, {"text", 7, true},
                        {"empty", 7, true}, {"missing", 7, true}};
  for (const Case& c : cases) {
    const QString key = QString::fromLatin1(c.key);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), key, 7), c.integer) << c.key;
    EXPECT_EQ(ini.ReadBool(QStringLiteral("s"), key, true), c.boolean) << c.key;
  }
  // With false as the default the same text reads false, so the true above came from the default
  // and not from the text.
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("text"), false));
  // An empty value still exists, even though reading it as a number gives the default.
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("EMPTY")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("missing")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
  ini.WriteBool(QStringLiteral("S"), QStringLiteral("b"), true);
  ini.WriteBool(QStringLiteral("S"), QStringLiteral("c"), false);
  EXPECT_TRUE(ini.ToBytes().endsWith("b=1\nc=0\n"));
}

TEST(QorIniFile, ReadsWindows1251AndUtf8AndWritesTheAskedEncoding)
{
  const QString folder = TestSupport::newTempFolder();
  const QString text = QStringLiteral("[Справка]\nИме=Ведомост №1\n");
  QStringEncoder cp1251("windows-1251");
  const QByteArray ansi = cp1251.encode(text);
  ASSERT_NE(ansi, text.toUtf8());
  // The same text comes in as Windows-1251, as UTF-8 and as UTF-8 with a byte order mark. A mark
  // left in the text would stand before the first bracket and could hide the section heading.
  const QByteArray inputs[] = {ansi, text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8()};
  for (const QByteArray& bytes : inputs) {
    putBytes(folder + QStringLiteral("/a.ini"), bytes);
    const TQorIniFile ini(folder + QStringLiteral("/a.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("справка"), QStringLiteral("име")), QStringLiteral("Ведомост №1"));
  }
  TQorIniFile ini;
  ini.LoadFromBytes(text.toUtf8());
  ini.SetEncoding(TQorIniFile::Encoding::Windows1251);
  EXPECT_EQ(ini.ToBytes(), ansi);
  // A character Windows-1251 lacks: the file is written in UTF-8 rather than lose it.
  ini.WriteString(QStringLiteral("Справка"), QStringLiteral("Знак"), QStringLiteral("€ ✓"));
  // Windows-1251 does have the euro sign; the check mark is the character that forces UTF-8.
  TQorIniFile back;
  back.LoadFromBytes(ini.ToBytes());
  EXPECT_EQ(back.ReadString(QStringLiteral("Справка"), QStringLiteral("Знак")), QStringLiteral("€ ✓"));
}

TEST(QorIniFile, SaveIsCompleteOrLeavesTheOldFile)
{
  // The folder sub does not exist yet, so the first Save has to make it.
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/sub/x.ini");
  TQorIniFile ini(file);
  ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("old"));
  ASSERT_TRUE(ini.Save()) << "the folder is made";
  const QByteArray old = fileBytes(file);
  ASSERT_EQ(old, QByteArray("[A]\nk=old\n"));

  // A write that runs out of room part way: the file size limit stops it.
  ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QString(4096, QLatin1Char('n')));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit fail with an
  // error that Save can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
  // again without special rights. The value alone is 4096 bytes, so the write cannot fit in 1024.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the handler are back, so that the
  // checks and the later tests do not run under them.
  const bool saved1 = ini.Save();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved1);
  EXPECT_EQ(fileBytes(file), old);

  EXPECT_FALSE(TQorIniFile().Save()) << "no file name";
  // A file that does not exist loads as an empty set of sections.
  TQorIniFile missing(file + QStringLiteral(".none"));
  EXPECT_TRUE(missing.Sections().isEmpty());
}

} // namespace QorIniFileTest
