#include "ShellDialogButtonsU.h"

#include "QorDialogs.h"

#include <QBoxLayout>
#include <QDialog>
#include <QToolButton>

void AddDialogButtons(QDialog* dialog, QBoxLayout* layout, QWidget* parent, const QString& okText,
                      const QString& cancelText, QToolButton*& ok, QToolButton*& cancel)
{
  auto* row = new QHBoxLayout;
  row->addStretch();
  ok = new QToolButton(parent);
  ok->setText(okText);
  cancel = new QToolButton(parent);
  cancel->setText(cancelText);
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  QObject::connect(ok, &QToolButton::clicked, dialog, &QDialog::accept);
  SetDialogAcceptButton(ok);
  QObject::connect(cancel, &QToolButton::clicked, dialog, &QDialog::reject);
}
