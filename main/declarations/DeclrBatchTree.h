#pragma once
// The tree of sent batches that the sent-data forms show left of their grid:
// a flat list without header, one node per batch (or period) holding its
// number and its state. A right click on a node makes it current and opens
// the tree's popup; the grid's popup opens only while the grid has rows.

#include <QString>

#include <functional>

class QAbstractItemView;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace DeclrBatchTree {
// The tree "TreeView1" of a sent-data form.
QTreeWidget* Create(QWidget* parent);
// A node with this caption for the batch number; its state is set apart.
QTreeWidgetItem* AddNode(QTreeWidget* tree, const QString& caption, int number);
void SetState(QTreeWidgetItem* node, int status);
// The number and state of the current node; 0 when none.
int SelectedNumber(const QTreeWidget* tree);
int SelectedState(const QTreeWidget* tree);
// The two popups: treeMenu over a node of the tree, gridMenu over the grid
// while hasRows says so.
void ConnectPopups(QWidget* form, QTreeWidget* tree, QMenu* treeMenu, QAbstractItemView* grid, QMenu* gridMenu,
                   const std::function<bool()>& hasRows);
} // namespace DeclrBatchTree
