/*
 * Edits a user variable assignment by copying a TNewValueElement into the widgets and back.
 * SetState and State are the two directions of that copy, and the XML load and save are built on
 * them, so a new field needs a line in both. User actions on the variable combo also rewrite the
 * expression edit, while accept() refuses an empty variable name.
 */
#include "PrintUserParamAtrU.h"

#include "DescriptionCodes.h"
#include "ElementTexts.h"
#include "GlobalUMessages.h"
#include "PrintAddUserPAtrU.h"
#include "QorTranslatePanel.h"
#include "TemplateDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPrintUserParamAtr::TPrintUserParamAtr(TDesignerContext& designer)
    : TElementDialog(designer, QStringLiteral("PrintUserParamAtr"), QStringLiteral("Потребителска променлива"))
{
  using TemplateDialogParts::NewEdit;
  // The header gives the widget pointers no initial value, so each must be assigned here before
  // SetState uses it at the end of the constructor.
  editName = NewEdit(this, "editName");
  editShowInCopies = NewEdit(this, "editShowInCopies");
  editShowInCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  cbPrintKind = new QComboBox(this);
  cbPrintKind->setObjectName(QStringLiteral("cbPrintKind"));
  // The index in PrintKindWords() is the printKind number, for example 2 for "Data".
  cbPrintKind->addItems(PrintKindWords());
  cbVariable = new TUserVariableNameEdit(designer, this);
  cbVariable->setObjectName(QStringLiteral("cbVariable"));
  editValue = NewEdit(this, "editValue");
  // The lambda reads editValue when it is called, so the panel works on the text as it stands at
  // that moment.
  pnlTranslate = NewTranslatePanel(this, [this] { return TranslateDescriptionCodes(Designer(), editValue->text()); });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), editName);
  form->addRow(QStringLiteral("Вид"), cbPrintKind);
  form->addRow(QStringLiteral("Участва при печат в копия"), editShowInCopies);
  form->addRow(QStringLiteral("Име на променливата:"), cbVariable);
  form->addRow(QStringLiteral("Стойност:"), editValue);
  form->addRow(pnlTranslate);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));

  PopupMenu = BuildElementTextMenu(designer, editValue, TElementMenuOptions{});
  // A chosen name brings its expression; a typed name the description does
  // not assign yet starts with an empty one.
  connect(cbVariable, &QComboBox::activated, this,
          [this](int index) { editValue->setText(cbVariable->ExpressionOf(cbVariable->itemText(index))); });
  // textEdited, like activated, fires only on user action and not on setText. Filling the form
  // from an element therefore does not replace its expression through these connections.
  connect(cbVariable->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& name) { editValue->setText(cbVariable->ExpressionOf(name.trimmed())); });
  // The form holds the default element before KeepFormState receives it.
  SetState(TNewValueElement());
  TemplateDialogParts::KeepFormState(this);
}

TNewValueElement TPrintUserParamAtr::State() const
{
  TNewValueElement s;
  s.objectName = editName->text();
  s.showInCopies = editShowInCopies->text();
  s.printKind = cbPrintKind->currentIndex();
  s.variableName = cbVariable->Name();
  s.expression = editValue->text();
  return s;
}

// The expression is written last, so the edit ends with the element's own expression, whatever
// name was set before it.
void TPrintUserParamAtr::SetState(const TNewValueElement& s)
{
  editName->setText(s.objectName);
  editShowInCopies->setText(s.showInCopies);
  cbPrintKind->setCurrentIndex(s.printKind);
  cbVariable->SetName(s.variableName);
  editValue->setText(s.expression);
}

void TPrintUserParamAtr::LoadFromXML(const QString& text)
{
  // Starting from State() means that any value the element's load does not touch keeps what the
  // form shows. When the load returns false, the form is left alone.
  TNewValueElement s = State();
  if (s.LoadFromXML(text))
    SetState(s);
}

QString TPrintUserParamAtr::SaveToXML() const
{
  return State().ToXML();
}

void TPrintUserParamAtr::accept()
{
  // Returning before the base accept() is what keeps the dialog open, with the focus on the field
  // to fill in.
  if (cbVariable->Name().isEmpty()) {
    MessageDlgQor(QStringLiteral("Моля, въведете име на променливата!"), mtWarning, mbOK, 0);
    cbVariable->setFocus();
    return;
  }
  TElementDialog::accept();
}
