/*
 * Shows the files attached to one master record and moves their bytes between disk and the
 * database. The list rows carry only names and IDs; the compressed bytes sit in a content row that
 * is fetched by the current row's ID when an operation needs it. SetProcedures has to name the
 * procedures before the first refresh, because the data set starts with empty names. The widget
 * half turns clicks into calls on List, which works on the current row of dsetAttach. Viewing,
 * printing and editing share one temporary folder that the list owns.
 */
#include "DriftAttachU.h"

#include "DataSet.h"
#include "DataSource.h"
#include "DriftGridPaneU.h"
#include "DriftPanesHostLayer.h"
#include "EditAttachU.h"
#include "GlobalDBUXml.h"
#include "GlobalUCompression.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "NomDialogLook.h"
#include "QorDBGrid.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

// ---- TDriftAttachList --------------------------------------------------------------

TDriftAttachList::TDriftAttachList(const QSqlDatabase& db)
    : dsetAttach(NewDriftPaneDataSet(db, QString(), QString())), db_(db)
{
  // The handler reads MasterID when a row is inserted, not when the handler is set, so a new row
  // gets the master of the latest refresh.
  dsetAttach->events.onNewRecord = [this](DataSet& ds) {
    ds.fieldByName(QStringLiteral("NID"))->setAsInteger(MasterID);
  };
  // OnModify is looked up at each event, so an owner may set, replace or clear it at any time
  // after construction.
  auto modified = [this](DataSet&) {
    if (OnModify)
      OnModify();
  };
  dsetAttach->events.afterPost = modified;
  dsetAttach->events.afterDelete = modified;
}

TDriftAttachList::~TDriftAttachList()
{
  // The last stores of the edits still happen; an owner that is going away
  // is not called back.
  OnModify = nullptr;
  // The edits hold callbacks into this object and files in folder_, so they are ended while all
  // members still exist.
  StopEdits();
}

void TDriftAttachList::SetProcedures(const QString& attach, const QString& content, const QString& updateTable)
{
  // Closed before the names change, so rows read by the old procedure are never posted to the new
  // table. The list stays closed until the next refresh.
  dsetAttach->close();
  dsetAttach->procedureName = attach;
  dsetAttach->updateTable = updateTable;
  dsetAttach->keyFields = QStringLiteral("ID");
  contentProc_ = content;
  updateTable_ = updateTable;
}

void TDriftAttachList::RefreshData(int id)
{
  // The guard lives to the end of the function, so it also covers the early return for 0 and an
  // exception from open().
  DataSetControlsOff off(*dsetAttach);
  dsetAttach->close();
  MasterID = id;
  if (id == 0)
    return;
  // The master ID is passed by position: the procedure's first parameter must be the master, and
  // the parameter list must not be empty.
  dsetAttach->parameters.front().value = id;
  dsetAttach->open();
}

void TDriftAttachList::RefreshDataWithParZero(int id)
{
  DataSetControlsOff off(*dsetAttach);
  dsetAttach->close();
  MasterID = id;
  dsetAttach->parameters.front().value = id;
  // A failed open is tried once more. If the second try succeeds, the caller still gets the first
  // error; if it throws too, its own error leaves instead.
  try {
    dsetAttach->open();
  } catch (...) {
    // The list is open even after a failure.
    dsetAttach->open();
    throw;
  }
}

bool TDriftAttachList::HasFile() const
{
  // The order of the tests matters: the field is read only when the list is open and has a row.
  // The content row is not queried, so this stays cheap enough to call whenever the menu pops up.
  return dsetAttach->active() && !dsetAttach->isEmpty() &&
         !dsetAttach->fieldByName(QStringLiteral("FileName"))->asString().isEmpty();
}

std::unique_ptr<TQorStoredProcDataSet> TDriftAttachList::openContent() const
{
  // Gives the content row of the current attachment as a separate open data set owned by the
  // caller. The list must be open on the wanted row. Callers check that recordCount() is 1 before
  // they touch the blob.
  auto ds = NewDriftPaneDataSet(db_, contentProc_, updateTable_);
  ds->parameters.front().value = dsetAttach->fieldByName(QStringLiteral("ID"))->value();
  ds->open();
  return ds;
}

bool TDriftAttachList::AttachFile(const QString& fileName)
{
  if (fileName.isEmpty())
    return false;
  try {
    // The file is compressed first, outside the transaction.
    MemDataSet buffer;
    // A one-field memory table serves only as a blob field for the loader to fill. A file that
    // cannot be read or exceeds FileBound therefore fails before the list row enters edit state
    // and before any lock is taken.
    buffer.addField(QStringLiteral("FileContent"), FieldType::Blob);
    buffer.open();
    buffer.append();
    LoadBlobFieldFromFileExt(*buffer.fieldByName(QStringLiteral("FileContent")), fileName, true, FileBound);
    const QByteArray compressed = buffer.fieldByName(QStringLiteral("FileContent"))->asBytes();

    SqlTransaction transaction(db_);
    // The name and the bytes live in two data sets, so one transaction ties them together: a row
    // must not show a new name over the old content. The content row is then found by the ID of
    // the row just posted.
    dsetAttach->edit();
    dsetAttach->fieldByName(QStringLiteral("FileName"))->setAsString(QFileInfo(fileName).fileName());
    dsetAttach->post();
    auto content = openContent();
    if (content->recordCount() == 1) {
      content->edit();
      content->fieldByName(QStringLiteral("FileContent"))->setAsBytes(compressed);
      content->post();
    }
    transaction.commit();
    return true;
  } catch (const std::exception& e) {
    // Leaving the try block has already destroyed the transaction object, so the rollback comes
    // before the message box and does not wait for the operator. A row still being edited is
    // cancelled before the list is closed below.
    if (dsetAttach->state() == DataSetState::Edit || dsetAttach->state() == DataSetState::Insert)
      dsetAttach->cancel();
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при закачане на файл."), QString::fromUtf8(e.what()));
    // Reread because the name may already have been posted locally: if storing the bytes of
    // "a.pdf" fails, the row would go on showing "a.pdf" although the database has the former
    // name. This variant is used because it also opens for a MasterID of 0.
    RefreshDataWithParZero(MasterID);
    return false;
  }
}

void TDriftAttachList::FileSave(const QString& fileName)
{
  // Works on the current row. The blob is written only when there is exactly one content row.
  auto content = openContent();
  if (content->recordCount() == 1)
    SaveBlobFieldToFile(*content->fieldByName(QStringLiteral("FileContent")), fileName, FileBound);
}

bool TDriftAttachList::SaveAs(const QString& fileName)
{
  // An answer other than Yes leaves the existing file as it was, and No is the preselected button.
  if (QFileInfo::exists(fileName) && MessageDlgQor(QStringLiteral("Файлът съществува! Да се запише ли върху него?"),
                                                   mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return false;
  FileSave(fileName);
  return true;
}

QString TDriftAttachList::WriteTemporary()
{
  if (!folder_.isValid())
    throw EQorException(QStringLiteral("Не може да се създаде временна папка."));
  // Only the base name of the stored name: no folders, no "..".
  QString base =
      QFileInfo(
          dsetAttach->fieldByName(QStringLiteral("FileName"))->asString().replace(QLatin1Char('\\'), QLatin1Char('/')))
          .fileName();
  // With the backslashes turned into slashes, "C:\docs\a.pdf" gives "a.pdf" on every platform. A
  // name ending in a slash gives an empty base, and ".." comes through fileName() unchanged; both
  // would point at a folder, so they become "file".
  if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
    base = QStringLiteral("file");
  const QString target = folder_.filePath(base);
  FileSave(target);
  return target;
}

void TDriftAttachList::ViewFile()
{
  // The written file is not deleted here, because the program that shows it may go on reading it
  // after the call returns. It goes away with the folder.
  const QString file = WriteTemporary();
  if (ExecuteFile(file, QString(), QString(), 1) < 32)
    MessageDlgQor(QStringLiteral("Файла е недостъпен в момента!"), mtWarning, mbOK, 0);
}

void TDriftAttachList::PrintRows(const BookmarkList* marked, int printerIndex)
{
  QStringList failed;
  // Handles the row that is current when it is called. An exception counts as a failed print and
  // is not passed on, so one bad file does not stop the remaining rows.
  auto printCurrent = [&] {
    if (dsetAttach->fieldByName(QStringLiteral("FileName"))->asString().isEmpty())
      return;
    QString file;
    bool printed = false;
    try {
      file = WriteTemporary();
      printed = PrintFile(file, printerIndex);
    } catch (const std::exception&) {
      printed = false;
    }
    if (!printed)
      failed << dsetAttach->fieldByName(QStringLiteral("FileName"))->asString();
  };
  // A null list and an empty one mean the same: print just the current row.
  if (!marked || marked->count() == 0) {
    printCurrent();
  } else {
    DataSetWalk walk(*dsetAttach);
    for (int i = 0; i < marked->count(); ++i) {
      // Each marked row has to become current, since WriteTemporary and openContent take the name
      // and ID from the cursor.
      dsetAttach->gotoBookmark(marked->at(i));
      printCurrent();
    }
  }
  if (!failed.isEmpty())
    ShowErrorMsg(QStringLiteral("Някои файлове не бяха отпечатани!"), failed.join(QStringLiteral("\r\n")));
}

void TDriftAttachList::SaveToField(Field* field, bool decompress)
{
  if (!field || !field->dataSet() || !field->dataSet()->active())
    return;
  DataSet* target = field->dataSet();
  // A target already in edit or insert state is left in it. The field is only assigned; posting
  // the target row is up to the caller.
  if (target->state() == DataSetState::Browse)
    target->edit();
  auto content = openContent();
  if (content->recordCount() != 1)
    return;
  const QByteArray stored = content->fieldByName(QStringLiteral("FileContent"))->asBytes();
  if (!decompress) {
    field->setAsBytes(stored);
    return;
  }
  QBuffer source;
  source.setData(stored);
  source.open(QIODevice::ReadOnly);
  QBuffer inflated;
  inflated.open(QIODevice::WriteOnly);
  // A small stored blob can inflate to a much larger one, so the output is bounded by FileBound as
  // well, not only the input file at attach time.
  DecompressStream(source, inflated, FileBound);
  field->setAsBytes(inflated.data());
}

bool TDriftAttachList::EditFile()
{
  if (!folder_.isValid())
    return false;
  // The edit gets the ID, procedure and table by value at its start, so it stays tied to this
  // attachment when the operator moves to another row.
  auto edit = std::make_unique<TEditAttachThread>(db_, dsetAttach->fieldByName(QStringLiteral("ID"))->asInteger(),
                                                  contentProc_, updateTable_, folder_.path());
  edit->FileBound = FileBound;
  edit->OnModify = [this] {
    if (OnModify)
      OnModify();
  };
  // Only an edit that has started joins edits_. One that fails here is destroyed on return, so
  // StopEdits never meets it.
  if (!edit->PrepareFile() || !edit->StartEdit())
    return false;
  edits_.push_back(std::move(edit));
  return true;
}

void TDriftAttachList::StopEdits()
{
  for (auto& edit : edits_) {
    // StopEdit comes first because the last store happens in it, and only afterwards is it known
    // whether a file remained unsaved. A single such file keeps the whole folder, and nothing
    // switches the removal on again.
    edit->StopEdit();
    // A file that could not be stored outlives the pane's folder.
    if (edit->KeepsUnsavedFile())
      folder_.setAutoRemove(false);
  }
  edits_.clear();
}

QString TDriftAttachList::PrintCaption()
{
  // Qt gives an empty name when the system has no default printer; the caption then reads "Печат
  // (default)".
  const QString name = QPrinterInfo::defaultPrinterName();
  return QStringLiteral("Печат (%1)").arg(name.isEmpty() ? QStringLiteral("default") : name);
}

// ---- TDriftAttach ------------------------------------------------------------------

TDriftAttach::TDriftAttach(QWidget* owner, const QSqlDatabase& db) : QWidget(owner), List(db)
{
  setObjectName(QStringLiteral("DriftAttach"));
  ApplyDriftPaneLook(this, 768, 373);
  const TDriftGridParts parts = BuildDriftGridPane(this, List.dsetAttach.get());
  QorDBGrid1 = parts.grid;
  UStatusBarSec1 = parts.bar;
  TntPopupMenu1 = parts.popup;
  TntPopupMenu1->setObjectName(QStringLiteral("TntPopupMenu1"));
  auto item = [this](const char* name, const QString& text) {
    QAction* a = TntPopupMenu1->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
  };
  N1 = item("N1", QStringLiteral("Визуализация на файл"));
  N2 = item("N2", QStringLiteral("Запис на файл"));
  N3 = item("N3", QStringLiteral("Редакция на файл"));
  TntPopupMenu1->addSeparator();
  NPrintDefault = item("NPrintDefault", QStringLiteral("Печат"));
  NPrintChoicePrinter = item("NPrintChoicePrinter", QStringLiteral("Печат (избор на принтер)"));
  // NPrintDefaultClick serves both print items and tells them apart by this property. The other
  // item has none, which reads as 0.
  NPrintChoicePrinter->setProperty("Tag", 1);
  connect(TntPopupMenu1, &QMenu::aboutToShow, this, [this] { TntPopupMenu1Popup(); });
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(N2, &QAction::triggered, this, [this] { N2Click(); });
  connect(N3, &QAction::triggered, this, [this] { N3Click(); });
  connect(NPrintDefault, &QAction::triggered, this, [this] { NPrintDefaultClick(NPrintDefault); });
  connect(NPrintChoicePrinter, &QAction::triggered, this, [this] { NPrintDefaultClick(NPrintChoicePrinter); });
  // Goes through the pane's RefreshData, not the list's, so that the column setup is applied again
  // after the reopen.
  UStatusBarSec1->OnRefreshBtnClick = [this](TUStatusBarSec&) { RefreshData(List.MasterID); };
  QorDBGrid1->AfterChoiceVisibleFields = [this](TQorDBGrid&) { QorDBGrid1AfterChoiceVisibleFields(); };
  // The ellipsis of the file column attaches a file; other columns keep
  // what the grid's choices do with the editor's button.
  auto push = QorDBGrid1->StateHooks.editorPush;
  // The former hook was copied before this assignment and is called from here. With no selected
  // field the click also goes to that hook.
  QorDBGrid1->StateHooks.editorPush = [this, push] {
    const Field* f = QorDBGrid1->SelectedField();
    if (f && f->fieldName().compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
      QorDBGrid1EditButtonClick();
    else if (push)
      push();
  };
}

TDriftAttach::~TDriftAttach()
{
  // Runs before List's own destructor, so no callback reaches the owner of a half-destroyed pane.
  // The later StopEdits then finds edits_ empty.
  List.OnModify = nullptr;
  List.StopEdits();
}

void TDriftAttach::fileColumnReadOnly()
{
  // After a refresh with 0 the list is closed and has no fields to set up.
  if (!List.dsetAttach->active())
    return;
  Field* file = List.dsetAttach->fieldByName(QStringLiteral("FileName"));
  file->setDisplayLabel(QStringLiteral("Файл"));
  // The field stays writable because AttachFile assigns it in code. Typing is blocked on the grid
  // column instead, where the ellipsis button remains usable.
  file->readOnly = false;
  List.dsetAttach->fieldByName(QStringLiteral("Name"))->setDisplayLabel(QStringLiteral("Наименование"));
  List.dsetAttach->fieldByName(QStringLiteral("ID"))->visible = false;
  List.dsetAttach->fieldByName(QStringLiteral("NID"))->visible = false;
  // This is a copy; the changes reach the grid only through SetColumns at the end.
  std::vector<GridColumn> columns = QorDBGrid1->Columns();
  for (GridColumn& c : columns)
    if (c.fieldName.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0) {
      c.readOnly = true;
      c.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
    } else if (c.fieldName.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
               c.fieldName.compare(QLatin1String("NID"), Qt::CaseInsensitive) == 0) {
      c.visible = false;
    }
  QorDBGrid1->SetColumns(columns);
}

void TDriftAttach::RefreshData(int id)
{
  List.RefreshData(id);
  fileColumnReadOnly();
}

void TDriftAttach::RefreshDataWithParZero(int id)
{
  List.RefreshDataWithParZero(id);
  fileColumnReadOnly();
}

void TDriftAttach::CallOnModify()
{
  if (List.OnModify)
    List.OnModify();
}

void TDriftAttach::QorDBGrid1AfterChoiceVisibleFields()
{
  fileColumnReadOnly();
}

void TDriftAttach::TntPopupMenu1Popup()
{
  const bool file = List.HasFile();
  N1->setEnabled(file);
  N2->setEnabled(file);
  NPrintDefault->setEnabled(file);
  NPrintChoicePrinter->setEnabled(file);
  // Editing writes back to the database, so it also needs a writable grid; viewing, saving and
  // printing do not.
  N3->setEnabled(file && !QorDBGrid1->GetReadOnly());
  // Set at each popup, so a default printer changed in the meantime shows up.
  NPrintDefault->setText(TDriftAttachList::PrintCaption());
}

void TDriftAttach::N1Click()
{
  List.ViewFile();
}

void TDriftAttach::N2Click()
{
  TQorSaveDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // SaveAs asks about overwriting itself; without this option the operator would be asked twice.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.selectFile(QFileInfo(List.dsetAttach->fieldByName(QStringLiteral("FileName"))->asString()).fileName());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    List.SaveAs(dialog.selectedFiles().constFirst());
}

void TDriftAttach::N3Click()
{
  List.EditFile();
}

void TDriftAttach::NPrintDefaultClick(QAction* sender)
{
  int printerIndex = -1;
  if (sender && sender->property("Tag").toInt() == 1) {
    QPrinter printer;
    TQorPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
      return;
    // PrintRows takes a position in the list of printers: with A, B and C available, choosing C
    // gives 2. A name not in the list gives -1, the same value as for the default printer.
    printerIndex = int(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName()));
  }
  List.PrintRows(QorDBGrid1->SelectedRows(), printerIndex);
}

void TDriftAttach::QorDBGrid1EditButtonClick()
{
  if (QorDBGrid1->GetReadOnly())
    return;
  TQorOpenDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  // The result is not needed here, since AttachFile reports a failure and reloads the list itself.
  List.AttachFile(dialog.selectedFiles().constFirst());
}
