/*
 * Checks how the grid paints and reacts, mostly by reading a cell's background colour or ink back
 * from the painted grid and comparing it with the grid's own colour settings. Colour rules come
 * from small memory tables whose ownership passes to the grid, and draw or condition hooks count
 * calls and change the look. Record numbers in the cell helpers start at 1, while the rows given
 * to the hooks start at 0, so record 3 is row 2 there. Tests that depend on focus first wait until
 * their window is active.
 */
#include "GridCellPixels.h"
#include "GridFixture.h"
#include "RGBUtils.h"

#include <QImage>

#include <map>
#include <QLineEdit>

using namespace GridTest;

namespace {

// The colour of a cell's background (a point clear of its text).
QColor cellColor(TQorDBGrid& grid, int recNo, int column) { return TestSupport::gridCellColor(grid, recNo - 1, column); }

// Measures how much text is drawn in a cell, so bold and plain text can be told apart without
// comparing images.
int inkOf(TQorDBGrid& grid, int recNo, int column) { return TestSupport::gridCellInk(grid, recNo - 1, column); }

// Builds a rule table with one row per pair, an ID and its settings text. Fields 0 and 1 follow
// the order of the addField calls, so the two must change together.
std::unique_ptr<MemDataSet> rowRules(const QList<std::pair<int, QString>>& rules)
{
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("ID"), FieldType::Integer);
  t->addField(QStringLiteral("Settings"), FieldType::Memo);
  t->open();
  for (const auto& [id, settings] : rules) {
    t->append();
    t->field(0)->setAsInteger(id);
    t->field(1)->setAsString(settings);
    t->post();
  }
  return t;
}

// Matches Color="65535" in the rules: that is 0x00FFFF, and with red in the lowest byte it means
// red 255, green 255, blue 0.
const QColor yellow(255, 255, 0);

} // namespace

TEST(QorDBGridDraw, DimColorOnTheLuminanceScale)
{
  struct Case {
    TColor color;
    int amount;
    TColor expected;
  };
  // Luminance runs from 0 to 240. White has 240, less 15 is 225, and a grey comes back with that
  // number in each channel. A colour darker than the amount stays as it is, which is why black
  // survives even 200.
  const Case cases[] = {
      {clWhite, 15, RGBColor(225, 225, 225)},
      {clBlack, 15, clBlack},
      {clBlack, 200, clBlack},
      {RGBColor(20, 0, 1), 15, RGBColor(20, 0, 1)}, // luminance 10: unchanged
      {RGBColor(255, 0, 0), 0, RGBColor(255, 0, 0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DimColor(c.color, std::uint8_t(c.amount)), c.expected) << std::hex << c.color << " " << c.amount;
  // The mean of the highest and lowest channel is (20 + 0) / 2 = 10 of 255, which is 10 * 240 /
  // 255 = 9.41 on the luminance scale.
  EXPECT_EQ(GetLValue(RGBColor(20, 0, 1)), 9) << "9.4 rounds to 9";
  QPalette pal;
  pal.setColor(QPalette::Base, QColor(100, 150, 200));
  const TColor dimmedWindow = DimColor(clWindow, 15, pal);
  EXPECT_EQ(dimmedWindow, DimColor(RGBColor(100, 150, 200), 15)) << "a system colour is resolved first";
  // As 32 bits this is 0xFF000005. The set high byte tells a system colour from a plain RGB value,
  // where that byte is zero.
  EXPECT_EQ(clWindow, -16777211);
  EXPECT_EQ(QColorToTColor(QColor(1, 2, 3)), 0x030201);
}

TEST(QorDBGridDraw, HslConversionsAndTheTripleHue)
{
  int h, s, l;
  // Pure red has channels 1 and 0 at its extremes, so its luminance is half the scale, 120, at
  // full saturation 240.
  RGBtoHSLRange(RGBColor(255, 0, 0), h, s, l);
  EXPECT_EQ(std::tuple(h, s, l), std::tuple(0, 240, 120));
  RGBtoHSLRange(RGBColor(0, 0, 255), h, s, l);
  EXPECT_EQ(std::tuple(h, s, l), std::tuple(159, 240, 120)) << "239 x 2/3 = 159.33";
  EXPECT_EQ(HSLRangeToRGB(0, 240, 120), RGBColor(255, 0, 0));
  EXPECT_EQ(HSLRangeToRGB(0, 0, 300), RGBColor(240, 240, 240)) << "a grey stops at 240 and L is clamped";
  EXPECT_EQ(HSLtoRGB(0, 0, 0.5), RGBColor(120, 120, 120));
  struct Case {
    TRGBTriple t;
    int h, s, v;
  };
  // The triple is stored blue, green, red, so {0, 0, 255} is red with hue 0. Hue is in degrees
  // here, and the last value is the highest channel: 100 for the grey, which has no saturation.
  const Case cases[] = {{{0, 0, 255}, 0, 255, 255},   {{0, 255, 0}, 120, 255, 255}, {{255, 0, 0}, 240, 255, 255},
                        {{100, 100, 100}, 0, 0, 100}, {{255, 0, 255}, 300, 255, 255}};
  for (const Case& c : cases) {
    int hh, ss, vv;
    RGBTripleToHSL(c.t, hh, ss, vv);
    EXPECT_EQ(std::tuple(hh, ss, vv), std::tuple(c.h, c.s, c.v));
  }
  int v = 300;
  Clamp(v, 0, 255);
  EXPECT_EQ(v, 255);
}

TEST(QorDBGridDraw, ThePlainCurrentRowTakesTheActiveRowColourARuleColouredOneIsDimmed)
{
  auto ds = memTable(5);
  GridWindow w(ds.get());
  const QColor base = w.grid->GridColor();
  ds->setRecNo(2);
  EXPECT_EQ(cellColor(*w.grid, 2, 1), w.grid->NewRowSelectColor());
  EXPECT_EQ(cellColor(*w.grid, 3, 1), base);
  // AllCells colours the whole row, while an element named after a field colours that field's cell
  // only. Model column 0 is ID, so A is column 1 and B is column 2.
  w.grid->SetRowSettingsTable(rowRules({{2, QStringLiteral("<R><AllCells Color=\"65535\"/></R>")},
                                        {3, QStringLiteral("<R><B Color=\"65535\"/></R>")}}));
  EXPECT_EQ(cellColor(*w.grid, 2, 1), DimColor(yellow, 15)) << "the rule's colour, dimmed on the current row";
  EXPECT_EQ(cellColor(*w.grid, 3, 2), yellow) << "a rule for the field B";
  EXPECT_EQ(cellColor(*w.grid, 3, 1), base) << "other fields of that row keep the grid's colour";
  w.grid->UseRowSettings = false;
  EXPECT_EQ(cellColor(*w.grid, 2, 1), w.grid->NewRowSelectColor());
}

TEST(QorDBGridDraw, LooksOfTheActiveRowByMode)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  const QColor base = w.grid->GridColor();
  ds->setRecNo(3);
  struct Case {
    TNewRowSelect mode;
    bool allowDim;
    QColor expected;
  };
  // The hook's flag matters to nrsDimmed alone: false leaves the base colour there, while nrsColor
  // paints its colour even with false.
  const Case cases[] = {
      {TNewRowSelect::nrsNone, true, base},
      {TNewRowSelect::nrsDimmed, true, DimColor(base, 15)},
      {TNewRowSelect::nrsDimmed, false, base},
      {TNewRowSelect::nrsColor, false, w.grid->NewRowSelectColor()},
  };
  for (const Case& c : cases) {
    w.grid->SetNewRowSelect(c.mode);
    w.grid->OnDrawColumnCellEnd = [&](const QRect&, int, const GridColumn*, const TGridDrawState&, bool& allow) {
      allow = c.allowDim;
    };
    EXPECT_EQ(cellColor(*w.grid, 3, 1), c.expected) << int(c.mode) << " " << c.allowDim;
  }
}

TEST(QorDBGridDraw, TheLastWordMayRecolourTheCellOfTheRowItIsGiven)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  ds->setRecNo(2);
  const QColor base = w.grid->GridColor();
  const int b = w.grid->FindColumnByName(QStringLiteral("B"));
  // Rows 1 and 4 both hold "1" in B: the fourth is drawn bold on yellow.
  const int plainInk = inkOf(*w.grid, 1, b);
  std::map<int, int> rowsSeen;
  w.grid->OnDrawColumnCellEnd = [&](const QRect&, int col, const GridColumn*, const TGridDrawState& st, bool&) {
    ++rowsSeen[st.row];
    // Brush and font come as pointers, so writing through them changes the cell being drawn. Row 3
    // counted from 0 is record 4.
    if (st.row == 3 && col == b) {
      *st.brush = yellow;
      st.font->setBold(true);
    }
  };
  EXPECT_EQ(cellColor(*w.grid, 4, b), yellow);
  EXPECT_EQ(cellColor(*w.grid, 4, b + 1), base) << "another column of that row";
  EXPECT_EQ(cellColor(*w.grid, 1, b), base) << "another row";
  EXPECT_GT(inkOf(*w.grid, 4, b), plainInk) << "the bold text takes more ink";
  EXPECT_EQ(inkOf(*w.grid, 1, b), plainInk);
  // The hook must be told the row being painted, not the current one, so both the first and the
  // fourth row have to turn up.
  EXPECT_GT(rowsSeen[0], 0);
  EXPECT_GT(rowsSeen[3], 0);
}

TEST(QorDBGridDraw, MarkedRowsTheBlockAndTheFocusedCell)
{
  auto ds = memTable(6);
  GridWindow w(ds.get());
  w.window->activateWindow();
  w.grid->setFocus();
  // Keyboard focus takes effect only in an active window, and the focused cell's colour is checked
  // below.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  w.clickRow(2, Qt::ControlModifier, 1);
  // The plain click moves the focus to row 5 but leaves row 2 marked, so both looks can be read
  // from one grid.
  w.clickRow(5, Qt::NoModifier, 1);
  EXPECT_EQ(cellColor(*w.grid, 2, 0), w.grid->NewMultiSelectColor);
  EXPECT_EQ(cellColor(*w.grid, 5, 1), w.grid->NewRowSelectHighlightColor()) << "the focused cell";
  EXPECT_EQ(cellColor(*w.grid, 5, 2), w.grid->NewRowSelectColor());
  w.grid->SetNewRowSelect(TNewRowSelect::nrsNone);
  EXPECT_EQ(cellColor(*w.grid, 5, 1), w.grid->NewRowSelectHighlightColor()) << "also without an active-row colour";
  // The arguments are first column, first record, last column, last record. Column 2 of record 4
  // is therefore inside the block and column 3 is outside.
  w.grid->MarckBlock(1, 4, 2, 6);
  EXPECT_EQ(cellColor(*w.grid, 4, 2), w.grid->BlockColor);
  EXPECT_EQ(cellColor(*w.grid, 4, 3), w.grid->GridColor());
  EXPECT_EQ(cellColor(*w.grid, 5, 1), w.grid->SelectedCellColor) << "the focused cell inside the block";
}

TEST(QorDBGridDraw, CheckBoxesToggleOnlyInsideTheirSquareAndBySpace)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  w.grid->BooleanCheckBoxes = true;
  Field* flag = ds->fieldByName(QStringLiteral("Flag"));
  // Column 4 is Flag, and it starts false in record 1 because only even records have it set.
  const QModelIndex idx = w.grid->Model()->index(0, 4);
  const QRect r = w.grid->visualRect(idx);
  // Three pixels from the cell's left edge is still in the cell but clear of the square, which
  // sits in the middle.
  QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 3, r.center().y()));
  EXPECT_FALSE(flag->asBoolean()) << "a click beside the square does not toggle";
  QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  EXPECT_TRUE(flag->asBoolean());
  w.key(Qt::Key_Space);
  EXPECT_FALSE(flag->asBoolean());
  // The middle of the square is where a check mark would leave colour, so a white pixel there
  // means unchecked.
  const QImage img = w.grid->viewport()->grab().toImage();
  EXPECT_EQ(img.pixelColor(r.center()), QColor(Qt::white)) << "an unchecked box and no text";
}

TEST(QorDBGridDraw, TitlesAreCutToTheirColumn)
{
  auto ds = memTable(2);
  GridWindow w(ds.get());
  const QFontMetrics fm(w.grid->font());
  const QString title = QStringLiteral("Дълго заглавие на колона");
  // The width is that of the shortened text plus 4 pixels, so the ellipsis fits but no further
  // letter does.
  w.grid->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("Дълго...")) + 4);
  EXPECT_EQ(w.grid->CheckTitleCol(fm, title, 1), QStringLiteral("Дълго..."));
  // At 3 pixels not even the three dots fit, and a single dot remains.
  w.grid->setColumnWidth(1, 3);
  EXPECT_EQ(w.grid->CheckTitleCol(fm, title, 1), QStringLiteral("."));
  w.grid->setColumnWidth(1, 400);
  EXPECT_EQ(w.grid->CheckTitleCol(fm, title, 1), title);
}

TEST(QorDBGridDraw, FastScrollHoldsTheAfterScrollEventWhileTheArrowIsDown)
{
  auto ds = memTable(6);
  GridWindow w(ds.get());
  w.grid->FastScroll = true;
  w.grid->setFocus();
  int calls = 0;
  ds->events.afterScroll = [&](DataSet&) { ++calls; };
  // Two presses without a release stand for a held arrow. They move from record 1 to 3 with the
  // event disconnected; the release connects it again and fires it once for the final row.
  QTest::keyPress(w.grid, Qt::Key_Down);
  QTest::keyPress(w.grid, Qt::Key_Down);
  EXPECT_FALSE(w.grid->AfterScrollConnected());
  EXPECT_EQ(calls, 0);
  QTest::keyRelease(w.grid, Qt::Key_Down);
  EXPECT_TRUE(w.grid->AfterScrollConnected());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ds->recNo(), 3);
}

TEST(QorDBGridDraw, LinkedGridsSurviveEitherPartnerAndRelinkCleanly)
{
  auto ds = memTable(4);
  // Held by pointer so that this grid can outlive its first partner and later be destroyed before
  // its last one.
  auto right = std::make_unique<GridWindow>(ds.get());
  {
    GridWindow left(ds.get());
    right->grid->SetLeftQorDBGrid(left.grid);
    EXPECT_EQ(left.grid->RightQorDBGrid(), right->grid);
    EXPECT_EQ(left.grid->ReceivingGrid(), right->grid);
  }
  EXPECT_EQ(right->grid->LeftQorDBGrid(), nullptr);
  // From here the left partner is gone. Marking, Left on the first column and a title click must
  // all work on this grid alone, without reaching for the former partner.
  right->clickRow(2, Qt::ControlModifier);
  EXPECT_TRUE(right->grid->RowMarked(2));
  right->grid->SetSelectedColumn(0);
  right->key(Qt::Key_Left);
  right->clickTitle(1);
  EXPECT_EQ(right->grid->SortList().size(), 1u);
  GridWindow a(ds.get()), b(ds.get());
  right->grid->SetLeftQorDBGrid(a.grid);
  right->grid->SetLeftQorDBGrid(b.grid);
  EXPECT_EQ(a.grid->RightQorDBGrid(), nullptr) << "relinking clears the former partner";
  EXPECT_EQ(b.grid->RightQorDBGrid(), right->grid);
  // Destroying one grid must clear the pointer in the other, after which ReceivingGrid falls back
  // to the grid itself.
  right.reset();
  EXPECT_EQ(b.grid->RightQorDBGrid(), nullptr);
  EXPECT_EQ(b.grid->ReceivingGrid(), b.grid);
}

TEST(QorDBGridDraw, LeavingTheGridPostsThePendingEditOnlyWhileTheDataSetIsOpen)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  // Declared after w, so it is destroyed first and detaches from its parent window, which would
  // otherwise delete an object on the stack.
  QLineEdit other(w.window.get());
  other.show();
  int exits = 0;
  w.grid->OnExit = [&](TQorDBGrid&) { ++exits; };
  w.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  w.grid->setFocus();
  ds->edit();
  ds->fieldByName(QStringLiteral("A"))->setAsString(QStringLiteral("нов"));
  // Moving the focus away is what posts the edit: the data set goes from editing back to Browse.
  other.setFocus();
  EXPECT_EQ(ds->state(), DataSetState::Browse);
  EXPECT_EQ(exits, 1);
  w.grid->setFocus();
  ds->close();
  other.setFocus();
  EXPECT_EQ(exits, 1) << "a closed data set: no OnExit";
}

TEST(QorDBGridDraw, ConditionRulesAreEvaluatedOncePerRowAndAppliedWhenOn)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  auto rules = std::make_unique<MemDataSet>();
  rules->addField(QStringLiteral("PorN"), FieldType::Integer);
  rules->addField(QStringLiteral("TurnedOn"), FieldType::Integer);
  rules->addField(QStringLiteral("Settings"), FieldType::Memo);
  rules->open();
  for (int porN : {0, 1}) {
    rules->append();
    rules->field(0)->setAsInteger(porN);
    // Rule 0 is on and rule 1 off, though the hook would accept both on the third row.
    rules->field(1)->setAsInteger(porN == 0 ? 1 : 0); // the second rule is switched off
    rules->field(2)->setAsString(QStringLiteral("<R><A Color=\"65535\"/></R>"));
    rules->post();
  }
  w.grid->SetConditionSettingsTable(std::move(rules));
  std::map<int, int> evaluations; // row -> calls of rule 0
  w.grid->StateHooks.evaluateCondition = [&](int porN, int recIndex) {
    // Counts rule 0 alone, so the limit checked at the end doesn't depend on how many rules there
    // are.
    if (porN == 0)
      ++evaluations[recIndex];
    return recIndex == 2 ? 1 : 0; // both rules hold on the third row only
  };
  // Keeps the current row away from records 3 and 4, whose colours would otherwise be changed by
  // the active-row look.
  ds->setRecNo(1);
  EXPECT_EQ(cellColor(*w.grid, 3, 1), yellow);
  EXPECT_EQ(cellColor(*w.grid, 3, 2), w.grid->GridColor()) << "the rule names the field A only";
  EXPECT_EQ(cellColor(*w.grid, 4, 1), w.grid->GridColor());
  w.grid->UseConditionSettings = false;
  EXPECT_EQ(cellColor(*w.grid, 3, 1), w.grid->GridColor());
  // Four entries mean that the rule was tried on each of the four records, not just on the one
  // where it holds.
  EXPECT_EQ(evaluations.size(), 4u);
  // One evaluation per row per paint, not one per cell (six columns).
  for (const auto& [row, calls] : evaluations)
    EXPECT_LE(calls, 3) << "row " << row;
}
