#pragma once
// Pictures and shapes of a print description, drawn in a rectangle whose
// horizontal edges are millimetres and whose vertical edges are position
// expressions over the page marks (a fixed height, or relative to the
// current line and the page's marks). After drawing, the canvas's vertical
// position is the element's bottom, never below the printable area.
//
// A picture (BMP or JPEG, recognised by its first bytes) comes from a
// file, a blob field of the master data set (inflated when it is a zlib
// stream) or the common file store; it is stretched into the rectangle or
// fitted with its proportions kept. A missing or undecodable picture draws
// nothing and the run goes on. A shape is a line, a rectangle, a rounded
// rectangle or an ellipse with a pen and a brush. Neither writes text.

#include "LayoutElements.h"
#include "PrintObj.h"

class QorXmlNode;

// An element drawn in a rectangle: horizontal edges in millimetres,
// vertical edges position expressions evaluated at each output.
class LUMENO_EXPORT TPrintFramed : public TPrintObj {
public:
  using TPrintObj::TPrintObj;
  double beginX = 0;
  double endX = 0;
  QString beginY;
  QString endY;
  double top = 0;
  double bottom = 0;

protected:
  // Marks the current line as "Текуща позиция", then evaluates top from
  // beginY and bottom from endY as a position (endIsPosition) or as a
  // height below the top.
  void EvaluateEdges(bool endIsPosition);
};

// The picture runs the Image element the designer edits (TImageElement,
// read the engine's way); its rectangle starts from the element's edges.
class LUMENO_EXPORT TPrintImage : public TPrintFramed {
public:
  explicit TPrintImage(const TPrintContext& context);

  void ReadNode(const QorXmlNode& node);
  // Reads the element text when its root element is named Image; otherwise
  // (or when the text is not XML) nothing changes.
  void LoadFromXML(const QString& text);
  // The element's text as the designer writes it.
  QString SaveToXML() const { return element.ToXML(); }

  void PrintToReport() override;
  void PrintToText(TTextTarget) override {}

  // The picture's bytes by PrintFrom; empty when there is none.
  QByteArray PictureBytes() const;
  // The part of the rectangle the picture takes (fitted with ScaleType 1).
  QRectF PictureRect(const QSize& pixels) const;

  TImageElement element = TImageElement::RunDefaults();
};

// The shape runs the Shape element the designer edits (TShapeElement, read
// the engine's way); its coordinates, pen and brush are taken from it.
class LUMENO_EXPORT TPrintShape : public TPrintFramed {
public:
  explicit TPrintShape(const TPrintContext& context);

  // A coordinate that is not a number raises EConvertError.
  void ReadNode(const QorXmlNode& node);
  void PrintToReport() override;
  void PrintToText(TTextTarget) override {}

  TShapeElement element = TShapeElement::RunDefaults();
  bool absoluteBottom = true;
  double roundX = 0;
  double roundY = 0;
  TShapeStyle shapeStyle = TShapeStyle::Line;
  QorPagePen pen;
  QorPageBrush brush{Qt::white, Qt::SolidPattern};
};
