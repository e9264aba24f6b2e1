/*
 * Checks the designer's insertion helpers from the choice in a window to the text placed in an
 * edit, a memo or a grid cell. ChooseFieldsOrParams and InsertGetWPForBlankCall both ask a
 * chooser, turn the choice into text and put it at the caret; a cancelled chooser leaves the
 * target as it was. Modal windows are answered by a callback queued before the call that opens
 * them. Several tests replace program-wide state such as PackAdoConnection, the library folder,
 * the user-variable dialog or the fallback chooser, and must put it back, or later tests would run
 * against it.
 */
#include "DataSource.h"
#include "DesignerChoosers.h"
#include "DSetChFieldsU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorException.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorListView.h"
#include "QStringPrint.h"
#include "StoreFormDB.h"
#include "PrintTestDatabase.h"
#include "TestSupport.h"
#include "ExportFuncU.h"
#include "ExportFuncWrappers.h"
#include "ModalDriver.h"
#include "HostLayerU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace DesignerChoosersTest {

// Sum "Обща сума" (float) and Qty "Брой" (integer), then Day (date).
void addFields(MemDataSet& ds)
{
  // The order of adding fixes the record numbers the tests use: Sum is row 1, Qty row 2 and Day
  // row 3.
  ds.addField(QStringLiteral("Sum"), FieldType::Float)->setDisplayLabel(QStringLiteral("Обща сума"));
  ds.addField(QStringLiteral("Qty"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Брой"));
  ds.addField(QStringLiteral("Day"), FieldType::Date)->setDisplayLabel(QStringLiteral("Ден"));
}

// Runs on the chooser once it is shown: the test's steps, then OK or Cancel.
void onChooser(std::function<void(TChoiceFieldsOrParams&)> steps, bool choose)
{
  // Call it before the function under test, which blocks in the chooser until it closes; the zero
  // timer fires within that nested event loop. The steps are copied into the timer's callback, so
  // a temporary may be passed. The type is checked first because the active modal window may be
  // another or none.
  QTimer::singleShot(0, [steps, choose] {
    auto* chooser = dynamic_cast<TChoiceFieldsOrParams*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    steps(*chooser);
    (choose ? chooser->btnOK : chooser->btnCancel)->click();
  });
}

void markRows(TChoiceFieldsOrParams& chooser, std::initializer_list<int> recNos)
{
  // A bookmark belongs to the current record, so the data set is moved to each row before marking
  // it. Going back to the first row at the end leaves the marks as the only trace of the choice.
  for (int recNo : recNos) {
    chooser.mem->setRecNo(recNo);
    chooser.grid->SelectedRows()->append(chooser.mem->bookmark());
  }
  chooser.mem->first();
}

TEST(InsertTextAtCaret, ByTheTargetsClass)
{
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("ab XX cd"));
  QTextCursor c = memo.textCursor();
  c.setPosition(3);
  c.setPosition(5, QTextCursor::KeepAnchor);
  memo.setTextCursor(c);
  EXPECT_TRUE(InsertTextAtCaret(&memo, QStringLiteral("F.A.F")));
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("ab F.A.F cd"));

  QLineEdit edit(QStringLiteral("ab XX cd"));
  edit.setSelection(3, 2);
  EXPECT_TRUE(InsertTextAtCaret(&edit, QStringLiteral("P.B.P")));
  EXPECT_EQ(edit.text(), QStringLiteral("ab P.B.P cd"));
  EXPECT_EQ(edit.cursorPosition(), 8);

  QLabel label(QStringLiteral("x"));
  EXPECT_FALSE(InsertTextAtCaret(&label, QStringLiteral("F.A.F")));
  EXPECT_EQ(label.text(), QStringLiteral("x"));
}

TEST(InsertTextAtCaret, GridWithAndWithoutOpenCellEditor)
{
  MemDataSet ds;
  ds.addField(QStringLiteral("Text"), FieldType::WideString, 100);
  ds.open();
  ds.append();
  ds.fieldByName(QStringLiteral("Text"))->setAsString(QStringLiteral("старо"));
  ds.post();
  DataSource source(&ds);
  TQorDBGrid grid;
  grid.SetDataSource(&source);
  grid.show();
  grid.SetSelectedColumn(0);
  // With no cell editor open the text replaces the whole cell value. The data set is put into Edit
  // and not posted, so the caller still decides whether the change is kept.
  EXPECT_TRUE(InsertTextAtCaret(&grid, QStringLiteral("V.X.V")));
  EXPECT_EQ(ds.state(), DataSetState::Edit);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Text"))->asString(), QStringLiteral("V.X.V"));
  ds.post();

  grid.ShowEditor();
  QLineEdit* editor = grid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  // With the editor open its caret counts: а б with the caret at 1 becomes аF.Y.F б. The field
  // takes the same text at once, without waiting for the editor to close.
  editor->setText(QStringLiteral("а б"));
  editor->setCursorPosition(1);
  EXPECT_TRUE(InsertTextAtCaret(&grid, QStringLiteral("F.Y.F")));
  EXPECT_EQ(editor->text(), QStringLiteral("аF.Y.F б"));
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Text"))->asString(), QStringLiteral("аF.Y.F б"));
  grid.SetDataSource(nullptr);
}

TEST(ChooseFieldsOrParams, MarkedFieldsWithConstantNamesIntoAMemo)
{
  MemDataSet ds;
  addFields(ds);
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("избор"));
  memo.selectAll();
  onChooser(
      [](TChoiceFieldsOrParams& chooser) {
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Избор на полета"));
        // Index 1 puts the caption before the code. In a memo each marked row gets its own line,
        // while a line edit joins the rows with spaces.
        chooser.cbKind->setCurrentIndex(1);
        markRows(chooser, {1, 2});
      },
      true);
  ChooseFieldsOrParams(&ds, 0, &memo, QString());
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("Обща сума F.Sum.F\nБрой F.Qty.F"));
}

TEST(ChooseFieldsOrParams, ParametersWithVariableNamesIntoAnEditAndCancelInsertsNothing)
{
  MemDataSet ds;
  addFields(ds);
  QLineEdit edit;
  onChooser(
      [](TChoiceFieldsOrParams& chooser) {
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Избор на параметри"));
        chooser.cbKind->setCurrentIndex(2);
        // Marked as 2 and then 1, yet Sum is inserted first: the result follows the order of the
        // rows, not of the marking.
        markRows(chooser, {2, 1});
      },
      true);
  ChooseFieldsOrParams(&ds, 1, &edit, QString());
  EXPECT_EQ(edit.text(), QStringLiteral("PN.Sum.PN P.Sum.P PN.Qty.PN P.Qty.P"));
  EXPECT_EQ(edit.cursorPosition(), edit.text().size());

  onChooser([](TChoiceFieldsOrParams& chooser) { chooser.mem->setRecNo(3); }, true);
  edit.clear();
  ChooseFieldsOrParams(&ds, 0, &edit, QString());
  EXPECT_EQ(edit.text(), QStringLiteral("F.Day.F")) << "without marks the current row";

  onChooser([](TChoiceFieldsOrParams&) {}, false);
  edit.setText(QStringLiteral("остава"));
  ChooseFieldsOrParams(&ds, 0, &edit, QString());
  EXPECT_EQ(edit.text(), QStringLiteral("остава"));
}

TEST(TChoiceFieldsOrParams, RowsTypesCategoriesAndTheDetailSwitch)
{
  MemDataSet ds;
  addFields(ds);
  TChoiceFieldsOrParams chooser(0);
  // Sum stands in both categories and takes the first one, with code S1 rather than A1. Qty is
  // found only in the second and gets A2; Day is in neither, so its last two columns stay empty.
  chooser.FillFields(&ds, QStringLiteral("<Categories><Category Name=\"Суми\"><Sum Code=\"S1\"/></Category>"
                                         "<Category Name=\"Всички\"><Sum Code=\"A1\"/><Qty Code=\"A2\"/>"
                                         "</Category></Categories>"));
  QStringList rows;
  MemDataSet& mem = *chooser.mem;
  for (mem.first(); !mem.eof(); mem.next()) {
    QStringList values;
    for (int i = 0; i < mem.fieldCount(); ++i)
      values << mem.field(i)->asString();
    rows << values.join(u'|');
  }
  EXPECT_EQ(rows, (QStringList{QStringLiteral("0|Обща сума|F.Sum.F|FN.Sum.FN|Реално число|Суми|S1"),
                               QStringLiteral("1|Брой|F.Qty.F|FN.Qty.FN|Цяло число|Всички|A2"),
                               QStringLiteral("2|Ден|F.Day.F|FN.Day.FN|Дата||")}));
  chooser.show();
  // The layout case joins the kind with the detail switch: 1 and 2 are fields with and without
  // details, 3 and 4 the same for parameters. Fields show one column without details and six with
  // them; parameters with details show four, as they lack the two category columns.
  EXPECT_EQ(chooser.LayoutCase(), 2);
  EXPECT_EQ(chooser.grid->ColumnCount(), 1);
  chooser.chbInfo->click();
  EXPECT_EQ(chooser.LayoutCase(), 1);
  EXPECT_EQ(chooser.grid->ColumnCount(), 6);
  chooser.chbInfo->click();
  EXPECT_EQ(chooser.grid->ColumnCount(), 1);
  chooser.reject();

  TChoiceFieldsOrParams params(1);
  params.FillFields(&ds, QString());
  params.show();
  EXPECT_EQ(params.LayoutCase(), 4);
  params.chbInfo->click();
  EXPECT_EQ(params.LayoutCase(), 3);
  EXPECT_EQ(params.grid->ColumnCount(), 4) << "no category columns for parameters";
  params.reject();
}

TEST(FillVariablesMenu, ItemsRunTheHandlerWithTheirTag)
{
  QMenu menu;
  QList<int> clicked;
  FillVariablesMenu(&menu, true, [&clicked](int tag) { clicked << tag; });
  QStringList shape;
  for (QAction* a : menu.actions())
    shape << (a->isSeparator() ? QStringLiteral("-") : a->data().toString());
  EXPECT_EQ(shape.join(u' '), QStringLiteral("1 2 3 4 - 5 6 - 7 8 - 9 10 - 12 - 14 15 - 11 13 16"));
  EXPECT_EQ(menu.actions().at(14)->text(), QStringLiteral("Папка на Velmira(i)"));
  // Ten items and four separators stand before index 14, so it is the action with tag 12 and not
  // 14.
  menu.actions().at(14)->trigger();
  EXPECT_EQ(clicked, QList<int>{12});
  QMenu without;
  FillVariablesMenu(&without, false, {});
  EXPECT_EQ(without.actions().size(), menu.actions().size() - 1);
  EXPECT_EQ(without.actions().last()->text(), QStringLiteral("Системни променливи"));
}

// Each of the four cases keeps its own grid layout per operator in the
// form-state store, and the detail switch comes back as it was left.
TEST(TChoiceFieldsOrParams, EachCaseComesBackWithItsOwnColumnWidths)
{
  const QString name = QStringLiteral("chooserlayouts");
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(CreateStoreFormTables(db));
  const QSqlDatabase previous = PackAdoConnection;
  // Layouts are stored through the global connection and under the operator's number, so both are
  // set before the first chooser opens.
  PackAdoConnection = db;
  OperatorID = 3;
  TestSupport::QtWarningsAllowed platform; // the offscreen platform's window calls
  MemDataSet ds;
  addFields(ds);
  ds.open();
  const auto open = [&ds](int kind) {
    // A new window each time, so a width that comes back can only have come from the store.
    auto chooser = std::make_unique<TChoiceFieldsOrParams>(kind);
    chooser->FillFields(&ds, QString());
    chooser->show();
    return chooser;
  };
  {
    auto chooser = open(0);
    ASSERT_EQ(chooser->LayoutCase(), 2);
    // The widths 333 and 222 tell the two cases apart: switching must save the case being left
    // before it loads the other, or one width would overwrite the other.
    chooser->grid->setColumnWidth(0, 333);
    chooser->chbInfo->click(); // case 2 kept, case 1 has its own
    ASSERT_EQ(chooser->LayoutCase(), 1);
    chooser->grid->setColumnWidth(0, 222);
    chooser->chbInfo->click();
    EXPECT_EQ(chooser->grid->columnWidth(0), 333);
    chooser->chbInfo->click();
    EXPECT_EQ(chooser->grid->columnWidth(0), 222);
    chooser->reject(); // closed in case 1
  }
  {
    auto chooser = open(0);
    EXPECT_TRUE(chooser->chbInfo->isChecked());
    EXPECT_EQ(chooser->LayoutCase(), 1);
    EXPECT_EQ(chooser->grid->columnWidth(0), 222);
    chooser->chbInfo->click();
    EXPECT_EQ(chooser->grid->columnWidth(0), 333);
    chooser->reject();
  }
  {
    // The detail switch is the window's; the parameters' cases are their own.
    auto params = open(1);
    EXPECT_EQ(params->LayoutCase(), 3);
    EXPECT_NE(params->grid->columnWidth(0), 222);
    params->reject();
  }
  ResetSessionVariables();
  PackAdoConnection = previous;
  db.close();
  // The local handle is dropped before the removal, because Qt warns that a connection is still in
  // use while any QSqlDatabase refers to it; the global was put back above for the same reason.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(name);
}

TEST(GetVariableNameForMenuItem, FixedNamesDialogsAndAbsentChoosers)
{
  EXPECT_EQ(GetVariableNameForMenuItem(nullptr, 4), QStringLiteral("PageCount/2"));
  EXPECT_EQ(GetVariableNameForMenuItem(nullptr, 15), QStringLiteral("PacketID"));
  EXPECT_TRUE(GetVariableNameForMenuItem(nullptr, 11).isEmpty()) << "no user-variable dialog set";
  // The setter hands back the dialog it replaces, which is kept to be restored at the end of this
  // part.
  TUserVariableDialog previous = SetUserVariableDialog([](QWidget*, QString& name) {
    name = QStringLiteral("Ставка");
    return true;
  });
  EXPECT_EQ(GetVariableNameForMenuItem(nullptr, 11), QStringLiteral("Ставка"));
  // A dialog that answers false cancels the choice, even though it has already written a name.
  SetUserVariableDialog([](QWidget*, QString& name) {
    name = QStringLiteral("Отказана");
    return false;
  });
  EXPECT_TRUE(GetVariableNameForMenuItem(nullptr, 11).isEmpty());
  SetUserVariableDialog(previous);

  // The variable has to be in the environment before the chooser opens, since the callback looks
  // it up in the list by its exact name. The answer puts SysVar before that name, the form in
  // which the description codes refer to system variables.
  qputenv("HARVANE_D2_VARIABLE", "1");
  // The shared field chooser sizes and raises itself, which the offscreen
  // platform reports.
  const TestSupport::QtWarningsAllowed chooserWarnings;
  QTimer::singleShot(0, [] {
    auto* chooser = qobject_cast<TDSetChFields*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    const QList<QTreeWidgetItem*> found =
        chooser->ListViewCh->findItems(QStringLiteral("HARVANE_D2_VARIABLE"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    chooser->ListViewCh->setCurrentItem(found.first());
    found.first()->setSelected(true);
    chooser->btnAdd->click();
  });
  EXPECT_EQ(GetVariableNameForMenuItem(nullptr, 13), QStringLiteral("SysVarHARVANE_D2_VARIABLE"));
  qunsetenv("HARVANE_D2_VARIABLE");

  ScriptedAnswers::push(mrOk); // the binder tells that the chooser's module is missing
  EXPECT_TRUE(GetVariableNameForMenuItem(nullptr, 16).isEmpty());
  ScriptedAnswers::clear();
}

TEST(InsertGetWPForBlankCall, WithoutTheHostsProcedureRaisesAndInsertsNothing)
{
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("workplaces"));
  db.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/data.sqlite"));
  ASSERT_TRUE(db.open());
  const QSqlDatabase previous = PackAdoConnection;
  PackAdoConnection = db;
  QLineEdit edit(QStringLiteral("остава"));
  QString message;
  try {
    InsertGetWPForBlankCall(&edit);
  } catch (const EQorException& e) {
    message = e.message();
  }
  PackAdoConnection = previous;
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("workplaces"));
  EXPECT_TRUE(message.contains(QStringLiteral("\"HRSelWPForBlank\""))) << message.toStdString();
  EXPECT_EQ(edit.text(), QStringLiteral("остава"));
}

// The host's work-place procedure over a fixture of one row (work place 31),
// on SQLite and on PostgreSQL when HARVANE_TEST_PGSQL names a server; the
// test library of the common chooser picks the first row.
class WorkPlaceChooser : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    if (!PrintTestDatabase::add(GetParam(), kName, db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    previous_ = PackAdoConnection;
    PackAdoConnection = db_;
    RegisterRowsProcedure(QStringLiteral("HRSelWPForBlank"), [this](const QSqlDatabase&, const QVariantList& params) {
      received_ = params;
      // The one parameter is bound twice, for the two places in the WHERE. Null asks for all work
      // places and yields the row, 31 yields it too, and another number yields nothing. The CAST
      // gives PostgreSQL a type for the placeholder.
      return TRowsProcedureQuery{
          QStringLiteral("SELECT 31 AS \"ID\", 4 AS \"ID__HR_WorkPlaces\", 'Цех 1' AS \"Name\", 'Стругар' AS \"WPName\" "
                         "WHERE CAST(? AS INTEGER) IS NULL OR CAST(? AS INTEGER) = 31"),
          {params.value(0), params.value(0)}};
    });
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    QuietProcessing = true;
  }
  void TearDown() override
  {
    // The registered procedure captures this fixture, so it is replaced by an empty one before the
    // fixture is destroyed.
    RegisterRowsProcedure(QStringLiteral("HRSelWPForBlank"), {});
    SetLibraryFolder(QString());
    PackAdoConnection = previous_;
    PrintTestDatabase::remove(db_, kName);
  }
  const QString kName = QStringLiteral("workplace_chooser");
  QSqlDatabase db_;
  QSqlDatabase previous_;
  QVariantList received_;
};

TEST_P(WorkPlaceChooser, TheChosenWorkPlaceIsInsertedAtTheCaret)
{
  QLineEdit edit(QStringLiteral("Място:  край"));
  // Place 7 lies between the two spaces, behind Място: and the first of them, so the call ends up
  // with a space on both sides.
  edit.setCursorPosition(7);
  InsertGetWPForBlankCall(&edit);
  ASSERT_EQ(received_.size(), 1);
  EXPECT_TRUE(received_.first().isNull()) << "all work places are asked for";
  EXPECT_EQ(edit.text(), QStringLiteral("Място: GetWPForBlank('31','Date','DocDayNo') край"));
  EXPECT_EQ(edit.cursorPosition(), 7 + int(QStringLiteral("GetWPForBlank('31','Date','DocDayNo')").size()));

  QPlainTextEdit memo;
  InsertGetWPForBlankCall(&memo);
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("GetWPForBlank('31','Date','DocDayNo')"));
}

TEST_P(WorkPlaceChooser, WithoutTheCommonChooserItsCancelInsertsNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SetLibraryFolder(QStringLiteral("/nonexistent-folder"));
  QuietProcessingMessage.clear();
  QLineEdit edit(QStringLiteral("остава"));
  // The program's own chooser takes the common chooser's place; its Cancel
  // inserts nothing.
  bool opened = false;
  ModalDriver::onNextModal([&opened](QWidget* w) {
    opened = true;
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();
    else
      w->close();
  });
  InsertGetWPForBlankCall(&edit);
  EXPECT_TRUE(opened);
  EXPECT_EQ(edit.text(), QStringLiteral("остава"));
  // The fallback chooser did open, so a cancelled choice must not be reported as a missing module.
  EXPECT_EQ(QuietProcessingMessage, QString());
  // Without the program's own chooser either, the missing module is named.
  const TCommonNomFallback own = CommonNomFallback();
  // Only the emptied fallback leaves nothing to open; the saved one is set again right after the
  // call, as it is shared by the whole program.
  SetCommonNomFallback({});
  InsertGetWPForBlankCall(&edit);
  SetCommonNomFallback(own);
  EXPECT_EQ(edit.text(), QStringLiteral("остава"));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"Lindorm.dll\"!"));
}

INSTANTIATE_TEST_SUITE_P(Databases, WorkPlaceChooser, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace DesignerChoosersTest
