/*
 * Drives the reference windows as a user would: code trees, town and region grids, the employer
 * form and the minimum incomes window. Each test fills a company database, opens a window directly
 * or through its Choose function, and then compares widgets, returned values and stored rows. A
 * Choose call does not return until its window closes, so the handler that operates the window is
 * registered with ModalDriver::onNextModal before the call. Messages are not shown but read from
 * QuietProcessingMessage. The date passed to a window decides which period's rows it works on.
 */
#include "ReferenceWindows.h"

#include "Declr12015Fixture.h"
#include "EmployerForm.h"
#include "FindFirstNextAdv.h"
#include "LegacyQorDBGrid.h"
#include "LegacyQorEdit.h"
#include "CompCN.h"
#include "DataModules.h"
#include "MinIncomesForm.h"
#include "ModalDriver.h"
#include "QorDateTimePicker.h"
#include "UStatusBarSec.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Common base of the fixtures in these tests. It adds the two-period data and a tree printer to
// the company database that Declr12015Company supplies; the data is inserted just when a test
// calls addPeriods().
class ReferenceWindows : public Declr12015Company {
protected:
  // Shown windows with fixed-height bars change their size limits offscreen.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // Two periods: 2020 with 47 > 471 > 4711, 2023 with 47 > 479.
  void addPeriods()
  {
    // Keys are written out so that tests can name periods 1 and 2 directly. Period 1 applies from
    // 2020-01-01 up to the end of 2022, period 2 from 2023-01-01 on.
    exec(QStringLiteral("insert into \"PeriodMOD\" (\"PeriodMOD\", \"FromDate\", \"Comment\") values "
                        "(1, '2020-01-01', 'а'), (2, '2023-01-01', 'б')"));
    exec(QStringLiteral("insert into \"MinOsigDoh\" (\"MinOsigDoh\", \"Nom\", \"PeriodMOD\", \"Name\", \"P1\") values "
                        "(1, 1, 1, 'Търговия', 500), (2, 1, 2, 'Търговия', 700)"));
    // Code 47 exists in both periods, while 4711 is found in 2020 alone and 479 in 2023 alone. A
    // tree built for the wrong period is therefore noticed at once.
    exec(QStringLiteral("insert into \"EconomActivity\" (\"MinOsigDoh\", \"PeriodMOD\", \"Code\", \"Name\") values "
                        "(1, 1, '47', 'Търговия на дребно'), (1, 1, '471', 'Неспециализирани'), "
                        "(1, 1, '4711', 'С преобладаване на храни'), "
                        "(2, 2, '47', 'Търговия на дребно'), (2, 2, '479', 'Извън магазини')"));
    // Period 2 has an unbroken chain 3, 31, 3112, 311201 and a lone 4110 with neither 4 nor 41
    // above it. Code 9999 in period 1 must not appear in the 2023 tree.
    exec(QStringLiteral("insert into \"Professions\" (\"PeriodMOD\", \"Code\", \"Name\") values "
                        "(2, '3', 'Техници'), (2, '31', 'Техници в науката'), (2, '3112', 'Строителни техници'), "
                        "(2, '311201', 'Техник строител'), (2, '4110', 'Общи офис служители'), "
                        "(1, '9999', 'Стара')"));
  }
  // Lists the tree depth first, each line as "node < parent", so order and nesting are compared in
  // one go. A top-level item has an empty parent and ends in " < ".
  static QStringList texts(const QTreeWidget* tree)
  {
    QStringList out;
    // A lambda cannot call itself by name when declared with auto, so it is held in a
    // std::function and captured by reference.
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* item, const QString& parent) {
      out << item->text(0) + QStringLiteral(" < ") + parent;
      for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i), item->text(0));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      walk(tree->topLevelItem(i), QString());
    return out;
  }
};

TEST_F(ReferenceWindows, ActivityTreeOfThePeriodPreselectsAndPicksFromTheSearchList)
{
  addPeriods();
  // 15 June 2023 falls in the period that starts on 2023-01-01, so the tree should hold 47 and 479
  // and nothing from 2020.
  TCodeTreeForm form(db(), TCodeTreeForm::EconomActivities, QStringLiteral("479"), QDate(2023, 6, 15));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Икономически дейности"));
  EXPECT_EQ(form.SearchLabel->text(), QStringLiteral("Търсене:"));
  EXPECT_EQ(texts(form.TreeView1),
            QStringList({QStringLiteral("Икономически дейности < "), QStringLiteral("47   Търговия на дребно < Икономически дейности"),
                         QStringLiteral("479   Извън магазини < 47   Търговия на дребно")}))
      << "only the 2023 tree";
  EXPECT_EQ(form.SelectedCode(), QStringLiteral("479")) << "the incoming code is preselected";
  EXPECT_EQ(form.StatusBar1->currentMessage(), QStringLiteral("479   Извън магазини"));

  // Picking 479 from the search list selects its node.
  form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
  QTest::keyClicks(form.Edit1->InnerEdit(), QStringLiteral("4")); // the first key opens the list
  ASSERT_NE(form.Edit1->List(), nullptr);
  // The list has taken over the typing, so the remaining keys go to its grid. Together with the
  // first key the search text is 479, which leaves one record.
  QTest::keyClicks(form.Edit1->List()->Grid(), QStringLiteral("79"));
  EXPECT_EQ(form.qrySearch.recordCount(), 1);
  QTest::keyClick(form.Edit1->List()->Grid(), Qt::Key_Return);
  EXPECT_EQ(form.SelectedCode(), QStringLiteral("479"));
  EXPECT_EQ(form.SelectedName(), QStringLiteral("Извън магазини"));
  // The edit shows code and name with one space between them, while the tree nodes use three.
  EXPECT_EQ(form.Edit1->Text(), QStringLiteral("479 Извън магазини"));
}

TEST_F(ReferenceWindows, ChooseOnTheRootGivesZeroAndAnEmptyNameAndCancelGivesNothing)
{
  addPeriods();
  // Both variables start with old values, so the test can tell a result that was written from one
  // that was left alone.
  QString code = QStringLiteral("479");
  QString name = QStringLiteral("стар");
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCodeTreeForm*>(w);
    ASSERT_NE(form, nullptr);
    form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
    form->ChooseButton->click();
  });
  EXPECT_TRUE(ChooseEconomActivityEx(code, name, QDate(2023, 6, 15)));
  // The root counts as a valid choice. It hands back its code "0" with an empty name, not its
  // caption.
  EXPECT_EQ(code, QStringLiteral("0"));
  EXPECT_EQ(name, QString());

  code = QStringLiteral("4711");
  // Rejecting must leave the caller's code as it was, which is why it is set to a value other than
  // the "0" chosen before.
  ModalDriver::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(ChooseEconomActivity(code, QDate(2021, 3, 1)));
  EXPECT_EQ(code, QStringLiteral("4711")) << "nothing unless \"Избор\"";

  // The date in 2021 selects the 2020 period, where 4711 exists. It is preselected from the
  // incoming code, so the double click on the current item confirms that same code and fills in
  // its name.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCodeTreeForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->SelectedCode(), QStringLiteral("4711"));
    // A double click confirms.
    emit form->TreeView1->itemDoubleClicked(form->TreeView1->currentItem(), 0);
  });
  EXPECT_TRUE(ChooseEconomActivityEx(code, name, QDate(2021, 3, 1)));
  EXPECT_EQ(name, QStringLiteral("С преобладаване на храни"));
}

TEST_F(ReferenceWindows, ProfessionsHangUnderTheLongestPrefixOrTheRoot)
{
  addPeriods();
  TCodeTreeForm form(db(), TCodeTreeForm::Professions, QString(), QDate(2024, 1, 1));
  // Build() fills the tree without the window being shown, so no window exposure has to be awaited
  // here.
  form.Build();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Професии"));
  const QStringList tree = texts(form.TreeView1);
  EXPECT_TRUE(tree.contains(QStringLiteral("311201   Техник строител < 3112   Строителни техници"))) << tree.join('\n').toStdString();
  // Neither 4 nor 41 exists in this period, so 4110 falls back to the root.
  EXPECT_TRUE(tree.contains(QStringLiteral("4110   Общи офис служители < Професии"))) << tree.join('\n').toStdString();
  EXPECT_FALSE(tree.join(QLatin1Char('\n')).contains(QStringLiteral("9999"))) << "another period";
  EXPECT_EQ(form.qrySearch.fieldByName(QStringLiteral("Code"))->displayLabel(), QStringLiteral("Код НКП"));

  QString code;
  QString name;
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCodeTreeForm*>(w);
    ASSERT_NE(form, nullptr);
    // The root's children follow code order: 3 at index 0 with its chain below it, then 4110 at
    // index 1.
    form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0)->child(1)); // 4110
    form->ChooseButton->click();
  });
  EXPECT_TRUE(ChooseProfessionEx(code, name, QDate(2024, 1, 1)));
  EXPECT_EQ(code, QStringLiteral("4110"));
  EXPECT_EQ(name, QStringLiteral("Общи офис служители"));
}

TEST_F(ReferenceWindows, AnEmptyPeriodSaysWhichTableIsEmptyAndWhereItIsFilled)
{
  addPeriods();
  // Just the professions of period 2 are removed. Its activities stay, so the later check can show
  // that emptiness is judged per table.
  exec(QStringLiteral("delete from \"Professions\" where \"PeriodMOD\" = 2"));
  QString code = QStringLiteral("4110");
  // No window opens: the message names the table and the window that fills it.
  EXPECT_FALSE(ChooseProfession(code, QDate(2024, 1, 1)));
  EXPECT_EQ(code, QStringLiteral("4110"));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral(
      "Няма професии (НКП) за периода на датата 01.01.2024. Попълнете ги от меню \"Информация\" - \"Мин. осиг. "
      "доходи\", страница \"Професии\".")))
      << QuietProcessingMessage.toStdString();
  // An empty message means the table has rows for that date. For 2019 no period applies yet, so
  // the activities count as empty although both periods have some.
  EXPECT_TRUE(CodeTreeEmptyMessage(db(), TCodeTreeForm::EconomActivities, QDate(2024, 1, 1)).isEmpty());
  EXPECT_TRUE(CodeTreeEmptyMessage(db(), TCodeTreeForm::EconomActivities, QDate(2019, 1, 1))
                  .startsWith(QStringLiteral("Няма икономически дейности (НКИД)")))
      << "before the first period";
}

// Two regions and one town, which starts in region 2 (Ловеч). Obl is the key that a town stores;
// Kod is a separate number, so region 1 has Kod 15.
class TownsAndRegions : public ReferenceWindows {
protected:
  void SetUp() override
  {
    ReferenceWindows::SetUp();
    exec(QStringLiteral("insert into \"Obl\" (\"Obl\", \"Name\", \"Kod\") values (1, 'Плевен', 15), (2, 'Ловеч', 11)"));
    exec(QStringLiteral("insert into \"NMes\" (\"NMes\", \"Obl\", \"Name\", \"PKod\", \"TKod\") values "
                        "(1, 2, 'Луковит', '5770', '0697')"));
  }
};

TEST_F(TownsAndRegions, AnEmptyTownListSaysHowToAddAndTheHintGoesWithTheFirstRow)
{
  // Removes the fixture's only town, since the hint is meant for an empty table.
  exec(QStringLiteral("delete from \"NMes\""));
  TTownForm form(db());
  form.show();
  EXPECT_TRUE(form.EmptyHint->isVisible());
  EXPECT_EQ(form.EmptyHint->text(),
            QStringLiteral("Таблицата \"Населени места\" е празна: добавете запис с бутона \"+\" на навигатора."));
  // The hint has to react to the posted row while the window stays open, without the form being
  // reopened.
  form.Table.append();
  form.Table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Тетевен"));
  form.Table.post();
  EXPECT_FALSE(form.EmptyHint->isVisible());
}

TEST_F(TownsAndRegions, TheRegionEllipsisStoresTheChosenRegionAndPosts)
{
  QString name;
  QString pkod;
  QString region;
  // Runs while ChooseTown() is waiting on its window. The regions window opens from inside that
  // one, so a second handler is registered here before the edit button is clicked.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TTownForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Населени места"));
    EXPECT_NE(form->DBNavigator1->button(TQorDBNavigator::Insert), nullptr) << "editable";
    EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->QorDBGrid1);
    EXPECT_EQ(form->UStatusBarSec1->PanelText(0), QStringLiteral("Брой записи: 1"));
    EXPECT_EQ(form->Table.fieldByName(QStringLiteral("OblL"))->asString(), QStringLiteral("Ловеч"));
    form->QorDBGrid1->SetCurrentColumnNumber(4); // "Област"
    ModalDriver::onNextModal(
        [](QWidget* r) {
          auto* regions = qobject_cast<TRefGridForm*>(r);
          ASSERT_NE(regions, nullptr);
          EXPECT_EQ(regions->windowTitle(), QStringLiteral("Области"));
          // Moves from the town's present region, key 2, to key 1, so that a changed value can be
          // seen after the choice.
          ASSERT_TRUE(regions->Table.locate(QStringLiteral("Obl"), 1));
          regions->ChooseButton->click();
        },
        form);
    EXPECT_TRUE(form->QorDBGrid1->ClickEditButton());
    // The region is posted as soon as it is chosen. Closing the town window with its cancel button
    // afterwards does not undo it, as the stored key 1 at the end confirms.
    EXPECT_EQ(form->Table.state(), DataSetState::Browse) << "posted";
    EXPECT_EQ(form->Table.fieldByName(QStringLiteral("OblL"))->asString(), QStringLiteral("Плевен"));
    form->CancelButton->click();
  });
  EXPECT_FALSE(ChooseTown(name, pkod, region)) << "closed without \"Избор\"";
  // The result is false, yet name, postal code and region are still filled from the current row.
  // Callers that must keep their old values have to look at the return value.
  EXPECT_EQ(name, QStringLiteral("Луковит"));
  EXPECT_EQ(pkod, QStringLiteral("5770"));
  EXPECT_EQ(region, QStringLiteral("Плевен"));
  EXPECT_EQ(scalar(QStringLiteral("select \"Obl\" from \"NMes\" where \"NMes\" = 1")).toInt(), 1);
}

TEST_F(TownsAndRegions, RegionsHandBackTheCurrentRowWhateverTheAnswer)
{
  struct Case {
    bool choose;
    int obl;
  };
  // One run accepts on row 2 and the other cancels on row 1. Because obl starts at 0 each time, a
  // 1 after cancelling proves that the row is handed back in that case too.
  for (const Case& c : {Case{true, 2}, Case{false, 1}}) {
    int obl = 0;
    ModalDriver::onNextModal([c](QWidget* w) {
      auto* form = qobject_cast<TRefGridForm*>(w);
      ASSERT_NE(form, nullptr);
      QStringList shown;
      for (const GridColumn& column : form->QorDBGrid1->Columns())
        shown << column.fieldName;
      EXPECT_EQ(shown, QStringList({QStringLiteral("Kod"), QStringLiteral("Name")})) << "Obl is hidden";
      // Obl is not among the grid's columns but remains a field of the table, so it can still be
      // used to locate a row.
      form->Table.locate(QStringLiteral("Obl"), c.obl);
      (c.choose ? form->ChooseButton : form->CancelButton)->click();
    });
    EXPECT_EQ(ChooseRegion(obl), c.choose);
    EXPECT_EQ(obl, c.obl);
  }
}

TEST_F(ReferenceWindows, TerritorialDivisionChooserGivesCodeAndName)
{
  QString text;
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TRefGridForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ТП на Dravo"));
    EXPECT_EQ(form->DBNavigator1->button(TQorDBNavigator::Insert), nullptr) << "read-only";
    // Rows are picked by record number here; record 14 is the one whose code is 14. The chooser
    // then returns code and name joined by one space.
    form->Table.setRecNo(14);
    form->ChooseButton->click();
  });
  EXPECT_TRUE(ChooseTPDravo(text));
  EXPECT_EQ(text, QStringLiteral("14 Плевен"));
  ModalDriver::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  text = QStringLiteral("стар");
  // Unlike the region chooser, this one leaves the caller's text alone when it is rejected.
  EXPECT_FALSE(ChooseTPDravo(text));
  EXPECT_EQ(text, QStringLiteral("стар"));
}

TEST_F(ReferenceWindows, EmployerButtonsStoreWhatWasPicked)
{
  addPeriods();
  TEmployer form(db());
  // Finds the editor bound to a field name. The cast gives null for an editor that is not a
  // QLineEdit, so it suits the plain text fields alone.
  auto edit = [&](const char* field) { return qobject_cast<QLineEdit*>(form.editorOf(QString::fromLatin1(field))); };
  ModalDriver::onNextModal([](QWidget* w) {
    auto* chooser = qobject_cast<TRefGridForm*>(w);
    ASSERT_NE(chooser, nullptr);
    chooser->Table.setRecNo(14);
    chooser->ChooseButton->click();
  });
  // One choice fills two fields: record 14 is split into the code "14" and the name "Плевен".
  form.findChild<QPushButton*>(QStringLiteral("btnChooseTPDravo"))->click();
  EXPECT_EQ(edit("TPDravoCode")->text(), QStringLiteral("14"));
  EXPECT_EQ(edit("TPDravoName")->text(), QStringLiteral("Плевен"));

  ModalDriver::onNextModal([](QWidget* w) {
    auto* calendar = w->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2019, 11, 2)) << "opens at the field's date";
    calendar->setSelectedDate(QDate(2021, 5, 7));
    w->findChild<QPushButton*>(QStringLiteral("ChooseBtn"))->click();
  });
  auto* cardDate = form.findChild<TQorDateTimePicker*>(QStringLiteral("edEmpLKD"));
  ASSERT_NE(cardDate, nullptr) << "the one date editor";
  // The date is set before the button is clicked because the calendar takes its starting day from
  // the editor. The handler above then checks for 2 November 2019.
  cardDate->SetDate(QDate(2019, 11, 2));
  form.findChild<QToolButton*>(QStringLiteral("btnDateEmpLKD"))->click();
  EXPECT_EQ(cardDate->Date(), QDate(2021, 5, 7));
  EXPECT_EQ(cardDate->text(), QStringLiteral("07.05.2021"));

  ModalDriver::onNextModal([](QWidget* w) {
    auto* tree = qobject_cast<TCodeTreeForm*>(w);
    ASSERT_NE(tree, nullptr);
    // The node lies below the root and below 47, so the search must be recursive. An exact match
    // needs the full node text with its three spaces.
    const QList<QTreeWidgetItem*> found = tree->TreeView1->findItems(QStringLiteral("479   Извън магазини"),
                                                                    Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << "today's period (2023 and later)";
    tree->TreeView1->setCurrentItem(found.first());
    tree->ChooseButton->click();
  });
  // No date is passed from the form. Finding 479 relies on today's date falling in the period that
  // starts in 2023.
  form.findChild<QPushButton*>(QStringLiteral("btnChooseNKID"))->click();
  EXPECT_EQ(edit("NKID")->text(), QStringLiteral("479"));
  // Until now the picks were checked in the editors alone. accept() writes them to the Employer
  // row, where the date is kept in ISO form, 2021-05-07, although the editor shows 07.05.2021.
  form.accept();
  EXPECT_EQ(scalar(QStringLiteral("select \"TPDravoCode\" || '|' || \"TPDravoName\" || '|' || \"EmpLKD\" || '|' || "
                                  "\"NKID\" from \"Employer\""))
                .toString(),
            QStringLiteral("14|Плевен|2021-05-07|479"));
}

// ---- the minimum incomes by period ----

class MinIncomes : public ReferenceWindows {
protected:
  // The base SetUp() must come first, because addPeriods() writes to the database it prepares.
  void SetUp() override
  {
    ReferenceWindows::SetUp();
    addPeriods();
  }
  int count(const char* sql) { return scalar(QString::fromUtf8(sql)).toInt(); }
};

TEST_F(MinIncomes, TheWindowCarriesItsPartsAndTheBarsFollowTheFocusedGrid)
{
  TOsnTables form(db());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Минимални осигурителни доходи"));
  EXPECT_EQ(form.PageControl1->count(), 2);
  EXPECT_EQ(form.tblPeriodMOD.recordCount(), 2);
  // The other tables follow the current period. On the 2023 row they narrow to one group, its two
  // activities and five professions.
  form.tblPeriodMOD.last();
  EXPECT_EQ(form.tblMinOsigDoh.recordCount(), 1);
  EXPECT_EQ(form.tblEconomActivity.recordCount(), 2) << "the activities of the 2023 group";
  EXPECT_EQ(form.tblProfessions.recordCount(), 5);
  struct Case {
    Legacy::TQorDBGrid* grid;
    int rows;
  };
  // Focus moves across three grids, and navigator, search bar and record count must all switch to
  // the new one. For the group grid this means a count of 1 instead of 2.
  for (const Case& c : {Case{form.grdEconomActivity, 2}, Case{form.grdPeriods, 2}, Case{form.grdMinOsigDoh, 1}}) {
    c.grid->setFocus();
    // Lets pending events be handled before the bars are compared with the focused grid.
    QApplication::processEvents();
    EXPECT_EQ(form.ActiveGrid(), c.grid);
    EXPECT_EQ(form.DBNavigator1->GetDataSource(), c.grid->Model()->dataSource());
    EXPECT_EQ(form.FindFirstNextAdv1->DbGrid(), c.grid);
    EXPECT_EQ(form.UStatusBarSec1->PanelText(0), QStringLiteral("Брой записи: %1").arg(c.rows));
  }
  // A new activity takes the current period and group.
  form.Follow(form.grdEconomActivity);
  // Follow() has pointed the navigator at the activities, so this inserts there and not into the
  // group grid, which had the focus last.
  form.DBNavigator1->button(TQorDBNavigator::Insert)->click();
  form.tblEconomActivity.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("4791"));
  form.tblEconomActivity.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("По поръчка"));
  form.DBNavigator1->button(TQorDBNavigator::Post)->click();
  // Just code and name were entered. Both keys must come from the current master rows, period 2
  // and group 2, which gives "2|2".
  EXPECT_EQ(scalar(QStringLiteral("select \"PeriodMOD\" || '|' || \"MinOsigDoh\" from \"EconomActivity\" "
                                  "where \"Code\" = '4791'"))
                .toString(),
            QStringLiteral("2|2"));
}

// The fields carry their Bulgarian labels, so a grid whose columns come from
// a stored layout without titles, and every export of the grids, show them;
// the keys are hidden and not exported.
TEST_F(MinIncomes, FieldsCarryTheirLabelsAndTheKeysAreHidden)
{
  TOsnTables form(db());
  struct Case {
    DataSet* table;
    QStringList shown;  // name=label of the visible fields, in field order
    QStringList hidden;
  } cases[] = {
      {&form.tblPeriodMOD,
       {QStringLiteral("FromDate=От дата"), QStringLiteral("Comment=Забележка")},
       {QStringLiteral("PeriodMOD")}},
      {&form.tblMinOsigDoh,
       {QStringLiteral("Nom=Номер"), QStringLiteral("Name=Наименование"), QStringLiteral("P1=1"), QStringLiteral("P2=2"),
        QStringLiteral("P3=3"), QStringLiteral("P4=4"), QStringLiteral("P5=5"), QStringLiteral("P6=6"),
        QStringLiteral("P7=7"), QStringLiteral("P8=8"), QStringLiteral("P9=9")},
       {QStringLiteral("MinOsigDoh"), QStringLiteral("PeriodMOD")}},
      {&form.tblEconomActivity,
       {QStringLiteral("Code=Код по НКИД"), QStringLiteral("Name=Наименование")},
       {QStringLiteral("EconomActivity"), QStringLiteral("MinOsigDoh"), QStringLiteral("PeriodMOD")}},
      {&form.tblProfessions,
       {QStringLiteral("Code=Код НКПД"), QStringLiteral("Name=Наименование")},
       {QStringLiteral("Professions"), QStringLiteral("PeriodMOD")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table->name.toStdString());
    QStringList shown;
    QStringList hidden;
    // Goes through the fields in table order and sorts them by visibility. Both lists are compared
    // whole, so a new, moved or newly visible field fails the test until the expected lists are
    // changed as well.
    for (int i = 0; i < c.table->fieldCount(); ++i) {
      const Field* f = c.table->field(i);
      if (f->visible)
        shown << f->fieldName() + QLatin1Char('=') + f->displayLabel();
      else
        hidden << f->fieldName();
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(hidden, c.hidden);
  }
  // A stored layout names the columns without titles: the labels show.
  GridColumn fromDate;
  fromDate.fieldName = QStringLiteral("FromDate");
  GridColumn comment;
  comment.fieldName = QStringLiteral("Comment");
  // These columns carry a field name and no title, so the header has to fall back to the label of
  // the field.
  form.grdPeriods->SetColumns({fromDate, comment});
  EXPECT_EQ(form.grdPeriods->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("От дата"));
  EXPECT_EQ(form.grdPeriods->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Забележка"));
}

// A date typed into the periods grid (a new period, "От дата" empty until
// typed) is stored as a date, reads back as one and chooses its period.
TEST_F(MinIncomes, ADateTypedInThePeriodsGridIsStoredAsADate)
{
  TOsnTables form(db());
  form.show();
  // Keyboard focus needs an active window. Without one QApplication::focusWidget() returns null
  // and the cell editor could not be found.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.grdPeriods->setFocus();
  form.Follow(form.grdPeriods);
  form.DBNavigator1->button(TQorDBNavigator::Insert)->click();
  // recNo() counts from 1 and model rows from 0, so record 3 would be row 2. Column 0 is "От
  // дата".
  const int row = form.tblPeriodMOD.recNo() - 1;
  const QModelIndex cell = form.grdPeriods->Model()->index(row, 0);
  form.grdPeriods->setCurrentIndex(cell);
  form.grdPeriods->edit(cell);
  QApplication::processEvents();
  // The open cell editor is reached through the focus. If it had not opened, the focus would stay
  // on the grid and the typed date would go there, which the two checks below rule out.
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor, form.grdPeriods) << "the cell editor is open";
  QTest::keyClicks(editor, QStringLiteral("01.01.2024"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  // Return ends the editing of the cell. The inserted record itself must be settled too before the
  // table is counted with SQL.
  form.tblPeriodMOD.checkBrowseMode();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"PeriodMOD\"")).toInt(), 3);
  EXPECT_EQ(scalar(QStringLiteral("select \"FromDate\" from \"PeriodMOD\" where \"PeriodMOD\" > 2")).toString(),
            QStringLiteral("2024-01-01"));
  // Reads the new key from the table instead of assuming a number; the checks need it to be just
  // the highest one.
  const int added = scalar(QStringLiteral("select max(\"PeriodMOD\") from \"PeriodMOD\"")).toInt();
  // The period in force is the latest one starting on or before the date. 1 March 2024 therefore
  // gets the new period, while 31 December 2023 still belongs to period 2.
  EXPECT_EQ(TDM::GetPeriodMOD(db(), QDate(2024, 3, 1)), added);
  EXPECT_EQ(TDM::GetPeriodMOD(db(), QDate(2023, 12, 31)), 2);
  // The grid shows it as a date, also after the table is read again.
  Field* fromDate = form.tblPeriodMOD.fieldByName(QStringLiteral("FromDate"));
  EXPECT_EQ(fromDate->dataType(), FieldType::Date);
  form.tblPeriodMOD.requery();
  // The row is located by key, because rereading may leave another record current. The field
  // pointer taken before requery() is used again afterwards, so requery() must keep the field
  // objects alive.
  ASSERT_TRUE(form.tblPeriodMOD.locate(QStringLiteral("PeriodMOD"), added));
  EXPECT_EQ(fromDate->asDateTime().date(), QDate(2024, 1, 1));
  EXPECT_EQ(form.grdPeriods->Model()->data(form.grdPeriods->Model()->index(form.tblPeriodMOD.recNo() - 1, 0)).toString(),
            QStringLiteral("01.01.2024"));
  form.tblPeriodMOD.first();
  EXPECT_EQ(fromDate->asDateTime().date(), QDate(2020, 1, 1)) << "a stored ISO date reads as a date";
}

TEST_F(MinIncomes, DeletingAPeriodOrAGroupTakesItsRows)
{
  TOsnTables form(db());
  // The first period is 2020, with a single group that owns three activities. Deleting that group
  // must empty both tables for the period.
  form.tblPeriodMOD.first();
  form.Follow(form.grdMinOsigDoh);
  form.DBNavigator1->button(TQorDBNavigator::Delete)->click(); // quiet: the grid's question says yes
  EXPECT_EQ(count("select count(*) from \"MinOsigDoh\" where \"PeriodMOD\" = 1"), 0);
  EXPECT_EQ(count("select count(*) from \"EconomActivity\" where \"PeriodMOD\" = 1"), 0);
  EXPECT_EQ(form.tblEconomActivity.recordCount(), 0);
  // Switches the navigator's target back to the periods. Without this the next delete would act on
  // the groups.
  form.Follow(form.grdPeriods);
  form.tblPeriodMOD.last();
  form.DBNavigator1->button(TQorDBNavigator::Delete)->click();
  // Covers the period row itself and the three tables that refer to it. The names are put into the
  // SQL text, hence the quoting.
  for (const char* table : {"PeriodMOD", "MinOsigDoh", "EconomActivity", "Professions"}) {
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where \"PeriodMOD\" = 2").arg(QuoteIdent(QString::fromLatin1(table))))
                  .toInt(),
              0)
        << table;
  }
  // The 2020 period outlives the loss of its group. Its profession 9999 is the one still listed.
  EXPECT_EQ(form.tblPeriodMOD.recordCount(), 1);
  EXPECT_EQ(form.tblProfessions.recordCount(), 1) << "the professions of the period left";
}

TEST_F(MinIncomes, CopyIsAllOrNothing)
{
  TOsnTables form(db());
  // The button copies the current period, so 2023 is made current first. Afterwards the form
  // stands on the copy, as the comment text and the detail counts show.
  form.tblPeriodMOD.last();
  form.btnCopy->click();
  EXPECT_EQ(count("select count(*) from \"PeriodMOD\""), 3);
  EXPECT_EQ(form.tblPeriodMOD.fieldByName(QStringLiteral("Comment"))->asString(), QStringLiteral("Копие на 01.01.2023"));
  EXPECT_EQ(form.tblEconomActivity.recordCount(), 2) << "the copy's group with its activities";
  EXPECT_EQ(form.tblProfessions.recordCount(), 5);

  // A copy failing midway leaves no new period and no rows of it.
  exec(QStringLiteral("create trigger \"stop\" before insert on \"Professions\" begin select raise(abort, 'стоп'); end"));
  // Cleared so that a message found after the click can only come from this copy.
  QuietProcessingMessage.clear();
  // The 2020 period has one profession, which is enough to fire the trigger and abort its copy.
  form.tblPeriodMOD.first();
  form.btnCopy->click();
  EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the error is shown";
  // The totals are those left by the first, successful copy: 2 + 1 periods, 2 + 1 groups and 5 + 2
  // activities. Any higher number would mean that part of the failed copy was kept.
  EXPECT_EQ(count("select count(*) from \"PeriodMOD\""), 3);
  EXPECT_EQ(count("select count(*) from \"MinOsigDoh\""), 3);
  EXPECT_EQ(count("select count(*) from \"EconomActivity\""), 7);
  EXPECT_EQ(form.tblPeriodMOD.recordCount(), 3);
}

TEST_F(MinIncomes, TolvenDataReopensTheTablesAlsoAfterAnError)
{
  TOsnTables form(db());
  int runs = 0;
  // Stands in for the real import and fails on purpose. The return after the throw is never
  // reached; it is there to make the lambda's return type bool.
  form.copyFromTolven = [&] {
    ++runs;
    EXPECT_FALSE(form.tblPeriodMOD.active()) << "the tables are closed meanwhile";
    throw EQorException(QStringLiteral("няма данни"));
    return false;
  };
  QuietProcessingMessage.clear();
  form.btnTolven->click();
  // Shows that the click really reached the replacement, without which the check inside it would
  // never have run.
  EXPECT_EQ(runs, 1);
  // The exception must not leave the window with closed tables. They are open again and the error
  // text has gone to the message instead of escaping from the click.
  EXPECT_TRUE(form.tblPeriodMOD.active());
  EXPECT_TRUE(form.tblProfessions.active());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("няма данни")));
}

} // namespace
