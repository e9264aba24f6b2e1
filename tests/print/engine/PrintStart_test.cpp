/*
 * Runs whole prints through StartPrintRun, TPrintStart and GetPrintTextRun and compares what comes
 * out: text, RTF, XML and PDF files, document calls, previews and pages sent to a print sink. A
 * test builds an XML description whose root attributes choose the action, the path and the
 * options, runs it over a small master dataset and reads the result back. Dialogs are answered
 * from a queue filled before the run, and errors are read from QuietProcessingMessage. The
 * answers, the command runner, the print sink and TMPDIR are shared by the whole process, so a
 * test's settings must not outlive it.
 */
#include "../../core/TestLibBinding.h"

#include "ExportFuncU.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "GlobalVariablesU.h"
#include "LibreOfficeRead.h"
#include "MemDataSet.h"
#include "PrintEngineFixture.h"
#include "PrintOutput.h"
#include "PrintStart.h"
#include "QStringPrint.h"
#include "QorCommonU.h"
#include "QorPagePreview.h"
#include "QorXmlNode.h"
#include "RtfText.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace PrintStartTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Both values go in with one arg call, so a percent sign in the text is not taken for a
// placeholder. The text is not escaped: it has to be valid XML content already.
QString Box(const QString& text, const char* extra = "")
{
  return S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\" %1>%2</TextBox>").arg(S(extra), text);
}

// Header "Градове", Data "F.Town.F: F.Count.F", Footer "Край".
QString TownsDescription(const QString& rootAttributes)
{
  return S("<Print FontName=\"Times New Roman\" FontSize=\"10\" %1>%2</Print>")
      .arg(rootAttributes,
           Box(S("Градове"), "PrintKind=\"Header\"") + Box(S("F.Town.F: F.Count.F")) +
               Box(S("Край"), "PrintKind=\"Footer\""));
}

// A file that cannot be opened reads as "<missing>", so a comparison can tell it from an empty
// one.
QByteArray ReadAll(const QString& fileName)
{
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray Cp1251(const char* text)
{
  QStringEncoder encoder("windows-1251");
  // The encoder hands back a lazy object; the conversion to QByteArray on return does the encoding
  // while the encoder and the temporary string still live.
  return encoder.encode(S(text));
}

// Gives a test a master of two rows, Русе with 7 and Варна with 15, a fresh folder and an empty
// answer queue. The base fixture is set up first and torn down last, so what is done here can rely
// on it.
class PrintStart : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    master = PrintEngineFixture::MakeMaster({{S("Русе"), 7, 1}, {S("Варна"), 15, 2}});
    folder = TestSupport::newTempFolder(QStringLiteral("print-start"));
    ScriptedAnswers::clear();
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    ScriptedAnswers::clear();
    // A fallback installed by a test captures that test's locals by reference and must not outlive
    // it.
    SetCommonNomFallback({});
    TestLibBinding::TearDown();
  }
  bool run(const QString& description, const QString& addParams = QString())
  {
    return StartPrintRun(master.get(), &params, description, tables, addParams);
  }
  QString file(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }
  QString pathAttribute(const char* name) const { return S("Path=\"%1\" FixedPath=\"True\"").arg(file(name)); }

  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
  TNamedTables tables;
  QString folder;
};

TEST_F(PrintStart, ATextFileHoldsEveryLineInTheAskedEncoding)
{
  const QByteArray cyrillic = Cp1251("Градове\r\nРусе: 7\r\nВарна: 15\r\nКрай\r\n");
  struct Case {
    const char* options;
    QByteArray bytes;
  };
  // The progress option leaves the bytes alone, and DosFormat wins where Unicode is asked for too.
  // The Unicode file is the mark FF FE and then the string's own 16-bit units, two bytes each;
  // taking them straight from memory matches that mark on a little-endian machine.
  const Case cases[] = {
      {"", cyrillic},
      {"ShowInd=\"True\"", cyrillic},
      {"DosFormat=\"True\"", WindowsCyrillicToDosCyrillic(cyrillic)},
      {"DosFormat=\"True\" Unicode=\"True\"", WindowsCyrillicToDosCyrillic(cyrillic)},
      {"Unicode=\"True\"", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(
                                                        S("Градове\r\nРусе: 7\r\nВарна: 15\r\nКрай\r\n").utf16()),
                                                    2 * S("Градове\r\nРусе: 7\r\nВарна: 15\r\nКрай\r\n").size())},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a file of its own, out1.txt to out5.txt, so the count of five below, hidden
    // files included, also shows that nothing else was left.
    const QString name = folder + QStringLiteral("/out%1.txt").arg(++n);
    const QString description = TownsDescription(
        S("ActionType=\"2\" BlankSaveFileType=\"1\" MultiFile=\"False\" FixedPath=\"True\" Path=\"%1\" %2")
            .arg(name, S(c.options)));
    ASSERT_TRUE(run(description)) << c.options;
    EXPECT_EQ(ReadAll(name), c.bytes) << c.options;
  }
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 5) << "no temporary file is left";
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST(TextOutputBytes, ACharacterTheCodePageLacksBecomesAQuestionMarkNeverTheEndOfFileMark)
{
  const QStringList lines{S("┌──┐ №5 €"), S("│Юг│ 中")};
  const QByteArray windows = TextOutputBytes(lines, false, false);
  // The code page has № as B9 and € as 88 but no box-drawing or Chinese characters, so the first
  // line's four frame pieces become four question marks. The literal is split after B9 because a
  // hex escape would otherwise swallow the digit 5 that follows.
  EXPECT_EQ(windows, QByteArray("????") + " \xB9" "5 \x88\r\n" "?" + Cp1251("Юг") + "? ?\r\n");
  EXPECT_FALSE(windows.contains('\x1A'));
  const QByteArray dos = TextOutputBytes(lines, true, false);
  EXPECT_EQ(dos, WindowsCyrillicToDosCyrillic(windows));
  EXPECT_FALSE(dos.contains('\x1A'));
}

// The save dialogs' filters of the run's output files (the text output by
// its file type, the designer's "Запис в RTF", the PDF of a report): in
// Bulgarian, as the program's other save dialogs word them; the PDF's is
// the preview's own save dialog's, kept as that dialog words it.
struct OutputFilterCase {
  const char* name;
  int fileType;
  const char* filter;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const OutputFilterCase& c, std::ostream* out) { *out << c.name; }

class OutputFileFilters : public ::testing::TestWithParam<OutputFilterCase> {};

TEST_P(OutputFileFilters, EachFileTypeHasItsFilter)
{
  EXPECT_EQ(OutputFileFilter(GetParam().fileType), S(GetParam().filter));
}

// The two cases without a filter, bsfNone and the unlisted number 5, expect an empty text rather
// than an error.
INSTANTIATE_TEST_SUITE_P(Types, OutputFileFilters,
                         ::testing::Values(OutputFilterCase{"None", bsfNone, ""},
                                           OutputFilterCase{"Text", bsfText, "Текстов файл (*.txt)|*.txt"},
                                           OutputFilterCase{"Rtf", bsfRtf, "RTF файл (*.rtf)|*.rtf"},
                                           OutputFilterCase{"Pdf", bsfPdf, "PDF Files (*.pdf)|*.pdf"},
                                           OutputFilterCase{"Xml", bsfXml, "XML файл (*.xml)|*.xml"},
                                           OutputFilterCase{"Unknown", 5, ""}),
                         [](const ::testing::TestParamInfo<OutputFilterCase>& info) {
                           // GoogleTest builds the test's name from this, so it must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST_F(PrintStart, MultiFileWritesOneFileNamedFromEachRow)
{
  const QString description =
      TownsDescription(S("ActionType=\"2\" FixedPath=\"True\" Path=\"%1/g_F.Town.F.txt\"").arg(folder));
  // The description does not set MultiFile, and the run still writes a file per row: that is the
  // default which other tests turn off with MultiFile="False". The header is printed ahead of the
  // first row and so lands in its file.
  ASSERT_TRUE(run(description));
  EXPECT_EQ(ReadAll(folder + S("/g_Русе.txt")), Cp1251("Градове\r\nРусе: 7\r\n"));
  EXPECT_EQ(ReadAll(folder + S("/g_Варна.txt")), Cp1251("Варна: 15\r\n"))
      << "the footer follows the last row's output and reaches no file";

  // A value cannot lead the file out of its folder.
  auto odd = PrintEngineFixture::MakeMaster({{S("../../изход"), 1, 1}});
  ASSERT_TRUE(StartPrintRun(odd.get(), &params, description, tables, QString()));
  // The two slashes of the value become underscores, so "../../изход" turns into one plain file
  // name; it is the third file in the folder.
  EXPECT_TRUE(QFile::exists(folder + S("/g_.._.._изход.txt")));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
}

TEST_F(PrintStart, TheFileTypeComesFromTheExtensionOrTheChooser)
{
  // ".xml": the text parsed and written as a UTF-8 document.
  const QString xmlDescription =
      S("<Print ActionType=\"2\" MultiFile=\"False\" %1>%2</Print>")
          .arg(pathAttribute("r.xml"), Box(S("&lt;Градове&gt;"), "PrintKind=\"Header\"") +
                                           Box(S("&lt;Град Име=\"F.Town.F\"/&gt;")) +
                                           Box(S("&lt;/Градове&gt;"), "PrintKind=\"Footer\""));
  // The escaped tags turn into text when the description is read: the header box opens the root
  // element, the data box writes one child per row and the footer closes it, so the printed lines
  // together make one XML document.
  ASSERT_TRUE(run(xmlDescription));
  const QByteArray xml = ReadAll(file("r.xml"));
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.constData();
  const auto root = QorXmlNode::parse(xml);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->childElements().size(), 2);
  EXPECT_EQ(root->childElements().at(1)->attribute(S("Име")), S("Варна"));

  // ".rtf": the paragraphs as RTF.
  ASSERT_TRUE(run(TownsDescription(S("ActionType=\"2\" MultiFile=\"False\" %1").arg(pathAttribute("r.rtf")))));
  const QByteArray rtf = ReadAll(file("r.rtf"));
  QTextDocument rich;
  ASSERT_TRUE(RtfToDocument(rtf, rich)) << rtf.constData();
  EXPECT_EQ(rich.toPlainText(), S("Градове\nРусе: 7\nВарна: 15\nКрай")) << "no empty paragraph after the last";

  // No extension: the chooser decides; no choice ends the run with false.
  // (Without the common nomenclatures' module the program's own chooser asks.)
  SetLibraryFolder(TestSupport::newTempFolder(QStringLiteral("nolibs")));
  QStringList asked;
  int chosen = 0;
  TCommonNomFallback fallback;
  // Plays the user: while chosen is 0 it answers as a cancelled choice, otherwise it hands back
  // the number as the picked file type. The caption and the number of offered rows are noted for
  // the check.
  fallback.OneChoice = [&](int& id, const QString& caption, DataSet* dataSet) {
    asked << caption << QString::number(dataSet->recordCount());
    if (chosen == 0)
      return false;
    id = chosen;
    return true;
  };
  SetCommonNomFallback(fallback);
  const QString noExtension = TownsDescription(S("ActionType=\"2\" MultiFile=\"False\" %1").arg(pathAttribute("r")));
  EXPECT_FALSE(run(noExtension));
  EXPECT_EQ(asked, (QStringList{S("Избор на тип на файл за запис"), S("4")}));
  EXPECT_FALSE(QFile::exists(file("r")));
  chosen = 1;
  EXPECT_TRUE(run(noExtension));
  EXPECT_EQ(ReadAll(file("r")), Cp1251("Градове\r\nРусе: 7\r\nВарна: 15\r\nКрай\r\n"));
}

// A bold text box by a font code and an italic right-aligned one: the
// description's font, the styles, the alignment and the indents.
QString StyledDescription(const QString& rootAttributes)
{
  // A C.name=value.C code changes the style from that point of the text on. The codes, the blank
  // after the first one and the braces around the second leave no trace in the output, which is
  // "Удебелен ред обикновен" with only the first two words bold.
  return S("<Print FontName=\"Arial\" FontSize=\"12\" %1>%2</Print>")
      .arg(rootAttributes,
           Box(S("C.Bold=\"True\".C Удебелен ред {C.Bold=\"False\".C}обикновен"), "PrintKind=\"Header\"") +
               Box(S("Наклонен текст"), "PrintKind=\"Header\" Italic=\"True\" Align=\"Right\" FirstRowDisplaceX=\"5\""));
}

QString PdfText(const QString& fileName, int page);

// Splitting at white space lets texts be compared when another program wraps or spaces the lines
// in its own way.
QStringList Words(const QString& text)
{
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return text.split(blanks, Qt::SkipEmptyParts);
}

TEST_F(PrintStart, AnRtfFileKeepsTheFontsTheAlignmentAndTheIndentsOfTheText)
{
  ASSERT_TRUE(run(StyledDescription(S("ActionType=\"2\" MultiFile=\"False\" %1").arg(pathAttribute("s.rtf")))));
  const QByteArray rtf = ReadAll(file("s.rtf"));
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fcharset204 Arial;}")) << rtf.constData();
  // \b and \i as control words of their own (not the start of a longer word).
  const QString rtfText = QString::fromLatin1(rtf);
  EXPECT_TRUE(rtfText.contains(QRegularExpression(QStringLiteral("\\\\b(?![a-z])")))) << rtf.constData();
  EXPECT_TRUE(rtfText.contains(QRegularExpression(QStringLiteral("\\\\i(?![a-z])")))) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\qr")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("Sans Serif")) << rtf.constData();

  QTextDocument rich;
  ASSERT_TRUE(RtfToDocument(rtf, rich)) << rtf.constData();
  const QString plain = S("Удебелен ред обикновен\nНаклонен текст");
  EXPECT_EQ(rich.toPlainText(), plain) << "two paragraphs, none empty after them";
  ASSERT_EQ(rich.blockCount(), 2);
  // Every run's font and style, word by word.
  QStringList bold, italic, families;
  // A block is a paragraph and a fragment a stretch of one character format, so each word is
  // judged by the format it really carries. Collecting the bold and italic words apart also shows
  // where a style ends: "обикновен" must be in neither list.
  for (QTextBlock b = rich.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      for (const QString& word : Words(it.fragment().text())) {
        if (f.font().bold())
          bold << word;
        if (f.font().italic())
          italic << word;
        families << f.font().family();
        EXPECT_EQ(f.font().pointSize(), 12) << word.toStdString();
      }
    }
  EXPECT_EQ(bold, (QStringList{S("Удебелен"), S("ред")}));
  EXPECT_EQ(italic, (QStringList{S("Наклонен"), S("текст")}));
  families.removeDuplicates();
  EXPECT_EQ(families, QStringList{S("Arial")}) << "every word in the description's font";
  const QTextBlockFormat first = rich.begin().blockFormat();
  const QTextBlockFormat second = rich.begin().next().blockFormat();
  EXPECT_FALSE(first.alignment() & Qt::AlignRight);
  EXPECT_TRUE(second.alignment() & Qt::AlignRight);
  // BeginX 10 and EndX 190 as indents; the italic box's first line 5 further.
  EXPECT_DOUBLE_EQ(first.leftMargin(), 10);
  EXPECT_DOUBLE_EQ(first.textIndent(), 0);
  EXPECT_DOUBLE_EQ(first.rightMargin(), 190);
  EXPECT_DOUBLE_EQ(second.leftMargin(), 10);
  EXPECT_DOUBLE_EQ(second.textIndent(), 5);

  // The text of the same description, and its text file byte for byte.
  EXPECT_EQ(GetPrintTextRun(master.get(), &params, StyledDescription(QString()), tables, QString()),
            S("Удебелен ред обикновен\r\nНаклонен текст\r\n"));
  ASSERT_TRUE(run(StyledDescription(S("ActionType=\"2\" MultiFile=\"False\" %1").arg(pathAttribute("s.txt")))));
  EXPECT_EQ(ReadAll(file("s.txt")), Cp1251("Удебелен ред обикновен\r\nНаклонен текст\r\n"));

  // What a word processor reads from the file: the same words.
  EXPECT_EQ(Words(LibreOfficeRead::convertedText(file("s.rtf"), S("txt:Text (encoded):UTF8"), folder)), Words(plain));
  EXPECT_EQ(Words(PdfText(LibreOfficeRead::convert(file("s.rtf"), S("pdf"), folder), 1)), Words(plain));
}

TEST_F(PrintStart, ADeclinedQuestionOrOverwriteWritesNothing)
{
  QuietProcessing = false; // the questions take the scripted answers
  QFile::remove(file("q.txt"));
  const QString asking = TownsDescription(
      S("ActionType=\"2\" MultiFile=\"False\" QuestionMsg=\"True\" TextMsg=\"Запис за F.Town.F?\" %1")
          .arg(pathAttribute("q.txt")));
  ScriptedAnswers::push(mrNo);
  // A refusal is an ordinary end of the run, which is why the result is true though nothing is
  // written.
  ASSERT_TRUE(run(asking));
  EXPECT_FALSE(QFile::exists(file("q.txt")));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{S("Запис за Варна?")}) << "asked after the last row";

  QFile old(file("o.txt"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  const QString warning =
      TownsDescription(S("ActionType=\"2\" MultiFile=\"False\" ExistWarn=\"True\" %1").arg(pathAttribute("o.txt")));
  // ExistWarn asks before replacing: No keeps the old three bytes, Yes lets the same description
  // overwrite them.
  ScriptedAnswers::push(mrNo);
  ASSERT_TRUE(run(warning));
  EXPECT_EQ(ReadAll(file("o.txt")), QByteArray("old"));
  ScriptedAnswers::push(mrYes);
  ASSERT_TRUE(run(warning));
  EXPECT_EQ(ReadAll(file("o.txt")), Cp1251("Градове\r\nРусе: 7\r\nВарна: 15\r\nКрай\r\n"));
}

TEST_F(PrintStart, TheSaveDialogNamesTheFileUnlessThePathIsFixed)
{
  const QString description =
      TownsDescription(S("ActionType=\"2\" MultiFile=\"False\" Path=\"%1\"").arg(file("offered.txt")));
  // Without FixedPath the path is just the dialog's suggestion; the answer given here is the file
  // that gets written. The queue has to be filled before the run, since the run takes its answer
  // from there.
  ScriptedAnswers::pushText(file("chosen.txt"));
  ASSERT_TRUE(run(description));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{file("offered.txt")});
  EXPECT_TRUE(QFile::exists(file("chosen.txt")));
  EXPECT_FALSE(QFile::exists(file("offered.txt")));
  ScriptedAnswers::push(mrCancel);
  ASSERT_TRUE(run(description));
  EXPECT_FALSE(QFile::exists(file("offered.txt")));
}

TEST_F(PrintStart, AfterTheFileTheCommandStartsWithoutAShell)
{
  QStringList started;
  SetCommandRunner([&](const QString& program, const QStringList& arguments) {
    started << program << arguments;
    return 0;
  });
  // Once the XML is read, the command is viewer "F.Town.F; rm x" --file. The quotes make the
  // middle part one argument, and with no shell the semicolon is plain text. The field takes the
  // last row's town, so Варна is expected.
  const QString description = TownsDescription(
      S("ActionType=\"2\" MultiFile=\"False\" EnableCmd=\"True\" Command=\"viewer &quot;F.Town.F; rm x&quot; --file\" %1")
          .arg(pathAttribute("c.txt")));
  ASSERT_TRUE(run(description));
  SetCommandRunner(nullptr);
  EXPECT_EQ(started, (QStringList{S("viewer"), S("Варна; rm x"), S("--file")}));
  EXPECT_TRUE(QFile::exists(file("c.txt")));
}

// A command that is switched off is neither filled nor checked: a stored
// command the run would refuse does not stop the print.
TEST_F(PrintStart, ACommandSwitchedOffDoesNotStopTheRun)
{
  QStringList started;
  SetCommandRunner([&](const QString& program, const QStringList& arguments) {
    started << program << arguments;
    return 0;
  });
  // The program name itself would come from a field here, and BlankSaveFileType 3 makes the output
  // a PDF instead of a text file.
  const QString description = TownsDescription(
      S("ActionType=\"2\" MultiFile=\"False\" BlankSaveFileType=\"3\" EnableCmd=\"False\" "
        "Command=\"F.Town.F --file\" %1")
          .arg(pathAttribute("off.pdf")));
  QuietProcessingMessage.clear();
  const bool done = run(description);
  SetCommandRunner(nullptr);
  EXPECT_TRUE(done);
  EXPECT_TRUE(started.isEmpty());
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_TRUE(QFile::exists(file("off.pdf")));
}

// The stored command is split before the codes are filled: a value with
// quotes and blanks stays inside the one argument it was written into, after
// a text file as after a PDF.
TEST_F(PrintStart, AFieldValueStaysInsideItsOwnArgumentOfTheCommand)
{
  // Split after filling, this value would close the quotes early and add a further argument
  // starting with --print-all.
  const QString town = S("\"Агро\" ООД\" \"--print-all");
  auto master = PrintEngineFixture::MakeMaster({{town, 7, 1}});
  for (const char* kind : {"", "BlankSaveFileType=\"3\""}) {
    QList<QStringList> started;
    SetCommandRunner([&](const QString& program, const QStringList& arguments) {
      started << (QStringList{program} + arguments);
      return 0;
    });
    const QString description = TownsDescription(
        S("ActionType=\"2\" MultiFile=\"False\" %1 EnableCmd=\"True\" Command=\"viewer &quot;%2/F.Town.F.txt&quot;\" %3")
            .arg(S(kind), folder, pathAttribute(*kind ? "c.pdf" : "c.txt")));
    // The result is kept until the runner is removed, because ASSERT_TRUE leaves the test at once
    // on a failure while the runner still refers to the local list.
    const bool done = StartPrintRun(master.get(), &params, description, tables, QString());
    SetCommandRunner(nullptr);
    ASSERT_TRUE(done) << kind;
    ASSERT_EQ(started.size(), 1) << kind;
    // The argument ends in .txt in both rounds: it is text of the command and does not follow the
    // name of the file the run writes.
    EXPECT_EQ(started[0], (QStringList{S("viewer"), folder + S("/") + town + S(".txt")})) << kind;
  }
}

// A path used without the save dialog whose first segment comes from a value
// would let the value choose the folder: the run refuses it with a message
// and writes nothing, neither there nor, flattened, beside the program.
TEST_F(PrintStart, AFixedPathWhoseFolderWouldComeFromAValueIsRefused)
{
  params.addField(QStringLiteral("File"), FieldType::WideString, 200);
  params.open();
  params.append();
  // P.File.P in the path takes this value, so the whole path, folder included, would come from
  // data.
  params.field(0)->setAsString(folder + S("/elsewhere/x.txt"));
  params.post();
  // The target folder has to exist, or its absence alone could explain why nothing was written.
  QDir(folder).mkpath(S("elsewhere"));
  for (const char* kind : {"", "BlankSaveFileType=\"3\""}) {
    SCOPED_TRACE(kind);
    QuietProcessingMessage.clear();
    run(TownsDescription(S("ActionType=\"2\" MultiFile=\"False\" %1 Path=\"P.File.P\" FixedPath=\"True\"").arg(S(kind))));
    EXPECT_TRUE(QuietProcessingMessage.contains(S("съдържа път и не може да бъде име на файл!")))
        << QuietProcessingMessage.toStdString();
    EXPECT_TRUE(QDir(folder + S("/elsewhere")).isEmpty());
    EXPECT_TRUE(QDir::current().entryList({S("*elsewhere*")}).isEmpty());
  }
}

// Values filled into any segment of an output path stay one plain name each:
// a MultiFile run over towns that would climb, start at the root or add a
// level writes every file inside the folder its Path names, for text, RTF,
// XML and per-row PDF files alike.
TEST_F(PrintStart, FieldValuesInAnyPathSegmentStayInsideTheNamedFolder)
{
  // The values cover climbing, a bare parent or current folder, a root path, a backslash and no
  // text at all; the last one still has to give a usable name.
  const QStringList towns = {S("../../escaped"), S(".."), S("/abs/x"), S("a\\b"), S("."), QString()};
  std::vector<std::tuple<QString, int, double>> rows;
  for (const QString& town : towns)
    rows.emplace_back(town, 1, 1);
  auto master = PrintEngineFixture::MakeMaster(rows);
  for (const char* extension : {"txt", "rtf", "xml", "pdf"}) {
    const QString root = TestSupport::newTempFolder(QStringLiteral("path-segments"));
    // This folder lies two levels below root, so "../../escaped" taken literally would end in
    // root/escaped, inside the tree that is searched and checked below.
    const QString out = root + S("/a/out");
    const QString xmlText = S(extension) == S("xml") ? S("&lt;r&gt;F.Count.F&lt;/r&gt;") : S("F.Count.F");
    const QString description =
        S("<Print FontName=\"Times New Roman\" FontSize=\"10\" ActionType=\"2\" MultiFile=\"True\" "
          "FixedPath=\"True\" Path=\"%1/F.Town.F/F.Town.F.%2\">%3</Print>")
            .arg(out, S(extension), Box(xmlText));
    ASSERT_TRUE(StartPrintRun(master.get(), &params, description, tables, QString())) << extension;
    QStringList written;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      written << it.next();
    // One file for each of the six towns, so no two of them, not even "..", "." and the empty one,
    // may be turned into the same name.
    EXPECT_EQ(written.size(), towns.size()) << extension << ": " << written.join(S(", ")).toStdString();
    for (const QString& name : written)
      EXPECT_TRUE(name.startsWith(out + S("/"))) << extension << ": " << name.toStdString();
    // Each file sits one level below the folder, in the folder its town names.
    for (const QString& name : written)
      EXPECT_EQ(name.mid(out.size() + 1).count(QLatin1Char('/')), 1) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + S("/escaped")));
    // Slashes become underscores and dots stay: "../../escaped" gives ".._.._escaped" for the
    // folder and for the file alike.
    EXPECT_TRUE(QFileInfo::exists(out + S("/.._.._escaped/.._.._escaped.%1").arg(S(extension))));
    EXPECT_TRUE(QFileInfo::exists(out + S("/_abs_x/_abs_x.%1").arg(S(extension))));
  }
}

TEST_F(PrintStart, GetPrintTextReturnsTheTextAndRunsNoAction)
{
  const QString description = TownsDescription(S("ActionType=\"6\""));
  EXPECT_EQ(GetPrintTextRun(master.get(), &params, description, tables, QString()),
            S("Градове\r\nРусе: 7\r\nВарна: 15\r\nКрай\r\n"));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << "no host action ran: " << QuietProcessingMessage.toStdString();
  EXPECT_EQ(GetPrintTextRun(master.get(), &params, S("не е XML"), tables, QString()), QString());
}

TEST_F(PrintStart, DocumentsGetOneTextOrOneTextPerRow)
{
  hold(QStringLiteral("Pemrak"));
  clearCalls(QStringLiteral("Pemrak"));
  // ActMulti="False" collects the rows into one call, while the second run, without it, makes one
  // call per row. As with files, the header then goes with the first row and the footer with none.
  // The document text gets one more line end after its last line.
  ASSERT_TRUE(run(TownsDescription(S("ActionType=\"4\" ActMulti=\"False\" DocKind=\"5\" DocInitKind=\"2\""))));
  EXPECT_EQ(calls(QStringLiteral("Pemrak")),
            QStringList{S("SetDocumentByOutData 1 5 3 1|Бланка|false|Градове\r\nРусе: 7\r\nВарна: 15\r\nКрай\r\n\r\n")});
  clearCalls(QStringLiteral("Pemrak"));
  ASSERT_TRUE(run(TownsDescription(S("ActionType=\"7\" DocInitKind=\"0\" CreatorName=\"От F.Town.F\""))));
  EXPECT_EQ(calls(QStringLiteral("Pemrak")),
            (QStringList{S("SetDocumentsByOutData 1 nil|От Русе|Градове\r\nРусе: 7\r\n\r\n"),
                         S("SetDocumentsByOutData 1 nil|От Варна|Варна: 15\r\n\r\n")}));
}

TEST_F(PrintStart, FailuresNeverLeaveTheRunAndGiveFalse)
{
  EXPECT_FALSE(run(S("<Print ActionType=\"2\"")));
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Възникнала е грешка при визуализация на бланка!")))
      << QuietProcessingMessage.toStdString();
  QuietProcessingMessage.clear();
  // With the progress window the report shows its own error and the run counts as done.
  EXPECT_TRUE(run(S("<Print ShowInd=\"True\"><TransposeRow ObjectTypeIdx=\"14\"/></Print>")));
  EXPECT_TRUE(
      QuietProcessingMessage.contains(S("Възникнала е грешка при визуализация на бланка! Липсва задължителен атрибут")))
      << QuietProcessingMessage.toStdString();
  QuietProcessingMessage.clear();
  // Action type 9 and a foreign root element give false without a message, unlike the broken XML
  // above.
  EXPECT_FALSE(run(TownsDescription(S("ActionType=\"9\""))));
  EXPECT_FALSE(run(S("<Other/>")));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();

  // Run parameters that are not XML are reported and the run goes on.
  ASSERT_TRUE(run(TownsDescription(S("ActionType=\"2\" MultiFile=\"False\" %1").arg(pathAttribute("p.txt"))),
                  S("<BlankAddParams")));
  // Here the description is sound and only the extra parameters are cut off, so the file is still
  // written after the message.
  EXPECT_TRUE(
      QuietProcessingMessage.contains(S("Възникнала е грешка при зареждане на допълнителни параметри към бланката")))
      << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QFile::exists(file("p.txt")));
}

// --- reports

class RecordingSink : public QorPrintSink {
public:
  bool printPages(QWidget*, const QorPageDocument& document) override
  {
    printed << document.pageCount();
    return true;
  }
  QList<int> printed;
};

// Reads one page, counted from 1, with the pdftotext program, which has to be installed; the last
// argument sends the text to standard output. If the program fails to start or takes longer than
// 30 seconds, the text comes back empty or short, so the caller's check fails instead of the test
// waiting forever.
QString PdfText(const QString& fileName, int page)
{
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), fileName, QStringLiteral("-")});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Adds what the page tests need to the text fixture: 170 rows, which fill three pages, and a sink
// in place of the printer. The sink in use before is put back in TearDown, before the fixture and
// its recording sink go away.
class PrintStartReport : public PrintStart {
protected:
  void SetUp() override
  {
    PrintStart::SetUp();
    std::vector<std::tuple<QString, int, double>> rows;
    for (int i = 1; i <= 170; ++i)
      rows.emplace_back(S("Ред"), i, 0);
    long_ = PrintEngineFixture::MakeMaster(rows);
    previousSink_ = SetQorPrintSink(&sink);
  }
  void TearDown() override
  {
    SetQorPrintSink(previousSink_);
    PrintStart::TearDown();
  }
  // A report of three pages with the page footer "лист V.CurrPage.V от V.PageCount.V".
  QString ThreePages(const QString& rootAttributes) const
  {
    // Three pages come only with the 170 rows of long_; with the two-row master the same
    // description makes one. Naming V.PageCount is what makes the run need the page count.
    return S("<Print FontName=\"Times New Roman\" FontSize=\"10\" PageFooterHeight=\"10\" %1>%2</Print>")
        .arg(rootAttributes,
             Box(S("F.Town.F F.Count.F")) + Box(S("лист V.CurrPage.V от V.PageCount.V"), "PrintKind=\"PageFooter\""));
  }
  std::unique_ptr<MemDataSet> long_;
  RecordingSink sink;
  QorPrintSink* previousSink_ = nullptr;
};

TEST_F(PrintStartReport, APageCountReportIsMadeTwiceAndKnowsItsLastPage)
{
  const QString description =
      ThreePages(S("ActionType=\"2\" BlankSaveFileType=\"3\" MultiFile=\"False\" %1").arg(pathAttribute("r.pdf")));
  // The total is not known while the first pass draws, so that pass counts and the second draws
  // with the number; afterwards pages holds only the last pass, three pages and not six.
  TPrintStart start(long_.get(), &params, tables, description, QString());
  EXPECT_TRUE(start.NeedsPageCount());
  ASSERT_TRUE(start.Execute(0));
  ASSERT_EQ(start.pages.pageCount(), 3);
  EXPECT_EQ(start.pageCount, 3);
  EXPECT_TRUE(PdfText(file("r.pdf"), 3).contains(S("лист 3 от 3"))) << PdfText(file("r.pdf"), 3).toStdString();
  EXPECT_TRUE(PdfText(file("r.pdf"), 1).contains(S("лист 1 от 3")));
  // The count is asked for in any letter case.
  EXPECT_TRUE(TPrintStart(nullptr, nullptr, tables, TownsDescription(S("X=\"v.pagecount\"")), QString()).NeedsPageCount());
  // No data is needed for this question: the answer comes from the description, and null datasets
  // will do.
  EXPECT_FALSE(TPrintStart(nullptr, nullptr, tables, TownsDescription(QString()), QString()).NeedsPageCount());
}

TEST_F(PrintStartReport, APdfPerMasterRowAndNothingWhenTheQuestionIsDeclined)
{
  auto three = PrintEngineFixture::MakeMaster({{S("Русе"), 7, 1}, {S("Варна"), 15, 2}, {S("Бургас"), 3, 3}});
  const QString description =
      TownsDescription(S("ActionType=\"2\" FixedPath=\"True\" Path=\"%1/F.Town.F.pdf\"").arg(folder));
  ASSERT_TRUE(StartPrintRun(three.get(), &params, description, tables, QString()));
  for (const char* town : {"Русе", "Варна", "Бургас"}) {
    const QString text = PdfText(folder + QLatin1Char('/') + S(town) + S(".pdf"), 1);
    EXPECT_TRUE(text.contains(S("%1: ").arg(S(town)))) << town << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral(": ")), 1) << "one row per file: " << text.toStdString();
  }
  // The run moves the dataset it was given, so the caller finds it on the third and last row
  // afterwards.
  EXPECT_EQ(three->recNo(), 3) << "the caller's master is walked, not copied into";

  QuietProcessing = false; // the questions take the scripted answers
  const QString asking = TownsDescription(
      S("ActionType=\"2\" MultiFile=\"False\" QuestionMsg=\"True\" TextMsg=\"Запис?\" SaveMsg=\"True\" %1")
          .arg(pathAttribute("q.pdf")));
  ScriptedAnswers::push(mrNo);
  ASSERT_TRUE(run(asking));
  EXPECT_FALSE(QFile::exists(file("q.pdf")));
  // Two answers for one run: Yes to the question and OK to the success message that SaveMsg adds.
  // The declined run before shows no such message, which is why the list below has three entries.
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrOk);
  ASSERT_TRUE(run(asking));
  EXPECT_TRUE(QFile::exists(file("q.pdf")));
  EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{S("Запис?"), S("Запис?"), S("Файлът е записан успешно")}));
}

TEST_F(PrintStartReport, DirectPrintHandsThePagesToTheSinkWithoutAWindow)
{
  // A window shown by mistake is recorded and closed, so the test ends.
  QStringList shown;
  // The timer can fire only inside an event loop, which is just what a window waiting for the user
  // would run.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) {
        shown << w->objectName();
        w->close();
      }
    }
  });
  watch.start(50);
  ASSERT_TRUE(run(ThreePages(S("DirectPrint=\"True\""))));
  EXPECT_EQ(sink.printed, QList<int>{1}) << "two rows make one page";
  sink.printed.clear();
  ASSERT_TRUE(StartPrintRun(long_.get(), &params, ThreePages(S("DirectPrintNoDialog=\"True\"")), tables, QString()));
  EXPECT_EQ(sink.printed, QList<int>{3});
  EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(',')).toStdString();
}

TEST_F(PrintStartReport, AModelessPreviewHoldsTheRunUntilItCloses)
{
  QStringList seen;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* preview = qobject_cast<TQorPagePreview*>(w);
      // Only a modeless preview is noted and closed, so the check covers the kind of window as
      // well.
      if (preview && preview->isVisible() && !preview->isModal()) {
        seen << preview->windowTitle() << QString::number(preview->pageCount());
        preview->close();
      }
    }
  });
  closer.start(20);
  ASSERT_TRUE(run(TownsDescription(S("NotModal=\"True\"")), S("<BlankAddParams BlankName=\"Градове\"/>")));
  // Closing depends on a timer, so had the run returned at once, the preview would not have been
  // seen yet and the list would be empty.
  EXPECT_EQ(seen, (QStringList{S("Печат на бланка \"Градове\""), S("1")})) << "shown once, the run waited";
}

// The temporary folder of the run (TMPDIR) points at a folder of the test's own.
class OwnTempFolder {
public:
  OwnTempFolder() : folder(TestSupport::newTempFolder(QStringLiteral("run-temp"))), previous_(qgetenv("TMPDIR"))
  {
    qputenv("TMPDIR", QFile::encodeName(folder));
  }
  ~OwnTempFolder() { qputenv("TMPDIR", previous_); }
  // The files in the folder: those with a name, and those the process holds
  // open there without one (where the system makes unnamed temporary files).
  QStringList pageFiles() const
  {
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Each entry here is a link to what a descriptor has open. A file without a name shows as a
    // dangling link whose target still starts with its folder, and QDir::System is needed for
    // dangling links to be listed.
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
      const QString target = QFile::symLinkTarget(fd.absoluteFilePath());
      if (target.startsWith(folder + QLatin1Char('/')))
        files << target;
    }
    // Two descriptors of one file give the same target and must count as one file.
    files.removeDuplicates();
    return files;
  }
  const QString folder;

private:
  QByteArray previous_;
};

TEST_F(PrintStartReport, PagesKeptInAFileGiveTheSamePdfAndPreviewAndNoFileIsLeft)
{
  OwnTempFolder temp;
  // Without this the empty folder seen later could just mean that the program keeps its temporary
  // files elsewhere.
  ASSERT_EQ(GetWinTempDir(), temp.folder + QLatin1Char('/'));
  const auto flag = [](bool inFile) { return inFile ? S("UseFileStream=\"True\"") : S("UseFileStream=\"False\""); };
  // The PDF: two passes (the page count), the final one's pages read from the file.
  for (const bool inFile : {false, true}) {
    const char* name = inFile ? "f.pdf" : "m.pdf";
    // This object lives for one round, so its pages and their file are released at the closing
    // brace and the folder can be checked right after the loop.
    TPrintStart start(long_.get(), &params, tables,
                      ThreePages(S("ActionType=\"2\" BlankSaveFileType=\"3\" MultiFile=\"False\" %1 %2")
                                     .arg(flag(inFile), pathAttribute(name))),
                      QString());
    ASSERT_TRUE(start.Execute(0));
    ASSERT_EQ(start.pages.pageCount(), 3);
    EXPECT_EQ(bool(start.pages.file), inFile);
    // With a file, just one of the three pages stays in memory, while pageCount() still tells
    // three.
    EXPECT_EQ(start.pages.pages.size(), inFile ? 1 : 3) << "the finished pages are not in memory";
    EXPECT_EQ(temp.pageFiles().size(), inFile ? 1 : 0) << "the final pass's file, while the run holds its pages";
  }
  EXPECT_TRUE(temp.pageFiles().isEmpty()) << temp.pageFiles().join(QLatin1Char(',')).toStdString();
  for (int page = 1; page <= 3; ++page) {
    const QString text = PdfText(file("f.pdf"), page);
    EXPECT_EQ(text, PdfText(file("m.pdf"), page)) << page;
    EXPECT_TRUE(text.contains(S("лист %1 от 3").arg(page))) << text.toStdString();
  }

  // The preview: its pages drawn as without the file.
  QList<QImage> shown;
  QList<int> filesWhileShown;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* preview = qobject_cast<TQorPagePreview*>(w);
      if (!preview || !preview->isVisible())
        continue;
      // Each page is drawn on screen and kept as an image; the file count is taken before closing,
      // when the preview still needs its pages.
      for (int page = 1; page <= preview->pageCount(); ++page) {
        preview->goToPage(page);
        shown << preview->findChild<QWidget*>(QStringLiteral("PreviewPage"))->grab().toImage();
      }
      filesWhileShown << int(temp.pageFiles().size());
      preview->close();
    }
  });
  closer.start(20);
  ASSERT_TRUE(StartPrintRun(long_.get(), &params, ThreePages(S("NotModal=\"True\" %1").arg(flag(false))), tables,
                            QString()));
  ASSERT_TRUE(StartPrintRun(long_.get(), &params, ThreePages(S("NotModal=\"True\" %1").arg(flag(true))), tables,
                            QString()));
  closer.stop();
  // Images 0 to 2 come from the run in memory and 3 to 5 from the run with the file, so page 1 is
  // compared as image 3 with image 0.
  ASSERT_EQ(shown.size(), 6);
  for (int page = 0; page < 3; ++page)
    EXPECT_EQ(shown.at(page + 3), shown.at(page)) << "page " << page + 1;
  // Pages that all looked alike would make the comparison above worthless.
  EXPECT_NE(shown.at(0), shown.at(2));
  EXPECT_EQ(filesWhileShown, (QList<int>{0, 1}));
  // A deferred deletion waits for an event loop, and none is running here, so it is carried out by
  // hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed preview goes
  EXPECT_TRUE(temp.pageFiles().isEmpty()) << temp.pageFiles().join(QLatin1Char(',')).toStdString();

  // An error in the last page, after two pages went to the file.
  const QString failing =
      S("<Print FontName=\"Times New Roman\" FontSize=\"10\" UseFileStream=\"True\">%1</Print>")
          .arg(Box(S("F.Town.F F.Count.F")) + Box(S("C.FontSize=\"много\".C край"), "PrintKind=\"Footer\""));
  {
    TPrintStart start(long_.get(), &params, tables, failing, QString());
    // "много" is no font size, and as the footer comes after the last row, the error strikes when
    // the earlier pages are finished. Execute lets the exception out, while StartPrintRun catches
    // failures and gives a result.
    EXPECT_THROW(start.Execute(0), std::exception);
    // The object is still alive here, so its destructor cannot be what removed the file.
    EXPECT_TRUE(temp.pageFiles().isEmpty())
        << "removed with the failed pass: " << temp.pageFiles().join(QLatin1Char(',')).toStdString();
  }
}

TEST_F(PrintStartReport, TheDesignerSavesTheReportAsPdfOrRtf)
{
  const QString description = ThreePages(QString());
  {
    TPrintStart start(long_.get(), &params, tables, description, QString());
    ScriptedAnswers::pushText(file("d.rtf"));
    ASSERT_TRUE(start.SaveToRtf());
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{S("Untitled.rtf")});
    const QByteArray rtf = ReadAll(file("d.rtf"));
    EXPECT_EQ(rtf.count("\\page"), 2) << "between three pages";
    QTextDocument rich;
    ASSERT_TRUE(RtfToDocument(rtf, rich));
    EXPECT_TRUE(rich.toPlainText().startsWith(S("Ред 1\nРед 2\n")));
    EXPECT_TRUE(rich.toPlainText().endsWith(S("лист 3 от 3"))) << "two passes give the page count";
  }
  {
    TPrintStart start(long_.get(), &params, tables, description, QString());
    ScriptedAnswers::push(mrCancel);
    // Unlike a cancelled dialog in StartPrintRun, this gives false; the same object can then be
    // asked to save again.
    EXPECT_FALSE(start.SaveToPdf());
    ScriptedAnswers::pushText(file("d.pdf"));
    ASSERT_TRUE(start.SaveToPdf());
    EXPECT_TRUE(PdfText(file("d.pdf"), 3).contains(S("лист 3 от 0"))) << "one pass: the page count is 0";
  }
}

} // namespace PrintStartTest
