#pragma once
// TAddUnique "Добавяне на уникалност": names a uniqueness rule over fields
// that the caller lists as check boxes in the scroll box. "Добави" closes
// with OK only with a name and at least one ticked field; otherwise an
// error box says what is missing and the form stays open with everything
// entered so far. "Отказ" always closes.

#include "corvex_global.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TQorScrollBox;

class CORVEX_EXPORT TAddUnique : public QDialog {
  Q_OBJECT
public:
  explicit TAddUnique(QWidget* parent = nullptr);
  // Adds a field's check box to the scroll box.
  QCheckBox* AddField(const QString& caption, const QString& name = QString());
  QList<QCheckBox*> FieldBoxes() const;
  QLineEdit* EditName;
  TQorScrollBox* ScrollBox1;
  QPushButton *btnAdd, *btnCancel;

public:
  void done(int result) override;
};
