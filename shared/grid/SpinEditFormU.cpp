/*
 * Builds a dialog with a label, a number box and an OK/Cancel row, and filters the box's key
 * presses so that Enter accepts the dialog directly.
 */
#include "SpinEditFormU.h"

#include "QorDialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TSpinEditForm::TSpinEditForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("SpinEditForm"));
  setWindowTitle(QStringLiteral("SpinEditForm"));
  auto* main = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  main->addWidget(Label1);
  main->addWidget(SpinEdit1);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOK);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Lets eventFilter see the keys before the number box handles them.
  SpinEdit1->installEventFilter(this);
}

bool TSpinEditForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == SpinEdit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the keypad; both must be tested.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Typed text may not have become the box's value yet, so it is committed before accept lets
      // the caller read it.
      SpinEdit1->interpretText();
      accept();
      // Stops the key here, so neither the box nor the dialog handles it a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
