#pragma once
// The handover protocol that goes with a submission: its eight lines and the
// call of PrintProtocol of the protocol library Meridel ("Meridel.dll"),
// loaded for the call and freed after it when this call loaded it.
//
// Meridel's exports are declared in its one export header.
//
// BoundProcedure is the one way the main program binds a procedure of a
// library loaded by name for a use (Meridel, Brasko, Quillon): the library by
// its absolute path in the library folder, reused when it is loaded already
// (and then left loaded), otherwise loaded for the use and freed when the
// object goes. A missing library or procedure is reported with the message
// naming it.

#include "MeridelExports.h"

#include <QDate>
#include <QLibrary>
#include <QString>
#include <QStringList>

class BoundProcedure {
public:
  enum class Status { Bound, LibraryMissing, ProcedureMissing };
  BoundProcedure(const QString& library, const char* procedure);
  ~BoundProcedure();
  BoundProcedure(const BoundProcedure&) = delete;
  BoundProcedure& operator=(const BoundProcedure&) = delete;

  Status status() const { return status_; }
  bool bound() const { return status_ == Status::Bound; }
  template <typename F>
  F* get() const
  {
    return reinterpret_cast<F*>(address_);
  }
  // "Не е открит модулът "<library>"!" or "Не е открита функцията
  // "<procedure>" в модулът "<library>"!"; empty when bound.
  QString failureMessage() const;
  // Shows the failure in an error box (OK); LibraryMissingText replaces the
  // message of a missing library when given. Nothing when bound.
  void reportFailure(const QString& libraryMissingText = QString()) const;

private:
  QString library_;
  QString procedure_;
  QLibrary lib_;
  void* address_ = nullptr;
  bool loadedHere_ = false;
  Status status_ = Status::LibraryMissing;
};

// The period of the rows a protocol is for: year of the earliest period, its
// month and the latest period's month as two digits, and the row count.
struct ProtocolPeriod {
  QString year;
  QString firstMonth;
  QString lastMonth;
  int count = 0;
};

// Line 0 the company data folder, 1 year, 2 first month, 3 last month, 4 to
// 6 the Declaration 1, 3 and 6 counts (empty when not for that kind), 7 the
// send date as dd.mm.yyyy.
QStringList MakeProtocolLines(const ProtocolPeriod& period, const QString& declr1Count, const QString& declr3Count,
                              const QString& declr6Count, const QDate& sendDate);

// The company data folder of the open company (ProgramFolder/CompanySubfolder).
QString CompanyDataFolder();

// Calls Meridel's PrintProtocolAndDeclr6 with the protocol lines and the
// declaration 6 sheet lines (either may be null: that part is not printed).
// A missing library or procedure is named in a message, nothing is printed;
// false then.
bool CallPrintProtocolAndDeclr6(const QStringList* protocol, const QStringList* sheet);

// The protocol lines of one Declaration 3 batch: its folder, the year and
// months of its earliest and latest periods, the row count as the Declaration
// 3 count and its earliest send date.
QStringList MakeDeclr3ProtocolLines(int exportNo);
// The protocol lines of one Declaration 6 batch: one annual group (month 13)
// gives two blanks for both months; "1" as the Declaration 6 count; the send
// date of the batch.
QStringList MakeDeclr6ProtocolLines(int exportNo);
// The declaration 6 sheet lines of a batch: the employer line, then one line
// per payment group of the batch (all of them).
QStringList MakeDeclr6SheetLines(int exportNo);

// The protocol (when Protocol) and the sheets (when Form) of a Declaration 6
// batch through PrintProtocolAndDeclr6; false when Meridel is missing.
bool PrintDeclr6ProtocolAndForm(int exportNo, bool protocol, bool form);
// The protocol of a Declaration 3 batch through PrintProtocol.
bool PrintDeclr3Protocol(int exportNo);

// Calls Meridel's PrintProtocol with the lines. A missing library or
// procedure is reported in a message naming it and nothing is printed;
// false then.
bool CallPrintProtocol(const QStringList& lines);
