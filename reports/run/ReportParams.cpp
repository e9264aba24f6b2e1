/*
 * Turns the report's run-time parameters into a filter text and keeps the result rows that pass
 * it. ApplyParams first makes an empty twin of the result table, then PromptParams gathers the
 * choices for each parameter, runs the hook and builds the filter, and ApplyFilter fills the twin,
 * which becomes the result. The distinct values come from the grouping walk, steered by field
 * tags, so r's tags are reset before and its row order is put back after. The texts confirmed last
 * are kept between runs.
 */
#include "ReportParams.h"

#include "MemDataSet.h"
#include "ObjRefU.h"
#include "ReportGrouping.h"
#include "ReportRun.h"

namespace Internal::ReportParamsImpl {

// The distinct values of the definition's field in r, ascending: one per group
// of the grouping (texts that differ only in letter case are two).
QStringList distinctValues(const TFieldRef& def, DataSet& r)
{
  QStringList values;
  Field* source = r.findField(def.Name);
  if (!source)
    return values;
  MemDataSet v;
  Field* f = def.CreateField(v);
  f->tag = 7;
  v.open();
  const int tag = source->tag;
  source->tag = 7;
  // The walk takes fields tagged 7 as its group fields. PromptParams has reset r's tags, so source
  // is the only one, and v receives the values in the field of the same name.
  try {
    TGroupByNavObjectList::GroupRows(r, v);
  } catch (...) {
    source->tag = tag;
    throw;
  }
  // Left at 7, the tag would make the next parameter group by this field as well.
  source->tag = tag;
  for (int i = 0; i < v.recordCount(); ++i)
    if (v.valueAt(i, f).isValid())
      values << (isStringType(f->dataType()) ? v.displayTextAt(i, f) : v.valueAt(i, f).toString());
  return values;
}

} // namespace Internal::ReportParamsImpl

TParamPrompt& ParamPromptHook()
{
  static TParamPrompt hook;
  return hook;
}

QString& LastParamTexts()
{
  static QString texts;
  return texts;
}

QString TParamsNavObjectList::ParamLabel(const TParams& param)
{
  if (!param.UserName.trimmed().isEmpty())
    return param.UserName;
  // The fallback uses the filter's operator text, so operator 5 reads " like " here, while the
  // choice text in PromptParams has " има " from OperatorCaption.
  const TFieldRef* def = param.GetField();
  return (def ? def->DisplayLabel : QString()) + FilterOperatorText(param.Operator);
}

QString TParamsNavObjectList::GetChoiceText(const TSprDescription& description)
{
  return description.ParamsChoiceText;
}

QString TParamsNavObjectList::PromptParams(TSprDescription& description, DataSet& r)
{
  using namespace Internal::ReportParamsImpl;
  QString filter;
  std::vector<const TParams*> params;
  // Parameters without a field definition are left out here, so from now on index j counts in
  // params, rows and the offered texts, not in description.Params.
  for (int i = 0; i < description.Params.Count(); ++i)
    if (description.Params.At(i)->GetField())
      params.push_back(description.Params.At(i));
  if (!params.empty()) {
    TGroupByNavObjectList::ResetTags(r);
    std::vector<TParamPromptRow> rows;
    // The stored text ends in a carriage return, so "a\rb\r" splits into "a", "b" and an empty
    // text. A third parameter is then offered nothing.
    const QStringList offered = LastParamTexts().split(QLatin1Char('\r'));
    for (std::size_t j = 0; j < params.size(); ++j) {
      const TParams& param = *params[j];
      const TFieldRef& def = *param.GetField();
      TParamPromptRow row;
      row.label = ParamLabel(param);
      if (def.FieldType == 5) {
        row.kind = TParamPromptRow::Date;
      } else {
        row.values = distinctValues(def, r);
        if (param.Operator == 13) {
          row.kind = TParamPromptRow::Set;
          row.chooserCaption = QStringLiteral("Избор на стойности за параметъра ") + param.UserName + QLatin1Char(' ') +
                               OperatorCaption(param.Operator);
        }
      }
      if (j < std::size_t(offered.size()))
        row.text = offered.at(qsizetype(j));
      rows.push_back(row);
    }
    const TParamPrompt& prompt = ParamPromptHook();
    // The answers are read back by position, so the hook must leave the rows in their number and
    // order. On cancel the remembered texts and the choice text stay as they were.
    if (prompt && prompt(rows)) {
      QString last;
      QString choice;
      for (std::size_t j = 0; j < params.size(); ++j) {
        // Empty texts are remembered too, before the skip below, or the later ones would move to
        // the wrong parameter.
        last += rows[j].text + QLatin1Char('\r');
        const QString& x = rows[j].text;
        if (x.isEmpty())
          continue;
        const TParams& param = *params[j];
        const TFieldRef& def = *param.GetField();
        const QString o = FilterOperatorText(param.Operator);
        if (!filter.isEmpty())
          filter += QStringLiteral(" and ");
        if (def.FieldType != 5 && param.Operator == 13)
          filter += QLatin1Char('(') + def.Name + o + QLatin1Char('(') + FilterInList(x, true) + QStringLiteral("))");
        else if (def.FieldType != 5 && param.Operator == 5)
          filter += QLatin1Char('(') + def.Name + o + FilterLiteral(QLatin1Char('*') + x + QLatin1Char('*'), true) + QLatin1Char(')');
        else
          filter += QLatin1Char('(') + def.Name + o + FilterLiteral(x, true) + QLatin1Char(')');
        if (!param.UserName.trimmed().isEmpty())
          choice += QLatin1Char(' ') + param.UserName + QLatin1Char(' ') + x;
        else
          choice += QLatin1Char(' ') + def.DisplayLabel + OperatorCaption(param.Operator) + x;
      }
      LastParamTexts() = last;
      description.ParamsChoiceText += choice;
    }
  }
  // Gathering the values may have left r sorted by a parameter's field, also when the prompt was
  // cancelled.
  if (r.findField(QStringLiteral("RecID")))
    r.sortBy(QStringLiteral("RecID"));
  return filter;
}

void TParamsNavObjectList::ApplyParams(TSprDescription& description)
{
  TDoublememTable* r = description.ResultTable();
  if (!r)
    return;
  auto p = std::make_unique<TDoublememTable>();
  for (int i = 0; i < r->fieldCount(); ++i) {
    // Tags are copied before PromptParams resets those of r, so p keeps the originals for the
    // later steps. The field order matters as well: ApplyFilter takes field 0 of p as the key and
    // numbers it anew.
    const Field* f = r->field(i);
    Field* copy = CopyFieldDefinition(*p, *f, f->fieldName());
    copy->tag = f->tag;
    copy->attributeSet = f->attributeSet;
  }
  const QString filter = PromptParams(description, *r);
  if (filter.isEmpty() || r->isEmpty())
    return; // r stays the result
  p->open();
  TConditionsNavObjectList::ApplyFilter(filter, *r, *p);
  description.SetResultTable(std::move(p));
}
