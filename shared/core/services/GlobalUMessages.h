#pragma once
// Message dialogs, error and warning boxes, the input box and the clipboard
// (part of unit GlobalU).
//
// In quiet processing (QuietProcessing, GlobalVariablesU.h) nothing is shown:
// the text is appended as a line to QuietProcessingMessage and the caller's
// quiet result is returned. Tests can also script answers (ScriptedAnswers)
// for questions that quiet processing does not cover.
//
// Every error box is written to the operation log through one call point,
// the error-log hook (SetErrorLogHook), which calls LogAdd (GlobalULog.h)
// unless it is replaced.

#include "corvex_global.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

class QMessageBox;
class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
  mbYes = 0x1,
  mbNo = 0x2,
  mbOK = 0x4,
  mbCancel = 0x8,
  mbAbort = 0x10,
  mbRetry = 0x20,
  mbIgnore = 0x40,
  mbAll = 0x80,
  mbNoToAll = 0x100,
  mbYesToAll = 0x200,
  mbHelp = 0x400,
  mbClose = 0x800
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Modal results.
enum TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
  mrClose = 11,
  mrHelp = 12
};

// The default button of a button set without an explicit one: OK when the
// set holds OK, else Yes when it holds Yes, else Retry (which may be absent:
// then no button is the default).
CORVEX_EXPORT TMsgDlgBtn DefaultButtonFor(TMsgDlgButtons buttons);

// Creates (does not show) a message dialog: caption by type ("Внимание",
// "Грешка", "Информация", "Потвърждение"; custom keeps the application
// title), Bulgarian button texts, each button's objectName the button's name
// ("Yes", "No", "OK", ...) and its modal result in the property "modalResult",
// centred on the screen. The caller owns and frees it. Read the answer of a
// shown dialog with MessageDialogResult.
CORVEX_EXPORT QMessageBox* CreateMessageDialogQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                                  int helpCtx, TMsgDlgBtn defaultButton);
CORVEX_EXPORT QMessageBox* CreateMessageDialogQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                                  int helpCtx);
// The modal result of a closed dialog of CreateMessageDialogQor (mrCancel
// when it was closed without a button).
CORVEX_EXPORT int MessageDialogResult(const QMessageBox* dialog);
// True for a window of the message functions here (a message dialog, the
// error and the warning box): a form that acts when the focus leaves one of
// its controls does not act when the focus only goes to the message it shows.
CORVEX_EXPORT bool IsMessageWindow(const QWidget* window);
CORVEX_EXPORT void MarkMessageWindow(QWidget* window);

// Shows Msg and returns the modal result; in quiet processing returns quietResult.
CORVEX_EXPORT int MessageDlgQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                                TMsgDlgBtn defaultButton, int quietResult);
// The same with the default-button rule.
CORVEX_EXPORT int MessageDlgQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                                int quietResult = mrNone);

// While one lives, a message box that only tells (its one button OK) is
// kept instead of shown, and the kept ones are shown in order when the last
// one ends, or before any other box (a question, an error or warning form,
// an input): a send that holds the company's data says what happened once it
// has let them go, so that no other copy's save waits while the box is read.
// Quiet processing and scripted answers are as ever.
class CORVEX_EXPORT TMessagesHeldBack {
public:
  TMessagesHeldBack();
  ~TMessagesHeldBack();
  TMessagesHeldBack(const TMessagesHeldBack&) = delete;
  TMessagesHeldBack& operator=(const TMessagesHeldBack&) = delete;
};

// The same, owned by and modal over the window of owner (when given), so it
// stays on top of the form that asked whichever window the system reports
// active.
CORVEX_EXPORT int MessageDlgQorOver(QWidget* owner, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                    int helpCtx, int quietResult = mrNone);

// A message dialog with a check box (objectName "CheckBox") under the text;
// shown also in quiet processing. checked is read into the box and written
// back from it.
CORVEX_EXPORT int MessageDlgWithCheckBox(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                         int helpCtx, const QString& checkCaption, bool& checked);

// Shows the message with an OK button without waiting; the dialog stays on
// top and frees itself when closed. Quiet: the message is collected and
// nullptr returned. quietResult has no effect.
CORVEX_EXPORT QMessageBox* MessageDlgQorNotModal(const QString& msg, TMsgDlgType dlgType, int helpCtx,
                                                 int quietResult = mrNone);

// Asks for one line of text (at most 255 characters). OK copies the text into
// value and returns true.
CORVEX_EXPORT bool InputQueryQor(const QString& caption, const QString& prompt, QString& value);
// The typed text, or defaultText when cancelled.
CORVEX_EXPORT QString InputBoxQor(const QString& caption, const QString& prompt, const QString& defaultText);

// The error box (logged), the warning box, and the error box for an exception
// (a value refused by its field, EFieldValueRefused, is told by its own message,
// which names the field's caption; any other exception by the general text,
// its message in the details).
CORVEX_EXPORT void ShowErrorMsg(const QString& message, const QString& details = QString());
CORVEX_EXPORT void ShowWarningMsg(const QString& message, const QString& details = QString());
CORVEX_EXPORT void ShowExceptionMsg(const std::exception& e);

// The single call point through which error boxes reach the operation log:
// hook(messageCode, logKind, details, text). From library load it calls
// LogAdd, so a box is logged when its kind is switched on (LogStatusSet); a
// host or a test may put another function in its place, and nullptr logs
// nothing. A failing hook is ignored. Returns the previous hook.
using TErrorLogHook = void (*)(int messageCode, int logKind, const QString& details, const QString& text);
CORVEX_EXPORT TErrorLogHook SetErrorLogHook(TErrorLogHook hook);
// Calls the hook, swallowing its failures (also used by other units that log
// their own failures the same way).
CORVEX_EXPORT void LogErrorThroughHook(int messageCode, int logKind, const QString& details, const QString& text);

// Puts text on the clipboard as Unicode text.
CORVEX_EXPORT void CopyWideStringToClipBoard(const QString& text);

// Test seam: answers consulted in order by questions before anything is shown
// (after quiet processing). Each answer is consumed once. pushText answers an
// input box with OK and that text. The error, warning and exception boxes
// also take one answer when there is one and then show nothing (they still log).
namespace ScriptedAnswers {
CORVEX_EXPORT void push(int modalResult);
CORVEX_EXPORT void pushText(const QString& text);
CORVEX_EXPORT void clear();
CORVEX_EXPORT bool hasAnswer();
CORVEX_EXPORT int take();
// Takes the next answer; text receives the scripted text when there is one.
CORVEX_EXPORT int take(QString* text);
// take(text) for a message, question or folder choice whose text (or title)
// is shownText: the text is kept for answered().
CORVEX_EXPORT int takeFor(const QString& shownText, QString* text = nullptr);
// The texts of the messages, boxes and folder choices answered from the
// script since the last clear(), in order.
CORVEX_EXPORT QStringList answered();
// Every question (a box with Yes and No) asked since the last clear(), in
// order, with the button Enter answers it with: shown, answered from the
// script or in quiet processing alike.
struct AskedQuestion {
  QString text;
  TMsgDlgBtn defaultButton;
};
CORVEX_EXPORT QList<AskedQuestion> asked();
} // namespace ScriptedAnswers
