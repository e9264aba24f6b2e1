#pragma once
// Unit QorActionAccessU: a main window's actions shown and enabled by the
// current operator's rights.
//
// A host registers its actions (QAction, not owned; the category that makes
// its menu group is the action's property "category") and its groups
// (rights object ID, category) with one TQorActionAccess. SetActionVisible
// then shows every registered action, hides and disables the actions of each
// group the operator is denied (rights of object kind 701), applies the
// rights on single actions (kind 702: an action a group hid becomes visible
// again when kind 702 allows it), and hides every submenu left without a
// visible entry other than separators. Rights come from the host layer
// (SecureSelRightByObjKind on PackAdoConnection for OperatorID); a right is
// allowed when its value is Null or below 2.
//
// A rights read that fails hides and disables every registered action and
// then lets the error pass on: an operator never keeps actions the check
// could not confirm.
//
// The same object, with its tree of modules, object kinds and objects
// (filled by the host), is what the host hands to the rights editor
// (ExpShowSecurity, ExportFuncU.h).

#include "corvex_global.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QWidget;

// The property of a QAction that holds its category.
inline constexpr const char* ActionCategoryProperty = "category";

class CORVEX_EXPORT TOneAction {
public:
  TOneAction(int id, QAction* action);
  int ID;
  QPointer<QAction> Action;
};

class CORVEX_EXPORT TOneGroup {
public:
  TOneGroup(int id, const QString& category) : ID(id), Category(category) {}
  int ID;
  QString Category;
};

class CORVEX_EXPORT TObekt {
public:
  TObekt(int id, int typeID, const QString& name) : ID(id), Name(name), TypeID(typeID) {}
  int ID;
  QString Name;
  int TypeID;
};

class CORVEX_EXPORT TTypeObekt {
public:
  TTypeObekt(int id, const QString& name) : ID(id), Name(name) {}
  // A new object of this kind (its TypeID is this kind's ID), appended.
  TObekt* AddOneObekt(int id, const QString& name);
  int ID;
  QString Name;
  std::vector<std::unique_ptr<TObekt>> Objects;
};

class CORVEX_EXPORT TModul {
public:
  TModul(const QString& text1, const QString& text2) : Text1(text1), Text2(text2) {}
  TTypeObekt* AddOneTipObekt(int id, const QString& name);
  QString Text1;
  QString Text2;
  std::vector<std::unique_ptr<TTypeObekt>> Types;
};

class CORVEX_EXPORT TRights {
public:
  TRights(int value, const QString& name) : Name(name), Value(value) {}
  QString Name;
  int Value;
};

class CORVEX_EXPORT TQorActionAccess {
public:
  static constexpr int GroupRightsKind = 701;
  static constexpr int ActionRightsKind = 702;

  TQorActionAccess() = default;
  TQorActionAccess(const TQorActionAccess&) = delete;
  TQorActionAccess& operator=(const TQorActionAccess&) = delete;

  std::vector<std::unique_ptr<TOneAction>> Actions;
  std::vector<std::unique_ptr<TOneGroup>> Groups;
  // Filled by the host for the rights editor.
  std::vector<std::unique_ptr<TModul>> Modules;

  void AddOneAction(int id, QAction* action);
  void AddOneGroup(int id, const QString& category);
  // Removes the first entry with the ID; nothing when there is none.
  void RemoveOneAction(int id);
  void RemoveOneGroup(int id);
  // Empties Actions and Groups (Modules stays).
  void ClearLists();

  // Every registered action visible and enabled.
  void SetAllActionVisible();
  // Every registered action of exactly this category hidden and disabled.
  void SetAllActionForGroupNotVisible(const QString& category);
  // The rights of kind 701 (groups) and 702 (actions) applied.
  void SetAccessGroups();
  void SetAccessActions();
  // Hides the empty submenus of a menu bar or menu (each top-level entry).
  void SetMenu(QWidget* mainMenu);
  void SetVisibleMenuItem(QAction* item);
  // SetAllActionVisible, SetAccessGroups, SetAccessActions, SetMenu.
  void SetActionVisible(QWidget* mainMenu);

private:
  void hideAllRegistered();
};
