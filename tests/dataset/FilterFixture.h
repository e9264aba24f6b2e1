#pragma once
// The rows and parameters the Filter operation's tests work on, shared by
// the library's tests and the bound library's.
#include "DataSet.h"
#include "MemDataSet.h"

#include <QStringList>

#include <tuple>

namespace FilterFixtureTest {

// S: Dept, Name, Town; P: Depts, Town, Place (all text) and Count (integer).
struct Fixture {
  MemDataSet s, p, d;
  Fixture(const QString& depts, const QString& town, const QVariant& count = QVariant())
  {
    s.addField(QStringLiteral("Dept"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Отдел"));
    s.addField(QStringLiteral("Name"), FieldType::WideString, 30)->setDisplayWidth(17);
    s.addField(QStringLiteral("Town"), FieldType::WideString, 20);
    s.open();
    const QList<std::tuple<int, QString, QString>> rows = {{4, QStringLiteral("Петров"), QStringLiteral("Русе")},
                                                           {7, QStringLiteral("Илиев"), QStringLiteral("Варна")},
                                                           {9, QStringLiteral("иванов"), QStringLiteral("Русе")},
                                                           {7, QStringLiteral("Иванова"), QStringLiteral("Русе")}};
    for (const auto& [dept, name, town] : rows) {
      s.append();
      s.field(0)->setAsInteger(dept);
      s.field(1)->setAsString(name);
      s.field(2)->setAsString(town);
      s.post();
    }
    p.addField(QStringLiteral("Depts"), FieldType::WideString, 50);
    p.addField(QStringLiteral("Town"), FieldType::WideString, 50);
    p.addField(QStringLiteral("Place"), FieldType::WideString, 50);
    p.addField(QStringLiteral("Count"), FieldType::Integer);
    p.open();
    p.append();
    p.field(0)->setAsString(depts);
    p.field(1)->setAsString(town);
    p.field(2)->setAsString(QStringLiteral("Кар'ер"));
    p.field(3)->setValue(count);
    p.post();
  }
  // The names of the destination's rows.
  QStringList names()
  {
    QStringList out;
    for (d.first(); !d.eof(); d.next())
      out << d.fieldByName(QStringLiteral("Name"))->asString();
    return out;
  }
};

} // namespace FilterFixtureTest
