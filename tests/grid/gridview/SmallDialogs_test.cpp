/*
 * Exercises the grid's smaller dialogs and widgets: going to a row, naming a uniqueness, entering
 * a number, choosing a printer, fields or a record, a scroll box, a value list editor and the font
 * and colour settings. Dialogs opened by the tested code are handled by a function given to
 * ModalDriver before the call, while others are created in the test and shown or executed there.
 * Messages are read from QuietProcessingMessage while a Quiet object exists. Yes or No questions
 * take their answer from ScriptedAnswers, which the fixture empties after each test.
 */
#include "../qordbgrid/GridFixture.h"
#include "AddUniqueU.h"
#include "ChFormU.h"
#include "DSetChFieldsU.h"
#include "DriftCtrlSetU.h"
#include "FontColorSetU.h"
#include "GoToRowU.h"
#include "ModalDriver.h"
#include "QorDialogs.h"
#include "QorListView.h"
#include "QorScrollBox.h"
#include "QorValueListEditor.h"
#include "RGBUtils.h"
#include "SpinEditFormU.h"
#include "FlatBtn.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace GridTest;

namespace {

class SmallDialogs : public ::testing::Test {
protected:
  void SetUp() override { ResetSessionVariables(); }
  void TearDown() override { ScriptedAnswers::clear(); }
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_F(SmallDialogs, GoToRowNineOfTenFromRowTwoEndsOnRecordNine)
{
  auto ds = memTable(10);
  GridWindow w(ds.get());
  ds->setRecNo(2);
  // Registered before GoToRowInGrid, which returns only after the dialog is closed.
  ModalDriver::onNextModal([](QWidget* d) {
    auto* g = qobject_cast<TGoToRow*>(d);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->SE1->maximum(), 10);
    // The dialog must start from the current record, so the record was moved off the first row
    // beforehand.
    EXPECT_EQ(g->SE1->value(), 2);
    g->SE1->setValue(9);
    g->BtnOK->Click();
  });
  GoToRowInGrid(*w.grid);
  EXPECT_EQ(ds->recNo(), 9);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 9);
}

TEST_F(SmallDialogs, GoToRowOnAFilteredTableOnlyTellsAndOnOneRecordShowsNothing)
{
  Quiet quiet;
  auto ds = memTable(10);
  GridWindow w(ds.get());
  // This filter lets every record through, so the refusal comes from the filtered state alone and
  // not from missing rows.
  ds->events.onFilterRecord = [](DataSet&) { return true; };
  ds->setFiltered(true);
  ds->setRecNo(3);
  GoToRowInGrid(*w.grid);
  EXPECT_EQ(QuietProcessingMessage.trimmed(), QStringLiteral("Търсенето във филтрирана таблица е невъзможно!"));
  EXPECT_EQ(ds->recNo(), 3);
  // Emptied so that the last check shows the one-record table gave no message of its own.
  QuietProcessingMessage.clear();
  auto one = memTable(1);
  GridWindow w1(one.get());
  GoToRowInGrid(*w1.grid); // a dialog would wait here
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(SmallDialogs, AddUniqueStaysOpenUntilANameAndAFieldAreGiven)
{
  Quiet quiet;
  TAddUnique dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Добавяне на уникалност"));
  EXPECT_GE(dlg.minimumWidth(), 250);
  EXPECT_GE(dlg.minimumHeight(), 350);
  // The check box is kept because ticking it later is what makes the dialog accept.
  QCheckBox* egn = dlg.AddField(QStringLiteral("ЕГН"), QStringLiteral("EGN"));
  dlg.AddField(QStringLiteral("Име"), QStringLiteral("Name"));
  dlg.show();
  // Neither a name nor a field is given, and the message about the name is the one expected.
  dlg.btnAdd->click();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Моля въведете име на уникалност!")));
  QuietProcessingMessage.clear();
  dlg.EditName->setText(QStringLiteral("По ЕГН"));
  dlg.btnAdd->click();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Моля изберете поне едно поле!")));
  EXPECT_EQ(dlg.EditName->text(), QStringLiteral("По ЕГН")) << "what was entered stays";
  egn->setChecked(true);
  dlg.btnAdd->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Both boxes are listed, although only one was ticked.
  EXPECT_EQ(dlg.FieldBoxes().size(), 2);
}

TEST_F(SmallDialogs, SpinEditFormEnterClosesWithOK)
{
  TSpinEditForm dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("SpinEditForm"));
  dlg.SpinEdit1->setRange(1, 50);
  // exec() blocks, so the typing is queued with a zero timer and runs inside the dialog's own
  // event loop.
  QTimer::singleShot(0, [&] {
    // Selecting the text first makes the typed digits replace the old value and not join it.
    dlg.SpinEdit1->selectAll();
    QTest::keyClicks(dlg.SpinEdit1, QStringLiteral("42"));
    QTest::keyClick(dlg.SpinEdit1, Qt::Key_Return);
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(dlg.SpinEdit1->value(), 42);
}

TEST_F(SmallDialogs, ChoicePrinterListsThePrintersWithTheDefaultMarked)
{
  // The provider is shared by the whole program. The previous one is kept and put back at the end,
  // so later tests don't see these two printers.
  const TPrinterListProvider old = SetPrinterListProvider([](int& current) {
    // The current index counts from zero, so 1 names B, which the dialog must mark as the default.
    current = 1;
    return QStringList{QStringLiteral("A"), QStringLiteral("B")};
  });
  ModalDriver::onNextModal([](QWidget* d) {
    auto* f = qobject_cast<TDSetChFields*>(d);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Избор на принтер"));
    EXPECT_EQ(f->btnAdd->text(), QStringLiteral("Избор"));
    ASSERT_EQ(f->ListViewCh->topLevelItemCount(), 2);
    EXPECT_EQ(f->ListViewCh->topLevelItem(0)->text(0), QStringLiteral("A"));
    EXPECT_EQ(f->ListViewCh->topLevelItem(1)->text(0), QStringLiteral("B (default)"));
    EXPECT_TRUE(f->ListViewCh->topLevelItem(0)->isSelected()) << "shown with the first item selected";
    f->ListViewCh->setCurrentItem(f->ListViewCh->topLevelItem(1));
    // Choosing B has to unselect A, which was selected when the dialog appeared.
    EXPECT_EQ(f->ListViewCh->selectedItems().size(), 1) << "single selection";
    f->btnAdd->click();
  });
  int index = -1;
  EXPECT_TRUE(ChoicePrinter(index));
  EXPECT_EQ(index, 1);
  ModalDriver::onNextModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
  // Seven is no index in this list, so finding it unchanged shows that cancelling doesn't write to
  // the argument.
  index = 7;
  EXPECT_FALSE(ChoicePrinter(index));
  EXPECT_EQ(index, 7);
  SetPrinterListProvider(old);
}

TEST_F(SmallDialogs, FieldListEnablesAddOnlyWithASelectionAndCtrlEnterAccepts)
{
  TDSetChFields f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Избор на полета"));
  EXPECT_FALSE(f.pnlKind->isVisibleTo(&f));
  EXPECT_FALSE(f.btnAdd->isEnabled());
  // Called directly, without opening the menu. It sets which items are enabled from the list's
  // state at that moment, so it is called again after the rows are added.
  f.PopupMenu1Popup();
  EXPECT_FALSE(f.NFind->isEnabled()) << "an empty list offers no search";
  for (const char* name : {"ЕГН", "Име", "Презиме"})
    f.ListViewCh->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(name)}));
  f.show();
  // Showing the dialog selects the first row, and that selection is what enables the button.
  EXPECT_TRUE(f.ListViewCh->topLevelItem(0)->isSelected());
  EXPECT_TRUE(f.btnAdd->isEnabled());
  f.PopupMenu1Popup();
  EXPECT_TRUE(f.NFind->isEnabled());
  EXPECT_FALSE(f.NFindNext->isEnabled()) << "no search yet";
  // Several rows may be selected here, unlike in the printer choice, which uses the same form with
  // single selection.
  QTest::keyClick(f.ListViewCh, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(f.ListViewCh->selectedItems().size(), 3);
  f.ListViewCh->clearSelection();
  EXPECT_FALSE(f.btnAdd->isEnabled());
  f.ListViewCh->topLevelItem(2)->setSelected(true);
  QTest::keyClick(f.ListViewCh, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

// Enter in the typed value of the grid's small dialogs presses their
// confirming button alone; Enter on a button tabbed to presses that button.
TEST_F(SmallDialogs, EnterPressesOnlyTheConfirmingButton)
{
  // Confirming the uniqueness dialog without a name produces a message, and Quiet collects it.
  Quiet quiet;
  auto ds = memTable(5);
  TSpinEditForm spin;
  TChForm choice;
  choice.SetDataSet(ds.get());
  TDSetChFields fields;
  // btnAdd needs a selected row to be enabled, so the list gets one.
  fields.ListViewCh->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("ЕГН")}));
  TAddUnique unique;
  unique.AddField(QStringLiteral("ЕГН"), QStringLiteral("EGN"));
  const struct {
    QDialog* dialog;
    QString accept;
    // The fields in which Enter is to be tried; the list stays empty for dialogs where no typed
    // value is named.
    QList<QWidget*> at;
  } cases[] = {
      {&spin, QStringLiteral("btnOK"), {spin.SpinEdit1}},
      {&choice, QStringLiteral("btnChoice"), {}},
      {&fields, QStringLiteral("btnAdd"), {}},
      {&unique, QStringLiteral("btnAdd"), {unique.EditName}},
  };
  for (const auto& c : cases) {
    ModalDriver::expectEnterRule(*c.dialog, c.accept, c.at);
    c.dialog->hide();
  }
}

TEST_F(SmallDialogs, ChoiceFormReturnsTheRowDoubleClicked)
{
  auto ds = memTable(5);
  TChForm f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Избор"));
  f.SetDataSet(ds.get());
  EXPECT_FALSE(f.QorDBGrid1->NewMultiSelect());
  f.show();
  // The cell's rectangle is taken from the screen layout, so the window has to be exposed first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Model rows count from zero and records from one, so row 3 is the record 4 expected below.
  const QModelIndex idx = f.QorDBGrid1->Model()->index(3, 1);
  // A user's double click starts with an ordinary click, so both are sent to the same cell.
  QTest::mouseClick(f.QorDBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                    f.QorDBGrid1->visualRect(idx).center());
  QTest::mouseDClick(f.QorDBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                     f.QorDBGrid1->visualRect(idx).center());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(ds->recNo(), 4);
}

TEST_F(SmallDialogs, ScrollBoxScrollsByTheWheelOnlyInsideItsRectangle)
{
  QWidget window;
  window.resize(400, 400);
  auto* box = new TQorScrollBox(&window);
  box->setGeometry(10, 10, 200, 150);
  auto* content = new QWidget;
  // A height of 1000 in a box 150 high leaves room for the two steps down that are checked below.
  content->setMinimumSize(180, 1000);
  box->setWidget(content);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QScrollBar* bar = box->verticalScrollBar();
  const int step = bar->singleStep();
  // WheelAt expects global coordinates, so points inside the box are mapped first.
  const QPoint inside = box->mapToGlobal(QPoint(50, 50));
  EXPECT_TRUE(box->WheelAt(inside, -120));
  EXPECT_EQ(bar->value(), step) << "towards the user: down one step";
  // A delta of 0 also scrolls one step down; only the positive delta below scrolls up.
  EXPECT_TRUE(box->WheelAt(inside, 0));
  EXPECT_EQ(bar->value(), 2 * step);
  EXPECT_TRUE(box->WheelAt(inside, 120));
  EXPECT_EQ(bar->value(), step);
  // Outside the rectangle, and on its border line, nothing moves.
  EXPECT_FALSE(box->WheelAt(box->mapToGlobal(QPoint(250, 50)), -120));
  EXPECT_FALSE(box->WheelAt(box->mapToGlobal(QPoint(0, 50)), -120));
  EXPECT_EQ(bar->value(), step);
  // A real wheel event on the viewport scrolls the same way.
  QWheelEvent wheel(QPointF(40, 40), QPointF(box->viewport()->mapToGlobal(QPoint(40, 40))), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent delivers the event before it returns, so the bar can be read at once.
  QCoreApplication::sendEvent(box->viewport(), &wheel);
  EXPECT_EQ(bar->value(), 2 * step);
}

TEST_F(SmallDialogs, ValueListEditorDimsTheCurrentRowOnlyWhileHighlighting)
{
  TQorValueListEditor editor;
  editor.resize(300, 200);
  EXPECT_TRUE(editor.HighlightCurrentRow());
  EXPECT_EQ(editor.HighlightCurrentRowDim(), 50);
  editor.InsertRow(QStringLiteral("Код"), QStringLiteral("12"));
  editor.InsertRow(QStringLiteral("Име"), QStringLiteral("Иван"));
  EXPECT_EQ(editor.Values(QStringLiteral("Име")), QStringLiteral("Иван"));
  editor.setCurrentCell(1, 0);
  const QColor base = editor.palette().color(QPalette::Base);
  // The current cell is in column 0, yet column 1 is dimmed too: the highlight covers the whole
  // row.
  EXPECT_EQ(editor.CellFillColor(1, 1), DimColor(base, 50));
  EXPECT_EQ(editor.CellFillColor(0, 1), base);
  editor.SetHighlightCurrentRow(false);
  EXPECT_EQ(editor.CellFillColor(1, 1), base);
  // Without highlighting it draws exactly as its base table.
  QTableWidget plain(0, 2);
  // The plain table copies the editor's headings, stretching, hidden row header, size, texts and
  // current cell, because the images are compared pixel by pixel and any other difference would
  // fail.
  plain.setHorizontalHeaderLabels({QStringLiteral("Ключ"), QStringLiteral("Стойност")});
  plain.horizontalHeader()->setStretchLastSection(true);
  plain.verticalHeader()->setVisible(false);
  plain.resize(300, 200);
  for (int r = 0; r < 2; ++r) {
    plain.insertRow(r);
    for (int c = 0; c < 2; ++c)
      plain.setItem(r, c, new QTableWidgetItem(editor.item(r, c)->text()));
  }
  plain.setCurrentCell(1, 0);
  EXPECT_EQ(editor.grab().toImage(), plain.grab().toImage());
  // The counter-check: if the highlight drew nothing, the equality above would prove little.
  editor.SetHighlightCurrentRow(true);
  EXPECT_NE(editor.grab().toImage(), plain.grab().toImage());
}

TEST_F(SmallDialogs, ValueListEditorDrawsACellsOwnTextColour)
{
  TQorValueListEditor editor;
  editor.resize(300, 200);
  editor.InsertRow(QStringLiteral("Вид"), QStringLiteral("ЖЖЖЖЖЖ"));
  editor.item(0, 1)->setForeground(QColor(Qt::red));
  // Row 0 becomes the current one, so the red text has to survive the drawing of the highlight.
  editor.setCurrentCell(0, 0);
  const QRect cell = editor.visualItemRect(editor.item(0, 1));
  const QImage image = editor.viewport()->grab(cell).toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A matching pixel adds 1. Pure red (255, 0, 0) counts, but a soft edge half mixed with
      // white, about (255, 128, 128), does not.
      red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
    }
  EXPECT_GT(red, 0) << "the highlighted cell keeps its red text";
}

// ---- font and colour frames ----

TEST_F(SmallDialogs, DefaultButtonNeedsBothDefaultsAndRestoresThemAfterYes)
{
  TFrFontColorSet frame;
  EXPECT_EQ(frame.size(), QSize(181, 148));
  EXPECT_FALSE(frame.btnDefault->isEnabled());
  // The button depends on both defaults, so they are given one at a time and the button is checked
  // after each.
  QFont def(QStringLiteral("Arial"));
  def.setPointSize(11);
  frame.SetDefaultFont(def);
  EXPECT_FALSE(frame.btnDefault->isEnabled()) << "only the font given";
  frame.SetDefaultColor(QColor(Qt::yellow));
  EXPECT_TRUE(frame.btnDefault->isEnabled());
  int changes = 0;
  frame.OnFontColorChange = [&](QObject*) { ++changes; };
  // Setting the colour from code doesn't call the change handler: the counter is still 0 after the
  // No below.
  frame.SetColorA(Qt::red);
  ScriptedAnswers::push(mrNo);
  frame.btnDefaultClick();
  EXPECT_EQ(frame.GetColorA(), QColor(Qt::red));
  EXPECT_EQ(changes, 0);
  ScriptedAnswers::push(mrYes);
  frame.btnDefaultClick();
  EXPECT_EQ(frame.GetColorA(), QColor(Qt::yellow));
  EXPECT_EQ(frame.GetFontA().pointSize(), 11);
  // Font and colour are both restored, but the change is reported once.
  EXPECT_EQ(changes, 1);
}

TEST_F(SmallDialogs, AFontAWidgetInheritedKeepsEveryPropertyInTheFrame)
{
  QWidget plain; // its font comes from the application, nothing set on it
  QFont inherited = plain.font();
  inherited.setPointSize(13);
  // Set after the size, so that only the size remains marked as chosen. Qt fills unmarked
  // properties from the parent when such a font is put on a widget, so the family would be lost if
  // the frame relied on that.
  inherited.setResolveMask(QFont::SizeResolved); // the family left to the parents
  TFrFontColorSet frame;
  frame.SetFontA(inherited);
  EXPECT_EQ(frame.GetFontA().family(), plain.font().family()) << "not the frame's own family";
  EXPECT_EQ(frame.GetFontA().pointSize(), 13);
}

TEST_F(SmallDialogs, TheFontCarriesItsColourThroughTheFontDialogAndTheDefaults)
{
  TFrFontColorSet frame;
  frame.SetDefaultFont(QFont(QStringLiteral("Arial")));
  frame.SetDefaultColor(Qt::white);
  frame.SetDefaultFontColor(Qt::black);
  frame.SetFontColorA(Qt::blue);
  EXPECT_EQ(frame.pnlExample->palette().color(QPalette::WindowText), QColor(Qt::blue)) << "the sample shows it";
  // Cancelling comes first, while the colour is still blue. After an accepted round, a cancelled
  // one could no longer be checked against blue.
  for (const bool accept : {false, true}) {
    ModalDriver::onNextModal([accept, &frame](QWidget* d) {
      auto* fonts = qobject_cast<QFontDialog*>(d);
      ASSERT_TRUE(fonts);
      // The colour dialog opens from within the font dialog, so its handler is registered inside
      // the outer one, with the font dialog as second argument.
      ModalDriver::onNextModal(
          [](QWidget* c) {
            auto* colours = qobject_cast<QColorDialog*>(c);
            ASSERT_TRUE(colours);
            colours->setCurrentColor(QColor(0, 120, 0));
            // The colour is accepted in both rounds, so only the outcome of the font dialog
            // decides whether it is kept.
            colours->accept();
          },
          fonts);
      frame.btnFontDialogColor->click();
      if (accept)
        fonts->accept();
      else
        fonts->reject();
    });
    frame.btnFontClick();
    EXPECT_EQ(frame.GetFontColorA(), accept ? QColor(0, 120, 0) : QColor(Qt::blue)) << accept;
  }
  ScriptedAnswers::push(mrYes);
  frame.btnDefaultClick();
  EXPECT_EQ(frame.GetFontColorA(), QColor(Qt::black));
}

TEST_F(SmallDialogs, ANewColourOnThreeSelectedSetsReachesAllThree)
{
  TDriftCtrlSet dlg;
  TFrFontColorSet* frames[3];
  const QColor colours[3] = {Qt::white, Qt::green, Qt::cyan};
  for (int i = 0; i < 3; ++i) {
    frames[i] = dlg.AddFontColorSet(QStringLiteral("Колона %1").arg(i + 1));
    frames[i]->setObjectName(QStringLiteral("FrSet%1").arg(i + 1));
    frames[i]->SetColorA(colours[i]);
    // Each set gets the next set's colour for its text: white with green, green with cyan, cyan
    // with white. With sizes 9, 10 and 11 no two sets start alike.
    frames[i]->SetFontColorA(colours[(i + 1) % 3]);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9 + i);
    frames[i]->SetFontA(f);
  }
  EXPECT_TRUE(frames[0]->btnDefault->isEnabled()) << "the dialog gives every set its defaults";
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_TRUE(frames[0]->isVisible());
  EXPECT_FALSE(frames[1]->isVisible());
  // All three sets are selected, but the change below is made through the first one's frame.
  QTest::keyClick(dlg.TntListView1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(dlg.TntListView1->selectedItems().size(), 3);
  ModalDriver::onNextModal([](QWidget* d) {
    auto* c = qobject_cast<QColorDialog*>(d);
    ASSERT_TRUE(c);
    c->setCurrentColor(QColor(200, 10, 10));
    c->accept();
  });
  // The new colour spreads to the selected sets together with the rest of this frame's settings.
  // The second set, for example, goes from size 10 with cyan text to size 9 with green.
  frames[0]->btnColorClick();
  for (TFrFontColorSet* f : frames) {
    EXPECT_EQ(f->GetColorA(), QColor(200, 10, 10)) << f->objectName().toStdString();
    EXPECT_EQ(f->GetFontA().pointSize(), 9) << "the fonts become the shown set's";
    EXPECT_EQ(f->GetFontColorA(), colours[1]) << "with its colour";
  }
  // Selecting another set shows its frame only.
  dlg.TntListView1->clearSelection();
  // Item 2 is the third set, so the first frame has to give way to the third.
  dlg.TntListView1->item(2)->setSelected(true);
  EXPECT_TRUE(frames[2]->isVisible());
  EXPECT_FALSE(frames[0]->isVisible());
  dlg.reject();
}

TEST_F(SmallDialogs, SetsAreFoundByTheirFramesNamesOnly)
{
  TDriftCtrlSet dlg;
  EXPECT_EQ(dlg.GetFontColorSetByName(QStringLiteral("x")), nullptr);
  TFrFontColorSet* a = dlg.AddFontColorSet(QStringLiteral("Сума"));
  a->setObjectName(QStringLiteral("FrSet3"));
  // This caption equals the first frame's object name. A search that looked at captions would find
  // two candidates, while the right answer is the first frame.
  TFrFontColorSet* b = dlg.AddFontColorSet(QStringLiteral("FrSet3"));
  b->setObjectName(QStringLiteral("FrOther"));
  EXPECT_EQ(dlg.GetFontColorSetByName(QStringLiteral("FrSet3")), a);
  EXPECT_EQ(dlg.GetFontColorSetByName(QStringLiteral("Сума")), nullptr);
  EXPECT_EQ(dlg.GetFontColorSetByName(QStringLiteral("frset3")), nullptr) << "exact names";
}

TEST_F(SmallDialogs, AnEmptyFontDialogShowsNoFrameAndSelectsNothing)
{
  TDriftCtrlSet dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройки на шрифтове и цветове"));
  // Showing the dialog must also work without any set added, when there is no first item to
  // select.
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_TRUE(dlg.TntListView1->selectedItems().isEmpty());
  EXPECT_TRUE(dlg.PanelFrame->findChildren<TFrFontColorSet*>().isEmpty());
  dlg.reject();
}

} // namespace
