/*
 * Runs the window where the current rows of one declaration kind are listed, edited, checked and
 * sent, steered by a configuration and by hooks instead of a subclass per kind. The constructor
 * builds grid, navigator, find bar and popup over one shared table, limited to rows with status 0,
 * and opens the code lists before it. Menu and navigator lead to the same methods, which act on
 * the table's current row or on all its rows and then refresh the actions. Editing goes either
 * straight into the grid or through an editor dialog that ends in a post or a cancel. Open windows
 * are kept by object name, so a second request brings back the first window.
 */
#include "DeclrKindDataForm.h"

#include "DeclrCurrentParts.h"

#include "DataModules.h"
#include "DataSetTableModel.h"
#include "DeclrReports.h"
#include "IdentValidators.h"
#include "ReferenceData.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorException.h"
#include "UStatusBarSec.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::DeclrKindDataFormImpl {
// The entries are never removed: when a form frees itself its QPointer turns null, which
// ShowDeclrWindow reads as not open.
QMap<QString, QPointer<TDeclrKindData>>& openForms()
{
  static QMap<QString, QPointer<TDeclrKindData>> forms;
  return forms;
}
} // namespace Internal::DeclrKindDataFormImpl

TDeclrKindData::TDeclrKindData(const DeclrKindDataConfig& cfg, QWidget* parent)
    : QWidget(parent, Qt::Window), DeclrKindDataLists(cfg.listDefs), config(cfg),
      table(CompanyDatabase(), cfg.kind->keyField, DeclrCurrentField(*cfg.kind), 0)
{
  setObjectName(config.objectName);
  setWindowTitle(config.caption);
  resize(900, 600);
  table.name = QStringLiteral("tbl") + config.kind->table;
  table.tableName = config.kind->table;
  const QString currentField = DeclrCurrentField(*config.kind);
  table.indexFieldNames = currentField;
  table.condition = DeclrCurrentCondition(*config.kind);
  DefineDeclrFields(table, config.columns, config.lookups, &lists);
  // A new row must get status 0, or it would fall outside the range set below and the table would
  // not count it as current. The field name is captured by value because the handler outlives the
  // constructor.
  table.events.onNewRecord = [currentField](DataSet& ds) { ds.fieldByName(currentField)->setAsInteger(0); };
  ReloadWhenNotCurrent(table, this, [this] { Reload(); });

  parts_ = DeclrCurrentParts::make(this, table);
  QorDBGrid1 = parts_.grid;
  model = parts_.model;
  DBNavigator1 = parts_.navigator;
  FindFirstNextAdv1 = parts_.findBar;
  UStatusBarSec1 = parts_.statusBar;
  setEllipsisButtons();
  connect(QorDBGrid1, &Legacy::TQorDBGrid::EditButtonClick, this, [this] {
    const Field* selected = QorDBGrid1->SelectedField();
    if (onEllipsis && selected) {
      // The command takes the name by value and does not hold on to the Field pointer while the
      // hook works on the table.
      const QString name = selected->fieldName();
      RunFormCommand([this, name] { onEllipsis(*this, name); });
    }
  });

  DBNavigator1->onDelete = [this] { DeleteRow(); };
  if (config.editInGrid) {
    // New and edit act on the grid's row (NewRow and EditRow know the mode).
    DBNavigator1->onInsert = [this] { RunFormCommand([this] { NewRow(); }); };
    DBNavigator1->onEdit = [this] { RunFormCommand([this] { EditRow(); }); };
  } else {
    DBNavigator1->onInsert = [this] { NewRow(); };
    DBNavigator1->onEdit = [this] { EditRow(); };
  }
  DBNavigator1->onRefresh = [this] { Reload(); };
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  auto* top = new QHBoxLayout;
  top->addWidget(DBNavigator1);
  top->addWidget(FindFirstNextAdv1);
  // Object names count from 1 but printBox() counts from 0: CheckBox1 is printBox(0).
  int n = 1;
  for (const QString& caption : config.printBoxes) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QStringLiteral("CheckBox%1").arg(n++));
    printBoxes << box;
    top->addWidget(box);
  }
  top->addStretch();
  top->addWidget(btnExit);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(top);
  // A form with neither kind of check has no error box, so code shared by all kinds must test
  // GroupBox1 before using it.
  const bool errorBox = config.withCheck || config.checkRow;
  if (errorBox) {
    errorPane_ = DeclrErrorPane::make(this, QorDBGrid1);
    GroupBox1 = errorPane_.box;
    Splitter1 = errorPane_.splitter;
    layout->addWidget(Splitter1);
    connect(GroupBox1, &TDeclrErrorBox::errorActivated, this, &TDeclrKindData::GoToError);
  } else {
    layout->addWidget(QorDBGrid1);
  }
  layout->addWidget(UStatusBarSec1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  actSend =
      PopupMenu1->addAction(QStringLiteral("Изпращане на данни"), this, [this] { RunFormCommand([this] { Send(); }); });
  // A check by row allows checking one row or all, so it gets the fuller menu and wins when
  // withCheck is set too.
  if (config.checkRow) {
    const DeclrCheckMenu checks = DeclrCheckMenu::add(
        PopupMenu1, this, [this] { CheckCurrentRow(); }, [this] { CheckAllRows(true); },
        [this] { ShowErrorBox(!GroupBox1->isVisible()); });
    menuCheck = checks.menu;
    actCheckCurrent = checks.current;
    actCheckAll = checks.all;
    actErrorList = checks.errorList;
  } else if (config.withCheck) {
    actCheck = PopupMenu1->addAction(QStringLiteral("Контрол на данни"), this,
                                     [this] { RunFormCommand([this] { CheckAll(true); }); });
    actErrorList = PopupMenu1->addAction(QStringLiteral("Списък грещки"), this,
                                         [this] { ShowErrorBox(!GroupBox1->isVisible()); });
  }
  // Kinds edited in the grid get no row items here; the navigator does that work. Their action
  // pointers stay null, which is why the loop below and UpdateActions() test them.
  if (!config.editInGrid) {
    actNew = PopupMenu1->addAction(QStringLiteral("Нов"), this, [this] { RunFormCommand([this] { NewRow(); }); });
    actEdit =
        PopupMenu1->addAction(QStringLiteral("Редакция"), this, [this] { RunFormCommand([this] { EditRow(); }); });
    actDelete =
        PopupMenu1->addAction(QStringLiteral("Изтриване"), this, [this] { RunFormCommand([this] { DeleteRow(); }); });
  }
  actReports =
      PopupMenu1->addAction(QStringLiteral("Справки"), this, [this] { RunFormCommand([this] { Reports(); }); });
  for (QAction* a : {actNew, actEdit, actDelete, actReports}) {
    if (a) {
      a->setVisible(config.rowItems);
    }
  }
  if (config.withFieldChooser) {
    actFields = PopupMenu1->addAction(QStringLiteral("Видими полета"), this,
                                      [this] { RunFormCommand([this] { FieldsChoise1.Execute(QorDBGrid1); }); });
  }
  // The state is worked out afresh at each opening, which also covers row changes that did not
  // come from a command of this form.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TDeclrKindData::UpdateActions);
  // For a scroll area the signal's position is relative to the viewport; mapping it from the grid
  // itself would shift the popup by the headers.
  connect(QorDBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(QorDBGrid1->viewport()->mapToGlobal(pos)); });

  // Default steps held as functions, so they can be replaced. runEditor must return
  // QDialog::Accepted for the row to be posted, and the caller of makeProgress owns the window it
  // returns.
  makeProgress = [] { return MakeProgressWindow(); };
  runEditor = [](TDeclrRecordEdit& editor) { return editor.exec(); };
  sendDate = [] { return AskDeclrSendDate(); };

  StoreForm1 = new Legacy::TStoreForm(this);
  // The look-up columns were defined over these lists, so they are opened before the table.
  lists.open();
  // The range applies to the status field named in indexFieldNames: from 0 to 0 leaves just the
  // current rows.
  table.setRange({0}, {0});
  table.open();
  UpdateActions();
}

// Members are destroyed before QWidget deletes its children, so the grid and its model would
// outlive the table they show. They go first, then the table, and last the lists its look-ups use.
TDeclrKindData::~TDeclrKindData()
{
  parts_.destroy();
  table.close();
  lists.close();
}

void TDeclrKindData::LoadLayout()
{
  StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  // Set again after the load, so the buttons are there whatever the stored layout did to the
  // columns.
  setEllipsisButtons();
}

void TDeclrKindData::setEllipsisButtons()
{
  for (const QString& name : config.ellipsisFields) {
    QorDBGrid1->SetEllipsisButton(name);
  }
}

void TDeclrKindData::closeEvent(QCloseEvent* event)
{
  // The layout is saved while the grid still exists; with WA_DeleteOnClose the form is freed once
  // the close is accepted.
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  QWidget::closeEvent(event);
}

// An index past the configured boxes counts as unchecked, so a kind with fewer boxes needs no test
// of its own.
bool TDeclrKindData::printBox(int i) const { return i < printBoxes.size() && printBoxes[i]->isChecked(); }

void TDeclrKindData::UpdateActions()
{
  const bool rows = table.active() && !table.isEmpty();
  actSend->setEnabled(rows);
  if (actDelete) {
    actDelete->setEnabled(rows);
  }
  if (menuCheck) {
    menuCheck->setEnabled(rows);
  }
  // This action is created only where GroupBox1 is too, so it vouches for the box. actCheck is
  // missing when the checks come by row.
  if (actErrorList) {
    if (actCheck) {
      actCheck->setEnabled(rows);
    }
    actErrorList->setEnabled(!GroupBox1->errors().isEmpty());
    actErrorList->setText(GroupBox1->isVisible() ? QStringLiteral("Скрий списъка с грешки")
                                                 : QStringLiteral("Покажи списъка с грешки"));
  }
}

void TDeclrKindData::ShowErrorBox(bool visible)
{
  if (!GroupBox1) {
    return;
  }
  errorPane_.show(visible);
  // The caption of the list item depends on whether the box is visible, so it is refreshed after
  // each change.
  UpdateActions();
}

// The kind's own check hook comes first, then the check by row. With neither, the answer is true,
// so a kind without checks is not held back.
bool TDeclrKindData::CheckAll(bool showNoErrors)
{
  table.checkBrowseMode();
  if (config.checkRow && !check) {
    return CheckAllRows(showNoErrors);
  }
  return check ? check(*this, showNoErrors) : true;
}

namespace Internal::DeclrKindDataFormImpl {
// The employer's number belongs to no row, so it is checked once per run and its finding stands
// before those of the rows. Both row checks start here, so an empty table can still give a
// finding.
DeclrErrorList employerErrors()
{
  DeclrErrorList errors;
  if (!CheckBulstat(GetEmployerBulstat())) {
    errors.append(EmployerBulstatError());
  }
  return errors;
}
} // namespace Internal::DeclrKindDataFormImpl

void TDeclrKindData::CheckCurrentRow()
{
  table.checkBrowseMode();
  DeclrErrorList errors = Internal::DeclrKindDataFormImpl::employerErrors();
  if (!table.isEmpty()) {
    config.checkRow(table, errors);
  }
  GroupBox1->setErrors(errors);
  ShowErrorBox(!errors.isEmpty());
  if (errors.isEmpty()) {
    MessageDlgQor(QStringLiteral("Няма открити грешки!"), mtInformation, mbOK, 0, mrOk);
  }
}

bool TDeclrKindData::CheckAllRows(bool showNoErrors)
{
  table.checkBrowseMode();
  DeclrErrorList errors = Internal::DeclrKindDataFormImpl::employerErrors();
  std::unique_ptr<AgencyProgress> progress = makeProgress();
  // errors is captured by reference: the lambda is made while the rows are still unchecked and
  // must show what has been gathered by the time it runs.
  const auto show = [&] {
    GroupBox1->setErrors(errors);
    // The send's check leaves the box hidden; the send shows it on a No.
    if (showNoErrors) {
      ShowErrorBox(!errors.isEmpty());
    }
  };
  // The row callback gets no argument; it checks whichever row the table stands on when it is
  // called.
  return RunDeclrCheck([&] { return CheckDeclrRows(table, *progress, [&] { config.checkRow(table, errors); }); }, show,
                       errors, showNoErrors, checkInterrupted_);
}

DeclrSendResult TDeclrKindData::Send()
{
  table.checkBrowseMode();
  DeclrSendResult result;
  if (send) {
    result = send(*this);
  }
  // Only a completed send takes rows out of the current state, so only then are they read again.
  // Without a send hook the default result is returned.
  if (result.outcome == SendOutcome::Sent) {
    table.requery();
  }
  UpdateActions();
  return result;
}

// The caller must have put the table into insert or edit first. Accepting the editor posts the
// row; any other result cancels it, which also drops a row just appended.
void TDeclrKindData::runEditorOnCurrent()
{
  TDeclrRecordEdit editor(table, config.editorName, config.editorCaption, config.editorFields, this);
  if (setupEditor) {
    setupEditor(*this, editor);
  }
  if (runEditor(editor) == QDialog::Accepted) {
    try {
      table.post();
    } catch (const EAbortQor&) {
      // A check before the post stopped it: the row stays in edit.
      UpdateActions();
      throw;
    } catch (...) {
      // A refused write may already have made the form reload its rows, leaving nothing to cancel;
      // the error goes on to the caller either way.
      if (table.state() != DataSetState::Browse) {
        table.cancel();
      }
      UpdateActions();
      throw;
    }
  } else {
    table.cancel();
  }
  UpdateActions();
}

void TDeclrKindData::NewRow()
{
  table.checkBrowseMode();
  table.append();
  if (config.editInGrid) {
    // The new row is typed into the grid and posted when the grid leaves it.
    const int column = QorDBGrid1->currentIndex().isValid() ? QorDBGrid1->currentIndex().column() : 0;
    // recNo() counts from 1 and the model from 0, so record 5 is model row 4. The column is kept,
    // letting the user go on typing where they were.
    if (table.recNo() > 0) {
      QorDBGrid1->setCurrentIndex(model->index(table.recNo() - 1, column));
    }
    QorDBGrid1->setFocus();
    UpdateActions();
    return;
  }
  runEditorOnCurrent();
}

void TDeclrKindData::EditRow()
{
  // When EditDeclrRow() returns false there is no row to edit here, and the command goes on as a
  // new row.
  if (!EditDeclrRow(table)) {
    NewRow();
    return;
  }
  if (config.editInGrid) {
    QorDBGrid1->setFocus();
    UpdateActions();
    return;
  }
  runEditorOnCurrent();
}

void TDeclrKindData::DeleteRow()
{
  DeleteDeclrRow(table);
  UpdateActions();
}

void TDeclrKindData::Reports()
{
  table.checkBrowseMode();
  CallShowVaziruvFor(config.reportsKind, table);
}

// Also the reread that ShowDeclrWindow runs when this window is asked for while already open.
void TDeclrKindData::Reload()
{
  ReloadDeclrRows(table);
  UpdateActions();
}

// Returns -1 when no column of the model shows the field. Names are compared without regard to
// case, and a column without a field is passed over.
int TDeclrKindData::columnOf(const QString& fieldName) const
{
  for (int c = 0; c < model->columnCount(); ++c) {
    const Field* f = model->fieldAt(c);
    if (f && f->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
      return c;
    }
  }
  return -1;
}

void TDeclrKindData::GoToError(const DeclrErrorItem& item)
{
  // This finding has no row to go to, so a message names the place to correct instead.
  if (item.id == kEmployerErrorId) {
    MessageDlgQor(QStringLiteral("Некоректен БУЛСТАТ въведен в \"Служебни данни\"!"), mtInformation, mbOK, 0, mrOk);
    return;
  }
  // The list may be older than the rows: one deleted or sent since the check is not found, and the
  // click does nothing.
  if (!table.locate(config.kind->keyField, item.id)) {
    return;
  }
  const int row = table.recNo() - 1;
  int column = columnOf(item.fieldName);
  // A finding whose field has no column still leads to its row, in the column the user was in, or
  // the first when there was none.
  if (column < 0) {
    column = QorDBGrid1->currentIndex().isValid() ? QorDBGrid1->currentIndex().column() : 0;
  }
  QorDBGrid1->setCurrentIndex(model->index(row, column));
  QorDBGrid1->setFocus();
}

// The kind's key hook is asked first and can swallow the key by returning true. Ctrl+Tab moves to
// the findings only while their box is visible; otherwise it takes its usual way.
bool TDeclrKindData::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && watched == QorDBGrid1) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (onGridKey && onGridKey(*this, key)) {
      return true;
    }
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier && GroupBox1 && GroupBox1->isVisible()) {
      GroupBox1->ListView1->setFocus();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

TDeclrKindData* ShowDeclrKindData(const QString& objectName, const std::function<TDeclrKindData*()>& make,
                                  bool modal)
{
  // The reference is to the map's own entry, which ShowDeclrWindow fills with the new form. An
  // unknown name first creates a null entry, and windows with different names can be open
  // together.
  return ShowDeclrWindow(Internal::DeclrKindDataFormImpl::openForms()[objectName], make, &TDeclrKindData::Reload,
                         modal);
}
