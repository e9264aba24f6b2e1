/*
 * Checks the text form of the print elements without any dialog. Elements are filled through their
 * fields, written with ToXML and read into another element with LoadFromXML, and then the fields
 * or the two texts are compared. A load returns false and changes nothing when the text is blank
 * or holds another kind of element, and raises EQorException when the XML is broken or a number
 * cannot be read. The last test puts ten element classes through the same check of their kind.
 */
#include "DataElements.h"
#include "ElementTexts.h"
#include "LayoutElements.h"
#include "PageAndValueElements.h"
#include "QorException.h"
#include "TabsElement.h"
#include "TextBoxElement.h"

#include <gtest/gtest.h>

namespace ElementTextsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// What a new text box must save, to the last character: an opening line, an empty content line and
// a closing line, each ended by CRLF.
const QString kNewTextBox =
    S("<TextBox ObjectTypeIdx=\"1\" ObjectName=\"Блоков текст\" BeginX=\"12\" EndX=\"198\" FirstRowDisplaceX=\"0\" "
      "MaxHeight=\"0\" Align=\"Left\" PrintKind=\"Data\" FontName=\"Courier New\" FontSize=\"10\" "
      "FontColor=\"-16777208\" TextTransformType=\"0\" CharSpacing=\"False\" CharSpacingValue=\"0\" "
      "NewLineInTheEnd=\"True\" RemoveSpecChars=\"True\">\r\n\r\n</TextBox>\r\n");

// Sets only the two edges of the region. The rest of kNewTextBox comes from the defaults of the
// element, so the tests using it also check those.
TTextBoxElement newTextBox()
{
  TTextBoxElement e;
  e.beginX = S("12");
  e.endX = S("198");
  return e;
}

// The content line of a saved text box.
QString contentLine(const QString& xml)
{
  // Sections count from 0, so 1 is what lies between the first and the second CRLF. The content
  // stays on that one line because line breaks in the text are stored as codes.
  return xml.section(S("\r\n"), 1, 1);
}

TEST(TextBoxElement, NewElementWritesEveryAttributeInOrderWithCRLFLines)
{
  EXPECT_EQ(newTextBox().ToXML(), kNewTextBox);
}

TEST(TextBoxElement, LinesTravelThroughTheLineCodeAndBack)
{
  // One code is written per line break, so three lines give two codes, and empty lines at the end
  // survive: "Сума:" and two empty lines become "Сума: #np  #np ".
  struct Case {
    QStringList lines;
    const char* stored;
  } cases[] = {
      {{S(""), S("Име:"), S(""), S(""), S("F.Name.F")}, " #np Име: #np  #np  #np F.Name.F"},
      {{S("Сума:"), S(""), S("")}, "Сума: #np  #np "},
      {{S("a"), S(""), S("b")}, "a #np  #np b"},
      {{S("един ред")}, "един ред"},
      {{S("")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TTextBoxElement e = newTextBox();
    e.text = c.lines.join(QLatin1Char('\n'));
    const QString xml = e.ToXML();
    EXPECT_EQ(contentLine(xml), S(c.stored));
    TTextBoxElement back;
    ASSERT_TRUE(back.LoadFromXML(xml));
    // Splitting an empty text gives a list with one empty item, which is what the last row
    // expects.
    EXPECT_EQ(back.text.split(QLatin1Char('\n')), c.lines);
  }
}

TEST(TextBoxElement, ReservedCharactersAreEscapedAndReadBack)
{
  TTextBoxElement e = newTextBox();
  e.text = S("<Фирма> & сие");
  // The name carries quotes besides the other reserved characters, since it is written inside a
  // quoted attribute.
  e.objectName = S("Име \"А\" & <Б>");
  const QString xml = e.ToXML();
  EXPECT_EQ(contentLine(xml), S("&lt;Фирма&gt; &amp; сие"));
  TTextBoxElement back;
  ASSERT_TRUE(back.LoadFromXML(xml));
  EXPECT_EQ(back.text, e.text);
  EXPECT_EQ(back.objectName, e.objectName);
}

TEST(TextBoxElement, LoadingReadsAttributesAndKeepsWhatIsMissing)
{
  TTextBoxElement e = newTextBox();
  // Sets some attributes and leaves out others. Those left out, such as FontName, BeginX and
  // ObjectName, have to keep the values the element had before the load.
  ASSERT_TRUE(e.LoadFromXML(S("<TextBox Align=\"Center\" CharSpacing=\"1\" StrikeOut=\"TRUE\" FontSize=\"14\" "
                              "FontColor=\"255\" PrintKind=\"pageheader\" ShowInCopies=\"1,3\">x</TextBox>")));
  EXPECT_EQ(e.align, 0) << "character spacing prints left-aligned";
  EXPECT_TRUE(e.charSpacing);
  EXPECT_TRUE(e.font.strikeOut());
  EXPECT_EQ(e.font.pointSize(), 14);
  EXPECT_EQ(e.font.family(), S("Courier New"));
  EXPECT_EQ(e.fontColor, 255);
  // The word "pageheader" is found in any letter case and gives index 4.
  EXPECT_EQ(e.printKind, 4);
  EXPECT_EQ(e.showInCopies, S("1,3"));
  EXPECT_EQ(e.beginX, S("12"));
  EXPECT_EQ(e.objectName, S("Блоков текст"));
  EXPECT_TRUE(e.newLineInTheEnd);
  EXPECT_NE(e.ToXML().indexOf(S(" StrikeOut=\"True\" ShowInCopies=\"1,3\" ")), -1);

  TTextBoxElement other = newTextBox();
  ASSERT_TRUE(other.LoadFromXML(S("<TextBox Align=\"Block\" Strikeout=\"True\" NewLineInTheEnd=\"false\"/>")));
  EXPECT_EQ(other.align, 3);
  EXPECT_FALSE(other.font.strikeOut()) << "the attribute is StrikeOut";
  EXPECT_FALSE(other.newLineInTheEnd);
  // Loaded into the same element, which still holds 3 from "Block", so a fallback to Left would be
  // noticed.
  EXPECT_TRUE(other.LoadFromXML(S("<TextBox Align=\"Среда\"/>")));
  EXPECT_EQ(other.align, 3) << "an unknown alignment word changes nothing";
  EXPECT_TRUE(other.LoadFromXML(S("<TextBox Align=\"center\"/>")));
  EXPECT_EQ(other.align, 2) << "the engine reads the word in any letter case";
}

TEST(TextBoxElement, BadTextsRaiseOrLeaveTheDefaults)
{
  TTextBoxElement e = newTextBox();
  EXPECT_FALSE(e.LoadFromXML(S("<NewPage ObjectName=\"x\"/>")));
  EXPECT_FALSE(e.LoadFromXML(S("  ")));
  // After two refused loads the element still saves as a new one.
  EXPECT_EQ(e.ToXML(), kNewTextBox);
  EXPECT_THROW(e.LoadFromXML(S("<TextBox ObjectName=\"x\">")), EQorException);
  // "1x" starts with a digit, so this checks that the whole attribute has to be a number and that
  // its readable beginning is not taken.
  for (const char* attribute : {"FontSize", "FontColor", "TextTransformType"}) {
    SCOPED_TRACE(attribute);
    TTextBoxElement bad = newTextBox();
    EXPECT_THROW(bad.LoadFromXML(S("<TextBox %1=\"1x\"/>").arg(S(attribute))), EQorException);
  }
}

TEST(ElementTexts, FontCommandCarriesTheStylesThatAreSet)
{
  QFont arial(S("Arial"), 14);
  arial.setBold(true);
  EXPECT_EQ(BuildFontCommand(arial, clRed),
            S("{C.FontName=\"Arial\",FontSize=\"14\",FontColor=\"255\",Bold=\"True\".C}"));
  // The styles not set are left out, not written as False. Those that are set follow the colour in
  // a fixed order: italic, underline, strikeout.
  QFont all(S("Times New Roman"), 8);
  all.setItalic(true);
  all.setUnderline(true);
  all.setStrikeOut(true);
  EXPECT_EQ(BuildFontCommand(all, clWindowText),
            S("{C.FontName=\"Times New Roman\",FontSize=\"8\",FontColor=\"-16777208\",Italic=\"True\","
              "Underline=\"True\",StrikeOut=\"True\".C}"));
}

TEST(ElementTexts, PrintKindWordsIgnoreCaseAndFallBackToData)
{
  EXPECT_EQ(PrintKindIndex(S("onnewpage")), 3);
  EXPECT_EQ(PrintKindIndex(S("PageFooter")), 5);
  // An unknown word and a null string both give 2, the index of Data. In the other direction an
  // index outside the list, such as -1, gives the word Data.
  EXPECT_EQ(PrintKindIndex(S("Заглавие")), 2);
  EXPECT_EQ(PrintKindIndex(QString()), 2);
  EXPECT_EQ(PrintKindWord(0), S("Header"));
  EXPECT_EQ(PrintKindWord(-1), S("Data"));
}

TEST(NewPageElement, NewElementWritesTwoLinesInOrder)
{
  EXPECT_EQ(TNewPageElement().ToXML(),
            S("<NewPage ObjectTypeIdx=\"5\" ObjectName=\"Нова страница\" RemainderMM=\"0\" IgnorePagesList=\"\" "
              "InitCurrPage=\"False\" InitCurrPageValue=\"1\" ShowInCopies=\"\" PrintKind=\"Data\">\r\n"
              "</NewPage>\r\n"));
}

TEST(NewPageElement, LoadsWhatIsWrittenAndRaisesOnABadPageNumber)
{
  // Every field is given a value other than its default, a negative page number among them, so
  // comparing the two saved texts below finds a field that is not written or not read.
  TNewPageElement e;
  e.objectName = S("Край \"на\" & <лист>");
  e.remainderMM = S("35");
  e.ignorePagesList = S("1,2");
  e.initCurrPage = true;
  e.initCurrPageValue = -4;
  e.showInCopies = S("2");
  e.printKind = 5;
  TNewPageElement back;
  ASSERT_TRUE(back.LoadFromXML(e.ToXML()));
  EXPECT_EQ(back.ToXML(), e.ToXML());

  TNewPageElement missing;
  // Set to 7 beforehand to show that a missing page number puts 1 in its place and does not keep
  // the earlier value.
  missing.initCurrPageValue = 7;
  ASSERT_TRUE(missing.LoadFromXML(S("<NewPage IgnorePagesList=\"3\"/>")));
  EXPECT_EQ(missing.initCurrPageValue, 1);
  EXPECT_EQ(missing.objectName, S("Нова страница"));
  EXPECT_FALSE(missing.LoadFromXML(S("<TextBox/>")));
  EXPECT_EQ(missing.ignorePagesList, S("3"));
  EXPECT_THROW(missing.LoadFromXML(S("<NewPage InitCurrPageValue=\"две\"/>")), EQorException);
}

TEST(NewValueElement, NameBeforeTheFirstEqualsAndTheRestAsExpression)
{
  // Blanks around both parts are dropped. Without an equals sign the whole text is the expression
  // and the name stays empty, and with nothing after the sign the expression is empty.
  struct Case {
    const char* text;
    const char* name;
    const char* expression;
  } cases[] = {
      {"Razlika = F.A.F=F.B.F", "Razlika", "F.A.F=F.B.F"},
      {"  Sum=P.X.P  ", "Sum", "P.X.P"},
      {"F.A.F", "", "F.A.F"},
      {"Empty=", "Empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TNewValueElement e;
    ASSERT_TRUE(e.LoadFromXML(S("<NewValue ObjectName=\"n\">%1</NewValue>").arg(S(c.text))));
    EXPECT_EQ(e.variableName, S(c.name));
    EXPECT_EQ(e.expression, S(c.expression));
  }
  TNewValueElement e;
  ASSERT_TRUE(e.LoadFromXML(S("<NewValue>Razlika = F.A.F=F.B.F</NewValue>")));
  EXPECT_EQ(e.objectName, QString()) << "a missing name stays empty";
  EXPECT_TRUE(e.ToXML().endsWith(S(">Razlika=F.A.F=F.B.F</NewValue>")));
  // Unlike the text box and the new page, this element is written on a single line.
  EXPECT_FALSE(e.ToXML().contains(QLatin1Char('\n')));
}

TEST(NewValueElement, ReservedCharactersAreEscapedAndReloadUnchanged)
{
  TNewValueElement e;
  e.objectName = S("\"Сума\" & <ДДС>");
  e.showInCopies = S("1'2");
  e.variableName = S("a\"b&c");
  // The name and the expression are escaped, but the equals sign between them is written as it is,
  // because loading splits the content at the first one.
  e.expression = S("F.A.F<5 & P.B.P>\"x\"");
  e.printKind = 0;
  const QString xml = e.ToXML();
  EXPECT_TRUE(xml.startsWith(S("<NewValue ObjectTypeIdx=\"10\" ObjectName=\"&quot;Сума&quot; &amp; &lt;ДДС&gt;\" "
                               "ShowInCopies=\"1&apos;2\" PrintKind=\"Header\">a&quot;b&amp;c=")));
  TNewValueElement back;
  ASSERT_TRUE(back.LoadFromXML(xml));
  EXPECT_EQ(back.objectName, e.objectName);
  EXPECT_EQ(back.showInCopies, e.showInCopies);
  EXPECT_EQ(back.variableName, e.variableName);
  EXPECT_EQ(back.expression, e.expression);
  EXPECT_EQ(back.printKind, 0);
}

// An element's kind is its ObjectTypeIdx, whatever its tag, as the engine
// reads it; an element without one is known by its tag. Each element's load
// takes its own kind under any tag and refuses another kind under its tag.
template <class Element> void expectLoadsByKind(int typeIdx, const char* tag)
{
  SCOPED_TRACE(tag);
  Element own;
  // The blanks around the number are intended: the kind has to be recognised in spite of them.
  ASSERT_TRUE(own.LoadFromXML(QStringLiteral("<element ObjectTypeIdx=\" %1 \" ObjectName=\"Мое\"/>").arg(typeIdx)));
  EXPECT_EQ(own.objectName, QString::fromUtf8("Мое"));
  Element bare;
  EXPECT_TRUE(bare.LoadFromXML(QStringLiteral("<%1 ObjectName=\"Мое\"/>").arg(QLatin1String(tag))));
  EXPECT_EQ(bare.objectName, QString::fromUtf8("Мое"));
  Element other;
  // typeIdx % 17 + 1 is the next kind and wraps round at the end: 1 gives 2, 16 gives 17 and 17
  // gives 1. It always lies between 1 and 17 and never equals typeIdx, so the load has to be
  // refused although the tag fits.
  EXPECT_FALSE(other.LoadFromXML(
      QStringLiteral("<%1 ObjectTypeIdx=\"%2\" ObjectName=\"Друго\"/>").arg(QLatin1String(tag)).arg(typeIdx % 17 + 1)));
  EXPECT_NE(other.objectName, QString::fromUtf8("Друго"));
}

TEST(ElementKinds, EachElementLoadsItsOwnKindUnderAnyTag)
{
  // The number has to match the ObjectTypeIdx that the class accepts, and the tag the one it is
  // known by when the number is missing. A new element class needs its own line here to be
  // checked.
  expectLoadsByKind<TTextBoxElement>(1, "TextBox");
  expectLoadsByKind<TTabsElement>(2, "Tabs");
  expectLoadsByKind<TNewPageElement>(5, "NewPage");
  expectLoadsByKind<TImageElement>(6, "Image");
  expectLoadsByKind<TShapeElement>(9, "Shape");
  expectLoadsByKind<TNewValueElement>(10, "NewValue");
  expectLoadsByKind<TBlobFileOperationElement>(13, "BlobFileOperation");
  expectLoadsByKind<TTransposeRowElement>(14, "TransposeRow");
  expectLoadsByKind<TTableOuterDataElement>(16, "TableOuterData");
  expectLoadsByKind<TBlankTemplateElement>(17, "BlankTemplate");
}

} // namespace ElementTextsTest
