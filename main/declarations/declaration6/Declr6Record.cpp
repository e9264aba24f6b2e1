/*
 * Describes the Declr6 table in one constant record shared by the current-data form, the sent-data
 * form and the send, including the condition by which the send picks the current rows.
 */
#include "Declr6Record.h"

#include "ImportClear.h"

namespace Declr6 {

const DeclrRecordKind& Record()
{
  constexpr FieldType I = FieldType::Integer;
  constexpr FieldType N = FieldType::Float;
  // Built once, on the first call. FlagChange and KindPay have no label; FlagChangeL and KindPayL
  // show their texts. The look-ups name their list by position, 0 for memCodCor and 1 for
  // memKindPay. The second list differs from the first in its key field "Kind" and its text field
  // "InText" of size 200, which KindPayL has to repeat.
  static const DeclrRecordKind record{
      .columns =
          {
              {"Declr6", FieldType::AutoInc, 0, "", ""},
              {"PopulnenoOt", FieldType::String, 50, "Попълнено от", ""},
              {"Mesec", I, 0, "Месец", ""},
              {"Godina", I, 0, "Година", ""},
              {"VnDOO", N, 0, "Вноски за ДОО", "0.00"},
              {"VnUchPF", N, 0, "Вноски за Уч. ПФ", "0.00"},
              {"VnDZPO", N, 0, "Вноски за ДЗПО", "0.00"},
              {"VnPPF", N, 0, "Вноски за ППФ", "0.00"},
              {"VnZO", N, 0, "Вноски за ЗО", "0.00"},
              {"VnFGVRS", N, 0, "Вноски за ФГВРС", "0.00"},
              {"DanukZODFL", N, 0, "Данък ЗДДФЛ", "0.00"},
              {"FlagChange", I, 0, "", ""},
              {"Status", I, 0, "", ""},
              {"DateIzp", FieldType::Date, 0, "", ""},
              {"ExportNo", I, 0, "", ""},
              {"DatePay", FieldType::Date, 0, "Дата на изплащане", ""},
              {"KindPay", I, 0, "", ""},
              {"AvDanukZDDFL", N, 0, "Ав.данък по чл.42(6) ЗДДФЛ", "0.00"},
          },
      .lookups =
          {
              {"FlagChangeL", "FlagChange", 0, "Tip", 20, "Флаг за промяна"},
              {"KindPayL", "KindPay", 1, "InText", 200, "Флаг за вид плащане"},
          },
      .codeLists =
          {
              {"memCodCor", "Cod", "Tip", 20, &FillCorrectionCodes01},
              {"memKindPay", "Kind", "InText", 200, &FillPayKinds},
          },
      .batch = DeclrBatchKind{QStringLiteral("Declr6"), QStringLiteral("Declr6"), QStringLiteral("DateIzp"), true,
                              [] { return ClearCurrentDeclr6(); }},
  };
  return record;
}

} // namespace Declr6
