// The handlers of a column or edit holding a nomenclature element, on SQLite
// and on PostgreSQL (cases skip when HARVANE_TEST_PGSQL is unset), with the
// element choosers of the test libraries.
#include "NomFieldsSettingsChoiceU.h"

#include "DataSource.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "NomHostLayer.h"
#include "SqlDataSet.h"
#include "QorDBEditU.h"
#include "QorDBGrid.h"
#include "QorDBGridChoicesU.h"
#include "QorEditU.h"
#include "SqlErrors.h"
#include "TestDatabase.h"
#include "TestLibBinding.h"

#include <gtest/gtest.h>

#include <QSqlError>

#include <memory>

namespace NomFieldsSettingsChoiceTest {

// Elements of user nomenclature 5 (Wexmor's chooser) and of the standard
// nomenclature 8 over N_People (Femrad's chooser); the host procedure
// "TestSelElements" lists those of the nomenclature its parameters 1 and 2 name.
class NomFieldsChoice : public TestLibBinding, public ::testing::WithParamInterface<const char*> {
protected:
  // Base setup comes first, then the connection, then the tables. A skip or a failed assertion
  // returns from here at once; GoogleTest then leaves out the test body but still runs TearDown,
  // which must therefore cope with a connection that was not added.
  void SetUp() override
  {
    TestLibBinding::SetUp();
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("nomchoice"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    for (const char* table : {"N_StandartNom", "N_UserNom5", "N_People", "TestDocs"})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    // PostgreSQL folds unquoted names to lower case, so the pass above drops n_usernom5 and this
    // one the mixed-case "N_UserNom5". Without it a table left by an earlier run could still be
    // there when the create step comes.
    for (const char* table : {"N_UserNom5", "N_People"})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteSqlIdentifier(db_, QLatin1String(table))));
    ConfigureConnection(db_);
    CreateHostTables(db_);
    PackAdoConnection = db_;
    // Both element tables get the same three rows, so in either nomenclature key 1 reads Първи, 2
    // Втори and 3 Трети.
    for (const char* table : {"N_UserNom5", "N_People"}) {
      CreateNomElementTable(db_, QLatin1String(table));
      RunSql(db_, QStringLiteral("INSERT INTO %1 (\"ID\", \"Name\") VALUES (1, 'Първи'), (2, 'Втори'), (3, 'Трети')")
                      .arg(QuotedNomTableName(db_, QLatin1String(table))));
    }
    RunSql(db_, QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (8, 'Лица', 'N_People')"));
    RunSql(db_, QStringLiteral("CREATE TABLE TestDocs (ID INTEGER PRIMARY KEY, ElemID INTEGER, ElemIDName VARCHAR(50))"));
    // The stored name is старо although element 3 is called Трети. The mismatch shows whether a
    // handler wrote the name column or left it alone.
    RunSql(db_, QStringLiteral("INSERT INTO TestDocs (ID, ElemID, ElemIDName) VALUES (1, 3, 'старо')"));
    // The procedure looks only at the first value it receives: 1 selects N_UserNom5 and anything
    // else N_People. Each test's choice set must therefore carry the kind in that place.
    RegisterRowsProcedure(QStringLiteral("TestSelElements"), [](const QSqlDatabase& db, const QVariantList& p) {
      const QString table = p.value(0).toInt() == 1 ? QStringLiteral("N_UserNom5") : QStringLiteral("N_People");
      return TRowsProcedureQuery{QStringLiteral("SELECT \"ID\" AS ID, \"Name\" AS Name FROM %1 ORDER BY \"ID\"")
                                     .arg(QuotedNomTableName(db, table)),
                                 {}};
    });
    for (const char* lib : {"Wexmor", "Femrad"}) {
      hold(QString::fromLatin1(lib));
      clearCalls(QString::fromLatin1(lib));
    }
    // The message text is a global, so it is emptied here; the tests that compare it would
    // otherwise see what an earlier test left.
    QuietProcessingMessage.clear();
  }
  // Also runs after a skipped SetUp, hence the validity check. The member handle is replaced by an
  // empty one before removeDatabase, because Qt complains about a connection that is removed while
  // a QSqlDatabase copy still refers to it.
  void TearDown() override
  {
    if (db_.isValid()) {
      ClearPendingDbErrors(db_);
      db_.close();
    }
    TestLibBinding::TearDown();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("nomchoice"));
  }
  // Tells the test library what its next chooser should answer: whether an element was picked, and
  // which ID. The library must already be loaded, which SetUp sees to with hold. A failed
  // assertion here leaves only this helper, and the test body goes on.
  static void scriptChoice(const char* library, bool result, int id)
  {
    using Script = void(bool, int, const QList<int>&);
    // The function is found by name, so the compiler cannot check the cast; the Script type has to
    // match the signature the library exports.
    auto* script = reinterpret_cast<Script*>(FindLoadedDllFunction(QString::fromLatin1(library), "ScriptChoice"));
    ASSERT_NE(script, nullptr) << library;
    script(result, id, {});
  }
  // The choice data set: return value, kind, number, three more and, when
  // given, the group filter at position 6.
  std::unique_ptr<TQorStoredProcDataSet> choiceSet(int kind, int number, int count = 6,
                                                   const QVariant& group = QVariant())
  {
    auto ds = std::make_unique<TQorStoredProcDataSet>(db_);
    ds->procedureName = QStringLiteral("TestSelElements");
    AddParameter_DefReturnValue(ds->parameters);
    // Position 0 is the return value, so entry i - 1 of this list becomes parameter i. With count
    // 6 the positions are 0 to 5 and the group is left out; choiceSet(1, 5, 7, 4) gives 1, 5, 0,
    // 0, 12, 4 at positions 1 to 6.
    const QVariantList values = {kind, number, 0, 0, 12, group};
    for (int i = 1; i < count; ++i)
      AddParameter(ds->parameters, QStringLiteral("@P%1").arg(i), QMetaType::Int, values.value(i - 1),
                   TParameterDirection::Input, 0);
    return ds;
  }
  // A one-row target table: ElemID (the key), Elem (the display), ElemIDName.
  static std::unique_ptr<MemDataSet> memTarget(const QVariant& key, bool nameReadOnly = false)
  {
    auto t = std::make_unique<MemDataSet>();
    t->addField(QStringLiteral("ElemID"), FieldType::Integer);
    t->addField(QStringLiteral("Elem"), FieldType::WideString, 50);
    t->addField(QStringLiteral("ElemIDName"), FieldType::WideString, 50);
    t->open();
    t->append();
    t->fieldByName(QStringLiteral("ElemID"))->setValue(key);
    t->fieldByName(QStringLiteral("Elem"))->setValue(QStringLiteral("старо"));
    t->fieldByName(QStringLiteral("ElemIDName"))->setValue(QStringLiteral("старо"));
    t->post();
    // The flag is set after the post, so the row already holds its old name when the column
    // becomes read-only.
    t->fieldByName(QStringLiteral("ElemIDName"))->readOnly = nameReadOnly;
    return t;
  }
  // Reads the single TestDocs row, whose key is 3. This target has no Elem column, so its display
  // goes through ElemIDName.
  std::unique_ptr<SqlDataSet> sqlTarget()
  {
    auto t = std::make_unique<SqlDataSet>(db_);
    t->commandText = QStringLiteral("SELECT ID, ElemID, ElemIDName FROM TestDocs");
    t->open();
    return t;
  }
  static QString text(const DataSet& ds, const char* field)
  {
    return ds.fieldByName(QString::fromLatin1(field))->asString();
  }

  QSqlDatabase db_;
  // A fixture member outlives the locals of a test body, so the handlers are still there while the
  // grids and edits they were attached to are destroyed.
  TAddNomFieldsQorChoice handlers_;
};

// Each test runs once per name. The bodies do not ask which database they are on, so one set of
// expectations has to hold for both.
INSTANTIATE_TEST_SUITE_P(Backends, NomFieldsChoice, ::testing::Values("SQLite", "PostgreSQL"));

// A grid over the target with a column choice serving Elem.
struct GridHolder {
  // The window is the grid's Qt parent and deletes it, so the grid pointer below is not deleted by
  // hand.
  QWidget window;
  DataSource source;
  TQorDBGrid* grid;
  TQorChoiceItem* item;
  // Both data sets are borrowed and must outlive the holder; the tests declare them first for
  // that. KeyField and DisplayField name columns of the target, while ID and Name are columns of
  // the choice list, so a pick copies ID to the first and Name to the second.
  GridHolder(DataSet* target, DataSet* choice, const QString& keyField, const QString& displayField)
  {
    source.setDataSet(target);
    grid = new TQorDBGrid(&window);
    grid->SetDataSource(&source);
    item = QorDBGridChoices(grid)->AddChoice();
    item->ChoiceDataSet = choice;
    item->KeyField = keyField;
    item->DisplayField = displayField;
    item->ChoiceKeyField = QStringLiteral("ID");
    item->ChoiceDisplayField = QStringLiteral("Name");
  }
};

TEST_P(NomFieldsChoice, ControlButtonPassesTheGroupFilterAndStartsAtTheCurrentKey)
{
  // The count includes the return value, so 7 is needed for the group to be passed at all. The
  // expected call holds the starting key, with 0 for a null key, then the filter if there is one,
  // then the nomenclature's number.
  struct Case {
    int count;
    QVariant group, key;
    const char* call;
  };
  // Key 3 with group 12 gives "3 GroupFilterID=12", while a group of 0 or null leaves the filter
  // part empty, just as a missing parameter does.
  const Case cases[] = {
      {6, QVariant(), QVariant(), "OneChoiceUserNom 0 \rUserNomID=5"}, // position 5 holds 12: no filter
      {7, 12, 3, "OneChoiceUserNom 3 GroupFilterID=12\rUserNomID=5"},
      {7, 0, 2, "OneChoiceUserNom 2 \rUserNomID=5"},
      {7, QVariant(), 1, "OneChoiceUserNom 1 \rUserNomID=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    clearCalls(QStringLiteral("Wexmor"));
    auto choice = choiceSet(1, 5, c.count, c.group);
    auto target = memTarget(c.key);
    GridHolder holder(target.get(), choice.get(), QStringLiteral("ElemID"), QStringLiteral("Elem"));
    handlers_.Attach(*holder.item);
    // The chooser answers 2 whatever key it starts from. In the third case the key is 2 already,
    // so there the new text in Elem is what proves that the pick was applied.
    scriptChoice("Wexmor", true, 2);
    ASSERT_TRUE(holder.item->DoCtrlBtnClick());
    EXPECT_EQ(calls(QStringLiteral("Wexmor")), QStringList{QString::fromUtf8(c.call)});
    EXPECT_EQ(target->fieldByName(QStringLiteral("ElemID"))->asInteger(), 2);
    EXPECT_EQ(text(*target, "Elem"), QStringLiteral("Втори"));
    // Elem in the memory table takes the name itself, so the column choice needs no display text
    // of its own.
    EXPECT_FALSE(holder.item->JoinValueSet);
    // The list was opened for the choice and labelled as the nomenclature's.
    EXPECT_TRUE(choice->active());
  }
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

// An SQL target keeps its stored name column as it is. The picked name is held by the column
// choice instead, in JoinDisplayValue, and JoinValueSet marks it as present.
TEST_P(NomFieldsChoice, GridOverAnSqlDataSetShowsTheNameInTheColumnChoice)
{
  auto choice = choiceSet(0, 8);
  auto target = sqlTarget();
  GridHolder holder(target.get(), choice.get(), QStringLiteral("ElemID"), QStringLiteral("ElemIDName"));
  handlers_.Attach(*holder.item);
  choice->open(); // an open list is requeried
  scriptChoice("Femrad", true, 1);
  ASSERT_TRUE(holder.item->DoCtrlBtnClick());
  EXPECT_EQ(calls(QStringLiteral("Femrad")).size(), 1);
  // The row's key 3 must reach the chooser as the starting element; the surrounding spaces keep a
  // longer number that contains a 3 from matching.
  EXPECT_TRUE(calls(QStringLiteral("Femrad")).value(0).contains(QStringLiteral(" 3 "))) << calls(QStringLiteral("Femrad")).value(0).toStdString();
  EXPECT_EQ(target->fieldByName(QStringLiteral("ElemID"))->asInteger(), 1);
  EXPECT_EQ(text(*target, "ElemIDName"), QStringLiteral("старо"));
  EXPECT_EQ(holder.item->JoinDisplayValue, QStringLiteral("Първи"));
  EXPECT_TRUE(holder.item->JoinValueSet);

  // Clearing empties the key and the column choice's text.
  handlers_.QorChoiceManualClear(*holder.item);
  EXPECT_TRUE(target->fieldByName(QStringLiteral("ElemID"))->isNull());
  EXPECT_TRUE(holder.item->JoinDisplayValue.isEmpty());
  EXPECT_EQ(text(*target, "ElemIDName"), QStringLiteral("старо"));
}

TEST_P(NomFieldsChoice, CancelAndAnUnknownElementChangeNothing)
{
  auto choice = choiceSet(1, 5);
  auto target = memTarget(3);
  GridHolder holder(target.get(), choice.get(), QStringLiteral("ElemID"), QStringLiteral("Elem"));
  handlers_.Attach(*holder.item);
  // A cancelled chooser answers false, and the 2 that comes with it must be ignored. The list is
  // not even opened.
  scriptChoice("Wexmor", false, 2);
  holder.item->DoCtrlBtnClick();
  EXPECT_FALSE(choice->active());
  // Key 99 is not among the rows 1 to 3, so the pick cannot be found in the list. The user gets a
  // message, and the target must end in browse state with its old key and name, not in a half-made
  // edit.
  scriptChoice("Wexmor", true, 99);
  holder.item->DoCtrlBtnClick();
  EXPECT_EQ(QuietProcessingMessage.trimmed(), QStringLiteral("Възникнала е грешка при избор на елемент!"));
  EXPECT_EQ(target->state(), DataSetState::Browse);
  EXPECT_EQ(target->fieldByName(QStringLiteral("ElemID"))->asInteger(), 3);
  EXPECT_EQ(text(*target, "Elem"), QStringLiteral("старо"));
}

TEST_P(NomFieldsChoice, PlainEditFillsOnlyAWritableNameColumnOfAMemoryTable)
{
  struct Case {
    bool mem, readOnly;
    const char* name;
  };
  // The name column changes in the first case only. The second blocks it by the read-only flag,
  // the third because the target is an SQL data set.
  const Case cases[] = {{true, false, "Трети"}, {true, true, "старо"}, {false, false, "старо"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mem << c.readOnly);
    auto choice = choiceSet(1, 5, 7, 4);
    auto mem = memTarget(1, c.readOnly);
    auto sql = sqlTarget();
    // Both targets are built on each pass and one is bound. Their keys differ, 1 in memory and 3
    // in TestDocs, which is why the expected starting key below depends on the case.
    DataSet* target = c.mem ? static_cast<DataSet*>(mem.get()) : sql.get();
    DataSource source(target);
    TQorEdit edit;
    edit.SetDataSource(&source, QStringLiteral("ElemID"));
    edit.QorEditChoiceObj().ChoiceDataSet = choice.get();
    edit.QorEditChoiceObj().ChoiceKeyField = QStringLiteral("ID");
    edit.QorEditChoiceObj().ChoiceDisplayField = QStringLiteral("Name");
    handlers_.Attach(edit);
    clearCalls(QStringLiteral("Wexmor"));
    scriptChoice("Wexmor", true, 3);
    edit.PushAction();
    EXPECT_EQ(calls(QStringLiteral("Wexmor")).value(0),
              QStringLiteral("OneChoiceUserNom %1 GroupFilterID=4\rUserNomID=5").arg(c.mem ? 1 : 3));
    EXPECT_EQ(edit.text(), QStringLiteral("Трети"));
    EXPECT_EQ(edit.KeyValue.toInt(), 3);
    EXPECT_EQ(target->fieldByName(QStringLiteral("ElemID"))->asInteger(), 3);
    EXPECT_EQ(text(*target, "ElemIDName"), QString::fromUtf8(c.name));

    // Clearing empties the edit, the key and the writable name column.
    handlers_.QorChoiceManualClear(edit.QorEditChoiceObj());
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_TRUE(edit.KeyValue.isNull());
    EXPECT_TRUE(target->fieldByName(QStringLiteral("ElemID"))->isNull());
    EXPECT_EQ(target->fieldByName(QStringLiteral("ElemIDName"))->isNull(), c.mem && !c.readOnly);
    // The edit is unbound while the source and the target still exist, since they are locals of
    // this pass.
    edit.SetDataSource(nullptr, QString());
  }
}

TEST_P(NomFieldsChoice, DataAwareEditTakesThePickedRowAndIgnoresItsButton)
{
  auto choice = choiceSet(1, 5);
  auto target = memTarget(1);
  DataSource source(target.get());
  TQorDBEdit edit;
  // The edit is bound to the display column Elem; the key goes to ElemID through KeyField below.
  edit.SetDataSource(&source, QStringLiteral("Elem"));
  TQorChoiceObj& obj = edit.QorChoiceObj();
  obj.ChoiceDataSet = choice.get();
  obj.KeyField = QStringLiteral("ElemID");
  obj.ChoiceKeyField = QStringLiteral("ID");
  obj.ChoiceDisplayField = QStringLiteral("Name");
  handlers_.Attach(edit);

  // The button of the edit itself changes nothing and asks no chooser.
  scriptChoice("Wexmor", true, 2);
  // Checked first, so that the next line does not call an unset handler.
  ASSERT_TRUE(edit.OnPushBtnClick);
  edit.OnPushBtnClick(edit);
  EXPECT_TRUE(calls(QStringLiteral("Wexmor")).isEmpty());
  EXPECT_EQ(target->fieldByName(QStringLiteral("ElemID"))->asInteger(), 1);

  // Filling the closed list opens it with the nomenclature's labels and keeps it open.
  bool stay = false;
  obj.ForFillInactiveChDataSet(obj, stay);
  EXPECT_TRUE(stay);
  ASSERT_TRUE(choice->active());
  EXPECT_FALSE(choice->fieldByName(QStringLiteral("ID"))->visible);

  // A pick takes the list's current row, whatever key and display are passed.
  ASSERT_TRUE(choice->locate(QStringLiteral("ID"), 2));
  // The handler is called directly here, so the test itself puts the row into edit state before
  // the fields are written.
  target->edit();
  // The list stands on row 2, while the arguments name key 3 and the text x. Key 2 and Втори in
  // the target show that the row wins.
  obj.OnManualUpdate(obj, 3, QStringLiteral("x"));
  EXPECT_EQ(target->fieldByName(QStringLiteral("ElemID"))->asInteger(), 2);
  EXPECT_EQ(text(*target, "Elem"), QStringLiteral("Втори"));
  obj.OnManualClear(obj);
  EXPECT_TRUE(target->fieldByName(QStringLiteral("ElemID"))->isNull());
  EXPECT_TRUE(target->fieldByName(QStringLiteral("Elem"))->isNull());
  edit.SetDataSource(nullptr, QString());
}

TEST_P(NomFieldsChoice, PlainEditAsItsOwnSenderOpensNothing)
{
  auto choice = choiceSet(1, 5);
  TQorEdit edit;
  edit.QorEditChoiceObj().ChoiceDataSet = choice.get();
  edit.QorEditChoiceObj().ChoiceKeyField = QStringLiteral("ID");
  handlers_.Attach(edit);
  bool stay = false;
  // With no choice object as sender, just the edit, the handler must leave both the flag and the
  // closed list alone. The call below passes the choice object, and then the same list opens and
  // stays open.
  edit.QorEditChoiceObj().ForFillInactiveChDataSet(nullptr, &edit, stay);
  EXPECT_FALSE(stay);
  EXPECT_FALSE(choice->active());
  edit.QorEditChoiceObj().ForFillInactiveChDataSet(&edit.QorEditChoiceObj(), &edit, stay);
  EXPECT_TRUE(stay);
  EXPECT_TRUE(choice->active());
  // A pick from the open list without a target sets the text and key.
  ASSERT_TRUE(choice->locate(QStringLiteral("ID"), 1));
  // Both values passed are null, so the text and the key can come only from row 1 of the list.
  edit.QorEditChoiceObj().OnManualUpdate(edit.QorEditChoiceObj(), QVariant(), QVariant());
  EXPECT_EQ(edit.text(), QStringLiteral("Първи"));
  EXPECT_EQ(edit.KeyValue.toInt(), 1);
}

} // namespace NomFieldsSettingsChoiceTest
