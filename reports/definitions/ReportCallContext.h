#pragma once
// The call context of Vaziruv: the library-wide values of one export call,
// which every part of the library reads while the call runs.
//
// Lifetimes: the entry (Potrebitelski_vaziruv) sets or clears every value
// but ReportTitle and FormPositionsName, which keep an earlier call's value
// when a call does not give them (InitializeFPNames sets the latter for the
// calls that follow). EmployerDataSet is cleared by every export but
// dictionary, CreateTables, InitializeFPNames, the table repair and the two
// spreadsheet exports.
//
// Nested calls: a grid inside one of the library's windows may call an
// export while another one runs. Every export opens a ReportCallScope; a
// scope opened inside another saves the whole context (the data module with
// it) and puts it back when it closes, so the outer call goes on with its
// own values.
//
// Options of the entry (Legacy::TMasVar, names compared without regard to
// case, handled in array order):
//   opnomer          OperatorNumber, the integer held in the pointer itself
//                    (only the first element of the name counts; 0 without it)
//   txt              ReportTitle          (value: const QString*)
//   toptext          TopText              (value: const QString*)
//   downtext         DownText             (value: const QString*)
//   fpininame        FormPositionsName    (value: const QString*)
//   employerdataset  EmployerDataSet      (value: DataSet*)
//   directspravka, directredactor, directecxel, directblanka, directmexcel,
//   directtextfile, directrtfblanka, directrtnoendprint: the output kind
//                    (the last one wins) and the run-at-once road
//   emptyspr         EmptyReport and the run-at-once road
// Other names are ignored.

#include "vaziruv_global.h"
#include "VaziruvExports.h"

#include <QList>
#include <QString>

class DataSet;
class TDmM;

// The output a run goes to at once: the value of spr.directSp.
enum class ReportOutputKind : int {
  None = 0,
  PrintedReport = 1,
  TextEditor = 2,
  Excel = 3,
  Payslips = 4,
  ModelledExcel = 5,
  TextFile = 6,
  ModelledBlank = 7,
  ContinuousPrint = 8,
  Calc = 9
};

struct ReportCallContext {
  bool DosPrint = false;
  QString DefinitionsFolder;
  QString TempFolder;
  int TextIndent = 0;
  DataSet* SourceDataSet = nullptr;
  int ReportGroup = 0;
  int ReportNumber = 0;
  QString FirmName;
  QString OperatorText;
  // Day numbers since 30.12.1899, as the caller gave them.
  double FromDate = 0;
  double ToDate = 0;
  QString ReportTitle;
  QString TopText;
  QString DownText;
  QString FormPositionsName;
  int OperatorNumber = 0;
  DataSet* EmployerDataSet = nullptr;
  // At most one output kind is set (the nine flags of the call).
  ReportOutputKind OutputKind = ReportOutputKind::None;
  bool EmptyReport = false;
  bool TablesReady = false;
  // The data module of the call that runs (not owned); null between calls.
  TDmM* DataModule = nullptr;
  // The subtotal rows of the last run with intermediate results: each row's
  // key + level * 2000000, negative once the row holds its sums; read by the
  // result window.
  QList<int> MiddleResultRows;

  // True when a run delivers its output at once.
  bool IsDirectOutput() const { return OutputKind != ReportOutputKind::None; }
};

// The one context of the library.
VAZIRUV_EXPORT ReportCallContext& CallContext();

// Opened by every export for the time of its call (see above).
class VAZIRUV_EXPORT ReportCallScope {
public:
  ReportCallScope();
  ~ReportCallScope();
  ReportCallScope(const ReportCallScope&) = delete;
  ReportCallScope& operator=(const ReportCallScope&) = delete;
  // True when the scope was opened inside another export's call.
  bool nested() const { return nested_; }

private:
  bool nested_ = false;
  ReportCallContext saved_;
};

// The kind an option name selects (lower-case names); None for other names.
VAZIRUV_EXPORT ReportOutputKind OutputKindOfOption(const QString& lowerName);

// Applies the options of the entry to the context, steps as the entry takes
// them: the first "opnomer" (0 without it), then every key in array order.
// Returns true when an output key or "emptyspr" asked for the run-at-once road.
VAZIRUV_EXPORT bool ApplyEntryOptions(ReportCallContext& context, const Legacy::TMasVar* options);

// The host program's file name without its extension, followed by "Dll".
VAZIRUV_EXPORT QString DefaultFormPositionsName();
// The name the library's windows keep their state under: the call's
// FormPositionsName, or DefaultFormPositionsName() while it is empty.
VAZIRUV_EXPORT QString FormStateName();
