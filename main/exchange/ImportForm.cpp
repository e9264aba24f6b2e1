/*
 * Shows the import definitions in a modal form and runs an import or the editor for the current
 * one. Import and OpenEditor first post the grid's row through PostShownRow and then read the
 * values from the current record of tblImport. A finished import stores its kind and accepts the
 * dialog; ShowImport reads that kind before the form is destroyed and opens the data form
 * afterwards. The editor window is held in one static pointer that OpenEditor and ShowImport
 * share.
 */
#include "ImportForm.h"

#include "DataModules.h"
#include "DeclrFormFrame.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "ImportEditor.h"
#include "ImportRun.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "ReferenceData.h"
#include "UStatusBarSec.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TImport::TImport(QWidget* parent) : QDialog(parent), tblImport(CompanyDatabase())
{
  setObjectName(QStringLiteral("Import"));
  setWindowTitle(QStringLiteral("Поглъщане на данни"));
  resize(860, 420);

  tblImport.name = QStringLiteral("tblImport");
  DefineImportFields(tblImport, lists);
  tblImport.commandText = QStringLiteral(
      "select rowid as \"rowid\", \"Name\", \"FileName\", \"DosWin\", \"Tip\" from \"Import\" order by rowid");
  tblImport.updateTable = QStringLiteral("Import");
  tblImport.keyFields = QStringLiteral("rowid");
  tblImport.events.beforePost = [](DataSet& ds) {
    const QString error = ImportDefinitionError(ds);
    if (!error.isEmpty()) {
      MessageDlgQor(error, mtError, mbOK, 0, mrOk);
      // The message has been shown by now; the exception is what keeps the row from being posted.
      throw EAbortQor();
    }
  };

  DBGrid1 = new Legacy::TQorDBGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetDataSet(&tblImport);
  std::vector<GridColumn> columns(4);
  columns[0].fieldName = QStringLiteral("Name");
  columns[1].fieldName = QStringLiteral("FileName");
  columns[1].width = 50;
  columns[1].buttonStyle = GridColumn::ButtonStyle::Ellipsis;
  columns[2].fieldName = QStringLiteral("TipText");
  columns[3].fieldName = QStringLiteral("DosWinText");
  DBGrid1->SetColumns(columns);
  DBGrid1->installEventFilter(this);

  DBNavigator1 = new TDeclrNavigator(&tblImport, false, this);
  // Paired with the navigator's buttons by index, so the texts must follow the order of
  // TDeclrNavigator::Button and number at least ButtonCount.
  static const char* const hints[] = {"Първи запис",       "Предишен запис", "Следващ запис",  "Последен запис",
                                      "Добавяне запис",    "Изтриване запис", "Редакция запис", "Запис на диска",
                                      "Отказ от корекциите", "Опресняване"};
  for (int i = 0; i < TDeclrNavigator::ButtonCount; ++i) {
    DBNavigator1->button(TDeclrNavigator::Button(i))->setToolTip(QString::fromUtf8(hints[i]));
  }
  DBNavigator1->onInsert = [this] { tblImport.insert(); };
  DBNavigator1->onDelete = [this] { tblImport.deleteRecord(); };
  DBNavigator1->onEdit = [this] { tblImport.edit(); };
  DBNavigator1->onRefresh = [this] { tblImport.requery(); };

  btnImport = new QPushButton(QStringLiteral("Поглъщане"), this);
  btnImport->setObjectName(QStringLiteral("btnImport"));
  btnEditor = new QPushButton(QStringLiteral("Редактор"), this);
  btnEditor->setObjectName(QStringLiteral("btnEditor"));
  btnFile = new QToolButton(this);
  btnFile->setObjectName(QStringLiteral("btnFile"));
  btnFile->setText(QStringLiteral("..."));
  btnFile->setToolTip(QStringLiteral("Файл"));
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnImport, &QPushButton::clicked, this, [this] { RunFormCommand([this] { Import(); }); });
  SetDialogAcceptButton(btnImport); // an import done closes the form
  connect(btnEditor, &QPushButton::clicked, this, [this] { RunFormCommand([this] { OpenEditor(); }); });
  connect(btnFile, &QToolButton::clicked, this, [this] { RunFormCommand([this] { ChooseFileName(); }); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(DBGrid1);
  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->SetDataSource(DBGrid1->Model()->dataSource());

  auto* top = new QHBoxLayout;
  top->addWidget(DBNavigator1);
  top->addWidget(btnFile);
  top->addWidget(btnImport);
  top->addWidget(btnEditor);
  top->addStretch();
  top->addWidget(FindFirstNextAdv1);
  top->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(DBGrid1);
  layout->addWidget(UStatusBarSec1);

  chooseFile = [this](const QString& initial, int filterIndex) {
    const QStringList filters = QString::fromUtf8(kImportFileFilter).split(QStringLiteral(";;"));
    // Filter indexes count from 1 and the list from 0: index 2 picks the second filter. An index
    // outside the list gives an empty text and no preselected filter.
    QString selected = filters.value(filterIndex - 1);
    return QFileDialog::getOpenFileName(this, QString(), initial, QString::fromUtf8(kImportFileFilter), &selected);
  };

  StoreForm1 = new Legacy::TStoreForm(this);
  lists.open();
  tblImport.open();
}

// Qt would delete the child widgets in the base class destructor, which runs after the member
// tblImport is gone. The widgets that watch the data set are therefore deleted here by hand, while
// it still exists.
TImport::~TImport()
{
  // The watchers of the data set go before it.
  delete UStatusBarSec1;
  delete DBNavigator1;
  delete FindFirstNextAdv1;
  delete DBGrid1;
  tblImport.close();
  lists.close();
}

bool TImport::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == DBGrid1 && event->type() == QEvent::FocusOut) {
    // Focus going to the grid's own cell editor stays in the grid.
    QTimer::singleShot(0, this, [this] {
      // Read from a zero timer, once the focus change is complete; during FocusOut itself the new
      // focus widget is not settled yet. It is null when no widget of the program has the focus,
      // and the pending edit is then finished too. With this form as its context the timer does
      // nothing if the form is destroyed first.
      QWidget* now = QApplication::focusWidget();
      if (now && (now == DBGrid1 || DBGrid1->isAncestorOf(now))) {
        return;
      }
      if (tblImport.active()) {
        RunFormCommand([this] { tblImport.checkBrowseMode(); });
      }
    });
  }
  return QDialog::eventFilter(watched, event);
}

QPointer<TRE>& TImport::editor()
{
  // A QPointer becomes null by itself when the window is destroyed, so callers can test it without
  // being told about the closing.
  static QPointer<TRE> window;
  return window;
}

void TImport::ChooseFileName()
{
  if (!tblImport.active()) {
    return;
  }
  const QString current = tblImport.fieldByName(QStringLiteral("FileName"))->asString().trimmed();
  const Field* tip = tblImport.fieldByName(QStringLiteral("Tip"));
  const QString chosen = chooseFile(current, ImportFileFilterIndex(tip->isNull() ? 0 : int(tip->asInteger())));
  if (chosen.isEmpty()) {
    return;
  }
  // A field takes a value only in a row being edited or inserted. From Browse the current row goes
  // into edit, or a new row is appended when the table is empty; a row already in edit is used as
  // it is. The row is not posted here.
  if (tblImport.state() == DataSetState::Browse) {
    if (tblImport.isEmpty()) {
      tblImport.append();
    } else {
      tblImport.edit();
    }
  }
  tblImport.fieldByName(QStringLiteral("FileName"))->setAsString(NormaliseFileName(chosen));
}

bool TImport::PostShownRow()
{
  if (!tblImport.active()) {
    return false;
  }
  // A text still in a cell's editor and the row in edit are posted first; a
  // new row left empty is given up and nothing runs for the row before it.
  const bool inserting = tblImport.state() == DataSetState::Insert;
  const int rows = tblImport.recordCount();
  if (!DataSetTableModel::PostEditedRow(*DBGrid1) || tblImport.isEmpty()) {
    return false;
  }
  // A new row that was posted leaves the count as it was before; a different count means that the
  // row was given up and the current record is another definition, which must not run.
  return !inserting || tblImport.recordCount() == rows;
}

bool TImport::Import()
{
  // The import runs with the values the grid shows.
  if (!PostShownRow()) {
    return false;
  }
  const QVariant kind = tblImport.fieldByName(QStringLiteral("Tip"))->value();
  const int k = kind.isNull() ? 0 : kind.toInt();
  // A null kind was turned into 0 above, so a definition without a kind stops here as well.
  if (k < 1 || k > 13) {
    return false;
  }
  const QString file = tblImport.fieldByName(QStringLiteral("FileName"))->asString();
  const QVariant codePage = tblImport.fieldByName(QStringLiteral("DosWin"))->value();
  if (!ImportDefinitionFile(kind, file, codePage)) {
    return false;
  }
  // Set before the dialog is accepted, because ShowImport reads it as soon as exec returns.
  importedKind_ = k;
  accept();
  return true;
}

void TImport::OpenEditor()
{
  // The editor opens the file the grid shows.
  if (!PostShownRow()) {
    return;
  }
  const Field* tip = tblImport.fieldByName(QStringLiteral("Tip"));
  if (!tip->isNull() && tip->asInteger() == 13) {
    MessageDlgQor(QStringLiteral("Функционалността не е достъпна за този тип импорт."), mtInformation, mbOK, 0, mrOk);
    return;
  }
  QPointer<TRE>& window = editor();
  if (!window) {
    // A window of its own beside the modal form, which it does not outlive.
    window = new TRE(this);
    // Closing the window frees it and so empties editor(); the next call then makes a new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  const QString file = tblImport.fieldByName(QStringLiteral("FileName"))->asString();
  // Without a name or an existing file nothing is loaded, but the window is still shown.
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    const Field* dosWin = tblImport.fieldByName(QStringLiteral("DosWin"));
    if (!dosWin->isNull() && dosWin->asInteger() == kImportDos) {
      window->LoadDosFile(file);
    } else {
      window->PerformFileOpen(file);
    }
  }
  window->show();
  window->raise();
  window->SetUnmodified();
}

void ShowImport()
{
  int imported = 0;
  {
    // The inner block destroys the form before the data form is opened; the kind is copied out of
    // it first.
    TImport form;
    form.StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
    form.exec();
    form.StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
    imported = form.importedKind();
  }
  // The window is a child of the form and normally went with it, leaving the pointer null; only
  // one that is still alive is deleted here.
  if (QPointer<TRE>& window = TImport::editor(); window) {
    delete window.data();
  }
  if (imported > 0) {
    OpenImportDataForm(imported);
  }
}
