#pragma once
// The handover protocol that goes with a submission: its eight lines and the
// call of PrintProtocol of the protocol library Meridel ("Meridel.dll"),
// loaded for the call and freed after it when this call loaded it.
//
// Meridel's exports are declared in its one export header.

#include "MeridelExports.h"

#include <QDate>
#include <QString>
#include <QStringList>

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

// Calls Meridel's PrintProtocol with the lines. A missing library or
// procedure is reported in a message naming it and nothing is printed;
// false then.
bool CallPrintProtocol(const QStringList& lines);
