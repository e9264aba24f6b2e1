#pragma once
// The one workbook reader: one sheet of an .xlsx (Office Open XML) or .ods
// (OpenDocument) file read straight from the file, without a spreadsheet
// program. The zip container is read with minizip, its XML parts with
// QXmlStreamReader.
//
// What a cell gives (rows and columns counted from 1):
//   .xlsx: shared strings, inline strings and formula texts as they stand;
//          numbers through the one formatter (FloatToStrQor: "." separator,
//          at most 15 significant digits); Booleans "True"/"False"; error
//          cells their error text ("#N/A"). A number whose cell style has
//          a date or time number format (the styles part: the built-in
//          date and time formats, or a format code with d, m, y, h or s
//          outside quotes and brackets) comes out as the one formatter
//          writes it: "31.12.2023" for a date format, "31.12.2023 12:30:00"
//          for a date and time whose time is not midnight, "12:30:00" for a
//          time format (serials of the 1900 date system, or of the 1904
//          one in a workbook of that system: SheetDates.h).
//   .ods:  the cell's displayed text (its paragraphs joined by line feeds,
//          repeated spaces, tabs and line breaks expanded).
// An empty or missing cell gives an empty text.
//
// The last used row is the last row holding a cell with a value (rows or
// cells only formatted do not count). Repeated empty rows and columns of an
// .ods cost nothing; a repeated cell or row with a value is expanded up to
// the sheet limits (MaxRows, MaxColumns), and a sheet that would hold more
// than MaxCells cells with a value, or whose cells would spell out more than
// MaxText characters (every repeated .ods cell and every cell naming a shared
// string counted: what a sheet part of MaxPartSize could spell out), is
// refused as unreadable ("too many cells", "too much text") before it is
// expanded. Only the cells with a value are stored (a cell far to the right
// costs no more than one at the left), so memory follows those counts. The
// shared strings of an .xlsx are read with the sheet and count against the
// same limits ("too many shared strings"). A row number or cell style number
// beyond the int range is refused as out of range. A part of the zip larger
// than MaxPartSize when unpacked, or unpacking to more than its size in the
// zip's directory, is refused as unreadable.
//
// One read of a workbook holds at most its read memory (MaxReadMemory unless
// the reader is made with less) and a small constant: every part is read as
// it unpacks, through a guard that counts what the XML reader will hold for
// each token (a text, a comment, a tag with its attributes ...) before the
// reader sees it; the texts gathered into a cell or a shared string, the
// stored cells with their own texts (a shared string or the text of a
// repeated .ods cell counted once) and what open keeps (the sheets' names
// and parts, the cell styles) are counted against that one bound before each
// is taken. A read that would pass it is refused as unreadable ("листът
// "<name>" не може да бъде прочетен в 512 MB памет"; for open "файлът
// "<file>" не може да бъде отворен в 512 MB памет"), as is one that runs out
// of memory all the same. A part that nests elements more than 256 deep,
// holds an element with more than 256 attributes or more than 128 namespace
// declarations in scope, declares a document type or is in none of UTF-8,
// UTF-16 (read as UTF-8 as it unpacks) or a one-byte encoding is refused as
// unreadable ("part <name> ...").

#include "GlobalUCompression.h"
#include "corvex_global.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QorSheetModel;

class CORVEX_EXPORT QorWorkbookSheet {
public:
  static constexpr int MaxRows = 1048576;
  static constexpr int MaxColumns = 16384;
  static constexpr qint64 MaxCells = 20'000'000;
  static constexpr qint64 MaxText = 512LL * 1024 * 1024;

  // The text of the cell (empty when none).
  QString cellText(int row, int column) const;
  // The last row holding a value; 0 for an empty sheet.
  int lastRow() const { return lastRow_; }
  // The last column holding a value in any row; 0 for an empty sheet.
  int lastColumn() const { return lastColumn_; }
  // The cells stored with a value (a cell given twice counted twice).
  qint64 cellCount() const { return qint64(cells_.size()); }
  // The characters those cells spell out.
  qint64 textSize() const { return text_; }

  // Builders used by the readers: a value of an empty text is not stored; a
  // later value of the same cell replaces the earlier one. finish() puts the
  // cells in order for a quick look-up (cellText finds them without it too).
  void setCellText(int row, int column, const QString& text);
  void finish();

private:
  struct Cell {
    int row;
    int column;
    QString text;
  };
  // By row and column when sorted_, else in the order given. A deque grows
  // a block at a time and never moves the cells it holds, so a sheet's
  // cells take their own room and no more (a vector would hold its old and
  // its doubled block side by side while it grows).
  std::deque<Cell> cells_;
  bool sorted_ = true;
  int lastRow_ = 0;
  int lastColumn_ = 0;
  qint64 text_ = 0;
};

class CORVEX_EXPORT QorWorkbook {
public:
  enum class Format { Xlsx, Ods };
  enum class Status { Ok, Unreadable, SheetMissing };
  static constexpr qint64 MaxPartSize = MaxInflatedSize;
  static constexpr qint64 MaxReadMemory = 512LL * 1024 * 1024;

  // A reader whose reads each hold at most readMemory bytes (MaxReadMemory,
  // the program's own bound, unless a caller sets less) and whose models
  // take at most modelCells places and shared strings (MaxModelCells, see
  // readSheetModel, unless a caller sets less).
  explicit QorWorkbook(qint64 readMemory = MaxReadMemory, qint64 modelCells = MaxModelCells)
      : readMemory_(readMemory), modelCells_(modelCells)
  {
  }
  qint64 readMemory() const { return readMemory_; }
  qint64 modelCells() const { return modelCells_; }

  // The format by the file's extension (.ods gives Ods, anything else Xlsx).
  static Format formatOfFile(const QString& fileName);

  // Opens the file and reads its list of sheets; Unreadable when it is not a
  // zip of that format (error says why, in plain words for the details).
  Status open(const QString& fileName, Format format, QString* error = nullptr);
  Format format() const { return format_; }
  QStringList sheetNames() const { return sheetNames_; }

  // Reads the sheet of that name (an .xlsx sheet regardless of letter case,
  // an .ods sheet by its exact name, as the two spreadsheet programs look
  // them up); SheetMissing when there is none, Unreadable when its part
  // cannot be read.
  Status readSheet(const QString& sheetName, QorWorkbookSheet& sheet, QString* error = nullptr) const;
  // Reads the sheet (looked up as readSheet does) as a model to rewrite
  // (QorSheetModel.h): cell kinds, values and styles, row attributes. The
  // used area is the rows and columns up to the last cell with a value or
  // a style of its own; an .ods run of more than MaxStyledRepeat empty
  // styled cells (a whole row's format) does not count. Shared strings
  // come out as strings.
  // A model is a report blank of some thousand cells, so it has limits of
  // its own, well below a data sheet's: its sheet part (the .ods
  // content.xml) and its shared strings part may each unpack to
  // MaxModelPartSize (32 MB: some hundred thousand filled cells, a hundred
  // times a large blank); it may take MaxModelCells places of cells and rows
  // (about 100 MB in memory: a row is stored out to its last used cell, so a
  // cell far to the right costs every place before it, and a far row every
  // row before it) and as many shared strings; its texts, every repeated
  // .ods cell and every cell naming a shared string counted, may add up to
  // MaxModelText characters (what a sheet part of the model size could spell
  // out; the fill writes every one of them), the shared strings' text as
  // well. A model beyond them is Unreadable ("too many cells", "too much
  // text", "too many shared strings"), and repeated .ods rows and cells are
  // counted before they are expanded. A cell style number above MaxStyle is
  // refused as out of range: derived styles are numbered after it. Its parts
  // are read as a data sheet's are (as they unpack, through the guard,
  // within the read memory: a cell's text counted as it is gathered, the
  // texts, row attributes and .ods style names the model keeps and its
  // rows' and cells' places as they are stored).
  // stop, when given, is asked now and then while the sheet is read; when it
  // answers true the read ends Unreadable ("stopped").
  Status readSheetModel(const QString& sheetName, QorSheetModel& model, QString* error = nullptr,
                        const std::function<bool()>& stop = {}) const;
  static constexpr int MaxStyledRepeat = 1024;
  static constexpr qint64 MaxModelPartSize = 32LL * 1024 * 1024;
  static constexpr qint64 MaxModelCells = 2'000'000;
  static constexpr qint64 MaxModelText = MaxModelPartSize;
  static constexpr int MaxStyle = 0x3FFFFFFF;
  // The step of readSheetModel on one .xlsx worksheet part's XML (no shared
  // strings); false (error set) when it is not readable.
  static bool readXlsxSheetPart(const QByteArray& sheetXml, QorSheetModel& model, QString* error = nullptr);

  QString fileName() const { return fileName_; }
  // The sheet's position in sheetNames (looked up as readSheet does); -1 when none.
  int sheetIndex(const QString& sheetName) const;
  // .xlsx: the zip paths of a sheet's part and of the styles part.
  QString sheetPart(const QString& sheetName) const;
  QString stylesPart() const { return stylesPart_; }

private:
  Status openWithin(const QString& fileName, Format format, QString* error);
  Status readSheetWithin(const QString& sheetName, QorWorkbookSheet& sheet, QString* error) const;
  Status readSheetModelWithin(const QString& sheetName, QorSheetModel& model, QString* error,
                              const std::function<bool()>& stop) const;

  qint64 readMemory_;
  qint64 modelCells_;
  QString fileName_;
  QString stylesPart_;
  Format format_ = Format::Xlsx;
  QStringList sheetNames_;
  // .xlsx: the zip path of each sheet's part, by sheet name.
  QHash<QString, QString> sheetParts_;
  // .xlsx: the zip path of the shared strings part (read with each sheet).
  QString sharedStringsPart_;
  // .xlsx: what the number format of each cell style (cellXfs) makes of a number.
  std::vector<std::uint8_t> styleKinds_;
  bool date1904_ = false;
  // What the workbook keeps of its parts (its sheets' names and parts, its
  // cell styles), counted in each read's memory.
  qint64 heldByOpen_ = 0;
};
