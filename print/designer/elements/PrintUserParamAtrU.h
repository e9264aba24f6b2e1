#pragma once
// TPrintUserParamAtr "Потребителска променлива": the dialog of a NewValue
// element, the assignment of an expression to a user variable. The name is
// chosen among the description's user variables (choosing one fills in its
// expression) or typed anew (the expression is cleared); OK with an empty
// name warns and keeps the dialog open. The "Стойност:" edit carries the
// element text menu.

#include "ElementDialog.h"
#include "PageAndValueElements.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TQorTranslatePanel;
class TUserVariableNameEdit;

class LUMENO_EXPORT TPrintUserParamAtr : public TElementDialog {
  Q_OBJECT
public:
  explicit TPrintUserParamAtr(TDesignerContext& designer);

  QLineEdit *editName, *editShowInCopies, *editValue;
  QComboBox* cbPrintKind;
  TUserVariableNameEdit* cbVariable;
  QPushButton *btnAdd, *btnCancel;
  TQorTranslatePanel* pnlTranslate;
  QMenu* PopupMenu;

  void LoadFromXML(const QString& text);
  QString SaveToXML() const;

  TNewValueElement State() const;
  void SetState(const TNewValueElement& state);

  void accept() override;
};
