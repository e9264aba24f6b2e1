#pragma once
// Where the main program's text windows put "dos.txt" and which command
// prints it (the setting "dosprint").

#include "DosView.h"

#include <QString>

// The folder of "dos.txt": the working folder, Fallback when there is none.
QString DosViewFolder(const QString& fallback);

// The DOS-print command of the operator's setting "dosprint", trimmed; "lp"
// when it is empty or there is no company data.
QString DosPrintCommand(int operatorId);
