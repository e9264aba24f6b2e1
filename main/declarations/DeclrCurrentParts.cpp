/*
 * Builds the shared widgets of a current-data form, keeps its rows fresh and runs its row commands
 * and data checks. The parts are plain pointers to widgets made for the form, and they have to go
 * while the table they watch still exists. Refused writes and DeclrCurrentRowsNotifier signals
 * both end in the form's reload callback, either queued or at once. A check goes from
 * RunDeclrCheck through the form's own check to its error list, and last to ReportDeclrCheck.
 */
#include "DeclrCurrentParts.h"

#include "DeclrBatches.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "QorException.h"
#include "UStatusBarSec.h"

#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

DeclrCurrentParts DeclrCurrentParts::make(QWidget* form, TDeclrCurrentTable& table)
{
  DeclrCurrentParts parts;
  parts.grid = new Legacy::TQorDBGrid(form);
  parts.grid->setObjectName(QStringLiteral("QorDBGrid1"));
  parts.grid->SetDataSet(&table);
  parts.model = parts.grid->Model();
  parts.grid->setContextMenuPolicy(Qt::CustomContextMenu);
  parts.grid->installEventFilter(form);
  // KeyOptions is a bit set indexed by the dgk values; the complement clears these five bits and
  // leaves the other keys as they were.
  parts.grid->KeyOptions &= ~((1u << Legacy::dgkF5) | (1u << Legacy::dgkF6) | (1u << Legacy::dgkCtrlF6) |
                              (1u << Legacy::dgkF9) | (1u << Legacy::dgkCtrV));
  parts.grid->SetNewMultiSelect(false);

  parts.navigator = new TDeclrNavigator(&table, false, form);
  parts.findBar = new Legacy::TFindFirstNextAdv(form);
  parts.findBar->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  parts.findBar->SetDbGrid(parts.grid);
  parts.statusBar = new TUStatusBarSec(form);
  parts.statusBar->setObjectName(QStringLiteral("UStatusBarSec1"));
  parts.statusBar->SetDataSource(parts.model->dataSource());
  return parts;
}

// The find bar holds the grid and the status bar its model's data source, so both go before the
// grid. The model came from the grid and is only forgotten here. Cleared pointers make a second
// call harmless.
void DeclrCurrentParts::destroy()
{
  delete statusBar;
  delete navigator;
  delete findBar;
  delete grid;
  statusBar = nullptr;
  navigator = nullptr;
  findBar = nullptr;
  grid = nullptr;
  model = nullptr;
}

DeclrErrorPane DeclrErrorPane::make(QWidget* form, QWidget* grid)
{
  DeclrErrorPane pane;
  pane.box = new TDeclrErrorBox(form);
  pane.box->ListView1->installEventFilter(form);
  pane.splitter = new QSplitter(Qt::Vertical, form);
  pane.splitter->setObjectName(QStringLiteral("Splitter1"));
  pane.splitter->addWidget(grid);
  pane.splitter->addWidget(pane.box);
  pane.box->hide();
  return pane;
}

void DeclrErrorPane::show(bool visible) const
{
  box->setVisible(visible);
  if (visible) {
    const QList<int> sizes = splitter->sizes();
    // A total of 0 means there is no height to divide yet. With sizes 380 and 20 the total is 400,
    // 20 is under 60, and the panes become 267 and 133; sizes 300 and 100 stay.
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
    if (total > 0 && sizes[1] < 60) {
      splitter->setSizes({total - total / 3, total / 3});
    }
  }
}

DeclrCheckMenu DeclrCheckMenu::add(QMenu* popup, QWidget* form, const std::function<void()>& current,
                                   const std::function<void()>& all, const std::function<void()>& toggleErrors)
{
  DeclrCheckMenu m;
  m.menu = popup->addMenu(QStringLiteral("Контрол на данни"));
  m.current = m.menu->addAction(QStringLiteral("Текущ запис"), form, [current] { RunFormCommand(current); });
  m.all = m.menu->addAction(QStringLiteral("Всички записи"), form, [all] { RunFormCommand(all); });
  m.errorList = m.menu->addAction(QStringLiteral("Покажи списъка с грешки"), form, toggleErrors);
  return m;
}

void ReloadWhenNotCurrent(TDeclrCurrentTable& table, QWidget* form, const std::function<void()>& reload)
{
  // Shared by both lambdas, since it must outlive this function. When one command has three writes
  // refused, the first queues the reload and the other two find the flag set.
  auto pending = std::make_shared<bool>(false);
  auto schedule = [form, pending, reload] {
    if (!*pending) {
      *pending = true;
      // The timer fires back in the event loop, and not at all once form is gone. The flag drops
      // before reload, so a refusal during the reload can queue another.
      QTimer::singleShot(0, form, [pending, reload] {
        *pending = false;
        reload();
      });
    }
  };
  table.onNotCurrent = schedule;
  // Rows returned or copied back from the sent data show at once; a row
  // being edited keeps the typing.
  const auto browsing = [&table](const QString& changed) {
    return changed.compare(table.tableName, Qt::CaseInsensitive) == 0 && table.state() == DataSetState::Browse;
  };
  QObject::connect(&DeclrCurrentRowsNotifier::instance(), &DeclrCurrentRowsNotifier::changed, form,
                   [browsing, schedule](const QString& changed) {
                     if (browsing(changed)) {
                       schedule();
                     }
                   });
  // Rows just sent leave before the send prints.
  QObject::connect(&DeclrCurrentRowsNotifier::instance(), &DeclrCurrentRowsNotifier::sent, form,
                   [browsing, reload](const QString& sent) {
                     if (browsing(sent)) {
                       // A same-thread signal calls this directly, so the reload is done before
                       // notifySent returns; a queued one would come too late for the printing.
                       reload();
                     }
                   });
}

void ReloadDeclrRows(SqlDataSet& table)
{
  if (table.active() && table.state() != DataSetState::Browse) {
    table.cancel();
  }
  if (table.active()) {
    table.requery();
  }
}

void DeleteDeclrRow(DataSet& table)
{
  table.checkBrowseMode();
  if (table.isEmpty()) {
    return;
  }
  if (AskAgencyQuestion(QStringLiteral("Желаете ли да изтриете записа?"), mtConfirmation, mbYes | mbNo, mbNo, mrNo) ==
      mrYes) {
    table.deleteRecord();
  }
}

bool EditDeclrRow(TDeclrCurrentTable& table)
{
  table.checkBrowseMode();
  if (table.isEmpty()) {
    return false;
  }
  // A row sent or deleted from elsewhere is not opened at all.
  if (!table.recheckCurrentRow()) {
    throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
  }
  table.edit();
  return true;
}

DeclrRowsChecked CheckDeclrRows(DataSet& table, AgencyProgress& progress, const std::function<void()>& checkRow)
{
  DeclrRowsChecked run;
  run.total = table.recordCount();
  // The destructor ends the progress after a full run, after the break and when checkRow throws.
  struct Finish {
    AgencyProgress& progress;
    ~Finish() { progress.finish(); }
  } finish{progress};
  progress.start(QStringLiteral("Контрол на данни"), run.total);
  DataSetWalk walk(table);
  for (table.first(); !table.eof(); table.next()) {
    // Asked before the row is checked: a stop at record 4 of 10 leaves checked at 3.
    if (!progress.step(table.recNo())) {
      run.interrupted = true;
      break;
    }
    checkRow();
    ++run.checked;
  }
  return run;
}

void ReportDeclrCheck(const DeclrRowsChecked& run, bool noErrors, bool showNoErrors)
{
  if (run.interrupted) {
    MessageDlgQor(InterruptedCheckMessage(run.checked, run.total), mtInformation, mbOK, 0, mrOk);
  } else if (noErrors && showNoErrors) {
    MessageDlgQor(QStringLiteral("Няма открити грешки!"), mtInformation, mbOK, 0, mrOk);
  }
}

// An interrupted run without findings still returns true, so callers must look at interrupted as
// well before they take the data as fully checked.
bool RunDeclrCheck(const std::function<DeclrRowsChecked()>& check, const std::function<void()>& show,
                   const DeclrErrorList& errors, bool showNoErrors, bool& interrupted)
{
  DeclrRowsChecked run;
  interrupted = false;
  try {
    run = check();
  } catch (...) {
    show();
    throw;
  }
  interrupted = run.interrupted;
  show();
  ReportDeclrCheck(run, errors.isEmpty(), showNoErrors);
  return errors.isEmpty();
}

QString InterruptedCheckMessage(int checked, int total)
{
  return QStringLiteral("Контролът на данните е прекъснат: проверени са %1 от %2 записа.").arg(checked).arg(total);
}
