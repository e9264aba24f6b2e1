/*
 * Checks printing one record per page into rows of single-character boxes, and the layout that
 * describes those rows. A NoEndPrintLayout holds its settings as text; TContinuousPrint joins it
 * with a data set and a period, and Pages() returns drawing operations whose texts and positions
 * are compared. The row of boxes is tested alone first, then the pages, then the two places a
 * layout is stored in: a settings file and the tunes of a description. Tests that bring up a
 * message must queue its answer in ScriptedAnswers before the call and clear that shared queue
 * afterwards.
 */
#include "ContinuousPrint.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "NoEndPrintLayout.h"
#include "ObjRefU.h"
#include "SkippedTimeTable.h"
#include "QorException.h"
#include "TRowOfLabels.h"
#include "TestSupport.h"
#include "TunesKeys.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ctime>

namespace ContinuousPrintTest {

// Writes an underscore for an empty box, so that padding shows in the comparison: ABCDE in six
// boxes reads ABCDE_.
QString captions(const TRowOfLabels& row)
{
  QString s;
  for (const auto& label : row.labels)
    s += label.caption.isEmpty() ? QStringLiteral("_") : label.caption;
  return s;
}

// The flags are bits. With 1 the decimal point is dropped, so 12.34 fills four boxes as 1234; with
// 2 the value is moved right and filled with zeros, so 42 in five boxes reads 00042; with 4 it is
// put in capitals. Without flags the text starts at the first box, is cut at the last one and
// leaves the rest empty.
TEST(TRowOfLabels, ValueFlagsShapeTheBoxes)
{
  struct Case {
    int flags;
    int boxes;
    QString value;
    QString first, second;
    QString expected;
  } cases[] = {
      {1, 2, QStringLiteral("  0.5"), {}, {}, QStringLiteral("50")},
      {1, 4, QStringLiteral("12.34"), {}, {}, QStringLiteral("1234")},
      {2, 4, QStringLiteral("   9"), {}, {}, QStringLiteral("0009")},
      {2, 5, QStringLiteral("   42"), {}, {}, QStringLiteral("00042")},
      {4, 3, QStringLiteral("абв"), {}, {}, QStringLiteral("АБВ")},
      {0, 3, QStringLiteral("ABCDE"), {}, {}, QStringLiteral("ABC")},
      {0, 6, QStringLiteral("ABCDE"), {}, {}, QStringLiteral("ABCDE_")},
      {16, 60, QStringLiteral("1250.5"), QStringLiteral(" лв. "), QStringLiteral(" ст."),
       QStringLiteral("хиляда двеста и петдесет  лв. 50 ст.")},
      {16, 60, QStringLiteral("7"), {}, {}, QStringLiteral("седем  и 00")},
      {16, 60, QStringLiteral("1e20"), QStringLiteral(" лв. "), {}, QStringLiteral("100000000000000000000 лв. 00")},
  };
  TNoEndPrintBand band;
  for (const Case& c : cases) {
    TRowOfLabels row;
    // The band has to come first, because a row without one refuses to add labels. The boxes in
    // turn come before SetText, which spreads the value over them.
    row.SetBand(&band);
    row.flags = c.flags;
    // Used with flag 16, which writes an amount in words: the first text follows the whole part
    // and the second the two digits of the fraction. When both are empty, " и " joins the parts,
    // and an amount as large as 1e20 is written in digits.
    row.firstText = c.first;
    row.secondText = c.second;
    row.AddLabels(c.boxes);
    row.SetText(c.value);
    QString got = captions(row);
    // The words leave many of the 60 boxes empty, so the trailing underscores are cut off here.
    // The other cases keep theirs, because padding is part of what they check.
    if (c.flags & 16)
      got = got.left(got.lastIndexOf(QRegularExpression(QStringLiteral("[^_]"))) + 1);
    EXPECT_EQ(got, c.expected) << c.value.toStdString();
  }
}

TEST(TRowOfLabels, LabelsStandOneLetterSpaceApart)
{
  TRowOfLabels row;
  EXPECT_THROW(row.AddLabel(), EQorException);
  TNoEndPrintBand band;
  row.SetBand(&band);
  row.top = 12;
  row.SetLetterSpace(5);
  row.SetLeft(30);
  row.AddLabels(3);
  ASSERT_EQ(row.labels.size(), 3);
  // Box i stands at left + i × letter space: with 30 and 5 the third is at 30 + 2 × 5 = 40, and
  // the next free place is at 45.
  EXPECT_DOUBLE_EQ(row.labels[2].left, 40);
  EXPECT_DOUBLE_EQ(row.labels[2].top, 12);
  EXPECT_DOUBLE_EQ(row.nextLeft(), 45);
  // Moving the row after its labels were made must still count them: 10 + 3 × 5 = 25.
  row.SetLeft(10);
  EXPECT_DOUBLE_EQ(row.nextLeft(), 25);
}

// A layout row stores its settings as text under column numbers, so the numbers are converted
// here. Settings that are not passed, such as the font, stay empty, while flags of 0 are stored as
// "0".
NoEndPrintRow makeRow(const QString& label, int top, int left, int boxes, int space, const QString& field,
                      int flags = 0)
{
  NoEndPrintRow r;
  r.setValue(NoEndPrintRow::FldDisplayLabel, label);
  r.setValue(NoEndPrintRow::Top, QString::number(top));
  r.setValue(NoEndPrintRow::Left, QString::number(left));
  r.setValue(NoEndPrintRow::MaxLength, QString::number(boxes));
  r.setValue(NoEndPrintRow::LetterSpace, QString::number(space));
  r.setValue(NoEndPrintRow::FldName, field);
  r.setValue(NoEndPrintRow::Tunes, QString::number(flags));
  return r;
}

// Two records and four rows. The first two rows name real fields, the third takes the start of the
// period through a name in braces, and the last names a field the data set lacks, so three rows
// are left to print.
class ContinuousPrintFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    data.addField(QStringLiteral("Name"), FieldType::String, 20);
    data.addField(QStringLiteral("Amount"), FieldType::Float);
    data.open();
    for (const auto& [name, amount] : {std::pair(QStringLiteral("Ана"), 9.0), std::pair(QStringLiteral("Боян"), 0.5)}) {
      data.append();
      data.field(0)->setValue(name);
      data.field(1)->setValue(amount);
      data.post();
    }
    layout.rows << makeRow(QStringLiteral("Име"), 20, 30, 5, 6, QStringLiteral("Name"))
                << makeRow(QStringLiteral("Сума"), 40, 50, 4, 5, QStringLiteral("Amount"), 2)
                << makeRow(QStringLiteral("От дата [yyyy]"), 60, 10, 4, 5, QStringLiteral("{QorFromDate}"), 8)
                << makeRow(QStringLiteral("Липсва"), 70, 10, 4, 5, QStringLiteral("Missing"));
    // Page settings are text like the row settings. Left 15 and top 12 are added to a row's own
    // position, as the sums in the tests show.
    layout.pageLeft = QStringLiteral("15");
    layout.pageTop = QStringLiteral("12");
    layout.pageWidth = QStringLiteral("200");
    layout.pageHeight = QStringLiteral("100");
  }
  MemDataSet data;
  NoEndPrintLayout layout;
};

TEST_F(ContinuousPrintFixture, OneRecordPerPageOneCharacterPerBox)
{
  // The period is passed as day numbers, so adding 30 to the first of March gives the 31st.
  const double from = DayNumberFromDateTime(QDateTime(QDate(2026, 3, 1), QTime()));
  TContinuousPrint print(layout, data, QStringLiteral("Фирма"), from, from + 30);
  const QorPageDocument doc = print.Pages();
  ASSERT_EQ(doc.pageCount(), 2);
  EXPECT_EQ(doc.pages[0].size, QSizeF(200, 100));
  EXPECT_EQ(print.rows.size(), 3u); // the row of a missing field is skipped
  QStringList texts;
  // The second name fills four of its five boxes and the empty one draws nothing. Twelve texts
  // remain: name, amount and year with four each.
  for (const QorPageOp& op : doc.pages[1].texts())
    texts << op.text;
  // 0.5 right-aligned in four boxes, then filled with zeros: 00.5.
  EXPECT_EQ(texts, (QStringList{"Б", "о", "я", "н", "0", "0", ".", "5", "2", "0", "2", "6"}));
  const QList<QorPageOp> first = doc.pages[0].texts();
  ASSERT_GE(first.size(), 3);
  // Box j of the name at page left + row left + j × 6 mm.
  EXPECT_DOUBLE_EQ(first[2].x, 15 + 30 + 2 * 6);
  // The y of a text includes the font's ascent on top of the page top and the row top, so the
  // value depends on the installed font and is taken from the same metrics.
  EXPECT_NEAR(first[2].y, 12 + 20 + QorPageMetrics::ascent(print.band.font), 1e-9);
  // The first name has three letters, so the amount's four boxes are texts 3 to 6 on this page,
  // not 4 to 7 as on the other one.
  QStringList amount;
  for (int i = 3; i < 7; ++i)
    amount << first[i].text;
  EXPECT_EQ(amount.join(QString()), QStringLiteral("0009"));
  // Of the two bracketed parts the second is taken, with its inner blanks removed, and [a] is
  // passed over. A label without brackets gives an empty format.
  EXPECT_EQ(TContinuousPrint::DateFormatOfLabel(QStringLiteral("До [a] дата [ dd.mm.yyyy ]")),
            QStringLiteral("dd.mm.yyyy"));
  EXPECT_EQ(TContinuousPrint::DateFormatOfLabel(QStringLiteral("Без")), QString());
}

// The period's labels are the days as stored, in any local zone: also a day
// the local clock skips whole (Samoa went from 29.12.2011 to 31.12.2011).
TEST_F(ContinuousPrintFixture, ThePeriodLabelsAreTheStoredDays)
{
  layout.rows << makeRow(QStringLiteral("До [dd.mm.yyyy]"), 80, 10, 10, 5, QStringLiteral("{QorToDate}"));
  // Whether TZ was set is kept apart from its value, because qgetenv gives an empty array for an
  // unset variable too. Without the flag, restoring would leave TZ set to an empty text.
  const bool had = qEnvironmentVariableIsSet("TZ");
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Pacific/Apia");
  // The C library takes over a changed TZ when tzset is called, so the call is needed here and
  // again after restoring.
  tzset();
  // Day numbers count from 30.12.1899. QDate knows no time zone, so the number comes out right
  // even for a day the local clock does not have.
  const double skipped = double(QDate(1899, 12, 30).daysTo(QDate(2011, 12, 30)));
  QStringList labels;
  {
    // The inner block ends the print object before the zone is put back, so all its work is done
    // under the changed zone.
    TContinuousPrint print(layout, data, QStringLiteral("Фирма"), skipped, skipped);
    print.Pages();
    for (const auto& row : print.rows)
      labels << row->constantText;
  }
  if (had)
    qputenv("TZ", saved);
  else
    qunsetenv("TZ");
  tzset();
  // For rows bound to a field constantText is the row's label, for the period rows it is the
  // formatted date. The row of the missing field gives no entry.
  EXPECT_EQ(labels, (QStringList{QStringLiteral("Име"), QStringLiteral("Сума"), QStringLiteral("2011"),
                                 QStringLiteral("30.12.2011")}));
}

// A date-time field's row writes the time as stored: also a wall-clock time
// the local clock skips.
TEST_F(ContinuousPrintFixture, ADateTimeRowIsTheStoredTime)
{
  MemDataSet moments;
  SkippedTimeTable::fill(moments, QStringLiteral("hh:nn"));
  // The copy keeps the fixture's page settings and replaces its rows with a single one. Its five
  // boxes hold exactly the five characters of 03:30.
  NoEndPrintLayout times = layout;
  times.rows = {makeRow(QStringLiteral("Час"), 20, 30, 5, 6, QStringLiteral("Moment"))};
  TContinuousPrint print(times, moments, QStringLiteral("Фирма"), 0, 0);
  const QorPageDocument doc = print.Pages();
  ASSERT_EQ(doc.pageCount(), 1);
  QString drawn;
  for (const QorPageOp& op : doc.pages[0].texts())
    drawn += op.text;
  EXPECT_EQ(drawn, QStringLiteral("03:30"));
}

TEST_F(ContinuousPrintFixture, UndecodablePictureLeavesThePageWithoutIt)
{
  const QString folder = TestSupport::newTempFolder();
  QFile bad(folder + QStringLiteral("/blank.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The file exists and can be read but holds no image, so it is the decoding that fails. Both
  // pages must still come out, without an image operation.
  bad.write("not a picture");
  bad.close();
  layout.picture = bad.fileName();
  TContinuousPrint print(layout, data, QString(), 0, 0);
  const QorPageDocument doc = print.Pages();
  ASSERT_EQ(doc.pageCount(), 2);
  for (const QorPageOp& op : doc.pages[0].ops)
    EXPECT_NE(op.kind, QorPageOp::Kind::Image);

  // The counterpart with a real picture shows that the check above would notice an image if one
  // were drawn.
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  ASSERT_TRUE(picture.save(folder + QStringLiteral("/good.png")));
  layout.picture = folder + QStringLiteral("/good.png");
  TContinuousPrint withPicture(layout, data, QString(), 0, 0);
  const QorPageData page = withPicture.Pages().pages[0];
  // The picture must be the first operation, because later ones are drawn over it and the texts
  // have to stay visible.
  ASSERT_EQ(page.ops.first().kind, QorPageOp::Kind::Image);
  // The picture starts at the page's left and top settings and keeps 10 free at the right and
  // bottom: 200 - 15 - 10 = 175 by 100 - 12 - 10 = 78. A picture of 20 by 10 is thus stretched
  // without keeping its proportions.
  EXPECT_EQ(page.ops.first().rect(), QRectF(15, 12, 200 - 15 - 10, 100 - 12 - 10));
}

TEST_F(ContinuousPrintFixture, SettingsFileRoundTripsInWindows1251)
{
  layout.rows[0].setValue(NoEndPrintRow::FontName, QStringLiteral("Courier New"));
  layout.rows[0].setValue(NoEndPrintRow::FontStyle, QStringLiteral("1,0,0,0"));
  layout.pageFont = QStringLiteral("Arial");
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/form.nep");
  ASSERT_TRUE(layout.SaveFile(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // Keys are built from row and column: _0_0 is the label of the first row, stored as one byte per
  // letter. Lines end in CR LF.
  EXPECT_TRUE(bytes.startsWith("NoEndPrintRowCount=4\r\nNoEndPrintRow_0_0=\xC8\xEC\xE5\r\n"));
  EXPECT_FALSE(bytes.contains("NoEndPrintRow_0_10=")); // empty values are left out
  EXPECT_TRUE(bytes.endsWith("NoEndPrintPageFont=Arial\r\nNoEndPrintPageWidth=200\r\nNoEndPrintPageHeight=100\r\n"
                             "NoEndPrintPageTop=12\r\nNoEndPrintPageLeft=15\r\n"));
  NoEndPrintLayout read;
  // LoadFile gives 1 when a layout was read, 0 when the file holds none and -1 when the file does
  // not exist, as the checks at the end show.
  EXPECT_EQ(NoEndPrintLayout::LoadFile(file, read), 1);
  EXPECT_EQ(read, layout);

  // A file of the older key form and one without a layout.
  const QString older = TestSupport::newTempFolder() + QStringLiteral("/older.nep");
  QFile o(older);
  ASSERT_TRUE(o.open(QIODevice::WriteOnly));
  // In the older form the count key is in capitals and the row number has no underscore before it.
  // The column numbers are the same: 0 is the label and 5 the field name.
  o.write("NOENDPRINTROWCOUNT=1\r\nNoEndPrintRow0_0=\xC8\xEC\xE5\r\nNoEndPrintRow0_5=Name\r\n");
  o.close();
  ASSERT_EQ(NoEndPrintLayout::LoadFile(older, read), 1);
  ASSERT_EQ(read.rows.size(), 1);
  EXPECT_EQ(read.rows[0].value(NoEndPrintRow::FldDisplayLabel), QStringLiteral("Име"));
  EXPECT_EQ(read.rows[0].value(NoEndPrintRow::FldName), QStringLiteral("Name"));
  ASSERT_TRUE(o.open(QIODevice::WriteOnly | QIODevice::Truncate));
  o.write("Other=1\r\n");
  o.close();
  EXPECT_EQ(NoEndPrintLayout::LoadFile(older, read), 0);
  EXPECT_EQ(NoEndPrintLayout::LoadFile(older + QStringLiteral("x"), read), -1);
}

// A link planted at the settings file's name is refused: neither the file it
// points at nor a file where a dangling one points is written.
TEST_F(ContinuousPrintFixture, ASettingsFileNeverWritesThroughALink)
{
  const TestSupport::PlantedLinkTargets links;
  const QString name = links.folder + QStringLiteral("/form.nep");
  for (const QString& target : links.targets()) {
    ASSERT_TRUE(links.plant(target, name));
    EXPECT_FALSE(layout.SaveFile(name)) << target.toStdString();
    // The link itself must still be there. Replacing it with a new plain file would leave the
    // targets untouched as well, and the check after the loop would not notice.
    EXPECT_TRUE(QFileInfo(name).isSymLink());
  }
  EXPECT_TRUE(links.intact());
}

TEST_F(ContinuousPrintFixture, TunesRoundTripAndTheMissingLayoutMessage)
{
  TSprDescription description;
  // The message is answered from a queue: it is emptied first, mrOk waits for the one expected
  // message, and answered() then lists the texts that were shown.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(RunContinuousPrint(description, data));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Необходимо е да въведете настройки за непрекъснатия печат!")});
  ScriptedAnswers::clear();

  // An unrelated setting, there to show that storing a layout twice leaves the other tunes alone.
  description.Tunes.SetValue(QStringLiteral("Other"), 1);
  layout.ToTunes(description.Tunes, 0);
  bool has = false;
  EXPECT_EQ(NoEndPrintLayout::FromTunes(description.Tunes, &has), layout);
  EXPECT_TRUE(has);
  NoEndPrintLayout shorter = layout;
  shorter.rows.removeLast();
  shorter.pageWidth.clear();
  // Four rows were stored before and three are stored now. Passing the 4 lets the keys of row 3 be
  // removed; otherwise they would stay behind unused. A page setting that has become empty loses
  // its key too.
  shorter.ToTunes(description.Tunes, 4);
  EXPECT_FALSE(description.Tunes.HasValue(TunesKey::NoEndPrintRowKey(3, 5)));
  EXPECT_FALSE(description.Tunes.HasValue(TunesKey::NoEndPrintPageWidth));
  EXPECT_EQ(description.Tunes.GetValue(QStringLiteral("Other")), QStringLiteral("1"));
  EXPECT_EQ(NoEndPrintLayout::FromTunes(description.Tunes), shorter);
}

// A row count is checked against the lines the file holds before any row is
// made: a settings file or a description stating more rows than it has lines
// holds no layout; a trailing empty row (it takes no line) is kept.
TEST_F(ContinuousPrintFixture, RowCountsBeyondTheFileHoldNoLayout)
{
  const QString folder = TestSupport::newTempFolder();
  // The result is LoadFile's return value, and rows is the count expected when it is 1. The last
  // case claims two rows in a file of three lines, so its count passes and the second row is read
  // as an empty one.
  const struct {
    const char* name;
    QByteArray bytes;
    int result;
    int rows;
  } cases[] = {
      {"huge", "NoEndPrintRowCount=2000000000\r\n", 0, 0},
      {"large", "NoEndPrintRowCount=1803079\r\nNoEndPrintRow_0_0=A\r\nNoEndPrintRow_0_5=Name\r\n", 0, 0},
      {"trailingEmptyRow", "NoEndPrintRowCount=2\r\nNoEndPrintRow_0_0=A\r\nNoEndPrintRow_0_5=Name\r\n", 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = folder + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".nep");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    // Starting from a filled layout makes a refusal that cleared or half filled the target
    // visible: its four rows must still be there.
    NoEndPrintLayout read = layout;
    EXPECT_EQ(NoEndPrintLayout::LoadFile(file, read), c.result);
    EXPECT_EQ(read.rows.size(), c.result == 1 ? c.rows : layout.rows.size()) << "a refused file changes nothing";
  }

  TSprDescription description;
  description.Tunes.SetValue(TunesKey::NoEndPrintRowCount, 2000000000);
  description.Tunes.SetValue(TunesKey::NoEndPrintRowKey(0, 5), QStringLiteral("Name"));
  // Starts as true so that the call is seen to set it to false.
  bool has = true;
  EXPECT_TRUE(NoEndPrintLayout::FromTunes(description.Tunes, &has).rows.isEmpty());
  EXPECT_FALSE(has);
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  // A description with an impossible row count is treated like one without a layout: the same
  // message appears and nothing is printed.
  EXPECT_FALSE(RunContinuousPrint(description, data));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Необходимо е да въведете настройки за непрекъснатия печат!")});
  ScriptedAnswers::clear();
}

} // namespace ContinuousPrintTest
