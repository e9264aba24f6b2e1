#pragma once
// The editor of all bars and pages ("Настройки на ленти и страници с
// инструменти"). TToolBarTree is its content without a window: the bars in
// order (the start-up bar first), each with its look and its items (an
// action's object name or "Separator"), read from and written to the
// tool-bar document; TToolBarSet shows it as a tree beside the list of the
// host's actions and only wires the buttons to it.

#include "BandSetU.h"
#include "corvex_global.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TStoreForm;

struct CORVEX_EXPORT TToolBarTreeBar {
  QString name;
  TBandSet band;
  QStringList items;
};

class CORVEX_EXPORT TToolBarTree {
public:
  explicit TToolBarTree(const QList<QAction*>& actions) : actions_(actions) {}

  QList<TToolBarTreeBar> bars;
  // "Автоматично стартиране" of the start-up bar.
  bool startUp = true;

  // Replaces the bars by the document's; items naming no action are dropped;
  // a start-up bar is put first when the document has none.
  void LoadByXML(const QString& text);
  // The document: "ToolBar<position>" per bar with Name (and StartUp on the
  // start-up bar), the band attributes and the items.
  QString PrepareXML() const;

  // "Всички" and the categories of the visible actions, each once.
  QStringList Categories() const;
  // The visible actions of the category ("Всички": any), without those
  // standing on a bar when hideSelected.
  QList<QAction*> Available(const QString& category, bool hideSelected) const;
  QAction* FindAction(const QString& name) const;

  // An error text for a name that cannot be given to the bar at index (-1:
  // a new bar); empty when it can.
  QString CheckName(const QString& name, int index) const;
  static bool IsStartUp(const TToolBarTreeBar& bar);
  // A drag of a bar (fromItem -1) or an item onto a bar (toItem -1) or an
  // item: a bar before the bar, an item before the item, an item onto a bar
  // as its last item. The start-up bar itself is never dragged nor dropped
  // on, and a bar is not dropped on an item. False when refused.
  bool Move(int fromBar, int fromItem, int toBar, int toItem);

private:
  QList<QAction*> actions_;
};

class CORVEX_EXPORT TToolBarSet : public QDialog {
  Q_OBJECT
public:
  explicit TToolBarSet(const QList<QAction*>& actions, QWidget* parent = nullptr);

  void LoadByXML(const QString& text);
  QString PrepareXML() const { return tree_.PrepareXML(); }
  void setStartUp(bool on);
  bool startUp() const;
  TToolBarTree& tree() { return tree_; }

  // The commands of the buttons.
  void AddSelected();
  void RemoveSelected();
  void AddBar();
  void DeleteBar();
  void ConfigureBar();
  // Renames the bar at index; a refused name leaves the old one (with its message).
  bool RenameBar(int index, const QString& name);

  QTreeWidget* Tree = nullptr;
  QListWidget* Actions = nullptr;
  QComboBox* Categories = nullptr;
  QCheckBox* HideSelected = nullptr;
  QCheckBox* StartUp = nullptr;
  // Keeps the window's size and place, its check boxes and its category.
  TStoreForm* StoreForm1 = nullptr;

private:
  void fillTree(int selectBar, int selectItem);
  void fillActions();
  void updateButtons();
  // The selected bar and item (-1 for the bar node itself); false when none.
  bool selection(int& bar, int& item) const;

  TToolBarTree tree_;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* settings_ = nullptr;
  QPushButton* deleteBar_ = nullptr;
  bool filling_ = false;
};
