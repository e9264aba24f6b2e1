#pragma once
// Options of a grid find bar and their dialog "Настройки на търсенето".
//
// Shared by both find-bar generations: the place of search (TKindFind), the
// matching method (TStringKindFind) and the case flag. The dialog edits a
// TFindOptions value; places missing from `enabledPlaces` are shown disabled
// (the older find bar offers only the places of its popup menu).

#include "corvex_global.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

enum TKindFind { kfInCol, kfAll, kfField };
enum TStringKindFind { skfContain, skfWhole, skfBegin, skfFinish };

struct TFindOptions {
  TKindFind KindFind = kfInCol;
  TStringKindFind StringKindFind = skfContain;
  bool CaseSensitive = false;
};

class CORVEX_EXPORT TFNOptions : public QDialog {
  Q_OBJECT
public:
  explicit TFNOptions(QWidget* parent = nullptr);

  // Shows the values; places not in enabledPlaces (bit 1 << TKindFind) are disabled.
  void SetOptions(const TFindOptions& options, unsigned enabledPlaces = 0x7);
  // The checked place, method and case flag.
  TFindOptions Options() const;

  QRadioButton* RBInCol;
  QRadioButton* RBAll;
  QRadioButton* RBField;
  QRadioButton* RBContain;
  QRadioButton* RBBegin;
  QRadioButton* RBFinish;
  QRadioButton* RBWhole;
  QCheckBox* CBCaseSens;
};

// Opens the dialog modally over `options`; on "Запис" writes the choice back
// and returns true, on "Отказ" leaves the options unchanged.
CORVEX_EXPORT bool ShowFNOptions(QWidget* parent, TFindOptions& options, unsigned enabledPlaces = 0x7);
