/*
 * Exercises a rich text editor panel in whole: its tool bar and status panels, loading and saving
 * RTF or plain text from files and dataset fields, find and replace, zoom and printing. A base
 * fixture builds a fresh editor for each test and makes an unexpected file dialog a failure; a
 * derived one binds the editor to a text field and a blob field. Questions are answered from a
 * queue of scripted answers once quiet processing is off; while it is on, messages collect in a
 * string that the tests search. Print sinks and the command runner are process-wide, so the tests
 * that replace them put them back.
 */
#include "QorEditor.h"

#include "DosView.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorPagePreview.h"
#include "QuietTest.h"
#include "RtfText.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

namespace QorEditorTest {

// A separator stays when a shown item stands before it and another after it, and a run of
// separators counts as one. In the second case the group between two separators is hidden: the
// first separator goes and the one next to the following shown item stays.
TEST(QorEditorSeparators, OneBetweenShownGroupsNoneAtTheEnds)
{
  // (separator, shown) in; what is shown out.
  const struct {
    std::vector<std::pair<bool, bool>> items;
    std::vector<bool> shown;
  } cases[] = {
      {{{false, true}, {true, false}, {false, true}}, {true, true, true}},
      {{{false, true}, {true, false}, {false, false}, {true, false}, {false, true}}, {true, false, false, true, true}},
      {{{true, false}, {false, true}, {true, false}}, {false, true, false}},
      {{{false, false}, {true, false}, {false, true}, {true, false}, {false, false}},
       {false, false, true, false, false}},
      {{{true, false}, {true, false}}, {false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TidyToolBarSeparators(c.items), c.shown);
}

// The visible items of the tool bar: "|" for a separator, "b" for anything else.
QString shownBar(const QToolBar* bar)
{
  // Hidden actions add nothing, so "||" in the result means two separators with no shown item
  // between them.
  QString out;
  for (const QAction* a : bar->actions())
    if (a->isVisible())
      out += a->isSeparator() ? QLatin1Char('|') : QLatin1Char('b');
  return out;
}

// The editor is created in SetUp and destroyed in TearDown rather than in the destructor, so it is
// gone before the members of derived fixtures and before the base class tears down its state.
class QorEditorTestBase : public QuietTest {
protected:
  void SetUp() override
  {
    QuietTest::SetUp();
    editor = std::make_unique<TQorEditor>();
    editor->resize(700, 400);
    // A test that expects a file dialog installs its own function over this one.
    frame()->AskFileName = [](QWidget*, bool, const QString&, bool*) -> QString {
      ADD_FAILURE() << "unexpected file dialog";
      return QString();
    };
  }
  void TearDown() override
  {
    editor.reset();
    // Drops answers a test did not use, so that they cannot answer a question in the next one.
    ScriptedAnswers::clear();
    QuietTest::TearDown();
  }
  TQorEditorFrame* frame() const { return editor->Frame(); }
  // OptionActions is indexed by the numeric value of the option.
  QAction* option(TQorEditorVisOption o) const { return frame()->OptionActions[std::size_t(o)]; }
  std::unique_ptr<TQorEditor> editor;
};

using QorEditorPanel = QorEditorTestBase;

TEST_F(QorEditorPanel, HidingAGroupLeavesOneSeparatorBetweenItsNeighbours)
{
  const QString all = shownBar(frame()->ToolBar);
  EXPECT_FALSE(all.startsWith(QLatin1Char('|')));
  EXPECT_FALSE(all.endsWith(QLatin1Char('|')));
  // Bold, italic and underline form a whole group. With it gone its two separators would meet, so
  // exactly one of them has to go.
  editor->SetVisOptions(AllQorEditorVisOptions & ~(VisOpt(uevoBold) | VisOpt(uevoItalic) | VisOpt(uevoUnderline)));
  const QString bar = shownBar(frame()->ToolBar);
  EXPECT_FALSE(bar.contains(QStringLiteral("||")));
  EXPECT_EQ(bar.count(QLatin1Char('|')), all.count(QLatin1Char('|')) - 1);
  EXPECT_FALSE(option(uevoBold)->isVisible());
  // Only the last group: no separator at all.
  editor->SetVisOptions(VisOpt(uevoToolBar) | VisOpt(uevoWordWrap));
  EXPECT_EQ(shownBar(frame()->ToolBar), "b");
  // Without uevoToolBar the bar itself is hidden, whatever other options are set.
  editor->SetVisOptions(VisOpt(uevoWordWrap));
  EXPECT_TRUE(frame()->ToolBar->isHidden());
}

TEST_F(QorEditorPanel, TheDosButtonNeedsItsOptionAndTheCommand)
{
  const struct {
    bool option;
    bool available;
    bool shown;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    // Set before SetVisOptions, which works out the visibility. The first two passes give the same
    // options, so their different results come from this answer alone.
    frame()->DosPrintAvailable = [&] { return c.available; };
    editor->SetVisOptions(c.option ? AllQorEditorVisOptions : AllQorEditorVisOptions & ~VisOpt(uevoPrintDosFile));
    EXPECT_EQ(option(uevoPrintDosFile)->isVisible(), c.shown) << c.option << c.available;
  }
}

TEST_F(QorEditorPanel, ReadOnlyDisablesTheEditingControlsAndHidesThemWhenAsked)
{
  editor->SetReadOnly(true);
  EXPECT_EQ(frame()->StatusPanels[1]->text(), "Само за четене");
  // New file counts as editing, since it would replace the text. Copy, find, save, print, zoom and
  // word wrap leave the text alone and stay enabled.
  for (TQorEditorVisOption o : {uevoNewFile, uevoCut, uevoPaste, uevoBold, uevoBullets, uevoFontName})
    EXPECT_FALSE(option(o)->isEnabled()) << o;
  for (TQorEditorVisOption o : {uevoCopy, uevoFind, uevoSaveFile, uevoPrintFile, uevoZoom, uevoWordWrap})
    EXPECT_TRUE(option(o)->isEnabled()) << o;
  // Read-only by itself greys the controls; hiding them takes SetHideDisabledControls as well.
  EXPECT_TRUE(option(uevoBold)->isVisible());
  editor->SetHideDisabledControls(true);
  EXPECT_FALSE(option(uevoBold)->isVisible());
  EXPECT_TRUE(frame()->Ruler->isHidden());
  // Turning read-only off does not show them again.
  editor->SetReadOnly(false);
  EXPECT_FALSE(option(uevoBold)->isVisible());
  const QString bar = shownBar(frame()->ToolBar);
  EXPECT_FALSE(bar.contains(QStringLiteral("||")));
  // Setting the visible options again brings the hidden controls back, and they are enabled
  // because read-only is off by now.
  editor->SetVisOptions(AllQorEditorVisOptions);
  EXPECT_TRUE(option(uevoBold)->isVisible());
  EXPECT_TRUE(option(uevoBold)->isEnabled());
}

// The drawn width of the editor's first line.
double firstLineWidth(const TQorEditor& editor)
{
  QTextDocument* document = editor.RichEdit()->document();
  document->documentLayout()->blockBoundingRect(document->begin()); // lays the block out
  const QTextLayout* layout = document->begin().layout();
  // A block without lines gives 0, which the caller rules out before it uses the width as a
  // measure.
  return layout->lineCount() > 0 ? layout->lineAt(0).naturalTextWidth() : 0;
}

TEST_F(QorEditorPanel, AZoomScalesTextOfAnySizeAndSurvivesAWordWrapSwitchAndLoading)
{
  // One run of an explicit 24 points, one of the editor's own size.
  TestSupport::QtWarningsAllowed platform; // the offscreen platform's window calls
  editor->show();
  // RTF gives font sizes in half points, so \fs48 is 24 points. The second run has no size of its
  // own and follows the editor's font, so the zoom has to scale both kinds.
  const QString rtf = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\f0\\fs48 Голям} малък}");
  editor->SetText(rtf);
  const double full = firstLineWidth(*editor);
  ASSERT_GT(full, 0);
  const double base = editor->uFont().pointSizeF();

  frame()->ZoomBox->setCurrentText(QStringLiteral("75%"));
  EXPECT_EQ(frame()->Zoom(), 75);
  // Glyph widths do not scale exactly with the font size, hence a margin of 5% of the full width.
  EXPECT_NEAR(firstLineWidth(*editor), full * 0.75, full * 0.05);
  editor->SetWordWrap(false);
  EXPECT_FALSE(option(uevoWordWrap)->isChecked());
  EXPECT_EQ(frame()->Zoom(), 75);
  EXPECT_NEAR(firstLineWidth(*editor), full * 0.75, full * 0.05);
  // Word wrap was switched off above, so triggering its action turns it on again. The zoom must
  // hold through both switches and through the loading that follows.
  option(uevoWordWrap)->trigger();
  EXPECT_TRUE(editor->WordWrap());
  editor->SetText(rtf);
  EXPECT_EQ(frame()->Zoom(), 75);
  EXPECT_EQ(frame()->ZoomBox->currentText(), "75%");
  EXPECT_NEAR(firstLineWidth(*editor), full * 0.75, full * 0.05);

  // The zoom is only shown: the stored sizes and the saved text keep theirs.
  QTextCursor c(editor->RichEdit()->document());
  // charFormat() describes the character before the cursor, so position 1 reads the first letter.
  c.setPosition(1);
  EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 24.0);
  EXPECT_DOUBLE_EQ(editor->RichEdit()->font().pointSizeF(), base);
  EXPECT_TRUE(DocumentToRtf(*editor->RichEdit()->document()).contains("\\fs48"));

  frame()->ZoomBox->setCurrentText(QStringLiteral("200%"));
  // Measured against the unzoomed width: going from 75% to 200% gives twice the original, not
  // twice the zoomed size.
  EXPECT_NEAR(firstLineWidth(*editor), full * 2, full * 0.1);
}

TEST_F(QorEditorPanel, SetTextTakesRtfOrPlainTextAndCallsTheEvent)
{
  int calls = 0;
  editor->OnSetText = [&](TQorEditor&) { ++calls; };
  editor->SetText(QStringLiteral("{\\rtf1 {\\b Удебелен} текст}"));
  EXPECT_EQ(editor->Text(), "Удебелен текст");
  editor->SetText(QStringLiteral("ред 1\nред 2"));
  EXPECT_EQ(editor->Text(), "ред 1\nред 2");
  // Loading a text leaves the caret at its start.
  EXPECT_EQ(editor->RichEdit()->textCursor().position(), 0);
  editor->SetText(QString());
  EXPECT_EQ(editor->Text(), "");
  // The event comes once for each call, for RTF, plain text and an empty text alike.
  EXPECT_EQ(calls, 3);
}

TEST_F(QorEditorPanel, TheCaretPanelCountsLinesAndColumnsFromOne)
{
  editor->SetText(QStringLiteral("абв\nгдежз"));
  QTextCursor c = editor->RichEdit()->textCursor();
  c.setPosition(7);
  editor->RichEdit()->setTextCursor(c);
  EXPECT_EQ(frame()->StatusPanels[0]->text(), "Линия:    2    Колона:   4");
  EXPECT_EQ(frame()->StatusPanels[2]->text(), "Файл: Неозаглавен");
}

TEST_F(QorEditorPanel, ReplaceAllReportsTheCountAndRestoresTheSelection)
{
  editor->SetText(QStringLiteral("Иван и иван и ИВАН"));
  QTextCursor c = editor->RichEdit()->textCursor();
  // Selects the single letter between the first two names, positions 5 to 6.
  c.setPosition(5);
  c.setPosition(6, QTextCursor::KeepAnchor);
  editor->RichEdit()->setTextCursor(c);
  // The default options ignore case, so all three spellings match.
  EXPECT_EQ(frame()->ReplaceAll(QStringLiteral("иван"), QStringLiteral("Петър"), {}), 3);
  EXPECT_EQ(editor->Text(), "Петър и Петър и Петър");
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Заместени са 3 съвпадения.")));
  // The selection comes back by position, not by content: each new name is one letter longer, so 5
  // to 6 now covers the space after the first one.
  EXPECT_EQ(editor->RichEdit()->textCursor().anchor(), 5);
  EXPECT_EQ(editor->RichEdit()->textCursor().position(), 6);
  // Not confirmed: nothing replaced.
  QuietProcessing = false;
  // Quiet mode replaced without a scripted answer above; with it off the question is asked and
  // takes this one. The result -1 for a refusal differs from 0, which would mean that no match was
  // found.
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(frame()->ReplaceAll(QStringLiteral("Петър"), QStringLiteral("x"), {}), -1);
  EXPECT_EQ(editor->Text(), "Петър и Петър и Петър");
}

TEST_F(QorEditorPanel, FindAndReplaceFollowTheirMessages)
{
  editor->SetText(QStringLiteral("едно две едно"));
  EXPECT_TRUE(frame()->FindNext(QStringLiteral("едно"), {}, true));
  EXPECT_EQ(editor->RichEdit()->textCursor().selectionStart(), 0);
  // The search goes on from the end of the selection, so the second call finds the word at 9
  // rather than at 0 again. The third finds nothing, as the search does not wrap round.
  EXPECT_TRUE(frame()->FindNext(QStringLiteral("едно"), {}, true));
  EXPECT_EQ(editor->RichEdit()->textCursor().selectionStart(), 9);
  EXPECT_FALSE(frame()->FindNext(QStringLiteral("едно"), {}, true));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"едно\" не е намерен")));
  editor->RichEdit()->moveCursor(QTextCursor::Start);
  frame()->FindNext(QStringLiteral("две"), {}, true);
  // Replaces the word FindNext has just selected; the search text is in capitals and still matches
  // it.
  frame()->Replace(QStringLiteral("ДВЕ"), QStringLiteral("три"), {});
  EXPECT_EQ(editor->Text(), "едно три едно");
  // Emptied so that the earlier message cannot satisfy the next check.
  QuietProcessingMessage.clear();
  editor->SetReadOnly(true);
  frame()->Replace(QStringLiteral("три"), QStringLiteral("x"), {});
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Има ограничение \"Само за четене\"!")));
  EXPECT_EQ(editor->Text(), "едно три едно");
}

class QorEditorData : public QorEditorTestBase {
protected:
  void SetUp() override
  {
    QorEditorTestBase::SetUp();
    ds.addField(QStringLiteral("Txt"), FieldType::WideMemo);
    ds.addField(QStringLiteral("Rtf"), FieldType::Blob);
    ds.open();
    ds.append();
    ds.post();
    // Attached after the first post, so the row made here is not counted.
    ds.events.afterPost = [this](DataSet&) { ++posts; };
    editor->SetDataSet(&ds, QStringLiteral("Txt"), QStringLiteral("Rtf"));
  }
  // Stores the bytes as the row's RTF and resets the counter, so that posts afterwards holds the
  // posts made by the editor alone.
  void setBlob(const QByteArray& bytes)
  {
    ds.edit();
    ds.fieldByName(QStringLiteral("Rtf"))->setAsBytes(bytes);
    ds.post();
    posts = 0;
  }
  // The editor holds a pointer to this dataset. TearDown destroys the editor first, while the
  // dataset still exists.
  MemDataSet ds;
  int posts = 0;
};

TEST_F(QorEditorData, ABlobOfPlainTextLoadsAsText)
{
  // Bytes that do not look like RTF are taken as UTF-8 text.
  setBlob(QStringLiteral("обикновен текст").toUtf8());
  editor->LoadFromDataFieldRTF();
  EXPECT_EQ(editor->Text(), "обикновен текст");
  EXPECT_FALSE(frame()->Modified());
  setBlob("{\\rtf1 {\\b B}C}");
  editor->LoadFromDataFieldRTF();
  EXPECT_EQ(editor->Text(), "BC");
  // A text from a field has no file, so the file panel is empty rather than showing the name used
  // for an untitled text.
  EXPECT_EQ(frame()->StatusPanels[2]->text(), "");
}

TEST_F(QorEditorData, SavingWritesOnlyAModifiedTextIntoBothFields)
{
  setBlob("{\\rtf1 A}");
  editor->LoadFromDataFieldRTF();
  // Saving an unmodified text succeeds without touching the dataset: no post, and the row does not
  // even enter edit state.
  EXPECT_TRUE(frame()->Save());
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  editor->RichEdit()->moveCursor(QTextCursor::End);
  editor->RichEdit()->insertPlainText(QStringLiteral("Б"));
  EXPECT_EQ(frame()->StatusPanels[1]->text(), "Модифициран");
  EXPECT_TRUE(frame()->Save());
  EXPECT_EQ(posts, 1);
  // One save fills both fields in a single post: the plain text goes into Txt and the formatted
  // text into Rtf.
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Txt"))->asString(), "AБ");
  EXPECT_TRUE(LooksLikeRtf(ds.fieldByName(QStringLiteral("Rtf"))->asBytes()));
  EXPECT_FALSE(frame()->Modified());
}

TEST_F(QorEditorData, EscapeAsksAndReloadsTheStoredText)
{
  setBlob("{\\rtf1 A}");
  editor->LoadFromDataFieldRTF();
  editor->RichEdit()->insertPlainText(QStringLiteral("xyz"));
  QuietProcessing = false;
  // Refusing keeps the typed text; accepting, further down, loads the stored text again and clears
  // the modified mark.
  ScriptedAnswers::push(mrNo);
  QTest::keyClick(editor->RichEdit(), Qt::Key_Escape);
  EXPECT_EQ(editor->Text(), "Axyz");
  ScriptedAnswers::push(mrYes);
  QTest::keyClick(editor->RichEdit(), Qt::Key_Escape);
  EXPECT_EQ(editor->Text(), "A");
  EXPECT_FALSE(frame()->Modified());
}

TEST_F(QorEditorPanel, AWalkTypeBoldFindReplaceSaveAndReopen)
{
  TestSupport::QtWarningsAllowed platform; // the offscreen platform's window calls
  editor->show();
  QTest::keyClicks(editor->RichEdit(), QStringLiteral("Date and date"));
  EXPECT_TRUE(frame()->Modified());
  QTextCursor c = editor->RichEdit()->textCursor();
  c.setPosition(0);
  c.setPosition(4, QTextCursor::KeepAnchor);
  editor->RichEdit()->setTextCursor(c);
  option(uevoBold)->trigger();
  EXPECT_TRUE(option(uevoBold)->isChecked());
  frame()->ShowFindDialog();
  ASSERT_TRUE(frame()->FindDialog());
  // The find dialog opens with the selected text already filled in.
  EXPECT_EQ(frame()->FindDialog()->findChild<QLineEdit*>(QStringLiteral("FindText"))->text(), "Date");
  frame()->FindDialog()->close();
  // The selection covers the first word, so the search starts behind it and finds the last word,
  // at position 9, which Replace then changes.
  EXPECT_TRUE(frame()->FindNext(QStringLiteral("date"), {true, false}, true));
  frame()->Replace(QStringLiteral("date"), QStringLiteral("hour"), {true, false});
  EXPECT_EQ(editor->Text(), "Date and hour");

  const QString file = TestSupport::newTempFolder() + QStringLiteral("/бележка.rtf");
  int asked = 0;
  // The text has no file yet, so Save has to ask for a name once and is offered the untitled name.
  frame()->AskFileName = [&](QWidget*, bool save, const QString& current, bool*) {
    ++asked;
    EXPECT_TRUE(save);
    EXPECT_EQ(current, "Неозаглавен");
    return file;
  };
  EXPECT_TRUE(frame()->Save());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(frame()->Modified());
  EXPECT_EQ(frame()->StatusPanels[2]->text(), QStringLiteral("Файл: ") + file);

  TQorEditor reopened;
  ASSERT_TRUE(reopened.Frame()->LoadFile(file));
  EXPECT_EQ(reopened.Text(), "Date and hour");
  QTextCursor r = reopened.RichEdit()->textCursor();
  // Position 2 reads the format of the second letter of "Date", which is bold. Position 9 reads
  // the space before "hour", so the bold run must have ended by then in the file too.
  r.setPosition(2);
  EXPECT_EQ(r.charFormat().fontWeight(), QFont::Bold);
  r.setPosition(9);
  EXPECT_NE(r.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(reopened.Frame()->FileName(), file);

  // A changed text asks before New: Cancel stops it.
  reopened.RichEdit()->insertPlainText(QStringLiteral("!"));
  QuietProcessing = false;
  // Cancel makes CheckFileSave return false, which tells the caller to stop, and the text stays
  // modified.
  ScriptedAnswers::push(mrCancel);
  EXPECT_FALSE(reopened.Frame()->CheckFileSave());
  EXPECT_TRUE(reopened.Frame()->Modified());
}

TEST_F(QorEditorPanel, DosPrintWritesTheTextIntoThePrivateFolderAndStartsTheCommand)
{
  const QString cwd = QDir::currentPath();
  QStringList started;
  // Stands in for starting a process: it records the command line and returns 0 for success. A
  // result of 1, used below, means that the command did not start.
  SetCommandRunner([&](const QString& program, const QStringList& arguments) {
    started << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    return 0;
  });
  // The outer spaces are trimmed, the first word is the program, the others are its arguments, and
  // the file's path is added last.
  SetDosPrintCommandSetting(QStringLiteral("  prn -o raw "));
  editor->SetText(QStringLiteral("Ред"));
  option(uevoPrintDosFile)->trigger();
  const QString folder = DosPrintFolder();
  ASSERT_FALSE(folder.isEmpty());
  const QString file = QDir(folder).filePath(QStringLiteral("dos.txt"));
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started.first(), QStringLiteral("prn -o raw ") + file);
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // One byte for each of the three Cyrillic letters, as in Windows-1251; UTF-8 would take six.
  EXPECT_EQ(written.readAll(), QByteArray("\xd0\xe5\xe4"));
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
  EXPECT_EQ(QDir::currentPath(), cwd);
  // The same folder for every print of the run; a command that cannot start says so.
  SetCommandRunner([](const QString&, const QStringList&) { return 1; });
  option(uevoPrintDosFile)->trigger();
  EXPECT_EQ(DosPrintFolder(), folder);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Неуспешно стартиране на \"prn -o raw\"!")));
  // Both settings outlive the test, so they are put back to their defaults.
  SetCommandRunner(nullptr);
  SetDosPrintCommandSetting(QString());
  EXPECT_EQ(DosPrintCommandSetting(), "lp");
}

TEST_F(QorEditorPanel, PrintingSendsThePagesOfTheTextToThePrintSink)
{
  struct Sink : QorPrintSink {
    int pages = 0;
    bool printPages(QWidget*, const QorPageDocument& document) override
    {
      pages = document.pageCount();
      return true;
    }
  } sink;
  // The sink lives on this function's stack, so the previous one is put back before it goes out of
  // scope.
  QorPrintSink* previous = SetQorPrintSink(&sink);
  QStringList lines;
  // 200 lines are more than one page holds, so a count above 1 shows that the text was split into
  // pages.
  for (int i = 0; i < 200; ++i)
    lines << QStringLiteral("Ред %1").arg(i);
  editor->SetText(lines.join(QLatin1Char('\n')));
  option(uevoPrintFile)->trigger();
  SetQorPrintSink(previous);
  EXPECT_GT(sink.pages, 1);
}

// "Печат" titles the print job with the file's name: a file loaded, and a
// text that has no file yet ("Неозаглавен").
TEST_F(QorEditorPanel, PrintIsTitledWithTheFilesName)
{
  struct Sink : QorPrintSink {
    QStringList titles;
    bool printPages(QWidget*, const QorPageDocument&) override { return true; }
    // The title reaches a sink through printJob, so this sink overrides it, notes the title and
    // passes the pages on to printPages.
    bool printJob(QWidget* parent, const QorPageDocument& document, const QorPrintJob& job) override
    {
      titles << job.title;
      return printPages(parent, document);
    }
  } sink;
  QorPrintSink* previous = SetQorPrintSink(&sink);
  editor->SetText(QStringLiteral("Без файл"));
  option(uevoPrintFile)->trigger();
  const QString file = TestSupport::newTempFolder(QStringLiteral("editor-print")) + QStringLiteral("/Писмо.rtf");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("{\\rtf1\\ansi Letter\\par}");
  out.close();
  ASSERT_TRUE(frame()->LoadFile(file));
  option(uevoPrintFile)->trigger();
  SetQorPrintSink(previous);
  // The title is the file's name with its extension but without its folder.
  EXPECT_EQ(sink.titles, (QStringList{QStringLiteral("Неозаглавен"), QStringLiteral("Писмо.rtf")}));
}

TEST(DosPrintCommand, FoundOnlyWhenItsProgramExists)
{
  // The first word alone is looked up: "sh -c x" is found because sh is on the search path, while
  // a name with a folder is checked at that place.
  const struct {
    const char* command;
    bool found;
  } cases[] = {{"sh -c x", true}, {"/bin/sh", true}, {"/no/such/program file", false}, {"no-such-program-x", false}};
  for (const auto& c : cases) {
    SetDosPrintCommandSetting(QLatin1String(c.command));
    EXPECT_EQ(DosPrintCommandFound(), c.found) << c.command;
  }
  // The setting is process-wide, so the last command tried must not stay for other tests.
  SetDosPrintCommandSetting(QString());
}

} // namespace QorEditorTest
