#pragma once
// TPrintTransposeRow: the dialog of a transposed row ("Добавяне на
// транспониране на реда", edit "Редакция на транспониране на реда"): the
// name, the name of the table it makes, the field category ("Всички" or one
// of the field categories) and the field type.

#include "lumeno_global.h"

#include "DataElements.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class LUMENO_EXPORT TPrintTransposeRow : public QDialog {
  Q_OBJECT
public:
  explicit TPrintTransposeRow(QWidget* parent = nullptr, bool editing = false);

  QLineEdit *editObjectName = nullptr, *editTableName = nullptr;
  QComboBox *cbCategory = nullptr, *cbTypeFields = nullptr;
  QPushButton *btnAdd = nullptr, *btnCancel = nullptr;

  // cbCategory: "Всички", then the Name of each child of the categories' root.
  void FillTransposeCategories(const QString& fieldCategoriesXML);
  void LoadFrom(const TTransposeRowElement& element);
  // The name and table name empty become the default name.
  TTransposeRowElement Element() const;
};
