/*
 * Adds Intrastat rows to the base company and reads them back as short texts. arrival, dispatch,
 * header and headData each fill in a set of values and hand it to insertInto, which builds the
 * statement for whichever table is named. headers and exportNos then show what a run left in the
 * tables. chooseProposed replaces the file dialog with a callback into the fixture, which TearDown
 * has to take out again before the fixture is gone.
 */
#pragma once
// A company for the Intrastat tests: the company of the Declaration 1 - 2015
// tests (export folder, quiet processing) with helpers to add goods rows,
// declaration headers and the Intrastat header data, and to read them back.

#include "Declr12015Fixture.h"
#include "IntraStatWriter.h"

#include <QDir>

class IntraStatCompany : public Declr12015Company {
protected:
  void TearDown() override
  {
    // The callback set by chooseProposed holds this fixture's address, so leaving it in place
    // would let a later call reach a destroyed object.
    SetIntraStatFileChooser({});
    Declr12015Company::TearDown();
  }
  // Inserts a row into any table and returns its key.
  static int insertInto(const QString& table, const QVariantMap& values)
  {
    QStringList cols;
    QStringList marks;
    QVariantList bound;
    // Names, marks and values are gathered in one pass and so stay matched. Nothing is filled in
    // for columns left out, so Status and ExportNo are up to the caller, and the map may not be
    // empty.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      cols << QuoteIdent(it.key());
      marks << QStringLiteral("?");
      bound << it.value();
    }
    // The table name is quoted like the columns, and the values are bound and never become part of
    // the text.
    QSqlQuery q = ExecSql(db(),
                          QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(QuoteIdent(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          bound);
    return q.lastInsertId().toInt();
  }
  // A goods row of arrivals (ExportNo 0 unless given).
  static int arrival(const QString& kod, int stoinost, const QVariantMap& more = {})
  {
    // StatStoinost is kept 5 above Stoinost, so that the two can be told apart in the output: a
    // stoinost of 100 gives 100 and 105.
    QVariantMap v{{QStringLiteral("Kod"), kod},          {QStringLiteral("StranaIzpr"), QStringLiteral("DE")},
                  {QStringLiteral("StranaPro"), QStringLiteral("CN")}, {QStringLiteral("VidSdelka"), QStringLiteral("11")},
                  {QStringLiteral("StatProc"), QStringLiteral("1")},   {QStringLiteral("UslDost"), QStringLiteral("EXW")},
                  {QStringLiteral("VidTransport"), QStringLiteral("3")}, {QStringLiteral("NacTrSredst"), QStringLiteral("BG")},
                  {QStringLiteral("RegionPotr"), QStringLiteral("SOF")}, {QStringLiteral("Neto"), 10},
                  {QStringLiteral("KolDopM"), 2},                      {QStringLiteral("Stoinost"), stoinost},
                  {QStringLiteral("StatStoinost"), stoinost + 5},      {QStringLiteral("ExportNo"), 0}};
    // Comes after the defaults so that a value in more wins; more can also add a column such as
    // DocDate.
    v.insert(more);
    return insertInto(QStringLiteral("IntraStatR"), v);
  }
  // The counterpart of arrival for goods sent. It names one country, in StranaPrist, and gives
  // Stoinost and StatStoinost the same amount, so a test that must tell them apart has to pass one
  // of them in more.
  static int dispatch(const QString& kod, int stoinost, const QVariantMap& more = {})
  {
    QVariantMap v{{QStringLiteral("Kod"), kod},          {QStringLiteral("StranaPrist"), QStringLiteral("AT")},
                  {QStringLiteral("VidSdelka"), QStringLiteral("11")}, {QStringLiteral("StatProc"), QStringLiteral("1")},
                  {QStringLiteral("UslDost"), QStringLiteral("FCA")},  {QStringLiteral("VidTransport"), QStringLiteral("3")},
                  {QStringLiteral("NacTrSredst"), QStringLiteral("BG")}, {QStringLiteral("RegionPotr"), QStringLiteral("PDV")},
                  {QStringLiteral("Neto"), 7},                         {QStringLiteral("KolDopM"), 1},
                  {QStringLiteral("Stoinost"), stoinost},              {QStringLiteral("StatStoinost"), stoinost},
                  {QStringLiteral("ExportNo"), 0}};
    v.insert(more);
    return insertInto(QStringLiteral("IntraStatS"), v);
  }
  static void header(const QString& table, int no, int godina, int mesec, int porNomer, int tip, int status)
  {
    // The key column of a header table bears the table's own name, so table serves as both. The
    // number is given by the caller and must not be in use yet.
    insertInto(table, {{table, no},
                       {QStringLiteral("Godina"), godina},
                       {QStringLiteral("Mesec"), mesec},
                       {QStringLiteral("PorNomer"), porNomer},
                       {QStringLiteral("Tip"), tip},
                       {QStringLiteral("Status"), status}});
  }
  // The Intrastat header data; a null KindIdentNo3 is no third party.
  static void headData(const QVariant& kindIdentNo3, const QVariant& kindIdentNoOp = 0)
  {
    // Emptying the table first leaves exactly one row however often a test calls this.
    exec(QStringLiteral("delete from \"ISHeadData\""));
    // IdentNo3 and Name3 are filled even when KindIdentNo3 is null, so the null kind alone marks
    // the missing third party.
    insertInto(QStringLiteral("ISHeadData"), {{QStringLiteral("IdentNoOp"), QStringLiteral("831234567")},
                                              {QStringLiteral("KindIdentNoOp"), kindIdentNoOp},
                                              {QStringLiteral("NameOp"), QStringLiteral("Стомана ООД")},
                                              {QStringLiteral("IdentNo3"), QStringLiteral("1000000013")},
                                              {QStringLiteral("KindIdentNo3"), kindIdentNo3},
                                              {QStringLiteral("Name3"), QStringLiteral("Декларатор ЕООД")},
                                              {QStringLiteral("PplName"), QStringLiteral("Иван Петров Иванов")},
                                              {QStringLiteral("PplTel"), QStringLiteral("029876543")}});
  }
  // "no:Godina/Mesec/PorNomer/Tip/Status" of every header row, by number.
  static QStringList headers(const QString& table)
  {
    // One argument fills all three %1 marks: the key column, the table and the sort order. This
    // works only for tables whose key column has the table's name.
    QSqlQuery q = ExecSql(db(), QStringLiteral("select %1, \"Godina\", \"Mesec\", \"PorNomer\", \"Tip\", \"Status\" "
                                               "from %1 order by %1")
                                    .arg(QuoteIdent(table)));
    QStringList rows;
    while (q.next()) {
      // Header 1 for March 2023 with PorNomer 2, Tip 0 and no status reads "1:2023/3/2/0/null".
      // Only Status shows NULL as such; the other numbers would read as 0.
      rows << QStringLiteral("%1:%2/%3/%4/%5/%6")
                  .arg(q.value(0).toInt())
                  .arg(q.value(1).toInt())
                  .arg(q.value(2).toInt())
                  .arg(q.value(3).toInt())
                  .arg(q.value(4).toInt())
                  .arg(q.value(5).isNull() ? QStringLiteral("null") : q.value(5).toString());
    }
    return rows;
  }
  // "key:ExportNo" of every row in key order.
  static QStringList exportNos(const QString& table)
  {
    QSqlQuery q = ExecSql(db(), QStringLiteral("select %1, \"ExportNo\" from %1 order by %1").arg(QuoteIdent(table)));
    QStringList rows;
    while (q.next()) {
      // A NULL ExportNo reads as 0, the same as a row inserted with the default of arrival or
      // dispatch.
      rows << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    }
    return rows;
  }
  // The file choice answers with the proposed name in the export folder and
  // remembers the proposal.
  void chooseProposed()
  {
    // Only sets the callback; proposedName stays empty until the program asks for a file. The
    // callback captures this and so may not outlive the fixture.
    SetIntraStatFileChooser([this](const QString& folder, const QString& proposed, QString& chosen) {
      proposedName = proposed;
      // The parts are joined without a separator, so the folder passed in has to end with one.
      chosen = folder + proposed;
      // True reports that a file was chosen.
      return true;
    });
  }
  QString proposedName;
};
