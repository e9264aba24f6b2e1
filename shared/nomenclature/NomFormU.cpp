/*
 * Builds the nomenclature window and runs its life from opening to closing, leaving the content to
 * one TNomObject. The constructor makes the dock sites first, because the factory needs them, and
 * one of the IncomingInitialization methods must then load the layout and settings and bind the
 * object. SaveOptions of StoreForm1 and ControlsLocked are shared state: together they decide
 * which parts of the layout get stored. The ways of closing meet in finishClose, which saves
 * before the dialog is hidden. Right-button tab dragging is followed through an event filter on
 * the tab bar.
 */
#include "NomFormU.h"

#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorDialogs.h"
#include "QorDockPanel.h"
#include "StoreForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::NomFormUImpl {

// Runs the action when the scope ends, also when a step raised.
template <typename F>
class Finally {
public:
  explicit Finally(F f) : f_(std::move(f)) {}
  ~Finally() { f_(); }
  // A copy would run the action a second time, so copying is barred.
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

private:
  F f_;
};

QToolButton* speedButton(QWidget* parent, const char* name, int left, const QString& hint)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  // The buttons are placed by hand, not by the layout. With a width of 25 and a gap of 2 the left
  // edges are 8, 35 and 62.
  b->setGeometry(left, 6, 25, 25);
  b->setAutoRaise(true);
  return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QAction* item(QMenu* menu, const char* name, const QString& caption)
{
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

} // namespace Internal::NomFormUImpl

TNomForm::TNomForm(QWidget* owner, const TNomObjectClass& nomObjectClass) : QDialog(owner)
{
  using namespace Internal::NomFormUImpl;
  setObjectName(QStringLiteral("NomForm"));
  // With a taskbar button per window the form is a window of its own.
  if (MultiTaskbarButtons) {
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    OwnTaskbarButton = true;
  } else {
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  }
  QFont f(QStringLiteral("Microsoft Sans Serif"), 8);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 128));
  setPalette(p);
  setMinimumHeight(50);
  resize(792, 522);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(41);
  sbSettings = speedButton(Panel1, "sbSettings", 8, QStringLiteral("Визуални настройки"));
  sbSettings->setText(QStringLiteral("…"));
  sbViewSubDetails = speedButton(Panel1, "sbViewSubDetails", 35, QStringLiteral("Визуализиране детайлите на подвъзлите"));
  sbViewSubDetails->setText(QStringLiteral("П"));
  sbViewSubDetails->setCheckable(true);
  sbF2Edit = speedButton(Panel1, "sbF2Edit", 62, QStringLiteral("Редакция при F2"));
  sbF2Edit->setText(QStringLiteral("F2"));
  auto* bar = new QHBoxLayout(Panel1);
  // The left margin keeps the layout clear of the hand-placed buttons: the last one starts at 62
  // and is 25 wide, and 2 more give 89.
  bar->setContentsMargins(89, 6, 8, 6);
  bar->addStretch();
  ChoicePanel = new QWidget(Panel1);
  ChoicePanel->setObjectName(QStringLiteral("ChoicePanel"));
  auto* choice = new QHBoxLayout(ChoicePanel);
  choice->setContentsMargins(0, 0, 0, 0);
  btnChoice = button(ChoicePanel, "btnChoice", QStringLiteral("Избор"));
  btnCancel = button(ChoicePanel, "btnCancel", QStringLiteral("Отказ"));
  choice->addWidget(btnChoice);
  choice->addWidget(btnCancel);
  ChoicePanel->hide();
  bar->addWidget(ChoicePanel);
  ClosePanel = new QWidget(Panel1);
  ClosePanel->setObjectName(QStringLiteral("ClosePanel"));
  auto* closeRow = new QHBoxLayout(ClosePanel);
  closeRow->setContentsMargins(0, 0, 0, 0);
  btnClose = button(ClosePanel, "btnClose", QStringLiteral("Изход"));
  closeRow->addWidget(btnClose);
  bar->addWidget(ClosePanel);
  main->addWidget(Panel1);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(2);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setOpaqueResize(true);
  LeftPanel = new TQorDockPanel(Splitter1);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  LeftPanel->setMinimumWidth(50);
  Panel2 = new QWidget(Splitter1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* client = new QVBoxLayout(Panel2);
  client->setContentsMargins(0, 0, 0, 0);
  Splitter2 = new QSplitter(Qt::Vertical, Panel2);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->setHandleWidth(2);
  Splitter2->setChildrenCollapsible(false);
  ClientPanel = new TQorDockPanel(Splitter2);
  ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
  ClientPanel->setMinimumHeight(50);
  PageControl = new QTabWidget(Splitter2);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setTabPosition(QTabWidget::South);
  PageControl->setMinimumHeight(50);
  client->addWidget(Splitter2);
  Splitter1->setSizes({220, 570});
  Splitter2->setSizes({357, 165});
  main->addWidget(Splitter1, 1);
  // Mouse events on the tabs go to the tab bar and not to the tab widget, so the filter has to sit
  // there.
  PageControl->tabBar()->installEventFilter(this);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  main->addWidget(StatusBar1);

  popSettings = new QMenu(this);
  popSettings->setObjectName(QStringLiteral("popSettings"));
  NViewLeftPan = item(popSettings, "NViewLeftPan", QStringLiteral("Ляв панел"));
  NViewPageCtrl = item(popSettings, "NViewPageCtrl", QStringLiteral("Контрол за страници"));
  popSettings->addSeparator();
  NDefaultView = item(popSettings, "NDefaultView", QStringLiteral("Стандартна наредба"));
  NLockControls = item(popSettings, "NLockControls", QStringLiteral("Заключени контроли"));
  popSettings->addSeparator();
  NAddSettings = item(popSettings, "NAddSettings", QStringLiteral("Настройки на шрифтове и цветове"));
  NDefaultAddSettings = item(popSettings, "NDefaultAddSettings", QStringLiteral("Стандартни шрифтове и цветове"));
  for (QAction* a : {NViewLeftPan, NViewPageCtrl, NLockControls})
    a->setCheckable(true);
  connect(popSettings, &QMenu::aboutToShow, this, &TNomForm::popSettingsPopup);
  connect(NViewLeftPan, &QAction::triggered, this, &TNomForm::NViewLeftPanClick);
  connect(NViewPageCtrl, &QAction::triggered, this, &TNomForm::NViewPageCtrlClick);
  connect(NDefaultView, &QAction::triggered, this, &TNomForm::NDefaultViewClick);
  connect(NLockControls, &QAction::triggered, this, &TNomForm::NLockControlsClick);
  connect(NAddSettings, &QAction::triggered, this, &TNomForm::NAddSettingsClick);
  connect(NDefaultAddSettings, &QAction::triggered, this, &TNomForm::NDefaultAddSettingsClick);
  connect(sbSettings, &QToolButton::clicked, this, &TNomForm::sbSettingsClick);
  connect(sbViewSubDetails, &QToolButton::clicked, this, &TNomForm::sbViewSubDetailsClick);
  connect(sbF2Edit, &QToolButton::clicked, this, &TNomForm::sbF2EditClick);
  // This button goes through closeEvent, while the choice and cancel buttons go through done. Both
  // ways ask CanCloseForm once and end in finishClose.
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(btnChoice, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnChoice);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  StoreForm1->SaveOptions = {soForm,         soSplitters,     soPageControls, soPageControlsDock,
                             soOther,        soQorDockPanels, soSpeedButtons};
  StoreForm1->ActiveSaving = true;
  // Both handlers use nomObject_, which is made only further down, so nothing may be loaded or
  // saved through the store before the constructor ends.
  StoreForm1->OnSave = [this](QStringList& lines) { StoreForm1Save(lines); };
  StoreForm1->OnLoad = [this](QStringList& lines) { StoreForm1Load(lines); };

  // The global value is copied, so that loading and saving use the same operator even if the
  // global changes while the window is open.
  OperatorID = ::OperatorID;
  ControlsLocked = true;
  // The store keeps the panes docked into the page control (its marker
  // "DockSite"); whether it takes new docking follows the lock.
  PageControl->setProperty("DockSite", true);
  PageControl->setAcceptDrops(false);
  LeftPanel->SetGrabberSize(0);
  ClientPanel->SetGrabberSize(0);

  // The object receives the finished dock sites, so this has to stay after they are built. Its
  // caption and tag can be read only from here on.
  nomObject_ = nomObjectClass(this, LeftPanel, ClientPanel, PageControl);
  setWindowTitle(nomObject_->Caption);
  setProperty("Tag", nomObject_->Tag);
  // This overwrites a value set while the object was being made. A caller that wants no stored
  // layout sets the flag after construction and before initialization.
  NoDockStore = false;
}

TNomForm::~TNomForm()
{
  // The object's panes may live in the form's dock sites: the object goes first.
  nomObject_.reset();
}

// The argument names the place where DuringInitialization runs: 1 is before the layout is loaded,
// 6 after the sub-details state is passed on, 10 after the F2 button is pressed. With another
// number it would not run at all.
void TNomForm::initialize(int duringAfterStep)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Internal::NomFormUImpl::Finally restoreCursor([] { QApplication::restoreOverrideCursor(); });
  TNomObject& o = *nomObject_;
  o.BeforeInitialization();
  if (duringAfterStep == 1)
    o.DuringInitialization();
  LoadDriftControls();
  o.HideInvisibleComponents();
  // Loading also calls StoreForm1Load, which passes the stored visual settings to the object. The
  // defaults are applied when the store reports failure.
  if (!StoreForm1->Load(OperatorID))
    o.DefaultAddDriftSettings();
  // Loading may have changed the button, but setting a button from code emits no clicked signal,
  // so the object has to be told here. This must follow the load.
  o.SetViewSubDetails(sbViewSubDetails->isChecked());
  if (duringAfterStep == 6)
    o.DuringInitialization();
  o.LoadDriftStoreForm();
  o.BindComponents();
  o.ApplyTitles();
  // Editing on F2 on every opening; the object is not told (no click).
  sbF2Edit->setCheckable(true);
  sbF2Edit->setChecked(true);
  if (duringAfterStep == 10)
    o.DuringInitialization();
  // This comes last, because the panes must already be in their places before a site can be judged
  // empty.
  HideEmptyContainersIfAllow();
}

void TNomForm::IncomingInitialization() { initialize(1); }
void TNomForm::IncomingInitialization2() { initialize(10); }
void TNomForm::IncomingInitialization3() { initialize(6); }

void TNomForm::LoadDriftControls()
{
  // Without a stored layout in use, the default view is built directly. The lock state is not
  // touched and nothing is captured for a later save.
  if (NoDockStore) {
    nomObject_->DefaultView();
    return;
  }
  if (StoreForm1->LoadDock(OperatorID)) {
    nomObject_->CheckForUnAttachedComponents();
    return;
  }
  // No stored layout: the default one, captured as the pending page-control
  // docking that the next dock save stores.
  const Internal::NomFormUImpl::Finally relock([this] {
    SetLockControls(true);
    const int h = height();
    resize(width(), h + 1);
    resize(width(), h);
  });
  // The default view is built and captured while the page control accepts docking. The lock
  // returns only when the scope ends.
  SetLockControls(false);
  nomObject_->DefaultView();
  StoreForm1->InitializePageControlsDockSettingsTemp();
}

void TNomForm::SaveDriftControls()
{
  if (NoDockStore)
    return;
  // SaveOptions also steers the full save in OutgoingPreservation, so it is narrowed only for this
  // call and put back even if saving throws.
  const TSaveOptions previous = StoreForm1->SaveOptions;
  const Internal::NomFormUImpl::Finally restore([this, previous] { StoreForm1->SaveOptions = previous; });
  StoreForm1->SaveOptions = ControlsLocked ? TSaveOptions{soQorDockPanels}
                                           : TSaveOptions{soPageControlsDock, soQorDockPanels};
  StoreForm1->SaveDock(OperatorID);
}

// The flag, the page control and both grabbers change together here. Setting ControlsLocked
// directly would leave the dock sites in the old state.
void TNomForm::SetLockControls(bool value)
{
  ControlsLocked = value;
  PageControl->setAcceptDrops(!value);
  LeftPanel->SetGrabberSize(value ? 0 : 12);
  ClientPanel->SetGrabberSize(value ? 0 : 12);
}

void TNomForm::HideEmptyContainersIfAllow()
{
  if (!nomObject_->HideEmptyContainers)
    return;
  // The click handlers toggle, so a panel that is already hidden must be skipped or it would be
  // shown again. When the object has hidden the menu entry, the panel is left alone, since the
  // user would have no entry to bring it back.
  if (NViewLeftPan->isVisible() && !LeftPanel->isHidden() && LeftPanel->DockWidgets().isEmpty())
    NViewLeftPanClick();
  if (NViewPageCtrl->isVisible() && !PageControl->isHidden() && PageControl->count() == 0)
    NViewPageCtrlClick();
}

void TNomForm::OutgoingPreservation()
{
  // The object leaves its editing state first, before the layout and the settings are read for
  // storing.
  nomObject_->CheckBrowseMode();
  SaveDriftControls();
  // A button without a group is not stored: the F2 button never is.
  sbF2Edit->setCheckable(false);
  StoreForm1->Save(OperatorID);
  nomObject_->SaveDriftStoreForm();
}

void TNomForm::SetLargeFormSize()
{
  const QRect work = StoreForm1->Screen().workArea;
  // Width and height are judged separately: a work area of 1280 by 680 gives a width of 1020 and
  // leaves the height as it is.
  if (work.width() >= 1020)
    resize(1020, height());
  if (work.height() >= 700)
    resize(width(), 700);
}

void TNomForm::SetMiddleFormSize() { resize(792, 522); }
void TNomForm::SetSmallFormSize() { resize(500, 370); }

void TNomForm::sbSettingsClick()
{
  popSettings->popup(sbSettings->mapToGlobal(QPoint(0, sbSettings->height())));
}

void TNomForm::sbViewSubDetailsClick() { nomObject_->SetViewSubDetails(sbViewSubDetails->isChecked()); }
// The click has already flipped the button when this runs, so a button that is now down passes
// false and a released one passes true.
void TNomForm::sbF2EditClick() { nomObject_->SetEditOnKeyPress(!sbF2Edit->isChecked()); }

void TNomForm::popSettingsPopup()
{
  // isHidden tells whether the panel itself was hidden, whatever the state of its parents, and it
  // is the same test the toggle handlers use. The ticks are refreshed on each opening because
  // panels are also hidden from code.
  NViewLeftPan->setChecked(!LeftPanel->isHidden());
  NViewPageCtrl->setChecked(!PageControl->isHidden());
  NLockControls->setChecked(ControlsLocked);
  for (QAction* a : {NViewLeftPan, NViewPageCtrl, NDefaultView})
    a->setEnabled(!ControlsLocked);
}

void TNomForm::NViewLeftPanClick()
{
  // The splitter's handle goes with the panel.
  LeftPanel->setVisible(LeftPanel->isHidden());
}

void TNomForm::NViewPageCtrlClick() { PageControl->setVisible(PageControl->isHidden()); }

void TNomForm::NDefaultViewClick()
{
  if (MessageDlgQor(QStringLiteral("Желаете ли да възстановите стандартна наредба?"), mtConfirmation, mbYes | mbNo,
                    0, mbNo, mrNone) != mrYes)
    return;
  // An open edit is ended before the panes are moved. The titles are applied again after the
  // default view is in place.
  nomObject_->CheckBrowseMode();
  nomObject_->DefaultView();
  nomObject_->ApplyTitles();
}

void TNomForm::NLockControlsClick()
{
  ClientPanel->setFocus();
  const int page = PageControl->currentIndex();
  // The save has to run under the old lock state. When the user locks the window, the tab docking
  // is still stored, because ControlsLocked is false here; with the lock set first it would be
  // left out, and LoadDock below would bring back an older arrangement.
  SaveDriftControls();
  SetLockControls(!ControlsLocked);
  {
    // Binding again happens at the end of this inner block, also when a step throws, so the object
    // is not left unbound. It comes before the page is selected again.
    const Internal::NomFormUImpl::Finally rebind([this] { nomObject_->BindComponents(); });
    nomObject_->CheckBrowseMode();
    nomObject_->UnBindComponents();
    nomObject_->ApplyTitles();
    StoreForm1->LoadDock(OperatorID);
  }
  // Reloading the docking can change the current tab, so the page remembered above is selected
  // again.
  PageControl->setCurrentIndex(page);
}

void TNomForm::NAddSettingsClick() { nomObject_->AddDriftSettings(); }

void TNomForm::NDefaultAddSettingsClick()
{
  if (MessageDlgQor(QStringLiteral("Желаете ли да възстановите стандартни настройки на шрифтове и цветове?"),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) == mrYes)
    nomObject_->DefaultAddDriftSettings();
}

// The settings go to the store as a single entry that replaces the list.
void TNomForm::StoreForm1Save(QStringList& lines) { lines = QStringList{nomObject_->VisualSettingsToXML()}; }
// The lines are joined with a newline, so XML that comes back in several entries reaches the
// object as one text.
void TNomForm::StoreForm1Load(QStringList& lines) { nomObject_->LoadVisualSettingsFromXML(lines.join(QLatin1Char('\n'))); }

void TNomForm::done(int result)
{
  // QDialog's accept and reject both end in done, so this one query covers both buttons. Returning
  // before the base call leaves the dialog open with no result set.
  if (!nomObject_->CanCloseForm())
    return;
  finishClose(result);
}

void TNomForm::finishClose(int result)
{
  // Saving comes first, while the window is still shown, because QDialog::done hides it.
  OutgoingPreservation();
  QDialog::done(result);
  if (FreeOnClose)
    deleteLater();
}

void TNomForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Focus is set after the base handler, on each showing and not just the first.
  nomObject_->AdjustFocus();
}

void TNomForm::closeEvent(QCloseEvent* event)
{
  // QDialog's own closeEvent is not called: it would call reject, which leads to done, and the
  // object would be asked and saved a second time.
  if (!nomObject_->CanCloseForm()) {
    event->ignore();
    return;
  }
  event->accept();
  finishClose(QDialog::Rejected);
}

void TNomForm::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  // The docked panes lay themselves out anew.
  ClientPanel->updateGeometry();
  PageControl->updateGeometry();
}

bool TNomForm::event(QEvent* event)
{
  if (event->type() != QEvent::WindowActivate || !OwnTaskbarButton)
    return QDialog::event(event);
  // A nested activation while the pair runs does not repeat it.
  OwnTaskbarButton = false;
  const Internal::NomFormUImpl::Finally again([this] { OwnTaskbarButton = true; });
  const bool handled = QDialog::event(event);
  WMActivateShowCorrectForm(this);
  return handled;
}

bool TNomForm::eventFilter(QObject* watched, QEvent* event)
{
  // Returning true takes the event away from the tab bar; events the drag does not use go on to
  // normal handling.
  if (watched == PageControl->tabBar() && pageControlMouse(event))
    return true;
  return QDialog::eventFilter(watched, event);
}

// Follows one drag over three events: a press stores the tab and the point, moves decide whether
// it is a drag, the release moves the tab. A dragTab_ of -1 means no drag is under way, and moves
// and releases then pass through.
bool TNomForm::pageControlMouse(QEvent* event)
{
  QTabBar* tabs = PageControl->tabBar();
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    auto* e = static_cast<QMouseEvent*>(event);
    // Only the right button drags a tab, and only while unlocked.
    if (ControlsLocked || e->button() != Qt::RightButton)
      return false;
    const int index = tabs->tabAt(e->position().toPoint());
    if (index < 0)
      return false;
    PageControl->setCurrentIndex(index);
    dragTab_ = index;
    dragStart_ = e->position().toPoint();
    dragging_ = false;
    return true;
  }
  case QEvent::MouseMove: {
    auto* e = static_cast<QMouseEvent*>(event);
    if (dragTab_ < 0 || !(e->buttons() & Qt::RightButton))
      return false;
    // The distance is the sum of both directions, so 6 across and 5 down count as 11. Once
    // reached, the drag stays on even if the pointer comes back; a shorter move just leaves the
    // pressed tab selected.
    if ((e->position().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance())
      dragging_ = true;
    return true;
  }
  case QEvent::MouseButtonRelease: {
    auto* e = static_cast<QMouseEvent*>(event);
    if (dragTab_ < 0 || e->button() != Qt::RightButton)
      return false;
    const int from = dragTab_;
    // The state is cleared before the tab is moved, so the drag is over whatever happens below.
    dragTab_ = -1;
    if (dragging_) {
      const int to = tabs->tabAt(e->position().toPoint());
      // A release beside the tabs gives -1 and changes nothing. Otherwise the tab takes the
      // target's place: moving 0 to 2 turns A, B, C into B, C, A, and the pages follow their tabs.
      if (to >= 0 && to != from)
        tabs->moveTab(from, to);
    }
    dragging_ = false;
    return true;
  }
  default:
    return false;
  }
}
