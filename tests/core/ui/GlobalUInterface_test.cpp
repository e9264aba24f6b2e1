/*
 * Exercises free UI helper functions on Qt widgets, from text painting and menu building to tree
 * search and posted events. The fixture resets shared state after each test because the helpers
 * depend on it: with QuietProcessing set, their messages land in QuietProcessingMessage, where the
 * tests read them. Questions are answered from ScriptedAnswers and file dialogs by a ModalDriver
 * callback. Both have to be in place before a menu entry is triggered, since the trigger does not
 * return until the dialog is closed.
 */
#include "GlobalUInterface.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "QorDialogs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {
// Types the file name into a file dialog and accepts it.
void chooseFile(QWidget* w, const QString& file)
{
  auto* d = qobject_cast<QFileDialog*>(w);
  ASSERT_NE(d, nullptr);
  // fileNameEdit is the object name Qt gives the name field of its own widget-based dialog; a
  // native platform dialog has no such child.
  auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(file);
  // QFileDialog declares accept as protected while QDialog has it public, so the call goes through
  // the base type; being virtual, it still runs the file dialog's version.
  static_cast<QDialog*>(d)->accept();
}
} // namespace

class UiHelpers : public ::testing::Test {
protected:
  void TearDown() override
  {
    // A main form set by a test is a local of its body and already destroyed here, so the global
    // pointer must not survive into the next test.
    SetApplicationMainForm(nullptr);
    ScriptedAnswers::clear();
    ResetSessionVariables();
  }
  static QStringList texts(const QMenu& m)
  {
    QStringList r;
    for (QAction* a : m.actions()) {
      r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return r;
  }
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_F(UiHelpers, WriteTextRightAlignedEndsThreePixelsBeforeTheEdge)
{
  QImage img(200, 30, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.setPen(Qt::black);
    // The rectangle covers x from 10 to 159, because its width of 150 includes the first pixel;
    // 159 is the edge the limits below count from.
    WriteText(p, QRect(10, 5, 150, 20), 0, 2, QStringLiteral("IIII"), Qt::AlignRight);
  }
  int rightmost = -1;
  int leftmost = img.width();
  for (int x = 0; x < img.width(); ++x) {
    for (int y = 0; y < img.height(); ++y) {
      if (qGray(img.pixel(x, y)) < 128) {
        rightmost = std::max(rightmost, x);
        leftmost = std::min(leftmost, x);
      }
    }
  }
  ASSERT_GE(rightmost, 0);
  EXPECT_LE(rightmost, 159 - 3);
  // The last stroke must end between x 153 and 156: three pixels of margin, and up to three more
  // for blank space beside the glyph.
  EXPECT_GE(rightmost, 159 - 3 - 3);
  EXPECT_GT(leftmost, 100);
}

TEST_F(UiHelpers, CompareFontsIsCaseSensitiveAndCompareColour)
{
  QFont a(QStringLiteral("Arial"), 10);
  QFont b(QStringLiteral("arial"), 10);
  EXPECT_FALSE(CompareFonts(a, b));
  EXPECT_TRUE(CompareFonts(a, QFont(QStringLiteral("Arial"), 10)));
  QFont bold = a;
  bold.setBold(true);
  EXPECT_FALSE(CompareFonts(a, bold));
  EXPECT_FALSE(CompareFonts(a, Qt::black, a, Qt::red));
}

TEST_F(UiHelpers, EnableOrDisableChildControlsLeavesTheControl)
{
  QWidget top;
  auto* child = new QWidget(&top);
  auto* grandchild = new QLineEdit(child);
  EnableOrDisableChildControls(&top, false);
  EXPECT_TRUE(top.isEnabled());
  EXPECT_FALSE(child->isEnabled());
  // Qt reports a widget as disabled when an ancestor is, so this holds even if only the direct
  // child was switched off.
  EXPECT_FALSE(grandchild->isEnabled());
  EnableOrDisableChildControls(nullptr, false);
}

TEST_F(UiHelpers, CheckForOpenFormsListsHiddenFormsButNotIgnoredOrMain)
{
  QMainWindow mainForm;
  mainForm.setWindowTitle(QStringLiteral("Главна"));
  SetApplicationMainForm(&mainForm);
  QuietProcessing = true;
  EXPECT_FALSE(CheckForOpenForms());
  QWidget hidden;
  hidden.setWindowTitle(QStringLiteral("Служители"));
  QWidget ignored;
  ignored.setWindowTitle(QStringLiteral("Индикатор"));
  // Neither widget was shown, so the check cannot depend on visibility; the ignored one is passed
  // by pointer and its title must stay out of the message.
  EXPECT_TRUE(CheckForOpenForms({&ignored}));
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Затворете всички активни форми преди да влезнете в точката! - Служители"));
}

TEST_F(UiHelpers, PopupEntriesOnlyForGivenHandlers)
{
  QMenu onlySave;
  PopUpMenuAddLoadSaveCopy(&onlySave, [](QString&) { return QString(); }, nullptr, nullptr, nullptr, 1, -1);
  EXPECT_EQ(texts(onlySave), (QStringList{"-", "Запис във файл", "-"}));

  QMenu all;
  all.addAction(QStringLiteral("a"));
  all.addAction(QStringLiteral("b"));
  all.addAction(QStringLiteral("c"));
  const TOnLoadText load = [](const QString&, const QString&, bool) {};
  // The block goes in at index 2, between "b" and "c", and brings its own separators.
  PopUpMenuAddLoadSaveCopy(&all, [](QString&) { return QString(); }, load, load, [] {}, 2, 2);
  EXPECT_EQ(texts(all), (QStringList{"a", "b", "-", "Създай копие", "-", "Запис във файл", "Зареди нов от файл",
                                     "Замени текущия от файл", "-", "c"}));
  EXPECT_EQ(all.actions().at(3)->data().toInt(), -1);
  EXPECT_EQ(all.actions().at(7)->data().toInt(), -4);

  QMenu none;
  PopUpMenuAddLoadSaveCopy(&none, nullptr, nullptr, nullptr, nullptr, 1, -1);
  // Without a handler not even the separators are added.
  EXPECT_TRUE(none.actions().isEmpty());
  PopUpMenuAddLoadFromQorStore(&none, [] {}, -1);
  EXPECT_EQ(texts(none), (QStringList{"-", "Изтегли от интернет", "-"}));
  EXPECT_EQ(none.actions().at(1)->data().toInt(), -5);
}

TEST_F(UiHelpers, SaveEntryWritesUnicodeFileAndLoadEntriesReadIt)
{
  const QString folder = TestSupport::newTempFolder();
  const QString file = folder + QStringLiteral("/опи_сание.xml");
  QMenu menu;
  TQorSaveDialog saveDialog;
  saveDialog.setDirectory(folder);
  TQorOpenDialog openDialog;
  openDialog.setDirectory(folder);
  QString loadedText;
  QString loadedName;
  bool loadedReplace = false;
  const TOnLoadText load = [&](const QString& text, const QString& name, bool replace) {
    loadedText = text;
    loadedName = name;
    loadedReplace = replace;
  };
  PopUpMenuAddLoadSaveCopy(
      &menu,
      [](QString& name) {
        // A colon is not allowed in Windows file names; the name proposed by the dialog has an
        // underscore in its place.
        name = QStringLiteral("опи:сание");
        return QStringLiteral("<Описание/>");
      },
      load, load, nullptr, 1, -1, &saveDialog, &openDialog);
  QString proposed;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    proposed = d->selectedFiles().value(0);
    static_cast<QDialog*>(d)->accept();
  });
  // Index 0 is the separator, 1 saves, 2 loads as new and 3 replaces the current text.
  menu.actions().at(1)->trigger();
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("/опи_сание.xml"))) << proposed.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  // Two bytes of byte order mark and two for each of the 11 characters make 24 bytes, as UTF-16
  // little-endian gives.
  EXPECT_EQ(bytes.size(), 2 + 2 * QStringLiteral("<Описание/>").size());

  ModalDriver::onNextModal([&](QWidget* w) {
    chooseFile(w, file);
  });
  menu.actions().at(2)->trigger();
  EXPECT_EQ(loadedText, QStringLiteral("<Описание/>"));
  // Loading as new passes the name without its extension, while the replace entry below passes it
  // with .xml.
  EXPECT_EQ(loadedName, QStringLiteral("опи_сание"));
  EXPECT_FALSE(loadedReplace);

  loadedText.clear();
  ScriptedAnswers::push(mrNo);
  ModalDriver::onNextModal([&](QWidget* w) {
    chooseFile(w, file);
  });
  menu.actions().at(3)->trigger();
  EXPECT_TRUE(loadedText.isEmpty()) << "No to the replace question loads nothing";
  ScriptedAnswers::push(mrYes);
  ModalDriver::onNextModal([&](QWidget* w) {
    chooseFile(w, file);
  });
  menu.actions().at(3)->trigger();
  EXPECT_EQ(loadedName, QStringLiteral("опи_сание.xml"));
  EXPECT_TRUE(loadedReplace);
}

TEST_F(UiHelpers, SetSelTextReplacesTheSelection)
{
  QLineEdit line(QStringLiteral("abcdef"));
  line.setSelection(1, 2);
  SetSelTextBufInComponent(&line, QStringLiteral("XY"));
  EXPECT_EQ(line.text(), QStringLiteral("aXYdef"));
  QPlainTextEdit plain(QStringLiteral("1234"));
  // textCursor returns a copy, so the selection takes effect only through setTextCursor; anchor 1
  // and position 3 select "23".
  QTextCursor c = plain.textCursor();
  c.setPosition(1);
  c.setPosition(3, QTextCursor::KeepAnchor);
  plain.setTextCursor(c);
  SetSelTextBufInComponent(&plain, QStringLiteral("-"));
  EXPECT_EQ(plain.toPlainText(), QStringLiteral("1-4"));
}

TEST_F(UiHelpers, FindInTreeWalksBothWaysAndTellsWhenNothingFound)
{
  QTreeWidget tree;
  auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("Заплати")});
  auto* child = new QTreeWidgetItem(root, {QStringLiteral("Осигуровки")});
  auto* other = new QTreeWidgetItem(&tree, {QStringLiteral("Отпуски и осигуровки")});
  // The search ignores case and goes in display order: first the child of the first item, then the
  // second top-level item.
  EXPECT_TRUE(FindInTreeByDialog(&tree, QStringLiteral("ОСИГУР"), true));
  EXPECT_EQ(tree.currentItem(), child);
  EXPECT_TRUE(FindInTreeByDialog(&tree, QStringLiteral("осигур"), true));
  EXPECT_EQ(tree.currentItem(), other);
  QuietProcessing = true;
  // The last match is already current and the search does not wrap round, so it fails;
  // QuietProcessing is set first so that the message can be read as text.
  EXPECT_FALSE(FindInTreeByDialog(&tree, QStringLiteral("осигур"), true));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит търсения текст от текущия възел надолу!"));
  EXPECT_TRUE(FindInTreeByDialog(&tree, QStringLiteral("осигур"), false));
  EXPECT_EQ(tree.currentItem(), child);
  tree.setCurrentItem(root);
  EXPECT_FALSE(FindInTreeByDialog(&tree, QStringLiteral("осигур"), false));
  EXPECT_TRUE(QuietProcessingMessage.endsWith(QStringLiteral("от текущия възел нагоре!")));
}

namespace {
// Counts refresh requests. QObject::event passes only events of the user range to customEvent, so
// the request's type has to lie in that range.
class EventCounter : public QMainWindow {
public:
  int refreshes = 0;

protected:
  void customEvent(QEvent* e) override
  {
    if (e->type() == QEvent::Type(RefreshDynamicActionsEvent)) {
      ++refreshes;
    }
  }
};
} // namespace

TEST_F(UiHelpers, RefreshRequestIsPostedToTheMainForm)
{
  EventCounter mainForm;
  SetApplicationMainForm(&mainForm);
  RefreshMainFormDynamicActions();
  EXPECT_EQ(mainForm.refreshes, 0) << "posted, not sent";
  // Delivers what is queued for this form without running an event loop.
  QCoreApplication::sendPostedEvents(&mainForm);
  EXPECT_EQ(mainForm.refreshes, 1);
}
