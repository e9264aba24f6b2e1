/*
 * Exercises the editing of a report's fixed table on three levels: TFixedTableEditing working
 * straight on its dataset, the dialogs for column properties, table size and position, and the tab
 * that joins them. An editing case calls Reload with a report number, makes a table with NewTable
 * and runs commands; a second TFixedTableEditing reloaded with the same number then shows what was
 * really stored. The call context's folder and the scripted answers are shared state, so the
 * fixture resets both around each of its cases. Answers and modal handlers must be queued before
 * the action that opens a window, because that action blocks until the window closes.
 */
#include "DoublememTable.h"
#include "FixedTable.h"
#include "FixedTableDialogs.h"
#include "FixedTableEditing.h"
#include "FixedTablesPage.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "ModalDriver.h"
#include "ObjListU.h"
#include "ObjRefU.h"
#include "ObjectEditors.h"
#include "QStringPrint.h"
#include "QorException.h"
#include "QorIniFile.h"
#include "ReportCallContext.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace FixedTablesTest {

// The call's definitions folder points at a folder of the case.
class FixedTableEditingTest : public ::testing::Test {
protected:
  // The old folder is remembered before it is replaced, because the call context outlives the
  // case. Answers left over from an earlier test are dropped, or they would be given to this
  // case's first question.
  void SetUp() override
  {
    saved_ = CallContext().DefinitionsFolder;
    CallContext().DefinitionsFolder = TestSupport::newTempFolder(QStringLiteral("fixed"));
    ScriptedAnswers::clear();
  }
  // Google Test runs this even after a failed ASSERT in the body, so a broken case does not leave
  // later tests pointing at its temporary folder.
  void TearDown() override
  {
    ScriptedAnswers::clear();
    CallContext().DefinitionsFolder = saved_;
  }
  static QStringList names(const DataSet& cells) { return cells.fieldNames(); }
  // Rows and columns count from 0 here, while setRecNo and recNo in the same tests count rows from
  // 1.
  static QString cell(DataSet& cells, int row, int column)
  {
    return cells.valueAt(row, cells.field(column)).toString();
  }
  // Writes each string over one existing row, splitting it at '|': "a|(Total)" puts "a" in column
  // 0 and "(Total)" in column 1. The rows must already exist, since the loop edits and moves on
  // but appends nothing, and a string may not hold more parts than there are columns. A cell text
  // containing '|' can't be written this way. It calls no Save itself.
  static void fill(TFixedTableEditing& e, const QStringList& rows)
  {
    // The dataset is read-only outside such a change, so modify mode has to be on before the first
    // edit and goes off again after the last post.
    e.SetModify(true);
    DataSet& cells = e.Cells();
    cells.first();
    for (const QString& row : rows) {
      const QStringList values = row.split(QLatin1Char('|'));
      cells.edit();
      for (int c = 0; c < values.size(); ++c)
        cells.field(c)->setAsString(values.at(c));
      cells.post();
      cells.next();
    }
    e.SetModify(false);
  }
  QString folder() const { return CallContext().DefinitionsFolder; }
  // The definitions folder from before the case, put back by TearDown.
  QString saved_;
};

// NewTable takes the columns first, then the rows. Nothing is stored for report 5 in the fresh
// folder, so the first Reload gives a table without columns instead of failing.
TEST_F(FixedTableEditingTest, NewTableHasNamedTextColumnsAndEmptyRows)
{
  TFixedTableEditing e;
  e.Reload(5);
  EXPECT_FALSE(e.HasColumns());
  e.NewTable(2, 3);
  EXPECT_EQ(names(e.Cells()), (QStringList{"f0", "f1"}));
  EXPECT_EQ(e.RowCount(), 3);
  for (int c = 0; c < 2; ++c) {
    const Field* f = e.Cells().field(c);
    // The tag carries two things: its absolute value is the column's kind, counted from 1, and a
    // minus sign marks a column that is not visible. A new column is thus a visible one of the
    // first kind.
    EXPECT_EQ(f->tag, 1);
    EXPECT_EQ(f->size(), 100);
    EXPECT_EQ(f->displayWidth(), 10);
    // Null and an empty string both count as an empty cell here; the Delete key test below is the
    // one that insists on null.
    for (int r = 0; r < 3; ++r)
      EXPECT_TRUE(e.Cells().valueAt(r, f).isNull() || e.Cells().valueAt(r, f).toString().isEmpty());
  }
  EXPECT_TRUE(e.Cells().readOnly) << "the table is protected unless \"Редакция на таблицата\" is on";
  // Saved explicitly, then read by a second object, so the names and the row count checked next
  // come from the stored description and not from memory.
  e.Save();
  TFixedTableEditing again;
  again.Reload(5);
  EXPECT_EQ(names(again.Cells()), (QStringList{"f0", "f1"}));
  EXPECT_EQ(again.RowCount(), 3);
}

// A new name is "f" plus the column count, raised until it is free. With f1 and f2 present the
// count 2 meets f2, so the column put in front becomes f3. A deleted name can leave a gap: f0 is
// not given out again here.
TEST_F(FixedTableEditingTest, NewColumnNamesCountUpFromTheColumnCount)
{
  TFixedTableEditing e;
  e.Reload(1);
  e.NewTable(2, 1);
  e.DeleteColumn(0);
  EXPECT_EQ(names(e.Cells()), QStringList{"f1"});
  e.AppendColumn();
  EXPECT_EQ(names(e.Cells()), (QStringList{"f1", "f2"})) << "f1 is taken, so the count 1 goes on to f2";
  // InsertColumn counts positions from 1, and its flag puts the new column before (true) or after
  // (false) that position. DeleteColumn counts from 0, so DeleteColumn(1) below takes out the
  // second column, f1.
  e.InsertColumn(1, true);
  EXPECT_EQ(names(e.Cells()), (QStringList{"f3", "f1", "f2"}));
  e.DeleteColumn(1);
  EXPECT_EQ(e.NewColumnName(), QStringLiteral("f4")) << "f3 and f2 taken, counting starts at 2";
}

// Gives column f1 a label, tag, carrier text and width of its own, then moves it about by changing
// the columns around it. After each command the column must be found at its new index with all of
// these and its cell text intact.
TEST_F(FixedTableEditingTest, ColumnsPutInOrTakenOutKeepTheOtherColumnsAndTheRows)
{
  TFixedTableEditing e;
  e.Reload(2);
  e.NewTable(2, 2);
  fill(e, {"a|(Total)", "b|InWords[(Total);;;]"});
  Field* f1 = e.Cells().field(1);
  f1->setDisplayLabel(QStringLiteral("Сума"));
  f1->tag = -3;
  // The carrier text holds the width and the format, parted by a carriage return: width 12, format
  // 0.00. The display width set next is 14, so a mix-up of the two would show.
  f1->constraintMessage = QStringLiteral("12\r0.00");
  f1->setDisplayWidth(14);
  struct Case {
    const char* what;
    std::function<void()> command;
    QStringList names;
    int amountColumn;
  };
  // The commands run one after another on the same table, so each row of names starts from the one
  // above and the order of the rows matters. The first has 2 columns and makes f2, the second has
  // 3 and makes f3, the third has 4 and makes f4; the last removes f3 again.
  const Case cases[] = {
      {"after the first", [&] { e.InsertColumn(1, false); }, {"f0", "f2", "f1"}, 2},
      {"before the first", [&] { e.InsertColumn(1, true); }, {"f3", "f0", "f2", "f1"}, 3},
      {"after the last appends", [&] { e.InsertColumn(4, false); }, {"f3", "f0", "f2", "f1", "f4"}, 3},
      {"the new first taken out", [&] { e.DeleteColumn(0); }, {"f0", "f2", "f1", "f4"}, 2},
  };
  for (const Case& c : cases) {
    c.command();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(e.Cells()), c.names);
    ASSERT_EQ(e.RowCount(), 2);
    // The first cell keeps "a" while f0 leads. When the new column f3 leads, its cell is empty,
    // which shows that values move along with their column instead of staying at an index.
    EXPECT_EQ(cell(e.Cells(), 0, 0), c.names.first() == "f0" ? "a" : "");
    const Field* amount = e.Cells().field(c.amountColumn);
    EXPECT_EQ(amount->fieldName(), QStringLiteral("f1"));
    EXPECT_EQ(amount->displayLabel(), QStringLiteral("Сума"));
    EXPECT_EQ(amount->tag, -3);
    EXPECT_EQ(amount->constraintMessage, QStringLiteral("12\r0.00"));
    EXPECT_EQ(amount->displayWidth(), 14);
    EXPECT_EQ(cell(e.Cells(), 1, c.amountColumn), QStringLiteral("InWords[(Total);;;]"));
  }
  // Every command saved the file: another copy reads the same.
  TFixedTableEditing again;
  again.Reload(2);
  EXPECT_EQ(names(again.Cells()), (QStringList{"f0", "f2", "f1", "f4"}));
  // The hidden third kind survives the trip through the file, sign included.
  EXPECT_EQ(again.Cells().field(2)->tag, -3);
}

// InsertRow and DeleteRow work on the current record, so setRecNo comes before each of them.
// AppendRow adds at the end wherever the record stands.
TEST_F(FixedTableEditingTest, RowsGoBeforeAfterOrAtTheEnd)
{
  TFixedTableEditing e;
  e.Reload(3);
  e.NewTable(1, 3);
  fill(e, {"1", "2", "3"});
  // Collects column 0 from top to bottom. It has to leave the current record alone, because recNo
  // is checked right after a call to it.
  auto column = [&e] {
    QStringList values;
    for (int r = 0; r < e.RowCount(); ++r)
      values << e.Cells().valueAt(r, e.Cells().field(0)).toString();
    return values;
  };
  e.Cells().setRecNo(3);
  e.InsertRow(false);
  EXPECT_EQ(column(), (QStringList{"1", "2", "3", ""})) << "after the last row appends";
  e.Cells().setRecNo(1);
  e.InsertRow(false);
  EXPECT_EQ(column(), (QStringList{"1", "", "2", "3", ""}));
  EXPECT_EQ(e.Cells().recNo(), 2) << "the new row is current";
  // Record 3 is the row "2" by now, so a row put before it lands next to the blank one made above
  // and gives two blanks between "1" and "2".
  e.Cells().setRecNo(3);
  e.InsertRow(true);
  EXPECT_EQ(column(), (QStringList{"1", "", "", "2", "3", ""}));
  e.AppendRow();
  EXPECT_EQ(e.RowCount(), 7);
  e.Cells().setRecNo(1);
  EXPECT_TRUE(e.DeleteRow());
  // With "1" deleted, the blank row moves to the top. A null QString compares equal to an empty
  // one, so the check holds for either.
  EXPECT_EQ(column().first(), QString());
  EXPECT_EQ(e.RowCount(), 6);
}

TEST_F(FixedTableEditingTest, DeletingTheOnlyColumnRemovesTheFixedTable)
{
  TFixedTableEditing e;
  e.Reload(4);
  e.NewTable(1, 2);
  // The table is stored first, so that the second object's empty reading proves the deletion
  // reached the stored description too; no Save follows DeleteColumn.
  e.Save();
  e.DeleteColumn(0);
  EXPECT_FALSE(e.HasColumns());
  EXPECT_EQ(e.RowCount(), 0);
  TFixedTableEditing again;
  again.Reload(4);
  EXPECT_FALSE(again.HasColumns());
  EXPECT_FALSE(again.DeleteRow()) << "no rows to delete";
}

// The description file refuses a fixed table above the limits, so the editor
// must not make one: each command that would go past them is refused with a
// clear error, and the stored table stays as it was and reads back.
TEST_F(FixedTableEditingTest, CommandsPastTheSizeLimitsAreRefusedAndTheStoredTableReadsBack)
{
  const int maxColumns = TFixedTable::MaxColumns;
  const int maxRows = TFixedTable::MaxRows;
  struct Case {
    const char* what;
    int columns;
    int rows;
    std::function<void(TFixedTableEditing&)> command;
  };
  // Each case starts from a size that is still allowed, at the limit in the direction the command
  // grows. NewTable with exactly the maximum runs outside the try block, so the limits themselves
  // count as valid sizes.
  const Case cases[] = {
      {"a new table too wide", 1, 1, [&](TFixedTableEditing& e) { e.NewTable(maxColumns + 1, 1); }},
      {"a new table too long", 1, 1, [&](TFixedTableEditing& e) { e.NewTable(1, maxRows + 1); }},
      {"a column appended", maxColumns, 1, [](TFixedTableEditing& e) { e.AppendColumn(); }},
      {"a column put before", maxColumns, 1, [](TFixedTableEditing& e) { e.InsertColumn(1, true); }},
      {"a column put after", maxColumns, 1, [](TFixedTableEditing& e) { e.InsertColumn(1, false); }},
      {"a row appended", 1, maxRows, [](TFixedTableEditing& e) { e.AppendRow(); }},
      {"a row put before", 1, maxRows, [](TFixedTableEditing& e) { e.InsertRow(true); }},
      {"a row put after", 1, maxRows, [](TFixedTableEditing& e) { e.InsertRow(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFixedTableEditing e;
    // Report 11 serves every case; NewTable replaces what the case before stored.
    e.Reload(11);
    e.NewTable(c.columns, c.rows);
    e.Save();
    // The row commands go by the current record, so one is chosen before they run.
    e.Cells().first();
    try {
      c.command(e);
      // Recorded without leaving the test, so the size checks below still run and show what the
      // command did to the table.
      ADD_FAILURE() << "the command must be refused";
    } catch (const EQorException& error) {
      EXPECT_EQ(error.message(), QStringLiteral("Фиксираната таблица може да има до %1 колони и до %2 реда!")
                                     .arg(maxColumns)
                                     .arg(maxRows));
    }
    // The refusal must come before anything is changed: neither the open dataset nor the stored
    // copy may have grown by a column or a row.
    EXPECT_EQ(e.Cells().fieldCount(), c.columns);
    EXPECT_EQ(e.RowCount(), c.rows);
    TFixedTableEditing again;
    ASSERT_NO_THROW(again.Reload(11));
    EXPECT_EQ(again.Cells().fieldCount(), c.columns);
    EXPECT_EQ(again.RowCount(), c.rows);
  }
}

TEST_F(FixedTableEditingTest, DeleteKeyEmptiesTheCellToNull)
{
  TFixedTableEditing e;
  e.Reload(6);
  e.NewTable(2, 1);
  fill(e, {"x|y"});
  e.Cells().first();
  // The argument is a column counted from 0, and the row is the current one, hence the call to
  // first() above. The other cell of the row must keep its "x".
  e.ClearCell(1);
  EXPECT_TRUE(e.Cells().valueAt(0, e.Cells().field(1)).isNull());
  EXPECT_EQ(cell(e.Cells(), 0, 0), QStringLiteral("x"));
  EXPECT_TRUE(e.Cells().readOnly) << "the protection comes back after the change";
}

TEST_F(FixedTableEditingTest, ATableSavedToAFileLoadsIntoAnotherReportWithItsObjects)
{
  TFixedTableEditing e;
  e.Reload(7);
  e.NewTable(2, 1);
  fill(e, {"Общо|(Total)"});
  // The object takes its name from the text in front of ":=", here Total, which is the name the
  // cell text (Total) refers to. The list takes ownership through the moved pointer, so total is
  // empty after AddUnique.
  auto total = std::make_unique<TSingleObject>(&e.Table().Objects());
  total->SetText(QStringLiteral("Total := SUM[Amount()]"));
  e.Table().Objects().AddUnique(std::move(total));
  // Switched off so that the state checked in report 8 shows the flag travels in the file along
  // with the cells and the objects.
  e.SetActive(false);
  const QString file = folder() + QStringLiteral("/table.ini");
  e.SaveToFile(file);
  TQorIniFile written(file);
  // This entry marks a file as a saved fixed table; the next test shows that LoadFromFile refuses
  // a file without it. The default 0 would tell a missing entry from the written 1.
  EXPECT_EQ(written.ReadInteger(QStringLiteral("SprNumber"), QStringLiteral("Number"), 0), 1);

  TFixedTableEditing other;
  other.Reload(8);
  ASSERT_TRUE(other.LoadFromFile(file));
  EXPECT_EQ(names(other.Cells()), (QStringList{"f0", "f1"}));
  EXPECT_EQ(cell(other.Cells(), 0, 1), QStringLiteral("(Total)"));
  ASSERT_EQ(other.Table().Objects().Count(), 1);
  EXPECT_EQ(other.Table().Objects().At(0)->Name(), QStringLiteral("Total"));
  EXPECT_FALSE(other.Active());
  // Saved for report 8 at once.
  TFixedTableEditing reread;
  reread.Reload(8);
  EXPECT_EQ(reread.Table().Objects().Count(), 1);
  EXPECT_EQ(reread.RowCount(), 1);
}

// A refusal is a false return, not an exception, and the table in memory stays whole. The first
// file has a plausible table section with one column, so a partial load would show up as fewer
// than three columns.
TEST_F(FixedTableEditingTest, AFileWithoutSprNumberIsRefusedAndChangesNothing)
{
  TFixedTableEditing e;
  e.Reload(9);
  e.NewTable(3, 2);
  e.Save();
  const QString file = folder() + QStringLiteral("/other.ini");
  {
    // The inner block closes the file at its end, so the text is on disk before LoadFromFile reads
    // it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TFixedTable1]\nWidth=1\nHeight=1\nFld_0_Name=f0\n");
  }
  for (const QString& name : {file, folder() + QStringLiteral("/missing.ini")}) {
    EXPECT_FALSE(e.LoadFromFile(name)) << name.toStdString();
    EXPECT_EQ(names(e.Cells()), (QStringList{"f0", "f1", "f2"}));
    EXPECT_EQ(e.RowCount(), 2);
  }
}

// ---- the column properties

TEST(TColumnProp, SavedPropertiesGiveTagAndCarrierText)
{
  struct Case {
    int type;
    const char* width;
    const char* format;
    bool visible;
    const char* label;
    int tag;
    QString carrier;
    QString storedLabel;
  };
  // The tag is the kind, negated when the column is not visible: kind 2 and hidden gives -2. Width
  // and format are joined by a carriage return, which stays even when the format is empty, as in
  // "30\r". A label of blanks is stored as a single blank.
  const Case cases[] = {
      {2, "6", "0", false, "Брой", -2, "6\r0", "Брой"},
      {4, "12", "dd.mm.yyyy", false, "Дата", -4, "12\rdd.mm.yyyy", "Дата"},
      {1, "30", "", true, "   ", 1, "30\r", " "},
      {5, "4", "", true, "N", 5, "4\r", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MemDataSet table;
    Field* f = table.addField(QStringLiteral("f0"), FieldType::String, 100);
    f->tag = 1;
    TColumnProp dialog(nullptr, f);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Характериски на колона"));
    EXPECT_EQ(dialog.RealName->text(), QStringLiteral("f0"));
    EXPECT_TRUE(dialog.RealName->isReadOnly());
    EXPECT_EQ(dialog.Width->text(), QStringLiteral("10")) << "a column without carrier text reads width 10";
    // The list counts from 0 and the kinds from 1. Choosing a kind also switches the format box,
    // which is open for kinds 2 to 4 alone.
    dialog.Kind->setCurrentIndex(c.type - 1);
    EXPECT_EQ(dialog.Format->isEnabled(), c.type >= 2 && c.type <= 4);
    dialog.Width->setText(QLatin1String(c.width));
    dialog.Format->setText(QLatin1String(c.format));
    dialog.Visible->setCurrentIndex(c.visible ? 0 : 1);
    dialog.UserName->setText(QString::fromUtf8(c.label));
    dialog.SaveButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f->tag, c.tag);
    EXPECT_EQ(f->constraintMessage, c.carrier);
    EXPECT_EQ(f->displayLabel(), c.storedLabel);
  }
}

// The reverse of the test above: tag -3 opens as the third kind with visibility "Не", and the
// carrier text is split back into 15 and its format. The label is shown without its outer blanks.
TEST(TColumnProp, OpensOnTheStoredPropertiesAndCancelWritesNothing)
{
  MemDataSet table;
  Field* f = table.addField(QStringLiteral("f3"), FieldType::String, 100);
  f->tag = -3;
  f->setDisplayLabel(QStringLiteral("  Сума  "));
  f->constraintMessage = QStringLiteral("15\r#,##0.00");
  TColumnProp dialog(nullptr, f);
  EXPECT_EQ(dialog.Kind->currentText(), QStringLiteral("Дробно число"));
  EXPECT_EQ(dialog.UserName->text(), QStringLiteral("Сума"));
  EXPECT_EQ(dialog.Width->text(), QStringLiteral("15"));
  EXPECT_EQ(dialog.Format->text(), QStringLiteral("#,##0.00"));
  EXPECT_EQ(dialog.Visible->currentText(), QStringLiteral("Не"));
  dialog.Kind->setCurrentIndex(0);
  EXPECT_FALSE(dialog.Format->isEnabled());
  dialog.Width->setText(QStringLiteral("99"));
  // Kind and width were changed in the boxes, so the unchanged tag and carrier text show that
  // nothing is written to the field before the save button.
  dialog.CancelButton->click();
  EXPECT_EQ(f->tag, -3);
  EXPECT_EQ(f->constraintMessage, QStringLiteral("15\r#,##0.00"));
}

// A size past what the description file takes is refused on OK with the
// limits named; the dialog stays open with the typed numbers.
TEST(TNewTable, ASizePastTheLimitsIsRefusedAndTheDialogStaysOpen)
{
  const int maxColumns = TFixedTable::MaxColumns;
  const int maxRows = TFixedTable::MaxRows;
  struct Case {
    int columns;
    int rows;
    bool accepted;
  };
  const Case cases[] = {{maxColumns + 1, 1, false}, {1, maxRows + 1, false}, {300, 20000, false},
                        {maxColumns, maxRows, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    ScriptedAnswers::clear();
    TNewTable dialog;
    // A spin box silently clamps a value outside its range. The boxes must therefore allow more
    // than the table limits, or the refusal on OK could not be reached and the value checks below
    // would fail.
    dialog.ColumnCount->setValue(c.columns);
    dialog.RowCount->setValue(c.rows);
    // An answer is queued just for the rows that must show a message; the accepted size has to
    // pass without one.
    if (!c.accepted)
      ScriptedAnswers::push(mrOk);
    dialog.OkButton->click();
    // The dialog is not shown here, so staying open is judged by a result that is not Accepted and
    // by the numbers left in the boxes.
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(dialog.ColumnCount->value(), c.columns);
    EXPECT_EQ(dialog.RowCount->value(), c.rows);
    const QStringList shown =
        c.accepted ? QStringList()
                   : QStringList{QStringLiteral("Фиксираната таблица може да има до %1 колони и до %2 реда!")
                                     .arg(maxColumns)
                                     .arg(maxRows)};
    EXPECT_EQ(ScriptedAnswers::answered(), shown);
  }
  ScriptedAnswers::clear();
}

TEST(TPosChoose, RetitledItemsWithTheThirdChosen)
{
  TPosChoose dialog;
  EXPECT_EQ(dialog.Items(), (QStringList{"Преди текущия ред", "След текущия ред", "В края на таблицата"}));
  EXPECT_EQ(dialog.ItemIndex(), 2);
  // Moved off the third item first, so that the 2 read after SetItems shows that new titles also
  // reset the choice.
  dialog.SetItemIndex(0);
  dialog.SetItems({"Преди текуща колона", "След текуща колона", "В края на таблицата"});
  EXPECT_EQ(dialog.ItemIndex(), 2);
  EXPECT_EQ(dialog.Item(0)->text(), QStringLiteral("Преди текуща колона"));
}

// ---- the tab

class FixedTablesTabTest : public FixedTableEditingTest {
protected:
  // A member, so it is in force from before SetUp until after TearDown and covers any window a
  // test opens.
  ModalDriver::PlatformLimitWarningsAllowed platformWarnings_;
};

TEST_F(FixedTablesTabTest, NewTableEnablesTheToolsAndDeletingTheOnlyColumnDisablesThem)
{
  TFixedTablesTab tab(nullptr);
  tab.ReloadFixedTable(11);
  // Names the enabled ones among ten tool buttons, in a fixed order, so one list comparison covers
  // the whole toolbar.
  auto enabled = [&tab] {
    QStringList on;
    for (QToolButton* b : {tab.ToolButton1, tab.ToolBtn1, tab.ToolBtn2, tab.ToolBtn3, tab.ToolBtn4, tab.ToolBtn5,
                           tab.ToolBtn6, tab.ToolBtn7, tab.ToolBtn8, tab.ToolButton14})
      if (b->isEnabled())
        on << b->objectName();
    return on;
  };
  // These three stay enabled without a table; the other seven need one.
  const QStringList always{"ToolButton1", "ToolBtn1", "ToolButton14"};
  EXPECT_EQ(enabled(), always);
  EXPECT_TRUE(tab.CBFixedTableActive->isChecked());

  // Stands in for the user in the size dialog, which opens with 4 by 4. The handler is set before
  // the click because ToolButton1Click returns only after the dialog has closed.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TNewTable*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ColumnCount->value(), 4);
    EXPECT_EQ(dialog->RowCount->value(), 4);
    dialog->ColumnCount->setValue(2);
    dialog->RowCount->setValue(3);
    dialog->OkButton->click();
  });
  tab.ToolButton1Click();
  EXPECT_EQ(tab.Editing().Cells().fieldNames(), (QStringList{"f0", "f1"}));
  EXPECT_EQ(tab.Editing().RowCount(), 3);
  EXPECT_EQ(enabled().size(), 10);
  EXPECT_EQ(tab.FixedTableGrid->model()->columnCount(), 2);

  // A second new table asks first; No changes nothing.
  ScriptedAnswers::push(mrNo);
  tab.ToolButton1Click();
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{"Сигурни ли сте че искате да изтриете съществуващата\rфиксирана таблица?"});
  ASSERT_FALSE(ScriptedAnswers::asked().isEmpty());
  EXPECT_EQ(ScriptedAnswers::asked().last().defaultButton, mbNo) << "Enter keeps what would be deleted";
  EXPECT_EQ(tab.Editing().RowCount(), 3);

  // Column f0 goes, then the only column left: the table is gone.
  for (int i = 0; i < 2; ++i) {
    ScriptedAnswers::push(mrYes);
    // The command acts on the grid's current column. Once f0 is gone, f1 has moved to index 0, so
    // the same cell is right for both passes.
    tab.FixedTableGrid->setCurrentIndex(tab.FixedTableGrid->model()->index(0, 0));
    tab.ToolBtn5Click();
  }
  EXPECT_FALSE(tab.Editing().HasColumns());
  EXPECT_EQ(enabled(), always);
  TFixedTableEditing reread;
  reread.Reload(11);
  EXPECT_FALSE(reread.HasColumns());
}

TEST_F(FixedTablesTabTest, LoadingARefusedFileShowsTheErrorAndKeepsTheTable)
{
  TFixedTablesTab tab(nullptr);
  tab.ReloadFixedTable(12);
  tab.Editing().NewTable(2, 1);
  // The table was made past the tab's own buttons, so the tab is left and loaded again to start
  // from the stored table, as a user would find it.
  tab.Leave();
  tab.ReloadFixedTable(12);
  const QString bad = folder() + QStringLiteral("/bad.ini");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Other]\nx=1\n");
  f.close();
  // Used up in this order: Yes to replacing the table, the file name for the open dialog, then Ok
  // for the error message. The list of answered titles below checks the same order.
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::pushText(bad);
  ScriptedAnswers::push(mrOk);
  tab.ToolBtn1Click();
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{"Сигурни ли сте че искате да изтриете съществуващата таблица?",
                         "Зареждане на фиксирана таблица и обектите към нея",
                         "Файлът \"" + bad + "\" не е подходящ за поглъщане!"}));
  EXPECT_EQ(tab.Editing().Cells().fieldNames(), (QStringList{"f0", "f1"}));
}

TEST_F(FixedTablesTabTest, CellEditorPutsTheObjectIntoANumberCell)
{
  TFixedTablesTab tab(nullptr);
  tab.ReloadFixedTable(13);
  tab.Editing().NewTable(2, 1);
  // The third kind is a number, which is why the in-words button has to be disabled in the cell
  // editor.
  tab.Editing().Cells().field(1)->tag = 3;
  auto total = std::make_unique<TSingleObject>(&tab.Editing().Table().Objects());
  total->SetText(QStringLiteral("Total := SUM[Amount()]"));
  tab.Editing().Table().Objects().AddUnique(std::move(total));
  // The tag and the object were set straight on the data without a Save, so leaving the tab must
  // store them before the reload; the count checked next would otherwise be 0.
  tab.Leave();
  tab.ReloadFixedTable(13);
  ASSERT_EQ(tab.Editing().Table().Objects().Count(), 1);
  tab.FixedTableGrid->setCurrentIndex(tab.FixedTableGrid->model()->index(0, 1));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* editor = qobject_cast<TMemoEd*>(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Редакция на клетка от фиксирана таблица"));
    EXPECT_FALSE(editor->InWordsButton->isEnabled()) << "in words only for a text column";
    // The list holds the one object Total, so the current choice can only give "(Total)".
    editor->ChooseCurrent();
  });
  tab.EditCell();
  EXPECT_EQ(tab.Editing().Cells().valueAt(0, tab.Editing().Cells().field(1)).toString(), QStringLiteral("(Total)"));
  EXPECT_TRUE(tab.Editing().Cells().readOnly);
}

} // namespace FixedTablesTest

namespace FixedTablesTest {

// Sends real key events to the grid, so the test covers the way from key to command and not just
// the commands. Column 1 is current; "x" in column 0 is there to show that Delete touches one
// cell.
TEST_F(FixedTablesTabTest, KeysOfTheGrid)
{
  TFixedTablesTab tab(nullptr);
  tab.ReloadFixedTable(14);
  tab.Editing().NewTable(2, 1);
  tab.Editing().SetCell(0, QStringLiteral("x"));
  tab.Editing().SetCell(1, QStringLiteral("y"));
  tab.Leave();
  tab.ReloadFixedTable(14);
  tab.FixedTableGrid->setCurrentIndex(tab.FixedTableGrid->model()->index(0, 1));
  QTest::keyClick(tab.FixedTableGrid, Qt::Key_Delete);
  DataSet& cells = tab.Editing().Cells();
  EXPECT_TRUE(cells.valueAt(0, cells.field(1)).isNull()) << "Delete empties the cell";
  EXPECT_EQ(cells.valueAt(0, cells.field(0)).toString(), QStringLiteral("x"));
  // Stays false when Enter opens no window at all, since the handler then does not run.
  bool opened = false;
  ModalDriver::onNextModal([&opened](QWidget* w) {
    opened = qobject_cast<TMemoEd*>(w) != nullptr;
    // Closes the window whatever its type, because a wrong window left open would block the key
    // click for good.
    static_cast<QDialog*>(w)->reject();
  });
  QTest::keyClick(tab.FixedTableGrid, Qt::Key_Return);
  EXPECT_TRUE(opened) << "Enter opens the cell editor";
  EXPECT_TRUE(cells.valueAt(0, cells.field(1)).isNull()) << "a cancelled editor leaves the cell";
}

} // namespace FixedTablesTest
