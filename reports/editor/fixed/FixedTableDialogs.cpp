/*
 * Builds the dialogs of the fixed table in code and converts a column's settings to and from the
 * field that carries them. The size dialog closes with OK once the counts pass the table's limits;
 * the position dialog reports its choice as a button id from 0 to 2. The column dialog works
 * through TColumnProperties: Read fills its widgets at construction and Write stores them on save,
 * so cancelling leaves the field as it was. Type and visibility share the field's integer tag,
 * width and format its constraint message.
 */
#include "FixedTableDialogs.h"

#include "DataSetField.h"
#include "FixedTable.h"
#include "FixedTableEditing.h"
#include "GlobalUMessages.h"
#include "QorException.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Internal::FixedTableDialogsImpl {

QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel)
{
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  ok->setDefault(true);
  return row;
}

} // namespace Internal::FixedTableDialogsImpl

using namespace Internal::FixedTableDialogsImpl;

// ---- TNewTable

TNewTable::TNewTable(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("NewTable"));
  setWindowTitle(QStringLiteral("Нова таблица"));
  ColumnCount = new QSpinBox(this);
  ColumnCount->setObjectName(QStringLiteral("ColumnCount"));
  // Wider than the limits, so that a larger number typed is refused on OK
  // with the limits named rather than cut without a word.
  ColumnCount->setRange(1, 999999);
  ColumnCount->setValue(4);
  RowCount = new QSpinBox(this);
  RowCount->setObjectName(QStringLiteral("RowCount"));
  RowCount->setRange(0, 9999999);
  RowCount->setValue(4);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Брой на колоните"), ColumnCount);
  form->addRow(QStringLiteral("Брой на редовете"), RowCount);
  auto* main = new QVBoxLayout(this);
  main->addLayout(form);
  main->addLayout(buttonRow(OkButton, CancelButton));
  connect(OkButton, &QPushButton::clicked, this, [this] {
    try {
      // The limits are checked while the dialog is still open, so a refused size stays in the
      // boxes to be corrected.
      TFixedTableEditing::CheckSize(ColumnCount->value(), RowCount->value());
    } catch (const EQorException& e) {
      MessageDlgQor(e.message(), mtError, mbOK, 0);
      return;
    }
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- TPosChoose

TPosChoose::TPosChoose(QWidget* owner) : QDialog(owner), group_(new QButtonGroup(this))
{
  setObjectName(QStringLiteral("PosChoose"));
  setWindowTitle(QStringLiteral("Избор на позиция"));
  auto* box = new QGroupBox(this);
  auto* boxLayout = new QVBoxLayout(box);
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(box);
    // The explicit ids 0 to 2 are what ItemIndex returns; without them QButtonGroup hands out
    // negative ids.
    group_->addButton(radio, i);
    boxLayout->addWidget(radio);
  }
  SetItems({QStringLiteral("Преди текущия ред"), QStringLiteral("След текущия ред"),
            QStringLiteral("В края на таблицата")});
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
  auto* main = new QVBoxLayout(this);
  main->addWidget(box);
  main->addLayout(buttonRow(OkButton, CancelButton));
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TPosChoose::SetItems(const QStringList& items)
{
  // A list shorter than three leaves the remaining captions empty, since value() returns an empty
  // string past the end.
  for (int i = 0; i < 3; ++i)
    Item(i)->setText(items.value(i));
  SetItemIndex(2);
}

QStringList TPosChoose::Items() const
{
  QStringList items;
  for (int i = 0; i < 3; ++i)
    items << Item(i)->text();
  return items;
}

// index must be 0 to 2, the ids given in the constructor: for others the group returns null, and
// the callers here use the result directly.
QRadioButton* TPosChoose::Item(int index) const { return static_cast<QRadioButton*>(group_->button(index)); }
int TPosChoose::ItemIndex() const { return group_->checkedId(); }
void TPosChoose::SetItemIndex(int index) { Item(index)->setChecked(true); }

// ---- column properties

const QStringList& FixedColumnTypeNames()
{
  // The position plus 1 is the type number kept in the tag, so reordering the names would change
  // the meaning of stored columns.
  static const QStringList names{QStringLiteral("Текст"), QStringLiteral("Цяло число"), QStringLiteral("Дробно число"),
                                 QStringLiteral("Дата"), QStringLiteral("Номер")};
  return names;
}

TColumnProperties TColumnProperties::Read(const Field& field)
{
  // The pair stands first so that CR LF counts as one break; split singly, "10\r\n0.00" would give
  // an empty second line and lose the format.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  TColumnProperties p;
  p.name = field.fieldName();
  p.label = field.displayLabel().trimmed();
  // Tag -3 gives type 3, 0 gives 1 and 9 gives 5. The sign is read separately as visibility.
  p.type = std::clamp(std::abs(field.tag), 1, 5);
  const QStringList lines = field.constraintMessage.split(breaks);
  p.width = lines.value(0).isEmpty() ? QStringLiteral("10") : lines.value(0);
  p.format = lines.value(1);
  p.visible = field.tag >= 0;
  return p;
}

void TColumnProperties::Write(Field& field) const
{
  // type must be at least 1, as a zero tag has no sign and a hidden column would read back as
  // visible.
  field.tag = visible ? type : -type;
  const QString trimmed = label.trimmed();
  // Read trims the single blank away again, so an empty label comes back empty. Any other label is
  // stored with the blanks typed around it.
  field.setDisplayLabel(trimmed.isEmpty() ? QStringLiteral(" ") : label);
  field.constraintMessage = width + QLatin1Char('\r') + format;
}

// The field is not owned and must outlive the dialog, since save() writes into it.
TColumnProp::TColumnProp(QWidget* owner, Field* field) : QDialog(owner), field_(field)
{
  setObjectName(QStringLiteral("ColumnProp"));
  setWindowTitle(QStringLiteral("Характериски на колона"));
  RealName = new QLineEdit(this);
  RealName->setReadOnly(true);
  UserName = new QLineEdit(this);
  Kind = new QComboBox(this);
  Kind->addItems(FixedColumnTypeNames());
  Width = new QLineEdit(this);
  Format = new QLineEdit(this);
  Visible = new QComboBox(this);
  Visible->addItems({QStringLiteral("Да"), QStringLiteral("Не")});
  SaveButton = new QPushButton(QStringLiteral("Запази"), this);
  CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Истинско име"), RealName);
  form->addRow(QStringLiteral("Потребителско име"), UserName);
  form->addRow(QStringLiteral("Тип"), Kind);
  form->addRow(QStringLiteral("Ширина"), Width);
  form->addRow(QStringLiteral("Формат"), Format);
  form->addRow(QStringLiteral("Видимо"), Visible);
  auto* main = new QVBoxLayout(this);
  main->addLayout(form);
  main->addLayout(buttonRow(SaveButton, CancelButton));

  const TColumnProperties p = TColumnProperties::Read(*field_);
  RealName->setText(p.name);
  UserName->setText(p.label);
  Kind->setCurrentIndex(p.type - 1);
  Width->setText(p.width);
  Format->setText(p.format);
  Format->setEnabled(TColumnProperties::FormatApplies(p.type));
  Visible->setCurrentIndex(p.visible ? 0 : 1);
  connect(Kind, &QComboBox::currentIndexChanged, this,
          [this](int index) { Format->setEnabled(TColumnProperties::FormatApplies(index + 1)); });
  connect(SaveButton, &QPushButton::clicked, this, &TColumnProp::save);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Writes into the field in memory; the report's file gets the change with the next save of the
// table. A format typed before Kind was switched to text or row number is stored although its box
// is disabled.
void TColumnProp::save()
{
  TColumnProperties p;
  p.name = field_->fieldName();
  p.label = UserName->text();
  p.type = Kind->currentIndex() + 1;
  p.width = Width->text();
  p.format = Format->text();
  p.visible = Visible->currentIndex() == 0;
  p.Write(*field_);
  accept();
}
