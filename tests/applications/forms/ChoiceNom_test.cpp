/*
 * Drives the dialog that picks a code from a numbered list, first on its own and then from the
 * push button of a line edit. On its own, the dialog is judged by its finished signal, its
 * visibility and its current code. From an edit, a callback is registered for the next modal
 * window, the button is triggered, and the callback works the open chooser and closes it; the
 * edit's text and hint then show what came back. The last test switches a whole form to read-only
 * and back.
 */
#include "ApplicationsTestSupport.h"
#include "ChoiceNom.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Reads the table's current record, not the grid's selection, so it tells where the dialog placed
// the table's cursor.
QString currentName(TChoiceNom* chooser)
{
  return chooser->Table()->fieldByName(QStringLiteral("Name"))->asString();
}

TEST(ChoiceNom, ShowsTheListInAGridWithItsStatusBar)
{
  // The dialog is never shown here, so its captions, size, columns and status texts must be ready
  // once it is constructed.
  TChoiceNom chooser(nullptr, 2);
  EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Избор на елемент от номенклатура"));
  EXPECT_EQ(chooser.size(), QSize(778, 421));
  EXPECT_EQ(chooser.ChooseButton()->text(), QStringLiteral("Избор"));
  EXPECT_EQ(chooser.CancelButton()->text(), QStringLiteral("Отказ"));
  QAbstractItemModel* model = chooser.QorDBGrid1()->model();
  ASSERT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Код"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
  EXPECT_EQ(model->rowCount(), 40);
  // Rows count from 0, so this is the twelfth row. The code is a separate value: the push button
  // test below finds the same name under code 16.
  EXPECT_EQ(model->data(model->index(11, 1)).toString(), QStringLiteral("Холандия"));
  EXPECT_EQ(chooser.QorDBGrid1()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(chooser.StatusBar()->PanelText(0).contains(QStringLiteral("40")))
      << chooser.StatusBar()->PanelText(0).toStdString();
  EXPECT_TRUE(chooser.StatusBar()->PanelText(0).startsWith(QStringLiteral("Брой записи:")));
  EXPECT_TRUE(chooser.StatusBar()->PanelText(1).startsWith(QStringLiteral("Текущ запис:")));
}

TEST(ChoiceNom, KeysOfTheGrid)
{
  // Declared ahead of the dialogs, so it is destroyed after them and covers their whole life.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int result; // -1: still open
  };
  // Enter accepts only together with Ctrl. The keypad flag does not disturb that, but an added
  // Shift does, and Escape rejects with or without Ctrl.
  const Case cases[] = {
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, QDialog::Accepted},
      {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, QDialog::Accepted},
      {"Enter", Qt::Key_Return, Qt::NoModifier, -1},
      {"Shift+Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, -1},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
      {"Ctrl+Escape", Qt::Key_Escape, Qt::ControlModifier, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChoiceNom chooser(nullptr, 1);
    // QDialog reports Rejected as 0 and Accepted as 1, so -1 can only mean that finished was not
    // emitted.
    int result = -1;
    QObject::connect(&chooser, &QDialog::finished, [&result](int r) { result = r; });
    chooser.show();
    // The key goes to the grid, not to the dialog, so this covers the way a key pressed in the
    // list reaches the dialog.
    QTest::keyClick(chooser.QorDBGrid1(), c.key, c.modifiers);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(chooser.isVisible(), c.result == -1);
  }
}

TEST(ChoiceNom, DoubleClickChooses)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TChoiceNom chooser(nullptr, 4);
  int result = -1;
  QObject::connect(&chooser, &QDialog::finished, [&result](int r) { result = r; });
  chooser.show();
  // The cell's rectangle below is taken from the laid-out grid, so the window has to be on screen
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
  QTableView* grid = chooser.QorDBGrid1();
  // Row index 2 is the third row, whose code is 3 in this list. The rectangle is in viewport
  // coordinates, which is why the mouse events go to the viewport.
  const QRect cell = grid->visualRect(grid->model()->index(2, 1));
  // A double click as a window system delivers it: press, release, double click, release.
  QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(result, QDialog::Accepted);
  // The code is read after the dialog has closed, so the current row must survive the closing.
  EXPECT_EQ(chooser.CurrentCode(), QStringLiteral("3"));
}

// A window with one edit that has a chooser attached. The window must be declared before the edit,
// which is built as its child and deleted with it.
struct ChoiceForm {
  QWidget window;
  QLineEdit* edit = new QLineEdit(&window);
  explicit ChoiceForm(int kind, const QString& text)
  {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    // Attached before the text is set, so the hint checked by the tests has to follow a change of
    // the text.
    AttachNomChooser(edit, kind);
    edit->setText(text);
    window.show();
  }
};

// Opens the chooser from the edit's push button; the action sees it open.
void openFromButton(ChoiceForm& form, const std::function<void(TChoiceNom*)>& action)
{
  bool seen = false;
  // Registered before the trigger, because the chooser is already open and closed again by the
  // time the trigger returns. The callback holds references to this function's locals, and the
  // action has to close the chooser.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* chooser = qobject_cast<TChoiceNom*>(w);
    seen = chooser != nullptr;
    // Another window is closed so that the trigger can return; seen stays false and fails the
    // check at the end.
    if (!chooser) {
      w->close();
      return;
    }
    action(chooser);
  });
  QAction* button = NomChooserButton(form.edit);
  ASSERT_TRUE(button);
  button->trigger();
  EXPECT_TRUE(seen);
}

TEST(ChoiceNom, PushButtonOpensTheChooserOnTheEditsRow)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* text;
    const char* startsOn;
    const char* hint;
  };
  // A code that is not found, such as 04 or an empty text, starts on the same row as the untrimmed
  // one but has no hint.
  const Case cases[] = {
      {"05", "Унгария", "Унгария"},
      {" 16", "Германия", "Холандия"}, // the chooser compares exactly, the hint trims
      {"04", "Германия", ""},
      {"", "Германия", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ChoiceForm form(2, QString::fromUtf8(c.text));
    EXPECT_EQ(form.edit->toolTip(), QString::fromUtf8(c.hint));
    QString startedOn;
    bool hasGrid = false;
    openFromButton(form, [&](TChoiceNom* chooser) {
      startedOn = currentName(chooser);
      // Visibility is read while the chooser is open, as both widgets count as hidden once it
      // closes.
      hasGrid = chooser->QorDBGrid1()->isVisible() && chooser->StatusBar()->isVisible();
      chooser->reject();
    });
    EXPECT_EQ(startedOn, QString::fromUtf8(c.startsOn));
    EXPECT_TRUE(hasGrid);
    EXPECT_EQ(form.edit->text(), QString::fromUtf8(c.text)); // cancel changes nothing
  }
}

TEST(ChoiceNom, ChosenCodeGoesIntoTheEditAndItsHint)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  ChoiceForm form(2, QStringLiteral("05"));
  openFromButton(form, [](TChoiceNom* chooser) {
    // The chooser starts on the row of 05, so one step down lands on 06, which Ctrl+Enter then
    // accepts.
    QTest::keyClick(chooser->QorDBGrid1(), Qt::Key_Down);
    QTest::keyClick(chooser->QorDBGrid1(), Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_EQ(form.edit->text(), QStringLiteral("06"));
  EXPECT_EQ(form.edit->toolTip(), QStringLiteral("Чехия"));
}

TEST(ChoiceNom, OkOverAnEmptyListEmptiesTheEdit)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // List 0 has no rows, so accepting yields an empty code that replaces the 7, unlike a cancel,
  // which keeps the text.
  ChoiceForm form(0, QStringLiteral("7"));
  openFromButton(form, [](TChoiceNom* chooser) { chooser->ChooseButton()->click(); });
  EXPECT_EQ(form.edit->text(), QString());
}

TEST(ChoiceNom, FormReadOnlyReachesEveryKindOfControl)
{
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* choice = new QLineEdit(&form);
  AttachNomChooser(choice, 3);
  auto* plain = new QLineEdit(&form);
  auto* memo = new QTextEdit(&form);
  auto* check = new QCheckBox(&form);
  auto* combo = new QComboBox(&form);
  auto* grid = new QTableView(&form);
  // Differs from Qt's default triggers, so the last check can tell restoring the grid's own
  // setting from resetting it to the default.
  grid->setEditTriggers(QAbstractItemView::DoubleClicked);
  for (QWidget* w : std::initializer_list<QWidget*>{choice, plain, memo, check, combo, grid})
    layout->addWidget(w);

  SetFormReadOnly(&form, true);
  EXPECT_TRUE(choice->isReadOnly());
  EXPECT_TRUE(plain->isReadOnly());
  EXPECT_TRUE(memo->isReadOnly());
  // Check boxes and combo boxes have no read-only state in Qt, so they are disabled instead.
  EXPECT_FALSE(check->isEnabled());
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  // The button is an action with a visible flag of its own, so this holds a meaning even though
  // the form is never shown.
  EXPECT_FALSE(NomChooserButton(choice)->isVisible());

  SetFormReadOnly(&form, false);
  EXPECT_FALSE(choice->isReadOnly());
  EXPECT_FALSE(memo->isReadOnly());
  EXPECT_TRUE(check->isEnabled());
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::DoubleClicked);
  EXPECT_FALSE(NomChooserButton(choice)->isVisible()); // the push button does not come back
}

} // namespace
