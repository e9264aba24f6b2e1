/*
 * Drives the designer window through its text view, element list, menu actions and status bar, and
 * checks the highlighting and column-width functions on their own. Text enters through Open,
 * SetViewText or simulated keys; N5 rebuilds the list from the edited text, and BitBtn1 hands the
 * text to the store callback. That callback collects each text in the fixture's list, where a test
 * can read what was handed over. The windows are built without data sets, and questions are
 * answered from ScriptedAnswers, which the fixture empties after each test.
 */
#include "DescPrintU.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace DescPrintTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

TEST(DescriptionHighlight, MarkupValuesCodesAndTextTakeTheirColours)
{
  const QString text = S("<TextBox Align=\"F.X.F\">F.Sum.F FN.Sum.FN</TextBox>");
  // The result holds one colour per character, so an index in the text is also an index in the
  // list. The size is asserted because at() is used with those indices.
  const QList<QColor> colours = DescriptionHighlightColours(text, 0, static_cast<int>(text.size()));
  ASSERT_EQ(colours.size(), text.size());
  const QColor red(255, 0, 0), green(0, 128, 0), blue(0, 0, 255), maroon(128, 0, 0);
  // Looks up the first occurrence of the part and steps offset characters into it, so each part
  // must occur in the text and its first occurrence must be the one meant.
  const auto colourAt = [&](const char* part, int offset) {
    return colours.at(static_cast<int>(text.indexOf(S(part))) + offset);
  };
  EXPECT_EQ(colourAt("<TextBox", 0), red);
  EXPECT_EQ(colourAt("Align", 0), red);
  EXPECT_EQ(colourAt("\"F.X.F\"", 0), red);   // the opening quote keeps the colour before it
  EXPECT_EQ(colourAt("\"F.X.F\"", 1), green); // a code in a value stays green
  EXPECT_EQ(colourAt("\"F.X.F\"", 6), red);   // the closing quote
  // Offset 1 + i steps over the ">" that ends the tag; the seven characters of F.Sum.F, dots
  // included, share one colour.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(colourAt(">F.Sum.F", 1 + i), maroon) << i;
  // The space between the two codes belongs to neither, so it shows the colour of plain text,
  // which an FN code shares.
  EXPECT_EQ(colourAt(" FN.Sum.FN", 0), blue);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(colourAt("FN.Sum.FN", i), blue) << i;
  EXPECT_EQ(colourAt("</TextBox>", 0), red);
  // A stretch that starts inside a tag is coloured as markup.
  EXPECT_EQ(DescriptionHighlightColours(text, 3, 4).value(0), red);
}

class DescPrintTest : public ::testing::Test {
protected:
  void TearDown() override { ScriptedAnswers::clear(); }
  QStringList stored;
  // The callback captures the fixture, so a window holding it may not outlive the test. Returning
  // true reports the text as stored.
  TQorSaveCallback callback()
  {
    return [this](const QString& text) {
      stored << text;
      return true;
    };
  }
};

TEST_F(DescPrintTest, KeysChangeNothingUntilEditingIsAllowed)
{
  TDescPrint window(nullptr, nullptr, nullptr, {}, callback(), false, QString());
  window.Open(S("<Print/>"));
  window.UpdateStatus();
  EXPECT_EQ(window.panels[2]->text(), QString());
  const QString before = window.ViewText();
  QTest::keyClicks(window.RichEdit1, S("abc"));
  EXPECT_EQ(window.ViewText(), before);
  EXPECT_FALSE(window.handEdited);

  // N6 is the switch that lets keys through. The caret then goes to the end so that the "x" is
  // appended after the description.
  window.N6->setChecked(true);
  window.RichEdit1->moveCursor(QTextCursor::End);
  QTest::keyClicks(window.RichEdit1, S("x"));
  EXPECT_NE(window.ViewText(), before);
  EXPECT_TRUE(window.handEdited);
  EXPECT_EQ(window.panels[2]->text(), S("Модифициран"));

  // The order of the replacements matters: the typed "x" is removed first, because the inserted
  // element has an "x" of its own in ObjectTypeIdx, which a later removal would destroy.
  window.SetViewText(window.ViewText()
                         .replace(S("x"), QString())
                         .replace(S("</Print>"), S("<NewPage ObjectTypeIdx=\"5\"></NewPage></Print>")));
  // Rebuilds the list from the text in the view, after which the hand edit counts as taken over
  // and handEdited is false again.
  window.N5->trigger();
  ASSERT_EQ(window.TntListView1->topLevelItemCount(), 1);
  EXPECT_EQ(window.TntListView1->topLevelItem(0)->text(1), S("Нова страница"));
  EXPECT_FALSE(window.handEdited);
}

TEST_F(DescPrintTest, StatusBarShowsCaretAndInsertMode)
{
  TDescPrint window(nullptr, nullptr, nullptr, {}, callback(), false, QString());
  window.SetViewText(S("a\nb\n0123456789012345\n"));
  QTextCursor cursor(window.RichEdit1->document()->findBlockByNumber(2));
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 11);
  window.RichEdit1->setTextCursor(cursor);
  EXPECT_EQ(window.panels[0]->text(), S("Линия:   3   Колона:  12"));
  EXPECT_EQ(window.panels[1]->text(), S("Вмъкване"));
  QTest::keyClick(window.RichEdit1, Qt::Key_Insert);
  EXPECT_EQ(window.panels[1]->text(), S("Върху текст"));
  QTest::keyClick(window.RichEdit1, Qt::Key_Insert);
  EXPECT_EQ(window.panels[1]->text(), S("Вмъкване"));
}

TEST_F(DescPrintTest, SearchSelectsTheNextMatchOrSaysItIsNotFound)
{
  TDescPrint window(nullptr, nullptr, nullptr, {}, callback(), false, QString());
  window.SetViewText(S("one two one"));
  ASSERT_TRUE(window.SearchText(S("one"), false, false));
  EXPECT_EQ(window.RichEdit1->textCursor().selectionStart(), 0);
  // The first match is still selected, so the search goes on behind it and finds the word at 8.
  // With both flags false, "ONE" matches "one".
  ASSERT_TRUE(window.SearchText(S("ONE"), false, false));
  EXPECT_EQ(window.RichEdit1->textCursor().selectionStart(), 8);

  // The message about the missing text waits for an answer, so one is queued first. A failed
  // search leaves the earlier selection where it was.
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(window.SearchText(S("xyz"), false, false));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{S("\"xyz\" не е намерен")});
  EXPECT_EQ(window.RichEdit1->textCursor().selectionStart(), 8);
}

TEST_F(DescPrintTest, HighlightColoursTheViewWithoutMarkingItModified)
{
  TDescPrint window(nullptr, nullptr, nullptr, {}, callback(), false, QString());
  window.Open(S("<Print><TextBox ObjectTypeIdx=\"1\">F.Sum.F</TextBox></Print>"));
  EXPECT_FALSE(window.modified);
  window.NHighlight->setChecked(true);
  EXPECT_FALSE(window.modified);
  // The view puts the opening tags of Print and TextBox on blocks 0 and 1, so the text, indented
  // by two tabs, is block 2.
  const QTextBlock block = window.RichEdit1->document()->findBlockByNumber(2);
  ASSERT_EQ(block.text(), S("\t\tF.Sum.F"));
  const QTextCursor at(window.RichEdit1->document());
  QTextCursor cursor(block);
  // Three steps pass both tabs and the first "F". charFormat() describes the character before the
  // cursor, so this reads the colour of the code's first letter.
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(128, 0, 0));
}

TEST_F(DescPrintTest, StoreHandsTheRebuiltTextAndRowsMirrorTheList)
{
  TDescPrint window(nullptr, nullptr, nullptr, {}, callback(), false, QString());
  window.Open(S("<Print><!--Начало--><TextBox ObjectTypeIdx=\"1\" ObjectName=\"Т\">a</TextBox></Print>"));
  // A comment counts as an element too and takes a row, with its text as the name.
  ASSERT_EQ(window.TntListView1->topLevelItemCount(), 2);
  EXPECT_EQ(window.TntListView1->topLevelItem(0)->text(0), S("Начало"));
  EXPECT_EQ(window.TntListView1->topLevelItem(1)->text(1), S("Блоков текст"));
  EXPECT_EQ(window.windowTitle(), S("Описание на бланка"));
  window.SetViewText(window.ViewText());
  // click() does nothing on a disabled button, so the one stored text also shows that the button
  // was enabled at this point. A successful store disables it again.
  window.BitBtn1->click();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_FALSE(window.modified);
  EXPECT_FALSE(window.BitBtn1->isEnabled());
  // The layout is part of the check: a comment stands without indentation, an element after one
  // tab and its text after two.
  EXPECT_TRUE(stored.first().contains(S("\n<!--Начало-->\n\t<TextBox ObjectTypeIdx=\"1\" ObjectName=\"Т\">\n\t\ta\n\t</TextBox>\n")));
}

} // namespace DescPrintTest

namespace DescPrintTest {

// With HARVANE_SAMPLE_DESIGNER_DIR set, a picture of the window is left there
// as designer.png.
TEST_F(DescPrintTest, TheShownWindowListsTheElementsBesideTheirText)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TDescPrint window(nullptr, nullptr, nullptr, {}, callback(), false, QString());
  window.Open(S("<Print FontName=\"Arial\" FontSize=\"10\"><!--Заглавие--><TextBox ObjectTypeIdx=\"1\" "
                "ObjectName=\"Адрес\" BeginX=\"10\" EndX=\"190\" Align=\"center\">F.Town.F &amp; F.Count.F</TextBox>"
                "<UserTable ObjectTypeIdx=\"11\" ObjectName=\"Сбор\" TableName=\"Т\" ModelTable=\"М\"><Spravka "
                "Name=\"Р\"><Filter OperationIdx=\"4\" DisplayName=\"Ф\">F.Qty.F &lt; 5</Filter></Spravka></UserTable>"
                "<NewPage ObjectTypeIdx=\"5\"/></Print>"));
  window.resize(1020, 700);
  window.show();
  QApplication::processEvents();
  // Only direct children of Print get a row: the comment, the text box, the user table and the new
  // page. The nested Spravka and Filter stay inside the user table's text.
  ASSERT_EQ(window.TntListView1->topLevelItemCount(), 4);
  EXPECT_EQ(window.TntListView1->topLevelItem(1)->text(0), S("Адрес"));
  EXPECT_EQ(window.TntListView1->topLevelItem(2)->text(1), S("Дефиниция на таблица"));
  // The view shows XML source, so the "<" of the filter stays written as an entity.
  EXPECT_TRUE(window.ViewText().contains(S("\t\t\tF.Qty.F &lt; 5\n")));
  const QString folder = qEnvironmentVariable("HARVANE_SAMPLE_DESIGNER_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/designer.png")));
  }
  window.close();
}

TEST(DescPrintColumns, WidthsTravelAsLinesAndABadValueStopsTheLoading)
{
  QTreeWidget list;
  list.setColumnCount(2);
  list.setColumnWidth(0, 150);
  list.setColumnWidth(1, 90);
  EXPECT_EQ(ColumnWidthLines(&list), (QStringList{S("Col0=150"), S("Col1=90")}));
  ApplyColumnWidthLines(&list, {S("Col0=120"), S("Col1=200")});
  EXPECT_EQ(list.columnWidth(0), 120);
  EXPECT_EQ(list.columnWidth(1), 200);
  // The bad value is in the first line, so the valid Col1=50 after it is not reached and both
  // columns keep their widths.
  ApplyColumnWidthLines(&list, {S("Col0=x"), S("Col1=50")});
  EXPECT_EQ(list.columnWidth(0), 120);
  EXPECT_EQ(list.columnWidth(1), 200);
  // Fewer lines than columns are accepted; a column without a line keeps its width.
  ApplyColumnWidthLines(&list, {S("Col0=80")});
  EXPECT_EQ(list.columnWidth(0), 80);
  EXPECT_EQ(list.columnWidth(1), 200);
}

} // namespace DescPrintTest

namespace DescPrintTest {

TEST_F(DescPrintTest, TypingWithHighlightColoursTheStretchBeforeTheCaret)
{
  TDescPrint window(nullptr, nullptr, nullptr, {}, callback(), false, QString());
  window.SetViewText(S("ab"));
  window.N6->setChecked(true);
  window.NHighlight->setChecked(true);
  window.RichEdit1->moveCursor(QTextCursor::End);
  QTest::keyClicks(window.RichEdit1, S("<x"));
  QTest::keyClicks(window.RichEdit1, S(" "));
  // Colouring while typing may change only formats: the view must hold "ab", "<x" and the space
  // exactly as entered.
  EXPECT_EQ(window.ViewText(), S("ab<x "));
  QTextCursor cursor(window.RichEdit1->document());
  cursor.setPosition(4); // the format of the character before: "x" inside the tag
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
  EXPECT_TRUE(window.handEdited);
}

} // namespace DescPrintTest
