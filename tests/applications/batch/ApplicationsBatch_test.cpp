/*
 * Tests the way from packet text to finished batches: splitting the packet, reading parameters,
 * finding an application's kind, then grouping by kind and writing or checking each group.
 * RunApplicationsBatch has two modes: in file mode it saves a file per kind in the given folder,
 * in send mode it passes each batch to env.check and reports the answer. Environment supplies a
 * fixed date, a temporary result folder and a scripted check, while RecordingUi logs the dialogs
 * in order. The tests then compare that log, the recorded calls and the folders' contents.
 */
#include "ApplicationPackets.h"
#include "ApplicationsBatch.h"
#include "ApplicationsTestSupport.h"
#include "QorException.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace AppTest;

namespace ApplicationsBatchTest {

const QString kHead = QStringLiteral("<HeadInfo EIK=\"121212121\" Name=\"Фирма\"/>");
const QString kSource = QStringLiteral("123456789");
// An accepted answer needs both parts: status code 0 and a total of 0 rejected documents.
const QString kAnswerOk =
    QStringLiteral("<Result9><DocumentStatus><Code>0</Code><Name/></DocumentStatus>"
                   "<Documents><RejectedDocuments><Total>0</Total></RejectedDocuments></Documents></Result9>");

QString pril9()
{
  return resourceText(QStringLiteral(":/batch/Pril9Stored.xml"));
}

// The first name is what tells two applications 11 apart when their order is checked. It is
// inserted without escaping, so it must not contain characters special to XML.
QString pril11(const QString& firstName)
{
  return QStringLiteral("<Pril11><Cert CodeOperation=\"0\" CertFlag=\"0\"/><BaseData TypeOfBenefit=\"6\">"
                        "<InsuredInfo FirstName=\"%1\" EGN=\"8001011234\" FlagEGN=\"0\"/><RepresentativeInfo/>"
                        "<Children/></BaseData><Declaration/><DeclarationChanges/></Pril11>")
      .arg(firstName);
}

// Builds the list in the shape the batch code takes: the head at index 0, then applications that
// begin directly with their XML, without an information line.
QList<QStringList> listOf(const QStringList& applications)
{
  QList<QStringList> list{ApplicationItemLines(kHead)};
  for (const QString& a : applications)
    list.append(ApplicationItemLines(a));
  return list;
}

// Records every dialog; answers questions from a script.
struct RecordingUi : TApplicationsBatchUi {
  bool SelectFolder(QString& folder) override
  {
    log << QStringLiteral("folder");
    // An empty chosenFolder plays the user cancelling: the call is still logged, but the folder
    // argument is left untouched.
    if (chosenFolder.isEmpty())
      return false;
    folder = chosenFolder;
    return true;
  }
  void Information(const QString& text) override { log << QStringLiteral("info:") + text; }
  bool Ask(const QString& text, bool error) override
  {
    // The prefix keeps the error flag visible in the log, so a test can tell a plain question from
    // one asked about an error.
    log << QString::fromUtf8(error ? "ask error:" : "ask confirm:") + text;
    return answerYes;
  }
  void ShowError(const QString& message, const QString& details) override
  {
    // Message and details share one entry, split by "|", so a single comparison covers both.
    log << QStringLiteral("error:") + message + QStringLiteral("|") + details;
  }
  void OpenFile(const QString& fileName) override { log << QStringLiteral("open:") + fileName; }

  QStringList log;
  QString chosenFolder;
  bool answerYes = false;
};

// The check lambda captures this, so an Environment must not be copied or moved: a copy's env
// would still record into the original.
struct Environment {
  Environment()
  {
    env.today = QDate(2025, 9, 9);
    env.source = kSource;
    env.resultFolder = TestSupport::newTempFolder(QStringLiteral("result"));
    env.check = [this](int kind, const QString& batch) {
      // The call is recorded before the possible throw, so a failed check is also visible in calls
      // and batches.
      calls << kind;
      batches << batch;
      if (kind == failingKind)
        throw EQorException(QStringLiteral("Грешка при връзка с услугата за проверка: HTTP 500"));
      // A kind without a scripted answer is accepted, so a test sets only the answers it cares
      // about.
      return answers.value(kind, kAnswerOk);
    };
  }
  TApplicationsBatchEnvironment env;
  QList<int> calls;
  QStringList batches;
  QMap<int, QString> answers;
  // Zero is the value for "no kind", so by default no check fails.
  int failingKind = 0;
};

QString fileText(const QString& path)
{
  QFile file(path);
  // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns void.
  // If the file can't be opened, the failure is noted and the caller gets an empty string.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// Lets expected texts be written with plain \n. The input must not already hold \r\n, since that
// would turn into \r\r\n.
QString crlf(const QString& text)
{
  QString t = text;
  return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}


TEST(ApplicationPackets, PacketSplitsIntoClosedPiecesOnly)
{
  const QString sep = PacketSeparator();
  ASSERT_EQ(sep, QStringLiteral("@@@@@#####$$$$$%%%%%"));
  const QString closed = QStringLiteral("<HeadInfo/>") + sep + QStringLiteral("info\r\n<Pril9/>") + sep;
  const QList<QStringList> two = SplitApplicationsPacket(closed);
  ASSERT_EQ(two.size(), 2);
  EXPECT_EQ(two[0], QStringList{QStringLiteral("<HeadInfo/>")});
  EXPECT_EQ(two[1], (QStringList{QStringLiteral("info"), QStringLiteral("<Pril9/>")}));

  // Without its last separator the second piece is unfinished and is dropped, leaving just the
  // head: 1 piece instead of 2.
  EXPECT_EQ(SplitApplicationsPacket(closed.chopped(sep.size())).size(), 1);
  EXPECT_TRUE(SplitApplicationsPacket(QStringLiteral("no separator")).isEmpty());
  // A separator split by another character is no separator.
  EXPECT_EQ(SplitApplicationsPacket(QStringLiteral("a@@@@@####x#$$$$$%%%%%") + sep).size(), 1);
}

TEST(ApplicationPackets, ParametersAreMatchedWithoutCaseAndKeepTheirEqualSigns)
{
  // Mixed case in the names and a second "=" in Dir: the value starts after the first "=", so
  // "/tmp/a=b" comes back whole.
  const QString params = QStringLiteral("appno=10\r\nReadOnly=true\r\nDir=/tmp/a=b\r\nOpen=1");
  EXPECT_EQ(ApplicationParam(params, QStringLiteral("AppNo")), QStringLiteral("10"));
  EXPECT_EQ(ApplicationParam(params, QStringLiteral("READONLY")), QStringLiteral("true"));
  EXPECT_EQ(ApplicationParam(params, QStringLiteral("Dir")), QStringLiteral("/tmp/a=b"));
  EXPECT_TRUE(ApplicationParam(params, QStringLiteral("Kind")).isEmpty());

  // Save is the fallback, both for an empty Kind and for a missing one. The last case shows that
  // Kind need not come first and that its name and value ignore case.
  const struct {
    const char* params;
    TApplicationsMode mode;
  } cases[] = {
      {"Kind=sHoW", TApplicationsMode::Show}, {"Kind=Send", TApplicationsMode::Send},
      {"Kind=Save", TApplicationsMode::Save}, {"Kind=", TApplicationsMode::Save},
      {"Dir=/x", TApplicationsMode::Save},    {"Dir=/x\r\nkind=SEND", TApplicationsMode::Send},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplicationsModeFromParams(QString::fromLatin1(c.params)), c.mode) << c.params;
}

TEST(ApplicationPackets, KindComesFromTheRootNamesFifthAndSixthCharacters)
{
  // The kind is whatever number stands after the first four characters, or 0 if there is none:
  // "PrilX" gives 0, and "Pril12x" gives 12 because the seventh character is not read. The value
  // is not limited to kinds that have a batch; RunApplicationsBatch leaves 12 out later.
  const struct {
    const char* root;
    int kind;
  } cases[] = {{"Pril9", 9}, {"Pril10", 10}, {"PRIL11", 11}, {"Pril", 0}, {"PrilX", 0}, {"App", 0}, {"Pril12x", 12}};
  for (const auto& c : cases)
    EXPECT_EQ(ApplicationKindFromRootName(QString::fromLatin1(c.root)), c.kind) << c.root;
  EXPECT_EQ(ApplicationKindOf(QStringLiteral("<Pril10 a=\"1\"/>")), 10);
  EXPECT_EQ(ApplicationKindOf(QStringLiteral("")), 0);
  // With true as second argument, XML that cannot be parsed raises an exception instead of
  // yielding a kind.
  EXPECT_THROW(ApplicationKindOf(QStringLiteral("<Pril9>"), true), EQorException);
}

TEST(ApplicationPackets, AppNoMustBeAWholeNumber)
{
  // A missing parameter is allowed and gives 0; text that is not a number is an error naming the
  // bad value.
  EXPECT_EQ(ApplicationNoFromParam(QString()), 0);
  EXPECT_EQ(ApplicationNoFromParam(QStringLiteral("12")), 12);
  try {
    ApplicationNoFromParam(QStringLiteral("x"));
    FAIL() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Невалиден номер на приложение: „x“!"));
  }
}

TEST(ApplicationsBatch, FileModeWritesOneBatchPerKindNineFirst)
{
  Environment e;
  RecordingUi ui;
  const QString dir = TestSupport::newTempFolder(QStringLiteral("out"));
  const QString file9 = dir + QStringLiteral("/Pril9_09092025_1.xml");
  const QString file11 = dir + QStringLiteral("/Pril11_09092025_1.xml");
  {
    // A file of the same day is replaced without a question.
    QFile old(file9);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  // The input order is 11, 9, 11, yet the batch for 9 is written first and the two applications 11
  // share one file. The order of the names in the message below shows this.
  RunApplicationsBatch(listOf({pril11(QStringLiteral("Първа")), pril9(), pril11(QStringLiteral("Втора"))}), false, dir,
                       ui, e.env);

  // File mode must not contact the check service.
  EXPECT_TRUE(e.calls.isEmpty());
  ASSERT_EQ(ui.log.size(), 1);
  EXPECT_EQ(ui.log[0], QStringLiteral("info:Записани са следните файлове:\r\n\r\n") + QDir::toNativeSeparators(file9) +
                           QStringLiteral("\r\n") + QDir::toNativeSeparators(file11));

  const auto b9 = parsed(fileText(file9));
  ASSERT_TRUE(b9);
  EXPECT_EQ(b9->name(), QStringLiteral("BPril9"));
  const QStringList names9 = childNames(b9.get());
  ASSERT_TRUE(names9.contains(QStringLiteral("Exported")));
  // Exported has to come directly after DocList, so its position is checked as well as its
  // presence.
  EXPECT_EQ(names9.indexOf(QStringLiteral("DocList")) + 1, names9.indexOf(QStringLiteral("Exported")));
  // 1 marks a batch saved to a file; the send mode test expects 2.
  EXPECT_EQ(textAt(b9.get(), QStringLiteral("Exported")), QStringLiteral("1"));
  const QorXmlNode* docs9 = at(b9.get(), QStringLiteral("DocList"));
  ASSERT_EQ(docs9->childElements().size(), 1);
  // Number has to be the first child of the application. Numbering restarts at 1 in each batch, so
  // this one is 1 although it was second in the input.
  EXPECT_EQ(childNames(docs9->childElements()[0]).value(0), QStringLiteral("Number"));
  EXPECT_EQ(textAt(docs9->childElements()[0], QStringLiteral("Number")), QStringLiteral("1"));

  const auto b11 = parsed(fileText(file11));
  ASSERT_TRUE(b11);
  // These pointers belong to the tree in b11, which must stay alive while they are used.
  const QList<QorXmlNode*> docs11 = at(b11.get(), QStringLiteral("DocList"))->childElements();
  ASSERT_EQ(docs11.size(), 2);
  EXPECT_EQ(textAt(docs11[0], QStringLiteral("Number")), QStringLiteral("1"));
  EXPECT_EQ(textAt(docs11[1], QStringLiteral("Number")), QStringLiteral("2"));
  // Group order is list order: the first application 11 is number 1.
  EXPECT_TRUE(docs11[0]->toString().contains(QStringLiteral("Първа")));
  EXPECT_TRUE(docs11[1]->toString().contains(QStringLiteral("Втора")));
}

TEST(ApplicationsBatch, ALinkAtTheBatchNameIsRefusedAndItsTargetKept)
{
  Environment e;
  RecordingUi ui;
  const QString dir = TestSupport::newTempFolder(QStringLiteral("out"));
  const QString victim = TestSupport::newTempFolder(QStringLiteral("elsewhere")) + QStringLiteral("/victim");
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
  }
  const QString file9 = dir + QStringLiteral("/Pril9_09092025_1.xml");
  // Creates the link at the exact name the batch will get, pointing at a file in another folder.
  // Writing through it would overwrite that file.
  ASSERT_TRUE(QFile::link(victim, file9));
  try {
    RunApplicationsBatch(listOf({pril9()}), false, dir, ui, e.env);
    ADD_FAILURE() << "no error";
  } catch (const EQorException& ex) {
    EXPECT_TRUE(ex.message().contains(QStringLiteral("символна връзка"))) << ex.message().toStdString();
  }
  EXPECT_EQ(fileText(victim), QStringLiteral("keep"));
  EXPECT_TRUE(QFileInfo(file9).isSymLink());
  // Hidden and system entries are listed too, so a temporary file left behind by the refused write
  // would also make this fail.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("Pril9_09092025_1.xml")});
}

TEST(ApplicationsBatch, CancelledFolderChoiceDoesNothingAndOtherKindsAreLeftOut)
{
  Environment e;
  RecordingUi ui;
  // The folder does not exist, so the user is asked for one. chosenFolder is empty, which counts
  // as a cancel, and the one log entry proves that nothing followed.
  RunApplicationsBatch(listOf({pril9()}), false, QStringLiteral("/no/such/folder"), ui, e.env);
  EXPECT_EQ(ui.log, QStringList{QStringLiteral("folder")});

  // Only unknown kinds: nothing is written and nothing is said.
  ui.log.clear();
  const QString dir = TestSupport::newTempFolder(QStringLiteral("out"));
  RunApplicationsBatch(listOf({QStringLiteral("<Pril12/>"), QStringLiteral("<Other/>")}), false, dir, ui, e.env);
  EXPECT_TRUE(ui.log.isEmpty());
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());

  // An application that is not XML ends the command before any batch.
  EXPECT_THROW(RunApplicationsBatch(listOf({pril9(), QStringLiteral("<Pril9>")}), false, dir, ui, e.env),
               EQorException);
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST(ApplicationsBatch, CheckAnswersAreReported)
{
  // Covers the uneven rows an answer may hold: a total padded with spaces, an error without a
  // code, a row without errors, a row with no name and an error without a name.
  const QString rejected3 = QStringLiteral(
      "<Result9><DocumentStatus><Code>0</Code></DocumentStatus><Documents><RejectedDocuments><Total> 3 </Total>"
      "<Presentation>"
      "<Row><PatientsChartNumber>12</PatientsChartNumber><FullName>Мария Иванова</FullName><EGN>8001011234</EGN>"
      "<Errors><E><Code>101</Code><Name>Липсва дата</Name></E><E><Name>Грешен ЕГН</Name></E></Errors></Row>"
      "<Row><FullName>Петър</FullName></Row>"
      "<Row><EGN>1</EGN><Errors><E><Code>7</Code></E></Errors></Row>"
      "</Presentation></RejectedDocuments></Documents></Result9>");
  // The cases go through the order of decisions. A status code other than 0 gives its trimmed
  // name, or a standard text if the name is blank. Next the rejected total is read, and a missing
  // Documents element or a total that is not a number becomes an error text in the body. A total
  // of 0 means correct data, and a larger one fills details. A missing DocumentStatus is no error
  // in itself: the "x" case gets as far as the total without one.
  const struct {
    QString answer;
    QString body;
    QString details;
    bool error;
  } cases[] = {
      {QStringLiteral("<Result9><DocumentStatus><Code>2</Code><Name> </Name></DocumentStatus></Result9>"),
       crlf("Общ брой приложения 9: 2\n\nГрешка при валидация на документ спрямо XSD схема"), QString(), true},
      {QStringLiteral("<Result9><DocumentStatus><Code>3</Code><Name> Лош документ </Name></DocumentStatus></Result9>"),
       crlf("Общ брой приложения 9: 2\n\nЛош документ"), QString(), true},
      {kAnswerOk, crlf("Общ брой приложения 9: 2\n\nДанните са коректни."), QString(), false},
      {QStringLiteral("<Result9/>"),
       crlf("Общ брой приложения 9: 2\n\nВъзникнала е грешка при зачитане на резултатен файл от проверката!\n"
            "Липсва елемент „Documents“."),
       QString(), true},
      {QStringLiteral("<Result9><Documents><RejectedDocuments><Total>x</Total></RejectedDocuments></Documents>"
                      "</Result9>"),
       crlf("Общ брой приложения 9: 2\n\nВъзникнала е грешка при зачитане на резултатен файл от проверката!\n"
            "„x“ не е цяло число."),
       QString(), true},
      {rejected3, crlf("Общ брой приложения 9: 2\n\nБрой неприети документи: 3"),
       crlf("12 Мария Иванова (ЕГН: 8001011234):\n101 - Липсва дата\nГрешен ЕГН\n\nПетър:\n\n (ЕГН: 1):\n7 - \n"),
       true},
  };
  for (const auto& c : cases) {
    const TCheckAnswerReport report = ReadCheckAnswer(c.answer, 9, 2);
    EXPECT_EQ(report.body, c.body) << c.answer.toStdString();
    EXPECT_EQ(report.details, c.details) << c.answer.toStdString();
    EXPECT_EQ(report.error, c.error) << c.answer.toStdString();
  }
  // An answer that is not XML at all throws, unlike a readable answer with missing parts, which
  // comes back as a report.
  EXPECT_THROW(ReadCheckAnswer(QStringLiteral("<Result9>"), 9, 1), EQorException);
}

TEST(ApplicationsBatch, SendModeAsksAndOpensTheAnswerFromThePrivateFolder)
{
  Environment e;
  RecordingUi ui;
  ui.answerYes = true;
  const QString dir = TestSupport::newTempFolder(QStringLiteral("out"));
  RunApplicationsBatch(listOf({pril9(), pril9()}), true, dir, ui, e.env);
  // Two applications of the same kind make one batch, and so one call.
  ASSERT_EQ(e.calls, QList<int>{9});
  // The batch sent for a check says so (Exported 2) and holds both applications.
  const auto sent = parsed(e.batches[0]);
  EXPECT_EQ(textAt(sent.get(), QStringLiteral("Exported")), QStringLiteral("2"));
  EXPECT_EQ(at(sent.get(), QStringLiteral("DocList"))->childElements().size(), 2);

  // The saved answer has a fixed name per kind, without a date, and lies in the result folder, not
  // in the folder passed for batches.
  const QString result = e.env.resultFolder + QStringLiteral("/Pril9_DravoResult.xml");
  ASSERT_EQ(ui.log.size(), 2);
  EXPECT_EQ(ui.log[0], QStringLiteral("ask confirm:") + crlf("Общ брой приложения 9: 2\n\nДанните са коректни.\n\n"
                                                             "Желаете ли да отворите резултатния файл от проверката?"));
  EXPECT_EQ(ui.log[1], QStringLiteral("open:") + result);
  EXPECT_EQ(parsed(fileText(result))->name(), QStringLiteral("Result9"));
  // Nothing goes to the batch folder in the send mode.
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());

  // No: nothing written.
  QFile::remove(result);
  ui.log.clear();
  ui.answerYes = false;
  RunApplicationsBatch(listOf({pril9()}), true, dir, ui, e.env);
  EXPECT_EQ(ui.log.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(result));
}

TEST(ApplicationsBatch, RejectedRowsGoToTheErrorFormWithoutQuestion)
{
  Environment e;
  RecordingUi ui;
  // A yes is prepared on purpose: had a question been asked, the log would hold it and an opened
  // file as well, instead of the single error entry.
  ui.answerYes = true;
  e.answers[9] = QStringLiteral(
      "<Result9><Documents><RejectedDocuments><Total>1</Total><Presentation><R><FullName>А</FullName></R>"
      "</Presentation></RejectedDocuments></Documents></Result9>");
  RunApplicationsBatch(listOf({pril9()}), true, TestSupport::newTempFolder(), ui, e.env);
  ASSERT_EQ(ui.log.size(), 1);
  // The text before "|" is the report's body and the rest its details: one heading with no error
  // lines, as the row has no Errors element.
  EXPECT_EQ(ui.log[0], QStringLiteral("error:") + crlf("Общ брой приложения 9: 1\n\nБрой неприети документи: 1|А:\n"));
  EXPECT_TRUE(QDir(e.env.resultFolder).entryList(QDir::Files).isEmpty());
}

TEST(ApplicationsBatch, AFailedCheckEndsTheCommandAndSkipsTheOtherKinds)
{
  Environment e;
  RecordingUi ui;
  // Kind 11 stands first in the list, but 9 is checked first. Its failure leaves 11 unchecked, so
  // calls holds just the 9.
  e.failingKind = 9;
  EXPECT_THROW(RunApplicationsBatch(listOf({pril11(QStringLiteral("А")), pril9()}), true, TestSupport::newTempFolder(),
                                    ui, e.env),
               EQorException);
  EXPECT_EQ(e.calls, QList<int>{9});
  // The exception goes to the caller; no dialog is shown on the way.
  EXPECT_TRUE(ui.log.isEmpty());
}

TEST(ApplicationsBatch, BatchFileNameAddsTheSeparator)
{
  // Day and month differ here, so swapping them would be noticed: 5 March 2024 gives 05032024. The
  // date 09092025 used elsewhere reads the same either way.
  const QDate day(2024, 3, 5);
  EXPECT_EQ(BatchFileName(QStringLiteral("/out"), 9, day), QStringLiteral("/out/Pril9_05032024_1.xml"));
  // A folder that already ends in a slash does not get a second one.
  EXPECT_EQ(BatchFileName(QStringLiteral("/out/"), 10, day), QStringLiteral("/out/Pril10_05032024_1.xml"));
}

} // namespace ApplicationsBatchTest
