/*
 * Edits a TFindOptions value with two groups of radio buttons and a check box. ShowFNOptions puts
 * the value in through SetOptions, runs the dialog and takes it back through Options once
 * accepted. In between the buttons alone hold the state, so both methods must agree on which
 * button stands for which enum value.
 */
#include "FNOptionsU.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFNOptions::TFNOptions(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FNOptions"));
  setWindowTitle(QStringLiteral("Настройки на търсенето"));
  auto* layout = new QVBoxLayout(this);
  auto* place = new QGroupBox(QStringLiteral(" Място на търсене "), this);
  auto* placeLayout = new QVBoxLayout(place);
  // The box becomes the button's parent, and radio buttons exclude each other only within one
  // parent, so place and method are chosen independently.
  auto radio = [](QGroupBox* box, QVBoxLayout* l, const char* name, const QString& text) {
    auto* rb = new QRadioButton(text, box);
    rb->setObjectName(QLatin1String(name));
    l->addWidget(rb);
    return rb;
  };
  RBInCol = radio(place, placeLayout, "RBInCol", QStringLiteral("Търсене в колона"));
  RBAll = radio(place, placeLayout, "RBAll", QStringLiteral("Глобално търсене"));
  RBField = radio(place, placeLayout, "RBField", QStringLiteral("Търсене на поле"));
  auto* method = new QGroupBox(QStringLiteral(" Метод на търсене "), this);
  auto* methodLayout = new QVBoxLayout(method);
  RBContain = radio(method, methodLayout, "RBContain", QStringLiteral("Съдържа"));
  RBBegin = radio(method, methodLayout, "RBBegin", QStringLiteral("Започва"));
  RBFinish = radio(method, methodLayout, "RBFinish", QStringLiteral("Завършва"));
  RBWhole = radio(method, methodLayout, "RBWhole", QStringLiteral("Точно съвпадение"));
  CBCaseSens = new QCheckBox(QStringLiteral("Зависимо от големината на символите"), this);
  CBCaseSens->setObjectName(QStringLiteral("CBCaseSens"));
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("Запис"), this);
  ok->setObjectName(QStringLiteral("BtnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addWidget(place);
  layout->addWidget(method);
  layout->addWidget(CBCaseSens);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFNOptions::SetOptions(const TFindOptions& options, unsigned enabledPlaces)
{
  // Listed in the order of TKindFind, because the position serves both as bit number and as enum
  // value. An enabledPlaces of 0x5 has bits 0 and 2 set, which disables RBAll alone.
  QRadioButton* places[] = {RBInCol, RBAll, RBField};
  for (int i = 0; i < 3; ++i) {
    places[i]->setEnabled((enabledPlaces & (1u << i)) != 0);
  }
  // The given place is checked even if it was just disabled, and Options then reports it back
  // unless the user picks another.
  places[options.KindFind]->setChecked(true);
  // Follows TStringKindFind, not the order on screen: skfWhole is 1 and picks RBWhole, which is
  // shown last.
  QRadioButton* methods[] = {RBContain, RBWhole, RBBegin, RBFinish};
  methods[options.StringKindFind]->setChecked(true);
  CBCaseSens->setChecked(options.CaseSensitive);
}

// With no button checked in a group, the result falls to kfInCol or skfContain, the same as the
// defaults of TFindOptions.
TFindOptions TFNOptions::Options() const
{
  TFindOptions o;
  o.KindFind = RBAll->isChecked() ? kfAll : RBField->isChecked() ? kfField : kfInCol;
  o.StringKindFind = RBWhole->isChecked()    ? skfWhole
                     : RBBegin->isChecked()  ? skfBegin
                     : RBFinish->isChecked() ? skfFinish
                                             : skfContain;
  o.CaseSensitive = CBCaseSens->isChecked();
  return o;
}

bool ShowFNOptions(QWidget* parent, TFindOptions& options, unsigned enabledPlaces)
{
  TFNOptions dlg(parent);
  dlg.SetOptions(options, enabledPlaces);
  if (dlg.exec() != QDialog::Accepted) {
    return false;
  }
  options = dlg.Options();
  return true;
}
