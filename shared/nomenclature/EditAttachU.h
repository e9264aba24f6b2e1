#pragma once
// TEditAttachThread: editing an attached file in place. The main thread
// writes the stored file (decompressed) into the pane's private temporary
// folder under "yyyyMMdd_hhmmss_" + its base name ("_2", "_3" ... before the
// extension when that name is taken) and starts the opener: the command of
// the setting "attachopen" in Harvane.ini (default "xdg-open") with the file
// as its argument, through StartCommand. An opener that cannot start shows
// the error and the file is deleted.
//
// A desktop launcher returns at once and leaves no process to wait for, so
// the worker watches the file's modification time (every PollMs) until it
// is stopped (the pane closes); an opener that is itself the editor (not a
// launcher) is waited for, and the watch ends with it. A change that stayed
// unchanged for StableMs is handed to the main thread (a queued call), which
// stores the file back compressed into the content row and runs OnModify;
// a content row that vanished gives "Не е открит записът за модификация!".
// StopEdit stores a change the worker has not handed over yet, so a save
// just before the pane closes is kept; there the content decides too, since
// a save within the file system's clock tick of the write leaves the time. The temporary file is deleted when
// the worker is destroyed, unless its last store failed: then the error
// names the file, the state is tried again at the next change and at the
// end, and a file still not stored is kept (KeepsUnsavedFile).

#include "GlobalUCompression.h"
#include "corvex_global.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class CORVEX_EXPORT TEditAttachThread : public QThread {
  Q_OBJECT
public:
  // The content procedure takes the attachment's ID and gives ID, FileName
  // and FileContent; updateTable takes the store-back by ID.
  TEditAttachThread(const QSqlDatabase& db, int attachID, const QString& contentProc, const QString& updateTable,
                    const QString& folder, QObject* parent = nullptr);
  ~TEditAttachThread() override;

  // Writes the file; false (with the reason shown) when the content row is
  // missing or the file cannot be written.
  bool PrepareFile();
  // Starts the opener and, when it started, the watch. False when it could
  // not start (the error shown, the file deleted).
  bool StartEdit();
  // Ends the watch and waits for the worker.
  void StopEdit();
  // Stores the file back into the content row (main thread).
  bool LoadFile();

  static QString OpenerCommand();
  // The free temporary name for the file name in the folder at that time.
  static QString TemporaryName(const QString& folder, const QString& fileName, const QDateTime& now);

  QString FileName() const { return fileName_; }
  // The last store of the file failed: the file is not deleted.
  bool KeepsUnsavedFile() const { return unsaved_; }
  bool Modified = false;
  std::function<void()> OnModify;
  int PollMs = 50;
  int StableMs = 1000;
  // The largest file stored and given back (MaxInflatedSize unless a caller sets less).
  qint64 FileBound = MaxInflatedSize;

protected:
  void run() override;

private:
  void changedOnDisk();
  QSqlDatabase db_;
  int attachID_;
  QString contentProc_, updateTable_, folder_, fileName_;
  QDateTime written_;
  // The file's time and content digest last stored or refused (main thread).
  QDateTime handled_;
  QByteArray handledDigest_;
  bool unsaved_ = false;
  bool stopped_ = false;
  qint64 editorPid_ = 0;
  std::atomic<bool> stop_{false};
};
