/*
 * Builds the controls of the numbering panel and lays them out in a two-column grid; it holds no
 * logic of its own, and TQorNumberInit connects the signals and fills in the values.
 */
#include "QorNumberInitFrU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TQorNumberInitFr::TQorNumberInitFr(QWidget* parent) : QFrame(parent)
{
  resize(220, 135);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  lblAutoNom = new QLabel(QStringLiteral("Автоматична номерация"), this);
  EditAutoNom = new QLineEdit(this);
  EditAutoNom->setObjectName(QStringLiteral("EditAutoNom"));
  EditAutoNom->setReadOnly(true);
  btnAutoNom = new QToolButton(this);
  btnAutoNom->setObjectName(QStringLiteral("btnAutoNom"));
  btnAutoNom->setText(QStringLiteral("..."));
  btnAutoNom->setToolTip(QStringLiteral("Избор на автоматична номерация"));
  cbInitType = new QComboBox(this);
  // The order of the items is a contract: TQorNumberInit uses the combo index as the TInitKind
  // value, so 0 is manual, 1 on new and 2 on save.
  cbInitType->addItems({QStringLiteral("Ръчна инициализация"), QStringLiteral("Инициализация при нов"),
                        QStringLiteral("Инициализация при запис")});
  cbInitType->setCurrentIndex(0);
  chbReadOnly = new QCheckBox(QStringLiteral("Само за четене"), this);
  chbCanRequest = new QCheckBox(QStringLiteral("Допуска изискване"), this);
  chbCanOver = new QCheckBox(QStringLiteral("Допуска прескачане"), this);
  // Starts disabled to match the unchecked chbCanRequest; TQorNumberInit::chbCanRequestClick
  // switches it from then on.
  chbCanOver->setEnabled(false);
  grid->addWidget(lblAutoNom, 0, 0, 1, 2);
  grid->addWidget(EditAutoNom, 1, 0);
  grid->addWidget(btnAutoNom, 1, 1);
  grid->addWidget(cbInitType, 2, 0, 1, 2);
  grid->addWidget(chbReadOnly, 3, 0, 1, 2);
  grid->addWidget(chbCanRequest, 4, 0, 1, 2);
  grid->addWidget(chbCanOver, 5, 0, 1, 2);
}
