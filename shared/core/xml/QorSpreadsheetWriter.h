#pragma once
// The one spreadsheet writer: a new workbook as .xlsx (through libxlsxwriter)
// or .ods (a zip written with minizip, its content.xml and styles.xml
// streamed with QXmlStreamWriter), without a spreadsheet program.
//
// Cells are written sheet by sheet, rows in rising order and, within a row,
// columns in rising order (rows and columns counted from 1); a cell that
// breaks the order is refused (false). Large sheets cost little memory: the
// .xlsx rows go through libxlsxwriter's constant-memory mode once the caller
// announces more than ConstantMemoryRows rows, the .ods rows of each sheet
// are streamed into a temporary file and copied into content.xml at the end.
//
// Columns are sized to their longest text (numbers by their shortest text)
// unless a width is given. A column style (setColumnStyle) is the style of
// the column's empty cells.
//
// The file is complete or absent: the workbook is written into a temporary
// file beside the target and takes the target's name at finish(); an
// existing target is never replaced (finish fails). Every failure gives the
// caller's own message (set by the constructor) followed by the reason.

#include "corvex_global.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGui/qrgb.h>

#include <memory>
#include <optional>

class QorSheetModel;
class QorWorkbook;

// How a cell looks. A colour of -1 is none.
struct QorCellStyle {
  bool bold = false;
  bool centred = false;
  bool underline = false;
  bool thinBorder = false;
  int fill = -1;     // 0xRRGGBB background
  int fontColor = -1; // 0xRRGGBB
  // An Excel number format code ("0.000", "DD.MM.YYYY", "@"); empty: general.
  QString numberFormat{};
  bool operator==(const QorCellStyle&) const = default;
};

class CORVEX_EXPORT QorSpreadsheetWriter {
public:
  enum class Format { Xlsx, Ods };
  static constexpr int ConstantMemoryRows = 100000;

  QorSpreadsheetWriter(Format format, const QString& errorMessage);
  ~QorSpreadsheetWriter();
  QorSpreadsheetWriter(const QorSpreadsheetWriter&) = delete;
  QorSpreadsheetWriter& operator=(const QorSpreadsheetWriter&) = delete;

  // The format by the extension (.ods gives Ods, anything else Xlsx).
  static Format formatOfFile(const QString& fileName);

  // Starts the workbook that finish() leaves at fileName. expectedRows is
  // the caller's estimate of the largest sheet's rows (chooses the .xlsx
  // constant-memory mode).
  bool open(const QString& fileName, qint64 expectedRows = 0);
  // Registers a style; the index for the cell writers (0 is the plain style).
  int addStyle(const QorCellStyle& style);
  // Starts the next sheet (the previous one is closed).
  bool addSheet(const QString& name);
  void setColumnStyle(int column, int style);
  void setColumnWidth(int column, double characters);

  bool writeString(int row, int column, const QString& text, int style = 0);
  // A number that is not finite (NaN, an infinity) is refused: neither
  // format has a cell value for it.
  bool writeNumber(int row, int column, double value, int style = 0);
  // A wall-clock date and time (DataSetField.h): in an .xlsx its serial in
  // the 1900 date system (SheetDates.h), or the formatter's text of a day
  // that system has no serial for (31.12.1899 and before); in an .ods its
  // date to the millisecond.
  bool writeDateTime(int row, int column, const QDateTime& value, int style = 0);
  // A time alone: the fraction of a day (.xlsx), a time on 30.12.1899 (.ods).
  bool writeTime(int row, int column, QTime time, int style = 0);
  // A formula text beginning with "=", never evaluated here. Its value, when
  // the caller knows it, is kept as the formula's result: what a reader
  // shows that does not compute formulas on opening (an .xlsx holds 0
  // otherwise); a value that is not finite is kept as the error "#NUM!"
  // (.xlsx) or not kept (.ods, whose readers compute the formula).
  bool writeFormula(int row, int column, const QString& formula, int style = 0,
                    std::optional<double> value = std::nullopt);
  // A cell with a style and no value.
  bool writeBlank(int row, int column, int style);

  // Closes the workbook and moves it to its name; false (error set) when it
  // could not be written.
  bool finish();
  // The length of the number's text QString::number(value, 'g', 15), by
  // which a number's column is sized, without making the text.
  static int numberTextLength(double value);
  // The caller's message followed by the reason of the last failure.
  QString errorText() const;

  // Writes at target a copy of the workbook the model was read from
  // (QorWorkbook::readSheetModel) with the model's sheet replaced by the
  // model and the model's derived styles added; every other part of the
  // file is copied as it stands (an .xlsx calculation chain, which names
  // cells that moved, is left out). Cells are written by kind, strings as
  // inline strings. The target is replaced whole or left as it was; false
  // with error set when the workbook cannot be read or the target written.
  static bool writeSheetModel(const QorWorkbook& workbook, const QorSheetModel& model, const QString& target,
                              QString* error);
  // The step of writeSheetModel on one .xlsx worksheet part: its XML with
  // the rows replaced by the model's; false (error set) on broken XML.
  static bool rewriteXlsxSheetPart(const QByteArray& sheetXml, const QorSheetModel& model, QByteArray& out,
                                   QString* error);

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
