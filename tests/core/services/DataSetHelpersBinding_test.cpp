/*
 * Exercises helper functions that pass their work to libraries loaded from a folder: choosers,
 * grouping, filling from outer sources, element names and field descriptions. The test libraries
 * log what they receive, and calls() returns that log, so a test can check both the result and the
 * arguments that crossed the boundary. The helpers also read process-wide state: the two database
 * connections, the library folder, the fallback chooser and QuietProcessingMessage, where a failed
 * binding leaves its text. Tests that change the folder or the message do so just before the call
 * concerned.
 */
#include "GlobalUDataSet.h"
#include "HostLayerU.h"
#include "TestLibBinding.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The test libraries in the library folder and a packet database with the
// outer data sources' tables.
class HelpersBinding : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("binding_helpers"));
    // An in-memory SQLite database lives as long as its connection, so the tables belong to one
    // test. Both globals below get copies of this handle and therefore see the same tables.
    db.setDatabaseName(QStringLiteral(":memory:"));
    // A failed ASSERT here ends SetUp and gtest skips the test body, but TearDown still runs.
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE N_Vaziruv (ID INTEGER, Name VARCHAR(50))")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO N_Vaziruv VALUES (8, 'Справка осем')")));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Admin_Imports (ID INTEGER, Name VARCHAR(50))")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Admin_Imports VALUES (4, 'Заплати'), (5, 'Отпуски')")));
    PackAdoConnection = db;
    MainAdoConnection = db;
    for (const char* lib : {"Lindorm.dll", "Tarvesk.dll", "Gravik.dll", "Kelmond.dll", "Plenvar.dll", "QorUserStr.dll"})
      hold(QString::fromLatin1(lib));
  }
  void TearDown() override
  {
    TestLibBinding::TearDown();
    QSqlDatabase::database(QStringLiteral("binding_helpers")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("binding_helpers"));
  }
  // Builds an open set with one integer column and one posted row per value, in list order. The
  // list's length is thus the row count that the libraries log; an empty list gives an open set
  // without rows.
  static std::unique_ptr<MemDataSet> ids(const QList<int>& values)
  {
    auto ds = std::make_unique<MemDataSet>();
    ds->addField(QStringLiteral("ID"), FieldType::Integer);
    ds->open();
    for (int v : values) {
      ds->append();
      ds->field(0)->setAsInteger(v);
      ds->post();
    }
    return ds;
  }
};

TEST_F(HelpersBinding, NomenclatureServicesOfTheCommonModule)
{
  // The viewer frees a data set handed over with FreeDataSet=True.
  EXPECT_TRUE(ShowCommonNom(QStringLiteral("ReadOnly=True\nFreeDataSet=True"), QStringLiteral("Суми"), 312,
                            ids({1, 2}).release()));
  // Without FreeDataSet the caller remains the owner, so this set is lent with get() and used
  // again by the calls below.
  auto kept = ids({1, 2, 3});
  EXPECT_TRUE(ShowCommonNom(QStringLiteral("ReadOnly=True"), QStringLiteral("Суми"), 312, kept.get()));
  // The id goes in as the current element and comes out as the chosen one: 2 is logged, 3 is
  // returned.
  int id = 2;
  EXPECT_TRUE(CommonNomOneChoice(id, QString(), QStringLiteral("Избор"), 193, kept.get()));
  EXPECT_EQ(id, 3);
  DataSet* result = nullptr;
  auto other = ids({7});
  EXPECT_TRUE(ShowAssociateElements(kept.get(), other.get(), nullptr, nullptr, result));
  EXPECT_EQ(result, other.get());
  // The last number in the first three entries is the row count of the set passed, 2 for the
  // released one and 3 for kept. Line breaks in the options are logged as semicolons and null
  // pointers as nil.
  EXPECT_EQ(calls(QStringLiteral("Lindorm.dll")),
            (QStringList{QStringLiteral("ShowCommonNom ReadOnly=True;FreeDataSet=True|Суми|312|2"),
                         QStringLiteral("ShowCommonNom ReadOnly=True|Суми|312|3"),
                         QStringLiteral("OneChoiceCommonNom 2||Избор|193|3"),
                         QStringLiteral("ShowAssociateElements 3 1 nil nil")}));
  // False has two meanings, told apart by the message: here the chooser ran and returned no
  // choice, so the message stays empty, while the unknown procedure NoChooser below sets one.
  id = 0;
  EXPECT_FALSE(NomOneChoice("Tarvesk", "OneChoiceSpr", id, QStringLiteral("p")));
  id = 3;
  EXPECT_TRUE(NomOneChoice("Tarvesk", "OneChoiceSpr", id, QStringLiteral("p")));
  EXPECT_EQ(id, 8);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  EXPECT_FALSE(NomOneChoice("Tarvesk", "NoChooser", id, QString()));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открита процедурата \"NoChooser\" в модул \"Tarvesk\"!"));
  SetLibraryFolder(QStringLiteral("/nonexistent-folder"));
  // The text from the NoChooser call is still there and has to go before the next failure is
  // checked.
  QuietProcessingMessage.clear();
  id = 1;
  // Without the program's own chooser the binder reports the missing module.
  const TCommonNomFallback ownChooser = CommonNomFallback();
  // The fallback is shared by the whole process, so it is put back right after the call. The check
  // in between is an EXPECT, which doesn't leave the function and so can't skip the restore.
  SetCommonNomFallback({});
  EXPECT_FALSE(CommonNomOneChoice(id, QString(), QString(), 0, kept.get()));
  SetCommonNomFallback(ownChooser);
  // A failed choice leaves the caller's id as it was.
  EXPECT_EQ(id, 1);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"Lindorm.dll\"!"));
}

TEST_F(HelpersBinding, GroupTableGroupsTheNamedFieldsThroughGravik)
{
  MemDataSet source;
  source.addField(QStringLiteral("Name"), FieldType::WideString, 10);
  source.addField(QStringLiteral("Code"), FieldType::WideString, 10);
  source.open();
  // The codes b, a, b, b must come out as a with 1 and b with 3, sorted by code although b is met
  // first.
  for (const char* code : {"b", "a", "b", "b"}) {
    source.append();
    source.field(0)->setAsString(QStringLiteral("x"));
    source.field(1)->setAsString(QString::fromLatin1(code));
    source.post();
  }
  MemDataSet dest;
  dest.addField(QStringLiteral("Code"), FieldType::WideString, 10);
  dest.addField(QStringLiteral("Count"), FieldType::Integer);
  dest.open();
  clearCalls(QStringLiteral("Gravik.dll"));
  // Missing names no field of the source. The grouping still succeeds, and the log below shows
  // that the settings text went to the library whole, with that line included.
  GroupTable(&source, QStringLiteral("Code=Group By\nMissing=Sum"), &dest, nullptr);
  // Only Code reached the grouping, so it is the first field there.
  ASSERT_EQ(dest.recordCount(), 2);
  dest.first();
  EXPECT_EQ(dest.field(0)->asString(), QStringLiteral("a"));
  EXPECT_EQ(dest.field(1)->asInteger(), 1);
  dest.next();
  EXPECT_EQ(dest.field(0)->asString(), QStringLiteral("b"));
  EXPECT_EQ(dest.field(1)->asInteger(), 3);
  EXPECT_EQ(calls(QStringLiteral("Gravik.dll")),
            QStringList{QStringLiteral("FillDataSetByGroupSettings 4 <GroupBy OperationIdx=\"2\" "
                                       "DisplayName=\"Групиране\">Code=Group By\nMissing=Sum</GroupBy> nil")});
  EXPECT_EQ(source.recordCount(), 4) << "the source itself is not sorted or changed";
}

TEST_F(HelpersBinding, GroupTableWithoutGravikLeavesTheDestinationAndTellsWhy)
{
  auto source = ids({1, 2, 2});
  MemDataSet dest;
  dest.addField(QStringLiteral("ID"), FieldType::Integer);
  dest.open();
  SetLibraryFolder(QStringLiteral("/nonexistent-folder"));
  QuietProcessingMessage.clear();
  GroupTable(source.get(), QStringLiteral("ID=Group By"), &dest, nullptr);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"Gravik.dll\"!"));
  EXPECT_TRUE(dest.isEmpty());
  EXPECT_EQ(source->recordCount(), 3);
}

TEST_F(HelpersBinding, OuterSourcesFillAndChoose)
{
  MemDataSet report;
  // The second argument picks the route: kind 1 goes to Tarvesk with the ID and the parameters,
  // kind 2 to Kelmond with the ID, and kind 3 is refused. The one-entry logs below prove that the
  // refused call reached neither library.
  EXPECT_TRUE(OuterDataFillTableBySourceKindAndID(&report, 1, 3, QStringLiteral("От=1")));
  EXPECT_EQ(report.recordCount(), 2);
  report.first();
  EXPECT_EQ(report.field(0)->asInteger(), 31);
  MemDataSet imported;
  EXPECT_TRUE(OuterDataFillTableBySourceKindAndID(&imported, 2, 6, QStringLiteral("не се подава")));
  EXPECT_EQ(imported.recordCount(), 1);
  imported.first();
  EXPECT_EQ(imported.field(0)->asString(), QStringLiteral("ред 6"));
  EXPECT_FALSE(OuterDataFillTableBySourceKindAndID(&imported, 3, 6, QString()));
  EXPECT_EQ(calls(QStringLiteral("Tarvesk.dll")), QStringList{QStringLiteral("SprGetTableResult 3 От=1")});
  EXPECT_EQ(calls(QStringLiteral("Kelmond.dll")), QStringList{QStringLiteral("FillMemFromFile 6 []")});
  // Passed by reference: the text goes in as a parameter and is replaced by the one the library
  // returns.
  QString params = QStringLiteral("п");
  MemDataSet file;
  EXPECT_TRUE(FillMemTblFromFile(&file, 2, params));
  EXPECT_EQ(params, QStringLiteral("прочетен"));
  EXPECT_FALSE(FillMemTblFromFile(&file, 0, params));

  QString name;
  // The chooser turns 3 into 8, and the name matches the row with ID 8 that SetUp put in
  // N_Vaziruv.
  int id = 3;
  EXPECT_TRUE(OuterDataChoiceSourceIDBySourceKind(1, name, id));
  EXPECT_EQ(id, 8);
  EXPECT_EQ(name, QStringLiteral("Справка осем"));
  id = 0;
  name.clear();
  EXPECT_FALSE(OuterDataChoiceSourceIDBySourceKind(1, name, id));
  EXPECT_EQ(id, 0);
  // Kind 2 chooses among the two Admin_Imports rows, hence the final 2 in the logged call; 4
  // becomes 5 and the name comes out as that of row 5.
  id = 4;
  EXPECT_TRUE(OuterDataChoiceSourceIDBySourceKind(2, name, id));
  EXPECT_EQ(id, 5);
  EXPECT_EQ(name, QStringLiteral("Отпуски"));
  EXPECT_EQ(calls(QStringLiteral("Lindorm.dll")),
            QStringList{QStringLiteral("OneChoiceCommonNom 4||Избор на източник на данни|193|2")});
  EXPECT_FALSE(OuterDataChoiceSourceIDBySourceKind(5, name, id));
}

TEST_F(HelpersBinding, NamesOfNomenclatureElements)
{
  // Kind 0 is answered by this procedure and not by the library. It returns null for element 1 to
  // show that a null name becomes an empty string.
  RegisterStoredProcedure(QStringLiteral("ZorvGetStandartNomName"), [](const QSqlDatabase&, const QVariantList& p) {
    return QVariantList{p.value(0).toInt() == 1 ? QVariant() : QVariant(QStringLiteral("Стандартен %1").arg(p.value(0).toInt()))};
  });
  EXPECT_EQ(GetNomName(0, 5), QStringLiteral("Стандартен 5"));
  EXPECT_EQ(GetNomName(0, 1), QString());
  EXPECT_EQ(GetNomName(1, 9), QStringLiteral("Елемент 1/9"));
  EXPECT_EQ(GetNomName(2, 1), QStringLiteral("Първи елемент"));
  EXPECT_EQ(GetNomName(3, 1), QString());
  // Kinds 0 and 3 leave no trace here; just the calls for kinds 1 and 2 reached the library.
  EXPECT_EQ(calls(QStringLiteral("QorUserStr.dll")),
            (QStringList{QStringLiteral("GetNomName 1 9"), QStringLiteral("GetNomName 2 1")}));
}

TEST_F(HelpersBinding, FieldDescriptionWithPayrollCharacteristics)
{
  MemDataSet src;
  src.addField(QStringLiteral("Amount"), FieldType::Float);
  src.addField(QStringLiteral("Note"), FieldType::WideString, 30);
  src.open();
  // The last argument asks for the payroll characteristics, which are added as columns prefixed
  // with AddChar_. The result has one row per source field, so Amount and Note give two.
  auto t = GetDSetFieldsDescriptionInMemTable(&src, {}, 1);
  ASSERT_NE(t, nullptr);
  Field* group = t->findField(QStringLiteral("AddChar_Group"));
  Field* rate = t->findField(QStringLiteral("AddChar_Rate"));
  ASSERT_NE(group, nullptr);
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(t->findField(QStringLiteral("AddChar_FieldName")), nullptr);
  EXPECT_EQ(group->displayLabel(), QStringLiteral("Група"));
  EXPECT_EQ(group->size(), 30);
  EXPECT_EQ(rate->displayFormat, QStringLiteral("0.00"));
  ASSERT_EQ(t->recordCount(), 2);
  // The field pointers follow the cursor of t: on the first row they show the values for Amount,
  // and on the second they are null because Note has no characteristics.
  t->first();
  EXPECT_EQ(group->asString(), QStringLiteral("Основни"));
  EXPECT_DOUBLE_EQ(rate->asFloat(), 1.5);
  t->next();
  EXPECT_TRUE(group->isNull());
  EXPECT_TRUE(rate->isNull());
  // Kind 0 asks nothing of the payroll module.
  clearCalls(QStringLiteral("Plenvar.dll"));
  // With the default kind the description has its 7 own columns and no AddChar_ ones.
  EXPECT_EQ(GetDSetFieldsDescriptionInMemTable(&src)->fieldCount(), 7);
  EXPECT_TRUE(calls(QStringLiteral("Plenvar.dll")).isEmpty());
}

} // namespace
