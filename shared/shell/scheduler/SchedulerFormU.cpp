/*
 * Builds the dialog in which a schedule is edited and moves the values between its widgets and a
 * TSchedulerObj. The index of the kind box is the schedule's Kind (0 daily, 1 weekly, 2 monthly)
 * and decides which of three frames is visible, filled and read back. ChangeSettings drives the
 * round trip: XML into the object, LoadValues into the widgets, and after OK StoreValues and new
 * XML. List positions in the widgets stand for stored numbers, so the order of items and check
 * boxes must not change on its own.
 */
#include "SchedulerFormU.h"

#include "QorDateTimePicker.h"
#include "SchedulerU.h"
#include "ShellDialogButtonsU.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Internal::SchedulerFormUImpl {

// The range also limits values set later: Qt moves a value outside it to the nearest limit. A
// stored LegalDay of 1200 thus shows as 999 and is saved as 999 after OK. A range starting at 1
// also lifts the spin box's initial 0 to 1.
QSpinBox* spin(int low, int high, QWidget* parent)
{
  auto* s = new QSpinBox(parent);
  s->setRange(low, high);
  return s;
}

// Gives the frame a margin-free layout holding one titled group. The returned group has no layout
// yet; the caller must install its own.
QGroupBox* performGroup(QWidget* frame)
{
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* g = new QGroupBox(QStringLiteral(" Изпълнява се "), frame);
  outer->addWidget(g);
  return g;
}

} // namespace Internal::SchedulerFormUImpl

using namespace Internal::SchedulerFormUImpl;

// The three radio buttons stand for DayPerformTaskKind 0, 1 and 2, in that order from top to
// bottom.
TFrDayScheduler::TFrDayScheduler(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("FrDayScheduler"));
  auto* g = performGroup(this);
  auto* l = new QGridLayout(g);
  rbEveryDay = new QRadioButton(QStringLiteral("Всеки ден"), g);
  rbWorkDays = new QRadioButton(QStringLiteral("От понеделник до петък"), g);
  rbEveryN = new QRadioButton(QStringLiteral("Всеки"), g);
  seDays = spin(1, 365, g);
  l->addWidget(rbEveryDay, 0, 0, 1, 3);
  l->addWidget(rbWorkDays, 1, 0, 1, 3);
  l->addWidget(rbEveryN, 2, 0);
  l->addWidget(seDays, 2, 1);
  l->addWidget(new QLabel(QStringLiteral("дена"), g), 2, 2);
  // The group keeps one choice checked at a time, so LoadValues needs to check only the wanted
  // button and the others clear themselves.
  auto* group = new QButtonGroup(this);
  group->addButton(rbEveryDay);
  group->addButton(rbWorkDays);
  group->addButton(rbEveryN);
  rbEveryDay->setChecked(true);
  // rbEveryN starts unchecked and sends no toggled signal here, so the first disabled state is set
  // by hand; the connection below keeps it right from then on.
  seDays->setEnabled(false);
  connect(rbEveryN, &QRadioButton::toggled, seDays, &QWidget::setEnabled);
}

// The weekly frame pairs a week interval with seven day boxes, whose clicks are coupled by the
// handler at the end.
TFrWeekScheduler::TFrWeekScheduler(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("FrWeekScheduler"));
  auto* g = performGroup(this);
  auto* l = new QGridLayout(g);
  l->addWidget(new QLabel(QStringLiteral("Всяка"), g), 0, 0);
  seWeeks = spin(1, 52, g);
  l->addWidget(seWeeks, 0, 1);
  l->addWidget(new QLabel(QStringLiteral("седмица"), g), 0, 2);
  l->addWidget(new QLabel(QStringLiteral("През дните:"), g), 1, 0, 1, 3);
  // The order must follow TSchedulerObj::OnWeekDay, where index 0 is Monday, because loading and
  // storing use the same index for both.
  const char* names[7] = {"Понеделник", "Вторник", "Сряда", "Четвъртък", "Петък", "Събота", "Неделя"};
  for (int i = 0; i < 7; ++i) {
    chDay[i] = new QCheckBox(QString::fromUtf8(names[i]), g);
    // Four boxes to a row below the first two rows: Thursday (i = 3) lands in row 2, column 3, and
    // Friday (i = 4) in row 3, column 0.
    l->addWidget(chDay[i], 2 + i / 4, i % 4);
  }
  // One weekday at a time: ticking one unticks the others.
  for (int i = 0; i < 7; ++i) {
    connect(chDay[i], &QCheckBox::toggled, this, [this, i](bool on) {
      // Unticking the others fires this handler again for each box that was on. Those calls arrive
      // with on = false and end here, which stops the recursion and also lets the user leave no
      // day ticked.
      if (!on)
        return;
      for (int j = 0; j < 7; ++j)
        if (j != i)
          chDay[j]->setChecked(false);
    });
  }
}

// The monthly frame offers either a fixed day of the month or a numbered weekday, and a set of
// months that applies to both.
TFrMonthScheduler::TFrMonthScheduler(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("FrMonthScheduler"));
  auto* g = performGroup(this);
  auto* l = new QGridLayout(g);
  rbDay = new QRadioButton(QStringLiteral("Ден"), g);
  seDay = spin(1, 31, g);
  rbOn = new QRadioButton(QStringLiteral("На"), g);
  cbNWeek = new QComboBox(g);
  // The index plus 1 is stored as OnNWeek. The last item therefore gives 5, which the month rule
  // also takes as the last such weekday of the month.
  cbNWeek->addItems({QStringLiteral("Първият/ата"), QStringLiteral("Вторият/ата"), QStringLiteral("Третият/ата"),
                     QStringLiteral("Четвъртият/ата"), QStringLiteral("Последният/ата")});
  cbDayOfWeek = new QComboBox(g);
  // The index plus 1 is stored as OnDayOfWeek and matches Qt's numbering, Monday = 1 to Sunday =
  // 7.
  cbDayOfWeek->addItems({QStringLiteral("Понеделник"), QStringLiteral("Вторник"), QStringLiteral("Сряда"),
                         QStringLiteral("Четвъртък"), QStringLiteral("Петък"), QStringLiteral("Събота"),
                         QStringLiteral("Неделя")});
  l->addWidget(rbDay, 0, 0);
  l->addWidget(seDay, 0, 1);
  l->addWidget(rbOn, 1, 0);
  l->addWidget(cbNWeek, 1, 1);
  l->addWidget(cbDayOfWeek, 1, 2);
  auto* months = new QGroupBox(QStringLiteral("През месеците"), g);
  auto* ml = new QGridLayout(months);
  const char* names[12] = {"Януари", "Февруари", "Март",     "Април",   "Май",      "Юни",
                           "Юли",    "Август",   "Септември", "Октомври", "Ноември", "Декември"};
  for (int i = 0; i < 12; ++i) {
    chMonth[i] = new QCheckBox(QString::fromUtf8(names[i]), months);
    // Ticked at first, in line with LoadFromXML, which reads an absent month as on.
    chMonth[i]->setChecked(true);
    ml->addWidget(chMonth[i], i / 4, i % 4);
  }
  l->addWidget(months, 2, 0, 1, 3);
  auto* group = new QButtonGroup(this);
  group->addButton(rbDay);
  group->addButton(rbOn);
  rbDay->setChecked(true);
  cbNWeek->setEnabled(false);
  cbDayOfWeek->setEnabled(false);
  connect(rbOn, &QRadioButton::toggled, cbNWeek, &QWidget::setEnabled);
  connect(rbOn, &QRadioButton::toggled, cbDayOfWeek, &QWidget::setEnabled);
}

// Creates all widgets first and connects them afterwards, then sets the visible frame and the
// enabled inputs once by hand.
TSchedulerForm::TSchedulerForm(QWidget* owner) : QDialog(owner)
{
  setWindowTitle(QStringLiteral("Плануване"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  grid->addWidget(new QLabel(QStringLiteral("Стартиране в"), this), 0, 0);
  dtpStartTime = new QTimeEdit(this);
  dtpStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  grid->addWidget(dtpStartTime, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Тип"), this), 0, 2);
  cbKind = new QComboBox(this);
  // The item order defines Kind: showKind, LoadValues and StoreValues all rely on 0, 1 and 2
  // meaning these items.
  cbKind->addItems({QStringLiteral("Дневен"), QStringLiteral("Седмичен"), QStringLiteral("Месечен")});
  grid->addWidget(cbKind, 0, 3);

  chLegal = new QCheckBox(QStringLiteral("Давност"), this);
  seLegalDay = spin(0, 999, this);
  seLegalHour = spin(0, 23, this);
  seLegalMin = spin(0, 59, this);
  auto* legal = new QHBoxLayout;
  legal->addWidget(chLegal);
  legal->addWidget(seLegalDay);
  legal->addWidget(new QLabel(QStringLiteral("дни"), this));
  legal->addWidget(seLegalHour);
  legal->addWidget(new QLabel(QStringLiteral("часа"), this));
  legal->addWidget(seLegalMin);
  legal->addWidget(new QLabel(QStringLiteral("мин."), this));
  grid->addLayout(legal, 1, 0, 1, 4);

  chLegalFrom = new QCheckBox(QStringLiteral("Валидно от"), this);
  dtpLegalFrom = new TQorDateTimePicker(QDate(), this);
  chLegalTo = new QCheckBox(QStringLiteral("Валидно до"), this);
  dtpLegalTo = new TQorDateTimePicker(QDate(), this);
  dtpLegalFrom->SetCaption(QStringLiteral("Валидно от"));
  dtpLegalTo->SetCaption(QStringLiteral("Валидно до"));
  for (TQorDateTimePicker* e : {dtpLegalFrom, dtpLegalTo}) {
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
  }
  grid->addWidget(chLegalFrom, 2, 0);
  grid->addWidget(dtpLegalFrom, 2, 1);
  grid->addWidget(chLegalTo, 2, 2);
  grid->addWidget(dtpLegalTo, 2, 3);

  pnlKind = new QWidget(this);
  // The frames share one vertical layout. A hidden widget takes no room in it, so the panel is
  // only as high as the frame being shown.
  auto* stack = new QVBoxLayout(pnlKind);
  stack->setContentsMargins(0, 0, 0, 0);
  FrDayScheduler = new TFrDayScheduler(pnlKind);
  FrWeekScheduler = new TFrWeekScheduler(pnlKind);
  FrMonthScheduler = new TFrMonthScheduler(pnlKind);
  stack->addWidget(FrDayScheduler);
  stack->addWidget(FrWeekScheduler);
  stack->addWidget(FrMonthScheduler);
  top->addWidget(pnlKind, 1);

  AddDialogButtons(this, top, this, QStringLiteral("Запис"), QStringLiteral("Отказ"), btnOK, btnCancel);

  connect(cbKind, &QComboBox::currentIndexChanged, this, &TSchedulerForm::showKind);
  for (QCheckBox* c : {chLegal, chLegalFrom, chLegalTo})
    connect(c, &QCheckBox::toggled, this, &TSchedulerForm::applyEnabling);
  // Filling the combo box selected item 0 before the signal was connected, so the first frame has
  // to be chosen explicitly. Without this call all three frames would appear together.
  showKind(0);
  applyEnabling();
  // Ties the dialog to its size hint: it follows the height of the chosen frame and the user
  // cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Only the input is blocked. StoreValues still reads the disabled fields, so a limit that is
// switched off keeps its numbers and dates.
void TSchedulerForm::applyEnabling()
{
  seLegalDay->setEnabled(chLegal->isChecked());
  seLegalHour->setEnabled(chLegal->isChecked());
  seLegalMin->setEnabled(chLegal->isChecked());
  dtpLegalFrom->setEnabled(chLegalFrom->isChecked());
  dtpLegalTo->setEnabled(chLegalTo->isChecked());
}

// A kind outside 0..2 hides all three frames.
void TSchedulerForm::showKind(int kind)
{
  FrDayScheduler->setVisible(kind == 0);
  FrWeekScheduler->setVisible(kind == 1);
  FrMonthScheduler->setVisible(kind == 2);
}

// Fills the common fields and then the frame of the schedule's own kind; the other two frames are
// left as they are.
void TSchedulerForm::LoadValues(const TSchedulerObj& v)
{
  // An unknown Kind selects no item (-1) instead of passing for a daily schedule.
  cbKind->setCurrentIndex(v.Kind >= 0 && v.Kind <= 2 ? v.Kind : -1);
  // The combo box signals only a changed index, so the frame is set directly as well.
  showKind(v.Kind);
  // StartTime is a fraction of a day: 0.75 gives 64800000 ms, shown as 18:00:00. Rounding absorbs
  // the inexact double, and the remainder turns a full day (1.0) into 00:00:00, since QTime has no
  // 24:00.
  dtpStartTime->setTime(QTime::fromMSecsSinceStartOfDay(int(std::llround(v.StartTime * 86400000.0)) % 86400000));
  chLegal->setChecked(v.Legal);
  seLegalDay->setValue(v.LegalDay);
  seLegalHour->setValue(v.LegalHour);
  seLegalMin->setValue(v.LegalMin);
  chLegalFrom->setChecked(v.LegalFrom);
  dtpLegalFrom->setDate(TSchedulerObj::DateOfDayNumber(v.LegalFromDate));
  chLegalTo->setChecked(v.LegalTo);
  dtpLegalTo->setDate(TSchedulerObj::DateOfDayNumber(v.LegalToDate));
  applyEnabling();
  switch (v.Kind) {
  case 0:
    (v.DayPerformTaskKind == 1   ? FrDayScheduler->rbWorkDays
     : v.DayPerformTaskKind == 2 ? FrDayScheduler->rbEveryN
                                 : FrDayScheduler->rbEveryDay)
        ->setChecked(true);
    // For the other daily rules the box keeps its own number; the schedule's OnDays is not shown,
    // and StoreValues does not overwrite it either.
    if (v.DayPerformTaskKind == 2)
      FrDayScheduler->seDays->setValue(v.OnDays);
    break;
  case 1:
    FrWeekScheduler->seWeeks->setValue(v.OnWeeks);
    // Set without the one-weekday rule, so a document's flags show as they are.
    for (int i = 0; i < 7; ++i) {
      const QSignalBlocker block(FrWeekScheduler->chDay[i]);
      FrWeekScheduler->chDay[i]->setChecked(v.OnWeekDay[i]);
    }
    break;
  case 2:
    if (v.MonthPerformTaskKind == 1) {
      FrMonthScheduler->rbOn->setChecked(true);
      // Stored numbers start at 1 and indexes at 0. A stored 0 becomes index -1, an empty choice,
      // and StoreValues turns that back into 0.
      FrMonthScheduler->cbNWeek->setCurrentIndex(v.OnNWeek - 1);
      FrMonthScheduler->cbDayOfWeek->setCurrentIndex(v.OnDayOfWeek - 1);
    } else {
      FrMonthScheduler->rbDay->setChecked(true);
      FrMonthScheduler->seDay->setValue(v.OnDay);
    }
    for (int i = 0; i < 12; ++i)
      FrMonthScheduler->chMonth[i]->setChecked(v.OnMonth[i]);
    break;
  default:
    break;
  }
}

// Overwrites the common fields and those of the chosen kind. Fields of the other kinds stay as
// they were in the object passed in.
void TSchedulerForm::StoreValues(TSchedulerObj& v) const
{
  v.Kind = cbKind->currentIndex();
  // The reverse of the loading step: 06:00:00 is 21600000 ms and gives 0.25.
  v.StartTime = dtpStartTime->time().msecsSinceStartOfDay() / 86400000.0;
  v.Legal = chLegal->isChecked();
  v.LegalDay = seLegalDay->value();
  v.LegalHour = seLegalHour->value();
  v.LegalMin = seLegalMin->value();
  v.LegalFrom = chLegalFrom->isChecked();
  v.LegalFromDate = TSchedulerObj::DayNumber(dtpLegalFrom->Date());
  v.LegalTo = chLegalTo->isChecked();
  v.LegalToDate = TSchedulerObj::DayNumber(dtpLegalTo->Date());
  switch (v.Kind) {
  case 0:
    if (FrDayScheduler->rbEveryDay->isChecked()) {
      v.DayPerformTaskKind = 0;
    } else if (FrDayScheduler->rbWorkDays->isChecked()) {
      v.DayPerformTaskKind = 1;
    } else {
      v.DayPerformTaskKind = 2;
      v.OnDays = FrDayScheduler->seDays->value();
    }
    break;
  case 1:
    // All seven flags are copied, so a schedule loaded with both Monday and Thursday keeps them
    // unless the user ticks a day.
    v.OnWeeks = FrWeekScheduler->seWeeks->value();
    for (int i = 0; i < 7; ++i)
      v.OnWeekDay[i] = FrWeekScheduler->chDay[i]->isChecked();
    break;
  case 2:
    // Only the fields of the chosen rule are written; the months below belong to both rules.
    if (FrMonthScheduler->rbDay->isChecked()) {
      v.MonthPerformTaskKind = 0;
      v.OnDay = FrMonthScheduler->seDay->value();
    } else {
      v.MonthPerformTaskKind = 1;
      v.OnNWeek = FrMonthScheduler->cbNWeek->currentIndex() + 1;
      v.OnDayOfWeek = FrMonthScheduler->cbDayOfWeek->currentIndex() + 1;
    }
    for (int i = 0; i < 12; ++i)
      v.OnMonth[i] = FrMonthScheduler->chMonth[i]->isChecked();
    break;
  default:
    break;
  }
}

// Lets the user edit the schedule in xml and returns true after OK. Malformed XML throws before
// the dialog is made. On cancel xml stays untouched, but this object already holds the loaded
// values.
bool TSchedulerObj::ChangeSettings(QString& xml)
{
  LoadFromXML(xml);
  TSchedulerForm form(QApplication::activeWindow());
  form.LoadValues(*this);
  if (form.exec() != QDialog::Accepted)
    return false;
  form.StoreValues(*this);
  // PrepareXML writes the attributes of the current Kind only, so changing a weekly schedule to a
  // daily one drops its weekdays from the text.
  xml = PrepareXML();
  return true;
}
