#pragma once
// The periods of the income certificate on the company database: the header
// of a period, marking the current period sent (and opening the next one),
// deleting, copying and returning persons with their income rows. Every
// operation that changes more than one row runs in one transaction.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

struct Spr73_6Header {
  QString insurerEik;
  QString insurerName;
  QString insurerPhone;
  QString insurerEMail;
  QString reprName;
  QString reprIdent;
  QVariant taxYear; // null when not set
  bool termination = false; // FlagTermination = 1
};

// False when the period row does not exist.
bool LoadSpr73_6Header(int periodId, Spr73_6Header& header);
// Writes the header into the period row; false when the row does not exist.
bool SaveSpr73_6Header(int periodId, const Spr73_6Header& header);

// The period's Status (0 when it does not exist).
int Spr73_6PeriodStatus(int periodId);

// Marks the current period sent (Status 2, ExportDate) and opens the new
// current period (GetCurrentSpr73_6Period with creation), in one transaction;
// the new period's ID. A period that is no longer current is refused
// (EQorException) and nothing changes.
int MarkSpr73_6PeriodSent(int periodId, const QDate& sendDate);

// Deletes the persons with their income rows in one transaction.
void DeleteSpr73_6Persons(const QList<int>& personIds);

// Copies the persons (every field but ID) with their income rows into the
// target period, in one transaction and in the order given; the new IDs.
QList<int> CopySpr73_6Persons(const QList<int>& personIds, int targetPeriod);

// Moves the persons (their income rows follow) into the target period.
void MoveSpr73_6Persons(const QList<int>& personIds, int targetPeriod);

// The persons of a period in ID order.
QList<int> Spr73_6PersonIds(int periodId);

// "12,5,9": the marked IDs in the order of marking; with none marked the
// current one alone (empty when there is none).
QString Spr73_6IdList(const QList<int>& markedIds, int currentId);
