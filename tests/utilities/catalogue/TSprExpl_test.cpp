/*
 * Checks a catalogue of report groups and reports, from the plain function that sets the popup
 * menu's flags up to the whole window working over a new folder database. The fixture fixes the
 * clock, holds two operators in memory and passes callbacks that note what the window wanted
 * edited or run. Text and message boxes take their answers from the ScriptedAnswers queue, so an
 * answer has to be pushed before the call that asks. Modal dialogs are driven by a zero-delay
 * timer set before the blocking click, because the code after the click continues only when the
 * dialog has closed.
 */
#include "TSprExpl.h"

#include "FiddorLibraryExports.h"
#include "FolderDatabase.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"

#include "QorDateTimePicker.h"
#include <QDialog>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

#include "TestSupport.h"

namespace TSprExplTest {

TEST(FiddorPopup, RulesOfRightsAndSelection)
{
  // Both aggregates are filled by position and hold mostly bools, so reordering the members of
  // either struct would still compile and would change what each row means.
  struct Case {
    FiddorPopupContext c;
    FiddorPopupState expected;
  };
  // fullRights, inTree, nodeIsRoot, itemKind, groupHasReports, clipboardFull, clipboardIsGroup
  const QList<Case> cases = {
      {{true, true, true, -1, false, false, false}, {true, true, false, false, false, false, false, false}},
      {{true, true, false, -1, false, true, false}, {true, true, true, true, true, true, true, true}},
      {{true, false, false, 2, false, false, false}, {true, true, true, true, true, true, true, false}},
      {{true, false, false, 0, false, false, false}, {true, true, true, false, false, false, false, false}},
      // Without full rights: a group holding a report cannot be deleted, an empty one can.
      {{false, true, false, -1, true, false, false}, {false, false, false, true, false, true, false, false}},
      {{false, true, false, -1, false, false, false}, {false, false, false, true, true, true, false, false}},
      {{false, false, false, 2, false, false, false}, {false, false, false, false, false, true, false, false}},
      {{false, false, false, 1, false, false, false}, {false, false, false, true, true, true, false, false}},
      // A report is not pasted at the root; a group is.
      {{true, true, true, -1, false, true, false}, {true, true, false, false, false, false, false, false}},
      {{true, true, true, -1, false, true, true}, {true, true, false, false, false, false, false, true}},
  };
  // Serves only to name the failing row, since the rows have no labels of their own.
  int i = 0;
  for (const Case& c : cases) {
    const FiddorPopupState s = FiddorPopupRules(c.c);
    // Comparing one tuple checks all eight flags at once and prints them together when a row
    // fails. A flag added to FiddorPopupState goes unchecked until it is listed here.
    const auto tuple = [](const FiddorPopupState& x) {
      return std::tuple(x.addReportVisible, x.copyVisible, x.addReport, x.edit, x.remove, x.cut, x.copy, x.paste);
    };
    EXPECT_EQ(tuple(s), tuple(c.expected)) << "case " << i;
    ++i;
  }
}

// The test body's windows are locals, so they are destroyed before the database and the operators
// they point to.
class SprExpl : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A report added in a test takes its date from this clock; the walk expects 07.04.2025 in the
    // list's third column.
    SetQorNow(QDateTime(QDate(2025, 4, 7), QTime(10, 0)));
    ScriptedAnswers::clear();
    folder = std::make_unique<FolderDatabase>(TestSupport::newTempFolder(), QStringLiteral("test"));
    CreateFiddorTablesIn(folder->db(), false);
    operators.addField(QStringLiteral("Op"), FieldType::Integer);
    operators.addField(QStringLiteral("OpName"), FieldType::String, 30);
    operators.open();
    // The order of these rows matters: the chooser test expects operator 1 on row 0 and reaches
    // operator 2 by moving to row 1.
    for (auto [op, name] : {std::pair{1, "Админ"}, std::pair{2, "Мария"}}) {
      operators.append();
      operators.fieldByName(QStringLiteral("Op"))->setValue(op);
      operators.fieldByName(QStringLiteral("OpName"))->setValue(QString::fromUtf8(name));
      operators.post();
    }
  }
  void TearDown() override
  {
    ScriptedAnswers::clear();
    SetQorNow(QDateTime());
  }
  // Opens the catalogue of operator 1 and loads its view. The callbacks capture this, so the
  // window must not outlive the fixture.
  std::unique_ptr<TSprExpl> window(bool fullRights)
  {
    auto w = std::make_unique<TSprExpl>(
        folder->db(), 1, &operators,
        [this](QString& name, QString& definition) {
          // The name is noted before it is overwritten, so edits holds what the window passed in
          // and not what the editor returned.
          edits << name;
          // An empty nextReport acts as a cancelled edit. Otherwise both references are replaced:
          // "R2" gives the name "R2" and the definition "def R2".
          if (nextReport.isEmpty()) {
            return false;
          }
          name = nextReport;
          definition = QStringLiteral("def ") + nextReport;
          return true;
        },
        [this](const QString& name, const QString& definition) { runs << name + QLatin1Char('|') + definition; },
        fullRights);
    w->LoadView();
    return w;
  }
  // Reads the first column from top to bottom. Inside a group the list begins with "..", so its
  // real elements start at index 1.
  QStringList listTexts(const TSprExpl& w) const
  {
    QStringList out;
    for (int i = 0; i < w.ListView->topLevelItemCount(); ++i) {
      out << w.ListView->topLevelItem(i)->text(0);
    }
    return out;
  }
  std::unique_ptr<FolderDatabase> folder;
  MemDataSet operators;
  // Keeps its value after an edit, so later edits in the same test return the same report until it
  // is set again.
  QString nextReport;
  QStringList edits, runs;
};

// One continuous story: each step starts from the catalogue, selection and clipboard the steps
// before it left, so moving a step changes what later ones see.
TEST_F(SprExpl, AWalkThroughTheCatalogue)
{
  auto w = window(true);
  EXPECT_EQ(w->PathPanel->text(), QStringLiteral("\\Групи справки"));
  EXPECT_EQ(w->GroupCount->text(), QStringLiteral("0 групи"));
  EXPECT_EQ(w->ReportCount->text(), QStringLiteral("0 справки"));
  EXPECT_TRUE(listTexts(*w).isEmpty());
  EXPECT_EQ(w->ListView->columnWidth(0), 400);

  ScriptedAnswers::pushText(QStringLiteral("Заплати"));
  w->AddGroup();
  ScriptedAnswers::pushText(QStringLiteral("Архив"));
  w->AddGroup();
  EXPECT_EQ(listTexts(*w), (QStringList{"Заплати", "Архив"}));
  w->ListView->setCurrentItem(w->ListView->topLevelItem(0));
  // Emitting the signal directly involves no mouse event, so the current item is set by hand
  // first.
  emit w->ListView->itemDoubleClicked(w->ListView->topLevelItem(0), 0);
  // The key is kept because later steps return to this group after the selection has moved
  // elsewhere.
  const int zaplati = w->SelectedGroup();
  EXPECT_EQ(w->PathPanel->text(), QStringLiteral("\\Групи справки\\Заплати"));
  nextReport = QStringLiteral("Ведомост");
  w->AddReport();
  EXPECT_EQ(listTexts(*w), (QStringList{"..", "Ведомост"}));
  EXPECT_EQ(w->ReportCount->text(), QStringLiteral("1 справки"));
  EXPECT_EQ(w->ListView->topLevelItem(1)->text(1), QStringLiteral("Справка"));
  EXPECT_EQ(w->ListView->topLevelItem(1)->text(2), QStringLiteral("07.04.2025"));

  // Enter on a report does not start it; a double click and the button do.
  QTreeWidgetItem* report = w->ListView->topLevelItem(1);
  w->ListView->setCurrentItem(report);
  emit w->ListView->itemActivated(report, 0);
  EXPECT_TRUE(runs.isEmpty());
  EXPECT_TRUE(w->btnRun->isEnabled());
  w->btnRun->click();
  EXPECT_EQ(runs, QStringList{QStringLiteral("Ведомост|def Ведомост")});

  // Cut the report, paste it into "Архив"; the root refuses a report.
  w->Cut(false);
  w->SelectGroup(0);
  EXPECT_FALSE(w->PopupState(true).paste);
  // The first argument is the parent key, 0 for the root; the second picks groups with 0 and
  // reports with 1. Index 1 is the group added second.
  const int arhiv = w->Catalogue().contents(0, 0).value(1).key;
  w->SelectGroup(arhiv);
  EXPECT_TRUE(w->PopupState(true).paste);
  w->Paste();
  EXPECT_EQ(listTexts(*w), (QStringList{"..", "Ведомост"}));
  // Pasting after a cut moves the report: its old group is empty, and the next check shows that
  // the clipboard was emptied too.
  EXPECT_TRUE(w->Catalogue().contents(zaplati, 1).isEmpty());
  EXPECT_FALSE(w->PopupState(true).paste);

  // Copy "Архив" into "Заплати".
  w->Copy(true);
  w->SelectGroup(zaplati);
  w->Paste();
  EXPECT_EQ(listTexts(*w), (QStringList{"..", "Архив"}));
  // The path runs from the root node to "Заплати" and then to the pasted copy, so the tree was
  // refreshed along with the list.
  EXPECT_EQ(w->TreeView->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("Архив"));

  // A search shows the results; a double click goes to the element.
  w->Search({QStringLiteral("ВЕДОМ")});
  // The window is not shown here, so isVisible() would be false in any case; isHidden() tells
  // whether the box itself was hidden.
  EXPECT_FALSE(w->ResultsBox->isHidden());
  // Two hits, the report in "Архив" and its copy under "Заплати". The upper-case Cyrillic query
  // also shows that letter case is ignored.
  ASSERT_EQ(w->ResultsView->topLevelItemCount(), 2);
  EXPECT_EQ(w->ResultsView->topLevelItem(0)->text(1), QStringLiteral("\\Групи справки\\Архив"));
  w->ShowResult(w->ResultsView->topLevelItem(1));
  EXPECT_EQ(w->PathPanel->text(), QStringLiteral("\\Групи справки\\Заплати\\Архив"));
  ASSERT_NE(w->ListView->currentItem(), nullptr);
  EXPECT_EQ(w->ListView->currentItem()->text(0), QStringLiteral("Ведомост"));

  // A move below itself is refused.
  w->SelectGroup(zaplati);
  w->Cut(true);
  // The target is the copy of "Архив" inside the group just cut, so pasting there would make
  // "Заплати" its own descendant.
  w->SelectGroup(w->Catalogue().contents(zaplati, 0).value(0).key);
  ScriptedAnswers::push(mrOk);
  w->Paste();
  EXPECT_EQ(ScriptedAnswers::answered().last(), QStringLiteral("Не може да поставите елемента на избраното място!"));

  // Delete asks; No keeps, Yes removes.
  w->SelectGroup(arhiv);
  ScriptedAnswers::push(mrNo);
  w->Delete(true);
  EXPECT_TRUE(w->Catalogue().element(arhiv).has_value());
  ScriptedAnswers::push(mrYes);
  w->Delete(true);
  EXPECT_EQ(ScriptedAnswers::answered().last(), QStringLiteral("Потвърдете изтриването на елемента \"Архив\" !!!"));
  EXPECT_FALSE(w->Catalogue().element(arhiv).has_value());
  // With the selected group gone the selection falls back to its parent, here the root.
  EXPECT_EQ(w->SelectedGroup(), 0);

  // Another operator's empty catalogue; coming back restores the view.
  w->SelectGroup(zaplati);
  // The selection held on leaving operator 1 is what the return below must bring back, so
  // "Заплати" is selected just before.
  w->ChangeOperator(2);
  EXPECT_EQ(w->SelectedGroup(), 0);
  EXPECT_TRUE(w->ResultsBox->isHidden());
  EXPECT_EQ(w->GroupCount->text(), QStringLiteral("0 групи"));
  w->ChangeOperator(1);
  EXPECT_EQ(w->SelectedGroup(), zaplati);
}

TEST_F(SprExpl, RenameAndEditAndRightsOfTheWindow)
{
  auto w = window(false);
  EXPECT_TRUE(w->btnOperator->isHidden());
  ScriptedAnswers::pushText(QStringLiteral("Група"));
  w->AddGroup();
  const int g = w->Catalogue().contents(0, 0).value(0).key;
  w->SelectGroup(g);
  ScriptedAnswers::pushText(QStringLiteral("Нова \"група\""));
  w->Rename(true);
  EXPECT_EQ(w->PathPanel->text(), QStringLiteral("\\Групи справки\\Нова \"група\""));
  EXPECT_TRUE(w->PopupState(true).remove);
  // Adding through the catalogue bypasses the window, yet the next check sees remove turn off: the
  // state follows the stored contents, not the list on screen.
  w->Catalogue().addReport(g, QStringLiteral("R"), QStringLiteral("d"));
  EXPECT_FALSE(w->PopupState(true).remove);
  // Leaving the group and entering it again fills the list anew, so the report added behind the
  // window is at index 1, after "..".
  w->SelectGroup(0);
  w->SelectGroup(g);
  w->ListView->setCurrentItem(w->ListView->topLevelItem(1));
  nextReport = QStringLiteral("R2");
  w->Rename(false);
  EXPECT_EQ(edits.last(), QStringLiteral("R"));
  EXPECT_EQ(w->Catalogue().element(w->Catalogue().contents(g, 1).value(0).key)->definition, QStringLiteral("def R2"));
  // Cancel of the name changes nothing.
  ScriptedAnswers::push(mrCancel);
  w->Rename(true);
  EXPECT_EQ(w->Catalogue().element(g)->name, QStringLiteral("Нова \"група\""));
}

TEST_F(SprExpl, TheSearchDialogAndTheOperatorChooser)
{
  TestSupport::QtWarningsAllowed offscreen;
  auto w = window(true);
  w->Catalogue().addGroup(0, QStringLiteral("Отчети"));
  w->Catalogue().addGroup(0, QStringLiteral("Други"));
  // Fires inside the dialog's own event loop. A failed ASSERT here leaves only the lambda, not the
  // test, and the dialog would stay open.
  QTimer::singleShot(0, [&] {
    QWidget* form = QApplication::activeModalWidget();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Търсене"));
    form->findChild<QLineEdit*>()->setText(QStringLiteral("отч"));
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("Търси")) {
        b->click();
      }
    }
  });
  w->btnFind->click();
  ASSERT_EQ(w->ResultsView->topLevelItemCount(), 1);
  EXPECT_EQ(w->ResultsView->topLevelItem(0)->text(0), QStringLiteral("Отчети"));
  EXPECT_EQ(w->ResultsView->topLevelItem(0)->text(2), QStringLiteral("Група"));

  // The chooser opens on the current operator; "Избор" on the next row switches.
  int startRow = 0;
  QTimer::singleShot(0, [&] {
    QWidget* form = QApplication::activeModalWidget();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Избор на оператор"));
    auto* grid = form->findChild<QAbstractItemView*>();
    ASSERT_NE(grid, nullptr);
    // Copied out so that it can be checked after the dialog is gone.
    startRow = grid->currentIndex().row();
    grid->setCurrentIndex(grid->model()->index(1, grid->currentIndex().column()));
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("Избор")) {
        b->click();
      }
    }
  });
  w->btnOperator->click();
  EXPECT_EQ(startRow, 0);
  EXPECT_EQ(w->Catalogue().operatorId(), 2);
  EXPECT_TRUE(w->ResultsBox->isHidden());
  EXPECT_EQ(w->GroupCount->text(), QStringLiteral("0 групи"));
}

namespace {
bool noEdit(void*, QString*, QString*) { return false; }
// The context is the address of the caller's QStringList, passed to OperatorSpr as &ran; any other
// pointer type would make this cast invalid.
void recordRun(void* context, const QString& name, const QString&) { static_cast<QStringList*>(context)->append(name); }
} // namespace

TEST_F(SprExpl, TheExportCreatesTheTablesOfAnEmptyFolderAndShowsTheWindow)
{
  TestSupport::QtWarningsAllowed offscreen;
  // The "new" subfolder does not exist yet, so OperatorSpr has to create the folder as well as its
  // tables.
  const QString empty = TestSupport::newTempFolder() + QStringLiteral("/new");
  QStringList ran;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<TSprExpl*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    shown = w->windowTitle() == QStringLiteral("Справки") && !w->btnOperator->isHidden();
    w->btnExit->click();
  });
  OperatorSpr(empty, QStringLiteral("FormPos?FormPos1"), 1, &operators, noEdit, recordRun, &ran, true);
  EXPECT_TRUE(shown);
  FolderDatabase check(empty, QStringLiteral("check"));
  QSqlQuery q(check.db());
  // Counting the rows succeeds on an empty table and fails on a missing one, so this proves only
  // that the tables exist.
  for (const char* table : {"FiddorEl", "OpSStrTr", "OpSNast"}) {
    EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))) << table;
  }
  // The view was saved for the operator on closing.
  ASSERT_TRUE(q.exec(QStringLiteral("select FieldsSet, SelNode from OpSNast where OpID = 1")) && q.next());
  // One width per list column, each ended by a semicolon; the 400 is the first column's starting
  // width, which the walk also checks.
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("400;100;100;"));
}

// The search's two date fields each name their own caption in a refusal.
TEST_F(SprExpl, TheSearchDatesAreNamedByTheirCaptions)
{
  TestSupport::QtWarningsAllowed offscreen;
  auto w = window(true);
  QStringList captions;
  QTimer::singleShot(0, [&] {
    QWidget* form = QApplication::activeModalWidget();
    ASSERT_NE(form, nullptr);
    for (TQorDateTimePicker* date : form->findChildren<TQorDateTimePicker*>())
      captions << date->Caption();
    // Closing the dialog lets the blocked click below return, and the captions are compared after
    // that.
    static_cast<QDialog*>(form)->reject();
  });
  w->btnFind->click();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("От дата"), QStringLiteral("До дата")}));
}

} // namespace TSprExplTest
