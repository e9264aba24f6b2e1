/*
 * A form for the page break element, built around a TNewPageElement value. State copies the
 * controls into such a value and SetState copies one back, while reading and writing XML is left
 * to the element itself. Loading therefore runs from text to element to controls, and saving runs
 * the other way into ElementXML. A new control needs a line in both State and SetState, or its
 * value is lost on one of the two ways.
 */
#include "PrintNewPageAtrU.h"

#include "ElementTexts.h"
#include "TemplateDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

TPrintNewPageAtr::TPrintNewPageAtr(TDesignerContext& designer)
    : TElementDialog(designer, QStringLiteral("PrintNewPageAtr"), QStringLiteral("Нова страница"))
{
  using TemplateDialogParts::NewEdit;
  editName = NewEdit(this, "editName");
  editRemainderMM = NewEdit(this, "editRemainderMM");
  editRemainderMM->setToolTip(
      QStringLiteral("Ако е <= 0 преминава на нова страница иначе ще премине ако не достига височина"));
  editIgnorePagesList = NewEdit(this, "editIgnorePagesList");
  editIgnorePagesList->setToolTip(QStringLiteral("Страниците се отделят с запетая \"1,2,3,5\""));
  editShowInCopies = NewEdit(this, "editShowInCopies");
  editShowInCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  chbInitCurrPage = new QCheckBox(QStringLiteral("Инициализирай новата страница с"), this);
  chbInitCurrPage->setObjectName(QStringLiteral("chbInitCurrPage"));
  seInitCurrPageValue = new QSpinBox(this);
  seInitCurrPageValue->setObjectName(QStringLiteral("seInitCurrPageValue"));
  // QSpinBox starts with the range 0 to 99 and clamps what it is given, so without the full int
  // range a stored page number of 150 would come back as 99.
  seInitCurrPageValue->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  cbPrintKind = new QComboBox(this);
  cbPrintKind->setObjectName(QStringLiteral("cbPrintKind"));
  cbPrintKind->addItems(PrintKindWords());

  auto* conditions = new QGroupBox(QStringLiteral(" Условия за преминаване на нова страница "), this);
  auto* conditionsForm = new QFormLayout(conditions);
  conditionsForm->addRow(QStringLiteral("При недостатъчна височина"), editRemainderMM);
  conditionsForm->addRow(QStringLiteral("Премини при текуща страница различна от"), editIgnorePagesList);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), editName);
  form->addRow(QStringLiteral("Вид"), cbPrintKind);
  form->addRow(QStringLiteral("Участва при печат в копия"), editShowInCopies);
  auto* init = new QHBoxLayout;
  init->addWidget(chbInitCurrPage);
  init->addWidget(seInitCurrPageValue);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(conditions);
  layout->addLayout(init);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));
  // The default element's values go in once the controls exist and before KeepFormState gets the
  // dialog.
  SetState(TNewPageElement());
  TemplateDialogParts::KeepFormState(this);
}

// Values are taken as typed: the height and the page list stay text, with no parsing or checking
// here.
TNewPageElement TPrintNewPageAtr::State() const
{
  TNewPageElement s;
  s.objectName = editName->text();
  s.remainderMM = editRemainderMM->text();
  s.ignorePagesList = editIgnorePagesList->text();
  s.initCurrPage = chbInitCurrPage->isChecked();
  s.initCurrPageValue = seInitCurrPageValue->value();
  s.showInCopies = editShowInCopies->text();
  s.printKind = cbPrintKind->currentIndex();
  return s;
}

void TPrintNewPageAtr::SetState(const TNewPageElement& s)
{
  editName->setText(s.objectName);
  editRemainderMM->setText(s.remainderMM);
  editIgnorePagesList->setText(s.ignorePagesList);
  chbInitCurrPage->setChecked(s.initCurrPage);
  seInitCurrPageValue->setValue(s.initCurrPageValue);
  editShowInCopies->setText(s.showInCopies);
  cbPrintKind->setCurrentIndex(s.printKind);
}

void TPrintNewPageAtr::LoadFromXML(const QString& text)
{
  // Starting from the current controls means that whatever the text does not set keeps its present
  // value. When LoadFromXML returns false the controls are not touched.
  TNewPageElement s = State();
  if (s.LoadFromXML(text))
    SetState(s);
}

void TPrintNewPageAtr::SaveToXML()
{
  // ElementXML is a snapshot: later edits reach it only through another call.
  ElementXML = State().ToXML();
}
