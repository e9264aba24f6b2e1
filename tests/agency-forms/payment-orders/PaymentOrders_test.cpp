/*
 * Feeds text lines to the payment order printing and reads the resulting page document back by
 * position. The first line carries the page settings, the second the field definitions, and each
 * later line one record cut into fields by those definitions. The helpers build such lines, draw
 * them on a fresh canvas and pick out the blanks or the characters of one baseline. The tests take
 * the parsing and the text tunes first, then whole pages, and end with faults that must leave the
 * canvas empty.
 */
#include "PaymentOrders.h"
#include "GlobalUNumbers.h"
#include "QorException.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Line 2 defining f0 .. f(count-1), each 10 characters wide, and a record
// line whose fields are the given texts in that order.
QString defs(int count, int width = 10)
{
  // Starts count from 1, so the default width gives f0(1,10);f1(11,10); and so on. Every
  // definition ends in ";", because one without it is not read.
  QString line;
  for (int i = 0; i < count; ++i)
    line += QStringLiteral("f%1(%2,%3);").arg(i).arg(1 + i * width).arg(width);
  return line;
}

QString record(const QMap<int, QString>& fields, int count, int width = 10)
{
  QString line;
  // A missing field becomes blanks and a text longer than the width is cut. Either way each field
  // fills its slot exactly, otherwise all later fields would shift against the starts given by
  // defs().
  for (int i = 0; i < count; ++i)
    line += fields.value(i).leftJustified(width, QLatin1Char(' '), true);
  return line;
}

QorPageDocument orders(const QStringList& lines)
{
  QorPageCanvas canvas;
  DrawPaymentOrders(canvas, lines);
  return canvas.document();
}

// The rectangles of the page's images in drawing order, so the first entry is the first order on
// the page.
QList<QRectF> blanks(const QorPageData& page)
{
  QList<QRectF> out;
  for (const QorPageOp& op : page.ops)
    if (op.kind == QorPageOp::Kind::Image)
      out << op.rect();
  return out;
}

// The characters printed on a baseline from x on, in order of x.
QString charsAt(const QorPageData& page, double y, double fromX, double toX)
{
  // Texts are drawn in pieces, so they are gathered by baseline and sorted by x before joining;
  // the order of the operations does not matter. The left bound is inclusive within the tolerance
  // and toX is exclusive, which lets a narrow range pick out a single cell.
  QList<QorPageOp> ops;
  for (const QorPageOp& op : page.texts())
    if (qAbs(op.y - y) < 1e-6 && op.x >= fromX - 1e-6 && op.x < toX)
      ops << op;
  std::sort(ops.begin(), ops.end(), [](const QorPageOp& a, const QorPageOp& b) { return a.x < b.x; });
  QString out;
  for (const QorPageOp& op : ops)
    out += op.text;
  return out;
}

} // namespace

TEST(PaymentOrders, SettingsFallBackFromTheFirstValueThatCannotBeRead)
{
  // An unreadable top gives 0 and also resets what follows to 100, 100, 1 and 1, even where those
  // values are readable. An unreadable model gives 0, yet the left margin after it is still read.
  // Both decimal signs work (2,5 and 7.5), and copies or orders per page below 1 become 1.
  const struct {
    QString line;
    TPageSettings expected;
  } cases[] = {
      {QStringLiteral("2;5;10;100;100;1;2;"), {2, 5, 10, 100, 100, 1, 2}},
      {QStringLiteral("1;5;10;"), {1, 5, 10, 100, 100, 1, 1}},
      {QStringLiteral("1;5;x;100;100;2;2;"), {1, 5, 0, 100, 100, 1, 1}},
      {QStringLiteral("3;12;abc;90;90;2;2;"), {3, 12, 0, 100, 100, 1, 1}},
      // The last value without its ";" counts as missing.
      {QStringLiteral("1;5;10;90;80;2;3"), {1, 5, 10, 90, 80, 2, 1}},
      {QStringLiteral("4;2,5;7.5;100;100;0;-2;"), {4, 2.5, 7.5, 100, 100, 1, 1}},
      {QStringLiteral("x;1;"), {0, 1, 0, 100, 100, 1, 1}},
  };
  for (const auto& c : cases) {
    const TPageSettings s = ReadPageSettings(c.line);
    EXPECT_EQ(s.model, c.expected.model) << c.line.toStdString();
    EXPECT_DOUBLE_EQ(s.left, c.expected.left) << c.line.toStdString();
    EXPECT_DOUBLE_EQ(s.top, c.expected.top) << c.line.toStdString();
    EXPECT_DOUBLE_EQ(s.scaleX, c.expected.scaleX) << c.line.toStdString();
    EXPECT_DOUBLE_EQ(s.scaleY, c.expected.scaleY) << c.line.toStdString();
    EXPECT_EQ(s.copies, c.expected.copies) << c.line.toStdString();
    EXPECT_EQ(s.ordersPerPage, c.expected.ordersPerPage) << c.line.toStdString();
  }
}

TEST(PaymentOrders, FieldDefinitionsAndRecordSlices)
{
  // Blanks before and after the name are dropped, so " f0 (1,3)" is still found under "f0".
  const QList<TFieldDef> d = ReadFieldDefs(QStringLiteral(" f0 (1,3);f1(4,5);f2(20,2)"));
  ASSERT_EQ(d.size(), 2); // the last one has no ";"
  EXPECT_EQ(d.at(0).name, QStringLiteral("f0"));
  EXPECT_EQ(d.at(1).start, 4);
  // f0 takes characters 1 to 3, "ab ", and f1 starts at 4 and gets " x y", one short of its width.
  // Both are trimmed at the ends, while the inner blank stays.
  const QMap<QString, QString> r = ReadRecord(QStringLiteral("ab  x y"), d);
  EXPECT_EQ(r.value(QStringLiteral("f0")), QStringLiteral("ab"));
  EXPECT_EQ(r.value(QStringLiteral("f1")), QStringLiteral("x y"));
  // A start that is not a number throws instead of dropping the field. In the next check CR LF, LF
  // and a lone CR each end a line, the last line end adds no empty line, and byte C0 is read as
  // Windows-1251.
  EXPECT_THROW(ReadFieldDefs(QStringLiteral("f0(a,3);")), EQorException);
  EXPECT_EQ(SplitOrderLines(QByteArray("a\r\nb\nc\rd\xc0\r\n")),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("dА")}));
}

TEST(PaymentOrders, TunesTransformTheText)
{
  // The last number is a set of bit flags choosing the tunes. Here the amount gets two decimals,
  // loses its separator and is filled with "<" on the left to 12 cells: 78,9 becomes 7890 behind
  // eight signs. Text that is no number is only filled, and an empty amount stays empty so that no
  // signs are printed.
  const TLayoutRow amount{"f9", "Сума", 46.6, 92.8, 12, 3.94, 3};
  EXPECT_EQ(TunedText(amount, QStringLiteral("78,9")), QStringLiteral("<<<<<<<<7890"));
  EXPECT_EQ(TunedText(amount, QStringLiteral("78.9")), QStringLiteral("<<<<<<<<7890"));
  EXPECT_EQ(TunedText(amount, QStringLiteral("123.45")), QStringLiteral("<<<<<<<12345"));
  EXPECT_EQ(TunedText(amount, QStringLiteral("0.05")), QStringLiteral("<<<<<<<<<005"));
  EXPECT_EQ(TunedText(amount, QStringLiteral("abc")), QStringLiteral("<<<<<<<<<abc"));
  EXPECT_EQ(TunedText(amount, QString()), QString());
  const TLayoutRow words{"f10", "Сума с думи", 55.3, 2, 35, 3.94, 16};
  EXPECT_EQ(TunedText(words, QStringLiteral("1234,5")),
            InWords(QStringLiteral("1234.5"), QStringLiteral("лв. и "), QStringLiteral(" ст."), 2, false));
  const TLayoutRow upper{"f1", "Клон", 1, 1, 5, 3, 4 | 8};
  EXPECT_EQ(TunedText(upper, QStringLiteral("клон")), QStringLiteral("КЛОН"));
}

TEST(PaymentOrders, BlanksStandOneUnderTheOtherAndCopiesRepeat)
{
  // Three records at two per page fill one page and half of the next. The top margin is applied
  // again above the second blank: 10 + 153.58 + 10 = 173.58.
  const QStringList lines = {QStringLiteral("2;5;10;100;100;1;2;"), defs(28), record({{4, QStringLiteral("A")}}, 28),
                             record({{4, QStringLiteral("B")}}, 28), record({{4, QStringLiteral("C")}}, 28)};
  const QorPageDocument doc = orders(lines);
  ASSERT_EQ(doc.pageCount(), 2);
  const QList<QRectF> first = blanks(doc.pages.at(0));
  ASSERT_EQ(first.size(), 2);
  EXPECT_DOUBLE_EQ(first.at(0).top(), 10);
  EXPECT_DOUBLE_EQ(first.at(1).top(), 173.58);
  EXPECT_DOUBLE_EQ(first.at(0).left(), 5);
  EXPECT_DOUBLE_EQ(first.at(0).width(), 140.03);
  EXPECT_EQ(blanks(doc.pages.at(1)).size(), 1);
  // f4 of model 2 at left 2, top 22 of each blank.
  EXPECT_EQ(charsAt(doc.pages.at(0), 10 + 22, 5 + 2, 8), QStringLiteral("A"));
  EXPECT_EQ(charsAt(doc.pages.at(0), 173.58 + 22, 5 + 2, 8), QStringLiteral("B"));

  // Two copies, two per page: each page one record twice, no empty page after the last.
  QStringList copies = lines;
  copies[0] = QStringLiteral("2;0;0;100;100;2;2;");
  // Three records twice make six orders, two on each of three pages. With no top margin the second
  // blank stands at 153.58.
  const QorPageDocument twice = orders(copies);
  ASSERT_EQ(twice.pageCount(), 3);
  for (int p = 0; p < 3; ++p) {
    const QString expected(QChar(u'A' + p));
    EXPECT_EQ(charsAt(twice.pages.at(p), 22, 2, 3), expected);
    EXPECT_EQ(charsAt(twice.pages.at(p), 153.58 + 22, 2, 3), expected);
  }
}

TEST(PaymentOrders, TheMostCopiesShareOneDecodedBlank)
{
  const QStringList lines = {QStringLiteral("2;0;0;100;100;%1;1;").arg(kMaxPaymentOrderCopies), defs(28),
                             record({{4, QStringLiteral("A")}}, 28)};
  const QorPageDocument doc = orders(lines);
  ASSERT_EQ(doc.pageCount(), kMaxPaymentOrderCopies);
  // Copies of one decoded image share a cache key, while decoding the blank again for each page
  // would give a new key each time.
  QSet<qint64> pictures;
  for (const QorPageData& page : doc.pages)
    for (const QorPageOp& op : page.ops)
      if (op.kind == QorPageOp::Kind::Image)
        pictures << op.image().cacheKey();
  EXPECT_EQ(pictures.size(), 1);
}

TEST(PaymentOrders, CharactersInBoxesAndLongTextsSqueezed)
{
  // 42 characters do not fit the 35 cells of 3.94, so the row's width is divided by the length
  // plus one, 43. The fields are 50 wide here, since the default 10 would cut the payer.
  const QString payer = QString(42, QLatin1Char('P'));
  const QStringList lines = {QStringLiteral("3;0;0;100;100;1;1;"), defs(18, 50),
                             record({{4, payer}, {9, QStringLiteral("78,9")}}, 18, 50)};
  const QorPageData page = orders(lines).pages.at(0);
  QList<double> xs;
  for (const QorPageOp& op : page.texts())
    if (qAbs(op.y - 21.6) < 1e-6)
      xs << op.x;
  ASSERT_EQ(xs.size(), 42);
  EXPECT_NEAR(xs.at(1) - xs.at(0), 3.94 * 35 / 43, 1e-9);
  EXPECT_DOUBLE_EQ(xs.at(0), 2.3);
  EXPECT_EQ(charsAt(page, 46.4, 92.7, 200), QStringLiteral("<<<<<<<<7890"));
  for (const QorPageOp& op : page.texts())
    if (qAbs(op.y - 46.4) < 1e-6 && op.text == QStringLiteral("7")) {
      // The 7 follows eight fill signs, so it stands in the ninth cell, eight steps of 3.94 from
      // the left edge.
      EXPECT_NEAR(op.x, 92.7 + 3.94 * 8, 1e-9);
    }
  EXPECT_EQ(page.texts().first().font().family, QStringLiteral("Courier New Cyr"));
  EXPECT_TRUE(page.texts().first().font().bold);
}

TEST(PaymentOrders, ModelFourLayoutAndFaultsNamedBeforeAnythingIsDrawn)
{
  // Model 4 needs fields up to f53 and has its amount in f10, where 5 prints as 500 behind nine
  // fill signs.
  const QStringList lines = {QStringLiteral("4;0;0;100;100;1;1;"), defs(54),
                             record({{53, QStringLiteral("1")}, {10, QStringLiteral("5")}}, 54)};
  const QorPageData page = orders(lines).pages.at(0);
  EXPECT_EQ(blanks(page).first(), QRectF(0, 0, 141.05, 257.72));
  const QString f53 = charsAt(page, 232.6, 116.4, 141);
  EXPECT_EQ(f53, QStringLiteral("1"));
  EXPECT_EQ(charsAt(page, 49.5, 93.1, 141), QStringLiteral("<<<<<<<<<500"));
  EXPECT_FALSE(charsAt(page, 57.8, 0, 141).isEmpty());

  // One case for each check: an unknown model, the first field the model lacks (f0 to f9 are
  // defined, so f10), one copy over the limit, and a definition whose width is not a number.
  const struct {
    QStringList lines;
    QString message;
  } faults[] = {
      {{QStringLiteral("5;0;0;100;100;1;1;"), defs(54), record({}, 54)},
       QStringLiteral("Непознат модел на бланката: 5")},
      {{QStringLiteral("2;0;0;100;100;1;1;"), defs(10), record({}, 10)}, QStringLiteral("Липсва дефиниция на поле f10")},
      {{QStringLiteral("2;0;0;100;100;101;1;"), defs(28), record({}, 28)},
       QStringLiteral("Броят на копията (101) е по-голям от допустимия (100)!")},
      {{QStringLiteral("1;0;0;100;100;1;1;"), QStringLiteral("f0(1,x);")},
       QStringLiteral("Невалидна дефиниция на поле: „f0(1,x)“!")},
  };
  for (const auto& f : faults) {
    QorPageCanvas canvas;
    try {
      DrawPaymentOrders(canvas, f.lines);
      ADD_FAILURE() << "no error: " << f.message.toStdString();
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), f.message);
    }
    // A new canvas already has one page, so one page without operations means that nothing was
    // drawn before the error.
    EXPECT_EQ(canvas.pageCount(), 1);
    EXPECT_TRUE(canvas.page().ops.isEmpty());
  }
}
