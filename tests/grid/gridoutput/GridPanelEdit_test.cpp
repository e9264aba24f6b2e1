// The panel edit of the current row (Shift+F2, Shift+Insert): its pages,
// the layout of captions and edits, read-only state, keys and closing.
#include "OutputFixture.h"

#include "QorDBEditU.h"
#include "QorDBGridChoicesU.h"
#include "QorDBGridPanelEditU.h"
#include "QorEditU.h"
#include "QorScrollBox.h"
#include "QorXmlNode.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace GridTest;
using namespace OutputTest;

namespace {

// Seven visible fields: ID, Name, Qty, Amount, Price, TownID, Town (the rest hidden).
void sevenVisible(DataSet& ds)
{
  for (const char* hidden : {"Calc", "RightEdit", "Locked"})
    ds.fieldByName(QString::fromLatin1(hidden))->visible = false;
}

// Finds a page by its tag, not its position, because named views shift the tab positions. The
// first match wins and -1 means no such page. The callers pass the result straight on as an index,
// so a tag that is missing shows up there.
int pageOf(TQorDBGridPanelEdit& form, int tag)
{
  for (int p = 0; p < form.PageControl1->count(); ++p)
    if (form.PageTag(p) == tag)
      return p;
  return -1;
}

} // namespace

TEST(GridPanelEdit, AllFieldsAreLaidOutThreeToARow)
{
  Items data(2);
  sevenVisible(data.items);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  TQorDBGridPanelEdit form(w.grid, w.grid);
  ASSERT_EQ(form.PageControl1->count(), 2);
  EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("Активен изглед"));
  EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("Всички полета"));
  const int all = pageOf(form, -2);
  EXPECT_TRUE(form.PageEdits(all).isEmpty()) << "a page is built when it is first shown";
  // Making the page current is what builds its controls, so the edit and label lists have to be
  // fetched after this line. Lists taken earlier would be empty.
  form.PageControl1->setCurrentIndex(all);
  const QList<TQorDBEdit*> edits = form.PageEdits(all);
  const QList<QLabel*> labels = form.PageLabels(all);
  ASSERT_EQ(edits.size(), 7);
  ASSERT_EQ(labels.size(), 7);
  // The columns are 260 apart, a control width of 250 and a gap of 10, and the rows are 42 apart.
  // Field i sits in column i % 3 of row i / 3, so field 6 is at column 0, row 2, with its caption
  // at (9, 89) and its edit 15 lower at (9, 104).
  const int lefts[7] = {9, 269, 529, 9, 269, 529, 9};
  const int tops[7] = {5, 5, 5, 47, 47, 47, 89};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(labels[i]->geometry().topLeft(), QPoint(lefts[i], tops[i])) << i;
    EXPECT_EQ(labels[i]->width(), 250);
    EXPECT_EQ(edits[i]->geometry().topLeft(), QPoint(lefts[i], tops[i] + 15)) << i;
    EXPECT_EQ(edits[i]->width(), 250);
  }
  // The caption is the display label and not the field name, while the edit shows the value of the
  // current row, here the first.
  EXPECT_EQ(labels[1]->text(), QStringLiteral("Име"));
  EXPECT_EQ(edits[1]->text(), QStringLiteral("item1"));
}

TEST(GridPanelEdit, TheActiveViewTakesTheColumnWidthsWithinTheirLimits)
{
  Items data(1);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // One width below the lower limit, one above the upper and one between them: 30 becomes 65, 400
  // becomes 250 and 120 stays as it is.
  w.grid->setColumnWidth(0, 30);
  w.grid->setColumnWidth(1, 400);
  w.grid->setColumnWidth(2, 120);
  w.grid->setColumnHidden(3, true);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  const QList<TQorDBEdit*> edits = form.PageEdits(0);
  ASSERT_EQ(edits.size(), 6) << "hidden columns too";
  EXPECT_EQ(edits[0]->width(), 65);
  EXPECT_EQ(edits[1]->width(), 250);
  EXPECT_EQ(edits[2]->width(), 120);
  // Six edits put Town at index 5. If hidden column 3 were skipped there would be only five, which
  // is why the size is asserted before this index is used.
  EXPECT_EQ(edits[5]->DataField(), QStringLiteral("Town"));
}

TEST(GridPanelEdit, OnePagePerNamedViewWithTheFieldsTheDataSetStillHas)
{
  Items data(1);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // The views are written into the grid's node before the form is made, because the form has its
  // tabs as soon as it is constructed.
  QorXmlNode& views = *w.grid->EnsureGridViews();
  // Builds one GridView element with a Caption attribute and a Columns child. Each column is an
  // element named after its field, so {"Name", 100} becomes an element Name with Width 100.
  const auto addView = [&](const QString& caption, std::initializer_list<std::pair<const char*, int>> cols) {
    QorXmlNode* v = views.appendElement(QStringLiteral("GridView"));
    v->setAttribute(QStringLiteral("Caption"), caption);
    QorXmlNode* c = v->appendElement(QStringLiteral("Columns"));
    for (const auto& [name, width] : cols)
      c->appendElement(QString::fromLatin1(name))->setAttribute(QStringLiteral("Width"), width);
  };
  // The data set has no field called Gone, so three stored columns give two edits and Amount moves
  // up to index 1. Its stored width of 500 is cut to 250, the same limit as on the active view.
  addView(QStringLiteral("Кратък"), {{"Name", 100}, {"Gone", 80}, {"Amount", 500}});
  addView(QStringLiteral("Втори"), {{"Price", 70}});
  TQorDBGridPanelEdit form(w.grid, w.grid);
  ASSERT_EQ(form.PageControl1->count(), 4);
  EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("Кратък"));
  EXPECT_EQ(form.PageControl1->tabText(2), QStringLiteral("Втори"));
  // Named views are tagged from 0 in the order they were added, while their tabs start at 1 behind
  // the active view. Tag and tab index therefore differ by one here, and the last page, with all
  // fields, keeps the tag -2.
  EXPECT_EQ(form.PageTag(1), 0);
  EXPECT_EQ(form.PageTag(2), 1);
  EXPECT_EQ(form.PageTag(3), -2);
  form.PageControl1->setCurrentIndex(1);
  const QList<TQorDBEdit*> edits = form.PageEdits(1);
  ASSERT_EQ(edits.size(), 2);
  EXPECT_EQ(edits[0]->DataField(), QStringLiteral("Name"));
  EXPECT_EQ(edits[0]->width(), 100);
  EXPECT_EQ(edits[1]->DataField(), QStringLiteral("Amount"));
  EXPECT_EQ(edits[1]->width(), 250);
}

TEST(GridPanelEdit, AReadOnlyGridGivesAViewerThatAsksNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // Set before the form is made, so that the title, the save button and the navigator come up as a
  // viewer. On a form that already exists the change has to be applied with SetReadOnlyControls.
  w.grid->SetReadOnly(true);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Визуализация в панел"));
  EXPECT_TRUE(form.btnSave->isHidden());
  EXPECT_TRUE(form.DBNavigator1->Button(TQorPanelNavigator::nbInsert)->isHidden());
  for (TQorDBEdit* e : form.PageEdits(0))
    EXPECT_TRUE(e->isReadOnly()) << e->DataField().toStdString();
  // While this object lives a message ends up in QuietProcessingMessage instead of a box, so an
  // empty string after the close shows that nothing was reported.
  Quiet quiet;
  form.close();
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  EXPECT_FALSE(form.isVisible());
}

TEST(GridPanelEdit, TheGridsAnswerMakesAFieldReadOnly)
{
  Items data(1);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // The grid asks this by field name. The loop below compares in both directions: Qty must be
  // read-only and the other edits must stay writable. The title stays that of an editing form, as
  // one locked field does not make it a viewer.
  w.grid->PanelEditReadOnlyField = [](const QString& name) { return name == QLatin1String("Qty"); };
  TQorDBGridPanelEdit form(w.grid, w.grid);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Редакция в панел"));
  for (TQorDBEdit* e : form.PageEdits(0))
    EXPECT_EQ(e->isReadOnly(), e->DataField() == QLatin1String("Qty")) << e->DataField().toStdString();
}

TEST(GridPanelEdit, KeysMoveBetweenRowsSavingWhatWasTyped)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(4);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // From row 3 of 4 the prior row is 2, the first is 1 and the last is 4. Each landing place is
  // different, so the row number tells which move a key really made.
  w.clickRow(3);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TQorDBEdit* name = form.PageEdits(0)[1];
  name->setFocus();
  // With everything selected the typing replaces the old text. Otherwise the saved value would be
  // a mix of item3 and novo and not exactly novo.
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("novo"));
  QTest::keyClick(name, Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(data.items.recNo(), 2) << "Ctrl+Shift+PageUp is the prior row, not the first";
  // Browse after the move means the typed text was posted on the way. displayTextAt counts rows
  // from 0 and recNo from 1, so index 2 below is row 3, the one that was just left.
  EXPECT_EQ(data.items.state(), DataSetState::Browse);
  EXPECT_EQ(data.items.displayTextAt(2, data.items.fieldByName(QStringLiteral("Name"))), QStringLiteral("novo"));
  // The same edit object follows the current row, so the pointer taken at the start stays usable
  // through all the moves below.
  EXPECT_EQ(name->text(), QStringLiteral("item2"));
  QTest::keyClick(name, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(data.items.recNo(), 4);
  QTest::keyClick(name, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(data.items.recNo(), 1);
  QTest::keyClick(name, Qt::Key_PageDown);
  EXPECT_EQ(data.items.recNo(), 2);
  // Escape on the new row drops it, so the record count is back at 4 afterwards. The insert must
  // not leave an empty row behind.
  QTest::keyClick(name, Qt::Key_Insert);
  EXPECT_EQ(data.items.state(), DataSetState::Insert);
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_EQ(data.items.state(), DataSetState::Browse);
  EXPECT_EQ(data.items.recordCount(), 4);
  // hide() sends no close event, so the form goes away here without passing through the question
  // about saving.
  form.hide();
}

TEST(GridPanelEdit, ClosingWithAChangedRowAsksWhetherToSave)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // Each answer gets its own data, grid and form, so a row posted in one pass cannot influence the
  // next.
  for (int answer : {mrYes, mrNo, mrCancel}) {
    Items data(1);
    GridWindow w(&data.items);
    w.grid->SetColumns(itemColumns());
    // The grid here still has the focus the form takes in the program; its
    // save on leaving would post the row before the question.
    w.grid->CheckBrowseModeOnExit = false;
    TQorDBGridPanelEdit form(w.grid, w.grid);
    form.show();
    TQorDBEdit* name = form.PageEdits(0)[1];
    name->setText(QStringLiteral("друг"));
    // Setting the text from code does not count as typing; a QLineEdit even clears its modified
    // flag in setText. The flag therefore has to be set after the text, or the change would look
    // like no change at all.
    name->setModified(true);
    QStringList seen;
    // The answer must be queued before close(), because the question is shown from inside that
    // call. The texts of the boxes are collected in seen, and a size of 1 proves that the question
    // came exactly once.
    answerBoxes(&seen, {answer});
    form.close();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], QStringLiteral("Да се запишат ли направените промените?"));
    EXPECT_EQ(form.isVisible(), answer == mrCancel);
    // Cancel keeps the form open and the row in Edit, so both are put back by hand before this
    // pass ends. Yes and No both end in Browse, and only the value of Name tells a posted row from
    // a dropped one.
    if (answer == mrCancel) {
      EXPECT_EQ(data.items.state(), DataSetState::Edit);
      data.items.cancel();
      form.hide();
    } else {
      EXPECT_EQ(data.items.state(), DataSetState::Browse);
      EXPECT_EQ(data.items.fieldByName(QStringLiteral("Name"))->asString(),
                answer == mrYes ? QStringLiteral("друг") : QStringLiteral("item1"));
    }
  }
}

TEST(GridPanelEdit, ShiftF2AndShiftInsertOpenTheForm)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  QString caption;
  int pages = 0;
  DataSetState state = DataSetState::Inactive;
  // Runs while the form is open inside the key call. The values are copied into locals, as they
  // are compared only after that call has returned and the form is closed.
  const auto look = [&](QWidget* win) {
    auto* form = qobject_cast<TQorDBGridPanelEdit*>(win);
    ASSERT_NE(form, nullptr);
    caption = form->windowTitle();
    pages = form->PageControl1->count();
    state = data.items.state();
    // Cancelling first returns the data set to Browse, so closing has no changed row to ask about.
    // After Shift+Insert it also removes the new row, which is why the record count is still 2 at
    // the end.
    form->DBNavigator1Click(TQorPanelNavigator::nbCancel);
    form->btnClose->click();
  };
  ModalDriver::onNextModal(look);
  w.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(caption, QStringLiteral("Редакция в панел"));
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(state, DataSetState::Browse);
  // Cleared so that the second comparison cannot succeed on the caption left over from the first
  // opening.
  caption.clear();
  ModalDriver::onNextModal(look);
  w.key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(caption, QStringLiteral("Редакция в панел"));
  EXPECT_EQ(state, DataSetState::Insert) << "the row is inserted before the form opens";
  EXPECT_EQ(data.items.recordCount(), 2);
}

TEST(GridPanelEdit, PagesScrollInAScrollBoxAndOnlyDateTimeFieldsDropDown)
{
  MemDataSet days;
  days.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  days.addField(QStringLiteral("Day"), FieldType::Date);
  days.addField(QStringLiteral("Count"), FieldType::Integer);
  days.open();
  days.append();
  days.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("първи"));
  days.fieldByName(QStringLiteral("Day"))->setValue(QDate(2026, 3, 1));
  days.post();
  // No SetColumns here: the grid takes its columns from the data set, which gives one edit for
  // each of the three fields.
  GridWindow w(&days);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  ASSERT_NE(form.PageBox(0), nullptr);
  EXPECT_EQ(form.PageBox(0)->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(form.PageBox(1), nullptr) << "built when first shown";
  const QList<TQorDBEdit*> edits = form.PageEdits(0);
  ASSERT_EQ(edits.size(), 3);
  for (TQorDBEdit* e : edits) {
    EXPECT_EQ(e->GetDataSource(), w.grid->GetDataSource()) << "bound to the grid's own data source";
    EXPECT_EQ(e->ShowDropDownBtn(), e->DataField() == QLatin1String("Day")) << e->DataField().toStdString();
  }
  // The form already exists, so the grid's new state reaches the edits only through
  // SetReadOnlyControls. It changes the existing edits, and the list fetched above is still used
  // afterwards; index 1 is Day.
  w.grid->SetReadOnly(true);
  form.SetReadOnlyControls();
  EXPECT_FALSE(edits[1]->ShowDropDownBtn()) << "a viewer's date edit has no drop-down";
}

TEST(GridPanelEdit, ATextThatDoesNotConvertStaysAndKeepsTheFormOpen)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // Keeps the grid's own save on leaving out of the way, so that the save attempt comes from the
  // navigator button and the conversion error belongs to it.
  w.grid->CheckBrowseModeOnExit = false;
  TQorDBGridPanelEdit form(w.grid, w.grid);
  form.show();
  TQorDBEdit* qty = form.PageEdits(0)[2];
  ASSERT_EQ(qty->DataField(), QStringLiteral("Qty"));
  qty->setText(QStringLiteral("много"));
  qty->setModified(true);
  // Has to exist before the click, as it turns the error into a string to check. Without it the
  // message would be a box waiting for an answer.
  Quiet quiet;
  form.DBNavigator1Click(TQorPanelNavigator::nbNext);
  EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the conversion error is shown";
  EXPECT_EQ(data.items.recNo(), 1) << "the row does not move";
  EXPECT_EQ(qty->text(), QStringLiteral("много"));
  // The refused text is still in the edit and the row is still on 1, so the change is dropped
  // explicitly before the form is put away.
  data.items.cancel();
  form.hide();
}

TEST(GridPanelEdit, ThePlacementIsKeptAndStoredWithTheGrid)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  int modified = 0;
  w.grid->OnSettingsModified = [&](TQorDBGrid&) { ++modified; };
  QRect seen;
  // Makes a handler that first records where the form opened, then moves it and closes it. Reading
  // after the resize would return the new rectangle. r is captured by value because the handler
  // outlives this call, while seen is shared by reference.
  const auto moveTo = [&](const QRect& r) {
    return [&seen, r](QWidget* win) {
      seen = QRect(win->pos(), win->size());
      win->resize(r.size());
      win->move(r.topLeft());
      static_cast<TQorDBGridPanelEdit*>(win)->btnClose->click();
    };
  };
  ModalDriver::onNextModal(moveTo(QRect(40, 30, 600, 380)));
  // Nothing has been stored yet, so the form opens at its own size of 810 by 600. Closing it is
  // what writes the new place, 40, 30, 600, 380, into the grid.
  w.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(seen.size(), QSize(810, 600)) << "the first time";
  EXPECT_EQ(seen.center(), w.grid->screen()->availableGeometry().center()) << "centred in the work area";
  EXPECT_FALSE(w.grid->PanelEditPlace.wsMax);
  EXPECT_EQ(QRect(w.grid->PanelEditPlace.Left, w.grid->PanelEditPlace.Top, w.grid->PanelEditPlace.Width,
                  w.grid->PanelEditPlace.Height),
            QRect(40, 30, 600, 380));
  EXPECT_GE(modified, 1) << "the store hears of the change";
  // Written with the grid's settings and read into another grid, it places that grid's form.
  QorXmlNode element(QStringLiteral("Grid"));
  // The placement travels in the same element as the other settings. The second grid has its own
  // window and data, so a form opening at 40, 30 can only have got that from the element.
  ASSERT_TRUE(w.grid->PrepareDataForStoreForm(element, false));
  Items other(1);
  GridWindow w2(&other.items);
  w2.grid->SetColumns(itemColumns());
  ASSERT_TRUE(w2.grid->LoadDataFromStoreForm(element, false));
  ModalDriver::onNextModal(moveTo(QRect(50, 60, 700, 400)));
  // Opens at the loaded place and is then closed at 50, 60 with 700 by 400, so this grid's stored
  // place is replaced by its own form's last one.
  w2.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(seen, QRect(40, 30, 600, 380));
  EXPECT_EQ(w2.grid->PanelEditPlace.Width, 700);
  EXPECT_EQ(w2.grid->PanelEditPlace.Top, 60);
  // A maximised form opens maximised again.
  bool maximised = false;
  // It takes two openings: the first only maximises and closes, which sets wsMax, and the second
  // does nothing but look at the state it was opened in.
  ModalDriver::onNextModal([](QWidget* win) {
    win->setWindowState(Qt::WindowMaximized);
    static_cast<TQorDBGridPanelEdit*>(win)->btnClose->click();
  });
  w2.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_TRUE(w2.grid->PanelEditPlace.wsMax);
  ModalDriver::onNextModal([&maximised](QWidget* win) {
    maximised = win->isMaximized();
    static_cast<TQorDBGridPanelEdit*>(win)->btnClose->click();
  });
  w2.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_TRUE(maximised);
}

namespace GridPanelEditTest {

// Rows with a town key and the town's name as a joined text: row 1 София
// (1), row 2 Варна (3). Towns: 1 София, 2 Пловдив, 3 Варна.
struct Joined {
  // TownName in rows is an ordinary text field and nothing here keeps it in step with TownID. The
  // tests can thus see separately whether a choice wrote the key, the text or both. The windows
  // and choices hold pointers to these data sets, so a Joined must be declared before the
  // GridWindow that uses it.
  MemDataSet towns;
  MemDataSet rows;
  Joined()
  {
    towns.addField(QStringLiteral("ID"), FieldType::Integer);
    towns.addField(QStringLiteral("Name"), FieldType::WideString, 30);
    towns.open();
    for (const auto& [id, name] : {std::pair{1, "София"}, std::pair{2, "Пловдив"}, std::pair{3, "Варна"}}) {
      towns.append();
      towns.field(0)->setAsInteger(id);
      towns.field(1)->setAsString(QString::fromUtf8(name));
      towns.post();
    }
    rows.addField(QStringLiteral("ID"), FieldType::Integer);
    rows.addField(QStringLiteral("TownID"), FieldType::Integer);
    rows.addField(QStringLiteral("TownName"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Град"));
    rows.addField(QStringLiteral("Note"), FieldType::WideString, 20);
    rows.open();
    // The rows use towns 1 and 3 only. Town 2 is left free, so a test that chooses it gets a key
    // and a text that no row had before.
    for (const auto& [id, town, name] : {std::tuple{1, 1, "София"}, std::tuple{2, 3, "Варна"}}) {
      rows.append();
      rows.field(0)->setAsInteger(id);
      rows.field(1)->setAsInteger(town);
      rows.field(2)->setAsString(QString::fromUtf8(name));
      rows.post();
    }
    // Appending leaves the cursor on the last row. Going back to the first makes the forms open on
    // key 1 with София.
    rows.first();
  }
  // A column choice of the town name over the towns by the town key.
  TQorChoiceItem* addChoice(TQorDBGrid* grid, TQorChoiceKind kind)
  {
    // DisplayField and KeyField belong to the grid's rows, ChoiceKeyField and ChoiceDisplayField
    // to the towns. Choosing town 2 thus pairs its ID with TownID and its Name with TownName. The
    // item is returned so that a test can attach handlers before it makes the form.
    TQorChoiceItem* c = QorDBGridChoices(grid)->AddChoice();
    c->DisplayField = QStringLiteral("TownName");
    c->KeyField = QStringLiteral("TownID");
    c->ChoiceDataSet = &towns;
    c->ChoiceKeyField = QStringLiteral("ID");
    c->ChoiceDisplayField = QStringLiteral("Name");
    c->Kind = kind;
    return c;
  }
  // Reads the row that is current at the moment of the call, so the result changes when the form
  // moves to another row.
  QVariant townId() const { return rows.fieldByName(QStringLiteral("TownID"))->value(); }
};

int pageWithTag(TQorDBGridPanelEdit& form, int tag)
{
  for (int p = 0; p < form.PageControl1->count(); ++p)
    if (form.PageTag(p) == tag)
      return p;
  return -1;
}

// The one join or manual edit of a page.
TQorEdit* joinEdit(TQorDBGridPanelEdit& form, int page)
{
  // No edit and several edits both give nullptr, so callers check the result before they use it.
  const QList<TQorEdit*> edits = form.PageQorEdits(page);
  return edits.size() == 1 ? edits[0] : nullptr;
}

} // namespace GridPanelEditTest

TEST(GridPanelEdit, EachColumnChoiceKindGetsItsEditBoundToTheGridsChoice)
{
  using namespace GridPanelEditTest;
  constexpr int kNone = -1;
  struct Case {
    const char* name;
    // An int, so that kNone can stand beside the real kinds. It is cast back to TQorChoiceKind
    // only in the cases that have a choice.
    int kind;
    bool push;
    bool qorEdit, dropDown;
  };
  // qorEdit marks the kinds whose edit is a TQorEdit on the key field; the others stay a
  // TQorDBEdit on the text field. Without dropDown the choice is not bound at all: the one-field
  // case has a push handler and still must show no push button.
  const Case cases[] = {
      {"no choice", kNone, false, false, false},
      {"one field", uckOneDataFd, true, false, false},
      {"look-up with push", uckLookupFd, true, false, true},
      {"two fields", uckTwoDataFd, false, false, true},
      {"join with push", uckJoinFd, true, true, true},
      {"manual", uckManual, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Joined data;
    GridWindow w(&data.rows);
    TQorChoiceItem* choice = c.kind == kNone ? nullptr : data.addChoice(w.grid, TQorChoiceKind(c.kind));
    QList<TQorChoiceItem*> fills, pushes;
    if (choice) {
      choice->SimpleView = true;
      // The handlers record which item they were given. The edits have choice objects of their
      // own, so this shows that a call through an edit arrives with the grid's item.
      choice->ForFillChDataSet = [&fills](TQorChoiceItem& item) { fills << &item; };
      if (c.push)
        choice->OnCtrlBtnClick = [&pushes](TQorChoiceItem& item) { pushes << &item; };
    }
    TQorDBGridPanelEdit form(w.grid, w.grid);
    const QList<QWidget*> controls = form.PageControls(0);
    ASSERT_EQ(controls.size(), 4);
    // The columns are ID, TownID, TownName and Note, so index 2 is the town. It is the third in
    // the first row: x is 9 + 2 * 260 = 529 and y is 5 + 15 = 20.
    QWidget* town = controls[2];
    EXPECT_EQ(town->geometry().topLeft(), QPoint(529, 20)) << "the choice edit keeps its place";
    if (c.qorEdit) {
      auto* e = qobject_cast<TQorEdit*>(town);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->GetDataSource(), w.grid->GetDataSource());
      EXPECT_EQ(e->DataField(), QStringLiteral("TownID")) << "the choice's key field";
      EXPECT_EQ(e->PanelEditFieldName, QStringLiteral("TownName"));
      EXPECT_EQ(e->PanelEditManualMode, c.kind == uckManual);
      EXPECT_TRUE(e->ShowDropDownBtn());
      EXPECT_EQ(e->ShowPushBtn(), c.push);
      EXPECT_EQ(e->KeyValue, QVariant(1)) << "the row's key";
      EXPECT_EQ(e->text(), QStringLiteral("София")) << "the row's text";
      TQorEditChoiceObj& obj = e->QorEditChoiceObj();
      EXPECT_EQ(obj.ChoiceDataSet, &data.towns);
      EXPECT_EQ(obj.ChoiceKeyField, QStringLiteral("ID"));
      EXPECT_EQ(obj.ChoiceDisplayField, QStringLiteral("Name"));
      EXPECT_TRUE(obj.SimpleView);
      // Showing a key fills the choice data set through the grid's handler.
      e->SetKeyAndDisplayValue(3);
      EXPECT_EQ(e->text(), QStringLiteral("Варна"));
      if (c.push)
        e->PushAction();
    } else {
      auto* e = qobject_cast<TQorDBEdit*>(town);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->DataField(), QStringLiteral("TownName"));
      EXPECT_EQ(e->text(), QStringLiteral("София"));
      EXPECT_EQ(e->ShowDropDownBtn(), c.dropDown);
      EXPECT_EQ(e->ShowPushBtn(), c.push && c.dropDown);
      TQorChoiceObj& obj = e->QorChoiceObj();
      if (c.dropDown) {
        EXPECT_EQ(obj.ChoiceDataSet, &data.towns);
        EXPECT_EQ(obj.ChoiceKeyField, QStringLiteral("ID"));
        EXPECT_EQ(obj.ChoiceDisplayField, QStringLiteral("Name"));
        EXPECT_EQ(obj.KeyField, QStringLiteral("TownID"));
        EXPECT_EQ(obj.Kind, TQorChoiceKind(c.kind));
        EXPECT_TRUE(obj.SimpleView);
        ASSERT_TRUE(obj.ForFillChDataSet);
        // Called with the edit's own choice object, yet the list checked at the end must hold the
        // grid's item, so the call has to be passed on.
        obj.ForFillChDataSet(obj);
        if (c.push)
          e->OnPushBtnClick(*e);
      } else {
        EXPECT_EQ(obj.ChoiceDataSet, nullptr) << "a plain edit";
        EXPECT_FALSE(e->OnPushBtnClick);
      }
    }
    // A bound kind must have filled exactly once, by the one call made above, and pushed once if
    // it has a push handler. Since whole lists are compared, a fill made while the form was being
    // built would also fail here.
    const bool bound = c.qorEdit || c.dropDown;
    EXPECT_EQ(fills, bound ? QList<TQorChoiceItem*>{choice} : QList<TQorChoiceItem*>{});
    EXPECT_EQ(pushes, bound && c.push ? QList<TQorChoiceItem*>{choice} : QList<TQorChoiceItem*>{});
  }
}

TEST(GridPanelEdit, ALookUpChoiceInThePanelWritesTheKeyIntoTheGridsRow)
{
  using namespace GridPanelEditTest;
  Joined data;
  GridWindow w(&data.rows);
  data.addChoice(w.grid, uckTwoDataFd);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  auto* e = qobject_cast<TQorDBEdit*>(form.PageControls(0)[2]);
  ASSERT_NE(e, nullptr);
  // The choice is taken from the current row of the towns, so this has to come before MakeChoice.
  // Town 2 is in neither row, so the key and the text can only come from the choice.
  data.towns.locate(QStringLiteral("ID"), 2);
  e->QorChoiceObj().MakeChoice(QString(), rpfChoice);
  EXPECT_EQ(data.rows.state(), DataSetState::Edit);
  EXPECT_EQ(data.townId(), QVariant(2));
  EXPECT_EQ(data.rows.fieldByName(QStringLiteral("TownName"))->asString(), QStringLiteral("Пловдив"));
  EXPECT_EQ(e->text(), QStringLiteral("Пловдив"));
  // The choice put the row into Edit without posting it, so the change is dropped before the form
  // and the grid go.
  data.rows.cancel();
}

TEST(GridPanelEdit, AJoinChoiceShowsInEveryJoinEditOfItsKeyUntilTheNavigatorActs)
{
  using namespace GridPanelEditTest;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Joined data;
  GridWindow w(&data.rows);
  data.addChoice(w.grid, uckJoinFd);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TQorEdit* first = joinEdit(form, 0);
  ASSERT_NE(first, nullptr);
  data.towns.locate(QStringLiteral("ID"), 2);
  first->QorEditChoiceObj().MakeChoice(QString(), rpfChoice);
  EXPECT_EQ(data.townId(), QVariant(2)) << "the key goes into the row";
  EXPECT_EQ(data.rows.fieldByName(QStringLiteral("TownName"))->asString(), QStringLiteral("София"))
      << "the joined text is not the row's to write";
  // The row now has key 2 but still the text София. The form therefore remembers the choice
  // itself, the key under the key field and the text as name=value under the display field, so
  // that other join edits can show it.
  EXPECT_EQ(form.PendingKeys().GetValue(QStringLiteral("TownID")), QVariant(2));
  EXPECT_EQ(form.PendingTexts(), QStringList{QStringLiteral("TownName=Пловдив")});

  // The page of all fields, built afterwards, shows the choice, not the row's text.
  const int all = pageWithTag(form, -2);
  form.PageControl1->setCurrentIndex(all);
  TQorEdit* second = joinEdit(form, all);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->KeyValue, QVariant(2));
  EXPECT_EQ(second->text(), QStringLiteral("Пловдив"));

  // A clear there empties both the key and the text.
  second->QorEditChoiceObj().Clear();
  EXPECT_TRUE(data.rows.fieldByName(QStringLiteral("TownID"))->isNull());
  // The key stays listed although it is empty, while its text is gone. That tells a cleared choice
  // from no choice at all, in which case an edit would show the row's own text, still София.
  EXPECT_TRUE(form.PendingKeys().KeyExist(QStringLiteral("TownID")));
  EXPECT_TRUE(form.PendingTexts().isEmpty());
  EXPECT_FALSE(second->KeyValue.isValid());
  EXPECT_EQ(second->text(), QString());
  form.PageControl1->setCurrentIndex(0);
  EXPECT_EQ(first->text(), QString()) << "the first page follows when shown again";

  // A move saves the row, drops the pending choices and shows the next row.
  form.PageControl1->setCurrentIndex(all);
  second->setFocus();
  QTest::keyClick(second, Qt::Key_PageDown);
  EXPECT_EQ(data.rows.recNo(), 2);
  EXPECT_EQ(data.rows.state(), DataSetState::Browse);
  EXPECT_EQ(form.PendingKeys().GetCount(), 0);
  EXPECT_TRUE(form.PendingTexts().isEmpty());
  EXPECT_EQ(second->KeyValue, QVariant(3));
  EXPECT_EQ(second->text(), QStringLiteral("Варна"));
  // The move went on to row 2, so the test returns to row 1 to see what was really saved there.
  data.rows.first();
  EXPECT_TRUE(data.rows.fieldByName(QStringLiteral("TownID"))->isNull()) << "the cleared key was saved";
  form.hide();
}

TEST(GridPanelEdit, AManualChoiceGoesToTheGridsHandlersAndItsTextToTheOtherEdits)
{
  using namespace GridPanelEditTest;
  Joined data;
  GridWindow w(&data.rows);
  TQorChoiceItem* choice = data.addChoice(w.grid, uckManual);
  QStringList calls;
  // Both handlers only note the call and write nothing. The row's key must therefore still be 1
  // after a choice and a clear, unlike with a join choice, where the form writes the key itself.
  choice->OnManualUpdate = [&](TQorChoiceItem& item, const QVariant& key, const QVariant& display) {
    calls << QStringLiteral("update %1 %2").arg(key.toString(), display.toString());
    EXPECT_EQ(&item, choice);
  };
  choice->OnManualClear = [&](TQorChoiceItem& item) {
    calls << QStringLiteral("clear");
    EXPECT_EQ(&item, choice);
  };
  choice->OnCtrlBtnClick = [&](TQorChoiceItem&) { calls << QStringLiteral("push"); };
  TQorDBGridPanelEdit form(w.grid, w.grid);
  TQorEdit* first = joinEdit(form, 0);
  ASSERT_NE(first, nullptr);
  data.towns.locate(QStringLiteral("ID"), 3);
  first->QorEditChoiceObj().MakeChoice(QString(), rpfChoice);
  first->QorEditChoiceObj().Clear();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("update 3 Варна"), QStringLiteral("clear")}));
  EXPECT_EQ(data.townId(), QVariant(1)) << "the manual handlers write what they will";
  // The push button in manual mode takes the edit's key and text as the choice.
  first->KeyValue = 7;
  first->setText(QStringLiteral("ръчно"));
  first->PushAction();
  EXPECT_EQ(calls.last(), QStringLiteral("push"));
  EXPECT_EQ(form.PendingKeys().GetValue(QStringLiteral("TownID")), QVariant(7));
  EXPECT_EQ(form.PendingTexts(), QStringList{QStringLiteral("TownName=ръчно")});
  const int all = pageWithTag(form, -2);
  // This page is first built after the push, so its edit has to pick up the pending text instead
  // of София from the row.
  form.PageControl1->setCurrentIndex(all);
  ASSERT_NE(joinEdit(form, all), nullptr);
  EXPECT_EQ(joinEdit(form, all)->text(), QStringLiteral("ръчно"));
}

TEST(GridPanelEdit, AJoinEditIsReadOnlyByItsColumnsFieldOrAReadOnlyGrid)
{
  using namespace GridPanelEditTest;
  struct Case {
    bool gridReadOnly;
    const char* readOnlyField;
    bool expected;
  };
  // The column's field decides, not the one the edit is bound to: locking TownName makes the edit
  // read-only, while locking TownID, its DataField, does not. A read-only grid locks it whatever
  // the handler answers.
  const Case cases[] = {
      {false, "", false}, {false, "TownName", true}, {false, "TownID", false}, {true, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.readOnlyField) + (c.gridReadOnly ? " read-only grid" : ""));
    Joined data;
    GridWindow w(&data.rows);
    data.addChoice(w.grid, uckJoinFd);
    w.grid->SetReadOnly(c.gridReadOnly);
    const QString name = QString::fromLatin1(c.readOnlyField);
    w.grid->PanelEditReadOnlyField = [name](const QString& f) { return f == name; };
    TQorDBGridPanelEdit form(w.grid, w.grid);
    TQorEdit* e = joinEdit(form, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->isReadOnly(), c.expected);
    // The drop-down goes together with the right to edit, so it must be the exact opposite of the
    // read-only state in each case.
    EXPECT_EQ(e->ShowDropDownBtn(), !c.expected);
  }
}
