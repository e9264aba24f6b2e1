/*
 * Exercises the error and warning message windows, the text prompt and the wait window through
 * their real widgets. Children are looked up by object name, so renaming a widget in a form breaks
 * these tests. Some tests build a form directly, show it and compare its geometry, link text or
 * clipboard output. Others call the blocking functions such as ShowErrorMsg, and for those a
 * callback must be registered with ModalDriver first, because the call returns only after that
 * callback has closed the window.
 */
#include "ErrorFormU.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "QorLinkLabel.h"
#include "WarningFormU.h"
#include "WaitU.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

class DetailsBox : public ::testing::Test {
protected:
  // The display name turns up in the window title and in the copied text, so the expected strings
  // below depend on this exact word.
  void SetUp() override { QApplication::setApplicationDisplayName(QStringLiteral("Заплати")); }
  void TearDown() override { ResetSessionVariables(); }

  // Measured from the live panel because its height depends on the message text; the panel must
  // exist, since the result is dereferenced at once.
  static int topHeight(const QWidget& f) { return f.findChild<QFrame*>(QStringLiteral("pnlTop"))->height(); }
  static TQorLinkLabel* link(const QWidget& f) { return f.findChild<TQorLinkLabel*>(QStringLiteral("QorLinkLabel1")); }
  static QWidget* memoPanel(const QWidget& f) { return f.findChild<QFrame*>(QStringLiteral("PnlMemo")); }

  // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole test
  // body.
  ModalDriver::PlatformLimitWarningsAllowed sizeHints_;
};

TEST_F(DetailsBox, WithoutDetailsNoMemoNoLinkAndShortHeight)
{
  TErrorForm form(nullptr, QStringLiteral("Кратко съобщение"), QString());
  form.show();
  EXPECT_FALSE(memoPanel(form)->isVisible());
  EXPECT_FALSE(link(form)->isVisible());
  EXPECT_EQ(topHeight(form), TMessageDetailsForm::TopMinHeight);
  // With no details the memo takes no share of the height: the form is just the top panel plus the
  // bottom strip.
  EXPECT_EQ(form.height(), topHeight(form) + TMessageDetailsForm::BottomHeight);
  EXPECT_EQ(form.width(), TMessageDetailsForm::MinWidth);
}

TEST_F(DetailsBox, LinkTogglesDetailsAndHeight)
{
  TErrorForm form(nullptr, QStringLiteral("Грешка при запис"), QStringLiteral("SQL: constraint failed"));
  form.show();
  // Taken once while expanded; the later checks reuse it, so they also prove that toggling leaves
  // the top panel's height alone.
  const int top = topHeight(form);
  EXPECT_TRUE(memoPanel(form)->isVisible());
  EXPECT_EQ(link(form)->text(), QStringLiteral("Скрий детайли <<"));
  // The bottom strip takes 37 pixels and the open memo 63 more, so a top panel of 80 gives 180
  // open and 117 closed.
  EXPECT_EQ(form.height(), top + 37 + 63);
  // The minimum has to follow each toggle. A minimum left over from the open state would keep the
  // form from shrinking when the memo is hidden.
  EXPECT_EQ(form.minimumHeight(), form.height());
  EXPECT_EQ(form.findChild<QPlainTextEdit*>(QStringLiteral("MemoDetails"))->toPlainText(),
            QStringLiteral("SQL: constraint failed"));

  QTest::mouseClick(link(form), Qt::LeftButton);
  EXPECT_FALSE(memoPanel(form)->isVisible());
  EXPECT_EQ(link(form)->text(), QStringLiteral("Покажи детайли >>"));
  EXPECT_EQ(form.height(), top + 37);
  EXPECT_EQ(form.minimumHeight(), form.height());

  // The first toggle went through a mouse event, this one calls the link's own method; both must
  // lead to the same switch.
  link(form)->Click();
  EXPECT_TRUE(memoPanel(form)->isVisible());
  EXPECT_EQ(form.height(), top + 100);
}

TEST_F(DetailsBox, LongMessageWrapsWithinPartOfTheScreen)
{
  QString longText;
  // Sixty repeats of 22 characters make 1320 characters, enough to need several lines at the
  // widest form allowed.
  for (int i = 0; i < 60; ++i) {
    longText += QStringLiteral("много дълго съобщение ");
  }
  TErrorForm form(nullptr, longText, QString());
  form.show();
  const int screenWidth = form.screen()->availableGeometry().width();
  auto* label = form.findChild<QLabel*>(QStringLiteral("LabelError"));
  // The width stops at 55 percent of the available screen, in whole pixels, but never below
  // MinWidth: a screen 1920 wide gives 1056 if MinWidth is smaller.
  EXPECT_EQ(form.width(), std::max(TMessageDetailsForm::MinWidth, screenWidth * 55 / 100));
  EXPECT_TRUE(label->wordWrap());
  // 57 pixels of the form's width are not available to the label, so a form 1056 wide leaves it at
  // most 999.
  EXPECT_LE(label->width(), form.width() - 47 - 10);
  EXPECT_GT(topHeight(form), TMessageDetailsForm::TopMinHeight);
  // The panel grows with the wrapped label: 16 pixels above and 20 below, so a label 100 high
  // needs a panel of 136.
  EXPECT_EQ(topHeight(form), 16 + label->height() + 20);
}

TEST_F(DetailsBox, WholeHeadlineShows)
{
  for (const QString& text : {QStringLiteral("Възникнала е непредвидена грешка!"),
                              QStringLiteral("Възникнала е грешка при изпълнение на заявка към базата данни!")}) {
    SCOPED_TRACE(text.toStdString());
    TErrorForm form(nullptr, text, QStringLiteral("подробности"));
    form.show();
    auto* label = form.findChild<QLabel*>(QStringLiteral("LabelError"));
    // Every line of the text at the label's own width fits its height and the top panel.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // The label must be as wide as the text on one line, or fill the free width if the text is
    // longer. In a form 500 wide, 443 are free: a text of 200 needs at least 200, one of 600 needs
    // 443.
    EXPECT_GE(label->width(), std::min(label->fontMetrics().horizontalAdvance(text), form.width() - 47 - 10));
    EXPECT_LE(label->y() + label->height(), topHeight(form));
  }
}

TEST_F(DetailsBox, CopyButtonPutsCaptionMessageAndDetails)
{
  TErrorForm error(nullptr, QStringLiteral("Съобщение"), QStringLiteral("Подробности"));
  error.show();
  auto* copy = error.findChild<QToolButton*>(QStringLiteral("TntSpeedButton4"));
  EXPECT_EQ(copy->toolTip(), QStringLiteral("Копирай съобщението за грешка в клипборда"));
  QTest::mouseClick(copy, Qt::LeftButton);
  // Caption, message and details are separated by CRLF pairs, and the details follow their heading
  // after a single CRLF.
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Грешка в Заплати:\r\n\r\nСъобщение\r\n\r\nДетайли:\r\nПодробности"));

  TWarningForm warning(nullptr, QStringLiteral("Съобщение"), QString());
  // The warning form names its label and closing button differently from the error form, but the
  // copy button has the same name in both.
  EXPECT_NE(warning.findChild<QLabel*>(QStringLiteral("LabelWarning")), nullptr);
  EXPECT_NE(warning.findChild<QPushButton*>(QStringLiteral("TntSpeedButton1")), nullptr);
  auto* wcopy = warning.findChild<QToolButton*>(QStringLiteral("TntSpeedButton4"));
  EXPECT_EQ(wcopy->toolTip(), QStringLiteral("Копирай съобщението за предупреждение в клипборда"));
  // This form was never shown, so the button is triggered directly instead of by a mouse event.
  wcopy->click();
  // Empty details still leave their heading and the line break after it in the copied text.
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Предупреждение в Заплати:\r\n\r\nСъобщение\r\n\r\nДетайли:\r\n"));
}

TEST_F(DetailsBox, EnterOrEscapeClosesAlsoFromTheMemo)
{
  TErrorForm form(nullptr, QStringLiteral("x"), QStringLiteral("y"));
  form.show();
  // The key is sent to the memo, not the form, to prove that the text box does not swallow it.
  QTest::keyClick(form.findChild<QPlainTextEdit*>(QStringLiteral("MemoDetails")), Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  // The form lives on the stack and is shown a second time, so closing it may only hide it, not
  // delete it.
  form.show();
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(DetailsBox, ShowErrorMsgShowsTheErrorFormModally)
{
  QString seenLabel;
  QString seenDetails;
  QString seenCaption;
  // Registered before the call below, which blocks. The values are copied into outer strings while
  // the window exists and compared after it has closed.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TErrorForm*>(w);
    ASSERT_NE(form, nullptr);
    seenLabel = form->message();
    seenDetails = form->details();
    seenCaption = form->windowTitle();
    // Pressing the button ends the modal state and lets ShowErrorMsg return.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
  });
  ShowErrorMsg(QStringLiteral("Файлът липсва"), QStringLiteral("/tmp/x.xml"));
  EXPECT_EQ(seenLabel, QStringLiteral("Файлът липсва"));
  EXPECT_EQ(seenDetails, QStringLiteral("/tmp/x.xml"));
  EXPECT_EQ(seenCaption, QStringLiteral("Заплати"));

  // Starts false so that a callback that never runs, or one that gets another kind of window,
  // fails the check at the end.
  bool warningSeen = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    warningSeen = qobject_cast<TWarningForm*>(w) != nullptr;
    w->close();
  });
  ShowWarningMsg(QStringLiteral("Внимание"), QString());
  EXPECT_TRUE(warningSeen);
}

TEST(WaitWindow, PictureAndCentredLabel)
{
  // The number picks one of four pictures: the loop below expects Image3 visible and the other
  // three hidden.
  TWait wait(nullptr, 3);
  EXPECT_EQ(wait.size(), QSize(257, 82));
  EXPECT_TRUE(wait.windowFlags().testFlag(Qt::FramelessWindowHint));
  wait.show();
  EXPECT_EQ(wait.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Моля изчакайте..."));
  for (int i = 1; i <= 4; ++i) {
    auto* image = wait.findChild<QLabel*>(QStringLiteral("Image%1").arg(i));
    EXPECT_EQ(image->isVisible(), i == 3) << i;
  }
  EXPECT_EQ(wait.findChild<QLabel*>(QStringLiteral("Image3"))->pos(), QPoint(23, 25));
  auto* label2 = wait.findChild<QLabel*>(QStringLiteral("Label2"));
  EXPECT_FALSE(label2->isVisible());
  // The second label stays hidden until it is given a text.
  wait.SetLabel(QStringLiteral("Запис на 10 реда"));
  EXPECT_TRUE(label2->isVisible());
  EXPECT_EQ(label2->text(), QStringLiteral("Запис на 10 реда"));
  // Centred in the 257 pixel width with whole-number division, so a label 100 wide starts at 78.
  // It must be placed again when the text changes its width.
  EXPECT_EQ(label2->x(), (257 - label2->width()) / 2);
}

// Text from outside (a web service's reason phrase, a file or record name)
// is shown as it is written: markup in it is never drawn, nothing it names is
// loaded. Checked in the windows as they are shown.
TEST_F(DetailsBox, OutsideTextInAMessageWindowIsPlainText)
{
  // Holds a bold tag and an image reference, which a label that accepts rich text could render or
  // try to load.
  const QString outside = QStringLiteral("Грешка (404 - <b>Не е намерено</b><img src=\"http://127.0.0.1:9/x.png\">)");
  // Pairs the object names of a window and its message label with the call that opens that window.
  struct Case {
    const char* window;
    const char* label;
    std::function<void()> show;
  };
  const QList<Case> cases = {
      {"ErrorForm", "LabelError", [&] { ShowErrorMsg(outside, QStringLiteral("подробности")); }},
      {"WarningForm", "LabelWarning", [&] { ShowWarningMsg(outside, QStringLiteral("подробности")); }},
      {"InputQueryForm", "Prompt", [&] {
         QString value;
         InputQueryQor(QStringLiteral("Въпрос"), outside, value);
       }},
  };
  for (const Case& c : cases) {
    bool seen = false;
    ModalDriver::onNextModal([&](QWidget* w) {
      EXPECT_EQ(w->objectName(), QLatin1String(c.window));
      auto* label = w->findChild<QLabel*>(QLatin1String(c.label));
      EXPECT_NE(label, nullptr) << c.window;
      // A plain check instead of an early return, so that a missing label still reaches the reject
      // below. Leaving the dialog open would keep the blocking call from returning.
      if (label) {
        seen = true;
        EXPECT_EQ(label->text(), outside) << c.window;
        // Comparing the text is not enough, because QLabel returns the same source string when it
        // draws it as markup; the format decides what is shown.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.window;
      }
      if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    });
    c.show();
    EXPECT_TRUE(seen) << c.window;
  }
}
