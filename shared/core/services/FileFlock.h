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
    NoFile, // the file cannot be opened or made (a folder without the write right, a link at its name)
    Failed, // the system could not take the lock (failure() says why)
  };

  // makeWhenMissing: a missing file is made (never for a folder).
  explicit TFileFlock(const QString& fileName, bool makeWhenMissing = true);
  ~TFileFlock();
  TFileFlock(const TFileFlock&) = delete;
  TFileFlock& operator=(const TFileFlock&) = delete;

  // Opens an existing file (or folder) read-only (the lock needs no write
  // right), or makes the file when missing, then takes the lock without
  // waiting. The file is never deleted. A link at a file's name is never
  // followed (the file then cannot be opened); a folder is opened as named.
  Result hold(Mode mode);
  void release();
  bool held() const { return held_; }
  QString fileName() const { return fileName_; }
  // Why the last hold failed, in the system's words (empty after any other result).
  QString failure() const { return failure_; }

  // What a lock the system did not give means by its error number: Busy
  // only when another holder prevents it (EWOULDBLOCK), else Failed.
  static Result ResultOfFailedLock(int error);
  // The words for an error number (SystemErrorText).
  static QString FailureCause(int error);

private:
  QString fileName_;
  bool makeWhenMissing_ = true;
  int fd_ = -1;
  bool held_ = false;
  QString failure_;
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
  // this one; NoFile when the folder cannot be opened; Failed when the system
  // could not lock either (failure() says why). Anything but Held holds
  // nothing.
  TFileFlock::Result hold(TFileFlock::Mode mode);
  void release();
  QString failure() const { return failure_; }

private:
  TFileFlock folder_;
  TFileFlock file_;
  QString failure_;
};

// The journal an update keeps in the installation folder while it swaps the
// files of a program: ".<programName>.updjournal". While one is there the
// installation may hold new and old files side by side, until the updater
// has run again.
QString CORVEX_EXPORT UpdateJournalName(const QString& programName);
// The journals of interrupted updates in the installation folder (also a
// link that leads nowhere), by name.
QStringList CORVEX_EXPORT InterruptedUpdateJournals(const QString& folder);
