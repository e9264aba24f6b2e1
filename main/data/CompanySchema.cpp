/*
 * Holds the table definitions of the company and program databases as short texts and turns them
 * into SQLite tables and indexes. A definition is found by name, TableFields splits its field text
 * into names and type codes, SqlTypeOf translates each code, and CreateTableFromDefinition builds
 * and runs the statements. CreateCompanyTables does this for a new company database and also
 * writes the version and the territorial divisions; CreateProgramTables adds whatever program
 * tables are absent. The definition lists are static and constant, so pointers into them stay
 * valid.
 */
#include "CompanySchema.h"

#include "SqlHelpers.h"

#include <QVariant>

namespace Internal::CompanySchema {

// The company tables of the current schema, in the order of their definitions.
const std::vector<TableDef>& companyTables()
{
  // Each entry has the table name, its fields, its primary key columns and its indexes (name,
  // columns, unique). A field is its name, a blank and a type code, as in "Name A40". Order
  // matters: a table can be made from only its first fields, so a field put in the middle changes
  // what a given count or last field yields.
  static const std::vector<TableDef> tables = {
    {"ver",
     "Ver I",
     "",
     {}},
    {"on",
     "Op I, Nast A10, M M200",
     "Op, Nast",
     {}},
    {"opt",
     "Dds N, Toch N, Fonts S, T S, B S, L S, R S, Tp S, Bp S, Lp S, Rp S, Tl S, Bl S, Ll S, Rl S, Dpp D, Tv S, F1 S, O1 S, T1 S, B1 S, L1 S, R1 S, F2 S, O2 S, T2 S, B2 S, L2 S, R2 S, Strk S, Strv S",
     "",
     {}},
    {"Fiddor",
     "Fiddor +, Op I, Name A40",
     "Fiddor",
     {{"on", "Op, Name", false}}},
    {"Fiddors",
     "Fiddors +, Fiddor I, Name A40, Tip S, Nom I, Smset I, Rs S, Nr S",
     "Fiddors",
     {{"on", "Fiddor, Name", false}}},
    {"Employer",
     "Bulstat A13, Osig_n A6, SOsigEGN A10, PKod A4, NMes A21, Ulica A30, UlNomer A5, Komplex A30, Block A6, Vhod A3, Etaz A9, Apartm A4, Upravitel A40, Tel A15, Fax A19, E_mail A25, NKID A4, EmpName A50, EmpEGN A10, EmpLKN A10, EmpLKI A30, EmpLKD D, TPnaDravo A30, ChlOsKasa I, GSM A20, BulstatOsKasa A13, EmpFlagEGN I, PredstName A50, PredstKach A30, PredstEGN A10, PredstFlagEGN I, PredstLKN A10, PredstLKI A30, PredstLKD D, CompRegion A50, CompSubRegion A50, TPDravoCode I, TPDravoName A30, FlagDelegated I",
     "",
     {}},
    {"IDKontrl",
     "IDKontrol +, Year I, EGN A2, VOsiguren A2, Q__BOLN__R N, Q__BOLN__RS N, Q__SC__R N, Q__SC__RS N, Q__DOO__R N, Q__DOO__RS N, Q__U__R N, Q__PKB__R N, Q__PKB__RS N, Q__DZPO__R N, Q__PDZPO__R N, Q__PDZPO__RS N, VZOsiguren A2, ZOV__R N, ZOV__RS N, ZOVB__R N, Q__NO__R N, Mod N",
     "IDKontrol",
     {}},
    {"Import",
     "Name A30, FileName A200, DosWin I, Tip I",
     "",
     {}},
    {"NMes",
     "NMes +, Obl I, Name A30, PKod A4, TKod A10",
     "NMes",
     {}},
    {"DravoBasic",
     "DravoBasic +, My A2, Gody I, BULSTAT A13, EGN A10, F__EGNxLNCH A2, Familija__po__pasport A25, IP A2, PKod I, Oblast A15, Naseleno__mjasto A25, Adres__po__mestozhiveene A50, VOsiguren A2, Prodqlzhavane A1, Z1 A2, P1 A2, Z2 A2, P2 A2, Z3 A2, P3 A2, Z4 A2, P4 A2, Z5 A2, P5 A2, DStazh A5, OD I, BD I, MCH I, S1 I, S2 I, Osnova__bolnichni N, Q__BOLN__R N, Q__BOLN__RS N, Socialni N, Q__SC__R N, Q__SC__RS N, Brutno__vqzny N, Q__DOO__R N, Q__DOO__RS N, Q__U__R N, Q__PKB__R N, Q__PKB__RS N, DZPO__kod A8, Q__DZPO__R N, PDZPO__kod A8, Q__PDZPO__R N, Q__PDZPO__RS N, VZOsiguren A2, ZProdqlzhavane A1, Ot__den A2, Do__den A2, Osnova__ZOV N, ZOV__R N, ZOV__RS N, ZyBolnyOsnova N, ZOVB__R N, NO__Osnova N, Q__NO__R N, CHlysemy(broj) A1, EGNxLNCH__1 A10, F__EGNxLNCH__1 A2, EGNxLNCH__2 A10, F__EGNxLNCH__2 A2, EGNxLNCH__3 A10, F__EGNxLNCH__3 A2, EGNxLNCH__4 A10, F__EGNxLNCH__4 A2, EGNxLNCH__5 A10, F__EGNxLNCH__5 A2, EGNxLNCH__6 A10, F__EGNxLNCH__6 A2, Korekcija A2, Iztochnik A9, EcActNo I, KodNKID A4, ProfNo I, DayBD I, MonthBD I, YearBD I, Pol I, ODDZPO N, Status I, DateIzp D, ExportNo I, AllDay I, DayProfB I, DayTrZl I, DohParOb N, ParObDete N, TrUst I, VnZGVRS I, OtrCh I, ChIT I, ProcTZPB N, BTV N, ProcFGVRS N, ObDohZODFL N, DobPensOsig N, DobVnZOZ N, NetnVuzn N, DayBolnRab2007 I, NachDanuk2007 N",
     "DravoBasic",
     {{"i1", "Status", false}}},
    {"Obl",
     "Obl +, Name A20, Kod I",
     "Obl",
     {}},
    {"TPDravo",
     "TPDravo +, Kod A2, Name A30",
     "TPDravo",
     {}},
    {"PeriodMOD",
     "PeriodMOD +, FromDate D, Comment A100",
     "PeriodMOD",
     {}},
    {"MinOsigDoh",
     "MinOsigDoh +, Nom I, PeriodMOD I, Name A200, P1 N, P2 N, P3 N, P4 N, P5 N, P6 N, P7 N, P8 N, P9 N",
     "MinOsigDoh",
     {{"fk", "PeriodMOD", false}, {"uniq", "Nom, PeriodMOD", true}}},
    {"EconomActivity",
     "EconomActivity +, MinOsigDoh I, PeriodMOD I, Code A4, Name A200",
     "EconomActivity",
     {{"uniq", "PeriodMOD, Code", true}, {"fk1", "MinOsigDoh", false}, {"fk2", "PeriodMOD", false}}},
    {"Professions",
     "Professions +, PeriodMOD I, Code A8, Name A200",
     "Professions",
     {{"uniq", "PeriodMOD, Code", true}, {"fk", "PeriodMOD", false}}},
    {"Declr6",
     "Declr6 +, PopulnenoOt A50, Mesec I, Godina I, VnDOO N, VnUchPF N, VnDZPO N, VnPPF N, VnZO N, VnFGVRS N, DanukZODFL N, FlagChange I, Status I, DateIzp D, ExportNo I, DatePay D, KindPay I, AvDanukZDDFL N",
     "Declr6",
     {{"i1", "Status", false}}},
    {"RegDog",
     "RegDog +, CodCorrection I, TipDoc I, EGN A10, FlagCh I, FirstName A25, MiddleName A25, LastName A25, OsnDog I, NomDog A15, DateSkl D, OsnTrV N, Srok D, Dlujnost A60, KodNKP A8, EcAct A60, KodNKID A4, DatePrek D, Status I, DateIzp D, ExportNo I, EKATTE A5, DateSklDS D",
     "RegDog",
     {{"i1", "Status", false}}},
    {"Declr3",
     "Declr3 +, Mesec I, Godina I, VidOsiguren I, EGN A10, FlagEGNxLNCH I, Family A25, Initials A2, OtDen I, DoDen I, Dohod N, ProcentVn N, CodCorrection I, Status I, DateIzp D, ExportNo I",
     "Declr3",
     {{"i1", "Status", false}}},
    {"IntraStatR",
     "IntraStatR +, Kod A9, StranaIzpr A2, StranaPro A2, VidSdelka A2, StatProc A1, UslDost A3, VidTransport A2, NacTrSredst A2, RegionPotr A3, Neto I, KolDopM I, Stoinost I, StatStoinost I, DocDate D, DocVid A20, DocNomer A20, ExportNo I",
     "IntraStatR",
     {{"i1", "ExportNo", false}}},
    {"IntraStatRExp",
     "IntraStatRExp I, Godina I, Mesec I, PorNomer I, Tip I, Status I",
     "IntraStatRExp",
     {}},
    {"IntraStatSExp",
     "IntraStatSExp I, Godina I, Mesec I, PorNomer I, Tip I, Status I",
     "IntraStatSExp",
     {}},
    {"IntraStatS",
     "IntraStatS +, Kod A9, StranaPrist A2, VidSdelka A2, StatProc A1, UslDost A3, VidTransport A2, NacTrSredst A2, RegionPotr A3, Neto I, KolDopM I, Stoinost I, StatStoinost I, DocDate D, DocVid A20, DocNomer A20, ExportNo I",
     "IntraStatS",
     {{"i1", "ExportNo", false}}},
    {"ISHeadData",
     "IdentNoOp A13, KindIdentNoOp I, NameOp A60, IdentNo3 A13, KindIdentNo3 I, Name3 A60, PplName A60, PplTel A15",
     "",
     {}},
    {"Compens",
     "Compens +, PplEGN A10, FlagEGN I, PplName1 A25, PplName2 A25, PplName3 A25, KindDoc I, MarkerDopPr A1, NoBL A12, BeginBLDay I, BeginBLMonth I, BeginBLYear I, ToWorkDay I, ToWorkMonth I, ToWorkYear I, CountPrDoc I, CodesPrDoc A50, FlagDeclIBAN I, BIC A8, IBAN A22, ExportNo I, Pril15Info M240, SendType I",
     "Compens",
     {{"i1", "ExportNo", false}}},
    {"CompensExp",
     "CompensExp I, IzplNachVuzn I, IzplVuznMesec I, IzplVuznGodina I, IzplVuznData D, Status I, D1Data D",
     "CompensExp",
     {}},
    {"Declr1_2015",
     "ID +, Status I, ExportDate D, ExportNo I, F1 I, F2 I, F4 A10, F5 I, F6 A25, F7 A2, F8 I, F9 I, F10 I, F11 I, F12 I, F13 I, F14 I, F15 I, F16 I, F17 I, F18 I, F19 A5, F20 I, F21 I, F22 I, F23 I, F24 I, F25 I, F26 I, F27 I, F28 A4, F29 I, F30 I, F31 N, F32 N, F33 N, F34 N, F35 N, F36 N, F37 N, F38 N, F39 N, F40 N, F41 N, F42 N, F43 N, F44 N, F45 N, F46 N, F47 N, F48 N, F49 N, F50 N, F51 N, F52 N, F53 N, F54 N, F55 I, F56 I, KodPrekOsig I, DniNeplOtpOsigStaj I",
     "ID",
     {{"i1", "Status", false}}},
    {"Spr73_6_Period",
     "ID +, ExportDate D, Status I, TaxYear I, FlagTermination I, InsurerEIK A10, InsurerName A200, InsurerPhone A20, InsurerEMail A200, ReprName A200, ReprIdent A10",
     "ID",
     {{"i1", "Status", false}}},
    {"Spr73_6",
     "ID +, ID__Spr73_6_Period I, FlagChange I, FirstName A200, MiddleName A200, LastName A200, FlagEGN I, IdentNo A10, IsMainEmployer I, TaxBase251 N, TaxBase253 N, TaxBase49 N, TaxReductionDisabled N, TaxReductionIns N, TaxReductionHealthIns N, TaxReductionRetire N, TaxReductionDonation01 N, TaxReductionDonation02 N, TaxReductionDonation03 N, TaxReductionChildren N, TaxReductionChildrenDisab N, TaxBase491 N, Tax N, Diff18 N, Sum19Deducted N, Sum19Refund N, SumTaxDeducted N",
     "ID",
     {{"i1", "ID__Spr73_6_Period", false}}},
    {"Spr73_6_Income",
     "ID +, ID__Spr73_6 I, IncomeCode A3, EmployerEIK A10, EmployerName A200, Income N, HealthInsBG N, HealthInsForeign N, AdvanceTax N, TaxReductionIns N, TaxReductionDisabled N, TaxReductionHealthIns N, EIKTransfrom A10",
     "ID",
     {{"i1", "ID__Spr73_6", false}}},
  };
  return tables;
}

const std::vector<TableDef>& programTables()
{
  static const std::vector<TableDef> tables = {
    {"dosts", "Op +, Opname A40, Cod A10, Dost I, Firma I, CodKey A10", "Op", {{"codi", "CodKey", true}}},
    {"firmi", "Fir +, Name A50, Subdir A20, SubdirKey A20", "Fir", {{"subdiri", "SubdirKey", true}}},
    {"par", "Firma A50, Drugi A50", "", {}},
  };
  return tables;
}

const TableDef* findIn(const std::vector<TableDef>& tables, const QString& name)
{
  // A linear search that ignores case, as SQLite does for table names; the caller gets null for an
  // unknown name and must not free the result.
  for (const TableDef& def : tables) {
    if (name.compare(QLatin1String(def.name), Qt::CaseInsensitive) == 0) {
      return &def;
    }
  }
  return nullptr;
}

QStringList splitColumns(const char* columns)
{
  // An empty text gives an empty list, which is how a table without a primary key is recognised.
  // The texts are read as Latin-1, so names here must stay within it.
  QStringList list = QString::fromLatin1(columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (QString& c : list) {
    c = c.trimmed();
  }
  return list;
}

QString quotedList(const QStringList& names)
{
  QStringList quoted;
  for (const QString& n : names) {
    quoted << QuoteIdent(n);
  }
  return quoted.join(QStringLiteral(", "));
}

// The agency's territorial divisions, numbered by their order.
const char* const kTerritorialDivisions[] = {
  "Благоевград", "Бургас",     "Варна",   "Велико Търново", "Видин",        "Враца",     "Габрово",
  "Кърджали",    "Кюстендил",  "Ловеч",   "Монтана",        "Пазарджик",    "Перник",    "Плевен",
  "Пловдив",     "Разград",    "Русе",    "Силистра",       "Сливен",       "Смолян",    "София",
  "София област", "Ст.Загора", "Добрич",  "Търговище",      "Хасково",      "Шумен",     "Ямбол",
};

} // namespace Internal::CompanySchema

const TableDef* FindCompanyTableDef(const QString& table)
{
  return Internal::CompanySchema::findIn(Internal::CompanySchema::companyTables(), table);
}

const TableDef* FindProgramTableDef(const QString& table)
{
  return Internal::CompanySchema::findIn(Internal::CompanySchema::programTables(), table);
}

QList<FieldDef> TableFields(const TableDef& def)
{
  QList<FieldDef> fields;
  for (const QString& item : Internal::CompanySchema::splitColumns(def.fields)) {
    // The last blank divides name and type: "EmpName A50" gives EmpName and A50. A name may hold
    // brackets, as CHlysemy(broj) does, but no comma, since the text was split at the commas
    // before.
    const qsizetype blank = item.lastIndexOf(QLatin1Char(' '));
    fields.append(FieldDef{item.left(blank), item.mid(blank + 1)});
  }
  return fields;
}

QStringList TableFieldNames(const TableDef& def)
{
  QStringList names;
  for (const FieldDef& f : TableFields(def)) {
    names << f.name;
  }
  return names;
}

// Only the first character picks the type, and only A uses the rest: A13 becomes VARCHAR(13),
// while M200 becomes plain TEXT. An empty or unknown code falls through to TEXT.
QString SqlTypeOf(const QString& typeCode, bool primaryAutoInc)
{
  const QChar kind = typeCode.isEmpty() ? QChar() : typeCode.at(0);
  if (kind == QLatin1Char('A')) {
    return QStringLiteral("VARCHAR(%1)").arg(typeCode.mid(1));
  }
  if (kind == QLatin1Char('I')) {
    return QStringLiteral("INTEGER");
  }
  if (kind == QLatin1Char('S')) {
    return QStringLiteral("SMALLINT");
  }
  if (kind == QLatin1Char('N')) {
    return QStringLiteral("FLOAT");
  }
  if (kind == QLatin1Char('D')) {
    return QStringLiteral("DATE");
  }
  if (kind == QLatin1Char('M')) {
    return QStringLiteral("TEXT");
  }
  if (kind == QLatin1Char('+')) {
    // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so the key must
    // be part of the column itself. When the caller does not make it the sole key, the column is a
    // plain INTEGER.
    return primaryAutoInc ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : QStringLiteral("INTEGER");
  }
  return QStringLiteral("TEXT");
}

// SQLite keeps index names unique in the whole database, while the definitions reuse short ones:
// i1 of Declr6 and i1 of Declr3 become Declr6_i1 and Declr3_i1.
QString SqlIndexName(const QString& table, const QString& index) { return table + QLatin1Char('_') + index; }

void CreateIndexFromDefinition(const QSqlDatabase& db, const QString& table, const TableIndexDef& index)
{
  const QStringList columns = Internal::CompanySchema::splitColumns(index.columns);
  // The four values go in with one arg call, so a percent sign in a name is not taken for a
  // placeholder.
  ExecSql(db, QStringLiteral("create %1index %2 on %3 (%4)")
                  .arg(index.unique ? QStringLiteral("unique ") : QString(),
                       QuoteIdent(SqlIndexName(table, QLatin1String(index.name))), QuoteIdent(table),
                       Internal::CompanySchema::quotedList(columns)));
}

void CreateTableFromDefinition(const QSqlDatabase& db, const TableDef& def, int fieldCount)
{
  QList<FieldDef> fields = TableFields(def);
  // A negative count, or one not below the number of fields, keeps the full list. A shorter one
  // must still take in every primary key column: for "on" that is at least 2, because the key is
  // Op and Nast.
  if (fieldCount >= 0 && fieldCount < fields.size()) {
    fields = fields.mid(0, fieldCount);
  }
  const QStringList primary = Internal::CompanySchema::splitColumns(def.primary);
  // True only for a single key column that is also the first field and has the type +. Compens
  // qualifies; CompensExp has a single key of type I, and "on" has two key columns, so both get a
  // separate key clause.
  const bool autoIncKey = primary.size() == 1 && !fields.isEmpty() && fields.first().name == primary.first() &&
                          fields.first().type == QLatin1String("+");
  QStringList columns;
  QStringList names;
  for (const FieldDef& f : fields) {
    columns << QuoteIdent(f.name) + QLatin1Char(' ') + SqlTypeOf(f.type, autoIncKey && f.name == primary.first());
    names << f.name;
  }
  if (!primary.isEmpty() && !autoIncKey) {
    columns << QStringLiteral("primary key (%1)").arg(Internal::CompanySchema::quotedList(primary));
  }
  const QString table = QLatin1String(def.name);
  ExecSql(db, QStringLiteral("create table %1 (%2)").arg(QuoteIdent(table), columns.join(QStringLiteral(", "))));
  for (const TableIndexDef& index : def.indexes) {
    // An index goes in only when all its columns made it into the table. Declr6 cut to 12 fields
    // ends before Status and gets no i1; with 13 it does. The comparison minds case, so an index
    // column written differently from its field is left out without an error.
    bool present = true;
    for (const QString& c : Internal::CompanySchema::splitColumns(index.columns)) {
      present = present && names.contains(c);
    }
    if (present) {
      CreateIndexFromDefinition(db, table, index);
    }
  }
}

void CreateCompanyTable(const QSqlDatabase& db, const QString& table, int fieldCount)
{
  const TableDef* def = FindCompanyTableDef(table);
  // The name must be in the definitions; Q_ASSERT checks this in debug builds only.
  Q_ASSERT(def);
  CreateTableFromDefinition(db, *def, fieldCount);
}

void CreateCompanyTableUpTo(const QSqlDatabase& db, const QString& table, const QString& lastField)
{
  const TableDef* def = FindCompanyTableDef(table);
  Q_ASSERT(def);
  // For RegDog up to EKATTE the position is 21, so 22 of the 23 fields are made, without
  // DateSklDS. The last field must be written exactly as in the definition: an unknown one gives a
  // count of 0, a table without columns, which SQLite refuses.
  CreateTableFromDefinition(db, *def, int(TableFieldNames(*def).indexOf(lastField)) + 1);
}

// Fiddor and Fiddors are not listed; EnsureFiddorTables makes them. CreateCompanyTables makes a
// table only when it is named here, so a new definition needs an entry in this list too. The
// definitions declare no foreign keys, so the database itself does not demand this order.
QStringList NewCompanyTableOrder()
{
  return {QStringLiteral("on"),             QStringLiteral("opt"),           QStringLiteral("ver"),
          QStringLiteral("Employer"),       QStringLiteral("IDKontrl"),      QStringLiteral("Import"),
          QStringLiteral("NMes"),           QStringLiteral("DravoBasic"),    QStringLiteral("Obl"),
          QStringLiteral("TPDravo"),        QStringLiteral("PeriodMOD"),     QStringLiteral("MinOsigDoh"),
          QStringLiteral("EconomActivity"), QStringLiteral("Professions"),   QStringLiteral("Declr6"),
          QStringLiteral("RegDog"),         QStringLiteral("Declr3"),        QStringLiteral("IntraStatR"),
          QStringLiteral("IntraStatRExp"),  QStringLiteral("IntraStatSExp"), QStringLiteral("IntraStatS"),
          QStringLiteral("ISHeadData"),     QStringLiteral("Compens"),       QStringLiteral("CompensExp"),
          QStringLiteral("Declr1_2015"),    QStringLiteral("Spr73_6_Period"), QStringLiteral("Spr73_6"),
          QStringLiteral("Spr73_6_Income")};
}

void CreateCompanyTables(const QSqlDatabase& db)
{
  // Tables, version row and divisions share one transaction and are committed at the end, so no
  // other connection sees a database with only part of them. The tables must not exist yet, since
  // each is made by a plain create table.
  SqlTransaction transaction(db);
  for (const QString& table : NewCompanyTableOrder()) {
    CreateCompanyTable(db, table);
  }
  // The tables were made with their full field lists, so the database starts at the current
  // version.
  ExecSql(db, QStringLiteral("insert into \"ver\" (\"Ver\") values (?)"), {kCurrentCompanyVersion});
  FillTerritorialDivisions(db);
  transaction.commit();
}

void FillTerritorialDivisions(const QSqlDatabase& db)
{
  // Clearing first lets the function run again without doubling the rows. SQLite does not reuse
  // AUTOINCREMENT numbers, so a second run on a new database continues the column TPDravo from 29,
  // while Kod is again 1 to 28.
  ExecSql(db, QStringLiteral("delete from \"TPDravo\""));
  int kod = 0;
  for (const char* name : Internal::CompanySchema::kTerritorialDivisions) {
    // Raised before the insert, so the first name gets 1 and the last 28. The code is the place in
    // the array: a name added in the middle shifts all codes after it.
    ++kod;
    ExecSql(db, QStringLiteral("insert into \"TPDravo\" (\"Kod\", \"Name\") values (?, ?)"),
            {QString::number(kod), QString::fromUtf8(name)});
  }
}

void EnsureFiddorTables(const QSqlDatabase& db)
{
  for (const char* table : {"Fiddors", "Fiddor"}) {
    // Each table is checked by itself, so one that exists keeps its rows and only the other is
    // made.
    if (!TableExists(db, QLatin1String(table))) {
      CreateCompanyTable(db, QLatin1String(table));
    }
  }
}

void CreateProgramTables(const QSqlDatabase& db)
{
  // Asked once before the lock and once under it; the second answer decides what is created. A
  // table counts as present by its name alone; its fields are not compared.
  const auto missing = [&db] {
    std::vector<const TableDef*> tables;
    for (const TableDef& def : Internal::CompanySchema::programTables()) {
      if (!TableExists(db, QLatin1String(def.name))) {
        tables.push_back(&def);
      }
    }
    return tables;
  };
  // A later start finds every table and writes nothing; the first makes them
  // all in one write transaction (one flush, and none of them when one fails),
  // looking again under its lock for what another copy made meanwhile.
  if (missing().empty()) {
    return;
  }
  ImmediateTransaction transaction(db);
  for (const TableDef* def : missing()) {
    CreateTableFromDefinition(db, *def);
  }
  transaction.commit();
}

QVariant NormalisedKey(const QString& text)
{
  // An empty text becomes a null, which a SQLite unique index accepts any number of times, unlike
  // an empty string. Case folding covers Cyrillic letters too, while SQLite's own NOCASE ignores
  // case only for the 26 ASCII letters.
  return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text.toCaseFolded());
}
