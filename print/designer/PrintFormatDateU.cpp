/*
 * Edits a date formatting call as five separate texts: the date, then a format and separator for
 * the old and the new form. FillFromCall splits an existing call into the edits and BuildCall
 * joins them again; neither checks here whether the formats make sense.
 */
#include "PrintFormatDateU.h"

#include "TemplateCodesMenu.h"
#include "TemplateDialogParts.h"
#include "TemplateFunctionCalls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

TPrintFormatDate::TPrintFormatDate(QWidget* owner, DataSet* master, DataSet* params, const QString& fieldCategoriesXML)
    : QDialog(owner), fieldCategoriesXML_(fieldCategoriesXML)
{
  using namespace TemplateDialogParts;
  setObjectName(QStringLiteral("PrintFormatDate"));
  setWindowTitle(QStringLiteral("Форматиране на дата"));
  eDate = NewEdit(this, "eDate");
  eOldFormat = NewEdit(this, "eOldFormat");
  eOldSeparator = NewEdit(this, "eOldSeparator");
  eNewFormat = NewEdit(this, "eNewFormat");
  eNewSeparator = NewEdit(this, "eNewSeparator");
  // The edits share the dialog's own copy of the categories, whose address stays valid as long as
  // they exist.
  for (QLineEdit* e : {eDate, eOldFormat, eOldSeparator, eNewFormat, eNewSeparator})
    AttachTemplateCodesMenu(e, master, params, &fieldCategoriesXML_, false);
  // Builds one titled box for a format and its separator. The edits were created as children of
  // the dialog; adding them to the box's layout makes the box their parent.
  auto group = [this](const char* name, const QString& title, QLineEdit* format, QLineEdit* separator) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QString::fromLatin1(name));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Формат"), format);
    form->addRow(QStringLiteral("Сепаратор"), separator);
    return box;
  };
  auto* date = new QFormLayout;
  date->addRow(QStringLiteral("Дата"), eDate);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(date);
  layout->addWidget(group("gbOld", QStringLiteral(" Стари настройки "), eOldFormat, eOldSeparator));
  layout->addWidget(group("gbNew", QStringLiteral(" Нови настройки "), eNewFormat, eNewSeparator));
  layout->addLayout(NewAddCancelRow(this, btnAdd, btnCancel));
  KeepFormState(this);
}

void TPrintFormatDate::FillFromCall(const QString& text)
{
  TFormatDateCall call;
  // Any other text leaves all the edits untouched, so no partly read call is shown.
  if (!ParseFormatDateCall(text, call))
    return;
  eDate->setText(call.date);
  eOldFormat->setText(call.oldFormat);
  eOldSeparator->setText(call.oldSeparator);
  eNewFormat->setText(call.newFormat);
  eNewSeparator->setText(call.newSeparator);
}

QString TPrintFormatDate::BuildCall() const
{
  // Filled by position, in the order date, old format, old separator, new format, new separator.
  // All five are strings, so swapping two would still compile and give a wrong call.
  return BuildFormatDateCall(
      {eDate->text(), eOldFormat->text(), eOldSeparator->text(), eNewFormat->text(), eNewSeparator->text()});
}
