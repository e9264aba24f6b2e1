/*
 * Runs small programs through TdxfExpressionExplorer and compares their results, error messages,
 * postfix code and kept state with known values. A Host hands the program to SetExpressions,
 * Execute runs it and GetResult gives the value. During a run a word is looked up among the
 * program's variables first, then through OnWordValue if that is set, then as text through
 * OnConvertWord; functions go out through OnFunctionPerforming. Variables and values left on the
 * operand stack outlive a run and even a new program until Reset, so the order of runs on one Host
 * matters. Separate tests cover the older scanner, number conversion and the chain types.
 */
#include "dxfExplorer.h"

#include <QLocale>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrint.h"

namespace {

// A host: words answered from a map of upper-case names, functions Round and Abs
// recorded in the order they are called.
struct Host {
  // The callbacks set in the constructor capture this, so a Host has to stay where it was built
  // for as long as ex may call them.
  TdxfExpressionExplorer ex;
  QMap<QString, QString> words;
  QStringList calls;

  explicit Host(TExpressionScanner scanner = TExpressionScanner::Current)
      : ex(scanner)
  {
    ex.SetDecimalSeparator(QLatin1Char('.'));
    ex.SetFunctionNameList({QStringLiteral("Round"), QStringLiteral("Abs")});
    // A word missing from the map is left as it came. Its own text then has to read as a number,
    // which is how an unknown word ends in EFormulaConvertError.
    ex.OnConvertWord = [this](TdxfExpressionExplorer*, QString& w) {
      if (words.contains(w))
        w = words.value(w);
    };
    // The name arrives in upper case although the functions are registered as Round and Abs. The
    // parameter p is both the argument and the place for the result.
    ex.OnFunctionPerforming = [this](TdxfExpressionExplorer*, const QString& name, double& p) {
      calls.append(name);
      if (name == QLatin1String("ABS"))
        p = std::abs(p);
      else if (name == QLatin1String("ROUND"))
        p = std::round(p);
    };
  }
  // Splits at line feeds so that error messages can count lines. SetExpressions does not clear
  // variables or the operand stack, so a second run on the same Host sees what the first one left.
  double run(const QString& program)
  {
    ex.SetExpressions(program.split(QLatin1Char('\n')));
    ex.Execute();
    return ex.GetResult();
  }
  // Gives the text of an EInvalidFormula. A program that runs through gives a marker instead, so a
  // missing error shows up as a failed text comparison; exceptions of unrelated types pass on to
  // the caller.
  QString error(const QString& program)
  {
    try {
      run(program);
    } catch (const EInvalidFormula& e) {
      return e.message();
    }
    return QStringLiteral("<no error>");
  }
};

// The name becomes part of the test's name, so it has to be unique in the table and hold just
// letters, digits and underscores.
struct ResultCase {
  const char* name;
  const char* program;
  double result;
};

class ProgramResults : public ::testing::TestWithParam<ResultCase> {};

// A new Host for each row keeps one program's variables out of the next. With A = 5, B = 3 and Y =
// 2.25, "a * b - y" is 15 - 2.25 = 12.75.
TEST_P(ProgramResults, OnNewComponent)
{
  Host h;
  h.words = {{"A", "5"}, {"B", "3"}, {"X", "-1.5"}, {"Y", "2.25"}};
  EXPECT_DOUBLE_EQ(h.run(QString::fromUtf8(GetParam().program)), GetParam().result) << GetParam().program;
}

// Some rows settle a choice of rule. In UnaryAfterAssignAndMul the variable x = -5 hides the
// host's X = -1.5, giving 10 and not 3. In NestedIf the ELSE belongs to the inner IF: b > 5 fails
// for 3, so the result is 2. WhileLoop steps 0, 3, 6, 9, 12 and stops at the first value not below
// 10. ResultVariableWins gives 3 because an assigned RESULT goes before the 99 left as a plain
// expression. LongLoopWithinTheBound makes 400000 passes, under the 1000000 at which a loop is
// given up.
const ResultCase resultCases[] = {
    {"MulBeforeAdd", "2 + 3 * 4", 14},
    {"Parentheses", "(2 + 3) * 4", 20},
    {"SubLeftAssoc", "10 - 4 - 3", 3},
    {"DivLeftAssoc", "24 / 4 / 2", 3},
    {"Division", "7 / 2", 3.5},
    {"DecimalNumber", "1.25 * 4", 5},
    {"Words", "a * b - y", 12.75},
    {"UnaryAfterAssignAndMul", "x := -5 Result := x * -2", 10},
    {"UnaryAfterParen", "(-3) * 2", -6},
    {"UnaryWord", "Result := 2 * -a", -10},
    {"MinusAfterMulInCode", "10 - 2 * 3 + 1", 5},
    {"MinusThenComparison", "IF 10 - 2 * 3 > 1 THEN Result := 1 ELSE Result := 2", 1},
    {"IfElseTrue", "IF a > b THEN Result := 1 ELSE Result := 0", 1},
    {"IfElseFalse", "IF a < b THEN Result := 1 ELSE Result := 0", 0},
    {"ComparisonsEqual", "IF a = 5 THEN Result := 1", 1},
    {"ComparisonsNotEqual", "IF a <> 5 THEN Result := 1 ELSE Result := 2", 2},
    {"LessOrEqual", "IF b <= 3 THEN Result := 7", 7},
    {"GreaterOrEqual", "IF b >= 4 THEN Result := 7 ELSE Result := 8", 8},
    {"AndOr", "IF (a > 1) AND (b > 5) OR (a = 5) THEN Result := 1 ELSE Result := 0", 1},
    {"AndFalse", "IF a > 1 AND b > 5 THEN Result := 1 ELSE Result := 0", 0},
    {"NotComparison", "IF NOT a > 1 THEN Result := 1 ELSE Result := 0", 0},
    {"NotNegated", "IF NOT NOT a > 1 THEN Result := 1 ELSE Result := 0", 1},
    {"NestedFunctions", "Round(Abs(x))", 2},
    {"FunctionCaseInsensitive", "ROUND(y) + abs(-2)", 4},
    {"ForLoop", "Result := 0 FOR i := 1 TO 3 DO Result := Result + i", 6},
    {"ForLoopNeverRuns", "Result := 9 FOR i := 5 TO 3 DO Result := 0", 9},
    {"WhileLoop", "n := 0 WHILE n < 10 DO n := n + 3 Result := n", 12},
    {"LongLoopWithinTheBound", "Result := 0 FOR i := 1 TO 400000 DO Result := Result + 2", 800000},
    {"RepeatLoop", "n := 0 REPEAT n := n + 1 UNTIL n >= 4 Result := n", 4},
    {"BeginEnd", "IF a > 0 THEN BEGIN p := 2 q := 3 END Result := p * q", 6},
    {"NestedIf", "IF a > 0 THEN IF b > 5 THEN Result := 1 ELSE Result := 2", 2},
    {"LowerCaseKeywords", "begin if a > 0 then result := 4 end", 4},
    {"ExpressionStatementIsResult", "z := 4 z * 2", 8},
    {"ResultVariableWins", "Result := 3 99", 3},
    {"MultiLine", "p := 2\nq := p * 10\nResult := q + 1", 21},
};

INSTANTIATE_TEST_SUITE_P(Table, ProgramResults, ::testing::ValuesIn(resultCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  const char* program;
  const char* message;
};

class ProgramErrors : public ::testing::TestWithParam<ErrorCase> {};

// The whole message is compared, with its line prefix and any trailing blank, so a change of
// wording in the explorer has to be made here too.
TEST_P(ProgramErrors, Message)
{
  Host h;
  EXPECT_EQ(h.error(QString::fromUtf8(GetParam().program)), QString::fromUtf8(GetParam().message));
}

// A minus is refused at the start of a program and after another minus, though it is accepted
// after := and *. The $ in some messages is the mark for the end of the program, as in
// MissingOperand, where it stands in the operand's place. EndlessFor sets i back to 1 in each
// pass, so the counter steps to 2 and stays below 4 until the bound ends it. In a nested loop the
// message quotes the inner loop that ran away and the line where that loop begins, not the outer
// one.
const ErrorCase errorCases[] = {
    {"MinusAfterMinus", "1 - -2", "Line 1: Symbol - not expected "},
    {"MinusAtStart", "-5", "Line 1: Symbol - not expected "},
    {"StrayCharacterLineTwo", "a := 1\nb := #", "Line 2: Inadmissiblis numeral #"},
    {"OperandExpected", "a := 5 *-)", "Line 1: The operand is expected"},
    {"ConditionAsStatement", "a > 1", "Line 1: \"$\" - Syntactic error "},
    {"ComparisonAsOperand", "Result := (1 < 2) + 1", "Line 1: Symbol + not expected "},
    {"UnknownOperatorRun", "IF a => 1 THEN b := 1", "Line 1: "},
    {"NegativeWrittenByUser", "NEGATIVE", "Line 1: "},
    {"MissingOperand", "Result := 2 *", "Line 1: Symbol $ not expected "},
    {"SyntacticError", "IF a > 1 THEN ELSE b := 1", "Line 1: Symbol ELSE not expected "},
    {"AssignmentInParentheses", "(a := 1)", "Line 1: \"$\" - Syntactic error "},
    {"UnclosedParenthesis", "x := (1 + 2", "Line 1: \"$\" - Syntactic error "},
    {"ThirdLine", "a := 1\nb := 2\nc := )", "Line 3: Symbol ) not expected "},
    {"EndlessFor", "FOR i := 1 TO 4 DO i := 1",
     "Line 1: Цикълът \"FOR i := 1 TO 4 DO i := 1\" не завършва след 1000000 повторения."},
    {"EndlessWhileOnLineTwo", "a := 1\n  WHILE a > 0 DO a := a + 1",
     "Line 2: Цикълът \"WHILE a > 0 DO a := a + 1\" не завършва след 1000000 повторения."},
    {"EndlessRepeatInsideAFiniteLoop", "FOR j := 1 TO 2 DO\nREPEAT b := 1 UNTIL b > 1",
     "Line 2: Цикълът \"REPEAT b := 1 UNTIL b > 1\" не завършва след 1000000 повторения."},
};

INSTANTIATE_TEST_SUITE_P(Table, ProgramErrors, ::testing::ValuesIn(errorCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CodeCase {
  const char* name;
  const char* program;
  const char* code;
};

class TranslatedCode : public ::testing::TestWithParam<CodeCase> {};

// The postfix code is there after SetExpressions without a run, so no words have to be supplied.
// Blanks are collapsed by simplified() because the expected texts leave the exact spacing open.
TEST_P(TranslatedCode, Postfix)
{
  Host h;
  h.ex.SetExpressions({QString::fromUtf8(GetParam().program)});
  EXPECT_EQ(h.ex.GetTranslated().simplified(), QString::fromUtf8(GetParam().code));
}

// Operands come before their operator. "DO n" marks a place, "TO n" jumps to it, and "IF n" jumps
// to it when the condition is false. In IfElse a false a > b goes to DO 1, the ELSE part, while a
// true one runs r := 1 and skips that part with TO 2. The For row sets i to 1, takes 1 off and
// adds it again at DO 1, so the step and the test i <= n share one place at the top; n is read
// anew in each pass.
const CodeCase codeCases[] = {
    {"Precedence", "2 + 3 * 4", "2 3 4 * +"},
    {"Assignment", "x := -5", "x 5 NEGATIVE :="},
    {"Function", "round(abs(x))", "x ABS ROUND"},
    {"IfElse", "IF a > b THEN r := 1 ELSE r := 0", "a b > IF 1 r 1 := TO 2 DO 1 r 0 := DO 2"},
    {"While", "WHILE a < 3 DO a := a + 1", "DO 1 a 3 < IF 2 a a 1 + := TO 1 DO 2"},
    {"Repeat", "REPEAT a := a + 1 UNTIL a = 3", "DO 1 a a 1 + := a 3 = IF 1"},
    {"For", "FOR i := 1 TO n DO s := s + i",
     "i 1 :=i i 1 - := DO 1 i i 1 +:= i n <= IF 2 s s i + := TO 1 DO 2"},
};

INSTANTIATE_TEST_SUITE_P(Table, TranslatedCode, ::testing::ValuesIn(codeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// RESULT is a variable like the others and stays between runs. A program that assigns it on one
// branch only therefore reports the earlier value when the other branch is taken.
TEST(ExpressionExplorer, IfWithoutElseKeepsResultFromEarlierRun)
{
  Host h;
  h.words = {{"A", "2"}, {"B", "1"}};
  h.ex.SetExpressions({QStringLiteral("IF a > b THEN Result := 1 ELSE Result := 0")});
  for (int i = 0; i < 2; ++i) {
    h.ex.Execute();
    EXPECT_EQ(h.ex.GetResult(), 1);
  }
  // Words are asked for again in each run, so a change in the map takes effect without another
  // SetExpressions.
  h.words[QStringLiteral("A")] = QStringLiteral("0");
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 0);

  h.words[QStringLiteral("A")] = QStringLiteral("2");
  h.ex.SetExpressions({QStringLiteral("IF a > b THEN Result := 1")});
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 1);
  h.words[QStringLiteral("A")] = QStringLiteral("0");
  // With A = 0 and B = 1 the condition fails and nothing is assigned, so the 1 from the run before
  // is still in RESULT.
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 1) << "RESULT assigned in an earlier run stays the result";
}

// The result is the top value of the stack when RESULT is not assigned, and values below it stay.
// The IF programs push nothing because 0 > 1 is false, so they bring up what an earlier run left,
// and 0 once the stack is empty.
TEST(ExpressionExplorer, ValuesLeftOnStackSurviveUntilReset)
{
  Host h;
  EXPECT_EQ(h.run(QStringLiteral("1 2")), 2); // leaves 1 on the operand stack
  EXPECT_EQ(h.run(QStringLiteral("IF 0 > 1 THEN 5")), 1);
  EXPECT_EQ(h.run(QStringLiteral("IF 0 > 1 THEN 5")), 0);

  h.run(QStringLiteral("7 8"));
  // Reset drops the 7 left by the run above but keeps the translated program, so Execute can
  // follow at once and leaves a single 7. Had the first 7 survived, the last check would find it
  // instead of 0.
  h.ex.Reset();
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 8);
  h.ex.SetExpressions({QStringLiteral("IF 0 > 1 THEN 5")});
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 7);
  h.ex.Reset();
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 0);
}

// Operands waiting deeper than the stack's first size, in one run and left
// over from run to run.
TEST(ExpressionExplorer, DeepOperandStacksKeepEveryValue)
{
  Host h;
  QString nested = QStringLiteral("1");
  double sum = 1;
  for (int i = 2; i <= 60; ++i) {
    // Builds "2 - (1)", then "3 - (2 - (1))" and so on, so 60 operands wait before the first
    // subtraction. The loop keeps the expected value beside it: 1, 2, 2, 3, up to 30 for i = 60.
    nested = QStringLiteral("%1 - (%2").arg(i).arg(nested) + QLatin1Char(')');
    sum = i - sum;
  }
  EXPECT_EQ(h.run(nested), sum) << nested.toStdString();
  h.ex.Reset();
  h.words = {{"A", "0"}};
  // Run k raises a to k, then pushes a + 0 and a. The upper value is the result and the lower one
  // stays, so after 40 runs the stack holds 1 to 40. The word A = 0 is used just once, before the
  // variable exists.
  h.ex.SetExpressions({QStringLiteral("a := a + 1 a + 0 a")});
  for (int run = 1; run <= 40; ++run) { // each run leaves its count on the stack
    h.ex.Execute();
    EXPECT_EQ(h.ex.GetResult(), run);
  }
  h.ex.SetExpressions({QStringLiteral("IF 0 > 1 THEN 5")});
  for (int run = 40; run >= 1; --run) { // takes them back, the last left first
    h.ex.Execute();
    EXPECT_EQ(h.ex.GetResult(), run);
  }
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 0) << "the stack is empty again";
}

// The FOR counter ends one past its limit because it is stepped before the test: 1 TO 3 leaves i =
// 4. The next program reads that i without assigning it and gets 4 * 2 = 8. Names are found in
// either case.
TEST(ExpressionExplorer, VariablesPersistAcrossRunsAndTranslationsUntilReset)
{
  Host h;
  h.run(QStringLiteral("Result := 0 FOR i := 1 TO 3 DO Result := Result + i"));
  EXPECT_TRUE(h.ex.VariableIsPresent(QStringLiteral("i")));
  EXPECT_EQ(h.ex.VariableByName(QStringLiteral("I")), 4);
  EXPECT_EQ(h.run(QStringLiteral("Result := i * 2")), 8);
}

// The first run finds no variable and takes COUNTER = 0 from the host; later runs read the
// variable, giving 1, 2, 3. The second program still sees 3.
TEST(ExpressionExplorer, CounterGrowsFromRunToRun)
{
  Host h;
  h.words = {{"COUNTER", "0"}};
  h.ex.SetExpressions({QStringLiteral("counter := counter + 1 Result := counter")});
  h.ex.Execute();
  h.ex.Execute();
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 3);
  h.ex.SetExpressions({QStringLiteral("Result := counter * 10")});
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 30);
  h.ex.Reset();
  EXPECT_FALSE(h.ex.VariableIsPresent(QStringLiteral("counter")));
  EXPECT_FALSE(h.ex.VariableIsPresent(QStringLiteral("result")));
  // With the variable gone the word comes from the host again, so the result is 0 * 10.
  h.ex.Execute();
  EXPECT_EQ(h.ex.GetResult(), 0);
}

// Rounding -2.6 first and then taking the absolute value would give 3 as well, so only the
// recorded calls prove the order.
TEST(ExpressionExplorer, FunctionsAreCalledInnerFirst)
{
  Host h;
  h.words = {{"X", "-2.6"}};
  EXPECT_EQ(h.run(QStringLiteral("Round(Abs(x))")), 3);
  EXPECT_EQ(h.calls, QStringList({"ABS", "ROUND"}));
}

// An empty program is accepted by SetExpressions and gives empty code; the error is raised by
// Execute.
TEST(ExpressionExplorer, EmptyProgramTranslatesButDoesNotRun)
{
  Host h;
  h.ex.SetExpressions({});
  EXPECT_EQ(h.ex.GetTranslated(), QString());
  try {
    h.ex.Execute();
    FAIL() << "no error";
  } catch (const EInvalidFormula& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Line 1: The program is empty"));
  }
}

// The same Host is used after each failure, so a run that threw must not keep the next program
// from starting. An exception from a host callback comes through with its own type.
TEST(ExpressionExplorer, RunFailuresReachTheCaller)
{
  Host h;
  EXPECT_THROW(h.run(QStringLiteral("unknownword + 1")), EFormulaConvertError);
  EXPECT_THROW(h.run(QStringLiteral("1 / 0")), EFormulaZeroDivide);
  h.ex.OnConvertWord = [](TdxfExpressionExplorer*, QString&) { throw std::runtime_error("host"); };
  EXPECT_THROW(h.run(QStringLiteral("field * 2")), std::runtime_error);
}

// The separator applies both to numbers in the program and to texts from the host: with a comma,
// "1,5" times 2,5 is 3.75 and "1.5" is refused.
TEST(ExpressionExplorer, DecimalPointIsTheComponentsOwnAndLeavesTheLocaleAlone)
{
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
  {
    Host h;
    h.ex.SetDecimalSeparator(QLatin1Char(','));
    h.words = {{"A", "1,5"}};
    EXPECT_DOUBLE_EQ(h.run(QStringLiteral("a * 2,5")), 3.75);
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    h.words = {{"A", "1.5"}};
    EXPECT_THROW(h.run(QStringLiteral("a * 2")), EFormulaConvertError);
    h.ex.SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_DOUBLE_EQ(h.run(QStringLiteral("a * 2.5")), 3.75);
  }
  // The default locale is shared by the whole process, so it is put back for the tests that
  // follow. The checks above use EXPECT, which goes on after a failed comparison and so still
  // reaches this line.
  QLocale::setDefault(saved);
}

// The value is looked at only when ok is true; for texts that must be refused it is a filler.
struct NumberCase {
  const char* text;
  bool ok;
  double value;
};

class NumberTexts : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTexts, Convert)
{
  const QString text = QString::fromUtf8(GetParam().text);
  if (GetParam().ok)
    EXPECT_DOUBLE_EQ(FormulaTextToFloat(text, QLatin1Char('.')), GetParam().value);
  else
    EXPECT_THROW(FormulaTextToFloat(text, QLatin1Char('.')), EFormulaConvertError);
}

// Blanks around the number, a leading sign, an exponent and a missing digit group on one side of
// the point are accepted. A lone point, an exponent without digits and empty text are refused.
const NumberCase numberCases[] = {{"12", true, 12},      {" -3.5 ", true, -3.5}, {"+2", true, 2},
                                  {"1e3", true, 1000},   {".5", true, 0.5},      {"5.", true, 5},
                                  {"", false, 0},        {".", false, 0},        {"1.2.3", false, 0},
                                  {"abc", false, 0},     {"1e", false, 0},       {"-x", false, 0}};

// Tests are named by row number, as in Case0Ok, because texts such as ".5" or "-x" are not valid
// in a test name.
INSTANTIATE_TEST_SUITE_P(Table, NumberTexts, ::testing::ValuesIn(numberCases), [](const auto& info) {
  return "Case" + std::to_string(info.index) + (info.param.ok ? "Ok" : "Fails");
});

// Blanks inside the text go too, not just those at the ends, together with tabs and line ends. The
// Cyrillic letter is already upper case, so the check shows only that it is kept.
TEST(ExpressionExplorer, GetUpperCaseDropsBlanksAndUppersAscii)
{
  EXPECT_EQ(GetUpperCase(QStringLiteral(" a b\tc\r\nЖz_1 ")), QStringLiteral("ABCЖZ_1"));
}

// The older scanner of the reports library.
TEST(ReportsLibraryScanner, MinusJoinsTheNextToken)
{
  // This scanner makes "-2" one number after * or an opening parenthesis, so the code holds -2
  // where the current scanner writes 2 NEGATIVE. A minus between operands still subtracts: 10 - 6
  // + 1 = 5.
  Host h(TExpressionScanner::ReportsLibrary);
  h.words = {{"A", "4"}};
  EXPECT_EQ(h.run(QStringLiteral("Result := 3 * -2")), -6);
  EXPECT_EQ(h.run(QStringLiteral("Result := (-2) * a")), -8);
  EXPECT_EQ(h.ex.GetTranslated().simplified(), QStringLiteral("Result -2 a * :="));
  // h already has RESULT = -8 as a variable, which would hide the value of a plain expression, so
  // that one needs a new Host.
  Host fresh(TExpressionScanner::ReportsLibrary);
  EXPECT_EQ(fresh.run(QStringLiteral("10 - 2 * 3 + 1")), 5);
  // The minus joins the name as well, and the joined "-a" is neither a word of the map nor a
  // number.
  EXPECT_THROW(h.run(QStringLiteral("Result := 3 * -a")), EFormulaConvertError);
}

// After := a minus is refused here, unlike with the current scanner. NEGATIVE is an ordinary word
// here, so the host's 3 gives 6, while the current scanner rejects it in a program.
TEST(ReportsLibraryScanner, Messages)
{
  Host h(TExpressionScanner::ReportsLibrary);
  EXPECT_EQ(h.error(QStringLiteral("x := -5")), QStringLiteral("Line 1: Sumbol - not expected "));
  EXPECT_EQ(h.error(QStringLiteral("x := 3 * -")), QStringLiteral("Line 1: The minus is not expected"));
  h.words = {{"NEGATIVE", "3"}};
  EXPECT_EQ(h.run(QStringLiteral("NEGATIVE * 2")), 6);
}

} // namespace

namespace {

// Reading past what is there gives a neutral value and no exception: 0 from an empty number stack
// or for an unknown name, empty text from an empty name stack or for position 5 of a one-entry
// chain.
TEST(Chains, StackAndNamedValues)
{
  TStackOfFloat values;
  EXPECT_EQ(values.Pop(), 0); // empty chain gives 0
  values.Push(1.5);
  values.Push(2.5);
  EXPECT_EQ(values.GetTopV(), 2.5);
  EXPECT_EQ(values.Pop(), 2.5);
  EXPECT_EQ(values.GetCount(), 1);

  TChain vars;
  vars.SetValue(QStringLiteral("X"), 3);
  vars.SetValue(QStringLiteral("x"), 4); // found by the upper-cased name
  EXPECT_EQ(vars.GetCount(), 1);
  EXPECT_TRUE(vars.IsPresent(QStringLiteral("x")));
  EXPECT_EQ(vars.GetValue(QStringLiteral("x")), 4);
  EXPECT_EQ(vars.GetValue(QStringLiteral("y")), 0);
  EXPECT_EQ(vars.GetName(5), QString());

  TStringStack names;
  EXPECT_EQ(names.Pop(), QString());
  names.Push(QStringLiteral("$"));
  names.Push(QStringLiteral("DO 1 "));
  EXPECT_EQ(names.GetTop(), QStringLiteral("DO 1 "));
  names.Clear();
  EXPECT_EQ(names.GetCount(), 0);
}

} // namespace

namespace {

// A host that has some words as numbers: those come through the numeric
// path, the rest through the text callback, variables before either.
TEST(NumericWords, NumbersFirstTextForTheRestVariablesBeforeBoth)
{
  Host h;
  QMap<QString, double> numbers{{QStringLiteral("A"), 2.5}, {QStringLiteral("B"), -4}, {QStringLiteral("C"), 0.1}};
  QStringList asked;
  QList<int> indexes;
  // Returning true means v holds the value; false sends the same word on to OnConvertWord. The
  // index is a number for the word from 0 up to WordCount() - 1.
  h.ex.OnWordValue = [&](TdxfExpressionExplorer* sender, int index, const QString& word, double& v) {
    EXPECT_EQ(sender, &h.ex);
    asked << word;
    indexes << index;
    if (!numbers.contains(word))
      return false;
    v = numbers.value(word);
    return true;
  };
  h.words = {{"D", "3"}};
  EXPECT_DOUBLE_EQ(h.run(QStringLiteral("a + b * 2 - c / 4 + d * 3")), 2.5 - 8 - 0.025 + 9);
  // Sorted because the order in which words are asked for is not part of what is checked. Four
  // entries for four words also show that no word was asked for twice.
  asked.sort();
  EXPECT_EQ(asked, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
  for (int i : indexes) {
    EXPECT_GE(i, 0);
    EXPECT_LT(i, h.ex.WordCount());
  }
  EXPECT_EQ(QSet<int>(indexes.begin(), indexes.end()).size(), 4) << "one index per word";
  asked.clear();
  // The assignment makes a variable of a, so its 10 hides the host's 2.5 and the result is 10 - 4
  // = 6.
  EXPECT_DOUBLE_EQ(h.run(QStringLiteral("a := 10\nResult := a + b")), 6);
  EXPECT_EQ(asked, QStringList{QStringLiteral("B")}) << "a variable is not asked for";
  EXPECT_DOUBLE_EQ(h.ex.ConvertWordToValue(QStringLiteral("c")), 0.1);
  EXPECT_DOUBLE_EQ(h.ex.ConvertWordToValue(QStringLiteral("D")), 3) << "declined: the text callback";
  h.words.clear();
  // A is still the variable 10 from the program above, so the failure comes from E, which neither
  // callback can supply.
  EXPECT_THROW(h.run(QStringLiteral("a + e")), EFormulaConvertError) << "declined and no text: as before";
}

// Shortest texts read back to the very same double, so the two paths can be compared exactly and
// not just nearly.
TEST(NumericWords, SameResultsAsTheTextPathOverManyRows)
{
  // The same program over rows of values, once with numbers and once with
  // their shortest texts.
  Host numeric, text;
  const QString program = QStringLiteral("IF (a + b * 2 - c / 4 > 10) AND (d < 5) THEN Result := a + d * 3 ELSE Result := a / 3");
  double row[4] = {0, 0, 0, 0};
  numeric.ex.OnWordValue = [&row](TdxfExpressionExplorer*, int, const QString& w, double& v) {
    // The first letter picks the column, A to D for 0 to 3. A word in the program beginning with
    // another letter would read outside row.
    v = row[w.at(0).unicode() - u'A'];
    return true;
  };
  text.ex.OnConvertWord = [&row](TdxfExpressionExplorer*, QString& w) {
    w = QString::number(row[w.at(0).unicode() - u'A'], 'g', QLocale::FloatingPointShortest);
  };
  numeric.ex.SetExpressions({program});
  text.ex.SetExpressions({program});
  // The cycle lengths 17, 13, 7 and 9 share no factor, so no row repeats within 500. Both branches
  // are reached: row 0 gives 0 + 1 - 0 = 1 and goes to ELSE, row 12 gives well over 10 with d = 1
  // and goes to THEN.
  for (int i = 0; i < 500; ++i) {
    row[0] = (i % 17) * 1.1;
    row[1] = (i % 13) + 0.5;
    row[2] = (i % 7) / 3.0;
    row[3] = (i % 9) - 2;
    // Without Reset the RESULT of the row before would stay as a variable; the translated program
    // is kept.
    numeric.ex.Reset();
    numeric.ex.Execute();
    text.ex.Reset();
    text.ex.Execute();
    ASSERT_EQ(numeric.ex.GetResult(), text.ex.GetResult()) << i;
  }
}

} // namespace
