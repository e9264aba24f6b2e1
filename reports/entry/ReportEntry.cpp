/*
 * Carries one call of the user-defined reports from its arguments to a window or a finished
 * report. RunVaziruvEntry fills the shared CallContext(), makes the data module and then branches
 * into RunReportAtOnce or the showEditor hook. The windows are reached through std::function
 * slots, which InstallDefaultReportRoads fills beforehand while leaving a slot that is already
 * taken. The context links the steps: the stored kind, the options and the report number are
 * written there and read by later steps, so the order of the assignments matters.
 */
#include "ReportEntry.h"

#include "BlankEntry.h"
#include "BlankFill.h"
#include "ContinuousPrint.h"
#include "DataSet.h"
#include "DefinitionTables.h"
#include "EditorPagesInstall.h"
#include "ObjRefU.h"
#include "ParamChoise.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "ReportResultRoad.h"
#include "ReportTextHelpers.h"
#include "ResultKindHooks.h"
#include "SqlDataSet.h"
#include "TextEditorU.h"
#include "TextFileLines.h"
#include "Tpotspr.h"
#include "TVouchForm.h"
#include "UdmM.h"

#include <QSqlQuery>

namespace Internal::ReportEntryImpl {

// The output kind stored with the report (spr.directSp 1..9); None when the
// table or the row cannot be read.
ReportOutputKind storedKind(TDmM& dm, int report)
{
  // The stored kind is optional: a std::exception from the definitions connection is swallowed and
  // the run goes on with None.
  try {
    QSqlQuery q(dm.definitions());
    q.prepare(QStringLiteral("SELECT \"directSp\" FROM \"spr\" WHERE \"Spr\" = ?"));
    q.addBindValue(report);
    if (q.exec() && q.next()) {
      const int kind = q.value(0).toInt();
      // The range check guards the cast. A NULL column reads as 0 through toInt and ends as None,
      // and so does a stored 12.
      if (kind >= 1 && kind <= 9) {
        return static_cast<ReportOutputKind>(kind);
      }
    }
  } catch (const std::exception&) {
  }
  return ReportOutputKind::None;
}

// Makes the group's current report (a new one when the group has none) the
// report "Grid" showing every one of its field rows.
void buildGridReport(TDmM& dm)
{
  // This runs before RunReportAtOnce sets up its Closer, so when the throw below happens in a call
  // of RunVaziruvEntry, the Restore there closes the tables.
  const bool opened = dm.OpenTables(false);
  SqlTableDataSet* spr = dm.spr();
  if (!opened || !spr) {
    throw EQorException(QStringLiteral("Таблицата на справките не е отворена!"));
  }
  if (spr->isEmpty()) {
    spr->append();
  } else {
    spr->edit();
  }
  spr->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Grid"));
  spr->post();
  SqlTableDataSet* sprf = dm.table(QStringLiteral("sprf"));
  for (sprf->first(); !sprf->eof(); sprf->next()) {
    sprf->edit();
    sprf->fieldByName(QStringLiteral("V"))->setAsInteger(2);
    sprf->post();
  }
  dm.CloseTables();
}

} // namespace Internal::ReportEntryImpl

ReportRoads& ReportRoadHooks()
{
  // The one set of slots is built on first use and lives until the program ends, so a hook put in
  // place once holds for later calls too.
  static ReportRoads roads;
  return roads;
}

// Runs on each call of RunVaziruvEntry. The emptiness tests keep a caller's hook from being
// overwritten; the blank's text-file lines at the end have no such test and are set anew each
// time.
void InstallDefaultReportRoads()
{
  InstallEditorPageHooks();
  if (!ReportRoadHooks().previewReport)
    ReportRoadHooks().previewReport = [](TDmM& dm) { PreviewCurrentReport(dm); };
  if (!ReportRoadHooks().showEditor)
    ReportRoadHooks().showEditor = [](TDmM& dm) { ShowReportEditor(dm); };
  if (!ResultOutputHooks().textEditor)
    ResultOutputHooks().textEditor = [](const ResultDelivery& d, const QStringList& lines) {
      TRE editor(d.window);
      editor.SetFontName(QStringLiteral("Courier New"));
      editor.SetLines(lines);
      editor.ShowModal();
    };
  // The kinds whose outputs live in the blanks, payslips and continuous-print
  // folders.
  if (!ResultOutputHooks().rtfBlank)
    ResultOutputHooks().rtfBlank = [](const ResultDelivery& d) {
      // The delivery carries pointers that may be null. Without both the description and its
      // source nothing is delivered and no error is raised; the two hooks below keep the same
      // rule.
      if (d.description && d.source)
        DeliverRtfBlank(*d.description, *d.source, d.window);
    };
  if (!ResultOutputHooks().payslips)
    ResultOutputHooks().payslips = [](const ResultDelivery& d) {
      if (d.description && d.source)
        PrintPayslips(*d.description, *d.source, d.window);
    };
  if (!ResultOutputHooks().continuousPrint)
    ResultOutputHooks().continuousPrint = [](const ResultDelivery& d) {
      if (d.description && d.source)
        RunContinuousPrint(*d.description, *d.source, d.window);
    };
  // A blank's "FORACC" table placeholders take the text-file lines of the
  // report the placeholder runs.
  SetBlankTextFileLines([](TSprDescription& description) {
    // A description without a result table gives an empty list, not an error.
    QStringList lines;
    if (TDoublememTable* result = description.ResultTable())
      BuildTextFileLines(*result, description, lines);
    return lines;
  });
}

void RunReportAtOnce(TDmM& dm, int report)
{
  using namespace Internal::ReportEntryImpl;
  if (!DefinitionTableExists(dm.definitions(), QStringLiteral("spr"))) {
    dm.CreateOrUpgradeTables();
  }
  if (CallContext().EmptyReport) {
    buildGridReport(dm);
  }
  // Closes the tables on every way out, including an exception from the preview. It is declared
  // after buildGridReport, which opens and closes the tables itself.
  struct Closer {
    TDmM& dm;
    ~Closer() { dm.CloseTables(); }
  } closer{dm};
  if (dm.OpenTables(false) && dm.spr()->locate(QStringLiteral("Spr"), report)) {
    if (ReportRoadHooks().previewReport) {
      ReportRoadHooks().previewReport(dm);
    }
    // The work table is dropped even when no preview hook is set, and before Closer shuts the
    // tables.
    dm.DropWorkTable(report);
  }
}

void RunVaziruvEntry(bool dosPrint, const QString& definitionsFolder, const QString& tempFolder, int indent,
                     DataSet* source, int group, int* reportNo, const QString& firm, const QString& operatorName,
                     double fromDate, double toDate, bool runAtOnce, const Legacy::TMasVar* options)
{
  using namespace Internal::ReportEntryImpl;
  ReportCallContext& context = CallContext();
  context.EmployerDataSet = nullptr;
  // A run asks for its parameters in the parameter window unless a caller
  // put another prompt in place.
  if (!ParamPromptHook())
    ParamPromptHook() = ShowParamChoise;
  InstallDefaultReportRoads();
  // Taken before anything below can open the source, since Restore compares against this state at
  // the end.
  const bool sourceWasOpen = source && source->active();
  TDmM dm;
  context.DataModule = &dm;
  context.ReportNumber = reportNo ? *reportNo : 0;
  // Whatever happens next: the number goes back, the tables close, the
  // source returns to its state and the module is no longer reachable.
  struct Restore {
    // The members are filled by position in restore{source, sourceWasOpen, reportNo}, so their
    // order must match. The object is declared after dm and therefore destroyed before it, while
    // the module can still close its tables.
    DataSet* source;
    bool wasOpen;
    int* reportNo;
    ~Restore()
    {
      if (reportNo) {
        *reportNo = CallContext().ReportNumber;
      }
      if (CallContext().DataModule) {
        CallContext().DataModule->CloseTables();
      }
      // An exception leaving a destructor would end the program, so a failure to reopen or close
      // the source is dropped here.
      try {
        if (source && source->active() != wasOpen) {
          source->setActive(wasOpen);
        }
      } catch (...) {
      }
      CallContext().DataModule = nullptr;
    }
  } restore{source, sourceWasOpen, reportNo};
  context.DosPrint = dosPrint;
  context.TempFolder = tempFolder.isEmpty() ? GetTempDir() : tempFolder;
  context.DefinitionsFolder = definitionsFolder;
  context.TextIndent = indent;
  context.ReportGroup = group;
  context.FirmName = firm;
  context.OperatorText = operatorName;
  context.FromDate = fromDate;
  context.ToDate = toDate;
  // Both folders must be set before storedKind, which already queries the module's definitions.
  dm.setDefinitionsFolder(context.DefinitionsFolder);
  dm.setTempFolder(context.TempFolder);
  context.SourceDataSet = source;
  context.OutputKind = ReportOutputKind::None;
  context.EmptyReport = false;
  context.TopText.clear();
  context.DownText.clear();
  // Only the caller's own flag leads to the stored kind. When the options below turn the
  // run-at-once road on, this step has already been passed.
  if (runAtOnce) {
    context.OutputKind = storedKind(dm, context.ReportNumber);
  }
  // Applied after the resets above, which would otherwise wipe out what the options put into the
  // context.
  if (ApplyEntryOptions(context, options)) {
    runAtOnce = true;
  }
  if (context.FormPositionsName.isEmpty()) {
    context.FormPositionsName = DefaultFormPositionsName();
  }
  if (source && !source->active()) {
    source->open();
  }
  // The result is only noted in the context; a false does not stop the run here.
  context.TablesReady = dm.CreateOrUpgradeTables();
  if (runAtOnce) {
    RunReportAtOnce(dm, context.ReportNumber);
  } else if (ReportRoadHooks().showEditor) {
    ReportRoadHooks().showEditor(dm);
  }
}
