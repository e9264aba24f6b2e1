/*
 * Checks the BlankAddParams text through its three uses: building it from a name, a flag and an
 * extra element, changing the name in an existing text, and reading it back. Building and renaming
 * report malformed XML in an error box, so those tests first create an ErrorBoxes object, which
 * scripts the answers and records what would be shown. Reading gives empty values for a text it
 * cannot use.
 */
#include "BlankAddParams.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace BlankAddParamsTest {

const QString kCaption = QStringLiteral("Възникнала е грешка при подготовка на допълнителни параметри за бланка");

// Records the error boxes shown meanwhile (message and details); each box
// takes one scripted answer, so nothing is shown.
class ErrorBoxes {
public:
  // Must be created before the call under test. It empties the shared list, queues one answer per
  // expected box, and keeps the earlier hook for the destructor to restore.
  explicit ErrorBoxes(int expected)
  {
    shown().clear();
    for (int i = 0; i < expected; ++i)
      ScriptedAnswers::push(mrOk);
    previous_ = SetErrorLogHook(&record);
  }
  ~ErrorBoxes()
  {
    SetErrorLogHook(previous_);
    // Answers left unused are dropped so that they cannot reach a later test.
    ScriptedAnswers::clear();
  }
  // The list is static because the hook is a plain function without an object. All instances share
  // it, so only one should be alive at a time.
  static QStringList& shown()
  {
    static QStringList boxes;
    return boxes;
  }

private:
  // Joins message and details, so a test finds the caption in whichever of the two carries it.
  static void record(int, int, const QString& details, const QString& text) { shown() << text + u'|' + details; }
  TErrorLogHook previous_ = nullptr;
};

TEST(BlankAddParams, BuildsTheDocumentFromNameFlagAndExtraElement)
{
  EXPECT_EQ(PrepareBlankAddParamsText(QStringLiteral("Служебна бележка"), QString(), false),
            QStringLiteral("<BlankAddParams BlankName=\"Служебна бележка\"/>\r\n"));
  // The flag appears only when true; the name attribute is written even when empty.
  EXPECT_EQ(PrepareBlankAddParamsText(QString(), QString(), true),
            QStringLiteral("<BlankAddParams BlankName=\"\" DisablePrintAndSave=\"True\"/>\r\n"));
  // With no name, flag or extra element the result is an empty string, not an empty root element.
  EXPECT_EQ(PrepareBlankAddParamsText(QString(), QString(), false), QString());

  const QString categories = QStringLiteral("<FieldCategories><Cat Name=\"Възнаграждения\"><Salary Code=\"101\"/>"
                                            "</Cat></FieldCategories>");
  const QString expected =
      QStringLiteral("<BlankAddParams BlankName=\"\">") + categories + QStringLiteral("</BlankAddParams>\r\n");
  // The declaration is not copied; a text prepared for the parser reads the same.
  EXPECT_EQ(PrepareBlankAddParamsText(QString(), QStringLiteral("<?xml version=\"1.0\"?>") + categories, false),
            expected);
  EXPECT_EQ(PrepareBlankAddParamsText(QString(), PrepareTextForXML(categories), false), expected);
}

TEST(BlankAddParams, MalformedExtraTextShowsTheErrorAndGivesNothing)
{
  // One answer is queued, and hasAnswer() must be false at the end: the box was really asked for.
  // The valid name and flag do not save the result, which is empty.
  ErrorBoxes boxes(1);
  EXPECT_EQ(PrepareBlankAddParamsText(QStringLiteral("Бланка"), QStringLiteral("<FieldCategories><Cat>"), true),
            QString());
  ASSERT_EQ(ErrorBoxes::shown().size(), 1);
  EXPECT_TRUE(ErrorBoxes::shown().first().contains(kCaption)) << ErrorBoxes::shown().first().toStdString();
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

TEST(BlankAddParams, AddingTheNameKeepsFlagAndChildOfAnyRoot)
{
  // The lowercase root keeps its spelling, and the name is replaced where it stands, before the
  // flag.
  QString text = QStringLiteral("<blankaddparams BlankName=\"Стара\" DisablePrintAndSave=\"True\">"
                                "<FieldCategories><Cat Name=\"А\"/></FieldCategories></blankaddparams>\r\n");
  AddBlankNameToBlankAddParams(text, QStringLiteral("Нова"));
  EXPECT_EQ(text, QStringLiteral("<blankaddparams BlankName=\"Нова\" DisablePrintAndSave=\"True\">"
                                 "<FieldCategories><Cat Name=\"А\"/></FieldCategories></blankaddparams>\r\n"));

  // Without an existing BlankName the attribute is added after the others, and the rewritten text
  // gains a line end.
  QString flagOnly = QStringLiteral("<BlankAddParams DisablePrintAndSave=\"True\"/>");
  AddBlankNameToBlankAddParams(flagOnly, QStringLiteral("Б"));
  EXPECT_EQ(flagOnly, QStringLiteral("<BlankAddParams DisablePrintAndSave=\"True\" BlankName=\"Б\"/>\r\n"));

  // An empty text is no error here: the root element is created to hold the name.
  QString empty;
  AddBlankNameToBlankAddParams(empty, QStringLiteral("Служебна бележка"));
  EXPECT_EQ(empty, QStringLiteral("<BlankAddParams BlankName=\"Служебна бележка\"/>\r\n"));
}

TEST(BlankAddParams, AddingTheNameToMalformedTextShowsTheErrorAndKeepsTheText)
{
  ErrorBoxes boxes(1);
  QString text = QStringLiteral("<BlankAddParams BlankName=\"А\">");
  AddBlankNameToBlankAddParams(text, QStringLiteral("Б"));
  // The text is passed by reference and changed in place, so a failure must leave it exactly as it
  // was, without even the added line end.
  EXPECT_EQ(text, QStringLiteral("<BlankAddParams BlankName=\"А\">"));
  ASSERT_EQ(ErrorBoxes::shown().size(), 1);
  EXPECT_TRUE(ErrorBoxes::shown().first().contains(kCaption));
}

TEST(BlankAddParams, ReadersTakeTheRootInAnyCase)
{
  // Feeds the builder's own output to the reader; the child element comes back as text identical
  // to what went in.
  const TBlankAddParams read = ReadBlankAddParams(PrepareBlankAddParamsText(
      QStringLiteral("Бланка"), QStringLiteral("<FieldCategories><Cat Name=\"А\"/></FieldCategories>"), true));
  EXPECT_EQ(read.blankName, QStringLiteral("Бланка"));
  EXPECT_TRUE(read.disablePrintAndSave);
  EXPECT_EQ(read.fieldCategoriesXML, QStringLiteral("<FieldCategories><Cat Name=\"А\"/></FieldCategories>"));

  // The lowercase root is accepted, and a flag of "0" reads as false even though the attribute is
  // present.
  const TBlankAddParams lower =
      ReadBlankAddParams(QStringLiteral("<blankaddparams BlankName=\"Б\" DisablePrintAndSave=\"0\"/>"));
  EXPECT_EQ(lower.blankName, QStringLiteral("Б"));
  EXPECT_FALSE(lower.disablePrintAndSave);
  EXPECT_TRUE(lower.fieldCategoriesXML.isEmpty());

  // The first text has usable attributes under a different root, so it shows that the root name
  // decides. The second is cut off and the third is empty.
  for (const char* other :
       {"<Other BlankName=\"Б\" DisablePrintAndSave=\"True\"/>", "<BlankAddParams BlankName=\"Б\"", ""}) {
    const TBlankAddParams none = ReadBlankAddParams(QString::fromUtf8(other));
    EXPECT_TRUE(none.blankName.isEmpty()) << other;
    EXPECT_FALSE(none.disablePrintAndSave) << other;
  }
}

} // namespace BlankAddParamsTest
