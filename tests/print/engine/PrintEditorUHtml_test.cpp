/*
 * Checks the export of data sets as an HTML page, first as a list of lines and then as a file on
 * disk. The first tests call TablesHtmlLines at 96 dpi and pick out style rules and cells by their
 * prefix. Class names tie the two together: Cell_, table index, column index and row kind, where
 * the kinds separate captions, alternating records and sums. The HtmlPage fixture redirects the
 * export folder and the opening of the result, so the file test can read the written bytes and the
 * reported paths.
 */
#include "PrintEditorU.h"
#include "PrintEditorUHtml.h"
#include "GlobalUFiles.h"
#include "MemDataSet.h"
#include "PrintTableAttributes.h"
#include "QuietTest.h"
#include "TestSupport.h"
#include "GlobalUFiles.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace PrintEditorUHtmlTest {

QString S(const char* text) { return QString::fromUtf8(text); }

std::unique_ptr<MemDataSet> towns(int rows, const char* townLabel = "Град")
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("Town"), FieldType::String, 20)->setDisplayLabel(S(townLabel));
  ds->addField(QStringLiteral("Count"), FieldType::Integer)->setDisplayLabel(S("Брой"));
  ds->open();
  // There are three sample records, so rows must not exceed 3. The empty second name exercises the
  // blank cell.
  const std::vector<std::pair<const char*, int>> values{{"Русе", 7}, {"", 15}, {"Бургас", 4}};
  for (int i = 0; i < rows; ++i) {
    ds->append();
    ds->field(0)->setAsString(S(values[size_t(i)].first));
    ds->field(1)->setAsInteger(values[size_t(i)].second);
    ds->post();
  }
  return ds;
}

QStringList lines(const std::vector<std::pair<DataSet*, QString>>& items, const QStringList* after = nullptr)
{
  TDSetWithDescriptionList tables;
  for (const auto& [ds, description] : items)
    tables.push_back(std::make_unique<TDSetWithDescription>(ds, description, false));
  return TablesHtmlLines(tables, nullptr, after, QString(), 96);
}

QStringList matching(const QStringList& page, const QString& prefix)
{
  QStringList out;
  for (const QString& l : page)
    if (l.startsWith(prefix))
      out << l;
  return out;
}

TEST(TablesHtml, RowKindsFollowTheSumRow)
{
  auto two = towns(2);
  const QStringList page = lines({{two.get(), QString()}});
  EXPECT_EQ(page.mid(0, 4), (QStringList{QStringLiteral("<html>"), QStringLiteral("<head>"),
                                         QStringLiteral("<META http-equiv=Content-Type content=\"text/html; "
                                                        "charset=windows-1251\">"),
                                         QStringLiteral("<STYLE TYPE=\"text/css\">")}));
  // With a sum row a column has four kinds: 0 for the captions, 1 and 2 for alternating records, 3
  // for the sums.
  EXPECT_EQ(matching(page, QStringLiteral(".Cell_0_0_")).size(), 4);
  EXPECT_EQ(matching(page, QStringLiteral(".Cell_0_1_")).size(), 4);
  EXPECT_EQ(matching(page, QStringLiteral(".Cell_0_0_1{")).value(0),
            S(".Cell_0_0_1{font-family: Courier New; font-size: 12pt;border-width: thin; border-color: #000000;"
              "border-style: solid; border-right-style: hidden; text-align: left; vertical-align: top; "
              "border-bottom-style: hidden;  background-color: #FFFFFF}"));
  EXPECT_TRUE(matching(page, QStringLiteral(".Cell_0_1_2{")).value(0).endsWith(QStringLiteral("background-color: #E5E5E5}")));
  // An empty cell is filled with a blank entity, both for the nameless record and for the town
  // column of the sum row.
  EXPECT_EQ(matching(page, QStringLiteral("<td class=\"Cell_0_0_")),
            (QStringList{S("<td class=\"Cell_0_0_1\">Русе</td>"), S("<td class=\"Cell_0_0_2\">&nbsp</td>"),
                         S("<td class=\"Cell_0_0_3\">&nbsp</td>")}));
  // The sum row adds 7 and 15.
  EXPECT_EQ(matching(page, QStringLiteral("<td class=\"Cell_0_1_3")), QStringList() << S("<td class=\"Cell_0_1_3\">22</td>"));
  EXPECT_EQ(page.value(page.size() - 2), QStringLiteral("    </table>"));
  EXPECT_EQ(page.last(), QStringLiteral("</body>"));

  auto one = towns(1);
  const QStringList single = lines({{one.get(), QString()}});
  // A single record brings no sum row. The numbering of kinds then changes: there are five, and
  // the only record uses kind 3, so kind 3 does not mean sums in such a table.
  EXPECT_EQ(matching(single, QStringLiteral(".Cell_0_0_")).size(), 5);
  EXPECT_EQ(matching(single, QStringLiteral("<td ")),
            (QStringList{S("<td class=\"Cell_0_0_3\">Русе</td>"), S("<td class=\"Cell_0_1_3\">7</td>")}));
}

TEST(TablesHtml, SecondTableWidthsShadesAndEscapedCaptions)
{
  auto first = towns(2, "A<B");
  auto second = towns(3);
  TPrintTableAttributes def(second.get());
  // Starting from the default definition keeps the remaining attributes valid; only the shade and
  // one width are then changed.
  BuildDefaultTableDefinition(def, second.get());
  def.Rows.Row2Shade = 20;
  def.Fields[0]->Width = 51;
  const QStringList after{S("Край")};
  const QStringList page = lines({{first.get(), QString()}, {second.get(), def.SaveToXML()}}, &after);
  // The caption A<B has to be escaped, or the browser would read it as the start of a tag.
  EXPECT_EQ(matching(page, QStringLiteral("<th class=\"Cell_0_0_0\"")),
            QStringList() << QStringLiteral("<th class=\"Cell_0_0_0\" width=\"%1\" >A&lt;B</th>")
                                 .arg(std::lround(DefaultColumnWidthMM(first->field(0)->displayWidth()) * 96 / 25.5)));
  const int second0 = int(page.indexOf(QStringLiteral("</br></br>")));
  ASSERT_GT(second0, 0);
  EXPECT_EQ(page.count(QStringLiteral("</br></br>")), 1);
  EXPECT_EQ(page.value(second0 + 1), QStringLiteral("<STYLE TYPE=\"text/css\">"));
  // 51 mm become 51 * 96 / 25.5 = 192 pixels. The divisor is 25.5 here, not 25.4.
  EXPECT_EQ(matching(page, QStringLiteral("<th class=\"Cell_1_0_0\"")).value(0),
            S("<th class=\"Cell_1_0_0\" width=\"192\" >Град</th>"));
  // A shade of 20 takes a fifth off white: 255 * 0.8 = 204, which is CC in each colour part.
  EXPECT_TRUE(matching(page, QStringLiteral(".Cell_1_0_2{")).value(0).endsWith(QStringLiteral("#CCCCCC}")));
  // The lines after follow the last table only.
  EXPECT_EQ(page.count(S("Край")), 1);
  EXPECT_GT(page.indexOf(S("Край")), second0);
}

class HtmlPage : public QuietTest {
protected:
  void SetUp() override
  {
    // The base class is set up first and torn down last, so its quiet mode covers the work of this
    // fixture.
    QuietTest::SetUp();
    folder = TestSupport::newTempFolder(QStringLiteral("html"));
    SetExportFolder(folder);
    // The hook receives a URL, and turning it back into a local path lets the test compare it with
    // the returned file name.
    SetOpenUrlHook([this](const QString& url) {
      opened << QUrl(url).toLocalFile();
      return true;
    });
  }
  void TearDown() override
  {
    // The hook captures this, so it must be removed before the fixture is destroyed.
    SetOpenUrlHook(nullptr);
    SetExportFolder(QString());
    QuietTest::TearDown();
  }
  QString folder;
  QStringList opened;
};

TEST_F(HtmlPage, WrittenInWindows1251WithCrLfAndNeverOverwritten)
{
  auto ds = towns(2);
  // Leaves the data set on record 2, the position the export has to restore after walking through
  // the records.
  ds->last();
  TDSetWithDescriptionList tables;
  tables.push_back(std::make_unique<TDSetWithDescription>(ds.get(), QString(), false));
  const QString path = ShowTablesAsHtml(tables, nullptr, nullptr, QString());
  EXPECT_EQ(path, folder + QStringLiteral("/TempFile.html"));
  EXPECT_EQ(opened, QStringList() << path);
  EXPECT_EQ(ds->recNo(), 2);
  EXPECT_FALSE(ds->controlsDisabled());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Reading in binary mode keeps the CR LF pairs, which text mode could hide. Each Cyrillic letter
  // takes one byte here, where UTF-8 would need two.
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("<html>\r\n<head>\r\n"));
  EXPECT_TRUE(bytes.endsWith("</body>\r\n"));
  // "Русе" in Windows-1251.
  EXPECT_TRUE(bytes.contains(QByteArray(">\xD0\xF3\xF1\xE5</td>\r\n")));
  // TempFile.html still exists from the first call, so the second one moves on to a numbered name.
  EXPECT_EQ(ShowTablesAsHtml(tables, nullptr, nullptr, QString()), folder + QStringLiteral("/TempFile1.html"));
  EXPECT_TRUE(QFile::exists(path));
}

} // namespace PrintEditorUHtmlTest
