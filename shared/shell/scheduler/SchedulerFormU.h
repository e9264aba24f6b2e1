#pragma once
// TSchedulerForm ("Плануване"): the dialog over a schedule (SchedulerU.h).
// "Тип" shows one of three frames in the panel below it: FrDayScheduler,
// FrWeekScheduler, FrMonthScheduler. LoadValues shows a schedule's values,
// StoreValues takes them back (the chosen kind's frame only).

#include "corvex_global.h"

#include <QDialog>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class TQorDateTimePicker;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class TSchedulerObj;

class CORVEX_EXPORT TFrDayScheduler : public QWidget {
  Q_OBJECT
public:
  explicit TFrDayScheduler(QWidget* parent = nullptr);
  QRadioButton* rbEveryDay;
  QRadioButton* rbWorkDays;
  QRadioButton* rbEveryN;
  QSpinBox* seDays;
};

class CORVEX_EXPORT TFrWeekScheduler : public QWidget {
  Q_OBJECT
public:
  explicit TFrWeekScheduler(QWidget* parent = nullptr);
  QSpinBox* seWeeks;
  QCheckBox* chDay[7]; // Monday .. Sunday
};

class CORVEX_EXPORT TFrMonthScheduler : public QWidget {
  Q_OBJECT
public:
  explicit TFrMonthScheduler(QWidget* parent = nullptr);
  QRadioButton* rbDay;
  QSpinBox* seDay;
  QRadioButton* rbOn;
  QComboBox* cbNWeek;
  QComboBox* cbDayOfWeek;
  QCheckBox* chMonth[12]; // January .. December
};

class CORVEX_EXPORT TSchedulerForm : public QDialog {
  Q_OBJECT
public:
  explicit TSchedulerForm(QWidget* owner = nullptr);

  QTimeEdit* dtpStartTime;
  QComboBox* cbKind;
  QCheckBox* chLegal;
  QSpinBox* seLegalDay;
  QSpinBox* seLegalHour;
  QSpinBox* seLegalMin;
  QCheckBox* chLegalFrom;
  TQorDateTimePicker* dtpLegalFrom;
  QCheckBox* chLegalTo;
  TQorDateTimePicker* dtpLegalTo;
  QWidget* pnlKind;
  TFrDayScheduler* FrDayScheduler;
  TFrWeekScheduler* FrWeekScheduler;
  TFrMonthScheduler* FrMonthScheduler;
  QToolButton* btnOK;
  QToolButton* btnCancel;

  void LoadValues(const TSchedulerObj& values);
  // The dialog's values into values; OnDays keeps its value unless "Всеки" is chosen.
  void StoreValues(TSchedulerObj& values) const;

private:
  void applyEnabling();
  void showKind(int kind);
};
