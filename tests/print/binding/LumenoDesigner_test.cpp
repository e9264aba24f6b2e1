// The description designer opened from a library through the shared
// library's wrapper, as another module opens it.
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace LumenoDesignerTest {

// A copy of its own: texts the library made from its literals point into the
// library, which is freed once the call returns.
QString own(const QString& text)
{
  // The constructor taking a pointer and a length allocates and copies the characters. An ordinary
  // QString copy would go on pointing at the same data.
  return QString(text.constData(), text.size());
}

// The whole conversation happens inside one blocking wrapper call: the handler inspects the
// designer, opens its settings window, makes a change and leaves. The checks run on copies after
// the library is gone.
TEST(LumenoDesigner, DescribeBlankOpensTheDesignerAndAsksBeforeChangesAreLost)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  ScriptedAnswers::clear();
  QStringList stored;
  // Records each text handed over for saving. The list has to stay empty, as the change is refused
  // at the end.
  const TQorSaveCallback callback = [&](const QString& text) {
    stored << text;
    return true;
  };
  QString caption;
  QStringList hints;
  int rows = -1;
  QString view;
  bool hasStatus = false;
  QStringList pageTitles;
  QStringList asked;
  ModalDriver::onNextModal([&](QWidget* w) {
    caption = own(w->windowTitle());
    for (const char* name : {"btnBlank", "btnEditor", "sbRunBlank", "btnSave", "btnLoad"})
      hints << own(w->findChild<QToolButton*>(QString::fromLatin1(name))->toolTip());
    rows = w->findChild<QTreeWidget*>(QStringLiteral("TntListView1"))->topLevelItemCount();
    auto* edit = w->findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
    view = own(edit->toPlainText());
    hasStatus = w->findChild<QStatusBar*>(QStringLiteral("StatusBar1")) != nullptr;
    // The settings window needs its own handler, registered before btnRoot is clicked, because
    // that click returns only after the settings window has been closed.
    ModalDriver::onNextModal(
        [&](QWidget* settings) {
          auto* pages = settings->findChild<QTabWidget*>();
          // Without a tab widget the titles stay empty, and the comparison after the call fails
          // instead of the handler crashing.
          for (int i = 0; pages && i < pages->count(); ++i)
            pageTitles << own(pages->tabText(i));
          settings->close();
        },
        w);
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("btnRoot")), Qt::LeftButton);
    // One inserted space is enough to count as a change, which makes the exit button ask its
    // question.
    edit->insertPlainText(QStringLiteral(" "));
    // Queued before the click, since the question comes up during it. mrNo leaves the designer
    // without calling the callback.
    ScriptedAnswers::push(mrNo);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnExit")), Qt::LeftButton);
    for (const QString& text : ScriptedAnswers::answered())
      asked << own(text);
    // Done inside the handler, while the library is still loaded and the recorded texts can still
    // be released.
    ScriptedAnswers::clear();
  });
  ExpDescribeBlank(nullptr, nullptr, QStringLiteral("<Print><TextBox ObjectTypeIdx=\"1\">a</TextBox></Print>"), {},
                   callback, QStringLiteral("<BlankAddParams BlankName=\"Фиш\"/>"));
  // The name in the caption comes from BlankName in the last argument, not from the description.
  EXPECT_EQ(caption, QStringLiteral("Описание на бланка \"Фиш\""));
  EXPECT_EQ(hints, (QStringList{QStringLiteral("Визуализация в бланка"), QStringLiteral("Визуализация в редактор"),
                                QStringLiteral("Изпълнение на бланката според настройките"),
                                QStringLiteral("Запис във файл"), QStringLiteral("Зареждане от файл")}));
  EXPECT_EQ(rows, 1);
  // The root as given, completed by the show step; no setting written in.
  EXPECT_TRUE(view.startsWith(QStringLiteral("<Print ActionType=\"0\" Path=\"\""))) << view.toStdString();
  // Cuts the view at the first '>', so this looks at the root tag alone.
  EXPECT_FALSE(view.section(QLatin1Char('>'), 0, 0).contains(QStringLiteral("FontName")));
  EXPECT_TRUE(hasStatus);
  EXPECT_EQ(pageTitles, (QStringList{QStringLiteral("Общи настройки"), QStringLiteral("Допълнителни настройки")}));
  EXPECT_EQ(asked, QStringList{QStringLiteral("Желаете ли да запишете направените промени?")});
  EXPECT_TRUE(stored.isEmpty());
}

} // namespace LumenoDesignerTest
