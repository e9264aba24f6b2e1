// The field-setting presets that read the host database, on SQLite and on
// PostgreSQL (cases skip when HARVANE_TEST_PGSQL is unset).
#include "NomFieldsSettingsHostLayer.h"
#include "NomFieldsSettingsSteps.h"
#include "NomFieldsSettingsU.h"

#include "FieldsSettingsU.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "NomFieldsSettingsTestData.h"
#include "QorException.h"
#include "SqlErrors.h"
#include "TestDatabase.h"
#include "TestLibBinding.h"

#include <gtest/gtest.h>

#include <QSqlError>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include <memory>

namespace NomFieldsSettingsDbTest {

using namespace NomFieldsSettingsTestData;

// Shorthand for the assertions. The result is dereferenced without a check, so the name must be a
// field the data set holds.
const Field& fd(const DataSet& ds, const char* name) { return *ds.fieldByName(QString::fromUtf8(name)); }

// The host database as the packet connection, the test libraries in the
// library folder (the common module records its calls).
class NomFieldsSettingsDb : public TestLibBinding, public ::testing::WithParamInterface<const char*> {
protected:
  // The libraries are bound before the database is opened, and the host tables are made after the
  // old ones are dropped, so each test starts with its own rows only. A return on skip or failure
  // still leads to TearDown.
  void SetUp() override
  {
    TestLibBinding::SetUp();
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("nomfields"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    // These names are quoted because the tests also create their rows through quoted names. On
    // PostgreSQL an unquoted drop would look for the lower-case name and miss the table.
    for (const char* table : {"Zorv_SNAddFields", "Zorv_TableAddFields", "D_UN_Desc", "D_US_Desc", "HR_Dog_AddFields",
                              "HR_Dog_ExtraPaymentType", "People_BankTypes", "Hon_AddFields", "Wemb_FieldDefs",
                              "N_DocView"})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(QLatin1String(table)));
    // These two are addressed without quotes in the inserts too, so the drop has to use the same
    // folded form.
    for (const char* table : {"N_StandartNom", "Zorv_Tables"})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    ConfigureConnection(db_);
    CreateHostTables(db_);
    PackAdoConnection = db_;
    hold(QStringLiteral("Lindorm.dll"));
    // The common module's record of calls is emptied, so a test compares only the calls it causes
    // itself.
    clearCalls(QStringLiteral("Lindorm.dll"));
  }
  // Some tests drop a table to force a database error, so pending errors are cleared before the
  // close. The member handle is emptied before removeDatabase, as Qt expects no copy of the
  // connection to remain at that point.
  void TearDown() override
  {
    if (db_.isValid()) {
      ClearPendingDbErrors(db_);
      db_.close();
    }
    TestLibBinding::TearDown();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("nomfields"));
  }
  // Values are bound to the ? marks in order; statements with literal values leave the list empty.
  void sql(const QString& text, const QVariantList& values = {}) { RunSql(db_, text, values); }
  // A standard nomenclature and one additional field of it.
  void nomenclature(int id, const char* table)
  {
    // The table name matters beyond this row, because the names of the additional fields are built
    // from it: N_Contr and field 11 give UFN_Contr11.
    sql(QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (?, ?, ?)"),
        {id, QStringLiteral("Номенклатура"), QLatin1String(table)});
  }
  // Without fieldName the preset has to find the column by its generated name, such as
  // UFN_Contr11. With it, the column goes by the given name, such as ContrWeight.
  void snField(int id, int nom, const QString& name, int type, const QString& format, bool invisible,
               const QVariant& fieldName = QVariant())
  {
    // A missing field name is bound as a null of string type, not as an untyped QVariant, so the
    // bound value keeps the type of its column. The flag is stored as 1 or 0.
    sql(QStringLiteral("INSERT INTO \"Zorv_SNAddFields\" (\"ID\", \"ID__N_StandartNom\", \"Name\", \"FieldName\", "
                       "\"FieldType\", \"Format\", \"Invisible\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {id, nom, name, fieldName.isValid() ? fieldName : QVariant(QMetaType(QMetaType::QString)), type, format,
         invisible ? 1 : 0});
  }
  // The optional values are given from the left, so setting a later one means giving those before
  // it: {QString(), 0, 5} leaves accuracy and length at their defaults and sets Nomenklatura to 5.
  void usDesc(int id, int structure, int type, const QString& name, const QVariantList& more = {})
  {
    // more: Accuracy, Length, Nomenklatura, RO, Calc, Req, DefaultValue, Invisible
    QVariantList v = {id, structure, type, name};
    // The order must match the last eight columns of the insert below. The loop runs over this
    // list, so a short one is filled up to the twelve values the statement binds, and entries
    // beyond the eighth are ignored.
    const QVariantList defaults = {QString(), 0, 0, 0, 0, 0, QString(), 0};
    for (int i = 0; i < defaults.size(); ++i)
      v << (i < more.size() ? more.at(i) : defaults.at(i));
    sql(QStringLiteral("INSERT INTO \"D_US_Desc\" (\"ID\", \"ID__N_UserStr\", \"Type\", \"Name\", \"Accuracy\", "
                       "\"Length\", \"Nomenklatura\", \"RO\", \"Calc\", \"Req\", \"DefaultValue\", \"Invisible\") "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        v);
  }

  QSqlDatabase db_;
};

// The parameter is read in SetUp alone; the test bodies expect the same results from both
// databases.
INSTANTIATE_TEST_SUITE_P(Backends, NomFieldsSettingsDb, ::testing::Values("SQLite", "PostgreSQL"));

TEST_P(NomFieldsSettingsDb, GoodsViewHidesItsSevenIDsOnlyWhenAskedAndLeavesOtherFields)
{
  const QStringList hidden = {"StokID", "StokID__N_GroupS", "StokID__N_Measure", "StokKind", "StokFlagTO", "StokInfo",
                              "StokInfo2"};
  for (const bool hideIDs : {true, false}) {
    SCOPED_TRACE(hideIDs);
    auto ds = dataSetOf(hidden + QStringList{"StokName", "DocNo", "Other"});
    // Other is hidden beforehand because the preset does not know it; it must come out still
    // hidden. DocNo is its visible counterpart and must stay shown under its own name.
    ds->fieldByName(QStringLiteral("Other"))->visible = false;
    ApplyStokiViewFieldSettings(ds.get(), hideIDs, QStringLiteral("Стоки - "));
    const QStringList expected = hideIDs ? QStringList{"StokName", "DocNo"} : hidden + QStringList{"StokName", "DocNo"};
    EXPECT_EQ(visibleNames(*ds), expected);
    EXPECT_EQ(fd(*ds, "StokID").displayLabel(), QStringLiteral("Стоки - ID"));
    EXPECT_EQ(fd(*ds, "DocNo").displayLabel(), QStringLiteral("DocNo"));
  }
  auto contr = dataSetOf({"ContrID", "ContrName"});
  ApplyContrViewFieldSettings(contr.get(), true, QStringLiteral("Контрагент - "));
  // Here the flag is true as well, yet ContrID stays visible, unlike StokID in the goods view.
  EXPECT_EQ(visibleNames(*contr), (QStringList{"ContrID", "ContrName"}));
}

TEST_P(NomFieldsSettingsDb, AdditionalFieldsOfAStandardNomenclature)
{
  nomenclature(4, "N_Contr");
  snField(11, 4, QStringLiteral("Доставчик"), 5, QStringLiteral("@"), false);
  snField(12, 4, QStringLiteral("Тегло"), 2, QStringLiteral("0.000"), false, QStringLiteral("ContrWeight"));
  snField(13, 4, QStringLiteral("Скрито"), 1, QStringLiteral("0.0"), true);
  // Field 14 belongs to nomenclature 5. The data set has a column that would fit it by name, so
  // the preset must select the descriptions by nomenclature and not by the field name alone.
  snField(14, 5, QStringLiteral("Чуждо"), 1, QString(), false);
  auto ds = dataSetOf({"UFN_Contr11_2", "UFN_Contr11Name_2", "UFN_Contr13_2", "UFN_Contr14_2", "N_ContrIDForAddFields_2"},
                      {{"ContrWeight_2", FieldType::Float}, {"UFN_Contr13_2x", FieldType::Float}});
  // Visibility alternates so that the preset has to act. UFN_Contr11_2, UFN_Contr13_2 and the
  // service ID start visible and must be hidden, while UFN_Contr11Name_2 starts hidden and must be
  // shown.
  for (int i = 0; i < ds->fieldCount(); ++i)
    ds->field(i)->visible = i % 2 == 0;
  // The suffix closes the whole field name, after Name as well: field 11 is looked up as
  // UFN_Contr11_2 and UFN_Contr11Name_2. The prefix goes in front of the caption.
  ApplySNViewAddFieldsFieldSettings2(ds.get(), 4, true, QStringLiteral("К - "), QStringLiteral("_2"));
  // Type 5 is a reference and has two columns. The key column gets the caption with " - ID" added
  // and is hidden on request; the name column gets the plain caption.
  EXPECT_EQ(fd(*ds, "UFN_Contr11_2").displayLabel(), QStringLiteral("К - Доставчик - ID"));
  EXPECT_FALSE(fd(*ds, "UFN_Contr11_2").visible);
  EXPECT_EQ(fd(*ds, "UFN_Contr11Name_2").displayLabel(), QStringLiteral("К - Доставчик"));
  EXPECT_TRUE(fd(*ds, "UFN_Contr11Name_2").visible);
  // Field 12 has its own FieldName, so it is found as ContrWeight plus the suffix instead of by
  // its number.
  EXPECT_EQ(fd(*ds, "ContrWeight_2").displayFormat, QStringLiteral("0.000"));
  EXPECT_EQ(fd(*ds, "ContrWeight_2").displayLabel(), QStringLiteral("К - Тегло"));
  EXPECT_EQ(fd(*ds, "UFN_Contr13_2").displayLabel(), QStringLiteral("К - Скрито"));
  EXPECT_FALSE(fd(*ds, "UFN_Contr13_2").visible);
  EXPECT_EQ(fd(*ds, "UFN_Contr14_2").displayLabel(), QStringLiteral("UFN_Contr14_2")) << "another nomenclature's";
  EXPECT_FALSE(fd(*ds, "N_ContrIDForAddFields_2").visible);

  // Without HideIDs the ID field stays; without a suffix the names are plain.
  auto plain = dataSetOf({"UFN_Contr11", "UFN_Contr11Name", "N_ContrIDForAddFields"});
  ApplySNViewAddFieldsFieldSettings(plain.get(), 4, false, QString());
  // The flag governs UFN_Contr11, which now stays, but not N_ContrIDForAddFields, which is hidden
  // in both calls.
  EXPECT_EQ(visibleNames(*plain), (QStringList{"UFN_Contr11", "UFN_Contr11Name"}));
  // A null data set must be accepted and do nothing.
  ApplySNViewAddFieldsFieldSettings(nullptr, 4, false, QString());
}

TEST_P(NomFieldsSettingsDb, AdditionalFieldsOfTheBatchesTableShowThePartidaColumns)
{
  sql(QStringLiteral("INSERT INTO Zorv_Tables (ID, TableName) VALUES (1, 'D_SPartida')"));
  sql(QStringLiteral("INSERT INTO \"Zorv_TableAddFields\" (\"ID\", \"ID__Zorv_Tables\", \"Name\", \"FieldType\", "
                     "\"Format\", \"Invisible\") VALUES (3, 1, 'Срок', 1, '', 0)"));
  // Table 1 is D_SPartida, so its additional field 3 is the column UFD_SPartida3. The true passed
  // below hides PartidaID, which is captioned all the same, and the service ID is hidden too.
  auto ds = dataSetOf({"UFD_SPartida3", "PartidaID", "PartidaPartidenNo", "D_SPartidaIDForAddFields"});
  ApplyTableViewAddFieldsFieldSettings(ds.get(), 1, true, QStringLiteral("П - "));
  EXPECT_EQ(visibleNames(*ds), (QStringList{"UFD_SPartida3", "PartidaPartidenNo"}));
  EXPECT_EQ(fd(*ds, "PartidaID").displayLabel(), QStringLiteral("П - ID"));
  EXPECT_EQ(fd(*ds, "UFD_SPartida3").displayLabel(), QStringLiteral("П - Срок"));
}

TEST_P(NomFieldsSettingsDb, NomenclatureByKindCallsTheCommonModuleAsItsNumberAsks)
{
  struct Case {
    int kind;
    int number;
    QStringList calls;
    bool captioned; // the goods preset captioned Name
  };
  // Within kind 0 number 10 causes one call, while 36 and 1 cause a second one and get the
  // caption. The same numbers under kinds 1 and 3 must not reach the common module, so the number
  // alone does not decide.
  const Case cases[] = {
      {0, 10, {"PrepareStandartNomSNFields 10 2"}, false},
      {0, 36, {"PrepareStandartNomSNFields 36 2", "PrepareStandartNomAddFields 36 2 nil|"}, true},
      {0, 1, {"PrepareStandartNomSNFields 1 2", "PrepareStandartNomAddFields 1 2 nil|"}, true},
      {1, 36, {}, false},
      {3, 1, {}, false},
  };
  for (const Case& c : cases) {
    // Kind and number in one figure for the failure text: kind 1 with number 36 prints 1036.
    SCOPED_TRACE(c.kind * 1000 + c.number);
    clearCalls(QStringLiteral("Lindorm.dll"));
    auto ds = dataSetOf({"Name", "Shif"});
    ApplyNomFieldsSettings(ds.get(), c.kind, c.number);
    EXPECT_EQ(calls(QStringLiteral("Lindorm.dll")), c.calls);
    // The comparison is made a bool and matched with the flag, so a caption that appears where it
    // should not fails just like a missing one.
    EXPECT_EQ(fd(*ds, "Name").displayLabel() == QStringLiteral("Наименование"), c.captioned);
  }
}

TEST_P(NomFieldsSettingsDb, UserNomenclatureAndStructureColumnsByTheirDescriptions)
{
  sql(QStringLiteral("INSERT INTO \"D_UN_Desc\" (\"ID\", \"Type\", \"Name\", \"Accuracy\") VALUES "
                     "(3, 1, 'Цена', '0.00'), (4, 2, 'Текст', '0.0')"));
  // P9 has no description and Price is not a P with a number, so both must be hidden, while
  // GroupName is known without a description.
  auto un = dataSetOf({"GroupName", "P4", "P9", "Price"}, {{"P3", FieldType::Float}});
  ApplyUNFieldSettings(un.get());
  EXPECT_EQ(visibleNames(*un), (QStringList{"P3", "GroupName", "P4"}));
  EXPECT_EQ(fd(*un, "P3").displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(fd(*un, "GroupName").displayLabel(), QStringLiteral("Група"));

  usDesc(7, 1, 4, QStringLiteral("Склад"));
  usDesc(8, 1, 1, QStringLiteral("Цена"), {QStringLiteral("0.00")});
  usDesc(9, 1, 5, QStringLiteral("Група потр."));
  usDesc(10, 1, 6, QStringLiteral("Бележка"));
  usDesc(11, 1, 10, QStringLiteral("Флаг"));
  // Columns that should vanish stand beside those that should stay. P7 is shown through Name_P7,
  // P8 is a number and needs no Name_P8, P10 has type 6, and Price and Name_Px carry no
  // description number.
  auto us = dataSetOf({"P7", "Name_P7", "Name_P8", "Name_P9", "P10", "P11", "Price", "Name_Px"},
                      {{"P8", FieldType::Float}});
  // A format is set beforehand so that its removal can be seen. The result must be empty, neither
  // this 0.0 nor the 0.00 of the description.
  us->fieldByName(QStringLiteral("P8"))->displayFormat = QStringLiteral("0.0");
  ApplyUSFieldSettings(us.get());
  EXPECT_EQ(visibleNames(*us), (QStringList{"P8", "Name_P7", "Name_P9", "P11"}));
  EXPECT_EQ(fd(*us, "P8").displayFormat, QString()) << "structure columns are shown without a format";
  EXPECT_EQ(fd(*us, "Name_P7").displayLabel(), QStringLiteral("Склад"));
  EXPECT_EQ(fd(*us, "Price").displayLabel(), QStringLiteral("Price"));
}

TEST_P(NomFieldsSettingsDb, StructureFieldsAreMadeFromTheDescriptions)
{
  // One column of each type 0 to 10 (IDs 100 + type) and one of type 11.
  for (int type = 0; type <= 11; ++type)
    usDesc(100 + type, 8, type, QStringLiteral("К%1").arg(type),
           {QStringLiteral("0.000"), 40, 7, 0, type == 0 ? 1 : 0, type == 2 || type == 3 ? 1 : 0,
            type == 2 ? QStringLiteral("x") : QString(), type == 1 || type == 7 || type == 4 ? 1 : 0});
  // A column of structure 9; P200 must not turn up among the fields made for structure 8.
  usDesc(200, 9, 0, QStringLiteral("Чужда"));
  // Mode 1 applies the calculated, required and invisible flags of the descriptions. Mode 0
  // creates the same fields without them, so the lists and shapes below hold for both.
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    MemDataSet target;
    TQorStoredProcDataSet descriptions;
    ApplyStructFieldSettings(&target, &descriptions, 8, mode);
    // The descriptions data set is handed in blank, and the preset itself fills it and reads it to
    // the end.
    EXPECT_TRUE(descriptions.eof());
    // Types 4, 5 and 9 are references and make two fields, the name before the key. Type 11 makes
    // none, so P111 is missing although its description exists.
    EXPECT_EQ(target.fieldNames(),
              (QStringList{"P100", "P101", "P102", "P103", "Name_P104", "P104", "Name_P105", "P105", "P106", "P107",
                           "P108", "Name_P109", "P109", "P110"}));
    // The tag carries different things. The key of a type 4 reference has its type, 4, and its
    // name field the nomenclature, 7; P106 and P108 have their own description ID, and the
    // remaining ones listed have 0.
    const struct {
      const char* name;
      FieldType type;
      const char* label;
      int tag;
    } shapes[] = {{"P101", FieldType::Float, "К1", 0},           {"P102", FieldType::WideString, "К2", 0},
                  {"P103", FieldType::DateTime, "К3", 0},        {"P104", FieldType::Integer, "К4 - ID", 4},
                  {"Name_P104", FieldType::WideString, "К4", 7}, {"P106", FieldType::WideMemo, "К6", 106},
                  {"P108", FieldType::Blob, "К8", 108},          {"Name_P109", FieldType::WideString, "К9", 0},
                  {"P110", FieldType::Boolean, "К10", 0}};
    for (const auto& s : shapes) {
      SCOPED_TRACE(s.name);
      EXPECT_EQ(fd(target, s.name).dataType(), s.type);
      EXPECT_EQ(fd(target, s.name).displayLabel(), QString::fromUtf8(s.label));
      EXPECT_EQ(fd(target, s.name).tag, s.tag);
    }
    EXPECT_EQ(fd(target, "P101").displayFormat, QStringLiteral("0.000"));
    EXPECT_EQ(fd(target, "P102").size(), 40);
    // The length 40 of the description applies to the text column P102 but not to name fields,
    // which have fixed sizes: 70 for type 4 and 100 for type 9.
    EXPECT_EQ(fd(target, "Name_P104").size(), 70);
    EXPECT_EQ(fd(target, "Name_P109").size(), 100);
    EXPECT_EQ(fd(target, "Name_P104").displayWidth(), 50);
    // The key of a reference and the type 6 column are hidden in both modes, so this does not come
    // from the invisible flag.
    EXPECT_FALSE(fd(target, "P104").visible);
    EXPECT_FALSE(fd(target, "P106").visible);
    EXPECT_EQ(fd(target, "P100").readOnly, mode == 1) << "calculated";
    // Columns 102 and 103 are both marked as required. The first has the default x, so it must not
    // be required even in mode 1; the second has no default and is.
    EXPECT_FALSE(fd(target, "P102").required) << "required with a default";
    EXPECT_EQ(fd(target, "P103").required, mode == 1);
    EXPECT_EQ(fd(target, "P101").visible, mode == 0) << "invisible";
    EXPECT_EQ(fd(target, "Name_P104").visible, mode == 0) << "invisible reference";
    // Column 107 is marked invisible like 101, but it stays hidden in mode 0 as well.
    EXPECT_FALSE(fd(target, "P107").visible);
  }
}

TEST_P(NomFieldsSettingsDb, ReflectionsCaptionSplitColumnsAndReferenceNames)
{
  usDesc(12, 1, 1, QStringLiteral("Сума"), {QStringLiteral("0.00")});
  // The third extra value sets Nomenklatura to 5, which the tag of Name_P13 is checked against
  // below.
  usDesc(13, 1, 4, QStringLiteral("Склад"), {QString(), 0, 5});
  auto ds = dataSetOf({"P12BeginCredit", "P12Debit", "P12SaldoCredit", "Name_P13", "Name_Pxx", "AccSubKind2Name",
                       "ID__N_AccSubKind1"},
                      {{"P12Credit", FieldType::Float}, {"P12", FieldType::Float}, {"P13", FieldType::Integer}});
  ApplyStructReflectFieldSettings(ds.get());
  // The ending after the number picks the words added to the name of description 12.
  // P12BeginCredit and P12SaldoCredit also end in Credit, so a bare test for that ending would
  // wrongly caption them "Сума кредит". The AccSubKind captions have no row in the tables filled
  // here.
  const std::pair<const char*, const char*> captions[] = {{"P12BeginCredit", "Сума НС КТ"},
                                                          {"P12Credit", "Сума кредит"},
                                                          {"P12Debit", "Сума дебит"},
                                                          {"P12SaldoCredit", "Сума ТС КТ"},
                                                          {"P12", "Сума"},
                                                          {"Name_P13", "Склад"},
                                                          {"AccSubKind2Name", "Проект"},
                                                          {"ID__N_AccSubKind1", "Отчетна група (Стопанска област) - ID"}};
  for (const auto& [name, caption] : captions)
    EXPECT_EQ(fd(*ds, name).displayLabel(), QString::fromUtf8(caption)) << name;
  EXPECT_EQ(fd(*ds, "P12").displayFormat, QStringLiteral("0.00"));
  EXPECT_FALSE(fd(*ds, "P13").visible) << "a reference is shown by its name field";
  // The key field is tagged with the type of the description, 4, and the name field with the
  // nomenclature it refers to, 5.
  EXPECT_EQ(fd(*ds, "P13").tag, 4);
  EXPECT_EQ(fd(*ds, "Name_P13").tag, 5);
  // There is no number after Name_P, so no description can be found and the field is hidden.
  EXPECT_FALSE(fd(*ds, "Name_Pxx").visible);
  EXPECT_FALSE(fd(*ds, "ID__N_AccSubKind1").visible);
}

TEST_P(NomFieldsSettingsDb, HistoryOfGoodsPayKindsAndStructures)
{
  const QStringList goods = {"ID",         "HronDate",      "HronOperator", "HronOperation", "ID__N_Stoki",
                             "ID__N_GroupS", "N_GroupS",    "ID__N_Measure", "N_Measure",   "Kind",
                             "FlagTO",     "Shif",          "Name",         "GroupName",    "MeasureName",
                             "Smetka",     "Partida",       "ValidTo",      "KindName",     "FlagTOName",
                             "HronOperatorName", "HronOperationName"};
  auto ds = dataSetOf(goods);
  ApplyHronFieldSettings(ds.get(), 0, 1);
  // The preset also moves fields: KindName goes from index 18 to 16 and FlagTOName from 19 to 20.
  EXPECT_EQ(ds->fieldNames().indexOf(QStringLiteral("KindName")), 16);
  EXPECT_EQ(ds->fieldNames().indexOf(QStringLiteral("FlagTOName")), 20);
  // The expectation starts from the order after the move, since visibleNames lists the fields in
  // their current order. Four technical columns are then taken out, while keys such as
  // ID__N_GroupS stay visible.
  QStringList expectedVisible = ds->fieldNames();
  for (const char* hidden : {"ID", "HronOperation", "Kind", "FlagTO"})
    expectedVisible.removeOne(QLatin1String(hidden));
  EXPECT_EQ(visibleNames(*ds), expectedVisible);
  EXPECT_EQ(fd(*ds, "ID__N_GroupS").displayLabel(), QStringLiteral("ID Група"));
  EXPECT_EQ(fd(*ds, "ID__N_Stoki").displayLabel(), QStringLiteral("ID Стока"));

  auto payKinds = dataSetOf({"ID__N_PayKind", "Name", "FB", "Other", "HronDate"});
  // A column unknown to the preset that was hidden before must stay hidden and keep its name as
  // its label.
  payKinds->fieldByName(QStringLiteral("Other"))->visible = false;
  ApplyHronFieldSettings(payKinds.get(), 0, 24);
  EXPECT_EQ(visibleNames(*payKinds), (QStringList{"ID__N_PayKind", "Name", "FB", "HronDate"}));
  EXPECT_EQ(fd(*payKinds, "FB").displayLabel(), QStringLiteral("ФБ"));
  EXPECT_EQ(fd(*payKinds, "Other").displayLabel(), QStringLiteral("Other"));

  usDesc(30, 8, 4, QStringLiteral("Склад"));
  usDesc(31, 8, 1, QStringLiteral("Цена"), {QStringLiteral("0.00")});
  // In a history the name column of a reference is P30Name, with the word behind the number, and
  // not Name_P30 as in the structure view.
  auto structure = dataSetOf({"ID__N_UserStr8", "ID__N_GroupUS8", "N_GroupUS8", "P30", "P30Name"},
                             {{"P31", FieldType::Float}});
  // Everything is hidden first, so the six visible fields at the end prove that the preset shows
  // them itself.
  HideAllFields(structure.get());
  ApplyHronFieldSettings(structure.get(), 2, 8);
  const std::pair<const char*, const char*> captions[] = {{"ID__N_UserStr8", "ID Елемент от структура"},
                                                          {"ID__N_GroupUS8", "ID Група"},
                                                          {"N_GroupUS8", "Група"},
                                                          {"P30", "ID Склад"},
                                                          {"P30Name", "Склад"},
                                                          {"P31", "Цена"}};
  for (const auto& [name, caption] : captions)
    EXPECT_EQ(fd(*structure, name).displayLabel(), QString::fromUtf8(caption)) << name;
  // A history keeps the number format of the description, while ApplyUSFieldSettings clears it.
  EXPECT_EQ(fd(*structure, "P31").displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(visibleNames(*structure).size(), 6);
}

// Each standard nomenclature's history preset is exported under its own name
// and does exactly what history class 0 runs for that nomenclature's number.
TEST_P(NomFieldsSettingsDb, HistoryPresetsOfStandardNomenclaturesAreTheClassZeroRows)
{
  struct Case {
    const char* name;
    int number;
    std::vector<const char*> columns;
    const char* shownColumn; // a history column the preset captions
    const char* caption;
  };
  // Each row gives the name of an exported preset and the number under which class 0 must run the
  // same thing. The columns are a selection, enough to include one whose caption is known.
  const Case cases[] = {
      {"ApplyStokiHronFieldSettings", 1, {"ID__N_Stoki", "N_GroupS", "N_Measure", "Kind", "FlagTO", "Name", "KindName"},
       "ID__N_Stoki", "ID Стока"},
      {"ApplyContrHronFieldSettings", 4, {"ID__N_Contr", "N_GroupC", "N_CITY", "N_SpecOb", "Prices_Type", "RegZDDS", "Name"},
       "Prices_Type", "Тип ценова листа"},
      {"ApplyObektiHronFieldSettings", 6, {"ID__N_Obekti", "N_GroupO", "N_CITY", "RegZDDS", "Name"}, "ID__N_Obekti",
       "ID Обект"},
      {"ApplyTemplateHronFieldSettings", 7, {"ID__N_Template", "N_GroupT", "Name"}, "ID__N_Template", "ID Шаблон"},
      {"ApplyPeopleHronFieldSettings", 8, {"ID__N_People", "N_GroupP", "N_CITY_BirthPlace", "N_CITY_Domicile", "FlagEGN", "Sex"},
       "N_CITY_Domicile", "Местожителство"},
      {"ApplyPayKindHronFieldSettings", 24, {"ID__N_PayKind", "Name", "FB", "Other"}, "ID__N_PayKind",
       "ID Видове плащане"},
      {"ApplyAnalitHronFieldSettings", 35, {"ID__N_Analit", "N_GroupA", "Name"}, "ID__N_Analit", "ID Аналитичност"},
      {"ApplySPlanHronFieldSettings", 36, {"ID__N_SPlan", "N_GroupSP", "N_SPNomType", "SPlan_AllocateNodes_2"},
       "SPlan_AllocateNodes_2", "Втора аналитичност"},
      {"ApplyAParkHronFieldSettings", 50, {"ID__N_APark", "N_GroupAP", "N_APMarka", "N_APFuel"}, "N_APMarka", "Марка"},
      {"ApplyDAHronFieldSettings", 183, {"ID__N_DA", "N_GroupDA", "N_Contr"}, "N_Contr", "Доставчик"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList columns;
    for (const char* column : c.columns)
      columns << QString::fromUtf8(column);
    // The export as another library finds it: by its (C++) symbol name.
    const std::string symbol = "_Z" + std::to_string(std::strlen(c.name)) + c.name + "P7DataSet";
    // RTLD_DEFAULT searches the libraries already loaded into the process. The symbol does not
    // encode the return type, so the cast has to state it correctly.
    auto* preset = reinterpret_cast<void (*)(DataSet*)>(dlsym(RTLD_DEFAULT, symbol.c_str()));
    ASSERT_NE(preset, nullptr) << symbol << " is not exported";
    auto byExport = dataSetOf(columns);
    preset(byExport.get());
    // A second set with the same columns is needed, because the presets change the fields in place
    // and the two results are compared.
    auto byClass = dataSetOf(columns);
    ApplyHronFieldSettings(byClass.get(), 0, c.number);

    // The fixed caption is checked first; two presets that both did nothing would otherwise
    // compare as equal.
    EXPECT_EQ(fd(*byExport, c.shownColumn).displayLabel(), QString::fromUtf8(c.caption));
    EXPECT_TRUE(fd(*byExport, c.shownColumn).visible);
    EXPECT_EQ(byExport->fieldNames(), byClass->fieldNames());
    EXPECT_EQ(visibleNames(*byExport), visibleNames(*byClass));
    for (const QString& column : columns) {
      const Field& a = *byExport->fieldByName(column);
      const Field& b = *byClass->fieldByName(column);
      EXPECT_EQ(a.displayLabel(), b.displayLabel()) << column.toStdString();
      EXPECT_EQ(a.displayWidth(), b.displayWidth()) << column.toStdString();
      EXPECT_EQ(a.displayFormat, b.displayFormat) << column.toStdString();
    }
  }
}

TEST_P(NomFieldsSettingsDb, HistoryOfDetailsAndUserNomenclaturesReadTheirDescriptions)
{
  sql(QStringLiteral("INSERT INTO Zorv_Tables (ID, TableName) VALUES (1, 'D_SPartida')"));
  sql(QStringLiteral("INSERT INTO \"Zorv_TableAddFields\" (\"ID\", \"ID__Zorv_Tables\", \"Name\", \"FieldType\", "
                     "\"Format\", \"Invisible\") VALUES (3, 1, 'Срок', 1, '', 0)"));
  // The history of the batches combines fixed captions with the additional field read from the
  // tables. PartidaID remains visible here, whereas the view preset hid it when asked to; the
  // service ID is hidden in both.
  auto batches = dataSetOf({"ID", "HronOperation", "PartidenNo", "UFD_SPartida3", "PartidaID", "D_SPartidaIDForAddFields"});
  ApplyHronFieldSettings(batches.get(), 100, 10);
  EXPECT_EQ(visibleNames(*batches), (QStringList{"PartidenNo", "UFD_SPartida3", "PartidaID"}))
      << "the batches' IDs stay visible in a history";
  EXPECT_EQ(fd(*batches, "PartidenNo").displayLabel(), QStringLiteral("Сериен/партиден номер"));
  EXPECT_EQ(fd(*batches, "UFD_SPartida3").displayLabel(), QStringLiteral("Срок"));

  sql(QStringLiteral("INSERT INTO \"D_UN_Desc\" (\"ID\", \"Type\", \"Name\", \"Accuracy\") VALUES (5, 1, 'Тегло', '0.0')"));
  // Other has no description and no caption, yet it has to be visible at the end like the
  // remaining three.
  auto userNom = dataSetOf({"ID__N_UserNom3", "N_GroupUN3", "Other"}, {{"P5", FieldType::Float}});
  ApplyHronFieldSettings(userNom.get(), 1, 3);
  EXPECT_EQ(fd(*userNom, "P5").displayFormat, QStringLiteral("0.0"));
  EXPECT_EQ(fd(*userNom, "ID__N_UserNom3").displayLabel(), QStringLiteral("ID Елемент от номенклатура"));
  EXPECT_EQ(fd(*userNom, "N_GroupUN3").displayLabel(), QStringLiteral("Група"));
  EXPECT_EQ(visibleNames(*userNom).size(), 4) << "every field shown again";
}

TEST_P(NomFieldsSettingsDb, ContractAdditionalFieldsAndExtraPayments)
{
  // Type 7 is a reference, so field 5 has the columns DogUF5 and DogUF5Name. Field 6 is marked
  // invisible but must still receive its format.
  sql(QStringLiteral("INSERT INTO \"HR_Dog_AddFields\" (\"ID\", \"Name\", \"ID__Zorv_FieldTypes\", \"Format\", "
                     "\"Invisible\") VALUES (5, 'Отдел', 7, '', 0), (6, 'Ставка', 2, '0.000', 1)"));
  // Payment type 4 has ShowInSpr 0, so the preset must skip it and leave EPPayment4 with its own
  // name.
  sql(QStringLiteral("INSERT INTO \"HR_Dog_ExtraPaymentType\" (\"ID\", \"Name\", \"ShowInSpr\") VALUES "
                     "(3, 'Премия', 1), (4, 'Скрита', 0)"));
  auto ds = dataSetOf({"DogUF5", "DogUF5Name", "DogIDForAddFields", "DogNumber", "DogID", "EPNote3", "EPPayment4",
                       "EPID__HR_Dog"},
                      {{"DogUF6", FieldType::Float}, {"EPPayment3", FieldType::Float}});
  // Both presets run on one data set before anything is checked, so the second must not undo what
  // the first has set.
  ApplyHRDogViewFieldSettings(ds.get(), QStringLiteral("Договор - "));
  ApplyHRExtraPaymentForSprFieldSettings(ds.get(), QStringLiteral("Доп. - "));
  EXPECT_EQ(fd(*ds, "DogUF5").displayLabel(), QStringLiteral("Договор - Отдел - ID"));
  EXPECT_FALSE(fd(*ds, "DogUF5").visible);
  EXPECT_EQ(fd(*ds, "DogUF5Name").displayLabel(), QStringLiteral("Договор - Отдел"));
  EXPECT_TRUE(fd(*ds, "DogUF5Name").visible);
  EXPECT_EQ(fd(*ds, "DogUF6").displayFormat, QStringLiteral("0.000"));
  EXPECT_FALSE(fd(*ds, "DogUF6").visible);
  EXPECT_FALSE(fd(*ds, "DogIDForAddFields").visible);
  EXPECT_FALSE(fd(*ds, "DogID").visible);
  EXPECT_EQ(fd(*ds, "EPPayment3").displayLabel(), QStringLiteral("Доп. - Сума(Премия)"));
  EXPECT_EQ(fd(*ds, "EPPayment3").displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(fd(*ds, "EPNote3").displayLabel(), QStringLiteral("Доп. - Забележка(Премия)"));
  EXPECT_EQ(fd(*ds, "EPPayment4").displayLabel(), QStringLiteral("EPPayment4"));
  EXPECT_FALSE(fd(*ds, "EPID__HR_Dog").visible);

  // A database error reaches the caller; a nil data set runs no query.
  sql(QStringLiteral("DROP TABLE \"HR_Dog_AddFields\""));
  ApplyHRDogViewAddFieldsFieldSettings(nullptr, QString());
  EXPECT_THROW(ApplyHRDogViewAddFieldsFieldSettings(ds.get(), QString()), EQorException);
  ClearPendingDbErrors(db_);
}

TEST_P(NomFieldsSettingsDb, FeeViewsReadTheirOwnAdditionalFields)
{
  // One row for each document type. The first preset must take only type 1 and the second only
  // type 2, so hDogUF2 and HonUF1 keep their names although rows 2 and 1 exist.
  sql(QStringLiteral("INSERT INTO \"Hon_AddFields\" (\"ID\", \"DocType\", \"Name\", \"ID__Zorv_FieldTypes\", "
                     "\"Format\", \"Invisible\") VALUES (1, 1, 'Договорно', 1, '', 0), (2, 2, 'Хонорарно', 1, '', 0)"));
  auto ds = dataSetOf({"hDogUF1", "hDogUF2", "HonUF1", "HonUF2", "hDogID", "HonID", "hDogIDForAddFields"});
  ApplyHonDogViewFieldSettings(ds.get(), QStringLiteral("Договор - "));
  ApplyHonHonViewFieldSettings(ds.get(), QStringLiteral("Хонорар - "));
  EXPECT_EQ(fd(*ds, "hDogUF1").displayLabel(), QStringLiteral("Договор - Договорно"));
  EXPECT_EQ(fd(*ds, "hDogUF2").displayLabel(), QStringLiteral("hDogUF2"));
  EXPECT_EQ(fd(*ds, "HonUF2").displayLabel(), QStringLiteral("Хонорар - Хонорарно"));
  EXPECT_EQ(fd(*ds, "HonUF1").displayLabel(), QStringLiteral("HonUF1"));
  EXPECT_FALSE(fd(*ds, "hDogID").visible);
  EXPECT_FALSE(fd(*ds, "HonID").visible);
  EXPECT_FALSE(fd(*ds, "hDogIDForAddFields").visible);
}

TEST_P(NomFieldsSettingsDb, PayrollSheetDaysDefinitionsAndAccuracies)
{
  // Absent has no column in the data set and must leave no trace in the accuracies. Dept is a
  // reference, so its entry goes under Name_Dept.
  sql(QStringLiteral("INSERT INTO \"Wemb_FieldDefs\" (\"ID\", \"Name\", \"DisplayLabel\", \"ID__Wemb_FieldTypes\", "
                     "\"Accuracy\") VALUES (1, 'Bonus', 'Бонус', 2, 0.001), (2, 'Dept', 'Отдел', 5, 1), "
                     "(3, 'Plain', 'Обикновено', 1, 0.01), (4, 'Absent', 'Няма', 2, 0.01)"));
  sql(QStringLiteral("INSERT INTO \"People_BankTypes\" (\"ID\", \"Name\") VALUES (2, 'Заплата')"));
  auto ds = dataSetOf({"PayRollName", "ID", "Day1", "Day31", "Days", "day5", "Name_Dept", "Dept", "PeopleBank2",
                       "PeopleName"},
                      {{"Bonus", FieldType::Float},
                       {"Plain", FieldType::Float},
                       {"WembBaseF1", FieldType::Integer},
                       {"WembBaseF2", FieldType::Integer},
                       {"WembBaseF5", FieldType::Integer},
                       {"WembBaseF6", FieldType::Integer}});
  // The old entry must disappear: the preset replaces the content of the list and does not append
  // to it.
  QStringList accuracies = {QStringLiteral("old=1")};
  const Field::GetTextHandler dayText = [](Field&, QString& text, bool) { text = QStringLiteral("ден"); };
  ApplyPayRollFieldSettings(ds.get(), &accuracies, dayText);
  EXPECT_EQ(fd(*ds, "Day1").displayLabel(), QStringLiteral("Ден 1"));
  EXPECT_EQ(fd(*ds, "Day31").displayLabel(), QStringLiteral("Ден 31"));
  // Both columns have an accuracy, but only Bonus, of type 2, turns it into a format, 0.001
  // becoming 0.000. Plain, of type 1, gets no format and is still listed with 0.01.
  EXPECT_EQ(fd(*ds, "Bonus").displayFormat, QStringLiteral("0.000"));
  EXPECT_EQ(fd(*ds, "Plain").displayFormat, QString());
  EXPECT_EQ(fd(*ds, "Name_Dept").displayLabel(), QStringLiteral("Отдел"));
  EXPECT_EQ(fd(*ds, "Dept").displayLabel(), QStringLiteral("ID Отдел"));
  EXPECT_FALSE(fd(*ds, "Dept").visible);
  EXPECT_FALSE(fd(*ds, "ID").visible);
  EXPECT_EQ(accuracies, (QStringList{"Bonus=0.001", "Name_Dept=1", "Plain=0.01"}));
  // The text handler goes to fields whose name starts with Day, so Days gets it as well as Day1.
  EXPECT_TRUE(bool(fd(*ds, "Days").onGetText));
  EXPECT_TRUE(bool(fd(*ds, "Day1").onGetText));
  EXPECT_FALSE(bool(fd(*ds, "day5").onGetText)) << "the prefix is compared case-sensitively";
  EXPECT_EQ(fd(*ds, "PeopleBank2").displayLabel(), QStringLiteral("Лице - Заплата - Банка"));
  EXPECT_EQ(fd(*ds, "PeopleName").displayLabel(), QStringLiteral("Лице - Пълно име"));

  // The length-of-service bases must be there: the error names the missing one.
  auto missing = dataSetOf({"Day1", "WembBaseF1", "WembBaseF2", "WembBaseF6"});
  try {
    // The accuracy list may be null; the error expected here comes from the missing field.
    ApplyPayRollFieldSettings(missing.get(), nullptr, dayText);
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("WembBaseF5"))) << e.message().toStdString();
  }
  EXPECT_FALSE(bool(fd(*missing, "Day1").onGetText)) << "the steps after the error do not run";
  QStringList untouched = {QStringLiteral("x=1")};
  // With no data set the list must not even be emptied, although a normal run discards the old
  // entries.
  ApplyPayRollFieldSettings(nullptr, &untouched, dayText);
  EXPECT_EQ(untouched.size(), 1);
}

TEST_P(NomFieldsSettingsDb, YearlyRecalculationHidesForYearAfterThePeopleView)
{
  auto ds = dataSetOf({"ForYear", "PeopleName", "Other"}, {{"OblagaemDohod", FieldType::Float}});
  ApplyWembYearlyRecalcFieldSettings(ds.get());
  // ForYear is hidden but still captioned, and Other, which the preset does not know, is hidden
  // too.
  EXPECT_EQ(visibleNames(*ds), (QStringList{"OblagaemDohod", "PeopleName"}));
  EXPECT_EQ(fd(*ds, "ForYear").displayLabel(), QStringLiteral("За година"));
  EXPECT_EQ(fd(*ds, "OblagaemDohod").displayFormat, QStringLiteral("0.00"));
}

TEST_P(NomFieldsSettingsDb, DocumentViewsAndFixedAssets)
{
  // View 3 is complete, view 4 has a different root element and view 5 an empty description. The
  // elements inside the root are named after the fields; Nowhere matches none and must be passed
  // over.
  sql(QStringLiteral("INSERT INTO \"N_DocView\" (\"ID\", \"Name\", \"Description\") VALUES (?, ?, ?), (?, ?, ?), "
                     "(?, ?, ?)"),
      {3, QStringLiteral("Изглед"),
       QStringLiteral("<DocView><Amount DisplayLabel=\"Сума\"/><Rate DisplayLabel=\"Курс\" DisplayFormat=\"0.0000\"/>"
                      "<When DisplayLabel=\"Кога\" DisplayFormat=\"dd\"/><Wide DisplayLabel=\"Широко\"/>"
                      "<Narrow/><Nowhere DisplayLabel=\"Няма\"/></DocView>"),
       4, QStringLiteral("Друг"), QStringLiteral("<Other><Amount DisplayLabel=\"Не\"/></Other>"), 5,
       QStringLiteral("Празен"), QString()});
  // Builds a fresh set for each view, with widths on both sides of 100 and a date format already
  // in place, so that capping and clearing can be seen.
  const auto make = [] {
    auto ds = dataSetOf({"Wide", "Narrow"}, {{"Amount", FieldType::Float},
                                             {"Rate", FieldType::Float},
                                             {"When", FieldType::DateTime}});
    ds->fieldByName(QStringLiteral("Wide"))->setDisplayWidth(150);
    ds->fieldByName(QStringLiteral("Narrow"))->setDisplayWidth(40);
    ds->fieldByName(QStringLiteral("When"))->displayFormat = QStringLiteral("yyyy");
    return ds;
  };
  auto ds = make();
  ApplyDocViewFieldSettings(ds.get(), 3, QStringLiteral("Д - "), QString());
  // Amount has no format in the description, so a number falls back to 0.00, while Rate keeps its
  // own 0.0000.
  EXPECT_EQ(fd(*ds, "Amount").displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(fd(*ds, "Amount").displayLabel(), QStringLiteral("Д - Сума"));
  EXPECT_EQ(fd(*ds, "Rate").displayFormat, QStringLiteral("0.0000"));
  // The date column ends without a format: both the earlier yyyy and the dd of the description are
  // dropped.
  EXPECT_EQ(fd(*ds, "When").displayFormat, QString());
  // Width 150 is cut to 100, while 40 is below the limit and stays.
  EXPECT_EQ(fd(*ds, "Wide").displayWidth(), 100);
  EXPECT_EQ(fd(*ds, "Narrow").displayWidth(), 40);
  EXPECT_EQ(fd(*ds, "Narrow").displayLabel(), QStringLiteral("Narrow")) << "no DisplayLabel: an empty label";
  // A wrong root, an empty description and a missing row, in this order. None of them may raise an
  // error or change a caption.
  for (const int view : {4, 5, 6}) {
    auto same = make();
    ApplyDocViewFieldSettings(same.get(), view, QString(), QString());
    EXPECT_EQ(fd(*same, "Amount").displayLabel(), QStringLiteral("Amount")) << view;
  }
  // From here on a query on the table fails, so the two calls with view 0 pass only if they do not
  // read it. View 3 does read it and must throw.
  sql(QStringLiteral("DROP TABLE \"N_DocView\""));
  ApplyDocViewFieldSettings(ds.get(), 0, QString(), QString());
  auto processes = dataSetOf({"CreationTime", "Foreign"});
  ApplyProcActiveFieldSettings(processes.get(), 0);
  EXPECT_EQ(visibleNames(*processes), QStringList{"CreationTime"});
  EXPECT_THROW(ApplyDocViewFieldSettings(ds.get(), 3, QString(), QString()), EQorException);
  // The test goes on to use the same connection, so the error just forced is cleared before the
  // next insert.
  ClearPendingDbErrors(db_);

  nomenclature(183, "N_DA");
  auto assets = dataSetOf({"DAName", "DAName_2", "DAID_2", "N_DAIDForAddFields_2"});
  // The suffix limits the preset to the columns that carry it. DAName_2 is captioned and DAID_2
  // hidden, while DAName, without the suffix, keeps its own name and stays visible.
  ApplyDAViewFieldSettings(assets.get(), QStringLiteral("ДА - "), QStringLiteral("_2"));
  EXPECT_EQ(fd(*assets, "DAName_2").displayLabel(), QStringLiteral("ДА - Наименование"));
  EXPECT_EQ(fd(*assets, "DAName").displayLabel(), QStringLiteral("DAName"));
  EXPECT_EQ(visibleNames(*assets), (QStringList{"DAName", "DAName_2"}));
}

TEST_P(NomFieldsSettingsDb, FieldsSettingsDocumentReachesThePresetsByKind)
{
  sql(QStringLiteral("INSERT INTO \"N_DocView\" (\"ID\", \"Name\", \"Description\") VALUES (7, 'Изглед', ?)"),
      {QStringLiteral("<DocView><DocCol DisplayLabel=\"Колона\"/></DocView>")});
  auto ds = dataSetOf({"StokName", "StokID", "DogNumber", "DocCol"});
  // The three entries lead to the goods view, the contract view and the document view, the last
  // with SubKind as the ID of the view. All run on the same data set, so each has to leave the
  // others' columns as they are. The first two captions get their prefix although the document
  // gives none.
  SetDataSetFields(ds.get(), QStringLiteral("<FieldsSettings><Auto><Auto1 Kind=\"1\"/><Auto2 Kind=\"10\"/>"
                                            "<Auto3 Kind=\"20\" SubKind=\"7\"/></Auto></FieldsSettings>"));
  EXPECT_EQ(fd(*ds, "StokName").displayLabel(), QStringLiteral("Стоки - Наименование"));
  EXPECT_FALSE(fd(*ds, "StokID").visible);
  EXPECT_EQ(fd(*ds, "DogNumber").displayLabel(), QStringLiteral("Договор - Номер"));
  EXPECT_EQ(fd(*ds, "DocCol").displayLabel(), QStringLiteral("Колона"));
  // Guards the table of kinds: an entry added without a preset fails here, except for the
  // procedure kind, which must have none.
  for (const TFieldsSettingsKind& kind : FieldsSettingsKinds())
    EXPECT_EQ(bool(kind.Preset), kind.Kind != FieldsSettingsProcedureKind) << kind.Kind;
}

} // namespace NomFieldsSettingsDbTest
