/*
 * Checks how a report's settings, kept as a list of name=value lines, are read with a default for
 * a missing key, and which texts the definition code lists and group labels give. TuneBool,
 * TuneInt and TuneText each take the whole list and a key and convert the text after the first
 * '='. The other tests look up codes in lists and build a group's label from its number, calling
 * back for the name of an archive.
 */
#include "TunesKeys.h"

#include "DefinitionCodes.h"

#include <gtest/gtest.h>

TEST(TunesKeys, AReportWithoutTunesReadsEachKeysDefault)
{
  const QStringList none;
  // These two keys are true when missing; the loop below holds keys that are false when missing.
  EXPECT_TRUE(TuneBool(none, QLatin1String(TunesKey::NullRow)));
  EXPECT_TRUE(TuneBool(none, QLatin1String(TunesKey::NullColumn)));
  EXPECT_EQ(TuneInt(none, QLatin1String(TunesKey::RowCount)), 80);
  for (const char* key : {TunesKey::ViewKind, TunesKey::Fish, TunesKey::NoEndDefaultPrint, TunesKey::FormatExit,
                          TunesKey::Kind, TunesKey::MRBorders})
    EXPECT_FALSE(TuneBool(none, QLatin1String(key))) << key;
  EXPECT_EQ(TuneInt(none, QLatin1String(TunesKey::LeftBorder)), 0);
  EXPECT_EQ(TuneText(none, QLatin1String(TunesKey::TextFilePath)), QString());
}

TEST(TunesKeys, StoredValuesReadByTheirForm)
{
  // -1 and 1 read as true. 0 and texts that are no integer, such as да and x, read as false, even
  // for a key whose default is true.
  const QStringList tunes = {QStringLiteral("fish=-1"),       QStringLiteral("ViewKind=1"),
                             QStringLiteral("StoredPath=0"),  QStringLiteral("ZeroFill=да"),
                             QStringLiteral("NullRow=0"),     QStringLiteral("NullColumn=x"),
                             QStringLiteral("ROWCOUNT=0"),    QStringLiteral("OverRows=3"),
                             QStringLiteral("LeftBorder=ab"), QStringLiteral("BeginRow=SUM(a=b)")};
  EXPECT_TRUE(TuneBool(tunes, QStringLiteral("Fish"))) << "-1 and any case of the name";
  EXPECT_TRUE(TuneBool(tunes, QStringLiteral("ViewKind")));
  EXPECT_FALSE(TuneBool(tunes, QStringLiteral("StoredPath")));
  EXPECT_FALSE(TuneBool(tunes, QStringLiteral("ZeroFill"))) << "a text that is no integer";
  EXPECT_FALSE(TuneBool(tunes, QStringLiteral("NullRow"))) << "stored false wins over the default";
  EXPECT_FALSE(TuneBool(tunes, QStringLiteral("NullColumn")));
  EXPECT_EQ(TuneInt(tunes, QStringLiteral("RowCount")), 80) << "0 lines per page means 80";
  EXPECT_EQ(TuneInt(tunes, QStringLiteral("OverRows")), 3);
  // A text that is no integer gives 0 here, without an error.
  EXPECT_EQ(TuneInt(tunes, QStringLiteral("LeftBorder")), 0);
  EXPECT_EQ(TuneText(tunes, QStringLiteral("beginrow")), QStringLiteral("SUM(a=b)")) << "the value keeps its '='";
  EXPECT_EQ(TunesKey::NoEndPrintRowKey(2, 5), QStringLiteral("NoEndPrintRow_2_5"));
}

TEST(DefinitionCodes, TheListsTheEditorShows)
{
  EXPECT_EQ(DefinitionCodeText(DefinitionCodeList::YesNo, 2), QStringLiteral("ДА"));
  EXPECT_EQ(DefinitionCodeText(DefinitionCodeList::FieldType, 10), QStringLiteral("Дробно число"));
  // A code without an entry gives an empty text and not an error.
  EXPECT_EQ(DefinitionCodeText(DefinitionCodeList::FieldType, 0), QString()) << "a source field of another kind";
  EXPECT_EQ(DefinitionCodeText(DefinitionCodeList::ColumnKind, 6), QStringLiteral("Смятащо се"));
  EXPECT_EQ(DefinitionCodeText(DefinitionCodeList::ColumnKind, 7), QString());
  EXPECT_EQ(DefinitionCodes(DefinitionCodeList::Condition).size(), 15);
  EXPECT_EQ(DefinitionCodeText(DefinitionCodeList::Condition, 1), QStringLiteral(" = ")) << "blanks kept";
  EXPECT_EQ(DefinitionCodeText(DefinitionCodeList::Condition, 9), QStringLiteral("НЕ "));
}

TEST(DefinitionCodes, ArchiveGroupsAreLabelledByTheHostsArchive)
{
  // Answers "?" for each number but 3, so a wrongly derived archive number would show in the
  // label.
  const auto archive = [](int n) { return n == 3 ? QStringLiteral("Заплати") : QStringLiteral("?"); };
  EXPECT_EQ(ReportGroupLabel(500000, QStringLiteral("Общо"), archive), QStringLiteral("Потр.Хр.: Общо"));
  // 200003 is taken as 200000 plus archive number 3. With 200000 there is no archive number left
  // and the label is empty, as it is for the ordinary group 6.
  EXPECT_EQ(ReportGroupLabel(200003, QStringLiteral("Общо"), archive), QStringLiteral("Потр.Хр. по Заплати: Общо"));
  EXPECT_EQ(ReportGroupLabel(200000, QStringLiteral("Общо"), archive), QString());
  EXPECT_EQ(ReportGroupLabel(6, QStringLiteral("Общо"), archive), QString());
}
