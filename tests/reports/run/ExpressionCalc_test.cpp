/*
 * Checks how formulas held in fields of a structure table are calculated row by row over an input
 * table, and what happens when a formula cannot be run. The fixture fills both tables; Calculate
 * then returns a new table that holds the input's fields and the calculated ones, or null when
 * there is nothing to calculate. Numeric formulas, text templates and references to the previous
 * row go through that path. The later tests call the evaluator, the reference clean-up and the
 * in-place calculation of grouped columns directly. Quiet mode, its message text, the clock and
 * the call context are global state, so tests put back what they change.
 */
#include "ExpressionCalc.h"
#include "dxfExplorer.h"
#include "GlobalUClock.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "ReportCallContext.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>

namespace ExpressionCalcTest {

// An input table of float columns and a structure: "RecID", the input's
// columns and one calculated field per formula.
class CalculatedFields : public ::testing::Test {
protected:
  void SetUp() override
  {
    QuietProcessing = true;
    // Messages collect in a global string that some tests compare whole, so text left by an
    // earlier test would fail them.
    QuietProcessingMessage.clear();
    structure_.addField(QStringLiteral("RecID"), FieldType::AutoInc);
  }
  void TearDown() override
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    // An invalid date-time takes away the fixed clock some tests set, so that it does not reach
    // the next test.
    SetQorNow(QDateTime());
  }
  // Call it once and before calculated(): the columns must exist before open(). Values go in by
  // position, which fits input_ but not structure_, where RecID shifts every index by one. A row
  // shorter than names leaves its last fields unset.
  void input(const QStringList& names, const std::vector<std::vector<double>>& rows)
  {
    for (const QString& name : names) {
      input_.addField(name, FieldType::Float);
      structure_.addField(name, FieldType::Float);
    }
    input_.open();
    for (const auto& values : rows) {
      input_.append();
      for (std::size_t i = 0; i < values.size(); ++i)
        input_.field(int(i))->setAsFloat(values[i]);
      input_.post();
    }
  }
  Field* calculated(const QString& name, FieldType type, const QString& formula, int size = 0)
  {
    Field* f = structure_.addField(name, type, size);
    // The formula travels in constraintMessage; Calculate reads it from there.
    f->constraintMessage = formula;
    return f;
  }
  // The values of the field by row.
  QVariantList column(const QString& name)
  {
    // Each call runs the whole calculation again and replaces result_, so Field pointers taken
    // from an earlier result are no longer valid.
    result_ = calc_.Calculate(input_, structure_);
    EXPECT_NE(result_, nullptr);
    QVariantList values;
    // EXPECT_NE does not stop the test, so a null result has to leave here before it is used.
    if (!result_)
      return values;
    Field* f = result_->fieldByName(name);
    for (result_->first(); !result_->eof(); result_->next())
      values << f->value();
    return values;
  }
  MemDataSet input_, structure_;
  TExpressionCalc calc_;
  std::unique_ptr<TDoublememTable> result_;
};

TEST_F(CalculatedFields, NumbersFromTheCurrentRow)
{
  // The products 4.5 and 6.5 are exact in binary, so the checks below see the rounding rule alone:
  // 4 and 6 in an Integer field, 5 and 7 through ROUND.
  input({QStringLiteral("A"), QStringLiteral("B")}, {{1.5, 3}, {2, 3.25}});
  calculated(QStringLiteral("Product"), FieldType::Float, QStringLiteral("F.A.F*F.B.F"));
  calculated(QStringLiteral("Whole"), FieldType::Integer, QStringLiteral("F.A.F*F.B.F"));
  calculated(QStringLiteral("Rounded"), FieldType::Float, QStringLiteral("ROUND(F.A.F*F.B.F)"));
  // An unknown field counts as 0 in a numeric formula, hence 0 + 1 on both rows.
  calculated(QStringLiteral("Missing"), FieldType::Float, QStringLiteral("F.Missing.F + 1"));
  calculated(QStringLiteral("Blank"), FieldType::Float, QStringLiteral(" "));
  Field* nr = calculated(QStringLiteral("Nr"), FieldType::Integer, QStringLiteral("F.A.F"));
  // This attributeSet value marks a row-number field; its formula is there to show that it is
  // ignored.
  nr->attributeSet = QStringLiteral("1");
  EXPECT_EQ(column(QStringLiteral("Product")), (QVariantList{4.5, 6.5}));
  EXPECT_EQ(column(QStringLiteral("Whole")), (QVariantList{4, 6})) << "halves to even";
  EXPECT_EQ(column(QStringLiteral("Rounded")), (QVariantList{5.0, 7.0})) << "Round sends halves away from zero";
  EXPECT_EQ(column(QStringLiteral("Missing")), (QVariantList{1.0, 1.0}));
  EXPECT_EQ(column(QStringLiteral("Blank")), (QVariantList{QVariant(), QVariant()})) << "a blank carrier is no formula";
  EXPECT_EQ(column(QStringLiteral("Nr")), (QVariantList{QVariant(), QVariant()})) << "row-number fields are not calculated";
  EXPECT_EQ(column(QStringLiteral("A")), (QVariantList{1.5, 2.0}));
  EXPECT_EQ(column(QStringLiteral("RecID")), (QVariantList{1, 2}));
  EXPECT_EQ(result_->field(0)->fieldName(), QStringLiteral("A")) << "the input's fields first";
}

// FB reads the previous row, and an empty one before the first. FB.Total names the calculated
// field itself, so it accumulates: 5, 5 + 7, 12 + 1. FB.Fee names an input column, so only two
// neighbours are added: 2 + 0, 3 + 2, 0 + 3.
TEST_F(CalculatedFields, PreviousRowValues)
{
  input({QStringLiteral("Amount"), QStringLiteral("Fee")}, {{5, 2}, {7, 3}, {1, 0}});
  calculated(QStringLiteral("Total"), FieldType::Float, QStringLiteral("F.Amount.F+FB.Total"));
  calculated(QStringLiteral("Fees"), FieldType::Float, QStringLiteral("F.Fee.F+FB.Fee"));
  EXPECT_EQ(column(QStringLiteral("Total")), (QVariantList{5.0, 12.0, 13.0}));
  EXPECT_EQ(column(QStringLiteral("Fees")), (QVariantList{2.0, 5.0, 3.0}));
}

// On the second row -1 > 0 fails and Result is not assigned, so the 5 of the first row remains.
TEST_F(CalculatedFields, AnIfWithoutElseKeepsThePreviousRowsResult)
{
  input({QStringLiteral("A")}, {{5}, {-1}, {2}});
  calculated(QStringLiteral("Positive"), FieldType::Float, QStringLiteral("IF F.A.F > 0 THEN Result := F.A.F"));
  EXPECT_EQ(column(QStringLiteral("Positive")), (QVariantList{5.0, 5.0, 2.0}));
}

TEST_F(CalculatedFields, WordsOfTheCallAndDates)
{
  SetQorNow(QDateTime(QDate(2026, 3, 17), QTime(9, 30)));
  // CallContext() gives access to shared state, restored on the last line. Keep the checks in
  // between as EXPECT: a failing ASSERT would return before the restore.
  const ReportCallContext saved = CallContext();
  CallContext().FromDate = 46082; // 01.03.2026
  CallContext().ToDate = 46112;   // 31.03.2026
  input({QStringLiteral("A")}, {{1}});
  // The words are found in any letter case: 46112 - 46082 = 30.
  calculated(QStringLiteral("Days"), FieldType::Integer, QStringLiteral("todate - FROMDATE"));
  // DD(NOW) is 17, MM(1) is the December of day 1, and YY of a number outside the dates is 0.
  calculated(QStringLiteral("Day"), FieldType::Integer, QStringLiteral("DD(NOW) + MM(F.A.F) + YY(-1000000)"));
  calculated(QStringLiteral("Today"), FieldType::DateTime, QStringLiteral("NOW"));
  EXPECT_EQ(column(QStringLiteral("Days")), QVariantList{30});
  EXPECT_EQ(column(QStringLiteral("Day")), QVariantList{17 + 12}) << "day 1 is 31.12.1899; no date gives 0";
  EXPECT_EQ(result_->fieldByName(QStringLiteral("Today"))->asDateTime().date(), QDate(2026, 3, 17));
  CallContext() = saved;
}

TEST_F(CalculatedFields, TextTemplates)
{
  SetQorNow(QDateTime(QDate(2026, 3, 17), QTime(9, 30)));
  input({QStringLiteral("Number")}, {{12}, {7}});
  Field* nr = calculated(QStringLiteral("Nr"), FieldType::String, QStringLiteral("Nr F.Number.F from NOW"), 40);
  // The display width, not the field size of 40, cuts the text: "Nr 12 from 1" is exactly 12
  // characters of the longer line.
  nr->setDisplayWidth(12);
  // In a text an unknown reference stays as written, where a numeric formula takes it as 0. Only
  // the first line of the template reaches the value.
  Field* wide = calculated(QStringLiteral("Wide"), FieldType::String,
                           QStringLiteral("F.Missing.F; F.Number.F after FB.Number.F\nsecond line"), 60);
  wide->setDisplayWidth(60);
  EXPECT_EQ(column(QStringLiteral("Nr")), (QVariantList{QStringLiteral("Nr 12 from 1"), QStringLiteral("Nr 7 from 17")}));
  EXPECT_EQ(column(QStringLiteral("Wide")),
            (QVariantList{QStringLiteral("F.Missing.F; 12 after "), QStringLiteral("F.Missing.F; 7 after 12")}))
      << "the first row reads an empty previous row";
}

TEST_F(CalculatedFields, AFormulaTheInterpreterRejectsStopsTheRun)
{
  input({QStringLiteral("A")}, {{1}});
  calculated(QStringLiteral("Bad"), FieldType::Float, QStringLiteral("F.A.F + -2"));
  EXPECT_THROW(calc_.Calculate(input_, structure_), EAbortQor);
  EXPECT_EQ(QuietProcessingMessage.trimmed(), QStringLiteral("Възникнала е грешка при опит за интерпретиране на израза "
                                                   "\"F.A.F + -2\"\rВид на гешката \"Line 1: Sumbol - not expected \""))
      << QuietProcessingMessage.toStdString();
  // The current-row state must be cleared on the way out of an exception too.
  EXPECT_EQ(calc_.Current(), nullptr);
}

// A loop that leaves values behind on one row does not hand them to the next
// row, where the loop runs no round.
TEST_F(CalculatedFields, EveryRowStartsWithAnEmptyOperandStack)
{
  // The first row leaves 5 on the stack three times; the second runs no round and must give 0, not
  // a leftover 5.
  input({QStringLiteral("A"), QStringLiteral("N")}, {{5, 3}, {7, 0}});
  calculated(QStringLiteral("Last"), FieldType::Float, QStringLiteral("FOR I := 1 TO F.N.F DO F.A.F"));
  EXPECT_EQ(column(QStringLiteral("Last")), (QVariantList{5.0, 0.0}));
}

// The first loop that does not end stops the run with the interpreter's
// message, instead of giving 0 and starting over on the next row.
TEST_F(CalculatedFields, ALoopThatDoesNotEndStopsTheRunWithItsMessage)
{
  input({QStringLiteral("A")}, {{1}, {1}, {1}});
  // The body only computes a value and never changes A, so the condition stays true. With three
  // such rows, a message count of 1 shows that the run ended at the first.
  calculated(QStringLiteral("Down"), FieldType::Float, QStringLiteral("WHILE F.A.F > 0 DO F.A.F - 1"));
  EXPECT_THROW(calc_.Calculate(input_, structure_), EAbortQor);
  EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("Цикълът")), 1) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("не завършва"))) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Down"))) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(calc_.Current(), nullptr);
}

// Values a program leaves on its stack are dropped before the next run: the
// heap stays where it was however many rows run.
TEST(CalculatedFieldMemory, ValuesLeftByAProgramDoNotPileUpOverTheRows)
{
  TExpressionCalc calc;
  TdxfExpressionExplorer interpreter(TExpressionScanner::ReportsLibrary);
  calc.SetUpInterpreter(interpreter);
  interpreter.SetExpressions({QStringLiteral("FOR I := 1 TO 1000 DO 5")});
  MemDataSet owner;
  Field* f = owner.addField(QStringLiteral("X"), FieldType::Float);
  // Measured after the interpreter has its program, so only growth caused by the runs counts. The
  // peak is followed on each row, since a final reading would miss memory released late.
  const std::size_t before = mallinfo2().uordblks;
  std::size_t peak = before;
  for (int row = 0; row < 4000; ++row) {
    ASSERT_EQ(calc.EvaluateNumber(&interpreter, *f), 5.0);
    peak = std::max(peak, std::size_t(mallinfo2().uordblks));
  }
  EXPECT_LT(peak - before, std::size_t(4) << 20) << "4000 rows of 1000 values each would hold about 64 MB";
}

TEST_F(CalculatedFields, WithoutCalculatedFieldsTheInputStands)
{
  input({QStringLiteral("A")}, {{1}});
  calculated(QStringLiteral("Blank"), FieldType::Float, QStringLiteral("  "));
  // Called directly because column() reports a null result as a failure.
  EXPECT_EQ(calc_.Calculate(input_, structure_), nullptr);
}

TEST(ReferenceEnds, TheClosingDotFGoesThePrefixesStay)
{
  // A ".F" right after a prefix F or FB stays; any other goes. In "F.F.F" the first follows the
  // prefix and stays, while the second closes a field named F. In "XF.Fee" the F before the dot
  // belongs to XF, so ".F" goes even inside a word.
  const std::pair<const char*, const char*> cases[] = {
      {"F.Amount.F", "F.Amount"},     {"F.Fee.F", "F.Fee"},         {"F.Fee.F+FB.Fee", "F.Fee+FB.Fee"},
      {"FB.Fee.F", "FB.Fee"},         {"F.AF.F*2", "F.AF*2"},       {"F.A.F*F.B.F", "F.A*F.B"},
      {"F.F.F + FB.F", "F.F + FB.F"}, {"XF.Fee", "XFee"},           {"Result := 1.5", "Result := 1.5"},
  };
  for (const auto& [line, expected] : cases)
    EXPECT_EQ(TExpressionCalc::RemoveReferenceEnds(QString::fromLatin1(line)), QString::fromLatin1(expected)) << line;
}

TEST(GroupedColumns, CalculatedColumnsAreComputedInPlace)
{
  TDoublememTable table;
  Field* sum = table.addField(QStringLiteral("SumAmount"), FieldType::Float);
  Field* twice = table.addField(QStringLiteral("Twice"), FieldType::Float);
  // Kind 6 is a calculated column, and the negative sign, which marks a summed one, must not hide
  // it.
  twice->tag = -6;
  // Row one gives 1 * 2 + 0 = 2, row two 2.5 * 2 + 2 = 7, so the previous row's value must already
  // be stored when the next is computed.
  twice->constraintMessage = QStringLiteral("F.SumAmount * 2 + FB.Twice");
  Field* other = table.addField(QStringLiteral("Other"), FieldType::Float);
  other->tag = 1;
  other->constraintMessage = QStringLiteral("99");
  table.open();
  for (double v : {1.0, 2.5}) {
    table.append();
    sum->setAsFloat(v);
    table.post();
  }
  TExpressionCalc calc;
  calc.CalculateColumns(nullptr, table);
  EXPECT_FALSE(table.KeepPrevious()) << "keeping is switched off again";
  // The rows were appended last, so the calculation itself brings the cursor back to the first.
  EXPECT_EQ(table.recNo(), 1);
  EXPECT_EQ(twice->asFloat(), 2);
  EXPECT_TRUE(other->isNull()) << "only kind-6 columns are computed";
  table.next();
  EXPECT_EQ(twice->asFloat(), 7);
}

} // namespace ExpressionCalcTest
