/*
 * Turns the text of one condition cell into dialog controls and back. GetCondition has
 * TCondition::parse split the text and spreads the parts over the controls, and SetCondition
 * gathers them into a TCondition whose text() writes the cell. In between, the chosen relation
 * decides which controls are enabled, and the kind of each operand decides what its list offers.
 * Fields appear here by label, so a reference in the resulting text carries the label and not the
 * field name.
 */
#include "CondFilterEditU.h"

#include "CondFilterU.h"
#include "ShellDialogButtonsU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::CondFilterEditUImpl {

// The two radio buttons exclude each other because they share the group box as parent, so the
// choice in one operand's group leaves the other group alone.
QGroupBox* operandGroup(const QString& caption, QRadioButton*& constant, QRadioButton*& field, QComboBox*& edit,
                        QWidget* parent)
{
  auto* g = new QGroupBox(caption, parent);
  auto* l = new QGridLayout(g);
  constant = new QRadioButton(QStringLiteral("Константа"), g);
  field = new QRadioButton(QStringLiteral("Поле"), g);
  edit = new QComboBox(g);
  edit->setEditable(true);
  // Without this, pressing Enter would add the typed text to the list.
  edit->setInsertPolicy(QComboBox::NoInsert);
  constant->setChecked(true);
  l->addWidget(constant, 0, 0);
  l->addWidget(field, 0, 1);
  l->addWidget(edit, 1, 0, 1, 2);
  return g;
}

} // namespace Internal::CondFilterEditUImpl

using namespace Internal::CondFilterEditUImpl;

TCondFilterEdit::TCondFilterEdit(QWidget* owner, const QStringList& constants, const QStringList& fields)
    : QDialog(owner), constants_(constants), fields_(fields)
{
  setWindowTitle(QStringLiteral("Настройки на условие"));
  auto* top = new QVBoxLayout(this);
  auto* rel = new QHBoxLayout;
  rel->addWidget(new QLabel(QStringLiteral("Релация"), this));
  cbRelation = new QComboBox(this);
  cbRelation->addItems(TCondition::relations());
  cbRelation->setCurrentIndex(2); // "="
  rel->addWidget(cbRelation, 1);
  top->addLayout(rel);
  gbParam1 = operandGroup(QStringLiteral(" Параметър 1 "), rbConst1, rbField1, edParam1, this);
  gbParam2 = operandGroup(QStringLiteral(" Параметър 2 "), rbConst2, rbField2, edParam2, this);
  top->addWidget(gbParam1);
  top->addWidget(gbParam2);
  chCaseSensitive = new QCheckBox(QStringLiteral("Различава главни и малки букви"), this);
  top->addWidget(chCaseSensitive);
  AddDialogButtons(this, top, this, QStringLiteral("Избор"), QStringLiteral("Отказ"), btnOK, btnCancel);
  connect(cbRelation, &QComboBox::currentIndexChanged, this, &TCondFilterEdit::applyRelation);
  connect(rbField1, &QRadioButton::toggled, this, [this] { bindOperand(rbField1, edParam1); });
  connect(rbField2, &QRadioButton::toggled, this, [this] { bindOperand(rbField2, edParam2); });
  // The constant buttons were checked before the signals were connected, so the lists and the
  // enabled state are set up here by hand.
  bindOperand(rbField1, edParam1);
  bindOperand(rbField2, edParam2);
  applyRelation();
}

void TCondFilterEdit::bindOperand(QRadioButton* field, QComboBox* edit)
{
  // The list follows the operand's kind; the typed text stays.
  const QString text = edit->currentText();
  // clear() also empties the edit line, and filling an empty combo box selects its first item.
  // Hence the text is saved first, the selection is dropped and the text is put back last.
  edit->clear();
  edit->addItems(field->isChecked() ? fields_ : constants_);
  edit->setCurrentIndex(-1);
  edit->setEditText(text);
}

void TCondFilterEdit::applyRelation()
{
  const int index = cbRelation->currentIndex();
  // The first two relations, "Празно" and "Непразно", take no operands.
  const bool operands = index >= 2;
  gbParam1->setEnabled(operands);
  chCaseSensitive->setEnabled(operands);
  gbParam2->setEnabled(cbRelation->currentText() == QStringLiteral("Между"));
}

void TCondFilterEdit::GetCondition(const QString& cell)
{
  if (!cell.contains(QLatin1Char('('))) {
    const int index = cbRelation->findText(cell);
    if (index >= 0)
      cbRelation->setCurrentIndex(index);
    return;
  }
  TCondition c;
  // A text that cannot be parsed leaves the controls as they were.
  if (!TCondition::parse(cell, &c))
    return;
  cbRelation->setCurrentIndex(cbRelation->findText(c.relation));
  chCaseSensitive->setChecked(c.caseSensitive);
  const std::pair<QString, std::tuple<QRadioButton*, QRadioButton*, QComboBox*>> operands[2] = {
      {c.operand1, {rbConst1, rbField1, edParam1}}, {c.operand2, {rbConst2, rbField2, edParam2}}};
  for (const auto& [operand, controls] : operands) {
    const auto& [constant, field, edit] = controls;
    QString name;
    // For "Между(5<,>Поле'Сума')" the first pass gives the constant "5" and the second the field
    // "Сума". Other relations have an empty second operand, which shows as an empty constant.
    const bool isField = TCondition::isFieldReference(operand, &name);
    (isField ? field : constant)->setChecked(true);
    edit->setEditText(isField ? name : operand);
  }
}

// Disabled controls are read too, but text() drops what the relation does not use: "<" with the
// field "Сума" gives "<(Поле'Сума')" whatever the second operand holds.
QString TCondFilterEdit::SetCondition() const
{
  TCondition c;
  c.relation = cbRelation->currentText();
  auto operand = [](const QRadioButton* field, const QComboBox* edit) {
    return field->isChecked() ? TCondition::fieldReference(edit->currentText()) : edit->currentText();
  };
  c.operand1 = operand(rbField1, edParam1);
  c.operand2 = operand(rbField2, edParam2);
  c.caseSensitive = chCaseSensitive->isChecked();
  return c.text();
}
