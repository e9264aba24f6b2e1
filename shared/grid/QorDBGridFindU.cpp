/*
 * Shows a floating search window over a grid and carries the search text and options from one
 * opening to the next. The F3 hook builds a form that deletes itself on closing, binds it to the
 * grid, places it and loads the settings kept in the grid's TQorFind child; closeEvent writes them
 * back. The settings outlive the form because they belong to the grid. Losing activation also
 * closes the form, but that is decided one event-loop turn later and put off while a search runs.
 */
#include "QorDBGridFindU.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TQorFind::TQorFind(TQorDBGrid* grid) : QObject(grid) { setObjectName(QStringLiteral("QorFind")); }

TQorFind* TQorFind::Of(TQorDBGrid* grid)
{
  // The object name given in the constructor is the key of this lookup; if the two differed, each
  // call would make a new, empty settings object.
  if (auto* f = grid->findChild<TQorFind*>(QStringLiteral("QorFind"), Qt::FindDirectChildrenOnly))
    return f;
  return new TQorFind(grid);
}

TQorDBGridFind::TQorDBGridFind(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Търсене"));
  resize(326, 80);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Panel);
  frame->setFrameShadow(QFrame::Raised);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  auto* col = new QVBoxLayout(frame);
  FindFirstNext1 = new TFindFirstNext(frame);
  FindFirstNext1->setObjectName(QStringLiteral("FindFirstNext1"));
  FindFirstNext1->SetShowPopup(false);
  FindFirstNext1->SetFlatButtons(false);
  FindFirstNext1->StayOnFocus = true;
  // The panel's search events go on to the grid's events of the same names.
  FindFirstNext1->BeforeStartSearch = [this](TFindFirstNext& panel) {
    searching_ = true;
    if (grid_ && grid_->BeforeStartSearch)
      grid_->BeforeStartSearch(panel);
  };
  FindFirstNext1->AfterEndSearch = [this](TFindFirstNext& panel) {
    searching_ = false;
    if (grid_ && grid_->AfterEndSearch)
      grid_->AfterEndSearch(panel);
    // A deactivation during the search only set this flag. The close is queued because the panel
    // is still inside the call to this handler, and deactivated() then checks again whether the
    // form has become active.
    if (closeAfterSearch_) {
      closeAfterSearch_ = false;
      QTimer::singleShot(0, this, [this] { deactivated(); });
    }
  };
  col->addWidget(FindFirstNext1);
  auto* buttons = new QHBoxLayout;
  btnSettings = new QPushButton(QStringLiteral("Настройки (F12)"), frame);
  btnExit = new QPushButton(QStringLiteral("Изход (Esc)"), frame);
  buttons->addWidget(btnSettings);
  buttons->addWidget(btnExit);
  col->addLayout(buttons);
  connect(btnSettings, &QPushButton::clicked, this, [this] { FindFirstNext1->ShowFNOptions(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { closeToGrid(); });
  FindFirstNext1->Edit->installEventFilter(this);
  // The frame fills the whole form, so presses meant for dragging land on it and are picked up
  // through the filter.
  frame->installEventFilter(this);
}

TQorDBGridFind::~TQorDBGridFind()
{
  // Covers a form destroyed without a close event; a grid that is already gone reads as null here.
  if (grid_)
    grid_->FindWindowOpen = false;
}

void TQorDBGridFind::SetGrid(TQorDBGrid* grid)
{
  grid_ = grid;
  FindFirstNext1->SetDbGrid(grid);
}

void TQorDBGridFind::InitializeFN()
{
  // Without a grid the panel keeps its own values, so SetGrid has to come first.
  if (!grid_)
    return;
  const TQorFind* f = TQorFind::Of(grid_);
  FindFirstNext1->SetEditText(f->Text);
  FindFirstNext1->KindFind = f->Options.KindFind;
  FindFirstNext1->StringKindFind = f->Options.StringKindFind;
  FindFirstNext1->CaseSensitive = f->Options.CaseSensitive;
}

void TQorDBGridFind::SetPlace(const QRect& area)
{
  if (!grid_)
    return;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QPoint corner = grid_->mapToGlobal(QPoint(grid_->width(), grid_->height()));
  QRect r(QPoint(0, 0), size());
  // With a 16 pixel scroll bar and the grid's corner at (800, 600), the form's bottom right goes
  // to (774, 574).
  r.moveBottomRight(corner - QPoint(10 + bar, 10 + bar));
  if (r.bottom() > area.bottom())
    r.moveBottom(area.bottom());
  if (r.right() > area.right())
    r.moveRight(area.right());
  // Checked after the right edge, so a form wider than the area keeps its left side visible.
  if (r.left() < area.left())
    r.moveLeft(area.left());
  move(r.topLeft());
}

void TQorDBGridFind::closeToGrid()
{
  // The guarded copy is tested after close(), so a grid destroyed meanwhile is not touched.
  QPointer<TQorDBGrid> g = grid_;
  close();
  if (g)
    g->setFocus();
}

void TQorDBGridFind::closeEvent(QCloseEvent* e)
{
  // Only the first close event stores the settings; a repeated one changes nothing.
  if (grid_ && !stored_) {
    stored_ = true;
    TQorFind* f = TQorFind::Of(grid_);
    f->Text = FindFirstNext1->GetEditText();
    f->Options = {FindFirstNext1->KindFind, FindFirstNext1->StringKindFind, FindFirstNext1->CaseSensitive};
    grid_->FindWindowOpen = false;
  }
  QWidget::closeEvent(e);
}

bool TQorDBGridFind::event(QEvent* e)
{
  // Losing activation closes, looked at once the new active window is known.
  if (e->type() == QEvent::WindowDeactivate && isVisible())
    QTimer::singleShot(0, this, [this] { deactivated(); });
  return QWidget::event(e);
}

bool TQorDBGridFind::ownsActiveWindow() const
{
  // Climbing the parents makes a dialog opened from the form count as the form itself. A null
  // window just skips the inner loop.
  for (QWidget* w : {QApplication::activeWindow(), QApplication::activeModalWidget()})
    for (; w; w = w->parentWidget())
      if (w == this)
        return true;
  return false;
}

void TQorDBGridFind::deactivated()
{
  // The options dialog runs inside the form's handlers and a search (with
  // its not-found message) inside its panel's: neither may lose the form
  // under it, so the form stays while one of them is active or running.
  if (!isVisible() || ownsActiveWindow())
    return;
  if (searching_) {
    closeAfterSearch_ = true;
    return;
  }
  close();
}

bool TQorDBGridFind::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FindFirstNext1->Edit && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    closeToGrid();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton)
      grab_ = m->globalPosition().toPoint() - pos();
    else if (event->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton))
      move(m->globalPosition().toPoint() - grab_); // the grabbed point stays under the cursor
  }
  return QWidget::eventFilter(watched, event);
}

void TQorDBGridFind::mousePressEvent(QMouseEvent* e)
{
  // The offset of the cursor inside the form: a press at (500, 300) on a form at (450, 280) gives
  // (50, 20), and a move to (510, 310) then puts the form at (460, 290).
  if (e->button() == Qt::LeftButton)
    grab_ = e->globalPosition().toPoint() - pos();
}

void TQorDBGridFind::mouseMoveEvent(QMouseEvent* e)
{
  if (e->buttons() & Qt::LeftButton)
    move(e->globalPosition().toPoint() - grab_);
}

void InstallQorDBGridFind(TQorDBGrid* grid)
{
  grid->SetCommandHook(gcF3, [](TQorDBGrid& g) {
    auto* form = new TQorDBGridFind(&g);
    // The grid is bound first because SetPlace and InitializeFN return at once without one.
    form->SetGrid(&g);
    const QRect area = g.screen() ? g.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    form->SetPlace(area);
    form->InitializeFN();
    g.FindWindowOpen = true;
    form->show();
    // Placed again because showing can let the layout change the size from which the position is
    // worked out.
    form->SetPlace(area);
    form->FindFirstNext1->Edit->setFocus();
  });
}
