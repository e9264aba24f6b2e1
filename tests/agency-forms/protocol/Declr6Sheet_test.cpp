#include "ProtocolFixture.h"
#include "QorPageRender.h"

#include <gtest/gtest.h>

#include <set>

using namespace ProtocolFixture;

namespace {

const QString kEmployer = QStringLiteral("121000015,Георги Петров,1,mail@firma.bg,02 123456,0888 123456");

QString group(const QString& kind, const QString& month)
{
  return QStringLiteral("0,%1,2014,%2,101.10,0,22.20,0,33.30,1.00,0,5.50,15042014").arg(month, kind);
}

QorPageData sheet(const QStringList& lines)
{
  QorPageCanvas canvas;
  DrawDeclr6Sheet(canvas, lines);
  EXPECT_EQ(canvas.pageCount(), 1);
  return canvas.page();
}

QList<QorPageOp> textsAtY(const QorPageData& page, double y)
{
  QList<QorPageOp> found;
  for (const QorPageOp& op : page.texts())
    if (qAbs(op.y - y) < 1e-6)
      found << op;
  return found;
}

} // namespace

TEST(Declr6Sheet, FieldsSplitAtCommasTheLastTakesTheRest)
{
  const struct {
    QString line;
    int count;
    QStringList fields;
  } cases[] = {
      {QStringLiteral("a,b,c"), 3, {QString(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("a,b,c,d"), 3, {QString(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c,d")}},
      // Fewer commas: the remainder goes to the last field, the others read empty.
      {QStringLiteral("a,b"), 4, {QString(), QStringLiteral("a"), QString(), QString(), QStringLiteral("b")}},
      {QString(), 2, {QString(), QString(), QString()}},
      {QStringLiteral(",,"), 3, {QString(), QString(), QString(), QString()}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SheetFields(c.line, c.count), c.fields) << c.line.toStdString();
}

TEST(Declr6Sheet, TheBlankPictureFillsItsRectangle)
{
  const QorPageData page = sheet({kEmployer});
  int images = 0;
  for (const QorPageOp& op : page.ops) {
    if (op.kind != QorPageOp::Kind::Image)
      continue;
    ++images;
    EXPECT_EQ(op.rect(), QRectF(QPointF(20, 20), QPointF(190, 118.6)));
    EXPECT_EQ(op.image().size(), QSize(806, 471));
  }
  EXPECT_EQ(images, 1);
  const QList<QorPageOp> heading = textsEqual(page, QStringLiteral("Приложение  № 4 към чл. 2, ал. 2"));
  ASSERT_EQ(heading.size(), 1);
  EXPECT_EQ(heading.first().align, QorTextAlign::Right);
  EXPECT_DOUBLE_EQ(heading.first().x, 190);
  EXPECT_DOUBLE_EQ(heading.first().y, 15);
}

TEST(Declr6Sheet, EmployerCharactersAreSpacedByTheirWidthAndOneMillimetre)
{
  const QorPageData page = sheet({kEmployer});
  const QList<QorPageOp> bulstat = textsAtY(page, 25.8);
  ASSERT_EQ(bulstat.size(), 9);
  EXPECT_NEAR(bulstat.first().left(), 143.1, 1e-6);
  for (int i = 1; i < bulstat.size(); ++i) {
    EXPECT_EQ(bulstat.at(i).text, QString(QStringLiteral("121000015").at(i)));
    EXPECT_NEAR(bulstat.at(i).left(), bulstat.at(i - 1).left() + bulstat.at(i - 1).advance() + 1.1, 1e-6);
  }
  EXPECT_EQ(bulstat.first().font().family, QStringLiteral("Courier New Cyr"));
  EXPECT_TRUE(bulstat.first().font().bold);
  const QList<QorPageOp> name = textsEqual(page, QStringLiteral("Георги Петров"));
  ASSERT_EQ(name.size(), 1);
  EXPECT_DOUBLE_EQ(name.first().x, 50);
  EXPECT_DOUBLE_EQ(name.first().y, 36.5);
  // The last field keeps what follows its comma.
  const QList<QorPageOp> gsm = textsAtY(page, 42.7);
  ASSERT_FALSE(gsm.isEmpty());
  EXPECT_EQ(gsm.last().text, QStringLiteral("0888 123456"));
  EXPECT_DOUBLE_EQ(gsm.last().x, 151);
  EXPECT_DOUBLE_EQ(gsm.first().font().size, 11);
}

TEST(Declr6Sheet, GroupsStandInColumnsAndMonthsGetTheirLeadingZero)
{
  const QorPageData page = sheet({kEmployer, group(QStringLiteral("11"), QStringLiteral("7")),
                                  group(QStringLiteral("12"), QStringLiteral("11")),
                                  group(QStringLiteral("13"), QStringLiteral("3"))});
  // Correction codes: the third group 64.8 mm right of the first.
  const QList<QorPageOp> codes = textsAtY(page, 49);
  ASSERT_EQ(codes.size(), 3);
  EXPECT_NEAR(codes.at(2).x - codes.at(0).x, 64.8, 1e-6);
  EXPECT_DOUBLE_EQ(codes.at(0).x, 75);
  // Month and year, character by character: "0" "7" "2" "0" "1" "4" in the first group.
  QString first;
  QString second;
  for (const QorPageOp& op : textsAtY(page, 55)) {
    if (op.x < 59.5 + 32.4 && op.text.size() == 1)
      first += op.text;
    else if (op.x < 59.5 + 2 * 32.4 && op.text.size() == 1)
      second += op.text;
  }
  EXPECT_EQ(first, QStringLiteral("072014"));
  EXPECT_EQ(second, QStringLiteral("112014"));
  // Amounts right-aligned at 91.5 + column offset, the last at 102.2.
  const QList<QorPageOp> amounts = textsEqual(page, QStringLiteral("101.10"));
  ASSERT_EQ(amounts.size(), 3);
  EXPECT_EQ(amounts.at(1).align, QorTextAlign::Right);
  EXPECT_NEAR(amounts.at(1).x, 91.5 + 32.4, 1e-6);
  EXPECT_DOUBLE_EQ(amounts.at(1).y, 60.5);
  EXPECT_DOUBLE_EQ(textsEqual(page, QStringLiteral("5.50")).first().y, 102.2);
  EXPECT_EQ(textsAtY(page, 108.2).size(), 3 * 8);
}

TEST(Declr6Sheet, ALineWithoutPaymentDateLeavesItsRowEmpty)
{
  const QorPageData page = sheet({kEmployer, QStringLiteral("0,5,2014,1,1,2,3,4,5,6,7,8,")});
  EXPECT_TRUE(textsAtY(page, 108.2).isEmpty());
  ASSERT_EQ(textsEqual(page, QStringLiteral("8")).size(), 1);
  EXPECT_DOUBLE_EQ(textsEqual(page, QStringLiteral("8")).first().y, 102.2);
  // Too few commas: the remainder is the payment date, the amounts before it read empty.
  const QorPageData shortLine = sheet({kEmployer, QStringLiteral("0,5,2014,1,77,15042014")});
  EXPECT_EQ(textsAtY(shortLine, 108.2).size(), 8);
  ASSERT_EQ(textsEqual(shortLine, QStringLiteral("77")).size(), 1);
  EXPECT_DOUBLE_EQ(textsEqual(shortLine, QStringLiteral("77")).first().y, 60.5);
}

// The blank and the data line up: every data text stands on white paper of
// the picture (no row line, box side or caption under it), and every caption
// at the left of the picture stands on the line of the data it names.
// HARVANE_SAMPLE_PDF_DIR keeps the sheet's PDF there to look at.
TEST(Declr6Sheet, DataOnWhitePaperAndCaptionsOnTheLinesOfTheirData)
{
  const QorPageData page = sheet({kEmployer, group(QStringLiteral("1"), QStringLiteral("3")),
                                  group(QStringLiteral("2"), QStringLiteral("11")),
                                  group(QStringLiteral("3"), QStringLiteral("12")),
                                  group(QStringLiteral("4"), QStringLiteral("1"))});
  QImage blank;
  QRectF rect;
  for (const QorPageOp& op : page.ops) {
    if (op.kind == QorPageOp::Kind::Image) {
      blank = op.image().convertToFormat(QImage::Format_Grayscale8);
      rect = op.rect();
    }
  }
  ASSERT_FALSE(blank.isNull());
  if (qEnvironmentVariableIsSet("HARVANE_SAMPLE_PDF_DIR")) {
    QorPageDocument document;
    document.pages << page;
    QorWritePdf(document, qEnvironmentVariable("HARVANE_SAMPLE_PDF_DIR") + QStringLiteral("/declr6.pdf"));
  }
  const auto px = [&](double x) { return qRound((x - rect.left()) * blank.width() / rect.width()); };
  const auto py = [&](double y) { return qRound((y - rect.top()) * blank.height() / rect.height()); };
  const auto dark = [&](int x, int y) { return qGray(blank.pixel(x, y)) < 128; };

  // The band of a text line: from the top of its digits to just above its baseline.
  std::set<double> baselines;
  for (const QorPageOp& op : page.texts()) {
    if (op.y < rect.top())
      continue; // the heading above the picture
    baselines.insert(op.y);
    int ink = 0;
    for (int x = px(op.left() + 0.3); x <= px(op.left() + op.advance() - 0.3); ++x) {
      for (int y = py(op.y - 2.4); y <= py(op.y - 0.2); ++y)
        ink += dark(x, y);
    }
    EXPECT_EQ(ink, 0) << "under \"" << op.text.toStdString() << "\" at " << op.left() << ", " << op.y;
  }
  ASSERT_EQ(baselines.size(), 14u);

  // The captions left of the first group column (59.4 mm): bands of ink rows,
  // the full-width row lines left out; each band's middle is the middle of
  // a data line's digits.
  const int from = px(21);
  const int to = px(58);
  QList<std::pair<int, int>> bands;
  for (int y = 0; y < blank.height(); ++y) {
    int ink = 0;
    for (int x = from; x <= to; ++x)
      ink += dark(x, y);
    const bool caption = ink > 0 && ink < (to - from) * 6 / 10;
    if (!caption)
      continue;
    if (!bands.isEmpty() && bands.last().second == y - 1)
      bands.last().second = y;
    else
      bands << std::pair{y, y};
  }
  EXPECT_GE(bands.size(), 13) << "a caption for the employer's lines and for each row of the groups";
  for (const auto& [top, bottom] : bands) {
    const double middle = rect.top() + (top + bottom) / 2.0 * rect.height() / blank.height();
    double nearest = 1000;
    for (const double b : baselines)
      nearest = std::min(nearest, qAbs(middle - (b - 1.3)));
    EXPECT_LT(nearest, 1.0) << "caption at " << middle << " mm";
  }
}
