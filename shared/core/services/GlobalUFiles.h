#pragma once
// Files, folders and processes (part of unit GlobalU).
//
// Programs are started with an argument list and no shell; downloads go over
// https with certificate checks and are never executed; a recursive delete
// refuses empty, relative, root and home paths. Opening a file or address
// with the desktop and running outside commands go through replaceable
// hooks so tests can catch them.

#include "corvex_global.h"

#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFile;
class QIODevice;
class QSqlDatabase;
class QWidget;
class TValueText;
class QUrl;

CORVEX_EXPORT QString GetDesktopDir();

// A piece of a path filled from values, as one plain name: "/", "\\" and NUL
// become "_"; a piece that comes out "", "." or ".." becomes "_", "_" or "__".
CORVEX_EXPORT QString PlainFileName(const QString& filled);
// The path that written (part of held's written text, ValueText.h) names,
// with its values put back; the one rule of every path a print description
// fills. A chosen value (TValueText::isChosen: a folder or file the person
// running the print picked or typed, or a folder the program itself set)
// stands as it is, a whole path or folder included, like the written text.
// Every other value is data: each "/"-separated segment that holds one is one
// plain name (PlainFileName), so data neither adds a folder level nor climbs
// out of the folder the written text (or a chosen value) names. Nothing, with
// the reason in error, when data stands in the first segment and holds a
// folder of its own (data never names the folder); in a proposal the user
// sees and confirms (proposed), it is one plain name there too.
CORVEX_EXPORT std::optional<QString> PathWithValues(const TValueText& held, const QString& written, QString* error,
                                                    bool proposed = false);
// Why a value cannot stand as the first segment of a path (it holds a folder
// of its own, or starts with "~"); empty when it can.
CORVEX_EXPORT QString ValueAsFirstSegmentError(const QString& filled);
// The web address that written names, with its values put back percent-encoded
// (each value one piece of the path or query, never a separator); nothing when
// the written text names no scheme and host before the first value, or when a
// path segment a value stands in is "." or ".." (decoded), which would move
// the request up the written path; error then holds the reason (a clause,
// for the caller's message).
CORVEX_EXPORT std::optional<QString> AddressWithValues(const TValueText& held, const QString& written,
                                                       QString* error = nullptr);

// "Open with the desktop": the default starts the desktop's opener
// ("xdg-open" on the search path) with the file or address as its one
// argument, as every program is started (no shell, CommandEnvironment): no
// password of this process reaches the opener or what it opens.
using TOpenUrlHook = std::function<bool(const QString& url)>;
CORVEX_EXPORT void SetOpenUrlHook(TOpenUrlHook hook);
// False when there is no opener or it could not be started.
CORVEX_EXPORT bool OpenWithDesktop(const QUrl& url);
// Opens the file (params and folder are not used by the desktop); returns
// 33 on success and 2 (file not found) or 0 otherwise, as the shell did.
CORVEX_EXPORT int ExecuteFile(const QString& fileName, const QString& params, const QString& defaultDir,
                              int showCmd);

// The folder browser; root limits where the browser starts. A scripted
// answer (ScriptedAnswers, GlobalUMessages.h) stands in for the browser:
// pushText(folder) chooses the folder, any other answer cancels.
CORVEX_EXPORT bool SelectDirectoryEx(QWidget* owner, QString& directory, const QString& title, const QString& root,
                                     int flags = 0);

// The value of the environment variable Name, removed from the environment at
// once so that no program started later inherits it (passwords handed over by
// a run script).
CORVEX_EXPORT QString TakeEnvironmentSecret(const char* name);
// The environment a started program gets: this process's without the
// variables that may hold a password (a name holding PASSWORD or PASSWD).
CORVEX_EXPORT QProcessEnvironment CommandEnvironment();

// The words of a stored command line with values filled in: the line is
// split into words first (blanks separate words, double quotes group them,
// three double quotes inside a quoted part stand for one), then Fill replaces
// the codes inside each word on its own. A filled value thus stays inside the
// one word it was put in, whatever blanks or quotes it holds, and never adds,
// joins or removes a word. The first word is the program. Nothing when Fill
// returns nothing (a cancelled question); Fill is called once per word, in
// order. Every command line that holds values from data or a user is split
// here, and only here.
//
// A value never chooses the program, nor makes a word an option of it: a
// first word that takes a value, or a word that begins with "-" only because
// a value put it there, raises EQorException with the reason (the written
// line itself may hold options). Fill changes nothing but the values it puts
// in: a word it changes holds a value.
using TCommandWordFill = std::function<std::optional<QString>(const QString& word)>;
CORVEX_EXPORT std::optional<QStringList> CommandWordsWithValues(const QString& commandLine,
                                                                const TCommandWordFill& fill);
// The same with each word filled as a text whose values are held apart
// (ValueText.h), for a fill that also rewrites the written text.
using TCommandWordValues = std::function<std::optional<TValueText>(const QString& word)>;
CORVEX_EXPORT std::optional<QStringList> CommandWordsWithHeldValues(const QString& commandLine,
                                                                    const TCommandWordValues& fill);

// Runs the command line (split into program and arguments, never through a
// shell) under the hourglass and returns when the process has ended; the
// exit code, or -1 when it could not be started.
CORVEX_EXPORT int StartCommandRow(const QString& commandLine);
// True when the process could be started; waits without limit for its end.
CORVEX_EXPORT bool ExecCmdLineAndWait(const QString& commandLine, bool showWindow);

// Downloads an https address into fileName (replacing it: the name holds the
// old file or the whole download); false on any failure, an answer other than
// 2xx too. The download is written as it arrives, whatever its size, as long
// as the server keeps sending: silent for HttpAnswerTimeoutMs (or silenceMs)
// it fails; the callback gets the bytes taken and the announced size (-1
// when unknown).
using TDownloadProgress = std::function<void(qint64 received, qint64 total)>;
CORVEX_EXPORT bool DownloadURLToFile(const QString& url, const QString& fileName,
                                     TDownloadProgress callback = nullptr);
CORVEX_EXPORT bool DownloadURLToFile(const QString& url, const QString& fileName, TDownloadProgress callback,
                                     int silenceMs);
// The response text (8-bit) of an HTTP GET of an http or https address;
// raises EQorException on failure: no connection, no whole answer within
// HttpAnswerTimeoutMs (or timeoutMs), an answer other than 2xx (a redirect
// not followed too) or one larger than PHPCallAnswerLimit.
inline constexpr qint64 PHPCallAnswerLimit = 8LL * 1024 * 1024;
CORVEX_EXPORT QString PHPCall(const QString& url);
CORVEX_EXPORT QString PHPCall(const QString& url, int timeoutMs);

CORVEX_EXPORT bool FileInUse(const QString& fileName);
// Deletes a folder with its content; false when refused or when it fails.
// Only a folder strictly below a folder the program owns is deleted: the
// temporary folder and the folders registered with AddOwnedFolder (the
// program, company and export folders). Refused always: root, the home folder
// and every folder above it, the system's top folders (/usr, /etc ...), an
// owned folder itself, and a path that is a symbolic link. Links inside the
// folder are removed, never followed.
CORVEX_EXPORT bool DeleteDirectoryRecursively(const QString& path);
CORVEX_EXPORT void AddOwnedFolder(const QString& folder);
CORVEX_EXPORT void RemoveOwnedFolder(const QString& folder);
// The temporary folder and the registered ones, as given.
CORVEX_EXPORT QStringList OwnedFolders();

// A resource of the library (":/resources/<TYPE>/<Name>", type by the
// extension, "HTM" -> "HTML", "SQL" -> "TXT") into the device, positioned at 0.
// Raises EQorException "Can't load resource: <name>".
CORVEX_EXPORT QString ResourcePathFor(const QString& fileName);
CORVEX_EXPORT void LoadResourceFile(const QString& fileName, QIODevice* stream);

CORVEX_EXPORT QString ConvertRelativeAppPath(const QString& path);
CORVEX_EXPORT QString UnConvertRelativeAppPath(const QString& path);
CORVEX_EXPORT QString ExtractFileNameWithoutExtension(const QString& path);
// The running program's name, its version (major.minor.release) and the date it was
// built (dd.MM.yyyy); all three stay as they were when the program has no version.
CORVEX_EXPORT void GetProductInfo(QString& productName, QString& version, QString& dateUpdate);
// The environment offered to print descriptions as variables, one
// "name=value" a line: what a started program gets (CommandEnvironment), so
// no password of this process is printed or sent anywhere.
CORVEX_EXPORT QString GetSystemVariables();
CORVEX_EXPORT QString ParamStrByName(const QString& name);
CORVEX_EXPORT QString ParamStrByName(const QString& name, const QStringList& arguments);

// Prints through the print command ("lp"), on the printer with the index
// (-1: the default printer). The command runner is replaceable for tests.
using TCommandRunner = std::function<int(const QString& program, const QStringList& arguments)>;
CORVEX_EXPORT void SetCommandRunner(TCommandRunner runner);
CORVEX_EXPORT bool PrintFile(const QString& fileName, int printerIndex);
// Starts Program with Arguments (no shell) in Folder without waiting for it,
// through the command runner when one is set (then true when it returns 0);
// false when the program could not be started. *pid takes the started
// process's id (0 through the runner).
CORVEX_EXPORT bool StartCommand(const QString& program, const QStringList& arguments, const QString& folder,
                                qint64* pid = nullptr);

CORVEX_EXPORT QString GetComputerName();
CORVEX_EXPORT QString GenerateGuid();
CORVEX_EXPORT QString GetAddInFileName(int number);
CORVEX_EXPORT QString GetAddInFilePath(int number);
CORVEX_EXPORT int GetAddInRightObjectKind(int number, int n);
CORVEX_EXPORT void OpenFileWithQorEditor(const QString& fileName, bool fromDos);
CORVEX_EXPORT QString ConvertToOpenOfficePath(const QString& path);
CORVEX_EXPORT int MinutesBetweenFixed(const QDateTime& a, const QDateTime& b);

// Writing a whole file. The content goes into a new private temporary file of
// the same folder (".<name>.tmp-<process id>-XXXXXX"), reaches the disk and
// then takes the name by a rename, so the name holds the old file or the
// complete new one; the temporary name is cut to fit the folder whenever the
// final name fits. A symbolic link at the name is refused, never followed, and
// so is a name that holds NUL or is longer than the folder allows (with that
// reason).
// Fill writes the content into the open temporary file (a library may also
// reopen it by its fileName()); it returns false with Error set to stop.
// Empty on success, else the message for the user; on any failure the old
// file is left as it was and the temporary file is removed.
using TFileFill = std::function<bool(QFile& file, QString& error)>;
CORVEX_EXPORT QString WriteFileReplacing(const QString& fileName, const TFileFill& fill);
CORVEX_EXPORT QString WriteFileReplacing(const QString& fileName, const QByteArray& bytes);
// True when Path itself is a symbolic link (also a dangling one).
CORVEX_EXPORT bool IsSymLinkAt(const QString& path);
// ""<file>" е символна връзка! Файлът не е записан."
CORVEX_EXPORT QString SymLinkRefusedMessage(const QString& path);
// The template of the temporary file that is written for FileName (for
// QTemporaryFile): ".<name>.tmp-<ProcessFileTag>-XXXXXX".
CORVEX_EXPORT QString TempFileTemplateFor(const QString& fileName);
// Removes the temporary files of this naming in Folder whose process has ended
// on this computer (left by a program that was killed while writing); never a
// link, another user's file, nor the file of a process of another computer (a
// folder shared over the network). The number removed.
CORVEX_EXPORT int RemoveStaleTempFiles(const QString& folder);

// The files the program keeps beside company data or in a folder that other
// users and computers write too (a send's journal, a database's work note,
// temporary and hidden copies, lock files). Such a folder may hold anything
// another user planted, so a name there is trusted only as far as these
// functions say; every such file is read, made, renamed and removed here.
//
// "<computer>-<process id>": this process in the names of those files; the
// computer is 8 hex digits of a hash of its machine id and its name, so the
// files of two computers' processes with one id never share a name, also
// when the computers have one name.
CORVEX_EXPORT QString ProcessFileTag();
// True when Tag (made by ProcessFileTag) is of a process of this computer,
// not this one, that has ended: what it left is this computer's to put right.
// Never true for another computer's process, which may still be running. A
// tag of the versions before the machine id (the name's hash alone) of this
// computer's name counts as this computer's: their killed copies' files are
// put right after the update.
CORVEX_EXPORT bool FileTagEnded(const QString& tag);
// Whose file a kept file may be: this user's only, or any user's (a text that
// is only shown, never acted on).
enum class TKeptFileOwner { ThisUser, AnyUser };
// The most of a kept file that is ever read.
inline constexpr qint64 kKeptFileReadLimit = 16 * 1024;
// The first MaxBytes bytes of the file at Path when it is a regular file (of
// this user for ThisUser) and the name is not a link; nothing otherwise. It is
// opened without waiting, so a FIFO or a device at the name is neither waited
// on nor read.
CORVEX_EXPORT std::optional<QByteArray> ReadKeptFile(const QString& path,
                                                     TKeptFileOwner owner = TKeptFileOwner::ThisUser,
                                                     qint64 maxBytes = kKeptFileReadLimit);
// True when Path is a regular file of this user and not a link.
CORVEX_EXPORT bool IsKeptFile(const QString& path);
// Makes the file Path with Bytes (on the disk when this returns), only where
// nothing has the name, not even a link or a FIFO; readable and writable by
// this user only. Empty on success, else the message for the user.
CORVEX_EXPORT QString CreateKeptFile(const QString& path, const QByteArray& bytes);
// Removes Path when it is a regular file (of this user for ThisUser) and not
// a link; true when nothing has the name afterwards. AnyUser is for a second
// name this process itself gave another user's file (LinkKeptFile).
CORVEX_EXPORT bool RemoveKeptFile(const QString& path, TKeptFileOwner owner = TKeptFileOwner::ThisUser);
// Gives the regular file From (of this user for ThisUser; never a link) the
// name To, replacing what had it (a link at To is replaced, never followed).
// False when From is not such a file or the rename fails.
CORVEX_EXPORT bool RenameKeptFile(const QString& from, const QString& to,
                                  TKeptFileOwner owner = TKeptFileOwner::ThisUser);
// Gives the regular file Existing (any user's, never a link) the second name
// NewName, which must be free; false when it cannot (also on a file system
// without hard links: errno tells).
CORVEX_EXPORT bool LinkKeptFile(const QString& existing, const QString& newName);
// The folder of Path flushed to the disk: a name a file took or gave up
// there is kept through a power loss.
CORVEX_EXPORT void SyncFolderOf(const QString& path);
// True while a process with this id runs on this computer.
CORVEX_EXPORT bool ProcessRunsHere(qint64 pid);

// The one folder where files the user is to open are written (a blob shown
// or printed from a print run, exports): the folder set by SetExportFolder,
// else "Harvane" in the user's documents folder. Created when missing;
// raises EQorException when it cannot be. Never removed by the program.
CORVEX_EXPORT void SetExportFolder(const QString& folder);
CORVEX_EXPORT QString ExportFolder();
// The same without raising: empty, with the reason in error, when the folder
// cannot be made.
CORVEX_EXPORT QString ExportFolder(QString* error);
// Where a save dialog of a user's file starts, so that what is saved lands
// where the user looks: a path with its folder stays as it is; a bare or
// relative name (or none) goes into the export folder (the working folder
// when that cannot be made), not into the folder the program was started in.
CORVEX_EXPORT QString SaveDialogPath(const QString& name = QString());
// Creates an empty file in folder under the file-name part of name (folders,
// "\\" and ".." cut off) or, when that is taken, under the first free name
// with a number before the extension ("Док.pdf", "Док1.pdf", "Док2.pdf" ...);
// an existing file is never touched. Returns its path; raises EQorException
// when the name is empty or the file cannot be made.
CORVEX_EXPORT QString ReserveFreeFileName(const QString& folder, const QString& name);
// The first path in folder not taken: stem + n + suffix for n = first, first
// + 1, ...; with first 0 the first candidate is stem + suffix itself
// ("TempFile.html", "TempFile1.html", ...). Nothing is created: only for a
// writer that itself refuses a name taken in between; any other writer takes
// its name by ReserveFirstFreeFileName.
CORVEX_EXPORT QString FirstFreeFileName(const QString& folder, const QString& stem, const QString& suffix,
                                        int first = 1);
// The same candidates, the first free one created empty by an exclusive
// create (a name taken in between, also by a link, is skipped), so that a
// replacing write of it replaces only this program's own empty file. Its path;
// raises EQorException when no file can be made.
CORVEX_EXPORT QString ReserveFirstFreeFileName(const QString& folder, const QString& stem, const QString& suffix,
                                               int first = 1);

// Running copies that share one SQLite file tell each other what holds it.
//
// WaitWhenSqliteBusy: a statement of the connection that finds the file held
// by another copy's writing waits its turn (the hourglass shown) up to
// SqliteBusyWaitMs (SqlErrors.h), and only then fails as busy, with what the
// other copy's work note says in SqliteBusyWork. Nothing happens on another
// driver.
//
// TDatabaseWorkNote: a long write announced to the other copies: while the
// note lives, "<database file>-work" holds this process (ProcessFileTag) and
// what it does, by whom and where. The note is one of the files the program
// keeps beside company data (above): written without following a
// link, read only as a regular file and only its first kilobyte, never waited
// on; the note of a process that ended on this computer says nothing.

CORVEX_EXPORT void WaitWhenSqliteBusy(const QSqlDatabase& db);

// The name of the work note of a database file.
CORVEX_EXPORT QString DatabaseWorkNoteName(const QString& databaseFile);
// What the work note of the database file says another copy does; empty
// when there is no such note, it is not a regular file, or its process ended
// on this computer or is this one.
CORVEX_EXPORT QString DatabaseWorkOf(const QString& databaseFile);

class CORVEX_EXPORT TDatabaseWorkNote {
public:
  TDatabaseWorkNote(const QSqlDatabase& db, const QString& work);
  ~TDatabaseWorkNote();
  TDatabaseWorkNote(const TDatabaseWorkNote&) = delete;
  TDatabaseWorkNote& operator=(const TDatabaseWorkNote&) = delete;

private:
  QString fileName_;
};
