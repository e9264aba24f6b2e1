#pragma once
// Which command prints the main program's "dos.txt" (the setting
// "dosprint"); the file itself goes into the program's private DOS folder
// (DosView.h).

#include "DosView.h"

#include <QString>

class TReportPreview;


// The DOS-print command of the operator's setting "dosprint", trimmed; "lp"
// when it is empty or there is no company data.
QString DosPrintCommand(int operatorId);

// StartDosPrint with the operator's command as the DOS-print command setting.
bool StartOperatorDosPrint(int operatorId, const QByteArray& bytes, QString* error, bool* written);

// The main program's print view: the DOS view with the operator's command,
// started at once when the operator's DOS setting is on (DosPrintView).
void UseOperatorDosPrint(TReportPreview& view);
