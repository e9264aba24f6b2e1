/*
 * Exercises a table editor whose columns and cells travel as FixTable XML, and the free function
 * that loads the same XML into a data set. A TFixTableEditor is filled by NewTable or
 * LoadByXMLFixTable and then has columns added, changed or deleted; Definitions holds a record per
 * column while Data holds the cells as text. PrepareFixTable gives typed fields instead and
 * reports a cell that does not convert through QuietProcessingMessage. The helpers flatten a data
 * set into string lists, so a whole table compares in one expectation, and kDocument is the sample
 * shared by both halves.
 */
#include "FixTableU.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QuietTest.h"
#include "QorXmlNode.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace FixTableTest {

QStringList fieldNames(const DataSet& ds) { return ds.fieldNames(); }

QStringList labels(const DataSet& ds)
{
  QStringList out;
  for (int i = 0; i < ds.fieldCount(); ++i)
    out << ds.field(i)->displayLabel();
  return out;
}

// The cells of every row, "a|b|c" per row.
QStringList cells(DataSet& ds)
{
  QStringList rows;
  // valueAt takes a zero-based row, unlike setRecNo in setRow, which counts from 1. A null value
  // turns into an empty string here, so null and empty cells look alike in the result.
  for (int r = 0; r < ds.recordCount(); ++r) {
    QStringList row;
    for (int i = 0; i < ds.fieldCount(); ++i)
      row << ds.valueAt(r, ds.field(i)).toString();
    rows << row.join(QLatin1Char('|'));
  }
  return rows;
}

// Overwrites one record by position: the first value goes to the first field and so on. Fields
// beyond the end of the list keep their values, and the list must not be longer than the field
// count. The record stays current afterwards.
void setRow(DataSet& ds, int recNo, const QStringList& values)
{
  ds.setRecNo(recNo);
  ds.edit();
  for (int i = 0; i < values.size(); ++i)
    ds.field(i)->setAsString(values.at(i));
  ds.post();
}

// The IDs run 3, 9, 4, so the highest is neither first nor last. Row7 has no f9 and puts "abc"
// into f4, whose Type 1 becomes an integer field in PrepareFixTable, so one document covers a
// missing cell and an unconvertible one.
const QString kDocument = QStringLiteral(
    "<FixTable><Structure>"
    "<f3 ID=\"3\" Name=\"Име\" Width=\"30\" Type=\"0\" Format=\"\" Visible=\"True\"/>"
    "<f9 ID=\"9\" Name=\"Сума\" Width=\"50\" Type=\"2\" Format=\"0.000\" Visible=\"True\"/>"
    "<f4 ID=\"4\" Name=\"Брой\" Width=\"50\" Type=\"1\" Format=\"\" Visible=\"False\"/>"
    "</Structure><Data>"
    "<Row1 f3=\"Иван\" f9=\"1.5\" f4=\"2\"/>"
    "<Row7 f3=\"Петър\" f4=\"abc\"/>"
    "</Data></FixTable>");

using FixTable = QuietTest;

TEST_F(FixTable, NewTableHasNumberedTextColumnsEmptyRowsAndTheNextColumnFollows)
{
  TFixTableEditor editor;
  // The first argument counts columns, the second rows.
  editor.NewTable(4, 2);
  EXPECT_EQ(fieldNames(editor.Data), (QStringList{"f1", "f2", "f3", "f4"}));
  EXPECT_EQ(labels(editor.Data), (QStringList{"Поле1", "Поле2", "Поле3", "Поле4"}));
  // Four empty cells joined by three separators give "|||".
  EXPECT_EQ(cells(editor.Data), (QStringList{"|||", "|||"}));
  EXPECT_EQ(editor.Data.field(0)->size(), 500);
  EXPECT_EQ(editor.Data.field(0)->displayWidth(), 20);
  EXPECT_EQ(editor.Definitions.recordCount(), 4);
  // The proposed name follows the highest number in use: 4 columns exist, so the next is f5, with
  // the matching caption.
  const TFixTFieldValues next = editor.NewFieldValues();
  EXPECT_EQ(next.FieldName, "f5");
  EXPECT_EQ(next.Caption, "Поле5");
  EXPECT_EQ(next.Type, fctText);
  EXPECT_EQ(next.Width, 50);
  EXPECT_TRUE(next.Visible);
}

TEST_F(FixTable, LoadTakesTheHighestColumnIdAndTheTypedCells)
{
  TFixTableEditor editor;
  std::vector<bool> flags;
  editor.OnModify = [&](bool on) { flags.push_back(on); };
  ASSERT_TRUE(editor.LoadByXMLFixTable(kDocument));
  EXPECT_EQ(editor.LastColumnID, 9);
  // Numbering goes on from the highest ID, 9, and not from the column count: 3 + 1 would give f4,
  // a name the document already uses.
  EXPECT_EQ(editor.NewFieldValues().FieldName, "f10");
  EXPECT_EQ(fieldNames(editor.Data), (QStringList{"f3", "f9", "f4"}));
  // The editor keeps every cell as the typed text, also one a typed table refuses.
  EXPECT_EQ(cells(editor.Data), (QStringList{"Иван|1.5|2", "Петър||abc"}));
  // Loading posts, so the editor is modified.
  EXPECT_TRUE(editor.Modified());
  // back() on an empty vector is undefined, so the test has to stop here if no notification came.
  ASSERT_FALSE(flags.empty());
  EXPECT_TRUE(flags.back());
  TFixTFieldValues v;
  // The upper-case F9 finds column f9, so the lookup by name ignores case.
  ASSERT_TRUE(editor.FieldValues(QStringLiteral("F9"), v));
  EXPECT_EQ(v.Caption, "Сума");
  EXPECT_EQ(v.Type, fctReal);
  EXPECT_EQ(v.Format, "0.000");
  // v still holds the visible f9, so the false below can only come from f4's own definition.
  ASSERT_TRUE(editor.FieldValues(QStringLiteral("f4"), v));
  EXPECT_FALSE(v.Visible);
}

TEST_F(FixTable, LoadDefaultsForMissingAttributes)
{
  TFixTableEditor editor;
  // Only the ID is given, the one attribute a column cannot do without. The Data element is absent
  // too, which still yields an open table, with no rows.
  ASSERT_TRUE(editor.LoadByXMLFixTable(QStringLiteral("<FixTable><Structure><f2 ID=\"2\"/></Structure></FixTable>")));
  TFixTFieldValues v;
  ASSERT_TRUE(editor.FieldValues(QStringLiteral("f2"), v));
  EXPECT_EQ(v.Caption, "Поле");
  EXPECT_EQ(v.Type, fctText);
  EXPECT_EQ(v.Width, 50);
  EXPECT_TRUE(v.Visible);
  EXPECT_EQ(v.Format, "");
  EXPECT_TRUE(editor.IsOpen());
  EXPECT_EQ(editor.Data.recordCount(), 0);
}

// A rejected document is reported by a false return and not by an exception, and the rejection has
// to come before the current columns and cells are touched.
TEST_F(FixTable, DocumentsThatAreNotTablesLeaveTheEditorAsItWas)
{
  const struct {
    const char* why;
    QString xml;
  } cases[] = {
      {"empty", QString()},
      {"not XML", QStringLiteral("<FixTable>")},
      {"other root", QStringLiteral("<Other><Structure><f1 ID=\"1\"/></Structure></Other>")},
      {"no column", QStringLiteral("<FixTable><Structure/><Data><Row1/></Data></FixTable>")},
  };
  for (const auto& c : cases) {
    // A new editor for each case keeps a failure in one from spoiling the next.
    TFixTableEditor editor;
    editor.NewTable(2, 1);
    setRow(editor.Data, 1, {"a", "b"});
    EXPECT_FALSE(editor.LoadByXMLFixTable(c.xml)) << c.why;
    EXPECT_EQ(cells(editor.Data), (QStringList{"a|b"})) << c.why;
    EXPECT_EQ(editor.LastColumnID, 2) << c.why;
  }
}

// Here f1 is valid and f2 lacks its ID, so the failure shows up only at the second column. The IDs
// of the whole structure must therefore be converted before the old table is dropped; removing it
// first would lose the "keep" cell.
TEST_F(FixTable, AColumnWithoutANumberStopsTheLoadBeforeTheTableIsRemoved)
{
  TFixTableEditor editor;
  editor.NewTable(1, 1);
  setRow(editor.Data, 1, {"keep"});
  EXPECT_THROW(editor.LoadByXMLFixTable(QStringLiteral(
                   "<FixTable><Structure><f1 ID=\"1\"/><f2 Name=\"x\"/></Structure></FixTable>")),
               EConvertError);
  EXPECT_EQ(cells(editor.Data), (QStringList{"keep"}));
}

TEST_F(FixTable, ACellLongerThanTheEditorHoldsStopsTheLoadNamingTheColumn)
{
  TFixTableEditor editor;
  // An editor column holds 500 characters, as the new table test shows, so 501 is the shortest
  // text that does not fit.
  const QString xml = QStringLiteral("<FixTable><Structure><f1 ID=\"1\" Name=\"Бележка\"/></Structure>"
                                     "<Data><Row1 f1=\"%1\"/></Data></FixTable>")
                          .arg(QString(501, QLatin1Char('x')));
  // A try block is used in place of EXPECT_THROW because the message itself is checked: it must
  // name the column by its caption, not by f1.
  try {
    editor.LoadByXMLFixTable(xml);
    // Reached only when the load returns normally; without it a missing exception would let the
    // test pass.
    FAIL() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), "Възникнала е грешка при попълване на стойност в поле \"Бележка\"!");
  }
}

// Each cell has its own value, so a shift by one column or a mix-up of the two rows would show in
// the comparison.
TEST_F(FixTable, DeletingTheMiddleColumnKeepsTheOtherValuesInEveryRow)
{
  TFixTableEditor editor;
  editor.NewTable(3, 2);
  setRow(editor.Data, 1, {"a1", "b1", "c1"});
  setRow(editor.Data, 2, {"a2", "b2", "c2"});
  editor.DeleteField(QStringLiteral("f2"));
  EXPECT_EQ(fieldNames(editor.Data), (QStringList{"f1", "f3"}));
  EXPECT_EQ(cells(editor.Data), (QStringList{"a1|c1", "a2|c2"}));
  EXPECT_EQ(editor.Definitions.recordCount(), 2);
  TFixTFieldValues v;
  // A deleted column has to leave Definitions as well as Data, and asking for it gives false.
  EXPECT_FALSE(editor.FieldValues(QStringLiteral("f2"), v));
  // setRow left the second record current; deleting a column brings the cursor back to the first.
  EXPECT_EQ(editor.Data.recNo(), 1);
}

TEST_F(FixTable, AddedColumnsGoToTheirPlaceAndKeepTheRows)
{
  // The position is the zero-based index the new column takes, and -1 appends it. With cells a and
  // b, position 1 puts f3 between them and the row becomes "a||b".
  const struct {
    int position;
    QStringList names;
    QStringList rows;
  } cases[] = {
      {0, {"f3", "f1", "f2"}, {"|a|b"}},
      {1, {"f1", "f3", "f2"}, {"a||b"}},
      {-1, {"f1", "f2", "f3"}, {"a|b|"}},
  };
  for (const auto& c : cases) {
    TFixTableEditor editor;
    editor.NewTable(2, 1);
    setRow(editor.Data, 1, {"a", "b"});
    // The proposal brings the next ID and name along, so only the caption and type are replaced
    // before adding.
    TFixTFieldValues v = editor.NewFieldValues();
    v.Caption = QStringLiteral("Нова");
    v.Type = fctDate;
    editor.AddNewField(v, c.position);
    // Adding the column raises the highest ID from 2 to 3 wherever the column is placed.
    EXPECT_EQ(editor.LastColumnID, 3);
    EXPECT_EQ(fieldNames(editor.Data), c.names) << c.position;
    EXPECT_EQ(cells(editor.Data), c.rows) << c.position;
    TFixTFieldValues stored;
    ASSERT_TRUE(editor.FieldValues(QStringLiteral("f3"), stored));
    EXPECT_EQ(stored.ID, 3);
    EXPECT_EQ(stored.Type, fctDate);
    // The caption is kept in two places, the definition and the label of the data field, and both
    // must agree.
    EXPECT_EQ(editor.Data.findField(QStringLiteral("f3"))->displayLabel(), "Нова");
  }
}

TEST_F(FixTable, ChangingAColumnUpdatesItsDefinitionAndCaption)
{
  TFixTableEditor editor;
  editor.NewTable(2, 1);
  TFixTFieldValues v;
  // Reads the current definition first, because ChangeField takes a full set of values; the edits
  // below then start from what the column already has.
  ASSERT_TRUE(editor.FieldValues(QStringLiteral("f2"), v));
  v.Caption = QStringLiteral("Цена");
  v.Type = fctReal;
  v.Format = QStringLiteral("0.00");
  v.Width = 12;
  v.Visible = false;
  editor.ChangeField(QStringLiteral("f2"), v);
  TFixTFieldValues back;
  ASSERT_TRUE(editor.FieldValues(QStringLiteral("f2"), back));
  EXPECT_EQ(back.Caption, "Цена");
  EXPECT_EQ(back.Type, fctReal);
  EXPECT_EQ(back.Format, "0.00");
  EXPECT_EQ(back.Width, 12);
  EXPECT_FALSE(back.Visible);
  // The grid header text comes from the field, so changing the definition alone would not be
  // enough.
  EXPECT_EQ(editor.Data.findField(QStringLiteral("f2"))->displayLabel(), "Цена");
}

TEST_F(FixTable, SaveAndLoadKeepColumnsAndCells)
{
  TFixTableEditor editor;
  ASSERT_TRUE(editor.LoadByXMLFixTable(kDocument));
  // Replaces "abc" with "7" and leaves the middle cell empty, so the round trip also covers a
  // blank value.
  setRow(editor.Data, 2, {"Петър", "", "7"});
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/table.xml");
  // One call both writes the file and returns the same document as text; the two are loaded
  // separately below.
  const QString text = editor.PrepareXMLFixTable(file);
  ASSERT_TRUE(QFile::exists(file));

  TFixTableEditor fromFile;
  // With an empty text the document is read from the named file.
  ASSERT_TRUE(fromFile.LoadByXMLFixTable(QString(), file));
  TFixTableEditor fromText;
  ASSERT_TRUE(fromText.LoadByXMLFixTable(text));
  for (TFixTableEditor* e : {&fromFile, &fromText}) {
    EXPECT_EQ(fieldNames(e->Data), (QStringList{"f3", "f9", "f4"}));
    EXPECT_EQ(labels(e->Data), (QStringList{"Име", "Сума", "Брой"}));
    EXPECT_EQ(cells(e->Data), (QStringList{"Иван|1.5|2", "Петър||7"}));
    EXPECT_EQ(e->LastColumnID, 9);
    for (const QString& name : {QStringLiteral("f3"), QStringLiteral("f9"), QStringLiteral("f4")}) {
      TFixTFieldValues a, b;
      ASSERT_TRUE(editor.FieldValues(name, a));
      ASSERT_TRUE(e->FieldValues(name, b));
      // The tied tuples compare the definition in one go. FieldName is left out because it is the
      // key both lookups used.
      EXPECT_EQ(std::tie(a.ID, a.Caption, a.Type, a.Width, a.Visible, a.Format),
                std::tie(b.ID, b.Caption, b.Type, b.Width, b.Visible, b.Format))
          << name.toStdString();
    }
  }
  // The grid's column order decides the order of the structure.
  const std::unique_ptr<QorXmlNode> reordered = QorXmlNode::parse(
      editor.PrepareXMLFixTable(QString(), {QStringLiteral("f4"), QStringLiteral("f3"), QStringLiteral("f9")}));
  // parse gives a null pointer for text it cannot read, and the lines below dereference it.
  ASSERT_TRUE(reordered);
  QStringList order;
  for (const QorXmlNode* c : reordered->firstChildElement(QStringLiteral("Structure"))->childElements())
    order << c->name();
  EXPECT_EQ(order, (QStringList{"f4", "f3", "f9"}));
  // Six attributes, as many as each column element of kDocument carries, so a column is written
  // with nothing dropped or added.
  EXPECT_EQ(reordered->firstChildElement(QStringLiteral("Structure"))->childElements().first()->attributes().size(), 6);
}

TEST_F(FixTable, PrepareBuildsTypedFieldsAndReportsAValueThatDoesNotFit)
{
  MemDataSet table;
  // The first flag asks for the fields to be built from the Structure element; the table has none
  // before this call.
  PrepareFixTable(kDocument, true, true, table);
  ASSERT_TRUE(table.active());
  ASSERT_EQ(table.fieldCount(), 3);
  EXPECT_EQ(table.field(0)->dataType(), FieldType::WideString);
  // For a text column the Width of 30 becomes the field size.
  EXPECT_EQ(table.field(0)->size(), 30);
  EXPECT_EQ(table.field(1)->dataType(), FieldType::Float);
  EXPECT_EQ(table.field(2)->dataType(), FieldType::Integer);
  EXPECT_EQ(labels(table), (QStringList{"Име", "Сума", "Брой"}));
  EXPECT_FALSE(table.field(2)->visible);
  // Filling ends on the first record, which the displayText check below relies on: 1.5 shown with
  // the format "0.000" gives "1.500".
  EXPECT_EQ(table.recNo(), 1);
  EXPECT_EQ(table.field(1)->displayText(), "1.500");
  // "abc" in the integer column: reported naming the column, the row still posted.
  ASSERT_EQ(table.recordCount(), 2);
  EXPECT_EQ(table.valueAt(1, table.field(0)).toString(), "Петър");
  // Row index 1 is the second record. The refused "abc" leaves null, not 0.
  EXPECT_TRUE(table.valueAt(1, table.field(2)).isNull());
  EXPECT_EQ(QuietProcessingMessage.trimmed(), "Възникнала е грешка при попълване на стойност в поле \"Брой\"!");
}

TEST_F(FixTable, PrepareFillsAnExistingStructureAndDropsItsOldRows)
{
  MemDataSet table;
  // The table has no f4, so the document's third column has nowhere to go and must be skipped
  // without a message, although it holds "abc".
  table.addField(QStringLiteral("f3"), FieldType::WideString, 40);
  table.addField(QStringLiteral("f9"), FieldType::Float);
  table.open();
  table.append();
  table.field(0)->setAsString(QStringLiteral("old"));
  table.post();
  int converted = 0;
  // With the first flag false the existing fields stay. The callback turns the cell text into the
  // value to store, and both branches are wrapped in QVariant so that the conditional has one
  // type.
  PrepareFixTable(kDocument, false, true, table, [&](Field& f, const QString& text) {
    ++converted;
    return f.fieldName() == QLatin1String("f3") ? QVariant(text.toUpper()) : QVariant(text);
  });
  EXPECT_EQ(fieldNames(table), (QStringList{"f3", "f9"}));
  EXPECT_EQ(cells(table), (QStringList{"ИВАН|1.5", "ПЕТЪР|"}));
  // Three calls: f3 and f9 of the first row and f3 of the second. A missing attribute does not
  // reach the callback, and neither do the f4 cells.
  EXPECT_EQ(converted, 3);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(FixTable, PrepareDoesNothingForTextThatIsNotATable)
{
  for (const QString& xml : {QString(), QStringLiteral("<Other/>"), QStringLiteral("not xml")}) {
    MemDataSet table;
    table.addField(QStringLiteral("a"), FieldType::Integer);
    table.open();
    table.append();
    table.field(0)->setAsInteger(1);
    table.post();
    // Even with the flag that rebuilds the fields, unusable text must leave the open table and its
    // row alone.
    PrepareFixTable(xml, true, true, table);
    EXPECT_TRUE(table.active());
    EXPECT_EQ(table.recordCount(), 1);
  }
}

TEST_F(FixTable, PrepareKeepsEveryCellOfAColumnOfUnknownType)
{
  MemDataSet table;
  const QString longText(400, QLatin1Char('z'));
  // Type 7 is not a known column type, so the field falls back to text. Width is 5 while the cell
  // has 400 characters: for such a column the width must not limit the size, or the cell would be
  // cut or refused.
  PrepareFixTable(QStringLiteral("<FixTable><Structure><f1 ID=\"1\" Name=\"X\" Width=\"5\" Type=\"7\"/></Structure>"
                                 "<Data><Row1 f1=\"%1\"/></Data></FixTable>")
                      .arg(longText),
                  true, true, table);
  ASSERT_EQ(table.fieldCount(), 1);
  EXPECT_TRUE(isStringType(table.field(0)->dataType()));
  EXPECT_EQ(table.field(0)->asString(), longText);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(FixTable, DeletingARowMarksTheEditorModified)
{
  TFixTableEditor editor;
  editor.NewTable(1, 2);
  // Clears the state left by NewTable, so the flag checked below can only come from the deletion.
  editor.SetModify(false);
  editor.Data.first();
  editor.Data.deleteRecord();
  EXPECT_TRUE(editor.Modified());
}

} // namespace FixTableTest
