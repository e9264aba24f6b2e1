#pragma once
// Bank payment orders from a data file over the pictures of four
// pre-printed blanks: the file's settings, field definitions and records,
// the blanks' layouts and the printing, several orders to a page.

#include "pelrin_global.h"

#include "QorPage.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One printed field of a blank: its record field (or, with Tunes bit 8, the
// label itself), baseline and left end in mm from the blank's corner, number
// of boxes, spacing in mm and the transformations (Tunes bits).
struct PELRIN_EXPORT TLayoutRow {
  const char* FldName;
  const char* FldDisplayLabel;
  double Top;
  double Left;
  int MaxLength;
  double LetterSpace;
  int Tunes;
};

struct PELRIN_EXPORT TBlankModel {
  QList<TLayoutRow> rows;
  double width = 0; // mm
  double height = 0;
  QString picture;  // resource path of the JPEG
};

// Model 1 to 4; nullptr for any other number.
PELRIN_EXPORT const TBlankModel* BlankModel(int model);

// The settings of line 1. A value that cannot be read gets its fall-back, and
// so does every value after it; copies and orders per page below 1 count as 1.
// More copies than kMaxPaymentOrderCopies are refused when the orders are drawn.
struct PELRIN_EXPORT TPageSettings {
  int model = 0;
  double left = 0;
  double top = 0;
  double scaleX = 100;
  double scaleY = 100;
  int copies = 1;
  int ordersPerPage = 1;
};
PELRIN_EXPORT TPageSettings ReadPageSettings(const QString& line);
constexpr int kMaxPaymentOrderCopies = 100;

// A field definition of line 2: Name(start,length).
struct PELRIN_EXPORT TFieldDef {
  QString name;
  int start = 1;
  int length = 0;
};
// The definitions each followed by ";"; EQorException naming a definition
// whose start or length is not a whole number.
PELRIN_EXPORT QList<TFieldDef> ReadFieldDefs(const QString& line);

// A record line's fields: each slice trimmed, nothing past the line's end.
PELRIN_EXPORT QMap<QString, QString> ReadRecord(const QString& line, const QList<TFieldDef>& defs);

// An amount (read with "." or ",") in hundredths with three digits at least;
// a text that is not a number unchanged.
PELRIN_EXPORT QString FormatHundredths(const QString& text);
// "<" put in front until the text without its outer blanks is length long.
PELRIN_EXPORT QString FillLeft(const QString& text, int length);
// The text of a layout row after its Tunes.
PELRIN_EXPORT QString TunedText(const TLayoutRow& row, const QString& text);

// The file's lines (Windows-1251; CR LF, LF or CR end a line).
PELRIN_EXPORT QStringList SplitOrderLines(const QByteArray& bytes);

// Draws the orders of the file's lines. EQorException naming an unknown
// model, a number of copies above kMaxPaymentOrderCopies or a field the
// layout needs that line 2 does not define; nothing is drawn then.
PELRIN_EXPORT void DrawPaymentOrders(QorPageCanvas& canvas, const QStringList& lines);

// The whole call: the file read, the orders drawn and shown in the preview.
PELRIN_EXPORT void RunPaymentOrders(const QString& fileName);
