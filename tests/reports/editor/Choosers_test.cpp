/*
 * Drives the windows in which an operator picks parameters: the set chooser, the parameter window,
 * the date chooser and the value chooser. The order rules of a chosen set are first tested on
 * TSetChoiseList, which needs no window; the window tests then click buttons and call DropRows to
 * show that the widgets keep the same rules. A modal window blocks its caller, so a test that
 * opens one first hands ModalDriver::onNextModal a handler, which acts on the window and closes
 * it.
 */
#include "DateFormU.h"
#include "GlobalUClock.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ParamChoise.h"
#include "LegacyStoreForm.h"
#include "ReportCallContext.h"
#include "TestSupport.h"
#include "FindFirstNext.h"
#include "QorDBGrid.h"
#include "QorDBNavigator.h"
#include "UStatusBarSec.h"
#include "QStringPrint.h"
#include "QuietTest.h"
#include "SetChoise.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ChoosersTest {

// Makes the number=caption lines that the choosers take as input, counting from 1: София and
// Пловдив give 1=София and 2=Пловдив.
QStringList numbered(const QStringList& captions)
{
  QStringList lines;
  for (int i = 0; i < captions.size(); ++i)
    lines << QString::number(i + 1) + QLatin1Char('=') + captions.at(i);
  return lines;
}

TEST(SetChoiseList, AddingRemovingAndMovingKeepTheChosenOrder)
{
  TSetChoiseList list;
  list.all = TSetChoiseList::FromLines(numbered({"a", "b", "c", "d"}));
  // The selection is a set of places in the full list and is added in list order, so {2, 0} gives
  // a and then c. The result holds the places the new entries got among the chosen ones.
  EXPECT_EQ(list.Add({2, 0}), (QList<int>{0, 1}));
  EXPECT_EQ(list.ChosenLines(), (QStringList{"1=a", "3=c"}));
  EXPECT_TRUE(list.Add({0}).isEmpty()) << "an entry already chosen is not added again";
  EXPECT_EQ(list.Add({1}, 1), QList<int>{1}) << "inserted at the drop position";
  EXPECT_EQ(list.ChosenCaptions(), (QStringList{"a", "b", "c"}));
  list.AddAll();
  EXPECT_EQ(list.ChosenCaptions(), (QStringList{"a", "b", "c", "d"}));

  struct Case {
    QList<int> selection;
    // 1 moves the block one place down and -1 one place up.
    int delta;
    TSetChoiseList::MoveResult result;
    QStringList order;
  };
  // Each case starts from a, b, c, d. Moving rows 1 and 2 down lets d jump over them. A block
  // already at the edge stays where it is, but a gap is reported even when the first selected row
  // is at the top, as with {0, 2} and -1.
  const Case cases[] = {
      {{1, 2}, 1, TSetChoiseList::Moved, {"a", "d", "b", "c"}},
      {{1, 2}, -1, TSetChoiseList::Moved, {"b", "c", "a", "d"}},
      {{0, 2}, -1, TSetChoiseList::NotConsecutive, {"a", "b", "c", "d"}},
      {{0}, -1, TSetChoiseList::Unchanged, {"a", "b", "c", "d"}},
      {{3}, 1, TSetChoiseList::Unchanged, {"a", "b", "c", "d"}},
      {{0, 1, 2, 3}, 1, TSetChoiseList::Unchanged, {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    // Moving changes the list, and the selection is passed as a variable that may change too, so
    // each case works on copies.
    TSetChoiseList copy = list;
    QList<int> selection = c.selection;
    EXPECT_EQ(copy.Move(selection, c.delta), c.result);
    EXPECT_EQ(copy.ChosenCaptions(), c.order);
  }
  struct Drop {
    QList<int> selection;
    // The row under the drop, counted before anything moves.
    int position;
    QStringList order;
    // The places of the moved rows afterwards; MoveTo writes them back into the selection it was
    // given.
    QList<int> selected;
  };
  // Unlike Move, a drop accepts a selection with a gap and closes it: a and c dropped below the
  // rows end up side by side after b and d.
  const Drop drops[] = {
      {{0, 1}, 3, {"c", "d", "a", "b"}, {2, 3}}, // before the drop row: one place further
      {{2, 3}, 0, {"c", "d", "a", "b"}, {0, 1}},
      {{0, 2}, -1, {"b", "d", "a", "c"}, {2, 3}}, // no row under the drop: to the end
      {{1}, 2, {"a", "c", "b", "d"}, {2}},
  };
  for (const Drop& d : drops) {
    TSetChoiseList copy = list;
    QList<int> selection = d.selection;
    EXPECT_EQ(copy.MoveTo(selection, d.position), TSetChoiseList::Moved);
    EXPECT_EQ(copy.ChosenCaptions(), d.order);
    EXPECT_EQ(selection, d.selected);
  }
  QList<int> every{0, 1, 2, 3};
  // With all rows selected there is none left to move past, so nothing changes wherever they are
  // dropped.
  EXPECT_EQ(list.MoveTo(every, 0), TSetChoiseList::Unchanged);
  // Both places refer to the list as it was before the removal: 3 is d and 0 is a, whatever order
  // they are given in.
  list.Remove({3, 0});
  EXPECT_EQ(list.ChosenCaptions(), (QStringList{"b", "c"}));
}

class Windows : public QuietTest {};

TEST_F(Windows, SetChooserMovesTheConsecutiveSelectionAndRefusesAGap)
{
  TSetChoise set(nullptr, numbered({"1", "2", "3", "4"}), numbered({"1", "2", "3", "4"}));
  set.ChosenList->item(1)->setSelected(true);
  set.ChosenList->item(2)->setSelected(true);
  set.btnDown->click();
  EXPECT_EQ(set.ChosenCaptions(), (QStringList{"1", "4", "2", "3"}));
  // The selection travels with the rows, so another click would move the same ones on.
  EXPECT_TRUE(set.ChosenList->item(2)->isSelected() && set.ChosenList->item(3)->isSelected());
  set.ChosenList->clearSelection();
  set.ChosenList->item(0)->setSelected(true);
  set.ChosenList->item(2)->setSelected(true);
  // Rows 0 and 2 leave a gap, so the click only gives a message and the order stays.
  set.btnUp->click();
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Изберете последователни полета"));
  EXPECT_EQ(set.ChosenCaptions(), (QStringList{"1", "4", "2", "3"}));
}

TEST_F(Windows, DropsAddMoveAndRemove)
{
  TSetChoise set(nullptr, numbered({"a", "b", "c"}), numbered({"a"}));
  set.AllList->item(2)->setSelected(true);
  // The two lists decide what a drop does. From the full list to the chosen one it adds, here at
  // row 0 and so before a.
  set.DropRows(set.AllList, set.ChosenList, 0);
  EXPECT_EQ(set.ChosenCaptions(), (QStringList{"c", "a"}));
  set.ChosenList->clearSelection();
  set.ChosenList->item(0)->setSelected(true);
  // -1 means no row under the drop, so c goes to the end.
  set.DropRows(set.ChosenList, set.ChosenList, -1);
  EXPECT_EQ(set.ChosenCaptions(), (QStringList{"a", "c"}));
  // Nothing is selected anew: c is still selected after its move, so it is the one that leaves the
  // chosen list.
  set.DropRows(set.ChosenList, set.AllList, 0);
  EXPECT_EQ(set.ChosenCaptions(), QStringList{"a"});
}

TEST_F(Windows, ParameterWindowNumbersItsRowsAndASetRowWritesTheChosenCaptions)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TParamChoise window;
  window.AddItem(QStringLiteral("От дата"), QString());
  window.AddItem(QStringLiteral("До дата"), QStringLiteral("01.02.2024"));
  auto* set = new TSetChoise(&window, numbered({"София", "Пловдив", "Варна"}), {});
  window.AddItem(QStringLiteral("Вид"), QString(), nullptr, set);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Избор на параметри"));
  EXPECT_EQ(window.btnOk->text(), QStringLiteral("Избор"));
  const QStringList captions{"1. От дата", "2. До дата", "3. Вид"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window.Caption(i)->text(), captions.at(i));
    // Rows are 61 pixels apart and an edit lies 18 below its caption: for row 2 the caption is at
    // 18 + 122 = 140 and the edit at 158.
    EXPECT_EQ(window.Caption(i)->geometry().top(), 18 + 61 * i);
    EXPECT_EQ(window.Caption(i)->geometry().left(), 9);
    EXPECT_EQ(window.ValueEdit(i)->geometry().top(), 36 + 61 * i);
  }
  EXPECT_EQ(window.ValueEdit(1)->text(), QStringLiteral("01.02.2024"));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* chooser = dynamic_cast<TSetChoise*>(w);
    ASSERT_NE(chooser, nullptr);
    chooser->AllList->item(0)->setSelected(true);
    chooser->btnAdd->click();
    // Leaves only the next row selected for the second click.
    chooser->AllList->clearSelection();
    chooser->AllList->item(2)->setSelected(true);
    chooser->btnAdd->click();
    chooser->btnOk->click();
  });
  window.ChooserButton(2)->click();
  // The chosen captions are joined by a comma without a blank, and their numbers are left out.
  EXPECT_EQ(window.ValueEdit(2)->text(), QStringLiteral("София,Варна"));
  // The test gave row 1 no chooser, yet its button opens a dialog as well.
  ModalDriver::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  window.ChooserButton(1)->click();
  EXPECT_EQ(window.ValueEdit(1)->text(), QStringLiteral("01.02.2024")) << "a cancelled chooser leaves the edit";
}

TEST_F(Windows, DateChooserReturnsTheDayAtMidnight)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QDateTime value(QDate(2024, 5, 12), QTime(14, 30));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = dynamic_cast<TDateForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Избор на дата"));
    form->btnOK->click();
  });
  // value is both the day offered and the result: confirming it unchanged keeps the day and drops
  // 14:30. The expected value is in UTC because QDateTime compares moments, so a local midnight
  // would differ in most time zones.
  ASSERT_TRUE(ChooseDate(nullptr, value));
  EXPECT_EQ(value, QDateTime(QDate(2024, 5, 12), QTime(0, 0), Qt::UTC)); // the wall-clock form
}

TEST_F(Windows, TheParameterWindowOpensWhereTheOperatorLeftIt)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  CallContext().FormPositionsName = QStringLiteral("ParamsTest");
  // Set before the first window opens, because the remembered size belongs to the operator of the
  // current call.
  CallContext().OperatorNumber = 7;
  std::vector<TParamPromptRow> rows(1);
  rows[0].kind = TParamPromptRow::Values;
  rows[0].label = QStringLiteral("Отдел");
  rows[0].values = QStringList{"А", "Б"};
  ModalDriver::onNextModal([](QWidget* w) {
    w->resize(611, 287);
    static_cast<TParamChoise*>(w)->btnCancel->click();
  });
  // Cancelling gives false, but the size is remembered all the same, as the second opening shows.
  EXPECT_FALSE(ShowParamChoise(rows));
  QSize reopened;
  ModalDriver::onNextModal([&reopened](QWidget* w) {
    reopened = w->size();
    static_cast<TParamChoise*>(w)->btnOk->click();
  });
  EXPECT_TRUE(ShowParamChoise(rows));
  EXPECT_EQ(reopened, QSize(611, 287));
  // Another operator has a place of his own.
  CallContext().OperatorNumber = 8;
  ModalDriver::onNextModal([&reopened](QWidget* w) {
    reopened = w->size();
    static_cast<TParamChoise*>(w)->btnCancel->click();
  });
  ShowParamChoise(rows);
  EXPECT_NE(reopened, QSize(611, 287));
  CallContext() = ReportCallContext();
}

TEST_F(Windows, ValueChooserGivesTheFirstColumnOfTheChosenRowAndNothingOverNoRows)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet values;
  values.addField(QStringLiteral("Value"), FieldType::WideString, 20);
  values.open();
  {
    Tchst chooser(nullptr, &values);
    // Confirming is possible without rows too and gives an empty text.
    ModalDriver::onNextModal([](QWidget* w) { static_cast<Tchst*>(w)->btnOk->click(); });
    chooser.exec();
    EXPECT_EQ(chooser.ChosenText(), QString());
  }
  for (const char* v : {"Б", "В"}) {
    values.append();
    values.field(0)->setAsString(QString::fromUtf8(v));
    values.post();
  }
  Tchst chooser(nullptr, &values);
  // The grid with its find bar, the navigator and the record counts.
  EXPECT_EQ(chooser.FindBar->DbGrid(), chooser.Grid);
  EXPECT_TRUE(chooser.StatusBar->PanelText(0).contains(QStringLiteral("Брой записи: 2")))
      << chooser.StatusBar->PanelText(0).toStdString();
  EXPECT_EQ(chooser.Navigator->VisibleButtonCount(), 4) << "first, prior, next, last";
  ModalDriver::onNextModal([](QWidget* w) {
    auto* c = static_cast<Tchst*>(w);
    // Row 1 holds В. Row 0 would not show whether the choice or just the first row was returned.
    c->Grid->setCurrentIndex(c->Grid->model()->index(1, 0));
    c->btnOk->click();
  });
  chooser.exec();
  EXPECT_EQ(chooser.ChosenText(), QStringLiteral("В"));
  // The same chooser runs again, so the cancel has to clear the В left by the run before.
  ModalDriver::onNextModal([](QWidget* w) { static_cast<Tchst*>(w)->btnCancel->click(); });
  chooser.exec();
  EXPECT_EQ(chooser.ChosenText(), QString());
  // The find bar moves to the row it finds; Ctrl+Enter confirms it.
  values.first();
  ModalDriver::onNextModal([](QWidget* w) {
    auto* c = static_cast<Tchst*>(w);
    c->FindBar->Edit->setText(QStringLiteral("В"));
    c->FindBar->FindBtnClick(fnFirst);
    QTest::keyClick(c->Grid, Qt::Key_Return, Qt::ControlModifier);
  });
  chooser.exec();
  EXPECT_EQ(chooser.ChosenText(), QStringLiteral("В"));
}

} // namespace ChoosersTest
