#pragma once
// TCommonForm: a plain base for host forms: a client area of 782 x 493 and a
// form-state store that keeps only the form's size and position, keyed by the
// open kind (the form's Tag is its ordinal) and the current operator.

#include "corvex_global.h"

#include <QDialog>

class TStoreForm;

enum TKindOpen { koChoiceHRDogs, koHRDogHron };

class CORVEX_EXPORT TCommonForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int ClientWidth = 782;
  static constexpr int ClientHeight = 493;
  TCommonForm(QWidget* owner, TKindOpen kindOpen);
  // Saves the store first.
  ~TCommonForm() override;

  TKindOpen KindOpen;
  TStoreForm* Store;
};
