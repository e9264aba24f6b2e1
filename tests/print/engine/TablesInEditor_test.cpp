/*
 * Checks the lines that data tables and a text file give in the report editor window, and what
 * happens when a definition is bad or the filling is stopped. The calls that show the editor block
 * until it closes, so a test first queues onEditor, whose timer finds the modal window, copies its
 * state into the test's locals and closes it. The expectations on those locals come after the
 * blocking call has returned. The test of the stopped progress fills an editor of its own instead
 * and uses its own timer to press the stop button.
 */
#include "../../core/ModalDriver.h"

#include "EditorForm.h"
#include "GlobalUText.h"
#include "MemDataSet.h"
#include "PrintEditorU.h"
#include "PrintTableAttributes.h"
#include "QStringPrint.h"
#include "QorEditorFrameU.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace TablesInEditorTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Builds an open data set with one posted row per value, Amount counting from 1: {"A1", "B2"}
// gives (A1, 1) and (B2, 2). An empty list gives an open set without rows. The caller owns the set
// and must keep it alive while a description list points to it.
std::unique_ptr<MemDataSet> codes(const QStringList& values)
{
  auto ds = std::make_unique<MemDataSet>();
  Field* code = ds->addField(QStringLiteral("Code"), FieldType::String, 10);
  code->setDisplayLabel(S("Код"));
  code->setDisplayWidth(5);
  ds->addField(QStringLiteral("Amount"), FieldType::Integer)->setDisplayWidth(4);
  ds->open();
  int n = 0;
  for (const QString& v : values) {
    ds->append();
    code->setAsString(v);
    ds->field(1)->setAsInteger(++n);
    ds->post();
  }
  return ds;
}

// Runs `action` on the editor window once it is shown modally, then closes it.
// A chain of a finished test stops instead of closing a later test's editor.
void onEditor(const std::function<void(TfrmEditor&)>& action, int attempts = 500,
              const ::testing::TestInfo* owner = ModalDriver::currentTest())
{
  // Each look at the active window comes 10 ms after the last, so the default 500 attempts wait
  // about five seconds. The action is captured by copy because onEditor returns before the timer
  // fires, but the locals the action refers to must outlive the chain.
  QTimer::singleShot(10, [action, attempts, owner] {
    if (ModalDriver::currentTest() != owner)
      return;
    auto* editor = qobject_cast<TfrmEditor*>(QApplication::activeModalWidget());
    if (editor && editor->isVisible()) {
      action(*editor);
      // The modified flag is cleared first, so that closing does not depend on what the action did
      // to the text. The blocked call in the test returns once the window is closed.
      editor->Frame->SetModified(false);
      editor->close();
      return;
    }
    if (attempts > 0)
      onEditor(action, attempts - 1, owner);
  });
}

class TablesInEditor : public ::testing::Test {
protected:
  ModalDriver::PlatformLimitWarningsAllowed warnings;
};

TEST_F(TablesInEditor, TitleAndClosingLinesOnlyAroundTheUsableTables)
{
  auto first = codes({QStringLiteral("A1"), QStringLiteral("B2")});
  auto second = codes({QStringLiteral("C3")});
  auto closed = codes({});
  closed->close();
  // Puts the cursor on record 2, so the recNo check at the end shows that walking the rows left
  // the position as it was.
  first->last();
  const QStringList pre{QStringLiteral("pre")}, title{QStringLiteral("title")},
      closing{QStringLiteral("closing")}, post{QStringLiteral("post")};

  TDSetWithDescriptionList tables;
  tables.push_back(std::make_unique<TDSetWithDescription>(first.get(), QString(), false));
  // An item without a data set between two usable ones gives no lines of its own and does not
  // affect the title and closing lines.
  tables.push_back(std::make_unique<TDSetWithDescription>(nullptr, QString(), false));
  tables.push_back(std::make_unique<TDSetWithDescription>(second.get(), QString(), false));
  const QStringList lines =
      PrintTablesToLines(tables, &pre, &title, &closing, &post, true, true, QStringLiteral("["), QStringLiteral("]"),
                         QString(), nullptr);
  EXPECT_EQ(lines.count(QStringLiteral("[title]")), 1);
  EXPECT_EQ(lines.indexOf(QStringLiteral("[title]")), 1);
  EXPECT_EQ(lines.count(QStringLiteral("[pre]")), 2);
  EXPECT_EQ(lines.count(QStringLiteral("[post]")), 2);
  EXPECT_EQ(lines.count(QStringLiteral("[closing]")), 1);
  EXPECT_EQ(lines.last(), QStringLiteral("[post]"));
  EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("[closing]"));

  // An unusable first item takes the title lines with it, an unusable last
  // item the closing lines.
  TDSetWithDescriptionList around;
  around.push_back(std::make_unique<TDSetWithDescription>(closed.get(), QString(), false));
  around.push_back(std::make_unique<TDSetWithDescription>(first.get(), QString(), false));
  around.push_back(std::make_unique<TDSetWithDescription>(closed.get(), QString(), false));
  const QStringList none =
      PrintTablesToLines(around, nullptr, &title, &closing, nullptr, true, true, QString(), QString(), QString(), nullptr);
  EXPECT_FALSE(none.contains(QStringLiteral("title")));
  EXPECT_FALSE(none.contains(QStringLiteral("closing")));

  QString shown;
  QString family;
  // Starts as true, so the check below fails if the editor never appeared and the action never
  // ran.
  bool modified = true;
  onEditor([&](TfrmEditor& editor) {
    shown = editor.Frame->RichEdit->toPlainText();
    family = editor.Frame->EditorFont().family();
    modified = editor.Frame->Modified();
  });
  ShowTablesInEditor(tables, &pre, &title, &closing, &post, true, true, QStringLiteral("["), QStringLiteral("]"),
                     QString());
  EXPECT_EQ(shown, lines.join(QLatin1Char('\n')));
  EXPECT_FALSE(modified);
  EXPECT_FALSE(family.isEmpty());
  EXPECT_EQ(first->recNo(), 2);
  EXPECT_FALSE(first->controlsDisabled());
  EXPECT_FALSE(second->controlsDisabled());
}

TEST_F(TablesInEditor, ABadDefinitionRaisesBeforeAnyWindow)
{
  auto ds = codes({QStringLiteral("A1")});
  TDSetWithDescriptionList tables;
  // The description is an element without its end tag, which is what makes the call throw.
  tables.push_back(std::make_unique<TDSetWithDescription>(ds.get(), QStringLiteral("<Table>"), false));
  bool opened = false;
  onEditor([&](TfrmEditor&) { opened = true; }, 20);
  EXPECT_THROW(ShowTablesInEditor(tables, nullptr, nullptr, nullptr, nullptr, false, false, QString(), QString(),
                                  QString()),
               EQorException);
  // Twenty attempts end after about 210 ms, so 300 ms lets the chain run out. Only then does a
  // false value prove that no window came, and no timer is left holding a reference to the local.
  QTest::qWait(300);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(ds->controlsDisabled());
}

TEST_F(TablesInEditor, StoppingTheProgressKeepsTheLinesAddedSoFar)
{
  QStringList lines;
  // So many lines keep the filling busy long enough for the 5 ms timer to find the progress window
  // and stop it partway.
  for (int i = 0; i < 400000; ++i)
    lines << QStringLiteral("ред %1").arg(i);
  TfrmEditor editor;
  QString caption;
  QTimer stopper;
  stopper.setInterval(5);
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* stop = w->findChild<QAbstractButton*>(QStringLiteral("StopButton"));
      if (w->objectName() == QStringLiteral("IndForm") && w->isVisible() && stop) {
        // The texts are collected before the click, since the window may be gone after it.
        caption = w->windowTitle();
        for (QLabel* label : w->findChildren<QLabel*>())
          caption += QLatin1Char('|') + label->text();
        stop->click();
        stopper.stop();
        return;
      }
    }
  });
  stopper.start();
  const int added = FillEditorLines(editor, lines, TPrintTableFont{});
  EXPECT_GT(added, 0);
  EXPECT_LT(added, lines.size());
  // Lines go in by the thousand and a stop takes effect between portions: 3000 would be a valid
  // result, 3500 would not.
  EXPECT_EQ(added % 1000, 0);
  EXPECT_EQ(editor.Frame->RichEdit->document()->blockCount(), added);
  EXPECT_TRUE(caption.contains(S("Подготовка за визуализация"))) << caption.toStdString();
  EXPECT_FALSE(editor.Frame->Modified());
}

TEST_F(TablesInEditor, ADosFileShowsReadableCyrillic)
{
  const QString name = TestSupport::newTempFolder(QStringLiteral("dosfile")) + QStringLiteral("/report.txt");
  QStringEncoder encode("windows-1251");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The text is encoded as windows-1251 and then turned into DOS bytes, so the editor has to undo
  // the DOS encoding to show it. The \r\n in the file becomes a single line break in the editor.
  file.write(WindowsCyrillicToDosCyrillic(encode(S("Шофьор ЩЪРК\r\nящ"))));
  file.close();
  QString shown;
  QString title;
  onEditor([&](TfrmEditor& editor) {
    shown = editor.Frame->RichEdit->toPlainText();
    title = editor.windowTitle();
  });
  ShowFileInEditor(name, true);
  EXPECT_EQ(shown, S("Шофьор ЩЪРК\nящ"));
  EXPECT_TRUE(title.startsWith(QStringLiteral("report.txt - "))) << title.toStdString();
}

} // namespace TablesInEditorTest
