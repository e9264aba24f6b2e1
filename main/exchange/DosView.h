#pragma once
// The DOS view of the main program's text windows (the print view of its
// reports, the import-file editor): the text goes into "dos.txt" of the
// working folder, complete or not at all, and the DOS-print command of the
// setting "dosprint" ("lp" when it is empty or there is no company data) is
// started with it, without a shell and without waiting. Each window decides
// how the file is encoded, how the command gets it and what a failure says.

#include <QString>

class QByteArray;

inline constexpr char kDosViewFileName[] = "dos.txt";

// Writes Bytes as the whole file at Path: complete, or the old file stays
// (nothing is left behind); false when it could not be written.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

// The folder of "dos.txt": the working folder, Fallback when there is none.
QString DosViewFolder(const QString& fallback);

// The DOS-print command of the operator's setting "dosprint", trimmed; "lp"
// when it is empty or there is no company data.
QString DosPrintCommand(int operatorId);
