/*
 * Drives whole documents: a description in XML is loaded into elements and derived tables, then
 * printed on a canvas whose recorded pages are compared with the expected lines. The document
 * borrows the master, the parameters, the list of named tables and the canvas from the fixture,
 * adds its own tables to that list while loading and takes them out when it is destroyed. A run
 * goes from beginPages through PrintToReport to endPages. Other cases stop at loading and check
 * attributes, variables, filled file names and the errors that refuse a description.
 */
#include "ExportFuncU.h"
#include "GlobalUFiles.h"
#include "GlobalVariablesU.h"
#include "PrintData.h"
#include "PrintEngineFixture.h"
#include "PrintTable.h"
#include "PrintTextBox.h"
#include "QStringPrint.h"
#include "QorException.h"

#include <QFile>

#include <gtest/gtest.h>

namespace PrintDataTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// A text box of the description: Data unless told otherwise.
QString Box(const char* text, const char* extra = "")
{
  // The form of arg with two arguments fills both places in one pass, so a percent sign in the
  // text is not taken for a placeholder. The text goes in unescaped and must be valid inside XML.
  return S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" %1>%2</TextBox>").arg(S(extra), S(text));
}

QString Print(const char* root, const QString& children)
{
  return S("<Print FontName=\"Times New Roman\" FontSize=\"10\" %1>%2</Print>").arg(S(root), children);
}

// Gives each case a master of three rows, which with one text box per row makes the order of rows,
// copies and pages easy to read from the drawn lines.
class PrintData : public ::testing::Test {
protected:
  void SetUp() override
  {
    master = PrintEngineFixture::MakeMaster({{S("Пловдив"), 4, 2.5}, {S("Варна"), 5, 1}, {S("Русе"), 6, 3}});
    QuietProcessing = true;
  }
  void TearDown() override
  {
    // Both are globals of the process; a later case must find neither the quiet mode nor an old
    // message.
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // Runs the description on the canvas as a run does.
  void run(TPrintData& document)
  {
    // The canvas has to be opened before the document draws and closed after it, so the three
    // calls keep this order.
    canvas.beginPages();
    document.PrintToReport();
    canvas.endPages();
  }
  // The lines of each page in drawing order: the words drawn one after
  // another on one baseline, joined by a blank.
  QList<QStringList> pages() const
  {
    QList<QStringList> out;
    for (const QorPageData& page : canvas.document().pages) {
      QStringList texts;
      double y = -1;
      for (const QorPageOp& op : page.texts()) {
        // The comparison is exact, so it relies on the words of a line sharing the very same y.
        // Text of two elements is joined as well when they stand on one baseline: "страница 2"
        // followed by a row's text becomes one entry.
        if (!texts.isEmpty() && op.y == y)
          texts.last() += QLatin1Char(' ') + op.text;
        else
          texts << op.text;
        y = op.y;
      }
      out << texts;
    }
    return out;
  }
  // Page limits are lost here; a case that cares where a page ends uses pages() instead.
  QStringList allTexts() const
  {
    QStringList out;
    for (const QStringList& page : pages())
      out << page;
    return out;
  }
  // The documents keep pointers to these members. They are local to the cases, so they are
  // destroyed first.
  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
  TNamedTables tables;
  QorPageCanvas canvas;
};

// Every path the document fills (text, RTF, XML and PDF files, the model
// fill's Path and SavePath) keeps the folder levels of its own text: a value
// in any segment never adds a level, climbs, or makes the path absolute.
TEST_F(PrintData, ValuesInAPathNeverAddALevelNorLeaveTheFolder)
{
  // The last one is a plain name, which the record keeps after the loop.
  const QStringList values = {S("../../escaped"), S("../../x"), S(".."),      S("."),    S("/abs/x"),
                              S("a\\b"),          QString(),    S("\"Агро\" ООД\" \"--x"), S("Русе")};
  // The code stands in a file name, in a folder and file, beside a ".." written in the path, and
  // twice in one segment. The last form matters for an empty value: "F.Town.F.F.Town.F" would
  // shrink to a lone dot, which names the folder itself.
  const QStringList paths = {S("/d/out/F.Town.F.xlsx"), S("/d/out/F.Town.F/F.Town.F.txt"),
                             S("/d/out/F.Town.F/../F.Town.F.pdf"), S("out/F.Town.F.F.Town.F/model.ods")};
  for (const QString& value : values) {
    master->first();
    master->edit();
    master->fieldByName(S("Town"))->setAsString(value);
    master->post();
    TPrintData document(master.get(), &params, &tables, &canvas);
    for (const QString& path : paths) {
      const QString filled = document.FileNameWithCodes(path, true);
      const QStringList written = path.split(QLatin1Char('/'));
      const QStringList segments = filled.split(QLatin1Char('/'));
      // An assertion, since the loop below indexes both lists by the same number. A value such as
      // "../../x" put in unchanged would add two segments.
      ASSERT_EQ(segments.size(), written.size()) << value.toStdString() << " in " << path.toStdString();
      for (int i = 0; i < segments.size(); ++i) {
        // Segments without a code must come back untouched, including the ".." that the path's own
        // text contains.
        if (!written[i].contains(S("F.Town.F"))) {
          EXPECT_EQ(segments[i], written[i]);
          continue;
        }
        EXPECT_FALSE(segments[i].isEmpty() || segments[i] == S(".") || segments[i] == S("..") ||
                     segments[i].contains(QLatin1Char('\\')))
            << value.toStdString() << " in " << path.toStdString() << ": " << filled.toStdString();
      }
    }
  }
  // A value that is a plain name is used as it is.
  TPrintData document(master.get(), &params, &tables, &canvas);
  // Depends on "Русе" being the last of the values, which is still in the record after the loop.
  EXPECT_EQ(document.FileNameWithCodes(S("/d/out/F.Town.F/F.Town.F.txt"), true), S("/d/out/Русе/Русе.txt"));
  // A value first in the path would name the folder: refused when the path is
  // used as it comes, one plain name in a proposal the user confirms.
  for (const QString& value : {S("/abs/x"), S("a\\b"), S("~/x"), S("../../x")}) {
    master->edit();
    master->fieldByName(S("Town"))->setAsString(value);
    master->post();
    TPrintData valued(master.get(), &params, &tables, &canvas);
    EXPECT_THROW(valued.FileNameWithCodes(S("F.Town.F/x.txt"), true), EQorException) << value.toStdString();
    // With false the same value does not throw: it is reduced to one name, and "/x.txt" remains a
    // segment of its own.
    EXPECT_EQ(valued.FileNameWithCodes(S("F.Town.F/x.txt"), false), PlainFileName(value) + S("/x.txt"));
  }
  // A value with quotes, blanks and dashes but no separator is one plain name there.
  const QString firm = S("\"Агро\" ООД\" \"--x");
  master->edit();
  master->fieldByName(S("Town"))->setAsString(firm);
  master->post();
  TPrintData named(master.get(), &params, &tables, &canvas);
  EXPECT_EQ(named.FileNameWithCodes(S("F.Town.F/x.txt"), true), firm + S("/x.txt"));
}

TEST_F(PrintData, CreationVariables)
{
  // Set before the document is created, because the variables are filled at that moment. The same
  // goes for the environment entry, which appears under its name with SysVar in front.
  OperatorID = 7;
  qputenv("HARVANE_ENGINE_PROBE", "стойност");
  TPrintData document(master.get(), &params, &tables, &canvas);
  EXPECT_EQ(document.variables.value(S("CopyNumber")), S("1"));
  EXPECT_EQ(document.variables.value(S("OperatorID")), S("7"));
  EXPECT_EQ(document.variables.value(S("SysVarHOME")), qEnvironmentVariable("HOME"));
  EXPECT_EQ(document.variables.value(S("SysVarHARVANE_ENGINE_PROBE")), S("стойност"));
  // The clock moves on, so only the form of the text is checked: it must parse back as a date and
  // a time.
  EXPECT_TRUE(QDate::fromString(document.variables.value(S("SystemData")), S("dd.MM.yyyy")).isValid());
  EXPECT_TRUE(QTime::fromString(document.variables.value(S("SystemTime")), S("hh:mm:ss")).isValid());
  EXPECT_EQ(document.variables.items().first().first, S("SystemData"));
  ResetSessionVariables();
}

TEST_F(PrintData, SkipsWhatItCannotPlaceAndReadsTheDerivedTables)
{
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(
      Print("", S("<TextBox>без вид</TextBox><TextBox ObjectTypeIdx=\"0\"/><TextBox ObjectTypeIdx=\"18\"/>"
                  "<TextBox ObjectTypeIdx=\"x\"/><BookMark ObjectTypeIdx=\"8\"/>"
                  "<Table ObjectTypeIdx=\"3\" TableName=\"Няма\"/><TextTemplates Version=\"2\"/>") +
                    Box("F.Town.F") + S("<NewValue ObjectTypeIdx=\"10\">А=1</NewValue>"))));
  // Two of the nine children become elements. The others are passed over without failing the load.
  EXPECT_EQ(document.elements.size(), 2u);
  {
    // A fixed table without content is an empty table under its default
    // name; an outer-data table without a source is never registered.
    TPrintData other(master.get(), &params, &tables, &canvas);
    ASSERT_TRUE(other.LoadDescription(
        Print("", S("<FixTable ObjectTypeIdx=\"15\"/><TableOuterData ObjectTypeIdx=\"16\"/>"))));
    // The derived table goes into the caller's own list, not a copy, so it can be seen from
    // outside the document.
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first().first, S("Фиксирана таблица"));
    EXPECT_EQ(tables.first().second->recordCount(), 0);
    EXPECT_EQ(other.derivedTables.size(), 1u);
  }
  // The block above has destroyed its document, and with it the entry it had put in the list.
  EXPECT_TRUE(tables.isEmpty());
  {
    TPrintData other(master.get(), &params, &tables, &canvas);
    try {
      other.LoadDescription(Print("", S("<TransposeRow ObjectTypeIdx=\"14\" Category=\"Всички\"/>")));
      // Reached only if nothing was thrown, so a silent success counts as a failure too.
      ADD_FAILURE() << "loaded";
    } catch (const EConvertError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), S("Липсва задължителен атрибут \"TableName\" в \"TransposeRow\"!"));
    }
  }
  TPrintData empty(master.get(), &params, &tables, &canvas);
  // An empty description loads as a document without content, whereas an unclosed root element is
  // an error.
  EXPECT_TRUE(empty.LoadDescription(QString()));
  EXPECT_THROW(empty.LoadDescription(S("<Print>")), EQorException);
}

TEST_F(PrintData, TheIncomeCertificateDescriptionLoadsWithItsFixedTables)
{
  QFile file(QStringLiteral(HARVANE_INCOME_CERTIFICATE_DESCRIPTION));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Emptied first, so that a message found after the load comes from this description.
  QuietProcessingMessage.clear();
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(QString::fromUtf8(file.readAll())));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  // Each fixed table is registered under its name with its rows; the tables
  // printing them are elements of the run.
  const std::vector<std::pair<const char*, int>> fixed{
      {"Фик. таблица1_0", 1}, {"Фик. таблица1_1", 1}, {"Фик. таблица1_2", 1}, {"Ред2", 1},
      {"Ред3", 1},            {"Ред4", 2},            {"Фик. таблица1_6", 1}, {"Фик. таблица3", 21}};
  for (const auto& [name, rows] : fixed) {
    // The name is captured by an initializer because a structured binding cannot be captured
    // directly before C++20.
    const auto found = std::find_if(tables.begin(), tables.end(), [&, name = name](const auto& e) { return e.first == S(name); });
    // Must stop the case here, since the iterator is dereferenced on the next line.
    ASSERT_NE(found, tables.end()) << name;
    EXPECT_EQ(found->second->recordCount(), rows) << name;
  }
  int tablesPrinted = 0;
  for (const auto& element : document.elements)
    tablesPrinted += dynamic_cast<TPrintTable*>(element.get()) ? 1 : 0;
  // One printing table for each of the eight fixed tables listed above.
  EXPECT_EQ(tablesPrinted, 8) << "the income tables name tables this run does not have";
}

TEST_F(PrintData, RootAndElementReadings)
{
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(
      Print("StrikeOut=\"true\" MarginLeftNew=\"5\" MarginTop=\"12\" PageHeaderHeight=\"8\" Orientation=\"landscape\" "
            "PaperName=\"A5\" TextTransformType=\"2\" SinglyPages=\"1\"",
            Box("а", "Align=\"justify\" StrikeOut=\"False\" PrintKind=\"pageheader\" FirstRowDisplaceX=\"2.5\"") +
                Box("б", "Align=\"CENTER\" CharSpacing=\"1\" TextTransformType=\"0\""))));
  ASSERT_EQ(document.elements.size(), 2u);
  const auto* first = dynamic_cast<TPrintTextBox*>(document.elements[0].get());
  const auto* second = dynamic_cast<TPrintTextBox*>(document.elements[1].get());
  ASSERT_TRUE(first && second);
  // The element's own StrikeOut="False" wins over the root's true.
  EXPECT_FALSE(first->font.strikeOut);
  EXPECT_TRUE(second->font.strikeOut) << "the root's font is every element's default";
  EXPECT_EQ(first->align, paBlock);
  EXPECT_EQ(second->align, paLeft) << "character spacing is left aligned";
  EXPECT_EQ(first->printKind, pkPageHeader);
  // The root's left margin is added to both edges: 10 + 5 = 15 and 190 + 5 = 195, so the width of
  // the box does not change.
  EXPECT_DOUBLE_EQ(first->beginX, 15);
  EXPECT_DOUBLE_EQ(first->endX, 195);
  EXPECT_DOUBLE_EQ(first->firstRowDisplaceX, 2.5);
  // The root says 2, which is stored as 1, and the element's own "0" does not switch it off.
  EXPECT_EQ(second->textTransformType, 1) << "the root's transformation less one";
  // The root has "1" here, which does not count as true. Other cases use "TRUE" and "True", and
  // both work.
  EXPECT_FALSE(document.singlyPages) << "only the text True";
  EXPECT_EQ(canvas.orientation(), QPageLayout::Landscape);
  // A5 is 148 by 210 mm upright, so landscape swaps the sides. The tolerance allows for a paper
  // size kept in rounded units.
  EXPECT_NEAR(canvas.page().size.width(), 210, 0.5);
  EXPECT_NEAR(canvas.page().size.height(), 148, 0.5);
  // The header band is part of the top margin: 12 + 8 = 20.
  EXPECT_DOUBLE_EQ(canvas.page().margins.top(), 20);
  EXPECT_DOUBLE_EQ(canvas.page().margins.bottom(), 10);
  EXPECT_DOUBLE_EQ(canvas.page().margins.left(), 5);
  // A text that names no kind is read as data instead of being refused.
  EXPECT_EQ(TPrintData::StrToPrintKind(S("нещо")), pkData);
  EXPECT_EQ(TPrintData::PrintKindToStr(9), S("Data"));
  EXPECT_EQ(TPrintData::PrintKindToStr(pkOnNewPage), S("OnNewPage"));
}

TEST_F(PrintData, UserTableAddsItsNamedTableUntilTheDocumentIsFreed)
{
  // The user table is a report taken from the test library, so the folder must be known before
  // loading. It is a global setting and is emptied again at the end.
  SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
  auto model = PrintEngineFixture::MakeMaster({{S("А"), 1, 1}, {S("Б"), 2, 2}});
  // The list holds a bare pointer; the case keeps ownership of the model, which must outlive the
  // documents below.
  tables.append({S("Редове"), model.get()});
  // A copy from before loading, to show that the list returns to exactly this state.
  const TNamedTables passed = tables;
  {
    TPrintData document(master.get(), &params, &tables, &canvas);
    ASSERT_TRUE(document.LoadDescription(
        Print("", S("<UserTable ObjectTypeIdx=\"11\" TableName=\"Сбор\" ModelTable=\"Редове\"/>") + Box("F.Town.F"))));
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables.at(1).first, S("Сбор"));
    EXPECT_EQ(tables.at(1).second->recordCount(), 2) << "the report's result over the model";
    EXPECT_EQ(document.derivedTables.size(), 1u);
  }
  EXPECT_EQ(tables, passed);
  {
    TPrintData document(master.get(), &params, &tables, &canvas);
    try {
      document.LoadDescription(Print("", S("<UserTable ObjectTypeIdx=\"11\" TableName=\"Т\" ModelTable=\"Няма\"/>")));
      ADD_FAILURE() << "loaded";
    } catch (const EQorException& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), S("Не е намерена таблица \"Няма\"!"));
    }
  }
  // The load that threw must leave nothing behind either: once its document is destroyed, the list
  // equals the one passed in.
  EXPECT_EQ(tables, passed);
  SetLibraryFolder(QString());
}

TEST_F(PrintData, CopiesOrderRowsAsTheCopyTypeSays)
{
  // The copy number is printed in each part, so the expected lists show which copy a line belongs
  // to. The last box is limited to copy 2.
  const QString children = Box("Заглавие V.CopyNumber.V", "PrintKind=\"Header\"") + Box("F.Town.F/V.CopyNumber.V") +
                           Box("Край V.CopyNumber.V", "PrintKind=\"Footer\"") + Box("Втори", "ShowInCopies=\"2\"");
  {
    TPrintData document(master.get(), &params, &tables, &canvas);
    ASSERT_TRUE(document.LoadDescription(Print("NumberOfCopies=\"2\"", children)));
    run(document);
    // Without a copy type, a whole copy is finished before the next begins: title, three rows,
    // end. In copy 2 the extra box follows each row.
    EXPECT_EQ(allTexts(), (QStringList{S("Заглавие 1"), S("Пловдив/1"), S("Варна/1"), S("Русе/1"), S("Край 1"),
                                       S("Заглавие 2"), S("Пловдив/2"), S("Втори"), S("Варна/2"), S("Втори"),
                                       S("Русе/2"), S("Втори"), S("Край 2")}));
    EXPECT_EQ(document.variables.value(S("BlankCount")), S("3"));
    EXPECT_EQ(document.variables.value(S("CopiesCount")), S("2"));
  }
  // The lines are read from all pages of the canvas, so the second run needs an empty one. The
  // first document has already been destroyed.
  canvas = QorPageCanvas();
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(Print("NumberOfCopies=\"2\" CopyType=\"1\"", children)));
  run(document);
  // With copy type 1, the copies of a row follow one another. The title is printed before both
  // copies of the first row, showing 1 each time, and the end line after both copies of the last
  // row, showing 1 and then 2.
  EXPECT_EQ(allTexts(),
            (QStringList{S("Заглавие 1"), S("Пловдив/1"), S("Заглавие 1"), S("Пловдив/2"), S("Втори"), S("Варна/1"),
                         S("Варна/2"), S("Втори"), S("Русе/1"), S("Край 1"), S("Русе/2"), S("Втори"), S("Край 2")}));
}

TEST_F(PrintData, CopiesAboveTheLimitAreRefusedBeforeAnythingIsPrinted)
{
  {
    TPrintData document(master.get(), &params, &tables, &canvas);
    ASSERT_TRUE(document.LoadDescription(Print("NumberOfCopies=\"100\"", Box("F.Town.F"))));
    // 100 is the highest number accepted, and 101 in the loop below is the first one refused.
    EXPECT_EQ(document.numberOfCopies, 100);
  }
  for (const char* copies : {"101", "100000"}) {
    TPrintData document(master.get(), &params, &tables, &canvas);
    try {
      const QByteArray root = "NumberOfCopies=\"" + QByteArray(copies) + "\"";
      // The number is checked while loading, so the refusal comes before a run could draw a page.
      document.LoadDescription(Print(root.constData(), Box("F.Town.F")));
      ADD_FAILURE() << "loaded with " << copies << " copies";
    } catch (const EQorException& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                S("Броят на копията (%1) е по-голям от допустимия (100)!").arg(QLatin1String(copies)));
    }
  }
}

TEST_F(PrintData, SinglyPagesRestartsThePageNumberOfEachBlank)
{
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(
      Print("SinglyPages=\"TRUE\" PageHeaderHeight=\"10\" PageFooterHeight=\"10\" PageFooterOnLastPage=\"False\"",
            Box("V.CurrPage.V/V.GlobalCurrPage.V", "PrintKind=\"PageHeader\"") + Box("F.Town.F") +
                Box("долу V.BlankNumber.V", "PrintKind=\"PageFooter\""))));
  // Set by hand before the run, to the three pages that three rows take when each begins its own.
  document.SetVariable(S("PageCount"), S("3"));
  run(document);
  // The first number starts at 1 again for each row while the second runs on through the document:
  // "1/2" is the first page of the second row and the second page overall.
  EXPECT_EQ(pages(), (QList<QStringList>{{S("1/1"), S("Пловдив")}, {S("1/2"), S("Варна")}, {S("1/3"), S("Русе")}}))
      << "each blank's footer is skipped, and the last page's too";
}

TEST_F(PrintData, BandsAndNewPageElements)
{
  const double h = QorPageMetrics::lineHeight(QorPageFont{S("Times New Roman"), 10});
  TPrintData document(master.get(), &params, &tables, &canvas);
  // Each row's text fills most of a page, so every row after the first starts a new page.
  const int lines = int((297 - 20 - 20) / h) - 2;
  QString many;
  for (int i = 0; i < lines; ++i)
    many += S("ред #np ");
  ASSERT_TRUE(document.LoadDescription(
      Print("PageHeaderHeight=\"0\" PageFooterHeight=\"10\"",
            Box("горе", "PrintKind=\"PageHeader\"") + Box("страница V.CurrPage.V", "PrintKind=\"OnNewPage\"") +
                Box("F.Town.F") + S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">%1</TextBox>").arg(many) +
                Box("долу V.GlobalCurrPage.V", "PrintKind=\"PageFooter\""))));
  run(document);
  const QList<QStringList> printed = pages();
  ASSERT_GE(printed.size(), 3);
  EXPECT_FALSE(allTexts().contains(S("горе"))) << "a header height of 0 prints no header";
  // The element for new pages is printed when a page follows another, so the first page has none.
  EXPECT_FALSE(printed[0].contains(S("страница 1")));
  for (int p = 1; p < printed.size(); ++p)
    EXPECT_TRUE(printed[p].first().startsWith(S("страница %1 ").arg(p + 1)))
        << "page " << p + 1 << ": " << printed[p].first().toStdString() << " (the flow goes on where the page began)";
  // The footer is the last thing drawn on a page, so it is the last entry of each list.
  for (int p = 0; p < printed.size(); ++p)
    EXPECT_EQ(printed[p].last(), S("долу %1").arg(p + 1)) << "one-pass run: the last page gets its footer too";
  const QorPageOp footer = canvas.document().pages.first().texts().last();
  // 297 less the bottom margin of 10 and the footer height of 10, plus 2.5, puts the baseline at
  // 279.5 mm.
  EXPECT_NEAR(footer.y, 297 - 10 - 10 + 2.5, 1e-9);
}

TEST_F(PrintData, TheFirstLinesOfThePageAndItsHeaderBandStandInsideThem)
{
  // No top margin, a header band of 12 mm: the band's text inside the band,
  // the body's first line below it, on the first page and the next.
  master = PrintEngineFixture::MakeMaster();
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(
      Print("MarginTop=\"0\" PageHeaderHeight=\"12\"",
            Box("горе", "PrintKind=\"PageHeader\" FontSize=\"16\"") + Box("F.Town.F") +
                S("<NewPage ObjectTypeIdx=\"5\"/>") + Box("втора"))));
  run(document);
  ASSERT_EQ(canvas.pageCount(), 2);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    const QList<QorPageOp> texts = canvas.document().pages.at(page).texts();
    // Each page must hold exactly the band's text and then the body's, because the next lines take
    // them by position.
    ASSERT_EQ(texts.size(), 2);
    const QorPageOp& band = texts[0];
    const QorPageOp& body = texts[1];
    EXPECT_EQ(band.text, S("горе"));
    // y is the baseline: less the ascent it gives the top of the glyphs, plus the descent their
    // bottom. The band is set in 16 points and the body in 10, so each is measured with its own
    // font. The small tolerance absorbs rounding.
    EXPECT_GE(band.y - QorPageMetrics::ascent(band.font()), -1e-9) << "the band's glyphs below the page's top";
    EXPECT_LE(band.y + QorPageMetrics::descent(band.font()), 12 + 1e-9) << "and above the band's end";
    EXPECT_GE(body.y - QorPageMetrics::ascent(body.font()), 12 - 1e-9) << "the body begins under the band";
  }
}

TEST_F(PrintData, StopFlagEndsTheRunAtTheNextPage)
{
  TPrintData document(master.get(), &params, &tables, &canvas);
  // One page per row, so the question whether to stop comes up between the rows.
  ASSERT_TRUE(document.LoadDescription(Print("SinglyPages=\"True\"", Box("F.Town.F"))));
  int asked = 0;
  // Answers no the first time and yes from the second, so one page is printed before the run ends.
  document.stopRequested = [&asked] { return ++asked > 1; };
  canvas.beginPages();
  try {
    document.PrintToReport();
    ADD_FAILURE() << "not stopped";
  } catch (const EQorException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Процесът е прекъснат от потребителя!"));
  }
  // What was drawn before the stop stays on the canvas, though endPages was never reached.
  EXPECT_EQ(allTexts(), QStringList{S("Пловдив")});
}

TEST_F(PrintData, AdditionalParametersAreAskedOnceAndACancelReadsNoElement)
{
  params.addField(QStringLiteral("Base"), FieldType::Integer);
  params.open();
  const QString description =
      Print("", S("<AddParams><Param ID=\"1\" Type=\"2\" Name=\"Курс\"/></AddParams>") + Box("F.Town.F"));
  TPrintData cancelled(master.get(), &params, &tables, &canvas);
  int asked = 0;
  // The comma counts the question and then answers false, which is a cancel. Loading reports this
  // by returning false and does not throw.
  cancelled.askAddParamValues = [&asked](DataSet*, const QString&) { return ++asked, false; };
  EXPECT_FALSE(cancelled.LoadDescription(description));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(cancelled.elements.empty());
  // No question handler is set here, and the load goes on without asking.
  TPrintData confirmed(master.get(), &params, &tables, &canvas);
  EXPECT_TRUE(confirmed.LoadDescription(description));
  EXPECT_EQ(confirmed.elements.size(), 1u);
  TPrintData second(master.get(), &params, &tables, &canvas);
  // Marks the question as already answered. The handler would cancel if called, so both the
  // successful load and the unchanged count show that it was not.
  second.addParamsAsked = true;
  second.askAddParamValues = [&asked](DataSet*, const QString&) { return ++asked, false; };
  EXPECT_TRUE(second.LoadDescription(description));
  EXPECT_EQ(asked, 1);
}

} // namespace PrintDataTest
