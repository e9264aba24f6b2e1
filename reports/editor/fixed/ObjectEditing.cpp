/*
 * Builds and analyses the text of calculated objects as plain strings, so the object editor can
 * preview, check and rename without its widgets being involved here. An aggregate is known by its
 * position in parallel lists, and that position links item name, function name and object kind.
 * Renaming rests on FindNameReference, which decides what counts as a whole name; both the
 * replacement and the walk over the object list go through it.
 */
#include "ObjectEditing.h"

#include "ObjListU.h"

namespace Internal::ObjectEditingImpl {

bool endsReference(QChar c)
{
  static const QString enders = QStringLiteral(" ()*+-/=>");
  return enders.contains(c);
}

bool joinsName(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

} // namespace Internal::ObjectEditingImpl

using namespace Internal::ObjectEditingImpl;

const QStringList& AggregateItemNames()
{
  static const QStringList names{QStringLiteral("Сума"),  QStringLiteral("Минимум"), QStringLiteral("Максимум"),
                                 QStringLiteral("Средно"), QStringLiteral("Брой"),    QStringLiteral("Първи"),
                                 QStringLiteral("Последен")};
  return names;
}

const QStringList& AggregateFunctionNames()
{
  static const QStringList names{QStringLiteral("SUM"),   QStringLiteral("MIN"),   QStringLiteral("MAX"),
                                 QStringLiteral("AVG"),   QStringLiteral("COUNT"), QStringLiteral("FIRST"),
                                 QStringLiteral("LAST")};
  return names;
}

int AggregateItemOfKind(int kind)
{
  // A position in this table is also a position in the two name lists, so all three must keep the
  // same order and length. Kind 4, for example, gives 1, which is MIN.
  static const int kinds[] = {1, 4, 5, 2, 3, 10, 11};
  for (int i = 0; i < 7; ++i)
    if (kinds[i] == kind)
      return i;
  return 0;
}

QString TObjectText::WholeText() const
{
  if (expressionPage)
    return name + QStringLiteral(" := ") + expression;
  // With name S, function 0, field Qty and condition A>5 this gives "S := SUM[Qty(A>5)]". An empty
  // condition keeps its parentheses, and value() yields an empty string for function -1.
  return name + QStringLiteral(" := ") + AggregateFunctionNames().value(function) + QLatin1Char('[') + field +
         QLatin1Char('(') + condition + QStringLiteral(")]");
}

bool TObjectText::Complete() const
{
  if (expressionPage)
    return !name.isEmpty() && !expression.isEmpty();
  return !name.isEmpty() && function >= 0 && function < AggregateFunctionNames().size() && !field.isEmpty();
}

int FindNameReference(const QString& expression, const QString& name, int from)
{
  if (name.isEmpty())
    return -1;
  // The end of the trimmed expression.
  int end = int(expression.size());
  while (end > 0 && expression.at(end - 1).isSpace())
    --end;
  // Searching "A+AA+X.A" for A from 1 tries 2 (followed by A), 3 (preceded by A) and 7 (preceded
  // by a dot), and returns -1.
  for (int at = int(expression.indexOf(name, std::max(0, from))); at >= 0; at = int(expression.indexOf(name, at + 1))) {
    const int after = at + int(name.size());
    const bool endOk = after >= end || endsReference(expression.at(after));
    const bool startOk = at == 0 || !joinsName(expression.at(at - 1));
    if (endOk && startOk)
      return at;
  }
  return -1;
}

QString ReplaceNameReferences(const QString& expression, const QString& oldName, const QString& newName)
{
  QString result = expression;
  int from = 0;
  for (int at = FindNameReference(result, oldName, from); at >= 0; at = FindNameReference(result, oldName, from)) {
    result.replace(at, oldName.size(), newName);
    // The search resumes behind the inserted name, because a new name may contain the old one.
    // Renaming A to "A B" would otherwise find the same A for ever.
    from = at + int(newName.size());
  }
  return result;
}

int RenameObjectReferences(TListOfObjects& objects, const TSingleObject* edited, QString& editedExpression,
                           const QString& oldName, const QString& newName, const std::function<bool()>& ask)
{
  int changed = 0;
  bool yesToAll = false;
  auto agreed = [&] {
    // A refusal is not remembered: it skips one object, and the next one that refers to the name
    // asks again.
    if (!yesToAll)
      yesToAll = ask();
    return yesToAll;
  };
  if (FindNameReference(editedExpression, oldName) >= 0 && agreed()) {
    editedExpression = ReplaceNameReferences(editedExpression, oldName, newName);
    ++changed;
  }
  for (int i = 0; i < objects.Count(); ++i) {
    TSingleObject* object = objects.At(i);
    // The edited object is skipped because its text is handled through editedExpression; its
    // stored expression may be older than what the editor shows.
    if (object == edited || !object->IsExpression || FindNameReference(object->Expression(), oldName) < 0)
      continue;
    if (!agreed())
      continue;
    object->SetText(object->Name() + QStringLiteral(" := ") +
                    ReplaceNameReferences(object->Expression(), oldName, newName));
    ++changed;
  }
  return changed;
}
