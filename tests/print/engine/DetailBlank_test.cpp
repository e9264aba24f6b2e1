/*
 * Checks the detail blank, a print element that runs a nested description over a named table once
 * per master row. The fixture builds a two-row master and a two-row detail table. Some tests load
 * a whole description and read the result as text or from a page canvas, which covers the joined
 * run; others call the element's own steps directly: joining the field lists, merging the two root
 * nodes, and loading and saving its XML. The table list holds pointers, so a data set added to it
 * must stay alive while an element uses it.
 */
#include "DetailBlank.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintEngineFixture.h"
#include "QStringPrint.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace DetailBlankTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

QString Box(const char* text, const char* extra = "")
{
  // Both places are filled by one arg call, so a percent mark inside the text is not taken for a
  // place. BeginX of 10 is what the margin test adds to the parent's margin.
  return S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" %1>%2</TextBox>").arg(S(extra), S(text));
}

// A detail blank over "Квартали" whose nested description holds the elements.
QString Detail(const char* attributes, const QString& nested)
{
  return S("<DetailBlank ObjectTypeIdx=\"12\" TableName=\"Квартали\" %1>%2</DetailBlank>").arg(S(attributes), nested);
}

class DetailBlank : public ::testing::Test {
protected:
  void SetUp() override
  {
    master = PrintEngineFixture::MakeMaster({{S("Русе"), 7, 1}, {S("Варна"), 15, 2}});
    quarters.addField(QStringLiteral("Name"), FieldType::WideString, 30)->setDisplayLabel(S("Квартал"));
    quarters.open();
    for (const char* name : {"Център", "Дружба"}) {
      quarters.append();
      quarters.field(0)->setAsString(S(name));
      quarters.post();
    }
    // Leaves the cursor on row 2, the position that the text run has to give back.
    quarters.last();
    // The name here is what TableName is matched with. The entry points at the set itself, so a
    // field that a test adds to it later is seen by the run.
    tables.append({S("Квартали"), &quarters});
  }
  QString text(const QString& description)
  {
    TPrintData document(master.get(), &params, &tables, nullptr);
    // The method returns a value, so it can't use ASSERT_TRUE, which needs a void function; a
    // failed load is reported and the run still goes on.
    EXPECT_TRUE(document.LoadDescription(description));
    return document.GetText();
  }
  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
  MemDataSet quarters;
  TNamedTables tables;
};

TEST_F(DetailBlank, TheNestedDescriptionRunsOncePerDetailRowUnderEveryMasterRow)
{
  // The nested boxes read the master's Town by its own name and the detail's Name through the
  // prefix, as Q_Name. The nested NewValue sets a variable to the field's value and its label, and
  // the box after the detail still sees it, so after the second row it prints "Дружба Квартал".
  const QString out = text(S("<Print>") +
                           Detail("Prefix=\"Q_\"", S("<Print>") + Box("F.Town.F - F.Q_Name.F") +
                                                       S("<NewValue ObjectTypeIdx=\"10\">Последен=F.Q_Name.F "
                                                         "FN.Q_Name.FN</NewValue></Print>")) +
                           Box("след V.Последен.V") + S("</Print>"));
  EXPECT_EQ(out, S("Русе - Център\r\nРусе - Дружба\r\nслед Дружба Квартал\r\n"
                   "Варна - Център\r\nВарна - Дружба\r\nслед Дружба Квартал\r\n"));
  // The detail table stands where it stood before.
  EXPECT_EQ(quarters.recNo(), 2);
}

TEST_F(DetailBlank, TheNestedRunPrintsOnTheParentsCanvasWithTheParentsMargins)
{
  QorPageCanvas canvas;
  // The parent makes two copies per master row and the detail is bound to copy 1, so 2 master rows
  // x 1 copy x 2 detail rows give four names.
  PrintEngineFixture::RunReport(
      master.get(), &params, &tables, canvas,
      S("<Print MarginLeftNew=\"20\" NumberOfCopies=\"2\" CopyType=\"1\">") +
          Detail("Prefix=\"Q_\" ShowInCopies=\"1\"", S("<Print>") + Box("F.Q_Name.F V.CopyNumber.V") + S("</Print>")) +
          S("</Print>"));
  QStringList texts;
  for (const QorPageOp& op : canvas.page().texts()) {
    texts << op.text;
    // The name and the copy number arrive as separate texts. Only the name starts at the box's
    // left edge: parent margin 20 + BeginX 10 = 30.
    if (op.text != QLatin1String("1")) {
      EXPECT_DOUBLE_EQ(op.left(), 30);
    }
  }
  // Only in copy 1 of each master row; the nested run has one copy of its own.
  EXPECT_EQ(texts.join(QLatin1Char(' ')), S("Център 1 Дружба 1 Център 1 Дружба 1"));
}

TEST_F(DetailBlank, NamesThatClashOrATableThatIsMissingStopTheRunWithAMessage)
{
  // The first case uses only its attributes; its message is written out at the check, hence the
  // null.
  const struct {
    const char* attributes;
    const char* message;
  } cases[] = {
      {"Prefix=\"\"", nullptr},
      {"TableName=\"Няма\"", "Не е намерена таблица \"Няма\"!"},
  };
  // A detail field named like a master field, no prefix.
  quarters.close();
  // Now both tables have a "Town", and with an empty prefix nothing keeps the two apart in the
  // joined field list.
  quarters.addField(QStringLiteral("Town"), FieldType::WideString, 30);
  quarters.open();
  TPrintData clash(master.get(), &params, &tables, nullptr);
  clash.mainDocument = false;
  ASSERT_TRUE(clash.LoadDescription(S("<Print>") + Detail(cases[0].attributes, S("<Print/>")) + S("</Print>")));
  QStringList lines;
  try {
    clash.PrintToText(lines);
    // Without this a run that raises nothing would pass, since the checks stand in the catch
    // block.
    ADD_FAILURE() << "ran";
  } catch (const EQorException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              S("Полето \"Town\" се среща и в основните данни! Задайте префикс на детайлната бланка."));
  }
  TPrintData missing(master.get(), &params, &tables, nullptr);
  missing.mainDocument = false;
  ASSERT_TRUE(
      missing.LoadDescription(S("<Print><DetailBlank ObjectTypeIdx=\"12\" %1/></Print>").arg(S(cases[1].attributes))));
  try {
    missing.PrintToText(lines);
    ADD_FAILURE() << "ran";
  } catch (const EQorException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S(cases[1].message));
  }
  // A run that ends by an exception must leave the list of tables with just the fixture's one
  // entry.
  EXPECT_EQ(tables.size(), 1);
}

TEST_F(DetailBlank, TheDetailMasterCopiesFieldsAndRows)
{
  TPrintContext context;
  context.master = master.get();
  TDetailBlank element(context);
  // No print run sets up this element, so the test gives it the tables and the master itself.
  element.tables = &tables;
  // Hides Rate, so that the copy can be checked to carry the visible flag as well as the label and
  // format.
  master->field(2)->visible = false;
  MemDataSet table;
  element.PrepareDetailDataSet(table, S("Квартали"), S("Q_"));
  // The master's fields come first under their own names, and the detail's follow with the prefix.
  EXPECT_EQ(table.fieldNames(), (QStringList{S("Town"), S("Count"), S("Rate"), S("Q_Name")}));
  EXPECT_EQ(table.field(0)->displayLabel(), S("Град"));
  EXPECT_EQ(table.field(2)->displayFormat, S("0.000"));
  EXPECT_FALSE(table.field(2)->visible);
  EXPECT_EQ(table.field(3)->displayLabel(), S("Квартал"));
  EXPECT_EQ(table.field(3)->size(), 30);
  ASSERT_EQ(table.recordCount(), 2);
  table.first();
  EXPECT_EQ(table.field(0)->asString(), S("Русе"));
  EXPECT_EQ(table.field(3)->asString(), S("Център"));
  table.last();
  // The last row still has count 7: only the master's current record is used, repeated beside each
  // detail row, so 1 x 2 detail rows give two records and "Варна" 15 doesn't appear.
  EXPECT_EQ(table.field(1)->asInteger(), 7);
  EXPECT_EQ(table.field(3)->asString(), S("Дружба"));

  // An empty detail table gives an empty detail master.
  MemDataSet none;
  none.addField(QStringLiteral("Name"), FieldType::WideString, 30);
  none.open();
  tables.append({S("Празна"), &none});
  MemDataSet empty;
  element.PrepareDetailDataSet(empty, S("Празна"), S("Q_"));
  EXPECT_EQ(empty.recordCount(), 0);
  // The structure is built even without rows: three master fields and one detail field.
  EXPECT_EQ(empty.fieldCount(), 4);
}

// A detail table's text of no declared length (a query's column) is copied
// whole, longer than the size its field carries.
TEST_F(DetailBlank, TheDetailMasterKeepsLongTextsOfUnlimitedFields)
{
  TPrintContext context;
  // The context has no master here, so the detail's field is the first one of the result.
  TDetailBlank element(context);
  element.tables = &tables;
  MemDataSet notes;
  Field* note = notes.addField(QStringLiteral("Note"), FieldType::WideString, 255);
  note->setSizeLimited(false);
  notes.open();
  // 8 characters x 60 = 480, well over the declared 255, so a copy cut at the field's size would
  // show.
  const QString longText = S("бележка ").repeated(60);
  notes.append();
  note->setAsString(longText);
  notes.post();
  tables.append({S("Бележки"), &notes});
  MemDataSet table;
  element.PrepareDetailDataSet(table, S("Бележки"), QString());
  ASSERT_EQ(table.recordCount(), 1);
  table.first();
  EXPECT_EQ(table.field(0)->asString(), longText);
}

TEST_F(DetailBlank, MergedRootTakesOnlyTheCopySettingsAndElementsOfTheNested)
{
  const QString parent =
      S("<Print FontName=\"Arial\" SinglyPages=\"True\" CopyType=\"1\" NumberOfCopies=\"3\" MarginLeftNew=\"5\"/>");
  // Both roots set FontName and the parent's wins. CopyType comes from the nested root, and
  // NumberOfCopies, which the nested root lacks, becomes 1 and not the parent's 3.
  const auto merged = QorXmlNode::parse(TDetailBlank::MergeRootSettings(
      parent, S("<Print FontName=\"Times\" CopyType=\"1\"><TextBox ObjectTypeIdx=\"1\">а</TextBox><NewLine "
                "ObjectTypeIdx=\"4\"/></Print>")));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->attribute(S("FontName")), S("Arial"));
  EXPECT_EQ(merged->attribute(S("MarginLeftNew")), S("5"));
  EXPECT_EQ(merged->attribute(S("SinglyPages")), S("False"));
  EXPECT_EQ(merged->attribute(S("CopyType")), S("1"));
  EXPECT_EQ(merged->attribute(S("NumberOfCopies")), S("1"));
  ASSERT_EQ(merged->childElements().size(), 2);
  EXPECT_EQ(merged->childElements()[1]->name(), S("NewLine"));

  // With no nested description the parent's CopyType of 1 must not leak through: it becomes 0 and
  // there are no elements.
  const auto bare = QorXmlNode::parse(TDetailBlank::MergeRootSettings(parent, QString()));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->attribute(S("CopyType")), S("0"));
  EXPECT_EQ(bare->childCount(), 0);
  EXPECT_TRUE(TDetailBlank::MergeRootSettings(QString(), S("<Print/>")).isEmpty());
}

TEST_F(DetailBlank, TheElementTextRoundTrips)
{
  TPrintContext context;
  TDetailBlank element(context);
  // The attributes are given in another order than SaveToXML writes them, so the expected text
  // fixes the written order, while the nested description must come back unchanged.
  element.LoadFromXML(Detail("ObjectName=\"Квартали\" ShowInCopies=\"2\" PrintKind=\"Footer\" Prefix=\"Q_\"",
                             S("<Print CopyType=\"1\"><NewLine ObjectTypeIdx=\"4\"/></Print>")));
  EXPECT_EQ(element.printKind, pkFooter);
  EXPECT_FALSE(element.InCopy(1));
  EXPECT_EQ(element.SaveToXML(),
            S("<DetailBlank ObjectTypeIdx=\"12\" ObjectName=\"Квартали\" TableName=\"Квартали\" ShowInCopies=\"2\" "
              "PrintKind=\"Footer\" Prefix=\"Q_\"><Print CopyType=\"1\"><NewLine ObjectTypeIdx=\"4\"/></Print>"
              "</DetailBlank>"));
  TDetailBlank bare(context);
  // Attributes that are absent on loading are written out on saving, empty or, for PrintKind, as
  // the default "Data".
  bare.LoadFromXML(S("<DetailBlank ObjectTypeIdx=\"12\"/>"));
  EXPECT_TRUE(bare.description.isEmpty());
  EXPECT_EQ(bare.printKind, pkData);
  EXPECT_EQ(bare.SaveToXML(), S("<DetailBlank ObjectTypeIdx=\"12\" ObjectName=\"\" TableName=\"\" ShowInCopies=\"\" "
                                "PrintKind=\"Data\" Prefix=\"\"/>"));
}

} // namespace DetailBlankTest
