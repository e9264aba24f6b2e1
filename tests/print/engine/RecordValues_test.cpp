// A value of a record is data wherever a description puts it: in a file
// operation's paths, inside a template-function call, in a command the run
// starts. These cases fill the codes with hostile values and watch what the
// run does to files and which programs it starts (through the real starter
// and a recording script).

#include "../../core/ModalDriver.h"

#include "BlobFileOperation.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintEngineFixture.h"
#include "PrintStart.h"
#include "SetAddParamsValues.h"
#include "QStringPrint.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace RecordValuesTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

QByteArray ReadAll(const QString& fileName)
{
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& fileName, const QByteArray& bytes)
{
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Every file below folder.
QStringList FilesBelow(const QString& folder)
{
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();
  return files;
}

// A master of one row: Name (text) and Doc (blob "документ"); a folder root
// with out/ (the folder the descriptions name), in/doc.txt and victim.txt
// beside out/, which no value may reach.
class RecordValues : public ::testing::Test {
protected:
  void SetUp() override
  {
    root = TestSupport::newTempFolder(QStringLiteral("values"));
    ASSERT_TRUE(QDir().mkpath(root + S("/out")));
    ASSERT_TRUE(QDir().mkpath(root + S("/in")));
    WriteAll(root + S("/in/doc.txt"), "входящ");
    WriteAll(root + S("/victim.txt"), "keep");
    master.addField(S("Name"), FieldType::WideString, 200);
    master.addField(S("Doc"), FieldType::Blob);
    master.open();
    setName(S("../victim.txt"));
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    SetExportFolder(TestSupport::newTempFolder(QStringLiteral("export")));
  }
  void TearDown() override
  {
    SetCommandRunner(nullptr);
    SetExportFolder(QString());
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  void setName(const QString& name)
  {
    if (master.isEmpty())
      master.append();
    else
      master.edit();
    master.field(0)->setAsString(name);
    master.field(1)->setAsBytes(S("документ").toUtf8());
    master.post();
    master.first();
  }
  // The whole engine run of the elements (a text file output to a folder of its own).
  bool run(const QString& elements)
  {
    const QString output = TestSupport::newTempFolder(QStringLiteral("output"));
    const QString description = S("<Print ActionType=\"2\" MultiFile=\"False\" FixedPath=\"True\" Path=\"%1/r.txt\">"
                                  "%2</Print>")
                                    .arg(output, elements);
    return StartPrintRun(&master, &params, description, tables, QString());
  }
  static QString operation(const QString& attributes)
  {
    return S("<BlobFileOperation ObjectTypeIdx=\"13\" ObjectName=\"Операция\" DontShowError=\"False\" %1/>")
        .arg(attributes);
  }
  static QString box(const QString& text)
  {
    return S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">%1</TextBox>").arg(text);
  }
  // The text run's output of one text box.
  QString printed(const QString& text)
  {
    TPrintData document(&master, &params, &tables, nullptr);
    EXPECT_TRUE(document.LoadDescription(S("<Print>") + box(text) + S("</Print>")));
    return document.GetText().trimmed();
  }
  QString root;
  MemDataSet master;
  MemDataSet params;
  TNamedTables tables;
};

// With the name "../victim.txt" a save, copy, move, delete or start whose
// path puts the name into out/ acts on out/.._victim.txt, never on the file
// beside out/.
TEST_F(RecordValues, FileOperationPathsStayInsideTheFolderTheElementNames)
{
  struct Case {
    const char* name;
    QString attributes;
    QStringList files; // below root afterwards
  };
  const QString out = root + S("/out/F.Name.F");
  const QString inside = root + S("/out/.._victim.txt");
  const QString doc = root + S("/in/doc.txt");
  const QString victim = root + S("/victim.txt");
  const QList<Case> cases = {
      {"запис", S("SourceLocation=\"Doc\" DestLocation=\"%1\"").arg(out), {doc, inside, victim}},
      {"копиране", S("SourceType=\"1\" SourceLocation=\"%1\" DestLocation=\"%2\"").arg(doc, out), {doc, inside, victim}},
      {"преместване", S("SourceType=\"1\" SourceLocation=\"%1\" OperationType=\"5\" DestLocation=\"%2\"").arg(doc, out),
       {inside, victim}},
      {"изтриване", S("SourceType=\"1\" SourceLocation=\"%1\" OperationType=\"4\"").arg(out), {doc, victim}},
      {"извикване", S("SourceType=\"1\" SourceLocation=\"%1\" OperationType=\"3\"").arg(out), {doc, victim}},
  };
  for (const Case& c : cases) {
    QDir(root + S("/out")).removeRecursively();
    QDir().mkpath(root + S("/out"));
    WriteAll(doc, "входящ");
    WriteAll(victim, "keep");
    QList<QStringList> started;
    SetCommandRunner([&](const QString& program, const QStringList& arguments) {
      started << (QStringList{program} + arguments);
      return 0;
    });
    ASSERT_TRUE(run(operation(c.attributes))) << c.name;
    SetCommandRunner(nullptr);
    EXPECT_EQ(ReadAll(victim), QByteArray("keep")) << c.name;
    EXPECT_EQ(FilesBelow(root), c.files) << c.name;
    EXPECT_TRUE(started.isEmpty()) << c.name << ": " << started.value(0).join(S(" ")).toStdString();
    EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << c.name << ": " << QuietProcessingMessage.toStdString();
  }
}

// A value that would be the whole path (or name its folder) is refused with
// a message; nothing is written or removed.
TEST_F(RecordValues, AValueThatHoldsAWholePathIsRefusedWithAMessage)
{
  const QString victim = root + S("/victim.txt");
  setName(victim);
  const QString elements[] = {operation(S("SourceLocation=\"Doc\" DestLocation=\"F.Name.F\"")),
                              operation(S("SourceType=\"1\" SourceLocation=\"F.Name.F\" OperationType=\"4\""))};
  for (const QString& element : elements) {
    QuietProcessingMessage.clear();
    run(element);
    EXPECT_EQ(ReadAll(victim), QByteArray("keep"));
    EXPECT_TRUE(QuietProcessingMessage.contains(S("Стойността \"%1\" съдържа път и не може да бъде име на файл!").arg(victim)))
        << QuietProcessingMessage.toStdString();
  }
}

// A NUL inside a value is cleaned like a separator: the rows keep their own
// files instead of all ending at the NUL in one name.
TEST_F(RecordValues, ANulInAValueDoesNotCutTheFileName)
{
  master.edit();
  master.field(0)->setAsString(S("отчет") + QChar(u'\0') + S("1"));
  master.post();
  master.append();
  master.field(0)->setAsString(S("отчет") + QChar(u'\0') + S("2"));
  master.field(1)->setAsBytes(QByteArray("второ"));
  master.post();
  master.first();
  const QString out = root + S("/out");
  const QString description =
      S("<Print ActionType=\"2\" MultiFile=\"True\" FixedPath=\"True\" Path=\"%1/F.Name.F.txt\">%2</Print>")
          .arg(out, box(S("F.Name.F")));
  ASSERT_TRUE(StartPrintRun(&master, &params, description, tables, QString()));
  EXPECT_EQ(FilesBelow(out), (QStringList{out + S("/отчет_1.txt"), out + S("/отчет_2.txt")}));

  // The element's save the same, once per row.
  QDir(out).removeRecursively();
  QDir().mkpath(out);
  TPrintData document(&master, &params, &tables, nullptr);
  ASSERT_TRUE(document.LoadDescription(
      S("<Print>%1</Print>").arg(operation(S("SourceLocation=\"Doc\" DestLocation=\"%1/F.Name.F.pdf\"").arg(out)))));
  document.GetText();
  EXPECT_EQ(FilesBelow(out), (QStringList{out + S("/отчет_1.pdf"), out + S("/отчет_2.pdf")}));
}

// A value whose text is a template call, a string function or "#lsp" prints
// as it stands; the description's own calls still take values as arguments.
TEST_F(RecordValues, AValueIsPrintedAsItStandsAndOnlyTheTextsOwnCallsRun)
{
  const QString secret = root + S("/secret.xml");
  WriteAll(secret, "<?xml version=\"1.0\"?><a>тайна</a>");
  struct Case {
    QString value;
    const char* text;
    QString expected;
  };
  const QList<Case> cases = {
      {S("TransXMLwithXSL('0','%1','2','Няма')").arg(secret), "F.Name.F", S("TransXMLwithXSL('0','%1','2','Няма')").arg(secret)},
      {S("TransXMLwithXSL('4','http://127.0.0.1:9/','0','')"), "F.Name.F", S("TransXMLwithXSL('4','http://127.0.0.1:9/','0','')")},
      {S("FormatDate('12.05.2010','dd/mm/yyyy','.','yyyy','-')"), "F.Name.F", S("FormatDate('12.05.2010','dd/mm/yyyy','.','yyyy','-')")},
      {S("StrFunc_UpperCase(abc^|^)"), "F.Name.F", S("StrFunc_UpperCase(abc^|^)")},
      {S("а#lspб"), "F.Name.F", S("а#lspб")},
      // The author's call with a value in its argument works on the value's text.
      {S("ab^|^)StrFunc_LowerCase(CD"), "StrFunc_UpperCase(F.Name.F^|^)", S("AB^|^)STRFUNC_LOWERCASE(CD")},
      {S("12.05.2010"), "FormatDate('F.Name.F','dd/mm/yyyy','.','yyyy/mm/dd','-')", S("2010-05-12")},
      {S("абв"), "CyrToLatin('F.Name.F#lspгр')", S("abv gr")},
      // A value in a path of the author's call is one plain name inside its folder.
      {S("../secret.xml"), "", QString()},
      // An empty value as a string function's first argument gives empty text.
      {QString(), "[StrFunc_AddLeft(F.Name.F#|#0#|#5^|^)]", S("[]")},
      {QString(), "[StrFunc_Length(F.Name.F^|^)]", S("[]")},
  };
  for (const Case& c : cases) {
    setName(c.value);
    const QString text = *c.text ? S(c.text) : S("TransXMLwithXSL('0','%1/out/F.Name.F','2','Няма')").arg(root);
    EXPECT_EQ(printed(text), c.expected) << c.value.toStdString();
  }
  // The same call over a file the folder does hold reads it.
  WriteAll(root + S("/out/data.xml"), "<?xml version=\"1.0\"?><a>данни</a>");
  setName(S("data.xml"));
  EXPECT_TRUE(printed(S("TransXMLwithXSL('0','%1/out/F.Name.F','2','Няма')").arg(root)).contains(S("данни")));
}

// A source the call refuses for a value in it gives nothing, and says why
// when the call asks for messages (and only then).
TEST_F(RecordValues, ASourceRefusedForAValueIsSaidWhenTheCallAsksForMessages)
{
  struct Case {
    const char* what;
    QString value;
    QString call; // %1: the show-error flag
    QString message;
  };
  const QString victim = root + S("/victim.txt");
  const QList<Case> cases = {
      {"a path as the file", victim, S("TransXMLwithXSL('0','F.Name.F','2','Няма','','','','%1')"),
       S("Стойността \"%1\" съдържа път и не може да бъде име на файл!").arg(victim)},
      {"a dot segment", S(".."), S("TransXMLwithXSL('4','http://127.0.0.1:9/api/F.Name.F/admin','2','Няма','','','','%1')"),
       S("Възникнала е грешка при извикване на Уеб услуга! (стойността \"..\" в пътя на адреса е \".\" или \"..\" "
         "и услугата не е извикана.)")},
      {"the host", S("127.0.0.1:9"), S("TransXMLwithXSL('4','http://F.Name.F/','2','Няма','','','','%1')"),
       S("Възникнала е грешка при извикване на Уеб услуга! (сървърът в адреса \"http://127.0.0.1:9/\" е от "
         "стойност и услугата не е извикана.)")},
      {"a header cut", S("a;b"), S("TransXMLwithXSL('4','http://127.0.0.1:9/','2','Няма','','','X-Id=F.Name.F','%1')"),
       S("Възникнала е грешка при извикване на Уеб услуга! (стойността \"a;b\" в заглавките съдържа \";\", \"=\" "
         "или нов ред и услугата не е извикана.)")},
  };
  for (const Case& c : cases) {
    setName(c.value);
    for (const bool showError : {false, true}) {
      QuietProcessingMessage.clear();
      EXPECT_EQ(printed(c.call.arg(showError ? 1 : 0)), QString()) << c.what;
      EXPECT_EQ(QuietProcessingMessage.trimmed(), showError ? c.message : QString())
          << c.what << ": " << QuietProcessingMessage.toStdString();
    }
  }
}

// The element's command starts through the real starter: a value is one
// plain argument (never read as a call, a string function or "#lsp"), and a
// value can neither be the program nor an option of it.
TEST_F(RecordValues, TheElementsCommandTakesValuesOnlyAsPlainArguments)
{
  const TestSupport::StartRecorder recorder(TestSupport::newTempFolder(QStringLiteral("recorder")));
  const QString value = S("StrFunc_UpperCase(x^|^)#lspy");
  setName(value);
  ASSERT_TRUE(run(operation(S("SourceLocation=\"Doc\" DestLocation=\"%1/out/a.bin\" ExecExtCommand=\"True\" "
                              "ExecExtCommandText=\"%2 F.Name.F --fixed\"")
                                .arg(root, recorder.program))));
  ASSERT_TRUE(recorder.waitForRecord());
  EXPECT_EQ(recorder.arguments(), (QStringList{value, S("--fixed")}));

  struct Case {
    QString name;
    QString command;
  };
  const QList<Case> refused = {
      {S("--checkpoint-action=exec=sh"), S("tar -cf a.tar F.Name.F")},
      {recorder.program, S("F.Name.F --help")},
  };
  for (const Case& c : refused) {
    setName(c.name);
    QuietProcessingMessage.clear();
    QList<QStringList> started;
    SetCommandRunner([&](const QString& program, const QStringList& arguments) {
      started << (QStringList{program} + arguments);
      return 0;
    });
    run(operation(S("SourceLocation=\"Doc\" DestLocation=\"%1/out/b.bin\" ExecExtCommand=\"True\" "
                    "ExecExtCommandText=\"%2\"")
                      .arg(root, c.command)));
    SetCommandRunner(nullptr);
    EXPECT_TRUE(started.isEmpty()) << c.command.toStdString();
    EXPECT_TRUE(QuietProcessingMessage.contains(S("Възникнала е грешка при изпълнение на операция \"Операция\"!")))
        << QuietProcessingMessage.toStdString();
  }
}

// The run's own command after its output: a value that would be an option
// of the program is refused with a message and nothing starts.
TEST_F(RecordValues, TheRunsCommandRefusesAValueThatWouldBeAnOption)
{
  const TestSupport::StartRecorder recorder(TestSupport::newTempFolder(QStringLiteral("recorder")));
  setName(S("-rf"));
  const QString output = TestSupport::newTempFolder(QStringLiteral("output"));
  QList<QStringList> started;
  SetCommandRunner([&](const QString& program, const QStringList& arguments) {
    started << (QStringList{program} + arguments);
    return 0;
  });
  const QString description = S("<Print ActionType=\"2\" MultiFile=\"False\" FixedPath=\"True\" Path=\"%1/r.txt\" "
                                "EnableCmd=\"True\" Command=\"%2 F.Name.F\">%3</Print>")
                                  .arg(output, recorder.program, box(S("ред")));
  StartPrintRun(&master, &params, description, tables, QString());
  SetCommandRunner(nullptr);
  EXPECT_TRUE(started.isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Стойността \"-rf\" започва с \"-\" и не може да бъде аргумент на командата!")))
      << QuietProcessingMessage.toStdString();
}

// The additional parameters of a description: a folder (type 11) picked with
// its chooser, a file (type 12) and a second file typed in, a text (type 6).
QString AddParamsOfPaths()
{
  return QString::fromUtf8("<AddParams>"
                           "<Param ID=\"1\" Name=\"Папка\" Type=\"11\" Length=\"300\"/>"
                           "<Param ID=\"2\" Name=\"Файл\" Type=\"12\" Length=\"300\"/>"
                           "<Param ID=\"3\" Name=\"Данни\" Type=\"12\" Length=\"300\"/>"
                           "<Param ID=\"4\" Name=\"Име\" Type=\"6\" Length=\"300\"/>"
                           "</AddParams>");
}

// Runs the description with the additional parameters given as the person
// running the print gives them in the values dialog.
class PickedPaths : public RecordValues {
protected:
  void SetUp() override
  {
    RecordValues::SetUp();
    picked = root + S("/picked");
    ASSERT_TRUE(QDir().mkpath(picked));
    WriteAll(root + S("/in/data.xml"), "<?xml version=\"1.0\"?><a>picked data</a>");
    ScriptedAnswers::clear();
  }
  void TearDown() override
  {
    ScriptedAnswers::clear();
    RecordValues::TearDown();
  }
  bool runPicked(const QString& attributes, const QString& elements, const QString& typedName = QString())
  {
    ModalDriver::onNextModal([this, typedName](QWidget* w) {
      auto* form = qobject_cast<TSetAddParamsValues*>(w);
      ASSERT_NE(form, nullptr) << w->metaObject()->className() << " " << w->objectName().toStdString() << " "
                               << w->windowTitle().toStdString();
      ScriptedAnswers::pushText(picked);
      form->Frame(1)->SpeedButton1Click();
      form->Frame(2)->Edit->setText(root + S("/in/doc.txt"));
      form->Frame(3)->Edit->setText(root + S("/in/data.xml"));
      form->Frame(4)->Edit->setText(typedName);
      form->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    const QString description = S("<Print %1>%2%3</Print>").arg(attributes, elements, AddParamsOfPaths());
    return StartPrintRun(&master, &params, description, tables, QString());
  }
  QString textRun(const QString& elements)
  {
    output = TestSupport::newTempFolder(QStringLiteral("output"));
    runPicked(S("ActionType=\"2\" MultiFile=\"False\" FixedPath=\"True\" Path=\"%1/r.txt\"").arg(output), elements);
    return QString::fromUtf8(ReadAll(output + S("/r.txt")));
  }
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  QString picked;
  QString output;
};

// A folder or file the person running the print picked or typed is a whole
// path: the element writes into the picked folder, copies the picked file and
// transforms the picked XML; a record's value after it stays one plain name
// there, whatever it holds.
TEST_F(PickedPaths, APickedFolderOrFileIsAPathAndARecordsValueStaysANameInIt)
{
  struct Case {
    QString name; // the record's value
    QString file; // where the save lands, below picked/
  };
  const QList<Case> cases = {{S("Русе"), S("Русе.txt")},
                             {S("../victim"), S(".._victim.txt")},
                             {root + S("/victim"), PlainFileName(root + S("/victim")) + S(".txt")}};
  for (const Case& c : cases) {
    QDir(picked).removeRecursively();
    QDir().mkpath(picked);
    setName(c.name);
    QuietProcessingMessage.clear();
    const QString printed = textRun(operation(S("SourceLocation=\"Doc\" DestLocation=\"P.AP_1.P/F.Name.F.txt\"")) +
                                    box(S("done")));
    EXPECT_EQ(FilesBelow(picked), QStringList{picked + S("/") + c.file}) << c.name.toStdString();
    EXPECT_EQ(ReadAll(picked + S("/") + c.file), S("документ").toUtf8()) << c.name.toStdString();
    EXPECT_EQ(printed.trimmed(), S("done")) << c.name.toStdString();
    EXPECT_EQ(ReadAll(root + S("/victim.txt")), QByteArray("keep"));
    EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  }

  // The picked file is the copy's source, the picked folder its target.
  QDir(picked).removeRecursively();
  QDir().mkpath(picked);
  textRun(operation(S("SourceType=\"1\" SourceLocation=\"P.AP_2.P\" DestLocation=\"P.AP_1.P/копие.txt\"")));
  EXPECT_EQ(ReadAll(picked + S("/копие.txt")), S("входящ").toUtf8());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();

  // The transformation reads the picked file; a record's path there is still refused.
  EXPECT_TRUE(textRun(box(S("TransXMLwithXSL('0','P.AP_3.P','2','Няма')"))).contains(S("picked data")));
  setName(root + S("/in/data.xml"));
  EXPECT_FALSE(textRun(box(S("TransXMLwithXSL('0','F.Name.F','2','Няма')"))).contains(S("picked data")));
}

// The run's own output goes where the picked folder says; a record's value
// there is one plain name, and one standing first is refused as before.
TEST_F(PickedPaths, TheRunsOutputGoesIntoThePickedFolder)
{
  setName(S("../victim"));
  runPicked(S("ActionType=\"2\" MultiFile=\"False\" FixedPath=\"True\" Path=\"P.AP_1.P/F.Name.F.txt\""),
            box(S("report")));
  EXPECT_EQ(FilesBelow(picked), QStringList{picked + S("/.._victim.txt")});
  EXPECT_EQ(ReadAll(root + S("/victim.txt")), QByteArray("keep"));

  // A typed text is the person's own choice too: here a whole file name with its folder.
  runPicked(S("ActionType=\"2\" BlankSaveFileType=\"1\" MultiFile=\"False\" FixedPath=\"True\" Path=\"P.AP_4.P\""), box(S("report")),
            picked + S("/написан.txt"));
  EXPECT_EQ(ReadAll(picked + S("/написан.txt")).trimmed(), QByteArray("report"));

  setName(root + S("/victim.txt"));
  QuietProcessingMessage.clear();
  runPicked(S("ActionType=\"2\" BlankSaveFileType=\"1\" MultiFile=\"False\" FixedPath=\"True\" Path=\"F.Name.F\""),
            box(S("report")));
  EXPECT_EQ(ReadAll(root + S("/victim.txt")), QByteArray("keep"));
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Стойността \"%1\" съдържа път и не може да бъде име на файл!").arg(root + S("/victim.txt"))))
      << QuietProcessingMessage.toStdString();
}

// The element's paths and the run's output path are filled by one rule: the
// same written path with the same values names the same file.
TEST_F(RecordValues, TheElementAndTheRunsOutputFillAPathAlike)
{
  const QString out = root + S("/out");
  for (const QString& name : {S("Русе"), S("../x"), S("V.ExeFolder.V"), S("F.Name.F"), QString()}) {
    setName(name);
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const QString path = out + S("/F.Name.F.txt");
    TPrintData document(&master, &params, &tables, nullptr);
    const QString viaRun = document.FileNameWithCodes(path, true);
    ASSERT_TRUE(run(operation(S("SourceLocation=\"Doc\" DestLocation=\"%1\"").arg(path))));
    EXPECT_EQ(FilesBelow(out), QStringList{viaRun}) << name.toStdString();
    EXPECT_EQ(QFileInfo(viaRun).absolutePath(), out) << name.toStdString();
  }
}

// The program's own variables (its folder, the environment it passes on) name
// a folder as the written text does, in the run's output path, a proposal of
// it and the element's paths and sources. A record's value, a parameter the
// caller handed over and a value the description computed (even from the
// program's own, or under the name of one) stay names: first in a path they
// are refused.
TEST_F(RecordValues, TheProgramsOwnVariablesNameAFolderWhatDataHoldsDoesNot)
{
  const QString out = root + S("/out");
  const QString exeFolder = QCoreApplication::applicationDirPath();
  qputenv("HARVANE_PROBE_OUT", QFile::encodeName(out));
  qputenv("HARVANE_PROBE_IN", QFile::encodeName(root + S("/in")));
  params.addField(S("Dir"), FieldType::WideString, 200);
  params.open();
  params.append();
  params.field(0)->setAsString(out);
  params.post();
  struct Case {
    const char* what;
    QString name;     // the record's value
    QString newValue; // lines of a NewValue element run first
    QString path;
    bool fixed;
    std::optional<QString> file; // nothing: refused
  };
  const QList<Case> cases = {
      {"папката на програмата", S("../victim"), {}, S("V.ExeFolder.V/out_F.Name.F.txt"), true,
       exeFolder + S("/out_.._victim.txt")},
      {"предложение в папката на програмата", S("Русе"), {}, S("V.ExeFolder.V/F.Name.F.txt"), false,
       exeFolder + S("/Русе.txt")},
      {"променлива на средата", S("../victim"), {}, S("V.SysVarHARVANE_PROBE_OUT.V/F.Name.F.txt"), true,
       out + S("/.._victim.txt")},
      {"стойност на запис", out, {}, S("F.Name.F/x.txt"), true, std::nullopt},
      {"параметър на извикващия", S("Русе"), {}, S("P.Dir.P/x.txt"), true, std::nullopt},
      {"изчислена от запис", out, S("Папка=F.Name.F"), S("V.Папка.V/x.txt"), true, std::nullopt},
      {"изчислена от папката на програмата", S("Русе"), S("Папка=V.ExeFolder.V"), S("V.Папка.V/x.txt"), true,
       std::nullopt},
      {"запис под името на папката", out, S("ExeFolder=F.Name.F"), S("V.ExeFolder.V/x.txt"), true, std::nullopt},
      {"запис под името на средата", out, S("SysVarHARVANE_PROBE_OUT=F.Name.F"),
       S("V.SysVarHARVANE_PROBE_OUT.V/x.txt"), true, std::nullopt},
      {"запис с кавички и опция", S("\"Агро\" ООД\" \"--x"), {}, S("V.ExeFolder.V/out_F.Name.F.txt"), true,
       exeFolder + S("/out_\"Агро\" ООД\" \"--x.txt")},
      {"запис две папки нагоре", S("../../x"), {}, S("V.SysVarHARVANE_PROBE_OUT.V/F.Name.F.txt"), true,
       out + S("/.._.._x.txt")},
      {"изчислена от запис две папки нагоре", S("../../x"), S("Име=F.Name.F"), S("V.ExeFolder.V/V.Име.V.txt"), true,
       exeFolder + S("/.._.._x.txt")},
      {"запис две папки нагоре в началото", S("../../x"), {}, S("F.Name.F/x.txt"), true, std::nullopt},
      {"изчислена от запис две папки нагоре в началото", S("../../x"), S("Папка=F.Name.F"), S("V.Папка.V/x.txt"),
       true, std::nullopt},
  };
  for (const Case& c : cases) {
    setName(c.name);
    TPrintData document(&master, &params, &tables, nullptr);
    ASSERT_TRUE(document.LoadDescription(S("<Print><NewValue ObjectTypeIdx=\"10\">%1</NewValue></Print>").arg(c.newValue)));
    document.GetText();
    const auto filled = [&]() -> std::optional<QString> {
      try {
        return document.FileNameWithCodes(c.path, c.fixed);
      } catch (const EQorException& e) {
        EXPECT_TRUE(e.message().contains(S("съдържа път и не може да бъде име на файл!"))) << c.what;
        return std::nullopt;
      }
    };
    EXPECT_EQ(filled(), c.file) << c.what;
  }

  // Such a value is one argument of the element's command and of the run's,
  // as it stands and through a variable computed from it.
  for (const QString& value : {S("\"Агро\" ООД\" \"--x"), S("../../x")}) {
    setName(value);
    QuietProcessingMessage.clear();
    QList<QStringList> started;
    SetCommandRunner([&](const QString& program, const QStringList& arguments) {
      started << (QStringList{program} + arguments);
      return 0;
    });
    const QString output = TestSupport::newTempFolder(QStringLiteral("output"));
    const QString description =
        S("<Print ActionType=\"2\" MultiFile=\"False\" FixedPath=\"True\" Path=\"%1/r.txt\" EnableCmd=\"True\" "
          "Command=\"probe F.Name.F\"><NewValue ObjectTypeIdx=\"10\">Копие=F.Name.F</NewValue>%2</Print>")
            .arg(output, operation(S("SourceLocation=\"Doc\" DestLocation=\"%1/c.bin\" ExecExtCommand=\"True\" "
                                     "ExecExtCommandText=\"probe F.Name.F V.Копие.V\"")
                                       .arg(output)));
    StartPrintRun(&master, &params, description, tables, QString());
    SetCommandRunner(nullptr);
    EXPECT_EQ(started, (QList<QStringList>{{S("probe"), value, value}, {S("probe"), value}}))
        << value.toStdString() << " " << QuietProcessingMessage.toStdString();
  }

  // Through the whole run: the output, the element's save and a file source.
  setName(S("../victim"));
  WriteAll(root + S("/in/data.xml"), "<?xml version=\"1.0\"?><a>own data</a>");
  WriteAll(root + S("/in/computed.xml"), "<?xml version=\"1.0\"?><a>computed data</a>");
  QuietProcessingMessage.clear();
  const QString description =
      S("<Print ActionType=\"2\" MultiFile=\"False\" FixedPath=\"True\" Path=\"V.SysVarHARVANE_PROBE_OUT.V/r.txt\">"
        "%1%2<NewValue ObjectTypeIdx=\"10\">Папка=V.SysVarHARVANE_PROBE_IN.V</NewValue>%3</Print>")
          .arg(operation(S("SourceLocation=\"Doc\" DestLocation=\"V.SysVarHARVANE_PROBE_OUT.V/F.Name.F.txt\"")),
               box(S("TransXMLwithXSL('0','V.SysVarHARVANE_PROBE_IN.V/data.xml','2','Няма')")),
               box(S("TransXMLwithXSL('0','V.Папка.V/computed.xml','2','Няма')")));
  ASSERT_TRUE(StartPrintRun(&master, &params, description, tables, QString()));
  qunsetenv("HARVANE_PROBE_OUT");
  qunsetenv("HARVANE_PROBE_IN");
  EXPECT_EQ(FilesBelow(out), (QStringList{out + S("/.._victim.txt"), out + S("/r.txt")}));
  EXPECT_EQ(ReadAll(out + S("/.._victim.txt")), S("документ").toUtf8());
  const QString printed = QString::fromUtf8(ReadAll(out + S("/r.txt")));
  EXPECT_TRUE(printed.contains(S("own data"))) << printed.toStdString();
  // The computed folder read nothing.
  EXPECT_FALSE(printed.contains(S("computed data"))) << printed.toStdString();
  EXPECT_EQ(ReadAll(root + S("/victim.txt")), QByteArray("keep"));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

// A value the element cannot use is that element's error: the run goes on
// with the elements after it and writes its output; DontShowError keeps it
// silent, otherwise the message names the element.
TEST_F(RecordValues, AnElementsExpansionErrorIsThatElementsError)
{
  setName(root + S("/victim.txt"));
  for (const bool dontShow : {true, false}) {
    QuietProcessingMessage.clear();
    const QString output = TestSupport::newTempFolder(QStringLiteral("output"));
    const QString element = S("<BlobFileOperation ObjectTypeIdx=\"13\" ObjectName=\"Операция\" DontShowError=\"%1\" "
                              "SourceLocation=\"Doc\" DestLocation=\"F.Name.F\"/>")
                                .arg(dontShow ? S("True") : S("False"));
    const QString description = S("<Print ActionType=\"2\" MultiFile=\"False\" FixedPath=\"True\" Path=\"%1/r.txt\">"
                                  "%2%3</Print>")
                                    .arg(output, element, box(S("after")));
    EXPECT_TRUE(StartPrintRun(&master, &params, description, tables, QString()));
    EXPECT_EQ(ReadAll(output + S("/r.txt")).trimmed(), QByteArray("after")) << dontShow;
    EXPECT_EQ(ReadAll(root + S("/victim.txt")), QByteArray("keep"));
    if (dontShow)
      EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
    else
      EXPECT_TRUE(QuietProcessingMessage.contains(S("Възникнала е грешка при изпълнение на операция \"Операция\"!")))
          << QuietProcessingMessage.toStdString();
  }
}

// The environment reaches a description as SysVar variables only as far as a
// started program gets it: a password variable names nothing and prints nothing.
TEST_F(RecordValues, APasswordOfTheEnvironmentIsNoVariable)
{
  qputenv("PGPASSWORD", "тайна-1");
  qputenv("HARVANE_HOST_PASSWD", "тайна-2");
  qputenv("HARVANE_ENGINE_PROBE", "visible");
  const QString output = TestSupport::newTempFolder(QStringLiteral("output"));
  const QString description = S("<Print ActionType=\"2\" MultiFile=\"False\" FixedPath=\"True\" Path=\"%1/r.txt\">"
                                "%2</Print>")
                                  .arg(output, box(S("V.SysVarPGPASSWORD.V V.SysVarHARVANE_HOST_PASSWD.V "
                                                     "V.SysVarHARVANE_ENGINE_PROBE.V")));
  EXPECT_TRUE(StartPrintRun(&master, &params, description, tables, QString()));
  qunsetenv("PGPASSWORD");
  qunsetenv("HARVANE_HOST_PASSWD");
  qunsetenv("HARVANE_ENGINE_PROBE");
  EXPECT_EQ(QString::fromUtf8(ReadAll(output + S("/r.txt"))).trimmed(), S("visible"));
}

} // namespace RecordValuesTest
