// The grid's memory table, F9 (rows duplicated as new rows) and Ctrl+V
// (rows pasted from tab-separated text).
#include "OutputFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSqlQuery>

using namespace GridTest;
using namespace OutputTest;

namespace {

// Reads the field row by row through valueAt, with rows counted from 0, while clickRow and
// MarckBlock in the tests count rows from 1. A Null comes out as an empty string, so a list such
// as {"", ""} stands for two empty values.
QStringList column(DataSet& ds, const QString& field)
{
  QStringList out;
  Field* f = ds.fieldByName(field);
  for (int r = 0; r < ds.recordCount(); ++r)
    out << ds.valueAt(r, f).toString();
  return out;
}

// Walks the fields in field order and skips the invisible ones, so one comparison checks
// visibility, order and titles together. A field that is present but hidden has to be checked
// separately with findField.
QStringList visibleLabels(DataSet& ds)
{
  QStringList out;
  for (int i = 0; i < ds.fieldCount(); ++i)
    if (ds.field(i)->visible)
      out << ds.field(i)->displayLabel();
  return out;
}

} // namespace

// The filter Qty > 1 leaves IDs 2 to 5 of the five rows. With no marks the table must hold exactly
// those, in row order; with marks it must hold only the marked rows.
TEST(GridMemTable, WithoutMarksAllFilteredRowsAndWithTwoMarkedRowsThoseInMarkingOrder)
{
  Items data(5);
  data.items.setFilterText(QStringLiteral("Qty > 1"));
  data.items.setFiltered(true);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // Row numbers count the filtered rows, so row 2 here is the record with ID 3. The fill has to
  // walk the whole data set, which is why recNo is compared with 2 afterwards.
  w.clickRow(2);
  ASSERT_TRUE(w.grid->FillMemTable());
  MemDataSet* t = w.grid->MemTable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(column(*t, QStringLiteral("ID")), (QStringList{"2", "3", "4", "5"}));
  EXPECT_EQ(visibleLabels(*t), (QStringList{"ID", "Име", "Брой", "Сума", "Цена", "Град"}));
  EXPECT_EQ(t->fieldByName(QStringLiteral("Amount"))->displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(data.items.recNo(), 2) << "back on the row it started from";
  // Controls left disabled would keep the grid from following the data set, so the fill has to
  // enable them again before it returns.
  EXPECT_FALSE(data.items.controlsDisabled());

  // Rows 4 and 2 of the filtered set are IDs 5 and 3. They are clicked in descending order on
  // purpose: the expected {"5", "3"} could not come from a fill that walks the rows from top to
  // bottom.
  w.clickRow(4, Qt::ControlModifier);
  w.clickRow(2, Qt::ControlModifier);
  ASSERT_EQ(w.grid->MarkedCount(), 2);
  ASSERT_TRUE(w.grid->FillMemTable());
  // The table is asked for again instead of using t, so the check does not depend on the first
  // table object outliving the second fill.
  EXPECT_EQ(column(*w.grid->MemTable(), QStringLiteral("ID")), (QStringList{"5", "3"}));
}

// The block spans columns 1 to 3, but column 2 is hidden, so only Name and Amount may be visible
// in the result. ID lies outside the block and comes in through the hook, present but invisible.
TEST(GridMemTable, ABlockWithAHiddenColumnGivesItsVisibleFieldsAndTheHiddenAddFields)
{
  Items data(5);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.grid->setColumnHidden(2, true); // Qty
  QString seenFrom;
  // The hook runs before the table is built and returns extra field names through the add
  // reference. The bounds it receives are kept as text, so that one comparison checks both.
  w.grid->BeforeFillMemTable = [&](int from, int to, QString& add) {
    seenFrom = QStringLiteral("%1-%2").arg(from).arg(to);
    add = QStringLiteral("ID");
  };
  w.grid->MarckBlock(1, 2, 3, 4); // columns Name, Qty, Amount over rows 2..4
  ASSERT_TRUE(w.grid->FillMemTable());
  MemDataSet* t = w.grid->MemTable();
  EXPECT_EQ(seenFrom, QStringLiteral("1-3"));
  EXPECT_EQ(visibleLabels(*t), (QStringList{"Име", "Сума"}));
  ASSERT_NE(t->findField(QStringLiteral("ID")), nullptr);
  EXPECT_FALSE(t->fieldByName(QStringLiteral("ID"))->visible);
  EXPECT_EQ(column(*t, QStringLiteral("ID")), (QStringList{"2", "3", "4"}));
  EXPECT_EQ(column(*t, QStringLiteral("Name")), (QStringList{"item2", "item3", "item4"}));
}

// The same block is filled twice. Outside export the column is carried by TownID with values 2, 1,
// 2, yet still under the title of Town; in export the field is Town itself and holds the names.
TEST(GridMemTable, ALookUpColumnOfABlockIsItsKeyOutsideExportAndItsTextInExport)
{
  Items data(3);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // Columns count from 0 and rows from 1: ID is column 0, so Town is column 5, and the block
  // covers all three rows.
  w.grid->MarckBlock(5, 1, 5, 3); // Town
  ASSERT_TRUE(w.grid->FillMemTable());
  EXPECT_EQ(column(*w.grid->MemTable(), QStringLiteral("TownID")), (QStringList{"2", "1", "2"}));
  EXPECT_EQ(visibleLabels(*w.grid->MemTable()), QStringList{"Град"});
  // The flag is read during the fill, so it is set just for this call and cleared before the
  // values are compared.
  w.grid->ExportMode = true;
  ASSERT_TRUE(w.grid->FillMemTable());
  w.grid->ExportMode = false;
  EXPECT_EQ(column(*w.grid->MemTable(), QStringLiteral("Town")), (QStringList{"Пловдив", "София", "Пловдив"}));
}

// A field whose text comes from a handler can't keep its integer type in the copy, because "брой
// 1" is not a number. The copy therefore becomes a wide string field of size 20.
TEST(GridMemTable, AFieldWithATextHandlerGivesItsEditText)
{
  Items data(2);
  Field* qty = data.items.fieldByName(QStringLiteral("Qty"));
  // The handler gives different words for display and for editing, so the values show which of the
  // two texts was asked for. The expected "брой 1" is the editing one.
  qty->onGetText = [](Field& f, QString& text, bool forDisplay) {
    text = (forDisplay ? QStringLiteral("показ ") : QStringLiteral("брой ")) + f.asString();
  };
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  ASSERT_TRUE(w.grid->FillMemTableAllFields(false));
  Field* copy = w.grid->MemTableAllFields()->fieldByName(QStringLiteral("Qty"));
  EXPECT_EQ(copy->dataType(), FieldType::WideString);
  EXPECT_EQ(copy->size(), 20);
  EXPECT_EQ(column(*w.grid->MemTableAllFields(), QStringLiteral("Qty")), (QStringList{"брой 1", "брой 2"}));
  // With nothing marked, the argument true narrows the copy to the clicked row, so ID 2 alone is
  // expected, where the earlier call with false gave both rows.
  w.clickRow(2);
  ASSERT_TRUE(w.grid->FillMemTableAllFields(true));
  EXPECT_EQ(column(*w.grid->MemTableAllFields(), QStringLiteral("ID")), QStringList{"2"});
}

// The hook asks for a field the data set does not have, which makes the fill fail after it has
// begun. The failure must be reported as a false result, with no half-built table left behind.
TEST(GridMemTable, ABlockThatFailsShowsTheErrorAndLeavesNoTable)
{
  Items data(3);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.grid->BeforeFillMemTable = [](int, int, QString& add) { add = QStringLiteral("Missing"); };
  w.grid->MarckBlock(1, 1, 2, 2);
  // Quiet has to be alive during the fill: the error text is then read from QuietProcessingMessage
  // instead of a box that would wait for an answer.
  Quiet quiet;
  EXPECT_FALSE(w.grid->FillMemTable());
  EXPECT_EQ(w.grid->MemTable(), nullptr);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Missing")));
  // The error path must undo the same things as the normal one, so the controls are checked here
  // too.
  EXPECT_FALSE(data.items.controlsDisabled());
}

// ---- F9 ----

TEST(GridCopyBlock, F9WithNothingMarkedDuplicatesTheCurrentRowLeavingTheFieldsNoCopyMayWrite)
{
  Items data(3);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.clickRow(2);
  int before = 0, after = 0;
  // The hooks only count their calls. Both counts must be 1 after one F9, so neither hook may be
  // skipped or run twice for the same copy.
  w.grid->BeforeCopyBlock = [&](int, int, int, int, BookmarkList*) { ++before; };
  w.grid->AfterCopyBlock = [&](int, int, int, int, BookmarkList*) { ++after; };
  w.key(Qt::Key_F9);
  ASSERT_EQ(data.items.recordCount(), 4);
  EXPECT_EQ(data.items.fieldByName(QStringLiteral("ID"))->asInteger(), 2) << "back on the row it started from";
  // The new row is added at the end, so it is reached with last(). This has to come after the
  // check of ID 2, because it moves the current row.
  data.items.last();
  EXPECT_EQ(data.items.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("item2"));
  EXPECT_EQ(data.items.fieldByName(QStringLiteral("TownID"))->asInteger(), 1);
  EXPECT_EQ(data.items.fieldByName(QStringLiteral("Town"))->asString(), QStringLiteral("София"))
      << "the look-up follows its copied key";
  // These two fields must stay Null in the new row, while Name and TownID are copied from row 2.
  for (const char* empty : {"RightEdit", "Locked"})
    EXPECT_TRUE(data.items.fieldByName(QString::fromLatin1(empty))->isNull()) << empty;
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
}

TEST(GridCopyBlock, AFailingRowRollsBackTheWholeCopy)
{
  SqliteDb db(0, QStringLiteral("copy_block"));
  {
    // The braces end the query object before the grid starts to work on the same connection.
    QSqlQuery q(db.db);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Items VALUES (1, 'a', '1', 'x', 0)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Items VALUES (2, 'bad', '2', 'y', 0)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Items VALUES (3, 'c', '3', 'z', 0)")));
    // The trigger is created after the inserts. Created earlier, it would refuse the setup row
    // 'bad' itself; now it refuses only the copy of that row.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER NoBad BEFORE INSERT ON Items WHEN NEW.A = 'bad' "
                                      "BEGIN SELECT RAISE(ABORT, 'отказан ред'); END")));
  }
  // This connection is a global shared by the tests, so it is set for this test and put back to an
  // empty one at the end.
  PackAdoConnection = db.db;
  auto sql = db.dataSet();
  sql->fieldByName(QStringLiteral("ID"))->readOnly = true; // the key the table gives
  GridWindow w(sql.get());
  int errors = 0;
  w.grid->OnCopyError = [&] { ++errors; };
  // Row 1 is marked first so that its copy succeeds before row 2 fails. Without a rollback the
  // table would then hold 3 + 1 = 4 rows, not the expected 3.
  w.clickRow(1, Qt::ControlModifier);
  w.clickRow(2, Qt::ControlModifier);
  Quiet quiet;
  w.key(Qt::Key_F9);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при копиране на блок!")));
  EXPECT_EQ(errors, 1);
  // The count is read with a query on the table itself, so it does not depend on what the data set
  // has in memory.
  QSqlQuery q(db.db);
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Items")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 3) << "the row copied before the failure is rolled back";
  EXPECT_FALSE(sql->controlsDisabled());
  PackAdoConnection = QSqlDatabase();
}

// The transaction must belong to the connection the data set writes through. If it were opened on
// the packet connection, the "another database" case would leave the first copy in place and count
// 2 + 1 = 3 rows.
TEST(GridCopyBlock, TheCopyIsAllOrNoneOnTheDataSetsOwnConnectionWhateverThePacketConnection)
{
  enum Packet { None, Same, Other };
  for (const Packet packet : {None, Same, Other}) {
    SCOPED_TRACE(packet == None ? "no packet connection" : packet == Same ? "the same" : "another database");
    // Each case builds both databases anew, so rows, triggers or transactions from one case cannot
    // reach the next.
    SqliteDb db(0, QStringLiteral("copy_own"));
    SqliteDb other(0, QStringLiteral("copy_packet"));
    {
      QSqlQuery q(db.db);
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Items VALUES (1, 'a', '1', 'x', 0)")));
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Items VALUES (2, 'bad', '2', 'y', 0)")));
      ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER NoBad BEFORE INSERT ON Items WHEN NEW.A = 'bad' "
                                        "BEGIN SELECT RAISE(ABORT, 'отказан ред'); END")));
    }
    PackAdoConnection = packet == None ? QSqlDatabase() : packet == Same ? db.db : other.db;
    auto sql = db.dataSet();
    sql->fieldByName(QStringLiteral("ID"))->readOnly = true;
    GridWindow w(sql.get());
    w.clickRow(1, Qt::ControlModifier);
    w.clickRow(2, Qt::ControlModifier);
    Quiet quiet;
    w.key(Qt::Key_F9);
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при копиране на блок!")));
    QSqlQuery q(db.db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Items")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2) << "the first copy is rolled back with the second";
    // The first copy reached the data set before the second one failed, so after the rollback the
    // data set has to be brought back in line with the table as well.
    EXPECT_EQ(sql->recordCount(), 2) << "the data set shows what the table holds";
    // SQLite does not nest transactions, so starting one succeeds only if the copy has closed its
    // own. The rollback on the next line then ends this trial transaction.
    EXPECT_TRUE(db.db.transaction()) << "no transaction is left open";
    db.db.rollback();
    PackAdoConnection = QSqlDatabase();
  }
}

// The table keeps the fields outside the block too, but empty. The tag tells the two groups apart:
// 1 for a field within the block, 0 for one outside it.
TEST(GridCopyBlock, ABlockCopiesItsColumnsOverItsRows)
{
  Items data(4);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.grid->MarckBlock(1, 2, 2, 3); // Name, Qty over rows 2..3
  // The caller owns this table and passes it in to be filled, so the step can be checked alone,
  // without any new rows being posted.
  MemDataSet table;
  w.grid->FillMemTableForCopyBlock(table);
  ASSERT_EQ(table.recordCount(), 2);
  EXPECT_EQ(column(table, QStringLiteral("Name")), (QStringList{"item2", "item3"}));
  EXPECT_EQ(column(table, QStringLiteral("Amount")), (QStringList{"", ""})) << "outside the block";
  EXPECT_EQ(table.fieldByName(QStringLiteral("Name"))->tag, 1);
  EXPECT_EQ(table.fieldByName(QStringLiteral("Amount"))->tag, 0);
}

// ---- Ctrl+V ----

TEST(GridPaste, PiecesGoToTheColumnsFromTheSelectedOneAndBadPiecesAreCountedNotStopping)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(1);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.clickRow(1, Qt::NoModifier, 1); // Name
  // Line 1: extra pieces beyond the last column are ignored; an empty Qty stays Null.
  // Line 2: a 12-character name and 70000 into the small integer: two field errors.
  // Line 3: a town the list lacks: one field error.
  QGuiApplication::clipboard()->setText(QStringLiteral("нов\t\t2.5\t0.125\tСофия\tизлишно\tоще\n"
                                                       "123456789012\t70000\t1\t1\tПловдив\n"
                                                       "трети\t3\t3\t3\tВарна\n"));
  QStringList seen;
  // The answers are queued before the paste, because the paste waits inside its boxes: Yes for the
  // question, then OK for the error summary.
  answerBoxes(&seen, {mrYes, mrOk});
  w.grid->PasteClipBoardToGrid();
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0], QStringLiteral("Сигурни ли сте, че желаете да вмъкнете от клипборда 3 записа?"));
  EXPECT_EQ(seen[1], QStringLiteral("Възникват грешки при копиране в 0 реда и 3 полета!"));
  ASSERT_EQ(data.items.recordCount(), 4);
  ASSERT_TRUE(data.items.locate(QStringLiteral("Name"), QStringLiteral("нов")));
  EXPECT_TRUE(data.items.fieldByName(QStringLiteral("Qty"))->isNull());
  EXPECT_DOUBLE_EQ(data.items.fieldByName(QStringLiteral("Amount"))->asFloat(), 2.5);
  EXPECT_EQ(data.items.fieldByName(QStringLiteral("TownID"))->asInteger(), 1);
  // The second line is found by its Amount, since its too long name was refused and left Null.
  ASSERT_TRUE(data.items.locate(QStringLiteral("Amount"), 1.0));
  EXPECT_TRUE(data.items.fieldByName(QStringLiteral("Name"))->isNull());
  EXPECT_TRUE(data.items.fieldByName(QStringLiteral("Qty"))->isNull());
  EXPECT_EQ(data.items.fieldByName(QStringLiteral("Town"))->asString(), QStringLiteral("Пловдив"));
  ASSERT_TRUE(data.items.locate(QStringLiteral("Name"), QStringLiteral("трети")));
  EXPECT_TRUE(data.items.fieldByName(QStringLiteral("TownID"))->isNull());
  EXPECT_FALSE(data.items.controlsDisabled());
}

// The first line has a bad Qty as well as a refused name. Once the row is refused its field error
// is no longer counted, so the summary says 1 row and 0 fields.
TEST(GridPaste, ARowThatCannotBePostedCountsOneRowErrorAndNoFieldErrors)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(1);
  data.items.events.beforePost = [](DataSet& d) {
    if (d.fieldByName(QStringLiteral("Name"))->asString() == QStringLiteral("лош"))
      throw EQorException(QStringLiteral("отказан"));
  };
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.clickRow(1, Qt::NoModifier, 1);
  // The last line has no line break after it and must still be pasted, giving 1 + 1 = 2 records.
  QGuiApplication::clipboard()->setText(QStringLiteral("лош\tне число\nдобър\t4"));
  QStringList seen;
  answerBoxes(&seen, {mrYes, mrOk});
  w.grid->PasteClipBoardToGrid();
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[1], QStringLiteral("Възникват грешки при копиране в 1 реда и 0 полета!"));
  EXPECT_EQ(data.items.recordCount(), 2);
}

TEST(GridPaste, NoAnswerNoRows)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(1);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
  QStringList seen;
  answerBoxes(&seen, {mrNo});
  // This goes through the key, where the other tests call the paste directly, so it also covers
  // the shortcut. After No there must be neither a second box nor a new row.
  w.key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(seen.size(), 1);
  EXPECT_EQ(data.items.recordCount(), 1);
}

TEST(GridPaste, PiecesGoToTheShownColumnsInTheirShownOrderPassingHiddenOnes)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    bool moveAmountToTheEnd; // columns shown: ID Name Price Town Amount
    double amount, price;
  };
  // With Qty hidden, the pieces after Name go to Amount, Price, Town. With Amount moved last they
  // go to Price, Town, Amount, so 2.5 lands in Price and 7 in Amount.
  for (const Case& c :
       {Case{"shown order of the model", false, 2.5, 0.125}, Case{"Amount moved to the end", true, 7, 2.5}}) {
    SCOPED_TRACE(c.name);
    Items data(1);
    GridWindow w(&data.items);
    w.grid->SetColumns(itemColumns());
    w.grid->setColumnHidden(w.grid->FindColumnByName(QStringLiteral("Qty")), true);
    if (c.moveAmountToTheEnd) {
      QHeaderView* h = w.grid->horizontalHeader();
      // moveSection works with visual positions, while FindColumnByName gives a logical column, so
      // the index is converted first. The hidden section is still part of count(), which makes
      // count() - 1 the last place.
      h->moveSection(h->visualIndex(w.grid->FindColumnByName(QStringLiteral("Amount"))), h->count() - 1);
    }
    w.clickRow(1, Qt::NoModifier, w.grid->FindColumnByName(QStringLiteral("Name")));
    QGuiApplication::clipboard()->setText(c.moveAmountToTheEnd ? QStringLiteral("нов\t2.5\tСофия\t7\n")
                                                               : QStringLiteral("нов\t2.5\t0.125\tСофия\n"));
    QStringList seen;
    answerBoxes(&seen, {mrYes});
    w.grid->PasteClipBoardToGrid();
    EXPECT_EQ(seen.size(), 1);
    ASSERT_TRUE(data.items.locate(QStringLiteral("Name"), QStringLiteral("нов")));
    EXPECT_TRUE(data.items.fieldByName(QStringLiteral("Qty"))->isNull()) << "the hidden column gets nothing";
    EXPECT_DOUBLE_EQ(data.items.fieldByName(QStringLiteral("Amount"))->asFloat(), c.amount);
    EXPECT_DOUBLE_EQ(data.items.fieldByName(QStringLiteral("Price"))->asFloat(), c.price);
    EXPECT_EQ(data.items.fieldByName(QStringLiteral("Town"))->asString(), QStringLiteral("София"));
  }
}

TEST(GridPaste, NumbersAreReadAsABulgarianSpreadsheetCopiesThem)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    QString text;
    bool read;
    double value;
  };
  // Accepted are a comma or a dot as decimal sign and a plain, no-break or narrow no-break space
  // between groups of three digits. Refused are a second comma, a dot together with a comma, a
  // group of two digits as in "12 34,5", and trailing text.
  const Case cases[] = {
      {QStringLiteral("1,5"), true, 1.5},
      {QStringLiteral("1 234,50"), true, 1234.5},
      {QStringLiteral("1\u00A0234,50"), true, 1234.5},
      {QStringLiteral("-12\u202F345\u00A0678,25"), true, -12345678.25},
      {QStringLiteral("1 234.5"), true, 1234.5},
      {QStringLiteral("0.125"), true, 0.125},
      {QStringLiteral(" 7 "), true, 7},
      {QStringLiteral("1,2,3"), false, 0},
      {QStringLiteral("1.234,5"), false, 0},
      {QStringLiteral("12 34,5"), false, 0},
      {QStringLiteral("1,5 лв."), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    Items data(1);
    GridWindow w(&data.items);
    w.grid->SetColumns(itemColumns());
    w.clickRow(1, Qt::NoModifier, w.grid->FindColumnByName(QStringLiteral("Name")));
    QGuiApplication::clipboard()->setText(QStringLiteral("нов\t3\t") + c.text + QStringLiteral("\n"));
    QStringList seen;
    // The question, and the error box when the number is refused.
    answerBoxes(&seen, c.read ? QList<int>{mrYes} : QList<int>{mrYes, mrOk});
    w.grid->PasteClipBoardToGrid();
    ASSERT_TRUE(data.items.locate(QStringLiteral("Name"), QStringLiteral("нов")));
    Field* amount = data.items.fieldByName(QStringLiteral("Amount"));
    if (c.read) {
      EXPECT_EQ(seen.size(), 1);
      ASSERT_FALSE(amount->isNull());
      EXPECT_DOUBLE_EQ(amount->asFloat(), c.value);
    } else {
      ASSERT_EQ(seen.size(), 2);
      EXPECT_EQ(seen[1], QStringLiteral("Възникват грешки при копиране в 0 реда и 1 полета!"));
      EXPECT_TRUE(amount->isNull());
    }
    // Qty stands before the number in the pasted line and must be 3 in every case: a refused
    // Amount may not take the rest of its row with it.
    EXPECT_EQ(data.items.fieldByName(QStringLiteral("Qty"))->asInteger(), 3);
  }
}

// A column left out of the view before shown ones, and a title dragged: each
// field of the memory table takes its own column's width and visibility.
TEST(GridMemTable, EachFieldTakesItsOwnColumnsWidthPastAHiddenColumnAndAMovedOne)
{
  for (const bool drag : {false, true}) {
    SCOPED_TRACE(drag ? "a title dragged" : "hidden column first");
    Items data(3);
    GridWindow w(&data.items);
    std::vector<GridColumn> cols = itemColumns();
    cols[0].visible = false; // ID
    w.grid->SetColumns(cols);
    const QFontMetrics fm(w.grid->font());
    // Widths are counted in characters, with the digit 0 in the grid's own font as the unit, so
    // the test does not depend on the font of the machine.
    const int zero = fm.horizontalAdvance(QLatin1Char('0'));
    // The counts all differ, so a field that took a neighbour's width would show up. Name is set
    // to 12 * zero + 3 pixels and must read back as 12: the 3 extra pixels may not add a
    // character.
    const QHash<QString, int> chars{{"Name", 12}, {"Qty", 4}, {"Amount", 9}, {"Price", 7}, {"Town", 15}};
    for (auto it = chars.constBegin(); it != chars.constEnd(); ++it)
      w.grid->setColumnWidth(w.grid->FindColumnByName(it.key()), it.value() * zero + 3);
    // Town is moved to the front only after the widths are set. No section has been moved before,
    // so its logical column is also its visual position.
    if (drag)
      w.grid->horizontalHeader()->moveSection(w.grid->FindColumnByName(QStringLiteral("Town")), 0);
    ASSERT_TRUE(w.grid->FillMemTable());
    MemDataSet* t = w.grid->MemTable();
    for (auto it = chars.constBegin(); it != chars.constEnd(); ++it) {
      const Field* f = t->findField(it.key());
      ASSERT_NE(f, nullptr) << it.key().toStdString();
      EXPECT_EQ(f->displayWidth(), it.value()) << it.key().toStdString();
      EXPECT_TRUE(f->visible) << it.key().toStdString();
    }
    ASSERT_NE(t->findField(QStringLiteral("ID")), nullptr);
    EXPECT_FALSE(t->fieldByName(QStringLiteral("ID"))->visible);
  }
}
