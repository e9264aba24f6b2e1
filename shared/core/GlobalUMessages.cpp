/*
 * Shows questions and messages, or answers them without a window. The display functions check in a
 * fixed order: quiet processing logs the text and returns, then a queued scripted answer is used
 * up, and only then does a message box open. Exceptions are turned into text and sent through
 * ShowErrorMsg, so they follow the same order.
 */
#include "GlobalUMessages.h"

#include "GlobalVariablesU.h"
#include "QorException.h"

#include <QApplication>
#include <QMessageBox>
#include <QQueue>

namespace Internal::GlobalUMessages {
QQueue<int>& scriptedAnswers()
{
  // One queue shared by the whole process; answers left in it are used by whichever message comes
  // next, so clear() should run between independent scripts.
  static QQueue<int> answers;
  return answers;
}
} // namespace Internal::GlobalUMessages

namespace ScriptedAnswers {
void push(int modalResult) { Internal::GlobalUMessages::scriptedAnswers().enqueue(modalResult); }
void clear() { Internal::GlobalUMessages::scriptedAnswers().clear(); }
bool hasAnswer() { return !Internal::GlobalUMessages::scriptedAnswers().isEmpty(); }
// Answers leave in the order they were pushed. The queue must not be empty, so callers check
// hasAnswer() first.
int take() { return Internal::GlobalUMessages::scriptedAnswers().dequeue(); }
} // namespace ScriptedAnswers

namespace Internal::GlobalUMessages {

TMsgDlgBtn defaultButtonFor(TMsgDlgButtons buttons)
{
  // The order of this list is the priority: with mbNo, mbCancel and mbYes the default is mbYes. An
  // empty set falls through to mbOK.
  for (TMsgDlgBtn b : {mbOK, mbYes, mbYesToAll, mbRetry, mbAll, mbNo, mbCancel, mbAbort, mbIgnore, mbNoToAll, mbClose}) {
    if (buttons.testFlag(b)) {
      return b;
    }
  }
  return mbOK;
}

} // namespace Internal::GlobalUMessages

int MessageDlgQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx, int quietResult)
{
  return MessageDlgQor(msg, dlgType, buttons, helpCtx, Internal::GlobalUMessages::defaultButtonFor(buttons), quietResult);
}

int MessageDlgQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int /*helpCtx*/,
                  TMsgDlgBtn defaultButton, int quietResult)
{
  // Checked before the scripted answers, so quiet processing leaves the queue untouched. The
  // caller's quietResult stands in for the user's answer.
  if (QuietProcessing) {
    AddQuietProcessingLine(msg);
    return quietResult;
  }
  if (ScriptedAnswers::hasAnswer()) {
    // The answer is returned as pushed, without checking that it belongs to one of the offered
    // buttons.
    return ScriptedAnswers::take();
  }
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QApplication::applicationDisplayName());
  box.setText(msg);
  switch (dlgType) {
  case mtWarning: box.setIcon(QMessageBox::Warning); break;
  case mtError: box.setIcon(QMessageBox::Critical); break;
  case mtInformation: box.setIcon(QMessageBox::Information); break;
  case mtConfirmation: box.setIcon(QMessageBox::Question); break;
  case mtCustom: break;
  }
  struct Map {
    TMsgDlgBtn btn;
    QMessageBox::StandardButton std;
    int result;
  };
  static const Map map[] = {{mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
                            {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
                            {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
                            {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
                            {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
                            {mbClose, QMessageBox::Close, mrClose}};
  for (const Map& m : map) {
    if (buttons.testFlag(m.btn)) {
      box.addButton(m.std);
      // A default that is not among the offered buttons is never set, and the choice is then left
      // to QMessageBox.
      if (m.btn == defaultButton) {
        box.setDefaultButton(m.std);
      }
    }
  }
  const int clicked = box.exec();
  // This pass does not test the offered set: with no buttons given, QMessageBox adds its own Ok,
  // which still maps to mrOk.
  for (const Map& m : map) {
    if (clicked == m.std) {
      return m.result;
    }
  }
  // A result that matches no row of the table counts as a cancel.
  return mrCancel;
}

void ShowErrorMsg(const QString& message, const QString& details)
{
  if (QuietProcessing) {
    AddQuietProcessingLine(message + QLatin1Char(' ') + details);
    return;
  }
  if (ScriptedAnswers::hasAnswer()) {
    // A plain message also uses up one queued answer, though its value is dropped, so a script
    // needs an entry for it in the right place.
    ScriptedAnswers::take();
    return;
  }
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok,
                  QApplication::activeWindow());
  // The details sit behind the box's expandable section; with empty text QMessageBox offers no
  // such section.
  box.setDetailedText(details);
  box.exec();
}

void ShowWarningMsg(const QString& message, const QString& details)
{
  if (QuietProcessing) {
    AddQuietProcessingLine(message + QStringLiteral(" - ") + details);
    return;
  }
  if (ScriptedAnswers::hasAnswer()) {
    ScriptedAnswers::take();
    return;
  }
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), message, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setDetailedText(details);
  box.exec();
}

void ShowExceptionMsg(const std::exception& e)
{
  // Casting a pointer gives null for other exception types instead of throwing, so any
  // std::exception can be passed in.
  const bool database = dynamic_cast<const EQorDatabaseError*>(&e) != nullptr;
  const QString text = database ? QStringLiteral("Възникнала е грешка при изпълнение на заявка към базата данни!")
                                : QStringLiteral("Възникнала е непредвидена грешка!");
  const auto* qe = dynamic_cast<const EQorException*>(&e);
  // The general text becomes the message and the exception's own text the details. For exceptions
  // outside EQorException, what() is read as UTF-8.
  const QString msg = qe ? qe->message() : QString::fromUtf8(e.what());
  ShowErrorMsg(text, msg);
}
