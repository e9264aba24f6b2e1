#pragma once
// TAddForm "Добавяне на изчислимо поле": the name, label and type of a
// calculated field of the Fields operation. The name box takes Latin letters,
// digits, "_" and "-" only, and no digit or "-" first (the name becomes an
// element name of the settings); any other character shows the message
// CalculatedNameCharsMessage() and is not typed. "Запис" is enabled while the
// name and the label are filled in and a type is chosen.

#include "gravik_global.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class GRAVIK_EXPORT TAddForm : public QDialog {
  Q_OBJECT
public:
  explicit TAddForm(QWidget* parent = nullptr);
  QLineEdit* EditName;
  QLineEdit* EditLabel;
  QComboBox* ComboType; // position = the calculated type code
  QPushButton* btnSave;
  QPushButton* btnCancel;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void updateSave();
};
