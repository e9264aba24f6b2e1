/*
 * Shows four edits for the arguments of a template call and converts between them and the call's
 * text. FillFromCall parses an existing call into the edits, and BuildCall composes a new one from
 * what they hold at that moment.
 */
#include "PrintTextFromTemplateU.h"

#include "TemplateCodesMenu.h"
#include "TemplateDialogParts.h"
#include "TemplateFunctionCalls.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TPrintTextFromTemplate::TPrintTextFromTemplate(QWidget* owner, DataSet* master, DataSet* params,
                                               const QString& fieldCategoriesXML)
    : QDialog(owner), fieldCategoriesXML_(fieldCategoriesXML)
{
  using namespace TemplateDialogParts;
  setObjectName(QStringLiteral("PrintTextFromTemplate"));
  setWindowTitle(QStringLiteral("Текст по шаблон"));
  eTemplateName = NewEdit(this, "eTemplateName");
  eKey = NewEdit(this, "eKey");
  eSeparator = NewEdit(this, "eSeparator");
  eParams = NewEdit(this, "eParams");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Шаблон"), eTemplateName);
  form->addRow(QStringLiteral("Ключ"), eKey);
  form->addRow(QStringLiteral("Сепаратор"), eSeparator);
  form->addRow(QStringLiteral("Параметри разделени със сепаратор"), eParams);
  // Passes the address of the member, which lives as long as the dialog, and not that of the
  // constructor's argument.
  for (QLineEdit* e : {eTemplateName, eKey, eSeparator, eParams})
    AttachTemplateCodesMenu(e, master, params, &fieldCategoriesXML_, false);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(NewAddCancelRow(this, btnAdd, btnCancel));
  KeepFormState(this);
}

void TPrintTextFromTemplate::FillFromCall(const QString& text)
{
  TTextTemplateCall call;
  // Parsing goes into a local, so a text that is no such call leaves the edits unchanged.
  if (!ParseTextTemplateCall(text, call))
    return;
  eTemplateName->setText(call.templateName);
  eKey->setText(call.key);
  eSeparator->setText(call.separator);
  eParams->setText(call.parameters);
}

QString TPrintTextFromTemplate::BuildCall() const
{
  // The braces fill the call by position: template, key, separator, parameters.
  return BuildTextTemplateCall({eTemplateName->text(), eKey->text(), eSeparator->text(), eParams->text()});
}
