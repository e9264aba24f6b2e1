/*
 * Exercises the application's main window, Tmainf, from the outside: tests trigger its actions by
 * name and check captions, enabled states, opened windows and the text gathered by messages(). The
 * fixture seeds one company and two operators; start() then logs in, opens the company and builds
 * the window, in that order. A modal dialog blocks the trigger that opens it, so the code that
 * inspects and closes it has to be queued first, through ModalDriver::onNextModal or a timer. Much
 * of the state under test lives in globals such as NoCompanyData, LoggedOperatorAccess and
 * IsAdministrator, which some tests also set directly.
 */
#include "ShellFixture.h"

#include "ConfigurationForms.h"
#include "ControlRowsForm.h"
#include "Declr12015DataForm.h"
#include "DeclrExpForm.h"
#include "DeclrKindDataForm.h"
#include "DataSetTableModel.h"
#include "FindFirstNextAdv.h"
#include "UStatusBarSec.h"
#include "LegacyQorDBGrid.h"
#include "DataSet.h"
#include "QorLinkLabel.h"
#include "ExportFuncU.h"
#include "HarvaneApplication.h"
#include "MainWindow.h"
#include "MinIncomesForm.h"
#include "QorTools.h"
#include "FindFirstNextAdv.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "ImportForm.h"
#include "DeclrFormFrame.h"
#include "UStatusBarSec.h"
#include "QorException.h"
#include "Operators.h"
#include "ProgramFolderLock.h"
#include "FileFlock.h"
#include "OperatorReports.h"
#include "Spr73_6DataForm.h"
#include "Spr73_6ExpForm.h"
#include "UStatusBarMD.h"
#include "UserReports.h"
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLibrary>
#include <QMenu>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QTimer>
#include <QPointer>
#include <QKeyEvent>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>

#include <dlfcn.h>
#include <QToolButton>

namespace MainWindowTest {

// Runs an action when its window receives the close event.
class CloseProbe : public QObject {
public:
  // The parent owns the probe, so a probe created with new on the watched window is freed together
  // with that window.
  CloseProbe(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Close && action_) {
      action_();
      // Dropping the action makes it run once: a second close event finds it empty and is ignored.
      action_ = nullptr;
    }
    // Returning false passes the event on, so the watched window still handles its own closing.
    return false;
  }

private:
  std::function<void()> action_;
};

// Fixture shared by the tests below. Each test gets freshly seeded data and builds its window
// through start(), or skips that when it needs no window or expects Init() to fail.
class MainWindow : public ShellFixture::Shell {
protected:
  void SetUp() override
  {
    Shell::SetUp();
    addCompany(3, QStringLiteral("Алфа ООД"), QStringLiteral("alfa"), true);
    // The mask (1 << 30) - 1 is 1073741823, which sets bits 0 to 29, so this operator has all the
    // rights the tests deal with. The operator below has mask 0, and tests raise it through the
    // access argument of start().
    addOperator(1, QStringLiteral("Админ"), QStringLiteral("adm"), (1 << 30) - 1, 3);
    addOperator(2, QStringLiteral("Мария"), QStringLiteral("maria"), 0, 3);
    SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
    // Every test program in the build folder would share "l.db" beside it.
    SetInstallationFolder(TestSupport::newTempFolder());
  }
  void TearDown() override
  {
    // The window goes first, while the folders and the base fixture it was built on are still in
    // place; the rest is undone in the reverse order of SetUp().
    window.reset();
    SetInstallationFolder(QString());
    SetLibraryFolder(QString());
    Shell::TearDown();
  }
  // Logs in, opens the operator's company and makes the window.
  void start(const QString& password, int access = -1)
  {
    ASSERT_TRUE(LoginWithPassword(password));
    // A negative value keeps the rights stored for the operator, while 0 is a real mask meaning no
    // rights. The override comes after the login and before the window is made, so that the window
    // is built with the wanted mask.
    if (access >= 0) {
      LoggedOperatorAccess = access;
    }
    OpenCompany();
    window = std::make_unique<Tmainf>();
    ASSERT_TRUE(window->Init());
  }
  // Cancels the next configuration dialog; Administered tells whether it
  // allowed administration (work folders or an editable list).
  static void cancelConfiguration(bool& administered)
  {
    // The handler runs later, inside the dialog's own event loop, so the caller's variable must
    // outlive that dialog. Callers preset it to the opposite of what they expect; a dialog that
    // never opens then fails the test instead of passing unnoticed.
    ModalDriver::onNextModal([&administered](QWidget* w) {
      auto* konf = qobject_cast<Tkonf*>(w);
      ASSERT_NE(konf, nullptr);
      // Either sign is enough: the second tab being shown, or the list being open for editing. A
      // read-only configuration must show neither.
      administered = konf->PageControl1->isTabVisible(1) || !konf->list().copy().readOnly;
      konf->reject();
    });
  }
  bool enabled(const char* name) { return window->action(QLatin1String(name))->isEnabled(); }
  bool visible(const char* name) { return window->action(QLatin1String(name))->isVisible(); }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  std::unique_ptr<Tmainf> window;
};

TEST_F(MainWindow, CaptionAndLines)
{
  start(QStringLiteral("adm"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Harvane"));
  EXPECT_EQ(window->Panel4->text(), QStringLiteral("Фирма: Алфа ООД "));
  EXPECT_EQ(window->Panel2->text(), QStringLiteral("Оператор: Админ "));
  EXPECT_EQ(window->LinkLabel->toolTip(), QStringLiteral("Посетете нашата страница"));
  EXPECT_EQ(window->InfoMenu->title(), QStringLiteral("Информация"));
  EXPECT_EQ(window->action("ChangeUserAction")->statusTip(), QStringLiteral("Смяна на активния потребител"));
  EXPECT_EQ(window->action("CloseAction")->statusTip(), QStringLiteral("Изход от програмата"));
  EXPECT_EQ(window->action("PrepareData")->text(), QStringLiteral("Декларация 1 - до 2014"));
  // The two commands of this pair differ: the preparing one is hidden and the sending one is
  // shown. Hidden commands can still be triggered, which the Intrastat test relies on.
  EXPECT_FALSE(window->action("PrepareISR")->isVisible());
  EXPECT_TRUE(window->action("SendISR")->isVisible());
  // Hints go to the status bar.
  window->action("CloseAction")->showStatusText();
  // showStatusText() sends the hint the way hovering over the command would, so this checks the
  // path to the status bar and not just the stored text. The second hint below must replace the
  // first.
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Изход от програмата"));
  window->action("AboAction")->showStatusText();
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Информация за производителя"));
  EXPECT_EQ(window->InfoMenu->menuAction()->statusTip(), QStringLiteral("Информация - вход и редакция на  номенклатури"));
  EXPECT_EQ(window->ServizMenu->menuAction()->statusTip(), QStringLiteral("Раздаване на достъпи, пароли и.т.н"));
}

// One row of the rights table: the mask given to start() and the enabled state expected for each
// menu or command under it. The name becomes part of the test's name, so it may hold letters and
// digits but no spaces.
struct Rights {
  const char* name;
  int access;
  bool info, oper, sprav, userReports, operatorReports, konfig, nastr, konsist;
};

class MenusByRights : public MainWindow, public ::testing::WithParamInterface<Rights> {};

TEST_P(MenusByRights, FollowTheFlags)
{
  const Rights& r = GetParam();
  // This operator's stored mask is 0, so whatever turns out enabled comes from the row's mask
  // alone.
  start(QStringLiteral("maria"), r.access);
  // A hidden command is never enabled: show it to see what the rights give.
  window->action("FiddoravAction")->setVisible(true);
  // The enabled states are worked out again here, because the command was made visible after the
  // window had been set up.
  window->RefreshState();
  EXPECT_EQ(window->InfoMenu->menuAction()->isEnabled(), r.info);
  EXPECT_EQ(window->CurrentButton->isEnabled(), r.info);
  EXPECT_EQ(enabled("OfficeData"), r.info);
  EXPECT_EQ(window->OperMenu->menuAction()->isEnabled(), r.oper);
  EXPECT_EQ(window->SpravMenu->menuAction()->isEnabled(), r.sprav);
  // A command whose window is not built yet stays disabled whatever the rights.
  auto built = [this](const char* name) { return !window->notAvailableActions().contains(QLatin1String(name)); };
  // Both conditions must hold: the right from the table and a window that is available. A missing
  // right and a missing window therefore look the same here.
  EXPECT_EQ(enabled("SpravAction"), r.userReports && built("SpravAction"));
  EXPECT_EQ(enabled("FiddoravAction"), r.operatorReports && built("FiddoravAction"));
  EXPECT_EQ(enabled("KonfigAction"), r.konfig);
  EXPECT_EQ(enabled("NastrAction"), r.nastr);
  EXPECT_EQ(enabled("KonsistAction"), r.konsist);
  // These commands do not depend on the mask, and the row with mask 0 proves it. ZastraAction
  // checks its right when it is run, not through its enabled state.
  for (const char* always : {"ChangeKodAction", "ChangeUserAction", "AboAction", "ZastraAction", "CloseAction"}) {
    EXPECT_TRUE(enabled(always)) << always;
  }
  // This holds even for the row with all 30 bits set, so a full mask does not reveal the two
  // administrative commands; who has logged in decides that.
  EXPECT_FALSE(visible("OpersAction"));
  EXPECT_FALSE(visible("AdminFormAction"));
}

// Flags are counted from 1 while bits start at 0: bit(1) is 1, bit(6) is 32 and bit(9) is 256.
constexpr int bit(int flag) { return 1 << (flag - 1); }

// The rows pin down how flags combine. Flags 6 and 9 alone give 32 + 256 = 288 and enable nothing;
// with flag 3 added the mask is 292 and the reports menu and both editing commands come on. Flags
// 12, 15 and 18 each switch on one service command without opening any of the three menus.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, MenusByRights,
    ::testing::Values(Rights{"None", 0, false, false, false, false, false, false, false, false},
                      Rights{"InformationOnly", bit(1), true, false, false, false, false, false, false, false},
                      Rights{"OperationsOnly", bit(2), false, true, false, false, false, false, false, false},
                      Rights{"ReportsWithoutEditing", bit(3), false, false, true, false, false, false, false, false},
                      Rights{"ReportEditingWithoutReports", bit(6) | bit(9), false, false, false, false, false, false, false, false},
                      Rights{"ReportsAndEditing", bit(3) | bit(6) | bit(9), false, false, true, true, true, false, false, false},
                      Rights{"ServiceCommands", bit(12) | bit(15) | bit(18), false, false, false, false, false, true, true, true},
                      Rights{"Everything", (1 << 30) - 1, true, true, true, true, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, OnlyAdministratorsSeeTheOperatorsCommand)
{
  start(QStringLiteral("adm"));
  EXPECT_TRUE(visible("OpersAction"));
  EXPECT_FALSE(visible("AdminFormAction"));
  EXPECT_TRUE(IsAdministrator);
  // start() makes the new window before its assignment would destroy the old one, so the old
  // window is removed first to keep two from existing at once.
  window.reset();
  start(ShellFixture::kServicePassword);
  EXPECT_TRUE(visible("OpersAction"));
  EXPECT_TRUE(visible("AdminFormAction"));
}

TEST_F(MainWindow, TheTableToolOpensForTheServiceOperatorAlone)
{
  // The counter is held by a shared pointer copied into the handler, so it stays valid however
  // late the driver calls the handler or lets it go.
  const auto opened = std::make_shared<int>(0);
  const auto close = [opened](QWidget* w) {
    ++*opened;
    w->close();
  };
  start(QStringLiteral("adm"));
  // No window should open for this operator, so the handler gets a short limit and the pause below
  // lets it lapse. Were it still waiting, it could act on the window opened for the service
  // operator further down and spoil the count.
  ModalDriver::onNextModal(close, nullptr, 5);
  window->action("AdminFormAction")->trigger(); // hidden, yet triggered
  QTest::qWait(150);                            // the driver gives up: nothing opened
  EXPECT_EQ(*opened, 0);
  window.reset();
  start(ShellFixture::kServicePassword);
  ModalDriver::onNextModal(close);
  window->action("AdminFormAction")->trigger();
  EXPECT_EQ(*opened, 1);
}

TEST_F(MainWindow, NoCompanyDisablesTheDataMenusAndTheServiceCommands)
{
  // This login comes without a company, so OpenCompany() leaves a message and sets NoCompanyData,
  // the state the rest of the test starts from.
  start(ShellFixture::kServicePassword);
  EXPECT_EQ(messages(), QStringLiteral("Изберете данни."));
  EXPECT_TRUE(NoCompanyData);
  EXPECT_FALSE(window->InfoMenu->menuAction()->isEnabled());
  EXPECT_FALSE(window->OperMenu->menuAction()->isEnabled());
  EXPECT_FALSE(window->SpravMenu->menuAction()->isEnabled());
  // The service commands are off here although this operator is an administrator: without a
  // company the rights do not count for them.
  EXPECT_FALSE(enabled("KonfigAction"));
  EXPECT_FALSE(enabled("NastrAction"));
  EXPECT_FALSE(enabled("KonsistAction"));
  EXPECT_TRUE(enabled("ChangeKodAction"));
  // The configuration opens by itself, as administrator.
  bool adminInside = false;
  // This handler chooses a company instead of cancelling: it moves the list to company 3, the one
  // seeded in SetUp(), and confirms it.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* konf = qobject_cast<Tkonf*>(w);
    ASSERT_NE(konf, nullptr);
    adminInside = konf->PageControl1->isTabVisible(1);
    ASSERT_TRUE(konf->list().copy().locate(QStringLiteral("Fir"), 3));
    konf->Choose();
  });
  // The call returns after the dialog has closed, so the caption and menus checked below must
  // already follow the new company without a separate refresh.
  window->CheckDataAvailable();
  EXPECT_TRUE(adminInside);
  EXPECT_FALSE(NoCompanyData);
  EXPECT_EQ(window->Panel4->text(), QStringLiteral("Фирма: Алфа ООД "));
  EXPECT_TRUE(window->InfoMenu->menuAction()->isEnabled());
}

TEST_F(MainWindow, WithoutAWorkFolderOnlyAdministratorsAdministrate)
{
  // The flag is set before the login, so the whole start runs in the state without a work folder.
  NoWorkFolder = true;
  // A full mask is used on purpose: it shows that having all the flags does not make an operator
  // an administrator.
  start(QStringLiteral("maria"), (1 << 30) - 1);
  // Starts as true so that the check below fails if the dialog never opens.
  bool adminInside = true;
  cancelConfiguration(adminInside);
  window->CheckDataAvailable();
  EXPECT_FALSE(adminInside);
  EXPECT_TRUE(messages().startsWith(QStringLiteral("Няма работна папка.")));
  EXPECT_FALSE(IsAdministrator);
}

TEST_F(MainWindow, RemovingTheOwnInformationFlagDisablesTheMenuAtOnce)
{
  start(QStringLiteral("adm"));
  ASSERT_TRUE(window->InfoMenu->menuAction()->isEnabled());
  ModalDriver::onNextModal([](QWidget* w) {
    auto* opers = qobject_cast<Topers*>(w);
    ASSERT_NE(opers, nullptr);
    opers->dosts1()->first();
    // The first box stands for the lowest bit. Clearing it turns 1073741823 into 1073741822, the
    // (1 << 30) - 2 expected at the end.
    opers->Boxes[0]->setChecked(false);
    opers->StoreCurrentAccess();
    // The dialog is cancelled after the rights were stored, so the test also shows that cancelling
    // does not take the stored change back.
    opers->reject();
  });
  window->action("OpersAction")->trigger();
  EXPECT_FALSE(window->InfoMenu->menuAction()->isEnabled());
  EXPECT_EQ(LoggedOperatorAccess, (1 << 30) - 2);
}

TEST_F(MainWindow, CommandsOfLaterFormsAreDisabledWithTheirHint)
{
  start(QStringLiteral("adm"));
  const QStringList later = window->notAvailableActions();
  for (const char* name : {"HelpAction"}) {
    EXPECT_TRUE(later.contains(QLatin1String(name))) << name;
  }
  for (const char* name : {"KonfigAction", "N120151", "N120152", "OfficeData", "ZastraAction", "AboAction",
                           "PrepareDeclr3", "SendDeclr6", "OsnTables", "AdminFormAction", "ImportData",
                           "SpravAction", "FiddoravAction", "PrepareSpr73_6", "SendSpr73_6",
                           "PrepareData", "SendData", "ControlsData", "PrepareCompens", "SendCompens",
                           "PrepareISR", "SendISS", "ISData"}) {
    // The reverse check: a command with a working window that slipped into the list would be
    // disabled for everyone, whatever their rights.
    EXPECT_FALSE(later.contains(QLatin1String(name))) << name;
  }
  // Both company states are tried because RefreshState() recalculates the commands from them, and
  // neither may switch an unavailable command back on.
  for (bool noCompany : {false, true}) {
    NoCompanyData = noCompany;
    window->RefreshState();
    for (const QString& name : later) {
      QAction* a = window->action(name);
      EXPECT_FALSE(a->isEnabled()) << name.toStdString();
      // Fails for a command that has a text but no hint; one without a text may go without a hint.
      EXPECT_FALSE(a->statusTip().isEmpty() && !a->text().isEmpty()) << name.toStdString() << " keeps its hint";
      clearMessages();
      a->trigger();
      EXPECT_EQ(messages(), QString()) << name.toStdString();
    }
  }
  EXPECT_EQ(window->action("OsnTables")->statusTip(), QStringLiteral("Мин. осиг. доходи"));
  EXPECT_EQ(window->action("HelpAction")->statusTip(), QStringLiteral("Помощна информация"));
}

TEST_F(MainWindow, AnErrorInAnyWindowGoesToTheErrorBoxAndTheWindowStays)
{
  // A window of its own whose key handler fails, as a data window's command may.
  class Failing : public QWidget {
  protected:
    // Stands for a command that fails while a key is handled. The exception leaves the handler and
    // has to be caught by the code that delivers the event.
    void keyPressEvent(QKeyEvent*) override { throw EQorException(QStringLiteral("Записът не може да бъде изтрит.")); }
  };
  Failing w;
  w.show();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
  clearMessages();
  // The event is delivered by a direct call inside the wrapper, so the exception reaches the
  // wrapper without crossing an event loop. False means the delivery failed; the text of the
  // exception becomes the message.
  EXPECT_FALSE(DeliverWithErrorBox([&] { return qApp->notify(&w, &press); }));
  EXPECT_EQ(messages(), QStringLiteral("Записът не може да бъде изтрит."));
  EXPECT_TRUE(w.isVisible());
  clearMessages();
  // Something thrown that is not one of the program's exceptions has no text to show, so the
  // general message is expected instead.
  EXPECT_FALSE(DeliverWithErrorBox([]() -> bool { throw 42; }));
  EXPECT_EQ(messages(), QStringLiteral("Възникнала е непредвидена грешка!"));
  clearMessages();
  EXPECT_FALSE(DeliverWithErrorBox([]() -> bool { throw EAbortQor(); }));
  EXPECT_EQ(messages(), QString()) << "an abort passes silently";
  // Without an exception the wrapper hands back the result of the call itself.
  EXPECT_TRUE(DeliverWithErrorBox([] { return true; }));
}

TEST_F(MainWindow, CtrlMOpensTheInformationMenu)
{
  start(QStringLiteral("adm"));
  window->show();
  // Qt matches shortcuts against the active window, so the window is activated by hand before the
  // key is sent.
  QApplication::setActiveWindow(window.get());
  QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
  // Waits with the event loop running, since the menu need not be open by the time keyClick()
  // returns.
  QTRY_VERIFY(window->InfoMenu->isVisible());
  window->InfoMenu->close();
  // Without the right nothing opens.
  window->close();
  window.reset();
  start(QStringLiteral("maria"), 0);
  window->show();
  QApplication::setActiveWindow(window.get());
  QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
  // Gives a wrongly opened menu time to appear; checking at once could pass too early.
  QTest::qWait(20);
  EXPECT_FALSE(window->InfoMenu->isVisible());
  window->close();
}

TEST_F(MainWindow, WithoutACompanyEachActivationOpensTheConfigurationAgain)
{
  start(ShellFixture::kServicePassword);
  ASSERT_TRUE(NoCompanyData);
  window->show();
  bool administered = false;
  // Cancelling leaves NoCompanyData set, which is what makes the later activations ask again.
  cancelConfiguration(administered);
  window->CheckDataAvailable();
  ASSERT_TRUE(administered);
  // The administrator cancelled: coming back to the window opens it again.
  for (int round = 0; round < 2; ++round) {
    int opened = 0;
    ModalDriver::onNextModal([&opened](QWidget* w) {
      ASSERT_NE(qobject_cast<Tkonf*>(w), nullptr);
      ++opened;
      qobject_cast<Tkonf*>(w)->reject();
    });
    // The window has to lose the activation before it regains it. An activation without a
    // preceding deactivation opens nothing, as the check after the loop shows.
    QEvent leave(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &leave);
    QEvent back(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &back);
    // The dialog may open after sendEvent() has returned, so the count is waited for. A value of
    // exactly 1 also rules out a second opening in the same round.
    QTRY_COMPARE(opened, 1);
  }
  // The activation that follows the configuration's own closing does not reopen it.
  QEvent back(QEvent::WindowActivate);
  QApplication::sendEvent(window.get(), &back);
  QTest::qWait(20);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Once a company is chosen nothing opens any more.
  NoCompanyData = false;
  // Leaving and coming back is the sequence that opened the dialog in the loop, so now only the
  // cleared flag can be what keeps it shut.
  QEvent leave(QEvent::WindowDeactivate);
  QApplication::sendEvent(window.get(), &leave);
  QApplication::sendEvent(window.get(), &back);
  QTest::qWait(20);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  window->close();
}

TEST_F(MainWindow, ClosingTheWindowClosesTheDataWindowsBeforeLettingGo)
{
  start(QStringLiteral("adm"));
  window->show();
  window->action("N120151")->trigger();
  // A guarded pointer turns null when the window is destroyed, so the checks after closing can
  // tell a hidden window from a freed one.
  QPointer<TDeclr12015Data> form;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* f = qobject_cast<TDeclr12015Data*>(w); f && f->isVisible())
      form = f;
  }
  ASSERT_NE(form, nullptr);
  // While the data window closes, this copy still holds the program folder.
  bool heldWhileClosing = false;
  form->installEventFilter(new CloseProbe(form, [&] {
    // A second lock object on the same folder cannot get an exclusive hold while the main window
    // keeps its own. The refusal is therefore the proof that the folder is still held at this
    // moment.
    ProgramFolderLock other(ProgramFolder);
    heldWhileClosing = !other.holdExclusive();
  }));
  window->close();
  EXPECT_TRUE(form.isNull() || !form->isVisible());
  // Qt does not run deferred deletions in ordinary event processing at this level, so they are
  // asked for by type. Without this line the closed window would still exist at the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull()) << "the data window is gone";
  EXPECT_TRUE(heldWhileClosing);
  ProgramFolderLock afterwards(ProgramFolder);
  EXPECT_TRUE(afterwards.holdExclusive()) << "let go once everything is closed";
}

TEST_F(MainWindow, EveryEnabledCommandWritesOnlyInTheProgramConfigurationAndExportFolders)
{
  // Every file below the user's folders and beside the executable, with its time.
  auto files = [] {
    // Keyed by path, so a file reached through two roots, such as a temporary folder inside the
    // home folder, is listed once.
    QMap<QString, QDateTime> out;
    const QStringList roots = {QDir::homePath(), qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CACHE_HOME"),
                               qEnvironmentVariable("TMPDIR"), QCoreApplication::applicationDirPath()};
    for (const QString& root : roots) {
      // A variable that is not set gives an empty root, which Qt would take as the current folder.
      if (root.isEmpty()) {
        continue;
      }
      // The executable's folder is listed without its subfolders, the other roots all the way
      // down.
      const bool deep = root != QCoreApplication::applicationDirPath();
      QDirIterator it(root, QDir::Files | QDir::Hidden, deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
      while (it.hasNext()) {
        it.next();
        out.insert(it.filePath(), it.fileInfo().lastModified());
      }
    }
    return out;
  };
  start(QStringLiteral("adm"));
  const QString exportFolder = GetExportFolder(false);
  // Taken after the login and before the window is shown, so what the login writes is not counted
  // against the commands.
  const QMap<QString, QDateTime> before = files();
  window->show();
  // Every modal window that opens is closed again at once.
  QTimer closer;
  // trigger() does not return while a modal dialog is open, but the timer still fires inside the
  // dialog's event loop and rejects it. With one dialog on top of another, the later ticks close
  // them one by one.
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dlg->reject();
    }
  });
  closer.start(20);
  int run = 0;
  for (const QString& name : window->actionNames()) {
    QAction* a = window->action(name);
    // The two commands left out by name would end the run early: one closes the window, and a
    // cancelled change of user does so too. The enabled state is read at each step, because an
    // earlier command may have changed it.
    if (!a->isEnabled() || !a->isVisible() || name == QLatin1String("CloseAction") || name == QLatin1String("ChangeUserAction")) {
      continue;
    }
    a->trigger();
    QCoreApplication::processEvents();
    ++run;
  }
  // Guards against an empty pass: if nearly all the commands were disabled, the file check below
  // would prove nothing.
  EXPECT_GE(run, 10);
  window->close();
  closer.stop();
  // Closed windows are destroyed before the second listing, so anything they write on their way
  // out is counted as well.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QMap<QString, QDateTime> after = files();
  // The closing slash keeps a neighbour with a longer name from matching: /a/prog/ does not accept
  // /a/program2/x.
  const QStringList allowed = {QDir::cleanPath(ProgramFolder) + QLatin1Char('/'), QDir::cleanPath(GetWindowsFolder()) + QLatin1Char('/')};
  for (auto it = after.cbegin(); it != after.cend(); ++it) {
    // A new file is missing from the first listing and yields an invalid time, which differs from
    // its real one, so new and changed files are both checked. Deleted files are not looked at.
    if (before.value(it.key()) == it.value()) {
      continue; // there before and untouched
    }
    const QString path = QDir::cleanPath(it.key());
    // The export folder may be empty; without this test the prefix would be a lone slash and
    // accept any absolute path.
    bool inside = !exportFolder.isEmpty() && path.startsWith(QDir::cleanPath(exportFolder) + QLatin1Char('/'));
    for (const QString& root : allowed) {
      inside = inside || path.startsWith(root);
    }
    EXPECT_TRUE(inside) << "written outside the program, configuration and export folders: " << path.toStdString();
  }
}

TEST_F(MainWindow, KeepsItsLayoutPerOperator)
{
  start(QStringLiteral("adm"));
  window->show();
  window->resize(720, 510);
  window->close();
  // The size must survive the destruction of the window, so a wholly new window is built for the
  // same operator.
  window.reset();
  start(QStringLiteral("adm"));
  window->show();
  EXPECT_EQ(window->size(), QSize(720, 510));
  window->close();
}

TEST_F(MainWindow, Declaration12015CurrentDataOpensFromTheMenu)
{
  start(QStringLiteral("adm"));
  const QStringList later = window->notAvailableActions();
  for (const char* name : {"N120151", "N120152", "OfficeData"})
    EXPECT_FALSE(later.contains(QLatin1String(name))) << name;
  window->action("N120151")->trigger();
  TDeclr12015Data* form = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* f = qobject_cast<TDeclr12015Data*>(w); f && f->isVisible())
      form = f;
  }
  ASSERT_NE(form, nullptr);
  form->close();
  // close() leaves a deletion pending; deleting the window directly also discards that pending
  // event, so it is not freed twice.
  delete form;
}

TEST_F(MainWindow, MinimumIncomesOpenFromTheMenuWithTheirParts)
{
  start(QStringLiteral("adm"));
  ASSERT_TRUE(enabled("OsnTables"));
  bool opened = false;
  ModalDriver::onNextModal([&opened](QWidget* w) {
    auto* form = qobject_cast<TOsnTables*>(w);
    ASSERT_NE(form, nullptr);
    opened = true;
    EXPECT_NE(form->grdPeriods, nullptr);
    EXPECT_NE(form->DBNavigator1, nullptr);
    EXPECT_NE(form->StoreForm1, nullptr);
    // The search bar and the status bar must both follow the active grid, as this form lets the
    // active grid be asked for instead of naming a fixed one.
    EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->ActiveGrid());
    EXPECT_EQ(form->UStatusBarSec1->GetDataSource(), form->ActiveGrid()->Model()->dataSource());
    // Leaves through the form's own exit button; this ends the modal loop and lets trigger() below
    // return.
    form->btnExit->click();
  });
  window->action("OsnTables")->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(messages(), QString());
}

TEST_F(MainWindow, TheTableToolOpensForTheServiceOperator)
{
  start(ShellFixture::kServicePassword);
  ASSERT_TRUE(visible("AdminFormAction"));
  bool opened = false;
  ModalDriver::onNextModal([&opened](QWidget* w) {
    auto* form = qobject_cast<Legacy::TToolsForm*>(w);
    ASSERT_NE(form, nullptr);
    opened = true;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Помощна"));
    // The window state is a set of flags, so the maximized one is tested by itself rather than by
    // equality.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->QorDBGrid1);
    EXPECT_NE(form->DBNavigator1, nullptr);
    EXPECT_NE(form->UStatusBarSec1, nullptr);
    // Picking the first menu entry must fill the path field with the connection name of the
    // program's database.
    form->PathMenu->actions()[0]->trigger();
    EXPECT_EQ(form->edPath->text(), ProgramDatabase().connectionName());
    form->btnExit->click();
  });
  window->action("AdminFormAction")->trigger();
  EXPECT_TRUE(opened);
}

TEST_F(MainWindow, ImportDefinitionsOpenFromTheMenuWithTheirComponents)
{
  start(QStringLiteral("adm"));
  ASSERT_TRUE(enabled("ImportData"));
  bool seen = false;
  ModalDriver::onNextModal([&seen](QWidget* w) {
    auto* form = qobject_cast<TImport*>(w);
    ASSERT_NE(form, nullptr);
    seen = true;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Поглъщане на данни"));
    EXPECT_TRUE(form->DBGrid1->isVisible());
    EXPECT_TRUE(form->DBNavigator1->isVisible());
    EXPECT_TRUE(form->FindFirstNextAdv1->isVisible());
    EXPECT_TRUE(form->UStatusBarSec1->isVisible());
    EXPECT_NE(form->StoreForm1, nullptr);
    EXPECT_EQ(form->DBGrid1->Model()->columnCount(), 4);
    form->btnExit->click();
  });
  window->action("ImportData")->trigger();
  EXPECT_TRUE(seen);
}

TEST_F(MainWindow, ExternalCommandsNeedTheirRight)
{
  start(QStringLiteral("maria"), 0);
  // The command stays enabled without the right, so it does run; the refusal comes as a message
  // when it is used.
  window->action("ZastraAction")->trigger();
  EXPECT_EQ(messages(), QStringLiteral("Нямате достъп до функцията!"));
}

TEST_F(MainWindow, ExternalCommandsCallZastra)
{
  // A hold of our own keeps the library, and its record, loaded across the calls.
  void* holder = dlopen(QFile::encodeName(LibraryFilePath(QStringLiteral("Zastra.dll"))).constData(), RTLD_NOW);
  ASSERT_NE(holder, nullptr);
  // The test library keeps a list of the calls made to it. Opening the same library twice in one
  // process gives the same loaded copy, so the list read here is the one the program's calls fill.
  auto* calls = reinterpret_cast<QStringList* (*)()>(dlsym(holder, "TestLibCalls"));
  ASSERT_NE(calls, nullptr);
  calls()->clear();
  // Flag 27 alone is enough to run the command, where the previous test had mask 0 and was
  // refused.
  start(QStringLiteral("maria"), bit(27));
  window->action("ZastraAction")->trigger();
  ASSERT_EQ(calls()->size(), 1);
  // The record holds the program folder, then false and 2 for this operator; for the administrator
  // logged in below the same places hold true and 1.
  EXPECT_EQ(calls()->at(0), QStringLiteral("Show_Zastra_InitSF %1 false 2 FormPos FormPos1").arg(ProgramFolder));
  window.reset();
  calls()->clear();
  start(QStringLiteral("adm"));
  window->action("ZastraAction")->trigger();
  // value(0) gives an empty string when nothing was recorded, so a missing call fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(calls()->value(0), QStringLiteral("Show_Zastra_InitSF %1 true 1 FormPos FormPos1").arg(ProgramFolder));
  EXPECT_EQ(messages(), QString());
  dlclose(holder);
}

TEST_F(MainWindow, AMissingZastraOrExportIsReportedByName)
{
  start(QStringLiteral("adm"));
  // Changed after the start, so the missing library concerns this command alone. An empty folder
  // gives the message about the file; the second folder below gives the one about the function.
  SetLibraryFolder(TestSupport::newTempFolder());
  window->action("ZastraAction")->trigger();
  EXPECT_EQ(messages(), QStringLiteral("DLL Библиотеката Zastra.dll не е намерена!"));
  clearMessages();
  SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/broken"));
  window->action("ZastraAction")->trigger();
  EXPECT_EQ(messages(), QStringLiteral("DLL Функцията Show_Zastra_InitSF не е намерена!"));
}

TEST_F(MainWindow, AWindowCannotStartWhileTheConfigurationHoldsTheProgramFolder)
{
  // Plays the part of an open configuration: an exclusive hold that shuts out any other.
  ProgramFolderLock configuration(ProgramFolder);
  ASSERT_TRUE(configuration.holdExclusive());
  ASSERT_TRUE(LoginWithPassword(QStringLiteral("adm")));
  // The window is built directly because start() demands that Init() succeeds, while here it has
  // to refuse.
  Tmainf w;
  EXPECT_FALSE(w.Init());
  EXPECT_EQ(messages(), QStringLiteral("Извършва се администриране на данните"));
}

// The start holds the installation from before any window to the end: the
// window takes no second hold of its own.
TEST_F(MainWindow, TheWindowTakesNoSecondHoldOfTheInstallation)
{
  start(QStringLiteral("adm"));
  // SetUp() gives each test a new, empty installation folder, so a lock file found here could only
  // have been made during this test.
  EXPECT_FALSE(QFileInfo::exists(InstallationLockFile()));
  TInstallationLock updater(InstallationFolder());
  // An exclusive hold is granted when nobody else holds the installation, so success here shows
  // that the window holds none.
  EXPECT_EQ(updater.hold(TFileFlock::Mode::Exclusive), TFileFlock::Result::Held);
}

TEST_F(MainWindow, TheConfigurationRunsReadOnlyWhileAnotherCopyRuns)
{
  start(QStringLiteral("adm"));
  ProgramFolderLock otherCopy(ProgramFolder);
  // Shared holds can stand side by side, so this one succeeds next to the window's own. It is what
  // keeps the configuration from getting the folder for itself.
  ASSERT_TRUE(otherCopy.holdShared());
  bool adminInside = true;
  cancelConfiguration(adminInside);
  window->action("KonfigAction")->trigger();
  EXPECT_FALSE(adminInside);
  // Only the dialog was restricted; the operator's standing as administrator must not change with
  // it.
  EXPECT_TRUE(IsAdministrator);
}

TEST_F(MainWindow, ASecondCopyStartedWhileTheConfigurationIsOpenEnds)
{
  start(QStringLiteral("adm"));
  QString output;
  ModalDriver::onNextModal([&](QWidget* w) {
    // The copy is a real second process, run to its end inside the handler, so the configuration
    // is open and holding the folder throughout.
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the copy at this test's program folder; both processes must contend for the same
    // lock.
    env.insert(QStringLiteral("HARVANE_PROGRAM_FOLDER"), ProgramFolder);
    copy.setProcessEnvironment(env);
    copy.start(QCoreApplication::applicationDirPath() + QStringLiteral("/main_startup_helper"), {QStringLiteral("adm")});
    copy.waitForFinished(30000);
    output = QString::fromUtf8(copy.readAllStandardOutput());
    qobject_cast<QDialog*>(w)->reject();
  });
  window->action("KonfigAction")->trigger();
  // The refused start still reports exit 0, so the exit code cannot show the refusal; the message
  // checked next does.
  EXPECT_TRUE(output.startsWith(QStringLiteral("exit 0\n"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("Извършва се администриране на данните"))) << output.toStdString();
  // Once the configuration is closed another copy can start beside this one.
  ProgramFolderLock afterwards(ProgramFolder);
  EXPECT_TRUE(afterwards.holdShared());
}

TEST_F(MainWindow, ACancelledChangeOfUserEndsTheProgram)
{
  start(QStringLiteral("adm"));
  window->show();
  ModalDriver::onNextModal([](QWidget* w) { qobject_cast<TPasswordDlg*>(w)->reject(); });
  window->action("ChangeUserAction")->trigger();
  // Cancelling does not fall back to the previous operator: the window closes and the logged
  // operator becomes 0, meaning nobody.
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(LoggedOperator, 0);
}

TEST_F(MainWindow, AChangeOfUserRepaintsForTheNewOperator)
{
  start(QStringLiteral("adm"));
  window->show();
  // Typed in capitals although the password was stored as "maria", so this also shows that case
  // does not matter.
  ShellFixture::answerPasswordDialogs({QStringLiteral("MARIA")});
  window->action("ChangeUserAction")->trigger();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Panel2->text(), QStringLiteral("Оператор: Мария "));
  EXPECT_FALSE(visible("OpersAction"));
  // The new operator's stored mask of 0 applies here; rights left over from the administrator
  // would keep this menu enabled.
  EXPECT_FALSE(window->InfoMenu->menuAction()->isEnabled());
  window->close();
}


TEST_F(MainWindow, Declarations3And6AndContractsOpenFromTheirCommands)
{
  start(QStringLiteral("adm"));
  // Each command is paired with the object name of its window. All five windows share one class,
  // so the name is what tells them apart.
  const QList<std::pair<const char*, const char*>> current = {
      {"PrepareDeclr3", "Declr3Data"}, {"PrepareDeclr6", "Declr6Data"}, {"PrepareRegDog", "RegDogData"},
      {"PrepareData", "EmpData"},
      {"PrepareCompens", "CompensData"}};
  for (const auto& [command, formName] : current) {
    window->action(QLatin1String(command))->trigger();
    TDeclrKindData* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TDeclrKindData*>(w); f && f->isVisible() && f->objectName() == QLatin1String(formName))
        form = f;
    }
    ASSERT_NE(form, nullptr) << command;
    EXPECT_NE(form->DBNavigator1, nullptr);
    EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->QorDBGrid1);
    EXPECT_EQ(form->UStatusBarSec1->GetDataSource(), form->model->dataSource());
    EXPECT_NE(form->StoreForm1, nullptr);
    // The command again brings the same window to the front.
    window->action(QLatin1String(command))->trigger();
    int open = 0;
    // Counts the visible windows with this name; a second window instead of the first brought
    // forward would make it 2.
    for (QWidget* w : QApplication::topLevelWidgets())
      open += w->objectName() == QLatin1String(formName) && w->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 1) << command;
    form->close();
    // Frees the closed window before the next command is tried, so windows do not pile up over the
    // rounds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const QList<std::pair<const char*, const char*>> sent = {
      {"SendDeclr3", "Declr3Exp"}, {"SendDeclr6", "Declr6Exp"}, {"SendRegDog", "RegDogExp"},
      {"SendData", "ExpInfo"},
      {"SendCompens", "CompensExp"}};
  for (const auto& [command, formName] : sent) {
    QString seen;
    // Queued before the trigger, the timer fires as soon as the dialog's event loop starts. It has
    // to reject the dialog, or trigger() would never return.
    QTimer::singleShot(0, [&seen] {
      if (auto* dlg = qobject_cast<TDeclrExp*>(QApplication::activeModalWidget())) {
        // Builds a single text to check, such as "Declr3Exp|title|parts": the start proves the
        // right dialog, the end that its parts exist. It stays empty if no such dialog opened.
        seen = dlg->objectName() + QLatin1Char('|') + dlg->windowTitle();
        if (dlg->DBNavigator1 && dlg->FindFirstNextAdv1 && dlg->UStatusBarSec1 && dlg->StoreForm1)
          seen += QStringLiteral("|parts");
        // Stands outside the check of the parts, so the dialog is closed even when one is missing.
        dlg->reject();
      }
    });
    window->action(QLatin1String(command))->trigger();
    EXPECT_TRUE(seen.startsWith(QLatin1String(formName) + QLatin1Char('|'))) << command << " " << seen.toStdString();
    EXPECT_TRUE(seen.endsWith(QStringLiteral("|parts"))) << command;
  }
}

TEST_F(MainWindow, IncomeCertificateAndReportCommandsOpenTheirWindows)
{
  start(QStringLiteral("adm"));
  window->show();
  for (const char* name : {"PrepareSpr73_6", "SendSpr73_6", "SpravAction"}) {
    EXPECT_TRUE(enabled(name)) << name;
  }
  window->action("PrepareSpr73_6")->trigger();
  // This window is not modal, so it is looked up among the top-level windows after trigger() has
  // returned, unlike the three modal ones that follow.
  QPointer<TSpr73_6Data> data;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* f = qobject_cast<TSpr73_6Data*>(w); f && f->isVisible())
      data = f;
  }
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->QorDBGrid1->isVisible());
  EXPECT_TRUE(data->QorDBGridIncome->isVisible());
  EXPECT_TRUE(data->FindFirstNextAdv1->isVisible());
  EXPECT_TRUE(data->UStatusBarMD1->isVisible());
  EXPECT_NE(data->StoreForm1, nullptr);
  data->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(data.isNull()) << "the window frees itself when closed";

  bool sent = false;
  ModalDriver::onNextModal([&sent](QWidget* w) {
    auto* form = qobject_cast<TSpr73_6Exp*>(w);
    ASSERT_NE(form, nullptr);
    sent = true;
    EXPECT_TRUE(form->TreeView1->isVisible());
    EXPECT_TRUE(form->QorDBGrid1->isVisible());
    EXPECT_TRUE(form->FindFirstNextAdv1->isVisible());
    EXPECT_TRUE(form->UStatusBarMD1->isVisible());
    form->btnExit->click();
  });
  window->action("SendSpr73_6")->trigger();
  // The expectations inside the handler count only if it ran, which this flag confirms.
  EXPECT_TRUE(sent);

  bool reports = false;
  ModalDriver::onNextModal([&reports](QWidget* w) {
    auto* form = qobject_cast<TVaziruv*>(w);
    ASSERT_NE(form, nullptr);
    reports = true;
    EXPECT_TRUE(form->GroupBox1->isVisible());
    EXPECT_TRUE(form->GroupBox2->isVisible());
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(form->QorDBGrid1->isVisible());
    EXPECT_NE(form->StoreForm1, nullptr);
    // This form has no exit button in use here; the tool button closes it and ends the modal loop.
    form->SpeedButton2->click();
  });
  window->action("SpravAction")->trigger();
  EXPECT_TRUE(reports);

  bool catalogue = false;
  ModalDriver::onNextModal([&catalogue](QWidget* w) {
    auto* form = qobject_cast<TFiddor*>(w);
    ASSERT_NE(form, nullptr);
    catalogue = true;
    EXPECT_TRUE(form->QorDBGrid1->isVisible());
    EXPECT_TRUE(form->QorDBGrid2->isVisible());
    EXPECT_TRUE(form->UStatusBarMD1->isVisible());
    form->btnExit->click();
  });
  // Not among the commands checked as enabled above: it is hidden at first, and the rights test
  // has to show it before looking at its state.
  window->action("FiddoravAction")->trigger();
  EXPECT_TRUE(catalogue);
  window->close();
}

TEST_F(MainWindow, ControlRowsOpenFromTheirCommandWithTheirParts)
{
  start(QStringLiteral("adm"));
  ASSERT_TRUE(enabled("ControlsData"));
  QString seen;
  ModalDriver::onNextModal([&seen](QWidget* w) {
    auto* form = qobject_cast<TControlsData*>(w);
    ASSERT_NE(form, nullptr);
    seen = form->windowTitle();
    EXPECT_NE(form->DBNavigator1, nullptr);
    EXPECT_NE(form->StoreForm1, nullptr);
    EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->QorDBGrid1);
    EXPECT_EQ(form->UStatusBarSec1->GetDataSource(), form->model->dataSource());
    form->btnExit->click();
  });
  window->action("ControlsData")->trigger();
  // The title doubles as proof that the handler ran, since the text would otherwise still be
  // empty.
  EXPECT_EQ(seen, QStringLiteral("Контролни редове"));
}

TEST_F(MainWindow, IntrastatFormsOpenFromTheirCommands)
{
  start(QStringLiteral("adm"));
  EXPECT_FALSE(visible("PrepareISR"));
  EXPECT_FALSE(visible("PrepareISS"));
  for (const auto& [command, formName] : QList<std::pair<const char*, const char*>>{{"PrepareISR", "IntraStatRData"},
                                                                                     {"PrepareISS", "IntraStatSData"}}) {
    // The command is hidden, as checked above, yet triggering it must still open its window.
    window->action(QLatin1String(command))->trigger();
    TDeclrKindData* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TDeclrKindData*>(w); f && f->isVisible() && f->objectName() == QLatin1String(formName))
        form = f;
    }
    ASSERT_NE(form, nullptr) << command;
    EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->QorDBGrid1);
    EXPECT_EQ(form->UStatusBarSec1->GetDataSource(), form->model->dataSource());
    EXPECT_NE(form->StoreForm1, nullptr);
    EXPECT_NE(form->actFields, nullptr);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  for (const auto& [command, formName] : QList<std::pair<const char*, const char*>>{{"SendISR", "IntraStatRExp"},
                                                                                     {"SendISS", "IntraStatSExp"}}) {
    QString seen;
    QTimer::singleShot(0, [&seen] {
      if (auto* dlg = qobject_cast<TDeclrExp*>(QApplication::activeModalWidget())) {
        seen = dlg->objectName();
        if (dlg->DBNavigator1 && dlg->FindFirstNextAdv1 && dlg->UStatusBarSec1 && dlg->StoreForm1)
          seen += QStringLiteral("|parts");
        dlg->reject();
      }
    });
    window->action(QLatin1String(command))->trigger();
    // Compared as a whole, because the text here leaves out the title: for example
    // "IntraStatRExp|parts".
    EXPECT_EQ(seen, QLatin1String(formName) + QStringLiteral("|parts")) << command;
  }
  QString title;
  QTimer::singleShot(0, [&title] {
    if (QWidget* dlg = QApplication::activeModalWidget()) {
      // The dialog is recognised by its object name and title alone, so the test does not depend
      // on its class beyond its being a dialog.
      title = dlg->objectName() + QLatin1Char('|') + dlg->windowTitle();
      static_cast<QDialog*>(dlg)->reject();
    }
  });
  window->action("ISData")->trigger();
  EXPECT_EQ(title, QStringLiteral("ISHeadData|Данни за ИНТРАСТАТ"));
}

} // namespace MainWindowTest
