/*
 * Builds a dialog that collects a name and a set of ticked fields. The caller fills it through
 * AddField before running it and reads EditName and FieldBoxes afterwards. The check boxes are
 * kept nowhere but in the widget tree, so FieldBoxes looks them up there each time. Both buttons
 * end in done(), which alone decides whether the dialog may close.
 */
#include "AddUniqueU.h"

#include "GlobalUMessages.h"
#include "QorScrollBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAddUnique::TAddUnique(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("AddUnique"));
  setWindowTitle(QStringLiteral("Добавяне на уникалност"));
  setMinimumSize(250, 350);
  auto* main = new QVBoxLayout(this);
  main->addWidget(new QLabel(QStringLiteral("Име на уникалност"), this));
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  main->addWidget(EditName);
  ScrollBox1 = new TQorScrollBox(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(true);
  auto* fields = new QWidget(ScrollBox1);
  fields->setObjectName(QStringLiteral("Fields"));
  auto* fieldsLayout = new QVBoxLayout(fields);
  fieldsLayout->addStretch();
  ScrollBox1->setWidget(fields);
  main->addWidget(ScrollBox1, 1);
  auto* buttons = new QHBoxLayout;
  btnAdd = new QPushButton(QStringLiteral("Добави"), this);
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnAdd->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addStretch();
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnAdd, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox* TAddUnique::AddField(const QString& caption, const QString& name)
{
  QWidget* fields = ScrollBox1->widget();
  auto* box = new QCheckBox(caption, fields);
  box->setObjectName(name);
  auto* layout = static_cast<QVBoxLayout*>(fields->layout());
  // The layout's last entry is the stretch from the constructor, so a new box goes just ahead of
  // it. With two boxes present, count() is 3 and the third box lands at index 2, which keeps the
  // boxes packed at the top in call order.
  layout->insertWidget(layout->count() - 1, box);
  return box;
}

QList<QCheckBox*> TAddUnique::FieldBoxes() const { return ScrollBox1->widget()->findChildren<QCheckBox*>(); }

// accept() and reject() both arrive here. Returning without calling QDialog::done keeps the dialog
// open, and a result other than Accepted skips both checks.
void TAddUnique::done(int result)
{
  if (result == QDialog::Accepted) {
    if (EditName->text().isEmpty()) {
      ShowErrorMsg(QStringLiteral("Моля въведете име на уникалност!"));
      return;
    }
    bool ticked = false;
    for (QCheckBox* box : FieldBoxes())
      ticked = ticked || box->isChecked();
    if (!ticked) {
      ShowErrorMsg(QStringLiteral("Моля изберете поне едно поле!"));
      return;
    }
  }
  QDialog::done(result);
}
