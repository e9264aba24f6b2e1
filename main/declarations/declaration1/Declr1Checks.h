#pragma once
// The row check of Declaration 1 (up to 2014). CheckDeclr1Row applies every
// rule to the current record of a data set over DravoBasic and appends one
// item per finding: period and person, address (up to 2010), bases, the
// social code, the days of the insurance periods and their order, the
// service code, the sickness, social and gross amounts with their rates, the
// rates the control rows expect (when UseControlTables) and the maximum
// insurable income, health insurance, family members (before 2003), the
// minimum insurable income (from 2003), the correction code and voluntary
// contributions. It judges only: it changes no field, keeps the data set on
// its record and never stops on a value (a text that is not a whole number
// reads as 0 or is a finding of its rule).

#include "DeclrErrorList.h"

#include <QSqlDatabase>
#include <QString>

class DataSet;

// On the company database with the operator's UseControlTables.
void CheckDeclr1Row(const DataSet& row, DeclrErrorList& errors);
void CheckDeclr1Row(const DataSet& row, DeclrErrorList& errors, const QSqlDatabase& db, bool useControlTables);

// False with Message when DayText names a day the month lacks ("31" in a
// month of 30 days, "30" or "31" in a February, "29" in a February of a
// common year); Message is left as it was otherwise. The text is compared as
// written.
bool CheckDayOfMonth(int year, int month, const QString& dayText, QString& message);

// Bad receives the characters of Text outside the place characters (blank,
// '"', '\'', '-', '.', digits, Latin V, Cyrillic І, '№' and А-я), in order
// and with repeats; true when there is none.
bool CheckPlaceChars(const QString& text, QString& bad);
