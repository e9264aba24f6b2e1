#include "QorPageRender.h"

#include "GlobalUFiles.h"

#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <optional>
#include <vector>

namespace Internal::QorPageRenderImpl {

constexpr double kMmPerInch = 25.4;
constexpr int kPdfDpi = 1200;

QPen qpen(const QorPagePen& pen, double pixelsPerMm)
{
  const QColor color = pen.drawnColor();
  if (!color.isValid())
    return QPen(Qt::NoPen);
  QPen p(color);
  p.setStyle(pen.style);
  p.setWidthF(pen.widthMm() * pixelsPerMm); // 0: a cosmetic hairline
  p.setCapStyle(Qt::SquareCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}

QPageLayout layoutFor(const QSizeF& sizeMm)
{
  if (sizeMm.width() > sizeMm.height()) {
    return QPageLayout(QPageSize(QSizeF(sizeMm.height(), sizeMm.width()), QPageSize::Millimeter),
                       QPageLayout::Landscape, QMarginsF());
  }
  return QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
}

// What the painter was last given while a page is drawn: a page of a table
// report alternates a cell's frame and its text hundreds of times, and every
// change of pen, font or transformation costs the PDF writer a graphics state
// of its own. The frames' hairline and the texts' pen are the same pen when
// they share a colour (a text is filled with its pen's colour whatever its
// width), and a font is made and set only when it differs from the last one.
class PageDrawing {
public:
  PageDrawing(QPainter& painter, double pixelsPerMm) : painter_(painter), pixelsPerMm_(pixelsPerMm) {}

  void setPen(const QPen& pen)
  {
    pagePenSet_ = false;
    if (!penSet_ || pen != pen_) {
      pen_ = pen;
      penSet_ = true;
      painter_.setPen(pen);
    }
  }
  // The page pen last given is not made into a QPen again.
  void setPen(const QorPagePen& pen)
  {
    if (pagePenSet_ && pen == pagePen_)
      return;
    setPen(qpen(pen, pixelsPerMm_));
    pagePen_ = pen;
    pagePenSet_ = true;
  }
  // As QPainter::setPen(QColor): an invalid colour draws black.
  void setTextPen(const QColor& color)
  {
    setPen(QorPagePen{color.isValid() ? color : QColor(Qt::black), Qt::SolidLine, 0});
  }
  // True when the painter was given the font.
  bool setFont(const QorPageFont& font)
  {
    if (fontSet_ && font == font_)
      return false;
    font_ = font;
    fontSet_ = true;
    painter_.setFont(QorPageMetrics::qfont(font));
    return true;
  }

private:
  QPainter& painter_;
  double pixelsPerMm_;
  QPen pen_;
  bool penSet_ = false;
  QorPagePen pagePen_;
  bool pagePenSet_ = false;
  QorPageFont font_;
  bool fontSet_ = false;
};

// The glyphs of the texts a PDF draws in one font, on the PDF writer's
// device. Drawing a text by its characters shapes it every time, and that is
// much of the cost of a report's texts in a PDF. Kept here are:
// - the characters whose advances the measuring sums (QorPageMetrics::
//   summable), each with its glyph and advance, and for each pair of
//   neighbours whether it is shaped as the two apart: a number, an amount, a
//   date or an identifier is put together from its characters;
// - other texts, shaped whole when they are drawn a second time: a report
//   repeats its names and departments on every page, while a text drawn only
//   once is drawn as text.
// The glyphs are those of the font engine the painter draws the text with,
// at the same places, so the PDF is the same as the one drawn text by text.
class FontGlyphs {
public:
  FontGlyphs(const QFont& font, QPaintDevice* device)
      : font_(font), device_(device), fixedPitch_(QFontInfo(font).fixedPitch())
  {
  }

  const QFont& font() const { return font_; }

  // Draws text with the left end of its baseline at point; false when it is
  // to be drawn as text.
  bool draw(QPainter& painter, const QPointF& point, const QString& text)
  {
    if (text.isEmpty()) {
      return false;
    }
    // A drawn text's glyphs stand at its point cut to the font engine's
    // 1/64 pixel, plus their advances; a glyph run's stand at the point plus
    // each position, each cut on its own. From the point cut first, every
    // sum is exact and both cut alike (also left of the page's edge, where
    // the cut goes towards zero).
    const auto cut = [](double v) { return double(int(v * 64.0)) / 64.0; };
    const QPointF at(cut(point.x()), cut(point.y()));
    if (QorPageMetrics::summable(text, fixedPitch_) && compose(text)) {
      painter.drawGlyphRun(at, composed_);
      return true;
    }
    const QList<QGlyphRun>* runs = shapedWhole(text);
    if (!runs) {
      return false;
    }
    for (const QGlyphRun& run : *runs) {
      painter.drawGlyphRun(at, run);
    }
    return true;
  }

private:
  struct Character {
    bool loaded = false;
    int font = -1; // in rawFonts_; -1: drawn only within a text shaped whole
    quint32 glyph = 0;
    double advance = 0;
  };
  enum class Pair : std::uint8_t { Unknown, Sums, Shaped };
  struct Text {
    bool shaped = false;
    QList<QGlyphRun> runs; // none: drawn as text
  };
  static constexpr qsizetype kMaxTexts = 20000;

  // The glyph runs of text laid out on one line, with the baseline at 0, and
  // the line's advance; none when it does not stay on one line.
  std::optional<QList<QGlyphRun>> shape(const QString& text, double* advance = nullptr) const
  {
    QTextLayout layout(text, font_, device_);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid() || layout.lineCount() != 1 || line.textLength() != text.size()) {
      return std::nullopt;
    }
    QList<QGlyphRun> runs = line.glyphRuns();
    const double ascent = line.ascent();
    for (QGlyphRun& run : runs) {
      QList<QPointF> positions = run.positions();
      for (QPointF& p : positions) {
        p.ry() -= ascent;
      }
      run.setPositions(positions);
    }
    if (advance) {
      *advance = line.horizontalAdvance();
    }
    return runs;
  }

  const Character& character(int index)
  {
    Character& c = characters_[std::size_t(index)];
    if (!c.loaded) {
      c.loaded = true;
      double advance = 0;
      const auto runs = shape(QString(QorPageMetrics::summedCharacter(index)), &advance);
      if (runs && runs->size() == 1 && runs->front().positions() == QList<QPointF>{QPointF()}) {
        const QGlyphRun& run = runs->front();
        qsizetype font = rawFonts_.indexOf(run.rawFont());
        if (font < 0) {
          font = rawFonts_.size();
          rawFonts_.append(run.rawFont());
        }
        c = {true, int(font), run.glyphIndexes().front(), advance};
      }
    }
    return c;
  }

  // Whether the pair is shaped as its two characters apart, in one font.
  bool pairSums(int first, int second)
  {
    Pair& state = pairs_[std::size_t(first) * QorPageMetrics::kSummedCount + std::size_t(second)];
    if (state == Pair::Unknown) {
      const Character& a = character(first);
      const Character& b = character(second);
      const QChar pair[2] = {QorPageMetrics::summedCharacter(first), QorPageMetrics::summedCharacter(second)};
      double advance = 0;
      const auto runs = shape(QString(pair, 2), &advance);
      const bool sums = a.font >= 0 && a.font == b.font && runs && runs->size() == 1 &&
                        runs->front().glyphIndexes() == QList<quint32>{a.glyph, b.glyph} &&
                        runs->front().positions() == QList<QPointF>{QPointF(), QPointF(a.advance, 0)} &&
                        advance == a.advance + b.advance;
      state = sums ? Pair::Sums : Pair::Shaped;
    }
    return state == Pair::Sums;
  }

  // composed_ made of text's characters; false when one of them or of its
  // pairs is not drawn so.
  bool compose(const QString& text)
  {
    if (characters_.empty()) {
      characters_.resize(QorPageMetrics::kSummedCount);
      pairs_.assign(std::size_t(QorPageMetrics::kSummedCount) * QorPageMetrics::kSummedCount, Pair::Unknown);
    }
    glyphs_.clear();
    positions_.clear();
    double x = 0;
    int before = -1;
    int font = -1;
    // A drawn text is one glyph run per script: Latin and Cyrillic letters
    // together (a font of fixed pitch sums both) are shaped whole.
    bool latin = false;
    bool cyrillic = false;
    for (const QChar ch : text) {
      const char16_t u = ch.unicode();
      latin = latin || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
      cyrillic = cyrillic || u >= 0x400;
      if (latin && cyrillic) {
        return false;
      }
      const int index = QorPageMetrics::summedIndex(u);
      const Character& c = character(index);
      if (c.font < 0 || (before >= 0 && !pairSums(before, index))) {
        return false;
      }
      glyphs_.push_back(c.glyph);
      positions_.emplace_back(x, 0);
      x += c.advance;
      before = index;
      font = c.font;
    }
    composed_.setRawFont(rawFonts_.at(font));
    composed_.setRawData(glyphs_.data(), positions_.data(), int(glyphs_.size()));
    return true;
  }

  // The runs of a text drawn before, shaped whole; null when it is drawn as
  // text (the first time, or as it is not shaped here alike: a control
  // character or a right-to-left script).
  const QList<QGlyphRun>* shapedWhole(const QString& text)
  {
    auto found = texts_.find(text);
    if (found == texts_.end()) {
      if (texts_.size() >= kMaxTexts) {
        texts_.clear();
      }
      texts_.insert(text, Text());
      return nullptr;
    }
    if (!found->shaped) {
      found->shaped = true;
      // A soft hyphen is drawn as a hyphen at the end of a laid-out line
      // but not by a drawn text: a text holding one is drawn as text.
      const bool alike = std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x20 && c.unicode() < 0x7F) ||
               (c.unicode() >= 0xA0 && c.unicode() < 0x590 && c.unicode() != 0xAD);
      });
      if (alike) {
        found->runs = shape(text).value_or(QList<QGlyphRun>());
      }
    }
    return found->runs.isEmpty() ? nullptr : &found->runs;
  }

  QFont font_;
  QPaintDevice* device_;
  bool fixedPitch_;
  std::vector<Character> characters_; // by QorPageMetrics::summedIndex
  std::vector<Pair> pairs_;
  QList<QRawFont> rawFonts_;
  std::vector<quint32> glyphs_; // composed_'s
  std::vector<QPointF> positions_;
  QGlyphRun composed_;
  QHash<QString, Text> texts_;
};

// The glyphs of a document's fonts, as it is written to a PDF.
class TextGlyphs {
public:
  // The glyphs of the painter's font; null when its texts are drawn as text
  // (a line drawn along them).
  FontGlyphs* of(QPainter& painter)
  {
    const QFont& font = painter.font();
    if (font.underline() || font.strikeOut() || font.overline()) {
      return nullptr;
    }
    for (FontGlyphs& glyphs : fonts_) {
      if (glyphs.font() == font) {
        return &glyphs;
      }
    }
    return &fonts_.emplace_back(font, painter.device());
  }

private:
  std::list<FontGlyphs> fonts_;
};

// Draws the page with its top-left corner at origin (device pixels), a PDF
// with the glyphs kept in textGlyphs when given.
void renderPage(QPainter& painter, const QorPageData& page, double pixelsPerMm, const QPointF& origin,
                TextGlyphs* textGlyphs = nullptr)
{
  const double kx = pixelsPerMm * page.scaleX / 100.0;
  const double ky = pixelsPerMm * page.scaleY / 100.0;
  const auto at = [&](double x, double y) { return QPointF(x * kx + origin.x(), y * ky + origin.y()); };
  const auto atRect = [&](const QRectF& rect) {
    return QRectF(at(rect.left(), rect.top()), at(rect.right(), rect.bottom()));
  };
  QPaintDevice* device = painter.device();
  const double devX = device ? device->logicalDpiX() / kMmPerInch : pixelsPerMm;
  const double devY = device ? device->logicalDpiY() / kMmPerInch : pixelsPerMm;
  // The font's points are resolved at the device's resolution; this scale
  // brings them to this page's millimetres and output scale.
  const double fontScaleX = kx / devX;
  const double fontScaleY = ky / devY;
  const bool unscaledText = std::abs(fontScaleX - 1.0) < 1e-9 && std::abs(fontScaleY - 1.0) < 1e-9;

  const bool pdf = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;

  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  PageDrawing drawing(painter, pixelsPerMm);
  FontGlyphs* fontGlyphs = nullptr;
  // The line drawn last while nothing else has been drawn after it: in a
  // PDF, a cell's side that repeats it in the same solid opaque pen (the
  // right side of one cell is the left side of the next) is not written a
  // second time.
  struct DrawnLine {
    QPointF from, to;
    QorPagePen pen;
    bool valid = false;
    bool repeatedBy(const QPointF& a, const QPointF& b, const QorPagePen& p) const
    {
      return valid && ((a == from && b == to) || (a == to && b == from)) && p == pen;
    }
  } lastLine;
  for (const QorPageOp& op : page.ops) {
    const bool lineBefore = lastLine.valid;
    lastLine.valid = false;
    switch (op.kind) {
    case QorPageOp::Kind::Text: {
      if (drawing.setFont(op.font()) && textGlyphs) {
        fontGlyphs = textGlyphs->of(painter);
      }
      drawing.setTextPen(op.font().color);
      const auto draw = [&](const QString& text, double left) {
        if (unscaledText) {
          const QPointF point = at(left, op.y);
          if (!fontGlyphs || !fontGlyphs->draw(painter, point, text)) {
            painter.drawText(point, text);
          }
          return;
        }
        painter.save();
        painter.translate(at(left, op.y));
        painter.scale(fontScaleX, fontScaleY);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
      };
      if (op.align != QorTextAlign::Block) {
        draw(op.text, op.left());
        break;
      }
      for (const auto& [text, left] : QorPageMetrics::blockWords(op.font(), op.text, op.x, op.width()))
        draw(text, left);
      break;
    }
    case QorPageOp::Kind::Line:
      drawing.setPen(op.pen());
      painter.drawLine(at(op.x, op.y), at(op.x2(), op.y2()));
      break;
    case QorPageOp::Kind::Box: {
      const QorPageOp::Sides& sides = op.sides();
      QRectF r = atRect(op.rect());
      // A pen drawn inside the frame keeps the whole stroke within the box.
      for (const auto& side : sides) {
        if (side && side->insideFrame) {
          const double half = side->widthMm() * pixelsPerMm / 2;
          r.adjust(half, half, -half, -half);
          break;
        }
      }
      if (op.shade() > 0) {
        painter.fillRect(r, QorPageShadeFill(op.shadeColor(), op.shade()));
      } else if (op.brush().style != Qt::NoBrush) {
        painter.fillRect(r, QBrush(op.brush().color, op.brush().style));
      } else {
        lastLine.valid = lineBefore; // nothing drawn over it yet
      }
      // In a PDF a box whose four sides share one solid pen is one rectangle:
      // the same outline (square caps and mitred corners meet alike), a
      // quarter of the drawing operators of four lines.
      if (pdf && sides[0] && sides[0]->style == Qt::SolidLine &&
          std::all_of(sides.begin() + 1, sides.end(), [&sides](const auto& side) { return side == sides[0]; })) {
        drawing.setPen(*sides[0]);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        lastLine.valid = false;
        break;
      }
      const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
      // left: bottom-left to top-left; top; right; bottom.
      const std::pair<int, int> ends[4] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
      for (int s = 0; s < 4; ++s) {
        const auto& side = sides[std::size_t(s)];
        if (!side)
          continue;
        const QPointF& from = corners[ends[s].first];
        const QPointF& to = corners[ends[s].second];
        if (pdf && lastLine.repeatedBy(from, to, *side))
          continue;
        drawing.setPen(*side);
        painter.drawLine(from, to);
        const QColor color = side->drawnColor();
        lastLine = {from, to, *side, side->style == Qt::SolidLine && color.isValid() && color.alpha() == 255};
      }
      break;
    }
    case QorPageOp::Kind::Ellipse:
    case QorPageOp::Kind::RoundRect: {
      QRectF r = atRect(op.rect());
      const QPen pen = qpen(op.pen(), pixelsPerMm);
      if (op.pen().insideFrame && pen.style() != Qt::NoPen) {
        const double half = pen.widthF() / 2;
        r.adjust(half, half, -half, -half);
      }
      drawing.setPen(pen);
      painter.setBrush(op.brush().style == Qt::NoBrush ? QBrush() : QBrush(op.brush().color, op.brush().style));
      if (op.kind == QorPageOp::Kind::Ellipse)
        painter.drawEllipse(r);
      else
        painter.drawRoundedRect(r, op.radiusX() * kx, op.radiusY() * ky, Qt::AbsoluteSize);
      painter.setBrush(QBrush());
      break;
    }
    case QorPageOp::Kind::Image:
      if (!op.image().isNull()) {
        painter.drawImage(atRect(op.rect()), op.image());
      }
      break;
    }
  }
  painter.restore();
}

// Replaces every occurrence of each first text by its second, of the same
// length, in the written file, left to right; where two first texts are
// found at the same place, the earlier pair's. The offsets of the file's
// cross-reference table stay valid. The file is read in blocks and only the
// found places are written: its pages are neither mapped nor copied whole.
bool replaceSameLength(QFile& file, const QList<std::pair<QByteArray, QByteArray>>& replacements)
{
  if (!file.flush()) {
    return false;
  }
  qsizetype longest = 0;
  for (const auto& [from, to] : replacements) {
    if (from.isEmpty() || from.size() != to.size()) {
      return false;
    }
    longest = std::max(longest, from.size());
  }
  const qint64 size = file.size();
  // Small enough to come from the heap's reused memory, not fresh pages of
  // its own for every file.
  constexpr qint64 kBlock = 1 << 16;
  // Each block is read with the longest text's length less one of the next
  // block, so a text across the blocks' border is found whole in the first.
  QByteArray block(kBlock + longest - 1, Qt::Uninitialized);
  QList<std::pair<qint64, const QByteArray*>> found;
  qint64 next = 0; // the first byte a match may start at
  for (qint64 at = 0; at < size; at += kBlock) {
    if (!file.seek(at)) {
      return false;
    }
    const qint64 wanted = std::min<qint64>(block.size(), size - at);
    if (file.read(block.data(), wanted) != wanted) {
      return false;
    }
    const QByteArrayView read(block.constData(), wanted);
    const qint64 ownEnd = std::min(at + kBlock, size); // matches starting before it belong to this block
    found.clear();
    for (const auto& [from, to] : replacements) {
      for (qsizetype i = read.indexOf(from); i >= 0 && at + i < ownEnd; i = read.indexOf(from, i + 1)) {
        found.append({at + i, &to});
      }
    }
    // In order of place; of matches at the same place the earlier pair's
    // (stable sort), and none overlapping a match before it.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [offset, to] : found) {
      if (offset < next) {
        continue;
      }
      if (!file.seek(offset) || file.write(*to) != to->size()) {
        return false;
      }
      next = offset + to->size();
    }
  }
  return file.flush();
}

} // namespace Internal::QorPageRenderImpl

void QorRenderPage(QPainter& painter, const QorPageData& page, double pixelsPerMm)
{
  Internal::QorPageRenderImpl::renderPage(painter, page, pixelsPerMm, QPointF());
}

QImage QorRenderPageImage(const QorPageData& page, double dpi)
{
  using namespace Internal::QorPageRenderImpl;
  const double perMm = dpi / kMmPerInch;
  QImage image(qMax(1, int(std::ceil(page.size.width() * perMm))), qMax(1, int(std::ceil(page.size.height() * perMm))),
               QImage::Format_RGB32);
  const int dpm = qRound(dpi / kMmPerInch * 1000.0);
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  image.fill(Qt::white);
  QPainter painter(&image);
  QorRenderPage(painter, page, perMm);
  painter.end();
  return image;
}

bool QorWritePdf(const QorPageDocument& document, const QString& fileName, QString* error)
{
  using namespace Internal::QorPageRenderImpl;
  if (document.pageCount() == 0 || fileName.isEmpty()) {
    return false;
  }
  // The writer writes straight into the new file: a document of many pages
  // is not held in memory a second time.
  const QString failure = WriteFileReplacing(fileName, [&document](QFile& file, QString&) {
    // The writer sizes pages in whole points; each page's exact size replaces
    // that in the file afterwards, and the drawing is moved by the difference
    // so it stands where it belongs from the top of the exact page.
    QList<std::pair<QByteArray, QByteArray>> mediaBoxes;
    {
      QPdfWriter writer(&file);
      writer.setCreator(QStringLiteral("Harvane"));
      writer.setResolution(kPdfDpi);
      QPainter painter;
      QorPageData loaded;
      TextGlyphs glyphs;
      for (int i = 0; i < document.pageCount(); ++i) {
        const QorPageData& page = *document.pageAt(i, loaded);
        writer.setPageLayout(layoutFor(page.size));
        if (i == 0) {
          if (!painter.begin(&writer)) {
            return false;
          }
        } else {
          writer.newPage();
        }
        const QSize whole = writer.pageLayout().fullRectPoints().size();
        const double exactW = page.size.width() * 72.0 / kMmPerInch;
        const double exactH = page.size.height() * 72.0 / kMmPerInch;
        const QByteArray from = "/MediaBox [0 0 " + QByteArray::number(double(whole.width()), 'f', 6) + ' ' +
                                QByteArray::number(double(whole.height()), 'f', 6) + ']';
        const QByteArray to = "/MediaBox [0 0 " + QByteArray::number(exactW, 'f', 6) + ' ' +
                              QByteArray::number(exactH, 'f', 6) + ']';
        const bool exact = from.size() == to.size();
        // One replacement per size: each is a pass over the whole file.
        if (exact && from != to && !mediaBoxes.contains(std::pair(from, to))) {
          mediaBoxes.append({from, to});
        }
        // The painter keeps no transformation: the PDF writer then writes the
        // frames as rectangles and the texts without a matrix of their own.
        renderPage(painter, page, kPdfDpi / kMmPerInch,
                   QPointF(0, exact ? (exactH - whole.height()) * kPdfDpi / 72.0 : 0.0), &glyphs);
      }
      if (!painter.end()) {
        return false;
      }
    }
    return mediaBoxes.isEmpty() || replaceSameLength(file, mediaBoxes);
  });
  if (error) {
    *error = failure;
  }
  return failure.isEmpty();
}

bool QorPrintPages(QPrinter& printer, const QorPageDocument& document, int fromPage, int toPage)
{
  const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
  return QorPrintCopies(printer, document, fromPage, toPage, copies, {});
}

bool QorPrintCopies(QPrinter& printer, const QorPageDocument& document, int fromPage, int toPage, int copies,
                    const std::function<void(int copy, int page)>& onPage)
{
  using namespace Internal::QorPageRenderImpl;
  if (document.pageCount() == 0) {
    return false;
  }
  const int first = fromPage > 0 ? fromPage : 1;
  const int last = toPage > 0 ? qMin(toPage, document.pageCount()) : document.pageCount();
  if (first > document.pageCount() || first > last) {
    return false;
  }
  printer.setFullPage(true);
  printer.setPageLayout(layoutFor(document.pageSize(first - 1)));
  QPainter painter;
  if (!painter.begin(&printer)) {
    return false;
  }
  const double perMm = printer.resolution() / kMmPerInch;
  bool firstPage = true;
  QorPageData buffer;
  for (int c = 1; c <= qMax(1, copies); ++c) {
    for (int i = first; i <= last; ++i) {
      if (onPage) {
        onPage(c, i - first + 1);
      }
      if (!firstPage) {
        printer.setPageLayout(layoutFor(document.pageSize(i - 1)));
        printer.newPage();
      }
      firstPage = false;
      QorRenderPage(painter, *document.pageAt(i - 1, buffer), perMm);
    }
  }
  return painter.end();
}
