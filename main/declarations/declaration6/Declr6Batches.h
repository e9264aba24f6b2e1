#pragma once
// The send of the current Declaration 6 rows on the batch frame
// (DeclrBatches.h). The current rows are grouped by year, month, payment
// date, payment kind and change flag; only the first four groups go into
// one declaration:
//   more than four groups: "Групираните данни за изпращане съдържат повече
//   от 4-ри записа.Ще бъдат изпратени първите 4-ри. Желаете ли да
//   продължите операцията?" (No ends the send);
//   a negative sum in one of the first four groups: "Открити са отрицателни
//   стойности. Процесът ще бъде прекъснат!" once per such group, and the
//   send ends with nothing written;
// then the send date, the file "NRA62007.TXT", and the rows of the written
// groups marked, each group by a null-safe match on its exact keys (an empty
// payment date, kind or change flag is a key of its own group), all groups
// in the one transaction of the send; then, when asked, the protocol and
// the sheets (PrintDeclr6ProtocolAndForm).

#include "DeclrBatches.h"
#include "Declr6Writer.h"

struct Declr6SendSteps {
  std::function<QDate()> sendDate;
  bool printProtocol = false;
  bool printForm = false;
};

DeclrSendResult SendDeclr6(const Declr6SendSteps& steps);

// Marks the current rows of each group with the batch, Status 1 and the
// date; false when a group no longer matches any current row.
bool MarkDeclr6GroupsSent(const QSqlDatabase& db, const QList<Declr6Group>& groups, int batchNo, const QDate& date);
