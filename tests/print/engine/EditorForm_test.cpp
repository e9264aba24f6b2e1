/*
 * Checks the text editor window in three settings. The fixture drives its commands directly, with
 * the file dialog replaced by a callback and the questions answered from a script. The print run
 * tests let a description open the editor as a modal window, read it from a hook and close it
 * there. The last test keeps the window's size in an SQLite database per operator. The scripted
 * answers, the session variables and the connection flag are shared by the whole process, so the
 * tests that change them also clear or restore them.
 */
#include "../../core/ModalDriver.h"

#include "EditorForm.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LumenoModule.h"
#include "PrintEngineFixture.h"
#include "PrintStart.h"
#include "QStringPrint.h"
#include "QorEditorFrameU.h"
#include "RtfText.h"
#include "StoreForm.h"
#include "StoreFormDB.h"
#include "TestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

#include <optional>

namespace EditorFormTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

class EditorForm : public ::testing::Test {
protected:
  void SetUp() override
  {
    QuietProcessing = false; // the questions take the scripted answers
    // Cleared before and after each test, so that an answer left unused can't reply to a question
    // in the next one.
    ScriptedAnswers::clear();
    folder = TestSupport::newTempFolder(QStringLiteral("editor"));
    // Stands in for the file dialog: it counts the calls and returns nextName, which a test must
    // set before it triggers a command that asks for a name.
    editor.Frame->AskFileName = [this](QWidget*, bool, const QString&, bool*) {
      ++asked;
      return nextName;
    };
  }
  void TearDown() override { ScriptedAnswers::clear(); }
  QString folder;
  QString nextName;
  int asked = 0;
  // Declared last, so it is destroyed first, while the strings and the counter that its callback
  // uses still exist.
  TfrmEditor editor;
};

TEST_F(EditorForm, ANewTextIsNamedOnItsFirstSaveOnly)
{
  editor.Frame->RichEdit->setPlainText(S("ред едно"));
  nextName = folder + QStringLiteral("/text.txt");
  editor.FileSaveCmd->trigger();
  EXPECT_EQ(asked, 1);
  editor.Frame->RichEdit->append(S("ред две"));
  editor.FileSaveCmd->trigger();
  EXPECT_EQ(asked, 1) << "the second save writes without a dialog";
  QFile file(nextName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A plain text is stored in the Cyrillic code page and not as UTF-8. The carriage returns are
  // dropped so that the comparison holds for either kind of line end.
  QStringDecoder decoder("windows-1251");
  EXPECT_EQ(QString(decoder.decode(file.readAll())).remove(QLatin1Char('\r')), S("ред едно\nред две"));
  EXPECT_TRUE(editor.windowTitle().startsWith(QStringLiteral("text.txt - ")));
  EXPECT_FALSE(editor.Frame->Modified());
}

TEST_F(EditorForm, AnRtfFileKeepsBoldAfterReopening)
{
  QTextCursor cursor(editor.Frame->RichEdit->document());
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText(S("удебелен"), bold);
  cursor.insertText(S(" обикновен"), QTextCharFormat());
  // The extension is in capitals, so choosing RTF by the name must not depend on letter case;
  // plain text would lose the bold.
  nextName = folder + QStringLiteral("/text.RTF");
  editor.FileSaveAsCmd->trigger();
  TfrmEditor other;
  other.OpenFile(true, nextName);
  QTextCursor read(other.Frame->RichEdit->document());
  // A cursor without a selection gives the format of the character before it. The bold word has 8
  // letters, so position 2 is inside it and position 12 is in the plain word.
  read.setPosition(2);
  EXPECT_EQ(read.charFormat().fontWeight(), QFont::Bold);
  read.setPosition(12);
  EXPECT_NE(read.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(other.Frame->RichEdit->toPlainText(), S("удебелен обикновен"));
  EXPECT_FALSE(other.Frame->Modified());
}

TEST_F(EditorForm, SearchFindsTheNextHitThenSaysItIsNotFound)
{
  editor.Frame->RichEdit->setPlainText(S("сума и още една сума"));
  EXPECT_TRUE(editor.Frame->FindNext(S("сума"), {}, true));
  EXPECT_EQ(editor.Frame->RichEdit->textCursor().selectionStart(), 0);
  EXPECT_TRUE(editor.Frame->FindNext(S("сума"), {}, true));
  // The search goes on from the first hit: the second "сума" begins after 16 characters. The third
  // call doesn't wrap round to the start; it reports that nothing was found and uses up the
  // scripted answer.
  EXPECT_EQ(editor.Frame->RichEdit->textCursor().selectionStart(), 16);
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(editor.Frame->FindNext(S("сума"), {}, true));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{S("\"сума\" не е намерен")});
  EXPECT_EQ(editor.FindCmd->text(), S("Търсене"));
  EXPECT_TRUE(editor.Frame->RichEdit->actions().contains(editor.FindCmd)) << "in the editor's popup menu";
}

TEST_F(EditorForm, CancelOnTheCloseQuestionKeepsTheText)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  editor.show();
  editor.Frame->RichEdit->setPlainText(S("важен текст"));
  // The close question depends on this flag, so it is set by hand and not left to what
  // setPlainText does with it.
  editor.Frame->SetModified(true);
  ScriptedAnswers::push(mrCancel);
  editor.close();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.Frame->RichEdit->toPlainText(), S("важен текст"));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{S("Запис на промените в Неозаглавен?")});
  // Answering No closes the window without saving, which also shows that the earlier Cancel did
  // not block later closing.
  ScriptedAnswers::push(mrNo);
  editor.close();
  EXPECT_FALSE(editor.isVisible());
}

TEST_F(EditorForm, TheMenusHoldTheirCommands)
{
  QStringList captions;
  // Goes through the menus in order, one level deep, and skips separators, so the expected list
  // also fixes the order of the commands.
  for (QAction* menu : editor.MainMenu->actions()) {
    for (QAction* item : menu->menu()->actions()) {
      if (!item->isSeparator())
        captions << item->text();
    }
  }
  EXPECT_EQ(captions, (QStringList{S("&New"), S("&Open..."), S("&Save"), S("Save &As..."), S("&Print"), S("E&xit"),
                                   S("&Undo"), S("Cu&t"), S("&Copy"), S("&Paste"), S("&Font..."), S("WordWrap")}));
  EXPECT_TRUE(editor.WordWrapCmd->isChecked());
  editor.WordWrapCmd->trigger();
  EXPECT_FALSE(editor.Frame->WordWrap());
  EXPECT_EQ(editor.FileSaveCmd->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
  EXPECT_EQ(editor.FileExitCmd->shortcut(), QKeySequence(QStringLiteral("Alt+X")));
}

TEST(EditorFormRun, ActionType1FillsTheEditorWithTheText)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  auto master = PrintEngineFixture::MakeMaster({{S("Русе"), 7, 1}, {S("Варна"), 15, 2}});
  const QString description = S("<Print ActionType=\"1\"><TextBox ObjectTypeIdx=\"1\" BeginX=\"0\" EndX=\"100\">"
                                "F.Town.F: F.Count.F</TextBox></Print>");
  QString shown;
  // Starts as true, so that a false at the end proves the hook ran and read the editor.
  bool modified = true;
  // Set before the run starts, because StartPrintRun doesn't return until the modal editor is
  // closed, and the hook is what closes it. A failed ASSERT leaves only the hook.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* editor = qobject_cast<TfrmEditor*>(w);
    ASSERT_NE(editor, nullptr);
    shown = editor->Frame->RichEdit->toPlainText();
    modified = editor->Frame->Modified();
    editor->close();
  });
  MemDataSet params;
  EXPECT_TRUE(StartPrintRun(master.get(), &params, description, {}, QString()));
  EXPECT_EQ(shown, S("Русе: 7\nВарна: 15\n"));
  EXPECT_FALSE(modified);
}

TEST(EditorFormRun, TheEditorShowsTheFontsOfTheTextAndTheTextOfGetPrintText)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  auto master = PrintEngineFixture::MakeMaster({{S("Русе"), 7, 1}});
  // The first box turns bold on for the town and off again before the count, so just "Русе" is
  // bold. The second box sets italic and right alignment as attributes of the whole box.
  const QString boxes = S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"0\" EndX=\"100\">C.Bold=\"True\".C F.Town.F "
                          "{C.Bold=\"False\".C}F.Count.F</TextBox>"
                          "<TextBox ObjectTypeIdx=\"1\" BeginX=\"0\" EndX=\"100\" Italic=\"True\" "
                          "Align=\"Right\">край</TextBox>");
  QString shown;
  QStringList bold, italic;
  bool rightAligned = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* editor = qobject_cast<TfrmEditor*>(w);
    ASSERT_NE(editor, nullptr);
    const QTextDocument* document = editor->Frame->RichEdit->document();
    shown = document->toPlainText();
    // A block is a paragraph and a fragment is a stretch of text in one format. Fragments of
    // spaces alone are skipped, since the gap between the words may carry either format.
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
      if (b.text() == S("край"))
        rightAligned = b.blockFormat().alignment() & Qt::AlignRight;
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QString text = it.fragment().text().trimmed();
        if (text.isEmpty())
          continue;
        if (it.fragment().charFormat().font().bold())
          bold << text;
        if (it.fragment().charFormat().font().italic())
          italic << text;
      }
    }
    editor->close();
  });
  MemDataSet params;
  EXPECT_TRUE(StartPrintRun(master.get(), &params, S("<Print ActionType=\"1\">%1</Print>").arg(boxes), {}, QString()));
  const QString text = GetPrintTextRun(master.get(), &params, S("<Print>%1</Print>").arg(boxes), {}, QString());
  EXPECT_EQ(text, S("Русе 7\r\nкрай\r\n"));
  // The same boxes run as plain text must match what the editor shows, apart from the line ends.
  // The copy is needed because replace changes the string in place.
  EXPECT_EQ(shown, QString(text).replace(S("\r\n"), S("\n")));
  EXPECT_EQ(bold, QStringList{S("Русе")});
  EXPECT_EQ(italic, QStringList{S("край")});
  EXPECT_TRUE(rightAligned);
}

// With a connection (the host's SetHaveConnection) the window's size is kept
// for the operator: the next window opens as the last one was closed.
TEST(EditorFormState, TheWindowsSizeIsKeptForTheOperator)
{
  ResetSessionVariables();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor-state"));
  db.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(CreateStoreFormTables(db));
  PackAdoConnection = db;
  OperatorID = 4;
  // Remembered so that the flag can be put back at the end, because other tests may run without a
  // connection.
  const bool hadConnection = LumenoHaveConnection();
  LumenoSetHaveConnection();
  ModalDriver::PlatformLimitWarningsAllowed platformLimits;
  // A window filled and shown as the print run and the exports show it, and
  // closed at the given size; the size it opened at.
  const auto openAndClose = [](std::optional<QSize> closeAt) {
    // A new window per call, so a size from an earlier call can only come back through the store.
    TfrmEditor editor;
    // A fixed screen keeps the result independent of the real one; its work area of 1280 x 984 has
    // room for the default 1000 x 800.
    editor.StoreForm1->SetScreenProvider(
        [] { return TStoreFormScreen{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 984)}; });
    editor.Frame->RichEdit->setPlainText(QStringLiteral("ред"));
    // Filling the text is not an edit by the user; with the flag cleared, closing doesn't bring up
    // the question about changes.
    editor.Frame->SetModified(false);
    editor.show();
    const QSize opened = editor.size();
    if (closeAt)
      editor.resize(*closeAt);
    editor.reject();
    return opened;
  };
  EXPECT_EQ(openAndClose(QSize(640, 480)), QSize(1000, 800)) << "the first window takes the default size";
  EXPECT_EQ(openAndClose(std::nullopt), QSize(640, 480));
  OperatorID = 5;
  EXPECT_EQ(openAndClose(std::nullopt), QSize(1000, 800)) << "another operator starts at the default size";
  LumenoSetHaveConnection(hadConnection);
  ResetSessionVariables();
  db.close();
  // Qt warns when a connection is removed while handles to it are in use, so the local one is
  // emptied first.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("editor-state"));
}

} // namespace EditorFormTest
