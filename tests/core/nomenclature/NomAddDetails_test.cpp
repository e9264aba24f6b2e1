/*
 * Builds TNomAddDetails for chosen pairs of nomenclature kind and number and checks which extra
 * panes it makes: joined structures, held in StructDetails, and add-in panes supplied by loaded
 * libraries, held in AddInDetails. The fixture writes the table rows first, since the constructor
 * reads them. The tests then call the operations of the details and compare the panes, the print
 * blanks or the call log of the add-in library.
 */
#include "DriftJoinStrHostLayer.h"
#include "DriftJoinStrU.h"
#include "DriftPanesFixture.h"
#include "NomAddDetailsU.h"

#include "DataSet.h"
#include "GlobalObjectsAddInU.h"
#include "QorDBGrid.h"
#include "QorXmlNode.h"
#include "StoreForm.h"

#include <QTabWidget>
#include <QWidget>

namespace NomAddDetailsTest {

using DriftPanesFixture::PaneHostTest;

// User nomenclature 4 has structures 1 ("Партиди") and 2 ("Скрита", not
// visible) joined to it; structure 1 is also joined to goods (standard 1).
// Add-in details: kind 2 ID 9 has a pane of the loaded library NomPane, rows
// naming a library that is not loaded (twice) and a missing function.
class NomAddDetails : public PaneHostTest {
protected:
  void SetUp() override
  {
    PaneHostTest::SetUp();
    // A skip raised in the base SetUp only leaves that function, so without this check the
    // statements below would still run in a skipped test.
    if (IsSkipped())
      return;
    RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS \"N_UserStr1\""));
    // The description rows are replaced, which leaves IDs 11 and 12 for structure 1. Its table
    // carries their values in columns P11 and P12, so a description ID and its column name must
    // change together.
    RunSql(db_, QStringLiteral("DELETE FROM \"D_US_Desc\""));
    RunSql(db_, QStringLiteral("INSERT INTO \"D_US_Desc\" (\"ID\", \"ID__N_UserStr\", \"Type\", \"Name\", \"Length\") "
                               "VALUES (11, 1, 0, 'Елемент', 0), (12, 1, 2, 'Партида', 20)"));
    CreateUserStructureTable(db_, 1, false);
    // P11 holds the master's ID: two rows belong to 7 and one to 8, which is why
    // RefreshDataByMaster(7) must later leave two records.
    RunSql(db_,
           QStringLiteral("INSERT INTO \"N_UserStr1\" (\"P11\", \"P12\") VALUES (7, 'П-1'), (7, 'П-2'), (8, 'П-3')"));
    RunSql(db_,
           QStringLiteral("INSERT INTO Zorv_JoinStr (NomKind, NomID, ID__N_UserStr, ID__D_US_Desc, Name, Visible) "
                          "VALUES (1, 4, 1, 11, 'Партиди', 1), (1, 4, 2, 21, 'Скрита', 0), (0, 1, 1, 11, 'Стоки', 1)"));
    // A command is split at the underscore into library and function: Missing_Other asks for Other
    // in Missing_0.dll. The first command works, the next two fail on the library and the last on
    // the function.
    for (const char* command : {"NomPane_MakePane", "Missing_MakePane", "Missing_Other", "NomPane_NoSuch"})
      RunSql(db_, QStringLiteral("INSERT INTO Zorv_AddInDetails (Name, Command, NomKind, NomID) VALUES (?, ?, 2, 9)"),
             {QStringLiteral("Панел ") + QLatin1String(command), QLatin1String(command)});
    RunSql(db_, QStringLiteral("INSERT INTO Zorv_AddInDetails (Name, Command, NomKind, NomID) VALUES "
                               "('Добавен', 'NomPane_MakePane', 1, 4), ('За селища', 'NomPane_MakePane', 0, 2)"));
    // The library must be loaded before any details are built, or its rows would be reported as
    // missing too. Clearing the log afterwards leaves just the calls that a test causes.
    hold(QStringLiteral("NomPane_0"));
    clearCalls(QStringLiteral("NomPane_0"));
    owner_ = std::make_unique<QWidget>();
  }
  void TearDown() override
  {
    // The owner, with whatever it still parents, goes before the base fixture is taken down.
    owner_.reset();
    PaneHostTest::TearDown();
  }
  QStringList addIn() { return calls(QStringLiteral("NomPane_0")); }
  std::unique_ptr<QWidget> owner_;
  const QRect float_{10, 20, 300, 200};
};

// For kind 0 with number 2 neither list is created, though SetUp stored an add-in row for it. The
// counts must give 0 for a null list, and the operations must cope without the lists.
TEST_P(NomAddDetails, SettlementsGetNoListsAndEveryOperationDoesNothing)
{
  TNomAddDetails details(owner_.get(), 0, 2, float_, db_);
  EXPECT_EQ(details.StructDetails, nullptr);
  EXPECT_EQ(details.AddInDetails, nullptr);
  EXPECT_EQ(details.GetStructDetailsListCount(), 0);
  EXPECT_EQ(details.GetAddInDetailsListCount(), 0);
  QTabWidget pages;
  details.DefaultView(true, &pages);
  details.OpenDataLinks();
  details.RefreshDataByMaster(5);
  details.CheckBrowseMode();
  details.SetEditOnKeyPress(true);
  details.SetReadOnlyByMaster(true);
  details.DefaultAddDriftSettings();
  QorXmlNode node(QStringLiteral("V"));
  details.PrepareVisualSettings(&node);
  details.LoadVisualSettings(&node);
  QList<TNomAddDetailBlank> blanks;
  details.DescOrPrintBlank(blanks);
  EXPECT_EQ(pages.count(), 0);
  EXPECT_EQ(node.childCount(), 0);
  EXPECT_TRUE(blanks.isEmpty());
  EXPECT_TRUE(addIn().isEmpty()) << "the settlements' add-in row is not even read";
}

TEST_P(NomAddDetails, AUserStructureGetsAddInsOnlyAndMissingModulesAreReportedPerRow)
{
  // One answer for each of the three failing rows, queued before the constructor runs because that
  // is when the messages appear.
  for (int i = 0; i < 3; ++i)
    ScriptedAnswers::push(mrOk);
  TNomAddDetails details(owner_.get(), 2, 9, float_, db_);
  EXPECT_EQ(details.StructDetails, nullptr);
  ASSERT_EQ(details.GetAddInDetailsListCount(), 1);
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{QStringLiteral("Не е открит модулът \"Missing_0.dll\"!"),
                         QStringLiteral("Не е открит модулът \"Missing_0.dll\"!"),
                         QStringLiteral("Не е открита функцията \"NoSuch\" в модулът \"NomPane_0.dll\"!")}));
  TNomDetailAddIn& pane = *details.AddInDetails->front();
  EXPECT_EQ(pane.Form->windowTitle(), QStringLiteral("Панел NomPane_MakePane"));
  EXPECT_EQ(pane.Form->geometry(), float_);
  details.OpenDataLinks();
  details.RefreshDataByMaster(42);
  details.SetReadOnlyByMaster(true);
  // MakePane gets kind 2 and number 9 during construction; each later operation is passed on with
  // its argument, true being logged as 1. The failed rows left no pane, so no call appears twice.
  EXPECT_EQ(addIn(), (QStringList{QStringLiteral("MakePane 2 9"), QStringLiteral("OpenDataLinks"),
                                  QStringLiteral("RefreshDataByMaster 42"), QStringLiteral("SetReadOnlyMaster 1")}));
}

TEST_P(NomAddDetails, JoinedStructuresThenAddInsInOrderAndDefaultViewDocksOnlyFloatingPanes)
{
  TNomAddDetails details(owner_.get(), 1, 4, float_, db_);
  ASSERT_EQ(details.GetStructDetailsListCount(), 1) << "only the visible structure of a user nomenclature";
  ASSERT_EQ(details.GetAddInDetailsListCount(), 1);
  TDriftJoinStr* join = details.StructDetails->front();
  EXPECT_TRUE(join->objectName().startsWith(QStringLiteral("DriftJoinStr")));
  EXPECT_EQ(join->windowTitle(), QStringLiteral("Партиди"));
  EXPECT_EQ(join->property("Tag").toInt(), 4);
  // AddTag3 is the nomenclature's kind, AddTag1 the structure and AddTag2 the linking description.
  // Kind and structure are both 1 here; the goods case at the end, with kind 0, tells them apart.
  EXPECT_EQ(join->StoreForm1->AddTag3, 1);
  EXPECT_EQ(join->StoreForm1->AddTag1, 1);
  EXPECT_EQ(join->StoreForm1->AddTag2, 11);

  details.OpenDataLinks();
  details.RefreshDataByMaster(7);
  EXPECT_EQ(join->Rows.dsetJoinStr->recordCount(), 2);
  QList<TNomAddDetailBlank> blanks;
  details.DescOrPrintBlank(blanks);
  // One blank per pane. The first points at the join pane's own data set, so it is valid only
  // while that pane lives.
  ASSERT_EQ(blanks.size(), 2);
  EXPECT_EQ(blanks[0].caption, QStringLiteral("Партиди"));
  EXPECT_EQ(blanks[0].dataSet, join->Rows.dsetJoinStr.get());
  EXPECT_EQ(blanks[0].tag, 11);
  EXPECT_EQ(blanks[1].caption, QStringLiteral("Добавен"));

  // The join pane was placed by a stored layout: only the add-in is docked.
  QTabWidget stored;
  // addTab gives the join pane a parent, so it no longer floats. With false, DefaultView leaves
  // such a pane where it is; with true it takes it as well, which makes two pages.
  stored.addTab(join, join->windowTitle());
  QTabWidget pages;
  details.DefaultView(false, &pages);
  ASSERT_EQ(pages.count(), 1);
  EXPECT_EQ(pages.widget(0), details.AddInDetails->front()->Form);
  EXPECT_EQ(pages.tabText(0), QStringLiteral("Добавен"));
  details.DefaultView(true, &pages);
  EXPECT_EQ(pages.count(), 2);
  EXPECT_EQ(pages.widget(0), join) << "join structures first";

  // A standard nomenclature with a list number gets its joined structures too.
  TNomAddDetails goods(owner_.get(), 0, 1, float_, db_);
  // This comes from the joined row that SetUp stored for kind 0 and number 1.
  EXPECT_EQ(goods.GetStructDetailsListCount(), 1);
  EXPECT_EQ(goods.StructDetails->front()->StoreForm1->AddTag3, 0);
}

TEST_P(NomAddDetails, VisualSettingsRoundTripByPaneName)
{
  TNomAddDetails details(owner_.get(), 1, 4, float_, db_);
  TDriftJoinStr* join = details.StructDetails->front();
  TNomDetailAddIn& addIn = *details.AddInDetails->front();
  join->QorDBGrid1->SetGridColor(QColor(10, 20, 30));
  addIn.SetPaneColor(QColor(40, 50, 60));
  QorXmlNode node(QStringLiteral("Visual"));
  // Each pane writes into a child element named after its objectName. A second instance must give
  // its panes the same names, or the colours would not be found again.
  details.PrepareVisualSettings(&node);
  ASSERT_NE(node.firstChildElement(join->objectName()), nullptr);
  ASSERT_NE(node.firstChildElement(addIn.Form->objectName()), nullptr);

  TNomAddDetails again(owner_.get(), 1, 4, float_, db_);
  again.LoadVisualSettings(&node);
  EXPECT_EQ(again.StructDetails->front()->QorDBGrid1->GridColor(), QColor(10, 20, 30));
  EXPECT_EQ(again.AddInDetails->front()->GetPaneColor(), QColor(40, 50, 60));
  // A node without the panes' children changes nothing.
  QorXmlNode empty(QStringLiteral("Visual"));
  again.LoadVisualSettings(&empty);
  // A null node is accepted too and leaves the loaded colours alone.
  again.LoadVisualSettings(nullptr);
  EXPECT_EQ(again.AddInDetails->front()->GetPaneColor(), QColor(40, 50, 60));
}

// The backend name becomes the test's suffix, so a new parameter must keep to characters that
// GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Backends, NomAddDetails, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace NomAddDetailsTest
