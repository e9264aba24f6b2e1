#pragma once
// An advisory flock on one file, held until release or the end of the
// process: the program's readers hold it shared, a writer that must be alone
// (the updater of an installation) exclusively. Nothing waits: a hold that
// another process prevents is refused at once.

#include "corvex_global.h"

#include <QString>

class CORVEX_EXPORT TFileFlock {
public:
  enum class Mode { Shared, Exclusive };
  enum class Result {
    Held,   // the lock is held
    Busy,   // another process holds it in a mode that excludes this one
    NoFile, // the file is missing and could not be made (a folder without the write right)
  };

  explicit TFileFlock(const QString& fileName);
  ~TFileFlock();
  TFileFlock(const TFileFlock&) = delete;
  TFileFlock& operator=(const TFileFlock&) = delete;

  // Opens an existing file read-only (the lock needs no write right), or
  // makes it when missing, then takes the lock without waiting. The file is
  // never deleted.
  Result hold(Mode mode);
  void release();
  bool held() const { return held_; }
  QString fileName() const { return fileName_; }

private:
  QString fileName_;
  int fd_ = -1;
  bool held_ = false;
};
