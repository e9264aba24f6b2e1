#pragma once
// The user reports ("Потребителски справки", TVaziruv): the main program
// picks which data a report of the user-reports library Vaziruv sees. It lists
// the reports of one report group (the report table "spr" of the company
// database, which belongs to Vaziruv: missing, the list is empty) and hands
// the chosen report a memory table with the rows to report on through
// Potrebitelski_vaziruv of the Vaziruv library the main window holds.
//
// Two modes: from the main menu (ShowUserReports) the user picks the group
// and may narrow the rows by period ("От дата", "До дата") and person
// ("Лице"); from a declaration form (ShowVaziruvFor) the group is fixed and
// the rows are exactly those of the form's data set. Groups: 1 "Декларация
// 1" (DravoBasic), 2 "Декларация 3" (Declr3), 3 "Декларация 6" (Declr6, no
// person filter), 4 "Регистрация на договори" (RegDog, by send date), 5 "По
// наредбата за обезщетенията" (Compens with CompensExp), 6 "Декларация 1 -
// 2015" (Declr1_2015). Filters are bound values; a period is compared as
// year * 100 + month.

#include "SqlDataSet.h"

#include <QDate>
#include <QDialog>
#include <QGroupBox>

#include <memory>

class DataSetTableModel;
class MemDataSet;
class QCheckBox;
class QComboBox;
class TQorDateTimePicker;
class QToolButton;
class TQorDBNavigator;
class TUStatusBarSec;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TQorEdit;
class TStoreForm;
} // namespace Legacy

// The period and person filter of a group in the main-menu mode.
struct UserReportFilter {
  bool fromOn = false;
  QDate from;
  bool toOn = false;
  QDate to;
  bool personOn = false;
  QString personId;
  QString personName;
};

// The "where ..." text (empty without conditions) and its bound values of
// the group's rows.
struct UserReportWhere {
  QString text;
  QVariantList values;
};
UserReportWhere UserReportCondition(int group, const UserReportFilter& filter, bool withPerson);

// The statement of the group's rows with the filter ("select * from ..."); empty for an unknown group.
QString UserReportRowsSql(int group);

// Binds the values of Where to DataSet as :v0, :v1, ... and returns Where's
// text with those names in place of its question marks.
QString BindUserReportWhere(SqlDataSet& dataSet, const UserReportWhere& where);

// Copies every field (name, type, visibility, label, size of a text) and
// every row of Source into Target (closed, without fields; opened here). The
// source's current row is kept.
void CopyReportSource(DataSet& source, MemDataSet& target);

// The period and person filter of the user-reports and the operator-reports
// windows (" Филтри "): "От дата" and "До дата" with their dates, each date
// enabled while its box is ticked, and "Лице" with the read-only chooser over
// Persons, disabled (the window enables it). PeriodChanged follows a tick or
// a date of the period.
class TUserReportFilterBox : public QGroupBox {
  Q_OBJECT
public:
  TUserReportFilterBox(DataSet& persons, QWidget* parent);

  QCheckBox* CheckBoxFrom = nullptr;
  TQorDateTimePicker* DateFrom = nullptr;
  QCheckBox* CheckBoxTo = nullptr;
  TQorDateTimePicker* DateTo = nullptr;
  QCheckBox* CheckBoxPerson = nullptr;
  Legacy::TQorEdit* QorEdit1 = nullptr;

  // The period of the boxes; the person is the window's own.
  UserReportFilter period() const;

signals:
  void periodChanged();
};

class TVaziruv : public QDialog {
  Q_OBJECT
public:
  // Filters: the main-menu mode (both group boxes shown).
  explicit TVaziruv(bool filters, QWidget* parent = nullptr);
  ~TVaziruv() override;

  SqlDataSet PomSpr; // the report list of the group (spr, name)
  SqlDataSet qryPpl; // the persons of the group for the chooser
  DataSetTableModel* model = nullptr;
  Legacy::TQorDBGrid* QorDBGrid1 = nullptr;
  QToolButton* SpeedButton3 = nullptr; // "Справка"
  QToolButton* SpeedButton1 = nullptr; // "Редакция"
  QToolButton* SpeedButton2 = nullptr; // "Изход"
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  TQorDBNavigator* DBNavigator1 = nullptr;
  QGroupBox* GroupBox1 = nullptr; // " Справка по "
  QComboBox* ComboBox1 = nullptr;
  TUserReportFilterBox* GroupBox2 = nullptr; // " Филтри "
  QCheckBox* CheckBoxFrom = nullptr;
  TQorDateTimePicker* DateFrom = nullptr;
  QCheckBox* CheckBoxTo = nullptr;
  TQorDateTimePicker* DateTo = nullptr;
  QCheckBox* CheckBoxPerson = nullptr;
  Legacy::TQorEdit* QorEdit1 = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;
  Legacy::TStoreForm* StoreForm1 = nullptr;

  int group() const { return group_; }
  // Selects the group's item and runs the group change.
  void SelectGroup(int group);
  // The group change: the report list of the group, the chooser cleared.
  void GroupChanged();
  // The person list of the group (when "Лице" is ticked).
  void RefreshPersons();
  // Chooses a person (identifier and name) as a pick in the chooser does.
  void ChoosePerson(const QString& id, const QString& name);
  UserReportFilter filter() const;
  // Reopens the report list with the group (an error leaves it empty).
  void OpenReportList(int group);
  // The rows of the ShowVaziruvFor mode (nullptr in the main-menu mode).
  DataSet* source = nullptr;
  // Runs (RunAtOnce) or edits the current report.
  void RunReport(bool runAtOnce);
  void LoadLayout();
  void SaveLayout();

private:
  int group_ = 0;
  QString personId_;
  QString personName_;
};

// "Справки" of a declaration form: the reports of the group over Rows.
void ShowVaziruvFor(int group, DataSet& rows);
// The main-menu command "Потребителски справки".
void ShowUserReports();
