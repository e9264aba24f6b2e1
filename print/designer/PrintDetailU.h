#pragma once
// TPrintDetail: the dialog of a detail blank ("Детайлна бланка", edit
// "Редакция на детайлна бланка"): name, copies, the named table it runs
// over, the prefix of that table's field names (letters, digits and "_"
// only), the print section, and "Описание", which opens the designer in its
// detail variant on the nested description over the prepared detail table
// (enabled only while a table is chosen). The nested designer's stored text
// is kept by the dialog; the designer takes it on confirmation, so Cancel
// drops it.

#include "lumeno_global.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDetailBlank;

class LUMENO_EXPORT TPrintDetail : public QDialog {
  Q_OBJECT
public:
  // parentRoot: the designer's start and end tags joined.
  TPrintDetail(QWidget* parent, TDetailBlank& element, const QStringList& tableNames, const QString& parentRoot,
               bool editing = false);

  QLineEdit *editName = nullptr, *EditCopies = nullptr, *editPrefix = nullptr;
  QComboBox *ComboBox1 = nullptr, *cbPrintKind = nullptr;
  QPushButton *TntBitBtn1 = nullptr, *btnAdd = nullptr, *btnCancel = nullptr;

  // The nested description kept by the dialog.
  QString Description;
  // The nested designer's save callback: keeps the text.
  bool StoreDescription(const QString& text);
  // "Описание".
  void EditDescription();
  // Writes name, copies, print section, table, prefix and the nested
  // description into the element.
  void SaveToElement() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TDetailBlank& element_;
  QString parentRoot_;
};
