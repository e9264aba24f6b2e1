#include "QorPageRender.h"

#include "GlobalUFiles.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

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
  void setFont(const QorPageFont& font)
  {
    if (!fontSet_ || !(font == font_)) {
      font_ = font;
      fontSet_ = true;
      painter_.setFont(QorPageMetrics::qfont(font));
    }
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

// Draws the page with its top-left corner at origin (device pixels).
void renderPage(QPainter& painter, const QorPageData& page, double pixelsPerMm, const QPointF& origin)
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
      drawing.setFont(op.font());
      drawing.setTextPen(op.font().color);
      const auto draw = [&](const QString& text, double left) {
        if (unscaledText) {
          painter.drawText(at(left, op.y), text);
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
// length, in the written file, left to right as QByteArray::replace does; the
// offsets of the file's cross-reference table stay valid.
bool replaceSameLength(QFile& file, const QList<std::pair<QByteArray, QByteArray>>& replacements)
{
  if (!file.flush()) {
    return false;
  }
  const qint64 size = file.size();
  const auto replaceIn = [&replacements](char* data, qint64 length) {
    for (const auto& [from, to] : replacements) {
      const QByteArrayView all(data, length);
      for (qsizetype at = all.indexOf(from); at >= 0; at = all.indexOf(from, at + from.size())) {
        std::copy(to.begin(), to.end(), data + at);
      }
    }
  };
  // The file's pages are changed where they lie; a file that cannot be
  // mapped is read and written back whole.
  if (uchar* mapped = file.map(0, size)) {
    replaceIn(reinterpret_cast<char*>(mapped), size);
    return file.unmap(mapped);
  }
  if (!file.seek(0)) {
    return false;
  }
  QByteArray bytes = file.readAll();
  if (bytes.size() != size) {
    return false;
  }
  replaceIn(bytes.data(), bytes.size());
  return file.seek(0) && file.write(bytes) == bytes.size();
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
                   QPointF(0, exact ? (exactH - whole.height()) * kPdfDpi / 72.0 : 0.0));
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
