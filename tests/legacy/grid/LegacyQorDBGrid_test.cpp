/*
 * Drives the grid with simulated clicks, keys and wheel turns over a table of 300 records and
 * checks what reaches the data set, the marks, the block and the helper windows. Columns 1 to 4
 * are ID, Name, City and Amount; the cities repeat in fours (София, Варна, Пловдив, Русе) and
 * Amount is 1.5 times the ID, null in each tenth row, which is where the expected numbers come
 * from. Modal dialogs are worked by a zero timer set before the key that opens them. Refusals are
 * read from QuietProcessingMessage, while the delete tests turn QuietProcessing off and queue
 * their answers in ScriptedAnswers. The width and caption tests do without the form and build what
 * they need themselves.
 */
#include "FieldsChoise.h"
#include "FindFirstNextAdv.h"
#include "GlobalUMessages.h"
#include "GoToRowU.h"
#include "GridFilter.h"
#include "LegacyGridFixture.h"
#include "LegacyQorDBGridHeader.h"
#include "LegacyStoreForm.h"
#include "SumaU.h"
#include "UStatusBarSec.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace LegacyQorDBGridTest {
using namespace Legacy;

namespace {

// Record and column count from 1 as in the grid's own calls, the model's indexes from 0. A row
// scrolled out of view gives a point outside the viewport, so callers stay within the first ten
// rows.
QPoint cellCentre(Legacy::TQorDBGrid* grid, int recNo, int column)
{
  return grid->visualRect(grid->model()->index(recNo - 1, column - 1)).center();
}

// With no sum window open the result is a marker text, so a failed expectation prints it instead
// of the test crashing on a null pointer.
QString sumShown()
{
  return Suma ? Suma->Edit1->text() : QStringLiteral("<no sum window>");
}

} // namespace

TEST_F(LegacyGridForm, ShowsVisibleFieldsThroughTheDataSetModel)
{
  EXPECT_EQ(grid->model()->rowCount(), 300);
  EXPECT_EQ(grid->model()->columnCount(), 4) << "the invisible field has no column";
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Име"));
  // Column 2 of the helper is model column 1, the Name field, so one click checks both the record
  // and the field.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 3, 2));
  EXPECT_EQ(ds->recNo(), 3) << "a click moves the data set";
  EXPECT_EQ(grid->SelectedField()->fieldName(), QStringLiteral("Name"));
}

TEST_F(LegacyGridForm, OwnMarkingByClicksAndKeys)
{
  grid->SetNewMultiSelect(true);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 2, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 5, 1));
  EXPECT_EQ(grid->SelectedRows().count(), 2);
  EXPECT_TRUE(grid->RowMarked(2));
  EXPECT_TRUE(grid->RowMarked(5));
  // A second Ctrl+click on a marked row takes the mark away, which leaves row 5 as the one marked
  // row for the range below.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 2, 1));
  EXPECT_FALSE(grid->RowMarked(2)) << "toggled off";
  // The last click was on row 2, yet the range starts at the marked row 5: 5, 6, 7 and 8 make 4,
  // where a start at row 2 would give 7.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(grid, 8, 1));
  EXPECT_EQ(grid->SelectedRows().count(), 4) << "rows 5 to 8";
  EXPECT_TRUE(grid->RowMarked(7));
  EXPECT_EQ(ds->recNo(), 8) << "back on the clicked row";
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(grid->SelectedRows().count(), 300);
  goTo(10, 1);
  key(Qt::Key_F7);
  // One key drops both kinds of selection, the 300 marks and the block begun with F7. The grid has
  // to consume it, or the window system's meaning of Alt+F4 would apply.
  key(Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(grid->SelectedRows().count(), 0);
  EXPECT_FALSE(grid->GetBlock().Active);
  EXPECT_TRUE(form->isVisible()) << "Alt+F4 does not close the window";
}

// Shift+Down marks the row being moved to. Alt+Down picks its row by the state of the next one: if
// that is marked the current row toggles, otherwise the next row does.
TEST_F(LegacyGridForm, ShiftDownMarksNextRowAndAltDownToggles)
{
  grid->SetNewMultiSelect(true);
  goTo(4, 1);
  key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(grid->RowMarked(5));
  EXPECT_EQ(ds->recNo(), 5) << "the key goes on to the grid";
  // Row 5 still carries its mark from the step before, so from row 4 the toggle falls on row 4
  // itself.
  goTo(4, 1);
  key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(grid->RowMarked(4)) << "the next row was marked: the current one toggles";
  EXPECT_TRUE(grid->RowMarked(5));
  goTo(7, 1);
  key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(grid->RowMarked(8)) << "the next row was not marked: it toggles";
  EXPECT_FALSE(grid->RowMarked(7));
}

// F7 sets the upper left corner and F8 the lower right, both counted from 1. An end row above the
// start row, here 2 against 3, makes the block inactive; the corners are not swapped.
TEST_F(LegacyGridForm, BlockStartEndAndInverseBlockIsInactive)
{
  goTo(3, 1);
  key(Qt::Key_F7);
  goTo(6, 2);
  key(Qt::Key_F8);
  const Legacy::TQorDBGrid::Block b = grid->GetBlock();
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.TopX, 1);
  EXPECT_EQ(b.TopY, 3);
  EXPECT_EQ(b.DownX, 2);
  EXPECT_EQ(b.DownY, 6);
  goTo(2, 2);
  key(Qt::Key_F8);
  EXPECT_FALSE(grid->GetBlock().Active) << "the end above the start";
}

// Ctrl+1 picks its rows by what is selected: marked rows if there are some, else the block's rows
// when the current column lies in it, else the whole table.
TEST_F(LegacyGridForm, ColumnSumOfAllMarkedAndBlockRows)
{
  goTo(1, 4);
  key(Qt::Key_1, Qt::ControlModifier);
  // 1.5 * (1+..+300) less the rows 10, 20, .. 300: 1.5 * (45150 - 4650)
  EXPECT_EQ(sumShown(), QStringLiteral("60750.00"));
  EXPECT_EQ(Suma->Label1->text(), QStringLiteral("Сума на Сума"));
  Suma->close();
  grid->SetNewMultiSelect(true);
  // Row 1 gives 1.50 and row 3 gives 4.50; row 10 has a null Amount and adds nothing, so the total
  // is 6.00.
  for (int r : {1, 10, 3}) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, r, 4));
  }
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(sumShown(), QStringLiteral("6.00")) << "the empty row 10 is skipped";
  Suma->close();
  // The marks must go first, since they would otherwise decide which rows are summed instead of
  // the block.
  key(Qt::Key_F4, Qt::AltModifier);
  goTo(2, 3);
  key(Qt::Key_F7);
  goTo(4, 4);
  key(Qt::Key_F8);
  // Rows 2 to 4 hold 3.00, 4.50 and 6.00, together 13.50.
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(sumShown(), QStringLiteral("13.50"));
  Suma->close();
  goTo(2, 1);
  // The format belongs to Amount and plays no part in the ID sum that follows; it takes effect in
  // the last sum of this test.
  ds->fieldByName(QStringLiteral("Amount"))->displayFormat = QStringLiteral("0");
  grid->SetCurrentColumnNumber(1);
  // The block covers columns 3 and 4, so for column 1 it does not count and the sum is 300 * 301 /
  // 2 = 45150.
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(sumShown(), QStringLiteral("45150")) << "integer column outside the block: all rows";
  Suma->close();
  // Back inside the block, which is still rows 2 to 4: the same 13.50 is now rounded to 14 by the
  // format "0".
  goTo(2, 4);
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(sumShown(), QStringLiteral("14")) << "a display format without a point shows no decimals";
  Suma->close();
}

TEST_F(LegacyGridForm, TextColumnIsNotSummed)
{
  goTo(1, 2);
  // Cleared first so that the text compared below can only come from this key press.
  QuietProcessingMessage.clear();
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Полето не подлежи на сумиране!"));
  EXPECT_TRUE(Suma.isNull());
}

// The filter works on each change of the edit, without Enter. Words are separated by blanks,
// letter case is ignored, and a row stays when each word occurs in some column's displayed text.
TEST_F(LegacyGridForm, QuickFilterByWords)
{
  key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(GridFilter.isNull()) << "only with Filtrate";
  grid->Filtrate = true;
  key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_FALSE(GridFilter.isNull());
  QLineEdit* edit = GridFilter->Edit();
  // Each letter travels as the event's text with an unknown key code, because QTest::keyClicks
  // maps characters through Latin-1, which has no Cyrillic.
  for (QChar ch : QStringLiteral("варна 1")) {
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  // Varna rows are ID 2, 6, 10 ...; with "1" in any column text.
  EXPECT_TRUE(ds->filtered());
  const int count = ds->recordCount();
  // Without this check the loop below would pass on an empty result without comparing a single
  // city.
  EXPECT_GT(count, 0);
  for (ds->first(); !ds->eof(); ds->next()) {
    EXPECT_EQ(ds->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("Варна"));
  }
  edit->setText(QStringLiteral("   "));
  EXPECT_EQ(ds->recordCount(), 300) << "blanks show every row";
  edit->setText(QStringLiteral("име 25 пловдив"));
  int expected = 0;
  // Recomputes the result from the data pattern. The word "име" is in each name and excludes
  // nothing, "пловдив" keeps the IDs 3, 7, 11 and so on, and "25" may stand in the number or in
  // the amount: row 167 counts because 167 * 1.5 is 250.50.
  for (int i = 1; i <= 300; ++i) {
    const QString amount = i % 10 != 0 ? QString::number(i * 1.5, 'f', 2) : QString();
    if ((i - 1) % 4 == 2 && (QString::number(i).contains(QStringLiteral("25")) || amount.contains(QStringLiteral("25")))) {
      ++expected;
    }
  }
  ASSERT_GT(expected, 1);
  EXPECT_EQ(ds->recordCount(), expected) << "every word in any column, in any order";
  QTest::keyClick(edit, Qt::Key_Escape);
  // The window is destroyed by a deferred delete, which would otherwise wait for an event loop;
  // sending it here makes the null check below meaningful.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(GridFilter.isNull());
  EXPECT_EQ(grid->FilterText(), QStringLiteral("име 25 пловдив")) << "the filter stays in force";
  // The edit belonged to the window just destroyed, so the pointer must not be used from here on.
  edit = nullptr;
  // The filter text is kept by the grid and outlives the window, so it is cleared through the
  // grid.
  grid->SetFilterText(QString());
  EXPECT_EQ(ds->recordCount(), 300);
}

// Moving the data set to a match must also move the view's selection. The current index and the
// selected indexes are compared separately because Qt keeps them apart, and one can move while the
// other stays.
TEST_F(LegacyGridForm, FindBarMovesTheHighlightToTheFoundRowAndEnterSearches)
{
  TFindFirstNextAdv bar(form.get());
  bar.SetDbGrid(grid);
  bar.show();
  goTo(1, 2);
  ASSERT_TRUE(grid->selectionModel()->isSelected(grid->currentIndex()));
  bar.Edit()->setText(QStringLiteral("име 29"));
  bar.Search(fdFirst);
  ASSERT_EQ(ds->recNo(), 29);
  EXPECT_EQ(grid->currentIndex().row(), 28);
  const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
  ASSERT_EQ(selected.size(), 1) << "one highlighted cell";
  EXPECT_EQ(selected.first(), grid->currentIndex()) << "the highlight is on the found row, not where it was";
  // Enter in the edit looks for the next match from the current record.
  QTest::keyClick(bar.Edit(), Qt::Key_Return);
  EXPECT_EQ(ds->recNo(), 290);
  EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
  EXPECT_EQ(grid->currentIndex().row(), 289);
}

// Walks the matches of "име 29" in the Name column, which are the rows 29 and 290 to 299, then
// narrows the match to whole values and finally widens the search to the other columns.
TEST_F(LegacyGridForm, FindBarForwardBackwardInColumnAndNotFound)
{
  TFindFirstNextAdv bar(form.get());
  bar.SetDbGrid(grid);
  goTo(1, 2);
  bar.Edit()->setText(QStringLiteral("име 29"));
  bar.Search(fdFirst);
  EXPECT_EQ(ds->recNo(), 29);
  bar.Search(fdNext);
  EXPECT_EQ(ds->recNo(), 290);
  bar.Search(fdNext);
  EXPECT_EQ(ds->recNo(), 291);
  bar.Search(fdPrev);
  EXPECT_EQ(ds->recNo(), 290);
  // As a whole value the text fits row 29 alone, which lies behind row 290. The search forward
  // fails, the record stays, and the message names the column and the direction.
  bar.SetStringKindFind(skfWhole);
  QuietProcessingMessage.clear();
  bar.Search(fdNext);
  EXPECT_EQ(ds->recNo(), 290);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Търсеният низ не бе открит в колоната [Име] от текущия запис напред."));
  bar.SetKindFind(kfAll);
  bar.SetStringKindFind(skfContain);
  bar.Edit()->setText(QStringLiteral("русе"));
  // Русе stands in rows 4, 8, 12 and so on, so from row 5 the next one is 8. The search starts in
  // column 1 and moves the current column to the one with the match.
  goTo(5, 1);
  bar.Search(fdNext);
  EXPECT_EQ(ds->recNo(), 8);
  EXPECT_EQ(grid->CurrentColumnNumber(), 3);
  // Row 3 holds 3 * 1.5, whose plain text would be 4.5 and would not contain "4.50".
  bar.Edit()->setText(QStringLiteral("4.50"));
  bar.Search(fdFirst);
  EXPECT_EQ(ds->recNo(), 3) << "float text with the display format's decimals";
}

TEST_F(LegacyGridForm, TitleClickSortsMemoryTableAscendingThenDescending)
{
  grid->SortKBMEMTABLE = true;
  // Ten pixels into the section keeps the click away from the border, where the header would take
  // it as the start of a resize.
  const QPoint title(grid->horizontalHeader()->sectionViewportPosition(1) + 10, 5);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(grid->SortState(), 1);
  ds->first();
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Име 1"));
  // The names sort as text, not by their number, so in descending order "Име 99" comes before "Име
  // 300".
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(grid->SortState(), 2);
  ds->first();
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Име 99"));
  grid->horizontalHeader()->moveSection(0, 2);
  // The move shifted the sections, so the click position has to be worked out again.
  const QPoint moved(grid->horizontalHeader()->sectionViewportPosition(1) + 10, 5);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, moved);
  EXPECT_EQ(grid->SortState(), 1) << "a click of its own after a column move sorts";
}

// The handler gets the new column, the former one (-1 before the first sort) and the direction by
// reference. What it leaves in dest becomes the sort state: 2 here, where a first sort without a
// handler gives 1.
TEST_F(LegacyGridForm, OnSortHandlerDecides)
{
  int calls = 0;
  grid->OnSort = [&](int column, int old, TQorDBSortDest& dest) {
    ++calls;
    EXPECT_EQ(column, 2);
    EXPECT_EQ(old, -1);
    dest = 2;
  };
  grid->SortByColumn(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(grid->SortColumn(), 2);
  EXPECT_EQ(grid->SortState(), 2);
}

TEST_F(LegacyGridForm, FieldChooserRebuildsColumns)
{
  // The timer must be set before the key: F10 does not return until the dialog closes, so the
  // lambda runs inside the dialog's own event loop.
  QTimer::singleShot(0, [] {
    auto* w = qobject_cast<TChFieldsComp*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ListView1->count(), 4);
    EXPECT_EQ(w->ListView2->count(), 4);
    w->ListView2->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    // Left takes ID off the right list, leaving Name, City and Amount. Ctrl+Up then lifts Amount
    // from the third place to the second, and Return accepts Name, Amount, City.
    QTest::keyClick(w->ListView2, Qt::Key_Left);
    EXPECT_EQ(w->ListView2->count(), 3);
    w->ListView2->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(w->ListView2, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(w->ListView2, Qt::Key_Return);
  });
  key(Qt::Key_F10);
  ASSERT_EQ(grid->model()->columnCount(), 3);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Име"));
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Сума"));
  QTimer::singleShot(0, [] {
    auto* w = qobject_cast<TChFieldsComp*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    w->RemoveAll();
    w->Confirm();
  });
  TFieldsChoise().Execute(grid);
  EXPECT_EQ(grid->model()->columnCount(), 4) << "an empty right list shows every visible field";
}

// Items 0 and 2 are selected with a gap between them. The move is refused with a message and the
// order stays, so item 1 is still Име.
TEST_F(LegacyGridForm, FieldChooserNonConsecutiveMoveShowsMessage)
{
  QTimer::singleShot(0, [] {
    auto* w = qobject_cast<TChFieldsComp*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    w->ListView2->item(0)->setSelected(true);
    w->ListView2->item(2)->setSelected(true);
    w->MoveSelected(1);
    EXPECT_EQ(w->ListView2->item(1)->text(), QStringLiteral("Име"));
    w->reject();
  });
  QuietProcessingMessage.clear();
  key(Qt::Key_F10);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Изберете последователни полета"));
  EXPECT_EQ(grid->model()->columnCount(), 4) << "cancel changes nothing";
}

// The dialog opens on the current record with the record count as its upper limit, and Return
// accepts the number. On a filtered table the key answers with a message instead.
TEST_F(LegacyGridForm, GoToRowWithAltG)
{
  goTo(2, 1);
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TGoToRow*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->SE1->value(), 2);
    EXPECT_EQ(dlg->SE1->maximum(), 300);
    dlg->SE1->setValue(299);
    QTest::keyClick(dlg->SE1, Qt::Key_Return);
  });
  key(Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(ds->recNo(), 299);
  grid->SetFilterText(QStringLiteral("варна"));
  QuietProcessingMessage.clear();
  // No timer is set for this key press, so the refusal has to come without a modal dialog, which
  // would hold the test up.
  key(Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Търсенето във филтрирана таблица е невъзможно!"));
}

TEST_F(LegacyGridForm, DeleteMarkedRowsAsksAndNoKeepsBlock)
{
  // With quiet processing on no question would be put to the scripted answers, so it is off before
  // the first delete.
  QuietProcessing = false;
  grid->SetNewMultiSelect(true);
  for (int r : {2, 4, 6}) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, r, 1));
  }
  ScriptedAnswers::push(mrNo);
  key(Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 300);
  // The marks survived the No, so the same key asks about the same three rows again and now
  // removes them: 300 - 3 = 297.
  ScriptedAnswers::push(mrYes);
  key(Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 297);
  EXPECT_EQ(grid->SelectedRows().count(), 0);
  EXPECT_FALSE(ds->locate(QStringLiteral("ID"), 4));
  // A block: rows 10 to 12 after the question.
  goTo(10, 1);
  key(Qt::Key_F7);
  goTo(12, 1);
  key(Qt::Key_F8);
  // The marks went with the deleted rows, so one question, about the block, is left to answer.
  // Rows 10 to 12 take the count from 297 to 294.
  ScriptedAnswers::push(mrYes);
  key(Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 294);
  EXPECT_FALSE(grid->GetBlock().Active);
  ScriptedAnswers::clear();
}

TEST_F(LegacyGridForm, DeleteCurrentRecordAsksAndShrinksBlock)
{
  QuietProcessing = false;
  goTo(5, 1);
  key(Qt::Key_F7);
  goTo(9, 1);
  key(Qt::Key_F8);
  // Row 6 lies inside the block of rows 5 to 9, so deleting it pulls the lower edge up from 9 to
  // 8.
  goTo(6, 1);
  ScriptedAnswers::push(mrNo);
  key(Qt::Key_F6);
  EXPECT_EQ(ds->recordCount(), 300);
  ScriptedAnswers::push(mrYes);
  key(Qt::Key_F6);
  EXPECT_EQ(ds->recordCount(), 299);
  EXPECT_EQ(grid->GetBlock().DownY, 8);
  grid->SetReadOnly(true);
  // No answer is queued here: a read-only grid ignores F6 before it gets to ask.
  key(Qt::Key_F6);
  EXPECT_EQ(ds->recordCount(), 299) << "read-only grid";
  ScriptedAnswers::clear();
}

TEST_F(LegacyGridForm, CopyAndPasteRowsOfTheBlock)
{
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 300) << "no marks, no block: nothing pasted";
  key(Qt::Key_F9);
  EXPECT_EQ(ds->recordCount(), 300) << "F9 without marks or block changes nothing";
  // The block is two rows by two columns. F9 appends one new record per row, giving 302, and fills
  // ID and Name, so City stays null in the copies.
  goTo(1, 1);
  key(Qt::Key_F7);
  goTo(2, 2);
  key(Qt::Key_F8);
  key(Qt::Key_F9);
  ASSERT_EQ(ds->recordCount(), 302);
  ds->last();
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Име 2"));
  EXPECT_TRUE(ds->fieldByName(QStringLiteral("City"))->isNull()) << "only the block's columns";
}

// Copies Пловдив from row 3 over the Русе of row 4, then clears the same cell. Clearing leaves a
// null value, not an empty text.
TEST_F(LegacyGridForm, CellCopyPasteAndClear)
{
  goTo(3, 3);
  key(Qt::Key_F4, Qt::ControlModifier);
  goTo(4, 3);
  key(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("Пловдив"));
  key(Qt::Key_F3, Qt::ControlModifier);
  EXPECT_TRUE(ds->fieldByName(QStringLiteral("City"))->isNull());
}

TEST_F(LegacyGridForm, StatusBarFollowsTheDataSet)
{
  DataSource source(ds.get());
  int formerCalls = 0;
  // Set before the bar is attached, because the bar puts its own handler in this place and has to
  // call the one it found there.
  source.onDataChange = [&](DataSource&, DataEvent) { ++formerCalls; };
  auto* bar = new TUStatusBarSec(form.get());
  bar->SetDataSource(&source);
  EXPECT_EQ(bar->PanelText(0), QStringLiteral("Брой записи: 300"));
  EXPECT_EQ(bar->PanelText(1), QStringLiteral("Текущ запис: 1"));
  goTo(42, 1);
  EXPECT_EQ(bar->PanelText(1), QStringLiteral("Текущ запис: 42"));
  EXPECT_GT(formerCalls, 0) << "the form's own handler still runs";
  ds->edit();
  EXPECT_EQ(bar->PanelText(1), QStringLiteral("Текущ запис: 42 - редакция"));
  ds->cancel();
  ds->insert();
  EXPECT_EQ(bar->PanelText(1), QStringLiteral("Добавяне на елемент"));
  ds->cancel();
  // One city in four leaves 300 / 4 = 75 records, and under a filter the current record panel
  // stays blank.
  grid->SetFilterText(QStringLiteral("русе"));
  EXPECT_EQ(bar->PanelText(0), QStringLiteral("Брой записи: 75"));
  EXPECT_EQ(bar->PanelText(1), QString());
  ds->close();
  EXPECT_EQ(bar->PanelText(0), QString());
  // Detached while the source is still alive; this is the step that puts the former handler back.
  bar->SetDataSource(nullptr);
  EXPECT_TRUE(static_cast<bool>(source.onDataChange)) << "the former handler is given back";
  delete bar;
}

TEST_F(LegacyGridForm, StoreSavesAndRestoresGridColumnsPerOperator)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("prog"));
  TStoreForm::SetProgramFolder(folder);
  TStoreForm store(form.get());
  std::vector<GridColumn> cols(2);
  cols[0].fieldName = QStringLiteral("City");
  cols[1].fieldName = QStringLiteral("ID");
  cols[1].color = QColor(255, 0, 0);
  grid->SetColumns(cols);
  grid->setColumnWidth(0, 111);
  ASSERT_TRUE(store.SaveByName(9, QStringLiteral("Dravo_SF")));
  // An empty column list returns the grid to the four visible fields, so what is seen after
  // loading must come from the store.
  grid->SetColumns({});
  // Loading for an operator with nothing stored still reports success and leaves the columns as
  // they are.
  ASSERT_TRUE(store.LoadByName(8, QStringLiteral("Dravo_SF")));
  EXPECT_EQ(grid->model()->columnCount(), 4) << "another operator";
  ASSERT_TRUE(store.LoadByName(9, QStringLiteral("Dravo_SF")));
  ASSERT_EQ(grid->model()->columnCount(), 2);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Град"));
  EXPECT_EQ(grid->columnWidth(0), 111);
  EXPECT_EQ(grid->Columns()[1].color, QColor(255, 0, 0));
  // The folder is static and shared by later tests in the same process, so it is reset here.
  TStoreForm::SetProgramFolder(QString());
}

// One notch of a wheel is an angle of 120; a negative one goes to the next record. From 10 one
// notch down gives 11, and two up from there give 9.
TEST_F(LegacyGridForm, WheelMovesOneRecordPerTurn)
{
  goTo(10, 1);
  QWheelEvent down(QPointF(20, 20), grid->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid->viewport(), &down);
  EXPECT_EQ(ds->recNo(), 11);
  QWheelEvent up(QPointF(20, 20), grid->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid->viewport(), &up);
  QApplication::sendEvent(grid->viewport(), &up);
  EXPECT_EQ(ds->recNo(), 9);
}

TEST_F(LegacyGridForm, F2EditingSwallowsTypingUntilF2)
{
  // The key options are a bit mask with one bit per option number. With this bit set, editing
  // starts by F2 and typed characters are dropped.
  grid->KeyOptions |= 1u << dgkF2;
  goTo(3, 2);
  QTest::keyClicks(grid, QStringLiteral("zz"));
  EXPECT_EQ(ds->state(), DataSetState::Browse) << "typing does not start an edit";
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Име 3"));
  key(Qt::Key_F2);
  EXPECT_EQ(ds->state(), DataSetState::Edit);
  ds->cancel();
}

// Each case has a row of its own, from 3 to 6, none of them a tenth row, so each cell holds a
// value before it is edited. Clearing must store null, not zero and not the former value.
TEST_F(LegacyGridForm, NumberCellEditedWithF2TakesTheTypedTextAndAClearedCellBecomesEmpty)
{
  grid->KeyOptions |= 1u << dgkF2;
  struct Case {
    int column;
    const char* field;
    const char* typed; // nullptr: the cell is cleared
    QVariant expected;
  };
  const Case cases[] = {
      {4, "Amount", nullptr, QVariant()},
      {4, "Amount", "12.25", QVariant(12.25)},
      {1, "ID", nullptr, QVariant()},
      {1, "ID", "77", QVariant(77)},
  };
  int recNo = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.field), QLatin1String(c.typed ? c.typed : "cleared")).toStdString());
    goTo(recNo, c.column);
    key(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr) << "a number cell is edited as text";
    QTest::keyClick(editor, Qt::Key_Backspace); // F2 selected the whole text
    if (c.typed)
      QTest::keyClicks(editor, QString::fromLatin1(c.typed));
    QTest::keyClick(editor, Qt::Key_Return);
    if (ds->state() != DataSetState::Browse)
      ds->post();
    // Return and the post may leave the cursor on another record, so the edited row is selected
    // again before its field is read.
    ds->setRecNo(recNo);
    const Field* f = ds->fieldByName(QString::fromLatin1(c.field));
    if (c.expected.isNull())
      EXPECT_TRUE(f->isNull()) << "the old value came back: " << f->asString().toStdString();
    else
      EXPECT_EQ(f->asString(), c.expected.toString());
    ++recNo;
  }
}

// The data set is declared before the grid, so the grid, which keeps a pointer to it, is destroyed
// first. The column has to hold ten digits plus the delegate's margin on both sides.
TEST(LegacyGridWidths, ACodeOfDigitsFillingItsFieldIsShownWhole)
{
  TestSupport::QtWarningsAllowed offscreen;
  MemDataSet ds;
  ds.addField(QStringLiteral("EGN"), FieldType::String, 10)->setDisplayLabel(QStringLiteral("ЕГН"));
  ds.open();
  ds.append();
  ds.fieldByName(QStringLiteral("EGN"))->setAsString(QStringLiteral("7501020010"));
  ds.post();
  Legacy::TQorDBGrid grid;
  grid.SetDataSet(&ds);
  const QFontMetrics fm(grid.font());
  // The delegate keeps a margin of the focus frame on both sides.
  const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
  EXPECT_GE(grid.columnWidth(0), fm.horizontalAdvance(QStringLiteral("7501020010")) + margins);
}

// With a field size of 2 the title decides the width, up to a limit that a title of 200 wide
// letters must run into.
TEST(LegacyGridWidths, AShortFieldIsAsWideAsItsTitle)
{
  TestSupport::QtWarningsAllowed offscreen;
  MemDataSet ds;
  ds.addField(QStringLiteral("F7"), FieldType::String, 2)->setDisplayLabel(QStringLiteral("Инициали (7)"));
  ds.addField(QStringLiteral("Long"), FieldType::String, 2)->setDisplayLabel(QString(200, u'Ш'));
  ds.open();
  Legacy::TQorDBGrid grid;
  grid.SetDataSet(&ds);
  const QFontMetrics fm(grid.horizontalHeader()->font());
  EXPECT_GE(grid.columnWidth(0), fm.horizontalAdvance(QStringLiteral("Инициали (7)")));
  EXPECT_LT(grid.columnWidth(1), fm.horizontalAdvance(QString(200, u'Ш'))) << "a very long title does not widen past the widest column";
}

TEST_F(LegacyGridForm, InsertAndKeysThatDoNothing)
{
  goTo(5, 1);
  key(Qt::Key_F5);
  EXPECT_EQ(ds->state(), DataSetState::Insert);
  ds->cancel();
  // The full option set rules out that F11, F12 and Ctrl+F10 do nothing merely because their
  // options are switched off.
  grid->KeyOptions = AllDBGridKeyOptions;
  for (int k : {int(Qt::Key_F11), int(Qt::Key_F12)}) {
    key(k);
  }
  key(Qt::Key_F10, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 300);
  EXPECT_EQ(ds->state(), DataSetState::Browse);
  EXPECT_EQ(grid->model()->columnCount(), 4);
}

TEST_F(LegacyGridForm, ColumnFitToTitleWithCtrlAndToDataOtherwise)
{
  const QFontMetrics fm(grid->font());
  // A press without a release leaves Ctrl held in the grid's eyes, and FitColumn then measures the
  // title instead of the data.
  QKeyEvent ctrlHeld(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(grid, &ctrlHeld);
  grid->FitColumn(1);
  EXPECT_EQ(grid->columnWidth(1), fm.horizontalAdvance(QStringLiteral("Име")) + 5);
  QTest::keyRelease(grid, Qt::Key_Control);
  grid->FitColumn(1);
  EXPECT_EQ(grid->columnWidth(1), fm.horizontalAdvance(QStringLiteral("Име 300")) + 5);
  // The widest amount is in row 299, 299 * 1.5 = 448.50, since row 300 is a tenth row and has
  // none.
  grid->FitColumn(3);
  EXPECT_EQ(grid->columnWidth(3), fm.horizontalAdvance(QStringLiteral("448.50")) + 5);
}

// A caption that fits is returned unchanged, a longer one keeps as many letters as fit before
// three dots, and a width too small even for the three dots gives a single dot.
TEST(LegacyGridTitles, CaptionShortenedWithDotsOrASingleDot)
{
  const QFont font(QStringLiteral("Liberation Sans"), 9);
  const QFontMetrics fm(font);
  const QString caption = QStringLiteral("Наименование на полето");
  EXPECT_EQ(FitTitleCaption(caption, fm, 1000), caption);
  const QString shortened = FitTitleCaption(caption, fm, fm.horizontalAdvance(QStringLiteral("Наим...")));
  EXPECT_EQ(shortened, QStringLiteral("Наим..."));
  EXPECT_EQ(FitTitleCaption(caption, fm, fm.horizontalAdvance(QStringLiteral("..")) ), QStringLiteral("."));
}

// Renders the header into an image and tests single pixels. The fixed width of 120 puts the last
// pixel of the section at its left edge plus 119, and the arrow is sampled 10 pixels before that.
TEST_F(LegacyGridForm, SortArrowIsDrawnOnTheSortColumnTitle)
{
  grid->SortKBMEMTABLE = true;
  grid->setColumnWidth(1, 120);
  grid->SortByColumn(1);
  QImage img(grid->horizontalHeader()->size(), QImage::Format_RGB32);
  grid->horizontalHeader()->render(&img);
  const int right = grid->horizontalHeader()->sectionViewportPosition(1) + 119;
  EXPECT_EQ(img.pixelColor(right - 10, 12), QColor(Qt::white)) << "ascending: the white base line";
  grid->SortByColumn(1);
  // Wiped so that pixels left from the ascending arrow cannot satisfy the second check.
  img.fill(Qt::black);
  grid->horizontalHeader()->render(&img);
  EXPECT_EQ(img.pixelColor(right - 10, 5), QColor(128, 128, 128)) << "descending: the gray top line";
}

} // namespace LegacyQorDBGridTest
