/*
 * Hosts docked windows in a QMainWindow nested inside a panel and draws a grabber strip above each
 * one. DockControl wraps a control in a QDockWidget whose title bar is a Grabber, and the grabber
 * asks the manager for its geometry both to paint and to test clicks, so the drawn close button
 * and the clickable place agree. The manager reads sizes and flags from the panel at each call.
 * Layouts are saved and restored as the main window's state.
 */
#include "QorDockPanel.h"

#include "GlobalVariablesU.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace Internal::QorDockPanel {

// The grabber strip of one dock widget: paints through the manager and closes
// the dock widget when its close button is clicked.
class Grabber : public QWidget {
public:
  Grabber(TQorDockPanel* panel, QDockWidget* dock)
      : QWidget(dock)
      , panel_(panel)
      , dock_(dock)
  {
    setFixedHeight(panel->DCGrabberSize);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    panel_->DockManager()->PaintDockFrame(painter, dock_->widget(), QRect(0, 0, width(), height()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override
  {
    const TQorDockFrameGeometry g =
        panel_->DockManager()->DockFrameGeometry(QRect(0, 0, width(), height()), IsXPStyle);
    if (g.hasCloseButton && g.closeButton.contains(event->position().toPoint())) {
      dock_->close();
      return;
    }
    // QWidget ignores the event, which lets it travel on to the dock widget for dragging.
    QWidget::mouseReleaseEvent(event);
  }

private:
  TQorDockPanel* panel_;
  QDockWidget* dock_;
};

QRect fromCoords(int left, int top, int right, int bottom)
{
  // Both corners belong to the rectangle, so its width is right - left + 1.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// One raised line: highlight from (right, top) to (left, top) to (left,
// bottom), shadow on to (right, bottom) and (right, top - 1).
void drawRaisedLine(QPainter& painter, const QRect& line, const QPalette& palette)
{
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(line.right(), line.top(), line.left(), line.top());
  painter.drawLine(line.left(), line.top(), line.left(), line.bottom());
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(line.left(), line.bottom(), line.right(), line.bottom());
  painter.drawLine(line.right(), line.bottom(), line.right(), line.top() - 1);
}

} // namespace Internal::QorDockPanel

TQorDockManager::TQorDockManager(TQorDockPanel* site)
    : site_(site)
{
}

QRect TQorDockManager::AdjustDockRect(const QRect& rect) const
{
  QRect adjusted = rect;
  // setTop leaves the bottom edge in place, so the height shrinks by the grabber size.
  adjusted.setTop(rect.top() + site_->DCGrabberSize);
  return adjusted;
}

TQorDockFrameGeometry TQorDockManager::DockFrameGeometry(const QRect& r, bool themed) const
{
  using Internal::QorDockPanel::fromCoords;
  const int g = site_->DCGrabberSize;
  const int left = r.left();
  const int top = r.top();
  // One past the last column, unlike QRect::right(), which the sums below rely on.
  const int right = r.left() + r.width();
  TQorDockFrameGeometry geometry;
  geometry.themed = themed;
  int reserve = 0;
  if (site_->DCShowCloseBtn) {
    geometry.hasCloseButton = true;
    // A square of g - 1 pixels against the right edge. With g 12 and a strip 100 wide at 0, 0 it
    // covers columns 89 to 99 and rows 1 to 11; the grip then ends at column 100 - 12 - 2 = 86.
    geometry.closeButton = fromCoords(right - g + 1, top + 1, right - g + 1 + g - 2, top + 1 + g - 2);
    reserve = g;
  }
  if (themed) {
    geometry.gripper = fromCoords(left + 2, top + 1, right - reserve - 2, top + 10);
  } else {
    geometry.raisedLine1 = fromCoords(left + 2, top + 3, right - reserve - 2, top + 5);
    geometry.raisedLine2 = fromCoords(left + 2, top + 6, right - reserve - 2, top + 8);
  }
  return geometry;
}

void TQorDockManager::PaintDockFrame(QPainter& painter, QWidget* control, const QRect& r) const
{
  Q_UNUSED(control);
  const TQorDockFrameGeometry g = DockFrameGeometry(r, IsXPStyle);
  QStyle* style = site_->style();
  const QPalette& palette = site_->palette();
  if (g.hasCloseButton) {
    const QIcon icon = style->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, site_);
    icon.paint(&painter, g.closeButton);
  }
  if (g.themed) {
    QStyleOption option;
    option.initFrom(site_);
    option.rect = g.gripper;
    option.state |= QStyle::State_Horizontal;
    style->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, site_);
  } else {
    Internal::QorDockPanel::drawRaisedLine(painter, g.raisedLine1, palette);
    Internal::QorDockPanel::drawRaisedLine(painter, g.raisedLine2, palette);
  }
}

QByteArray TQorDockManager::SaveToStream() const
{
  return site_->DockTree()->saveState();
}

bool TQorDockManager::LoadFromStream(const QByteArray& stream)
{
  // restoreState matches dock widgets by object name, so the controls must be docked under the
  // same names as at saving before this is called.
  return site_->DockTree()->restoreState(stream);
}

void TQorDockManager::ResetBounds()
{
  site_->DockTree()->updateGeometry();
}

TQorDockPanel::TQorDockPanel(QWidget* parent)
    : QWidget(parent)
    , tree_(new QMainWindow(this, Qt::Widget))
    , manager_(new TQorDockManager(this))
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->setObjectName(QStringLiteral("DockTree"));
  // A main window always makes itself a window of its own: the dock tree is
  // a child of the panel, shown and laid out with it.
  tree_->setWindowFlags(Qt::Widget);
  tree_->setDockNestingEnabled(true);
  // The dock tree has no central area of its own: the docked windows fill it.
  auto* centre = new QWidget(tree_);
  // A size of zero leaves the whole area to the dock widgets.
  centre->setMaximumSize(0, 0);
  tree_->setCentralWidget(centre);
}

TQorDockPanel::~TQorDockPanel()
{
  // The manager is owned by hand; the dock tree is a child widget and goes with the QWidget
  // destructor.
  delete manager_;
}

QDockWidget* TQorDockPanel::DockControl(QWidget* control, Qt::DockWidgetArea area)
{
  auto* previous = qobject_cast<QDockWidget*>(control->parentWidget());
  const bool redocked = previous && previous->widget() == control;
  if (redocked) {
    // Must come before the delete, which would otherwise destroy the control along with its old
    // dock widget.
    control->setParent(nullptr);
    delete previous;
  }
  auto* dock = new QDockWidget(control->windowTitle(), tree_);
  // The saved layout finds the dock widget by this name, so docked controls need distinct object
  // names that stay the same between runs.
  dock->setObjectName(control->objectName() + QStringLiteral("_Dock"));
  dock->setTitleBarWidget(new Internal::QorDockPanel::Grabber(this, dock));
  dock->setWidget(control);
  // Without a grabber there is nothing to drag, so moving and floating are turned off. The close
  // button needs no feature flag, as the grabber calls close() itself.
  dock->setFeatures(DCGrabberSize > 0 ? QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                                       : QDockWidget::NoDockWidgetFeatures);
  tree_->addDockWidget(area, dock);
  // Taking the parent away hid the control, so one that was docked before has to be shown again.
  if (redocked)
    control->show();
  return dock;
}

void TQorDockPanel::SetGrabberSize(int size)
{
  // Stored first, because the grabbers read it from the panel when they repaint at the new height.
  DCGrabberSize = size;
  for (QDockWidget* dock : DockWidgets()) {
    if (QWidget* grabber = dock->titleBarWidget())
      grabber->setFixedHeight(size);
    dock->setFeatures(size > 0 ? QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                               : QDockWidget::NoDockWidgetFeatures);
  }
}

QList<QDockWidget*> TQorDockPanel::DockWidgets() const
{
  // Floating dock widgets remain children of the tree and are listed too; dock widgets nested
  // inside a docked control are not.
  return tree_->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly);
}
