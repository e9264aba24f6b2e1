#pragma once
// The look-ups of the Declaration 1 (up to 2014) check in the company's
// reference tables: the control rows (IDKontrl: expected rates and the
// maximum insurable income per year, birth group and insurance codes) and the
// minimum insurable income (MinOsigDoh per period, economic activity and
// profession group). They read and change nothing.

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

class DataSet;

// "59" or "60" by the first four digits of an EGN (EConvertError when they
// are not digits): born in the 1800s "59", from 2000 "60", else "60" from
// 1960 on.
QString BirthGroupOfEGN(const QString& egn);

// The expected values of a rate field: (field, "Стойността на полето трябва
// да е 26.30 или 29.30") in the order the fields first differed.
using Declr1ControlEntries = QList<QPair<QString, QString>>;

// Compares the row with the control rows of its year, birth group and social
// code (and before 2003 its health code), in table order: each fitting row's
// rates that differ from a non-zero rate of the row add their value to the
// field's entry; a rate that agrees (or a zero rate of the row) drops it; a
// fitting row that leaves no entry ends the search. True when a row fitted;
// MaxIncome is the Mod of the last one (0 when none fitted).
bool CompareWithControlRows(const QSqlDatabase& db, const DataSet& row, Declr1ControlEntries& entries,
                            double& maxIncome);

// The minimum insurable income: P<ProfGroup> of MinOsigDoh for the period
// that holds Date and the activity EcAct, scaled by Digit5 / Digit4 and by
// WorkedDays / WorkingDays (each rounded to the cent, halves away from zero).
// 0 unless ProfGroup is a digit 1-9, EcAct is a whole number, Digit4 and
// WorkingDays are above 0 (then no query runs).
// Found (when given) tells why the result is 0 when no amount was read: the
// amount was not asked for (the arguments above), no period of PeriodMOD
// holds Date, or MinOsigDoh has no row of the activity in that period (the
// program ships no official table: the user fills it).
enum class MinIncomeFound { Found, NotAsked, NoPeriod, NoRow };
double GetMinInsurableIncome(const QSqlDatabase& db, const QString& ecAct, QChar profGroup, int digit4, int digit5,
                             int workedDays, int workingDays, const QDate& date, MinIncomeFound* found = nullptr);

// Whether MinOsigDoh has a row of the activity in the period that holds Date.
bool MinOsigDohHasActivity(const QSqlDatabase& db, int ecActNo, const QDate& date);
