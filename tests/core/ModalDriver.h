#pragma once
// Drives modal windows in tests: the action runs on the next modal window
// once it is shown (other than `except`), from inside its event loop. The
// action must close the window.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ModalDriver {

// The test now running: a waiting action belongs to the test that started it,
// and stops once that test is over instead of driving a later test's window
// (when the whole program runs in one process).
inline const ::testing::TestInfo* currentTest()
{
  return ::testing::UnitTest::GetInstance()->current_test_info();
}

// Hands the next modal window that comes up (other than except) to action,
// looking for it every 10 ms that many times; gaveUp, when given, is called
// when none came up in that time.
inline void onNextModal(std::function<void(QWidget*)> action, QWidget* except = nullptr, int attempts = 500,
                        const ::testing::TestInfo* owner = currentTest(), std::function<void()> gaveUp = {})
{
  QPointer<QWidget> skip = except;
  QTimer::singleShot(10, [action, skip, attempts, owner, gaveUp] {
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
      onNextModal(action, skip ? skip.data() : nullptr, attempts - 1, owner, gaveUp);
    } else if (gaveUp) {
      gaveUp();
    }
  });
}

// While it lives, closes every modal window that comes up (a dialog is
// rejected), handing each to seen first, e.g. to count the messages shown.
// The modal window already open when it is made (the one a test drives from
// inside) is its host, never one that comes up: it is left alone.
class CloseEveryModal {
public:
  explicit CloseEveryModal(std::function<void(QWidget*)> seen) : on_(std::make_shared<bool>(true))
  {
    arm(on_, std::move(seen), QApplication::activeModalWidget(), currentTest());
  }
  ~CloseEveryModal() { *on_ = false; }
  CloseEveryModal(const CloseEveryModal&) = delete;
  CloseEveryModal& operator=(const CloseEveryModal&) = delete;

private:
  static void arm(std::shared_ptr<bool> on, std::function<void(QWidget*)> seen, QPointer<QWidget> host,
                  const ::testing::TestInfo* owner)
  {
    onNextModal(
        [on, seen, host, owner](QWidget* w) {
          if (!*on)
            return;
          seen(w);
          if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
          else
            w->close();
          arm(on, seen, host, owner);
        },
        host.data(), 500, owner);
  }
  std::shared_ptr<bool> on_;
};

// Answers the next modal window, a question box, with Enter on its focused
// button, or on the button named tabTo after a Tab there: *question gets the
// box's text and *focused the name of the button that had the focus when it
// came up.
inline void answerNextQuestionWithEnter(QString* question, QString* focused, const char* tabTo = nullptr)
{
  onNextModal([question, focused, tabTo](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr) << w->metaObject()->className();
    *question = box->text();
    QWidget* at = box->focusWidget();
    *focused = at ? at->objectName() : QString();
    if (tabTo && *tabTo) {
      at = box->findChild<QPushButton*>(QString::fromLatin1(tabTo));
      ASSERT_NE(at, nullptr) << tabTo;
      at->setFocus(Qt::TabFocusReason);
    }
    QTest::keyClick(at ? at : w, Qt::Key_Return);
  });
}

// The name a button is told by in a failure: its object name, else its text.
// The next modal over host is a message box: its text is kept in texts and
// its Yes clicked, as a user who gives the question Yes.
inline void answerNextBoxYes(QStringList& texts, QWidget* host)
{
  onNextModal(
      [&texts](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        texts << message->text();
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("Yes")), Qt::LeftButton);
      },
      host);
}

inline QString buttonName(const QAbstractButton* button)
{
  return button->objectName().isEmpty() ? button->text() : button->objectName();
}

// Enter pressed in `at`, a control of the shown (not modal) dialog: the
// names of the dialog's buttons it clicked, in order, and "accept()" when it
// accepted the dialog without a button. A modal window that a clicked button
// opens is closed.
inline QStringList enterClicks(QDialog& dialog, QWidget* at)
{
  QApplication::setActiveWindow(&dialog);
  at->setFocus(Qt::OtherFocusReason);
  QStringList clicked;
  bool accepted = false;
  std::vector<QMetaObject::Connection> links;
  for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
    if (b->window() == &dialog)
      links.push_back(QObject::connect(b, &QAbstractButton::clicked, [&clicked, b] { clicked << buttonName(b); }));
  }
  links.push_back(QObject::connect(&dialog, &QDialog::accepted, [&accepted] { accepted = true; }));
  {
    CloseEveryModal closer([](QWidget*) {});
    // The menu of a button with one is pressed open: it is closed, counted as
    // the button's press.
    QTimer menus;
    QObject::connect(&menus, &QTimer::timeout, [&clicked, at] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        if (auto* b = qobject_cast<QPushButton*>(at); b && static_cast<QWidget*>(b->menu()) == popup)
          clicked << buttonName(b);
        popup->close();
      }
    });
    menus.start(20);
    QTest::keyClick(at, Qt::Key_Return);
  }
  for (const QMetaObject::Connection& link : links)
    QObject::disconnect(link);
  if (accepted && clicked.isEmpty())
    clicked << QStringLiteral("accept()");
  return clicked;
}

// The keys users know in a dialog: Enter in each control of `at` does the
// accept action (clicks the accept button named accept, or accepts the
// dialog itself where the control takes Enter so) and clicks no other
// button, and with no accept button (accept empty) does nothing; Enter on
// each shown push button that can take the focus (tabbed to) clicks that
// button and no other. The dialog is shown again after each Enter that
// closed it.
inline void expectEnterRule(QDialog& dialog, const QString& accept, QList<QWidget*> at = {})
{
  dialog.show();
  QList<QPointer<QPushButton>> buttons;
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->window() == &dialog && b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
      buttons << b;
  }
  for (QWidget* w : at) {
    if (!dialog.isVisible())
      dialog.show();
    const QString where = w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
    if (!w->isVisible()) {
      ADD_FAILURE() << where.toStdString() << " is not shown";
      continue;
    }
    const QStringList clicked = enterClicks(dialog, w);
    const bool accepted = clicked == QStringList{accept} || clicked == QStringList{QStringLiteral("accept()")};
    EXPECT_TRUE(accept.isEmpty() ? clicked.isEmpty() : accepted)
        << "Enter in " << where.toStdString() << " of " << dialog.metaObject()->className() << " clicked "
        << clicked.join(QStringLiteral(", ")).toStdString();
  }
  for (const QPointer<QPushButton>& b : buttons) {
    if (!dialog.isVisible())
      dialog.show();
    if (!b || !b->isVisible() || !b->isEnabled())
      continue; // hidden or disabled by a button pressed before
    QStringList clicked = enterClicks(dialog, b);
    clicked.removeDuplicates(); // a button with a menu: its menu shown, then its click
    EXPECT_EQ(clicked, QStringList{buttonName(b)})
        << "Enter on the focused button " << buttonName(b).toStdString() << " of "
        << dialog.metaObject()->className() << " clicked " << clicked.join(QStringLiteral(", ")).toStdString();
  }
}

// Answers the next modal window, the additional parameters of a print, with
// value in its one edit (DBEdit1) and OK; the window that comes up after it
// (the preview) goes to shown, which must close it. asked tells that the
// parameters were answered.
inline void answerPrintParameter(const QString& value, bool* asked, std::function<void(QWidget*)> shown)
{
  onNextModal([value, asked, shown](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("btnOK"));
    ASSERT_TRUE(edit && ok) << w->metaObject()->className();
    *asked = true;
    edit->setText(value);
    onNextModal(shown, w);
    ok->click();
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
