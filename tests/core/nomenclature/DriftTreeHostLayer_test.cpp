/*
 * Runs the group procedures of the host layer by name against the seeded groups and elements, once
 * for each backend, and checks both the answers and the rows left behind. Most cases call through
 * run and then read the tables back with groups and elements. The tree and the field settings are
 * read through data sets instead. The two cases on call keys fetch the procedure itself, because
 * they must choose the key and give it twice. Expected IDs rely on the order in which SetUp adds
 * its rows, so a change to the seed changes the numbers here.
 */
#include "DriftTreeFixture.h"

#include "QorException.h"

#include <optional>

namespace DriftTreeHostLayerTest {

using DriftTreeFixture::HostTest;

class GroupProcedures : public HostTest {
protected:
  // The answer holds the return code at index 0 and the parameters after it, each one place later
  // than it was passed. GroupAppendNode takes its new ID as the fifth parameter, index 4 in
  // params, so it is read with value(5).
  QVariantList run(const char* name, const QVariantList& params)
  {
    return ExecuteStoredProcedureAll(db_, QLatin1String(name), params);
  }
  const QString G = QStringLiteral("N_Grp");
  const QString T = QStringLiteral("T_Grp");
  // "ID<parent name right sub" of the rows of GroupLoadTree, in row order.
  QStringList loadTree(int filterID)
  {
    // The parameters carry no names and are matched by position, so the order of this list
    // matters; filterID is the sixth, and 0 means no filter.
    TQorStoredProcDataSet ds(db_);
    ds.procedureName = QStringLiteral("GroupLoadTree");
    for (const QVariant& v : QVariantList{G, T, 7, 1, 0, filterID, 0, 0, 0})
      AddParameter(ds.parameters, QString(), QMetaType::UnknownType, v, TParameterDirection::Input, 0);
    ds.open();
    // Compared in lower case because PostgreSQL folds unquoted column names and SQLite keeps them
    // as written.
    EXPECT_EQ(ds.field(0)->fieldName().toLower(), QStringLiteral("id__n_grp"));
    EXPECT_EQ(ds.field(1)->fieldName().toLower(), QStringLiteral("id__n_grp__p"));
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
      out << QStringLiteral("%1<%2 %3 %4 %5")
                 .arg(ds.field(0)->asInteger())
                 .arg(ds.field(1)->asInteger())
                 .arg(ds.fieldByName(QStringLiteral("Name"))->asString())
                 .arg(ds.fieldByName(QStringLiteral("VisibleRight"))->asInteger())
                 .arg(ds.fieldByName(QStringLiteral("SubGroups"))->asInteger());
    return out;
  }
};

TEST_P(GroupProcedures, NamesAreUniqueAmongSiblingsWithoutRegardToCase)
{
  // Another parent may hold the name; a sibling may not, in any case.
  const QVariantList other = run("GroupAppendNode", {G, T, QStringLiteral("Ябълки"), 5, 0, QStringLiteral("сок")});
  EXPECT_EQ(other.value(0).toInt(), 0);
  EXPECT_EQ(other.value(5).toInt(), 6);
  // Clashes with group 3 "Зеленчуци" under the same parent: the code is 2 and the new ID stays 0.
  // Cyrillic letters matter here, since SQLite's own case folding covers ASCII only.
  const QVariantList clash = run("GroupAppendNode", {G, T, QStringLiteral("ЗЕЛЕНЧУЦИ"), 1, 0, QVariant()});
  EXPECT_EQ(clash.value(0).toInt(), 2);
  EXPECT_EQ(clash.value(5).toInt(), 0);
  // Group 3 would become a namesake of its sibling 2 "Плодове". The next rename goes through and
  // replaces the text as well.
  EXPECT_EQ(run("GroupEditNode", {G, QStringLiteral("плодове"), 3, QVariant()}).value(0).toInt(), 2);
  EXPECT_EQ(run("GroupEditNode", {G, QStringLiteral("Зеленчуци и гъби"), 3, QStringLiteral("пресни")}).value(0).toInt(), 0);
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT Name, Info FROM N_Grp WHERE ID = ?"), {3});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("Зеленчуци и гъби"));
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("пресни"));
  // The five seeded groups and the one append that succeeded; the refused append left no row.
  EXPECT_EQ(groups().size(), 6);
}

TEST_P(GroupProcedures, LoadTreeGivesEveryGroupByNameOrUnderAFilterItsGroupsAtTheTop)
{
  // Rows come in name order, not parent before child: 3 precedes its parent 1. The last number is
  // a flag and not a count, as group 1 has two subgroups and still shows 1.
  EXPECT_EQ(loadTree(0), (QStringList{QStringLiteral("3<1 Зеленчуци 0 0"), QStringLiteral("5<0 Напитки 0 0"),
                                      QStringLiteral("2<1 Плодове 0 1"), QStringLiteral("1<0 Храни 0 1"),
                                      QStringLiteral("4<2 Ябълки 0 0")}));
  RunSql(db_, QStringLiteral("INSERT INTO Zorv_GF_Filters (Name, NomKind, NomID) VALUES (?, ?, ?)"),
         {QStringLiteral("Плодове и напитки"), 0, 4});
  // The filter is the first row of a table SetUp has just made anew, hence the fixed ID 1.
  for (int group : {2, 5})
    RunSql(db_, QStringLiteral("INSERT INTO Zorv_GF_FilterGroups (ID__Zorv_GF_Filters, GroupID) VALUES (1, ?)"), {group});
  // Group 2 is in the filter but its parent 1 is not, so it moves to the top with parent 0. Group
  // 4 is not listed itself and comes along below 2 with its real parent; 1 and 3 are left out.
  EXPECT_EQ(loadTree(1), (QStringList{QStringLiteral("5<0 Напитки 0 0"), QStringLiteral("2<0 Плодове 0 1"),
                                      QStringLiteral("4<2 Ябълки 0 0")}));
}

TEST_P(GroupProcedures, RightsComeFromTheNearestGroupWithARightElseFromTheRightsModule)
{
  scriptInt("Zelmora", "ScriptRightValue", 1);
  setRight(2, 2);
  auto right = [this](int group) {
    return run("GroupNodeRightEdit", {G, T, group, 7, 3, 9, 0, 11, 12, 13}).value(7).toInt();
  };
  // Group 4 has no right of its own and takes the 2 of its parent. Group 3 and its parent 1 have
  // none, so the scripted 1 of the module is the answer.
  EXPECT_EQ(right(4), 2);
  EXPECT_EQ(right(3), 1);
  EXPECT_TRUE(calls(QStringLiteral("Zelmora")).contains(QStringLiteral("GetRightValue 7 0 11 12 13 1 3 9")));
  // Gives the ID of a group that stands in the way, or 0 when there is none.
  auto refused = [this](const QString& ids) {
    return run("GroupNodeRightEditWithChildren", {G, T, ids, 7, 3, 9, 11, 12, 13}).value(0).toInt();
  };
  EXPECT_EQ(refused(QStringLiteral("5,3")), 0);
  EXPECT_EQ(refused(QStringLiteral("5,1")), 2);
  EXPECT_EQ(refused(QStringLiteral("4")), 4);
  // The IDs arrive as one text, and an entry that is not a number raises an error instead of being
  // skipped.
  EXPECT_THROW(refused(QStringLiteral("4;drop")), EQorException);
}

TEST_P(GroupProcedures, PlaceDetailsAndGroupOfAnElement)
{
  struct Case {
    int taken, target, below;
  } cases[] = {{1, 4, 1}, {1, 2, 1}, {2, 3, 0}, {4, 1, 0}, {2, 2, 0}};
  // The answer tells whether target lies somewhere beneath taken, at any depth: 4 is below 2,
  // which is below 1. A group does not count as beneath itself, as the pair 2, 2 shows.
  for (const Case& c : cases)
    EXPECT_EQ(run("GroupCheckCount", {G, T, c.taken, c.target, 0}).value(5).toInt() != 0, bool(c.below))
        << c.taken << " " << c.target;
  // Only elements directly in the group count: 2 holds "Круша", while 1 has elements only in the
  // groups below it.
  EXPECT_EQ(run("GroupCheckForDetails", {G, T, QStringLiteral("N_Items"), 2, 0}).value(5).toInt(), 1);
  EXPECT_EQ(run("GroupCheckForDetails", {G, T, QStringLiteral("N_Items"), 1, 0}).value(5).toInt(), 0);
  EXPECT_EQ(run("GroupGetGroupByNomID", {G, QStringLiteral("N_Items"), 1, 0}).value(4).toInt(), 4);
  EXPECT_EQ(run("GroupGetGroupByNomID", {G, QStringLiteral("N_Items"), 99, 0}).value(4).toInt(), 0);
}

TEST_P(GroupProcedures, DeleteTakesTheSubtreeWithItsElementsUnlessARowElsewhereRefersToOne)
{
  // Element 1 sits in group 4, two levels below the group deleted, so the refusal has to come from
  // deep in the subtree. SetUp drops Uses ahead of N_Items because of this reference.
  RunSql(db_, QStringLiteral("CREATE TABLE Uses (ID INTEGER PRIMARY KEY, ItemID INTEGER REFERENCES \"N_Items\" (\"ID\"))"));
  RunSql(db_, QStringLiteral("INSERT INTO Uses (ID, ItemID) VALUES (1, 1)"));
  std::optional<EQorSqlError> refused;
  {
    // The block ends the transaction before the tables are read again; PostgreSQL accepts no
    // further queries in a transaction after an error. The exception is copied out so that it can
    // be examined afterwards.
    SqlTransaction transaction(db_);
    try {
      run("GroupDeleteNode", {G, T, QStringLiteral("Items"), 1});
    } catch (const EQorSqlError& e) {
      refused = e;
    }
  }
  ASSERT_TRUE(refused) << "a referenced element was deleted";
  EXPECT_EQ(refused->error().kind, TDbErrorKind::RefOnDelete);
  // The case of the table name is ignored because PostgreSQL reports the unquoted name as "uses".
  EXPECT_TRUE(GetErrorMessageOnRefDel(*refused, true).contains(QStringLiteral("Uses"), Qt::CaseInsensitive))
      << GetErrorMessageOnRefDel(*refused, true).toStdString();
  EXPECT_EQ(groups().size(), 5);
  EXPECT_EQ(elements().size(), 3);
  RunSql(db_, QStringLiteral("DELETE FROM Uses"));
  run("GroupDeleteNode", {G, T, QStringLiteral("Items"), 1});
  EXPECT_EQ(groups(), QStringList{QStringLiteral("Напитки<0")});
  EXPECT_EQ(elements(), QStringList{QStringLiteral("Вода@5")});
}

TEST_P(GroupProcedures, CopyTakesTheSubtreeAsItStoodOnceEvenIntoItself)
{
  // Group 2 is copied into itself, so its copy 6 becomes part of the subtree being copied. Only 2
  // and 4 as they stood before are taken, giving 6 and 7; following the new rows would never end.
  EXPECT_EQ(run("GroupCopyNode", {G, T, QStringLiteral("N_Items"), QStringLiteral("Items"), 2, 2}).value(0).toInt(), 0);
  EXPECT_EQ(groups(), (QStringList{QStringLiteral("Храни<0"), QStringLiteral("Плодове<1"), QStringLiteral("Зеленчуци<1"),
                                   QStringLiteral("Ябълки<2"), QStringLiteral("Напитки<0"), QStringLiteral("Плодове<2"),
                                   QStringLiteral("Ябълки<6")}));
  EXPECT_EQ(elements(), (QStringList{QStringLiteral("Ябълка@4"), QStringLiteral("Круша@2"), QStringLiteral("Вода@5"),
                                     QStringLiteral("Круша@6"), QStringLiteral("Ябълка@7")}));
  // The target already holds a group of that name: nothing is copied.
  EXPECT_EQ(run("GroupCopyNode", {G, T, QStringLiteral("N_Items"), QStringLiteral("Items"), 4, 2}).value(0).toInt(), 2);
  EXPECT_EQ(groups().size(), 7);
}

TEST_P(GroupProcedures, MoveRefusesANameClashAndAPlaceInsideItself)
{
  addGroup(QStringLiteral("Ябълки"), 0);
  {
    SqlTransaction transaction(db_);
    try {
      run("GroupMoveNode", {G, T, 4, 0});
      // FAIL returns from the test without throwing, so the handler below sees only what the
      // procedure raised.
      FAIL() << "two siblings got one name";
    } catch (const std::exception& e) {
      const QString message = QString::fromUtf8(e.what());
      EXPECT_TRUE(message.contains(QLatin1String("CHECK constraint")) && message.contains(QLatin1String("UniqueGroupName")))
          << e.what();
    }
  }
  // Rows are ordered by ID, so index 3 is group 4, still in its old place.
  EXPECT_EQ(groups().value(3), QStringLiteral("Ябълки<2"));
  // Group 4 lies below 1, so this move would close a loop and cut both off from the top.
  EXPECT_THROW(run("GroupMoveNode", {G, T, 1, 4}), EQorException);
  run("GroupMoveNode", {G, T, 2, 5});
  EXPECT_EQ(groups().value(1), QStringLiteral("Плодове<5"));
}

TEST_P(GroupProcedures, TableNamesMustFormAValidPair)
{
  for (const QVariantList& params :
       {QVariantList{QStringLiteral("N_Grp"), QStringLiteral("T_Other"), 1, 0},
        QVariantList{QStringLiteral("N_Grp; DROP TABLE N_Grp"), QStringLiteral("T_Grp"), 1, 0},
        QVariantList{QStringLiteral("Grp"), QStringLiteral("T_Grp"), 1, 0}})
    EXPECT_THROW(run("GroupCheckForDetails", params + QVariantList{0}), EQorException);
  // The seeded groups are still there, so the statement inside the second name was not run.
  EXPECT_EQ(groups().size(), 5);
}

TEST_P(GroupProcedures, FieldSettingsAreWrittenBackAndReadPerGroupOrForAll)
{
  for (int node : {2, 4}) {
    const auto ds = NewFieldSettingsDataSet(db_, 0, 4, node);
    ds->open();
    ds->append();
    ds->fieldByName(QStringLiteral("NomKind"))->setAsInteger(0);
    ds->fieldByName(QStringLiteral("NomID"))->setAsInteger(4);
    ds->fieldByName(QStringLiteral("NodeID"))->setAsInteger(node);
    ds->fieldByName(QStringLiteral("Settings"))->setAsString(QStringLiteral("<FieldSettings n=\"%1\"/>").arg(node));
    ds->post();
  }
  // Asking for node 4 gives its row alone. After that row is deleted, a null node reads the
  // settings of all groups and finds just the one of node 2.
  const auto one = NewFieldSettingsDataSet(db_, 0, 4, 4);
  one->open();
  ASSERT_EQ(one->recordCount(), 1);
  EXPECT_EQ(one->fieldByName(QStringLiteral("Settings"))->asString(), QStringLiteral("<FieldSettings n=\"4\"/>"));
  one->deleteRecord();
  const auto all = NewFieldSettingsDataSet(db_, 0, 4, QVariant());
  all->open();
  ASSERT_EQ(all->recordCount(), 1);
  EXPECT_EQ(all->fieldByName(QStringLiteral("NodeID"))->asInteger(), 2);
  const auto other = NewFieldSettingsDataSet(db_, 1, 4, QVariant());
  other->open();
  EXPECT_TRUE(other->isEmpty());
}

// A procedure that adds rows, run again with its call's key (as after a
// reconnection), adds nothing and gives the first run's answer; every other
// call adds its rows, also one of the same content. A database made before
// calls had keys gets their table.
TEST_P(GroupProcedures, AProcedureThatAddsRowsAddsThemOncePerCall)
{
  RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS \"Zorv_CallKeys\""));
  CreateHostTables(db_);
  // One sum over groups, elements and views serves all three procedures, and also shows a row
  // added in the wrong table.
  const auto rows = [&] {
    QSqlQuery q = RunSql(db_, QStringLiteral("SELECT COUNT(*) FROM Zorv_SNViewsOfUse"));
    return int(groups().size() + elements().size()) + (q.next() ? q.value(0).toInt() : 0);
  };
  const QVariantList view{0, 1, 0, QStringLiteral("Изглед"), QStringLiteral("<v/>"), QStringLiteral("a"), 0};
  struct Case {
    const char* procedure;
    // The call run again with its key, and another call of the same content.
    QVariantList first, second;
    // The rows each call adds.
    int added;
  };
  const Case cases[] = {
      {"GroupAppendNode", {G, T, QStringLiteral("Сушени"), 1, 0, QStringLiteral("сок")},
       {G, T, QStringLiteral("Сушени"), 5, 0, QStringLiteral("сок")}, 1},
      // "Ябълки" with its one element, into two groups.
      {"GroupCopyNode", {G, T, QStringLiteral("N_Items"), QStringLiteral("Items"), 4, 3},
       {G, T, QStringLiteral("N_Items"), QStringLiteral("Items"), 4, 5}, 2},
      {"ZorvAddViewOfUse", view, view, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    const QString name = QLatin1String(c.procedure);
    // Called directly, so that the same key can be passed twice.
    const TStoredProcedure procedure = FindStoredProcedure(name);
    ASSERT_TRUE(procedure);
    // The key follows directly after the ordinary parameters: index 6 for the two group
    // procedures, 7 for the view.
    ASSERT_EQ(StoredProcedureKeyPosition(name), c.first.size());
    const QVariantList keyed = c.first + QVariantList{NewCallKey()};
    int before = rows();
    const QVariantList done = procedure(db_, keyed);
    EXPECT_EQ(done.value(0).toInt(), 0);
    EXPECT_EQ(rows(), before + c.added);
    // The repeat returns the whole first answer, new ID included. Without the key, GroupAppendNode
    // would meet its own group as a namesake and answer 2.
    EXPECT_EQ(procedure(db_, keyed), done);
    EXPECT_EQ(rows(), before + c.added);
    // Calls of their own: one with the same content (groups: the same name
    // and text elsewhere); for a view, one more run as the program runs it
    // and one without a key.
    before = rows();
    EXPECT_EQ(procedure(db_, c.second + QVariantList{NewCallKey()}).value(0).toInt(), 0);
    EXPECT_EQ(rows(), before + c.added);
    // True for the view alone, as a group of the same name under the same parent would be refused.
    // The three calls since before was taken each add a row.
    if (c.first == c.second) {
      EXPECT_EQ(run(c.procedure, c.first).value(0).toInt(), 0);
      EXPECT_EQ(procedure(db_, c.first).value(0).toInt(), 0);
      EXPECT_EQ(rows(), before + 3 * c.added);
    }
  }
}

// A stored key given to a call that is not its repeat (other parameters, or
// another procedure) is refused: the call neither gets the first call's
// answer nor adds rows, and the key's call is left as it was.
TEST_P(GroupProcedures, AKeyGivenToAnotherCallIsRefused)
{
  const QString key = NewCallKey();
  const TStoredProcedure append = FindStoredProcedure(QStringLiteral("GroupAppendNode"));
  const TStoredProcedure copy = FindStoredProcedure(QStringLiteral("GroupCopyNode"));
  const QVariantList first{G, T, QStringLiteral("Сушени"), 1, 0, QStringLiteral("сок"), key};
  const QVariantList done = append(db_, first);
  ASSERT_EQ(done.value(0).toInt(), 0);
  const QStringList before = groups();
  // Neither call would clash by name, the first having another parent and the second another name,
  // so the key is what causes the refusal.
  const QVariantList others[] = {
      {G, T, QStringLiteral("Сушени"), 5, 0, QStringLiteral("сок"), key},
      {G, T, QStringLiteral("Пресни"), 1, 0, QStringLiteral("сок"), key},
  };
  for (const QVariantList& other : others)
    EXPECT_THROW(append(db_, other), EQorException) << other.value(3).toInt();
  EXPECT_THROW(copy(db_, {G, T, QStringLiteral("N_Items"), QStringLiteral("Items"), 4, 3, key}), EQorException);
  EXPECT_EQ(groups(), before);
  // The refused calls have not used up or changed the key: its own call still gets its first
  // answer.
  EXPECT_EQ(append(db_, first), done);
  EXPECT_EQ(groups(), before);
}

// SetUp compares this text with "PostgreSQL" to choose the backend; those cases are skipped when
// no server is named.
INSTANTIATE_TEST_SUITE_P(Backends, GroupProcedures, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace DriftTreeHostLayerTest
