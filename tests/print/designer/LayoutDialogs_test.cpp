/*
 * Drives the print designer's layout dialogs (position chooser, image, shape, blob/file operation,
 * fixed table) as a user would, then checks captions, enabled controls and the XML they write. The
 * fixture gives each test a fresh designer with two bookmarks and clears the scripted answers
 * afterwards. A modal dialog blocks its caller, so its script goes to ModalDriver::onNextModal
 * before the call that opens it, and the script's last click closes it. Dialogs opened with show()
 * are worked directly, and the text from SaveToXML is parsed back or compared whole.
 */
#include "AddParamsU.h"
#include "DSetChFieldsU.h"
#include "ElementDialogsTest.h"
#include "ExportFuncWrappers.h"
#include "FakeDesignerContext.h"
#include "FrFixTableU.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "PrintBlobFileOperationU.h"
#include "PrintFixTableU.h"
#include "PrintImageAtrU.h"
#include "PrintInWordsU.h"
#include "PrintPositionArtU.h"
#include "PrintRootAtrU.h"
#include "PrintShapeAtrU.h"
#include "QorDBGrid.h"
#include "QorListView.h"
#include "QorTranslatePanel.h"
#include "QorXmlNode.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace LayoutDialogsTest {

using TemplateFunctionDialogsTest::items;
using TemplateFunctionDialogsTest::texts;

// Decodes as UTF-8 because the captions are Cyrillic; the source must stay saved and compiled as
// UTF-8 or the comparisons fail.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Order matters: tests use the positions as numbers, so kind 4 is PageHeader and kind 0 is Header,
// and the combo boxes are compared with the whole list.
const QStringList kPrintKinds{S("Header"), S("Footer"), S("Data"), S("OnNewPage"), S("PageHeader"), S("PageFooter")};
const QString kCopiesHint = S("Пример: 1,3,5  При празно участва във всяко копие");

// Checks presence only: further texts in the dialog and their order do not matter. The match is on
// the whole string, so the spaces in " Позиция " count. A missing caption is reported by name and
// the loop goes on to the next.
void expectCaptions(QWidget* dialog, std::initializer_list<const char*> captions)
{
  const QStringList shown = texts(dialog);
  for (const char* caption : captions)
    EXPECT_TRUE(shown.contains(S(caption))) << caption;
}

// Returns the ticked rows from top to bottom, whatever order they were ticked in. Rows that are
// unticked or partially ticked are left out.
QStringList checkedItems(QListWidget* list)
{
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked)
      out << list->item(i)->text();
  return out;
}

// The root of an element text.
std::unique_ptr<QorXmlNode> rootOf(const QString& text)
{
  // ASSERT_NE returns without a value and so needs a void function; here a failed parse is
  // recorded together with the text, and null goes back to the caller, who owns the tree.
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text);
  EXPECT_NE(root, nullptr) << text.toStdString();
  return root;
}

// Common ground for the dialog tests: googletest builds a new object for each test, so changes to
// the designer's fields or data do not carry over.
class LayoutDialogs : public ::testing::Test {
protected:
  void SetUp() override
  {
    // These two bookmarks are the names that follow "Текуща позиция" in kNames; the image test
    // expects the dialog to list exactly those three.
    designer.descriptionText = S("<Root><BookMark NameBookMark=\"Горе\"/><BookMark NameBookMark=\"Долу\"/></Root>");
    ElementDialogsTest::PrepareDesigner(designer);
  }
  // The answers are reached without an instance and so outlive a test; clearing them keeps a
  // leftover answer from replying to a question in the next one.
  void TearDown() override { ScriptedAnswers::clear(); }
  FakeDesignerContext designer;
};

// Rows of the chooser's list: 0 is the current position, 1 is Горе, 2 is Долу. The scripts tick
// rows by these numbers.
const QStringList kNames{S("Текуща позиция"), S("Горе"), S("Долу")};

// The expression is taken apart into a function and its names, the function is changed, and the
// result is built again. Name, copies and kind are passed as variables that ChoosePosition
// overwrites on confirmation.
TEST_F(LayoutDialogs, PositionChooserReadsTheExpressionGeneratesAndReturnsTheChoice)
{
  // Named so that it lives until the end of the test; an unnamed temporary would be destroyed on
  // this same line.
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  QString name = S("Към дъното");
  QString copies = S("1,2");
  int kind = 4;
  QStringList shownChecked;
  // Starts at a value the checks below reject, as does the flag that follows, so a script that
  // never ran makes the test fail.
  int shownItem = -1;
  bool addEnabledAtOnce = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    // The cast is unchecked, so the next modal dialog to open must be of this class.
    auto* d = static_cast<TPrintPositionArt*>(w);
    EXPECT_EQ(d->windowTitle(), S("Избор на позиция"));
    expectCaptions(d, {"Име", "Участва при печат в копия", "Вид", " Функции ", "Генериране на позиция", "Позиция",
                       "Промени", "Отказ"});
    EXPECT_EQ(items(d->cbPrintKind), kPrintKinds);
    EXPECT_EQ(d->EditCopies->toolTip(), kCopiesHint);
    EXPECT_EQ(d->TntEdit1->text(), S("Към дъното"));
    EXPECT_EQ(d->cbPrintKind->currentIndex(), 4);
    // What the dialog read from the expression has to be saved before SetItemIndex(3) below
    // replaces it.
    shownItem = d->ItemIndex();
    shownChecked = checkedItems(d->ListView1);
    addEnabledAtOnce = d->BitBtn1->isEnabled();
    // Function 5 was read from GETMINBOOKMARK_BOTTOM; choosing 3 while Горе and Долу stay ticked
    // makes BitBtn3 generate GETMAXBOOKMARK_BOTTOM(Горе;Долу). The choice must come before that
    // click, and the click before BitBtn1 confirms.
    d->SetItemIndex(3);
    d->BitBtn3->click();
    d->EditCopies->setText(S("3"));
    d->cbPrintKind->setCurrentIndex(0);
    // An emptied name is not returned empty: the caller gets "Преминаване на позиция" in its
    // place.
    d->TntEdit1->clear();
    d->BitBtn1->click();
  });
  // Blocks until the script has closed the dialog, so the captured values are complete when the
  // checks below run.
  const QString expression =
      ChoosePosition(name, copies, kind, S("GETMINBOOKMARK_BOTTOM(Горе;Долу)"), kNames, S("Промени"));
  EXPECT_EQ(shownItem, 5);
  EXPECT_EQ(shownChecked, (QStringList{S("Горе"), S("Долу")}));
  EXPECT_TRUE(addEnabledAtOnce) << "an expression handed in enables the confirming button";
  EXPECT_EQ(expression, S("GETMAXBOOKMARK_BOTTOM(Горе;Долу)"));
  EXPECT_EQ(name, S("Преминаване на позиция"));
  EXPECT_EQ(copies, S("3"));
  EXPECT_EQ(kind, 0);
}

// No expression is passed, so nothing is preselected, and the caption argument is left out, which
// shows "Добави" on the confirming button.
TEST_F(LayoutDialogs, PositionChooserCancelledChangesNothingAndStartsDisabled)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // The name the designer gives a new element leaves the button disabled.
  QString name = S("Преминаване на позиция");
  QString copies;
  int kind = 2;
  // Starts as true because the check expects false; the script has to have run for it to pass.
  bool addEnabled = true;
  QString generated;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* d = static_cast<TPrintPositionArt*>(w);
    addEnabled = d->BitBtn1->isEnabled();
    EXPECT_EQ(d->BitBtn1->text(), S("Добави"));
    // "Заглавие" without "(" reads as a name; nothing checked generates ().
    EXPECT_TRUE(checkedItems(d->ListView1).isEmpty());
    // Function 1 is BOOKMARK_BOTTOM, which takes one name here. Долу is ticked before Горе on
    // purpose: if the order of ticking counted, the result would be BOOKMARK_BOTTOM(Долу).
    d->SetItemIndex(1);
    d->ListView1->item(2)->setCheckState(Qt::Checked);
    d->ListView1->item(1)->setCheckState(Qt::Checked);
    d->BitBtn3->click();
    // Read before the cancelling click, because after it the call returns and the dialog can no
    // longer be reached from the test.
    generated = d->Edit1->text();
    d->BitBtn2->click();
  });
  // An empty result is how a cancelled choice shows itself, even though an expression had been
  // generated inside the dialog.
  EXPECT_EQ(ChoosePosition(name, copies, kind, QString(), kNames), QString());
  EXPECT_FALSE(addEnabled);
  EXPECT_EQ(generated, S("BOOKMARK_BOTTOM(Горе)")) << "the first checked name in list order";
  EXPECT_EQ(name, S("Преминаване на позиция"));
  EXPECT_EQ(kind, 2);
}

TEST_F(LayoutDialogs, ImageShowsItsControlsAndWritesTheBottomKind)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintImageAtr dialog(designer);
  // isVisible() is false for a child of a hidden window, so the check on Edit2 says something only
  // once the dialog is shown.
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), S("Картинка"));
  expectCaptions(&dialog, {"Име", "Вид отпечатване", "Участва при печат в копия", " Позиция ", "Ляво", "Дясно",
                           "Горе", "Долу", "Височина", "Файл", "Поле от таблицата", "Файл от номеклатура Файлове",
                           " Разположение ", "Разпъната", "Разпъната пропорционално", "Хоризонтално подравняване",
                           "Вертикално подравняване", "Добави", "Отказ"});
  EXPECT_EQ(items(dialog.ComboBox2), kPrintKinds);
  EXPECT_EQ(items(dialog.cbVert), (QStringList{S("Център"), S("Горе"), S("Долу")}));
  EXPECT_EQ(dialog.TntEdit1->text(), S("Картинка"));
  EXPECT_TRUE(dialog.rbHeight->isChecked());
  EXPECT_TRUE(dialog.RadioButton1->isChecked());
  EXPECT_FALSE(dialog.Edit2->isVisible());
  EXPECT_TRUE(dialog.eNomFile->isReadOnly());
  // The list comes from the fixture's bookmarks, with the current position put first.
  EXPECT_EQ(dialog.PositionNames, kNames);
  // The alignments count only for the proportional stretch.
  EXPECT_FALSE(dialog.cbHor->isEnabled());
  dialog.rbStretchProp->click();
  EXPECT_TRUE(dialog.cbHor->isEnabled());
  EXPECT_TRUE(dialog.lblVert->isEnabled());
  dialog.rbStretch->click();
  EXPECT_FALSE(dialog.cbVert->isEnabled());

  // The next lines feed the writer awkward input. The emptied name is written as "Картинка", "abc"
  // is neither a number nor a position and becomes 0, and the decimal comma in 150,5 becomes a
  // point.
  dialog.TntEdit1->clear();
  dialog.S_X_Left->setText(S("abc"));
  dialog.S_X_Right->setText(S("150,5"));
  dialog.S_Y_Bottom->setText(S("30"));
  // Tip records which of the two radio buttons is on: 1 for rbBottom, 0 for rbHeight, as the last
  // check of this test shows.
  dialog.rbBottom->setChecked(true);
  std::unique_ptr<QorXmlNode> root = rootOf(dialog.SaveToXML());
  EXPECT_EQ(root->attribute(S("Tip")), S("1"));
  EXPECT_EQ(root->attribute(S("ObjectName")), S("Картинка"));
  EXPECT_EQ(root->attribute(S("BeginX")), S("0"));
  EXPECT_EQ(root->attribute(S("EndX")), S("150.5"));
  EXPECT_EQ(root->attribute(S("EndY")), S("30"));
  QStringList order;
  for (const auto& attribute : root->attributes())
    order << attribute.first;
  // The order of attributes is part of the written text. The loading test below compares a whole
  // element as one string, so moving an attribute breaks that as well.
  EXPECT_EQ(order, (QStringList{S("ObjectTypeIdx"), S("ObjectName"), S("BeginX"), S("EndX"), S("BeginY"), S("EndY"),
                                S("ScaleType"), S("HorType"), S("VertType"), S("Tip"), S("ShowInCopies"),
                                S("PrintKind"), S("PrintFrom"), S("FileName"), S("FieldName"), S("FieldType"),
                                S("NomFileID")}));
  dialog.rbHeight->setChecked(true);
  EXPECT_EQ(rootOf(dialog.SaveToXML())->attribute(S("Tip")), S("0"));
}

TEST_F(LayoutDialogs, ImageLoadsEveryValueAndKeepsTheStoredFile)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintImageAtr dialog(designer);
  // The values differ from what a new dialog shows, so a value that was not loaded is noticed. The
  // space inside the element and the closing line break belong to the expected output, because the
  // string is compared whole after saving.
  const QString text = S("<Image ObjectTypeIdx=\"6\" ObjectName=\"Лого\" BeginX=\"12.5\" EndX=\"40\" "
                         "BeginY=\"BOOKMARK_BOTTOM(Горе)\" EndY=\"25\" ScaleType=\"1\" HorType=\"2\" VertType=\"1\" "
                         "Tip=\"1\" ShowInCopies=\"2\" PrintKind=\"Footer\" PrintFrom=\"2\" FileName=\"a.jpg\" "
                         "FieldName=\"Pic\" FieldType=\"T\" NomFileID=\"77\"> </Image>\r\n");
  dialog.LoadFromXML(text);
  EXPECT_EQ(dialog.S_X_Left->text(), S("12.5"));
  // A position expression is kept as typed, unlike "abc", which the writer turns into 0.
  EXPECT_EQ(dialog.S_Y_Top->text(), S("BOOKMARK_BOTTOM(Горе)"));
  EXPECT_TRUE(dialog.rbBottom->isChecked());
  // PrintFrom counts from 0: the stored 2 picks RadioButton3, while a new dialog starts on
  // RadioButton1.
  EXPECT_TRUE(dialog.RadioButton3->isChecked());
  EXPECT_TRUE(dialog.rbStretchProp->isChecked());
  EXPECT_EQ(dialog.cbHor->currentIndex(), 2);
  EXPECT_EQ(dialog.ComboBox2->currentText(), S("Footer"));
  // Without the files module the stored ID is kept and written unchanged.
  EXPECT_EQ(dialog.SaveToXML(), text);
  // An element with another root name is ignored as a whole, so its ObjectName does not replace
  // "Лого".
  dialog.LoadFromXML(S("<Shape ObjectName=\"Друго\"/>"));
  EXPECT_EQ(dialog.TntEdit1->text(), S("Лого"));
}

TEST_F(LayoutDialogs, ImageButtonsTakeAPositionAFieldAndAPicture)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // The fields are added while the data set is closed, and it is opened again afterwards with the
  // new structure.
  designer.master.close();
  designer.master.addField(S("Pic"), FieldType::Graphic)->setDisplayLabel(S("Снимка"));
  designer.master.addField(S("Doc"), FieldType::Blob)->setDisplayLabel(S("Документ"));
  designer.master.addField(S("Note"), FieldType::Memo)->setDisplayLabel(S("Бележка"));
  designer.master.open();
  TPrintImageAtr dialog(designer);
  dialog.show();
  // No data set: the field button does nothing.
  dialog.SpeedButton4->click();
  EXPECT_EQ(dialog.Edit1->text(), QString());

  dialog.FieldDataSet = &designer.master;
  // Collects the rows offered. Graphic and Blob fields are expected, while the Memo field
  // "Бележка" must be missing.
  QStringList listed;
  ModalDriver::onNextModal([&listed](QWidget* w) {
    auto* chooser = static_cast<TDSetChFields*>(w);
    EXPECT_EQ(chooser->btnAdd->text(), S("Избор"));
    for (int i = 0; i < chooser->ListViewCh->topLevelItemCount(); ++i)
      listed << chooser->ListViewCh->topLevelItem(i)->text(0);
    // setSelected(true) can add to a selection that is already there, so it is cleared first to
    // leave row 1 as the single choice.
    chooser->ListViewCh->clearSelection();
    chooser->ListViewCh->topLevelItem(1)->setSelected(true);
    chooser->btnAdd->click();
  });
  dialog.SpeedButton4->click();
  EXPECT_EQ(listed, (QStringList{S("Снимка"), S("Документ")}));
  // The chooser shows the display label "Документ", but the field's name "Doc" is what goes into
  // the dialog.
  EXPECT_EQ(dialog.Edit1->text(), S("Doc"));

  // No function is picked here, so the generated BOOKMARK_TOP comes from the chooser's own
  // starting choice.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* chooser = static_cast<TPrintPositionArt*>(w);
    chooser->ListView1->item(1)->setCheckState(Qt::Checked);
    chooser->BitBtn3->click();
    chooser->BitBtn1->click();
  });
  dialog.SpeedButton2->click();
  EXPECT_EQ(dialog.S_Y_Top->text(), S("BOOKMARK_TOP(Горе)"));
  // A script serves one opening, so the second chooser needs its own.
  ModalDriver::onNextModal([](QWidget* w) { static_cast<TPrintPositionArt*>(w)->BitBtn2->click(); });
  dialog.SpeedButton3->click();
  EXPECT_EQ(dialog.S_Y_Bottom->text(), S("0")) << "a cancelled choice leaves the coordinate";

  // Stands in for the system file dialog. The first click passes an empty path and gets a file;
  // the second passes that file and gets an empty string, which means cancelled.
  dialog.AskPictureFile = [](QWidget*, const QString& current) {
    return current.isEmpty() ? S("/data/лого.bmp") : QString();
  };
  dialog.SpeedButton1->click();
  EXPECT_EQ(dialog.eFileName->text(), S("/data/лого.bmp"));
  dialog.SpeedButton1->click();
  EXPECT_EQ(dialog.eFileName->text(), S("/data/лого.bmp")) << "cancelled: the path stays";
  EXPECT_EQ(TPrintImageAtr::PictureFilters().constFirst(), S("All Formats (*.jpg *.jpeg *.bmp)"));
}

// Enter in a typed name of the designer's dialogs presses their confirming
// button, never a colour, a font, a file or a chooser; Enter on a button
// tabbed to presses that button.
TEST_F(LayoutDialogs, EnterPressesOnlyTheConfirmingButton)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintShapeAtr shape(designer);
  TPrintRootAtr root;
  root.cbTypeBlank->setCurrentIndex(2); // the groups with the file and path choosers
  TAddParams params;
  params.LoadFromXML(QString());
  // Pairs each dialog with the text that identifies its confirming button. The pointers refer to
  // the local dialogs above, which outlive the loop.
  const struct {
    QDialog* dialog;
    QString accept;
  } cases[] = {
      {&shape, QStringLiteral("btnAdd")},
      {&root, QStringLiteral("Добави")},
      {&params, QStringLiteral("btnOK")},
  };
  for (const auto& c : cases) {
    c.dialog->show();
    QList<QWidget*> typed;
    // findChild returns the first line edit it meets, and the visibility test needs the dialog
    // shown already. If that edit is hidden or read-only, the list stays empty and no typed field
    // is passed on.
    if (auto* edit = c.dialog->findChild<QLineEdit*>(); edit && edit->isVisible() && !edit->isReadOnly())
      typed << edit;
    ModalDriver::expectEnterRule(*c.dialog, c.accept, typed);
    // Hidden again so that the next dialog is tried with no other one open.
    c.dialog->hide();
  }
}

// Goes from the untouched dialog through the shape kinds, the pen width and the colours. The steps
// build on each other: the width 12 typed midway is still expected in the XML at the end.
TEST_F(LayoutDialogs, ShapeNewConfirmedUnchangedAndItsControls)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintShapeAtr dialog(designer);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), S("Форма"));
  expectCaptions(&dialog, {"Име", "Вид отпечатване", "Участва при печат в копия", " Вид форма за печат ", "Линия",
                           "Правоъгълник", "Закръглен правоъгълник", "Елипса", " Позиция ", "Ляво", "Дясно", "Горе",
                           "Долу", "Височина", "Закръгляне-Х", "Закръгляне-Y", " Настройки на линия ", "Дебелина",
                           "Цвят на линия", "Стил", "Метод", " Настройки на фон ", "Цвят на фон", "Пример", "Добави",
                           "Отказ"});
  // value(4) gives an empty string if the list is too short, so the check fails in the normal way
  // and does not stop the program.
  EXPECT_EQ(items(dialog.ComboBox3).value(4), S("Copy"));
  EXPECT_EQ(dialog.ComboBox3->count(), 16);
  EXPECT_EQ(items(dialog.ComboBox4).value(4), S("Диагонал \\"));
  EXPECT_FALSE(dialog.gbBrush->isEnabled());
  EXPECT_FALSE(dialog.R_X->isEnabled());
  // A new shape confirmed without changes must write the same text as a default element. This has
  // to come before the clicks below, which change the values.
  EXPECT_EQ(dialog.SaveToXML(), TShapeElement().ToXML());

  // Kinds: rounding for the rounded rectangle, background for closed shapes.
  dialog.ShapeKinds->button(2)->click();
  EXPECT_TRUE(dialog.R_X->isEnabled());
  EXPECT_TRUE(dialog.gbBrush->isEnabled());
  // A closed shape is drawn 60 high in the preview; further down, a line takes its height from the
  // pen.
  EXPECT_EQ(dialog.Shape1->height(), 60);
  dialog.ShapeKinds->button(3)->click();
  EXPECT_FALSE(dialog.lblRoundY->isEnabled());
  EXPECT_TRUE(dialog.ComboBox4->isEnabled());

  // The width takes typed digits only; a line is as high as its pen.
  dialog.ShapeKinds->button(0)->click();
  // Changing the text from code does not pass through the key handling, so clear() works although
  // typed Backspace is refused below. From "a1-b2" the letters and the minus are dropped, which
  // leaves 12.
  dialog.Edit4->clear();
  QTest::keyClicks(dialog.Edit4, S("a1-b2"));
  EXPECT_EQ(dialog.Edit4->text(), S("12"));
  // Backspace is not accepted as a key either, so the text keeps both digits.
  QTest::keyClick(dialog.Edit4, Qt::Key_Backspace);
  EXPECT_EQ(dialog.Edit4->text(), S("12"));
  EXPECT_EQ(dialog.Shape1->PenWidth, 12);
  EXPECT_EQ(dialog.Shape1->height(), 12);

  // One stub serves both colour buttons by looking at the current colour: the pen starts black and
  // gets 128 blue, the background is not black and gets 128 green.
  dialog.AskColor = [](QWidget*, TColor& color) {
    color = color == clBlack ? RGBColor(0, 0, 128) : RGBColor(0, 128, 0);
    return true;
  };
  dialog.BitBtn3->click();
  // Switches from line to rectangle first, because the background button is disabled for a line.
  dialog.ShapeKinds->button(1)->click();
  dialog.BitBtn4->click();
  // The list index is the pen mode itself: 14 reaches the preview, is written as Mode 14 and maps
  // to XOR drawing.
  dialog.ComboBox3->setCurrentIndex(14);
  EXPECT_EQ(dialog.Shape1->PenMode, 14);
  EXPECT_EQ(TShapePreview::CompositionOfPenMode(14), QPainter::RasterOp_SourceXorDestination);
  const std::unique_ptr<QorXmlNode> root = rootOf(dialog.SaveToXML());
  const QorXmlNode* pen = root->firstChildElement(S("PenMode"));
  // Stops the test here if the element is missing, since the next lines dereference the pointer.
  ASSERT_NE(pen, nullptr);
  // Colours are written as one decimal number with red in the lowest byte and blue in the highest:
  // 128 * 65536 = 8388608 for the blue pen, and 128 * 256 = 32768 for the green background.
  EXPECT_EQ(pen->attribute(S("Color")), S("8388608"));
  EXPECT_EQ(pen->attribute(S("Width")), S("12"));
  EXPECT_EQ(pen->attribute(S("Mode")), S("14"));
  EXPECT_EQ(root->firstChildElement(S("BrushMode"))->attribute(S("Color")), S("32768"));
}

TEST_F(LayoutDialogs, ShapeLoadsKindsAndFallsBackOnBadPenValues)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintShapeAtr dialog(designer);
  // Set to the opposite first, so that finding rbBottom checked later proves that the loading
  // changed it.
  dialog.rbHeight->setChecked(true);
  // Each bad value has its own fallback: Mode 20 lies beyond the 16 modes and gives Copy, Style 9
  // gives the solid line, Width -3 gives 1, and the unknown shape Circle gives a line. PrintKind
  // is matched without regard to case, so "pageheader" finds PageHeader.
  dialog.LoadFromXML(S("<Shape PrintKind=\"pageheader\" ShapeStyle=\"Circle\"><PenMode Mode=\"20\" Style=\"9\" "
                       "Width=\"-3\"/></Shape>"));
  EXPECT_EQ(dialog.ComboBox3->currentText(), S("Copy"));
  EXPECT_EQ(dialog.ComboBox1->currentText(), S("Непрекъсната"));
  EXPECT_EQ(dialog.Edit4->text(), S("1"));
  EXPECT_EQ(dialog.ShapeKinds->checkedButton()->text(), S("Линия"));
  EXPECT_FALSE(dialog.gbBrush->isEnabled());
  EXPECT_FALSE(dialog.BitBtn4->isEnabled());
  EXPECT_EQ(dialog.ComboBox2->currentText(), S("PageHeader"));
  EXPECT_TRUE(dialog.rbBottom->isChecked()) << "a shape without Tip loads as Долу";

  // Loads over the values of the first element in the same dialog: Tip 0 switches back to the
  // height, and a closed shape enables the background group again.
  dialog.LoadFromXML(S("<Shape ShapeStyle=\"Ellipse\" Tip=\"0\" ObjectName=\"Кръг\"/>"));
  EXPECT_EQ(dialog.ShapeKinds->checkedButton()->text(), S("Елипса"));
  EXPECT_TRUE(dialog.gbBrush->isEnabled());
  EXPECT_TRUE(dialog.rbHeight->isChecked());
  dialog.LoadFromXML(S("<Image ObjectName=\"Картина\"/>"));
  EXPECT_EQ(dialog.TntEdit1->text(), S("Кръг")) << "another root leaves the values";
}

// Source type 0 is a table field and 1 is a file. The type decides which operations are listed,
// whether the source can be typed and which button stands beside it; the chosen operation then
// decides which settings are enabled.
TEST_F(LayoutDialogs, BlobOperationFollowsTheSourceTypeAndWritesDisabledValues)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintBlobFileOperation dialog(designer);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), S("Операция с поле(blob)/файл"));
  expectCaptions(&dialog, {"Име", "Тип източник на данни", "Поле източник на данни", "Операция", "Път до файл",
                           "Участва при печат в копия", "Вид", " Допълнителни настройки ", "Фиксирани път и име",
                           "Съобщение за успешна операция", "Текст за успешна операция:",
                           "Предупреждение при съществуващ файл", "Подтискане на грешка при неуспешна операция",
                           "Запитване при изпълнение на операция", "Текст на запитване:",
                           "Изпълнение на външна команда", "Външна команда:", "Добави", "Отказ"});
  EXPECT_EQ(dialog.EditName->text(), S("Операция с поле(blob)/файл"));
  EXPECT_TRUE(dialog.chbFixedPath->isChecked());
  EXPECT_TRUE(dialog.chbDontShowError->isChecked());
  // For a field the source is picked with the button, so the edit is read-only and has no menu;
  // with a file as source it can be typed in and gets its own menu.
  EXPECT_TRUE(dialog.EditSource->isReadOnly());
  EXPECT_TRUE(dialog.btnChoiceField->isVisible());
  EXPECT_FALSE(dialog.btnOpenSource->isVisible());
  EXPECT_EQ(dialog.EditSource->contextMenuPolicy(), Qt::NoContextMenu);
  QStringList destMenu;
  // The menu is found as a child of the edit that it belongs to.
  for (QAction* a : dialog.EditDest->findChild<QMenu*>()->actions())
    destMenu << a->text();
  EXPECT_EQ(destMenu, (QStringList{S("Полета"), S("Параметри"), S("Променливи"), S("Обработка на низове")}));

  // A field name means nothing as a file path, so changing the source type must empty the edit.
  dialog.EditSource->setText(S("Doc"));
  dialog.cbSourceType->setCurrentIndex(1);
  EXPECT_EQ(dialog.EditSource->text(), QString());
  EXPECT_EQ(dialog.lblSource->text(), S("Файл източник на данни"));
  // A file offers six operations and a field four, so an operation number has meaning only
  // together with its source type.
  EXPECT_EQ(dialog.cbOperation->count(), 6);
  EXPECT_EQ(dialog.cbOperation->currentText(), S("Копиране"));
  EXPECT_FALSE(dialog.EditSource->isReadOnly());
  EXPECT_TRUE(dialog.btnOpenSource->isVisible());
  EXPECT_EQ(dialog.EditSource->contextMenuPolicy(), Qt::CustomContextMenu);

  dialog.cbOperation->setCurrentIndex(5); // Преместване
  EXPECT_TRUE(dialog.EditDest->isEnabled());
  EXPECT_FALSE(dialog.btnOpenDest->isEnabled());

  // The settings are filled in while they are still enabled. Deleting then disables them, and the
  // saved element must carry them all the same.
  dialog.EditDest->setText(S("/archive/x.pdf"));
  dialog.chbMessageOnSuccess->setChecked(true);
  dialog.EditMessageOnSuccess->setText(S("Готово"));
  dialog.chbWarnOnExistingFile->setChecked(true);
  // This box starts checked, so unchecking it lets the later check tell a written value from the
  // starting one.
  dialog.chbFixedPath->setChecked(false);
  EXPECT_TRUE(dialog.EditMessageOnSuccess->isEnabled());
  dialog.cbOperation->setCurrentIndex(4); // Изтриване
  // The element type is spelled out because the list mixes several widget classes, from which the
  // compiler could not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{dialog.EditDest, dialog.lblDest, dialog.btnOpenDest,
                                                    dialog.chbFixedPath, dialog.chbMessageOnSuccess,
                                                    dialog.EditMessageOnSuccess, dialog.chbWarnOnExistingFile})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // The text is read back through the element class, so the checks look at values and do not
  // depend on attribute names.
  TBlobFileOperationElement written;
  ASSERT_TRUE(written.LoadFromXML(dialog.SaveToXML()));
  EXPECT_EQ(written.operationType, 4);
  EXPECT_EQ(written.destLocation, S("/archive/x.pdf"));
  EXPECT_FALSE(written.fixedPath);
  EXPECT_TRUE(written.messageOnSuccess);
  EXPECT_EQ(written.messageOnSuccessText, S("Готово"));
  EXPECT_TRUE(written.warnOnExistingFile);

  // The external command depends on its own check box alone and can still be switched on while
  // deleting is selected.
  EXPECT_FALSE(dialog.EditExecuteExtCommand->isEnabled());
  dialog.chbExecuteExtCommand->click();
  EXPECT_TRUE(dialog.EditExecuteExtCommand->isEnabled());
  EXPECT_TRUE(dialog.lblExecuteExtCommand->isEnabled());

  // Back to a field: the list shrinks to four, so operation 4 no longer exists and "Запис във
  // файл" becomes current, which enables the fixed path again.
  dialog.cbSourceType->setCurrentIndex(0);
  EXPECT_EQ(dialog.cbOperation->count(), 4);
  EXPECT_EQ(dialog.cbOperation->currentText(), S("Запис във файл"));
  EXPECT_TRUE(dialog.chbFixedPath->isEnabled());
}

TEST_F(LayoutDialogs, BlobOperationLoadsAnElementAndItsButtons)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  designer.master.close();
  designer.master.addField(S("Doc"), FieldType::Blob)->setDisplayLabel(S("Документ"));
  designer.master.addField(S("Note"), FieldType::Memo)->setDisplayLabel(S("Бележка"));
  designer.master.open();
  TPrintBlobFileOperation dialog(designer);
  // The element is filled in code and turned to text, loaded, and saved again; both texts must be
  // equal.
  TBlobFileOperationElement e;
  e.objectName = S("Копие");
  e.sourceType = 1;
  e.sourceLocation = S("/in/a.pdf");
  // Operation 5 exists only in the six-entry list for files, so it can be shown only if the source
  // type of 1 is taken into account on loading.
  e.operationType = 5;
  e.destLocation = S("/out/a.pdf");
  e.askOnExecute = true;
  e.askOnExecuteText = S("Да се премести ли?");
  e.printKind = 0;
  dialog.LoadFromXML(e.ToXML());
  EXPECT_EQ(dialog.EditSource->text(), S("/in/a.pdf"));
  EXPECT_EQ(dialog.cbOperation->currentText(), S("Преместване"));
  EXPECT_TRUE(dialog.EditAskOnExecute->isEnabled());
  EXPECT_FALSE(dialog.btnOpenDest->isEnabled());
  // Compared before the buttons are tried, since these change the source.
  EXPECT_EQ(dialog.SaveToXML(), e.ToXML());

  // Returns the path it was given with an ending added, which proves that the dialog passes the
  // current path on.
  dialog.AskFileName = [](QWidget*, const QString& current) { return current + S(".bak"); };
  dialog.btnOpenSource->click();
  EXPECT_EQ(dialog.EditSource->text(), S("/in/a.pdf.bak"));

  // Brings back the button for choosing a field, which is hidden while the source is a file.
  dialog.cbSourceType->setCurrentIndex(0);
  QStringList listed;
  ModalDriver::onNextModal([&listed](QWidget* w) {
    auto* chooser = static_cast<TDSetChFields*>(w);
    EXPECT_EQ(chooser->windowTitle(), S("Избор на поле"));
    for (int i = 0; i < chooser->ListViewCh->topLevelItemCount(); ++i)
      listed << chooser->ListViewCh->topLevelItem(i)->text(0);
    chooser->ListViewCh->topLevelItem(0)->setSelected(true);
    chooser->btnAdd->click();
  });
  dialog.btnChoiceField->click();
  EXPECT_EQ(listed, QStringList{S("Документ")});
  EXPECT_EQ(dialog.EditSource->text(), S("Doc"));
}

// Adds helpers for the tests of the fixed table. They are static and take the dialog as a
// parameter, so one test can use them on several dialogs.
class FixTableDialog : public LayoutDialogs {
protected:
  // A table of two columns and two rows; the first cell current.
  static void newTable(TPrintFixTable& dialog)
  {
    // The columns become fields f1 and f2 of a data set and the rows its records. The first record
    // together with column 0 makes f1 of the first row the current cell, which is where
    // InsertIntoCell and the menu's functions write.
    dialog.Frame->Editor.NewTable(2, 2);
    dialog.Frame->Editor.Data.first();
    dialog.Frame->Grid->SetSelectedColumn(0);
  }
  // Finds the "Функции" submenu by its caption and returns its first entry. The result is null if
  // the submenu is not there or is empty.
  static QAction* inWords(TPrintFixTable& dialog)
  {
    for (QAction* a : dialog.PopupMenu->actions())
      if (a->text() == S("Функции"))
        return a->menu()->actions().value(0);
    return nullptr;
  }
  // Reads the field from the current record, so the data set must stand on the wanted row before
  // the call.
  static QString cell(TPrintFixTable& dialog, const char* field)
  {
    return dialog.Frame->Editor.Data.fieldByName(S(field))->asString();
  }
};

TEST_F(FixTableDialog, NewTableConfirmedWithoutANameAndItsMenu)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintFixTable dialog(designer);
  EXPECT_EQ(dialog.windowTitle(), S("Добавяне на фиксирана таблица"));
  // The second constructor argument selects editing, which shows in the window title.
  EXPECT_EQ(TPrintFixTable(designer, true).windowTitle(), S("Редакция на Фиксирана таблица"));
  EXPECT_EQ(dialog.QorTranslatePanel1->Caption(), S("превод"));
  EXPECT_EQ(dialog.QorTranslatePanel1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
  QStringList menu;
  for (QAction* a : dialog.PopupMenu->actions())
    menu << a->text();
  EXPECT_EQ(menu, (QStringList{S("Полета"), S("Параметри"), S("Променливи"), S("Функции"), S("Обработка на низове")}));
  // The entry's parent is the submenu itself, which gives access to the number of functions in it.
  EXPECT_EQ(qobject_cast<QMenu*>(inWords(dialog)->parent())->actions().size(), 6);
  EXPECT_EQ(dialog.Frame->Grid->PopupMenu, dialog.PopupMenu);

  newTable(dialog);
  // The change is deliberately not posted: the confirming button has to store a cell still being
  // edited, or the Data check below finds no "F.Sum.F".
  dialog.Frame->Editor.Data.edit();
  dialog.Frame->Editor.Data.fieldByName(S("f1"))->setAsString(S("F.Sum.F"));
  dialog.editObjectName->clear();
  ModalDriver::onNextModal([](QWidget* w) {
    auto* d = static_cast<TPrintFixTable*>(w);
    expectCaptions(d, {"Име", "Добави", "Отказ"});
    d->btnAdd->click();
  });
  // The text is filled in on acceptance, so there is nothing to parse if this fails.
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  const std::unique_ptr<QorXmlNode> root = rootOf(dialog.ElementXML);
  EXPECT_EQ(root->name(), S("FixTable"));
  EXPECT_EQ(root->attribute(S("ObjectTypeIdx")), S("15"));
  EXPECT_EQ(root->attribute(S("ObjectName")), S("Фиксирана таблица"));
  EXPECT_NE(root->firstChildElement(S("Structure")), nullptr);
  ASSERT_NE(root->firstChildElement(S("Data")), nullptr);
  EXPECT_EQ(root->firstChildElement(S("Data"))->childElements().value(0)->attribute(S("f1")), S("F.Sum.F"));

  // What was written loads back, name and cells.
  TPrintFixTable again(designer, true);
  // The element is given a new name before loading, so the name check cannot pass on the default
  // "Фиксирана таблица".
  again.LoadFromXML(FixTableElementText(dialog.ElementXML, S("Таблица А")));
  EXPECT_EQ(again.editObjectName->text(), S("Таблица А"));
  // Moves to the first row, because cell() reads whichever record is current.
  again.Frame->Editor.Data.first();
  EXPECT_EQ(cell(again, "f1"), S("F.Sum.F"));
}

// Without an open editor the function replaces the cell; with one, it replaces the selected text
// and takes its starting values from there.
TEST_F(FixTableDialog, InWordsReplacesTheCellOrTheEditorsSelection)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintFixTable dialog(designer);
  newTable(dialog);
  dialog.show();
  ModalDriver::onNextModal([](QWidget* w) {
    auto* words = static_cast<TPrintInWords*>(w);
    EXPECT_EQ(words->Edit1->text(), QString()) << "no editor open: the dialog opens empty";
    words->Edit1->setText(S("F.Sum.F"));
    words->Edit2->setText(S("лв и"));
    words->Edit3->setText(S("ст"));
    words->btnAdd->click();
  });
  inWords(dialog)->trigger();
  // The space in "лв и" is written as #lsp inside the call, which gives 'лв#lspи'.
  const QString call = S("InWords(F.Sum.F,'лв#lspи','ст',0,0,0)");
  EXPECT_EQ(cell(dialog, "f1"), call);

  // Ends the editing left over from the insertion before the cell is given a new text.
  dialog.Frame->Editor.Data.checkBrowseMode();
  dialog.Frame->Editor.Data.edit();
  // Text is put on both sides of the call, so that replacing more than the selection would be
  // noticed.
  dialog.Frame->Editor.Data.fieldByName(S("f1"))->setAsString(S("Сума: ") + call + S(" ."));
  dialog.Frame->Editor.Data.post();
  dialog.Frame->Grid->SetSelectedColumn(0);
  dialog.Frame->Grid->ShowEditor();
  QLineEdit* editor = dialog.Frame->Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  // "Сума: " has 6 characters, so the call begins at position 6 and the selection covers it
  // exactly.
  editor->setSelection(6, static_cast<int>(call.size()));
  QString preset;
  ModalDriver::onNextModal([&preset](QWidget* w) {
    auto* words = static_cast<TPrintInWords*>(w);
    // Saved before it is overwritten; it shows what the dialog took from the selected call.
    preset = words->Edit2->text();
    words->Edit2->setText(S("евро"));
    words->btnAdd->click();
  });
  inWords(dialog)->trigger();
  EXPECT_EQ(preset, S("лв#lspи")) << "the call's parts as they stand";
  // Changing the second part alone must leave the amount and 'ст' as they were read from the
  // selection.
  EXPECT_EQ(editor->text(), S("Сума: InWords(F.Sum.F,'евро','ст',0,0,0) ."));
  EXPECT_EQ(cell(dialog, "f1"), editor->text());
}

// Plays through the possible answers to the question about saving: Cancel keeps the dialog open,
// No closes it and drops the result, Yes closes it as accepted.
TEST_F(FixTableDialog, ClosingAModifiedTableAsksAndCancelKeepsTheChanges)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintFixTable dialog(designer);
  newTable(dialog);
  bool stayedOpen = false;
  QString kept;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* d = static_cast<TPrintFixTable*>(w);
    EXPECT_FALSE(d->Frame->Modified()) << "showing clears the flag";
    // The change is made inside the script because showing the dialog clears the modified flag;
    // made earlier, it would not lead to a question.
    d->InsertIntoCell(S("P.Year.P"));
    d->Frame->Editor.Data.post();
    // The answer has to be waiting before the click, because the question comes up during it.
    ScriptedAnswers::push(mrCancel);
    d->btnCancel->click();
    stayedOpen = d->isVisible();
    // Read between the two clicks, while the dialog is still open after Cancel.
    kept = d->Frame->Editor.Data.fieldByName(S("f1"))->asString();
    ScriptedAnswers::push(mrNo);
    d->btnCancel->click();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(kept, S("P.Year.P"));
  // One entry for each question asked: the same text twice, for the Cancel and the No.
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{S("Желаете ли да запишете направените промени?"),
                         S("Желаете ли да запишете направените промени?")}));
  EXPECT_TRUE(dialog.ElementXML.isEmpty());

  // Yes closes as "Добави"; an unmodified table closes without a question.
  ScriptedAnswers::clear();
  ModalDriver::onNextModal([](QWidget* w) {
    auto* d = static_cast<TPrintFixTable*>(w);
    d->InsertIntoCell(S("X"));
    ScriptedAnswers::push(mrYes);
    // Calls reject() directly, the way Escape closes a dialog, to show that the question does not
    // depend on the cancel button.
    d->reject();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(dialog.ElementXML.contains(S("f1=\"X\"")));
  TPrintFixTable unchanged(designer);
  // Creating the table before the dialog is shown does not count as a change, since showing clears
  // the flag.
  newTable(unchanged);
  ScriptedAnswers::clear();
  ModalDriver::onNextModal([](QWidget* w) { static_cast<TPrintFixTable*>(w)->btnCancel->click(); });
  EXPECT_EQ(unchanged.exec(), QDialog::Rejected);
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
}

TEST_F(FixTableDialog, TranslationShowsTheCellAndAReadOnlyTranslatedCopy)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrintFixTable dialog(designer);
  EXPECT_EQ(dialog.TranslatedCellText(), QString()) << "no table";
  newTable(dialog);
  dialog.InsertIntoCell(S("F.Sum.F"));
  dialog.Frame->Editor.Data.post();
  // "Сума" is the readable name that takes the place of the code F.Sum.F in the translated text.
  EXPECT_TRUE(dialog.TranslatedCellText().contains(S("Сума"))) << dialog.TranslatedCellText().toStdString();

  // The display function is shared by the whole program, so the old one is kept. It is put back
  // right after the click, because the replacement refers to local variables of this test.
  const TCommonNomFallback saved = CommonNomFallback();
  TCommonNomFallback fallback = saved;
  QString caption;
  QString shown;
  // Takes the place of the window that would show the translated table, and records its caption
  // and first cell.
  fallback.Show = [&](const QString& c, DataSet* ds) {
    caption = c;
    ds->first();
    shown = ds->fieldByName(S("f1"))->asString();
  };
  SetCommonNomFallback(fallback);
  QStringList texts;
  QObject::connect(dialog.QorTranslatePanel1, &TQorTranslatePanel::showTranslatedText,
                   [&texts](const QString& t) { texts << t; });
  dialog.QorTranslatePanel1->Click();
  SetCommonNomFallback(saved);
  EXPECT_EQ(caption, S("Превод"));
  EXPECT_TRUE(shown.contains(S("Сума")));
  // Together with the check above this shows that the copy holds translated text and not the
  // stored code.
  EXPECT_NE(shown, S("F.Sum.F"));
  EXPECT_TRUE(texts.isEmpty()) << "the click ends after the copy";
  EXPECT_EQ(cell(dialog, "f1"), S("F.Sum.F")) << "the table itself keeps its codes";
}

} // namespace LayoutDialogsTest
