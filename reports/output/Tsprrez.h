#pragma once
// Tsprrez: the result window of a user report that has just run. The rows
// of the description's result table are shown in the legacy grid and
// delivered in the kind chosen in the kind list ("Справка", "Редактор",
// "MS EXCEL", "Бланка", "Макетиран EXCEL ", "Текстов файл", "Макетирана
// бланка", "Непрекъснат печат", "OpenOffice Calc") by the button "Справка".
//
// Prepare: caption "<report>, <title>"; the top and bottom text boxes from
// the call's TopText/DownText (else the report's own texts) with the codes
// @0@ caption, @1@ firm, @2@ today, @3@ operator, @4@ from date, @5@ to
// date, @6@ the chosen parameter values, each replaced at its first
// occurrence in a line; the Tunes NullRow and NullColumn (only when present
// and false) drop the rows whose visible numbers are all zero and hide the
// columns without any value; the first field is hidden and labelled "N".
//
// Delivery: with marked rows or a block in the grid only those rows are
// delivered (the grid's row buffer), the description's totals flag off
// meanwhile; otherwise the result table. The continuous print always takes
// the result table. Kinds delivered by the folders above go through
// ResultKindHooks.h.
//
// A direct output (the call's output kind set): the kind of the call is
// delivered at once, the window shows only until its first paint and its
// stored state is neither read nor written. Enter on a row opens the
// one-record view (one row per visible field: type F/I/S/D, label, text);
// Esc closes it.
#include "vaziruv_global.h"

#include "ResultKindHooks.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class DataSet;
class DataSource;
class MemDataSet;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QTextEdit;
class QTimer;
class QToolButton;
class QWidget;
class TQorDBNavigator;
class TSprDescription;
class TUStatusBarSec;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

// The codes of the text boxes: each line gets the first occurrence of each
// "@<d>@" (d 0..6) replaced by values[d].
VAZIRUV_EXPORT void ReplaceTextCodes(QStringList& lines, const QStringList& values);
// Deletes every row whose visible numeric cells are all zero (floats after
// rounding to their display format); rows without visible numeric cells stay.
VAZIRUV_EXPORT void DeleteNullRows(DataSet& table);
// Hides every visible column without a non-blank text, a non-zero number or
// a non-null value.
VAZIRUV_EXPORT void HideNullColumns(DataSet& table);
// The one-record table: type, name, value, dformat; one row per visible field
// of the source's current row.
VAZIRUV_EXPORT void FillOneRecordTable(DataSet& source, MemDataSet& out);

class VAZIRUV_EXPORT Tsprrez : public QDialog {
  Q_OBJECT
public:
  enum Kind {
    KindReport = 0,
    KindEditor,
    KindExcel,
    KindPayslips,
    KindModelledExcel,
    KindTextFile,
    KindModelledBlank,
    KindContinuous,
    KindCalc
  };

  // The description (not owned) must outlive the window. oneRecordView: the
  // window is the one-record view of another (no store, no Enter).
  explicit Tsprrez(TSprDescription* description, QWidget* owner = nullptr, bool oneRecordView = false);
  ~Tsprrez() override;

  // Prepare, then, unless the output is direct, the window modally.
  int ShowModal();
  void Prepare();
  // The direct start: once, when the call asks for a kind.
  void StartDirectOutput();
  // Delivers the kind chosen in the list ("Изберете вид на справката!" with none).
  void ButtonClick();
  // Opens the one-record view of the current row (Enter).
  void OpenOneRecordView();

  // The page-formatted text of the data set with the top and bottom texts
  // (the paged text of the report's Tunes).
  void MakeFormattedText(QStringList& lines, DataSet& dataSet, const QStringList& topLines,
                         const QStringList& bottomLines);

  // The top and bottom boxes' lines.
  QStringList TopLines() const;
  QStringList BottomLines() const;
  bool MiddleResults() const { return middleResults_; }
  TSprDescription* Description() const { return description_; }

  // The widgets, named as the window's state store knows them.
  QWidget* TopStrip;
  Legacy::TFindFirstNextAdv* FindBar;
  TQorDBNavigator* Navigator;
  QPushButton* Button1;
  QComboBox* ComboBox;
  QWidget* PicturePanel;
  QToolButton* SpeedButton1;
  QMenu* PictureMenu;
  QAction* movmant;
  QAction* Fast;
  QAction* slow;
  QSplitter* Splitter;
  QTextEdit* TopText;
  Legacy::TQorDBGrid* DBGrid1;
  QTextEdit* BottomText;
  TUStatusBarSec* StatusBar;
  Legacy::TStoreForm* StoreForm1;
  QTimer* Timer1;

  // The bouncing picture button.
  void movmantClick();
  void FastClick();
  void slowClick();
  void Timer1Timer();
  int AnimationStep() const { return step_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildWindow();
  void deliver(int kind);
  // Hands the kind that makes one blank per record its records, without a totals row.
  void deliverPerRecord(ResultDelivery d, const ResultKindHook& hook);
  void saveState();

  TSprDescription* description_;
  bool oneRecordView_;
  bool middleResults_ = false;
  bool directPending_ = true;
  bool closedOnPaint_ = false;
  bool stateSaved_ = false;
  int step_ = -1;
  std::unique_ptr<DataSource> source_;
};
