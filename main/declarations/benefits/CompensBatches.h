#pragma once
// The send of the current benefit rows and the operations on their sent
// batches. A batch is a row of CompensExp (number, month and year of the
// send date, Status 1 sent or 2 accepted) and the Compens rows whose
// ExportNo is its number; a current row has ExportNo 0. The row numbered 0
// of CompensExp is the leftover of a batch returned to the current data; the
// next send or return removes it.
//
// Send (SendCompens): check (errors asked about, No focused) -> more than 50
// rows of send type 1 or of type 2: "В таблицата има повече от 50 записа.
// Желаете ли да изпратите първите 50?" -> the header dialog -> the export
// folder (asked for only when rows of type 1 or 2 are sent) -> the
// overwrite question of the benefit files -> the appendix 15 records of
// every row to be written (a missing Brasko, or a row it refuses, stops the
// send before any file) -> per send type 1 and 2 present, the first 50 of
// its rows: both files complete before the company database's write lock
// (written again under it when another copy changed the data meanwhile),
// then under the lock they take their names and the batch is registered in
// one transaction (a failure puts the old files back and registers nothing;
// a send killed there is put right by RecoverInterruptedSends) -> the cover
// letter when asked -> type 3: the applications through Quillon, whose list
// reports nothing back, so the batch is registered when it closes. Each
// send type becomes its own batch, in the order 1, 2, 3. A type that ends
// the send after an earlier one went (a No, a failure) leaves that batch
// sent, and the send says so: the batches and files that went, the send
// types that did not, and the old files of those types still in the folder.
// The files the folder would not let go (a hidden old copy, a file given up)
// stay in the send's journal, which the next opening or send finishes.

#include "BenefitHead.h"
#include "DeclrBatches.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

class DataSet;
class SqlDataSet;

// The batch operations of the benefit kind (Compens::Record().batch uses them).
const DeclrBatchOps& CompensBatchOps();

// The 24 counters of a batch (position 2j, 2j+1, 12+2j, 13+2j for the kind
// slot j of KindDoc 0, 1, 2, 3, 6, 7), counted over every row from the first.
QStringList CountCompensBatch(DataSet& batch, int sendType);
// The print line of the current row of Row.
QString CompensPrintLine(const DataSet& row);
QStringList BuildCompensPrintLines(DataSet& batch);

// Opens Batch (closed, no fields) on the first 50 current rows of a send
// type, in key order.
void OpenCompensCurrentBatch(SqlDataSet& batch, int sendType);
// Opens Batch on the first 50 rows of a sent batch, in key order.
void OpenCompensSentBatch(SqlDataSet& batch, int exportNo);

// Whether the current rows of send type 1 or of type 2 are more than 50.
bool CompensHasMoreThan50(const QSqlDatabase& db);

// Inside the caller's transaction: removes the leftover row 0, adds batch
// max + 1 (month and year of SendDate, Status 1) and stamps its number on
// the rows Ids, which must all still be current (else EQorException).
int RegisterCompensBatch(const QSqlDatabase& db, const QList<int>& ids, const QDate& sendDate);

struct CompensSendSteps {
  std::function<bool()> checkRows;  // true when nothing was found
  std::function<void()> showErrors;
  std::function<void()> hideErrors;
  // The header dialog over the values loaded from the employer and today's
  // date; false when it was not closed with "Изпращане".
  std::function<bool(CompensHeadData&)> header;
  bool coverLetter = false;
  AgencyProgress* progress = nullptr;
};

struct CompensSendResult {
  SendOutcome outcome = SendOutcome::Stopped;
  QList<int> batches;
};

CompensSendResult SendCompens(const CompensSendSteps& steps);

// "Изпращане на данни" of a sent batch: its files or applications again,
// with the header loaded from the employer; the batch does not change.
AgencyWriteResult WriteCompensBatchAgain(int exportNo, AgencyProgress* progress = nullptr);
// The cover letter of a sent batch with the send date given (its first 50
// rows; the batch's send type).
void PrintCompensBatchLetter(int exportNo, const QDate& date);

// The send type of a sent batch (0 when it has no rows).
int CompensBatchSendType(const QSqlDatabase& db, int exportNo);
