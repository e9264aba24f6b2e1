/*
 * Pins down the rounding, number wording, text and path helpers for reports, mostly by tables of
 * an input and its exact result. Most helpers are called directly, but IndentLines also reads the
 * shared CallContext(), so its test resets the context before and after. InputValue is tested
 * twice: first with a prompt function in place of the window and QuietProcessing on, so that the
 * error text lands in QuietProcessingMessage, then with the real window driven by ModalDriver. The
 * second test needs the first to have removed its prompt function and turned quiet mode off.
 */
#include "ReportTextHelpers.h"

#include "GlobalUMessages.h"
#include "GlobalUNumbers.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "ReportCallContext.h"

#include <gtest/gtest.h>

#include "ModalDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <tuple>

namespace ReportTextHelpersTest {

TEST(ReportRounding, ByDisplayFormatAndStep)
{
  struct Case {
    const char* format;
    double x;
    double expected;
  };
  // Two decimals are the fallback: the empty format, "#,##0" and "0.ab" all round to hundredths,
  // while a plain "0" gives whole numbers. Halves go away from zero, so 2.5 gives 3 and -3.5 gives
  // -4.
  const Case cases[] = {{"0.000", 1.23456, 1.235}, {"0", -3.5, -4},       {"0", 2.5, 3},
                        {"0", -2.5, -3},           {"0.00", -1.234, -1.23}, {"", 1.006, 1.01},
                        {"#,##0.000", 1.23456, 1.235}, {"0.0#", 1.234, 1.23}, {"#,##0", 7.456, 7.46},
                        {"0.ab", 7.456, 7.46}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(RoundByDisplayFormat(QString::fromUtf8(c.format), c.x), c.expected) << c.format << " " << c.x;

  double x = 1.23456;
  // Unlike RoundByDisplayFormat, this one does not use a format with digit grouping at all. It
  // changes x in place, so the same variable runs through three calls and must still hold 1.23456
  // before the last of them.
  RoundToFormatStep(x, QStringLiteral("#,##0.00"));
  EXPECT_DOUBLE_EQ(x, 1.23456) << "a format that is no number leaves x";
  RoundToFormatStep(x, QString());
  EXPECT_DOUBLE_EQ(x, 1.23456);
  RoundToFormatStep(x, QStringLiteral("0.00"));
  EXPECT_DOUBLE_EQ(x, 1.23);
  x = 12.5;
  RoundToFormatStep(x, QStringLiteral("0"));
  EXPECT_DOUBLE_EQ(x, 13.0);

  // The number of steps is rounded, then turned back into a value: 1.024 / 0.05 is 20.48, so 20
  // steps give 1.0, and -0.75 / 0.5 is -1.5, which goes away from zero to -2 steps and gives -1.0.
  EXPECT_DOUBLE_EQ(RoundToMultiple(0.05, 1.024), 1.0);
  EXPECT_DOUBLE_EQ(RoundToMultiple(0.5, -0.75), -1.0);
  EXPECT_DOUBLE_EQ(RoundToMultiple(0, 3.3), 3.3) << "a step of 0 leaves x";
  // the rounded number is the one its decimal text reads as, not the product
  // of the step and a count a unit in the last place off it
  for (const auto& [step, x, shown] : {std::tuple{0.01, 0.349, "0.35"}, std::tuple{0.01, 1.138, "1.14"},
                                       std::tuple{0.05, 0.16, "0.15"}, std::tuple{0.01, -0.701, "-0.70"}})
    EXPECT_EQ(RoundToMultiple(step, x), QString::fromUtf8(shown).toDouble()) << shown;
  // Both 0.25 and 0.125 are exact in binary, so these are true halves and the direction of
  // rounding is really tested.
  EXPECT_DOUBLE_EQ(RoundToDecimals(1, 0.25), 0.3);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, -0.125), -0.13);
  EXPECT_EQ(RoundHalfAway(0.5), 1);
  EXPECT_EQ(RoundHalfAway(-0.5), -1);
  // 1.005 has no exact binary form and its product with 100 comes out just below 100.5, hence 100
  // and not 101.
  EXPECT_EQ(RoundHalfAway(1.005 * 100), 100) << "only an exact half is a half";
}

TEST(ReportWords, IntegerToWordsByTheTable)
{
  struct Case {
    const char* digits;
    // Selects the form of the units: 2 gives един, 1 gives една and 0 gives едно. The thousands
    // keep their own form, so 21000 with gender 2 still reads двадесет и една хиляди.
    int gender;
    const char* words;
  };
  // Within a group of three digits the word и stands before the last spoken part: 120 gives сто и
  // двадесет, but 125 gives сто двадесет и пет. The words end in a blank, except for нула and the
  // empty text.
  const Case cases[] = {{"0", 2, "нула"},
                        {"1", 2, "един "},
                        {"1", 1, "една "},
                        {"1", 0, "едно "},
                        {"12", 2, "дванадесет "},
                        {"20", 2, "двадесет "},
                        {"21", 2, "двадесет и един "},
                        {"100", 2, "сто "},
                        {"101", 2, "сто и един "},
                        {"120", 2, "сто и двадесет "},
                        {"125", 2, "сто двадесет и пет "},
                        {"1000", 2, "хиляда "},
                        {"1005", 2, "хиляда и пет "},
                        {"2001", 2, "две хиляди и един "},
                        {"21000", 2, "двадесет и една хиляди "},
                        {"1234567", 2, "един милион двеста тридесет и четири хиляди петстотин шестдесет и седем "},
                        {"", 2, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(IntegerToWords(QString::fromUtf8(c.digits), c.gender), QString::fromUtf8(c.words)) << c.digits;
  // Eighteen digits are still accepted. Comparing the first 33 characters is enough to reach the
  // start of the highest group's name.
  EXPECT_EQ(IntegerToWords(QStringLiteral("999999999999999999"), 2).left(33), QStringLiteral("деветстотин деветдесет и девет кв"));
  // A sign, a blank, a letter and a nineteenth digit are each refused. A negative amount is still
  // possible through AmountToWords, which puts Минус before the words.
  for (const char* bad : {"-5", "1 000", "12a", "1000000000000000000"})
    EXPECT_THROW(IntegerToWords(QString::fromLatin1(bad), 2), EQorException) << bad;
  EXPECT_THROW(AmountToWords(1e20, QString(), QString()), EQorException) << "not silently short of a group";
}

TEST(ReportWords, AmountToWords)
{
  const QString lv = QStringLiteral(" лв. и ");
  const QString st = QStringLiteral(" ст.");
  // The double blank is the trailing blank of the words followed by the leading one of lv. It is
  // single after нула, which has no trailing blank, and for an amount of 1.
  EXPECT_EQ(AmountToWords(21.07, lv, st), QStringLiteral("Двадесет и един  лв. и 07 ст."));
  EXPECT_EQ(AmountToWords(1, lv, st), QStringLiteral("Един лв. и 00 ст."));
  EXPECT_EQ(AmountToWords(0.5, lv, st), QStringLiteral("Нула лв. и 50 ст."));
  // Rounding to hundredths comes before the split into whole and fraction, so 2001.999 becomes
  // 2002.00 and not 2001 with 100 hundredths.
  EXPECT_EQ(AmountToWords(2001.999, lv, st), QStringLiteral("Две хиляди и два  лв. и 00 ст."));
  EXPECT_EQ(AmountToWords(-3, lv, st), QStringLiteral("Минус три  лв. и 00 ст."));
  EXPECT_EQ(AmountToWords(0, QString(), QString()), QStringLiteral("Нула00"));
}

TEST(ReportText, DosLettersIndentsAndBlankLines)
{
  // Capital letters run from 0x80 and small ones from 0xA0 in alphabet order: В is the third
  // capital and gives 0x82, while я is the last small letter and gives 0xBF.
  EXPECT_EQ(WinToDosLetters(QStringLiteral("Вася")), QByteArray("\x82\xA0\xB1\xBF"));
  EXPECT_EQ(WinToDosLetters(QStringLiteral("№ 5 Яя")), QByteArray("\xB9 5 \x9F\xBF")) << "№ stays";

  CallContext() = ReportCallContext();
  QStringList lines = {QStringLiteral("a"), QStringLiteral("b")};
  IndentLines(lines, 0);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b")})) << "no indent anywhere";
  // With an argument of 0 the width comes from the context, so the call that changed nothing above
  // now adds two blanks.
  CallContext().TextIndent = 2;
  IndentLines(lines, 0);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("  a"), QStringLiteral("  b")})) << "the call's indent";
  IndentLines(lines, 5000);
  // The 3 is the line as it stood before this call: two blanks and the letter a. The requested
  // 5000 is cut to 2047.
  EXPECT_EQ(lines.at(0).size(), 2047 + 3) << "at most 2047 blanks";
  EXPECT_EQ(FillSpaces(), QString(2047, QLatin1Char(' ')));
  EXPECT_EQ(RuleDashes(), QString(2047, QLatin1Char('-')));
  CallContext() = ReportCallContext();

  QStringList rows = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
  InsertBlankLines(rows, 0);
  EXPECT_EQ(rows.size(), 3);
  // Blank lines go between rows and not after the last one, so 3 rows with 2 blanks each time give
  // 3 + 2 * 2 = 7 lines.
  InsertBlankLines(rows, 2);
  EXPECT_EQ(rows, (QStringList{QStringLiteral("1"), QString(), QString(), QStringLiteral("2"), QString(), QString(),
                               QStringLiteral("3")}));
}

TEST(ReportText, AppFolderTokenAndTempFolder)
{
  const QString program = ProgramFolder();
  // The paths below add a part that begins with a slash, so a trailing one here would double it.
  ASSERT_FALSE(program.endsWith(QLatin1Char('/')));
  // Outer blanks are dropped and the ".." is resolved as well as the program folder being replaced
  // by the token. A path outside that folder, as in the next check, is tidied but gets no token.
  EXPECT_EQ(PathToAppFolder(QStringLiteral("  ") + program + QStringLiteral("/blanks/../blanks/a.rtf ")),
            QStringLiteral("$AppFolder$/blanks/a.rtf"));
  EXPECT_EQ(PathToAppFolder(QStringLiteral("/elsewhere/x/../a.rtf")), QStringLiteral("/elsewhere/a.rtf"));
  // The token is recognised in any letter case.
  EXPECT_EQ(PathFromAppFolder(QStringLiteral(" $APPFOLDER$/blanks/a.rtf")), program + QStringLiteral("/blanks/a.rtf"));
  EXPECT_EQ(PathFromAppFolder(PathToAppFolder(program + QStringLiteral("/b.rtf"))), program + QStringLiteral("/b.rtf"));
  EXPECT_EQ(GetTempDir(), QDir::tempPath() + QLatin1Char('/'));
}

TEST(ReportText, FontStylesAndSummedFields)
{
  QFont font;
  font.setBold(true);
  font.setUnderline(true);
  // The first and third flags stand for bold and underline, the second and fourth for italic and
  // strikeout.
  EXPECT_EQ(FontStyleToText(font), QStringLiteral("1,0,1,0"));
  QFont read;
  FontStyleFromText(QStringLiteral("0,1,0,1"), read);
  EXPECT_FALSE(read.bold());
  EXPECT_TRUE(read.italic());
  EXPECT_FALSE(read.underline());
  EXPECT_TRUE(read.strikeOut());
  // The font still has italic and strikeout from the text before, so this shows that a malformed
  // text clears the styles instead of leaving them.
  FontStyleFromText(QStringLiteral("1,1,1"), read);
  EXPECT_FALSE(read.italic() || read.strikeOut() || read.bold()) << "another length gives no style";

  MemDataSet ds;
  // A tag of 3 does not make a field summed, while the -1 below does, and one such field is
  // enough.
  ds.addField(QStringLiteral("A"), FieldType::Float)->tag = 3;
  EXPECT_FALSE(HasSummedFields(ds));
  ds.addField(QStringLiteral("B"), FieldType::Float)->tag = -1;
  EXPECT_TRUE(HasSummedFields(ds));
}

TEST(ReportText, InputValueAsksAgainUntilANumber)
{
  QStringList shown;
  QStringList typed = {QStringLiteral("дванадесет"), QStringLiteral("12.5")};
  // Takes the place of the window. Returning false stands for a cancel and happens once typed is
  // empty. The function refers to local variables, so it has to be removed before the test ends.
  SetInputValuePrompt([&](const QString& caption, const QString& prompt, QString& text) {
    shown << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + text;
    if (typed.isEmpty())
      return false;
    text = typed.takeFirst();
    return true;
  });
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  QVariant value = 3;
  // The last argument 1 demands a number, while 2 takes any text. The second prompt opens with the
  // refused text and not with the old 3, and the value turns from an int into a double.
  EXPECT_TRUE(InputValue(QStringLiteral("Сума"), value, 1));
  EXPECT_EQ(value.typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(value.toDouble(), 12.5);
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Въведете информацията|Сума|3"),
                                QStringLiteral("Въведете информацията|Сума|дванадесет")}));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Въведената информация не е число."));

  // typed is empty by now, so the prompt cancels and the value must keep its old text.
  value = QStringLiteral("стар");
  EXPECT_FALSE(InputValue(QStringLiteral("Текст"), value, 2)) << "cancelled";
  EXPECT_EQ(value.toString(), QStringLiteral("стар"));
  typed = {QStringLiteral("нов")};
  EXPECT_TRUE(InputValue(QStringLiteral("Текст"), value, 2));
  EXPECT_EQ(value.toString(), QStringLiteral("нов"));
  SetInputValuePrompt(nullptr);
  QuietProcessing = false;
}

} // namespace ReportTextHelpersTest

namespace ReportTextHelpersTest {

// The library's own window: the input box, its error message and the input box again.
TEST(ReportText, InputValueWindowIsWalkedToANumber)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  QStringList seen;
  // Makes a handler that notes the window's title and prompt, fills in the text and presses OK.
  // The text is captured by value because the handler runs after this function has returned.
  auto type = [&seen](const QString& text) {
    return [&seen, text](QWidget* w) {
      seen << w->windowTitle() + QLatin1Char('|') + w->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
      w->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(text);
      QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
    };
  };
  // InputValue does not return between its windows, so the handlers are chained: each one
  // registers the handler for the window that follows its own.
  ModalDriver::onNextModal([&](QWidget* w) {
    type(QStringLiteral("x"))(w);
    ModalDriver::onNextModal([&](QWidget* box) {
      seen << static_cast<QMessageBox*>(box)->text();
      ModalDriver::onNextModal(type(QStringLiteral("-3.25")));
      static_cast<QMessageBox*>(box)->accept();
    });
  });
  QVariant value = 0;
  EXPECT_TRUE(InputValue(QStringLiteral("Брой"), value, 1));
  EXPECT_DOUBLE_EQ(value.toDouble(), -3.25);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Въведете информацията|Брой"),
                               QStringLiteral("Въведената информация не е число."),
                               QStringLiteral("Въведете информацията|Брой")}));
}

} // namespace ReportTextHelpersTest
