/*
 * Sets captions, formats and visibility on the fields of a data set, for standard and user
 * nomenclatures, user structures and common tables. Fixed columns come from constant tables
 * through plain and view; columns described in the database come through addFields, or through
 * descriptions, whose rows columnID matches to field names. ApplyNomFieldsSettings stands on top
 * and picks the route by kind and number. Order matters throughout: showing a field undoes an
 * earlier hiding, so wholesale hiding comes first and the hiding of technical columns last.
 */
#include "NomFieldsSettingsU.h"

#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalVariablesU.h"
#include "NomFieldsSettingsHostLayer.h"
#include "NomFieldsSettingsTables.h"
#include "SqlDataSet.h"

#include <QHash>

#include <memory>

using namespace NomFieldTables;

namespace Internal::NomFieldsSettingsUImpl {

void plain(DataSet* dataSet, TNomFieldTable table) { ApplyNomFieldTable(dataSet, table); }

// A view preset: its own fields with the prefix, its IDs hidden with hideIDs,
// then the additional fields of its standard nomenclature.
void view(DataSet* dataSet, TNomFieldTable table, int nomNumber, bool hideIDs, const QString& prefix)
{
  // The same prefix and hideIDs go to both steps, so fixed and additional columns are captioned
  // and hidden alike.
  ApplyNomFieldTable(dataSet, table, {prefix, hideIDs});
  ApplySNViewAddFieldsFieldSettings(dataSet, nomNumber, hideIDs, prefix);
}

// Text of the first column of the first row, with id bound to the single "?"; an empty string when
// no row is found.
QString firstText(const QString& sql, int id)
{
  const std::unique_ptr<SqlDataSet> q = CreatePackAdoDataSetByCommand(sql, {id});
  return q->eof() ? QString() : q->field(0)->asString();
}

// The additional fields of a standard nomenclature or a common table: the
// owner's table name, the rows, and last the technical column.
void addFields(DataSet* dataSet, const QString& ownerSql, const QString& rowsSql, int id,
               const TNomFieldContext& context, const std::function<void()>& beforeTechnical = {})
{
  // Tested before the first query, so a null data set costs no database access and beforeTechnical
  // may rely on a non-null one.
  if (!dataSet)
    return;
  // An unknown id gives an empty name; the last step then looks for plain "IDForAddFields" plus
  // the suffix.
  const QString tableName = firstText(ownerSql, id);
  {
    // The block frees the rows before beforeTechnical runs.
    const std::unique_ptr<SqlDataSet> rows = CreatePackAdoDataSetByCommand(rowsSql, {id});
    ApplyNomAddFieldRows(dataSet, *rows, context, 6);
  }
  // The default is an empty std::function, and calling one throws.
  if (beforeTechnical)
    beforeTechnical();
  // Comes last so that no earlier step can show the column again. Table name "T" and suffix "_2"
  // give "TIDForAddFields_2".
  HideField(dataSet, tableName + QStringLiteral("IDForAddFields") + context.nameSuffix);
}

// The descriptions of the user nomenclatures' or structures' columns by ID.
struct TColumnDesc {
  int type = 0;
  QString name;
  QString accuracy;
};
// Reads the whole table into memory, so the field loops need one query instead of one per field.
// Should an ID repeat, the later row wins.
QHash<int, TColumnDesc> descriptions(const QString& table)
{
  QHash<int, TColumnDesc> result;
  // A table name cannot be bound as a "?" parameter, so it is placed in the text; the callers here
  // pass constants.
  const std::unique_ptr<SqlDataSet> q = CreatePackAdoDataSetByCommand(
      QStringLiteral("SELECT \"ID\", \"Type\", \"Name\", \"Accuracy\" FROM \"%1\"").arg(table));
  for (q->first(); !q->eof(); q->next())
    result.insert(q->field(0)->asInteger(), {q->field(1)->asInteger(), q->field(2)->asString(), q->field(3)->asString()});
  return result;
}

// The column ID of a field named prefix + a number; false for any other name.
bool columnID(const QString& fieldName, const QString& prefix, int& id)
{
  // The match is case-sensitive.
  if (!fieldName.startsWith(prefix))
    return false;
  bool ok = false;
  // Everything after the prefix must be a number: with "P", "P12" gives 12, while "PartidaID" and
  // "P12Debit" give false and set id to 0.
  id = fieldName.mid(prefix.size()).toInt(&ok);
  return ok;
}

} // namespace Internal::NomFieldsSettingsUImpl

using namespace Internal::NomFieldsSettingsUImpl;

void ApplyStokiFieldSettings(DataSet* dataSet) { plain(dataSet, StokiPlain); }
void ApplyNMesFieldSettings(DataSet* dataSet) { plain(dataSet, NMesPlain); }
void ApplyMeasureFieldSettings(DataSet* dataSet) { plain(dataSet, MeasurePlain); }
void ApplyContrFieldSettings(DataSet* dataSet) { plain(dataSet, ContrPlain); }
void ApplySpecObFieldSettings(DataSet* dataSet) { plain(dataSet, SpecObPlain); }
void ApplyObektiFieldSettings(DataSet* dataSet) { plain(dataSet, ObektiPlain); }
void ApplyTemplateFieldSettings(DataSet* dataSet) { plain(dataSet, TemplatePlain); }
void ApplyPeopleFieldSettings(DataSet* dataSet) { plain(dataSet, PeoplePlain); }
void ApplyValutiFieldSettings(DataSet* dataSet) { plain(dataSet, ValutiPlain); }
void ApplyTypeStateFieldSettings(DataSet* dataSet) { plain(dataSet, TypeStatePlain); }
void ApplyMOLFieldSettings(DataSet* dataSet) { plain(dataSet, MOLPlain); }
void ApplyBankaFieldSettings(DataSet* dataSet) { plain(dataSet, BankaPlain); }
void ApplyPayKindFieldSettings(DataSet* dataSet) { plain(dataSet, PayKindPlain); }
void ApplyFactKindFieldSettings(DataSet* dataSet) { plain(dataSet, FactKindPlain); }
void ApplyAnalitFieldSettings(DataSet* dataSet) { plain(dataSet, AnalitPlain); }
void ApplySPlanFieldSettings(DataSet* dataSet) { plain(dataSet, SPlanPlain); }
void ApplyAParkFieldSettings(DataSet* dataSet) { plain(dataSet, AParkPlain); }
void ApplyTypeAccStateFieldSettings(DataSet* dataSet) { plain(dataSet, TypeAccStatePlain); }
void ApplyDAFieldSettings(DataSet* dataSet) { plain(dataSet, DAPlain); }
void ApplyDocReviewFieldSettings(DataSet* dataSet) { plain(dataSet, DocReviewPlain); }

void ApplyStokiViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  // The number selects the additional fields and must be the one ApplyNomFieldsSettings uses for
  // the same nomenclature, here and in the five presets below: 1, 4, 6, 8, 35, 50.
  view(dataSet, StokiView, 1, hideIDs, prefix);
}
void ApplyContrViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  view(dataSet, ContrView, 4, hideIDs, prefix);
}
void ApplyObektiViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  view(dataSet, ObektiView, 6, hideIDs, prefix);
}
void ApplyPeopleViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  view(dataSet, PeopleView, 8, hideIDs, prefix);
}
void ApplyAnalitViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  view(dataSet, AnalitView, 35, hideIDs, prefix);
}
void ApplyAParkViewFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  view(dataSet, AParkView, 50, hideIDs, prefix);
}
void ApplyDocKindFieldSettings(DataSet* dataSet, bool hideIDs, const QString& prefix)
{
  // Calls the table step directly instead of view, because there is no nomenclature number whose
  // additional fields could be read.
  ApplyNomFieldTable(dataSet, DocKind, {prefix, hideIDs});
}

void ApplySNViewAddFieldsFieldSettings2(DataSet* dataSet, int nomNumber, bool hideIDs, const QString& prefix,
                                        const QString& suffix)
{
  // The suffix goes into the context as its nameSuffix, which addFields appends to the technical
  // column's name.
  addFields(dataSet, QStringLiteral("SELECT TableName FROM N_StandartNom WHERE ID = ?"), NomSNAddFieldsSql(),
            nomNumber, {prefix, hideIDs, QString(), suffix});
}

void ApplySNViewAddFieldsFieldSettings(DataSet* dataSet, int nomNumber, bool hideIDs, const QString& prefix)
{
  ApplySNViewAddFieldsFieldSettings2(dataSet, nomNumber, hideIDs, prefix, QString());
}

void ApplyTableViewAddFieldsFieldSettings(DataSet* dataSet, int tableID, bool hideIDs, const QString& prefix)
{
  // The lambda captures by reference, which holds because addFields calls it before returning and
  // does not keep it.
  addFields(dataSet, QStringLiteral("SELECT TableName FROM Zorv_Tables WHERE ID = ?"), NomTableAddFieldsSql(),
            tableID, {prefix, hideIDs}, [&] {
              // Only table 1 has the fixed Partida columns; for other tables the step does
              // nothing.
              if (tableID != 1)
                return;
              ApplyFieldSettings(dataSet, QStringLiteral("PartidaID"), prefix + QStringLiteral("ID"), QString());
              ApplyFieldSettings(dataSet, QStringLiteral("PartidaID__N_Stoki"), prefix + QStringLiteral("ID Стока"),
                                 QString());
              ApplyFieldSettings(dataSet, QStringLiteral("PartidaPartidenNo"),
                                 prefix + QStringLiteral("Сериен/партиден номер"), QString());
              // Must follow the captions above, as ApplyFieldSettings makes the ID columns
              // visible.
              if (hideIDs) {
                HideField(dataSet, QStringLiteral("PartidaID"));
                HideField(dataSet, QStringLiteral("PartidaID__N_Stoki"));
              }
            });
}

void ApplyUNFieldSettings(DataSet* dataSet)
{
  if (!dataSet)
    return;
  // Hiding precedes the query and the captions: later it would hide the columns just shown. If the
  // query fails, the fields are left hidden.
  HideAllFields(dataSet);
  const QHash<int, TColumnDesc> desc = descriptions(QStringLiteral("D_UN_Desc"));
  ApplyFieldSettings(dataSet, QStringLiteral("GroupName"), QStringLiteral("Група"), QString());
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const QString name = dataSet->field(i)->fieldName();
    int id = 0;
    // The contains test is needed because operator[] on a const hash returns a default value for a
    // missing ID, which would show the field with an empty caption.
    if (!columnID(name, QStringLiteral("P"), id) || !desc.contains(id))
      continue;
    const TColumnDesc& d = desc[id];
    // Accuracy is used as a format for type 1 only, whatever the row holds for other types.
    ApplyFieldSettings(dataSet, name, d.name, d.type == 1 ? d.accuracy : QString());
  }
}

void ApplyUSFieldSettings(DataSet* dataSet)
{
  if (!dataSet)
    return;
  HideAllFields(dataSet);
  const QHash<int, TColumnDesc> desc = descriptions(QStringLiteral("D_US_Desc"));
  ApplyFieldSettings(dataSet, QStringLiteral("GroupName"), QStringLiteral("Група"), QString());
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const QString name = dataSet->field(i)->fieldName();
    int id = 0;
    // The two prefixes cannot compete, as "Name_P12" does not begin with "P".
    if (columnID(name, QStringLiteral("P"), id)) {
      const auto d = desc.constFind(id);
      // A "P" column of type 4 or 5 stays hidden, since it holds an ID; its "Name_P" column is
      // shown in its place below. Columns without a description also stay hidden.
      if (d != desc.cend() && ((d->type >= 0 && d->type <= 3) || d->type == 10))
        ApplyFieldSettings(dataSet, name, d->name, QString());
    } else if (columnID(name, QStringLiteral("Name_P"), id)) {
      const auto d = desc.constFind(id);
      if (d != desc.cend() && (d->type == 4 || d->type == 5))
        ApplyFieldSettings(dataSet, name, d->name, QString());
    }
  }
}

// Kinds other than 0, 1 and 2 do nothing. For kind 0, number 4 runs its preset, the standard
// fields and the additional fields; 12 runs the first two; a number in neither list, such as 60,
// runs the standard fields alone.
void ApplyNomFieldsSettings(DataSet* dataSet, int nomKind, int nomNumber)
{
  if (nomKind == 1) {
    ApplyUNFieldSettings(dataSet);
    return;
  }
  if (nomKind == 2) {
    ApplyUSFieldSettings(dataSet);
    return;
  }
  if (nomKind != 0)
    return;
  // Built once, on the first call with kind 0. Numbers 15 and 17 share a preset, as do 16 and 18.
  static const QHash<int, void (*)(DataSet*)> presets = {
      {1, &ApplyStokiFieldSettings},      {2, &ApplyNMesFieldSettings},       {3, &ApplyMeasureFieldSettings},
      {4, &ApplyContrFieldSettings},      {5, &ApplySpecObFieldSettings},     {6, &ApplyObektiFieldSettings},
      {7, &ApplyTemplateFieldSettings},   {8, &ApplyPeopleFieldSettings},     {9, &ApplyValutiFieldSettings},
      {12, &ApplyTypeStateFieldSettings}, {15, &ApplyMOLFieldSettings},       {16, &ApplyBankaFieldSettings},
      {17, &ApplyMOLFieldSettings},       {18, &ApplyBankaFieldSettings},     {24, &ApplyPayKindFieldSettings},
      {25, &ApplyFactKindFieldSettings},  {35, &ApplyAnalitFieldSettings},    {36, &ApplySPlanFieldSettings},
      {50, &ApplyAParkFieldSettings},     {55, &ApplyTypeAccStateFieldSettings}, {183, &ApplyDAFieldSettings},
  };
  // A number without a preset yields a null pointer. The preset must run first: it hides every
  // field and would undo what the later steps show.
  if (const auto preset = presets.value(nomNumber))
    preset(dataSet);
  ExpPrepareStandartNomSNFields(dataSet, nomNumber);
  // A separate list because having a preset does not imply additional fields: 2 and 12 have the
  // former only.
  static const int withAddFields[] = {1, 4, 6, 8, 35, 36, 50, 183};
  if (std::find(std::begin(withAddFields), std::end(withAddFields), nomNumber) != std::end(withAddFields))
    ExpPrepareStandartNomAddFields(dataSet, nomNumber, nullptr, QString());
}
