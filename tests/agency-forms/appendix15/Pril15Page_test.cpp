/*
 * Draws the page into a QorPageCanvas and checks the recorded drawing operations, so a box or a
 * text is judged by its position and content, not by pixels. The helpers find a label by its text,
 * take its right end as the start of the boxes behind it, and read those boxes back as a string,
 * which proves the position and the content together. The padding and amount functions are checked
 * on their own before the page tests that rely on them. The last test goes further, through a
 * written PDF that is read back.
 */
#include "Pril15Fixture.h"
#include "Pril15Page.h"
#include "QStringPrint.h"
#include "QorException.h"
#include "QorPageRender.h"
#include "print/PdfProbe.h"

#include <algorithm>
#include <cmath>

namespace {

// Coordinates are sums of doubles, so an exact comparison would fail on rounding. The tolerance
// must stay well below 0.1, the gap between the two-box groups of a date, or a box shifted by that
// gap would still match.
bool near(double a, double b) { return std::fabs(a - b) < 0.01; }

// The characters of count boxes of the line with that baseline from x on:
// "?" where no box stands, " " for an empty box.
QString boxChars(const QorPageData& page, double baseline, double x, int count)
{
  QString out;
  for (int i = 0; i < count; ++i) {
    const double left = x + 5 * i;
    // A box counts when its left edge and its width of 5 match and the baseline lies strictly
    // between top and bottom. Boxes of other lines in the same column are passed over that way.
    const auto box = std::find_if(page.ops.begin(), page.ops.end(), [&](const QorPageOp& op) {
      return op.kind == QorPageOp::Kind::Box && near(op.rect().left(), left) && near(op.rect().width(), 5) &&
             op.rect().top() < baseline && op.rect().bottom() > baseline;
    });
    if (box == page.ops.end()) {
      out += QLatin1Char('?');
      continue;
    }
    // The character of a box is a centred text at the middle of the box, left + 2.5, on the same
    // baseline. A text drawn with another alignment is not found, and the box then reads as empty.
    const auto text = std::find_if(page.ops.begin(), page.ops.end(), [&](const QorPageOp& op) {
      return op.kind == QorPageOp::Kind::Text && op.align == QorTextAlign::Center && near(op.x, left + 2.5) &&
             near(op.y, baseline);
    });
    out += text == page.ops.end() ? QStringLiteral(" ") : text->text;
  }
  return out;
}

const QorPageOp* textOp(const QorPageData& page, const QString& text)
{
  // Returns the first operation in drawing order whose whole text is equal, so for a repeated
  // label the earlier one wins. The failure added below does not stop the test, which is why
  // callers that dereference the result right away assert on it first.
  for (const QorPageOp& op : page.ops) {
    if (op.kind == QorPageOp::Kind::Text && op.text == text) {
      return &op;
    }
  }
  ADD_FAILURE() << "no text " << text.toStdString();
  return nullptr;
}

// Gives 0 for a label that was not found. textOp has already recorded the failure, and the
// positions computed from 0 then simply do not match.
double endOf(const QorPageOp* op) { return op ? op->left() + op->advance() : 0; }

// Values go by position into the fields that Pril15RowFields() lists, so their order must follow
// that list. An invalid QVariant leaves its field untouched.
void addRow(TPril15Data& d, const QList<QVariant>& values)
{
  d.memWorkDayHours.append();
  for (int i = 0; i < values.size(); ++i) {
    if (values[i].isValid()) {
      d.memWorkDayHours.fieldByName(Pril15RowFields()[i])->setAsInteger(values[i].toInt());
    }
  }
  d.memWorkDayHours.post();
}

// Baselines of the eight table rows: the first-column boxes at x 45, top to bottom.
QList<double> tableRows(const QorPageData& page, double ascent)
{
  QList<double> out;
  for (const QorPageOp& op : page.ops) {
    if (op.kind == QorPageOp::Kind::Box && near(op.rect().left(), 45) && near(op.rect().width(), 5)) {
      out.append(op.rect().top() + ascent);
    }
  }
  // The test indexes the rows from the top and compares neighbours, so the result must not depend
  // on the order in which the boxes were drawn.
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace

using Pril15Page = Pril15Test;

TEST_F(Pril15Page, TextHelpers)
{
  // PadBLNumber puts its zeros after the first five characters: "Е2014123" has 8 characters and
  // needs 12, so four zeros go between "Е2014" and "123". A text shorter than that, such as "Е20",
  // gets them at its end. Texts already long enough come back uncut, also from PadWithZeros.
  const struct {
    QString (*pad)(const QString&, int);
    QString text;
    int n;
    QString expected;
  } cases[] = {
      {PadBLNumber, QStringLiteral("Е2014123"), 12, QStringLiteral("Е20140000123")},
      {PadBLNumber, QStringLiteral("Ж2019123"), 12, QStringLiteral("Ж20190000123")},
      {PadBLNumber, QStringLiteral("Е20141234567"), 12, QStringLiteral("Е20141234567")},
      {PadBLNumber, QStringLiteral("Е201412345678"), 12, QStringLiteral("Е201412345678")},
      {PadBLNumber, QStringLiteral("Е20"), 6, QStringLiteral("Е20000")},
      {PadWithZeros, QStringLiteral("3"), 2, QStringLiteral("03")},
      {PadWithZeros, QStringLiteral("5678"), 3, QStringLiteral("5678")},
      {PadWithSpaces, QStringLiteral("12"), 15, QStringLiteral("12             ")},
      {PadWithSpaces, QString(), 2, QStringLiteral("  ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(c.pad(c.text, c.n), c.expected);
  }
}

TEST_F(Pril15Page, AmountAsItsBoxesShowIt)
{
  // A comma or a point is accepted, the value is rounded to two decimals and filled with blanks on
  // the right up to six characters: "1.5" gives "1.50  ", while 12345.678 gives the longer
  // "12345.68". An empty text is a valid blank amount that shows just the point, but a text of one
  // blank is not a number and gives nullopt.
  const struct {
    QString text;
    std::optional<QString> shown;
  } cases[] = {
      {QString(), QStringLiteral("   .  ")},       {QStringLiteral("123,4"), QStringLiteral("123.40")},
      {QStringLiteral("1.5"), QStringLiteral("1.50  ")}, {QStringLiteral("12345.678"), QStringLiteral("12345.68")},
      {QStringLiteral(" 7 "), QStringLiteral("7.00  ")},  {QStringLiteral("abc"), std::nullopt},
      {QStringLiteral("1,2,3"), std::nullopt},           {QStringLiteral(" "), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(Pril15AmountText(c.text), c.shown);
  }
}

TEST_F(Pril15Page, TitleNumberAndDatesInTheirBoxes)
{
  TPril15Data d;
  d.editNo = QStringLiteral("Ж2019123");
  d.dtpFromDate = {QDate(2019, 10, 28), false}; // no check box: always printed
  d.editVhNo = QStringLiteral("12");
  d.dtpVhDate = {QDate(2019, 11, 7), true};
  // The date is set while its flag is off, the opposite of dtpVhDate above, so the test covers a
  // picker that holds a date which must not be printed.
  d.dtp1b = {QDate(2014, 3, 5), false};
  d.rbLN4 = true;
  QorPageCanvas canvas;
  DrawPril15Page(canvas, d);
  const QorPageData& page = canvas.page();
  ASSERT_EQ(canvas.pageCount(), 1);

  const QorPageOp& first = page.ops.first();
  EXPECT_EQ(first.text, QStringLiteral("Приложение № 15"));
  EXPECT_EQ(first.align, QorTextAlign::Right);
  EXPECT_DOUBLE_EQ(first.x, 195);
  EXPECT_DOUBLE_EQ(first.y, 10);
  EXPECT_EQ(first.font().family, QStringLiteral("Times New Roman"));
  EXPECT_DOUBLE_EQ(first.font().size, 12);
  const QorPageOp* title = textOp(page, QStringLiteral("ДЕКЛАРАЦИЯ"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->align, QorTextAlign::Center);
  EXPECT_DOUBLE_EQ(title->y, 22);
  EXPECT_TRUE(title->font().bold);
  EXPECT_DOUBLE_EQ(title->font().size, 14);

  const QorPageOp* label = textOp(page, QStringLiteral("Приложение за болничен лист № "));
  ASSERT_NE(label, nullptr);
  EXPECT_DOUBLE_EQ(label->y, 34);
  EXPECT_TRUE(label->font().bold);
  // The number boxes begin 1 after the label. Twelve boxes of width 5 take up 60, and a gap of 6
  // leads to the date at x1.
  const double noX = endOf(label) + 1;
  EXPECT_EQ(boxChars(page, 34, noX, 12), QStringLiteral("Ж20190000123"));
  const double x1 = noX + 60 + 6;
  // A date is three groups of two boxes. A group is 10 wide and followed by a gap of 0.1, hence
  // the offsets 10.1 and 20.2. The year shows its last two digits: 28.10.2019 reads "281019".
  EXPECT_EQ(boxChars(page, 34, x1, 2) + boxChars(page, 34, x1 + 10.1, 2) + boxChars(page, 34, x1 + 20.2, 2),
            QStringLiteral("281019"));
  const QorPageOp* caption = textOp(page, QStringLiteral("Дата на издаване на БЛ"));
  ASSERT_NE(caption, nullptr);
  EXPECT_NEAR(caption->x, x1 + 1, 1e-9);
  EXPECT_NEAR(caption->y, 38.3, 1e-9);
  EXPECT_DOUBLE_EQ(caption->font().size, 8);

  // The incoming number and its ticked date: 0 7 | 1 1 | 1 9.
  const QorPageOp* vh = textOp(page, QStringLiteral("Вх. №"));
  ASSERT_NE(vh, nullptr);
  const double y = vh->y;
  // Fifteen boxes filled from the left: the two digits, then thirteen empty boxes. A "?" in the
  // result would mean that a box is not there at all.
  EXPECT_EQ(boxChars(page, y, endOf(vh) + 4, 15), QStringLiteral("12             "));
  const QorPageOp* fromDate = textOp(page, QStringLiteral("от дата"));
  const double dx = endOf(fromDate) + 4;
  EXPECT_EQ(boxChars(page, y, dx, 2), QStringLiteral("07"));
  EXPECT_EQ(boxChars(page, y, dx + 10.1, 2), QStringLiteral("11"));
  EXPECT_EQ(boxChars(page, y, dx + 20.2, 2), QStringLiteral("19"));

  // An unticked picker: six empty boxes.
  const QorPageOp* onDate = nullptr;
  for (const QorPageOp& op : page.ops) {
    if (op.text == QStringLiteral("- на дата")) {
      onDate = &op;
      break;
    }
  }
  ASSERT_NE(onDate, nullptr);
  const double bx = endOf(onDate) + 4;
  EXPECT_EQ(boxChars(page, onDate->y, bx, 2) + boxChars(page, onDate->y, bx + 10.1, 2) +
                boxChars(page, onDate->y, bx + 20.2, 2),
            QStringLiteral("      "));

  // The identifier kind: one tick box each, "X" in the chosen one.
  const QorPageOp* egn = textOp(page, QStringLiteral("ЕГН"));
  const QorPageOp* ln4 = textOp(page, QStringLiteral("ЛНЧ"));
  // The tick box stands left of its label: a gap of 3 and its own width of 5 lead back to its left
  // edge.
  EXPECT_EQ(boxChars(page, egn->y, egn->left() - 3 - 5, 1), QStringLiteral(" "));
  EXPECT_EQ(boxChars(page, ln4->y, ln4->left() - 3 - 5, 1), QStringLiteral("X"));
  // One box more than expected is asked for. The ten blanks show ten empty boxes, and the "?"
  // shows that no eleventh follows.
  EXPECT_EQ(boxChars(page, ln4->y, endOf(ln4) + 3.9, 11), QStringLiteral("          ?"));
}

TEST_F(Pril15Page, AmountBoxesThenCurrency)
{
  const struct {
    QString amount, boxes;
  } cases[] = {{QString(), QStringLiteral("   .  ")}, {QStringLiteral("123,4"), QStringLiteral("123.40")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount.toStdString());
    TPril15Data d;
    d.edit52 = c.amount;
    QorPageCanvas canvas;
    DrawPril15Page(canvas, d);
    const QorPageOp* label =
        textOp(canvas.page(), QStringLiteral("трудоустроено за месеца, през който започва трудоустрояването"));
    ASSERT_NE(label, nullptr);
    // Six boxes of width 5 take 30 from here, and the currency follows after a gap of 4, which the
    // last check of the loop uses.
    const double x = endOf(label) + 4;
    EXPECT_EQ(boxChars(canvas.page(), label->y, x, 6), c.boxes);
    const QorPageOp* lv = textOp(canvas.page(), QStringLiteral("лв"));
    ASSERT_NE(lv, nullptr);
    EXPECT_NEAR(lv->x, x + 30 + 4, 1e-9);
  }
}

TEST_F(Pril15Page, AmountThatIsNotANumberGivesTheMessageAndNoPage)
{
  TPril15Data d;
  d.edit52 = QStringLiteral("abc");
  QorPageCanvas canvas;
  // The message itself is compared, so the exception is caught by hand. The failure inside the try
  // reports a draw that returned normally.
  try {
    DrawPril15Page(canvas, d);
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Полученото брутно трудово възнаграждение (т. 5) не е число!"));
  }
  // Nothing at all may have been drawn, so the amount has to be checked before the first drawing
  // call.
  EXPECT_TRUE(canvas.page().ops.isEmpty());
}

TEST_F(Pril15Page, WorkDayTableEightRowsFromTheTable)
{
  // Fewer rows than the table has lines, more than it has, and none. With ten records the last two
  // are not printed, and with none the eight empty lines still are.
  const struct {
    int rows;
    int filled;
  } cases[] = {{3, 3}, {10, 8}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    TPril15Data d;
    for (int r = 0; r < c.rows; ++r) {
      // The first row gets four digits of hours for three boxes, and the page is expected to show
      // the leading "567". The other rows use 176, which fits.
      addRow(d, {r + 1, 2019, 1, 31, 22, r == 0 ? 5678 : 176, 8});
    }
    if (c.rows > 0) {
      // A row with empty fields leaves those boxes blank.
      d.memWorkDayHours.first();
      // Moves to the second record, whose hours are then cleared. That is why row index 1 below
      // expects three blanks.
      d.memWorkDayHours.next();
      d.memWorkDayHours.edit();
      d.memWorkDayHours.fieldByName(QStringLiteral("WorkHour"))->clear();
      d.memWorkDayHours.post();
    }
    QorPageCanvas canvas;
    DrawPril15Page(canvas, d);
    const QorPageData& page = canvas.page();
    // ascent() and lineHeight() depend on the current font, so the font is set to that of the
    // table before they are used. With another size the computed baselines would miss the
    // characters.
    canvas.setFont(QStringLiteral("Times New Roman"), 10);
    const QList<double> rows = tableRows(page, canvas.ascent());
    ASSERT_EQ(rows.size(), 8);
    for (int r = 0; r < 8; ++r) {
      SCOPED_TRACE(r);
      // The fifteen boxes from x 45 are month 2, year 4, first day 2, last day 2, work days 2 and
      // hours 3. The first row reads "01" "2019" "01" "31" "22" "567". The boxes end at 45 + 75 =
      // 120.
      const QString cells = boxChars(page, rows[r], 45, 15);
      if (r < c.filled) {
        const QString hours = r == 0 ? QStringLiteral("567") : r == 1 ? QStringLiteral("   ") : QStringLiteral("176");
        EXPECT_EQ(cells, PadWithZeros(QString::number(r + 1), 2) + QStringLiteral("20190131") + QStringLiteral("22") +
                             hours);
        EXPECT_EQ(boxChars(page, rows[r], 120 + 15, 1), QStringLiteral("8"));
      } else {
        EXPECT_EQ(cells, QString(15, QLatin1Char(' ')));
        EXPECT_EQ(boxChars(page, rows[r], 135, 1), QStringLiteral(" "));
      }
      if (r > 0) {
        EXPECT_NEAR(rows[r] - rows[r - 1], canvas.lineHeight(), 1e-6);
      }
    }
    // The shaded cells of the last column; the eighth row's bottom lines are 10 units wide.
    int shaded = 0;
    int heavyBottoms = 0;
    for (const QorPageOp& op : page.boxes()) {
      if (op.shade() == 10 && near(op.rect().width(), 15)) {
        ++shaded;
      }
      // Selects the boxes whose top lies less than 5 above the last baseline, that is, those of
      // the eighth row. A side can be null where no line is drawn, so the pointer is tested before
      // its width.
      if (op.rect().top() > rows[7] - 5 && op.rect().top() < rows[7] && op.sides()[QorPageOp::Bottom] &&
          op.sides()[QorPageOp::Bottom]->width == 10) {
        ++heavyBottoms;
      }
    }
    // Sixteen makes two shaded boxes for each of the eight rows, however many records there are.
    // Eighteen equals the fifteen character boxes, the box at x 135 and two shaded ones.
    EXPECT_EQ(shaded, 16);
    EXPECT_EQ(heavyBottoms, 18);
  }
}

TEST_F(Pril15Page, PdfOfThePageHasOnePageWithTheTitle)
{
  TPril15Data d;
  d.ReadPril15Xml(fullVersion3());
  QorPageCanvas canvas;
  DrawPril15Page(canvas, d);
  const QString pdf = TestSupport::newTempFolder() + QStringLiteral("/p15.pdf");
  ASSERT_TRUE(QorWritePdf(canvas.document(), pdf));
  EXPECT_EQ(PdfProbe::pageCount(pdf), 1);
  const QString text = PdfProbe::text(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("ДЕКЛАРАЦИЯ")));
  EXPECT_TRUE(text.contains(QStringLiteral("Мария Петрова Главен счетоводител")));
  // Nothing runs off the right of the page.
  for (const PdfProbe::Word& w : PdfProbe::words(pdf)) {
    // The header is right-aligned at 195, so a limit of 200 leaves it a little room and still
    // catches text that overflows.
    EXPECT_LT(PdfProbe::ptToMm(w.xMax), 200) << w.text.toStdString();
  }
  // Setting the variable saves the page as an image for looking at by eye. No check depends on it.
  if (qEnvironmentVariableIsSet("HARVANE_P15_PNG")) {
    QorRenderPageImage(canvas.page(), 150).save(qEnvironmentVariable("HARVANE_P15_PNG"));
  }
}
