/*
 * Carries numbering settings between XML, the panel's controls and a document's number field. The
 * panel and the run-time object both read the XML through TQorNumberInitSettingsObj; the panel
 * gathers its controls back into that object before writing. At run time every way of taking a
 * number ends in OnPushBtnClick, which stores ReceivedNum and sets Requested. Requested then
 * decides what OnSave, OnChange, OnDateChange and CancelAutoNumber do, and DocDate with
 * ReceivedNum identifies the number to give back.
 */
#include "QorNumberInitU.h"

#include "QorNumberInitFrU.h"

#include "DataSet.h"
#include "DataSource.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "QorDBEditU.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::QorNumberInitUImpl {

// Values other than 1 and 2 become manual, so a stored InitKind of 7 or a combo index of -1 gives
// ikManual and not a value outside the enum.
TInitKind initKind(int value) { return value == 1 ? ikOnNew : value == 2 ? ikOnSave : ikManual; }

} // namespace Internal::QorNumberInitUImpl

// ---- TQorNumberInitSettingsObj

void TQorNumberInitSettingsObj::Initialize()
{
  AutoNomID = 0;
  AutoNomName.clear();
  InitKind = ikManual;
  ReadOnly = false;
  CanRequest = false;
  CanOver = false;
}

void TQorNumberInitSettingsObj::LoadByXML(const QString& xml, const QString& rootName)
{
  if (xml.isEmpty())
    return;
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml.toUtf8(), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалидни настройки на автоматична номерация: %1").arg(error));
  if (root->name() != rootName)
    return;
  InitKind = Internal::QorNumberInitUImpl::initKind(GetValueByXMLInt(root.get(), QStringLiteral("InitKind"), InitKind));
  ReadOnly = GetValueByXMLBool(root.get(), QStringLiteral("ReadOnly"), ReadOnly);
  CanRequest = GetValueByXMLBool(root.get(), QStringLiteral("CanRequest"), CanRequest);
  CanOver = GetValueByXMLBool(root.get(), QStringLiteral("CanOver"), CanOver);
  AutoNomID = GetValueByXMLInt(root.get(), QStringLiteral("AutoNomID"), AutoNomID);
  AutoNomName = GetValueByXML(root.get(), QStringLiteral("AutoNomName"), AutoNomName).toString();
}

QString TQorNumberInitSettingsObj::PrepareXML(const QString& rootName) const
{
  QorXmlNode root(rootName);
  root.setAttribute(QStringLiteral("InitKind"), int(InitKind));
  root.setAttribute(QStringLiteral("ReadOnly"), ReadOnly);
  root.setAttribute(QStringLiteral("CanRequest"), CanRequest);
  root.setAttribute(QStringLiteral("CanOver"), CanOver);
  root.setAttribute(QStringLiteral("AutoNomID"), AutoNomID);
  root.setAttribute(QStringLiteral("AutoNomName"), AutoNomName);
  return QString::fromUtf8(root.toDocument());
}

// ---- TQorNumberInit

TQorNumberInit::TQorNumberInit(QWidget* owner) : QFrame(owner)
{
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Frame = new TQorNumberInitFr(this);
  layout->addWidget(Frame);
  resize(Frame->size());
  connect(Frame->btnAutoNom, &QToolButton::clicked, this, [this] { btnAutoNomClick(); });
  // Listens to clicked, which setChecked does not emit, so LoadByXML calls the handler itself. The
  // three connections below use signals that also fire on changes from code; the Loading flag
  // keeps those quiet.
  connect(Frame->chbCanRequest, &QCheckBox::clicked, this, [this] { chbCanRequestClick(); });
  connect(Frame->cbInitType, &QComboBox::currentIndexChanged, this, [this] { modified(Frame->cbInitType); });
  connect(Frame->chbReadOnly, &QCheckBox::toggled, this, [this] { modified(Frame->chbReadOnly); });
  connect(Frame->chbCanOver, &QCheckBox::toggled, this, [this] { modified(Frame->chbCanOver); });
  Frame->EditAutoNom->installEventFilter(this);
}

TQorNumberInit::~TQorNumberInit() = default;

std::function<void(QObject*)> TQorNumberInit::GetAfterModify() const
{
  return Loading ? std::function<void(QObject*)>() : AfterModify;
}

void TQorNumberInit::modified(QObject* sender)
{
  if (const auto f = GetAfterModify())
    f(sender);
}

void TQorNumberInit::LoadByXML(const QString& xml)
{
  Loading = true;
  // The destructor clears Loading on every way out, including the exception Settings.LoadByXML
  // raises for a text that does not parse; otherwise AfterModify would stay muted.
  const struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{Loading};
  Settings.LoadByXML(xml, QStringLiteral("NumberInit"));
  Frame->cbInitType->setCurrentIndex(int(Settings.InitKind));
  Frame->chbReadOnly->setChecked(Settings.ReadOnly);
  Frame->chbCanRequest->setChecked(Settings.CanRequest);
  chbCanRequestClick();
  Frame->chbCanOver->setChecked(Settings.CanOver);
  Frame->SetAutoNomTag(Settings.AutoNomID);
  Frame->EditAutoNom->setText(Settings.AutoNomName);
}

QString TQorNumberInit::PrepareXML()
{
  Settings.InitKind = Internal::QorNumberInitUImpl::initKind(Frame->cbInitType->currentIndex());
  Settings.ReadOnly = Frame->chbReadOnly->isChecked();
  Settings.CanRequest = Frame->chbCanRequest->isChecked();
  Settings.CanOver = Frame->chbCanOver->isChecked();
  Settings.AutoNomID = Frame->AutoNomTag();
  Settings.AutoNomName = Frame->EditAutoNom->text();
  return Settings.PrepareXML(QStringLiteral("NumberInit"));
}

void TQorNumberInit::btnAutoNomClick()
{
  int id = Frame->AutoNomTag();
  if (NomOneChoice("Lindorm", "OneChoiceAutoNom", id, QString())) {
    // The chooser yields just an ID, so the name is read from the table. When no row has that ID,
    // name and tag are cleared together and stay a matching pair.
    QSqlQuery q = RunSql(PackAdoConnection, QStringLiteral("SELECT Name FROM N_AutoNom WHERE ID = ?"), {id});
    if (q.next()) {
      Frame->EditAutoNom->setText(q.value(0).toString());
      Frame->SetAutoNomTag(id);
    } else {
      Frame->EditAutoNom->clear();
      Frame->SetAutoNomTag(0);
    }
  }
  modified(Frame->btnAutoNom);
}

void TQorNumberInit::chbCanRequestClick()
{
  const bool on = Frame->chbCanRequest->isChecked();
  if (!on) {
    // Unchecking would emit toggled and report a second change; blocked, the click is reported
    // once, with chbCanRequest as sender.
    const QSignalBlocker quiet(Frame->chbCanOver);
    Frame->chbCanOver->setChecked(false);
  }
  Frame->chbCanOver->setEnabled(on);
  modified(Frame->chbCanRequest);
}

void TQorNumberInit::EditAutoNomKeyDown(int key)
{
  if (key != Qt::Key_Delete)
    return;
  Frame->SetAutoNomTag(0);
  Frame->EditAutoNom->clear();
  modified(Frame->EditAutoNom);
}

// The Delete key is picked up here because the edit is read-only and would not clear itself. The
// event is then passed on, so the edit still receives the key.
bool TQorNumberInit::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Frame->EditAutoNom && event->type() == QEvent::KeyPress)
    EditAutoNomKeyDown(static_cast<QKeyEvent*>(event)->key());
  return QFrame::eventFilter(watched, event);
}

// ---- TQorNumberInitUsable

TQorNumberInitUsable::TQorNumberInitUsable(const QString& xml, TQorDBEdit* edit, TDocOpenKind openKind,
                                           const QVariant& date, bool doNew)
    : Settings(std::make_unique<TQorNumberInitSettingsObj>()), OpenKind(openKind), Edit(edit)
{
  // DocDate, Settings and InitType must be ready before the OnNew call at the end, which may take
  // a number at once. InitType depends on the AutoNomID that LoadByXML has just read.
  DocDate = FixInDate(date);
  Settings->LoadByXML(xml, QStringLiteral("NumberInit"));
  InitType = GetAutoNomInitType(Settings->AutoNomID);
  if (Edit) {
    if (Settings->CanRequest && OpenKind == dokNew)
      Edit->SetShowPushBtnAlways(true);
    if (Settings->ReadOnly)
      Edit->SetReadOnly(true);
  }
  if (doNew)
    OnNew();
}

TQorNumberInitUsable::~TQorNumberInitUsable() = default;

// A value that cannot be converted to a date is treated like a Null one and also gives the
// server's date.
QDate TQorNumberInitUsable::FixInDate(const QVariant& date)
{
  const QDate day = date.isNull() ? QDate() : date.toDate();
  return day.isValid() ? day : GetServerDate().date();
}

void TQorNumberInitUsable::showPushAlways()
{
  if (Edit && Settings->CanRequest && OpenKind == dokNew)
    Edit->SetShowPushBtnAlways(true);
}

void TQorNumberInitUsable::OnNew()
{
  if (Active && Settings->InitKind == ikOnNew && OpenKind == dokNew)
    OnPushBtnClick();
}

void TQorNumberInitUsable::OnSave()
{
  // A number already taken with the button counts as the document's number, so Requested prevents
  // taking a second one on save.
  if (Active && Settings->InitKind == ikOnSave && OpenKind == dokNew && !Requested)
    OnPushBtnClick();
}

void TQorNumberInitUsable::OnSaveAndNew()
{
  if (!Active)
    return;
  // The saved document keeps its number, so nothing is cancelled here. If Requested stayed set,
  // OnSave would take no number for the next document.
  Requested = false;
  ChangeAsked = false;
  ReceivedNum = 0;
  OnNew();
}

void TQorNumberInitUsable::Reset(const QVariant& date, bool doNew)
{
  if (!Active)
    return;
  Requested = false;
  DocDate = FixInDate(date);
  if (doNew)
    OnNew();
}

void TQorNumberInitUsable::OnPushBtnClick()
{
  if (!Active || !Edit || !Edit->GetDataSource())
    return;
  DataSet* ds = Edit->GetDataSource()->dataSet();
  if (!ds || !ds->active())
    return;
  Field* field = ds->findField(Edit->DataField());
  if (!field)
    return;
  if (ds->state() == DataSetState::Browse)
    ds->edit();
  field->clear();
  qint64 number = 0;
  const QString text = GetAutoNomByDate(Settings->AutoNomID, QVariant(DocDate), number);
  ReceivedNum = number;
  field->setAsString(text);
  if (!Settings->CanOver)
    Edit->SetShowPushBtnAlways(false);
  // Set after the field is written: on a first request, an OnChange raised by that write finds
  // Requested false and asks nothing.
  Requested = true;
  ChangeAsked = false;
}

void TQorNumberInitUsable::OnChange()
{
  if (!Active || !Requested)
    return;
  // After a No, ChangeAsked silences further edits of the same number until OnPushBtnClick takes
  // another. After a Yes, Requested is false and later calls return at the top.
  if (!ChangeAsked &&
      MessageDlgQor(QStringLiteral("Желаете ли да откажете заявеният номер?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) == mrYes) {
    CancelAutoNomByDate(Settings->AutoNomID, QVariant(DocDate), ReceivedNum);
    showPushAlways();
    Requested = false;
  }
  ChangeAsked = true;
}

// With no number held the new date is just remembered. With one held, DocDate keeps the date the
// number was taken by, because cancelling needs it; it moves on once the old number has been given
// back, and before OnPushBtnClick takes a new one by it.
void TQorNumberInitUsable::OnDateChange(const QVariant& date)
{
  if (!Active || (InitType != 2 && InitType != 3))
    return;
  const QDate newDate = FixInDate(date);
  if (!Requested) {
    DocDate = newDate;
    return;
  }
  if (CheckIfDateChangeMatters(newDate) && CancelAutoNomByDate(Settings->AutoNomID, QVariant(DocDate), ReceivedNum)) {
    Requested = false;
    DocDate = newDate;
    OnPushBtnClick();
  }
}

// InitType 2 depends on month and year, 3 on the year alone. From 31.03.2024 to 01.04.2024 matters
// for 2 but not for 3; from 31.12.2024 to 01.01.2025 matters for both. The year is compared first,
// since March 2024 and March 2025 have equal month numbers.
bool TQorNumberInitUsable::CheckIfDateChangeMatters(const QDate& newDate) const
{
  if ((InitType != 2 && InitType != 3) || newDate == DocDate)
    return false;
  if (newDate.year() != DocDate.year())
    return true;
  return InitType == 2 && newDate.month() != DocDate.month();
}

void TQorNumberInitUsable::CancelAutoNumber()
{
  if (Active && Requested)
    CancelAutoNomByDate(Settings->AutoNomID, QVariant(DocDate), ReceivedNum);
}
