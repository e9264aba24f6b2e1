/*
 * Extends the base company with three loadable test libraries and with access to the Compens and
 * CompensExp tables. SetUp loads each library and fetches a pointer to the list in which it notes
 * its calls, so a test can run program code and then look at the list. sickLeave gives a full set
 * of values, addCompens stores it, and exportNos and batches return the outcome as plain lists.
 * The call lists belong to the libraries and may be read only between SetUp and TearDown.
 */
#pragma once
// A company for the benefit tests: the company of the Declaration 1 - 2015
// tests (employer BULSTAT 123456786, export folder), the recording stand-ins
// of Brasko, Quillon and Meridel in the library folder (their calls read
// back), and rows of Compens.

#include "Declr12015Fixture.h"
#include "ExportFuncU.h"

#include <QLibrary>

class CompensCompany : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
    // calls points at the fixture's own pointer, so the assignment in the loop fills braskoCalls
    // and its two fellows and not a copy.
    for (auto [lib, calls] : {std::pair{&brasko, &braskoCalls}, std::pair{&quillon, &quillonCalls},
                              std::pair{&meridel, &meridelCalls}}) {
      // A library that does not load ends SetUp here; GoogleTest then skips the test body but
      // still runs TearDown. The list is cleared because a library stays in memory while another
      // QLibrary holds it, so earlier calls may still be in it.
      ASSERT_TRUE(lib->load()) << lib->errorString().toStdString();
      *calls = reinterpret_cast<QStringList* (*)()>(lib->resolve("TestLibCalls"))();
      (*calls)->clear();
    }
  }
  void TearDown() override
  {
    // From here on the three call pointers must not be followed, since the lists go with their
    // libraries. For a library that never loaded, unload() just returns false.
    meridel.unload();
    quillon.unload();
    brasko.unload();
    SetLibraryFolder(QString());
    Declr12015Company::TearDown();
  }
  // A sick-leave row of send type 2 that passes every check; Changes replace values.
  static QVariantMap sickLeave(const QVariantMap& changes = {})
  {
    // Some values belong together: CodesPrDoc holds two codes, each closed by a semicolon, and
    // CountPrDoc is 2. A test that changes one may have to change the other.
    QVariantMap row{{QStringLiteral("PplEGN"), QStringLiteral("7501010010")},
                    {QStringLiteral("FlagEGN"), 0},
                    {QStringLiteral("PplName1"), QStringLiteral("Иван")},
                    {QStringLiteral("PplName2"), QStringLiteral("Петров")},
                    {QStringLiteral("PplName3"), QStringLiteral("Иванов")},
                    {QStringLiteral("KindDoc"), 0},
                    {QStringLiteral("NoBL"), QStringLiteral("Б20231234567")},
                    {QStringLiteral("BeginBLDay"), 3},
                    {QStringLiteral("BeginBLMonth"), 4},
                    {QStringLiteral("BeginBLYear"), 2023},
                    {QStringLiteral("ToWorkDay"), 10},
                    {QStringLiteral("ToWorkMonth"), 4},
                    {QStringLiteral("ToWorkYear"), 2023},
                    {QStringLiteral("CountPrDoc"), 2},
                    {QStringLiteral("CodesPrDoc"), QStringLiteral("14;18;")},
                    {QStringLiteral("FlagDeclIBAN"), 2},
                    {QStringLiteral("ExportNo"), 0},
                    {QStringLiteral("SendType"), 2},
                    {QStringLiteral("Pril15Info"), QStringLiteral("<P15/>")}};
    // Replaces the value of a key already there and adds a new key. It cannot take a column out,
    // but an empty QVariant is stored as NULL.
    row.insert(changes);
    return row;
  }
  static int addCompens(const QVariantMap& values)
  {
    QStringList cols;
    QStringList marks;
    QVariantList bound;
    // A single pass keeps names, marks and values in step. No column is filled in here, unlike in
    // addRow, and an empty map would give a statement that SQLite rejects.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      cols << QuoteIdent(it.key());
      marks << QStringLiteral("?");
      bound << it.value();
    }
    QSqlQuery q = ExecSql(db(),
                          QStringLiteral("insert into \"Compens\" (%1) values (%2)")
                              .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          bound);
    return q.lastInsertId().toInt();
  }
  static void setEmployer(const QVariantMap& values)
  {
    // Without a where clause each update reaches every Employer row; the base SetUp inserts one.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      exec(QStringLiteral("update \"Employer\" set %1 = ?").arg(QuoteIdent(it.key())), {it.value()});
    }
  }
  // ExportNo of every Compens row in key order.
  static QList<int> exportNos()
  {
    QSqlQuery q = ExecSql(db(), QStringLiteral("select \"ExportNo\" from \"Compens\" order by \"Compens\""));
    QList<int> list;
    while (q.next()) {
      // NULL reads as 0 here.
      list << q.value(0).toInt();
    }
    return list;
  }
  // "number:month/year/status" of every CompensExp row by number.
  static QStringList batches()
  {
    QSqlQuery q = ExecSql(db(), QStringLiteral("select \"CompensExp\", \"IzplVuznMesec\", \"IzplVuznGodina\", "
                                               "\"Status\" from \"CompensExp\" order by \"CompensExp\""));
    QStringList list;
    while (q.next()) {
      // Batch 1 for April 2023 with status 0 reads "1:4/2023/0"; a NULL also shows as 0.
      list << QStringLiteral("%1:%2/%3/%4")
                  .arg(q.value(0).toInt())
                  .arg(q.value(1).toInt())
                  .arg(q.value(2).toInt())
                  .arg(q.value(3).toInt());
    }
    return list;
  }
  QLibrary brasko{QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/libBrasko.so")};
  QLibrary quillon{QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/libQuillon.so")};
  QLibrary meridel{QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/libMeridel.so")};
  QStringList* braskoCalls = nullptr;
  QStringList* quillonCalls = nullptr;
  QStringList* meridelCalls = nullptr;
};
