#pragma once
// TPrintCyrToLatin "Трансформация на кирилица в латиница": the argument of a
// CyrToLatin call, with the codes menu.

#include "lumeno_global.h"

#include <QDialog>

class DataSet;
class QLineEdit;
class QPushButton;

class LUMENO_EXPORT TPrintCyrToLatin : public QDialog {
  Q_OBJECT
public:
  TPrintCyrToLatin(QWidget* owner, DataSet* master, DataSet* params, const QString& fieldCategoriesXML);

  QLineEdit* EditText;
  QPushButton *btnAdd, *btnCancel;

  // Fills the edit when text is a CyrToLatin call.
  void FillFromCall(const QString& text);
  QString BuildCall() const;

private:
  QString fieldCategoriesXML_;
};
