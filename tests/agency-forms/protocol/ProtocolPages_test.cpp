/*
 * Draws the protocol page onto an in-memory canvas and checks the recorded operations: texts and
 * their positions, boxes, lines, and in one case the PDF written from them. The cases start from
 * protocolData(), which builds a record from a year and two counts, may change a field of it, and
 * hand it to protocolPage() to be drawn. The error and PDF cases drive the canvas themselves,
 * because they need it after the drawing call. Expected values are exact Bulgarian wording and
 * coordinates in millimetres, so a changed text or a moved line in the drawing code fails here.
 */
#include "ProtocolFixture.h"
#include "QorException.h"
#include "QorPageRender.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

using namespace ProtocolFixture;

namespace {

// d1 and d6 go into both the counts and the edit parameters, so the two views of the same numbers
// agree. The middle count stays empty in both. Callers that need another state change the returned
// record before drawing it.
TProtocolData protocolData(const QString& year, const QString& d1, const QString& d6)
{
  TProtocolData data;
  data.persons = persons();
  data.counts = {d1, QString(), d6};
  data.params = params(QStringLiteral("/x"), year, d1, QString(), d6);
  data.upravitel = QStringLiteral("Фирма ЕООД");
  data.sosigEGN = QStringLiteral("7501011234");
  data.bulstat = QStringLiteral("1210000151234");
  return data;
}

QorPageData protocolPage(const TProtocolData& data)
{
  QorPageCanvas canvas;
  DrawProtocolPage(canvas, data);
  return canvas.page();
}

// The "X" drawn in a tick box at x (a box is 5 mm wide, the X centred in it).
bool ticked(const QorPageData& page, double x)
{
  // The box at 70 counts as ticked by an X at 72.5, the one at 150 by an X at 152.5. Only x is
  // compared, so the row of the X is not checked.
  for (const QorPageOp& op : textsEqual(page, QStringLiteral("X")))
    if (qAbs(op.x - (x + 2.5)) < 1e-6)
      return true;
  return false;
}

} // namespace

TEST(ProtocolPage, TickBoxesFollowTheYearAndTheEmptyCounts)
{
  // An empty d1 ticks the box at 70 and an empty d6 the box at 150, each on its own: 2020 with
  // both empty ticks both. The 2012 row has both counts empty as well and ticks neither, so the
  // year decides too; 2013 is the earliest year here with a tick.
  const struct {
    const char* year;
    const char* d1;
    const char* d6;
    bool first;
    bool second;
  } cases[] = {
      {"2012", "", "", false, false},     {"2013", "", "5", true, false}, {"2014", "", "5", true, false},
      {"2014", "12", "", false, true},    {"2020", "", "", true, true},   {"2014", "3", "4", false, false},
  };
  for (const auto& c : cases) {
    const QorPageData page = protocolPage(
        protocolData(QString::fromLatin1(c.year), QString::fromLatin1(c.d1), QString::fromLatin1(c.d6)));
    EXPECT_EQ(ticked(page, 70), c.first) << c.year << " " << c.d1;
    EXPECT_EQ(ticked(page, 150), c.second) << c.year << " " << c.d6;
    // Two tick boxes are drawn either way.
    int boxes = 0;
    // Boxes are recognised by their left edge alone, within a small tolerance because the
    // coordinates are computed doubles.
    for (const QorPageOp& op : page.boxes())
      boxes += (qAbs(op.rect().left() - 70) < 1e-6 || qAbs(op.rect().left() - 150) < 1e-6) ? 1 : 0;
    EXPECT_EQ(boxes, 2);
  }
}

TEST(ProtocolPage, AYearThatIsNoWholeNumberDrawsNothingAndNamesTheValue)
{
  for (const QString& year : {QStringLiteral("20x4"), QString(), QStringLiteral("2014.5")}) {
    // The canvas is declared outside the try block so that its operations can still be inspected
    // after the exception.
    QorPageCanvas canvas;
    try {
      DrawProtocolPage(canvas, protocolData(year, QString(), QString()));
      ADD_FAILURE() << "no error for " << year.toStdString();
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Невалидна година на данните: „") + year + QStringLiteral("“!"));
    }
    // The year has to be checked before the first drawing call; checking it later would leave a
    // half-drawn page behind the error.
    EXPECT_TRUE(canvas.page().ops.isEmpty());
  }
}

TEST(ProtocolPage, ACardWithoutADatePrintsNoDate)
{
  TProtocolData data = protocolData(QStringLiteral("2014"), QStringLiteral("1"), QStringLiteral("1"));
  // A null date must take the word "на" and the "г." away with it, not just the digits: the line
  // goes from "издадена" straight to "от".
  data.persons[0].LKDate = QDate();
  data.persons[1].Name = QStringLiteral("Петър Иванов"); // a second person with nothing else entered
  const QorPageData page = protocolPage(data);
  EXPECT_EQ(textsEqual(page, QStringLiteral("притежаващ ЛК № 640123456, издадена от МВР София, ЕГН 7501011234")).size(),
            1);
  // The second person has a name only, so the fixed words of the card line stay and the values
  // between them are blank.
  EXPECT_EQ(textsEqual(page, QStringLiteral("притежаващ ЛК № , издадена от , ЕГН ")).size(), 1);
  for (const QorPageOp& op : page.texts())
    EXPECT_FALSE(op.text.contains(QStringLiteral("издадена на г.")) || op.text.contains(QStringLiteral("2007")))
        << op.text.toStdString();
}

TEST(ProtocolPage, PersonLinesAndTheSecondPersonOnlyWithAName)
{
  TProtocolData data = protocolData(QStringLiteral("2014"), QStringLiteral("1"), QStringLiteral("1"));
  QorPageData page = protocolPage(data);
  EXPECT_TRUE(textsEqual(page, QStringLiteral("1. Иван Петров, гражданин на България,")).size() == 1);
  EXPECT_TRUE(textsEqual(page, QStringLiteral("притежаващ ЛК № 640123456, издадена на 06.05.2010г. от МВР София, "
                                              "ЕГН 7501011234"))
                  .size() == 1);
  // The authorised person without a number in front.
  EXPECT_EQ(textsEqual(page, QStringLiteral("Мария Ǆ Георгиева, гражданин на България,")).size(), 1);
  EXPECT_FALSE(textStarting(page, QStringLiteral("2. ")));
  EXPECT_TRUE(textsEqual(page, QStringLiteral("2._______________")).isEmpty());

  data.persons[1].Name = QStringLiteral("Петър Иванов");
  // A recorded page does not follow later changes of the data, so it is drawn again after the name
  // is set.
  page = protocolPage(data);
  const auto second = textStarting(page, QStringLiteral("2. Петър Иванов, гражданин на ,"));
  // ASSERT and not EXPECT, since the result is dereferenced further down.
  ASSERT_TRUE(second);
  const auto first = textStarting(page, QStringLiteral("с постоянен адрес: София"));
  ASSERT_TRUE(first);
  // Person 2's three lines stand under person 1's, 6.5 mm apart.
  EXPECT_NEAR(second->y - first->y, 2 * 6.5, 1e-6);
  // The second signature line depends on the same name as the person's lines: absent above,
  // present once here.
  const QList<QorPageOp> signature = textsEqual(page, QStringLiteral("2._______________"));
  ASSERT_EQ(signature.size(), 1);
  EXPECT_DOUBLE_EQ(signature.first().x, 120);
}

TEST(ProtocolPage, CountsPrintTheirEditsOrDots)
{
  const QorPageData empty = protocolPage(protocolData(QStringLiteral("2014"), QString(), QString()));
  EXPECT_EQ(textsEqual(empty, QStringLiteral("Брой записи декларации обр. № 1:.............")).size(), 1);
  EXPECT_EQ(textsEqual(empty, QStringLiteral("Брой записи декларации обр. № 6:.............")).size(), 1);
  // The declaration 6 count stands on the page twice, with a shorter and a longer run of dots, so
  // each exact text is found once.
  EXPECT_EQ(textsEqual(empty, QStringLiteral("Брой записи декларации обр. № 6:.........................")).size(), 1);
  // With both counts empty the period is dotted in one place, at x 100; with both filled it is
  // printed twice, as checked below.
  const QList<QorPageOp> periods = textsEqual(empty, QStringLiteral("от месец .......... до месец .........."));
  ASSERT_EQ(periods.size(), 1);
  EXPECT_DOUBLE_EQ(periods.first().x, 100);

  const QorPageData filled = protocolPage(protocolData(QStringLiteral("2014"), QStringLiteral("12"), QStringLiteral("4")));
  EXPECT_EQ(textsEqual(filled, QStringLiteral("Брой записи декларации обр. № 1: 12")).size(), 1);
  const QList<QorPageOp> sixes = textsEqual(filled, QStringLiteral("Брой записи декларации обр. № 6: 4"));
  // Filled in, both printings of the count have the same text, and only their x, 20 and 100, tells
  // them apart.
  ASSERT_EQ(sixes.size(), 2);
  EXPECT_DOUBLE_EQ(sixes.at(0).x, 20);
  EXPECT_DOUBLE_EQ(sixes.at(1).x, 100);
  EXPECT_EQ(textsEqual(filled, QStringLiteral("от месец 01 до месец 03")).size(), 2);
  EXPECT_EQ(textsEqual(filled, QStringLiteral("Предоставяната информацията е за 2014г.")).size(), 1);
  EXPECT_EQ(textsEqual(filled, QStringLiteral("Дата: 15.04.2014г.")).size(), 1);
}

TEST(ProtocolPage, IdentifierCharactersStandInTheirBoxesAndRunOnPastThem)
{
  TProtocolData data = protocolData(QStringLiteral("2014"), QString(), QString());
  data.bulstat = QStringLiteral("12345678901234"); // 14 characters, 13 boxes
  const QorPageData page = protocolPage(data);
  const auto label = textStarting(page, QStringLiteral("ЕГН / ЛНЧ / Служебен № от регистъра на НАП"));
  ASSERT_TRUE(label);
  // The boxes begin 10 mm after the end of the EGN label, and the BULSTAT characters are measured
  // from that same x0, so both rows line up whatever the width of the BULSTAT label.
  const double x0 = label->left() + label->advance() + 10;
  const auto bulstatLabel = textStarting(page, QStringLiteral("ЕИК по БУЛСТАТ"));
  ASSERT_TRUE(bulstatLabel);
  QList<double> xs;
  // The characters of the identifier are separate one-character texts on the label's baseline,
  // which tells them from the other row's.
  for (const QorPageOp& op : page.texts())
    if (op.y == bulstatLabel->y && op.text.size() == 1)
      xs << op.x;
  ASSERT_EQ(xs.size(), 14);
  // Boxes are 5 mm wide and a character starts 1.5 mm inside its box. The 14th, at i = 13, stands
  // at x0 + 66.5, past the end of the 65 mm frame, and keeps the same step.
  for (int i = 0; i < 14; ++i)
    EXPECT_NEAR(xs.at(i), x0 + 5 * i + 1.5, 1e-6) << i;
  // 14 vertical and 2 horizontal lines around the BULSTAT row, 11 and 2 around the EGN row.
  int vertical = 0;
  int horizontal = 0;
  for (const QorPageOp& op : page.ops) {
    if (op.kind != QorPageOp::Kind::Line)
      continue;
    // The frame runs from 4.15 mm above the baseline to 0.85 mm below it, 5 mm in all. Requiring
    // y2 greater than y leaves out the horizontal line that starts at the same height; 13 boxes
    // need 14 such edges.
    if (qAbs(op.y - (bulstatLabel->y - 4.15)) < 1e-6 && op.y2() > op.y)
      ++vertical;
    // The top and bottom edges each span 13 boxes of 5 mm, hence 65.
    if (op.y == op.y2() && (qAbs(op.y - (bulstatLabel->y - 4.15)) < 1e-6 || qAbs(op.y - (bulstatLabel->y + 0.85)) < 1e-6)) {
      ++horizontal;
      EXPECT_NEAR(op.x2() - op.x, 65, 1e-6);
    }
  }
  EXPECT_EQ(vertical, 14);
  EXPECT_EQ(horizontal, 2);
}

TEST(ProtocolPage, ThePdfHasOnePageWithThePowerOfAttorney)
{
  QorPageCanvas canvas;
  DrawProtocolPage(canvas, protocolData(QStringLiteral("2014"), QString(), QString()));
  const QString pdf = QDir(TestSupport::newTempFolder()).filePath(QStringLiteral("p.pdf"));
  ASSERT_TRUE(QorWritePdf(canvas.document(), pdf));
  QProcess text;
  // Needs the pdftotext program on the path; "-" makes it write the text to standard output. If it
  // cannot be started, the wait below returns false and the test stops there.
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QStringLiteral("ПЪЛНОМОЩНО")));
  EXPECT_TRUE(out.contains(QStringLiteral("УПЪЛНОМОЩАВАМЕ:")));
  // pdftotext ends each page with a form feed, so their number is the number of pages.
  EXPECT_EQ(out.count(QLatin1Char('\f')), 1);
}
