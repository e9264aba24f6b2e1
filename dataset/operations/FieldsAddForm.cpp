/*
 * Lays out a dialog with two text boxes, a type list and two buttons, and lets the save button
 * work only while all three inputs are filled. Changes in any input go to updateSave, which works
 * out the button's state afresh from the widgets. Key presses in the name box pass through
 * eventFilter before the box sees them, while its validator covers text that arrives in other
 * ways. The dialog keeps no result of its own: the entered values stay in the public widgets.
 */
#include "FieldsAddForm.h"

#include "FieldsSetData.h"
#include "GlobalUMessages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TAddForm::TAddForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("AddForm"));
  setWindowTitle(QStringLiteral("Добавяне на изчислимо поле"));
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  // Pasted text follows the same rule as typed keys.
  EditName->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z_][A-Za-z0-9_-]*")), EditName));
  EditName->installEventFilter(this);
  EditLabel = new QLineEdit(this);
  EditLabel->setObjectName(QStringLiteral("EditLabel"));
  ComboType = new QComboBox(this);
  ComboType->setObjectName(QStringLiteral("ComboType"));
  ComboType->addItems(FieldsCalcTypeNames());
  // Adding items to an empty combo box selects the first one, so the choice is cleared and the
  // user has to pick a type.
  ComboType->setCurrentIndex(-1);
  btnSave = new QPushButton(QStringLiteral("Запис"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Физическо име"), EditName);
  form->addRow(QStringLiteral("Потребителско име"), EditLabel);
  form->addRow(QStringLiteral("Тип"), ComboType);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  setMinimumWidth(360);

  connect(EditName, &QLineEdit::textChanged, this, &TAddForm::updateSave);
  connect(EditLabel, &QLineEdit::textChanged, this, &TAddForm::updateSave);
  connect(ComboType, &QComboBox::currentIndexChanged, this, &TAddForm::updateSave);
  connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // No signal has fired since the connections were made, so the starting state is set by hand.
  updateSave();
}

void TAddForm::updateSave()
{
  btnSave->setEnabled(!EditName->text().isEmpty() && !EditLabel->text().isEmpty() && ComboType->currentIndex() >= 0);
}

bool TAddForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != EditName || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
    return false; // editing and control keys
  const QChar c = text.at(0);
  const bool latin = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
  // isDigit also accepts digits of other scripts; the limit of 128 leaves only 0 to 9.
  const bool tail = c.isDigit() && c.unicode() < 128;
  // A digit or "-" is judged by where it would land. In "ab" with the cursor at 1, "5" gives "a5b"
  // and passes; at 0 it is refused. With a selection its start counts, because typing replaces it:
  // "5" over the whole of "ab" would become the first character.
  const bool allowed = latin || c == QLatin1Char('_') ||
                       ((tail || c == QLatin1Char('-')) && EditName->cursorPosition() > 0 &&
                        !EditName->hasSelectedText()) ||
                       ((tail || c == QLatin1Char('-')) && EditName->hasSelectedText() &&
                        EditName->selectionStart() > 0);
  if (allowed)
    return false;
  MessageDlgQor(CalculatedNameCharsMessage(), mtError, mbOK, 0);
  // Returning true ends the event here, so the box never receives the character.
  return true;
}
