/*
 * Drives the TRE editor window through saving, searching, formatting, DOS printing and page
 * printing, and checks the files, widgets and commands that come out. The fixture replaces the
 * file chooser and the command runner with lambdas that log the call and answer from chosenName,
 * chosenFilter and result, so a test sets those fields before it calls the editor. Questions take
 * answers queued in ScriptedAnswers in the same way. The hooks and flags are global, so SetUp puts
 * them into a known state and TearDown takes them back.
 */
#include "DosView.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "ObjRefU.h"
#include "QorPagePreview.h"
#include "ReportCallContext.h"
#include "ReportPageSetup.h"
#include "ReportTextHelpers.h"
#include "RtfText.h"
#include "TestSupport.h"
#include "TextEditorU.h"
#include "VaziruvLibraryExports.h"
#include "print/PdfProbe.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QLabel>
#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace TextEditorTest {

class ReportTextEditor : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder_ = TestSupport::newTempFolder(QStringLiteral("editor"));
    // While this is on, a failure message lands in QuietProcessingMessage, where the DOS print
    // test reads it. Tests that need a question answered turn it off and push an answer.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    ScriptedAnswers::clear();
    SetTextEditorFileChooser([this](QWidget*, bool save, const QStringList& filters, int* index, const QString&) {
      asked << (save ? QStringLiteral("save") : QStringLiteral("open"));
      lastFilters = filters;
      *index = chosenFilter;
      return chosenName;
    });
    // Program and arguments become one string, so a DOS print is logged as "lp " plus the path.
    // The returned value is the command's outcome: 0 passes, -1 counts as a command that could not
    // start.
    SetCommandRunner([this](const QString& program, const QStringList& args) {
      runs << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
      return result;
    });
    SetDosPrintCommandSetting(QString());
  }
  void TearDown() override
  {
    // Both lambdas hold the fixture's this pointer, so they have to be gone before the fixture is
    // destroyed.
    SetTextEditorFileChooser({});
    SetCommandRunner({});
    ScriptedAnswers::clear();
    CallContext().DosPrint = false;
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // Gives an empty array when the file can't be opened, so a file that was not written shows up as
  // a mismatch with the expected bytes.
  static QByteArray read(const QString& path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString folder_;
  QStringList asked, lastFilters, runs;
  int chosenFilter = 0;
  QString chosenName;
  int result = 0;
};

TEST_F(ReportTextEditor, SavingWithTheTextFilterWritesPlainTextAndTheEditorIsRichAgain)
{
  TRE re;
  re.SetPlainText(true);
  re.Editor->setHtml(QStringLiteral("<b>Справка</b> за месец"));
  chosenName = folder_ + QStringLiteral("/out.txt");
  chosenFilter = 1; // "Text Files"
  ASSERT_TRUE(re.FileSaveAs());
  // One byte per Cyrillic letter (Windows-1251), the bold markup gone, and CR LF after the last
  // line although the html had no line break.
  EXPECT_EQ(read(chosenName), QByteArray("\xd1\xef\xf0\xe0\xe2\xea\xe0 \xe7\xe0 \xec\xe5\xf1\xe5\xf6\r\n"));
  // Plain text was switched on at the top of the test; the save as text leaves it off.
  EXPECT_FALSE(re.plainText());
  EXPECT_EQ(re.fileName(), chosenName);
  EXPECT_EQ(re.windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("out.txt"));
  EXPECT_TRUE(re.StatusModified->text().isEmpty());

  // The first filter writes RTF, read back with its bold run.
  chosenName = folder_ + QStringLiteral("/out.rtf");
  chosenFilter = 0;
  ASSERT_TRUE(re.FileSaveAs());
  const QByteArray rtf = read(chosenName);
  EXPECT_TRUE(LooksLikeRtf(rtf));
  TRE back;
  ASSERT_TRUE(back.LoadFile(chosenName));
  EXPECT_EQ(back.Editor->toPlainText(), QStringLiteral("Справка за месец"));
}

TEST_F(ReportTextEditor, SaveOnUntitledAsksForANameAndOverwriteNeedsYes)
{
  QuietProcessing = false; // the questions take the scripted answers
  TRE re;
  re.SetLines({QStringLiteral("ред")});
  EXPECT_EQ(re.fileName(), QStringLiteral("Untitled"));
  chosenName = folder_ + QStringLiteral("/exists.txt");
  QFile f(chosenName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("old");
  f.close();
  // The answer is queued first because the question comes up inside FileSave. No makes the save
  // return false and keeps the old bytes, and the chooser is not opened a second time.
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(re.FileSave());
  EXPECT_EQ(asked, QStringList{QStringLiteral("save")});
  EXPECT_EQ(read(chosenName), QByteArray("old"));
  ScriptedAnswers::push(mrYes);
  chosenFilter = 1;
  EXPECT_TRUE(re.FileSave());
  EXPECT_EQ(read(chosenName), QByteArray("\xf0\xe5\xe4\r\n"));
}

// "Запис като" of a new text (or of a name without its folder) starts in the
// export folder with the name proposed, not in the folder the program was
// started in.
TEST_F(ReportTextEditor, SaveAsStartsInTheExportFolder)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QString exports = QDir(TestSupport::newTempFolder(QStringLiteral("exports"))).absolutePath();
  SetExportFolder(exports);
  // Without the fixture's lambda the editor opens a real QFileDialog, whose start folder and
  // proposed name can be read.
  SetTextEditorFileChooser({});
  for (const QString& name : {QStringLiteral("Untitled"), QStringLiteral("справка.txt")}) {
    TRE re;
    re.SetLines({QStringLiteral("ред")});
    re.SetFileName(name);
    QString started, proposed;
    // Registered before FileSave, which blocks while the dialog is open. Rejecting the dialog ends
    // the wait and makes FileSave return false. A failed ASSERT in here leaves the lambda, not the
    // test.
    ModalDriver::onNextModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
      started = dialog->directory().absolutePath();
      proposed = dialog->selectedFiles().value(0);
      dialog->reject();
    });
    EXPECT_FALSE(re.FileSave()) << "a name without its folder is asked for";
    EXPECT_EQ(started, exports) << name.toStdString();
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), exports);
    // The suffix is left out of the comparison, so the dialog may propose another one for the
    // chosen filter.
    EXPECT_EQ(QFileInfo(proposed).completeBaseName(), QFileInfo(name).completeBaseName());
  }
  // The export folder is global too, and TearDown does not touch it.
  SetExportFolder(QString());
}

TEST_F(ReportTextEditor, EditCommandsFollowTheEditorsState)
{
  TRE re;
  re.SetLines({QStringLiteral("текст")});
  EXPECT_FALSE(re.EditCopyAction->isEnabled());
  // Text put in by SetLines leaves no undo step, so undo can't empty the editor of what the caller
  // supplied.
  EXPECT_FALSE(re.EditUndoAction->isEnabled());
  re.Editor->selectAll();
  EXPECT_TRUE(re.EditCopyAction->isEnabled());
  EXPECT_TRUE(re.EditCutAction->isEnabled());
  re.EditCopyAction->trigger();
  // Checked after the copy, since before it the clipboard may hold anything.
  EXPECT_TRUE(re.EditPasteAction->isEnabled());
  re.EditCutAction->trigger();
  EXPECT_TRUE(re.Editor->toPlainText().isEmpty());
  EXPECT_TRUE(re.EditUndoAction->isEnabled());
  re.EditUndoAction->trigger();
  EXPECT_EQ(re.Editor->toPlainText(), QStringLiteral("текст"));
}

// The suffix is taken from the name in upper case: report.txt gives "*.TXT". The file need not
// exist.
TEST_F(ReportTextEditor, FileNameSetsTheFirstFilterEntry)
{
  TRE re;
  re.SetFileName(QStringLiteral("/x/report.txt"));
  EXPECT_EQ(re.openFilters().first(), QStringLiteral("Files (*.TXT)"));
  EXPECT_EQ(re.saveFilters().first(), QStringLiteral("Files (*.TXT)"));
  EXPECT_EQ(re.saveFilters().size(), 4);
}

TEST_F(ReportTextEditor, FindIsCaseSensitiveForwardWithoutWrap)
{
  TRE re;
  re.SetLines({QStringLiteral("Отчет и отчет"), QStringLiteral("отчет")});
  EXPECT_TRUE(re.FindNext(QStringLiteral("отчет")));
  // The capital О at 0 does not match, so the first hit is the second word at 8. The first line is
  // 13 characters long and its break takes position 13, so the next line's word starts at 14.
  EXPECT_EQ(re.Editor->textCursor().selectionStart(), 8);
  EXPECT_TRUE(re.FindNext(QStringLiteral("отчет")));
  EXPECT_EQ(re.Editor->textCursor().selectionStart(), 14);
  EXPECT_FALSE(re.FindNext(QStringLiteral("отчет")));
  // A failed search keeps the last hit selected.
  EXPECT_EQ(re.Editor->textCursor().selectionStart(), 14);
  re.SetLines({QStringLiteral("Отчет")});
  EXPECT_FALSE(re.FindNext(QStringLiteral("отчет")));
}

TEST_F(ReportTextEditor, WordWrapStartsOffAndSwitchesTheAlignmentButtons)
{
  TRE re;
  EXPECT_FALSE(re.Wordrap->isChecked());
  EXPECT_EQ(re.Editor->lineWrapMode(), QTextEdit::NoWrap);
  EXPECT_FALSE(re.LeftAlign->isEnabled());
  re.show();
  re.activateWindow();
  // The key press reaches the shortcut once the window is active, so the test waits for that
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&re));
  QTest::keyClick(re.Editor, Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(re.Wordrap->isChecked());
  EXPECT_EQ(re.Editor->lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_TRUE(re.CenterAlign->isEnabled());
  re.ToggleWordWrap();
  EXPECT_FALSE(re.CenterAlign->isEnabled());
  // family() returns the requested name, so this holds on a machine that substitutes another font.
  EXPECT_EQ(re.Editor->document()->defaultFont().family(), QStringLiteral("Courier New"));
}

TEST_F(ReportTextEditor, StatusShowsPositionAndModified)
{
  TRE re;
  re.SetLines({QStringLiteral("ab"), QStringLiteral("cde")});
  QTextCursor c = re.Editor->textCursor();
  c.setPosition(5);
  re.Editor->setTextCursor(c);
  EXPECT_EQ(re.StatusPos->text(), QStringLiteral("Линия:   2   Колона:   3"));
  EXPECT_TRUE(re.StatusModified->text().isEmpty());
  re.Editor->insertPlainText(QStringLiteral("x"));
  EXPECT_EQ(re.StatusModified->text(), QStringLiteral("Модифициран"));
  // Showing: what the caller put in is no change; a change after it is.
  re.show();
  EXPECT_TRUE(re.StatusModified->text().isEmpty());
  re.Editor->insertPlainText(QStringLiteral("y"));
  // Closing asks first; Cancel keeps the window.
  QuietProcessing = false;
  // The y typed after showing is the unsaved change here. The two answers are pushed one at a
  // time, each just before the close that uses it.
  ScriptedAnswers::push(mrCancel);
  EXPECT_FALSE(re.close());
  ScriptedAnswers::push(mrNo);
  EXPECT_TRUE(re.close());
}

TEST_F(ReportTextEditor, DosPrintInsteadOfTheWindow)
{
  CallContext().DosPrint = true;
  TRE re;
  re.SetLines({QStringLiteral("Ред за печат")});
  re.ShowModal(); // returns at once: no window
  // The text goes to this file first and its path is the command's argument.
  const QString dos = DosPrintFolder() + QStringLiteral("/dos.txt");
  EXPECT_EQ(runs, QStringList{QStringLiteral("lp ") + dos});
  EXPECT_EQ(read(dos), WinToDosLetters(QStringLiteral("Ред за печат\r\n")));
  EXPECT_FALSE(re.isVisible());

  // A command that fails: the message, then the window.
  result = -1;
  // A zero timer fires once ShowModal runs its event loop, so it must be set before the call;
  // without it the window would stay open and the test would hang. The first ShowModal needs none,
  // as it never gets that far.
  QTimer::singleShot(0, &re, [&re] { re.reject(); });
  re.ShowModal();
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Командата за печат в DOS режим \"lp\" не може да бъде стартирана!")));
  // The second entry shows that the command was tried again before the window came up.
  EXPECT_EQ(runs.size(), 2);
}

TEST_F(ReportTextEditor, ShowRedactorWithDosPrintShowsNoWindow)
{
  CallContext().DosPrint = true;
  QStringList lines{QStringLiteral("Справка"), QStringLiteral("|AB  |  7|")};
  const QStringList options{QStringLiteral("fontsize=10"), QStringLiteral("filename=spr.txt")};
  ShowRedactor(&lines, &options);
  // The filename option does not change the name of the file printed: it is still dos.txt.
  const QString dos = DosPrintFolder() + QStringLiteral("/dos.txt");
  EXPECT_EQ(runs, QStringList{QStringLiteral("lp ") + dos});
  EXPECT_EQ(read(dos), WinToDosLetters(QStringLiteral("Справка\r\n|AB  |  7|\r\n")));
  // ShowRedactor gives the test no pointer to its editor, so the check goes over the application's
  // top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(ReportTextEditor, RichDirectDosTuneOfTheDescription)
{
  // Declared before the editor, which keeps a pointer to it. CallContext().DosPrint stays off
  // here, so the tune alone decides.
  TSprDescription description;
  description.Tunes.SetValue(QStringLiteral("RichDirectDos"), QStringLiteral("x"));
  TRE re;
  re.Description = &description;
  QTimer::singleShot(0, &re, [&re] { re.reject(); });
  re.ShowModal(); // no number: the window
  EXPECT_TRUE(runs.isEmpty());
  // With a number the text is printed at once, so this ShowModal needs no timer to close it.
  description.Tunes.SetValue(QStringLiteral("RichDirectDos"), 1);
  re.ShowModal();
  EXPECT_EQ(runs.size(), 1);
}

TEST_F(ReportTextEditor, PrintGoesThroughThePrintSink)
{
  // Takes the finished pages in place of a printer and gathers their texts in drawing order;
  // returning true makes FilePrint succeed.
  class Sink : public QorPrintSink {
  public:
    bool printPages(QWidget*, const QorPageDocument& document) override
    {
      for (const QorPageData& p : document.pages)
        for (const QorPageOp& t : p.texts())
          texts << t.text;
      return true;
    }
    QStringList texts;
  } sink;
  QorPrintSink* previous = SetQorPrintSink(&sink);
  TRE re;
  re.SetLines({QStringLiteral("първи"), QStringLiteral("втори")});
  EXPECT_TRUE(re.FilePrint());
  // The sink is a local object, so the old one must be back before it goes out of scope. The check
  // above is an EXPECT, which lets a failure still reach this line.
  SetQorPrintSink(previous);
  EXPECT_EQ(sink.texts, (QStringList{QStringLiteral("първи"), QStringLiteral("втори")}));
}

// "Печат" prints the text as the editor shows it, through the page layer, the
// job titled with the document's name: read back from the PDF the printer
// writes, a bold word is in a bold font and a centred line stands in the
// middle between the page's margins.
TEST_F(ReportTextEditor, PrintIsTheFormattedTextTitledWithTheDocumentsName)
{
  const QString pdf = folder_ + QStringLiteral("/printed.pdf");
  // Sends the job to a PDF file without a print dialog.
  SetQorPrinterChooser([&](QWidget*, QPrinter& printer, bool, int, int* from, int* to) {
    *from = 0;
    *to = 0;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  TRE re;
  re.SetFileName(folder_ + QStringLiteral("/Заплати.rtf"));
  re.SetLines({QStringLiteral("Сума удебелена тук"), QStringLiteral("Средата")});
  re.ToggleWordWrap(); // the alignment buttons work with word wrap
  QTextCursor cursor(re.Editor->document());
  // NextWord lands on 5, the start of the second word, and EndOfWord with the anchor kept selects
  // 5 to 14. The cursor is a separate object, so setTextCursor is needed before the button acts on
  // the selection.
  cursor.movePosition(QTextCursor::NextWord);
  cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
  re.Editor->setTextCursor(cursor);
  re.BoldButton->click();
  cursor.movePosition(QTextCursor::NextBlock);
  re.Editor->setTextCursor(cursor);
  re.CenterAlign->click();
  const bool printed = re.FilePrint();
  // The lambda refers to locals of this test, so it is removed before the ASSERT can return.
  SetQorPrinterChooser({});
  ASSERT_TRUE(printed);
  EXPECT_TRUE(PdfProbe::info(pdf).contains(QStringLiteral("Title:           Заплати.rtf"))) << PdfProbe::info(pdf).toStdString();
  const QString fonts = PdfProbe::fonts(pdf);
  EXPECT_TRUE(fonts.contains(QStringLiteral("Mono-Bold"))) << fonts.toStdString();
  // The white space after the name rules out "LiberationMono-Bold", so the regular face must be
  // there as well. Both checks need the machine to supply Liberation Mono for the editor's font.
  EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("LiberationMono\\s")))) << fonts.toStdString();
  const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
  QStringList texts;
  for (const PdfProbe::Word& w : words)
    texts << w.text;
  // An ASSERT, because the checks below take first() and last() of the list.
  ASSERT_EQ(texts, (QStringList{QStringLiteral("Сума"), QStringLiteral("удебелена"), QStringLiteral("тук"),
                                QStringLiteral("Средата")}));
  const ReportPageSetup setup;
  const QSizeF page = PdfProbe::pageSize(pdf);
  EXPECT_NEAR(PdfProbe::ptToMm(words.first().xMin), setup.left, 0.5);
  const double middle = PdfProbe::ptToMm((words.last().xMin + words.last().xMax) / 2);
  // The middle lies halfway between the left margin and the page width less the right one. With
  // margins of 20 and 10 on a 210 mm page that would be (20 + 210 - 10) / 2 = 110 mm.
  EXPECT_NEAR(middle, (setup.left + PdfProbe::ptToMm(page.width()) - setup.right) / 2, 0.5);
  EXPECT_GE(words.last().yMin, words.first().yMax); // the line below
}

} // namespace TextEditorTest
