/*
 * Adds a confirm and a cancel button to a dialog's layout and returns both through the reference
 * parameters, so the caller can adjust them later.
 */
#include "ShellDialogButtonsU.h"

#include "QorDateTimePicker.h"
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
  // A typed date a field refuses keeps the dialog open to be corrected.
  QObject::connect(ok, &QToolButton::clicked, dialog, [dialog] {
    if (TakeTypedDates(dialog))
      dialog->accept();
  });
  // A QToolButton cannot be a QDialog's default button as a QPushButton can, so the accept button
  // is registered separately.
  SetDialogAcceptButton(ok);
  // Cancelling skips the date check.
  QObject::connect(cancel, &QToolButton::clicked, dialog, &QDialog::reject);
}
