#pragma once
// An advisory flock on one file, held until release or the end of the
// process: the program's readers hold it shared, a writer that must be alone
// (the updater of an installation) exclusively. Nothing waits: a hold that
// another process prevents is refused at once.

#include "corvex_global.h"

#include <QString>
#include <QStringList>

class CORVEX_EXPORT TFileFlock {
public:
  enum class Mode { Shared, Exclusive };
  enum class Result {
    Held,   // the lock is held
    Busy,   // another process holds it in a mode that excludes this one
    NoFile, // the file is missing and could not be made (a folder without the write right)
  };

  // makeWhenMissing: a missing file is made (never for a folder).
  explicit TFileFlock(const QString& fileName, bool makeWhenMissing = true);
  ~TFileFlock();
  TFileFlock(const TFileFlock&) = delete;
  TFileFlock& operator=(const TFileFlock&) = delete;

  // Opens an existing file (or folder) read-only (the lock needs no write
  // right), or makes the file when missing, then takes the lock without
  // waiting. The file is never deleted.
  Result hold(Mode mode);
  void release();
  bool held() const { return held_; }
  QString fileName() const { return fileName_; }

private:
  QString fileName_;
  bool makeWhenMissing_ = true;
  int fd_ = -1;
  bool held_ = false;
};

// The lock between the programs of one installation folder, which hold it
// shared from their start to their end, and its updater, which holds it
// exclusively while it changes files: a flock on the folder itself, opened
// read-only, so that it needs no write right (a system-wide installation
// started by a user who may not write there), and one on the folder's
// "l.db", which older copies of the program hold, whenever that file exists
// or can be made. A folder that cannot be opened is NoFile: never free.
class CORVEX_EXPORT TInstallationLock {
public:
  explicit TInstallationLock(const QString& folder);
  // Held when both are held (or the folder's, without an "l.db" that can be
  // made); Busy when another process holds either in a mode that excludes
  // this one; NoFile when the folder cannot be opened. Anything but Held
  // holds nothing.
  TFileFlock::Result hold(TFileFlock::Mode mode);
  void release();

private:
  TFileFlock folder_;
  TFileFlock file_;
};

// The journal an update keeps in the installation folder while it swaps the
// files of a program: ".<programName>.updjournal". While one is there the
// installation may hold new and old files side by side, until the updater
// has run again.
QString CORVEX_EXPORT UpdateJournalName(const QString& programName);
// The journals of interrupted updates in the installation folder (also a
// link that leads nowhere), by name.
QStringList CORVEX_EXPORT InterruptedUpdateJournals(const QString& folder);
