/*
 * Edits the arguments of an InWords call in a dialog and turns them back into call text.
 * ShowPrintInWordsDialog decodes the blanks, FillFromCall parses the text into the controls, and
 * BuildCall composes the new call after the dialog is accepted. The gender and language travel as
 * combo box indexes in both directions, so the order of the items is part of the call's meaning.
 */
#include "PrintInWordsU.h"

#include "QorException.h"
#include "TemplateCodesMenu.h"
#include "TemplateDialogParts.h"
#include "TemplateFunctionCalls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace TemplateDialogParts;

TPrintInWords::TPrintInWords(QWidget* owner, DataSet* master, DataSet* params, const QString& fieldCategoriesXML)
    : QDialog(owner), master_(master), params_(params), fieldCategoriesXML_(fieldCategoriesXML)
{
  setObjectName(QStringLiteral("PrintInWords"));
  setWindowTitle(QStringLiteral("Словом"));
  Edit1 = NewEdit(this, "Edit1");
  Edit2 = NewEdit(this, "Edit2");
  Edit3 = NewEdit(this, "Edit3");
  // The address handed over is that of the member, which lives as long as the dialog; the
  // constructor's argument may be a temporary, as it is in ShowPrintInWordsDialog.
  AttachTemplateCodesMenu(Edit1, master_, params_, &fieldCategoriesXML_, false);
  chbTruncValue = new QCheckBox(QStringLiteral("Само цяла част"), this);
  chbTruncValue->setObjectName(QStringLiteral("chbTruncValue"));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // The position is the gender number of the call: 0 is "Среден", 1 "Женски", 2 "Мъжки".
  // Reordering the items would change what existing calls mean.
  ComboBox1->addItems({QStringLiteral("Среден"), QStringLiteral("Женски"), QStringLiteral("Мъжки")});
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setEditable(true);
  ComboBox2->addItems({QStringLiteral("Български"), QStringLiteral("Английски")});

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Стойност"), Edit1);
  form->addRow(QStringLiteral("Текст след цяла част"), Edit2);
  form->addRow(QStringLiteral("Текст след дробна част"), Edit3);
  form->addRow(QString(), chbTruncValue);
  form->addRow(QStringLiteral("Род"), ComboBox1);
  form->addRow(QStringLiteral("Език"), ComboBox2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(NewAddCancelRow(this, btnAdd, btnCancel));
  KeepFormState(this);
}

void TPrintInWords::FillFromCall(const QString& text)
{
  TInWordsCall call;
  // Text that is no InWords call leaves the controls as the constructor made them, so the dialog
  // then starts a new call.
  if (!ParseInWordsCall(text, call))
    return;
  try {
    // The plain texts go first because they need no conversion. With a language that is no number,
    // the three texts and the gender are already set, while the language and the check box keep
    // their former state.
    Edit1->setText(call.value);
    Edit2->setText(call.integerText);
    Edit3->setText(call.fractionText);
    ComboBox1->setCurrentIndex(CallArgumentToInt(call.gender));
    ComboBox2->setCurrentIndex(CallArgumentToInt(call.language));
    chbTruncValue->setChecked(call.integerOnly);
  } catch (const EQorException&) {
    // A part that is no number: what was set so far stays.
  }
}

QString TPrintInWords::BuildCall() const
{
  return BuildInWordsCall(Edit1->text(), Edit2->text(), Edit3->text(), ComboBox1->currentIndex(),
                          chbTruncValue->isChecked(), ComboBox2->currentIndex());
}

bool ShowPrintInWordsDialog(DataSet* master, DataSet* params, QString& callText)
{
  TPrintInWords dialog(nullptr, master, params, QString());
  dialog.FillFromCall(DecodeCallBlanks(callText));
  if (dialog.exec() != QDialog::Accepted)
    return false;
  callText = dialog.BuildCall();
  return true;
}
