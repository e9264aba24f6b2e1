#pragma once
// The layout of the continuous print: one row per printed value (its label,
// place in millimetres, number of character boxes, distance between the
// boxes, field or placeholder, font and value flags) and the page settings.
// It lives in a report's Tunes (NoEndPrint* keys, TunesKeys.h) and in
// settings files "*.nep": name=value lines in Windows-1251 holding
// NoEndPrintRowCount, the twelve keys of each row in row order, then the
// page font, size, style, width, height, top, bottom, left, right and the
// picture; a key with an empty value is left out. Values are kept as the
// texts they were stored as, so a layout read and written again is the same.

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <array>

class TSprTunes;

struct VAZIRUV_EXPORT NoEndPrintRow {
  enum Column {
    FldDisplayLabel = 0,
    Top = 1,
    Left = 2,
    MaxLength = 3,
    LetterSpace = 4,
    FldName = 5,
    FontName = 6,
    FontSize = 7,
    FontStyle = 8,
    Tunes = 9,
    FirstText = 10,
    SecondText = 11,
    ColumnCount = 12
  };
  // Value flags (column Tunes).
  enum Flag { NoPoint = 1, LeadingZeros = 2, Capitals = 4, Constant = 8, InWords = 16 };

  std::array<QString, ColumnCount> values;

  const QString& value(int column) const { return values[std::size_t(column)]; }
  void setValue(int column, const QString& text) { values[std::size_t(column)] = text; }
  // The column read as a number; 0 when it is not one.
  double number(int column) const;
  int flags() const { return int(number(Tunes)); }
  bool operator==(const NoEndPrintRow&) const = default;
};

struct VAZIRUV_EXPORT NoEndPrintLayout {
  QList<NoEndPrintRow> rows;
  QString pageFont;
  QString pageFontSize;
  QString pageFontStyle;
  QString pageWidth;
  QString pageHeight;
  QString pageTop;
  QString pageBottom;
  QString pageLeft;
  QString pageRight;
  QString picture;
  bool defaultPaper = false;

  // From the report's Tunes; hasRowCount (may be null) tells whether
  // NoEndPrintRowCount was there and above 0. A count above the number of
  // lines that hold it counts as none (the readers make no row for it).
  static NoEndPrintLayout FromTunes(const TSprTunes& tunes, bool* hasRowCount = nullptr);
  // Into the Tunes: the old rows' keys removed, the count and every row's
  // twelve keys written, the page keys and the picture set (empty removes).
  void ToTunes(TSprTunes& tunes, int oldRowCount) const;

  // The settings file's lines.
  QStringList FileLines() const;
  // From a settings file's lines; false when they hold no NoEndPrintRowCount
  // or one above the number of lines.
  static bool FromFileLines(const QStringList& lines, NoEndPrintLayout& layout);
  // Writes the file whole (Windows-1251, CR LF), replacing an older one;
  // false, the old file untouched, when it cannot be written.
  bool SaveFile(const QString& fileName) const;
  // Reads the file: 1 read, 0 the file holds no layout, -1 unreadable.
  static int LoadFile(const QString& fileName, NoEndPrintLayout& layout);

  bool operator==(const NoEndPrintLayout&) const = default;
};
