#include "ImportEditor.h"
#include "RtfText.h"

#include "Declr12015Fixture.h"
#include "DosView.h"
#include "GlobalUFiles.h"
#include "GlobalUText.h"
#include "ModalDriver.h"
#include "QorException.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

class Editor : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    folder = TestSupport::newTempFolder(QStringLiteral("edit"));
    window = new TRE;
    window->askFileName = [this](const QString&, const QString&, bool save) {
      asked << (save ? QStringLiteral("save") : QStringLiteral("open"));
      return nextName;
    };
  }
  void TearDown() override
  {
    delete window.data();
    SetCommandRunner(nullptr);
    Declr12015Company::TearDown();
  }
  QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
  static QByteArray read(const QString& file)
  {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QPointer<TRE> window;
  QString folder;
  QString nextName;
  QStringList asked;
};

TEST_F(Editor, ANewDocumentAsksForANameAndATxtIsPlainText)
{
  window->Editor->setPlainText(QStringLiteral("ред 1\nред 2"));
  nextName = path(QStringLiteral("out.TXT"));
  EXPECT_TRUE(window->FileSave());
  EXPECT_EQ(asked, QStringList{"save"});
  EXPECT_EQ(read(nextName), WideStringToString(QStringLiteral("ред 1\r\nред 2"), 1251));
  EXPECT_EQ(window->fileName(), nextName);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("out.TXT - Harvane"));
  // A named document saves without asking.
  window->Editor->append(QStringLiteral("3"));
  EXPECT_TRUE(window->FileSave());
  EXPECT_EQ(asked.size(), 1);
  EXPECT_FALSE(read(nextName).startsWith("{\\rtf"));
}

TEST_F(Editor, SavingOverAFileAnsweredNoOrCancelWritesNothing)
{
  nextName = path(QStringLiteral("old.rtf"));
  QFile f(nextName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("old");
  f.close();
  window->Editor->setPlainText(QStringLiteral("new"));
  for (int answer : {mrNo, mrCancel}) {
    QuietProcessingMessage.clear();
    ScriptedAnswers::push(answer);
    EXPECT_FALSE(window->FileSaveAs());
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Да се презапише ли ") + nextName));
    EXPECT_EQ(read(nextName), QByteArray("old"));
    EXPECT_EQ(window->fileName(), QStringLiteral("Untitled"));
  }
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(window->FileSaveAs());
  EXPECT_TRUE(read(nextName).startsWith("{\\rtf1"));
}

TEST_F(Editor, ClosingWithChangesAsksAndCancelKeepsTheWindow)
{
  window->show();
  window->Editor->textCursor().insertText(QStringLiteral("changed"));
  EXPECT_EQ(window->ModifiedPanel->text(), QStringLiteral("Модифициран"));
  ScriptedAnswers::push(mrCancel);
  QuietProcessingMessage.clear();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Запис на промените в Untitled?")));
  EXPECT_TRUE(window->isVisible());
  ScriptedAnswers::push(mrNo);
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(asked.isEmpty()); // nothing saved
  // New discards changes without a question.
  window->Editor->textCursor().insertText(QStringLiteral("again"));
  QuietProcessingMessage.clear();
  window->FileNew();
  EXPECT_TRUE(window->Editor->toPlainText().isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(Editor, RichTextKeepsFontsSizesAndStylesThroughItsFile)
{
  QTextCursor c(window->Editor->document());
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setFontPointSize(14);
  bold.setFontFamilies({QStringLiteral("Courier")});
  c.insertText(QStringLiteral("Удебелен {x}\\ "), bold);
  QTextCharFormat italic;
  italic.setFontItalic(true);
  italic.setFontUnderline(true);
  italic.setFontPointSize(9);
  c.insertText(QStringLiteral("наклонен €"), italic);
  c.insertBlock();
  c.insertText(QStringLiteral("ред\t2"), QTextCharFormat());
  nextName = path(QStringLiteral("doc.rtf"));
  ASSERT_TRUE(window->FileSaveAs());
  const QByteArray rtf = read(nextName);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));

  TRE other;
  other.PerformFileOpen(nextName);
  QTextDocument* doc = other.Editor->document();
  EXPECT_EQ(doc->toPlainText(), QStringLiteral("Удебелен {x}\\ наклонен €\nред\t2"));
  QTextBlock first = doc->begin();
  QList<QTextFragment> fragments;
  for (auto it = first.begin(); !it.atEnd(); ++it) {
    fragments << it.fragment();
  }
  ASSERT_EQ(fragments.size(), 2);
  const QFont a = fragments[0].charFormat().font();
  EXPECT_TRUE(a.bold());
  EXPECT_FALSE(a.italic());
  EXPECT_EQ(a.pointSizeF(), 14.0);
  EXPECT_EQ(a.family(), QStringLiteral("Courier"));
  const QFont b = fragments[1].charFormat().font();
  EXPECT_FALSE(b.bold());
  EXPECT_TRUE(b.italic());
  EXPECT_TRUE(b.underline());
  EXPECT_EQ(b.pointSizeF(), 9.0);
  EXPECT_FALSE(doc->isModified());
}

TEST(RtfText, NotRtfOrUnbalancedIsNotRead)
{
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("keep"));
  EXPECT_FALSE(RtfToDocument("plain text", doc));
  EXPECT_FALSE(RtfToDocument("{\\rtf1 {\\b open", doc));
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep"));
  // Other destinations are skipped.
  EXPECT_TRUE(RtfToDocument("{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator X;}A\\'c0\\u1046?B\\par C}", doc));
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("AАЖB\nC"));
}

TEST_F(Editor, FindStartsAtTheBeginningAndContinuesCaseSensitively)
{
  window->Editor->setPlainText(QStringLiteral("ab Ab ab"));
  window->Editor->moveCursor(QTextCursor::End);
  EXPECT_TRUE(window->FindNext(QStringLiteral("ab"))); // nothing selected: from the start
  EXPECT_EQ(window->Editor->textCursor().selectionStart(), 0);
  EXPECT_TRUE(window->FindNext(QStringLiteral("ab")));
  EXPECT_EQ(window->Editor->textCursor().selectionStart(), 6); // "Ab" does not match
  EXPECT_FALSE(window->FindNext(QStringLiteral("ab")));
  EXPECT_EQ(window->Editor->textCursor().selectionStart(), 6);
}

TEST_F(Editor, DosViewWritesTheFileIntoThePrivateFolderAndStartsTheCommandWithoutAShell)
{
  WorkFolder = TestSupport::newTempFolder(QStringLiteral("work"));
  QStringList started;
  int result = 0;
  SetCommandRunner([&](const QString& program, const QStringList& args) {
    started << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    return result;
  });
  window->Editor->setPlainText(QStringLiteral("АБ;rm -rf x"));
  EXPECT_TRUE(window->DosView());
  const QString dos = DosPrintFolder() + QStringLiteral("/dos.txt");
  EXPECT_EQ(started, QStringList{QStringLiteral("lp ") + dos});
  EXPECT_FALSE(QFileInfo::exists(WorkFolder + QStringLiteral("/dos.txt")));
  EXPECT_EQ(read(dos), WindowsCyrillicToDosCyrillic(WideStringToString(QStringLiteral("АБ;rm -rf x"), 1251)));

  TDM::SetSetting(0, QStringLiteral("dosprint"), QStringLiteral("prn -q"));
  result = -1;
  QuietProcessingMessage.clear();
  EXPECT_FALSE(window->DosView());
  EXPECT_EQ(started.last(), QStringLiteral("prn -q ") + dos);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Неуспешно стартиране на \"prn -q\"!")));
  WorkFolder.clear();
}

TEST_F(Editor, DosViewThatCannotWriteItsFileStartsNothing)
{
  QStringList started;
  SetCommandRunner([&](const QString& program, const QStringList&) {
    started << program;
    return 0;
  });
  window->Editor->setPlainText(QStringLiteral("АБ"));
  // A folder in the place of "dos.txt" keeps the file from being written.
  const QString dos = DosPrintFolder() + QStringLiteral("/dos.txt");
  QFile::remove(dos); // left by an earlier view of this program
  ASSERT_TRUE(QDir().mkpath(dos));
  try {
    window->DosView();
    ADD_FAILURE() << "the view must fail";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(dos));
  }
  QDir().rmdir(dos);
  EXPECT_TRUE(started.isEmpty());
}

TEST_F(Editor, StatusShowsTheCaretAndTheToolBarTheAttributes)
{
  window->Editor->setPlainText(QStringLiteral("ab\ncde"));
  QTextCursor c = window->Editor->textCursor();
  c.setPosition(5);
  window->Editor->setTextCursor(c);
  EXPECT_EQ(window->PositionPanel->text(), QStringLiteral("Линия:   2   Колона:   3"));
  window->actBold->setChecked(true);
  EXPECT_TRUE(window->Editor->currentCharFormat().font().bold());
  window->FontSize->setValue(17);
  EXPECT_EQ(window->Editor->currentCharFormat().fontPointSize(), 17.0);
  EXPECT_FALSE(window->actCopy->isEnabled());
  c.setPosition(3);
  c.setPosition(5, QTextCursor::KeepAnchor);
  window->Editor->setTextCursor(c);
  EXPECT_TRUE(window->actCopy->isEnabled());
  EXPECT_TRUE(window->actCut->isEnabled());
}

} // namespace
