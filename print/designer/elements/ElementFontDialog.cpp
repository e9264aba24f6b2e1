#include "ElementFontDialog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>

TElementFontDialog::TElementFontDialog(QWidget* parent) : TQorFontColorDialog(parent)
{
  setObjectName(QStringLiteral("FontDialog"));
  SetColor(clWindowText);
}

TColor TElementFontDialog::Color() const
{
  return FontColor() == TColorToQColor(color_) ? color_ : QColorToTColor(FontColor());
}

void TElementFontDialog::SetColor(TColor color)
{
  color_ = color;
  SetFontColor(TColorToQColor(color));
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
  SetColor(color);
  if (exec() != QDialog::Accepted)
    return false;
  const QString family = font.family();
  font = selectedFont();
  if (font.family() == standIn)
    font.setFamily(family);
  color = Color();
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
