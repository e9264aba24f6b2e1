/*
 * Keeps a run's variables and page marks as plain text and turns the references a print
 * description makes to them into values. SetPageMark writes the line layout that EvaluatePosition
 * reads back through MarkValue, so a change to one has to be made in the other. TPrintVariables
 * answers its lookups by name through indexOf and holds two lists that must stay in step.
 * GetTemplateText walks the caller's data set and leaves its cursor where the search ended.
 * Unreadable input mostly yields 0 or an empty text instead of an error.
 */
#include "PrintDocFuncs.h"

#include "DataSet.h"
#include "GlobalUFormat.h"
#include "QorXmlNode.h"

#include <QRegularExpression>

namespace Internal::PrintDocFuncsImpl {

// A real written with "."; ok false when the text is not one.
double ReadReal(const QString& text, bool* ok)
{
  const QString trimmed = text.trimmed();
  // Blank text is reported as "not a number" here, so a missing mark or an empty argument takes
  // the callers' fallback path.
  if (trimmed.isEmpty()) {
    *ok = false;
    return 0;
  }
  return StrToFloatQor(trimmed, ok);
}

QString MarkValue(const QStringList& marks, const QString& name)
{
  // The "=" belongs to the prefix, so asking for "Sum" cannot pick up a mark named "Summary". The
  // first matching line wins.
  const QString prefix = name + QLatin1Char('=');
  for (const QString& line : marks) {
    if (line.startsWith(prefix, Qt::CaseInsensitive))
      return line.mid(prefix.size());
  }
  return QString();
}

} // namespace Internal::PrintDocFuncsImpl

using namespace Internal::PrintDocFuncsImpl;

int TPrintVariables::indexOf(const QString& name) const
{
  // Names are mostly written as they were set: the exact match is tried first.
  for (int i = 0; i < items_.size(); ++i) {
    if (items_.at(i).first == name)
      return i;
  }
  // Because store looks names up the same way, two entries never differ by letter case alone, so
  // trying the exact match first cannot change the result.
  for (int i = 0; i < items_.size(); ++i) {
    if (items_.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

QString TPrintVariables::value(const QString& name) const
{
  const int i = indexOf(name);
  return i < 0 ? QString() : items_.at(i).second;
}

bool TPrintVariables::isOwn(const QString& name) const
{
  const int i = indexOf(name);
  // A name that was never set counts as data, not as the program's own value.
  return i >= 0 && own_.at(i);
}

void TPrintVariables::store(const QString& name, const QString& value, bool own)
{
  const int i = indexOf(name);
  // An entry therefore never holds an empty text, which is what lets contains tell a set variable
  // from an unset one.
  if (value.isEmpty()) {
    if (i >= 0) {
      // Both lists lose the same index; otherwise the flags of all later entries would shift to
      // the wrong variables.
      items_.removeAt(i);
      own_.removeAt(i);
    }
  } else if (i >= 0) {
    // An existing entry keeps its place and its first spelling; the value and the flag change
    // together.
    items_[i].second = value;
    own_[i] = own;
  } else {
    items_.append({name, value});
    own_.append(own);
  }
}

void SetPageMark(QStringList& marks, const QString& name, double top, double bottom)
{
  const QString prefix = name + QLatin1Char('=');
  // The top always comes first: name "A", top 10 and bottom 25.5 give "A=10.000000/25.500000".
  // QString::number writes "." whatever the locale.
  const QString line = prefix + QString::number(top, 'f', 6) + QLatin1Char('/') + QString::number(bottom, 'f', 6);
  for (QString& mark : marks) {
    if (mark.startsWith(prefix, Qt::CaseInsensitive)) {
      mark = line;
      return;
    }
  }
  marks.append(line);
}

int PositionFunctionIndex(QString& expression)
{
  // The place in this table plus one is the function's number. EvaluatePosition relies on the
  // grouping by threes, where the third name of a group means the top edge and the other two the
  // bottom.
  static const char* const names[] = {"BOOKMARK",           "BOOKMARK_BOTTOM",           "BOOKMARK_TOP",
                                      "GETMAXBOOKMARK",     "GETMAXBOOKMARK_BOTTOM",     "GETMAXBOOKMARK_TOP",
                                      "GETMINBOOKMARK",     "GETMINBOOKMARK_BOTTOM",     "GETMINBOOKMARK_TOP",
                                      "GETCURRENTPOSITION", "GETCURRENTPOSITION_BOTTOM", "GETCURRENTPOSITION_TOP"};
  const int open = expression.indexOf(QLatin1Char('('));
  if (open < 0)
    return 0;
  const QString name = expression.left(open).toUpper();
  // The text is cut down before the name is checked, so an unknown function returns 0 but still
  // leaves its bare argument: "FOO(12)" becomes "12".
  expression = expression.mid(open + 1);
  if (expression.endsWith(QLatin1Char(')')))
    expression.chop(1);
  for (int i = 0; i < 12; ++i) {
    if (name == QLatin1String(names[i]))
      return i + 1;
  }
  return 0;
}

// With the mark "Сума=100.000000/120.000000", "BOOKMARK_TOP(Сума)5" is split into the call and the
// offset 5; function 3 takes the part before the slash, 100, and the result is 105.
double EvaluatePosition(const QString& expression, const QStringList& marks)
{
  QString text = expression;
  int offset = 0;
  const int close = text.indexOf(QLatin1Char(')'));
  if (close >= 0) {
    bool ok = false;
    offset = text.mid(close + 1).trimmed().toInt(&ok);
    if (!ok)
      offset = 0;
    text = text.left(close + 1);
  }
  bool ok = false;
  // Read before PositionFunctionIndex rewrites the text. For an expression that is a plain number
  // this is already the answer.
  double base = ReadReal(text, &ok);
  if (!ok)
    base = 0;
  const int k = PositionFunctionIndex(text);
  double value = base;
  if (k >= 1 && k <= 3) {
    const QString mark = MarkValue(marks, text);
    if (!mark.isEmpty()) {
      QString part = mark;
      const int slash = mark.indexOf(QLatin1Char('/'));
      if (slash >= 0)
        part = k == 3 ? mark.left(slash) : mark.mid(slash + 1);
      value = ReadReal(part, &ok);
      if (!ok)
        value = 0;
    } else {
      // An argument that names no mark may itself be a number: BOOKMARK(12) gives 12.
      const double argument = ReadReal(text, &ok);
      value = ok ? argument : base;
    }
  } else if (k >= 4 && k <= 9) {
    const bool largest = k <= 6;
    const bool top = k == 6 || k == 9;
    // The start values lose against the first real position. With tops 40 and 30,
    // GETMINBOOKMARK_TOP(A;B) evaluates each name through this same function and keeps 30.
    value = largest ? 0 : 10000;
    for (const QString& name : text.split(QLatin1Char(';'))) {
      const double v =
          EvaluatePosition(QStringLiteral("%1(%2)").arg(top ? "BOOKMARK_TOP" : "BOOKMARK_BOTTOM", name), marks);
      value = largest ? qMax(value, v) : qMin(value, v);
    }
    if (value == 10000)
      value = 0;
  } else if (k >= 10) {
    // The argument of these functions plays no part; only the current position mark is read, and
    // without it the value is 0.
    const QString mark = MarkValue(marks, kCurrentPositionMark);
    const int slash = mark.indexOf(QLatin1Char('/'));
    const QString part = slash < 0 ? mark : (k == 12 ? mark.left(slash) : mark.mid(slash + 1));
    value = ReadReal(part, &ok);
    if (!ok)
      value = 0;
  }
  return value + offset;
}

QString GetVariableValue(const QString& name, const TPrintVariables* variables, bool* assigned)
{
  if (assigned)
    *assigned = true;
  if (!variables)
    return name;
  static const QString pageCountPrefix = QStringLiteral("PageCount/");
  if (name.startsWith(pageCountPrefix)) {
    bool ok = false;
    int n = name.mid(pageCountPrefix.size()).trimmed().toInt(&ok);
    // An unreadable divisor leaves the page count whole.
    if (!ok)
      n = 1;
    if (n <= 0) {
      if (assigned)
        *assigned = false;
      return QString();
    }
    const int pages = variables->value(QStringLiteral("PageCount")).trimmed().toInt(&ok);
    // Whole-number division: 7 pages with "PageCount/2" give 3.
    return QString::number(ok ? pages / n : 0);
  }
  return variables->value(name);
}

QString GetTemplateText(const QString& name, const QString& key, const QString& separator, const QString& arguments,
                        DataSet* templates)
{
  if (name.isEmpty() || !templates || !templates->active())
    return QString();
  Field* nameField = templates->fieldByName(QStringLiteral("TemplateName"));
  Field* keyField = templates->fieldByName(QStringLiteral("Key"));
  QString result;
  bool found = false;
  QString notFound;
  QString emptyKey;
  bool keyFound = false;
  for (templates->first(); !templates->eof(); templates->next()) {
    if (nameField->asString() != name)
      continue;
    // The first row of the template supplies both fallback texts; those of its later rows are not
    // read. An empty key needs nothing more, so the search stops there.
    if (!found) {
      found = true;
      notFound = templates->fieldByName(QStringLiteral("KeyNotFoundValue"))->asString();
      emptyKey = templates->fieldByName(QStringLiteral("EmptyKeyValue"))->asString();
      if (key.isEmpty())
        break;
    }
    if (keyField->asString() == key) {
      result = templates->fieldByName(QStringLiteral("Value"))->asString();
      keyFound = true;
      break;
    }
  }
  if (!found)
    return QString();
  if (key.isEmpty())
    result = emptyKey;
  else if (!keyFound)
    result = notFound;
  if (!separator.isEmpty()) {
    // With separator ";" the arguments "a;b" give the pieces "a", "b" and "", so TP1TP becomes "a"
    // and TP2TP becomes "b". Markers with a higher number stay in the text.
    const QStringList pieces = (arguments + separator).split(separator);
    // The last piece is what follows the appended separator: always empty.
    for (int n = 1; n < pieces.size(); ++n) {
      // The closing "TP" keeps marker 1 from matching inside TP10TP.
      const QString marker = QStringLiteral("TP%1TP").arg(n);
      result.replace(marker, pieces.at(n - 1), Qt::CaseInsensitive);
    }
  }
  return result;
}

QString TrimText(const QString& text, bool blanksOnly, int kind)
{
  // The wider form also strips tabs and line breaks. A kind outside 0 to 2 strips nothing.
  const auto strip = [blanksOnly](QChar c) { return blanksOnly ? c == QLatin1Char(' ') : c.unicode() <= 32; };
  qsizetype begin = 0;
  qsizetype end = text.size();
  if (kind == 0 || kind == 2) {
    while (begin < end && strip(text.at(begin)))
      ++begin;
  }
  if (kind == 1 || kind == 2) {
    while (end > begin && strip(text.at(end - 1)))
      --end;
  }
  return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

void AppendToLastLine(QStringList& list, const QString& text)
{
  if (list.isEmpty())
    list.append(text);
  else
    list.last() += text;
}

QStringList GetBookMarkNames(const QString& description)
{
  // The current position is offered even when the description cannot be parsed.
  QStringList names{kCurrentPositionMark};
  const auto root = QorXmlNode::parse(description);
  if (!root)
    return names;
  for (QorXmlNode* child : root->childElements()) {
    if (child->name().compare(QLatin1String("BookMark"), Qt::CaseInsensitive) != 0 ||
        !child->hasAttribute(QStringLiteral("NameBookMark")))
      continue;
    const QString name = child->attribute(QStringLiteral("NameBookMark"));
    if (!names.contains(name, Qt::CaseInsensitive))
      names.append(name);
  }
  return names;
}

bool ExportSumRowWanted(const QString& settings)
{
  if (settings.isEmpty())
    return true;
  // "\r\n" stands first so that a Windows line end counts as one break.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  for (const QString& line : settings.split(lineBreak)) {
    const int eq = line.indexOf(QLatin1Char('='));
    // The first line with this name decides, and its value is compared exactly.
    if (eq >= 0 && line.left(eq).compare(QLatin1String("SumRowOnExport"), Qt::CaseInsensitive) == 0)
      return line.mid(eq + 1) != QLatin1String("0");
  }
  return true;
}
