/*
 * Checks how a data set is drawn as lines of text, from the frame and captions to wrapping, sums
 * and page breaks. goods builds a small data set, definition turns an edited default layout into
 * XML, and render passes that XML to PrintTableToStrings, so the edited settings also go through
 * saving and loading. Expected tables are written out as drawn, which makes each blank count.
 * Later tests cover the state left behind after sorting or an error, and the helpers that wrap,
 * align and size a single cell.
 */
#include "MemDataSet.h"
#include "PrintEditorU.h"
#include "PrintTableAttributes.h"
#include "QStringPrint.h"
#include "QorPage.h"

#include <gtest/gtest.h>

namespace PrintEditorUTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Item (wide string "Стока", 6), Pcs (integer "Бр.", 3), Price (float
// "Цена", "0.00", 6).
std::unique_ptr<MemDataSet> goods(const std::vector<std::tuple<const char*, int, double>>& rows)
{
  // The display widths 6, 3 and 6 become the column widths in characters. The column positions
  // used further down depend on them: the count starts at character 8, after a border, six
  // characters and a separator.
  auto ds = std::make_unique<MemDataSet>();
  Field* item = ds->addField(QStringLiteral("Item"), FieldType::WideString, 40);
  item->setDisplayLabel(S("Стока"));
  item->setDisplayWidth(6);
  Field* pcs = ds->addField(QStringLiteral("Pcs"), FieldType::Integer);
  pcs->setDisplayLabel(S("Бр."));
  pcs->setDisplayWidth(3);
  Field* price = ds->addField(QStringLiteral("Price"), FieldType::Float);
  price->setDisplayLabel(S("Цена"));
  price->displayFormat = QStringLiteral("0.00");
  price->setDisplayWidth(6);
  ds->open();
  for (const auto& [name, count, value] : rows) {
    ds->append();
    item->setAsString(S(name));
    pcs->setAsInteger(count);
    price->setAsFloat(value);
    ds->post();
  }
  return ds;
}

QStringList render(DataSet* ds, const QString& description = QString(), const QString& settings = QString(),
                   int startLine = 1)
{
  // An empty description makes PrintTableToStrings use its default layout. startLine matters only
  // for paged tables, where it shifts the first page break.
  QStringList lines;
  PrintTableToStrings(ds, lines, nullptr, nullptr, nullptr, nullptr, false, false, QString(), QString(), description,
                      startLine, nullptr, settings);
  return lines;
}

// The default definition of the data set, changed by `edit`, as its text.
QString definition(DataSet* ds, const std::function<void(TPrintTableAttributes&)>& edit)
{
  // Edits are applied to a complete default definition, because loading refuses a table that lacks
  // a required attribute.
  TPrintTableAttributes table(ds);
  BuildDefaultTableDefinition(table, ds);
  edit(table);
  return table.SaveToXML();
}

// The sums to expect are 2 + 10 = 12 pieces and 1.50 + 2.25 = 3.75 for the price.
const std::vector<std::tuple<const char*, int, double>> twoRows{{"Сол", 2, 1.5}, {"Захар", 10, 2.25}};

TEST(PrintTableToStrings, DefaultDefinitionDrawsAMixedFrameWithCaptionsAndSums)
{
  // Captions are centred, and an odd blank goes to the right: Стока has five letters in a width of
  // six. Texts stand left and numbers right.
  auto ds = goods(twoRows);
  EXPECT_EQ(render(ds.get()), QStringList({S("╔══════╤═══╤══════╗"), S("║Стока │Бр.│ Цена ║"), S("╠══════╪═══╪══════╣"),
                                           S("║Сол   │  2│  1.50║"), S("║Захар │ 10│  2.25║"), S("╠══════╪═══╪══════╣"),
                                           S("║      │ 12│  3.75║"), S("╚══════╧═══╧══════╝")}));
}

TEST(PrintTableToStrings, NoSumRowWhenTheSettingsRefuseItOrForOneRecord)
{
  const QStringList withoutSums{S("╔══════╤═══╤══════╗"), S("║Стока │Бр.│ Цена ║"), S("╠══════╪═══╪══════╣"),
                                S("║Сол   │  2│  1.50║"), S("║Захар │ 10│  2.25║"), S("╚══════╧═══╧══════╝")};
  auto ds = goods(twoRows);
  EXPECT_EQ(render(ds.get(), QString(), QStringLiteral("Other=1\r\nSumRowOnExport=0")), withoutSums);
  // For one record a sum would only repeat the row above it, and the table closes right after the
  // record.
  auto one = goods({{"Сол", 2, 1.5}});
  const QStringList lines = render(one.get());
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[3], S("║Сол   │  2│  1.50║"));
  EXPECT_EQ(lines[4], S("╚══════╧═══╧══════╝"));
}

TEST(PrintTableToStrings, FrameStylesAndColumnLines)
{
  auto ds = goods(twoRows);
  struct Case {
    int style;
    bool columnLines;
    QStringList lines;
  };
  // Style 0 draws with plain characters, 1 with single lines, 3 with double lines and 2 with a
  // double border around single lines. Style 4 has no frame, so it drops the rules and column
  // lines even when column lines are asked for.
  const Case cases[] = {
      {0, true,
       {S("-------------------"), S("|Стока |Бр.| Цена |"), S("-------|---|-------"), S("|Сол   |  2|  1.50|"),
        S("|Захар | 10|  2.25|"), S("-------|---|-------"), S("|      | 12|  3.75|"), S("-------------------")}},
      {1, true,
       {S("┌──────┬───┬──────┐"), S("│Стока │Бр.│ Цена │"), S("├──────┼───┼──────┤"), S("│Сол   │  2│  1.50│"),
        S("│Захар │ 10│  2.25│"), S("├──────┼───┼──────┤"), S("│      │ 12│  3.75│"), S("└──────┴───┴──────┘")}},
      {3, true,
       {S("╔══════╦═══╦══════╗"), S("║Стока ║Бр.║ Цена ║"), S("╠══════╬═══╬══════╣"), S("║Сол   ║  2║  1.50║"),
        S("║Захар ║ 10║  2.25║"), S("╠══════╬═══╬══════╣"), S("║      ║ 12║  3.75║"), S("╚══════╩═══╩══════╝")}},
      {4, true, {S("Стока Бр. Цена "), S("Сол     2  1.50"), S("Захар  10  2.25"), S("       12  3.75")}},
      {2, false,
       {S("╔═══════════════╗"), S("║Стока Бр. Цена ║"), S("╠═══════════════╣"), S("║Сол     2  1.50║"),
        S("║Захар  10  2.25║"), S("╠═══════════════╣"), S("║       12  3.75║"), S("╚═══════════════╝")}},
  };
  for (const Case& c : cases) {
    const QString text = definition(ds.get(), [&](TPrintTableAttributes& t) {
      t.Editor.StyleFrame = c.style;
      t.Editor.PrintColumnLines = c.columnLines;
    });
    EXPECT_EQ(render(ds.get(), text), c.lines) << c.style << " " << c.columnLines;
  }
}

TEST(PrintTableToStrings, NumbersRowAndTransliteratedCaptions)
{
  auto ds = goods(twoRows);
  const QString text = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.Header.Print_Antetka_Number = true;
    t.TextTransformType = 1;
    t.Footer.Print_SumRow = false;
  });
  // The eight lines are the top rule, captions, rule, column numbers, another rule, two records
  // and the bottom rule. Without the numbers row the second rule would be missing too.
  const QStringList lines = render(ds.get(), text);
  ASSERT_EQ(lines.size(), 8);
  // Transliteration can lengthen a caption: Цена becomes the five letters of Tsena, which still
  // fit the width of six.
  EXPECT_EQ(lines[1], S("║Stoka │Br.│Tsena ║"));
  EXPECT_EQ(lines[3], S("║  1   │ 2 │  3   ║"));
  EXPECT_EQ(lines[4], S("╠══════╪═══╪══════╣"));
  EXPECT_EQ(lines[5], S("║Сол   │  2│  1.50║")) << "records are not transliterated";
}

TEST(PrintTableToStrings, RowRulesStandBetweenRecordsOnly)
{
  auto ds = goods({{"Сол", 2, 1.5}, {"Захар", 10, 2.25}, {"Ориз", 1, 3}});
  const QString text = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.Editor.PrintRowLines = true;
    t.Footer.Print_SumRow = false;
  });
  EXPECT_EQ(render(ds.get(), text),
            QStringList({S("╔══════╤═══╤══════╗"), S("║Стока │Бр.│ Цена ║"), S("╠══════╪═══╪══════╣"),
                         S("║Сол   │  2│  1.50║"), S("╟──────┼───┼──────╢"), S("║Захар │ 10│  2.25║"),
                         S("╟──────┼───┼──────╢"), S("║Ориз  │  1│  3.00║"), S("╚══════╧═══╧══════╝")}));
  // Without a frame a row rule is an empty line between prefix and suffix.
  const QString bare = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.Editor.PrintRowLines = true;
    t.Editor.StyleFrame = 4;
    t.Header.Print_Antetka = false;
    t.Footer.Print_SumRow = false;
  });
  QStringList lines;
  PrintTableToStrings(ds.get(), lines, nullptr, nullptr, nullptr, nullptr, false, false, QStringLiteral("<"),
                      QStringLiteral(">"), bare, 1, nullptr, QString());
  EXPECT_EQ(lines, QStringList({S("<Сол     2  1.50>"), S("<>"),
                                S("<Захар  10  2.25>"), S("<>"), S("<Ориз    1  3.00>")}));
}

TEST(PrintTableToStrings, WrappedCaptionsCutCellsAndBottomAlignment)
{
  // Бяла захар has ten characters in a column of six, so it needs two lines.
  auto ds = goods({{"Бяла захар", 2, 1.5}, {"Сол", 3, 2}});
  ds->field(0)->setDisplayLabel(S("Вид стока"));
  const QString text = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.Fields[0]->WordWrap = false; // the name shows only as many lines as the row is high
    // This setting moves the count within the record only; its caption stays on the first caption
    // line.
    t.Fields[1]->VertAlign = 2;
    t.Fields[2]->DisplayLabel = S("Ед.цена");
    t.Footer.Print_SumRow = false;
  });
  EXPECT_EQ(render(ds.get(), text),
            QStringList({S("╔══════╤═══╤══════╗"), S("║ Вид  │Бр.│ Ед.  ║"), S("║стока │   │ цена ║"),
                         S("╠══════╪═══╪══════╣"), S("║Бяла  │  2│  1.50║"), S("║Сол   │  3│  2.00║"),
                         S("╚══════╧═══╧══════╝")}));
  // With word wrap the row takes two lines and the count sits on the last.
  const QString wrapped = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.Fields[1]->VertAlign = 2;
    t.Footer.Print_SumRow = false;
  });
  const QStringList lines = render(ds.get(), wrapped);
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines[4], S("║Бяла  │   │  1.50║"));
  EXPECT_EQ(lines[5], S("║захар │  2│      ║"));
}

TEST(PrintTableToStrings, PagesCarryTheSumsOver)
{
  // The counts run from 1 to 30 and add up to 465, and the price of 1 makes its sum equal the
  // number of records, 30.00.
  std::vector<std::tuple<const char*, int, double>> rows;
  for (int i = 0; i < 30; ++i)
    rows.emplace_back("Сол", i + 1, 1);
  auto ds = goods(rows);
  const QString text = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.Editor.SetLinesOnPage(12);
    t.Header.Print_Prenos = true;
    t.Footer.Print_SumRow_PageFooter = true;
  });
  const QStringList lines = render(ds.get(), text);
  const QString top = S("╔══════╤═══╤══════╗");
  const QString bottom = S("╚══════╧═══╧══════╝");
  std::vector<int> heads;
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i] == top)
      heads.push_back(i);
  ASSERT_GE(heads.size(), 3u);
  for (std::size_t h = 2; h < heads.size(); ++h)
    EXPECT_EQ(heads[h] - heads[h - 1], 12) << h;
  int counted = 0; // records before each carry-over row
  int sum = 0;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].startsWith(S("║Сол"))) {
      ++counted;
      sum += lines[i].mid(8, 3).trimmed().toInt();
    }
    // A top rule that is not followed by the captions is followed by the carry-over row. That row
    // must show the sum of the counts printed so far, as collected in the loop.
    if (i > 0 && lines[i - 1] == top && !lines[i].startsWith(S("║Стока"))) {
      EXPECT_EQ(lines[i].mid(8, 3).trimmed().toInt(), sum) << "carry-over at line " << i;
      EXPECT_GT(counted, 0);
    }
  }
  EXPECT_EQ(counted, 30);
  // Every page ends with its footer: the line before each later page header.
  for (std::size_t h = 1; h < heads.size(); ++h) {
    int end = heads[h] - 1;
    // Empty lines fill a page up to its full length, so they are skipped to reach the footer.
    while (end > 0 && lines[end].isEmpty())
      --end;
    EXPECT_EQ(lines[end], bottom) << h;
    EXPECT_LE(heads[h] - (h == 1 ? 0 : heads[h - 1]), 12);
  }
  EXPECT_EQ(lines.last(), bottom);
  EXPECT_EQ(lines[lines.size() - 2], S("║      │465│ 30.00║"));
  EXPECT_LE(lines.size() - heads.back(), 12);
}

TEST(PrintTableToStrings, APageNeverHoldsMoreLinesThanAskedOrTheTableIsRefused)
{
  std::vector<std::tuple<const char*, int, double>> rows;
  for (int i = 0; i < 10; ++i)
    rows.emplace_back("Сол", i + 1, 1);
  auto ds = goods(rows);
  // A page header of 5 lines (rule, captions, rule, carry-over, rule), a
  // one-line row and a page footer of 3 lines (rule, sums, bottom rule).
  const auto paged = [&ds](int linesOnPage) {
    // The captions and the carry-over are both repeated on later pages, which gives the tallest
    // page header this table can have.
    return definition(ds.get(), [linesOnPage](TPrintTableAttributes& t) {
      t.Editor.SetLinesOnPage(linesOnPage);
      t.Header.Print_Antetka_NewPage = true;
      t.Header.Print_Prenos = true;
      t.Footer.Print_SumRow_PageFooter = true;
    });
  };
  const QString top = S("╔══════╤═══╤══════╗");
  const QString bottom = S("╚══════╧═══╧══════╝");
  // 9 is the smallest size that works: 5 header lines, 1 record and 3 footer lines. Later pages
  // then have room for a single record.
  for (int linesOnPage : {9, 10, 11, 13}) {
    SCOPED_TRACE(linesOnPage);
    const QStringList lines = render(ds.get(), paged(linesOnPage), QString(), 0);
    int records = 0;
    for (qsizetype start = 0; start < lines.size(); start += linesOnPage) {
      QStringList page = lines.mid(start, linesOnPage);
      // Filler is allowed at the end of a page only, so it is removed first and any empty line
      // left over is an error.
      while (!page.isEmpty() && page.last().isEmpty())
        page.removeLast();
      ASSERT_FALSE(page.isEmpty()) << "a blank page at line " << start;
      EXPECT_EQ(page.first(), top) << "page at line " << start;
      EXPECT_EQ(page.last(), bottom) << "page at line " << start;
      EXPECT_FALSE(page.contains(QString())) << "filler inside the page at line " << start;
      for (const QString& line : page)
        records += line.startsWith(S("║Сол")) ? 1 : 0;
    }
    EXPECT_EQ(records, 10);
  }
  // The first page holds the shorter first header (rule, captions, rule).
  const struct {
    int linesOnPage;
    int needed;
  } tooShort[] = {{8, 9}, {5, 7}};
  for (const auto& [linesOnPage, needed] : tooShort) {
    SCOPED_TRACE(linesOnPage);
    try {
      render(ds.get(), paged(linesOnPage), QString(), 0);
      // Reached only when nothing was thrown; without it a printed table would let the test pass.
      ADD_FAILURE() << "the table was printed";
    } catch (const EQorException& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                S("Страница от %1 реда не побира заглавната част, един ред от таблицата и долната част на страницата "
                  "(%2 реда)!")
                    .arg(linesOnPage)
                    .arg(needed));
    }
  }
}

TEST(PrintTableToStrings, AnEmptyDataSet)
{
  auto empty = goods({});
  TPrintTableAttributes numbered(empty.get());
  BuildDefaultTableDefinition(numbered, empty.get());
  // A column without a field shows the running number of the row.
  TPrintField* number = numbered.AddField(nullptr);
  number->CountSymbol = 3;
  number->DisplayLabel = S("№");
  // With paging on, an empty data set still prints one row, blank except for its number 1. With 0
  // lines on a page only the captions and the frame remain.
  numbered.Editor.SetLinesOnPage(20);
  EXPECT_EQ(render(empty.get(), numbered.SaveToXML()),
            QStringList({S("╔══════╤═══╤══════╤═══╗"), S("║Стока │Бр.│ Цена │ № ║"), S("╠══════╪═══╪══════╪═══╣"),
                         S("║      │   │      │  1║"), S("╚══════╧═══╧══════╧═══╝")}));
  numbered.Editor.SetLinesOnPage(0);
  EXPECT_EQ(render(empty.get(), numbered.SaveToXML()),
            QStringList({S("╔══════╤═══╤══════╤═══╗"), S("║Стока │Бр.│ Цена │ № ║"), S("╠══════╪═══╪══════╪═══╣"),
                         S("╚══════╧═══╧══════╧═══╝")}));
}

TEST(PrintTableToStrings, ABadDefinitionRaisesAndLeavesTheDataSetAsItWas)
{
  auto ds = goods(twoRows);
  // Places the cursor on record 2, so that the final checks can tell whether the failed calls
  // moved it.
  ds->last();
  EXPECT_THROW(render(ds.get(), QStringLiteral("<Other/>")), EQorException);
  EXPECT_THROW(render(ds.get(), QStringLiteral("<Table")), EQorException);
  try {
    // This text is well-formed XML with the right root, so it gets as far as reading the
    // attributes and fails with a different exception type.
    render(ds.get(), QStringLiteral("<Table BeginX=\"1\" TableName=\"T\"/>"));
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Липсва задължителен атрибут \"Shade\" в \"Table\"!"));
  }
  // A column of 100000 characters is read without complaint from the XML but is refused when the
  // table is drawn.
  const QString wide = definition(ds.get(), [](TPrintTableAttributes& t) { t.Fields[0]->CountSymbol = 100000; });
  EXPECT_THROW(render(ds.get(), wide), EQorException);
  EXPECT_EQ(ds->recNo(), 2);
  EXPECT_FALSE(ds->controlsDisabled());
}

TEST(PrintTableToStrings, TheSortOfTheDefinitionIsUndoneAfterwards)
{
  auto ds = goods(twoRows);
  ds->first();
  // Sorting by pieces in descending order puts 10 before 2, the reverse of the stored order, so
  // the sort shows in the output.
  const QString text = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.SortFields = QStringList{QStringLiteral("Pcs desc")};
    t.Footer.Print_SumRow = false;
  });
  const QStringList lines = render(ds.get(), text);
  EXPECT_EQ(lines[3], S("║Захар │ 10│  2.25║"));
  EXPECT_EQ(lines[4], S("║Сол   │  2│  1.50║"));
  // Undoing the sort covers both the sort text and the current record.
  EXPECT_EQ(ds->sortText(), QString());
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Item"))->asString(), S("Сол"));
  // A table the user had sorted keeps that order afterwards.
  ds->sortBy(QStringLiteral("Item"));
  render(ds.get(), text);
  EXPECT_EQ(ds->sortText(), QStringLiteral("Item"));
  // By name Захар comes before Сол, so the first record proves that the order itself is back and
  // not just its text.
  ds->first();
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Item"))->asString(), S("Захар"));
}

TEST(PrintTableToStrings, SeparatorModeWithFixedLengths)
{
  auto ds = goods(twoRows);
  // In separator mode values are written without padding, and no separator follows the last one.
  const QString text = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.Editor.StyleFrame = 4;
    t.Editor.Separator = true;
    t.Editor.SepText = QStringLiteral(";");
    t.Footer.Print_SumRow = false;
  });
  EXPECT_EQ(render(ds.get(), text), QStringList({S("Стока;Бр.;Цена"), S("Сол;2;1.50"), S("Захар;10;2.25")}));
  // Fixed lengths pad each value on the right to its column width, numbers included, so 2 becomes
  // a 2 and two blanks.
  const QString fixed = definition(ds.get(), [](TPrintTableAttributes& t) {
    t.Editor.StyleFrame = 4;
    t.Editor.Separator = true;
    t.Editor.FixedLengthOfFields = true;
    t.Editor.SeparatorAfterLastField = true;
    t.Editor.SepText = QStringLiteral("|");
    t.Header.Print_Antetka = false;
    t.Footer.Print_SumRow = false;
  });
  EXPECT_EQ(render(ds.get(), fixed), QStringList({S("Сол   |2  |1.50  |"), S("Захар |10 |2.25  |")}));
}

TEST(CellText, WrappingAtBreakCharacters)
{
  // A blank at the break is dropped, but a hyphen stays at the end of its line. Text without a
  // break character is cut at the width, so abcdefgh gives pieces of 3, 3 and 2. Width 0 turns
  // wrapping off.
  const std::tuple<const char*, int, QStringList> cases[] = {
      {"Облагаем доход", 8, {S("Облагаем"), S("доход")}},
      {"ab-cd-ef", 4, {S("ab-"), S("cd-"), S("ef")}},
      {"abcdefgh", 3, {S("abc"), S("def"), S("gh")}},
      {"a,b", 0, {S("a,b")}},
      {"ab cd", 5, {S("ab cd")}},
  };
  for (const auto& [text, width, lines] : cases)
    EXPECT_EQ(WrapCellText(S(text), width), lines) << text;
}

TEST(CellText, AlignmentOfOneLine)
{
  // 1 aligns left, 3 right, 2 and 0 centre, and 4 spreads the blanks over the gaps: a-b in 7 gets
  // two on each side of the hyphen. Without a gap 4 acts like 1. An unknown value such as 9 does
  // not even pad the text.
  const std::tuple<const char*, int, int, const char*> cases[] = {
      {"a b", 7, 4, "a     b"}, {" ab ", 5, 1, "ab   "}, {"ab", 5, 3, "   ab"}, {"ab", 5, 2, " ab  "},
      {"ab", 5, 0, " ab  "},     {"abcdef", 3, 1, "abc"},  {"a-b", 7, 4, "a  -  b"}, {"ab", 4, 4, "ab  "},
      {"ab", 5, 9, "ab"},
  };
  for (const auto& [text, width, align, expected] : cases)
    EXPECT_EQ(AlignCellLine(S(text), width, align), S(expected)) << text << " " << align;
}

TEST(DefaultDefinition, ColumnsSumsAndWidths)
{
  auto table = goods(twoRows);
  TPrintTableAttributes t(table.get());
  BuildDefaultTableDefinition(t, table.get());
  ASSERT_EQ(t.Fields.size(), 3u);
  // The text column gets no aggregate, while both numeric columns get 1, the sum.
  EXPECT_EQ(t.Fields[0]->AgregatFunction, 0);
  EXPECT_EQ(t.Fields[1]->AgregatFunction, 1);
  EXPECT_EQ(t.Fields[2]->AgregatFunction, 1);
  EXPECT_EQ(t.Fields[1]->CountSymbol, 3);
  EXPECT_TRUE(t.Footer.Print_SumRow);
  EXPECT_EQ(t.Font.Name, S("Courier New"));
  EXPECT_EQ(t.TableName, S("Временна таблица"));
  // The formula used below would give int(4 * 25.4 / 96) = 1 for no characters, so 4 is a separate
  // lower result.
  EXPECT_EQ(DefaultColumnWidthMM(0), 4);
  EXPECT_GT(DefaultColumnWidthMM(40), DefaultColumnWidthMM(20));
  EXPECT_EQ(t.Fields[0]->Width, DefaultColumnWidthMM(6));
  // n widths of "0" and 4 pixels at 96 dpi, in whole millimetres.
  QorPageFont courier;
  courier.family = QStringLiteral("Courier New");
  courier.size = 12;
  // textWidth answers in millimetres, so the factor 96 / 25.4 turns it into pixels.
  const double zero = QorPageMetrics::textWidth(courier, QStringLiteral("0")) * 96 / 25.4;
  EXPECT_EQ(DefaultColumnWidthMM(20), int((20 * zero + 4) * 25.4 / 96));
  // At 192 dpi a character takes twice the pixels, but the extra 4 pixels stay 4 and so count for
  // half as many millimetres. The cast cuts the fraction off instead of rounding.
  EXPECT_EQ(DefaultColumnWidthMM(20, 192), int((20 * zero * 2 + 4) * 25.4 / 192));
}

} // namespace PrintEditorUTest
