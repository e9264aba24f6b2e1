/*
 * Exercises the drop-down choice list as a live widget over small in-memory tables. Keys and
 * clicks are sent to its filter edit or its grid, and the results are read from the record number,
 * from the columns, or from the OnClose and OnSetFilter callbacks. Further tests compare the
 * widget's real geometry and mask with the computed layout and check which actions mark the grid's
 * settings as changed.
 */
#include "ChoiceScreen.h"
#include "GlobalUVariantList.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorChoiceU.h"
#include "QorDBGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FieldDef {
  const char* name;
  FieldType type;
  bool visible = true;
};

// Builds an open data set whose first field holds the row number as text, "1" up to the row count;
// the other fields stay unset. Fields are added before open(), and the cursor is left on the first
// row.
std::unique_ptr<MemDataSet> table(const std::vector<FieldDef>& defs, int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  for (const FieldDef& d : defs) {
    Field* f = ds->addField(QString::fromLatin1(d.name), d.type, isStringType(d.type) ? 20 : 0);
    f->visible = d.visible;
  }
  ds->open();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    ds->field(0)->setAsString(QString::number(i));
    ds->post();
  }
  ds->first();
  return ds;
}

QStringList columnNames(const TQorChoice& c)
{
  QStringList names;
  for (const GridColumn& g : c.ChoiceGrid()->Columns())
    names << g.fieldName;
  return names;
}

// Keeps each flag the list closes with, in order, so a test sees both how the choice ended and
// whether it was reported more than once.
struct ChoiceRecorder {
  std::vector<TReturnProcFlag> flags;
  void attach(TQorChoice& c)
  {
    c.OnClose = [this](TReturnProcFlag f) { flags.push_back(f); };
  }
};

// The default columns follow the field names and types, not just visibility: in the first case
// Code, Stoinost and Suma are visible and still left out. In the second the fields stand in the
// reverse of the expected order, so field order cannot give the result.
TEST(QorChoice, DefaultColumns)
{
  struct Case {
    const char* name;
    std::vector<FieldDef> fields;
    QStringList expected;
  };
  const Case cases[] = {
      {"names first, then amounts in field order",
       {{"ID", FieldType::Integer},
        {"CenaEd", FieldType::Float},
        {"Name", FieldType::String},
        {"Code", FieldType::String},
        {"KolVo", FieldType::Float},
        {"Stoinost", FieldType::Integer},
        {"Suma", FieldType::Float}},
       {"Name", "CenaEd", "KolVo"}},
      {"fixed order, invisible skipped",
       {{"ID", FieldType::Integer},
        {"EGN", FieldType::String},
        {"Name", FieldType::String, false},
        {"Shif", FieldType::String},
        {"GroupName", FieldType::String}},
       {"GroupName", "Shif", "EGN"}},
      // none of the key fields: the grid keeps its own columns
      {"no key field", {{"ID", FieldType::Integer}, {"Title", FieldType::String}}, {"Title"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = table(c.fields, 2);
    TQorChoice choice;
    choice.SetDataSet(ds.get());
    // A column set beforehand shows whether the defaults replaced it: it has to vanish in the
    // first two cases and survive in the third.
    choice.ChoiceGrid()->SetColumns({GridColumn{QStringLiteral("Title")}});
    choice.ApplyChoiceGridFieldsSettings(nullptr, nullptr);
    EXPECT_EQ(columnNames(choice), c.expected);
  }
}

TEST(QorChoice, WidthsListSetsColumnsInItsOrderSkippingMissingAndInvisible)
{
  auto ds = table({{"ID", FieldType::Integer},
                   {"Name", FieldType::String},
                   {"Code", FieldType::String},
                   {"Hidden", FieldType::String, false}},
                  2);
  TQorChoice choice;
  choice.SetDataSet(ds.get());
  TVariantList widths;
  widths.Add(QStringLiteral("Code"), 50);
  widths.Add(QStringLiteral("Missing"), 30);
  widths.Add(QStringLiteral("Hidden"), 30);
  // The width is given as text here and has to be read as the number 120. Name comes after Code
  // because the list says so, although the data set has them the other way round.
  widths.Add(QStringLiteral("Name"), QStringLiteral("120"));
  choice.ApplyChoiceGridFieldsSettings(nullptr, &widths);
  EXPECT_EQ(columnNames(choice), (QStringList{"Code", "Name"}));
  EXPECT_EQ(choice.ChoiceGrid()->columnWidth(0), 50);
  EXPECT_EQ(choice.ChoiceGrid()->columnWidth(1), 120);
  // The natural width counts these columns.
  const int sb = choice.ChoiceGrid()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_EQ(choice.CalcFormWidth(), sb + 15 + 51 + 121);

  // An empty list falls back to the default columns.
  TVariantList empty;
  choice.ApplyChoiceGridFieldsSettings(nullptr, &empty);
  EXPECT_EQ(columnNames(choice), (QStringList{"Name"}));
}

// The keys go to the edit, which keeps the focus, and the record number shows whether they reached
// the list.
TEST(QorChoice, FilterEditKeysMoveTheListOrClose)
{
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int startRec;
    int recNo;
    std::vector<TReturnProcFlag> flags;
  };
  const Case cases[] = {
      {"down", Qt::Key_Down, {}, 3, 4, {}},
      {"up", Qt::Key_Up, {}, 3, 2, {}},
      {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, 5, 1, {}},
      {"ctrl+end", Qt::Key_End, Qt::ControlModifier, 5, 20, {}},
      {"home stays with the edit", Qt::Key_Home, {}, 5, 5, {}},
      {"enter", Qt::Key_Return, {}, 5, 5, {rpfChoice}},
      {"ctrl+enter", Qt::Key_Return, Qt::ControlModifier, 5, 5, {rpfCtrlChoice}},
      {"esc", Qt::Key_Escape, {}, 5, 5, {rpfCancel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = table({{"Name", FieldType::String}}, 20);
    TQorChoice choice;
    ChoiceRecorder rec;
    rec.attach(choice);
    choice.SetDataSet(ds.get());
    ds->setRecNo(c.startRec);
    choice.ChoiceEdit()->setText(QStringLiteral("xyz"));
    // The caret stands inside the text so that a move either way would show: plain Home takes it
    // to 0, while the other keys have to leave it at 1.
    choice.ChoiceEdit()->setCursorPosition(1);
    QTest::keyClick(choice.ChoiceEdit(), c.key, c.mods);
    EXPECT_EQ(ds->recNo(), c.recNo);
    EXPECT_EQ(rec.flags, c.flags);
    // Up and Down leave the caret; Home without Ctrl is the edit's own.
    EXPECT_EQ(choice.ChoiceEdit()->cursorPosition(), std::string(c.name) == "home stays with the edit" ? 0 : 1);
    // Only the first close is reported. After Enter or Esc both calls add nothing to the flag
    // already there; after a key that only moved the cursor, CloseWith gives the one flag and
    // FormDeactivate adds none.
    choice.CloseWith(rpfCancel);
    choice.FormDeactivate();
    EXPECT_EQ(rec.flags.size(), 1u);
  }
}

// Without a delay each key sets the filter at once. With a delay of 300 each letter starts the
// wait again, so letters 100 ms apart cause no call until typing stops, and then a single one with
// the whole text.
TEST(QorChoice, TypingFiltersAtOnceOrOnceAfterTheDelay)
{
  auto ds = table({{"Name", FieldType::String}}, 3);
  {
    TQorChoice choice;
    choice.SetDataSet(ds.get());
    QStringList filters;
    choice.OnSetFilter = [&](const QString& t) { filters << t; };
    QTest::keyClicks(choice.ChoiceEdit(), QStringLiteral("ab"));
    EXPECT_EQ(filters, (QStringList{"a", "ab"}));
  }
  {
    TQorChoice choice;
    choice.SetDataSet(ds.get());
    choice.RefreshDelay = 300;
    QStringList filters;
    choice.OnSetFilter = [&](const QString& t) { filters << t; };
    for (QChar ch : QStringLiteral("абв")) {
      choice.ChoiceEdit()->insert(QString(ch));
      QTest::qWait(100);
      EXPECT_TRUE(filters.isEmpty());
    }
    QTRY_COMPARE_WITH_TIMEOUT(filters.size(), 1, 2000);
    // Longer than the delay, so a second, unwanted call would have time to arrive.
    QTest::qWait(400);
    EXPECT_EQ(filters, (QStringList{QStringLiteral("абв")}));
  }
}

TEST(QorChoice, ListGridEndsTheChoice)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    Qt::Key key; // 0: double click
    Qt::KeyboardModifiers mods;
    TReturnProcFlag flag;
  };
  const Case cases[] = {
      {"enter", Qt::Key_Return, {}, rpfChoice},
      {"ctrl+enter", Qt::Key_Return, Qt::ControlModifier, rpfCtrlChoice},
      {"esc", Qt::Key_Escape, {}, rpfCancel},
      {"double click", Qt::Key(0), {}, rpfChoice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = table({{"Name", FieldType::String}}, 5);
    TQorChoice choice;
    ChoiceRecorder rec;
    rec.attach(choice);
    choice.SetDataSet(ds.get());
    // Keeps a loss of window focus during the test from closing the list and adding a flag of its
    // own.
    choice.CloseOnDeactivate = false;
    choice.show();
    TQorDBGrid* grid = choice.ChoiceGrid();
    if (c.key) {
      QTest::keyClick(grid, c.key, c.mods);
    } else {
      // The cell's place is known only once the list is shown. A single click comes before the
      // double click, and as exactly one flag is expected, the single click must not end the
      // choice.
      const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(rec.flags, std::vector<TReturnProcFlag>{c.flag});
  }
}

TEST(QorChoice, VisualSettingsSizePlaceAndShape)
{
  // A fixed desktop makes the results independent of the real screen. The provider is static, so
  // it is taken out again at the end, or later tests would get it too.
  ChoiceScreen::SetDesktopRectProvider([] { return QRect(0, 0, 1280, 1024); });
  struct Case {
    const char* name;
    int records;
    bool simple;
    TWinRect rect;
    bool below;
  };
  const Case cases[] = {
      {"no columns, narrow edit", 3, false, {100, 100, 250, 121}, true},
      {"simple view, three records", 3, true, {100, 100, 250, 121}, true},
      {"near the bottom", 3, false, {100, 990, 250, 1011}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = table({{"Title", FieldType::String}}, c.records);
    TQorChoice choice;
    choice.SetDataSet(ds.get());
    if (!c.simple)
      choice.ChoiceGrid()->SetColumns({});
    // Read from the grid and not written as a number, since it depends on the style and font in
    // use.
    const int rh = choice.ChoiceGrid()->verticalHeader()->defaultSectionSize();
    choice.SetVisualSettings(c.rect, 17, c.simple);
    const int h = c.rect.Height();
    if (c.simple) {
      EXPECT_EQ(choice.size(), QSize(150, 3 * rh + h + (IsXPStyle ? 0 : 2)));
      EXPECT_EQ(choice.ChoiceGrid()->QorOptions(), QorOpt(udgAlwaysShowSelection));
    } else {
      EXPECT_EQ(choice.size(), QSize(380, 186));
    }
    EXPECT_EQ(choice.Layout().below, c.below);
    // Above the edit the tab is at the bottom of the form: with a height of 186 and an edit of 21
    // the top is 186 - 21 + 2 = 167.
    EXPECT_EQ(choice.ChoiceEdit()->geometry().top(), c.below ? 2 : choice.height() - h + 2);
    EXPECT_EQ(choice.ChoiceEdit()->geometry().width(), 150 - 17 - 1);
    EXPECT_EQ(choice.ChoiceGrid()->geometry().top(), c.below ? h : 0);
    EXPECT_EQ(choice.mask(), QRegion(choice.Layout().region, Qt::WindingFill));
    // The tab starts at x 1, so the form's corner beside it is cut out of the mask: the top left
    // one when the list is below, the bottom left one when it is above.
    EXPECT_FALSE(choice.mask().contains(c.below ? QPoint(0, 0) : QPoint(0, choice.height() - 1)));
  }
  ChoiceScreen::SetDesktopRectProvider({});
}

// Each action runs on a fresh list. The first case shows that attaching a data set does not count
// as a change; the others show that an action counts only when it takes effect, so a locked sort
// or a cancelled dialog leaves the flag down.
TEST(QorChoice, SettingsChangedFlag)
{
  struct Case {
    const char* name;
    std::function<void(TQorChoice&)> act;
    bool changed;
  };
  const Case cases[] = {
      {"nothing", [](TQorChoice&) {}, false},
      {"title click", [](TQorChoice& c) { c.ChoiceGrid()->TitleClick(0, {}); }, true},
      {"title click with the sort locked",
       [](TQorChoice& c) {
         c.ChoiceGrid()->SortLocked = true;
         c.ChoiceGrid()->TitleClick(0, {});
       },
       false},
      {"column moved", [](TQorChoice& c) { c.ChoiceGrid()->horizontalHeader()->moveSection(0, 1); }, true},
      {"filter options OK",
       [](TQorChoice& c) {
         // F12 on the grid runs this callback, and its result stands for OK or Cancel in the
         // filter options.
         c.OnFilterSettings = [](TQorDBGrid&) { return true; };
         QTest::keyClick(c.ChoiceGrid(), Qt::Key_F12);
       },
       true},
      {"filter options cancelled",
       [](TQorChoice& c) {
         c.OnFilterSettings = [](TQorDBGrid&) { return false; };
         QTest::keyClick(c.ChoiceGrid(), Qt::Key_F12);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = table({{"Name", FieldType::String}, {"Code", FieldType::String}}, 3);
    TQorChoice choice;
    choice.SetDataSet(ds.get());
    c.act(choice);
    EXPECT_EQ(choice.SettingsChanged(), c.changed);
  }
}

// The menu is there from construction, before a data set is attached. The item's shortcut is the
// same F12 that opens the filter options from the grid.
TEST(QorChoice, FilterSettingsItemOnTopOfTheListMenu)
{
  TQorChoice choice;
  const QList<QAction*> actions = choice.ChoiceGrid()->GridPopupMenu()->actions();
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_EQ(actions.first()->text(), QStringLiteral("Настройки на филтър"));
  EXPECT_EQ(actions.first()->shortcut(), QKeySequence(Qt::Key_F12));
}

} // namespace
