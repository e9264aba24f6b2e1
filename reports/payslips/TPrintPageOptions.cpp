/*
 * Builds the page options dialog in code and moves a PayslipPageOptions value into its boxes and
 * back. The constructor makes the widgets, fills them with the default options and connects the
 * two buttons. SetOptions loads the boxes and Options reads them again. A caller sets onSave and
 * onCancel before showing the dialog; each handler is optional and runs before the dialog closes.
 */
#include "TPrintPageOptions.h"

#include "QorDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TPrintPageOptions::TPrintPageOptions(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("PrintPageOptions"));
  setWindowTitle(QStringLiteral("Настройки на листа"));
  auto* form = new QFormLayout;
  Paper = new QComboBox(this);
  // The index in the list is the stored paper number, which PageSize uses to pick a size, so the
  // order must stay A5, A4, A3.
  Paper->addItems({QStringLiteral("A5"), QStringLiteral("A4"), QStringLiteral("A3")});
  Orientation = new QComboBox(this);
  Orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  FontSize = new QSpinBox(this);
  FontSize->setRange(5, 14);
  form->addRow(QStringLiteral("Формат на страница :"), Paper);
  form->addRow(QStringLiteral("Ориентация :"), Orientation);
  form->addRow(QStringLiteral("Размер на шрифта:"), FontSize);
  auto* margins = new QGroupBox(QStringLiteral("Разстояния: (mm)"), this);
  auto* marginForm = new QFormLayout(margins);
  const auto margin = [&](const QString& caption) {
    auto* box = new QSpinBox(margins);
    box->setRange(0, 50);
    marginForm->addRow(caption, box);
    return box;
  };
  Top = margin(QStringLiteral("Отгоре:"));
  Bottom = margin(QStringLiteral("Отдолу:"));
  Left = margin(QStringLiteral("Отляво:"));
  Right = margin(QStringLiteral("Отдясно:"));
  BitBtn2 = new QPushButton(QStringLiteral("Запис"), this);
  BitBtn3 = new QPushButton(QStringLiteral("Отказ"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(margins);
  layout->addLayout(buttons);
  SetOptions(PayslipPageOptions());
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    // The handler runs first, while the dialog is still open, so it can read the chosen values
    // through Options.
    if (onSave)
      onSave();
    accept();
  });
  SetDialogAcceptButton(BitBtn2);
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    if (onCancel)
      onCancel();
    reject();
  });
}

PayslipPageOptions TPrintPageOptions::Options() const
{
  PayslipPageOptions o;
  o.paper = Paper->currentIndex();
  o.orientation = Orientation->currentIndex();
  o.fontSize = FontSize->value();
  o.top = Top->value();
  o.bottom = Bottom->value();
  o.left = Left->value();
  o.right = Right->value();
  return o;
}

void TPrintPageOptions::SetOptions(const PayslipPageOptions& o)
{
  // The lists are clamped by hand; the spin boxes limit values to their own ranges, so a font size
  // of 20 becomes 14.
  Paper->setCurrentIndex(std::clamp(o.paper, 0, 2));
  Orientation->setCurrentIndex(std::clamp(o.orientation, 0, 1));
  FontSize->setValue(o.fontSize);
  Top->setValue(o.top);
  Bottom->setValue(o.bottom);
  Left->setValue(o.left);
  Right->setValue(o.right);
}
