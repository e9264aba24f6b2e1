/*
 * Edits the argument of one function call: FillFromCall takes it out of an existing call and
 * BuildCall puts the edited text back into one.
 */
#include "PrintCyrToLatinU.h"

#include "TemplateCodesMenu.h"
#include "TemplateDialogParts.h"
#include "TemplateFunctionCalls.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TPrintCyrToLatin::TPrintCyrToLatin(QWidget* owner, DataSet* master, DataSet* params, const QString& fieldCategoriesXML)
    : QDialog(owner), fieldCategoriesXML_(fieldCategoriesXML)
{
  using namespace TemplateDialogParts;
  setObjectName(QStringLiteral("PrintCyrToLatin"));
  setWindowTitle(QStringLiteral("Трансформация на кирилица в латиница"));
  EditText = NewEdit(this, "EditText");
  // Gets the address of the dialog's own copy, which lives as long as the edit does; the
  // constructor's argument may be gone once the constructor returns.
  AttachTemplateCodesMenu(EditText, master, params, &fieldCategoriesXML_, false);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Текст"), EditText);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(NewAddCancelRow(this, btnAdd, btnCancel));
  KeepFormState(this);
}

void TPrintCyrToLatin::FillFromCall(const QString& text)
{
  QString argument;
  // Text that is not such a call leaves the edit as it was.
  if (ParseCyrToLatinCall(text, argument))
    EditText->setText(argument);
}

QString TPrintCyrToLatin::BuildCall() const { return BuildCyrToLatinCall(EditText->text()); }
