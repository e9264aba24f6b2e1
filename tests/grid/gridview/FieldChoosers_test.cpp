/*
 * Drives the dialogs that choose the grid's visible, sort and filter fields, size several columns
 * at once or go to a position, along with the keys that open them. Many tests create a TChFields
 * for one mode, move fields between its left list of offered fields and right list of chosen ones,
 * click btnSave and check what reached the grid. Where a key or button opens the dialog, a handler
 * is given to ModalDriver first, since the call doesn't return until the dialog closes.
 * ChooserStore adds an SQLite database, so that sizes last from one opening to the next.
 */
#include "../qordbgrid/GridFixture.h"
#include "ChFieldsU.h"
#include "FieldWidthSetU.h"
#include "ModalDriver.h"
#include "QorDBGridGoToPosU.h"
#include "QorDBGridVisibleFieldsU.h"
#include "QorListView.h"
#include "StoreForm.h"
#include "StoreFormDB.h"

#include "CodeListCombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

using namespace GridTest;

namespace {


QStringList captions(const QTreeWidget* list)
{
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->text(0);
  return out;
}

// Writes the sort list as one string, such as "1B- 2C": the entry's number, its field and a minus
// for descending. One comparison then covers order, numbering and direction.
QString sortText(const TQorDBGrid& g)
{
  QStringList out;
  for (const TSortInfo& e : g.SortList())
    out << QStringLiteral("%1%2%3").arg(e.No).arg(e.FieldName, e.Descending ? QStringLiteral("-") : QString());
  return out.join(QLatin1Char(' '));
}

// Replaces the selection with the given zero-based rows. A row the list doesn't have would
// dereference null, as topLevelItem returns nullptr for it.
void selectRows(QTreeWidget* list, std::initializer_list<int> rows)
{
  list->clearSelection();
  for (int r : rows)
    list->topLevelItem(r)->setSelected(true);
}

class FieldChoosers : public ::testing::Test {
protected:
  void SetUp() override { ResetSessionVariables(); }
  void TearDown() override { ScriptedAnswers::clear(); }
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_F(FieldChoosers, VisibleModeWithAnEmptyRightListShowsEveryListedField)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  std::unique_ptr<TChFields> f(TChFields::SetVissibleFields(w.grid));
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Селекция на видими полета"));
  EXPECT_EQ(f->Label2->text(), QStringLiteral("Видими полета"));
  EXPECT_EQ(f->property("Tag").toInt(), 1);
  const QStringList all{"ID", "A", "B", "C", "Flag", "Calc"};
  EXPECT_EQ(captions(f->ListView1), all);
  EXPECT_EQ(captions(f->ListView2), all) << "the grid's default columns";
  // Saving with an empty right list must not leave a grid without columns: it stands for all the
  // fields on the left.
  f->RemoveAll();
  f->btnSave->click();
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(ColumnFieldNames(*w.grid), all);
  // The fields are the same as before, but after saving they are columns of their own and no
  // longer the defaults.
  EXPECT_FALSE(w.grid->DefaultColumns());
}

TEST_F(FieldChoosers, VisibleModeBuildsTheChosenColumnsWithTheirWidthsAndLook)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  // The width is set before the chooser is created, and the last check expects it on B at its new
  // place, column 0.
  w.grid->setColumnWidth(2, 77); // B
  std::unique_ptr<TChFields> f(TChFields::SetVissibleFields(w.grid));
  f->RemoveAll();
  selectRows(f->ListView1, {2, 1}); // B and A, added in list order
  f->AddSelected();
  EXPECT_EQ(captions(f->ListView2), (QStringList{"A", "B"}));
  // Adding a field already chosen does nothing.
  selectRows(f->ListView1, {1});
  f->AddSelected();
  // Asking for a position makes no difference for a field that is already in the right list.
  f->AddSelected(0);
  EXPECT_EQ(captions(f->ListView2), (QStringList{"A", "B"}));
  // Dragging C from the left onto B puts it before B; dragging from the right onto the left removes.
  selectRows(f->ListView1, {3});
  f->ListView2->DragDrop(f->ListView1, f->ListView2->topLevelItem(1));
  EXPECT_EQ(captions(f->ListView2), (QStringList{"A", "C", "B"}));
  // Row 1 is now C, which was dropped there a moment ago.
  selectRows(f->ListView2, {1});
  f->ListView1->DragDrop(f->ListView2, f->ListView1->topLevelItem(0));
  EXPECT_EQ(captions(f->ListView2), (QStringList{"A", "B"}));
  EXPECT_TRUE(f->ListView2->AcceptsDrag(f->ListView1));
  // The left list takes items from the right one but not its own, so its order can't be changed by
  // dragging.
  EXPECT_FALSE(f->ListView1->AcceptsDrag(f->ListView1));
  // Ctrl+Up moves B above A.
  selectRows(f->ListView2, {1});
  QTest::keyClick(f->ListView2, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(captions(f->ListView2), (QStringList{"B", "A"}));
  f->btnSave->click();
  EXPECT_EQ(ColumnFieldNames(*w.grid), (QStringList{"B", "A"}));
  EXPECT_EQ(w.grid->columnWidth(0), 77) << "B keeps its width after being removed and added again";
}

TEST_F(FieldChoosers, MovingAnUnbrokenSelectionOnlyAndTheMessageOtherwise)
{
  Quiet quiet;
  auto ds = memTable(4);
  GridWindow w(ds.get());
  std::unique_ptr<TChFields> f(TChFields::SetVissibleFields(w.grid));
  // The row between the two is not selected, so the selection has a gap and the move is refused
  // with a message.
  selectRows(f->ListView2, {1, 3}); // items 2 and 4
  EXPECT_FALSE(f->MoveUp());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Изберете последователни полета")));
  EXPECT_EQ(captions(f->ListView2), (QStringList{"ID", "A", "B", "C", "Flag", "Calc"}));
  // The message is emptied so that the check after the next two moves sees only what they produce.
  QuietProcessingMessage.clear();
  // The first item cannot go up, the last cannot go down: no message.
  selectRows(f->ListView2, {0});
  EXPECT_FALSE(f->MoveUp());
  selectRows(f->ListView2, {5});
  EXPECT_FALSE(f->MoveDown());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  // B and C move as one block past Flag, and both must still be selected afterwards so that the
  // move can be repeated.
  selectRows(f->ListView2, {2, 3});
  EXPECT_TRUE(f->MoveDown());
  EXPECT_EQ(captions(f->ListView2), (QStringList{"ID", "A", "Flag", "B", "C", "Calc"}));
  EXPECT_EQ(f->ListView2->SelectedInOrder().size(), 2);
}

TEST_F(FieldChoosers, RemovingASortedColumnDropsItsSortEntryAndKeepsTheOthers)
{
  auto ds = memTable(6);
  GridWindow w(ds.get());
  w.grid->AddSortColumn(QStringLiteral("B"), true);
  w.grid->AddSortColumn(QStringLiteral("C"), false);
  w.grid->AddSortColumn(QStringLiteral("A"), true);
  w.grid->ApplySort();
  // A fatal check, because the rest makes sense only if C really sits between two other sort
  // entries.
  ASSERT_EQ(sortText(*w.grid), QStringLiteral("1B- 2C 3A-"));
  std::unique_ptr<TChFields> f(TChFields::SetVissibleFields(w.grid));
  selectRows(f->ListView2, {3}); // C
  f->RemoveSelected();
  EXPECT_EQ(f->ListView2->SelectedInOrder().first()->text(0), QStringLiteral("Flag"))
      << "the item at the removed one's place is selected";
  f->btnSave->click();
  // A moves up from number 3 to 2: the entries left are renumbered without a gap and keep their
  // directions.
  EXPECT_EQ(sortText(*w.grid), QStringLiteral("1B- 2A-"));
  // The data follow the remaining sort: B descending, then A descending.
  ds->first();
  EXPECT_EQ(ds->fieldByName(QStringLiteral("B"))->asString(), QStringLiteral("2"));
}

TEST_F(FieldChoosers, CancelChangesNothingInTheGrid)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  std::unique_ptr<TChFields> f(TChFields::SetVissibleFields(w.grid));
  f->RemoveAll();
  // The handler is registered before exec(), which blocks until the dialog closes. Escape goes to
  // the left list and not to the dialog itself, so the key must also work while a list has the
  // focus.
  ModalDriver::onNextModal([](QWidget* d) { QTest::keyClick(qobject_cast<TChFields*>(d)->ListView1, Qt::Key_Escape); });
  EXPECT_EQ(f->exec(), QDialog::Rejected);
  EXPECT_TRUE(w.grid->DefaultColumns());
  EXPECT_EQ(w.grid->ColumnCount(), 6);
}

TEST_F(FieldChoosers, SortModeStoresDescendingAndTheLock)
{
  auto ds = memTable(6);
  GridWindow w(ds.get());
  // A descending entry that exists beforehand shows that the chooser loads the direction as well
  // as the field.
  w.grid->AddSortColumn(QStringLiteral("C"), true);
  w.grid->ApplySort();
  std::unique_ptr<TChFields> f(TChFields::SetSortFields(w.grid));
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Селекция на полета за сортиране"));
  EXPECT_TRUE(f->chbLockSort->isVisibleTo(f.get()));
  EXPECT_FALSE(f->btnTable->isVisibleTo(f.get()));
  EXPECT_EQ(f->ListView2->headerItem()->text(1), QStringLiteral("Низходящ"));
  EXPECT_TRUE(f->ListView2->ColumnCheckBox(1));
  // A memory table offers every column, the calculated one too.
  EXPECT_EQ(captions(f->ListView1), (QStringList{"ID", "A", "B", "C", "Flag", "Calc"}));
  ASSERT_EQ(captions(f->ListView2), QStringList{"C"});
  EXPECT_EQ(f->ListView2->topLevelItem(0)->text(1), QStringLiteral("True"));
  // B added: ascending until its box is ticked.
  selectRows(f->ListView1, {2});
  // Position 0 puts B above C, which makes B the first sort key.
  f->AddSelected(0);
  QTreeWidgetItem* b = f->ListView2->topLevelItem(0);
  ASSERT_EQ(b->text(0), QStringLiteral("B"));
  EXPECT_EQ(b->text(1), QStringLiteral("False"));
  // Column widths and the check box's place are measured on screen, so the dialog must be shown
  // before the lines below.
  f->show();
  EXPECT_EQ(f->ListView2->columnWidth(0), f->ListView2->width() - 64 - 21) << "the field column takes the rest";
  EXPECT_EQ(f->ListView1->columnWidth(0), f->ListView1->viewport()->width()) << "one column fills its list";
  // A real click in the middle of the box tests the mouse handling too, where setting the text
  // directly would bypass it.
  QTest::mouseClick(f->ListView2->viewport(), Qt::LeftButton, Qt::NoModifier,
                    f->ListView2->CheckBoxRect(b, 1).center());
  EXPECT_EQ(b->text(1), QStringLiteral("True"));
  f->chbLockSort->setChecked(true);
  f->btnSave->click();
  // C is still descending, as loaded, although it moved from first to second place.
  EXPECT_EQ(sortText(*w.grid), QStringLiteral("1B- 2C-"));
  EXPECT_TRUE(w.grid->SortLocked);
  ds->first();
  EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 5) << "B 2 descending, then C descending";
}

TEST_F(FieldChoosers, FilterModeListsTheBoxFieldsThatExistAndRebuildsTheBox)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  // The table has no field "Gone". It must be missing from the right list, and after saving from
  // the grid's names as well.
  w.grid->FdFilterFieldNames = {QStringLiteral("B"), QStringLiteral("Gone")};
  // Counts the calls of the grid's refresh handler; saving must make exactly one.
  int rebuilt = 0;
  w.grid->OnRefreshFdFilterInfo = [&](TQorDBGrid& g) {
    EXPECT_EQ(&g, w.grid);
    ++rebuilt;
  };
  std::unique_ptr<TChFields> f(TChFields::SetFilterFields(w.grid));
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Селекция на полета за филтър"));
  EXPECT_EQ(captions(f->ListView2), QStringList{"B"});
  // Row 3 is C, and the Right arrow in the left list adds it after B.
  selectRows(f->ListView1, {3});
  QTest::keyClick(f->ListView1, Qt::Key_Right);
  EXPECT_EQ(captions(f->ListView2), (QStringList{"B", "C"}));
  f->btnSave->click();
  EXPECT_EQ(w.grid->FdFilterFieldNames, (QStringList{"B", "C"}));
  EXPECT_EQ(rebuilt, 1);
}

TEST_F(FieldChoosers, TableChoiceRefillsTheRightListByNumberWithCharacteristics)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  w.grid->OnGetFieldsAddCharact = [](DataSet& chars) {
    // The extra field is added before open(). The dataset already brings its FieldName field,
    // which ties a row to a grid field.
    Field* note = chars.addField(QStringLiteral("Note"), FieldType::WideString, 30);
    note->setDisplayLabel(QStringLiteral("Бележка"));
    chars.open();
    chars.append();
    // Only C gets a row, so Note must come out empty for the other five fields in the table
    // dialog.
    chars.fieldByName(QStringLiteral("FieldName"))->setAsString(QStringLiteral("C"));
    note->setAsString(QStringLiteral("трета"));
    chars.post();
  };
  std::unique_ptr<TChFields> f(TChFields::SetVissibleFields(w.grid));
  f->RemoveAll();
  selectRows(f->ListView1, {2, 1});
  f->AddSelected(); // A, B
  // Registered before btnTable is clicked, because the click returns only when this inner dialog
  // has closed.
  ModalDriver::onNextModal([&](QWidget* d) {
    auto* t = qobject_cast<TQorDBGridVisibleFields*>(d);
    ASSERT_TRUE(t);
    MemDataSet& m = *t->memFields();
    EXPECT_EQ(m.recordCount(), 6);
    ASSERT_TRUE(m.findField(QStringLiteral("Note")));
    EXPECT_EQ(m.findField(QStringLiteral("Note"))->displayLabel(), QStringLiteral("Бележка"));
    QStringList rows;
    for (m.first(); !m.eof(); m.next())
      rows << QStringLiteral("%1:%2:%3:%4")
                  .arg(m.fieldByName(QStringLiteral("Number"))->asInteger())
                  .arg(m.fieldByName(QStringLiteral("FieldName"))->asString())
                  .arg(m.fieldByName(QStringLiteral("Visible"))->asBoolean())
                  .arg(m.fieldByName(QStringLiteral("Note"))->asString());
    // Chosen fields come first in their chosen order, as numbers 1 and 2. The others follow in the
    // left list's order, unticked, as 3 to 6.
    EXPECT_EQ(rows.join(QLatin1Char(' ')),
              QStringLiteral("1:A:1: 2:B:1: 3:ID:0: 4:C:0:трета 5:Flag:0: 6:Calc:0:"));
    // An append is refused silently.
    EXPECT_THROW(m.append(), EAbortQor);
    // C ticked and moved before A by its number.
    ASSERT_TRUE(m.locate(QStringLiteral("FieldName"), QStringLiteral("C")));
    m.edit();
    m.fieldByName(QStringLiteral("Visible"))->setAsBoolean(true);
    // Number 0 comes before A's 1, so the right list is refilled as C, A, B. ID, Flag and Calc are
    // not ticked and stay out.
    m.fieldByName(QStringLiteral("Number"))->setAsInteger(0);
    m.post();
    t->btnSave->click();
  });
  f->btnTable->click();
  EXPECT_EQ(captions(f->ListView2), (QStringList{"C", "A", "B"}));
  EXPECT_TRUE(f->ListView1->selectedItems().isEmpty());
}

TEST_F(FieldChoosers, TableChoicePopupTicksUnticksAndInverts)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  std::unique_ptr<TChFields> f(TChFields::SetVissibleFields(w.grid));
  TQorDBGridVisibleFields t(f.get(), w.grid, f->ListView1, f->ListView2, 0);
  MemDataSet& m = *t.memFields();
  // Counts the ticked rows. It leaves the cursor past the last record, so a caller must move to a
  // row before editing.
  const auto ticked = [&m] {
    int n = 0;
    for (m.first(); !m.eof(); m.next())
      n += m.fieldByName(QStringLiteral("Visible"))->asBoolean() ? 1 : 0;
    return n;
  };
  // The grid still shows its six default columns, so each row starts ticked.
  EXPECT_EQ(ticked(), 6);
  // The argument picks the action: 2 unticks every row, 3 inverts them and 1 ticks them all.
  t.MarkAll(2);
  EXPECT_EQ(ticked(), 0);
  m.first();
  m.edit();
  m.fieldByName(QStringLiteral("Visible"))->setAsBoolean(true);
  m.post();
  t.MarkAll(3);
  // One row was ticked by hand, so inverting leaves that one unticked and the other five ticked.
  EXPECT_EQ(ticked(), 5);
  t.MarkAll(1);
  EXPECT_EQ(ticked(), 6);
  EXPECT_EQ(t.PopupMenu1->actions().size(), 3);
  EXPECT_EQ(t.QorDBGrid1->PopupMenu.data(), t.PopupMenu1);
  EXPECT_TRUE(t.QorDBGrid1->BooleanCheckBoxes);
}

// ---- the commands open the forms ----

TEST_F(FieldChoosers, F10F6AndF11OpenTheChooserInItsThreeModes)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  int afterChoice = 0, modified = 0;
  w.grid->AfterChoiceVisibleFields = [&](TQorDBGrid&) { ++afterChoice; };
  w.grid->OnSettingsModified = [&](TQorDBGrid&) { ++modified; };
  struct KeyCase {
    int key;
    int mode;
  };
  for (const KeyCase& k : {KeyCase{Qt::Key_F10, 1}, KeyCase{Qt::Key_F6, 2}, KeyCase{Qt::Key_F11, 3}}) {
    // Zero is no mode. If the handler doesn't run, or its ASSERT_TRUE leaves it early, the check
    // after the key press fails, since a fatal check inside a lambda ends only the lambda.
    int seenMode = 0;
    ModalDriver::onNextModal([&](QWidget* d) {
      auto* f = qobject_cast<TChFields*>(d);
      ASSERT_TRUE(f);
      seenMode = f->Mode();
      EXPECT_EQ(f->property("Tag").toInt(), k.mode);
      // Only the visible mode changes its list, by removing ID. The sort and filter modes are
      // saved as they opened.
      if (k.mode == 1) {
        selectRows(f->ListView2, {0});
        f->RemoveSelected();
      }
      f->btnSave->click();
    });
    w.key(k.key);
    EXPECT_EQ(seenMode, k.mode);
  }
  EXPECT_EQ(ColumnFieldNames(*w.grid), (QStringList{"A", "B", "C", "Flag", "Calc"}));
  // AfterChoiceVisibleFields belongs to the visible mode: saving the sort or filter choice must
  // not call it.
  EXPECT_EQ(afterChoice, 1);
  EXPECT_EQ(modified, 2) << "F10 and F6";
}

TEST_F(FieldChoosers, CtrlF10FitsByTheChosenItemAndSwitchesMultiLineTitles)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  int modified = 0;
  w.grid->OnSettingsModified = [&](TQorDBGrid&) { ++modified; };
  // The title setting starts off, so the unticked box in the dialog and the switch to true after
  // it both mean something.
  w.grid->MultiLineTitle = false;
  ModalDriver::onNextModal([](QWidget* d) {
    auto* f = qobject_cast<TFieldWidthSet*>(d);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Множествено оразмеряване"));
    EXPECT_TRUE(f->chbMultiLineTitle->isVisible());
    EXPECT_FALSE(f->chbMultiLineTitle->isChecked());
    // No item is chosen when the dialog opens. Index 0, set next, is the fit by data, as the
    // widths checked below show.
    EXPECT_EQ(f->ItemIndex(), -1);
    f->SetItemIndex(0);
    f->chbMultiLineTitle->setChecked(true);
    QTest::keyClick(f, Qt::Key_Return);
  });
  w.key(Qt::Key_F10, Qt::ControlModifier);
  EXPECT_TRUE(w.grid->MultiLineTitle);
  for (int c = 0; c < w.grid->ColumnCount(); ++c)
    EXPECT_EQ(w.grid->columnWidth(c), w.grid->BestFitColumnData(c)) << c;
  // Widths and title setting change in one confirmation, and the grid reports them as a single
  // modification.
  EXPECT_EQ(modified, 1);
  // Esc cancels: nothing changes.
  ModalDriver::onNextModal([](QWidget* d) {
    auto* f = qobject_cast<TFieldWidthSet*>(d);
    // A choice is made before cancelling, so the test shows that the choice is thrown away and not
    // merely missing.
    f->SetItemIndex(3);
    QTest::keyClick(f, Qt::Key_Escape);
  });
  const int before = w.grid->columnWidth(1);
  w.key(Qt::Key_F10, Qt::ControlModifier);
  EXPECT_EQ(w.grid->columnWidth(1), before);
  EXPECT_EQ(modified, 1);
}

TEST_F(FieldChoosers, AltGGoesToTheChosenRowAndColumn)
{
  auto ds = memTable(8);
  GridWindow w(ds.get());
  // This sets the starting place the dialog must show: row 2 and column 1, which is A.
  w.clickRow(2, Qt::NoModifier, 1);
  ModalDriver::onNextModal([](QWidget* d) {
    auto* f = qobject_cast<TQorDBGridGoToPos*>(d);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Преход към позиция"));
    EXPECT_EQ(f->LabelRowCount->text(), QStringLiteral("Броят на редовете е: 8"));
    EXPECT_EQ(f->GetRowNo(), 2);
    EXPECT_EQ(f->SEditRow->maximum(), 8);
    EXPECT_EQ(f->memChoiceField->recordCount(), 6);
    EXPECT_EQ(f->EditColumn->count(), 6);
    EXPECT_EQ(f->EditColumn->code().toString(), QStringLiteral("A"));
    EXPECT_EQ(f->memBaseFielld->fieldByName(QStringLiteral("FdLabel"))->asString(), QStringLiteral("A"));
    f->SetRowNo(7);
    f->EditColumn->setCode(QStringLiteral("C"));
    // Return in the row field confirms the dialog, and the row and the column are then applied
    // together.
    QTest::keyClick(f->SEditRow, Qt::Key_Return);
  });
  w.key(Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(ds->recNo(), 7);
  EXPECT_EQ(w.grid->SelectedField()->fieldName(), QStringLiteral("C"));
}

TEST_F(FieldChoosers, AltF10AsksAndHidesTheEmptyColumns)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  int afterChoice = 0;
  w.grid->AfterChoiceVisibleFields = [&](TQorDBGrid&) { ++afterChoice; };
  // B gets two spaces in every row. A single row with other text would keep the column visible.
  for (int r = 1; r <= 4; ++r) {
    ds->setRecNo(r);
    ds->edit();
    ds->fieldByName(QStringLiteral("B"))->setAsString(QStringLiteral("  "));
    ds->post();
  }
  // After No, the grid must keep all six columns and still count them as defaults.
  ScriptedAnswers::push(mrNo);
  w.key(Qt::Key_F10, Qt::AltModifier);
  EXPECT_EQ(w.grid->ColumnCount(), 6);
  EXPECT_TRUE(w.grid->DefaultColumns());
  ScriptedAnswers::push(mrYes);
  w.key(Qt::Key_F10, Qt::AltModifier);
  // The queue is empty again, so the question was really asked and took the Yes.
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_EQ(ColumnFieldNames(*w.grid), (QStringList{"ID", "A", "C", "Flag", "Calc"}));
  EXPECT_EQ(afterChoice, 1) << "the default columns became persistent through the chooser";
}

// ---- the store keeps the chooser's layout ----

class ChooserStore : public FieldChoosers {
protected:
  void SetUp() override
  {
    // The session variables are reset before PackAdoConnection and OperatorID are set below, so
    // the reset can't undo them.
    FieldChoosers::SetUp();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("chooserstore"));
    // A new folder for each test means an empty store, so the first opening shows a dialog in its
    // designed size.
    db_.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
    // A fatal failure in SetUp skips the test body, though TearDown still runs.
    ASSERT_TRUE(db_.open());
    ASSERT_TRUE(CreateStoreFormTables(db_));
    PackAdoConnection = db_;
    OperatorID = 4;
  }
  void TearDown() override
  {
    ResetSessionVariables();
    db_.close();
    // Qt expects no QSqlDatabase object to refer to a connection when it is removed, so db_ is
    // replaced with an empty one first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("chooserstore"));
    FieldChoosers::TearDown();
  }
  // Opens the chooser by key, records its size, resizes it when asked and cancels.
  QSize openOnce(TQorDBGrid* grid, int key, const QSize& resizeTo, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    QSize shown;
    ModalDriver::onNextModal([&](QWidget* d) {
      shown = d->size();
      // A default QSize() is invalid and means "only measure". The size is read before any resize,
      // so the result is what the dialog opened with.
      if (resizeTo.isValid())
        d->resize(resizeTo);
      // The dialog is cancelled, so the tests also show that its size is kept without saving.
      qobject_cast<QDialog*>(d)->reject();
    });
    // The dialog opens and closes inside this call. That is why the handler may refer to locals,
    // and why shown is filled when it returns.
    QTest::keyClick(grid, Qt::Key(key), mods);
    return shown;
  }
  QSqlDatabase db_;
};

TEST_F(ChooserStore, EachModeKeepsItsSizeAndTheVisibleModePerGridTag)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  // Returns the size from before anything was stored, and leaves 640 by 470 behind for the next
  // opening.
  const QSize designed = openOnce(w.grid, Qt::Key_F10, QSize(640, 470));
  EXPECT_EQ(openOnce(w.grid, Qt::Key_F10, QSize()), QSize(640, 470));
  EXPECT_EQ(openOnce(w.grid, Qt::Key_F6, QSize(610, 430)), designed) << "the sort mode has a layout of its own";
  EXPECT_EQ(openOnce(w.grid, Qt::Key_F6, QSize()), QSize(610, 430));
  // The new tag has no stored size yet, so the 640 by 470 kept under the earlier tag must not
  // appear.
  w.grid->ChFieldsTag = 12;
  EXPECT_EQ(openOnce(w.grid, Qt::Key_F10, QSize()), designed) << "another grid tag, another layout";
}

TEST_F(ChooserStore, WidthAndGoToPositionDialogsKeepTheirSize)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  for (const auto& [key, mods] : {std::pair{Qt::Key_F10, Qt::ControlModifier}, std::pair{Qt::Key_G, Qt::AltModifier}}) {
    const QSize designed = openOnce(w.grid, key, QSize(), mods);
    // Derived from the designed size, so it differs in both directions and is not below what the
    // dialog opened with.
    const QSize bigger = designed + QSize(90, 60);
    openOnce(w.grid, key, bigger, mods);
    EXPECT_EQ(openOnce(w.grid, key, QSize(), mods), bigger) << key;
  }
}

} // namespace
