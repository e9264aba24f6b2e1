#pragma once
// The preparation of an update folder (the tool update-pack): the masked
// executable <ProgramName>.new, the further files "$@" + name, and update.ini
// with the program's name, caption, date, version, size and the SHA-256
// checksums of the executable and of every further file; with the updater
// and its shared library when asked, so that the folder runs on its own.

#include <QString>
#include <QStringList>

struct TUpdatePackRequest {
  QString program;     // the new executable
  QString programName; // ProgramName; the executable's file name when empty
  QString caption;     // ProgramCaption
  int pdt = 0;         // the date as the number DDMMYYYY
  int masterVersion = -1; // the version; the executable's version marker when -1
  int detailVersion = -1;
  QStringList extras; // further files, installed under their file names
  // The updater to put in the folder as "Update", with the shared library
  // it loads from its own folder; none when empty.
  QString updater;
};

// Writes the update folder, which must be empty (it is made when missing).
// Refused before anything is written: a program name with a folder part, an
// impossible date, two further files of one name, a further file named like
// a file the update uses itself (UpdateFormat::ReservedName). The error's text, or an
// empty string on success.
QString MakeUpdatePack(const TUpdatePackRequest& request, const QString& folder);
