#include "DeclrBatches.h"

#include "BenefitFiles.h"
#include "DataModules.h"
#include "Declr12015Writer.h"
#include "Declr1Line.h"
#include "Declr3Writer.h"
#include "Declr6Writer.h"
#include "GlobalUFiles.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ImportClear.h"
#include "QorException.h"
#include "RegDogWriter.h"
#include "SqlErrors.h"
#include "SqlHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSysInfo>

#include <optional>

#include <sys/stat.h>

SendOutcome SendOutcomeOf(AgencyWriteResult written)
{
  switch (written) {
  case AgencyWriteResult::Written: return SendOutcome::Sent;
  case AgencyWriteResult::Failed: return SendOutcome::Failed;
  case AgencyWriteResult::Interrupted: return SendOutcome::Interrupted;
  case AgencyWriteResult::Refused: return SendOutcome::Refused;
  case AgencyWriteResult::Stopped: break;
  }
  return SendOutcome::Stopped;
}

namespace Internal::DeclrBatchesImpl {

// Tells the current-data windows of the table when the operation ends (also
// after a failure part-way: the windows only read their rows again).
class NotifyCurrentRows {
public:
  explicit NotifyCurrentRows(const QString& table) : table_(table) {}
  ~NotifyCurrentRows() { DeclrCurrentRowsNotifier::instance().notify(table_); }
  NotifyCurrentRows(const NotifyCurrentRows&) = delete;
  NotifyCurrentRows& operator=(const NotifyCurrentRows&) = delete;

private:
  QString table_;
};

QString q(const QString& name) { return QuoteIdent(name); }

QString currentExportNo(const DeclrBatchKind& kind)
{
  return kind.currentExportNoNull ? QStringLiteral("null") : QStringLiteral("0");
}

void notSent(const QString& reason)
{
  MessageDlgQor(QStringLiteral("Данните не са изпратени!") + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
                mtError, mbOK, 0, mrOk);
}

void copyRows(const QSqlDatabase& db, const DeclrBatchKind& kind, const QString& where, const QVariantList& values)
{
  QStringList quoted;
  for (const QString& c : DeclrCopiedColumns(db, kind)) {
    quoted << q(c);
  }
  const QString cols = quoted.join(QStringLiteral(", "));
  if (DeclrBatchOnHeader(kind)) {
    ExecSql(db,
            QStringLiteral("insert into %1 (\"ExportNo\", %2) select 0, %2 from %1 where %3 order by %4")
                .arg(q(kind.table), cols, where, q(kind.keyField)),
            values);
    return;
  }
  ExecSql(db,
          QStringLiteral("insert into %1 (\"Status\", \"ExportNo\", %2) select 0, %3, %2 from %1 where %4 order by %5")
              .arg(q(kind.table), cols, currentExportNo(kind), where, q(kind.keyField)),
          values);
}

void copied() { MessageDlgQor(QStringLiteral("Данните са копирани!"), mtInformation, mbOK, 0, mrOk); }

void clearCurrent(const DeclrBatchKind& kind)
{
  if (kind.clearCurrent) {
    kind.clearCurrent();
  }
}

int pendingRows(const QSqlDatabase& db, const DeclrBatchKind& kind, const DeclrSendSteps& steps)
{
  return steps.countPending ? steps.countPending(db)
                            : SqlScalar(db, QStringLiteral("select count(*) from ") + QuoteIdent(kind.table) +
                                                QStringLiteral(" where ") + DeclrCurrentCondition(kind))
                                  .toInt();
}

void noneToSend() { MessageDlgQor(QStringLiteral("Няма текущи данни за изпращане!"), mtInformation, mbOK, 0, mrOk); }

// A send between its files taking the agency's names and the commit of its
// marking keeps a journal in the company's folder (DeclrSendJournal), named
// ".harvane-send-<ProcessFileTag>-<serial>". Lines: the kind's table, the
// send's commit token, then for every file its path, the identity
// ("<device>:<inode>") of the file that had the name before (empty when the
// name was free) and that of the send's new file, which takes the name; a
// file the user gave up, which goes once the send committed, has its own
// identity and kGivenUpMark in place of a new file's. The
// token is written by the send's own transaction into the company's settings
// (operator kSendTokenOperator, the token as the name, the journal's name as
// the value): the send committed exactly when its token is in the database,
// whatever other computers numbered meanwhile.
const char* const kJournalPrefix = ".harvane-send-";
const char* const kGivenUpMark = "given-up";
constexpr int kSendTokenOperator = -1;

// The journals a send of this process left when the folder would not let
// it finish (DeclrSendJournal::keep): this process's own, not running, so
// the next opening or send finishes them as a killed send's.
QSet<QString>& keptJournals()
{
  static QSet<QString> kept;
  return kept;
}

QString journalFolderOf(const QSqlDatabase& db) { return QFileInfo(db.databaseName()).absolutePath(); }

// The identity of the file at path ("<device>:<inode>", no link followed);
// empty when nothing is there.
QString fileIdentity(const QString& path) { return AgencyFileIdentity(path); }

// The agency files a kind's send writes, by the kind's table: a killed send's
// journal is acted on only for these names in the company's export folder.
bool agencyFileOf(const QString& table, const QString& fileName)
{
  static const QHash<QString, QStringList> names{
      {QStringLiteral("Declr1_2015"), {Declr12015FileName(2015), Declr12015FileName(2017), Declr12015FileName(2019)}},
      {QStringLiteral("DravoBasic"), {QLatin1String(kDeclr1FileName)}},
      {QStringLiteral("Declr6"), {QLatin1String(kDeclr6FileName)}},
      {QStringLiteral("Declr3"), {QLatin1String(kDeclr3FileName)}},
      {QStringLiteral("RegDog"), {QLatin1String(kRegDogFileName)}},
      {QStringLiteral("Compens"), {PoppFileName(1), PopoFileName(1), PoppFileName(2), PopoFileName(2)}}};
  if (table == QLatin1String("IntraStatR") || table == QLatin1String("IntraStatS")) {
    // The name the send proposes (IntraStatProposedName); one the user typed
    // instead is left to the user.
    static const QRegularExpression proposed(QStringLiteral("^[^/]*_[0-9]{4}_[0-9]{1,2}_[0-9]+[OK]?[A-Za-z]\\.txt$"));
    return proposed.match(fileName).hasMatch();
  }
  return names.value(table).contains(fileName);
}

// Whether path is one of the kind's agency files. Its folder is the one the
// send wrote into: the company's export folder then, or the folder the user
// chose at the send when none was set, and the setting may have changed
// since; the journal is this user's own, and its files are acted on only
// while they are the very files the send left (their identities).
bool sendWrites(const QString& table, const QString& path)
{
  const QFileInfo file(path);
  return file.isAbsolute() && agencyFileOf(table, file.fileName());
}

// The hidden copy an interrupted install of path by the process with tag left
// of the file that had the name (AgencyFile::install): the file of that
// identity under one of the hidden names; empty when none.
QString keptCopyOf(const QString& path, const QString& tag, const QString& identity)
{
  for (int n = 0; n < kAgencyKeptCopies; ++n) {
    const QString kept = AgencyKeptCopyName(path, tag, n);
    if (!identity.isEmpty() && fileIdentity(kept) == identity) {
      return kept;
    }
  }
  return QString();
}

// The temporary file the send of the process with tag wrote for path (the
// new file that never took the name, left when the folder refused its
// removal): the file of that identity; empty when none.
QString tempCopyOf(const QString& path, const QString& tag, const QString& identity)
{
  const QFileInfo target(path);
  const QDir folder(target.absolutePath());
  const QStringList names =
      folder.entryList({QStringLiteral(".") + target.fileName() + QStringLiteral(".tmp-") + tag + QStringLiteral("-*")},
                       QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (!identity.isEmpty() && fileIdentity(folder.filePath(name)) == identity) {
      return folder.filePath(name);
    }
  }
  return QString();
}

// Puts one file of a killed send right. The send committed: its file stays
// and the old file's hidden copy goes. Else, while the name holds the send's
// own new file: the old file back under its name, or the new file removed
// when the name was free; a name that holds another file (the old one, the
// install never came to it, or a later send's) is left as it is, and only
// the hidden copy goes. False when the old file cannot be given its name back.
bool recoverFile(const QString& path, const QString& oldIdentity, const QString& newIdentity, bool committed,
                 const QString& tag)
{
  if (newIdentity == QLatin1String(kGivenUpMark)) {
    // A file given up goes with the committed send, while it is that file.
    return !committed || oldIdentity.isEmpty() || fileIdentity(path) != oldIdentity ||
           RemoveKeptFile(path, TKeptFileOwner::AnyUser);
  }
  const QString kept = keptCopyOf(path, tag, oldIdentity);
  if (const QString temp = tempCopyOf(path, tag, newIdentity); !temp.isEmpty() && !RemoveKeptFile(temp)) {
    return false;
  }
  if (!committed && !kept.isEmpty() && fileIdentity(path).isEmpty()) {
    // The old file was moved aside (a file system without hard links) and
    // the name is still free: it gets its name back.
    return RenameKeptFile(kept, path, TKeptFileOwner::AnyUser);
  }
  if (committed || newIdentity.isEmpty() || fileIdentity(path) != newIdentity) {
    return kept.isEmpty() || RemoveKeptFile(kept, TKeptFileOwner::AnyUser);
  }
  if (!kept.isEmpty()) {
    return RenameKeptFile(kept, path, TKeptFileOwner::AnyUser);
  }
  return oldIdentity.isEmpty() && RemoveKeptFile(path);
}

bool tokenCommitted(const QSqlDatabase& db, const QString& token)
{
  return SqlScalar(db, QStringLiteral("select count(*) from \"on\" where \"Op\" = ? and \"Nast\" = ?"),
                   {kSendTokenOperator, token})
             .toInt() > 0;
}

// Puts right what one journal of a killed send describes; false when it is
// not this user's regular file, names a file its kind's send never writes,
// or cannot be carried out (it is kept then). Done and Committed get what was
// done: the journal's files and whether the send had committed.
bool recoverJournal(const QSqlDatabase& db, const QString& journal, const QString& tag, QStringList* done = nullptr,
                    bool* sent = nullptr)
{
  const std::optional<QByteArray> text = ReadKeptFile(journal);
  if (!text) {
    return false;
  }
  const QStringList lines = QString::fromUtf8(*text).split(QLatin1Char('\n'));
  // table, token, (path, old identity, new identity)... and the empty rest
  // after the last line break
  if (lines.size() < 6 || (lines.size() - 3) % 3 != 0 || !lines.constLast().isEmpty() || lines[1].isEmpty()) {
    return false;
  }
  const QString table = lines[0];
  for (qsizetype i = 2; i + 2 < lines.size(); i += 3) {
    if (!sendWrites(table, lines[i])) {
      return false;
    }
  }
  const bool committed = tokenCommitted(db, lines[1]);
  bool recovered = true;
  for (qsizetype i = 2; i + 2 < lines.size(); i += 3) {
    recovered = recoverFile(lines[i], lines[i + 1], lines[i + 2], committed, tag) && recovered;
  }
  if (!recovered) {
    return false;
  }
  RemoveKeptFile(journal);
  ExecSql(db, QStringLiteral("delete from \"on\" where \"Op\" = ? and \"Nast\" = ?"), {kSendTokenOperator, lines[1]});
  if (done) {
    for (qsizetype i = 2; i + 2 < lines.size(); i += 3) {
      done->append(lines[i]);
    }
  }
  if (sent) {
    *sent = committed;
  }
  return true;
}

// The journals of the company's sends killed on this computer, with their
// processes' tags. Another computer's journal is that computer's to put right.
QList<std::pair<QString, QString>> killedSendJournals(const QSqlDatabase& db)
{
  QList<std::pair<QString, QString>> killed;
  const QDir folder(journalFolderOf(db));
  const QStringList journals = folder.entryList({QLatin1String(kJournalPrefix) + QLatin1Char('*')},
                                                QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : journals) {
    const QString tag = name.mid(int(qstrlen(kJournalPrefix))).section(QLatin1Char('-'), 0, 1);
    if ((FileTagEnded(tag) || keptJournals().contains(folder.filePath(name))) && IsKeptFile(folder.filePath(name))) {
      killed.append({folder.filePath(name), tag});
    }
  }
  return killed;
}

// The commit tokens of sends whose journal is gone (finished or put right):
// every send leaves one, and the next one drops it under the company's lock.
void dropFinishedTokens(const QSqlDatabase& db)
{
  QSqlQuery q =
      ExecSql(db, QStringLiteral("select \"Nast\", \"M\" from \"on\" where \"Op\" = ?"), {kSendTokenOperator});
  QStringList finished;
  const QDir folder(journalFolderOf(db));
  while (q.next()) {
    const QString journal = q.value(1).toString();
    struct stat st {};
    if (!journal.startsWith(QLatin1String(kJournalPrefix)) || journal.contains(QLatin1Char('/')) ||
        ::lstat(QFile::encodeName(folder.filePath(journal)).constData(), &st) != 0) {
      finished << q.value(0).toString();
    }
  }
  for (const QString& token : finished) {
    ExecSql(db, QStringLiteral("delete from \"on\" where \"Op\" = ? and \"Nast\" = ?"), {kSendTokenOperator, token});
  }
}

// The kind's file of the current rows; false with the outcome in result when
// there is nothing to send or no file was written.
bool prepareSend(const QSqlDatabase& db, const DeclrBatchKind& kind, const DeclrSendSteps& steps,
                 DeclrPreparedFile& prepared, DeclrSendResult& result)
{
  const int pending = pendingRows(db, kind, steps);
  if (pending == 0) {
    noneToSend();
    result.outcome = SendOutcome::Empty;
    return false;
  }
  prepared = steps.prepareFile(db, steps.progress, pending);
  if (prepared.result == AgencyWriteResult::Written)
    return true;
  result.outcome = SendOutcomeOf(prepared.result);
  return false;
}

} // namespace Internal::DeclrBatchesImpl

DeclrSendJournal::DeclrSendJournal(const QSqlDatabase& db, const DeclrBatchKind& kind,
                                   const QList<const AgencyFile*>& files, const QStringList& givenUp)
{
  using namespace Internal::DeclrBatchesImpl;
  static int serial = 0;
  // Ten letters or digits: the settings' name column holds no more.
  QString token;
  for (int i = 0; i < 10; ++i) {
    token += QLatin1Char("0123456789abcdefghijklmnopqrstuvwxyz"[QRandomGenerator::system()->bounded(36)]);
  }
  QStringList lines{kind.table, token};
  for (const AgencyFile* file : files) {
    lines << file->path() << fileIdentity(file->path()) << fileIdentity(file->writtenFile());
  }
  for (const QString& path : givenUp) {
    const QString identity = fileIdentity(path);
    if (!identity.isEmpty()) {
      lines << path << identity << QLatin1String(kGivenUpMark);
    }
  }
  const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  // A name something else took (a folder, another user's file) is passed
  // over for the next one.
  QString base;
  QString name;
  for (int tries = 0;; ++tries) {
    base = QLatin1String(kJournalPrefix) + ProcessFileTag() + QLatin1Char('-') + QString::number(++serial);
    name = QDir(journalFolderOf(db)).filePath(base);
    const QString error = CreateKeptFile(name, text);
    if (error.isEmpty()) {
      break;
    }
    if (fileIdentity(name).isEmpty() || tries >= kAgencyKeptCopies) {
      throw EQorException(error);
    }
  }
  name_ = name;
  ExecSql(db, QStringLiteral("insert into \"on\" (\"Op\", \"Nast\", \"M\") values (?, ?, ?)"),
          {kSendTokenOperator, token, base});
}

DeclrSendJournal::~DeclrSendJournal()
{
  if (!name_.isEmpty()) {
    RemoveKeptFile(name_);
  }
}

void DeclrSendJournal::keep()
{
  if (!name_.isEmpty()) {
    Internal::DeclrBatchesImpl::keptJournals().insert(name_);
    name_.clear();
  }
}

QString DeclrLeftForLaterMessage(const QStringList& left, bool sent)
{
  QStringList shown;
  for (const QString& path : left) {
    shown << QDir::toNativeSeparators(path);
  }
  return (sent ? QStringLiteral("Старите файлове не могат да бъдат премахнати от папката сега:\n%1\nТе ще бъдат "
                                "премахнати при следващото отваряне на фирмата или изпращане, щом в папката може да се "
                                "пише.")
               : QStringLiteral("Предишните файлове не могат да бъдат върнати в папката сега:\n%1\nТе ще бъдат върнати "
                                "при следващото отваряне на фирмата или изпращане, щом в папката може да се пише."))
      .arg(shown.join(QLatin1Char('\n')));
}

QString DeclrSendWork(const DeclrBatchKind& kind)
{
  return QStringLiteral("друго копие на програмата изпраща данните от \"%1\"; оператор %2, компютър %3")
      .arg(kind.table, LoggedOperatorName, QSysInfo::machineHostName());
}

QVariant DeclrDataVersion(const QSqlDatabase& db) { return SqlScalar(db, QStringLiteral("pragma data_version")); }

void RecoverInterruptedSends(const QSqlDatabase& db)
{
  using namespace Internal::DeclrBatchesImpl;
  for (const auto& [journal, tag] : killedSendJournals(db)) {
    QStringList files;
    bool sent = false;
    if (recoverJournal(db, journal, tag, &files, &sent) && keptJournals().remove(journal)) {
      // The user was told at the send that this was left to do.
      QStringList shown;
      for (const QString& path : files) {
        shown << QDir::toNativeSeparators(path);
      }
      MessageDlgQor((sent ? QStringLiteral("Довършено е изпращането на файловете (старите са премахнати):\n%1")
                          : QStringLiteral("Довършено е връщането на предишните файлове в папката:\n%1"))
                        .arg(shown.join(QLatin1Char('\n'))),
                    mtInformation, mbOK, 0, mrOk);
    }
  }
  dropFinishedTokens(db);
}

namespace Internal::DeclrBatchesImpl {
const bool recoveryAtOpening = [] {
  AddCompanyOpenedHandler(RecoverInterruptedSendsOfCompany);
  return true;
}();
} // namespace Internal::DeclrBatchesImpl

void RecoverInterruptedSendsOfCompany()
{
  const QSqlDatabase db = CompanyDatabase();
  if (Internal::DeclrBatchesImpl::killedSendJournals(db).isEmpty()) {
    return;
  }
  // What the recovery tells is shown once the company's data are let go.
  const TMessagesHeldBack heldBack;
  try {
    ImmediateTransaction lock(db);
    RecoverInterruptedSends(db);
    lock.commit();
  } catch (const EQorException&) {
    // Another copy holds the company's data: its next send, or this one's,
    // puts things right.
  }
}

QString DeclrCurrentField(const DeclrBatchKind& kind)
{
  return DeclrBatchOnHeader(kind) ? QStringLiteral("ExportNo") : kind.currentField;
}

const DeclrBatchKind& Declr12015BatchKind()
{
  static const DeclrBatchKind kind{QStringLiteral("Declr1_2015"), QStringLiteral("ID"), QStringLiteral("ExportDate"),
                                   false, [] { return ClearCurrentDeclr12015(); }};
  return kind;
}

QString DeclrCurrentCondition(const DeclrBatchKind& kind)
{
  if (DeclrBatchOnHeader(kind)) {
    return QStringLiteral("\"ExportNo\" = 0");
  }
  if (kind.currentField.compare(QLatin1String("Status"), Qt::CaseInsensitive) != 0) {
    return QuoteIdent(kind.currentField) + QStringLiteral(" = 0"); // rows without a Status
  }
  // A current row's ExportNo is null or 0 (rows of older tables and of the
  // table tool carry either): the form shows and the send takes the same rows.
  return QStringLiteral("\"Status\" = 0 and coalesce(\"ExportNo\", 0) = 0");
}

int GetDeclrMaxExportNo(const QSqlDatabase& db, const DeclrBatchKind& kind)
{
  if (DeclrBatchOnHeader(kind)) {
    // Headers may outlive their rows (every row returned singly): the number
    // comes from the headers, so a new batch never takes a header's number.
    const QString h = QuoteIdent(kind.headerTable);
    return SqlScalar(db, QStringLiteral("select max(%1) as \"MaxNo\" from %1").arg(h)).toInt();
  }
  return SqlScalar(db, QStringLiteral("select max(\"ExportNo\") as \"MaxNo\" from ") + QuoteIdent(kind.table)).toInt();
}

int AskNoDefault(const QString& message, int dlgType, int buttons)
{
  return AskAgencyQuestion(message, dlgType, buttons, mbNo, mrNo);
}

bool MarkDeclrCurrentSent(const QSqlDatabase& db, const DeclrBatchKind& kind, qsizetype expected, int batchNo,
                          const QDate& date)
{
  using Internal::DeclrBatchesImpl::q;
  QSqlQuery query = ExecSql(db,
                            QStringLiteral("update %1 set \"Status\" = 1, \"ExportNo\" = ?, %2 = ? where %3")
                                .arg(q(kind.table), q(kind.dateField), DeclrCurrentCondition(kind)),
                            {batchNo, date.toString(Qt::ISODate)});
  return query.numRowsAffected() == expected;
}

std::unique_ptr<ImmediateTransaction> DeclrSendLock(const QSqlDatabase& db)
{
  try {
    return std::make_unique<ImmediateTransaction>(db);
  } catch (const EQorDatabaseError&) {
    Internal::DeclrBatchesImpl::notSent(
        QStringLiteral("Базата данни на фирмата е заета (данните ѝ се изпращат от друго копие на програмата). "
                       "Опитайте отново по-късно."));
    return nullptr;
  }
}

bool DeclrSendPastErrors(const std::function<bool()>& checkRows, const std::function<void()>& showErrors,
                         const std::function<void()>& hideErrors)
{
  const bool noErrors = checkRows ? checkRows() : true;
  if (!noErrors && AskNoDefault(QStringLiteral("Открити са грешки! Желаете ли да продължите операцията?"), mtWarning,
                                mbYes | mbNo) != mrYes) {
    if (showErrors) {
      showErrors();
    }
    return false;
  }
  if (hideErrors) {
    hideErrors();
  }
  return true;
}

DeclrSendResult SendDeclrBatch(const DeclrBatchKind& kind, const DeclrSendSteps& steps)
{
  using namespace Internal::DeclrBatchesImpl;
  DeclrSendResult result;
  if (steps.emptyBeforeConfirm && pendingRows(CompanyDatabase(), kind, steps) == 0) {
    noneToSend();
    result.outcome = SendOutcome::Empty;
    return result;
  }
  if (!DeclrSendPastErrors(steps.checkRows, steps.showErrors, steps.hideErrors)) {
    result.outcome = SendOutcome::Declined;
    return result;
  }
  if (steps.confirm && !steps.confirm()) {
    result.outcome = SendOutcome::Declined;
    return result;
  }
  const QSqlDatabase db = CompanyDatabase();
  result.sendDate = steps.sendDate ? steps.sendDate() : QDate::currentDate();
  // The file is written from the current rows before the company database's
  // write lock is taken, so that other copies store their rows meanwhile.
  // One send at a time per company: the numbering, the file's final name and
  // the marking happen under the lock, and a file that another copy's change
  // made stale in the meantime is written again under it.
  // The file's overwrite question is asked before the lock, never under it:
  // a name that a file took meanwhile (another copy's send of the company)
  // makes the send give the lock up, ask, and start again on a Yes.
  AgencyOverwriteAnswers answers;
  std::optional<DeclrSendJournal> journal; // outlives the file's undo
  DeclrPreparedFile prepared;
  QVariant seen; // the data version the prepared file was written from
  for (;;) {
    if (prepared.result != AgencyWriteResult::Written) {
      seen = DeclrDataVersion(db);
      if (!prepareSend(db, kind, steps, prepared, result)) {
        return result;
      }
    }
    // What the send says while it holds the company's data is shown once the
    // lock is given up (declared first, it outlives the lock).
    const TMessagesHeldBack heldBack;
    std::unique_ptr<ImmediateTransaction> lock = DeclrSendLock(db);
    if (!lock) {
      result.outcome = SendOutcome::NotSent;
      return result;
    }
    QString missed;
    {
      const AgencyQuestionsHeld held(answers);
      // Another copy that waits for the company's data long is told what holds them.
      const TDatabaseWorkNote note(db, DeclrSendWork(kind));
      RecoverInterruptedSends(db);
      if (DeclrDataVersion(db) != seen) {
        prepared = DeclrPreparedFile();
        seen = DeclrDataVersion(db);
        if (!prepareSend(db, kind, steps, prepared, result)) {
          missed = answers.takeMissed();
          if (missed.isEmpty()) {
            return result;
          }
        }
      }
      if (missed.isEmpty()) {
        result.batchNo = GetDeclrMaxExportNo(db, kind) + 1;
        try {
          const bool marked = steps.markSent
                                  ? steps.markSent(db, prepared, result.batchNo, result.sendDate)
                                  : MarkDeclrCurrentSent(db, kind, prepared.rows, result.batchNo, result.sendDate);
          if (!marked) {
            lock->rollback();
            notSent(QStringLiteral("Текущите данни бяха променени по време на изпращането."));
            result.outcome = SendOutcome::NotSent;
            return result;
          }
          journal.emplace(db, kind, QList<const AgencyFile*>{prepared.file.get()});
          switch (prepared.file->install()) {
          case AgencyWriteResult::Written:
            break;
          case AgencyWriteResult::Stopped:
            lock->rollback();
            journal.reset();
            missed = answers.takeMissed();
            if (missed.isEmpty()) {
              result.outcome = SendOutcome::Stopped;
              return result;
            }
            break;
          default:
            lock->rollback();
            if (!prepared.file->leftOver().isEmpty()) {
              journal->keep();
              notSent(DeclrLeftForLaterMessage({prepared.file->leftOver()}, false));
            } else {
              notSent(QString());
            }
            result.outcome = SendOutcome::NotSent;
            return result;
          }
          if (missed.isEmpty()) {
            lock->commit();
          }
        } catch (const EQorException& e) {
          const bool undone = prepared.file->undo();
          lock.reset();
          if (!undone && journal) {
            journal->keep();
            notSent(e.message() + QLatin1Char('\n') + DeclrLeftForLaterMessage({prepared.file->leftOver()}, false));
          } else {
            notSent(e.message());
          }
          result.outcome = SendOutcome::NotSent;
          return result;
        }
      }
    }
    if (missed.isEmpty()) {
      break;
    }
    lock.reset();
    if (!AskAgencyOverwrite(missed)) {
      result.outcome = SendOutcome::Stopped;
      return result;
    }
  }
  const bool finished = prepared.file->finish();
  if (finished) {
    journal.reset();
  } else {
    journal->keep();
  }
  DeclrCurrentRowsNotifier::instance().notifySent(kind.table);
  if (steps.successNamesFile) {
    MessageDlgQor(AgencyWrittenMessage(prepared.file->path()), mtInformation, mbOK, 0, mrOk);
  } else if (!steps.successMessage.isEmpty()) {
    MessageDlgQor(steps.successMessage, mtInformation, mbOK, 0, mrOk);
  }
  if (!finished) {
    MessageDlgQor(DeclrLeftForLaterMessage({prepared.file->leftOver()}, true), mtWarning, mbOK, 0, mrOk);
  }
  result.outcome = SendOutcome::Sent;
  result.rows = int(prepared.rows);
  if (steps.afterSent) {
    steps.afterSent(result.batchNo, result.sendDate);
  }
  return result;
}

DeclrCurrentRowsNotifier& DeclrCurrentRowsNotifier::instance()
{
  static DeclrCurrentRowsNotifier notifier;
  return notifier;
}

QString DeclrBatchPeriodCaption(int year, int month)
{
  const QString name = month >= 1 && month <= 12 ? FormatDateTime(QStringLiteral("mmmm"), QDate(2000, month, 1))
                                                 : QString::number(month);
  return name + QLatin1Char(',') + QString::number(year);
}

QList<DeclrBatch> LoadDeclrBatches(const QSqlDatabase& db, const DeclrBatchKind& kind)
{
  if (kind.ops && kind.ops->load) {
    return kind.ops->load(db);
  }
  using Internal::DeclrBatchesImpl::q;
  if (DeclrBatchOnHeader(kind)) {
    QSqlQuery header = ExecSql(db, QStringLiteral("select * from %1\nwhere %1 <> 0%2")
                                       .arg(q(kind.headerTable),
                                            kind.headerOrder.isEmpty() ? QString()
                                                                       : QStringLiteral("\norder by ") + kind.headerOrder));
    QList<DeclrBatch> batches;
    while (header.next()) {
      const QSqlRecord r = header.record();
      DeclrBatch b;
      b.exportNo = r.value(kind.headerTable).toInt();
      b.status = r.value(QStringLiteral("Status")).toInt();
      b.caption = kind.headerCaption ? kind.headerCaption(r) : QString::number(b.exportNo);
      batches.append(b);
    }
    return batches;
  }
  QSqlQuery query = ExecSql(db, QStringLiteral("select distinct %2, \"ExportNo\", \"Status\" from %1\n"
                                               "where (\"ExportNo\" is not null) and (\"ExportNo\" <> 0)\n"
                                               "order by %2 desc, \"ExportNo\" desc")
                                    .arg(q(kind.table), q(kind.dateField)));
  QList<DeclrBatch> batches;
  while (query.next()) {
    batches.append({QDate::fromString(query.value(0).toString(), Qt::ISODate), query.value(1).toInt(),
                    query.value(2).toInt()});
  }
  return batches;
}

int ToggleDeclrBatchAccepted(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo, int currentStatus)
{
  if (kind.ops && kind.ops->toggle) {
    return kind.ops->toggle(db, exportNo, currentStatus);
  }
  if (DeclrBatchOnHeader(kind)) {
    QSqlQuery query = ExecSql(db,
                              QStringLiteral("update %1 set \"Status\" = 2 where %1 = ? and %1 <> 0 and \"Status\" = 1")
                                  .arg(QuoteIdent(kind.headerTable)),
                              {exportNo});
    if (currentStatus != 1 || query.numRowsAffected() == 0) {
      throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
    }
    return 2;
  }
  const int status = currentStatus == 2 ? 1 : 2;
  // Only rows still in the state the window shows change (one statement).
  QSqlQuery query = ExecSql(db,
                            QStringLiteral("update %1 set \"Status\" = ? where \"ExportNo\" = ? and \"Status\" = ?")
                                .arg(QuoteIdent(kind.table)),
                            {status, exportNo, currentStatus});
  if (query.numRowsAffected() == 0) {
    throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
  }
  return status;
}

void ReturnDeclrBatchToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo)
{
  const Internal::DeclrBatchesImpl::NotifyCurrentRows notify(kind.table);
  if (kind.ops && kind.ops->returnBatch) {
    kind.ops->returnBatch(db, exportNo);
    return;
  }
  using namespace Internal::DeclrBatchesImpl;
  clearCurrent(kind);
  if (DeclrBatchOnHeader(kind)) {
    // The header becomes the current header with its period and numbers; the
    // rows and the header change together, and only while the batch is sent.
    SqlTransaction transaction(db);
    QSqlQuery header = ExecSql(db,
                               QStringLiteral("update %1 set %1 = 0 where %1 = ? and %1 <> 0 and \"Status\" = 1 "
                                              "and not exists (select 1 from %1 where %1 = 0)")
                                   .arg(q(kind.headerTable)),
                               {exportNo});
    if (header.numRowsAffected() == 0) {
      throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
    }
    ExecSql(db, QStringLiteral("update %1 set \"ExportNo\" = 0 where \"ExportNo\" = ?").arg(q(kind.table)), {exportNo});
    transaction.commit();
    return;
  }
  ExecSql(db,
          QStringLiteral("update %1 set \"Status\" = 0, %2 = null, \"ExportNo\" = %3 "
                         "where \"ExportNo\" = ? and \"Status\" = 1")
              .arg(q(kind.table), q(kind.dateField), currentExportNo(kind)),
          {exportNo});
}

void ReturnDeclrRowsToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, const QList<int>& ids)
{
  const Internal::DeclrBatchesImpl::NotifyCurrentRows notify(kind.table);
  if (kind.ops && kind.ops->returnRows) {
    kind.ops->returnRows(db, ids);
    return;
  }
  using namespace Internal::DeclrBatchesImpl;
  clearCurrent(kind);
  SqlTransaction transaction(db);
  for (int id : ids) {
    if (DeclrBatchOnHeader(kind)) {
      ExecSql(db,
              QStringLiteral("update %1 set \"ExportNo\" = 0 where %2 = ? and \"ExportNo\" in "
                             "(select %3 from %3 where %3 <> 0 and \"Status\" = 1)")
                  .arg(q(kind.table), q(kind.keyField), q(kind.headerTable)),
              {id});
      continue;
    }
    ExecSql(db,
            QStringLiteral("update %1 set \"Status\" = 0, %2 = null, \"ExportNo\" = %3 "
                           "where %4 = ? and \"Status\" = 1")
                .arg(q(kind.table), q(kind.dateField), currentExportNo(kind), q(kind.keyField)),
            {id});
  }
  transaction.commit();
}

void CopyDeclrBatchToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo)
{
  const Internal::DeclrBatchesImpl::NotifyCurrentRows notify(kind.table);
  if (kind.ops && kind.ops->copyBatch) {
    kind.ops->copyBatch(db, exportNo);
    return;
  }
  using namespace Internal::DeclrBatchesImpl;
  clearCurrent(kind);
  SqlTransaction transaction(db);
  copyRows(db, kind, QStringLiteral("\"ExportNo\" = ?"), {exportNo});
  if (DeclrBatchOnHeader(kind)) {
    QStringList cols;
    for (const QString& c : TableColumns(db, kind.headerTable)) {
      if (c.compare(kind.headerTable, Qt::CaseInsensitive) != 0 && c.compare(QLatin1String("Status"), Qt::CaseInsensitive) != 0) {
        cols << q(c);
      }
    }
    const QString list = cols.join(QStringLiteral(", "));
    ExecSql(db,
            QStringLiteral("insert into %1 (%1, \"Status\", %2) select 0, 0, %2 from %1 where %1 = ? and %1 <> 0")
                .arg(q(kind.headerTable), list),
            {exportNo});
  }
  transaction.commit();
  copied();
}

void CopyDeclrRowsToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, const QList<int>& ids)
{
  const Internal::DeclrBatchesImpl::NotifyCurrentRows notify(kind.table);
  if (kind.ops && kind.ops->copyRows) {
    kind.ops->copyRows(db, ids);
    return;
  }
  using namespace Internal::DeclrBatchesImpl;
  clearCurrent(kind);
  SqlTransaction transaction(db);
  for (int id : ids) {
    copyRows(db, kind, q(kind.keyField) + QStringLiteral(" = ?"), {id});
  }
  transaction.commit();
  copied();
}

bool DeleteDeclrBatch(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo)
{
  if (kind.ops && kind.ops->deleteBatch) {
    return kind.ops->deleteBatch(db, exportNo);
  }
  if (LoggedOperator != kServiceOperator) {
    return false;
  }
  if (AskAgencyQuestion(QStringLiteral("Потвърдете операцията!"), mtWarning, mbYes | mbNo, mbNo, mrNo) != mrYes) {
    return false;
  }
  if (DeclrBatchOnHeader(kind)) {
    SqlTransaction transaction(db);
    ExecSql(db, QStringLiteral("delete from %1 where \"ExportNo\" = ?").arg(QuoteIdent(kind.table)), {exportNo});
    QSqlQuery header = ExecSql(db, QStringLiteral("delete from %1 where %1 = ? and %1 <> 0").arg(QuoteIdent(kind.headerTable)),
                               {exportNo});
    if (exportNo == 0 || header.numRowsAffected() == 0) {
      throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
    }
    transaction.commit();
    return true;
  }
  // Sent or accepted rows of the batch only: rows returned to the current data meanwhile stay.
  QSqlQuery query =
      ExecSql(db,
              QStringLiteral("delete from %1 where \"ExportNo\" = ? and \"Status\" in (1, 2)").arg(QuoteIdent(kind.table)),
              {exportNo});
  if (query.numRowsAffected() == 0) {
    throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
  }
  return true;
}

QDate DeclrBatchSendDate(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo)
{
  return QDate::fromString(SqlScalar(db,
                                     QStringLiteral("select min(%2) from %1 where \"ExportNo\" = ?")
                                         .arg(QuoteIdent(kind.table), QuoteIdent(kind.dateField)),
                                     {exportNo})
                               .toString(),
                           Qt::ISODate);
}

QStringList DeclrCopiedColumns(const QSqlDatabase& db, const DeclrBatchKind& kind)
{
  QStringList names;
  for (const QString& n : TableColumns(db, kind.table)) {
    if (n.compare(kind.keyField, Qt::CaseInsensitive) != 0 && n.compare(QLatin1String("Status"), Qt::CaseInsensitive) != 0 &&
        n.compare(kind.dateField, Qt::CaseInsensitive) != 0 &&
        n.compare(QLatin1String("ExportNo"), Qt::CaseInsensitive) != 0) {
      names << n;
    }
  }
  return names;
}
