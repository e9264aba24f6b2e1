#pragma once
// A company for the Declaration 1 (up to 2014) tests: the Declaration 1 -
// 2015 company (employer BULSTAT 123456786, export folder), rows of
// DravoBasic added by SQL, and a memory row with the table's fields.

#include "Declr1Record.h"
#include "DeclrKindsFixture.h"
#include "IdentValidators.h"
#include "MemDataSet.h"

#include <QStringDecoder>

class Declr1Company : public DeclrKindsCompany {
protected:
  static int addDravo(const QVariantMap& values) { return insert(QStringLiteral("DravoBasic"), values); }

  // A memory data set with the table's fields holding one row of Values.
  static std::unique_ptr<MemDataSet> memRow(const QVariantMap& values)
  {
    auto ds = std::make_unique<MemDataSet>();
    Declr1::Record().DefineFields(*ds, nullptr);
    ds->open();
    ds->append();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      ds->fieldByName(it.key())->setValue(it.value());
    }
    ds->post();
    return ds;
  }

  // The text of a written line (DOS page) in Windows-1251 decoded.
  static QString decodeDos(QByteArray bytes)
  {
    DosToWin(bytes);
    QStringDecoder decoder("windows-1251");
    return decoder(bytes);
  }
};
