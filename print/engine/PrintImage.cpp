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

#include <optional>

namespace Internal::PrintImageImpl {

// An integer attribute that may be missing or not a number.
std::optional<int> OptionalInteger(const QorXmlNode& node, const QString& name)
{
  if (!node.hasAttribute(name))
    return std::nullopt;
  bool ok = false;
  const int value = node.attribute(name).trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::optional<int>(std::nullopt);
}

// The bytes inflated when they are a zlib stream, else as they are.
QByteArray Inflated(const QByteArray& bytes)
{
  try {
    return DecompressBytes(bytes);
  } catch (const std::exception&) {
    return bytes;
  }
}

} // namespace Internal::PrintImageImpl

using namespace Internal::PrintImageImpl;

void TPrintFramed::EvaluateEdges(bool endIsPosition)
{
  MarkCurrentLine(kCurrentPositionMark);
  const QStringList marks = context_.marks ? *context_.marks : QStringList();
  top = EvaluatePosition(beginY, marks);
  const double end = EvaluatePosition(endY, marks);
  bottom = endIsPosition ? end : top + end;
}

TPrintImage::TPrintImage(const TPrintContext& context) : TPrintFramed(context) {}

void TPrintImage::ReadNode(const QorXmlNode& node)
{
  objectName = TPrintData::AttrOrDefault(node, QStringLiteral("ObjectName"), QStringLiteral("Картинка"));
  beginX = TPrintData::AttrAsReal(node, QStringLiteral("BeginX"));
  endX = TPrintData::AttrAsReal(node, QStringLiteral("EndX"));
  beginY = TPrintData::AttrOrDefault(node, QStringLiteral("BeginY"), QString());
  endY = TPrintData::AttrOrDefault(node, QStringLiteral("EndY"), QString());
  tip = TPrintData::AttrAsInteger(node, QStringLiteral("Tip"));
  if (tip > 1)
    tip = 0;
  scaleType = TPrintData::AttrAsInteger(node, QStringLiteral("ScaleType"));
  horType = TPrintData::AttrAsInteger(node, QStringLiteral("HorType"));
  vertType = TPrintData::AttrAsInteger(node, QStringLiteral("VertType"));
  printKind = TPrintData::StrToPrintKind(TPrintData::AttrOrDefault(node, QStringLiteral("PrintKind"), QString()));
  if (node.hasAttribute(QStringLiteral("ShowInCopies"))) {
    showInCopies = node.attribute(QStringLiteral("ShowInCopies"));
    SetCopies(showInCopies);
  }
  fileName = TPrintData::AttrOrDefault(node, QStringLiteral("FileName"), QString());
  printFrom = TPrintData::AttrAsInteger(node, QStringLiteral("PrintFrom"));
  if (printFrom > 2)
    printFrom = 0;
  fieldName = TPrintData::AttrOrDefault(node, QStringLiteral("FieldName"), QString());
  fieldType = TPrintData::AttrOrDefault(node, QStringLiteral("FieldType"), QString());
  nomFileID = TPrintData::AttrAsInteger(node, QStringLiteral("NomFileID"));
}

void TPrintImage::LoadFromXML(const QString& text)
{
  const auto root = QorXmlNode::parse(text);
  if (root && root->name() == QLatin1String("Image"))
    ReadNode(*root);
}

QString TPrintImage::SaveToXML() const
{
  QorXmlNode node(QStringLiteral("Image"));
  node.setAttribute(QStringLiteral("ObjectTypeIdx"), 6);
  node.setAttribute(QStringLiteral("ObjectName"), objectName);
  node.setAttribute(QStringLiteral("BeginX"), beginX);
  node.setAttribute(QStringLiteral("EndX"), endX);
  node.setAttribute(QStringLiteral("BeginY"), beginY);
  node.setAttribute(QStringLiteral("EndY"), endY);
  node.setAttribute(QStringLiteral("ScaleType"), scaleType);
  node.setAttribute(QStringLiteral("HorType"), horType);
  node.setAttribute(QStringLiteral("VertType"), vertType);
  node.setAttribute(QStringLiteral("Tip"), tip);
  node.setAttribute(QStringLiteral("ShowInCopies"), showInCopies);
  if (printKind >= 0 && printKind <= 5)
    node.setAttribute(QStringLiteral("PrintKind"), TPrintData::PrintKindToStr(printKind));
  node.setAttribute(QStringLiteral("PrintFrom"), printFrom);
  node.setAttribute(QStringLiteral("FileName"), fileName);
  node.setAttribute(QStringLiteral("FieldName"), fieldName);
  node.setAttribute(QStringLiteral("FieldType"), fieldType);
  node.setAttribute(QStringLiteral("NomFileID"), nomFileID);
  node.setText(QStringLiteral(" "));
  return node.toString();
}

QByteArray TPrintImage::PictureBytes() const
{
  switch (printFrom) {
  case 0: {
    QFile file(fileName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
      return {};
    return file.readAll();
  }
  case 1: {
    const Field* field = context_.master ? context_.master->findField(fieldName) : nullptr;
    if (!field || field->isNull())
      return {};
    return Inflated(field->asBytes());
  }
  case 2: {
    QByteArray content;
    QString name;
    if (nomFileID > 0 && ExpGetZorvFileContent(nomFileID, content, name))
      return content;
    return {};
  }
  default:
    return {};
  }
}

QRectF TPrintImage::PictureRect(const QSize& pixels) const
{
  QRectF rect(QPointF(beginX, top), QPointF(endX, bottom));
  const double w = pixels.width();
  const double h = pixels.height();
  const double dx = endX - beginX;
  const double dy = bottom - top;
  if (scaleType != 1 || w <= 0 || h <= 0 || dx <= 0 || endX <= 0 || bottom <= 0)
    return rect;
  if (dy / dx >= h / w) {
    const double height = dx * h / w;
    const double y = vertType == 1 ? top : vertType == 2 ? bottom - height : top + (dy - height) / 2;
    return QRectF(beginX, y, dx, height);
  }
  const double width = dy * w / h;
  const double x = horType == 1 ? beginX : horType == 2 ? endX - width : beginX + (dx - width) / 2;
  return QRectF(x, top, width, dy);
}

void TPrintImage::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return;
  EvaluateEdges(tip == 1);
  QByteArray bytes = PictureBytes();
  if (bytes.isEmpty())
    return;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QByteArray format;
  QString ext;
  if (!FindGraphicClass(&buffer, format, ext))
    return;
  const QImage image = format == "JPEG" ? QorDecodeJpeg(bytes) : QImage::fromData(bytes, "BMP");
  if (image.isNull())
    return;
  canvas->setY(bottom);
  canvas->stretchDraw(image, PictureRect(image.size()));
  if (canvas->y() >= canvas->bottomLimit())
    canvas->setY(canvas->bottomLimit());
}

TPrintShape::TPrintShape(const TPrintContext& context) : TPrintFramed(context) {}

void TPrintShape::ReadNode(const QorXmlNode& node)
{
  if (node.hasAttribute(QStringLiteral("Tip")))
    absoluteBottom = node.attribute(QStringLiteral("Tip")).trimmed() != QLatin1String("0");
  if (node.hasAttribute(QStringLiteral("BeginX")))
    beginX = TPrintData::AttrAsReal(node, QStringLiteral("BeginX"));
  if (node.hasAttribute(QStringLiteral("EndX")))
    endX = TPrintData::AttrAsReal(node, QStringLiteral("EndX"));
  if (node.hasAttribute(QStringLiteral("BeginY")))
    beginY = node.attribute(QStringLiteral("BeginY"));
  if (node.hasAttribute(QStringLiteral("EndY")))
    endY = node.attribute(QStringLiteral("EndY"));
  if (node.hasAttribute(QStringLiteral("RoundX")))
    roundX = TPrintData::AttrAsReal(node, QStringLiteral("RoundX"));
  if (node.hasAttribute(QStringLiteral("RoundY")))
    roundY = TPrintData::AttrAsReal(node, QStringLiteral("RoundY"));
  const QString style = node.attribute(QStringLiteral("ShapeStyle"));
  shapeStyle = style == QLatin1String("Rect")        ? ssRect
               : style == QLatin1String("RoundRect") ? ssRoundRect
               : style == QLatin1String("Ellipse")   ? ssEllipse
                                                     : ssLine;
  if (const QorXmlNode* penNode = node.firstChildElement(QStringLiteral("PenMode"))) {
    if (penNode->hasAttribute(QStringLiteral("Color"))) {
      const auto color = OptionalInteger(*penNode, QStringLiteral("Color"));
      pen.color = color ? DescriptionColor(*color) : QColor(Qt::black);
    }
    if (penNode->hasAttribute(QStringLiteral("Width"))) {
      const int width = OptionalInteger(*penNode, QStringLiteral("Width")).value_or(1);
      pen.width = width <= 0 ? 1 : width;
    }
    if (penNode->hasAttribute(QStringLiteral("Style"))) {
      const int number = OptionalInteger(*penNode, QStringLiteral("Style")).value_or(0);
      QorPageSetPenStyle(pen, number >= 1 && number <= 6 ? number : 0);
    }
    if (penNode->hasAttribute(QStringLiteral("Mode"))) {
      const int mode = OptionalInteger(*penNode, QStringLiteral("Mode")).value_or(0);
      pen.mode = mode >= 1 && mode <= 15 ? mode : QorPagePen::Black;
    }
  }
  if (const QorXmlNode* brushNode = node.firstChildElement(QStringLiteral("BrushMode"))) {
    if (brushNode->hasAttribute(QStringLiteral("Color"))) {
      const auto color = OptionalInteger(*brushNode, QStringLiteral("Color"));
      brush.color = color ? DescriptionColor(*color) : QColor(Qt::white);
    }
    if (brushNode->hasAttribute(QStringLiteral("Style"))) {
      const int number = OptionalInteger(*brushNode, QStringLiteral("Style")).value_or(0);
      brush.style = QorPageBrushStyle(number >= 1 && number <= 7 ? number : 0);
    }
  }
}

void TPrintShape::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return;
  EvaluateEdges(absoluteBottom);
  const QorPagePen keptPen = canvas->pen();
  const QorPageBrush keptBrush = canvas->brush();
  const double x = canvas->x();
  canvas->setPen(pen);
  canvas->setBrush(brush);
  switch (shapeStyle) {
  case ssRect:
    canvas->rectangle(beginX, top, endX, bottom);
    break;
  case ssRoundRect:
    canvas->roundRect(beginX, top, endX, bottom, qMax(0.0, roundX), qMax(0.0, roundY));
    break;
  case ssEllipse:
    canvas->ellipse(beginX, top, endX, bottom);
    break;
  default:
    canvas->moveTo(beginX, top);
    canvas->lineTo(endX, bottom);
    break;
  }
  canvas->setPen(keptPen);
  canvas->setBrush(keptBrush);
  canvas->setX(x);
  canvas->setY(bottom < canvas->bottomLimit() ? bottom : canvas->bottomLimit());
}
