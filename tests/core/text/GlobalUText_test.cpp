/*
 * Checks the text helpers: code page conversion, transliteration between Cyrillic and Latin,
 * splitting, padding and searching of strings, and the small formatters for HTML, font styles and
 * spreadsheet columns. Conversions are compared byte by byte or through tables of cases run by one
 * parameterized body. The last group applies transliteration to a whole data set: a helper fills a
 * source with Nulls and a read-only column, TransDSetData copies it into a second set, and the
 * tests then look at both sides.
 */
#include "GlobalConstantsU.h"
#include "GlobalUDataSet.h"
#include "GlobalUText.h"
#include "MemDataSet.h"
#include "QStringPrint.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <string>

namespace {
// Encodes through Qt itself, so the round trips start from bytes that do not come from the
// functions under test.
QByteArray cp1251(const QString& text)
{
  QStringEncoder encoder("windows-1251");
  return encoder.encode(text);
}
} // namespace

TEST(CodePages, DosPageByteForByte)
{
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  const QByteArray dos = WindowsCyrillicToDosCyrillic(all);
  // The letters 192..255 move down by 64 to 128..191, the numero sign at 185 goes to 213, and the
  // other bytes stay: 192 gives 128 and 255 gives 191.
  for (int b = 0; b < 256; ++b) {
    int expected = b;
    if (b >= 192)
      expected = b - 64;
    else if (b == 185)
      expected = 213;
    EXPECT_EQ(static_cast<unsigned char>(dos.at(b)), expected) << "byte " << b;
  }
  // Letters, "№" and everything outside 128..191 and 213 come back unchanged.
  const QByteArray back = DosCyrillicToWindowsCyrillic(dos);
  for (int b = 0; b < 256; ++b) {
    // Apart from 185, source bytes 128..191 keep their value and so meet the moved letters: 128
    // and 192 both become 128, and the way back can restore only one of them.
    if (!(b >= 128 && b <= 191) && b != 213) {
      EXPECT_EQ(static_cast<unsigned char>(back.at(b)), b) << "byte " << b;
    }
  }
}

TEST(CodePages, NumeroSignAndLettersRoundTrip)
{
  const QByteArray text = cp1251(QStringLiteral("№ 12 Дружество ABC абв ЯЮ"));
  const QByteArray dos = WindowsCyrillicToDosCyrillic(text);
  EXPECT_EQ(static_cast<unsigned char>(dos.at(0)), 213);
  EXPECT_EQ(static_cast<unsigned char>(cp1251(QStringLiteral("А")).at(0)), 192);
  EXPECT_EQ(static_cast<unsigned char>(WindowsCyrillicToDosCyrillic(cp1251(QStringLiteral("я"))).at(0)), 191);
  EXPECT_EQ(DosCyrillicToWindowsCyrillic(dos), text);
  EXPECT_EQ(WindowsCyrillicToDosCyrillic("ABC xyz 0123456789"), QByteArray("ABC xyz 0123456789"));
  EXPECT_EQ(DosCyrillicToWindowsCyrillic("ABC xyz 0123456789"), QByteArray("ABC xyz 0123456789"));
}

TEST(CodePages, WideStringToCodePage)
{
  EXPECT_EQ(WideStringToString(QString(), 1251), QByteArray());
  EXPECT_EQ(WideStringToString(QStringLiteral("Аб№€"), 1251), QByteArray("\xc0\xe1\xb9\x88"));
  // Unknown to the page: a composed letter falls back to its base, others to "?".
  EXPECT_EQ(WideStringToString(QStringLiteral("é中x"), 1251), QByteArray("e?x"));
  // A base letter with a combining mark is combined first.
  EXPECT_EQ(WideStringToString(QStringLiteral("e\u0301"), 1252), QByteArray("\xe9"));
  EXPECT_EQ(WideStringToString(QStringLiteral("Я"), 65001), QByteArray("\xd0\xaf"));
  // An unknown code page number gives an empty result, even for plain ASCII text.
  EXPECT_EQ(WideStringToString(QStringLiteral("abc"), 12345), QByteArray());
}

struct LineCase {
  const char* name;
  // UTF-16 units rather than UTF-8, so that a case can hold a lone surrogate, which valid UTF-8
  // cannot express.
  const char16_t* text;
  int codePage;
  const char* bytes;
};

class WholeLines : public ::testing::TestWithParam<LineCase> {};

// Whole lines as a writer hands them over: the same bytes as character by
// character, also when a character in the middle is missing from the page,
// and whatever page the call before used.
TEST_P(WholeLines, SameBytesAsCharacterByCharacter)
{
  const LineCase& c = GetParam();
  const QString text = QString::fromUtf16(c.text);
  // The second pass repeats the conversion right after UTF-8 was used, so an encoder kept from the
  // last call has to be switched back.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(WideStringToString(text, c.codePage), QByteArray(c.bytes)) << pass;
    // Another page in between must not change the next answer.
    EXPECT_EQ(WideStringToString(QStringLiteral("Я"), 65001), QByteArray("\xd0\xaf"));
  }
}

// Byte 0x1a in the text is a character of its own and must stay, while a character missing from
// the page becomes "?". A lone surrogate in UTF-8 also takes the unit after it, so the "b"
// disappears. Page 866 puts "№" at 0xfc, not at the 213 that WindowsCyrillicToDosCyrillic uses.
// Literals such as "\xe2" "e\xe3" are split because a hex escape would otherwise swallow the
// following "e" as a digit.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeLines,
    ::testing::Values(
        LineCase{"AgencyLine", u"1,2019,\"123456786\",\"ИВАНОВ, \"\"ТЕСТ\"\"\",1000.50", 1251,
                 "1,2019,\"123456786\",\"\xc8\xc2\xc0\xcd\xce\xc2, \"\"\xd2\xc5\xd1\xd2\"\"\",1000.50"},
        LineCase{"MissingInTheMiddle", u"аб中вé\u0301г", 1251, "\xe0\xe1?\xe2" "e\xe3"},
        LineCase{"SubstituteByteItself", u"a\x1a\u00e9", 1252, "a\x1a\xe9"},
        LineCase{"SubstituteByteAndMissing", u"\x1a中", 1252, "\x1a?"},
        LineCase{"Dos866", u"Привет №1", 866, "\x8f\xe0\xa8\xa2\xa5\xe2 \xfc" "1"},
        LineCase{"Utf8LoneSurrogateTakesTheNextUnit", u"a\xd800" u"b", 65001, "a?"},
        LineCase{"AsciiOnly", u"ABC xyz 0123456789", 20127, "ABC xyz 0123456789"},
        LineCase{"AsciiLacksCyrillic", u"AЖB", 20127, "A?B"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TransCase {
  std::string name;
  const char* from;
  // 1 turns Cyrillic into Latin and 2 Latin into Cyrillic; the other values tried, 0 and 3, return
  // the text unchanged.
  int direction;
  const char* expected;
};

class Transliteration : public ::testing::TestWithParam<TransCase> {};

TEST_P(Transliteration, Text)
{
  EXPECT_EQ(TransText(QString::fromUtf8(GetParam().from), GetParam().direction), QString::fromUtf8(GetParam().expected));
}

// The two directions are not inverses. "Щастие" becomes "Shtastie", but going back "sh" is read as
// two letters, giving "схарка" for "sharka", and "ya" gives "йа". The country name is replaced as
// a whole and loses its upper case, and "ия" inside a word becomes "ia", as in "Maria".
INSTANTIATE_TEST_SUITE_P(
    Table, Transliteration,
    ::testing::Values(TransCase{"Shtastie", "Щастие", 1, "Shtastie"},
                      TransCase{"Republic", "република България", 1, "republika Bulgaria"},
                      TransCase{"CountryUpperCase", "БЪЛГАРИЯ", 1, "Bulgaria"},
                      TransCase{"IaInsideWord", "Мария", 1, "Maria"},
                      TransCase{"AllDigraphs", "Жужи Цеца Чочо Юли Яна", 1, "Zhuzhi Tsetsa Chocho Yuli Yana"},
                      TransCase{"LatinCountry", "BULGARIA", 2, "България"},
                      TransCase{"LatinZh", "zhaba", 2, "жаба"},
                      TransCase{"LatinShSplits", "sharka", 2, "схарка"},
                      TransCase{"LatinYaSplits", "ya", 2, "йа"},
                      TransCase{"LatinIa", "Maria", 2, "Мария"},
                      TransCase{"OtherDirection", "Щастие", 3, "Щастие"},
                      TransCase{"ZeroDirection", "abc", 0, "abc"}),
    [](const auto& info) { return info.param.name; });

TEST(Transliteration, TableShape)
{
  EXPECT_EQ(CyrToLatinArray.front().first, QStringLiteral("България"));
  EXPECT_EQ(CyrToLatinArray.back(), (std::pair{QStringLiteral("Я"), QStringLiteral("Ya")}));
  // Both name tables count from zero: the week starts with Sunday, and index 11 is December.
  EXPECT_EQ(QorLongDayNames[0], QStringLiteral("Неделя"));
  EXPECT_EQ(QorLongMonthNames[11], QStringLiteral("Декември"));
}

TEST(SeparatedLists, ItemsInOrderSkippingEmptyOnes)
{
  QString list = QStringLiteral("a;;b;");
  // Each call cuts the returned item off the front of the list passed by reference, along with
  // empty items, so the second call skips the gap in "a;;b;" and leaves nothing.
  EXPECT_EQ(GetNextStringFromSeparList(list, QStringLiteral(";")), QStringLiteral("a"));
  EXPECT_EQ(GetNextStringFromSeparList(list, QStringLiteral(";")), QStringLiteral("b"));
  EXPECT_TRUE(list.isEmpty());

  QString separatorsOnly = QStringLiteral(";;");
  EXPECT_EQ(GetNextStringFromSeparList(separatorsOnly, QStringLiteral(";")), QString());
  EXPECT_TRUE(separatorsOnly.isEmpty());

  // With an empty separator nothing is taken off, so a caller looping until the list is empty must
  // pass a real one.
  QString unchanged = QStringLiteral("x;y");
  EXPECT_EQ(GetNextStringFromSeparList(unchanged, QString()), QString());
  EXPECT_EQ(unchanged, QStringLiteral("x;y"));
}

TEST(Words, SeparatorsWithAndWithoutFullStop)
{
  QStringList words;
  // The last argument decides whether a full stop separates words: false keeps "лв." whole, true
  // cuts it to "лв".
  RetrieveWordsFromString(QStringLiteral("Сума (лв.)"), words, false);
  EXPECT_EQ(words, (QStringList{QStringLiteral("Сума"), QStringLiteral("лв.")}));
  words.clear();
  RetrieveWordsFromString(QStringLiteral("Сума (лв.)"), words, true);
  EXPECT_EQ(words, (QStringList{QStringLiteral("Сума"), QStringLiteral("лв")}));
  words.clear();
  RetrieveWordsFromString(QStringLiteral("a+b*c\r\nd<=e"), words, false);
  EXPECT_EQ(words, (QStringList{"a", "b", "c", "d", "e"}));
}

TEST(Appending, AddOnsAndPadding)
{
  QString text;
  AppendStrWithAddOn(text, QStringLiteral("1"), QStringLiteral(", "), QStringLiteral("["), QStringLiteral("]"));
  AppendStrWithAddOn(text, QStringLiteral("2"), QStringLiteral(", "), QStringLiteral("["), QStringLiteral("]"));
  EXPECT_EQ(text, QStringLiteral("[1], [2]"));
  QString empty;
  AddToStrIfNotEmpty(empty, QStringLiteral(";"));
  EXPECT_TRUE(empty.isEmpty());
  AddToStrIfNotEmpty(text, QStringLiteral(";"));
  EXPECT_EQ(text, QStringLiteral("[1], [2];"));
  EXPECT_EQ(AppendStrWithCharLeft(QStringLiteral("7"), QLatin1Char('0'), 3), QStringLiteral("007"));
  // The length is a minimum: a longer text is returned whole, not cut.
  EXPECT_EQ(AppendStrWithCharLeft(QStringLiteral("1234"), QLatin1Char('0'), 3), QStringLiteral("1234"));
  EXPECT_EQ(AppendStrWithCharRight(QStringLiteral("ab"), QLatin1Char('.'), 5), QStringLiteral("ab..."));
}

TEST(Searching, ReplaceFirstAndLastPosition)
{
  EXPECT_EQ(ReplaceStr(QStringLiteral("abcabc"), QStringLiteral("bc"), QStringLiteral("X")), QStringLiteral("aXabc"));
  EXPECT_EQ(ReplaceStr(QStringLiteral("abc"), QStringLiteral("z"), QStringLiteral("X")), QStringLiteral("abc"));
  // Positions count from 1: the last "bc" starts at index 4 and is reported as 5. That leaves 0
  // free for "not found", which an empty search text also gives.
  EXPECT_EQ(LastPos(QStringLiteral("bc"), QStringLiteral("abcabc")), 5);
  EXPECT_EQ(LastPos(QStringLiteral("zz"), QStringLiteral("abcabc")), 0);
  EXPECT_EQ(LastPos(QString(), QStringLiteral("abc")), 0);
}

TEST(Html, Fragments)
{
  EXPECT_EQ(HTMLBold("x"), QStringLiteral("<b>x</b>"));
  EXPECT_EQ(HTMLItalic("x"), QStringLiteral("<i>x</i>"));
  EXPECT_EQ(HTMLBoldItalic("x"), QStringLiteral("<b><i>x</i></b>"));
  EXPECT_EQ(HTMLUnderline("x"), QStringLiteral("<u>x</u>"));
  EXPECT_EQ(HTMLNewLine(), QStringLiteral("<br/>"));
  EXPECT_EQ(HTMLHrev("http://a.b/c", "текст"), QStringLiteral("<a href=\"http://a.b/c\">текст</a>"));
}

TEST(FontStyles, TextForm)
{
  // The outer two flags stand for bold and strikeout, the inner two for italic and underline. A
  // text with fewer than four flags, such as "1,1", sets no style at all.
  EXPECT_EQ(StrToStyle(QStringLiteral("1,0,0,1")), TFontStyle::fsBold | TFontStyle::fsStrikeOut);
  EXPECT_EQ(StrToStyle(QStringLiteral("0,1,1,0")), TFontStyle::fsItalic | TFontStyle::fsUnderline);
  EXPECT_EQ(StrToStyle(QStringLiteral("1,1")), TFontStyles());
  EXPECT_EQ(StyleToStr(TFontStyle::fsBold | TFontStyle::fsStrikeOut), QStringLiteral("1,0,0,1"));
  EXPECT_EQ(StyleToStr(TFontStyles()), QStringLiteral("0,0,0,0"));
}

TEST(ExcelColumns, Names)
{
  // Columns count from 0, and the letters have no zero digit, so each length starts again at A: 26
  // one-letter names fill 0..25, the 676 two-letter names fill 26..701, and 702 is "AAA". 16383 is
  // the last column of an Excel sheet.
  const std::pair<int, const char*> cases[] = {{0, "A"},     {25, "Z"},    {26, "AA"},  {27, "AB"},
                                               {701, "ZZ"},  {702, "AAA"}, {703, "AAB"}, {16383, "XFD"}};
  for (const auto& [column, name] : cases)
    EXPECT_EQ(IntToExcelColumnName(column), QLatin1String(name)) << column;
}

TEST(Cleaning, SystemSymbolsAndFileNames)
{
  EXPECT_EQ(BoolToStrQor(true), QStringLiteral("1"));
  EXPECT_EQ(BoolToStrQor(false), QStringLiteral("0"));
  // Control characters, 0x7f among them, are dropped without a replacement, while the trailing
  // space stays.
  EXPECT_EQ(StrRemoveSystemSymbols(QStringLiteral("a\tb\r\nc\x7f" "д ")), QStringLiteral("abcд "));
  EXPECT_EQ(ReplaceIncorectCharactersInFileName(QStringLiteral("a\\b/c:d*e?f\"g<h>i|j.txt"), QStringLiteral("_")),
            QStringLiteral("a_b_c_d_e_f_g_h_i_j.txt"));
}

namespace {
// Name and Code texts, a number, a read-only text; a row with Nulls.
void fillTransSource(MemDataSet& src)
{
  src.addField(QStringLiteral("Name"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Име"));
  src.addField(QStringLiteral("Code"), FieldType::String, 10);
  src.addField(QStringLiteral("Amount"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  Field* locked = src.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  locked->readOnly = true;
  locked->setDisplayLabel(QStringLiteral("Град"));
  src.open();
  src.append();
  src.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Щастие"));
  src.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("БЪЛГАРИЯ"));
  src.fieldByName(QStringLiteral("Amount"))->setAsFloat(1.5);
  src.post();
  src.append();
  // Only Code is set, which leaves the other three fields of the second row Null.
  src.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("жаба"));
  src.post();
  // The read-only column is filled past its flag, as a loader would.
  locked->readOnly = false;
  src.first();
  src.edit();
  locked->setAsString(QStringLiteral("София"));
  src.post();
  locked->readOnly = true;
  // Leaves the source on its second row, so that the copy test can tell whether the position
  // survives.
  src.last();
}
} // namespace

TEST(TransDataSet, CopiesWithTransliteratedTextsAndLabels)
{
  MemDataSet src;
  fillTransSource(src);
  MemDataSet table;
  // The third argument asks for the labels to be transliterated as well, and the fourth is the
  // direction as in TransText.
  TransDSetData(&src, &table, true, 1);
  ASSERT_EQ(table.fieldNames(), (QStringList{"Name", "Code", "Amount", "Town"}));
  EXPECT_EQ(table.fieldByName("Name")->displayLabel(), QStringLiteral("Ime"));
  EXPECT_EQ(table.fieldByName("Code")->displayLabel(), QStringLiteral("Code"));
  EXPECT_EQ(table.fieldByName("Amount")->displayFormat, QStringLiteral("0.00"));
  EXPECT_TRUE(table.fieldByName("Town")->readOnly);
  ASSERT_EQ(table.recordCount(), 2);
  EXPECT_EQ(table.recNo(), 1);
  EXPECT_EQ(table.fieldByName("Name")->asString(), QStringLiteral("Shtastie"));
  EXPECT_EQ(table.fieldByName("Code")->asString(), QStringLiteral("Bulgaria"));
  EXPECT_EQ(table.fieldByName("Town")->asString(), QStringLiteral("Sofia"));
  EXPECT_DOUBLE_EQ(table.fieldByName("Amount")->asFloat(), 1.5);
  table.next();
  // A Null must arrive as Null, not as empty text.
  EXPECT_TRUE(table.fieldByName("Name")->isNull());
  EXPECT_EQ(table.fieldByName("Code")->asString(), QStringLiteral("zhaba"));
  // The source is left as it was, on its own row.
  EXPECT_EQ(src.recNo(), 2);
  EXPECT_EQ(src.fieldByName("Code")->asString(), QStringLiteral("жаба"));
  EXPECT_EQ(src.fieldByName("Name")->displayLabel(), QStringLiteral("Име"));
}

TEST(TransDataSet, LatinToCyrillicWithoutLabels)
{
  MemDataSet src;
  src.addField(QStringLiteral("T"), FieldType::WideString, 20)->setDisplayLabel(QStringLiteral("Zhaba"));
  src.open();
  src.append();
  src.field(0)->setAsString(QStringLiteral("zhaba"));
  src.post();
  MemDataSet table;
  TransDSetData(&src, &table, false, 2);
  EXPECT_EQ(table.field(0)->asString(), QStringLiteral("жаба"));
  EXPECT_EQ(table.field(0)->displayLabel(), QStringLiteral("Zhaba"));
}

TEST(TransDataSet, NothingWithoutBothDataSetsOrDirection)
{
  MemDataSet src;
  fillTransSource(src);
  MemDataSet table;
  // The target starts open with a field of its own, so a call that cleared or rebuilt it before
  // checking its arguments would be noticed.
  table.addField(QStringLiteral("Old"), FieldType::Integer);
  table.open();
  TransDSetData(&src, &table, true, 0);
  TransDSetData(nullptr, &table, true, 1);
  TransDSetData(&src, nullptr, true, 1);
  EXPECT_EQ(table.fieldNames(), QStringList{"Old"});
  EXPECT_TRUE(table.active());
}
