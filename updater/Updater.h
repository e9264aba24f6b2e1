#pragma once
// The update of an installed program from an update folder, without a
// window: the settings of update.ini, the installation folder, the checks of
// the delivered files and the replacement. Messages, the question and the
// folder choice go through the message functions of the shared library
// (GlobalUMessages.h, SelectDirectoryEx), which tests answer with
// ScriptedAnswers.
//
// On Linux the installed executable is <ProgramName> itself (no extension),
// the delivered one <ProgramName>.new. The updater holds the installation
// exclusively (TInstallationLock, FileFlock.h), so no copy of the program
// runs while it works. An update is one unit: every delivered file is
// checked (presence, size, checksum, a complete executable, a name of its
// own) and every installed file and backup it replaces must be replaceable;
// each new file is put beside its target (<ProgramName>.upd,
// ".<name>.updnew") before any installed file changes; then a journal
// (".<ProgramName>.updjournal") is written and the files are swapped, the old
// ones kept aside (".<name>.updold") until they become the backups
// <ProgramName>.bak and <name>bak, the older backups kept aside
// (".<name>.updprev") until the end. A failure rolls every file back, the
// backups too; a backup that alone cannot be renewed keeps the older one and
// the update is done, said as such. A run killed half-way leaves the
// journal, from which the next run finishes that update (or rolls it back
// when a staged file is no longer whole) and says so; files of another
// update then in the folder stay for a further run. An old file equal to the
// new one (the same update run again) leaves its backup as it was.

#include "UpdateFiles.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct TUpdateSettings {
  QString programName;
  QString programCaption;
  int pdt = 0;
  int masterVersion = 1;
  int detailVersion = 1;
  qint64 ps = 0;
  QString sha256;                // of the unmasked executable; empty when not given
  QMap<QString, QString> extras; // "$@" file name -> its SHA-256 from the [SHA256] section
  bool checksums = false;        // the pack carries checksums: every delivered file needs one
};

class TUpdater {
public:
  // updaterFolder: the folder of update.ini and the delivered files. ops:
  // the file operations (the real ones when null); not owned.
  explicit TUpdater(const QString& updaterFolder, TUpdateFileOps* ops = nullptr);
  ~TUpdater();

  // The window's creation: reads and checks update.ini (the English message
  // of the first failing key) and, when the program is not in the updater's
  // folder, asks for the installation folder. False when the settings are
  // invalid.
  bool Start();
  bool SettingsValid() const { return valid_; }
  // The window's activation: with invalid settings shows the error and
  // returns false (the program ends).
  bool Activate();
  // "Актуализация на "<caption>" (Update)" and the label with version and date.
  QString Caption() const;
  QString Label() const;

  // The update run of the button: true when every file of the update is in
  // place (the window then closes); after an interrupted run it first
  // finishes that one.
  bool RunUpdate();

  const TUpdateSettings& Settings() const { return settings_; }
  QString UpdaterFolder() const { return updaterFolder_; }
  QString InstallationFolder() const { return installationFolder_; }

  // PDT as DD.MM.YYYY: the decimal digits with "0" in front when shorter
  // than 8, dots after the second and the fourth.
  static QString DateText(int pdt);
  // The local folder of a chosen installation folder: a path as it is, a
  // file:// URL as its local path; any other URL scheme gives false.
  static bool LocalFolder(const QString& chosen, QString& folder);

private:
  // One installed file of an update: the program or a further file.
  struct TTarget {
    QString name;      // the installed name
    QString delivered; // the delivered file; empty for the program (its bytes are unmasked in memory)
    QString sha256;    // of the new content
    bool existed = false; // an installed file of that name was there
    bool backup = false;  // the old file becomes the backup (it differs from the new one)
    bool backupExisted = true; // a backup of that name was there before the update
  };

  bool readSettings();
  bool findInstallation();
  QString installed(const QString& name) const;
  // The checks before anything changes: the unmasked executable and the
  // files to install when they pass.
  bool verify(QByteArray& program, QList<TTarget>& targets);
  bool verifyExtras(QList<TTarget>& targets);
  // Writes every new file beside its target; false removes what it wrote.
  bool stage(const QByteArray& program, const QList<TTarget>& targets);
  // Every installed file and backup the update replaces can be replaced (no
  // folder, not immutable); the error names the first that cannot.
  bool replaceable(const QList<TTarget>& targets);
  // Swaps the staged files in and turns the old ones into the backups; runs
  // again from where an interrupted run stopped. False (to be rolled back)
  // when a file could not be swapped or the result not synced; the backups
  // that could not be renewed (the older ones stay) go to notRenewed.
  bool swap(const QList<TTarget>& targets, QStringList& notRenewed);
  bool renewBackups(const QList<TTarget>& targets, QStringList& notRenewed);
  // Puts back every old file and every older backup; true when the
  // installation is the old one again (the journal is then removed).
  bool rollBack(const QList<TTarget>& targets);
  // After the swap: the older backups kept aside and, in the installation
  // itself, the delivered files that were installed are removed, then the
  // journal. False when delivered files of another update are left.
  bool finish(const QList<TTarget>& targets);
  // Finishes (or rolls back) the update the journal tells of. True when the
  // update of the folder's delivered files is then in place.
  bool recover();
  // The journal of the swap; rollingBack: a roll-back has begun, which a
  // later run carries on.
  bool writeJournal(const QList<TTarget>& targets, bool rollingBack);
  bool readJournal(QList<TTarget>& targets, bool& rollingBack, QString& version) const;
  QString journal() const;
  QString stagedName(const QString& name) const;
  QString backupName(const QString& name) const;
  QString versionText() const;
  void removeLeftovers();

  QString updaterFolder_;
  QString installationFolder_;
  TUpdateSettings settings_;
  bool valid_ = false;
  TUpdateFileOps defaultOps_;
  TUpdateFileOps* ops_;
};
