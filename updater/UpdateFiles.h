#pragma once
// The files of an update: the format shared by the updater and the tool that
// prepares an update folder (tools/update-pack), the version of an
// executable, and the file operations of the replacement behind one seam.
//
// An update folder holds update.ini, the new executable <ProgramName>.new
// whose first kMaskedBytes bytes are combined by exclusive or with kMask, and
// further files named "$@" + the name they are installed under; with the
// updater, the program Update and its library in kUpdaterLibraryFolder. No
// file of it has the name of an installed file.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace UpdateFormat {
inline constexpr char kSettingsFile[] = "update.ini";
inline constexpr char kSettingsSection[] = "Options";
inline constexpr char kChecksumSection[] = "SHA256";
inline constexpr char kDeliveredSuffix[] = ".new";
inline constexpr char kExtraPrefix[] = "$@";
// The subfolder of the updater's own shared library in an update folder (its
// run path looks there first: updater/CMakeLists.txt).
inline constexpr char kUpdaterLibraryFolder[] = "update-lib";
// The one-byte mask of the delivered executable's head.
inline constexpr unsigned char kMask = 0xA5;
inline constexpr int kMaskedBytes = 10;

// The content with its first kMaskedBytes bytes masked (or unmasked: the
// operation is its own inverse).
QByteArray MaskHead(QByteArray content);
// The SHA-256 of the bytes in lower-case hexadecimal.
QString Sha256Hex(const QByteArray& bytes);
// A name no further file may be installed under: the names the update uses
// in the installation (the program, its backup, working copy and delivered
// file, the lock file "l.db", the journal, the hidden work files), the files
// of an update folder (update.ini, the updater and its library folder, a
// delivered "$@" name), which lie in the installation when the folder is
// copied there.
bool ReservedName(const QString& name, const QString& programName);
} // namespace UpdateFormat

struct TExeVersion {
  quint16 major = 0;
  quint16 minor = 0;
};
// The major and minor version of the executable's version marker
// (VersionMarker.h); 0.0 when the file has none or cannot be read. Numbers
// are taken modulo 65536, as unsigned 16-bit numbers.
TExeVersion GetExeVersion(const QString& fileName);

// The file operations of an update. Each returns false when it failed
// (nothing half done is left under the target's name). Tests put failing
// operations in their place; step is called before each operation so that a
// test can stop the process there.
class TUpdateFileOps {
public:
  virtual ~TUpdateFileOps() = default;
  // Writes the bytes to the file (replacing one of that name) with the
  // permission bits, and syncs it to the disk.
  virtual bool writeFile(const QString& path, const QByteArray& bytes, uint permissions);
  // A synced copy with the source's permission bits; sha256 (when given)
  // receives the checksum of what was written.
  virtual bool copyFile(const QString& from, const QString& to, QString* sha256);
  // A second name (hard link) of an existing file.
  virtual bool link(const QString& existing, const QString& newName);
  // Renames atomically, replacing a file of the new name; two names of one
  // file (where a rename would change nothing) become the new name alone.
  virtual bool rename(const QString& from, const QString& to);
  virtual bool remove(const QString& path);
  // Syncs the folder's entries (the renames in it) to the disk.
  virtual bool syncFolder(const QString& folder);
  virtual void step(const QString& name);
};

// File operations that kill the process (SIGKILL, as a power loss would stop
// it) before the step numbered stopAt (from 0; -1: never), printing the name
// of every step passed on the standard output: what an interrupted update
// leaves is tested with them.
class TStoppingFileOps : public TUpdateFileOps {
public:
  explicit TStoppingFileOps(int stopAt) : stopAt_(stopAt) {}
  void step(const QString& name) override;

private:
  int stopAt_;
  int count_ = 0;
};
