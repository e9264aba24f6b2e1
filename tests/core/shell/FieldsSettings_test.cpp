/*
 * Exercises how a FieldsSettings XML document changes the fields of a data set, and how a dialog
 * model edits such a document and writes it back. SetDataSetFields is run first with presets
 * registered in memory, then with procedure rows read from a real table on two database back ends.
 * The last tests load TFieldsSettingsModel from fields and a document, change it and compare what
 * PrepareXML returns. Presets, the quiet-mode message and the pack connection are global, so the
 * fixtures reset them after a test, and the checks read warnings from QuietProcessingMessage.
 */
#include "FieldsSettingsU.h"

#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorXmlNode.h"
#include "QuietTest.h"
#include "TestDatabase.h"
#include "TestLibBinding.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace FieldsSettingsTest {

// A goods-like data set: a text, a date, a float and an integer field.
void makeFields(MemDataSet& ds)
{
  // The order of the fields matters: the model tests address their rows by position, Name as 0 up
  // to StokID as 3. Only Price gets a caption here, so "Цена" later serves as the sign that
  // nothing touched it. StokID has neither caption nor format, which gives the tests a field with
  // empty values.
  ds.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  ds.addField(QStringLiteral("DocDate"), FieldType::Date)->displayFormat = QStringLiteral("dd.MM.yyyy");
  Field* price = ds.addField(QStringLiteral("Price"), FieldType::Float);
  price->setDisplayLabel(QStringLiteral("Цена"));
  price->displayFormat = QStringLiteral("0.00");
  ds.addField(QStringLiteral("StokID"), FieldType::Integer);
  ds.open();
}

// Adds the removal of presets to QuietTest. Presets are registered globally and outlive the test
// body, so a test that registers a kind other than 1 or 2 needs that kind cleared here as well.
class Warnings : public QuietTest {
protected:
  void TearDown() override
  {
    QuietTest::TearDown();
    SetFieldsSettingsPreset(1, {});
    SetFieldsSettingsPreset(2, {});
  }
};

using SetDataSetFieldsTest = Warnings;

// Trace for StokID: Auto1 hides it and captions it "Стоки - ID", then Auto2 replaces the caption
// only, so it ends as a hidden "Контрагент - ID". For Name, Auto1 sets "Стоки - Име" and the
// Manual entry wins with "Наименование", although Manual stands first in the document.
TEST_F(SetDataSetFieldsTest, ManualBeatsAutomaticAndLaterAutomaticBeatsEarlier)
{
  std::vector<int> calls;
  // The lambda refers to the local vector and stays registered until TearDown, when that vector is
  // already gone. It must therefore not run after the test body ends.
  SetFieldsSettingsPreset(1, [&](DataSet& ds, int sub) {
    calls.push_back(sub);
    ds.fieldByName(QStringLiteral("Name"))->setDisplayLabel(QStringLiteral("Стоки - Име"));
    ds.fieldByName(QStringLiteral("StokID"))->visible = false;
    ds.fieldByName(QStringLiteral("StokID"))->setDisplayLabel(QStringLiteral("Стоки - ID"));
  });
  SetFieldsSettingsPreset(2, [](DataSet& ds, int) {
    ds.fieldByName(QStringLiteral("StokID"))->setDisplayLabel(QStringLiteral("Контрагент - ID"));
  });
  MemDataSet ds;
  makeFields(ds);
  SetDataSetFields(&ds, QStringLiteral("<FieldsSettings><Manual>"
                                       "<Name DisplayLabel=\"Наименование\" Visible=\"True\" DisplayWidth=\"25\"/>"
                                       "<Missing DisplayLabel=\"x\" Visible=\"False\" DisplayWidth=\"1\"/>"
                                       "</Manual><Auto>"
                                       "<Auto1 Kind=\"1\" SubKind=\"0\" SubKindString=\"\" Name=\"Стоки и услуги\"/>"
                                       "<Auto2 Kind=\"2\" SubKind=\"0\" SubKindString=\"\" Name=\"Контрагенти\"/>"
                                       "<Auto3 Kind=\"99\"/>"
                                       "</Auto></FieldsSettings>"));
  // One call with the value 0 shows that the preset ran once and received the SubKind attribute of
  // Auto1.
  EXPECT_EQ(calls, std::vector<int>{0});
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Name"))->displayLabel(), "Наименование");
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Name"))->displayWidth(), 25);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("StokID"))->displayLabel(), "Контрагент - ID");
  EXPECT_FALSE(ds.fieldByName(QStringLiteral("StokID"))->visible);
  // The Manual entry for a field that does not exist and the item of kind 99 are both passed over
  // silently. A procedure row naming an unknown field behaves differently and does warn.
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(SetDataSetFieldsTest, FormatsReachDateAndNumberFieldsOnlyAndAbsentValuesStay)
{
  MemDataSet ds;
  makeFields(ds);
  SetDataSetFields(&ds, QStringLiteral("<FieldsSettings><Manual>"
                                       "<Name DisplayFormat=\"0.000\"/>"
                                       "<DocDate DisplayFormat=\"yyyy-MM-dd\" Visible=\"False\"/>"
                                       "<Price DisplayWidth=\"12\"/>"
                                       "</Manual></FieldsSettings>"));
  // Name is a text field, so the "0.000" given for it is dropped and its format stays empty.
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Name"))->displayFormat, "");
  EXPECT_EQ(ds.fieldByName(QStringLiteral("DocDate"))->displayFormat, "yyyy-MM-dd");
  EXPECT_FALSE(ds.fieldByName(QStringLiteral("DocDate"))->visible);
  // The document gives Price a width and nothing else. Its caption, format and visibility must
  // still be those from makeFields, because an absent attribute means "leave as is", not "reset to
  // empty".
  const Field* price = ds.fieldByName(QStringLiteral("Price"));
  EXPECT_EQ(price->displayLabel(), "Цена");
  EXPECT_EQ(price->displayFormat, "0.00");
  EXPECT_TRUE(price->visible);
  EXPECT_EQ(price->displayWidth(), 12);
}

TEST_F(SetDataSetFieldsTest, NothingForNoDataSetOrNoTextAndAWarningForBrokenXml)
{
  MemDataSet ds;
  makeFields(ds);
  SetDataSetFields(nullptr, QStringLiteral("<FieldsSettings/>"));
  SetDataSetFields(&ds, QString());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  // The elements are never closed, so parsing fails. The failure comes back as a message, not as
  // an exception, and only its fixed beginning is compared so that the detail after it may vary.
  SetDataSetFields(&ds, QStringLiteral("<FieldsSettings><Manual>"));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Възникнала е грешка при настройка на полета!")));
}

// Kind 23 over a host table, on SQLite and (with HARVANE_TEST_PGSQL) PostgreSQL.
class ProcedureKind : public ::testing::TestWithParam<const char*> {
protected:
  // A skip or a failed assertion leaves SetUp early, but GoogleTest still calls TearDown, which
  // therefore has to cope with a connection that was never set up.
  void SetUp() override
  {
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("fieldssettings"),
                           db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    ConfigureConnection(db_);
    // Statements without values run unprepared (PostgreSQL prepares no DDL).
    QSqlQuery ddl(db_);
    // Tables from an earlier run may still be on the server, so they are dropped before anything
    // is created. The quotes around N_DocView matter on PostgreSQL, which folds unquoted names to
    // lower case; IF EXISTS would then silently miss the table.
    for (const char* table : {"FsTestFieldDefs", "FsTestVictim", "\"N_DocView\""})
      ASSERT_TRUE(ddl.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))));
    CreateHostTables(db_);
    ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE TABLE FsTestFieldDefs (ID INTEGER, FieldName VARCHAR(100), "
                                        "DisplayLabel VARCHAR(100), DisplayFormat VARCHAR(20), DisplayWidth INTEGER, "
                                        "Visible INTEGER)")));
    ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE TABLE FsTestVictim (ID INTEGER)")));
    // SetDataSetFields takes no connection argument, so the test database is handed over through
    // this global.
    PackAdoConnection = db_;
    // Both shapes of rows: with every optional column, and with the two required ones.
    RegisterRowsProcedure(QStringLiteral("FsTestFieldSettings"), [](const QSqlDatabase&, const QVariantList&) {
      // ORDER BY ID fixes the order in which rows are applied. The test with an unknown field in
      // row 2 relies on row 1 having been applied before it.
      return TRowsProcedureQuery{QStringLiteral("SELECT FieldName, DisplayLabel, DisplayFormat, DisplayWidth, "
                                                "Visible FROM FsTestFieldDefs ORDER BY ID"),
                                 {}};
    });
    RegisterRowsProcedure(QStringLiteral("FsTestLabelsOnly"), [](const QSqlDatabase&, const QVariantList&) {
      return TRowsProcedureQuery{QStringLiteral("SELECT FieldName, DisplayLabel FROM FsTestFieldDefs ORDER BY ID"),
                                 {}};
    });
    // This fixture derives from TestWithParam and not from QuietTest, so it has to switch quiet
    // mode on here and off in TearDown itself.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    // The global holds a copy of the connection and db_ another. Both must be released before
    // removeDatabase, otherwise Qt warns that the connection is still in use.
    PackAdoConnection = QSqlDatabase();
    if (db_.isValid()) {
      ClearPendingDbErrors(db_);
      db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fieldssettings"));
  }
  // The format is a QVariant so that a test can store NULL by passing an empty one. The ID decides
  // the row's place when the procedure reads the table.
  void addRow(int id, const QString& field, const QString& label, const QVariant& format, int width, int visible)
  {
    RunSql(db_, QStringLiteral("INSERT INTO FsTestFieldDefs VALUES (?, ?, ?, ?, ?, ?)"),
           {id, field, label, format, width, visible});
  }
  // Builds a document with an empty Manual part and a single automatic item of kind 23, whose
  // SubKindString carries the procedure name. With Manual empty, any change to a field comes from
  // the procedure rows.
  static QString procedureDocument(const QString& name)
  {
    QorXmlNode root(QStringLiteral("FieldsSettings"));
    root.appendElement(QStringLiteral("Manual"));
    QorXmlNode* a = root.appendElement(QStringLiteral("Auto"))->appendElement(QStringLiteral("Auto1"));
    a->setAttribute(QStringLiteral("Kind"), 23);
    a->setAttribute(QStringLiteral("SubKind"), 0);
    a->setAttribute(QStringLiteral("SubKindString"), name);
    return root.toString();
  }
  QSqlDatabase db_;
};

TEST_P(ProcedureKind, RowsOfTheProcedureSetCaptionsFormatsWidthsAndVisibility)
{
  addRow(1, QStringLiteral("Price"), QStringLiteral("Единична цена"), QStringLiteral("0.000"), 14, 1);
  addRow(2, QStringLiteral("StokID"), QStringLiteral("Код"), QVariant(), 8, 0);
  MemDataSet ds;
  makeFields(ds);
  ds.fieldByName(QStringLiteral("StokID"))->visible = false;
  // The name is in lower case while the procedure was registered as FsTestFieldSettings, so this
  // also checks that the lookup ignores case.
  SetDataSetFields(&ds, procedureDocument(QStringLiteral("fstestfieldsettings")));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  const Field* price = ds.fieldByName(QStringLiteral("Price"));
  EXPECT_EQ(price->displayLabel(), "Единична цена");
  EXPECT_EQ(price->displayFormat, "0.000");
  EXPECT_EQ(price->displayWidth(), 14);
  EXPECT_TRUE(price->visible);
  // Shown by the settings, then hidden by the row's Visible 0.
  const Field* id = ds.fieldByName(QStringLiteral("StokID"));
  EXPECT_EQ(id->displayLabel(), "Код");
  EXPECT_FALSE(id->visible);
}

TEST_P(ProcedureKind, RowsWithoutOptionalColumnsShowTheFieldWithItsCaption)
{
  // The stored format "0.0", width 3 and Visible 0 are decoys: FsTestLabelsOnly does not select
  // those columns. The field, hidden beforehand, must end up visible and keep its empty format.
  addRow(1, QStringLiteral("StokID"), QStringLiteral("Код"), QStringLiteral("0.0"), 3, 0);
  MemDataSet ds;
  makeFields(ds);
  ds.fieldByName(QStringLiteral("StokID"))->visible = false;
  SetDataSetFields(&ds, procedureDocument(QStringLiteral("FsTestLabelsOnly")));
  const Field* id = ds.fieldByName(QStringLiteral("StokID"));
  EXPECT_EQ(id->displayLabel(), "Код");
  EXPECT_TRUE(id->visible);
  EXPECT_EQ(id->displayFormat, "");
}

TEST_P(ProcedureKind, AnUnsafeOrUnknownNameRunsNothingAndWarns)
{
  addRow(1, QStringLiteral("Price"), QStringLiteral("Единична цена"), QStringLiteral("0.000"), 14, 1);
  // The first name holds a statement that would drop FsTestVictim if it were run as SQL text, the
  // second was never registered, and the third is a registered name with extra characters, which
  // must not match.
  for (const QString& name : {QStringLiteral("x; DROP TABLE FsTestVictim"), QStringLiteral("NoSuchProcedure"),
                              QStringLiteral("FsTestFieldSettings --")}) {
    // Cleared on each pass, so that the warning checked below belongs to the current name and not
    // to the one before.
    QuietProcessingMessage.clear();
    MemDataSet ds;
    makeFields(ds);
    SetDataSetFields(&ds, procedureDocument(name));
    EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Възникнала е грешка при настройка на полета!")))
        << name.toStdString();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Price"))->displayLabel(), "Цена") << name.toStdString();
  }
  // The table has no rows, and COUNT still returns one row holding 0. What is tested is that the
  // query can run at all, meaning that the table still exists.
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT COUNT(*) FROM FsTestVictim"));
  EXPECT_TRUE(q.next());
}

TEST_P(ProcedureKind, ARowNamingAMissingFieldStopsWithTheWarningKeepingEarlierRows)
{
  addRow(1, QStringLiteral("Price"), QStringLiteral("Единична цена"), QStringLiteral("0.000"), 14, 1);
  addRow(2, QStringLiteral("Nowhere"), QStringLiteral("x"), QVariant(), 1, 1);
  MemDataSet ds;
  makeFields(ds);
  SetDataSetFields(&ds, procedureDocument(QStringLiteral("FsTestFieldSettings")));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Възникнала е грешка при настройка на полета!")));
  // Rows are applied one by one without rollback: row 1 has already changed Price when row 2 fails
  // on "Nowhere".
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Price"))->displayLabel(), "Единична цена");
}

// An empty name counts as "nothing chosen": it neither runs a procedure nor warns, unlike a name
// that is not registered.
TEST_P(ProcedureKind, AnEmptyProcedureNameAppliesNothing)
{
  addRow(1, QStringLiteral("Price"), QStringLiteral("Единична цена"), QStringLiteral("0.000"), 14, 1);
  MemDataSet ds;
  makeFields(ds);
  SetDataSetFields(&ds, procedureDocument(QString()));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Price"))->displayLabel(), "Цена");
}

TEST_P(ProcedureKind, TheProcedureDataSetPassesItsParametersInOrderAndRequeryRunsItAgain)
{
  addRow(1, QStringLiteral("A"), QStringLiteral("a"), QVariant(), 1, 1);
  addRow(2, QStringLiteral("B"), QStringLiteral("b"), QVariant(), 2, 1);
  addRow(3, QStringLiteral("C"), QStringLiteral("c"), QVariant(), 3, 0);
  RegisterRowsProcedure(QStringLiteral("FsTestRange"), [](const QSqlDatabase&, const QVariantList& p) {
    return TRowsProcedureQuery{
        QStringLiteral("SELECT FieldName FROM FsTestFieldDefs WHERE ID >= ? AND Visible = ? ORDER BY ID"), p};
  });
  TQorStoredProcDataSet ds(db_);
  ds.procedureName = QStringLiteral("FsTestRange");
  // The return value takes index 0 of the parameters, so @From is at 1 and @Visible at 2. It is
  // not among the values handed to the procedure, which fill the two placeholders by position.
  AddParameter_DefReturnValue(ds.parameters);
  AddParameter(ds.parameters, QStringLiteral("@From"), QMetaType::Int, 2, TParameterDirection::Input, 0);
  AddParameter(ds.parameters, QStringLiteral("@Visible"), QMetaType::Int, 1, TParameterDirection::Input, 0);
  ds.open();
  // With @From 2 and @Visible 1, row 1 fails the ID condition and row 3 the visibility one, which
  // leaves only B.
  ASSERT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("FieldName"))->asString(), "B");
  // Lowering @From to 1 lets row A in beside B. The new value takes effect only through requery,
  // which runs the procedure again with the current parameters.
  ds.parameters[1].value = 1;
  ds.requery();
  EXPECT_EQ(ds.recordCount(), 2);
  ds.close();
  ds.procedureName = QStringLiteral("FsTestMissing");
  // Used directly, the data set throws for an unregistered name; SetDataSetFields turns the same
  // situation into a warning.
  EXPECT_THROW(ds.open(), EQorDatabaseError);
}

// SetUp compares the parameter with "PostgreSQL" and takes any other text as SQLite, so the
// spelling here has to match.
INSTANTIATE_TEST_SUITE_P(Backends, ProcedureKind, ::testing::Values("SQLite", "PostgreSQL"));

using FieldsSettingsModelTest = Warnings;

// Compared as whole text with the output of PrepareXML, so elements must follow the field order of
// makeFields and attributes the order in which the model writes them. Empty values are left out:
// Name has no DisplayFormat and StokID no DisplayLabel.
const QString kSettings = QStringLiteral(
    "<FieldsSettings><Manual>"
    "<Name DisplayLabel=\"Наименование\" Visible=\"True\" DisplayWidth=\"25\"/>"
    "<DocDate Visible=\"False\" DisplayFormat=\"yyyy-MM-dd\" DisplayWidth=\"10\"/>"
    "<Price DisplayLabel=\"Цена\" Visible=\"True\" DisplayFormat=\"0.00\" DisplayWidth=\"10\"/>"
    "<StokID Visible=\"True\" DisplayWidth=\"10\"/>"
    "</Manual><Auto>"
    "<Auto1 Kind=\"10\" SubKind=\"0\" SubKindString=\"\" Name=\"Договори\"/>"
    "<Auto2 Kind=\"23\" SubKind=\"0\" SubKindString=\"HostSettings\" Name=\"Настройки чрез съхранена процедура - HostSettings\"/>"
    "</Auto></FieldsSettings>");

// Joins five columns of the zero-based row r with bars, so an empty value shows as two bars
// together, as in "Name|Наименование|true||50", where the format is empty.
QString rowText(DataSet& ds, int r)
{
  QStringList out;
  for (const char* name : {"Name", "DisplayLabel", "Visible", "DisplayFormat", "DisplayWidth"})
    out << ds.valueAt(r, ds.fieldByName(QLatin1String(name))).toString();
  return out.join(QLatin1Char('|'));
}

TEST_F(FieldsSettingsModelTest, AnUnchangedLoadWritesTheSameDocument)
{
  MemDataSet ds;
  makeFields(ds);
  TFieldsSettingsModel model;
  model.LoadFields(ds, kSettings);
  EXPECT_FALSE(model.Modified());
  EXPECT_EQ(model.PrepareXML(), kSettings);
  ASSERT_EQ(model.AutoItems.size(), 2u);
  EXPECT_EQ(model.AutoItems[1].Settings.Kind, 23);
  EXPECT_EQ(model.AutoItems[1].Settings.SubKindString, "HostSettings");
}

TEST_F(FieldsSettingsModelTest, RowsComeFromTheFieldsWithTheDocumentOverThem)
{
  MemDataSet ds;
  makeFields(ds);
  // Set before the load, so that the 7 expected in the StokID row can only come from the field
  // itself, as the document does not mention StokID.
  ds.fieldByName(QStringLiteral("StokID"))->setDisplayWidth(7);
  TFieldsSettingsModel model;
  model.LoadFields(ds, QStringLiteral("<FieldsSettings><Manual><Name DisplayLabel=\"Наименование\"/>"
                                      "<Other Visible=\"False\"/></Manual>"
                                      "<Auto><Auto1 Kind=\"3\"/></Auto></FieldsSettings>"));
  // "Other" in the document matches no field and gets no row: the fields decide which rows exist,
  // and the document only overrides their values.
  ASSERT_EQ(model.Fields.recordCount(), 4);
  EXPECT_EQ(rowText(model.Fields, 0), "Name|Наименование|true||50");
  EXPECT_EQ(rowText(model.Fields, 1), "DocDate||true|dd.MM.yyyy|10");
  EXPECT_EQ(rowText(model.Fields, 2), "Price|Цена|true|0.00|10");
  EXPECT_EQ(rowText(model.Fields, 3), "StokID||true||7");
  ASSERT_EQ(model.AutoItems.size(), 1u);
  // Auto1 carries no Name attribute; the item is still loaded, under this fallback caption.
  EXPECT_EQ(model.AutoItems[0].Caption, "Неоткрит");
  EXPECT_EQ(model.Fields.recNo(), 1);
  // The grid cannot add or remove rows, nor rename a field.
  EXPECT_TRUE(model.Fields.fieldByName(QStringLiteral("Name"))->readOnly);
  EXPECT_THROW(model.Fields.append(), EAbortQor);
  EXPECT_THROW(model.Fields.deleteRecord(), EAbortQor);
  EXPECT_EQ(model.Fields.recordCount(), 4);
}

TEST_F(FieldsSettingsModelTest, EditsAndListChangesMakeTheDialogModified)
{
  MemDataSet ds;
  makeFields(ds);
  TFieldsSettingsModel model;
  std::vector<bool> flags;
  model.OnModify = [&](bool on) { flags.push_back(on); };
  model.LoadFields(ds, QString());
  // Loading fills the rows without reporting a modification; otherwise the dialog would count as
  // changed as soon as it opens.
  EXPECT_TRUE(flags.empty());
  model.Fields.edit();
  // The spaces around the caption are deliberate: the document checked below must hold the trimmed
  // "Име".
  model.Fields.fieldByName(QStringLiteral("DisplayLabel"))->setAsString(QStringLiteral("  Име  "));
  model.Fields.post();
  EXPECT_TRUE(model.Modified());
  // Reset here and again before RemoveAutos, so that each later check proves its own change and
  // not an earlier one.
  model.SetModified(false);
  const auto& kinds = FieldsSettingsKinds();
  ASSERT_EQ(kinds.size(), 23u);
  EXPECT_TRUE(model.AddAutoOfKind(kinds[9]));
  EXPECT_TRUE(model.AddAutoOfKind(kinds[21]));
  EXPECT_TRUE(model.Modified());
  // Both menu items say "Договори" but keep their own kinds.
  EXPECT_EQ(model.AutoItems[0].Caption, "Договори");
  EXPECT_EQ(model.AutoItems[1].Caption, "Договори");
  EXPECT_EQ(model.AutoItems[0].Settings.Kind, 10);
  EXPECT_EQ(model.AutoItems[1].Settings.Kind, 22);
  model.SetModified(false);
  // Takes positions in AutoItems. Removing 0 leaves the item of kind 22, which must then be the
  // first one written under Auto.
  model.RemoveAutos({0});
  EXPECT_TRUE(model.Modified());
  ASSERT_EQ(model.AutoItems.size(), 1u);
  const std::unique_ptr<QorXmlNode> doc = QorXmlNode::parse(model.PrepareXML());
  ASSERT_TRUE(doc);
  const QorXmlNode* name = doc->firstChildElement(QStringLiteral("Manual"))->firstChildElement(QStringLiteral("Name"));
  EXPECT_EQ(name->attribute(QStringLiteral("DisplayLabel")), "Име");
  EXPECT_FALSE(name->hasAttribute(QStringLiteral("DisplayFormat")));
  const QorXmlNode* autoItem = doc->firstChildElement(QStringLiteral("Auto"))->firstChildElement();
  EXPECT_EQ(autoItem->attribute(QStringLiteral("Kind")), "22");
  EXPECT_EQ(autoItem->attribute(QStringLiteral("Name")), "Договори");
}

TEST_F(FieldsSettingsModelTest, TheProcedureAndViewItemsAskFirstAndACancelAddsNothing)
{
  TFieldsSettingsModel model;
  const auto& kinds = FieldsSettingsKinds();
  // Answers are queued before the call that asks for them. The text given here becomes both the
  // SubKindString and the end of the caption.
  ScriptedAnswers::pushText(QStringLiteral("HostSettings"));
  EXPECT_TRUE(model.AddAutoOfKind(kinds[22]));
  ASSERT_EQ(model.AutoItems.size(), 1u);
  EXPECT_EQ(model.AutoItems[0].Caption, "Настройки чрез съхранена процедура - HostSettings");
  EXPECT_EQ(model.AutoItems[0].Settings.SubKindString, "HostSettings");
  ScriptedAnswers::push(mrCancel);
  EXPECT_FALSE(model.AddAutoOfKind(kinds[22]));
  // No documents module to choose a view with: the binder says so, nothing is added.
  EXPECT_FALSE(model.AddAutoOfKind(kinds[19]));
  EXPECT_EQ(model.AutoItems.size(), 1u);
  EXPECT_FALSE(QuietProcessingMessage.isEmpty());
  // Drops any answer left unused, so that it cannot reply to a prompt in a later test.
  ScriptedAnswers::clear();
}

using PayrollCharacteristics = TestLibBinding;

TEST_F(PayrollCharacteristics, BecomeColumnsOfTheGridButNotOfTheDocument)
{
  hold(QStringLiteral("Plenvar"));
  MemDataSet ds;
  ds.addField(QStringLiteral("Amount"), FieldType::Float);
  ds.addField(QStringLiteral("Other"), FieldType::Integer);
  ds.open();
  TFieldsSettingsModel model;
  // Set before LoadFields, after which the extra columns are expected to be in the grid.
  model.FieldsAddCharacteristicsType = 1;
  model.LoadFields(ds, QString());
  const Field* group = model.Fields.findField(QStringLiteral("AddChar_Group"));
  const Field* rate = model.Fields.findField(QStringLiteral("AddChar_Rate"));
  ASSERT_TRUE(group && rate);
  EXPECT_EQ(group->displayLabel(), "Група");
  EXPECT_EQ(rate->dataType(), FieldType::Float);
  EXPECT_EQ(rate->displayFormat, "0.00");
  // The field name column of the characteristics gets no column of its own in the grid; the rows
  // are already identified by Name.
  EXPECT_FALSE(model.Fields.findField(QStringLiteral("AddChar_FieldName")));
  EXPECT_EQ(model.Fields.valueAt(0, group).toString(), "Основни");
  EXPECT_DOUBLE_EQ(model.Fields.valueAt(0, rate).toDouble(), 1.5);
  // Row 1 is the field "Other", which has no characteristics, so its cell is null and not an empty
  // text.
  EXPECT_TRUE(model.Fields.valueAt(1, group).isNull());
  EXPECT_FALSE(model.PrepareXML().contains(QStringLiteral("AddChar")));
  EXPECT_TRUE(calls(QStringLiteral("Plenvar")).contains(QStringLiteral("GetPlenvarFieldsAddCharacteristicsInMem 2")));
}

} // namespace FieldsSettingsTest
