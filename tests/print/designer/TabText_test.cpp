/*
 * Exercises a tabbed-text print element on two levels: TTabsElement, which reads and writes its
 * XML, and the dialog TPrintTabTextAtr, which edits it with one TPrintTabFrame for each tab. Data
 * enters through LoadFromXML, the frame's widgets or its memValues rows, and is checked through
 * SaveToXML, the frame's Data() or the captions in lbTabs. The dialog tests take their designer
 * context from a common fixture that prepares it first. Windows and questions that would block are
 * scripted, so a handler or an answer has to be registered before the click that brings them up.
 */
#include "DescriptionCodes.h"
#include "ElementDialogsTest.h"
#include "ElementFontDialog.h"
#include "FakeDesignerContext.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "PrintInWordsU.h"
#include "PrintTabFrameU.h"
#include "PrintTabTextAtrU.h"
#include "QorDBGrid.h"
#include "QorException.h"
#include "TabsElement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

namespace TabTextTest {

using TemplateFunctionDialogsTest::items;
using TemplateFunctionDialogsTest::texts;

// The literals hold Cyrillic in UTF-8, two bytes to a letter, so they are decoded explicitly;
// reading them as Latin-1 would give two wrong characters for each letter.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

QStringList tabCaptions(QListWidget* list)
{
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    out << list->item(i)->text();
  return out;
}

// The Pos of every tab in list order, as written.
QList<int> writtenPositions(TPrintTabTextAtr& dialog)
{
  // The dialog's XML is parsed again by TTabsElement, so the positions compared are those a saved
  // description would hold, not what the spin boxes happen to show.
  TTabsElement back;
  back.LoadFromXML(dialog.SaveToXML());
  QList<int> out;
  for (const TTabData& tab : back.tabs)
    out << tab.pos;
  return out;
}

void appendValue(TPrintTabFrame* frame, const QString& text)
{
  // A row counts as stored only after post(). The appended row stays current, which is why tests
  // that need the first row call first() afterwards.
  frame->memValues->append();
  frame->memValues->fieldByName(S("Text"))->setAsString(text);
  frame->memValues->post();
}

// Google Test builds a new fixture object for each test, and SetUp prepares designer before the
// test body creates a dialog from it. The dialogs are locals of the test body, so they are
// destroyed before the designer they refer to.
class TabText : public ::testing::Test {
protected:
  void SetUp() override { ElementDialogsTest::PrepareDesigner(designer); }
  FakeDesignerContext designer;
  ModalDriver::PlatformLimitWarningsAllowed allowed;
};

TEST(TabsElement, WritesValuesWithAndWithoutTheirOwnFont)
{
  TTabsElement e;
  // The name contains both angle brackets, an ampersand and double quotes, the characters that
  // have to be escaped inside the attribute.
  e.objectName = S("Колони <1> & \"2\"");
  TTabData tab;
  tab.pos = 12;
  tab.width = 186;
  // TTabValue is filled by position: text, font name, size, colour, then bold, italic, underline
  // and strikeout. The first value has no font and is written as bare text, the second has Arial
  // 12 and carries its font attributes, and the third is empty and becomes a self-closing element.
  tab.values << TTabValue{S("F.Name.F"), {}, 0, {}, false, false, false, false};
  tab.values << TTabValue{S("a<b"), S("Arial"), 12, S("255"), true, false, false, true};
  tab.values << TTabValue{};
  e.tabs << tab;
  const QString xml = e.ToXML();
  // The whole string is compared, so the order and spelling of the attributes are fixed too: the
  // element writes StrikeOut, a value writes Strikeout.
  EXPECT_EQ(xml, S("<Tabs ObjectTypeIdx=\"2\" ObjectName=\"Колони &lt;1&gt; &amp; &quot;2&quot;\" PrintKind=\"Data\" "
                   "FontName=\"Courier New\" FontSize=\"10\" FontColor=\"0\" Bold=\"False\" Italic=\"False\" "
                   "Underline=\"False\" StrikeOut=\"False\" UserLineHeight=\"False\" UserLineHeightValue=\"\">"
                   "<Tab Pos=\"12\" Width=\"186\" PosEditor=\"1\" WidthEditor=\"1\" Align=\"Left\" "
                   "TextTransformType=\"0\"><values>F.Name.F</values><values FontName=\"Arial\" FontSize=\"12\" "
                   "FontColor=\"255\" Bold=\"True\" Italic=\"False\" Underline=\"False\" Strikeout=\"True\">a&lt;b"
                   "</values><values/></Tab></Tabs>"));
  TTabsElement back;
  ASSERT_TRUE(back.LoadFromXML(xml));
  // Writing the loaded element again has to give the same text. The name is compared separately as
  // well, to show that its escapes were really undone on loading.
  EXPECT_EQ(back.ToXML(), xml);
  EXPECT_EQ(back.objectName, e.objectName);
}

TEST(TabsElement, LoadingReadsCaseClampsAndDefaults)
{
  TTabsElement e;
  // newTab supplies what a tab's XML leaves out: the second tab below has neither Pos nor Width
  // and gets 12 and 186 from here.
  e.newTab.pos = 12;
  e.newTab.width = 186;
  ASSERT_TRUE(e.LoadFromXML(S("<Tabs PrintKind=\"pagefooter\" StrikeOut=\"true\" FontColor=\"-16777208\">"
                              "<Tab Pos=\"2500\" Width=\"-3\" PosEditor=\"0\" Align=\"right\" ShowInCopies=\"2\"/>"
                              "<Other/><Tab Align=\"Block\" TextTransformType=\"1\"><values> x </values>"
                              "<values StrikeOut=\"True\">y</values></Tab></Tabs>")));
  // PrintKind is matched without regard to case. Counted from 0 in Header, Footer, Data,
  // OnNewPage, PageHeader, PageFooter, the last word is 5.
  EXPECT_EQ(e.printKind, 5);
  EXPECT_TRUE(e.font.strikeOut());
  // -16777208 is 0xFF000008 read as a signed 32-bit number, the system colour clWindowText, so
  // negative colours must load as they are.
  EXPECT_EQ(e.fontColor, clWindowText);
  EXPECT_EQ(e.userLineHeightValue, S("10")) << "missing";
  EXPECT_EQ(e.showInCopies, S("2")) << "a tab's copies list is the element's";
  ASSERT_EQ(e.tabs.size(), 2);
  // Out-of-range numbers are moved to the nearest bound instead of being refused: Pos 2500 becomes
  // 1000, Width -3 becomes 0 and PosEditor 0 becomes 1.
  EXPECT_EQ(e.tabs[0].pos, 1000);
  EXPECT_EQ(e.tabs[0].width, 0);
  EXPECT_EQ(e.tabs[0].posEditor, 1);
  EXPECT_EQ(e.tabs[0].align, 0) << "only the exact words choose";
  EXPECT_EQ(e.tabs[1].pos, 12);
  EXPECT_EQ(e.tabs[1].width, 186);
  // Block is the last of Left, Right, Center, Block, hence 3. Unlike PrintKind, the alignment is
  // case-sensitive, so the first tab's lower-case word fell back to 0.
  EXPECT_EQ(e.tabs[1].align, 3);
  EXPECT_EQ(e.tabs[1].textTransformType, 1);
  ASSERT_EQ(e.tabs[1].values.size(), 2);
  // Blanks around a value's text are dropped on loading.
  EXPECT_EQ(e.tabs[1].values[0].text, S("x"));
  EXPECT_FALSE(e.tabs[1].values[1].strikeout) << "a value's attribute is Strikeout";

  TTabsElement unknown;
  // An unknown kind is not turned into a default. It is remembered as -1 and written back as an
  // empty attribute, so the original word is lost on saving.
  ASSERT_TRUE(unknown.LoadFromXML(S("<Tabs PrintKind=\"Заглавие\"/>")));
  EXPECT_EQ(unknown.printKind, -1);
  EXPECT_NE(unknown.ToXML().indexOf(S(" PrintKind=\"\" ")), -1);
}

TEST(TabsElement, ConversionErrorsRaiseAndKeepTheTabsReadSoFar)
{
  for (const char* bad : {"<Tabs FontSize=\"x\"/>", "<Tabs FontColor=\"1.5\"/>"}) {
    TTabsElement e;
    EXPECT_THROW(e.LoadFromXML(S(bad)), EQorException) << bad;
  }
  for (const char* attribute : {"Pos", "Width", "PosEditor", "WidthEditor", "TextTransformType"}) {
    SCOPED_TRACE(attribute);
    TTabsElement e;
    // The bad attribute sits in the second tab, yet both tabs are in the list afterwards. A caller
    // that catches the exception is therefore left with a partly filled element, not an empty one.
    EXPECT_THROW(e.LoadFromXML(S("<Tabs><Tab Pos=\"5\"/><Tab %1=\"два\"/></Tabs>").arg(S(attribute))), EQorException);
    EXPECT_EQ(e.tabs.size(), 2);
    EXPECT_EQ(e.tabs[0].pos, 5);
  }
  TTabsElement e;
  // Two failures are told apart: well-formed XML with another root element returns false, while
  // XML that is not closed raises.
  EXPECT_FALSE(e.LoadFromXML(S("<TextBox/>")));
  EXPECT_THROW(e.LoadFromXML(S("<Tabs>")), EQorException);
}

TEST_F(TabText, NewElementWithOneUntouchedTab)
{
  TPrintTabTextAtr dialog(designer);
  dialog.SetGeneralFont(designer.RootFont(), clBlack);
  EXPECT_EQ(dialog.TabCount(), 0);
  // N1Click adds a tab and returns its frame; a new dialog starts with none.
  dialog.N1Click();
  // With no values the tab is self-closing, and Pos 12 and Width 186 are what an untouched tab
  // holds. The line height value is written empty here, while loading an element that lacks the
  // attribute shows 10.
  EXPECT_EQ(dialog.SaveToXML(),
            S("<Tabs ObjectTypeIdx=\"2\" ObjectName=\"Табулиран текст\" PrintKind=\"Data\" FontName=\"Courier New\" "
              "FontSize=\"10\" FontColor=\"0\" Bold=\"False\" Italic=\"False\" Underline=\"False\" "
              "StrikeOut=\"False\" UserLineHeight=\"False\" UserLineHeightValue=\"\"><Tab Pos=\"12\" "
              "Width=\"186\" PosEditor=\"1\" WidthEditor=\"1\" Align=\"Left\" TextTransformType=\"0\"/></Tabs>"));
  // SaveToXML also changes the dialog: an emptied name is replaced by the default one in the edit
  // itself.
  dialog.editName->clear();
  dialog.SaveToXML();
  EXPECT_EQ(dialog.editName->text(), S("Табулиран текст"));
}

TEST_F(TabText, DialogShowsItsCaptionsListsAndMenus)
{
  TPrintTabTextAtr dialog(designer);
  // The alignment list and the values menu belong to a tab's frame, so one tab must exist before
  // they can be inspected.
  TPrintTabFrame* frame = dialog.N1Click();
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), S("Табулиран текст"));
  const QStringList shown = texts(&dialog);
  for (const char* caption : {"Име", "Вид", "Участва при печат в копия", " Общи настройки на табулиран текст ",
                              "Височина на ред (мм)", "Избор на шрифт", "Списък табове", "Започва от", "Ширина",
                              "Подрваняване", "Трансформация на текст", "Редактор (символи)", "Добави", "Отказ"})
    EXPECT_TRUE(shown.contains(S(caption))) << caption;
  // The order matters as much as the words, because printKind and align are stored as indexes into
  // these lists.
  EXPECT_EQ(items(dialog.cbPrintKind),
            (QStringList{S("Header"), S("Footer"), S("Data"), S("OnNewPage"), S("PageHeader"), S("PageFooter")}));
  EXPECT_EQ(items(frame->cbAlign), (QStringList{S("Left"), S("Right"), S("Center"), S("Block")}));
  QStringList listMenu;
  for (QAction* a : dialog.PopupMenu->actions())
    listMenu << a->text();
  EXPECT_EQ(listMenu, (QStringList{S("Нов"), S("Изтриване")}));
  EXPECT_EQ(dialog.NDelete->shortcut(), QKeySequence(Qt::Key_Delete));
  QStringList valueMenu;
  // Separators are recorded as a dash, so their place is checked too. Other tests reach the
  // submenus by position, 2 for variables and 3 for functions, and a reordered menu would lead
  // them to the wrong one.
  for (QAction* a : frame->PopupMenu->actions())
    valueMenu << (a->isSeparator() ? S("-") : a->text());
  EXPECT_EQ(valueMenu, (QStringList{S("Полета"), S("Параметри"), S("Променливи"), S("Функции"),
                                    S("Обработка на низове"), S("-"), S("Шрифт по подразбиране")}));
  QStringList functions;
  for (QAction* a : frame->PopupMenu->actions().at(3)->menu()->actions())
    functions << a->text();
  EXPECT_EQ(functions, (QStringList{S("Словом"), S("Текст по шаблон"), S("Форматиране на дата"),
                                    S("Трансформация на кирилица в латиница"), S("Достъпни работни места")}));
  EXPECT_EQ(frame->grid->PopupMenu, frame->PopupMenu);
  EXPECT_EQ(frame->grid->Columns().size(), 1u);
  EXPECT_EQ(frame->memValues->fieldByName(S("Text"))->displayLabel(), S("Стойности"));
}

TEST_F(TabText, LoadingAMissingLineHeightAndAnOutOfRangePosition)
{
  TPrintTabTextAtr dialog(designer);
  // The frame shows the same bounds as the element: Pos 2500 arrives as 1000 and WidthEditor 0 as
  // 1.
  dialog.LoadFromXML(S("<Tabs><Tab Pos=\"2500\" WidthEditor=\"0\"/></Tabs>"));
  EXPECT_EQ(dialog.editLineHeight->text(), S("10"));
  ASSERT_EQ(dialog.TabCount(), 1);
  EXPECT_EQ(dialog.TabFrame(0)->sePos->value(), 1000);
  EXPECT_EQ(dialog.TabFrame(0)->seWidthEditor->value(), 1);
  EXPECT_EQ(dialog.TabFrame(0)->seWidth->value(), 186) << "the default width";

  // A bad number raises; the tabs read so far stay.
  EXPECT_THROW(dialog.LoadFromXML(S("<Tabs><Tab Pos=\"7\"/><Tab Width=\"x\"/></Tabs>")), EQorException);
  // Loading adds to the tabs already present: one from the first load and two from the text that
  // raised make three. Frame 1 is therefore the tab with Pos 7, and the tab with the bad width
  // still has its frame and caption.
  EXPECT_EQ(dialog.TabCount(), 3);
  EXPECT_EQ(dialog.TabFrame(1)->sePos->value(), 7);
  EXPECT_EQ(tabCaptions(dialog.lbTabs), (QStringList{S("Таб 1"), S("Таб 2"), S("Таб 3")}));
}

TEST_F(TabText, DeletingRenumbersAndANewTabTakesTheNextNumber)
{
  TPrintTabTextAtr dialog(designer);
  for (int pos : {10, 20, 30})
    dialog.N1Click()->sePos->setValue(pos);
  // The selection is emptied first so that exactly one tab, the one at position 20, is deleted.
  dialog.lbTabs->clearSelection();
  dialog.lbTabs->item(1)->setSelected(true);
  EXPECT_TRUE(dialog.NDelete->isEnabled());
  dialog.DeleteClick();
  EXPECT_EQ(tabCaptions(dialog.lbTabs), (QStringList{S("Таб 1"), S("Таб 2")}));
  // The captions are renumbered by place and cannot show which tab went. The written positions
  // can: 20 is missing.
  EXPECT_EQ(writtenPositions(dialog), (QList<int>{10, 30}));
  dialog.N1Click();
  EXPECT_EQ(tabCaptions(dialog.lbTabs), (QStringList{S("Таб 1"), S("Таб 2"), S("Таб 3")}));

  // With one tab left deleting is refused.
  dialog.lbTabs->selectAll();
  // What counts is how many tabs the list has before deleting, not how many would remain: three
  // selected tabs all go, a single one stays.
  dialog.DeleteClick();
  EXPECT_EQ(dialog.TabCount(), 0) << "several selected tabs may all go at once";
  dialog.N1Click();
  EXPECT_FALSE(dialog.NDelete->isEnabled());
  // The handler is called directly, past the disabled menu action, so it has to refuse by itself
  // as well.
  dialog.DeleteClick();
  EXPECT_EQ(dialog.TabCount(), 1);
}

TEST_F(TabText, MovingTabsKeepsTheirFramesAndRenumbers)
{
  TPrintTabTextAtr dialog(designer);
  for (int pos : {10, 20, 30})
    dialog.N1Click()->sePos->setValue(pos);
  // The value marks the third tab's frame, so the check below can tell that the frame itself moved
  // and not just its position number.
  appendValue(dialog.TabFrame(2), S("last"));
  dialog.lbTabs->clearSelection();
  dialog.lbTabs->item(2)->setSelected(true);
  // The argument is the row dropped on, and the selected tabs go in front of it: 10, 20, 30 with
  // 30 dropped on row 0 gives 30, 10, 20.
  dialog.MoveSelectedTabs(0);
  EXPECT_EQ(writtenPositions(dialog), (QList<int>{30, 10, 20}));
  EXPECT_EQ(dialog.TabFrame(0)->Data().values.value(0).text, S("last"));
  EXPECT_EQ(tabCaptions(dialog.lbTabs), (QStringList{S("Таб 1"), S("Таб 2"), S("Таб 3")}));

  // A drop on one of the dragged tabs changes nothing; below the last one
  // moves them to the end.
  dialog.lbTabs->item(1)->setSelected(true);
  dialog.MoveSelectedTabs(1);
  EXPECT_EQ(writtenPositions(dialog), (QList<int>{30, 10, 20}));
  // The tab moved before is still selected, so rows 0 and 1 travel together and keep their mutual
  // order: 30, 10, 20 becomes 20, 30, 10.
  dialog.MoveSelectedTabs(-1);
  EXPECT_EQ(writtenPositions(dialog), (QList<int>{20, 30, 10}));
}

TEST_F(TabText, FontsOfMarkedRowsAndTheirDefault)
{
  TPrintTabTextAtr dialog(designer);
  TPrintTabFrame* frame = dialog.N1Click();
  for (const char* text : {"a", "b", "c"})
    appendValue(frame, S(text));
  // Marking works on the current row, so the cursor has to be moved to each row first. Rows a and
  // b get marked, c does not.
  frame->memValues->first();
  frame->grid->SelectedRows()->setCurrentRowSelected(true);
  frame->memValues->next();
  frame->grid->SelectedRows()->setCurrentRowSelected(true);
  // The click on btnFont does not return until the font dialog is closed, so the handler that
  // fills and accepts it is registered beforehand.
  ModalDriver::onNextModal([](QWidget* w) {
    QFont font(S("Liberation Serif"), 12);
    font.setItalic(true);
    font.setStyleName(S("Italic"));
    auto* fonts = static_cast<TElementFontDialog*>(w);
    fonts->setCurrentFont(font);
    fonts->SetColor(clRed);
    fonts->accept();
  });
  frame->btnFont->click();
  QList<TTabValue> values = frame->Data().values;
  EXPECT_EQ(values[0].fontName, S("Liberation Serif"));
  EXPECT_EQ(values[1].fontName, S("Liberation Serif"));
  // The colour is kept as decimal text. Red occupies the lowest byte of a colour number, so clRed
  // is 255.
  EXPECT_EQ(values[1].fontColor, S("255"));
  EXPECT_TRUE(values[1].italic);
  EXPECT_EQ(values[2].fontName, QString()) << "not marked";
  EXPECT_EQ(frame->btnFont->font().family(), S("Liberation Serif"));

  // The written element: a value with a font carries it, one without none.
  const QString xml = dialog.SaveToXML();
  EXPECT_NE(xml.indexOf(S("<values FontName=\"Liberation Serif\" FontSize=\"12\" FontColor=\"255\" Bold=\"False\" "
                          "Italic=\"True\" Underline=\"False\" Strikeout=\"False\">b</values><values>c</values>")),
            -1);

  // Answers are used up in order, one for each question; clearing first keeps the list compared
  // below to the two questions asked here.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrNo);
  frame->DefaultFontClick();
  EXPECT_EQ(frame->Data().values[0].fontName, S("Liberation Serif")) << "No keeps the fonts";
  ScriptedAnswers::push(mrYes);
  frame->DefaultFontClick();
  values = frame->Data().values;
  EXPECT_EQ(values[0].fontName, QString());
  EXPECT_EQ(values[1].fontName, QString());
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{S("Сигурни ли сте, че желаете да възстановите шрифт по подразбиране?"),
                         S("Сигурни ли сте, че желаете да възстановите шрифт по подразбиране?")}));
  // Once the value's own font is gone, the button falls back to showing the general font.
  EXPECT_EQ(frame->btnFont->font().family(), dialog.GeneralFont().family());

  // Rows without a font of their own are cleared without a question.
  ScriptedAnswers::clear();
  frame->DefaultFontClick();
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
}

TEST_F(TabText, InsertingIntoATabWithoutValuesCreatesTheFirstValue)
{
  TPrintTabTextAtr dialog(designer);
  TPrintTabFrame* frame = dialog.N1Click();
  frame->InsertText(S("F.Sum.F"));
  const QList<TTabValue> values = frame->Data().values;
  ASSERT_EQ(values.size(), 1);
  EXPECT_EQ(values[0].text, S("F.Sum.F"));
}

TEST_F(TabText, GeneralFontShowsOnValuesWithoutTheirOwnAndTranslationJoinsTheValues)
{
  TPrintTabTextAtr dialog(designer);
  TPrintTabFrame* frame = dialog.N1Click();
  appendValue(frame, S("стара"));
  appendValue(frame, S("V.PageNo.V"));
  // Appending left the second row current, and the button and the edit below are meant for the
  // first.
  frame->memValues->first();
  dialog.SetGeneralFont(QFont(S("Liberation Mono"), 9), clBlack);
  EXPECT_EQ(frame->btnFont->font().family(), S("Liberation Mono"));
  EXPECT_EQ(frame->btnFont->font().pointSize(), 9);
  frame->memValues->edit();
  frame->memValues->fieldByName(S("Text"))->setAsString(S("Сума F.Sum.F"));
  // The first row is still being edited and not posted, yet the translation already uses its new
  // text in place of the old one. The values are joined with CR LF in row order.
  EXPECT_EQ(frame->TranslatedText(), TranslateDescriptionCodes(designer, S("Сума F.Sum.F\r\nV.PageNo.V")));
  EXPECT_EQ(frame->memValues->state(), DataSetState::Edit) << "the edited row is edited on";
  EXPECT_EQ(frame->memValues->recNo(), 1);
}

TEST_F(TabText, AVariableChosenInAValueMenuGoesIntoTheCurrentValue)
{
  TPrintTabTextAtr dialog(designer);
  TPrintTabFrame* frame = dialog.N1Click();
  appendValue(frame, S("a"));
  // The entries of the variables submenu carry a number in data(), and 11 marks the one that asks
  // for a variable name in a dialog.
  QMenu* variables = frame->PopupMenu->actions().at(2)->menu();
  QAction* userVariable = nullptr;
  for (QAction* a : variables->actions())
    if (a->data().toInt() == 11)
      userVariable = a;
  ASSERT_NE(userVariable, nullptr);
  ModalDriver::onNextModal([](QWidget* w) {
    w->findChild<QComboBox*>()->setEditText(S("Ставка"));
    w->findChild<QPushButton*>(S("btnAdd"))->click();
  });
  userVariable->trigger();
  // No cell editor is open, so the whole value is overwritten. With an open editor only its
  // selection is replaced, as the next test shows.
  EXPECT_EQ(frame->Data().values.value(0).text, S("V.Ставка.V")) << "the value is replaced";
}

TEST_F(TabText, FunctionCallsGoIntoTheOpenCellEditorAndArePresetFromItsSelection)
{
  TPrintTabTextAtr dialog(designer);
  TPrintTabFrame* frame = dialog.N1Click();
  const QString call = S("InWords(F.Sum.F,'лв#lspи','ст',0,0,0)");
  appendValue(frame, S("Сума: ") + call + S(" ."));
  dialog.show();
  frame->grid->SetSelectedColumn(0);
  frame->grid->ShowEditor();
  QLineEdit* editor = frame->grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  // The prefix is six characters long including its blank, so the selection starts at 6 and covers
  // exactly the call, leaving the prefix and the final dot outside.
  editor->setSelection(6, static_cast<int>(call.size()));
  QAction* inWords = frame->PopupMenu->actions().at(3)->menu()->actions().at(0);
  QString integerText;
  ModalDriver::onNextModal([&integerText](QWidget* w) {
    auto* words = static_cast<TPrintInWords*>(w);
    integerText = words->Edit2->text();
    words->Edit2->setText(S("евро"));
    words->btnAdd->click();
  });
  inWords->trigger();
  EXPECT_EQ(integerText, S("лв#lspи")) << "a value's selection is handed on unchanged";
  // Only the selected call is rebuilt; the text before and after it stays in place. The field
  // below has to match at once, without the editor being closed.
  EXPECT_EQ(editor->text(), S("Сума: InWords(F.Sum.F,'евро','ст',0,0,0) ."));
  EXPECT_EQ(frame->memValues->fieldByName(S("Text"))->asString(), editor->text());
}

TEST_F(TabText, ALongValueIsNeverCut)
{
  TPrintTabTextAtr dialog(designer);
  // Twelve characters repeated 50 times make 600. Loading trims the last blank, so 599 are
  // expected back.
  const QString text = QString(S("дълъг текст ")).repeated(50);
  dialog.LoadFromXML(S("<Tabs><Tab><values>%1</values></Tab></Tabs>").arg(text));
  TTabsElement back;
  ASSERT_TRUE(back.LoadFromXML(dialog.SaveToXML()));
  EXPECT_EQ(back.tabs.value(0).values.value(0).text, text.trimmed());
}

TEST_F(TabText, OkAndCancel)
{
  TPrintTabTextAtr dialog(designer);
  dialog.N1Click();
  // The same dialog object is run twice, so it must still work after being cancelled. The handler
  // is registered again on each pass.
  for (const char* button : {"btnCancel", "btnAdd"}) {
    SCOPED_TRACE(button);
    ModalDriver::onNextModal([button](QWidget* w) { w->findChild<QPushButton*>(S(button))->click(); });
    EXPECT_EQ(dialog.exec(), S(button) == S("btnAdd") ? QDialog::Accepted : QDialog::Rejected);
  }
}

} // namespace TabTextTest
