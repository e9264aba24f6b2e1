/*
 * Tests a dock panel together with its manager: the geometry of the grabber above a docked
 * control, its painting, the wrapping of controls in dock widgets, and the saving and loading of a
 * layout as bytes. Options set on the panel steer the geometry its manager returns. DockControl
 * names each dock widget after the control, and the layout test builds both of its panels from the
 * same names so that the saved placement can be matched. The painting test depends on global
 * session variables and resets them before and after.
 */
#include "QorDockPanel.h"

#include "ModalDriver.h"

#include "GlobalVariablesU.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

// Both corners are inclusive in this QRect constructor: coords(99, 21, 109, 31) is 11 pixels wide
// and 11 high.
QRect coords(int l, int t, int r, int b)
{
  return QRect(QPoint(l, t), QPoint(r, b));
}

struct FrameCase {
  // Also used as the test's name suffix, so it may hold only letters, digits and underscores.
  const char* name;
  int grabber;
  bool closeButton;
  bool themed;
  // The square starts one pixel below the frame's top, and its side is the grabber size less one:
  // size 12 gives columns 99 to 109, size 20 gives 91 to 109. Gripper and lines then end 3 pixels
  // before it, at 99 - 3 = 96 and 91 - 3 = 88; without a button they end at 108.
  QRect close;   // expected close-button square (unused without one)
  // Its rows do not depend on the grabber size: 21 to 30 when themed, 23 to 25 for the first line,
  // with 12 and 20 alike.
  QRect gripper; // themed gripper or first raised line
  QRect second;  // second raised line (classic)
};

// Frame R = (10, 20) .. (110, 60): right edge 110.
const FrameCase FrameCases[] = {
    {"ClassicNoClose", 12, false, false, {}, coords(12, 23, 108, 25), coords(12, 26, 108, 28)},
    {"ThemedNoClose", 12, false, true, {}, coords(12, 21, 108, 30), {}},
    {"ClassicWithClose", 12, true, false, coords(99, 21, 109, 31), coords(12, 23, 96, 25), coords(12, 26, 96, 28)},
    {"ThemedWithClose20", 20, true, true, coords(91, 21, 109, 39), coords(12, 21, 88, 30), {}},
    {"Classic20NoClose", 20, false, false, {}, coords(12, 23, 108, 25), coords(12, 26, 108, 28)},
};

class DockFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DockFrame, GrabberGeometry)
{
  const FrameCase& c = GetParam();
  TQorDockPanel panel;
  panel.DCGrabberSize = c.grabber;
  panel.DCShowCloseBtn = c.closeButton;
  // This constructor takes width and height, so the frame covers columns 10 to 109 and 110 is the
  // first one outside it.
  const TQorDockFrameGeometry g = panel.DockManager()->DockFrameGeometry(QRect(10, 20, 100, 40), c.themed);
  EXPECT_EQ(g.hasCloseButton, c.closeButton);
  if (c.closeButton) {
    EXPECT_EQ(g.closeButton, c.close);
  }
  // The style decides which fields are meaningful: one gripper when themed, two raised lines
  // otherwise. The others are not compared.
  if (c.themed) {
    EXPECT_EQ(g.gripper, c.gripper);
  } else {
    EXPECT_EQ(g.raisedLine1, c.gripper);
    EXPECT_EQ(g.raisedLine2, c.second);
  }
  // The docked control starts the grabber's height lower.
  EXPECT_EQ(panel.DockManager()->AdjustDockRect(QRect(10, 20, 100, 40)), QRect(10, 20 + c.grabber, 100, 40 - c.grabber));
}

INSTANTIATE_TEST_SUITE_P(Cases, DockFrame, ::testing::ValuesIn(FrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QorDockPanel, DefaultsAndGrabberHeight)
{
  TQorDockPanel panel;
  EXPECT_FALSE(panel.DCShowCloseBtn);
  EXPECT_EQ(panel.DCGrabberSize, 12);
  EXPECT_TRUE(panel.DockSite);
  EXPECT_EQ(panel.DockManager()->GetQorDockSite(), &panel);
  auto* label = new QLabel(QStringLiteral("x"));
  // Must be set before DockControl, which derives the dock widget's name from it.
  label->setObjectName(QStringLiteral("lblA"));
  QDockWidget* dock = panel.DockControl(label);
  EXPECT_EQ(dock->objectName(), QStringLiteral("lblA_Dock"));
  // QDockWidget takes over its widget, so the label made without a parent is deleted along with
  // the dock.
  EXPECT_EQ(dock->widget(), label);
  ASSERT_NE(dock->titleBarWidget(), nullptr);
  EXPECT_EQ(dock->titleBarWidget()->height(), 12);
}

TEST(QorDockPanel, PaintsTheClassicLinesInTheButtonColours)
{
  ResetSessionVariables();
  // Set after the reset, which could otherwise overwrite it. False selects the two raised lines.
  IsXPStyle = false;
  TQorDockPanel panel;
  QImage image(120, 40, QImage::Format_RGB32);
  // Magenta marks the pixels that painting must leave alone.
  image.fill(Qt::magenta);
  {
    // The painter has to finish before the image is read, hence the inner block.
    QPainter painter(&image);
    panel.DockManager()->PaintDockFrame(painter, nullptr, QRect(0, 0, 100, 12));
  }
  // With the frame's top at 0 the lines cover rows 3 to 5 and 6 to 8: light at the top of each,
  // dark at the bottom. Row 10 lies below both and stays magenta.
  EXPECT_EQ(image.pixel(50, 3), panel.palette().color(QPalette::Light).rgb());
  EXPECT_EQ(image.pixel(50, 5), panel.palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(50, 6), panel.palette().color(QPalette::Light).rgb());
  EXPECT_EQ(image.pixelColor(50, 10), QColor(Qt::magenta));
  EXPECT_EQ(image.pixelColor(99, 3), QColor(Qt::magenta)) << "lines end 2 pixels before the right edge";
  ResetSessionVariables();
}

TEST(QorDockPanel, TheDockTreeIsShownInsideThePanel)
{
  QWidget form;
  auto* panel = new TQorDockPanel(&form);
  auto* label = new QLabel(QStringLiteral("a"));
  label->setObjectName(QStringLiteral("lblA"));
  panel->DockControl(label);
  panel->setGeometry(0, 0, 300, 200);
  form.resize(300, 200);
  form.show();
  // A main window is a top-level window by default even when it has a parent, so being embedded
  // has to be checked.
  EXPECT_FALSE(panel->DockTree()->isWindow());
  EXPECT_TRUE(panel->DockTree()->isVisible());
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(panel->DockTree()->size(), panel->size()) << "the tree fills the panel";
}

TEST(QorDockPanel, LayoutStreamRestoresPlacementAndVisibility)
{
  // The docked windows are shown and moved offscreen.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QByteArray stream;
  // Docks the same three named labels in either panel, giving the second one the default placement
  // to start from.
  auto build = [](TQorDockPanel& panel) {
    for (const char* name : {"lblA", "lblB", "lblC"}) {
      auto* label = new QLabel(QString::fromLatin1(name));
      label->setObjectName(QString::fromLatin1(name));
      panel.DockControl(label);
    }
  };
  {
    TQorDockPanel panel;
    build(panel);
    panel.resize(300, 200);
    panel.show();
    QDockWidget* b = panel.findChild<QDockWidget*>(QStringLiteral("lblB_Dock"));
    QDockWidget* c = panel.findChild<QDockWidget*>(QStringLiteral("lblC_Dock"));
    panel.DockTree()->addDockWidget(Qt::BottomDockWidgetArea, b);
    // Closing only hides the dock widget; the hidden state is part of what is saved.
    c->close();
    // The bytes are all that outlives this block; the first panel is destroyed at its end.
    stream = panel.DockManager()->SaveToStream();
  }
  ASSERT_FALSE(stream.isEmpty());
  TQorDockPanel panel;
  build(panel);
  panel.resize(300, 200);
  panel.show();
  ASSERT_TRUE(panel.DockManager()->LoadFromStream(stream));
  panel.DockManager()->ResetBounds();
  QDockWidget* b = panel.findChild<QDockWidget*>(QStringLiteral("lblB_Dock"));
  QDockWidget* c = panel.findChild<QDockWidget*>(QStringLiteral("lblC_Dock"));
  EXPECT_EQ(panel.DockTree()->dockWidgetArea(b), Qt::BottomDockWidgetArea);
  EXPECT_TRUE(c->isHidden());
  // Bytes that are not a saved layout are refused through the return value.
  EXPECT_FALSE(panel.DockManager()->LoadFromStream(QByteArray("junk")));
}

} // namespace
