/*
 * Pins down the XML helpers: the QorXmlNode tree with its parser and writer, and the free
 * functions that read typed values, find nodes, escape text and turn memos and dataset rows into
 * nodes. The tests parse text or build a node, query or change it, and often compare toString()
 * with an exact string, so attribute order, escaping and self-closing tags are part of the
 * contract. The row tests share one filled MemDataSet record. Each test builds its own nodes and
 * data, so they can run in any order.
 */
#include "GlobalUXml.h"
#include "MemDataSet.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// A failed parse is recorded with the parser's reason, but EXPECT does not stop the test and null
// is still returned, so each caller asserts on the result before using it.
std::unique_ptr<QorXmlNode> parsed(const char* text)
{
  QString error;
  auto node = QorXmlNode::parse(QString::fromUtf8(text), &error);
  EXPECT_NE(node, nullptr) << error.toStdString();
  return node;
}
} // namespace

TEST(XmlNode, KeepsAttributeOrderThroughParseAndWrite)
{
  // The names are deliberately unsorted: a container that sorts its keys would give Alpha, Mid,
  // Zeta, a, b and fail here.
  const char* text = "<GroupBy Zeta=\"1\" Alpha=\"2\" Mid=\"3\" b=\"\" a=\"x\"><F Name=\"Сума\" OperationIdx=\"2\"/>"
                     "<F Name=\"Дата\"/></GroupBy>";
  auto root = parsed(text);
  ASSERT_TRUE(root);
  QStringList names;
  for (const auto& [name, value] : root->attributes())
    names << name;
  EXPECT_EQ(names, (QStringList{"Zeta", "Alpha", "Mid", "b", "a"}));
  // The exact round trip works because the input is already in the writer's form: double quotes,
  // no space between elements, empty elements self-closed.
  EXPECT_EQ(root->toString(), QString::fromUtf8(text));
  ASSERT_EQ(root->childElements().size(), 2);
  EXPECT_EQ(root->childElements().at(1)->attribute("Name"), QStringLiteral("Дата"));
}

TEST(XmlNode, SetAttributeKeepsPositionAndAppendsNew)
{
  QorXmlNode node(QStringLiteral("Column"));
  node.setAttribute("Width", 10);
  node.setAttribute("Visible", true);
  node.setAttribute("Sum", 12.5);
  // The second write replaces 10 with 20 in place, so Width stays first; removing and appending it
  // would move it behind Sum.
  node.setAttribute("Width", 20);
  node.setAttribute("Title", "Име & \"фамилия\" <x>");
  EXPECT_EQ(node.toString(),
            QStringLiteral("<Column Width=\"20\" Visible=\"True\" Sum=\"12.5\" Title=\"Име &amp; &quot;фамилия&quot; "
                           "&lt;x&gt;\"/>"));
  node.removeAttribute("Visible");
  EXPECT_FALSE(node.hasAttribute("Visible"));
  // Parsing the output again shows that the escaping of &, quotes and angle brackets loses
  // nothing.
  auto back = QorXmlNode::parse(node.toString());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->attribute("Title"), QStringLiteral("Име & \"фамилия\" <x>"));
}

TEST(XmlNode, MissingAttributeIsNullEmptyIsEmpty)
{
  auto root = parsed("<a Empty=\"\"/>");
  ASSERT_TRUE(root);
  // isEmpty() is true for a null QString too, so only isNull() tells a missing attribute from one
  // that is present but empty.
  EXPECT_TRUE(root->attribute("Missing").isNull());
  EXPECT_FALSE(root->attribute("Empty").isNull());
  EXPECT_TRUE(root->attribute("Empty").isEmpty());
  EXPECT_FALSE(root->attributeValue("Missing").isValid());
}

TEST(XmlNode, TextCloneAndDocument)
{
  auto root = parsed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <t>текст &amp; още</t>\n  <e/>\n</r>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->childCount(), 2); // whitespace between elements is not kept
  EXPECT_EQ(root->firstChildElement("t")->text(), QStringLiteral("текст & още"));
  // The copy must be deep: the new text set in it may not show up in the original.
  auto copy = root->clone();
  copy->firstChildElement("t")->setText(QStringLiteral("друг"));
  EXPECT_EQ(root->firstChildElement("t")->text(), QStringLiteral("текст & още"));
  EXPECT_EQ(copy->toString(), QStringLiteral("<r><t>друг</t><e/></r>"));
  const QByteArray document = copy->toDocument();
  EXPECT_TRUE(document.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  auto again = QorXmlNode::parse(document);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->toString(), copy->toString());
  // Taking a child detaches it: its parent link is cleared and it disappears from the old tree's
  // output.
  auto taken = again->takeChild(again->firstChildElement("e"));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->parent(), nullptr);
  EXPECT_EQ(again->toString(), QStringLiteral("<r><t>друг</t></r>"));
}

TEST(XmlNode, MalformedTextGivesNullAndReason)
{
  QString error;
  EXPECT_EQ(QorXmlNode::parse(QStringLiteral("<a><b></a>"), &error), nullptr);
  EXPECT_FALSE(error.isEmpty());
  // A null text is refused like a malformed one, not read as an empty tree.
  EXPECT_EQ(QorXmlNode::parse(QString(), &error), nullptr);
  EXPECT_FALSE(error.isEmpty());
}

TEST(XmlValues, DefaultsAndEmptyText)
{
  auto root = parsed("<s Name=\"x\" Empty=\"\" Flag=\"True\" Off=\"false\" Num=\"1\" Bad=\"maybe\"/>");
  ASSERT_TRUE(root);
  // The default's type does not convert the value: with the integer default 5 the text "x" still
  // comes back as text.
  EXPECT_EQ(GetValueByXML(root.get(), "Name", 5), QVariant(QStringLiteral("x")));
  EXPECT_EQ(GetValueByXML(root.get(), "Missing", 5), QVariant(5));
  // An attribute that is present but empty wins over the default, which is used when the attribute
  // or the node itself is missing.
  EXPECT_EQ(GetValueByXML(root.get(), "Empty", 5), QVariant(QString(QLatin1String(""))));
  EXPECT_FALSE(GetValueByXML(root.get(), "Missing").isValid());
  EXPECT_EQ(GetValueByXML(nullptr, "Name", 7), QVariant(7));
  EXPECT_TRUE(GetValueByXMLBool(root.get(), "Flag", false));
  EXPECT_FALSE(GetValueByXMLBool(root.get(), "Off", true));
  EXPECT_TRUE(GetValueByXMLBool(root.get(), "Num", false));
  // "maybe" is neither true nor false, so the default comes back, just as for a missing attribute.
  EXPECT_TRUE(GetValueByXMLBool(root.get(), "Bad", true));
  EXPECT_FALSE(GetValueByXMLBool(root.get(), "Missing", false));
}

TEST(XmlValues, VariantTextToBool)
{
  EXPECT_EQ(VariantTextToBool(QStringLiteral(" TRUE ")), std::optional<bool>(true));
  EXPECT_EQ(VariantTextToBool(QStringLiteral("false")), std::optional<bool>(false));
  // Numbers count as true when they are not zero. They are not cut to an integer first, or 0.5
  // below would become 0 and so false.
  EXPECT_EQ(VariantTextToBool(QStringLiteral("-1")), std::optional<bool>(true));
  EXPECT_EQ(VariantTextToBool(QStringLiteral("0.0")), std::optional<bool>(false));
  EXPECT_EQ(VariantTextToBool(QStringLiteral("0.5")), std::optional<bool>(true));
  // Unknown text gives an empty optional, which callers can tell apart from a real false.
  EXPECT_FALSE(VariantTextToBool(QStringLiteral("yes")).has_value());
  EXPECT_FALSE(VariantTextToBool(QString()).has_value());
}

TEST(XmlValues, FloatWithPointOrComma)
{
  auto root = parsed("<s P=\"12.5\" C=\"12,5\" T=\"abc\"/>");
  ASSERT_TRUE(root);
  EXPECT_EQ(GetValueByXMLFloat(root.get(), "P", 0), QVariant(12.5));
  EXPECT_EQ(GetValueByXMLFloat(root.get(), "C", 0), QVariant(12.5));
  // Text that is no number is handed back as it stands; the default 0 does not replace it.
  EXPECT_EQ(GetValueByXMLFloat(root.get(), "T", 0), QVariant(QStringLiteral("abc")));
  EXPECT_EQ(GetValueByXMLFloat(root.get(), "Missing", 3), QVariant(3.0));
  EXPECT_FALSE(GetValueByXMLFloat(root.get(), "Missing").isValid());
}

TEST(XmlFind, ByLocalNameAndAttributeValue)
{
  auto root = parsed("<r xmlns:q=\"urn:q\"><Col ID=\"1\" N=\"a\"/><q:Col ID=\"2\" N=\"b\"/><col ID=\"3\"/>"
                     "<Col N=\"c\"/><Col ID=\"5\" N=\"d\"/></r>");
  ASSERT_TRUE(root);
  // Returns the N attribute of the node found, which identifies the hit. The lower-case col has no
  // N, so a wrong match on it would give a null string and not "none".
  auto find = [&](const char* name, const QVariant& value) {
    QorXmlNode* node = FindXMLNodeByNameAndAttributeValue(root.get(), QString::fromUtf8(name), "ID", value);
    return node ? node->attribute("N") : QStringLiteral("none");
  };
  EXPECT_EQ(find("Col", 1), QStringLiteral("a"));
  EXPECT_EQ(find("Col", QStringLiteral("2")), QStringLiteral("b")); // local name, prefix ignored
  EXPECT_EQ(find("Col", 3), QStringLiteral("none"));                // name is case-sensitive
  EXPECT_EQ(find("Col", QVariant()), QStringLiteral("c"));          // missing attribute is Null
  // A number is matched by value, so 5.0 finds ID "5", while the text "05" on the next line is
  // compared as text and finds nothing.
  EXPECT_EQ(find("Col", 5.0), QStringLiteral("d"));
  EXPECT_EQ(find("Col", QStringLiteral("05")), QStringLiteral("none"));
  EXPECT_EQ(FindXMLNodeByNameAndAttributeValue(nullptr, "Col", "ID", 1), nullptr);
}

TEST(XmlText, ReservedCharacters)
{
  // The ampersand of an existing entity is escaped again, so applying this function twice changes
  // the text twice, unlike PrepareTextForXML.
  EXPECT_EQ(ReplaceXMLReservedCharacters(QStringLiteral("a&lt;b")), QStringLiteral("a&amp;lt;b"));
  EXPECT_EQ(ReplaceXMLReservedCharacters(QStringLiteral("<a x=\"1\" y='2'>&</a>")),
            QStringLiteral("&lt;a x=&quot;1&quot; y=&apos;2&apos;&gt;&amp;&lt;/a&gt;"));
}

TEST(XmlText, PrepareIsIdempotentAndReadable)
{
  const QString cyrillic = QStringLiteral("<r N=\"Иван Петров №5\"/>");
  const QString once = PrepareTextForXML(cyrillic);
  EXPECT_NE(once, cyrillic);
  EXPECT_EQ(PrepareTextForXML(once), once);
  EXPECT_EQ(TextFromPreparedXML(once), cyrillic);
  // Plain ASCII markup passes through unchanged, and TextFromPreparedXML likewise leaves
  // unprepared text alone, so both accept either form.
  EXPECT_EQ(PrepareTextForXML(QStringLiteral("<r/>")), QStringLiteral("<r/>"));
  EXPECT_EQ(TextFromPreparedXML(cyrillic), cyrillic);
}

TEST(XmlBlocks, AppendsRootOfPlainOrPreparedText)
{
  QorXmlNode target(QStringLiteral("Settings"));
  target.appendElement("First");
  EXPECT_TRUE(AddBlockXMLInNode(&target, QStringLiteral("<Grid Name=\"Заплати\"><Col ID=\"1\"/></Grid>")));
  // The attribute name is Cyrillic as well as its value, and both must come back readable from the
  // prepared form.
  EXPECT_TRUE(AddBlockXMLInNode(&target, PrepareTextForXML(QStringLiteral("<Dock Име=\"Ляво\"/>"))));
  // Refused blocks return false and leave no trace in the target, as the comparison at the end
  // shows.
  EXPECT_FALSE(AddBlockXMLInNode(&target, QStringLiteral("not xml")));
  EXPECT_FALSE(AddBlockXMLInNode(nullptr, QStringLiteral("<a/>")));
  EXPECT_EQ(target.toString(), QStringLiteral("<Settings><First/><Grid Name=\"Заплати\"><Col ID=\"1\"/></Grid>"
                                              "<Dock Име=\"Ляво\"/></Settings>"));
}

TEST(XmlMemo, OneLineChildPerLine)
{
  QorXmlNode node(QStringLiteral("Note"));
  AddMemoTextToXMLNode(QString(), &node);
  EXPECT_EQ(node.childCount(), 0);
  // The pair \r\n is one line break, so there is no blank line between the two and no \r left in
  // the text.
  AddMemoTextToXMLNode(QStringLiteral("първи\r\nвтори"), &node);
  EXPECT_EQ(node.toString(), QStringLiteral("<Note><Line1 Text=\"първи\"/><Line2 Text=\"втори\"/></Note>"));
  QorXmlNode other(QStringLiteral("Note"));
  // The blank middle line keeps its number as Line2 with an empty Text, while the final \n does
  // not open a fourth line.
  AddMemoTextToXMLNode(QStringLiteral("a\n\nc\n"), &other);
  ASSERT_EQ(other.childCount(), 3);
  EXPECT_EQ(other.child(1)->name(), QStringLiteral("Line2"));
  EXPECT_EQ(other.child(1)->attribute("Text"), QString(QLatin1String("")));
  AddMemoTextToXMLNode(QStringLiteral("x"), nullptr);
}

TEST(NullHelpers, Variants)
{
  EXPECT_FALSE(NullIf(5, 5).isValid());
  EXPECT_EQ(NullIf(5, 6), QVariant(5));
  // Values of different types are compared loosely: the text "5" equals the number 5 and so gives
  // null.
  EXPECT_FALSE(NullIf(QStringLiteral("5"), 5).isValid());
  EXPECT_EQ(IsNullOrEmptyStr(QString(QLatin1String("")), 7), QVariant(7));
  EXPECT_EQ(IsNullOrEmptyStr(QVariant(), 7), QVariant(7));
  // Zero is a value, not an empty text, so it is kept.
  EXPECT_EQ(IsNullOrEmptyStr(0, 7), QVariant(0));
  EXPECT_EQ(IsNullOrEmptyStr(QStringLiteral("x"), 7), QVariant(QStringLiteral("x")));
  EXPECT_EQ(IsNull(QVariant(), 3), QVariant(3));
  // IsNull replaces only a null; the empty text that IsNullOrEmptyStr turns into its default stays
  // here.
  EXPECT_EQ(IsNull(QString(QLatin1String("")), 3), QVariant(QString(QLatin1String(""))));
  EXPECT_EQ(IsNull(0, 3), QVariant(0));
}

TEST(XmlNode, DeclaredEncodingOfTextAndBytes)
{
  // Wide text is read as it stands whatever its declaration says; bytes follow the declaration.
  const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r N=\"Заплата\"/>");
  auto fromText = QorXmlNode::parse(text);
  ASSERT_TRUE(fromText);
  EXPECT_EQ(fromText->attribute("N"), QStringLiteral("Заплата"));
  // In windows-1251 each Cyrillic letter is one byte, so these seven bytes spell the word only if
  // the declared encoding is followed.
  const QByteArray bytes = QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r N=\"") +
                           QByteArray("\xc7\xe0\xef\xeb\xe0\xf2\xe0") + QByteArray("\"/>");
  auto fromBytes = QorXmlNode::parse(bytes);
  ASSERT_TRUE(fromBytes);
  EXPECT_EQ(fromBytes->attribute("N"), QStringLiteral("Заплата"));
}

namespace {
// One record of every kind the writer tells apart.
void fillRowKinds(MemDataSet& ds)
{
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  ds.addField(QStringLiteral("Born"), FieldType::Date);
  // This field gets no value below, so the record also holds a null.
  ds.addField(QStringLiteral("Empty"), FieldType::WideString, 20);
  ds.addField(QStringLiteral("Pic"), FieldType::Blob);
  ds.addField(QStringLiteral("Note"), FieldType::WideMemo);
  ds.addField(QStringLiteral("Amount"), FieldType::Float);
  ds.addField(QStringLiteral("Paid"), FieldType::Boolean);
  ds.open();
  ds.append();
  ds.fieldByName("ID")->setAsInteger(7);
  ds.fieldByName("Name")->setAsString(QStringLiteral("Иван & \"сие\""));
  // With a valid date and no valid time, QDateTime takes midnight, so the value carries a date
  // alone.
  ds.fieldByName("Born")->setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime()));
  ds.fieldByName("Pic")->setAsBytes(QByteArray("\x01\x02", 2));
  ds.fieldByName("Note")->setAsString(QStringLiteral("ред 1\r\nред 2"));
  ds.fieldByName("Amount")->setAsFloat(12.5);
  ds.fieldByName("Paid")->setAsBoolean(true);
  ds.post();
}
} // namespace

TEST(DataSetRowXml, FieldsBecomeAttributesInOrder)
{
  MemDataSet ds;
  fillRowKinds(ds);
  QorXmlNode node(QStringLiteral("Row"));
  // An attribute set beforehand must stay, with the row's fields added after it.
  node.setAttribute(QStringLiteral("Kept"), QStringLiteral("1"));
  AddDataSetRowToXMLNode(&ds, &node, false);
  // The null field, the blob and, because the flag is false, the memo leave no attribute. The date
  // is written day first: 5 March 2024 becomes 05.03.2024.
  EXPECT_EQ(node.toString(), QStringLiteral("<Row Kept=\"1\" ID=\"7\" Name=\"Иван &amp; &quot;сие&quot;\" "
                                            "Born=\"05.03.2024\" Amount=\"12.5\" Paid=\"True\"/>"));
}

TEST(DataSetRowXml, MemosAsLineChildrenWhenAsked)
{
  MemDataSet ds;
  fillRowKinds(ds);
  QorXmlNode node(QStringLiteral("Row"));
  AddDataSetRowToXMLNode(&ds, &node, true);
  // Just one child: the memo moves into an element named after its field, while the blob is left
  // out here too.
  ASSERT_EQ(node.childElements().size(), 1);
  const QorXmlNode* note = node.childElements().at(0);
  EXPECT_EQ(note->toString(),
            QStringLiteral("<Note><Line1 Text=\"ред 1\"/><Line2 Text=\"ред 2\"/></Note>"));
  EXPECT_FALSE(node.hasAttribute(QStringLiteral("Note")));
  EXPECT_FALSE(node.hasAttribute(QStringLiteral("Pic")));
  EXPECT_EQ(node.attribute(QStringLiteral("ID")), QStringLiteral("7"));
}

TEST(DataSetRowXml, NothingWithoutDataSetOrNode)
{
  MemDataSet ds;
  fillRowKinds(ds);
  QorXmlNode node(QStringLiteral("Row"));
  // A null dataset or a null node makes the call do nothing, so the row element stays bare.
  AddDataSetRowToXMLNode(nullptr, &node, true);
  AddDataSetRowToXMLNode(&ds, nullptr, true);
  EXPECT_EQ(node.toString(), QStringLiteral("<Row/>"));
}
