#pragma once
// TEditGroup: the name (at most 50 characters) and the additional
// information of a group; "Запис" accepts, "Отказ" rejects. The caller sets
// the caption.

#include "corvex_global.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CORVEX_EXPORT TEditGroup : public QDialog {
  Q_OBJECT
public:
  explicit TEditGroup(QWidget* owner = nullptr);

  QLineEdit* EditName;
  QPlainTextEdit* MemoInfo;
  QPushButton *btnOk, *btnCancel;
};
