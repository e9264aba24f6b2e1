/*
 * Checks the limits of the XML tree and of the data set conversions built on it. Generated chains
 * of nested elements probe the parser's depth limit and the copying, writing and freeing of very
 * deep trees. The data set tests then write records to XML, looking at attribute order and at
 * names or values XML cannot hold, and read accepted ones back.
 */
#include "GlobalDBUXml.h"
#include "MemDataSet.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace {

// Builds a chain of the given number of nested elements with "x" in the innermost. Each level
// takes 7 bytes, 3 to open and 4 to close, so nested(2) gives "<a><a>x</a></a>", 15 bytes.
QByteArray nested(int levels)
{
  QByteArray text;
  text.reserve(levels * 7 + 16);
  for (int i = 0; i < levels; ++i)
    text += "<a>";
  text += "x";
  for (int i = 0; i < levels; ++i)
    text += "</a>";
  return text;
}

TEST(QorXmlNodeDepth, DocumentsDeeperThanTheLimitAreRefused)
{
  struct Case {
    int levels;
    bool accepted;
  };
  // MaxDepth itself must still parse and one level more must fail, which pins the limit as
  // inclusive. The 200000 case shows that far deeper input also ends in an error message and a
  // null result.
  for (const Case c : {Case{QorXmlNode::MaxDepth, true}, Case{QorXmlNode::MaxDepth + 1, false}, Case{200000, false}}) {
    SCOPED_TRACE(c.levels);
    QString error;
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(nested(c.levels), &error);
    EXPECT_EQ(root != nullptr, c.accepted);
    EXPECT_EQ(error.startsWith(QStringLiteral("Невалиден XML")), !c.accepted) << error.toStdString();
  }
}

// A tree far deeper than the stack allows, built in code, is copied, written
// and freed without recursion.
TEST(QorXmlNodeDepth, DeepTreeCopiesWritesAndFrees)
{
  const int levels = 200000;
  auto root = std::make_unique<QorXmlNode>(QStringLiteral("a"));
  QorXmlNode* leaf = root.get();
  for (int i = 1; i < levels; ++i)
    leaf = leaf->appendElement(QStringLiteral("a"));
  // Marks only the deepest node, so finding the attribute and text in the output shows that the
  // copy reached the bottom.
  leaf->setAttribute(QStringLiteral("k"), QStringLiteral("v"));
  leaf->appendText(QStringLiteral("x"));
  std::unique_ptr<QorXmlNode> copy = root->clone();
  const QString text = copy->toString();
  EXPECT_EQ(text.size(), qsizetype(levels) * 7 + 7); // "<a>"..."</a>", the leaf's ' k="v"' and "x"
  EXPECT_TRUE(text.contains(QStringLiteral("<a k=\"v\">x</a></a>")));
  // The source goes first, so the walk below works only if the clone owns all its nodes.
  root.reset();
  int depth = 0;
  for (const QorXmlNode* n = copy.get(); n; n = n->firstChildElement())
    ++depth;
  EXPECT_EQ(depth, levels);
  copy.reset();
}

TEST(QorXmlNodeDepth, WriteKeepsOrderOfMixedChildren)
{
  const std::unique_ptr<QorXmlNode> root =
      QorXmlNode::parse(QByteArray("<r z=\"1\" a=\"2\"><b/>t1<c d=\"3\"><e/></c>t2</r>"));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->clone()->toString(), QStringLiteral("<r z=\"1\" a=\"2\"><b/>t1<c d=\"3\"><e/></c>t2</r>"));
}

TEST(DataSetXmlDepth, DeepDocumentIsRefusedAsInvalid)
{
  MemDataSet ds;
  ds.addField(QStringLiteral("A"), FieldType::Integer);
  // The exception is caught by hand because its message is checked too: it must start with the
  // same words as the parser's own error.
  try {
    XMLToDataSet(ds, QString::fromLatin1(nested(100000)));
    FAIL() << "no exception";
  } catch (const EQorException& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Невалиден XML"))) << e.message().toStdString();
  }
}

// Attributes come out in field order on every run, whatever their names.
TEST(DataSetXmlOrder, AttributesInFieldOrder)
{
  MemDataSet ds;
  QStringList names;
  for (int i = 0; i < 40; ++i) {
    // The multiplier scrambles the names, F0x0, F62x1, F27x2 and so on, so neither sorting nor
    // hashing would give field order by chance. The trailing index keeps them unique.
    names << QStringLiteral("F%1x%2").arg((i * 7919) % 97).arg(i);
    ds.addField(names.last(), FieldType::Integer);
  }
  ds.open();
  ds.append();
  for (int i = 0; i < 40; ++i)
    ds.field(i)->setAsInteger(i);
  ds.post();
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(DataSetToXML(ds, QString()));
  ASSERT_TRUE(root);
  QStringList written;
  for (const auto& a : root->firstChildElement()->attributes())
    written << a.first;
  EXPECT_EQ(written, names);
  QorXmlNode withStructure(QStringLiteral("P"));
  DataSetToIXMLNode(ds, withStructure, true);
  QStringList structure;
  for (const auto& a : withStructure.firstChildElement()->firstChildElement()->attributes())
    structure << a.first;
  EXPECT_EQ(structure, (QStringList{QStringLiteral("ClassIndex"), QStringLiteral("FieldTypeOrd"),
                                    QStringLiteral("FieldName"), QStringLiteral("Visible"),
                                    QStringLiteral("DisplayLabel"), QStringLiteral("Size"),
                                    QStringLiteral("DisplayWidth"), QStringLiteral("DisplayFormat")}));
}

// What XML cannot carry is refused when writing, never written into a file
// that cannot be read back; what it can carry reads back unchanged.
TEST(DataSetXmlChecked, NamesAndValuesXmlCannotCarryAreRefused)
{
  struct Case {
    QString fieldName;
    QString value;
    bool refused;
  };
  // An accepted value must survive attribute parsing, which turns a literal tab or line break into
  // a space, so those need character references. The refused names start with a digit or hold a
  // space or quote; the refused values hold a control character, a lone surrogate and U+FFFF.
  const Case cases[] = {
      {QStringLiteral("Име"), QStringLiteral("a\tb\r\nc <&> \"'"), false},
      {QStringLiteral("_x.y-1"), QStringLiteral("😀"), false},
      {QStringLiteral("1st"), QStringLiteral("v"), true},
      {QStringLiteral("a b"), QStringLiteral("v"), true},
      {QStringLiteral("a\"b"), QStringLiteral("v"), true},
      {QStringLiteral("A"), QStringLiteral("bell\x07"), true},
      {QStringLiteral("A"), QString(QChar(0xD800)), true},
      {QStringLiteral("A"), QString(QChar(0xFFFF)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fieldName.toStdString());
    MemDataSet src;
    src.addField(c.fieldName, FieldType::WideString, 50);
    src.open();
    src.append();
    src.field(0)->setAsString(c.value);
    src.post();
    if (c.refused) {
      EXPECT_THROW(DataSetToXML(src, QString()), EQorException);
      QorXmlNode node(QStringLiteral("P"));
      EXPECT_THROW(DataSetToIXMLNode(src, node), EQorException);
      // A refused record must leave the caller's node without children, not with a half-written
      // one.
      EXPECT_EQ(node.childCount(), 0);
      continue;
    }
    MemDataSet dst;
    dst.addField(c.fieldName, FieldType::WideString, 50);
    XMLToDataSet(dst, DataSetToXML(src, QString()));
    ASSERT_EQ(dst.recordCount(), 1);
    dst.first();
    EXPECT_EQ(dst.field(0)->asString(), c.value);
  }
}

} // namespace
