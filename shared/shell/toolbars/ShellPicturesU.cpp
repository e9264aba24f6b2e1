/*
 * Turns a picture name into an icon. ShellPicture tries the names that map to a standard icon of
 * the application's style first and hands the rest to drawn, which paints them on a small pixmap.
 * Names are compared exactly, so case matters.
 */
#include "ShellPicturesU.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace Internal::ShellPicturesUImpl {

// A 16 x 16 picture of a few lines for the pictures the style lacks.
QIcon drawn(const QString& name)
{
  QPixmap pm(16, 16);
  // A new pixmap holds undefined pixels, so it is cleared before painting.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 120), 2));
  if (name == QLatin1String("SEPARATOR")) {
    p.drawLine(8, 1, 8, 15);
  } else if (name == QLatin1String("LOCK") || name == QLatin1String("UNLOCK")) {
    p.setBrush(QColor(220, 180, 60));
    p.drawRect(3, 7, 10, 8);
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, so 180 * 16 is the upper half circle. The closed
    // shackle spans x 4 to 12 over a body from 3 to 13; the open one spans 8 to 16 and hangs over
    // the right edge.
    if (name == QLatin1String("LOCK"))
      p.drawArc(4, 1, 8, 10, 0, 180 * 16);
    else
      p.drawArc(8, 0, 8, 10, 0, 180 * 16);
  } else if (name == QLatin1String("COLORSETTINGS")) {
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
      p.setBrush(colours[i]);
      // The circles start at x 1, 5 and 9 and overlap; the middle one sits 3 pixels lower.
      p.drawEllipse(1 + i * 4, 4 + (i % 2) * 3, 7, 7);
    }
  } else if (name == QLatin1String("BAR")) {
    p.setBrush(QColor(200, 210, 240));
    p.drawRect(1, 4, 14, 8);
  } else {
    return QIcon();
  }
  return QIcon(pm);
}

} // namespace Internal::ShellPicturesUImpl

QIcon ShellPicture(const QString& name)
{
  QStyle* s = QApplication::style();
  if (name == QLatin1String("DELETE"))
    return s->standardIcon(QStyle::SP_DialogDiscardButton);
  if (name == QLatin1String("INSERT"))
    return s->standardIcon(QStyle::SP_FileDialogNewFolder);
  if (name == QLatin1String("SAVE"))
    return s->standardIcon(QStyle::SP_DialogSaveButton);
  if (name == QLatin1String("OPEN"))
    return s->standardIcon(QStyle::SP_DialogOpenButton);
  if (name == QLatin1String("EDIT"))
    return s->standardIcon(QStyle::SP_FileDialogDetailedView);
  return Internal::ShellPicturesUImpl::drawn(name);
}
