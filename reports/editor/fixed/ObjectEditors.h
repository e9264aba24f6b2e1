#pragma once
// The editors of a fixed table's calculated objects.
//
// TMemoEd: the list of the objects with their values, in list mode
// ("Списък на обектите", "Изход") or as the editor of one fixed-table cell
// (the caller's caption, the edit "Стойност" with the cell text, OK and
// "Отказ"). Its commands add, edit, copy and delete objects and compute
// their values by a run of the report without its fixed table; a
// double-click in cell mode puts "(name)" into the cell text.
//
// TObjCreate ("Създаване на обект"): one object, as an expression or as an
// aggregate function over a field with a condition; the whole text is
// built live and parsed on OK (parse errors keep the window open), a taken
// name is refused and a new name is carried into the objects that refer to
// the old one.

#include "ObjectEditing.h"
#include "vaziruv_global.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class DataSet;
class DataSource;
class Field;
class MemDataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class TFindFirstNext;
class TQorDBGrid;
class TSprDescription;
class TUStatusBarSec;
namespace Legacy {
class TStoreForm;
}

// What the object editors need of the report they work for.
struct VAZIRUV_EXPORT TObjectEditContext {
  // The report's description (its fields feed the field choosers); may be null.
  const TSprDescription* description = nullptr;
  // Runs the report once without its fixed table; its result table (owned
  // by the caller, alive until the next run) or null when it did not run.
  std::function<DataSet*()> runReport;
  // The distinct values of a field of the report's source, for "Избор на стойности".
  std::function<std::unique_ptr<MemDataSet>(const QString& field)> distinctValues;
  // The reserved-word chooser: the chosen word, empty after cancel.
  std::function<QString(QWidget* owner, bool conditionList)> reservedWord;
};

// An error of the editors in a box: the message of the library's own
// errors, the general error box for any other.
VAZIRUV_EXPORT void ShowEditorError(const std::exception& e);

// The reserved-word chooser the editors use unless a context gives one
// (the definition editor installs its own).
VAZIRUV_EXPORT std::function<QString(QWidget*, bool)>& ReservedWordChooserHook();

// The field list of a report for the field choosers: "Поле" (the name) and
// "Етикет" (the display label); the table columns too when the report has any.
VAZIRUV_EXPORT std::unique_ptr<MemDataSet> ReportFieldList(const TSprDescription* description);

// The distinct non-null values of a field of data, as texts in their order,
// in a one-column list named after the field (the distinct-value chooser's rows).
VAZIRUV_EXPORT std::unique_ptr<MemDataSet> DistinctValueList(const DataSet& data, const Field& field);

class VAZIRUV_EXPORT TObjCreate : public QDialog {
  Q_OBJECT
public:
  // object null: a new object.
  TObjCreate(QWidget* owner, TSingleObject* object, TListOfObjects* objects, TObjectEditContext context = {});
  ~TObjCreate() override;

  QLineEdit* NameEdit;            // "Име на обекта"
  QToolButton* ExpressionPage;    // "Обекта е израз"
  QToolButton* AggregatePage;     // "Обекта е агрегатна функция"
  QPlainTextEdit* Expression;     // "Израз"
  QComboBox* Function;            // "Тип на агрегатната функиця"
  QLineEdit* FieldEdit;           // "Поле", read-only
  QToolButton* FieldButton;
  QPlainTextEdit* Condition;      // "Условие"
  QPlainTextEdit* WholeText;      // "Пълен вид на израза"
  QPushButton* OkButton;
  QPushButton* ExitButton;        // "Изход"
  QStatusBar* StatusBar;
  QMenu* ExpressionMenu;          // "Резервирани думи", "Съществуващи обекти"
  QMenu* ConditionMenu;           // "Полета", "Избор на стойности", "Резервирани думи"

  bool IsExpressionPage() const;
  void SetExpressionPage(bool on);
  TObjectText Text() const;
  // Runs the OK rules; true when the window closed with OK.
  bool Confirm();
  // The chooser commands (also behind the menus and the field button).
  void ChooseField();          // the button beside "Поле"
  void InsertFieldName();      // "Полета"
  void InsertValue();          // "Избор на стойности"
  void InsertReservedWord(bool conditionList);
  void AppendExistingObject(); // "Съществуващи обекти"
  // The word before the caret of the condition memo.
  QString WordBeforeCaret() const;

private:
  void CalculateExpression();
  QString chooseFieldName(const QString& positionOn);
  TSingleObject* object_;
  TListOfObjects* objects_;
  TObjectEditContext context_;
  Legacy::TStoreForm* store_;
};

class VAZIRUV_EXPORT TMemoEd : public QDialog {
  Q_OBJECT
public:
  TMemoEd(QWidget* owner, bool textColumn, bool cellMode, const QString& cellText, TListOfObjects* objects,
          TObjectEditContext context = {});
  ~TMemoEd() override;

  // The list shown to choose an object: OK visible, "Отказ", a double-click confirms.
  void SetChooseMode();

  MemDataSet* Mem() const { return mem_.get(); }
  TQorDBGrid* Grid;
  TFindFirstNext* FindBar;
  TUStatusBarSec* RecordCount;
  QToolButton* AddButton;       // "Добавяне на нов обект"
  QToolButton* EditButton;      // "Редакция на обект"
  QToolButton* CopyButton;      // "Копиране на обект"
  QToolButton* DeleteButton;    // "Изтриване на обект"
  QToolButton* EvalAllButton;   // "Изчисли стойноста на всички обекти"
  QToolButton* EvalCurrentButton; // "Изчисли стойноста на текущия обект"
  QToolButton* InWordsButton;   // the in-words object
  QLineEdit* ValueEdit;         // "Стойност" (cell mode)
  QPushButton* OkButton;
  QPushButton* CancelButton;    // "Изход" in list mode, else "Отказ"
  QMenu* GridMenu;              // "Словом"

  // The name of the current row's object (empty without rows).
  QString CurrentName() const;
  bool GoToObject(const QString& name);

  void AddObject();
  void EditObject();
  void CopyObject();
  void DeleteObject();
  void EvaluateAll();
  void EvaluateCurrent();
  void InsertInWords();
  // A double-click on the grid.
  void ChooseCurrent();

private:
  void Refill();
  void WriteValues();
  DataSet* run();
  void updateButtons();
  void insertAtCaret(const QString& text);
  bool textColumn_;
  bool cellMode_;
  bool chooseMode_ = false;
  TListOfObjects* objects_;
  TObjectEditContext context_;
  std::unique_ptr<MemDataSet> mem_;
  std::unique_ptr<DataSource> source_;
  Legacy::TStoreForm* store_;
};
