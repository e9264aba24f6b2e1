/*
 * Builds the grid form for the current benefit rows on the general form for current data, mainly
 * by filling in its configuration and hooks. Menu commands check rows into the error list in
 * GroupBox1, send them through SendCompens, or open a document window for the current row. The
 * four documents share one field, Pril15Info, so storing one replaces another. A row is confirmed
 * as still current just before a document is stored in it, because the window may have been open
 * for long.
 */
#include "CompensDataForm.h"

#include "BenefitBindings.h"
#include "Choice.h"
#include "CompensBatches.h"
#include "CompensChecks.h"
#include "CompensDocuments.h"
#include "CompensHeadForm.h"
#include "CompensRecord.h"
#include "DataModules.h"
#include "DataSource.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "QorException.h"

#include <QMenu>

namespace Internal::CompensDataFormImpl {

DeclrKindDataConfig config()
{
  DeclrKindDataConfig c;
  c.kind = &Compens::Record().batch;
  c.objectName = QStringLiteral("CompensData");
  c.caption = QStringLiteral("Текущи данни по наредбата за обезщетения ");
  c.listDefs = Compens::Record().codeLists;
  c.columns = Compens::Record().columns;
  c.lookups = Compens::Record().lookups;
  // The position in this list matters: the send hook reads the cover letter choice as printBox(0).
  c.printBoxes = {QStringLiteral("Придружително писмо")};
  c.withCheck = true;
  c.withFieldChooser = true;
  c.reportsKind = 5;
  c.editInGrid = true;
  // The codes chooser: the column's "..." button, or Ctrl+Enter on it.
  c.ellipsisFields = {QStringLiteral("CodesPrDoc")};
  return c;
}

// Null reads as 0, so a row without KindDoc gets the same menu items as one with KindDoc 0.
int integer(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? 0 : f->asInteger();
}

} // namespace Internal::CompensDataFormImpl

TCompensData::TCompensData(QWidget* parent) : TDeclrKindData(Internal::CompensDataFormImpl::config(), parent)
{
  memCodesPrDoc.name = QStringLiteral("memCodesPrDoc");
  Compens::FillAttachedDocumentCodes(memCodesPrDoc);
  // ExportNo 0 is what marks a row as current; without it the new row would not count among the
  // rows to be sent.
  table.events.onNewRecord = [](DataSet& ds) {
    ds.fieldByName(QStringLiteral("ExportNo"))->setAsInteger(0);
    ds.fieldByName(QStringLiteral("SendType"))->setAsInteger(2);
  };

  // "Контрол на данни" as a submenu in place of the frame's single item.
  miCheck = new QMenu(QStringLiteral("Контрол на данни"), this);
  miCheck->setObjectName(QStringLiteral("miCheck"));
  actCheckCurrent = miCheck->addAction(QStringLiteral("Текущ запис"), this,
                                       [this] { RunFormCommand([this] { CheckCurrentRow(); }); });
  actCheckAll = miCheck->addAction(QStringLiteral("Всички записи"), this,
                                   [this] { RunFormCommand([this] { CheckAllRows(true); }); });
  actErrors = miCheck->addAction(QStringLiteral("Покажи списъка с грешки"), this,
                                 [this] { ShowErrorBox(!GroupBox1->isVisible()); });
  // The submenu goes in before actCheck is removed, because that action gives the position. The
  // frame's own error list item goes as well, since actErrors takes its place.
  PopupMenu1->insertMenu(actCheck, miCheck);
  PopupMenu1->removeAction(actCheck);
  PopupMenu1->removeAction(actErrorList);
  actApp9 = new QAction(QStringLiteral("Приложение 9"), this);
  actApp10 = new QAction(QStringLiteral("Приложение 10"), this);
  actApp11 = new QAction(QStringLiteral("Приложение 11"), this);
  actApp15 = new QAction(QStringLiteral("Приложение 15"), this);
  // All four items are in the menu from the start; UpdateCompensActions only shows or hides them.
  PopupMenu1->insertActions(actFields, {actApp9, actApp10, actApp11, actApp15});
  connect(actApp9, &QAction::triggered, this, [this] { RunFormCommand([this] { EditApplication(9); }); });
  connect(actApp10, &QAction::triggered, this, [this] { RunFormCommand([this] { EditApplication(10); }); });
  connect(actApp11, &QAction::triggered, this, [this] { RunFormCommand([this] { EditApplication(11); }); });
  connect(actApp15, &QAction::triggered, this, [this] { RunFormCommand([this] { EditPril15(); }); });
  // The states depend on the current row and on the error list, so they are worked out again each
  // time the popup opens.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { UpdateCompensActions(); });

  check = [](TDeclrKindData& f, bool showNoErrors) {
    return static_cast<TCompensData&>(f).CheckAllRows(showNoErrors);
  };
  send = [](TDeclrKindData& f) {
    auto& form = static_cast<TCompensData&>(f);
    CompensSendSteps steps;
    // The false only keeps back the message that no errors were found, so a clean check does not
    // interrupt the send; errors are still listed.
    steps.checkRows = [&form] { return form.CheckAllRows(false); };
    steps.showErrors = [&form] { form.ShowErrorBox(true); };
    steps.hideErrors = [&form] { form.ShowErrorBox(false); };
    // The seam is read when the send runs, not when the hook is set, so a dialog put in its place
    // later is the one used.
    steps.header = form.headerDialog;
    steps.coverLetter = form.printBox(0);
    const CompensSendResult r = SendCompens(steps);
    if (!r.batches.isEmpty() && r.outcome != SendOutcome::Sent) {
      form.Reload(); // the batches made before a stop left the current rows
    }
    DeclrSendResult result;
    result.outcome = r.outcome;
    // One send can make several batches but the result holds one number: the last made, so 7 and 8
    // give 8, and none gives 0.
    result.batchNo = r.batches.isEmpty() ? 0 : r.batches.last();
    return result;
  };
  onEllipsis = [](TDeclrKindData& f, const QString& name) {
    if (name.compare(QLatin1String("CodesPrDoc"), Qt::CaseInsensitive) == 0) {
      static_cast<TCompensData&>(f).ChooseAttachedCodes();
    }
  };
  headerDialog = [this](CompensHeadData& head) { return RunCompensHead(head, this); };
  chooseCodes = [this](QStringList& codes) {
    // The table of codes lives as long as the form and keeps its position, so each opening has to
    // go back to the first row.
    memCodesPrDoc.first();
    TChoice choice(&memCodesPrDoc, this);
    choice.setWindowTitle(QStringLiteral("Кодове на приложенията"));
    choice.setProperty("Tag", 101);
    choice.setMultiSelect(true);
    if (choice.exec() != QDialog::Accepted) {
      return false;
    }
    const QList<Bookmark> marked = choice.SelectedRows();
    // With nothing marked, the row the cursor stands on is the choice. Otherwise the codes follow
    // the order of the marks, and a mark that can no longer be found is passed over.
    if (marked.isEmpty()) {
      codes << memCodesPrDoc.fieldByName(QStringLiteral("Kod"))->asString();
    }
    for (const Bookmark& b : marked) {
      if (memCodesPrDoc.gotoBookmark(b)) {
        codes << memCodesPrDoc.fieldByName(QStringLiteral("Kod"))->asString();
      }
    }
    return true;
  };
  // This needs the submenu and all the actions above, so it has to come after they are made.
  UpdateCompensActions();
}

TCompensData::~TCompensData() { memCodesPrDoc.close(); }

void TCompensData::UpdateCompensActions()
{
  using Internal::CompensDataFormImpl::integer;
  // Without rows the codes are not read and the four document items are hidden. With rows,
  // SendType 3 and KindDoc 0 show application 9, SendType 3 and KindDoc 2 show 10 and 11, SendType
  // 2 and KindDoc 0 show 15, and SendType 1 and KindDoc 3 show none.
  const bool rows = table.active() && !table.isEmpty();
  miCheck->menuAction()->setEnabled(rows);
  actCheckCurrent->setEnabled(rows);
  actCheckAll->setEnabled(rows);
  // This item depends on the errors found last and not on the rows, so the list can still be
  // opened after the table has become empty.
  actErrors->setEnabled(!GroupBox1->errors().isEmpty());
  actErrors->setText(GroupBox1->isVisible() ? QStringLiteral("Скрий списъка с грешки")
                                            : QStringLiteral("Покажи списъка с грешки"));
  const int sendType = rows ? integer(table, "SendType") : 0;
  const int kindDoc = rows ? integer(table, "KindDoc") : -1;
  actApp9->setVisible(rows && sendType == 3 && kindDoc == 0);
  actApp10->setVisible(rows && sendType == 3 && kindDoc != 0);
  actApp11->setVisible(rows && sendType == 3 && kindDoc != 0);
  actApp15->setVisible(rows && (sendType == 1 || sendType == 2) && kindDoc == 0);
}

// The findings replace those of any earlier check. An empty table gives no findings, so it shows
// the message and returns true.
bool TCompensData::CheckCurrentRow()
{
  table.checkBrowseMode();
  DeclrErrorList errors;
  if (!table.isEmpty()) {
    CheckCompensRow(table, errors);
  }
  GroupBox1->setErrors(errors);
  ShowErrorBox(!errors.isEmpty());
  if (errors.isEmpty()) {
    MessageDlgQor(QStringLiteral("Няма открити грешки!"), mtInformation, mbOK, 0, mrOk);
  }
  return errors.isEmpty();
}

bool TCompensData::CheckAllRows(bool showNoErrors)
{
  table.checkBrowseMode();
  DeclrErrorList errors;
  {
    // The block ends the walk before the error list and the message appear, so both come up with
    // the user's row current again.
    DataSetWalk walk(table); // the current row comes back afterwards
    for (table.first(); !table.eof(); table.next()) {
      CheckCompensRow(table, errors);
    }
  }
  GroupBox1->setErrors(errors);
  ShowErrorBox(!errors.isEmpty());
  if (errors.isEmpty() && showNoErrors) {
    MessageDlgQor(QStringLiteral("Няма открити грешки!"), mtInformation, mbOK, 0, mrOk);
  }
  return errors.isEmpty();
}

namespace Internal::CompensDataFormImpl {
// Stores a new Pril15Info in the current row (still current in the database).
void storeXml(TDeclrCurrentTable& table, const QString& xml)
{
  // Asked after the window has closed and right before the edit, since the row may have been sent
  // or removed meanwhile. The exception then leaves the row as it was.
  if (!table.recheckCurrentRow()) {
    throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
  }
  table.edit();
  table.fieldByName(QStringLiteral("Pril15Info"))->setAsString(xml);
  table.post();
}
} // namespace Internal::CompensDataFormImpl

namespace Internal::CompensDataFormImpl {
// A row of one send type may still hold the document of another (its send
// type was changed afterwards): storing the new one replaces it, so the user
// is asked first.
bool mayReplace(const QString& stored, const QString& asked)
{
  return MessageDlgQor(QStringLiteral("Записът съдържа %1. При запис на %2 то ще бъде заменено. Желаете ли да "
                                      "продължите?")
                           .arg(StoredDocumentCaption(stored), asked),
                       mtConfirmation, mbYes | mbNo, 0, mbNo, mrNo) == mrYes;
}
} // namespace Internal::CompensDataFormImpl

bool TCompensData::EditPril15()
{
  using namespace Internal::CompensDataFormImpl;
  table.checkBrowseMode();
  if (table.isEmpty()) {
    return false;
  }
  const Field* stored = table.fieldByName(QStringLiteral("Pril15Info"));
  const QString text = stored->isNull() ? QString() : stored->asString();
  // Only a stored application 9, 10 or 11 counts as another document. Text that is none of these
  // gives -1 and is opened as appendix 15 without a question.
  const bool other = StoredApplicationKind(text) > 0;
  if (other && !mayReplace(text, QStringLiteral("Приложение 15"))) {
    return false;
  }
  // An empty or replaced document opens on the base: the row's and the
  // employer's data.
  const QString own = other ? QString() : text;
  const QString base = Pril15BaseXml(own, CompensRowIdentityOf(table), LoadCompensHeadFromEmployer(CompanyDatabase()));
  // The window gets two texts: the base with the row's and employer's data laid over it, and the
  // document's own text, which it may change. Blank text is passed as empty, and a result of 0 or
  // less stores nothing.
  QString xml = own.trimmed().isEmpty() ? QString() : own;
  if (CallPrintPrilojenie15(base, xml) <= 0) {
    return false;
  }
  storeXml(table, xml);
  return true;
}

bool TCompensData::EditApplication(int appNo)
{
  using namespace Internal::CompensDataFormImpl;
  table.checkBrowseMode();
  if (table.isEmpty()) {
    return false;
  }
  const Field* stored = table.fieldByName(QStringLiteral("Pril15Info"));
  const QString text = stored->isNull() ? QString() : stored->asString();
  const int kind = StoredApplicationKind(text);
  // Here -1 also leads to the question, because it stands for an appendix 15 or other text. With
  // application 10 stored, asking for 10 opens it at once, while asking for 11 asks first.
  if (kind != 0 && kind != appNo && !mayReplace(text, QStringLiteral("Приложение ") + QString::number(appNo))) {
    return false;
  }
  // After a Yes the old document is not carried over: the new one starts empty and the old stays
  // in the row until storeXml.
  const QString own = kind == appNo ? text : QString();
  const QString base =
      ApplicationBaseXml(appNo, own, CompensRowIdentityOf(table), LoadCompensHeadFromEmployer(CompanyDatabase()));
  QString xml = own;
  if (!CallShowApplication(GetEmployerHeadInfo(CompanyDatabase()), base,
                           QStringLiteral("AppNo=") + QString::number(appNo), xml)) {
    return false;
  }
  storeXml(table, xml);
  return true;
}

bool TCompensData::ChooseAttachedCodes()
{
  // An empty table in Browse has no row to write to, while a row just being inserted goes on even
  // though the table may still count as empty.
  if (table.isEmpty() && table.state() == DataSetState::Browse) {
    return false;
  }
  QStringList codes;
  if (!chooseCodes(codes) || codes.isEmpty()) {
    return false;
  }
  // A row already being edited or inserted is taken as it is; only one at rest is confirmed as
  // current and put into edit.
  if (table.state() == DataSetState::Browse) {
    if (!table.recheckCurrentRow()) {
      throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
    }
    table.edit();
  }
  Field* field = table.fieldByName(QStringLiteral("CodesPrDoc"));
  QString value = field->isNull() ? QString() : field->asString();
  for (const QString& code : codes) {
    // Codes are added after what is there, without looking for duplicates: "18;" with X and Y
    // chosen becomes "18;X;Y;". The check counts these ";" against CountPrDoc, which this method
    // does not set.
    value += code + QLatin1Char(';');
  }
  field->setAsString(value);
  return true;
}

TCompensData* ShowCompensData()
{
  // The cast relies on the factory given here, which makes a TCompensData; the name is the same as
  // the objectName in config().
  return static_cast<TCompensData*>(
      ShowDeclrKindData(QStringLiteral("CompensData"), [] { return new TCompensData(); }, true));
}
