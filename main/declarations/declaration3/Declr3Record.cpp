#include "Declr3Record.h"

#include "ImportClear.h"

namespace Declr3 {

const QList<DeclrColumn>& Columns()
{
  constexpr FieldType I = FieldType::Integer;
  static const QList<DeclrColumn> columns = {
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
  };
  return columns;
}

const QList<DeclrLookup>& Lookups()
{
  static const QList<DeclrLookup> lookups = {
      {"FlagEGNxLNCHL", "FlagEGNxLNCH", 0, "Flag", 10, "Флаг ЕГН/ЛНЧ"},
      {"CodCorrectionL", "CodCorrection", 1, "Tip", 20, "Флаг за промяна"},
  };
  return lookups;
}

const QList<DeclrCodeListDef>& CodeListDefs()
{
  static const QList<DeclrCodeListDef> defs = {
      {"memFlagCh", "Cod", "Flag", 10, &FillEgnLnchKinds},
      {"memCodCor", "Cod", "Tip", 20, &FillCorrectionCodes018},
  };
  return defs;
}

const DeclrBatchKind& BatchKind()
{
  static const DeclrBatchKind kind{QStringLiteral("Declr3"), QStringLiteral("Declr3"), QStringLiteral("DateIzp"), true,
                                   [] { return ClearCurrentDeclr3(); }};
  return kind;
}

void DefineFields(DataSet& dataSet, DeclrCodeLists* lists) { DefineDeclrFields(dataSet, Columns(), Lookups(), lists); }

} // namespace Declr3
