#pragma once
// TPaperTunes: the continuous print's dialog for one row ("Настойка на
// конкретен текст": font, style, value flags and the two texts of the
// amount in words) or for the page ("Настойка на листа": font, style and
// the group " Размери на листа "). Any change sets the changed flag; "OK"
// closes with OK, "Изход" with Cancel.

#include "vaziruv_global.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class VAZIRUV_EXPORT TPaperTunes : public QDialog {
  Q_OBJECT
public:
  TPaperTunes(QWidget* owner, bool page);

  QFontComboBox* FontName;
  QSpinBox* FontSize;
  QCheckBox* Bold;
  QCheckBox* Italic;
  QCheckBox* Underline;
  QCheckBox* StrikeOut;
  QGroupBox* Flags;
  QCheckBox* NoPoint;      // "Премахване на точката"
  QCheckBox* Zeros;        // "Допълване с нули"
  QCheckBox* Capitals;     // "Главни букви"
  QCheckBox* Constant;     // "Константа": shown for constant rows, cannot be cleared
  QCheckBox* InWords;      // "Словом"
  QLabel* FirstLabel;
  QLineEdit* FirstText;
  QLabel* SecondLabel;
  QLineEdit* SecondText;
  QGroupBox* Paper;        // " Размери на листа "
  // Width, height, top, bottom, left, right.
  std::array<QSpinBox*, 6> PaperValues{};

  // Bits 1 bold, 2 italic, 4 underline, 8 strike-out.
  int GetFontStyle() const;
  void SetFontStyle(int style);
  int GetTextFlags() const;
  void SetTextFlags(int flags);
  std::array<int, 6> GetPaper() const;
  void SetPaper(const std::array<int, 6>& values);

  bool changed = false;

private:
  void wordsToggled(bool on);
};
