/*
 * Drives the composite edit and its pick list with simulated typing, keys and clicks over small
 * in-memory tables. Typing in the inner edit or clicking the combo button opens a TCompCN list;
 * later keys go to the list's grid, change the search text and narrow the data set. Enter picks a
 * record, while Escape or activating another window closes the list without a pick. On closing,
 * the data set gets its own filtering back and List() becomes null, so a list pointer may be used
 * only until then.
 */
#include "CompCN.h"
#include "DataSource.h"
#include "LegacyGridFixture.h"
#include "LegacyQorEdit.h"

#include <QSignalSpy>
#include <QTest>

using namespace Legacy;

namespace LegacyQorEditTest {

// Holds an edit with a visible combo button over four people, whose names share word beginnings so
// that one search word matches several rows and a second word narrows them.
class QorEditTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ds = std::make_unique<MemDataSet>();
    ds->addField(QStringLiteral("EGN"), FieldType::String, 10);
    ds->addField(QStringLiteral("Name"), FieldType::String, 40);
    ds->open();
    const char* const people[][2] = {{"7501010000", "Иван Петров"},
                                     {"8002020000", "Петя Иванова"},
                                     {"6503030000", "Мария Петкова"},
                                     {"9004040000", "Георги Иванов"}};
    for (const auto& p : people) {
      ds->append();
      ds->field(0)->setAsString(QString::fromUtf8(p[0]));
      ds->field(1)->setAsString(QString::fromUtf8(p[1]));
      ds->post();
    }
    ds->first();
    source = std::make_unique<DataSource>(ds.get());
    form = std::make_unique<QWidget>();
    form->resize(400, 300);
    edit = new TQorEdit(form.get());
    edit->setObjectName(QStringLiteral("QorEdit1"));
    edit->move(10, 10);
    edit->SetDataSource(source.get());
    edit->SetComboVisible(true);
    // The form is shown and made active before the inner edit takes the focus, since a widget in
    // an inactive window does not get the real keyboard focus.
    form->show();
    QApplication::setActiveWindow(form.get());
    edit->InnerEdit()->setFocus();
  }
  // Goes from user to used: the form with the edit first, then the source the edit points to, then
  // the data set under the source.
  void TearDown() override
  {
    form.reset();
    source.reset();
    ds.reset();
  }
  // Sends the characters as event text with no key code, because QTest::keyClicks converts its
  // string through Latin-1 and would lose the Cyrillic letters.
  void type(QWidget* w, const QString& text)
  {
    for (QChar ch : text) {
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }

  TestSupport::QtWarningsAllowed offscreen_;
  std::unique_ptr<MemDataSet> ds;
  std::unique_ptr<DataSource> source;
  std::unique_ptr<QWidget> form;
  TQorEdit* edit = nullptr;
};


TEST_F(QorEditTest, NewControlAndNames)
{
  TQorEdit e;
  EXPECT_EQ(e.size(), QSize(130, 22));
  EXPECT_FALSE(e.EllipsisVisible());
  EXPECT_FALSE(e.ComboVisible());
  // The inner widgets take their names from the control's name plus a suffix, so renaming the
  // control renames them too.
  e.setObjectName(QStringLiteral("Prof"));
  EXPECT_EQ(e.InnerEdit()->objectName(), QStringLiteral("ProfEdit"));
  EXPECT_EQ(e.ComboButton()->objectName(), QStringLiteral("ProfCombo"));
  EXPECT_EQ(e.EllipsisButton()->objectName(), QStringLiteral("ProfEllipsis"));
  EXPECT_EQ(e.ComboPanel()->width(), 21);
}

TEST_F(QorEditTest, TypingTwoWordsNarrowsListAndEnterPicks)
{
  edit->ShowGridOnKeyDown = true;
  // With ChoiseNew set, the edit gets back the text it had before the search instead of keeping
  // the typed one.
  edit->ChoiseNew = true;
  QSignalSpy choise(edit, &TQorEdit::OnChoise);
  QSignalSpy after(edit, &TQorEdit::AfterHideGrid);
  edit->InnerEdit()->setText(QStringLiteral("стар текст"));
  type(edit->InnerEdit(), QStringLiteral("и"));
  ASSERT_NE(edit->List(), nullptr);
  TCompCN* list = edit->List();
  EXPECT_FALSE(edit->InnerEdit()->isVisible()) << "a temporary edit takes its place";
  EXPECT_EQ(list->SearchControl()->text(), QStringLiteral("и"));
  // The search text is now "ив  пет". Both words must occur, in any order and letter case, and the
  // double blank adds no empty word: Мария Петкова lacks "ив" and Георги Иванов lacks "пет", which
  // leaves two rows.
  type(list->Grid(), QStringLiteral("в  пет"));
  EXPECT_EQ(ds->recordCount(), 2) << "Иван Петров and Петя Иванова";
  QString picked;
  // Runs while the list's filter is still on, so the handler can read the picked record as the
  // current one. Afterwards the filter is gone and the cursor is no longer tied to the pick.
  QObject::connect(edit, &TQorEdit::OnChoise, edit, [&](TQorEdit*, DataSet* d) {
    EXPECT_TRUE(d->filtered()) << "still filtered on the picked record";
    picked = d->fieldByName(QStringLiteral("Name"))->asString();
  });
  // The list starts on Иван Петров, so one step down reaches Петя Иванова.
  QTest::keyClick(list->Grid(), Qt::Key_Down);
  QTest::keyClick(list->Grid(), Qt::Key_Return);
  EXPECT_EQ(choise.count(), 1);
  EXPECT_EQ(picked, QStringLiteral("Петя Иванова"));
  EXPECT_EQ(after.count(), 1);
  EXPECT_EQ(edit->List(), nullptr);
  EXPECT_FALSE(ds->filtered()) << "the data set gets its filtering back";
  EXPECT_EQ(edit->InnerEdit()->text(), QStringLiteral("стар текст"));
  EXPECT_TRUE(edit->InnerEdit()->isVisibleTo(edit));
}

TEST_F(QorEditTest, BlanksShowEveryRecordAndEnterInEmptyListPicksNothing)
{
  edit->ShowGridOnKeyDown = true;
  QSignalSpy choise(edit, &TQorEdit::OnChoise);
  // A blank opens the list but gives no word to search for, so all four rows stay.
  type(edit->InnerEdit(), QStringLiteral(" "));
  ASSERT_NE(edit->List(), nullptr);
  EXPECT_EQ(ds->recordCount(), 4);
  type(edit->List()->Grid(), QStringLiteral("никой"));
  EXPECT_EQ(ds->recordCount(), 0);
  // With no row to pick, Enter just closes the list and OnChoise is not raised.
  QTest::keyClick(edit->List()->Grid(), Qt::Key_Return);
  EXPECT_EQ(edit->List(), nullptr);
  EXPECT_EQ(choise.count(), 0);
  EXPECT_EQ(edit->Text(), QStringLiteral(" никой")) << "without ChoiseNew the search text stays";
}

TEST_F(QorEditTest, EscapeClosesWithoutPickAndOwnFilterStillApplies)
{
  // The handler is set but filtering is never switched on by the test; the list still combines it
  // with the search. "иванов" matches Петя Иванова and Георги Иванов, and the latter has an EGN
  // starting with 9, so one row remains.
  ds->events.onFilterRecord = [](DataSet& d) { return !d.fieldByName(QStringLiteral("EGN"))->asString().startsWith(QLatin1Char('9')); };
  QSignalSpy choise(edit, &TQorEdit::OnChoise);
  edit->ComboButton()->click();
  ASSERT_NE(edit->List(), nullptr);
  type(edit->List()->Grid(), QStringLiteral("иванов"));
  EXPECT_EQ(ds->recordCount(), 1) << "Георги Иванов is rejected by the data set's own filter";
  QTest::keyClick(edit->List()->Grid(), Qt::Key_Escape);
  EXPECT_EQ(choise.count(), 0);
  EXPECT_TRUE(static_cast<bool>(ds->events.onFilterRecord)) << "own filter handler given back";
}

TEST_F(QorEditTest, ReadOnlyIgnoresTypingButComboOpensAndOldTextReturns)
{
  edit->ShowGridOnKeyDown = true;
  edit->SetReadOnly(true);
  edit->InnerEdit()->setText(QStringLiteral("петкова"));
  // Read-only blocks both the edit and the opening of the list by typing; the combo button is not
  // blocked.
  type(edit->InnerEdit(), QStringLiteral("x"));
  EXPECT_EQ(edit->List(), nullptr);
  EXPECT_EQ(edit->Text(), QStringLiteral("петкова"));
  QSignalSpy choise(edit, &TQorEdit::OnChoise);
  edit->ComboButton()->click();
  ASSERT_NE(edit->List(), nullptr);
  // The leading blank starts a new word, so the search works whether or not the list has taken
  // over the text of the edit.
  type(edit->List()->Grid(), QStringLiteral(" мария"));
  EXPECT_EQ(ds->recordCount(), 1);
  QTest::keyClick(edit->List()->Grid(), Qt::Key_Return);
  EXPECT_EQ(choise.count(), 1);
  EXPECT_EQ(edit->Text(), QStringLiteral("петкова")) << "the old text returns";
}

TEST_F(QorEditTest, WithoutShowGridOnKeyDownTypingEdits)
{
  // ShowGridOnKeyDown is off by default, so the letters go into the edit like in a plain one.
  type(edit->InnerEdit(), QStringLiteral("аб"));
  EXPECT_EQ(edit->List(), nullptr);
  EXPECT_EQ(edit->Text(), QStringLiteral("аб"));
}

TEST_F(QorEditTest, KeysClickButtons)
{
  edit->SetEllipsisVisible(true);
  QSignalSpy ellipsis(edit, &TQorEdit::OnEllipsisClick);
  QSignalSpy combo(edit, &TQorEdit::OnComboClick);
  // Ctrl+Enter stands for the ellipsis button and Alt+Down for the combo button, which also opens
  // the list.
  QTest::keyClick(edit->InnerEdit(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(ellipsis.count(), 1);
  QTest::keyClick(edit->InnerEdit(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(combo.count(), 1);
  ASSERT_NE(edit->List(), nullptr);
  edit->List()->CloseWithoutPick();
}

TEST(CompCNPlacement, OpensAboveWhenBelowLeavesScreenAndStaysOnScreen)
{
  TestSupport::QtWarningsAllowed offscreen;
  auto ds = makeRows(3);
  TQorEdit edit;
  TCompCN list(&edit, ds.get(), edit.InnerEdit());
  list.resize(200, 130);
  const QRect desktop(0, 0, 800, 600);
  // Below the edit the list would end at 550 + 22 + 130 = 702, past the 600 high desktop, so it
  // goes above, to y 420.
  list.Place(QRect(100, 550, 130, 22), desktop);
  EXPECT_EQ(list.y(), 550 - 130);
  // Here the height fits, at y 100 + 22 = 122. Starting at x 780 a 200 wide list would reach 980,
  // so it is put to the left of the edit, at 580, and never below 0.
  list.Place(QRect(780, 100, 130, 22), desktop);
  EXPECT_EQ(list.y(), 122);
  EXPECT_EQ(list.x(), std::max(780 - list.width(), 0));
  EXPECT_LE(list.x() + list.width(), 800);
}

TEST_F(QorEditTest, ActivatingAnotherWindowClosesTheListWithoutAPick)
{
  edit->ShowGridOnKeyDown = true;
  QSignalSpy choise(edit, &TQorEdit::OnChoise);
  type(edit->InnerEdit(), QStringLiteral("п"));
  ASSERT_NE(edit->List(), nullptr);
  // The list must be the active window first, otherwise activating the other one would not
  // deactivate it.
  QApplication::setActiveWindow(edit->List());
  ASSERT_TRUE(edit->List()->isActiveWindow());
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  EXPECT_EQ(edit->List(), nullptr);
  EXPECT_EQ(choise.count(), 0);
  EXPECT_EQ(edit->Text(), QStringLiteral("п")) << "without ChoiseNew the typed search text stays";
  EXPECT_FALSE(ds->filtered());
}


// The pick list over an in-memory table its owner fills: the owner filters it.
class OwnerFilledList : public ::testing::Test {
protected:
  void SetUp() override
  {
    ds.addField(QStringLiteral("Code"), FieldType::String, 6);
    ds.addField(QStringLiteral("Name"), FieldType::String, 40);
    ds.open();
    for (const char* name : {"Счетоводител", "Шофьор", "Счетоводител II"}) {
      ds.append();
      ds.field(1)->setAsString(QString::fromUtf8(name));
      ds.post();
    }
    ds.first();
    source = std::make_unique<DataSource>(&ds);
    form.resize(400, 300);
    edit = new TQorEdit(&form);
    edit->SetDataSource(source.get());
    edit->ShowGridOnKeyDown = true;
    form.show();
    QApplication::setActiveWindow(&form);
    edit->InnerEdit()->setFocus();
  }
  TestSupport::QtWarningsAllowed offscreen_;
  // No TearDown is needed: members are destroyed in reverse order, so the form with its edit goes
  // first, then the source, then the data set.
  HostSortedDataSet ds;
  std::unique_ptr<DataSource> source;
  QWidget form;
  TQorEdit* edit = nullptr;
};


TEST_F(OwnerFilledList, TypingInTheListAsksTheOwnerToFilter)
{
  QSignalSpy needToFilter(edit, &TQorEdit::OnNeedToFilter);
  QTest::sendKeyEvent(QTest::Click, edit->InnerEdit(), Qt::Key_unknown, QStringLiteral("с"), Qt::NoModifier);
  ASSERT_NE(edit->List(), nullptr);
  TCompCN* list = edit->List();
  QTest::sendKeyEvent(QTest::Click, list->Grid(), Qt::Key_unknown, QStringLiteral("ч"), Qt::NoModifier);
  // The first letter, which opened the list, is not counted; the owner is asked once for the added
  // letter and once more for the deleted one.
  EXPECT_EQ(needToFilter.count(), 1);
  QTest::keyClick(list->Grid(), Qt::Key_Backspace);
  EXPECT_EQ(needToFilter.count(), 2);
  EXPECT_EQ(list->SearchControl()->text(), QStringLiteral("с"));
  list->CloseWithoutPick();
}

TEST_F(QorEditTest, TypingInTheListOfAPlainTableRefiltersItWithoutTheOwner)
{
  edit->ShowGridOnKeyDown = true;
  QSignalSpy needToFilter(edit, &TQorEdit::OnNeedToFilter);
  // A MemDataSet is filtered by the list itself, so the signal stays silent while "пет" narrows
  // four rows to three.
  type(edit->InnerEdit(), QStringLiteral("п"));
  ASSERT_NE(edit->List(), nullptr);
  type(edit->List()->Grid(), QStringLiteral("ет"));
  EXPECT_EQ(needToFilter.count(), 0);
  EXPECT_EQ(ds->recordCount(), 3) << "Петров, Петя, Петкова";
  edit->List()->CloseWithoutPick();
}

TEST_F(QorEditTest, ButtonMouseEventsAndPassedProperties)
{
  edit->SetEllipsisVisible(true);
  QSignalSpy down(edit, &TQorEdit::OnEllipsisMouseDown);
  QSignalSpy up(edit, &TQorEdit::OnEllipsisMouseUp);
  QSignalSpy dbl(edit, &TQorEdit::OnEllipsisDblClick);
  QSignalSpy comboDown(edit, &TQorEdit::OnComboMouseDown);
  QSignalSpy comboDbl(edit, &TQorEdit::OnComboDblClick);
  QTest::mouseClick(edit->EllipsisButton(), Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 4));
  ASSERT_EQ(down.count(), 1);
  // The signal passes the button, the modifiers and the position within the button, in that order.
  EXPECT_EQ(down.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
  EXPECT_EQ(down.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
  EXPECT_EQ(down.at(0).at(2).toPoint(), QPoint(3, 4));
  EXPECT_EQ(up.count(), 1);
  QTest::mouseDClick(edit->EllipsisButton(), Qt::LeftButton);
  EXPECT_EQ(dbl.count(), 1);
  QTest::mouseDClick(edit->ComboButton(), Qt::RightButton);
  EXPECT_EQ(comboDbl.count(), 1);
  QTest::mousePress(edit->ComboButton(), Qt::RightButton);
  // One mouse-down in total, counted over the double click and this press.
  ASSERT_EQ(comboDown.count(), 1);
  EXPECT_EQ(comboDown.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
  QTest::mouseRelease(edit->ComboButton(), Qt::RightButton);
  // Hints are passed only while shown.
  edit->SetEllipsisHint(QStringLiteral("Избор от списък"));
  EXPECT_EQ(edit->EllipsisButton()->toolTip(), QString());
  edit->SetEllipsisShowHint(true);
  EXPECT_EQ(edit->EllipsisButton()->toolTip(), QStringLiteral("Избор от списък"));
  edit->SetEditHint(QStringLiteral("Код"));
  edit->SetEditShowHint(true);
  EXPECT_EQ(edit->InnerEdit()->toolTip(), QStringLiteral("Код"));
  // Upper case, a length limit and the whole control disabled at once.
  edit->SetEditCharCase(TQorEdit::ecUpperCase);
  edit->SetEditMaxLength(4);
  edit->InnerEdit()->clear();
  // Typed letters are turned to upper case and the fifth and sixth are cut off by the limit of 4.
  QTest::keyClicks(edit->InnerEdit(), QStringLiteral("abcdef"));
  EXPECT_EQ(edit->Text(), QStringLiteral("ABCD"));
  edit->SetEditColor(QColor(255, 255, 0));
  EXPECT_EQ(edit->EditColor(), QColor(255, 255, 0));
  edit->SetControlEnabled(false);
  EXPECT_FALSE(edit->InnerEdit()->isEnabled());
  EXPECT_FALSE(edit->EllipsisButton()->isEnabled());
  EXPECT_FALSE(edit->ComboButton()->isEnabled());
}

} // namespace LegacyQorEditTest
