#pragma once
// TQorNumberInitFr: the controls of the automatic numbering panel (220 x 135):
// the numbering's name (read-only, its ID kept as the edit's tag) with the
// chooser button, when the number is taken, and the three check boxes.

#include "corvex_global.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CORVEX_EXPORT TQorNumberInitFr : public QFrame {
  Q_OBJECT
public:
  explicit TQorNumberInitFr(QWidget* parent = nullptr);

  // The numbering's ID kept beside its name.
  int AutoNomTag() const { return autoNomTag_; }
  void SetAutoNomTag(int id) { autoNomTag_ = id; }

  QLabel* lblAutoNom;
  QLineEdit* EditAutoNom;
  QToolButton* btnAutoNom;
  QComboBox* cbInitType;
  QCheckBox *chbReadOnly, *chbCanRequest, *chbCanOver;

private:
  int autoNomTag_ = 0;
};
