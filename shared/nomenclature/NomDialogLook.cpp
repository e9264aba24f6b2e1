/*
 * Gives dialogs and dock panes one shared look by changing the font, palette, window flags and
 * layouts of widgets the caller has already created; nothing is kept between calls.
 */
#include "NomDialogLook.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QVBoxLayout>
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

void ApplyDriftPaneLook(QWidget* pane, int width, int height)
{
  // Replaces the whole set of flags, and Qt hides a visible widget when it does so, so a pane
  // already on screen needs another show().
  pane->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  pane->setProperty("DragKind", QStringLiteral("dkDock"));
  pane->setProperty("DragMode", QStringLiteral("dmAutomatic"));
  ApplyNomDialogLook(pane);
  pane->resize(width, height);
}

QWidget* AddDriftPanel1(QWidget* pane)
{
  // A QWidget takes only one layout, so the pane must not have one yet.
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QWidget(pane);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* inner = new QVBoxLayout(panel);
  inner->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  return panel;
}
