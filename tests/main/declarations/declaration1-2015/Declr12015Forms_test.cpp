/*
 * Drives the windows for current rows, for editing one row and for sent batches by keys, clicks
 * and direct calls, then checks both the widgets and the stored table. The first fixture starts
 * with two current rows, one of them wrong, and one sent row; SentForm adds an accepted batch. The
 * hooks runEditor, sendDate and makeProgress replace the modal editor, the date box and the
 * progress display, so commands return without a user. Several tests change the table behind an
 * open window, which keeps its earlier rows until it reads them again.
 */
#include "Declr12015DataForm.h"
#include "Declr12015EditForm.h"
#include "Declr12015ExpForm.h"

#include "CodeListCombo.h"
#include "DataSetTableModel.h"
#include "FindFirstNextAdv.h"
#include "GridEditing.h"
#include "UStatusBarSec.h"
#include "Declr12015Fixture.h"
#include "DeclrKindsFixture.h"
#include "DeclrFormFrame.h"
#include "DataModules.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorDateTimePicker.h"
#include "QorException.h"
#include "GlobalUClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QTreeWidget>

namespace {

// The IDs are kept because tests change a row by SQL while a window shows it. The valid row passes
// the check, the bad one fails on its surname in Latin letters, and the sent one must stay out of
// the window of current rows.
class Declr12015Forms : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    // A new folder for this test, so a column layout saved by another test cannot show up here.
    Legacy::TStoreForm::SetProgramFolder(TestSupport::newTempFolder(QStringLiteral("store")));
    valid = addRow(validRow(2019));
    bad = addRow(with(validRow(2019), {{QStringLiteral("F6"), QStringLiteral("ivanov")}}));
    sent = addRow(with(validRow(2019), {{QStringLiteral("Status"), 1},
                                        {QStringLiteral("ExportNo"), 1},
                                        {QStringLiteral("ExportDate"), QStringLiteral("2020-01-10")}}));
  }
  // Values that pass the row check as they stand; tests override single fields through with().
  // Status and ExportNo are left out, and a row added without them counts as current.
  static QVariantMap validRow(int year)
  {
    return {{QStringLiteral("F1"), 3},
            {QStringLiteral("F2"), year},
            {QStringLiteral("F4"), QStringLiteral("7501010010")},
            {QStringLiteral("F5"), 0},
            {QStringLiteral("F6"), QStringLiteral("ИВАНОВ")},
            {QStringLiteral("F7"), QStringLiteral("ИП")},
            {QStringLiteral("F8"), 1},
            {QStringLiteral("F20"), 22},
            {QStringLiteral("F36"), 1000.0},
            {QStringLiteral("F37"), 10.0},
            {QStringLiteral("F56"), 0}};
  }
  void TearDown() override
  {
    Legacy::TStoreForm::SetProgramFolder(QString());
    Declr12015Company::TearDown();
  }
  int valid = 0, bad = 0, sent = 0;
};

// The fixture has three rows and the window shows two, as the sent row is outside its range. The
// error box starts hidden and its action disabled, because no check has run yet.
TEST_F(Declr12015Forms, CurrentDataShowsOnlyCurrentRows)
{
  TDeclr12015Data form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Текущи данни по Декларация 1 - 2015"));
  EXPECT_EQ(form.model->rowCount(), 2);
  EXPECT_FALSE(form.GroupBox1->isVisible());
  form.UpdateActions();
  EXPECT_TRUE(form.actSend->isEnabled());
  EXPECT_FALSE(form.actErrorList->isEnabled());
  // The amounts show with two decimals, the look-up columns their texts.
  const int amount = [&] {
    for (int c = 0; c < form.model->columnCount(); ++c) {
      if (form.model->fieldAt(c)->fieldName() == QLatin1String("F36")) {
        return c;
      }
    }
    return -1;
  }();
  // -1 means the column is missing; without this stop the index below would be invalid and the
  // failure harder to understand.
  ASSERT_GE(amount, 0);
  EXPECT_EQ(form.model->data(form.model->index(0, amount)).toString(), QStringLiteral("1000.00"));
  EXPECT_EQ(form.tblDeclr12015.fieldByName(QStringLiteral("F56L"))->asString(), QStringLiteral("0 - редовни данни"));
}

TEST_F(Declr12015Forms, CurrentRowsShowInTheLegacyGrid)
{
  TDeclr12015Data form;
  form.show();
  // The grid is looked up by object name and type and then compared with the member, so the name,
  // the class and the pointer must lead to the same widget.
  auto* grid = dynamic_cast<Legacy::TQorDBGrid*>(form.findChild<QTableView*>(QStringLiteral("QorDBGrid1")));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid, form.QorDBGrid1);
  EXPECT_EQ(grid->GetDataSet(), &form.tblDeclr12015);
  ASSERT_EQ(grid->model(), form.model);
  ASSERT_EQ(grid->model()->rowCount(), 2);
  int name = -1;
  for (int c = 0; c < form.model->columnCount(); ++c) {
    if (form.model->fieldAt(c)->fieldName() == QLatin1String("F6")) {
      name = c;
    }
  }
  ASSERT_GE(name, 0);
  QStringList names;
  for (int r = 0; r < grid->model()->rowCount(); ++r) {
    names << grid->model()->data(grid->model()->index(r, name)).toString();
  }
  // Sorting frees the comparison from the row order. The Latin name comes first because its
  // letters have lower code points than Cyrillic ones.
  names.sort();
  EXPECT_EQ(names, QStringList({QStringLiteral("ivanov"), QStringLiteral("ИВАНОВ")}));
}

// The width is saved when the form closes and read back by LoadLayout under the current
// LoggedOperator. The inner blocks destroy one form before the next is built, so the width can
// only come from what was stored. Operator 8 has saved nothing and must not get 173.
TEST_F(Declr12015Forms, LayoutIsKeptPerOperatorAcrossCloseAndReopen)
{
  LoggedOperator = 7;
  {
    TDeclr12015Data form;
    form.LoadLayout();
    form.show();
    form.QorDBGrid1->setColumnWidth(1, 173);
    form.close();
  }
  {
    TDeclr12015Data form;
    form.LoadLayout();
    form.show();
    EXPECT_EQ(form.QorDBGrid1->columnWidth(1), 173);
    EXPECT_EQ(form.model->rowCount(), 2);
  }
  LoggedOperator = 8;
  TDeclr12015Data other;
  other.LoadLayout();
  other.show();
  EXPECT_NE(other.QorDBGrid1->columnWidth(1), 173);
}

// UpdateActions is called by hand to recompute the actions. Commands that need a row go off, while
// New stays on, or an empty window could not be filled.
TEST_F(Declr12015Forms, EmptyRangeDisablesSendCheckAndDelete)
{
  exec(QStringLiteral("delete from \"Declr1_2015\" where \"Status\" = 0"));
  TDeclr12015Data form;
  form.UpdateActions();
  EXPECT_FALSE(form.actSend->isEnabled());
  EXPECT_FALSE(form.menuCheck->isEnabled());
  EXPECT_FALSE(form.actDelete->isEnabled());
  EXPECT_TRUE(form.actNew->isEnabled());
}

TEST_F(Declr12015Forms, CheckAllListsErrorsAndGoesToThem)
{
  TDeclr12015Data form;
  form.show();
  // Starting on the first row lets the ID comparison further down prove that the check puts the
  // position back after walking the rows.
  form.tblDeclr12015.first();
  EXPECT_FALSE(form.CheckAllRows(true));
  EXPECT_TRUE(form.GroupBox1->isVisible());
  ASSERT_EQ(form.GroupBox1->ListView1->topLevelItemCount(), 1);
  QTreeWidgetItem* item = form.GroupBox1->ListView1->topLevelItem(0);
  EXPECT_EQ(item->text(0), QStringLiteral("Ред No2"));
  EXPECT_EQ(item->text(1), QStringLiteral("Фамилия (6)"));
  EXPECT_EQ(item->text(2), QStringLiteral("Полето Фамилия (6) съдържа забранен символ: \"I\"!"));
  // A message too long for its column is read whole in its tooltip.
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(item->toolTip(c), item->text(c)) << c;
  EXPECT_EQ(form.tblDeclr12015.fieldByName(QStringLiteral("ID"))->asInteger(), valid); // position kept
  form.UpdateActions();
  EXPECT_EQ(form.actErrorList->text(), QStringLiteral("Скрий списъка с грешки"));

  // Return on an item moves two cursors: the dataset goes to the wrong row and the grid to the
  // column of the wrong field.
  form.GroupBox1->ListView1->setCurrentItem(item);
  QTest::keyClick(form.GroupBox1->ListView1, Qt::Key_Return);
  EXPECT_EQ(form.tblDeclr12015.fieldByName(QStringLiteral("ID"))->asInteger(), bad);
  EXPECT_EQ(form.model->fieldAt(form.QorDBGrid1->currentIndex().column())->fieldName(), QStringLiteral("F6"));

  // SQL goes past the form's dataset, so requery must follow, or the check would still see the
  // names read earlier.
  exec(QStringLiteral("update \"Declr1_2015\" set \"F6\" = 'ИВАНОВ'"));
  form.tblDeclr12015.requery();
  EXPECT_TRUE(form.CheckAllRows(true));
  EXPECT_FALSE(form.GroupBox1->isVisible());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма открити грешки!")));
}

// The result covers the rows reached. A stop at step 2 comes before the second row is judged, so
// the valid first row gives true; with a stop at step 3 both rows are judged and the wrong one
// gives false.
TEST_F(Declr12015Forms, InterruptedCheckJudgesTheRowsSeen)
{
  TDeclr12015Data form;
  form.makeProgress = [] { return std::make_unique<InterruptAt>(2); };
  EXPECT_TRUE(form.CheckAllRows(false)); // the wrong second row was not reached
  form.makeProgress = [] { return std::make_unique<InterruptAt>(3); };
  EXPECT_FALSE(form.CheckAllRows(false));
}

TEST_F(Declr12015Forms, EmployerItemShowsTheBulstatMessage)
{
  exec(QStringLiteral("update \"Employer\" set \"Bulstat\" = '123'"));
  TDeclr12015Data form;
  form.show();
  form.tblDeclr12015.first();
  // The row itself is valid, so the one error comes from the employer's data. Such an error has no
  // row to go to: GoToError shows the message and the record stays 1.
  form.CheckCurrentRow();
  ASSERT_EQ(form.GroupBox1->errors().size(), 1);
  EXPECT_EQ(form.GroupBox1->ListView1->topLevelItem(0)->text(0), QStringLiteral("Служебни данни"));
  // The place column shows its title and the place whole.
  const QFontMetrics metrics(form.GroupBox1->ListView1->font());
  // Strictly less than, so that the longer of the two texts still leaves some space in the column.
  for (const QString& text : {QStringLiteral("Местоположение"), QStringLiteral("Служебни данни")}) {
    EXPECT_LT(metrics.horizontalAdvance(text), form.GroupBox1->ListView1->columnWidth(0)) << text.toStdString();
  }
  form.GoToError(form.GroupBox1->errors().first());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Некоректен БУЛСТАТ въведен в \"Служебни данни\"!")));
  EXPECT_EQ(form.tblDeclr12015.recNo(), 1);
}

TEST_F(Declr12015Forms, NewRowThroughTheEditor)
{
  TDeclr12015Data form;
  // runEditor is called where the editor would be shown modally: it fills the widgets and returns
  // the dialog result. accept() has to run before result() is read, since it may refuse what was
  // entered.
  form.runEditor = [](TDeclr12015Edit& editor) {
    EXPECT_EQ(editor.PageControl1->tabText(editor.PageControl1->currentIndex()), QStringLiteral("Дни и часове"));
    QTest::keyClicks(editor.edit(QStringLiteral("F4")), QStringLiteral("75010100109"));
    EXPECT_EQ(editor.edit(QStringLiteral("F4"))->text(), QStringLiteral("7501010010")); // 10 characters at most
    editor.edit(QStringLiteral("F1"))->setText(QStringLiteral("4"));
    editor.edit(QStringLiteral("F2"))->setText(QStringLiteral("2019"));
    editor.edit(QStringLiteral("F36"))->setText(QStringLiteral("1234.5"));
    editor.cbF56L->setCurrentIndex(editor.cbF56L->findData(8));
    editor.accept();
    return int(editor.result());
  };
  form.NewRow();
  EXPECT_EQ(form.model->rowCount(), 3);
  // Status 0 and ExportNo 0 were not entered in the editor, so they have to come from the form.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 0 and \"ExportNo\" = 0 and "
                                  "\"F4\" = '7501010010' and \"F1\" = 4 and \"F36\" = 1234.5 and \"F56\" = 8"))
                .toInt(),
            1);

  // One hook serves both a new and an edited row. After two cancelled runs the table has 4 rows,
  // the fixture's 3 and the one stored above, and none with 9 in F1.
  form.runEditor = [](TDeclr12015Edit& editor) {
    editor.edit(QStringLiteral("F1"))->setText(QStringLiteral("9"));
    return int(QDialog::Rejected);
  };
  form.NewRow();
  form.EditRow();
  EXPECT_EQ(form.model->rowCount(), 3);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\"")).toInt(), 4);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"F1\" = 9")).toInt(), 0);
}

// With no answer queued the question counts as No and the row stays; the queued Yes lets the
// second call through.
TEST_F(Declr12015Forms, DeleteAsksFirst)
{
  TDeclr12015Data form;
  form.tblDeclr12015.first();
  form.DeleteRow(); // quiet: No
  EXPECT_EQ(form.model->rowCount(), 2);
  ScriptedAnswers::push(mrYes);
  form.DeleteRow();
  EXPECT_EQ(form.model->rowCount(), 1);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Желаете ли да изтриете записа?")));
}

// The wrong row makes the check fail, so both sends ask. No leaves the two rows and the error box
// in view. Yes hides the box and makes batch 2, since the fixture's sent row already has number 1.
TEST_F(Declr12015Forms, SendFromTheFormMakesTheNextBatch)
{
  TDeclr12015Data form;
  form.show();
  form.sendDate = [] { return QDate(2021, 6, 30); };
  ScriptedAnswers::push(mrNo); // errors found: do not go on
  EXPECT_EQ(form.Send().outcome, SendOutcome::Declined);
  EXPECT_TRUE(form.GroupBox1->isVisible());
  EXPECT_EQ(form.model->rowCount(), 2);

  ScriptedAnswers::push(mrYes);
  const Declr12015SendResult r = form.Send();
  EXPECT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_EQ(r.batchNo, 2);
  EXPECT_FALSE(form.GroupBox1->isVisible());
  EXPECT_EQ(form.model->rowCount(), 0);
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 2")).size(), 2);
  form.UpdateActions();
  EXPECT_FALSE(form.actSend->isEnabled());
}

// The grid reads its rows again as soon as they are marked sent: the protocol
// prints over a grid without them.
TEST_F(Declr12015Forms, TheSentRowsLeaveTheGridBeforeTheProtocolPrints)
{
  SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  QLibrary meridel(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/libMeridel.so"));
  ASSERT_TRUE(meridel.load());
  auto* calls = reinterpret_cast<QStringList* (*)()>(meridel.resolve("TestLibCalls"))();
  calls->clear();
  {
    // The inner block ends the print hook and the form before the library is unloaded.
    TDeclr12015Data form;
    form.show();
    form.sendDate = [] { return QDate(2021, 6, 30); };
    form.CheckBox1->setChecked(true);
    ASSERT_EQ(form.tblDeclr12015.recordCount(), 2);
    // -1 tells a print that did not happen from one that saw no rows.
    int rowsAtPrint = -1;
    int shownAtPrint = -1;
    // The callback runs during the library's print call, so it sees the window as it is at that
    // moment and not after Send has returned.
    const OnMeridelPrint look(meridel, [&] {
      rowsAtPrint = form.tblDeclr12015.recordCount();
      shownAtPrint = form.model->rowCount();
    });
    ScriptedAnswers::push(mrYes); // errors found: go on
    EXPECT_EQ(form.Send().outcome, SendOutcome::Sent);
    EXPECT_EQ(calls->size(), 1);
    EXPECT_EQ(rowsAtPrint, 0);
    EXPECT_EQ(shownAtPrint, 0);
  }
  meridel.unload();
  SetLibraryFolder(QString());
}

// KodPrekOsigL shows the text for the code in KodPrekOsig. Delete on the shown column writes null
// to the code column, and for the row under the cursor alone: the bad row keeps its 1.
TEST_F(Declr12015Forms, DeleteKeyClearsTheTerminationCode)
{
  exec(QStringLiteral("update \"Declr1_2015\" set \"KodPrekOsig\" = 1"));
  TDeclr12015Data form;
  form.show();
  int column = -1;
  for (int c = 0; c < form.model->columnCount(); ++c) {
    if (form.model->fieldAt(c)->fieldName() == QLatin1String("KodPrekOsigL")) {
      column = c;
    }
  }
  ASSERT_GE(column, 0);
  form.QorDBGrid1->setCurrentIndex(form.model->index(0, column));
  QTest::keyClick(form.QorDBGrid1, Qt::Key_Delete);
  EXPECT_TRUE(scalar(QStringLiteral("select \"KodPrekOsig\" from \"Declr1_2015\" where \"ID\" = ?"), {valid}).isNull());
  EXPECT_EQ(scalar(QStringLiteral("select \"KodPrekOsig\" from \"Declr1_2015\" where \"ID\" = ?"), {bad}).toInt(), 1);
}

// A name typed into "Фамилия (6)" of a row, Tab, the initials, Enter, as a
// user types along a row: every current row shares the field the window
// sorts by, so the saved row stays where it is; the name is stored, the
// initials go into the next column of the same row, and the cursor stays on
// that row. The first row, a middle one and the last one.
TEST_F(Declr12015Forms, TypingAlongARowKeepsTheRowAndItsValues)
{
  // With the fixture's two this makes three current rows, the number that the loop and the row
  // count check rely on.
  addRow(with(validRow(2019), {{QStringLiteral("F6"), QStringLiteral("ПЕТКОВ")}}));
  for (const int row : {0, 1, 2}) {
    SCOPED_TRACE(row);
    // A failed ASSERT returns from the function it stands in. The lambda confines that to one
    // pass, so the remaining rows are still tried.
    [&] {
      // The window deletes itself after a close. QPointer then turns null, and the guard's delete
      // does nothing.
      QPointer<TDeclr12015Data> form = TestSupport::shownWindow<TDeclr12015Data>();
      const auto gone = qScopeGuard([&form] { delete form.data(); }); // also after a failed step
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      Legacy::TQorDBGrid* grid = form->QorDBGrid1;
      DataSetTableModel* model = form->model;
      int surname = -1;
      for (int c = 0; c < model->columnCount(); ++c)
        if (model->fieldAt(c)->fieldName() == QLatin1String("F6"))
          surname = c;
      ASSERT_GE(surname, 0);
      // The initials are typed one column to the right of the surname, so the test depends on F7
      // standing next to F6.
      ASSERT_EQ(model->fieldAt(surname + 1)->fieldName(), QStringLiteral("F7"));
      ASSERT_EQ(model->rowCount(), 3);
      DataSet& table = form->tblDeclr12015;
      const Field* key = table.fieldByName(QStringLiteral("ID"));
      // The ID and the order of the rows are read before typing, to be compared with the same
      // reads afterwards.
      const int id = table.valueAt(row, key).toInt();
      std::vector<int> order;
      for (int r = 0; r < model->rowCount(); ++r)
        order.push_back(table.valueAt(r, key).toInt());
      // Each pass types its own name: the letters А, Б and В are added for rows 0, 1 and 2. A name
      // left by an earlier pass cannot be taken for the new one.
      const QString typed = QStringLiteral("ГЕОРГИЕВ%1").arg(QChar(u'А' + row));
      TestSupport::typeAlongRow(*grid, model->index(row, surname), typed, QStringLiteral("ГГ"));
      EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
      EXPECT_EQ(grid->currentIndex(), model->index(row, surname + 1)) << "the cursor stays on the typed row";
      EXPECT_EQ(key->asInteger(), id);
      std::vector<int> shown;
      for (int r = 0; r < model->rowCount(); ++r)
        shown.push_back(table.valueAt(r, key).toInt());
      EXPECT_EQ(shown, order) << "the rows keep their places";
      form->close();
      // close() leaves the deletion to a posted event. Delivering it here means the table is read
      // after the window is gone.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(scalar(QStringLiteral("select \"F6\" from \"Declr1_2015\" where \"ID\" = ?"), {id}).toString(), typed);
      EXPECT_EQ(scalar(QStringLiteral("select \"F7\" from \"Declr1_2015\" where \"ID\" = ?"), {id}).toString(),
                QStringLiteral("ГГ"));
      // Earlier passes leave their initials in the table, so the expected count grows: 1 after row
      // 0, 2 after row 1, 3 after row 2.
      EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"F7\" = ?"), {QStringLiteral("ГГ")})
                    .toInt(),
                row + 1)
          << "no other row took the initials";
    }();
  }
}

// Adds batch 2, accepted, with two rows whose F1 is 5 and then 4, so that sorting by F1 changes
// the order. Together with the base rows the tree has batch 2 first, then batch 1 with one sent
// row, and two rows are current.
class SentForm : public Declr12015Forms {
protected:
  void SetUp() override
  {
    Declr12015Forms::SetUp();
    addRow(with(validRow(2019), {{QStringLiteral("Status"), 2},
                                 {QStringLiteral("ExportNo"), 2},
                                 {QStringLiteral("ExportDate"), QStringLiteral("2020-02-10")},
                                 {QStringLiteral("F1"), 5}}));
    addRow(with(validRow(2019), {{QStringLiteral("Status"), 2},
                                 {QStringLiteral("ExportNo"), 2},
                                 {QStringLiteral("ExportDate"), QStringLiteral("2020-02-10")},
                                 {QStringLiteral("F1"), 4}}));
  }
};

TEST_F(SentForm, BatchGridHasNavigatorFindBarStatusBarAndItsPopupItems)
{
  TDeclr12015Exp form;
  form.LoadTree();
  form.show();
  ASSERT_NE(form.DBNavigator1, nullptr);
  EXPECT_NE(form.DBNavigator1->button(TDeclrNavigator::Last), nullptr);
  EXPECT_EQ(form.DBNavigator1->button(TDeclrNavigator::Insert), nullptr); // browse only
  ASSERT_NE(form.FindFirstNextAdv1, nullptr);
  EXPECT_EQ(form.FindFirstNextAdv1->DbGrid(), form.QorDBGrid1);
  ASSERT_NE(form.UStatusBarSec1, nullptr);
  EXPECT_EQ(form.UStatusBarSec1->GetDataSource(), form.model->dataSource());
  QStringList captions;
  for (QAction* a : form.PopupMenu2->actions()) {
    captions << a->text();
  }
  // The lists are compared position by position, so the order of the menu items counts too.
  EXPECT_EQ(captions, QStringList({QStringLiteral("Връщане на избраните данни в текущи"),
                                   QStringLiteral("Копиране на избраните данни в текущи"), QStringLiteral("Справки"),
                                   QStringLiteral("Видими полета")}));
}

TEST_F(SentForm, TreeOfBatchesAndTheirRows)
{
  TDeclr12015Exp form;
  form.LoadTree();
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Информация за изпратени данни по Декларация 1 - 2015"));
  ASSERT_EQ(form.TreeView1->topLevelItemCount(), 2);
  EXPECT_EQ(form.TreeView1->topLevelItem(0)->text(0), QStringLiteral("10.02.2020"));
  // Selecting a batch loads its rows, and the actions follow its status. Batch 2 is accepted, so
  // marking offers to turn it back to sent, and returning is off.
  form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
  EXPECT_EQ(form.model->rowCount(), 2);
  form.UpdateActions();
  EXPECT_EQ(form.actMark->text(), QStringLiteral("Маркиране на данните за изпрарени"));
  EXPECT_FALSE(form.actReturn->isEnabled());
  EXPECT_FALSE(form.actDelete->isVisible());

  int month = -1;
  for (int c = 0; c < form.model->columnCount(); ++c) {
    if (form.model->fieldAt(c)->fieldName() == QLatin1String("F1")) {
      month = c;
    }
  }
  // The first sort on a column is ascending and a second on the same column descending, so the row
  // under the cursor has 4 in F1 and then 5.
  form.SortByColumn(month);
  EXPECT_EQ(form.qryExpInfo.fieldByName(QStringLiteral("F1"))->asInteger(), 4);
  form.SortByColumn(month);
  EXPECT_EQ(form.qryExpInfo.fieldByName(QStringLiteral("F1"))->asInteger(), 5);
  // A title click of the legacy grid sorts the batch the same way and shows the direction.
  ASSERT_NE(dynamic_cast<Legacy::TQorDBGrid*>(form.findChild<QTableView*>(QStringLiteral("QorDBGrid1"))), nullptr);
  EXPECT_EQ(form.QorDBGrid1->GetDataSet(), &form.qryExpInfo);
  EXPECT_TRUE(form.QorDBGrid1->ReadOnly());
  // The grid's own sort starts again at ascending instead of going on from the two sorts above.
  // SortState() is 1 for ascending and 2 for descending.
  form.QorDBGrid1->SortByColumn(month);
  EXPECT_EQ(form.qryExpInfo.fieldByName(QStringLiteral("F1"))->asInteger(), 4);
  EXPECT_EQ(form.QorDBGrid1->SortState(), 1);
  EXPECT_EQ(form.model->rowCount(), 2);
  form.QorDBGrid1->SortByColumn(month);
  EXPECT_EQ(form.qryExpInfo.fieldByName(QStringLiteral("F1"))->asInteger(), 5);
  EXPECT_EQ(form.QorDBGrid1->SortState(), 2);

  // Status 2 goes to 1, and a sent batch may be returned, so the action comes on.
  form.MarkBatch(); // accepted -> sent
  form.UpdateActions();
  EXPECT_TRUE(form.actReturn->isEnabled());
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 2 and \"Status\" = 1")).size(), 2);
}

// This window is ended by reject() and not by close(), and the layout has to be saved on that way
// out too.
TEST_F(SentForm, LayoutIsKeptAcrossCloseAndReopen)
{
  LoggedOperator = 7;
  {
    TDeclr12015Exp form;
    form.LoadTree();
    form.LoadLayout();
    form.show();
    form.QorDBGrid1->setColumnWidth(1, 171);
    form.reject();
  }
  TDeclr12015Exp form;
  form.LoadTree();
  form.LoadLayout();
  form.show();
  EXPECT_EQ(form.QorDBGrid1->columnWidth(1), 171);
}

TEST_F(SentForm, ReturningTheLastBatchEmptiesTheGrid)
{
  TDeclr12015Exp form;
  form.LoadTree();
  form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(1)); // batch 1, sent
  EXPECT_EQ(form.selectedBatch(), 1);
  // The 2 current rows stay and the returned one makes 3. Batch 1 has no rows left and drops out
  // of the tree.
  form.ReturnBatch(); // quiet: the current rows stay
  EXPECT_EQ(form.TreeView1->topLevelItemCount(), 1);
  EXPECT_EQ(statusOf(QStringLiteral("\"Status\" = 0")).size(), 3);
  form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
  form.ReturnBatch(); // accepted: nothing happens
  EXPECT_EQ(form.TreeView1->topLevelItemCount(), 1);
  // Marking turns batch 2 from accepted to sent and keeps it selected, so the return that follows
  // works on it and empties both tree and grid.
  form.MarkBatch();
  form.ReturnBatch();
  EXPECT_EQ(form.TreeView1->topLevelItemCount(), 0);
  EXPECT_EQ(form.model->rowCount(), 0);
}

TEST_F(SentForm, SelectedRowsAreCopiedAndReturned)
{
  TDeclr12015Exp form;
  form.LoadTree();
  form.show();
  form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
  form.MarkBatch(); // sent again
  form.QorDBGrid1->selectRow(1);
  // Yes clears the two current rows and one copy is added, which makes 1. The later No keeps that
  // copy, and the returned row makes 2. Batch 2 still has its other row and so keeps its place in
  // the tree.
  ScriptedAnswers::push(mrYes); // clear the current rows first
  form.CopySelectedRows();
  EXPECT_EQ(statusOf(QStringLiteral("\"Status\" = 0")).size(), 1);
  form.QorDBGrid1->selectRow(0);
  ScriptedAnswers::push(mrNo);
  form.ReturnSelectedRows();
  EXPECT_EQ(statusOf(QStringLiteral("\"Status\" = 0")).size(), 2);
  EXPECT_EQ(form.model->rowCount(), 1);
  EXPECT_EQ(form.TreeView1->topLevelItemCount(), 2);
}

TEST_F(SentForm, TheOpenCurrentWindowShowsRowsReturnedOrCopiedBack)
{
  TDeclr12015Data current;
  current.show();
  ASSERT_EQ(current.model->rowCount(), 2);
  TDeclr12015Exp sentForm;
  sentForm.LoadTree();
  sentForm.show();
  sentForm.TreeView1->setCurrentItem(sentForm.TreeView1->topLevelItem(1)); // batch 1, sent
  sentForm.ReturnBatch(); // quiet: the current rows stay
  // The other window follows the change through the event loop, so events must be processed before
  // its rows are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(current.model->rowCount(), 3) << "the returned row shows without a refresh";
  sentForm.TreeView1->setCurrentItem(sentForm.TreeView1->topLevelItem(0)); // batch 2, accepted
  // Copying works for an accepted batch, unlike returning, and leaves the batch in place: 3 + 2
  // rows make 5.
  sentForm.CopyBatch();
  QCoreApplication::processEvents();
  EXPECT_EQ(current.model->rowCount(), 5) << "the copied rows show without a refresh";
  // A row being edited in the current window keeps its typing.
  current.tblDeclr12015.edit();
  current.tblDeclr12015.fieldByName(QStringLiteral("F6"))->setAsString(QStringLiteral("ПЕТРОВ"));
  // A reload now would discard the open edit, so the window has to leave its rows as they are
  // while the dataset is in Edit state.
  sentForm.CopyBatch();
  QCoreApplication::processEvents();
  EXPECT_EQ(current.tblDeclr12015.state(), DataSetState::Edit);
  EXPECT_EQ(current.tblDeclr12015.fieldByName(QStringLiteral("F6"))->asString(), QStringLiteral("ПЕТРОВ"));
  current.tblDeclr12015.cancel();
}

TEST(Declr12015SendDate, ClosingTheBoxTakesTheDateShown)
{
  // With quiet mode off the box really opens and AskDeclrSendDate blocks in it. The timer is
  // therefore set up first and fires inside the box's own event loop, where the box is the active
  // modal widget.
  QuietProcessing = false;
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Дата на изпращане"));
    auto* picker = dialog->findChild<TQorDateTimePicker*>(QStringLiteral("DateTimePicker1"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->date(), QorToday());
    // A date typed whole, without dots, and the box closed.
    QTest::keyClicks(picker, QStringLiteral("11042022"));
    // Closing counts as accepting: 11042022 is taken as day 11, month 04, year 2022.
    dialog->close();
  });
  EXPECT_EQ(AskDeclrSendDate(), QDate(2022, 4, 11));
}

// ---- the form as a user meets it ----

int columnOf(const TDeclr12015Data& form, const char* field)
{
  // Columns can be moved, so they are found by field name; -1 means that the model has no such
  // column.
  for (int c = 0; c < form.model->columnCount(); ++c) {
    if (form.model->fieldAt(c)->fieldName() == QLatin1String(field)) {
      return c;
    }
  }
  return -1;
}

// The combos' lists have no entry for code 1 in F5 or code 2 in F56, so the bare number is shown.
// Saving a changed surname must not replace either with a listed code or with null; in SQL a null
// part would make the whole joined text null.
TEST_F(Declr12015Forms, EditorKeepsStoredCodesItsListsLack)
{
  exec(QStringLiteral("update \"Declr1_2015\" set \"F5\" = 1, \"F56\" = 2 where \"ID\" = ?"), {valid});
  TDeclr12015Data form;
  ASSERT_TRUE(form.tblDeclr12015.locate(QStringLiteral("ID"), valid));
  form.runEditor = [](TDeclr12015Edit& editor) {
    EXPECT_EQ(editor.cbF5L->currentText(), QStringLiteral("1")); // shown as it is
    EXPECT_EQ(editor.cbF56L->currentText(), QStringLiteral("2"));
    editor.edit(QStringLiteral("F6"))->setText(QStringLiteral("ПЕТРОВ"));
    editor.accept();
    return int(editor.result());
  };
  form.EditRow();
  EXPECT_EQ(scalar(QStringLiteral("select \"F6\" || '/' || \"F5\" || '/' || \"F56\" from \"Declr1_2015\" where \"ID\" = ?"),
                   {valid})
                .toString(),
            QStringLiteral("ПЕТРОВ/1/2"));

  // Picking another item does change the code.
  form.runEditor = [](TDeclr12015Edit& editor) {
    editor.cbF56L->setCurrentIndex(editor.cbF56L->indexOfCode(8));
    editor.accept();
    return int(editor.result());
  };
  form.EditRow();
  EXPECT_EQ(scalar(QStringLiteral("select \"F56\" from \"Declr1_2015\" where \"ID\" = ?"), {valid}).toInt(), 8);
}

TEST_F(Declr12015Forms, EditorNumbersTakeTheDecimalCommaAndNameWhatIsExpected)
{
  struct Case {
    const char* field;
    const char* typed;
    bool accepted;
    const char* stored; // SQL text of the stored value when accepted
  };
  // F36 takes a decimal comma, a decimal point and a space between thousands. F20 takes whole
  // numbers, so 2,5 is refused.
  const Case cases[] = {
      {"F36", "1234,56", true, "1234.56"},
      {"F36", "1234.5", true, "1234.5"},
      {"F36", "1 234,5", true, "1234.5"},
      {"F36", "12a", false, nullptr},
      {"F20", "22", true, "22"},
      {"F20", "2,5", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QuietProcessingMessage.clear();
    // Each pass starts from 1000 and 22, so a refused text is recognised by the old value still
    // being there.
    exec(QStringLiteral("update \"Declr1_2015\" set \"F36\" = 1000, \"F20\" = 22 where \"ID\" = ?"), {valid});
    TDeclr12015Data form;
    ASSERT_TRUE(form.tblDeclr12015.locate(QStringLiteral("ID"), valid));
    form.runEditor = [&](TDeclr12015Edit& editor) {
      editor.edit(QString::fromLatin1(c.field))->setText(QString::fromUtf8(c.typed));
      editor.accept();
      return int(editor.result());
    };
    form.EditRow();
    const QString stored =
        scalar(QStringLiteral("select %1 from \"Declr1_2015\" where \"ID\" = ?").arg(QString::fromLatin1(c.field)),
               {valid})
            .toString();
    if (c.accepted) {
      // Compared as numbers, since the same amount may be written with a different number of
      // decimals.
      EXPECT_EQ(stored.toDouble(), QString::fromLatin1(c.stored).toDouble());
    } else {
      EXPECT_EQ(stored.toDouble(), QString::fromLatin1(c.field) == QLatin1String("F36") ? 1000.0 : 22.0);
      EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("трябва да съдържа")));
    }
  }
}

TEST_F(Declr12015Forms, AStaleWindowCannotChangeARowSentMeanwhile)
{
  TDeclr12015Data older;
  older.show();
  ASSERT_TRUE(older.tblDeclr12015.locate(QStringLiteral("ID"), valid));
  // Sent from elsewhere after the window read its rows.
  exec(QStringLiteral("update \"Declr1_2015\" set \"Status\" = 1, \"ExportNo\" = 7 where \"Status\" = 0"));

  // The editor refuses to open it.
  bool opened = false;
  // The hook must not run at all: opened stays false if the row is compared with the table before
  // the editor is shown.
  older.runEditor = [&](TDeclr12015Edit& editor) {
    opened = true;
    editor.edit(QStringLiteral("F6"))->setText(QStringLiteral("ДРУГ"));
    editor.accept();
    return int(editor.result());
  };
  QuietProcessingMessage.clear();
  // RunFormCommand catches what the command throws and shows its text, so the refusal can be read
  // from QuietProcessingMessage.
  RunFormCommand([&] { older.EditRow(); });
  EXPECT_FALSE(opened);
  EXPECT_TRUE(QuietProcessingMessage.contains(QString::fromUtf8(kDeclrRowNotCurrent)));

  QCoreApplication::processEvents();
  EXPECT_EQ(older.model->rowCount(), 0); // re-read: the sent rows left the window
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"F6\" = 'ДРУГ'")).toInt(), 0);
}

// Covers three ways to write a row: posting an edit, deleting, and setting a grid cell. In each
// the form read the row as current before it was marked sent, so the refusal cannot come from the
// rows the window holds and has to come from the write itself.
TEST_F(Declr12015Forms, StaleWritesAreRefusedInTheStatementItself)
{
  struct Case {
    const char* name;
    std::function<void(TDeclr12015Data&)> write;
  };
  const Case cases[] = {
      {"post of an edit",
       [](TDeclr12015Data& f) {
         f.tblDeclr12015.edit();
         f.tblDeclr12015.fieldByName(QStringLiteral("F6"))->setAsString(QStringLiteral("ДРУГ"));
         f.tblDeclr12015.post();
       }},
      {"delete",
       [](TDeclr12015Data& f) {
         ScriptedAnswers::push(mrYes);
         f.DeleteRow();
       }},
      {"grid cell", [](TDeclr12015Data& f) {
         const int c = columnOf(f, "F6");
         // recNo() counts from 1 and model rows from 0, hence the minus one.
         f.model->setData(f.model->index(f.tblDeclr12015.recNo() - 1, c), QStringLiteral("ДРУГ"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts both rows back to current, which undoes the previous pass.
    exec(QStringLiteral("update \"Declr1_2015\" set \"Status\" = 0, \"ExportNo\" = 0, \"F6\" = 'ИВАНОВ' where \"ID\" "
                        "in (?, ?)"),
         {valid, bad});
    TDeclr12015Data form;
    ASSERT_TRUE(form.tblDeclr12015.locate(QStringLiteral("ID"), valid));
    // This has to come after the form has read its rows; done earlier, the row would not be in the
    // window at all.
    exec(QStringLiteral("update \"Declr1_2015\" set \"Status\" = 1, \"ExportNo\" = 9 where \"ID\" = ?"), {valid});
    QuietProcessingMessage.clear();
    RunFormCommand([&] { c.write(form); });
    EXPECT_TRUE(QuietProcessingMessage.contains(QString::fromUtf8(kDeclrRowNotCurrent)));
    EXPECT_EQ(scalar(QStringLiteral("select \"F6\" || '/' || \"Status\" from \"Declr1_2015\" where \"ID\" = ?"), {valid})
                  .toString(),
              QStringLiteral("ИВАНОВ/1"));
    // The form re-reads its rows: the sent row leaves it.
    QCoreApplication::processEvents();
    // The sent row can no longer be found, and Browse state shows that the refused edit was not
    // left open.
    EXPECT_FALSE(form.tblDeclr12015.locate(QStringLiteral("ID"), valid));
    EXPECT_EQ(form.tblDeclr12015.state(), DataSetState::Browse);
  }
}

// A second call returns the window already open and re-reads its rows: one of the two current rows
// was marked sent by SQL, so 1 is left.
TEST_F(Declr12015Forms, OneWindowPerForm)
{
  const TestSupport::QtWarningsAllowed raiseIsNotOffered; // the offscreen platform cannot raise a window
  TDeclr12015Data* first = ShowDeclr12015Data();
  ASSERT_NE(first, nullptr);
  exec(QStringLiteral("update \"Declr1_2015\" set \"Status\" = 1, \"ExportNo\" = 5 where \"ID\" = ?"), {valid});
  TDeclr12015Data* second = ShowDeclr12015Data();
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->model->rowCount(), 1); // re-read when brought to the front
  first->close();
  // The closed window exists until the deferred delete is delivered, and a new one can then be
  // made. The third pointer is not compared with the first, because a new object may get the same
  // address.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TDeclr12015Data* third = ShowDeclr12015Data();
  ASSERT_NE(third, nullptr);
  third->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Declr12015Forms, TheErrorBoxOpensWithRoomToRead)
{
  TDeclr12015Data form;
  form.resize(900, 600);
  form.show();
  // Lets the layout settle, here and again after the box appears, so that the splitter sizes read
  // below are the ones on screen.
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.CheckAllRows(false));
  QCoreApplication::processEvents();
  ASSERT_EQ(form.Splitter1->sizes().size(), 2);
  EXPECT_GE(form.Splitter1->sizes()[1], 60);
  EXPECT_TRUE(form.GroupBox1->isVisible());
}

TEST_F(Declr12015Forms, InterruptedCheckSaysHowFarItGot)
{
  TDeclr12015Data form;
  QuietProcessingMessage.clear();
  form.makeProgress = [] { return std::make_unique<InterruptAt>(2); };
  form.CheckAllRows(true);
  EXPECT_TRUE(form.lastCheckInterrupted());
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Няма открити грешки!")));
  // There are two current rows and the stop came at the second, so 1 of 2 was checked. An
  // interrupted check must not claim that no errors were found, even when the rows seen were
  // right.
  EXPECT_TRUE(QuietProcessingMessage.contains(InterruptedCheckMessage(1, 2)));

  QuietProcessingMessage.clear();
  exec(QStringLiteral("update \"Declr1_2015\" set \"F6\" = 'ИВАНОВ'"));
  form.tblDeclr12015.requery();
  // Two rows do not reach step 100, so this check runs to its end and counts as complete.
  form.makeProgress = [] { return std::make_unique<InterruptAt>(100); };
  EXPECT_TRUE(form.CheckAllRows(true));
  EXPECT_FALSE(form.lastCheckInterrupted());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма открити грешки!")));
}

// F5 and F6 in the grid must take the same way as the New and Delete commands, through the editor
// and through the question. Otherwise the grid would add or remove rows by itself.
TEST_F(Declr12015Forms, KeysF5AndF6GoThroughTheEditorAndTheQuestion)
{
  TDeclr12015Data form;
  form.show();
  form.QorDBGrid1->setFocus();
  form.QorDBGrid1->setCurrentIndex(form.model->index(0, columnOf(form, "F6")));
  int editorRuns = 0;
  form.runEditor = [&](TDeclr12015Edit&) {
    ++editorRuns;
    return int(QDialog::Rejected);
  };
  QTest::keyClick(form.QorDBGrid1, Qt::Key_F5);
  EXPECT_EQ(editorRuns, 1);
  EXPECT_EQ(form.model->rowCount(), 2); // cancelled: no row
  // The 3 includes the sent row, which the window does not show.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\"")).toInt(), 3);

  QuietProcessingMessage.clear();
  QTest::keyClick(form.QorDBGrid1, Qt::Key_F6); // quiet answer: No
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Желаете ли да изтриете записа?")));
  EXPECT_EQ(form.model->rowCount(), 2);
  ScriptedAnswers::push(mrYes);
  QTest::keyClick(form.QorDBGrid1, Qt::Key_F6);
  EXPECT_EQ(form.model->rowCount(), 1);
  // The grid's own commands that add or remove rows are off.
  for (Legacy::TDBGridKeyOption o : {Legacy::dgkF5, Legacy::dgkF6, Legacy::dgkCtrlF6, Legacy::dgkF9, Legacy::dgkCtrV}) {
    // The value of an option is its bit number in KeyOptions, so 1u << o tests that option alone.
    EXPECT_EQ(form.QorDBGrid1->KeyOptions & (1u << o), 0u) << o;
  }
}

TEST_F(Declr12015Forms, FrameCarriesEveryComponentAndAVisibleWayToAddARow)
{
  TDeclr12015Data form;
  form.show();
  ASSERT_NE(form.DBNavigator1, nullptr);
  ASSERT_NE(form.FindFirstNextAdv1, nullptr);
  ASSERT_NE(form.UStatusBarSec1, nullptr);
  EXPECT_EQ(form.FindFirstNextAdv1->DbGrid(), form.QorDBGrid1);
  // Puts the cursor on row 1, so that the current record in the status bar is known.
  form.tblDeclr12015.first();
  EXPECT_EQ(form.UStatusBarSec1->PanelText(0), QStringLiteral("Брой записи: 2"));
  EXPECT_EQ(form.UStatusBarSec1->PanelText(1), QStringLiteral("Текущ запис: 1"));
  QStringList captions;
  for (QAction* a : form.PopupMenu1->actions()) {
    captions << a->text();
  }
  EXPECT_EQ(captions, QStringList({QStringLiteral("Изпращане на данни"), QStringLiteral("Контрол на данни"),
                                   QStringLiteral("Нов"), QStringLiteral("Редакция"), QStringLiteral("Изтриване"),
                                   QStringLiteral("Справки"), QStringLiteral("Видими полета")}));
  EXPECT_TRUE(form.btnNew->isVisible());
  int editorRuns = 0;
  form.runEditor = [&](TDeclr12015Edit&) {
    ++editorRuns;
    return int(QDialog::Rejected);
  };
  // The button and the navigator both have to reach the editor. The hook rejects, so two runs
  // leave the row count at 2.
  form.btnNew->click();
  form.DBNavigator1->button(TDeclrNavigator::Insert)->click();
  EXPECT_EQ(editorRuns, 2);
  EXPECT_EQ(form.model->rowCount(), 2);
}

// With no row to edit, EditRow starts a new one, which is why Edit stays on in an empty window
// while Delete goes off. The new row is stored with status 0 and so shows among the current ones.
TEST_F(Declr12015Forms, EditOnAnEmptyRangeStartsANewRow)
{
  exec(QStringLiteral("delete from \"Declr1_2015\" where \"Status\" = 0"));
  TDeclr12015Data form;
  form.UpdateActions();
  EXPECT_TRUE(form.actEdit->isEnabled());
  EXPECT_FALSE(form.actDelete->isEnabled());
  form.runEditor = [](TDeclr12015Edit& editor) {
    editor.edit(QStringLiteral("F6"))->setText(QStringLiteral("НОВ"));
    editor.accept();
    return int(editor.result());
  };
  form.EditRow();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"F6\" = 'НОВ' and \"Status\" = 0"))
                .toInt(),
            1);
}

TEST_F(Declr12015Forms, TerminationCodeIsEditableInTheGridThroughItsList)
{
  TDeclr12015Data form;
  form.show();
  const int column = columnOf(form, "KodPrekOsigL");
  ASSERT_GE(column, 0);
  ASSERT_TRUE(form.tblDeclr12015.locate(QStringLiteral("ID"), valid));
  const QModelIndex cell = form.model->index(form.tblDeclr12015.recNo() - 1, column);
  EXPECT_TRUE(form.model->flags(cell) & Qt::ItemIsEditable);
  // The cell is given the full text of a list entry, and what gets stored is its code: 2 in
  // KodPrekOsig.
  EXPECT_TRUE(form.model->setData(cell, QStringLiteral("2 - По Чл. 54б от КСО")));
  EXPECT_EQ(scalar(QStringLiteral("select \"KodPrekOsig\" from \"Declr1_2015\" where \"ID\" = ?"), {valid}).toInt(), 2);
  ASSERT_TRUE(form.tblDeclr12015.locate(QStringLiteral("ID"), valid));
  EXPECT_EQ(form.model->data(form.model->index(form.tblDeclr12015.recNo() - 1, column)).toString(),
            QStringLiteral("2 - По Чл. 54б от КСО"));

  // The grid's editor is the code-list combo: a stored code its list lacks is kept when untouched.
  exec(QStringLiteral("update \"Declr1_2015\" set \"KodPrekOsig\" = 7 where \"ID\" = ?"), {valid});
  // The code was changed by SQL, so the form has to read it before the cell is edited. The
  // position and the index are then taken anew from the rows just read.
  form.Reload();
  ASSERT_TRUE(form.tblDeclr12015.locate(QStringLiteral("ID"), valid));
  const QModelIndex again = form.model->index(form.tblDeclr12015.recNo() - 1, column);
  form.QorDBGrid1->setCurrentIndex(again);
  form.QorDBGrid1->edit(again);
  auto* combo = form.QorDBGrid1->findChild<TCodeListCombo*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), QStringLiteral("7"));
  // The untouched combo shows 7 as a bare number, and saving must not turn that into a listed code
  // or null. Calling setModelData directly does the storing part of a cell edit without relying on
  // focus changes.
  form.QorDBGrid1->itemDelegate()->setModelData(combo, form.model, again);
  EXPECT_EQ(scalar(QStringLiteral("select \"KodPrekOsig\" from \"Declr1_2015\" where \"ID\" = ?"), {valid}).toInt(), 7);
  combo->setCurrentIndex(combo->indexOfCode(1));
  form.QorDBGrid1->itemDelegate()->setModelData(combo, form.model, again);
  EXPECT_EQ(scalar(QStringLiteral("select \"KodPrekOsig\" from \"Declr1_2015\" where \"ID\" = ?"), {valid}).toInt(), 1);
}

// The name or the identifier typed into the grid and left in its open cell
// editor is stored when the window closes, by its title bar or by the
// program's own close of its windows.
TEST_F(Declr12015Forms, ATypedCellLeftOpenIsStoredWhenTheWindowCloses)
{
  const struct {
    const char* field;
    const char* typed;
    bool titleBar;
  } cases[] = {{"F6", "ПЕТРОВ", true}, {"F4", "7501020018", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto* form = new TDeclr12015Data;
    form->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TDeclr12015Data> alive(form);
    form->show();
    // The cell's editor is found below as the focus widget, and that needs an active window.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_TRUE(form->tblDeclr12015.locate(QStringLiteral("ID"), valid));
    const QModelIndex cell = form->model->index(form->tblDeclr12015.recNo() - 1, columnOf(*form, c.field));
    form->QorDBGrid1->setFocus();
    form->QorDBGrid1->setCurrentIndex(cell);
    form->QorDBGrid1->edit(cell);
    QApplication::processEvents();
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr) << "the cell's editor is open";
    // Replaces the old text and leaves the editor open: no Enter or Tab follows, so storing the
    // value is left to the close.
    line->selectAll();
    line->insert(QString::fromUtf8(c.typed));
    if (c.titleBar) {
      // Closing the QWindow goes through the window system side, as the title bar does; the other
      // branch calls the widget's own close().
      form->windowHandle()->close();
    } else {
      form->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the window closed";
    EXPECT_EQ(scalar(QStringLiteral("select \"%1\" from \"Declr1_2015\" where \"ID\" = ?").arg(QLatin1String(c.field)),
                     {valid})
                  .toString(),
              QString::fromUtf8(c.typed));
    // Does nothing when the window has deleted itself. After a failed close it keeps the window
    // from living on into the next pass.
    delete alive.data();
  }
}

// "Нов" gives the new row the form's values (current, not exported); the
// window closed by its title bar or by the program while the row's editor is
// up stores no row of those values alone.
TEST_F(Declr12015Forms, ANewRowOfTheFormsValuesAloneIsNotStoredWhenTheWindowCloses)
{
  for (const bool titleBar : {true, false}) {
    SCOPED_TRACE(titleBar ? "title bar" : "the program's close");
    QPointer<TDeclr12015Data> form = TestSupport::shownWindow<TDeclr12015Data>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The window is closed from inside the New command, with the dataset in Insert state. Its
    // deletion is deferred, so the form still exists when the hook returns to it.
    form->runEditor = [&form, titleBar](TDeclr12015Edit&) {
      EXPECT_EQ(form->tblDeclr12015.state(), DataSetState::Insert);
      if (titleBar) {
        form->windowHandle()->close();
      } else {
        form->close();
      }
      return int(QDialog::Rejected);
    };
    form->btnNew->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "the window closed";
    delete form.data();
    // Still the fixture's 3 rows: neither the close nor the rejected editor stored the unfinished
    // one.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\"")).toInt(), 3);
  }
}

// A name typed into a cell and left open, then a column title dragged: the
// name is stored before the columns move; a sum the field refuses gives its
// message, the columns stay and the cell keeps the text.
TEST_F(Declr12015Forms, ATitleDragStoresTheOpenCellFirst)
{
  const struct {
    const char* field;
    const char* typed;
    bool mouse; // dragged with the mouse, else moved by the header itself
    bool refused;
  } cases[] = {{"F6", "PETROV", false, false}, {"F36", "12x", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    [&] {
      QPointer<TDeclr12015Data> form = TestSupport::shownWindow<TDeclr12015Data>();
      const auto gone = qScopeGuard([&form] { delete form.data(); }); // also after a failed step
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      ASSERT_TRUE(form->tblDeclr12015.locate(QStringLiteral("ID"), valid));
      const QString select =
          QStringLiteral("select \"%1\" from \"Declr1_2015\" where \"ID\" = ?").arg(QLatin1String(c.field));
      // Kept for the refused case, where the stored value must be the same after the drag.
      const QVariant before = scalar(select, {valid});
      const QModelIndex cell = form->model->index(form->tblDeclr12015.recNo() - 1, columnOf(*form, c.field));
      auto* line = qobject_cast<QLineEdit*>(TestSupport::openCellEditor(*form->QorDBGrid1, cell));
      ASSERT_NE(line, nullptr) << "the cell's editor is open";
      line->selectAll();
      QTest::keyClicks(line, QLatin1String(c.typed));
      // Cleared after typing, so a message found later comes from moving the column.
      QuietProcessingMessage.clear();
      QHeaderView* header = form->QorDBGrid1->horizontalHeader();
      // The edited column goes two places left (right near the start): both titles are in view.
      const int from = columnOf(*form, c.field);
      // A column at 5 goes to 3. One at 1 goes to 3 as well, since 1 - 2 would lie outside the
      // grid.
      const int to = from >= 2 ? from - 2 : from + 2;
      if (c.mouse) {
        TestSupport::dragTitle(*header, from, to);
      } else {
        header->moveSection(from, to); // how the header ends a drag
      }
      if (c.refused) {
        EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the refusal is told";
        EXPECT_EQ(form->model->fieldAt(from)->fieldName(), QLatin1String(c.field)) << "the columns stay";
        // Asks the grid for the cell's editor again instead of using line: the cell must still
        // have an open editor, and it must hold the typed text.
        auto* kept = qobject_cast<QLineEdit*>(
            form->QorDBGrid1->indexWidget(form->model->index(cell.row(), columnOf(*form, c.field))));
        ASSERT_NE(kept, nullptr) << "the editor stays open";
        EXPECT_EQ(kept->text(), QLatin1String(c.typed));
        EXPECT_EQ(scalar(select, {valid}), before);
        // Escape gives up the refused text. Left open, the cell would be offered for storing again
        // when the window closes.
        QTest::keyClick(kept, Qt::Key_Escape);
      } else {
        // Moving a header section ends as a new column order in the model, so the field is now
        // found at the target index.
        EXPECT_EQ(form->model->fieldAt(to)->fieldName(), QLatin1String(c.field)) << "the column moved";
        EXPECT_EQ(scalar(select, {valid}).toString(), QLatin1String(c.typed));
      }
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }();
  }
}

// EAbortQor ends a command without a message, while a database error shows its text. In quiet mode
// that text goes to QuietProcessingMessage, where the test can read it.
TEST(DeclrFormCommand, ErrorsAreShownAndAbortsAreSilent)
{
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  RunFormCommand([] { throw EAbortQor(); });
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  RunFormCommand([] { throw EQorDatabaseError(QStringLiteral("Таблицата е повредена")); });
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Таблицата е повредена")));
  // No fixture stands behind this test, so it sets the global flag back itself.
  QuietProcessing = false;
}

// In quiet mode no box may open, as it would wait for a user; today's date is taken instead.
TEST(Declr12015SendDate, QuietIsToday)
{
  QuietProcessing = true;
  EXPECT_EQ(AskDeclrSendDate(), QDate::currentDate());
  QuietProcessing = false;
}

} // namespace
