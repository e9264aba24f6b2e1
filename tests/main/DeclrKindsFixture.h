#pragma once
// A company for the tests of Declarations 3 and 6 and the contract
// notifications: the company of the Declaration 1 - 2015 tests (employer
// BULSTAT 123456786, export folder) with helpers to add rows to any table
// and to read a table's batch columns; the test protocol library Meridel.

#include "Declr12015Fixture.h"
#include "ExportFuncU.h"

#include <QLibrary>

#include <functional>

// Runs a look at the program whenever the loaded test protocol library starts
// a print, while it lives.
class OnMeridelPrint {
public:
  OnMeridelPrint(QLibrary& meridel, const std::function<void()>& look)
      : set_(reinterpret_cast<void (*)(const std::function<void()>*)>(meridel.resolve("TestLibOnPrint")))
  {
    EXPECT_NE(set_, nullptr);
    if (set_) {
      set_(&look);
    }
  }
  ~OnMeridelPrint()
  {
    if (set_) {
      set_(nullptr);
    }
  }
  OnMeridelPrint(const OnMeridelPrint&) = delete;
  OnMeridelPrint& operator=(const OnMeridelPrint&) = delete;

private:
  void (*set_)(const std::function<void()>*);
};

class DeclrKindsCompany : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
    meridel.setFileName(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/libMeridel.so"));
    ASSERT_TRUE(meridel.load());
    calls = reinterpret_cast<QStringList* (*)()>(meridel.resolve("TestLibCalls"))();
    calls->clear();
  }
  void TearDown() override
  {
    meridel.unload();
    SetLibraryFolder(QString());
    Declr12015Company::TearDown();
  }
  // Inserts a row (Status 0 unless given) and returns its key.
  static int insert(const QString& table, QVariantMap values)
  {
    if (!values.contains(QStringLiteral("Status"))) {
      values.insert(QStringLiteral("Status"), 0);
    }
    QStringList cols;
    QStringList marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      cols << QuoteIdent(it.key());
      marks << QStringLiteral("?");
      bound << it.value();
    }
    QSqlQuery q = ExecSql(db(),
                          QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(QuoteIdent(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          bound);
    return q.lastInsertId().toInt();
  }
  // "key:Status/ExportNo/DateIzp" of every row in key order.
  static QStringList batchColumns(const QString& table)
  {
    QSqlQuery q = ExecSql(db(), QStringLiteral("select %1, \"Status\", \"ExportNo\", \"DateIzp\" from %1 order by %1")
                                    .arg(QuoteIdent(table)));
    QStringList rows;
    while (q.next()) {
      rows << QStringLiteral("%1:%2/%3/%4")
                  .arg(q.value(0).toInt())
                  .arg(q.value(1).toInt())
                  .arg(q.value(2).isNull() ? QStringLiteral("null") : q.value(2).toString(),
                       q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString());
    }
    return rows;
  }
  static void setEmployer(const QVariantMap& values)
  {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      exec(QStringLiteral("update \"Employer\" set %1 = ?").arg(QuoteIdent(it.key())), {it.value()});
    }
  }
  QLibrary meridel;
  QStringList* calls = nullptr;
};
