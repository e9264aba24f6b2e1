/*
 * Builds the main window and ties its commands to the logged-in operator's rights and to the
 * availability of company data. Commands are created once as named actions, and the menus, tool
 * bar and RefreshState find them by that name. RefreshState turns the session globals into enabled
 * and visible states, so it has to run after each change of operator or data. RunKonfig switches
 * the program folder lock between shared and exclusive, while closeEvent shuts the other windows
 * before the folders are let go. Init has to create the lock before configuration can run.
 */
#include "MainWindow.h"

#include "ControlRowsForm.h"
#include "Declr1DataForm.h"
#include "Declr1ExpForm.h"
#include "Declr12015DataForm.h"
#include "Declr12015ExpForm.h"
#include "Declr3DataForm.h"
#include "Declr3ExpForm.h"
#include "Declr6DataForm.h"
#include "Declr6ExpForm.h"
#include "RegDogDataForm.h"
#include "RegDogExpForm.h"
#include "CompensDataForm.h"
#include "CompensExpForm.h"
#include "IntraStatForms.h"
#include "EmployerForm.h"
#include "MinIncomesForm.h"
#include "QorTools.h"
#include "ImportForm.h"
#include "OperatorReports.h"
#include "Spr73_6DataForm.h"
#include "Spr73_6ExpForm.h"
#include "UserReports.h"

#include "ConfigurationForms.h"
#include "DataModules.h"
#include "GlobalUMessages.h"
#include "HarvaneHost.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "LibraryBindings.h"
#include "Login.h"
#include "Operators.h"
#include "ProgramFolderLock.h"
#include "QorException.h"
#include "QorLinkLabel.h"
#include "SmallDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The order of the build calls matters: menus and tool bar look up actions by name, and the tool
// bar's drop-down buttons reuse menus made by buildMenus.
Tmainf::Tmainf(QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("mainf"));
  setWindowTitle(QStringLiteral("Harvane"));
  buildActions();
  buildMenus();
  buildToolBar();
  buildPanels();
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  statusBar()->setSizeGripEnabled(true);
  resize(900, 560);
  StoreForm1 = new Legacy::TStoreForm(this);
  auto* infoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
  infoKey->setObjectName(QStringLiteral("InfoShortcut"));
  connect(infoKey, &QShortcut::activated, this, &Tmainf::OpenInfoMenu);
}

Tmainf::~Tmainf() = default;

// Each action runs its command through RunCommand, so standard exceptions become an error box
// instead of escaping into Qt's event handling. The name is both the object name and the key in
// actions_, so it must be unique: a second insert would replace the first entry.
QAction* Tmainf::makeAction(const QString& name, const QString& caption, const QString& hint,
                            const std::function<void()>& run)
{
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setToolTip(hint.isEmpty() ? caption : hint);
  a->setStatusTip(hint.isEmpty() ? caption : hint);
  connect(a, &QAction::triggered, this, [this, run] { RunCommand(run); });
  actions_.insert(name, a);
  return a;
}

QAction* Tmainf::notYet(const QString& name, const QString& caption, const QString& hint)
{
  // The window of this command is not part of the program yet: the command
  // shows its caption and hint but stays disabled.
  notAvailable_ << name;
  QAction* a = makeAction(name, caption, hint, [] {});
  a->setEnabled(false);
  return a;
}

void Tmainf::buildActions()
{
  const QString d12015 = QStringLiteral("Декларация 1 - 2015");
  const QString d1 = QStringLiteral("Декларация 1 - до 2014");
  const QString d3 = QStringLiteral("Декларация 3");
  const QString d6 = QStringLiteral("Декларация 6");
  const QString reg = QStringLiteral("Регистрация на договори");
  const QString isr = QStringLiteral("Декларация \"Пристигания\" (ИНТРАСТАТ)");
  const QString iss = QStringLiteral("Декларация \"Изпращания\" (ИНТРАСТАТ)");
  const QString comp = QStringLiteral("По наредбата за обезщетения");
  const QString spr = QStringLiteral("Справка по чл.73, ал.6 от ЗДДФЛ");
  // Two passes create the paired commands: "Prepare" names open the data windows and "Send" names
  // the Exp ones. For example, the suffix "Declr3" yields PrepareDeclr3 calling ShowDeclr3Data and
  // SendDeclr3 calling ShowDeclr3Exp.
  for (const char* prefix : {"Prepare", "Send"}) {
    const QString p = QLatin1String(prefix);
    // This pair has fixed names instead of the prefix scheme, so the menus must list N120151 and
    // N120152 explicitly.
    if (p == QLatin1String("Prepare"))
      makeAction(QStringLiteral("N120151"), d12015, QString(), [] { ShowDeclr12015Data(); });
    else
      makeAction(QStringLiteral("N120152"), d12015, QString(), [] { ShowDeclr12015Exp(); });
    const bool prepare = p == QLatin1String("Prepare");
    makeAction(p + QStringLiteral("Data"), d1, QStringLiteral("Декларация 1"), [prepare] {
      // Both branches of a conditional expression need compatible types, so the value returned by
      // the data window function is cast to void.
      prepare ? void(ShowEmpData()) : ShowExpInfo();
    })->setIconText(QStringLiteral("Декларация 1"));
    makeAction(p + QStringLiteral("Declr3"), d3, QString(), [prepare] { prepare ? void(ShowDeclr3Data()) : ShowDeclr3Exp(); });
    makeAction(p + QStringLiteral("Declr6"), d6, QString(), [prepare] { prepare ? void(ShowDeclr6Data()) : ShowDeclr6Exp(); });
    makeAction(p + QStringLiteral("RegDog"), reg, QString(), [prepare] { prepare ? void(ShowRegDogData()) : ShowRegDogExp(); });
    makeAction(p + QStringLiteral("ISR"), isr, QString(), [prepare] { prepare ? void(ShowIntraStatRData()) : ShowIntraStatRExp(); });
    makeAction(p + QStringLiteral("ISS"), iss, QString(), [prepare] { prepare ? void(ShowIntraStatSData()) : ShowIntraStatSExp(); });
    makeAction(p + QStringLiteral("Compens"), comp, QString(), [prepare] { prepare ? void(ShowCompensData()) : ShowCompensExp(); });
    makeAction(p + QStringLiteral("Spr73_6"), spr, QString(), [prepare] { prepare ? void(ShowSpr73_6Data()) : ShowSpr73_6Exp(); });
  }
  makeAction(QStringLiteral("OfficeData"), QStringLiteral("Служебни данни"), QString(), [] { ShowEmployer(); });
  makeAction(QStringLiteral("ISData"), QStringLiteral("Данни за ИНТРАСТАТ"), QString(), [] { ShowISHeadData(); });
  makeAction(QStringLiteral("ControlsData"), QStringLiteral("Контролни редове"), QString(), [] { ShowControlsData(); });
  makeAction(QStringLiteral("OsnTables"), QStringLiteral("Мин. осиг. доходи"), QString(), [] { ShowOsnTables(); });
  makeAction(QStringLiteral("ImportData"), QStringLiteral("Поглъщане на данни"), QString(), [] { ShowImport(); });
  makeAction(QStringLiteral("SpravAction"), QStringLiteral("Потребителски справки"), QString(), [] { ShowUserReports(); });
  makeAction(QStringLiteral("FiddoravAction"), QStringLiteral("Операторски справки"), QString(), [] { ShowOperatorReports(); });
  // Rights or names may have been edited in the dialog, so the window's state is derived anew from
  // the session globals afterwards.
  makeAction(QStringLiteral("OpersAction"), QStringLiteral("Редакция на достъпи"), QString(), [this] {
    Topers dlg(this);
    dlg.exec();
    RefreshState();
  });
  makeAction(QStringLiteral("ChangeKodAction"), QStringLiteral("Собствен код"), QString(), [] { ChangeOwnPassword(); });
  makeAction(QStringLiteral("KonfigAction"), QStringLiteral("Конфигурация"), QString(), [this] { RunKonfig(); });
  // The inner block destroys the settings dialog before ApplySettings runs.
  makeAction(QStringLiteral("NastrAction"), QStringLiteral("Настройки"), QStringLiteral("Настройки"), [this] {
    {
      Tnast dlg(this);
      dlg.exec();
    }
    ApplySettings();
  });
  makeAction(QStringLiteral("KonsistAction"), QStringLiteral("Консистентност"), QString(), [this] {
    TConsist dlg(this);
    dlg.exec();
  });
  makeAction(QStringLiteral("ZastraAction"), QStringLiteral("Външни команди"), QString(), [] { RunExternalCommands(); });
  makeAction(QStringLiteral("AboAction"), QStringLiteral("Относно"), QStringLiteral("Информация за производителя"), [this] {
    TAboutBox dlg(this);
    dlg.exec();
  });
  notYet(QStringLiteral("HelpAction"), QStringLiteral("Помощ"), QStringLiteral("Помощна информация"));
  makeAction(QStringLiteral("ChangeUserAction"), QStringLiteral("Анулиране"), QStringLiteral("Смяна на активния потребител"),
             [this] { ChangeUser(); });
  makeAction(QStringLiteral("CloseAction"), QStringLiteral("Изход"), QStringLiteral("Изход от програмата"), [this] { close(); });
  // The table and query tool over the three databases (the service operator's alone, RefreshState).
  QAction* admin = makeAction(QStringLiteral("AdminFormAction"), QString(), QString(), [this] {
    // The command's visibility is not its guard: a shortcut or a later change must not open the tables.
    if (LoggedOperator != kServiceOperator) {
      return;
    }
    // The tool object lives only for this call and gets its three connections afresh each time it
    // is opened.
    Legacy::TQorTools tools;
    tools.DatabaseMain = CompanyDatabase();
    tools.DatabaseExe = ProgramDatabase();
    tools.DatabaseTemp = TempDatabase();
    tools.Execute(this);
  });
  admin->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  // These commands are still added to the menus and some to the tool bar, but an invisible action
  // shows in neither. RefreshState may enable them yet never makes them visible.
  for (const char* hidden : {"PrepareISR", "PrepareISS", "FiddoravAction", "HelpAction"}) {
    action(QLatin1String(hidden))->setVisible(false);
  }
}

void Tmainf::buildMenus()
{
  QMenuBar* bar = menuBar();
  InfoMenu = bar->addMenu(QStringLiteral("Информация"));
  InfoMenu->setObjectName(QStringLiteral("Info"));
  InfoMenu->menuAction()->setStatusTip(QStringLiteral("Информация - вход и редакция на  номенклатури"));
  CurrentMenu = InfoMenu->addMenu(QStringLiteral("Текущи данни"));
  CurrentMenu->setObjectName(QStringLiteral("CurrentData"));
  SentMenu = InfoMenu->addMenu(QStringLiteral("Изпратени данни"));
  SentMenu->setObjectName(QStringLiteral("SentData"));
  // The list fixes the order in the menu. Each name must already have been registered by
  // buildActions.
  for (const char* n : {"N120151", "PrepareData", "PrepareDeclr3", "PrepareDeclr6", "PrepareRegDog", "PrepareISR", "PrepareISS",
                        "PrepareCompens", "PrepareSpr73_6"}) {
    CurrentMenu->addAction(action(QLatin1String(n)));
  }
  for (const char* n : {"N120152", "SendData", "SendDeclr3", "SendDeclr6", "SendRegDog", "SendISR", "SendISS", "SendCompens",
                        "SendSpr73_6"}) {
    SentMenu->addAction(action(QLatin1String(n)));
  }
  InfoMenu->addSeparator();
  for (const char* n : {"OfficeData", "ISData", "ControlsData", "OsnTables"}) {
    InfoMenu->addAction(action(QLatin1String(n)));
  }
  OperMenu = bar->addMenu(QStringLiteral("Операции"));
  OperMenu->setObjectName(QStringLiteral("Oper"));
  OperMenu->menuAction()->setStatusTip(QStringLiteral("Операции - вход и редакция на документи"));
  OperMenu->addAction(action(QStringLiteral("ImportData")));
  SpravMenu = bar->addMenu(QStringLiteral("Справки"));
  SpravMenu->setObjectName(QStringLiteral("Sprav"));
  SpravMenu->menuAction()->setStatusTip(QStringLiteral("Справки "));
  SpravMenu->addAction(action(QStringLiteral("SpravAction")));
  SpravMenu->addAction(action(QStringLiteral("FiddoravAction")));
  ServizMenu = bar->addMenu(QStringLiteral("Сервиз"));
  ServizMenu->setObjectName(QStringLiteral("Serviz"));
  ServizMenu->menuAction()->setStatusTip(QStringLiteral("Раздаване на достъпи, пароли и.т.н"));
  for (const char* n : {"OpersAction", "ChangeKodAction", "KonfigAction", "NastrAction", "KonsistAction", "ZastraAction"}) {
    ServizMenu->addAction(action(QLatin1String(n)));
  }
  ServizMenu->addSeparator();
  ServizMenu->addAction(action(QStringLiteral("AboAction")));
  ServizMenu->addAction(action(QStringLiteral("HelpAction")));
  // The menu bar shows these two as words; their tool bar buttons carry the pictures.
  for (const char* n : {"ChangeUserAction", "CloseAction"}) {
    QAction* command = action(QLatin1String(n));
    // The menu bar gets a separate text-only action that forwards its trigger to the real command.
    // An icon set later on the command therefore does not reach the menu bar.
    QAction* item = bar->addAction(command->text());
    item->setObjectName(command->objectName() + QStringLiteral("Item"));
    item->setStatusTip(command->statusTip());
    connect(item, &QAction::triggered, command, &QAction::trigger);
  }
}

void Tmainf::buildToolBar()
{
  QToolBar* tools = addToolBar(QStringLiteral("ToolBar1"));
  tools->setObjectName(QStringLiteral("ToolBar1"));
  tools->setMovable(false);
  tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Icons are set on the shared actions, so the same picture also belongs to a command's menu
  // entry. Every name here must exist in actions_.
  const std::initializer_list<std::pair<const char*, QStyle::StandardPixmap>> icons = {
      {"OfficeData", QStyle::SP_FileDialogInfoView},     {"ControlsData", QStyle::SP_FileDialogDetailedView},
      {"OsnTables", QStyle::SP_FileDialogListView},      {"ImportData", QStyle::SP_DialogOpenButton},
      {"SpravAction", QStyle::SP_FileIcon},              {"FiddoravAction", QStyle::SP_FileLinkIcon},
      {"OpersAction", QStyle::SP_DirHomeIcon},           {"ChangeKodAction", QStyle::SP_DialogApplyButton},
      {"KonfigAction", QStyle::SP_DriveHDIcon},          {"NastrAction", QStyle::SP_FileDialogContentsView},
      {"KonsistAction", QStyle::SP_BrowserReload},       {"ZastraAction", QStyle::SP_CommandLink},
      {"AboAction", QStyle::SP_MessageBoxInformation},   {"HelpAction", QStyle::SP_DialogHelpButton},
      {"ChangeUserAction", QStyle::SP_DialogResetButton}, {"CloseAction", QStyle::SP_DialogCloseButton}};
  for (const auto& [name, pixmap] : icons) {
    action(QLatin1String(name))->setIcon(style()->standardIcon(pixmap));
  }
  // The button shows the very QMenu that the menu bar uses, so both places offer the same
  // commands. InstantPopup opens it on a plain press, as the button has no action of its own.
  auto dropDown = [tools](const QString& text, QMenu* menu, const char* name) {
    auto* b = new QToolButton(tools);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setAutoRaise(true);
    tools->addWidget(b);
    return b;
  };
  CurrentButton = dropDown(QStringLiteral("Текущи данни"), CurrentMenu, "CurrentButton");
  SentButton = dropDown(QStringLiteral("Изпратени данни"), SentMenu, "SentButton");
  auto add = [this, tools](std::initializer_list<const char*> names) {
    for (const char* n : names) {
      tools->addAction(action(QLatin1String(n)));
    }
  };
  add({"OfficeData", "ControlsData", "OsnTables"});
  tools->addSeparator();
  add({"ImportData"});
  tools->addSeparator();
  add({"SpravAction", "FiddoravAction"});
  tools->addSeparator();
  add({"OpersAction", "ChangeKodAction", "KonfigAction", "NastrAction", "KonsistAction", "ZastraAction", "AboAction", "HelpAction"});
  tools->addSeparator();
  add({"ChangeUserAction"});
  tools->addSeparator();
  // AdminFormAction has an icon but no caption, and RefreshState shows it to the service operator
  // alone.
  add({"CloseAction", "AdminFormAction"});
}

void Tmainf::buildPanels()
{
  auto* central = new QWidget(this);
  auto* lines = new QWidget(central);
  lines->setObjectName(QStringLiteral("Panel1"));
  Panel4 = new QLabel(lines);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel2 = new QLabel(lines);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  // Both lines get the same sunken frame and a bold font two points larger than the default.
  // RefreshState fills in their texts.
  for (QLabel* l : {Panel4, Panel2}) {
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
  }
  auto* linesLayout = new QVBoxLayout(lines);
  linesLayout->setContentsMargins(2, 2, 2, 2);
  linesLayout->addWidget(Panel4);
  linesLayout->addWidget(Panel2);
  auto* client = new QWidget(central);
  client->setObjectName(QStringLiteral("Panel3"));
  auto* bottom = new QWidget(central);
  bottom->setObjectName(QStringLiteral("Panel5"));
  LinkLabel = new TQorLinkLabel(bottom);
  LinkLabel->setObjectName(QStringLiteral("QorLinkLabel1"));
  LinkLabel->setText(QString::fromLatin1(kMakerWebPage));
  LinkLabel->setWebPage(QString::fromLatin1(kMakerWebPage));
  LinkLabel->setToolTip(QStringLiteral("Посетете нашата страница"));
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->addWidget(LinkLabel, 0, Qt::AlignHCenter);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lines);
  // The stretch factor gives all spare height to the empty middle panel, keeping the company and
  // operator lines at the top and the link at the bottom.
  layout->addWidget(client, 1);
  layout->addWidget(bottom);
  setCentralWidget(central);
}

// Must succeed before the window is used, because RunKonfig dereferences lock_ without testing it.
// On a refused lock the user sees the reason, the result is false and the access state is not set
// up.
bool Tmainf::Init()
{
  vaziruv_ = std::make_unique<HeldLibrary>(QStringLiteral("Vaziruv.dll"));
  lock_ = std::make_unique<ProgramFolderLock>(ProgramFolder);
  if (!lock_->holdShared()) {
    MessageDlgQor(lock_->refusal(), mtWarning, mbOK, 0);
    return false;
  }
  RefreshState();
  return true;
}

// Derives the whole state from the globals and keeps nothing from the previous operator, so it can
// be called repeatedly.
void Tmainf::RefreshState()
{
  action(QStringLiteral("AdminFormAction"))->setVisible(LoggedOperator == kServiceOperator);
  // Operator 1 and the service operator count as administrators whatever their access flags say.
  IsAdministrator = LoggedOperator == 1 || LoggedOperator == kServiceOperator;
  action(QStringLiteral("OpersAction"))->setVisible(IsAdministrator);
  Panel4->setText(QStringLiteral("Фирма: ") + CompanyName + QLatin1Char(' '));
  Panel2->setText(QStringLiteral("Оператор: ") + LoggedOperatorName + QLatin1Char(' '));
  // Bit n of the access number becomes flag n. An access of 37 is 32 + 4 + 1 and sets flags 5, 2
  // and 0: the information and reports menus open, the operations menu stays disabled, and
  // SpravAction is allowed.
  for (int n = 0; n < 30; ++n) {
    AccessFlags[std::size_t(n)] = (LoggedOperatorAccess >> n) & 1;
  }
  // Missing data overrides the rights: with no working folder or no company, the three data menus
  // are disabled for everyone.
  const bool noData = NoWorkFolder || NoCompanyData;
  const bool info = AccessFlags[0] && !noData;
  const bool oper = AccessFlags[1] && !noData;
  const bool sprav = AccessFlags[2] && !noData;
  InfoMenu->menuAction()->setEnabled(info);
  OperMenu->menuAction()->setEnabled(oper);
  SpravMenu->menuAction()->setEnabled(sprav);
  // The tool bar buttons of the data menus go with their menus.
  CurrentButton->setEnabled(info);
  SentButton->setEnabled(info);
  for (const char* n : {"OfficeData", "ISData", "ControlsData", "OsnTables"}) {
    action(QLatin1String(n))->setEnabled(info);
  }
  action(QStringLiteral("ImportData"))->setEnabled(oper);
  // A report command needs its own flag as well as flag 2, which opens the reports menu.
  action(QStringLiteral("SpravAction"))->setEnabled(AccessFlags[5] && sprav);
  action(QStringLiteral("FiddoravAction"))->setEnabled(AccessFlags[8] && sprav);
  // Without data this command is disabled too; configuration is then reached through
  // CheckDataAvailable or ChangeUser, which do not go through the action.
  action(QStringLiteral("KonfigAction"))->setEnabled(AccessFlags[11] && !noData);
  action(QStringLiteral("NastrAction"))->setEnabled(AccessFlags[14] && !noData);
  action(QStringLiteral("KonsistAction"))->setEnabled(AccessFlags[17] && !noData);
  // This loop must stay after the assignments above, otherwise a right could enable a command that
  // has no window.
  for (const QString& name : notAvailable_) {
    action(name)->setEnabled(false);
  }
}

// Does nothing while data is present or the configuration is already open, so callers may use it
// freely without stacking dialogs.
void Tmainf::CheckDataAvailable()
{
  if (!NoWorkFolder && !NoCompanyData) {
    return;
  }
  if (konfigRunning_) {
    return;
  }
  // Worked out here as well because RunKonfig reads it to decide whether to ask for the exclusive
  // lock.
  IsAdministrator = LoggedOperator == 1 || LoggedOperator == kServiceOperator;
  // An operator without administrator rights is told who sets the working folders, but the
  // configuration opens for them all the same.
  if (NoWorkFolder && !IsAdministrator) {
    MessageDlgQor(QStringLiteral("Няма работна папка. Работните папки се задават от администратора в \"Конфигурация\"."),
                  mtWarning, mbOK, 0);
  }
  RunCommand([this] { RunKonfig(); });
}

// An administrator needs the program folder exclusively to configure it. If the lock is refused,
// the dialog still opens, but with IsAdministrator switched off for its duration.
void Tmainf::RunKonfig()
{
  const bool administrator = IsAdministrator;
  // The destructor undoes the temporary state on every way out, including an exception from the
  // dialog. Since dlg is declared later, it is destroyed first, so the lock returns to shared only
  // after the dialog is gone.
  struct Restore {
    Tmainf* w;
    bool admin;
    ~Restore()
    {
      IsAdministrator = admin;
      w->lock_->holdShared();
      w->konfigRunning_ = false;
    }
  } restore{this, administrator};
  // While this is set, event() ignores deactivations and does not open the configuration a second
  // time.
  konfigRunning_ = true;
  if (IsAdministrator && !lock_->holdExclusive()) {
    IsAdministrator = false;
  }
  Tkonf dlg(this);
  // An accepted configuration counts as company data being available; a cancelled one leaves
  // NoCompanyData as it was.
  if (dlg.exec() == QDialog::Accepted) {
    NoCompanyData = false;
  }
  // The real value is put back before RefreshState, ahead of the same step in the destructor.
  IsAdministrator = administrator;
  RefreshState();
}

void Tmainf::ChangeUser()
{
  if (PasswordDlg()->Login()) {
    // The shared library's session is refreshed for the new operator before the company is opened,
    // and the window state follows from both.
    RefreshSharedLibrarySession();
    OpenCompany();
    // This call must precede RunKonfig, which relies on IsAdministrator for the new operator and
    // not the previous one.
    RefreshState();
    if (NoCompanyData) {
      RunKonfig();
    }
    RefreshState();
    return;
  }
  // Login() has already cleared LoggedOperator, so a cancelled change of user ends the program
  // instead of returning to the old session.
  close();
}

// EAbortQor ends a command silently, while other standard exceptions are shown to the user.
// Exceptions of other types are not caught here.
void Tmainf::RunCommand(const std::function<void()>& command)
{
  try {
    command();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    Legacy::ShowErrorBox(e);
  }
}

bool Tmainf::event(QEvent* event)
{
  // Each activation from outside (the user comes back to the window) opens
  // the configuration again while no company or no working folder is
  // available, so an administrator who cancelled it can always return to
  // it. The activation that follows the configuration's own closing does not.
  switch (event->type()) {
  case QEvent::WindowDeactivate:
    // Losing activation to one of the program's own modal dialogs is not leaving, so closing such
    // a dialog does not trigger the configuration.
    if (!konfigRunning_ && QApplication::activeModalWidget() == nullptr) {
      leftWindow_ = true;
    }
    break;
  case QEvent::WindowActivate:
    if (leftWindow_ && (NoWorkFolder || NoCompanyData) && !konfigRunning_) {
      leftWindow_ = false;
      // The zero timer lets the activation event finish before a modal dialog starts. Visibility
      // is tested again because the window may have been closed in between, and the timer is
      // dropped if the window is destroyed.
      QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
          CheckDataAvailable();
        }
      });
    }
    // Cleared on every activation, so one departure can trigger at most one check.
    leftWindow_ = false;
    break;
  default: break;
  }
  return QMainWindow::event(event);
}

void Tmainf::showEvent(QShowEvent* event)
{
  QMainWindow::showEvent(event);
  // The layout is loaded on the first show only, under the operator logged in at that moment, so
  // later hiding and showing keeps the user's changes. The same flag tells closeEvent that there
  // is a layout worth saving.
  if (!layoutLoaded_) {
    layoutLoaded_ = true;
    StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
}

void Tmainf::OpenInfoMenu()
{
  // The shortcut bypasses the menu bar, so the right to the information menu is tested here.
  if (InfoMenu->menuAction()->isEnabled() && isVisible()) {
    menuBar()->setActiveAction(InfoMenu->menuAction());
  }
}

void Tmainf::closeEvent(QCloseEvent* event)
{
  // The data windows opened from here close first (they save what they
  // hold while the program folder and the working folder are still held);
  // one that refuses keeps the program running.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Modal windows, pop-ups, tool tips and hidden windows are passed over; the rest are asked to
    // close.
    if (w != this && w->isVisible() && !w->isModal() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
      if (!w->close()) {
        // Windows closed earlier in the loop stay closed, but the layout is not saved and both
        // folders remain held, so work can go on.
        event->ignore();
        return;
      }
      // Gone for good: nothing of it can write after the folders are let go.
      if (!w->testAttribute(Qt::WA_DeleteOnClose)) {
        w->deleteLater();
      }
    }
  }
  // A window that was never shown has no loaded layout, and saving it would overwrite the stored
  // one with defaults.
  if (layoutLoaded_) {
    StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
  ReleaseWorkFolder();
  // The lock exists only if Init ran, so closing without it must be possible. The working folder
  // is released before the program folder.
  if (lock_) {
    lock_->release();
  }
  vaziruv_.reset();
  QMainWindow::closeEvent(event);
}
