/*
 * Describes the Compens table once for the forms and batch code that work on it: its columns,
 * look-up columns, code lists and batch kind, together with the codes of attached documents.
 * Record and AttachedDocumentCodes each build a static object on first use and return a reference
 * to it, so callers share one unchanging description. FillAttachedDocumentCodes copies the codes
 * into a data set, where they can be shown as rows. The look-ups refer to the code lists by
 * position and to the columns by name, so these parts have to be changed together.
 */
#include "CompensRecord.h"

#include "CompensBatches.h"
#include "ImportClear.h"

namespace Compens {

const DeclrRecordKind& Record()
{
  constexpr FieldType I = FieldType::Integer;
  constexpr FieldType A = FieldType::String;
  // Designated initialisers must follow the order in which DeclrRecordKind declares its members.
  // The number in a look-up is the index of its list in codeLists: SendTypeL has 3 and reads
  // memSendType, the fourth list. A list inserted earlier or moved shifts these numbers, and the
  // look-up would show names from the wrong list. The text sizes go in pairs too, as with the 110
  // of KindDocL and memKindDoc. The start and end of the sick leave are three integer columns
  // each, so code that needs a date has to put it together from day, month and year.
  static const DeclrRecordKind record{
      .columns =
          {
              {"Compens", FieldType::AutoInc, 0, "", ""},
              {"PplEGN", A, 10, "ЕГН/ЛНЧ", ""},
              {"FlagEGN", I, 0, "", ""},
              {"PplName1", A, 25, "Име", ""},
              {"PplName2", A, 25, "Презиме", ""},
              {"PplName3", A, 25, "Фамилия", ""},
              {"KindDoc", I, 0, "", ""},
              {"MarkerDopPr", A, 1, "Маркер за доп. представени приложения", ""},
              {"NoBL", A, 12, "Номер на БЛ", ""},
              {"BeginBLDay", I, 0, "Начало БЛ - ден", "00"},
              {"BeginBLMonth", I, 0, "Начало БЛ - месец", "00"},
              {"BeginBLYear", I, 0, "Начало БЛ - година", "0000"},
              {"ToWorkDay", I, 0, "Край БЛ - ден", "00"},
              {"ToWorkMonth", I, 0, "Край БЛ - месец", "00"},
              {"ToWorkYear", I, 0, "Край БЛ - година", "0000"},
              {"CountPrDoc", I, 0, "Брой приложени документи", ""},
              {"CodesPrDoc", A, 50, "Кодове на приложени документи", ""},
              {"FlagDeclIBAN", I, 0, "", ""},
              {"BIC", A, 8, "BIC", ""},
              {"IBAN", A, 22, "IBAN", ""},
              {"ExportNo", I, 0, "", ""},
              {"Pril15Info", FieldType::Memo, 0, "", ""},
              {"SendType", I, 0, "", ""},
          },
      .lookups =
          {
              {"FlagEGNL", "FlagEGN", 0, "Flag", 10, "Флаг ЕГН/ЛНЧ"},
              {"KindDocL", "KindDoc", 1, "Name", 110, "Вид на основния документ"},
              {"FlagDeclIBANL", "FlagDeclIBAN", 2, "Name", 50, "Декларирана банкова сметка"},
              {"SendTypeL", "SendType", 3, "Name", 20, "Тип на изпращане"},
          },
      .codeLists =
          {
              {"memFlagCh", "Cod", "Flag", 10, &FillEgnLnchKinds},
              {"memKindDoc", "Cod", "Name", 110, &FillDocumentKinds},
              {"memDeclIBAN", "Cod", "Name", 50, &FillDeclIbanKinds},
              {"memSendType", "Cod", "Name", 20, &FillPeriodKinds},
          },
      .batch =
          [] {
            // The lambda is called at once, while the static record is still being built. Nothing
            // it calls directly may use Record(), since entering the initialisation of a static
            // again from within itself is undefined behaviour. Members not set here keep the
            // defaults of DeclrBatchKind.
            DeclrBatchKind k;
            k.table = QStringLiteral("Compens");
            k.keyField = QStringLiteral("Compens");
            // Current rows are recognised by ExportNo 0, not by a null ExportNo.
            k.currentExportNoNull = false;
            // This body runs only when the current rows are cleared, after the record is complete.
            k.clearCurrent = [] { return ClearCurrentCompens(); };
            k.currentField = QStringLiteral("ExportNo");
            // Only the address is kept, so CompensBatchOps() must return an object that lives as
            // long as the static record.
            k.ops = &CompensBatchOps();
            return k;
          }(),
  };
  return record;
}

const QList<QPair<QString, QString>>& AttachedDocumentCodes()
{
  // A list of pairs and not a map, because the code is no unique key: "18" stands for two
  // documents, and a map would keep one of them. A search by code alone stops at the first. The
  // codes are texts, so "01" keeps its leading zero, and the sequence has gaps (no "10" or "13").
  static const QList<QPair<QString, QString>> codes = {
      {"01", "Анкетен лист - за случаите по чл. 11, ал.1, т.1-5 от Наредбата за медицинската експертиза"},
      {"02", "Декларация за обстоятелствата за изплащане на парично обезщетение при раждане – приложение № 1 към "
             "чл. 3, ал. 4 от наредбата"},
      {"03", "Копие от протокол на ЛКК за тежко заболяванена майката в случаите по чл. 167 КТ- за "
             "самоосигуряващо се лице"},
      {"04", "Копие от препис-извлечение от акта за смърт на майката и/или бащата на детето в случаите по чл. 167 "
             "КТ- за самоосигуряващо се лице"},
      {"05", "(Валидно до 31.12.2014г.) Декларация по чл.39 от Наредбата за медицинската експертиза на "
             "работоспособността за гледане на болен член от семейството"},
      {"06", "Заверено от осигурителя копие от заповед за разрешаване на отпуска"},
      {"07", "Копие от удостоверението за раждане на детето, когато то не е български гражданин - за "
             "самоосигуряващо се лице"},
      {"08", "Заверено от осигурителя копие от удостоверението за раждане на детето, когато то не е български "
             "гражданин - за осигурено лице"},
      {"09", "Заверено от осигурителя копие от акта за прекратяване на правоотношението в случаите на ликвидация "
             "или прекратяване на осигурителя"},
      {"11", "Препис от съдебното решение или от заповед на директора на дирекция \"Социално подпомагане\" за "
             "настаняване на детето по реда на чл.26 от ЗЗД в семейство на роднини или близки или приемно "
             "семейство."},
      {"12", "Копие от акта на кмета на общината или на определено от него длъжностно лице за назначаване на "
             "настойник"},
      {"14", "Декларация за изплащане на обезщетението - приложение №7 към чл.8 от наредбата"},
      {"15", "Удостоверение за получено среднодневно/средночасово брутно трудово възнаграждение от лицето като "
             "трудоустроено за месеца, през който изтича периодът на трудоустрояването"},
      {"16", "Удостоверение за размера на дневното парично обезщетение при бременност и раждане за преоди преди "
             "01.01.2007г. - за случаите по чл. 49, ал.2 от КСО"},
      {"17", "Други документи"},
      {"18", "Документ от лечебното заведение, удостоверяващ датата на изписване на детето - за самоосигуряващо "
             "се лице"},
      {"18", "Декларация от осигурителя/самоосигуряващия се относно правото на парично обезщетение – приложение № "
             "15 към чл. 3, ал. 2 от наредбата"},
      {"19", "Заверено от осигурителя копие от документ от лечебното заведение, удостоверяващ датата на "
             "изписване на детето - за осигурено лице"},
      {"20", "Копие от съдебното решение за осиновяване - за самоосигуряващо се лице"},
      {"21", "Копие от акта за предаване на детето за осиновяване - за самоосигуряващо се лице"},
      {"22", "Копие от заповедта за разрешен платен годишен отпуск за случаите по чл. 9, ал. 3, изречение второ "
             "от Наредбата за медицинската експертиза."},
  };
  return codes;
}

void FillAttachedDocumentCodes(MemDataSet& list)
{
  // Fields are added only to a list that has none, so the same list can be filled again. A list
  // that comes with its own fields must already have Kod and Name, as the loop writes to both.
  if (list.fieldCount() == 0) {
    list.addField(QStringLiteral("Kod"), FieldType::String, 2)->setDisplayLabel(QStringLiteral("Код"));
    list.addField(QStringLiteral("Name"), FieldType::String, 205)->setDisplayLabel(QStringLiteral("Описание"));
  }
  list.open();
  // Emptying the list first keeps a second call from doubling the rows.
  list.emptyTable();
  for (const auto& [kod, name] : AttachedDocumentCodes()) {
    list.append();
    list.fieldByName(QStringLiteral("Kod"))->setAsString(kod);
    list.fieldByName(QStringLiteral("Name"))->setAsString(name);
    list.post();
  }
  // Appending leaves the list on its last row; this puts it back on code "01".
  list.first();
}

} // namespace Compens
