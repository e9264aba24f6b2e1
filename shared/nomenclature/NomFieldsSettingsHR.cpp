// The personnel, payroll and fee members of NomFieldsSettingsU.h.
#include "NomFieldsSettingsU.h"

#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalUNumbers.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "NomFieldsSettingsHostLayer.h"
#include "NomFieldsSettingsTables.h"
#include "SqlDataSet.h"
#include "StajU.h"

#include <memory>

using namespace NomFieldTables;

namespace Internal::NomFieldsSettingsHRImpl {

// Runs all steps of the table in one pass. A null data set needs no check in the callers, because
// ApplyNomFieldTable returns at once for it. With hideIDs false the HideWithFlag steps do nothing,
// while plain Hide steps still hide.
void listing(DataSet* dataSet, TNomFieldTable table, const QString& prefix, bool hideIDs = true)
{
  ApplyNomFieldTable(dataSet, table, {prefix, hideIDs});
}

// The additional fields of contracts or fees read by sql: references are
// types 5 to 8 and their ID columns are always hidden.
void contractAddFields(DataSet* dataSet, const QString& sql, const QVariantList& values, const QString& columnPrefix,
               const QString& prefix)
{
  // Checked before the query, so a null data set costs no trip to the database.
  if (!dataSet)
    return;
  {
    const std::unique_ptr<SqlDataSet> rows = CreatePackAdoDataSetByCommand(sql, values);
    // The 8 is the last type treated as a reference. With columnPrefix "Dog", a row of type 5 and
    // FieldName "UF7" sets up DogUF7 as the hidden ID column and DogUF7Name as the visible one; a
    // row of type 9 sets up DogUF7 alone.
    ApplyNomAddFieldRows(dataSet, *rows, {prefix, true, columnPrefix}, 8);
  }
  HideField(dataSet, columnPrefix + QStringLiteral("IDForAddFields"));
}

// Shows the table's columns, runs the member's additional fields, then hides.
void listingWithAddFields(DataSet* dataSet, TNomFieldTable table, const QString& prefix,
                          void (*addFields)(DataSet*, const QString&))
{
  // Move, HideAll and ShowAll steps belong to neither the Shows nor the Hides pass, so a table run
  // through here may hold only show and hide steps if all of it is to take effect.
  ApplyNomFieldTable(dataSet, table, {prefix}, TNomFieldPart::Shows);
  addFields(dataSet, prefix);
  // Run last so that the table's hides win over whatever addFields has just shown.
  ApplyNomFieldTable(dataSet, table, {prefix}, TNomFieldPart::Hides);
}

// A column name with the kind PrepareStajField is to use for it. The name must be Latin-1, since
// it is read through QLatin1String.
struct TStajColumn {
  const char* name;
  TStajKind kind;
};

// The length-of-service columns the data set has, in order.
void prepareStaj(DataSet* dataSet, std::initializer_list<TStajColumn> columns, bool setText)
{
  // A column the data set lacks is passed over, so views that select only some of them still work.
  // The payroll preset looks its columns up with fieldByName instead, because there they are
  // required.
  for (const TStajColumn& c : columns)
    if (Field* f = dataSet->findField(QLatin1String(c.name)))
      TStajPomObj::PrepareStajField(f, c.kind, setText, true, true, true);
}

} // namespace Internal::NomFieldsSettingsHRImpl

using namespace Internal::NomFieldsSettingsHRImpl;

void ApplyHREnterpriseViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  listing(dataSet, HREnterpriseView, prefix);
}
void ApplyHRWorkPlaceViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  listing(dataSet, HRWorkPlaceView, prefix);
}

// Contract columns first, then the length-of-service columns. Unlike the contract end preset, this
// one passes setText as true.
void ApplyHRDogViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  if (!dataSet)
    return;
  listingWithAddFields(dataSet, HRDogView, prefix, &ApplyHRDogViewAddFieldsFieldSettings);
  prepareStaj(dataSet,
              {{"DogStajTSPO", skTSCalDays}, {"DogStajAll", skTSCalDays}, {"DogStajEnterprise", skTSCalDays},
               {"DogStajOsig", skOsig}},
              true);
}

void ApplyHRDogViewAddFieldsFieldSettings(DataSet* dataSet, const QString& prefix)
{
  // The statement has no placeholder, so the value list stays empty.
  contractAddFields(dataSet, HRDogAddFieldsSql(), {}, QStringLiteral("Dog"), prefix);
}

void ApplyHRDogExtraPaymentViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  listing(dataSet, HRDogExtraPaymentView, prefix);
}

// The columns depend on data: each payment type flagged ShowInSpr gives an amount and a note
// column numbered with its ID. A type with ID 3 named X sets up EPPayment3 as "Сума(X)" and
// EPNote3 as "Забележка(X)", both after the prefix.
void ApplyHRExtraPaymentForSprFieldSettings(DataSet* dataSet, const QString& prefix)
{
  if (!dataSet)
    return;
  {
    const std::unique_ptr<SqlDataSet> rows = CreatePackAdoDataSetByCommand(
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"HR_Dog_ExtraPaymentType\" WHERE \"ShowInSpr\" = 1 ORDER BY \"ID\""));
    for (rows->first(); !rows->eof(); rows->next()) {
      const QString id = rows->field(0)->asString();
      const QString name = rows->field(1)->asString();
      ApplyFieldSettings(dataSet, QStringLiteral("EPPayment") + id,
                         prefix + QStringLiteral("Сума(") + name + QLatin1Char(')'), QStringLiteral("0.00"));
      ApplyFieldSettings(dataSet, QStringLiteral("EPNote") + id,
                         prefix + QStringLiteral("Забележка(") + name + QLatin1Char(')'), QString());
    }
  }
  // Outside the loop, so the contract link is hidden even when no payment type is flagged.
  HideField(dataSet, QStringLiteral("EPID__HR_Dog"));
}

void ApplyHRDogEndViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  if (!dataSet)
    return;
  listing(dataSet, HRDogEndView, prefix);
  prepareStaj(dataSet,
              {{"DogEndStajTSPO", skTSCalDays}, {"DogEndStajAll", skTSCalDays}, {"DogEndStajEnterprise", skTSCalDays},
               {"DogEndStajOsig", skOsig}},
              false);
}

void ApplyHRBLViewFieldSettings(DataSet* dataSet, const QString& prefix) { listing(dataSet, HRBLView, prefix); }
void ApplyHRAddIncomeViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  listing(dataSet, HRAddIncomeView, prefix);
}
void ApplyHRTaxReliefViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  listing(dataSet, HRTaxReliefView, prefix);
}
void ApplyHRPeopleDocsViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  listing(dataSet, HRPeopleDocsView, prefix, hideIDs);
}
void ApplyHROtpViewFieldSettings(DataSet* dataSet, const QString& prefix) { listing(dataSet, HROtpView, prefix); }
void ApplyHROvertimeViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  listing(dataSet, HROvertimeView, prefix, hideIDs);
}
void ApplyHROtpPauseViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  listing(dataSet, HROtpPauseView, prefix);
}
void ApplyHROtpScheduleViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  listing(dataSet, HROtpScheduleView, prefix);
}
void ApplyHROtpCompensViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  listing(dataSet, HROtpCompensView, prefix, hideIDs);
}

// ---- Payroll ----

void ApplyPayRollFieldSettings(DataSet* dataSet, QStringList* accuracies, const Field::GetTextHandler& dayGetText)
{
  if (!dataSet)
    return;
  // Everything starts hidden and the calls below show what belongs in the grid, so this must stay
  // ahead of them. A column that no later step shows remains hidden.
  HideAllFields(dataSet);
  ApplyNomFieldTable(dataSet, PayRollFixed);
  for (int i = 1; i <= 31; ++i)
    ApplyFieldSettings(dataSet, QStringLiteral("Day%1").arg(i), QStringLiteral("Ден %1").arg(i), QString());
  // Emptied first, so the caller's list holds only the lines of this run, one "field=accuracy" for
  // each definition whose column is found.
  if (accuracies)
    accuracies->clear();
  {
    TQorStoredProcDataSet defs(PackAdoConnection);
    defs.procedureName = QStringLiteral("WembSelFieldDefs");
    // Slot 0 takes the return value. The other two parameters are left unset, and the host layer's
    // WembSelFieldDefs ignores what it is given and returns all definitions.
    defs.parameters.resize(3);
    defs.parameters[0].direction = TParameterDirection::ReturnValue;
    defs.open();
    Field* typeFd = defs.fieldByName(QStringLiteral("ID__Wemb_FieldTypes"));
    Field* nameFd = defs.fieldByName(QStringLiteral("Name"));
    Field* labelFd = defs.fieldByName(QStringLiteral("DisplayLabel"));
    Field* accuracyFd = defs.fieldByName(QStringLiteral("Accuracy"));
    for (defs.first(); !defs.eof(); defs.next()) {
      const int type = typeFd->asInteger();
      // Types 5 and 6 have two columns: for a definition named X, Name_X holds the text to show
      // and X the ID. Other types have only X.
      const bool reference = type == 5 || type == 6;
      const QString name = nameFd->asString();
      const QString label = labelFd->asString();
      // The definitions may name more columns than this data set selects. One that is missing is
      // skipped whole, with no accuracy line, and for a reference its ID column is not touched
      // either.
      Field* column = dataSet->findField(reference ? QStringLiteral("Name_") + name : name);
      if (!column)
        continue;
      // Only type 2 gets a display format, built from its accuracy; the others pass an empty one.
      const QString format = type == 2 ? GetDisplayFormat(accuracyFd->asFloat()) : QString();
      // The key is the column's own name, so for a reference it is Name_X and not X.
      if (accuracies)
        accuracies->append(column->fieldName() + QLatin1Char('=') + accuracyFd->asString());
      ApplyFieldSettings(dataSet, column->fieldName(), label, format);
      // The ID column gets a caption although it is hidden, so it reads properly if it is shown
      // later.
      if (reference && dataSet->findField(name)) {
        ApplyFieldSettings(dataSet, name, QStringLiteral("ID ") + label, QString());
        HideField(dataSet, name);
      }
    }
  }
  // The four length-of-service bases must be there: the error names the one missing.
  for (const TStajColumn& c : {TStajColumn{"WembBaseF1", skTSCalDays}, TStajColumn{"WembBaseF2", skTSCalDays},
                               TStajColumn{"WembBaseF5", skOsig}, TStajColumn{"WembBaseF6", skTSCalDays}})
    TStajPomObj::PrepareStajField(dataSet->fieldByName(QLatin1String(c.name)), c.kind, true, true, true, true);
  // Matches by prefix, so a field beginning with "Day" gets the handler even if it is not one of
  // Day1 to Day31. Without a handler the fields keep the one they have.
  if (dayGetText)
    for (int i = 0; i < dataSet->fieldCount(); ++i)
      if (dataSet->field(i)->fieldName().startsWith(QLatin1String("Day"), Qt::CaseSensitive))
        dataSet->field(i)->onGetText = dayGetText;
  // The joined views reuse their own presets, and the caption prefix tells apart columns that
  // would otherwise read alike. They run after HideAllFields, which would undo what they show.
  ApplyPeopleViewFieldSettings(dataSet, true, QStringLiteral("Лице - "));
  ApplyHRWorkPlaceViewFieldSettings(dataSet, QStringLiteral("Раб.място - "));
  ApplyHREnterpriseViewFieldSettings(dataSet, QStringLiteral("Подразделение - "));
  ApplyHRDogViewFieldSettings(dataSet, QStringLiteral("Договор - "));
  ApplyHRDogExtraPaymentViewFieldSettings(dataSet, QStringLiteral("Договор доп. възн. - "));
  ApplyHRExtraPaymentForSprFieldSettings(dataSet, QStringLiteral("Договор доп. възн. - "));
  // Three columns for each bank type, numbered with its ID: type 2 sets up PeopleBank2, PeopleBIC2
  // and PeopleIBAN2.
  const std::unique_ptr<SqlDataSet> banks =
      CreatePackAdoDataSetByCommand(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"People_BankTypes\" ORDER BY \"ID\""));
  for (banks->first(); !banks->eof(); banks->next()) {
    const QString id = banks->field(0)->asString();
    const QString caption = QStringLiteral("Лице - ") + banks->field(1)->asString();
    ApplyFieldSettings(dataSet, QStringLiteral("PeopleBank") + id, caption + QStringLiteral(" - Банка"), QString());
    ApplyFieldSettings(dataSet, QStringLiteral("PeopleBIC") + id, caption + QStringLiteral(" - BIC"), QString());
    ApplyFieldSettings(dataSet, QStringLiteral("PeopleIBAN") + id, caption + QStringLiteral(" - IBAN"), QString());
  }
}

void ApplyWembYearlyRecalcFieldSettings(DataSet* dataSet)
{
  if (!dataSet)
    return;
  // Must come first, for the same reason as in the payroll preset: the table and the people
  // columns are shown on top of it.
  HideAllFields(dataSet);
  ApplyNomFieldTable(dataSet, WembYearlyRecalc);
  ApplyPeopleViewFieldSettings(dataSet, true, QStringLiteral("Лице - "));
  ApplyFieldSettings(dataSet, QStringLiteral("ForYear"), QStringLiteral("За година"), QString());
  // ForYear is captioned and then hidden, so the order of these two calls matters.
  HideField(dataSet, QStringLiteral("ForYear"));
}

// ---- Fees ----

void ApplyHonDogViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  if (dataSet)
    listingWithAddFields(dataSet, HonDogView, prefix, &ApplyHonDogViewAddFieldsFieldSettings);
}

void ApplyHonDogViewAddFieldsFieldSettings(DataSet* dataSet, const QString& prefix)
{
  // Contracts and fees share one table of additional fields, told apart by DocType. The bound 1
  // picks the contract rows, whose columns start with "hDog".
  contractAddFields(dataSet, HonAddFieldsSql(), {1}, QStringLiteral("hDog"), prefix);
}

void ApplyHonDogFieldSettings(DataSet* dataSet, const QString& namePrefix, const QString& prefix)
{
  // namePrefix goes before every field name in the table, so one table serves data sets that hold
  // these columns under different names.
  ApplyNomFieldTable(dataSet, HonDog, {prefix, true, namePrefix});
}

void ApplyHonHonViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  if (dataSet)
    listingWithAddFields(dataSet, HonHonView, prefix, &ApplyHonHonViewAddFieldsFieldSettings);
}

void ApplyHonHonViewAddFieldsFieldSettings(DataSet* dataSet, const QString& prefix)
{
  // DocType 2 picks the fee rows, whose columns start with "Hon".
  contractAddFields(dataSet, HonAddFieldsSql(), {2}, QStringLiteral("Hon"), prefix);
}

void ApplyHonHonFieldSettings(DataSet* dataSet, const QString& prefix) { ApplyNomFieldTable(dataSet, HonHon, {prefix}); }
