// The legacy grid under failures and changes around it: refused posts,
// commands that raise, the popup menu against KeyOptions and ReadOnly, the
// block after rows above it change, the quick filter after the grid is gone,
// title clicks after a drag, and the stored font colour of a column.
#include "GlobalUMessages.h"
#include "LegacyGridFixture.h"
#include "LegacyStoreForm.h"
#include "QorException.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include <stdexcept>

namespace LegacyQorDBGridSafetyTest {
using namespace Legacy;

namespace {

QAction* popupItem(Legacy::TQorDBGrid* grid, const QString& text)
{
  for (QAction* a : grid->PopupMenu()->actions()) {
    if (a->text() == text) {
      return a;
    }
  }
  return nullptr;
}

int idAt(DataSet& ds, int recNo)
{
  ds.setRecNo(recNo);
  return ds.fieldByName(QStringLiteral("ID"))->asInteger();
}

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(LegacyGridForm, FillBlockGivesBackControlsAndCursorWhenAPostIsRefused)
{
  // A refusal of any kind (here not the system's own exception type) on the
  // third block row ends the walk; rows after it stay unchanged.
  ds->events.beforePost = [](DataSet& d) {
    if (d.fieldByName(QStringLiteral("ID"))->asInteger() == 4) {
      throw std::runtime_error("refused");
    }
  };
  goTo(1, 3);
  key(Qt::Key_F4, Qt::ControlModifier); // copy "София"
  goTo(2, 3);
  key(Qt::Key_F7);
  goTo(6, 3);
  key(Qt::Key_F8);
  QuietProcessingMessage.clear();
  key(Qt::Key_F5, Qt::AltModifier);
  EXPECT_FALSE(ds->controlsDisabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
  EXPECT_EQ(ds->state(), DataSetState::Browse);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Маркираната клетка не може да се копира в това поле.")));
  const QString expected[] = {QStringLiteral("София"), QStringLiteral("София"), QStringLiteral("Русе"),
                              QStringLiteral("София"), QStringLiteral("Варна")};
  for (int r = 2; r <= 6; ++r) {
    ds->setRecNo(r);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("City"))->asString(), expected[r - 2]) << "row " << r;
  }
  ds->events.beforePost = nullptr;
}

TEST_F(LegacyGridForm, KeyCommandThatRaisesReachesTheErrorBoxAndTheGridStays)
{
  struct Case {
    const char* name;
    std::function<void()> raise;
  };
  const Case cases[] = {
      {"standard exception", [] { throw std::runtime_error("Изтриването е отказано"); }},
      {"own exception", [] { throw EQorException(QStringLiteral("Изтриването е отказано")); }},
  };
  grid->ConfirmDelete = false;
  for (const Case& c : cases) {
    ds->events.beforeDelete = [&c](DataSet&) { c.raise(); };
    goTo(5, 1);
    QuietProcessingMessage.clear();
    key(Qt::Key_F6);
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Изтриването е отказано"))) << c.name;
    EXPECT_EQ(ds->recordCount(), 300) << c.name;
    EXPECT_FALSE(ds->controlsDisabled()) << c.name;
    EXPECT_TRUE(form->isVisible()) << c.name;
  }
  ds->events.beforeDelete = nullptr;
  // The same through the popup menu.
  ds->events.beforeDelete = [](DataSet&) { throw std::runtime_error("Изтриването е отказано"); };
  QuietProcessingMessage.clear();
  popupItem(grid, QStringLiteral("Изтриване на записа"))->trigger();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Изтриването е отказано")));
  ds->events.beforeDelete = nullptr;
}

TEST_F(LegacyGridForm, PopupItemIsHiddenOrDisabledExactlyWhenItsKeyIs)
{
  struct Case {
    const char* item;
    TDBGridKeyOption option;
  };
  const Case cases[] = {
      {"Нов запис", dgkF5},           {"Изтриване на записа", dgkF6}, {"Начало на блок", dgkF7},
      {"Поставяне на клетка", dgkCtrlF5}, {"Изчистване на клетка", dgkCtrlF3}, {"Сума на колоната", dgkCtrl1},
      {"Видими полета", dgkF10},      {"Попълване на блока", dgkAltF5},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.item);
    grid->KeyOptions = DefaultDBGridKeyOptions & ~(1u << c.option);
    grid->UpdatePopupItems();
    QAction* a = popupItem(grid, text);
    ASSERT_NE(a, nullptr) << c.item;
    EXPECT_FALSE(a->isVisible() && a->isEnabled()) << c.item << " without its key";
    grid->KeyOptions = DefaultDBGridKeyOptions;
    grid->UpdatePopupItems();
    EXPECT_TRUE(a->isVisible() && a->isEnabled()) << c.item << " with its key";
  }
  // F6 removed: the item deletes nothing.
  grid->ConfirmDelete = false;
  grid->KeyOptions = DefaultDBGridKeyOptions & ~(1u << dgkF6);
  grid->UpdatePopupItems();
  popupItem(grid, QStringLiteral("Изтриване на записа"))->trigger();
  EXPECT_EQ(ds->recordCount(), 300);
  // Read-only: the items that change data are off, the others stay.
  grid->KeyOptions = DefaultDBGridKeyOptions;
  grid->SetReadOnly(true);
  grid->UpdatePopupItems();
  goTo(3, 3);
  key(Qt::Key_F4, Qt::ControlModifier);
  goTo(4, 3);
  for (const char* item : {"Нов запис", "Изтриване на записа", "Поставяне на клетка", "Изчистване на клетка"}) {
    QAction* a = popupItem(grid, QString::fromUtf8(item));
    EXPECT_FALSE(a->isEnabled()) << item << " on a read-only grid";
    a->trigger();
  }
  EXPECT_EQ(ds->recordCount(), 300);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("Русе")) << "nothing pasted";
  EXPECT_TRUE(popupItem(grid, QStringLiteral("Копиране на клетка"))->isEnabled());
  // The quick filter item follows Filtrate.
  EXPECT_FALSE(popupItem(grid, QStringLiteral("Филтър"))->isEnabled());
  grid->Filtrate = true;
  grid->UpdatePopupItems();
  EXPECT_TRUE(popupItem(grid, QStringLiteral("Филтър"))->isEnabled());
}

TEST_F(LegacyGridForm, BlockFollowsItsRowsWhenRowsAboveItGo)
{
  QuietProcessing = false;
  grid->ConfirmDelete = false;
  goTo(10, 1);
  key(Qt::Key_F7);
  goTo(12, 2);
  key(Qt::Key_F8);
  goTo(2, 1);
  key(Qt::Key_F6); // a row above the block
  EXPECT_EQ(grid->GetBlock().TopY, 9);
  EXPECT_EQ(grid->GetBlock().DownY, 11);
  // Marked rows above the block deleted with Ctrl+F6 (answer No for the block).
  grid->SetNewMultiSelect(true);
  goTo(12, 1);
  key(Qt::Key_F7);
  goTo(14, 2);
  key(Qt::Key_F8); // IDs 13..15
  grid->SelectedRows().clear();
  for (int r : {3, 5}) {
    ds->setRecNo(r);
    grid->SelectedRows().setCurrentRowSelected(true);
  }
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrNo);
  key(Qt::Key_F6, Qt::ControlModifier);
  ASSERT_EQ(ds->recordCount(), 297);
  ASSERT_TRUE(grid->GetBlock().Active);
  EXPECT_EQ(idAt(*ds, grid->GetBlock().TopY), 13);
  EXPECT_EQ(idAt(*ds, grid->GetBlock().DownY), 15);
  // Ctrl+F6 now deletes exactly the rows shown in the block.
  ScriptedAnswers::push(mrYes);
  key(Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 294);
  for (int id : {13, 14, 15}) {
    EXPECT_FALSE(ds->locate(QStringLiteral("ID"), id)) << id;
  }
  for (int id : {11, 12, 16}) {
    EXPECT_TRUE(ds->locate(QStringLiteral("ID"), id)) << id << " was never in the block";
  }
  ScriptedAnswers::clear();
}

TEST_F(LegacyGridForm, BlockIsClearedWhenACornerRowIsFilteredOut)
{
  goTo(1, 1);
  key(Qt::Key_F7); // ID 1, София
  goTo(3, 1);
  key(Qt::Key_F8); // ID 3, Пловдив
  ASSERT_TRUE(grid->GetBlock().Active);
  grid->SetFilterText(QStringLiteral("пловдив"));
  EXPECT_FALSE(grid->GetBlock().Active);
  EXPECT_EQ(grid->GetBlock().TopY, -1);
}

TEST_F(LegacyGridForm, QuickFilterHandlerLeavesTheDataSetWithTheGrid)
{
  auto* other = new Legacy::TQorDBGrid(form.get());
  grid->SetDataSet(nullptr);
  other->SetDataSet(ds.get());
  other->SetFilterText(QStringLiteral("варна"));
  ASSERT_EQ(ds->recordCount(), 75);
  // A handler of the form's own stays when the grid goes.
  delete other;
  EXPECT_FALSE(static_cast<bool>(ds->events.onFilterRecord)) << "no handler pointing at the freed grid";
  ds->setFiltered(false);
  ds->setFiltered(true);
  EXPECT_EQ(ds->recordCount(), 300);
  // A handler the form set after the grid's is the form's and stays.
  auto* third = new Legacy::TQorDBGrid(form.get());
  third->SetDataSet(ds.get());
  third->SetFilterText(QStringLiteral("русе"));
  ds->events.onFilterRecord = [](DataSet& d) { return d.fieldByName(QStringLiteral("ID"))->asInteger() <= 5; };
  delete third;
  EXPECT_TRUE(static_cast<bool>(ds->events.onFilterRecord));
  ds->events.onFilterRecord = nullptr;
  ds->setFiltered(false);
  grid->SetDataSet(ds.get());
}

TEST_F(LegacyGridForm, TitleClickAfterADragOrABorderDoubleClickSorts)
{
  grid->SortKBMEMTABLE = true;
  QHeaderView* header = grid->horizontalHeader();
  QWidget* vp = header->viewport();
  const int y = header->height() / 2;
  auto centre = [&](int logical) {
    return QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, y);
  };
  // A column dragged to another place: the drag itself does not sort.
  sendMouse(vp, QEvent::MouseButtonPress, centre(0), Qt::LeftButton);
  sendMouse(vp, QEvent::MouseMove, centre(0) + QPoint(15, 0), Qt::LeftButton);
  sendMouse(vp, QEvent::MouseMove, centre(2), Qt::LeftButton);
  sendMouse(vp, QEvent::MouseButtonRelease, centre(2), Qt::NoButton);
  ASSERT_NE(grid->Model()->fieldAt(0)->fieldName(), QStringLiteral("ID")) << "the column moved";
  EXPECT_EQ(grid->SortState(), 0);
  // The next click is a click of its own and sorts.
  QTest::mouseClick(vp, Qt::LeftButton, {}, centre(1));
  EXPECT_EQ(grid->SortState(), 1);
  EXPECT_EQ(grid->SortColumn(), 1);
  // A double click on a border fits the column; the next click sorts.
  const QPoint border(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, y);
  QTest::mouseDClick(vp, Qt::LeftButton, {}, border);
  QTest::mouseClick(vp, Qt::LeftButton, {}, centre(1));
  EXPECT_EQ(grid->SortState(), 2);
}

TEST_F(LegacyGridForm, ColumnFontColourIsStoredAndRestored)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("prog"));
  TStoreForm::SetProgramFolder(folder);
  grid->SetColumns({});
  grid->SetColumnFontColor(QStringLiteral("City"), QColor(0, 0, 255));
  const QList<TStoredColumn> stored = grid->StoredColumns();
  ASSERT_EQ(stored.size(), 4);
  EXPECT_EQ(stored[2].FontColor, QString::number(0xFF0000)) << "blue as the stored colour number";
  EXPECT_EQ(stored[1].FontColor, QString());
  TStoreForm store(form.get());
  ASSERT_TRUE(store.SaveByName(3, QStringLiteral("Dravo_SF")));
  grid->SetColumnFontColor(QStringLiteral("City"), QColor());
  EXPECT_FALSE(grid->ColumnFontColor(2).isValid());
  ASSERT_TRUE(store.LoadByName(3, QStringLiteral("Dravo_SF")));
  EXPECT_EQ(grid->ColumnFontColor(2), QColor(0, 0, 255));
  EXPECT_FALSE(grid->ColumnFontColor(1).isValid());
  TStoreForm::SetProgramFolder(QString());
}

} // namespace LegacyQorDBGridSafetyTest
