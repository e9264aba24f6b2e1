/*
 * Holds the description of the RegDog table as data: columns, look-up columns, code lists and
 * batch kind. The current-data and sent-data forms both build from it, so a change here reaches
 * both.
 */
#include "RegDogRecord.h"

#include "ImportClear.h"

namespace RegDog {

const DeclrRecordKind& Record()
{
  constexpr FieldType I = FieldType::Integer;
  constexpr FieldType A = FieldType::String;
  constexpr FieldType D = FieldType::Date;
  // Built on the first call and shared afterwards, so callers may keep references and pointers
  // into it. The number in each look-up entry is a position in codeLists counted from 0: TipDogL
  // has 1 and reads memTipDoc, OsnDogL has 3 and reads memOsnDog. Reordering the lists therefore
  // means renumbering the look-ups. The display field and its size are given in both places and
  // agree, such as Tip with 35 for the document type.
  static const DeclrRecordKind record{
      .columns =
          {
              {"RegDog", FieldType::AutoInc, 0, "", ""},
              {"CodCorrection", I, 0, "", ""},
              {"TipDoc", I, 0, "", ""},
              {"EGN", A, 10, "ЕГН", ""},
              {"FlagCh", I, 0, "", ""},
              {"FirstName", A, 25, "Име", ""},
              {"MiddleName", A, 25, "Презиме", ""},
              {"LastName", A, 25, "Фамилия", ""},
              {"OsnDog", I, 0, "", ""},
              {"NomDog", A, 15, "Номер на договора", ""},
              {"DateSkl", D, 0, "Дата на сключване на ТД", ""},
              {"OsnTrV", FieldType::Float, 0, "Осн. тр. възн.", "0.00"},
              {"Srok", D, 0, "Срок", ""},
              {"Dlujnost", A, 60, "Длъжностно наименование", ""},
              {"KodNKP", A, 8, "Код по НКПД", ""},
              {"EcAct", A, 60, "Икономическа дейност", ""},
              {"KodNKID", A, 4, "Код по НКИД", ""},
              {"DatePrek", D, 0, "Дата на прекратяване", ""},
              {"Status", I, 0, "", ""},
              {"DateIzp", D, 0, "", ""},
              {"ExportNo", I, 0, "", ""},
              {"EKATTE", A, 5, "ЕКАТТЕ", ""},
              {"DateSklDS", D, 0, "Дата на сключване на ДС", ""},
          },
      .lookups =
          {
              {"CodCorrectionL", "CodCorrection", 0, "Tip", 20, "Код корекция"},
              {"TipDogL", "TipDoc", 1, "Tip", 35, "Тип на документа"},
              {"FlagChL", "FlagCh", 2, "Flag", 10, "Флаг ЕГН/ЛНЧ"},
              {"OsnDogL", "OsnDog", 3, "CodName", 100, "Основание на договора"},
          },
      .codeLists =
          {
              {"memCodCor", "Cod", "Tip", 20, &FillCorrectionCodes012},
              {"memTipDoc", "Cod", "Tip", 35, &FillContractStates},
              {"memFlagCh", "Cod", "Flag", 10, &FillEgnLnchKinds},
              {"memOsnDog", "OsnDog", "CodName", 100, &FillContractKinds},
          },
      .batch = DeclrBatchKind{QStringLiteral("RegDog"), QStringLiteral("RegDog"), QStringLiteral("DateIzp"), true,
                              [] { return ClearCurrentRegDog(); }},
  };
  return record;
}

} // namespace RegDog
