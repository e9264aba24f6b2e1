/*
 * Checks report definitions on three levels: functions working on the definition tables (copying,
 * refreshing, choosers, value lists), small rules without a database, and the Tpotspr window. The
 * base fixture puts a data module over a new folder and publishes it, with an in-memory source,
 * through the global CallContext; the window fixture adds one report and an active editor. Tests
 * typically insert rows by SQL, requery the open table so that the editor sees them, act, and read
 * the stored values back by SQL. Dialogs are replaced by callbacks and message boxes by
 * ScriptedAnswers. Context, hooks and answers are global, so they are reset after use.
 */
#include "DefinitionEditRules.h"
#include "EditorPageHooks.h"
#include "FormulaDialogs.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ObjRefU.h"
#include "QorDBGrid.h"
#include "QorDBNavigator.h"
#include "QStringPrint.h"
#include "ReportCallContext.h"
#include "ReportEntry.h"
#include "ReportResultRoad.h"
#include "ReportParams.h"
#include "Tsprrez.h"
#include "SqlDataSet.h"
#include "TestSupport.h"
#include "Tpotspr.h"
#include "UdmM.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ReportDefinitionEditorTest {

// A data module over a fresh definitions folder, group 2, over a source of
// four fields (Suma float, Bro integer, Name text, Dat date) and three rows.
class TpotsprFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    QuietProcessing = false;
    ScriptedAnswers::clear();
    folder = TestSupport::newTempFolder(QStringLiteral("defs"));
    // This is a reference to the global context, so the assignments below take effect for the code
    // under test at once. Starting from a default-constructed context drops whatever an earlier
    // test had set.
    ReportCallContext& c = CallContext();
    c = ReportCallContext();
    c.DefinitionsFolder = folder;
    c.ReportGroup = 2;
    c.SourceDataSet = &source;
    c.TablesReady = true;
    source.addField("Suma", FieldType::Float)->setDisplayLabel("Сума");
    source.addField("Bro", FieldType::Integer)->setDisplayLabel("Брой");
    source.addField("Name", FieldType::String, 20)->setDisplayLabel("Име");
    source.addField("Dat", FieldType::Date)->setDisplayLabel("Дата");
    source.open();
    // The name Алфа occurs twice and the rows are not in alphabetical order, so a distinct, sorted
    // list can be told from a plain one. The date is left empty.
    for (auto [suma, bro, name] : {std::tuple{1.5, 2, "Бета"}, std::tuple{2.5, 3, "Алфа"}, std::tuple{4.0, 5, "Гама"},
                                   std::tuple{9.0, 1, "Алфа"}}) {
      source.append();
      source.fieldByName("Suma")->setAsFloat(suma);
      source.fieldByName("Bro")->setAsInteger(bro);
      source.fieldByName("Name")->setAsString(QString::fromUtf8(name));
      source.post();
    }
    dm = std::make_unique<TDmM>();
    dm->setDefinitionsFolder(folder);
    dm->setTempFolder(TestSupport::newTempFolder(QStringLiteral("work")));
    ASSERT_TRUE(dm->CreateOrUpgradeTables());
    // The context only borrows the module. The fixture keeps ownership, and the pointer is set
    // once the tables exist.
    c.DataModule = dm.get();
  }
  // The context holds raw pointers to the module and to the source, both of which end with the
  // fixture. Replacing it keeps the next test from reaching destroyed objects.
  void TearDown() override
  {
    dm.reset();
    CallContext() = ReportCallContext();
    ScriptedAnswers::clear();
  }
  // Values are bound in order to the question marks. A failed ASSERT leaves only this helper: the
  // calling test is marked failed but carries on.
  void exec(const QString& sql, const QVariantList& values = {})
  {
    QSqlQuery q(dm->definitions());
    ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
    for (const QVariant& v : values)
      q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << sql.toStdString();
  }
  QVariant value(const QString& sql, const QVariantList& values = {})
  {
    QSqlQuery q(dm->definitions());
    q.prepare(sql);
    for (const QVariant& v : values)
      q.addBindValue(v);
    if (!q.exec() || !q.next())
      return QStringLiteral("<none>");
    return q.value(0);
  }
  // A report of the group posted through the module (its source field rows made).
  int newReport(const QString& name)
  {
    EXPECT_TRUE(dm->OpenTables(false));
    dm->spr()->append();
    dm->spr()->fieldByName("Name")->setAsString(name);
    dm->spr()->post();
    // The new key is read while the posted row is still current. The tables are closed afterwards,
    // so a test can open them in its own way.
    const int report = dm->spr()->fieldByName("Spr")->asInteger();
    dm->CloseTables();
    return report;
  }
  int sprfOf(int report, const QString& fn)
  {
    return value("SELECT \"Sprf\" FROM \"sprf\" WHERE \"Spr\" = ? AND \"Fn\" = ?", {report, fn}).toInt();
  }

  QString folder;
  MemDataSet source;
  std::unique_ptr<TDmM> dm;
};

// ---- copy

class TpotsprCopy : public TpotsprFixture {
protected:
  // Report 3 with calculated fields 5 (pf5), 6 and 7 using it, a detail row
  // of every table pointing at fields and table column 9.
  void makeReport(const QString& name)
  {
    // The key field refers to 5, a calculated field, so this reference has to change in a copy
    // too.
    exec("INSERT INTO \"spr\" (\"Spr\", \"N\", \"Name\", \"ExlKeyField\", \"ft\", \"Tools\") VALUES (3, 2, ?, 5, 1, 'A=1')",
         {name});
    // Rows with New = 2 are the calculated ones and carry a formula. The formulas mix upper and
    // lower case, spread over two lines and include the lookalike PF51, so a plain replacement of
    // "PF5" would spoil them.
    exec("INSERT INTO \"sprf\" (\"Sprf\", \"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"New\", \"Form\") VALUES "
         "(1, 3, 1, 2, 'Suma', 10, 'Сума', 1, NULL), (2, 3, 2, 2, 'Bro', 4, 'Брой', 1, NULL), "
         "(5, 3, 3, 2, 'pf5', 10, 'Двойно', 2, 'F.Suma*2'), "
         "(6, 3, 4, 2, 'pf6', 10, 'Сметка', 2, 'Result := 2*F.PF5 + F.PF51'), "
         "(7, 3, 5, 2, 'pf7', 7, 'Текст', 2, 'Сума f.pf5.f; F.PF5.F' || char(13) || char(10) || 'FB.Pf5')");
    // The second row's 99 is the key of no field, to see what a copy does with a reference that
    // leads nowhere.
    exec("INSERT INTO \"spru\" (\"Spr\", \"Np\", \"Sprf\", \"Usl\", \"Niz\", \"Sprf1\") VALUES (3, 1, 5, 2, '1', 2), "
         "(3, 2, 1, 1, '', 99)");
    exec("INSERT INTO \"sprg\" (\"Spr\", \"Sprf\") VALUES (3, 2)");
    exec("INSERT INTO \"sprp\" (\"Spr\", \"Sprf\", \"Usl\", \"UserName\") VALUES (3, 1, 1, 'Сума от')");
    exec("INSERT INTO \"spro\" (\"Spr\", \"Sprf\", \"N\") VALUES (3, 6, 2)");
    exec("INSERT INTO \"sprgf\" (\"Sprgf\", \"Spr\", \"Np\", \"Sprf\", \"Tip\", \"Fn\", \"Form\") VALUES "
         "(9, 3, 1, 1, 6, 'pg9', 'F.PF5+1')");
    // The same column holds two sorts of key, told apart by F: with 0 the 9 is a table column,
    // with 1 the 5 is a field. A copy has to look each one up in the matching set of new keys.
    exec("INSERT INTO \"sprgo\" (\"Spr\", \"Sprgf\", \"N\", \"F\") VALUES (3, 9, 2, 0), (3, 5, 1, 1)");
    exec("INSERT INTO \"sprgro\" (\"Spr\", \"Sprgf\", \"FromPos\", \"ToPos\", \"F\") VALUES (3, 5, 1, 3, 1)");
    exec("INSERT INTO \"sprxls\" (\"Spr\", \"KeyValue\", \"PaceInExcel\", \"SprFl\", \"F\") VALUES (3, 'k', 'A1', 9, 0)");
  }
};

// A copy gets new keys for its fields and table columns, so each reference stored in the detail
// tables, and each PF number inside a formula, has to move along. The test compares the references
// one by one and finally counts the original's fields, which must still be five.
TEST_F(TpotsprCopy, RenumbersCalculatedFieldsAndPointsEveryRowAtTheCopy)
{
  makeReport(QStringLiteral("Отчет"));
  const int copy = CopyReport(*dm, 3);
  ASSERT_NE(copy, 3);
  // The copy's calculated fields, found by their labels.
  auto key = [&](const char* label) {
    // The label is the handle here because a calculated field's Fn contains its own key and
    // therefore differs in the copy.
    return value("SELECT \"Sprf\" FROM \"sprf\" WHERE \"Spr\" = ? AND \"Dl\" = ?", {copy, QString::fromUtf8(label)})
        .toInt();
  };
  const int twice = key("Двойно");
  const int sum = key("Сметка");
  const int text = key("Текст");
  // The keys 1 to 7 are taken by the original, so a greater one proves that the copy has a row of
  // its own.
  ASSERT_GT(twice, 7);
  struct Case {
    QString sql;
    QVariantList values;
    QVariant expected;
  };
  // If the copy of field 5 got key 12, "2*F.PF5 + F.PF51" would have to become "2*F.PF12 +
  // F.PF51". Source fields are looked up by name instead, as their names do not change. The
  // dangling 99 has to arrive as null, which COALESCE turns into -1 to keep it apart from a real
  // key.
  const Case cases[] = {
      {"SELECT \"Name\" FROM \"spr\" WHERE \"Spr\" = ?", {copy}, "Копие на Отчет"},
      {"SELECT \"Tools\" FROM \"spr\" WHERE \"Spr\" = ?", {copy}, "A=1"},
      {"SELECT \"N\" FROM \"spr\" WHERE \"Spr\" = ?", {copy}, 2},
      {"SELECT \"Fn\" FROM \"sprf\" WHERE \"Sprf\" = ?", {twice}, QStringLiteral("pf%1").arg(twice)},
      {"SELECT \"Form\" FROM \"sprf\" WHERE \"Sprf\" = ?", {sum}, QStringLiteral("Result := 2*F.PF%1 + F.PF51").arg(twice)},
      {"SELECT \"Form\" FROM \"sprf\" WHERE \"Sprf\" = ?",
       {text},
       QStringLiteral("Сума f.pf%1.f; F.PF%1.F\r\nFB.Pf%1").arg(twice)},
      {"SELECT \"Form\" FROM \"sprf\" WHERE \"Sprf\" = ?", {twice}, "F.Suma*2"},
      {"SELECT \"Form\" FROM \"sprgf\" WHERE \"Spr\" = ?", {copy}, QStringLiteral("F.PF%1+1").arg(twice)},
      {"SELECT \"ExlKeyField\" FROM \"spr\" WHERE \"Spr\" = ?", {copy}, twice},
      {"SELECT \"Sprf\" FROM \"spru\" WHERE \"Spr\" = ? AND \"Np\" = 1", {copy}, twice},
      {"SELECT \"Sprf1\" FROM \"spru\" WHERE \"Spr\" = ? AND \"Np\" = 1", {copy}, sprfOf(copy, "Bro")},
      {"SELECT COALESCE(\"Sprf1\", -1) FROM \"spru\" WHERE \"Spr\" = ? AND \"Np\" = 2", {copy}, -1},
      {"SELECT \"Sprf\" FROM \"sprg\" WHERE \"Spr\" = ?", {copy}, sprfOf(copy, "Bro")},
      {"SELECT \"Sprf\" FROM \"sprp\" WHERE \"Spr\" = ?", {copy}, sprfOf(copy, "Suma")},
      {"SELECT \"Sprf\" FROM \"spro\" WHERE \"Spr\" = ?", {copy}, sum},
      {"SELECT \"Sprf\" FROM \"sprgf\" WHERE \"Spr\" = ?", {copy}, sprfOf(copy, "Suma")},
      {"SELECT \"Sprgf\" FROM \"sprgo\" WHERE \"Spr\" = ? AND \"F\" = 1", {copy}, twice},
      {"SELECT \"Sprgf\" FROM \"sprgro\" WHERE \"Spr\" = ?", {copy}, twice},
      {"SELECT COUNT(*) FROM \"sprf\" WHERE \"Spr\" = 3", {}, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(value(c.sql, c.values).toString(), c.expected.toString()) << c.sql.toStdString();
  // The report has one table column, so its new key can be read by report number alone. The rows
  // that referred to 9 must both carry this key.
  const int column = value("SELECT \"Sprgf\" FROM \"sprgf\" WHERE \"Spr\" = ?", {copy}).toInt();
  EXPECT_NE(column, 9);
  EXPECT_EQ(value("SELECT \"Sprgf\" FROM \"sprgo\" WHERE \"Spr\" = ? AND \"F\" = 0", {copy}).toInt(), column);
  EXPECT_EQ(value("SELECT \"SprFl\" FROM \"sprxls\" WHERE \"Spr\" = ?", {copy}).toInt(), column);
  EXPECT_FALSE(QFile::exists(TSprDescription::IniFileName(copy))) << "no description file: no fixed table";
}

TEST(TpotsprRenumber, ReferencesEndAtTheirNumberAndKeepTheirLetters)
{
  // The map is a chain on purpose: 5 becomes 12 and 12 becomes 30. Each reference may be replaced
  // only once, so "F.PF12-F.PF5" gives "F.PF30-F.PF12". Replacing number by number over the whole
  // text could turn the 5 into 30.
  const QHash<int, int> map{{5, 12}, {12, 30}};
  struct Case {
    QString formula;
    QString renumbered;
  };
  // Numbers missing from the map, such as 7 and 51, stay as they are, and so does the case of the
  // letters in front of the number.
  const Case cases[] = {{"2*F.PF5", "2*F.PF12"},
                        {"f.pf5.f", "f.pf12.f"},
                        {"F.PF51 + F.PF5)", "F.PF51 + F.PF12)"},
                        {"F.PF12-F.PF5", "F.PF30-F.PF12"},
                        {"If F.Pf5>0 then Result:=1", "If F.Pf12>0 then Result:=1"},
                        {"F.PF7 + F.Suma", "F.PF7 + F.Suma"}};
  for (const Case& c : cases)
    EXPECT_EQ(RenumberFormula(c.formula, map), c.renumbered);
}

TEST_F(TpotsprCopy, LongNamesAreCutAndTheFixedTableComesFromTheFile)
{
  // The prefix "Копие на " takes 9 characters, so of the 40 letters only the first 31 fit into a
  // copied name of 40 characters.
  const QString name = QString(40, QChar(u'Я'));
  makeReport(name);
  TSprDescription fixed;
  fixed.FixedTable.AddColumn("K", "Колона", 7, true);
  // The fixed table lives in a file named after the report number, not in the database, so the
  // copy has to get a file of its own.
  fixed.SaveFixedTable(3);
  const int copy = CopyReport(*dm, 3);
  EXPECT_EQ(value("SELECT \"Name\" FROM \"spr\" WHERE \"Spr\" = ?", {copy}).toString(),
            "Копие на " + name.left(31));
  TSprDescription copied;
  copied.LoadFixedTable(copy);
  EXPECT_EQ(copied.FixedTable.Cells().fieldCount(), 1);
}

TEST_F(TpotsprCopy, AnErrorMidwayLeavesNoNewReport)
{
  makeReport(QStringLiteral("Отчет"));
  TSprDescription fixed;
  fixed.FixedTable.AddColumn("K", "Колона", 7, true);
  fixed.SaveFixedTable(3);
  // Without this table the copy fails on the way, after the report and its fields can already have
  // been written. What was written has to be taken back.
  exec("DROP TABLE \"sprxls\"");
  EXPECT_THROW(CopyReport(*dm, 3), std::exception);
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"spr\"").toInt(), 1);
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"sprf\"").toInt(), 5);
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"sprgf\"").toInt(), 1);
  // A database rollback does not cover files, so the copy's description file needs a check of its
  // own.
  EXPECT_EQ(QDir(folder).entryList({"Spravka*.ini"}), QStringList{"Spravka3.ini"});
}

// ---- rules

TEST(TpotsprYesNo, KeysAndDoubleClicks)
{
  struct Key {
    QChar key;
    std::optional<int> code;
  };
  // Code 2 is yes and 1 is no. The first letters of the Bulgarian and the English word work in
  // either case, and any other key gives no code, so the caller can leave the value alone.
  const Key keys[] = {{u'Д', 2}, {u'д', 2}, {u'D', 2}, {u'd', 2}, {u'Н', 1}, {u'н', 1}, {u'N', 1},
                      {u'n', 1}, {u'X', std::nullopt}, {u'1', std::nullopt}};
  for (const Key& k : keys)
    EXPECT_EQ(YesNoForKey(k.key), k.code) << QString(k.key).toStdString();
  EXPECT_EQ(YesNoFlipped("V", 2), 1);
  EXPECT_EQ(YesNoFlipped("V", 1), 2);
  EXPECT_EQ(YesNoFlipped("V", 0), 3) << "V is 3 minus the old code";
  // For a column other than V, 0 counts as not yet yes and flips to 2.
  EXPECT_EQ(YesNoFlipped("Suma", 0), 2);
  EXPECT_EQ(YesNoFlipped("N", 5), 1);
  // Types 4 and 10, which the source's integer and float fields have, give kind 1. Types 5 and 7
  // give kind 5. For other types the second argument comes back unchanged, here 6.
  for (auto [type, kind] : {std::pair{4, 1}, {10, 1}, {5, 5}, {7, 5}, {9, 6}, {0, 6}})
    EXPECT_EQ(ColumnKindForFieldType(type, 6), kind) << type;
}

TEST_F(TpotsprFixture, VisibleFieldsChosenAreNumberedFirstAndTheRestHidden)
{
  MemDataSet four;
  for (const char* n : {"A", "B", "C", "D"})
    four.addField(QLatin1String(n), FieldType::Integer);
  four.open();
  // Has to be set before the report is made, because posting a report creates its field rows from
  // the context's source.
  CallContext().SourceDataSet = &four;
  const int report = newReport("Видими");
  ASSERT_TRUE(dm->OpenTables(false));
  dm->spr()->locate("Spr", report);
  SqlTableDataSet* sprf = dm->table("sprf");
  // The order of the keys is the order of the columns: C is chosen first and gets 0, then A gets
  // 1. The fields left out are hidden and numbered after the chosen ones, B still ahead of D.
  ApplyVisibleFieldChoice(*sprf, {sprfOf(report, "C"), sprfOf(report, "A")});
  struct Case {
    const char* field;
    int np;
    int v;
  };
  for (const Case& c : {Case{"C", 0, 2}, Case{"A", 1, 2}, Case{"B", 4, 1}, Case{"D", 6, 1}}) {
    EXPECT_EQ(value("SELECT \"Np\" FROM \"sprf\" WHERE \"Sprf\" = ?", {sprfOf(report, c.field)}).toInt(), c.np) << c.field;
    EXPECT_EQ(value("SELECT \"V\" FROM \"sprf\" WHERE \"Sprf\" = ?", {sprfOf(report, c.field)}).toInt(), c.v) << c.field;
  }
  // The choice walks through the table, so the cursor has to be put back on the first row for the
  // grid.
  EXPECT_EQ(sprf->recNo(), 1);
  SetAllVisible(*sprf, -1);
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"sprf\" WHERE \"V\" = 2").toInt(), 2) << "inverted";
}

// A source field's label of any length can be chosen: the chooser lists of
// every kind and the one-record view hold it whole.
TEST_F(TpotsprFixture, ALongLabelIsListedWhole)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QString label = QStringLiteral("Брой календарни дни в неплатен отпуск, зачитан за осигурителен стаж, "
                                       "без включени дни за временна неработоспособност");
  // Guards the test itself: with a shorter label the checks below would pass without proving
  // anything about long ones.
  ASSERT_GT(label.size(), 100);
  MemDataSet longer;
  longer.addField("Bro", FieldType::Integer)->setDisplayLabel("Брой");
  longer.addField("DniOtpusk", FieldType::Integer)->setDisplayLabel(label);
  longer.open();
  longer.append();
  longer.fieldByName("DniOtpusk")->setAsInteger(12);
  longer.post();
  // The context borrows this local data set, and it has to be in place before newReport makes the
  // field rows that carry the long label.
  CallContext().SourceDataSet = &longer;
  const int report = newReport("Дълги имена");
  for (const int kind : {0, 1, 4}) {
    MemDataSet list;
    FillChooserList(*dm, report, kind, list);
    QStringList names;
    for (list.first(); !list.eof(); list.next())
      names << list.fieldByName("name")->asString();
    EXPECT_TRUE(names.contains(label)) << "kind " << kind;
    ASSERT_TRUE(list.locate("sprf", sprfOf(report, "DniOtpusk"))) << "kind " << kind;
    EXPECT_EQ(list.fieldByName("tn")->asString(), QStringLiteral("DniOtpusk"));
  }
  // The chooser shows the label's whole width.
  MemDataSet list;
  FillChooserList(*dm, report, 0, list);
  ASSERT_TRUE(list.locate("name", label));
  Tchpols chooser(nullptr, 0, 0);
  chooser.SetDataSet(&list);
  chooser.show();
  // Finds the grid column by comparing field pointers, so the test does not depend on column
  // order. If the field is not shown, the loop stops at the column count and the ASSERT reports
  // it.
  int column = 0;
  while (column < chooser.Grid->Model()->columnCount() &&
         chooser.Grid->Model()->fieldAt(column) != list.fieldByName("name"))
    ++column;
  ASSERT_LT(column, chooser.Grid->Model()->columnCount());
  EXPECT_GE(chooser.Grid->columnWidth(column), chooser.Grid->fontMetrics().horizontalAdvance(label));
  MemDataSet view;
  // The record is turned on its side: each field becomes a row with its label under "name" and its
  // content under "value". The value 12 therefore leads to the row with the long label.
  FillOneRecordTable(longer, view);
  ASSERT_TRUE(view.locate("value", QStringLiteral("12")));
  EXPECT_EQ(view.fieldByName("name")->asString(), label);
  // The editor's columns that show a field's label: its real name on the
  // field rows, the grouping and the subtotal rows.
  const int sprf = sprfOf(report, "DniOtpusk");
  // F = 1 marks the key as a field's, so the label shown has to be looked up among the fields and
  // not among the table columns.
  exec("INSERT INTO \"sprgo\" (\"Spr\", \"Sprgf\", \"N\", \"F\") VALUES (?, ?, 1, 1)", {report, sprf});
  exec("INSERT INTO \"sprgro\" (\"Spr\", \"Sprgf\", \"FromPos\", \"ToPos\", \"F\") VALUES (?, ?, 1, 3, 1)",
       {report, sprf});
  // Activate takes the report to stand on from the context, so the number is set before the editor
  // is made.
  CallContext().ReportNumber = report;
  Tpotspr editor(*dm);
  ASSERT_TRUE(editor.Activate());
  ASSERT_TRUE(dm->table("sprf")->locate("Sprf", sprf));
  EXPECT_EQ(dm->table("sprf")->fieldByName("tn")->asString(), label);
  ASSERT_FALSE(dm->table("sprgo")->isEmpty());
  EXPECT_EQ(dm->table("sprgo")->fieldByName("sprgfn")->asString(), label);
  ASSERT_FALSE(dm->table("sprgro")->isEmpty());
  EXPECT_EQ(dm->table("sprgro")->fieldByName("Sprgfdl")->asString(), label);
}

// A value of any length is shown whole in the one-record view.
TEST(OneRecordView, ALongValueIsShownWhole)
{
  MemDataSet memo;
  memo.addField("Text", FieldType::Memo)->setDisplayLabel("Текст");
  memo.open();
  memo.append();
  // A memo has no declared length, so the text is made far longer than an ordinary string column
  // would hold.
  const QString text = QString(1500, QChar(u'Ж'));
  memo.fieldByName("Text")->setAsString(text);
  memo.post();
  MemDataSet view;
  FillOneRecordTable(memo, view);
  ASSERT_TRUE(view.locate("name", QStringLiteral("Текст")));
  EXPECT_EQ(view.fieldByName("value")->asString(), text);
}

// Refreshing brings a report's field rows into line with a source that has changed since: Bro is
// gone, Suma has another type, Nov and Flag are new. Calculated rows do not come from the source
// and have to survive, along with what refers to them.
TEST_F(TpotsprFixture, RefreshDropsTheRowsOfLostFieldsAndTheirSubtotals)
{
  const int report = newReport("Опресняване");
  exec("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"New\") VALUES (?, 9, 1, 'pfx', 10, 'Сметка', 2)",
       {report});
  const int bro = sprfOf(report, "Bro");
  const int calc = sprfOf(report, "pfx");
  // One subtotal hangs on the field about to disappear and one on the calculated field. Only the
  // second may be left at the end.
  exec("INSERT INTO \"sprgro\" (\"Spr\", \"Sprgf\", \"F\") VALUES (?, ?, 1), (?, ?, 1)", {report, bro, report, calc});
  MemDataSet changed;
  changed.addField("Suma", FieldType::Integer);
  changed.addField("Name", FieldType::String, 20);
  changed.addField("Dat", FieldType::Date);
  changed.addField("Nov", FieldType::String, 12)->setDisplayLabel("Ново поле");
  changed.addField("Flag", FieldType::Boolean);
  changed.open();
  RefreshReportFields(*dm, report, changed);
  EXPECT_EQ(sprfOf(report, "Bro"), 0) << "the lost field's row is gone";
  EXPECT_NE(sprfOf(report, "pfx"), 0) << "calculated rows stay";
  // The row of a field that is still there is kept, but its type follows the source, here from
  // float to integer, which is 4.
  EXPECT_EQ(value("SELECT \"Ft\" FROM \"sprf\" WHERE \"Spr\" = ? AND \"Fn\" = 'Suma'", {report}).toInt(), 4);
  // Joins four columns into one string to compare them at once: the label from the source,
  // position 0, the width 12 taken from the field's size, and 1 for a source field.
  EXPECT_EQ(value("SELECT \"Dl\" || ':' || \"Np\" || ':' || \"Dw\" || ':' || \"New\" FROM \"sprf\" WHERE \"Fn\" = 'Nov'")
                .toString(),
            "Ново поле:0:12:1");
  EXPECT_EQ(sprfOf(report, "Flag"), 0) << "a field of another kind is not added";
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"sprgro\" WHERE \"Spr\" = ?", {report}).toInt(), 1);
  EXPECT_EQ(value("SELECT \"Sprgf\" FROM \"sprgro\" WHERE \"Spr\" = ?", {report}).toInt(), calc);
}

TEST_F(TpotsprFixture, ValueListsOfSourceAndCalculatedFields)
{
  const int report = newReport("Стойности");
  exec("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"New\", \"Form\") VALUES "
       "(?, 9, 2, 'pfq', 10, 'Двойно', 2, 'Result := F.Suma*2')",
       {report});
  const auto description = LoadReportDescription(*dm, report);
  // Handed to each call by reference. Calculated values need a pass over the source, so they are
  // kept here between calls, and the caller owns them.
  std::unique_ptr<DataSet> cache;
  auto texts = [](DataSet& values) {
    QStringList list;
    for (values.first(); !values.eof(); values.next())
      list << values.field(0)->asString();
    return list;
  };
  struct Case {
    QString field;
    bool distinct;
    QStringList values;
  };
  // A distinct list is sorted; otherwise the values come in row order, repeats included. The
  // calculated values are twice 1.5, 2.5, 4 and 9 and are sorted as numbers: as text "18" would
  // come before "3".
  const Case cases[] = {{"Name", true, {"Алфа", "Бета", "Гама"}},
                        {"Name", false, {"Бета", "Алфа", "Гама", "Алфа"}},
                        {"pfq", true, {"3", "5", "8", "18"}}};
  for (const Case& c : cases)
    EXPECT_EQ(texts(*BuildValueList(c.field, *description, source, cache, c.distinct)), c.values)
        << c.field.toStdString();
  EXPECT_NE(cache, nullptr) << "the calculated values are kept";
  // The exception's text is part of the check, so the call is wrapped by hand. ADD_FAILURE is
  // reached only if nothing was thrown.
  try {
    BuildValueList("Xyz", *description, source, cache, true);
    ADD_FAILURE() << "a missing field raises";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), "No such Field \"Xyz\"");
  }
}

// ---- the window

// A fixed-table page that records what the editor asks of it.
struct FakeFixedPage : TFixedTablesPage {
  QWidget widget;
  // Borrowed from the test, so the record can still be read whatever the editor does with the page
  // it owns.
  QStringList* calls;
  bool active = false;
  explicit FakeFixedPage(QStringList* c) : calls(c) {}
  QWidget* Widget() override { return &widget; }
  void SetReport(int n) override { *calls << QStringLiteral("report %1").arg(n); }
  void Leave() override { *calls << "leave"; }
  bool Active() const override { return active; }
};

// Adds an open, active editor standing on a fresh report whose rows come from the four source
// fields. Most of its tests depend on keyboard focus, which is why the window is really shown.
class TpotsprWindow : public TpotsprFixture {
protected:
  ModalDriver::PlatformLimitWarningsAllowed platform;
  void SetUp() override
  {
    TpotsprFixture::SetUp();
    report = newReport("Справка");
    CallContext().ReportNumber = report;
    editor = std::make_unique<Tpotspr>(*dm);
    ASSERT_TRUE(editor->Activate());
    editor->show();
    editor->activateWindow();
    // Qt gives keyboard focus only within an active window, and activation arrives asynchronously
    // from the platform, so the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
  }
  void TearDown() override
  {
    // The editor works on the module by reference, so it has to go before the base class destroys
    // the module.
    editor.reset();
    TpotsprFixture::TearDown();
  }
  // Makes the tab current with the cell of the field's column focused on the row.
  Legacy::TQorDBGrid* focusCell(int tab, const QString& fieldName, int row = 0)
  {
    editor->PageControl1->setCurrentIndex(tab);
    Legacy::TQorDBGrid* grid = editor->TabGrid(tab);
    const auto columns = grid->Columns();
    // Stays at -1 when no column shows the field. The check then names the field, and the index
    // built below is invalid.
    int column = -1;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].fieldName == fieldName)
        column = int(i);
    EXPECT_GE(column, 0) << fieldName.toStdString();
    grid->setFocus();
    // Made current after the tab change and the focus, so that the grid handles later keys and
    // button calls for this very cell.
    grid->setCurrentIndex(grid->model()->index(row, column));
    return grid;
  }
  // A report appended through the open list.
  int newReportOpen(const QString& name)
  {
    dm->spr()->append();
    dm->spr()->fieldByName("Name")->setAsString(name);
    dm->spr()->post();
    return dm->spr()->fieldByName("Spr")->asInteger();
  }
  // Searches by moving the view's cursor, so on success the found row is also the current record.
  // Records count from 1 and grid rows from 0, so record 2 is returned as 1; a missing field gives
  // -1.
  int rowOf(DataSet& view, const QString& fn)
  {
    for (int i = 1; i <= view.recordCount(); ++i) {
      view.setRecNo(i);
      if (view.fieldByName("Fn")->asString() == fn)
        return i - 1;
    }
    return -1;
  }
  int report = 0;
  std::unique_ptr<Tpotspr> editor;
};

TEST_F(TpotsprWindow, YesNoKeysInTheVisibleColumn)
{
  DataSet& fields = *editor->TabView(0);
  const int row = rowOf(fields, "Bro");
  struct Case {
    Qt::Key key;
    QString text;
    int v;
  };
  // The cases build on each other: X follows a yes and has to leave it at 2. Cyrillic letters come
  // with Key_unknown, so the rule has to go by the event's text and not by its key code.
  const Case cases[] = {{Qt::Key_unknown, "Д", 2}, {Qt::Key_X, "X", 2}, {Qt::Key_unknown, "н", 1}, {Qt::Key_D, "d", 2}};
  for (const Case& c : cases) {
    Legacy::TQorDBGrid* grid = focusCell(0, "vn", row);
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
    QApplication::sendEvent(grid, &press);
    editor->bitbtn1->setFocus(); // leaving the grid posts
    EXPECT_EQ(value("SELECT \"V\" FROM \"sprf\" WHERE \"Spr\" = ? AND \"Fn\" = 'Bro'", {report}).toInt(), c.v)
        << c.text.toStdString();
  }
  // A double click flips it back.
  focusCell(0, "vn", row);
  // The last key left a yes, so flipping gives 1. This goes through the same focus change to be
  // stored.
  editor->FlipYesNo(0);
  editor->bitbtn1->setFocus();
  EXPECT_EQ(value("SELECT \"V\" FROM \"sprf\" WHERE \"Spr\" = ? AND \"Fn\" = 'Bro'", {report}).toInt(), 1);
}

TEST_F(TpotsprWindow, FormulaWindowOnlyOnCalculatedRowsThatAreNoRowNumber)
{
  // Both rows are calculated, but type 9 is a row number and has no formula, while type 7 is a
  // text, whose formula opens the window in text mode.
  exec("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"New\", \"Form\") VALUES "
       "(?, 7, 2, 'pfn', 9, 'Номер', 2, ''), (?, 8, 2, 'pft', 7, 'Текст', 2, 'F.Name.F')",
       {report, report});
  // The rows were inserted behind the back of the open table, which shows them only after it is
  // read again.
  dm->table("sprf")->requery();
  DataSet& fields = *editor->TabView(0);
  int opened = 0;
  bool textMode = false;
  QString shown;
  // Stands in for the modal formula window. It records what the window was given, changes the
  // text, and returns true as if OK had been pressed.
  editor->Dialogs.editFormula = [&](Tmemof& w) {
    ++opened;
    textMode = w.TextMode;
    shown = w.windowTitle() + "|" + w.Text();
    w.SetText(w.Text() + " F.Suma.F");
    return true;
  };
  for (const char* fn : {"Bro", "pfn"}) {
    focusCell(0, "formn", rowOf(fields, fn));
    editor->EditButton(0);
  }
  EXPECT_EQ(opened, 0) << "no formula for a source field nor for a row number";
  // The type is the user's only on calculated rows.
  for (auto [fn, editable] : {std::pair{"Bro", false}, std::pair{"pft", true}}) {
    Legacy::TQorDBGrid* grid = focusCell(0, "typ", rowOf(fields, fn));
    // Whether the type cell can be edited depends on the data set's current record, so the record
    // is moved along with the grid's cell.
    fields.setRecNo(rowOf(fields, fn) + 1);
    EXPECT_EQ(bool(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable), editable) << fn;
  }
  focusCell(0, "formn", rowOf(fields, "pft"));
  editor->EditButton(0);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(textMode);
  EXPECT_EQ(shown, "Формула за изчисление|F.Name.F");
  EXPECT_EQ(value("SELECT \"Form\" FROM \"sprf\" WHERE \"Fn\" = 'pft'").toString(), "F.Name.F F.Suma.F");
}

// A new field's type can be chosen at once, and the formula cell of a
// calculated field shows its formula and offers its "..." button.
TEST_F(TpotsprWindow, ANewFieldsTypeAndFormulaCellsCanBeUsedAtOnce)
{
  exec("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"New\", \"Form\") VALUES "
       "(?, 7, 2, 'pfx', 10, 'Сума', 2, 'Result := F.Suma.F * 2')",
       {report});
  dm->table("sprf")->requery();
  DataSet& fields = *editor->TabView(0);
  // Standing on a source field, then a new row: its type is editable before the row is left.
  Legacy::TQorDBGrid* grid = focusCell(0, "typ", rowOf(fields, "Bro"));
  ASSERT_FALSE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
  // An appended row is calculated by nature, so its type belongs to the user before anything has
  // been posted. If the rule were worked out only on posting, the cell would stay locked.
  fields.append();
  // The new row has no name to search for, so its grid row is derived from the record number,
  // which counts from 1.
  grid->setCurrentIndex(grid->model()->index(fields.recNo() - 1, grid->currentIndex().column()));
  EXPECT_TRUE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
  // Given up, the row shown has its own rule again.
  fields.cancel();
  fields.setRecNo(rowOf(fields, "Bro") + 1);
  grid = focusCell(0, "typ", rowOf(fields, "Bro"));
  EXPECT_FALSE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);

  grid = focusCell(0, "formn", rowOf(fields, "pfx"));
  fields.setRecNo(rowOf(fields, "pfx") + 1);
  EXPECT_EQ(grid->model()->data(grid->currentIndex()).toString(), QStringLiteral("Result := F.Suma.F * 2"));
  // Opens the cell as a user would. The editor and its button are then found by object name, so
  // those two names have to stay as they are.
  grid->edit(grid->currentIndex());
  QWidget* cellEditor = grid->findChild<QWidget*>(QStringLiteral("EllipsisEditor"));
  ASSERT_NE(cellEditor, nullptr) << "the formula cell opens with its button";
  ASSERT_NE(cellEditor->findChild<QToolButton*>(QStringLiteral("Ellipsis")), nullptr);
  int opened = 0;
  editor->Dialogs.editFormula = [&](Tmemof&) {
    ++opened;
    // False stands for a cancelled window. Only the opening is counted here, and the stored
    // formula is not touched.
    return false;
  };
  QTest::mouseClick(cellEditor->findChild<QToolButton*>(QStringLiteral("Ellipsis")), Qt::LeftButton);
  EXPECT_EQ(opened, 1);
}

// The grid posts its edit when the formula window takes the focus; the
// formula confirmed afterwards is still written.
TEST_F(TpotsprWindow, AFormulaIsWrittenAfterTheGridPostedOnLeaving)
{
  exec("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"New\", \"Form\") VALUES "
       "(?, 7, 2, 'pfx', 10, 'Сума', 2, '')",
       {report});
  dm->table("sprf")->requery();
  DataSet& fields = *editor->TabView(0);
  editor->Dialogs.editFormula = [&](Tmemof& w) {
    // Imitates the focus loss that a real window would cause: by the time the text is confirmed
    // the record is back in browse state. EditButton therefore has to start a new edit before it
    // writes.
    if (fields.state() != DataSetState::Browse)
      fields.post();
    w.SetText("Result := 2");
    return true;
  };
  focusCell(0, "formn", rowOf(fields, "pfx"));
  editor->EditButton(0);
  EXPECT_EQ(value("SELECT \"Form\" FROM \"sprf\" WHERE \"Fn\" = 'pfx'").toString(), "Result := 2");
}

TEST_F(TpotsprWindow, ConditionValuesFromTheSetChooserAndTheDateChooser)
{
  // Condition 13 works on a set of values, stored as a list with a comma after each one. The
  // second row is an ordinary condition on a date, so the same button has to open a different
  // chooser for it.
  exec("INSERT INTO \"spru\" (\"Spr\", \"Np\", \"Sprf\", \"Usl\", \"Niz\") VALUES (?, 1, ?, 13, 'Гама,'), "
       "(?, 2, ?, 1, '')",
       {report, sprfOf(report, "Name"), report, sprfOf(report, "Dat")});
  dm->table("spru")->requery();
  QStringList offered;
  QStringList preselected;
  editor->Dialogs.chooseSet = [&](const QString& caption, const QString& all, const QString& chosen,
                                  const QStringList& lines, QStringList& picked) {
    offered = QStringList{caption, all, chosen} + lines;
    preselected = picked;
    // Picks the lines in the order 3, 1, 2. The stored text keeps that order, "Гама,Алфа,Бета,",
    // with the number and the equals sign stripped off.
    picked = QStringList{lines.at(2), lines.at(0), lines.at(1)};
    return true;
  };
  editor->Dialogs.chooseDate = [](QDateTime& day) {
    day = QDateTime(QDate(2024, 3, 7), QTime(0, 0));
    return true;
  };
  focusCell(1, "Niz", 0);
  editor->EditButton(1);
  EXPECT_EQ(offered, (QStringList{"Избор на стойности", "Всички стойности", "Избрани стойности", "1=Алфа", "2=Бета",
                                  "3=Гама"}));
  // The stored "Гама," has to be matched back to its numbered line, so that the chooser opens with
  // the earlier choice on the chosen side.
  EXPECT_EQ(preselected, QStringList{"3=Гама"});
  focusCell(1, "Niz", 1);
  editor->EditButton(1);
  EXPECT_EQ(value("SELECT \"Niz\" FROM \"spru\" WHERE \"Np\" = 1").toString(), "Гама,Алфа,Бета,");
  // The date is stored as text with the day first, whatever the locale of the machine running the
  // test.
  EXPECT_EQ(value("SELECT \"Niz\" FROM \"spru\" WHERE \"Np\" = 2").toString(), "07.03.2024");
}

TEST_F(TpotsprWindow, TableColumnKindFollowsTheChosenField)
{
  DataSet& columns = *editor->TabView(3);
  // A blank column is posted first and then given a field twice. The second choice has to replace
  // the kind and the label left by the first.
  columns.append();
  columns.post();
  struct Case {
    const char* field;
    int tip;
    const char* label;
  };
  // An integer field can be added up and gets kind 1, the sum. A text cannot, so it gets kind 5,
  // the maximum.
  for (const Case& c : {Case{"Bro", 1, "Брой"}, Case{"Name", 5, "Име"}}) {
    editor->Dialogs.chooseField = [&](MemDataSet& list) {
      // locate() both moves the list to the wanted field and returns whether it is there, which
      // serves as the answer that the chooser was confirmed.
      return list.locate("tn", QString::fromUtf8(c.field));
    };
    focusCell(3, "sprfn", 0);
    editor->EditButton(3);
    EXPECT_EQ(value("SELECT \"Tip\" FROM \"sprgf\" WHERE \"Spr\" = ?", {report}).toInt(), c.tip) << c.field;
    EXPECT_EQ(value("SELECT \"Dl\" FROM \"sprgf\" WHERE \"Spr\" = ?", {report}).toString(), QString::fromUtf8(c.label));
    EXPECT_EQ(columns.fieldByName("tipn")->asString(), c.tip == 1 ? "Сума" : "Максимално");
  }
}

TEST_F(TpotsprWindow, GroupByChoiceReplacesTheRowsInTheChosenOrder)
{
  // A grouping on Suma exists beforehand. It has to appear as preselected and be gone afterwards,
  // since the choice replaces the rows and does not add to them.
  exec("INSERT INTO \"sprg\" (\"Spr\", \"Sprf\") VALUES (?, ?)", {report, sprfOf(report, "Suma")});
  dm->table("sprg")->requery();
  QStringList captions;
  QStringList preselected;
  editor->Dialogs.chooseSet = [&](const QString& caption, const QString&, const QString& chosen, const QStringList&,
                                  QStringList& picked) {
    captions = {caption, chosen};
    preselected = picked;
    // Each line is a field key, an equals sign and the label; the key is what identifies the
    // field. Name is put before Bro, the reverse of their order in the source.
    picked = {QStringLiteral("%1=Име").arg(sprfOf(report, "Name")), QStringLiteral("%1=Брой").arg(sprfOf(report, "Bro"))};
    return true;
  };
  editor->ChooseGroupFields();
  EXPECT_EQ(captions, (QStringList{"Избор на полета по които ще се групира", "Полета за групиран" + QString(QChar(u'e'))}));
  EXPECT_EQ(preselected, QStringList{QStringLiteral("%1=Сума").arg(sprfOf(report, "Suma"))});
  QSqlQuery q(dm->definitions());
  // Sorting by the table's own key shows the order in which the rows were written, which is the
  // order of the groups.
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT f.\"Fn\" FROM \"sprg\" g JOIN \"sprf\" f ON f.\"Sprf\" = g.\"Sprf\" "
                                    "WHERE g.\"Spr\" = %1 ORDER BY g.\"Sprg\"").arg(report)));
  QStringList names;
  while (q.next())
    names << q.value(0).toString();
  EXPECT_EQ(names, (QStringList{"Name", "Bro"}));
}

// Each pass asks for the parameters, shows the result, and then asks whether to change them. Yes
// starts another pass and No ends it, so the two scripted answers give two prompts, two windows
// and two questions.
TEST_F(TpotsprWindow, PreviewOfAReportWithParametersAsksAfterEveryResult)
{
  exec("INSERT INTO \"sprp\" (\"Spr\", \"Sprf\", \"Usl\", \"UserName\") VALUES (?, ?, 1, 'Име')",
       {report, sprfOf(report, "Name")});
  int prompts = 0;
  ParamPromptHook() = [&](std::vector<TParamPromptRow>&) {
    ++prompts;
    return true;
  };
  // The hook is global and captures locals by reference, so it is cleared on any way out of the
  // test, a failed ASSERT included.
  auto restore = qScopeGuard([] { ParamPromptHook() = nullptr; });
  int windows = 0;
  // Registers itself again from inside, because a callback serves one window only. It needs a
  // named std::function that outlives Preview, as the lambda refers to itself by reference.
  std::function<void(QWidget*)> closeResult = [&](QWidget* w) {
    EXPECT_NE(qobject_cast<Tsprrez*>(w), nullptr);
    if (++windows < 2)
      ModalDriver::onNextModal(closeResult, w);
    w->close();
  };
  ModalDriver::onNextModal(closeResult, editor.get());
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrNo);
  editor->Preview();
  EXPECT_EQ(windows, 2);
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{"Желаете ли да промените параметрите ?", "Желаете ли да промените параметрите ?"}));
}

// QDialog answers Enter by clicking its default button, so a key press let through by a grid could
// close the whole window in the middle of editing.
TEST_F(TpotsprWindow, EnterInAGridLeavesTheWindowOpen)
{
  Legacy::TQorDBGrid* grid = focusCell(0, "Dl", 0);
  QTest::keyClick(grid, Qt::Key_Return);
  QTest::keyClick(editor->DBGrid1, Qt::Key_Return);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->result(), 0);
}

TEST_F(TpotsprWindow, ANameTypedInTheListIsPostedWhenTheListIsLeft)
{
  Legacy::TQorDBGrid* list = editor->DBGrid1;
  list->setFocus();
  const QModelIndex name = list->model()->index(0, 0);
  list->setCurrentIndex(name);
  QTest::keyClick(list, Qt::Key_F2);
  // F2 opens an editor inside the cell and moves the focus to it. The keys that follow have to go
  // to that widget and not to the grid.
  QWidget* cellEditor = QApplication::focusWidget();
  ASSERT_NE(cellEditor, list);
  // Selects the old name, so that the typing replaces it instead of adding to it.
  QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(cellEditor, "Otchet");
  QTest::keyClick(cellEditor, Qt::Key_Return);
  // Enter only ends the cell's editor; the record is still being edited. Moving the focus to
  // another grid is what has to post it.
  editor->PageControl1->setCurrentIndex(1);
  editor->TabGrid(1)->setFocus();
  EXPECT_EQ(value("SELECT \"Name\" FROM \"spr\" WHERE \"Spr\" = ?", {report}).toString(), "Otchet");
}

// Typed keys reach the report list: it has the focus when the window opens
// and, after "+", on the new row's name; the blank in the name is a letter of
// it, not a press of "Изход".
TEST_F(TpotsprWindow, ANameTypedAfterPlusLandsInTheNewRow)
{
  EXPECT_EQ(QApplication::focusWidget(), editor->DBGrid1) << "the list takes the keys from the start";
  EXPECT_EQ(editor->DBGrid1->currentIndex().column(), 0) << "on the name";
  QToolButton* plus = editor->DBNavigator1->button(TQorDBNavigator::Insert);
  ASSERT_NE(plus, nullptr);
  QTest::mouseClick(plus, Qt::LeftButton);
  // Lets the events queued by the click run, so that the focus is checked where it finally
  // settles.
  QCoreApplication::processEvents();
  ASSERT_EQ(dm->spr()->state(), DataSetState::Insert);
  EXPECT_EQ(QApplication::focusWidget(), editor->DBGrid1);
  EXPECT_EQ(editor->DBGrid1->currentIndex().column(), 0);
  // Typed as a keyboard does, a key event per letter to the focused widget.
  for (const QChar ch : QStringLiteral("Нова справка")) {
    // The blank is sent with its real key code, because that is what a focused button reacts to.
    // The letters need only their text.
    const Qt::Key key = ch == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown;
    // A button is clicked by the release of the space bar and not by its press, so sending presses
    // alone would not show the blank going to the wrong widget.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(editor->isVisible()) << "the blank pressed nothing";
  editor->bitbtn1->click();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"spr\" WHERE \"Name\" = ?", {QStringLiteral("Нова справка")}).toInt(), 1);
  // The fixture's report and the new one: the typing and the closing left no further row behind.
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"spr\"").toInt(), 2);
}

TEST_F(TpotsprWindow, TheExitButtonTakesNoTypedKeys)
{
  // The policy keeps Tab and mouse clicks from giving the button the focus, but setFocus() in code
  // still does. That is why the keys are also sent to it directly.
  EXPECT_EQ(editor->bitbtn1->focusPolicy(), Qt::NoFocus);
  editor->bitbtn1->setFocus(); // as a command that posts a pending grid edit puts it there
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A})
    QTest::keyClick(editor->bitbtn1, key);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->result(), 0);
}

// A new report without a name is not posted: the message says so, the
// window stays with the row to name; once the row is cancelled it closes.
TEST_F(TpotsprWindow, AReportWithoutANameIsNotPostedSilently)
{
  QTest::mouseClick(editor->DBNavigator1->button(TQorDBNavigator::Insert), Qt::LeftButton);
  QCoreApplication::processEvents();
  // Closing has to post the pending row, which is refused for want of a name. The box that says so
  // takes this answer.
  ScriptedAnswers::push(mrOk);
  editor->bitbtn1->click();
  EXPECT_TRUE(editor->isVisible());
  // Checked with ASSERT because first() on an empty list is undefined.
  ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_EQ(ScriptedAnswers::answered().first().toStdString(),
            "Справката няма име! Въведете име или откажете новия ред с Esc.");
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"spr\"").toInt(), 1) << "no nameless report";
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"sprf\" WHERE \"Spr\" <> ?", {report}).toInt(), 0) << "nor its field rows";
  // With the pending row gone there is nothing to refuse, so the second click closes without a
  // message, and no answer is pushed for one.
  dm->spr()->cancel();
  editor->bitbtn1->click();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"spr\"").toInt(), 1);
}

// "+" then "✓" without a name: the refusal comes up once, as a box, although
// the box takes the focus from the list (leaving the list posts its row).
TEST_F(TpotsprWindow, ARefusedPostOfTheListSaysItOnce)
{
  QTest::mouseClick(editor->DBNavigator1->button(TQorDBNavigator::Insert), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), editor->DBGrid1);
  QStringList shown;
  // No answer is scripted here: the box really opens, because the focus change it causes is the
  // point of the test. The text of each modal window is collected, or its class name if it is no
  // message box, so a repeated or unexpected window breaks the comparison.
  ModalDriver::CloseEveryModal closer([&shown](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    shown << (box ? box->text() : QString::fromLatin1(w->metaObject()->className()));
  });
  QTest::mouseClick(editor->DBNavigator1->button(TQorDBNavigator::Post), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, QStringList{QStringLiteral("Справката няма име! Въведете име или откажете новия ред с Esc.")});
  EXPECT_EQ(dm->spr()->state(), DataSetState::Insert) << "the row stays to be named";
  // Drops the unnamed row, so that taking the window down does not try to post it.
  dm->spr()->cancel();
}

TEST_F(TpotsprWindow, SubtotalAndGroupOrderChoosersWriteTheReferenceFlag)
{
  exec("INSERT INTO \"sprgf\" (\"Spr\", \"Np\", \"Sprf\", \"Tip\", \"Dl\", \"Fn\") VALUES (?, 1, ?, 1, 'Общо', 'pgx')",
       {report, sprfOf(report, "Suma")});
  const int column = value("SELECT \"Sprgf\" FROM \"sprgf\" WHERE \"Spr\" = ?", {report}).toInt();
  // Starts with F = 1, the mark of a field. Choosing a table column has to change the mark
  // together with the key, or the new key would be looked up among the fields.
  exec("INSERT INTO \"sprgo\" (\"Spr\", \"N\", \"F\") VALUES (?, 2, 1)", {report});
  exec("INSERT INTO \"sprgro\" (\"Spr\", \"F\") VALUES (?, 0)", {report});
  // The rows came in by SQL. The table columns are read through two views, sprgf and sprgf1, and
  // both need reading again before a chooser can offer the new column.
  for (const char* view : {"sprgf", "sprgf1", "sprgo", "sprgro"})
    dm->table(view)->requery();
  QStringList offered;
  editor->Dialogs.chooseField = [&](MemDataSet& list) {
    offered.clear();
    for (list.first(); !list.eof(); list.next())
      offered << list.fieldByName("name")->asString() + "/" + list.fieldByName("f")->asString();
    // Picks the table column by its technical name and confirms. Both choosers below use this same
    // callback, and the offered list is rebuilt each time.
    return list.locate("tn", "pgx");
  };
  focusCell(6, "sprgfn");
  editor->EditButton(6);
  EXPECT_EQ(offered, (QStringList{"/", "Общо/0"})) << "group-by fields, then table columns";
  EXPECT_EQ(value("SELECT \"Sprgf\" || ':' || \"F\" FROM \"sprgo\" WHERE \"Spr\" = ?", {report}).toString(),
            QStringLiteral("%1:0").arg(column));
  EXPECT_EQ(editor->TabView(6)->fieldByName("sprgfn")->asString(), "Общо");
  focusCell(8, "Sprgfdl");
  editor->EditButton(8);
  EXPECT_EQ(value("SELECT \"Sprgf\" || ':' || \"F\" FROM \"sprgro\" WHERE \"Spr\" = ?", {report}).toString(),
            QStringLiteral("%1:0").arg(column));
  EXPECT_EQ(editor->TabView(8)->fieldByName("Sprgfdl")->asString(), "Общо");
}

// A field label (of a field or of a table column) becomes a payslip caption,
// whose layout text cannot hold "|", "†" or "‡": typed into the label
// they are refused with the payslip designer's message, the rest is kept.
TEST_F(TpotsprWindow, LayoutMarksTypedIntoAFieldLabelAreRefused)
{
  exec("INSERT INTO \"sprgf\" (\"Spr\", \"Np\", \"Sprf\", \"Tip\", \"Dl\", \"Fn\") VALUES (?, 1, ?, 1, 'Общо', 'pgx')",
       {report, sprfOf(report, "Suma")});
  dm->table("sprgf")->requery();
  const struct {
    int tab;
    const char* table;
    const char* fn;
  } cases[] = {{0, "sprf", "Bro"}, {3, "sprgf", "pgx"}};
  for (const auto& c : cases) {
    for (const QString& mark : {QStringLiteral("|"), QStringLiteral(u"\u2020"), QStringLiteral(u"\u2021")}) {
      SCOPED_TRACE(std::string(c.table) + " " + mark.toStdString());
      // The answers are compared as a whole for each mark, so those of the previous round have to
      // go first.
      ScriptedAnswers::clear();
      ScriptedAnswers::push(mrOk);
      Legacy::TQorDBGrid* grid = focusCell(c.tab, "Dl", rowOf(*editor->TabView(c.tab), QString::fromUtf8(c.fn)));
      QTest::keyClick(grid, Qt::Key_F2);
      QWidget* cellEditor = QApplication::focusWidget();
      ASSERT_NE(cellEditor, grid);
      QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
      // The mark comes between two ordinary letters. The result "Дни" shows that only the mark is
      // dropped and that typing goes on after the message.
      for (const QString& typed : {QStringLiteral("Д"), QStringLiteral("н"), mark, QStringLiteral("и")}) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
          QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, typed);
          QApplication::sendEvent(cellEditor, &event);
        }
      }
      QTest::keyClick(cellEditor, Qt::Key_Return);
      // Leaves for a different tab than the one under test, so that its grid loses the focus and
      // posts the label.
      editor->PageControl1->setCurrentIndex(c.tab == 0 ? 1 : 0);
      editor->TabGrid(c.tab == 0 ? 1 : 0)->setFocus();
      EXPECT_EQ(value(QStringLiteral("SELECT \"Dl\" FROM \"%1\" WHERE \"Fn\" = ?").arg(QString::fromUtf8(c.table)),
                      {QString::fromUtf8(c.fn)})
                    .toString(),
                QStringLiteral("Дни"));
      EXPECT_EQ(ScriptedAnswers::answered(),
                QStringList{QStringLiteral("Надписите и маските не могат да съдържат знаците \"|\", \"\u2020\" и \"\u2021\"!")});
    }
  }
}

TEST_F(TpotsprWindow, SettingsButtonOverItsColumnAndTheBordersTune)
{
  // Asking for a tune that is missing also stores it, so the HasTune check holds only after this
  // call.
  EXPECT_EQ(dm->GetTune("MRBorders").toInt(), 0) << "a missing tune is stored false";
  EXPECT_TRUE(dm->HasTune("MRBorders"));
  editor->CBMRBorders->click();
  // The setting is kept as a name=value line in the report's own row, and true is written as -1.
  EXPECT_EQ(value("SELECT \"Tools\" FROM \"spr\" WHERE \"Spr\" = ?", {report}).toString(), "MRBorders=-1");
  int asked = 0;
  ReportEditorPageHooks().outputSettings = [&](TDmM&, int number, QWidget*) { asked = number; };
  auto restore = qScopeGuard([] { ReportEditorPageHooks().outputSettings = nullptr; });
  Legacy::TQorDBGrid* list = editor->DBGrid1;
  // Column 1 is the one the button belongs to. The button shows only while the current cell is in
  // that column and hides again on the name.
  list->setCurrentIndex(list->model()->index(0, 1));
  EXPECT_TRUE(editor->SB->isVisible());
  editor->SB->click();
  EXPECT_EQ(asked, report);
  list->setCurrentIndex(list->model()->index(0, 0));
  EXPECT_FALSE(editor->SB->isVisible());
}

// Uses the plain fixture because the page comes from a hook, which has to be in place before the
// editor is created and activated.
TEST_F(TpotsprFixture, TheFixedTablePageFollowsTheCurrentReport)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const int first = newReport("Първа");
  const int second = newReport("Втора");
  QStringList calls;
  FakeFixedPage* page = nullptr;
  ReportEditorPageHooks().fixedTablesPage = [&](TDmM&, QWidget*) {
    auto made = std::make_unique<FakeFixedPage>(&calls);
    // Ownership passes to the editor with the return value. The raw pointer is kept for looking at
    // the page while the editor lives.
    page = made.get();
    return made;
  };
  auto restore = qScopeGuard([] { ReportEditorPageHooks().fixedTablesPage = nullptr; });
  CallContext().ReportNumber = first;
  Tpotspr editor(*dm);
  ASSERT_TRUE(editor.Activate());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(editor.PageControl1->widget(7)->findChild<QWidget*>(), &page->widget);
  // Moves the list to the other report before the page is opened. The page must be told the new
  // number once, and be told to leave when its tab is left.
  dm->spr()->locate("Spr", second);
  editor.PageControl1->setCurrentIndex(7);
  editor.PageControl1->setCurrentIndex(0);
  EXPECT_EQ(calls, (QStringList{QStringLiteral("report %1").arg(first), QStringLiteral("report %1").arg(second), "leave"}));
}

TEST_F(TpotsprWindow, CopyAfterTheQuestionMakesTheCopyCurrent)
{
  // No comes first and has to leave the single report alone, so the count proves that nothing is
  // copied before the answer.
  ScriptedAnswers::push(mrNo);
  editor->CopyCurrentReport();
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"spr\"").toInt(), 1);
  ScriptedAnswers::push(mrYes);
  editor->CopyCurrentReport();
  EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{"Сигурни ли сте?", "Сигурни ли сте?"}));
  const int copy = editor->CurrentReport();
  EXPECT_NE(copy, report);
  EXPECT_EQ(dm->spr()->fieldByName("Name")->asString(), "Копие на Справка");
  // The copy has a row for each of the four source fields. Together with the report number below
  // it shows that the view was read again for the copy.
  EXPECT_EQ(editor->TabView(0)->recordCount(), 4);
  EXPECT_EQ(editor->TabView(0)->fieldByName("Spr")->asInteger(), copy) << "the tabs follow the copy";
}

TEST_F(TpotsprWindow, ClosingLeavesTheCurrentReportAndDropsTheWorkTables)
{
  const int other = newReportOpen("Друга");
  QSqlQuery q(dm->temp());
  // Work tables are named after the report number. One is made for each of the two reports, so
  // that dropping only the current report's table would be noticed.
  for (int n : {report, other})
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"spr%1\" (a INTEGER)").arg(n)));
  dm->spr()->locate("Spr", other);
  // Cleared so that the number found after closing can only have been written by the closing
  // itself.
  CallContext().ReportNumber = 0;
  editor->bitbtn1->click();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(CallContext().ReportNumber, other);
  EXPECT_TRUE(dm->temp().tables().isEmpty()) << dm->temp().tables().join(",").toStdString();
  EXPECT_FALSE(dm->tablesOpen());
}

TEST_F(TpotsprWindow, GroupWithoutReportsShowsOnlyTheList)
{
  EXPECT_TRUE(editor->PageControl1->isVisible());
  EXPECT_FALSE(editor->Button6->isVisible());
  EXPECT_EQ(editor->PageControl1->count(), 9);
  EXPECT_EQ(editor->PageControl1->tabText(7), "Фиксирани таблици");
  // Removes the only report of the group. ApplyDescription then has to hide the tabs and show
  // Button6 in their place, the reverse of the state checked above.
  dm->spr()->deleteRecord();
  editor->ApplyDescription();
  EXPECT_FALSE(editor->PageControl1->isVisible());
  EXPECT_TRUE(editor->Button6->isVisible());
}

TEST_F(TpotsprFixture, TablesThatCannotBeOpenedOrMadeShowNoWindow)
{
  struct Case {
    int group;
    bool sourceOpen;
    bool tablesReady;
    QStringList messages;
  };
  // Without a group or with a closed source the window is refused silently. Only tables that could
  // not be made lead to a message, which is why an answer is pushed for that case alone.
  const Case cases[] = {
      {0, true, true, {}},
      {2, false, true, {}},
      {2, true, false, {"Не могат да бъдат създадени таблиците по справките!\nИзпълението не може да продължи!"}},
  };
  for (const Case& c : cases) {
    ScriptedAnswers::clear();
    CallContext().ReportGroup = c.group;
    CallContext().TablesReady = c.tablesReady;
    source.setActive(c.sourceOpen);
    if (!c.messages.isEmpty())
      ScriptedAnswers::push(mrOk);
    Tpotspr editor(*dm);
    // No modal callback is registered, so ShowModal has to return by itself. A window that did
    // open would be left waiting for input.
    EXPECT_EQ(editor.ShowModal(), int(QDialog::Rejected));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(ScriptedAnswers::answered(), c.messages) << c.group;
  }
}

TEST_F(TpotsprFixture, TheEntryOpensTheEditorAndReturnsTheReportItStoodOn)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // The entry opens a module of its own on the same folder, so the fixture's module lets go of it
  // first.
  dm.reset();
  // Cleared so that the editor reached below is the one installed by the default roads and not
  // something left by another test.
  ReportRoadHooks().showEditor = nullptr;
  InstallDefaultReportRoads();
  int number = 0;
  int added = 0;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* editor = qobject_cast<Tpotspr*>(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Описание на потребителски справки");
    // The module in use belongs to the entry and is reachable only through the context.
    TDmM& module = *CallContext().DataModule;
    module.spr()->append();
    module.spr()->fieldByName("Name")->setAsString("Нова");
    module.spr()->post();
    // Read before the click, because closing the window closes the tables that hold the row.
    added = module.spr()->fieldByName("Spr")->asInteger();
    editor->bitbtn1->click();
  });
  RunVaziruvEntry(false, folder, TestSupport::newTempFolder("work2"), 0, &source, 2, &number, "Фирма", "Оператор", 0,
                  0, false, nullptr);
  EXPECT_GT(added, 0);
  // The number goes in as 0 and comes back as the key of the report added inside, on which the
  // list stood when the window was closed.
  EXPECT_EQ(number, added);
}

} // namespace ReportDefinitionEditorTest
