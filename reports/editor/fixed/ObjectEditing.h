#pragma once
// The editing rules of a fixed table's calculated objects, without a window:
// the whole text an object editor builds, when it is complete, the
// references to an object's name in other objects' expressions and their
// renaming.

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <functional>

class TListOfObjects;
class TSingleObject;

// The aggregate items "Сума", "Минимум", "Максимум", "Средно", "Брой",
// "Първи", "Последен", their functions SUM, MIN, MAX, AVG, COUNT, FIRST,
// LAST and the object kinds 1, 4, 5, 2, 3, 10, 11.
VAZIRUV_EXPORT const QStringList& AggregateItemNames();
VAZIRUV_EXPORT const QStringList& AggregateFunctionNames();
// The item of an object kind; 0 (Сума) for any other kind.
VAZIRUV_EXPORT int AggregateItemOfKind(int kind);

struct VAZIRUV_EXPORT TObjectText {
  bool expressionPage = true;
  QString name;
  QString expression; // expression page
  int function = 0;   // aggregate page: item index, -1 none
  QString field;
  QString condition;

  // "name := expression" or "name := FUNC[field(condition)]".
  QString WholeText() const;
  // Expression page: name and expression not empty; aggregate page: name,
  // function and field not empty.
  bool Complete() const;
};

// The position (from `from`) of the next reference to name in expression,
// -1 when none: an occurrence (case-sensitive) followed by a blank, one of
// ( ) * + - / = > or the end of the trimmed expression, and not following a
// letter, digit, "_" or "." (so that renaming A leaves AA and X.A alone).
VAZIRUV_EXPORT int FindNameReference(const QString& expression, const QString& name, int from = 0);
// Every reference replaced from left to right.
VAZIRUV_EXPORT QString ReplaceNameReferences(const QString& expression, const QString& oldName,
                                             const QString& newName);

// Renames the references to oldName: editedExpression (the edited object's
// own expression, changed in place) and every other expression object of
// the list whose expression refers to it, which gets name + " := " + the
// new expression. ask is put before each object that refers to it until it
// answers true once; after that the rest change without asking. Returns the
// number of objects changed.
VAZIRUV_EXPORT int RenameObjectReferences(TListOfObjects& objects, const TSingleObject* edited,
                                          QString& editedExpression, const QString& oldName, const QString& newName,
                                          const std::function<bool()>& ask);
