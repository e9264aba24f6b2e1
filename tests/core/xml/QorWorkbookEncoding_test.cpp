// A workbook part may be saved in UTF-16 (little or big endian, with a byte
// order mark, or without one and declared so), which both formats allow: each
// part open and readSheet/readSheetModel read (.xlsx: _rels/.rels,
// xl/_rels/workbook.xml.rels, xl/workbook.xml, xl/styles.xml,
// xl/sharedStrings.xml, the sheet; .ods: content.xml) saved so reads the same
// sheet names and cells as its UTF-8 twin, Cyrillic text and characters
// outside the Basic Multilingual Plane included, in texts long enough that the
// chunks the part is converted in end inside a surrogate pair. Encodings in which ASCII is neither one byte nor a UTF-16 unit
// (UTF-32) and NUL bytes in a UTF-8 part are refused.
#include "QorSheetModel.h"
#include "QorWorkbook.h"
#include "TestSupport.h"
#include "WorkbookFixture.h"

#include <QRegularExpression>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace QorWorkbookEncodingTest {

QString S(const char* text) { return QString::fromUtf8(text); }

const QString kSheetName = S("Лист");
const QString kShort = S("Сметка 𝄞 №1");
// Runs in which a character outside the BMP stands at each even offset mod 6
// and mod 4, so that chunks ending at any even byte split some pair.
const QString kLong = S("😀").repeated(1500) + S("ж😀").repeated(1500) + S("жж😀").repeated(1000) + S("край");
const QString kInline = S("ш😀").repeated(3000) + S("ъ");

enum class Encoding {
  Utf16LeBom, Utf16BeBom, Utf16LeDeclared, Utf16BeDeclared, Utf16LeBomUndeclared, Utf16LeBomOddByte, Utf16BeBomOddByte,
  Utf32LeBom, Utf8Nul
};

// The part's UTF-8 bytes saved in the encoding, its declaration naming it (or
// dropped, for a part that goes by its byte order mark alone).
QByteArray recoded(const QByteArray& utf8, Encoding encoding)
{
  QString text = QString::fromUtf8(utf8);
  if (encoding == Encoding::Utf16LeBomUndeclared)
    text.remove(QRegularExpression(S("^<\\?xml[^>]*\\?>")));
  else
    text.replace(S("encoding=\"UTF-8\""), encoding == Encoding::Utf32LeBom ? S("encoding=\"UTF-32\"") : S("encoding=\"UTF-16\""));
  const bool bom = encoding != Encoding::Utf16LeDeclared && encoding != Encoding::Utf16BeDeclared;
  const auto flags = bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default;
  switch (encoding) {
  case Encoding::Utf16LeBom:
  case Encoding::Utf16LeDeclared:
  case Encoding::Utf16LeBomUndeclared:
    return QStringEncoder(QStringConverter::Utf16LE, flags)(text);
  case Encoding::Utf16BeBom:
  case Encoding::Utf16BeDeclared:
    return QStringEncoder(QStringConverter::Utf16BE, flags)(text);
  // A byte after the document that is no whole code unit, which the reader
  // left aside.
  case Encoding::Utf16LeBomOddByte:
    return QStringEncoder(QStringConverter::Utf16LE, flags)(text) + 'z';
  case Encoding::Utf16BeBomOddByte:
    return QStringEncoder(QStringConverter::Utf16BE, flags)(text) + 'z';
  case Encoding::Utf32LeBom:
    return QStringEncoder(QStringConverter::Utf32LE, flags)(text);
  case Encoding::Utf8Nul:
    return utf8.left(utf8.size() / 2) + QByteArray(1, '\0') + utf8.mid(utf8.size() / 2);
  }
  return utf8;
}

// The UTF-8 twin: every part the readers read holds the texts (the sheet's
// name, a short and a long shared string, a long inline string, a date).
QString twin(bool xlsx)
{
  if (xlsx)
    return WorkbookFixture::xlsx(
        {{kSheetName, S("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>") +
                          kInline + S("</t></is></c><c r=\"B2\" s=\"1\"><v>45000</v></c></row>")}},
        {S("<t>") + kShort + S("</t>"), S("<r><t>") + kLong + S("</t></r>")},
        S("<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs>"));
  const QString cell = S("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>");
  return WorkbookFixture::ods(
      {{kSheetName, S("<table:table-row>") + cell.arg(kShort) + cell.arg(kLong) + S("</table:table-row><table:table-row>") +
                        cell.arg(kInline) +
                        S("<table:table-cell office:value-type=\"date\" office:date-value=\"2023-03-15\"><text:p>15.03.2023"
                          "</text:p></table:table-cell></table:table-row>")}});
}

// What a read gives: the sheet names, then each cell (read as data, or as a
// model to rewrite), or the error.
QString readAll(const QString& path, bool xlsx, bool asModel)
{
  QorWorkbook book;
  QString error;
  if (book.open(path, xlsx ? QorWorkbook::Format::Xlsx : QorWorkbook::Format::Ods, &error) != QorWorkbook::Status::Ok)
    return S("open: ") + error;
  QStringList out = book.sheetNames();
  if (asModel) {
    QorSheetModel model;
    if (book.readSheetModel(kSheetName, model, &error) != QorWorkbook::Status::Ok)
      return S("model: ") + error;
    for (int r = 1; r <= model.rowCount(); ++r)
      for (int c = 1; c <= model.columnCount(); ++c)
        out << QStringLiteral("%1,%2=%3/%4").arg(r).arg(c).arg(model.cell(r, c).displayText()).arg(model.cell(r, c).style);
    return out.join(QLatin1Char('\n'));
  }
  QorWorkbookSheet sheet;
  if (book.readSheet(kSheetName, sheet, &error) != QorWorkbook::Status::Ok)
    return S("sheet: ") + error;
  for (int r = 1; r <= sheet.lastRow(); ++r)
    for (int c = 1; c <= sheet.lastColumn(); ++c)
      out << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(sheet.cellText(r, c));
  return out.join(QLatin1Char('\n'));
}

struct EncodingCase {
  const char* name;
  bool xlsx;
  const char* part;
  Encoding encoding;
  // Empty: reads as the twin does; else what the read's error holds.
  const char* refusal = "";
};

class QorWorkbookEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(QorWorkbookEncoding, APartInUtf16ReadsAsItsUtf8Twin)
{
  const EncodingCase& c = GetParam();
  const QString utf8 = twin(c.xlsx);
  const QString recodedPath = twin(c.xlsx);
  WorkbookFixture::rewritePart(recodedPath, QString::fromLatin1(c.part),
                               [&](const QByteArray& bytes) { return recoded(bytes, c.encoding); });
  for (const bool asModel : {false, true}) {
    SCOPED_TRACE(asModel ? "read as a model" : "read as data");
    const QString expected = readAll(utf8, c.xlsx, asModel);
    // The twin itself reads every text whole.
    ASSERT_TRUE(expected.startsWith(kSheetName + QLatin1Char('\n'))) << expected.left(200).toStdString();
    ASSERT_TRUE(expected.contains(kShort) && expected.contains(kLong) && expected.contains(kInline));
    const QString got = readAll(recodedPath, c.xlsx, asModel);
    if (*c.refusal) {
      EXPECT_TRUE(got.contains(QStringLiteral("part %1 %2").arg(QString::fromLatin1(c.part), QString::fromLatin1(c.refusal))))
          << got.left(300).toStdString();
      // The styles are read when they can be; a refused styles part leaves
      // the dates numbers.
      if (QString::fromLatin1(c.part) == S("xl/styles.xml")) {
        EXPECT_NE(got, expected);
      }
      continue;
    }
    EXPECT_EQ(got, expected) << "got:\n" << got.left(300).toStdString();
  }
}

std::vector<EncodingCase> encodingCases()
{
  static const std::pair<const char*, const char*> xlsxParts[] = {
      {"PackageRelationships", "_rels/.rels"}, {"WorkbookRelationships", "xl/_rels/workbook.xml.rels"},
      {"Workbook", "xl/workbook.xml"},         {"Styles", "xl/styles.xml"},
      {"SharedStrings", "xl/sharedStrings.xml"}, {"Sheet", "xl/worksheets/sheet1.xml"}};
  static std::vector<std::string> names;
  std::vector<EncodingCase> cases;
  names.reserve(64);
  const auto add = [&](const std::string& name, bool xlsx, const char* part, Encoding encoding, const char* refusal = "") {
    names.push_back(name);
    cases.push_back({names.back().c_str(), xlsx, part, encoding, refusal});
  };
  for (const auto& [name, part] : xlsxParts) {
    add(std::string(name) + "Utf16LeBom", true, part, Encoding::Utf16LeBom);
    add(std::string(name) + "Utf16BeBom", true, part, Encoding::Utf16BeBom);
  }
  add("OdsContentUtf16LeBom", false, "content.xml", Encoding::Utf16LeBom);
  add("OdsContentUtf16BeBom", false, "content.xml", Encoding::Utf16BeBom);
  // Without a byte order mark the first character "<" tells the byte order.
  add("SheetUtf16LeDeclared", true, "xl/worksheets/sheet1.xml", Encoding::Utf16LeDeclared);
  add("SheetUtf16BeDeclared", true, "xl/worksheets/sheet1.xml", Encoding::Utf16BeDeclared);
  add("OdsContentUtf16BeDeclared", false, "content.xml", Encoding::Utf16BeDeclared);
  add("SharedStringsUtf16LeBomUndeclared", true, "xl/sharedStrings.xml", Encoding::Utf16LeBomUndeclared);
  add("SheetUtf16LeBomOddByte", true, "xl/worksheets/sheet1.xml", Encoding::Utf16LeBomOddByte);
  add("OdsContentUtf16BeBomOddByte", false, "content.xml", Encoding::Utf16BeBomOddByte);
  // Refused as before.
  add("SheetUtf32LeBom", true, "xl/worksheets/sheet1.xml", Encoding::Utf32LeBom, "is not in UTF-8");
  add("SharedStringsUtf8WithNul", true, "xl/sharedStrings.xml", Encoding::Utf8Nul, "is not in UTF-8");
  add("OdsContentUtf32LeBom", false, "content.xml", Encoding::Utf32LeBom, "is not in UTF-8");
  add("StylesUtf32LeBom", true, "xl/styles.xml", Encoding::Utf32LeBom, "is not in UTF-8");
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Parts, QorWorkbookEncoding, ::testing::ValuesIn(encodingCases()),
                         [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

} // namespace QorWorkbookEncodingTest
