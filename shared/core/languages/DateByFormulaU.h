#pragma once
// Date by formula: a date described relative to today or to a given date
// (last day of the previous month, first of January next year ...), kept as
// one XML element "DateByFormula", evaluated by GetDateByFormula and edited in
// the dialog TDateByFormula (ShowDateByFormulaForm).
//
// The XML is read and written only in TObjDateByFormula::LoadDateByFormulaByXML
// and TObjDateByFormula::CreateXMLForDateByFormula.

#include "corvex_global.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// The formula; made for one load, edit or evaluation.
class CORVEX_EXPORT TObjDateByFormula {
public:
  enum DayOperation { doOffset = 0, doConstant = 1, doLastOfMonth = 2 };
  enum PartOperation { poOffset = 0, poConstant = 1 };

  bool Deactivate = false;
  bool SystemDate = true;
  int DayOperation = 0;
  int DayValue = 0;
  int MonthOperation = 0;
  int MonthValue = 0;
  int YearOperation = 0;
  int YearValue = 0;

  // False for an empty text or another root than "DateByFormula"; missing
  // attributes take their defaults. Text that is not well-formed XML (or an
  // attribute that does not convert) raises EQorException.
  bool LoadDateByFormulaByXML(const QString& text);
  QString CreateXMLForDateByFormula() const;
  // Evaluates the formula from today (system date) or from Given. An
  // impossible date (29 February in a constant year that is no leap year, a
  // month outside 1..12, a constant day below 1) raises EQorException.
  QDateTime CalcDateByformula(const QDateTime& given) const;
  // The same with "today" given by the caller.
  QDateTime CalcDateByformula(const QDateTime& given, const QDate& today) const;
};

// True and Date := the evaluated date when the formula loads and is not
// deactivated; otherwise false and Date unchanged. Date is the given date of
// a formula that does not start from today.
CORVEX_EXPORT bool GetDateByFormula(const QString& formula, QDateTime& date);
// The same with "today" given by the caller.
CORVEX_EXPORT bool GetDateByFormula(const QString& formula, QDateTime& date, const QDate& today);

// The end of a day: that date at 23:59:59.999, in the zone kind given (a
// wall-clock value stays one).
CORVEX_EXPORT QDateTime EndOfTheDay(const QDate& date, Qt::TimeSpec zoneKind = Qt::LocalTime);

// The dialog "Дата по формула" over one formula.
class CORVEX_EXPORT TDateByFormula : public QDialog {
  Q_OBJECT
public:
  explicit TDateByFormula(QWidget* parent = nullptr);

  // Puts the formula's values into the controls.
  void SetFormula(const TObjDateByFormula& formula);
  // The formula as the controls hold it.
  TObjDateByFormula Formula() const;

  void FormShow();
  void chbDeactivateClick();
  void TntComboBox1Change();
  void TntComboBox4Change();
  void SetComponentsEnableProperty();

  QCheckBox* chbDeactivate;
  QRadioButton* TntRadioButton1;
  QRadioButton* TntRadioButton2;
  QComboBox* TntComboBox1;
  QSpinBox* SpinEdit1;
  QComboBox* TntComboBox4;
  QSpinBox* SpinEdit4;
  QComboBox* TntComboBox5;
  QSpinBox* SpinEdit5;
  QLabel* DayValueLabel;

protected:
  void showEvent(QShowEvent* event) override;
};

// Runs the dialog modally over Formula: true and the new formula text after
// "Запис", false (Formula untouched) otherwise.
CORVEX_EXPORT bool ShowDateByFormulaForm(QString& formula, QWidget* parent = nullptr);
