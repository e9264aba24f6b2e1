/*
 * Checks the small template language in which calls written inside a text are replaced by their
 * results. A call starts with StrFunc_, separates its arguments with #|# and ends with ^|^), while
 * a variable assignment ends with %|%). The table sends whole texts through CheckForStringFunc,
 * which reports trouble inside the returned text; the tests on TStrFuncObject show the same work
 * raising exceptions and keeping variables. The menu tests insert the templates of these calls
 * into an edit control.
 */
#include "QorStringFuncU.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrint.h"

namespace {

struct TextCase {
  const char* name;
  const char* text;
  const char* result;
};

class StringFunctions : public ::testing::TestWithParam<TextCase> {};

TEST_P(StringFunctions, CheckForStringFunc)
{
  // Both literals are decoded as UTF-8, since positions and lengths count characters: the six
  // Cyrillic letters of one case must give 6, not their byte count.
  EXPECT_EQ(CheckForStringFunc(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().result));
}

// This text replaces a call whose name is unknown or whose result would grow too large. A known
// call with unusable arguments stays in the text as written instead.
const char* const Err = "ВЪЗНИКНАЛА Е ГРЕШКА ПРИ АНАЛИЗИРАНЕ НА ФУНКЦИЯ";

// Results are scanned again. In NestedCallEndsOuterEarly the outer call ends at the first
// terminator, its upper-cased argument joins the leftover terminator, and STRFUNC_GETFIRST is then
// an unknown name. Filling on both sides gives the odd copy to the left: ab to length 5 with *
// needs three, so **ab*. Deleting ab from aabb leaves the ab that joins up, yet ExistCount counts
// it and gives 2. A fill to 1000000 characters works and 1000001 fails; replacing 99999 leading
// letters by 17 each would pass 1.6 million and fails too.
const TextCase textCases[] = {
    {"NoCall", "Обикновен текст (с #|# и ^|^)", "Обикновен текст (с #|# и ^|^)"},
    {"GetFirst", "StrFunc_GetFirst(Пример#|#3^|^)", "При"},
    {"GetLastAll", "StrFunc_GetLast(Пример#|#10^|^)", "Пример"},
    {"GetFirstZero", "[StrFunc_GetFirst(abc#|#0^|^)]", "[]"},
    {"GetFirstBlanksAroundNumber", "StrFunc_GetFirst(abcdef#|# 2 ^|^)", "ab"},
    {"GetMid", "StrFunc_GetMid(abcdef#|#2#|#3^|^)", "bcd"},
    {"GetMidFromBelowOne", "StrFunc_GetMid(abcdef#|#-4#|#2^|^)", "ab"},
    {"DelFirst", "StrFunc_DelFirst(abcdef#|#2^|^)", "cdef"},
    {"DelLast", "StrFunc_DelLast(abcdef#|#2^|^)", "abcd"},
    {"DelLastAll", "[StrFunc_DelLast(abc#|#5^|^)]", "[]"},
    {"DelMid", "StrFunc_DelMid(abcdef#|#2#|#3^|^)", "aef"},
    {"DelMidOutside", "StrFunc_DelMid(abc#|#9#|#1^|^)", "abc"},
    {"DelFirstSubStr", "StrFunc_DelFirstSubStr(a-b-c#|#-#|#0^|^)", "ab-c"},
    {"DelLastSubStr", "StrFunc_DelLastSubStr(a-b-c#|#-#|#0^|^)", "a-bc"},
    {"DelFirstNSubStr", "StrFunc_DelFirstNSubStr(a-b-c-d#|#-#|#2#|#0^|^)", "abc-d"},
    {"DelLastNSubStr", "StrFunc_DelLastNSubStr(a-b-c-d#|#-#|#2#|#0^|^)", "a-bcd"},
    {"DelStarting", "StrFunc_DelStartingSubStr(xxXab#|#x#|#1^|^)", "Xab"},
    {"DelStartingIgnoringCase", "StrFunc_DelStartingSubStr(xxXab#|#x#|#0^|^)", "ab"},
    {"DelEnding", "StrFunc_DelEndingSubStr(ab00#|#0#|#0^|^)", "ab"},
    {"DelStartingEndingAll", "[StrFunc_DelStartingEndingSubStr(--#|#-#|#0^|^)]", "[]"},
    {"DelAllJoinedStays", "StrFunc_DelAllSubStr(aabb#|#ab#|#0^|^)", "ab"},
    {"RepFirst", "StrFunc_RepFirst(abcdef#|#2#|#XY^|^)", "XYcdef"},
    {"RepLast", "StrFunc_RepLast(abcdef#|#2#|#XY^|^)", "abcdXY"},
    {"RepMid", "StrFunc_RepMid(abcdef#|#2#|#3#|#XY^|^)", "aXYef"},
    {"RepMidBeforeStart", "StrFunc_RepMid(abc#|#0#|#3#|#XY^|^)", "XYabc"},
    {"RepMidPastEnd", "StrFunc_RepMid(abc#|#7#|#3#|#XY^|^)", "abcXY"},
    {"RepFirstSubStr", "StrFunc_RepFirstSubStr(a.b.c#|#.#|#,#|#0^|^)", "a,b.c"},
    {"RepLastSubStr", "StrFunc_RepLastSubStr(a.b.c#|#.#|#,#|#0^|^)", "a.b,c"},
    {"RepFirstNFindsReplacementAgain", "StrFunc_RepFirstNSubStr(ab#|#a#|#aa#|#3#|#1^|^)", "aaaab"},
    {"RepLastN", "StrFunc_RepLastNSubStr(a.b.c.d#|#.#|#,#|#2#|#0^|^)", "a.b,c,d"},
    {"RepStarting", "StrFunc_RepStartingSubStr(00012#|#0#|# #|#0^|^)", "   12"},
    {"RepEnding", "StrFunc_RepEndingSubStr(12..#|#.#|#!#|#0^|^)", "12!!"},
    {"RepStartingEnding", "StrFunc_RepStartingEndingSubStr(-a-#|#-#|#+#|#0^|^)", "+a+"},
    {"RepAllEmptyReplacement", "StrFunc_RepAllSubStr(a.b.c#|#.#|##|#0^|^)", "abc"},
    {"RepAllCase", "StrFunc_RepAllSubStr(AbaB#|#b#|#_#|#1^|^)", "A_aB"},
    {"RepXml", "StrFunc_RepXMLReservedCharacters(a<b & \"c\" 'd'>^|^)",
     "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;"},
    {"RepFileName", "StrFunc_RepFileNameReservedCharacters(a\\b/c:d*e?f\"g<h>i|j#|#_^|^)", "a_b_c_d_e_f_g_h_i_j"},
    {"AddLeftZeros", "StrFunc_AddLeft(7#|#0#|#3^|^)", "007"},
    {"AddBothOddCopies", "StrFunc_AddBoth(ab#|#*#|#5^|^)", "**ab*"},
    {"AddBothRestOddQ", "StrFunc_AddBoth(ab#|#xy#|#5^|^)", "xyabx"},
    {"AddBothRestEvenQ", "StrFunc_AddBoth(ab#|#xyz#|#4^|^)", "yzab"},
    {"AddRight", "StrFunc_AddRight(ab#|#xyz#|#7^|^)", "abxyzxy"},
    {"AddLeft", "StrFunc_AddLeft(ab#|#xyz#|#7^|^)", "yzxyzab"},
    {"AddLongEnough", "StrFunc_AddLeft(abc#|##|#2^|^)", "abc"},
    {"LowerCyrillic", "StrFunc_LowerCase(СУМА Abc^|^)", "сума abc"},
    {"UpperCyrillic", "StrFunc_UpperCase(сума^|^)", "СУМА"},
    {"Latin", "StrFunc_Latin(Щастие в България, ЖК Юг^|^)", "Shtastie v Bulgaria, ZhK Yug"},
    {"LatinKeepsOtherLetters", "StrFunc_Latin(Abc 12 Ь^|^)", "Abc 12 Y"},
    {"Cyrillic", "StrFunc_Cyrillic(Zhivko ot BULGARIA^|^)", "Живко от България"},
    {"CyrillicPairsInOrder", "StrFunc_Cyrillic(Shop 7^|^)", "Схоп 7"},
    {"PosIgnoringCase", "StrFunc_Pos(Сума#|#УМ#|#0^|^)", "2"},
    {"PosExact", "StrFunc_Pos(Сума#|#УМ#|#1^|^)", "0"},
    {"LengthEmptyList", "StrFunc_Length(^|^)", ""},
    {"LengthCyrillic", "StrFunc_Length(Пример^|^)", "6"},
    {"FirstArgumentEmpty", "[StrFunc_Length(#|#x^|^)]", "[]"},
    {"ExistCountJoined", "StrFunc_ExistCount(aabb#|#ab#|#0^|^)", "2"},
    {"Chr", "StrFunc_CHR(65^|^)", "A"},
    {"ChrAnsiCyrillic", "StrFunc_CHR(192^|^)", "А"},
    {"ChrModulo", "StrFunc_CHR(321^|^)", "A"},
    {"ChrLeadingBlank", "StrFunc_CHR( 65^|^)", "A"},
    {"ChrTrailingBlankFails", "x StrFunc_CHR(65 ^|^) y", "x StrFunc_CHR(65 ^|^) y"},
    {"NameInOtherCase", "strfunc_length(abc^|^)", Err},
    {"UnknownName", "<StrFunc_Nothing(abc^|^)>", "<ВЪЗНИКНАЛА Е ГРЕШКА ПРИ АНАЛИЗИРАНЕ НА ФУНКЦИЯ>"},
    {"BlankBeforeParenthesis", "StrFunc_Length (abc^|^)", Err},
    {"NoTerminatorLosesPrefix", "a StrFunc_Length(abc b", "a Length(abc b"},
    {"Several", "StrFunc_GetFirst(abc#|#1^|^)-StrFunc_GetLast(xyz#|#1^|^)", "a-z"},
    {"FailureKeepsRest", "StrFunc_UpperCase(a^|^) StrFunc_GetFirst(abc#|#x^|^) StrFunc_UpperCase(b^|^)",
     "A StrFunc_GetFirst(abc#|#x^|^) StrFunc_UpperCase(b^|^)"},
    {"MissingNumberFails", "StrFunc_GetFirst(abc^|^)", "StrFunc_GetFirst(abc^|^)"},
    {"EmptyAddFails", "StrFunc_AddLeft(a#|##|#3^|^)", "StrFunc_AddLeft(a#|##|#3^|^)"},
    {"MissingCaseFails", "StrFunc_Pos(abc#|#b^|^)", "StrFunc_Pos(abc#|#b^|^)"},
    {"ResultProcessedAgain", "StrFunc_LowerCase(STRFUNC_LENGTH(ab^|^)", "length(ab"},
    {"Variable", "StrFunc_SetVariable(X#|#StrFunc_UpperCase(abc^|^)%|%)[StrFunc_Length(x^|^)]", "[3]"},
    {"VariableChained",
     "StrFunc_SetVariable(a#|#Иван%|%)StrFunc_SetVariable(b#|#StrFunc_GetFirst(a#|#1^|^).%|%)"
     "StrFunc_AddRight(b#|#_#|#4^|^)",
     "И.__"},
    {"VariableBeforeAssignmentUnknown", "StrFunc_Length(x^|^)StrFunc_SetVariable(x#|#abcd%|%)StrFunc_Length(x^|^)",
     "14"},
    {"EmptyValueRemovesVariable",
     "StrFunc_SetVariable(x#|#ab%|%)StrFunc_SetVariable(x#|#%|%)StrFunc_Length(x^|^)", "1"},
    {"AssignmentWithoutTerminator", "StrFunc_SetVariable(x#|#1 end", "SetVariable(x#|#1 end"},
    {"NestedCallEndsOuterEarly", "StrFunc_UpperCase(StrFunc_GetFirst(ab#|#1^|^)^|^)", Err},
    {"FillBeyondLengthBound", "StrFunc_AddLeft(x#|#ab#|#200000000^|^)", Err},
    {"FillToLargestIntEndsProcessing", "a StrFunc_AddRight(x#|#0#|#2147483647^|^) b StrFunc_Length(abc^|^)",
     "a ВЪЗНИКНАЛА Е ГРЕШКА ПРИ АНАЛИЗИРАНЕ НА ФУНКЦИЯ b StrFunc_Length(abc^|^)"},
    {"FillBothBeyondBound", "StrFunc_AddBoth(x#|#0#|#1000001^|^)", Err},
    {"FillUpToBoundStillWorks",
     "StrFunc_SetVariable(V#|#StrFunc_AddLeft(x#|#0#|#1000000^|^)%|%)StrFunc_Length(V^|^)", "1000000"},
    {"RepeatedReplacementThatGrows", "StrFunc_RepFirstNSubStr(a#|#a#|#aa#|#2000000000#|#1^|^)", Err},
    {"RepeatedReplacementBeyondBound",
     "StrFunc_SetVariable(V#|#StrFunc_AddLeft(x#|#a#|#100000^|^)%|%)"
     "StrFunc_RepStartingSubStr(V#|#a#|#abcdefghijklmnopq#|#1^|^)",
     Err},
};

INSTANTIATE_TEST_SUITE_P(Table, StringFunctions, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lengths make the text reproduce itself: A holds 16 characters and B 13, so filling A with B
// to 29 appends B exactly once. The last call pads those 29 characters with one S to 30, which
// spells the same call again. Without a bound on the processing this would never end.
TEST(StringFunctionBounds, TemplateThatReproducesItselfEnds)
{
  // C is "trFunc_AddLeft(C#|#S#|#30^|^)", so the last call gives itself back.
  const QString self = QStringLiteral(
      "StrFunc_SetVariable(A#|#trFunc_AddLeft(C%|%)StrFunc_SetVariable(B#|##|#S#|#30^|^)%|%)"
      "StrFunc_SetVariable(C#|#StrFunc_AddRight(A#|#B#|#29^|^)%|%)<StrFunc_AddLeft(C#|#S#|#30^|^)>");
  EXPECT_EQ(CheckForStringFunc(self), QStringLiteral("<") + TStrFuncObject::errorText() + QLatin1Char('>'));
  // The same bound in the object: the call raises after giving the error text.
  TStrFuncObject o;
  // The object works in place, so it gets its own copy of the template.
  QString text = self;
  EXPECT_THROW(o.ReplaceStringFuncInPlace(text, true), EStrFuncError);
  EXPECT_EQ(text, QStringLiteral("<") + TStrFuncObject::errorText() + QLatin1Char('>'));
}

TEST(StringFunctionObject, WithoutVariablesAnAssignmentIsAnUnknownCall)
{
  TStrFuncObject o;
  // With false, assignments are not recognised and SetVariable is looked up like an ordinary
  // function name.
  EXPECT_EQ(o.ReplaceStringFunc(QStringLiteral("StrFunc_SetVariable(x#|#1^|^)"), false), TStrFuncObject::errorText());
  // The argument b is not a number. CheckForStringFunc would leave such a call standing in the
  // text, but the object raises.
  EXPECT_THROW(o.ReplaceStringFunc(QStringLiteral("StrFunc_GetFirst(a#|#b^|^)"), true), EStrFuncError);
  o.ReplaceStringFunc(QStringLiteral("StrFunc_SetVariable(Name#|#v%|%)"), true);
  // Variables outlive the call that set them and are listed as name=value, with the name in its
  // original case.
  EXPECT_EQ(o.Variables(), QStringList({QStringLiteral("Name=v")}));
}

// Counts the entries of one menu level without separators; a submenu counts as one entry and is
// not entered.
int countItems(QMenu* m)
{
  int n = 0;
  for (QAction* a : m->actions())
    if (!a->isSeparator())
      ++n;
  return n;
}

TEST(StringFunctionMenu, OnlyNumbersHasSevenItems)
{
  QMenu menu;
  QAction* top = FillStringFuncInPopUp(&menu, true);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text(), QStringLiteral("Обработка на низове"));
  // Seven actions against five countable entries means two separators.
  EXPECT_EQ(top->menu()->actions().size(), 7);
  EXPECT_EQ(countItems(top->menu()), 5);
  EXPECT_EQ(FillStringFuncInPopUp(nullptr, false), nullptr);
}

TEST(StringFunctionMenu, FullMenuAndTemplateInsertion)
{
  // The owner is declared before the menu, so the menu is destroyed first. The edit controls are
  // children of the owner and are deleted with it.
  QWidget owner;
  auto* edit = new QLineEdit(&owner);
  edit->setText(QStringLiteral("ab XX cd"));
  // The selection covers XX, and the inserted template must replace it while leaving the text on
  // both sides alone.
  edit->setSelection(3, 2);
  QMenu menu(&owner);
  SetPopupComponent(&menu, edit);
  QAction* top = FillStringFuncInPopUp(&menu, false);
  const QList<QAction*> groups = top->menu()->actions();
  // Only the first five of the 13 actions are compared by caption; the last one inserts the
  // assignment template.
  ASSERT_EQ(groups.size(), 13);
  QStringList captions;
  for (int i = 0; i < 5; ++i)
    captions << groups[i]->text();
  EXPECT_EQ(captions, QStringList({"Вземи", "Изтрий", "Замени", "Допълни до дължина", "Трансформация"}));
  EXPECT_EQ(countItems(groups[1]->menu()), 11);
  EXPECT_EQ(groups[2]->menu()->actions().size(), 14);

  QAction* first = groups[0]->menu()->actions().at(0);
  EXPECT_EQ(first->text(), QStringLiteral("Първите N символа"));
  first->trigger();
  EXPECT_EQ(edit->text(), QStringLiteral("ab StrFunc_GetFirst(Низ#|#Брой символи^|^) cd"));

  auto* memo = new QPlainTextEdit(&owner);
  // The menu is not rebuilt: the same actions now write to the new component, so the target is
  // looked up when an action is triggered.
  SetPopupComponent(&menu, memo);
  groups.last()->trigger(); // "Запазване на променлива"
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("StrFunc_SetVariable(Име на променливата#|#Стойност%|%)"));
}

TEST(StringFunctionMenu, EveryTemplateNamesAKnownFunction)
{
  // Tags run from 1 to 39 without a gap, and 40 must give an empty template. A function added at
  // the end moves both limits.
  for (int tag = 1; tag <= 39; ++tag) {
    const QString t = TStrFuncObject::TemplateOfTag(tag);
    ASSERT_TRUE(t.startsWith(QLatin1String("StrFunc_"))) << tag;
  }
  EXPECT_TRUE(TStrFuncObject::TemplateOfTag(40).isEmpty());
  // A template is a complete call with sample arguments, so it can be evaluated as it stands.
  EXPECT_EQ(CheckForStringFunc(TStrFuncObject::TemplateOfTag(34)), QStringLiteral("3"));
}

} // namespace
