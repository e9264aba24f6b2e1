/*
 * Turns the current operator's rights rows into the visibility and enabled state of registered
 * actions. Both rights passes share one row loop, which hands the object ID and value of each row
 * to a callback that matches them against the registered entries. The menu pass reads no rights:
 * it works from the visibility those passes left, so it has to run after them. Entries hold
 * guarded pointers, so an action already deleted is skipped.
 */
#include "QorActionAccessU.h"

#include "GlobalVariablesU.h"
#include "HostLayerU.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace Internal::QorActionAccessImpl {

void setShown(QAction* action, bool shown)
{
  action->setVisible(shown);
  action->setEnabled(shown);
}

// Null, 0 and 1 allow; 2 and above deny.
bool allowed(const Field* rightValue) { return rightValue->isNull() || rightValue->asInteger() < 2; }

// Runs over the rows of (ObjectID, RightValue) of one kind.
template <typename RowFn>
void forEachRight(int objKind, RowFn fn)
{
  std::unique_ptr<SqlDataSet> rights = SecureSelRightByObjKind(PackAdoConnection, objKind, 1, OperatorID, 0);
  // Both fields are looked up once and follow the current row, so a callback must read the value
  // before it returns and not keep the pointer.
  const Field* objectID = rights->fieldByName(QStringLiteral("ObjectID"));
  const Field* rightValue = rights->fieldByName(QStringLiteral("RightValue"));
  for (rights->first(); !rights->eof(); rights->next()) {
    fn(int(objectID->asInteger()), rightValue);
  }
  rights->close();
}

} // namespace Internal::QorActionAccessImpl

TOneAction::TOneAction(int id, QAction* action) : ID(id), Action(action) {}

TObekt* TTypeObekt::AddOneObekt(int id, const QString& name)
{
  // The list owns the object; the returned pointer survives later additions, since growing the
  // vector moves the owning pointers and not the objects.
  Objects.push_back(std::make_unique<TObekt>(id, ID, name));
  return Objects.back().get();
}

TTypeObekt* TModul::AddOneTipObekt(int id, const QString& name)
{
  Types.push_back(std::make_unique<TTypeObekt>(id, name));
  return Types.back().get();
}

void TQorActionAccess::AddOneAction(int id, QAction* action) { Actions.push_back(std::make_unique<TOneAction>(id, action)); }

void TQorActionAccess::AddOneGroup(int id, const QString& category)
{
  Groups.push_back(std::make_unique<TOneGroup>(id, category));
}

void TQorActionAccess::RemoveOneAction(int id)
{
  const auto it = std::find_if(Actions.begin(), Actions.end(), [id](const auto& a) { return a->ID == id; });
  if (it != Actions.end()) {
    Actions.erase(it);
  }
}

void TQorActionAccess::RemoveOneGroup(int id)
{
  const auto it = std::find_if(Groups.begin(), Groups.end(), [id](const auto& g) { return g->ID == id; });
  if (it != Groups.end()) {
    Groups.erase(it);
  }
}

void TQorActionAccess::ClearLists()
{
  Actions.clear();
  Groups.clear();
}

void TQorActionAccess::SetAllActionVisible()
{
  for (const auto& a : Actions) {
    if (a->Action) {
      Internal::QorActionAccessImpl::setShown(a->Action, true);
    }
  }
}

void TQorActionAccess::SetAllActionForGroupNotVisible(const QString& category)
{
  for (const auto& a : Actions) {
    if (a->Action && a->Action->property(ActionCategoryProperty).toString() == category) {
      Internal::QorActionAccessImpl::setShown(a->Action, false);
    }
  }
}

void TQorActionAccess::hideAllRegistered()
{
  for (const auto& a : Actions) {
    if (a->Action) {
      Internal::QorActionAccessImpl::setShown(a->Action, false);
    }
  }
}

void TQorActionAccess::SetAccessGroups()
{
  try {
    Internal::QorActionAccessImpl::forEachRight(GroupRightsKind, [this](int objectID, const Field* value) {
      // A group row can only hide: when two groups share a category, one denial hides its actions
      // whatever the row order.
      if (Internal::QorActionAccessImpl::allowed(value)) {
        return;
      }
      // The category is copied: hiding actions does not change the list, but
      // the text must not depend on the entry staying where it is.
      for (const auto& g : Groups) {
        if (g->ID == objectID) {
          SetAllActionForGroupNotVisible(QString(g->Category));
        }
      }
    });
  } catch (...) {
    hideAllRegistered();
    throw;
  }
}

void TQorActionAccess::SetAccessActions()
{
  try {
    Internal::QorActionAccessImpl::forEachRight(ActionRightsKind, [this](int objectID, const Field* value) {
      const bool allowed = Internal::QorActionAccessImpl::allowed(value);
      for (const auto& a : Actions) {
        // Sets the state both ways, so unlike a group row it can bring an action back; an ID
        // registered twice has both actions set.
        if (a->ID == objectID && a->Action) {
          Internal::QorActionAccessImpl::setShown(a->Action, allowed);
        }
      }
    });
  } catch (...) {
    hideAllRegistered();
    throw;
  }
}

void TQorActionAccess::SetMenu(QWidget* mainMenu)
{
  if (!mainMenu) {
    return;
  }
  const QList<QAction*> items = mainMenu->actions();
  for (QAction* item : items) {
    SetVisibleMenuItem(item);
  }
}

void TQorActionAccess::SetVisibleMenuItem(QAction* item)
{
  if (!item) {
    return;
  }
  QMenu* sub = item->menu();
  if (!sub || sub->actions().isEmpty()) {
    return;
  }
  bool any = false;
  const QList<QAction*> subItems = sub->actions();
  for (QAction* s : subItems) {
    // Children come first, so hiding moves upwards: a menu whose only entry is a submenu with
    // every action denied loses that submenu and is then hidden itself.
    SetVisibleMenuItem(s);
    if (s->isVisible() && !s->isSeparator() && s->text() != QLatin1String("-")) {
      any = true;
    }
  }
  item->setVisible(any);
}

void TQorActionAccess::SetActionVisible(QWidget* mainMenu)
{
  // Starting from everything shown undoes the denials of an earlier run, which group rows could
  // not lift. An exception from either rights pass skips the menu step.
  SetAllActionVisible();
  SetAccessGroups();
  SetAccessActions();
  SetMenu(mainMenu);
}
