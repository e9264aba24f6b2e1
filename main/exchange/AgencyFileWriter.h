#pragma once
// The agency file frame: what every writer of an agency text file does
// around its own lines.
//
//   1. ResolveExportFolder: GetExportFolder(true); a missing folder is created
//      (one level); one that neither exists nor can be created gives
//      "Няма достъп до "<folder>"!" and the stop (false); a cancelled folder
//      choice stops quietly.
//   2. the writer makes the file name (export folder + its fixed name);
//   3. AgencyFile::confirmOverwrite: an existing file asks "Файлът
//      съществува! Да се пише ли върху него?" (No, or closing the box, stops);
//      a symbolic link at the name is refused (the file is never written
//      through a link);
//   4. the writer reads the identifiers its lines need;
//   5-8. AgencyFile::write writes the lines (CR LF after each) under the
//      progress window "Експорт на данни" into a new temporary file of the
//      same folder; nothing under the agency's name changes yet;
//   9. AgencyFile::install renames the temporary file to the agency's name
//      (asking the overwrite question again when a file appeared there since
//      step 3 - never under a send's lock, AgencyOverwriteAnswers - refusing
//      a link planted meanwhile) and keeps the old file
//      aside until finish(); undo() puts the old file back (or removes the
//      new one when there was none). A send installs the file inside its
//      database transaction and calls finish() only after the commit.
//
// A line builder refuses a value the file cannot carry by throwing
// AgencyValueRefused with the message for the user; the write then stops,
// shows it and leaves every file as it was.
//
// Results: Written (complete file), Failed (the file could not be opened or
// written; "Възникнала е грешка при опит за писане!" shown), Interrupted (the
// user stopped the progress window; nothing under the agency's name changed),
// Stopped (steps 1 and 3 ended the operation), Refused (a value the file
// cannot carry, or a link at the agency's name; the message shown).

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The employer's BULSTAT and the insurance fund's BULSTAT of the last write
// (set by the Declaration 1 writers before their first line).
extern QString ExportEmployerBulstat;
extern QString ExportFundBulstat;

enum class AgencyWriteResult { Written, Failed, Interrupted, Stopped, Refused };

// The progress of a writer's row loop. The default is the progress window
// (TQorInd: nothing shown in quiet processing); step() returns false once the
// user interrupted it (its stop button, or ProgressInterrupted).
class AgencyProgress {
public:
  virtual ~AgencyProgress() = default;
  virtual void start(const QString& caption, int maximum) = 0;
  virtual bool step(int position) = 0;
  virtual void finish() = 0;
};
std::unique_ptr<AgencyProgress> MakeProgressWindow();

// Thrown by a line builder for a value the file cannot carry.
struct AgencyValueRefused {
  QString message;
};

// The text of a quoted text field holds the field quote or a line break: the
// character that is refused ('"', CR or LF), else a null QChar.
QChar AgencyTextRefusedChar(const QString& text);

// The refusal of a character in the text of a row's field: "Ред No<row>:
// Полето <label> съдържа забранен символ: "<character>"!", where CR or LF is
// named "нов ред".
AgencyValueRefused AgencyFieldRefused(int rowNo, const QString& label, QChar character);

// A question of a send or a writer: a scripted answer (ScriptedAnswers) when a
// test queued one, else MessageDlgQor; QuietResult in quiet processing. The
// text is collected in quiet processing either way.
int AskAgencyQuestion(const QString& message, int dlgType, int buttons, int defaultButton, int quietResult);

// Step 1. Folder receives the export folder (with its trailing "/"); false
// after the "Няма достъп" message.
bool ResolveExportFolder(QString& folder);

// One agency file being written: the steps 3 and 5 to 10 of the frame.
class AgencyFile {
public:
  explicit AgencyFile(const QString& path);
  ~AgencyFile(); // removes a temporary file that was not installed and drops the kept old file
  AgencyFile(const AgencyFile&) = delete;
  AgencyFile& operator=(const AgencyFile&) = delete;
  const QString& path() const { return path_; }
  // The temporary file written (steps 5 to 8) that install() gives the name.
  const QString& writtenFile() const { return temp_; }

  // Step 3: Written when the name is free or the user agreed to overwrite,
  // Stopped on No, Refused (after the message) for a symbolic link.
  AgencyWriteResult confirmOverwrite();
  // Bytes written once after the last line (the end byte 26 of some files);
  // empty by default.
  void setEndBytes(const QByteArray& bytes) { endBytes_ = bytes; }
  // Steps 5 to 8 into the temporary file. Progress may be null (the progress window).
  AgencyWriteResult write(int count, const std::function<QByteArray(int)>& lineAt,
                          AgencyProgress* progress = nullptr);
  // The temporary file takes the agency's name. Written, Stopped (No to the
  // repeated overwrite question), Refused (a link at the name) or Failed,
  // each after its message.
  AgencyWriteResult install();
  // After install: the old file back under the name (or the new one removed),
  // only while the name still holds this file's own new file (the same
  // device and inode): a file another send put there since is left as it
  // is, and only the hidden copy of the old one goes. False when the folder
  // refused the rename or removal: what is left is named by leftOver(), for
  // the send's journal to finish.
  bool undo();
  // After install: the change is kept; the old file's hidden copy is
  // dropped. False when it cannot be removed now (leftOver() names it).
  bool finish();
  // What an install, undo or finish could not put in order (the name, or
  // the hidden copy of the old file); empty when nothing is left.
  const QString& leftOver() const { return leftOver_; }

private:
  QString path_;
  QByteArray endBytes_;
  QString temp_;
  QString kept_;        // the old file under a temporary name while installed
  bool askedOver_ = false; // the overwrite question was answered Yes
  bool installed_ = false;
  bool hadOld_ = false;
  bool movedAside_ = false; // the old file was renamed, not linked, aside
  QString own_;             // the identity of the new file that took the name
  QString leftOver_;
};

// The identity of the file at Path ("<device>:<inode>", no link followed);
// empty when nothing has the name.
QString AgencyFileIdentity(const QString& path);

// The overwrite answers of one send. While it lives, a Yes to the overwrite
// question of a name (also the benefit files' one question for their folder,
// AgencyOverwriteAnswered) is remembered; while a send holds the company's
// write lock (AgencyQuestionsHeld) no question is asked - every other copy's
// write would wait for the answer: a name answered Yes before the lock is
// written over again, and a name that a file took since, unanswered, stops
// the file's install as a No and is kept as the missed name. The send then
// gives the lock up, asks that name's question and, on a Yes, starts again.
class AgencyOverwriteAnswers {
public:
  AgencyOverwriteAnswers();
  ~AgencyOverwriteAnswers();
  AgencyOverwriteAnswers(const AgencyOverwriteAnswers&) = delete;
  AgencyOverwriteAnswers& operator=(const AgencyOverwriteAnswers&) = delete;
  // The name refused unanswered under the lock (empty: none); forgotten once taken.
  QString takeMissed();

private:
  friend class AgencyQuestionsHeld;
  friend bool AgencyOverwriteAnswer(const QString& path, bool* answer);
  friend void AgencyOverwriteAnswered(const QString& path);
  AgencyOverwriteAnswers* previous_;
  QStringList yes_;
  QString missed_;
  bool held_ = false;
};
// While it lives the send holds the company's write lock: no question.
class AgencyQuestionsHeld {
public:
  explicit AgencyQuestionsHeld(AgencyOverwriteAnswers& answers);
  ~AgencyQuestionsHeld();
  AgencyQuestionsHeld(const AgencyQuestionsHeld&) = delete;
  AgencyQuestionsHeld& operator=(const AgencyQuestionsHeld&) = delete;

private:
  AgencyOverwriteAnswers& answers_;
};
// Remembers a Yes for path in the send's answers (none: nothing).
void AgencyOverwriteAnswered(const QString& path);
// True, with the answer, when the send's answers decide the question for
// path without asking: a name already given up is Yes, and under the lock
// any other name is No (kept as the missed name).
bool AgencyOverwriteAnswer(const QString& path, bool* answer);
// Asks "Файлът съществува! Да се пише ли върху него?" for path unless the
// send's answers decide it; a Yes is remembered. True when it may be written over.
bool AskAgencyOverwrite(const QString& path);

// The hidden name under which AgencyFile::install of Path by the process
// with Tag (ProcessFileTag) keeps the file that had the name until finish()
// (N: the first of kAgencyKeptCopies free): ".<file name>-old-<tag>-<n>"
// beside it.
inline constexpr int kAgencyKeptCopies = 100;
QString AgencyKeptCopyName(const QString& path, const QString& tag, int n);

// A file written to a temporary file of the export folder (frame steps 1 to
// 8), not yet under the agency's name: File is set from step 3 on; Rows is the
// number of table rows (or groups) the file carries when Result is Written;
// Ids their keys when the writer keeps them.
struct AgencyPreparedFile {
  AgencyWriteResult result = AgencyWriteResult::Stopped;
  std::unique_ptr<AgencyFile> file;
  qsizetype rows = 0;
  QList<int> ids;
};

// "Операцията завърши успешно!" naming the file written.
QString AgencyWrittenMessage(const QString& path);
// What a file written again (no send, no journal) tells when the folder
// would not let the old files go: each one that stayed, named.
QString AgencyOldFilesStayedMessage(const QStringList& stayed);
// What a file written again tells when its install failed and the folder
// would not let the files be put back as they were: each one left, named.
QString AgencyNotPutBackMessage(const QStringList& left);

// Steps 1 to 3 for a file of the export folder under its fixed name:
// Prepared gets the file and the result of the steps (Stopped after the
// folder message or on No, Refused for a link). True when the writer goes on.
bool StartExportFile(AgencyPreparedFile& prepared, const QString& fileName);

// Installs a prepared file (step 9) and keeps it: Written, or the result of
// the preparation or of the install.
AgencyWriteResult InstallPreparedFile(AgencyPreparedFile& prepared);

// A file written again on the user's command: InstallPreparedFile, then the
// success message naming the file when Written, and the old file's hidden
// copy when the folder would not let it go; after a failed install, what the
// folder would not let be put back.
AgencyWriteResult InstallPreparedFileAndReport(AgencyPreparedFile& prepared);

// Steps 5 to 10 for a file whose overwrite question was asked just before:
// writes, installs and shows "Операцията завърши успешно!" when Written (and
// the old file's hidden copy when the folder would not let it go).
AgencyWriteResult WriteAgencyLines(AgencyFile& file, int count, const std::function<QByteArray(int)>& lineAt,
                                   AgencyProgress* progress = nullptr);

// A floating value in fixed notation with Digits decimals ("." separator,
// halves away from zero); a value whose integer part has more than Precision
// digits is written in the general exponent form.
QString AgencyFixed(double value, int precision, int digits);

// Whether an amount fits its field fixed(Precision, Digits): AgencyFixed
// writes it in fixed notation, an integer part of at most Precision digits
// and Digits decimals. A value that does not fit (AgencyFixed's fall-back
// form) is never written: it would widen the field or change its decimals.
bool AgencyAmountFits(double value, int precision, int digits);
// The text of an amount that does not fit: "Сумата <value> не се побира в
// полето (до <Precision> цифри преди точката, <Digits> след нея)".
QString AgencyAmountTooWide(double value, int precision, int digits);

// An amount that does not fit its field, as a row's check lists it.
struct AgencyWideAmount {
  QString field;
  double value = 0;
  int precision = 0;
  int digits = 0;
};

// The amounts of one line: fixed() gives AgencyFixed of an amount that fits.
// One that does not is refused (AgencyValueRefused: "Ред No<row>: Полето
// <label>: <AgencyAmountTooWide>!", the label from Label, the field's name
// when Label is empty) or, when Wide is given, listed there and written as an
// empty text (the line is then only looked at, never written).
class AgencyAmounts {
public:
  AgencyAmounts(int rowNo, std::function<QString(const QString& field)> label,
                QList<AgencyWideAmount>* wide = nullptr);
  QString fixed(const QString& field, double value, int precision, int digits) const;

private:
  int rowNo_;
  std::function<QString(const QString&)> label_;
  QList<AgencyWideAmount>* wide_;
};

// Test seam: called with the agency's name right after a file took it (a
// send still holds its lock then); empty: none.
void SetAgencyInstallObserver(std::function<void(const QString& path)> observer);

// Test seam: the next writes fail as an input/output error after that many
// lines (negative: off).
void SetAgencyWriteFaultAfter(int lines);
