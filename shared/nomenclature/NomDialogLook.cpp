#include "NomDialogLook.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

void ApplyNomDialogLook(QWidget* dialog)
{
  QFont f = dialog->font();
  f.setFamily(QStringLiteral("Microsoft Sans Serif"));
  f.setPixelSize(11);
  dialog->setFont(f);
  QPalette navy = dialog->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  navy.setColor(QPalette::Text, QColor(0, 0, 128));
  dialog->setPalette(navy);
}
