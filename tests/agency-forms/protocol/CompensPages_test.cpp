/*
 * Draws the benefit cover letter and its list of documents, then checks them through the texts
 * found on the pages. Parameters give the counts and header texts, and comma-separated lines
 * become rows through LoadCompensLines before DrawCompens sees them. The letter is page 0 and the
 * list starts on page 1, running on to more pages when it is long. The kind, 1 or 2, selects the
 * wording and numbering, and faulty input must throw before anything is drawn.
 */
#include "CompensPages.h"
#include "ProtocolFixture.h"
#include "QorException.h"

#include <gtest/gtest.h>

using namespace ProtocolFixture;

namespace {

// 48 items: counts 0..23 as given (the rest 0), header texts "h24".."h47".
QStringList compensParams(const QMap<int, int>& counts, int size = 48)
{
  // Header items carry their own index, so a text such as h41 on the page shows which parameter
  // was printed there. A smaller size leaves the last items out entirely instead of making them
  // empty.
  QStringList p;
  for (int i = 0; i < size; ++i)
    p << (i < 24 ? QString::number(counts.value(i, 0)) : QStringLiteral("h%1").arg(i));
  return p;
}

QString sickRow(int i, const QString& marker = QString())
{
  // The number and the last two digits of the personal number follow i, so row 1 has 1000001 and
  // 8001011201. The end date is written without leading zeros on purpose of the input format:
  // 5.2.2014 must be read as well as 01.02.2014.
  return QStringLiteral("0,%1,%2,Е,2014,Име %3,80010112%4,01.02.2014,5.2.2014,2,01 02").arg(marker).arg(1000000 + i).arg(i).arg(i % 100, 2, 10, QLatin1Char('0'));
}

QorPageDocument draw(const QStringList& params, const QStringList& lines, int kind)
{
  QorPageCanvas canvas;
  // The lines are loaded while the arguments are built, so a faulty line throws before DrawCompens
  // starts.
  DrawCompens(canvas, params, LoadCompensLines(lines), kind);
  return canvas.document();
}

QStringList allTexts(const QorPageData& page)
{
  QStringList out;
  for (const QorPageOp& op : page.texts())
    out << op.text;
  return out;
}

// Counts whole texts by their beginning only; a name printed behind its row number is not found by
// the name alone.
int countStarting(const QorPageData& page, const QString& prefix)
{
  int n = 0;
  for (const QString& t : allTexts(page))
    n += t.startsWith(prefix) ? 1 : 0;
  return n;
}

} // namespace

TEST(CompensPages, TheTwoVariantsDifferInTheFirstItemTitlesAndSectionOne)
{
  // Two certificates with three attachments. Kind 2 has no item of its own for the certificates,
  // so each later item checked here moves up by one: the attachments go from 2 to 1 and the paper
  // list from 13 to 12.
  const QStringList params = compensParams({{0, 2}, {1, 3}, {12, 3}});
  const QStringList lines = {sickRow(1), sickRow(2)};
  const QorPageDocument one = draw(params, lines, 1);
  const QorPageDocument two = draw(params, lines, 2);
  ASSERT_EQ(one.pageCount(), 2);
  ASSERT_EQ(two.pageCount(), 2);
  const QStringList letter1 = allTexts(one.pages.at(0));
  const QStringList letter2 = allTexts(two.pages.at(0));
  EXPECT_TRUE(letter1.contains(QStringLiteral("1. Брой болнични листове - 2")));
  EXPECT_EQ(countStarting(two.pages.at(0), QStringLiteral("Брой болнични листове")), 0);
  EXPECT_EQ(countStarting(two.pages.at(0), QStringLiteral("1. Брой болнични листове")), 0);
  EXPECT_TRUE(letter1.contains(
      QStringLiteral("2. Общ брой приложения към болнични листове (вкл. допълнително представени) - 3")));
  EXPECT_TRUE(letter2.contains(
      QStringLiteral("1. Общ брой приложения към болнични листове (вкл. допълнително представени) - 3")));
  EXPECT_EQ(countStarting(one.pages.at(0), QStringLiteral("13. Опис на хартиен")), 1);
  EXPECT_EQ(countStarting(two.pages.at(0), QStringLiteral("12. Опис на хартиен")), 1);
  EXPECT_EQ(countStarting(two.pages.at(0), QStringLiteral("13. ")), 0);
  // The header texts by their items.
  EXPECT_TRUE(letter1.contains(QStringLiteral("ГР. H24")));
  // Items 28 and 41 share one text, so both are checked in one comparison.
  EXPECT_TRUE(letter1.contains(QStringLiteral("Телефон: h28   Мобилен телефон: h41")));

  const QStringList list1 = allTexts(one.pages.at(1));
  const QStringList list2 = allTexts(two.pages.at(1));
  EXPECT_TRUE(list1.contains(QStringLiteral("ОПИС НА ДОКУМЕНТИТЕ")));
  EXPECT_TRUE(list1.contains(QStringLiteral("по чл. 3 – 5 и 14 от Наредбата")));
  EXPECT_TRUE(list2.contains(QStringLiteral("ОПИС НА ДОКУМЕНТИТЕ,")));
  EXPECT_TRUE(list2.contains(QStringLiteral("ПРЕДСТАВЕНИ ОТ ОСИГУРИТЕЛЯ/САМООСИГУРЯВАЩИЯ СЕ")));
  EXPECT_TRUE(list1.contains(QStringLiteral("І. Болнични листове - 2 броя; приложения -  3 броя:")));
  EXPECT_TRUE(list2.contains(QStringLiteral("І. Общо приложения - 3 броя към 2 броя болнични листове:")));
  EXPECT_TRUE(list1.contains(QStringLiteral("1. Б. л. № 1000001, серия Е – 2014 година, на ")));
  EXPECT_TRUE(list2.contains(QStringLiteral("1. Към б. л. № 1000001, серия Е – 2014 година, на ")));
  // Dates are parsed and formatted again, not copied: the 5.2.2014 of the row prints as
  // 05.02.2014.
  EXPECT_TRUE(list1.contains(QStringLiteral("ЕГН/ЛНЧ 8001011201, в отпуск от 01.02.2014г., в отпуск до 05.02.2014г.")));
  EXPECT_TRUE(list1.contains(QStringLiteral("приложения 2 бр. - код 01 02")));
}

TEST(CompensPages, SectionsFollowTheirCountsAndTheMarkerPartOnlyWithMarkerRows)
{
  // Section I: both counts 0 although a line is given. Section II: count above 0, no rows.
  // Section III: rows with and without the marker.
  const QStringList params = compensParams({{2, 1}, {4, 2}, {16, 1}, {17, 2}});
  // The first field of a line selects the section: 0 for I, 1 for II and 2 for III. Within a
  // section the marker A moves a row to the additional part. A row with marker B or with first
  // field 4 belongs to no part and is left out without an error.
  const QStringList lines = {sickRow(1),
                             QStringLiteral("2,,,,,Мама Едно,7001011234,,,1,55"),
                             QStringLiteral("2,A,,,,Мама Две,7001011235,,,2,66"),
                             QStringLiteral("2,A,,,,Мама Три,7001011236,xx,yy,3,77"),
                             QStringLiteral("2,B,,,,Никъде,7001011237,,,1,1"),
                             QStringLiteral("4,,,,,Никъде,7001011238,,,1,1")};
  const QorPageData list = draw(params, lines, 1).pages.at(1);
  const QStringList texts = allTexts(list);
  EXPECT_EQ(countStarting(list, QStringLiteral("І.")), 0);
  EXPECT_EQ(countStarting(list, QStringLiteral("1. Б. л.")), 0);
  // A count above 0 is enough for the heading of section II, even without rows. Its additional
  // part needs marker rows, so II A does not appear.
  EXPECT_EQ(countStarting(list, QStringLiteral("ІІ. Заявления-декларации")), 1);
  EXPECT_EQ(countStarting(list, QStringLiteral("ІІ А.")), 0);
  EXPECT_EQ(countStarting(list, QStringLiteral("ІІІ. Заявления-декларации")), 1);
  EXPECT_TRUE(texts.contains(QStringLiteral("1. Мама Едно")));
  EXPECT_EQ(countStarting(list, QStringLiteral("ІІІ А. Допълнително представени")), 1);
  // The marker rows numbered from 1 again, their leave dates never read.
  EXPECT_TRUE(texts.contains(QStringLiteral("1. Мама Две")));
  EXPECT_TRUE(texts.contains(QStringLiteral("2. Мама Три")));
  EXPECT_TRUE(texts.contains(QStringLiteral("приложения 3 бр. - код 77")));
  EXPECT_EQ(countStarting(list, QStringLiteral("Никъде")), 0);
  // Searches the joined texts because a skipped row would print as a number followed by the name,
  // which the prefix count above cannot see.
  EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Никъде")));
  // Section II's header lines: the first a block from 40, the last left at 30.
  const auto first = textStarting(list, QStringLiteral("ІІ. Заявления-декларации"));
  // Must be an ASSERT, since the result is dereferenced right after it.
  ASSERT_TRUE(first);
  EXPECT_EQ(first->align, QorTextAlign::Block);
  EXPECT_DOUBLE_EQ(first->x, 40);
  EXPECT_DOUBLE_EQ(first->width(), 150);
  const auto last = textStarting(list, QStringLiteral("приложения -  0 броя:"));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->align, QorTextAlign::Left);
  EXPECT_DOUBLE_EQ(last->x, 30);
}

TEST(CompensPages, ALongListContinuesOnPagesHeadedAppendixNineInTheFontInUse)
{
  QStringList lines;
  for (int i = 1; i <= 30; ++i)
    lines << sickRow(i);
  // Page 0 is the letter and page 1 the start of the list, so the first continuation page is page
  // 2.
  const QorPageDocument doc = draw(compensParams({{0, 30}}), lines, 1);
  ASSERT_GE(doc.pageCount(), 3);
  const QorPageData& next = doc.pages.at(2);
  ASSERT_FALSE(next.texts().isEmpty());
  const QorPageOp head = next.texts().first();
  EXPECT_EQ(head.text, QStringLiteral("Приложение № 9"));
  EXPECT_DOUBLE_EQ(head.y, 10);
  EXPECT_DOUBLE_EQ(head.font().size, 10);
  // The rows go on in 11 pt, numbered on, and nothing passes 277 mm.
  const auto row = textStarting(next, QStringLiteral("ЕГН/ЛНЧ "));
  ASSERT_TRUE(row);
  // The heading of the new page is set in 10 pt. The row after it must be back in 11 pt and not
  // bold, so the page change has to restore the font that was in use.
  EXPECT_DOUBLE_EQ(row->font().size, 11);
  EXPECT_FALSE(row->font().bold);
  QStringList numbers;
  // Starts at 1 to leave out the letter, whose numbered items are not rows.
  for (int p = 1; p < doc.pageCount(); ++p)
    for (const QorPageOp& op : doc.pages.at(p).texts()) {
      EXPECT_LE(op.y, 277 + 5) << op.text.toStdString();
      if (op.text.contains(QStringLiteral(". Б. л. № ")))
        numbers << op.text.section(QLatin1Char('.'), 0, 0);
    }
  ASSERT_EQ(numbers.size(), 30);
  EXPECT_EQ(numbers.last(), QStringLiteral("30"));
}

TEST(CompensPages, CutsShortListsAndOtherKinds)
{
  // A name of 85 characters prints 80; codes past 50 are cut.
  const QString name = QString(85, QChar(u'Я'));
  // The name has 85 characters and the codes 60, each past its limit of 80 and 50.
  const QString line = QStringLiteral("1,,,,,") + name + QStringLiteral(",7001011234,,,1,") + QString(60, QLatin1Char('k'));
  const QList<TCompensRow> rows = LoadCompensLines({line});
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().PplName, name.left(80));
  EXPECT_EQ(rows.first().CodesPrDoc.size(), 50);
  const QorPageData list = draw(compensParams({{2, 1}}), {line}, 1).pages.at(1);
  // The name is found with 80 characters and not with 81, so the page shows the cut text as well.
  EXPECT_EQ(countStarting(list, QStringLiteral("1. ") + name.left(80)), 1);
  EXPECT_EQ(countStarting(list, QStringLiteral("1. ") + name.left(81)), 0);

  // 40 parameters: items 40 to 47 read empty.
  const QorPageData letter = draw(compensParams({}, 40), {}, 1).pages.at(0);
  const QStringList texts = allTexts(letter);
  EXPECT_TRUE(texts.contains(QStringLiteral("Представляван от: h29 в качеството на ")));
  EXPECT_TRUE(texts.contains(QStringLiteral("ЕГН/ЛНЧ  ЛК №  издадена на г., от ")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Телефон: h28   Мобилен телефон: ")));

  // Any kind but 1 or 2: two empty pages.
  for (int kind : {0, 3, 4}) {
    const QorPageDocument doc = draw(compensParams({{0, 1}}), {sickRow(1)}, kind);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.pages.at(0).ops.isEmpty());
    EXPECT_TRUE(doc.pages.at(1).ops.isEmpty());
  }
}

TEST(CompensPages, UnreadableValuesAreNamedBeforeAnythingIsDrawn)
{
  // Each line has a single fault, and the message quotes the offending value. The date 31.02.2014
  // has the right form but is no calendar day, and the last line has a valid start date so that
  // the end date is the one reported.
  const struct {
    QString line;
    QString message;
  } lineCases[] = {
      {QStringLiteral("x,,1,Е,2014,Име,1,,,1,"), QStringLiteral("Невалиден вид на документа: „x“!")},
      {QStringLiteral("1,,1,Е,2014,Име,1,,,1.5,"), QStringLiteral("Невалиден брой приложени документи: „1.5“!")},
      {QStringLiteral("0,,1,Е,2014,Име,1,31.02.2014,,1,"), QStringLiteral("Невалидна дата на отпуск: „31.02.2014“!")},
      {QStringLiteral("0,,1,Е,2014,Име,1,01.02.2014,утре,1,"), QStringLiteral("Невалидна дата на отпуск: „утре“!")},
  };
  for (const auto& c : lineCases) {
    try {
      // Loading alone must throw; no canvas takes part here.
      LoadCompensLines({c.line});
      ADD_FAILURE() << "no error for " << c.line.toStdString();
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
  // Leave dates of rows that are not sick-leave rows without marker are never read.
  EXPECT_NO_THROW(LoadCompensLines({QStringLiteral("0,A,1,Е,2014,Име,1,утре,вчера,1,"),
                                    QStringLiteral("1,,1,Е,2014,Име,1,утре,вчера,,")}));

  QStringList params = compensParams({});
  // The message counts parameters from 0, so index 7 is named as 7. Only the counts, items 0 to
  // 23, have to be numbers.
  params[7] = QStringLiteral("abc");
  QorPageCanvas canvas;
  try {
    DrawCompens(canvas, params, {}, 1);
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Невалиден брой в параметър 7: „abc“!"));
  }
  // The canvas still has just its initial empty page, so the counts are read before the first text
  // is drawn.
  EXPECT_EQ(canvas.pageCount(), 1);
  EXPECT_TRUE(canvas.page().ops.isEmpty());
}
