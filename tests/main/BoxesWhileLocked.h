#pragma once
// A user before the screen during a send: each message box shown is noted
// with whether another copy could take the company database's write lock
// while it waited, then a question is answered Yes and a message closed.

#include "GlobalUMessages.h"
#include "QorException.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

class BoxesWhileLocked {
public:
  // other: another connection to the company's database.
  explicit BoxesWhileLocked(const QSqlDatabase& other) : other_(other)
  {
    ExecSql(other_, QStringLiteral("pragma busy_timeout = 0"));
    QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
    timer_.start(10);
  }
  // Each box's text followed by " [free]" or " [locked]".
  const QStringList& shown() const { return shown_; }

private:
  void answer()
  {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      return;
    }
    bool free = true;
    try {
      ExecSql(other_, QStringLiteral("begin immediate"));
      ExecSql(other_, QStringLiteral("rollback"));
    } catch (const EQorException&) {
      free = false;
    }
    shown_ << box->text() + (free ? QStringLiteral(" [free]") : QStringLiteral(" [locked]"));
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      const int result = button->property("modalResult").toInt();
      if (result == mrYes || (result == mrOk && !chosen)) {
        chosen = button;
      }
    }
    ASSERT_NE(chosen, nullptr);
    chosen->click();
  }

  QSqlDatabase other_;
  QTimer timer_;
  QStringList shown_;
  const TestSupport::QtWarningsAllowed boxes_; // the off-screen platform's notes on shown boxes
};
