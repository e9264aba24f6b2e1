/*
 * Exercises a grid pane of Kind and Value rows that hang from a master by NID, on each of two
 * database backends. The fixture seeds two rows apiece for masters 7 and 8, and useGoods tells a
 * list which procedures and table to work with. Each test calls it before the first RefreshData,
 * which loads the rows of one master. Results are read back from the data set, from the table by
 * SQL, or from the answers and Lindorm calls that were recorded on the way.
 */
#include "DriftCharactU.h"
#include "DriftPanesFixture.h"

#include "DataSet.h"
#include "QorDBGrid.h"
#include "QorDBGridChoicesU.h"

#include <QAction>

namespace DriftCharactTest {

using DriftPanesFixture::PaneHostTest;

class DriftCharact : public PaneHostTest {
protected:
  void SetUp() override
  {
    // A skip raised in the base SetUp only returns from that function, so without the check below
    // the inserts would still run.
    PaneHostTest::SetUp();
    if (IsSkipped())
      return;
    // Цвят occurs under both masters with different values, while Размер and Тегло occur once
    // each. The value list test depends on that spread.
    for (const auto& [nid, kind, value] : {std::tuple{7, "Цвят", "Червен"}, std::tuple{7, "Размер", "XL"},
                                           std::tuple{8, "Цвят", "Син"}, std::tuple{8, "Тегло", "2 кг"}})
      RunSql(db_, QStringLiteral("INSERT INTO \"N_StokiCharact\" (NID, Kind, Value) VALUES (?, ?, ?)"),
             {nid, QString::fromUtf8(kind), QString::fromUtf8(value)});
  }
  void useGoods(TDriftCharactList& list)
  {
    list.SetProcedures(QStringLiteral("StokiSelCharact"), QStringLiteral("StokiSelCharactKinds"),
                       QStringLiteral("StokiSelCharactValues"), QStringLiteral("N_StokiCharact"));
  }
  DataSet& rows(TDriftCharactList& list) { return *list.dsetCharact; }
};

TEST_P(DriftCharact, RowsOfTheMasterLabelledAndZeroLeavesThemClosed)
{
  TDriftCharactList list(db_);
  useGoods(list);
  list.RefreshData(7);
  ASSERT_TRUE(rows(list).active());
  EXPECT_EQ(rows(list).recordCount(), 2);
  EXPECT_EQ(rows(list).recNo(), 1);
  // Field 1 holds the master's key: after an append under master 8 it reads 8.
  EXPECT_FALSE(rows(list).field(0)->visible);
  EXPECT_FALSE(rows(list).field(1)->visible);
  EXPECT_EQ(rows(list).fieldByName(QStringLiteral("Kind"))->displayLabel(), QStringLiteral("Характеристика"));
  EXPECT_EQ(rows(list).fieldByName(QStringLiteral("Value"))->displayLabel(), QStringLiteral("Стойност"));
  // Master 0 closes the rows instead of loading an empty set, and MasterID still records the 0.
  list.RefreshData(0);
  EXPECT_FALSE(rows(list).active());
  EXPECT_EQ(list.MasterID, 0);
}

TEST_P(DriftCharact, AnEmptyKindIsRefusedAndANewRowTakesTheMaster)
{
  TDriftCharact pane(nullptr, db_);
  useGoods(pane.List);
  pane.RefreshData(8);
  DataSet& ds = rows(pane.List);
  // The master's key is filled in by the append itself, before anything is posted.
  ds.append();
  EXPECT_EQ(ds.field(1)->asInteger(), 8);
  ds.fieldByName(QStringLiteral("Value"))->setAsString(QStringLiteral("лек"));
  // The refusal shows a box, so its answer has to be queued before the post.
  ScriptedAnswers::push(mrOk);
  EXPECT_THROW(ds.post(), EAbortQor);
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Не е въведена стойност в полето \"Характеристика\"!")});
  // The refused row stays in Insert with its Value intact, so the user can complete it rather than
  // start again.
  EXPECT_EQ(ds.state(), DataSetState::Insert);
  const Field* selected = pane.QorDBGrid1->SelectedField();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->fieldName().toLower(), QStringLiteral("kind")) << "the kind column is focused";

  // This is still the refused row. Only the missing Kind is added, and the same post now succeeds
  // as the third row of master 8.
  ds.fieldByName(QStringLiteral("Kind"))->setAsString(QStringLiteral("Материал"));
  ds.post();
  EXPECT_EQ(column(QStringLiteral("SELECT Kind FROM \"N_StokiCharact\" WHERE NID = 8 ORDER BY ID")),
            (QStringList{QStringLiteral("Цвят"), QStringLiteral("Тегло"), QStringLiteral("Материал")}));
}

TEST_P(DriftCharact, ValueListFollowsTheKindAndATypedValueIsKeptAsTyped)
{
  TDriftCharact pane(nullptr, db_);
  useGoods(pane.List);
  pane.RefreshData(8);
  DataSet& ds = rows(pane.List);
  ASSERT_TRUE(ds.locate(QStringLiteral("Kind"), QStringLiteral("Цвят")));
  // The list is built for the Kind of the current row, so it has to be prepared again after each
  // move to another row.
  pane.List.PrepareValues();
  QStringList values;
  for (pane.List.dsetValues->first(); !pane.List.dsetValues->eof(); pane.List.dsetValues->next())
    values << pane.List.dsetValues->field(0)->asString();
  // Син belongs to master 8 and Червен to master 7, so the values offered for a kind are not
  // limited to the current master.
  EXPECT_EQ(values, (QStringList{QStringLiteral("Син"), QStringLiteral("Червен")}));
  ASSERT_TRUE(ds.locate(QStringLiteral("Kind"), QStringLiteral("Тегло")));
  pane.List.PrepareValues();
  EXPECT_EQ(pane.List.dsetValues->recordCount(), 1);

  // A value no list row matches goes in as typed.
  TQorChoiceItem* choice = QorDBGridChoices(pane.QorDBGrid1)->GetItemByDisplayField(QStringLiteral("Value"));
  ASSERT_NE(choice, nullptr);
  pane.List.dsetValues->close();
  choice->MakeChoice(QStringLiteral("3,5 кг"), rpfChoice);
  // The cursor is still on the Тегло row found above, so the post changes 2 кг to 3,5 кг there.
  ds.post();
  EXPECT_EQ(column(QStringLiteral("SELECT Value FROM \"N_StokiCharact\" WHERE NID = 8 AND Kind = ?"),
                   {QStringLiteral("Тегло")}),
            QStringList{QStringLiteral("3,5 кг")});
}

TEST_P(DriftCharact, HistoryByProcedureAndNoRestoreForAccounts)
{
  TDriftCharact pane(nullptr, db_);
  useGoods(pane.List);
  pane.RefreshData(7);
  // The menu items take their state from the current row when the menu opens, so this call has to
  // come before they are checked.
  pane.PopupMenu1Popup();
  EXPECT_TRUE(pane.NHron->isEnabled());
  EXPECT_TRUE(pane.NRestore->isVisible());
  EXPECT_TRUE(pane.NRestore->isEnabled());
  pane.NHronClick();
  const QString firstID = rows(pane.List).fieldByName(QStringLiteral("ID"))->asString();
  EXPECT_EQ(lindorm().value(0), QStringLiteral("ShowHron 100 11||") + firstID);

  // A restored row is current again after the refresh.
  rows(pane.List).last();
  // The last row is used because a refresh that simply went back to the first row would then be
  // noticed.
  const int lastID = rows(pane.List).fieldByName(QStringLiteral("ID"))->asInteger();
  // The export is found by name at run time and the compiler can't check the cast, so the
  // signature must match by hand.
  auto script = reinterpret_cast<void (*)(bool)>(FindLoadedDllFunction(QStringLiteral("Lindorm"), "ScriptHronRestore"));
  ASSERT_NE(script, nullptr);
  script(true);
  pane.NRestoreClick();
  // The scripted reply lives in the module, not in the pane, so it is switched off again after
  // use.
  script(false);
  EXPECT_EQ(lindorm().value(1), QStringLiteral("ShowHronForRestore 100 11 %1|").arg(lastID));
  EXPECT_EQ(rows(pane.List).fieldByName(QStringLiteral("ID"))->asInteger(), lastID);

  // The same pane can be pointed at other procedures. The restore item then disappears and
  // HronObject gives 16.
  pane.List.SetProcedures(QStringLiteral("SPlanSelCharact"), QStringLiteral("SPlanSelCharactKinds"),
                          QStringLiteral("SPlanSelCharactValues"), QStringLiteral("N_SPlanCharact"));
  RunSql(db_, QStringLiteral("INSERT INTO \"N_SPlanCharact\" (NID, Kind, Value) VALUES (3, 'Вид', 'Актив')"));
  pane.RefreshData(3);
  pane.PopupMenu1Popup();
  EXPECT_TRUE(pane.NHron->isEnabled());
  EXPECT_FALSE(pane.NRestore->isVisible());
  EXPECT_EQ(pane.List.HronObject(), 16);

  // An empty list offers no history.
  pane.RefreshData(99);
  pane.PopupMenu1Popup();
  EXPECT_FALSE(pane.NHron->isEnabled());
}

// The last argument makes the backend name part of the test name, so it may hold only characters
// that are valid there.
INSTANTIATE_TEST_SUITE_P(Backends, DriftCharact, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace DriftCharactTest
