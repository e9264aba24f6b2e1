/*
 * Builds the employer dialog from one static table of groups and fields, and moves the values
 * between the single Employer row and the editors. The constructor loads the row, creates an
 * editor for each field by its list function or schema type, and then records what the editors
 * show. Object names made of a prefix and the field name are the only link from a field to its
 * editor, so the later lookups depend on them. Saving runs accept, collect and SaveEmployerRecord
 * in that order, while reject compares the shown texts with the recorded ones to decide whether to
 * ask.
 */
#include "EmployerForm.h"

#include "CodeListCombo.h"
#include "CompanySchema.h"
#include "DataModules.h"
#include "GlobalUClock.h"
#include "GlobalUInterface.h"
#include "QorDateTimePicker.h"
#include "QorDialogs.h"
#include "ReferenceData.h"
#include "ReferenceTables.h"
#include "SmallDialogs.h"
#include "SqlHelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace Internal::EmployerForm {

// One row of the form. The field must match a column name of Employer, because it is the key into
// the record, the schema lookup and the tail of the editor's object name.
struct Item {
  const char* field;
  const char* caption;
  void (*list)(CodeList&); // a drop-down list of codes, else null
};

// A marker that is compared by address and fills nothing. It singles out the field whose choices
// come from a database table instead of a fixed code list.
void noList(CodeList&) {}

// The order here is the order on the screen and also the order of shownTexts. The first group is
// the one placed on the left, so moving a group changes the layout.
const QList<QPair<const char*, QList<Item>>>& groups()
{
  static const QList<QPair<const char*, QList<Item>>> list = {
      {" Данни на работодателя: ",
       {{"Bulstat", "БУЛСТАТ", nullptr},
        {"Osig_n", "Осиг. номер", nullptr},
        {"PKod", "П.код", nullptr},
        {"NMes", "Населено място", nullptr},
        {"Ulica", "Улица", nullptr},
        {"UlNomer", "Номер", nullptr},
        {"Komplex", "Жилищен квартал", nullptr},
        {"Block", "Блок", nullptr},
        {"Vhod", "Вход", nullptr},
        {"Etaz", "Етаж", nullptr},
        {"Apartm", "Ап.", nullptr},
        {"Upravitel", "Осигурител", nullptr},
        {"Tel", "Телефон", nullptr},
        {"Fax", "Факс", nullptr},
        {"E_mail", "Електронен адрес", nullptr},
        {"NKID", "Код НКИД", nullptr},
        {"TPnaDravo", "ТД на НАП", &noList},
        {"SOsigEGN", "ЕГН (за самоосиг.)", nullptr},
        {"GSM", "Мобилен телефон", nullptr},
        {"ChlOsKasa", "Чл. ос. каса", &FillYesNo},
        {"BulstatOsKasa", "БУЛСТАТ ос.каса", nullptr},
        {"PredstName", "Име на представляващия", nullptr},
        {"PredstKach", "Качество на представляващия", nullptr},
        {"PredstEGN", "ЕГН", nullptr},
        {"PredstFlagEGN", "Флаг ЕГН/ЛНЧ", &FillEgnLnchKinds},
        {"PredstLKN", "ЛК номер", nullptr},
        {"PredstLKI", "ЛК издадена от", nullptr},
        {"PredstLKD", "ЛК дата", nullptr},
        {"CompRegion", "Област", nullptr},
        {"CompSubRegion", "Община", nullptr}}},
      {" ТП на Dravo ", {{"TPDravoCode", "Код", nullptr}, {"TPDravoName", "Наименование", nullptr}}},
      {" Информацията се предава от: ",
       {{"EmpName", "Име, презиме, фамилия", nullptr},
        {"EmpEGN", "ЕГН", nullptr},
        {"EmpFlagEGN", "Флаг ЕГН/ЛНЧ", &FillEgnLnchKinds},
        {"EmpLKN", "ЛК номер", nullptr},
        {"EmpLKI", "ЛК издадена от", nullptr},
        {"EmpLKD", "ЛК дата", nullptr},
        {"FlagDelegated", "Флаг упълномощен за представяне по ел. път", &FillSubmitterKinds}}},
  };
  // The list is static, so the reference and the character pointers inside it stay valid for the
  // whole run.
  return list;
}

// The date a stored value shows: an ISO date (or a date value of the driver),
// else none.
QDate shownDate(const QVariant& value)
{
  // A driver may hand over a real date, which is taken directly; other values go through their
  // text. Text that is not ISO gives an invalid date, which the form shows as empty.
  if (value.typeId() == QMetaType::QDate)
    return value.toDate();
  return QDate::fromString(value.toString().trimmed(), Qt::ISODate);
}

// The caption a refusal names: the group and the field, for two fields share
// a caption ("ЛК дата").
QString fieldCaption(const char* group, const char* caption)
{
  // The group titles carry spaces and sometimes a colon for display. " Информацията се предава от:
  // " with "ЛК дата" becomes "Информацията се предава от, ЛК дата".
  QString title = QString::fromUtf8(group).trimmed();
  if (title.endsWith(QLatin1Char(':')))
    title.chop(1);
  return QStringLiteral("%1, %2").arg(title, QString::fromUtf8(caption));
}

// Looks the type up in the schema of Employer. The form acts on "D" (date), "I" (whole number) and
// "A" followed by a length (text); an unknown field gives an empty string and is handled as
// unlimited text.
QString typeOf(const QString& field)
{
  for (const FieldDef& f : TableFields(*FindCompanyTableDef(QStringLiteral("Employer")))) {
    if (f.name == field) {
      return f.type;
    }
  }
  return QString();
}

} // namespace Internal::EmployerForm

EmployerRecord LoadEmployerRecord(const QSqlDatabase& db)
{
  EmployerRecord record;
  QSqlQuery q = ExecSql(db, QStringLiteral("select * from \"Employer\" limit 1"));
  // Without a row each schema field is still inserted, with a null value, so callers find the same
  // keys either way.
  const bool found = q.next();
  for (const QString& name : TableFieldNames(*FindCompanyTableDef(QStringLiteral("Employer")))) {
    record.insert(name, found ? q.value(name) : QVariant());
  }
  return record;
}

void SaveEmployerRecord(const QSqlDatabase& db, const EmployerRecord& record)
{
  const QStringList known = TableFieldNames(*FindCompanyTableDef(QStringLiteral("Employer")));
  QStringList sets, cols, marks;
  QVariantList values;
  for (auto it = record.cbegin(); it != record.cend(); ++it) {
    // Keys outside the schema are skipped, so only real column names get into the SQL text; the
    // values themselves are bound.
    if (!known.contains(it.key())) {
      continue;
    }
    // The lists grow in step. The order of the values must match both the columns of the insert
    // and the assignments of the update, as one value list serves either statement.
    sets << QuoteIdent(it.key()) + QStringLiteral(" = ?");
    cols << QuoteIdent(it.key());
    marks << QStringLiteral("?");
    values << it.value();
  }
  SqlTransaction transaction(db);
  // The row is counted inside the transaction, so the choice between insert and update belongs to
  // the same unit of work as the write.
  if (SqlScalar(db, QStringLiteral("select count(*) from \"Employer\"")).toInt() == 0) {
    ExecSql(db,
            QStringLiteral("insert into \"Employer\" (%1) values (%2)")
                .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
  } else {
    // There is no where clause: the statement relies on the table holding a single row. Columns
    // absent from the record keep their values.
    ExecSql(db, QStringLiteral("update \"Employer\" set %1").arg(sets.join(QStringLiteral(", "))), values);
  }
  transaction.commit();
}

TEmployer::TEmployer(const QSqlDatabase& db, QWidget* parent) : QDialog(parent), db_(db)
{
  using namespace Internal::EmployerForm;
  setObjectName(QStringLiteral("Employer"));
  setWindowTitle(QStringLiteral("Служебни данни"));
  record_ = LoadEmployerRecord(db_);
  // Created without a parent; the scroll area takes ownership when it is given the widget further
  // down.
  auto* inner = new QWidget;
  // The employer's group on the left in two columns of fields, the other two
  // groups on the right: the whole form fits a 1366x768 screen.
  auto* columns = new QHBoxLayout(inner);
  auto* right = new QVBoxLayout;
  int groupNo = 0;
  for (const auto& [title, items] : groups()) {
    auto* box = new QGroupBox(QString::fromUtf8(title), inner);
    box->setObjectName(QStringLiteral("GroupBox%1").arg(++groupNo));
    auto* grid = new QGridLayout(box);
    // Over 12 fields split into two columns, rounded up. The first group has 30 fields, so 15 go
    // in each column; a group of 7 stays in one column of 7 rows.
    const int perColumn = items.size() > 12 ? int((items.size() + 1) / 2) : int(items.size());
    int i = 0;
    for (const Item& item : items) {
      const QString field = QString::fromLatin1(item.field);
      const QVariant value = record_.value(field);
      QWidget* editor = nullptr;
      auto* cell = new QHBoxLayout;
      cell->setSpacing(2);
      // The marker must be tested before the general list case, since it is not null either and
      // would otherwise produce an empty code list.
      if (item.list == &noList) { // the territorial divisions of the agency, in numeric order
        auto* combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("cb") + field);
        // Being editable, the box can show a stored text that matches none of the listed
        // divisions.
        combo->setEditable(true);
        fillDivisions(combo);
        combo->setCurrentText(value.toString());
        editor = combo;
        cell->addWidget(combo, 1);
        auto* choose = new QPushButton(QStringLiteral("Избор на ТП на Dravo"), box);
        choose->setObjectName(QStringLiteral("btnChooseTPnaDravo"));
        // The list is read again after a choice, so it reflects the table as the chooser left it.
        // A cancelled choice leaves both list and text alone.
        connect(choose, &QPushButton::clicked, this, [this, combo] {
          QString text;
          if (ChooseTPDravo(db_, text)) {
            fillDivisions(combo);
            combo->setCurrentText(text);
          }
        });
        cell->addWidget(choose);
      } else if (item.list) {
        auto* combo = new TCodeListCombo(box);
        combo->setObjectName(QStringLiteral("cb") + field);
        // A stored value the list lacks is shown and kept.
        FillCodeListCombo(*combo, item.list, value);
        editor = combo;
        cell->addWidget(combo, 1);
      } else if (typeOf(field) == QLatin1String("D")) {
        // The one date editor, empty for no date; a refusal names the group
        // and the field.
        auto* date = new TQorDateTimePicker(QDate(), box);
        date->setObjectName(QStringLiteral("ed") + field);
        // Set before the date, because shownDate can return an invalid date and the editor must
        // already accept having none.
        date->SetAllowsNoDate(true);
        date->SetCaption(fieldCaption(title, item.caption));
        date->SetDate(shownDate(value));
        date->setMaximumWidth(110);
        cell->addWidget(date, 1);
        auto* pick = new QToolButton(box);
        pick->setObjectName(QStringLiteral("btnDate") + field);
        pick->setText(QStringLiteral("..."));
        pick->setToolTip(QStringLiteral("Избор на дата"));
        connect(pick, &QToolButton::clicked, this, [date] { date->PickWith([](QDate& d) { return PickDate(d); }); });
        cell->addWidget(pick);
        cell->addStretch();
        editor = date;
      } else {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("ed") + field);
        const QString type = typeOf(field);
        cell->addWidget(edit, 1);
        edit->setText(value.toString());
        // The digits after the letter are the column width: "A30" limits the input to 30
        // characters. Qt also cuts text already in the field to that limit.
        if (type.startsWith(QLatin1Char('A'))) {
          edit->setMaxLength(type.mid(1).toInt());
        }
        if (field == QLatin1String("NKID")) {
          auto* choose = new QPushButton(QStringLiteral("Избор на Код НКИД"), box);
          choose->setObjectName(QStringLiteral("btnChooseNKID"));
          connect(choose, &QPushButton::clicked, this, [this, edit] {
            // The current code goes into the chooser and the chosen one comes back in the same
            // variable, so the field changes only on success.
            QString code = edit->text().trimmed();
            if (ChooseEconomActivity(db_, code, QorToday())) {
              edit->setText(code);
            }
          });
          cell->addWidget(choose);
        }
        if (field == QLatin1String("TPDravoName")) {
          auto* choose = new QPushButton(QStringLiteral("Избор"), box);
          choose->setObjectName(QStringLiteral("btnChooseTPDravo"));
          connect(choose, &QPushButton::clicked, this, [this] {
            QString kod;
            QString name;
            if (ChooseTPDravoRow(db_, kod, name)) {
              bool ok = false;
              // The code is reduced to a plain number, so "0012" is entered as "12". A code that
              // is not a whole number empties the code field while the name is still filled in.
              const int code = kod.trimmed().toInt(&ok);
              // Both editors are looked up by name on the click, when the whole form exists; this
              // button belongs to the name field but fills the code field too.
              findChild<QLineEdit*>(QStringLiteral("edTPDravoCode"))->setText(ok ? QString::number(code) : QString());
              findChild<QLineEdit*>(QStringLiteral("edTPDravoName"))->setText(name);
            }
          });
          cell->addWidget(choose);
        }
        editor = edit;
      }
      auto* label = new QLabel(QString::fromUtf8(item.caption), box);
      label->setBuddy(editor);
      label->setWordWrap(true);
      label->setMaximumWidth(190);
      // Each field takes two grid columns, label and editor. With 15 per column, field 14 lands in
      // row 14 of columns 0 and 1, and field 15 in row 0 of columns 2 and 3.
      const int column = (i / perColumn) * 2;
      const int row = i % perColumn;
      grid->addWidget(label, row, column);
      grid->addLayout(cell, row, column + 1);
      ++i;
    }
    if (groupNo == 1) {
      columns->addWidget(box, 3);
    } else {
      right->addWidget(box);
    }
  }
  right->addStretch();
  columns->addLayout(right, 2);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(inner);
  auto* save = new QPushButton(QStringLiteral("Запис"), this);
  save->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(save, &QPushButton::clicked, this, &TEmployer::accept);
  SetDialogAcceptButton(save);
  connect(cancel, &QPushButton::clicked, this, &TEmployer::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  // Keeps the layout from imposing its own size limits on the dialog, so it can be made smaller
  // and the fields scroll.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(scroll);
  layout->addLayout(buttons);
  resize(1300, 700);
  // Taken only after all editors are filled, so that any change the editors made to a stored
  // value, such as cutting it to length, does not count as an edit by the user.
  initialTexts_ = shownTexts();
  for (TQorDateTimePicker* date : findChildren<TQorDateTimePicker*>()) {
    // Cutting off the "ed" prefix leaves the field name, the key under which collect looks the
    // date up.
    shownDates_.insert(date->objectName().mid(2), date->Date());
  }
}

// Returns display texts, not stored values; two calls can be compared because both walk the same
// static table. The cast picks the reading that fits the kind of editor.
QStringList TEmployer::shownTexts() const
{
  using namespace Internal::EmployerForm;
  QStringList texts;
  for (const auto& group : groups()) {
    for (const Item& item : group.second) {
      if (auto* edit = qobject_cast<QLineEdit*>(editorOf(QString::fromLatin1(item.field)))) {
        texts << edit->text();
      } else if (auto* combo = qobject_cast<QComboBox*>(editorOf(QString::fromLatin1(item.field)))) {
        texts << combo->currentText();
      } else if (auto* date = qobject_cast<TQorDateTimePicker*>(editorOf(QString::fromLatin1(item.field)))) {
        texts << date->Date().toString(Qt::ISODate);
      }
    }
  }
  return texts;
}

void TEmployer::reject()
{
  // Saving goes through accept, so a refused value still keeps the form open. Discarding calls the
  // base class directly, because calling this override would ask again.
  CloseAskingToSave(shownTexts() != initialTexts_, [this] { accept(); }, [this] { QDialog::reject(); });
}

void TEmployer::fillDivisions(QComboBox* combo) const
{
  // Clearing and refilling would lose what the editable box shows, so the text is put aside first
  // and restored at the end.
  const QString text = combo->currentText();
  combo->clear();
  // The cast puts "2" before "10", which plain text order would not. The other two keys settle
  // ties.
  QSqlQuery q = ExecSql(db_, QStringLiteral("select \"Kod\", \"Name\" from \"TPDravo\" "
                                            "order by cast(\"Kod\" as integer), \"Kod\", \"TPDravo\""));
  while (q.next()) {
    // The entry is code, space, name, and collect stores this whole text, not just the code.
    combo->addItem(q.value(0).toString().trimmed() + QLatin1Char(' ') + q.value(1).toString());
  }
  combo->setCurrentText(text);
}

// Dates and texts share the "ed" prefix and are told apart by widget type. The result is null when
// the field has no editor.
QWidget* TEmployer::editorOf(const QString& field) const
{
  if (auto* date = findChild<TQorDateTimePicker*>(QStringLiteral("ed") + field)) {
    return date;
  }
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("ed") + field)) {
    return edit;
  }
  return findChild<QComboBox*>(QStringLiteral("cb") + field);
}

// Fills the record field by field and stops at the first refusal, so after false it may be partly
// filled and must not be saved.
bool TEmployer::collect(EmployerRecord& record) const
{
  using namespace Internal::EmployerForm;
  for (const auto& group : groups()) {
    for (const Item& item : group.second) {
      const QString field = QString::fromLatin1(item.field);
      const QString type = typeOf(field);
      // Code lists are tried before the general combo box because they yield a code, whereas the
      // division box yields its text.
      if (auto* codes = findChild<TCodeListCombo*>(QStringLiteral("cb") + field)) {
        record.insert(field, codes->code()); // a kept stored code comes back unchanged
        continue;
      }
      if (auto* combo = findChild<QComboBox*>(QStringLiteral("cb") + field)) {
        record.insert(field, combo->currentText().trimmed().isEmpty() ? QVariant() : QVariant(combo->currentText()));
        continue;
      }
      if (auto* picker = findChild<TQorDateTimePicker*>(QStringLiteral("ed") + field)) {
        // A typed date is taken or refused naming its field; a date not
        // changed keeps the stored text as it was (a time after it, a
        // spelling the field cannot show).
        if (!picker->TakeTypedText()) {
          return false;
        }
        const QDate date = picker->Date();
        // Text the form could not read, such as "5.3.2020", was shown as no date. If the field is
        // still empty, the two invalid dates compare equal and the stored text goes back
        // untouched.
        if (date == shownDates_.value(field)) {
          record.insert(field, record_.value(field));
        } else {
          record.insert(field, date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant());
        }
        continue;
      }
      auto* edit = findChild<QLineEdit*>(QStringLiteral("ed") + field);
      const QString text = edit->text().trimmed();
      // Blank input is stored as null. The trimmed copy serves only this test: other text is
      // stored with its outer spaces.
      if (text.isEmpty()) {
        record.insert(field, QVariant());
      } else if (type == QLatin1String("I")) {
        QVariant value;
        if (!TakeWholeNumber(*edit, fieldCaption(group.first, item.caption), value)) {
          return false;
        }
        record.insert(field, value);
      } else {
        record.insert(field, edit->text());
      }
    }
  }
  return true;
}

void TEmployer::accept()
{
  EmployerRecord record;
  // The form stays open on a refused value, and nothing has been written at that point.
  if (!collect(record)) {
    return;
  }
  SaveEmployerRecord(db_, record);
  // Comes last, so the dialog closes only once the save has returned.
  QDialog::accept();
}

void ShowEmployer()
{
  TEmployer form(CompanyDatabase());
  form.exec();
}
