// The blank exports of the real libVaziruv.so, bound by name: the filled
// blank written to the output file, and the editor created and freed.
#include "BlankRun.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LibraryBindings.h"
#include "MemDataSet.h"
#include "ReportCallContext.h"
#include "RtfText.h"
#include "TestSupport.h"
#include "VaziruvLibraryExports.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace BlankBindingTest {

// Each test works in a temporary folder on a real blank, so the export reads its placeholders from
// disk as the main program would have it do. SetUp builds two records, a one-record table and the
// RTF blank; save() hands pointers to all of them to the library, and read() fetches the result
// for comparison. ScriptedAnswers is state shared with other tests, so it is cleared on both sides
// of each test. The last test needs no library and drives the text editor from a timer.
class BlankBinding : public ::testing::Test {
protected:
  void SetUp() override
  {
    ScriptedAnswers::clear();
    folder = TestSupport::newTempFolder(QStringLiteral("blanks"));
    records.addField(QStringLiteral("RecID"), FieldType::Integer);
    records.addField(QStringLiteral("Name"), FieldType::String, 20);
    records.open();
    for (const char* name : {"Ана", "Борис"}) {
      records.append();
      records.field(1)->setAsString(QString::fromUtf8(name));
      records.post();
    }
    // The width shows up in the output: 77 in four places gives the "|  77|" that the test counts.
    table.addField(QStringLiteral("Code"), FieldType::Integer)->setDisplayWidth(4);
    table.open();
    table.append();
    table.field(0)->setAsInteger(77);
    table.post();
    QTextDocument d;
    // The braces name the firm, a field of the current record, the first day of the period and a
    // table; the part after the dot has to match the name given in tables.
    d.setPlainText(QStringLiteral("{FirmaName}: {Name} {Period_Date_From}\n{T.Т}"));
    QFile f(folder + QStringLiteral("/blank.rtf"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DocumentToRtf(d));
  }
  void TearDown() override { ScriptedAnswers::clear(); }
  QByteArray read(const QString& file)
  {
    QFile f(file);
    // A file that cannot be opened and an empty file give the same result, so a caller that cares
    // has to check for existence first.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void save(const QString& blank, const QString& out)
  {
    ScopedLibrary vaziruv(QStringLiteral("Vaziruv.dll"));
    // The encoded names are kept in locals because constData() points into them and has to stay
    // valid during the call.
    const QByteArray blankName = QFile::encodeName(blank);
    const QByteArray outName = QFile::encodeName(out);
    const QByteArray firm = QStringLiteral("Алфа ООД").toUtf8();
    // The dates go over as day numbers: 45000 comes out as 15.03.2023 in the blank, and 45030 is
    // thirty days later.
    vaziruv.procedure<SaveBlankaExProc>("SaveBlankaEx")(&records, blankName.constData(), firm.constData(), 45000, 45030,
                                                        &tables, outName.constData());
  }

  QString folder;
  MemDataSet records;
  MemDataSet table;
  QList<std::pair<QString, DataSet*>> tables{{QStringLiteral("Т"), &table}};
};

TEST_F(BlankBinding, SaveBlankaExWritesRtfOrPlainTextByTheExtension)
{
  // Nothing here creates the folder "out", so a readable result also means that the export made
  // it.
  const QString rtf = folder + QStringLiteral("/out/out.rtf");
  save(folder + QStringLiteral("/blank.rtf"), rtf);
  const QByteArray bytes = read(rtf);
  ASSERT_TRUE(LooksLikeRtf(bytes));
  QTextDocument back;
  ASSERT_TRUE(RtfToDocument(bytes, back));
  // No empty line before the first copy; both copies in order.
  EXPECT_EQ(back.firstBlock().text(), QStringLiteral("Алфа ООД: Ана 15.03.2023"));
  const QString text = back.toPlainText();
  EXPECT_LT(text.indexOf(QStringLiteral("Ана")), text.indexOf(QStringLiteral("Борис")));
  // The blank is repeated for each of the two records, and the table is written in full in both
  // copies.
  EXPECT_EQ(text.count(QStringLiteral("|  77|")), 2) << text.toStdString();

  const QString txt = folder + QStringLiteral("/out.txt");
  save(folder + QStringLiteral("/blank.rtf"), txt);
  const QByteArray plain = read(txt);
  EXPECT_FALSE(LooksLikeRtf(plain));
  // Plain text has one byte for each Cyrillic letter, where UTF-8 would need two, and its lines
  // end with CR LF.
  EXPECT_TRUE(plain.startsWith(QByteArray("\xc0\xeb\xf4\xe0 \xce\xce\xc4: \xc0\xed\xe0 15.03.2023\r\n")));
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
}

TEST_F(BlankBinding, AMissingBlankWritesAnOutputWithoutText)
{
  const QString out = folder + QStringLiteral("/empty.txt");
  save(folder + QStringLiteral("/missing.rtf"), out);
  // Without this check a file that was never written would pass as an empty one.
  ASSERT_TRUE(QFile::exists(out));
  EXPECT_TRUE(read(out).isEmpty());
}

TEST_F(BlankBinding, ShowBlankaWithModeThreeCreatesAndFreesTheEditor)
{
  ScopedLibrary vaziruv(QStringLiteral("Vaziruv.dll"));
  const QByteArray blankName = QFile::encodeName(folder + QStringLiteral("/blank.rtf"));
  int shown = 0;
  SetFilledBlankViewer([&](const QTextDocument*, const QorPageDocument*, QWidget*) { ++shown; });
  vaziruv.procedure<ShowBlankaProc>("ShowBlanka")(&records, blankName.constData(), 3, 45000, 45030, "firm");
  // The viewer refers to the local counter, so it must be removed before the test ends.
  SetFilledBlankViewer({});
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
}

TEST_F(BlankBinding, EditModeShowsTheCopiesInTheTextEditorWithWordWrapSwitched)
{
  QTextDocument merged;
  merged.setPlainText(QStringLiteral("Ана\n\nБорис\n"));
  QString title;
  QString text;
  bool wrapped = false;
  // Both flags start with the opposite of the expected value, so the checks fail if the editor was
  // never reached.
  bool modified = true;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The editor's class is recognised by its name through the meta-object; any other modal window
    // is left alone and the next tick looks again.
    if (!editor || !editor->inherits("TRE"))
      return;
    poll.stop();
    title = editor->windowTitle();
    auto* edit = editor->findChild<QTextEdit*>();
    ASSERT_NE(edit, nullptr);
    text = edit->toPlainText();
    wrapped = edit->lineWrapMode() != QTextEdit::NoWrap;
    modified = edit->document()->isModified();
    // ShowFilledBlank returns only after the editor is closed, so everything has to be read before
    // this.
    editor->reject();
  });
  // The timer must run before the call below, because only the editor's own event loop can fire
  // it.
  poll.start(10);
  ShowFilledBlank(&merged, nullptr, nullptr);
  EXPECT_EQ(title, QStringLiteral("Редакция на бланки"));
  EXPECT_EQ(text, merged.toPlainText());
  EXPECT_TRUE(wrapped);
  EXPECT_FALSE(modified);
}

} // namespace BlankBindingTest
