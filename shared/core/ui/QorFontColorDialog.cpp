/*
 * Adds a colour button to the font dialog's own grid and keeps the colour accepted in a nested
 * colour dialog in fontColor_.
 */
#include "QorFontColorDialog.h"

#include <QGridLayout>
#include <QPushButton>

TQorFontColorDialog::TQorFontColorDialog(QWidget* parent) : TQorFontDialog(parent)
{
  // The button lives in the widget dialog's layout, so a native dialog would not show it.
  setOption(QFontDialog::DontUseNativeDialog);
  btnFontColor = new QPushButton(QStringLiteral("Цвят на шрифта..."), this);
  btnFontColor->setObjectName(QStringLiteral("btnFontDialogColor"));
  btnFontColor->setAutoDefault(false);
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(btnFontColor, grid->rowCount(), 0, Qt::AlignLeft);
  ColorDialog = new TQorColorDialog(this);
  ColorDialog->setObjectName(QStringLiteral("FontColorDialog"));
  connect(btnFontColor, &QPushButton::clicked, this, [this] {
    ColorDialog->setCurrentColor(fontColor_);
    if (ColorDialog->exec() == QDialog::Accepted)
      fontColor_ = ColorDialog->selectedColor();
  });
}
