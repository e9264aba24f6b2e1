#pragma once
// Clearing the current data of a declaration kind before an import or before
// rows of a sent batch are copied or returned to the current data, and the
// current period of the income certificate.
//
// Each clearing function counts the kind's current rows; when there are any
// it asks its question (warning box, Yes and No; No in quiet processing) and
// on Yes deletes them with one statement. It returns whether rows were
// deleted. The two Intrastat functions delete the current header row (key 0)
// together with the rows, on Yes, in one transaction (No keeps both), and
// also when there are no current rows.

// Declr1_2015 rows with Status 0: "Да се изтрият ли наличните текущи данни за
// Декларация 1 - 2015?".
bool ClearCurrentDeclr12015();
// The others ask "Да се изтрият ли текущите данни?".
bool ClearCurrentDeclr1();   // DravoBasic, Status 0
bool ClearCurrentDeclr6();   // Declr6, Status 0
bool ClearCurrentRegDog();   // RegDog, Status 0
bool ClearCurrentDeclr3();   // Declr3, Status 0
bool ClearCurrentIntraStatR(); // IntraStatR, ExportNo 0; header IntraStatRExp 0
bool ClearCurrentIntraStatS(); // IntraStatS, ExportNo 0; header IntraStatSExp 0
bool ClearCurrentCompens();  // Compens, ExportNo 0

// The ID of the first Spr73_6_Period row with Status 1. Without one: with
// Create a period row is appended (Status 1, TaxYear the current year minus
// 1, InsurerEIK, InsurerName, ReprName and ReprIdent from the first Employer
// row's Bulstat, Upravitel, PredstName and PredstEGN) and its ID returned,
// else 0.
int GetCurrentSpr73_6Period(bool create);
// The persons and incomes of the current period (none is created): when it
// has persons, "Да се изтрият ли наличните текущи данни за справка по чл.73,
// ал.6 от ЗДДФЛ?" and on Yes DeleteSpr73_6PeriodData(ID, false).
bool ClearCurrentSpr73_6();
// The question of ClearCurrentSpr73_6 alone: true on Yes (the current period
// has persons and the user agreed to their deletion); nothing is deleted.
bool AskClearCurrentSpr73_6();
// Deletes the incomes of the period's persons, its persons and, with
// WithPeriod, the period row itself (in one transaction).
void DeleteSpr73_6PeriodData(int periodId, bool withPeriod);
// The same for the period's persons whose ID is at most UpToId only (those
// that were there before a load added its own).
void DeleteSpr73_6Persons(int periodId, int upToId, bool withPeriod);
