// The Params operation: reading and writing its element, the destination's
// fields and the values computed from the source.
#include "ParamsSetData.h"

#include "GlobalVariablesU.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace ParamsSetDataTest {

// Collects the message boxes for the test's duration.
struct QuietMessages {
  // Turns on a program-wide switch, so that messages are gathered in QuietProcessingMessage
  // instead of opening boxes that would wait for a user. The text is emptied at both ends to keep
  // tests apart. The end sets false and not the earlier value, so two of these must not overlap.
  QuietMessages()
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  ~QuietMessages()
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
};

// P: Firm = "Алфа"; S: Hours 8, 6, 7, 3 and Town.
void makeData(MemDataSet& p, MemDataSet& s, bool rows = true)
{
  p.addField(QStringLiteral("Firm"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Фирма"));
  p.open();
  p.append();
  p.field(0)->setAsString(QStringLiteral("Алфа"));
  p.post();
  s.addField(QStringLiteral("Hours"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Часове"));
  s.addField(QStringLiteral("Town"), FieldType::WideString, 35);
  s.open();
  // With rows false the loop ends on its first pass, and S stays open with fields but no rows.
  for (int h : {8, 6, 7, 3}) {
    if (!rows)
      break;
    s.append();
    s.field(0)->setAsInteger(h);
    s.field(1)->setAsString(QStringLiteral("Русе"));
    s.post();
  }
}

// Of the four children two become parameters: firsth repeats FirstH in other letter case and is
// refused with a message, NoProps has no Propertys and is passed over.
const QString threeParams = QStringLiteral(
    "<Params OperationIdx=\"3\" DisplayName=\"Параметри\" Version=\"3\">"
    "<FirstH Type=\"0\" DisplayLabel=\"Първи\"><Propertys InitializeField=\"Hours\" AggregateFunc=\"Top\" "
    "DisplayLabel=\"Първи час\"/></FirstH>"
    "<AvgH Type=\"1\" DisplayLabel=\"Среден\"><Propertys InitializeField=\"Hours\" AggregateFunc=\"Avg\" "
    "DisplayLabel=\"Средно\" DisplayFormat=\"0.0\"/></AvgH>"
    "<firsth Type=\"5\"><Propertys/></firsth>"
    "<NoProps Type=\"0\"/>"
    "</Params>");

void fill(MemDataSet& p, MemDataSet& s, const QString& settings, MemDataSet& d, TQorInd* ind, bool structureOnly)
{
  FillParamsBySettings(&p, &s, settings, &d, ind, structureOnly);
}

TEST(ParamsSetData, AggregatesFillTheDestinationWithoutAsking)
{
  QuietMessages quiet;
  MemDataSet p, s, d;
  makeData(p, s);
  TQorInd ind;
  fill(p, s, threeParams, d, &ind, false);
  // The whole text is compared, so NoProps must be skipped without a message of its own.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Съшествува параметър с физическо име \"firsth\"!"));
  // The fields of P are copied first, with label and size, then come the two parameters.
  ASSERT_EQ(d.fieldCount(), 3);
  EXPECT_EQ(d.field(0)->fieldName(), QStringLiteral("Firm"));
  EXPECT_EQ(d.field(0)->displayLabel(), QStringLiteral("Фирма"));
  EXPECT_EQ(d.field(0)->size(), 30);
  EXPECT_EQ(d.field(1)->fieldName(), QStringLiteral("FirstH"));
  // The label inside Propertys wins over the element's own DisplayLabel, which is Първи.
  EXPECT_EQ(d.field(1)->displayLabel(), QStringLiteral("Първи час"));
  EXPECT_EQ(d.field(2)->fieldName(), QStringLiteral("AvgH"));
  EXPECT_EQ(d.field(2)->dataType(), FieldType::Float);
  EXPECT_EQ(d.field(2)->displayFormat, QStringLiteral("0.0"));
  ASSERT_TRUE(d.active());
  ASSERT_EQ(d.recordCount(), 1);
  EXPECT_EQ(d.field(0)->asString(), QStringLiteral("Алфа"));
  // Top gives the 8 of the first row; Avg gives (8 + 6 + 7 + 3) / 4 = 6, in a Float field because
  // its Type is 1.
  EXPECT_EQ(d.field(1)->asInteger(), 8);
  EXPECT_DOUBLE_EQ(d.field(2)->asFloat(), 6.0);
  EXPECT_FALSE(ind.Stopped);
}

TEST(ParamsSetData, StructureOnlyAndAnEmptySource)
{
  QuietMessages quiet;
  MemDataSet p, s, d;
  makeData(p, s);
  fill(p, s, threeParams, d, nullptr, true);
  // The fields are made but the table is left closed, and a null ind is accepted.
  EXPECT_EQ(d.fieldCount(), 3);
  EXPECT_FALSE(d.active());

  // An empty source leaves the aggregate Null; P without fields and only
  // aggregates: the first assignment makes the row.
  MemDataSet p2, s2, d2, noFields;
  makeData(p2, s2, false);
  noFields.open();
  FillParamsBySettings(&noFields, &s2, threeParams, &d2, nullptr, false);
  ASSERT_EQ(d2.fieldCount(), 2);
  // No aggregate has a value to assign, and P has no row to copy, so no row is made.
  EXPECT_EQ(d2.recordCount(), 0);
  MemDataSet d3;
  FillParamsBySettings(&noFields, &s, threeParams, &d3, nullptr, false);
  ASSERT_EQ(d3.recordCount(), 1);
  EXPECT_EQ(d3.field(0)->asInteger(), 8);
}

TEST(ParamsSetData, WrittenAndReadBackTheElementIsTheSame)
{
  QuietMessages quiet;
  MemDataSet p, s;
  makeData(p, s);
  // The destination may be null as long as the element is only read and written; CreateFields is
  // not called here.
  TParamsSetData data(&p, nullptr, &s);
  data.LoadFromXML(threeParams);
  data.DisplayName = QStringLiteral("Нови");
  // AddParam returns the parameter it added, so its properties can be set at once. It returns null
  // for a refused name, as the end of the last test shows; these names are accepted.
  TParamsAttributes* text = data.AddParam(QStringLiteral("Towns"), QStringLiteral("Градове"), ptText);
  text->setProperty(ParamsCaptions::MultiSelect, ParamsCaptions::Yes);
  text->setProperty(ParamsCaptions::Size, QStringLiteral("200"));
  data.AddParam(QStringLiteral("Day"), QString(), ptDate);
  const QString written = data.SaveToXML();
  // An empty label falls back to the name, as with Day, and the unset aggregate is not written.
  EXPECT_TRUE(written.contains(QStringLiteral(
      "<Params OperationIdx=\"3\" DisplayName=\"Нови\" Version=\"3\">"
      "<FirstH Type=\"0\" DisplayLabel=\"Първи\"><Propertys InitializeField=\"Hours\" AggregateFunc=\"Top\" "
      "DisplayLabel=\"Първи час\"/></FirstH>"
      "<AvgH Type=\"1\" DisplayLabel=\"Среден\"><Propertys InitializeField=\"Hours\" AggregateFunc=\"Avg\" "
      "DisplayLabel=\"Средно\" DisplayFormat=\"0.0\"/></AvgH>"
      "<Towns Type=\"5\" DisplayLabel=\"Градове\"><Propertys MultiSelect=\"True\" DisplayLabel=\"Градове\" "
      "Size=\"200\"/></Towns>"
      "<Day Type=\"2\" DisplayLabel=\"Day\"><Propertys DisplayLabel=\"Day\" DisplayFormat=\"\"/></Day></Params>")))
      << written.toStdString();
  TParamsSetData back(&p, nullptr, &s);
  back.LoadFromXML(written);
  ASSERT_EQ(back.count(), data.count());
  for (int i = 0; i < data.count(); ++i) {
    EXPECT_EQ(back.param(i)->name(), data.param(i)->name());
    EXPECT_EQ(back.param(i)->rowsText(), data.param(i)->rowsText()) << i;
  }
  EXPECT_EQ(back.SaveToXML(), written);
  // Rows hold what the user sees: the label Часове for Hours and Първи for Top, where the element
  // has the names.
  EXPECT_EQ(back.param(0)->rowsText(),
            (QStringList{QStringLiteral("Поле=Часове"), QStringLiteral("Агрегатна функция=Първи"),
                         QStringLiteral("Потребителско име=Първи час"), QStringLiteral("Физическо име=FirstH"),
                         QStringLiteral("Тип=Цяло число")}));
}

TEST(ParamsSetData, OlderVersionsAndOddValues)
{
  // size is compared for text fields only, and multiSelect is empty for a type that has no such
  // row.
  struct Case {
    const char* name;
    QString settings;
    QString fieldName;
    FieldType type;
    int size;
    QString label;
    QString multiSelect;
  };
  // The version decides how Propertys is read: attributes in 3, Text attributes of child elements
  // in 2, lines of text when there is no Version. A missing Size gives 100 in version 2 and 20 in
  // version 3.
  const QList<Case> cases = {
      {"v2 text without Size is 100 long",
       QStringLiteral("<Params Version=\"2\"><T Type=\"5\"><Propertys><a Text=\"MultiSelect=True\"/>"
                      "<b Text=\"DisplayLabel=Град\"/></Propertys></T></Params>"),
       QStringLiteral("T"), FieldType::WideString, 100, QStringLiteral("Град"), ParamsCaptions::Yes},
      {"v3 text without Size keeps 20; lower-case true is no",
       QStringLiteral("<Params Version=\"3\"><T Type=\"5\"><Propertys MultiSelect=\"true\"/></T></Params>"),
       QStringLiteral("T"), FieldType::WideString, 20, QStringLiteral("T"), ParamsCaptions::No},
      {"v1 lines; no DisplayLabel line: the field shows its name",
       QStringLiteral("<Params><T Type=\"5\" DisplayLabel=\"X\"><Propertys>\r\nSize=12\r\nAggregateFunc=Nope\r\n"
                      "</Propertys></T></Params>"),
       QStringLiteral("T"), FieldType::WideString, 12, QStringLiteral("T"), ParamsCaptions::No},
      {"a type outside 0-5 is text",
       QStringLiteral("<Params Version=\"3\"><T Type=\"9\"><Propertys Size=\"7\"/></T></Params>"),
       QStringLiteral("T"), FieldType::WideString, 7, QStringLiteral("T"), ParamsCaptions::No},
      {"v3 time", QStringLiteral("<Params Version=\"3\"><T Type=\"3\"><Propertys DisplayFormat=\"hh:nn\"/></T></Params>"),
       QStringLiteral("T"), FieldType::Time, 0, QStringLiteral("T"), QString()},
  };
  for (const Case& c : cases) {
    MemDataSet s, d;
    TParamsSetData data(nullptr, &d, &s);
    data.LoadFromXML(c.settings);
    ASSERT_EQ(data.count(), 1) << c.name;
    EXPECT_EQ(data.param(0)->property(ParamsCaptions::MultiSelect), c.multiSelect) << c.name;
    EXPECT_TRUE(data.param(0)->aggregateKey().isEmpty()) << c.name;
    data.CreateFields();
    ASSERT_EQ(d.fieldCount(), 1) << c.name;
    EXPECT_EQ(d.field(0)->dataType(), c.type) << c.name;
    if (c.type == FieldType::WideString) {
      EXPECT_EQ(d.field(0)->size(), c.size) << c.name;
    }
    EXPECT_EQ(d.field(0)->displayLabel(), c.label) << c.name;
  }
  // Other roots, other versions and a name that is no element name add nothing.
  QuietMessages quiet;
  for (const char* text : {"", "<Fields><T Type=\"0\"><Propertys/></T></Fields>",
                           "<Params Version=\"4\"><T Type=\"0\"><Propertys/></T></Params>"}) {
    TParamsSetData data(nullptr, nullptr, nullptr);
    data.LoadFromXML(QString::fromUtf8(text));
    EXPECT_EQ(data.count(), 0) << text;
  }
  TParamsSetData data(nullptr, nullptr, nullptr);
  // A name is also the tag in the saved element, so 1st is refused for its leading digit. Име
  // would be a valid XML name and is refused too, so the rule is narrower than XML's.
  EXPECT_EQ(data.AddParam(QStringLiteral("1st"), QString(), ptInteger), nullptr);
  EXPECT_EQ(data.AddParam(QStringLiteral("Име"), QString(), ptInteger), nullptr);
  EXPECT_EQ(data.count(), 0);
  // Only a part is looked for, since the refusal of Име is gathered in the same text.
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"1st\" не може да бъде добавен")));
}

} // namespace ParamsSetDataTest
