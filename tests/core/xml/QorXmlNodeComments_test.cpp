/*
 * Parses one small document twice, with and without comments kept, and checks child counts, text,
 * serialised form and clone, then builds a comment node by hand and checks that it is written but
 * stays out of the element's text.
 */
#include "QorXmlNode.h"

#include <gtest/gtest.h>

TEST(QorXmlNodeComments, KeptInDocumentOrderOnlyWhenAsked)
{
  const QString text = QStringLiteral("<r><a/><!--first\r\nsecond--><b/>tail<!---->"
                                      "</r>");
  const auto dropped = QorXmlNode::parse(text);
  ASSERT_TRUE(dropped);
  // The three are a, b and the text "tail"; keeping comments adds one at index 1 and one at index
  // 4.
  EXPECT_EQ(dropped->childCount(), 3);

  const auto kept = QorXmlNode::parse(text, nullptr, QorXmlNode::Comments::Keep);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->childCount(), 5);
  EXPECT_TRUE(kept->child(1)->isComment());
  // XML line-end rules turn the CR LF pair into a single LF.
  EXPECT_EQ(kept->child(1)->text(), QStringLiteral("first\nsecond"));
  EXPECT_TRUE(kept->child(4)->isComment());
  EXPECT_EQ(kept->child(4)->text(), QString());
  // Comments are neither elements nor part of the element's text.
  EXPECT_EQ(kept->childElements().size(), 2);
  EXPECT_EQ(kept->text(), QStringLiteral("tail"));
  EXPECT_EQ(kept->toString(), QStringLiteral("<r><a/><!--first\nsecond--><b/>tail<!----></r>"));
  EXPECT_EQ(kept->clone()->toString(), kept->toString());
}

TEST(QorXmlNodeComments, CreatedCommentWritesItsText)
{
  QorXmlNode root(QStringLiteral("r"));
  root.appendChild(QorXmlNode::createComment(QStringLiteral(" note ")));
  root.appendText(QStringLiteral("x"));
  EXPECT_EQ(root.toString(), QStringLiteral("<r><!-- note -->x</r>"));
  EXPECT_EQ(root.text(), QStringLiteral("x"));
}
