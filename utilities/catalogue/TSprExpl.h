#pragma once
// The window "Справки": an explorer over one operator's report catalogue
// (FiddorCatalogue.h). The tree holds the groups under the root "Групи
// справки" (key 0); the contents list the ".." item, the groups and the
// reports of the selected group. The host edits and runs the reports
// through the two callbacks.

#include "fiddor_global.h"

#include "FiddorCatalogue.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataSet;
class MemDataSet;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace Legacy {
class TStoreForm;
}

// Edits a report's name and definition (both empty for a new one); true accepts.
using FiddorEditReport = std::function<bool(QString& name, QString& definition)>;
using FiddorRunReport = std::function<void(const QString& name, const QString& definition)>;

// What a popup offers, by the rules of the rights and the selection.
struct FiddorPopupState {
  bool addReportVisible = true, copyVisible = true;
  bool addReport = false, edit = false, remove = false, cut = false, copy = false, paste = false;
};

// The selection a popup opens on: from the tree (the selected node) or from
// the list (the selected item: -1 none, 0 "..", 1 group, 2 report).
struct FiddorPopupContext {
  bool fullRights = false;
  bool inTree = true;
  bool nodeIsRoot = true;
  int itemKind = -1;
  bool groupHasReports = false; // of the selected group (tree) or group item (list)
  bool clipboardFull = false;
  bool clipboardIsGroup = false;
};

FIDDOR_EXPORT FiddorPopupState FiddorPopupRules(const FiddorPopupContext& c);

// Asks a name in the dialog with "Запис" and "Отказ"; nothing on Cancel.
// Scripted answers stand in for the dialog.
FIDDOR_EXPORT std::optional<QString> AskName(const QString& caption, const QString& text);

class FIDDOR_EXPORT TSprExpl : public QDialog {
  Q_OBJECT
public:
  TSprExpl(const QSqlDatabase& db, int operatorId, DataSet* operators, FiddorEditReport editReport,
           FiddorRunReport runReport, bool fullRights, QWidget* parent = nullptr);
  ~TSprExpl() override;

  FiddorCatalogue& Catalogue() { return catalogue_; }
  // Fills the tree with the operator's groups and selects the group (the root when missing).
  void LoadTree(int selectKey);
  void LoadView();
  void SaveView();
  int SelectedGroup() const;
  void SelectGroup(int key);
  // The list's item of the key (nullptr when none).
  QTreeWidgetItem* ListItem(int key) const;

  // The commands of the popups and buttons; fromTree picks the tree's
  // selected group instead of the list's selected item.
  void AddGroup();
  void AddReport();
  void Rename(bool fromTree);
  void Delete(bool fromTree);
  void Cut(bool fromTree);
  void Copy(bool fromTree);
  void Paste();
  void StartReport();
  void Search(const FiddorSearch& search);
  void ShowResult(QTreeWidgetItem* result);
  void ChangeOperator(int operatorId);
  void ChooseOperator();
  void FindDialog();
  FiddorPopupState PopupState(bool inTree) const;

  QTreeWidget* TreeView = nullptr;
  QTreeWidget* ListView = nullptr;
  QTreeWidget* ResultsView = nullptr;
  QGroupBox* ResultsBox = nullptr;
  QLabel* PathPanel = nullptr;
  QLabel* GroupCount = nullptr;
  QLabel* ReportCount = nullptr;
  QPushButton* btnFind = nullptr;
  QPushButton* btnRun = nullptr;
  QPushButton* btnOperator = nullptr;
  QPushButton* btnExit = nullptr;
  QMenu* TreePopup = nullptr;
  QMenu* ListPopup = nullptr;
  Legacy::TStoreForm* StoreForm1 = nullptr;

private:
  void showList();
  void showPath();
  QString pathOf(int groupKey) const;
  QTreeWidgetItem* node(int key) const;
  // The element a command works on: the tree's group or the list's group or report (0: none).
  int target(bool fromTree, int* kind) const;
  std::optional<FiddorElement> targetElement(bool fromTree, int* kind) const;
  QMenu* makePopup(bool inTree);
  void applyPopup(QMenu* menu, bool inTree);
  void listActivated(QTreeWidgetItem* item, bool doubleClick);
  template <typename Work>
  void guarded(Work&& work);

  FiddorCatalogue catalogue_;
  DataSet* operators_ = nullptr;
  FiddorEditReport editReport_;
  FiddorRunReport runReport_;
  bool fullRights_ = false;
  int clipKey_ = 0;
  bool clipCut_ = false;
  bool clipGroup_ = false;
};
