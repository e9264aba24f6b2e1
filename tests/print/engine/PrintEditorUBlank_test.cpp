/*
 * Checks how a list of data sets becomes the XML text of a print form, and how that form is then
 * run into a preview. Generate calls the text-building step alone and collects its outputs, so
 * most tests inspect the XML, the table names and the definitions without printing. The last two
 * tests go through the complete run, one reading the grabbed preview pages and the other the
 * recorded error message. The data sets belong to the tests, which also check that their record
 * position and control state survive.
 */
#include "GlobalObjectsU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PreviewGrabber.h"
#include "PrintEditorUBlank.h"
#include "PrintTableAttributes.h"
#include "QStringPrint.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace PrintEditorUBlankTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// columns text fields of width characters, rows rows, an amount field when asked.
std::unique_ptr<MemDataSet> Grid(int columns, int width, int rows, bool amount = false)
{
  // Cell texts carry their place, with rows counted from 1 and columns from 0: р3к4 is the third
  // record, fifth column. The amounts are 1.5, 2.5 and so on.
  auto ds = std::make_unique<MemDataSet>();
  for (int c = 0; c < columns; ++c)
    ds->addField(QStringLiteral("T%1").arg(c), FieldType::WideString, width)->setDisplayLabel(S("Колона %1").arg(c));
  if (amount)
    ds->addField(QStringLiteral("Amount"), FieldType::Float)->setDisplayLabel(S("Сума"));
  ds->open();
  for (int r = 0; r < rows; ++r) {
    ds->append();
    for (int c = 0; c < columns; ++c)
      ds->field(c)->setAsString(S("р%1к%2").arg(r + 1).arg(c));
    // The amount field was added after the text fields, so its index equals columns.
    if (amount)
      ds->field(columns)->setAsFloat(r + 1.5);
    ds->post();
  }
  ds->first();
  return ds;
}

// The entries receive plain pointers; the tests hold the owning unique_ptr and must keep it alive
// while the list is in use.
TDSetWithDescriptionList Items(const std::vector<std::pair<DataSet*, QString>>& items)
{
  TDSetWithDescriptionList list;
  for (const auto& [ds, description] : items)
    list.push_back(std::make_unique<TDSetWithDescription>(ds, description, false));
  return list;
}

// Gathers what one call returns through its result and its two reference parameters, so that a
// test can compare them together.
struct Generated {
  QString text;
  TNamedTables named;
  std::vector<std::unique_ptr<TPrintTableAttributes>> definitions;
};

Generated Generate(const TDSetWithDescriptionList& list, const QStringList* before = nullptr,
                   const QStringList* after = nullptr, const QString& tag = QString(),
                   const QString& settings = QString())
{
  Generated g;
  g.text = TablesBlankDescription(list, before, after, tag, settings, g.named, g.definitions);
  return g;
}

TEST(PrintEditorUBlank, TheDescriptionHoldsTheFreeLinesTheTablesAndTheirLineBreaks)
{
  auto first = Grid(2, 10, 3);
  auto second = Grid(1, 10, 2);
  // This data set is never opened, so it gets no table in the description.
  MemDataSet closed;
  const QStringList before{S("Справка"), S("за май")};
  const QStringList after{S("Край")};
  const auto list = Items({{first.get(), QString()}, {&closed, QString()}, {second.get(), QString()}});
  const Generated g = Generate(list, &before, &after);
  // The same text box opens the lines before and the lines after the tables, so it is built once
  // and expected in both places.
  const QString box = S("<TextBox ObjectTypeIdx=\"1\" ObjectName=\"Блоков текст\" BeginX=\"10\" EndX=\"200\" "
                        "FirstRowDisplaceX=\"0\" MaxHeight=\"0\" Align=\"Left\" PrintKind=\"Data\" "
                        "FontName=\"Courier New\" FontSize=\"10\" FontColor=\"-16777208\">\n");
  EXPECT_TRUE(g.text.startsWith(S("<Print FontName=\"Courier New\" FontSize=\"12\" PaperName=\"A4\" "
                                  "Orientation=\"Portrait\" SinglyPages=\"True\" MarginTop=\"10\" "
                                  "MarginBottom=\"10\" MarginLeftNew=\"0\">") +
                                box + S("Справка #np \nза май #np \n</TextBox>\n<Table ")))
      << g.text.toStdString();
  EXPECT_TRUE(g.text.endsWith(S("<NewLine ObjectTypeIdx=\"4\"></NewLine>") + box + S("Край #np \n</TextBox>\n</Print>")))
      << g.text.toStdString();
  // The unusable item keeps its number: the second usable table is the third item.
  ASSERT_EQ(g.named.size(), 2);
  EXPECT_EQ(g.named[0].first, S("Временна таблица 1"));
  EXPECT_EQ(g.named[1].first, S("Временна таблица 3"));
  EXPECT_EQ(g.named[1].second, second.get());
  // One line break follows each usable table; the closed data set adds none.
  EXPECT_EQ(g.text.count(S("<NewLine ObjectTypeIdx=\"4\"></NewLine>")), 2);
  EXPECT_FALSE(first->controlsDisabled());
}

TEST(PrintEditorUBlank, WideTablesTurnThePageUnlessTheCallerGaveTheStartTag)
{
  // Five columns of 40 characters are too wide for an upright page, whereas two of 10 fit.
  auto wide = Grid(5, 40, 2);
  const auto list = Items({{wide.get(), QString()}});
  EXPECT_TRUE(Generate(list).text.startsWith(S("<Print FontName=\"Courier New\" FontSize=\"12\" PaperName=\"A4\" "
                                               "Orientation=\"Landscape\" SinglyPages=")));
  auto narrow = Grid(2, 10, 2);
  EXPECT_TRUE(Generate(Items({{narrow.get(), QString()}})).text.contains(S("Orientation=\"Portrait\"")));
  const QString tag = S("<Print Orientation=\"Portrait\" FontSize=\"9\">");
  // A start tag from the caller is copied as it stands, so the width of the table no longer
  // decides the orientation. The closing tag is still added.
  const Generated own = Generate(list, nullptr, nullptr, tag);
  EXPECT_TRUE(own.text.startsWith(tag + S("<Table "))) << own.text.toStdString();
  EXPECT_TRUE(own.text.endsWith(S("</NewLine></Print>")));
  EXPECT_FALSE(own.text.contains(S("Landscape")));
}

TEST(PrintEditorUBlank, TheSettingsDropTheSumRowOfADefaultTableOnly)
{
  // Three records are needed here, because a default table of a single record has no sum row
  // whatever the settings say.
  auto plain = Grid(1, 10, 3, true);
  auto described = Grid(1, 10, 3, true);
  TPrintTableAttributes own(described.get());
  own.TableName = S("Своя");
  own.Footer.Print_SumRow = true;
  // Grid was asked for one text column, so field 1 is the amount.
  own.AddField(described->field(1))->AgregatFunction = 1;
  const auto list = Items({{plain.get(), QString()}, {described.get(), own.SaveToXML()}});
  for (const char* settings : {"", "SumRowOnExport=0"}) {
    SCOPED_TRACE(settings);
    const Generated g = Generate(list, nullptr, nullptr, QString(), S(settings));
    ASSERT_EQ(g.definitions.size(), 2u);
    // Only the empty settings text leaves the sum row of the default table on. The table with its
    // own description keeps its sum row in both rounds.
    EXPECT_EQ(g.definitions[0]->Footer.Print_SumRow, QByteArray(settings).isEmpty());
    EXPECT_TRUE(g.definitions[1]->Footer.Print_SumRow);
    EXPECT_TRUE(g.text.contains(own.SaveToXML())) << "a description goes in unchanged";
    EXPECT_EQ(g.named[1].first, S("Своя"));
  }
  // A description that is no XML reaches the caller before any run.
  EXPECT_THROW(Generate(Items({{plain.get(), S("<Table")}})), std::exception);
}

TEST(PrintEditorUBlank, TheRunShowsTheTablesInThePreview)
{
  auto grid = Grid(5, 40, 3);
  // Moves to record 2, so that a run which merely returned to the first record would be noticed
  // below.
  grid->next();
  // The grabber has to exist before the run, since it collects the pages while the preview is
  // shown.
  PreviewGrabber grabber;
  PrintTablesToBlankRun(Items({{grid.get(), QString()}}), nullptr, nullptr, QString(), QString());
  ASSERT_EQ(grabber.shown.size(), 1);
  for (const char* text : {"Колона", "р1к0", "р3к4"})
    EXPECT_TRUE(grabber.shown.first().contains(S(text))) << text << grabber.shown.first().join('|').toStdString();
  EXPECT_EQ(grabber.landscape, QList<bool>{true});
  EXPECT_EQ(grid->recNo(), 2) << "the caller's record";
  EXPECT_FALSE(grid->controlsDisabled());
}

TEST(PrintEditorUBlank, AnErrorOfTheRunIsShownWithItsMessage)
{
  auto grid = Grid(1, 10, 1);
  // In quiet mode the error text lands in QuietProcessingMessage, where the test can read it. The
  // unreadable top margin in the start tag causes the error.
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  PrintTablesToBlankRun(Items({{grid.get(), QString()}}), nullptr, nullptr, S("<Print MarginTop=\"много\">"),
                        QString());
  EXPECT_TRUE(QuietProcessingMessage.contains(S("много"))) << QuietProcessingMessage.toStdString();
  EXPECT_FALSE(QuietProcessingMessage.isEmpty());
  // Both globals outlive this test, so they are put back for the tests that follow. The checks
  // above use EXPECT, which does not return early and skip this.
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

} // namespace PrintEditorUBlankTest
