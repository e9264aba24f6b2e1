/*
 * Tests how formulas are rendered in Bulgarian and how that rendering reaches the user.
 * TranslateFormula replaces keywords and field names by their captions; the keyword menu inserts
 * formula words into an edit; TQorTranslatePanel asks its OnGetTranslatedText handler for a text
 * and shows it as a hint under the mouse or in a window after a click. Without a handler, or with
 * an empty text, the panel shows nothing.
 */
#include "QorStringFuncU.h"
#include "QorTranslatePanel.h"
#include "ModalDriver.h"
#include "TextMemoFormsU.h"

#include <QAction>
#include <QDialog>
#include <QTextEdit>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrint.h"

namespace {

struct RenderCase {
  const char* name;
  const char* formula;
  const char* rendering;
};

class FormulaRendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(FormulaRendering, Translate)
{
  // Each entry is a name, an equals sign and a caption. Names match in any case, and an empty
  // caption leaves the name as written in the formula.
  const QStringList names = {QStringLiteral("Amount=Сума"), QStringLiteral("Сума2=Втора сума"),
                             QStringLiteral("NoCaption=")};
  EXPECT_EQ(TranslateFormula(QString::fromUtf8(GetParam().formula), names), QString::fromUtf8(GetParam().rendering));
}

// A formula is split at delimiters and whole words are looked up. Сума2 therefore matches as one
// name, though it begins with a caption used by another entry. The pair := becomes =, while a
// colon alone stays. Line breaks are kept, but tabs around a word are dropped.
const RenderCase renderCases[] = {
    {"ColourRule", "if Amount > 0 then Result := Round(Amount)", "ако Сума > 0 тогава Резултат = Закръгление(Сума)"},
    {"EndsWithWord", "amount", "Сума"},
    {"EndsWithDelimiter", "Abs(amount)", "Абсолютна стойност(Сума)"},
    {"TwoLines", "if a > 1 then\r\nresult := 2", "ако a > 1 тогава\r\nРезултат = 2"},
    {"CyrillicNameWhole", "Сума2 * 2", "Втора сума * 2"},
    {"ResultAnyCase", "result RESULT", "Резултат Резултат"},
    {"BeginStays", "begin end while do for to repeat until not", "begin end while do for to repeat until not"},
    {"LoneColon", "a : b", "a : b"},
    {"AllKeywords", "DD MM YY else and or now", "Ден Месец Година иначе и или Текуща дата и/или час"},
    {"EmptyCaptionKeepsName", "NoCaption + 1.5", "NoCaption + 1.5"},
    {"TabTrimmedFromWord", "\tamount\t+x", "Сума+x"},
    {"OtherDelimiters", "a#b'c,d;e^f|g", "a#b'c,d;e^f|g"},
};

INSTANTIATE_TEST_SUITE_P(Table, FormulaRendering, ::testing::ValuesIn(renderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaKeywordMenu, AddsFourteenItemsThatInsertAtCaret)
{
  QWidget owner;
  auto* edit = new QLineEdit(&owner);
  edit->setText(QStringLiteral("x  y"));
  edit->setCursorPosition(2);
  QMenu menu(&owner);
  menu.addAction(QStringLiteral("first"));
  menu.addAction(QStringLiteral("second"));
  // Ties the menu to the edit its items write into, so it has to be done before an item is
  // triggered.
  SetPopupComponent(&menu, edit);
  // The submenu goes in at index 1, between the two existing actions; 77 and the name end up in
  // the action's data and object name.
  FillFormulaPrivWordsInPopUpMenu(&menu, 77, 1, QStringLiteral("miWords"));
  ASSERT_EQ(menu.actions().size(), 3);
  QAction* item = menu.actions().at(1);
  EXPECT_EQ(item->text(), QStringLiteral("Служебни думи"));
  EXPECT_EQ(item->objectName(), QStringLiteral("miWords"));
  EXPECT_EQ(item->data().toInt(), 77);
  const QList<QAction*> words = item->menu()->actions();
  ASSERT_EQ(words.size(), 14);
  EXPECT_EQ(words.at(0)->text(), QStringLiteral("Result := (Резултат)"));
  EXPECT_EQ(words.at(13)->text(), QStringLiteral("Now(2) (Текущ час)"));
  words.at(0)->trigger();
  // Only the part before the bracketed explanation is inserted. At caret 2 in "x  y" it goes
  // between the two spaces, and its own trailing space makes two before the y.
  EXPECT_EQ(edit->text(), QStringLiteral("x Result :=  y"));
  edit->setSelection(0, 1);
  words.at(2)->trigger();
  // A selection is replaced: the x gives way to Abs().
  EXPECT_EQ(edit->text(), QStringLiteral("Abs() Result :=  y"));

  // Index -1 appends at the end, and a null menu in the last call is ignored.
  FillFormulaPrivWordsInPopUpMenu(&menu, 0, -1, QString());
  EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("Служебни думи"));
  FillFormulaPrivWordsInPopUpMenu(nullptr, 0, 0, QString());
}

TEST(TranslatePanel, Defaults)
{
  TQorTranslatePanel panel;
  EXPECT_EQ(panel.Caption(), QStringLiteral("превод"));
  EXPECT_EQ(panel.width(), 47);
  EXPECT_EQ(panel.height(), 15);
  EXPECT_EQ(panel.palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
}

TEST(TranslatePanel, HintWhileMouseIsOverAndRestoredAfter)
{
  // The hint font is shared by the whole application. The panel changes it while the mouse is over
  // it, so it has to be put back on leaving or every other hint would keep it.
  const QFont before = QToolTip::font();
  TQorTranslatePanel panel;
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QEvent leave(QEvent::Leave);

  QApplication::sendEvent(&panel, &enter); // no handler: nothing changes
  EXPECT_EQ(QToolTip::font(), before);
  EXPECT_TRUE(panel.toolTip().isEmpty());

  panel.OnGetTranslatedText = [](QObject*, QString& t) { t = QStringLiteral("ако Сума > 0"); };
  QApplication::sendEvent(&panel, &enter);
  EXPECT_EQ(panel.toolTip(), QStringLiteral("ако Сума > 0"));
  EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Courier New"));
  QApplication::sendEvent(&panel, &leave);
  EXPECT_EQ(QToolTip::font(), before);
}

TEST(TranslatePanel, ClickRunsOnClickThenHandsTheRenderingOn)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TQorTranslatePanel panel;
  panel.show();
  QStringList order;
  QObject::connect(&panel, &TQorTranslatePanel::clicked, [&] { order << QStringLiteral("click"); });
  QObject::connect(&panel, &TQorTranslatePanel::showTranslatedText, [&](const QString& t) { order << t; });
  QTest::mouseClick(&panel, Qt::LeftButton);
  // The click is signalled even without a handler, but nothing follows it.
  EXPECT_EQ(order, QStringList({"click"}));

  panel.OnGetTranslatedText = [](QObject* sender, QString& t) {
    // An empty text for a null sender makes the test fail if the panel does not pass itself on.
    t = sender ? QStringLiteral("превод на формулата") : QString();
  };
  // The click opens the rendering's window.
  QString title;
  QString shownText;
  ModalDriver::onNextModal([&](QWidget* w) {
    title = w->windowTitle();
    if (auto* form = qobject_cast<TTextForm*>(w)) {
      shownText = form->Text->toPlainText();
      EXPECT_TRUE(form->Text->isReadOnly());
    }
    // The window is modal, so it must be closed from here for the mouse click below to return.
    qobject_cast<QDialog*>(w)->reject();
  });
  QTest::mouseClick(&panel, Qt::LeftButton);
  // The list still holds the first click. The second adds its own entry and then the text, which
  // proves that click handlers run before the rendering is handed on.
  EXPECT_EQ(order, QStringList({"click", "click", "превод на формулата"}));
  EXPECT_EQ(title, QStringLiteral("Превод"));
  EXPECT_EQ(shownText, QStringLiteral("превод на формулата"));

  // The handler leaves the text empty, so neither the signal nor the window may follow.
  panel.OnGetTranslatedText = [](QObject*, QString&) {};
  QSignalSpy shown(&panel, &TQorTranslatePanel::showTranslatedText);
  panel.Click();
  EXPECT_EQ(shown.count(), 0);
}

} // namespace
