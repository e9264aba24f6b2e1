/*
 * Runs the tool window that shows a nomenclature's groups as a tree and edits them through the
 * stored Group procedures. LoadTree turns flat rows into nodes, works out each group's right on
 * the way down and drops hidden branches; the menu handlers then act on the ID kept in the current
 * node. Cut and copy just note IDs in CopiedGroups and PasteMode, while paste does the database
 * work, reloads the tree and reopens the target. The groups' stored settings are read into
 * memAutoNomFields, from which FillAutoNomValues numbers a new element's fields and
 * CancelAutoNomValues takes the numbers back. The owner form must have its object before LoadTree
 * is called.
 */
#include "DriftTreeU.h"

#include "BusyCursor.h"
#include "DriftTreeHostLayer.h"
#include "EditGroupU.h"
#include "NomFieldInitializeU.h"
#include "NomFieldsSettingsUNames.h"
#include "NomFormU.h"
#include "NomHostLayer.h"

#include "DataSet.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalUInterface.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"
#include "StoreForm.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSet>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>

namespace Internal::DriftTreeUImpl {

// A node sorted by its text with the data-set model's comparator.
class DriftNode : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // QTreeWidget::sortItems compares through this virtual, so nodes have to be made by addNode; a
  // plain QTreeWidgetItem would fall back to Qt's own text order.
  bool operator<(const QTreeWidgetItem& other) const override
  {
    return DataSet::compareText(text(0), other.text(0)) < 0;
  }
};

// Empty infos are stored as Null because RefreshInfoDSet selects by "Info IS NOT NULL"; an empty
// string would count as a hint with no text.
QVariant nullWhenEmpty(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The bytes are read as UTF-8 so that Cyrillic messages stay readable in the dialogs and the log.
QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// One row of GroupLoadTree.
struct TreeRow {
  // right holds the stored VisibleRight, where 0 still means "take the parent's"; LoadTree works
  // out the right that applies.
  int id, parent, right;
  QString name;
  bool subGroups;
};

// Returns the rows already opened and owned by the caller. A filterID of 0 asks for the whole
// tree, which LoadTree uses for its second, unfiltered read.
std::unique_ptr<TQorStoredProcDataSet> loadTreeDataSet(const TDriftTree& pane, const TNomObject& obj, int filterID)
{
  auto ds = std::make_unique<TQorStoredProcDataSet>(PackAdoConnection);
  ds->procedureName = QStringLiteral("GroupLoadTree");
  const std::pair<const char*, QVariant> params[] = {
      {"@TableGroup", pane.TableGroup},  {"@TableStr", pane.TableStr},        {"@RightsObjKind", obj.RightsObjKind},
      {"@OperatorID", OperatorID},       {"@AddRoleID", obj.AddRole},        {"@GroupFilterID", filterID},
      {"@ObjectAddID1", pane.ObjectAddID1}, {"@ObjectAddID2", pane.ObjectAddID2}, {"@ObjectAddID3", pane.ObjectAddID3}};
  // The parameter type follows the value: strings go as QString, everything else as Int, so a
  // value of another type added to the list would be declared as Int.
  for (const auto& [name, value] : params)
    AddParameter(ds->parameters, QLatin1String(name), value.metaType().id() == QMetaType::QString ? QMetaType::QString
                                                                                                   : QMetaType::Int,
                 value, TParameterDirection::Input, 0);
  ds->open();
  return ds;
}

// Copies the rows out so that the caller can close the data set before it builds the tree.
std::vector<TreeRow> readRows(DataSet& ds)
{
  std::vector<TreeRow> rows;
  rows.reserve(std::size_t(ds.recordCount()));
  // The first two columns are taken by position because their names contain the group table's name
  // ("ID__" + TableGroup, and the same with "__P") and so differ between nomenclatures.
  Field* id = ds.field(0);
  Field* parent = ds.field(1);
  Field* name = ds.fieldByName(QStringLiteral("Name"));
  Field* right = ds.fieldByName(QStringLiteral("VisibleRight"));
  Field* sub = ds.fieldByName(QStringLiteral("SubGroups"));
  for (ds.first(); !ds.eof(); ds.next())
    rows.push_back({int(id->asInteger()), int(parent->asInteger()), int(right->asInteger()), name->asString(),
                    sub->asInteger() != 0});
  return rows;
}

} // namespace Internal::DriftTreeUImpl

using namespace Internal::DriftTreeUImpl;

// Derives the table names from the keys: groupKey "K" and nomKey "E" give N_K, T_K and N_E. Use
// the other constructor when the tables do not follow this pattern.
TDriftTree::TDriftTree(TNomForm* owner, const QString& groupKey, const QString& nomKey)
    : TDriftTree(owner, QStringLiteral("N_") + groupKey, QStringLiteral("T_") + groupKey, QStringLiteral("N_") + nomKey,
                 nomKey)
{
}

// The owner is also the Qt parent, so the window is destroyed with the form at the latest.
TDriftTree::TDriftTree(TNomForm* owner, const QString& tableGroup, const QString& tableStr, const QString& tableNom,
                       const QString& nomKey)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), TableGroup(tableGroup), TableStr(tableStr),
      TableNom(tableNom), NomKey(nomKey), owner_(owner)
{
  build();
}

TDriftTree::~TDriftTree() = default;

// Changes just the names used by later calls; the nodes on screen still belong to the old tables
// until LoadTree runs again.
void TDriftTree::SetKeys(const QString& groupKey, const QString& nomKey)
{
  TableGroup = QStringLiteral("N_") + groupKey;
  TableStr = QStringLiteral("T_") + groupKey;
  TableNom = QStringLiteral("N_") + nomKey;
  NomKey = nomKey;
}

// Runs once, from the constructor. TreeView1 has to exist before DefaultVisualSettings, the event
// filter and the connections, and the menu entries before their shortcuts are set.
void TDriftTree::build()
{
  setObjectName(QStringLiteral("DriftTree"));
  setWindowTitle(QStringLiteral("Групи"));
  resize(222, 473);
  QFont f(QStringLiteral("Microsoft Sans Serif"));
  f.setPixelSize(11);
  setFont(f);
  QPalette navy = palette();
  navy.setColor(QPalette::Text, QColor(0, 0, 128));
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  setPalette(navy);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setIndentation(19);
  // Extended selection lets several groups be cut or copied at once; keepSiblingSelection then
  // narrows it to siblings.
  TreeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setDragEnabled(false);
  // Without tracking, Qt reports mouse moves just while a button is down, and the hints in
  // eventFilter would not appear on hovering. The scroll area passes the setting on to its
  // viewport.
  TreeView1->setMouseTracking(true);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(TreeView1);
  groupIcon_ = style()->standardIcon(QStyle::SP_DirIcon);
  DefaultVisualSettings();

  pupTreeView1 = new QMenu(this);
  pupTreeView1->setObjectName(QStringLiteral("pupTreeView1"));
  QStyle* st = style();
  // Makes one menu entry with an object name and a handler. The handler is copied into the
  // connection, since the parameter is gone by the time the entry is clicked.
  auto item = [this, st](const char* name, const QString& caption, QStyle::StandardPixmap icon,
                         std::function<void()> handler) {
    QAction* a = pupTreeView1->addAction(st->standardIcon(icon), caption);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [handler] { handler(); });
    return a;
  };
  ppAppend1 = item("ppAppend1", QStringLiteral("Добавяне"), QStyle::SP_FileDialogNewFolder, [this] { ppAppend1Click(); });
  ppRename1 = item("ppRename1", QStringLiteral("Редакция"), QStyle::SP_FileDialogDetailedView, [this] { ppRename1Click(); });
  ppDelete1 = item("ppDelete1", QStringLiteral("Изтриване"), QStyle::SP_TrashIcon, [this] { ppDelete1Click(); });
  pupTreeView1->addSeparator();
  // The lambda captures this and reads ppCut1 on the click, when the member is already assigned;
  // capturing the pointer's value here would take it before the assignment.
  ppCut1 = item("ppCut1", QStringLiteral("Вземи"), QStyle::SP_DialogDiscardButton, [this] { ppCut1Click(ppCut1); });
  ppCopy1 = item("ppCopy1", QStringLiteral("Копирай"), QStyle::SP_FileDialogListView, [this] { ppCut1Click(ppCopy1); });
  ppPaste1 = item("ppPaste1", QStringLiteral("Постави"), QStyle::SP_DialogApplyButton, [this] { ppPaste1Click(); });
  pupTreeView1->addSeparator();
  ppExpand = item("ppExpand", QStringLiteral("Разлистване на подвъзли"), QStyle::SP_ArrowDown, [this] { ppExpandClick(); });
  ppCollapse = item("ppCollapse", QStringLiteral("Събиране на подвъзли"), QStyle::SP_ArrowUp, [this] { ppCollapseClick(); });
  pupTreeView1->addSeparator();
  ppFind = item("ppFind", QStringLiteral("Търсене"), QStyle::SP_FileDialogContentsView, [this] { ppFindClick(); });
  ppFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  ppFindNext = item("ppFindNext", QStringLiteral("Търси следващ"), QStyle::SP_ArrowForward, [this] { ppFindNextClick(); });
  ppFindNext->setShortcut(QKeySequence(Qt::Key_F3));
  pupTreeView1->addSeparator();
  ppState = item("ppState", QStringLiteral("Състояние"), QStyle::SP_FileDialogInfoView, [this] { ppStateClick(); });
  ppUseInDocs = item("ppUseInDocs", QStringLiteral("Участие в документи"), QStyle::SP_FileIcon, [this] { ppUseInDocsClick(); });
  pupTreeView1->addSeparator();
  ppRights = item("ppRights", QStringLiteral("Права"), QStyle::SP_VistaShield, [this] { ppRightsClick(); });
  ppFieldInitialize = item("ppFieldInitialize", QStringLiteral("Инициализация на полета"), QStyle::SP_FileDialogStart,
                           [this] { ppFieldInitializeClick(); });
  // The shortcuts work while the tree has the focus, the menu closed.
  for (QAction* a : {ppFind, ppFindNext}) {
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
  }
  // The entries are shown, hidden and enabled anew for the current selection before each popup.
  // The position arrives in viewport coordinates, hence the mapping through the viewport and not
  // through the tree.
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    pupTreeView1Popup();
    pupTreeView1->popup(TreeView1->viewport()->mapToGlobal(pos));
  });
  connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, [this] { keepSiblingSelection(); });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // The object's pending edit is posted before another group is shown; a
    // refused post keeps the selection where it was.
    if (changingGuard_ || !previous)
      return;
    try {
      if (TNomObject* obj = NomObject())
        obj->CheckBrowseMode();
    } catch (const std::exception&) {
      changingGuard_ = true;
      TreeView1->setCurrentItem(previous);
      changingGuard_ = false;
    }
    Q_UNUSED(current);
  });
  // A scroll area receives its mouse events on the viewport, so the filter that shows the hints
  // sits there.
  TreeView1->viewport()->installEventFilter(this);

  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  // The window adds its own lines to the stored form state: StoreForm1Save writes the selected
  // group and StoreForm1Load opens it again.
  StoreForm1->SaveOptions = {soOther};
  StoreForm1->ActiveSaving = true;
  StoreForm1->OnSave = [this](QStringList& lines) { StoreForm1Save(lines); };
  StoreForm1->OnLoad = [this](QStringList& lines) { StoreForm1Load(lines); };
}

// Null without an owner or while the form has no object. The menu handlers rely on an object being
// there; LoadTree raises when it is missing.
TNomObject* TDriftTree::NomObject() const
{
  return owner_ ? owner_->NomObject() : nullptr;
}

// This is the current node, which need not be the whole selection: with several nodes selected,
// ppCut1Click goes through selectedItems instead.
QTreeWidgetItem* TDriftTree::selectedNode() const { return TreeView1->currentItem(); }

// Gives -1 without a current node and 0 on the root that stands for the whole nomenclature, so
// callers test "> 0" for a real group.
int TDriftTree::GetSelectedID() const
{
  const QTreeWidgetItem* node = selectedNode();
  return node ? node->data(0, IDRole).toInt() : -1;
}

// A null parent makes a top-level node. NoSubGroupsRole is set just for groups without sub-groups;
// a role that was not set reads as false, so the root and groups with sub-groups need no entry.
QTreeWidgetItem* TDriftTree::addNode(QTreeWidgetItem* parent, const QString& name, int id, bool subGroups)
{
  auto* node = parent ? new DriftNode(parent) : new DriftNode(TreeView1);
  node->setText(0, name);
  node->setData(0, IDRole, id);
  node->setIcon(0, groupIcon_);
  if (!subGroups)
    node->setData(0, NoSubGroupsRole, true);
  return node;
}

void TDriftTree::sortTree() { TreeView1->sortItems(0, Qt::AscendingOrder); }

// Siblings cannot contain one another, so a cut or copy of several groups does not take the same
// subtree twice.
void TDriftTree::keepSiblingSelection()
{
  // Several nodes are selected only among the siblings of the current node.
  const QTreeWidgetItem* current = TreeView1->currentItem();
  // Clearing the tree or its current node leaves nothing to compare the parents with.
  if (!current)
    return;
  // Deselecting a node would emit itemSelectionChanged and enter this method again in the middle
  // of the loop.
  const QSignalBlocker quiet(TreeView1);
  for (QTreeWidgetItem* node : TreeView1->selectedItems())
    if (node->parent() != current->parent())
      node->setSelected(false);
}

// Rebuilds the whole tree from the database and raises without an object. The selection is lost,
// so a caller that wants it back calls OpenGroup afterwards, as ppPaste1Click does.
void TDriftTree::LoadTree()
{
  TNomObject* obj = NomObject();
  if (!obj)
    throw EQorException(QStringLiteral("Дървото на групите няма номенклатура."));
  // A tree that starts from one group ignores the group filter, because the starting group has to
  // be among the rows for the search below to find it.
  const int filterID = obj->FromNodeID != 0 ? 0 : obj->GroupFilterID;
  std::unique_ptr<TQorStoredProcDataSet> rowsSet = loadTreeDataSet(*this, *obj, filterID);
  const std::vector<TreeRow> rows = readRows(*rowsSet);
  rowsSet->close();

  TreeView1->setUpdatesEnabled(false);
  // Clearing the tree changes the current item, which would otherwise run the handler that posts
  // the object's pending edit.
  const QSignalBlocker quiet(TreeView1);
  TreeView1->clear();
  // The node under the pointer has just been deleted, and eventFilter compares against this
  // pointer.
  HintNode = nullptr;
  // Turns painting back on along every way out, including the early return below and an exception.
  struct EndUpdate {
    QTreeWidget* tree;
    ~EndUpdate() { tree->setUpdatesEnabled(true); }
  } endUpdate{TreeView1};

  // The full tree (parent and right of every group) under a group filter.
  QHash<int, std::pair<int, int>> fullTree;
  // Under a filter a row whose parent is not shown comes with parent 0, so the rights above it
  // cannot be seen in the filtered rows. This second read supplies the real parents.
  if (obj->GroupFilterID > 0) {
    std::unique_ptr<TQorStoredProcDataSet> full = loadTreeDataSet(*this, *obj, 0);
    for (const TreeRow& r : readRows(*full))
      fullTree.insert(r.id, {r.parent, r.right});
  }
  // The rows of each parent, in row order.
  QHash<int, std::vector<std::size_t>> children;
  // Indexing by parent spares a search through all rows for each node. Rows (5, parent 0), (7,
  // parent 5) and (8, parent 5) give 0 -> [0] and 5 -> [1, 2].
  for (std::size_t i = 0; i < rows.size(); ++i)
    children[rows[i].parent].push_back(i);

  QTreeWidgetItem* root = nullptr;
  int rootRight = 0;
  // The starting group becomes the root itself and carries its own ID, so lookups of its children
  // go by that ID and not by 0. When its row is missing, the tree stays empty.
  if (obj->FromNodeID != 0) {
    const auto it = std::find_if(rows.begin(), rows.end(), [obj](const TreeRow& r) { return r.id == obj->FromNodeID; });
    if (it == rows.end())
      return;
    rootRight = it->right;
    root = addNode(nullptr, it->name, obj->FromNodeID, true);
  } else {
    // The root with ID 0 is not a group and has no row of its own; its right is the one on the
    // object kind, which top-level groups with right 0 inherit.
    rootRight = ExpGetRightValue(obj->RightsObjKind, 0, ObjectAddID1, ObjectAddID2, ObjectAddID3, 1, OperatorID,
                                 obj->AddRole);
    QString caption = obj->Caption;
    // The root shows the filter's name; if the filter has no row, the object's caption stays.
    if (obj->GroupFilterID > 0) {
      QSqlQuery q = RunSql(PackAdoConnection, QStringLiteral("SELECT Name FROM Zorv_GF_Filters WHERE ID = ?"),
                           {obj->GroupFilterID});
      if (q.next())
        caption = q.value(0).toString();
    }
    root = addNode(nullptr, caption, 0, true);
  }
  const int groupFilterID = obj->GroupFilterID;
  // Each group is added once. A duplicate row or a circle of parents would otherwise repeat nodes
  // or recurse without end.
  QSet<int> visited;
  // The right a group directly below a root with data 0 takes under a filter:
  // the first non-zero right of its real ancestors.
  auto filteredRight = [&](int groupID, int inherited) {
    // Without a filter the parent on screen is the real one, so the inherited right is already
    // correct.
    if (groupFilterID <= 0 || !fullTree.contains(groupID))
      return inherited;
    // The walk starts at the parent because the group's own right was found to be 0. Example:
    // group 9 stands at the top, its real parent 4 has right 0 and 4's parent 2 has right 2; the
    // walk goes 4, then 2, and returns 2, so group 9 counts as hidden although neither ancestor is
    // shown.
    int id = fullTree.value(groupID).first;
    // The limit ends the walk if the stored parents form a circle; the root's right is then used.
    for (int depth = 0; depth < 256; ++depth) {
      const auto it = fullTree.constFind(id);
      if (id == 0 || it == fullTree.constEnd())
        return rootRight;
      if (it->second != 0)
        return it->second;
      id = it->first;
    }
    return rootRight;
  };
  // Depth first: inherited is the right already worked out for the node, so each level looks no
  // further than its own row, except directly under the root with ID 0.
  std::function<void(QTreeWidgetItem*, int, int)> loadChildren = [&](QTreeWidgetItem* node, int parentID,
                                                                     int inherited) {
    const auto it = children.constFind(parentID);
    if (it == children.constEnd())
      return;
    for (std::size_t index : *it) {
      const TreeRow& r = rows[index];
      if (visited.contains(r.id))
        continue;
      visited.insert(r.id);
      int right = r.right;
      // A right other than 0 on the group itself wins over whatever comes from above.
      if (right == 0)
        right = node->data(0, IDRole).toInt() != 0 ? inherited : filteredRight(r.id, inherited);
      QTreeWidgetItem* child = addNode(node, r.name, r.id, r.subGroups);
      loadChildren(child, r.id, right);
      // Tested after the children are loaded, so a hidden group stays as the path to a visible
      // one. With group 5 at right 2, a child 7 at right 1 keeps both; a child 8 at right 0
      // inherits 2 and is removed, and then 5 goes as well. Deleting the item also takes it out of
      // its parent.
      if (right == 2 && child->childCount() == 0)
        delete child;
    }
  };
  // The root's ID is marked beforehand so that its own row cannot appear again below it.
  visited.insert(root->data(0, IDRole).toInt());
  loadChildren(root, root->data(0, IDRole).toInt(), rootRight);
  // The root follows the same rule, so a tree without any visible group is empty; OpenGroup allows
  // for that.
  if (rootRight == 2 && root->childCount() == 0) {
    delete root;
    root = nullptr;
  }
  if (QTreeWidgetItem* first = TreeView1->topLevelItem(0))
    first->setExpanded(true);
  // The rows come ordered by the database; this puts them in the order of DriftNode's comparator,
  // which may differ.
  sortTree();
  RefreshInfoDSet();
  RefreshAutoNomFieldsMemTable();
}

// Opens the path to a group and selects it. A group that is not in the tree, because it is hidden,
// filtered out or deleted, leaves tree and selection as they were.
void TDriftTree::OpenGroup(int groupID)
{
  QTreeWidgetItem* first = TreeView1->topLevelItem(0);
  if (!first)
    return;
  // Visits the nodes on all levels, collapsed ones too; a null item marks the end. ID 0 finds the
  // root of a full tree.
  QTreeWidgetItemIterator it(TreeView1);
  for (; *it; ++it)
    if ((*it)->data(0, IDRole).toInt() == groupID)
      break;
  if (!*it)
    return;
  // Everything is closed first, so just the path to the group is open afterwards.
  TreeView1->collapseAll();
  QTreeWidgetItem* node = *it;
  for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
    p->setExpanded(true);
  // Drops an earlier multiple selection, so that the found node ends up as the one selected.
  TreeView1->clearSelection();
  TreeView1->setCurrentItem(node);
  node->setSelected(true);
  node->setExpanded(true);
  TreeView1->scrollToItem(node);
}

// The result tells whether the element has a group, not whether that group is shown. Without a
// group, ID 0 is opened, which is the root of a full tree.
bool TDriftTree::OpenGroupByNomID(int elementID)
{
  const int group =
      ExecutePackStoredProcedure(QStringLiteral("GroupGetGroupByNomID"), {TableGroup, TableNom, elementID, 0}, 4).toInt();
  OpenGroup(group);
  return group != 0;
}

bool TDriftTree::CanEditNode(int groupID)
{
  TNomObject* obj = NomObject();
  // -1 stands for the current node. Any other value is taken as a group ID, including 0 for the
  // root.
  const int id = groupID == -1 ? GetSelectedID() : groupID;
  const int right = ExecutePackStoredProcedure(QStringLiteral("GroupNodeRightEdit"),
                                               {TableGroup, TableStr, id, obj->RightsObjKind, OperatorID, obj->AddRole,
                                                0, ObjectAddID1, ObjectAddID2, ObjectAddID3},
                                               7)
                        .toInt();
  // Entry 7 of the result list is the output parameter that was passed as 0 above.
  return right < 2;
}

// Decides just which question ppDelete1Click asks; elements in the group do not prevent its
// deletion.
bool TDriftTree::CheckForDetails()
{
  return ExecutePackStoredProcedure(QStringLiteral("GroupCheckForDetails"),
                                    {TableGroup, TableStr, TableNom, GetSelectedID(), 0}, 5)
             .toInt() > 0;
}

// Builds texts such as: Caption - (ID 12) "full group name". A failure here is logged and the text
// built so far returned, so a missing description does not stop the operation it describes.
QString TDriftTree::GetDescriptionForLogOperation(int groupID, bool withCaption)
{
  QString text;
  try {
    // Moves and copies name two groups in one line and ask for the caption just for the first.
    if (withCaption)
      if (TNomObject* obj = NomObject())
        text = obj->Caption + QStringLiteral(" - ");
    text += QStringLiteral("(ID %1) ").arg(groupID);
    text += QLatin1Char('"') + GetFullGroupName(TableGroup, TableStr, groupID) + QLatin1Char('"');
  } catch (const std::exception& e) {
    LogAdd(3, LogKindErrors,
           QStringLiteral("Грешка при подготовка на описание за лог на операция с група - ") + errorText(e));
  }
  return text;
}

// Has to run after each change to an Info, since the hints are read from this data set and not
// from the table. Resetting HintNode makes the next mouse move look the hint up again.
void TDriftTree::RefreshInfoDSet()
{
  InfoDataSet.reset();
  HintNode = nullptr;
  // A table name cannot be bound as a value, so it goes into the text after CheckedNomTableName.
  InfoDataSet = CreatePackAdoDataSetByCommand(
      QStringLiteral("SELECT ID, Info FROM %1 WHERE Info IS NOT NULL").arg(CheckedNomTableName(TableGroup)));
}

// ---- Popup

void TDriftTree::pupTreeView1Popup()
{
  // Visibility follows the window's mode and the object, while enabling follows the selection and
  // the operator's rights.
  TNomObject* obj = NomObject();
  const int id = GetSelectedID();
  const bool hasID = id > 0;
  const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
  const bool one = selected.size() == 1 && selectedNode();
  // The right is asked from the database last, so a view-only window or an empty selection costs
  // no call.
  const bool canEdit = !ViewOnly && selectedNode() && CanEditNode(-1);
  const int filter = obj->GroupFilterID;
  // Cut, copy and paste are absent under a group filter, where a group's place on screen need not
  // be its real place.
  ppCopy1->setVisible(!ViewOnly && AllowCopy && filter == 0);
  ppCut1->setVisible(!ViewOnly && filter == 0);
  ppPaste1->setVisible(!ViewOnly && filter == 0);
  ppState->setVisible(!obj->StateProcName.isEmpty());
  ppUseInDocs->setVisible(!obj->UseInDocsProcName.isEmpty());
  ppRights->setVisible(obj->RightsObjKind != 0 && OperatorIsPacketAdmin() && (filter == 0 || hasID));
  ppFieldInitialize->setVisible(!ViewOnly && !NoFieldInitialize && obj->NomID >= 1 && obj->NomKind >= 0);

  ppAppend1->setEnabled(canEdit && one);
  ppDelete1->setEnabled(hasID && canEdit && one);
  ppRename1->setEnabled(hasID && canEdit && one);
  // Under a filter, appending and deleting are off on the root and on groups without sub-groups,
  // even if the operator may edit them.
  if (filter > 0 && (!hasID || (selectedNode() && selectedNode()->data(0, NoSubGroupsRole).toBool()))) {
    ppAppend1->setEnabled(false);
    ppDelete1->setEnabled(false);
  }
  // For several nodes the rights are not checked here, as CanEditNode looks at the current one
  // alone; ppCut1Click checks all of them with their sub-groups.
  const bool take = hasID && ((canEdit && one) || (selected.size() > 1 && !ViewOnly));
  ppCut1->setEnabled(take);
  ppCopy1->setEnabled(take);
  // hasID is not asked for, so groups can also be pasted on the root, which moves or copies them
  // to the top.
  ppPaste1->setEnabled(!CopiedGroups.isEmpty() && canEdit && one);
  ppFindNext->setEnabled(!FindText.isEmpty());
  for (QAction* a : {ppState, ppUseInDocs, ppRights, ppExpand, ppCollapse})
    a->setEnabled(one);
  ppFieldInitialize->setEnabled(hasID && one);
  ppFind->setEnabled(true);
}

// Asks again after a refusal, until the group is stored or the dialog cancelled.
void TDriftTree::ppAppend1Click()
{
  QTreeWidgetItem* node = selectedNode();
  if (!node)
    return;
  for (;;) {
    TEditGroup dialog(this);
    dialog.setWindowTitle(QStringLiteral("Добавяне на група"));
    if (dialog.exec() != QDialog::Accepted)
      return;
    const QString name = dialog.EditName->text();
    // Declared outside the block so that the wait cursor is gone before an error message opens.
    QVariantList out;
    {
      const BusyCursor wait;
      // The whole result list is needed: entry 0 tells whether a sibling has the name, entry 5 is
      // the new group's ID.
      out = ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("GroupAppendNode"),
                                      {TableGroup, TableStr, name, GetSelectedID(), 0,
                                       nullWhenEmpty(dialog.MemoInfo->toPlainText())});
      CheckForPackAdoErrors();
    }
    const int newID = out.value(5).isNull() ? 0 : out.value(5).toInt();
    LogAdd(265, LogKindNomGroups, GetDescriptionForLogOperation(newID, true));
    const int result = out.value(0).toInt();
    if (result == 0) {
      // The new group is added to the tree by hand, which spares a reload and keeps the open
      // branches. It has no sub-groups yet, hence false.
      addNode(node, name, newID, false);
      node->setExpanded(true);
      TreeView1->scrollToItem(node);
      sortTree();
      RefreshInfoDSet();
      return;
    }
    ShowErrorMsg(result == 2 ? QStringLiteral("Вече съществува група с това име!")
                             : QStringLiteral("Възникнала е грешка при добавяне на група!"));
  }
}

void TDriftTree::ppRename1Click()
{
  QTreeWidgetItem* node = selectedNode();
  if (!node)
    return;
  const int id = GetSelectedID();
  for (;;) {
    TEditGroup dialog(this);
    // Name and info are read afresh in each round, because the node holds no info and another
    // operator may have changed the group since the tree was loaded.
    QSqlQuery q =
        RunSql(PackAdoConnection, QStringLiteral("SELECT Name, Info FROM %1 WHERE ID = ?").arg(CheckedNomTableName(TableGroup)),
               {id});
    if (q.next()) {
      dialog.EditName->setText(q.value(0).toString());
      dialog.MemoInfo->setPlainText(q.value(1).toString());
    }
    dialog.setWindowTitle(QStringLiteral("Редакция на група"));
    if (dialog.exec() != QDialog::Accepted)
      return;
    const QString name = dialog.EditName->text();
    int result = 0;
    {
      const BusyCursor wait;
      result = ExecutePackStoredProcedure(QStringLiteral("GroupEditNode"),
                                          {TableGroup, name, id, nullWhenEmpty(dialog.MemoInfo->toPlainText())}, 0)
                   .toInt();
    }
    if (result == 0) {
      LogAdd(266, LogKindNomGroups, GetDescriptionForLogOperation(id, true));
      node->setText(0, name);
      // The info may have been edited along with the name, so the hints are read again.
      RefreshInfoDSet();
      return;
    }
    ShowErrorMsg(result == 2 ? QStringLiteral("Вече съществува група с това име!")
                             : QStringLiteral("Възникнала е грешка при преименуване на група!"));
  }
}

// Confirmation comes first, then the veto of OnCanDeleteGroup, then the work in one transaction.
// "No" is the default button of both questions.
void TDriftTree::ppDelete1Click()
{
  QTreeWidgetItem* node = selectedNode();
  if (!node)
    return;
  const int answer =
      CheckForDetails()
          ? MessageDlgQor(QStringLiteral("Към групата има детайлни елементи! Желаете ли да я изтриете?"), mtWarning,
                          mbYes | mbNo, 0, mbNo, mrNone)
          : MessageDlgQor(QStringLiteral("Желаете ли да изтриете групата?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone);
  if (answer != mrYes)
    return;
  // The hook can refuse without anything having been changed; no message is shown here, so telling
  // the operator is up to the hook.
  if (OnCanDeleteGroup && !OnCanDeleteGroup(this))
    return;
  TNomObject* obj = NomObject();
  const int id = GetSelectedID();
  try {
    const BusyCursor wait;
    // The hook, the filters, the deletion and the log entry belong together. An exception from one
    // of them skips the rest and the removal of the node below.
    RunHostTransaction(PackAdoConnection, [&] {
      if (OnDeleteGroup)
        OnDeleteGroup(this);
      // Filters are stored by NomKind and NomID, so an object without these has none to clean up.
      if (obj->NomID > 0 && obj->NomKind >= 0)
        ExpDeleteGroupsFromFilters(obj->NomKind, obj->NomID, id);
      // Has to be built before the deletion, since the full name is read from the tables by ID.
      const QString description = GetDescriptionForLogOperation(id, true);
      ExecutePackStoredProcedure(QStringLiteral("GroupDeleteNode"), {TableGroup, TableStr, NomKey, id}, -1);
      CheckForPackAdoErrors();
      LogAdd(267, LogKindNomGroups, description);
    });
    // Reached just after the transaction succeeded. Deleting the item removes its children from
    // the tree too, matching the sub-groups deleted in the database.
    delete node;
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при изтриване на група!") + GetErrorMessageOnRefDel(e, true),
                 errorText(e));
  }
}

// Serves both cut and copy; the sender tells which. Nothing changes in the database until
// ppPaste1Click.
void TDriftTree::ppCut1Click(QAction* sender)
{
  TNomObject* obj = NomObject();
  // Emptied before the rights are checked, so after a refusal there is nothing to paste, not even
  // groups taken earlier.
  CopiedGroups.clear();
  QStringList ids;
  const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
  for (const QTreeWidgetItem* node : selected)
    ids << QString::number(node->data(0, IDRole).toInt());
  // The selected IDs go as one text, for example "12,15". The answer is 0 when all the subtrees
  // may be edited, otherwise the ID of a refused group, which the message names.
  const int refused =
      ExecutePackStoredProcedure(QStringLiteral("GroupNodeRightEditWithChildren"),
                                 {TableGroup, TableStr, ids.join(QLatin1Char(',')), obj->RightsObjKind, OperatorID,
                                  obj->AddRole, ObjectAddID1, ObjectAddID2, ObjectAddID3},
                                 0)
          .toInt();
  if (refused != 0) {
    MessageDlgQor(QStringLiteral("Нямате права за редакция на група \"%1\"!")
                      .arg(GetFullGroupName(TableGroup, TableStr, refused)),
                  mtWarning, mbOK, 0);
    return;
  }
  for (const QTreeWidgetItem* node : selected)
    CopiedGroups << node->data(0, IDRole).toInt();
  // 1 moves, 2 copies; with 0 ppPaste1Click does nothing.
  PasteMode = sender == ppCut1 ? 1 : sender == ppCopy1 ? 2 : 0;
}

void TDriftTree::ppPaste1Click()
{
  // Without a current node GetSelectedID gives -1, which becomes 0, the top of the tree.
  const int target = qMax(0, GetSelectedID());
  bool done = false;
  if (PasteMode == 1) {
    // A move empties the list, so it can be pasted once; a copy keeps it and can be pasted again
    // elsewhere.
    done = MoveTreeEl(target);
    if (done)
      CopiedGroups.clear();
  } else if (PasteMode == 2) {
    done = CopyTreeEl(target);
  }
  if (done) {
    // The reload loses the selection, so the target is opened afterwards and shows what was
    // pasted.
    LoadTree();
    OpenGroup(target);
  }
}

// A group cannot go into itself or below itself. With 5 taken and 7 a child of 5, target 7 gives a
// count other than 0 and is refused. All taken groups are checked before the first one moves.
bool TDriftTree::CheckForCorrectPlace(int targetID)
{
  for (int taken : CopiedGroups) {
    if (taken == targetID)
      return false;
    if (ExecutePackStoredProcedure(QStringLiteral("GroupCheckCount"), {TableGroup, TableStr, taken, targetID, 0}, 5)
            .toInt() != 0)
      return false;
  }
  return true;
}

bool TDriftTree::MoveTreeEl(int targetID)
{
  if (!CheckForCorrectPlace(targetID)) {
    ShowErrorMsg(QStringLiteral("Не може да поставите елемента на избраното място!"));
    return false;
  }
  try {
    const BusyCursor wait;
    // The groups move together: an exception at the second one leaves the lambda before the rest
    // are tried and ends in the message below.
    RunHostTransaction(PackAdoConnection, [&] {
      for (int taken : CopiedGroups) {
        // Built before the move, so the log shows the group's full name at its old place.
        const QString description = GetDescriptionForLogOperation(taken, true) + QStringLiteral(" в ") +
                                    GetDescriptionForLogOperation(targetID, false);
        ExecutePackStoredProcedure(QStringLiteral("GroupMoveNode"), {TableGroup, TableStr, taken, targetID}, -1);
        CheckForPackAdoErrors();
        LogAdd(269, LogKindNomGroups, description);
      }
    });
    return true;
  } catch (const std::exception& e) {
    const QString message = errorText(e);
    // The name clash can be told apart just by the text of the error, so these two fragments have
    // to match what GroupMoveNode raises.
    if (message.contains(QLatin1String("CHECK constraint")) && message.contains(QLatin1String("UniqueGroupName")))
      ShowErrorMsg(QStringLiteral("Възникнала е грешка при преместване на група!"),
                   QStringLiteral("Вече съществува група с това име!"));
    else
      ShowErrorMsg(QStringLiteral("Възникнала е грешка при преместване на група!"), message);
    return false;
  }
}

// Unlike a move, a copy does not call CheckForCorrectPlace: GroupCopyNode takes the subtree as it
// stood before the copy, so a target inside it does not make the copy grow endlessly.
bool TDriftTree::CopyTreeEl(int targetID)
{
  try {
    const BusyCursor wait;
    RunHostTransaction(PackAdoConnection, [&] {
      for (int taken : CopiedGroups) {
        const int result = ExecutePackStoredProcedure(QStringLiteral("GroupCopyNode"),
                                                      {TableGroup, TableStr, TableNom, NomKey, taken, targetID}, 0)
                               .toInt();
        CheckForPackAdoErrors();
        // A name clash comes back as a value and not as an error, so it is raised here to leave
        // the transaction; otherwise the remaining groups would still be copied.
        if (result == 2)
          throw EQorException(QStringLiteral("Вече съществува група с това име!"));
        if (result != 0)
          throw EQorException(QString());
        // Runs inside the transaction after each copied group, so an exception from the hook stops
        // the whole paste.
        if (OnCopyGroup)
          OnCopyGroup(this);
        LogAdd(268, LogKindNomGroups,
               GetDescriptionForLogOperation(taken, true) + QStringLiteral(" в ") +
                   GetDescriptionForLogOperation(targetID, false));
      }
    });
    return true;
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при копиране на група!"), errorText(e));
    return false;
  }
}

void TDriftTree::ppExpandClick()
{
  if (QTreeWidgetItem* node = selectedNode()) {
    node->setExpanded(true);
    TreeView1->expandRecursively(TreeView1->indexFromItem(node));
  }
}

// Closes all levels below the node but leaves the node itself open, so its direct children stay
// visible and show closed when expanded again.
void TDriftTree::ppCollapseClick()
{
  QTreeWidgetItem* node = selectedNode();
  if (!node)
    return;
  std::function<void(QTreeWidgetItem*)> collapse = [&](QTreeWidgetItem* n) {
    for (int i = 0; i < n->childCount(); ++i)
      collapse(n->child(i));
    n->setExpanded(false);
  };
  collapse(node);
  node->setExpanded(true);
}

void TDriftTree::ppFindClick()
{
  // The dialog works on a copy: a cancelled or empty entry keeps the last search text for F3.
  QString text = FindText;
  if (!InputQueryQor(QStringLiteral("Търсене"), QStringLiteral("Търси:"), text) || text.isEmpty())
    return;
  FindText = text;
  FindInTreeByDialog(TreeView1, FindText, true);
}

void TDriftTree::ppFindNextClick()
{
  // F3 also works with the menu closed, when the enabled state set by the popup may be out of
  // date, so the text is tested here too.
  if (!FindText.isEmpty())
    FindInTreeByDialog(TreeView1, FindText, true);
}

// Builds the XML request for the two views. With NomKey "E", group 12 and sub-groups included, the
// documents view gets ROOT with DocView, FormCaption and DocFilter/E/GALL/V ID=12. The state view
// gets ROOT with FormCaption, Common OpID and E/GALL/V directly under ROOT. Without sub-groups G
// takes the place of GALL.
QString TDriftTree::stateRequest(bool useInDocs) const
{
  TNomObject* obj = NomObject();
  const bool all = obj->ViewSubDetails;
  const QTreeWidgetItem* node = selectedNode();
  const QString caption =
      (useInDocs ? QStringLiteral("Оглед на документи съдържащи елементи от възел")
                 : QStringLiteral("Състояние на елементи от възел")) +
      QStringLiteral(" \"%1\"").arg(node ? node->text(0) : QString()) + (all ? QStringLiteral(" с подвъзли") : QString());
  QorXmlNode root(QStringLiteral("ROOT"));
  // holder is where the group condition goes: ROOT itself for the state view, DocFilter for the
  // documents view.
  QorXmlNode* holder = &root;
  if (useInDocs)
    root.appendElement(QStringLiteral("DocView"))->setAttribute(QStringLiteral("ID"), -1);
  root.appendElement(QStringLiteral("FormCaption"))->setAttribute(QStringLiteral("Cap"), caption);
  if (useInDocs)
    holder = root.appendElement(QStringLiteral("DocFilter"));
  else
    root.appendElement(QStringLiteral("Common"))->setAttribute(QStringLiteral("OpID"), OperatorID);
  QorXmlNode* group = holder->appendElement(NomKey)->appendElement(all ? QStringLiteral("GALL") : QStringLiteral("G"));
  group->appendElement(QStringLiteral("V"))->setAttribute(QStringLiteral("ID"), GetSelectedID());
  return root.toString();
}

void TDriftTree::ppStateClick()
{
  ExpShowNom(QStringLiteral("Sovrint"), NomObject()->StateProcName, stateRequest(false));
}

void TDriftTree::ppUseInDocsClick()
{
  ExpShowNom(QStringLiteral("Pemrak"), NomObject()->UseInDocsProcName, stateRequest(true));
}

void TDriftTree::ppRightsClick()
{
  ExpShowRights(NomObject()->RightsObjKind, GetSelectedID(), ObjectAddID1, ObjectAddID2, ObjectAddID3);
}

// The three keys tell the dialog which settings it edits, so they are set before exec;
// SaveSettings runs just after the operator accepts.
void TDriftTree::ppFieldInitializeClick()
{
  TNomObject* obj = NomObject();
  const int id = GetSelectedID();
  TNomFieldInitialize dialog(this);
  dialog.NomKind = obj->NomKind;
  dialog.NomID = obj->NomID;
  dialog.NodeID = id;
  if (dialog.exec() != QDialog::Accepted)
    return;
  dialog.SaveSettings();
  LogAdd(270, LogKindNomGroups, GetDescriptionForLogOperation(id, true));
  // Without this, new elements would still be numbered by the old settings held in memory.
  RefreshAutoNomFieldsMemTable();
}

// ---- Automatic numbering of a new element

void TDriftTree::RefreshAutoNomFieldsMemTable()
{
  // Reads the numbering lines of all groups at once, so that filling a new element needs no search
  // through the stored settings.
  TNomObject* obj = NomObject();
  if (NoFieldInitialize || !obj || obj->NomID <= 0 || obj->NomKind < 0)
    return;
  memAutoNomFields.clear();
  // Stays false in windows that skip the reading above, and FillAutoNomValues then does nothing.
  AutoNomFieldsOpen = true;
  const auto ds = NewFieldSettingsDataSet(PackAdoConnection, obj->NomKind, obj->NomID, QVariant());
  ds->open();
  for (ds->first(); !ds->eof(); ds->next()) {
    // Settings that do not parse, have another root or hold no AutoNom part are passed over; the
    // other groups still load.
    const std::unique_ptr<QorXmlNode> root =
        QorXmlNode::parse(ds->fieldByName(QStringLiteral("Settings"))->asString().toUtf8());
    const QorXmlNode* autoNom = root && root->name() == QLatin1String("FieldSettings")
                                    ? root->firstChildElement(QStringLiteral("AutoNom"))
                                    : nullptr;
    if (!autoNom)
      continue;
    const int group = int(ds->fieldByName(QStringLiteral("NodeID"))->asInteger());
    // In the row of group 12, a Field with ActFieldName "Shif" and AutoNom 3 becomes the line {12,
    // "Shif", 3}. A missing number reads as 0, which FillAutoNomValues skips.
    for (const QorXmlNode* field : autoNom->childElements())
      if (field->name() == QLatin1String("Field"))
        memAutoNomFields.push_back({group, field->attribute(QStringLiteral("ActFieldName")),
                                    GetValueByXMLInt(field, QStringLiteral("AutoNom"), 0)});
  }
  ds->close();
}

// Takes a number for each empty field that the group's own settings name; the settings of parent
// groups are not consulted.
void TDriftTree::FillAutoNomValues(DataSet* dataSet, int groupID)
{
  if (!AutoNomFieldsOpen || memAutoNomFields.empty() || !dataSet)
    return;
  // Forgets the numbers of the previous element, so CancelAutoNomValues has to be called before
  // this if they are to be given back.
  memAutoNomValues.clear();
  for (const TAutoNomField& line : memAutoNomFields) {
    if (line.GroupID != groupID || line.AutoNom <= 0)
      continue;
    Field* field = dataSet->findField(line.Name);
    // A field that already has a value keeps it, and no number is used up for it.
    if (!field || !field->asString().isEmpty())
      continue;
    // Declared outside the try so that the handler can cancel the number if it was received but
    // the field refused the text.
    qint64 number = 0;
    try {
      const QString text = GetAutoNom(line.AutoNom, number);
      field->setAsString(text);
      // Noted after the field has taken the text. A failed line is cancelled in the handler at
      // once and so is not cancelled a second time later.
      memAutoNomValues.push_back({line.Name, line.AutoNom, number});
    } catch (const std::exception& e) {
      CancelAutoNom(line.AutoNom, number);
      ShowErrorMsg(QStringLiteral("Възникнала е грешка при опит за попълване на автоматична номерация\rза поле: '%1'!")
                       .arg(field->displayLabel()),
                   errorText(e));
    }
  }
}

// Gives back the numbers of the last FillAutoNomValues and empties their fields. With a null
// dataSet just the numbers are returned, and a second call finds nothing to do.
void TDriftTree::CancelAutoNomValues(DataSet* dataSet)
{
  // The last number taken goes back first: if one numbering gave 7 and then 8, 8 is cancelled
  // before 7.
  for (auto it = memAutoNomValues.rbegin(); it != memAutoNomValues.rend(); ++it) {
    CancelAutoNom(it->AutoNom, it->ReceivedNum);
    if (dataSet)
      if (Field* field = dataSet->findField(it->FieldName))
        field->clear();
  }
  memAutoNomValues.clear();
}

// ---- Visual settings, state, hints

void TDriftTree::DefaultVisualSettings()
{
  // Without a DefaultFont the tree keeps the font it has.
  if (DefaultFont)
    TreeView1->setFont(*DefaultFont);
  QPalette p = TreeView1->palette();
  p.setColor(QPalette::Base, QColor(0xF5, 0xF5, 0xF5));
  // A selected node keeps a grey mark while the tree does not have the focus.
  p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xA4, 0xA0, 0xA0));
  TreeView1->setPalette(p);
}

// Writes the attributes that LoadVisualSettings reads back, so their names have to stay the same
// in both. Colours are written as text like "#f5f5f5".
void TDriftTree::PrepareVisualSettings(QorXmlNode* node) const
{
  if (!node)
    return;
  const QFont f = TreeView1->font();
  node->setAttribute(QStringLiteral("FontName"), f.family());
  node->setAttribute(QStringLiteral("FontSize"), f.pointSize());
  node->setAttribute(QStringLiteral("FontBold"), f.bold());
  node->setAttribute(QStringLiteral("FontItalic"), f.italic());
  node->setAttribute(QStringLiteral("FontUnderline"), f.underline());
  node->setAttribute(QStringLiteral("FontStrikeOut"), f.strikeOut());
  node->setAttribute(QStringLiteral("FontColor"), TreeView1->palette().color(QPalette::Text).name());
  node->setAttribute(QStringLiteral("FontCharset"), 204);
  node->setAttribute(QStringLiteral("Color"), TreeView1->palette().color(QPalette::Base).name());
}

// A null node changes nothing. A missing family, size or colour keeps the present one, whereas a
// missing style attribute switches that style off.
void TDriftTree::LoadVisualSettings(const QorXmlNode* node)
{
  if (!node)
    return;
  QFont f = TreeView1->font();
  QPalette p = TreeView1->palette();
  const QString family = node->attribute(QStringLiteral("FontName"));
  if (!family.isEmpty())
    f.setFamily(family);
  const int size = GetValueByXMLInt(node, QStringLiteral("FontSize"), f.pointSize());
  // A font sized in pixels reports -1 as its point size, and PrepareVisualSettings stores that;
  // such a value leaves the present size alone.
  if (size > 0)
    f.setPointSize(size);
  f.setBold(GetValueByXMLBool(node, QStringLiteral("FontBold"), false));
  f.setItalic(GetValueByXMLBool(node, QStringLiteral("FontItalic"), false));
  f.setUnderline(GetValueByXMLBool(node, QStringLiteral("FontUnderline"), false));
  f.setStrikeOut(GetValueByXMLBool(node, QStringLiteral("FontStrikeOut"), false));
  TreeView1->setFont(f);
  const QColor text(node->attribute(QStringLiteral("FontColor")));
  if (text.isValid())
    p.setColor(QPalette::Text, text);
  const QColor back(node->attribute(QStringLiteral("Color")));
  if (back.isValid())
    p.setColor(QPalette::Base, back);
  TreeView1->setPalette(p);
}

void TDriftTree::StoreForm1Save(QStringList& lines)
{
  // One line such as "TreeID=12"; -1 is written when no node is current.
  lines = QStringList{QStringLiteral("TreeID=%1").arg(GetSelectedID())};
}

// Needs a loaded tree, since OpenGroup does nothing on an empty one. A missing or unreadable ID
// leaves 0, which opens the root of a full tree.
void TDriftTree::StoreForm1Load(QStringList& lines)
{
  int id = 0;
  for (const QString& line : lines)
    if (line.startsWith(QLatin1String("TreeID="))) {
      bool ok = false;
      // 7 is the length of "TreeID=".
      const int value = line.mid(7).trimmed().toInt(&ok);
      if (ok)
        id = value;
    }
  OpenGroup(id);
}

bool TDriftTree::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != TreeView1->viewport())
    return QWidget::eventFilter(watched, event);
  // With no infos at all, mouse moves cost no lookup.
  if (event->type() == QEvent::MouseMove && InfoDataSet && !InfoDataSet->isEmpty()) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    QTreeWidgetItem* node = TreeView1->itemAt(pos);
    // Acts just when the pointer reaches another node; otherwise each small move would search the
    // data set and make the hint flicker.
    if (node != HintNode) {
      QToolTip::hideText();
      HintNode = node;
      if (node) {
        const int id = node->data(0, IDRole).toInt();
        InfoDataSet->first();
        if (InfoDataSet->locate(QStringLiteral("ID"), id)) {
          // The hint stays as long as the pointer stays on the node.
          TreeView1->setToolTip(InfoDataSet->fieldByName(QStringLiteral("Info"))->asString());
          // The rectangle ties the hint to the node's row: Qt hides it when the pointer leaves
          // that area. INT_MAX is the display time in milliseconds, so it does not run out in
          // practice.
          QToolTip::showText(TreeView1->viewport()->mapToGlobal(pos), TreeView1->toolTip(), TreeView1->viewport(),
                             TreeView1->visualItemRect(node), INT_MAX);
        } else {
          // Removes the text of the node visited before, since this one has no info.
          TreeView1->setToolTip(QString());
        }
      }
    }
  } else if (event->type() == QEvent::Leave) {
    // Forgetting the node lets its hint appear again when the pointer comes back to the same one.
    HintNode = nullptr;
    QToolTip::hideText();
  } else if (event->type() == QEvent::ToolTip) {
    // The hint is shown by the mouse moves above.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
