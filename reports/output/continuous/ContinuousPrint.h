#pragma once
// The continuous print: every record of a report's result on its own page,
// each value of the layout (NoEndPrintLayout.h) written one character per
// box into the boxes of a pre-printed form; the form's picture, when it
// names a readable file, is stretched into the page's margins.
//
// Placeholders of a row's field: "{QorFirmName}" prints the call's firm
// name, "{QorFromDate}" and "{QorToDate}" the period's dates in the format
// between the last brackets of the row's label ("От дата [yyyy]").

#include "vaziruv_global.h"

#include "NoEndPrintLayout.h"
#include "TRowOfLabels.h"

#include <QImage>

#include <memory>
#include <vector>

class DataSet;
class QWidget;
class TSprDescription;

class VAZIRUV_EXPORT TContinuousPrint {
public:
  TContinuousPrint(const NoEndPrintLayout& layout, DataSet& data, const QString& firmName, double fromDate,
                   double toDate);

  // The page: paper (A4 for the default paper), margins in mm, the band's font.
  double pageWidth = 210;
  double pageHeight = 297;
  double marginLeft = 10;
  double marginTop = 10;
  double marginRight = 10;
  double marginBottom = 10;
  TNoEndPrintBand band;
  // Null when there is none or it cannot be read.
  QImage picture;
  std::vector<std::unique_ptr<TRowOfLabels>> rows;

  static constexpr int kMaxBoxes = 1000;

  // The text between the last "[" and the last "]" of a label, trimmed.
  static QString DateFormatOfLabel(const QString& label);
  void SetupPage();
  void BuildLabelRows();
  // The rows' boxes for the current record.
  void FillLabelRows();
  // One page per record, in the data set's order (its position is kept).
  QorPageDocument Pages();

private:
  NoEndPrintLayout layout_;
  DataSet& data_;
  QString firmName_;
  double fromDate_;
  double toDate_;
};

// The output kind "Непрекъснат печат": without a layout in the
// description's Tunes shows "Необходимо е да въведете настройки за
// непрекъснатия печат!" and returns false; otherwise shows the pages of the
// data set in the report preview (modal; its "Печат" goes to the print sink).
VAZIRUV_EXPORT bool RunContinuousPrint(TSprDescription& description, DataSet& data, QWidget* owner = nullptr);
