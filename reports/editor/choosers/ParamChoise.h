#pragma once
// The run-time parameter window TParamChoise ("Избор на параметри", "Избор",
// "Отказ"): one numbered row per parameter, caption "n. label" at left 9 and
// top n-1 × 61 + 18, the value edit 18 pixels lower, a chooser button at the
// right and a separator line. The button of a row opens its chooser: the
// date dialog (a row without a value source), the value chooser over the
// row's table of values, or its set chooser (the chosen captions written
// into the edit separated by ","); cancelling a chooser leaves the edit.
//
// The two small choosers it uses: ChooseDate ("Избор на дата", "Ok",
// "Отказ", on the one date form) returns the date without time; Tchst
// ("Избор на стойност") returns the first column of the chosen row, empty
// after cancel or over no rows.
//
// ShowParamChoise is the parameter prompt of a report run (ReportParams.h).

#include "ReportParams.h"
#include "vaziruv_global.h"

#include <QDateTime>
#include <QDialog>

#include <memory>
#include <vector>

class DataSet;
class DataSource;
class MemDataSet;
class TFindFirstNext;
class TQorDBGrid;
class TQorDBNavigator;
class TUStatusBarSec;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QToolButton;
class QFrame;
class TSetChoise;
namespace Legacy {
class TStoreForm;
}

// Shows the date dialog at value; true on OK with value the chosen day at 00:00.
VAZIRUV_EXPORT bool ChooseDate(QWidget* owner, QDateTime& value);

// The value chooser: the read-only grid over the values, the find bar
// above it, the status bar with the record counts and the navigator
// (first, prior, next, last); a double click, Ctrl+Enter or "Ok" confirm.
class VAZIRUV_EXPORT Tchst : public QDialog {
  Q_OBJECT
public:
  Tchst(QWidget* owner, DataSet* values);
  ~Tchst() override;
  TQorDBGrid* Grid;
  TFindFirstNext* FindBar;
  TQorDBNavigator* Navigator;
  TUStatusBarSec* StatusBar;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  // The first column of the current row after OK; empty otherwise.
  QString ChosenText() const;

private:
  DataSet* values_;
  std::unique_ptr<DataSource> source_;
};

class VAZIRUV_EXPORT TParamChoise : public QDialog {
  Q_OBJECT
public:
  explicit TParamChoise(QWidget* owner = nullptr);
  ~TParamChoise() override;

  QPushButton* btnOk;
  QPushButton* btnCancel;
  // Keeps the window's place and size (ShowParamChoise loads and saves it).
  Legacy::TStoreForm* StoreForm1;

  // A row; the window owns the values table and the set chooser given.
  void AddItem(const QString& caption, const QString& value, std::unique_ptr<MemDataSet> values = nullptr,
               TSetChoise* set = nullptr);
  int Count() const { return int(rows_.size()); }
  QLabel* Caption(int row) const;
  QLineEdit* ValueEdit(int row) const;
  QToolButton* ChooserButton(int row) const;
  // What the row's button does.
  void Choose(int row);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  struct Row;
  void placeRows();
  QScrollArea* box_;
  QWidget* inner_;
  std::vector<std::unique_ptr<Row>> rows_;
};

// The prompt of ReportParams.h through the window; true on "Избор".
VAZIRUV_EXPORT bool ShowParamChoise(std::vector<TParamPromptRow>& rows);
