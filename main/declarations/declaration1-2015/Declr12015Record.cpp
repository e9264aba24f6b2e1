#include "Declr12015Record.h"

#include "ReferenceData.h"

namespace Internal::Declr12015Record {
constexpr FieldType I = FieldType::Integer;
constexpr FieldType A = FieldType::String;
constexpr FieldType N = FieldType::Float;
constexpr Declr12015::EditorTab G = Declr12015::EditorTab::General;
constexpr Declr12015::EditorTab D = Declr12015::EditorTab::DaysHours;
constexpr Declr12015::EditorTab S = Declr12015::EditorTab::Amounts;
constexpr Declr12015::EditorTab X = Declr12015::EditorTab::None;
} // namespace Internal::Declr12015Record

namespace Declr12015 {

const QList<Column>& Columns()
{
  using namespace Internal::Declr12015Record;
  static const QList<Column> columns = {
      {"ID", FieldType::AutoInc, 0, "", X},
      {"Status", I, 0, "", X},
      {"ExportDate", FieldType::Date, 0, "", X},
      {"ExportNo", I, 0, "", X},
      {"F1", I, 0, "Месец (2)", G},
      {"F2", I, 0, "Година (3)", G},
      {"F4", A, 10, "ЕГН/ ЛНЧ / Служебен номер от НАП(5)", G},
      {"F5", I, 0, "", G},
      {"F6", A, 25, "Фамилия (6)", G},
      {"F7", A, 2, "Инициали (7)", G},
      {"F8", I, 0, "Вид осигурен (12)", G},
      {"F9", I, 0, "З1 (14.1)", D},
      {"F10", I, 0, "П1 (15.1)", D},
      {"F11", I, 0, "З2 (14.2)", D},
      {"F12", I, 0, "П2 (15.2)", D},
      {"F13", I, 0, "З3 (14.3)", D},
      {"F14", I, 0, "П3 (15.3)", D},
      {"F15", I, 0, "З4 (14.4)", D},
      {"F16", I, 0, "П4 (15.4)", D},
      {"F17", I, 0, "З5 (14.5)", D},
      {"F18", I, 0, "П5 (15.5)", D},
      {"F19", A, 5, "ДСтаж (16)", D},
      {"F20", I, 0, "ОД (16.1)", D},
      {"F21", I, 0, "БД (16.2)", D},
      {"F22", I, 0, "МЧ (16.3)", D},
      {"F23", I, 0, "С1 (16.4)", D},
      {"F24", I, 0, "Дни във временна нетрудоспособност с изплатено възнаграждение от работодателя (16.A)", D},
      {"F25", I, 0, "Отработени часове (16.7)", D},
      {"F26", I, 0, "В т.ч. Часове ИТ (16.8)", D},
      {"F27", I, 0, "Номер професия (12.1)", G},
      {"F28", A, 4, "Код НКИД (12.2)", G},
      {"F29", I, 0, "Номер ик.дейност (12.3)", G},
      {"F30", I, 0, "Код за сумирано изчисляване на работното време (13)", G},
      {"F31", N, 0, "Доход, върху който се дължат здравноосигурителни вноски за лицата по чл.40 ал.1, т.5 от ЗЗО (17)",
       S},
      {"F32", N, 0, "ЗОВБ Р (18)", S},
      {"F33", N, 0, "Социални (19)", S},
      {"F34", N, 0, "%СЦ Р (20 а)", S},
      {"F35", N, 0, "%СЦ РС (20 б)", S},
      {"F36", N, 0, "Брутно възн. (21)", S},
      {"F37", N, 0, "%ДОО Р (22 а)", S},
      {"F38", N, 0, "%ДОО РС (22 б)", S},
      {"F39", N, 0, "ЗОВ Р (22.1 а)", S},
      {"F40", N, 0, "ЗОВ РС (22.1 б)", S},
      {"F41", N, 0, "%ТЗПБ (22.2)", S},
      {"F42", N, 0, "%У Р (23)", S},
      {"F43", N, 0, "%ПДЗПО Р (25 а)", S},
      {"F44", N, 0, "%ДЗПО Р (26 а)", S},
      {"F45", N, 0, "%ДЗПО РС (26 б)", S},
      {"F46", N, 0, "НО Основа (27)", S},
      {"F47", N, 0, "%НО Р (28)", S},
      {"F48", N, 0, "БТВ (29)", S},
      {"F49", N, 0, "%ФГВРС (30)", S},
      {"F50", N, 0, "Облагаем доход по ЗДДФЛ (31)", S},
      {"F51", N, 0, "Начислен месечен данък (31.A)", S},
      {"F52", N, 0, "Доброволно пенс. осиг. (32)", S},
      {"F53", N, 0, "Доброволни вноски за ЗО и застраховки (33)", S},
      {"F54", N, 0, "Нетно възнаграждение (34)", S},
      {"F55", I, 0, "КОД за подаване на данни от осигурителна каса за нейните членове", G},
      {"F56", I, 0, "", G},
      {"KodPrekOsig", I, 0, "", X},
      {"DniNeplOtpOsigStaj", I, 0, "Дни в неплатен отпуск, зачетени за осигурителен стаж (16.5)", D},
  };
  return columns;
}

const QList<LookupColumn>& LookupColumns()
{
  static const QList<LookupColumn> lookups = {
      {"F5L", "F5", "Flag", 10, "Код за ЕГН/ ЛНЧ / Служебен номер от НАП(5.1)"},
      {"F56L", "F56", "Tip", 20, "Корекция (1)"},
      {"KodPrekOsigL", "KodPrekOsig", "Name", 50, "Код за прекр. на осиг. (15.1)"},
  };
  return lookups;
}

QString Label(const QString& fieldName)
{
  for (const Column& c : Columns()) {
    if (fieldName.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
      return *c.label ? QString::fromUtf8(c.label) : fieldName;
    }
  }
  for (const LookupColumn& l : LookupColumns()) {
    if (fieldName.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0) {
      return QString::fromUtf8(l.label);
    }
  }
  return fieldName;
}

QString EditorCaption(const QString& fieldName)
{
  if (fieldName.compare(QLatin1String("DniNeplOtpOsigStaj"), Qt::CaseInsensitive) == 0) {
    return QStringLiteral("Дни непл. отп., зачетени за осиг.стаж (16.5)");
  }
  return Label(fieldName);
}

} // namespace Declr12015

namespace Internal::Declr12015Record {
void defineList(MemDataSet& list, const QString& name, const char* codeField, const char* textField, int textSize)
{
  list.name = name;
  list.addField(QString::fromLatin1(codeField), FieldType::Integer);
  list.addField(QString::fromLatin1(textField), FieldType::String, textSize);
}

void fillList(MemDataSet& list, void (*filler)(CodeList&))
{
  CodeList rows;
  filler(rows);
  list.open();
  list.emptyTable();
  for (const CodeListRow& row : rows) {
    list.append();
    list.field(0)->setValue(row.code);
    list.field(1)->setAsString(row.text);
    list.post();
  }
  list.first();
}
} // namespace Internal::Declr12015Record

namespace Declr12015 {

CodeLists::CodeLists()
{
  using Internal::Declr12015Record::defineList;
  defineList(memFlagCh, QStringLiteral("memFlagCh"), "Cod", "Flag", 10);
  defineList(memCodCor, QStringLiteral("memCodCor"), "Cod", "Tip", 20);
  defineList(memPrekOsig, QStringLiteral("memPrekOsig"), "ID", "Name", 50);
}

void CodeLists::open()
{
  using Internal::Declr12015Record::fillList;
  fillList(memFlagCh, &FillEgnLnchKinds);
  fillList(memCodCor, &FillCorrectionCodes018);
  fillList(memPrekOsig, &FillArt54bKinds);
}

void CodeLists::close()
{
  memFlagCh.close();
  memCodCor.close();
  memPrekOsig.close();
}

void DefineFields(DataSet& dataSet, CodeLists* lists)
{
  for (const Column& c : Columns()) {
    Field* f = dataSet.addField(QString::fromLatin1(c.name), c.type, c.size);
    if (*c.label) {
      f->setDisplayLabel(QString::fromUtf8(c.label));
    } else {
      f->visible = false;
    }
    if (c.type == FieldType::Float) {
      f->displayFormat = QStringLiteral("0.00");
    }
  }
  if (!lists) {
    return;
  }
  MemDataSet* sources[] = {&lists->memFlagCh, &lists->memCodCor, &lists->memPrekOsig};
  int i = 0;
  for (const LookupColumn& l : LookupColumns()) {
    Field* f = dataSet.addField(QString::fromLatin1(l.name), FieldType::String, l.size, FieldKind::Lookup);
    f->setDisplayLabel(QString::fromUtf8(l.label));
    f->lookupDataSet = sources[i];
    f->keyFields = QString::fromLatin1(l.keyField);
    f->lookupKeyFields = sources[i]->field(0)->fieldName();
    f->lookupResultField = QString::fromLatin1(l.resultField);
    ++i;
  }
  dataSet.fieldByName(QStringLiteral("KodPrekOsigL"))->setDisplayWidth(30);
  // Wide enough for a whole ten-digit national ID with the cell's margins.
  dataSet.fieldByName(QStringLiteral("F4"))->setDisplayWidth(13);
}

void SetNewRowDefaults(DataSet& dataSet)
{
  dataSet.fieldByName(QStringLiteral("Status"))->setAsInteger(0);
  dataSet.fieldByName(QStringLiteral("ExportNo"))->setAsInteger(0);
}

} // namespace Declr12015
