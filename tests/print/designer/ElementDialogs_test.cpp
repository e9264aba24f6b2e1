/*
 * Drives the print designer's element dialogs through their widgets and checks the captions they
 * show and the XML they save and load. Each test builds its dialogs on the fixture's fake
 * designer, which supplies the region, the root font and the user variables already defined. A
 * step that opens a modal window blocks until that window closes, so the callback that fills in
 * and closes it is queued with ModalDriver::onNextModal before the click, trigger or exec. Results
 * are read after the call returns, from the widgets, from ElementXML or from values the callback
 * captured.
 */
#include "DescriptionCodes.h"
#include "DesignerChoosers.h"
#include "ElementDialogsTest.h"
#include "ElementFontDialog.h"
#include "FakeDesignerContext.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "PrintAddUserPAtrU.h"
#include "PrintData.h"
#include "PrintInWordsU.h"
#include "PrintNewPageAtrU.h"
#include "PrintTextBoxAtrU.h"
#include "PrintUserParamAtrU.h"
#include "QorTranslatePanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>

namespace ElementDialogsTest {

using TemplateFunctionDialogsTest::items;
using TemplateFunctionDialogsTest::texts;

// Decodes the literal as UTF-8 whatever the locale, which the Cyrillic captions need to compare
// equal.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Separators come out as "-", so comparing the whole list also checks where the groups of the menu
// begin. Submenus are listed by their caption only, not opened up.
QStringList captions(QMenu* menu)
{
  QStringList out;
  for (QAction* a : menu->actions())
    out << (a->isSeparator() ? S("-") : a->text());
  return out;
}

// Stops at the first action with the caption. The result is null when there is no such action, and
// also when the action found carries no menu.
QMenu* submenu(QMenu* menu, const QString& caption)
{
  for (QAction* a : menu->actions())
    if (a->text() == caption)
      return a->menu();
  return nullptr;
}

// Looks at one menu level only, so an item of a submenu is found by passing the result of
// submenu(). Callers assert that the result is not null before they trigger it.
QAction* item(QMenu* menu, const QString& caption)
{
  for (QAction* a : menu->actions())
    if (a->text() == caption)
      return a;
  return nullptr;
}

// The order is part of the check: the tests choose a kind by its index in this list, so index 1 is
// Footer and index 2 is Data, the kind of a new element.
const QStringList kPrintKinds{S("Header"), S("Footer"), S("Data"), S("OnNewPage"), S("PageHeader"), S("PageFooter")};
// The part of the menu that the text box and the user variable dialogs have in common. The text
// box adds its font and style items after it.
const QStringList kTextMenu{S("Полета"), S("Параметри"), S("Променливи"), S("Функции"), S("Обработка на низове")};
const QStringList kFunctions{S("Словом"),
                             S("Текст по шаблон"),
                             S("Форматиране на дата"),
                             S("Трансформация на кирилица в латиница"),
                             S("Транслиране на XML чрез XSL"),
                             S("Достъпни работни места")};

// The right edge is measured from the right side of the page: on a portrait page 210 mm wide a
// margin of 12 ends the region at 198. Those are the BeginX and EndX that a new text box saves, so
// changing a margin here changes the expected XML of the tests.
void PrepareDesigner(FakeDesignerContext& designer)
{
  designer.defLeft = 12;
  designer.defRight = 12;
  designer.orientation = TDesignerOrientation::Portrait;
  designer.rootFont = QFont(S("Courier New"), 10);
  designer.master.addField(S("Sum"), FieldType::Float)->setDisplayLabel(S("Сума"));
  designer.master.open();
  designer.params.open();
}

// A new fixture is made for each test, so a root font or description text set in one test does not
// reach the next. The designer is a member and the dialogs are locals of the test body, so it
// outlives the dialogs that were built on it.
class ElementDialogs : public ::testing::Test {
protected:
  void SetUp() override { PrepareDesigner(designer); }
  // Selects count characters from start in the memo.
  static void select(QPlainTextEdit* memo, int start, int count)
  {
    // textCursor() returns a copy, so the selection takes effect only when the cursor is set back.
    // The first setPosition moves anchor and caret together and the second moves the caret alone,
    // which leaves the caret at the end of the selection. A count of 0 just places the caret.
    QTextCursor c = memo->textCursor();
    c.setPosition(start);
    c.setPosition(start + count, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
  }
  FakeDesignerContext designer;
};

TEST_F(ElementDialogs, TextBoxShowsItsCaptionsListsAndMenu)
{
  // Declared before the dialog and therefore destroyed after it, so it is in place for the
  // dialog's whole life.
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintTextBoxAtr dialog(designer);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), S("Блоков текст"));
  // The captions are gathered once and looked up one by one. Their order is not checked and
  // further captions do not fail the test, while the streamed caption names the one that is
  // missing.
  const QStringList shown = texts(&dialog);
  for (const char* caption :
       {"Име", "Започва от", "Завършва на", "Отместване", "Височина", "Подравняване", "Вид",
        "Участва при печат в копия", "Трансформация на текст", "Отместване на символи",
        "Нова линия след съдържанието (Редактор)", "Премахва специални символи (с код < 32) между думите", "WordWrap",
        "Избор на шрифт", "Добави", "Отказ"})
    EXPECT_TRUE(shown.contains(S(caption))) << caption;
  EXPECT_EQ(items(dialog.cbAlign), (QStringList{S("Left"), S("Right"), S("Center"), S("Block")}));
  EXPECT_EQ(items(dialog.cbPrintKind), kPrintKinds);
  EXPECT_EQ(items(dialog.cbTextTransformType), (QStringList{S("Без трансформация"), S("Кирилица в латиница")}));
  EXPECT_EQ(dialog.editShowInCopies->toolTip(), S("Пример: 1,3,5  При празно участва във всяко копие"));
  EXPECT_EQ(dialog.pnlTranslate->Caption(), S("превод"));
  // Two separators set the font command apart from the style switches. The menu is compared as a
  // whole list, so an item added to the dialog has to be added here at its place.
  const QStringList styles{S("-"), S("Команда за шрифт"), S("-"), S("Bold"), S("Italic"), S("Underline")};
  EXPECT_EQ(captions(dialog.PopupMenu), kTextMenu + styles);
  EXPECT_EQ(captions(submenu(dialog.PopupMenu, S("Функции"))), kFunctions);
  EXPECT_FALSE(submenu(dialog.PopupMenu, S("Променливи"))->actions().isEmpty());
  EXPECT_EQ(dialog.NBold->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
  EXPECT_EQ(dialog.NItalic->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
  EXPECT_EQ(dialog.NUnderline->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
  // The font button shows its caption in the element font.
  EXPECT_EQ(dialog.btnFont->font().family(), S("Courier New"));
  EXPECT_EQ(dialog.btnFont->font().pointSize(), 10);

  // Wrapping at the widget's width leaves nothing to scroll sideways, hence the horizontal bar is
  // expected to be off as well.
  dialog.chbWordWrap->setChecked(true);
  EXPECT_EQ(dialog.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(dialog.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ElementDialogs, TextBoxSavesUnchangedAndLoadsBackWhatItSaved)
{
  TPrintTextBoxAtr dialog(designer);
  // The font and colour are set outright, so the expected text depends on nothing else. FontColor
  // -16777208 is clWindowText written as a signed number: -16777216 + 8.
  dialog.SetElementFont(designer.RootFont(), clWindowText);
  dialog.SaveToXML();
  EXPECT_EQ(dialog.ElementXML,
            S("<TextBox ObjectTypeIdx=\"1\" ObjectName=\"Блоков текст\" BeginX=\"12\" EndX=\"198\" "
              "FirstRowDisplaceX=\"0\" MaxHeight=\"0\" Align=\"Left\" PrintKind=\"Data\" FontName=\"Courier New\" "
              "FontSize=\"10\" FontColor=\"-16777208\" TextTransformType=\"0\" CharSpacing=\"False\" "
              "CharSpacingValue=\"0\" NewLineInTheEnd=\"True\" RemoveSpecChars=\"True\">\r\n\r\n</TextBox>\r\n"));

  // Five lines, three of them empty. Each of the four line breaks is stored as " #np ", so breaks
  // that follow one another leave two blanks between their codes, and an empty first line makes
  // the content begin with a code.
  dialog.Memo->setPlainText(S("\nИме:\n\n\nF.Name.F"));
  dialog.editName->setText(S("Адрес"));
  dialog.cbPrintKind->setCurrentIndex(1);
  dialog.SaveToXML();
  EXPECT_NE(dialog.ElementXML.indexOf(S("\r\n #np Име: #np  #np  #np F.Name.F\r\n")), -1);
  TPrintTextBoxAtr copy(designer);
  copy.LoadFromXML(dialog.ElementXML);
  EXPECT_EQ(copy.Memo->toPlainText(), S("\nИме:\n\n\nF.Name.F"));
  // Saving the copy again compares all attributes at once. The changed name and the kind Footer
  // differ from the defaults, so a load that dropped either of them would show up here.
  copy.SaveToXML();
  EXPECT_EQ(copy.ElementXML, dialog.ElementXML);

  // Another element leaves everything as it was.
  copy.LoadFromXML(S("<Tabs ObjectName=\"x\"/>"));
  EXPECT_EQ(copy.Memo->toPlainText(), S("\nИме:\n\n\nF.Name.F"));
  EXPECT_EQ(copy.editName->text(), S("Адрес"));
}

TEST_F(ElementDialogs, EditedTextBoxTakesTheRootFontAndAnyAlignCaseAndTheEngineLoadsIt)
{
  // The texts loaded below have no font attributes, so the FontName and FontSize they are saved
  // with come from this root font. It differs from the fixture's font in both face and size to
  // make that visible.
  designer.rootFont = QFont(S("Liberation Serif"), 13);
  const struct {
    const char* align;
    int index;
  } cases[] = {{"center", 2}, {"RIGHT", 1}, {"Block", 3}, {"left", 0}};
  // The index is the position in the alignment list Left, Right, Center, Block. The words are
  // written in different letter cases, so "RIGHT" has to be found as 1 and "center" as 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    TPrintTextBoxAtr dialog(designer);
    dialog.LoadFromXML(S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"90\" Align=\"%1\">F.Town.F</TextBox>")
                           .arg(S(c.align)));
    EXPECT_EQ(dialog.cbAlign->currentIndex(), c.index);
    dialog.SaveToXML();
    EXPECT_NE(dialog.ElementXML.indexOf(S(" FontName=\"Liberation Serif\" FontSize=\"13\" ")), -1)
        << dialog.ElementXML.toStdString();
    // The saved element is wrapped in a Print root and given to the print engine. Only the absence
    // of an exception is checked, not what was loaded.
    TPrintData document(nullptr, nullptr, nullptr, nullptr);
    EXPECT_NO_THROW(document.LoadDescription(S("<Print>") + dialog.ElementXML + S("</Print>")))
        << dialog.ElementXML.toStdString();
  }
}

TEST_F(ElementDialogs, ChosenElementFontIsShownOnItsButtonAndWritten)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintTextBoxAtr dialog(designer);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* fonts = static_cast<TElementFontDialog*>(w);
    // No colour was set on this element, so the font dialog is expected to open with the system
    // text colour.
    EXPECT_EQ(fonts->Color(), clWindowText);
    QFont font(S("Liberation Serif"), 11);
    font.setUnderline(true);
    // Named, so the dialog's style list cannot keep a style chosen before.
    font.setStyleName(S("Regular"));
    fonts->setCurrentFont(font);
    fonts->SetColor(RGBColor(0, 128, 0));
    fonts->accept();
  });
  dialog.btnFont->click();
  EXPECT_EQ(dialog.btnFont->font().family(), S("Liberation Serif"));
  // Green 128 appears as 32768 in the XML below, because red takes the lowest byte of the number
  // and green the next one: 128 * 256 = 32768.
  EXPECT_EQ(dialog.btnFont->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
  dialog.SaveToXML();
  // The text searched for runs without a gap from FontName to TextTransformType, so underline is
  // the one style written between them.
  EXPECT_NE(dialog.ElementXML.indexOf(S(" FontName=\"Liberation Serif\" FontSize=\"11\" FontColor=\"32768\" "
                                        "Underline=\"True\" TextTransformType=")),
            -1)
      << dialog.ElementXML.toStdString();
  // Cancelled: the element font stays.
  ModalDriver::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  dialog.btnFont->click();
  EXPECT_EQ(dialog.btnFont->font().family(), S("Liberation Serif"));
}

// QFontInfo gives the face really used for a font, which may be another than the one asked for
// when that is not installed. The dialog shows that face, yet accepting it unchanged has to leave
// the requested name in the element, or opening the dialog would be enough to alter a description.
TEST_F(ElementDialogs, AFontWhoseFaceIsSubstitutedKeepsItsNameWhenTheFaceIsKept)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TElementFontDialog fonts;
  QFont font(S("Courier New"), 10);
  // Italic is set so that the checks after Choose can tell a style that was kept from one that was
  // reset.
  font.setItalic(true);
  TColor color = clWindowText;
  ModalDriver::onNextModal([](QWidget* w) {
    auto* shown = static_cast<TElementFontDialog*>(w);
    EXPECT_EQ(shown->currentFont().family(), QFontInfo(QFont(S("Courier New"))).family());
    shown->accept();
  });
  ASSERT_TRUE(fonts.Choose(font, color));
  EXPECT_EQ(font.family(), S("Courier New"));
  EXPECT_EQ(font.pointSize(), 10);
  EXPECT_FALSE(font.bold());
  EXPECT_TRUE(font.italic());
  EXPECT_EQ(color, clWindowText) << "a system colour stays when no other is picked";

  // A colour picked with the dialog's button.
  ModalDriver::onNextModal([&fonts](QWidget*) {
    // The colour button opens a second modal window on top of the first, so its callback is queued
    // from inside the first one, just before the click. Only when the colour dialog has closed
    // does the click return and the font dialog get accepted.
    ModalDriver::onNextModal(
        [](QWidget* c) {
          static_cast<QColorDialog*>(c)->setCurrentColor(QColor(255, 0, 0));
          static_cast<QDialog*>(c)->accept();
        },
        &fonts);
    fonts.btnFontColor->click();
    fonts.accept();
  });
  ASSERT_TRUE(fonts.Choose(font, color));
  EXPECT_EQ(color, clRed);
}

TEST_F(ElementDialogs, CharacterSpacingChoosesLeftAndLocksTheAlignment)
{
  TPrintTextBoxAtr dialog(designer);
  // "1" counts as true for CharSpacing and "TRUE" for StrikeOut. The stored Center gives way to
  // Left because character spacing is on.
  dialog.LoadFromXML(S("<TextBox Align=\"Center\" CharSpacing=\"1\" StrikeOut=\"TRUE\"/>"));
  EXPECT_EQ(dialog.cbAlign->currentText(), S("Left"));
  EXPECT_FALSE(dialog.cbAlign->isEnabled());
  EXPECT_TRUE(dialog.btnFont->font().strikeOut());
  // Switching the spacing off unlocks the list. Block is then chosen at index 3, so that the
  // return to index 0 can only come from switching the spacing on again.
  dialog.chbCharSpacing->setChecked(false);
  EXPECT_TRUE(dialog.cbAlign->isEnabled());
  dialog.cbAlign->setCurrentIndex(3);
  dialog.chbCharSpacing->setChecked(true);
  EXPECT_EQ(dialog.cbAlign->currentIndex(), 0);

  // Without character spacing the same Center is kept. Attribute names are matched with their
  // letter case, so Strikeout is not taken for StrikeOut.
  TPrintTextBoxAtr other(designer);
  other.LoadFromXML(S("<TextBox Align=\"Center\" Strikeout=\"TRUE\"/>"));
  EXPECT_EQ(other.cbAlign->currentText(), S("Center"));
  EXPECT_FALSE(other.btnFont->font().strikeOut());
}

TEST_F(ElementDialogs, StyleSwitchesEncloseTheSelection)
{
  TPrintTextBoxAtr dialog(designer);
  dialog.Memo->setPlainText(S("xy"));
  // An empty selection: the caret stands between x and y. The pair of codes is inserted there with
  // two blanks between them.
  select(dialog.Memo, 1, 0);
  dialog.NItalic->trigger();
  EXPECT_EQ(dialog.Memo->toPlainText(), S("xC.Italic=\"True\".C  C.Italic=\"False\".Cy"));
  // The opening code has 17 characters and one blank follows it, which makes 18, and the x before
  // them adds 1. The caret is at 19, ready for typing the italic text.
  EXPECT_EQ(dialog.Memo->textCursor().position(), 1 + 18) << "between the two blanks";
  EXPECT_FALSE(dialog.Memo->textCursor().hasSelection());

  dialog.Memo->setPlainText(S("1 ab 2"));
  select(dialog.Memo, 2, 2);
  dialog.NBold->trigger();
  EXPECT_EQ(dialog.Memo->toPlainText(), S("1 C.Bold=\"True\".C ab C.Bold=\"False\".C 2"));
  EXPECT_EQ(dialog.Memo->textCursor().selectedText(), S("ab"));
  // The text "ab" is still selected, without the blanks put around it, so the second switch
  // encloses it again and its codes end up inside the bold ones.
  dialog.NUnderline->trigger();
  EXPECT_EQ(dialog.Memo->toPlainText(),
            S("1 C.Bold=\"True\".C C.Underline=\"True\".C ab C.Underline=\"False\".C C.Bold=\"False\".C 2"));
}

TEST_F(ElementDialogs, StyleSwitchesAnswerTheirKeys)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintTextBoxAtr dialog(designer);
  dialog.show();
  dialog.activateWindow();
  // Shortcuts reach only the active window, so the test stops here if the dialog does not become
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.Memo->setFocus();
  QTest::keyClick(dialog.Memo, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(dialog.Memo->toPlainText(), S("C.Italic=\"True\".C  C.Italic=\"False\".C"));
  // Emptied so that the next shortcut is checked on its own and not inside the italic codes.
  dialog.Memo->clear();
  QTest::keyClick(dialog.Memo, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(dialog.Memo->toPlainText(), S("C.Underline=\"True\".C  C.Underline=\"False\".C"));
}

TEST_F(ElementDialogs, FontCommandGoesToTheCaretInTheChosenFont)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintTextBoxAtr dialog(designer);
  dialog.Memo->setPlainText(S("ab"));
  // Selects the "a", with the caret behind it at position 1. The font command goes in at the caret
  // and does not replace the selection, so the result is a, the command, then b.
  select(dialog.Memo, 0, 1);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* fonts = qobject_cast<TElementFontDialog*>(w);
    ASSERT_NE(fonts, nullptr);
    // The font command starts from size 8, not from the 10 points of the element's own font.
    EXPECT_EQ(fonts->currentFont().pointSize(), 8);
    // A face the font dialog lists on this machine (Arial's stand-in).
    QFont arial(S("Liberation Sans"), 14);
    arial.setBold(true);
    // Named, so the dialog's style list cannot keep a style chosen before.
    arial.setStyleName(S("Bold"));
    fonts->setCurrentFont(arial);
    fonts->SetColor(clRed);
    fonts->accept();
  });
  dialog.NFontCommand->trigger();
  // Bold is the one style set on the chosen font, so it is the only one named. Red is 255, as it
  // takes the lowest byte of the colour.
  const QString command = S("{C.FontName=\"Liberation Sans\",FontSize=\"14\",FontColor=\"255\",Bold=\"True\".C}");
  EXPECT_EQ(dialog.Memo->toPlainText(), S("a") + command + S("b")) << "the selection stays in the text";
  EXPECT_EQ(dialog.Memo->textCursor().position(), 1 + command.size());

  // Cancelled: nothing is inserted.
  ModalDriver::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  dialog.NFontCommand->trigger();
  EXPECT_EQ(dialog.Memo->toPlainText(), S("a") + command + S("b"));
}

TEST_F(ElementDialogs, InWordsCallKeepsItsBlanksCodedAndPresetsFromTheSelection)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintTextBoxAtr dialog(designer);
  dialog.Memo->setPlainText(S("Сума: "));
  // setPlainText leaves the caret at the start, and the call is to be added after the text.
  dialog.Memo->moveCursor(QTextCursor::End);
  QAction* inWords = item(submenu(dialog.PopupMenu, S("Функции")), S("Словом"));
  ASSERT_NE(inWords, nullptr);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* words = qobject_cast<TPrintInWords*>(w);
    ASSERT_NE(words, nullptr);
    words->Edit1->setText(S("F.Sum.F"));
    words->Edit2->setText(S("лв и"));
    words->Edit3->setText(S("ст"));
    words->btnAdd->click();
  });
  inWords->trigger();
  // The blank in "лв и" is stored as #lsp. The three zeros at the end stand for the options that
  // the callback left untouched.
  const QString call = S("InWords(F.Sum.F,'лв#lspи','ст',0,0,0)");
  EXPECT_EQ(dialog.Memo->toPlainText(), S("Сума: ") + call);

  // "Сума: " has 6 characters, so the selection covers exactly the call inserted before. The
  // dialog opened again has to read it back, with #lsp shown as a blank.
  select(dialog.Memo, 6, static_cast<int>(call.size()));
  QString integerText;
  ModalDriver::onNextModal([&integerText](QWidget* w) {
    integerText = static_cast<TPrintInWords*>(w)->Edit2->text();
    static_cast<TPrintInWords*>(w)->btnCancel->click();
  });
  inWords->trigger();
  EXPECT_EQ(integerText, S("лв и"));
  EXPECT_EQ(dialog.Memo->toPlainText(), S("Сума: ") + call) << "cancelled: nothing replaced";
}

TEST_F(ElementDialogs, FunctionDialogsArePresetFromTheSelection)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // The flag decode tells whether #lsp is turned back into a blank, and the first two rows differ
  // in nothing else. The CyrToLatin row passes false and still expects a blank, from a code in
  // capitals. A selection that is no call leaves the field empty.
  struct Case {
    TTemplateFunction function;
    const char* selection;
    bool decode;
    const char* edit;
    const char* preset;
  } cases[] = {
      {TTemplateFunction::InWords, "InWords(F.Sum.F,'лв#lspи','ст',2,1,0)", true, "Edit2", "лв и"},
      {TTemplateFunction::InWords, "InWords(F.Sum.F,'лв#lspи','ст',2,1,0)", false, "Edit2", "лв#lspи"},
      // A gender that is no number stops the presetting; what was set stays.
      {TTemplateFunction::InWords, "InWords(F.Sum.F,'лв','ст',x,1,0)", true, "Edit1", "F.Sum.F"},
      {TTemplateFunction::CyrToLatin, "CyrToLatin('Иван#LSPПетров')", false, "EditText", "Иван Петров"},
      {TTemplateFunction::FormatDate, "няма функция", true, "eDate", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    QString preset;
    const char* edit = c.edit;
    ModalDriver::onNextModal([&preset, edit](QWidget* w) {
      preset = w->findChild<QLineEdit*>(S(edit))->text();
      static_cast<QDialog*>(w)->reject();
    });
    // A rejected dialog returns a null string. The test asks for isNull, since an empty string
    // that is not null would pass isEmpty as well.
    EXPECT_TRUE(RunTemplateFunctionDialog(designer, nullptr, c.function, S(c.selection), c.decode).isNull());
    EXPECT_EQ(preset, S(c.preset));
  }
}

TEST_F(ElementDialogs, UserVariableItemAsksForANameAndInsertsItsCode)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // The names offered by the variable dialog come from the NewValue elements of the description:
  // the part before the equals sign, here Razlika.
  designer.descriptionText = S("<Print><NewValue>Razlika=F.A.F-F.B.F</NewValue></Print>");
  TPrintTextBoxAtr dialog(designer);
  dialog.Memo->setPlainText(S("= "));
  dialog.Memo->moveCursor(QTextCursor::End);
  QAction* userVariable = nullptr;
  // The item is found by the number in its data, not by its caption. The same number is passed to
  // GetVariableNameForMenuItem at the end of the test.
  for (QAction* a : submenu(dialog.PopupMenu, S("Променливи"))->actions())
    if (a->data().toInt() == 11)
      userVariable = a;
  ASSERT_NE(userVariable, nullptr);
  QStringList listed;
  ModalDriver::onNextModal([&listed](QWidget* w) {
    auto* add = qobject_cast<TPrintAddUserPAtr*>(w);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->windowTitle(), S("Потребителска променлива"));
    EXPECT_TRUE(texts(add).contains(S("Потребителски променливи")));
    listed = items(add->cbName);
    // A name that is not in the list is accepted too. It comes back enclosed as V.Нова.V and goes
    // in at the caret.
    add->cbName->setEditText(S("Нова"));
    add->btnAdd->click();
  });
  userVariable->trigger();
  EXPECT_EQ(listed, QStringList{S("Razlika")});
  EXPECT_EQ(dialog.Memo->toPlainText(), S("= V.Нова.V"));

  ModalDriver::onNextModal([](QWidget* w) { static_cast<TPrintAddUserPAtr*>(w)->btnCancel->click(); });
  userVariable->trigger();
  EXPECT_EQ(dialog.Memo->toPlainText(), S("= V.Нова.V"));
  EXPECT_TRUE(GetVariableNameForMenuItem(nullptr, 11).isEmpty()) << "outside an element dialog";
}

TEST_F(ElementDialogs, TranslationShowsTheReadableCodes)
{
  TPrintTextBoxAtr dialog(designer);
  dialog.Memo->setPlainText(S("Общо F.Sum.F"));
  // The dialog has to give the same result as the shared translation function. The second check
  // rules out that both return the text untouched.
  EXPECT_EQ(dialog.TranslatedText(), TranslateDescriptionCodes(designer, S("Общо F.Sum.F")));
  EXPECT_NE(dialog.TranslatedText(), S("Общо F.Sum.F"));
}

TEST_F(ElementDialogs, OkReturnsTheElementAndCancelLeavesTheHeldOneUnchanged)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintTextBoxAtr held(designer);
  held.SaveToXML();
  const QString before = held.ElementXML;
  // The designer edits a working copy and copies it back on OK only.
  for (const char* button : {"btnCancel", "btnAdd"}) {
    SCOPED_TRACE(button);
    TPrintTextBoxAtr working(designer);
    // The working dialog starts from a copy of the held state. Since the state is copied back only
    // after Accepted, a name typed before Cancel is dropped together with the working dialog.
    working.SetState(held.State());
    ModalDriver::onNextModal([button](QWidget* w) {
      w->findChild<QLineEdit*>(S("editName"))->setText(S("Нов"));
      w->findChild<QPushButton*>(S(button))->click();
    });
    if (working.exec() == QDialog::Accepted) {
      held.SetState(working.State());
      held.SaveToXML();
    }
  }
  // The expected text is the first save with nothing but the quoted name replaced, so any other
  // attribute changed by the round trip through State fails the test. replace() alters the string
  // it is called on, hence the copy.
  EXPECT_EQ(held.ElementXML, QString(before).replace(S("\"Блоков текст\""), S("\"Нов\"")));
}

TEST_F(ElementDialogs, NewPageWalk)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintNewPageAtr dialog(designer);
  dialog.SaveToXML();
  EXPECT_EQ(dialog.ElementXML,
            S("<NewPage ObjectTypeIdx=\"5\" ObjectName=\"Нова страница\" RemainderMM=\"0\" IgnorePagesList=\"\" "
              "InitCurrPage=\"False\" InitCurrPageValue=\"1\" ShowInCopies=\"\" PrintKind=\"Data\">\r\n"
              "</NewPage>\r\n"));
  QString title;
  QStringList shown;
  // Captions are collected while the dialog is open. The widgets are found by their object names,
  // so renaming one in the dialog breaks this test at run time, not when it is built.
  ModalDriver::onNextModal([&](QWidget* w) {
    title = w->windowTitle();
    shown = texts(w);
    w->findChild<QSpinBox*>(S("seInitCurrPageValue"))->setValue(3);
    w->findChild<QCheckBox*>(S("chbInitCurrPage"))->setChecked(true);
    w->findChild<QPushButton*>(S("btnAdd"))->click();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(title, S("Нова страница"));
  // Captions are compared whole, including the blanks at both ends of the group title.
  for (const char* caption : {"Име", "Вид", "Участва при печат в копия", " Условия за преминаване на нова страница ",
                              "При недостатъчна височина", "Премини при текуща страница различна от",
                              "Инициализирай новата страница с", "Добави", "Отказ"})
    EXPECT_TRUE(shown.contains(S(caption))) << caption;
  EXPECT_EQ(items(dialog.cbPrintKind), kPrintKinds);
  EXPECT_EQ(dialog.editIgnorePagesList->toolTip(), S("Страниците се отделят с запетая \"1,2,3,5\""));
  dialog.SaveToXML();
  EXPECT_NE(dialog.ElementXML.indexOf(S("InitCurrPage=\"True\" InitCurrPageValue=\"3\"")), -1);

  ModalDriver::onNextModal([](QWidget* w) { w->findChild<QPushButton*>(S("btnCancel"))->click(); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  // The spin box still holds 3 from the accepted run. Loading a text without InitCurrPageValue
  // sets it back to 1 and does not keep the old number.
  dialog.LoadFromXML(S("<NewPage InitCurrPage=\"True\"/>"));
  EXPECT_EQ(dialog.seInitCurrPageValue->value(), 1);
}

TEST_F(ElementDialogs, NewValueExpressionTakesACallInPlaceOfItsSelection)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintUserParamAtr dialog(designer);
  dialog.show();
  dialog.editValue->setText(S("a F.Name.F b"));
  dialog.editValue->setFocus();
  // Starts at 2 and takes 8 characters, which is exactly F.Name.F. The call replaces it, and the
  // blanks around it stay.
  dialog.editValue->setSelection(2, 8);
  QAction* cyrToLatin = item(submenu(dialog.PopupMenu, S("Функции")), S("Трансформация на кирилица в латиница"));
  ASSERT_NE(cyrToLatin, nullptr);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>(S("EditText"));
    EXPECT_EQ(edit->text(), QString()) << "the selection is no call";
    edit->setText(S("Иван x"));
    w->findChild<QPushButton*>(S("btnAdd"))->click();
  });
  cyrToLatin->trigger();
  EXPECT_EQ(dialog.editValue->text(), S("a CyrToLatin('Иван#lspx') b"));
}

TEST_F(ElementDialogs, NewValueWalk)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  designer.descriptionText =
      S("<Print><NewValue>Razlika=F.A.F-F.B.F</NewValue><NewValue>Dds=P.X.P*0.2</NewValue></Print>");
  TPrintUserParamAtr dialog(designer);
  EXPECT_EQ(dialog.windowTitle(), S("Потребителска променлива"));
  EXPECT_EQ(items(dialog.cbVariable), (QStringList{S("Razlika"), S("Dds")}));
  EXPECT_EQ(captions(dialog.PopupMenu), kTextMenu);
  EXPECT_EQ(captions(submenu(dialog.PopupMenu, S("Функции"))), kFunctions);
  // With neither name nor expression the content is the equals sign alone.
  EXPECT_TRUE(dialog.SaveToXML().startsWith(
      S("<NewValue ObjectTypeIdx=\"10\" ObjectName=\"Потребителска променлива\" ShowInCopies=\"\" "
        "PrintKind=\"Data\">=</NewValue>")));

  // Only the first equals sign separates: the name is what stands before it, without the blanks,
  // and the later one stays in the expression.
  dialog.LoadFromXML(S("<NewValue ObjectName=\"v\">Razlika = F.A.F=F.B.F</NewValue>"));
  EXPECT_EQ(dialog.cbVariable->Name(), S("Razlika"));
  EXPECT_EQ(dialog.editValue->text(), S("F.A.F=F.B.F"));
  EXPECT_TRUE(dialog.SaveToXML().endsWith(S(">Razlika=F.A.F=F.B.F</NewValue>")));

  // Choosing a known name brings its expression; a new name clears it.
  dialog.cbVariable->setCurrentIndex(1);
  // QComboBox emits activated only when a user picks an item, not on setCurrentIndex, so the test
  // emits it itself. Index 1 is Dds, whose expression is P.X.P*0.2.
  emit dialog.cbVariable->activated(1);
  EXPECT_EQ(dialog.editValue->text(), S("P.X.P*0.2"));
  dialog.cbVariable->lineEdit()->clear();
  // Typed as key events, the way a user enters a name. As "Nova" is not among the known names, the
  // expression of Dds has to disappear.
  QTest::keyClicks(dialog.cbVariable->lineEdit(), S("Nova"));
  EXPECT_EQ(dialog.editValue->text(), QString());
  EXPECT_EQ(dialog.cbVariable->lineEdit()->maxLength(), 20);

  // OK with an empty name warns and stays open.
  dialog.cbVariable->setEditText(QString());
  // The answer to the warning has to be waiting before OK is clicked. Clearing first makes sure
  // that the list of answered messages holds this warning alone.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  bool stayedOpen = false;
  ModalDriver::onNextModal([&stayedOpen](QWidget* w) {
    w->findChild<QPushButton*>(S("btnAdd"))->click();
    // Read between the two clicks: after the refused OK and before Cancel closes the dialog.
    stayedOpen = w->isVisible();
    w->findChild<QPushButton*>(S("btnCancel"))->click();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{S("Моля, въведете име на променливата!")});

  // The same dialog is run again with only a name filled in, and now OK closes it.
  ModalDriver::onNextModal([](QWidget* w) {
    static_cast<TPrintUserParamAtr*>(w)->cbVariable->setEditText(S("Razlika"));
    w->findChild<QPushButton*>(S("btnAdd"))->click();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

} // namespace ElementDialogsTest
