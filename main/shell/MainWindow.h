#pragma once
// The main window Tmainf ("Harvane"): menus, tool bar, the company and
// operator lines, the link to the maker's page and the status bar. It decides
// which commands the logged-in operator may use (RefreshState, after every
// rights change and change of user), shows the errors of the commands, holds
// the program folder shared (ProgramFolderLock) and the Vaziruv library while
// it runs, and ends the program when it closes.
//
// Call order: construct, Init() (false: another copy's configuration holds
// the program folder; the warning was shown and the program must end), show,
// then CheckDataAvailable() once (opens the configuration when no company or
// no working folder is available).

#include <QMainWindow>
#include <QMap>

#include <functional>
#include <memory>

class HeldLibrary;
class ProgramFolderLock;
class QLabel;
class QMenu;
class QToolButton;
class TQorLinkLabel;
namespace Legacy {
class TStoreForm;
}


class Tmainf : public QMainWindow {
  Q_OBJECT
public:
  explicit Tmainf(QWidget* parent = nullptr);
  ~Tmainf() override;

  bool Init();
  void RefreshState();
  void CheckDataAvailable();

  // The command of an action name ("KonfigAction", "PrepareDeclr3", ...).
  QAction* action(const QString& name) const { return actions_.value(name); }
  QStringList actionNames() const { return actions_.keys(); }
  // Names of the commands whose windows are not part of the program yet:
  // they are disabled (their caption and hint stay).
  QStringList notAvailableActions() const { return notAvailable_; }

  QMenu* InfoMenu;
  QMenu* CurrentMenu;
  QMenu* SentMenu;
  QMenu* OperMenu;
  QMenu* SpravMenu;
  QMenu* ServizMenu;
  QToolButton* CurrentButton;
  QToolButton* SentButton;
  QLabel* Panel4;
  QLabel* Panel2;
  TQorLinkLabel* LinkLabel;
  // Keeps the window's layout per operator.
  Legacy::TStoreForm* StoreForm1;

  // The commands.
  void RunKonfig();
  void ChangeUser();
  // Runs a command with the window's error box.
  void RunCommand(const std::function<void()>& command);
  // Ctrl+M: opens the menu "Информация" (when it is enabled).
  void OpenInfoMenu();

protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Closes the data windows first, saves the layout, then lets go of the
  // working folder, the program folder and the report library.
  void closeEvent(QCloseEvent* event) override;

private:
  QAction* makeAction(const QString& name, const QString& caption, const QString& hint,
                      const std::function<void()>& run);
  QAction* notYet(const QString& name, const QString& caption, const QString& hint = QString());
  void buildActions();
  void buildMenus();
  void buildToolBar();
  void buildPanels();

  QMap<QString, QAction*> actions_;
  QStringList notAvailable_;
  std::unique_ptr<ProgramFolderLock> lock_;
  std::unique_ptr<HeldLibrary> vaziruv_;
  bool konfigRunning_ = false;
  bool leftWindow_ = false;
  bool layoutLoaded_ = false;
};
