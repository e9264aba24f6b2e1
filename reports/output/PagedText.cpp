/*
 * Lays a report's text table out as pages of rowCount lines, or hands it whole to RenderTextTable
 * when paging is off, intermediate results are shown or it all fits on one page. Otherwise
 * MakeFormattedText lets Pager write straight into the cleared lines: run steps through the data
 * set with cur and gives each page its head, records and foot. Page lines first go in as empty
 * strings at remembered positions and are filled after run, when the page total is known. The page
 * number is worked out from the position, so a page has to start at a multiple of rowCount.
 */
#include "PagedText.h"

#include "DataSet.h"
#include "GlobalUFormat.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "ReportProgress.h"
#include "ReportTextHelpers.h"
#include "ReportTextTable.h"

#include <vector>

// Leaves totals, middleResults, oneRecordView and quiet as they were, for the caller to set.
// Nothing is range-checked here: an align outside 0..2 later gives empty page lines, and a
// rowCount too small for a page makes Pager::run throw once paging is needed.
void PagedTextSettings::readTunes(const TSprTunes& tunes)
{
  formatExit = tunes.GetBool(QStringLiteral("FormatExit"));
  rowCount = tunes.GetInt(QStringLiteral("RowCount"));
  beginPagesAlign = tunes.GetInt(QStringLiteral("BeginPagesAlign"));
  endPagesAlign = tunes.GetInt(QStringLiteral("EndPagesAlign"));
  likeBegin = tunes.GetBool(QStringLiteral("LikeBegin"));
  withTableNames = tunes.GetBool(QStringLiteral("WithTableNames"));
  beginSumRed = tunes.GetBool(QStringLiteral("BeginSumRed"));
  beginPages = tunes.GetBool(QStringLiteral("BeginPages"));
  beginFromPages = tunes.GetBool(QStringLiteral("BeginFromPages"));
  likeEnd = tunes.GetBool(QStringLiteral("LikeEnd"));
  sumRed = tunes.GetBool(QStringLiteral("SumRed"));
  endPages = tunes.GetBool(QStringLiteral("EndPages"));
  endFromPages = tunes.GetBool(QStringLiteral("EndFromPages"));
  mrBorders = tunes.GetBool(QStringLiteral("MRBorders"));
}

QString PageText(int align, int page, std::optional<int> total, int width)
{
  QString text = QStringLiteral("стр. ") + QString::number(page);
  if (total)
    text += QStringLiteral(" от общо ") + QString::number(*total);
  const int gap = std::max(0, width - int(text.size()));
  switch (align) {
  case 0:
    return text + FillSpaces().left(gap);
  case 1: {
    // At width 20 the text "стр. 3" takes 6 characters and leaves a gap of 14, so 7 blanks go on
    // each side; at width 21 the half is still 7 and the line ends one short of the width.
    const QString half = FillSpaces().left(gap / 2);
    return half + text + half;
  }
  case 2:
    return FillSpaces().left(gap) + text;
  default:
    return QString();
  }
}

namespace Internal::PagedTextImpl {

using Internal::ReportTextTableImpl::Column;

// The page-building state: the columns, the running sums and the lines.
class Pager {
public:
  Pager(DataSet& d, const QStringList& top, const QStringList& bottom, const PagedTextSettings& s, QStringList& out)
      : d_(d), top_(top), bottom_(bottom), s_(s), out_(out), columns_(Internal::ReportTextTableImpl::visibleColumns(d))
  {
    const TextTableHeader h = BuildHeaderLine(d);
    width_ = h.width;
    title_ = h.title;
    rule_ = RuleLine(width_);
    blank_ = FillSpaces().left(width_);
    sums_.assign(columns_.size(), 0.0);
    for (const Column& c : columns_)
      anySummed_ = anySummed_ || c.summed;
    if (s.oneRecordView)
      typeField_ = d.findField(QStringLiteral("type"));
  }

  int width() const { return width_; }

  // The record's line, its summed fields added into the running sums.
  QString formatRow()
  {
    // The sums start at the first record and are not reset at a page break, so a sum line covers
    // every record up to there, not just its own page.
    if (anySummed_ && !haveSums_) {
      std::fill(sums_.begin(), sums_.end(), 0.0);
      haveSums_ = true;
    }
    bool numericRow = false;
    if (typeField_) {
      const QString type = typeField_->asString();
      numericRow = type == QLatin1String("I") || type == QLatin1String("F");
    }
    QString line;
    line.reserve(width_);
    line += QLatin1Char('|');
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      const Field* f = c.field;
      QString text;
      if (c.floatType)
        text = FormatFloat(f->displayFormat, f->isNull() ? 0.0 : f->asFloat());
      else
        text = f->asString();
      if (c.summed) {
        sums_[i] += f->isNull() ? 0.0 : f->asFloat();
        // Rounded after each addition and not only when printed, so the next record adds to the
        // rounded value.
        if (c.floatType)
          RoundToFormatStep(sums_[i], f->displayFormat);
      }
      bool left = !c.rightAligned;
      if (s_.oneRecordView)
        left = c.index == 0 || c.index == 2 || !numericRow;
      line += PadCell(text, c.width, left);
      line += QLatin1Char('|');
    }
    return line;
  }

  // A space, then each field's running sum (summed fields) or blanks, each
  // followed by a space.
  QString formatSumLine() const
  {
    // Blanks stand where the table lines have bars, which keeps each sum under its column.
    QString line = QStringLiteral(" ");
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      line += c.summed ? PadCell(FormatFloat(c.field->displayFormat, sums_[i]), c.width, false)
                       : FillSpaces().left(std::max(0, c.width));
      line += QLatin1Char(' ');
    }
    return line;
  }

  void run(ReportProgress* progress);
  int pages() const { return pages_; }
  const std::vector<int>& beginMarks() const { return beginMarks_; }
  const std::vector<int>& endMarks() const { return endMarks_; }

private:
  void beginMark()
  {
    beginMarks_.push_back(int(out_.size()));
    out_ << QString();
  }
  void endMark()
  {
    endMarks_.push_back(int(out_.size()));
    out_ << QString();
  }
  bool carriedSums() const { return s_.totals && sumLine_.has_value(); }
  void firstHead()
  {
    if (s_.beginPages)
      beginMark();
    out_ += top_;
    out_ << rule_ << title_ << rule_;
  }
  // The lines written here are those hn counts in run; fn does the same for pageFoot, h1 for
  // firstHead, and fl plus ht for lastFoot. A line added to one of these methods must be added to
  // its count too, or the page breaks shift.
  void pageHead()
  {
    if (s_.beginPages)
      beginMark();
    if (s_.likeBegin)
      out_ += top_;
    if (s_.beginSumRed && carriedSums())
      out_ << *sumLine_;
    out_ << rule_;
    if (s_.withTableNames)
      out_ << title_ << rule_;
  }
  void pageFoot()
  {
    out_ << rule_;
    if (s_.sumRed && carriedSums())
      out_ << *sumLine_;
    if (s_.likeEnd)
      out_ += bottom_;
    if (s_.endPages)
      endMark();
  }
  void lastFoot()
  {
    out_ << rule_;
    if (s_.totals && d_.recordCount() > 0) {
      // Leaves the data set on the totals record, so the data records must be written before this.
      // That record goes through tableLine and not formatRow, which keeps it out of the running
      // sums.
      d_.last();
      QString totals = Internal::ReportTextTableImpl::tableLine(columns_, false, nullptr, true);
      totals.replace(QLatin1Char('|'), QLatin1Char(' '));
      out_ << totals;
    }
    out_ += bottom_;
    if (s_.endPages)
      endMark();
  }
  // Must run after a page's records and before its pageFoot. The same stored text then serves that
  // foot and the next pageHead, so both show equal sums.
  void makeSumLine()
  {
    if (haveSums_)
      sumLine_ = formatSumLine();
  }

  DataSet& d_;
  const QStringList& top_;
  const QStringList& bottom_;
  const PagedTextSettings& s_;
  QStringList& out_;
  std::vector<Column> columns_;
  Field* typeField_ = nullptr;
  int width_ = 1;
  QString title_, rule_, blank_;
  std::vector<double> sums_;
  bool anySummed_ = false;
  bool haveSums_ = false;
  std::optional<QString> sumLine_;
  int pages_ = 1;
  std::vector<int> beginMarks_, endMarks_;
};

void Pager::run(ReportProgress* progress)
{
  const int rowCount = s_.rowCount;
  const int ht = s_.totals ? 1 : 0;
  const int tl = int(top_.size());
  const int bl = int(bottom_.size());
  // For example, rowCount 20, two top lines, one bottom line, totals, and all options on but
  // likeEnd give hn 7, fn 3, h1 6 and fl 3: 11 records fit on the first page and 10 on a middle
  // one.
  const int hn = int(s_.beginPages) + int(s_.likeBegin) * tl + int(s_.beginSumRed) * ht + 1 + 2 * int(s_.withTableNames);
  const int fn = 1 + int(s_.sumRed) * ht + int(s_.likeEnd) * bl + int(s_.endPages);
  const int h1 = int(s_.beginPages) + tl + 3;
  const int fl = 1 + bl + int(s_.endPages);
  // The last page needs room for one record and the totals line, the first page for one record. A
  // rowCount of 0 also ends here, before the page numbers are divided by it.
  if (rowCount - fl - hn - ht <= 0 || rowCount - fn - h1 <= 0)
    throw EQorException(QStringLiteral("Няма достатъчно редове на страница за визуализиране на справката!"));

  const int count = d_.recordCount();
  // The final data record: never on a page but the last.
  const int finalIndex = count - 1 - ht;
  d_.first();
  // A stop left from an earlier job does not end this one.
  if (progress)
    progress->begin(QStringLiteral("Подготовка за справката"), !s_.quiet);
  else
    SetReportStopped(false);
  int cur = 0; // index of the current record
  pages_ = 1;

  firstHead();
  while (cur < count && out_.size() < rowCount - fn && cur < finalIndex) {
    out_ << formatRow();
    d_.next();
    ++cur;
  }
  const bool atFinal = cur >= finalIndex;
  makeSumLine();
  pageFoot();
  // Stopping short of the final record can leave the page underfilled; blank lines after the foot
  // bring the next page to its proper start.
  if (atFinal)
    while (out_.size() < rowCount)
      out_ << blank_;

  int middleLines = 0;
  while (cur < count && !ReportStopped()) {
    ++pages_;
    const int remaining = count - cur;
    // remaining includes the totals record, so fl leaves that line out. In the example above the
    // last page takes up to 10 remaining records, 9 of data and the totals.
    if (rowCount >= remaining + hn + fl) {
      pageHead();
      for (; cur < count - ht; ++cur) {
        out_ << formatRow();
        d_.next();
      }
      lastFoot();
      cur = count;
      break;
    }
    pageHead();
    int onPage = 0;
    while (onPage < rowCount - fn - hn && cur < finalIndex) {
      // Only records on middle pages move the percentage. A stop pressed meanwhile is noticed by
      // the outer loop, so this page still gets its foot.
      if (progress)
        progress->setPercent(count > 0 ? middleLines * 100 / count : 0);
      out_ << formatRow();
      d_.next();
      ++cur;
      ++onPage;
      ++middleLines;
    }
    makeSumLine();
    pageFoot();
    // With 32 records in the example, the first page ends at cur 11 and the second at 21; 11
    // remain, one too many for a last page. This page then takes records 21 to 29, is 19 lines
    // long and gets one blank line, and record 30 goes with the totals.
    if (cur >= finalIndex)
      while (out_.size() % rowCount != 0)
        out_ << blank_;
  }
  if (progress)
    progress->end();
}

} // namespace Internal::PagedTextImpl

void MakeFormattedText(QStringList& lines, DataSet& dataSet, const QStringList& topLines,
                       const QStringList& bottomLines, const PagedTextSettings& settings, ReportProgress* progress)
{
  TextTableOptions table;
  table.totals = settings.totals;
  table.frameMiddleResults = settings.mrBorders;
  table.oneRecordView = settings.oneRecordView;
  table.quiet = settings.quiet;
  if (!settings.formatExit || settings.middleResults) {
    lines.clear();
    RenderTextTable(lines, dataSet, &topLines, &bottomLines, table, progress);
    return;
  }
  lines.clear();
  const int width = BuildHeaderLine(dataSet).width;
  const int h1 = int(settings.beginPages) + int(topLines.size()) + 3;
  const int fl = 1 + int(bottomLines.size()) + int(settings.endPages);
  // With 20 records, h1 6 and fl 3, a rowCount of 30 is just enough for a single page.
  if (dataSet.recordCount() + h1 + fl + 1 <= settings.rowCount) {
    dataSet.first();
    if (settings.beginPages)
      lines << PageText(settings.beginPagesAlign, 1, settings.beginFromPages ? std::optional<int>(1) : std::nullopt,
                        width);
    RenderTextTable(lines, dataSet, &topLines, &bottomLines, table, progress);
    if (settings.endPages)
      lines << PageText(settings.endPagesAlign, 1, settings.endFromPages ? std::optional<int>(1) : std::nullopt, width);
    return;
  }

  Internal::PagedTextImpl::Pager pager(dataSet, topLines, bottomLines, settings, lines);
  try {
    Internal::ReportTextTableImpl::ControlsOff off(dataSet);
    pager.run(progress);
  } catch (...) {
    lines.clear();
    throw;
  }
  const int pages = pager.pages();
  // With rowCount 60, position 0 gives page 1 and position 60 page 2. After a stop, pages counts
  // only the pages made.
  for (int at : pager.beginMarks())
    lines[at] = PageText(settings.beginPagesAlign, at / settings.rowCount + 1,
                         settings.beginFromPages ? std::optional<int>(pages) : std::nullopt, width);
  for (int at : pager.endMarks())
    lines[at] = PageText(settings.endPagesAlign, at / settings.rowCount + 1,
                         settings.endFromPages ? std::optional<int>(pages) : std::nullopt, width);
}
