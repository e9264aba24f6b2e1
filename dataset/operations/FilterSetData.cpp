#include "FilterSetData.h"

#include "DataSet.h"
#include "FieldsSetData.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QRegularExpression>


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

QString quoted(const QString& value) { return QString(value).replace(QLatin1Char('\''), QStringLiteral("''")); }

// The expansion of a condition in one pass from the left over the user's
// text. Each conditional form and each code is replaced where it stands and
// the pass goes on after it in the user's text: what a replacement puts in
// (a parameter's value above all) is never read again, so it stays data and
// can hold no form or code of its own. A parameter code inside a quoted
// literal of the user's text becomes text of that literal; one outside
// takes values only (a literal or a list of literals), never a condition.
class Expansion {
public:
  Expansion(DataSet* source, DataSet* params) : source_(source), params_(params) {}

  // inQuote: text begins inside a quoted literal.
  QString expand(const QString& text, bool withForms, bool inQuote = false)
  {
    static const QString inOrEmpty = QStringLiteral("InOrEmpty("), equalOrEmpty = QStringLiteral("EqualOrEmpty(");
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
      const QStringView rest = QStringView(text).mid(i);
      if (withForms && !inOrEmptyEnded_ && rest.startsWith(inOrEmpty)) {
        if (form(text, i, inOrEmpty, true, out))
          continue;
        inOrEmptyEnded_ = true;
      } else if (withForms && !equalOrEmptyEnded_ && rest.startsWith(equalOrEmpty)) {
        if (form(text, i, equalOrEmpty, false, out))
          continue;
        equalOrEmptyEnded_ = true;
      } else if (!fieldsEnded_ && rest.startsWith(u"F.")) {
        const qsizetype end = text.indexOf(QStringLiteral(".F"), i + 2);
        if (end >= 0) {
          out += QStringView(text).mid(i + 2, end - i - 2);
          i = end + 2;
          continue;
        }
        fieldsEnded_ = true; // an opening without its closing ends the field codes
      } else if (rest.startsWith(u"P.")) {
        const qsizetype end = text.indexOf(QStringLiteral(".P"), i + 2);
        // an opening without its closing names no parameter
        const QString name = end < 0 ? QString() : text.mid(i + 2, end - i - 2);
        const QString value = quoted(ParamValueText(paramField(params_, name)));
        if (!inQuote)
          checkValues(value);
        out += value;
        if (end < 0)
          return out;
        i = end + 2;
        continue;
      }
      if (text[i] == QLatin1Char('\''))
        inQuote = !inQuote;
      out += text[i];
      ++i;
    }
    return out;
  }

private:
  // The form opened at text[i]: its argument runs to the first ")" after
  // it and splits at its first "," into the field part and the parameter
  // part "P.<name>.P". False when there is no ")".
  bool form(const QString& text, qsizetype& i, const QString& open, bool inList, QString& out)
  {
    const qsizetype argStart = i + open.size();
    const qsizetype close = text.indexOf(QLatin1Char(')'), argStart);
    if (close < 0)
      return false;
    const QString argument = text.mid(argStart, close - argStart);
    const qsizetype comma = argument.indexOf(QLatin1Char(','));
    const QString fieldPart = comma < 0 ? argument : argument.left(comma);
    const QString paramPart = comma < 0 ? QString() : argument.mid(comma + 1);
    // The parameter part is exactly "P.<name>.P": its first and last two characters go.
    const QString name = paramPart.size() >= 4 ? paramPart.mid(2, paramPart.size() - 4) : QString();
    const Field& param = paramField(params_, name);
    i = close + 1;
    if (param.isNull() || param.asString().isEmpty()) {
      out += QStringLiteral("'true'");
      return true;
    }
    // The two parts are the user's text: their codes are read, not their forms.
    const QString field = expand(fieldPart, false);
    if (inList) {
      const QString list = ParamValueText(param);
      checkValues(list);
      out += QStringLiteral("(%1 IN (%2))").arg(field, list);
    } else {
      out += QStringLiteral("(%1 = '%2')").arg(field, expand(paramPart, false, true));
    }
    return true;
  }

  // Outside text may hold values only, never a condition of its own.
  void checkValues(const QString& text) const
  {
    MemDataSet none;
    FilterExpression::checkLiteralList(text, source_ ? *source_ : none);
  }

  DataSet* source_;
  DataSet* params_;
  bool inOrEmptyEnded_ = false, equalOrEmptyEnded_ = false, fieldsEnded_ = false;
};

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
  const QString text = Expansion(source_, params_).expand(Lines.join(QLatin1Char('\n')), true).trimmed();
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
