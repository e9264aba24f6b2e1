#include "FilterSetData.h"

#include "DataSet.h"
#include "FieldsSetData.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QRegularExpression>

#include <functional>

namespace Internal::FilterSetDataImpl {

// The parameter field named name; a missing one (or no parameter data set)
// raises the data set's field-not-found error.
const Field& paramField(DataSet* params, const QString& name)
{
  if (params)
    return *params->fieldByName(name);
  MemDataSet none;
  return *none.fieldByName(name);
}

// Expands every "<word>(" of text from the left; replacement gets the field
// part and the parameter field of one argument. An argument without its ")"
// ends the expansion.
QString expandConditional(QString text, const QString& word, DataSet* params,
                          const std::function<QString(const QString&, const QString&, const Field&)>& replacement)
{
  const QString open = word + QLatin1Char('(');
  for (;;) {
    const qsizetype start = text.indexOf(open);
    if (start < 0)
      break;
    const qsizetype argStart = start + open.size();
    const qsizetype close = text.indexOf(QLatin1Char(')'), argStart);
    if (close < 0)
      break;
    const QString argument = text.mid(argStart, close - argStart);
    const qsizetype comma = argument.indexOf(QLatin1Char(','));
    const QString fieldPart = comma < 0 ? argument : argument.left(comma);
    const QString paramPart = comma < 0 ? QString() : argument.mid(comma + 1);
    // The parameter part is exactly "P.<name>.P": its first and last two characters go.
    const QString name = paramPart.size() >= 4 ? paramPart.mid(2, paramPart.size() - 4) : QString();
    const Field& param = paramField(params, name);
    const bool empty = param.isNull() || param.asString().isEmpty();
    text.replace(start, close + 1 - start, empty ? QStringLiteral("'true'") : replacement(fieldPart, paramPart, param));
  }
  return text;
}

QString quoted(const QString& value) { return QString(value).replace(QLatin1Char('\''), QStringLiteral("''")); }

} // namespace Internal::FilterSetDataImpl

using namespace Internal::FilterSetDataImpl;

TFilterSetData::TFilterSetData(DataSet* source, DataSet* params, MemDataSet* destination)
    : source_(source), params_(params), destination_(destination)
{
}

void TFilterSetData::LoadFromXML(const QString& settings)
{
  DisplayName.clear();
  Lines.clear();
  const std::unique_ptr<QorXmlNode> root = ParseOperationSettings(settings, QStringLiteral("Filter"));
  if (!root)
    return;
  DisplayName = root->attribute(QStringLiteral("DisplayName"));
  if (root->attribute(QStringLiteral("Version")).trimmed() == QLatin1String("2")) {
    for (const QorXmlNode* line : root->childElements())
      Lines.append(line->attribute(QStringLiteral("Text")));
    return;
  }
  const QString text = root->text().trimmed();
  if (!text.isEmpty())
    Lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

QString TFilterSetData::SaveToXML() const
{
  QorXmlNode root(QStringLiteral("Filter"));
  root.setAttribute(QStringLiteral("OperationIdx"), QStringLiteral("4"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("Version"), QStringLiteral("2"));
  for (int i = 0; i < Lines.size(); ++i)
    root.appendElement(QStringLiteral("Line%1").arg(i))->setAttribute(QStringLiteral("Text"), Lines[i]);
  return QString::fromUtf8(root.toDocument());
}

QString TFilterSetData::ExpandCondition() const
{
  QString text = Lines.join(QLatin1Char('\n'));
  text = expandConditional(text, QStringLiteral("InOrEmpty"), params_,
                           [this](const QString& fieldPart, const QString&, const Field& param) {
                             const QString list = ParamValueText(param);
                             // Outside text may hold values only, never a condition of its own.
                             MemDataSet none;
                             FilterExpression::checkLiteralList(list, source_ ? *source_ : none);
                             return QStringLiteral("(%1 IN (%2))").arg(fieldPart, list);
                           });
  text = expandConditional(text, QStringLiteral("EqualOrEmpty"), params_,
                           [](const QString& fieldPart, const QString& paramPart, const Field&) {
                             return QStringLiteral("(%1 = '%2')").arg(fieldPart, paramPart);
                           });
  text = ReplaceCodes(text, QLatin1Char('F'), [](const QString& name) { return name; }, TCodeSearch::FromStart);
  text = ReplaceCodes(
      text, QLatin1Char('P'), [this](const QString& name) { return quoted(ParamValueText(paramField(params_, name))); },
      TCodeSearch::UnclosedIsEmptyName);
  text = text.trimmed();
  return text == QLatin1String("'true'") ? QString() : text;
}

void TFilterSetData::Apply(TQorInd* indicator)
{
  struct FilterOff {
    DataSet& source;
    FilterSyntax syntax;
    ~FilterOff()
    {
      source.setFiltered(false);
      source.setFilterText(QString());
      source.setFilterSyntax(syntax);
    }
  } off{*source_, source_->filterSyntax()};
  const QString condition = ExpandCondition();
  if (!condition.isEmpty()) {
    FilterSyntax syntax;
    syntax.partialCompare = false;
    source_->setFilterSyntax(syntax);
    source_->setFilterText(condition);
    source_->setFiltered(true);
  }
  destination_->loadFromDataSet(*source_, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                              MemDataSet::LoadRecords);
  if (indicator)
    indicator->SetProgress(100);
}

QString TranslateFilterWords(QString text)
{
  text.replace(QStringLiteral("InOrEmpty"), QStringLiteral("Принадлежи на множество или множеството е празно"),
               Qt::CaseInsensitive);
  text.replace(QStringLiteral("EqualOrEmpty"), QStringLiteral("Равно на стойност или празно"), Qt::CaseInsensitive);
  return text;
}
