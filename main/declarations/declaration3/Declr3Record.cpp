/*
 * Describes the Declr3 table in one constant record that the current-data form, the sent-data form
 * and the send all share, so a change here reaches all three.
 */
#include "Declr3Record.h"

#include "ImportClear.h"

namespace Declr3 {

const DeclrRecordKind& Record()
{
  constexpr FieldType I = FieldType::Integer;
  // Built once, on the first call. FlagEGNxLNCH and CodCorrection have no label and stay hidden;
  // their look-ups show the text instead. The third value of a look-up is its position in
  // codeLists: 0 is memFlagCh and 1 is memCodCor, so the two lists must keep their order. The
  // format "00" shows month 3 as 03.
  static const DeclrRecordKind record{
      .columns =
          {
              {"Declr3", FieldType::AutoInc, 0, "", ""},
              {"Mesec", I, 0, "Месец", "00"},
              {"Godina", I, 0, "Година", "0000"},
              {"VidOsiguren", I, 0, "Вид осигурен", "00"},
              {"EGN", FieldType::String, 10, "ЕГН", ""},
              {"FlagEGNxLNCH", I, 0, "", ""},
              {"Family", FieldType::String, 25, "Фамилия", ""},
              {"Initials", FieldType::String, 2, "Инициали", ""},
              {"OtDen", I, 0, "От ден", ""},
              {"DoDen", I, 0, "До ден", ""},
              {"Dohod", FieldType::Float, 0, "Доход", "0.00"},
              {"ProcentVn", FieldType::Float, 0, "Процент вноска", "0.00"},
              {"CodCorrection", I, 0, "", ""},
              {"Status", I, 0, "", ""},
              {"DateIzp", FieldType::Date, 0, "", ""},
              {"ExportNo", I, 0, "", ""},
          },
      .lookups =
          {
              {"FlagEGNxLNCHL", "FlagEGNxLNCH", 0, "Flag", 10, "Флаг ЕГН/ЛНЧ"},
              {"CodCorrectionL", "CodCorrection", 1, "Tip", 20, "Флаг за промяна"},
          },
      .codeLists =
          {
              {"memFlagCh", "Cod", "Flag", 10, &FillEgnLnchKinds},
              {"memCodCor", "Cod", "Tip", 20, &FillCorrectionCodes018},
          },
      .batch = DeclrBatchKind{QStringLiteral("Declr3"), QStringLiteral("Declr3"), QStringLiteral("DateIzp"), true,
                              [] { return ClearCurrentDeclr3(); }},
  };
  return record;
}

} // namespace Declr3
