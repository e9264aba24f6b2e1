/*
 * Builds a small user structure in the database and works the grid pane that edits its rows: group
 * rights, references, history and constraint messages. SetUp creates the tables, field
 * descriptions and rows, then resets replies and records kept in the Lindorm, Zelmora and Wexmor
 * modules, since these outlive a test. Rights must be scripted before pane() builds the pane,
 * which takes them up at once; RefreshData then loads the rows of one master. Outcomes are checked
 * in the data set, by SQL and in the calls the modules recorded.
 */
#include "DriftJoinStrHostLayer.h"
#include "DriftJoinStrU.h"
#include "DriftPanesFixture.h"
#include "NomHostLayer.h"

#include "DataSet.h"
#include "QorDBGrid.h"
#include "QorDBGridChoicesU.h"
#include "UStatusBarSec.h"

#include <QAction>

namespace DriftJoinStrTest {

using DriftPanesFixture::PaneHostTest;

// Finds a module's export by name and gives it the function type F. The cast is unchecked, so F
// must match the export's real signature.
template <typename F> F* exportOf(const char* library, const char* name)
{
  return reinterpret_cast<F*>(FindLoadedDllFunction(QString::fromLatin1(library), name));
}

// Structure 1 joins goods (standard nomenclature 1, the master field P11) to
// a note (P12) and an element of user nomenclature 3 (P13, group filter 7),
// with groups "Основна" (1) and "Тайна" (2, no right). Goods 10 has row
// "първи" in group 1 and row "втори" in group 2.
class DriftJoinStr : public PaneHostTest {
protected:
  void SetUp() override
  {
    PaneHostTest::SetUp();
    if (IsSkipped())
      return;
    // Tables left by an earlier test are dropped first, so that the rows and generated IDs start
    // afresh. N_UserStr2 is on the list because the history test creates it.
    for (const char* table : {"\"N_UserStr1\"", "\"N_UserStr2\"", "T_GroupUS1", "N_GroupUS1", "\"N_TGoods\"", "\"N_UserNom3\""})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    RunSql(db_, QStringLiteral("DELETE FROM \"D_US_Desc\""));
    RunSql(db_, QStringLiteral("DELETE FROM N_StandartNom WHERE ID = 1"));
    RunSql(db_, QStringLiteral("DELETE FROM Zorv_CheckConstraints"));
    RunSql(db_, QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (1, 'Стоки', 'N_TGoods')"));
    CreateNomElementTable(db_, QStringLiteral("N_TGoods"));
    RunSql(db_, QStringLiteral("INSERT INTO \"N_TGoods\" (\"ID\", \"Name\") VALUES (10, 'Брашно'), (11, 'Захар')"));
    CreateNomElementTable(db_, QStringLiteral("N_UserNom3"));
    RunSql(db_, QStringLiteral("INSERT INTO \"N_UserNom3\" (\"ID\", \"Name\") VALUES (30, 'Склад А'), (31, 'Склад Б')"));
    // The ID of a description names its column, so 11 becomes P11. The descriptions are stored
    // before the structure's table is created below.
    desc(11, 1, 4, "Стока", 1);
    desc(12, 1, 2, "Бележка", 0);
    desc(13, 1, 5, "Склад", 3, 7);
    CreateUserStructureTable(db_, 1, true);
    // No IDs are given, so the groups count on a newly created table to number them 1 and 2, as
    // the rows below expect.
    RunSql(db_,
           QStringLiteral("INSERT INTO N_GroupUS1 (Name, NormName) VALUES ('Основна', 'основна'), ('Тайна', 'тайна')"));
    // VisibleRight is 1 for the first group, whose rows can be edited, and 2 for the second, whose
    // rows are read-only.
    RunSql(db_, QStringLiteral("INSERT INTO T_GroupUS1 (ID__N_GroupUS1, ID__N_GroupUS1__P, VisibleRight) VALUES "
                               "(1, 0, 1), (2, 0, 2)"));
    RunSql(db_, QStringLiteral("INSERT INTO \"N_UserStr1\" (\"P11\", \"P12\", \"P13\", \"ID__N_GroupUS1\") VALUES "
                               "(10, 'първи', 30, 1), (10, 'втори', NULL, 2), (11, 'друг', NULL, 1)"));
    hold(QStringLiteral("Zelmora"));
    hold(QStringLiteral("Wexmor"));
    // Calls are looked up by position later on, so the record has to start empty.
    clearCalls(QStringLiteral("Wexmor"));
    // One test switches this reply to false, so it is put back to true for each test.
    exportOf<void(bool)>("Lindorm", "ScriptBeforeEdit")(true);
    exportOf<void()>("Zelmora", "ClearObjectRights")();
  }
  void TearDown() override
  {
    // After a skip SetUp returned before the modules were held, so the export may not be there to
    // call.
    if (!IsSkipped())
      exportOf<void()>("Zelmora", "ClearObjectRights")();
    PaneHostTest::TearDown();
  }
  void desc(int id, int structure, int type, const char* name, int nom, int filter = 0)
  {
    RunSql(db_,
           QStringLiteral("INSERT INTO \"D_US_Desc\" (\"ID\", \"ID__N_UserStr\", \"Type\", \"Name\", \"Length\", "
                          "\"Nomenklatura\", \"NomGroupFilterID\") VALUES (?, ?, ?, ?, 50, ?, ?)"),
           {id, structure, type, QString::fromUtf8(name), nom, filter});
  }
  // Scripts the right for structure 1 and, under ID 0, the general right used when the structure
  // has none of its own.
  static void rights(int own, int general)
  {
    exportOf<void(int, int)>("Zelmora", "ScriptRightValueFor")(1, own);
    exportOf<void(int, int)>("Zelmora", "ScriptRightValueFor")(0, general);
  }
  std::unique_ptr<TDriftJoinStr> pane()
  {
    auto p = std::make_unique<TDriftJoinStr>(nullptr, 1, 11, 0, 1, db_);
    // The fields have to be prepared before the first RefreshData, which the tests call
    // themselves.
    p->PrepareFields();
    return p;
  }
  static QString text(DataSet& ds, const char* field) { return ds.fieldByName(QLatin1String(field))->asString(); }
};

TEST_P(DriftJoinStr, RowsOfTheMasterWithGroupsNamesAndRights)
{
  auto p = pane();
  DataSet& ds = *p->Rows.dsetJoinStr;
  EXPECT_TRUE(p->Rows.HasGroups);
  p->RefreshData(10);
  ASSERT_EQ(ds.recordCount(), 2);
  EXPECT_EQ(text(ds, "P12"), QStringLiteral("първи"));
  EXPECT_EQ(text(ds, "Name_P13"), QStringLiteral("Склад А"));
  EXPECT_EQ(text(ds, "GroupName"), QStringLiteral("Основна"));
  EXPECT_EQ(ds.fieldByName(QStringLiteral("GroupName"))->displayLabel(), QStringLiteral("Група"));
  EXPECT_FALSE(ds.fieldByName(QStringLiteral("P13"))->visible) << "a reference is shown by its name";
  EXPECT_EQ(p->Rows.dsetNGroupUN->recordCount(), 1) << "only the group the operator may edit is offered";
  EXPECT_FALSE(p->QorDBGrid1->GetReadOnly());
  // A row of a group without the right makes the grid read-only, and back.
  ds.next();
  EXPECT_EQ(text(ds, "P12"), QStringLiteral("втори"));
  EXPECT_TRUE(p->QorDBGrid1->GetReadOnly());
  ds.first();
  EXPECT_FALSE(p->QorDBGrid1->GetReadOnly());

  // 0 leaves the rows closed, also after the refresh button.
  p->RefreshData(0);
  EXPECT_FALSE(ds.active());
  // The refresh button must not reopen the rows, because master 0 stands for no master.
  p->UStatusBarSec1->OnRefreshBtnClick(*p->UStatusBarSec1);
  EXPECT_FALSE(ds.active());
}

TEST_P(DriftJoinStr, StructureRightFallsBackToTheGeneralOne)
{
  struct Case {
    int own, general;
    bool readOnly;
  };
  // An own right of 0 hands over to the general one: 0 with 2 is read-only. An own right of 1 wins
  // over a general 2 and allows editing, an own 2 locks whatever the general one is, and 0 with 0
  // leaves the grid editable.
  for (const Case c : {Case{0, 2, true}, Case{1, 2, false}, Case{2, 0, true}, Case{0, 0, false}}) {
    rights(c.own, c.general);
    auto p = pane();
    EXPECT_EQ(p->Rows.ReadOnlyRight, c.readOnly) << c.own << " " << c.general;
    EXPECT_EQ(p->QorDBGrid1->GetReadOnly(), c.readOnly) << c.own << " " << c.general;
  }
  rights(0, 0);
  auto p = pane();
  p->RefreshData(10);
  // The master's lock comes on top of the rights. Lifting it gives back the editable state only
  // because neither the rights nor the row's group forbid it.
  p->SetReadOnlyMaster(true);
  EXPECT_TRUE(p->QorDBGrid1->GetReadOnly());
  p->SetReadOnlyMaster(false);
  EXPECT_FALSE(p->QorDBGrid1->GetReadOnly());
}

TEST_P(DriftJoinStr, ANewRowNeedsAGroupTheOperatorMayEditAndTakesTheMaster)
{
  auto p = pane();
  DataSet& ds = *p->Rows.dsetJoinStr;
  p->RefreshData(11);
  ds.append();
  // The master goes into P11, the field that pane() names by passing 11, as soon as the row is
  // appended.
  EXPECT_EQ(ds.fieldByName(QStringLiteral("P11"))->asInteger(), 11);
  ds.fieldByName(QStringLiteral("P12"))->setAsString(QStringLiteral("нов"));
  ScriptedAnswers::push(mrOk);
  EXPECT_THROW(ds.post(), EAbortQor);
  EXPECT_EQ(ScriptedAnswers::answered().value(0), QStringLiteral("Не е въведена стойност в полето \"Група\"!"));
  ASSERT_NE(p->QorDBGrid1->SelectedField(), nullptr);
  // The missing value belongs in ID__N_GroupUS1, but the focus goes to GroupName, the column the
  // user sees.
  EXPECT_EQ(p->QorDBGrid1->SelectedField()->fieldName(), QStringLiteral("GroupName"));

  // Group 2 exists but may not be edited, so the row now passes the empty check and fails the
  // rights check. It is still the same unposted row.
  ds.fieldByName(QStringLiteral("ID__N_GroupUS1"))->setAsInteger(2);
  ScriptedAnswers::push(mrOk);
  EXPECT_THROW(ds.post(), EAbortQor);
  EXPECT_EQ(ScriptedAnswers::answered().value(1), QStringLiteral("Нямате достъп за редакция за избраната група!"));

  ds.fieldByName(QStringLiteral("ID__N_GroupUS1"))->setAsInteger(1);
  // With group 1 both checks pass and the row is stored beside the seeded one of master 11.
  EXPECT_TRUE(p->Rows.PostRow());
  EXPECT_EQ(column(QStringLiteral("SELECT \"P12\" FROM \"N_UserStr1\" WHERE \"P11\" = 11 ORDER BY \"ID\"")),
            (QStringList{QStringLiteral("друг"), QStringLiteral("нов")}));

  // The edit check of the Lindorm module refuses silently.
  exportOf<void(bool)>("Lindorm", "ScriptBeforeEdit")(false);
  // No answer is queued here, because this refusal shows no box. It comes before the state
  // changes, so the data set stays in Browse.
  EXPECT_THROW(ds.edit(), EAbortQor);
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_TRUE(lindorm().contains(
      QStringLiteral("NomBeforeEditControlPrivateProc 2 1 %1").arg(ds.fieldByName(QStringLiteral("ID"))->asInteger())));
}

TEST_P(DriftJoinStr, CtrlEnterOnAReferenceChoosesInTheNomenclatureWithTheFieldsFilter)
{
  auto p = pane();
  DataSet& ds = *p->Rows.dsetJoinStr;
  p->RefreshData(10);
  TQorChoiceItem* choice = QorDBGridChoices(p->QorDBGrid1)->GetItemByDisplayField(QStringLiteral("Name_P13"));
  ASSERT_NE(choice, nullptr);
  // Scripts the chooser to accept element 31 in place of a user picking from a dialog.
  exportOf<void(bool, int, const QList<int>&)>("Wexmor", "ScriptChoice")(true, 31, {});
  // The button works on the selected column, so the reference column has to be selected first.
  p->QorDBGrid1->SetSelectedColumn(p->QorDBGrid1->FindColumnByName(QStringLiteral("Name_P13")));
  EXPECT_TRUE(choice->DoCtrlBtnClick());
  const QString call = calls(QStringLiteral("Wexmor")).value(0);
  EXPECT_TRUE(call.startsWith(QStringLiteral("OneChoiceUserNom 30 "))) << call.toStdString();
  // The filter comes from the description of field 13, which was stored with NomGroupFilterID 7.
  EXPECT_TRUE(call.contains(QStringLiteral("GroupFilterID=7"))) << call.toStdString();
  EXPECT_EQ(ds.fieldByName(QStringLiteral("P13"))->asInteger(), 31);
  // Until the post, the choice item carries the new display name while the data set already holds
  // the new reference, 31.
  EXPECT_TRUE(choice->JoinValueSet);
  EXPECT_EQ(choice->JoinDisplayValue, QStringLiteral("Склад Б"));
  EXPECT_TRUE(p->Rows.PostRow());
  EXPECT_EQ(text(ds, "Name_P13"), QStringLiteral("Склад Б")) << "the posted row is read again";
  EXPECT_EQ(text(ds, "P12"), QStringLiteral("първи"));
  EXPECT_EQ(column(QStringLiteral("SELECT \"P13\" FROM \"N_UserStr1\" WHERE \"P12\" = 'първи'")),
            QStringList{QStringLiteral("31")});
}

TEST_P(DriftJoinStr, HistoryOfMarkedRowsAndConstraintMessages)
{
  auto p = pane();
  DataSet& ds = *p->Rows.dsetJoinStr;
  p->RefreshData(10);
  BookmarkList* marks = p->QorDBGrid1->SelectedRows();
  QStringList ids;
  // Marks both rows of master 10 and collects their IDs in row order, the order in which the
  // history call lists them, joined by commas.
  for (ds.first(); !ds.eof(); ds.next()) {
    marks->setCurrentRowSelected(true);
    ids << ds.fieldByName(QStringLiteral("ID"))->asString();
  }
  p->PopupMenu1Popup();
  EXPECT_TRUE(p->NHron->isEnabled());
  EXPECT_FALSE(p->NRestore->isEnabled()) << "no restore with marked rows";
  p->NHronClick();
  EXPECT_TRUE(lindorm().contains(QStringLiteral("ShowHron 2 1||") + ids.join(QLatin1Char(','))));

  // A structure whose table has a named check: its message instead of the error.
  desc(21, 2, 2, "Код", 0);
  // The constraint's name ends in 5, the ID of the row stored below in Zorv_CheckConstraints. That
  // number links a database error to its message.
  RunSql(db_, QStringLiteral("CREATE TABLE \"N_UserStr2\" (\"ID\" INTEGER PRIMARY KEY, \"P21\" VARCHAR(50), "
                             "CONSTRAINT \"CK_NOMCONSTRAINT5\" CHECK (\"P21\" <> 'лошо'))"));
  RunSql(db_, QStringLiteral("INSERT INTO Zorv_CheckConstraints (ID, Name, Description, NomKind, NomID) VALUES "
                             "(5, 'Без лош код', 'Кодът не може да е лош.', 2, 2)"));
  RegisterUserStructureProcedure(2);
  TDriftJoinStr other(nullptr, 2, 21, 1, 4, db_);
  other.PrepareFields();
  other.RefreshData(1);
  DataSet& rows = *other.Rows.dsetJoinStr;
  rows.append();
  // This table is created by hand and its ID column has no numbering on PostgreSQL, so the test
  // supplies the ID itself.
  rows.fieldByName(QStringLiteral("ID"))->setAsInteger(1);
  rows.fieldByName(QStringLiteral("P21"))->setAsString(QStringLiteral("лошо"));
  ScriptedAnswers::push(mrOk);
  // PostRow reports the broken constraint by a box and a false result, where a direct post in the
  // earlier test throws.
  EXPECT_FALSE(other.Rows.PostRow());
  // The message quotes the constraint's Name, not its Description.
  EXPECT_EQ(ScriptedAnswers::answered().value(0), QStringLiteral("Нарушено е ограничение \"Без лош код\"!"));
}

// Runs each test once per backend, and the backend's name becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, DriftJoinStr, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace DriftJoinStrTest
