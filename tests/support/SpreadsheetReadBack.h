#pragma once
// Reads a written .xlsx back with python3-openpyxl and an .ods content.xml
// with minizip, so tests check the files as another program sees them.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <minizip/unzip.h>

#include <gtest/gtest.h>

namespace SpreadsheetReadBack {

// One cell as openpyxl reads it.
struct Cell {
  QString kind;   // "str", "int", "float", "formula", "datetime", ...
  QString value;  // its text ("7", "=SUM(B2:B4)")
  QString format; // number format
  bool bold = false;
  bool underline = false;
  QString color; // font colour "FF0563C1" or ""
  QString fill;  // fill colour "FFFFCC00" or ""
  QString align;
};

struct Book {
  QStringList sheets;
  QMap<QString, Cell> cells;             // "Sheet1!A1"
  QMap<QString, QString> columnFormats;  // "Sheet1!B"
  bool ok = false;
};

inline Book readXlsx(const QString& path)
{
  static const char* script = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    out.append("S\t" + ws.title)
    for letter, dim in ws.column_dimensions.items():
        out.append("C\t%s!%s\t%s" % (ws.title, letter, dim.number_format))
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            v = c.value
            kind = "formula" if isinstance(v, str) and v.startswith("=") else type(v).__name__
            if isinstance(v, float) and v == int(v):
                v = int(v)
            col = c.font.color.rgb if c.font is not None and c.font.color is not None and isinstance(c.font.color.rgb, str) else ""
            fill = c.fill.fgColor.rgb if c.fill is not None and c.fill.fill_type == "solid" else ""
            out.append("V\t%s!%s\t%s\t%s\t%s\t%d\t%d\t%s\t%s\t%s" % (ws.title, c.coordinate, kind,
                       "" if v is None else str(v).replace("\t", " ").replace("\n", "\\n"), c.number_format,
                       1 if c.font.b else 0, 1 if c.font.u else 0, col, fill, c.alignment.horizontal or ""))
sys.stdout.write("\n".join(out))
)PY";
  Book book;
  // The system's python, which the Debian package serves.
  const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                           : QStringLiteral("python3");
  QProcess p;
  p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                  << p.readAllStandardError().toStdString();
    return book;
  }
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f.value(0) == QLatin1String("S"))
      book.sheets << f.value(1);
    else if (f.value(0) == QLatin1String("C"))
      book.columnFormats.insert(f.value(1), f.value(2));
    else if (f.value(0) == QLatin1String("V") && f.size() >= 10)
      book.cells.insert(f[1], Cell{f[2], f[3], f[4], f[5] == QLatin1String("1"), f[6] == QLatin1String("1"), f[7],
                                   f[8], f[9]});
  }
  book.ok = true;
  return book;
}

// A part of a zip (content.xml of an .ods); empty when missing.
inline QByteArray zipPart(const QString& path, const char* name)
{
  QByteArray data;
  unzFile z = unzOpen64(QFile::encodeName(path).constData());
  if (!z)
    return data;
  if (unzLocateFile(z, name, 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    char buf[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0)
      data.append(buf, n);
    unzCloseCurrentFile(z);
  }
  unzClose(z);
  return data;
}

} // namespace SpreadsheetReadBack
