/*
 * Applies field settings to a data set from two sources: constant tables of steps, and rows of
 * additional fields read from the database. Both build each field name and caption from the same
 * context of prefixes and suffix, then hand over to the helpers that show, hide or move a single
 * field. Steps and rows are applied in order, so a later one overrides an earlier one on the same
 * field.
 */
#include "NomFieldsSettingsSteps.h"

#include "GlobalDBUFields.h"
#include "SqlDataSet.h"

namespace Internal::NomFieldsSettingsStepsImpl {

// Move, HideAll and ShowAll pass only with All. A caller that runs Shows and then Hides therefore
// skips them in both passes.
bool runs(TNomFieldOp op, TNomFieldPart part)
{
  const bool hide = op == TNomFieldOp::Hide || op == TNomFieldOp::HideWithFlag;
  switch (part) {
  case TNomFieldPart::All:
    return true;
  case TNomFieldPart::Shows:
    return op == TNomFieldOp::Show;
  case TNomFieldPart::Hides:
    return hide;
  }
  // Reached only by a value outside the enumeration; such a part runs no step.
  return false;
}

void setAll(DataSet* dataSet, bool visible)
{
  if (!dataSet)
    return;
  for (int i = 0; i < dataSet->fieldCount(); ++i)
    dataSet->field(i)->visible = visible;
}

} // namespace Internal::NomFieldsSettingsStepsImpl

void ApplyNomFieldTable(DataSet* dataSet, TNomFieldTable table, const TNomFieldContext& context, TNomFieldPart part)
{
  namespace Impl = Internal::NomFieldsSettingsStepsImpl;
  if (!dataSet)
    return;
  for (const TNomFieldStep& step : table) {
    if (!Impl::runs(step.op, part))
      continue;
    // Steps for all fields carry no name, hence the null test. With namePrefix "hDog" the name
    // "ID" becomes "hDogID".
    const QString name =
        step.name ? context.namePrefix + QString::fromUtf8(step.name) + context.nameSuffix : QString();
    switch (step.op) {
    case TNomFieldOp::Show:
      ApplyFieldSettings2(dataSet, name, context.captionPrefix + QString::fromUtf8(step.caption),
                          QString::fromUtf8(step.format), step.number);
      break;
    case TNomFieldOp::Hide:
      HideField(dataSet, name);
      break;
    case TNomFieldOp::HideWithFlag:
      if (context.hideIDs)
        HideField(dataSet, name);
      break;
    case TNomFieldOp::Move:
      MoveField(dataSet, name, step.number);
      break;
    case TNomFieldOp::HideAll:
      Impl::setAll(dataSet, false);
      break;
    case TNomFieldOp::ShowAll:
      Impl::setAll(dataSet, true);
      break;
    }
  }
}

void HideAllFields(DataSet* dataSet) { Internal::NomFieldsSettingsStepsImpl::setAll(dataSet, false); }

void ShowAllFields(DataSet* dataSet) { Internal::NomFieldsSettingsStepsImpl::setAll(dataSet, true); }

void ApplyNomAddFieldRows(DataSet* dataSet, SqlDataSet& rows, const TNomFieldContext& context, int lastReferenceType)
{
  Field* nameFd = rows.fieldByName(QStringLiteral("Name"));
  Field* fieldNameFd = rows.fieldByName(QStringLiteral("FieldName"));
  Field* typeFd = rows.fieldByName(QStringLiteral("ID__Zorv_FieldTypes"));
  Field* formatFd = rows.fieldByName(QStringLiteral("Format"));
  Field* invisibleFd = rows.fieldByName(QStringLiteral("Invisible"));
  for (rows.first(); !rows.eof(); rows.next()) {
    const QString base = context.namePrefix + fieldNameFd->asString();
    const QString caption = context.captionPrefix + nameFd->asString();
    const int type = typeFd->asInteger();
    const bool invisible = invisibleFd->asInteger() != 0;
    // The upper bound is the caller's: type 8 is a reference pair when lastReferenceType is 8 and
    // a single field when it is 6.
    if (type >= 5 && type <= lastReferenceType) {
      const QString idField = base + context.nameSuffix;
      // "Name" goes before the suffix: base "UF7" with suffix "_2" gives UF7Name_2, beside the ID
      // field UF7_2.
      const QString nameField = base + QStringLiteral("Name") + context.nameSuffix;
      ApplyFieldSettings(dataSet, idField, caption + QStringLiteral(" - ID"), QString());
      ApplyFieldSettings(dataSet, nameField, caption, formatFd->asString());
      if (context.hideIDs)
        HideField(dataSet, idField);
      if (invisible)
        HideField(dataSet, nameField);
    } else {
      const QString field = base + context.nameSuffix;
      ApplyFieldSettings(dataSet, field, caption, type == 2 ? formatFd->asString() : QString());
      if (invisible)
        HideField(dataSet, field);
    }
  }
}
