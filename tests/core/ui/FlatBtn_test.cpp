/*
 * Checks two small controls, a flat button built as a panel around a QToolButton and a link label
 * that opens a page. The button tests act on the inner button or call the setters, then read the
 * state and signals of the outer control. The label tests replace the function that opens
 * addresses with one that records them, so no browser is started.
 */
#include "FlatBtn.h"

#include "ModalDriver.h"
#include "QorLinkLabel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The buttons are locals of the test bodies and die before this parent does, so the parent never
// deletes a child that lives on the stack.
class FlatButton : public ::testing::Test {
protected:
  QWidget parent;
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

// The frame takes 2 pixels on each side: 75 x 25 leaves 75 - 4 = 71 by 25 - 4 = 21, and 120 x 40
// leaves 116 x 36.
TEST_F(FlatButton, InnerButtonFillsThePanelLessTheFrame)
{
  TFlatBtn b(&parent);
  parent.show();
  EXPECT_EQ(b.size(), QSize(75, 25));
  EXPECT_EQ(b.innerButton()->geometry(), QRect(2, 2, 71, 21));
  b.resize(120, 40);
  EXPECT_EQ(b.innerButton()->geometry(), QRect(2, 2, 116, 36));
  EXPECT_TRUE(b.innerButton()->autoRaise());
  b.SetCaption(QStringLiteral("Избор"));
  EXPECT_EQ(b.innerButton()->text(), QStringLiteral("Избор"));
}

// The counter moves only on a real change: -2 is refused and leaves -1, the second 5 adds nothing,
// and 0 is a valid margin that counts as the second change.
TEST_F(FlatButton, MarginAcceptsOnlyMinusOneAndAboveAndChanges)
{
  TFlatBtn b(&parent);
  b.SetMargin(-2);
  EXPECT_EQ(b.GetMargin(), -1);
  EXPECT_EQ(b.layoutChanges(), 0);
  b.SetMargin(5);
  b.SetMargin(5);
  EXPECT_EQ(b.layoutChanges(), 1);
  b.SetMargin(0);
  EXPECT_EQ(b.GetMargin(), 0);
  EXPECT_EQ(b.layoutChanges(), 2);
  // A new button already has the glyph on the left, so the counter stays at 2.
  b.SetLayout(TFlatBtn::blGlyphLeft);
  EXPECT_EQ(b.layoutChanges(), 2);
  b.SetLayout(TFlatBtn::blGlyphTop);
  EXPECT_EQ(b.innerButton()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

// The click lands on the inner button, yet the signal carries the outer one. The arguments of
// mouseDown after the first are the mouse button, the modifiers and the position, which is in the
// inner button's coordinates with no frame offset added.
TEST_F(FlatButton, ClicksAndMouseEventsCarryTheFlatButton)
{
  TFlatBtn b(&parent);
  parent.show();
  QSignalSpy clicked(&b, &TFlatBtn::clicked);
  QSignalSpy down(&b, &TFlatBtn::mouseDown);
  QSignalSpy up(&b, &TFlatBtn::mouseUp);
  QTest::mouseClick(b.innerButton(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 5));
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked.at(0).at(0).value<TFlatBtn*>(), &b);
  ASSERT_EQ(down.size(), 1);
  EXPECT_EQ(down.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);
  EXPECT_EQ(down.at(0).at(2).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
  EXPECT_EQ(down.at(0).at(3).toPoint(), QPoint(10, 5));
  EXPECT_EQ(up.size(), 1);
  // Focus goes to the panel, not to the inner button.
  EXPECT_EQ(parent.focusWidget(), &b);
}

TEST_F(FlatButton, DisabledButtonIgnoresClickButPanelStaysEnabled)
{
  TFlatBtn b(&parent);
  QSignalSpy clicked(&b, &TFlatBtn::clicked);
  b.SetEnabled(false);
  b.Click();
  EXPECT_EQ(clicked.size(), 0);
  EXPECT_FALSE(b.GetEnabled());
  // SetEnabled does not touch the QWidget flag of the panel, so isEnabled() and GetEnabled()
  // differ here.
  EXPECT_TRUE(b.isEnabled());
  b.SetEnabled(true);
  b.Click();
  EXPECT_EQ(clicked.size(), 1);
}

// Buttons with the same parent and the same group index release each other.
TEST_F(FlatButton, GroupTogglesAndAllowAllUp)
{
  TFlatBtn a(&parent);
  TFlatBtn b(&parent);
  a.SetGroupIndex(1);
  b.SetGroupIndex(1);
  parent.show();
  QTest::mouseClick(a.innerButton(), Qt::LeftButton);
  EXPECT_TRUE(a.GetDown());
  QTest::mouseClick(b.innerButton(), Qt::LeftButton);
  EXPECT_TRUE(b.GetDown());
  EXPECT_FALSE(a.GetDown());
  QTest::mouseClick(b.innerButton(), Qt::LeftButton);
  EXPECT_TRUE(b.GetDown()) << "without AllowAllUp the last one stays down";
  // With AllowAllUp a click on the button that is down releases it, which leaves the whole group
  // up.
  b.SetAllowAllUp(true);
  b.Click();
  EXPECT_FALSE(b.GetDown());
  a.SetDown(true);
  EXPECT_TRUE(a.GetDown());
}

// The older kind ignores the group setters; with its group index still 0, SetDown(true) has no
// effect either.
TEST_F(FlatButton, OlderBuildHasNoGroupsAndKeepsParentBackground)
{
  TFlatBtn older(&parent, TFlatBtn::Older);
  TFlatBtn current(&parent);
  older.SetGroupIndex(1);
  older.SetAllowAllUp(true);
  EXPECT_EQ(older.GetGroupIndex(), 0);
  EXPECT_FALSE(older.GetAllowAllUp());
  older.SetDown(true);
  EXPECT_FALSE(older.GetDown());
  EXPECT_FALSE(older.autoFillBackground());
  EXPECT_TRUE(current.autoFillBackground());
}

// The opener is shared by all labels, and the one set here captures the fixture. TearDown has to
// put the previous one back, or later clicks would call into a destroyed fixture.
class LinkLabel : public ::testing::Test {
protected:
  void SetUp() override
  {
    previous_ = SetLinkLabelOpenUrlFunction([this](const QString& a) {
      opened.append(a);
      return true;
    });
  }
  void TearDown() override { SetLinkLabelOpenUrlFunction(previous_); }
  QStringList opened;
  TOpenUrlFunction previous_;
};

// Entering exchanges the font and link colours, so while hovering GetLinkColor() returns the blue
// that the text had. A second enter must not exchange them again, or the text would turn blue
// under the mouse.
TEST_F(LinkLabel, HoverSwapsColoursAndUnderlines)
{
  TQorLinkLabel l;
  EXPECT_EQ(l.fontColor(), QColor(Qt::blue));
  l.SetLinkColor(Qt::red);
  l.CMMouseEnter();
  EXPECT_TRUE(l.font().underline());
  EXPECT_EQ(l.fontColor(), QColor(Qt::red));
  EXPECT_EQ(l.GetLinkColor(), QColor(Qt::blue));
  l.CMMouseEnter();
  EXPECT_EQ(l.fontColor(), QColor(Qt::red)) << "a second enter changes nothing";
  l.CMMouseLeave();
  EXPECT_FALSE(l.font().underline());
  EXPECT_EQ(l.fontColor(), QColor(Qt::blue));
  EXPECT_EQ(l.GetLinkColor(), QColor(Qt::red));
}

// Leaving restores the underline the font had before the hover, and does not simply clear it.
TEST_F(LinkLabel, UnderlinedFontKeepsUnderlineAndDisabledIgnoresHover)
{
  TQorLinkLabel l;
  QFont f = l.font();
  f.setUnderline(true);
  l.setFont(f);
  l.CMMouseEnter();
  l.CMMouseLeave();
  EXPECT_TRUE(l.font().underline());
  l.setEnabled(false);
  l.CMMouseEnter();
  EXPECT_FALSE(l.hovering());
}

// A page of spaces only counts as none, so the caption is opened. With GoToWebPage off nothing is
// opened, but clicked is still emitted.
TEST_F(LinkLabel, ClickOpensTrimmedPageOrCaption)
{
  TQorLinkLabel l;
  l.setText(QStringLiteral("https://example.org/bg"));
  QSignalSpy clicked(&l, &TQorLinkLabel::clicked);
  l.setWebPage(QStringLiteral("   "));
  QTest::mouseClick(&l, Qt::LeftButton);
  l.setWebPage(QStringLiteral("  https://example.org/page  "));
  l.Click();
  EXPECT_EQ(opened, (QStringList{QStringLiteral("https://example.org/bg"), QStringLiteral("https://example.org/page")}));
  EXPECT_EQ(clicked.size(), 2);
  l.setGoToWebPage(false);
  l.Click();
  EXPECT_EQ(opened.size(), 2);
  EXPECT_EQ(clicked.size(), 3);
}

TEST_F(LinkLabel, FailingOpenIsIgnored)
{
  // The returned opener is dropped here: the one to restore is already in previous_, and TearDown
  // uses that.
  SetLinkLabelOpenUrlFunction([](const QString&) -> bool { throw std::runtime_error("no desktop"); });
  TQorLinkLabel l;
  QSignalSpy clicked(&l, &TQorLinkLabel::clicked);
  l.Click();
  EXPECT_EQ(clicked.size(), 1);
}
