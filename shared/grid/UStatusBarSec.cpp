/*
 * Runs a status bar in one of two modes: two text panels for a data source, or panels, a navigator
 * and user buttons for a TQorDBGrid. Data events arrive through hook_ and end in a rewrite of the
 * texts. In grid mode the room left of the navigator picks look_, either 1 with a separate
 * current-record panel or 2 with panel 0 alone, and texts, layout and button positions follow it.
 * User buttons mirror the grid's StatusBarButtons string: an edit changes the string, calls
 * SettingsModified and lets RefreshStatusBarButtons rebuild the widgets.
 */
#include "UStatusBarSec.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "SqlDataSet.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

namespace Internal::UStatusBarSecImpl {

// Leading blanks that push the text of panel 0 clear of the menu button, which lies over the
// panel's left end.
const QString seven = QStringLiteral("       ");
const char* const buttonMime = "application/x-harvane-statusbar-button";

// Panel 0 of the grid bar: plain text, or the owner-drawn filter indicator.
class CountPanel : public QLabel {
public:
  explicit CountPanel(QWidget* parent) : QLabel(parent) {}
  bool ownerDrawn = false;

protected:
  void paintEvent(QPaintEvent* e) override
  {
    if (!ownerDrawn) {
      QLabel::paintEvent(e);
      return;
    }
    QPainter p(this);
    QFont f = parentWidget()->font(); // the bar's font
    f.setPointSize(10);
    p.setFont(f);
    p.setPen(Qt::red);
    const int barHeight = parentWidget()->height();
    const int top = IsXPStyle ? (barHeight - 16) / 2 : (barHeight - 14) / 2;
    // Starts at 23, right of the menu button, which covers 1 to 20. top is measured in the bar, so
    // y() is taken off to get the panel's own coordinate.
    p.drawText(QRect(23, top - y(), width() - 23, 16), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Наложен филтър"));
  }
};

QIcon menuPicture()
{
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(40, 40, 40));
  for (int y : {3, 7, 11})
    p.drawLine(3, y, 12, y);
  return QIcon(pm);
}

bool isDetailTable(const DataSet* ds)
{
  // True for a table bound to a master, if it is one of these two kinds. The grid texts then leave
  // out the record number.
  return ds->master() && (dynamic_cast<const SqlTableDataSet*>(ds) || dynamic_cast<const MemDataSet*>(ds));
}

} // namespace Internal::UStatusBarSecImpl

using namespace Internal::UStatusBarSecImpl;

class TUStatusBarSec::GridLink {
public:
  // Becomes null by itself when the grid is destroyed, which is why the methods test it before
  // use.
  QPointer<TQorDBGrid> grid;
  // Total width of the user buttons, 21 pixels each; it decides the look and how far left the
  // navigator may go.
  int buttonsWidth = 0;
};

// ---- user buttons ----

TStatusBarButton::TStatusBarButton(TUStatusBarSec* bar, QAction* item, int entryIndex)
    : QToolButton(bar), bar_(bar), item_(item), entry_(entryIndex)
{
  setAutoRaise(true);
  setAcceptDrops(true);
  setToolTip(item->text());
  if (!item->icon().isNull()) {
    setIcon(item->icon());
  } else {
    setText(QStringLiteral("->"));
    QFont f = font();
    f.setBold(true);
    f.setPointSize(10);
    setFont(f);
  }
  connect(this, &QToolButton::clicked, this, [this] { bar_->ClickStatusBarButton(this); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QMenu menu;
    QAction* remove = menu.addAction(QStringLiteral("Премахване"));
    // The menu runs its own event loop, during which a rebuild can delete this button; the guarded
    // pointer then turns the removal into nothing.
    QPointer<TStatusBarButton> self = this;
    connect(remove, &QAction::triggered, bar_, [this, self] {
      if (self)
        bar_->RemoveStatusBarButton(self);
    });
    menu.exec(mapToGlobal(pos));
  });
}

void TStatusBarButton::mousePressEvent(QMouseEvent* e)
{
  // The press point is kept as a property; mouseMoveEvent measures the distance from it, and an
  // invalid value means no drag can start.
  if (e->button() == Qt::LeftButton)
    setProperty("dragStart", e->position().toPoint());
  QToolButton::mousePressEvent(e);
}

void TStatusBarButton::mouseMoveEvent(QMouseEvent* e)
{
  const QVariant start = property("dragStart");
  if ((e->buttons() & Qt::LeftButton) && start.isValid()) {
    const QPoint d = e->position().toPoint() - start.toPoint();
    // Five pixels along either axis start a drag: a move of (3, 4) is still a click, (5, 0) is
    // not.
    if (std::abs(d.x()) >= 5 || std::abs(d.y()) >= 5) {
      // Cleared so that the same press cannot start a second drag.
      setProperty("dragStart", QVariant());
      // While this is set, ClickStatusBarButton ignores clicks.
      bar_->SetDragging(true);
      setDown(false);
      auto* drag = new QDrag(this);
      auto* mime = new QMimeData;
      // The payload is the index in the grid's entry list, not the place on the bar; entries
      // without a visible item get no button, so the two can differ.
      mime->setData(QString::fromLatin1(buttonMime), QByteArray::number(entry_));
      drag->setMimeData(mime);
      // exec runs until the drop, and bar or button may be gone by then; afterwards only this
      // guarded local is used.
      QPointer<TUStatusBarSec> bar = bar_;
      drag->exec(Qt::MoveAction);
      if (bar)
        bar->SetDragging(false);
      return;
    }
  }
  QToolButton::mouseMoveEvent(e);
}

void TStatusBarButton::mouseReleaseEvent(QMouseEvent* e)
{
  setProperty("dragStart", QVariant());
  QToolButton::mouseReleaseEvent(e);
}

void TStatusBarButton::dragEnterEvent(QDragEnterEvent* e)
{
  // source() is null for a drag from another application, so the cast also refuses those.
  if (e->mimeData()->hasFormat(QString::fromLatin1(buttonMime)) && qobject_cast<TStatusBarButton*>(e->source()))
    e->acceptProposedAction();
}

void TStatusBarButton::dropEvent(QDropEvent* e)
{
  const int from = e->mimeData()->data(QString::fromLatin1(buttonMime)).toInt();
  e->acceptProposedAction();
  QPointer<TUStatusBarSec> bar = bar_;
  // Copied now, because this button may no longer exist when the queued call runs.
  const int to = entry_;
  // The buttons are rebuilt after the drop has finished.
  QMetaObject::invokeMethod(
      bar_,
      [bar, from, to] {
        if (bar)
          bar->MoveStatusBarButton(from, to);
      },
      Qt::QueuedConnection);
}

// ---- the bar ----

TUStatusBarSec::TUStatusBarSec(QWidget* parent, Mode mode)
    : QStatusBar(parent), mode_(mode), grid_(std::make_unique<GridLink>())
{
  setSizeGripEnabled(false);
  if (mode_ == DataSourceMode) {
    // Only the two text panels are made here; the grid panels wait for addPanels, when a grid is
    // attached.
    for (int i = 0; i < 2; ++i) {
      panels_[i] = new QLabel(this);
      panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
      panels_[i]->setMinimumWidth(125); // widens for a longer text rather than cutting it
      addWidget(panels_[i]);
    }
    return;
  }
  SetBarHeight(20);
}

TUStatusBarSec::~TUStatusBarSec()
{
  hook_.Release();
  // The grid is told only if it still refers to this bar; it may have been given another one.
  if (grid_ && grid_->grid && grid_->grid->StatusBar() == this)
    grid_->grid->SetStatusBar(nullptr);
}

void TUStatusBarSec::SetDataSource(DataSource* source)
{
  hook_.Hook(this, source, [this] { UpdateStatusBar(); });
  UpdateStatusBar();
}

// A panel that has not been created yet, as in grid mode before the first grid, reads as empty.
QString TUStatusBarSec::PanelText(int index) const { return panels_[index] ? panels_[index]->text() : QString(); }

void TUStatusBarSec::UpdateStatusBar()
{
  if (mode_ == GridMode) {
    updateGridTexts();
    return;
  }
  const DataSet* ds = hook_.Source() ? hook_.Source()->dataSet() : nullptr;
  QString count = panels_[0]->text();
  QString current = panels_[1]->text();
  // UpdateCountPanels would keep the old texts for an inactive data set; this bar clears them
  // instead.
  if (!ds || !ds->active()) {
    count.clear();
    current.clear();
  } else {
    UpdateCountPanels(ds, RecordCountText, RecordCurrentText, count, current);
  }
  panels_[0]->setText(count);
  panels_[1]->setText(current);
}

// ---- grid mode: binding ----

TQorDBGrid* TUStatusBarSec::QorDBGrid() const { return grid_->grid; }

void TUStatusBarSec::ForgetGrid()
{
  // Lets go of the grid, its data source and the navigator's source without calling the grid.
  grid_->grid = nullptr;
  hook_.Release();
  if (navigator_)
    navigator_->SetDataSource(nullptr);
}

void TUStatusBarSec::SetQorDBGrid(TQorDBGrid* grid)
{
  if (grid == grid_->grid)
    return;
  TQorDBGrid* old = grid_->grid;
  // Cleared before the old grid is told, so that anything it calls back finds the bar already
  // detached.
  grid_->grid = nullptr;
  if (old && old->StatusBar() == this)
    old->SetStatusBar(nullptr);
  grid_->grid = grid;
  // Detaching also deletes the user buttons and blanks the texts, since both come from the grid.
  if (!grid) {
    hook_.Release();
    if (navigator_)
      navigator_->SetDataSource(nullptr);
    RefreshStatusBarButtons();
    updateGridTexts();
    return;
  }
  grid->SetStatusBar(this);
  // Must come before RefreshDataSource: without panels updateGridTexts returns at once and the
  // first texts would be missing.
  addPanels();
  RefreshDataSource();
  // Made once and kept for later grids; the click looks the grid up when it happens.
  if (!menuButton_) {
    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("MenuButton"));
    menuButton_->setAutoRaise(true);
    menuButton_->setToolTip(QStringLiteral("Грид - меню"));
    menuButton_->setIcon(menuPicture());
    menuButton_->setFixedSize(20, 18);
    connect(menuButton_, &QToolButton::clicked, this, [this] {
      if (grid_->grid)
        grid_->grid->OpenGridMenu(QCursor::pos());
    });
  }
  SetDBNavigReadOnly(grid->ReadOnly());
  RefreshStatusBarButtons();
  layoutGridMode();
}

void TUStatusBarSec::addPanels()
{
  if (panels_[0])
    return;
  panels_[0] = new CountPanel(this);
  panels_[1] = new QLabel(this);
  panels_[2] = new QLabel(this);
  for (int i = 0; i < 3; ++i) {
    panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    panels_[i]->setFrameShape(QFrame::StyledPanel);
    panels_[i]->setFrameShadow(QFrame::Sunken);
    // Mouse events pass through to the bar, so a right click on a panel opens the bar's menu.
    // lower() keeps the panels beneath the buttons and the navigator.
    panels_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    panels_[i]->lower();
  }
}

void TUStatusBarSec::RefreshAll()
{
  RefreshDataSource();
  RefreshDBNavigator();
}

void TUStatusBarSec::RefreshDataSource()
{
  DataSource* src = grid_->grid ? grid_->grid->GetDataSource() : nullptr;
  // Two callbacks: state changes go to gridStateChanged, which also informs the grid, and other
  // changes only redraw the texts.
  hook_.Hook(
      this, src, [this] { updateGridTexts(); }, [this] { gridStateChanged(); });
  if (navigator_)
    navigator_->SetDataSource(src);
  updateGridTexts();
}

void TUStatusBarSec::gridStateChanged()
{
  const DataSource* src = hook_.Source();
  const DataSet* ds = src ? src->dataSet() : nullptr;
  if (!ds || !ds->active()) {
    updateGridTexts();
    return;
  }
  // The state texts follow with the data change; the grid learns the edit.
  if (grid_->grid && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)) {
    grid_->grid->LastEditState = ds->state();
    if (ds->state() == DataSetState::Edit) {
      const Field* id = ds->findField(QStringLiteral("ID"));
      // Only a whole-number "ID" is remembered, and only for an edit; an insert leaves
      // LastEditedID as it was.
      if (id && (id->dataType() == FieldType::Integer || id->dataType() == FieldType::AutoInc ||
                 id->dataType() == FieldType::SmallInt || id->dataType() == FieldType::LargeInt))
        grid_->grid->LastEditedID = id->value();
    }
  }
  updateGridTexts();
}

bool TUStatusBarSec::FilterIndicatorShown() const
{
  return panels_[0] && static_cast<CountPanel*>(panels_[0])->ownerDrawn;
}

void TUStatusBarSec::updateGridTexts()
{
  // Also keeps the cast below valid, because panel 0 is a CountPanel only in grid mode.
  if (mode_ != GridMode || !panels_[0])
    return;
  auto* p0 = static_cast<CountPanel*>(panels_[0]);
  const DataSet* ds = hook_.Source() ? hook_.Source()->dataSet() : nullptr;
  QString t0 = p0->text(), t1 = panels_[1]->text();
  bool owner = false;
  if (!ds) {
    t0.clear();
    t1.clear();
  } else if (!ds->active()) {
    t0.clear();
    t1.clear();
  } else if (look_ == 1) {
    // Look 1 has two panels: on record 3 of 12 panel 0 gets the count, 12, and panel 1 the
    // position, 3. The count is rewritten only in browse state, so it stays during an edit.
    if (ds->filtered()) {
      owner = true;
      t0.clear();
    } else if (ds->state() == DataSetState::Browse) {
      t0 = seven + RecordCountText + QLatin1Char(' ') + QString::number(ds->recordCount());
    }
    if (ds->state() == DataSetState::Edit)
      t1 = QStringLiteral("Редакция на запис");
    else if (ds->state() == DataSetState::Insert)
      t1 = QStringLiteral("Добавяне на запис");
    else if (ds->filtered() || isDetailTable(ds) || ds->recordCount() == 0)
      t1.clear();
    else
      t1 = RecordCurrentText + QLatin1Char(' ') + QString::number(ds->recNo());
  } else {
    // Look 2 has only panel 0, so the position joins the count: "3 от 12", or just "12" for a
    // detail table. Here a filter hides the edit and insert texts too.
    t1.clear();
    if (ds->filtered()) {
      owner = true;
      t0.clear();
    } else if (ds->state() == DataSetState::Edit) {
      t0 = seven + QStringLiteral("Редакция");
    } else if (ds->state() == DataSetState::Insert) {
      t0 = seven + QStringLiteral("Добавяне");
    } else if (ds->state() == DataSetState::Browse) {
      if (ds->recordCount() == 0)
        t0 = seven + QStringLiteral("0 от 0");
      else if (isDetailTable(ds))
        t0 = seven + QString::number(ds->recordCount());
      else
        t0 = seven + QString::number(ds->recNo()) + QStringLiteral(" от ") + QString::number(ds->recordCount());
    }
  }
  p0->ownerDrawn = owner;
  p0->setText(t0);
  panels_[1]->setText(t1);
  // The indicator can switch while the text stays empty, so the repaint is asked for directly.
  p0->update();
}

// ---- grid mode: layout and navigator ----

void TUStatusBarSec::SetBarHeight(int height)
{
  // Smaller requests are raised: the 20 asked for by the constructor becomes 22 when IsXPStyle is
  // off.
  const int minimum = IsXPStyle ? 20 : 22;
  setFixedHeight(std::max(height, minimum));
  layoutGridMode();
}

void TUStatusBarSec::SetShowDBNavigator(bool on)
{
  showNavigator_ = on;
  RefreshDBNavigator();
}

void TUStatusBarSec::SetDBNavigReadOnly(bool on)
{
  navReadOnly_ = on;
  RefreshDBNavigator();
}

void TUStatusBarSec::SetDBNavigEditOnly(bool on)
{
  navEditOnly_ = on;
  RefreshDBNavigator();
}

// Must agree with the set navigatorButtons returns, since layoutGridMode multiplies it by the
// button width. Read-only wins over edit-only in both.
int TUStatusBarSec::NavigatorButtonCount() const { return navReadOnly_ ? 5 : navEditOnly_ ? 8 : 10; }

unsigned TUStatusBarSec::navigatorButtons() const
{
  if (navReadOnly_)
    return TQorDBNavigator::BrowseButtons | TQorDBNavigator::ButtonBit(TQorDBNavigator::Refresh);
  if (navEditOnly_)
    return TQorDBNavigator::AllButtons & ~(TQorDBNavigator::ButtonBit(TQorDBNavigator::Insert) |
                                           TQorDBNavigator::ButtonBit(TQorDBNavigator::Delete));
  return TQorDBNavigator::AllButtons;
}

void TUStatusBarSec::ensureNavigator()
{
  // The navigator is created once, on first need, and starts hidden; RefreshDBNavigator decides
  // when it shows.
  if (navigator_)
    return;
  navigator_ = new TQorDBNavigator(this);
  navigator_->hide();
  navigator_->SetDataSource(hook_.Source());
  // A grid that cannot take the focus (an edit refusing to end) cancels the action.
  navigator_->beforeAction = [this](TQorDBNavigator::Button) {
    TQorDBGrid* grid = grid_->grid;
    if (grid) {
      grid->setFocus();
      // An inactive window cannot give the grid focus, and an open editor may hold it instead;
      // neither counts as a refusal.
      if (grid->window()->isActiveWindow() && !grid->hasFocus() && !grid->EditorOpen())
        return false;
    }
    return true;
  };
  navigator_->onInsert = [this] {
    // A handler replaces the insert completely; the data set is not touched afterwards.
    if (OnInsertBtnClickWithAbort)
      OnInsertBtnClickWithAbort(*this);
    else if (DataSet* ds = navigator_->GetDataSet())
      ds->insert();
  };
  navigator_->onDelete = [this] {
    // Deletion goes through the grid rather than straight to the data set.
    if (grid_->grid)
      grid_->grid->Delete();
  };
  navigator_->onRefresh = [this] {
    if (OnRefreshBtnClick) {
      OnRefreshBtnClick(*this);
      return;
    }
    if (!dynamic_cast<SqlDataSet*>(navigator_->GetDataSet()))
      return;
    TQorDBNavigator::RefreshSqlDataSet(navigator_->GetDataSet());
    // Applies the grid's sort once the refresh has run.
    if (grid_->grid)
      grid_->grid->ApplySort();
  };
}

void TUStatusBarSec::RefreshDBNavigator()
{
  if (mode_ != GridMode)
    return;
  if (!showNavigator_) {
    if (navigator_)
      navigator_->hide();
    layoutGridMode();
    return;
  }
  ensureNavigator();
  navigator_->show();
  layoutGridMode();
}

void TUStatusBarSec::NavigatorAction(int index)
{
  // Creates the navigator if needed, so an action works even while the navigator is not shown.
  ensureNavigator();
  navigator_->DoAction(TQorDBNavigator::Button(index));
}

void TUStatusBarSec::checkForLook(int navigatorLeft)
{
  int newLook = 1;
  // 273 is the width of panels 0 and 1, 145 + 128. A bar 600 wide and 20 high with ten navigator
  // buttons puts the navigator at 398: five user buttons need 378 and keep look 1, six need 399
  // and switch to look 2.
  if (navigatorLeft <= grid_->buttonsWidth + 273)
    newLook = 2;
  if (newLook != look_) {
    // Stored before the two calls, because both read look_: the texts for their wording, the
    // buttons for their left edge.
    look_ = newLook;
    updateGridTexts();
    RefreshStatusBarButtons();
  }
}

void TUStatusBarSec::layoutGridMode()
{
  if (mode_ != GridMode)
    return;
  const int h = height();
  if (navigator_ && showNavigator_) {
    const int count = NavigatorButtonCount();
    const int top = IsXPStyle ? 1 : 3;
    const int nh = IsXPStyle ? h - 1 : h - 4;
    navigator_->SetVisibleButtons(navigatorButtons());
    navigator_->SetButtonSize(QSize(h, nh));
    // Navigator buttons are as wide as the bar is high, and the row is set against the right edge
    // with 2 pixels to spare.
    int left = width() - h * count - 2;
    if (isSizeGripEnabled() && parentWidget() && parentWidget()->isWindow())
      left -= 12;
    checkForLook(left);
    // In look 2 the navigator stops at the end of the user buttons. On a narrow bar its right end
    // is then cut off instead of covering them.
    if (look_ == 2)
      left = std::max(left, grid_->buttonsWidth + 146);
    navigator_->setGeometry(left, top, h * count, nh);
  }
  if (panels_[0]) {
    // In look 2 panel 1 has no width and is hidden, and panel 2 takes up the rest of the bar.
    const int w1 = look_ == 1 ? 128 : 0;
    panels_[0]->setGeometry(0, 0, 145, h);
    panels_[1]->setGeometry(145, 0, w1, h);
    panels_[1]->setVisible(w1 > 0);
    panels_[2]->setGeometry(145 + w1, 0, std::max(0, width() - 145 - w1), h);
  }
  if (menuButton_)
    menuButton_->move(1, (h - menuButton_->height()) / 2 + (IsXPStyle ? 0 : 1));
  // Only the height is centred again; the horizontal places are set by RefreshStatusBarButtons.
  for (TStatusBarButton* b : UserButtons())
    b->move(b->x(), (h - b->height()) / 2 + (IsXPStyle ? 0 : 1));
}

void TUStatusBarSec::resizeEvent(QResizeEvent* e)
{
  QStatusBar::resizeEvent(e);
  layoutGridMode();
}

void TUStatusBarSec::GridReadOnlyChanged()
{
  if (grid_->grid)
    SetDBNavigReadOnly(grid_->grid->ReadOnly());
  // The buttons are rebuilt as well, so a menu item that is now hidden or shown is taken into
  // account.
  RefreshStatusBarButtons();
}

// ---- grid mode: user buttons ----

QStringList TUStatusBarSec::entries(const QString& list)
{
  // Blank parts are dropped, including the one after the closing semicolon: "16; ;AddIn3;" gives
  // "16" and "AddIn3". Drag indexes count in this cleaned list.
  QStringList out;
  for (const QString& e : list.split(QLatin1Char(';')))
    if (!e.trimmed().isEmpty())
      out << e.trimmed();
  return out;
}

QList<TStatusBarButton*> TUStatusBarSec::UserButtons() const
{
  // The widget tree is the only list of buttons, so deleting one leaves nothing else to update.
  return findChildren<TStatusBarButton*>(QString(), Qt::FindDirectChildrenOnly);
}

QAction* TUStatusBarSec::findItemForEntry(const QString& entry) const
{
  TQorDBGrid* grid = grid_->grid;
  if (!grid)
    return nullptr;
  bool ok = false;
  const int number = entry.toInt(&ok);
  // A positive number names a menu item by its shortcut number; the other entries are found by
  // Tag.
  if (ok && number > 0)
    return grid->FindItemByShortCut(number);
  const bool addIn = entry.startsWith(QStringLiteral("AddIn"));
  const bool blank = entry.startsWith(QStringLiteral("Blank"));
  if (!addIn && !blank)
    return nullptr;
  // Both prefixes are five letters long, so the number starts at position 5 either way.
  const int tag = entry.mid(5).toInt(&ok);
  if (!ok)
    return nullptr;
  // "AddIn3" needs an item without a shortcut, with Tag 3 and a name starting with "NAddIn";
  // "Blank3" needs the same Tag without that name.
  const auto matches = [&](QAction* a) {
    return !a->isSeparator() && a->property("ShortCut").toInt() == 0 && a->property("Tag").toInt() == tag &&
           a->objectName().startsWith(QStringLiteral("NAddIn")) == addIn;
  };
  // A match in the top menu is returned at once, even after one was found in a submenu; among
  // submenu matches the last wins. Only one level of submenus is searched.
  QAction* lastSub = nullptr;
  for (QAction* top : grid->GridPopupMenu()->actions()) {
    if (matches(top))
      return top;
    if (top->property("ShortCut").toInt() != 0 || !top->menu())
      continue;
    for (QAction* sub : top->menu()->actions())
      if (matches(sub))
        lastSub = sub;
  }
  return lastSub;
}

void TUStatusBarSec::RefreshStatusBarButtons()
{
  // Deletes at once, so code running inside a button's own event must queue this call, as
  // dropEvent and RemoveStatusBarButton do.
  for (TStatusBarButton* b : UserButtons())
    delete b;
  // Reset before the early return, so the layout reserves no room when there is no grid.
  grid_->buttonsWidth = 0;
  TQorDBGrid* grid = grid_->grid;
  if (mode_ != GridMode || !grid)
    return;
  // One pixel right of the panels: 145 + 128 + 1 in look 1, 145 + 1 in look 2.
  int left = (look_ == 1 ? 274 : 146) + (IsXPStyle ? 0 : 2);
  const QStringList list = entries(grid->StatusBarButtons);
  // Called before the lookup, so each item's visibility is read after the grid's own menu step.
  grid->FGridPopupMenuPopup();
  for (int i = 0; i < list.size(); ++i) {
    QAction* item = findItemForEntry(list[i]);
    // An entry without a visible item gets no button but stays in the string, and i still counts
    // it.
    if (!item || !item->isVisible())
      continue;
    auto* b = new TStatusBarButton(this, item, i);
    b->setObjectName(QStringLiteral("StatusBarButton_") + item->objectName());
    b->setFixedSize(20, IsXPStyle ? 20 : 18);
    b->move(left, (height() - b->height()) / 2 + (IsXPStyle ? 0 : 1));
    b->show();
    // 20 pixels for the button and 1 for the gap.
    left += 21;
    grid_->buttonsWidth += 21;
  }
}

void TUStatusBarSec::ClickStatusBarButton(TStatusBarButton* button)
{
  if (dragging_ || !grid_->grid)
    return;
  grid_->grid->FGridPopupMenuPopup();
  QAction* item = button->Item();
  // A disabled item gives a message, since the bar button itself does not look disabled.
  if (item->isEnabled())
    item->trigger();
  else
    ShowErrorMsg(QStringLiteral("Функцията \"") + item->text() + QStringLiteral("\"не е активна в момента!"));
}

void TUStatusBarSec::MoveStatusBarButton(int from, int to)
{
  TQorDBGrid* grid = grid_->grid;
  if (!grid || from == to)
    return;
  QStringList list = entries(grid->StatusBarButtons);
  // The call was queued at the drop, and the list may have become shorter since.
  if (from < 0 || to < 0 || from >= list.size() || to >= list.size())
    return;
  const QString moved = list.takeAt(from);
  // takeAt moves later entries down by one, hence the correction. In A;B;C;D moving 0 to 2 gives
  // B;A;C;D and moving 3 to 1 gives A;D;B;C: the entry lands in front of its target both ways.
  list.insert(from < to ? to - 1 : to, moved);
  // The closing semicolon is put back, because AddStatusBarButton appends straight to the string.
  grid->StatusBarButtons = list.join(QLatin1Char(';')) + QLatin1Char(';');
  grid->SettingsModified();
  RefreshStatusBarButtons();
}

void TUStatusBarSec::AddStatusBarButton(QAction* copy)
{
  TQorDBGrid* grid = grid_->grid;
  if (!grid)
    return;
  // copyMenu stores a shortcut number as it is and an item's own Tag negated. So 16 becomes the
  // entry "16" and -3 becomes "Blank3" or "AddIn3", the forms findItemForEntry reads.
  const int tag = copy->property("Tag").toInt();
  QString entry;
  if (copy->objectName().startsWith(QStringLiteral("NAddIn")))
    entry = QStringLiteral("AddIn") + QString::number(-tag);
  else if (tag < 0)
    entry = QStringLiteral("Blank") + QString::number(-tag);
  else
    entry = QString::number(tag);
  // Entries are compared whole ("16;" is not inside "116;").
  if (entries(grid->StatusBarButtons).contains(entry)) {
    ShowErrorMsg(QStringLiteral("Бутонът \"") + copy->text() + QStringLiteral("\" вече съществува в статус бара!"));
    return;
  }
  grid->StatusBarButtons += entry + QLatin1Char(';');
  grid->SettingsModified();
  RefreshStatusBarButtons();
  // The extra button widens the row, which may switch the look or move the navigator.
  layoutGridMode();
}

void TUStatusBarSec::RemoveStatusBarButton(TStatusBarButton* button)
{
  TQorDBGrid* grid = grid_->grid;
  if (!grid || !button)
    return;
  // The entry is recognised by its item rather than by index, using the same shortcut, Tag and
  // name tests as findItemForEntry, so the two must change together.
  QAction* item = button->Item();
  const int shortCut = item->property("ShortCut").toInt();
  const int tag = item->property("Tag").toInt();
  const bool addIn = item->objectName().startsWith(QStringLiteral("NAddIn"));
  QString out;
  for (const QString& e : entries(grid->StatusBarButtons)) {
    bool ok = false;
    const int n = e.toInt(&ok);
    if (ok) {
      // An item without a shortcut matches no numeric entry.
      if (shortCut != 0 && n == shortCut)
        continue;
      out += QString::number(n) + QLatin1Char(';');
      continue;
    }
    const bool isAddIn = e.startsWith(QStringLiteral("AddIn"));
    const bool isBlank = e.startsWith(QStringLiteral("Blank"));
    // An add-in item with Tag 3 removes "AddIn3" and leaves "Blank3" in place.
    if ((isAddIn || isBlank) && shortCut == 0 && e.mid(5).toInt() == tag && isAddIn == addIn)
      continue;
    out += e + QLatin1Char(';');
  }
  grid->StatusBarButtons = out;
  grid->SettingsModified();
  // The request comes from the button's own context menu, which is still running; deleting the
  // button must wait for the event loop.
  QMetaObject::invokeMethod(this, [this] { RefreshStatusBarButtons(); }, Qt::QueuedConnection);
}

void TUStatusBarSec::CopyStatusBarButtons()
{
  if (grid_->grid)
    StatusBarButtonsCopy = grid_->grid->StatusBarButtons;
}

void TUStatusBarSec::PasteStatusBarButtonsExchange()
{
  if (!grid_->grid)
    return;
  // The whole list is replaced, order included.
  grid_->grid->StatusBarButtons = StatusBarButtonsCopy;
  grid_->grid->SettingsModified();
  RefreshStatusBarButtons();
  layoutGridMode();
}

void TUStatusBarSec::PasteStatusBarButtonsAdd()
{
  TQorDBGrid* grid = grid_->grid;
  if (!grid)
    return;
  const QStringList have = entries(grid->StatusBarButtons);
  QString list = grid->StatusBarButtons;
  // Without a closing semicolon the first pasted entry would run into the last one present.
  if (!list.isEmpty() && !list.endsWith(QLatin1Char(';')))
    list += QLatin1Char(';');
  // Present entries keep their order and new ones follow: "16;AddIn3;" with "3;16;" copied becomes
  // "16;AddIn3;3;".
  for (const QString& e : entries(StatusBarButtonsCopy))
    if (!have.contains(e))
      list += e + QLatin1Char(';');
  grid->StatusBarButtons = list;
  grid->SettingsModified();
  RefreshStatusBarButtons();
  layoutGridMode();
}

namespace Internal::UStatusBarSecImpl {

// Copies the visible items of a menu (recursively) into target; a copy of an
// item with a shortcut or a Tag above 0 adds a button when clicked.
void copyMenu(TUStatusBarSec* bar, const QMenu* source, QMenu* target)
{
  for (QAction* a : source->actions()) {
    if (!a->isVisible())
      continue;
    if (a->isSeparator()) {
      target->addSeparator();
      continue;
    }
    // A submenu is only descended into; it gets no button of its own.
    if (a->menu()) {
      QMenu* sub = target->addMenu(a->icon(), a->text());
      copyMenu(bar, a->menu(), sub);
      continue;
    }
    QAction* c = target->addAction(a->icon(), a->text());
    const int shortCut = a->property("ShortCut").toInt();
    const int tag = a->property("Tag").toInt();
    // The suffix goes at the end, so the "NAddIn" start that AddStatusBarButton tests for is kept.
    if (tag > 0 && !a->objectName().isEmpty())
      c->setObjectName(a->objectName() + QStringLiteral("_StatusBar"));
    else
      c->setObjectName(a->objectName());
    c->setShortcut(a->shortcut());
    if (shortCut != 0 || tag > 0) {
      // The sign tells the two kinds apart: above 0 is a shortcut number, below 0 the item's own
      // Tag.
      c->setProperty("Tag", shortCut != 0 ? shortCut : -tag);
      // With bar as the context object, the connection ends when the bar is destroyed.
      QObject::connect(c, &QAction::triggered, bar, [bar, c] { bar->AddStatusBarButton(c); });
    }
  }
}

} // namespace Internal::UStatusBarSecImpl

QMenu* TUStatusBarSec::BuildContextMenu()
{
  // The menu is built anew each time, so a pointer returned by an earlier call is no longer valid.
  delete contextMenu_;
  contextMenu_ = new QMenu(this);
  contextMenu_->setObjectName(QStringLiteral("StatusBarMenu"));
  TQorDBGrid* grid = grid_->grid;
  // Without a grid the menu is returned empty.
  if (!grid)
    return contextMenu_;
  // Runs before the copying, because copyMenu takes over only the items visible at that moment.
  grid->FGridPopupMenuPopup();
  QMenu* add = contextMenu_->addMenu(QStringLiteral("Добавяне на бутон"));
  add->menuAction()->setObjectName(QStringLiteral("AddButton"));
  copyMenu(this, grid->GridPopupMenu(), add);
  QAction* copy = contextMenu_->addAction(QStringLiteral("Копиране на бутони"));
  copy->setObjectName(QStringLiteral("CopyButtons"));
  connect(copy, &QAction::triggered, this, &TUStatusBarSec::CopyStatusBarButtons);
  QAction* exchange = contextMenu_->addAction(QStringLiteral("Поставяне на бутони - заместване"));
  exchange->setObjectName(QStringLiteral("PasteExchange"));
  connect(exchange, &QAction::triggered, this, &TUStatusBarSec::PasteStatusBarButtonsExchange);
  QAction* append = contextMenu_->addAction(QStringLiteral("Поставяне на бутони - допълване"));
  append->setObjectName(QStringLiteral("PasteAdd"));
  connect(append, &QAction::triggered, this, &TUStatusBarSec::PasteStatusBarButtonsAdd);
  // Pasting is offered only once a non-empty list has been copied.
  exchange->setEnabled(!StatusBarButtonsCopy.isEmpty());
  append->setEnabled(!StatusBarButtonsCopy.isEmpty());
  return contextMenu_;
}

void TUStatusBarSec::contextMenuEvent(QContextMenuEvent* e)
{
  if (mode_ != GridMode || !grid_->grid) {
    QStatusBar::contextMenuEvent(e);
    return;
  }
  // popup returns at once; the menu belongs to the bar and lives on until the next build.
  BuildContextMenu()->popup(e->globalPos());
  e->accept();
}
