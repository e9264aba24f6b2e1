// The settings object of the Fields operation: reading, writing, entries.
#include "FieldsSetData.h"
#include "ExportFuncBind.h"
#include "GravikExports.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorException.h"

#include <gtest/gtest.h>

namespace FieldsSetDataTest {

// Only defines the fields and does not open the source, since reading and writing settings needs
// no records. The types differ in the properties they offer, and Photo, a blob, offers none.
void makeSource(MemDataSet& s)
{
  s.addField(QStringLiteral("Client"), FieldType::String, 40)->setDisplayLabel(QStringLiteral("Клиент"));
  s.addField(QStringLiteral("Price"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.addField(QStringLiteral("Qty"), FieldType::Integer);
  s.addField(QStringLiteral("Born"), FieldType::Date);
  s.addField(QStringLiteral("Photo"), FieldType::Blob);
}

const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

TEST(FieldsSetData, WritesVersionTwoInListOrder)
{
  MemDataSet s;
  makeSource(s);
  TFieldsSetData data(&s, nullptr, nullptr);
  data.DisplayName = QStringLiteral("Избор");
  TFieldsAttributes* client = data.AddDataEntry(s.field(0));
  client->setProperty(FieldsCaptions::Size, QStringLiteral("60"));
  // Blanks at either end of a formula line are not kept: the element below has F.Client.F and
  // P.Town.P without them.
  data.AddCalculatedEntry(QStringLiteral("Where"), QStringLiteral("Къде"), fctText,
                          {QStringLiteral("  F.Client.F"), QStringLiteral("P.Town.P  ")});
  data.AddCalculatedEntry(QStringLiteral("Gross"), QStringLiteral("Бруто"), fctFloat,
                          {QStringLiteral("a := F.Price;"), QStringLiteral("Result := a * 2")});
  // An empty formula is written in two ways: this integer field gives a Formula without children,
  // while the text field Blank below gives one empty Line0.
  data.AddCalculatedEntry(QStringLiteral("Empty"), QStringLiteral("Празно"), fctInteger, {});
  data.AddCalculatedEntry(QStringLiteral("Blank"), QStringLiteral("Бяло"), fctText, {});
  data.AddDataEntry(s.field(3));
  // The elements follow the order of adding, so Born, a source field, comes after the calculated
  // ones. Calculated fields get default widths by type: 100 for text, 11 for whole numbers and 10
  // for fractions.
  EXPECT_EQ(data.SaveToXML().toStdString(),
            (declaration +
                QStringLiteral(
                    "<Fields OperationIdx=\"1\" DisplayName=\"Избор\" Version=\"2\">"
                    "<Client Kind=\"1\"><Propertys DisplayLabel=\"Клиент\" DisplayWidth=\"40\" Size=\"60\"/></Client>"
                    "<Where Kind=\"2\" Type=\"5\" DisplayLabel=\"Къде\">"
                    "<Propertys DisplayLabel=\"Къде\" DisplayWidth=\"100\" Size=\"100\"/>"
                    "<Formula><Line0 Text=\"F.Client.F\"/><Line1 Text=\"P.Town.P\"/></Formula></Where>"
                    "<Gross Kind=\"2\" Type=\"1\" DisplayLabel=\"Бруто\">"
                    "<Propertys DisplayLabel=\"Бруто\" DisplayWidth=\"10\" DisplayFormat=\"\"/>"
                    "<Formula><Line0 Text=\"a := F.Price;\"/><Line1 Text=\"Result := a * 2\"/></Formula></Gross>"
                    "<Empty Kind=\"2\" Type=\"0\" DisplayLabel=\"Празно\">"
                    "<Propertys DisplayLabel=\"Празно\" DisplayWidth=\"11\"/><Formula/></Empty>"
                    "<Blank Kind=\"2\" Type=\"5\" DisplayLabel=\"Бяло\">"
                    "<Propertys DisplayLabel=\"Бяло\" DisplayWidth=\"100\" Size=\"100\"/>"
                    "<Formula><Line0 Text=\"\"/></Formula></Blank>"
                    "<Born Kind=\"1\"><Propertys DisplayLabel=\"Born\" DisplayWidth=\"10\" DisplayFormat=\"\"/></Born>"
                    "</Fields>\n")).toStdString());
}

TEST(FieldsSetData, ReadingAndWritingAgainKeepsTheSettings)
{
  MemDataSet s;
  makeSource(s);
  // Version 1 text: there is no Version attribute, and the properties and formulas are plain lines
  // inside their elements instead of attributes.
  const QString v1 = QStringLiteral(
      "<Fields DisplayName=\"Стар\" Extra=\"x\">"
      "<Client Kind=\"1\"><Propertys>DisplayLabel=Фирма\r\nSize=60</Propertys></Client>"
      "<Price Kind=\"1\"><Propertys></Propertys></Price>"
      "<Gross Kind=\"2\" Type=\"1\" DisplayLabel=\"Бруто\"><Propertys>DisplayFormat=0.00</Propertys>"
      "<Formula>\r\n  F.Price * 2\r\nResult := Result + 1  \r\n</Formula></Gross>"
      "</Fields>");
  TFieldsSetData first(&s, nullptr, nullptr);
  first.LoadFromXML(v1);
  ASSERT_EQ(first.count(), 3);
  EXPECT_EQ(first.DisplayName, QStringLiteral("Стар"));
  // Version 1: a line the text lacks is empty; an empty text keeps the field's own values.
  EXPECT_EQ(first.entry(0)->properties,
            TFieldsPropertyList({{FieldsCaptions::Label, QStringLiteral("Фирма")},
                                 {FieldsCaptions::Width, QString()},
                                 {FieldsCaptions::Size, QStringLiteral("60")}}));
  EXPECT_EQ(first.entry(1)->property(FieldsCaptions::Format), QStringLiteral("0.00"));
  // The blank first and last lines and the blanks around the others are dropped, which leaves two
  // formula lines.
  EXPECT_EQ(first.entry(2)->formula, QStringList({QStringLiteral("F.Price * 2"), QStringLiteral("Result := Result + 1")}));
  EXPECT_EQ(first.entry(2)->calcLabel, QStringLiteral("Бруто"));

  const QString v2 = first.SaveToXML();
  TFieldsSetData second(&s, nullptr, nullptr);
  second.LoadFromXML(v2);
  // The second write must equal the first to the letter, so reading and saving again changes
  // nothing.
  EXPECT_EQ(second.SaveToXML(), v2);
  ASSERT_EQ(second.count(), 3);
  // Equal texts alone would miss a formula lost in the first write, so the lines are also compared
  // with those read from version 1.
  EXPECT_EQ(second.entry(2)->formula, first.entry(2)->formula);
}

TEST(FieldsSetData, NamesThatCannotBeElementNamesAreRefused)
{
  // A name starts with a Latin letter or underscore and goes on with letters, digits, underscores
  // and hyphens.
  for (const char* good : {"Gross", "_a-1", "x9", "A_b-C"})
    EXPECT_TRUE(CalculatedNameIsValid(QString::fromUtf8(good))) << good;
  // The square bracket, backslash, caret and backtick lie between Z and a in ASCII, so a check
  // with one range from A to z would let them through. A leading digit or hyphen, a blank,
  // Cyrillic letters and an empty name are refused too.
  for (const char* bad : {"1abc", "a[b", "-x", "a b", "a\\b", "a^b", "a`b", "Цена", ""})
    EXPECT_FALSE(CalculatedNameIsValid(QString::fromUtf8(bad))) << bad;

  MemDataSet s;
  makeSource(s);
  TFieldsSetData data(&s, nullptr, nullptr);
  // Adding takes the name as it is; the refusal comes in SaveToXML, where it would become an
  // element name.
  data.AddCalculatedEntry(QStringLiteral("a[b"), QStringLiteral("Счупено"), fctInteger, {QStringLiteral("1")});
  // Caught by hand because the message is checked too: it has to quote the refused name. FAIL
  // marks a write that went through.
  try {
    data.SaveToXML();
    FAIL() << "an invalid name was written";
  } catch (const EQorException& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("\"a[b\""))) << e.what();
  }
}

TEST(FieldsSetData, PropertyAndInformationRowsByType)
{
  MemDataSet s;
  makeSource(s);
  TFieldsSetData data(&s, nullptr, nullptr);
  const auto captions = [](const TFieldsPropertyList& rows) {
    QStringList out;
    for (const auto& r : rows)
      out << r.first + QLatin1Char('=') + r.second;
    return out;
  };
  // A case holds only a pointer to an entry of data, so data has to outlive the list.
  struct Case {
    TFieldsAttributes* entry;
    QStringList properties;
    QStringList information;
  };
  // The type decides the rows: text has a size, fractions and date with time have a format, whole
  // numbers have neither, and the calculated fields here add their formula. The blob shows nothing
  // but its kind.
  const Case cases[] = {
      {data.AddDataEntry(s.field(0)),
       {"Потребителско име=Клиент", "Ширина=40", "Размер=40"},
       {"Физическо име=Client", "Тип=Текст", "Вид=Данна"}},
      {data.AddDataEntry(s.field(2)), {"Потребителско име=Qty", "Ширина=11"},
       {"Физическо име=Qty", "Тип=Цяло число", "Вид=Данна"}},
      {data.AddDataEntry(s.field(1)),
       {"Потребителско име=Price", "Ширина=10", "Формат=0.00"},
       {"Физическо име=Price", "Тип=Дробно число", "Вид=Данна"}},
      {data.AddDataEntry(s.field(4)), {}, {"Вид=Данна"}},
      {data.AddCalculatedEntry(QStringLiteral("No"), QStringLiteral("№"), fctNumber, {}),
       {"Потребителско име=№", "Ширина=11", "Формула="},
       {"Физическо име=No", "Тип=Номер", "Вид=Изчислимо"}},
      {data.AddCalculatedEntry(QStringLiteral("At"), QStringLiteral("Час"), fctDateTime, {}),
       {"Потребителско име=Час", "Ширина=18", "Формат=", "Формула="},
       {"Физическо име=At", "Тип=Дата и време", "Вид=Изчислимо"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(captions(c.entry->properties), c.properties) << c.entry->name().toStdString();
    EXPECT_EQ(captions(c.entry->informationRows()), c.information) << c.entry->name().toStdString();
  }
  // Type 7 is not known and the call returns null, so a caller that passes a type it did not
  // choose itself must check the result.
  EXPECT_EQ(data.AddCalculatedEntry(QStringLiteral("Bad"), QStringLiteral("Лош"), 7, {}), nullptr);
}

TEST(FieldsSetData, TakenNamesDeleteAndMove)
{
  MemDataSet s;
  makeSource(s);
  TFieldsSetData data(&s, nullptr, nullptr);
  data.AddDataEntry(s.field(0));
  TFieldsAttributes* gross = data.AddCalculatedEntry(QStringLiteral("Gross"), QStringLiteral("Бруто"), fctFloat, {});
  data.AddCalculatedEntry(QStringLiteral("Net"), QStringLiteral("Нето"), fctFloat, {});
  EXPECT_TRUE(data.NameIsTaken(QStringLiteral("price")));  // a source field, not in the list
  EXPECT_TRUE(data.NameIsTaken(QStringLiteral("GROSS")));
  EXPECT_FALSE(data.NameIsTaken(QStringLiteral("Gross"), gross)); // its own name while edited
  EXPECT_FALSE(data.NameIsTaken(QStringLiteral("Tax")));
  // Takes the entry at 2 and puts it at 0: Client, Gross, Net becomes Net, Client, Gross, so Gross
  // moves from 1 to 2.
  data.MoveEntry(2, 0);
  EXPECT_EQ(data.entry(0)->name(), QStringLiteral("Net"));
  EXPECT_EQ(data.indexOf(gross), 2);
  data.DeleteEntry(2);
  EXPECT_EQ(data.count(), 2);
  EXPECT_FALSE(data.NameIsTaken(QStringLiteral("Gross")));
  // The name is free again for a new calculated field.
  EXPECT_NE(data.AddCalculatedEntry(QStringLiteral("Gross"), QStringLiteral("Бруто"), fctInteger, {}), nullptr);
}

TEST(FieldsSetData, AClashWhileReadingShowsTheMessageAndReadingGoesOn)
{
  MemDataSet s;
  makeSource(s);
  TFieldsSetData data(&s, nullptr, nullptr);
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  data.LoadFromXML(QStringLiteral("<Fields Version=\"2\"><A Kind=\"2\"><Propertys/></A><a Kind=\"2\"><Propertys/></a>"
                                  "<B Kind=\"2\" Type=\"3\"><Propertys/></B></Fields>"));
  // The one queued answer is gone, which shows that the message did come up and took it.
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Съшествува поле с физическо име \"a\"!")});
  // The names A and a clash because case is ignored; the first stays, the second is skipped, and B
  // after it is still read.
  ASSERT_EQ(data.count(), 2);
  EXPECT_EQ(data.entry(0)->type, fctInteger); // Type defaults to 0
  EXPECT_EQ(data.entry(1)->name(), QStringLiteral("B"));
}

} // namespace FieldsSetDataTest

namespace FieldsSetDataValuesTest {

// A record's value goes into a text formula as it stands: the string
// functions the formula writes run over it, one that the value itself holds
// does not.
TEST(FieldsSetData, ATextFormulaRunsOnlyTheCallsItWrites)
{
  struct Case {
    const char* formula;
    QString value;
    QString result;
  };
  // A string function runs from its name to the closing ^|^, with #|# between arguments, and
  // F.Client.F gives the record's value. In the third case the formula's own upper-casing covers
  // the whole value, so the inner call comes out in capitals; had it run, the result would be X
  // AB. With InWords inside StrFunc_UpperCase, [100] first becomes InWords(сто), and the outer
  // function then turns that into INWORDS(СТО).
  const Case cases[] = {
      {"F.Client.F", QStringLiteral("StrFunc_UpperCase(abc^|^)"), QStringLiteral("StrFunc_UpperCase(abc^|^)")},
      {"StrFunc_UpperCase(F.Client.F^|^)", QStringLiteral("Петров"), QStringLiteral("ПЕТРОВ")},
      {"StrFunc_UpperCase(F.Client.F^|^)", QStringLiteral("x StrFunc_LowerCase(AB^|^)"),
       QStringLiteral("X STRFUNC_LOWERCASE(AB^|^)")},
      {"Име: F.Client.F", QStringLiteral("StrFunc_GetFirst(Пример#|#3^|^)"),
       QStringLiteral("Име: StrFunc_GetFirst(Пример#|#3^|^)")},
      // The amount in words (the library's stand-in spells "[100]" as "сто")
      // gets the value only inside the call the formula writes; its result
      // is a value the string functions around it still take.
      {"StrFunc_UpperCase(InWords(F.Client.F)^|^)", QStringLiteral("[100]"), QStringLiteral("INWORDS(СТО)")},
      {"InWords(1) F.Client.F", QStringLiteral("[100]"), QStringLiteral("InWords(1) [100]")},
      {"InWords(F.Client.F) F.Client.F", QStringLiteral("[100]"), QStringLiteral("InWords(сто) [100]")},
      // An empty value as the first argument gives empty text, as written empty does.
      {"StrFunc_AddLeft(F.Client.F#|#0#|#5^|^)", QString(), QString()},
      {"[StrFunc_Length(F.Client.F^|^)]", QString(), QStringLiteral("[]")},
      {"StrFunc_AddLeft(F.Client.F#|#0#|#5^|^)", QStringLiteral("7"), QStringLiteral("00007")},
  };
  // Set before the first formula runs, because InWords is answered by the library in this folder,
  // and cleared after the last case so that later tests do not inherit it.
  SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
  for (const Case& c : cases) {
    MemDataSet source;
    source.addField(QStringLiteral("Client"), FieldType::String, 60);
    source.open();
    source.append();
    // The value reaches the formula through the record and not through the settings text, so what
    // it holds is data from the start.
    source.fieldByName(QStringLiteral("Client"))->setAsString(c.value);
    source.post();
    // The formula stands in an XML attribute, so quotes, ampersands and angle brackets in it are
    // escaped; reading the settings turns them back before the formula runs.
    const QString settings =
        QStringLiteral("<Fields OperationIdx=\"1\" DisplayName=\"Полета\" Version=\"2\">"
                       "<Shown Kind=\"2\" Type=\"5\" DisplayLabel=\"Показано\">"
                       "<Propertys DisplayLabel=\"Показано\" DisplayWidth=\"40\" Size=\"100\"/>"
                       "<Formula><Line0 Text=\"%1\"/></Formula></Shown></Fields>")
            .arg(QString::fromUtf8(c.formula).toHtmlEscaped());
    MemDataSet destination;
    // Runs the whole operation from the settings text into a destination that has no fields of its
    // own yet; Shown is created from the settings.
    FillDataSetBySettings(&source, nullptr, settings, &destination, nullptr, false);
    ASSERT_EQ(destination.recordCount(), 1) << c.formula;
    destination.first();
    EXPECT_EQ(destination.fieldByName(QStringLiteral("Shown"))->asString(), c.result) << c.formula;
  }
  SetLibraryFolder(QString());
}

} // namespace FieldsSetDataValuesTest
