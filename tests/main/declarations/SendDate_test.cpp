// The boxes "Дата на изпращане": a typed date the field refuses keeps the box
// open to be corrected however the user means to close it (OK clicked, Enter,
// the title bar's close), and the date corrected is the date given back,
// never the date the box was preset with.
#include "DeclrFormFrame.h"
#include "SmallDialogs.h"

#include "GlobalUClock.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "QorDateTimePicker.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace SendDateTest {

enum class Close { OkClicked, Enter, TitleBar };

struct SendDateCase {
  const char* name;
  QDate (*ask)();
  Close close;
};

inline void PrintTo(const SendDateCase& c, std::ostream* os) { *os << c.name; }

// The user's way of closing the box.
void closeBox(QDialog* dialog, Close close)
{
  switch (close) {
  case Close::OkClicked: {
    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == QLatin1String("OK"))
        ok = b;
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    break;
  }
  case Close::Enter: QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return); break;
  case Close::TitleBar: dialog->close(); break;
  }
}

class SendDateBox : public ::testing::TestWithParam<SendDateCase> {
protected:
  ModalDriver::PlatformLimitWarningsAllowed platform_;
  void SetUp() override
  {
    SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    QuietProcessing = false;
  }
  void TearDown() override { SetQorNow(QDateTime()); }
};

TEST_P(SendDateBox, ARefusedTypedDateKeepsItOpenForCorrection)
{
  const SendDateCase& c = GetParam();
  QStringList refusals;
  bool stayedOpen = false;
  QString kept;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Дата на изпращане"));
    auto* picker = dialog->findChild<TQorDateTimePicker*>(QStringLiteral("DateTimePicker1"));
    ASSERT_NE(picker, nullptr);
    QApplication::setActiveWindow(dialog);
    picker->setFocus(Qt::TabFocusReason);
    {
      ModalDriver::CloseEveryModal closer([&refusals](QWidget* box) {
        if (auto* m = qobject_cast<QMessageBox*>(box))
          refusals << m->text();
      });
      QTest::keyClicks(picker, QStringLiteral("31.02.2026"));
      closeBox(dialog, c.close);
      for (int i = 0; i < 20 && refusals.isEmpty(); ++i)
        QTest::qWait(10);
    }
    stayedOpen = dialog->isVisible();
    kept = picker->findChild<QLineEdit*>()->text();
    // The refused text stands selected in the focused field: typing corrects it.
    picker->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(picker, QStringLiteral("15022026"));
    closeBox(dialog, c.close);
  });
  EXPECT_EQ(c.ask(), QDate(2026, 2, 15));
  EXPECT_TRUE(stayedOpen) << "the box stays open over the refused date";
  EXPECT_EQ(kept, QStringLiteral("31.02.2026")) << "the refused text stays to be corrected";
  EXPECT_EQ(refusals, QStringList{QStringLiteral("\"31.02.2026\" не е валидна дата за поле \"Дата на изпращане\".")});
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SendDateBox,
    ::testing::Values(SendDateCase{"DeclarationsOkClicked", AskDeclrSendDate, Close::OkClicked},
                      SendDateCase{"DeclarationsEnter", AskDeclrSendDate, Close::Enter},
                      SendDateCase{"DeclarationsTitleBar", AskDeclrSendDate, Close::TitleBar},
                      SendDateCase{"ShellOkClicked", EnterSendDate, Close::OkClicked},
                      SendDateCase{"ShellEnter", EnterSendDate, Close::Enter},
                      SendDateCase{"ShellTitleBar", EnterSendDate, Close::TitleBar}),
    [](const ::testing::TestParamInfo<SendDateCase>& info) { return std::string(info.param.name); });

} // namespace SendDateTest
