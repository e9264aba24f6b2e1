/*
 * Covers a group of small helpers: reading an expression or control message from XML, splitting a
 * field reference into name and operation, choosing a component ID, filling a report data set and
 * setting up a hint window. The parsing helpers are run against tables of inputs and expected
 * results. The fill test needs the TestLibBinding fixture, because its outcome depends on whether
 * a module is loaded.
 */
#include "PomCompU.h"
#include "TestLibBinding.h"

#include "MemDataSet.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace NomComponentsTest {

// Bad XML is recorded as a failure here and gives null, so a caller must still test the pointer
// before using it.
std::unique_ptr<QorXmlNode> parsed(const char* xml)
{
  auto node = QorXmlNode::parse(QString::fromUtf8(xml));
  EXPECT_NE(node, nullptr) << xml;
  return node;
}

// The L children are joined with a carriage return, with none after the last. Empty lines count:
// A, +B, an empty one and C give A\r+B\r\rC.
TEST(NomComponents, ExpressionAndControlMessageFromAttributeOrLines)
{
  struct Case {
    const char* xml;
    const char* expression;
    const char* ctrlMsg;
  };
  const Case cases[] = {
      // The attribute wins over the child element.
      {"<C Expression=\"A+B\"><Expression><L Text=\"x\"/></Expression></C>", "A+B", ""},
      {"<C><Expression><L Text=\"A\"/><L Text=\"+B\"/><L Text=\"\"/><L Text=\"C\"/></Expression></C>", "A\r+B\r\rC", ""},
      {"<C><Expression><L Text=\"one\"/></Expression></C>", "one", ""},
      {"<C><Expression/></C>", "", ""},
      {"<C CtrlMsg=\"Грешка\"><Expression><L Text=\"E\"/></Expression></C>", "E", "Грешка"},
      {"<C><CtrlMsg><L Text=\"ред 1\"/><L Text=\"ред 2\"/></CtrlMsg></C>", "", "ред 1\rред 2"},
      {"<C/>", "", ""},
  };
  for (const Case& c : cases) {
    const auto node = parsed(c.xml);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(PrepareExpressionByXMLNode(node.get()), QString::fromUtf8(c.expression)) << c.xml;
    EXPECT_EQ(PrepareCtrlMsgByXMLNode(node.get()), QString::fromUtf8(c.ctrlMsg)) << c.xml;
  }
  EXPECT_EQ(PrepareExpressionByXMLNode(nullptr), QString());
}

// The part after the underscore is compared as a whole and without regard to case: Qty_NUM_x
// leaves NUM_x, which is no operation. Text without an underscore serves as both parts, so NUM is
// a field named NUM with feoNum.
TEST(NomComponents, FieldReferenceSplitsAtTheFirstUnderscore)
{
  struct Case {
    const char* text;
    const char* field;
    TFieldExpOperation operation;
  };
  const Case cases[] = {
      {"Sum_num", "Sum", feoNum},       {"Mark_flagfill", "Mark", feoFlagFill}, {"Price", "Price", feoNone},
      {"Qty_NUM_x", "Qty", feoNone},    {"NUM", "NUM", feoNum},                 {"FlagFill", "FlagFill", feoFlagFill},
      {"Sum_", "Sum", feoNone},         {"_num", "", feoNum},
  };
  for (const Case& c : cases) {
    // Both outputs start with values that Price must overwrite, so a helper that leaves either one
    // unset is noticed.
    QString field = QStringLiteral("old");
    TFieldExpOperation operation = feoNum;
    PrepareFieldNameAndOperation(QString::fromLatin1(c.text), field, operation);
    EXPECT_EQ(field, QString::fromLatin1(c.field)) << c.text;
    EXPECT_EQ(operation, c.operation) << c.text;
  }
}

// Only 0 means that no ID was given; a negative one such as -2 is kept.
TEST(NomComponents, ComponentIDFallsBackToTheDefault)
{
  EXPECT_EQ(PrepareCompID(0, 8), 8);
  EXPECT_EQ(PrepareCompID(0, 5), 5);
  EXPECT_EQ(PrepareCompID(3, 5), 3);
  EXPECT_EQ(PrepareCompID(-2, 5), -2);
}

class NomReportFill : public TestLibBinding {
protected:
  static std::unique_ptr<MemDataSet> source()
  {
    auto ds = std::make_unique<MemDataSet>();
    ds->addField(QStringLiteral("ID"), FieldType::Integer);
    ds->open();
    for (int v : {1, 2, 3}) {
      ds->append();
      ds->field(0)->setAsInteger(v);
      ds->post();
    }
    return ds;
  }
};

TEST_F(NomReportFill, TheReportModuleIsUsedOnlyWhenLoaded)
{
  const auto src = source();
  MemDataSet out;
  // Without the module the fill does nothing, so out does not even get fields.
  FillSprDataSet(src.get(), &out, QStringLiteral("<Spr/>"));
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Wenlo.dll"))) << "the helper never loads the module";
  EXPECT_EQ(out.fieldCount(), 0);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << "nothing is shown";

  // The test loads the module itself, as the helper will not. The log is cleared so that it holds
  // just the fill, where 3 is the number of source rows.
  hold(QStringLiteral("Wenlo.dll"));
  clearCalls(QStringLiteral("Wenlo.dll"));
  FillSprDataSet(src.get(), &out, QStringLiteral("<Spr/>"));
  EXPECT_EQ(out.recordCount(), 3);
  EXPECT_EQ(calls(QStringLiteral("Wenlo.dll")), QStringList{QStringLiteral("FillSprForOutDataSet 3 nil <Spr/>")});
}

TEST(NomComponents, HintWindowWritesInAFixedPitchFont)
{
  TCompHintWindow hint;
  EXPECT_EQ(hint.font().family(), QStringLiteral("Courier New"));
  EXPECT_EQ(hint.font().pointSize(), 10);
  EXPECT_TRUE(hint.windowFlags().testFlag(Qt::ToolTip));
}

} // namespace NomComponentsTest
