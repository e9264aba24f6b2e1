#pragma once
// A user before the screen during a send: each message box shown is noted
// with whether another copy could take the company database's write lock
// while it waited, then a question is given the next of the answers (Yes
// when none is left) and a message is closed.

#include "GlobalUMessages.h"
#include "QorException.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

class BoxesWhileLocked {
public:
  // other: another connection to the company's database.
  explicit BoxesWhileLocked(const QSqlDatabase& other, QList<int> answers = {})
      : other_(other), answers_(std::move(answers))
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
    const QList<QAbstractButton*> buttons = box->buttons();
    const bool question = std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) {
      return b->property("modalResult").toInt() == mrYes;
    });
    const int answer = !question ? mrOk : answers_.isEmpty() ? mrYes : answers_.takeFirst();
    for (QAbstractButton* button : buttons) {
      if (button->property("modalResult").toInt() == answer) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button for the answer " << answer << ": " << box->text().toStdString();
  }

  QSqlDatabase other_;
  QList<int> answers_;
  QTimer timer_;
  QStringList shown_;
  const TestSupport::QtWarningsAllowed boxes_; // the off-screen platform's notes on shown boxes
};
