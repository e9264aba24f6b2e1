#pragma once
// The checks of the current income certificate: the rules of the period
// header, of each person and of each of the person's income rows, and the
// identifiers that occur twice in a period. Widget-free: the current-data
// form runs them from its check commands and before a send.
//
// A finding is a DeclrErrorItem: id the person's ID (0 for a header field),
// subId the income row's ID (0 unless the field is an income field), the
// field name, the location ("Заглавни данни", "Основни данни" or the caption
// of the income page), the field's label and the message.
//
// Amounts: a null amount counts as 0; a value exceeds a limit when value
// minus limit is greater than 0.009; computed limits are rounded to 2
// decimals (RoundToDigits) and written "0.00" with ".".

#include "DeclrErrorList.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QVariantMap>

using Spr73_6Values = QVariantMap; // field name -> value of one row

// The rules of the period header (rows "SELECT * FROM Spr73_6_Period").
void CheckSpr73_6Header(const Spr73_6Values& period, DeclrErrorList& errors);

// The rules of one person and its income rows. Duplicate: the person's
// identifier occurs more than once in its period. SubmitterEik: the period's
// InsurerEIK.
void CheckSpr73_6Person(const Spr73_6Values& person, const QList<Spr73_6Values>& incomes, bool duplicate,
                        const QString& submitterEik, DeclrErrorList& errors);

// Whether a name holds a character other than a Cyrillic letter (Windows-1251
// code 192 and above), a space, a hyphen or an en dash.
bool Spr73_6NameHasBadLetters(const QString& name);

// Reads a period's rows from the company database for the checks.
class Spr73_6CheckSource {
public:
  Spr73_6CheckSource(const QSqlDatabase& db, int periodId);
  int periodId() const { return periodId_; }
  // The period row; empty when missing.
  Spr73_6Values period() const;
  // The period's InsurerEIK.
  QString submitterEik() const;
  // The identifiers found more than once among the period's persons
  // (the duplicate query; the period bound as a parameter).
  QSet<QString> duplicateIdents() const;
  // The IDs of the period's persons in ID order.
  QList<int> personIds() const;
  Spr73_6Values person(int personId) const;
  // The person's income rows in ID order.
  QList<Spr73_6Values> incomes(int personId) const;

  void checkHeader(DeclrErrorList& errors) const;
  // The person's rules with the duplicates and submitter read before.
  void checkPerson(int personId, const QSet<QString>& duplicates, const QString& submitterEik,
                   DeclrErrorList& errors) const;

private:
  QSqlDatabase db_;
  int periodId_;
};
