/*
 * Checks the text helpers behind a print form: position expressions, keyed text templates,
 * trimming, print variables, bookmark names and the sum row setting. Cases hand literal text to a
 * helper and compare the result, while the template cases first load XML into an in-memory table
 * that the fixture builds anew for each test. Many inputs are missing, unreadable or in another
 * letter case, so the expected values also fix the fallbacks.
 */
#include "MemDataSet.h"
#include "PrintDocFuncs.h"
#include "QStringPrint.h"
#include "TextTemplates.h"

#include <gtest/gtest.h>

namespace PrintDocFuncsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

TEST(EvaluatePosition, FunctionsOfTheMarksWithTheirOffsets)
{
  // A mark reads name=top/bottom. BOOKMARK_TOP(Подпис)3 therefore takes 30 and adds the trailing
  // offset 3, giving 33, while the forms without _TOP use the bottom.
  const QStringList marks{S("Подпис=30/36"), S("Край=50/58"), S("Текуща позиция=70/75")};
  // Fallbacks differ by part: a numeric argument stands for itself (7 + 4 = 11), an unreadable
  // offset adds nothing (58), and an unknown mark or function gives 0.
  const std::pair<const char*, double> cases[] = {{"BOOKMARK_TOP(Подпис)3", 33},
                                                  {"GETMAXBOOKMARK(Подпис;Край)", 58},
                                                  {"GETMINBOOKMARK_TOP(Подпис;Край)-2", 28},
                                                  {"bookmark_bottom(7)4", 11},
                                                  {"BOOKMARK(Липсва)", 0},
                                                  {"42.5", 42.5},
                                                  {"BOOKMARK(Подпис)", 36},
                                                  {"GETMINBOOKMARK_TOP(Липсва)", 0},
                                                  {"GETMAXBOOKMARK_TOP(Подпис;Край)1", 51},
                                                  {"GETCURRENTPOSITION_TOP()", 70},
                                                  {"GetCurrentPosition()", 75},
                                                  {"BOOKMARK(Край)x", 58},
                                                  {"НЕЩО(Край)", 0}};
  for (const auto& [expression, expected] : cases)
    EXPECT_DOUBLE_EQ(EvaluatePosition(S(expression), marks), expected) << expression;
}

TEST(EvaluatePosition, FunctionIndexLeavesTheArgument)
{
  // PositionFunctionIndex changes the string it is given, leaving only the text between the
  // brackets. A plain number returns 0 and stays whole.
  QString expression = S("getmaxbookmark_bottom(A;B)");
  EXPECT_EQ(PositionFunctionIndex(expression), 5);
  EXPECT_EQ(expression, S("A;B"));
  expression = S("17.5");
  EXPECT_EQ(PositionFunctionIndex(expression), 0);
  EXPECT_EQ(expression, S("17.5"));
}

class Templates : public ::testing::Test {
protected:
  void SetUp() override
  {
    AddTextTemplateFields(table);
    table.open();
    // NoKey answers a key that has no entry, EmptyKey an empty key. TP1TP and TP2TP are argument
    // places, also found in lower case.
    LoadTextTemplates(table, S("<TextTemplates Version=\"2\"><TextTemplate Name=\"Адрес\">"
                               "<NoKey><Row Text=\"няма TP1TP\"/></NoKey><EmptyKey><Row Text=\"празен\"/></EmptyKey>"
                               "<Key Name=\"1\"><Row Text=\"ул. TP1TP № TP2TP\"/></Key>"
                               "<Key Name=\"2\"><Row Text=\"бл. tp1tp\"/></Key></TextTemplate></TextTemplates>"));
  }
  MemDataSet table;
};

TEST_F(Templates, KeyEmptyKeyAndMissingKeyWithArguments)
{
  EXPECT_EQ(GetTemplateText(S("Адрес"), S("1"), S("/"), S("Витоша/5"), &table), S("ул. Витоша № 5"));
  // The separator may be longer than one character. The second argument, x, has no place in this
  // template and is dropped.
  EXPECT_EQ(GetTemplateText(S("Адрес"), S("2"), S("||"), S("12||x"), &table), S("бл. 12"));
  EXPECT_EQ(GetTemplateText(S("Адрес"), QString(), S("/"), S("a"), &table), S("празен"));
  EXPECT_EQ(GetTemplateText(S("Адрес"), S("9"), S("/"), S("Хан"), &table), S("няма Хан"));
  EXPECT_EQ(GetTemplateText(S("Липсва"), S("1"), S("/"), S("a"), &table), QString());
  EXPECT_EQ(GetTemplateText(QString(), S("1"), S("/"), S("a"), &table), QString());
}

TEST(ExportSumRowWanted, OnlyAZeroSettingTurnsItOff)
{
  EXPECT_TRUE(ExportSumRowWanted(QString()));
  EXPECT_TRUE(ExportSumRowWanted(S("Other=0")));
  EXPECT_TRUE(ExportSumRowWanted(S("SumRowOnExport=1")));
  EXPECT_FALSE(ExportSumRowWanted(S("X=1\r\nSumRowOnExport=0")));
}

TEST(TrimText, BlanksOnlyOrEveryControlCharacter)
{
  // The last argument picks the side: 0 trims the start, 1 the end, 2 both. With true only blanks
  // go, so tabs survive.
  EXPECT_EQ(TrimText(S("   "), true, 1), QString());
  EXPECT_EQ(TrimText(S("\t a \t"), true, 2), S("\t a \t"));
  EXPECT_EQ(TrimText(S("\t a \t"), false, 2), S("a"));
  EXPECT_EQ(TrimText(S("  a  "), true, 0), S("a  "));
  EXPECT_EQ(TrimText(S("  a  "), false, 1), S("  a"));
}

TEST(Variables, NamesIgnoreCaseAndAnEmptyValueRemoves)
{
  TPrintVariables variables;
  variables.setValue(S("PageCount"), S("10"));
  variables.setValue(S("Име"), S("x"));
  // The differently cased name overwrites the first entry, which is why the count stays at 2.
  variables.setValue(S("pagecount"), S("7"));
  EXPECT_EQ(variables.value(S("PAGECOUNT")), S("7"));
  EXPECT_EQ(variables.count(), 2);
  variables.setValue(S("име"), QString());
  EXPECT_FALSE(variables.contains(S("Име")));
  // The division is integral: 7 / 2 gives 3.
  EXPECT_EQ(GetVariableValue(S("PageCount/2"), &variables), S("3"));
  EXPECT_EQ(GetVariableValue(S("PageCount/x"), &variables), S("7")) << "an unreadable divisor counts as 1";
  bool assigned = true;
  // A zero divisor is reported through the flag, which starts as true so that the change is
  // visible.
  GetVariableValue(S("PageCount/0"), &variables, &assigned);
  EXPECT_FALSE(assigned);
  EXPECT_EQ(GetVariableValue(S("Нещо"), nullptr), S("Нещо"));
}

TEST(GetBookMarkNames, CurrentPositionFirstThenEachNameOnce)
{
  // Names are compared without case, so the second element adds nothing, and an element without a
  // name is skipped.
  EXPECT_EQ(GetBookMarkNames(S("<Print><BookMark NameBookMark=\"А\"/><TextBox/><bookmark NameBookMark=\"а\"/>"
                               "<BookMark/><BookMark NameBookMark=\"Б\"/></Print>")),
            (QStringList{S("Текуща позиция"), S("А"), S("Б")}));
  EXPECT_EQ(GetBookMarkNames(S("не е XML")), QStringList{S("Текуща позиция")});
}

TEST(AppendToLastLine, StartsTheListOrExtendsItsLastLine)
{
  QStringList lines;
  AppendToLastLine(lines, S("a"));
  AppendToLastLine(lines, S("b"));
  EXPECT_EQ(lines, QStringList{S("ab")});
}

} // namespace PrintDocFuncsTest
