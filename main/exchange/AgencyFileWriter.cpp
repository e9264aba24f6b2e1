/*
 * Writes an export file so that the old one can be restored until the surrounding operation
 * succeeds. An AgencyFile goes through write(), which fills a temporary file, install(), which
 * gives it the final name and keeps the old file under a second one, and then finish() or undo().
 * Overwrite questions go through the innermost AgencyOverwriteAnswers, which remembers agreed
 * names and can hold questions back while a send must not wait for the user. The rest turns
 * amounts into fixed decimal text and refuses or collects values too wide for their field.
 */
#include "AgencyFileWriter.h"

#include "DataModules.h"
#include "GlobalUFiles.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "IndFormU.h"
#include "QorInd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

QString ExportEmployerBulstat;
QString ExportFundBulstat;

namespace Internal::AgencyFileWriter {

int faultAfter = -1;
std::function<void(const QString&)> installObserver;

// Drives the progress window and reports an interruption from either of two flags: the window's
// own Stopped and the global ProgressInterrupted.
class IndProgress : public AgencyProgress {
public:
  void start(const QString& caption, int maximum) override
  {
    // The flag is global, so one left from an earlier run would stop this run at its first step.
    ProgressInterrupted = false;
    max_ = maximum;
    ind_.Start(caption, QStringLiteral("Прекъсни"), 0, maximum, true);
  }
  // The window follows the first row, every thousandth and the last: a step
  // in between only reports whether the user has interrupted, so a run over
  // many rows costs the window no more on a busy machine than on an idle one.
  bool step(int position) override
  {
    // With 2500 rows the window is updated at 1, 1000, 2000 and 2500.
    if (ind_.window() && (position <= 1 || position >= max_ || position % RowsPerUpdate == 0)) {
      ind_.SetAdditionalText(QString::number(position) + QStringLiteral(" от ") + QString::number(max_));
      ind_.SetProgress(position);
    }
    return !(ind_.Stopped || ProgressInterrupted);
  }
  static constexpr int RowsPerUpdate = 1000;
  void finish() override
  {
    ind_.Hide();
    // Lets Qt handle the pending events, the hiding among them, before the indicator is stopped.
    QCoreApplication::processEvents();
    ind_.Stop();
  }

private:
  TQorInd ind_;
  int max_ = 0;
};

} // namespace Internal::AgencyFileWriter

std::unique_ptr<AgencyProgress> MakeProgressWindow()
{
  return std::make_unique<Internal::AgencyFileWriter::IndProgress>();
}

void SetAgencyInstallObserver(std::function<void(const QString& path)> observer)
{
  Internal::AgencyFileWriter::installObserver = std::move(observer);
}

void SetAgencyWriteFaultAfter(int lines)
{
  Internal::AgencyFileWriter::faultAfter = lines;
}

// A scripted answer is taken before a dialog is considered, and in quiet processing the question
// is still added to the quiet lines. The integer arguments are turned back into the dialog's own
// types here.
int AskAgencyQuestion(const QString& message, int dlgType, int buttons, int defaultButton, int quietResult)
{
  if (ScriptedAnswers::hasAnswer()) {
    if (QuietProcessing) {
      AddQuietProcessingLine(message);
    }
    return ScriptedAnswers::take();
  }
  return MessageDlgQor(message, TMsgDlgType(dlgType), TMsgDlgButtons::fromInt(buttons), 0, TMsgDlgBtn(defaultButton),
                       quietResult);
}

// Returns the first refused character, or a null QChar when there is none. A line break inside a
// value would split its line, since write() ends lines with CR LF.
QChar AgencyTextRefusedChar(const QString& text)
{
  for (const QChar c : text) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      return c;
    }
  }
  return QChar();
}

// A line break has no visible form, so it is named in words; another character is shown as it is.
AgencyValueRefused AgencyFieldRefused(int rowNo, const QString& label, QChar character)
{
  const QString shown = character == QLatin1Char('\r') || character == QLatin1Char('\n') ? QStringLiteral("нов ред")
                                                                                          : QString(character);
  return AgencyValueRefused{QStringLiteral("Ред No") + QString::number(rowNo) + QStringLiteral(": Полето ") + label +
                            QStringLiteral(" съдържа забранен символ: \"") + shown + QStringLiteral("\"!")};
}

// Sets folder and returns true when it exists or could be created. In quiet processing an empty
// folder is not taken for a cancel and ends in the error message. mkdir makes the last level only,
// so a missing parent is a failure.
bool ResolveExportFolder(QString& folder)
{
  folder = GetExportFolder(true);
  if (folder.isEmpty() && !QuietProcessing) {
    return false; // the user cancelled the folder choice: nothing to report
  }
  const QFileInfo info(folder);
  if (!folder.isEmpty() && (info.isDir() || QDir().mkdir(folder))) {
    return true;
  }
  MessageDlgQor(QStringLiteral("Няма достъп до \"") + folder + QStringLiteral("\"!"), mtError, mbOK, 0, mrOk);
  return false;
}

namespace Internal::AgencyFileWriter {

AgencyWriteResult failed()
{
  MessageDlgQor(QStringLiteral("Възникнала е грешка при опит за писане!"), mtError, mbOK, 0, mrOk);
  return AgencyWriteResult::Failed;
}

bool isLink(const QString& path) { return IsSymLinkAt(path); }

// lstat does not follow links, so a link whose target is missing still counts as an existing name.
bool exists(const QString& path)
{
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

AgencyWriteResult refuseLink(const QString& path)
{
  MessageDlgQor(SymLinkRefusedMessage(path), mtError, mbOK, 0, mrOk);
  return AgencyWriteResult::Refused;
}

// Returns a reference to the pointer, so the scopes below can replace it and put it back. Null
// means that no send is collecting answers.
AgencyOverwriteAnswers*& currentAnswers()
{
  static AgencyOverwriteAnswers* answers = nullptr;
  return answers;
}

// A recorded or held answer comes first, and the user is asked only without one. A yes is recorded
// for the send, a no is not, so a refused name can be asked about again.
bool askOverwrite(const QString& path)
{
  bool answer = false;
  if (AgencyOverwriteAnswer(path, &answer)) {
    return answer;
  }
  answer = AskAgencyQuestion(QStringLiteral("Файлът съществува! Да се пише ли върху него?"), mtWarning, mbYes | mbNo,
                             mbNo, mrNo) == mrYes;
  if (answer) {
    AgencyOverwriteAnswered(path);
  }
  return answer;
}

} // namespace Internal::AgencyFileWriter

// The new object becomes current and remembers the one before it, which its destructor restores.
// Nested objects must therefore be destroyed in reverse order, as local variables are.
AgencyOverwriteAnswers::AgencyOverwriteAnswers() : previous_(Internal::AgencyFileWriter::currentAnswers())
{
  Internal::AgencyFileWriter::currentAnswers() = this;
}

AgencyOverwriteAnswers::~AgencyOverwriteAnswers()
{
  Internal::AgencyFileWriter::currentAnswers() = previous_;
}

// While this object lives, a name without a recorded yes is noted as missed instead of asked
// about.
AgencyQuestionsHeld::AgencyQuestionsHeld(AgencyOverwriteAnswers& answers) : answers_(answers)
{
  answers_.held_ = true;
}

AgencyQuestionsHeld::~AgencyQuestionsHeld()
{
  answers_.held_ = false;
}

// The path is cleaned before it is stored, so "a//b" and "a/b" count as the same name. Without a
// current object the yes is not kept.
void AgencyOverwriteAnswered(const QString& path)
{
  if (AgencyOverwriteAnswers* answers = Internal::AgencyFileWriter::currentAnswers()) {
    answers->yes_ << QDir::cleanPath(path);
  }
}

// True means that *answer is set and no question is needed; false leaves it untouched and the
// caller asks. Only the innermost object is consulted, not those it replaced.
bool AgencyOverwriteAnswer(const QString& path, bool* answer)
{
  AgencyOverwriteAnswers* answers = Internal::AgencyFileWriter::currentAnswers();
  if (!answers) {
    return false;
  }
  // A name the user already gave up for this send is not asked again.
  if (answers->yes_.contains(QDir::cleanPath(path))) {
    *answer = true;
    return true;
  }
  if (!answers->held_) {
    return false;
  }
  // The send gives the lock up and asks this name's question then.
  answers->missed_ = QDir::cleanPath(path);
  *answer = false;
  // The false in *answer stands for "not now". The caller stops, and takeMissed() then gives the
  // name to ask about; a later missed name replaces an earlier one.
  return true;
}

// Reading the name also clears it, so a second call returns an empty string.
QString AgencyOverwriteAnswers::takeMissed() { return std::exchange(missed_, QString()); }

bool AskAgencyOverwrite(const QString& path) { return Internal::AgencyFileWriter::askOverwrite(path); }

AgencyFile::AgencyFile(const QString& path) : path_(path) {}

// Cleans up by how far the file got: a temporary file that was never installed is removed, and an
// installed one without finish() is undone. Leaving early, also by an exception, thus needs no
// further steps from the caller.
AgencyFile::~AgencyFile()
{
  if (!temp_.isEmpty() && !installed_) {
    RemoveKeptFile(temp_);
  }
  if (installed_) {
    undo(); // installed but never finished: the operation around it failed
  }
}

// Written here means "go on"; nothing has been written yet. Stopped means the question was
// answered no or held back, Refused that the name is a link.
AgencyWriteResult AgencyFile::confirmOverwrite()
{
  using namespace Internal::AgencyFileWriter;
  if (isLink(path_)) {
    return refuseLink(path_);
  }
  if (!exists(path_)) {
    return AgencyWriteResult::Written;
  }
  if (!askOverwrite(path_)) {
    return AgencyWriteResult::Stopped;
  }
  // Spares install() the same question.
  askedOver_ = true;
  return AgencyWriteResult::Written;
}

// Writes count lines into a temporary file, asking lineAt for indexes from 0 and adding CR LF.
// Written means the temporary file is complete; the final name changes in install(). On other
// results temp_ stays set, so the destructor removes the partial file.
AgencyWriteResult AgencyFile::write(int count, const std::function<QByteArray(int)>& lineAt, AgencyProgress* progress)
{
  using namespace Internal::AgencyFileWriter;
  // The open probe: an existing file that cannot be opened is left alone.
  if (isLink(path_)) {
    return refuseLink(path_);
  }
  if (exists(path_)) {
    QFile probe(path_);
    // A folder or another special file under this name fails as well, since it is not a regular
    // file.
    if (!QFileInfo(path_).isFile() || !probe.open(QIODevice::ReadOnly)) {
      return failed();
    }
  }
  // The temporary files a killed send of this folder left behind go first.
  RemoveStaleTempFiles(QFileInfo(path_).absolutePath());
  QTemporaryFile file(TempFileTemplateFor(path_));
  // AgencyFile takes over the removal through temp_; with auto-remove on, the file would be gone
  // when this function returns, before install() could rename it.
  file.setAutoRemove(false);
  if (!file.open()) {
    return failed();
  }
  temp_ = file.fileName();
  std::unique_ptr<AgencyProgress> own;
  // A caller's own progress is used as it is; otherwise a window is made that lives until the
  // function returns.
  if (!progress) {
    own = MakeProgressWindow();
    progress = own.get();
  }
  progress->start(QStringLiteral("Експорт на данни"), count);
  bool interrupted = false;
  bool ioError = false;
  try {
    for (int i = 0; i < count; ++i) {
      // Positions count from 1 and are reported before the line is written, so an interruption at
      // position i + 1 leaves i lines in the temporary file.
      if (!progress->step(i + 1)) {
        interrupted = true;
        break;
      }
      const int fault = faultAfter;
      if ((fault >= 0 && i >= fault) || file.write(lineAt(i) + "\r\n") < 0) {
        ioError = true;
        break;
      }
    }
  } catch (const AgencyValueRefused& refused) {
    // The progress window closes before the message opens. A refused value becomes a result here,
    // while other exceptions pass on once the window is closed.
    progress->finish();
    file.close();
    MessageDlgQor(refused.message, mtError, mbOK, 0, mrOk);
    return AgencyWriteResult::Refused;
  } catch (...) {
    progress->finish();
    throw;
  }
  progress->finish();
  if (interrupted) {
    return AgencyWriteResult::Interrupted;
  }
  // The closing bytes are written as given, without CR LF, and also when there are no lines.
  if (!ioError && !endBytes_.isEmpty() && file.write(endBytes_) < 0) {
    ioError = true;
  }
  // The lines reach the disk before the file can take the agency's name.
  if (ioError || !file.flush() || ::fsync(file.handle()) != 0) {
    return failed();
  }
  file.close();
  return AgencyWriteResult::Written;
}

// For "/out/a.txt", tag "T" and number 0 this gives "/out/.a.txt-old-T-0". The copy stays in the
// same folder because a hard link cannot cross file systems.
QString AgencyKeptCopyName(const QString& path, const QString& tag, int n)
{
  const QFileInfo target(path);
  return target.absolutePath() + QStringLiteral("/.") + target.fileName() +
         QStringLiteral("-old-%1-%2").arg(tag).arg(n);
}

// Gives the written file its final name in three steps: settle the overwrite question, keep the
// old file under a second name, rename the temporary file. A failed rename puts the old state
// back.
AgencyWriteResult AgencyFile::install()
{
  using namespace Internal::AgencyFileWriter;
  // A second call after a successful one changes nothing and reports Written; a call without a
  // written file fails.
  if (temp_.isEmpty() || installed_) {
    return installed_ ? AgencyWriteResult::Written : failed();
  }
  if (isLink(path_)) {
    return refuseLink(path_);
  }
  // Checked afresh, because the name may have been taken or freed since confirmOverwrite().
  hadOld_ = exists(path_);
  if (hadOld_ && !askedOver_) {
    // Another program (or a send of another company) wrote the name meanwhile.
    if (!askOverwrite(path_)) {
      return AgencyWriteResult::Stopped;
    }
    askedOver_ = true;
  }
  if (hadOld_) {
    // The old file stays reachable under a second name until finish().
    for (int n = 0; n < kAgencyKeptCopies && kept_.isEmpty(); ++n) {
      const QString candidate = AgencyKeptCopyName(path_, ProcessFileTag(), n);
      if (exists(candidate)) {
        continue;
      }
      // EEXIST means the candidate was taken between the check and the link, so the loop goes on
      // to the next number. Any other error goes to the rename below.
      if (LinkKeptFile(path_, candidate)) {
        kept_ = candidate;
      } else if (errno != EEXIST) {
        // A file system without hard links (a memory stick): the old file is
        // moved aside instead, so the name is free for a moment.
        if (!exists(candidate) && RenameKeptFile(path_, candidate, TKeptFileOwner::AnyUser)) {
          kept_ = candidate;
          movedAside_ = true;
        }
        // The loop ends whether or not the rename worked; with kept_ still empty the install fails
        // below, with the old file in place.
        break;
      }
    }
    if (kept_.isEmpty()) {
      return failed();
    }
  }
  // Taken before the rename, which keeps device and inode. undo() compares it to tell whether the
  // name still belongs to this file.
  const QString own = AgencyFileIdentity(temp_);
  if (!RenameKeptFile(temp_, path_)) {
    // The old file goes back (or its second name goes); a folder that refuses
    // that too leaves it for the send's journal.
    const bool back = movedAside_ ? RenameKeptFile(kept_, path_, TKeptFileOwner::AnyUser)
                                  : kept_.isEmpty() || RemoveKeptFile(kept_, TKeptFileOwner::AnyUser);
    // When the old file was moved aside, it is the final name that lacks its file; otherwise it is
    // the second name that stayed.
    if (!back) {
      leftOver_ = movedAside_ ? path_ : kept_;
    }
    // Cleared so that a later call does not act on a copy that has been dealt with here.
    kept_.clear();
    movedAside_ = false;
    return failed();
  }
  own_ = own;
  installed_ = true;
  SyncFolderOf(path_);
  if (installObserver) {
    installObserver(path_);
  }
  return AgencyWriteResult::Written;
}

// Takes back an installed file. If the name has passed to another file, that one stays and just
// the kept copy goes; otherwise the old file is renamed back, or the new one removed when there
// was none before. Returns false with leftOver_ set when a step fails; without an installed file
// it reports whether install() left something.
bool AgencyFile::undo()
{
  if (!installed_) {
    return leftOver_.isEmpty();
  }
  // Reset first, so the destructor does not undo again. The temporary name no longer exists after
  // the rename.
  installed_ = false;
  temp_.clear();
  bool done = true;
  if (own_.isEmpty() || AgencyFileIdentity(path_) != own_) {
    // Another send's file has the name since: it stays, and the old file,
    // given up to the send that wrote over it, goes.
    if (!kept_.isEmpty() && !RemoveKeptFile(kept_, TKeptFileOwner::AnyUser)) {
      leftOver_ = kept_;
      done = false;
    }
  } else if (!kept_.isEmpty()) {
    // Renaming the kept copy over the name replaces the new file and restores the old one in the
    // same step, whether the copy was linked or moved aside.
    if (!RenameKeptFile(kept_, path_, TKeptFileOwner::AnyUser)) {
      leftOver_ = path_;
      done = false;
    }
  } else if (!RemoveKeptFile(path_)) {
    leftOver_ = path_;
    done = false;
  }
  kept_.clear();
  movedAside_ = false;
  SyncFolderOf(path_);
  return done;
}

// Makes the installation final: the old copy is removed and undo() no longer has anything to take
// back. False means the old copy could not be removed; the new file stays in place all the same.
bool AgencyFile::finish()
{
  bool done = true;
  if (!kept_.isEmpty()) {
    if (!RemoveKeptFile(kept_, TKeptFileOwner::AnyUser)) {
      leftOver_ = kept_;
      done = false;
    }
    kept_.clear();
  }
  movedAside_ = false;
  installed_ = false;
  temp_.clear();
  return done;
}

// Device and inode as text, such as "2049:131". It names the file itself, not its path, so it
// survives a rename. An empty result means the name could not be examined, and undo() does not
// treat that as a match.
QString AgencyFileIdentity(const QString& path)
{
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    return QString();
  }
  return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

QString AgencyWrittenMessage(const QString& path)
{
  return QStringLiteral("Операцията завърши успешно!\nЗаписан е файл ") + QDir::toNativeSeparators(path);
}

namespace Internal::AgencyFileWriter {

QString namedFiles(const QString& head, const QStringList& paths)
{
  QString message = head;
  for (const QString& path : paths) {
    message += QLatin1Char('\n') + QDir::toNativeSeparators(path);
  }
  return message;
}

} // namespace Internal::AgencyFileWriter

QString AgencyOldFilesStayedMessage(const QStringList& stayed)
{
  return Internal::AgencyFileWriter::namedFiles(QStringLiteral("Старите файлове не могат да бъдат премахнати от папката:"),
                                                stayed);
}

QString AgencyNotPutBackMessage(const QStringList& left)
{
  return Internal::AgencyFileWriter::namedFiles(
      QStringLiteral("Папката не позволи файловете да бъдат върнати в предишния им вид:"), left);
}

// Creates prepared.file and asks about overwriting before the caller collects data. False leaves
// the reason in prepared.result; when the folder is the reason, no AgencyFile is made.
bool StartExportFile(AgencyPreparedFile& prepared, const QString& fileName)
{
  QString folder;
  if (!ResolveExportFolder(folder)) {
    prepared.result = AgencyWriteResult::Stopped;
    return false;
  }
  // Folder and name are joined without a separator, so the folder must already end with one.
  prepared.file = std::make_unique<AgencyFile>(folder + fileName);
  prepared.result = prepared.file->confirmOverwrite();
  return prepared.result == AgencyWriteResult::Written;
}

// Installs only after a complete write and passes an earlier result on unchanged. A kept copy that
// finish() could not remove does not alter the result; it can be read from leftOver().
AgencyWriteResult InstallPreparedFile(AgencyPreparedFile& prepared)
{
  if (prepared.result != AgencyWriteResult::Written) {
    return prepared.result;
  }
  const AgencyWriteResult result = prepared.file->install();
  if (result == AgencyWriteResult::Written) {
    prepared.file->finish();
  }
  return result;
}

// After success a leftover is an old copy that stayed; after a failure it is a name that could not
// be put back, hence the two messages. The pointer is tested in the second case because a stopped
// start may have made no file.
AgencyWriteResult InstallPreparedFileAndReport(AgencyPreparedFile& prepared)
{
  const AgencyWriteResult result = InstallPreparedFile(prepared);
  if (result == AgencyWriteResult::Written) {
    MessageDlgQor(AgencyWrittenMessage(prepared.file->path()), mtInformation, mbOK, 0, mrOk);
    if (!prepared.file->leftOver().isEmpty()) {
      MessageDlgQor(AgencyOldFilesStayedMessage({prepared.file->leftOver()}), mtWarning, mbOK, 0, mrOk);
    }
  } else if (prepared.file && !prepared.file->leftOver().isEmpty()) {
    MessageDlgQor(AgencyNotPutBackMessage({prepared.file->leftOver()}), mtWarning, mbOK, 0, mrOk);
  }
  return result;
}

// Runs write, install and finish in one go, for a file that no database change depends on.
// Failures have been reported by the step that met them, so here only a leftover is added; a stop
// or an interruption returns without a message.
AgencyWriteResult WriteAgencyLines(AgencyFile& file, int count, const std::function<QByteArray(int)>& lineAt,
                                   AgencyProgress* progress)
{
  AgencyWriteResult result = file.write(count, lineAt, progress);
  if (result == AgencyWriteResult::Written) {
    result = file.install();
  }
  if (result != AgencyWriteResult::Written) {
    if (!file.leftOver().isEmpty()) {
      MessageDlgQor(AgencyNotPutBackMessage({file.leftOver()}), mtWarning, mbOK, 0, mrOk);
    }
    return result;
  }
  // Finished before the success message, so the file is final while the dialog waits.
  const bool finished = file.finish();
  MessageDlgQor(QStringLiteral("Операцията завърши успешно!"), mtInformation, mbOK, 0, mrOk);
  if (!finished) {
    MessageDlgQor(AgencyOldFilesStayedMessage({file.leftOver()}), mtWarning, mbOK, 0, mrOk);
  }
  return AgencyWriteResult::Written;
}

namespace Internal::AgencyFileWriter {

// Fixed notation through the value's decimal text (the reference form).
QString fixedByText(double value, int precision, int digits)
{
  // Infinity and NaN have no digits to round and take the general form.
  if (!std::isfinite(value)) {
    return FloatToStrQor(value);
  }
  // The value is first taken to Precision significant decimal digits, then
  // the decimal text is rounded to Digits decimals, halves away from zero.
  const QString sci = QString::number(std::fabs(value), 'e', precision - 1);
  const qsizetype e = sci.indexOf(QLatin1Char('e'));
  QString mantissa = sci.left(e);
  mantissa.remove(QLatin1Char('.'));
  const int exponent = sci.mid(e + 1).toInt();
  // More integer digits than the precision cannot be shown in fixed form: 123456 with precision 5
  // has six.
  if (value != 0.0 && exponent + 1 > precision) {
    return FloatToStrQor(value);
  }
  // For 12.345 with precision 15 and two decimals the point is 2, whole is "12" and fraction
  // starts "345". The third decimal is 5, so "1234" becomes "1235" and the text "12.35". For 0.05
  // the point is -1, which puts one zero before the mantissa in the fraction.
  const int point = exponent + 1; // digits before the decimal point
  QString whole = point > 0 ? mantissa.left(point).leftJustified(point, QLatin1Char('0')) : QStringLiteral("0");
  QString fraction = point > 0 ? mantissa.mid(point) : QString(-point, QLatin1Char('0')) + mantissa;
  const bool up = fraction.size() > digits && fraction[digits] >= QLatin1Char('5');
  QString number = whole + fraction.left(digits).leftJustified(digits, QLatin1Char('0'));
  if (up) {
    // The carry runs over nines: 9.99 to one decimal gives "99", then "00", and the prepended 1
    // makes "100", which is split into "10.0".
    int i = int(number.size()) - 1;
    for (; i >= 0 && number[i] == QLatin1Char('9'); --i) {
      number[i] = QLatin1Char('0');
    }
    if (i < 0) {
      number.prepend(QLatin1Char('1'));
    } else {
      number[i] = QChar(number[i].unicode() + 1);
    }
  }
  QString text = number.left(number.size() - digits);
  if (digits > 0) {
    text += QLatin1Char('.') + number.right(digits);
  }
  // A negative value that rounds to zero loses its sign: -0.004 with two decimals is "0.00".
  const bool zero = std::all_of(number.begin(), number.end(), [](QChar c) { return c == QLatin1Char('0'); });
  return value < 0 && !zero ? QLatin1Char('-') + text : text;
}

} // namespace Internal::AgencyFileWriter

// The same text written into one buffer. The value's digits come from one
// correctly rounded conversion with six guard digits, rounded here to
// Precision digits, halves up; a value whose guard digits are exactly a half
// (it may lie exactly between two Precision-digit numbers, where the text
// conversion rounds up) and unusual arguments go through the text above.
QString AgencyFixed(double value, int precision, int digits)
{
  // The limits keep the fixed buffers large enough: at most 36 significant digits in sci and mant,
  // and in number a carry place, 30 integer digits and 30 decimals.
  if (!std::isfinite(value) || precision < 1 || precision > 30 || digits < 0 || digits > 30) {
    return Internal::AgencyFileWriter::fixedByText(value, precision, digits);
  }
  constexpr int guard = 6;
  char sci[64];
  // One digit before the point and precision - 1 + guard after it give precision + guard
  // significant digits.
  const auto conv = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific,
                                  precision - 1 + guard);
  if (conv.ec != std::errc()) {
    return Internal::AgencyFileWriter::fixedByText(value, precision, digits);
  }
  // sci: d.ddd...e[+-]xx with precision + guard digits.
  char mant[64];
  int n = 0;
  const char* p = sci;
  for (; p < conv.ptr && *p != 'e'; ++p) {
    if (*p != '.') {
      mant[n++] = *p;
    }
  }
  int exponent = 0;
  // from_chars accepts a minus but not a plus sign, so a plus is skipped.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), conv.ptr, exponent);
  const char* tail = mant + precision;
  if (tail[0] == '5' && std::all_of(tail + 1, tail + guard, [](char c) { return c == '0'; })) {
    return Internal::AgencyFileWriter::fixedByText(value, precision, digits);
  }
  if (tail[0] >= '5') {
    int i = precision - 1;
    for (; i >= 0 && mant[i] == '9'; --i) {
      mant[i] = '0';
    }
    if (i < 0) {
      mant[0] = '1'; // 9.99..9 became 10.00..0: one more integer digit
      ++exponent;
    } else {
      ++mant[i];
    }
  }
  // Tested after the carry, which may have added a digit: 999.96 with precision 3 rounds to 1000,
  // has four integer digits and takes the general form.
  if (value != 0.0 && exponent + 1 > precision) {
    return FloatToStrQor(value);
  }
  // number = integer digits followed by Digits decimals, from the Precision
  // mantissa digits placed at the point.
  const int point = exponent + 1;
  const auto fractionAt = [&](int j) -> char { // j-th decimal of the unrounded value
    // A negative index is a zero between the point and the first digit: for 0.05 the point is -1,
    // so decimal 0 is '0' and decimal 1 is '5'. Past the mantissa the result is '\0', which prints
    // as '0' and compares below '5', so it does not round up.
    const int k = point + j;
    return k < 0 ? '0' : (k < precision ? mant[k] : '\0');
  };
  char number[96];
  int len = 0;
  number[len++] = '0'; // room for a carry
  if (point > 0) {
    for (int k = 0; k < point; ++k) {
      number[len++] = k < precision ? mant[k] : '0';
    }
  } else {
    number[len++] = '0';
  }
  for (int j = 0; j < digits; ++j) {
    const char c = fractionAt(j);
    number[len++] = c ? c : '0';
  }
  const char next = fractionAt(digits);
  if (next >= '5') {
    int i = len - 1;
    // No lower bound is needed: number[0] is '0' at this point and ends the run of nines at the
    // latest.
    for (; number[i] == '9'; --i) {
      number[i] = '0';
    }
    ++number[i];
  }
  // The carry place is skipped while unused. For 9.99 to one decimal "099" becomes "100" and is
  // written from the start as "10.0"; without a carry the first '0' is left out.
  int start = number[0] == '0' ? 1 : 0;
  bool zero = true;
  for (int i = start; i < len; ++i) {
    zero = zero && number[i] == '0';
  }
  char out[100];
  int o = 0;
  if (value < 0 && !zero) {
    out[o++] = '-';
  }
  // The last digits characters are the decimals, so the integer part ends at len - digits.
  for (int i = start; i < len - digits; ++i) {
    out[o++] = number[i];
  }
  if (digits > 0) {
    out[o++] = '.';
    for (int i = len - digits; i < len; ++i) {
      out[o++] = number[i];
    }
  }
  return QString::fromLatin1(out, o);
}

namespace Internal::AgencyFileWriter {

// Whether the text AgencyFixed wrote is its fixed notation: an integer part
// of at most Precision digits and exactly Digits decimals (not the fall-back
// form of a wider value).
bool fixedTextFits(const QString& text, int precision, int digits)
{
  // Works from the text alone. With digits 0 there must be no decimals; "12.35" passes for two
  // decimals and fails for three.
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
  if (decimals != digits) {
    return false;
  }
  int whole = 0;
  for (qsizetype i = 0; i < (point < 0 ? text.size() : point); ++i) {
    // A leading minus is allowed and not counted, so "-12345" still fits precision 5. Any other
    // character, such as an exponent sign, marks the general form.
    if (!text[i].isDigit()) {
      if (i == 0 && text[i] == QLatin1Char('-')) {
        continue;
      }
      return false;
    }
    ++whole;
  }
  return whole >= 1 && whole <= precision;
}

} // namespace Internal::AgencyFileWriter

// Formats the value and checks the text, so a value that only becomes too wide by rounding is
// caught as well.
bool AgencyAmountFits(double value, int precision, int digits)
{
  return std::isfinite(value) &&
         Internal::AgencyFileWriter::fixedTextFits(AgencyFixed(value, precision, digits), precision, digits);
}

QString AgencyAmountTooWide(double value, int precision, int digits)
{
  // Plain 'f' notation is used because AgencyFixed falls back to its general form for such values.
  return QStringLiteral("Сумата %1 не се побира в полето (до %2 цифри преди точката, %3 след нея)")
      .arg(QString::number(value, 'f', digits))
      .arg(precision)
      .arg(digits);
}

// The list is not owned and must outlive this object; passing null chooses refusal by exception
// over collecting.
AgencyAmounts::AgencyAmounts(int rowNo, std::function<QString(const QString& field)> label,
                             QList<AgencyWideAmount>* wide)
    : rowNo_(rowNo), label_(std::move(label)), wide_(wide)
{
}

// Returns the text if it fits. Otherwise, with a list, the amount is added to it and an empty text
// returned, so one pass can gather several; without a list AgencyValueRefused is thrown with the
// row number. Thrown while write() asks for a line, it ends there as Refused.
QString AgencyAmounts::fixed(const QString& field, double value, int precision, int digits) const
{
  const QString text = AgencyFixed(value, precision, digits);
  if (std::isfinite(value) && Internal::AgencyFileWriter::fixedTextFits(text, precision, digits)) {
    return text;
  }
  if (wide_) {
    wide_->append({field, value, precision, digits});
    return QString();
  }
  // Without a label function, or with an empty label, the message names the field itself.
  const QString label = label_ ? label_(field) : QString();
  throw AgencyValueRefused{QStringLiteral("Ред No") + QString::number(rowNo_) + QStringLiteral(": Полето ") +
                           (label.isEmpty() ? field : label) + QStringLiteral(": ") +
                           AgencyAmountTooWide(value, precision, digits) + QLatin1Char('!')};
}
