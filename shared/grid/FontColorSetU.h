#pragma once
// TFrFontColorSet: a frame that edits one font and one background colour
// (those of its sample panel "Пример") through the font and colour dialogs,
// and restores the defaults with "Стандартни настройки" after a question.
// The button is enabled only when both a default font and a default colour
// were given. OnFontColorChange runs after every change made in the frame.
//
// A font here carries its colour (the sample's text colour) as a font of the
// colour rules does: the font dialog has a "Цвят на шрифта..." button that
// picks it, and the defaults restore it with the font.

#include "corvex_global.h"

#include <QColor>
#include <QFont>
#include <QFrame>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TFlatBtn;
class TQorColorDialog;
class TQorFontColorDialog;

class CORVEX_EXPORT TFrFontColorSet : public QFrame {
  Q_OBJECT
public:
  explicit TFrFontColorSet(QWidget* owner = nullptr);
  ~TFrFontColorSet() override;

  QFont GetFontA() const;
  void SetFontA(const QFont& font);
  QColor GetColorA() const;
  void SetColorA(const QColor& color);
  QFont GetDefaultFont() const { return defaultFont_; }
  void SetDefaultFont(const QFont& font);
  QColor GetDefaultColor() const { return defaultColor_; }
  void SetDefaultColor(const QColor& color);
  // The font's colour (the sample's text) and its default.
  QColor GetFontColorA() const;
  void SetFontColorA(const QColor& color);
  QColor GetDefaultFontColor() const { return defaultFontColor_; }
  void SetDefaultFontColor(const QColor& color) { defaultFontColor_ = color; }

  void btnFontClick();
  void btnColorClick();
  void btnDefaultClick();

  std::function<void(QObject* sender)> OnFontColorChange;

  QGroupBox* GroupBox1;
  TFlatBtn *btnFont, *btnColor, *btnDefault;
  QLabel* pnlExample;
  TQorFontColorDialog* FontDialog1;
  TQorColorDialog* ColorDialog1;
  // The font dialog's button for the font's colour (FontDialog1's).
  QPushButton* btnFontDialogColor;

private:
  void refreshDefault();
  QFont defaultFont_;
  QColor defaultColor_;
  QColor defaultFontColor_;
  bool defaultFontGiven_ = false;
  bool defaultColorGiven_ = false;
};
