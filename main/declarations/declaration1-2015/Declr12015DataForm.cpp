/*
 * Runs the window in which the current Declaration 1 - 2015 rows are entered, checked and sent.
 * The rows live in tblDeclr12015, limited to Status 0, and the grid, navigator, find bar and
 * status bar watch that data set. Buttons, menu and keys lead to the same methods; new and changed
 * rows pass through the editor dialog and are then posted or cancelled. Checks collect their
 * findings in a DeclrErrorList shown in GroupBox1, from which GoToError leads back to the row.
 * UpdateActions follows the commands to keep the menu in step with rows and error list.
 */
#include "Declr12015DataForm.h"

#include "DeclrCurrentParts.h"

#include "DataModules.h"
#include "DataSetTableModel.h"
#include "FindFirstNextAdv.h"
#include "Declr12015EditForm.h"
#include "Declr1_2015Checks.h"
#include "DeclrFormFrame.h"
#include "DeclrReports.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "ReferenceData.h"
#include "UStatusBarSec.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::Declr12015DataForm {

// The progress window shown at most about ten times a second: a step in
// between only reports whether the user has interrupted.
class ThrottledProgress : public AgencyProgress {
public:
  explicit ThrottledProgress(std::unique_ptr<AgencyProgress> inner) : inner_(std::move(inner)) {}
  void start(const QString& caption, int maximum) override
  {
    inner_->start(caption, maximum);
    maximum_ = maximum;
    // start() has to come before step(), since elapsed() is undefined on a QElapsedTimer that was
    // never started.
    clock_.start();
  }
  bool step(int position) override
  {
    // With a maximum of 500, steps 2 to 499 are swallowed when less than 100 ms have passed since
    // the last one shown; steps 1 and 500 go through. An interruption also goes through, so that
    // the inner window can report it.
    if (position > 1 && position < maximum_ && clock_.elapsed() < 100 && !ProgressInterrupted) {
      return true;
    }
    clock_.restart();
    return inner_->step(position);
  }
  void finish() override { inner_->finish(); }

private:
  std::unique_ptr<AgencyProgress> inner_;
  QElapsedTimer clock_;
  int maximum_ = 0;
};

// The QPointer turns null when the window is destroyed, so a closed and deleted window is not
// mistaken for an open one.
QPointer<TDeclr12015Data>& openForm()
{
  static QPointer<TDeclr12015Data> form;
  return form;
}

} // namespace Internal::Declr12015DataForm

TDeclr12015Data::TDeclr12015Data(QWidget* parent)
    : QWidget(parent, Qt::Window),
      tblDeclr12015(CompanyDatabase(), QStringLiteral("ID"), QStringLiteral("Status"), 0)
{
  setObjectName(QStringLiteral("Declr12015Data"));
  setWindowTitle(QStringLiteral("Текущи данни по Декларация 1 - 2015"));
  resize(900, 600);

  tblDeclr12015.name = QStringLiteral("tblDeclr12015");
  tblDeclr12015.tableName = QString::fromLatin1(Declr12015::kTable);
  tblDeclr12015.indexFieldNames = QStringLiteral("Status");
  Declr12015::DefineFields(tblDeclr12015, &lists);
  tblDeclr12015.events.onNewRecord = [](DataSet& ds) { Declr12015::SetNewRowDefaults(ds); };
  ReloadWhenNotCurrent(tblDeclr12015, this, [this] { Reload(); });

  // Rows come and go only through the form's editor and its delete question;
  // F5 and F6 are taken by the form.
  parts_ = DeclrCurrentParts::make(this, tblDeclr12015);
  QorDBGrid1 = parts_.grid;
  model = parts_.model;
  DBNavigator1 = parts_.navigator;
  FindFirstNextAdv1 = parts_.findBar;
  UStatusBarSec1 = parts_.statusBar;
  DBNavigator1->onInsert = [this] { NewRow(); };
  DBNavigator1->onDelete = [this] { DeleteRow(); };
  DBNavigator1->onEdit = [this] { EditRow(); };
  DBNavigator1->onRefresh = [this] { Reload(); };
  auto* top = new QHBoxLayout;
  top->addWidget(DBNavigator1);
  top->addStretch();
  top->addWidget(FindFirstNextAdv1);

  errorPane_ = DeclrErrorPane::make(this, QorDBGrid1);
  GroupBox1 = errorPane_.box;
  Splitter1 = errorPane_.splitter;

  CheckBox1 = new QCheckBox(QStringLiteral("Печат на протокол"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  btnNew = new QPushButton(QStringLiteral("Нов"), this);
  btnNew->setObjectName(QStringLiteral("btnNew"));
  btnNew->setToolTip(QStringLiteral("Нов запис (F5)"));
  connect(btnNew, &QPushButton::clicked, this, [this] { RunFormCommand([this] { NewRow(); }); });
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnNew);
  bottom->addWidget(CheckBox1);
  bottom->addStretch();
  bottom->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  // Lets the user shrink the window below the size the layout would otherwise enforce.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(top);
  layout->addWidget(Splitter1);
  layout->addLayout(bottom);
  layout->addWidget(UStatusBarSec1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  actSend =
      PopupMenu1->addAction(QStringLiteral("Изпращане на данни"), this, [this] { RunFormCommand([this] { Send(); }); });
  const DeclrCheckMenu checks = DeclrCheckMenu::add(
      PopupMenu1, this, [this] { CheckCurrentRow(); }, [this] { CheckAllRows(true); },
      [this] { ShowErrorBox(!GroupBox1->isVisible()); });
  menuCheck = checks.menu;
  actCheckCurrent = checks.current;
  actCheckAll = checks.all;
  actErrorList = checks.errorList;
  actNew = PopupMenu1->addAction(QStringLiteral("Нов"), this, [this] { RunFormCommand([this] { NewRow(); }); });
  actEdit = PopupMenu1->addAction(QStringLiteral("Редакция"), this, [this] { RunFormCommand([this] { EditRow(); }); });
  actDelete =
      PopupMenu1->addAction(QStringLiteral("Изтриване"), this, [this] { RunFormCommand([this] { DeleteRow(); }); });
  actReports =
      PopupMenu1->addAction(QStringLiteral("Справки"), this, [this] { RunFormCommand([this] { Reports(); }); });
  actFields = PopupMenu1->addAction(QStringLiteral("Видими полета"), this,
                                    [this] { RunFormCommand([this] { ChooseFields(); }); });
  // Widget context binds these shortcuts to the menu itself, where they also display the key. F5
  // and F6 pressed in the grid are handled by eventFilter.
  actNew->setShortcut(QKeySequence(Qt::Key_F5));
  actNew->setShortcutContext(Qt::WidgetShortcut);
  actDelete->setShortcut(QKeySequence(Qt::Key_F6));
  actDelete->setShortcutContext(Qt::WidgetShortcut);
  // The actions are brought up to date each time the menu opens, which covers row changes that did
  // not come through this form's commands.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TDeclr12015Data::UpdateActions);
  // For a scroll area the requested position is in viewport coordinates, so it is the viewport
  // that maps it to the screen.
  connect(QorDBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(QorDBGrid1->viewport()->mapToGlobal(pos)); });
  connect(GroupBox1, &TDeclrErrorBox::errorActivated, this, &TDeclr12015Data::GoToError);

  // The dialogs and the progress window are reached through these members, so they can be
  // replaced. runEditor and makeProgress are called without a test for empty and must hold
  // something callable.
  runEditor = [](TDeclr12015Edit& editor) { return editor.exec(); };
  sendDate = [] { return AskDeclrSendDate(); };
  makeProgress = []() -> std::unique_ptr<AgencyProgress> {
    return std::make_unique<Internal::Declr12015DataForm::ThrottledProgress>(MakeProgressWindow());
  };

  StoreForm1 = new Legacy::TStoreForm(this);
  // The lists were handed to DefineFields for the table's fields, so they open before the table
  // and close after it in the destructor.
  lists.open();
  // The range applies to the index field Status set above: from 0 to 0 leaves just the current
  // rows.
  tblDeclr12015.setRange({0}, {0});
  tblDeclr12015.open();
  UpdateActions();
}

void TDeclr12015Data::LoadLayout() { StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName)); }

void TDeclr12015Data::closeEvent(QCloseEvent* event)
{
  // Saved under the same operator and store name that LoadLayout reads, so the next window finds
  // this layout.
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  QWidget::closeEvent(event);
}

TDeclr12015Data::~TDeclr12015Data()
{
  // The watchers of the data set (status bar, navigator, find bar, grid and
  // its model) go before the data set.
  parts_.destroy();
  tblDeclr12015.close();
  lists.close();
}

void TDeclr12015Data::UpdateActions()
{
  const bool rows = tblDeclr12015.active() && !tblDeclr12015.isEmpty();
  actSend->setEnabled(rows);
  menuCheck->setEnabled(rows);
  actDelete->setEnabled(rows);
  // Stays enabled without rows, because EditRow then starts a new one.
  actEdit->setEnabled(true);
  actNew->setEnabled(true);
  actErrorList->setEnabled(!GroupBox1->errors().isEmpty());
  actErrorList->setText(GroupBox1->isVisible() ? QStringLiteral("Скрий списъка с грешки")
                                               : QStringLiteral("Покажи списъка с грешки"));
}

void TDeclr12015Data::ShowErrorBox(bool visible)
{
  errorPane_.show(visible);
  // The menu text depends on whether the box is visible, so the box is shown and hidden through
  // this method rather than through errorPane_ directly.
  UpdateActions();
}

DeclrErrorList TDeclr12015Data::checkEmployer() const
{
  DeclrErrorList errors;
  CheckDeclr12015Employer(GetEmployerBulstat(), errors);
  return errors;
}

bool TDeclr12015Data::CheckAllRows(bool showNoErrors)
{
  tblDeclr12015.checkBrowseMode();
  // Starts the list with the employer's finding; the rows' findings are appended behind it.
  DeclrErrorList errors = checkEmployer();
  std::unique_ptr<AgencyProgress> progress = makeProgress();
  // Refers to errors by reference, so it shows what the check has gathered by the time it is
  // called, not the list as it stands here.
  const auto show = [&] {
    GroupBox1->setErrors(errors);
    ShowErrorBox(!errors.isEmpty());
  };
  return RunDeclrCheck(
      [&] {
        // The fields are looked up once for the whole run.
        const Declr12015RowChecker checker(tblDeclr12015);
        return CheckDeclrRows(tblDeclr12015, *progress, [&] { checker.check(errors); });
      },
      show, errors, showNoErrors, checkInterrupted_);
}

void TDeclr12015Data::CheckCurrentRow()
{
  DeclrErrorList errors = checkEmployer();
  // Without a row only the employer is judged, so the message about no errors can also appear for
  // an empty table.
  if (!tblDeclr12015.isEmpty()) {
    CheckDeclr12015Row(tblDeclr12015, errors);
  }
  GroupBox1->setErrors(errors);
  ShowErrorBox(!errors.isEmpty());
  if (errors.isEmpty()) {
    MessageDlgQor(QStringLiteral("Няма открити грешки!"), mtInformation, mbOK, 0, mrOk);
  }
}

Declr12015SendResult TDeclr12015Data::Send()
{
  tblDeclr12015.checkBrowseMode();
  Declr12015SendSteps steps;
  // Passes false so that a clean check does not stop the send with a message box.
  steps.checkRows = [this] { return CheckAllRows(false); };
  steps.showErrors = [this] { ShowErrorBox(true); };
  steps.hideErrors = [this] { ShowErrorBox(false); };
  steps.sendDate = sendDate;
  // The box is read once, when the send starts.
  steps.printProtocol = CheckBox1->isChecked();
  // The send itself has the window read its rows again once they are marked.
  const Declr12015SendResult result = SendDeclr12015(steps);
  UpdateActions();
  return result;
}

// Expects the row to be in insert or edit already, as NewRow and EditRow leave it. Accepting the
// dialog posts the row, anything else cancels it, so no half-edited row stays behind.
void TDeclr12015Data::runEditorOnCurrent()
{
  TDeclr12015Edit editor(tblDeclr12015, this);
  if (runEditor(editor) == QDialog::Accepted) {
    try {
      tblDeclr12015.post();
    } catch (...) {
      // A row that cannot be posted is given up, and the actions are updated here because the
      // rethrow skips the call at the end.
      tblDeclr12015.cancel();
      UpdateActions();
      throw;
    }
  } else {
    tblDeclr12015.cancel();
  }
  UpdateActions();
}

void TDeclr12015Data::NewRow()
{
  tblDeclr12015.checkBrowseMode();
  tblDeclr12015.append();
  runEditorOnCurrent();
}

void TDeclr12015Data::EditRow()
{
  if (!EditDeclrRow(tblDeclr12015)) {
    // Editing an empty range starts a new row, as a data set's edit does.
    NewRow();
    return;
  }
  runEditorOnCurrent();
}

void TDeclr12015Data::DeleteRow()
{
  DeleteDeclrRow(tblDeclr12015);
  // The last row may be gone now, which disables sending, checking and deleting.
  UpdateActions();
}

void TDeclr12015Data::ChooseFields() { FieldsChoise1.Execute(QorDBGrid1); }

void TDeclr12015Data::Reports()
{
  tblDeclr12015.checkBrowseMode();
  CallShowVaziruvFor(6, tblDeclr12015);
}

void TDeclr12015Data::Reload()
{
  ReloadDeclrRows(tblDeclr12015);
  UpdateActions();
}

void TDeclr12015Data::GoToError(const DeclrErrorItem& item)
{
  // The employer's finding belongs to no row, so it has its own id and gets a message instead of a
  // jump.
  if (item.id == kEmployerErrorId) {
    MessageDlgQor(QStringLiteral("Некоректен БУЛСТАТ въведен в \"Служебни данни\"!"), mtInformation, mbOK, 0, mrOk);
    return;
  }
  // The row may have been deleted or sent since the check; the finding then leads nowhere and the
  // grid stays as it is.
  if (!tblDeclr12015.locate(QStringLiteral("ID"), item.id)) {
    return;
  }
  // Record numbers start at 1 and model rows at 0: record 7 is row 6.
  const int row = tblDeclr12015.recNo() - 1;
  // The current column is kept when the finding names no field or the grid does not show that
  // field.
  int column = QorDBGrid1->currentIndex().isValid() ? QorDBGrid1->currentIndex().column() : 0;
  for (int c = 0; c < model->columnCount(); ++c) {
    const Field* f = model->fieldAt(c);
    if (!item.fieldName.isEmpty() && f && f->fieldName().compare(item.fieldName, Qt::CaseInsensitive) == 0) {
      column = c;
    }
  }
  QorDBGrid1->setCurrentIndex(model->index(row, column));
  QorDBGrid1->setFocus();
}

bool TDeclr12015Data::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  // Shift and the keypad flag are masked out, so Shift+F5 works like F5, while Ctrl+F5 or Alt+F5
  // is left to the normal handling.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (watched == QorDBGrid1 && mods == Qt::NoModifier && (key->key() == Qt::Key_F5 || key->key() == Qt::Key_F6)) {
    if (key->key() == Qt::Key_F5) {
      RunFormCommand([this] { NewRow(); });
    } else {
      RunFormCommand([this] { DeleteRow(); });
    }
    // Returning true keeps the key from the grid, which would otherwise handle it as well.
    return true;
  }
  // Ctrl+Tab moves from the grid into the error list, and only while the list is visible. Here the
  // modifiers must match exactly.
  if (watched == QorDBGrid1 && key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier &&
      GroupBox1->isVisible()) {
    GroupBox1->ListView1->setFocus();
    return true;
  }
  if (watched == QorDBGrid1 && key->key() == Qt::Key_Delete && QorDBGrid1->currentIndex().isValid()) {
    const Field* f = model->fieldAt(QorDBGrid1->currentIndex().column());
    // KodPrekOsigL only displays the text for a code, so Delete clears the field behind it,
    // KodPrekOsig, and posts at once. In other columns, or without rows, the key goes on to the
    // normal handling.
    if (f && f->fieldName() == QLatin1String("KodPrekOsigL") && !tblDeclr12015.isEmpty()) {
      RunFormCommand([this] {
        // A row already being edited is not opened again; its other pending changes are posted
        // together with the cleared code.
        if (tblDeclr12015.state() == DataSetState::Browse) {
          tblDeclr12015.edit();
        }
        tblDeclr12015.fieldByName(QStringLiteral("KodPrekOsig"))->clear();
        tblDeclr12015.post();
      });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

TDeclr12015Data* ShowDeclr12015Data()
{
  // Passes the slot for the open window by reference, along with the ways to create a window and
  // to reload its rows.
  return ShowDeclrWindow<TDeclr12015Data>(
      Internal::Declr12015DataForm::openForm(), [] { return new TDeclr12015Data; }, &TDeclr12015Data::Reload);
}
