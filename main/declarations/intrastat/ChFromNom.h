#pragma once
// TChFromNom: the type-to-filter picker of a code from a nomenclature for a
// cell of a grid. ChooseFromNom opens it at the grid's current cell
// (below it, or above it when it would leave the desktop; kept inside the
// desktop's width), borderless and modeless, with a group box whose caption
// is the filter text and a read-only grid over the list (the columns named in
// Columns, each followed by ";", or every field of the list).
//
// The filter: the text trimmed, upper-cased, runs of blanks made one and
// split into words; a list row passes when every word occurs in the row's
// text (each column's upper-cased text preceded by a blank); an empty text
// passes every row. Keys: a printable character extends the filter text,
// Backspace shortens it (an empty text switches the filter off), Enter or a
// double click picks, Esc cancels.
//
// Pick: with list rows, the current row's ListKeyField value goes into
// TargetField of the grid's current row, which is posted when the picker put
// it into edit. Cancel (Esc, or the picker losing the focus without a pick):
// the row's edit is cancelled when the picker started it or the target had
// no rows. Either way the list's filter is switched off and its own filter
// handler restored, and the picker frees itself.

#include <QPointer>
#include <QWidget>

#include <functional>

class DataSet;
class MemDataSet;
class QGroupBox;
namespace Legacy {
class TQorDBGrid;
}

class TChFromNom : public QWidget {
  Q_OBJECT
public:
  TChFromNom(Legacy::TQorDBGrid* grid, const QString& targetField, MemDataSet* list, const QString& columns,
             const QString& filterText, const QString& listKeyField);
  ~TChFromNom() override;

  QGroupBox* GroupBox1 = nullptr;
  Legacy::TQorDBGrid* DBGrid1 = nullptr;

  QString filterText() const { return filterText_; }
  void setFilterText(const QString& text);
  // Places the picker at a cell rectangle (screen coordinates) inside the desktop.
  void placeAt(const QRect& cell, const QRect& desktop);
  void Pick();
  void Cancel();
  // Whether the list row the cursor is on passes the filter text.
  bool rowPasses() const;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void finish();
  QPointer<Legacy::TQorDBGrid> grid_;
  DataSet* target_ = nullptr;
  QString targetField_;
  MemDataSet* list_ = nullptr;
  QString listKeyField_;
  QString filterText_;
  QStringList words_;
  std::function<bool(DataSet&)> oldFilter_;
  bool startedEdit_ = false;
  bool targetWasEmpty_ = false;
  bool done_ = false;
};

// Opens the picker over the grid's current cell; nothing for Key Esc,
// Backspace, Tab or line feed (then null). Key: the first character of the
// filter (none: a null QChar; Enter starts with an empty filter).
TChFromNom* ChooseFromNom(Legacy::TQorDBGrid* grid, const QString& targetField, MemDataSet* list,
                          const QString& columns, QChar key, const QString& listKeyField);
