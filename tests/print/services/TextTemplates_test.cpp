/*
 * Checks loading text templates from XML into a table and writing a list of them back as XML.
 * Loading appends one row per key, repeating the template's not-found and empty-key values on
 * each, so several loads into one table add up. The fixture opens an empty table for each test and
 * flattens its rows into strings for comparison. The writer test ends by loading its own output,
 * which ties both directions together.
 */
#include "MemDataSet.h"
#include "QStringPrint.h"
#include "QorException.h"
#include "TextTemplates.h"

#include <gtest/gtest.h>

namespace TextTemplatesTest {

QString S(const char* text) { return QString::fromUtf8(text); }

class TextTemplates : public ::testing::Test {
protected:
  // The fields have to be in place before the table is opened.
  void SetUp() override
  {
    AddTextTemplateFields(table);
    table.open();
  }
  // Each row as "template|key|value|not found|empty key", in table order.
  QStringList rows()
  {
    QStringList out;
    // Walks the table to its end, so a test that checks the current record must do so before
    // calling this.
    for (table.first(); !table.eof(); table.next()) {
      QStringList parts;
      for (const char* f : {"TemplateName", "Key", "Value", "KeyNotFoundValue", "EmptyKeyValue"})
        parts << table.fieldByName(QString::fromLatin1(f))->asString();
      out << parts.join(u'|');
    }
    return out;
  }
  MemDataSet table;
};

TEST_F(TextTemplates, VersionTwoLoadsOneRowPerKeyAndOneForAKeylessTemplate)
{
  // The rows of one key are joined with CR LF and the result is trimmed: " мъж" and an empty row
  // give "мъж". "Пол" has no EmptyKey, so its empty-key value falls back to "лице". Element names
  // match in either case, as KEY shows.
  LoadTextTemplates(table, S("<TextTemplates Version=\"2\">"
                             "<TextTemplate Name=\"Пол\"><NoKey><Row Text=\"лице\"/></NoKey>"
                             "<Key Name=\"М\"><Row Text=\" мъж\"/><Row Text=\"\"/></Key>"
                             "<KEY Name=\"Ж\"><Row Text=\"жена\"/><Row Text=\"и майка\"/></KEY></TextTemplate>"
                             "<TextTemplate Name=\"Подпис\"><NoKey/><EmptyKey><Row Text=\"празен\"/></EmptyKey>"
                             "</TextTemplate></TextTemplates>"));
  // Loading leaves the table on its first record.
  EXPECT_EQ(table.recNo(), 1);
  EXPECT_EQ(rows(), (QStringList{S("Пол|М|мъж|лице|лице"), S("Пол|Ж|жена\r\nи майка|лице|лице"),
                                 S("Подпис||||празен")}));
}

TEST_F(TextTemplates, VersionOneIsOneTemplateAndOtherVersionsLoadNothing)
{
  // A missing Version is read as version 1, where the root itself is the template and an absent
  // name becomes "Шаблон_0".
  LoadTextTemplates(table, S("<TextTemplates><NoKey><Row Text=\"  \"/><Row Text=\"друг\"/></NoKey>"
                             "<key Name=\"1\"><Row Text=\"едно\"/></key></TextTemplates>"));
  LoadTextTemplates(table, S("<TextTemplates Version=\"1\" Name=\"Именуван\"/>"));
  LoadTextTemplates(table, S("<TextTemplates Version=\"3\"><TextTemplate Name=\"Х\"/></TextTemplates>"));
  // An empty text adds nothing and does not raise, unlike malformed XML.
  LoadTextTemplates(table, QString());
  EXPECT_EQ(rows(), (QStringList{S("Шаблон_0|1|едно|друг|друг"), S("Именуван||||")}));
}

TEST_F(TextTemplates, MalformedTextRaisesAndAppendsNothing)
{
  EXPECT_THROW(LoadTextTemplates(table, S("<TextTemplates Version=\"2\"><TextTemplate>")), EQorException);
  EXPECT_EQ(table.recordCount(), 0);
}

TEST(TextTemplatesWriter, WritesVersionTwoWithRowsPerLine)
{
  // Each template is name, not-found value, empty-key value and its keys. CR LF, a lone CR and a
  // lone LF each end a line. A final line end gives no extra row, but the empty line in the middle
  // does.
  const QList<TTextTemplate> templates{
      {S("Пол"), S("лице"), QString(), {{S("  М "), S("мъж\r\nи баща\n")}, {S("Ж"), S("жена\rс\n\nред")}}},
      {S("Празен"), QString(), QString(), {}}};
  EXPECT_EQ(TextTemplatesToXML(templates),
            S("<TextTemplates Version=\"2\"><TextTemplate Name=\"Пол\"><NoKey><Row Text=\"лице\"/></NoKey>"
              "<EmptyKey/><Key Name=\"М\"><Row Text=\"мъж\"/><Row Text=\"и баща\"/></Key>"
              "<Key Name=\"Ж\"><Row Text=\"жена\"/><Row Text=\"с\"/><Row Text=\"\"/><Row Text=\"ред\"/></Key>"
              "</TextTemplate><TextTemplate Name=\"Празен\"><NoKey/><EmptyKey/></TextTemplate></TextTemplates>\r\n"));
  EXPECT_EQ(TextTemplatesToXML({}), S("<TextTemplates Version=\"2\"/>\r\n"));

  // What is written reads back the same.
  MemDataSet table;
  AddTextTemplateFields(table);
  table.open();
  LoadTextTemplates(table, TextTemplatesToXML(templates));
  // Two keys of the first template plus one row for the keyless second.
  ASSERT_EQ(table.recordCount(), 3);
  table.setRecNo(2);
  // The mixed line ends come back as CR LF, with the empty line kept. Record numbers start at 1,
  // so record 2 is the key "Ж".
  EXPECT_EQ(table.fieldByName(S("Value"))->asString(), S("жена\r\nс\r\n\r\nред"));
}

} // namespace TextTemplatesTest
