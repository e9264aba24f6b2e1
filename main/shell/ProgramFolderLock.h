#pragma once
// The hold of a running copy on the program folder: every main window holds
// it shared, the configuration exclusively while it runs, so that no copy
// starts while the program folder's tables are being changed. An advisory
// flock on ProgramFolder/harvane-program.lock; the system drops it when the
// process ends.

#include <QString>

class TInstallationLock;

class ProgramFolderLock {
public:
  enum class Mode { None, Shared, Exclusive };

  explicit ProgramFolderLock(const QString& programFolder);
  ~ProgramFolderLock();
  ProgramFolderLock(const ProgramFolderLock&) = delete;
  ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

  // Each returns false, without waiting, when another holder prevents it
  // or the lock cannot be taken at all (failure() says why then).
  bool holdShared();
  bool holdExclusive();
  void release();
  Mode mode() const { return mode_; }
  // Why the last hold could not be taken, other than another holder: the
  // system's words; empty when it was held or another holder prevented it.
  QString failure() const { return failure_; }
  // What a refused hold tells the user: that the data are administered when
  // another holder prevents it, else that the folder cannot be locked and why.
  QString refusal() const;

private:
  bool take(int operation);

  QString file_;
  int fd_ = -1;
  Mode mode_ = Mode::None;
  QString failure_;
};

// The installation folder: the executable's own unless set (below).
QString InstallationFolder();
// The installation's lock file "l.db" beside the executable. A running copy
// holds it shared from its start (TInstallationLock, FileFlock.h, with the
// folder itself); the updater holds both exclusively while it replaces the
// program, so neither starts while the other runs.
QString InstallationLockFile();

// Holds the installation shared for a running copy (from its start, before
// any window, to its end). False, after the user is told why (also on the
// error output, for a copy started without a screen to see it), when the
// copy must not run: an update runs, the folder cannot be locked, or an
// update was interrupted and its journal is there, so that old and new files
// may lie side by side until the updater runs again. Nothing is held then.
bool HoldInstallationShared(TInstallationLock& lock);

// Puts the installation somewhere else than beside the executable (empty:
// beside it again); programs sharing one build folder use it to keep their
// installation locks apart.
void SetInstallationFolder(const QString& folder);
