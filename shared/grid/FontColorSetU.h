#pragma once
// TFrFontColorSet: a frame that edits one font and one background colour
// (those of its sample panel "Пример") through the font and colour dialogs,
// and restores the defaults with "Стандартни настройки" after a question.
// The button is enabled only when both a default font and a default colour
// were given. OnFontColorChange runs after every change made in the frame.

#include "corvex_global.h"

#include <QColor>
#include <QFont>
#include <QFrame>

#include <functional>

class QGroupBox;
class QLabel;
class TFlatBtn;
class TQorColorDialog;
class TQorFontDialog;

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

  void btnFontClick();
  void btnColorClick();
  void btnDefaultClick();

  std::function<void(QObject* sender)> OnFontColorChange;

  QGroupBox* GroupBox1;
  TFlatBtn *btnFont, *btnColor, *btnDefault;
  QLabel* pnlExample;
  TQorFontDialog* FontDialog1;
  TQorColorDialog* ColorDialog1;

private:
  void refreshDefault();
  QFont defaultFont_;
  QColor defaultColor_;
  bool defaultFontGiven_ = false;
  bool defaultColorGiven_ = false;
};
