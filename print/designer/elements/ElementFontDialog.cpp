#include "ElementFontDialog.h"

#include <QGridLayout>
#include <QPushButton>

TElementFontDialog::TElementFontDialog(QWidget* parent) : TQorFontDialog(parent)
{
  setObjectName(QStringLiteral("FontDialog"));
  // The platform's font dialog has no colour of its own.
  setOption(QFontDialog::DontUseNativeDialog);
  btnColor = new QPushButton(QStringLiteral("Цвят на шрифта..."), this);
  btnColor->setObjectName(QStringLiteral("btnFontDialogColor"));
  btnColor->setAutoDefault(false);
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(btnColor, grid->rowCount(), 0, Qt::AlignLeft);
  ColorDialog = new TQorColorDialog(this);
  ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
  connect(btnColor, &QPushButton::clicked, this, [this] {
    ColorDialog->setCurrentColor(TColorToQColor(color_));
    if (ColorDialog->exec() == QDialog::Accepted)
      color_ = QColorToTColor(ColorDialog->selectedColor());
  });
}

bool TElementFontDialog::Choose(QFont& font, TColor& color)
{
  setCurrentFont(font);
  color_ = color;
  if (exec() != QDialog::Accepted)
    return false;
  font = selectedFont();
  color = color_;
  return true;
}

void ShowFontOnButton(QPushButton* button, const QFont& font, TColor color)
{
  QFont f = font;
  f.setResolveMask(QFont::AllPropertiesResolved);
  button->setFont(f);
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, TColorToQColor(color));
  button->setPalette(palette);
}
