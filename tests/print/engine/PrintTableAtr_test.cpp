#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintTableAtr.h"
#include "QStringPrint.h"
#include "QorException.h"

#include <gtest/gtest.h>

namespace PrintTableAtrTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Name (text), Qty (integer), Amount (float).
std::unique_ptr<MemDataSet> Goods()
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 20)->setDisplayLabel(S("Име"));
  ds->addField(QStringLiteral("Qty"), FieldType::Integer)->setDisplayLabel(S("Брой"));
  ds->addField(QStringLiteral("Amount"), FieldType::Float)->setDisplayLabel(S("Сума"));
  ds->open();
  return ds;
}

class PrintTableAtr : public ::testing::Test {
protected:
  void SetUp() override { model.namedTables = {{S("Стоки"), goods.get()}, {S("Други"), other.get()}}; }
  std::unique_ptr<MemDataSet> goods = Goods();
  std::unique_ptr<MemDataSet> other = Goods();
  TPrintTableAtrModel model;
};

TEST_F(PrintTableAtr, NothingIsSavedUntilATableIsChosenAndThenTheFirstShowSetsTheDefaults)
{
  EXPECT_FALSE(model.TableChosen());
  EXPECT_TRUE(model.SaveToXML().isEmpty());
  EXPECT_FALSE(model.ChooseTable(S("Няма")));
  ASSERT_TRUE(model.ChooseTable(S("Стоки")));
  EXPECT_TRUE(model.TableChosen());
  model.ShowAdditionalSettings();
  const TPrintTableAttributes& d = *model.Definition();
  EXPECT_EQ(d.Header, (TPrintHeader{true, false, true, false, false}));
  EXPECT_TRUE(d.Footer.Print_SumRow);
  EXPECT_FALSE(d.Footer.Print_SumRow_PageFooter);
  EXPECT_EQ(d.Editor.StyleFrame, 2);
  EXPECT_TRUE(d.Editor.PrintRowLines && d.Editor.PrintColumnLines);
  EXPECT_TRUE(model.DefaultsApplied);
  // A second show keeps what the user changed.
  model.Definition()->Footer.Print_SumRow = false;
  model.ShowAdditionalSettings();
  EXPECT_FALSE(model.Definition()->Footer.Print_SumRow);
}

TEST_F(PrintTableAtr, NoFrameSavesBothLineFlagsFalseAndAnEmptyNameAsTable)
{
  ASSERT_TRUE(model.ChooseTable(S("Стоки")));
  model.AddFields({QStringLiteral("Name"), QStringLiteral("Qty")});
  model.Definition()->Editor.StyleFrame = 4;
  model.Definition()->Editor.PrintRowLines = true;
  model.Definition()->Editor.PrintColumnLines = true;
  TPrintTableAttributes saved(goods.get());
  saved.LoadFromXML(model.SaveToXML());
  EXPECT_FALSE(saved.Editor.PrintRowLines);
  EXPECT_FALSE(saved.Editor.PrintColumnLines);
  EXPECT_TRUE(model.SaveToXML().contains(S("ObjectName=\"Таблица\""))) << model.SaveToXML().toStdString();
  EXPECT_EQ(saved.TableName, S("Стоки"));
  ASSERT_EQ(saved.Fields.size(), 2u);
  EXPECT_EQ(saved.Fields[1]->AgregatFunction, 1) << "a numeric field is summed";
  EXPECT_EQ(saved.Fields[0]->AgregatFunction, 0);
  // The boxes keep their ticks for the dialog.
  EXPECT_TRUE(model.Definition()->Editor.PrintRowLines);
  // Another table keeps the columns.
  ASSERT_TRUE(model.ChooseTable(S("Други")));
  EXPECT_EQ(model.Definition()->Fields.size(), 2u);
  EXPECT_EQ(model.Definition()->dataSet, other.get());
}

TEST_F(PrintTableAtr, AWidthTypedForThreeColumnsChangesOnlyTheWidths)
{
  ASSERT_TRUE(model.ChooseTable(S("Стоки")));
  model.AddFields({QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Amount")});
  auto& fields = model.Definition()->Fields;
  fields[0]->HorAlign = 1;
  fields[1]->VertAlign = 2;
  fields[2]->DisplayLabel = S("Общо");
  TPrintField& shown = *fields[2];
  TPrintTableAtrModel::Properties grid = TPrintTableAtrModel::ShowFieldProperties(shown);
  ASSERT_EQ(grid.size(), 15);
  EXPECT_EQ(grid[0], (std::pair{S("Физическо име"), QStringLiteral("Amount")}));
  EXPECT_EQ(grid[1].second, S("Общо"));
  EXPECT_EQ(grid[8].second, S("Сума"));
  grid[3].second = QStringLiteral("33");
  model.ApplyProperties(shown, {fields[0].get(), fields[1].get()}, grid);
  for (const auto& f : fields)
    EXPECT_EQ(f->Width, 33);
  EXPECT_EQ(fields[0]->HorAlign, 1);
  EXPECT_EQ(fields[1]->VertAlign, 2);
  EXPECT_EQ(fields[0]->DisplayLabel, S("Име"));
  EXPECT_EQ(fields[0]->AgregatFunction, 0);
  // A width that is no number keeps the width; a colour is read by its name.
  grid = TPrintTableAtrModel::ShowFieldProperties(shown);
  grid[3].second = S("широко");
  grid[10].second = QStringLiteral("#0000ff");
  TPrintTableAtrModel::ReadFieldProperties(shown, grid);
  EXPECT_EQ(shown.Width, 33);
  EXPECT_EQ(shown.Borders.PenColor, 0xFF0000);
}

TEST_F(PrintTableAtr, SortLinesListKnownFieldsTickedForDescending)
{
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  TPrintTableAttributes element(goods.get());
  element.TableName = S("Стоки");
  element.SortFields = {QStringLiteral(" Qty DESC "), QStringLiteral("Missing"), QStringLiteral("Name"),
                        QStringLiteral("Amount DESC x")};
  ASSERT_TRUE(model.LoadFromXML(element.SaveToXML()));
  EXPECT_EQ(model.SortItems(), (QList<std::pair<QString, bool>>{{QStringLiteral("Qty"), true},
                                                                {QStringLiteral("Name"), false}}));
  model.SetSortItems(model.SortItems());
  TPrintTableAttributes saved(goods.get());
  saved.LoadFromXML(model.SaveToXML());
  EXPECT_EQ(saved.SortFields, (QStringList{QStringLiteral("Qty desc"), QStringLiteral("Name")}));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());

  // An element naming no table of the list shows the message and leaves no model.
  for (const QString& xml : {S("<Table TableName=\"Няма\" BeginX=\"1\" Shade=\"0\"/>"), S("<Other/>"),
                             S("<Table TableName=\"\"/>")}) {
    SCOPED_TRACE(xml.toStdString());
    QuietProcessingMessage.clear();
    EXPECT_FALSE(model.LoadFromXML(xml));
    EXPECT_FALSE(model.TableChosen());
    EXPECT_EQ(QuietProcessingMessage.trimmed(), S("Не може да се намери таблицата!"));
  }
  EXPECT_THROW(model.LoadFromXML(S("<Table BeginX=\"1\"/>")), EConvertError);
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

} // namespace PrintTableAtrTest
