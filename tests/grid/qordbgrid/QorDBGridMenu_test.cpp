/*
 * Checks which commands a grid offers and runs, be it by key, menu item or hook. Key options
 * decide whether an item is visible, while data set state, read-only mode and state hooks decide
 * whether it is enabled; a key whose item is hidden or disabled does not run its command. Other
 * tests open the two popup menus and the dialog for the active row, whose settings are kept apart
 * from the reference values set in code.
 */
#include "GridFixture.h"
#include "ModalDriver.h"
#include "QorDBGridNewRowSelectSettingsU.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

using namespace GridTest;

TEST(QorDBGridMenu, DefaultsLeaveOutTheSixKeysWithoutItemsAndMapTheGridOptions)
{
  TQorDBGrid grid;
  for (TDBGridKeyOption o : {dgkF12, dgkCtrlF5, dgkCtrlF6, dgkCtrlF9, dgkCtrlF11, dgkCtrlF12})
    EXPECT_FALSE(grid.KeyOptions() & KeyOpt(o)) << o;
  EXPECT_TRUE(grid.KeyOptions() & KeyOpt(dgkCF));
  EXPECT_TRUE(grid.KeyOptions() & KeyOpt(dgkF2));
  EXPECT_EQ(grid.KeyOptions2(), AllDBGridKeyOptions2);
  EXPECT_EQ(grid.QorOptions(), DefaultQorDBGridOptions);
  EXPECT_FALSE(grid.QorOptions() & QorOpt(udgRowSelect));
  EXPECT_FALSE(grid.QorOptions() & QorOpt(udgAlwaysShowEditor));
  EXPECT_EQ(grid.selectionMode(), QAbstractItemView::NoSelection) << "marking is the grid's own";
  grid.SetQorOptions(grid.QorOptions() & ~QorOpt(udgTitles));
  // isHidden reads the header's own flag; isVisible would be false anyway, because this grid is
  // never shown.
  EXPECT_TRUE(grid.horizontalHeader()->isHidden());
}

TEST(QorDBGridMenu, WithoutKeyOptionsF2IsSwallowedAndNeverReachesTheFormHandler)
{
  auto ds = memTable(5);
  GridWindow w(ds.get());
  int formKeys = 0;
  // The handler gets the key by reference, and setting it to 0 tells the grid that it was used up.
  // X therefore reaches the form but starts no editing, whereas F2 with its item hidden is
  // swallowed before the handler sees it.
  w.grid->OnKeyDownNew = [&](TQorDBGrid&, int& key, Qt::KeyboardModifiers) {
    ++formKeys;
    key = 0;
  };
  w.grid->SetKeyOptions(0);
  w.key(Qt::Key_F2);
  EXPECT_EQ(ds->state(), DataSetState::Browse);
  EXPECT_EQ(formKeys, 0);
  w.key(Qt::Key_Space);
  EXPECT_EQ(formKeys, 0) << "space is swallowed in a grid without check boxes";
  w.key(Qt::Key_X);
  EXPECT_EQ(formKeys, 1) << "a key the grid does not know goes to the form";
  EXPECT_EQ(ds->state(), DataSetState::Browse) << "a key the form zeroed starts no editing";
  w.grid->SetKeyOptions(DefaultDBGridKeyOptions);
  w.key(Qt::Key_F2);
  EXPECT_EQ(ds->state(), DataSetState::Edit) << "with its item visible F2 edits in the cell";
  ds->cancel();
}

TEST(QorDBGridMenu, WithTheDataSetClosedOnlyTheThreeColourItemsAreEnabled)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  ds->close();
  w.grid->FGridPopupMenuPopup();
  // Runs through all command numbers, so a command added later that stays enabled on a closed data
  // set fails here and is named by its text.
  for (int c = 0; c < gcCommandCount; ++c) {
    const bool expected = c == gcColorCol || c == gcColorSettings || c == gcColorClear;
    EXPECT_EQ(w.grid->MenuItem(TQorDBGridCommand(c))->isEnabled(), expected)
        << w.grid->MenuItem(TQorDBGridCommand(c))->text().toStdString();
  }
  ds->open();
  w.grid->FGridPopupMenuPopup();
  EXPECT_TRUE(w.grid->MenuItem(gcInsert)->isEnabled());
  EXPECT_FALSE(w.grid->MenuItem(gcCtrlB)->isEnabled()) << "blanks need a GridID and a packet administrator";
  EXPECT_FALSE(w.grid->MenuItem(gcCtrlI)->isEnabled());
  EXPECT_FALSE(w.grid->MenuItem(gcBlanks)->isVisible());
}

TEST(QorDBGridMenu, AKeyOptionHidesEveryItemBoundToIt)
{
  struct Case {
    TDBGridKeyOption option;
    std::vector<TQorDBGridCommand> hidden;
  };
  const Case cases[] = {
      {dgkCtrlF7, {gcCtrlF7, gcShiftCtrlF7}},
      {dgkCtrl1, {gcCtrl1, gcCtrl2}},
      {dgkF11, {gcF11, gcCtrlF11}},
      {dgkCF, {gcColorAndFont, gcColorCol, gcColorRow, gcColorCond, gcColorSettings, gcColorClear, gcNewRowSelect}},
  };
  for (const Case& c : cases) {
    TQorDBGrid grid;
    grid.SetKeyOptions(DefaultDBGridKeyOptions & ~KeyOpt(c.option));
    // Counting the invisible items catches extra ones: clearing dgkCF must give seven, the length
    // of its list. gcBlanks and gcAddIns are left out of the count.
    int hidden = 0;
    for (int i = 0; i < gcCommandCount; ++i)
      if (!grid.MenuItem(TQorDBGridCommand(i))->isVisible() && i != gcBlanks && i != gcAddIns)
        ++hidden;
    for (TQorDBGridCommand cmd : c.hidden)
      EXPECT_FALSE(grid.MenuItem(cmd)->isVisible()) << c.option << " " << cmd;
    EXPECT_EQ(hidden, int(c.hidden.size())) << "option " << c.option << " hides nothing else";
  }
  TQorDBGrid grid;
  grid.SetKeyOptions2(0);
  for (TQorDBGridCommand cmd : {gcShiftInsert, gcShiftF2, gcAltG, gcShiftF10, gcAltF10})
    EXPECT_FALSE(grid.MenuItem(cmd)->isVisible()) << cmd;
}

TEST(QorDBGridMenu, KeysRunTheirItemsHooksAndTheNotAvailableNotice)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  Quiet quiet;
  int filter = 0;
  w.grid->SetCommandHook(gcF5, [&](TQorDBGrid& g) {
    EXPECT_EQ(&g, w.grid);
    ++filter;
  });
  w.key(Qt::Key_F5);
  EXPECT_EQ(filter, 1);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  // A command whose feature is not bound says so (F11 opens the field chooser
  // itself; the field filter boxes bind Ctrl+F11, taken away here).
  w.grid->SetCommandHook(gcCtrlF11, {});
  w.key(Qt::Key_F11, Qt::ControlModifier);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"Филтър по активното поле\" не е налична")))
      << QuietProcessingMessage.toStdString();
  QuietProcessingMessage.clear();
  // Alt+F5 is disabled until the text filter says it has filtered.
  int removeFilter = 0;
  // The hook is bound here, yet the first key press does nothing: a disabled item blocks its key
  // even with a hook.
  w.grid->SetCommandHook(gcAltF5, [&](TQorDBGrid&) { ++removeFilter; });
  w.key(Qt::Key_F5, Qt::AltModifier);
  EXPECT_EQ(removeFilter, 0);
  // State hooks are asked when the key is pressed; no menu refresh is needed between setting one
  // and pressing the key.
  w.grid->StateHooks.textFilterFiltered = [] { return true; };
  w.key(Qt::Key_F5, Qt::AltModifier);
  EXPECT_EQ(removeFilter, 1);
  // F7/F8 are disabled while the grid's own filtering has filtered the data set.
  w.grid->StateHooks.lastFilteringFiltered = [] { return true; };
  w.key(Qt::Key_F7);
  w.key(Qt::Key_F8);
  // -1 stands for a corner that is not set, so both keys were ignored.
  EXPECT_EQ(w.grid->Block().TopRow, -1);
  EXPECT_EQ(w.grid->Block().BottomRow, -1);
}

TEST(QorDBGridMenu, ReadOnlyRenamesThePanelItemAndDisablesChanges)
{
  auto ds = memTable(2);
  GridWindow w(ds.get());
  w.grid->SetReadOnly(true);
  QAction* panel = w.grid->MenuItem(gcShiftF2);
  EXPECT_EQ(panel->text(), QStringLiteral("Визуализация в панел"));
  EXPECT_EQ(panel->property("ImageIndex").toInt(), 0);
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_FALSE(w.grid->MenuItem(gcInsert)->isEnabled());
  EXPECT_FALSE(w.grid->MenuItem(gcCtrlDel)->isEnabled());
  w.key(Qt::Key_Insert);
  EXPECT_EQ(ds->recordCount(), 2);
  w.grid->SetReadOnly(false);
  EXPECT_EQ(panel->text(), QStringLiteral("Редакция в панел"));
  // The item's regular image number is held in its Tag property, and read-only mode replaces the
  // image with 0. The check that Tag is not 0 keeps this comparison meaningful.
  EXPECT_EQ(panel->property("ImageIndex").toInt(), panel->property("Tag").toInt());
  EXPECT_NE(panel->property("Tag").toInt(), 0);
  w.key(Qt::Key_Insert);
  EXPECT_EQ(ds->state(), DataSetState::Insert);
  ds->cancel();
}

TEST(QorDBGridMenu, CtrlRightClickAndTheCornerOpenTheGridMenuAPlainRightClickTheForms)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QMenu formMenu;
  formMenu.addAction(QStringLiteral("Формата"));
  w.grid->PopupMenu = &formMenu;
  const QPoint p = w.grid->viewport()->rect().center();
  {
    // sendEvent returns while the menu is still open, so the grid has to open it without blocking;
    // an exec call would hang the test. Each menu is closed before the next event so that
    // isVisible speaks for one event only.
    QContextMenuEvent plain(QContextMenuEvent::Mouse, p, w.grid->viewport()->mapToGlobal(p), Qt::NoModifier);
    QApplication::sendEvent(w.grid->viewport(), &plain);
    EXPECT_TRUE(formMenu.isVisible());
    EXPECT_FALSE(w.grid->GridPopupMenu()->isVisible());
    formMenu.close();
  }
  {
    QContextMenuEvent ctrl(QContextMenuEvent::Mouse, p, w.grid->viewport()->mapToGlobal(p), Qt::ControlModifier);
    QApplication::sendEvent(w.grid->viewport(), &ctrl);
    EXPECT_TRUE(w.grid->GridPopupMenu()->isVisible());
    EXPECT_FALSE(formMenu.isVisible());
    w.grid->GridPopupMenu()->close();
  }
  // Qt keeps the class of the corner button private, so it is looked up by its base class.
  auto* corner = w.grid->findChild<QAbstractButton*>();
  ASSERT_NE(corner, nullptr);
  QTest::mouseClick(corner, Qt::LeftButton);
  EXPECT_TRUE(w.grid->GridPopupMenu()->isVisible());
  w.grid->GridPopupMenu()->close();
}

TEST(QorDBGridMenu, ShiftCtrlAOpensTheActiveRowDialogAndOkSetsTheLook)
{
  auto ds = memTable(3);
  GridWindow w(ds.get());
  int modified = 0;
  w.grid->OnSettingsModified = [&](TQorDBGrid&) { ++modified; };
  ModalDriver::PlatformLimitWarningsAllowed platform;
  bool seen = false;
  // Must be registered before the key is sent, because the key press blocks inside the modal
  // dialog and this code runs there. A failed ASSERT_NE leaves only the lambda, so seen proves
  // that the checks after it were reached.
  ModalDriver::onNextModal([&](QWidget* dlg) {
    auto* d = qobject_cast<TQorDBGridNewRowSelectSettings*>(dlg);
    ASSERT_NE(d, nullptr);
    seen = true;
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Настройки на цветове за активния ред"));
    EXPECT_TRUE(d->clbColor->isEnabled());
    d->cboxKind->setCurrentIndex(1);
    EXPECT_FALSE(d->clbColor->isEnabled()) << "dimmed look greys out the active-row colours";
    EXPECT_FALSE(d->clbFontColor->isEnabled());
    EXPECT_TRUE(d->clbHighlightColor->isEnabled());
    d->seDim->setValue(30);
    d->btnOK->click();
  });
  w.key(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(seen);
  EXPECT_EQ(w.grid->NewRowSelect(), TNewRowSelect::nrsDimmed);
  EXPECT_EQ(w.grid->NewRowSelectDim(), 30);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(w.grid->RefValues().value(QStringLiteral("NewRowSelectDim")).toInt(), 15)
      << "the dialog leaves the reference values";
}

// The single setters also record reference values, while ApplyNewRowSelectLook changes only the
// look in use. Restoring the defaults thus brings back a dim of 40, not the 5 applied last, and
// kind 0 instead of 2.
TEST(QorDBGridMenu, DefaultSettingsRestoreTheLastValuesSetInCode)
{
  TQorDBGrid grid;
  grid.SetNewRowSelectColor(QColor(200, 10, 10));
  grid.SetNewRowSelectDim(40);
  grid.ApplyNewRowSelectLook(TNewRowSelect::nrsNone, Qt::yellow, Qt::black, Qt::green, Qt::black, 5);
  TQorDBGridNewRowSelectSettings dlg(&grid);
  EXPECT_EQ(dlg.cboxKind->currentIndex(), 2);
  ScriptedAnswers::push(mrYes);
  dlg.btnDefaultClick();
  EXPECT_EQ(dlg.cboxKind->currentIndex(), 0);
  EXPECT_EQ(dlg.clbColor->Color(), QColor(200, 10, 10)) << "a colour not among the standard ones is kept";
  EXPECT_EQ(dlg.seDim->value(), 40);
  // No setter touched the highlight colour here, so it returns to its initial value.
  EXPECT_EQ(dlg.clbHighlightColor->Color(), QColor(0x33, 0x99, 0xFF));
}
