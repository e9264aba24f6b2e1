/*
 * Builds a flat tree whose nodes carry a number and a state in item data, and wires the context
 * menus of the tree and a grid. Menu actions can read the clicked node through SelectedNumber and
 * SelectedState, because a right click makes it current first.
 */
#include "DeclrBatchTree.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QTreeWidget>

namespace Internal::DeclrBatchTreeImpl {
constexpr int kNumberRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;

int selectedValue(const QTreeWidget* tree, int role)
{
  const QTreeWidgetItem* node = tree->currentItem();
  // A node whose state was never set also gives 0, since an invalid QVariant converts to 0.
  return node ? node->data(0, role).toInt() : 0;
}
} // namespace Internal::DeclrBatchTreeImpl

namespace DeclrBatchTree {

QTreeWidget* Create(QWidget* parent)
{
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QStringLiteral("TreeView1"));
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  return tree;
}

QTreeWidgetItem* AddNode(QTreeWidget* tree, const QString& caption, int number)
{
  auto* node = new QTreeWidgetItem(tree, {caption});
  node->setData(0, Internal::DeclrBatchTreeImpl::kNumberRole, number);
  return node;
}

void SetState(QTreeWidgetItem* node, int status) { node->setData(0, Internal::DeclrBatchTreeImpl::kStateRole, status); }

int SelectedNumber(const QTreeWidget* tree)
{
  return Internal::DeclrBatchTreeImpl::selectedValue(tree, Internal::DeclrBatchTreeImpl::kNumberRole);
}

int SelectedState(const QTreeWidget* tree)
{
  return Internal::DeclrBatchTreeImpl::selectedValue(tree, Internal::DeclrBatchTreeImpl::kStateRole);
}

// The form is the context of both connections, so they end with it. The grid's signal is emitted
// only under the Qt::CustomContextMenu policy, which is not set here.
void ConnectPopups(QWidget* form, QTreeWidget* tree, QMenu* treeMenu, QAbstractItemView* grid, QMenu* gridMenu,
                   const std::function<bool()>& hasRows)
{
  QObject::connect(tree, &QWidget::customContextMenuRequested, form, [tree, treeMenu](const QPoint& pos) {
    if (QTreeWidgetItem* node = tree->itemAt(pos)) {
      tree->setCurrentItem(node);
      treeMenu->popup(tree->viewport()->mapToGlobal(pos));
    }
  });
  // hasRows is copied into the handler and called at each right click, so it must not be empty and
  // whatever it refers to must live as long as the connection.
  QObject::connect(grid, &QWidget::customContextMenuRequested, form, [grid, gridMenu, hasRows](const QPoint& pos) {
    if (hasRows()) {
      gridMenu->popup(grid->viewport()->mapToGlobal(pos));
    }
  });
}

} // namespace DeclrBatchTree
