#pragma once
// The font dialog of the element dialogs: the font dialog with its colour
// button (TQorFontColorDialog), the colour kept as a TColor. A system colour
// (clWindowText) stays negative unless the user picks another colour.

#include "lumeno_global.h"

#include "QorFontColorDialog.h"
#include "RGBUtils.h"

class QPushButton;

class LUMENO_EXPORT TElementFontDialog : public TQorFontColorDialog {
  Q_OBJECT
public:
  explicit TElementFontDialog(QWidget* parent = nullptr);

  TColor Color() const;
  void SetColor(TColor color);
  // Loads font and color, shows the dialog and, on OK, gives back the
  // chosen ones; otherwise both stay.
  bool Choose(QFont& font, TColor& color);

private:
  TColor color_ = clWindowText;
};

// Shows font on button's caption in the colour given.
LUMENO_EXPORT void ShowFontOnButton(QPushButton* button, const QFont& font, TColor color);
