#pragma once
// The tables of the current-data form of the income certificate: a person or
// an income row is written only while its period is current (Status 1) in
// the database, so a window left open on a period that was sent meanwhile
// changes nothing; such a write is refused with kDeclrRowNotCurrent and
// onNotCurrent runs (the form opens the current period again). Deleting a
// person deletes its income rows with it in one transaction.

#include "SqlDataSet.h"

#include <functional>

class TSpr73_6PersonTable : public SqlTableDataSet {
public:
  explicit TSpr73_6PersonTable(const QSqlDatabase& connection);
  std::function<void()> onNotCurrent;

protected:
  void writeInsert() override;
  void writeUpdate() override;
  void writeDelete() override;

private:
  [[noreturn]] void refuse();
};

class TSpr73_6IncomeTable : public SqlTableDataSet {
public:
  explicit TSpr73_6IncomeTable(const QSqlDatabase& connection);
  std::function<void()> onNotCurrent;

protected:
  void writeInsert() override;
  void writeUpdate() override;
  void writeDelete() override;

private:
  void requireCurrentPerson(const QVariant& personId);
};

// Whether the period is the current one (Status 1).
bool Spr73_6PeriodIsCurrent(const QSqlDatabase& db, const QVariant& periodId);
// Whether the person belongs to the current period.
bool Spr73_6PersonIsCurrent(const QSqlDatabase& db, const QVariant& personId);
