/*
 * Builds a dialog from a list of field descriptions and carries values between its widgets and the
 * current record of a data set. The constructor names each value widget by a prefix and its field
 * name, and the accessors find it again by that name, so picking, comparing and saving all depend
 * on these names. accept() collects and checks the values before it writes to the record, and
 * leaves starting and posting the edit to the caller. reject() compares the shown texts with those
 * taken at the end of construction, and closing either way passes through done(), which saves the
 * tick boxes.
 */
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

// Spaces go and a comma becomes a point: "1 234,56" gives 1234.56, while "1,234.56" ends up with
// two points and is refused. value is touched only on success.
bool ParseDeclrNumber(const QString& text, bool integer, QVariant& value)
{
  QString t = text;
  t.remove(QLatin1Char(' '));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  if (integer) {
    const qlonglong v = t.toLongLong(&ok);
    // 3000000000 fits the 64-bit parse but not an int, so the bounds must be tested before the
    // cast.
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

bool isDate(const Field* field)
{
  // A DateTime field gets the date editor too, which is why accept() must not write back a date
  // that was not changed.
  return field->dataType() == FieldType::Date || field->dataType() == FieldType::DateTime;
}

// The text a text or number field shows.
QString shown(const Field* field)
{
  // Null shows as empty text, and accept() turns empty text back into null.
  return field->isNull() ? QString() : field->editText();
}

} // namespace Internal::DeclrRecordEditImpl

QString DeclrRangeMessage(const QString& caption, const QString& value, int minValue, int maxValue)
{
  return QStringLiteral("Стойността %1 на полето \"%2\" е извън допустимия обхват от %3 до %4.")
      .arg(value, caption)
      .arg(minValue)
      .arg(maxValue);
}

// The data set is kept by reference and must outlive the dialog. It must stand on the row to edit
// and have every described field, since the values are read here, once, and the fields are used
// without a null test.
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
      // The page is looked up only when the tab changes. With fields on tabs A, B, A, the third
      // finds page A again and adds its row there.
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
        // The form layout was added to the page first, so it is item 0. Anything else put on the
        // page has to go after it, or this cast would hit the wrong item.
        tabForm = static_cast<QFormLayout*>(page->itemAt(0)->layout());
      }
    }
    // A field without a tab goes to the common form above the tabs, even when it is listed between
    // tabbed ones.
    QFormLayout* target = f.tab ? tabForm : form;
    QWidget* owner = f.tab ? target->parentWidget() : this;
    const QString name = QString::fromLatin1(f.fieldName);
    const Field* field = record_.fieldByName(name);
    auto* label = new QLabel(QString::fromUtf8(f.caption), owner);
    // A filler wins over the field's data type, and the button setting of such a field is not
    // used.
    if (f.filler) {
      auto* combo = new TCodeListCombo(owner);
      combo->setObjectName(QStringLiteral("cb") + name);
      FillCodeListCombo(*combo, f.filler, field->value());
      label->setBuddy(combo);
      target->addRow(label, combo);
      continue;
    }
    QWidget* edit = nullptr;
    if (Internal::DeclrRecordEditImpl::isDate(field)) {
      // The one date editor, empty for no date; a refusal names the field.
      auto* date = new TQorDateTimePicker(QDate(), owner);
      date->SetAllowsNoDate(true);
      date->SetCaption(QString::fromUtf8(f.caption));
      date->SetDate(field->isNull() ? QDate() : field->asDate());
      // Kept as the editor reports it, not as stored, so that accept() compares like with like.
      shownDates_.insert(name, date->Date());
      edit = date;
    } else {
      auto* line = new QLineEdit(Internal::DeclrRecordEditImpl::shown(field), owner);
      // A size of 0 sets no limit of its own.
      if (isStringType(field->dataType()) && field->size() > 0) {
        line->setMaxLength(field->size());
      }
      edit = line;
    }
    // Date editors and line edits share this prefix; date() and edit() search for the same name by
    // widget type.
    edit->setObjectName(QStringLiteral("ed") + name);
    edit->setMinimumWidth(160);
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
    // The button does not take the focus from the edit when clicked, and Tab passes it by.
    pick->setFocusPolicy(Qt::NoFocus);
    row->addWidget(pick);
    if (f.button == DeclrEditButton::Date) {
      pick->setToolTip(QStringLiteral("Избор на дата"));
      // The name is captured by value because the loop's variable is gone by the time of a click.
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

  // These are defaults: the button commands read the members when they run, so a caller can
  // replace them after construction.
  pickDate = [](QDate& date) { return PickDate(date); };
  chooseProfession = [](QString& code, QString& name, const QDate& date) {
    return ChooseProfessionEx(code, name, date);
  };
  chooseActivity = [](QString& code, QString& name, const QDate& date) {
    return ChooseEconomActivityEx(code, name, date);
  };
  // The ticks of the "<=" boxes are kept per operator.
  if (findChild<QCheckBox*>()) {
    // Without a check box store_ stays null, which done() tests for. Loading has to wait until the
    // boxes exist.
    store_ = new Legacy::TStoreForm(this);
    store_->SaveOptions = 1u << Legacy::soCheckBoxses;
    store_->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  }
  // Taken last, when the widgets show their starting values. The ticks are not among these texts,
  // so changing only a tick does not count as a change.
  initialTexts_ = shownTexts();
}

QStringList TDeclrRecordEdit::shownTexts() const
{
  QStringList texts;
  for (const DeclrEditField& f : fields_) {
    const QString name = QString::fromLatin1(f.fieldName);
    if (QLineEdit* e = edit(name)) {
      texts << e->text();
    } else if (TQorDateTimePicker* d = date(name)) {
      // No date gives an empty text here, so clearing a date counts as a change.
      texts << d->Date().toString(Qt::ISODate);
    } else if (TCodeListCombo* c = combo(name)) {
      texts << c->currentText();
    }
  }
  return texts;
}

void TDeclrRecordEdit::reject()
{
  // Saving goes through accept(), so a wrong value still keeps the editor open. Dropping calls the
  // base reject(), because this one would ask again.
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
  // Serves a date kept in a date editor as well as one typed into a plain line edit; the result is
  // invalid when the form has neither.
  if (const TQorDateTimePicker* d = date(QString::fromLatin1(fieldName))) {
    return d->Date();
  }
  const QLineEdit* e = edit(QString::fromLatin1(fieldName));
  return e ? DateOfTypedText(e->text()) : QDate();
}

void TDeclrRecordEdit::PickDateFor(const QString& fieldName)
{
  if (TQorDateTimePicker* d = date(fieldName)) {
    // Typed text is taken (or refused, naming the field) before the calendar.
    d->PickWith(pickDate);
    d->setFocus();
    return;
  }
  QLineEdit* e = edit(fieldName);
  if (!e) {
    return;
  }
  QDate picked = DateOfTypedText(e->text());
  // The calendar starts from the typed date, or from today when the text holds no valid one.
  if (!picked.isValid()) {
    picked = QorToday();
  }
  // A false result leaves the text alone, but the focus returns to the edit either way. 5 March
  // 2024 is written as "05.03.2024".
  if (pickDate(picked)) {
    e->setText(picked.toString(QStringLiteral("dd.MM.yyyy")));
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
  // Any field other than the profession one is handled as an activity. The period date comes from
  // what the dialog shows now, not from the record.
  const bool profession = fieldName.compare(QLatin1String(p.profession), Qt::CaseInsensitive) == 0;
  QDate date = dateOf(p.startDate);
  if (profession) {
    // A termination is chosen from the period of its end date.
    const TCodeListCombo* kind = combo(QString::fromLatin1(p.kind));
    const QVariant code = kind ? kind->code() : QVariant();
    // With kind 3, a start of 01.02.2020 and an end of 15.06.2023, the chooser gets 15.06.2023.
    // Any other kind, or a form without the kind combo, keeps the start date.
    if (code.isValid() && code.toInt() == 3) {
      date = dateOf(p.endDate);
    }
  }
  QString code = e->text().trimmed();
  QString name;
  // The typed code goes in as the starting value; a false result leaves both the code and the name
  // edits as they were.
  if (!(profession ? chooseProfession : chooseActivity)(code, name, date)) {
    return;
  }
  e->setText(code);
  const QCheckBox* fill = fillBox(fieldName);
  QLineEdit* nameEdit = edit(QString::fromLatin1(profession ? p.professionName : p.activityName));
  // The form may lack the name field, and then only the code is filled in. setText cuts a name
  // longer than the edit's maximum length.
  if (fill && fill->isChecked() && nameEdit) {
    nameEdit->setText(name);
  }
  e->setFocus();
}

void TDeclrRecordEdit::done(int result)
{
  // QDialog's accept() and reject() both end in done(), so the ticks are kept even when the
  // record's changes are dropped.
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
    // Pages are known by their title, so a title changed later would no longer be found.
    if (tabs_->tabText(i) == tab) {
      return static_cast<QVBoxLayout*>(tabs_->widget(i)->layout());
    }
  }
  return nullptr;
}

QLineEdit* TDeclrRecordEdit::edit(const QString& fieldName) const
{
  // The search goes through nested children, so edits on tab pages are found too. The name must
  // match the description's case exactly.
  return findChild<QLineEdit*>(QStringLiteral("ed") + fieldName);
}

TQorDateTimePicker* TDeclrRecordEdit::date(const QString& fieldName) const
{
  return findChild<TQorDateTimePicker*>(QStringLiteral("ed") + fieldName);
}

TCodeListCombo* TDeclrRecordEdit::combo(const QString& fieldName) const
{
  return findChild<TCodeListCombo*>(QStringLiteral("cb") + fieldName);
}

void TDeclrRecordEdit::accept()
{
  // Values are gathered here first, so a refusal at a later field returns before anything has
  // reached the record.
  QList<std::pair<Field*, QVariant>> values;
  for (const DeclrEditField& f : fields_) {
    const QString name = QString::fromLatin1(f.fieldName);
    Field* field = record_.fieldByName(name);
    if (f.filler) {
      values.append({field, combo(name)->code()});
      continue;
    }
    if (TQorDateTimePicker* d = date(name)) {
      // Must come before Date() is read, so that text still being typed counts.
      if (!d->TakeTypedText()) {
        return;
      }
      // A date not changed is left as stored (a time of day after it).
      const QDate picked = d->Date();
      // A stored 05.03.2024 14:30 that still shows 05.03.2024 is skipped and keeps its 14:30. A
      // cleared date is written as null.
      if (picked != shownDates_.value(name)) {
        values.append({field, picked.isValid() ? QVariant(picked) : QVariant()});
      }
      continue;
    }
    QLineEdit* e = edit(name);
    const QString text = e->text();
    // Blank text means null for texts and numbers alike, and an empty number is not tested against
    // its range.
    if (text.trimmed().isEmpty()) {
      values.append({field, QVariant()});
    } else if (isStringType(field->dataType())) {
      // Texts are stored with their outer blanks; only numbers are trimmed.
      values.append({field, text});
    } else {
      QVariant value;
      if (!ParseDeclrNumber(text.trimmed(), isIntegerType(field->dataType()), value)) {
        MessageDlgQor(QStringLiteral("Полето \"") + QString::fromUtf8(f.caption) +
                          QStringLiteral("\" трябва да съдържа ") +
                          (isIntegerType(field->dataType())
                               ? QStringLiteral("цяло число (например 22).")
                               : QStringLiteral("число, с десетична запетая или точка (например 1234,56).")),
                      mtError, mbOK, 0, mrOk);
        e->setFocus();
        e->selectAll();
        return;
      }
      // With a range of 1 to 12, 12 passes and 13 is refused. Both bounds at 0 mean no range, so a
      // field cannot be limited to 0 alone.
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
  // If a write throws, the fields before it in the list are already set in the record. The dialog
  // stays open, so the user can correct the value and save again, which writes the whole list
  // anew.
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
