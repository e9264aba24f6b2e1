// The report definition read and written, and the blank result's element and
// dialog.
#include "ReportFixture.h"

#include "BlankResultSettings.h"
#include "QorException.h"
#include "SprSetData.h"
#include "ModalDriver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace SprSetDataTest {

using namespace ReportFixtureTest;

// Eight elements sit under a Report root. The Sort elements with index -2, with no index and with
// index 18 are there to be dropped on load. The Divide IDs are 4 at the top and 9 inside the menu,
// so the highest one is found only by looking into nested reports.
const QString monthly = QStringLiteral(
    "<Report Name=\"Месечна\">"
    "<Sort OperationIdx=\"-2\" DisplayName=\"Отрицателен\"/>"
    "<Sort DisplayName=\"Без номер\"/>"
    "<FieldCharacteristics OperationIdx=\"16\" DisplayName=\"Характеристики\"/>"
    "<Old OperationIdx=\"8\" DisplayName=\"Стара бланка\" Master=\"True\">&lt;Print/&gt;</Old>"
    "<GroupBy OperationIdx=\"13\" DisplayName=\"Междинни\" Version=\"3\"><GroupFields Town=\"Group By\"/></GroupBy>"
    "<Divide OperationIdx=\"5\" DisplayName=\"Дели\" ID=\"4\" TypeExit=\"0\"/>"
    "<Menu OperationIdx=\"10\" DisplayName=\"Меню\"><Item Caption=\"Подробно\">"
    "<Spravka DetailSprFromMenu=\"True\"><Divide OperationIdx=\"5\" DisplayName=\"Вътре\" ID=\"9\"/></Spravka>"
    "</Item></Menu>"
    "<Sort OperationIdx=\"18\" DisplayName=\"Отвъд\"/>"
    "</Report>");

// Follows one definition through load, element list, counters and save. Elements that are kept
// must come back with all their attributes and inner text, since SaveToXML is compared as a whole
// string.
TEST(SprSetData, LoadKeepsTheKnownElementsAndSavesThemUnchanged)
{
  // Both counters are globals shared by all reports. Starting them at 55, above any ID in the
  // text, shows that a load counts afresh instead of only raising the old value.
  SprMaxDivideID = 55;
  SprMaxTableResultID = 55;
  MemDataSet s;
  makeSource(s, fourTowns);
  TSprSetData data(&s, nullptr, QString());
  data.LoadFromXML(monthly);
  EXPECT_EQ(data.ReportName, QStringLiteral("Месечна"));
  QStringList shown;
  for (const auto& e : data.Elements())
    shown << e->Caption + QStringLiteral(" / ") + e->KindName;
  // Five of the eight elements remain, in document order. Caption comes from DisplayName and
  // KindName from the kind of element.
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Характеристики / Характеристики на полета"),
                                QStringLiteral("Стара бланка / Резултат в бланка"),
                                QStringLiteral("Междинни / Междинни резултати"),
                                QStringLiteral("Дели / Разделяне по подгрупи"), QStringLiteral("Меню / Меню за избор")}));
  // The tag here is Old, yet the element with index 8 is a blank result, so the kind doesn't
  // depend on the tag being ResultBlanka.
  EXPECT_EQ(data.Elements()[1]->Kind, TSprElementKind::BlankResult);
  EXPECT_EQ(data.Elements()[2]->Kind, TSprElementKind::GroupWithRollUp);
  // The larger of 4 and the nested 9. With no TableResult element in the text, the other counter
  // falls from 55 to 0.
  EXPECT_EQ(SprMaxDivideID, 9);
  EXPECT_EQ(SprMaxTableResultID, 0);

  // The root is written as Spravka although it was read as Report. The nested report keeps its
  // DetailSprFromMenu mark because it's part of the menu element's own content.
  EXPECT_EQ(data.SaveToXML(),
            QStringLiteral("<Spravka Name=\"Месечна\">"
                           "<FieldCharacteristics OperationIdx=\"16\" DisplayName=\"Характеристики\"/>"
                           "<Old OperationIdx=\"8\" DisplayName=\"Стара бланка\" Master=\"True\">&lt;Print/&gt;</Old>"
                           "<GroupBy OperationIdx=\"13\" DisplayName=\"Междинни\" Version=\"3\">"
                           "<GroupFields Town=\"Group By\"/></GroupBy>"
                           "<Divide OperationIdx=\"5\" DisplayName=\"Дели\" ID=\"4\" TypeExit=\"0\"/>"
                           "<Menu OperationIdx=\"10\" DisplayName=\"Меню\"><Item Caption=\"Подробно\">"
                           "<Spravka DetailSprFromMenu=\"True\"><Divide OperationIdx=\"5\" DisplayName=\"Вътре\" "
                           "ID=\"9\"/></Spravka></Item></Menu></Spravka>"));

  // a second load appends; the saved text reads back to itself
  TSprSetData again(&s, nullptr, QString());
  // The input now has a Spravka root and none of the dropped elements, so this also shows that
  // both root names are accepted and that saving is stable from the first pass on.
  again.LoadFromXML(data.SaveToXML());
  EXPECT_EQ(again.SaveToXML(), data.SaveToXML());
}

// A report marked DetailSprFromMenu is part of an outer one, whose load has already counted the
// nested IDs. Loading it alone must leave the shared counters as they are.
TEST(SprSetData, AReportOfAMenuKeepsTheCountersAndLosesTheMark)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  SprMaxDivideID = 12;
  SprMaxTableResultID = 3;
  TSprSetData data(&s, nullptr, QString());
  // ID 40 is above the 12 set before, so any counting during this load would show.
  data.LoadFromXML(QStringLiteral("<Spravka Name=\"Под\" DetailSprFromMenu=\"True\">"
                                  "<Divide OperationIdx=\"5\" DisplayName=\"Д\" ID=\"40\"/></Spravka>"));
  EXPECT_TRUE(data.DetailSprFromMenu);
  EXPECT_EQ(SprMaxDivideID, 12);
  EXPECT_EQ(SprMaxTableResultID, 3);
  // The mark is read into the field but not written for the root, unlike the mark of a report
  // nested in a menu.
  EXPECT_FALSE(data.SaveToXML().contains(QStringLiteral("DetailSprFromMenu")));

  // nested table results count at any depth; one without ID counts 1
  TSprSetData outer(&s, nullptr, QString());
  // This root has no mark, so counting starts again: the nested ID 7 replaces 3, and the divide
  // counter goes from 12 to 0 as there is no Divide.
  outer.LoadFromXML(QStringLiteral("<Spravka><Menu OperationIdx=\"10\" DisplayName=\"М\"><I><Spravka>"
                                   "<TableResult OperationIdx=\"6\" ID=\"7\"/></Spravka></I></Menu>"
                                   "<TableResult OperationIdx=\"6\"/></Spravka>"));
  EXPECT_EQ(SprMaxTableResultID, 7);
  EXPECT_EQ(SprMaxDivideID, 0);
  // A report without a name still gets an empty Name attribute. The 19 characters end at the first
  // letter of the Menu tag.
  EXPECT_EQ(outer.SaveToXML().left(19), QStringLiteral("<Spravka Name=\"\"><M"));
}

TEST(SprSetData, BadNumbersRaiseOrWarn)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  TSprSetData data(&s, nullptr, QString());
  // A missing index only drops the element, but an index that isn't a number stops the load with
  // an exception.
  EXPECT_THROW(data.LoadFromXML(QStringLiteral("<Spravka><Sort OperationIdx=\"x\"/></Spravka>")), EConvertError);
  // The constructor itself parses the parameter text, so 1.5 where a whole number is needed raises
  // before any load.
  EXPECT_THROW(TSprSetData(&s, nullptr, QStringLiteral("A=1\r\nFieldsAddCharacteristicsType=1.5")), EConvertError);
  // The key is matched without regard to case and lines may end in a bare line feed. Writing back
  // gives the key in its fixed spelling and leaves out the unknown a=b.
  TSprSetData kind(&s, nullptr, QStringLiteral("a=b\nfieldsaddcharacteristicstype=1"));
  EXPECT_EQ(kind.GetAddParamsText(), QStringLiteral("FieldsAddCharacteristicsType=1"));

  // an ID that is no number is a warning; the elements are still loaded
  ScriptedAnswers::clear();
  // The answer has to be queued before the load, because the warning is shown from inside
  // LoadFromXML.
  ScriptedAnswers::push(mrOk);
  TSprSetData warned(&s, nullptr, QString());
  warned.LoadFromXML(QStringLiteral("<Spravka><Divide OperationIdx=\"5\" ID=\"четири\"/></Spravka>"));
  EXPECT_EQ(warned.Elements().size(), 1u);
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Възникнала е грешка при извличане на максимални уникални номера!")});
}

TEST(SprSetData, TheParameterTableInUse)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  // Without a parameter table the report makes its own: one integer field N and no rows.
  TSprSetData none(&s, nullptr, QString());
  EXPECT_EQ(none.ParamData()->fieldNames(), QStringList{QStringLiteral("N")});
  EXPECT_EQ(none.ParamData()->field(0)->dataType(), FieldType::Integer);
  EXPECT_EQ(none.ParamData()->recordCount(), 0);

  MemDataSet p;
  // This table lacks the two menu fields, so the report has to work on a copy that adds them.
  p.addField(QStringLiteral("Limit"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Граница"));
  p.open();
  p.append();
  p.field(0)->setAsInteger(5);
  p.post();
  TSprSetData copied(&s, &p, QString());
  DataSet* used = copied.ParamData();
  ASSERT_NE(used, &p);
  EXPECT_EQ(used->fieldNames(), (QStringList{QStringLiteral("Limit"), QStringLiteral("SprMenuFullPathName"),
                                             QStringLiteral("SprMenuName")}));
  EXPECT_EQ(used->field(0)->displayLabel(), QStringLiteral("Граница"));
  EXPECT_EQ(used->field(1)->size(), 500);
  EXPECT_EQ(used->field(1)->displayLabel(), QStringLiteral("Меню - пълно име"));
  EXPECT_EQ(used->field(2)->size(), 100);
  EXPECT_EQ(used->field(2)->displayLabel(), QStringLiteral("Точка от меню"));
  // The row is copied along with the fields: 5 for Limit, then two empty menu values.
  EXPECT_EQ(rows(*used), QStringList{QStringLiteral("5||")});
  // The caller's table must not gain the added fields.
  EXPECT_EQ(p.fieldCount(), 1);

  p.close();
  p.addField(QStringLiteral("SprMenuFullPathName"), FieldType::WideString, 500);
  p.addField(QStringLiteral("SprMenuName"), FieldType::WideString, 100);
  p.open();
  TSprSetData own(&s, &p, QString());
  // With both menu fields present there is no copy. ParamData returns the caller's own table,
  // which must therefore outlive its use by the report.
  EXPECT_EQ(own.ParamData(), &p);
}

TEST(BlankResultElement, DescriptionsWithTagsSurviveAsEscapedText)
{
  TBlankResultElement e;
  e.DisplayName = QStringLiteral("Бланка");
  e.Master = true;
  // The bare ampersand makes this text invalid as XML, so it can only survive if it's escaped as
  // text and not nested as elements.
  e.Description = QStringLiteral("<Print><Text Value=\"a & b\"/></Print>");
  const QString xml = e.ToXML();
  EXPECT_TRUE(xml.startsWith(
      QStringLiteral("<ResultBlanka OperationIdx=\"7\" DisplayName=\"Бланка\" Master=\"True\">&lt;Print&gt;")))
      << xml.toStdString();
  const TBlankResultElement back = TBlankResultElement::FromXML(xml);
  // The check above covers only the start of the text; this one proves that the quotes and the
  // ampersand come back too.
  EXPECT_EQ(back.Description, e.Description);
  EXPECT_TRUE(back.Master);
  EXPECT_EQ(back.DisplayName, e.DisplayName);

  // Index 8 is accepted as well as 7. Absent attributes give the default caption, no master flag
  // and an empty description.
  const TBlankResultElement bare = TBlankResultElement::FromXML(QStringLiteral("<ResultBlanka OperationIdx=\"8\"/>"));
  EXPECT_EQ(bare.DisplayName, QStringLiteral("Резултат в бланка"));
  EXPECT_FALSE(bare.Master);
  EXPECT_EQ(bare.Description, QString());
  EXPECT_THROW(TBlankResultElement::FromXML(QStringLiteral("<ResultBlanka")), EQorException);

  // kept whole by a report
  MemDataSet s;
  makeSource(s, fourTowns);
  TSprSetData data(&s, nullptr, QString());
  data.LoadFromXML(report(xml, QStringLiteral("Р")));
  EXPECT_EQ(data.SaveToXML(), report(xml, QStringLiteral("Р")));
}

class BlankResultDialog : public ReportTest {};

TEST_F(BlankResultDialog, TheDesignerGetsTheTablesAndItsSavedTextIsKept)
{
  MemDataSet s, p;
  makeSource(s, fourTowns);
  p.addField(QStringLiteral("Limit"), FieldType::Integer);
  p.open();
  TBlankResultSettings dialog(&s, &p);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки на резултат в бланка"));
  EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("Потвърди"));
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Откажи"));
  EXPECT_EQ(dialog.TntBitBtn3->text(), QStringLiteral("Описание на бланка"));
  EXPECT_EQ(dialog.chbMaster->text(), QStringLiteral("Мастър таблица"));
  // There is no Master attribute, so the check box must end up cleared.
  dialog.LoadFromXML(QStringLiteral("<ResultBlanka OperationIdx=\"7\" DisplayName=\"Фиш\">&lt;Print/&gt;</ResultBlanka>"));
  EXPECT_EQ(dialog.EditName->text(), QStringLiteral("Фиш"));
  EXPECT_FALSE(dialog.chbMaster->isChecked());

  dialog.TntBitBtn3->click();
  const QString addParams = QStringLiteral("<BlankAddParams BlankName=\"Фиш\"/>");
  // Not being the master, the source goes to the designer in the list of named tables, as Резултат
  // with its 4 rows. The parameters prepared in the first call are handed to the second.
  EXPECT_EQ(*lumeno(), (QStringList{QStringLiteral("PrepareBlankAddParams Фиш  false"),
                                    QStringLiteral("DescribePrint 1 <Print/> [Резултат=4] ") + addParams,
                                    QStringLiteral("saved")}));
  EXPECT_EQ(dialog.Description, QStringLiteral("<Print Described=\"1\"/>"));

  // Emptied so that the size of 3 below counts the second click alone.
  lumeno()->clear();
  dialog.chbMaster->setChecked(true);
  dialog.TntBitBtn3->click();
  ASSERT_EQ(lumeno()->size(), 3);
  // As master, the source's towns are the designer's main data and the list of named tables is
  // empty. The designer starts from the text saved by the first click.
  EXPECT_EQ(lumeno()->at(1), QStringLiteral("DescribePrint Русе,Варна,Русе,Бургас <Print Described=\"1\"/> [] ") +
                                 addParams);

  dialog.EditName->setText(QStringLiteral("Нов фиш"));
  // The picture is written only when the variable names a folder; the checks are the same either
  // way.
  if (const QByteArray dir = qgetenv("HARVANE_SAMPLE_REPORTS_DIR"); !dir.isEmpty()) {
    ModalDriver::PlatformLimitWarningsAllowed platform;
    dialog.show();
    dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/blank-result-settings.png"));
  }
  // The name and master flag are taken from the controls at the time of saving, the description
  // from the designer's last saved text, with its quotes escaped.
  EXPECT_EQ(dialog.SaveToXML().toStdString(), QStringLiteral("<ResultBlanka OperationIdx=\"7\" DisplayName=\"Нов фиш\" "
                                               "Master=\"True\">&lt;Print Described=&quot;1&quot;/&gt;</ResultBlanka>").toStdString());
}

} // namespace SprSetDataTest
