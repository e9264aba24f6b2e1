/*
 * Prints tables through the report engine and checks where their cells, texts, sums and page
 * breaks land. A test fills a memory table, TableXml turns it into a Table element, and Run prints
 * that element onto a canvas that records every box and text, in millimetres with y growing
 * downwards. The helpers of the fixture then search those records page by page. Rows that run over
 * several pages are also written to a PDF and read back with pdftotext, and the last test compares
 * the plain text form of a table instead of a drawn one.
 */
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintEditorU.h"
#include "PrintEngineFixture.h"
#include "PrintTable.h"
#include "PrintTableAttributes.h"
#include "QStringPrint.h"
#include "QorPageRender.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>

namespace PrintTableTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Name (wide string 20, "Име"), Qty (integer "Брой") and Amount (float
// "Сума", format "0.00").
std::unique_ptr<MemDataSet> MakeRows(const std::vector<std::tuple<QString, int, double>>& rows, int nameSize = 20)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("Name"), FieldType::WideString, nameSize)->setDisplayLabel(S("Име"));
  ds->addField(QStringLiteral("Qty"), FieldType::Integer)->setDisplayLabel(S("Брой"));
  Field* amount = ds->addField(QStringLiteral("Amount"), FieldType::Float);
  amount->setDisplayLabel(S("Сума"));
  amount->displayFormat = QStringLiteral("0.00");
  ds->open();
  for (const auto& [name, qty, value] : rows) {
    ds->append();
    ds->field(0)->setAsString(name);
    ds->field(1)->setAsInteger(qty);
    ds->field(2)->setAsFloat(value);
    ds->post();
  }
  // Appending leaves the cursor on the last row, so it is put back for tests that depend on where
  // the caller stands.
  ds->first();
  return ds;
}

std::unique_ptr<MemDataSet> ThreeRows()
{
  return MakeRows({{S("Пловдив"), 3, 1.5}, {S("Русе"), 0, 2}, {S("Варна"), 5, 4.25}});
}

// A "Table" element over ds named T from 10 to 110 mm, heading on, Courier
// New 10, every field a column; set changes the rest.
QString TableXml(DataSet* ds, const std::function<void(TPrintTableAttributes&)>& set = {})
{
  TPrintTableAttributes table(ds);
  table.TableName = QStringLiteral("T");
  table.BeginX = 10;
  table.EndX = 110;
  table.Align = QStringLiteral("Left");
  table.Font.Name = QStringLiteral("Courier New");
  table.Font.Size = 10;
  table.Header.Print_Antetka = true;
  table.PrintKind = pkData;
  for (int i = 0; i < ds->fieldCount(); ++i)
    table.AddField(ds->field(i))->Width = 20;
  // Runs after the defaults and the columns are in place, so a test can change, remove or add
  // columns. Only what SaveToXML writes reaches the print, since the object itself ends here.
  if (set)
    set(table);
  return table.SaveToXML();
}

// Holds all that a printed report refers to, so that it lives as long as the test. Tests that
// print more than once assign a new canvas first; otherwise page 0 would still be the page of the
// earlier case.
class PrintTable : public ::testing::Test {
protected:
  // Runs the description of the table element (and what stands before it).
  void Run(DataSet* ds, const QString& elements)
  {
    // The name T is the TableName that TableXml writes; an element with another name finds no
    // table.
    tables = {{QStringLiteral("T"), ds}};
    document = PrintEngineFixture::RunReport(master.get(), &params, &tables, canvas,
                                             S("<Print MarginTop=\"10\" MarginBottom=\"10\">") + elements +
                                                 S("</Print>"));
  }
  QList<QorPageOp> Texts(int page = 0) const { return canvas.document().pages.at(page).texts(); }
  QStringList TextList(int page = 0) const
  {
    QStringList out;
    for (const QorPageOp& op : Texts(page))
      out << op.text;
    return out;
  }
  // The boxes of the first line of cells on the page.
  QList<QorPageOp> FirstLineBoxes(int page = 0) const
  {
    // With the heading on, these are the heading cells. Cells belong to the first line when their
    // top equals that of the first box drawn, and a page without boxes gives an empty list.
    const QList<QorPageOp> boxes = canvas.document().pages.at(page).boxes();
    QList<QorPageOp> out;
    for (const QorPageOp& box : boxes) {
      if (qAbs(box.rect().top() - boxes.first().rect().top()) < 1e-6)
        out << box;
    }
    return out;
  }
  // Gives the first text drawn that matches exactly, so a test must look for a value that occurs
  // once or whose first occurrence is the one meant. The pointer leads into the canvas's records
  // and is good only until the canvas is replaced; null means not found.
  const QorPageOp* FindText(const QString& text, int page = 0) const
  {
    for (const QorPageOp& op : canvas.document().pages.at(page).ops) {
      if (op.kind == QorPageOp::Kind::Text && op.text == text)
        return &op;
    }
    return nullptr;
  }

  // The tables printed stay until the document that points at them is gone.
  std::unique_ptr<MemDataSet>& Keep(std::unique_ptr<MemDataSet> ds)
  {
    // A list keeps its elements in place, so the reference returned stays valid when further
    // tables are kept.
    kept.push_back(std::move(ds));
    return kept.back();
  }

  std::unique_ptr<MemDataSet> master = PrintEngineFixture::MakeMaster();
  MemDataSet params;
  TNamedTables tables;
  QorPageCanvas canvas;
  std::list<std::unique_ptr<MemDataSet>> kept;
  // Declared last and so destroyed first, ahead of the tables, the canvas and the master.
  std::unique_ptr<TPrintData> document;
};

TEST_F(PrintTable, AlignmentPlacesAndSizesTheTable)
{
  // A cell is 2 mm wider than its column's Width, 1 mm on each side, so three columns of 20 take 3
  // * 22 = 66 mm. Centred in 10..110 they start at 10 + (100 - 66) / 2 = 27, and aligned right at
  // 110 - 66 = 44. Three columns of 40 take 126 mm, more than the 100 there are, and run from 10
  // to 136.
  const struct {
    const char* align;
    int width; // of each of the three columns
    double left;
    double right;
  } cases[] = {
      {"Block", 20, 10, 110},     // widened to fill 10..110
      {"Block", 40, 10, 110},     // shrunk to fill it
      {"Center", 20, 27, 93},     // 66 mm wide, centred in 100
      {"Center", 40, 10, 136},    // wider than the space: left at BeginX
      {"Right", 20, 44, 110},     // 66 mm wide ending at EndX
      {"Left", 20, 10, 76},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    SCOPED_TRACE(c.width);
    canvas = QorPageCanvas();
    auto& ds = Keep(ThreeRows());
    Run(ds.get(), TableXml(ds.get(), [&](TPrintTableAttributes& t) {
          t.Align = S(c.align);
          for (auto& f : t.Fields)
            f->Width = c.width;
        }));
    const QList<QorPageOp> cells = FirstLineBoxes();
    ASSERT_EQ(cells.size(), 3);
    EXPECT_NEAR(cells.first().rect().left(), c.left, 1e-9);
    EXPECT_NEAR(cells.last().rect().right(), c.right, 1e-9);
  }
}

TEST_F(PrintTable, BlockLayoutWidensANarrowColumnToThreeAndSurvivesZeroWidths)
{
  auto& ds = Keep(ThreeRows());
  // Widths 1, 0 and 0: the first gets the space, the two others (whose
  // widths add up to 0) no extra width and are widened to 3 mm.
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) {
        t.Align = QStringLiteral("Block");
        t.Fields[0]->Width = 1;
        t.Fields[1]->Width = 0;
        t.Fields[2]->Width = 0;
      }));
  const QList<QorPageOp> cells = FirstLineBoxes();
  ASSERT_EQ(cells.size(), 3);
  // The margins take 6 of the 100 mm, and the first column gets all the other 94, making a cell of
  // 96. The two others are widened to 3 afterwards, 5 with margins, and nothing is taken back from
  // the first, so the line is 106 mm wide.
  EXPECT_NEAR(cells[0].rect().width(), 96, 1e-9);
  EXPECT_NEAR(cells[1].rect().width(), 5, 1e-9);
  EXPECT_NEAR(cells[2].rect().width(), 5, 1e-9);
}

TEST_F(PrintTable, WithoutColumnsEveryFieldPrintsWithNumbersOnTheRight)
{
  auto& ds = Keep(ThreeRows());
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) { t.Fields.clear(); }));
  const QList<QorPageOp> cells = FirstLineBoxes();
  ASSERT_EQ(cells.size(), 3);
  const QStringList texts = TextList();
  for (const char* expected : {"Име", "Брой", "Сума", "Пловдив", "3", "1.50", "4.25"})
    EXPECT_TRUE(texts.contains(S(expected))) << expected << " in " << texts.join(QLatin1Char('|')).toStdString();
  // The number ends 1 mm inside its cell; the name starts 1 mm inside its own.
  const QList<QorPageOp> boxes = canvas.page().boxes();
  // The only cell that prints a plain 3 is the quantity of the first row, so the search cannot hit
  // another column.
  const QorPageOp* qty = FindText(QStringLiteral("3"));
  const QorPageOp* name = FindText(S("Пловдив"));
  ASSERT_TRUE(qty && name);
  EXPECT_NEAR(qty->left() + qty->advance(), cells[1].rect().right() - 1, 0.01);
  EXPECT_NEAR(name->left(), cells[0].rect().left() + 1, 0.01);
}

TEST_F(PrintTable, EmptyNumericColumnsAndRecordsAreLeftOut)
{
  // Every quantity is 0, which drops the Qty column, and Русе has 0 in both numeric fields, which
  // drops its row. The other two rows keep an amount and stay, although their quantity is 0 as
  // well.
  auto& ds = Keep(MakeRows({{S("Пловдив"), 0, 1.5}, {S("Русе"), 0, 0}, {S("Варна"), 0, 4.25}}));
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) {
        t.Header.Print_Antetka_Number = true;
        t.Rows.RemNullFields = true;
        t.Rows.RemNullRecords = true;
        t.AddField(nullptr)->Width = 10; // the row numbers
      }));
  const QStringList texts = TextList();
  EXPECT_FALSE(texts.contains(S("Брой"))) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(texts.contains(S("Русе")));
  // The number row numbers the three columns left; the rows are 1 and 2.
  EXPECT_TRUE(texts.contains(QStringLiteral("3")));
  // With two rows left, a 3 can only come from the row of column numbers, and a 4 would mean that
  // the dropped column was still counted.
  EXPECT_FALSE(texts.contains(QStringLiteral("4")));
  const QorPageOp* plovdiv = FindText(S("Пловдив"));
  const QorPageOp* varna = FindText(S("Варна"));
  ASSERT_TRUE(plovdiv && varna);
  QStringList onVarnasLine;
  for (const QorPageOp& op : Texts()) {
    if (qAbs(op.y - varna->y) < 1e-6)
      onVarnasLine << op.text;
  }
  // The texts of a line come in column order, with the added row-number column last. Its 2 shows
  // that the dropped row used up no number.
  EXPECT_EQ(onVarnasLine, (QStringList{S("Варна"), QStringLiteral("4.25"), QStringLiteral("2")}));
  EXPECT_EQ(FirstLineBoxes().size(), 3);
  EXPECT_TRUE(document->elements.size() == 1);
}

TEST_F(PrintTable, SubtotalRowsAreColouredByTheirLevelInBold)
{
  auto& ds = Keep(std::make_unique<MemDataSet>());
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 20);
  ds->addField(QStringLiteral("RollUpLevel"), FieldType::Integer);
  ds->open();
  // For -1 the level field is left null, which makes an ordinary row; 0 to 3 are subtotals, and
  // their level picks the colour.
  for (int level : {-1, 0, 1, 2, 3}) {
    ds->append();
    ds->field(0)->setAsString(QStringLiteral("L%1").arg(level));
    if (level >= 0)
      ds->field(1)->setAsInteger(level);
    ds->post();
  }
  ds->first();
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) {
        t.Rows.RollUpColors = true;
        t.Rows.Row1Shade = 10;
        t.Rows.Row2Shade = 20;
        // The level still takes effect although it has no column, so it is read from the data set
        // and not from the printed cells.
        t.Fields.pop_back(); // the Name column only
      }));
  const QColor expected[] = {QColor(223, 223, 223), QColor(254, 248, 226), QColor(213, 250, 211),
                             QColor(254, 222, 218)};
  for (int level = -1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    const QorPageOp* text = FindText(QStringLiteral("L%1").arg(level));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->font().bold, level >= 0);
    const QorPageOp* cell = nullptr;
    // Kept while cell points into it.
    const QList<QorPageOp> boxes = canvas.page().boxes();
    // Finds the box behind the text by a point just right of its start and 0.5 mm above its y. If
    // several boxes hold the point, the one drawn last is taken.
    for (const QorPageOp& box : boxes) {
      if (box.rect().contains(QPointF(text->left() + 0.1, text->y - 0.5)))
        cell = &box;
    }
    ASSERT_TRUE(cell);
    if (level < 0) {
      EXPECT_EQ(cell->shade(), 10); // the first row: Row1Shade, in grey
      EXPECT_EQ(cell->shadeColor(), QColor(Qt::black));
    } else {
      EXPECT_EQ(cell->shade(), 100);
      EXPECT_EQ(cell->shadeColor(), expected[level]);
    }
  }
}

TEST_F(PrintTable, ASumWiderThanItsColumnPrintsHashesCutToFit)
{
  auto& ds = Keep(MakeRows({{S("А"), 1, 123456789.25}, {S("Б"), 2, 1}}));
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) {
        t.Footer.Print_SumRow = true;
        t.Fields[1]->AgregatFunction = 1;
        t.Fields[1]->Width = 10;
        t.Fields[2]->AgregatFunction = 1;
        t.Fields[2]->Width = 8;
        t.Fields[0]->AgregatFunction = 1; // a text field sums nothing
      }));
  const QStringList texts = TextList();
  // The rows hold 1 and 2, so a 3 can only be their sum.
  EXPECT_TRUE(texts.contains(QStringLiteral("3"))) << texts.join(QLatin1Char('|')).toStdString();
  QString hashes;
  for (const QString& t : texts) {
    if (t.startsWith(QLatin1Char('#')))
      hashes = t;
  }
  ASSERT_FALSE(hashes.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
  // The sum 123456790.25 has 12 characters and does not fit, and its hashes are cut as well, to
  // fewer than 10.
  EXPECT_LT(hashes.size(), 10);
  QorPageFont font;
  font.family = QStringLiteral("Courier New");
  font.size = 10;
  // The limit is the whole cell, 8 + 2 = 10 mm, and one more hash must reach it. With an advance
  // of 0.6 of the font size, as in Courier New, a hash at 10 points is about 2.12 mm wide: four
  // take 8.5 mm and five 10.6, so four are printed.
  EXPECT_LT(QorPageMetrics::textWidth(font, hashes), 10.0);
  EXPECT_GE(QorPageMetrics::textWidth(font, hashes + QLatin1Char('#')), 10.0);
}

TEST_F(PrintTable, PageSumsAndCarryOverShowTheRunningTotal)
{
  std::vector<std::tuple<QString, int, double>> rows;
  // Each quantity is 1, so the running total after row n is n, and the number of the last row on a
  // page is also the sum expected at its foot.
  for (int i = 1; i <= 120; ++i)
    rows.emplace_back(QStringLiteral("R%1").arg(i), 1, 1);
  auto& ds = Keep(MakeRows(rows));
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) {
        t.Header.Print_Antetka_NewPage = true;
        t.Header.Print_Prenos = true;
        t.Footer.Print_SumRow = true;
        t.Footer.Print_SumRow_PageFooter = true;
        t.Fields[1]->AgregatFunction = 1;
        t.Font.Size = 14;
      }));
  ASSERT_EQ(canvas.pageCount(), 3);
  // Rows printed before each page's end, read from the texts.
  QList<int> last;
  QList<int> first;
  for (int page = 0; page < 3; ++page) {
    QList<int> numbers;
    for (const QString& t : TextList(page)) {
      if (t.startsWith(QLatin1Char('R')))
        numbers << t.mid(1).toInt();
    }
    ASSERT_FALSE(numbers.isEmpty());
    first << numbers.first();
    last << numbers.last();
  }
  EXPECT_EQ(last[2], 120);
  // Collects the figures that can only be totals: quantities are all 1 and are skipped, while 1.00
  // and names such as R7 do not convert to an integer. What is left comes in drawing order, the
  // carry-over before the sum.
  const auto totalsOn = [&](int page) {
    QStringList totals;
    for (const QorPageOp& op : Texts(page)) {
      bool ok = false;
      const int value = op.text.toInt(&ok);
      if (ok && value > 1)
        totals << op.text;
    }
    return totals;
  };
  // Page 1: its sum at the foot; page 2: the carry-over at the top and its
  // sum at the foot; page 3: the carry-over and the grand total.
  EXPECT_EQ(totalsOn(0), QStringList{QString::number(last[0])});
  // The foot shows the total since the first row, not that of the page alone, which would be
  // last[1] - last[0].
  EXPECT_EQ(totalsOn(1), (QStringList{QString::number(last[0]), QString::number(last[1])}));
  EXPECT_EQ(totalsOn(2), (QStringList{QString::number(last[1]), QStringLiteral("120")}));
  // No row is lost or repeated at a page break.
  EXPECT_EQ(first[1], last[0] + 1);
  EXPECT_EQ(first[2], last[1] + 1);
  // The carry-over stands above the first row of its page, the heading above it.
  const QorPageOp* carry = nullptr;
  // Kept while carry points into it.
  const QList<QorPageOp> secondPage = Texts(1);
  for (const QorPageOp& op : secondPage) {
    if (op.text == QString::number(last[0]))
      carry = &op;
  }
  const QorPageOp* firstRow = FindText(QStringLiteral("R%1").arg(first[1]), 1);
  const QorPageOp* heading = FindText(S("Име"), 1);
  ASSERT_TRUE(carry && firstRow && heading);
  EXPECT_LT(heading->y, carry->y);
  EXPECT_LT(carry->y, firstRow->y);
}

TEST_F(PrintTable, VerticalAlignmentAndWordWrapPlaceTheCellLines)
{
  auto& ds = Keep(MakeRows({{S("едно две три"), 7, 1}}));
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) {
        t.Fields[0]->Width = 10; // a word a line
        t.Fields[1]->VertAlign = 2;
        t.Fields[2]->VertAlign = 1;
        t.Fields[2]->WordWrap = false;
      }));
  const QorPageOp* first = FindText(S("едно"));
  const QorPageOp* qty = FindText(QStringLiteral("7"));
  const QorPageOp* amount = FindText(QStringLiteral("1.00"));
  ASSERT_TRUE(first && qty && amount);
  // Gathers the y of every line in the name cell: texts at its left edge, from the first word
  // down, which leaves out the heading above. The three lines then stand for top, middle and
  // bottom, so VertAlign 2 must match the third and VertAlign 1 the second.
  QList<double> nameLines;
  for (const QorPageOp& op : Texts()) {
    if (op.left() < first->left() + 0.01 && op.y >= first->y)
      nameLines << op.y;
  }
  std::sort(nameLines.begin(), nameLines.end());
  nameLines.erase(std::unique(nameLines.begin(), nameLines.end()), nameLines.end());
  ASSERT_EQ(nameLines.size(), 3);
  EXPECT_NEAR(qty->y, nameLines[2], 1e-6);
  EXPECT_NEAR(amount->y, nameLines[1], 1e-6);
}

// The text of one page of a PDF as pdftotext lays it out.
QString PdfPageText(const QString& fileName, int page)
{
  // Pages count from 1 here, unlike in the canvas. The last argument sends the text to standard
  // output, and if the program cannot be started the result is an empty string.
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), fileName,
                                              QStringLiteral("-")});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PrintTable, ARowTallerThanAPageIsSplitWithEachCellsTextBesideItsBox)
{
  QStringList words;
  for (int i = 1; i <= 400; ++i)
    words << QStringLiteral("w%1").arg(i);
  // The 400 words and their blanks come to 1891 characters, hence the name size of 4000. The short
  // second row shows where printing goes on after the split one.
  auto& ds = Keep(MakeRows({{words.join(QLatin1Char(' ')), 7, 2.5}, {S("след"), 8, 1}}, 4000));
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) {
        t.Header.Print_Antetka_NewPage = true;
        t.Fields[0]->Width = 20;
      }));
  const int pages = canvas.pageCount();
  ASSERT_GE(pages, 3);
  const QString pdf = TestSupport::newTempFolder() + QStringLiteral("/tall.pdf");
  ASSERT_TRUE(QorWritePdf(canvas.document(), pdf));
  static const QRegularExpression word(QStringLiteral("\\bw(\\d+)\\b"));
  QList<int> read;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE(page);
    const QString text = PdfPageText(pdf, page);
    EXPECT_TRUE(text.contains(S("Име"))) << "the heading on every page";
    QList<int> here;
    // Words are gathered in the order the page text gives them, per page and over the whole PDF,
    // so a line that is lost, printed twice or out of place makes the final list differ from 1 to
    // 400.
    for (auto it = word.globalMatch(text); it.hasNext();)
      here << it.next().captured(1).toInt();
    EXPECT_FALSE(here.isEmpty()) << "a page of the row holds part of it:\n" << text.toStdString();
    if (page == 1) {
      EXPECT_TRUE(here.startsWith(1)) << "no blank page before the row";
      // The row's other cells stand beside its first line.
      static const QRegularExpression first(QStringLiteral("\\bw1\\b"));
      // The word boundaries keep w10 or w100 from matching, so exactly one line is expected.
      const QStringList lines = text.split(QLatin1Char('\n')).filter(first);
      ASSERT_EQ(lines.size(), 1);
      EXPECT_TRUE(lines.first().contains(QStringLiteral(" 7 ")) && lines.first().contains(QStringLiteral("2.50")))
          << lines.first().toStdString();
    }
    read << here;
    if (page == pages) {
      EXPECT_TRUE(text.contains(S("след"))) << "the next row follows the split one";
    }
  }
  QList<int> all;
  for (int i = 1; i <= 400; ++i)
    all << i;
  EXPECT_EQ(read, all) << "every line of the cell once, in order";
  // In the display list: every text of the row stands inside a cell box of
  // its own page, and no two texts of a page share a line and overlap.
  for (int page = 0; page < pages; ++page) {
    SCOPED_TRACE(page);
    const QList<QorPageOp> boxes = canvas.document().pages.at(page).boxes();
    const QList<QorPageOp> texts = Texts(page);
    for (const QorPageOp& t : texts) {
      // A text counts as inside when it fits between the left and right edges of one box and its y
      // lies below the top and not below the bottom. This catches text left behind when its cell
      // moves to the next page.
      const bool inside = std::any_of(boxes.cbegin(), boxes.cend(), [&t](const QorPageOp& box) {
        return box.rect().left() <= t.left() && t.left() + t.advance() <= box.rect().right() + 1e-6 &&
               box.rect().top() < t.y && t.y <= box.rect().bottom() + 1e-6;
      });
      EXPECT_TRUE(inside) << t.text.toStdString() << " at " << t.y;
      for (const QorPageOp& other : texts) {
        // Texts less than 0.5 mm apart in height count as one line, and there their extents from
        // left to left + advance must not cross.
        if (&other != &t && qAbs(other.y - t.y) < 0.5) {
          EXPECT_FALSE(other.left() < t.left() + t.advance() && t.left() < other.left() + other.advance())
              << t.text.toStdString() << " over " << other.text.toStdString();
        }
      }
    }
  }
}

// Rows (a1, 1), (a2, 2), a row of 500 words with 100, (b1, 10), (b2, 20), with
// page sums, carry-over and the total, read back from the PDF: a value counts
// on the page where it is printed (the split row's first page when its cell
// stands at the top, its last page when at the bottom), so on every page the
// carry-over and the figures add up to the page's sum, the next page carries
// that sum over, and the total is 133.
TEST_F(PrintTable, PageSumsOfASplitRowAddUpOnEveryPage)
{
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)";
  QStringList words;
  for (int i = 1; i <= 500; ++i)
    words << QStringLiteral("w%1").arg(i);
  const struct {
    int vertAlign;
    bool valueOnFirstPage;
  } cases[] = {{0, true}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertAlign);
    canvas = QorPageCanvas();
    auto& ds = Keep(MakeRows({{S("a1"), 1, 0},
                              {S("a2"), 2, 0},
                              {words.join(QLatin1Char(' ')), 100, 0},
                              {S("b1"), 10, 0},
                              {S("b2"), 20, 0}},
                             4000));
    Run(ds.get(), TableXml(ds.get(), [&](TPrintTableAttributes& t) {
          t.Header.Print_Antetka_NewPage = true;
          t.Header.Print_Prenos = true;
          t.Footer.Print_SumRow = true;
          t.Footer.Print_SumRow_PageFooter = true;
          t.Fields[1]->AgregatFunction = 1;
          t.Fields[1]->VertAlign = c.vertAlign;
          // Takes the Amount column away, which leaves Qty as the last figure on a line; the
          // patterns below depend on that.
          t.Fields.pop_back(); // the amounts play no part
        }));
    const int pages = canvas.pageCount();
    ASSERT_GE(pages, 3);
    const QString pdf = TestSupport::newTempFolder() + QStringLiteral("/sums.pdf");
    ASSERT_TRUE(QorWritePdf(canvas.document(), pdf));
    // Per page: the figures beside a name, and the lines of a figure alone
    // (the carry-over first, the page's sum or the total last).
    static const QRegularExpression row(QStringLiteral("^\\s*\\S.*\\s(\\d+)\\s*$"));
    static const QRegularExpression alone(QStringLiteral("^\\s*(\\d+)\\s*$"));
    int carried = 0;
    int valuePage = -1;
    int lastWordPage = -1;
    for (int page = 1; page <= pages; ++page) {
      SCOPED_TRACE(page);
      const QString text = PdfPageText(pdf, page);
      if (text.contains(QStringLiteral("w500")))
        lastWordPage = page;
      int figures = 0;
      QList<int> sums;
      for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = alone.match(line); m.hasMatch()) {
          sums << m.captured(1).toInt();
        } else if (const QRegularExpressionMatch r = row.match(line); r.hasMatch()) {
          figures += r.captured(1).toInt();
          if (r.captured(1) == QLatin1String("100"))
            valuePage = page;
        }
      }
      // The first page has nothing to carry over and shows just its own sum; later pages show
      // both.
      ASSERT_EQ(sums.size(), page == 1 ? 1 : 2) << text.toStdString();
      if (page > 1) {
        EXPECT_EQ(sums.first(), carried) << "the carry-over is the previous page's sum";
      }
      // With the value at the top, page 1 adds 1 + 2 + 100 = 103 and the next page starts from
      // 103. With it at the bottom, page 1 ends with 3, and the 100 joins on the page that holds
      // w500. A page with words alone repeats the sum carried to it.
      EXPECT_EQ(carried + figures, sums.last()) << "the page's figures add up:\n" << text.toStdString();
      carried = sums.last();
    }
    EXPECT_EQ(carried, 133);
    // The split row has to end after page 1, or both cases would expect the same page and prove
    // nothing about the alignment.
    ASSERT_GT(lastWordPage, 1);
    EXPECT_EQ(valuePage, c.valueOnFirstPage ? 1 : lastWordPage);
  }
}

TEST_F(PrintTable, AMemoryTableIsPrintedInTheDefinitionsOrderAndLeftAsItWas)
{
  auto& ds = Keep(ThreeRows());
  // A position other than the first row, so that a cursor merely left at the start would be
  // noticed.
  ds->next(); // the caller stands on Русе
  // By falling amount the order is Варна 4.25, Русе 2, Пловдив 1.5, the reverse of the order
  // appended.
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) { t.SortFields = {QStringLiteral("Amount DESC")}; }));
  const QorPageOp* varna = FindText(S("Варна"));
  const QorPageOp* ruse = FindText(S("Русе"));
  const QorPageOp* plovdiv = FindText(S("Пловдив"));
  ASSERT_TRUE(varna && ruse && plovdiv);
  EXPECT_LT(varna->y, ruse->y);
  EXPECT_LT(ruse->y, plovdiv->y);
  // The checks that follow are made with the document gone, so they hold whether the table is put
  // back at the end of the run or when the document is released.
  document.reset();
  EXPECT_TRUE(ds->sortText().isEmpty());
  EXPECT_EQ(ds->field(0)->asString(), S("Русе"));
  EXPECT_FALSE(ds->controlsDisabled());
  ds->first();
  EXPECT_EQ(ds->field(0)->asString(), S("Пловдив"));
}

TEST_F(PrintTable, ATableWithoutRecordsIsLeftOutOnlyWhenAsked)
{
  for (bool emptyNotPrint : {false, true}) {
    SCOPED_TRACE(emptyNotPrint);
    canvas = QorPageCanvas();
    auto& ds = Keep(MakeRows({}));
    Run(ds.get(), TableXml(ds.get(), [&](TPrintTableAttributes& t) { t.Rows.EmptyNotPrint = emptyNotPrint; }));
    // The heading stands for the whole table here: with no records it is still printed unless
    // EmptyNotPrint is set.
    EXPECT_EQ(TextList().contains(S("Име")), !emptyNotPrint);
  }
}

TEST_F(PrintTable, ATableNamingNoTableMakesNoElement)
{
  auto& ds = Keep(ThreeRows());
  Run(ds.get(), TableXml(ds.get(), [](TPrintTableAttributes& t) { t.TableName = QStringLiteral("Other"); }));
  // An unknown table name is not an error: the run goes through, with no element made and no text
  // drawn.
  EXPECT_TRUE(document->elements.empty());
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(PrintTable, TheTextRunGivesTheFramedTableAfterThePreviousLine)
{
  auto& ds = Keep(ThreeRows());
  // The printed table has no Town field, so F.Town.F in TextAfter has to be filled from the
  // report's other data; the expected result is Пловдив. CountSymbol gives the name column its
  // width in characters.
  const QString xml = TableXml(ds.get(), [](TPrintTableAttributes& t) {
    t.Editor.TextBefore = QStringLiteral("> ");
    t.Editor.TextAfter = QStringLiteral(" <F.Town.F");
    t.Footer.Print_SumRow = true;
    t.Fields[2]->AgregatFunction = 1;
    t.Fields[0]->CountSymbol = 8;
  });
  tables = {{QStringLiteral("T"), ds.get()}};
  TPrintData doc(master.get(), &params, &tables, nullptr);
  ASSERT_TRUE(doc.LoadDescription(S("<Print><TextBox ObjectTypeIdx=\"1\" BeginX=\"0\" EndX=\"100\" "
                                    "NewLineInTheEnd=\"False\">Таблица:</TextBox>") +
                                  xml + S("</Print>")));
  const QStringList lines = doc.GetText().split(QStringLiteral("\r\n"));

  QStringList expected;
  // The expected lines come from calling PrintTableToStrings directly with the finished texts. The
  // test thus checks what the report adds, the replaced field and the joining to the line before,
  // and leaves the layout of the table to that function.
  TPrintTableAttributes model(ds.get());
  model.LoadFromXML(xml);
  TPrintTableFont font = model.Font;
  PrintTableToStrings(ds.get(), expected, nullptr, nullptr, nullptr, nullptr, false, false, QStringLiteral("> "),
                      S(" <Пловдив"), model.SaveToXML(), 1, &font, QString());
  ASSERT_GE(expected.size(), 5);
  ASSERT_GE(lines.size(), expected.size() + 1);
  // The text box ends without a line break, so the first line of the table continues its line;
  // from the second on, the lines must be the same.
  EXPECT_EQ(lines[0], S("Таблица:") + expected[0]);
  for (qsizetype i = 1; i < expected.size(); ++i)
    EXPECT_EQ(lines[i], expected[i]) << i;
  EXPECT_TRUE(expected[1].startsWith(QStringLiteral("> ")));
  EXPECT_TRUE(expected[1].endsWith(S(" <Пловдив")));
}

} // namespace PrintTableTest
