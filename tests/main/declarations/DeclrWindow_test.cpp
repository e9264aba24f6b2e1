/*
 * Checks the helper that keeps at most one open window per form: ShowDeclrWindow makes the form or
 * reuses the open one, and the window is freed when closed. RecordingForm counts the calls made on
 * it, and the DeclrWindow fixture holds the shared pointer through which the helper finds the open
 * window. Deletion after a close is deferred, so the tests deliver those events by hand before
 * checking that a form is gone.
 */
#include "DeclrFormFrame.h"

#include "QorException.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace DeclrWindowTest {

// A form that records what the one-window helper does with it: its layout
// restored, its rows read again, its layout saved when it closes.
class RecordingForm : public QWidget {
public:
  RecordingForm() : QWidget(nullptr, Qt::Window) { ++alive; }
  ~RecordingForm() override { --alive; }
  void LoadLayout()
  {
    // Counted before the throw, so a failed restore is recorded as an attempt too.
    ++loads;
    if (layoutFails) {
      throw EQorException(QStringLiteral("layout"));
    }
  }
  void Reread() { ++rereads; }

  // Static, so the count can still be read after the forms themselves are deleted.
  static inline int alive = 0;
  static inline bool layoutFails = false;
  int loads = 0;
  int rereads = 0;
  int saves = 0;

protected:
  void closeEvent(QCloseEvent* event) override
  {
    ++saves;
    QWidget::closeEvent(event);
  }
};

class DeclrWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    RecordingForm::alive = 0;
    RecordingForm::layoutFails = false;
  }
  void TearDown() override
  {
    if (open) {
      open->close();
    }
    // No event loop runs between tests, so the pending deletions are carried out here; otherwise a
    // form could live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  RecordingForm* show(bool modal)
  {
    // The factory counts in made, which tells a newly built window from a reused one.
    return ShowDeclrWindow<RecordingForm>(
        open, [this] { ++made; return new RecordingForm; }, &RecordingForm::Reread, modal);
  }
  // A QPointer turns null when the form is deleted, which is how the next command knows to make a
  // new one.
  QPointer<RecordingForm> open;
  int made = 0;
};

TEST_F(DeclrWindow, OneWindowPerFormRestoredShownReadAgainAndFreedOnClose)
{
  for (const bool modal : {false, true}) {
    // Only made needs resetting for each round; the other counters start at zero with each new
    // form.
    made = 0;
    QPointer<RecordingForm> form = show(modal);
    ASSERT_TRUE(form) << modal;
    EXPECT_EQ(made, 1) << modal;
    EXPECT_EQ(form->loads, 1) << modal;
    EXPECT_TRUE(form->isVisible()) << modal;
    EXPECT_EQ(form->windowModality(), modal ? Qt::ApplicationModal : Qt::NonModal) << modal;
    EXPECT_EQ(QApplication::activeModalWidget(), modal ? form.data() : nullptr) << modal;
    EXPECT_EQ(open.data(), form.data()) << modal;
    {
      // The same command again: the open window, its rows read again, its
      // layout not restored over what the user changed (the offscreen
      // platform warns that it cannot raise it).
      TestSupport::QtWarningsAllowed raiseWarning;
      EXPECT_EQ(show(modal), form.data()) << modal;
    }
    EXPECT_EQ(made, 1) << modal;
    EXPECT_EQ(form->rereads, 1) << modal;
    EXPECT_EQ(form->loads, 1) << modal;
    EXPECT_EQ(form->saves, 0) << modal;
    form->close();
    EXPECT_EQ(form->saves, 1) << modal;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << modal;
    EXPECT_TRUE(open.isNull()) << modal;
    EXPECT_EQ(RecordingForm::alive, 0) << modal;
  }
}

TEST_F(DeclrWindow, AModalFormClosesWithTheMainWindowAndAModelessOneStays)
{
  for (const bool modal : {false, true}) {
    QMainWindow main;
    main.show();
    QPointer<RecordingForm> form = show(modal);
    ASSERT_TRUE(form);
    EXPECT_TRUE(main.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (modal) {
      EXPECT_TRUE(form.isNull()) << "closed with the main window";
    } else {
      ASSERT_FALSE(form.isNull());
      EXPECT_TRUE(form->isVisible());
      EXPECT_EQ(form->saves, 0);
      // The modeless form must be closed before the modal round: open would still point to it, and
      // show(true) would return that window instead of making a modal one.
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  EXPECT_EQ(RecordingForm::alive, 0);
}

TEST_F(DeclrWindow, AFormWhoseLayoutFailsIsFreedAndNotKeptAsTheOpenOne)
{
  RecordingForm::layoutFails = true;
  EXPECT_THROW(show(true), EQorException);
  // No deferred deletions are delivered first, so the form must already be freed by the time the
  // exception arrives here.
  EXPECT_EQ(RecordingForm::alive, 0);
  EXPECT_TRUE(open.isNull());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The next command makes a new one.
  RecordingForm::layoutFails = false;
  QPointer<RecordingForm> form = show(true);
  ASSERT_TRUE(form);
  // The count is 2 because the factory also ran for the form whose layout failed.
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(form->isVisible());
}

} // namespace DeclrWindowTest
