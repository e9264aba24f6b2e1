#pragma once
// TPrintInWords "Словом": the arguments of an InWords call (the amount in
// words). The caller fills it from a call (FillFromCall), shows it and, on
// "Добави", builds the call (BuildCall). Only the value edit carries the
// codes menu.

#include "lumeno_global.h"

#include <QDialog>

class DataSet;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class LUMENO_EXPORT TPrintInWords : public QDialog {
  Q_OBJECT
public:
  TPrintInWords(QWidget* owner, DataSet* master, DataSet* params, const QString& fieldCategoriesXML);

  QLineEdit *Edit1, *Edit2, *Edit3;
  QCheckBox* chbTruncValue;
  QComboBox *ComboBox1, *ComboBox2;
  QPushButton *btnAdd, *btnCancel;

  // Fills the controls when text is an InWords call ("#lsp" read as written);
  // a gender or language that is no number stops the filling silently and
  // what was set before stays.
  void FillFromCall(const QString& text);
  // The call of the controls, every blank written "#lsp".
  QString BuildCall() const;

private:
  DataSet* master_;
  DataSet* params_;
  QString fieldCategoriesXML_;
};

// The dialog over the call: "#lsp" read as blanks, then filled from it. On
// "Добави" callText becomes the built call and the answer is true; otherwise
// false and callText stays as it was.
LUMENO_EXPORT bool ShowPrintInWordsDialog(DataSet* master, DataSet* params, QString& callText);
