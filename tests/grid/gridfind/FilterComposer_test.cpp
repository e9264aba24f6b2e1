/*
 * Tests the dialog for composing a filter by hand and its picker of field values. A filter is kept
 * with field names but shown with captions in braces, and the first test checks that translation
 * in both directions. The next ones open the composer over a grid, fill the text by clicks or by
 * typing, and apply the result to the data set to see which rows remain. They run over a memory
 * table and over SQLite. Open blocks until its dialog closes, so the handler that drives the
 * dialog is registered before the call.
 */
#include "../qordbgrid/GridFixture.h"
#include "FilterChU.h"
#include "FilterChoise.h"
#include "FilterConstChU.h"
#include "FindFirstNext.h"
#include "ModalDriver.h"
#include "UStatusBarSec.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace GridTest;

namespace FilterComposerTest {

// The names are chosen to collide: Name is the end of FirstName, ID the start of IDCard, and N a
// letter in other names and in keywords. One name holds a space and so needs square brackets in a
// filter.
const QList<TFilterFieldCaption> composerFields = {
    {QStringLiteral("Name"), QStringLiteral("Име")},
    {QStringLiteral("FirstName"), QStringLiteral("Собствено име")},
    {QStringLiteral("ID"), QStringLiteral("ID")}, // no label of its own: the caption is the name
    {QStringLiteral("IDCard"), QStringLiteral("Карта ID")},
    {QStringLiteral("Дата раждане"), QStringLiteral("Роден")},
    {QStringLiteral("Kind"), QStringLiteral("Вид")},
    {QStringLiteral("N"), QStringLiteral("Номер")},
};

// Visible IDs of a data set in order.
std::vector<int> shownIds(DataSet& ds)
{
  std::vector<int> ids;
  for (int r = 0; r < ds.recordCount(); ++r)
    ids.push_back(ds.valueAt(r, ds.fieldByName(QStringLiteral("ID"))).toInt());
  return ids;
}

// The memory table or the SQLite data set of the grid fixture, with labels
// on A and B and the value a'b in A of row 8.
struct ComposerData {
  // Record numbers and IDs run together, so moving to record 8 changes the row with ID 8. The
  // cursor is left on 12, which lets a test see whether the dialog has moved it.
  explicit ComposerData(bool sqlite)
  {
    if (sqlite) {
      db = std::make_unique<SqliteDb>(30, QStringLiteral("composer_test"));
      ds = db->dataSet();
    } else {
      ds = memTable(30);
    }
    ds->fieldByName(QStringLiteral("A"))->setDisplayLabel(QStringLiteral("Име"));
    ds->fieldByName(QStringLiteral("B"))->setDisplayLabel(QStringLiteral("Вид"));
    ds->fieldByName(QStringLiteral("Flag"))->visible = false;
    ds->setRecNo(8);
    ds->edit();
    ds->fieldByName(QStringLiteral("A"))->setAsString(QStringLiteral("a'b"));
    ds->post();
    ds->setRecNo(12);
  }
  // The database is declared before the data set, so it is destroyed after it.
  std::unique_ptr<SqliteDb> db;
  std::unique_ptr<DataSet> ds;
};

// Finds a field by its caption, matching the whole text. Gives null for a field that is not
// listed, which is how hidden fields are checked.
QListWidgetItem* itemOf(TFilterCh& dialog, const QString& caption)
{
  const QList<QListWidgetItem*> found = dialog.lbFields->findItems(caption, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

} // namespace FilterComposerTest

using namespace FilterComposerTest;

TEST(FilterComposerText, FieldsShownAsCaptionsAndBack)
{
  struct Case {
    QString filter, shown;
  };
  const Case cases[] = {
      // "FirstName" is taken whole before "Name" is looked for.
      {QStringLiteral("FirstName = 'Иван' AND Name <> 'x'"), QStringLiteral("{Собствено име} = 'Иван' AND {Име} <> 'x'")},
      // A caption holding its own name, or a shorter name, is not replaced again.
      {QStringLiteral("ID > 3 OR IDCard IS NULL"), QStringLiteral("{ID} > 3 OR {Карта ID} IS NULL")},
      // Quoted values are values, not fields.
      {QStringLiteral("Name = 'Name''s ID'"), QStringLiteral("{Име} = 'Name''s ID'")},
      {QStringLiteral("[Дата раждане] >= '01.01.1990'"), QStringLiteral("{Роден} >= '01.01.1990'")},
      {QStringLiteral("Kind NOT IN ('a', 'b')"), QStringLiteral("{Вид} NOT IN ('a', 'b')")},
      {QStringLiteral("Other = 1"), QStringLiteral("Other = 1")},
      // A name inside a keyword or a longer word is not the field.
      {QStringLiteral("N = 1 AND NOT Name IN ('N')"), QStringLiteral("{Номер} = 1 AND NOT {Име} IN ('N')")},
  };
  // Each pair is checked both ways, so showing a filter and reading it back must lose nothing,
  // including brackets and doubled quotes.
  for (const Case& c : cases) {
    EXPECT_EQ(FilterTextToDisplay(c.filter, composerFields), c.shown) << c.filter.toStdString();
    EXPECT_EQ(FilterTextFromDisplay(c.shown, composerFields), c.filter) << c.shown.toStdString();
  }
  // Here the first text is what the user typed and the second the filter expected from it. These
  // run one way only, since trimming and letter case cannot be restored.
  const Case typed[] = {
      {QStringLiteral("  {име} = 'x'  "), QStringLiteral("Name = 'x'")},             // caption without case, trimmed
      {QStringLiteral("{Няма} = 1 AND {Вид} = 2"), QStringLiteral("{Няма} = 1 AND Kind = 2")}, // unknown: as typed
      {QStringLiteral("{Вид} = 1 AND {Име = 2"), QStringLiteral("Kind = 1 AND {Име = 2")},   // never closed
      {QStringLiteral("{Име} = '{Вид}'"), QStringLiteral("Name = '{Вид}'")},
      {QStringLiteral("{Роден} IS NULL"), QStringLiteral("[Дата раждане] IS NULL")},
  };
  for (const Case& c : typed)
    EXPECT_EQ(FilterTextFromDisplay(c.filter, composerFields), c.shown) << c.filter.toStdString();
}

// The parameter chooses the data: false for the memory table, true for SQLite.
class FilterComposer : public ::testing::TestWithParam<bool> {};

TEST_P(FilterComposer, PickedQuotedValueFiltersToItsRow)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  ComposerData data(GetParam());
  GridWindow w(data.ds.get());
  // Set by the inner handler. A failed ASSERT in a handler leaves just that handler, so the test
  // checks afterwards that the picker really was reached.
  bool pickerSeen = false;
  ModalDriver::onNextModal([&](QWidget* d) {
    auto* dialog = qobject_cast<TFilterCh*>(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Генериране на филтър"));
    EXPECT_EQ(dialog->Memo->toPlainText(), QStringLiteral("{Вид} = '1' OR "));
    EXPECT_EQ(itemOf(*dialog, QStringLiteral("Flag")), nullptr) << "invisible fields are not listed";
    QListWidgetItem* item = itemOf(*dialog, QStringLiteral("Име"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(dialog->FieldData(item).FieldName, QStringLiteral("A"));
    // The field and the operator go in at the cursor, so it is moved behind the trailing "OR "
    // first.
    dialog->Memo->moveCursor(QTextCursor::End);
    emit dialog->lbFields->itemDoubleClicked(item);
    dialog->OperatorButtons.at(0)->click(); // "="
    EXPECT_EQ(dialog->Memo->toPlainText(), QStringLiteral("{Вид} = '1' OR {Име} = "));
    dialog->lbFields->setCurrentItem(item);
    // The list's popup offers the value picker.
    emit dialog->lbFields->customContextMenuRequested(QPoint(4, 4));
    EXPECT_TRUE(dialog->FieldsPopup->isVisible());
    EXPECT_EQ(dialog->FieldsPopup->actions(), QList<QAction*>{dialog->actChooseValue});
    EXPECT_EQ(dialog->actChooseValue->text(), QStringLiteral("Избор на стойност"));
    dialog->FieldsPopup->close();
    // Triggering the action blocks until the picker closes, so the picker's handler has to be
    // registered while the composer is still open.
    ModalDriver::onNextModal(
        [&](QWidget* p) {
          auto* picker = qobject_cast<TFilterConstCh*>(p);
          ASSERT_NE(picker, nullptr);
          pickerSeen = true;
          EXPECT_EQ(picker->windowTitle(), QStringLiteral("Избор"));
          // The picker's find panel searches its own grid.
          EXPECT_EQ(picker->FindFirstNext1->DbGrid(), picker->grdConst);
          picker->grdConst->SetSelectedColumn(picker->grdConst->FindColumnByName(QStringLiteral("A")));
          picker->FindFirstNext1->StringKindFind = skfWhole;
          // Typed in capitals: the whole-value search ignores letter case and still finds "a'b".
          picker->FindFirstNext1->Edit->setText(QStringLiteral("A'B"));
          picker->FindFirstNext1->FindBtnClick(fnFirst);
          EXPECT_EQ(picker->memConst.field(0)->asString(), QStringLiteral("a'b"));
          picker->btnChoose->click();
        },
        d);
    dialog->actChooseValue->trigger();
    dialog->btnChoose->click();
  });
  TFilterChoise composer;
  QString filter = QStringLiteral("B = '1' OR ");
  ASSERT_TRUE(composer.Open(w.grid, filter));
  EXPECT_TRUE(pickerSeen);
  // The picked text is put in quotes with its own quote doubled, so a'b becomes 'a''b'. The
  // captions have turned back into A and B.
  EXPECT_EQ(filter, QStringLiteral("B = '1' OR A = 'a''b'"));
  EXPECT_EQ(data.ds->recNo(), 12) << "reading the values does not move the data set";
  data.ds->setFilterText(filter);
  data.ds->setFiltered(true);
  std::vector<int> expected;
  // B holds the ID modulo 3, so its part of the filter keeps 1, 4, 7 and so on. Row 8 has B equal
  // to 2 and can come only from the picked value, which shows that the doubled quote is read
  // correctly.
  for (int i = 1; i <= 30; ++i)
    if (i % 3 == 1 || i == 8)
      expected.push_back(i);
  EXPECT_EQ(shownIds(*data.ds), expected);
  data.ds->setFilterText(QStringLiteral("A = 'a''b'"));
  EXPECT_EQ(shownIds(*data.ds), std::vector<int>{8});
}

TEST_P(FilterComposer, TypedInListKeepsExactlyThoseRowsAndCancelKeepsTheText)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  ComposerData data(GetParam());
  GridWindow w(data.ds.get());
  ModalDriver::onNextModal([](QWidget* d) {
    auto* dialog = qobject_cast<TFilterCh*>(d);
    ASSERT_NE(dialog, nullptr);
    // The caption is typed in lower case and the text ends with a space. Both are put right on the
    // way back to a filter.
    dialog->Memo->setPlainText(QStringLiteral("{вид} IN ('0', '2') AND {Име} NOT IN ('a', 'b') "));
    dialog->btnChoose->click();
  });
  TFilterChoise composer;
  QString filter;
  ASSERT_TRUE(composer.Open(w.grid, filter));
  EXPECT_EQ(filter, QStringLiteral("B IN ('0', '2') AND A NOT IN ('a', 'b')"));
  data.ds->setFilterText(filter);
  data.ds->setFiltered(true);
  // B is '0' or '2' when the ID modulo 3 is not 1. The expected rows are worked out from the
  // fixture's own aText, so they do not depend on the filter code.
  std::vector<int> expected;
  for (int i = 1; i <= 30; ++i)
    if (i % 3 != 1 && aText(i) != QStringLiteral("a") && aText(i) != QStringLiteral("b"))
      expected.push_back(i);
  EXPECT_EQ(shownIds(*data.ds), expected);

  ModalDriver::onNextModal([](QWidget* d) {
    auto* dialog = qobject_cast<TFilterCh*>(d);
    ASSERT_NE(dialog, nullptr);
    // The stored filter opens with captions again. The text typed next is then cancelled and must
    // not reach the caller's string.
    EXPECT_EQ(dialog->Memo->toPlainText(), QStringLiteral("{Вид} IN ('0', '2') AND {Име} NOT IN ('a', 'b')"));
    dialog->Memo->setPlainText(QStringLiteral("{ID} = 1"));
    dialog->btnCancel->click();
  });
  const QString before = filter;
  EXPECT_FALSE(composer.Open(w.grid, filter));
  EXPECT_EQ(filter, before);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndSqlite, FilterComposer, ::testing::Bool());

TEST(FilterConstCh, DistinctValuesOfTheFieldWithCountAndDoubleClick)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // A table with a float field under a display format and a Null among its values.
  MemDataSet t;
  t.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* value = t.addField(QStringLiteral("Amount"), FieldType::Float);
  value->displayFormat = QStringLiteral("0.00");
  value->setDisplayLabel(QStringLiteral("Сума"));
  t.open();
  // Three distinct numbers, two of them repeated, and one Null. The picker lists them in the order
  // they first appear and leaves the Null out: 2.5, 1.0, 3.75.
  const QVariant amounts[] = {2.5, QVariant(), 1.0, 2.5, 1.0, 3.75};
  int id = 0;
  for (const QVariant& v : amounts) {
    t.append();
    t.fieldByName(QStringLiteral("ID"))->setAsInteger(++id);
    value->setValue(v);
    t.post();
  }
  t.setRecNo(4);
  // The owner is declared before the picker, so the picker is destroyed first. In the other order
  // the owner would delete a child that stands on the stack.
  QWidget owner;
  TFilterConstCh picker(&t, value, &owner);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  EXPECT_EQ(t.recNo(), 4);
  ASSERT_EQ(picker.memConst.fieldCount(), 1);
  // The picker copies the field with its label, type and format into its own table, so the grid
  // shows 2.5 as "2.50" just as the source would.
  const Field* copy = picker.memConst.field(0);
  EXPECT_EQ(copy->fieldName(), QStringLiteral("Amount"));
  EXPECT_EQ(copy->displayLabel(), QStringLiteral("Сума"));
  EXPECT_EQ(copy->dataType(), FieldType::Float);
  EXPECT_EQ(copy->displayFormat, QStringLiteral("0.00"));
  std::vector<double> values;
  for (int r = 0; r < picker.memConst.recordCount(); ++r)
    values.push_back(picker.memConst.valueAt(r, copy).toDouble());
  EXPECT_EQ(values, (std::vector<double>{2.5, 1.0, 3.75}));
  EXPECT_TRUE(picker.StatusBar->PanelText(0).contains(QStringLiteral("Брой записи:")));
  EXPECT_TRUE(picker.StatusBar->PanelText(0).contains(QStringLiteral("3")));
  const int column = picker.grdConst->FindColumnByName(QStringLiteral("Amount"));
  ASSERT_GE(column, 0);
  EXPECT_EQ(picker.grdConst->Model()->index(0, column).data().toString(), QStringLiteral("2.50"));

  const QModelIndex last = picker.grdConst->Model()->index(2, column);
  // Scrolled into view first, because the mouse events need a point inside the viewport.
  picker.grdConst->scrollTo(last);
  const QPoint at = picker.grdConst->visualRect(last).center();
  QTest::mouseClick(picker.grdConst->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(picker.grdConst->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(picker.ValueText(), QStringLiteral("3.75")); // a number goes in without quotes
}
