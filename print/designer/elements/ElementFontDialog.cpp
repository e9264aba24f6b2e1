#include "ElementFontDialog.h"

#include <QFontDatabase>
#include <QFontInfo>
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
  // The dialog lists the installed faces: a face that stands in for the
  // font's (Liberation Mono for Courier New) is the one shown, and when it
  // is kept the font keeps its own name.
  const QString standIn = QFontInfo(font).family();
  QFont shown = font;
  shown.setFamily(standIn);
  // The style is named, or the dialog's list may keep one chosen before.
  for (const QString& style : QFontDatabase::styles(standIn))
    if (QFontDatabase::bold(standIn, style) == font.bold() && QFontDatabase::italic(standIn, style) == font.italic()) {
      shown.setStyleName(style);
      break;
    }
  setCurrentFont(shown);
  color_ = color;
  if (exec() != QDialog::Accepted)
    return false;
  const QString family = font.family();
  font = selectedFont();
  if (font.family() == standIn)
    font.setFamily(family);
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
