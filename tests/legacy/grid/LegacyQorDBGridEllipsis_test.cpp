/*
 * Opens cell editors in a live grid and checks what text they show, how the ellipsis button and
 * its shortcuts report a press, and how typed text reaches the field. The tests share one pattern:
 * put the cursor on a cell, call edit(), fetch the editor with indexWidget(), then act on the
 * QLineEdit or QToolButton in it. Some work on the fixture's data set, others bind a local
 * MemDataSet to the grid and unbind it before that set is destroyed.
 */
#include "LegacyGridFixture.h"
#include "QorDBNavigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

// A column of button style Ellipsis: the editor carries the "..." button and
// every way of pressing it raises EditButtonClick; other columns never do.
class LegacyGridEllipsis : public LegacyGridForm {
protected:
  // Returns the widget the grid holds for the current cell after edit(), or null when the cell has
  // none, so callers test the result before using it. The column is counted from 1.
  QWidget* openEditor(int recNo, int column)
  {
    goTo(recNo, column);
    grid->edit(grid->currentIndex());
    return grid->indexWidget(grid->currentIndex());
  }
};

TEST_F(LegacyGridEllipsis, ButtonKeyAndCallRaiseEditButtonClickOnlyOnItsColumn)
{
  grid->SetEllipsisButton(QStringLiteral("city")); // field names match without case
  const int city = 3;
  // ColumnHasEllipsis counts from 0 while goTo counts from 1, so City is 3 for goTo and 2 here;
  // the next line asks about the column that goTo calls 2.
  ASSERT_TRUE(grid->ColumnHasEllipsis(city - 1));
  EXPECT_FALSE(grid->ColumnHasEllipsis(1));
  // The spy is never cleared, so the counts below are running totals: button 1, Ctrl+Enter in the
  // editor 2, Ctrl+Enter in the grid 3, direct call 4. Moving or adding a press shifts every later
  // number.
  QSignalSpy clicks(grid, &Legacy::TQorDBGrid::EditButtonClick);

  QWidget* editor = openEditor(2, city);
  ASSERT_NE(editor, nullptr);
  auto* button = editor->findChild<QToolButton*>(QStringLiteral("Ellipsis"));
  auto* edit = editor->findChild<QLineEdit*>();
  ASSERT_NE(button, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("Варна"));
  EXPECT_FALSE(edit->isReadOnly()) << "a plain field stays typeable";
  button->click();
  EXPECT_EQ(clicks.count(), 1);
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicks.count(), 2) << "Ctrl+Enter in the editor";
  edit->setText(QStringLiteral("Бургас"));
  // QLineEdit::setText clears the modified flag; setting it again makes the new text look typed by
  // the user.
  edit->setModified(true);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("Бургас")) << "a typed value is kept";
  // Return may leave the row in edit state, so it is posted before the cursor moves on.
  if (ds->state() != DataSetState::Browse)
    ds->post();

  goTo(4, city);
  key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicks.count(), 3) << "Ctrl+Enter in the grid";
  EXPECT_TRUE(grid->ClickEditButton());
  EXPECT_EQ(clicks.count(), 4);

  goTo(4, 2);
  // The return value tells whether the current column has the button: true on City above, false
  // here. Neither this call, the shortcut nor opening an editor may move the total from 4.
  EXPECT_FALSE(grid->ClickEditButton());
  key(Qt::Key_Return, Qt::ControlModifier);
  QWidget* plain = openEditor(5, 2);
  // Both outcomes are accepted for a plain column: no widget at all, or one without the button.
  EXPECT_TRUE(plain == nullptr || plain->findChild<QToolButton*>(QStringLiteral("Ellipsis")) == nullptr);
  EXPECT_EQ(clicks.count(), 4) << "a column without the button raises nothing";
}

TEST_F(LegacyGridEllipsis, ALookupColumnWithTheButtonShowsItsTextAndWritesNothing)
{
  MemDataSet towns;
  towns.addField(QStringLiteral("Obl"), FieldType::Integer);
  towns.addField(QStringLiteral("Name"), FieldType::String, 20);
  towns.open();
  for (auto [id, name] : {std::pair{1, "Плевен"}, std::pair{2, "Ловеч"}}) {
    towns.append();
    towns.fieldByName(QStringLiteral("Obl"))->setAsInteger(id);
    towns.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(name));
    towns.post();
  }
  MemDataSet rows;
  rows.addField(QStringLiteral("ID"), FieldType::Integer);
  // The hidden key field takes no column number, so ID is column 1 and the look-up is column 2.
  rows.addField(QStringLiteral("Obl"), FieldType::Integer)->visible = false;
  Field* lookup = rows.addField(QStringLiteral("OblL"), FieldType::String, 20, FieldKind::Lookup);
  lookup->lookupDataSet = &towns;
  lookup->keyFields = QStringLiteral("Obl");
  lookup->lookupKeyFields = QStringLiteral("Obl");
  lookup->lookupResultField = QStringLiteral("Name");
  rows.open();
  rows.append();
  rows.fieldByName(QStringLiteral("ID"))->setAsInteger(1);
  // Key 2 is looked up in towns and gives "Ловеч", the text expected in the editor. The same 2
  // must still be stored after the button and Return.
  rows.fieldByName(QStringLiteral("Obl"))->setAsInteger(2);
  rows.post();
  grid->SetDataSet(&rows);
  grid->SetColumns({});
  grid->SetEllipsisButton(QStringLiteral("OblL"));
  QSignalSpy clicks(grid, &Legacy::TQorDBGrid::EditButtonClick);
  rows.first();
  grid->SetCurrentColumnNumber(2);
  grid->edit(grid->currentIndex());
  QWidget* editor = grid->indexWidget(grid->currentIndex());
  ASSERT_NE(editor, nullptr);
  auto* edit = editor->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("Ловеч"));
  EXPECT_TRUE(edit->isReadOnly()) << "the button is the way to change a look-up";
  editor->findChild<QToolButton*>(QStringLiteral("Ellipsis"))->click();
  EXPECT_EQ(clicks.count(), 1);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(rows.fieldByName(QStringLiteral("Obl"))->asInteger(), 2);
  // The grid belongs to the fixture and outlives the local sets, so it has to let go of them
  // before they are destroyed here.
  grid->SetDataSet(nullptr);
}

// The navigator's buttons take no focus: a post from there must still take
// what is typed in the open cell editor, plain or with the "..." button.
TEST_F(LegacyGridEllipsis, NavigatorPostTakesTheTextOfTheOpenCellEditor)
{
  grid->SetEllipsisButton(QStringLiteral("City"));
  TQorDBNavigator nav(ds.get(), TQorDBNavigator::AllButtons, form.get());
  struct Case {
    int column;
    const char* field;
  };
  // Column 2 has the plain editor and column 3 the one with the button; both must deliver the text
  // through the same post.
  for (const Case& c : {Case{2, "Name"}, Case{3, "City"}}) {
    SCOPED_TRACE(c.field);
    ds->setRecNo(5);
    nav.DoAction(TQorDBNavigator::Insert);
    ASSERT_EQ(ds->state(), DataSetState::Insert);
    // Taken while the new row is still being inserted, so that the same row can be found again
    // after the post, wherever the cursor then stands.
    const Bookmark row = ds->bookmark();
    grid->SetCurrentColumnNumber(c.column);
    grid->edit(grid->currentIndex());
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    // The editor can be the line edit itself or a container around it, as with the button, so both
    // shapes are tried.
    auto* edit = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Ivan"));
    nav.DoAction(TQorDBNavigator::Post);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ASSERT_TRUE(ds->gotoBookmark(row));
    EXPECT_EQ(ds->fieldByName(QString::fromLatin1(c.field))->asString(), QStringLiteral("Ivan"));
  }
}

// Date and date-time cells, plain and with the "..." button: the editor shows
// the field's own text (never an ISO form with a zone) and a typed date takes
// the model's one reading, two-digit years included; the row then holds it.
TEST_F(LegacyGridEllipsis, DateCellsShowTheFieldsTextAndTakeTypedDates)
{
  // One round trip: shown is the text expected on opening, typed replaces it, and expected is the
  // value the field must hold afterwards.
  struct Case {
    FieldType type;
    bool ellipsis;
    const char* shown;
    const char* typed;
    QDateTime expected;
  };
  // Two-digit years land in different centuries: 26 becomes 2026 and 99 becomes 1999. A four-digit
  // year is taken as written, so 1.2.1926 stays in 1926 and also shows that leading zeros are
  // optional. Seconds left out count as zero.
  const Case cases[] = {
      {FieldType::DateTime, true, "29.03.2026 03:30:00", "15.02.26 10:00",
       WallClockDateTime(QDate(2026, 2, 15), QTime(10, 0))},
      {FieldType::DateTime, false, "29.03.2026 03:30:00", "01.01.99 08:15",
       WallClockDateTime(QDate(1999, 1, 1), QTime(8, 15))},
      {FieldType::Date, true, "29.03.2026", "15.02.26", WallClockDateTime(QDate(2026, 2, 15))},
      {FieldType::Date, false, "29.03.2026", "15.02.26", WallClockDateTime(QDate(2026, 2, 15))},
      {FieldType::Date, false, "29.03.2026", "1.2.1926", WallClockDateTime(QDate(1926, 2, 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SCOPED_TRACE(c.ellipsis ? "with the button" : "plain");
    MemDataSet rows;
    rows.addField(QStringLiteral("ID"), FieldType::Integer);
    Field* at = rows.addField(QStringLiteral("At"), c.type);
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("ID"))->setAsInteger(1);
    // On this date clocks in Eastern European Time jump from 03:00 to 04:00, so 03:30 does not
    // exist there as local time. The editor must still show 03:30:00, not a shifted hour.
    at->setAsDateTime(WallClockDateTime(QDate(2026, 3, 29), c.type == FieldType::Date ? QTime(0, 0) : QTime(3, 30)));
    rows.post();
    grid->SetDataSet(&rows);
    grid->SetColumns({});
    if (c.ellipsis)
      grid->SetEllipsisButton(QStringLiteral("At"));
    rows.first();
    grid->SetCurrentColumnNumber(2);
    grid->edit(grid->currentIndex());
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    EXPECT_FALSE(edit->isReadOnly());
    // Selecting everything first makes the typed keys replace the shown date instead of being
    // added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents(); // a plain cell's editor is written after the key
    rows.checkBrowseMode();
    EXPECT_EQ(at->asDateTime(), c.expected);
    grid->SetDataSet(nullptr);
  }
}
