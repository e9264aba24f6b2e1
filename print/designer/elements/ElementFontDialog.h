#pragma once
// The font dialog of the element dialogs: the widget font dialog with a
// button "Цвят на шрифта..." that picks the font's colour, kept as a TColor
// (system colours stay negative until the user picks another colour).

#include "lumeno_global.h"

#include "QorDialogs.h"
#include "RGBUtils.h"

class QPushButton;
class TQorColorDialog;

class LUMENO_EXPORT TElementFontDialog : public TQorFontDialog {
  Q_OBJECT
public:
  explicit TElementFontDialog(QWidget* parent = nullptr);

  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  // Loads font and color, shows the dialog and, on OK, gives back the
  // chosen ones; otherwise both stay.
  bool Choose(QFont& font, TColor& color);

  QPushButton* btnColor;
  TQorColorDialog* ColorDialog;

private:
  TColor color_ = clWindowText;
};

// Shows font on button's caption in the colour given.
LUMENO_EXPORT void ShowFontOnButton(QPushButton* button, const QFont& font, TColor color);
