/*
 * Shows the report catalogue as a tree of groups beside a list of the selected group's contents,
 * with search results below. The current tree node is the state the rest depends on: changing it
 * refills the list and the path, and new or pasted elements go into that group. Changes are
 * written to the catalogue first and the views are then refreshed from it. Cut and Copy only note
 * a key, and the database work waits for Paste. The constructor leaves the tree empty, so LoadView
 * has to run before the window is used.
 */
#include "TSprExpl.h"

#include "DataSet.h"
#include "DataSetTableModel.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "MemDataSet.h"
#include "QorDateTimePicker.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "UStatusBarSec.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "GlobalUClock.h"

namespace Internal::TSprExplImpl {

constexpr int KeyRole = Qt::UserRole;
// List and result items hold the catalogue's kind plus 1, which leaves 0 for "..". Tree nodes do
// not carry this role.
constexpr int KindRole = Qt::UserRole + 1; // 0 "..", 1 group, 2 report

// Takes the catalogue's kind, 0 or 1, and not the value stored under KindRole.
QString kindText(int kind) { return kind == 0 ? QStringLiteral("Група") : QStringLiteral("Справка"); }

} // namespace Internal::TSprExplImpl

// Decides from the context alone, without touching widgets or the database. Example: without full
// rights, a report in the list (itemKind 2) can be cut, but not edited or deleted, and copying is
// hidden.
FiddorPopupState FiddorPopupRules(const FiddorPopupContext& c)
{
  FiddorPopupState s;
  // In the list, "..", with itemKind 0, and no selection, with -1, count neither as a group nor as
  // an element.
  const bool group = c.inTree ? !c.nodeIsRoot : c.itemKind == 1;
  const bool element = c.inTree ? !c.nodeIsRoot : (c.itemKind == 1 || c.itemKind == 2);
  if (c.fullRights) {
    s.addReport = !c.nodeIsRoot;
    s.edit = s.remove = s.cut = s.copy = element;
  } else {
    s.addReportVisible = s.copyVisible = false;
    // An operator without full rights may delete a group only while none of his reports lies below
    // it.
    s.remove = group && !c.groupHasReports;
    s.edit = group;
    s.cut = c.inTree ? group : element;
  }
  // The root takes groups only, so a report on the clipboard can be pasted just inside a group.
  s.paste = c.clipboardFull && (!c.nodeIsRoot || c.clipboardIsGroup);
  return s;
}

std::optional<QString> AskName(const QString& caption, const QString& text)
{
  // Scripted answers replace the dialog. The proposed text is passed in as the starting value, and
  // an answer other than OK counts as a cancel.
  if (ScriptedAnswers::hasAnswer()) {
    QString typed = text;
    if (ScriptedAnswers::takeFor(caption, &typed) != mrOk) {
      return std::nullopt;
    }
    return typed;
  }
  QDialog form(QApplication::activeWindow());
  form.setObjectName(QStringLiteral("AppRen"));
  form.setWindowTitle(caption);
  auto* edit = new QLineEdit(text, &form);
  auto* buttons = new QDialogButtonBox(&form);
  buttons->addButton(QStringLiteral("Запис"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
  QObject::connect(edit, &QLineEdit::returnPressed, &form, &QDialog::accept);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  if (form.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // An empty name is returned like any other; only cancelling gives nothing.
  return edit->text();
}

TSprExpl::TSprExpl(const QSqlDatabase& db, int operatorId, DataSet* operators, FiddorEditReport editReport,
                   FiddorRunReport runReport, bool fullRights, QWidget* parent)
    : QDialog(parent), catalogue_(db, operatorId), operators_(operators), editReport_(std::move(editReport)),
      runReport_(std::move(runReport)), fullRights_(fullRights)
{
  using namespace Internal::TSprExplImpl;
  setObjectName(QStringLiteral("SprExpl"));
  setWindowTitle(QStringLiteral("Справки"));
  resize(900, 600);
  btnFind = new QPushButton(QStringLiteral("Търсене на справка"), this);
  btnRun = new QPushButton(QStringLiteral("Стартирай справката"), this);
  btnOperator = new QPushButton(QStringLiteral("Промяна на оператора"), this);
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  for (QPushButton* b : {btnFind, btnRun, btnOperator, btnExit}) {
    // Otherwise Enter in the tree or the list could press one of these buttons, as a dialog hands
    // that key to an auto-default button.
    b->setAutoDefault(false);
  }
  btnOperator->setVisible(fullRights_);
  // Enabled by the list's selection handler once a report is current.
  btnRun->setEnabled(false);
  auto* tools = new QHBoxLayout;
  tools->addWidget(btnFind);
  tools->addWidget(btnRun);
  tools->addWidget(btnOperator);
  tools->addStretch();
  tools->addWidget(btnExit);

  PathPanel = new QLabel(this);
  PathPanel->setObjectName(QStringLiteral("PathPanel"));
  PathPanel->setAutoFillBackground(true);
  QPalette pal = PathPanel->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
  pal.setColor(QPalette::WindowText, Qt::blue);
  PathPanel->setPalette(pal);
  QFont bold = PathPanel->font();
  bold.setBold(true);
  PathPanel->setFont(bold);

  TreeView = new QTreeWidget(this);
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setHeaderHidden(true);
  TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView = new QTreeWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setRootIsDecorated(false);
  ListView->setHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Тип"), QStringLiteral("Дата")});
  ListView->setColumnWidth(0, 400);
  ListView->setColumnWidth(1, 100);
  ListView->setColumnWidth(2, 100);
  ListView->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->addWidget(TreeView);
  splitter->addWidget(ListView);

  ResultsBox = new QGroupBox(QStringLiteral(" Резултати от търсенето "), this);
  ResultsView = new QTreeWidget(ResultsBox);
  ResultsView->setObjectName(QStringLiteral("ResultsView"));
  ResultsView->setRootIsDecorated(false);
  ResultsView->setHeaderLabels(
      {QStringLiteral("Наименование"), QStringLiteral("Път"), QStringLiteral("Тип"), QStringLiteral("Дата")});
  for (int i = 0; i < 4; ++i) {
    ResultsView->setColumnWidth(i, i < 2 ? 250 : 100);
  }
  ResultsView->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* resultsLayout = new QVBoxLayout(ResultsBox);
  resultsLayout->addWidget(ResultsView);
  // Stays hidden until Search has finished a first run.
  ResultsBox->hide();
  auto* resultsPopup = new QMenu(this);
  resultsPopup->addAction(QStringLiteral("Скрий резултатите от търсенето"), ResultsBox, &QWidget::hide);
  connect(ResultsView, &QWidget::customContextMenuRequested, this,
          [this, resultsPopup](const QPoint& p) { resultsPopup->popup(ResultsView->viewport()->mapToGlobal(p)); });
  auto* vertical = new QSplitter(Qt::Vertical, this);
  vertical->setObjectName(QStringLiteral("Splitter2"));
  vertical->addWidget(splitter);
  vertical->addWidget(ResultsBox);

  auto* status = new QStatusBar(this);
  GroupCount = new QLabel(status);
  ReportCount = new QLabel(status);
  status->addWidget(GroupCount, 1);
  status->addWidget(ReportCount, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(PathPanel);
  layout->addWidget(vertical, 1);
  layout->addWidget(status);

  TreePopup = makePopup(true);
  ListPopup = makePopup(false);
  connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A click on the empty area finds no item and leaves the selection alone.
    if (QTreeWidgetItem* item = TreeView->itemAt(p)) {
      TreeView->setCurrentItem(item); // right click selects
    }
    // The rights, the selection and the clipboard may have changed since the last opening, so the
    // actions are set anew each time.
    applyPopup(TreePopup, true);
    TreePopup->popup(TreeView->viewport()->mapToGlobal(p));
  });
  connect(ListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    applyPopup(ListPopup, false);
    ListPopup->popup(ListView->viewport()->mapToGlobal(p));
  });
  // Covers selections by the user and by SelectGroup. LoadTree blocks this signal and refreshes
  // the list and the path itself.
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] {
    showList();
    showPath();
  });
  // item is null when the list loses its current row, for instance on being cleared.
  connect(ListView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    btnRun->setEnabled(item && item->data(0, KindRole).toInt() == 2);
  });
  connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { listActivated(item, true); });
  connect(ListView, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // Enter: ".." and groups only; a double click arrives through its own signal.
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
      listActivated(item, false);
    }
  });
  connect(ResultsView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ShowResult(item); });
  // The slots run their work through guarded, because an exception must not travel through Qt's
  // event loop.
  connect(btnRun, &QPushButton::clicked, this, [this] { guarded([this] { StartReport(); }); });
  connect(btnFind, &QPushButton::clicked, this, [this] { guarded([this] { FindDialog(); }); });
  connect(btnOperator, &QPushButton::clicked, this, [this] { guarded([this] { ChooseOperator(); }); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);

  StoreForm1 = new Legacy::TStoreForm(this);
  // The options are bit positions, hence the shifts. Column widths and the selected group are kept
  // apart from this, per operator, by SaveView.
  StoreForm1->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soSplitters);
}

TSprExpl::~TSprExpl() = default;

// Runs a user action to its end or to its first exception. An EAbortQor ends it silently and is
// caught first; other exceptions are shown in a message box.
template <typename Work>
void TSprExpl::guarded(Work&& work)
{
  try {
    work();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Builds the same menu for the tree and the list; inTree is captured, so that an action knows
// which selection to work on. The object names are the keys by which applyPopup finds the actions,
// so both places must change together.
QMenu* TSprExpl::makePopup(bool inTree)
{
  auto* menu = new QMenu(this);
  menu->setObjectName(inTree ? QStringLiteral("TreePopup") : QStringLiteral("ListPopup"));
  QMenu* add = menu->addMenu(QStringLiteral("Добавяне"));
  add->addAction(QStringLiteral("На група"), this, [this] { guarded([this] { AddGroup(); }); })
      ->setObjectName(QStringLiteral("AddGroup"));
  add->addAction(QStringLiteral("На справка"), this, [this] { guarded([this] { AddReport(); }); })
      ->setObjectName(QStringLiteral("AddReport"));
  menu->addAction(QStringLiteral("Редакция"), this, [this, inTree] { guarded([&] { Rename(inTree); }); })
      ->setObjectName(QStringLiteral("Edit"));
  menu->addAction(QStringLiteral("Изтриване"), this, [this, inTree] { guarded([&] { Delete(inTree); }); })
      ->setObjectName(QStringLiteral("Delete"));
  // Cut and Copy run without the guard: they read the selection and set members, and do not query
  // the database.
  menu->addAction(QStringLiteral("Вземи"), this, [this, inTree] { Cut(inTree); })->setObjectName(QStringLiteral("Cut"));
  menu->addAction(QStringLiteral("Копирай"), this, [this, inTree] { Copy(inTree); })
      ->setObjectName(QStringLiteral("Copy"));
  menu->addAction(QStringLiteral("Остави"), this, [this] { guarded([this] { Paste(); }); })
      ->setObjectName(QStringLiteral("Paste"));
  return menu;
}

FiddorPopupState TSprExpl::PopupState(bool inTree) const
{
  using namespace Internal::TSprExplImpl;
  FiddorPopupContext c;
  c.fullRights = fullRights_;
  c.inTree = inTree;
  c.nodeIsRoot = SelectedGroup() == 0;
  QTreeWidgetItem* item = ListView->currentItem();
  // -1 stands for no current row, since 0 already means "..".
  c.itemKind = item ? item->data(0, KindRole).toInt() : -1;
  const int group = inTree ? SelectedGroup() : (c.itemKind == 1 ? item->data(0, KeyRole).toInt() : 0);
  // The order of the tests matters: the database is asked only for a real group and only when the
  // rights are limited, as full rights do not use the answer.
  c.groupHasReports = group != 0 && !fullRights_ && catalogue_.groupHasReports(group);
  c.clipboardFull = clipKey_ != 0;
  c.clipboardIsGroup = clipGroup_;
  return FiddorPopupRules(c);
}

void TSprExpl::applyPopup(QMenu* menu, bool inTree)
{
  const FiddorPopupState s = PopupState(inTree);
  auto set = [menu](const char* name, bool enabled, bool visible = true) {
    // The search goes down into submenus, which is how the two actions under "Добавяне" are
    // reached. A name that is not found is passed over.
    if (auto* a = menu->findChild<QAction*>(QLatin1String(name))) {
      a->setEnabled(enabled);
      a->setVisible(visible);
    }
  };
  set("AddGroup", true);
  set("AddReport", s.addReport, s.addReportVisible);
  set("Edit", s.edit);
  set("Delete", s.remove);
  set("Cut", s.cut);
  set("Copy", s.copy, s.copyVisible);
  set("Paste", s.paste);
}

// Walks the whole tree and gives null for a key that is not loaded. The root holds key 0, so
// node(0) succeeds once LoadTree has run.
QTreeWidgetItem* TSprExpl::node(int key) const
{
  using namespace Internal::TSprExplImpl;
  QTreeWidgetItemIterator it(TreeView);
  for (; *it; ++it) {
    if ((*it)->data(0, KeyRole).toInt() == key) {
      return *it;
    }
  }
  return nullptr;
}

QTreeWidgetItem* TSprExpl::ListItem(int key) const
{
  using namespace Internal::TSprExplImpl;
  for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListView->topLevelItem(i);
    // The ".." row is skipped because it holds the key of the parent group. In group 5 inside
    // group 3, a search for 3 would otherwise return it.
    if (item->data(0, KindRole).toInt() != 0 && item->data(0, KeyRole).toInt() == key) {
      return item;
    }
  }
  return nullptr;
}

void TSprExpl::LoadTree(int selectKey)
{
  using namespace Internal::TSprExplImpl;
  // Clearing and selecting would each fire the selection handler against a half-built tree. With
  // the signals blocked, the list and the path are refreshed once at the end.
  const QSignalBlocker block(TreeView);
  TreeView->clear();
  auto* root = new QTreeWidgetItem(TreeView, {QStringLiteral("Групи справки")});
  root->setData(0, KeyRole, 0);
  // Descends one group at a time with a query for each. Only groups of the current operator are
  // followed, so a branch ends at a group that belongs to another.
  std::function<void(QTreeWidgetItem*, int)> fill = [&](QTreeWidgetItem* parent, int key) {
    for (const FiddorElement& g : catalogue_.contents(key, 0)) {
      auto* item = new QTreeWidgetItem(parent, {g.name});
      item->setData(0, KeyRole, g.key);
      fill(item, g.key);
    }
  };
  fill(root, 0);
  root->setExpanded(true);
  QTreeWidgetItem* selected = node(selectKey);
  // The wanted group may be gone, for example when the stored view names one deleted since; the
  // root is selected instead.
  if (!selected) {
    selected = root;
  }
  TreeView->setCurrentItem(selected);
  TreeView->scrollToItem(selected);
  showList();
  showPath();
}

int TSprExpl::SelectedGroup() const
{
  QTreeWidgetItem* item = TreeView->currentItem();
  // Gives 0 for the root and also when nothing is current.
  return item ? item->data(0, Internal::TSprExplImpl::KeyRole).toInt() : 0;
}

// Needs a loaded tree, since it falls back on the root node. A change of selection refills the
// list through the signal, which destroys its items, so callers must not use a list item
// afterwards.
void TSprExpl::SelectGroup(int key)
{
  QTreeWidgetItem* item = node(key);
  if (!item) {
    item = node(0);
  }
  TreeView->setCurrentItem(item);
  item->setExpanded(true);
  TreeView->scrollToItem(item);
}

void TSprExpl::showList()
{
  using namespace Internal::TSprExplImpl;
  ListView->clear();
  const int group = SelectedGroup();
  if (group != 0) {
    auto* up = new QTreeWidgetItem(ListView, {QStringLiteral("..")});
    up->setData(0, KindRole, 0);
    // Stores the parent's key, so that opening ".." selects the group one level up.
    up->setData(0, KeyRole, catalogue_.parentOf(group));
  }
  int counts[2] = {0, 0};
  // Groups come before reports. The same number picks the counter, and kind + 1 goes into the
  // item.
  for (int kind : {0, 1}) {
    for (const FiddorElement& e : catalogue_.contents(group, kind)) {
      auto* item = new QTreeWidgetItem(ListView, {e.name, kindText(kind), e.date.toString(QStringLiteral("dd.MM.yyyy"))});
      item->setData(0, KeyRole, e.key);
      item->setData(0, KindRole, kind + 1);
      ++counts[kind];
    }
  }
  GroupCount->setText(QString::number(counts[0]) + QStringLiteral(" групи"));
  ReportCount->setText(QString::number(counts[1]) + QStringLiteral(" справки"));
  // The refilled list has no report chosen yet.
  btnRun->setEnabled(false);
}

// Climbs from the node to the root and puts each name in front. Group B inside group A gives
// "\Групи справки\A\B"; a key that is not in the tree gives an empty text.
QString TSprExpl::pathOf(int groupKey) const
{
  QString path;
  for (QTreeWidgetItem* item = node(groupKey); item; item = item->parent()) {
    path.prepend(QLatin1Char('\\') + item->text(0));
  }
  return path;
}

void TSprExpl::showPath() { PathPanel->setText(pathOf(SelectedGroup())); }

void TSprExpl::listActivated(QTreeWidgetItem* item, bool doubleClick)
{
  using namespace Internal::TSprExplImpl;
  if (!item) {
    return;
  }
  const int kind = item->data(0, KindRole).toInt();
  if (kind == 0) {
    // The key is read before SelectGroup runs, because refilling the list destroys item. Nothing
    // below may use it after the call.
    SelectGroup(TreeView->currentItem()->parent() ? item->data(0, KeyRole).toInt() : 0);
  } else if (kind == 1) {
    SelectGroup(item->data(0, KeyRole).toInt());
  } else if (doubleClick) {
    // StartReport works on the list's current row, so the clicked one is made current first.
    ListView->setCurrentItem(item);
    guarded([this] { StartReport(); });
  }
}

// Finds the key an action applies to and reports its kind, 1 for a group and 2 for a report. From
// the tree the kind is 1 even at the root, where the key is 0, so callers have to test the key. In
// the list, no row and ".." both give 0.
int TSprExpl::target(bool fromTree, int* kind) const
{
  using namespace Internal::TSprExplImpl;
  if (fromTree) {
    *kind = 1;
    return SelectedGroup();
  }
  QTreeWidgetItem* item = ListView->currentItem();
  *kind = item ? item->data(0, KindRole).toInt() : 0;
  return item && *kind != 0 ? item->data(0, KeyRole).toInt() : 0;
}

std::optional<FiddorElement> TSprExpl::targetElement(bool fromTree, int* kind) const
{
  const int key = target(fromTree, kind);
  // Also gives nothing when the element is no longer in the database.
  return key ? catalogue_.element(key) : std::nullopt;
}

void TSprExpl::AddGroup()
{
  const std::optional<QString> name = AskName(QStringLiteral("Добавяне на група"), QString());
  if (!name) {
    return;
  }
  const int parent = SelectedGroup();
  catalogue_.addGroup(parent, *name);
  LoadTree(parent);
  // Looked up again, because LoadTree has replaced all the nodes. Expanding it brings the new
  // group into view.
  node(parent)->setExpanded(true);
}

void TSprExpl::AddReport()
{
  const int parent = SelectedGroup();
  QString name, definition;
  // The root is ruled out before the editor opens, so nobody fills in a report that has no group
  // to go to.
  if (parent == 0 || !editReport_ || !editReport_(name, definition)) {
    return;
  }
  catalogue_.addReport(parent, name, definition);
  // Reports do not appear in the tree, so refilling the list is enough.
  showList();
}

void TSprExpl::Rename(bool fromTree)
{
  int kind = 0;
  const std::optional<FiddorElement> e = targetElement(fromTree, &kind);
  if (!e) {
    return;
  }
  const int key = e->key;
  // A report can come only from the list. It goes through the host's editor, and nothing is
  // written if that editor is missing or refuses.
  if (kind == 2) {
    QString name = e->name, definition = e->definition;
    if (editReport_ && editReport_(name, definition)) {
      catalogue_.setReport(key, name, definition);
      showList();
    }
    return;
  }
  const std::optional<QString> name = AskName(QStringLiteral("Преименуване"), e->name);
  if (!name) {
    return;
  }
  catalogue_.rename(key, *name);
  // The node is changed in place, so the tree keeps its expanded branches, which a reload would
  // fold.
  node(key)->setText(0, *name);
  showList();
  showPath();
}

void TSprExpl::Delete(bool fromTree)
{
  int kind = 0;
  const std::optional<FiddorElement> e = targetElement(fromTree, &kind);
  if (!e) {
    return;
  }
  const int key = e->key;
  // No is the preselected answer, and anything other than Yes leaves the catalogue as it was.
  if (MessageDlgQor(QStringLiteral("Потвърдете изтриването на елемента \"%1\" !!!").arg(e->name), mtWarning,
                    mbYes | mbNo, 0, mbNo, mrNone)
      != mrYes) {
    return;
  }
  // Read before the removal, which deletes the rows that tell the parent.
  const int parent = catalogue_.parentOf(key);
  catalogue_.remove(key);
  // From the tree the selected group itself has gone, so its parent is selected. From the list the
  // open group is still there and stays selected.
  LoadTree(fromTree ? parent : SelectedGroup());
}

void TSprExpl::Cut(bool fromTree)
{
  int kind = 0;
  // Only the key is noted, and the element stays in place until Paste. If nothing suitable is
  // selected, the key is 0 and the clipboard becomes empty.
  clipKey_ = target(fromTree, &kind);
  clipCut_ = true;
  clipGroup_ = kind == 1;
}

void TSprExpl::Copy(bool fromTree)
{
  int kind = 0;
  clipKey_ = target(fromTree, &kind);
  clipCut_ = false;
  clipGroup_ = kind == 1;
}

void TSprExpl::Paste()
{
  const int to = SelectedGroup();
  // Repeats the menu's rule for pasting: the clipboard must be full, and only a group may go into
  // the root.
  if (clipKey_ == 0 || (to == 0 && !clipGroup_)) {
    return;
  }
  if (clipCut_) {
    // Asked beforehand so that a forbidden place gives a plain message and keeps the clipboard.
    // move makes the same test and would raise an exception.
    if (!catalogue_.canPlace(clipKey_, to)) {
      MessageDlgQor(QStringLiteral("Не може да поставите елемента на избраното място!"), mtError, mbOK, 0);
      return;
    }
    catalogue_.move(clipKey_, to);
  } else {
    // Needs no such test: a copy may go into the element's own subtree.
    catalogue_.copy(clipKey_, to);
  }
  // One cut or copy serves one paste. When the catalogue raises an error this line is not reached,
  // and the clipboard stays full.
  clipKey_ = 0;
  LoadTree(to);
}

void TSprExpl::StartReport()
{
  int kind = 0;
  const int key = target(false, &kind);
  if (kind != 2 || !runReport_) {
    return;
  }
  // The list item holds no definition, so the element is read from the database when it is run.
  if (const std::optional<FiddorElement> e = catalogue_.element(key)) {
    runReport_(e->name, e->definition);
  }
}

void TSprExpl::Search(const FiddorSearch& search)
{
  using namespace Internal::TSprExplImpl;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ResultsView->clear();
  try {
    for (const FiddorElement& e : catalogue_.search(search)) {
      // The path is built from the loaded tree and stays empty if the parent group is not in it.
      auto* item = new QTreeWidgetItem(ResultsView, {e.name, node(catalogue_.parentOf(e.key)) ? pathOf(catalogue_.parentOf(e.key)) : QString(),
                                                     kindText(e.kind), e.date.toString(QStringLiteral("dd.MM.yyyy"))});
      item->setData(0, KeyRole, e.key);
      item->setData(0, KindRole, e.kind + 1);
    }
  } catch (...) {
    // Qt stacks override cursors, so the one set above must be taken off on this way out as well.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  // Shown even when nothing was found, so that an empty result can be seen.
  ResultsBox->show();
}

void TSprExpl::ShowResult(QTreeWidgetItem* result)
{
  using namespace Internal::TSprExplImpl;
  if (!result) {
    return;
  }
  const int key = result->data(0, KeyRole).toInt();
  // A found group is treated like a found report: its parent is opened and the element itself is
  // marked in the list.
  SelectGroup(catalogue_.parentOf(key));
  if (QTreeWidgetItem* item = ListItem(key)) {
    ListView->setCurrentItem(item);
  }
  ListView->setFocus();
}

void TSprExpl::LoadView()
{
  const std::optional<FiddorView> view = catalogue_.loadView();
  if (view) {
    // Both limits are needed, because the stored text may hold fewer or more widths than the list
    // has columns.
    for (int i = 0; i < view->widths.size() && i < ListView->columnCount(); ++i) {
      ListView->setColumnWidth(i, view->widths[i]);
    }
  }
  // The tree is loaded in either case; without a stored view it opens at the root.
  LoadTree(view ? view->selectedNode : 0);
}

void TSprExpl::SaveView()
{
  FiddorView view;
  for (int i = 0; i < ListView->columnCount(); ++i) {
    view.widths << ListView->columnWidth(i);
  }
  view.selectedNode = SelectedGroup();
  catalogue_.saveView(view);
}

void TSprExpl::ChangeOperator(int operatorId)
{
  // Must come before setOperator, because the view is saved under the catalogue's current
  // operator.
  SaveView();
  catalogue_.setOperator(operatorId);
  // A cut does not carry over to another operator, but a copy does. Pasting it then gives the new
  // operator elements of his own.
  if (clipCut_) {
    clipKey_ = 0;
  }
  // The results belong to the operator just left.
  ResultsBox->hide();
  LoadView();
}

void TSprExpl::ChooseOperator()
{
  if (!fullRights_ || !operators_) {
    return;
  }
  // The grid browses a copy that has only the two fields the chooser needs.
  MemDataSet copy;
  copy.addField(QStringLiteral("Op"), FieldType::Integer)->visible = false;
  copy.addField(QStringLiteral("OpName"), FieldType::String, 30)->setDisplayLabel(QStringLiteral("Оператор"));
  copy.loadFromDataSet(*operators_, MemDataSet::LoadRecords);
  // Starts the grid on the operator in use.
  copy.locate(QStringLiteral("Op"), catalogue_.operatorId());
  QDialog form(this);
  form.setObjectName(QStringLiteral("ChOp"));
  form.setWindowTitle(QStringLiteral("Избор на оператор"));
  auto* grid = new Legacy::TQorDBGrid(&form);
  grid->SetDataSet(&copy);
  grid->SetReadOnly(true);
  auto* navigator = new TQorDBNavigator(&copy, TQorDBNavigator::BrowseButtons, &form);
  auto* status = new TUStatusBarSec(&form);
  status->SetDataSource(grid->Model()->dataSource());
  auto* buttons = new QDialogButtonBox(&form);
  buttons->addButton(QStringLiteral("Избор"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
  connect(grid, &QAbstractItemView::doubleClicked, &form, &QDialog::accept);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(navigator);
  layout->addWidget(grid, 1);
  layout->addWidget(buttons);
  layout->addWidget(status);
  // With no rows there is nothing to choose, so accepting counts as cancelling.
  const bool chosen = form.exec() == QDialog::Accepted && !copy.isEmpty();
  const int op = chosen ? copy.fieldByName(QStringLiteral("Op"))->asInteger() : 0;
  // The status bar was given the data source of the grid's model, so it is deleted before the
  // grid. The value of Op has already been read.
  delete status;
  delete navigator;
  delete grid;
  if (chosen) {
    ChangeOperator(op);
  }
}

void TSprExpl::FindDialog()
{
  QDialog form(this);
  form.setObjectName(QStringLiteral("FindSpr"));
  form.setWindowTitle(QStringLiteral("Търсене"));
  auto* text = new QLineEdit(&form);
  auto* kinds = new QGroupBox(QStringLiteral(" Тип "), &form);
  auto* kindLayout = new QHBoxLayout(kinds);
  QList<QRadioButton*> radios;
  for (const QString& t : {QStringLiteral("Всички"), QStringLiteral("Група"), QStringLiteral("Справка")}) {
    radios << new QRadioButton(t, kinds);
    kindLayout->addWidget(radios.back());
  }
  radios[0]->setChecked(true);
  auto* fromCheck = new QCheckBox(QStringLiteral("От дата"), &form);
  auto* toCheck = new QCheckBox(QStringLiteral("До дата"), &form);
  auto* fromDate = new TQorDateTimePicker(QorToday(), &form);
  auto* toDate = new TQorDateTimePicker(QorToday(), &form);
  fromDate->SetCaption(QStringLiteral("От дата"));
  toDate->SetCaption(QStringLiteral("До дата"));
  fromDate->setEnabled(false);
  toDate->setEnabled(false);
  // A date can be edited only while its box is ticked, and an unticked one is ignored below.
  connect(fromCheck, &QCheckBox::toggled, fromDate, &QWidget::setEnabled);
  connect(toCheck, &QCheckBox::toggled, toDate, &QWidget::setEnabled);
  auto* buttons = new QDialogButtonBox(&form);
  buttons->addButton(QStringLiteral("Търси"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, &form, [&form] {
    if (TakeTypedDates(&form))
      form.accept(); // a typed date a field refuses is corrected first
  });
  connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(new QLabel(QStringLiteral("Съдържащ текст"), &form));
  layout->addWidget(text);
  layout->addWidget(kinds);
  for (auto [check, date] : {std::pair{fromCheck, fromDate}, std::pair{toCheck, toDate}}) {
    auto* row = new QHBoxLayout;
    row->addWidget(check);
    row->addWidget(date);
    layout->addLayout(row);
  }
  layout->addWidget(buttons);
  if (form.exec() != QDialog::Accepted) {
    return;
  }
  FiddorSearch search;
  search.text = text->text();
  // With the first button, "Всички", kind stays unset and the search covers groups and reports.
  if (radios[1]->isChecked()) {
    search.kind = 0;
  } else if (radios[2]->isChecked()) {
    search.kind = 1;
  }
  // Ticking both boxes with the same date finds the elements of that single day, since the search
  // includes both limits.
  if (fromCheck->isChecked()) {
    search.from = fromDate->Date();
  }
  if (toCheck->isChecked()) {
    search.to = toDate->Date();
  }
  Search(search);
}
