#pragma once
// TPrintTextFromTemplate "Текст по шаблон": the arguments of a TextTemplate
// call (template, key, separator, parameters). All four edits carry the
// codes menu. The built call always has the four-argument form.

#include "lumeno_global.h"

#include <QDialog>

class DataSet;
class QLineEdit;
class QPushButton;

class LUMENO_EXPORT TPrintTextFromTemplate : public QDialog {
  Q_OBJECT
public:
  TPrintTextFromTemplate(QWidget* owner, DataSet* master, DataSet* params, const QString& fieldCategoriesXML);

  QLineEdit *eTemplateName, *eKey, *eSeparator, *eParams;
  QPushButton *btnAdd, *btnCancel;

  // Fills the edits when text is a TextTemplate call.
  void FillFromCall(const QString& text);
  QString BuildCall() const;

private:
  QString fieldCategoriesXML_;
};
