#pragma once
// The small modal windows with which the report-definition editor writes
// formulas:
//   TChop    "Резервирани думи": the reserved words with their Bulgarian
//            explanation; the chosen word after "Избор", a double click or
//            Ctrl+Enter, empty after "Отказ" or Esc (Tag selects the list,
//            FormulaWords.h)
//   TTrans   "Преведеният текст е": the Bulgarian reading of a formula and
//            its "Тест" ("Резултатът е: ..." as information; an error in an
//            error box with its own message, the window stays open)
//   Tchpols  "Избор от полета": picks a field of a list and gives its
//            reference (FieldReferenceText), or for an opener's own data set
//            the current row; "Промяна на параметри за визуализация" then
//            asks the length and alignment of the suffix
//   TFuncVar "Променливи": length (digits only, required) and alignment
//   Tmemof   the formula window: a memo with the popup "Полета", "Полета от
//            предишен ред", "Резервирани думи", "Превод"; Ctrl+Enter
//            confirms, Esc cancels. The opener sets the caption, Tag (4 a
//            report field's formula, -1 a table column's, 0 none), the text
//            mode and the field list through ChooserList.

#include "FormulaWords.h"
#include "vaziruv_global.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataSet;
class DataSource;
class MemDataSet;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TFindFirstNext;
class TQorDBGrid;
class TQorDBNavigator;
class TUStatusBarSec;

class VAZIRUV_EXPORT TChop : public QDialog {
  Q_OBJECT
public:
  explicit TChop(QWidget* owner = nullptr);
  ~TChop() override;
  int Tag = 0;
  TQorDBGrid* Grid;
  TQorDBNavigator* Navigator;
  TUStatusBarSec* StatusBar;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  MemDataSet& Words() { return *opp_; }
  // The eng of the current row after OK; empty otherwise.
  QString Chosen() const;
  // Fills the list for Tag (also done each time the window is shown).
  void FillList();

protected:
  void showEvent(QShowEvent* event) override;

private:
  std::unique_ptr<MemDataSet> opp_;
  std::unique_ptr<DataSource> source_;
};

class VAZIRUV_EXPORT TTrans : public QDialog {
  Q_OBJECT
public:
  explicit TTrans(QWidget* owner = nullptr);
  TFormulaTranslator Translator;
  QPlainTextEdit* Memo;
  QPushButton* btnTest;
  QPushButton* btnExit;
  // The formula: its lines for the test and its translation in the memo.
  void SetFormula(const QStringList& lines);
  // "Тест".
  void Test();

private:
  QStringList formula_;
};

class VAZIRUV_EXPORT TFuncVar : public QDialog {
  Q_OBJECT
public:
  explicit TFuncVar(QWidget* owner = nullptr);
  QLineEdit* LengthEdit;
  QRadioButton* Alignment[3];
  QPushButton* btnOk;
  QPushButton* btnCancel;
  void SetLength(const QString& length);
  void SetAlignment(int alignment);
  QString Length() const;
  int AlignmentIndex() const;
  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class VAZIRUV_EXPORT Tchpols : public QDialog {
  Q_OBJECT
public:
  // The suffix starts as ",length,alignment".
  Tchpols(QWidget* owner, int length, int alignment);
  ~Tchpols() override;
  TQorDBGrid* Grid;
  TFindFirstNext* FindBar;
  TQorDBNavigator* Navigator;
  TUStatusBarSec* StatusBar;
  QCheckBox* ChangeParams;
  QPushButton* btnOk;
  QPushButton* btnCancel;

  // The rows offered: the field list (sprf, name, tn, f) or the opener's own.
  void SetDataSet(DataSet* rows, bool fieldList = true);
  // Shows "Промяна на параметри за визуализация".
  void ShowChangeParams(bool on);
  bool PreviousRow = false;
  bool TextMode = false;
  // In: ConditionWordsTag asks for the plain name. Out: the chosen sprf (0 when none).
  int Tag = 0;
  QString ChosenText;
  int ChosenF = 0;
  QString Suffix;
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  DataSet* rows_ = nullptr;
  bool fieldList_ = true;
  std::unique_ptr<DataSource> source_;
};

class VAZIRUV_EXPORT Tmemof : public QDialog {
  Q_OBJECT
public:
  explicit Tmemof(QWidget* owner = nullptr);
  QPlainTextEdit* Memo;
  QMenu* PM;
  QAction* N1; // "Полета"
  QAction* N4; // "Полета от предишен ред"
  QAction* N2; // "Резервирани думи"
  QAction* N3; // "Превод"
  QPushButton* btnOk;
  QPushButton* btnCancel;
  int Tag = 0;
  bool TextMode = false;
  // Fills the field list of the given kind for "Полета" (the editor's).
  std::function<void(int kind, MemDataSet& list)> ChooserList;
  // The report whose fields the translator names.
  std::function<void(TFormulaTranslator& translator)> FillDictionary;
  // The windows the popup opens; tests put their own answers here.
  std::function<QString(MemDataSet& list, bool previousRow)> ChooseField;
  std::function<QString()> ChooseWord;

  void SetText(const QString& text);
  QString Text() const;
  // Inserts at the cursor.
  void Insert(const QString& text);
  void InsertField(bool previousRow);
  void InsertReservedWord();
  void Translate();

protected:
  void showEvent(QShowEvent* event) override;
};
