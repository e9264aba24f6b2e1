#pragma once
// TPrintNewPageAtr "Нова страница": the dialog of a NewPage element (a page
// break, optionally only when too little height remains, skipped on listed
// pages, restarting the page number). The designer fills it with
// LoadFromXML and takes the element text from ElementXML after SaveToXML.

#include "ElementDialog.h"
#include "PageAndValueElements.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class LUMENO_EXPORT TPrintNewPageAtr : public TElementDialog {
  Q_OBJECT
public:
  explicit TPrintNewPageAtr(TDesignerContext& designer);

  QLineEdit *editName, *editRemainderMM, *editIgnorePagesList, *editShowInCopies;
  QCheckBox* chbInitCurrPage;
  QSpinBox* seInitCurrPageValue;
  QComboBox* cbPrintKind;
  QPushButton *btnAdd, *btnCancel;

  QString ElementXML;
  void LoadFromXML(const QString& text);
  void SaveToXML();

  TNewPageElement State() const;
  void SetState(const TNewPageElement& state);
};
