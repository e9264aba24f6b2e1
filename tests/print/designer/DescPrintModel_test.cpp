/*
 * Tests how a print description, an XML text with a Print root, passes through TDescPrintModel:
 * opened from text, split into a list of items, shown as formatted view text and handed to a save
 * callback. Each model test builds a model around the fixture's recorder, calls Open, then checks
 * the items, the view text or what Store and CloseQuery delivered. Questions to the user are
 * answered from a scripted queue, which has to be filled before the call that asks. The round-trip
 * tests at the end compare stored and loaded descriptions child by child, ignoring layout.
 */
#include "DescPrintModel.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace DescPrintModelTest {

// Decodes the literal as UTF-8, which the Cyrillic names and captions in these tests depend on.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Stands in for the owner that saves the description. A text is recorded before the answer is
// given, so refused saves are counted in texts as well.
struct Stored {
  QStringList texts;
  bool answer = true;
  // The lambda holds a pointer to this object, so the object has to outlive every model given the
  // callback. The answer is read at call time, which lets a test change it after the model is
  // built.
  TQorSaveCallback callback()
  {
    return [this](const QString& text) {
      texts << text;
      return answer;
    };
  }
};

// The root's children of a description, each formatted on its own: the text
// apart from layout, for comparing a stored description with the loaded one.
QStringList elementTexts(const QString& description)
{
  QString error;
  // Comments are asked for explicitly because they are part of what has to survive a round trip.
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(description.toUtf8(), &error, QorXmlNode::Comments::Keep);
  // A parse failure becomes a one-entry list with the error, so a comparison with a good
  // description fails showing the reason instead of dereferencing null.
  if (!root)
    return {S("not well-formed: ") + error};
  QStringList texts;
  for (int i = 0; i < root->childCount(); ++i) {
    const QorXmlNode& child = *root->child(i);
    // Comments are compared by their exact text, elements after formatting. Text directly under
    // the root matches neither branch and is ignored, and so are the root's own attributes, which
    // need a check of their own.
    if (child.isComment())
      texts << S("<!--") + child.text() + S("-->");
    else if (child.isElement())
      texts << FormatDescriptionText(child.toString());
  }
  return texts;
}

class DescPrintModelTest : public ::testing::Test {
protected:
  // The scripted answers are shared by all tests. Clearing them keeps an unused answer or a
  // recorded message from reaching the next test.
  void TearDown() override { ScriptedAnswers::clear(); }
  Stored stored;
};

TEST(DescriptionFormatter, OneTagPerLineWithTabsEscapedAndNeverSelfClosed)
{
  // The input covers the separate rules: the padded text is trimmed to one line two tabs deep with
  // its &lt; still escaped, the comment keeps its line break and gets no tab, the empty NewLine
  // becomes an opening and a closing line, and the user table's text is written out unescaped as
  // markup.
  const QString text = S("<Print A=\"x&amp;y\"><TextBox ObjectTypeIdx=\"1\">  a &lt; b  </TextBox>"
                         "<!--note\nline--><NewLine ObjectTypeIdx=\"4\"/>"
                         "<UserTable ObjectTypeIdx=\"11\">&lt;Spravka/&gt;</UserTable></Print>");
  EXPECT_EQ(FormatDescriptionText(text), S("<Print A=\"x&amp;y\">\n"
                                           "\t<TextBox ObjectTypeIdx=\"1\">\n"
                                           "\t\ta &lt; b\n"
                                           "\t</TextBox>\n"
                                           "<!--note\nline-->\n"
                                           "\t<NewLine ObjectTypeIdx=\"4\">\n"
                                           "\t</NewLine>\n"
                                           "\t<UserTable ObjectTypeIdx=\"11\">\n"
                                           "\t\t<Spravka/>\n"
                                           "\t</UserTable>\n"
                                           "</Print>"));
  // The inner tag is never closed, so the formatter raises instead of returning partly formatted
  // text.
  EXPECT_THROW(FormatDescriptionText(S("<Print><a></Print>")), EQorException);
}

TEST(DescElementKinds, BookMarkTypeNameKeepsItsLatinLetters)
{
  const QString name = DescElementTypeName(8);
  ASSERT_EQ(name.size(), 16);
  // Positions 5 and 7 hold Latin letters that look the same as the Cyrillic ones. Retyping the
  // name in Cyrillic would look right on screen and still fail here.
  EXPECT_EQ(name.at(5), QLatin1Char('e'));
  EXPECT_EQ(name.at(7), QLatin1Char('a'));
  EXPECT_EQ(DescElementKinds().size(), 17);
  // An index outside the known kinds gives an empty name, not an error; 40 serves as such an
  // index.
  EXPECT_TRUE(DescElementTypeName(40).isEmpty());
}

TEST_F(DescPrintModelTest, EmptyDescriptionOpensWithTheDefaultRootAndStoresItAtOnce)
{
  // The last two arguments steer the caption: the flag chooses the detail variant, and the string
  // is the XML with the blank's parameters, where empty means no name.
  TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
  model.Open(QString());
  EXPECT_TRUE(model.Items().empty());
  EXPECT_FALSE(model.modified);
  // Store calls the callback even though modified is false, so an untouched new description can
  // still be saved.
  ASSERT_TRUE(model.Store());
  ASSERT_EQ(stored.texts.size(), 1);
  const QString text = stored.texts.first();
  EXPECT_TRUE(text.startsWith(S("<Print FontName=\"Courier New\" FontSize=\"10\" PaperName=\"A4\" "
                                "Orientation=\"Portrait\" CopyType=\"0\" NumberOfCopies=\"1\" SinglyPages=\"True\"")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(S(" MarginTop=\"10\" ")));
  EXPECT_TRUE(text.contains(S(" ActionType=\"0\" ")));
  // A root without children is still written as an opening line and a closing tag, not
  // self-closed.
  EXPECT_TRUE(text.endsWith(S("TextMsg=\"\">\n</Print>"))) << text.toStdString();
  EXPECT_EQ(model.Caption(), S("Описание на бланка"));
}

TEST_F(DescPrintModelTest, CallbackAnsweringFalseKeepsTheTextModified)
{
  stored.answer = false;
  TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
  model.Open(QString());
  // Any call to SetViewText leaves the model modified. The refused Store below must not reset
  // that, or the change could be lost without a question on closing.
  model.SetViewText(model.ViewText() + S("\n"));
  EXPECT_FALSE(model.Store());
  EXPECT_TRUE(model.modified);
}

TEST_F(DescPrintModelTest, ListKeepsTypedElementsAndCommentsAndMovesTemplatesBehind)
{
  const QString description = S("<Print FontName=\"Arial\">loose text<Plain A=\"1\"/>"
                                "<!--Заглавна част\r\nвтори ред-->"
                                "<TextTemplates><T N=\"a\"/></TextTemplates>"
                                "<TextBox ObjectTypeIdx=\"1\" ObjectName=\"Адрес\">F.Sum.F &amp; x</TextBox>"
                                "<BookMark ObjectTypeIdx=\"8\" NameBookMark=\"Място\"/>"
                                "<Foo ObjectTypeIdx=\"40\"/></Print>");
  TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
  model.Open(description);
  // Seven nodes give four items: the loose text and Plain, which has no ObjectTypeIdx, are
  // dropped, and TextTemplates is kept out of the list. The comment, TextBox, BookMark and Foo
  // remain.
  ASSERT_EQ(model.Items().size(), 4u);
  // A comment is listed under its first line only; the second line stays in the view text.
  EXPECT_EQ(model.Items()[0]->name, S("Заглавна част"));
  EXPECT_EQ(model.Items()[0]->typeName, S("Коментар"));
  EXPECT_EQ(model.Items()[1]->name, S("Адрес"));
  EXPECT_EQ(model.Items()[1]->typeName, S("Блоков текст"));
  EXPECT_EQ(model.Items()[2]->name, S("Място"));
  // A kind the designer has no dialog for is listed under its tag and kept.
  EXPECT_EQ(model.Items()[3]->typeName, QString());
  EXPECT_EQ(model.Items()[3]->name, S("Foo"));
  ASSERT_TRUE(model.Items()[3]->held);
  // The element's own text keeps the self-closed form it was loaded with, while the view text
  // checked below writes the same element as an opening and closing pair.
  EXPECT_EQ(model.ElementTextAt(3), S("<Foo ObjectTypeIdx=\"40\"/>"));

  const QString text = model.ViewText();
  // Searched without a leading tab, since comments are written unindented, unlike the elements
  // below.
  const qsizetype comment = text.indexOf(S("<!--Заглавна част"));
  const qsizetype textBox = text.indexOf(S("\t<TextBox"));
  const qsizetype bookMark = text.indexOf(S("\t<BookMark"));
  const qsizetype templates = text.indexOf(S("\t<TextTemplates>"));
  // indexOf gives -1 for a missing text, which would pass the "less than" check that follows. With
  // the comment known to be found, the chain of comparisons also proves that the other three are
  // present.
  EXPECT_GE(comment, 0);
  EXPECT_LT(comment, textBox);
  EXPECT_LT(textBox, bookMark);
  // TextTemplates stood before the TextBox in the input and has to come out after the last listed
  // element.
  EXPECT_LT(bookMark, templates);
  EXPECT_TRUE(text.contains(S("\t\tF.Sum.F &amp; x\n")));
  EXPECT_TRUE(text.contains(S("\t<Foo ObjectTypeIdx=\"40\">")));
  // The last entry checks the whole text: no self-closed tag may remain anywhere in the view.
  for (const char* gone : {"loose text", "<Plain", "/>"})
    EXPECT_FALSE(text.contains(S(gone))) << gone;
  EXPECT_TRUE(text.contains(S("FontName=\"Arial\"")));
}

TEST_F(DescPrintModelTest, HandEditedTextRebuildsTheListOnRefreshOnly)
{
  TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
  model.Open(S("<Print/>"));
  const QString typed = model.ViewText().replace(S("</Print>"), S("<NewLine ObjectTypeIdx=\"4\"></NewLine></Print>"));
  // Setting the text does not set handEdited, so the refresh that follows leaves the list empty
  // although the text already holds a NewLine.
  model.SetViewText(typed);
  model.RefreshListFromText();
  EXPECT_TRUE(model.Items().empty());
  model.handEdited = true;
  // With the flag set the list is rebuilt from the view text, and the flag is reset so that the
  // next refresh does nothing until another edit.
  model.RefreshListFromText();
  ASSERT_EQ(model.Items().size(), 1u);
  EXPECT_EQ(model.Items()[0]->name, S("Нова линия"));
  EXPECT_FALSE(model.handEdited);
}

TEST_F(DescPrintModelTest, NotWellFormedDescriptionFailsTheOpen)
{
  TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
  // The error reaches the caller of Open, and the check below shows that nothing was handed to the
  // callback on the way.
  EXPECT_THROW(model.Open(S("<Print><TextBox></Print>")), EQorException);
  EXPECT_TRUE(stored.texts.isEmpty());
}

TEST_F(DescPrintModelTest, CaptionNamesTheBlankOrTheDetailVariant)
{
  TDescPrintModel named(nullptr, nullptr, {}, stored.callback(), false,
                        S("<BlankAddParams BlankName=\"Фиш\"><FieldCategories><C/></FieldCategories>"
                          "</BlankAddParams>"));
  EXPECT_EQ(named.Caption(), S("Описание на бланка \"Фиш\""));
  // The FieldCategories part comes back as compact XML together with its own tag, not just its
  // content.
  EXPECT_EQ(named.FieldCategoriesXML(), S("<FieldCategories><C/></FieldCategories>"));
  TDescPrintModel detail(nullptr, nullptr, {}, stored.callback(), true, QString());
  EXPECT_EQ(detail.Caption(), S("Описание на детайлна бланка"));

  // The parameters are parsed while the model is being constructed, so the answer to the error
  // message has to be queued before the constructor runs.
  ScriptedAnswers::push(mrOk);
  TDescPrintModel broken(nullptr, nullptr, {}, stored.callback(), false, S("<BlankAddParams"));
  // Unreadable parameters do not stop the construction: one message is shown and the caption falls
  // back to the form without a name.
  EXPECT_EQ(broken.Caption(), S("Описание на бланка"));
  ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_TRUE(ScriptedAnswers::answered().first().startsWith(
      S("Възникнала е грешка при подготовка на екран \"Описание на бланка\"")));
}

TEST_F(DescPrintModelTest, CloseAsksOnlyAfterChangesAndYesStoresTheViewText)
{
  TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
  model.Open(QString());
  // Nothing has changed since Open, so no question is asked and no scripted answer is needed.
  EXPECT_TRUE(model.CloseQuery());

  // Even setting an identical text counts as a change, which is enough to make CloseQuery ask.
  model.SetViewText(model.ViewText());
  ScriptedAnswers::push(mrCancel);
  EXPECT_FALSE(model.CloseQuery());
  // Answering No allows closing without storing but leaves the model modified, so the queries
  // below ask again.
  ScriptedAnswers::push(mrNo);
  EXPECT_TRUE(model.CloseQuery());
  EXPECT_TRUE(stored.texts.isEmpty());

  // Yes closes only if the save succeeds; a refusing callback keeps the window open and the change
  // pending.
  stored.answer = false;
  ScriptedAnswers::push(mrYes);
  EXPECT_FALSE(model.CloseQuery());
  stored.answer = true;
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(model.CloseQuery());
  // Two texts, because the refused attempt was recorded as well as the accepted one.
  ASSERT_EQ(stored.texts.size(), 2);
  EXPECT_EQ(stored.texts.last(), model.ViewText());
}

TEST_F(DescPrintModelTest, ElementsKeepTheirLoadedTextWhetherTheirClassLoadsThemOrNot)
{
  TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
  // The second TextBox has a word where FontSize expects a number, plus an additional attribute.
  // Both have to come back exactly as loaded.
  model.Open(S("<Print><TextBox ObjectTypeIdx=\"1\">a</TextBox>"
               "<TextBox ObjectTypeIdx=\"1\" FontSize=\"много\" Extra=\"1\">b</TextBox>"
               "<UserTable ObjectTypeIdx=\"11\" TableName=\"T\" Kept=\"да\"/></Print>"));
  ASSERT_EQ(model.Items().size(), 3u);
  // simplified() folds each run of line breaks and tabs into one space, so the text on its own
  // line, "a", appears as " a " between the tags.
  EXPECT_EQ(model.Items()[0]->held->ElementText().simplified(), S("<TextBox ObjectTypeIdx=\"1\"> a </TextBox>"));
  // Read from the formatted view, so its text keeps the line it stands on.
  EXPECT_EQ(model.Items()[1]->held->ElementText().simplified(),
            S("<TextBox ObjectTypeIdx=\"1\" FontSize=\"много\" Extra=\"1\"> b </TextBox>"));
  EXPECT_TRUE(model.ViewText().contains(S("\t<UserTable ObjectTypeIdx=\"11\" TableName=\"T\" Kept=\"да\">\n")));
}

TEST_F(DescPrintModelTest, UserTablesAreRegisteredAfterTheCallersTablesWhichStayUntouched)
{
  // Declared before the model because the model's table list holds a pointer to it.
  MemDataSet own;
  const TNamedTables callers{{S("Служители"), &own}};
  TDescPrintModel model(nullptr, nullptr, callers, stored.callback(), false, QString());
  model.Open(S("<Print><UserTable ObjectTypeIdx=\"11\" TableName=\"Суми\" ModelTable=\"Липсва\"/>"
               "<UserTable ObjectTypeIdx=\"11\" TableName=\"\" ModelTable=\"Липсва\"/></Print>"));
  // Of the two user tables only the one with a TableName is registered, so one own table and the
  // caller's one make two. The missing ModelTable does not prevent the registration.
  ASSERT_EQ(model.OwnTableCount(), 1);
  ASSERT_EQ(model.NamedTables().size(), 2);
  EXPECT_EQ(model.NamedTables().at(0).second, &own);
  EXPECT_EQ(model.NamedTables().at(1).first, S("Суми"));
  EXPECT_NE(model.NamedTable(S("Суми")), nullptr);
  EXPECT_EQ(callers.size(), 1);
  // Rebuilding the list replaces the element tables, never adds to them.
  model.BuildListFromText(model.ViewText());
  EXPECT_EQ(model.NamedTables().size(), 2);
  EXPECT_TRUE(model.ViewText().contains(S("TableName=\"Суми\" ModelTable=\"Липсва\"")));
  // Only the tables that came from elements are removed; the caller's entry stays with the same
  // pointer.
  model.RemoveElementTables();
  ASSERT_EQ(model.NamedTables().size(), 1);
  EXPECT_EQ(model.NamedTables().at(0).second, &own);
}

TEST_F(DescPrintModelTest, UserTableReportsComeBackAsTheyWereLoaded)
{
  // The texts inside a user table's report are escaped like any other text:
  // only the user table's own text is its report written out.
  const struct {
    const char* what;
    const char* report;
  } cases[] = {
      {"blank result",
       "<Spravka Name=\"Р\"><ResultBlanka OperationIdx=\"7\" DisplayName=\"Бланка\" Master=\"False\">"
       "&lt;Print FontName=\"Arial\"&gt;&lt;TextBox ObjectTypeIdx=\"1\"&gt;F.Town.F&lt;/TextBox&gt;&lt;/Print&gt;"
       "</ResultBlanka></Spravka>"},
      {"divide blank text",
       "<Spravka Name=\"Р\"><Divide OperationIdx=\"5\" DisplayName=\"Д\" Version=\"2\"><MasterTable/><DetailTables/>"
       "<BLANKA_TEXT TypeExit=\"BLANKAEXIT\">A &amp; B</BLANKA_TEXT></Divide></Spravka>"},
      {"version 1 filter", "<Spravka Name=\"Р\"><Filter OperationIdx=\"4\" DisplayName=\"Ф\">F.Qty.F &lt; 5</Filter></Spravka>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString description =
        S("<Print FontName=\"Arial\"><UserTable ObjectTypeIdx=\"11\" ObjectName=\"Сбор\" TableName=\"Т\" "
          "ModelTable=\"Липсва\">") +
        S(c.report) + S("</UserTable></Print>");
    // The recorder is shared by all cases, so it is emptied to make the count of one below hold
    // for each case.
    stored.texts.clear();
    TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
    // An exception is turned into a failure of this case, and the loop goes on to the next one.
    try {
      model.Open(description);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the open raised: " << e.what();
      continue;
    }
    EXPECT_TRUE(model.Store());
    ASSERT_EQ(stored.texts.size(), 1);
    // Both sides are formatted by the same function, so only content can differ. In the blank
    // result case, the inner Print has to stay escaped inside ResultBlanka even though the report
    // around it is written as markup.
    EXPECT_EQ(elementTexts(stored.texts.first()), elementTexts(description)) << stored.texts.first().toStdString();
  }
}

TEST_F(DescPrintModelTest, ElementsNobodyEditedKeepTheirTextAndTheEngineStillLoadsThem)
{
  const QString description =
      S("<Print FontName=\"Arial\" FontSize=\"12\"><TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"90\" "
        "Align=\"center\">F.Town.F</TextBox><Tabs ObjectTypeIdx=\"2\"><Tab Pos=\"20\">a</Tab></Tabs>"
        "<Shape ObjectTypeIdx=\"9\" Kind=\"Rect\"/></Print>");
  TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
  model.Open(description);
  ASSERT_TRUE(model.Store());
  ASSERT_EQ(stored.texts.size(), 1);
  EXPECT_EQ(elementTexts(stored.texts.first()), elementTexts(description)) << stored.texts.first().toStdString();
  TPrintData document(nullptr, nullptr, nullptr, nullptr);
  // The stored text has gained line breaks and tabs around its values, so this checks that the
  // print engine itself still accepts it.
  EXPECT_NO_THROW(document.LoadDescription(stored.texts.first()));
}

// Descriptions as the engine's tests print them: every element kind, nested
// descriptions, comments, text templates and escaped texts.
const char* const kEngineDescriptions[] = {
    "<Print FontName=\"Times New Roman\" FontSize=\"10\"><TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" "
    "PrintKind=\"PageHeader\">горе</TextBox><TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">F.Town.F &amp; "
    "F.Count.F &lt; 5</TextBox><TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" Align=\"center\" "
    "CharSpacing=\"True\" CharSpacingValue=\"4\">ред #np ред</TextBox></Print>",
    "<Print MarginTop=\"10\" MarginBottom=\"10\"><Tabs ObjectTypeIdx=\"2\" UserLineHeight=\"True\" "
    "UserLineHeightValue=\"8\"><Tab Pos=\"10\" Width=\"60\" Align=\"Left\"><values>F.Town.F</values></Tab></Tabs>"
    "<BookMark ObjectTypeIdx=\"8\" NameBookMark=\"Ред\"/><Image ObjectTypeIdx=\"6\" PrintFrom=\"1\" "
    "FieldName=\"Picture\" ScaleType=\"1\" BeginX=\"90\" EndX=\"120\" BeginY=\"BOOKMARK_TOP(Ред)\" EndY=\"30\"/>"
    "<Shape ObjectTypeIdx=\"9\" ShapeStyle=\"Ellipse\" Tip=\"0\" BeginX=\"130\" EndX=\"180\" "
    "BeginY=\"BOOKMARK_TOP(Ред)\" EndY=\"30\"><PenMode Color=\"16711680\" Width=\"12\"/></Shape>"
    "<NewPosition ObjectTypeIdx=\"7\" NewPosition=\"BOOKMARK_BOTTOM(Ред)\"/><NewLine ObjectTypeIdx=\"4\"/>"
    "<NewPage ObjectTypeIdx=\"5\" RemainderMM=\"25\"/></Print>",
    "<Print><DetailBlank ObjectTypeIdx=\"12\" TableName=\"Квартали\" Prefix=\"Q_\"><Print><TextBox "
    "ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">F.Town.F - F.Q_Name.F</TextBox><NewValue "
    "ObjectTypeIdx=\"10\">Последен=F.Q_Name.F FN.Q_Name.FN</NewValue></Print></DetailBlank>"
    "<!--бележка\nна два реда--><TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">след V.Последен.V</TextBox>"
    "</Print>",
    "<Print><FixTable ObjectTypeIdx=\"15\" ObjectName=\"Фикс\"><Structure><f1 ID=\"1\" Name=\"Град\" Width=\"30\" "
    "Type=\"0\" Format=\"\" Visible=\"True\"/><f2 ID=\"2\" Name=\"Бележка\" Width=\"30\" Type=\"0\" Format=\"\" "
    "Visible=\"True\"/></Structure><Data><Row1 f1=\"гр. F.Town.F\" f2=\"V.Няма.V\"/></Data></FixTable>"
    "<Table ObjectTypeIdx=\"3\" TableName=\"Фикс\"/><TextTemplates Version=\"2\"><TextTemplate Name=\"Пол\"><NoKey/>"
    "<Key Name=\"М\"><Row Text=\"мъж\"/><Row Text=\"TP1TP\"/></Key></TextTemplate></TextTemplates></Print>",
    "<Print><TransposeRow ObjectTypeIdx=\"14\" TableName=\"Редове\" Category=\"1\" TypeFields=\"0\"/>"
    "<TableOuterData ObjectTypeIdx=\"16\" ObjectName=\"Външна\" SourceType=\"0\" SourceID=\"3\"/>"
    "<BlankTemplate ObjectTypeIdx=\"17\" ObjectName=\"Макет\" BlankTemplateID=\"4\"/>"
    "<BlobFileOperation ObjectTypeIdx=\"13\" ObjectName=\"Документ\"/>"
    "<UserTable ObjectTypeIdx=\"11\" TableName=\"Сбор\" ModelTable=\"Редове\"><Spravka Name=\"Р\"><Filter "
    "OperationIdx=\"4\" DisplayName=\"Ф\">F.Qty.F &lt; 5</Filter></Spravka></UserTable></Print>",
    // The kind is the ObjectTypeIdx whatever the tag, and a kind the designer
    // has no dialog for is kept as written.
    "<Print><textbox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"90\">F.Town.F</textbox><newpage ObjectTypeIdx=\"5\"/>"
    "<Text ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"90\">втора</Text><Later ObjectTypeIdx=\"18\" Size=\"2\">пазен"
    "</Later></Print>",
};

TEST_F(DescPrintModelTest, EveryEngineDescriptionIsStoredAsItWasOpened)
{
  // A table an element cannot fill here (no outer source, no model) is said
  // in a line instead of a box.
  const bool quiet = QuietProcessing;
  QuietProcessing = true;
  for (const char* text : kEngineDescriptions) {
    const QString description = S(text);
    // The first 60 characters are enough to tell which description failed.
    SCOPED_TRACE(description.left(60).toStdString());
    stored.texts.clear();
    TDescPrintModel model(nullptr, nullptr, {}, stored.callback(), false, QString());
    try {
      model.Open(description);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the open raised: " << e.what();
      continue;
    }
    EXPECT_TRUE(model.Store());
    ASSERT_EQ(stored.texts.size(), 1);
    EXPECT_EQ(elementTexts(stored.texts.first()), elementTexts(description)) << stored.texts.first().toStdString();
    // The root keeps every value it had.
    QString error;
    // Parsed again because elementTexts looks only at the root's children. Comments do not matter
    // here, as only the root's attributes are read.
    const auto before = QorXmlNode::parse(description.toUtf8(), &error);
    const auto after = QorXmlNode::parse(stored.texts.first().toUtf8(), &error);
    ASSERT_TRUE(before && after) << error.toStdString();
    // Goes through the attributes of the opened root, so a lost or changed value fails while an
    // attribute added on storing is accepted. A bare Print root has nothing to check here.
    for (const auto& [name, value] : before->attributes())
      EXPECT_EQ(after->attribute(name), value) << name.toStdString();
  }
  QuietProcessing = quiet;
  QuietProcessingMessage.clear();
}

} // namespace DescPrintModelTest
