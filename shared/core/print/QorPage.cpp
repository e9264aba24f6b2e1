#include "QorPage.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace Internal::QorPageImpl {

// Text is measured on an image of this resolution (dots per inch).
constexpr double kMeasureDpi = 1200.0;
constexpr double kMmPerInch = 25.4;
constexpr double kBoxWidth = 5.0;

const QImage& measureDevice()
{
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    const int dpm = qRound(kMeasureDpi / kMmPerInch * 1000.0);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
  }();
  return device;
}

double toMm(double measurePixels) { return measurePixels * kMmPerInch / kMeasureDpi; }

// Measuring is the page layer's hot path (every word of a report is
// measured, often more than once): the metrics of each font and the widths
// of the texts measured in it are kept per thread. The caches are never
// freed, so nothing of the font system is released after the application.
struct FontMeasure {
  explicit FontMeasure(const QFont& font)
      : metrics(font, &measureDevice()), ascent(metrics.ascent()), descent(metrics.descent()),
        lineSpacing(metrics.lineSpacing()), fixedPitch(QFontInfo(font).fixedPitch())
  {
  }
  QFontMetricsF metrics;
  // Measuring pixels; a table asks for the line's height at every cell.
  double ascent;
  double descent;
  double lineSpacing;
  QHash<QString, double> widths; // measuring pixels
  // The texts measured last and their advances: a word is measured when its
  // line is laid out, when it is printed and when the page records it. A
  // kept copy holds the characters, so a text at the same characters'
  // address and of the same length is the same text (a copy that changes
  // gets characters of its own).
  static constexpr std::size_t kRecent = 4;
  std::array<QString, kRecent> recentTexts;
  std::array<double, kRecent> recentAdvances{};
  std::size_t recentNext = 0;

  // The advance of the text when it is one of the recent ones, else -1.
  double recentAdvance(const QString& text) const
  {
    for (std::size_t i = 0; i < kRecent; ++i) {
      if (text.constData() == recentTexts[i].constData() && text.size() == recentTexts[i].size()) {
        return recentAdvances[i];
      }
    }
    return -1;
  }

  double remember(const QString& text, double advance)
  {
    recentTexts[recentNext] = text;
    recentAdvances[recentNext] = advance;
    recentNext = (recentNext + 1) % kRecent;
    return advance;
  }
  // Measuring a text in full (shaping it) costs some microseconds, and a
  // report's numbers are nearly all different texts. In a font of fixed
  // pitch nothing moves two characters against each other, so a text is the
  // sum of its characters' advances unless two neighbours are drawn as one
  // glyph: each character and each pair of neighbours is measured in full
  // once and the pair compared with the sum of its two. Advances are whole
  // 64ths of a pixel, so the sum of a text of checked pairs is exact: the
  // same number as its full measuring.
  bool fixedPitch;
  std::vector<double> charAdvances;    // by summedIndex; < 0: not measured yet
  std::vector<std::uint8_t> pairState; // 0: not measured, 1: sums, 2: does not

  double charAdvance(int index)
  {
    double& advance = charAdvances[std::size_t(index)];
    if (advance < 0) {
      advance = metrics.horizontalAdvance(QString(QorPageMetrics::summedCharacter(index)));
    }
    return advance;
  }

  bool pairSums(int first, int second)
  {
    std::uint8_t& state = pairState[std::size_t(first * QorPageMetrics::kSummedCount + second)];
    if (state == 0) {
      const QChar pair[2] = {QorPageMetrics::summedCharacter(first), QorPageMetrics::summedCharacter(second)};
      state = metrics.horizontalAdvance(QString(pair, 2)) == charAdvance(first) + charAdvance(second) ? 1 : 2;
    }
    return state == 1;
  }

  // The text's advance as the sum of its characters', or -1 when it cannot
  // be summed (QorPageMetrics::summable, or a pair that is not the sum of
  // its two).
  double summedAdvance(const QString& text)
  {
    using QorPageMetrics::kSummedCount;
    using QorPageMetrics::summedIndex;
    if (!QorPageMetrics::summable(text, fixedPitch)) {
      return -1;
    }
    if (charAdvances.empty()) {
      charAdvances.assign(kSummedCount, -1.0);
      pairState.assign(std::size_t(kSummedCount) * kSummedCount, 0);
    }
    double sum = 0;
    int before = -1;
    for (const QChar c : text) {
      const int index = summedIndex(c.unicode());
      if (index < 0 || (before >= 0 && !pairSums(before, index))) {
        return -1;
      }
      sum += charAdvance(index);
      before = index;
    }
    return sum;
  }
};

// The font measured last on this thread and its metrics.
struct LastMeasure {
  QorPageFont font;
  FontMeasure* measure = nullptr;
};

FontMeasure& measureOf(const QorPageFont& font)
{
  thread_local LastMeasure lastMeasure;
  QorPageFont& lastFont = lastMeasure.font;
  FontMeasure*& last = lastMeasure.measure;
  // The family is compared by its characters' address first: a report
  // passes the same family text for every cell.
  const bool sameAddress =
      font.family.constData() == lastFont.family.constData() && font.family.size() == lastFont.family.size();
  if (last && (sameAddress || font.family == lastFont.family) && font.size == lastFont.size &&
      font.bold == lastFont.bold && font.italic == lastFont.italic && font.underline == lastFont.underline &&
      font.strikeOut == lastFont.strikeOut) {
    // The same family in another text (a form's own copy of it): kept, so
    // that the calls after this one compare addresses.
    if (!sameAddress && font.family.data_ptr().isMutable()) {
      lastFont.family = font.family;
    }
    return *last;
  }
  thread_local auto* cache = new QHash<QString, FontMeasure*>();
  const QString key = QStringLiteral("%1|%2|%3%4%5%6")
                          .arg(font.family)
                          .arg(font.size, 0, 'g', 17)
                          .arg(int(font.bold))
                          .arg(int(font.italic))
                          .arg(int(font.underline))
                          .arg(int(font.strikeOut));
  FontMeasure*& slot = (*cache)[key];
  if (!slot) {
    slot = new FontMeasure(QorPageMetrics::qfont(font));
  }
  lastFont = font;
  // The family may be a literal of a library that is unloaded later: the
  // kept copy owns its characters (an allocated text shares them, and holds
  // them while it is kept).
  if (!font.family.data_ptr().isMutable()) {
    lastFont.family = QString(font.family.constData(), font.family.size());
  }
  last = slot;
  return *last;
}

double advance(const QorPageFont& font, const QString& text)
{
  FontMeasure& measure = measureOf(font);
  // Only an allocated text: a literal's characters may belong to a library
  // that is unloaded later.
  const bool allocated = text.data_ptr().isMutable();
  if (allocated) {
    const double recent = measure.recentAdvance(text);
    if (recent >= 0) {
      return recent;
    }
  }
  const auto remember = [&](double width) { return allocated ? measure.remember(text, width) : width; };
  const double summed = measure.summedAdvance(text);
  if (summed >= 0) {
    return remember(summed);
  }
  const auto found = measure.widths.constFind(text);
  if (found != measure.widths.constEnd()) {
    return remember(*found);
  }
  if (measure.widths.size() > 100000) {
    measure.widths.clear();
  }
  const double width = measure.metrics.horizontalAdvance(text);
  // The key owns its characters: a text may be a literal of a library that
  // is unloaded while the cache lives on. A literal has no allocated data and
  // is copied; an allocated text (the recorded page keeps it too) is shared.
  measure.widths.insert(allocated ? text : QString(text.constData(), text.size()), width);
  return remember(width);
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings (a premature end of data, a corrupt segment) fail the decoding
// too: half a picture is not drawn.
void jpegMessage(j_common_ptr info, int level)
{
  if (level < 0) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
  }
}

void jpegSilent(j_common_ptr) {}

} // namespace Internal::QorPageImpl

double QorPagePen::widthMm() const
{
  return width <= 1 ? 0.0 : width * Internal::QorPageImpl::kMmPerInch / 600.0;
}

QColor QorPagePen::drawnColor() const
{
  switch (mode) {
  case Black:
    return Qt::black;
  case White:
    return Qt::white;
  case NoOp:
    return {};
  case NotCopy:
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
  default:
    return color;
  }
}

void QorPageSetPenStyle(QorPagePen& pen, int style)
{
  static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                        Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
  pen.style = style >= 0 && style <= 6 ? styles[style] : Qt::SolidLine;
  pen.insideFrame = style == 6;
}

Qt::BrushStyle QorPageBrushStyle(int style)
{
  static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,   Qt::VerPattern,
                                          Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return style >= 0 && style <= 7 ? styles[style] : Qt::SolidPattern;
}

const QorPageOp::Style& QorPageOp::defaultStyle()
{
  static const Style style;
  return style;
}

QorPageOp::Style& QorPageOp::edit()
{
  if (!style_) {
    style_ = new Style;
  }
  // Non-const access copies a part other operations share.
  return *style_;
}

double QorPageOp::left() const
{
  if (kind != Kind::Text) {
    return 0.0;
  }
  // As the canvas places a text of this advance at its anchor.
  switch (align) {
  case QorTextAlign::Center:
    return x - a_ / 2;
  case QorTextAlign::Right:
    return x - a_;
  default:
    return x;
  }
}

QRectF QorPageOp::rect() const
{
  switch (kind) {
  case Kind::Box:
  case Kind::Image:
  case Kind::Ellipse:
  case Kind::RoundRect:
    return QRectF(x, y, a_, b_);
  default:
    return QRectF();
  }
}

void QorPageOp::setRect(const QRectF& rect)
{
  x = rect.x();
  y = rect.y();
  a_ = rect.width();
  b_ = rect.height();
}

QList<QorPageOp> QorPageData::texts() const
{
  QList<QorPageOp> out;
  for (const QorPageOp& op : ops) {
    if (op.kind == QorPageOp::Kind::Text) {
      out.append(op);
    }
  }
  return out;
}

QList<QorPageOp> QorPageData::boxes() const
{
  QList<QorPageOp> out;
  for (const QorPageOp& op : ops) {
    if (op.kind == QorPageOp::Kind::Box) {
      out.append(op);
    }
  }
  return out;
}

QString QorPageMetrics::resolvedFamily(const QString& family)
{
  const QString key = family.trimmed().toLower();
  if (key == QLatin1String("times new roman")) {
    return QStringLiteral("Liberation Serif");
  }
  if (key == QLatin1String("courier new") || key == QLatin1String("courier new cyr")) {
    return QStringLiteral("Liberation Mono");
  }
  if (key == QLatin1String("arial")) {
    return QStringLiteral("Liberation Sans");
  }
  return family;
}

QFont QorPageMetrics::qfont(const QorPageFont& font)
{
  static const bool substituted = [] {
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Courier New Cyr"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    return true;
  }();
  Q_UNUSED(substituted);
  QFont f(resolvedFamily(font.family));
  f.setPointSizeF(font.size > 0 ? font.size : 10.0);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::ForceOutline);
  return f;
}

bool QorPageMetrics::summable(const QString& text, bool fixedPitch)
{
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (fixedPitch ? summedIndex(u) < 0
                   : u < 0x20 || u >= 0x7F || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
      return false;
    }
  }
  return true;
}

double QorPageMetrics::pixelsToMm(double pixels) { return pixels * Internal::QorPageImpl::kMmPerInch / 96.0; }

double QorPageMetrics::mmToPixels(double mm) { return mm * 96.0 / Internal::QorPageImpl::kMmPerInch; }

double QorPageMetrics::textWidth(const QorPageFont& font, const QString& text)
{
  using namespace Internal::QorPageImpl;
  return text.isEmpty() ? 0.0 : toMm(advance(font, text));
}

double QorPageMetrics::ascent(const QorPageFont& font)
{
  return Internal::QorPageImpl::toMm(Internal::QorPageImpl::measureOf(font).ascent);
}

double QorPageMetrics::descent(const QorPageFont& font)
{
  return Internal::QorPageImpl::toMm(Internal::QorPageImpl::measureOf(font).descent);
}

double QorPageMetrics::lineHeight(const QorPageFont& font)
{
  return Internal::QorPageImpl::toMm(Internal::QorPageImpl::measureOf(font).lineSpacing);
}

QList<std::pair<QString, double>> QorPageMetrics::blockWords(const QorPageFont& font, const QString& text, double x,
                                                             double width)
{
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QList<std::pair<QString, double>> out;
  if (words.isEmpty()) {
    return out;
  }
  // Blanks before the first word and after the last keep their width: only
  // the gaps between words are spread, so a text printed right after the
  // block does not run into its last word.
  qsizetype leading = 0;
  while (text.at(leading) == QLatin1Char(' ')) {
    ++leading;
  }
  qsizetype trailing = 0;
  while (text.at(text.size() - 1 - trailing) == QLatin1Char(' ')) {
    ++trailing;
  }
  const double blank = textWidth(font, QStringLiteral(" "));
  x += blank * double(leading);
  width -= blank * double(leading + trailing);
  if (words.size() == 1) {
    out.append({words.first(), x});
    return out;
  }
  double total = 0;
  QList<double> widths;
  for (const QString& w : words) {
    widths.append(textWidth(font, w));
    total += widths.last();
  }
  const double gap = (width - total) / double(words.size() - 1);
  double pos = x;
  for (int i = 0; i < words.size(); ++i) {
    out.append({words[i], pos});
    pos += widths[i] + gap;
  }
  return out;
}

QorPageCanvas::QorPageCanvas() { document_.pages.append(QorPageData()); }

template <typename Same, typename Fill>
QorPageOp& QorPageCanvas::record(QorPageOp::Kind kind, const Same& same, const Fill& fill)
{
  // The style parts made last for this kind, the latest first: a report
  // draws its texts in few fonts and its cells in few frames, so nearly
  // every operation finds its part here and costs no memory of its own.
  auto& recent = recentStyles_[std::size_t(kind)];
  std::size_t found = recent.size();
  // Read through constData: the non-const access of a shared part copies it.
  for (std::size_t i = 0; i < recent.size() && recent[i].constData(); ++i) {
    if (same(*recent[i].constData())) {
      found = i;
      break;
    }
  }
  if (found == recent.size()) {
    found = recent.size() - 1;
    recent[found] = new QorPageOp::Style;
    fill(*recent[found]);
  }
  std::rotate(recent.begin(), recent.begin() + found, recent.begin() + found + 1);
  QorPageOp& op = current().ops.emplaceBack();
  op.kind = kind;
  op.setStyle(recent.front());
  return op;
}

void QorPageCanvas::setPageSize(double widthMm, double heightMm) { current().size = QSizeF(widthMm, heightMm); }

void QorPageCanvas::setMargins(double left, double top, double right, double bottom)
{
  const bool atStart = current().ops.isEmpty() && x_ == current().margins.left() && y_ == current().margins.top();
  current().margins = QMarginsF(left, top, right, bottom);
  if (atStart) {
    if (atLineTop_) {
      gotoLineTop(left, top);
    } else {
      gotoXY(left, top);
    }
  }
}

void QorPageCanvas::setScale(double xPercent, double yPercent)
{
  current().scaleX = xPercent;
  current().scaleY = yPercent;
}

bool QorPageCanvas::setPaper(const QString& name)
{
  const QString wanted = name.trimmed();
  for (int id = 0; id < QPageSize::LastPageSize; ++id) {
    const auto pageId = static_cast<QPageSize::PageSizeId>(id);
    if (pageId == QPageSize::Custom || QPageSize::name(pageId).compare(wanted, Qt::CaseInsensitive) != 0)
      continue;
    const QSizeF size = QPageSize::size(pageId, QPageSize::Millimeter);
    const bool landscape = orientation() == QPageLayout::Landscape;
    setPageSize(landscape ? size.height() : size.width(), landscape ? size.width() : size.height());
    return true;
  }
  return false;
}

QPageLayout::Orientation QorPageCanvas::orientation() const
{
  return page().size.width() > page().size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void QorPageCanvas::setOrientation(QPageLayout::Orientation orientation)
{
  if (orientation != this->orientation())
    setPageSize(page().size.height(), page().size.width());
}

void QorPageCanvas::fire(const std::function<void()>& event)
{
  if (!event || inEvent_)
    return;
  inEvent_ = true;
  try {
    event();
  } catch (...) {
    inEvent_ = false;
    throw;
  }
  inEvent_ = false;
}

void QorPageCanvas::beginPages()
{
  fire(onNewPage);
  fire(onPageHeader);
}

void QorPageCanvas::endPages() { fire(onPageFooter); }

void QorPageCanvas::newPage()
{
  fire(onPageFooter);
  // A page given room for a larger page before it keeps only what it holds.
  if (current().ops.capacity() > 2 * current().ops.size() + 64) {
    current().ops.squeeze();
  }
  QorPageData next;
  next.size = page().size;
  next.margins = page().margins;
  next.scaleX = page().scaleX;
  next.scaleY = page().scaleY;
  // The pages of a report are much alike: the next one gets room for as many
  // operations as this one holds and a few more (a page may hold a text or
  // two more than the one before it), so it does not grow and move them all.
  next.ops.reserve(page().ops.size() + 16);
  document_.pages.append(std::move(next));
  if (document_.file) {
    document_.file->append(document_.pages.first());
    document_.pages.removeFirst();
  }
  gotoLineTop(page().margins.left(), page().margins.top());
  tabIndex_ = -1;
  fire(onNewPage);
  fire(onPageHeader);
}

void QorPageCanvas::setFont(const QString& family, double size)
{
  font_ = QorPageFont();
  font_.family = family;
  font_.size = size;
}

double QorPageCanvas::textWidth(const QString& text) const { return QorPageMetrics::textWidth(font_, text); }
double QorPageCanvas::lineHeight() const
{
  return fixedLineHeight_ > 0 ? fixedLineHeight_ : QorPageMetrics::lineHeight(font_);
}
double QorPageCanvas::ascent() const { return QorPageMetrics::ascent(font_); }
double QorPageCanvas::descent() const { return QorPageMetrics::descent(font_); }

void QorPageCanvas::addText(const QString& text, QorTextAlign align, double anchor, double width)
{
  addMeasuredText(text, align, anchor, width, align == QorTextAlign::Block ? width : textWidth(text));
}

void QorPageCanvas::addMeasuredText(const QString& text, QorTextAlign align, double anchor, double width, double w)
{
  double left = anchor;
  switch (align) {
  case QorTextAlign::Left:
  case QorTextAlign::Block:
    break;
  case QorTextAlign::Center:
    left = anchor - w / 2;
    break;
  case QorTextAlign::Right:
    left = anchor - w;
    break;
  }
  x_ = left + w;
  // The first text of a line at a page's or band's top fixes its baseline.
  y_ = y();
  atLineTop_ = false;
  if (text.isEmpty()) {
    return;
  }
  // The text is held before the page's list may grow: it can be one of its own.
  const QString kept = text;
  QorPageOp& op = record(QorPageOp::Kind::Text, [this](const QorPageOp::Style& s) { return s.font == font_; },
                         [this](QorPageOp::Style& s) { s.font = font_; });
  op.text = kept;
  op.align = align;
  op.x = anchor;
  op.y = y_;
  op.setWidth(width);
  op.setAdvance(w);
}

void QorPageCanvas::printLeft(const QString& text, double x) { addText(text, QorTextAlign::Left, x, 0); }
void QorPageCanvas::printLeftMeasured(const QString& text, double x, double advance)
{
  addMeasuredText(text, QorTextAlign::Left, x, 0, advance);
}
void QorPageCanvas::printCenter(const QString& text, double x) { addText(text, QorTextAlign::Center, x, 0); }
void QorPageCanvas::printRight(const QString& text, double x) { addText(text, QorTextAlign::Right, x, 0); }

void QorPageCanvas::printBlock(const QString& text, double x, double width)
{
  addText(text, QorTextAlign::Block, x, width);
}

void QorPageCanvas::lineDown()
{
  x_ = leftMargin();
  y_ = y() + lineHeight();
  atLineTop_ = false;
  tabIndex_ = -1;
}

void QorPageCanvas::line(double x1, double y1, double x2, double y2)
{
  QorPageOp& op = record(QorPageOp::Kind::Line, [this](const QorPageOp::Style& s) { return s.pen == pen_; },
                         [this](QorPageOp::Style& s) { s.pen = pen_; });
  op.x = x1;
  op.y = y1;
  op.setEnd(x2, y2);
  penX_ = x2;
  penY_ = y2;
}

void QorPageCanvas::lineTo(double x, double y) { line(penX_, penY_, x, y); }

void QorPageCanvas::rectangle(double x1, double y1, double x2, double y2)
{
  box(QRectF(QPointF(x1, y1), QPointF(x2, y2)), {pen_, pen_, pen_, pen_});
}

void QorPageCanvas::ellipse(double x1, double y1, double x2, double y2)
{
  QorPageOp& op = record(
      QorPageOp::Kind::Ellipse, [this](const QorPageOp::Style& s) { return s.pen == pen_ && s.brush == brush_; },
      [this](QorPageOp::Style& s) {
        s.pen = pen_;
        s.brush = brush_;
      });
  op.setRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
}

void QorPageCanvas::roundRect(double x1, double y1, double x2, double y2, double radiusX, double radiusY)
{
  const double rx = qMax(0.0, radiusX);
  const double ry = qMax(0.0, radiusY);
  QorPageOp& op = record(
      QorPageOp::Kind::RoundRect,
      [&](const QorPageOp::Style& s) { return s.pen == pen_ && s.brush == brush_ && s.radiusX == rx && s.radiusY == ry; },
      [&](QorPageOp::Style& s) {
        s.pen = pen_;
        s.brush = brush_;
        s.radiusX = rx;
        s.radiusY = ry;
      });
  op.setRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
}

QColor QorPageShadeFill(const QColor& color, int shade)
{
  const double part = qBound(0, shade, 100) / 100.0;
  const auto mix = [part](int channel) { return qBound(0, qRound(255.0 + (channel - 255) * part), 255); };
  return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

void QorPageCanvas::box(const QRectF& rect, const std::array<std::optional<QorPagePen>, 4>& sides, int shade,
                        const QColor& shadeColor)
{
  // The arguments are held before the page's list may grow: they can be an
  // operation's own.
  const QRectF normalized = rect.normalized();
  const QorPageOp::Sides kept = sides;
  const QColor keptShade = shadeColor;
  QorPageOp& op = record(
      QorPageOp::Kind::Box,
      [&](const QorPageOp::Style& s) {
        return s.sides == kept && s.shade == shade && s.brush == brush_ && s.shadeColor == keptShade;
      },
      [&](QorPageOp::Style& s) {
        s.brush = brush_;
        s.shade = shade;
        s.shadeColor = keptShade;
        s.sides = kept;
      });
  op.setRect(normalized);
}

void QorPageCanvas::clearTabs()
{
  tabs_.clear();
  tabLefts_.clear();
  tabIndex_ = -1;
}

void QorPageCanvas::addTab(const QorPageTab& tab)
{
  double left = tab.pos;
  if (tab.afterPrevious) {
    left = tabs_.isEmpty() ? x_ : tabLefts_.last() + tabs_.last().width;
  }
  tabs_.append(tab);
  tabLefts_.append(left);
}

bool QorPageCanvas::tab(int leftWidth, int rightWidth, int topWidth, int bottomWidth)
{
  if (tabIndex_ + 1 >= tabs_.size()) {
    return false;
  }
  ++tabIndex_;
  const QorPageTab& t = tabs_[tabIndex_];
  const double left = tabLefts_[tabIndex_];
  const double top = lineTop();
  const QRectF cell(left, top, t.width, lineHeight());
  const QorPagePen& cellPen = t.pen ? *t.pen : pen_;
  const auto sidePen = [&](int width, int flag) -> std::optional<QorPagePen> {
    if (width < 0) {
      return (t.sides & flag) ? std::optional<QorPagePen>(cellPen) : std::nullopt;
    }
    if (width == 0) {
      return std::nullopt;
    }
    return QorPagePen{cellPen.color, Qt::SolidLine, width};
  };
  std::array<std::optional<QorPagePen>, 4> sides{
      sidePen(leftWidth, QorPageTab::LeftSide), sidePen(topWidth, QorPageTab::TopSide),
      sidePen(rightWidth, QorPageTab::RightSide), sidePen(bottomWidth, QorPageTab::BottomSide)};
  const QorPageBrush kept = brush_;
  brush_ = QorPageBrush();
  box(cell, sides, t.shade, t.shadeColor);
  brush_ = kept;
  x_ = left;
  return true;
}

void QorPageCanvas::printTab(const QString& text)
{
  if (tabIndex_ < 0 || tabIndex_ >= tabs_.size()) {
    print(text);
    return;
  }
  const QorPageTab& t = tabs_[tabIndex_];
  const double left = tabLefts_[tabIndex_];
  switch (t.justify) {
  case QorTextAlign::Center:
    printCenter(text, left + t.width / 2);
    break;
  case QorTextAlign::Right:
    printRight(text, left + t.width - t.margin);
    break;
  case QorTextAlign::Block:
    printBlock(text, left + t.margin, t.width - 2 * t.margin);
    break;
  default:
    printLeft(text, left + t.margin);
    break;
  }
  x_ = left + t.width;
}

void QorPageCanvas::printNextTab(const QString& text, int leftWidth, int rightWidth, int topWidth, int bottomWidth)
{
  if (tab(leftWidth, rightWidth, topWidth, bottomWidth)) {
    printTab(text);
  }
}

bool QorPageCanvas::stretchDrawJpeg(const QByteArray& jpeg, const QRectF& rect)
{
  const QImage image = QorDecodeJpeg(jpeg);
  if (image.isNull()) {
    return false;
  }
  stretchDraw(image, rect);
  return true;
}

void QorPageCanvas::stretchDraw(const QImage& image, const QRectF& rect)
{
  if (image.isNull()) {
    return;
  }
  // The same picture drawn again (a logo on every page) shares its part.
  const QImage kept = image;
  QorPageOp& op = record(
      QorPageOp::Kind::Image, [&](const QorPageOp::Style& s) { return s.image.cacheKey() == kept.cacheKey(); },
      [&](QorPageOp::Style& s) { s.image = kept; });
  op.setRect(rect.normalized());
}

namespace Internal::QorPageImpl {
// The page font of a run: the document's default font fills what the
// format leaves open.
QorPageFont pageFontOf(const QTextCharFormat& format, const QFont& base)
{
  QorPageFont font;
  const QStringList families = format.fontFamilies().toStringList();
  font.family = families.isEmpty() || families.first().isEmpty() ? base.family() : families.first();
  font.size = format.fontPointSize() > 0 ? format.fontPointSize() : (base.pointSizeF() > 0 ? base.pointSizeF() : 10);
  font.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold : base.bold();
  font.italic = format.fontItalic();
  font.underline = format.fontUnderline();
  font.strikeOut = format.fontStrikeOut();
  if (format.foreground().style() != Qt::NoBrush)
    font.color = format.foreground().color();
  return font;
}
} // namespace Internal::QorPageImpl

void QorPageCanvas::printRichText(const QTextDocument& document, double width)
{
  using Internal::QorPageImpl::pageFontOf;
  struct Piece {
    QString text;
    QorPageFont font;
    double width = 0;
    double trailing = 0; // of the blanks at its end
  };
  const QorPageFont kept = font_;
  const double left = x_;
  double top = y_; // top of the next line
  atLineTop_ = false;
  const QFont base = document.defaultFont();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    std::vector<Piece> pieces;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid())
        continue;
      const QorPageFont font = pageFontOf(fragment.charFormat(), base);
      QString text = fragment.text();
      text.replace(QLatin1Char('\t'), QLatin1String("    "));
      text.replace(QChar::LineSeparator, QLatin1Char(' '));
      text.replace(QChar::Nbsp, QLatin1Char(' '));
      qsizetype i = 0;
      while (i < text.size()) {
        qsizetype j = i;
        while (j < text.size() && text.at(j) != QLatin1Char(' '))
          ++j;
        const qsizetype wordEnd = j;
        while (j < text.size() && text.at(j) == QLatin1Char(' '))
          ++j;
        Piece piece;
        piece.text = text.mid(i, j - i);
        piece.font = font;
        piece.width = QorPageMetrics::textWidth(font, piece.text);
        piece.trailing = piece.width - QorPageMetrics::textWidth(font, text.mid(i, wordEnd - i));
        pieces.push_back(std::move(piece));
        i = j;
      }
    }
    const QorPageFont blockFont = pageFontOf(block.charFormat(), base);
    const Qt::Alignment alignment = block.blockFormat().alignment();
    std::size_t next = 0;
    do {
      // One line: as many pieces as fit (at least one).
      std::size_t end = next;
      double used = 0;
      while (end < pieces.size() && (end == next || used + pieces[end].width - pieces[end].trailing <= width)) {
        used += pieces[end].width;
        ++end;
      }
      double height = 0, ascent = 0;
      if (end == next) {
        height = QorPageMetrics::lineHeight(blockFont);
        ascent = QorPageMetrics::ascent(blockFont);
      }
      for (std::size_t k = next; k < end; ++k) {
        height = std::max(height, QorPageMetrics::lineHeight(pieces[k].font));
        ascent = std::max(ascent, QorPageMetrics::ascent(pieces[k].font));
      }
      if (top + height > bottomLimit() && top > page().margins.top() + 0.001) {
        newPage();
        top = y_;
        atLineTop_ = false;
      }
      const double lineWidth = end > next ? used - pieces[end - 1].trailing : 0;
      double x = left;
      if (alignment & Qt::AlignRight)
        x += width - lineWidth;
      else if (alignment & Qt::AlignHCenter)
        x += (width - lineWidth) / 2;
      y_ = top + ascent;
      for (std::size_t k = next; k < end;) {
        // Neighbouring pieces of one font make one text.
        QString text = pieces[k].text;
        double w = pieces[k].width;
        std::size_t m = k + 1;
        for (; m < end && pieces[m].font == pieces[k].font; ++m) {
          text += pieces[m].text;
          w += pieces[m].width;
        }
        font_ = pieces[k].font;
        if (!text.trimmed().isEmpty())
          addText(text, QorTextAlign::Left, x, 0);
        x += w;
        k = m;
      }
      top += height;
      next = end;
    } while (next < pieces.size());
  }
  font_ = kept;
  x_ = left;
  y_ = top;
}

void QorPageCanvas::printCharBoxes(const QString& text, double x)
{
  using Internal::QorPageImpl::kBoxWidth;
  const double top = lineTop();
  const double height = lineHeight();
  for (int i = 0; i < text.size(); ++i) {
    const double left = x + kBoxWidth * i;
    box(QRectF(left, top, kBoxWidth, height), {pen_, pen_, pen_, pen_});
    const QString ch = text.mid(i, 1);
    if (ch != QLatin1String(" ")) {
      printCenter(ch, left + kBoxWidth / 2);
    }
  }
  x_ = x + kBoxWidth * text.size();
}

void QorPageCanvas::printTickBox(bool flag, double x)
{
  printCharBoxes(flag ? QStringLiteral("X") : QStringLiteral(" "), x);
}

QImage QorDecodeJpeg(const QByteArray& bytes)
{
  using namespace Internal::QorPageImpl;
  if (bytes.isEmpty()) {
    return {};
  }
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = jpegFail;
  error.mgr.emit_message = jpegMessage;
  error.mgr.output_message = jpegSilent;
  // The image lives outside the jump so a failure frees nothing twice.
  QImage* image = new QImage();
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    delete image;
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  // The size a header claims is checked before anything is allocated for it.
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kQorJpegMaxSide) ||
      info.image_height > unsigned(kQorJpegMaxSide) ||
      qint64(info.image_width) * qint64(info.image_height) > kQorJpegMaxPixels) {
    jpeg_destroy_decompress(&info);
    delete image;
    return {};
  }
  jpeg_start_decompress(&info);
  *image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
  if (image->isNull() || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    delete image;
    return {};
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image->scanLine(int(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  QImage out = *image;
  delete image;
  return out;
}
