#pragma once
// The batch frame of the declaration kinds whose batch lives on its rows
// (Status 1 sent, 2 accepted; ExportNo the batch number; a send date column):
// the send of the current rows and the operations on the sent batches, on the
// company database, for one kind described by DeclrBatchKind (table, row key,
// date column, the ExportNo of a current row: 0 or null). The forms and the
// kinds' own send functions only wire these.
//
// Send (SendDeclrBatch): check -> on errors ask "Открити са грешки! Желаете
// ли да продължите операцията?" (No focused; No stops) -> the kind's own
// questions (confirm) -> send date -> the kind's file into a temporary file
// from the current rows, before any lock, so that other copies store their
// rows meanwhile -> the company database's write lock ("begin immediate";
// another copy sending the same company makes this one wait, then stop with
// "Данните не са изпратени!") -> an earlier send killed between its file and
// its marking is put right (DeclrSendJournal) -> when another copy changed
// the data since the file was written, the file is written again under the
// lock -> batch number = largest ExportNo + 1 -> nothing to send: "Няма
// текущи данни за изпращане!", nothing written -> mark the rows (the kind's
// marking, by default one statement over the current rows whose count must
// be the file's) -> the journal -> the file takes the agency's name ->
// commit -> only then the success message and the kind's printing. Any
// failure after the write rolls back, puts the old file back (or removes the
// new one) and says "Данните не са изпратени!". A stopped, failed or
// interrupted write changes no row and prints nothing.

#include "AgencyFileWriter.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

struct DeclrBatch;
struct DeclrBatchOps;
class ImmediateTransaction;

struct DeclrBatchKind {
  QString table;             // "Declr3"
  QString keyField;          // the row key: "Declr3"
  QString dateField;         // the send date: "DateIzp"
  bool currentExportNoNull = true; // a current row's ExportNo: null (true) or 0 (false)
  // Offers to clear the current rows before a return or a copy (may be empty).
  std::function<bool()> clearCurrent;
  // The column whose value 0 marks a current row in the current-data form.
  QString currentField = QStringLiteral("Status");
  // A kind whose batches live in a table of their own: its batch operations
  // (null: the batch lives on the rows, the functions below do the work).
  const DeclrBatchOps* ops = nullptr;
  // A batch kept on a header row instead of its rows: the header table, whose
  // key is named like it (0 the current header, from 1 the batches) and
  // whose Status is 1 sent, 2 accepted (0 on a current header). Its rows
  // carry neither Status nor a date: a current row has ExportNo 0. Empty:
  // the batch lives on its rows.
  QString headerTable{};
  QString headerOrder{}; // the order of the sent batches ("Godina desc, ...")
  // The tree caption of a header row (the row as read from the header table).
  std::function<QString(const QSqlRecord&)> headerCaption{};
};

// Whether the kind keeps its batches on header rows.
inline bool DeclrBatchOnHeader(const DeclrBatchKind& kind) { return !kind.headerTable.isEmpty(); }
// The column that tells a current row (value 0): Status, or ExportNo of a
// kind whose batches live on header rows.
QString DeclrCurrentField(const DeclrBatchKind& kind);

// The kind of Declaration 1 - 2015 (ID, ExportDate, current ExportNo 0).
const DeclrBatchKind& Declr12015BatchKind();

// The condition of the kind's current rows, the one the current-data form
// shows and the send takes: "Status" = 0 and an ExportNo of 0 or null;
// "ExportNo" = 0 for a kind with header rows, the current field = 0 for a
// kind whose rows carry no Status.
QString DeclrCurrentCondition(const DeclrBatchKind& kind);

// "select max(ExportNo)" (the largest header number of a kind with header
// rows); 0 when there is none.
int GetDeclrMaxExportNo(const QSqlDatabase& db, const DeclrBatchKind& kind);

// The file of a send (AgencyFileWriter.h): Rows is what the marking must match.
using DeclrPreparedFile = AgencyPreparedFile;

// Empty: nothing to send; Refused: a value the file cannot carry; NotSent:
// the lock, the marking, the final rename or the commit failed.
enum class SendOutcome { Sent, Declined, Stopped, Failed, Interrupted, Empty, Refused, NotSent };

// The outcome of a send whose file ended as the writer says: Written is
// Sent, Stopped, Failed, Interrupted and Refused are themselves.
SendOutcome SendOutcomeOf(AgencyWriteResult written);

struct DeclrSendSteps {
  std::function<bool()> checkRows;  // the whole check; true when nothing was found (empty: none)
  std::function<void()> showErrors; // the user declined to go on with errors
  std::function<void()> hideErrors; // before the send goes on
  std::function<bool()> confirm;    // the kind's own questions before the date; false ends the send
  std::function<QDate()> sendDate;  // the send date dialog
  // How many units (rows or groups) wait to be sent; empty: the current rows.
  std::function<int(const QSqlDatabase&)> countPending;
  // The kind's file of the current data (under the lock); Pending is what
  // countPending (or the count of the current rows) gave just before.
  std::function<DeclrPreparedFile(const QSqlDatabase&, AgencyProgress*, int pending)> prepareFile;
  // Marks the written rows with the batch; false when the rows changed
  // meanwhile. Empty: every current row, whose count must be the file's rows.
  std::function<bool(const QSqlDatabase&, const DeclrPreparedFile&, int batchNo, const QDate&)> markSent;
  // Nothing to send is told before the kind's questions (its dialogs).
  bool emptyBeforeConfirm = false;
  // Shown after the commit; empty: no message. NameFile: the message naming
  // the file written (AgencyWrittenMessage) instead.
  QString successMessage;
  bool successNamesFile = false;
  // After a complete send (printing), when the current-data windows no
  // longer show the sent rows; the batch number and send date.
  std::function<void(int batchNo, const QDate& sendDate)> afterSent;
  AgencyProgress* progress = nullptr; // null: the progress window
};

struct DeclrSendResult {
  SendOutcome outcome = SendOutcome::Stopped;
  int batchNo = 0;
  QDate sendDate;
  int rows = 0;
};

// The company database's write lock for one send (the numbering, the file's
// final name and the marking happen under it); null, after the message that
// the data are not sent because another copy of the program is sending, when
// the lock cannot be had.
std::unique_ptr<ImmediateTransaction> DeclrSendLock(const QSqlDatabase& db);

// The journal a send keeps in the company's folder while its files take the
// agency's names and until its marking is committed (the company's write lock
// held; Files are written and not yet installed): the kind, each file's path
// with the identities of the file that had the name before and of the new
// file, and a token that the send's own transaction writes into the
// company database, so that a killed send's commit is told apart from any
// other send's. Made inside the send's transaction (the token is part of
// it); removed when it goes out of scope; a killed send's is read by
// RecoverInterruptedSends. Raises EQorException when it cannot be written.
class DeclrSendJournal {
public:
  // GivenUp: files the user gave up that go once the send committed.
  DeclrSendJournal(const QSqlDatabase& db, const DeclrBatchKind& kind, const QList<const AgencyFile*>& files,
                   const QStringList& givenUp = {});
  ~DeclrSendJournal();
  // The send could not put its files in order (the folder refused a rename
  // or a removal): the journal stays for the next opening of the company or
  // the next send, which finish it once the folder lets them and say so.
  void keep();
  DeclrSendJournal(const DeclrSendJournal&) = delete;
  DeclrSendJournal& operator=(const DeclrSendJournal&) = delete;

private:
  QString name_;
};

// What a send tells when the folder let it not finish (DeclrSendJournal::keep):
// the files Left, which the next opening or send puts back (Sent false) or
// removes (the send went).
QString DeclrLeftForLaterMessage(const QStringList& left, bool sent);

// What a send tells the other copies while it holds the company's data
// (TDatabaseWorkNote): the kind's table, the operator and the computer.
QString DeclrSendWork(const DeclrBatchKind& kind);
// Changes with every commit of another connection to the company database: a
// send's file written before the lock is written again under it when this
// changed meanwhile.
QVariant DeclrDataVersion(const QSqlDatabase& db);

// Puts right the sends of the company that were killed between their file
// taking the agency's name and the commit of their marking (their journals
// in the company's folder, of processes of this computer that have ended):
// the file that had the name gets it back and the new file goes, or, when
// the send's token shows its marking committed, the send is finished. A
// journal is trusted only as this user's regular file, and acted on only when
// every file it names is one of its kind's agency files (in the folder the
// send wrote into) and is still the very file the send left; the hidden
// copy is only the file that had the name. Runs under the company's write
// lock: SendDeclrBatch runs it before it numbers a batch.
void RecoverInterruptedSends(const QSqlDatabase& db);
// The same at the opening of the company, under its write lock; left to the
// next send when another copy holds the company's data.
void RecoverInterruptedSendsOfCompany();

// The error step of a send: checkRows (none: no errors) found errors and the
// user declines to go on - showErrors runs and the answer is false; else the
// error list is hidden (hideErrors) and the send goes on.
bool DeclrSendPastErrors(const std::function<bool()>& checkRows, const std::function<void()>& showErrors,
                         const std::function<void()>& hideErrors);

DeclrSendResult SendDeclrBatch(const DeclrBatchKind& kind, const DeclrSendSteps& steps);

// The default marking: every current row of the kind gets the batch number,
// Status 1 and the date in one statement; true when the count is Expected.
bool MarkDeclrCurrentSent(const QSqlDatabase& db, const DeclrBatchKind& kind, qsizetype expected, int batchNo,
                          const QDate& date);

// The question whose safe answer is No: No is the default (focused) button;
// No in quiet processing.
int AskNoDefault(const QString& message, int dlgType, int buttons);

// A batch of the sent-data tree.
struct DeclrBatch {
  QDate exportDate;
  int exportNo = 0;
  int status = 1; // 1 sent, 2 accepted
  QString caption{}; // the node's text; empty: the send date
};

// The batch operations of a kind whose batches live in a table of their own
// (each as the function of the frame it replaces, below).
struct DeclrBatchOps {
  std::function<QList<DeclrBatch>(const QSqlDatabase&)> load;
  std::function<int(const QSqlDatabase&, int exportNo, int currentStatus)> toggle;
  std::function<void(const QSqlDatabase&, int exportNo)> returnBatch;
  std::function<void(const QSqlDatabase&, const QList<int>& ids)> returnRows;
  std::function<void(const QSqlDatabase&, int exportNo)> copyBatch;
  std::function<void(const QSqlDatabase&, const QList<int>& ids)> copyRows;
  std::function<bool(const QSqlDatabase&, int exportNo)> deleteBatch;
};
// The period of a batch as its node names it: the long month name the
// program's formatter gives ("Декември"), ",", the year; a month outside
// 1 to 12 as its number.
QString DeclrBatchPeriodCaption(int year, int month);

// The distinct (date, ExportNo, Status) of the sent rows, newest first; for
// a kind with header rows its header rows other than 0 in the kind's order.
QList<DeclrBatch> LoadDeclrBatches(const QSqlDatabase& db, const DeclrBatchKind& kind);

// The refusal of a batch command whose batch changed since the window read it.
inline constexpr char kDeclrBatchChanged[] =
    "Пакетът е променен междувременно (маркиран, върнат или изтрит). Обновете списъка.";

// Marks a sent batch accepted, or an accepted batch sent again; returns the
// new status. Only rows still in CurrentStatus change, in one statement; a
// batch with none of them left raises kDeclrBatchChanged. A header row goes
// from sent to accepted only (no way back).
int ToggleDeclrBatchAccepted(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo, int currentStatus);
// Offers to clear the current rows, then returns the sent (Status 1) rows of
// the batch, or of the given rows, to the current data. Accepted rows stay.
// A kind with header rows: the rows of a sent header return and the header
// becomes the current header 0 (one transaction); returned single rows leave
// their header.
// Either way the open current-data windows hear of it (DeclrCurrentRowsNotifier).
void ReturnDeclrBatchToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo);
void ReturnDeclrRowsToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, const QList<int>& ids);
// Tells the open current-data windows that the current rows of a table
// changed outside them (a batch or rows returned or copied back from the sent
// data), so that they read their rows again.
class DeclrCurrentRowsNotifier : public QObject {
  Q_OBJECT
public:
  static DeclrCurrentRowsNotifier& instance();
  void notify(const QString& table) { emit changed(table); }
  // The current rows of a table were just marked sent: its windows read
  // their rows at once, so that whatever the send shows or prints next is
  // over a grid without them.
  void notifySent(const QString& table) { emit sent(table); }

signals:
  void changed(const QString& table);
  void sent(const QString& table);
};

// Offers to clear the current rows, then appends a current copy of every row
// of the batch (or of the given rows), every column by name except the key,
// Status, the date and ExportNo, and shows "Данните са копирани!". A whole
// batch of a kind with header rows also gets a current header 0 with the
// header's values and Status 0.
void CopyDeclrBatchToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo);
void CopyDeclrRowsToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, const QList<int>& ids);
// The service operator only: asks "Потвърдете операцията!" and deletes the
// batch's sent or accepted rows (rows returned meanwhile stay); true when
// deleted; a batch with no such rows left raises kDeclrBatchChanged. A kind
// with header rows deletes the batch's rows and its header.
bool DeleteDeclrBatch(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo);
// The earliest send date of a batch (invalid when it has no rows).
QDate DeclrBatchSendDate(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo);
// The columns a copy takes: every column of the table but the key, Status,
// the date and ExportNo, in table order.
QStringList DeclrCopiedColumns(const QSqlDatabase& db, const DeclrBatchKind& kind);
