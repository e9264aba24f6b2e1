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

// The text of the commands whose windows are not part of the program yet.
inline constexpr const char* kNotAvailableText = "Тази функция все още не е налична.";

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
  // Names of the commands that only tell that they are not available yet.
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

  // The commands.
  void RunKonfig();
  void ChangeUser();
  // Runs a command with the window's error box.
  void RunCommand(const std::function<void()>& command);

protected:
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
};
