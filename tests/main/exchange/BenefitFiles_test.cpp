/*
 * Checks the texts built for benefit applications: a POPO line for each Compens row, the POPP
 * header line, the HeadInfo XML and the packet of applications, and also the question asked before
 * old files are overwritten. Rows are stored through the fixture and read back as a data set; the
 * set goes first through the Brasko library, which yields one record per row, and then row by row,
 * each with its record, into the line builder. Head data comes from the employer's record or is
 * filled in by the test. Forbidden characters end in a thrown refusal, library failures in a
 * message and an empty record list.
 */
#include "BenefitFiles.h"
#include "BenefitHead.h"

#include "CompensFixture.h"
#include "GlobalUText.h"
#include "SqlDataSet.h"

#include <QDir>

namespace BenefitFilesTest {

class BenefitFiles : public CompensCompany {
protected:
  // Every Compens row in key order.
  std::unique_ptr<SqlDataSet> rows()
  {
    auto ds = std::make_unique<SqlDataSet>(db());
    // Records are matched to rows by position, so the order has to be fixed: records[0] belongs to
    // RecNo 1, and a message about row 2 means the second row added.
    ds->commandText = QStringLiteral("select * from \"Compens\" order by \"Compens\"");
    ds->open();
    return ds;
  }
  // Ends in a slash because file names are appended to it directly.
  QString folder() const { return exportFolder + QLatin1Char('/'); }
};

TEST_F(BenefitFiles, PopoLineCarriesTheRowAsStoredTheRecordOfItsAppendixAndTheIdentifier)
{
  addCompens(sickLeave({{QStringLiteral("MarkerDopPr"), QStringLiteral("A")},
                        {QStringLiteral("BIC"), QStringLiteral("UNCRBGSF")},
                        {QStringLiteral("IBAN"), QStringLiteral("BG80BNBG96611020345678")}}));
  // The appendix text is filled here on purpose: with KindDoc 2 it must not reach Brasko, which
  // gets an empty text instead.
  addCompens(sickLeave({{QStringLiteral("KindDoc"), 2},
                        {QStringLiteral("NoBL"), QVariant()},
                        {QStringLiteral("Pril15Info"), QStringLiteral("<App2/>")}}));
  // These two become the second and third fields of each line, 1 and "987654321".
  setEmployer({{QStringLiteral("ChlOsKasa"), 1}, {QStringLiteral("BulstatOsKasa"), QStringLiteral("987654321")}});
  auto batch = rows();
  QStringList records;
  ASSERT_TRUE(ConvertCompensRecords(*batch, records));
  // A sick-leave sheet hands Brasko its appendix; any other document an empty text.
  EXPECT_EQ(*braskoCalls, (QStringList{QStringLiteral("Pril15ToDravo <P15/>"), QStringLiteral("Pril15ToDravo ")}));
  const PopoEmployer employer = LoadPopoEmployer(db());
  // The line builder reads the row the data set stands on, so the position is set before each
  // call.
  batch->setRecNo(1);
  // The line comes back in code page 1251, so the expected text is converted too. Texts are
  // quoted, while numbers and the Brasko record are not, and a date takes three fields: 3,4,2023
  // is 3 April 2023.
  EXPECT_EQ(MakePopoLine(*batch, employer, records[0]),
            WideStringToString(QStringLiteral("\"123456786\",1,\"987654321\",\"7501010010\",0,\"Иван\",\"Петров\","
                                              "\"Иванов\",0,\"A\",\"Б20231234567\",3,4,2023,10,4,2023,2,\"14;18;\",2,"
                                              "\"UNCRBGSF\",\"BG80BNBG96611020345678\",R[<P15/>],\"121000015\""),
                               1251));
  batch->setRecNo(2);
  // The null NoBL and the bank fields that were not given still take their places as empty quoted
  // texts; leaving them out would shift the fields after them.
  EXPECT_EQ(MakePopoLine(*batch, employer, records[1]),
            WideStringToString(QStringLiteral("\"123456786\",1,\"987654321\",\"7501010010\",0,\"Иван\",\"Петров\","
                                              "\"Иванов\",2,\"\",\"\",3,4,2023,10,4,2023,2,\"14;18;\",2,\"\",\"\","
                                              "R[],\"121000015\""),
                               1251));
}

TEST_F(BenefitFiles, AQuoteInAQuotedFieldIsRefused)
{
  // Written as it stands, this quote would close the field early and shift everything behind it.
  addCompens(sickLeave({{QStringLiteral("PplName3"), QStringLiteral("Ив\"анов")}}));
  auto batch = rows();
  batch->first();
  try {
    MakePopoLine(*batch, LoadPopoEmployer(db()), QString());
    ADD_FAILURE() << "not refused";
  } catch (const AgencyValueRefused& refused) {
    // The message must name the field, so that the user can find the text to correct.
    EXPECT_TRUE(refused.message.contains(QStringLiteral("PplName3"))) << refused.message.toStdString();
  }
}

TEST_F(BenefitFiles, WithoutBraskoOrItsProcedureOneMessageAndNoRecords)
{
  addCompens(sickLeave());
  addCompens(sickLeave());
  // Drops the library already loaded, so that each folder set below is really searched.
  brasko.unload();
  const struct {
    QString folder;
    // The first folder is empty, so the library itself is not found; the second leads to the
    // message that the library lacks the procedure.
    QString message;
  } cases[] = {{TestSupport::newTempFolder(QStringLiteral("nolibs")), QStringLiteral("Не е открит \"Brasko.dll\"!")},
               {QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/bare"),
                QStringLiteral("Не е открита функцията \"Pril15ToDravo\" в модулът \"Brasko.dll\"!")}};
  for (const auto& c : cases) {
    SetLibraryFolder(c.folder);
    QuietProcessingMessage.clear();
    auto batch = rows();
    // Filled beforehand to show that a failed conversion empties the list and does not leave old
    // records in it.
    QStringList records{QStringLiteral("old")};
    EXPECT_FALSE(ConvertCompensRecords(*batch, records));
    EXPECT_TRUE(records.isEmpty());
    // Two rows are waiting, yet the failure is told once and not once per row.
    EXPECT_EQ(QuietProcessingMessage.count(c.message), 1) << QuietProcessingMessage.toStdString();
  }
}

TEST_F(BenefitFiles, ARowBraskoRefusesIsNamedAndNothingIsConverted)
{
  addCompens(sickLeave());
  // This text makes the test library refuse the row.
  addCompens(sickLeave({{QStringLiteral("Pril15Info"), QStringLiteral("<REFUSE/>")}}));
  auto batch = rows();
  QStringList records;
  QuietProcessingMessage.clear();
  EXPECT_FALSE(ConvertCompensRecords(*batch, records));
  // Row 1 had nothing wrong with it, but its record is not handed out either: the result is all
  // rows or none.
  EXPECT_TRUE(records.isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Ред No2"))) << QuietProcessingMessage.toStdString();
}

TEST_F(BenefitFiles, PoppHeaderSplitsTheNamesAndWritesEmptyCardDatesAsTheZeroDate)
{
  // Four words: the first two fill their own fields and the last field takes the remaining two
  // together.
  setEmployer({{QStringLiteral("PredstName"), QStringLiteral("Мария Петрова Иванова Димова")},
               {QStringLiteral("PredstKach"), QStringLiteral("управител")},
               {QStringLiteral("PredstEGN"), QStringLiteral("7501010010")},
               {QStringLiteral("PredstLKN"), QStringLiteral("123")},
               {QStringLiteral("PredstLKI"), QStringLiteral("МВР")},
               {QStringLiteral("EmpName"), QStringLiteral("Георги")},
               {QStringLiteral("EmpFlagEGN"), 2},
               {QStringLiteral("EmpLKD"), QStringLiteral("2019-07-05")}});
  QString line = BuildPoppHeader(LoadCompensHeadFromEmployer(db()));
  // Of these fourteen counters the expected line shows the first twelve, 1, 6 and ten zeros; the
  // two 3s at the end do not appear in it.
  AppendPoppCounters(line, {"1", "6", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "3", "3"});
  // No card date was set for the representative, so day zero, 30 December 1899, is written as
  // 30,12,1899, while the other card date, 2019-07-05, becomes 5,7,2019. The single name Георги
  // lands in the last of its three name fields.
  EXPECT_EQ(line, QStringLiteral("\"123456786\",0,\"Мария\",\"Петрова\",\"Иванова Димова\",\"управител\",\"7501010010\","
                                 "0,\"123\",30,12,1899,\"МВР\",\"\",2,\"\",\"\",\"Георги\",\"\",5,7,2019,\"\",,,,,,,,,,"
                                 "1,6,0,0,0,0,0,0,0,0,0,0,\"121000015\""));
}

TEST_F(BenefitFiles, AHeaderTextWithAQuoteOrALineBreakIsRefusedByName)
{
  // Each head sets one field and leaves the rest at their defaults, so only that field can cause
  // the refusal.
  const struct {
    CompensHeadData head;
    const char* message;
  } cases[] = {
      {{.PredstKach = QStringLiteral("управител \"ТРЗ\"")},
       "Ред No1: Полето PredstKach съдържа забранен символ: \"\"\"!"},
      {{.PredstName = QStringLiteral("Мария\nИванова")}, "Ред No1: Полето PredstName съдържа забранен символ: \"нов ред\"!"},
      {{.EmpLKN = QStringLiteral("12\r3")}, "Ред No1: Полето EmpLKN съдържа забранен символ: \"нов ред\"!"},
      {{.EmpLKI = QStringLiteral("МВР \"София\"")}, "Ред No1: Полето EmpLKI съдържа забранен символ: \"\"\"!"},
  };
  for (const auto& c : cases) {
    // The check that returns a message and the builder that throws must agree word for word, so
    // both are held against the same text.
    EXPECT_EQ(PoppHeaderRefusal(c.head), QString::fromUtf8(c.message));
    try {
      BuildPoppHeader(c.head);
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const AgencyValueRefused& refused) {
      EXPECT_EQ(refused.message, QString::fromUtf8(c.message));
    }
  }
  // Commas, apostrophes and other signs stay as they are.
  EXPECT_TRUE(PoppHeaderRefusal({.PredstKach = QStringLiteral("гл. счетоводител, ТРЗ 'А'")}).isEmpty());
}

TEST_F(BenefitFiles, SplitNameTable)
{
  // The last part is filled first: a single word goes there, two words leave the middle part
  // empty, and only three fill all of them.
  const struct {
    const char* name;
    const char* first;
    const char* second;
    const char* rest;
  } cases[] = {{"Димова", "", "", "Димова"},
               {"Мария Димова", "Мария", "", "Димова"},
               {"Мария Петрова Димова", "Мария", "Петрова", "Димова"},
               {"", "", "", ""}};
  for (const auto& c : cases) {
    QString first, second, rest;
    SplitCompensName(QString::fromUtf8(c.name), first, second, rest);
    // Joined with a bar, the three parts are compared at once, and a failure shows which part a
    // word went to.
    EXPECT_EQ(first + QLatin1Char('|') + second + QLatin1Char('|') + rest,
              QString::fromUtf8(c.first) + QLatin1Char('|') + QString::fromUtf8(c.second) + QLatin1Char('|') +
                  QString::fromUtf8(c.rest))
        << c.name;
  }
}

TEST_F(BenefitFiles, HeadInfoOfTheEmployerKeepsItsSpacingAndEscapesEveryValue)
{
  setEmployer({{QStringLiteral("Upravitel"), QStringLiteral("Иван & \"Син\"")},
               {QStringLiteral("Ulica"), QStringLiteral("ул. <Роза>")},
               {QStringLiteral("UlNomer"), QStringLiteral("5'А")},
               {QStringLiteral("Tel"), QStringLiteral("02\"1")},
               {QStringLiteral("TPDravoCode"), 22},
               {QStringLiteral("NMes"), QStringLiteral("София")}});
  // The whole text is compared, so the doubled spaces around FlagDelegated count. Ampersands,
  // quotes, apostrophes and angle brackets become entities, each escaped once; street and number
  // are joined by a space; values that were not set stay as empty attributes.
  EXPECT_EQ(GetEmployerHeadInfo(db()),
            QStringLiteral("<HeadInfo  FlagDelegated=\"0\"  TPDravoCode=\"22\" TPDravoName=\"\" FlagKasa=\"0\" "
                           "Bulstat=\"123456786\" CompName=\"Иван &amp; &quot;Син&quot;\" CompRegion=\"\" "
                           "CompSubRegion=\"\" CompCity=\"София\" CompPostCode=\"\" "
                           "CompAddress=\"ул. &lt;Роза&gt; 5&apos;А\" CompPhone=\"02&quot;1\" CompCellPhone=\"\" "
                           "CompEMail=\"\"/>"));
}

TEST_F(BenefitFiles, HeadInfoOfTheDialogCarriesRepresentativeAndCarrierWithDayNumbers)
{
  CompensHeadData head;
  head.CompName = QStringLiteral("Иван & \"Син\"");
  head.Bulstat = QStringLiteral("123456786");
  head.PredstName = QStringLiteral("Димова");
  // Written as the number of days since 30 December 1899, which is 43831 for this date. The other
  // card date is left unset and comes out as 0, not as an empty text.
  head.PredstLKD = QDate(2020, 1, 1);
  head.EmpName = QStringLiteral("Георги Иванов Петров");
  head.EmpEGN = QStringLiteral("7501010010");
  const QString info = CompensHeadInfo(head);
  // Unlike the employer's variant, this one has single spaces between its attributes.
  EXPECT_TRUE(info.startsWith(QStringLiteral("<HeadInfo FlagDelegated=\"0\" TPDravoCode=\"0\" TPDravoName=\"\" "
                                             "FlagKasa=\"0\" Bulstat=\"123456786\" "
                                             "CompName=\"Иван &amp; &quot;Син&quot;\" ")))
      << info.toStdString();
  EXPECT_TRUE(info.endsWith(QStringLiteral(
      "RepresentName=\"\" RepresentSurName=\"\" RepresentLastName=\"Димова\" RepresentJob=\"\" RepresentEGN=\"\" "
      "RepresentLKNom=\"\" RepresentLKFrom=\"\" RepresentLKDate=\"43831\" CarrierName=\"Георги\" "
      "CarrierSurName=\"Иванов\" CarrierLastName=\"Петров\" CarrierEGN=\"7501010010\" CarrierLKNom=\"\" "
      "CarrierLKFrom=\"\" CarrierLKDate=\"0\"/>")))
      << info.toStdString();
  // Counts the attributes, which also covers the stretch between the checked start and end.
  EXPECT_EQ(info.count(QStringLiteral("=\"")), 29);
}

TEST_F(BenefitFiles, PacketOfThreeApplicationsHoldsFourSeparators)
{
  for (const char* egn : {"7501010010", "8001010010", "8501010010"}) {
    addCompens(sickLeave({{QStringLiteral("PplEGN"), QString::fromLatin1(egn)},
                          {QStringLiteral("SendType"), 3},
                          {QStringLiteral("Pril15Info"), QStringLiteral("<App9/>")}}));
  }
  auto batch = rows();
  const QString packet = BuildApplicationsPacket(QStringLiteral("<HeadInfo/>"), *batch);
  const QString sep = QString::fromLatin1(kApplicationsSeparator);
  // One separator follows the head and one follows each application, the last included: 1 + 3 = 4.
  EXPECT_EQ(packet.count(sep), 4);
  // Each application opens with a caption line of identifier, names and document number, ended by
  // CR LF, and its appendix follows unchanged.
  EXPECT_TRUE(packet.startsWith(QStringLiteral("<HeadInfo/>") + sep +
                                QStringLiteral("7501010010 Иван Петров Иванов Б20231234567\r\n<App9/>") + sep));
  // The folder is passed on with its closing slash, and no line break follows the last parameter.
  EXPECT_EQ(CompensApplicationsParams(QStringLiteral("/x/")), QStringLiteral("Kind=Show\r\nDir=/x/"));
}

TEST_F(BenefitFiles, ExistingBenefitFilesAskAndYesDeletesThemNoKeepsThem)
{
  // In an empty folder there is nothing to ask: the answer is true and no message appears.
  EXPECT_TRUE(ConfirmOverwriteCompensFiles(folder()));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  for (const char* name : {"POPP2007.txt", "POPO2015.txt"}) {
    QFile f(folder() + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  const QString question = QStringLiteral("В папката \"") + folder() +
                           QStringLiteral("\" съшествуват данни. Да се презапише ли върху тях?");
  // The answer is queued before the call, because the question is asked inside it.
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(ConfirmOverwriteCompensFiles(folder()));
  EXPECT_TRUE(QuietProcessingMessage.contains(question)) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("POPP2007.txt")));
  EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("POPO2015.txt")));
  ScriptedAnswers::push(mrYes);
  // After the No both files are still there, so this call asks again, and a single Yes removes the
  // two of them.
  EXPECT_TRUE(ConfirmOverwriteCompensFiles(folder()));
  EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

} // namespace BenefitFilesTest
