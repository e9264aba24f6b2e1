#pragma once
// Tpotspr, "Описание на потребителски справки": the editor of the reports of
// one report group. The report list with its navigator, "Визуализация"
// (load, test run and result window; "Желаете ли да промените параметрите ?"
// after each result of a report with parameters), "Копиране на справка"
// (CopyReport), "Допълнително описание" and the floating "Настройки" button
// (the output settings through the editor page hooks), "Описание" and the
// nine tabs: "Полета", "Условия", "Групиране", "Таблици", "Параметри",
// "Сортировка", "Сортировка групи", "Фиксирани таблици" (the page of the
// hooks) and "Междинни резултати".
//
// Every tab is the legacy grid over a view of the data module with the
// Bulgarian words of the codes (lookup columns vn, suman, newn, typ, tipn,
// usln, nn; labels sprfn, sprfn1, sprgfn, Sprgfdl; tn, formn), its own key
// commands off; leaving a grid posts its edit. Yes/no cells flip on a
// double click and take N/n/Н/н (1) and D/d/Д/д (2). The chooser cells, the
// formula cells, the condition values and the "Избор" commands open their
// windows through Dialogs, which tests replace.
//
// Life: ShowModal opens the definition tables for the call's group and
// makes the context's ReportNumber current. It shows nothing when the
// tables cannot be opened (no group, no browsing source) and shows
// "Не могат да бъдат създадени таблиците по справките!" with
// "Изпълението не може да продължи!" when the call could not create them.
// Closing leaves the current report in ReportNumber, drops the work table of
// every report of the group (errors swallowed), closes the definition tables
// and keeps the window's state
// under FormPositionsName and OperatorNumber unless the call has an output kind.

#include "vaziruv_global.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DataSource;
class MemDataSet;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class SqlTableDataSet;
class TDmM;
class TFixedTablesPage;
class TQorDBNavigator;
class TSprDescription;
class TUStatusBarSec;
class Tmemof;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

// The windows the editor opens for its cells and commands.
struct TpotsprDialogs {
  // The field chooser over the list; true on OK with the chosen row current.
  std::function<bool(MemDataSet& list)> chooseField;
  std::function<bool(QDateTime& value)> chooseDate;
  // The value chooser ("Избор на стойност"); the chosen text.
  std::function<bool(DataSet& values, QString& chosen)> chooseValue;
  // The multiple choice: lines "number=caption"; chosen in and out.
  std::function<bool(const QString& caption, const QString& allCaption, const QString& chosenCaption,
                     const QStringList& all, QStringList& chosen)>
      chooseSet;
  // The formula window, modal; true on OK.
  std::function<bool(Tmemof& window)> editFormula;
};

class VAZIRUV_EXPORT Tpotspr : public QDialog {
  Q_OBJECT
public:
  Tpotspr(TDmM& dm, QWidget* owner = nullptr);
  ~Tpotspr() override;

  TpotsprDialogs Dialogs;

  QLabel* Label1;
  QPushButton* bitbtn1;      // "Изход"
  Legacy::TQorDBGrid* DBGrid1; // the reports
  TQorDBNavigator* DBNavigator1;
  QPushButton* button3;      // "Визуализация"
  QPushButton* button1;      // "Копиране на справка"
  QMenu* SprMenu;
  QToolButton* SB;           // the floating "Настройки"
  QPushButton* Button6;      // "Описание"
  QTabWidget* PageControl1;
  QCheckBox* CBMRBorders;    // "Подчертани"
  QToolButton* RefreshButton; // "Опресняване на полетата"
  QMenu* VisibleMenu;        // the "Видимо" column's popup
  QMenu* ChoisePM;           // "Избор" of the group-by and table tabs
  Legacy::TStoreForm* StoreForm1;

  // The grid of a tab (0 "Полета" ... 8 "Междинни резултати"; null for the fixed tab).
  Legacy::TQorDBGrid* TabGrid(int tab) const;
  DataSet* TabView(int tab) const;

  // Opens the tables (false when that failed) and builds the tabs.
  bool Activate();
  // Activate, the check of the call's tables, exec.
  int ShowModal();

  // The commands.
  void Preview();
  void CopyCurrentReport();
  void OutputSettings();
  void ApplyDescription();
  void RefreshFields();
  void ChooseVisibleFields();
  void ChooseGroupFields();
  void ChooseTableColumns();
  // The ellipsis of the focused cell of a tab's grid.
  void EditButton(int tab);
  // The yes/no cell at the tab grid's current column: a double click / a key.
  void FlipYesNo(int tab);
  bool YesNoKey(int tab, QChar key);
  int CurrentReport() const;

  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Tab;
  void buildWindow();
  void buildTabs();
  void addDisplayFields();
  void reportChanged();
  // The keyboard on the report list's name cell of its current row.
  void focusReportName();
  void chooseFieldInto(int tab, const QString& column, int kind);
  void editFormula(int tab);
  void editConditionValue();
  TSprDescription& description();
  QString yesNoField(int tab) const;
  void closeWork();

  TDmM& dm_;
  bool opened_ = false;
  bool closed_ = false;
  std::vector<std::unique_ptr<Tab>> tabs_;
  std::unique_ptr<DataSource> sprSource_;
  std::unique_ptr<MemDataSet> yesNo_, fieldTypes_, columnKinds_, conditions_;
  std::unique_ptr<TFixedTablesPage> fixedPage_;
  std::unique_ptr<TSprDescription> description_;
  std::unique_ptr<DataSet> calculated_;
  int descriptionReport_ = 0;
  int lastReport_ = -1;
};

// The editor road of the entry: the window over the module, modal.
VAZIRUV_EXPORT void ShowReportEditor(TDmM& dm);
