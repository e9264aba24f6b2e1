#pragma once
// The data set of the payslip tests: Name, Salary (float), Days (integer)
// and Bonus (float) of two people, the cursor on the first.

#include "MemDataSet.h"

namespace PayslipTestData {

inline void fillPeople(MemDataSet& d)
{
  d.addField(QStringLiteral("Name"), FieldType::String, 40)->setDisplayLabel(QStringLiteral("Име"));
  d.addField(QStringLiteral("Salary"), FieldType::Float)->setDisplayLabel(QStringLiteral("Заплата"));
  d.addField(QStringLiteral("Days"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Дни"));
  d.addField(QStringLiteral("Bonus"), FieldType::Float)->setDisplayLabel(QStringLiteral("Бонус"));
  d.open();
  const QList<QVariantList> rows = {{QStringLiteral("Иван Петров"), 3.5, 0, 5.0},
                                    {QStringLiteral("Мария Колева"), 1200.0, 22, 0.0}};
  for (const QVariantList& row : rows) {
    d.append();
    for (int i = 0; i < row.size(); ++i)
      d.field(i)->setValue(row[i]);
    d.post();
  }
  d.first();
}

} // namespace PayslipTestData
