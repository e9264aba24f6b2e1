#pragma once
// TRepForm: the payslip report. It holds the layout (the firm line, the
// header rows and the body of sections and blocks), lays one payslip band
// out per record of the data set and draws the bands through the page layer,
// several payslips following each other on a page with two dotted cutting
// lines after each; or renders the same layout as fixed-width text lines.
//
// Layout text (LayoutText): "1|" or "0|" (firm line shown), header rows - 1
// "|", each row (items - 1 "|", then kind "|" and the item string per item,
// then "Ў†"), then "Ў‡", sections - 1 "|", body items - 1 "|" and kind "|"
// item string per item in body order (by block, within a block by section,
// within a section top to bottom; a full-width line after the items of the
// block it closes).
//
// Page options text: paper "|" orientation "|" font size "|" top "|" bottom
// "|" left "|" right "|" (paper 0 A5, 1 A4, 2 A3; orientation 0 portrait,
// 1 landscape; margins in mm).
//
// Text layout (Tunes FishE): "width;lines;separator;indent;" or the older
// "width;lines;separator".
//
// Positions are band pixels at 96 per inch (TComplexDB.h).

#include "vaziruv_global.h"

#include "TComplexDB.h"

#include <QSizeF>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class DataSet;
class ReportProgress;

// The end of a header row and the end of the header in a layout text.
VAZIRUV_EXPORT extern const QString PayslipRowMark;    // U+040E U+2020
VAZIRUV_EXPORT extern const QString PayslipHeaderMark; // U+040E U+2021

struct VAZIRUV_EXPORT PayslipPageOptions {
  int paper = 1;       // 0 A5, 1 A4, 2 A3
  int orientation = 0; // 0 portrait, 1 landscape
  int fontSize = 10;   // points
  int top = 10;
  int bottom = 10;
  int left = 10;
  int right = 10;

  QString OptionsText() const;
  // Reads the text's values in order into this; false at the first value
  // that cannot be read (the values read before it stay).
  bool Read(const QString& text);
  // The page's width and height in mm in its orientation.
  QSizeF PageSize() const;
  bool operator==(const PayslipPageOptions&) const = default;
};

struct VAZIRUV_EXPORT PayslipTextLayout {
  int width = 80;
  int lines = 30;
  QString separator = QStringLiteral("|");
  int indent = 0;
  static PayslipTextLayout Parse(const QString& text);
};

using PayslipItems = std::vector<std::unique_ptr<TComplexDB>>;

class VAZIRUV_EXPORT TRepForm {
public:
  explicit TRepForm(const QString& title = QStringLiteral("Визуализация на фишове"));
  ~TRepForm();
  TRepForm(const TRepForm&) = delete;
  TRepForm& operator=(const TRepForm&) = delete;

  QString title;
  QString firmName;
  bool firmShown = true;
  std::vector<PayslipItems> headerRows;
  PayslipItems body;

  void SetDataSet(DataSet* dataSet, const QString& firm);
  DataSet* dataSet() const { return dataSet_; }

  const PayslipPageOptions& pageOptions() const { return page_; }
  void SetPageOptions(const PayslipPageOptions& options);
  // The band's width in pixels: the page's width less its margins, unless
  // a width of its own was set (0 follows the page again).
  int BandWidth() const;
  void SetBandWidth(int pixels) { bandWidth_ = pixels; }
  QorPageFont ReportFont() const;
  QorPageFont FirmFont() const;

  // --- the layout text
  // Reads the header from the front of the text (up to and with "Ў‡"); an
  // error shows "Грешка при зареждане на заглавната част!" and the header
  // keeps the rows read so far.
  void LoadHeader(QString& text);
  // Reads one row from the front of the text into row; false when the row
  // is dropped (a text item whose field is missing, a label that cannot be
  // read).
  bool LoadHeaderRow(QString& text, PayslipItems& row);
  void LoadBody(QString& text);
  void SaveHeader(QString& text) const;
  void SaveHeaderRow(QString& text, const PayslipItems& row) const;
  void SaveBody(QString& text) const;
  QString LayoutText(int sectionsLess1) const;
  // The most sections a layout may have.
  static constexpr int kMaxSections = 100;
  // The whole layout: the header, the section count and the body; returns
  // the number of sections. Raises on a body or count that cannot be read
  // (the header's own errors are shown and passed over).
  int LoadLayout(QString text);
  // The item of a kind read from the front of a text, with the loading's
  // initial settings (second off, zeros and style on, width 265).
  std::unique_ptr<TComplexDB> LoadItem(int kind, QString& text);
  // A new item of that kind on the report's data set and font.
  std::unique_ptr<TComplexDB> NewItem(int kind, const PayslipItemSettings& settings);

  // --- the designer's edits
  PayslipItems* HeaderRow(int index);
  TComplexDB* HeaderItem(int row, int index);
  void InsertHeaderRow(int index, PayslipItems row);
  bool DeleteHeaderRow(int index);
  // (position, header row) for a new item of that alignment in the grid
  // row: (count, row) at the row's end, (0, row) for an empty row, (-1, -1)
  // when the row's last item does not allow it.
  std::pair<int, int> HeaderInsertPosition(bool firmLineShown, int itemAlignment, int gridRow) const;
  // (position in the body, block) for a new item at the end of the section.
  std::pair<int, int> BodyInsertPosition(int section) const;
  bool IsLastBodyItem(const TComplexDB* item) const;
  bool HasFullWidthLine() const;
  // (band width - n * 20 + 20) / n.
  int SectionWidth(int sections) const;
  // The most sections the band takes: up to kMaxSections, and no more than
  // leave a text item (the section width less 5) a width of 0 or more.
  int MaxSections() const;
  void SetBodyWidths(int width);
  void ClearLayout();

  // --- graphic printing
  struct Band {
    int firmLeft = 0;
    int firmTop = 0;
    int dotsTop1 = 0;
    int dotsTop2 = 0;
    int height = 0;
  };
  // Lays the header and body out for the current record (empty items hidden).
  Band LayoutBand();
  // The dotted cutting line: "." repeated until it is as wide as the band.
  QString CuttingLine() const;
  // The payslips of every record (of the first only in first-page-only
  // mode), several to a page; the progress (may be null) gets the share
  // done; the library's stop flag ends the run at the next record.
  QorPageDocument Pages(ReportProgress* progress = nullptr);
  void SetFirstPageOnly(bool on) { firstPageOnly_ = on; }
  bool firstPageOnly() const { return firstPageOnly_; }

  // --- text mode
  void RenderText(QStringList& out, int linesPerPayslip, const QString& separator, int indent, int width,
                  ReportProgress* progress = nullptr);
  QString HeaderCellText(const TComplexDB& item, int width) const;
  QString BodyCellText(const TComplexDB& item, int width) const;

private:
  void adopt(TComplexDB& item);

  DataSet* dataSet_ = nullptr;
  PayslipPageOptions page_;
  bool firstPageOnly_ = false;
  int bandWidth_ = 0;
};
