/*
 * Asks how columns should be fitted and gives the answer as a number, leaving the work on the grid
 * to the caller. That number is the button id in rgGroup, read by ItemIndex and set by
 * SetItemIndex. The first show loads the stored placement for OperatorID, and done saves it.
 */
#include "FieldWidthSetU.h"

#include "GlobalVariablesU.h"
#include "QorDialogs.h"
#include "StoreForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFieldWidthSet::TFieldWidthSet(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FieldWidthSet"));
  setWindowTitle(QStringLiteral("Множествено оразмеряване"));
  auto* main = new QVBoxLayout(this);
  rgFieldWidth = new QGroupBox(QStringLiteral(" Оразмери полетата по: "), this);
  rgFieldWidth->setObjectName(QStringLiteral("rgFieldWidth"));
  auto* box = new QVBoxLayout(rgFieldWidth);
  rgGroup = new QButtonGroup(this);
  rgGroup->setObjectName(QStringLiteral("rgGroup"));
  // Ids count up from 0 in the order of the captions, so moving a caption changes what ItemIndex
  // means to callers.
  int id = 0;
  for (const char* caption : {"Данни", "Заглавие", "Данни и заглавие", "Размера на грида"}) {
    auto* rb = new QRadioButton(QString::fromUtf8(caption), rgFieldWidth);
    rb->setObjectName(QStringLiteral("rbItem%1").arg(id));
    rgGroup->addButton(rb, id++);
    box->addWidget(rb);
  }
  main->addWidget(rgFieldWidth);
  chbMultiLineTitle = new QCheckBox(QStringLiteral("Многоредова антетка"), this);
  chbMultiLineTitle->setObjectName(QStringLiteral("chbMultiLineTitle"));
  chbMultiLineTitle->setVisible(false);
  main->addWidget(chbMultiLineTitle);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("Добре"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOK);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  // The store keeps the form's place only: the choice starts empty each time.
  StoreForm1->SaveOptions = TSaveOptions{soForm};
}

int TFieldWidthSet::ItemIndex() const { return rgGroup->checkedId(); }

// An index without a button, such as -1, clears the choice.
void TFieldWidthSet::SetItemIndex(int index)
{
  if (QAbstractButton* b = rgGroup->button(index)) {
    b->setChecked(true);
    return;
  }
  // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
  // the buttons are cleared.
  rgGroup->setExclusive(false);
  for (QAbstractButton* b : rgGroup->buttons())
    b->setChecked(false);
  rgGroup->setExclusive(true);
}

void TFieldWidthSet::keyPressEvent(QKeyEvent* e)
{
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Goes through the button, so Enter does just what a click on btnOK does, and nothing while it
    // is disabled.
    btnOK->click();
    return;
  }
  QDialog::keyPressEvent(e); // Esc cancels
}

void TFieldWidthSet::showEvent(QShowEvent* e)
{
  if (!loaded_) {
    loaded_ = true;
    StoreForm1->Load(OperatorID);
  }
  QDialog::showEvent(e);
}

void TFieldWidthSet::done(int result)
{
  // Only a form that was shown has loaded its placement; saving without that could overwrite the
  // stored one with the initial geometry.
  if (loaded_)
    StoreForm1->Save(OperatorID);
  QDialog::done(result);
}
