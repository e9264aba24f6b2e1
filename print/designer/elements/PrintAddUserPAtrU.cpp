/*
 * Lets the user pick or type the name of a user variable and supplies that choice to the variables
 * submenu. The names come from the designer's choice list, which Refresh empties, fills from the
 * description and copies into the combo box. ExpressionOf reads the same shared list later, so it
 * reflects whatever was collected there last. ChooseUserVariableName runs the dialog and is
 * registered as the submenu's callback during static initialisation.
 */
#include "PrintAddUserPAtrU.h"

#include "DescriptionCodes.h"
#include "DesignerChoosers.h"
#include "DesignerContext.h"
#include "MemDataSet.h"
#include "TemplateDialogParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TUserVariableNameEdit::TUserVariableNameEdit(TDesignerContext& designer, QWidget* parent)
    : QComboBox(parent), designer_(designer)
{
  setObjectName(QStringLiteral("cbName"));
  setEditable(true);
  // Typed names stay in the edit field only; the list holds just what Refresh collected.
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->setMaxLength(MaxNameLength);
  Refresh();
}

void TUserVariableNameEdit::Refresh()
{
  // Saved first, because clear() and addItems() below change the edit text.
  const QString typed = currentText();
  MemDataSet* list = designer_.MemChoiceField();
  PrepareMemChoiceField(*list);
  CollectUserVariables(designer_);
  QStringList names;
  for (list->first(); !list->eof(); list->next())
    names << list->fieldByName(QStringLiteral("PName"))->asString();
  clear();
  addItems(names);
  // Filling an empty combo box selects its first item; deselecting it and restoring the text keeps
  // a refresh from replacing what the user typed.
  setCurrentIndex(-1);
  setEditText(typed);
}

QString TUserVariableNameEdit::ExpressionOf(const QString& name) const
{
  // Moves the current record of the shared list. The comparison is exact, including case, and the
  // first match wins.
  MemDataSet* list = designer_.MemChoiceField();
  for (list->first(); !list->eof(); list->next())
    if (list->fieldByName(QStringLiteral("PName"))->asString() == name)
      return list->fieldByName(QStringLiteral("PValue"))->asString();
  return QString();
}

QString TUserVariableNameEdit::Name() const
{
  return currentText().trimmed();
}

void TUserVariableNameEdit::SetName(const QString& name)
{
  // A longer name of a loaded element is kept whole.
  lineEdit()->setMaxLength(std::max<int>(MaxNameLength, static_cast<int>(name.size())));
  // Must follow the new limit, or the text would be cut: 27 characters raise it to 27, while a
  // name of 5 keeps it at 20.
  setEditText(name);
}

TPrintAddUserPAtr::TPrintAddUserPAtr(TDesignerContext& designer)
    : TElementDialog(designer, QStringLiteral("PrintAddUserPAtr"), QStringLiteral("Потребителска променлива"))
{
  cbName = new TUserVariableNameEdit(designer, this);
  auto* label = new QLabel(QStringLiteral("Потребителски променливи"), this);
  label->setBuddy(cbName);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(cbName);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));
  TemplateDialogParts::KeepFormState(this);
}

// name is written only on success. As Name() trims, a text of blanks counts as no name even when
// the dialog was accepted.
bool ChooseUserVariableName(QWidget* owner, QString& name)
{
  TDesignerContext* designer = DesignerOfWidget(owner);
  if (!designer)
    return false;
  TPrintAddUserPAtr dialog(*designer);
  if (dialog.exec() != QDialog::Accepted || dialog.cbName->Name().isEmpty())
    return false;
  name = dialog.cbName->Name();
  return true;
}

namespace Internal::PrintAddUserPAtrUImpl {
// The variables submenu asks this library's dialog for a user variable.
const bool installed = [] {
  SetUserVariableDialog(&ChooseUserVariableName);
  return true;
}();
} // namespace Internal::PrintAddUserPAtrUImpl
