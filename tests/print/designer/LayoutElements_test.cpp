/*
 * Pins how print layout elements turn into XML text and back, and how a position expression such
 * as BOOKMARK_TOP(A) splits into an item index and a list of names. The element tests mostly share
 * one path: set fields, call ToXML, give that text to LoadFromXML of another element and compare
 * what both write, so a field lost on either side shows up. Other cases load hand-written XML to
 * fix which values stand in for malformed or absent attributes. A root tag of another element
 * makes LoadFromXML return false, while broken XML throws.
 */
#include "LayoutElements.h"
#include "PrintPositionArtU.h"
#include "QorException.h"

#include <gtest/gtest.h>

namespace LayoutElementsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// itemBefore is what the caller holds when Read is called. In the table below itemAfter differs
// from it only where the word before "(" is a known function.
struct ReadCase {
  const char* expression;
  int itemBefore;
  int itemAfter;
  QStringList names;
};

TEST(PositionExpression, ReadsFunctionAndNames)
{
  // Even items are the TOP forms and odd ones the BOTTOM forms: 0 and 1 for BOOKMARK, 2 and 3 for
  // GETMAXBOOKMARK, 4 and 5 for GETMINBOOKMARK. A word without a suffix reads as BOTTOM, so
  // GETMAXBOOKMARK(A) gives 3. The single-bookmark functions take the whole argument as one name,
  // so "A;B" stays together there, while the MIN and MAX forms split it at the semicolon. Lower
  // case and a missing ")" are accepted.
  const ReadCase cases[] = {
      {"GETMINBOOKMARK_BOTTOM(Горе;Долу)", 0, 5, {S("Горе"), S("Долу")}},
      {"BOOKMARK_TOP(Заглавие)", 3, 0, {S("Заглавие")}},
      {"BOOKMARK(Старт)", 0, 1, {S("Старт")}},
      {"BOOKMARK_BOTTOM(A;B)", 0, 1, {S("A;B")}},
      {"GETMAXBOOKMARK_TOP(A;B)", 0, 2, {S("A"), S("B")}},
      {"GETMAXBOOKMARK(A)", 0, 3, {S("A")}},
      {"GETMINBOOKMARK(A;B", 0, 5, {S("A"), S("B")}},
      {"getmaxbookmark_bottom(A)", 0, 3, {S("A")}},
      // A word outside the table keeps the item and splits its argument.
      {"MIDDLE(X;Y)", 4, 4, {S("X"), S("Y")}},
      // Without "(" the whole expression is the argument.
      {"Заглавие", 2, 2, {S("Заглавие")}},
      {"12.5", 1, 1, {S("12.5")}},
  };
  for (const ReadCase& c : cases) {
    int item = c.itemBefore;
    QStringList names;
    // Read changes item in place and leaves it alone for an unknown word, so the caller must give
    // it a meaningful value first.
    TPositionExpression::Read(S(c.expression), item, names);
    EXPECT_EQ(item, c.itemAfter) << c.expression;
    EXPECT_EQ(names, c.names) << c.expression;
  }
}

TEST(PositionExpression, TableNumbersAreThoseOfTheStoredTable)
{
  // These numbers are not the item indexes that Read returns: GETMINBOOKMARK_TOP is 9 here but
  // item 4 there. Zero means that the word is not in the table.
  EXPECT_EQ(TPositionExpression::FunctionNumber(S("BOOKMARK")), 1);
  EXPECT_EQ(TPositionExpression::FunctionNumber(S("GETMINBOOKMARK_TOP")), 9);
  // Compared with their case; part of a word is no word.
  EXPECT_EQ(TPositionExpression::FunctionNumber(S("bookmark")), 0);
  EXPECT_EQ(TPositionExpression::FunctionNumber(S("BOOK")), 0);
  EXPECT_EQ(TPositionExpression::FunctionNumber(QString()), 0);
}

TEST(PositionExpression, GeneratesFromItemAndCheckedNames)
{
  // Items 0 and 1 write only the first name, however many are passed; the others join the names
  // with semicolons. An empty list still gives the parentheses, so the result keeps the form of a
  // call.
  const QStringList both{S("Горе"), S("Долу")};
  EXPECT_EQ(TPositionExpression::Generate(3, both), S("GETMAXBOOKMARK_BOTTOM(Горе;Долу)"));
  EXPECT_EQ(TPositionExpression::Generate(1, both), S("BOOKMARK_BOTTOM(Горе)"));
  EXPECT_EQ(TPositionExpression::Generate(0, {S("A"), S("B"), S("C")}), S("BOOKMARK_TOP(A)"));
  EXPECT_EQ(TPositionExpression::Generate(4, {}), S("GETMINBOOKMARK_TOP()"));
  EXPECT_EQ(TPositionExpression::Generate(0, {}), S("BOOKMARK_TOP()"));
  // Every generated expression reads back to its item and names.
  for (int item = 0; item < 6; ++item) {
    // -1 is no item, so a Read that left the value untouched would fail on every pass of the loop.
    int read = -1;
    QStringList names;
    TPositionExpression::Read(TPositionExpression::Generate(item, both), read, names);
    EXPECT_EQ(read, item);
    // For items 0 and 1 the second name was dropped when the text was generated, so only the first
    // can come back.
    EXPECT_EQ(names, item <= 1 ? QStringList{both.first()} : both);
  }
}

TEST(ImageElement, WritesAttributesInOrderWithNumbersAndDefaults)
{
  TImageElement image;
  // An empty object name is written as the default caption "Картинка".
  image.objectName.clear();
  // The X positions are numbers, so text has to be converted first: "abc" becomes 0, and "120,5"
  // with a decimal comma is written as 120.5. The Y positions stay text because they may hold a
  // bookmark expression.
  image.beginX = MillimetresOfText(S("abc"));
  image.endX = MillimetresOfText(S("120,5"));
  image.beginY = S("BOOKMARK_BOTTOM(Заглавие)");
  image.endY = S("30");
  image.tip = 1;
  image.fileName = S("/tmp/a&b.jpg");
  EXPECT_EQ(image.ToXML(),
            S("<Image ObjectTypeIdx=\"6\" ObjectName=\"Картинка\" BeginX=\"0\" EndX=\"120.5\" "
              "BeginY=\"BOOKMARK_BOTTOM(Заглавие)\" EndY=\"30\" ScaleType=\"0\" HorType=\"0\" VertType=\"0\" "
              "Tip=\"1\" ShowInCopies=\"\" PrintKind=\"Data\" PrintFrom=\"0\" FileName=\"/tmp/a&amp;b.jpg\" "
              "FieldName=\"\" FieldType=\"\" NomFileID=\"0\"> </Image>\r\n"));
}

TEST(ImageElement, LoadsWhatItWroteAndIgnoresOtherRoots)
{
  TImageElement image;
  image.objectName = S("Лого");
  // Values unlike those a new image writes, such as 4 for the print kind and 77 for the file
  // number, make a field skipped on loading visible: it would fall back and the two texts would
  // differ.
  image.printKind = 4;
  image.beginX = 12.25;
  image.endX = 40;
  image.beginY = S("GETMAXBOOKMARK_BOTTOM(A;B)");
  image.endY = S("20");
  image.tip = 1;
  image.printFrom = 2;
  image.nomFileID = 77;
  image.fieldName = S("Pic");
  image.fieldType = S("PicType");
  image.scaleType = 1;
  image.horType = 2;
  image.vertType = 1;
  image.showInCopies = S("1,3");
  TImageElement read;
  ASSERT_TRUE(read.LoadFromXML(image.ToXML()));
  EXPECT_EQ(read.ToXML(), image.ToXML());

  // The two kinds of bad input end differently. Well-formed XML with another root returns false
  // and changes nothing, while an unclosed tag throws EQorException.
  TImageElement untouched;
  EXPECT_FALSE(untouched.LoadFromXML(S("<Shape ObjectName=\"X\"/>")));
  EXPECT_EQ(untouched.ToXML(), TImageElement().ToXML());
  EXPECT_THROW(untouched.LoadFromXML(S("<Image ObjectName=\"X\"")), EQorException);
}

TEST(ShapeElement, NewShapeWritesTheDefaults)
{
  // Colours are written as decimal numbers: 16777215 is 0xFFFFFF, white. The pen and brush
  // children are written even when they hold nothing but defaults.
  EXPECT_EQ(TShapeElement().ToXML(),
            S("<Shape ObjectTypeIdx=\"9\" ObjectName=\"Форма\" PrintKind=\"Data\" BeginX=\"0\" EndX=\"0\" "
              "BeginY=\"0\" EndY=\"0\" ShowInCopies=\"\" Tip=\"1\" RoundX=\"0\" RoundY=\"0\" ShapeStyle=\"Line\">\r\n"
              "<PenMode Color=\"0\" Width=\"1\" Style=\"0\" Mode=\"4\"/>\r\n"
              "<BrushMode Color=\"16777215\" Style=\"0\"/>\r\n</Shape>\r\n"));
}

// The members after xml are the values expected once it is loaded. The rows are filled by
// position, so a new member needs its value at the same place in each row.
struct ShapeCase {
  const char* xml;
  int penWidth, penStyle, penMode, brushStyle;
  TColor penColor, brushColor;
  TShapeStyle style;
  int tip;
  int printKind;
};

TEST(ShapeElement, MalformedPenAndBrushValuesFallBackToTheDefaults)
{
  // Out-of-range numbers are replaced by the default and not clamped to the nearest limit: pen
  // mode 16 becomes 4, pen style 7 becomes 0, brush style 8 becomes 0 and widths 0 and -3 become
  // 1. Mode 14, pen style 3 and brush style 7 are kept. The print kind is matched without regard
  // to case, so "pageheader" gives 4, but the shape style is not. Colour 4294967295 is no
  // malformed value: it loads as TColor(-1), not as the default white.
  const ShapeCase cases[] = {
      {"<Shape><PenMode Mode=\"20\" Style=\"9\" Width=\"-3\"/></Shape>", 1, 0, 4, 0, clBlack, clWhite,
       TShapeStyle::Line, 1, 2},
      {"<Shape><PenMode Mode=\"16\" Style=\"7\" Width=\"0\" Color=\"x\"/><BrushMode Style=\"8\" Color=\"y\"/></Shape>",
       1, 0, 4, 0, clBlack, clWhite, TShapeStyle::Line, 1, 2},
      {"<Shape Tip=\"0\" ShapeStyle=\"RoundRect\" PrintKind=\"pageheader\"><PenMode Mode=\"14\" Style=\"3\" "
       "Width=\"4\" Color=\"255\"/><BrushMode Style=\"7\" Color=\"65280\"/></Shape>",
       4, 3, 14, 7, 255, 65280, TShapeStyle::RoundRect, 0, 4},
      {"<Shape ShapeStyle=\"Circle\" PrintKind=\"Nowhere\"><PenMode Mode=\"0\"/></Shape>", 1, 0, 0, 0, clBlack,
       clWhite, TShapeStyle::Line, 1, 2},
      // Exactly so written: another case is no kind.
      {"<Shape ShapeStyle=\"ellipse\" Tip=\"7\"/>", 1, 0, 4, 0, clBlack, clWhite, TShapeStyle::Line, 1, 2},
      {"<Shape ShapeStyle=\"Ellipse\"><BrushMode Color=\"4294967295\"/></Shape>", 1, 0, 4, 0, clBlack, TColor(-1),
       TShapeStyle::Ellipse, 1, 2},
  };
  for (const ShapeCase& c : cases) {
    TShapeElement shape;
    // A new shape already has tip 1, so without this line the expected 1 could not be told from a
    // value that loading never touched.
    shape.tip = 0; // a shape without Tip loads as "Долу"
    ASSERT_TRUE(shape.LoadFromXML(S(c.xml))) << c.xml;
    EXPECT_EQ(shape.penWidth, c.penWidth) << c.xml;
    EXPECT_EQ(shape.penStyle, c.penStyle) << c.xml;
    EXPECT_EQ(shape.penMode, c.penMode) << c.xml;
    EXPECT_EQ(shape.brushStyle, c.brushStyle) << c.xml;
    EXPECT_EQ(shape.penColor, c.penColor) << c.xml;
    EXPECT_EQ(shape.brushColor, c.brushColor) << c.xml;
    EXPECT_EQ(shape.shapeStyle, c.style) << c.xml;
    EXPECT_EQ(shape.tip, c.tip) << c.xml;
    EXPECT_EQ(shape.printKind, c.printKind) << c.xml;
  }
}

TEST(ShapeElement, LoadsWhatItWroteAndLeavesOtherRoots)
{
  TShapeElement shape;
  // The angle brackets must be escaped on writing and restored on reading, or the text would not
  // load again.
  shape.objectName = S("Рамка <1>");
  shape.beginX = S("10");
  shape.endY = S("GETMINBOOKMARK_BOTTOM(A;B)");
  shape.shapeStyle = TShapeStyle::Rect;
  shape.penColor = RGBColor(1, 2, 3);
  shape.brushStyle = 6;
  TShapeElement read;
  ASSERT_TRUE(read.LoadFromXML(shape.ToXML()));
  EXPECT_EQ(read.ToXML(), shape.ToXML());
  TShapeElement other;
  EXPECT_FALSE(other.LoadFromXML(S("<Image/>")));
  EXPECT_EQ(other.ToXML(), TShapeElement().ToXML());
}

TEST(BlobFileOperationElement, OperationsAndTheirDestinationRules)
{
  // An operation is stored as an index into the list of its source type, so the same number can
  // mean different things: 0 is "Запис във файл" for source 0 and "Копиране" for source 1. Indexes
  // 4 and 5 exist only for source 1.
  EXPECT_EQ(TBlobFileOperationElement::OperationCaptions(0),
            (QStringList{S("Запис във файл"), S("Визуализация"), S("Печат"), S("Извикване")}));
  EXPECT_EQ(TBlobFileOperationElement::OperationCaptions(1), (QStringList{S("Копиране"), S("Визуализация"),
                                                                           S("Печат"), S("Извикване"),
                                                                           S("Изтриване"), S("Преместване")}));
  struct Rule {
    int source, operation;
    bool writes, uses, browses;
  };
  // For source 0 the listed operations use a destination that can be browsed for, even where
  // nothing is written to it. For source 1 only copying (0) and moving (5) use one, and moving
  // does so without browsing; showing (1) and deleting (4) need none.
  const Rule rules[] = {{0, 0, true, true, true},   {0, 1, false, true, true},  {0, 3, false, true, true},
                        {1, 0, true, true, true},   {1, 1, false, false, false}, {1, 4, false, false, false},
                        {1, 5, true, true, false}};
  for (const Rule& r : rules) {
    EXPECT_EQ(TBlobFileOperationElement::WritesDestination(r.source, r.operation), r.writes)
        << r.source << "/" << r.operation;
    EXPECT_EQ(TBlobFileOperationElement::UsesDestination(r.source, r.operation), r.uses)
        << r.source << "/" << r.operation;
    EXPECT_EQ(TBlobFileOperationElement::BrowsesDestination(r.source, r.operation), r.browses)
        << r.source << "/" << r.operation;
  }
}

TEST(BlobFileOperationElement, WritesEveryValueInOrderAndReadsDefaults)
{
  TBlobFileOperationElement op;
  op.objectName.clear();
  // The spaces around the copy list are trimmed on writing, so the XML below has "1,2".
  op.showInCopies = S(" 1,2 ");
  op.sourceType = 1;
  op.sourceLocation = S("F.Path.F");
  op.operationType = 4;
  op.destLocation = S("/tmp/\"x\"");
  op.execExtCommand = true;
  op.execExtCommandText = S("lp -d office F.Path.F");
  const QString xml = op.ToXML();
  // FixedPath and DontShowError are True although the test never sets them; the other untouched
  // switches are False. The quotes in the destination are written as entities so that they do not
  // end the attribute.
  EXPECT_EQ(xml, S("<BlobFileOperation ObjectTypeIdx=\"13\" ObjectName=\"Операция с поле(blob)/Файл\" "
                   "ShowInCopies=\"1,2\" PrintKind=\"Data\" SourceType=\"1\" SourceLocation=\"F.Path.F\" "
                   "OperationType=\"4\" DestLocation=\"/tmp/&quot;x&quot;\" FixedPath=\"True\" "
                   "MessageOnSuccess=\"False\" MessageOnSuccessText=\"\" WarnOnExistingFile=\"False\" "
                   "DontShowError=\"True\" AskOnExecute=\"False\" AskOnExecuteText=\"\" ExecExtCommand=\"True\" "
                   "ExecExtCommandText=\"lp -d office F.Path.F\"></BlobFileOperation>\r\n"));
  TBlobFileOperationElement read;
  ASSERT_TRUE(read.LoadFromXML(xml));
  EXPECT_EQ(read.destLocation, S("/tmp/\"x\""));
  EXPECT_EQ(read.ToXML(), xml);

  TBlobFileOperationElement bare;
  // Both switches start as the opposite of their defaults. That shows that loading puts the
  // default in place of an absent attribute and does not keep the old value.
  bare.fixedPath = false;
  bare.dontShowError = false;
  ASSERT_TRUE(bare.LoadFromXML(S("<BlobFileOperation/>")));
  EXPECT_EQ(bare.objectName, S("Операция с поле(blob)/Файл"));
  EXPECT_TRUE(bare.fixedPath);
  EXPECT_TRUE(bare.dontShowError);
  EXPECT_EQ(bare.printKind, 2);
  EXPECT_FALSE(bare.LoadFromXML(S("<Image/>")));
}

} // namespace LayoutElementsTest
