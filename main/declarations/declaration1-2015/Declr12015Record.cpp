/*
 * Describes the declaration's table as data: columns, look-up fields and the code lists behind
 * them. DefineFields() hands these tables to the shared field builder, and Label() searches the
 * same tables, so captions and messages follow the labels written here. A look-up refers to its
 * code list by position, which ties the order of Lookups() entries to that of CodeListDefs().
 */
#include "Declr12015Record.h"

#include "ReferenceData.h"

namespace Internal::Declr12015Record {
constexpr FieldType I = FieldType::Integer;
constexpr FieldType A = FieldType::String;
constexpr FieldType N = FieldType::Float;
// The display format of the float columns.
constexpr const char* M = "0.00";
} // namespace Internal::Declr12015Record

namespace Declr12015 {

// The number after the type is a size for the text columns and 0 for the others. F19 has size 5
// because the checks expect five characters through 2016 and four from 2017. The list is built on
// the first call and the same object is returned afterwards, so references to it stay valid.
const QList<DeclrColumn>& Columns()
{
  using namespace Internal::Declr12015Record;
  static const QList<DeclrColumn> columns = {
      {"ID", FieldType::AutoInc, 0, "", ""},
      {"Status", I, 0, "", ""},
      {"ExportDate", FieldType::Date, 0, "", ""},
      {"ExportNo", I, 0, "", ""},
      {"F1", I, 0, "Месец (2)", ""},
      {"F2", I, 0, "Година (3)", ""},
      {"F4", A, 10, "ЕГН/ ЛНЧ / Служебен номер от НАП(5)", ""},
      {"F5", I, 0, "", ""},
      {"F6", A, 25, "Фамилия (6)", ""},
      {"F7", A, 2, "Инициали (7)", ""},
      {"F8", I, 0, "Вид осигурен (12)", ""},
      {"F9", I, 0, "З1 (14.1)", ""},
      {"F10", I, 0, "П1 (15.1)", ""},
      {"F11", I, 0, "З2 (14.2)", ""},
      {"F12", I, 0, "П2 (15.2)", ""},
      {"F13", I, 0, "З3 (14.3)", ""},
      {"F14", I, 0, "П3 (15.3)", ""},
      {"F15", I, 0, "З4 (14.4)", ""},
      {"F16", I, 0, "П4 (15.4)", ""},
      {"F17", I, 0, "З5 (14.5)", ""},
      {"F18", I, 0, "П5 (15.5)", ""},
      {"F19", A, 5, "ДСтаж (16)", ""},
      {"F20", I, 0, "ОД (16.1)", ""},
      {"F21", I, 0, "БД (16.2)", ""},
      {"F22", I, 0, "МЧ (16.3)", ""},
      {"F23", I, 0, "С1 (16.4)", ""},
      {"F24", I, 0, "Дни във временна нетрудоспособност с изплатено възнаграждение от работодателя (16.A)", ""},
      {"F25", I, 0, "Отработени часове (16.7)", ""},
      {"F26", I, 0, "В т.ч. Часове ИТ (16.8)", ""},
      {"F27", I, 0, "Номер професия (12.1)", ""},
      {"F28", A, 4, "Код НКИД (12.2)", ""},
      {"F29", I, 0, "Номер ик.дейност (12.3)", ""},
      {"F30", I, 0, "Код за сумирано изчисляване на работното време (13)", ""},
      {"F31", N, 0, "Доход, върху който се дължат здравноосигурителни вноски за лицата по чл.40 ал.1, т.5 от ЗЗО (17)",
       M},
      {"F32", N, 0, "ЗОВБ Р (18)", M},
      {"F33", N, 0, "Социални (19)", M},
      {"F34", N, 0, "%СЦ Р (20 а)", M},
      {"F35", N, 0, "%СЦ РС (20 б)", M},
      {"F36", N, 0, "Брутно възн. (21)", M},
      {"F37", N, 0, "%ДОО Р (22 а)", M},
      {"F38", N, 0, "%ДОО РС (22 б)", M},
      {"F39", N, 0, "ЗОВ Р (22.1 а)", M},
      {"F40", N, 0, "ЗОВ РС (22.1 б)", M},
      {"F41", N, 0, "%ТЗПБ (22.2)", M},
      {"F42", N, 0, "%У Р (23)", M},
      {"F43", N, 0, "%ПДЗПО Р (25 а)", M},
      {"F44", N, 0, "%ДЗПО Р (26 а)", M},
      {"F45", N, 0, "%ДЗПО РС (26 б)", M},
      {"F46", N, 0, "НО Основа (27)", M},
      {"F47", N, 0, "%НО Р (28)", M},
      {"F48", N, 0, "БТВ (29)", M},
      {"F49", N, 0, "%ФГВРС (30)", M},
      {"F50", N, 0, "Облагаем доход по ЗДДФЛ (31)", M},
      {"F51", N, 0, "Начислен месечен данък (31.A)", M},
      {"F52", N, 0, "Доброволно пенс. осиг. (32)", M},
      {"F53", N, 0, "Доброволни вноски за ЗО и застраховки (33)", M},
      {"F54", N, 0, "Нетно възнаграждение (34)", M},
      {"F55", I, 0, "КОД за подаване на данни от осигурителна каса за нейните членове", ""},
      {"F56", I, 0, "", ""},
      {"KodPrekOsig", I, 0, "", ""},
      {"DniNeplOtpOsigStaj", I, 0, "Дни в неплатен отпуск, зачетени за осигурителен стаж (16.5)", ""},
  };
  return columns;
}

// An entry names the look-up field, the column holding its code, the position of the code list,
// the list's text field with its size, and the label. F56L, for example, takes the code in F56,
// goes to list 1 (memCodCor) and shows its Tip.
const QList<DeclrLookup>& Lookups()
{
  static const QList<DeclrLookup> lookups = {
      {"F5L", "F5", 0, "Flag", 10, "Код за ЕГН/ ЛНЧ / Служебен номер от НАП(5.1)"},
      {"F56L", "F56", 1, "Tip", 20, "Корекция (1)"},
      {"KodPrekOsigL", "KodPrekOsig", 2, "Name", 50, "Код за прекр. на осиг. (15.1)"},
  };
  return lookups;
}

// The order is fixed by the positions in Lookups(), and the text field names and sizes (Flag 10,
// Tip 20, Name 50) are repeated there. Moving or renaming an entry here needs the same change
// there.
const QList<DeclrCodeListDef>& CodeListDefs()
{
  static const QList<DeclrCodeListDef> defs = {
      {"memFlagCh", "Cod", "Flag", 10, &FillEgnLnchKinds},
      {"memCodCor", "Cod", "Tip", 20, &FillCorrectionCodes018},
      {"memPrekOsig", "ID", "Name", 50, &FillArt54bKinds},
  };
  return defs;
}

QString Label(const QString& fieldName) { return DeclrLabel(Columns(), Lookups(), fieldName); }

// The editor uses the caption beside the edit and again in its message about a wrong number. The
// name is compared without regard to case; other names fall through to the common label.
QString EditorCaption(const QString& fieldName)
{
  if (fieldName.compare(QLatin1String("DniNeplOtpOsigStaj"), Qt::CaseInsensitive) == 0) {
    return QStringLiteral("Дни непл. отп., зачетени за осиг.стаж (16.5)");
  }
  return Label(fieldName);
}

void DefineFields(DataSet& dataSet, CodeLists* lists)
{
  DefineDeclrFields(dataSet, Columns(), Lookups(), lists);
  // Without lists the look-up fields were not added, so KodPrekOsigL could not be found below. The
  // widths that follow matter for display, and a data set without lists keeps its own.
  if (!lists) {
    return;
  }
  // Narrower than the 50 characters the field can hold, so a long text may be cut in the grid.
  dataSet.fieldByName(QStringLiteral("KodPrekOsigL"))->setDisplayWidth(30);
  // Wide enough for a whole ten-digit national ID with the cell's margins.
  dataSet.fieldByName(QStringLiteral("F4"))->setDisplayWidth(13);
}

// The record editor has no edit for Status or ExportNo, so a new row gets them here.
void SetNewRowDefaults(DataSet& dataSet)
{
  dataSet.fieldByName(QStringLiteral("Status"))->setAsInteger(0);
  dataSet.fieldByName(QStringLiteral("ExportNo"))->setAsInteger(0);
}

} // namespace Declr12015
