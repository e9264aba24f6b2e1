#pragma once
// TPrintAddUserPAtr "Потребителска променлива": chooses the name of a user
// variable of the description for the variables submenu's user-variable
// item. A typed name that the description does not assign yet is accepted
// as a new name.
//
// TUserVariableNameEdit is the name choice both this dialog and the new
// value dialog use: an editable list (up to 20 characters) of the user
// variables the designer collects from its description text
// (CollectUserVariables into MemChoiceField).

#include "ElementDialog.h"

#include <QComboBox>

class QPushButton;

class LUMENO_EXPORT TUserVariableNameEdit : public QComboBox {
  Q_OBJECT
public:
  static constexpr int MaxNameLength = 20;
  TUserVariableNameEdit(TDesignerContext& designer, QWidget* parent);
  // Collects the description's user variables anew and lists their names.
  void Refresh();
  // The expression the description assigns to name; null when it assigns
  // none.
  QString ExpressionOf(const QString& name) const;
  QString Name() const;
  void SetName(const QString& name);

private:
  TDesignerContext& designer_;
};

class LUMENO_EXPORT TPrintAddUserPAtr : public TElementDialog {
  Q_OBJECT
public:
  explicit TPrintAddUserPAtr(TDesignerContext& designer);

  TUserVariableNameEdit* cbName;
  QPushButton *btnAdd, *btnCancel;
};

// The user-variable dialog of the variables submenu (item 11) over the
// designer of owner's element dialog: true with a non-empty name. Without
// such a dialog among owner and its parents no name is given. The library
// installs it (SetUserVariableDialog) when it is loaded.
LUMENO_EXPORT bool ChooseUserVariableName(QWidget* owner, QString& name);
