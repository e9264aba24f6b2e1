#pragma once
// The one edit-mask handler: reads a field's stored edit mask in its old
// syntax - the mask, then optionally ";" and the save-literals flag (0 or 1)
// and ";" and the blank character, such as "!99:99:99;1;0" - and drives a
// line edit with it. Old mask characters: 0 digit required, 9 digit
// optional, # digit or sign optional, L letter required, l letter optional,
// A letter or digit required, a optional, C any character required, c
// optional, > upper case, < lower case, <> no case change, \ the next
// character as it stands, ! and _ kept out (blank trimming, a space); every
// other character is a literal. The edit shows literals and blank places;
// the field receives the text with the literals only when they are saved and
// with every unfilled place as the blank character (no text at all when
// nothing was typed).

#include "corvex_global.h"

#include <QString>

#include <vector>

class QLineEdit;

class CORVEX_EXPORT TQorEditMask {
public:
  TQorEditMask() = default;
  explicit TQorEditMask(const QString& editMask);

  bool IsEmpty() const { return inputMask_.isEmpty(); }
  // The mask in the line edit's own syntax (blank places shown as spaces).
  QString InputMask() const { return inputMask_; }
  bool SaveLiterals() const { return saveLiterals_; }
  QChar Blank() const { return blank_; }
  // The text the field receives for what the edit shows.
  QString TextToStore(const QString& displayText) const;
  // Sets the edit's mask (an empty mask takes it away).
  void Apply(QLineEdit& edit) const;

private:
  QString inputMask_;
  bool saveLiterals_ = true;
  QChar blank_ = QLatin1Char('_');
  std::vector<bool> literal_; // per shown place
};
