/*
 * Lets the operator arrange tool bars in a dialog, with the host's actions on the left and the
 * tree of bars and their items on the right. TToolBarTree holds the bars, their rules and their
 * XML form; TToolBarSet shows them. Adding, removing and dropping change tree_ first and then call
 * fillTree, which rebuilds the widget, so a node's position there equals its index in tree_.
 * fillTree ends in fillActions and that in updateButtons, which keeps the action list and the
 * buttons in step. An item index of -1 stands for the bar itself.
 */
#include "ToolBarSetU.h"

#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorToolBarDocU.h"
#include "QorXmlNode.h"
#include "ShellDialogButtonsU.h"
#include "ShellPicturesU.h"
#include "StoreForm.h"
#include "ToolBarBandSetU.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace Internal::ToolBarSetUImpl {

// Both lists keep the document name of an entry under this role, because the visible text is only
// a caption.
constexpr int kItemRole = Qt::UserRole + 1;

QString separatorCaption()
{
  return QStringLiteral(" Разделител");
}

// The tree of bars: a drop goes to the editor's rules instead of the tree's own move.
class BarTree : public QTreeWidget {
public:
  std::function<bool(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> onDrop;

protected:
  void dropEvent(QDropEvent* event) override
  {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* dragged = currentItem();
    // The view deletes the dragged rows itself when a drag ends as a move. Reporting IgnoreAction
    // prevents that, since onDrop has already rebuilt the tree from the model.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop on the empty area has no target and changes nothing. Both node pointers may be dead
    // once onDrop returns, because it can refill the tree.
    if (target && dragged && onDrop)
      onDrop(dragged, target);
  }
};

} // namespace Internal::ToolBarSetUImpl

using namespace Internal::ToolBarSetUImpl;

// The start-up bar is known by its name alone, so that name must stay unique and must not be
// edited.
bool TToolBarTree::IsStartUp(const TToolBarTreeBar& bar)
{
  return bar.name == QorToolBarDoc::StartUpBarName();
}

QAction* TToolBarTree::FindAction(const QString& name) const
{
  for (QAction* a : actions_)
    if (a->objectName() == name)
      return a;
  return nullptr;
}

// Replaces the bars by those of the document. The start-up bar is moved to the front, so A,
// start-up, B becomes start-up, A, B, and it is created when the document lacks one or gives no
// root.
void TToolBarTree::LoadByXML(const QString& text)
{
  bars.clear();
  const auto root = QorToolBarDoc::Parse(text);
  bool hasStartUp = false;
  if (root) {
    for (const QorXmlNode* element : root->childElements()) {
      TToolBarTreeBar bar;
      bar.name = element->attribute(QStringLiteral("Name"));
      bar.band.LoadByXMLNode(*element);
      // Names that are neither a separator nor an action of the host are dropped here, and so are
      // also absent from the next PrepareXML.
      for (const QorXmlNode* child : element->childElements())
        if (child->name() == QorToolBarDoc::SeparatorName() || FindAction(child->name()))
          bar.items << child->name();
      if (IsStartUp(bar)) {
        hasStartUp = true;
        // Without the attribute startUp keeps the value it had before loading.
        if (element->hasAttribute(QStringLiteral("StartUp")))
          startUp = QorToolBarDoc::BoolAttribute(*element, QStringLiteral("StartUp"), true);
        bars.prepend(bar);
      } else {
        bars << bar;
      }
    }
  }
  if (!hasStartUp) {
    TToolBarTreeBar bar;
    bar.name = QorToolBarDoc::StartUpBarName();
    bars.prepend(bar);
  }
}

// Writes the bars in their present order as ToolBar1, ToolBar2 and so on. These numbers are given
// afresh each time; a bar's identity is its Name attribute. Items become child elements named
// after the action, in button order.
QString TToolBarTree::PrepareXML() const
{
  QorXmlNode root(QStringLiteral("QorToolBar"));
  int position = 0;
  for (const TToolBarTreeBar& bar : bars) {
    QorXmlNode* element = root.appendElement(QStringLiteral("ToolBar%1").arg(++position));
    element->setAttribute(QStringLiteral("Name"), bar.name);
    if (IsStartUp(bar))
      element->setAttribute(QStringLiteral("StartUp"), startUp);
    bar.band.PrepareXMLNode(*element);
    for (const QString& item : bar.items)
      element->appendElement(item);
  }
  return QorToolBarDoc::Text(root);
}

QStringList TToolBarTree::Categories() const
{
  QStringList result{QStringLiteral("Всички")};
  for (QAction* a : actions_) {
    const QString c = a->property("category").toString();
    // Hidden actions add no category. The duplicate test skips the first entry, which is the fixed
    // choice for all categories.
    if (a->isVisible() && !result.mid(1).contains(c))
      result << c;
  }
  return result;
}

// Lists the actions that can be offered for a category. With hideSelected, an action used in any
// bar is left out, the start-up bar included.
QList<QAction*> TToolBarTree::Available(const QString& category, bool hideSelected) const
{
  QStringList used;
  if (hideSelected)
    for (const TToolBarTreeBar& bar : bars)
      used << bar.items;
  QList<QAction*> result;
  for (QAction* a : actions_) {
    // An action without an object name cannot be referred to in the document, so it is not
    // offered.
    if (!a->isVisible() || a->objectName().isEmpty() || used.contains(a->objectName()))
      continue;
    if (category == QStringLiteral("Всички") || a->property("category").toString() == category)
      result << a;
  }
  return result;
}

// Moves a bar, or one item within or between bars, and returns false when nothing changed. The
// target gives the place: the moved entry lands in front of it, and an item dropped on a bar goes
// to that bar's end. A toItem that is not negative must be an existing index of the target bar.
bool TToolBarTree::Move(int fromBar, int fromItem, int toBar, int toItem)
{
  if (fromBar < 0 || fromBar >= bars.size() || toBar < 0 || toBar >= bars.size())
    return false;
  // The start-up bar keeps its place at the front, and its own node accepts no drop; its items do.
  if ((fromItem < 0 && IsStartUp(bars.at(fromBar))) || (toItem < 0 && IsStartUp(bars.at(toBar))))
    return false;
  if (fromItem < 0) {
    // Taking a bar out shifts the later ones up by one. In S, A, B, C, dragging 1 onto 3 gives
    // place 2 and S, B, A, C. Dragging 1 onto 2 gives place 1, where it already is, so nothing
    // moves.
    const int to = fromBar < toBar ? toBar - 1 : toBar;
    if (toItem >= 0 || to == fromBar)
      return false;
    bars.move(fromBar, to);
    return true;
  }
  if (fromItem >= bars.at(fromBar).items.size())
    return false;
  if (fromBar == toBar && fromItem == toItem)
    return false;
  const QString item = bars[fromBar].items.takeAt(fromItem);
  QStringList& target = bars[toBar].items;
  if (toItem < 0)
    target << item;
  else
    target.insert(fromBar == toBar && fromItem < toItem ? toItem - 1 : toItem, item);
  // The same shift applies inside one bar: in a, b, c, d, moving 0 onto 2 inserts at 1 and gives
  // b, a, c, d. Moving 3 onto 1 needs no correction and gives a, d, b, c.
  return true;
}

// Returns the message for a name that cannot be used, or an empty string when it can. index is the
// bar being renamed, which may keep its own name; -1 compares with all bars. The comparison is
// exact, spaces and case included.
QString TToolBarTree::CheckName(const QString& name, int index) const
{
  if (name.trimmed().isEmpty())
    return QStringLiteral("Наименованието не може да е празно!");
  for (int i = 0; i < bars.size(); ++i)
    if (i != index && bars.at(i).name == name)
      return QStringLiteral("Наименованието не може да се повтаря!");
  return QString();
}

TToolBarSet::TToolBarSet(const QList<QAction*>& actions, QWidget* parent) : QDialog(parent), tree_(actions)
{
  setWindowTitle(QStringLiteral("Настройки на ленти и страници с инструменти"));
  setMinimumSize(550, 526);
  resize(700, 560);
  auto* layout = new QVBoxLayout(this);
  auto* halves = new QHBoxLayout;
  layout->addLayout(halves, 1);

  auto* left = new QGroupBox(QStringLiteral("Действия"));
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->addWidget(new QLabel(QStringLiteral("Категории")));
  Categories = new QComboBox;
  Categories->addItems(tree_.Categories());
  leftLayout->addWidget(Categories);
  Actions = new QListWidget;
  leftLayout->addWidget(Actions, 1);
  HideSelected = new QCheckBox(QStringLiteral("Скрий избраните"));
  HideSelected->setChecked(true);
  leftLayout->addWidget(HideSelected);
  auto* fileRow = new QVBoxLayout;
  auto* saveXml = new QPushButton(QStringLiteral("Запис в XML"));
  auto* loadXml = new QPushButton(QStringLiteral("Зареждане от XML"));
  fileRow->addWidget(saveXml);
  fileRow->addWidget(loadXml);
  leftLayout->addLayout(fileRow);
  halves->addWidget(left, 1);

  auto* middle = new QVBoxLayout;
  middle->addStretch();
  add_ = new QPushButton(QStringLiteral("Добави"));
  remove_ = new QPushButton(QStringLiteral("Премахни"));
  middle->addWidget(add_);
  middle->addWidget(remove_);
  middle->addStretch();
  halves->addLayout(middle);

  auto* right = new QGroupBox(QStringLiteral("Ленти и страници"));
  auto* rightLayout = new QVBoxLayout(right);
  auto* barTree = new BarTree;
  Tree = barTree;
  Tree->setHeaderHidden(true);
  Tree->setDragEnabled(true);
  Tree->setDragDropMode(QAbstractItemView::InternalMove);
  barTree->onDrop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    // Turns a node into its bar and item index, with item -1 for a bar node.
    const auto place = [this](QTreeWidgetItem* node, int& bar, int& item) {
      bar = Tree->indexOfTopLevelItem(node->parent() ? node->parent() : node);
      item = node->parent() ? node->parent()->indexOfChild(node) : -1;
    };
    int fromBar = -1, fromItem = -1, toBar = -1, toItem = -1;
    // The indexes are taken before fillTree, which deletes the nodes behind both pointers.
    place(dragged, fromBar, fromItem);
    place(target, toBar, toItem);
    if (!tree_.Move(fromBar, fromItem, toBar, toItem))
      return false;
    // The moved node stays selected and expanded.
    if (fromItem < 0)
      fillTree(fromBar < toBar ? toBar - 1 : toBar, -1);
    else
      fillTree(toBar, toItem < 0 ? static_cast<int>(tree_.bars.at(toBar).items.size()) - 1
                                 : (fromBar == toBar && fromItem < toItem ? toItem - 1 : toItem));
    return true;
  };
  Tree->setContextMenuPolicy(Qt::ActionsContextMenu);
  rightLayout->addWidget(Tree, 1);
  StartUp = new QCheckBox(QorToolBarDoc::StartUpBarName());
  StartUp->setChecked(true);
  rightLayout->addWidget(StartUp);
  auto* barRow = new QVBoxLayout;
  settings_ = new QPushButton(QStringLiteral("Настройки"));
  auto* addBar = new QPushButton(QStringLiteral("Добави лента / страница"));
  deleteBar_ = new QPushButton(QStringLiteral("Изтрий лента / страница"));
  barRow->addWidget(settings_);
  barRow->addWidget(addBar);
  barRow->addWidget(deleteBar_);
  rightLayout->addLayout(barRow);
  halves->addWidget(right, 1);
  for (auto [text, slot] : {std::pair{"Настройки", &TToolBarSet::ConfigureBar},
                            std::pair{"Добави лента / страница", &TToolBarSet::AddBar},
                            std::pair{"Изтрий лента / страница", &TToolBarSet::DeleteBar}}) {
    // These menu entries call the same slots as the buttons. updateButtons recognises the adding
    // entry by its text, so the two texts must stay equal.
    auto* a = new QAction(QString::fromUtf8(text), Tree);
    connect(a, &QAction::triggered, this, slot);
    Tree->addAction(a);
  }

  QToolButton* ok = nullptr;
  QToolButton* cancel = nullptr;
  AddDialogButtons(this, layout, this, QStringLiteral("Запис"), QStringLiteral("Отказ"), ok, cancel);

  connect(Categories, &QComboBox::currentIndexChanged, this, &TToolBarSet::fillActions);
  connect(HideSelected, &QCheckBox::toggled, this, &TToolBarSet::fillActions);
  connect(StartUp, &QCheckBox::toggled, this, [this](bool on) { tree_.startUp = on; });
  connect(add_, &QPushButton::clicked, this, &TToolBarSet::AddSelected);
  connect(remove_, &QPushButton::clicked, this, &TToolBarSet::RemoveSelected);
  connect(settings_, &QPushButton::clicked, this, &TToolBarSet::ConfigureBar);
  connect(addBar, &QPushButton::clicked, this, &TToolBarSet::AddBar);
  connect(deleteBar_, &QPushButton::clicked, this, &TToolBarSet::DeleteBar);
  connect(Actions, &QListWidget::itemDoubleClicked, this, [this] {
    // A double click obeys the same conditions as the button. On a bar node the remove button is
    // disabled, so nothing is removed there.
    if (add_->isEnabled())
      AddSelected();
  });
  connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (remove_->isEnabled())
      RemoveSelected();
  });
  connect(Tree, &QTreeWidget::itemSelectionChanged, this, &TToolBarSet::updateButtons);
  connect(Actions, &QListWidget::itemSelectionChanged, this, &TToolBarSet::updateButtons);
  connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    // The signal also comes for changes made by the program, which filling_ masks. Item nodes are
    // not renamed.
    if (filling_ || item->parent())
      return;
    const int index = Tree->indexOfTopLevelItem(item);
    if (!RenameBar(index, item->text(0))) {
      // A refused name is replaced by the stored one; without the flag this setText would enter
      // the handler again.
      filling_ = true;
      item->setText(0, tree_.bars.at(index).name);
      filling_ = false;
    }
  });
  connect(saveXml, &QPushButton::clicked, this, [this] {
    TQorSaveDialog dlg(this);
    dlg.setNameFilter(QStringLiteral("XML (*.xml)"));
    dlg.setDefaultSuffix(QStringLiteral("xml"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
      return;
    const QString error = WriteFileReplacing(dlg.selectedFiles().first(), PrepareXML().toUtf8());
    if (!error.isEmpty())
      ShowErrorMsg(error);
  });
  connect(loadXml, &QPushButton::clicked, this, [this] {
    TQorOpenDialog dlg(this);
    dlg.setNameFilter(QStringLiteral("XML (*.xml)"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
      return;
    QFile f(dlg.selectedFiles().first());
    if (!f.open(QIODevice::ReadOnly)) {
      ShowErrorMsg(QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(f.fileName()));
      return;
    }
    // LoadByXML passes errors on after emptying the tree. They are caught here because an
    // exception must not leave a slot into Qt's event loop.
    try {
      LoadByXML(QString::fromUtf8(f.readAll()));
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
  });
  Categories->setObjectName(QStringLiteral("Categories"));
  HideSelected->setObjectName(QStringLiteral("HideSelected"));
  StartUp->setObjectName(QStringLiteral("StartUp"));
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  fillTree(-1, -1);
}

void TToolBarSet::LoadByXML(const QString& text)
{
  try {
    tree_.LoadByXML(text);
  } catch (...) {
    // A failed load may leave some bars in place, so the model is emptied and shown before the
    // error goes on to the caller.
    tree_.bars.clear();
    fillTree(-1, -1);
    throw;
  }
  StartUp->setChecked(tree_.startUp);
  // Bar 0 is the start-up bar after a successful load, so a bar is selected from the outset.
  fillTree(0, -1);
}

void TToolBarSet::setStartUp(bool on)
{
  StartUp->setChecked(on);
  // Set directly as well, because the box sends no toggled signal when its state does not change.
  tree_.startUp = on;
}

bool TToolBarSet::startUp() const
{
  return StartUp->isChecked();
}

// Rebuilds the widget from tree_ and selects the given bar or item. A selectBar of -1 selects
// nothing, and a selectItem outside the bar selects the bar itself.
void TToolBarSet::fillTree(int selectBar, int selectItem)
{
  // Creating and filling nodes raises itemChanged, which would otherwise be taken for a rename by
  // the operator.
  filling_ = true;
  Tree->clear();
  for (const TToolBarTreeBar& bar : tree_.bars) {
    auto* node = new QTreeWidgetItem(Tree, {bar.name});
    node->setIcon(0, ShellPicture(QStringLiteral("BAR")));
    if (!TToolBarTree::IsStartUp(bar))
      node->setFlags(node->flags() | Qt::ItemIsEditable);
    for (const QString& item : bar.items) {
      // The child is added before the action is looked up, so child positions match bar.items even
      // when no action is found.
      auto* child = new QTreeWidgetItem(node);
      child->setData(0, kItemRole, item);
      if (item == QorToolBarDoc::SeparatorName()) {
        child->setText(0, QStringLiteral("Разделител"));
        child->setIcon(0, ShellPicture(QStringLiteral("SEPARATOR")));
      } else if (QAction* a = tree_.FindAction(item)) {
        child->setText(0, QLatin1Char(' ') + a->text());
        child->setIcon(0, a->icon());
      }
    }
    node->setExpanded(true);
  }
  filling_ = false;
  if (selectBar >= 0 && selectBar < Tree->topLevelItemCount()) {
    QTreeWidgetItem* bar = Tree->topLevelItem(selectBar);
    QTreeWidgetItem* target = selectItem >= 0 && selectItem < bar->childCount() ? bar->child(selectItem) : bar;
    Tree->setCurrentItem(target);
    Tree->scrollToItem(target);
  }
  // What HideSelected leaves out depends on the bars' contents, so the action list is refilled
  // after each rebuild.
  fillActions();
}

void TToolBarSet::fillActions()
{
  Actions->clear();
  // The separator comes first whatever the category or HideSelected, since it may be used many
  // times.
  auto* separator = new QListWidgetItem(ShellPicture(QStringLiteral("SEPARATOR")), separatorCaption(), Actions);
  separator->setData(kItemRole, QorToolBarDoc::SeparatorName());
  for (QAction* a : tree_.Available(Categories->currentText(), HideSelected->isChecked())) {
    auto* item = new QListWidgetItem(a->icon(), QLatin1Char(' ') + a->text(), Actions);
    item->setData(kItemRole, a->objectName());
  }
  updateButtons();
}

// Gives the indexes of the selected node, with item -1 for a bar. A node that is current but not
// selected counts as no selection; both arguments are then left untouched.
bool TToolBarSet::selection(int& bar, int& item) const
{
  QTreeWidgetItem* current = Tree->currentItem();
  if (!current || !current->isSelected())
    return false;
  if (current->parent()) {
    bar = Tree->indexOfTopLevelItem(current->parent());
    item = current->parent()->indexOfChild(current);
  } else {
    bar = Tree->indexOfTopLevelItem(current);
    item = -1;
  }
  return true;
}

void TToolBarSet::updateButtons()
{
  int bar = -1;
  int item = -1;
  const bool selected = selection(bar, item);
  // selected must be tested first: without a selection bar is -1 and at() would be out of range.
  const bool ownBar = selected && item < 0 && !TToolBarTree::IsStartUp(tree_.bars.at(bar));
  deleteBar_->setEnabled(ownBar);
  settings_->setEnabled(ownBar);
  for (QAction* a : Tree->actions())
    if (a->text() != QStringLiteral("Добави лента / страница"))
      a->setEnabled(ownBar);
  // Adding needs a selection on both sides and is open to the start-up bar too, unlike deleting
  // and configuring.
  add_->setEnabled(selected && Actions->currentItem() && Actions->currentItem()->isSelected());
  remove_->setEnabled(selected && item >= 0);
}

void TToolBarSet::AddSelected()
{
  int bar = -1;
  int item = -1;
  QListWidgetItem* chosen = Actions->currentItem();
  if (!selection(bar, item) || !chosen)
    return;
  QStringList& items = tree_.bars[bar].items;
  const QString name = chosen->data(kItemRole).toString();
  // A new item goes in front of the selected one, or to the end when a bar is selected. It is
  // selected itself afterwards, so adding X and then Y in front of c gives Y, X, c.
  const int at = item < 0 ? static_cast<int>(items.size()) : item;
  items.insert(at, name);
  fillTree(bar, at);
}

void TToolBarSet::RemoveSelected()
{
  int bar = -1;
  int item = -1;
  if (!selection(bar, item) || item < 0)
    return;
  tree_.bars[bar].items.removeAt(item);
  // Selecting the bar disables the remove button, so a second click does not take the next item.
  fillTree(bar, -1);
}

void TToolBarSet::AddBar()
{
  QString name;
  if (!InputQueryQor(QStringLiteral("Добавяне на лента"), QStringLiteral("Наименование"), name))
    return;
  // Index -1 checks the name against all bars, the start-up bar included. The name is stored as
  // typed, without trimming.
  const QString error = tree_.CheckName(name, -1);
  if (!error.isEmpty()) {
    MessageDlgQor(error, mtError, mbOK, 0);
    return;
  }
  TToolBarTreeBar bar;
  bar.name = name;
  tree_.bars << bar;
  fillTree(static_cast<int>(tree_.bars.size()) - 1, -1);
}

void TToolBarSet::DeleteBar()
{
  int bar = -1;
  int item = -1;
  // Checked again here, so the slot does not depend on the buttons being up to date.
  if (!selection(bar, item) || item >= 0 || TToolBarTree::IsStartUp(tree_.bars.at(bar)))
    return;
  if (MessageDlgQor(QStringLiteral("Желаете ли да изтриете лентата %1?").arg(tree_.bars.at(bar).name), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  tree_.bars.removeAt(bar);
  fillTree(-1, -1);
}

void TToolBarSet::ConfigureBar()
{
  int bar = -1;
  int item = -1;
  if (!selection(bar, item) || item >= 0 || TToolBarTree::IsStartUp(tree_.bars.at(bar)))
    return;
  // Edits the band in place. The result is not needed, because a cancelled dialog leaves the band
  // alone and the tree shows nothing of it.
  EditToolBarBandSet(tree_.bars[bar].band);
}

// Changes only the model. On false the caller puts the old text back into the node, which already
// shows the typed name.
bool TToolBarSet::RenameBar(int index, const QString& name)
{
  if (index < 0 || index >= tree_.bars.size() || TToolBarTree::IsStartUp(tree_.bars.at(index)))
    return false;
  const QString error = tree_.CheckName(name, index);
  if (!error.isEmpty()) {
    MessageDlgQor(error, mtError, mbOK, 0);
    return false;
  }
  tree_.bars[index].name = name;
  return true;
}
