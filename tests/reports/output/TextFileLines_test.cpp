// The text file of a report: the line layout of the Tunes, the row
// functions and the file written whole.
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "SkippedTimeTable.h"
#include "TestSupport.h"
#include "TextFileLines.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace TextFileLinesTest {

// Code (text, width 5) and Sum (float "0.00", width 8) with the rows given.
class TextFileLines : public ::testing::Test {
protected:
  void SetUp() override
  {
    ScriptedAnswers::clear();
    table.addField(QStringLiteral("Code"), FieldType::String, 20)->setDisplayWidth(5);
    Field* sum = table.addField(QStringLiteral("Sum"), FieldType::Float);
    sum->displayFormat = QStringLiteral("0.00");
    sum->setDisplayWidth(8);
    table.open();
    auto def = std::make_unique<TFieldRef>();
    // Sum is the one field the definition lists, so Fields.At(0) in the tests below is Sum
    // although it is the table's second field.
    def->Name = QStringLiteral("Sum");
    def->Format = QStringLiteral("0.00");
    description.Fields.Add(std::move(def));
  }
  void TearDown() override { ScriptedAnswers::clear(); }
  // An invalid QVariant as sum makes a row whose Sum is null, which the tests use for empty
  // amounts.
  void addRow(const QVariant& code, const QVariant& sum)
  {
    table.append();
    table.field(0)->setValue(code);
    table.field(1)->setValue(sum);
    table.post();
  }
  void tune(const QString& key, const QVariant& value) { description.Tunes.SetValue(key, value); }
  // Builds afresh from the present table and Tunes, so a test may change either between two calls.
  // Messages raised while building need their answers pushed before the call.
  QStringList lines()
  {
    QStringList out;
    BuildTextFileLines(table, description, out);
    return out;
  }

  MemDataSet table;
  TSprDescription description;
};

TEST_F(TextFileLines, FieldFormsOfTheTunes)
{
  addRow(QStringLiteral("A1"), 2.5);
  // With FixedLength a text is padded on the right to its width of 5 and a number on the left to
  // 8, and a separator also follows the last field. ZeroFill pads numbers without FixedLength too.
  // Together with NoDecimalSeparator the dot goes first and the filling comes after: 2.50 becomes
  // 250 and then 00000250, the full 8 characters.
  struct Case {
    QList<std::pair<const char*, QVariant>> tunes;
    QString line;
  } cases[] = {
      {{}, QStringLiteral("A12.50")},
      {{{"FixedLength", -1}, {"WithSeparators", -1}, {"TextSeparator", ";"}}, QStringLiteral("A1   ;    2.50;")},
      {{{"FixedLength", -1}, {"WithSeparators", -1}, {"TextSeparator", ";"}, {"ZeroFill", -1}},
       QStringLiteral("A1   ;00002.50;")},
      {{{"ZeroFill", -1}, {"NoDecimalSeparator", -1}}, QStringLiteral("A100000250")},
      {{{"ReplaceDotWithComma", -1}, {"UpperCase", -1}}, QStringLiteral("A12,50")},
      // Separators only with a separator text.
      {{{"WithSeparators", -1}}, QStringLiteral("A12.50")},
  };
  for (const Case& c : cases) {
    // Clears the settings of the previous case but leaves the definition's fields, so Sum keeps
    // its format.
    description.Tunes.Tunes.clear();
    for (const auto& [key, value] : c.tunes)
      tune(QString::fromLatin1(key), value);
    EXPECT_EQ(lines(), QStringList{c.line}) << description.Tunes.Tunes.join(QLatin1Char(' ')).toStdString();
  }
}

// A date-time field's text is the date and time as stored: also a wall-clock
// time the local clock skips.
TEST(TextFileLine, ADateTimeIsTheStoredOne)
{
  // On this date clocks in Eastern Europe jump from 03:00 to 04:00, so 03:30 does not exist there.
  // A conversion through local time would move it to another hour.
  MemDataSet moments;
  SkippedTimeTable::fill(moments, QStringLiteral("dd.mm.yyyy hh:nn"));
  TSprDescription description;
  QStringList lines;
  BuildTextFileLines(moments, description, lines);
  EXPECT_EQ(lines, QStringList{QStringLiteral("29.03.2026 03:30")});
}

TEST_F(TextFileLines, TheDefinitionsFormatWinsOverTheFieldsAndTextsGetTheirControlCharacters)
{
  // The field itself keeps "0.00", so 1.500 can come from nowhere but the definition.
  description.Fields.At(0)->Format = QStringLiteral("0.000");
  addRow(QStringLiteral("AB CHR(9) CD"), 1.5);
  // CHR without a number inside is ordinary text and stays as typed. A null Sum is written as zero
  // in the definition's format.
  addRow(QStringLiteral("x CHR(y) z"), QVariant());
  EXPECT_EQ(lines(), (QStringList{QStringLiteral("AB \t CD1.500"), QStringLiteral("x CHR(y) z0.000")}));
}

TEST_F(TextFileLines, BeginAndEndRowsHoldTheRowFunctions)
{
  // Fixes the program's clock so that the DATE function has a known result.
  SetQorNow(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
  addRow(QStringLiteral("A"), 1.25);
  addRow(QStringLiteral("B"), 2.5);
  // The null Sum still counts as a row but adds nothing: COUNT gives 3 and SUM gives 1.25 + 2.5 =
  // 3.75.
  addRow(QStringLiteral("C"), QVariant());
  // The last two arguments are the length and the alignment: 0 puts the value left, 1 in the
  // middle and 2 right. SUM(Sum,10,1) therefore has three blanks on both sides of 3.75. COUNT may
  // leave out its empty first argument, a length of 0 in DATE pads nothing, and a sum of an
  // unknown field gives blanks of the length asked for.
  struct Case {
    const char* row;
    QString line;
  } cases[] = {
      {"COUNT(,4,2)", QStringLiteral("   3")},
      {"N=COUNT(5,0)|", QStringLiteral("N=3    |")},
      {"DATE(dd.mm.yyyy,0,0)COUNT(5,2)", QStringLiteral("09.03.2026    3")},
      {"SUM(Sum,10,1)", QStringLiteral("   3.75   ")},
      {"SUM(Missing,3,0)", QStringLiteral("   ")},
      {"A CHR(9)B CHR(65)", QStringLiteral("A \tB A")},
  };
  for (const Case& c : cases) {
    description.Tunes.Tunes.clear();
    // The same text stands at both ends, which proves that the first line already knows the totals
    // of rows written after it.
    tune(QStringLiteral("BeginRow"), QString::fromUtf8(c.row));
    tune(QStringLiteral("EndRow"), QString::fromUtf8(c.row));
    const QStringList out = lines();
    // Three data rows with one line before and one after them. It is an ASSERT because first() and
    // last() need a filled list.
    ASSERT_EQ(out.size(), 5) << c.row;
    EXPECT_EQ(out.first(), c.line) << c.row;
    EXPECT_EQ(out.last(), c.line) << c.row;
  }
  // The zero fill of the sums and their separators.
  description.Tunes.Tunes.clear();
  // The order differs from that of a field's value: 3.75 is filled to 00003.75 and then loses its
  // dot, leaving 7 characters of the 8 asked for.
  tune(QStringLiteral("ZeroFill"), -1);
  tune(QStringLiteral("NoDecimalSeparator"), -1);
  tune(QStringLiteral("BeginRow"), QStringLiteral("SUM(Sum,8,2)"));
  // Filled first, then the separator goes.
  EXPECT_EQ(lines().first(), QStringLiteral("0000375"));
  // The clock is shared with other tests, so the fixed time is taken back.
  SetQorNow(QDateTime());
}

TEST_F(TextFileLines, BadArgumentsAreSaidAndReplaced)
{
  addRow(QStringLiteral("A"), 1.25);
  addRow(QStringLiteral("B"), 2.5);
  // Alignment 9 is unknown: after the message the sum is placed right in its 10 characters.
  tune(QStringLiteral("BeginRow"), QStringLiteral("SUM(Sum,10,9)"));
  ScriptedAnswers::push(mrOk);
  EXPECT_EQ(lines().first(), QStringLiteral("      3.75"));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Подадения параметър за подравняване не е коректен!")});

  ScriptedAnswers::clear();
  // A length that is no number is reported, and the count then comes out without padding.
  tune(QStringLiteral("BeginRow"), QStringLiteral("COUNT(,x,0)"));
  ScriptedAnswers::push(mrOk);
  EXPECT_EQ(lines().first(), QStringLiteral("2"));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Подадения параметър за държина на низа не е коректен!")});

  TParamAnalyze analyze;
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  EXPECT_EQ(analyze.Evaluate(QStringLiteral(",3,0"), TParamAnalyze::Count, nullptr), QString());
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Необходимо е да съществува DataSet!")});
  // Called directly, a CHR argument that is no number throws, whereas the same thing inside a
  // field's text is left as it stands.
  EXPECT_THROW(analyze.Evaluate(QStringLiteral("x"), TParamAnalyze::Chr, nullptr), EQorException);

  // With two arguments the length is the one before the last, so "10" appears both as the first
  // argument and as the length.
  const TParamAnalyze::Arguments a = TParamAnalyze::ParseArguments(QStringLiteral("10,1"));
  EXPECT_EQ(a.first, QStringLiteral("10"));
  EXPECT_EQ(a.length, 10);
  EXPECT_EQ(a.alignment, 1);
}

// Without rows the functions are not worked out: the line is empty, not a count of 0 padded to 4
// characters.
TEST_F(TextFileLines, NoRowsGiveAnEmptyBeginRow)
{
  tune(QStringLiteral("BeginRow"), QStringLiteral("COUNT(,4,2)"));
  EXPECT_EQ(lines(), QStringList{QString()});
}

TEST_F(TextFileLines, BytesOfTheFile)
{
  addRow(QStringLiteral("Жк"), 1);
  addRow(QStringLiteral("B"), 2);
  const QStringList out = lines();
  // Without Kind the letters are written in Windows-1251. The literal is split because a hex
  // escape takes in following hex digits, so the 1 would otherwise join \xEA.
  EXPECT_EQ(TextFileBytes(out, description.Tunes), QByteArray("\xC6\xEA" "1.00\r\nB2.00\r\n"));
  // Kind switches the Cyrillic letters to their DOS codes; digits and line ends keep their bytes.
  tune(QStringLiteral("Kind"), -1);
  EXPECT_EQ(TextFileBytes(out, description.Tunes), QByteArray("\x86\xAA" "1.00\r\nB2.00\r\n"));
  // Drops the line ends between the lines as well as the last one. Kind is still set, so the
  // letters stay in DOS codes.
  tune(QStringLiteral("RemoveAutoNewLine"), -1);
  EXPECT_EQ(TextFileBytes(out, description.Tunes), QByteArray("\x86\xAA" "1.00B2.00"));
}

TEST_F(TextFileLines, TheFileIsAskedForAndWrittenWhole)
{
  addRow(QStringLiteral("A1"), 2.5);
  const QString folder = TestSupport::newTempFolder();
  const QString path = folder + QStringLiteral("/out.txt");
  QString preset;
  // The chooser captures locals by reference, so it has to be replaced before the test returns.
  SetTextFileNameChooser([&](QWidget*, const QString& p) {
    preset = p;
    return path;
  });
  tune(QStringLiteral("TextFilePath"), folder + QStringLiteral("/preset.txt"));
  // The stored path is just the proposal; the file is written to the path the chooser returns.
  EXPECT_EQ(DeliverTextFile(table, description, nullptr), path);
  EXPECT_EQ(preset, folder + QStringLiteral("/preset.txt"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("A12.50\r\n"));
  f.close();

  // An existing file: No keeps it, Yes replaces it.
  ScriptedAnswers::push(mrNo);
  // The extra row makes the old and the new content differ, so the two reads below can tell a kept
  // file from a replaced one.
  addRow(QStringLiteral("B"), 1);
  EXPECT_EQ(DeliverTextFile(table, description, nullptr), QString());
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Файлът \"%1\" съществува! Да бъде ли презаписан?").arg(path)});
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("A12.50\r\n"));
  f.close();
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(DeliverTextFile(table, description, nullptr), path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("A12.50\r\nB1.00\r\n"));
  f.close();

  // StoredPath writes TextFilePath without asking for a file; a folder that
  // cannot be written says why.
  SetTextFileNameChooser([](QWidget*, const QString&) -> QString {
    ADD_FAILURE() << "no file is chosen with StoredPath";
    return {};
  });
  tune(QStringLiteral("StoredPath"), -1);
  // The folder is missing, so the write fails: one message appears and the returned path is empty.
  tune(QStringLiteral("TextFilePath"), folder + QStringLiteral("/missing/x.txt"));
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  EXPECT_EQ(DeliverTextFile(table, description, nullptr), QString());
  ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_TRUE(ScriptedAnswers::answered().first().startsWith(QStringLiteral("Възникнала грешка при запис на фаил :\r\"")));
  // The chooser is global; left in place, this one would fail later tests that ask for a file.
  SetTextFileNameChooser(nullptr);
}

// The text file goes where the user looks: the dialog starts in the export
// folder, and a name without its folder, asked for or stored, lands there and
// not in the folder the program was started in.
TEST_F(TextFileLines, AFileWithoutItsFolderGoesIntoTheExportFolder)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  addRow(QStringLiteral("A1"), 2.5);
  const QString folder = QDir(TestSupport::newTempFolder(QStringLiteral("exports"))).absolutePath();
  SetExportFolder(folder);
  // Without a chooser the real QFileDialog opens, and the modal handler answers it. Rejecting it
  // must return an empty path.
  SetTextFileNameChooser(nullptr);
  QString started;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
    started = dialog->directory().absolutePath();
    dialog->reject();
  });
  EXPECT_EQ(DeliverTextFile(table, description, nullptr), QString());
  EXPECT_EQ(started, folder);

  QString preset;
  // An empty result stands for a cancelled choice, while preset records the name proposed.
  SetTextFileNameChooser([&](QWidget*, const QString& p) {
    preset = p;
    return QString();
  });
  tune(QStringLiteral("TextFilePath"), QStringLiteral("report.txt"));
  EXPECT_EQ(DeliverTextFile(table, description, nullptr), QString());
  EXPECT_EQ(preset, folder + QStringLiteral("/report.txt"));
  tune(QStringLiteral("StoredPath"), -1);
  // The chooser would still return an empty name, so a real path as the result shows that it was
  // not used.
  EXPECT_EQ(DeliverTextFile(table, description, nullptr), folder + QStringLiteral("/report.txt"));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/report.txt")));
  // A bare name opened as it is would have landed in the current directory.
  EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("report.txt"))));
  SetTextFileNameChooser(nullptr);
  // Both the chooser and the export folder outlast the test unless they are reset.
  SetExportFolder(QString());
}

} // namespace TextFileLinesTest
