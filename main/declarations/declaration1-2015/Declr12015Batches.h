#pragma once
// The send of the current Declaration 1 - 2015 rows and the operations on
// the sent batches, on the company database. The forms only wire these.
//
// Send (SendDeclr12015, the frame's SendDeclrBatch): check -> on errors ask "Открити са грешки! Желаете
// ли да продължите операцията?" (No focused; No stops) -> send date -> the
// company database's write lock ("begin immediate"; another copy sending the
// same company makes this one wait, then stop with "Данните не са
// изпратени!") -> batch number = largest ExportNo + 1 -> no current rows:
// "Няма текущи данни за изпращане!", nothing written -> the file of the
// current rows into a temporary file (a text with the field quote or a line
// break stops the send with that row's message) -> mark the current rows
// with one statement that re-checks their status; a count that differs from
// the file's rows rolls back -> the file takes the agency's name -> commit ->
// only then "Операцията завърши успешно!" and the protocol. Any failure
// after the write rolls back, puts the old file back (or removes the new one)
// and says "Данните не са изпратени!". A stopped, failed or interrupted write
// changes no row and prints nothing.

#include "DeclrBatches.h"
#include "ProtocolBinding.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

#include <functional>

// The kind-parameterised frame (DeclrBatches.h) over Declr1_2015: ID is the
// row key, ExportDate the send date, a current row has ExportNo 0.

// "select max(ExportNo)"; 0 when there is none.
int GetDeclr12015MaxExportNo(const QSqlDatabase& db);

// The protocol period over the current rows (Status 0) or over a batch.
ProtocolPeriod ComputeDeclr12015CurrentPeriod(const QSqlDatabase& db);
ProtocolPeriod ComputeDeclr12015BatchPeriod(const QSqlDatabase& db, int exportNo);

struct Declr12015SendSteps {
  std::function<bool()> checkRows;  // the whole check; true when nothing was found
  std::function<void()> showErrors; // the user declined to go on with errors
  std::function<void()> hideErrors; // before the send goes on
  std::function<QDate()> sendDate;  // the send date dialog
  bool printProtocol = false;
  AgencyProgress* progress = nullptr; // null: the progress window
};

using Declr12015SendResult = DeclrSendResult;

Declr12015SendResult SendDeclr12015(const Declr12015SendSteps& steps);

// A batch of the sent-data tree.
using Declr12015Batch = DeclrBatch;
// The distinct (ExportDate, ExportNo, Status) of the sent rows, newest first.
QList<Declr12015Batch> LoadDeclr12015Batches(const QSqlDatabase& db);

// The refusal of a batch command whose batch changed since the window read it.
inline constexpr const char* kDeclr12015BatchChanged = kDeclrBatchChanged;

// Marks a sent batch accepted, or an accepted batch sent again; returns the
// new status. Only rows still in CurrentStatus change, in one statement; a
// batch with none of them left raises kDeclr12015BatchChanged.
int ToggleDeclr12015BatchAccepted(const QSqlDatabase& db, int exportNo, int currentStatus);
// Offers to clear the current rows, then returns the sent (Status 1) rows of
// the batch, or of the given rows, to the current data. Accepted rows stay.
void ReturnDeclr12015BatchToCurrent(const QSqlDatabase& db, int exportNo);
void ReturnDeclr12015RowsToCurrent(const QSqlDatabase& db, const QList<int>& ids);
// Offers to clear the current rows, then appends a current copy of every row
// of the batch (or of the given rows) and shows "Данните са копирани!".
void CopyDeclr12015BatchToCurrent(const QSqlDatabase& db, int exportNo);
void CopyDeclr12015RowsToCurrent(const QSqlDatabase& db, const QList<int>& ids);
// The service operator only: asks "Потвърдете операцията!" and deletes the
// batch's sent or accepted rows (rows returned meanwhile stay); true when
// deleted; a batch with no such rows left raises kDeclr12015BatchChanged.
bool DeleteDeclr12015Batch(const QSqlDatabase& db, int exportNo);
// Writes the batch's file again; statuses and dates stay.
AgencyWriteResult WriteDeclr12015BatchAgain(int exportNo, AgencyProgress* progress = nullptr);
// The protocol of a batch with its send date; false when Meridel is missing.
bool PrintDeclr12015BatchProtocol(const QSqlDatabase& db, int exportNo);
