/*
 * Checks the drawing of TQuillonPrint, the document built for application 12 and the TApp12
 * dialog, mostly by reading the recorded page operations with their positions and fonts. Tests of
 * one drawing method start from an empty document, set the canvas position and call the method;
 * tests of whole documents pass XML and call Render. Most tests run with the clock pinned to 1
 * March 2025, which fixes the default dates. The dialog tests register their ModalDriver handlers
 * before exec, because exec returns only after a handler has closed the window.
 */
#include "App12Form.h"
#include "ApplicationsTestSupport.h"
#include "DateFieldTabs.h"
#include "GlobalUClock.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "Nomenclatures.h"
#include "QorDateTimePicker.h"
#include "QorException.h"
#include "QorPagePreview.h"
#include "QorPageRender.h"
#include "QuillonPrint.h"
#include "TestSupport.h"

#include <QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace QuillonPrintTest {

// The text operations of a page whose text equals text.
QList<QorPageOp> textsNamed(const QorPageData& page, const QString& text)
{
  QList<QorPageOp> found;
  for (const QorPageOp& op : page.texts()) {
    if (op.text == text)
      found << op;
  }
  return found;
}

// Any count other than one is recorded as a failure, but the test goes on with the first match or
// a default operation. A call whose result is ignored is therefore still a check that the text
// stands on the page exactly once.
QorPageOp onlyText(const QorPageData& page, const QString& text)
{
  const QList<QorPageOp> found = textsNamed(page, text);
  EXPECT_EQ(found.size(), 1) << text.toStdString();
  return found.isEmpty() ? QorPageOp() : found.first();
}

QString doc(const QString& head, const QString& apps)
{
  // The two-argument arg fills both places in one pass, so a percent sign with a digit inside head
  // is not mistaken for the place of apps.
  return QStringLiteral("<PrintApplications>%1<AppInfo>%2</AppInfo></PrintApplications>").arg(head, apps);
}

class ClockPinned : public ::testing::Test {
protected:
  void SetUp() override { SetQorNow(QDateTime(QDate(2025, 3, 1), QTime(9, 30))); }
  // A null QDateTime releases the clock again, so that the pinned time does not reach other
  // suites.
  void TearDown() override { SetQorNow(QDateTime()); }
};

using PrintJob = ClockPinned;

TEST_F(PrintJob, RowPastPageEndBreaksWithNumberTitleAndRowAt20)
{
  // The braces are needed: with QString() in round brackets the line would declare a function
  // instead of a job.
  TQuillonPrint job(QString{});
  job.StartApplication(QStringLiteral("Заглавие"));
  // 276 plus the row's step of 5 gives 281, past the page end of 280. The full page gets its
  // number, the new one repeats the title given to StartApplication, and the row goes to 20 rather
  // than 281.
  job.canvas().setY(276);
  job.PrintLeftAt(QStringLiteral("ред"), 12, 15, 5);
  const QorPageDocument& pages = job.canvas().document();
  ASSERT_EQ(pages.pageCount(), 2);
  const QorPageOp number = onlyText(pages.pages[0], QStringLiteral("1"));
  EXPECT_EQ(number.align, QorTextAlign::Right);
  EXPECT_DOUBLE_EQ(number.x, 195);
  EXPECT_DOUBLE_EQ(number.y, 285);
  EXPECT_DOUBLE_EQ(number.font().size, 12);
  const QorPageOp title = onlyText(pages.pages[1], QStringLiteral("Заглавие"));
  EXPECT_DOUBLE_EQ(title.y, 10);
  EXPECT_DOUBLE_EQ(title.x, 195);
  const QorPageOp row = onlyText(pages.pages[1], QStringLiteral("ред"));
  EXPECT_DOUBLE_EQ(row.y, 20);
  EXPECT_DOUBLE_EQ(row.x, 15);
  EXPECT_EQ(job.pageNumber(), 2);
}

TEST_F(PrintJob, CaptionBelowPageEndStaysAndNextRowBreaks)
{
  TQuillonPrint job(QString{});
  job.StartApplication(QStringLiteral("Т"));
  job.canvas().setY(278);
  // The final true switches the page check off: 278 plus 4 is 282, and the caption still stays
  // with the row it explains. The centred caption then follows at 283 on the same page.
  job.PrintLeftAt(QStringLiteral("(пояснение)"), 8, 35, 4, false, true);
  job.PrintCenterAt(QStringLiteral("(център)"), 8, 105, 1, false, true);
  EXPECT_EQ(job.canvas().pageCount(), 1);
  EXPECT_DOUBLE_EQ(onlyText(job.canvas().page(), QStringLiteral("(пояснение)")).y, 282);
  // Without that argument the check applies again, and as Y is already past 280 the row opens page
  // 2.
  job.PrintLeftAt(QStringLiteral("следващ"), 12, 15, 5);
  ASSERT_EQ(job.canvas().pageCount(), 2);
  EXPECT_DOUBLE_EQ(onlyText(job.canvas().page(), QStringLiteral("следващ")).y, 20);
}

TEST_F(PrintJob, RightAndBlockRowsAlwaysCheckThePage)
{
  for (int kind = 0; kind < 2; ++kind) {
    TQuillonPrint job(QString{});
    job.StartApplication(QStringLiteral("Т"));
    // 279 plus the step of 4 is 283, so both kinds of row have to move to a second page.
    job.canvas().setY(279);
    if (kind == 0)
      job.PrintRightAt(QStringLiteral("дясно"), 8, 195, 4);
    else
      job.PrintBlockAt(QStringLiteral("две думи"), 8, 20, 4, 100);
    EXPECT_EQ(job.canvas().pageCount(), 2) << kind;
  }
}

// The options are split at the slash: the chosen one is bold, the other struck out, the slash
// plain. An index outside the list, such as 5 or -1, leaves the text whole and plain, as for a
// choice not yet made.
TEST_F(PrintJob, ChoiceStrikesTheOthersAndBoldsTheChosen)
{
  struct Case {
    QString options;
    int index;
    QList<std::tuple<QString, bool, bool>> parts; // text, struck, bold
  };
  const QList<Case> cases = {
      {QStringLiteral("има/няма"), 1,
       {{QStringLiteral("има"), true, false}, {QStringLiteral("/"), false, false},
        {QStringLiteral("няма"), false, true}}},
      {QStringLiteral("да/не"), 0,
       {{QStringLiteral("да"), false, true}, {QStringLiteral("/"), false, false},
        {QStringLiteral("не"), true, false}}},
      {QStringLiteral("има/няма"), 5, {{QStringLiteral("има/няма"), false, false}}},
      {QStringLiteral("да/не"), -1, {{QStringLiteral("да/не"), false, false}}},
  };
  for (const Case& c : cases) {
    TQuillonPrint job(QString{});
    job.canvas().setX(40);
    job.canvas().setY(100);
    job.PrintChoice(c.options, c.index, 12, false);
    const QList<QorPageOp> texts = job.canvas().page().texts();
    // Fatal, because the loop below indexes the expected parts by the position of the drawn texts.
    ASSERT_EQ(texts.size(), c.parts.size()) << c.options.toStdString() << c.index;
    double x = 40;
    for (int i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].text, std::get<0>(c.parts[i]));
      EXPECT_EQ(texts[i].font().strikeOut, std::get<1>(c.parts[i])) << texts[i].text.toStdString();
      EXPECT_EQ(texts[i].font().bold, std::get<2>(c.parts[i])) << texts[i].text.toStdString();
      EXPECT_DOUBLE_EQ(texts[i].font().size, 12);
      EXPECT_DOUBLE_EQ(texts[i].y, 100);
      EXPECT_NEAR(texts[i].x, x, 1e-9) << "parts follow each other";
      x = texts[i].x + texts[i].advance();
    }
    // The struck part is drawn last for "да/не" with index 0, so a font that is not reset would
    // strike out whatever is printed next.
    EXPECT_FALSE(job.canvas().font().strikeOut);
  }
  TQuillonPrint job(QString{});
  // false picks the second option, like index 1 above, and so strikes the first.
  job.PrintYesNo(QStringLiteral("да/не"), false);
  EXPECT_TRUE(onlyText(job.canvas().page(), QStringLiteral("да")).font().strikeOut);
}

TEST_F(PrintJob, WrappedIndentFitsOrBreaksWithinTheRightLimit)
{
  {
    TQuillonPrint job(QString{});
    job.canvas().setY(50);
    // The first line starts at X 60 and further ones would start at 15. The step of 10 is added
    // before drawing, so the text stands at 50 + 10 = 60.
    job.PrintWrappedIndent(QStringLiteral("кратък текст"), 12, 60, 15, 10);
    const QList<QorPageOp> texts = job.canvas().page().texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_DOUBLE_EQ(texts[0].x, 60);
    EXPECT_DOUBLE_EQ(texts[0].y, 60);
  }
  {
    // A first word too wide to follow the label: it starts 5 mm lower at next X.
    TQuillonPrint job(QString{});
    job.canvas().setY(50);
    const QString word(60, QChar(0x0448)); // "шшш…"
    // Sixty letters without a blank offer no place to break, and from X 150 only 45 mm remain to
    // the limit of 195. The word goes to X 15, and Y grows by 5 instead of 10, giving 55.
    job.PrintWrappedIndent(word, 12, 150, 15, 10);
    const QList<QorPageOp> texts = job.canvas().page().texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_DOUBLE_EQ(texts[0].x, 15);
    EXPECT_DOUBLE_EQ(texts[0].y, 55);
  }
  {
    TQuillonPrint job(QString{});
    job.canvas().setY(50);
    QStringList words;
    for (int i = 0; i < 60; ++i)
      words << QStringLiteral("дума%1").arg(i);
    job.PrintWrappedIndent(words.join(QLatin1Char(' ')), 12, 40, 15, 10);
    const QList<QorPageOp> texts = job.canvas().page().texts();
    ASSERT_GE(texts.size(), 3);
    QStringList back;
    for (int i = 0; i < texts.size(); ++i) {
      EXPECT_DOUBLE_EQ(texts[i].x, i == 0 ? 40 : 15);
      // The first line takes the step of 10 and the others 5 each: 60, 65, 70 and so on.
      EXPECT_DOUBLE_EQ(texts[i].y, 60 + 5 * i);
      EXPECT_LE(texts[i].x + texts[i].advance(), 195 + 1e-9);
      back << texts[i].text;
    }
    EXPECT_EQ(back.join(QLatin1Char(' ')), words.join(QLatin1Char(' '))) << "no word lost or repeated";
  }
}

TEST_F(PrintJob, CheckBoxSquareAndCrossOnlyWhenSet)
{
  for (bool state : {false, true}) {
    TQuillonPrint job(QString{});
    job.canvas().setY(100);
    job.PrintCheckBox(state, 30);
    int lines = 0;
    int boxes = 0;
    for (const QorPageOp& op : job.canvas().page().ops) {
      // The comparison counts as 0 or 1, so this adds up the line operations: two strokes make the
      // cross, while the square is a single box.
      lines += op.kind == QorPageOp::Kind::Line;
      if (op.kind == QorPageOp::Kind::Box) {
        ++boxes;
        EXPECT_NEAR(op.rect().left(), 30, 1e-9);
        // The square hangs from the text line, its lower edge 0.35 mm below the current Y of 100.
        EXPECT_NEAR(op.rect().bottom(), 100.35, 1e-9);
        EXPECT_NEAR(op.rect().width(), 4, 1e-9);
      }
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(lines, state ? 2 : 0);
  }
}

TEST_F(PrintJob, ValuesDatesAndAddresses)
{
  const QString xml =
      doc(QStringLiteral("<HeadInfo CompCity=\"Асеновград\" CompPostCode=\"4230\" CompRegion=\"Пловдив\" "
                         "CompSubRegion=\"Асеновград\" CompAddress=\"ул. Цар Иван 1\"/>"),
          QStringLiteral("<Pril9 Day=\"45000\" Zero=\"0\"><Cert><Person City=\"София\" Municipality=\"Столична\" "
                         "Area=\"\" Address=\"бул. Витоша 2\"/></Cert></Pril9>"));
  TQuillonPrint job(xml);
  job.Render();
  // Render leaves no current application; read through a fresh element walk.
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml);
  QorXmlNode* app = root->firstChildElement(QStringLiteral("AppInfo"))->firstChildElement();
  // Dates are day numbers counted from 30 December 1899, which makes 45000 the 15th of March 2023.
  // Zero and a missing attribute both print fifteen full stops to be filled in by hand.
  EXPECT_EQ(TQuillonPrint::GetNodeDate(app, QStringLiteral("Day")), QStringLiteral("15.03.2023 г."));
  EXPECT_EQ(TQuillonPrint::GetNodeDate(app, QStringLiteral("Zero")), QString(15, QLatin1Char('.')));
  EXPECT_EQ(TQuillonPrint::GetNodeDate(app, QStringLiteral("None")), QString(15, QLatin1Char('.')));
  // A null element is allowed and yields the default: day 41700 is 2 March 2014.
  EXPECT_EQ(TQuillonPrint::GetNodeDate(nullptr, QStringLiteral("Day"), 41700), QStringLiteral("02.03.2014 г."));
  // The number is the count of full stops printed in place of a missing value.
  EXPECT_EQ(TQuillonPrint::GetNodeText(app, QStringLiteral("None"), 5), QStringLiteral("....."));
  EXPECT_EQ(TQuillonPrint::GetNodeText(app, QStringLiteral("Day"), 5), QStringLiteral("45000"));
  EXPECT_EQ(job.GetCompanyAddress(),
            QStringLiteral("Асеновград 4230, община Асеновград, област Пловдив, ул. Цар Иван 1"));

  // Parts of the address that the head lacks disappear together with their commas, so no separator
  // stands at the start or the end.
  TQuillonPrint only(doc(QStringLiteral("<HeadInfo CompRegion=\"Пловдив\" CompSubRegion=\"Асеновград\"/>"), {}));
  only.Render();
  EXPECT_EQ(only.GetCompanyAddress(), QStringLiteral("община Асеновград, област Пловдив"));
}

TEST_F(PrintJob, LeaveArticlesAndActivities)
{
  // Gaps between the known kinds count as unknown too: 2 and 15 give an empty text just as 0 does.
  const QList<std::pair<int, QString>> articles = {
      {1, QStringLiteral("чл. 163, ал. 1")},  {13, QStringLiteral("чл. 163, ал. 7")},
      {23, QStringLiteral("чл. 163, ал. 10")}, {7, QStringLiteral("чл. 164а, ал.1 и ал. 2")},
      {17, QStringLiteral("чл. 167, ал. 2")},  {2, QString()},
      {15, QString()},                         {0, QString()}};
  for (const auto& [kind, text] : articles)
    EXPECT_EQ(TQuillonPrint::GetLeaveArticle(kind), text) << kind;
  EXPECT_EQ(TQuillonPrint::GetSelfEmployedKind(2), QStringLiteral("едноличен търговец"));
  EXPECT_EQ(TQuillonPrint::GetSelfEmployedKind(9),
            QStringLiteral("лице, което се облага по реда на член 26, ал. 7 от ЗДДФЛ"));
  // The kinds tested as known go up to 9, so -1 and 10 probe both sides of the range and must give
  // an empty text.
  EXPECT_EQ(TQuillonPrint::GetSelfEmployedKind(-1), QString());
  EXPECT_EQ(TQuillonPrint::GetSelfEmployedKind(10), QString());
}

TEST_F(PrintJob, NomenclatureNamesByIdentifier)
{
  std::unique_ptr<MemDataSet> benefits = NomenclatureTable(nkBenefitKind);
  ASSERT_TRUE(benefits->locate(QStringLiteral("ID"), 2));
  const QString second = benefits->fieldByName(QStringLiteral("Name"))->asString();
  // A failed lookup also returns an empty text, so with an empty name here the comparisons below
  // could not tell a hit from a miss.
  ASSERT_FALSE(second.isEmpty());
  EXPECT_EQ(TQuillonPrint::GetNomName(nkBenefitKind, QStringLiteral("2")), second);
  EXPECT_EQ(TQuillonPrint::GetNomName(nkBenefitKind, 2), second);
  // A null value, a text that is no number, a negative and an unknown identifier all yield an
  // empty name instead of an exception.
  for (const QVariant& bad : {QVariant(), QVariant(QStringLiteral("x")), QVariant(-1), QVariant(9999)})
    EXPECT_EQ(TQuillonPrint::GetNomName(nkBenefitKind, bad), QString()) << bad.toString().toStdString();

  std::unique_ptr<MemDataSet> kinds = NomenclatureTable(nkRequesterKind);
  ASSERT_TRUE(kinds->locate(QStringLiteral("ID"), 9));
  const QString ninth = kinds->fieldByName(QStringLiteral("Name"))->asString();
  // Stored value plus one; 5 and 13 become 9, 6 becomes 10.
  EXPECT_EQ(TQuillonPrint::GetCapacityName(4), ninth);
  // 12 + 1 = 13 and, above, 4 + 1 = 5 both end at identifier 9; 5 + 1 = 6 ends at 10 below, while
  // 0 simply becomes 1.
  EXPECT_EQ(TQuillonPrint::GetCapacityName(12), ninth);
  ASSERT_TRUE(kinds->locate(QStringLiteral("ID"), 10));
  EXPECT_EQ(TQuillonPrint::GetCapacityName(5), kinds->fieldByName(QStringLiteral("Name"))->asString());
  ASSERT_TRUE(kinds->locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(TQuillonPrint::GetCapacityName(0), kinds->fieldByName(QStringLiteral("Name"))->asString());
}

TEST_F(PrintJob, DocumentsWithoutApplicationsAndUnknownElements)
{
  // Without an application there are no pages at all, not even a blank one.
  EXPECT_EQ(TQuillonPrint(QStringLiteral("<PrintApplications/>")).Render().pageCount(), 0);
  EXPECT_EQ(TQuillonPrint(doc({}, QStringLiteral("<Other/>"))).Render().pageCount(), 0);
  // Unknown elements are passed over wherever they stand, so the two lists among them still give
  // one page each.
  TQuillonPrint job(doc({}, QStringLiteral("<Other/><Pril12/><Other/><Pril12/>")));
  const QorPageDocument& pages = job.Render();
  ASSERT_EQ(pages.pageCount(), 2);
  for (const QorPageData& page : pages.pages) {
    const QorPageOp title = onlyText(page, QStringLiteral("Приложение № 12 към чл. 16, ал. 1"));
    EXPECT_DOUBLE_EQ(title.y, 10);
  }
}

TEST_F(PrintJob, BadDocumentOrNumberRaisesNamingIt)
{
  try {
    TQuillonPrint(QStringLiteral("<PrintApplications><AppInfo>")).Render();
    // ADD_FAILURE lets the test continue to its second half; FAIL would leave the function here.
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_FALSE(e.message().isEmpty());
  }
  try {
    TQuillonPrint(doc({}, QStringLiteral("<Pril12 App9OnPaperCount=\"x\"/>"))).Render();
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Невалидна стойност „x“ на App9OnPaperCount!"));
  }
}

TEST_F(PrintJob, OperationBoxesMarkTheChosenRow)
{
  // Codes 0 to 2 mark their own row; 5 matches none, and the three rows are then drawn without a
  // mark.
  for (int code : {0, 1, 2, 5}) {
    TQuillonPrint job(QString{});
    job.canvas().setFontSize(12);
    job.PrintOperationBoxes(code);
    const QorPageData& page = job.canvas().page();
    const QStringList rows = {QStringLiteral("  ПРЕДСТАВЯНЕ"), QStringLiteral("  КОРЕКЦИЯ"), QStringLiteral("  ЗАЛИЧАВАНЕ")};
    QList<double> ys;
    for (const QString& row : rows)
      ys << onlyText(page, row).y;
    EXPECT_DOUBLE_EQ(ys[0], 30);
    EXPECT_GT(ys[1], ys[0]);
    EXPECT_GT(ys[2], ys[1]);
    const QList<QorPageOp> marks = textsNamed(page, QStringLiteral("Х"));
    ASSERT_EQ(marks.size(), code <= 2 ? 1 : 0) << code;
    if (!marks.isEmpty()) {
      EXPECT_DOUBLE_EQ(marks[0].y, ys[code]);
      // The row starts at X 15: 15 + 35 reaches the small box, and half of its 5 mm gives 52.5.
      EXPECT_NEAR(marks[0].x, 52.5, 1e-6) << "centred in the 5 mm box after the 35 mm one";
    }
    // Two boxes for each of the three rows, whether a row is marked or not.
    EXPECT_EQ(page.boxes().size(), 6);
  }
}

TEST_F(PrintJob, WorkDayTableFillsRowsFromTheSiblings)
{
  struct Case {
    int layout;
    double left;
    int boxesPerRow;
  };
  // Layout 1 leaves out the last column of layout 0, and layout 2 the hours as well. Each column
  // dropped takes three boxes from a row: 18, 15, 12.
  const QList<Case> cases = {{0, 50, 18}, {1, 68, 15}, {2, 75, 12}};
  // The first row has an empty WorkDay, which prints as 00. The second lacks most attributes
  // altogether, and those cells stay empty, so only its month and year appear.
  std::unique_ptr<QorXmlNode> rows = QorXmlNode::parse(QStringLiteral(
      "<WorkDayHours><Row Mesec=\"9\" Godina=\"2024\" OtDen=\"1\" DoDen=\"30\" WorkDay=\"\" WorkHour=\"168\" "
      "DnRabVr=\"8\"/><Row Mesec=\"10\" Godina=\"2024\"/></WorkDayHours>"));
  for (const Case& c : cases) {
    TQuillonPrint job(QString{});
    job.canvas().setY(100);
    // Only the first Row element is passed; the method finds the second through its siblings.
    job.PrintWorkDayTable(rows->firstChildElement(), c.layout);
    const QorPageData& page = job.canvas().page();
    // The map is sorted by Y, so first() is the upper row and last() the lower one.
    QMap<double, QStringList> byLine; // the row texts by line
    double leftmost = 1000;
    for (const QorPageOp& op : page.texts()) {
      // Size 10 keeps the row texts apart from the header, which is set in size 7.
      if (op.font().size == 10 && !op.text.isEmpty())
        byLine[op.y] << op.text;
    }
    for (const QorPageOp& box : page.boxes())
      leftmost = std::min(leftmost, box.rect().left());
    EXPECT_NEAR(leftmost, c.left, 1e-6) << c.layout;
    ASSERT_EQ(byLine.size(), 2) << "rows 3 to 8 stay empty";
    QStringList first = byLine.first();
    // One digit per cell: month 09, year 2024, days 01 to 30, working days 00.
    QStringList expected = {"0", "9", "2", "0", "2", "4", "0", "1", "3", "0", "0", "0"};
    if (c.layout != 2)
      expected << QStringList{"1", "6", "8"};
    if (c.layout == 0)
      expected << QStringLiteral("8");
    EXPECT_EQ(first, expected) << c.layout;
    EXPECT_EQ(byLine.last(), (QStringList{"1", "0", "2", "0", "2", "4"})) << c.layout;
    const int headerBoxes = c.layout == 0 ? 7 * 3 : c.layout == 1 ? 6 * 3 : 5 * 3;
    // Three header boxes per column plus eight rows, filled or not. For layout 0 that is 21 + 8 ×
    // 18 = 165.
    EXPECT_EQ(page.boxes().size(), headerBoxes + 8 * c.boxesPerRow) << c.layout;
  }
}

// The header's three lines stand inside its boxes; the first row starts
// where the header ends, its top line below the header's third line.
TEST_F(PrintJob, WorkDayTableRowsStartBelowTheHeadersThirdLine)
{
  for (const int layout : {0, 1, 2}) {
    SCOPED_TRACE(layout);
    TQuillonPrint job(QString{});
    job.canvas().setY(100);
    // Null stands for a table without data: the header and eight empty rows are drawn all the
    // same.
    job.PrintWorkDayTable(nullptr, layout);
    const QorPageData& page = job.canvas().page();
    const int columns = layout == 0 ? 7 : layout == 1 ? 6 : 5;
    const QList<QorPageOp> boxes = page.boxes();
    ASSERT_GT(boxes.size(), 3 * columns);
    double headerBottom = 0;
    // The header's boxes are recorded before those of the rows, three per column, so index 3 *
    // columns is the first row box. Both scans depend on this drawing order.
    for (int i = 0; i < 3 * columns; ++i)
      headerBottom = std::max(headerBottom, boxes[i].rect().bottom());
    double rowsTop = 1000;
    for (int i = 3 * columns; i < boxes.size(); ++i)
      rowsTop = std::min(rowsTop, boxes[i].rect().top());
    EXPECT_GE(rowsTop, headerBottom - 1e-6);
    EXPECT_LE(rowsTop - headerBottom, 0.25) << "the rows touch the header";
    for (const QorPageOp& text : page.texts()) {
      if (text.font().size == 7) {
        // Y is the baseline, so the descent is added to get the lowest point the letters reach.
        EXPECT_LE(text.y + QorPageMetrics::descent(text.font()), headerBottom + 1e-6) << text.text.toStdString();
      }
    }
    const QorPageOp third = onlyText(page, QStringLiteral("чително"));
    EXPECT_LT(third.y, rowsTop);
    // The eight rows one line of 10 pt each.
    QorPageFont rowFont;
    EXPECT_NEAR(boxes.last().rect().bottom() - rowsTop, 8 * QorPageMetrics::lineHeight(rowFont), 1e-6);
  }
}

using CoverList12 = ClockPinned;

TEST_F(CoverList12, DocumentCarriesDateAndCounts)
{
  TApp12Counts counts;
  counts.date = QDate(2025, 3, 1);
  counts.paper9 = 2;
  counts.paper11 = 5;
  counts.file10 = 3;
  // Counts that were not set must come out as "0" and not be left out.
  const QString xml = BuildApp12PrintDocument(QStringLiteral("<HeadInfo CompName=\"Алфа\"/>"), counts);
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), QStringLiteral("PrintApplications"));
  EXPECT_EQ(AppTest::childNames(root.get()), (QStringList{QStringLiteral("HeadInfo"), QStringLiteral("AppInfo")}));
  const QorXmlNode* list = root->firstChildElement(QStringLiteral("AppInfo"))->firstChildElement();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->name(), QStringLiteral("Pril12"));
  // Day 45717 is 1 March 2025. As lists are compared, the order of the attributes is fixed too,
  // the paper counts before the file counts.
  const QList<std::pair<QString, QString>> expected = {
      {QStringLiteral("Date"), QStringLiteral("45717")},
      {QStringLiteral("App9OnPaperCount"), QStringLiteral("2")},
      {QStringLiteral("App10OnPaperCount"), QStringLiteral("0")},
      {QStringLiteral("App11OnPaperCount"), QStringLiteral("5")},
      {QStringLiteral("App9OnFileCount"), QStringLiteral("0")},
      {QStringLiteral("App10OnFileCount"), QStringLiteral("3")},
      {QStringLiteral("App11OnFileCount"), QStringLiteral("0")}};
  EXPECT_EQ(list->attributes(), expected);
  counts.date = QDate(2024, 1, 1);
  EXPECT_TRUE(BuildApp12PrintDocument(QStringLiteral("<HeadInfo/>"), counts).contains(QStringLiteral("\"45292\"")));
  // The head is checked while the document is built, so a broken one raises here and not first at
  // printing.
  EXPECT_THROW(BuildApp12PrintDocument(QStringLiteral("<HeadInfo"), counts), EQorException);
}

TEST_F(CoverList12, PageShowsCountsHeadAndNoLastPageNumber)
{
  const QString xml =
      doc(QStringLiteral("<HeadInfo CompName=\"Алфа ООД\" Bulstat=\"123456789\" CompCity=\"Пловдив\"/>"),
          QStringLiteral("<Pril12 Date=\"45292\" App9OnPaperCount=\"2\" App11OnFileCount=\"5\"/>"));
  TQuillonPrint job(xml);
  const QorPageDocument& pages = job.Render();
  ASSERT_EQ(pages.pageCount(), 1);
  const QorPageData& page = pages.pages[0];
  const QString dots30(30, QLatin1Char('.'));
  // This line keeps its thirty full stops although the head names a city; CompCity appears further
  // down, after "гр. (с.)".
  const QorPageOp city = onlyText(page, QStringLiteral("ГР. ") + dots30);
  EXPECT_TRUE(city.font().bold);
  EXPECT_DOUBLE_EQ(city.x, 110);
  EXPECT_DOUBLE_EQ(onlyText(page, QStringLiteral("ДО")).y, 30);
  EXPECT_DOUBLE_EQ(onlyText(page, QStringLiteral("ПРИДРУЖИТЕЛНО ПИСМО")).y, 70);
  EXPECT_EQ(onlyText(page, QStringLiteral("ПРИДРУЖИТЕЛНО ПИСМО")).align, QorTextAlign::Center);
  onlyText(page, QStringLiteral("от Алфа ООД"));
  onlyText(page, QStringLiteral("1. Брой удостоверения приложение № 9 - 2"));
  onlyText(page, QStringLiteral("2. Брой удостоверения приложение № 10 - 0"));
  // The last letter of this word is the Latin e. It looks like the Cyrillic one but is another
  // character, and the comparison is exact.
  onlyText(page, QStringLiteral("1. Брой записи на удостоверения приложени") + QLatin1Char('e') +
               QStringLiteral(" № 9 - 0"));
  onlyText(page, QStringLiteral("3. Брой записи на удостоверения приложение № 11 - 5"));
  onlyText(page, QStringLiteral("Дата 01.01.2024 г."));
  onlyText(page, QStringLiteral("гр. (с.) Пловдив"));
  onlyText(page, QStringLiteral("телефон ") + dots30 + QStringLiteral(" мобилен телефон ") + dots30);
  for (const QorPageOp& op : page.texts())
    EXPECT_LT(op.y, 280) << "no page number on the last page: " << op.text.toStdString();

  // A missing Date falls back to the pinned today, while an explicit 0 means no date and leaves
  // full stops.
  TQuillonPrint today(doc({}, QStringLiteral("<Pril12/>")));
  onlyText(today.Render().pages[0], QStringLiteral("Дата 01.03.2025 г."));
  TQuillonPrint zero(doc({}, QStringLiteral("<Pril12 Date=\"0\"/>")));
  onlyText(zero.Render().pages[0], QStringLiteral("Дата ") + QString(15, QLatin1Char('.')));
}

TEST_F(CoverList12, PdfShowsTheAddressee)
{
  TApp12Counts counts;
  counts.date = QorToday();
  TQuillonPrint job(BuildApp12PrintDocument(QStringLiteral("<HeadInfo CompName=\"Алфа\"/>"), counts));
  const QString pdf = TestSupport::newTempFolder() + QStringLiteral("/list12.pdf");
  ASSERT_TRUE(QorWritePdf(job.Render(), pdf));
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QStringLiteral("ДИРЕКТОРА НА"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("ПРИДРУЖИТЕЛНО ПИСМО")));
  // Rendering again must start afresh; pages added to those of the first run would make the count
  // 2.
  EXPECT_EQ(job.Render().pageCount(), 1);
}

TEST_F(CoverList12, DialogPrintsIntoThePreviewAndCancelPrintsNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // The three numbers fill the file counts, and the paper counts start at 0.
  TApp12 dialog(nullptr, QStringLiteral("<HeadInfo CompName=\"Алфа\"/>"), 2, 0, 5);
  EXPECT_EQ(dialog.seD9->value(), 2);
  EXPECT_EQ(dialog.seD10->value(), 0);
  EXPECT_EQ(dialog.seD11->value(), 5);
  EXPECT_EQ(dialog.seP9->value(), 0);
  EXPECT_EQ(dialog.dtpDate->date(), QDate(2025, 3, 1));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Приложение 12 - подготовка за печат"));

  QString caption;
  QSize size;
  QSize frame;
  QStringList texts;
  ModalDriver::onNextModal([&](QWidget* w) {
    // The handler for the preview is registered before the click, because the click returns only
    // when the preview is closed.
    ModalDriver::onNextModal([&](QWidget* preview) {
      auto* p = qobject_cast<TQorPagePreview*>(preview);
      ASSERT_TRUE(p);
      caption = p->windowTitle();
      size = p->size();
      frame = p->frameGeometry().size();
      for (const QorPageOp& op : p->document().pages.value(0).texts())
        texts << op.text;
      p->reject();
    }, w);
    static_cast<TApp12*>(w)->btnChoice->click();
  });
  // Rejecting the preview does not cancel the dialog, which has already done its work and ends as
  // accepted.
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(caption, QStringLiteral("Печат на приложения"));
  // The window with its frame fits the screen's free area.
  const QSize margins = frame - size;
  // The wanted 850 × 1000 shrinks only where the screen is too small. With 800 free in height and
  // a frame of 30 the window would be 770 high.
  EXPECT_EQ(size, QSize(850, 1000).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size() - margins));
  EXPECT_TRUE(texts.contains(QStringLiteral("1. Брой записи на удостоверения приложени") + QLatin1Char('e') +
                             QStringLiteral(" № 9 - 2")));

  TApp12 cancelled(nullptr, QStringLiteral("<HeadInfo/>"), 1, 1, 1);
  bool previewOpened = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    ModalDriver::onNextModal([&](QWidget* other) {
      previewOpened = true;
      other->close();
    }, w, 20);
    static_cast<TApp12*>(w)->btnCancel->click();
  });
  EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
  // The watch for a preview runs out (20 tries 10 ms apart) before the test
  // ends, so it can neither see nor close the next test's window.
  QElapsedTimer waited;
  waited.start();
  // The watch runs on events, so they must be processed while waiting; 400 ms is twice its 20 × 10
  // ms.
  while (waited.elapsed() < 400)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(previewOpened);
}

TEST_F(CoverList12, HeadThatDoesNotParseKeepsTheDialogOpen)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // In quiet mode the parse error lands in QuietProcessingMessage, where the test can read it.
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  TApp12 dialog(nullptr, QStringLiteral("<HeadInfo CompName=\"Алфа\""), 1, 2, 3);
  bool stillOpen = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    static_cast<TApp12*>(w)->btnChoice->click();
    // Visibility is read between the two clicks: the failed print must leave the dialog open, and
    // only the cancel after it ends exec.
    stillOpen = w->isVisible();
    static_cast<TApp12*>(w)->btnCancel->click();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(QuietProcessingMessage.isEmpty());
  // The flag and the message are global, so both are put back for the tests that follow.
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

// The print date of application 12 refuses a typed date naming its caption.
TEST(App12Form, ThePrintDateRefusesATypedDateNamingItsField)
{
  // The head is parsed only on printing, so an empty one is enough for a form that is never
  // printed.
  TApp12 form(nullptr, QString(), 0, 0, 0);
  DateFieldTabs::expectRefusalNamesField(form.dtpDate, QStringLiteral("Дата"));
}

} // namespace QuillonPrintTest
