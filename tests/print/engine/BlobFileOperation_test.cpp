/*
 * Runs a print element that takes a blob field or a file as its source and copies, opens, prints,
 * starts, moves or deletes it. A test loads the element from XML and either calls Execute, which
 * works on the master's current row, or runs a document, which reaches the element once for each
 * row. The fixture redirects everything that would leave the process: messages gather in
 * QuietProcessingMessage, opened addresses in opened and commands in started. These redirections
 * are global, so they are set before each test and removed after it. The last tests compare the
 * engine's reading of the XML with the designer's and check the questions asked before
 * overwriting.
 */
#include "BlobFileOperation.h"
#include "CompressedZeros.h"
#include "DataSetField.h"
#include "GlobalUCompression.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintOutput.h"
#include "PrintStart.h"
#include "QStringPrint.h"
#include "QorCommonU.h"
#include "SystemErrorText.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include <cerrno>

namespace BlobFileOperationTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

void WriteAll(const QString& fileName, const QByteArray& bytes)
{
  // The file is closed when the helper returns, so the bytes are on disk for the code under test.
  // A failed ASSERT leaves only this helper; the test is marked as failed but goes on.
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadAll(const QString& fileName)
{
  QFile file(fileName);
  // A file that cannot be opened gives a marker text instead of nothing, so a missing copy is not
  // mistaken for a correct copy of an empty source.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Master rows Town, Count and a blob Doc: ("Русе", 7, zlib of "първи"),
// ("Варна", 15, "втори" as stored).
class BlobFileOperation : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Both folders are new for each test, so free names and file counts do not depend on what ran
    // before.
    folder = TestSupport::newTempFolder(QStringLiteral("blob-operation"));
    exportFolder = TestSupport::newTempFolder(QStringLiteral("export"));
    SetExportFolder(exportFolder);
    master.addField(QStringLiteral("Town"), FieldType::WideString, 30);
    master.addField(QStringLiteral("Count"), FieldType::Integer);
    master.addField(QStringLiteral("Doc"), FieldType::Blob);
    master.open();
    const std::tuple<const char*, int, QByteArray> rows[] = {{"Русе", 7, CompressBytes(S("първи").toUtf8())},
                                                             {"Варна", 15, S("втори").toUtf8()}};
    for (const auto& [town, count, doc] : rows) {
      master.append();
      master.field(0)->setAsString(S(town));
      master.field(1)->setAsInteger(count);
      master.field(2)->setAsBytes(doc);
      master.post();
    }
    // The cursor stands on the last appended row. Tests that call Execute directly rely on the
    // first one, Русе with the compressed blob.
    master.first();
    // In quiet processing messages are collected as text and questions are answered No, so no
    // window can stop the run.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    // The hooks record the request and report success, true here and exit code 0 below, without
    // opening or starting anything. They capture this, so they must be gone before the fixture is
    // destroyed.
    SetOpenUrlHook([this](const QString& url) {
      opened << url;
      return true;
    });
    SetCommandRunner([this](const QString& program, const QStringList& arguments) {
      // One entry holds the program followed by its arguments, so a test can compare the complete
      // command as a list.
      started << (QStringList{program} + arguments);
      return 0;
    });
  }
  void TearDown() override
  {
    // The hooks, the export folder and the quiet flag belong to the process. If they were left
    // set, a later test would call into a destroyed fixture or write into this test's folder.
    SetOpenUrlHook(nullptr);
    SetCommandRunner(nullptr);
    SetExportFolder(QString());
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // The text run of the elements over the master.
  void textRun(const QString& elements)
  {
    // GetText goes through the rows of master, so an operation among the elements is executed for
    // each of them.
    TPrintData document(&master, &params, &tables, nullptr);
    ASSERT_TRUE(document.LoadDescription(S("<Print>") + elements + S("</Print>")));
    document.GetText();
  }
  QString operation(const QString& attributes) const
  {
    // Attributes that a test does not pass are absent from the XML, so the element's defaults
    // apply to them. This is why tests that expect an error message pass DontShowError as False.
    return S("<BlobFileOperation ObjectTypeIdx=\"13\" ObjectName=\"Документ\" %1/>").arg(attributes);
  }
  QString folder;
  QString exportFolder;
  MemDataSet master;
  MemDataSet params;
  TNamedTables tables;
  QStringList opened;
  QList<QStringList> started;
};

TEST_F(BlobFileOperation, BlobsAreWrittenInflatedOrAsStoredOncePerRow)
{
  // The field code is replaced in both the file name and the success message, so the two rows
  // write two different files.
  textRun(operation(S("SourceLocation=\"Doc\" DestLocation=\"%1/F.Town.F.txt\" MessageOnSuccess=\"True\" "
                      "MessageOnSuccessText=\"Записан F.Town.F\"")
                        .arg(folder)));
  // The first blob was stored compressed and is inflated before writing. The second is not
  // compressed data and is written byte for byte.
  EXPECT_EQ(ReadAll(folder + S("/Русе.txt")), S("първи").toUtf8());
  EXPECT_EQ(ReadAll(folder + S("/Варна.txt")), S("втори").toUtf8());
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Записан Русе")));
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Записан Варна")));
}

// A source file that opens and cannot be read (the process's own memory
// from its start) is the element's error, its cause in Bulgarian, and no
// file is written from it.
TEST_F(BlobFileOperation, ASourceThatCannotBeReadIsAnErrorAndWritesNoFile)
{
  const QString target = folder + S("/копие.bin");
  TPrintContext context;
  context.master = &master;
  TBlobFileOperation op(context);
  op.LoadFromXML(operation(
      S("SourceType=\"1\" SourceLocation=\"/proc/self/mem\" DestLocation=\"%1\" DontShowError=\"False\"").arg(target)));
  op.Execute();
  // Opening succeeds, but a read at offset 0 hits an unmapped address and the system answers EIO.
  // The message has to carry the text of that error.
  EXPECT_TRUE(QuietProcessingMessage.contains(
      S("Файлът \"/proc/self/mem\" не може да бъде прочетен: %1").arg(SystemErrorText(EIO))))
      << QuietProcessingMessage.toStdString();
  // Not even an empty file may remain at the target.
  EXPECT_FALSE(QFileInfo::exists(target));
}

// The sources a copy ordinarily reads are copied whole: a regular file, an
// empty one, and a file of the system that claims no size and yet holds text.
TEST_F(BlobFileOperation, OrdinarySourcesAreCopiedWhole)
{
  // Files under /proc report a size of 0, so a copy that relied on the size would come out empty.
  // The text read here is what the copy has to match.
  QFile version(S("/proc/version"));
  ASSERT_TRUE(version.open(QIODevice::ReadOnly));
  const QByteArray systemText = version.readAll();
  // An empty text would make this case the same as the empty file and prove nothing more.
  ASSERT_FALSE(systemText.isEmpty());
  const QString regular = folder + S("/файл.txt"), empty = folder + S("/празен.txt");
  WriteAll(regular, "съдържание");
  WriteAll(empty, QByteArray());
  const struct {
    QString source;
    QByteArray content;
  } cases[] = {{regular, QByteArray("съдържание")}, {empty, QByteArray()}, {S("/proc/version"), systemText}};
  TPrintContext context;
  context.master = &master;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    // Each case has its own target, numbered from 1, so the copy of one source cannot pass for
    // that of the next.
    const QString target = folder + S("/копие%1.bin").arg(++n);
    QuietProcessingMessage.clear();
    TBlobFileOperation op(context);
    op.LoadFromXML(operation(
        S("SourceType=\"1\" SourceLocation=\"%1\" DestLocation=\"%2\" DontShowError=\"False\"").arg(c.source, target)));
    op.Execute();
    EXPECT_EQ(ReadAll(target), c.content) << QuietProcessingMessage.toStdString();
  }
}

TEST_F(BlobFileOperation, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
  const QString target = folder + S("/док.txt");
  WriteAll(target, "старо");
  const QString element = operation(S("SourceLocation=\"Doc\" DestLocation=\"%1\" WarnOnExistingFile=\"True\" "
                                      "MessageOnSuccess=\"True\" MessageOnSuccessText=\"Готово\"")
                                        .arg(target));
  // Quiet processing answers No.
  master.first();
  TPrintContext context;
  context.master = &master;
  TBlobFileOperation op(context);
  op.LoadFromXML(element);
  op.Execute();
  EXPECT_EQ(ReadAll(target), QByteArray("старо"));
  // The question is the whole of the collected text: after a No there is neither a success message
  // nor an error.
  EXPECT_EQ(QuietProcessingMessage.trimmed(),
            S("Файлът %1 вече съществува! Желаете ли да го препокриете?").arg(target));

  // Without the warning it is replaced without a question.
  QuietProcessingMessage.clear();
  // The flag is changed on the element already loaded and Execute is called again, so one
  // operation object can be run repeatedly.
  op.element.warnOnExistingFile = false;
  op.Execute();
  EXPECT_EQ(ReadAll(target), S("първи").toUtf8());
  EXPECT_EQ(QuietProcessingMessage.trimmed(), S("Готово"));
}

TEST_F(BlobFileOperation, DefaultsAndErrorsAreShownOnlyWhenAsked)
{
  TPrintContext context;
  context.master = &master;
  TBlobFileOperation bare(context);
  bare.LoadFromXML(S("<BlobFileOperation ObjectTypeIdx=\"13\"/>"));
  EXPECT_TRUE(bare.element.fixedPath);
  EXPECT_TRUE(bare.element.dontShowError);
  EXPECT_EQ(bare.element.objectName, S("Операция с поле(blob)/Файл"));
  EXPECT_EQ(bare.printKind, pkData);

  // A folder where the file should be: nothing shown by default ...
  const QString blocked = folder + S("/зает");
  // The target path is a folder that is not empty, so it can neither be written as a file nor
  // simply be replaced by one.
  ASSERT_TRUE(QDir().mkpath(blocked + S("/x")));
  TBlobFileOperation failing(context);
  failing.LoadFromXML(operation(S("SourceLocation=\"Doc\" DestLocation=\"%1\"").arg(blocked)));
  failing.Execute();
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  // ... and the error with its reason when DontShowError is off.
  failing.element.dontShowError = false;
  failing.Execute();
  // Quiet processing keeps the message and its details on one line.
  EXPECT_TRUE(QuietProcessingMessage.startsWith(S("Възникнала е грешка при изпълнение на операция \"Документ\"! ")))
      << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QuietProcessingMessage.contains(S("не може да бъде записан"))) << QuietProcessingMessage.toStdString();
  // The failed write must leave the folder in place.
  EXPECT_TRUE(QFileInfo(blocked).isDir());

  // Nothing to work on is a quiet failure: no command, no message.
  QuietProcessingMessage.clear();
  // The three sources are a field the master does not have, a file that does not exist, and source
  // type 2.
  for (const QString& attributes :
       {S("SourceLocation=\"Няма\""), S("SourceType=\"1\" SourceLocation=\"%1/няма.txt\"").arg(folder),
        S("SourceType=\"2\" SourceLocation=\"Doc\"")}) {
    TBlobFileOperation quiet(context);
    // Errors, the success message and the command are all switched on, so the silence checked
    // below comes from the missing source and not from the flags.
    quiet.LoadFromXML(operation(attributes + S(" DontShowError=\"False\" MessageOnSuccess=\"True\" "
                                               "ExecExtCommand=\"True\" ExecExtCommandText=\"true\"")));
    quiet.Execute();
  }
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(started.isEmpty());
}

// A stored blob that would inflate past the bound is an error of the
// element, and no file is written from it: neither its stored bytes nor a
// part of what it inflates to. The bound is the context's, set here to
// kBound so that the blob is quick to make and inflate; the program's own is
// MaxInflatedSize.
TEST_F(BlobFileOperation, ABlobThatExpandsPastTheBoundIsAnErrorAndWritesNoFile)
{
  // 8 shifted left by 20 bits is 8388608 bytes, the 8 MB named in the expected message.
  constexpr qint64 kBound = 8LL << 20;
  EXPECT_EQ(TPrintContext().inflatedBound, MaxInflatedSize);
  master.edit();
  // The blob inflates to 8 MB * 3 / 2 = 12 MB, well past the bound. The cursor is on the first
  // row, so that row's Doc is replaced.
  master.field(2)->setAsBytes(TestSupport::CompressedZeros(kBound * 3 / 2));
  master.post();
  const QString target = folder + S("/голям.bin");
  // The limit of 1500 shifted left by 20 bits is 1500 MB.
  const TestSupport::LimitedRun run = TestSupport::runLimited(1500LL << 20, 60, [&] {
    TPrintContext context;
    context.master = &master;
    context.inflatedBound = kBound;
    TBlobFileOperation operationElement(context);
    operationElement.LoadFromXML(
        operation(S("SourceLocation=\"Doc\" DestLocation=\"%1\" DontShowError=\"False\"").arg(target)));
    operationElement.Execute();
    // The outcome travels back as one byte string: the collected messages, then a mark saying
    // whether the target exists. The checks below read its beginning, its middle and its end.
    return (QuietProcessingMessage + (QFileInfo::exists(target) ? S("|written") : S("|none"))).toUtf8();
  });
  ASSERT_TRUE(run.finished);
  const QString output = QString::fromUtf8(run.output);
  EXPECT_TRUE(output.startsWith(S("Възникнала е грешка при изпълнение на операция \"Документ\"! ")))
      << output.toStdString();
  EXPECT_TRUE(output.contains(S("данните са по-големи от 8 MB"))) << output.toStdString();
  EXPECT_TRUE(output.endsWith(S("|none"))) << output.toStdString();
}

TEST_F(BlobFileOperation, OpeningABlobLeavesItInTheExportFolderUnderAFreeName)
{
  // Operation type 1 opens the result. Of the given path only the file name Док.pdf is used: the
  // folder part, which points outside the export folder, is dropped.
  const QString element = operation(S("SourceLocation=\"Doc\" OperationType=\"1\" DestLocation=\"../x/Док.pdf\""));
  TPrintContext context;
  context.master = &master;
  TBlobFileOperation op(context);
  op.LoadFromXML(element);
  op.Execute();
  // The second run finds the name taken and does not overwrite it. It writes Док1.pdf, so a
  // document opened earlier keeps its content.
  op.Execute();
  const QString first = exportFolder + S("/Док.pdf");
  const QString second = exportFolder + S("/Док1.pdf");
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(QUrl(opened[0]).toLocalFile(), first);
  EXPECT_EQ(QUrl(opened[1]).toLocalFile(), second);
  EXPECT_EQ(ReadAll(first), S("първи").toUtf8());
  EXPECT_EQ(ReadAll(second), S("първи").toUtf8());
  // Hidden files are counted too, so a temporary file left behind would make the number larger
  // than two.
  EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden).size(), 2);
  EXPECT_FALSE(QFileInfo::exists(exportFolder + S("/../x")));

  // Printing goes through the print command; 4 and 5 only write the file.
  op.element.operationType = 2;
  op.Execute();
  op.element.operationType = 4;
  op.Execute();
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started[0].first(), S("lp"));
  EXPECT_TRUE(started[0].contains(exportFolder + S("/Док2.pdf")));
  EXPECT_TRUE(QFileInfo::exists(exportFolder + S("/Док3.pdf")));
}

TEST_F(BlobFileOperation, DefaultExportFolderIsHarvaneInTheDocumentsFolder)
{
  // An empty folder name removes the one given in SetUp, so ExportFolder() has to work out its
  // default.
  SetExportFolder(QString());
  const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + S("/Harvane");
  EXPECT_EQ(ExportFolder(), QDir(expected).absolutePath());
  EXPECT_TRUE(QFileInfo(expected).isDir());
  EXPECT_NE(ExportFolder(), QDir(GetWinTempDir()).absolutePath());
}

TEST_F(BlobFileOperation, FileOperationsCopyMoveDeleteAndStartWithoutAShell)
{
  const QString source = folder + S("/източник.txt");
  WriteAll(source, "съдържание");
  TPrintContext context;
  context.master = &master;
  TPrintVariables variables;
  context.variables = &variables;
  // Each call builds a fresh element for the same source file, so the steps below depend on one
  // another: the source must exist until the move to преместен.txt. For a file source the types
  // used are 0 copy, 1 open, 3 start, 4 delete and 5 move.
  const auto run = [&](int type, const QString& destination, const QString& extra = QString()) {
    TBlobFileOperation op(context);
    op.LoadFromXML(operation(S("SourceType=\"1\" SourceLocation=\"%1\" OperationType=\"%2\" DestLocation=\"%3\" %4")
                                 .arg(source)
                                 .arg(type)
                                 .arg(destination, extra)));
    op.Execute();
  };
  run(0, folder + S("/копие.txt"),
      S("ExecExtCommand=\"True\" ExecExtCommandText=\"/bin/echo F.Town.F &quot;а б&quot;\""));
  EXPECT_EQ(ReadAll(folder + S("/копие.txt")), QByteArray("съдържание"));
  ASSERT_EQ(started.size(), 1);
  // The field code is replaced, and the quoted part with a blank inside arrives as one argument
  // without its quotes.
  EXPECT_EQ(started[0], (QStringList{S("/bin/echo"), S("Русе"), S("а б")}));
  // A value with quotes and blanks stays inside the argument it was written into.
  master.edit();
  // The value holds quotes, blanks and a word that looks like an option. For it to end up inside a
  // single argument, the command line has to be split before the field codes are replaced.
  master.fieldByName(S("Town"))->setAsString(S("\"Агро\" ООД\" \"--print-all"));
  master.post();
  run(0, folder + S("/копие.txt"), S("ExecExtCommand=\"True\" ExecExtCommandText=\"viewer &quot;/d/F.Town.F.txt&quot;\""));
  ASSERT_EQ(started.size(), 2);
  EXPECT_EQ(started[1], (QStringList{S("viewer"), S("/d/\"Агро\" ООД\" \"--print-all.txt")}));
  master.edit();
  master.fieldByName(S("Town"))->setAsString(S("Русе"));
  master.post();
  // The extra command is dropped from the record so that the counts and indexes below continue
  // from one entry.
  started.removeLast();

  // Type 3 starts the source file itself, as the program and without arguments.
  run(3, QString());
  ASSERT_EQ(started.size(), 2);
  EXPECT_EQ(started[1], QStringList{source});
  run(1, QString());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(QUrl(opened[0]).toLocalFile(), source);

  // A move never replaces an existing file, nor goes through a dangling link.
  run(5, folder + S("/копие.txt"));
  EXPECT_TRUE(QFileInfo::exists(source));
  const QString elsewhere = TestSupport::newTempFolder(QStringLiteral("elsewhere")) + S("/planted.txt");
  // The link points to a file that does not exist. QFileInfo::exists follows links and reports
  // false for it, so a check by exists() alone would take the name as free and the move could end
  // up at the link's destination.
  ASSERT_TRUE(QFile::link(elsewhere, folder + S("/връзка.txt")));
  run(5, folder + S("/връзка.txt"));
  EXPECT_TRUE(QFileInfo::exists(source));
  // Nothing was created where the link points, and the link itself is still a link.
  EXPECT_FALSE(QFileInfo::exists(elsewhere));
  EXPECT_TRUE(QFileInfo(folder + S("/връзка.txt")).isSymLink());
  run(5, folder + S("/преместен.txt"));
  EXPECT_FALSE(QFileInfo::exists(source));
  EXPECT_EQ(ReadAll(folder + S("/преместен.txt")), QByteArray("съдържание"));
  // The source has been moved away by now, so this delete finds nothing, and the moved file must
  // not be touched by it.
  run(4, QString());
  EXPECT_TRUE(QFileInfo::exists(folder + S("/преместен.txt")));
  const QString moved = folder + S("/преместен.txt");
  // The helper above is bound to the old source path, so deleting the moved file needs an element
  // of its own.
  TBlobFileOperation remove(context);
  remove.LoadFromXML(operation(S("SourceType=\"1\" SourceLocation=\"%1\" OperationType=\"4\"").arg(moved)));
  remove.Execute();
  EXPECT_FALSE(QFileInfo::exists(moved));
}

TEST_F(BlobFileOperation, AReportRunsTheOperationOnlyInItsFinalPass)
{
  const QString element = operation(S("SourceLocation=\"Doc\" OperationType=\"3\" DestLocation=\"F.Town.F.sh\""));
  // The text box prints the total page count, which is not known until the pages have been laid
  // out, so the report goes through its rows more than once.
  const QString description = S("<Print ActionType=\"2\" BlankSaveFileType=\"3\" FixedPath=\"True\" Path=\"%1/r.pdf\">"
                                "<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">стр. V.CurrPage.V от "
                                "V.PageCount.V</TextBox>%2</Print>")
                                  .arg(folder, element);
  ASSERT_TRUE(StartPrintRun(&master, &params, description, tables, QString()));
  // Two rows give two commands. If an earlier pass ran the operation as well, there would be more
  // entries, and files with numbered names.
  ASSERT_EQ(started.size(), 2);
  EXPECT_EQ(started[0], QStringList{exportFolder + S("/Русе.sh")});
  EXPECT_EQ(started[1], QStringList{exportFolder + S("/Варна.sh")});
  EXPECT_TRUE(QFileInfo::exists(folder + S("/r.pdf")));

  // The text run reaches it for every row.
  started.clear();
  textRun(element);
  EXPECT_EQ(started.size(), 2);
}

TEST_F(BlobFileOperation, TheElementTextRoundTrips)
{
  TPrintContext context;
  TBlobFileOperation op(context);
  // FixedPath and DontShowError are False here, the opposite of their defaults, so a reader that
  // ignored them would be noticed. The explicit closing tag and the final CR LF belong to the
  // written form as well.
  const QString text =
      S("<BlobFileOperation ObjectTypeIdx=\"13\" ObjectName=\"Док\" ShowInCopies=\"1,2\" PrintKind=\"Footer\" "
        "SourceType=\"1\" SourceLocation=\"/a\" OperationType=\"5\" DestLocation=\"/b\" FixedPath=\"False\" "
        "MessageOnSuccess=\"True\" MessageOnSuccessText=\"ок\" WarnOnExistingFile=\"True\" DontShowError=\"False\" "
        "AskOnExecute=\"True\" AskOnExecuteText=\"?\" ExecExtCommand=\"True\" "
        "ExecExtCommandText=\"ls\"></BlobFileOperation>\r\n");
  op.LoadFromXML(text);
  EXPECT_EQ(op.SaveToXML(), text);
  // ShowInCopies lists 1 and 2, so the element takes no part in copy 3.
  EXPECT_FALSE(op.InCopy(3));
}

// The engine runs the element the designer writes: the designer's text is
// read and written again unchanged, a new element of each keeps its name.
TEST(BlobFileOperationReadings, TheEngineRunsWhatTheDesignerWritesAndEachKeepsItsWay)
{
  TBlobFileOperationElement edited;
  // Quotes and an ampersand in the name make the comparison cover escaping in both the designer's
  // and the engine's writer.
  edited.objectName = S("Запис \"А&Б\"");
  edited.sourceType = 1;
  edited.sourceLocation = S("/tmp/а.txt");
  edited.operationType = 5;
  edited.destLocation = S("/tmp/б.txt");
  edited.fixedPath = false;
  edited.askOnExecute = true;
  edited.askOnExecuteText = S("Да се премести ли?");
  edited.printKind = pkHeader;
  const QString text = edited.ToXML();
  TPrintContext context;
  TBlobFileOperation run(context);
  run.LoadFromXML(text);
  // The text goes from the designer's element to the engine's and back, and has to be identical
  // after each step; a difference in attribute order or spelling would fail here.
  EXPECT_EQ(run.SaveToXML(), text);
  EXPECT_EQ(run.printKind, pkHeader);
  TBlobFileOperationElement again;
  ASSERT_TRUE(again.LoadFromXML(run.SaveToXML()));
  EXPECT_EQ(again.ToXML(), text);

  // A new element: the designer's name has a small letter, the engine's
  // (as a missing name is read by both) a capital one.
  EXPECT_EQ(TBlobFileOperationElement().objectName, S("Операция с поле(blob)/файл"));
  EXPECT_EQ(TBlobFileOperation(context).element.objectName, S("Операция с поле(blob)/Файл"));

  // A malformed flag or number: the designer keeps the default or reads 0,
  // the engine raises.
  for (const char* attribute : {"FixedPath=\"може би\"", "SourceType=\"\""}) {
    const QString element = S("<BlobFileOperation ObjectTypeIdx=\"13\" %1/>").arg(S(attribute));
    TBlobFileOperationElement read;
    ASSERT_TRUE(read.LoadFromXML(element)) << attribute;
    EXPECT_TRUE(read.fixedPath) << attribute;
    EXPECT_EQ(read.sourceType, 0) << attribute;
    TBlobFileOperation runRead(context);
    // The same text that the designer's element loads with a result of true makes the engine's
    // element raise, so the engine does not run with a guessed setting.
    EXPECT_THROW(runRead.LoadFromXML(element), EConvertError) << attribute;
  }
}

// The print's questions before a file is overwritten come up with No
// focused: Enter keeps the file.
TEST_F(BlobFileOperation, OverwriteQuestionsOfThePrintHaveNoFocused)
{
  const QString target = folder + S("/док.txt");
  WriteAll(target, "старо");
  // Both ways of asking are run against the same existing file: the print's ConfirmOverwrite
  // called directly, and the operation element with its warning switched on.
  const struct {
    const char* name;
    std::function<void()> ask;
    QString question;
  } cases[] = {
      {"ConfirmOverwrite", [&] { ConfirmOverwrite(target); }, S("Да се презапише ли ") + target},
      {"BlobOperation",
       [&] {
         TPrintContext context;
         context.master = &master;
         TBlobFileOperation op(context);
         op.LoadFromXML(operation(S("SourceLocation=\"Doc\" DestLocation=\"%1\" WarnOnExistingFile=\"True\"").arg(target)));
         op.Execute();
       },
       S("Файлът %1 вече съществува! Желаете ли да го препокриете?").arg(target)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier questions are dropped before each case, so exactly one may be recorded after it.
    ScriptedAnswers::clear();
    c.ask();
    const QList<ScriptedAnswers::AskedQuestion> asked = ScriptedAnswers::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, c.question);
    // The default button is the one that Enter presses, so it has to be No. The file check after
    // it confirms that the old content is still there.
    EXPECT_EQ(asked[0].defaultButton, mbNo);
    EXPECT_EQ(ReadAll(target), QByteArray("старо"));
  }
  // The recorded questions outlive the test, so they are cleared for whatever runs next.
  ScriptedAnswers::clear();
}

} // namespace BlobFileOperationTest
