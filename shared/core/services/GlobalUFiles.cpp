/*
 * Gathers the program's work with files, folders, addresses, external commands and SQLite lock
 * waits. Text with values put in goes through checks that stop a value from choosing a folder, a
 * server, a program or an option. Commands pass through one replaceable runner and otherwise start
 * with an environment without password variables. Files are written under a temporary name tagged
 * with computer and process, then renamed over the target, so RemoveStaleTempFiles can later tell
 * leftovers of ended processes from live work. The same tag opens the note beside a database,
 * which the SQLite busy handler reads when it gives up waiting.
 */
#include "GlobalUFiles.h"

#include "GlobalURegionalSettings.h"
#include "HttpExchange.h"
#include "SystemErrorText.h"

#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorCommonU.h"
#include "QorException.h"
#include "SqlErrors.h"
#include "ValueText.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Internal::GlobalUFiles {

// Held in a function-local static, made at the first call, so SetOpenUrlHook works however early
// in the start of the program it is called. The reference lets the setter replace the hook in
// place. An empty hook means the real desktop opener is used.
TOpenUrlHook& openUrlHook()
{
  static TOpenUrlHook hook;
  return hook;
}

// The one runner shared by runCommand and StartCommand. While it is set, neither of them starts a
// process: the runner's return value stands for the exit code.
TCommandRunner& commandRunner()
{
  static TCommandRunner runner;
  return runner;
}

// Waits without a time limit, so the calling thread stands still until the program ends. The
// result is its exit code, or -1 when it did not start or was ended by a crash or signal; exit
// codes here are 0 to 255, so -1 cannot be mistaken for one.
int runCommand(const QString& program, const QStringList& args)
{
  if (commandRunner()) {
    return commandRunner()(program, args);
  }
  QProcess p;
  p.setProcessEnvironment(CommandEnvironment());
  p.start(program, args);
  if (!p.waitForStarted(-1)) {
    return -1;
  }
  p.waitForFinished(-1);
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Ties the hourglass to a scope. Qt keeps override cursors on a stack, so each set needs exactly
// one restore, on early returns and exceptions too; a copy would restore twice, which is why
// copying is deleted.
class WaitCursor {
public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

QString appFolder() { return QDir::cleanPath(QCoreApplication::applicationDirPath()); }

// Searches without regard to case but puts the replacement in exactly as given. Text without a
// match comes back unchanged.
QString replaceFirst(const QString& text, const QString& what, const QString& with)
{
  const int at = int(text.indexOf(what, 0, Qt::CaseInsensitive));
  if (at < 0) {
    return text;
  }
  return text.left(at) + with + text.mid(at + what.size());
}

} // namespace Internal::GlobalUFiles

// With no desktop folder the result is a message, not a path or an empty string, so a caller has
// to check the folder before building a file name on it.
QString GetDesktopDir()
{
  const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return d.isEmpty() ? QStringLiteral("No Desktop Folder found.") : d;
}

// Makes the filled text a single path segment that cannot lead to another folder: "a/b" becomes
// "a_b", an empty text "_" and ".." becomes "__". Dots inside a longer name stay.
QString PlainFileName(const QString& filled)
{
  QString name = filled;
  name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  name.replace(QChar(u'\0'), QLatin1Char('_'));
  // These names mean the folder itself or its parent, so they are replaced by underscores of the
  // same length, with at least one for the empty name.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    name = QString(qMax(name.size(), qsizetype(1)), QLatin1Char('_'));
  return name;
}

// Returns the reason for a refusal, or an empty string when the value may open a relative path. A
// tilde counts only at the start, where it could be read as a home folder.
QString ValueAsFirstSegmentError(const QString& filled)
{
  if (filled.contains(QLatin1Char('/')) || filled.contains(QLatin1Char('\\')) || filled.startsWith(QLatin1Char('~')))
    return QStringLiteral("Стойността \"%1\" съдържа път и не може да бъде име на файл!").arg(filled);
  return QString();
}

std::optional<QString> PathWithValues(const TValueText& held, const QString& written, QString* error, bool proposed)
{
  // The segments as the written text and the chosen values cut them, each
  // with the data it took.
  struct Segment {
    QString text;
    bool data = false;
  };
  // Starts with one empty segment, so last() is valid from the first character. A leading slash
  // leaves that segment empty, and the join at the end gives the slash back.
  QList<Segment> segments(1);
  for (const QChar c : written) {
    if (c == QLatin1Char('/')) {
      segments.append(Segment{});
    } else if (!TValueText::isStandIn(c)) {
      segments.last().text += c;
    } else if (!held.isChosen(c)) {
      // The value is added unsplit, slashes included, and the whole segment is marked as data; the
      // second loop then checks or flattens it together with the written text around it.
      segments.last().text += held.filled(QStringView(&c, 1));
      segments.last().data = true;
    } else {
      // A chosen path is cut at its slashes so that its folders remain folders. For "/home/u"
      // followed by the written "/x.txt" the segments are "", "home", "u" and "x.txt", which join
      // to "/home/u/x.txt".
      const QStringList parts = held.filled(QStringView(&c, 1)).split(QLatin1Char('/'));
      segments.last().text += parts.first();
      for (qsizetype i = 1; i < parts.size(); ++i)
        segments.append(Segment{parts.at(i), false});
    }
  }
  QStringList path;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments.at(i);
    if (!segment.data) {
      path << segment.text;
      continue;
    }
    // The first segment of a relative path: the value would choose the folder.
    const QString refused = i == 0 && !proposed ? ValueAsFirstSegmentError(segment.text) : QString();
    if (!refused.isEmpty()) {
      if (error)
        *error = refused;
      return std::nullopt;
    }
    path << PlainFileName(segment.text);
  }
  return path.join(QLatin1Char('/'));
}

// Puts values into an address without letting them pick the server or climb out of the written
// path. Values are allowed only after the host part, and each is percent-encoded: "a/b" becomes
// "a%2Fb" and stays one segment, and a "?" or "#" in a value cannot start a query or fragment.
std::optional<QString> AddressWithValues(const TValueText& held, const QString& written, QString* error)
{
  const auto hostRefused = [&]() -> std::optional<QString> {
    if (error)
      *error = QStringLiteral("сървърът в адреса \"%1\" е от стойност").arg(held.filled(written));
    return std::nullopt;
  };
  const qsizetype scheme = written.indexOf(QLatin1String("://"));
  // Without "://" at a position above zero no host can be found, so text with a value is refused,
  // while text without one passes unchanged.
  if (scheme <= 0)
    return TValueText::holdsValue(written) ? hostRefused() : std::optional<QString>(written);
  qsizetype hostEnd = scheme + 3;
  while (hostEnd < written.size() && written.at(hostEnd) != QLatin1Char('/') && written.at(hostEnd) != QLatin1Char('?') &&
         written.at(hostEnd) != QLatin1Char('#'))
    ++hostEnd;
  if (TValueText::holdsValue(QStringView(written).left(hostEnd)))
    return hostRefused();
  QString address = written.left(hostEnd);
  // A path segment a value stands in must not be a dot segment ("." or ".."
  // once decoded): the request would go up the author's path.
  QString segment;
  // Only segments touched by a value are tested, so dot segments in the written text itself are
  // left as they are.
  bool segmentHoldsValue = false;
  bool inPath = true;
  const auto dotSegment = [&] {
    if (!inPath || !segmentHoldsValue)
      return false;
    // Percent-encoding leaves dots alone, so encoding the value does not prevent this case. The
    // whole segment is decoded because its parts can add up: a written "%2e" followed by the value
    // "." reads as "..".
    const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
    if (decoded != QLatin1String(".") && decoded != QLatin1String(".."))
      return false;
    if (error)
      *error = QStringLiteral("стойността \"%1\" в пътя на адреса е \".\" или \"..\"").arg(decoded);
    return true;
  };
  for (qsizetype i = hostEnd; i < written.size(); ++i) {
    const QChar c = written.at(i);
    if (TValueText::isStandIn(c)) {
      const QString piece = QString::fromLatin1(QUrl::toPercentEncoding(held.filled(QStringView(&c, 1))));
      address += piece;
      segment += piece;
      segmentHoldsValue = true;
      continue;
    }
    address += c;
    // A separator closes the segment, so it is judged here before the next one begins. After "?"
    // or "#" inPath stays false, because dots have no path meaning in a query or fragment.
    if (inPath && (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))) {
      if (dotSegment())
        return std::nullopt;
      segment.clear();
      segmentHoldsValue = false;
      inPath = c == QLatin1Char('/');
    } else {
      segment += c;
    }
  }
  // The last segment has no separator after it, so the loop never tested it; this covers an
  // address that ends in a value.
  if (dotSegment())
    return std::nullopt;
  return address;
}

void SetOpenUrlHook(TOpenUrlHook hook) { Internal::GlobalUFiles::openUrlHook() = std::move(hook); }

// True means that the opener was started, not that the document was shown, since StartCommand does
// not wait. With a hook set nothing is started and its answer is returned.
bool OpenWithDesktop(const QUrl& url)
{
  if (Internal::GlobalUFiles::openUrlHook()) {
    return Internal::GlobalUFiles::openUrlHook()(url.toString());
  }
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
  // A target beginning with "-" would be read by the opener as an option, so it is refused along
  // with an empty target or a missing opener.
  if (opener.isEmpty() || target.isEmpty() || target.startsWith(QLatin1Char('-'))) {
    return false;
  }
  return StartCommand(opener, {target}, QString());
}

// The unnamed parameters have no effect. A relative name is taken from defaultDir when one is
// given, otherwise from the current folder. The result is 2 for a local file that does not exist,
// 33 when the opener was started and 0 when it was not.
int ExecuteFile(const QString& fileName, const QString&, const QString& defaultDir, int)
{
  QString target = fileName;
  if (!defaultDir.isEmpty() && QFileInfo(fileName).isRelative()) {
    target = QDir(defaultDir).absoluteFilePath(fileName);
  }
  const QUrl url = QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile);
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
    return 2;
  }
  return OpenWithDesktop(url) ? 33 : 0;
}

// Changes directory only when a folder was accepted, so a cancelled choice leaves the caller's
// value as it was. The starting folder is the current value, then root, then the export folder.
bool SelectDirectoryEx(QWidget* owner, QString& directory, const QString& title, const QString& root, int)
{
  if (ScriptedAnswers::hasAnswer()) {
    // A scripted answer takes the place of the dialog. It works on a copy, so an answer other than
    // mrOk cannot leave a half-changed directory behind.
    QString chosen = directory;
    if (ScriptedAnswers::takeFor(title, &chosen) != mrOk) {
      return false;
    }
    directory = chosen;
    return true;
  }
  LoadQtBulgarianTranslation();
  // Names the owner for as long as the dialog is up; it is cleared after exec, for an accepted and
  // a cancelled choice alike.
  GlobalDialogHandle = owner;
  QString start = directory.isEmpty() ? root : directory;
  if (start.isEmpty()) {
    // Nothing to start from: the export folder, made when it is not there yet.
    QString noFolder;
    // This form of ExportFolder reports a failure through its argument instead of raising. The
    // text is not used here: the dialog then simply opens with an empty starting folder.
    start = ExportFolder(&noFolder);
  }
  QFileDialog dlg(owner, title, start);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  if (!root.isEmpty()) {
    // Keep the browser inside the root.
    QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg, root](const QString& dir) {
      if (!QDir::cleanPath(dir).startsWith(QDir::cleanPath(root))) {
        dlg.setDirectory(root);
      }
    });
  }
  const bool ok = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
  if (ok) {
    directory = dlg.selectedFiles().constFirst();
  }
  GlobalDialogHandle = nullptr;
  return ok;
}

// Removes the variable once it is read, so processes started later do not inherit it. A second
// call finds nothing, so the caller must keep the returned value.
QString TakeEnvironmentSecret(const char* name)
{
  const QString value = qEnvironmentVariable(name);
  qunsetenv(name);
  return value;
}

// A copy of this process's environment for the programs it starts; the process itself keeps its
// variables. The test looks for the word anywhere in the name and in any case, so PGPASSWORD and
// db_passwd are both left out.
QProcessEnvironment CommandEnvironment()
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QStringList names = environment.keys();
  for (const QString& name : names) {
    if (name.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("PASSWD"), Qt::CaseInsensitive)) {
      environment.remove(name);
    }
  }
  return environment;
}

namespace Internal::GlobalUFiles {

// Raises when a value would choose the program or make a word an option of it.
void refuseValueAsOption(qsizetype index, bool holdsValue, bool startsWithValue, const QString& filled)
{
  // The first word is the program to run, so it must come wholly from the written command: even a
  // value in the middle of it is refused.
  if (index == 0 && holdsValue)
    throw EQorException(QStringLiteral("Програмата на командата не може да бъде взета от стойност (\"%1\")!").arg(filled));
  if (startsWithValue && filled.startsWith(QLatin1Char('-')))
    throw EQorException(
        QStringLiteral("Стойността \"%1\" започва с \"-\" и не може да бъде аргумент на командата!").arg(filled));
}

} // namespace Internal::GlobalUFiles

// The line is cut into words before the values go in, so a value such as "my file.txt" stays one
// argument and its spaces or quotes cannot create more. An empty fill leaves the words as written.
// A fill that returns nullopt ends the whole call with nullopt, while a refused value raises an
// exception.
std::optional<QStringList> CommandWordsWithValues(const QString& commandLine, const TCommandWordFill& fill)
{
  QStringList words = QProcess::splitCommand(commandLine.trimmed());
  for (qsizetype i = 0; i < words.size(); ++i) {
    QString& word = words[i];
    std::optional<QString> filled = fill ? fill(word) : std::optional<QString>(word);
    if (!filled) {
      return std::nullopt;
    }
    // A fill changes only the codes of a word: a change is a value.
    const bool holdsValue = *filled != word;
    // A word already written with "-" was meant as an option, so "--out=" may be followed by any
    // value. Where the written word starts otherwise and the filled one starts with "-", the value
    // has made the option, and that is refused.
    Internal::GlobalUFiles::refuseValueAsOption(i, holdsValue, holdsValue && !word.startsWith(QLatin1Char('-')),
                                                *filled);
    word = std::move(*filled);
  }
  return words;
}

std::optional<QStringList> CommandWordsWithHeldValues(const QString& commandLine, const TCommandWordValues& fill)
{
  QStringList words = QProcess::splitCommand(commandLine.trimmed());
  for (qsizetype i = 0; i < words.size(); ++i) {
    std::optional<TValueText> held = fill(words[i]);
    if (!held) {
      return std::nullopt;
    }
    const QString filled = held->text();
    Internal::GlobalUFiles::refuseValueAsOption(
        i, held->hasValues(), !held->written().isEmpty() && TValueText::isStandIn(held->written().front()), filled);
    words[i] = filled;
  }
  return words;
}

// Despite its name it waits for the program to end, with the hourglass shown. The result is the
// exit code, or -1 for an empty line or a program that did not run to a normal end.
int StartCommandRow(const QString& commandLine)
{
  Internal::GlobalUFiles::WaitCursor wait;
  QStringList args = CommandWordsWithValues(commandLine, nullptr).value_or(QStringList());
  if (args.isEmpty()) {
    return -1;
  }
  const QString program = args.takeFirst();
  return Internal::GlobalUFiles::runCommand(program, args);
}

// True means that the program ran to a normal end, whatever its exit code: a program ending with 1
// still gives true. Callers who need the code use StartCommandRow.
bool ExecCmdLineAndWait(const QString& commandLine, bool)
{
  QStringList args = CommandWordsWithValues(commandLine, nullptr).value_or(QStringList());
  if (args.isEmpty()) {
    return false;
  }
  const QString program = args.takeFirst();
  return Internal::GlobalUFiles::runCommand(program, args) != -1;
}

bool DownloadURLToFile(const QString& url, const QString& fileName, TDownloadProgress callback)
{
  return DownloadURLToFile(url, fileName, std::move(callback), HttpAnswerTimeoutMs);
}

// Accepts only https, for the first address and for redirects. WriteFileReplacing returns an empty
// text on success, which becomes true here; any cause of failure is reduced to false, exceptions
// included. On failure the file previously under fileName stays untouched.
bool DownloadURLToFile(const QString& url, const QString& fileName, TDownloadProgress callback, int silenceMs)
{
  try {
    const QUrl u(url);
    if (!u.isValid() || u.scheme() != QLatin1String("https") || fileName.isEmpty()) {
      return false;
    }
    // The newest version, never a copy a cache on the way kept.
    const THttpRequest request{u, "GET", {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}}, {}, {}};
    // The download goes to the file as it arrives, however large it is; the
    // name holds the old file until it has come whole.
    return WriteFileReplacing(fileName, [&](QFile& file, QString& error) {
             THttpOptions options;
             // The body goes to disk piece by piece and is not gathered in memory, so no size
             // limit is needed to protect memory.
             options.bodyLimit = std::numeric_limits<qint64>::max();
             options.redirectAllowed = [](const QUrl& next) { return next.scheme() == QLatin1String("https"); };
             // A short write, as on a full disk, makes the sink return false, so missing bytes are
             // not passed over as written.
             options.sink = [&file](const char* data, qint64 size) { return file.write(data, size) == size; };
             options.progress = callback;
             // However long the download takes while it keeps coming; a
             // server that stops sending ends it.
             options.silenceLimitMs = silenceMs;
             const THttpResult answer = HttpExchange(request, options);
             // An error page is an answer too. Returning false for a status outside 200 to 299
             // makes WriteFileReplacing drop the temporary file, so such a page never takes the
             // name of the wanted file.
             if (answer.end == THttpResult::End::Answered && answer.status >= 200 && answer.status < 300)
               return true;
             error = answer.end == THttpResult::End::Answered ? HttpStatusText(answer.status, answer.reason)
                                                               : HttpFailureText(answer.error);
             return false;
           })
        .isEmpty();
  } catch (...) {
    return false;
  }
}

QString PHPCall(const QString& url)
{
  return PHPCall(url, HttpAnswerTimeoutMs);
}

// Returns the body of a 2xx answer and raises EQorException in the other cases, with the host in
// the message once the address has been accepted. Unlike the download it also takes plain http,
// holds the answer in memory and so limits its size.
QString PHPCall(const QString& url, int timeoutMs)
{
  const QUrl u(url);
  if (!u.isValid() || (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http"))) {
    throw EQorException(QStringLiteral("Невалиден адрес: ") + url);
  }
  const THttpRequest request{
      u, "GET", {{"Accept", "text/html, */*"}, {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}}, {}, {}};
  THttpOptions options;
  options.bodyLimit = PHPCallAnswerLimit;
  // The clock starts here, before the exchange, and is one deadline, not a limit that starts again
  // with each piece received.
  options.deadline = QDeadlineTimer(timeoutMs);
  const THttpResult answer = HttpExchange(request, options);
  const QString prefix = QStringLiteral("Грешка при връзка с %1: ").arg(u.host());
  if (answer.end == THttpResult::End::TimedOut) {
    // Rounded up to whole seconds, so a limit of 1500 ms is shown as 2 and one below a second as
    // 1, never 0.
    throw EQorException(prefix + QStringLiteral("сървърът не отговори в рамките на %1 с.").arg((timeoutMs + 999) / 1000));
  }
  if (answer.end == THttpResult::End::TooLarge) {
    throw EQorException(prefix + QStringLiteral("отговорът на сървъра е по-голям от %1 MB и не е приет.")
                                     .arg(PHPCallAnswerLimit / (1024 * 1024)));
  }
  if (answer.end != THttpResult::End::Answered) {
    throw EQorException(prefix + HttpFailureText(answer.error), answer.errorDetails);
  }
  if (answer.status < 200 || answer.status >= 300) {
    // The server's own page goes along as the details of the exception, where the cause of a
    // failed script can often be read.
    throw EQorException(prefix + HttpStatusText(answer.status, answer.reason), QString::fromLatin1(answer.body));
  }
  // Latin-1 turns each byte into one character, so nothing is lost, but UTF-8 text is not decoded:
  // a Cyrillic letter arrives as two characters. toLatin1 on the result gives the original bytes
  // back.
  return QString::fromLatin1(answer.body);
}

// Tries to take the lock itself and gives it back at once. flock is advisory, so only programs
// that also use it are noticed. A file that cannot be opened for reading and writing counts as in
// use, and a missing one does not. The answer holds only for the moment of the call.
bool FileInUse(const QString& fileName)
{
  if (!QFileInfo::exists(fileName)) {
    return false;
  }
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    return true;
  }
  // LOCK_NB makes the call return at once when another holder has the lock; without it the program
  // would wait here until that holder lets go.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!locked) {
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return locked;
}

namespace Internal::GlobalUFiles {

QStringList& registeredFolders()
{
  static QStringList folders;
  return folders;
}

// The canonical form of an existing folder; empty when it does not exist.
QString canonicalFolder(const QString& path)
{
  const QFileInfo fi(path);
  return fi.isDir() ? fi.canonicalFilePath() : QString();
}

// Strictly below: "/data/a" is below "/data", but "/data" itself and "/database" are not. The
// added slash makes the difference, and a folder that already ends with one, such as "/", does not
// get a second.
bool isBelow(const QString& path, const QString& folder)
{
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return path.startsWith(prefix) && path.size() > prefix.size();
}

// Root, the system's top folders, the home folder and every folder above it.
bool isProtected(const QString& canonical)
{
  static const char* const top[] = {"/bin",  "/boot", "/dev",  "/etc",  "/home", "/lib", "/lib32", "/lib64",
                                    "/libx32", "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/sbin",
                                    "/srv",  "/sys",  "/tmp",  "/usr",  "/var",  "/snap", "/lost+found"};
  if (canonical == QLatin1String("/"))
    return true;
  for (const char* t : top)
    if (canonical == QLatin1String(t))
      return true;
  // The home folder is compared both as written and with its links resolved, since either form may
  // reach this test. For "/home/u" this covers "/home/u" and "/home", but not "/home/u/work".
  for (const QString& home : {QDir::cleanPath(QDir::homePath()), canonicalFolder(QDir::homePath())}) {
    if (!home.isEmpty() && (canonical == home || isBelow(home, canonical)))
      return true;
  }
  return false;
}

} // namespace Internal::GlobalUFiles

// Keeps the folder as written, without requiring that it exist: links are resolved only when
// something is deleted. Blank text and repeats are ignored.
void AddOwnedFolder(const QString& folder)
{
  if (!folder.trimmed().isEmpty() && !Internal::GlobalUFiles::registeredFolders().contains(folder))
    Internal::GlobalUFiles::registeredFolders().append(folder);
}

// Compares the text exactly, so the folder has to be given with the same spelling as in
// AddOwnedFolder.
void RemoveOwnedFolder(const QString& folder) { Internal::GlobalUFiles::registeredFolders().removeAll(folder); }

// Being listed is not enough to permit a deletion, since DeleteDirectoryRecursively passes over
// protected entries: a temporary folder that is exactly "/tmp" grants nothing, while an existing
// "/tmp/app" would.
QStringList OwnedFolders() { return QStringList{QDir::tempPath()} + Internal::GlobalUFiles::registeredFolders(); }

// Deletes only an existing folder with an absolute path that lies strictly below an owned one; the
// owned folder itself is never removed. False can also mean that the removal stopped part way,
// with some of the contents already gone.
bool DeleteDirectoryRecursively(const QString& path)
{
  using namespace Internal::GlobalUFiles;
  try {
    if (path.trimmed().isEmpty() || QFileInfo(path).isRelative()) {
      return false;
    }
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // cleanPath has taken off a trailing slash by now, so a link written as "/data/link/" is still
    // seen as a link. Without this its target would be resolved and emptied.
    if (QFileInfo(clean).isSymLink()) {
      return false;
    }
    const QString canonical = canonicalFolder(clean);
    // Both forms are tested because a linked path may differ from its resolved one, and either may
    // name a protected folder.
    if (canonical.isEmpty() || isProtected(canonical) || isProtected(clean)) {
      return false;
    }
    bool owned = false;
    for (const QString& folder : OwnedFolders()) {
      const QString o = canonicalFolder(folder);
      // An owned folder that is itself protected grants nothing.
      if (!o.isEmpty() && !isProtected(o) && isBelow(canonical, o)) {
        owned = true;
        break;
      }
    }
    if (!owned) {
      return false;
    }
    // Uses the resolved path, the one the ownership test was made on, and not the text the caller
    // gave.
    QDir dir(canonical);
    return dir.removeRecursively();
  } catch (...) {
    return false;
  }
}

// Resources are grouped by the upper-case extension and stored without it, with HTM under HTML and
// SQL under TXT: "report.sql" gives ":/resources/TXT/report" and "a.b.htm" gives
// ":/resources/HTML/a.b".
QString ResourcePathFor(const QString& fileName)
{
  const QFileInfo fi(fileName);
  QString type = fi.suffix().toUpper();
  if (type == QLatin1String("HTM")) {
    type = QStringLiteral("HTML");
  } else if (type == QLatin1String("SQL")) {
    type = QStringLiteral("TXT");
  }
  return QStringLiteral(":/resources/") + type + QLatin1Char('/') + fi.completeBaseName();
}

// The resource is read in full before the stream is touched, so a missing one raises an exception
// and leaves the stream as it was. Otherwise its old content is replaced and it is left open at
// the start, ready for reading.
void LoadResourceFile(const QString& fileName, QIODevice* stream)
{
  QFile res(ResourcePathFor(fileName));
  if (!res.open(QIODevice::ReadOnly)) {
    throw EQorException(QStringLiteral("Can't load resource: ") + QFileInfo(fileName).completeBaseName());
  }
  const QByteArray bytes = res.readAll();
  if (stream->isOpen()) {
    stream->close();
  }
  stream->open(QIODevice::ReadWrite | QIODevice::Truncate);
  stream->write(bytes);
  stream->seek(0);
}

// Makes a stored path independent of where the program is installed: with the program in
// "/opt/app", "/opt/app/forms/a.txt" becomes "$AppFolder$/forms/a.txt". A relative path is first
// completed from the current folder, not the program's. UnConvertRelativeAppPath puts the present
// folder back.
QString ConvertRelativeAppPath(const QString& path)
{
  const QString full = QDir::cleanPath(QFileInfo(path.trimmed()).absoluteFilePath());
  return Internal::GlobalUFiles::replaceFirst(full, Internal::GlobalUFiles::appFolder(), QStringLiteral("$AppFolder$"));
}

QString UnConvertRelativeAppPath(const QString& path)
{
  return Internal::GlobalUFiles::replaceFirst(path.trimmed(), QStringLiteral("$AppFolder$"),
                                              Internal::GlobalUFiles::appFolder());
}

// Accepts both kinds of slash on any system and cuts only the last extension: "C:\dir\a.tar.gz"
// gives "a.tar". A name whose only dot is its first character, such as ".profile", gives an empty
// text.
QString ExtractFileNameWithoutExtension(const QString& path)
{
  QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
  const int dot = int(name.lastIndexOf(QLatin1Char('.')));
  return dot < 0 ? name : name.left(dot);
}

// When the application has no version set, all three arguments keep the values the caller gave
// them.
void GetProductInfo(QString& productName, QString& version, QString& dateUpdate)
{
  const QString v = QCoreApplication::applicationVersion();
  if (v.isEmpty()) {
    return;
  }
  productName = QCoreApplication::applicationName();
  version = QStringList(v.split(QLatin1Char('.')).mid(0, 3)).join(QLatin1Char('.'));
#ifdef HARVANE_BUILD_DATE
  dateUpdate = QStringLiteral(HARVANE_BUILD_DATE);
#else
  dateUpdate = QString();
#endif
}

// Built on CommandEnvironment, so variables with a password in their name do not appear in the
// text.
QString GetSystemVariables()
{
  QStringList lines;
  for (const QString& e : CommandEnvironment().toStringList()) {
    if (!e.startsWith(QLatin1Char('='))) {
      lines << e;
    }
  }
  return lines.join(QLatin1Char('\n'));
}

// Looks for "name=value" without regard to the case of the name; the first match wins. The search
// starts at 1 because argument 0 is the program itself. A missing parameter and one with nothing
// after "=" both read as empty.
QString ParamStrByName(const QString& name, const QStringList& arguments)
{
  const QString prefix = name + QLatin1Char('=');
  for (int i = 1; i < arguments.size(); ++i) {
    if (arguments.at(i).startsWith(prefix, Qt::CaseInsensitive)) {
      return arguments.at(i).mid(prefix.size());
    }
  }
  return QString();
}

QString ParamStrByName(const QString& name) { return ParamStrByName(name, QCoreApplication::arguments()); }

void SetCommandRunner(TCommandRunner runner) { Internal::GlobalUFiles::commandRunner() = std::move(runner); }

// True means that lp accepted the job, not that the paper came out. An index outside the list, or
// that of the default printer, adds no "-d", and lp then picks its own default.
bool PrintFile(const QString& fileName, int printerIndex)
{
  QStringList args;
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (printerIndex >= 0 && printerIndex < printers.size() &&
      printers.at(printerIndex).printerName() != QPrinterInfo::defaultPrinterName()) {
    args << QStringLiteral("-d") << printers.at(printerIndex).printerName();
  }
  // "--" ends the options, so a file name that begins with "-" is still taken as a file.
  args << QStringLiteral("--") << fileName;
  return Internal::GlobalUFiles::runCommand(QStringLiteral("lp"), args) == 0;
}

// Starts the program detached and returns at once, so it outlives this object and its exit code is
// not known here. With a command runner set nothing is started: success is the runner's 0, and pid
// stays 0.
bool StartCommand(const QString& program, const QStringList& arguments, const QString& folder, qint64* pid)
{
  if (pid) {
    *pid = 0;
  }
  if (Internal::GlobalUFiles::commandRunner()) {
    return Internal::GlobalUFiles::commandRunner()(program, arguments) == 0;
  }
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(folder);
  // Without this the detached program would inherit the full environment, password variables
  // included.
  process.setProcessEnvironment(CommandEnvironment());
  return process.startDetached(pid);
}

QString GetComputerName() { return QSysInfo::machineHostName(); }

QString GenerateGuid()
{
  const QUuid id = QUuid::createUuid();
  return id.isNull() ? QString() : id.toString(QUuid::WithBraces).toUpper();
}

// The number is padded with zeros to three digits, so 7 gives "AddIn007_" before the packet part;
// a larger number keeps all its digits.
QString GetAddInFileName(int number)
{
  return QStringLiteral("AddIn%1_%2.dll").arg(number, 3, 10, QLatin1Char('0')).arg(PacketID);
}

QString GetAddInFilePath(int number)
{
  return QCoreApplication::applicationDirPath() + QStringLiteral("/AddIns/") + GetAddInFileName(number);
}

// Each add-in gets a block of 1000 numbers: add-in 5 with n = 3 gives 105003. An n of 1000 or more
// would run into the block of the next add-in.
int GetAddInRightObjectKind(int number, int n) { return 100000 + number * 1000 + n; }

void OpenFileWithQorEditor(const QString& fileName, bool fromDos) { ExpPrintFileToEditor(fileName, fromDos); }

QString ConvertToOpenOfficePath(const QString& path)
{
  return QStringLiteral("file:///") + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The order of the two times does not matter. The result is rounded to the nearest minute, and in
// the default rounding mode a half goes to the even one: 90 seconds give 2, and 150 seconds give 2
// as well.
int MinutesBetweenFixed(const QDateTime& a, const QDateTime& b)
{
  return int(std::nearbyint(std::fabs(double(a.msecsTo(b))) / 60000.0));
}

namespace Internal::GlobalUFiles {

QString cannotWrite(const QString& fileName, const QString& reason)
{
  return QStringLiteral("Файлът \"%1\" не може да бъде записан: %2").arg(QDir::toNativeSeparators(fileName), reason);
}

// fsync on a file does not secure its name; a rename or a new entry survives a power failure only
// once the folder is synced too. It is a best effort: a folder that cannot be opened is passed
// over silently.
void syncFolderOf(const QString& path)
{
  const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// ".<name>.tmp-<computer>-<pid>-XXXXXX" (QTemporaryFile replaces the six X).
const QRegularExpression& tempNamePattern()
{
  // Must stay in step with TempFileTemplateFor and ProcessFileTag: eight hex digits for the
  // computer, then the process number. The first capture is the whole tag, in the form
  // FileTagEnded expects.
  static const QRegularExpression pattern(QStringLiteral("^\\..+\\.tmp-([0-9a-f]{8}-[0-9]{1,10})-[A-Za-z0-9]{6}$"));
  return pattern;
}

// The system's machine id (set at its installation, never shared); empty
// when the system keeps none.
QByteArray machineId()
{
  for (const char* name : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    QFile file(QString::fromLatin1(name));
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray id = file.read(64).trimmed();
      if (!id.isEmpty()) {
        return id;
      }
    }
  }
  return QByteArray();
}

// The machine's own identity with its name: two computers of one name on a
// shared folder never take one tag.
QString computerTag()
{
  // Computed once and then kept. The first four bytes of the hash give eight hex digits, the
  // length tempNamePattern looks for. Without a machine id the tag still comes from the host name.
  static const QString tag = QString::fromLatin1(
      QCryptographicHash::hash(machineId() + '\n' + QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1)
          .left(4)
          .toHex());
  return tag;
}

// The tag the program's versions before the machine id gave this computer
// (the hash of its name alone): the files a copy of such a version left when
// it was killed are this computer's to put right after the update.
QString previousComputerTag()
{
  static const QString tag = QString::fromLatin1(
      QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1).left(4).toHex());
  return tag;
}

// The file at path as lstat sees it, when it is a regular file (of this user
// for ThisUser).
bool keptFileStat(const QString& path, TKeptFileOwner owner)
{
  // lstat looks at the link and not at its target, so a symbolic link is not a regular file here,
  // even when it points to one.
  struct stat st {};
  return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
         (owner == TKeptFileOwner::AnyUser || st.st_uid == ::getuid());
}

bool processRuns(qint64 pid)
{
  // Signal 0 delivers nothing and only tests that the process exists. EPERM means that it runs
  // under another user, so it counts as running. The range check matters: zero and negative
  // numbers address process groups, and a number too large for pid_t would be cut to some other
  // process.
  return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace Internal::GlobalUFiles

bool IsSymLinkAt(const QString& path)
{
  struct stat st {};
  return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString SymLinkRefusedMessage(const QString& path)
{
  return QStringLiteral("\"%1\" е символна връзка! Файлът не е записан.").arg(QDir::toNativeSeparators(path));
}

namespace Internal::GlobalUFiles {

// The longest name (in bytes) the folder of path takes.
qsizetype nameMaxOf(const QString& path)
{
  // pathconf gives -1 when the folder is missing or has no fixed limit; 255 is then assumed.
  const long max = ::pathconf(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), _PC_NAME_MAX);
  return max > 0 ? qsizetype(max) : 255;
}

// Why the name cannot be written, before anything is made; empty when it can.
QString nameFault(const QString& fileName)
{
  // The system calls end a name at the first NUL, so the file would be written under a shorter
  // name than the one given.
  if (fileName.contains(QChar(u'\0')))
    return cannotWrite(QString(fileName).replace(QChar(u'\0'), QLatin1Char('_')),
                       QStringLiteral("името съдържа непозволен знак (NUL)"));
  const qsizetype max = nameMaxOf(fileName);
  // Counted in encoded bytes, as the file system does: 200 Cyrillic letters are 400 bytes in UTF-8
  // and do not fit in 255.
  if (QFile::encodeName(QFileInfo(fileName).fileName()).size() > max)
    return cannotWrite(fileName, QStringLiteral("името е по-дълго от %1 байта").arg(max));
  return QString();
}

} // namespace Internal::GlobalUFiles

// The temporary file goes into the target's own folder, since a rename can replace a file in one
// step only within the same file system. The leading dot hides it, and the tag tells whose it is.
QString TempFileTemplateFor(const QString& fileName)
{
  const QFileInfo target(fileName);
  const QString suffix = QStringLiteral(".tmp-") + ProcessFileTag() + QStringLiteral("-XXXXXX");
  // The temporary name fits wherever the final one does: the final name is
  // cut (by whole characters) to leave room for the dot and the suffix.
  const qsizetype room = Internal::GlobalUFiles::nameMaxOf(fileName) - 1 - suffix.size();
  QString name = target.fileName().left(qMax(room, qsizetype(1)));
  // Removes a surrogate pair as a whole, since half of one cannot be encoded. A name of 200
  // Cyrillic letters is cut to 114, which is 228 of the 229 bytes.
  while (name.size() > 1 && QFile::encodeName(name).size() > room)
    name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
  return target.absolutePath() + QStringLiteral("/.") + name + suffix;
}

// Returns an empty text on success and otherwise the message to show. The order is fixed: fill,
// flush, fsync, rename, then sync of the folder. Other programs therefore see either the old file
// or the complete new one, and each early return lets QTemporaryFile remove its own file. That
// class creates files for the owner alone, so a fill must set wider permissions itself.
QString WriteFileReplacing(const QString& fileName, const TFileFill& fill)
{
  using namespace Internal::GlobalUFiles;
  if (const QString fault = nameFault(fileName); !fault.isEmpty()) {
    return fault;
  }
  if (IsSymLinkAt(fileName)) {
    return SymLinkRefusedMessage(fileName);
  }
  // The causes are the system's errors, taken where they happen.
  QTemporaryFile file(TempFileTemplateFor(fileName));
  if (!file.open()) {
    return cannotWrite(fileName, SystemErrorText(errno));
  }
  QString error;
  // Cleared so that an old error is not given as the cause when fill fails without a message; if
  // errno is still 0 afterwards, a general input/output error is reported.
  errno = 0;
  if (!fill(file, error)) {
    return error.isEmpty() ? cannotWrite(fileName, SystemErrorText(errno ? errno : EIO)) : error;
  }
  // flush hands Qt's buffer to the system and fsync brings it to the disk. Renaming before that
  // could leave an empty or partial file under the final name after a power failure.
  if (!file.flush() || ::fsync(file.handle()) != 0) {
    return cannotWrite(fileName, SystemErrorText(errno));
  }
  file.close();
  // A link planted after the first look is replaced by the rename, never followed.
  if (IsSymLinkAt(fileName)) {
    return SymLinkRefusedMessage(fileName);
  }
  if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(fileName).constData()) != 0) {
    return cannotWrite(fileName, SystemErrorText(errno));
  }
  // The temporary name is gone after the rename, so the destructor must no longer try to remove
  // it.
  file.setAutoRemove(false);
  syncFolderOf(fileName);
  return QString();
}

QString WriteFileReplacing(const QString& fileName, const QByteArray& bytes)
{
  return WriteFileReplacing(fileName, [&bytes](QFile& file, QString&) { return file.write(bytes) == bytes.size(); });
}

bool ProcessRunsHere(qint64 pid) { return Internal::GlobalUFiles::processRuns(pid); }

// Clears what killed copies left in the folder, without entering subfolders. A file goes only when
// its name has the temporary form, its tag belongs to an ended process of this computer, and it is
// a regular file of this user. Files of running copies and of other computers stay.
int RemoveStaleTempFiles(const QString& folder)
{
  using namespace Internal::GlobalUFiles;
  int removed = 0;
  const QDir dir(folder);
  // The temporary names begin with a dot, so without the Hidden flag none of them would be listed.
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    const QRegularExpressionMatch match = tempNamePattern().match(name);
    if (match.hasMatch() && FileTagEnded(match.captured(1)) && IsKeptFile(dir.filePath(name)) &&
        RemoveKeptFile(dir.filePath(name))) {
      ++removed;
    }
  }
  return removed;
}

// Eight hex digits and the process number, for example "0a1b2c3d-4321". FileTagEnded takes it
// apart at the first dash.
QString ProcessFileTag()
{
  return Internal::GlobalUFiles::computerTag() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
}

// True only when the tag is surely dead: from this computer, not this process, and with no process
// of that number running. A process of another computer cannot be checked from here, so its tag is
// never called ended. A reused number makes an old tag look alive, which only delays the cleaning.
bool FileTagEnded(const QString& tag)
{
  const QString computer = tag.section(QLatin1Char('-'), 0, 0);
  bool number = false;
  const qint64 pid = tag.section(QLatin1Char('-'), 1).toLongLong(&number);
  return number && pid > 0 &&
         (computer == Internal::GlobalUFiles::computerTag() ||
          computer == Internal::GlobalUFiles::previousComputerTag()) &&
         pid != QCoreApplication::applicationPid() && !Internal::GlobalUFiles::processRuns(pid);
}

// The checks are made on the opened descriptor, so the file that was checked is the one that is
// read, even if the name is given to another meanwhile. O_NOFOLLOW refuses a link as the last part
// of the path. nullopt means refused or not opened; an empty file gives empty bytes.
std::optional<QByteArray> ReadKeptFile(const QString& path, TKeptFileOwner owner, qint64 maxBytes)
{
  if (path.isEmpty() || maxBytes < 0) {
    return std::nullopt;
  }
  // Without blocking: a FIFO is opened at once (and refused below), never waited on.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat st {};
  std::optional<QByteArray> content;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (owner == TKeptFileOwner::AnyUser || st.st_uid == ::getuid())) {
    // Sized by the smaller of the limit and the file's length at this moment, so a file that grows
    // during the reading is cut there, and one that shrinks is trimmed by the truncate below.
    QByteArray bytes(qsizetype(qMin<qint64>(maxBytes, qMax<qint64>(st.st_size, 0))), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
      if (got == bytes.size()) {
        break;
      }
      const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
      // A signal may interrupt the read before any byte arrives; that is no failure, so it is
      // tried again.
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        break;
      }
      got += n;
    }
    bytes.truncate(got);
    content = bytes;
  }
  ::close(fd);
  return content;
}

bool IsKeptFile(const QString& path)
{
  return Internal::GlobalUFiles::keptFileStat(path, TKeptFileOwner::ThisUser);
}

// O_EXCL makes the creation fail when the name exists, so nothing is overwritten and only one of
// two programs can succeed. Mode 0600 keeps the file to its owner. The content is written straight
// under the final name, so a reader may meet it before it is complete.
QString CreateKeptFile(const QString& path, const QByteArray& bytes)
{
  using namespace Internal::GlobalUFiles;
  if (const QString fault = nameFault(path); !fault.isEmpty()) {
    return fault;
  }
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return cannotWrite(path, SystemErrorText(errno));
  }
  qsizetype written = 0;
  // write may take fewer bytes than it was offered, so the rest is sent again from where it
  // stopped.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    written += n;
  }
  // The cause is taken before close and unlink, which could change errno.
  const int error = written == bytes.size() && ::fsync(fd) == 0 ? 0 : (errno ? errno : EIO);
  ::close(fd);
  // A partly written file is taken away again; left in place, it would also block the next attempt
  // through O_EXCL.
  if (error != 0) {
    ::unlink(QFile::encodeName(path).constData());
    return cannotWrite(path, SystemErrorText(error));
  }
  syncFolderOf(path);
  return QString();
}

bool RemoveKeptFile(const QString& path, TKeptFileOwner owner)
{
  struct stat st {};
  if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    return errno == ENOENT;
  }
  // Goes by the name and not by a descriptor, and unlink takes away the name itself without
  // following a link. A directory, a link or, for ThisUser, a file of someone else is refused.
  return Internal::GlobalUFiles::keptFileStat(path, owner) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

// The checks concern only the source: an existing file under the new name is replaced without a
// question. LinkKeptFile is the one that does not overwrite.
bool RenameKeptFile(const QString& from, const QString& to, TKeptFileOwner owner)
{
  return Internal::GlobalUFiles::keptFileStat(from, owner) && !to.isEmpty() &&
         ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Gives the file a second name and fails when newName is already taken, which a rename would not
// do.
bool LinkKeptFile(const QString& existing, const QString& newName)
{
  if (!Internal::GlobalUFiles::keptFileStat(existing, TKeptFileOwner::AnyUser) || newName.isEmpty()) {
    // Sets a definite cause, so that a caller who reads errno after false does not get one left by
    // an earlier call.
    errno = EINVAL;
    return false;
  }
  return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(newName).constData()) == 0;
}

void SyncFolderOf(const QString& path) { Internal::GlobalUFiles::syncFolderOf(path); }

namespace Internal::GlobalUFiles {
QString& exportFolderSetting()
{
  static QString folder;
  return folder;
}
} // namespace Internal::GlobalUFiles

void SetExportFolder(const QString& folder) { Internal::GlobalUFiles::exportFolderSetting() = folder; }

// Creates the folder, with any missing parents, on each call, so the returned path exists at that
// moment; when it cannot be made, an exception is raised. A blank setting means "Harvane" under
// the user's documents.
QString ExportFolder()
{
  QString folder = Internal::GlobalUFiles::exportFolderSetting();
  if (folder.trimmed().isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Harvane");
  if (!QDir().mkpath(folder))
    throw EQorException(QStringLiteral("Папката \"%1\" не може да бъде създадена!").arg(folder));
  return QDir(folder).absolutePath();
}

// For callers that must not be interrupted by an exception: an empty result means failure, and the
// message goes to error when it is given.
QString ExportFolder(QString* error)
{
  try {
    return ExportFolder();
  } catch (const EQorException& e) {
    if (error)
      *error = e.message();
    return QString();
  }
}

// An absolute name is kept as it is, and any other is placed in the export folder. If that folder
// cannot be made, the current one is used, so a save dialog still has somewhere to open.
QString SaveDialogPath(const QString& name)
{
  if (!name.isEmpty() && QFileInfo(name).isAbsolute())
    return name;
  QString noFolder;
  QString folder = ExportFolder(&noFolder);
  if (folder.isEmpty())
    folder = QDir::currentPath();
  return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

// Number 0 means no number: from 0 the names tried are "list.csv", "list1.csv", "list2.csv", and
// from 1 the plain name is skipped. Nothing is created, so another program may take the name
// before the caller does; ReserveFirstFreeFileName prevents that.
QString FirstFreeFileName(const QString& folder, const QString& stem, const QString& suffix, int first)
{
  const QDir dir(folder);
  for (int n = first;; ++n) {
    const QString path = dir.filePath(n == 0 ? stem + suffix : stem + QString::number(n) + suffix);
    // exists follows links and reports a dangling one as missing, so the link itself has to be
    // looked for separately.
    if (!QFileInfo::exists(path) && !IsSymLinkAt(path))
      return path;
  }
}

// Only the last part of name is used, so folders in it cannot move the file out of folder.
// "list.tar.gz" is split into "list.tar" and ".gz", so the second file becomes "list.tar1.gz".
QString ReserveFreeFileName(const QString& folder, const QString& name)
{
  QString fileName = name;
  fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
  fileName = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
  if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
    throw EQorException(QStringLiteral("Не е зададено име на файл за запис!"));
  const QFileInfo info(fileName);
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  // Without an extension the whole name is kept, so a trailing dot, as in "a.", is not lost.
  const QString base = info.suffix().isEmpty() ? fileName : info.completeBaseName();
  return ReserveFirstFreeFileName(folder, base, suffix, 0);
}

// Returns a name that already belongs to the caller, since an empty file has been created under
// it; a caller who gives up has to remove it. At most 100000 numbers are tried, so a full folder
// ends in an exception and not in an endless loop.
QString ReserveFirstFreeFileName(const QString& folder, const QString& stem, const QString& suffix, int first)
{
  const QDir dir(folder);
  for (int n = first; n < first + 100000; ++n) {
    const QString path = dir.filePath(n == 0 ? stem + suffix : stem + QString::number(n) + suffix);
    if (QFileInfo::exists(path) || IsSymLinkAt(path))
      continue;
    // Created only when nothing (not even a dangling link) has the name.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      return path;
    // Kept at once, since the checks that follow make system calls of their own and may change
    // errno.
    const int cause = errno;
    // Someone else took the name between the check and the creation, so the next number is tried.
    // If the name is still free, the folder itself is at fault and further numbers would fail as
    // well.
    if (QFileInfo::exists(path) || IsSymLinkAt(path))
      continue;
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде създаден: %2").arg(path, SystemErrorText(cause)));
  }
  throw EQorException(QStringLiteral("Няма свободно име за файла \"%1\"!").arg(stem + suffix));
}

namespace Internal::GlobalUFiles {

// The most of a note that is read: the process line and the work's text.
constexpr qint64 kNoteReadLimit = 1024;

// SQLite's busy handler: waits a little each time it is called for the
// same lock, with the hourglass, until the limit.
int waitWhileBusy(void* handle, int count)
{
  // Each thread times its own wait, so waits on connections of different threads do not disturb
  // one another.
  thread_local QElapsedTimer waited;
  // SQLite passes 0 on the first call for a lock, so the clock starts again here and the text of
  // an earlier wait is cleared.
  if (count == 0) {
    waited.start();
    SqliteBusyWork().clear();
    static bool shown = false;
    // Cursors may be changed only in a program with a GUI and from its main thread. The flag keeps
    // several waits before the next return to events from stacking cursors, since a single restore
    // is scheduled.
    if (!shown && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
      // Back to the previous cursor once the program returns to its events.
      shown = true;
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      QTimer::singleShot(0, QCoreApplication::instance(), [] {
        shown = false;
        QGuiApplication::restoreOverrideCursor();
      });
    }
  }
  if (waited.elapsed() >= SqliteBusyWaitMs) {
    // The file name is null or empty for a database without a file, and there is no note to look
    // for then.
    const char* file = sqlite3_db_filename(static_cast<sqlite3*>(handle), "main");
    if (file && *file) {
      SqliteBusyWork() = DatabaseWorkOf(QString::fromUtf8(file));
    }
    // Zero tells SQLite to stop trying, and the statement then fails as busy; any other result
    // makes it try the lock again.
    return 0;
  }
  // The pauses grow from 2 ms by one each time up to 50 ms, so a short lock costs little and a
  // long one does not load the processor. The limit above is measured in time, not in tries.
  QThread::msleep(std::min(2 + count, 50));
  return 1;
}

} // namespace Internal::GlobalUFiles

// The handler belongs to one connection, so each connection has to be passed here after it is
// opened. It takes the place of any busy handler or timeout set on it before. The handle is also
// the argument, so the handler can ask for the file name.
void WaitWhenSqliteBusy(const QSqlDatabase& db)
{
  if (sqlite3* handle = SqliteHandle(db))
    sqlite3_busy_handler(handle, Internal::GlobalUFiles::waitWhileBusy, handle);
}

QString DatabaseWorkNoteName(const QString& databaseFile)
{
  return databaseFile + QStringLiteral("-work");
}

// Gives the text of the work another copy has announced for this database, or nothing. A note from
// another computer is shown even when its writer was killed, since that cannot be checked from
// here.
QString DatabaseWorkOf(const QString& databaseFile)
{
  // Any user's note: its text is only shown, never acted on.
  const std::optional<QByteArray> note =
      ReadKeptFile(DatabaseWorkNoteName(databaseFile), TKeptFileOwner::AnyUser, Internal::GlobalUFiles::kNoteReadLimit);
  if (!note) {
    return QString();
  }
  // The first line is the writer's tag and the rest is the text, whose lines are joined into one.
  // value(0) gives an empty text for a missing line, where at(0) would not be allowed.
  const QStringList lines = QString::fromUtf8(*note).split(QLatin1Char('\n'));
  if (FileTagEnded(lines.value(0)) || lines.value(0) == ProcessFileTag()) {
    return QString(); // a copy killed on this computer, or this copy's own work
  }
  return lines.mid(1).join(QLatin1Char(' ')).trimmed();
}

// Announces long work beside the database for as long as the object lives. The first line is this
// process's tag, by which DatabaseWorkOf passes over ended copies and its own. If the note cannot
// be written, no error is raised and the work goes on without one.
TDatabaseWorkNote::TDatabaseWorkNote(const QSqlDatabase& db, const QString& work)
{
  sqlite3* handle = SqliteHandle(db);
  const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
  if (!file || !*file)
    return;
  const QString name = DatabaseWorkNoteName(QString::fromUtf8(file));
  const QByteArray text = ProcessFileTag().toUtf8() + '\n' + work.toUtf8();
  // Readable by the other users of the company: they are the ones who wait.
  const QString error = WriteFileReplacing(name, [&text](QFile& note, QString&) {
    // The permissions are set on the temporary file, before the rename, so the note never appears
    // under its final name unreadable to the others.
    return note.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) &&
           note.write(text) == text.size();
  });
  // Remembered only after a successful write, so the destructor does not remove a note this object
  // did not make.
  if (error.isEmpty())
    fileName_ = name;
}

TDatabaseWorkNote::~TDatabaseWorkNote()
{
  if (!fileName_.isEmpty())
    RemoveKeptFile(fileName_);
}
