/*
 * Checks the helpers that make a print description readable and editable: codes turned into
 * captions, default positions from the page settings, the work-place call built and parsed, the
 * variable menu and the list of user variables. Most tests need no database, because
 * FakeDesignerContext supplies the data sets, margins and description text as plain members. Only
 * the nomenclature variables read a table, so their fixture swaps the global PackAdoConnection for
 * a test database and puts the old one back afterwards. That fixture runs once per database name,
 * and skips where no server is set.
 */
#include "DescriptionCodes.h"
#include "FakeDesignerContext.h"
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QStringPrint.h"
#include "PrintTestDatabase.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace DescriptionCodesTest {

// A designer whose master data set has Netto "Нетна сума" and Sum, and whose
// parameter data set has Rate "Курс".
class Designer : public FakeDesignerContext {
public:
  Designer()
  {
    master.addField(QStringLiteral("Netto"), FieldType::Float)->setDisplayLabel(QStringLiteral("Нетна сума"));
    master.addField(QStringLiteral("Sum"), FieldType::Float)->setDisplayLabel(QStringLiteral("Обща сума"));
    params.addField(QStringLiteral("Rate"), FieldType::Float)->setDisplayLabel(QStringLiteral("Курс"));
  }
};

TEST(TranslateDescriptionCodes, CodesReadAsCaptionsBetweenQuotes)
{
  struct Case {
    const char* text;
    const char* readable;
  };
  // The N forms add (Име) after the caption, so FN.Netto.FN reads as "Нетна сума"(Име). Text
  // between codes is kept, and so is what does not form a whole code: {C.FontName="Arial" has no
  // closing .C} and comes back unchanged, as does the lower-case f.Netto.f. A variable without a
  // caption of its own, such as Total, reads as a user variable.
  const Case cases[] = {
      {"F.Netto.F", "\"Нетна сума\""},
      {"FN.Netto.FN", "\"Нетна сума\"(Име)"},
      {"Сума: F.Sum.F лв.", "Сума: \"Обща сума\" лв."},
      {"P.Rate.P PN.Rate.PN", "\"Курс\" \"Курс\"(Име)"},
      {"V.PageCount.V / V.PageCount/2.V", "\"Брой страници\" / \"Брой страници / 2\""},
      {"V.ExeFolder.V", "\"Папка на Velmira(i)\""},
      {"V.SysVarHOME.V", "\"Системна променлива (HOME)\""},
      {"V.VelmiraVar12.V", "\"Номенклатура променливи (12)\""},
      {"V.Total.V", "\"Потребителска променлива (Total)\""},
      {"{C.FontName=\"Arial\",FontSize=\"9\".C}текст{C.FontName=\"Arial\",FontSize=\"9\".C}",
       "\"Промяна на шрифт\"текст\"Промяна на шрифт\""},
      {"{C.Bold=\"True\".C} без край", "\"Промяна на шрифт\" без край"},
      {"{C.FontName=\"Arial\"", "{C.FontName=\"Arial\""},
      {"C.Bold=\"False\".C", "\"Край на удебелен текст\""},
      {"C.Italic=\"True\".CтекстC.Underline=\"False\".C",
       "\"Начало на наклонен текст\"текст\"Край на подчертан текст\""},
      {"f.Netto.f v.x", "f.Netto.f v.x"},
  };
  Designer designer;
  for (const Case& c : cases)
    EXPECT_EQ(TranslateDescriptionCodes(designer, QString::fromUtf8(c.text)), QString::fromUtf8(c.readable)) << c.text;
}

TEST(DefaultPositions, FollowTheRootSettingsOnA4Widths)
{
  struct Case {
    TDesignerOrientation orientation;
    int left, right;
    int beginX, endX, width;
  };
  // Landscape A4 is 297 wide: the end is 297 - 12 = 285 and the width 285 - 15 = 270. Portrait is
  // 210 wide: 210 - 10 = 200 and 200 - 10 = 190. Without an orientation the end and the width are
  // both 100, not reduced by the margins, while the beginning still follows the left one.
  const Case cases[] = {{TDesignerOrientation::Landscape, 15, 12, 15, 285, 270},
                        {TDesignerOrientation::Portrait, 10, 10, 10, 200, 190},
                        {TDesignerOrientation::None, 15, 12, 15, 100, 100}};
  for (const Case& c : cases) {
    FakeDesignerContext designer;
    designer.orientation = c.orientation;
    designer.defLeft = c.left;
    designer.defRight = c.right;
    EXPECT_EQ(GetDefaultBeginX(designer), c.beginX);
    EXPECT_EQ(GetDefaultEndX(designer), c.endX);
    EXPECT_EQ(GetDefaultWidth(designer), c.width);
  }
}

TEST(GetWPForBlankCall, ParsesTheThreePartsAndRefusesOtherTexts)
{
  QString workPlace, dateArg, numberArg;
  EXPECT_TRUE(ParseGetWPForBlankCall(QStringLiteral("  GetWPForBlank('31','Date','DocDayNo')"), workPlace, dateArg,
                                     numberArg));
  EXPECT_EQ(workPlace, QStringLiteral("31"));
  EXPECT_EQ(dateArg, QStringLiteral("Date"));
  EXPECT_EQ(numberArg, QStringLiteral("DocDayNo"));
  // The prefix is found without regard to case, but the parts come out as written, so a lowered
  // call gives docdayno.
  EXPECT_TRUE(ParseGetWPForBlankCall(BuildGetWPForBlankCall(12).toLower(), workPlace, dateArg, numberArg));
  EXPECT_EQ(workPlace, QStringLiteral("12"));
  EXPECT_EQ(numberArg, QStringLiteral("docdayno"));
  EXPECT_EQ(BuildGetWPForBlankCall(31), QStringLiteral("GetWPForBlank('31','Date','DocDayNo')"));
  // Only the text that reaches the opening quote answers true, even with nothing after it; a
  // missing quote, another function name and an empty text answer false.
  for (const char* text : {"GetWPForBlank(", "GetWPForBlank('", "GetWorkPlace('31','Date','DocDayNo')", ""}) {
    workPlace = QStringLiteral("keep");
    EXPECT_EQ(ParseGetWPForBlankCall(QString::fromUtf8(text), workPlace, dateArg, numberArg),
              QByteArray(text) == "GetWPForBlank('")
        << text;
  }
  EXPECT_TRUE(ParseGetWPForBlankCall(QStringLiteral("GetWPForBlank('7')"), workPlace, dateArg, numberArg))
      << "missing separators still answer true";
  // With no separator to stop at, the rest of the text counts as the work place, closing quote and
  // bracket included.
  EXPECT_EQ(workPlace, QStringLiteral("7')"));
}

TEST(VariableMenuItems, SixteenItemsWithTagsAndSeparators)
{
  QStringList shape;
  // Tag 0 marks a separator. Tags are identifiers and not positions: 12 comes before 11, and 11,
  // 13 and 16 have no fixed name because their variable is chosen at run time.
  for (const TVariableMenuItem& item : VariableMenuItems(true))
    shape << (item.tag == 0 ? QStringLiteral("-") : QString::number(item.tag) + u':' + item.name);
  EXPECT_EQ(shape.join(u' '),
            QStringLiteral("1:GlobalCurrPage 2:PageCount 3:CurrPage 4:PageCount/2 - 5:SystemData 6:SystemTime - "
                           "7:CopyNumber 8:CopiesCount - 9:BlankNumber 10:BlankCount - 12:ExeFolder - "
                           "14:OperatorID 15:PacketID - 11: 13: 16:"));
  const QList<TVariableMenuItem> without = VariableMenuItems(false);
  EXPECT_EQ(without.size(), VariableMenuItems(true).size() - 1);
  EXPECT_EQ(without.last().caption, QStringLiteral("Системни променливи"));
  EXPECT_EQ(VariableMenuItems(true).last().caption, QStringLiteral("Номенклатура Променливи"));
  EXPECT_EQ(VariableMenuItems(true).first().caption, QStringLiteral("Глобална текуща страница"));
  EXPECT_EQ(FixedVariableName(15), QStringLiteral("PacketID"));
  EXPECT_TRUE(FixedVariableName(11).isEmpty());
}

TEST(CollectUserVariables, ListsEachNameOnceWithTheLastExpressionAndNestedOnes)
{
  FakeDesignerContext designer;
  // Ставка is defined twice: it keeps its first place in the list but takes the later expression,
  // F.Rate.F instead of 10. Spaces around a definition are trimmed, definitions inside a
  // DetailBlank are collected too, and безравно, having no equals sign, gives an empty name with
  // the whole text as its value.
  designer.descriptionText = QStringLiteral(
      "<Print><NewValue> Ставка=10 </NewValue><Text>V.Ставка.V</Text>"
      "<DetailBlank><Print><NewValue>Вложена=F.A.F</NewValue></Print></DetailBlank>"
      "<NewValue>Ставка=F.Rate.F</NewValue><NewValue>безравно</NewValue></Print>");
  // A list from an earlier call is replaced.
  PrepareMemChoiceField(designer.memChoiceField);
  designer.memChoiceField.append();
  designer.memChoiceField.fieldByName(QStringLiteral("PName"))->setAsString(QStringLiteral("Стара"));
  designer.memChoiceField.post();
  CollectUserVariables(designer);
  MemDataSet& list = designer.memChoiceField;
  QStringList rows;
  for (list.first(); !list.eof(); list.next())
    rows << list.fieldByName(QStringLiteral("PName"))->asString() + u'|' +
                list.fieldByName(QStringLiteral("PValue"))->asString();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("Ставка|F.Rate.F"), QStringLiteral("Вложена|F.A.F"),
                               QStringLiteral("|безравно")}));
  EXPECT_EQ(list.fieldByName(QStringLiteral("PName"))->displayLabel(), QStringLiteral("Потребителска променлива"));
  EXPECT_FALSE(list.fieldByName(QStringLiteral("PValue"))->visible);
  // A description with an unclosed tag still leaves the list open and empty, without the rows of
  // the call before.
  designer.descriptionText = QStringLiteral("<Print>");
  CollectUserVariables(designer);
  EXPECT_TRUE(list.active());
  EXPECT_TRUE(list.isEmpty());
}

// The nomenclature variables named from Zorv_Variables, on SQLite and on
// PostgreSQL when HARVANE_TEST_PGSQL names a server ("host=...;port=...;
// user=...;dbname=...").
class NomenclatureVariables : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    if (!PrintTestDatabase::add(GetParam(), kName, db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    QSqlQuery q(db_);
    // A PostgreSQL server keeps its tables between runs, and rows left there could clash with the
    // IDs inserted by the test.
    for (const char* table : {"Zorv_Variables", "N_UserNom", "N_UserStr", "Operators"})
      ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))));
    CreatePrintDesignerHostTables(db_);
    CreatePrintDesignerHostTables(db_);
    previous_ = PackAdoConnection;
    PackAdoConnection = db_;
  }
  void TearDown() override
  {
    // The global gives up its copy of the connection first, since Qt warns when a connection is
    // removed while a QSqlDatabase still refers to it.
    PackAdoConnection = previous_;
    PrintTestDatabase::remove(db_, kName);
  }
  const QString kName = QStringLiteral("descriptioncodes");
  QSqlDatabase db_;
  QSqlDatabase previous_;
};

TEST_P(NomenclatureVariables, NamedFromTheTableOnlyWithTheConnection)
{
  ExecuteAdoCommand(db_, QStringLiteral("INSERT INTO Zorv_Variables (ID, Name, Value) VALUES (?, ?, ?)"),
                    {1, QStringLiteral("Курс"), QStringLiteral("1.95")});
  ExecuteAdoCommand(db_, QStringLiteral("INSERT INTO Zorv_Variables (ID, Name, Value) VALUES (?, ?, ?)"),
                    {12, QStringLiteral("Ставка"), QStringLiteral("20")});
  FakeDesignerContext designer;
  const QString text = QStringLiteral("V.VelmiraVar12.V и V.VelmiraVar1.V");
  // Both rows exist already, yet the numbers stay: the table is consulted only once the designer
  // reports a connection.
  EXPECT_EQ(TranslateDescriptionCodes(designer, text),
            QStringLiteral("\"Номенклатура променливи (12)\" и \"Номенклатура променливи (1)\""));
  designer.haveConnection = true;
  EXPECT_EQ(TranslateDescriptionCodes(designer, text),
            QStringLiteral("\"Номенклатура променливи (Ставка)\" и \"Номенклатура променливи (Курс)\""));
  EXPECT_EQ(TranslateDescriptionCodes(designer, QStringLiteral("V.VelmiraVar7.V")),
            QStringLiteral("\"Номенклатура променливи (7)\""))
      << "an ID without a row reads with its number";
}

INSTANTIATE_TEST_SUITE_P(Databases, NomenclatureVariables, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace DescriptionCodesTest
