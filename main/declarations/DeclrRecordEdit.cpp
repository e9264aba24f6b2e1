#include "DeclrRecordEdit.h"

#include "CodeListCombo.h"
#include "DataModules.h"
#include "DataSet.h"
#include "DeclrFormFrame.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "LegacyStoreForm.h"
#include "QorDateTimePicker.h"
#include "ReferenceWindows.h"
#include "SmallDialogs.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

bool ParseDeclrNumber(const QString& text, bool integer, QVariant& value)
{
  QString t = text;
  t.remove(QLatin1Char(' '));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  if (integer) {
    const qlonglong v = t.toLongLong(&ok);
    if (ok && v >= INT32_MIN && v <= INT32_MAX) {
      value = int(v);
      return true;
    }
    return false;
  }
  const double v = t.toDouble(&ok);
  if (ok && std::isfinite(v)) {
    value = v;
    return true;
  }
  return false;
}

namespace Internal::DeclrRecordEditImpl {

bool parse(const Field* field, const QString& text, QVariant& value)
{
  QString t = text.trimmed();
  if (field->dataType() == FieldType::Date || field->dataType() == FieldType::DateTime) {
    // The one reading of a typed date, as every date field and cell reads it.
    const QDate d = DateOfTypedText(t);
    if (!d.isValid()) {
      return false;
    }
    value = d;
    return true;
  }
  return ParseDeclrNumber(t, isIntegerType(field->dataType()), value);
}

QString shown(const Field* field)
{
  if (field->isNull()) {
    return QString();
  }
  if (field->dataType() == FieldType::Date || field->dataType() == FieldType::DateTime) {
    return field->asDate().toString(QStringLiteral("dd.MM.yyyy"));
  }
  return field->editText();
}

} // namespace Internal::DeclrRecordEditImpl

QString DeclrRangeMessage(const QString& caption, const QString& value, int minValue, int maxValue)
{
  return QStringLiteral("Стойността %1 на полето \"%2\" е извън допустимия обхват от %3 до %4.")
      .arg(value, caption)
      .arg(minValue)
      .arg(maxValue);
}

TDeclrRecordEdit::TDeclrRecordEdit(DataSet& record, const QString& objectName, const QString& caption,
                                   const QList<DeclrEditField>& fields, QWidget* parent)
    : QDialog(parent), record_(record), fields_(fields)
{
  setObjectName(objectName);
  setWindowTitle(caption);
  auto* form = new QFormLayout;
  QFormLayout* tabForm = nullptr;
  QString currentTab;
  for (const DeclrEditField& f : fields_) {
    if (f.tab) {
      // The fields of a tab come together on its page, the tabs in the order they first appear.
      const QString tab = QString::fromUtf8(f.tab);
      if (!tabs_) {
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QStringLiteral("PageControl1"));
      }
      if (tab != currentTab) {
        currentTab = tab;
        QVBoxLayout* page = tabLayout(tab);
        if (!page) {
          auto* widget = new QWidget(tabs_);
          widget->setObjectName(QStringLiteral("page") + QString::number(tabs_->count()));
          page = new QVBoxLayout(widget);
          page->setObjectName(QStringLiteral("pageLayout"));
          page->addLayout(new QFormLayout);
          tabs_->addTab(widget, tab);
        }
        tabForm = static_cast<QFormLayout*>(page->itemAt(0)->layout());
      }
    }
    QFormLayout* target = f.tab ? tabForm : form;
    QWidget* owner = f.tab ? target->parentWidget() : this;
    const QString name = QString::fromLatin1(f.fieldName);
    const Field* field = record_.fieldByName(name);
    auto* label = new QLabel(QString::fromUtf8(f.caption), owner);
    if (f.filler) {
      auto* combo = new TCodeListCombo(owner);
      combo->setObjectName(QStringLiteral("cb") + name);
      FillCodeListCombo(*combo, f.filler, field->value());
      label->setBuddy(combo);
      target->addRow(label, combo);
      continue;
    }
    auto* edit = new QLineEdit(Internal::DeclrRecordEditImpl::shown(field), owner);
    edit->setObjectName(QStringLiteral("ed") + name);
    edit->setMinimumWidth(160);
    if (isStringType(field->dataType()) && field->size() > 0) {
      edit->setMaxLength(field->size());
    }
    label->setBuddy(edit);
    if (f.button == DeclrEditButton::None) {
      target->addRow(label, edit);
      continue;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("btn") + name);
    pick->setText(QStringLiteral("..."));
    pick->setFocusPolicy(Qt::NoFocus);
    row->addWidget(pick);
    if (f.button == DeclrEditButton::Date) {
      pick->setToolTip(QStringLiteral("Избор на дата"));
      connect(pick, &QToolButton::clicked, this, [this, name] { RunFormCommand([&] { PickDateFor(name); }); });
    } else {
      const bool profession = f.button == DeclrEditButton::Profession;
      pick->setToolTip(profession ? QStringLiteral("Избор на код НКП") : QStringLiteral("Избор на код НКИД"));
      auto* fill = new QCheckBox(QStringLiteral("<="), this);
      fill->setObjectName(QStringLiteral("chFill") + name);
      fill->setToolTip(profession ? QStringLiteral("Попълване на длъжностно наименование при избор на Код НКП")
                                  : QStringLiteral("Попълване на икономическа дейност при избор на Код НКИД"));
      row->addWidget(fill);
      connect(pick, &QToolButton::clicked, this, [this, name] { RunFormCommand([&] { ChooseCodeFor(name); }); });
    }
    target->addRow(label, row);
  }
  auto* save = new QPushButton(QStringLiteral("Запис"), this);
  save->setObjectName(QStringLiteral("btnOK"));
  save->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(save, &QPushButton::clicked, this, &TDeclrRecordEdit::accept);
  connect(cancel, &QPushButton::clicked, this, &TDeclrRecordEdit::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  if (tabs_) {
    tabs_->setCurrentIndex(0);
    layout->addWidget(tabs_);
  }
  layout->addLayout(buttons);

  pickDate = [](QDate& date) { return PickDate(date); };
  chooseProfession = [](QString& code, QString& name, const QDate& date) {
    return ChooseProfessionEx(code, name, date);
  };
  chooseActivity = [](QString& code, QString& name, const QDate& date) {
    return ChooseEconomActivityEx(code, name, date);
  };
  // The ticks of the "<=" boxes are kept per operator.
  if (findChild<QCheckBox*>()) {
    store_ = new Legacy::TStoreForm(this);
    store_->SaveOptions = 1u << Legacy::soCheckBoxses;
    store_->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  }
  initialTexts_ = shownTexts();
}

QStringList TDeclrRecordEdit::shownTexts() const
{
  QStringList texts;
  for (const DeclrEditField& f : fields_) {
    const QString name = QString::fromLatin1(f.fieldName);
    if (QLineEdit* e = edit(name)) {
      texts << e->text();
    } else if (TCodeListCombo* c = combo(name)) {
      texts << c->currentText();
    }
  }
  return texts;
}

void TDeclrRecordEdit::reject()
{
  CloseAskingToSave(shownTexts() != initialTexts_, [this] { accept(); }, [this] { QDialog::reject(); });
}

QToolButton* TDeclrRecordEdit::button(const QString& fieldName) const
{
  return findChild<QToolButton*>(QStringLiteral("btn") + fieldName);
}

QCheckBox* TDeclrRecordEdit::fillBox(const QString& fieldName) const
{
  return findChild<QCheckBox*>(QStringLiteral("chFill") + fieldName);
}

QDate TDeclrRecordEdit::dateOf(const char* fieldName) const
{
  const QLineEdit* e = edit(QString::fromLatin1(fieldName));
  return e ? DateOfTypedText(e->text()) : QDate();
}

void TDeclrRecordEdit::PickDateFor(const QString& fieldName)
{
  QLineEdit* e = edit(fieldName);
  if (!e) {
    return;
  }
  QDate date = DateOfTypedText(e->text());
  if (!date.isValid()) {
    date = QorToday();
  }
  if (pickDate(date)) {
    e->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
  }
  e->setFocus();
}

void TDeclrRecordEdit::ChooseCodeFor(const QString& fieldName)
{
  QLineEdit* e = edit(fieldName);
  if (!e) {
    return;
  }
  const DeclrPickerFields& p = pickerFields;
  const bool profession = fieldName.compare(QLatin1String(p.profession), Qt::CaseInsensitive) == 0;
  QDate date = dateOf(p.startDate);
  if (profession) {
    // A termination is chosen from the period of its end date.
    const TCodeListCombo* kind = combo(QString::fromLatin1(p.kind));
    const QVariant code = kind ? kind->code() : QVariant();
    if (code.isValid() && code.toInt() == 3) {
      date = dateOf(p.endDate);
    }
  }
  QString code = e->text().trimmed();
  QString name;
  if (!(profession ? chooseProfession : chooseActivity)(code, name, date)) {
    return;
  }
  e->setText(code);
  const QCheckBox* fill = fillBox(fieldName);
  QLineEdit* nameEdit = edit(QString::fromLatin1(profession ? p.professionName : p.activityName));
  if (fill && fill->isChecked() && nameEdit) {
    nameEdit->setText(name);
  }
  e->setFocus();
}

void TDeclrRecordEdit::done(int result)
{
  if (store_) {
    store_->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  }
  QDialog::done(result);
}

QVBoxLayout* TDeclrRecordEdit::tabLayout(const QString& tab) const
{
  if (!tabs_) {
    return nullptr;
  }
  for (int i = 0; i < tabs_->count(); ++i) {
    if (tabs_->tabText(i) == tab) {
      return static_cast<QVBoxLayout*>(tabs_->widget(i)->layout());
    }
  }
  return nullptr;
}

QLineEdit* TDeclrRecordEdit::edit(const QString& fieldName) const
{
  return findChild<QLineEdit*>(QStringLiteral("ed") + fieldName);
}

TCodeListCombo* TDeclrRecordEdit::combo(const QString& fieldName) const
{
  return findChild<TCodeListCombo*>(QStringLiteral("cb") + fieldName);
}

void TDeclrRecordEdit::accept()
{
  QList<std::pair<Field*, QVariant>> values;
  for (const DeclrEditField& f : fields_) {
    const QString name = QString::fromLatin1(f.fieldName);
    Field* field = record_.fieldByName(name);
    if (f.filler) {
      values.append({field, combo(name)->code()});
      continue;
    }
    QLineEdit* e = edit(name);
    const QString text = e->text();
    if (text.trimmed().isEmpty()) {
      values.append({field, QVariant()});
    } else if (isStringType(field->dataType())) {
      values.append({field, text});
    } else {
      QVariant value;
      if (!Internal::DeclrRecordEditImpl::parse(field, text, value)) {
        const bool date = field->dataType() == FieldType::Date || field->dataType() == FieldType::DateTime;
        MessageDlgQor(QStringLiteral("Полето \"") + QString::fromUtf8(f.caption) +
                          QStringLiteral("\" трябва да съдържа ") +
                          (date ? QStringLiteral("дата (например 09.11.2022).")
                                : isIntegerType(field->dataType())
                                      ? QStringLiteral("цяло число (например 22).")
                                      : QStringLiteral("число, с десетична запетая или точка (например 1234,56).")),
                      mtError, mbOK, 0, mrOk);
        e->setFocus();
        e->selectAll();
        return;
      }
      if (f.minValue != 0 || f.maxValue != 0) {
        const qlonglong n = value.toLongLong();
        if (n < f.minValue || n > f.maxValue) {
          MessageDlgQor(DeclrRangeMessage(QString::fromUtf8(f.caption), text.trimmed(), f.minValue, f.maxValue),
                        mtError, mbOK, 0, mrOk);
          e->setFocus();
          e->selectAll();
          return;
        }
      }
      values.append({field, value});
    }
  }
  try {
    for (const auto& [field, value] : values) {
      field->setValue(value);
    }
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return;
  }
  QDialog::accept();
}
