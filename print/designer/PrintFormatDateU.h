#pragma once
// TPrintFormatDate "Форматиране на дата": the arguments of a FormatDate call
// (the date, and the old and the new format with their separators). All five
// edits carry the codes menu.

#include "lumeno_global.h"

#include <QDialog>

class DataSet;
class QLineEdit;
class QPushButton;

class LUMENO_EXPORT TPrintFormatDate : public QDialog {
  Q_OBJECT
public:
  TPrintFormatDate(QWidget* owner, DataSet* master, DataSet* params, const QString& fieldCategoriesXML);

  QLineEdit *eDate, *eOldFormat, *eOldSeparator, *eNewFormat, *eNewSeparator;
  QPushButton *btnAdd, *btnCancel;

  // Fills the edits when text is a FormatDate call.
  void FillFromCall(const QString& text);
  QString BuildCall() const;

private:
  QString fieldCategoriesXML_;
};
