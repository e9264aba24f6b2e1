/*
 * Runs the window of the current period's income certificates: a grid of persons, the income rows
 * of the selected person below it, and a list of check findings. The person table is limited to
 * PeriodId, and its scroll, open, post and delete events limit the income table to the current
 * person, so both grids follow one cursor. The check, send, print and delete commands end open
 * edits first, because checks and the duplicate query read stored rows. Sending goes through
 * checks, header, date, file and sent mark in that order, then opens the current period again.
 */
#include "Spr73_6DataForm.h"

#include "DeclrReports.h"

#include "DeclrCurrentParts.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "DataSetTableModel.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "ImportClear.h"
#include "IncomeCertificateBindings.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "SmallDialogs.h"
#include "Spr73_6Checks.h"
#include "Spr73_6Periods.h"
#include "Spr73_6Record.h"
#include "SqlHelpers.h"
#include "UStatusBarMD.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::Spr73_6DataFormImpl {

// The QPointer turns null by itself when the window is destroyed, so the holder never keeps a
// dangling pointer between two showings.
QPointer<TSpr73_6Data>& openForm()
{
  static QPointer<TSpr73_6Data> form;
  return form;
}

// The identifier column drawn in the duplicate colour, then as the grid draws it.
class IdentDelegate : public Legacy::TQorDBGridDelegate {
public:
  explicit IdentDelegate(TSpr73_6Data* form) : Legacy::TQorDBGridDelegate(form->QorDBGrid1), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The current cell is skipped and keeps the grid's own look. The column is looked up on each
    // paint, so it stays right when the visible fields change. The fill comes before the base
    // paint, which would otherwise be covered by it.
    if (index.column() == form_->columnOf(QStringLiteral("IdentNo")) && index != form_->QorDBGrid1->currentIndex()) {
      const QColor c = form_->IdentColorOfRow(index.row());
      if (c.isValid()) {
        painter->fillRect(option.rect, c);
      }
    }
    Legacy::TQorDBGridDelegate::paint(painter, option, index);
  }

private:
  TSpr73_6Data* form_;
};

const QString kDeleteQuestion = QStringLiteral("Желаете ли да изтриете записа?");

// The delete question of a person or income row; No abandons the delete silently.
void askDelete()
{
  if (MessageDlgQor(kDeleteQuestion, mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) != mrYes) {
    // Thrown from inside beforeDelete, so the record is still in place when the delete is
    // abandoned.
    throw EAbortQor();
  }
}

// A grid over a table with the grid's own texts of the declaration forms.
Legacy::TQorDBGrid* makeGrid(QWidget* parent, const char* name, DataSet* table)
{
  auto* grid = new Legacy::TQorDBGrid(parent);
  grid->setObjectName(QLatin1String(name));
  grid->SetDataSet(table);
  // The form asks its own question in the table's delete.
  grid->ConfirmDelete = false;
  return grid;
}

} // namespace Internal::Spr73_6DataFormImpl

// The order matters: fields, event handlers, widgets, and opening last. Opening the persons fires
// afterOpen, which repaints QorDBGrid1 and fills the income table, and OpenCurrentPeriod also
// touches the error box and the menu actions, so all of these must exist by then. The code lists
// open before the persons, whose fields were defined with them.
TSpr73_6Data::TSpr73_6Data(QWidget* parent)
    : QWidget(parent, Qt::Window), lists(Spr73_6::CodeListDefs()), tblSpr73_6(CompanyDatabase()),
      tblSpr73_6_Income(CompanyDatabase())
{
  using namespace Internal::Spr73_6DataFormImpl;
  setObjectName(QStringLiteral("Spr73_6Data"));
  setWindowTitle(QStringLiteral("Текущи данни по Справка по чл.73, ал.6 от ЗДДФЛ"));
  resize(1000, 650);

  tblSpr73_6.name = QStringLiteral("tblSpr73_6");
  Spr73_6::DefinePersonFields(tblSpr73_6, &lists);
  tblSpr73_6_Income.name = QStringLiteral("tblSpr73_6_Income");
  Spr73_6::DefineIncomeFields(tblSpr73_6_Income);
  const auto notCurrent = [this] {
    // The refused write's period was sent meanwhile: the form goes over to
    // the current period once the running command has unwound.
    if (!reloadPending_) {
      reloadPending_ = true;
      QTimer::singleShot(0, this, [this] {
        // Cleared before the reload, so a refusal during it can queue another one.
        reloadPending_ = false;
        RunFormCommand([this] { OpenCurrentPeriod(); });
      });
    }
  };
  tblSpr73_6.onNotCurrent = notCurrent;
  tblSpr73_6_Income.onNotCurrent = notCurrent;

  tblSpr73_6.events.onNewRecord = [this](DataSet& ds) {
    // The person range is keyed by this field, so without it the new row would not belong to the
    // period on show. FlagChange starts at 0, a value the checks accept.
    ds.fieldByName(QStringLiteral("ID__Spr73_6_Period"))->setValue(PeriodId);
    ds.fieldByName(QStringLiteral("FlagChange"))->setValue(0);
  };
  tblSpr73_6.events.afterScroll = [this](DataSet&) { syncIncomes(); };
  tblSpr73_6.events.afterOpen = [this](DataSet&) {
    RefreshDuplicates();
    syncIncomes();
  };
  // Posting one person can create or end a duplicate on another row, so the whole set is read
  // again. A new person whose ID was null until now also gets its own income range here.
  tblSpr73_6.events.afterPost = [this](DataSet&) {
    RefreshDuplicates();
    syncIncomes();
  };
  tblSpr73_6.events.beforeDelete = [this](DataSet&) {
    if (askPersonDelete_) {
      askDelete();
    }
  };
  tblSpr73_6.events.afterDelete = [this](DataSet&) {
    RefreshDuplicates();
    syncIncomes();
  };
  tblSpr73_6_Income.events.beforeInsert = [this](DataSet&) {
    // An income row belongs to a stored person.
    tblSpr73_6.checkBrowseMode();
    // Tested after the edit has ended, because ending it can change which person is current and
    // whether that person has an ID.
    if (!tblSpr73_6.active() || tblSpr73_6.isEmpty() || tblSpr73_6.fieldByName(QStringLiteral("ID"))->isNull()) {
      throw EAbortQor();
    }
  };
  tblSpr73_6_Income.events.onNewRecord = [this](DataSet& ds) {
    ds.fieldByName(QStringLiteral("ID__Spr73_6"))->setValue(tblSpr73_6.fieldByName(QStringLiteral("ID"))->value());
  };
  tblSpr73_6_Income.events.beforeDelete = [](DataSet&) { askDelete(); };

  // Persons.
  QorDBGrid1 = makeGrid(this, "QorDBGrid1", &tblSpr73_6);
  model = QorDBGrid1->Model();
  QorDBGrid1->SetNewMultiSelect(true);
  QorDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  QorDBGrid1->installEventFilter(this);
  QorDBGrid1->setItemDelegate(new IdentDelegate(this));
  // A block or the marked rows: the grid asks once, the person question is off meanwhile.
  QorDBGrid1->BeforeBlockDelete = [this](int, int, int, int, BookmarkList&) { askPersonDelete_ = false; };
  QorDBGrid1->AfterBlockDelete = [this](int, int, int, int, BookmarkList&) { askPersonDelete_ = true; };
  DBNavigator1 = new TQorDBNavigator(&tblSpr73_6, TQorDBNavigator::AllButtons, this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  // The navigator takes the same path as the menu command, so an unfinished new person is
  // cancelled rather than deleted.
  DBNavigator1->onDelete = [this] { RunFormCommand([this] { DeletePerson(); }); };
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  FindFirstNextAdv1->setMinimumWidth(260);
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  auto* top = new QHBoxLayout;
  top->addWidget(btnExit);
  top->addWidget(DBNavigator1);
  top->addStretch();
  top->addWidget(FindFirstNextAdv1);

  // Incomes of the current person.
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* page = new QWidget(PageControl1);
  page->setObjectName(QStringLiteral("TabSheetIncome"));
  PageControl1->addTab(page, QString::fromUtf8(Spr73_6::kIncomePage));
  QorDBGridIncome = makeGrid(page, "QorDBGridIncome", &tblSpr73_6_Income);
  modelIncome = QorDBGridIncome->Model();
  QorDBGridIncome->installEventFilter(this);
  DBNavigator2 = new TQorDBNavigator(&tblSpr73_6_Income, TQorDBNavigator::AllButtons, page);
  DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
  FindFirstNextAdv2 = new Legacy::TFindFirstNextAdv(page);
  FindFirstNextAdv2->setObjectName(QStringLiteral("FindFirstNextAdv2"));
  FindFirstNextAdv2->SetDbGrid(QorDBGridIncome);
  FindFirstNextAdv2->setMinimumWidth(260);
  auto* incomeBar = new QHBoxLayout;
  incomeBar->addWidget(DBNavigator2);
  incomeBar->addStretch();
  incomeBar->addWidget(FindFirstNextAdv2);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(2, 2, 2, 2);
  pageLayout->addLayout(incomeBar);
  pageLayout->addWidget(QorDBGridIncome);

  Splitter2 = new QSplitter(Qt::Vertical, this);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->addWidget(QorDBGrid1);
  Splitter2->addWidget(PageControl1);
  // The pane takes Splitter2 in, which is why the window's layout receives the pane's Splitter1
  // and not Splitter2.
  errorPane_ = DeclrErrorPane::make(this, Splitter2);
  GroupBox1 = errorPane_.box;
  Splitter1 = errorPane_.splitter;

  UStatusBarMD1 = new TUStatusBarMD(this);
  UStatusBarMD1->setObjectName(QStringLiteral("UStatusBarMD1"));
  UStatusBarMD1->SetDataSource(model->dataSource());
  UStatusBarMD1->SetDataSourceDet(modelIncome->dataSource());

  auto* layout = new QVBoxLayout(this);
  // Without this the layout would impose its own minimum size on the window.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(top);
  layout->addWidget(Splitter1, 1);
  layout->addWidget(UStatusBarMD1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  actSend =
      PopupMenu1->addAction(QStringLiteral("Изпращане на данни"), this, [this] { RunFormCommand([this] { Send(); }); });
  const DeclrCheckMenu checks = DeclrCheckMenu::add(
      PopupMenu1, this, [this] { CheckData(false, true); }, [this] { CheckData(true, true); },
      [this] { ShowErrorBox(!GroupBox1->isVisible()); });
  menuCheck = checks.menu;
  actCheckCurrent = checks.current;
  actCheckAll = checks.all;
  actErrorList = checks.errorList;
  actDelete =
      PopupMenu1->addAction(QStringLiteral("Изтриване"), this, [this] { RunFormCommand([this] { DeletePerson(); }); });
  actViewHeader = PopupMenu1->addAction(QStringLiteral("Визуализация на заглавни данни"), this,
                                        [this] { RunFormCommand([this] { EditPeriod(true); }); });
  actEditHeader = PopupMenu1->addAction(QStringLiteral("Редакция на заглавни данни"), this,
                                        [this] { RunFormCommand([this] { EditPeriod(false); }); });
  actPrint = PopupMenu1->addAction(QStringLiteral("Служебна бележка по чл. 45, ал. 1"), this,
                                   [this] { RunFormCommand([this] { PrintBlanks(); }); });
  // The user reports of the group the income certificate shares with
  // Declaration 1 - 2015, over the period's persons.
  actReports = PopupMenu1->addAction(QStringLiteral("Справки"), this, [this] {
    RunFormCommand([this] {
      tblSpr73_6.checkBrowseMode();
      CallShowVaziruvFor(6, tblSpr73_6);
    });
  });
  actFields = PopupMenu1->addAction(QStringLiteral("Видими полета"), this,
                                    [this] { RunFormCommand([this] { ChooseFields(); }); });
  // Row changes do not refresh the actions themselves, so their state is worked out each time the
  // menu is about to open.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TSpr73_6Data::UpdateActions);
  connect(QorDBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(QorDBGrid1->viewport()->mapToGlobal(pos)); });
  connect(GroupBox1, &TDeclrErrorBox::errorActivated, this, &TSpr73_6Data::GoToError);

  // Send calls these two members instead of the dialog and the file writer directly, so either
  // step can be replaced without touching Send.
  sendDate = [] { return EnterSendDate(); };
  writeFile = [](int periodId) { return WriteSpr73_6File(periodId); };

  StoreForm1 = new Legacy::TStoreForm(this);
  lists.open();
  OpenCurrentPeriod();
}

// Qt deletes child widgets in the base class destructor, which runs after the member tables are
// gone. The widgets that use the tables are therefore deleted by hand here.
TSpr73_6Data::~TSpr73_6Data()
{
  // The watchers of the tables go before the tables.
  delete UStatusBarMD1;
  delete DBNavigator1;
  delete DBNavigator2;
  delete FindFirstNextAdv1;
  delete FindFirstNextAdv2;
  delete QorDBGrid1;
  delete QorDBGridIncome;
  // The handlers are dropped before closing, so that no table event can reach the grid deleted
  // above. The incomes close before their persons, and the code lists last.
  tblSpr73_6.events = DataSetEvents();
  tblSpr73_6_Income.close();
  tblSpr73_6.close();
  lists.close();
}

// Not called by the constructor, so whoever shows the form decides when the layout applies. It
// uses the same operator and store name as the save in closeEvent.
void TSpr73_6Data::LoadLayout() { StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName)); }

void TSpr73_6Data::closeEvent(QCloseEvent* event)
{
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  QWidget::closeEvent(event);
}

// Keeps a copy that the checks compare with EIKTransfrom. It has to be reread whenever PeriodId or
// the header changes, or incomes would be compared with the wrong submitter.
void TSpr73_6Data::LoadSubmitterEIK()
{
  const QVariant v = SqlScalar(CompanyDatabase(), QStringLiteral("select \"InsurerEIK\" from \"Spr73_6_Period\" where \"ID\" = ?"),
                                        {PeriodId});
  SubmitterEIK = v.isNull() ? QString() : v.toString();
}

// Also serves as the reload after a send or a refused write. PeriodId is set first because the
// submitter look-up, the range, the duplicate query and new records all read it.
void TSpr73_6Data::OpenCurrentPeriod()
{
  PeriodId = GetCurrentSpr73_6Period(true);
  LoadSubmitterEIK();
  tblSpr73_6.disableControls();
  try {
    // The incomes close first, so none stay on show for a person of the previous period.
    tblSpr73_6_Income.close();
    tblSpr73_6.close();
    tblSpr73_6.setRange({PeriodId}, {PeriodId});
    tblSpr73_6.open();
  } catch (...) {
    // Every disableControls needs its enableControls, also on failure; otherwise the grids would
    // stay frozen after the error.
    tblSpr73_6.enableControls();
    throw;
  }
  tblSpr73_6.enableControls();
  syncIncomes();
  // Old findings carry IDs of the rows shown before, so the list is emptied rather than left
  // pointing at them.
  GroupBox1->setErrors({});
  ShowErrorBox(false);
}

// Makes the income table follow the person cursor. It is called from several events and can be
// repeated without harm, since it derives the range afresh from the current person.
void TSpr73_6Data::syncIncomes()
{
  if (!tblSpr73_6.active()) {
    tblSpr73_6_Income.close();
    return;
  }
  const Field* id = tblSpr73_6.fieldByName(QStringLiteral("ID"));
  // With no person, or one not yet given an ID, -1 serves as the key: the income table stays open
  // without a real owner.
  const QVariant person = tblSpr73_6.isEmpty() || id->isNull() ? QVariant(-1) : id->value();
  // An income row under edit belongs to the person being left, so it is settled before the range
  // moves on.
  if (tblSpr73_6_Income.active() && tblSpr73_6_Income.state() != DataSetState::Browse) {
    tblSpr73_6_Income.checkBrowseMode();
  }
  // An open table only needs the new range; open is called just for a closed one.
  tblSpr73_6_Income.setRange({person}, {person});
  if (!tblSpr73_6_Income.active()) {
    tblSpr73_6_Income.open();
  }
}

// Reads stored rows, so an identifier being typed changes no colour until it is posted. The
// explicit repaint is needed because the colours come from this set and not from the model.
void TSpr73_6Data::RefreshDuplicates()
{
  duplicates_ = Spr73_6CheckSource(CompanyDatabase(), PeriodId).duplicateIdents();
  QorDBGrid1->viewport()->update();
}

// The value is taken by row number and the cursor stays put: this runs while painting, and a
// scroll event there would reload the incomes. An invalid colour means no duplicate.
QColor TSpr73_6Data::IdentColorOfRow(int row) const
{
  const QVariant ident = tblSpr73_6.valueAt(row, tblSpr73_6.fieldByName(QStringLiteral("IdentNo")));
  return !ident.isNull() && duplicates_.contains(ident.toString()) ? kSpr73_6DuplicateColor : QColor();
}

// Gives -1 for a field the grid does not show. No painted cell has that column, so the delegate
// then colours nothing.
int TSpr73_6Data::columnOf(const QString& fieldName) const
{
  for (int c = 0; c < model->columnCount(); ++c) {
    const Field* f = model->fieldAt(c);
    if (f && f->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
      return c;
    }
  }
  return -1;
}

void TSpr73_6Data::UpdateActions()
{
  const bool rows = tblSpr73_6.active() && !tblSpr73_6.isEmpty();
  actSend->setEnabled(rows);
  menuCheck->setEnabled(rows);
  actDelete->setEnabled(rows);
  actErrorList->setEnabled(!GroupBox1->errors().isEmpty());
  actErrorList->setText(GroupBox1->isVisible() ? QStringLiteral("Скрий списъка с грешки")
                                               : QStringLiteral("Покажи списъка с грешки"));
}

void TSpr73_6Data::ShowErrorBox(bool visible)
{
  // The pane changes first, because UpdateActions takes the menu caption from the visibility of
  // the box.
  errorPane_.show(visible);
  UpdateActions();
}

// Checks the current person, or with allRecords the header and the persons in the grid, and
// returns whether the list stayed empty. Pending edits end first, incomes before persons, since
// the source reads the database. Send passes false for showNoErrors to avoid a message in the
// middle of its steps.
bool TSpr73_6Data::CheckData(bool allRecords, bool showNoErrors)
{
  tblSpr73_6_Income.checkBrowseMode();
  tblSpr73_6.checkBrowseMode();
  DeclrErrorList errors;
  const Spr73_6CheckSource source(CompanyDatabase(), PeriodId);
  const QSet<QString> duplicates = source.duplicateIdents();
  try {
    if (allRecords) {
      source.checkHeader(errors);
      const Field* idField = tblSpr73_6.fieldByName(QStringLiteral("ID"));
      const int total = tblSpr73_6.recordCount();
      std::unique_ptr<AgencyProgress> progress = MakeProgressWindow();
      progress->start(QStringLiteral("Контрол на данни"), total);
      // The persons in the grid's order.
      for (int row = 0; row < total; ++row) {
        if (!progress->step(row + 1)) {
          break;
        }
        source.checkPerson(tblSpr73_6.valueAt(row, idField).toInt(), duplicates, SubmitterEIK, errors);
      }
      progress->finish();
    } else if (tblSpr73_6.active() && !tblSpr73_6.isEmpty()) {
      source.checkPerson(tblSpr73_6.fieldByName(QStringLiteral("ID"))->asInteger(), duplicates, SubmitterEIK, errors);
    }
  } catch (...) {
    // A failure halfway still shows the findings collected so far, then goes on to the caller.
    GroupBox1->setErrors(errors);
    ShowErrorBox(!errors.isEmpty());
    throw;
  }
  GroupBox1->setErrors(errors);
  const bool noErrors = errors.isEmpty();
  if (noErrors && showNoErrors) {
    MessageDlgQor(QStringLiteral("Няма открити грешки!"), mtInformation, mbOK, 0, mrOk);
  }
  ShowErrorBox(!noErrors);
  return noErrors;
}

// Returns true only once the period is marked as sent. Each earlier exit leaves it unmarked.
bool TSpr73_6Data::Send()
{
  tblSpr73_6_Income.checkBrowseMode();
  tblSpr73_6.checkBrowseMode();
  if (!Spr73_6PeriodIsCurrent(CompanyDatabase(), PeriodId)) {
    // Sent from another window meanwhile.
    OpenCurrentPeriod();
    return false;
  }
  if (Spr73_6PersonIds(PeriodId).isEmpty()) {
    MessageDlgQor(QStringLiteral("Няма текущи данни за изпращане!"), mtInformation, mbOK, 0, mrOk);
    return false;
  }
  // Findings do not block the send, but going on needs an explicit Yes, as No is the default
  // button. Declining leaves the list open for correction.
  if (!CheckData(true, false)) {
    if (AskAgencyQuestion(QStringLiteral("Открити са грешки! Желаете ли да продължите операцията?"), mtWarning,
                          mbYes | mbNo, mbNo, mrNo) != mrYes) {
      ShowErrorBox(true);
      return false;
    }
  }
  ShowErrorBox(false);
  EditPeriod(false);
  const QDate date = sendDate();
  // The mark follows the file: when writing reports false, the period stays current and the send
  // can be repeated.
  if (!writeFile(PeriodId)) {
    return false;
  }
  MarkSpr73_6PeriodSent(PeriodId, date);
  OpenCurrentPeriod();
  return true;
}

void TSpr73_6Data::DeletePerson()
{
  if (!tblSpr73_6.active() || tblSpr73_6.isEmpty()) {
    return;
  }
  // A person still being inserted is not stored yet, so cancelling removes it without a question.
  if (tblSpr73_6.state() == DataSetState::Insert) {
    tblSpr73_6.cancel();
    return;
  }
  tblSpr73_6.checkBrowseMode();
  // A No to the delete question arrives as EAbortQor and ends here; other exceptions pass on to
  // the caller.
  try {
    tblSpr73_6.deleteRecord();
  } catch (const EAbortQor&) {
  }
}

void TSpr73_6Data::EditPeriod(bool readOnly)
{
  tblSpr73_6.checkBrowseMode();
  EditSpr73_6Period(PeriodId, readOnly, runPeriodDialog);
  // A read-only view cannot change InsurerEIK, so the copy is reread only after an editable one.
  if (!readOnly) {
    LoadSubmitterEIK();
  }
}

// Turning marks into IDs means visiting each marked row, so the cursor moves with the controls
// disabled. A mark whose row is no longer found is skipped.
QString TSpr73_6Data::BlankIdList()
{
  tblSpr73_6.checkBrowseMode();
  if (!tblSpr73_6.active() || tblSpr73_6.isEmpty()) {
    return QString();
  }
  BookmarkList& marks = QorDBGrid1->SelectedRows();
  QList<int> marked;
  const Bookmark here = tblSpr73_6.bookmark();
  tblSpr73_6.disableControls();
  for (int i = 0; i < marks.count(); ++i) {
    if (tblSpr73_6.gotoBookmark(marks.at(i))) {
      marked << tblSpr73_6.fieldByName(QStringLiteral("ID"))->asInteger();
    }
  }
  // The old position has to be back before the last statement reads the current person's ID;
  // otherwise it would be that of the last marked row.
  tblSpr73_6.gotoBookmark(here);
  tblSpr73_6.enableControls();
  return Spr73_6IdList(marked, tblSpr73_6.fieldByName(QStringLiteral("ID"))->asInteger());
}

void TSpr73_6Data::PrintBlanks()
{
  const QString ids = BlankIdList();
  if (!ids.isEmpty()) {
    CallPrintSpr73_6Blank(ids);
  }
}

void TSpr73_6Data::ChooseFields() { FieldsChoise1.Execute(QorDBGrid1); }

// Item id 0 means a header field and opens the header for editing. Otherwise the person is located
// first, even for an income finding, because moving to the person is what loads the income rows
// searched next. A row deleted since the check is not found, and nothing is selected.
void TSpr73_6Data::GoToError(const DeclrErrorItem& item)
{
  if (item.id == 0) {
    EditPeriod(false);
    return;
  }
  if (!tblSpr73_6.locate(QStringLiteral("ID"), item.id)) {
    return;
  }
  const auto focus = [](Legacy::TQorDBGrid* grid, DataSetTableModel* m, DataSet& table, const QString& field) {
    // The fallback when the field has no visible column: the present column is kept, or the first
    // one if no cell is current.
    int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
    for (int c = 0; c < m->columnCount(); ++c) {
      const Field* f = m->fieldAt(c);
      if (f && f->fieldName().compare(field, Qt::CaseInsensitive) == 0) {
        column = c;
      }
    }
    // recNo counts from 1 and model rows from 0, so record 5 is row 4.
    grid->setCurrentIndex(m->index(table.recNo() - 1, column));
    grid->setFocus();
  };
  if (item.subId != 0) {
    if (tblSpr73_6_Income.locate(QStringLiteral("ID"), item.subId)) {
      focus(QorDBGridIncome, modelIncome, tblSpr73_6_Income, item.fieldName);
    }
    return;
  }
  focus(QorDBGrid1, model, tblSpr73_6, item.fieldName);
}

bool TSpr73_6Data::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && (watched == QorDBGrid1 || watched == QorDBGridIncome)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Tab: to the error list while it is shown.
    if (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier) && GroupBox1->isVisible()) {
      GroupBox1->ListView1->setFocus();
      // Consumes the key, so the grid does not move its own cell as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Hands the shared helper the window holder, a factory and the reload method. The factory needs no
// reload of its own, as the constructor already opens the current period.
TSpr73_6Data* ShowSpr73_6Data()
{
  return ShowDeclrWindow<TSpr73_6Data>(
      Internal::Spr73_6DataFormImpl::openForm(), [] { return new TSpr73_6Data; }, &TSpr73_6Data::OpenCurrentPeriod);
}
