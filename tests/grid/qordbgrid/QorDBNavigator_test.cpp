/*
 * Checks which navigator buttons exist, when they are enabled, and what an action does by default
 * or through a handler of the form. The enabled state follows the position and state of the
 * attached data set, and the source can be swapped at run time. The last tests put a grid beside
 * the navigator, because text typed in the grid's open editor has to reach the field before the
 * row is posted or left.
 */
#include "GridFixture.h"
#include "QorDBNavigator.h"
#include "QorException.h"

#include <QLineEdit>
#include <QToolButton>

using namespace GridTest;

namespace {

using Nav = TQorDBNavigator;

// The enabled state of every button, as a string of 0 and 1 (first .. refresh).
QString enabledPattern(const Nav& nav)
{
  QString s;
  for (int i = 0; i < Nav::ButtonCount; ++i)
    s += nav.ButtonWidget(i)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
  return s;
}

} // namespace

TEST(QorDBNavigator, ButtonsChosenPerForm)
{
  auto ds = memTable(3);
  // button() gives null for a button that was not chosen. The masks combine with |, so the four
  // browse buttons plus Post and Cancel make six.
  Nav browse(ds.get(), Nav::BrowseButtons);
  EXPECT_EQ(browse.VisibleButtonCount(), 4);
  EXPECT_NE(browse.button(Nav::Last), nullptr);
  EXPECT_EQ(browse.button(Nav::Insert), nullptr);
  EXPECT_EQ(browse.button(Nav::Refresh), nullptr);
  Nav some(ds.get(), Nav::BrowseButtons | Nav::ButtonBit(Nav::Post) | Nav::ButtonBit(Nav::Cancel));
  EXPECT_EQ(some.VisibleButtonCount(), 6);
  EXPECT_NE(some.button(Nav::Cancel), nullptr);
  EXPECT_EQ(some.button(Nav::Delete), nullptr);
}

TEST(QorDBNavigator, EnablesButtonsByPositionAndState)
{
  auto ds = memTable(3);
  Nav nav(ds.get(), Nav::AllButtons);
  struct Case {
    const char* what;
    std::function<void()> step;
    const char* pattern;
  };
  // The steps build on one another, so their order matters: editing starts on the last row, which
  // is why its pattern still begins with 1100. The first four digits are the moves, and 0011 on
  // the first row means that of these only Next and Last are enabled.
  const Case cases[] = {
      {"first row", [&] { ds->first(); }, "0011111001"},
      {"middle row", [&] { ds->setRecNo(2); }, "1111111001"},
      {"last row", [&] { ds->last(); }, "1100111001"},
      {"editing", [&] { ds->edit(); }, "1100100110"},
      {"posted", [&] { ds->post(); }, "1100111001"},
      {"closed", [&] { ds->close(); }, "0000000000"},
  };
  for (const Case& c : cases) {
    c.step();
    EXPECT_EQ(enabledPattern(nav), QString::fromLatin1(c.pattern)) << c.what;
  }
  auto empty = memTable(0);
  nav.SetDataSet(empty.get());
  EXPECT_EQ(enabledPattern(nav), QStringLiteral("0000100001")) << "an empty table can only take a row";
}

TEST(QorDBNavigator, DefaultActionsAndTheFormsHandlers)
{
  auto ds = memTable(4);
  Nav nav(ds.get(), Nav::AllButtons);
  nav.button(Nav::Last)->click();
  EXPECT_EQ(ds->recNo(), 4);
  nav.button(Nav::Prior)->click();
  EXPECT_EQ(ds->recNo(), 3);
  // Delete without a handler asks nothing and deletes the current row.
  nav.button(Nav::Delete)->click();
  EXPECT_EQ(ds->recordCount(), 3);
  nav.button(Nav::Insert)->click();
  EXPECT_EQ(ds->state(), DataSetState::Insert);
  nav.button(Nav::Cancel)->click();
  EXPECT_EQ(ds->state(), DataSetState::Browse);
  EXPECT_EQ(ds->recordCount(), 3);

  QStringList ran;
  nav.onInsert = [&] { ran << QStringLiteral("insert"); };
  nav.onDelete = [&] { ran << QStringLiteral("delete"); };
  nav.onEdit = [&] { ran << QStringLiteral("edit"); };
  nav.onRefresh = [&] { ran << QStringLiteral("refresh"); };
  for (Nav::Button b : {Nav::Insert, Nav::Delete, Nav::Edit, Nav::Refresh})
    nav.button(b)->click();
  EXPECT_EQ(ran, QStringList({QStringLiteral("insert"), QStringLiteral("delete"), QStringLiteral("edit"),
                              QStringLiteral("refresh")}));
  EXPECT_EQ(ds->recordCount(), 3) << "the handlers replace the table operations";
  EXPECT_EQ(ds->state(), DataSetState::Browse);

  // An aborted handler ends quietly; a refused action does not run at all.
  nav.onEdit = [] { throw EAbortQor(); };
  // EAbortQor must be caught inside DoAction; if it escaped, the test would fail.
  nav.DoAction(Nav::Edit);
  // Returning false vetoes the action. First would have moved to row 1, so a record number still
  // at 3 shows that it did not run.
  nav.beforeAction = [](Nav::Button b) { return b != Nav::First; };
  nav.DoAction(Nav::First);
  EXPECT_EQ(ds->recNo(), 3);
}

TEST(QorDBNavigator, FollowsAnotherSourceAtRunTime)
{
  auto a = memTable(2);
  auto b = memTable(5);
  DataSource sa(a.get());
  DataSource sb(b.get());
  Nav nav;
  nav.SetDataSource(&sa);
  nav.DoAction(Nav::Last);
  EXPECT_EQ(a->recNo(), 2);
  nav.SetDataSource(&sb);
  EXPECT_EQ(nav.GetDataSet(), b.get());
  nav.DoAction(Nav::Last);
  EXPECT_EQ(b->recNo(), 5);
  EXPECT_FALSE(nav.ButtonWidget(Nav::Next)->isEnabled());
  // Moves the data set directly, not through the navigator, so the button can change only if the
  // navigator is notified.
  b->first();
  EXPECT_TRUE(nav.ButtonWidget(Nav::Next)->isEnabled()) << "the navigator listens to the new source";
  a->first();
  EXPECT_EQ(a->recNo(), 1);
  nav.SetDataSource(nullptr);
  nav.DoAction(Nav::Last);
  EXPECT_EQ(b->recNo(), 1) << "without a source nothing moves";
}

namespace QorDBNavigatorTest {

// Returns -1 if no column shows the field; columns for which fieldAt gives null are skipped.
int columnOf(TQorDBGrid& grid, const QString& fieldName)
{
  for (int c = 0; c < grid.Model()->columnCount(); ++c)
    if (Field* f = grid.Model()->fieldAt(c); f && f->fieldName() == fieldName)
      return c;
  return -1;
}

// Opens the grid's editor on the current row's cell of a field and types.
QLineEdit* typeIntoCell(TQorDBGrid& grid, DataSet& ds, const QString& fieldName, const QString& text)
{
  const QModelIndex idx = grid.Model()->index(ds.recNo() - 1, columnOf(grid, fieldName));
  grid.setCurrentIndex(idx);
  grid.edit(idx);
  // indexWidget returns the editor that edit() has just opened, or null if none is there. The text
  // is typed but not committed, and that open state is what the callers need.
  auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(idx));
  if (editor) {
    editor->selectAll();
    QTest::keyClicks(editor, text);
  }
  return editor;
}

} // namespace QorDBNavigatorTest

// The navigator's buttons take no focus, so the grid's open editor still
// holds the typed text when the row is posted or left from there.
TEST(QorDBNavigator, PostAndMoveTakeTheTextStillOpenInTheGridsEditor)
{
  using namespace QorDBNavigatorTest;
  QuietProcessing = true;
  for (Nav::Button b : {Nav::Post, Nav::Next, Nav::Prior}) {
    SCOPED_TRACE(int(b));
    auto ds = memTable(3);
    GridWindow w(ds.get());
    // Being a child of the window but living on the stack, the navigator must be destroyed before
    // it. Declaring it after w ensures this.
    Nav nav(ds.get(), Nav::AllButtons, w.window.get());
    ds->setRecNo(2);
    nav.DoAction(Nav::Insert);
    ASSERT_EQ(ds->state(), DataSetState::Insert);
    // Taken while the new row is current: Next and Prior leave the row, and the bookmark is the
    // way back to check it.
    const Bookmark row = ds->bookmark();
    QLineEdit* editor = typeIntoCell(*w.grid, *ds, QStringLiteral("A"), QStringLiteral("Ivan"));
    ASSERT_NE(editor, nullptr);
    nav.DoAction(b);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ASSERT_TRUE(ds->gotoBookmark(row));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("A"))->asString(), QStringLiteral("Ivan"));
    EXPECT_EQ(ds->recordCount(), 4);
  }
  // QuietProcessing is global and was set by hand, so it has to be reset before the next test.
  ResetSessionVariables();
}

// abc cannot become an ID, so Post and Next both stop before changing anything: the state stays
// Edit and the current row stays 1. Cancel then ends the edit, and ID reads 1 as before.
TEST(QorDBNavigator, ATypedTextTheFieldRefusesStopsThePostAndStaysInTheEditor)
{
  using namespace QorDBNavigatorTest;
  QuietProcessing = true;
  auto ds = memTable(3);
  GridWindow w(ds.get());
  Nav nav(ds.get(), Nav::AllButtons, w.window.get());
  nav.DoAction(Nav::Edit);
  QLineEdit* editor = typeIntoCell(*w.grid, *ds, QStringLiteral("ID"), QStringLiteral("abc"));
  ASSERT_NE(editor, nullptr);
  nav.DoAction(Nav::Post);
  EXPECT_EQ(ds->state(), DataSetState::Edit) << "the row stays in edit to be corrected";
  EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the field's conversion error is shown";
  // Compares the pointer to show that the same editor is still open.
  EXPECT_EQ(w.grid->indexWidget(w.grid->currentIndex()), editor);
  EXPECT_EQ(editor->text(), QStringLiteral("abc"));
  nav.DoAction(Nav::Next);
  EXPECT_EQ(ds->recNo(), 1) << "nor does the row move";
  nav.DoAction(Nav::Cancel);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
  ResetSessionVariables();
}
