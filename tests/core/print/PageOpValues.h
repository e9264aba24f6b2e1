#pragma once
// The values an operation of a page is read by, for comparing operations.
#include "QorPage.h"

#include <QDebug>
#include <QString>

namespace PageOpValues {

// Every value an operation is read by, as text.
inline QString valuesOf(const QorPageOp& op)
{
  QString out;
  {
    // The debug stream writes into out when it ends.
    QDebug d(&out);
    d << int(op.kind) << int(op.align) << op.text << op.x << op.y << op.width() << op.left() << op.advance()
      << op.font().family << op.font().size << op.font().bold << op.font().italic << op.font().underline
      << op.font().strikeOut << op.font().color << op.x2() << op.y2() << op.rect() << op.brush().color
      << int(op.brush().style) << op.shade() << op.shadeColor() << op.image() << op.radiusX() << op.radiusY();
    const auto pen = [&d](const QorPagePen& p) { d << p.color << int(p.style) << p.width << p.mode << p.insideFrame; };
    pen(op.pen());
    for (const auto& side : op.sides()) {
      d << side.has_value();
      if (side)
        pen(*side);
    }
  }
  return out;
}

} // namespace PageOpValues
