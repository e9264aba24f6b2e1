/*
 * Describes the DravoBasic row as constant tables that the shared declaration code reads instead
 * of code of its own for each column. Columns() gives the stored fields, Lookups() the calculated
 * text columns, CodeListDefs() the lists those texts come from, and BatchKind() the table as the
 * batch code sees it. The tables are tied together by field names and by list positions, and
 * nothing here checks those ties at compile time. DefineFields() and Label() pass the tables on to
 * the shared helpers.
 */
#include "Declr1Record.h"

#include "ImportClear.h"

namespace Declr1 {

// Each entry holds the field name, type, size, label and display format. Only strings carry a
// size; the other types have 0. An empty label hides the column, which is how a coded field such
// as Pol stays out of sight while its look-up PolL shows the text. The names have to match the
// database columns letter for letter, odd spellings and brackets as in "CHlysemy(broj)" included.
// The order of the entries is the order of the fields in the data set.
const QList<DeclrColumn>& Columns()
{
  // Short names that keep each table entry on one line; they exist only inside this function.
  constexpr FieldType I = FieldType::Integer;
  constexpr FieldType S = FieldType::String;
  constexpr FieldType N = FieldType::Float;
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference. The floats show two decimals, except Q__DOO__R and Q__DOO__RS, which show three.
  static const QList<DeclrColumn> columns = {
      {"DravoBasic", FieldType::AutoInc, 0, "", ""},
      {"My", S, 2, "Месец", ""},
      {"Gody", I, 0, "Година", ""},
      {"BULSTAT", S, 13, "", ""},
      {"EGN", S, 10, "ЕГН", ""},
      {"F__EGNxLNCH", S, 2, "", ""},
      {"Familija__po__pasport", S, 25, "Фамилия", ""},
      {"IP", S, 2, "Инициали", ""},
      {"PKod", I, 0, "Пощенски код", ""},
      {"Oblast", S, 15, "Област", ""},
      {"Naseleno__mjasto", S, 25, "Населено място", ""},
      {"Adres__po__mestozhiveene", S, 50, "Адрес", ""},
      {"VOsiguren", S, 2, "Вид осигурен", ""},
      {"Prodqlzhavane", S, 1, "", ""},
      {"Z1", S, 2, "З1", ""},
      {"P1", S, 2, "П1", ""},
      {"Z2", S, 2, "З2", ""},
      {"P2", S, 2, "П2", ""},
      {"Z3", S, 2, "З3", ""},
      {"P3", S, 2, "П3", ""},
      {"Z4", S, 2, "З4", ""},
      {"P4", S, 2, "П4", ""},
      {"Z5", S, 2, "З5", ""},
      {"P5", S, 2, "П5", ""},
      {"DStazh", S, 5, "ДСтаж", ""},
      {"OD", I, 0, "ОД", ""},
      {"BD", I, 0, "БД", ""},
      {"MCH", I, 0, "МЧ", ""},
      {"S1", I, 0, "С1", ""},
      {"S2", I, 0, "С2", ""},
      {"Osnova__bolnichni", N, 0, "Основа болнични", "0.00"},
      {"Q__BOLN__R", N, 0, "% БОЛН Р", "0.00"},
      {"Q__BOLN__RS", N, 0, "% БОЛН РС", "0.00"},
      {"Socialni", N, 0, "Социални", "0.00"},
      {"Q__SC__R", N, 0, "% СЦ Р", "0.00"},
      {"Q__SC__RS", N, 0, "% СЦ РС", "0.00"},
      {"Brutno__vqzny", N, 0, "Брутно възн.", "0.00"},
      {"Q__DOO__R", N, 0, "% ДОО Р", "0.000"},
      {"Q__DOO__RS", N, 0, "% ДОО РС", "0.000"},
      {"Q__U__R", N, 0, "% У Р", "0.00"},
      {"Q__PKB__R", N, 0, "% ПКБ Р", "0.00"},
      {"Q__PKB__RS", N, 0, "% ПКБ РС", "0.00"},
      {"DZPO__kod", S, 8, "ПДЗПО код", ""},
      {"Q__DZPO__R", N, 0, "% ПДЗПО Р", "0.00"},
      {"PDZPO__kod", S, 8, "ДЗПО код", ""},
      {"Q__PDZPO__R", N, 0, "% ДЗПО Р", "0.00"},
      {"Q__PDZPO__RS", N, 0, "% ДЗПО РС", "0.00"},
      {"VZOsiguren", S, 2, "ВЗОсигурен", ""},
      {"ZProdqlzhavane", S, 1, "", ""},
      {"Ot__den", S, 2, "От ден", ""},
      {"Do__den", S, 2, "До ден", ""},
      {"Osnova__ZOV", N, 0, "Основа ЗОВ", "0.00"},
      {"ZOV__R", N, 0, "ЗОВ Р", "0.00"},
      {"ZOV__RS", N, 0, "ЗОВ РС", "0.00"},
      {"ZyBolnyOsnova", N, 0, "З.Болн.Основа", "0.00"},
      {"ZOVB__R", N, 0, "ЗОВБ Р", "0.00"},
      {"NO__Osnova", N, 0, "НО Основа", "0.00"},
      {"Q__NO__R", N, 0, "% НО Р", "0.00"},
      {"CHlysemy(broj)", S, 1, "Чл.сем.(брой)", ""},
      {"EGNxLNCH__1", S, 10, "ЕГН/ЛНЧ 1", ""},
      {"F__EGNxLNCH__1", S, 2, "", ""},
      {"EGNxLNCH__2", S, 10, "ЕГН/ЛНЧ 2", ""},
      {"F__EGNxLNCH__2", S, 2, "", ""},
      {"EGNxLNCH__3", S, 10, "ЕГН/ЛНЧ 3", ""},
      {"F__EGNxLNCH__3", S, 2, "", ""},
      {"EGNxLNCH__4", S, 10, "ЕГН/ЛНЧ 4", ""},
      {"F__EGNxLNCH__4", S, 2, "", ""},
      {"EGNxLNCH__5", S, 10, "ЕГН/ЛНЧ 5", ""},
      {"F__EGNxLNCH__5", S, 2, "", ""},
      {"EGNxLNCH__6", S, 10, "ЕГН/ЛНЧ 6", ""},
      {"F__EGNxLNCH__6", S, 2, "", ""},
      {"Iztochnik", S, 9, "", ""},
      {"EcActNo", I, 0, "Номер ик.дейност", ""},
      {"KodNKID", S, 4, "Код НКИД", ""},
      {"ProfNo", I, 0, "Номер професия", ""},
      {"DayBD", I, 0, "Ден на раждане", ""},
      {"MonthBD", I, 0, "Месец на раждане", ""},
      {"YearBD", I, 0, "Година на раждане", ""},
      {"Pol", I, 0, "", ""},
      {"ODDZPO", N, 0, "Ос. доход за ДЗПО", "0.00"},
      {"Korekcija", S, 2, "", ""},
      {"Status", I, 0, "", ""},
      {"DateIzp", FieldType::Date, 0, "", ""},
      {"ExportNo", I, 0, "", ""},
      {"AllDay", I, 0, "Работни дни", ""},
      {"DayProfB", I, 0, "Дни проф. болест", ""},
      {"DayTrZl", I, 0, "Дни труд. злополука", ""},
      {"DohParOb", N, 0, "Доход за пар. обезщ.", "0.00"},
      {"ParObDete", N, 0, "Пар. обезщ. за отгл. дете 2г.", "0.00"},
      {"TrUst", I, 0, "", ""},
      {"VnZGVRS", I, 0, "", ""},
      {"OtrCh", I, 0, "Отработени часове", ""},
      {"ChIT", I, 0, "Часове ИТ", ""},
      {"ProcTZPB", N, 0, "% ТЗПБ", "0.00"},
      {"BTV", N, 0, "БТВ", "0.00"},
      {"ProcFGVRS", N, 0, "% ФГВРС", "0.00"},
      {"ObDohZODFL", N, 0, "Облагаем доход по ЗОДФЛ", "0.00"},
      {"DobPensOsig", N, 0, "Доброволно пенс. осиг.", "0.00"},
      {"DobVnZOZ", N, 0, "Доброволни вноски за ЗО и застраховки", "0.00"},
      {"NetnVuzn", N, 0, "Нетно възнаграждение", "0.00"},
      {"DayBolnRab2007", I, 0,
       "Дни във временна неработоспособност с изплатено възнаграждение от работодателя", ""},
      {"NachDanuk2007", N, 0, "Начислен месечен данък", "0.00"},
  };
  return columns;
}

// Each entry holds the new column's name, the stored field it translates, the position of the code
// list, the list's text field, its size and the label. The position counts from 0 in
// CodeListDefs(): PolL has 3, so the value of Pol is looked up in memPol and its "Tip" text of
// size 10 is shown. TrUstL and VnZGVRSL share list 4, memYN. Text field and size repeat those of
// the list and must be changed in both places.
const QList<DeclrLookup>& Lookups()
{
  static const QList<DeclrLookup> lookups = {
      {"F__EGNxLNCHL", "F__EGNxLNCH", 0, "Flag", 10, "Флаг ЕГН/ЛНЧ"},
      {"ProdqlzhavaneL", "Prodqlzhavane", 1, "Tip", 20, "Продължаване"},
      {"ZProdqlzhavaneL", "ZProdqlzhavane", 1, "Tip", 20, "ЗПродължаване"},
      {"F__EGNxLNCH__1L", "F__EGNxLNCH__1", 0, "Flag", 10, "Чужденец 1"},
      {"F__EGNxLNCH__2L", "F__EGNxLNCH__2", 0, "Flag", 10, "Чужденец 2"},
      {"F__EGNxLNCH__3L", "F__EGNxLNCH__3", 0, "Flag", 10, "Чужденец 3"},
      {"F__EGNxLNCH__4L", "F__EGNxLNCH__4", 0, "Flag", 10, "Чужденец 4"},
      {"F__EGNxLNCH__5L", "F__EGNxLNCH__5", 0, "Flag", 10, "Чужденец 5"},
      {"F__EGNxLNCH__6L", "F__EGNxLNCH__6", 0, "Flag", 10, "Чужденец 6"},
      {"PolL", "Pol", 3, "Tip", 10, "Пол"},
      {"KorekcijaL", "Korekcija", 2, "Tip", 20, "Корекция"},
      {"TrUstL", "TrUst", 4, "Tip", 10, "Трудоустроен"},
      {"VnZGVRSL", "VnZGVRS", 4, "Tip", 10, "Вноски по ЗГВРС"},
  };
  return lookups;
}

// Each entry holds the list's name, key field, text field, text size and the function that fills
// it. Lookups() refers to these lists by position, so a new list belongs at the end; one inserted
// at the front would make PolL read memCodCor instead of memPol.
const QList<DeclrCodeListDef>& CodeListDefs()
{
  static const QList<DeclrCodeListDef> defs = {
      {"memFlagCh", "Cod", "Flag", 10, &FillEgnLnchKinds},
      {"memContinue", "Cod", "Tip", 20, &FillContinueKinds},
      {"memCodCor", "Cod", "Tip", 20, &FillCorrectionCodes018},
      {"memPol", "Cod", "Tip", 10, &FillSexKinds},
      {"memYN", "Cod", "Tip", 10, &FillYesNo},
  };
  return defs;
}

// The table and its key field bear the same name, hence DravoBasic twice. DateIzp is the field for
// the send date.
const DeclrBatchKind& BatchKind()
{
  // The lambda only stores the call: current rows are cleared when the batch code invokes it, not
  // when this object is built.
  static const DeclrBatchKind kind{QStringLiteral("DravoBasic"), QStringLiteral("DravoBasic"),
                                   QStringLiteral("DateIzp"), true, [] { return ClearCurrentDeclr1(); }};
  return kind;
}

// The positions in Lookups() fit the lists only if they stand in the order of CodeListDefs().
void DefineFields(DataSet& dataSet, DeclrCodeLists* lists) { DefineDeclrFields(dataSet, Columns(), Lookups(), lists); }

// Both tables are needed: for Pol the column table holds just an empty label, while the text "Пол"
// stands in the look-up table under PolL.
QString Label(const QString& fieldName) { return DeclrLabel(Columns(), Lookups(), fieldName); }

} // namespace Declr1
