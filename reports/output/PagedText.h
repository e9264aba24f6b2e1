#pragma once
// The paged text of a report: the text table cut into pages of a fixed
// number of lines, each page with its own head and foot, running sums of
// the summed fields (Tag below 0) and page numbers.
//
// Page heads and feet: the first page begins with the top text and the
// title between rules; a later page begins with an optional page line, the
// top text (LikeBegin), the sums carried from the page before (BeginSumRed)
// and a rule with the title (WithTableNames); a page ends with a rule, the
// running sums (SumRed), the bottom text (LikeEnd) and an optional page
// line; the last page ends with the totals line (its bars made blanks) and
// the bottom text. The final data record and the totals line always share
// the last page. Page lines are placed once the page count is known.

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <optional>

class DataSet;
class ReportProgress;
class TSprTunes;

struct VAZIRUV_EXPORT PagedTextSettings {
  bool formatExit = false; // off: the plain text table
  int rowCount = 0;        // lines per page
  int beginPagesAlign = 0; // 0 left, 1 centre, 2 right
  int endPagesAlign = 0;
  bool likeBegin = false;
  bool withTableNames = false;
  bool beginSumRed = false;
  bool beginPages = false;
  bool beginFromPages = false;
  bool likeEnd = false;
  bool sumRed = false;
  bool endPages = false;
  bool endFromPages = false;
  bool mrBorders = false;
  // Of the report and its window: the last record is the totals line; the
  // window shows intermediate results; the one-record view; a direct output.
  bool totals = false;
  bool middleResults = false;
  bool oneRecordView = false;
  bool quiet = false;

  // The keys FormatExit, RowCount, BeginPagesAlign, EndPagesAlign, LikeBegin,
  // WithTableNames, BeginSumRed, BeginPages, BeginFromPages, LikeEnd, SumRed,
  // EndPages, EndFromPages and MRBorders of the report's Tunes.
  void readTunes(const TSprTunes& tunes);
};

// "стр. <page>" and " от общо <total>" placed in width: align 0 left, 1
// centred (the same blanks on both sides), 2 right; no blanks when the text
// is as long as the width; another align gives an empty line.
VAZIRUV_EXPORT QString PageText(int align, int page, std::optional<int> total, int width);

// Replaces lines by the paged text. Raises EQorException "Няма достатъчно
// редове на страница за визуализиране на справката!" (lines left empty) when
// a page cannot hold its head, a record and its foot. The stop flag ends the
// paging after the current page; what was made stays.
VAZIRUV_EXPORT void MakeFormattedText(QStringList& lines, DataSet& dataSet, const QStringList& topLines,
                                      const QStringList& bottomLines, const PagedTextSettings& settings,
                                      ReportProgress* progress = nullptr);
