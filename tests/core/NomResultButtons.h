#pragma once
// The output buttons a result window put on its host's top panel, as
// "hint@x,y wxh" in the panel's order of children.
#include "NomFormU.h"

#include <QStringList>
#include <QToolButton>

inline QStringList NomResultButtons(const TNomForm& form)
{
  QStringList list;
  for (QToolButton* b : form.Panel1->findChildren<QToolButton*>())
    if (b->objectName().startsWith(QLatin1String("sbExp")))
      list << QStringLiteral("%1@%2,%3 %4x%5").arg(b->toolTip()).arg(b->x()).arg(b->y()).arg(b->width()).arg(b->height());
  return list;
}
