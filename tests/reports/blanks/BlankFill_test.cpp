/*
 * Checks how a blank, a text document with placeholders in braces, is filled from the current
 * record of a data set. TRepDogBlank takes the source document, the records, optional named tables
 * and a list of fixed texts; FillCurrentRecord then puts the result in WorkCopy. The caller must
 * position the records first, because filling uses whichever record is current. Besides single
 * values the tests cover alignment, whole tables framed by the text around them, page padding and
 * employer fields. The call context and the text-file hook outlive a test, so the fixture resets
 * them.
 */
#include "BlankFill.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "QorIniFile.h"
#include "ReportCallContext.h"
#include "ReportTextTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace BlankFillTest {

// One record: Name "Ана", Sum 12.3 ("0.00", display width 8), Summa 7,
// Date 09.07.2025, Empty (a date without a value), Count 5 (integer, width 4).
class BlankFill : public ::testing::Test {
protected:
  // Builds the single record that the tests share. "Empty" is never assigned, so it stays without
  // a value.
  void SetUp() override
  {
    // The context is shared by the tests of the process; starting from a default one keeps
    // settings such as the definitions folder from leaking in.
    CallContext() = ReportCallContext();
    records.addField(QStringLiteral("RecID"), FieldType::Integer);
    records.addField(QStringLiteral("Name"), FieldType::String, 20);
    Field* sum = records.addField(QStringLiteral("Sum"), FieldType::Float);
    sum->displayFormat = QStringLiteral("0.00");
    sum->setDisplayWidth(8);
    Field* summa = records.addField(QStringLiteral("Summa"), FieldType::Float);
    summa->displayFormat = QStringLiteral("0.0");
    summa->setDisplayWidth(4);
    records.addField(QStringLiteral("Date"), FieldType::Date);
    records.addField(QStringLiteral("Empty"), FieldType::Date);
    records.addField(QStringLiteral("Count"), FieldType::Integer)->setDisplayWidth(4);
    // Hidden but given a value below, so a placeholder that stays as written is due to the
    // visibility and not to an empty field.
    records.addField(QStringLiteral("Hidden"), FieldType::String, 10)->visible = false;
    records.open();
    records.append();
    records.fieldByName(QStringLiteral("RecID"))->setAsInteger(1);
    records.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Ана"));
    records.fieldByName(QStringLiteral("Sum"))->setAsFloat(12.3);
    records.fieldByName(QStringLiteral("Summa"))->setAsFloat(7);
    records.fieldByName(QStringLiteral("Date"))->setAsDateTime(QDateTime(QDate(2025, 7, 9), QTime()));
    records.fieldByName(QStringLiteral("Count"))->setAsInteger(5);
    records.fieldByName(QStringLiteral("Hidden"))->setAsString(QStringLiteral("скрито"));
    records.post();
  }
  void TearDown() override
  {
    // Removes the function one of the tests installs for text-file lines, so later tests run
    // without it.
    SetBlankTextFileLines({});
    CallContext() = ReportCallContext();
  }
  // The plain text of the blank filled from the first record.
  QString fill(const QString& blank, const BlankTables* tables = nullptr, DataSet* employer = nullptr)
  {
    QTextDocument source;
    source.setPlainText(blank);
    // The filler gets the records before they are positioned; that is fine because the record is
    // read only when filling.
    TRepDogBlank filler(source, records, tables, fixed);
    filler.SetEmployer(employer);
    // Some tests add or edit records, so the position is set again just before the fill.
    records.first();
    filler.FillCurrentRecord();
    return filler.WorkCopy().toPlainText();
  }
  // A small table: Code (integer, width 5), Name (text, width 8), two rows.
  void buildTable(MemDataSet& table)
  {
    // The display widths matter: they set the column widths of the rendered text table.
    table.addField(QStringLiteral("Code"), FieldType::Integer)->setDisplayWidth(5);
    table.addField(QStringLiteral("Name"), FieldType::String, 8)->setDisplayWidth(8);
    table.open();
    for (const auto& [code, name] : {std::pair{1, "Едно"}, std::pair{2, "Две"}}) {
      table.append();
      table.field(0)->setAsInteger(code);
      table.field(1)->setAsString(QString::fromUtf8(name));
      table.post();
    }
  }

  MemDataSet records;
  // Read by position: 0 is FirmaName, 1 is $y$temDate, 2 and 3 are the period's start and end, and
  // 5 is Parameters, whose leading blank is kept. Changing the order would put wrong texts into
  // the blanks.
  QStringList fixed{QStringLiteral("Алфа ООД"),
                    QStringLiteral("14.12.2026"),
                    QStringLiteral("01.01.2026"),
                    QStringLiteral("31.01.2026"),
                    QString(),
                    QStringLiteral(" Отдел Б")};
};

// A number without arguments is right-aligned to one less than its display width: 12.30 with width
// 8 becomes "  12.30", seven characters, and 5 with width 4 becomes "  5". An explicit width is
// used in full, so {Summa[5;2]} gives the five characters "  7.0".
TEST_F(BlankFill, PlaceholdersGiveTheirValues)
{
  // A date without a value gives nothing for {Empty}, but its parts are those of day zero: 30, 12
  // and 1899. {Name[8;1]} centres three letters with (8 - 3) / 2 = 2 blanks on each side, so the
  // result is seven wide. Empty brackets or a width that is no number leave the value unpadded,
  // {Sum[3;0]} cuts 12.30 to "12.", and a missing closing bracket is still accepted in
  // "{Name[3;0}".
  struct Case {
    const char* blank;
    const char* expected;
  } cases[] = {
      {"{Name[8;1]}|{Sum}|{WRD.Sum}|{Name[]}|{Sum[3;0]}", "  Ана  |  12.30|Дванадесет 30|Ана|12."},
      {"{DML.Date} {DY.Date}", "юли 2025"},
      {"{DF.Date[0;;yyyy-mm-dd]}", "2025-07-09"},
      {"{DF.Date}", "09.07.2025"},
      {"{Date}|{Empty}|", "09.07.2025||"},
      {"{DD.Date}.{DM.Date}", "9.7"},
      {"{Name[1;2;x;y;z]}", "А"},
      {"{Name[6;2]}|{Name[abc;1]}|{Name[6]}|", "   Ана|Ана|Ана   |"},
      {"{DD.Empty}, {DM.Empty}, {DY.Empty}", "30, 12, 1899"},
      {"{Summa}/{Sum}/{Summa[5;2]}", "7.0/  12.30/  7.0"},
      {"[{Count}]", "[  5]"},
      {"{WRD.Count}", "Пет 00"},
      {"{FirmaName}|{$y$temDate}|{Period_Date_From}-{Period_Date_To}|{Parameters}",
       "Алфа ООД|14.12.2026|01.01.2026-31.01.2026| Отдел Б"},
      // Names that only begin a placeholder, unknown and hidden fields, the
      // bare marker and the wrong kind for a type stay as written.
      {"{Nam}{Names}{Hidden}{RowsInPage}{WRD.Name}{DD.Sum}{NameX[1]}",
       "{Nam}{Names}{Hidden}{RowsInPage}{WRD.Name}{DD.Sum}{NameX[1]}"},
      {"{Name", "{Name"},
      {"{Name[3;0}", "Ана"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fill(QString::fromUtf8(c.blank)), QString::fromUtf8(c.expected)) << c.blank;
}

TEST_F(BlankFill, TextInsertedByAReplacementIsNotSearchedAgain)
{
  // The value contains its own placeholder. If the search resumed at the start of the inserted
  // text, {Name} would be replaced by itself without end.
  records.edit();
  records.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("{Name}{FirmaName}"));
  records.post();
  // Both forms are tried, with and without arguments, since each could insert text that looks like
  // a placeholder.
  EXPECT_EQ(fill(QStringLiteral("<{Name}> <{Name[0;0]}>")), QStringLiteral("<{Name}{FirmaName}> <{Name}{FirmaName}>"));
}

TEST_F(BlankFill, TheValueTakesThePlaceholdersCharacterFormat)
{
  // The document is built with a cursor instead of plain text because the formats are what is
  // being tested.
  QTextDocument source;
  QTextCursor cursor(&source);
  QTextCharFormat plain;
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setFontItalic(true);
  cursor.insertText(QStringLiteral("Име: "), plain);
  cursor.insertText(QStringLiteral("{Name}"), bold);
  cursor.insertText(QStringLiteral(" край"), plain);
  TRepDogBlank filler(source, records, nullptr, fixed);
  // No positioning is needed here: the only record is still current after the fixture posted it.
  filler.FillCurrentRecord();
  QTextDocument& copy = filler.WorkCopy();
  ASSERT_EQ(copy.toPlainText(), QStringLiteral("Име: Ана край"));
  // A cursor reports the format of the character before it, so reading the character at a position
  // means standing one further.
  const auto formatAt = [&copy](int position) {
    QTextCursor c(&copy);
    c.setPosition(position + 1);
    return c.charFormat();
  };
  // "Име: " takes positions 0 to 4, so the three inserted letters are at 5 to 7. The checks at 4
  // and 8 show that the bold format does not spread to the neighbours.
  for (int at : {5, 6, 7}) {
    EXPECT_EQ(formatAt(at).fontWeight(), QFont::Bold) << at;
    EXPECT_TRUE(formatAt(at).fontItalic()) << at;
  }
  EXPECT_NE(formatAt(4).fontWeight(), QFont::Bold);
  EXPECT_NE(formatAt(8).fontWeight(), QFont::Bold);
}

TEST_F(BlankFill, AlignToWidthCutsPadsAndCentres)
{
  // Alignment 2 pads on the left, 1 centres, and anything else, including an empty or unknown
  // code, pads on the right. Centring halves the room and rounds down: "ab" in 5 gets one blank on
  // each side and comes out four wide. Too long a value is cut at its end, even when right-aligned
  // would apply. A width of 0 neither cuts nor pads, and with a width that is no number the value
  // is only trimmed.
  struct Case {
    const char* value;
    const char* width;
    const char* alignment;
    const char* expected;
  } cases[] = {
      {"123.45", "12", "2", "      123.45"},
      {"123.45", "3", "0", "123"},
      {" ab ", "x", "1", "ab"},
      {"ab", "5", "1", " ab "},
      {" ab", "5", "", " ab  "},
      {" ab", "5", "9", " ab  "},
      {"abc", "0", "2", "abc"},
      {"abcdef", "4", "", "abcd"},
      {"ab", "6", "0", "ab    "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlignToWidth(QString::fromUtf8(c.value), QString::fromUtf8(c.width), QString::fromUtf8(c.alignment)),
              QString::fromUtf8(c.expected))
        << c.value << " [" << c.width << ";" << c.alignment << "]";
  // The parts are split at semicolons. The two texts keep their blanks, which become part of the
  // amount in words, and a fifth part is dropped.
  const BlankPlaceholderArgs args = SplitPlaceholderArgs(QStringLiteral("12;2; лв. и ; ст.;drop"));
  EXPECT_EQ(args.width, QStringLiteral("12"));
  EXPECT_EQ(args.alignment, QStringLiteral("2"));
  EXPECT_EQ(args.text1, QStringLiteral(" лв. и "));
  EXPECT_EQ(args.text2, QStringLiteral(" ст."));
  // A huge width is capped at kBlankLimit, so a typing error in a blank cannot ask for a string of
  // that size.
  EXPECT_EQ(AlignToWidth(QStringLiteral("x"), QStringLiteral("999999999"), QStringLiteral("2")).size(), kBlankLimit);
}

TEST_F(BlankFill, TheAmountInWordsTakesItsTexts)
{
  // The third and fourth arguments follow the integer and the fraction part. There are two blanks
  // after "Дванадесет" because one separates the words and the text " лв. и " brings its own.
  EXPECT_EQ(fill(QStringLiteral("{WRD.Sum[0;0; лв. и ; ст.]}")), QStringLiteral("Дванадесет  лв. и 30 ст."));
}

TEST_F(BlankFill, ATablePlaceholderFramesEveryLineOfTheTextTable)
{
  MemDataSet table;
  buildTable(table);
  QStringList lines;
  TextTableOptions options;
  options.quiet = true;
  // The expected lines come from the same text-table renderer, called directly, so the test pins
  // the framing and not the table's layout.
  RenderTextTable(lines, table, nullptr, nullptr, options);
  // Guards against a nearly empty rendering, for which the comparison would prove little.
  ASSERT_GE(lines.size(), 4);
  // Holds a pointer to the table, which therefore has to stay alive until the blank is filled.
  const BlankTables tables{{QStringLiteral("Резултат"), &table}};
  QStringList framed;
  // The text before and after the placeholder is repeated on every line of the table, while the
  // lines above and below it appear once.
  for (const QString& line : lines)
    framed << QStringLiteral("Таблица: ") + line + QStringLiteral(" :край");
  EXPECT_EQ(fill(QStringLiteral("Горе\nТаблица: {T.Резултат} :край\nДолу"), &tables),
            QStringLiteral("Горе\n") + framed.join(QLatin1Char('\n')) + QStringLiteral("\nДолу"));
  // A name that only begins the table's name is no placeholder of it.
  EXPECT_EQ(fill(QStringLiteral("{T.Резултати}"), &tables), QStringLiteral("{T.Резултати}"));
}

TEST_F(BlankFill, TheRecordDataSetAsANamedTableKeepsItsCurrentRecord)
{
  // A second record is needed: with one record, a lost position would go unnoticed.
  records.append();
  records.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Борис"));
  records.post();
  const BlankTables tables{{QStringLiteral("Всички"), &records}};
  QTextDocument source;
  source.setPlainText(QStringLiteral("{T.Всички}\n{Name}"));
  TRepDogBlank filler(source, records, &tables, fixed);
  records.last();
  // Rendering the named table walks the same records the filler reads {Name} from. If the position
  // were not restored, {Name} could give a value from another record.
  filler.FillCurrentRecord();
  EXPECT_TRUE(filler.WorkCopy().toPlainText().endsWith(QStringLiteral("\nБорис")));
  EXPECT_EQ(records.recNo(), 2);
}

TEST_F(BlankFill, ATableWithADescriptionFileRendersTheReportsResult)
{
  MemDataSet table;
  buildTable(table);
  const QString folder = TestSupport::newTempFolder(QStringLiteral("blank-spr"));
  // The folder is part of the shared call context, which the fixture's TearDown sets back.
  CallContext().DefinitionsFolder = folder;
  // A description of one field, Name, over the table.
  TSprDescription description;
  // Handed over to the description's field list below, so it must not be used after the move.
  auto ref = std::make_unique<TFieldRef>();
  ref->Name = QStringLiteral("Name");
  ref->DisplayLabel = QStringLiteral("Име");
  ref->FieldType = 7;
  ref->Width = 8;
  ref->Visible = true;
  ref->Number = 1;
  description.Fields.Add(std::move(ref));
  // The description is written to a real file because the placeholder names it by path in its
  // brackets.
  const QString good = folder + QStringLiteral("/good.spr");
  {
    TQorIniFile ini(good);
    description.SaveToIni(3, &ini);
    ASSERT_TRUE(ini.Save());
  }
  const QString negative = folder + QStringLiteral("/negative.spr");
  {
    TQorIniFile ini(negative);
    // Holds nothing but a number below 0, which is enough for the placeholder to be left alone.
    ini.WriteInteger(QStringLiteral("SprNumber"), QStringLiteral("Number"), -1);
    ASSERT_TRUE(ini.Save());
  }
  const BlankTables tables{{QStringLiteral("Т"), &table}};
  // With a file in the brackets the table passes through the report description, so only the
  // fields it lists are rendered.
  const QString filled = fill(QStringLiteral("> {T.Т[%1]} <").arg(good), &tables);
  const QStringList lines = filled.split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 4) << filled.toStdString();
  for (const QString& line : lines) {
    EXPECT_TRUE(line.startsWith(QStringLiteral("> ")) && line.endsWith(QStringLiteral(" <"))) << line.toStdString();
    // Code 1 right-aligned in a column five wide would show as four blanks and a 1, which is the
    // text looked for here.
    EXPECT_FALSE(line.contains(QStringLiteral("    1"))) << "the Code column is not in the report";
  }
  EXPECT_TRUE(filled.contains(QStringLiteral("Едно")));
  EXPECT_TRUE(filled.contains(QStringLiteral("Две")));
  // Stays: Number below 0, a missing file; an empty file name empties the line.
  for (const QString& blank :
       {QStringLiteral("{T.Т[%1]}").arg(negative), QStringLiteral("{T.Т[%1/missing.spr]}").arg(folder)})
    EXPECT_EQ(fill(blank, &tables), blank);
  // An empty file name clears the whole line, including the "а" and "б" around the placeholder,
  // but the line itself remains.
  EXPECT_EQ(fill(QStringLiteral("горе\nа {T.Т[]} б\nдолу"), &tables), QStringLiteral("горе\n\nдолу"));
  // "FORACC": the text-file lines of the report, framed the same way.
  SetBlankTextFileLines([](TSprDescription& d) {
    // The function receives the report's description and returns one line per row of its result
    // table. The "#" shows that these lines came from here and not from the normal rendering.
    QStringList out;
    DataSet* result = d.ResultTable();
    for (result->first(); !result->eof(); result->next())
      out << QStringLiteral("#") + result->fieldByName(QStringLiteral("Name"))->asString();
    return out;
  });
  // The suffix after the closing bracket matches in either case, and the square brackets around
  // the placeholder frame each returned line.
  EXPECT_EQ(fill(QStringLiteral("[{T.Т[%1]ForAcc}]").arg(good), &tables), QStringLiteral("[#Едно]\n[#Две]"));
}

TEST_F(BlankFill, RowsInPagePadsTheCopyAndNeverHangs)
{
  struct Case {
    const char* marker;
    // Expected block counts are the lines of the copy, one more block that is there in every case,
    // and the padding. A page of 20 rows with 7 lines gives 7 + 1 + 9 = 17.
    int lines; // of the copy, marker line included
    int expectedBlocks;
  } cases[] = {
      {"{RowsInPage.20}", 7, 7 + 1 + 9},    // 20 - 7 - 4 empty lines
      {"{RowsInPage.30}", 10, 10 + 1 + 16}, // 30 - 10 - 4
      {"{RowsInPage.5}", 4, 4 + 1 + 2},     // 5 - 4 - 4 < 0, so + 5
      {"{RowsInPage.0}", 7, 7 + 1},         // no padding
      {"{RowsInPage.-3}", 7, 7 + 1},         {"{RowsInPage.007}", 3, 3 + 1 + 0},
      {"{RowsInPage.2000000000}", 3, 3 + 1}, // 7 - 3 - 4
  };
  // Zero, negative and very large row counts get no padding, so a mistyped number can neither loop
  // for long nor fill the document with empty lines.
  for (const Case& c : cases) {
    QStringList lines;
    // Stops one line short because the line with the marker is added afterwards and counts too.
    for (int i = 1; i < c.lines; ++i)
      lines << QStringLiteral("ред %1").arg(i);
    lines << QStringLiteral("край ") + QString::fromUtf8(c.marker);
    QTextDocument source;
    source.setPlainText(lines.join(QLatin1Char('\n')));
    TRepDogBlank filler(source, records, nullptr, fixed);
    filler.FillCurrentRecord();
    EXPECT_EQ(filler.WorkCopy().blockCount(), c.expectedBlocks) << c.marker;
    EXPECT_FALSE(filler.WorkCopy().toPlainText().contains(QStringLiteral("RowsInPage"))) << c.marker;
  }
  QTextDocument source;
  source.setPlainText(QStringLiteral("{RowsInPage.x}"));
  TRepDogBlank filler(source, records, nullptr, fixed);
  // A row count that is no number raises instead of staying as written, unlike an unknown
  // placeholder.
  EXPECT_THROW(filler.FillCurrentRecord(), EConvertError);
}

TEST_F(BlankFill, EmployerFieldsTakeTheirUntrimmedText)
{
  MemDataSet employer;
  employer.addField(QStringLiteral("Bulstat"), FieldType::String, 13);
  // Has a value as well, so {Secret} stays in the text only because the field is hidden.
  employer.addField(QStringLiteral("Secret"), FieldType::String, 13)->visible = false;
  employer.open();
  employer.append();
  employer.field(0)->setAsString(QStringLiteral(" 121212 "));
  employer.field(1)->setAsString(QStringLiteral("x"));
  employer.post();
  // Both blanks of " 121212 " survive between the brackets, so the employer's text is neither
  // trimmed nor aligned to the field's width.
  EXPECT_EQ(fill(QStringLiteral("[{Bulstat}]{Secret}"), nullptr, &employer), QStringLiteral("[ 121212 ]{Secret}"));
  // The filler uses the caller's data set and must leave it open.
  EXPECT_TRUE(employer.active());
}

// A formatted date placeholder writes the date and time as stored, as the
// grid shows them: also a wall-clock time the local clock skips (the tests
// run in Europe/Sofia, whose clocks went from 03:00 to 04:00 on 29.03.2026).
TEST(BlankValue, AFormattedDateIsTheStoredDateAndTime)
{
  MemDataSet table;
  Field* moment = table.addField(QStringLiteral("Moment"), FieldType::DateTime);
  table.open();
  // 03:30 in the March cases does not exist on the local clock, 03:00 is the first skipped minute,
  // and 03:30 in October occurs twice. A conversion through local time could shift any of them.
  const struct {
    QDate date;
    QTime time;
    BlankValueKind kind;
    const char* expected;
  } cases[] = {
      {QDate(2026, 3, 29), QTime(3, 30), BlankValueKind::FormattedDate, "29.03.2026 03:30"},
      {QDate(2026, 3, 29), QTime(3, 0), BlankValueKind::FormattedDate, "29.03.2026 03:00"},
      {QDate(2026, 10, 25), QTime(3, 30), BlankValueKind::FormattedDate, "25.10.2026 03:30"},
      {QDate(2026, 3, 29), QTime(3, 30), BlankValueKind::Day, "29"},
  };
  // The day number counts from 30.12.1899 and its fraction is the time of day: 03:30 is 12600000 /
  // 86400000, about 0.1458, so the first case is stored as roughly 46110.1458.
  for (const auto& c : cases) {
    table.append();
    // By its day number: a QDateTime of a skipped local time is not that time.
    moment->setAsDayNumber(double(QDate(1899, 12, 30).daysTo(c.date)) + c.time.msecsSinceStartOfDay() / 86400000.0);
    table.post();
    // In this format "nn" stands for the minutes, since "mm" is the month. The Day kind gives only
    // the day, although it is passed the same format.
    EXPECT_EQ(BlankValueText(*moment, c.kind, QStringLiteral("dd.mm.yyyy hh:nn")), QString::fromUtf8(c.expected))
        << c.expected;
  }
}

} // namespace BlankFillTest
