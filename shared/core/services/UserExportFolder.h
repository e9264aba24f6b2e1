#pragma once
// The one persistent folder of the files the program writes for the user to
// open (spreadsheets, HTML pages, filled models): the user's choice, by
// default "Harvane" under the documents folder; made when missing and never
// removed by the program. Files go there under the first free name, so an
// earlier file is never overwritten.

#include "corvex_global.h"

#include <QString>

// The folder (without a trailing slash), made when missing; empty when it
// cannot be made (error says why).
CORVEX_EXPORT QString UserExportFolder(QString* error = nullptr);
// The user's choice of folder; empty restores the default.
CORVEX_EXPORT void SetUserExportFolder(const QString& folder);

// The first name in folder not taken: stem + n + suffix for n = first, first
// + 1, ...; with first 0 the first candidate is stem + suffix itself
// ("TempFile.html", "TempFile1.html", ...).
CORVEX_EXPORT QString FirstFreeFileName(const QString& folder, const QString& stem, const QString& suffix,
                                        int first = 1);
