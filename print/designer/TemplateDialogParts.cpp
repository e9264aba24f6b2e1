#include "TemplateDialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace TemplateDialogParts {

QLineEdit* NewEdit(QDialog* dialog, const char* name)
{
  auto* e = new QLineEdit(dialog);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QHBoxLayout* NewAddCancelRow(QDialog* dialog, QPushButton*& add, QPushButton*& cancel, bool addIsDefault)
{
  add = new QPushButton(QStringLiteral("Добави"), dialog);
  add->setObjectName(QStringLiteral("btnAdd"));
  add->setDefault(addIsDefault);
  add->setAutoDefault(addIsDefault);
  cancel = new QPushButton(QStringLiteral("Отказ"), dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setAutoDefault(false);
  QObject::connect(add, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(add);
  row->addWidget(cancel);
  return row;
}

} // namespace TemplateDialogParts
