#pragma once
// Small workbook files for the tests, written with minizip: an .xlsx or an
// .ods with the parts given as text, so each test shows the XML it reads.

#include "TestSupport.h"

#include <QFile>
#include <QString>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace WorkbookFixture {

using Parts = std::vector<std::pair<QString, QString>>;

// Writes a zip of the parts into a new temporary folder; returns its path.
inline QString writeZip(const QString& fileName, const Parts& parts)
{
  const QString path = TestSupport::newTempFolder(QStringLiteral("wb")) + QLatin1Char('/') + fileName;
  zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  EXPECT_NE(z, nullptr);
  for (const auto& [name, text] : parts) {
    const QByteArray bytes = text.toUtf8();
    zip_fileinfo info{};
    EXPECT_EQ(zipOpenNewFileInZip64(z, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
    zipCloseFileInZip(z);
  }
  zipClose(z, nullptr);
  return path;
}

// A part whose text, at the mark kPieces, holds piece count times: written
// a piece at a time, so that a part of hundreds of megabytes costs the test
// no memory.
inline const QByteArray kPieces = "@@PIECES@@";
struct RepeatedPart {
  QString name;
  QByteArray piece;
  qint64 count = 0;
};

// The zip at path (made by writeZip, its large parts holding the mark) with
// the pieces in place of the marks; the other parts as they stand.
inline QString withRepeatedParts(const QString& path, const std::vector<RepeatedPart>& large)
{
  const QString out = path + QStringLiteral(".large");
  unzFile in = unzOpen64(QFile::encodeName(path).constData());
  zipFile z = zipOpen64(QFile::encodeName(out).constData(), APPEND_STATUS_CREATE);
  EXPECT_TRUE(in && z);
  // Deflate's fastest level: the pieces repeat, so it finds nearly the same
  // long matches as the slowest one at a few times its speed (the largest
  // such workbook grows from 246 to 260 KB, half the half megabyte the tests
  // allow); what the reader inflates is the same.
  const auto write = [&](const char* name, const std::function<void(zipFile)>& body) {
    zip_fileinfo info{};
    EXPECT_EQ(zipOpenNewFileInZip64(z, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1), ZIP_OK);
    body(z);
    zipCloseFileInZip(z);
  };
  for (int rc = unzGoToFirstFile(in); rc == UNZ_OK; rc = unzGoToNextFile(in)) {
    char name[512];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    const auto replaced = std::find_if(large.begin(), large.end(),
                                       [&](const RepeatedPart& p) { return p.name == QString::fromUtf8(name); });
    QByteArray data(qsizetype(info.uncompressed_size), '\0');
    unzOpenCurrentFile(in);
    unzReadCurrentFile(in, data.data(), unsigned(data.size()));
    unzCloseCurrentFile(in);
    if (replaced != large.end()) {
      const qsizetype mark = data.indexOf(kPieces);
      EXPECT_GE(mark, 0) << name;
      write(name, [&](zipFile zip) {
        zipWriteInFileInZip(zip, data.constData(), unsigned(mark));
        // Pieces in blocks of about a megabyte.
        const qint64 perBlock = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(1, replaced->piece.size()));
        const QByteArray block = replaced->piece.repeated(qsizetype(std::min(perBlock, replaced->count)));
        qint64 left = replaced->count;
        for (; left >= perBlock; left -= perBlock)
          zipWriteInFileInZip(zip, block.constData(), unsigned(block.size()));
        const QByteArray rest = replaced->piece.repeated(qsizetype(left));
        zipWriteInFileInZip(zip, rest.constData(), unsigned(rest.size()));
        const qsizetype after = mark + kPieces.size();
        zipWriteInFileInZip(zip, data.constData() + after, unsigned(data.size() - after));
      });
      continue;
    }
    write(name, [&](zipFile zip) { zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())); });
  }
  unzClose(in);
  zipClose(z, nullptr);
  QFile::remove(path);
  QFile::rename(out, path);
  return path;
}

// The zip at path (made by writeZip) with the part's bytes given by rewrite
// from its bytes as they stand; the other parts as they stand.
inline void rewritePart(const QString& path, const QString& part,
                        const std::function<QByteArray(const QByteArray&)>& rewrite)
{
  const QString out = path + QStringLiteral(".rewritten");
  unzFile in = unzOpen64(QFile::encodeName(path).constData());
  zipFile z = zipOpen64(QFile::encodeName(out).constData(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(in && z);
  bool found = false;
  for (int rc = unzGoToFirstFile(in); rc == UNZ_OK; rc = unzGoToNextFile(in)) {
    char name[512];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    QByteArray data(qsizetype(info.uncompressed_size), '\0');
    unzOpenCurrentFile(in);
    unzReadCurrentFile(in, data.data(), unsigned(data.size()));
    unzCloseCurrentFile(in);
    if (QString::fromUtf8(name) == part) {
      data = rewrite(data);
      found = true;
    }
    zip_fileinfo zinfo{};
    EXPECT_EQ(zipOpenNewFileInZip64(z, name, &zinfo, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
    zipCloseFileInZip(z);
  }
  unzClose(in);
  zipClose(z, nullptr);
  EXPECT_TRUE(found) << part.toStdString();
  QFile::remove(path);
  QFile::rename(out, path);
}

// The zip at path (made by writeZip) with text put into the part after the
// first place the anchor stands; the other parts as they stand.
inline void insertAfter(const QString& path, const QString& part, const QString& anchor, const QString& text)
{
  rewritePart(path, part, [&](QByteArray data) {
    const qsizetype at = data.indexOf(anchor.toUtf8());
    EXPECT_GE(at, 0) << part.toStdString();
    data.insert(at + anchor.toUtf8().size(), text.toUtf8());
    return data;
  });
}

// An .xlsx with the sheets (name, sheetData inner XML) and shared strings;
// styles, when given, is the inner XML of the styles part (numFmts, cellXfs),
// and date1904 marks a workbook of the 1904 date system.
inline QString xlsx(const std::vector<std::pair<QString, QString>>& sheets, const QStringList& sharedStrings = {},
                    const QString& styles = QString(), bool date1904 = false)
{
  QString workbook = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">");
  if (date1904) {
    workbook += QStringLiteral("<workbookPr date1904=\"1\"/>");
  }
  workbook += QStringLiteral("<sheets>");
  QString rels = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
  Parts parts;
  parts.push_back(
      {QStringLiteral("_rels/.rels"),
       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                      "Target=\"xl/workbook.xml\"/></Relationships>")});
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const int n = int(i) + 1;
    workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(sheets[i].first).arg(n);
    rels += QStringLiteral("<Relationship Id=\"rId%1\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                           "Target=\"worksheets/sheet%1.xml\"/>")
                .arg(n);
    parts.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n),
                     QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>") +
                         sheets[i].second + QStringLiteral("</sheetData></worksheet>")});
  }
  if (!styles.isNull()) {
    rels += QStringLiteral("<Relationship Id=\"rIdT\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                           "Target=\"styles.xml\"/>");
    parts.push_back({QStringLiteral("xl/styles.xml"),
                     QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") +
                         styles + QStringLiteral("</styleSheet>")});
  }
  rels += QStringLiteral("<Relationship Id=\"rIdS\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                         "Target=\"sharedStrings.xml\"/></Relationships>");
  workbook += QStringLiteral("</sheets></workbook>");
  QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
  for (const QString& s : sharedStrings) {
    sst += QStringLiteral("<si>") + s + QStringLiteral("</si>");
  }
  sst += QStringLiteral("</sst>");
  parts.push_back({QStringLiteral("xl/workbook.xml"), workbook});
  parts.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
  parts.push_back({QStringLiteral("xl/sharedStrings.xml"), sst});
  return writeZip(QStringLiteral("book.xlsx"), parts);
}

// An .ods with the tables (name, table inner XML).
inline QString ods(const std::vector<std::pair<QString, QString>>& tables)
{
  QString content = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
      "<office:body><office:spreadsheet>");
  for (const auto& [name, inner] : tables) {
    content += QStringLiteral("<table:table table:name=\"%1\">").arg(name) + inner + QStringLiteral("</table:table>");
  }
  content += QStringLiteral("</office:spreadsheet></office:body></office:document-content>");
  return writeZip(QStringLiteral("book.ods"),
                  {{QStringLiteral("mimetype"), QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")},
                   {QStringLiteral("content.xml"), content}});
}

// Sheets of half a kilobyte to a few whose one cell a row stands in the last
// column: an .ods row repeated over the whole sheet, and an .xlsx of rows
// each with one cell "XFD1". Stored out to that column they would take
// gigabytes.
inline QString farColumnOdsRows()
{
  return QStringLiteral("<table:table-row table:number-rows-repeated=\"1048576\">"
                        "<table:table-cell table:number-columns-repeated=\"16383\"/>"
                        "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
                        "</table:table-row>");
}

inline QString farColumnXlsxRows(int rows = 15000)
{
  return QStringLiteral("<row><c r=\"XFD1\" t=\"inlineStr\"><is><t>x</t></is></c></row>").repeated(rows);
}

} // namespace WorkbookFixture
