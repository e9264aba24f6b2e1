/*
 * Builds the SQL that picks the rows of a report group and runs the window in which the user
 * chooses a report and its filters. A change of group reopens the report list, forgets the chosen
 * person and refreshes the person list. Running a report turns the group and filter into a where
 * text with bound values, copies the resulting rows (or those of the calling form) into a memory
 * table and passes it to the library function. The current group and person are kept in the
 * window, while the group of the listed reports is read back from the parameter "o" of PomSpr.
 */
#include "UserReports.h"

#include "BusyCursor.h"
#include "DataModules.h"
#include "DataSetTableModel.h"
#include "Declr12015Record.h"
#include "Declr3Record.h"
#include "Declr6Record.h"
#include "DeclrFormFrame.h"
#include "FindFirstNextAdv.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "CompCN.h"
#include "LegacyQorEdit.h"
#include "LegacyStoreForm.h"
#include "LibraryBindings.h"
#include "MemDataSet.h"
#include "ProtocolBinding.h"
#include "QorDateTimePicker.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "RegDogRecord.h"
#include "UStatusBarSec.h"
#include "VaziruvExports.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::UserReportsImpl {

// The texts are pasted into statements as they stand, so they must remain constants of the
// program; values from the user are bound instead. An empty text switches a feature off: a
// non-empty date selects comparison by date in place of year and month, and an empty personId
// drops the person condition.
struct GroupDef {
  const char* from;       // the rows: table (and join)
  const char* month;      // period fields; empty for the send-date group
  const char* year;
  const char* date;       // the send date of group 4
  const char* personId;   // person fields; empty: no person filter
  const char* personName; // an expression
  const char* nameLabel;  // label of the chooser's second column
};

// Groups 1 to 6.
const GroupDef kGroups[] = {
    {"DravoBasic", "My", "Gody", "", "EGN", "Familija__po__pasport", "Фамилия"},
    {"Declr3", "Mesec", "Godina", "", "EGN", "Family", "Фамилия"},
    {"Declr6", "Mesec", "Godina", "", "", "", ""},
    {"RegDog", "", "", "DateIzp", "EGN", "FirstName || ' ' || MiddleName || ' ' || LastName", "Име"},
    {"Compens c left outer join CompensExp e on e.CompensExp = c.ExportNo", "e.IzplVuznMesec", "e.IzplVuznGodina", "",
     "PplEGN", "PplName1 || ' ' || PplName2 || ' ' || PplName3", "Име"},
    {"Declr1_2015", "F1", "F2", "", "F4", "F6", "Фамилия"},
};

// Group numbers start at 1 and the table at 0, so group 4 is kGroups[3]. Group 0, which stands for
// no choice in the combo box, gives nullptr like other numbers out of range, and callers must test
// for it.
const GroupDef* groupDef(int group) { return group >= 1 && group <= 6 ? &kGroups[group - 1] : nullptr; }

// The order must follow kGroups: the window takes the index of the chosen item plus 1 as the group
// number.
const QStringList kGroupNames = {QStringLiteral("Декларация 1"),
                                 QStringLiteral("Декларация 3"),
                                 QStringLiteral("Декларация 6"),
                                 QStringLiteral("Регистрация на договори"),
                                 QStringLiteral("По наредбата за обезщетенията"),
                                 QStringLiteral("Декларация 1 - 2015")};

// The fields of the group's sent-data form (their labels), where the program has that form.
void defineGroupFields(int group, DataSet& ds)
{
  // Runs on the query before it is opened. Groups 1 and 5 fall to the default branch and get no
  // fields from here.
  switch (group) {
  case 2: Declr3::Record().DefineFields(ds, nullptr); break;
  case 3: Declr6::Record().DefineFields(ds, nullptr); break;
  case 4: RegDog::Record().DefineFields(ds, nullptr); break;
  case 6: Declr12015::DefineFields(ds, nullptr); break;
  default: break;
  }
}

} // namespace Internal::UserReportsImpl

UserReportWhere UserReportCondition(int group, const UserReportFilter& filter, bool withPerson)
{
  using namespace Internal::UserReportsImpl;
  // Each condition adds its question marks and its values in the same order, because
  // BindUserReportWhere pairs them by position. An unknown group gives an empty result, as does a
  // filter with nothing switched on.
  UserReportWhere where;
  const GroupDef* def = groupDef(group);
  if (!def) {
    return where;
  }
  QStringList parts;
  const bool byDate = *def->date != 0;
  // For group 2 the period becomes "(Godina * 100 + cast(Mesec as integer))", one number that
  // sorts by year and then by month.
  const QString period = byDate ? QString::fromLatin1(def->date)
                                : QStringLiteral("(%1 * 100 + cast(%2 as integer))")
                                      .arg(QLatin1String(def->year), QLatin1String(def->month));
  // The bound value must have the form of the period expression. For a month period 15.03.2024
  // becomes 202403: the day is dropped, so both limits take in their whole month. The send-date
  // group binds the date itself.
  const auto bound = [&](const QDate& d) { return byDate ? QVariant(d) : QVariant(d.year() * 100 + d.month()); };
  if (filter.fromOn && filter.from.isValid()) {
    parts << period + QStringLiteral(" >= ?");
    where.values << bound(filter.from);
  }
  if (filter.toOn && filter.to.isValid()) {
    parts << period + QStringLiteral(" <= ?");
    where.values << bound(filter.to);
  }
  // A ticked box without a chosen person adds no condition, so the report then covers everybody.
  // The name is compared through the same expression that fills the person list, so a picked pair
  // matches the rows it came from.
  if (withPerson && filter.personOn && *def->personId && !filter.personId.isEmpty()) {
    parts << QStringLiteral("%1 = ? and %2 = ?").arg(QLatin1String(def->personId), QLatin1String(def->personName));
    where.values << filter.personId << filter.personName;
  }
  if (!parts.isEmpty()) {
    where.text = QStringLiteral("where ") + parts.join(QStringLiteral(" and "));
  }
  return where;
}

QString UserReportRowsSql(int group)
{
  const Internal::UserReportsImpl::GroupDef* def = Internal::UserReportsImpl::groupDef(group);
  if (!def) {
    return QString();
  }
  // Group 5 joins CompensExp for the sake of the period fields, and "c.*" keeps its columns out of
  // the report. As the join is an outer one, rows without a match stay when no period is set, but
  // a period condition drops them, since their period is null.
  return group == 5 ? QStringLiteral("select c.* from ") + QLatin1String(def->from)
                    : QStringLiteral("select * from ") + QLatin1String(def->from);
}

QString BindUserReportWhere(SqlDataSet& dataSet, const UserReportWhere& where)
{
  QString text = where.text;
  // Each round replaces the first question mark left, and the inserted name holds none, so value i
  // meets mark i: "a >= ? and b = ?" becomes "a >= :v0 and b = :v1". The text must hold as many
  // marks as there are values, and no question mark inside a literal.
  for (int i = 0; i < where.values.size(); ++i) {
    const QString name = QStringLiteral("v%1").arg(i);
    text.replace(text.indexOf(QLatin1Char('?')), 1, QLatin1Char(':') + name);
    dataSet.setParam(name, where.values[i]);
  }
  return text;
}

TUserReportFilterBox::TUserReportFilterBox(DataSet& persons, QWidget* parent)
    : QGroupBox(QStringLiteral(" Филтри "), parent)
{
  CheckBoxFrom = new QCheckBox(QStringLiteral("От дата"), this);
  CheckBoxFrom->setObjectName(QStringLiteral("CheckBox1"));
  DateFrom = new TQorDateTimePicker(QorToday(), this);
  DateFrom->setObjectName(QStringLiteral("DateTimePicker1"));
  DateFrom->SetCaption(QStringLiteral("От дата"));
  DateFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  DateFrom->setEnabled(false);
  CheckBoxTo = new QCheckBox(QStringLiteral("До дата"), this);
  CheckBoxTo->setObjectName(QStringLiteral("CheckBox2"));
  DateTo = new TQorDateTimePicker(QorToday(), this);
  DateTo->setObjectName(QStringLiteral("DateTimePicker2"));
  DateTo->SetCaption(QStringLiteral("До дата"));
  DateTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  DateTo->setEnabled(false);
  CheckBoxPerson = new QCheckBox(QStringLiteral("Лице"), this);
  CheckBoxPerson->setObjectName(QStringLiteral("CheckBox3"));
  QorEdit1 = new Legacy::TQorEdit(this);
  QorEdit1->setObjectName(QStringLiteral("QorEdit1"));
  QorEdit1->SetComboVisible(true);
  QorEdit1->SetReadOnly(true);
  QorEdit1->SetControlEnabled(false);
  QorEdit1->SetDataSource(new DataSource(&persons, this));
  auto* grid = new QGridLayout(this);
  grid->addWidget(CheckBoxFrom, 0, 0);
  grid->addWidget(DateFrom, 0, 1);
  grid->addWidget(CheckBoxTo, 1, 0);
  grid->addWidget(DateTo, 1, 1);
  grid->addWidget(CheckBoxPerson, 2, 0);
  grid->addWidget(QorEdit1, 2, 1);
  // One handler serves both ticks and both dates and sets the enabled state before it emits, so a
  // receiver finds the boxes and dates already in step. It is connected last, so the initial
  // values set above emit nothing.
  const auto changed = [this] {
    DateFrom->setEnabled(CheckBoxFrom->isChecked());
    DateTo->setEnabled(CheckBoxTo->isChecked());
    emit periodChanged();
  };
  connect(CheckBoxFrom, &QCheckBox::toggled, this, changed);
  connect(CheckBoxTo, &QCheckBox::toggled, this, changed);
  connect(DateFrom, &QDateTimeEdit::dateChanged, this, changed);
  connect(DateTo, &QDateTimeEdit::dateChanged, this, changed);
}

UserReportFilter TUserReportFilterBox::period() const
{
  UserReportFilter f;
  f.fromOn = CheckBoxFrom->isChecked();
  f.from = DateFrom->Date();
  f.toOn = CheckBoxTo->isChecked();
  f.to = DateTo->Date();
  return f;
}

void CopyReportSource(DataSet& source, MemDataSet& target)
{
  // The target must come without fields: they are added in the order of the source, and the row
  // loop below relies on field i being the same in both.
  source.checkBrowseMode();
  for (int i = 0; i < source.fieldCount(); ++i) {
    const Field* f = source.field(i);
    // An auto-increment key becomes a plain integer so its values are kept.
    const FieldType type = f->dataType() == FieldType::AutoInc ? FieldType::Integer : f->dataType();
    Field* copy = target.addField(f->fieldName(), type, isStringType(type) ? f->size() : 0);
    // A query's texts have no declared length: the copy keeps them whole.
    copy->setSizeLimited(isStringType(type) && f->sizeLimited());
    copy->visible = f->visible;
    copy->setDisplayLabel(f->displayLabel());
    copy->displayFormat = f->displayFormat;
  }
  // The fields must exist before the target is opened. A closed source still leaves an open target
  // with its fields and no rows.
  target.open();
  if (!source.active()) {
    return;
  }
  // Every way out of the loop must call enableControls again, hence the call in the handler as
  // well as after the loop. Rows are read by number with valueAt, so the source does not have to
  // be moved.
  source.disableControls();
  try {
    for (int row = 0; row < source.recordCount(); ++row) {
      target.append();
      for (int i = 0; i < source.fieldCount(); ++i) {
        target.field(i)->setValue(source.valueAt(row, source.field(i)));
      }
      target.post();
    }
  } catch (...) {
    source.enableControls();
    throw;
  }
  source.enableControls();
  // The appends leave the target on its last row; a reader should start at the first.
  target.first();
}

TVaziruv::TVaziruv(bool filters, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("Vaziruv"));
  setWindowTitle(QStringLiteral("Потребителски справки"));
  resize(640, 520);

  PomSpr.setConnection(CompanyDatabase());
  PomSpr.name = QStringLiteral("PomSpr");
  PomSpr.commandText = QStringLiteral("select distinct spr, name from spr where n = :o order by name");
  PomSpr.addField(QStringLiteral("spr"), FieldType::Integer)->visible = false;
  PomSpr.addField(QStringLiteral("name"), FieldType::String, 100)->setDisplayLabel(QStringLiteral("Справка"));
  qryPpl.setConnection(CompanyDatabase());
  qryPpl.name = QStringLiteral("qryPpl");

  SpeedButton3 = new QToolButton(this);
  SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
  SpeedButton3->setText(QStringLiteral("Справка"));
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("Редакция"));
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setText(QStringLiteral("Изход"));
  QorDBGrid1 = new Legacy::TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSet(&PomSpr);
  QorDBGrid1->SetReadOnly(true);
  model = QorDBGrid1->Model();
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  DBNavigator1 = new TQorDBNavigator(&PomSpr, TQorDBNavigator::BrowseButtons, this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  auto* bar = new QHBoxLayout;
  bar->addWidget(SpeedButton3);
  bar->addWidget(SpeedButton1);
  bar->addWidget(FindFirstNextAdv1);
  bar->addWidget(DBNavigator1);
  bar->addStretch();
  bar->addWidget(SpeedButton2);

  GroupBox1 = new QGroupBox(QStringLiteral(" Справка по "), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  ComboBox1 = new QComboBox(GroupBox1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems(Internal::UserReportsImpl::kGroupNames);
  // No item is selected yet and the signal is connected further down, so group_ stays 0 until
  // SelectGroup, GroupChanged or the user sets a group.
  ComboBox1->setCurrentIndex(-1);
  (new QHBoxLayout(GroupBox1))->addWidget(ComboBox1);

  GroupBox2 = new TUserReportFilterBox(qryPpl, this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  CheckBoxFrom = GroupBox2->CheckBoxFrom;
  DateFrom = GroupBox2->DateFrom;
  CheckBoxTo = GroupBox2->CheckBoxTo;
  DateTo = GroupBox2->DateTo;
  CheckBoxPerson = GroupBox2->CheckBoxPerson;
  QorEdit1 = GroupBox2->QorEdit1;

  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->SetDataSource(model->dataSource());

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(QorDBGrid1, 1);
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox2);
  layout->addWidget(UStatusBarSec1);
  GroupBox1->setVisible(filters);
  GroupBox2->setVisible(filters);

  // A typed period date a field refuses stops the run to be corrected.
  connect(SpeedButton3, &QToolButton::clicked, this, [this] {
    if (TakeTypedDates(this))
      RunFormCommand([this] { RunReport(true); });
  });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] {
    if (TakeTypedDates(this))
      RunFormCommand([this] { RunReport(false); });
  });
  connect(SpeedButton2, &QToolButton::clicked, this, &QDialog::reject);
  connect(QorDBGrid1, &QAbstractItemView::doubleClicked, this,
          [this] { RunFormCommand([this] { RunReport(true); }); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int) { GroupChanged(); });
  // Changes of the period before the window is shown run no query; GroupChanged refreshes the
  // persons when the group is set.
  connect(GroupBox2, &TUserReportFilterBox::periodChanged, this, [this] {
    if (isVisible()) {
      RunFormCommand([this] { RefreshPersons(); });
    }
  });
  connect(CheckBoxPerson, &QCheckBox::toggled, this, [this] { RunFormCommand([this] { RefreshPersons(); }); });
  // Columns 0 and 1 are the identifier and the name, in the order in which RefreshPersons selects
  // them.
  connect(QorEdit1, &Legacy::TQorEdit::OnChoise, this, [this](Legacy::TQorEdit*, DataSet* ds) {
    if (ds && ds->active() && !ds->isEmpty() && ds->fieldCount() >= 2) {
      ChoosePerson(ds->field(0)->asString(), ds->field(1)->asString());
    }
  });

  StoreForm1 = new Legacy::TStoreForm(this);
}

TVaziruv::~TVaziruv()
{
  // The data sets are members and are destroyed before the base class deletes the child widgets.
  // The widgets that work on them therefore go first, with the status bar and the search bar ahead
  // of the grid they were connected to.
  delete UStatusBarSec1;
  delete DBNavigator1;
  delete FindFirstNextAdv1;
  delete QorDBGrid1;
  delete QorEdit1;
  PomSpr.close();
  qryPpl.close();
}

void TVaziruv::LoadLayout() { StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName)); }

void TVaziruv::SaveLayout() { StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName)); }

void TVaziruv::OpenReportList(int group)
{
  PomSpr.close();
  // The parameter outlives a failed open, and RunReport reads it as the report group.
  PomSpr.setParam(QStringLiteral("o"), group);
  try {
    PomSpr.open();
  } catch (const std::exception&) {
    // The report table belongs to the reports library; without it the list is empty.
    PomSpr.close();
  }
}

void TVaziruv::SelectGroup(int group)
{
  // The combo box signals only a real change of index. Selecting the item it already shows would
  // do nothing, so GroupChanged is called directly then; either way it runs.
  if (ComboBox1->currentIndex() == group - 1) {
    GroupChanged();
  } else {
    ComboBox1->setCurrentIndex(group - 1);
  }
}

void TVaziruv::GroupChanged()
{
  // The group is set first because RefreshPersons and filter() read it. The person is cleared
  // because the identifier and name belong to the rows of the previous group.
  group_ = ComboBox1->currentIndex() + 1;
  OpenReportList(group_);
  personId_.clear();
  personName_.clear();
  QorEdit1->SetText(QString());
  RefreshPersons();
}

void TVaziruv::RefreshPersons()
{
  using namespace Internal::UserReportsImpl;
  const GroupDef* def = groupDef(group_);
  if (group_ == 3 || !def) {
    // Without the blocker, clearing the tick would emit toggled and start RefreshPersons again
    // from within itself.
    const QSignalBlocker block(CheckBoxPerson);
    CheckBoxPerson->setChecked(false);
    CheckBoxPerson->setEnabled(false);
    QorEdit1->SetControlEnabled(false);
    return;
  }
  CheckBoxPerson->setEnabled(true);
  QorEdit1->SetControlEnabled(CheckBoxPerson->isChecked());
  if (!CheckBoxPerson->isChecked()) {
    return;
  }
  // The person is left out of the condition, otherwise the list would shrink to the one already
  // chosen. The period stays in, so it offers people with rows in that period.
  const UserReportWhere where = UserReportCondition(group_, filter(), false);
  // Table, columns and number of bound values change with the group and the ticked dates, so
  // fields and parameters of the last query are removed first. Binding must come after
  // clearParams, which would otherwise remove the new values.
  qryPpl.close();
  qryPpl.clearFields();
  qryPpl.clearParams();
  QString sql = QStringLiteral("select distinct %1 as PplId, %2 as PplName from %3")
                    .arg(QLatin1String(def->personId), QLatin1String(def->personName), QLatin1String(def->from));
  const QString text = BindUserReportWhere(qryPpl, where);
  qryPpl.commandText = text.isEmpty() ? sql : sql + QLatin1Char(' ') + text;
  qryPpl.open();
  // The labels are set after opening because no fields are defined beforehand.
  qryPpl.field(0)->setDisplayLabel(QStringLiteral("ЕГН"));
  qryPpl.field(1)->setDisplayLabel(QString::fromUtf8(def->nameLabel));
}

void TVaziruv::ChoosePerson(const QString& id, const QString& name)
{
  personId_ = id;
  personName_ = name;
  QorEdit1->SetText(id + QLatin1Char(' ') + name);
}

UserReportFilter TVaziruv::filter() const
{
  // The person comes from the stored identifier and name, not from the edit, whose text joins the
  // two with a blank and could not be split reliably.
  UserReportFilter f = GroupBox2->period();
  f.personOn = CheckBoxPerson->isChecked();
  f.personId = personId_;
  f.personName = personName_;
  return f;
}

void TVaziruv::RunReport(bool runAtOnce)
{
  using namespace Internal::UserReportsImpl;
  try {
    // The function is looked up before any row is read, so a missing library ends the run without
    // a query.
    HeldLibrary* vaziruv = HeldLibrary::find(QString::fromLatin1(Legacy::VaziruvLibrary));
    auto* run = vaziruv ? reinterpret_cast<Legacy::PotrebitelskiVaziruvProc*>(vaziruv->resolve("Potrebitelski_vaziruv"))
                        : nullptr;
    if (!run) {
      throw EQorException(QStringLiteral("DLL Функцията \"Potrebitelski_vaziruv\" не е намерена!"));
    }
    BusyCursor busy;
    MemDataSet rows;
    rows.name = QStringLiteral("memSpr");
    // Rows of a calling form take precedence and are copied unfiltered. Without them the group's
    // query runs with the period and person; with neither a source nor a group the table stays
    // without fields.
    if (source) {
      CopyReportSource(*source, rows);
    } else if (group_ >= 1) {
      SqlDataSet query(CompanyDatabase());
      defineGroupFields(group_, query);
      const UserReportWhere where = UserReportCondition(group_, filter(), true);
      const QString text = BindUserReportWhere(query, where);
      query.commandText = UserReportRowsSql(group_) + (text.isEmpty() ? QString() : QLatin1Char(' ') + text);
      query.open();
      CopyReportSource(query, rows);
    }
    // The group is the one the visible list was opened with. An empty or closed list gives report
    // number 0.
    const int reportGroup = PomSpr.param(QStringLiteral("o")).toInt();
    int reportNo = PomSpr.active() && !PomSpr.isEmpty() ? PomSpr.fieldByName(QStringLiteral("spr"))->asInteger() : 0;
    // The byte arrays and txt are named locals because the call gets bare pointers into them; they
    // must live until it returns.
    const QByteArray definitions = QFile::encodeName(CompanyDataFolder());
    const QByteArray temp = QFile::encodeName(WorkFolder);
    const QByteArray firm = CompanyName.toUtf8();
    const QByteArray op = LoggedOperatorName.toUtf8();
    const QString txt = QStringLiteral("Справка");
    const Legacy::TMasVar options = {Legacy::TVar{QStringLiteral("txt"), &txt}};
    run(0, definitions.constData(), temp.constData(), ".", 0, &rows, reportGroup, &reportNo, firm.constData(),
        op.constData(), 0, 0, runAtOnce ? 1 : 0, &options);
    // The list is read again after the call, and the cursor is put on the number in reportNo,
    // which was passed by address so that the call can change it.
    OpenReportList(reportGroup);
    if (PomSpr.active()) {
      PomSpr.locate(QStringLiteral("spr"), reportNo);
    }
  } catch (const std::exception&) {
    // The user sees a general message, and the exception goes on to the caller with its own text.
    MessageDlgQor(QStringLiteral("Грешка в справките!!!"), mtError, mbOK, 0, mrOk);
    throw;
  }
}

void ShowVaziruvFor(int group, DataSet& rows)
{
  TVaziruv form(false);
  // The layout is loaded before the group is selected, so the group of the calling form wins over
  // anything the layout sets. The source must be in place before exec, where reports can be
  // started.
  form.LoadLayout();
  form.SelectGroup(group);
  form.source = &rows;
  form.exec();
  form.SaveLayout();
}

void ShowUserReports()
{
  TVaziruv form(true);
  form.LoadLayout();
  // With no group after loading the layout the first one is taken, and the change of index runs
  // GroupChanged by signal. A group already set needs the direct call to have its reports and
  // persons loaded.
  if (form.ComboBox1->currentIndex() < 0) {
    form.ComboBox1->setCurrentIndex(0);
  } else {
    form.GroupChanged();
  }
  form.exec();
  form.SaveLayout();
}
