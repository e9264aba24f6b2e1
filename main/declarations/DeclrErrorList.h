#pragma once
// The findings of the declaration checks, as the current-data forms list
// them: one item per finding, addressed to a row by its ID (or to the
// employer's data), with the column it names.

#include <QList>
#include <QString>

struct DeclrErrorItem {
  int id = 0;        // the row's ID; kEmployerErrorId for the employer's data
  int subId = 0;     // a sub-row's identifier (0 when none)
  QString fieldName; // the column the finding names; empty when none
  QString location;  // "Ред No" + record number, or "Служебни данни"
  QString label;     // the column's display label (empty for the employer)
  QString message;
};
using DeclrErrorList = QList<DeclrErrorItem>;

inline constexpr int kEmployerErrorId = -1;

// The employer's item for a BULSTAT the validator rejects.
inline DeclrErrorItem EmployerBulstatError()
{
  return DeclrErrorItem{kEmployerErrorId, 0,
                        QString(),        QStringLiteral("Служебни данни"),
                        QString(),        QStringLiteral("Некоректен БУЛСТАТ")};
}
