/*
 * Round-trips a grid's look through an XML element tree: PrepareDataForStoreForm writes sections
 * for columns, colours, rules, sort, find and filter, and LoadDataFromStoreForm reads them into a
 * grid. Most cases build one grid on the three-row table, write it with written(), then load the
 * node into a second grid on its own data set, so a match cannot come from shared state. Others
 * feed hand-written XML to reach bad or older input. The parameterised case goes one layer further
 * out and sends two grids of one form through TStoreForm and a database.
 */
#include "HostDbFixture.h"
#include "QorDBGridFilterU.h"
#include "QorDBGridFindU.h"
#include "StoreFixture.h"
#include "StoreForm.h"
#include "StoreFormDB.h"

#include <QVBoxLayout>

using namespace GridTest;
using namespace StoreTest;

namespace {

// Returns the tree even when the writer reports failure, so a test can look at the sections
// finished before the error. The result is dropped unless the caller passes ok.
std::unique_ptr<QorXmlNode> written(TQorDBGrid& grid, bool withViews = false, bool* ok = nullptr)
{
  auto node = std::make_unique<QorXmlNode>(QStringLiteral("Grid"));
  const bool result = grid.PrepareDataForStoreForm(*node, withViews);
  if (ok)
    *ok = result;
  return node;
}

// Keeps document order, so comparing the list with an expected one checks the order of the
// sections as well as their presence.
QStringList sectionNames(const QorXmlNode& node)
{
  QStringList names;
  for (const QorXmlNode* e : node.childElements())
    names << e->name();
  return names;
}

QStringList columnNames(const TQorDBGrid& grid)
{
  QStringList names;
  for (const GridColumn& c : grid.Columns())
    names << c.fieldName;
  return names;
}

} // namespace

// Sets something in each kind of section on grid g, writes it once, and checks both the tree and
// grid h that loads it. The two grids have separate data sets, so the filter applied to ds2 owes
// nothing to ds1.
TEST(GridSettings, WrittenElementRestoresTheGridsLook)
{
  auto ds1 = threeRows();
  GridWindow a(ds1.get());
  TQorDBGrid& g = *a.grid;
  std::vector<GridColumn> cols;
  for (const char* f : {"Sum", "Name", "ID"}) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(f);
    cols.push_back(c);
  }
  // Only Name gets a colour of its own. Sum, at index 0, stays without one, which lets the loaded
  // grid be checked for both kinds of column.
  cols[1].color = QColor(0, 255, 0);
  g.SetColumns(cols);
  g.setColumnWidth(0, 77);
  addRowRule(g, 2, visual(Red, QStringLiteral("Name"), Lime));
  // The expression has an empty line between its two lines of text. The writer makes one child
  // element per non-blank line, so two are expected, and loading joins them with a single CR LF.
  addConditionRule(g, QStringLiteral("Голяма"), QStringLiteral("IF Sum > 100\r\n\r\nTHEN Result := 1"), 1,
                   visual(Blue));
  g.ReFillExpressionListForConditionVisualSettings();
  g.AddSortColumn(QStringLiteral("Name"), true);
  g.ApplySort();
  g.SortLocked = true;
  TQorDBGridFilters* filters = QorDBGridFilters(&g);
  filters->QorFilter.SetFilter(QStringLiteral("Мар"));
  filters->FilterChecked = true;
  filters->InitializeQorDBGridFilter(120, false, false);
  TQorFind::Of(&g)->Text = QStringLiteral("Пет");
  g.PanelEditPlace = {true, 300, 200, 10, 20};
  g.StatusBarButtons = QStringLiteral("112;");
  const auto node = written(g);
  // No GridViews section is expected, because written() passes false for withViews unless told
  // otherwise.
  EXPECT_EQ(sectionNames(*node),
            (QStringList{"Columns", "ColorAndFontSettings", "RowVisualSetting", "ConditionVisualSettings", "Sort",
                         "Find", "Filter", "Choice", "FdFilter", "PanelEdit", "StatusBarButtons"}));
  const QorXmlNode* cond = node->firstChildElement(QStringLiteral("ConditionVisualSettings"))->child(0);
  EXPECT_EQ(cond->firstChildElement(QStringLiteral("Expression"))->childCount(), 2) << "blank lines are left out";

  auto ds2 = threeRows();
  GridWindow b(ds2.get());
  TQorDBGrid& h = *b.grid;
  ASSERT_TRUE(h.LoadDataFromStoreForm(*node, false));
  EXPECT_EQ(columnNames(h), (QStringList{"Sum", "Name", "ID"}));
  EXPECT_EQ(h.columnWidth(0), 77);
  EXPECT_EQ(h.Columns().at(1).color, QColor(0, 255, 0));
  EXPECT_FALSE(h.Columns().at(0).color.isValid()) << "a column like the grid follows the grid";
  ASSERT_NE(h.RowSettingsTable(), nullptr);
  EXPECT_EQ(h.RowSettingsTable()->recordCount(), 1);
  ASSERT_NE(h.ConditionSettingsTable(), nullptr);
  EXPECT_EQ(h.ConditionSettingsTable()->fieldByName(QStringLiteral("Expression"))->asString(),
            QStringLiteral("IF Sum > 100\r\nTHEN Result := 1"));
  // ReFillExpressionListForConditionVisualSettings is called on g but not on h, so the load itself
  // has to build the interpreter for the rule.
  EXPECT_EQ(h.ConditionInterpreterCount(), 1);
  ASSERT_EQ(h.SortList().size(), 1u);
  EXPECT_EQ(h.SortList()[0].FieldName, QStringLiteral("Name"));
  EXPECT_TRUE(h.SortList()[0].Descending);
  EXPECT_TRUE(h.SortLocked);
  TQorDBGridFilters* f2 = QorDBGridFilters(&h);
  ASSERT_NE(f2->FilterFrame(), nullptr) << "the filter frame was shown";
  EXPECT_EQ(f2->QorFilter.Filter, QStringLiteral("Мар"));
  EXPECT_TRUE(f2->QorFilter.FilterOn);
  // The text filter "Мар" matches Мария alone, so one of the three rows remains and she becomes
  // record 1. The colour probe at the end relies on that record number.
  EXPECT_EQ(ds2->recordCount(), 1) << "the restored filter is applied";
  EXPECT_EQ(ds2->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Мария"));
  EXPECT_EQ(TQorFind::Of(&h)->Text, QStringLiteral("Пет"));
  EXPECT_TRUE(h.PanelEditPlace.wsMax);
  EXPECT_EQ(h.PanelEditPlace.Top, 20);
  EXPECT_EQ(h.StatusBarButtons, QStringLiteral("112;"));
  // The rules colour as before: Мария's sum is above 100.
  h.SetNewRowSelect(TNewRowSelect::nrsNone);
  // The columns are Sum, Name, ID, so index 2 puts the selection on ID, away from the Name cell
  // that is probed.
  h.SetSelectedColumn(2);
  EXPECT_EQ(cellColor(h, 1, QStringLiteral("Name")), blue);
}

// Each look value is stored beside a LikeGrid flag. The values are written even when the flag is
// True, but on loading the flag wins and the column keeps no colour of its own.
TEST(GridSettings, ColumnsLikeTheGridWriteEveryValueAndFollowTheGridAfterLoading)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  const auto node = written(*w.grid);
  const QorXmlNode* col = node->firstChildElement(QStringLiteral("Columns"))->firstChildElement(QStringLiteral("Name"));
  ASSERT_NE(col, nullptr);
  QStringList attrs;
  for (const auto& [name, value] : col->attributes()) {
    attrs << name;
    if (name.endsWith(QStringLiteral("LikeGrid"))) {
      EXPECT_EQ(value, QStringLiteral("True")) << name.toStdString();
    }
  }
  // Both the names and their order are fixed here: every LikeGrid flag comes directly before the
  // value or values it governs, and FontStyleLikeGrid governs four of them.
  EXPECT_EQ(attrs, (QStringList{"Width", "ColorLikeGrid", "Color", "FontColorLikeGrid", "FontColor", "FontNameLikeGrid",
                                "FontName", "FontSizeLikeGrid", "FontSize", "FontStyleLikeGrid", "FontBold",
                                "FontItalic", "FontUnderline", "FontStrikeOut", "FontCharsetLikeGrid", "FontCharset"}));
  ASSERT_TRUE(w.grid->LoadDataFromStoreForm(*node, false));
  // The grid colour changes after the load. Had the stored Color become the column's own, the Name
  // cell would keep the old colour instead of turning to 10, 20, 30.
  w.grid->SetGridColor(QColor(10, 20, 30));
  EXPECT_EQ(cellColor(*w.grid, 2, QStringLiteral("Name")), QColor(10, 20, 30));
}

// The grid font is bold while the stored column says False for all four style bits. The column
// must therefore end with its own font that is not bold, rather than merge the grid's bold into
// it.
TEST(GridSettings, StyleNotLikeTheGridLoadsExactlyTheStoredBits)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  QFont bold = w.grid->font();
  bold.setBold(true);
  w.grid->setFont(bold);
  const auto node = QorXmlNode::parse(QStringLiteral(
      "<G><Columns><Name Width=\"50\" FontStyleLikeGrid=\"False\" FontBold=\"False\" FontItalic=\"False\" "
      "FontUnderline=\"False\" FontStrikeOut=\"False\"/></Columns></G>"));
  ASSERT_TRUE(w.grid->LoadDataFromStoreForm(*node, false));
  ASSERT_EQ(w.grid->Columns().size(), 1u);
  EXPECT_TRUE(w.grid->Columns()[0].hasFont);
  EXPECT_FALSE(w.grid->Columns()[0].font.bold());
}

// The colour is written when it differs from a reference value kept in RefValues. A null attribute
// means it was left out, as for a fresh grid.
TEST(GridSettings, NewRowSelectColourIsWrittenOnlyAfterTheUserChangedIt)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  const auto attribute = [&](TQorDBGrid& g) {
    return written(g)
        ->firstChildElement(QStringLiteral("ColorAndFontSettings"))
        ->attribute(QStringLiteral("NewRowSelectColor"));
  };
  EXPECT_TRUE(attribute(*w.grid).isNull());
  // Only the colour is new; the other arguments hand back the grid's current values so that
  // nothing else changes.
  w.grid->ApplyNewRowSelectLook(TNewRowSelect::nrsColor, QColor(1, 2, 3), w.grid->NewRowSelectFontColor(),
                                w.grid->NewRowSelectHighlightColor(), w.grid->NewRowSelectHighlightFontColor(),
                                w.grid->NewRowSelectDim());
  EXPECT_EQ(attribute(*w.grid), QString::number(RGBColor(1, 2, 3)));
  const auto node = written(*w.grid);
  auto ds2 = threeRows();
  GridWindow b(ds2.get());
  ASSERT_TRUE(b.grid->LoadDataFromStoreForm(*node, false));
  EXPECT_EQ(b.grid->NewRowSelectColor(), QColor(1, 2, 3));
  // The reference must stay at its initial colour after loading. If it took over the stored one,
  // the loaded grid would look unchanged and its next save would lose the user's colour.
  EXPECT_EQ(b.grid->RefValues().value(QStringLiteral("NewRowSelectColor")).value<QColor>(), QColor(0xEC, 0xF5, 0xFF))
      << "loading does not make the stored value the reference";
  EXPECT_FALSE(attribute(*b.grid).isNull());
}

// In choice list mode the rules, find text, panel place and status bar buttons are left out. The
// Filter element keeps its options but carries no FilterText, Visible or Width.
TEST(GridSettings, ChoiceListGridWritesOnlyItsSubset)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  w.grid->ChoiceListMode = true;
  const auto node = written(*w.grid);
  EXPECT_EQ(sectionNames(*node), (QStringList{"Columns", "ColorAndFontSettings", "Sort", "Filter"}));
  QStringList filterAttrs;
  for (const auto& [name, value] : node->firstChildElement(QStringLiteral("Filter"))->attributes())
    filterAttrs << name;
  EXPECT_EQ(filterAttrs, (QStringList{"KindCoincide", "LogicalCondition", "CaseSensitive", "CurrentCol",
                                      "CurrentColField", "RefreshDelay"}));
}

// Loads several trees into the same grid, one after another, so each step starts from the state
// the last one left.
TEST(GridSettings, SortLockFilterAndBadEntriesOnLoading)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  TQorDBGrid& g = *w.grid;
  g.AddSortColumn(QStringLiteral("Name"), false);
  g.ApplySort();
  g.SortLocked = true;
  // No Sort element: the sort stays, Lock is reset.
  ASSERT_TRUE(g.LoadDataFromStoreForm(*QorXmlNode::parse(QStringLiteral("<G/>")), false));
  EXPECT_EQ(g.SortList().size(), 1u);
  EXPECT_FALSE(g.SortLocked);
  // A bad column index cancels the restored sort; the columns still load and a
  // stored column of a missing or hidden field is dropped.
  ds->fieldByName(QStringLiteral("Note"))->visible = false;
  // Gone has no field and Note is hidden, which leaves Name and ID. Index 0 is then valid and 9 is
  // past the end; the one bad entry cancels the good one and the earlier sort too, while Lock is
  // still read.
  ASSERT_TRUE(g.LoadDataFromStoreForm(
      *QorXmlNode::parse(QStringLiteral("<G><Columns><Name/><Gone/><Note/><ID/></Columns>"
                                        "<Sort Lock=\"True\"><Sort1 No=\"1\" SortColumnIndex=\"0\"/>"
                                        "<Sort2 No=\"2\" SortColumnIndex=\"9\"/></Sort></G>")),
      false));
  EXPECT_EQ(columnNames(g), (QStringList{"Name", "ID"}));
  EXPECT_TRUE(g.SortList().empty());
  EXPECT_TRUE(g.SortLocked);
  // A shown filter into a grid whose F5 is off restores nothing of the text filter.
  g.SetKeyOptions(g.KeyOptions() & ~KeyOpt(dgkF5));
  ASSERT_TRUE(g.LoadDataFromStoreForm(
      *QorXmlNode::parse(QStringLiteral("<G><Filter FilterText=\"x\" Visible=\"True\" Width=\"90\"/></G>")), false));
  // The file asks for a visible filter with the text "x", but with dgkF5 removed from the key
  // options neither the frame nor the text may appear.
  EXPECT_EQ(QorDBGridFilters(&g)->FilterFrame(), nullptr);
  EXPECT_TRUE(QorDBGridFilters(&g)->QorFilter.Filter.isEmpty());
  // Bad values fail the load (false) without throwing.
  EXPECT_FALSE(g.LoadDataFromStoreForm(
      *QorXmlNode::parse(QStringLiteral("<G><ColorAndFontSettings UseRowSettings=\"maybe\"/></G>")), false));
}

// A rule's settings are parsed while the tree is written, and this text has no closing tag. The
// writer stops there: RowVisualSetting is already in the tree, but Sort, Filter and the rest never
// follow, so a caller has to look at the result before using the node.
TEST(GridSettings, RuleSettingsThatAreNotXmlFailTheWriterFromThatSection)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  addRowRule(*w.grid, 1, QStringLiteral("<VisualSettings>"));
  // Starts as true so that the false checked below must come from the writer.
  bool ok = true;
  const auto node = written(*w.grid, false, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(sectionNames(*node), (QStringList{"Columns", "ColorAndFontSettings", "RowVisualSetting"}));
}

// The helpers put font and colour straight on a node the caller supplies, without any LikeGrid
// flags, and read them back into another grid on the same data set.
TEST(GridSettings, VisualSettingsHelpersKeepFontAndColour)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  QFont f(QStringLiteral("Liberation Serif"), 13);
  f.setItalic(true);
  w.grid->setFont(f);
  w.grid->SetGridColor(QColor(200, 100, 50));
  QorXmlNode node(QStringLiteral("N"));
  w.grid->PrepareVisualSettings(node);
  QStringList attrs;
  for (const auto& [name, value] : node.attributes())
    attrs << name;
  EXPECT_EQ(attrs, (QStringList{"FontName", "FontSize", "FontBold", "FontItalic", "FontUnderline", "FontStrikeOut",
                                "FontColor", "FontCharset", "Color"}));
  GridWindow b(ds.get());
  b.grid->LoadVisualSettings(&node);
  EXPECT_EQ(b.grid->font().pointSize(), 13);
  EXPECT_TRUE(b.grid->font().italic());
  EXPECT_EQ(b.grid->GridColor(), QColor(200, 100, 50));
  // Loading from null must be tolerated. DefaultVisualSettings runs right after it, so the final
  // check sees the default window colour in place of the stored 200, 100, 50.
  b.grid->LoadVisualSettings(nullptr);
  b.grid->DefaultVisualSettings();
  EXPECT_EQ(b.grid->GridColor(), TColorToQColor(clWindow, QPalette()));
}

// A form with two grids saved and loaded through the form-state store on SQLite keeps both.
class GridSettingsStore : public HostDbOnBoth {};

// Both grids live in one stored form, so their settings must be told apart by object name. A width
// goes to GridA, a rule and a view to GridB, and each is checked to be absent from or present in
// the right grid.
TEST_P(GridSettingsStore, TwoGridsOfOneFormKeepTheirOwnElements)
{
  ASSERT_TRUE(CreateStoreFormTables(PackAdoConnection));
  auto ds1 = threeRows();
  auto ds2 = threeRows();
  // Declared before the forms, so the sources are destroyed after the grids that were given their
  // addresses.
  DataSource s1(ds1.get()), s2(ds2.get());
  // Used for both the saved and the loaded form, which gives them the same FormClassName and
  // object names. The grids are children of the form, which deletes them; the returned pointers do
  // not own anything.
  const auto makeForm = [&](QWidget& form) {
    form.setProperty("FormClassName", QStringLiteral("TwoGridsForm"));
    auto* layout = new QVBoxLayout(&form);
    auto* a = new TQorDBGrid(&form);
    a->setObjectName(QStringLiteral("GridA"));
    a->SetDataSource(&s1);
    auto* b = new TQorDBGrid(&form);
    b->setObjectName(QStringLiteral("GridB"));
    b->SetDataSource(&s2);
    layout->addWidget(a);
    layout->addWidget(b);
    return std::pair{a, b};
  };
  {
    // This form is destroyed at the end of the block, before the second is built, so whatever the
    // second shows has come through the store.
    QWidget form;
    auto [a, b] = makeForm(form);
    a->setColumnWidth(1, 91);
    // TurnedOn is 0 here: a rule that is switched off has to be saved as well, and to come back
    // still off.
    addConditionRule(*b, QStringLiteral("B"), QStringLiteral("Result := 1"), 0, visual(Red));
    b->EnsureGridViews()
        ->appendElement(QStringLiteral("GridView"))
        ->setAttribute(QStringLiteral("Caption"), QStringLiteral("Моят"));
    TStoreForm store(&form);
    ASSERT_TRUE(store.Save(4));
  }
  QWidget form;
  auto [a, b] = makeForm(form);
  TStoreForm store(&form);
  ASSERT_TRUE(store.Load(4));
  EXPECT_EQ(a->columnWidth(1), 91);
  EXPECT_EQ(a->ConditionSettingsTable(), nullptr);
  ASSERT_NE(b->ConditionSettingsTable(), nullptr);
  EXPECT_EQ(b->ConditionSettingsTable()->recordCount(), 1);
  EXPECT_EQ(b->ConditionSettingsTable()->fieldByName(QStringLiteral("TurnedOn"))->asInteger(), 0);
  EXPECT_NE(b->FindGridViewByCaption(QStringLiteral("Моят")), nullptr) << "the store keeps the views";
  EXPECT_EQ(a->GridViews(), nullptr);
}

// A stored sort entry holds both a column index and a field name. The name decides when it is
// there, and the index serves entries that lack it.
TEST(GridSettings, TheSortIsStoredByFieldNameAndAFieldNoLongerThereCancelsIt)
{
  auto ds1 = threeRows();
  GridWindow a(ds1.get());
  std::vector<GridColumn> cols;
  for (const char* f : {"Sum", "Name", "ID"}) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(f);
    cols.push_back(c);
  }
  a.grid->SetColumns(cols);
  a.grid->AddSortColumn(QStringLiteral("Name"), false);
  a.grid->ApplySort();
  const auto node = written(*a.grid);
  const QorXmlNode* entry = node->firstChildElement(QStringLiteral("Sort"))->child(0);
  // Among Sum, Name, ID the sorted column Name stands at index 1.
  EXPECT_EQ(entry->attribute(QStringLiteral("SortColumnIndex")), QStringLiteral("1"));
  EXPECT_EQ(entry->attribute(QStringLiteral("SortFieldName")), QStringLiteral("Name"));

  // The same grid after its field Name became FullName: the stored Name
  // column is dropped, so index 1 is now ID; the sort must not go to ID.
  MemDataSet renamed;
  renamed.addField(QStringLiteral("ID"), FieldType::Integer);
  renamed.addField(QStringLiteral("FullName"), FieldType::WideString, 30);
  renamed.addField(QStringLiteral("Sum"), FieldType::Float);
  renamed.open();
  GridWindow b(&renamed);
  ASSERT_TRUE(b.grid->LoadDataFromStoreForm(*node, false));
  EXPECT_EQ(columnNames(*b.grid), (QStringList{"Sum", "ID"}));
  EXPECT_TRUE(b.grid->SortList().empty());

  // The field still there: its column is found by name wherever it stands now.
  auto ds3 = threeRows();
  GridWindow c(ds3.get());
  // The index and the name disagree on purpose: column 1 is Sum, while the name says Name, which
  // stands at 2. The name must win.
  ASSERT_TRUE(c.grid->LoadDataFromStoreForm(
      *QorXmlNode::parse(QStringLiteral("<G><Columns><ID/><Sum/><Name/></Columns><Sort><Sort1 No=\"1\" "
                                        "SortColumnIndex=\"1\" SortFieldName=\"Name\"/></Sort></G>")),
      false));
  ASSERT_EQ(c.grid->SortList().size(), 1u);
  EXPECT_EQ(c.grid->SortList()[0].FieldName, QStringLiteral("Name"));
  // Settings written before the name was kept load by index.
  ASSERT_TRUE(c.grid->LoadDataFromStoreForm(
      *QorXmlNode::parse(QStringLiteral("<G><Sort><Sort1 No=\"1\" SortColumnIndex=\"1\"/></Sort></G>")), false));
  ASSERT_EQ(c.grid->SortList().size(), 1u);
  // This tree has no Columns element, so the grid keeps ID, Sum, Name from the previous load and
  // index 1 means Sum.
  EXPECT_EQ(c.grid->SortList()[0].FieldName, QStringLiteral("Sum"));
}

// TEST_P bodies run only for the parameters listed here; without this line the two-grid case would
// run on no driver.
INSTANTIATE_TEST_SUITE_P(Drivers, GridSettingsStore, HARVANE_HOST_DRIVERS, HostDbDriverName);

// A column left out of the view (its field hidden) before shown ones, and a
// title dragged over them: each stored width is its own column's, and the
// layout reopens with every width on its field.
TEST(GridSettings, StoredWidthsFollowTheirFieldsPastAHiddenColumnAndAMovedOne)
{
  struct Case {
    const char* name;
    bool drag; // Note's title dragged before Name
    QStringList shown;
  };
  for (const Case& k : {Case{"hidden column first", false, {"Name", "Sum", "Note"}},
                        Case{"hidden column first, a title dragged", true, {"Note", "Name", "Sum"}}}) {
    SCOPED_TRACE(k.name);
    auto ds1 = threeRows();
    ds1->fieldByName(QStringLiteral("ID"))->visible = false;
    GridWindow a(ds1.get());
    TQorDBGrid& g = *a.grid;
    // ID is first in this list but is not shown, so Name is at 1 in the list and at 0 on screen.
    // Mixing the two counts would give Name the width 83 of Sum instead of its own 71.
    std::vector<GridColumn> cols;
    for (const char* f : {"ID", "Name", "Sum", "Note"}) {
      GridColumn c;
      c.fieldName = QString::fromLatin1(f);
      c.visible = c.fieldName != QLatin1String("ID");
      cols.push_back(c);
    }
    g.SetColumns(cols);
    const QHash<QString, int> widths{{"Name", 71}, {"Sum", 83}, {"Note", 97}};
    // The hash has no fixed order, so widths are set and checked by field name and never by
    // position.
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it)
      g.setColumnWidth(g.FindColumnByName(it.key()), it.value());
    // moveSection takes visual positions, while the lookup gives a column index. The two agree
    // here because nothing has been moved yet.
    if (k.drag)
      g.horizontalHeader()->moveSection(g.FindColumnByName(QStringLiteral("Note")), 0);
    const auto node = written(g);
    const QorXmlNode* stored = node->firstChildElement(QStringLiteral("Columns"));
    ASSERT_NE(stored, nullptr);
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it)
      EXPECT_EQ(stored->firstChildElement(it.key())->attribute(QStringLiteral("Width")), QString::number(it.value()))
          << it.key().toStdString();

    auto ds2 = threeRows();
    ds2->fieldByName(QStringLiteral("ID"))->visible = false;
    GridWindow b(ds2.get());
    TQorDBGrid& h = *b.grid;
    ASSERT_TRUE(h.LoadDataFromStoreForm(*node, false));
    // Read from the model rather than the header: after loading, the dragged order has become the
    // order of the columns themselves.
    QStringList shown;
    for (int c = 0; c < h.ColumnCount(); ++c)
      shown << h.Model()->columnAt(c)->fieldName;
    EXPECT_EQ(shown, k.shown);
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it)
      EXPECT_EQ(h.columnWidth(h.FindColumnByName(it.key())), it.value()) << it.key().toStdString();
  }
}
