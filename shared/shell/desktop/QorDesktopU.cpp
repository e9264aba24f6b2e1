/*
 * Shows a tool bar document as desktop pages, one tab for each element with ShowDesk set, or a
 * scaled logo when there are none. RefreshDesks parses the text and builds the tabs through
 * buildPage and fill, finding the actions in the given TQorToolBar. Each view carries its state in
 * dynamic properties and its action names in the model, so pageItems can read the order back. An
 * unlocked page can be reordered through eventFilter and moveItem; locking it writes the order
 * into the tool bar's document. RefreshDesktop supplies the logo and colour, which pages may also
 * use as their background.
 */
#include "QorDesktopU.h"

#include "GlobalUInterface.h"
#include "QorDesktopSetU.h"
#include "QorToolBarDocU.h"
#include "QorToolBarU.h"
#include "QorXmlNode.h"
#include "BandSetU.h"
#include "ShellPicturesU.h"
#include "ToolBarHostLayer.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace Internal::QorDesktopUImpl {

// Names of dynamic properties set on a page's view. The state is deleted together with the view,
// so a rebuild has no separate table to keep in step.
const char* const kUnlocked = "qorUnlocked";
const char* const kSingleClick = "qorSingleClick";
const char* const kPicType = "qorPicType";
const char* const kDetails = "qorDetails";
// Holds the action's object name, the key for FindAction. The item's visible text is a trimmed
// caption and does not serve for the lookup.
constexpr int kActionRole = Qt::UserRole + 1;

// Gives null for a null view and for a view whose model is of another class.
QStandardItemModel* modelOf(const QAbstractItemView* list)
{
  return list ? qobject_cast<QStandardItemModel*>(list->model()) : nullptr;
}

// The view of a page by its IconType, IconPosition and IconSize.
QAbstractItemView* makeView(int iconType, int iconPosition, int iconSize, QWidget* parent)
{
  if (iconType == 3) {
    auto* tree = new QTreeView(parent);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setIconSize(QSize(16, 16));
    // Later code tests this mark, not the icon type, to decide on the second column and the tree
    // cast.
    tree->setProperty(kDetails, true);
    return tree;
  }
  auto* list = new QListView(parent);
  list->setResizeMode(QListView::Adjust);
  list->setWrapping(true);
  switch (iconType) {
  case 0: {
    // Sizes 1 and 2 mean 24 and 32 pixels; other values, 0 included, mean 16.
    const int size = iconSize == 1 ? 24 : iconSize == 2 ? 32 : 16;
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setFlow(iconPosition == 0 ? QListView::LeftToRight : QListView::TopToBottom);
    list->setIconSize(QSize(size, size));
    // The cell is at least 90 pixels wide so captions have room: 16-pixel icons get cells of 90 by
    // 56, and 32-pixel icons 96 by 72.
    list->setGridSize(QSize(qMax(90, size * 3), size + 40));
    list->setWordWrap(true);
    break;
  }
  case 1:
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::LeftToRight);
    list->setIconSize(QSize(16, 16));
    break;
  case 2:
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::TopToBottom);
    list->setIconSize(QSize(16, 16));
    break;
  default:
    // Other icon types show the text without an icon.
    list->setIconSize(QSize(0, 0));
    break;
  }
  return list;
}

} // namespace Internal::QorDesktopUImpl

using namespace Internal::QorDesktopUImpl;

TQorDesktop::TQorDesktop(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  logoLabel_ = new QLabel(this);
  logoLabel_->setAlignment(Qt::AlignCenter);
  // Together with the Ignored policy this lets the label shrink below its pixmap. Otherwise the
  // scaled logo would set a minimum size and stop the desktop from getting smaller.
  logoLabel_->setMinimumSize(1, 1);
  logoLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  layout->addWidget(logoLabel_);
  setAutoFillBackground(true);
  buildPopupMenu();
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { preparePopupMenu(nullptr)->popup(mapToGlobal(at)); });
}

TQorDesktop::~TQorDesktop() = default;

void TQorDesktop::buildPopupMenu()
{
  menu_ = new QMenu(this);
  // Wraps a command so that it does nothing without a tool bar. toolBar_ is read when the item is
  // clicked, not now: the menu is built once, in the constructor, before RefreshDesks assigns a
  // tool bar.
  const auto withBar = [this](auto f) {
    return [this, f] {
      if (toolBar_)
        f(toolBar_.data());
    };
  };
  // Also evaluated at the click, so the command applies to the page that is current then.
  const auto activeCaption = [this] { return pages_ ? pages_->tabText(pages_->currentIndex()) : QString(); };
  removeItem_ = menu_->addAction(ShellPicture(QStringLiteral("DELETE")), QStringLiteral("Премахни"), this,
                                 withBar([this, activeCaption](TQorToolBar* bar) {
                                   const QAbstractItemView* list = menuList_;
                                   if (!list || !list->currentIndex().isValid())
                                     return;
                                   // In the details view the current cell may be in the category
                                   // column, but the action name is stored in column 0.
                                   const QString item = list->currentIndex().siblingAtColumn(0).data(kActionRole).toString();
                                   bar->RemoveActionFromPageOrToolBar(activeCaption(), item);
                                 }));
  // pageOnlyItems_ gathers what is hidden while there are no pages. Adding a page and loading one
  // from a file stay out of it, so that a first page can be made.
  pageOnlyItems_ << removeItem_ << menu_->addSeparator();
  menu_->addAction(ShellPicture(QStringLiteral("INSERT")), QStringLiteral("Нова страница"), this,
                   withBar([](TQorToolBar* bar) { bar->AddPageOrToolBar(0); }));
  pageOnlyItems_ << menu_->addSeparator();
  pageOnlyItems_ << menu_->addAction(ShellPicture(QStringLiteral("EDIT")), QStringLiteral("Преименувай страницата"), this,
                                     withBar([activeCaption](TQorToolBar* bar) { bar->RenamePage(activeCaption()); }));
  pageOnlyItems_ << menu_->addAction(
      ShellPicture(QStringLiteral("DELETE")), QStringLiteral("Премахни страницата"), this,
      withBar([activeCaption](TQorToolBar* bar) { bar->RemovePageOrToolBar(activeCaption()); }));
  pageOnlyItems_ << menu_->addAction(
      ShellPicture(QStringLiteral("COLORSETTINGS")), QStringLiteral("Настройки на страницата"), this,
      withBar([activeCaption](TQorToolBar* bar) { bar->ConfigurePageOrToolBar(activeCaption()); }));
  pageOnlyItems_ << menu_->addSeparator();
  pageOnlyItems_ << menu_->addAction(
      ShellPicture(QStringLiteral("SAVE")), QStringLiteral("Запис на страницата във файл"), this,
      withBar([activeCaption](TQorToolBar* bar) { bar->SavePageOrToolBarToFile(activeCaption()); }));
  menu_->addAction(ShellPicture(QStringLiteral("OPEN")), QStringLiteral("Зареждане на лента/страница от файл"), this,
                   withBar([](TQorToolBar* bar) { bar->LoadPageOrToolBarFromFile(); }));
  pageOnlyItems_ << menu_->addSeparator();
  lockItem_ = menu_->addAction(QStringLiteral("Отключи страницата"), this, [this] {
    // The present state is passed as the parameter unlocked, which makes this a toggle.
    if (menuList_)
      LockOrUnLockPage(menuList_, isUnlocked(menuList_), true);
  });
  pageOnlyItems_ << lockItem_;
}

QMenu* TQorDesktop::preparePopupMenu(QAbstractItemView* list)
{
  // The menu is shared by the whole desktop, so each popup has to pass through here first; the
  // commands find their list in menuList_. A null list means the click was not on a page.
  menuList_ = list;
  const bool onPage = pages_ != nullptr;
  for (QAction* a : pageOnlyItems_)
    a->setVisible(onPage);
  // This item and lockItem_ are also in pageOnlyItems_, so their stricter conditions must be set
  // after the loop or it would overwrite them.
  removeItem_->setVisible(list && list->currentIndex().isValid());
  if (removeItem_->isVisible())
    removeItem_->setText(
        QStringLiteral("Премахни \"%1\"").arg(list->currentIndex().siblingAtColumn(0).data().toString()));
  lockItem_->setVisible(list != nullptr);
  if (list) {
    const bool unlocked = isUnlocked(list);
    lockItem_->setText(unlocked ? QStringLiteral("Заключи страницата") : QStringLiteral("Отключи страницата"));
    lockItem_->setIcon(ShellPicture(unlocked ? QStringLiteral("LOCK") : QStringLiteral("UNLOCK")));
  }
  return menu_;
}

int TQorDesktop::GetOperatorID() const
{
  // The logo and colour are stored under this derived key, which need not equal operatorID_.
  return VisualSettingsOperatorKey(operatorID_);
}

bool TQorDesktop::isUnlocked(const QWidget* list)
{
  return list && list->property(kUnlocked).toBool();
}

QAbstractItemView* TQorDesktop::activeList() const
{
  // The tab's widget is the sheet made by buildPage; the view is its child.
  return pages_ && pages_->currentWidget() ? pages_->currentWidget()->findChild<QAbstractItemView*>() : nullptr;
}

QAbstractItemView* TQorDesktop::pageList(const QString& caption) const
{
  if (!pages_)
    return nullptr;
  // With equal captions the first tab wins.
  for (int i = 0; i < pages_->count(); ++i)
    if (pages_->tabText(i) == caption)
      return pages_->widget(i)->findChild<QAbstractItemView*>();
  return nullptr;
}

// Finds the first unlocked page. caption may be null; it is written just when a page is found.
QAbstractItemView* TQorDesktop::unlockedPage(QString* caption) const
{
  if (!pages_)
    return nullptr;
  for (int i = 0; i < pages_->count(); ++i) {
    auto* list = pages_->widget(i)->findChild<QAbstractItemView*>();
    if (isUnlocked(list)) {
      if (caption)
        *caption = pages_->tabText(i);
      return list;
    }
  }
  return nullptr;
}

// Reads back in row order the names that fill stored. A list without a model gives an empty
// result.
QStringList TQorDesktop::pageItems(const QAbstractItemView* list)
{
  QStringList names;
  if (const QStandardItemModel* m = modelOf(list))
    for (int r = 0; r < m->rowCount(); ++r)
      names << m->item(r, 0)->data(kActionRole).toString();
  return names;
}

void TQorDesktop::fill(QAbstractItemView* list, const QList<QAction*>& actions)
{
  // The list must already have its QStandardItemModel, which buildPage sets before calling here;
  // there is no null check.
  QStandardItemModel* m = modelOf(list);
  // Removing the rows, unlike clearing the model, keeps the details view's header labels.
  m->removeRows(0, m->rowCount());
  const bool details = list->property(kDetails).toBool();
  for (QAction* a : actions) {
    auto* item = new QStandardItem(a->icon(), a->text().trimmed());
    item->setData(a->objectName(), kActionRole);
    item->setEditable(false);
    // Items are not drop targets for the view; the drop position is worked out in eventFilter.
    item->setDropEnabled(false);
    QList<QStandardItem*> row{item};
    if (details) {
      auto* category = new QStandardItem(a->property("category").toString().trimmed());
      category->setEditable(false);
      category->setDropEnabled(false);
      row << category;
    }
    m->appendRow(row);
  }
}

QAbstractItemView* TQorDesktop::buildPage(const QorXmlNode& element)
{
  const auto intAttr = [&element](const char* name, int def) {
    return QorToolBarDoc::IntAttribute(element, QString::fromLatin1(name), def);
  };
  // The sheet has no parent yet. The caller reaches it as the view's parentWidget and gives it to
  // the tab widget, which then owns it.
  auto* sheet = new QWidget;
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  QAbstractItemView* list = makeView(intAttr("IconType", 0), intAttr("IconPosition", 0), intAttr("IconSize", 0), sheet);
  layout->addWidget(list);
  auto* model = new QStandardItemModel(list);
  if (list->property(kDetails).toBool()) {
    model->setHorizontalHeaderLabels({QStringLiteral("Име"), QStringLiteral("Операция")});
    list->setModel(model);
    auto* tree = static_cast<QTreeView*>(list);
    tree->setColumnWidth(0, 250);
    tree->setColumnWidth(1, 450);
  } else {
    list->setModel(model);
  }
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setDragDropMode(QAbstractItemView::NoDragDrop);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QWidget::customContextMenuRequested, this,
          [this, list](const QPoint& at) { preparePopupMenu(list)->popup(list->viewport()->mapToGlobal(at)); });
  TBandFont font;
  if (ReadBandFont(element, QStringLiteral("Desk"), font))
    list->setFont(font.font);
  QPalette pal = list->palette();
  // A colour attribute that is absent leaves the inherited palette entry, which differs from one
  // that is present with the value 0.
  if (element.hasAttribute(QStringLiteral("ColorFontDesk")))
    pal.setColor(QPalette::Text, TColorToQColor(intAttr("ColorFontDesk", 0)));
  if (element.hasAttribute(QStringLiteral("ColorPanelDesk")))
    pal.setColor(QPalette::Base, TColorToQColor(intAttr("ColorPanelDesk", 0)));
  // Applied after ColorPanelDesk, so it overrides that colour. The desktop's colour is copied at
  // this moment, so pages already built keep it when RefreshDesktop sets another.
  if (QorToolBarDoc::BoolAttribute(element, QStringLiteral("UseDeskColor"), false))
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
  list->setPalette(pal);
  // The presence of the attribute matters as well as its value: without it neither click signal is
  // connected to runItem.
  if (element.hasAttribute(QStringLiteral("SingleClick"))) {
    const bool single = QorToolBarDoc::BoolAttribute(element, QStringLiteral("SingleClick"), false);
    list->setProperty(kSingleClick, single);
    if (single)
      list->viewport()->setCursor(Qt::PointingHandCursor);
    connect(list, single ? &QAbstractItemView::clicked : &QAbstractItemView::doubleClicked, this,
            [this, list](const QModelIndex& index) { runItem(list, index); });
  }
  if (element.hasAttribute(QStringLiteral("UseDeskPic")) && element.hasAttribute(QStringLiteral("ShowPicType")) &&
      QorToolBarDoc::BoolAttribute(element, QStringLiteral("UseDeskPic"), false)) {
    // The property is set just for pages that show the logo, and the paint branch of eventFilter
    // looks for it. The filter goes on the viewport because that is where an item view receives
    // its paint events.
    list->setProperty(kPicType, intAttr("ShowPicType", 0));
    list->viewport()->installEventFilter(this);
  }
  QList<QAction*> actions;
  for (const QorXmlNode* child : element.childElements()) {
    // Separators have no place on a desktop page, and without a tool bar there is nothing to look
    // the names up in.
    if (child->name() == QorToolBarDoc::SeparatorName() || !toolBar_)
      continue;
    QAction* a = toolBar_->FindAction(child->name());
    // Names with no matching action and hidden actions are left out of the page.
    if (a && a->isVisible())
      actions << a;
  }
  fill(list, actions);
  return list;
}

void TQorDesktop::RefreshDesks(int operatorID, int packetID, const QString& text, TQorToolBar* toolBar)
{
  operatorID_ = operatorID;
  packetID_ = packetID;
  toolBar_ = toolBar;
  QString active;
  if (pages_) {
    // Remembered by caption, because the tab widget and its indexes do not survive the rebuild.
    active = pages_->tabText(pages_->currentIndex());
    // Takes every page and view with it, so a view pointer obtained before this call must not be
    // used after it.
    delete pages_;
    pages_ = nullptr;
  }
  const auto root = QorToolBarDoc::Parse(text);
  if (root) {
    for (const QorXmlNode* element : root->childElements()) {
      if (!QorToolBarDoc::BoolAttribute(*element, QStringLiteral("ShowDesk"), false))
        continue;
      // Created at the first element to be shown. A null pages_ therefore means "no pages", and
      // the other methods test for that.
      if (!pages_) {
        pages_ = new QTabWidget(this);
        pages_->setObjectName(QStringLiteral("DesktopPageControl"));
        pages_->setMovable(true);
        // Kept hidden while it is filled and shown at the end, once the right tab is current.
        pages_->setVisible(false);
        layout()->addWidget(pages_);
        // A tab dragged to another place moves the page; the pages are rebuilt
        // after the drag has ended.
        connect(pages_->tabBar(), &QTabBar::tabMoved, this, [this](int, int to) {
          // The caption is read now, since by the time the queued call runs the tab may be at
          // another index.
          const QString caption = pages_->tabText(to);
          QMetaObject::invokeMethod(
              this,
              [this, caption, to] {
                // MovePage can lead to a rebuild that replaces pages_, so the pointer and the
                // range are checked after it returns, against the new tabs.
                if (toolBar_ && toolBar_->MovePage(caption, to) && pages_ && to < pages_->count())
                  pages_->setCurrentIndex(to);
              },
              Qt::QueuedConnection);
        });
        pages_->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pages_->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
          // The menu's commands work on the current page, so the clicked tab is made current
          // first. tabAt gives -1 beside the tabs, and then the current page stays.
          const int tab = pages_->tabBar()->tabAt(at);
          if (tab >= 0)
            pages_->setCurrentIndex(tab);
          preparePopupMenu(activeList())->popup(pages_->tabBar()->mapToGlobal(at));
        });
      }
      QAbstractItemView* list = buildPage(*element);
      pages_->addTab(list->parentWidget(), element->attribute(QStringLiteral("Name")));
    }
  }
  if (pages_) {
    // Falls back to the first page when the remembered caption no longer exists.
    int index = 0;
    for (int i = 0; i < pages_->count(); ++i)
      if (pages_->tabText(i) == active)
        index = i;
    pages_->setCurrentIndex(index);
    logoLabel_->hide();
    pages_->show();
  } else {
    // With no pages the layout has just the label to show, so the logo is scaled before it
    // appears.
    showLogo();
    logoLabel_->show();
  }
}

void TQorDesktop::runItem(QAbstractItemView* list, const QModelIndex& index)
{
  // While a page is unlocked, clicks serve to arrange its items and must not start their actions.
  if (isUnlocked(list))
    return;
  QAction* a = index.isValid() && toolBar_ ? toolBar_->FindAction(index.siblingAtColumn(0).data(kActionRole).toString())
                                           : nullptr;
  if (a)
    a->trigger();
  else
    RePaintListView();
}

void TQorDesktop::clickItem(QAbstractItemView* list, int row, bool doubleClick)
{
  // Emits the view's own signal, so the click takes the same route as the mouse. A row out of
  // range gives an invalid index, for which runItem finds no action.
  const QModelIndex index = list->model()->index(row, 0);
  list->setCurrentIndex(index);
  if (doubleClick)
    emit list->doubleClicked(index);
  else
    emit list->clicked(index);
}

void TQorDesktop::moveItem(QAbstractItemView* list, int from, int to)
{
  if (!toolBar_ || from == to)
    return;
  QStringList names = pageItems(list);
  if (from < 0 || from >= names.size())
    return;
  // The dragged item is put in front of the item it was dropped on. With A B C D, moving 0 to 2
  // takes out A, finds C in the shortened list and gives B A C D; moving 3 to 1 gives A D B C.
  const QString dragged = names.takeAt(from);
  // The model is still unchanged, so to is an index into the old order. A drop below the items
  // arrives as -1 and appends.
  if (to >= 0 && to < pageItems(list).size()) {
    const QString target = pageItems(list).at(to);
    names.insert(static_cast<int>(names.indexOf(target)), dragged);
  } else {
    names << dragged;
  }
  QList<QAction*> actions;
  for (const QString& n : names)
    if (QAction* a = toolBar_->FindAction(n))
      actions << a;
  fill(list, actions);
}

void TQorDesktop::LockOrUnLockPage(QWidget* widget, bool unlocked, bool busyCursor)
{
  // The parameter unlocked is the state before the call: true locks the page and stores its order,
  // false unlocks it.
  auto* list = qobject_cast<QAbstractItemView*>(widget);
  if (!toolBar_ || !list)
    return;
  if (unlocked) {
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    QString caption;
    // The document's element is found by the tab's caption, so the tab that contains this view is
    // looked up first.
    for (int i = 0; pages_ && i < pages_->count(); ++i)
      if (pages_->widget(i)->isAncestorOf(list))
        caption = pages_->tabText(i);
    auto doc = toolBar_->GetSettingsXMLObject(false, true);
    QorXmlNode* element = doc ? QorToolBarDoc::FindElement(*doc, caption) : nullptr;
    // The order is copied into the document while the view still exists.
    if (element)
      QorToolBarDoc::SetItems(*element, pageItems(list));
    // Cleared before saving, so the page no longer counts as unlocked during the save.
    list->setProperty(kUnlocked, false);
    // The rebuild after storing frees the page and its list.
    QPointer<TQorToolBar> bar = toolBar_;
    QPointer<QAbstractItemView> target = list;
    bar->SaveSettingsByXMLObject(std::move(doc), element != nullptr, busyCursor, false);
    // The tool bar may be gone after the save. The view usually is when pages were rebuilt, and
    // then target.data() is null.
    if (bar)
      bar->postLocked(target.data());
    return;
  }
  toolBar_->LockUnlockedToolBarsOrPages(true);
  toolBar_->setRememberedName(QString());
  // The drop is handled here (moveItem), not by the view's own move.
  list->setDragDropMode(QAbstractItemView::DragDrop);
  list->setDragEnabled(true);
  list->viewport()->setAcceptDrops(true);
  // A page with the logo behind it already has this filter. Qt moves a filter that is installed
  // again instead of adding it twice, so events still arrive once.
  list->viewport()->installEventFilter(this);
  list->setProperty(kUnlocked, true);
  toolBar_->postUnlocked(list);
}

void TQorDesktop::RePaintListView()
{
  // An item view draws on its viewport, so that is the widget to update.
  if (QAbstractItemView* list = activeList())
    list->viewport()->update();
}

bool TQorDesktop::LoadFromDataSet(QImage& image, TColor& color) const
{
  QByteArray jpeg;
  std::int32_t c = clBtnFace;
  // On failure both output parameters keep their values, and the callers supply the defaults.
  if (!LoadDesktopLogo(GetOperatorID(), jpeg, c))
    return false;
  // Empty data means a colour stored without a logo, which still counts as success. Data that is
  // not a JPEG also ends as a null image.
  image = jpeg.isEmpty() ? QImage() : QImage::fromData(jpeg, "JPEG");
  color = c;
  return true;
}

void TQorDesktop::SaveToDataSet(const QImage& picture, TColor color) const
{
  SaveDesktopLogo(GetOperatorID(), picture, color);
}

void TQorDesktop::RefreshDesktop(int operatorID, int packetID)
{
  operatorID_ = operatorID;
  packetID_ = packetID;
  TColor color = clBtnFace;
  if (!LoadFromDataSet(logo_, color)) {
    // Drops the previous look, so that an operator without stored settings does not inherit
    // another's logo or colour.
    logo_ = QImage();
    color = clBtnFace;
  }
  QPalette pal = palette();
  pal.setColor(QPalette::Window, TColorToQColor(color));
  setPalette(pal);
  showLogo();
}

// Starts from the stored look, not from logo_, and changes just the stored values. After true the
// caller has to run RefreshDesktop for the new look to appear.
bool TQorDesktop::EditDesktop(int operatorID, int packetID)
{
  operatorID_ = operatorID;
  packetID_ = packetID;
  TQorDesktopSet dialog(QApplication::activeWindow());
  QImage picture;
  TColor color = clBtnFace;
  if (LoadFromDataSet(picture, color))
    dialog.setColor(color);
  dialog.setPicture(picture);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  SaveToDataSet(dialog.picture(), dialog.color());
  return true;
}

void TQorDesktop::showLogo()
{
  if (logo_.isNull()) {
    logoLabel_->clear();
    return;
  }
  // Scaled from the full logo each time, so repeated resizing does not wear down its quality. The
  // lower bound of 1 by 1 avoids scaling to an empty size.
  logoLabel_->setPixmap(QPixmap::fromImage(logo_).scaled(logoLabel_->size().expandedTo(QSize(1, 1)),
                                                          Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TQorDesktop::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // With pages the label is hidden, and RefreshDesks rescales the logo before showing it again.
  if (!pages_)
    showLogo();
}

// Gives the rectangle the logo covers: mode 0 fits it whole with its proportions, 1 and 3 take the
// full area, 2 keeps its own size. An empty picture or area, or another mode, gives an empty
// rectangle, and nothing is painted.
QRect TQorDesktop::PictureRect(const QSize& area, const QSize& picture, int mode)
{
  if (picture.isEmpty() || area.isEmpty())
    return QRect();
  switch (mode) {
  case 0: {
    // Width-bound when the area is relatively narrower than the picture.
    const qint64 lhs = qint64(area.width()) * picture.height();
    // Comparing cross products avoids rounding, and qint64 keeps them from overflowing. An area of
    // 400 by 300 and a picture of 200 by 100 give 40000 against 60000, so the width decides:
    // height 100 * 400 / 200 = 200, top (300 - 200) / 2 = 50.
    const qint64 rhs = qint64(area.height()) * picture.width();
    if (lhs < rhs) {
      const int h = int(qint64(picture.height()) * area.width() / picture.width());
      return QRect(0, (area.height() - h) / 2, area.width(), h);
    }
    // The height decides here: an area of 400 by 100 and a picture of 100 by 100 give a width of
    // 100 and a left edge of 150.
    if (lhs > rhs) {
      const int w = int(qint64(picture.width()) * area.height() / picture.height());
      return QRect((area.width() - w) / 2, 0, w, area.height());
    }
    return QRect(QPoint(0, 0), area);
  }
  case 1:
  case 3:
    return QRect(QPoint(0, 0), area);
  case 2:
    // A picture larger than the area starts at 0 instead of a negative offset, so it is cut at the
    // right and the bottom.
    return QRect(QPoint(qMax(0, (area.width() - picture.width()) / 2), qMax(0, (area.height() - picture.height()) / 2)),
                 picture);
  default:
    return QRect();
  }
}

bool TQorDesktop::eventFilter(QObject* watched, QEvent* event)
{
  const auto* viewport = qobject_cast<QWidget*>(watched);
  // The filter sits on viewports, so the view is the watched widget's parent; for other objects
  // view is null.
  auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
  if (view && isUnlocked(view) &&
      (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
    // Drag enter and drag move events derive from QDropEvent in Qt, so the cast holds for each
    // type tested above.
    auto* drop = static_cast<QDropEvent*>(event);
    // Items may be moved within their own page; drags from elsewhere are refused.
    if (drop->source() != view) {
      drop->ignore();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      const int from = view->currentIndex().row();
      // Below the items indexAt is invalid and its row is -1, which moveItem takes as "to the
      // end".
      const int to = view->indexAt(drop->position().toPoint()).row();
      if (from >= 0 && to != from)
        moveItem(view, from, to);
      // moveItem has already rebuilt the rows. If the drag ended as a move, the source view would
      // remove the dragged row afterwards.
      drop->setDropAction(Qt::IgnoreAction);
    }
    drop->accept();
    return true;
  }
  if (event->type() == QEvent::Paint && !logo_.isNull()) {
    // Validity is tested, not the value, because mode 0 is a real mode and an unset property would
    // also convert to 0.
    if (view && view->property(kPicType).isValid()) {
      const int mode = view->property(kPicType).toInt();
      const QRect r = PictureRect(view->viewport()->size(), logo_.size(), mode);
      if (!r.isEmpty()) {
        QPainter p(view->viewport());
        const QPixmap pm = QPixmap::fromImage(logo_);
        // Mode 3 repeats the picture over the area and 2 draws it unscaled; modes 0 and 1 stretch
        // it to the rectangle.
        if (mode == 3)
          p.drawTiledPixmap(r, pm);
        else if (mode == 2)
          p.drawPixmap(r.topLeft(), pm);
        else
          p.drawPixmap(r, pm);
      }
    }
  }
  // The paint event goes on to the view after the logo is drawn, so the items appear on top of it.
  return QWidget::eventFilter(watched, event);
}
