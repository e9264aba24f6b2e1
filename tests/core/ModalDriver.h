#pragma once
// Drives modal windows in tests: the action runs on the next modal window
// once it is shown (other than `except`), from inside its event loop. The
// action must close the window.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ModalDriver {

// The test now running: a waiting action belongs to the test that started it,
// and stops once that test is over instead of driving a later test's window
// (when the whole program runs in one process).
inline const ::testing::TestInfo* currentTest()
{
  return ::testing::UnitTest::GetInstance()->current_test_info();
}

inline void onNextModal(std::function<void(QWidget*)> action, QWidget* except = nullptr, int attempts = 500,
                        const ::testing::TestInfo* owner = currentTest())
{
  QPointer<QWidget> skip = except;
  QTimer::singleShot(10, [action, skip, attempts, owner] {
    if (currentTest() != owner)
      return;
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && w != skip.data()) {
      QPointer<QWidget> driven = w;
      action(w);
      // A window the action left open would wait for a person: fail and close it.
      QTimer::singleShot(3000, [driven] {
        if (driven && driven->isVisible()) {
          ADD_FAILURE() << "modal window left open: " << driven->metaObject()->className();
          driven->close();
        }
      });
      return;
    }
    if (attempts > 0) {
      onNextModal(action, skip ? skip.data() : nullptr, attempts - 1, owner);
    }
  });
}

// The offscreen platform warns "This plugin does not support ..." for window
// calls it cannot carry out (propagateSizeHints() when a shown window's size
// limits change, raise()). While this guard lives those warnings are allowed;
// any other fails the test.
class PlatformLimitWarningsAllowed {
public:
  PlatformLimitWarningsAllowed() { TestSupport::clearQtWarnings(); }
  ~PlatformLimitWarningsAllowed()
  {
    for (const QString& w : TestSupport::qtWarnings()) {
      if (!w.startsWith(QStringLiteral("This plugin does not support"))) {
        ADD_FAILURE() << "Qt warning: " << w.toStdString();
      }
    }
    TestSupport::clearQtWarnings();
  }

private:
  TestSupport::QtWarningsAllowed allowed_;
};

} // namespace ModalDriver
