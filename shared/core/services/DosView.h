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
