/*
 * Builds the dialog's controls in code; the fields are public, so the caller fills EditName and
 * MemoInfo before showing it and reads them after it was accepted.
 */
#include "EditGroupU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TEditGroup::TEditGroup(QWidget* owner) : QDialog(owner)
{
  resize(371, 276);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Наименование"), this));
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  EditName->setMaxLength(50);
  layout->addWidget(EditName);
  layout->addWidget(new QLabel(QStringLiteral("Допълнителна информация"), this));
  MemoInfo = new QPlainTextEdit(this);
  MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
  layout->addWidget(MemoInfo);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOk = new QPushButton(QStringLiteral("Запис"), this);
  // Enter in the name line accepts the dialog; in MemoInfo the key goes into the text as a line
  // break instead.
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
