// The designer window's element commands, runs and description files,
// driven offscreen through the window's menu and dialogs.
#include "DescPrintU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "PrintCommentU.h"
#include "PrintDetailU.h"
#include "PrintLineU.h"
#include "PrintRootAtrU.h"
#include "PrintTabTextAtrU.h"
#include "QorXmlNode.h"
#include "SetMissingFieldsU.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace DescPrintCommandsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Counts the rebuilds of the text.
class CountingDesigner : public TDescPrint {
public:
  using TDescPrint::TDescPrint;
  // Counting relies on the window setting its text through this virtual method; the base call
  // keeps the normal behaviour.
  void SetViewText(const QString& text) override
  {
    ++rebuilds;
    TDescPrint::SetViewText(text);
  }
  int rebuilds = 0;
};

// Four elements that the tests address as rows 0 to 3. The bookmark has no ObjectName and is
// listed under its NameBookMark, "Тук".
const char* kDescription =
    "<Print FontName=\"Courier New\" FontSize=\"10\">"
    "<TextBox ObjectTypeIdx=\"1\" ObjectName=\"Заглавие\" BeginX=\"10\" EndX=\"100\">F.SUMA.F</TextBox>"
    "<NewPage ObjectTypeIdx=\"5\" ObjectName=\"Страница 2\"/>"
    "<BookMark ObjectTypeIdx=\"8\" NameBookMark=\"Тук\"/>"
    "<NewPosition ObjectTypeIdx=\"7\" ObjectName=\"Там\" NewPosition=\"10\"/>"
    "</Print>";

// Supplies a master and a parameter table with one record each and opens windows over them. The
// windows keep pointers to these members, so tests hold them as locals, which are destroyed before
// the fixture.
class DescPrintCommandsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    master.addField(S("SUMA"), FieldType::Float)->setDisplayLabel(S("Сума"));
    master.open();
    // Adds one record with no values, so the data set is not empty when a window works with it.
    master.append();
    master.post();
    params.addField(S("YEAR"), FieldType::Integer)->setDisplayLabel(S("Година"));
    params.open();
    params.append();
    params.post();
  }
  void TearDown() override { ScriptedAnswers::clear(); }

  std::unique_ptr<CountingDesigner> open(const char* description = kDescription, bool detail = false,
                                         const TNamedTables& tables = {})
  {
    // The callback takes the text the window stores and returns true to report success.
    auto window = std::make_unique<CountingDesigner>(nullptr, &master, &params, tables,
                                                     [this](const QString& text) {
                                                       stored << text;
                                                       return true;
                                                     },
                                                     detail, QString());
    window->Open(S(description));
    // Opening may itself set the text, so the count starts after it; a test then sees just the
    // rebuilds of its own commands.
    window->rebuilds = 0;
    return window;
  }

  static QStringList names(const TDescPrint& window)
  {
    // Reads the visible list, column 0. Column 1 holds the caption of the element kind, which some
    // tests check separately.
    QStringList list;
    for (int i = 0; i < window.TntListView1->topLevelItemCount(); ++i)
      list << window.TntListView1->topLevelItem(i)->text(0);
    return list;
  }

  static QStringList elementTexts(const TDescPrint& window)
  {
    // Reads the texts from the window's items instead of the list widget, so tests can compare
    // content and not just names.
    QStringList list;
    for (int i = 0; i < static_cast<int>(window.Items().size()); ++i)
      list << window.ElementTextAt(i);
    return list;
  }

  MemDataSet master;
  MemDataSet params;
  QStringList stored;
};

TEST_F(DescPrintCommandsTest, MenuHoldsTheCommandsInOrderWithDeleteOnDel)
{
  auto window = open();
  QStringList captions;
  // Separators are written as "-", so one comparison covers the captions, their order and the
  // grouping.
  for (QAction* action : window->PopupMenuNew->actions())
    captions << (action->isSeparator() ? S("-") : action->text());
  EXPECT_EQ(captions, (QStringList{S("Нов"), S("Нов - копие"), S("-"), S("Редакция"), S("Изтриване"), S("Преглед"),
                                   S("-"), S("Копирай"), S("Постави"), S("-"), S("Текстови шаблони"),
                                   S("Допълнителни параметри"), S("-"), S("Общи настройки")}));
  QStringList newCaptions;
  for (QAction* action : window->MenuAction(S("New"))->menu()->actions())
    newCaptions << (action->isSeparator() ? S("-") : action->text());
  EXPECT_EQ(newCaptions,
            (QStringList{S("Блоков текст"), S("Табулиран текст"), S("Таблица"), S("Форма"), S("Картина"), S("Линия"),
                         S("Страница"), S("-"), S("Детайлна бланка"), S("Дефиниция на таблица"),
                         S("Фиксирана таблица"), S("Транспониране на реда"), S("Таблица (външен източник)"),
                         S("Операция с поле(blob)/Файл"), S("-"), S("Макет"), S("Елементи от Макет"), S("-"),
                         S("Запазване на позиция"), S("Преминаване на позиция"), S("Потребителска променлива"),
                         S("-"), S("Коментар")}));
  // M_2 is the delete command, the same action the delete test triggers through the menu.
  EXPECT_EQ(window->MenuAction(S("M_2"))->shortcut(), QKeySequence(Qt::Key_Delete));
}

TEST_F(DescPrintCommandsTest, NewElementFollowsTheSelectionOrIsAppendedAndCancelLeavesNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  auto window = open();
  // With row 0 selected the new line must land in row 1 and become the selection.
  window->SelectRows({0});
  // The handler has to be set before the command is triggered: trigger() does not return until the
  // dialog is closed, so nothing after it could press a button.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TPrintLine*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), S("Нова линия"));
    EXPECT_EQ(dialog->eName->text(), S("Нова линия"));
    EXPECT_EQ(dialog->cbPrintKind->currentText(), S("Data"));
    // Quotes and an ampersand are special characters in XML. The name must be escaped in the text
    // and come back unchanged when the list is rebuilt from it.
    dialog->eName->setText(S("Ред \"А\" & Б"));
    QTest::mouseClick(dialog->btnAdd, Qt::LeftButton);
  });
  window->MenuAction(S("New_4"))->trigger();
  ASSERT_EQ(names(*window).size(), 5);
  EXPECT_EQ(names(*window).at(1), S("Ред \"А\" & Б"));
  EXPECT_EQ(window->TntListView1->topLevelItem(1)->text(1), S("Нова линия"));
  EXPECT_EQ(window->SelectedRows(), QList<int>{1});
  // Inserting, listing and selecting the element together may rebuild the text only once.
  EXPECT_EQ(window->rebuilds, 1);
  // The text stays well-formed and lists the name again after a rebuild of the list.
  EXPECT_NO_THROW(FormatDescriptionText(window->ViewText()));
  window->BuildListFromText(window->ViewText());
  EXPECT_EQ(names(*window).at(1), S("Ред \"А\" & Б"));

  // Without a selection the next element goes to the end: five rows become six and row 5 is
  // selected.
  window->TntListView1->clearSelection();
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TPrintSavePosition*>(w);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->btnAdd, Qt::LeftButton);
  });
  window->MenuAction(S("New_9"))->trigger();
  ASSERT_EQ(names(*window).size(), 6);
  EXPECT_EQ(names(*window).last(), S("Запазена позиция"));
  EXPECT_EQ(window->SelectedRows(), QList<int>{5});

  // Cancelling must leave neither a row nor a half-made element behind, so the count stays at 6.
  ModalDriver::onNextModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TPrintLine*>(w)->btnCancel, Qt::LeftButton); });
  window->MenuAction(S("New_4"))->trigger();
  EXPECT_EQ(names(*window).size(), 6);
}

TEST_F(DescPrintCommandsTest, DeleteAsksOnceAndRebuildsOnceAndDropMovesToTheEndInOrder)
{
  auto window = open();
  window->SelectRows({0, 2, 3});
  // The first question is answered with No and the list must keep its 4 rows. The selection
  // survives, so the second trigger deletes the same rows.
  ScriptedAnswers::push(mrNo);
  window->MenuAction(S("M_2"))->trigger();
  EXPECT_EQ(names(*window).size(), 4);
  ScriptedAnswers::push(mrYes);
  window->MenuAction(S("M_2"))->trigger();
  ASSERT_EQ(ScriptedAnswers::answered().size(), 2);
  EXPECT_EQ(ScriptedAnswers::answered().last(), S("Сигурни ли сте, че желаете да изтриете компонента/ компонените?"));
  // asked() keeps the question with its default button, while answered() keeps its text.
  ASSERT_FALSE(ScriptedAnswers::asked().isEmpty());
  EXPECT_EQ(ScriptedAnswers::asked().last().defaultButton, mbNo) << "Enter keeps what would be deleted";
  EXPECT_EQ(names(*window), QStringList{S("Страница 2")});
  // Three rows are deleted with a single rebuild, and the declined attempt adds none.
  EXPECT_EQ(window->rebuilds, 1);
  EXPECT_FALSE(window->ViewText().contains(S("Заглавие")));

  auto moved = open();
  moved->SelectRows({0, 1});
  // -1 means the drop did not hit a row, so rows 0 and 1 go to the end in their old order and stay
  // selected as rows 2 and 3.
  moved->DropSelection(-1);
  EXPECT_EQ(names(*moved), (QStringList{S("Тук"), S("Там"), S("Заглавие"), S("Страница 2")}));
  EXPECT_EQ(moved->SelectedRows(), (QList<int>{2, 3}));
  // The stored text has to follow the list: a move that changed only the rows would leave the old
  // order in the description.
  EXPECT_LT(moved->ViewText().indexOf(S("Там")), moved->ViewText().indexOf(S("Заглавие")));
  // Onto one of the dragged rows: before the next row that is not dragged.
  moved->SelectRows({0, 3});
  // The order before is Тук, Там, Заглавие, Страница 2, and rows 0 and 3 are dragged onto row 0.
  // The next row not dragged is Там, so Тук and Страница 2 go in front of it.
  moved->DropSelection(0);
  EXPECT_EQ(names(*moved), (QStringList{S("Тук"), S("Страница 2"), S("Там"), S("Заглавие")}));
}

TEST_F(DescPrintCommandsTest, CopyAndPasteInsertEqualElementsAfterTheSelection)
{
  auto window = open();
  const QStringList before = elementTexts(*window);
  window->SelectRows({0, 1});
  window->MenuAction(S("NCopy"))->trigger();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith(S("<BlankCopiedElements>"))) << copied.toStdString();
  // Narrows the selection to row 0, so the two copies must be inserted as rows 1 and 2 and not at
  // the end.
  window->SelectRows({0});
  window->MenuAction(S("NPaste"))->trigger();
  const QStringList after = elementTexts(*window);
  ASSERT_EQ(after.size(), 6);
  EXPECT_EQ(after.at(1), before.at(0));
  EXPECT_EQ(after.at(2), before.at(1));
  EXPECT_EQ(window->SelectedRows(), (QList<int>{1, 2}));

  // With an XML declaration in front, the text no longer begins with the BlankCopiedElements tag.
  // Paste then adds nothing: 4 elements plus the 2 pasted before stay 6.
  QApplication::clipboard()->setText(S("<?xml version=\"1.0\"?>") + copied);
  window->MenuAction(S("NPaste"))->trigger();
  EXPECT_EQ(elementTexts(*window).size(), 6);
}

TEST_F(DescPrintCommandsTest, CopyOfACommentShowsTheParserMessageAndKeepsTheClipboard)
{
  // The comment is row 0 and the page row 1; both are selected, so one comment is enough to stop
  // the copying of the whole selection.
  auto window = open("<Print><!--Бележка--><NewPage ObjectTypeIdx=\"5\"/></Print>");
  QApplication::clipboard()->setText(S("преди"));
  window->SelectRows({0, 1});
  // The message box needs a queued answer. The clipboard must still hold the earlier text, so it
  // may not be emptied or written before the copy has succeeded.
  ScriptedAnswers::push(mrOk);
  window->MenuAction(S("NCopy"))->trigger();
  EXPECT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_EQ(QApplication::clipboard()->text(), S("преди"));
}

TEST_F(DescPrintCommandsTest, CopyThroughTheDialogKeepsTheOriginalName)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  auto window = open("<Print><Tabs ObjectTypeIdx=\"2\" ObjectName=\"Колони\"/></Print>");
  window->SelectRows({0});
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TPrintTabTextAtr*>(w);
    ASSERT_NE(dialog, nullptr);
    // A copy opens with the caption for adding, since confirming it creates a second element
    // instead of changing the first.
    EXPECT_EQ(dialog->btnAdd->text(), S("Добави"));
    dialog->editName->setText(S("Колони 2"));
    QTest::mouseClick(dialog->btnAdd, Qt::LeftButton);
  });
  window->MenuAction(S("NNewCopy"))->trigger();
  EXPECT_EQ(names(*window), (QStringList{S("Колони"), S("Колони 2")}));
  // The quotes are part of the search, so a first row renamed to "Колони 2" would not pass.
  EXPECT_TRUE(window->ElementTextAt(0).contains(S("\"Колони\"")));
}

TEST_F(DescPrintCommandsTest, PreviewIsEnabledOnlyForPrintedElementsAndRunsThatElementAlone)
{
  auto window = open("<Print FontName=\"Courier New\"><TextBox ObjectTypeIdx=\"1\" ObjectName=\"А\">x</TextBox>"
                     "<NewLine ObjectTypeIdx=\"4\"/><BookMark ObjectTypeIdx=\"8\"/><NewPage ObjectTypeIdx=\"5\"/>"
                     "<!--бележка--><NewPage ObjectTypeIdx=\"5\" ObjectName=\"Втора\"/></Print>");
  // Rows 1 to 4 are the line feed, the bookmark, the unnamed page and the comment, none of which
  // can be previewed. The text box in row 0 can.
  for (const int row : {1, 2, 3, 4}) {
    window->SelectRows({row});
    // The menu is not popped up here, so its state is refreshed by hand after the selection
    // changes.
    window->UpdateMenu();
    EXPECT_FALSE(window->MenuAction(S("N1"))->isEnabled()) << row;
  }
  window->TntListView1->clearSelection();
  window->UpdateMenu();
  // These commands need an element and are disabled without a selection; the additional parameters
  // belong to the whole description and stay enabled.
  for (const char* name : {"N1", "M_1", "M_2", "NCopy", "NNewCopy"})
    EXPECT_FALSE(window->MenuAction(S(name))->isEnabled()) << name;
  EXPECT_TRUE(window->MenuAction(S("NAddParams"))->isEnabled());

  QStringList runs;
  // Takes the place of a real run and records the description it is given. The tool panel must be
  // disabled while it executes and enabled again once the command returns.
  window->runner = [&](TDesignerRun kind, const QString& description, const TNamedTables&, const QString& addParams) {
    EXPECT_EQ(kind, TDesignerRun::Element);
    EXPECT_FALSE(window->toolPanel->isEnabled());
    runs << description;
    Q_UNUSED(addParams);
  };
  window->SelectRows({0});
  window->UpdateMenu();
  ASSERT_TRUE(window->MenuAction(S("N1"))->isEnabled());
  window->MenuAction(S("N1"))->trigger();
  ASSERT_EQ(runs.size(), 1);
  // The element runs inside the root's own start tag, so settings such as the font still apply
  // although the other elements are left out.
  EXPECT_EQ(runs.first(), window->RootSettings().StartTag + window->ElementTextAt(0) + S("</Print>"));
  EXPECT_TRUE(window->toolPanel->isEnabled());
}

TEST_F(DescPrintCommandsTest, RunsEnableTheControlsAgainAfterAnErrorAndTakeTheCallersTables)
{
  // Declared before the window that points to it, so it is destroyed after the window.
  MemDataSet own;
  own.addField(S("A"), FieldType::Integer);
  own.open();
  auto window = open("<Print/>", false, {{S("Own"), &own}});
  int runsSeen = 0;
  // Throws for the editor run only. The window has to catch the error, show it and enable its
  // controls again, or the runs that follow could not be clicked.
  window->runner = [&](TDesignerRun kind, const QString&, const TNamedTables& tables, const QString&) {
    ++runsSeen;
    EXPECT_EQ(tables.size(), 1);
    if (kind == TDesignerRun::Editor)
      throw std::runtime_error("грешка при изпълнение");
  };
  QTest::mouseClick(window->btnBlank, Qt::LeftButton);
  // Answers the message that reports the exception from the editor run.
  ScriptedAnswers::push(mrOk);
  QTest::mouseClick(window->btnEditor, Qt::LeftButton);
  QTest::mouseClick(window->sbRunBlank, Qt::LeftButton);
  EXPECT_EQ(runsSeen, 3);
  EXPECT_TRUE(window->toolPanel->isEnabled());
  EXPECT_TRUE(window->TntListView1->isEnabled());

  EXPECT_TRUE(window->btnRTF->isHidden());
  // The hidden button appears when the mouse moves over the panel with Ctrl and Shift held. The
  // event is built by hand so that it carries both modifiers.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                   Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(window->toolPanel, &move);
  EXPECT_FALSE(window->btnRTF->isHidden());
  // One click starts a run, which brings the count from 3 to 4, and hides the button again.
  window->btnRTF->click();
  EXPECT_TRUE(window->btnRTF->isHidden());
  EXPECT_EQ(runsSeen, 4);
}

TEST_F(DescPrintCommandsTest, CommentIsListedUnderItsFirstLineAndAnEmptyOneAddsNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  auto window = open("<Print/>");
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TPrintComment*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), S("Добавяне на коментар"));
    // Two lines, to show that the list takes the first as the name while the element keeps the
    // full text with its line break.
    dialog->Memo->setPlainText(S("Първи ред\nвтори ред"));
    QTest::mouseClick(dialog->btnAdd, Qt::LeftButton);
  });
  window->MenuAction(S("N9"))->trigger();
  EXPECT_EQ(names(*window), QStringList{S("Първи ред")});
  EXPECT_EQ(window->TntListView1->topLevelItem(0)->text(1), S("Коментар"));
  EXPECT_EQ(window->ElementTextAt(0), S("<!--Първи ред\nвтори ред-->"));
  EXPECT_TRUE(window->ViewText().contains(S("<!--Първи ред")));

  // Confirms the dialog with nothing typed: it counts as adding, not cancelling, yet no empty
  // comment may appear.
  ModalDriver::onNextModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TPrintComment*>(w)->btnAdd, Qt::LeftButton); });
  window->MenuAction(S("N9"))->trigger();
  EXPECT_EQ(names(*window).size(), 1);
}

TEST_F(DescPrintCommandsTest, DetailVariantDisablesAdditionalParametersAndTheRootPageSettings)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  auto window = open("<Print/>", true);
  window->UpdateMenu();
  EXPECT_FALSE(window->MenuAction(S("NAddParams"))->isEnabled());
  // Set inside the handler and checked at the end; if the dialog never opened, the expectations in
  // the handler would not run and the test would pass unnoticed.
  bool checked = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TPrintRootAtr*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->btnFont->isEnabled());
    // The tab itself exists but its contents are disabled: a detail blank may not change the page
    // settings of the root.
    EXPECT_FALSE(dialog->pages->widget(1)->isEnabled());
    checked = true;
    dialog->reject();
  });
  window->MenuAction(S("M1"))->trigger();
  EXPECT_TRUE(checked);
}

TEST_F(DescPrintCommandsTest, DetailBlankOpensTheNestedDesignerOnlyWithATableAndKeepsItsText)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  MemDataSet rows;
  rows.addField(S("AMOUNT"), FieldType::Float);
  rows.open();
  rows.append();
  rows.post();
  auto window = open("<Print/>");
  bool disabled = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TPrintDetail*>(w);
    ASSERT_NE(dialog, nullptr);
    // Without tables there is nothing to choose, so the button for the nested designer must be
    // disabled. The value is kept and checked after the dialog has closed.
    disabled = !dialog->TntBitBtn1->isEnabled();
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
  });
  window->MenuAction(S("NDetBlank"))->trigger();
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(window->Items().empty());

  auto withTable = open("<Print/>", false, {{S("Rows"), &rows}});
  QString nestedCaption;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TPrintDetail*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->editName->text(), S("Детайлна бланка"));
    // Choosing the table is what enables the button for the nested designer.
    dialog->ComboBox1->setCurrentIndex(0);
    ASSERT_TRUE(dialog->TntBitBtn1->isEnabled());
    // The prefix field drops characters it does not accept: from "D-_", the letter "ж" and "1"
    // there remains "D_1", without the hyphen and the Cyrillic letter.
    QTest::keyClicks(dialog->editPrefix, S("D-_"));
    // The Cyrillic letter is sent as a ready-made key event that carries its text.
    QKeyEvent cyrillic(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, S("ж"));
    QApplication::sendEvent(dialog->editPrefix, &cyrillic);
    QTest::keyClicks(dialog->editPrefix, S("1"));
    EXPECT_EQ(dialog->editPrefix->text(), S("D_1"));
    // This handler is set while the detail dialog is still open, because the click on TntBitBtn1
    // below does not return until the nested designer has closed.
    ModalDriver::onNextModal(
        [&](QWidget* nested) {
          auto* designer = qobject_cast<TDescPrint*>(nested);
          ASSERT_NE(designer, nullptr);
          nestedCaption = designer->windowTitle();
          designer->SetViewText(designer->ViewText().replace(
              S("</Print>"), S("<NewPage ObjectTypeIdx=\"5\" ObjectName=\"Вложена\"></NewPage></Print>")));
          // The text was changed by a call and not typed, so the flag for a manual edit is set
          // here. Store() must come before the exit click, so that the nested text reaches the
          // detail dialog.
          designer->handEdited = true;
          designer->Store();
          QTest::mouseClick(designer->btnExit, Qt::LeftButton);
          // Set last, when the nested designer has been told to close: the next modal window is
          // then the detail dialog again, and Add writes the element.
          ModalDriver::onNextModal([](QWidget* d) { QTest::mouseClick(qobject_cast<TPrintDetail*>(d)->btnAdd, Qt::LeftButton); });
        },
        w);
    QTest::mouseClick(dialog->TntBitBtn1, Qt::LeftButton);
  });
  withTable->MenuAction(S("NDetBlank"))->trigger();
  EXPECT_EQ(nestedCaption, S("Описание на детайлна бланка \"Детайлна бланка\""));
  ASSERT_EQ(withTable->Items().size(), 1u);
  // The element combines the results of both windows: the nested page from the designer, the
  // prefix and table name from the dialog.
  const QString element = withTable->ElementTextAt(0);
  EXPECT_TRUE(element.contains(S("Вложена"))) << element.toStdString();
  EXPECT_TRUE(element.contains(S("Prefix=\"D_1\""))) << element.toStdString();
  EXPECT_TRUE(element.contains(S("TableName=\"Rows\""))) << element.toStdString();
}

// A link planted at the chosen name (to a file, or dangling) is never written
// through: the save fails and says so.
TEST_F(DescPrintCommandsTest, SavingNeverWritesThroughALink)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  auto window = open();
  const TestSupport::PlantedLinkTargets links;
  const QString link = links.folder + S("/Бланка.xml");
  // Replaces the file dialog, so the save goes straight to the planted link.
  window->askFileName = [&](bool, const QString&) { return link; };
  for (const QString& target : links.targets()) {
    ASSERT_TRUE(links.plant(target, link));
    // Starts each target with an empty record; otherwise the answers of the previous turn would
    // remain in the list compared below.
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrOk);
    window->SaveToFile();
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{S("Неуспешен запис във файл!")}) << target.toStdString();
  }
  // The message alone is not enough: the targets must also be unchanged after the refused saves.
  EXPECT_TRUE(links.intact());
}

TEST_F(DescPrintCommandsTest, SaveThenLoadGivesTheSameElementList)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  auto window = open();
  const QString folder = TestSupport::newTempFolder();
  const QString file = folder + S("/Бланка - тест.xml");
  window->askFileName = [&](bool, const QString&) { return file; };
  ScriptedAnswers::push(mrOk);
  window->SaveToFile();
  ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_EQ(ScriptedAnswers::answered().first(), S("Описанието на бланката е записано успешно!"));
  const QStringList before = names(*window);
  const QStringList texts = elementTexts(*window);

  auto other = open("<Print/>");
  other->askFileName = window->askFileName;
  // The used field SUMA is matched to itself; the matching is confirmed as shown.
  const auto confirmMatching = [] {
    ModalDriver::onNextModal([](QWidget* w) {
      auto* dialog = qobject_cast<TSetMissingFields*>(w);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->Grid->rowCount(), 1);
      QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
  };
  confirmMatching();
  // The question comes after the matching dialog. No at this point must leave the window empty
  // although the matching was confirmed.
  ScriptedAnswers::push(mrNo);
  other->LoadFromFile();
  EXPECT_TRUE(other->Items().empty());
  confirmMatching();
  // Answers are used up in the order they are queued: Yes to the question, then OK to the success
  // message.
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrOk);
  other->LoadFromFile();
  EXPECT_EQ(names(*other), before);
  EXPECT_EQ(elementTexts(*other), texts);
  EXPECT_EQ(ScriptedAnswers::answered().last(), S("Описанието на бланката е заредено успешно!"));

  // No file has this name. The load must report the failure and keep the elements listed before
  // it.
  other->askFileName = [&](bool, const QString&) { return folder + S("/няма.xml"); };
  ScriptedAnswers::push(mrOk);
  other->LoadFromFile();
  EXPECT_EQ(ScriptedAnswers::answered().last(), S("Неуспешно зареждане от файл!"));
  EXPECT_EQ(names(*other), before);
}

TEST_F(DescPrintCommandsTest, TemplateElementsAreAddedAfterTheSelectionWithoutTheTemplatesOwnParts)
{
  auto window = open();
  // The chosen ID goes back through the reference, and the result tells whether a choice was made.
  // The 7 must then reach blankTemplateDescription.
  window->chooseBlankTemplate = [](int& id) {
    id = 7;
    return true;
  };
  int askedFor = 0;
  window->blankTemplateDescription = [&](int id) {
    askedFor = id;
    // Only the two pages may be taken over. The root font, the element without a type and the text
    // templates belong to the template and must not enter this description.
    return S("<Print FontName=\"Arial\"><NewPage ObjectTypeIdx=\"5\" ObjectName=\"От макет 1\"/><Loose/>"
             "<TextTemplates/><NewPage ObjectTypeIdx=\"5\" ObjectName=\"От макет 2\"/></Print>");
  };
  // The additions go behind row 0 in their order in the template, so they become rows 1 and 2 and
  // are selected there.
  window->SelectRows({0});
  window->MenuAction(S("NBlankTemplateItems"))->trigger();
  EXPECT_EQ(askedFor, 7);
  EXPECT_EQ(names(*window),
            (QStringList{S("Заглавие"), S("От макет 1"), S("От макет 2"), S("Страница 2"), S("Тук"), S("Там")}));
  EXPECT_EQ(window->SelectedRows(), (QList<int>{1, 2}));
  EXPECT_FALSE(window->ViewText().contains(S("Arial")));
  EXPECT_FALSE(window->ViewText().contains(S("TextTemplates")));

  // A false result means no template was chosen: the list stays at 6, the 4 original rows plus the
  // 2 added before.
  window->chooseBlankTemplate = [](int&) { return false; };
  window->MenuAction(S("NBlankTemplateItems"))->trigger();
  EXPECT_EQ(names(*window).size(), 6);
}

} // namespace DescPrintCommandsTest
