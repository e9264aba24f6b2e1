/*
 * Tests TQorListView, a tree widget used as a flat list, in a real window filled with numbered
 * items. They cover moving the selection directly and by drag and drop, searching through the find
 * dialog, shortcut keys, check-box cells and walking the items by state. Positions and captions
 * agree only until the first move, so the results are compared as lists of captions in display
 * order. Tests that can raise a message run quietly and read it from QuietProcessingMessage.
 */
#include "QorListView.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {

// Keeps messages from opening a box that would wait for an answer: in quiet mode they are
// collected as text. Declare it before the ListWindow so that it outlives it, and clear the text
// between two checks, as an old message would satisfy the next one.
struct QuietMessages {
  QuietMessages()
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  ~QuietMessages()
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
};

// A shown list of items "1" .. "n" with a second column "a<i>".
struct ListWindow {
  explicit ListWindow(int n)
  {
    window = std::make_unique<QWidget>();
    window->resize(400, 300);
    // The window owns the list, so list must not be used after window is gone. The list starts
    // with one column, and AddColumn below adds the one at index 1.
    list = new TQorListView(window.get());
    list->setGeometry(0, 0, 400, 300);
    list->AddColumn(QStringLiteral("Второ"), 80);
    for (int i = 1; i <= n; ++i)
      list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i), QStringLiteral("a%1").arg(i)}));
    window->show();
    // Mouse clicks and cell rectangles need a window that is laid out, so the constructor waits
    // until it is exposed.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  QStringList captions() const
  {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out << list->topLevelItem(i)->text(0);
    return out;
  }
  QStringList selected() const
  {
    QStringList out;
    for (QTreeWidgetItem* item : list->SelectedInOrder())
      out << item->text(0);
    return out;
  }
  // Takes positions counted from 1, not captions. After a move the two differ: in the order
  // 2,3,1,4 select({2}) picks item "3".
  void select(std::initializer_list<int> numbers)
  {
    list->clearSelection();
    for (int n : numbers)
      list->topLevelItem(n - 1)->setSelected(true);
  }
  std::unique_ptr<QWidget> window;
  TQorListView* list = nullptr;
};

struct MoveCase {
  const char* name;
  std::vector<int> selected;
  // The place to insert at, counted from 0 in the order before the move. It means before the item
  // standing there, and the item count means the end. With 1 selected and index 3 the selection
  // goes before item 4, giving 2,3,1,4,5,6.
  int index;
  const char* order;
  const char* selectedAfter;
};

class QorListViewMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(QorListViewMove, MovesTheSelectionInOrderAndKeepsItSelected)
{
  const MoveCase& c = GetParam();
  ListWindow w(6);
  w.list->clearSelection();
  for (int n : c.selected)
    w.list->topLevelItem(n - 1)->setSelected(true);
  w.list->MoveFields(c.index);
  EXPECT_EQ(w.captions().join(QLatin1Char(',')), QString::fromLatin1(c.order));
  // The selection must be the moved items themselves, not whatever now stands at their old
  // positions.
  EXPECT_EQ(w.selected().join(QLatin1Char(',')), QString::fromLatin1(c.selectedAfter));
  // Sub-items travel with their items.
  for (int i = 0; i < w.list->topLevelItemCount(); ++i)
    EXPECT_EQ(w.list->topLevelItem(i)->text(1), QStringLiteral("a") + w.list->topLevelItem(i)->text(0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, QorListViewMove,
    ::testing::Values(MoveCase{"TwoAndFourToTop", {2, 4}, 0, "2,4,1,3,5,6", "2,4"},
                      MoveCase{"AllSelectedNothingMoves", {1, 2, 3, 4, 5, 6}, 0, "1,2,3,4,5,6", "1,2,3,4,5,6"},
                      MoveCase{"FirstAfterThird", {1}, 3, "2,3,1,4,5,6", "1"},
                      MoveCase{"BlockUpOne", {5, 6}, 3, "1,2,3,5,6,4", "5,6"},
                      MoveCase{"ToTheEnd", {2}, 6, "1,3,4,5,6,2", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QorListView, SearchFindsCaptionsAndSubItemsAndKeepsTheSelectionWithoutMatch)
{
  QuietMessages quiet;
  ListWindow w(6);
  w.select({2});
  // The search runs down from the selected item 2 and stops at item 5, whose second column holds
  // "a5". The match moves the selection there, and the next search starts from it.
  w.list->FindDialog()->SetFindText(QStringLiteral("A5"));
  EXPECT_TRUE(w.list->FindDialogFind()) << "a sub-item matches, ignoring case";
  EXPECT_EQ(w.selected(), QStringList{QStringLiteral("5")});
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  // From item 5 downward nothing holds "a2": the message, the selection stays.
  w.list->FindDialog()->SetFindText(QStringLiteral("a2"));
  EXPECT_FALSE(w.list->FindDialogFind());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не е открит търсения текст от текущия запис надолу!")));
  EXPECT_EQ(w.selected(), QStringList{QStringLiteral("5")});
  // Upward it is found.
  QuietProcessingMessage.clear();
  // The direction is a setting of the dialog and stays for the searches that follow, including
  // those with nothing selected.
  w.list->FindDialog()->SetDown(false);
  EXPECT_TRUE(w.list->FindDialogFind());
  EXPECT_EQ(w.selected(), QStringList{QStringLiteral("2")});
  // Upward with nothing selected only the first item is tested.
  w.list->clearSelection();
  w.list->FindDialog()->SetFindText(QStringLiteral("3"));
  EXPECT_FALSE(w.list->FindDialogFind());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не е открит търсения текст от текущия запис нагоре!")));
  w.list->FindDialog()->SetFindText(QStringLiteral("1"));
  EXPECT_TRUE(w.list->FindDialogFind());
  EXPECT_EQ(w.selected(), QStringList{QStringLiteral("1")});
}

TEST(QorListView, F3AndCtrlFRunTheOwnMenuOnlyWithoutAnOwnersPopupMenu)
{
  QuietMessages quiet;
  ListWindow w(4);
  w.list->setFocus();
  w.select({1});
  // Without a search text "Търси следващ" is disabled: F3 does nothing.
  QTest::keyClick(w.list, Qt::Key_F3);
  EXPECT_FALSE(w.list->FindNextItem()->isEnabled());
  EXPECT_EQ(w.selected(), QStringList{QStringLiteral("1")});
  // Setting a search text is enough to enable the menu item, so the same key now finds item 3
  // through its second column.
  w.list->FindDialog()->SetFindText(QStringLiteral("a3"));
  QTest::keyClick(w.list, Qt::Key_F3);
  EXPECT_EQ(w.selected(), QStringList{QStringLiteral("3")});
  // The owner's popup menu takes over: F3 no longer searches.
  QMenu ownerMenu;
  w.list->PopupMenu = &ownerMenu;
  w.select({1});
  // False says that the key was not handled here. Both shortcuts belong to the list's own menu,
  // which gives way as soon as PopupMenu is set.
  EXPECT_FALSE(w.list->ExecuteShortKeys(Qt::Key_F3, Qt::NoModifier));
  EXPECT_FALSE(w.list->ExecuteShortKeys(Qt::Key_F, Qt::ControlModifier));
  EXPECT_EQ(w.selected(), QStringList{QStringLiteral("1")});
  // Ctrl+A selects all.
  QTest::keyClick(w.list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w.selected().size(), 4);
}

TEST(QorListView, ACheckBoxCellTicksInsideItsBoxOnlyAndLeavesModify)
{
  ListWindow w(3);
  w.list->SetColumnCheckBox(1, true);
  w.list->SetColumnCheckBox(0, true);
  EXPECT_FALSE(w.list->ColumnCheckBox(0)) << "the first column is never a check-box column";
  EXPECT_TRUE(w.list->CheckHaveCheckBoxColumn());
  QTreeWidgetItem* item = w.list->topLevelItem(1);
  // The lower case text is read as a Boolean whatever its case, while a click writes it back as
  // "True" or "False".
  item->setText(1, QStringLiteral("false"));
  // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
  // to the list.
  const QRect box = w.list->CheckBoxRect(item, 1);
  QTest::mouseClick(w.list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
  EXPECT_EQ(item->text(1), QStringLiteral("True"));
  QTest::mouseClick(w.list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
  EXPECT_EQ(item->text(1), QStringLiteral("False"));
  // On the box's edge (within the 2 pixels) and beside it nothing changes.
  for (const QPoint& p : {box.topLeft() + QPoint(1, 1), QPoint(box.right() + 6, box.center().y())}) {
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(item->text(1), QStringLiteral("False"));
  }
  // Ticking a cell changes its text but does not count as a modification of the list, unlike a
  // drop.
  EXPECT_FALSE(w.list->Modify());
  // A text that is no Boolean text stays as it is.
  item->setText(1, QStringLiteral("x"));
  QTest::mouseClick(w.list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
  EXPECT_EQ(item->text(1), QStringLiteral("x"));
}

TEST(QorListView, DroppingTheSelectionOnAnItemMovesItAndSetsModify)
{
  ListWindow w(4);
  int modified = 0;
  QTreeWidgetItem* reported = nullptr;
  w.list->OnModify = [&] { ++modified; };
  w.list->OnSelectItem = [&](QTreeWidgetItem* item, bool selected) {
    // Each select() clears the selection before setting the new one, yet the handler must not be
    // called for an item that loses its selection.
    EXPECT_TRUE(selected);
    reported = item;
  };
  w.select({1});
  // Dragged downward, the item lands after its target: 1 dropped on 3 gives 2,3,1,4. Dragged
  // upward it lands before the target, so any place, the last included, can be reached by dropping
  // on an item.
  w.list->DragDrop(w.list, w.list->topLevelItem(2));
  EXPECT_EQ(w.captions(), (QStringList{"2", "3", "1", "4"}));
  EXPECT_TRUE(w.list->Modify());
  EXPECT_EQ(modified, 1);
  ASSERT_NE(reported, nullptr);
  EXPECT_EQ(reported->text(0), QStringLiteral("1"));
  // Item "3" (now second) onto the first item goes before it.
  w.select({2});
  w.list->DragDrop(w.list, w.list->topLevelItem(0));
  EXPECT_EQ(w.captions(), (QStringList{"3", "2", "1", "4"}));
  // A drop onto the selected item itself changes nothing.
  w.select({1});
  w.list->DragDrop(w.list, w.list->topLevelItem(0));
  EXPECT_EQ(w.captions(), (QStringList{"3", "2", "1", "4"}));
  // Two drops changed the order, and the one onto itself raised no event.
  EXPECT_EQ(modified, 2);
  // Only this list may drop here by default.
  QWidget other;
  EXPECT_TRUE(w.list->AcceptsDrag(w.list));
  EXPECT_FALSE(w.list->AcceptsDrag(&other));
  // With daByEvent the handler alone decides, and without a handler the drag is refused.
  w.list->DragAccept = daByEvent;
  EXPECT_FALSE(w.list->AcceptsDrag(&other));
  w.list->OnDragOver = [&](QWidget* source) { return source == &other; };
  EXPECT_TRUE(w.list->AcceptsDrag(&other));
}

TEST(QorListView, NextItemWalksBothWaysWithTheAskedStates)
{
  ListWindow w(5);
  w.select({2, 4});
  TQorListView* l = w.list;
  // A null start begins at the first item when going down. Otherwise the start item itself is not
  // tested, so starting from the selected item 2 gives item 4.
  EXPECT_EQ(l->GetNextItem(nullptr, sdBelow, isSelected), l->topLevelItem(1));
  EXPECT_EQ(l->GetNextItem(l->topLevelItem(1), sdBelow, isSelected), l->topLevelItem(3));
  EXPECT_EQ(l->GetNextItem(l->topLevelItem(3), sdBelow, isSelected), nullptr);
  EXPECT_EQ(l->GetNextItem(l->topLevelItem(3), sdAbove, isSelected), l->topLevelItem(1));
  // State 0 asks for no state, so the direct neighbour is returned although others would be
  // selected.
  EXPECT_EQ(l->GetNextItem(l->topLevelItem(2), sdAbove, 0), l->topLevelItem(1));
  // Going up there is nothing before a null start, so the result is null and not the last item.
  EXPECT_EQ(l->GetNextItem(nullptr, sdAbove, 0), nullptr);
  EXPECT_EQ(l->GetNextItem(nullptr, sdBelow, isCut), nullptr);
}

} // namespace
