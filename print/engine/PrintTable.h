#pragma once
// The Table element of a print description: one named table of the run
// printed as a ruled table on the page canvas (a heading row, an optional
// row of column numbers, one row per record with wrapped, aligned and shaded
// cells, running sums with sum rows at the end and at the foot of each page,
// carry-over rows at the top of the next, headings repeated on new pages,
// empty columns and all-zero records left out, coloured subtotal rows of
// rolled-up data), and into the lines of a text run as a framed text table.
//
// Each column is a tab stop of the page layer (inner margin 3 mm) whose
// sides and shade are drawn by an empty cell; the cell text is a text box
// printed over it between the tab's left end + 1 mm and right end - 1 mm
// (the 2 mm a column adds to its Width). Sides map to the layer's
// LeftSide, TopSide, RightSide and BottomSide; the sides are drawn with the
// column's Borders pen (its colour and style, width 1).
//
// The element binds its data set while it lives (controls disabled, the
// current record kept and restored at the end). The column list of the
// definition is never changed by an output: made or dropped columns live in
// the output's own list.

#include "DataSet.h"
#include "PrintObj.h"
#include "lumeno_global.h"

#include <QString>

#include <memory>
#include <vector>

class DataSet;
class TPrintField;
class TPrintTableAttributes;
class TPrintTextBox;
class QorXmlNode;

// The shade colours of subtotal rows by their RollUpLevel 0 to 3.
LUMENO_EXPORT QColor RollUpLevelColor(int level);

class LUMENO_EXPORT TPrintTable : public TPrintObj {
public:
  explicit TPrintTable(const TPrintContext& context);
  ~TPrintTable() override;

  // Binds the data set (the one before goes back to its record and gets its
  // controls back) and makes a new definition for it.
  void SetDataSet(DataSet* dataSet);
  DataSet* dataSet() const { return dataSet_; }
  TPrintTableAttributes* definition() const { return definition_.get(); }

  void PrintToReport() override;
  void PrintToText(TTextTarget target) override;

  double beginX = 0; // mm, with the description's MarginLeftNew
  int shade = 0;     // percent: the number, sum, carry-over and closing rows
  // Set once an output has left out an empty column.
  bool columnsDropped = false;

private:
  struct Column {
    TPrintField* field = nullptr;
    double extra = 0; // share in block alignment, mm
    double left = 0;  // the tab's left end, mm
    int align = 1;    // 1 left, 2 centre, 3 right, 4 block
    bool sums = false;
    double sum = 0;
    int headLines = 1;
    int cellLines = 1;
  };
  void MakeColumns(std::vector<std::unique_ptr<TPrintField>>& made);
  void DropEmptyColumns();
  void Layout();
  void SetTabs(bool heading, int sides, int shadeValue, const QColor& shadeColor, bool recordsCondition = true);
  QString HeadingText(const Column& column) const;
  QString CellText(const Column& column, int rowNumber) const;
  int CountCellLines(const Column& column, const QString& text);
  void PrintEmptyLines(int lines, bool heading, int shadeValue, const QColor& shadeColor);
  void PrintCell(const Column& column, const QString& text, double top, int rowLines, int cellLines, bool bold);
  // The cell's text box from the current position: its lines from skipLines
  // on, at most maxHeight mm of them (0 for all).
  void PrintCellBox(const Column& column, const QString& text, bool bold, int skipLines, double maxHeight);
  // The row lines first .. first + count - 1 of a row split over pages: the
  // part of the cell's text that stands on them, from top.
  void PrintCellPart(const Column& column, const QString& text, double top, int rowLines, int first, int count,
                     bool bold);
  // The row line (from 0) where the cell's first line stands, by its VertAlign.
  static int CellOffset(const Column& column, int rowLines);
  // Adds the record's value to the column's running sum when it sums.
  void AddToSum(Column& column) const;
  // A row taller than a page: as many of its lines as the page holds, then
  // the page's end and the next page's heading, until every line is printed.
  // A value counts in the sums of the page its cell's first line stands on.
  void PrintSplitRecord(const std::vector<QString>& texts, int rowLines, int shadeValue, const QColor& shadeColor,
                        bool bold);
  // The page break inside the records: the page's end, the next page's
  // heading, number row and carry-over.
  void BreakPage();
  // The lines a page holds below the heading a page break prints.
  int LinesBelowPageHeading() const;
  void PrintHeading(bool newPage);
  void PrintNumberRow(bool newPage);
  void PrintRecord(int& rowNumber);
  // kind 0 the end of the table, 1 the end of a page, 2 the top of a page.
  void PrintEnd(int kind);
  void PrintSumRow();
  bool RecordIsEmpty() const;
  int LinesLeft() const;
  void StartNewPage();
  void ApplyTableFont(bool bold = false);
  // The table font as a page font; bold added for subtotal rows.
  QorPageFont TableFont(bool bold = false) const;
  bool HasRollUp(int& level) const;

  DataSet* dataSet_ = nullptr;
  std::unique_ptr<TPrintTableAttributes> definition_;
  // The table font and its bold form, made once an output starts.
  QorPageFont tableFonts_[2];
  // The text box every cell is printed through, set up anew for each; a
  // cell printed while it is in use gets one of its own.
  std::unique_ptr<TPrintTextBox> cellBox_;
  std::vector<Column> columns_;
  int headLines_ = 1;
  Bookmark saved_;
};
