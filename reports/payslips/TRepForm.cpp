/*
 * Converts a payslip layout between its stored text and its header rows and body items, and
 * renders it for the records of a data set, as drawn pages or as lines of characters. LoadLayout
 * and LayoutText read and write the same order: header, section count, body. Pages lets LayoutBand
 * place the items for the current record and draws them at once, while RenderText works out its
 * own columns in characters. Both walk the body in list order and expect it sorted by block and
 * then by section, the order BodyInsertPosition keeps. Both move the data set and return to the
 * bookmarked record afterwards.
 */
#include "TRepForm.h"

#include "DataSet.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "ReportProgress.h"

#include <algorithm>
#include <cmath>

// The two marks share their first character and differ in the second, so a search for the end of a
// row does not stop at the end of the header.
const QString PayslipRowMark = QStringLiteral(u"\u040E\u2020");
const QString PayslipHeaderMark = QStringLiteral(u"\u040E\u2021");

namespace Internal::TRepFormImpl {

const QString kHeaderError = QStringLiteral("Грешка при зареждане на заглавната част!");

QString takeField(QString& text) { return TComplexDB::TakeField(text); }

int takeInt(QString& text) { return TComplexDB::TakeInt(text); }

// A count stored as "count - 1" (what names the things counted); raises when
// the text after it has no room for that many (each takes a field at least),
// so that nothing is made for a count the text cannot hold.
int takeCount(QString& text, const QString& what)
{
  // The sum is made in 64 bits because adding 1 to the largest int would overflow. A stored "-1"
  // means no items, and lower numbers are raised to 0 below.
  const qint64 count = qint64(takeInt(text)) + 1;
  if (count > text.count(QLatin1Char('|')))
    throw EConvertError(QStringLiteral("Невалиден брой %1 %2").arg(what).arg(count));
  return int(std::max<qint64>(count, 0));
}

// Everything before the first mark, removed with the mark.
QString takeUpTo(QString& text, const QString& mark)
{
  const qsizetype at = text.indexOf(mark);
  if (at < 0)
    throw EConvertError(QStringLiteral("Липсва краят на частта"));
  QString part = text.left(at);
  text.remove(0, at + mark.size());
  return part;
}

QString spaces(qsizetype n) { return QString(std::max<qsizetype>(n, 0), QLatin1Char(' ')); }

// The text aligned in n characters: 0 left, 1 right, 2 centre.
QString alignIn(const QString& text, int n, int alignment)
{
  // A longer text loses its right end. The length is kept from going negative because
  // QString::left returns the whole string for a negative length.
  const QString t = text.left(std::max(n, 0));
  const qsizetype gap = n - t.size();
  if (alignment == 1)
    return spaces(gap) + t;
  if (alignment == 2) {
    // An odd gap leaves one space over, which goes to the right: 4 characters in 7 give 1 + 4 + 1,
    // then one more space.
    QString r = spaces(gap / 2) + t + spaces(gap / 2);
    if (r.size() < n)
      r += QLatin1Char(' ');
    return r;
  }
  return t + spaces(gap);
}

bool isFloatType(FieldType t) { return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD; }

bool isFullWidthLine(const TComplexDB* item)
{
  return item && item->kind == TComplexDB::LineKind && static_cast<const TComplexDBShape*>(item)->fullWidth;
}

} // namespace Internal::TRepFormImpl

using namespace Internal::TRepFormImpl;

// --- options

QString PayslipPageOptions::OptionsText() const
{
  QString t;
  for (int v : {paper, orientation, fontSize, top, bottom, left, right})
    t += QString::number(v) + QLatin1Char('|');
  return t;
}

bool PayslipPageOptions::Read(const QString& text)
{
  // Reads the fields in the order OptionsText writes them, straight into the members. When a field
  // is bad the result is false, and the fields before it already hold their new values.
  QString rest = text;
  for (int* v : {&paper, &orientation, &fontSize, &top, &bottom, &left, &right}) {
    try {
      *v = takeInt(rest);
    } catch (const EQorException&) {
      return false;
    }
  }
  return true;
}

QSizeF PayslipPageOptions::PageSize() const
{
  // Portrait sizes in millimetres for A5, A4 and A3. Landscape swaps the sides, so A4 becomes 297
  // by 210.
  const QSizeF sizes[] = {{148, 210}, {210, 297}, {297, 420}};
  const QSizeF s = sizes[std::clamp(paper, 0, 2)];
  return orientation == 1 ? s.transposed() : s;
}

// A text ending with ";" is read leniently: each bad or absent number gets its own default.
// Without that ending, width, lines and separator must all be there, or the whole default layout
// is returned. "100;40;-" gives width 100, 40 lines and separator "-"; "100;x;-" gives the
// defaults.
PayslipTextLayout PayslipTextLayout::Parse(const QString& text)
{
  PayslipTextLayout t;
  const QStringList parts = text.split(QLatin1Char(';'));
  const auto number = [&](int index, int fallback, bool* ok) {
    bool good = false;
    const int v = index < parts.size() ? parts[index].trimmed().toInt(&good) : 0;
    if (ok)
      *ok = good;
    return good ? v : fallback;
  };
  if (text.endsWith(QLatin1Char(';'))) {
    t.width = number(0, 80, nullptr);
    t.lines = number(1, 30, nullptr);
    // The closing ";" makes an empty last part, so "80;30;" splits into three parts and has no
    // separator of its own; "80;30;-;" splits into four.
    if (parts.size() > 3)
      t.separator = parts[2];
    t.indent = number(3, 0, nullptr);
  } else {
    bool okWidth = false;
    bool okLines = false;
    const int w = number(0, 80, &okWidth);
    const int l = number(1, 30, &okLines);
    if (!okWidth || !okLines || parts.size() < 3)
      return PayslipTextLayout();
    t.width = w;
    t.lines = l;
    t.separator = parts[2];
  }
  // A stored 0 counts as not set. Negative numbers pass through here, and RenderText raises width
  // and lines to at least 1.
  if (t.width == 0)
    t.width = 80;
  if (t.lines == 0)
    t.lines = 30;
  return t;
}

// --- TRepForm

TRepForm::TRepForm(const QString& reportTitle) : title(reportTitle) {}

TRepForm::~TRepForm() = default;

void TRepForm::SetDataSet(DataSet* dataSet, const QString& firm)
{
  dataSet_ = dataSet;
  firmName = firm;
  for (auto& row : headerRows)
    for (auto& item : row)
      item->SetDataSet(dataSet);
  for (auto& item : body)
    item->SetDataSet(dataSet);
}

void TRepForm::SetPageOptions(const PayslipPageOptions& options)
{
  page_ = options;
  // The items keep their own copy of the settings they print with, so a changed font size has to
  // be handed to every item already in the layout.
  for (auto& row : headerRows)
    for (auto& item : row)
      adopt(*item);
  for (auto& item : body)
    adopt(*item);
}

int TRepForm::BandWidth() const
{
  // A positive fixed width wins over the page. Otherwise the band is the paper width less both
  // side margins, cut to whole pixels: A4 portrait with margins of 10 leaves 190 mm, or 718 pixels
  // at 96 per inch.
  if (bandWidth_ > 0)
    return bandWidth_;
  return int(QorPageMetrics::mmToPixels(page_.PageSize().width() - page_.left - page_.right));
}

QorPageFont TRepForm::ReportFont() const
{
  QorPageFont f;
  f.family = QStringLiteral("Arial");
  f.size = page_.fontSize;
  return f;
}

QorPageFont TRepForm::FirmFont() const
{
  QorPageFont f;
  f.family = QStringLiteral("Arial");
  f.size = 8.25; // 11 pixels
  f.bold = true;
  return f;
}

void TRepForm::adopt(TComplexDB& item)
{
  item.SetFont(ReportFont());
  item.SetDataSet(dataSet_);
}

std::unique_ptr<TComplexDB> TRepForm::NewItem(int kind, const PayslipItemSettings& settings)
{
  std::unique_ptr<TComplexDB> item;
  switch (kind) {
  case TComplexDB::TextKind:
    item = std::make_unique<TComplexDBText>(dataSet_, settings);
    break;
  case TComplexDB::LineKind:
    item = std::make_unique<TComplexDBShape>(dataSet_, settings);
    break;
  case TComplexDB::LabelKind:
    item = std::make_unique<TComplexDBLabel>(dataSet_, settings);
    break;
  default:
    throw EConvertError(QStringLiteral("Непознат вид елемент %1").arg(kind));
  }
  adopt(*item);
  return item;
}

// The caller has already taken the kind from the text. The item then removes its own fields, which
// leaves the text at the start of whatever follows it.
std::unique_ptr<TComplexDB> TRepForm::LoadItem(int kind, QString& text)
{
  PayslipItemSettings s;
  s.second = false;
  s.zeros = true;
  s.style = true;
  s.width = 265;
  auto item = NewItem(kind, s);
  item->LoadFromString(text);
  return item;
}

bool TRepForm::LoadHeaderRow(QString& text, PayslipItems& row)
{
  // The whole row is cut out of the header first, so leaving early because of a bad item still
  // leaves the text at the next row.
  QString rowText = takeUpTo(text, PayslipRowMark);
  const int count = takeCount(rowText, QStringLiteral("елементи"));
  row.clear();
  bool dropped = false;
  for (int i = 0; i < count; ++i) {
    const int kind = takeInt(rowText);
    if (kind == TComplexDB::TextKind) {
      auto item = LoadItem(kind, rowText);
      // One text item whose field the data set lacks drops the whole row. The loop goes on, so
      // errors in later items are still noticed.
      if (!static_cast<TComplexDBText&>(*item).FieldsExist())
        dropped = true;
      row.push_back(std::move(item));
    } else if (kind == TComplexDB::LabelKind) {
      // A label that cannot be read only drops this row. An error in a text item is not caught
      // here and ends the loading of the header in LoadHeader.
      try {
        row.push_back(LoadItem(kind, rowText));
      } catch (const EQorException&) {
        return false;
      }
    } else {
      throw EConvertError(QStringLiteral("Непознат вид елемент %1 в заглавната част").arg(kind));
    }
  }
  return !dropped;
}

void TRepForm::LoadHeader(QString& text)
{
  headerRows.clear();
  try {
    // The header is removed from the text before it is read, so an error inside it leaves the text
    // at the section count and LoadBody can still run. Rows loaded before the error stay.
    QString header = takeUpTo(text, PayslipHeaderMark);
    firmShown = takeField(header) == QLatin1String("1");
    const int rows = takeCount(header, QStringLiteral("редове"));
    for (int i = 0; i < rows; ++i) {
      PayslipItems row;
      if (!LoadHeaderRow(header, row))
        continue;
      // For header items the column is the row index. It counts kept rows only, so a dropped row
      // leaves no gap in the numbering.
      for (auto& item : row)
        item->column = int(headerRows.size());
      headerRows.push_back(std::move(row));
    }
  } catch (const EQorException&) {
    MessageDlgQor(kHeaderError, mtError, mbOK, 0);
  }
}

void TRepForm::LoadBody(QString& text)
{
  body.clear();
  const int count = takeCount(text, QStringLiteral("елементи"));
  for (int i = 0; i < count; ++i) {
    const int kind = takeInt(text);
    if (kind != TComplexDB::TextKind && kind != TComplexDB::LineKind && kind != TComplexDB::LabelKind)
      throw EConvertError(QStringLiteral("Непознат вид елемент %1 в секциите").arg(kind));
    // The item is read before its field is checked, because its fields must leave the text even
    // when it is dropped. Unlike header errors, errors here go on to the caller of LoadLayout.
    auto item = LoadItem(kind, text);
    if (kind == TComplexDB::TextKind && !static_cast<TComplexDBText&>(*item).FieldsExist())
      continue;
    body.push_back(std::move(item));
  }
}

int TRepForm::LoadLayout(QString text)
{
  // The old layout goes first, so an error thrown later leaves the form with only what was loaded
  // up to that point.
  ClearLayout();
  LoadHeader(text);
  // The section count is stored less one, so "2|" means 3 sections. The sum is made in 64 bits to
  // avoid overflow before the range check.
  const qint64 sections = qint64(takeInt(text)) + 1;
  if (sections < 1 || sections > kMaxSections)
    throw EConvertError(QStringLiteral("Невалиден брой секции %1").arg(sections));
  LoadBody(text);
  return int(sections);
}

void TRepForm::SaveHeaderRow(QString& text, const PayslipItems& row) const
{
  // The count is written less one, to match takeCount; an empty row writes "-1|". The row mark
  // follows the last field directly, with no "|" of its own.
  text += QString::number(int(row.size()) - 1) + QLatin1Char('|');
  for (const auto& item : row) {
    text += QString::number(item->kind) + QLatin1Char('|');
    item->SaveToString(text);
  }
  text += PayslipRowMark;
}

void TRepForm::SaveHeader(QString& text) const
{
  text += firmShown ? QStringLiteral("1|") : QStringLiteral("0|");
  text += QString::number(int(headerRows.size()) - 1) + QLatin1Char('|');
  try {
    for (const auto& row : headerRows)
      SaveHeaderRow(text, row);
  } catch (const std::exception&) {
    MessageDlgQor(kHeaderError, mtError, mbOK, 0);
  }
  text += PayslipHeaderMark;
}

void TRepForm::SaveBody(QString& text) const
{
  text += QString::number(int(body.size()) - 1) + QLatin1Char('|');
  for (const auto& item : body) {
    text += QString::number(item->kind) + QLatin1Char('|');
    item->SaveToString(text);
  }
}

QString TRepForm::LayoutText(int sectionsLess1) const
{
  // A failure while writing gives an empty text instead of half a layout.
  try {
    QString text;
    SaveHeader(text);
    text += QString::number(sectionsLess1) + QLatin1Char('|');
    SaveBody(text);
    return text;
  } catch (const std::exception&) {
    return QString();
  }
}

PayslipItems* TRepForm::HeaderRow(int index)
{
  return index >= 0 && index < int(headerRows.size()) ? &headerRows[std::size_t(index)] : nullptr;
}

TComplexDB* TRepForm::HeaderItem(int row, int index)
{
  PayslipItems* r = HeaderRow(row);
  return r && index >= 0 && index < int(r->size()) ? (*r)[std::size_t(index)].get() : nullptr;
}

void TRepForm::InsertHeaderRow(int index, PayslipItems row)
{
  // An index outside the list is moved to its nearest end, so the row is added first or last. All
  // rows are then renumbered, because each item's column must equal its row index.
  index = std::clamp(index, 0, int(headerRows.size()));
  headerRows.insert(headerRows.begin() + index, std::move(row));
  for (int r = 0; r < int(headerRows.size()); ++r)
    for (auto& item : headerRows[std::size_t(r)])
      item->column = r;
}

bool TRepForm::DeleteHeaderRow(int index)
{
  if (!HeaderRow(index))
    return false;
  headerRows.erase(headerRows.begin() + index);
  for (int r = 0; r < int(headerRows.size()); ++r)
    for (auto& item : headerRows[std::size_t(r)])
      item->column = r;
  return true;
}

std::pair<int, int> TRepForm::HeaderInsertPosition(bool /*firmLineShown*/, int itemAlignment, int gridRow) const
{
  // Header rows start at grid row 2. The result is the position in the row and the row's index;
  // with no row there, or an empty one, the position is 0 and the index is passed on unchecked, so
  // it can be negative.
  const int index = gridRow - 2;
  if (index < 0 || index >= int(headerRows.size()) || headerRows[std::size_t(index)].empty())
    return {0, index};
  const PayslipItems& row = headerRows[std::size_t(index)];
  const int last = row.back()->alignment;
  // A left or right item may follow a left or centred one, and a centred item may follow a left or
  // right one. A refused place is reported as -1, -1.
  const bool allowed = itemAlignment < 2 ? (last == 0 || last == 2) : (last == 0 || last == 1);
  if (!allowed)
    return {-1, -1};
  return {int(row.size()), index};
}

std::pair<int, int> TRepForm::BodyInsertPosition(int section) const
{
  if (body.empty())
    return {0, 0};
  const TComplexDB* last = body.back().get();
  // A new item joins the block of the last item, or opens the next block when that last item is a
  // full-width line.
  const int block = last->row + (isFullWidthLine(last) ? 1 : 0);
  int position = 0;
  for (int i = 0; i < int(body.size()); ++i) {
    const TComplexDB* item = body[std::size_t(i)].get();
    // The place is just after the last item that sorts before or equal to the new one. With
    // sections 0, 0, 1 in the block, a new item for section 0 goes to position 2, ahead of the
    // item of section 1.
    if (item->row < block || (item->row == block && item->column <= section))
      position = i + 1;
  }
  return {position, block};
}

bool TRepForm::IsLastBodyItem(const TComplexDB* item) const { return !body.empty() && body.back().get() == item; }

bool TRepForm::HasFullWidthLine() const
{
  return std::any_of(body.begin(), body.end(), [](const auto& item) { return isFullWidthLine(item.get()); });
}

int TRepForm::SectionWidth(int sections) const
{
  if (sections <= 0)
    return 0;
  // Neighbouring sections are 20 pixels apart, so n sections lose n - 1 gaps: a band of 718 with 3
  // sections gives (718 - 40) / 3 = 226.
  return (BandWidth() - sections * 20 + 20) / sections;
}

int TRepForm::MaxSections() const
{
  // One section is the least result, even on a band too narrow for it; more are added while each
  // keeps at least 5 pixels.
  int sections = 1;
  while (sections < kMaxSections && SectionWidth(sections + 1) >= 5)
    ++sections;
  return sections;
}

void TRepForm::SetBodyWidths(int width)
{
  for (auto& item : body)
    item->width = isFullWidthLine(item.get()) ? BandWidth() : width;
}

void TRepForm::ClearLayout()
{
  headerRows.clear();
  body.clear();
}

// --- graphic printing

QString TRepForm::CuttingLine() const
{
  const QorPageFont f = ReportFont();
  const int band = BandWidth();
  // The width of one dot gives a first guess, and the loop below adds dots until the measured line
  // covers the band. The lower limit of 1 prevents a division by zero.
  const int dot = std::max(1, TComplexDB::TextPixels(f, QStringLiteral(".")));
  QString line(std::max(1, band / dot), QLatin1Char('.'));
  while (TComplexDB::TextPixels(f, line) < band)
    line += QLatin1Char('.');
  return line;
}

TRepForm::Band TRepForm::LayoutBand()
{
  // Places and visibility depend on the values of the current record and are stored in the items
  // themselves, so this must run again for each record before the items are drawn.
  Band band;
  const int bandWidth = BandWidth();
  const QorPageFont firmFont = FirmFont();
  band.firmLeft = int(std::trunc(bandWidth / 2.0 - TComplexDB::TextPixels(firmFont, firmName) / 2.0));
  band.firmTop = 0;
  int y = band.firmTop + TComplexDB::LinePixels(firmFont) + 3;

  // The header rows: each item takes an equal share of the band.
  for (auto& row : headerRows) {
    if (row.empty())
      continue;
    const int n = int(row.size());
    int x = 2;
    bool allEmpty = true;
    for (auto& item : row) {
      // The equal share is set before Arrange, and right and centred items then take their left
      // edge from the width the item has after it. Left items go at x, which moves on past each
      // shown item.
      item->width = int(std::trunc(double(bandWidth) / n));
      if (item->IsEmptyValue()) {
        item->HideItem();
        continue;
      }
      allEmpty = false;
      item->ShowItem();
      if (item->alignment == 1) {
        item->Arrange(false);
        item->left = bandWidth - item->width - 3;
      } else if (item->alignment == 2) {
        item->Arrange(false);
        item->left = int(std::trunc(bandWidth / 2.0)) - int(std::trunc(item->width / 2.0));
      } else {
        item->left = x;
      }
      x += item->width + 5;
      item->MoveTo(y, false);
    }
    // A row with nothing to print takes no height, so the next row moves up into its place. The
    // last item's height counts for the whole row.
    if (!allEmpty)
      y += row.back()->height + 1;
  }
  y += 10;

  // The body: sections side by side, blocks one under another.
  int c = y;
  // c is the top of the current block and d the lowest bottom of its finished sections. From 100,
  // three items of height 20 end at 166 and two in the next section end at 144; a full-width line
  // of height 20 then goes at 166, and the next block starts at 188.
  int d = y;
  if (!body.empty()) {
    int section = body.front()->column;
    int block = body.front()->row;
    for (auto& item : body) {
      if (item->column != section || item->row > block) {
        section = item->column;
        block = item->row;
        d = std::max(d, y);
        y = c;
      }
      if (item->IsEmptyValue()) {
        item->HideItem();
        continue;
      }
      item->ShowItem();
      if (isFullWidthLine(item.get())) {
        // The line must lie below the longest section, not just below the one before it. Setting c
        // and d to its lower edge makes every section after it start there.
        y = std::max(y, d);
        c = d = y + item->height + 2;
      }
      item->MoveTo(y, true);
      y += item->height + 2;
    }
  }
  // The last section has not been counted in d yet, so its end is compared here.
  const int e = std::max(d, y);
  // The two dotted lines start 24 and 41 pixels below the content. The height includes the second
  // one, so a page break cannot separate a payslip from its cutting lines.
  band.dotsTop1 = e + 5 + 19;
  band.dotsTop2 = band.dotsTop1 + 17;
  band.height = band.dotsTop2 + TComplexDB::LinePixels(ReportFont()) + 2;
  return band;
}

QorPageDocument TRepForm::Pages(ReportProgress* progress)
{
  QorPageCanvas canvas;
  canvas.setPageSize(page_.PageSize().width(), page_.PageSize().height());
  canvas.setMargins(page_.left, page_.top, page_.right, page_.bottom);
  // Without an open data set the result is a document on which nothing has been printed.
  if (!dataSet_ || !dataSet_->active())
    return canvas.document();
  const QString dots = CuttingLine();
  const int count = dataSet_->recordCount();
  DataSetControlsOff off(*dataSet_);
  const Bookmark place = dataSet_->bookmark();
  if (progress)
    progress->begin(title, !CallContext().IsDirectOutput());
  // Clears a stop request left from an earlier report, which would otherwise end this loop at
  // once. A stop during the loop keeps the payslips drawn so far.
  SetReportStopped(false);
  double y = page_.top;
  int done = 0;
  for (dataSet_->first(); !dataSet_->eof(); dataSet_->next()) {
    if (ReportStopped())
      break;
    const Band band = LayoutBand();
    const double height = QorPageMetrics::pixelsToMm(band.height);
    // A payslip that does not fit in the rest of the page moves whole to a new one. The first is
    // exempt, so a payslip taller than the page does not leave an empty page in front, and 0.001
    // mm absorbs rounding.
    if (done > 0 && y + height > canvas.bottomLimit() + 0.001) {
      canvas.newPage();
      y = page_.top;
    }
    const double x = page_.left;
    if (firmShown) {
      canvas.setFont(FirmFont());
      // The ascent is added because text is set on its baseline while the band gives the top of
      // the line.
      canvas.setY(y + QorPageMetrics::pixelsToMm(band.firmTop) + QorPageMetrics::ascent(FirmFont()));
      canvas.printLeft(firmName, x + QorPageMetrics::pixelsToMm(band.firmLeft));
    }
    for (const auto& row : headerRows)
      for (const auto& item : row)
        item->Draw(canvas, x, y);
    for (const auto& item : body)
      item->Draw(canvas, x, y);
    canvas.setFont(ReportFont());
    for (int top : {band.dotsTop1, band.dotsTop2}) {
      canvas.setY(y + QorPageMetrics::pixelsToMm(top) + QorPageMetrics::ascent(ReportFont()));
      canvas.printLeft(dots, x);
    }
    y += height;
    ++done;
    if (progress && count > 0)
      progress->setPercent(done * 100 / count);
    if (firstPageOnly_)
      break;
  }
  if (progress)
    progress->end();
  if (!place.isNull())
    dataSet_->gotoBookmark(place);
  return canvas.document();
}

// --- text mode

QString TRepForm::HeaderCellText(const TComplexDB& item, int n) const
{
  if (item.kind == TComplexDB::LabelKind)
    return alignIn(static_cast<const TComplexDBLabel&>(item).caption(), n, item.alignment);
  if (item.kind != TComplexDB::TextKind)
    return spaces(n);
  const auto& text = static_cast<const TComplexDBText&>(item);
  const Field* f = dataSet_ ? dataSet_->findField(text.mainField) : nullptr;
  QString v = f ? f->asString().trimmed() : QString();
  // A hidden zero still fills its cell with spaces, so the other cells of the row keep their
  // columns.
  if (f && isNumericType(f->dataType()) && !item.zeros && (f->isNull() || f->asFloat() == 0))
    return spaces(n);
  if (f && Internal::TRepFormImpl::isFloatType(f->dataType()) && !v.isEmpty()) {
    // Brings the stored text to at least two decimals: "12" becomes "12.00" and "12.5" becomes
    // "12.50", while "12.345" stays as it is.
    const qsizetype dot = v.indexOf(QLatin1Char('.'));
    if (dot < 0)
      v += QStringLiteral(".00");
    else if (v.size() - dot - 1 == 1)
      v += QLatin1Char('0');
  }
  const QString caption = item.style ? text.mainCaption.text.trimmed() : QString();
  // When both do not fit, the caption is shortened and the value kept: in 10 characters "Salary"
  // and "125.00" give "Sal 125.00".
  if (!caption.isEmpty() && n < caption.size() + v.size() + 1)
    return (caption.left(std::max<qsizetype>(n - v.size() - 1, 0)) + QLatin1Char(' ') + v).left(n);
  const QString cell = caption.isEmpty() ? v : caption + QLatin1Char(' ') + v;
  return alignIn(cell, n, item.alignment);
}

QString TRepForm::BodyCellText(const TComplexDB& item, int w) const
{
  if (item.kind == TComplexDB::LineKind)
    return QString(std::max(w, 0), QLatin1Char('-'));
  if (item.kind == TComplexDB::LabelKind)
    return alignIn(static_cast<const TComplexDBLabel&>(item).caption(), w, item.alignment);
  const auto& text = static_cast<const TComplexDBText&>(item);
  const Field* f = dataSet_ ? dataSet_->findField(text.mainField) : nullptr;
  // An empty result tells RenderText to skip the item without using up a line, unlike a cell of
  // spaces.
  if (!f)
    return QString();
  const auto valueOf = [](const Field* field) {
    QString v = field ? field->asString() : QString();
    if (field && isNumericType(field->dataType()) && v.trimmed().isEmpty())
      v = QStringLiteral("0");
    return v;
  };
  const auto isZero = [](const Field* field) {
    return field && isNumericType(field->dataType()) && (field->isNull() || field->asFloat() == 0);
  };
  const bool withSecond = item.second && !text.secondCaption.text.isEmpty();
  const Field* s = withSecond && dataSet_ ? dataSet_->findField(text.secondField) : nullptr;
  // With a second value both must be zero for the item to be left out. A second field that is not
  // found does not count as zero, so the item then stays.
  if (isZero(f) && !item.zeros && (!withSecond || isZero(s)))
    return QString();
  if (!item.style)
    // The value as stored, filled to the cell so the sections stay in their columns.
    return alignIn(f->asString(), w, 0);
  // A blank numeric value prints as "0". Float, currency and BCD fields use their own display
  // format instead, with null taken as 0.
  QString value = valueOf(f);
  if (Internal::TRepFormImpl::isFloatType(f->dataType()))
    value = FormatFloat(f->displayFormat, f->isNull() ? 0 : f->asFloat());
  QString caption = text.mainCaption.text;
  if (withSecond) {
    QString second = valueOf(s);
    if (s && Internal::TRepFormImpl::isFloatType(s->dataType()))
      second = FormatFloat(s->displayFormat, s->isNull() ? 0 : s->asFloat());
    caption += QStringLiteral(" (") + text.secondCaption.text + QLatin1Char(' ') + second + QLatin1Char(')');
  }
  QString cell;
  // The value ends at the right edge of the cell and the caption gives way: "Tax" and "15.00" in
  // 20 characters have 12 spaces between them, while "Insurance" in 10 characters becomes "Insu
  // 15.00".
  if (w < caption.size() + value.size() + 1)
    cell = caption.left(std::max<qsizetype>(w - value.size() - 1, 0)) + QLatin1Char(' ') + value;
  else
    cell = caption + spaces(w - caption.size() - value.size()) + value;
  return cell.left(std::max(w, 0));
}

void TRepForm::RenderText(QStringList& out, int linesPerPayslip, const QString& separator, int indent, int width,
                          ReportProgress* progress)
{
  // Lines are appended to out, which is not cleared. The lower limits of 1 keep the division by L
  // below valid.
  const QString sep = separator.isEmpty() ? QStringLiteral(" ") : separator;
  const int L = std::max(linesPerPayslip, 1);
  const int W = std::max(width, 1);
  const QString pad = spaces(indent);
  QString firmLine;
  if (firmShown) {
    // An odd remainder is filled on the right: a name of 15 in 80 gets 32 spaces on each side,
    // which makes 79, and then one more.
    const qsizetype gap = std::max<qsizetype>((W - firmName.size()) / 2, 0);
    firmLine = spaces(gap) + firmName + spaces(gap);
    if (firmLine.size() < W)
      firmLine += QLatin1Char(' ');
    firmLine = pad + firmLine;
  }
  int D = 0;
  for (const auto& item : body)
    D = std::max(D, item->column);
  // D is the highest section in the body and e the step from one section to the next, separator
  // included. Width 80 with D = 2 gives a step of 26: two cells of 25 with one-character
  // separators and a last cell of 28, which takes the remainder.
  const int e = W / (D + 1);
  if (!dataSet_ || !dataSet_->active())
    return;
  if (progress)
    progress->begin(QStringLiteral("Попълване на фишове"), !CallContext().IsDirectOutput());
  DataSetControlsOff off(*dataSet_);
  const Bookmark place = dataSet_->bookmark();
  const int count = dataSet_->recordCount();
  int number = 0;
  for (dataSet_->first(); !dataSet_->eof(); dataSet_->next()) {
    ++number;
    if (progress && count > 0)
      progress->setPercent(number * 100 / count);
    int c = 0;
    if (firmShown) {
      out << firmLine;
      c = 1;
    }
    for (const auto& row : headerRows) {
      const int n = int(row.size());
      if (n == 0)
        continue;
      const int m = W / n;
      QStringList cells;
      // The last cell takes what the division leaves over, and the others give up one character
      // for the space that joins them. Three cells in 80 are 25, 25 and 28 wide.
      for (int i = 0; i < n; ++i)
        cells << HeaderCellText(*row[std::size_t(i)], i == n - 1 ? W - m * (n - 1) : m - 1);
      const QString joined = cells.join(QLatin1Char(' '));
      // A row of blanks only is left out and not counted, so the body moves up.
      if (!joined.trimmed().isEmpty()) {
        out << pad + joined;
        ++c;
      }
    }
    QStringList lines;
    // For each section, the index of the line that takes its next item. A new block sets them all
    // to the end of the list, so that its sections start side by side below everything written so
    // far.
    std::vector<int> next(std::size_t(D + 1), 0);
    int blockInHand = 0;
    for (const auto& item : body) {
      if (item->row > blockInHand) {
        std::fill(next.begin(), next.end(), int(lines.size()));
        blockInHand = item->row;
      }
      const int s = std::clamp(item->column, 0, D);
      const QString cell = BodyCellText(*item, s == D ? W - D * e : e - 1);
      if (cell.isEmpty())
        continue;
      if (isFullWidthLine(item.get())) {
        // The positions in next stay as they are, so items meant to stand below the line must
        // belong to a higher block.
        lines << QString(W, QLatin1Char('-'));
        ++c;
        continue;
      }
      std::size_t at = std::size_t(next[std::size_t(s)]);
      if (at >= std::size_t(lines.size())) {
        QString fresh;
        // This section is longer than those already written, so a new line is opened with blank
        // cells and separators for the sections on its left.
        for (int left = 0; left < s; ++left)
          fresh += spaces(e - 1) + sep;
        lines << fresh;
        ++c;
        at = std::size_t(lines.size() - 1);
      }
      lines[qsizetype(at)] += cell;
      if (s != D)
        lines[qsizetype(at)] += sep;
      next[std::size_t(s)] = int(at) + 1;
    }
    for (const QString& line : lines)
      out << pad + line;
    // Whole blocks of L lines (a payslip without lines takes one block).
    const int empty = L * ((c - 1) / L + 1) - c;
    // With L = 30, a payslip of 42 lines gets 18 empty ones to reach 60, and one of exactly 30
    // gets none, so the next payslip starts on a block boundary.
    for (int i = 0; i < empty; ++i)
      out << QString();
  }
  if (progress)
    progress->end();
  if (!place.isNull())
    dataSet_->gotoBookmark(place);
}
