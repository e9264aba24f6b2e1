// One read of a workbook, open included, holds at most its read memory plus a
// small constant: every piece of XML the reader parses is counted or refused
// before it is held. The table is made from what the reader parses: each node
// kind (comment, processing instruction, CDATA, a run of blanks, text,
// character and entity references, an attribute, an element's name, many
// attributes, namespace declarations, nested elements) in each part open and
// readSheet read (.xlsx: _rels/.rels, xl/_rels/workbook.xml.rels,
// xl/workbook.xml, xl/styles.xml, xl/sharedStrings.xml, the sheet; .ods:
// content.xml), then the places whose text the reader gathers into a cell
// (an inline string, a <v>, a shared string and their runs; an .ods paragraph
// with its repeated blanks, spans, tabs and further paragraphs; repeated
// cells), a document type, and the ordinary workbooks it must read as before.
// The node kinds stand in each part saved in UTF-16 too (little and big
// endian), which is converted to UTF-8 as it is read: the same bound holds.
// Each workbook is made by the test, a few KB to half a MB, and read in a child
// process under a memory limit whose peak memory is measured.
#include "MemoryPeak.h"
#include "QorSheetModel.h"
#include "QorWorkbook.h"
#include "TestSupport.h"
#include "WorkbookFixture.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>

#include <gtest/gtest.h>

namespace QorWorkbookBoundTest {

// The read memory the cases set, and what a read may hold beyond it: the XML
// reader's own buffers, the zip's, and the allocator's rounding.
constexpr qint64 kBudget = 8LL << 20;
constexpr qint64 kConstantKb = 8 * 1024;
// The size of one hostile piece of XML: larger than the budget, so that held
// whole it would pass the bound.
constexpr qint64 kHuge = 12LL << 20;

QString S(const char* text) { return QString::fromUtf8(text); }

const QString kOpenRefusedXlsx = S("файлът \"book.xlsx\" не може да бъде отворен в 8 MB памет");
const QString kOpenRefusedOds = S("файлът \"book.ods\" не може да бъде отворен в 8 MB памет");
const QString kSheetRefused = S("листът \"S\" не може да бъде прочетен в 8 MB памет");

// How a read in the child ended: its outcome and how far its resident memory
// rose while it ran.
struct BoundedRead {
  bool finished = false;
  QString outcome;
  qint64 peakKb = -1;
};

QString summary(qint64 cells, const QString& a1)
{
  return QStringLiteral("read %1 %2")
      .arg(cells)
      .arg(a1.size() <= 40 ? a1 : QStringLiteral("%1 %2…%3").arg(a1.size()).arg(a1.left(3), a1.right(3)));
}

// What a read of sheet S gives: "read <cells> <A1>" (A1 as its length and
// its first and last characters when it is long), or the error; read as a
// model to rewrite the same, its cells those that are not empty.
BoundedRead readInChild(const QString& path, bool xlsx, qint64 budget = kBudget, bool asModel = false)
{
  const auto format = xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods;
  // What any first read sets up (the codecs, the zip reader) is not the read's.
  const QString warm = xlsx ? WorkbookFixture::xlsx({{S("S"), S("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}},
                                                    {S("<t>x</t>")})
                            : WorkbookFixture::ods({{S("S"), S("<table:table-row><table:table-cell><text:p>x</text:p>"
                                                               "</table:table-cell></table:table-row>")}});
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 60, [&] {
    const auto read = [&](const QString& file) {
      QorWorkbook book(budget);
      QString error;
      if (book.open(file, format, &error) != QorWorkbook::Status::Ok)
        return error;
      if (asModel) {
        QorSheetModel model;
        if (book.readSheetModel(S("S"), model, &error) != QorWorkbook::Status::Ok)
          return error;
        qint64 cells = 0;
        for (const QorSheetRow& row : model.rows)
          cells += std::count_if(row.cells.begin(), row.cells.end(), [](const QorSheetCell& c) { return !c.isEmpty(); });
        return summary(cells, model.rowCount() ? model.cell(1, 1).text : QString());
      }
      QorWorkbookSheet sheet;
      if (book.readSheet(S("S"), sheet, &error) != QorWorkbook::Status::Ok)
        return error;
      return summary(sheet.cellCount(), sheet.cellText(1, 1));
    };
    read(warm);
    QString outcome;
    const qint64 peak = MemoryPeak::peakGrowthKb([&] { outcome = read(path); });
    return QByteArray::number(peak) + '\n' + outcome.toUtf8();
  });
  BoundedRead out;
  out.finished = run.finished;
  const qsizetype line = run.output.indexOf('\n');
  out.peakKb = run.output.left(line).toLongLong();
  out.outcome = QString::fromUtf8(run.output.mid(line + 1));
  return out;
}

// A piece of XML repeated count times between a prefix and a suffix.
struct Piece {
  const char* kind;
  QByteArray prefix;
  QByteArray piece;
  QByteArray suffix;
  qint64 count;
  // How the read ends: "" for the budget's refusal, else the part's refusal
  // after the part's name ("part <name> <refusal>").
  const char* refusal;
  // The XML reader's own refusal, when it bounds the node itself.
  const char* readerError = "";
};

// The node kinds of XML, each large enough to pass the budget held whole.
const Piece kNodeKinds[] = {
    {"Comment", "<!--", "x", "-->", kHuge, ""},
    {"ProcessingInstruction", "<?p ", "x", "?>", kHuge, ""},
    {"Cdata", "<![CDATA[", "x", "]]>", kHuge, ""},
    {"Blanks", "", " ", "", kHuge, ""},
    {"Text", "", "x", "", kHuge, ""},
    {"References", "", "&amp;&#x436;", "", kHuge / 12, ""},
    {"AttributeValue", "<x a=\"", "x", "\"/>", kHuge, ""},
    // The XML reader takes a name of at most 4096 characters.
    {"ElementName", "<x", "x", "/>", kHuge, "", "Expected '>' or '/', but got '[a-zA-Z]'."},
    {"Attributes", "<x", " a=\"\"", "/>", kHuge / 6, "holds an element with more than 256 attributes"},
    {"NamespaceDeclarations", "<x", " xmlns:p=\"u\"", "/>", kHuge / 12, "declares more than 128 namespaces in scope"},
    {"NestedElements", "", "<x>", "", kHuge / 3, "nests elements more than 256 deep"},
};

// Where a piece goes: a part and the place in it, inside an element the
// reader reads.
struct Place {
  const char* name;
  bool xlsx;
  const char* part;
  bool readByOpen;
  // What the reader's errors in the part begin with; none for the styles,
  // whose errors leave every number a number.
  const char* errorPrefix;
};

const Place kPlaces[] = {
    {"PackageRelationships", true, "_rels/.rels", true, "_rels/.rels"},
    {"WorkbookRelationships", true, "xl/_rels/workbook.xml.rels", true, "xl/_rels/workbook.xml.rels"},
    {"Workbook", true, "xl/workbook.xml", true, "xl/workbook.xml"},
    {"Styles", true, "xl/styles.xml", true, nullptr},
    {"SharedStrings", true, "xl/sharedStrings.xml", false, "xl/sharedStrings.xml"},
    {"Sheet", true, "xl/worksheets/sheet1.xml", false, "sheet"},
    {"OdsContent", false, "content.xml", true, "content.xml"},
};

const QString kRow = S("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
const QString kOdsRow = S("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a</text:p>"
                          "</table:table-cell></table:table-row>");

// An .xlsx whose part holds the mark at its place (the styles and shared
// strings inside their lists, the sheet among its rows), or an .ods whose
// table does.
QString markedWorkbook(const Place& place, const QString& mark)
{
  const QString part = QString::fromLatin1(place.part);
  if (!place.xlsx)
    return WorkbookFixture::ods({{S("S"), kOdsRow + mark}});
  const QString styles = S("<cellXfs count=\"1\"><xf numFmtId=\"0\"/>") +
                         (part == S("xl/styles.xml") ? mark : QString()) + S("</cellXfs>");
  const QStringList shared{part == S("xl/sharedStrings.xml") ? S("<t>a</t></si>") + mark + S("<si><t>b</t>")
                                                            : S("<t>a</t>")};
  const QString path = WorkbookFixture::xlsx({{S("S"), kRow + (part == S("xl/worksheets/sheet1.xml") ? mark : QString())}},
                                             shared, styles);
  if (part == S("_rels/.rels") || part == S("xl/_rels/workbook.xml.rels") || part == S("xl/workbook.xml"))
    WorkbookFixture::insertAfter(path, part, part == S("xl/workbook.xml") ? S("<sheets>") : S("relationships\">"), mark);
  return path;
}

// The encoding a part is saved in: UTF-8 as written, or UTF-16 with its
// byte order mark and its declaration naming it.
enum class PartEncoding { Utf8, Utf16Le, Utf16Be };

QByteArray inEncoding(const QString& text, PartEncoding encoding, bool bom)
{
  const auto flags = bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default;
  return encoding == PartEncoding::Utf16Le ? QStringEncoder(QStringConverter::Utf16LE, flags)(text)
                                           : QStringEncoder(QStringConverter::Utf16BE, flags)(text);
}

QString pieceWorkbook(const Place& place, const Piece& piece, PartEncoding encoding = PartEncoding::Utf8)
{
  const QString part = QString::fromLatin1(place.part);
  const QString marked = markedWorkbook(
      place, QString::fromLatin1(piece.prefix) + QString::fromLatin1(WorkbookFixture::kPieces) + QString::fromLatin1(piece.suffix));
  if (encoding == PartEncoding::Utf8)
    return WorkbookFixture::withRepeatedParts(marked, {{part, piece.piece, piece.count}});
  // The part in UTF-16 but its mark, which stays for the pieces (in UTF-16 too).
  WorkbookFixture::rewritePart(marked, part, [&](const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    text.replace(S("encoding=\"UTF-8\""), S("encoding=\"UTF-16\""));
    return inEncoding(text, encoding, true).replace(inEncoding(QString::fromLatin1(WorkbookFixture::kPieces), encoding, false),
                                                   WorkbookFixture::kPieces);
  });
  return WorkbookFixture::withRepeatedParts(
      marked, {{part, inEncoding(QString::fromLatin1(piece.piece), encoding, false), piece.count}});
}

struct NodeCase {
  Place place;
  Piece piece;
  PartEncoding encoding = PartEncoding::Utf8;
};

class QorWorkbookBound : public ::testing::TestWithParam<NodeCase> {};

TEST_P(QorWorkbookBound, EveryNodeKindInEveryPartIsCountedBeforeItIsHeld)
{
  const NodeCase& c = GetParam();
  const QString path = pieceWorkbook(c.place, c.piece, c.encoding);
  ASSERT_LE(QFileInfo(path).size(), 512 << 10) << "a workbook of half a megabyte at most";
  const BoundedRead read = readInChild(path, c.place.xlsx);
  ASSERT_TRUE(read.finished) << "the read ended by the memory or time limit";
  const QString expected =
      *c.piece.readerError ? (c.place.errorPrefix ? QStringLiteral("%1: %2").arg(QString::fromLatin1(c.place.errorPrefix),
                                                                                  QString::fromLatin1(c.piece.readerError))
                                                  : S("read 1 a"))
      : *c.piece.refusal   ? QStringLiteral("part %1 %2").arg(QString::fromLatin1(c.place.part), QString::fromLatin1(c.piece.refusal))
      : !c.place.readByOpen ? kSheetRefused
      : c.place.xlsx        ? kOpenRefusedXlsx
                            : kOpenRefusedOds;
  EXPECT_EQ(read.outcome, expected);
  RecordProperty("peakKb", int(read.peakKb));
  if (!MemoryPeak::kSanitizedAllocator) {
    ASSERT_GE(read.peakKb, 0) << "the peak resident memory cannot be measured";
    EXPECT_LE(read.peakKb, kBudget / 1024 + kConstantKb);
  }
  // A part open does not read is read again when the sheet is read as a
  // model to rewrite, within the same bound.
  if (!c.place.readByOpen) {
    const BoundedRead model = readInChild(path, c.place.xlsx, kBudget, true);
    ASSERT_TRUE(model.finished) << "the model's read ended by the memory or time limit";
    EXPECT_EQ(model.outcome, expected);
    if (!MemoryPeak::kSanitizedAllocator) {
      EXPECT_LE(model.peakKb, kBudget / 1024 + kConstantKb);
    }
  }
}

std::vector<NodeCase> nodeCases()
{
  std::vector<NodeCase> cases;
  for (const Place& place : kPlaces)
    for (const Piece& piece : kNodeKinds)
      cases.push_back({place, piece});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Parts, QorWorkbookBound, ::testing::ValuesIn(nodeCases()),
                         [](const ::testing::TestParamInfo<NodeCase>& info) {
                           return std::string(info.param.place.name) + info.param.piece.kind;
                         });

std::vector<NodeCase> utf16NodeCases()
{
  std::vector<NodeCase> cases;
  for (const PartEncoding encoding : {PartEncoding::Utf16Le, PartEncoding::Utf16Be})
    for (const Place& place : kPlaces)
      for (const Piece& piece : kNodeKinds)
        cases.push_back({place, piece, encoding});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Utf16Parts, QorWorkbookBound, ::testing::ValuesIn(utf16NodeCases()),
                         [](const ::testing::TestParamInfo<NodeCase>& info) {
                           return std::string(info.param.place.name) + info.param.piece.kind +
                                  (info.param.encoding == PartEncoding::Utf16Le ? "Utf16Le" : "Utf16Be");
                         });

// The places whose text the reader gathers into one cell, each holding more
// than the budget in many small pieces or one large one, and the ordinary
// workbooks it reads as before. A workbook is its sheet's XML (rows of an
// .xlsx, with its shared strings, or an .ods table) with the mark at its place.
struct CellCase {
  const char* name;
  bool xlsx;
  QString sheet;
  QStringList sharedStrings;
  QByteArray piece;
  qint64 count;
  QString outcome;
  // Put before the sheet part's root element.
  QString prolog = {};
};

class QorWorkbookCellBound : public ::testing::TestWithParam<CellCase> {};

QString cellCaseWorkbook(const CellCase& c);

// The case's workbook read (as data, or as a model to rewrite) in the child
// ends as the case says, within the bound.
void expectBoundedRead(const CellCase& c, bool asModel)
{
  const QString path = cellCaseWorkbook(c);
  ASSERT_LE(QFileInfo(path).size(), 512 << 10) << "a workbook of half a megabyte at most";
  const BoundedRead read = readInChild(path, c.xlsx, kBudget, asModel);
  ASSERT_TRUE(read.finished) << "the read ended by the memory or time limit";
  EXPECT_EQ(read.outcome, c.outcome);
  ::testing::Test::RecordProperty("peakKb", int(read.peakKb));
  if (!MemoryPeak::kSanitizedAllocator) {
    ASSERT_GE(read.peakKb, 0) << "the peak resident memory cannot be measured";
    EXPECT_LE(read.peakKb, kBudget / 1024 + kConstantKb);
  }
}

TEST_P(QorWorkbookCellBound, ACellsTextIsCountedAsItIsGathered) { expectBoundedRead(GetParam(), false); }

// Read as a model to rewrite, a sheet gives the same texts within the same
// bound: its cells' texts are counted as they are gathered too.
TEST_P(QorWorkbookCellBound, AModelsCellTextIsCountedAsItIsGathered) { expectBoundedRead(GetParam(), true); }

QString cellCaseWorkbook(const CellCase& c)
{
  const QString marked = c.xlsx ? WorkbookFixture::xlsx({{S("S"), c.sheet}}, c.sharedStrings)
                                : WorkbookFixture::ods({{S("S"), c.sheet}});
  if (!c.prolog.isEmpty())
    WorkbookFixture::insertAfter(marked, S("xl/worksheets/sheet1.xml"), S("?>"), c.prolog);
  const bool inShared = c.xlsx && c.sharedStrings.join(QString()).contains(QString::fromLatin1(WorkbookFixture::kPieces));
  const QString path =
      c.count == 0 ? marked
                   : WorkbookFixture::withRepeatedParts(
                         marked, {{c.xlsx ? (inShared ? S("xl/sharedStrings.xml") : S("xl/worksheets/sheet1.xml"))
                                          : S("content.xml"),
                                   c.piece, c.count}});
  return path;
}

QString marks() { return QString::fromLatin1(WorkbookFixture::kPieces); }
QString inlineCell(const QString& inner) { return S("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>") + inner + S("</is></c></row>"); }
QString odsCell(const QString& inner)
{
  return S("<table:table-row><table:table-cell office:value-type=\"string\">") + inner +
         S("</table:table-cell></table:table-row>");
}
const QString kSharedCell = S("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
const QByteArray kRun = "<r><t>" + QByteArray(1000, 'x') + "</t></r>";
const QString kLong = QString(100000, QLatin1Char('y'));

INSTANTIATE_TEST_SUITE_P(
    Cells, QorWorkbookCellBound,
    ::testing::Values(
        // Gathered past the budget: one long text, or many runs of it.
        CellCase{"XlsxInlineStringOneText", true, inlineCell(S("<t>") + marks() + S("</t>")), {}, "x", kHuge, kSheetRefused},
        CellCase{"XlsxInlineStringRuns", true, inlineCell(marks()), {}, kRun, kHuge / 1000, kSheetRefused},
        CellCase{"XlsxValueOneText", true, S("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>") + marks() + S("</v></c></row>"), {},
                 "x", kHuge, kSheetRefused},
        CellCase{"XlsxValueElements", true, S("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>") + marks() + S("</v></c></row>"),
                 {}, "<x>" + QByteArray(1000, 'x') + "</x>", kHuge / 1000, kSheetRefused},
        CellCase{"XlsxSharedStringOneText", true, kSharedCell, {S("<t>") + marks() + S("</t>")}, "x", kHuge, kSheetRefused},
        CellCase{"XlsxSharedStringRuns", true, kSharedCell, {marks()}, kRun, kHuge / 1000, kSheetRefused},
        // The workbook's open reads the whole of an .ods's content for its tables.
        CellCase{"OdsParagraphOneText", false, odsCell(S("<text:p>") + marks() + S("</text:p>")), {}, "x", kHuge,
                 kOpenRefusedOds},
        CellCase{"OdsRepeatedBlanks", false, odsCell(S("<text:p>") + marks() + S("</text:p>")), {},
                 "<text:s text:c=\"1024\"/>", 100000, kSheetRefused},
        CellCase{"OdsBlanksAsManyAsARunSays", false, odsCell(S("<text:p><text:s text:c=\"2147483647\"/></text:p>")), {},
                 {}, 0, kSheetRefused},
        CellCase{"OdsSpans", false, odsCell(S("<text:p>") + marks() + S("</text:p>")), {},
                 "<text:span>" + QByteArray(1000, 'x') + "</text:span>", kHuge / 1000, kSheetRefused},
        CellCase{"OdsParagraphs", false, odsCell(S("<text:p>a</text:p>") + marks()), {},
                 "<text:p>" + QByteArray(1000, 'x') + "</text:p>", kHuge / 1000, kSheetRefused},
        CellCase{"OdsRepeatedCellsAndRows", false,
                 S("<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
                   "table:number-columns-repeated=\"16384\" office:value-type=\"string\"><text:p>x</text:p>"
                   "</table:table-cell></table:table-row>"),
                 {}, {}, 0, S("sheet S holds too many cells")},
        // A document type, whose entities would expand beyond what the file holds.
        CellCase{"XlsxDocumentType", true, inlineCell(S("<t>") + marks() + S("</t>")), {}, "&e;", 100000,
                 S("part xl/worksheets/sheet1.xml declares a document type"),
                 S("<!DOCTYPE worksheet [<!ENTITY e \"") + QString(4000, QLatin1Char('x')) + S("\">]>")},
        // Read as before: every kind of node in an ordinary cell, and texts
        // longer than an .xlsx cell holds (an .ods cell holds any length).
        CellCase{"XlsxOrdinaryNodes", true,
                 inlineCell(S("<!-- c --><?p x?><r><rPr><b/></rPr><t xml:space=\"preserve\">a &amp; &#x436;</t></r>"
                              "<r><t><![CDATA[<b>]]></t></r><rPh sb=\"0\" eb=\"1\"><t>skip</t></rPh>")),
                 {}, {}, 0, S("read 1 a & ж<b>")},
        CellCase{"XlsxSharedStringWithRuns", true, kSharedCell,
                 {S("<r><t>a</t></r><r><rPr><i/></rPr><t>b</t></r><phoneticPr fontId=\"1\"/>")}, {}, 0, S("read 1 ab")},
        CellCase{"XlsxLongText", true, inlineCell(S("<t>") + kLong + S("</t>")), {}, {}, 0, S("read 1 100000 yyy…yyy")},
        CellCase{"OdsOrdinaryNodes", false,
                 odsCell(S("<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>"
                           "<text:span>d</text:span><!-- c --></text:p><office:annotation><text:p>no</text:p>"
                           "</office:annotation><text:p>e &amp; &#x436;</text:p>")),
                 {}, {}, 0, S("read 1 a   b\tc\nd\ne & ж")},
        // LibreOffice writes a run of blanks as one element however long.
        CellCase{"OdsLongRunOfBlanks", false, odsCell(S("<text:p>a <text:s text:c=\"1999\"/>b</text:p>")), {}, {}, 0,
                 S("read 1 2002 a  …  b")},
        CellCase{"OdsLongParagraph", false, odsCell(S("<text:p>") + kLong + S("</text:p>")), {}, {}, 0,
                 S("read 1 100000 yyy…yyy")},
        CellCase{"OdsManyTabs", false, odsCell(S("<text:p>") + marks() + S("</text:p>")), {}, "<text:tab/>", 300000,
                 S("read 1 300000 \t\t\t…\t\t\t")}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// An .ods model keeps each cell style's name once: a row of 100 000 cells
// each naming a style of its own is read (its names counted in the read
// memory, here 32 MB) and ends by itself, each name found among the others
// by its name.
TEST(QorWorkbookModelBound, EveryCellStyleNameIsKeptOnceAndFoundByName)
{
  constexpr qint64 kStylesBudget = 32LL << 20;
  const QString marked = WorkbookFixture::ods({{S("S"), S("<table:table-row>") + marks() + S("</table:table-row>")}});
  QByteArray cells;
  for (int i = 0; i < 100000; ++i)
    cells += "<table:table-cell table:style-name=\"s" + QByteArray::number(i) + "\"/>";
  const QString path = WorkbookFixture::withRepeatedParts(marked, {{S("content.xml"), cells, 1}});
  ASSERT_LE(QFileInfo(path).size(), 512 << 10) << "a workbook of half a megabyte at most";
  const BoundedRead read = readInChild(path, false, kStylesBudget, true);
  ASSERT_TRUE(read.finished) << "the read ended by the memory or time limit";
  EXPECT_EQ(read.outcome, S("read 0 "));
  if (!MemoryPeak::kSanitizedAllocator) {
    ASSERT_GE(read.peakKb, 0) << "the peak resident memory cannot be measured";
    EXPECT_LE(read.peakKb, kStylesBudget / 1024 + kConstantKb);
  }
}

// A model keeps the attributes of each row (its height, its style) for the
// rows it writes again, counted in the read memory as it keeps them: a sheet
// of up to a million rows (within the model's part size) that hold nothing
// but attributes passes 8 MB, read as .xlsx rows or as .ods rows, and is
// refused within the bound.
struct RowAttributesCase {
  const char* name;
  bool xlsx;
  QString sheet; // holding the mark where the rows go
  QByteArray row;
  qint64 count;
};

class QorWorkbookRowAttributesBound : public ::testing::TestWithParam<RowAttributesCase> {};

TEST_P(QorWorkbookRowAttributesBound, AModelsRowAttributesAreCountedAsTheyAreKept)
{
  const RowAttributesCase& c = GetParam();
  const QString marked = c.xlsx ? WorkbookFixture::xlsx({{S("S"), c.sheet}}, {S("<t>a</t>")})
                                : WorkbookFixture::ods({{S("S"), c.sheet}});
  const QString path = WorkbookFixture::withRepeatedParts(
      marked, {{c.xlsx ? S("xl/worksheets/sheet1.xml") : S("content.xml"), c.row, c.count}});
  ASSERT_LE(QFileInfo(path).size(), 512 << 10) << "a workbook of half a megabyte at most";
  const BoundedRead read = readInChild(path, c.xlsx, kBudget, true);
  ASSERT_TRUE(read.finished) << "the read ended by the memory or time limit";
  EXPECT_EQ(read.outcome, kSheetRefused);
  if (!MemoryPeak::kSanitizedAllocator) {
    ASSERT_GE(read.peakKb, 0) << "the peak resident memory cannot be measured";
    EXPECT_LE(read.peakKb, kBudget / 1024 + kConstantKb);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QorWorkbookRowAttributesBound,
    ::testing::Values(RowAttributesCase{"Xlsx", true, kRow + marks(), "<row s=\"1\" ht=\"15\"/>", 1000000},
                      RowAttributesCase{"Ods", false, kOdsRow + marks(),
                                        "<table:table-row table:style-name=\"ro1\"/>", 600000}),
    [](const ::testing::TestParamInfo<RowAttributesCase>& info) { return std::string(info.param.name); });

} // namespace QorWorkbookBoundTest
