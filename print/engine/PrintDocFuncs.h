#pragma once
// Functions a print description's document and its elements share: the
// run's variables, position expressions over the page marks, text-template
// lookup, trimming, the text output's last line, the position names the
// designer offers and the export setting of the sum row.
//
// Page marks are name=value lines whose value is a top and a bottom
// position in millimetres joined by "/"; the mark "Текуща позиция" holds
// the current position. Reals in marks and position expressions use ".".

#include "lumeno_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class DataSet;

// The run's variables: name=value pairs in the order they were first set.
// Names compare without regard to letter case; storing an empty value
// removes the entry, so reading it afterwards gives the empty text.
//
// A value the program itself set (its folder, the environment it passes on,
// the packet's own variables: setOwnValue) may name a folder in a path, as
// the written text does; every other value (a computed value, which can hold
// a record's text) is data. Storing a value with setValue makes the entry
// data again, whoever set it first.
class LUMENO_EXPORT TPrintVariables {
public:
  QString value(const QString& name) const;
  bool contains(const QString& name) const { return indexOf(name) >= 0; }
  void setValue(const QString& name, const QString& value) { store(name, value, false); }
  void setOwnValue(const QString& name, const QString& value) { store(name, value, true); }
  // True when the variable holds a value the program itself set.
  bool isOwn(const QString& name) const;
  int count() const { return static_cast<int>(items_.size()); }
  const QList<std::pair<QString, QString>>& items() const { return items_; }
  // isOwn of the entry at index (the order of items()).
  bool isOwnAt(int index) const { return own_.at(index); }
  void clear()
  {
    items_.clear();
    own_.clear();
  }

private:
  int indexOf(const QString& name) const;
  void store(const QString& name, const QString& value, bool own);
  QList<std::pair<QString, QString>> items_;
  QList<bool> own_; // one per entry
};

inline const QString kCurrentPositionMark = QStringLiteral("Текуща позиция");

// Sets the mark name=top/bottom, replacing a mark of that name (letter case ignored).
LUMENO_EXPORT void SetPageMark(QStringList& marks, const QString& name, double top, double bottom);

// The number (1 to 12) of the position function the expression calls, 0 for
// none; the expression becomes the call's argument text.
LUMENO_EXPORT int PositionFunctionIndex(QString& expression);
// A position in millimetres: a number, or a function of the marks followed
// by an optional integer offset ("BOOKMARK_TOP(Сума)5").
LUMENO_EXPORT double EvaluatePosition(const QString& expression, const QStringList& marks);

// The variable's value; the name itself without a list. "PageCount/n" gives
// the page count divided by n; with n 0 or less it gives nothing and
// *assigned is false (the caller keeps its own value).
LUMENO_EXPORT QString GetVariableValue(const QString& name, const TPrintVariables* variables, bool* assigned = nullptr);

// The template's text for the key (its empty-key text for an empty key, its
// not-found text for a key it lacks) with TP1TP, TP2TP ... replaced by the
// pieces of the arguments cut at the separator.
LUMENO_EXPORT QString GetTemplateText(const QString& name, const QString& key, const QString& separator,
                                      const QString& arguments, DataSet* templates);

// kind 0 left, 1 right, 2 both ends; blanksOnly removes blanks (code 32),
// otherwise every character up to U+0020.
LUMENO_EXPORT QString TrimText(const QString& text, bool blanksOnly, int kind);
LUMENO_EXPORT void AppendToLastLine(QStringList& list, const QString& text);

// "Текуща позиция" followed by the NameBookMark of each BookMark child of
// the description's root, each name once (letter case ignored).
LUMENO_EXPORT QStringList GetBookMarkNames(const QString& description);

// False only when the name=value settings give SumRowOnExport the value "0".
LUMENO_EXPORT bool ExportSumRowWanted(const QString& settings);
