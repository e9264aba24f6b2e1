#pragma once
// The update of an installed program from an update folder, without a
// window: the settings of update.ini, the installation folder, the checks of
// the delivered files and the replacement. Messages, the question and the
// folder choice go through the message functions of the shared library
// (GlobalUMessages.h, SelectDirectoryEx), which tests answer with
// ScriptedAnswers.
//
// On Linux the installed executable is <ProgramName> itself (no extension),
// the delivered one <ProgramName>.new; the replacement writes <ProgramName>.upd,
// keeps the old program as <ProgramName>.bak and renames the new one over the
// old, so that an interrupted run leaves the old or the new program whole.

#include "UpdateFiles.h"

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

  // The update run of the button: true when the program was replaced (the
  // window then closes).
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
  bool readSettings();
  bool findInstallation();
  QString installed(const QString& name) const;
  // The checks before anything changes; the unmasked executable when they pass.
  bool verify(QByteArray& program);
  bool replaceProgram(const QByteArray& program);
  // Installs one further file; false leaves the old one.
  bool installExtra(const QString& deliveredName);
  bool keepBackup(const QString& name, const QString& backupName);
  void removeLeftovers();

  QString updaterFolder_;
  QString installationFolder_;
  TUpdateSettings settings_;
  bool valid_ = false;
  TUpdateFileOps defaultOps_;
  TUpdateFileOps* ops_;
};
