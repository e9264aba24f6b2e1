#pragma once
// Message dialogs, error and warning boxes (part of unit GlobalU).
//
// In quiet processing (QuietProcessing, GlobalVariablesU.h) nothing is shown:
// the text is appended as a line to QuietProcessingMessage and the caller's
// quiet result is returned. Tests can also script answers (ScriptedAnswers)
// for questions that quiet processing does not cover.

#include "corvex_global.h"

#include <QFlags>
#include <QString>

#include <exception>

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
  mrClose = 11
};

// Shows Msg and returns the modal result; in quiet processing returns quietResult.
CORVEX_EXPORT int MessageDlgQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                                TMsgDlgBtn defaultButton, int quietResult);
// The same with the default-button rule.
CORVEX_EXPORT int MessageDlgQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                                int quietResult = mrNone);

// The error box (logged), the warning box, and the error box for an exception.
CORVEX_EXPORT void ShowErrorMsg(const QString& message, const QString& details = QString());
CORVEX_EXPORT void ShowWarningMsg(const QString& message, const QString& details = QString());
CORVEX_EXPORT void ShowExceptionMsg(const std::exception& e);

// Test seam: answers consulted in order by questions before anything is shown
// (after quiet processing). Each answer is consumed once.
namespace ScriptedAnswers {
CORVEX_EXPORT void push(int modalResult);
CORVEX_EXPORT void clear();
CORVEX_EXPORT bool hasAnswer();
CORVEX_EXPORT int take();
} // namespace ScriptedAnswers
