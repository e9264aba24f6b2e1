#pragma once
// One sheet of an existing workbook (.xlsx or .ods) held in memory as rows of
// cells, for a read-modify-write: QorWorkbook::readSheetModel reads it, the
// caller changes values, inserts and copies rows, and
// QorSpreadsheetWriter::writeSheetModel writes a copy of the workbook with
// that sheet replaced (every other part of the file as it stands).
//
// A cell keeps its kind, its value and its style (the .xlsx cell format
// index, or the index of an .ods cell style name in styleNames). Rows keep
// their own attributes (height, row style), so a copied block looks as the
// model did. Rows and columns are counted from 1 in the accessors.
//
// Derived styles: linkStyle and dateStyle give a style index for a cell that
// must look like a link, or show a date or time, on top of its own style; the
// writer adds those styles to the copy.

#include "corvex_global.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

struct CORVEX_EXPORT QorSheetCell {
  // Date and Time are .ods value kinds (text: the ISO date or duration);
  // .xlsx dates are numbers with a date style.
  enum class Kind { Empty, String, Number, Boolean, Formula, Error, Date, Time };
  Kind kind = Kind::Empty;
  // String, Error, Date and Time: the value; Formula: "=" and the formula as
  // the file writes it (.ods: with its namespace, "of:=SUM([.A1:.A2])").
  QString text;
  double number = 0; // Number; Boolean 0 or 1
  int style = -1;    // -1: none

  bool isEmpty() const { return kind == Kind::Empty; }
  // The cell as a user reads it: strings, numbers through the one formatter,
  // formulas with their "=".
  QString displayText() const;
};

struct CORVEX_EXPORT QorSheetRow {
  std::vector<QorSheetCell> cells;
  // The row element's own attributes but its position ("r", "spans",
  // repetition), as qualified name and value.
  QList<QPair<QString, QString>> attributes;

  // An empty row that looks as this one: its attributes and its cells' styles.
  QorSheetRow emptyLike() const;
};

class CORVEX_EXPORT QorSheetModel {
public:
  enum class Format { Xlsx, Ods };
  // A derived style request: what must be added to the base style.
  struct Derived {
    int base = -1;
    bool link = false;          // underlined, coloured RGB(5, 99, 193)
    QString numberFormat;       // a date or time format code ("DD.MM.YYYY")
  };

  Format format = Format::Xlsx;
  QString sheetName;
  // .ods: the cell style names the cells' style indexes name.
  QStringList styleNames;
  // .xlsx: the number of cell formats in the styles part (derived styles
  // are numbered after them).
  int styleCount = 0;
  // .xlsx: the cell formats (by index) whose number format shows a date or time.
  std::vector<bool> dateStyles;
  bool isDateStyle(int style) const { return style >= 0 && std::size_t(style) < dateStyles.size() && dateStyles[std::size_t(style)]; }
  std::vector<QorSheetRow> rows;

  int rowCount() const { return int(rows.size()); }
  // The widest row's cell count.
  int columnCount() const;
  const QorSheetCell& cell(int row, int column) const;
  // The cell, made when missing (rows and cells are added as needed).
  QorSheetCell& cellRef(int row, int column);

  // Appends a copy of rows first..last (values, styles, row attributes).
  void appendCopy(int first, int last);
  // Inserts an empty row before row; its cells take the styles of the row above.
  void insertRowBefore(int row);
  // Removes rows first..last.
  void removeRows(int first, int last);

  // The style index of a cell's style with a link look / a number format.
  int linkStyle(int base);
  int dateStyle(int base, const QString& numberFormat);
  const std::vector<Derived>& derivedStyles() const { return derived_; }
  // The first index of the derived styles.
  int firstDerivedStyle() const { return format == Format::Xlsx ? styleCount : int(styleNames.size()); }

private:
  int derive(const Derived& wanted);
  std::vector<Derived> derived_;
  // The index in derived_ of each request, by its base, look and format.
  QHash<QString, int> derivedIndex_;
};
