#pragma once
// TQorFontColorDialog: the widget font dialog with a button "Цвят на шрифта..."
// (objectName "btnFontDialogColor") that picks the font's colour with its own
// colour dialog. The platform's font dialog has no colour of its own. The
// colour is the caller's to load before and read after exec(); a colour
// picked in a cancelled dialog is the caller's to ignore.

#include "corvex_global.h"

#include "QorDialogs.h"

#include <QColor>

class QPushButton;

class CORVEX_EXPORT TQorFontColorDialog : public TQorFontDialog {
  Q_OBJECT
public:
  explicit TQorFontColorDialog(QWidget* parent = nullptr);

  QColor FontColor() const { return fontColor_; }
  void SetFontColor(const QColor& color) { fontColor_ = color; }

  QPushButton* btnFontColor;
  TQorColorDialog* ColorDialog;

private:
  QColor fontColor_ = Qt::black;
};
