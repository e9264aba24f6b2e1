/*
 * Draws the pictures and shapes of a print description on the page canvas. Reading a node copies
 * its settings into the object; printing then works out the vertical edges through EvaluateEdges,
 * since they depend on the current line and the page marks, and only afterwards draws. A picture
 * goes from bytes to a recognised format, a decoded image and a target rectangle, and stops
 * quietly at the first step that gives nothing. Both kinds of element end by moving the canvas's
 * vertical position to their bottom, held at the printable limit.
 */
#include "PrintImage.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalUCompression.h"
#include "GlobalUFormat.h"
#include "PrintData.h"
#include "PrintTextBox.h"
#include "QorCommonU.h"
#include "QorXmlNode.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>


namespace Internal::PrintImageImpl {

// The bytes inflated when they are a zlib stream, else as they are; a stream
// that expands past the bound is the element's error.
QByteArray Inflated(const QByteArray& bytes, qint64 bound)
{
  try {
    return DecompressBytes(bytes, bound);
  } catch (const EInflatedTooLarge&) {
    // This handler must stay ahead of the next one: an oversized stream has to reach the caller
    // and not be passed on as plain bytes.
    throw;
  } catch (const EQorException&) {
    // Bytes that do not inflate are taken to be a picture stored uncompressed; the format check in
    // PrintToReport decides whether they are one.
    return bytes;
  }
}

} // namespace Internal::PrintImageImpl

using namespace Internal::PrintImageImpl;

void TPrintFramed::EvaluateEdges(bool endIsPosition)
{
  // Must come before the marks are copied, or an edge relative to the current line would be
  // computed from an older mark.
  MarkCurrentLine(kCurrentPositionMark);
  const QStringList marks = context_.marks ? *context_.marks : QStringList();
  top = EvaluatePosition(beginY, marks);
  const double end = EvaluatePosition(endY, marks);
  // With top at 40 and endY giving 25, the bottom is 25 when it is a position and 65 when it is a
  // height.
  bottom = endIsPosition ? end : top + end;
}

TPrintImage::TPrintImage(const TPrintContext& context) : TPrintFramed(context) {}

void TPrintImage::ReadNode(const QorXmlNode& node)
{
  // Read into a fresh element and assigned afterwards, so an exception while reading leaves the
  // current one untouched.
  TImageElement read = TImageElement::RunDefaults();
  read.ReadNode(node, TElementReading::Run);
  element = read;
  beginX = element.beginX;
  endX = element.endX;
  beginY = element.beginY;
  endY = element.endY;
  printKind = element.printKind;
  // Without the attribute the copies set earlier stay in force; a present one without any number
  // in it means all copies.
  if (node.hasAttribute(QStringLiteral("ShowInCopies")))
    SetCopies(element.showInCopies);
}

void TPrintImage::LoadFromXML(const QString& text)
{
  const auto root = QorXmlNode::parse(text);
  if (root && root->name() == QLatin1String("Image"))
    ReadNode(*root);
}

QByteArray TPrintImage::PictureBytes() const
{
  // Each source answers with empty bytes when it has nothing, which PrintToReport takes as nothing
  // to draw.
  switch (element.printFrom) {
  case 0: {
    QFile file(element.fileName);
    if (element.fileName.isEmpty() || !QFileInfo(element.fileName).isFile() || !file.open(QIODevice::ReadOnly))
      return {};
    return file.readAll();
  }
  case 1: {
    const Field* field = context_.master ? context_.master->findField(element.fieldName) : nullptr;
    if (!field || field->isNull())
      return {};
    // The bound from the context limits how far the stored stream may expand; going past it
    // raises.
    return Inflated(field->asBytes(), context_.inflatedBound);
  }
  case 2: {
    QByteArray content;
    QString name;
    // The store is asked only for a positive id, and its content counts only when the call reports
    // success.
    if (element.nomFileID > 0 && ExpGetZorvFileContent(element.nomFileID, content, name))
      return content;
    return {};
  }
  default:
    return {};
  }
}

// Needs top and bottom already evaluated. With scaleType 1 the side that limits the picture is
// filled and the other is shortened in proportion; otherwise the whole rectangle is returned.
QRectF TPrintImage::PictureRect(const QSize& pixels) const
{
  QRectF rect(QPointF(beginX, top), QPointF(endX, bottom));
  const double w = pixels.width();
  const double h = pixels.height();
  const double dx = endX - beginX;
  const double dy = bottom - top;
  // Also keeps zero out of the divisions below: dx and w here, h in the second branch.
  if (element.scaleType != 1 || w <= 0 || h <= 0 || dx <= 0 || endX <= 0 || bottom <= 0)
    return rect;
  // The rectangle is relatively taller than the picture, so the width limits. A 200 x 100 picture
  // in a 50 x 100 rectangle becomes 50 x 25, placed at the top, at the bottom, or centred 37.5
  // below the top.
  if (dy / dx >= h / w) {
    const double height = dx * h / w;
    const double y = element.vertType == 1 ? top : element.vertType == 2 ? bottom - height : top + (dy - height) / 2;
    return QRectF(beginX, y, dx, height);
  }
  // Here the height limits. A 200 x 200 picture in a 100 x 50 rectangle becomes 50 x 50, placed
  // left, right, or centred 25 from the left edge.
  const double width = dy * w / h;
  const double x = element.horType == 1 ? beginX : element.horType == 2 ? endX - width : beginX + (dx - width) / 2;
  return QRectF(x, top, width, dy);
}

void TPrintImage::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return;
  // Comes first because PictureRect reads the edges set here. Only tip 1 makes endY a position.
  EvaluateEdges(element.tip == 1);
  QByteArray bytes = PictureBytes();
  if (bytes.isEmpty())
    return;
  // The buffer reads straight from bytes, which must therefore outlive it and stay unchanged.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QByteArray format;
  QString ext;
  if (!FindGraphicClass(&buffer, format, ext))
    return;
  // Decodes from the whole array, so it does not matter how far the format check has read in the
  // buffer.
  const QImage image = format == "JPEG" ? QorDecodeJpeg(bytes) : QImage::fromData(bytes, "BMP");
  if (image.isNull())
    return;
  canvas->setY(bottom);
  canvas->stretchDraw(image, PictureRect(image.size()));
  // An element reaching past the printable area leaves the position at the limit.
  if (canvas->y() >= canvas->bottomLimit())
    canvas->setY(canvas->bottomLimit());
}

TPrintShape::TPrintShape(const TPrintContext& context) : TPrintFramed(context) {}

void TPrintShape::ReadNode(const QorXmlNode& node)
{
  TShapeElement read = TShapeElement::RunDefaults();
  read.ReadNode(node, TElementReading::Run);
  element = read;
  // Any tip other than 0 makes endY a position, unlike the picture, where only 1 does.
  absoluteBottom = element.tip != 0;
  beginX = RunNumberOfText(element.beginX, QStringLiteral("BeginX"));
  endX = RunNumberOfText(element.endX, QStringLiteral("EndX"));
  beginY = element.beginY;
  endY = element.endY;
  roundX = RunNumberOfText(element.roundX, QStringLiteral("RoundX"));
  roundY = RunNumberOfText(element.roundY, QStringLiteral("RoundY"));
  shapeStyle = element.shapeStyle;
  // Starts from a default pen so that nothing set by an earlier read remains.
  pen = QorPagePen();
  pen.color = DescriptionColor(element.penColor);
  pen.width = element.penWidth;
  QorPageSetPenStyle(pen, element.penStyle);
  pen.mode = element.penMode;
  brush = QorPageBrush{DescriptionColor(element.brushColor), QorPageBrushStyle(element.brushStyle)};
}

void TPrintShape::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return;
  EvaluateEdges(absoluteBottom);
  // Pen, brush and horizontal position are put back after drawing, so the elements that follow are
  // not affected; the vertical position is moved on purpose.
  const QorPagePen keptPen = canvas->pen();
  const QorPageBrush keptBrush = canvas->brush();
  const double x = canvas->x();
  canvas->setPen(pen);
  canvas->setBrush(brush);
  switch (shapeStyle) {
  case TShapeStyle::Rect:
    canvas->rectangle(beginX, top, endX, bottom);
    break;
  case TShapeStyle::RoundRect:
    // Negative corner radii are drawn as 0, that is, as square corners.
    canvas->roundRect(beginX, top, endX, bottom, qMax(0.0, roundX), qMax(0.0, roundY));
    break;
  case TShapeStyle::Ellipse:
    canvas->ellipse(beginX, top, endX, bottom);
    break;
  case TShapeStyle::Line:
    // The line runs from the top left to the bottom right corner, so equal top and bottom give a
    // horizontal rule.
    canvas->moveTo(beginX, top);
    canvas->lineTo(endX, bottom);
    break;
  }
  canvas->setPen(keptPen);
  canvas->setBrush(keptBrush);
  canvas->setX(x);
  // With a limit of 280, a bottom of 290 leaves the position at 280.
  canvas->setY(bottom < canvas->bottomLimit() ? bottom : canvas->bottomLimit());
}
