/*
 * Builds SQLite company databases for tests and reads them back. buildCompanyAt creates the tables
 * in their newest form, then walks additions() from the newest step to the oldest and undoes with
 * drop statements each step the wanted version does not have yet. cols() turns space-separated
 * names into the pairs additions() holds, and the small query helpers return names, values and
 * counts that can be held against expectedColumns(). Both lists are kept apart from
 * CreateCompanyTables, so a new column has to be entered in expectedColumns() and, as a step that
 * takes it away, in additions().
 */
#pragma once
// Company folders for the tests: a fresh company, the expected columns of the
// current schema, and older layouts built by taking back what later versions
// added.

#include "CompanySchema.h"
#include "QorException.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace Fixtures {

// Every company table of the current schema with its columns in order.
inline const QList<QPair<QString, QString>>& expectedColumns()
{
  // Built on the first call and shared by reference from then on. A space separates the column
  // names, so a name may not contain one, though other signs occur, as the brackets in
  // CHlysemy(broj).
  static const QList<QPair<QString, QString>> tables = {
      {"ver", "Ver"},
      {"on", "Op Nast M"},
      {"opt", "Dds Toch Fonts T B L R Tp Bp Lp Rp Tl Bl Ll Rl Dpp Tv F1 O1 T1 B1 L1 R1 F2 O2 T2 B2 L2 R2 Strk Strv"},
      {"Employer", "Bulstat Osig_n SOsigEGN PKod NMes Ulica UlNomer Komplex Block Vhod Etaz Apartm Upravitel Tel Fax E_mail NKID EmpName EmpEGN EmpLKN EmpLKI EmpLKD TPnaDravo ChlOsKasa GSM BulstatOsKasa EmpFlagEGN PredstName PredstKach PredstEGN PredstFlagEGN PredstLKN PredstLKI PredstLKD CompRegion CompSubRegion TPDravoCode TPDravoName FlagDelegated"},
      {"IDKontrl", "IDKontrol Year EGN VOsiguren Q__BOLN__R Q__BOLN__RS Q__SC__R Q__SC__RS Q__DOO__R Q__DOO__RS Q__U__R Q__PKB__R Q__PKB__RS Q__DZPO__R Q__PDZPO__R Q__PDZPO__RS VZOsiguren ZOV__R ZOV__RS ZOVB__R Q__NO__R Mod"},
      {"Import", "Name FileName DosWin Tip"},
      {"NMes", "NMes Obl Name PKod TKod"},
      {"DravoBasic", "DravoBasic My Gody BULSTAT EGN F__EGNxLNCH Familija__po__pasport IP PKod Oblast Naseleno__mjasto Adres__po__mestozhiveene VOsiguren Prodqlzhavane Z1 P1 Z2 P2 Z3 P3 Z4 P4 Z5 P5 DStazh OD BD MCH S1 S2 Osnova__bolnichni Q__BOLN__R Q__BOLN__RS Socialni Q__SC__R Q__SC__RS Brutno__vqzny Q__DOO__R Q__DOO__RS Q__U__R Q__PKB__R Q__PKB__RS DZPO__kod Q__DZPO__R PDZPO__kod Q__PDZPO__R Q__PDZPO__RS VZOsiguren ZProdqlzhavane Ot__den Do__den Osnova__ZOV ZOV__R ZOV__RS ZyBolnyOsnova ZOVB__R NO__Osnova Q__NO__R CHlysemy(broj) EGNxLNCH__1 F__EGNxLNCH__1 EGNxLNCH__2 F__EGNxLNCH__2 EGNxLNCH__3 F__EGNxLNCH__3 EGNxLNCH__4 F__EGNxLNCH__4 EGNxLNCH__5 F__EGNxLNCH__5 EGNxLNCH__6 F__EGNxLNCH__6 Korekcija Iztochnik EcActNo KodNKID ProfNo DayBD MonthBD YearBD Pol ODDZPO Status DateIzp ExportNo AllDay DayProfB DayTrZl DohParOb ParObDete TrUst VnZGVRS OtrCh ChIT ProcTZPB BTV ProcFGVRS ObDohZODFL DobPensOsig DobVnZOZ NetnVuzn DayBolnRab2007 NachDanuk2007"},
      {"Obl", "Obl Name Kod"},
      {"TPDravo", "TPDravo Kod Name"},
      {"PeriodMOD", "PeriodMOD FromDate Comment"},
      {"MinOsigDoh", "MinOsigDoh Nom PeriodMOD Name P1 P2 P3 P4 P5 P6 P7 P8 P9"},
      {"EconomActivity", "EconomActivity MinOsigDoh PeriodMOD Code Name"},
      {"Professions", "Professions PeriodMOD Code Name"},
      {"Declr6", "Declr6 PopulnenoOt Mesec Godina VnDOO VnUchPF VnDZPO VnPPF VnZO VnFGVRS DanukZODFL FlagChange Status DateIzp ExportNo DatePay KindPay AvDanukZDDFL"},
      {"RegDog", "RegDog CodCorrection TipDoc EGN FlagCh FirstName MiddleName LastName OsnDog NomDog DateSkl OsnTrV Srok Dlujnost KodNKP EcAct KodNKID DatePrek Status DateIzp ExportNo EKATTE DateSklDS"},
      {"Declr3", "Declr3 Mesec Godina VidOsiguren EGN FlagEGNxLNCH Family Initials OtDen DoDen Dohod ProcentVn CodCorrection Status DateIzp ExportNo"},
      {"IntraStatR", "IntraStatR Kod StranaIzpr StranaPro VidSdelka StatProc UslDost VidTransport NacTrSredst RegionPotr Neto KolDopM Stoinost StatStoinost DocDate DocVid DocNomer ExportNo"},
      {"IntraStatRExp", "IntraStatRExp Godina Mesec PorNomer Tip Status"},
      {"IntraStatSExp", "IntraStatSExp Godina Mesec PorNomer Tip Status"},
      {"IntraStatS", "IntraStatS Kod StranaPrist VidSdelka StatProc UslDost VidTransport NacTrSredst RegionPotr Neto KolDopM Stoinost StatStoinost DocDate DocVid DocNomer ExportNo"},
      {"ISHeadData", "IdentNoOp KindIdentNoOp NameOp IdentNo3 KindIdentNo3 Name3 PplName PplTel"},
      {"Compens", "Compens PplEGN FlagEGN PplName1 PplName2 PplName3 KindDoc MarkerDopPr NoBL BeginBLDay BeginBLMonth BeginBLYear ToWorkDay ToWorkMonth ToWorkYear CountPrDoc CodesPrDoc FlagDeclIBAN BIC IBAN ExportNo Pril15Info SendType"},
      {"CompensExp", "CompensExp IzplNachVuzn IzplVuznMesec IzplVuznGodina IzplVuznData Status D1Data"},
      {"Declr1_2015", "ID Status ExportDate ExportNo F1 F2 F4 F5 F6 F7 F8 F9 F10 F11 F12 F13 F14 F15 F16 F17 F18 F19 F20 F21 F22 F23 F24 F25 F26 F27 F28 F29 F30 F31 F32 F33 F34 F35 F36 F37 F38 F39 F40 F41 F42 F43 F44 F45 F46 F47 F48 F49 F50 F51 F52 F53 F54 F55 F56 KodPrekOsig DniNeplOtpOsigStaj"},
      {"Spr73_6_Period", "ID ExportDate Status TaxYear FlagTermination InsurerEIK InsurerName InsurerPhone InsurerEMail ReprName ReprIdent"},
      {"Spr73_6", "ID ID__Spr73_6_Period FlagChange FirstName MiddleName LastName FlagEGN IdentNo IsMainEmployer TaxBase251 TaxBase253 TaxBase49 TaxReductionDisabled TaxReductionIns TaxReductionHealthIns TaxReductionRetire TaxReductionDonation01 TaxReductionDonation02 TaxReductionDonation03 TaxReductionChildren TaxReductionChildrenDisab TaxBase491 Tax Diff18 Sum19Deducted Sum19Refund SumTaxDeducted"},
      {"Spr73_6_Income", "ID ID__Spr73_6 IncomeCode EmployerEIK EmployerName Income HealthInsBG HealthInsForeign AdvanceTax TaxReductionIns TaxReductionDisabled TaxReductionHealthIns EIKTransfrom"},
  };
  return tables;
}

inline QStringList columnsOf(const QSqlDatabase& db, const QString& table) { return TableColumns(db, table); }

// Names come back in SQLite's default byte order, capitals before small letters: Employer stands
// before on, and ver comes after TPDravo. The tables of expectedColumns() are not in this order
// and have to be sorted the same way before the two are compared.
inline QStringList tablesOf(const QSqlDatabase& db)
{
  QStringList names;
  // The type condition leaves out indexes and views, the name condition SQLite's own tables such
  // as sqlite_sequence.
  QSqlQuery q = ExecSql(db, QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name"));
  while (q.next()) {
    names << q.value(0).toString();
  }
  return names;
}

// The first column of every row, as text.
inline QStringList column(const QSqlDatabase& db, const QString& sql)
{
  QSqlQuery q = ExecSql(db, sql);
  QStringList result;
  while (q.next()) {
    // A NULL becomes an empty string here, so the result does not tell it from an empty text.
    result << q.value(0).toString();
  }
  return result;
}

inline int count(const QSqlDatabase& db, const QString& table)
{
  // The name has to be quoted for a table such as on, which is an SQL keyword.
  return SqlScalar(db, QStringLiteral("select count(*) from %1").arg(QuoteIdent(table))).toInt();
}

// For statements whose result is not needed: the query returned by ExecSql is dropped. The values
// belong to the ? marks in the text, in order.
inline void exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) { ExecSql(db, sql, values); }

// What each version added, taken back to build an older layout: tables to
// drop and columns to drop (table, column).
struct Added {
  // The last version that still lacks these additions: step 25 is undone for version 25 and below,
  // while version 26 keeps it.
  int step;
  QStringList tables;
  QList<QPair<QString, QString>> columns;
};

// Pairs one table with each name of the list: cols("Declr6", "DatePay KindPay") gives (Declr6,
// DatePay) and (Declr6, KindPay). A doubled space would give an empty name, since split keeps
// empty parts.
inline QList<QPair<QString, QString>> cols(const QString& table, const QString& names)
{
  QList<QPair<QString, QString>> list;
  for (const QString& n : names.split(QLatin1Char(' '))) {
    list << qMakePair(table, n);
  }
  return list;
}

inline const QList<Added>& additions()
{
  // Must stay sorted from the newest step to the oldest. Step 23 drops a column of Declr1_2015 and
  // step 18 the table itself; the other way round, alter table would fail on a table that is gone.
  // The same holds for Compens and CompensExp with step 11, RegDog with step 7 and Declr6 with
  // step 6. A number that is absent, such as 20, takes back no table or column.
  static const QList<Added> list = {
      {25, {"Spr73_6_Period", "Spr73_6", "Spr73_6_Income"}, {}},
      {24, {}, cols("RegDog", "DateSklDS")},
      {23, {}, cols("Declr1_2015", "DniNeplOtpOsigStaj")},
      {22, {}, cols("RegDog", "EKATTE")},
      {21, {}, cols("Declr1_2015", "KodPrekOsig")},
      {19, {}, cols("Employer", "CompRegion CompSubRegion TPDravoCode TPDravoName FlagDelegated")},
      {18, {"Declr1_2015"}, cols("Compens", "SendType")},
      {17, {}, cols("Compens", "Pril15Info")},
      {15, {}, cols("Employer", "PredstEGN PredstFlagEGN PredstLKN PredstLKI PredstLKD")},
      {13, {}, cols("CompensExp", "D1Data")},
      {12, {}, cols("Declr6", "DatePay KindPay AvDanukZDDFL")},
      {11, {"Compens", "CompensExp"},
       cols("Employer", "EmpFlagEGN PredstName PredstKach") + cols("DravoBasic", "DayBolnRab2007 NachDanuk2007")},
      {10, {"IntraStatRExp", "IntraStatR", "IntraStatSExp", "IntraStatS", "ISHeadData"}, {}},
      {9, {"Declr3"}, {}},
      {7, {"RegDog"}, {}},
      {6, {"Declr6"}, cols("Employer", "ChlOsKasa GSM BulstatOsKasa") + cols("Import", "Tip")},
  };
  return list;
}

// Creates a company at version 26 in Folder and takes back every step from
// Version up; TPDravo keeps no rows below version 21.
inline void buildCompanyAt(const QString& folder, int version)
{
  ScopedSqlite company(DataFileOf(folder));
  CreateCompanyTables(company.db());
  for (const Added& a : additions()) {
    // For version 20, steps 25 to 21 are undone and 19 and lower are kept. Version 6 undoes the
    // whole list, so a lower version gives the same tables with just another number in ver.
    if (a.step < version) {
      continue;
    }
    for (const auto& [table, column] : a.columns) {
      // A column whose table is dropped by the same step needs no statement of its own, as it goes
      // with the table.
      if (!a.tables.contains(table)) {
        // SQLite refuses to drop a column that belongs to a key or an index, so additions() can
        // list only columns outside them.
        exec(company.db(), QStringLiteral("alter table %1 drop column %2").arg(QuoteIdent(table), QuoteIdent(column)));
      }
    }
    for (const QString& table : a.tables) {
      exec(company.db(), QStringLiteral("drop table %1").arg(QuoteIdent(table)));
    }
  }
  // This difference lies in rows and not in the layout, so it stands outside additions(): version
  // 20 has an empty TPDravo table, version 21 whatever rows CreateCompanyTables put there.
  if (version <= 20) {
    exec(company.db(), QStringLiteral("delete from \"TPDravo\""));
  }
  // An update changes only rows that exist, so this relies on CreateCompanyTables having put one
  // into ver. Without this line the older layout would still carry the number of the newest one.
  exec(company.db(), QStringLiteral("update \"ver\" set \"Ver\" = ?"), {version});
}

} // namespace Fixtures
