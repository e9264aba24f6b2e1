/*
 * Writes IntraStat declarations as tab-separated text files and checks their names, header, lines
 * and refusals byte by byte. Most cases go through the fixture's write, which accepts the proposed
 * name, prepares the file from the database rows and then installs it. A sent declaration instead
 * goes through WriteIntraStatFile, which needs only its export number and finds the period and
 * type in the stored header. Failures must leave the export folder without files, hidden ones
 * included.
 */
#include "IntraStatWriter.h"

#include "GlobalUText.h"
#include "IntraStatFixture.h"

namespace IntraStatWriterTest {

class IntraStatFile : public IntraStatCompany {
protected:
  QByteArray golden(const char* name) const { return readFile(QStringLiteral(HARVANE_GOLDEN_DIR "/") + QLatin1String(name)); }
  static QList<QByteArray> lines(const QByteArray& bytes)
  {
    // The split leaves an empty piece after the final newline, which is dropped so that the size
    // equals the number of lines. Each line keeps its '\r': "a\r\nb\r\n" gives "a\r" and "b\r".
    QList<QByteArray> all = bytes.split('\n');
    if (!all.isEmpty() && all.last().isEmpty()) {
      all.removeLast();
    }
    return all;
  }
  // Writes the batch's lines (0: the current rows) under the proposed name.
  AgencyWriteResult write(const IntraStatKind& kind, const IntraStatDeclaration& d, int exportNo = 0,
                          AgencyProgress* progress = nullptr)
  {
    QString name;
    // The chooser has to be in place before ChooseIntraStatFile asks it for a name.
    chooseProposed();
    if (!ChooseIntraStatFile(d, kind.letter, name)) {
      return AgencyWriteResult::Stopped;
    }
    // Set before the file is prepared, so after a refused write it still holds the chosen name and
    // does not prove that a file exists.
    fileName = name;
    AgencyPreparedFile prepared = PrepareIntraStatFile(db(), kind, d, exportNo, name, progress);
    return InstallPreparedFile(prepared);
  }
  QString fileName;
};

TEST_F(IntraStatFile, ArrivalsWithAThirdPartyMatchTheGoldenFile)
{
  headData(2);
  arrival(QStringLiteral("04011010"), 100, {{QStringLiteral("DocNomer"), QStringLiteral("1")}});
  // Has the code and country of the row above and differs in document number, so both go into one
  // line. The FR row makes the second line, which with the header gives the three lines expected
  // below.
  arrival(QStringLiteral("04011010"), 200, {{QStringLiteral("DocNomer"), QStringLiteral("2")}, {QStringLiteral("Neto"), 5}});
  arrival(QStringLiteral("04021000"), 50, {{QStringLiteral("StranaIzpr"), QStringLiteral("FR")}});
  arrival(QStringLiteral("99999999"), 1, {{QStringLiteral("ExportNo"), 3}}); // another declaration's row
  ASSERT_EQ(write(IntraStatArrivals(), {2024, 11, 4, 0}), AgencyWriteResult::Written);
  EXPECT_EQ(proposedName, QStringLiteral("831234567_2024_11_4OR.txt"));
  EXPECT_EQ(fileName, exportFile(proposedName));
  const QByteArray bytes = readFile(fileName);
  EXPECT_EQ(bytes, golden("intrastat_arrivals_third_party.txt"));
  const QList<QByteArray> all = lines(bytes);
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0].split('\t').size(), 12);
  for (const QByteArray& line : all) {
    EXPECT_TRUE(line.endsWith('\r'));
  }
}

TEST_F(IntraStatFile, LineWidthsAndTheHeaderWithoutThirdParty)
{
  headData(QVariant());
  arrival(QStringLiteral("0401"), 10);
  dispatch(QStringLiteral("0402"), 20);
  struct Case {
    const IntraStatKind& kind;
    int fields;
    const char* start;
  };
  // An arrival line has one field more than a dispatch line, 14 against 13. Both headers keep 12
  // fields, as the missing third party leaves empty fields and does not shorten the line.
  for (const Case& c : {Case{IntraStatArrivals(), 14, "1\t0401\tDE\tCN\t"}, Case{IntraStatDispatches(), 13, "1\t0402\tAT\t11\t"}}) {
    ASSERT_EQ(write(c.kind, {2024, 1, 1, 1}), AgencyWriteResult::Written) << c.fields;
    const QList<QByteArray> all = lines(readFile(fileName));
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[0].startsWith("831234567\t0\t\t\t2024\t1\t1K" + QByteArray(1, c.kind.letter.toLatin1()) + "\t1\t"))
        << all[0].constData();
    EXPECT_EQ(all[0].split('\t').size(), 12);
    // The trailing '\r' is cut off before the fields are counted.
    EXPECT_EQ(all[1].chopped(1).split('\t').size(), c.fields);
    EXPECT_TRUE(all[1].startsWith(c.start)) << all[1].constData();
  }
}

TEST_F(IntraStatFile, DeclarationCodesAndProposedNames)
{
  struct Case {
    IntraStatDeclaration d;
    char letter;
    const char* name;
  };
  // Type 1 adds K, type 0 adds O and the unknown type 7 adds no letter, so {2024, 12, 3, 7} with S
  // ends in "3S". Month and number are not padded with zeros.
  for (const Case& c : {Case{{2019, 3, 2, 1}, 'R', "ID_2019_3_2KR.txt"}, Case{{2024, 11, 4, 0}, 'R', "ID_2024_11_4OR.txt"},
                        Case{{2024, 12, 10, 0}, 'S', "ID_2024_12_10OS.txt"}, Case{{2024, 12, 3, 7}, 'S', "ID_2024_12_3S.txt"}}) {
    EXPECT_EQ(IntraStatProposedName(QStringLiteral("ID"), c.d, QLatin1Char(c.letter)), QLatin1String(c.name));
  }
}

TEST_F(IntraStatFile, ASentDeclarationIsWrittenAgainWithTheSameLines)
{
  headData(1);
  arrival(QStringLiteral("0401"), 10, {{QStringLiteral("ExportNo"), 2}});
  arrival(QStringLiteral("0401"), 30, {{QStringLiteral("ExportNo"), 2}, {QStringLiteral("DocVid"), QStringLiteral("Ф")}});
  arrival(QStringLiteral("0405"), 7); // current, not part of it
  // The stored header supplies year 2024, month 6, number 3 and type 1, from which the name
  // "2024_6_3KR" is made.
  header(QStringLiteral("IntraStatRExp"), 2, 2024, 6, 3, 1, 2);
  chooseProposed();
  ASSERT_EQ(WriteIntraStatFile(IntraStatArrivals(), 2), AgencyWriteResult::Written);
  EXPECT_EQ(proposedName, QStringLiteral("831234567_2024_6_3KR.txt"));
  const QList<QByteArray> all = lines(readFile(exportFile(proposedName)));
  ASSERT_EQ(all.size(), 2);
  // The amount 40 is 10 + 30; the current row of 7 is left out. The differing DocVid does not
  // split the line, so the line count is 1. The person's name is compared in code page 1251.
  EXPECT_EQ(all[0], QByteArray("831234567\t0\t1000000013\t1\t2024\t6\t3KR\t1\t40\t50\t") +
                        WideStringToString(QStringLiteral("Иван Петров Иванов"), 1251) + "\t029876543\r");
  EXPECT_EQ(all[1], QByteArray("1\t0401\tDE\tCN\t11\t1\tEXW\t3\tBG\tSOF\t20\t4\t40\t50\r"));
  EXPECT_TRUE(QuietProcessingMessage.contains(exportFile(proposedName))) << QuietProcessingMessage.toStdString();
}

TEST_F(IntraStatFile, RefusedValuesAndCancelledChoicesLeaveNoFile)
{
  headData(QVariant());
  // A tab separates the fields, so one inside a value would shift the rest of the line; the whole
  // file is refused.
  arrival(QStringLiteral("04\t01"), 10);
  EXPECT_EQ(write(IntraStatArrivals(), {2024, 1, 1, 0}), AgencyWriteResult::Refused);
  EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
  // The code is made valid again, so that the cancelled choice is the only thing left to stop the
  // second write.
  exec(QStringLiteral("update \"IntraStatR\" set \"Kod\" = '0401'"));
  header(QStringLiteral("IntraStatRExp"), 1, 2024, 1, 1, 0, 1);
  exec(QStringLiteral("update \"IntraStatR\" set \"ExportNo\" = 1"));
  SetIntraStatFileChooser([](const QString&, const QString&, QString&) { return false; });
  EXPECT_EQ(WriteIntraStatFile(IntraStatArrivals(), 1), AgencyWriteResult::Stopped);
  EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(IntraStatFile, TheFolderOfTheChosenFileIsMadeOrRefused)
{
  headData(QVariant());
  arrival(QStringLiteral("0401"), 10);
  const QString made = exportFolder + QStringLiteral("/new/d.txt");
  AgencyPreparedFile prepared = PrepareIntraStatFile(db(), IntraStatArrivals(), {2024, 1, 1, 0}, 0, made);
  EXPECT_EQ(InstallPreparedFile(prepared), AgencyWriteResult::Written);
  EXPECT_TRUE(QFileInfo::exists(made));
  const QString unreachable = exportFolder + QStringLiteral("/a/b/d.txt"); // two levels: not made
  AgencyPreparedFile refused = PrepareIntraStatFile(db(), IntraStatArrivals(), {2024, 1, 1, 0}, 0, unreachable);
  // The refusal shows already in the prepared file, before anything is installed.
  EXPECT_EQ(refused.result, AgencyWriteResult::Stopped);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма достъп до \""))) << QuietProcessingMessage.toStdString();
  EXPECT_FALSE(QFileInfo::exists(exportFolder + QStringLiteral("/a")));
}

} // namespace IntraStatWriterTest
