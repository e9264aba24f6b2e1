#pragma once
// TCondFilterEdit ("Настройки на условие"): the dialog of one condition cell
// of the condition filter (CondFilterU.h). "Релация" lists the relations;
// " Параметър 1 " and " Параметър 2 " each take a constant (chosen from the
// column's distinct values or typed) or a field (by its label, from the
// field list); "Различава главни и малки букви" adds "A<>a".

#include "corvex_global.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QToolButton;

class CORVEX_EXPORT TCondFilterEdit : public QDialog {
  Q_OBJECT
public:
  // constants: the column's distinct values; fields: the field labels.
  TCondFilterEdit(QWidget* owner, const QStringList& constants, const QStringList& fields);

  QComboBox* cbRelation;
  QGroupBox* gbParam1;
  QRadioButton* rbConst1;
  QRadioButton* rbField1;
  QComboBox* edParam1;
  QGroupBox* gbParam2;
  QRadioButton* rbConst2;
  QRadioButton* rbField2;
  QComboBox* edParam2;
  QCheckBox* chCaseSensitive;
  QToolButton* btnOK;
  QToolButton* btnCancel;

  // Loads a cell text; a text without "(" selects the relation equal to it.
  void GetCondition(const QString& cell);
  // The cell text of the dialog's values.
  QString SetCondition() const;

private:
  void applyRelation();
  void bindOperand(QRadioButton* field, QComboBox* edit);
  QStringList constants_;
  QStringList fields_;
};
