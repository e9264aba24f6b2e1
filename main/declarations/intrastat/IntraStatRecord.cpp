/*
 * Builds the two descriptions, arrivals and dispatches, that the forms and the send work from.
 * make() combines the file kind with the column list, the picker indexes, the batch rules and the
 * captions; a flag chooses the parts that differ. The indexes in pickers() are positions in
 * IntraStatCodeListDefs, so the two must be changed together. Each description is built on first
 * use and then shared by reference for the rest of the run.
 */
#include "IntraStatRecord.h"

#include "DeclrBatches.h"
#include "ImportClear.h"

namespace Internal::IntraStatRecordImpl {

// The first column is the key and is named after its table, as keyField in make() expects.
// Arrivals have two country columns, dispatches one, which makes 18 columns against 17.
QList<DeclrColumn> columns(bool arrivals)
{
  constexpr FieldType A = FieldType::String;
  constexpr FieldType I = FieldType::Integer;
  QList<DeclrColumn> c{{arrivals ? "IntraStatR" : "IntraStatS", FieldType::AutoInc, 0, "", ""},
                       {"Kod", A, 9, "Код на стоката", ""}};
  if (arrivals) {
    c.append({"StranaIzpr", A, 2, "Страна на изпращане", ""});
    c.append({"StranaPro", A, 2, "Страна на произход", ""});
  } else {
    c.append({"StranaPrist", A, 2, "Страна на пристигане", ""});
  }
  // RegionPotr keeps its field name in both kinds; the label alone changes. ExportNo has an empty
  // label, as has the key.
  c.append({{"VidSdelka", A, 2, "Вид на сделката", ""},
            {"StatProc", A, 1, "Статистическа процедура", ""},
            {"UslDost", A, 3, "Условия на доставка", ""},
            {"VidTransport", A, 2, "Вид транспорт", ""},
            {"NacTrSredst", A, 2, "Нац. на тр. средство", ""},
            {"RegionPotr", A, 3, arrivals ? "Регион на потребление" : "Регион на произход", ""},
            {"Neto", I, 0, "Нето тегло в кг.", ""},
            {"KolDopM", I, 0, "Количество по доп. мярка", ""},
            {"Stoinost", I, 0, "Стойност в лв.", ""},
            {"StatStoinost", I, 0, "Стат. стойност в лв.", ""},
            {"DocDate", FieldType::Date, 0, "Дата на документ", ""},
            {"DocVid", A, 20, "Вид на документ", ""},
            {"DocNomer", A, 20, "Номер на документ", ""},
            {"ExportNo", I, 0, "", ""}});
  return c;
}

// Maps a code column to the position of its nomenclature: UslDost gives 5, which is ISUslDost.txt.
// Text columns left out here, DocVid and DocNomer, have no picker.
QHash<QString, int> pickers(bool arrivals)
{
  QHash<QString, int> p{{QStringLiteral("Kod"), 0},          {QStringLiteral("VidSdelka"), 3},
                        {QStringLiteral("StatProc"), 4},     {QStringLiteral("UslDost"), 5},
                        {QStringLiteral("VidTransport"), 6}, {QStringLiteral("NacTrSredst"), 2},
                        {QStringLiteral("RegionPotr"), 7}};
  if (arrivals) {
    // The country of dispatch is picked from the EU list (1), the country of origin from the full
    // list (2).
    p.insert(QStringLiteral("StranaIzpr"), 1);
    p.insert(QStringLiteral("StranaPro"), 2);
  } else {
    p.insert(QStringLiteral("StranaPrist"), 1);
  }
  return p;
}

IntraStatDescription make(bool arrivals)
{
  const IntraStatKind& file = arrivals ? IntraStatArrivals() : IntraStatDispatches();
  IntraStatDescription d;
  // The address is kept, not a copy, so the file kind has to live as long as the description.
  d.file = &file;
  d.batch.table = file.rowsTable;
  d.batch.keyField = file.rowsTable;
  // Current rows are marked with ExportNo 0, not NULL; the queries of the send compare with 0
  // accordingly.
  d.batch.currentExportNoNull = false;
  // Lambdas without captures convert to a common function pointer type, which lets the conditional
  // choose between them; adding a capture to one would stop this from compiling.
  d.batch.clearCurrent = arrivals ? [] { return ClearCurrentIntraStatR(); } : [] { return ClearCurrentIntraStatS(); };
  d.batch.headerTable = file.headerTable;
  // The latest period comes first, and within a month the highest sequence number.
  d.batch.headerOrder = QStringLiteral("\"Godina\" desc, \"Mesec\" desc, \"PorNomer\" desc");
  d.batch.headerCaption = [](const QSqlRecord& r) {
    return IntraStatBatchCaption(r.value(QStringLiteral("Godina")).toInt(), r.value(QStringLiteral("Mesec")).toInt(),
                                 r.value(QStringLiteral("Tip")).toInt(), r.value(QStringLiteral("PorNomer")).toInt());
  };
  d.columns = columns(arrivals);
  d.pickerList = pickers(arrivals);
  const QString title = QStringLiteral("Декларация \"") + file.title + QStringLiteral("\" (ИНТРАСТАТ)");
  d.dataObject = file.rowsTable + QStringLiteral("Data");
  d.dataCaption = QStringLiteral("Текущи данни по ") + title;
  d.expObject = file.headerTable;
  d.expCaption = QStringLiteral("Информация за изпратени данни по ") + title;
  d.sendCaption = QStringLiteral("Изпращане на ") + title;
  return d;
}

} // namespace Internal::IntraStatRecordImpl

const QList<IntraStatCodeListDef>& IntraStatCodeListDefs()
{
  // The code widths equal those of the columns they fill, for example 9 for Kod and 3 for UslDost,
  // so a picked code fits its field.
  static const QList<IntraStatCodeListDef> defs{
      {"ISStoki.txt", 9, 168},      {"ISCountriesEU.txt", 2, 20}, {"ISCountries.txt", 2, 20},
      {"ISVidSdelka.txt", 2, 250},  {"ISStatProc.txt", 1, 100},   {"ISUslDost.txt", 3, 100},
      {"ISVidTransport.txt", 2, 100}, {"ISCitiesBG.txt", 3, 20}};
  return defs;
}

const IntraStatDescription& IntraStatArrivalsDescription()
{
  static const IntraStatDescription d = Internal::IntraStatRecordImpl::make(true);
  return d;
}

const IntraStatDescription& IntraStatDispatchesDescription()
{
  static const IntraStatDescription d = Internal::IntraStatRecordImpl::make(false);
  return d;
}

QString IntraStatTypeName(int tip)
{
  return tip == 0 ? QStringLiteral("Основна") : tip == 1 ? QStringLiteral("Коригираща") : QString();
}

// For a type other than 0 or 1 the name is empty and two blanks stand between the period and the
// number.
QString IntraStatBatchCaption(int godina, int mesec, int tip, int porNomer)
{
  return DeclrBatchPeriodCaption(godina, mesec) + QLatin1Char(' ') + IntraStatTypeName(tip) + QLatin1Char(' ') +
         QString::number(porNomer);
}
