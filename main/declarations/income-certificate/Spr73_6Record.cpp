/*
 * Describes the person and income tables as constant lists and turns them into data set fields and
 * labels. The define functions hand the lists to DefineDeclrFields and the label functions hand
 * the same lists to DeclrLabel, so a field's caption and its label elsewhere come from one place.
 * PersonLookups ties a displayed text to a hidden code and depends on the order of CodeListDefs,
 * so these two lists must be changed together. Each list is built on the first call and returned
 * by reference to a static object, so callers may hold on to it.
 */
#include "Spr73_6Record.h"

namespace Spr73_6 {

// Each entry gives the field name, type, text length, label and display format. The length is 0
// for anything but text, and only amounts have a format. The label is empty for the IDs and for
// FlagChange, FlagEGN and IsMainEmployer, whose captions stand in PersonLookups instead.
const QList<DeclrColumn>& PersonColumns()
{
  // One-letter aliases local to the function, so that each column fits the table below.
  constexpr FieldType I = FieldType::Integer;
  constexpr FieldType N = FieldType::Float;
  constexpr FieldType A = FieldType::String;
  static const QList<DeclrColumn> columns = {
      {"ID", FieldType::AutoInc, 0, "", ""},
      {"ID__Spr73_6_Period", I, 0, "", ""},
      {"FlagChange", I, 0, "", ""},
      {"FirstName", A, 200, "Лице - Име", ""},
      {"MiddleName", A, 200, "Лице - Презиме", ""},
      {"LastName", A, 200, "Лице - Фамилия", ""},
      {"FlagEGN", I, 0, "", ""},
      {"IdentNo", A, 10, "ЕГН/ЛНЧ/код/БУЛСТАТ", ""},
      {"IsMainEmployer", I, 0, "", ""},
      {"TaxBase251", N, 0, "Годишна данъчна основа по чл. 25, ал. 1 от ЗДДФЛ", "0.00"},
      {"TaxBase253", N, 0, "Годишна данъчна основа по чл. 25, ал. 3 от ЗДДФЛ", "0.00"},
      {"TaxBase49", N, 0, "Годишна данъчна основа", "0.00"},
      {"TaxReductionDisabled", N, 0,
       "Данъчно облекчение за лица с намалена работоспособност по чл. 18, ал. 1 или ал. 2 от ЗДДФЛ", "0.00"},
      {"TaxReductionIns", N, 0,
       "Данъчно облекчение за лични вноски за доброволно осигуряване по чл. 19, ал. 1 или ал. 2 от ЗДДФЛ", "0.00"},
      {"TaxReductionHealthIns", N, 0,
       "Данъчно облекчение за лични вноски за доброволно здравно осигуряване и за застраховки „Живот” по чл. 19, "
       "ал. 1 или ал. 2 от ЗДДФЛ",
       "0.00"},
      {"TaxReductionRetire", N, 0,
       "Данъчно облекчение за лични вноски за осигурителен стаж при пенсиониране по чл. 20 от ЗДДФЛ", "0.00"},
      {"TaxReductionDonation01", N, 0, "Данъчно облекчение за дарения по чл. 22 от ЗДДФЛ (код 01)", "0.00"},
      {"TaxReductionDonation02", N, 0, "Данъчно облекчение за дарения по чл. 22 от ЗДДФЛ (код 02)", "0.00"},
      {"TaxReductionDonation03", N, 0, "Данъчно облекчение за дарения по чл. 22 от ЗДДФЛ (код 03)", "0.00"},
      {"TaxReductionChildren", N, 0, "Данъчно облекчение за деца по чл. 22в от ЗДДФЛ", "0.00"},
      {"TaxReductionChildrenDisab", N, 0, "Данъчно облекчение за деца с увреждания по чл. 22г от ЗДДФЛ", "0.00"},
      {"TaxBase491", N, 0, "Годишна данъчна основа по чл. 49, ал. 1 от ЗДДФЛ след намаленията", "0.00"},
      {"Tax", N, 0, "Дължим годишен данък, определен по реда на чл. 49 от ЗДДФЛ", "0.00"},
      {"Diff18", N, 0, "Разлика между колона 18 и сбора от сумите в колона 7 за доходите с код 101 и 103", "0.00"},
      {"Sum19Deducted", N, 0, "Сума по колона 19, удържана от лицето до 31 януари на следващата година", "0.00"},
      {"Sum19Refund", N, 0, "Сума по колона 19, възстановена на лицето до 31 януари на следващата година", "0.00"},
      {"SumTaxDeducted", N, 0, "Общ размер на удържания данък за доходите от трудови правоотношения", "0.00"},
  };
  return columns;
}

// Each entry names the look-up field, the code field it reads and the number of its code list.
// That number is the position in CodeListDefs: 0 is memCodCor, 1 is memFlagCh and 2 is memYesNo.
// Inserting or reordering a list there without changing the numbers here would show the texts of
// another list.
const QList<DeclrLookup>& PersonLookups()
{
  static const QList<DeclrLookup> lookups = {
      {"FlagChangeL", "FlagChange", 0, "Tip", 20, "Код корекция"},
      {"FlagEGNL", "FlagEGN", 1, "Tip", 40, "Идентификатор"},
      {"IsMainEmployerL", "IsMainEmployer", 2, "Tip", 10,
       "Работодател по основно трудово правоотношение към 31 декември на данъчната година"},
  };
  return lookups;
}

// Has the same entry layout as PersonColumns. TaxReductionIns, TaxReductionDisabled and
// TaxReductionHealthIns are fields of both tables, so a field name alone does not tell which table
// is meant; the caller picks the table by calling IncomeLabel or PersonLabel.
const QList<DeclrColumn>& IncomeColumns()
{
  constexpr FieldType N = FieldType::Float;
  constexpr FieldType A = FieldType::String;
  static const QList<DeclrColumn> columns = {
      {"ID", FieldType::AutoInc, 0, "", ""},
      {"ID__Spr73_6", FieldType::Integer, 0, "", ""},
      {"IncomeCode", A, 3, "Код на дохода", ""},
      {"EmployerEIK", A, 10, "Данни за работодателя изплатил дохода: ЕИК/Сл. № от регистъра на НАП", ""},
      {"EmployerName", A, 200, "Данни за работодателя  изплатил дохода: НАИМЕНОВАНИЕ/ИМЕ", ""},
      {"Income", N, 0, "Облагаем доход", "0.00"},
      {"HealthInsBG", N, 0,
       "Задължителни осигурителни вноски за сметка на физическото лице: Удържани по реда на КСО и ЗЗО/ Авансово "
       "внесени чрез дружеството на самоосигуряващо се лице",
       "0.00"},
      {"HealthInsForeign", N, 0, "Задължителни осигурителни вноски за сметка на физическото лице: Внесени в чужбина",
       "0.00"},
      {"AdvanceTax", N, 0, "Авансов данък по чл. 42 от ЗДДФЛ", "0.00"},
      {"TaxReductionIns", N, 0,
       "Данъчно облекчение за лични вноски за доброволно осигуряване по чл. 19, ал. 1 или ал. 2 от ЗДДФЛ", "0.00"},
      {"TaxReductionDisabled", N, 0,
       "Данъчно облекчение за лица с намалена работоспособност по чл. 18, ал. 1 или ал. 2 от ЗДДФЛ", "0.00"},
      {"TaxReductionHealthIns", N, 0,
       "Данъчно облекчение за лични вноски за доброволно здравно осигуряване и за застраховки „Живот” по чл. 19, "
       "ал. 1 или ал. 2 от ЗДДФЛ",
       "0.00"},
      {"EIKTransfrom", A, 10, "ЕИК на преобразуващото се предприятие", ""},
  };
  return columns;
}

// The order is fixed by the list numbers in PersonLookups. The text field Tip and the numbers 20,
// 40 and 10 are repeated there too and have to stay equal. The last value is a pointer to the
// function that fills the list; nothing is filled here.
const QList<DeclrCodeListDef>& CodeListDefs()
{
  static const QList<DeclrCodeListDef> defs = {
      {"memCodCor", "Cod", "Tip", 20, &FillCorrectionCodes018},
      {"memFlagCh", "Cod", "Tip", 40, &FillEgnLnchNapKinds},
      {"memYesNo", "Cod", "Tip", 10, &FillYesNo},
  };
  return defs;
}

// Fields are defined first and moved afterwards, because fieldByName needs them to exist. Without
// lists the method ends after the definition, as there are no look-ups to place.
void DefinePersonFields(DataSet& dataSet, DeclrCodeLists* lists)
{
  DefineDeclrFields(dataSet, PersonColumns(), PersonLookups(), lists);
  if (!lists) {
    return;
  }
  // Each look-up stands in the grid where its hidden code stands.
  for (const DeclrLookup& l : PersonLookups()) {
    Field* lookup = dataSet.fieldByName(QString::fromLatin1(l.name));
    Field* key = dataSet.fieldByName(QString::fromLatin1(l.keyField));
    // The index of the code is read anew for each look-up, because every move shifts the columns
    // behind it. With the fields in list order, FlagChange stands at 2 and its look-up goes to 3;
    // that pushes FlagEGN from 6 to 7, so FlagEGNL goes to 8, and IsMainEmployerL then goes to 11.
    dataSet.moveField(lookup, key->index() + 1);
  }
}

// Income rows have no coded fields, so the look-up list is empty and no code lists are needed.
void DefineIncomeFields(DataSet& dataSet) { DefineDeclrFields(dataSet, IncomeColumns(), {}, nullptr); }

// The look-ups are passed along so that FlagEGNL, for example, finds its caption, which
// PersonColumns does not have.
QString PersonLabel(const QString& fieldName) { return DeclrLabel(PersonColumns(), PersonLookups(), fieldName); }

QString IncomeLabel(const QString& fieldName) { return DeclrLabel(IncomeColumns(), {}, fieldName); }

// The period header has no column list of its own, so the fields that need a label are listed
// here. A header field missing from this list, such as InsurerPhone, comes back as its bare name;
// add an entry to give it a label.
QString HeaderLabel(const QString& fieldName)
{
  static const QList<DeclrColumn> header = {
      {"TaxYear", FieldType::Integer, 0, "Данъчна година", ""},
      {"InsurerEIK", FieldType::String, 10, "ЕИК", ""},
      {"InsurerName", FieldType::String, 200, "Име на осигурител", ""},
      {"ReprIdent", FieldType::String, 10, "ЕГН/ЛН/ЛНЧ/Служебен № от регистъра на НАП на представляващия", ""},
  };
  return DeclrLabel(header, {}, fieldName);
}

} // namespace Spr73_6
