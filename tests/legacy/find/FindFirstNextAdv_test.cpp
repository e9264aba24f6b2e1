#include "FNAnimateU.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "TestSupport.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Legacy;

namespace FindFirstNextAdvTest {

// A grid stand-in: rows of texts, columns with titles and visibility.
class FakeTarget : public QWidget, public IFindTarget {
public:
  QStringList titles;
  QList<bool> visible;
  QList<QStringList> rows;
  // Counts from 1, unlike col, which counts from 0.
  int rec = 1;
  int col = 0;
  // Depth of open walks; anything but 0 after a search means a begin without its end.
  int walks = 0;
  // Counts each move, including the one back to the starting record.
  int visits = 0;
  // Runs after the move, so a test can step in during a search.
  std::function<void()> onVisit;

  int FindRecordCount() const override { return int(rows.size()); }
  int FindRecNo() const override { return rec; }
  void FindGoTo(int r) override
  {
    rec = r;
    ++visits;
    if (onVisit) {
      onVisit();
    }
  }
  int FindColumnCount() const override { return int(titles.size()); }
  // A column with no entry in the list counts as visible.
  bool FindColumnVisible(int c) const override { return visible.value(c, true); }
  QString FindColumnTitle(int c) const override { return titles[c]; }
  // Reads the current record only, so the bar has to go to a record before it can look at its
  // cells. rec must lie between 1 and the number of rows.
  QString FindCellText(int c) const override { return rows[rec - 1][c]; }
  int FindSelectedColumn() const override { return col; }
  void FindSelectColumn(int c) override { col = c; }
  void FindBeginWalk() override { ++walks; }
  void FindEndWalk() override { --walks; }
  void FindFocus() override {}
};

class FindBarTest : public ::testing::Test {
protected:
  // The rows hold "пет" at different places: at the start of a name in rows 2 and 4, inside the
  // city in row 3, and in the hidden column of row 2, where a search must not find it.
  void SetUp() override
  {
    target.titles = {QStringLiteral("Име"), QStringLiteral("Град"), QStringLiteral("Скрита")};
    target.visible = {true, true, false};
    target.rows = {{QStringLiteral("Иван"), QStringLiteral("София"), QStringLiteral("x")},
                   {QStringLiteral("петър"), QStringLiteral("Варна"), QStringLiteral("ПЕТ")},
                   {QStringLiteral("Мария"), QStringLiteral("Пловдив Петрич"), QStringLiteral("")},
                   {QStringLiteral("Петко"), QStringLiteral("Русе"), QStringLiteral("")}};
    bar.SetDbGrid(&target);
    QuietProcessing = true;
  }
  void TearDown() override { ResetSessionVariables(); }
  void search(const QString& text, TFindDirection d)
  {
    // Cleared first, so an empty message afterwards means that this search reported nothing.
    QuietProcessingMessage.clear();
    bar.Edit()->setText(text);
    bar.Search(d);
  }

  FakeTarget target;
  TFindFirstNextAdv bar;
};


TEST(FindBarMatching, Methods)
{
  // The value is trimmed and, without case, raised to upper case by Matches, while the search text
  // is passed already prepared. Looking at the first "АБВ" alone would miss that the value also
  // ends with one.
  EXPECT_TRUE(TFindFirstNextAdv::Matches(QStringLiteral("  абв абв "), QStringLiteral("АБВ"), skfFinish, false))
      << "a value holding the text twice and ending with it matches";
  EXPECT_TRUE(TFindFirstNextAdv::Matches(QStringLiteral("иванов"), QStringLiteral("ИВАН"), skfBegin, false));
  EXPECT_FALSE(TFindFirstNextAdv::Matches(QStringLiteral("иванов"), QStringLiteral("ИВАН"), skfWhole, false));
  EXPECT_FALSE(TFindFirstNextAdv::Matches(QStringLiteral("иванов"), QStringLiteral("ИВАН"), skfContain, true));
  EXPECT_TRUE(TFindFirstNextAdv::Matches(QStringLiteral("Иванов"), QStringLiteral("Иван"), skfContain, true));
  EXPECT_EQ(TFindFirstNextAdv::PrepareText(QStringLiteral("  мария "), false), QStringLiteral("МАРИЯ"));
}

TEST(FindBarLayout, PartsFollowWidth)
{
  TestSupport::QtWarningsAllowed offscreen;
  TFindFirstNextAdv bar;
  EXPECT_EQ(bar.size(), QSize(200, 24));
  bar.show();
  bar.resize(300, 30);
  EXPECT_EQ(bar.Button(1)->geometry(), QRect(23, 0, 23, 30));
  // Four buttons of 23 take 92 of the 300 pixels and a gap of one pixel lies on each side of the
  // edit: 300 - 92 - 2 = 206, starting at 46 + 1 = 47.
  EXPECT_EQ(bar.Edit()->geometry(), QRect(47, 0, 206, 31));
  EXPECT_EQ(bar.Button(2)->geometry(), QRect(254, 0, 23, 30));
  EXPECT_EQ(bar.Button(3)->geometry(), QRect(277, 0, 23, 30));
  EXPECT_EQ(bar.Button(0)->toolTip(), QStringLiteral("Първи отговарящ"));
  EXPECT_EQ(bar.Edit()->toolTip(), QStringLiteral("Низ за търсене"));
}

TEST(FindBarPopup, ItemsFollowPlacesAndSetKind)
{
  TFindFirstNextAdv bar;
  // One bit per place: the kfAll bit is missing, so the global item stays in the menu but is
  // hidden.
  bar.SetPopupMenuVisible((1u << kfInCol) | (1u << kfField));
  bar.SetKindFind(kfField);
  // The items get their visibility and check mark when the menu is about to show, so the signal is
  // raised by hand.
  emit bar.Popup()->aboutToShow();
  const auto actions = bar.Popup()->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[1]->text(), QStringLiteral("Глобално търсене"));
  EXPECT_FALSE(actions[1]->isVisible());
  EXPECT_TRUE(actions[2]->isChecked());
  actions[0]->trigger();
  EXPECT_EQ(bar.KindFind(), kfInCol);
}

TEST_F(FindBarTest, ColumnSearchForwardBackwardAndNotFound)
{
  QSignalSpy before(&bar, &TFindFirstNextAdv::BeforeStartSearch);
  QSignalSpy after(&bar, &TFindFirstNextAdv::AfterEndSearch);
  // Column 0 holds Иван, петър, Мария, Петко, so "пет" is found in records 2 and 4. Next and
  // previous start beside the current record, first and last at the ends of the table.
  search(QStringLiteral("пет"), fdFirst);
  EXPECT_EQ(target.rec, 2) << "Cyrillic lower case matches without case";
  search(QStringLiteral("пет"), fdNext);
  EXPECT_EQ(target.rec, 4);
  search(QStringLiteral("пет"), fdNext);
  EXPECT_EQ(target.rec, 4) << "no wrap; stays on the record";
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Търсеният низ не бе открит в колоната [Име] от текущия запис напред."));
  search(QStringLiteral("пет"), fdPrev);
  EXPECT_EQ(target.rec, 2);
  search(QStringLiteral("иван"), fdLast);
  EXPECT_EQ(target.rec, 1);
  target.rec = 3;
  search(QStringLiteral("иван"), fdPrev);
  EXPECT_EQ(target.rec, 1);
  search(QStringLiteral("никой"), fdLast);
  EXPECT_EQ(target.rec, 1);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Търсеният низ не бе открит в колоната [Име]."));
  EXPECT_EQ(target.walks, 0) << "controls enabled again";
  // Seven searches, two of them without a hit; both signals are raised for those as well.
  EXPECT_EQ(before.count(), 7);
  EXPECT_EQ(after.count(), 7);
}

TEST_F(FindBarTest, BlankTextSearchesNothing)
{
  target.rec = 3;
  // Trimming leaves no text, so the bar neither moves the target nor reports a failure.
  search(QStringLiteral("   "), fdFirst);
  EXPECT_EQ(target.rec, 3);
  EXPECT_EQ(target.visits, 0);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(FindBarTest, GlobalSearchFindsFurtherRightInCurrentRecordFirst)
{
  bar.SetKindFind(kfAll);
  target.rec = 3;
  target.col = 0;
  // The walk goes cell by cell from (3, 0): the hit in (3, 1) comes before record 4. The next
  // search skips the hidden column and finds (4, 0), and going back from there enters record 3
  // from the right, at column 1.
  search(QStringLiteral("пет"), fdNext);
  EXPECT_EQ(target.rec, 3);
  EXPECT_EQ(target.col, 1);
  search(QStringLiteral("пет"), fdNext);
  EXPECT_EQ(target.rec, 4);
  EXPECT_EQ(target.col, 0);
  search(QStringLiteral("пет"), fdPrev);
  EXPECT_EQ(target.rec, 3);
  EXPECT_EQ(target.col, 1);
  search(QStringLiteral("х"), fdFirst);
  EXPECT_EQ(target.rec, 3) << "hidden columns are not searched";
  EXPECT_EQ(target.col, 1);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Търсеният низ не бе открит."));
  search(QStringLiteral("софия"), fdPrev);
  EXPECT_EQ(target.rec, 1);
  EXPECT_EQ(target.col, 1);
}

TEST_F(FindBarTest, TitleSearch)
{
  bar.SetKindFind(kfField);
  search(QStringLiteral("гр"), fdFirst);
  EXPECT_EQ(target.col, 1);
  // The next search starts after the current column, and the one title with "гр" is the current
  // one, so nothing moves.
  search(QStringLiteral("гр"), fdNext);
  EXPECT_EQ(target.col, 1);
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Търсеният низ не бе открит в заглавията на колоните от текущата колона напред."));
  search(QStringLiteral("ск"), fdLast);
  EXPECT_EQ(target.col, 1) << "hidden column titles are not searched";
}

TEST_F(FindBarTest, CancelFromProgressWindowStopsWithoutMessage)
{
  TestSupport::QtWarningsAllowed offscreen;
  bar.SetShowFindForm(true);
  ASSERT_NE(bar.FindForm(), nullptr);
  // Cancels on the second record, from inside the walk. The third visit is the way back to the
  // start, so the total is 3.
  target.onVisit = [this] {
    if (target.visits == 2) {
      bar.FindForm()->CancelButton()->click();
    }
  };
  target.rec = 1;
  search(QStringLiteral("никой"), fdFirst);
  EXPECT_TRUE(bar.Cancelled());
  EXPECT_EQ(target.visits, 3) << "two records looked at, then back to the start";
  EXPECT_EQ(target.rec, 1);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  EXPECT_FALSE(bar.FindForm()->isVisible());
}

TEST(FindBarMessages, Table)
{
  // The column title is used for a search in one column. Previous and next add from where and
  // which way the search went; first covers everything and adds nothing.
  EXPECT_EQ(TFindFirstNextAdv::NotFoundMessage(kfInCol, fdPrev, QStringLiteral("ЕГН")),
            QStringLiteral("Търсеният низ не бе открит в колоната [ЕГН] от текущия запис назад."));
  EXPECT_EQ(TFindFirstNextAdv::NotFoundMessage(kfAll, fdPrev, QString()),
            QStringLiteral("Търсеният низ не бе открит от текущия запис назад."));
  EXPECT_EQ(TFindFirstNextAdv::NotFoundMessage(kfAll, fdNext, QString()),
            QStringLiteral("Търсеният низ не бе открит от текущия запис напред."));
  EXPECT_EQ(TFindFirstNextAdv::NotFoundMessage(kfField, fdPrev, QString()),
            QStringLiteral("Търсеният низ не бе открит в заглавията на колоните от текущата колона назад."));
  EXPECT_EQ(TFindFirstNextAdv::NotFoundMessage(kfField, fdFirst, QString()),
            QStringLiteral("Търсеният низ не бе открит в заглавията на колоните."));
}

TEST(FindBarOptions, F12OpensTheDialogOnlyWhenAllowed)
{
  TestSupport::QtWarningsAllowed offscreen;
  TFindFirstNextAdv bar;
  bar.SetPopupMenuVisible((1u << kfInCol) | (1u << kfAll));
  bool opened = false;
  // The dialog is modal and blocks the key click, so this is queued beforehand and runs in the
  // dialog's own event loop. If the dialog is not there, the assertion leaves just the lambda and
  // opened stays false.
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TFNOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    opened = true;
    // Its place is not among the bits set above, so it cannot be chosen.
    EXPECT_FALSE(dlg->RBField->isEnabled());
    dlg->RBAll->setChecked(true);
    dlg->RBBegin->setChecked(true);
    dlg->accept();
  });
  QTest::keyClick(bar.Edit(), Qt::Key_F12);
  EXPECT_TRUE(opened);
  EXPECT_EQ(bar.KindFind(), kfAll);
  EXPECT_EQ(bar.StringKindFind(), skfBegin);
  bar.SetShowOptionsForm(false);
  QTest::keyClick(bar.Edit(), Qt::Key_F12);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace FindFirstNextAdvTest
