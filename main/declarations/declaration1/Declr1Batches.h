#pragma once
// The send of the current Declaration 1 (up to 2014) rows on the batch frame
// (DeclrBatches.h): the whole check (on errors the question whose No stops),
// send date, the file "Empl2000.txt" of every current row written by
// WriteDeclr1File into a temporary file, the rows marked with one batch
// number and the date in one statement, the file takes its name, the commit;
// then the protocol when asked, otherwise the message naming the file. A
// stopped, refused, failed or interrupted write marks no row, keeps the old
// file and prints nothing.

#include "DeclrBatches.h"
#include "ProtocolBinding.h"

struct Declr1SendSteps {
  std::function<bool()> checkRows;
  std::function<void()> showErrors;
  std::function<void()> hideErrors;
  std::function<QDate()> sendDate;
  bool printProtocol = false;
  AgencyProgress* progress = nullptr;
};

DeclrSendResult SendDeclr1(const Declr1SendSteps& steps);

// The protocol period (year, first and last month, row count) of a batch.
ProtocolPeriod ComputeDeclr1BatchPeriod(const QSqlDatabase& db, int exportNo);
// The protocol of a batch with the send date of its first row.
bool PrintDeclr1BatchProtocol(const QSqlDatabase& db, int exportNo);
