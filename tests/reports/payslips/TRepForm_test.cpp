/*
 * Checks the payslip form from single items to finished output: items are saved to and read from
 * text, laid out in pixels, and put out as lines of text or as pages. The helpers make an item
 * through the form, put it into a header row or the body and return it as its concrete type, so a
 * test can go on changing it. The fixture joins the form to a data set of two people, and both
 * kinds of output make one payslip for each record. Laying out the band measures the values of the
 * current record, so positions have to be read after LayoutBand with the cursor on the record
 * meant.
 */
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "MemDataSet.h"
#include "PayslipTestData.h"
#include "QorPageRender.h"
#include "ReportProgress.h"
#include "TComplexDB.h"
#include "TRepForm.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace TRepFormTest {

using PayslipTestData::fillPeople;

// The fields not named here keep the defaults of PayslipItemSettings. Alignment is 0 for left, 1
// for right and 2 for centre. In the body, column is the section and row the block; in the header,
// column is the number of the header row.
PayslipItemSettings settings(int column, int row, int width, int alignment = 0)
{
  PayslipItemSettings s;
  s.column = column;
  s.row = row;
  s.width = width;
  s.alignment = alignment;
  return s;
}

// The kind passed to NewItem decides the concrete type, which is what makes the cast right. The
// list owns the item through a pointer, so the returned reference stays good when the list grows
// and ends with the item. The second caption, the mask and the second field are left empty.
TComplexDBText& addText(TRepForm& r, PayslipItems& list, const QString& caption, const QString& field,
                        PayslipItemSettings s)
{
  list.push_back(r.NewItem(TComplexDB::TextKind, s));
  auto& t = static_cast<TComplexDBText&>(*list.back());
  t.Setup(caption, QString(), r.dataSet(), field, QString(), QString());
  return t;
}

// A label has only a caption and takes nothing from the data set, so unlike a text item it needs
// no Setup.
TComplexDBLabel& addLabel(TRepForm& r, PayslipItems& list, const QString& caption, PayslipItemSettings s)
{
  list.push_back(r.NewItem(TComplexDB::LabelKind, s));
  auto& l = static_cast<TComplexDBLabel&>(*list.back());
  l.SetCaption(caption);
  return l;
}

TComplexDBShape& addLine(TRepForm& r, PayslipItems& list, PayslipItemSettings s)
{
  list.push_back(r.NewItem(TComplexDB::LineKind, s));
  return static_cast<TComplexDBShape&>(*list.back());
}

class TRepFormFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    fillPeople(data);
    report.SetDataSet(&data, QStringLiteral("Фирма ООД"));
  }
  // Members are destroyed in reverse order, so the form goes before the data set it points to.
  // Keep them in this order.
  MemDataSet data;
  TRepForm report;
};

// Each kind must be able to write itself and read the result back with nothing lost. The settings
// are chosen away from the usual values, so that a field left out of the text would show.
TEST_F(TRepFormFixture, ItemStringsRoundTripPerKind)
{
  PayslipItems items;
  PayslipItemSettings textSettings = settings(1, 2, 150, 1);
  textSettings.second = true;
  auto& text = addText(report, items, QStringLiteral("Заплата"), QStringLiteral("Salary"), textSettings);
  text.secondCaption.text = QStringLiteral("Дни");
  text.secondField = QStringLiteral("Days");
  text.mainMask = QStringLiteral("0.00");
  text.customCaption = true;
  addLabel(report, items, QStringLiteral("Начисления"), settings(0, 0, 340, 2));
  PayslipItemSettings lineSettings = settings(0, 1, 300);
  lineSettings.zeros = false;
  lineSettings.style = false;
  lineSettings.fullWidth = true;
  auto& line = addLine(report, items, lineSettings);
  // The height is not among the arguments of settings(), and the saved text below contains it, so
  // it is set by hand.
  line.height = 20;

  QString lineText;
  line.SaveToString(lineText);
  // The text starts with column, row, width and height. The single 1 among the later places is
  // fullWidth.
  EXPECT_EQ(lineText, QStringLiteral("0|1|300|20|0|0|0|0|0|1|0|"));

  for (const auto& item : items) {
    QString saved;
    item->SaveToString(saved);
    auto copy = report.NewItem(item->kind, PayslipItemSettings());
    // An item must take exactly its own part off the front of the text and leave the rest, because
    // in a layout the items follow one another with no mark between them.
    QString rest = saved + QStringLiteral("tail");
    copy->LoadFromString(rest);
    EXPECT_EQ(rest, QStringLiteral("tail")) << saved.toStdString();
    // The copy started from default settings, so it can give the same text again only if
    // everything was read.
    QString again;
    copy->SaveToString(again);
    EXPECT_EQ(again.toStdString(), saved.toStdString());
  }
  QString textString;
  text.SaveToString(textString);
  // After the nine numbers come the caption, the main field, its mask, the second caption and the
  // second field. The height is put in from the item, as it was not set by the test.
  EXPECT_EQ(textString, QStringLiteral("1|2|150|%1|1|1|1|1|1|Заплата|Salary|0.00|Дни|Days||0|").arg(text.height));
}

// A label has no second value to switch off, so reading one saved that way turns both flag and
// label on. Numbers are checked while reading, and a bad one raises instead of giving a half-read
// item.
TEST_F(TRepFormFixture, LabelReadWithSecondOffIsShownAndBadNumbersRaise)
{
  auto label = report.NewItem(TComplexDB::LabelKind, PayslipItemSettings());
  auto& l = static_cast<TComplexDBLabel&>(*label);
  // Switched off beforehand, so that the check below shows the reading itself turning it on.
  l.label.enabled = false;
  QString text = QStringLiteral("0|0|340|20|0|1|1|0|2|Удръжки|");
  l.LoadFromString(text);
  EXPECT_TRUE(l.second);
  EXPECT_TRUE(l.label.enabled);
  EXPECT_EQ(l.caption(), QStringLiteral("Удръжки"));

  // In turn: a column that is no number, a width far out of range, a negative column, and a text
  // that ends before the height.
  for (const char* bad : {"x|0|340|20|0|1|1|0|0|a|Name||||||", "0|0|2147483647|20|0|1|1|0|0|a|Name||||||",
                          "-1|0|340|20|0|1|1|0|0|a|Name||||||", "0|0|340"}) {
    auto item = report.NewItem(TComplexDB::TextKind, PayslipItemSettings());
    QString text = QString::fromUtf8(bad);
    EXPECT_THROW(item->LoadFromString(text), EConvertError) << bad;
  }
  // The layout stores counts less one, so 100 after the header mark asks for 101 sections, which
  // is refused, and -1 means no items.
  TRepForm read;
  EXPECT_THROW(read.LoadLayout(QStringLiteral("1|-1|") + PayslipHeaderMark + QStringLiteral("100|-1|")),
               EConvertError);
}

// An item is empty when none of the values it shows has anything to print. A numeric zero counts
// as nothing unless zeros is set, and a second value can keep the item alone.
TEST_F(TRepFormFixture, EmptyValuesFollowZerosAndTheSecondField)
{
  struct Case {
    QString main;
    QString second;
    bool zeros;
    bool empty;
  } cases[] = {
      {QStringLiteral("Days"), QString(), false, true},              // integer 0 is left out
      {QStringLiteral("Days"), QString(), true, false},              // unless zeros are printed
      {QStringLiteral("Days"), QStringLiteral("Bonus"), false, false}, // the second value 5 keeps it
      {QStringLiteral("Salary"), QString(), false, false},
      {QStringLiteral("Missing"), QString(), false, true},
  };
  // The cursor is on the first person, with Salary 3.5, Days 0 and Bonus 5. A field that the data
  // set lacks counts as empty and raises nothing.
  for (const Case& c : cases) {
    PayslipItemSettings s;
    s.zeros = c.zeros;
    s.second = !c.second.isEmpty();
    auto item = report.NewItem(TComplexDB::TextKind, s);
    auto& t = static_cast<TComplexDBText&>(*item);
    t.Setup(QStringLiteral("x"), QStringLiteral("y"), &data, c.main, QString(), c.second);
    EXPECT_EQ(t.IsEmptyValue(), c.empty) << c.main.toStdString() << " " << c.second.toStdString();
  }
}

// A date-time value under a mask is the date and time as stored: also a
// wall-clock time the local clock skips (the tests run in Europe/Sofia,
// whose clocks went from 03:00 to 04:00 on 29.03.2026).
TEST_F(TRepFormFixture, ADateTimeUnderAMaskIsTheStoredOne)
{
  MemDataSet moments;
  Field* moment = moments.addField(QStringLiteral("Moment"), FieldType::DateTime);
  moments.open();
  moments.append();
  // By its day number: a QDateTime of a skipped local time is not that time.
  moment->setAsDayNumber(double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 29))) + 3.5 / 24);
  moments.post();
  auto item = report.NewItem(TComplexDB::TextKind, PayslipItemSettings());
  auto& t = static_cast<TComplexDBText&>(*item);
  t.Setup(QStringLiteral("Час"), QString(), &moments, QStringLiteral("Moment"), QString(), QString());
  EXPECT_EQ(t.ValueText(QStringLiteral("Moment"), QStringLiteral("dd.mm.yyyy hh:nn")),
            QStringLiteral("29.03.2026 03:30"));
}

// A layout of a header row (name and salary), a label row and three
// sections, with a full-width line closing the first block.
void buildLayout(TRepForm& r)
{
  // A header row has to exist before items can go into it, as the helpers add to
  // headerRows.back().
  r.headerRows.emplace_back();
  addText(r, r.headerRows.back(), QStringLiteral("Име"), QStringLiteral("Name"), settings(0, 0, 265));
  addText(r, r.headerRows.back(), QStringLiteral("Заплата"), QStringLiteral("Salary"), settings(0, 0, 265, 1));
  r.headerRows.emplace_back();
  addLabel(r, r.headerRows.back(), QStringLiteral("Месец"), settings(1, 0, 265, 2));
  // The items differ from w by a few pixels on purpose: values in the first section are 5
  // narrower, the one in the last section 10 wider.
  const int w = r.SectionWidth(3);
  addLabel(r, r.body, QStringLiteral("Начисления"), settings(0, 0, w));
  addText(r, r.body, QStringLiteral("Заплата"), QStringLiteral("Salary"), settings(0, 0, w - 5));
  addLabel(r, r.body, QStringLiteral("Удръжки"), settings(1, 0, w));
  addText(r, r.body, QStringLiteral("Дни"), QStringLiteral("Days"), settings(2, 0, w + 10));
  // The line belongs to section 2 by its column but runs over the whole band. It stands at index 4
  // of the body and the bonus, in block 1, at index 5; the tests below rely on these places.
  PayslipItemSettings line = settings(2, 0, r.BandWidth());
  line.fullWidth = true;
  addLine(r, r.body, line);
  addText(r, r.body, QStringLiteral("Бонус"), QStringLiteral("Bonus"), settings(0, 1, w - 5));
}

TEST_F(TRepFormFixture, LayoutTextRoundTripsWithTheMarks)
{
  buildLayout(report);
  // The argument is the number of sections less one, as it is stored, while LoadLayout returns the
  // count itself: 2 goes in and 3 comes back.
  const QString text = report.LayoutText(2);
  const qsizetype end = text.indexOf(QStringLiteral(u"\u040E\u2021"));
  ASSERT_GT(end, 0);
  // The mark that ends the header is two characters long, and the body starts with the section
  // number right after it.
  EXPECT_EQ(text.mid(end + 2, 2), QStringLiteral("2|"));
  // The firm is shown, there are 1 + 1 header rows and 1 + 1 items in the first of them, and the 0
  // is the kind of the first item.
  EXPECT_TRUE(text.startsWith(QStringLiteral("1|1|1|0|")));
  // Each of the two header rows ends with its own mark.
  EXPECT_EQ(text.count(QStringLiteral(u"\u040E\u2020")), 2);

  TRepForm again;
  again.SetDataSet(&data, QString());
  EXPECT_EQ(again.LoadLayout(text), 3);
  // The new form started empty, so an equal text shows that rows, items and their order were all
  // read.
  EXPECT_EQ(again.LayoutText(2).toStdString(), text.toStdString());
  ASSERT_EQ(again.body.size(), 6u);
  EXPECT_TRUE(static_cast<TComplexDBShape&>(*again.body[4]).fullWidth);

  // In Windows-1251 the marks are the bytes A1 86 and A1 87.
  const QByteArray bytes = WideStringToString(text, 1251);
  EXPECT_EQ(bytes.count("\xA1\x86"), 2);
  EXPECT_EQ(bytes.count("\xA1\x87"), 1);
}

// A field can be gone from the data set since the layout was saved. In the header one such item
// takes its whole row with it; in the body only the item itself is left out.
TEST_F(TRepFormFixture, ReadingDropsRowsAndItemsWithMissingFields)
{
  buildLayout(report);
  // The fields are renamed in the items, not in the data set, so the layout can still be saved and
  // the loss shows only on reading.
  static_cast<TComplexDBText&>(*report.headerRows[0][1]).mainField = QStringLiteral("Gone");
  static_cast<TComplexDBText&>(*report.body[1]).mainField = QStringLiteral("Gone");
  const QString text = report.LayoutText(2);

  TRepForm read;
  read.SetDataSet(&data, QString());
  read.LoadLayout(text);
  ASSERT_EQ(read.headerRows.size(), 1u);
  EXPECT_EQ(static_cast<TComplexDBLabel&>(*read.headerRows[0][0]).caption(), QStringLiteral("Месец"));
  // The label was in header row 1. With the row before it dropped it must become row 0, or its
  // number would no longer match its place in the list.
  EXPECT_EQ(read.headerRows[0][0]->column, 0);
  // The body had six items, and only the one with the missing field is gone.
  EXPECT_EQ(read.body.size(), 5u);
}

// An error in the header is told to the user and does not stop the reading: the rows finished
// before it stay and the body is read from behind the header mark.
TEST_F(TRepFormFixture, BrokenHeaderShowsTheMessageAndKeepsTheRowsRead)
{
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  TRepForm read;
  read.SetDataSet(&data, QString());
  // The header announces two rows. The first holds one whole label; the second promises one item
  // but ends after its first number, 7. The body that follows has two sections and no items.
  QString text = QStringLiteral("1|1|0|2|0|0|265|20|1|1|1|0|0|Месец|") + QStringLiteral(u"\u040E\u2020") +
                 QStringLiteral("0|7|") + QStringLiteral(u"\u040E\u2020\u040E\u2021") + QStringLiteral("1|-1|");
  EXPECT_EQ(read.LoadLayout(text), 2);
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Грешка при зареждане на заглавната част!")});
  EXPECT_EQ(read.headerRows.size(), 1u);
  EXPECT_TRUE(read.body.empty());
  ScriptedAnswers::clear();
}

// The counts of a layout ("count - 1" before the items) are checked against
// the text before anything is made: the highest number is no count of its
// own plus one, and a count the text has no room for is refused.
TEST_F(TRepFormFixture, CountsBeyondTheTextAreRefused)
{
  // The marks are joined in as separate strings so that each case shows which count is wrong while
  // the rest of the layout is in order.
  const QString rowEnd = QStringLiteral(u"\u040E\u2020");
  const QString headerEnd = QStringLiteral(u"\u040E\u2021");
  const struct {
    const char* name;
    QString text;
    // A bad count in the body raises an error with the number in it, while one in the header ends
    // in the header's message. The numbers are one higher than those stored, so 2147483647 is
    // reported as 2147483648, beyond a 32-bit int.
    const char* error; // raised by LoadLayout; empty when the header's message is shown instead
  } cases[] = {
      {"sections", QStringLiteral("0|-1|") + headerEnd + QStringLiteral("2147483647|-1|"),
       "Невалиден брой секции 2147483648"},
      {"bodyItems", QStringLiteral("0|-1|") + headerEnd + QStringLiteral("0|2147483647|"),
       "Невалиден брой елементи 2147483648"},
      {"manyBodyItems", QStringLiteral("0|-1|") + headerEnd + QStringLiteral("0|1803078|0|"),
       "Невалиден брой елементи 1803079"},
      {"headerRows", QStringLiteral("0|2147483647|") + headerEnd + QStringLiteral("0|-1|"), ""},
      {"rowItems", QStringLiteral("0|0|2147483647|") + rowEnd + headerEnd + QStringLiteral("0|-1|"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAnswers::clear();
    // The answer is needed only by the header cases. The others leave it unused, which is why the
    // queue is cleared again at the end of each round.
    ScriptedAnswers::push(mrOk);
    TRepForm read;
    read.SetDataSet(&data, QString());
    // An empty text has its closing zero as the first character, so this separates the cases that
    // raise from those that show the message.
    if (*c.error) {
      try {
        read.LoadLayout(c.text);
        // Reached only when the reading did not raise; without this line such a case would pass
        // unnoticed.
        ADD_FAILURE() << "read";
      } catch (const EConvertError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.error));
      }
    } else {
      // The body after the bad header was still read and has one section.
      EXPECT_EQ(read.LoadLayout(c.text), 1);
      EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Грешка при зареждане на заглавната част!")});
      EXPECT_TRUE(read.headerRows.empty());
    }
    ScriptedAnswers::clear();
  }
}

TEST_F(TRepFormFixture, WidthsAndInsertPositions)
{
  report.SetBandWidth(700);
  EXPECT_EQ(report.SectionWidth(2), 340);
  // A width of 0 means the usual band: 190 mm at 96 pixels to the inch are 718.1 pixels.
  report.SetBandWidth(0);
  EXPECT_EQ(report.BandWidth(), 718); // A4 less 10 mm on each side

  // The items below are given no width, so LayoutBand shares out the band: 720 / 4 = 180 for each.
  report.SetBandWidth(720);
  report.headerRows.emplace_back();
  for (const char* field : {"Name", "Salary", "Days", "Bonus"}) {
    PayslipItemSettings s;
    s.zeros = true;
    addText(report, report.headerRows.back(), QStringLiteral("К"), QString::fromLatin1(field), s);
  }
  report.LayoutBand();
  for (const auto& item : report.headerRows.back())
    EXPECT_EQ(item->width, 180);
  // The row starts 2 pixels in, and the second item follows after the 180 of the first and a gap
  // of 5.
  EXPECT_EQ(report.headerRows.back()[1]->left, 2 + 185);

  // Header: a left item may follow a left or centre one, not a right one.
  report.headerRows.back().back()->alignment = 1;
  // The answer is a pair of the place in the list and the header row or block; (-1, -1) means that
  // the item cannot go there. The last item is now right-aligned, so a left one is refused.
  EXPECT_EQ(report.HeaderInsertPosition(true, 0, 2), std::make_pair(-1, -1));
  EXPECT_EQ(report.HeaderInsertPosition(true, 2, 2), std::make_pair(4, 0));
  report.headerRows.back().back()->alignment = 2;
  // Behind a centred item a right-aligned one gets place 4 of row 0, but a second centred one is
  // refused.
  EXPECT_EQ(report.HeaderInsertPosition(true, 1, 2), std::make_pair(4, 0));
  EXPECT_EQ(report.HeaderInsertPosition(true, 2, 2), std::make_pair(-1, -1));
  // The answer is the first place of row 1, which the header does not have yet.
  EXPECT_EQ(report.HeaderInsertPosition(true, 0, 3), std::make_pair(0, 1));

  // Body: the end of the section in the last block, a new block after a full-width line.
  report.ClearLayout();
  EXPECT_EQ(report.BodyInsertPosition(0), std::make_pair(0, 0));
  buildLayout(report);
  // All six items stand before the new one: the last block is block 1, and it has nothing in
  // section 1 yet.
  EXPECT_EQ(report.BodyInsertPosition(1), std::make_pair(6, 1));
  report.body.pop_back();
  // The bonus is removed, so the full-width line is now last. Nothing may stand beside it, and the
  // next item opens block 1.
  EXPECT_EQ(report.BodyInsertPosition(0), std::make_pair(5, 1));
  report.body.pop_back();
  // With the line gone too, everything left is in block 0. Section 0 ends behind its label and
  // salary at place 2, section 1 behind its label at place 3.
  EXPECT_EQ(report.BodyInsertPosition(0), std::make_pair(2, 0));
  EXPECT_EQ(report.BodyInsertPosition(1), std::make_pair(3, 0));
}

TEST_F(TRepFormFixture, BandPlacesTheBlocksBelowTheFullWidthLine)
{
  // Tops and widths are not set by buildLayout; they are worked out by LayoutBand for the current
  // record.
  buildLayout(report);
  const int band = report.BandWidth();
  const TRepForm::Band b = report.LayoutBand();
  // The firm's name is centred by its measured width, and the half pixel is cut off, not rounded.
  EXPECT_EQ(b.firmLeft, int(std::trunc(band / 2.0 - TComplexDB::TextPixels(report.FirmFont(), report.firmName) / 2.0)));
  const auto& body = report.body;
  // Sections 0, 1 and 2 start at the same top; the line lies below all of
  // them, the second block's item below the line.
  EXPECT_EQ(body[0]->top, body[2]->top);
  EXPECT_EQ(body[0]->top, body[3]->top);
  const int lineTop = body[4]->top;
  // At least, not exactly: another section may be longer than section 0, and the line has to clear
  // the longest one with 2 pixels to spare.
  EXPECT_GE(lineTop, body[1]->top + body[1]->height + 2);
  // Nothing else lies between the line and the second block, so here the distance is exact.
  EXPECT_EQ(body[5]->top, lineTop + body[4]->height + 2);
  // A right-aligned header item ends 3 pixels before the band's edge.
  const TComplexDB& salary = *report.headerRows[0][1];
  EXPECT_EQ(salary.left + salary.width, band - 3);
  EXPECT_GT(b.dotsTop2, b.dotsTop1);
  EXPECT_GT(b.height, b.dotsTop2);
}

// The new form is width;lines;separator;indent; with a closing sign after each part, and each bad
// number falls back alone: "x;12;;3;" keeps its 12 lines. The old form has three parts and is
// taken whole or not at all: in "abc;10;|" the good 10 is lost too. The fallbacks are 80 and 30,
// and a 0 is treated as a bad number.
TEST(PayslipTextLayout, NewAndOldForms)
{
  struct Case {
    QString text;
    int width, lines;
    QString separator;
    int indent;
  } cases[] = {
      {QStringLiteral("60;10;!;2;"), 60, 10, QStringLiteral("!"), 2},
      {QStringLiteral("abc;10;|"), 80, 30, QStringLiteral("|"), 0},
      {QStringLiteral("100;40"), 80, 30, QStringLiteral("|"), 0},
      {QStringLiteral("100;40;#"), 100, 40, QStringLiteral("#"), 0},
      {QStringLiteral("0;0;;x;"), 80, 30, QString(), 0},
      {QStringLiteral("x;12;;3;"), 80, 12, QString(), 3},
  };
  for (const Case& c : cases) {
    // Parse never reports a fault; whatever cannot be used is replaced, so the whole result is
    // compared, including the parts left out of the text.
    const PayslipTextLayout t = PayslipTextLayout::Parse(c.text);
    EXPECT_EQ((std::tuple(t.width, t.lines, t.separator, t.indent)),
              (std::tuple(c.width, c.lines, c.separator, c.indent)))
        << c.text.toStdString();
  }
}

// The options are kept as numbers in a fixed order, beginning with paper, orientation, font size
// and top margin. Reading fills them in that order and stops at the first bad one.
TEST(PayslipPageOptions, TextAndPartialReading)
{
  PayslipPageOptions o;
  o.paper = 0;
  o.orientation = 1;
  o.fontSize = 8;
  o.top = 5;
  // The last three numbers were not set here and show their default of 10.
  EXPECT_EQ(o.OptionsText(), QStringLiteral("0|1|8|5|10|10|10|"));
  PayslipPageOptions read;
  EXPECT_TRUE(read.Read(o.OptionsText()));
  EXPECT_EQ(read, o);
  EXPECT_EQ(read.PageSize(), QSizeF(210, 148)); // A5 landscape
  PayslipPageOptions partial;
  // The result is false, yet the two numbers before the "x" have been taken over and the font size
  // keeps its default. A caller that wants all or nothing has to read into a separate object.
  EXPECT_FALSE(partial.Read(QStringLiteral("2|1|x|")));
  EXPECT_EQ((std::pair(partial.paper, partial.orientation)), std::pair(2, 1));
  EXPECT_EQ(partial.fontSize, 10);
}

// In text mode positions are counted in characters. A header cell puts the value straight after
// the caption and fills up with spaces, a body cell pushes the value to its right edge, and an
// item left out gives an empty string.
TEST_F(TRepFormFixture, TextModeCellsAndPayslipLength)
{
  report.headerRows.emplace_back();
  addText(report, report.headerRows.back(), QStringLiteral("Заплата"), QStringLiteral("Salary"), settings(0, 0, 265));
  // The items are still set up in pixels; which section they belong to comes from their column,
  // and the widths in characters are worked out while the text is made.
  const int w = report.SectionWidth(2);
  addLabel(report, report.body, QStringLiteral("Начисления"), settings(0, 0, w, 2));
  auto& days = addText(report, report.body, QStringLiteral("Дни"), QStringLiteral("Days"), settings(0, 0, w - 5));
  days.zeros = false;
  addLabel(report, report.body, QStringLiteral("Удръжки"), settings(1, 0, w, 2));
  addText(report, report.body, QStringLiteral("Бонус"), QStringLiteral("Bonus"), settings(1, 0, w + 10));

  // Header cells: 3.5 shows as 3.50; the cell is the caption and the value.
  EXPECT_EQ(report.HeaderCellText(*report.headerRows[0][0], 20), QStringLiteral("Заплата 3.50        "));
  // Body: the numeric 0 with zeros off leaves the item out.
  EXPECT_EQ(report.BodyCellText(days, 20), QString());
  // Turning style off must not bring the zero back; zeros alone decides whether it is printed.
  days.style = false;
  EXPECT_EQ(report.BodyCellText(days, 20), QString());
  days.style = true;
  // The cells are made from the current record. The second person has 22 days, so the same item is
  // now printed: 3 characters, 7 spaces and 2 digits fill the 12.
  data.next();
  EXPECT_EQ(report.HeaderCellText(*report.headerRows[0][0], 20), QStringLiteral("Заплата 1200.00     "));
  EXPECT_EQ(report.BodyCellText(days, 12), QStringLiteral("Дни       22"));
  data.first();

  QStringList out;
  // The arguments are the lines in a block, the separator between sections, the indent and the
  // width without the indent.
  report.RenderText(out, 10, QStringLiteral("!"), 2, 60);
  // Firm, the header row, two body lines (the label rows and one value
  // row): 4 lines, then 6 empty ones to fill the block of 10.
  ASSERT_EQ(out.size(), 20);
  // The name has 9 of the 60 characters. The 51 left over do not divide evenly, so the odd space
  // goes to the right; the two in front are the indent.
  EXPECT_EQ(out[0], QStringLiteral("  ") + QString(25, QLatin1Char(' ')) + QStringLiteral("Фирма ООД") +
                        QString(25, QLatin1Char(' ')) + QLatin1Char(' '));
  EXPECT_EQ(out[1].size(), 62);
  // Section 0 is 29 characters and the separator, section 1 the other 30.
  EXPECT_EQ(out[2], QStringLiteral("  ") + QString(9, QLatin1Char(' ')) + QStringLiteral("Начисления") +
                        QString(10, QLatin1Char(' ')) + QStringLiteral("!") + QString(11, QLatin1Char(' ')) +
                        QStringLiteral("Удръжки") + QString(12, QLatin1Char(' ')));
  // The days of the first person are 0 and left out, but the line stays because section 1 has the
  // bonus. The empty cell is still filled with spaces to keep the separator in its column.
  EXPECT_EQ(out[3], QStringLiteral("  ") + QString(29, QLatin1Char(' ')) + QStringLiteral("!") +
                        QStringLiteral("Бонус") + QString(24, QLatin1Char(' ')) + QStringLiteral("5"));
  for (int i = 4; i < 10; ++i)
    EXPECT_TRUE(out[i].isEmpty());
  // The second payslip starts exactly one block later, which keeps it in step with forms of a
  // fixed length.
  EXPECT_EQ(out[10], out[0]);
}

// A payslip longer than a block goes on into the next one, and the last block is filled up with
// empty lines, so the next person starts at a whole number of blocks.
TEST_F(TRepFormFixture, TextModeFillsWholeBlocksOfLines)
{
  report.firmShown = false;
  // All twelve labels have the same section and block, so they go below one another, one line
  // each.
  for (int i = 0; i < 12; ++i)
    addLabel(report, report.body, QStringLiteral("Ред %1").arg(i), settings(0, 0, 300));
  QStringList out;
  report.RenderText(out, 10, QString(), 0, 40);
  ASSERT_EQ(out.size(), 40); // 12 lines and 8 empty ones, twice
  // With neither firm nor items there is nothing to print, yet each person still takes up one
  // block.
  TRepForm empty;
  empty.firmShown = false;
  empty.SetDataSet(&data, QString());
  QStringList blank;
  empty.RenderText(blank, 7, QString(), 0, 40);
  EXPECT_EQ(blank, QStringList(14, QString())); // one empty block per person
  EXPECT_TRUE(out[11].startsWith(QStringLiteral("Ред 11")));
  for (int i = 12; i < 20; ++i)
    EXPECT_TRUE(out[i].isEmpty()) << i;
}

// Pages goes through the data set and draws the band once for each record; two short bands fit on
// one page. The drawn texts are compared with the positions LayoutBand gives, converted from
// pixels to millimetres.
TEST_F(TRepFormFixture, GraphicPrintDrawsOneBandPerRecord)
{
  buildLayout(report);
  const QorPageDocument doc = report.Pages();
  ASSERT_EQ(doc.pageCount(), 1);
  QStringList names;
  QList<double> firmCentres;
  for (const QorPageOp& op : doc.pages[0].texts()) {
    // The firm's name is found once in each band, so the list also counts the bands.
    if (op.text == report.firmName)
      firmCentres << op.left() + op.advance() / 2;
    if (op.text.startsWith(QStringLiteral("Иван")) || op.text.startsWith(QStringLiteral("Мария")))
      names << op.text;
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("Иван Петров"), QStringLiteral("Мария Колева")}));
  ASSERT_EQ(firmCentres.size(), 2);
  EXPECT_NEAR(firmCentres[0], 105, 0.5); // the middle of the A4 page
  // The salary of the first record stands at its computed place.
  // The salary of the first record stands at its computed places: in the
  // body its value ends at the item's right edge, in the header it starts
  // after its caption.
  const TComplexDBText& salary = static_cast<TComplexDBText&>(*report.body[1]);
  const TComplexDBText& headerSalary = static_cast<TComplexDBText&>(*report.headerRows[0][1]);
  // Making the pages has moved through the records and laid out each of them in the same items.
  // The positions must be worked out again for the first person before they can be compared with
  // that person's salary.
  report.dataSet()->first();
  report.LayoutBand();
  QList<double> xs;
  for (const QorPageOp& op : doc.pages[0].texts())
    if (op.text == QStringLiteral("3.5"))
      xs << op.x;
  ASSERT_EQ(xs.size(), 2);
  // 10 is the left margin in millimetres. The header value is placed by its left edge, while the
  // body value, in the next check, is placed by its right one.
  EXPECT_NEAR(xs[0], 10 + QorPageMetrics::pixelsToMm(headerSalary.mainValue.left), 0.01);
  EXPECT_NEAR(xs[1], 10 + QorPageMetrics::pixelsToMm(salary.mainValue.left + salary.mainValue.width), 0.01);
  // The value ends one pixel inside its item.
  EXPECT_EQ(salary.mainValue.left + salary.mainValue.width, salary.left + salary.width - 1);

  report.SetFirstPageOnly(true);
  int firms = 0;
  // A match adds 1, so this counts the bands on the first page: there is now just one, where there
  // were two before.
  for (const QorPageOp& op : report.Pages().pages[0].texts())
    firms += op.text == report.firmName;
  EXPECT_EQ(firms, 1);

  // With HARVANE_SAMPLE_PDF_DIR set the PDF is left there to look at.
  const QString sample = qEnvironmentVariable("HARVANE_SAMPLE_PDF_DIR");
  const QString pdf = (sample.isEmpty() ? TestSupport::newTempFolder() : sample) + QStringLiteral("/payslips.pdf");
  ASSERT_TRUE(QorWritePdf(doc, pdf));
  // The checks on the drawn page have run by now; only reading the text back out of the PDF needs
  // the outside program, so only that part is skipped.
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext is not installed";
  QProcess p;
  // The "-" sends the text to standard output instead of to a file.
  p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QStringLiteral("Иван Петров")));
  EXPECT_TRUE(text.contains(QStringLiteral("Мария Колева")));
}

} // namespace TRepFormTest
