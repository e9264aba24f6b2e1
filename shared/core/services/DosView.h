#pragma once
// The DOS view of the text windows: the text goes into "dos.txt", complete or
// not at all, and the DOS-print command is started with it, without a shell
// and without waiting. Each window decides how the file is encoded, how the
// command gets it and what a failure says.

#include "corvex_global.h"

#include <QString>

class QByteArray;

inline constexpr char kDosViewFileName[] = "dos.txt";

// Writes Bytes as the whole file at Path: complete, or the old file stays
// (nothing is left behind); false when it could not be written.
CORVEX_EXPORT bool WriteWholeFile(const QString& path, const QByteArray& bytes);

// The DOS-print command (the main program fills it from its setting
// "dosprint"): a program and its arguments; "lp" when empty.
CORVEX_EXPORT QString DosPrintCommandSetting();
CORVEX_EXPORT void SetDosPrintCommandSetting(const QString& command);
// Whether the command's program can be found: an executable file at the
// given path, or a name on PATH.
CORVEX_EXPORT bool DosPrintCommandFound();

// The private folder of the running program that holds "dos.txt": made on
// first use (only its owner may enter it) and removed when the program ends,
// except while a print command started from it still runs (then it stays
// for the system's temporary-file cleaning). Empty when it cannot be made.
CORVEX_EXPORT QString DosPrintFolder();
// Writes Bytes as "dos.txt" in the private folder and starts the DOS-print
// command with the file's full path as its last argument, in that folder
// (no shell, not waited for). False with the reason in *error when the file
// cannot be written or the command cannot be started; *written tells which.
CORVEX_EXPORT bool StartDosPrint(const QByteArray& bytes, QString* error, bool* written = nullptr);
