#pragma once
// The vocabulary aids of the report formulas, without windows:
//   - the reserved-word lists the chooser "Резервирани думи" offers (the
//     formula words, or with the condition tag the words of the in-memory
//     filter expressions), each with its Bulgarian explanation;
//   - TFormulaTranslator: the dictionary of keywords and field references
//     of a report, the Bulgarian reading of a formula and the two test runs
//     ("Тест": a number formula run by the interpreter, or a text formula
//     filled in) with the values asked through InputValue;
//   - the field reference the field chooser inserts and the visualization
//     suffix ",length,alignment".

#include "vaziruv_global.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The tag that selects the condition list (and asks the field chooser for a plain name).
inline constexpr int ConditionWordsTag = 2147483647;

struct ReservedWord {
  QString eng;
  QString bul;
};
// The formula list (28 rows from "Result") or, with ConditionWordsTag, the
// condition list (38 rows from "=").
VAZIRUV_EXPORT QList<ReservedWord> ReservedWords(int tag);

class VAZIRUV_EXPORT TFormulaTranslator {
public:
  // Text mode: the formula belongs to a text field (its references end in ".F").
  bool TextMode = false;
  // 4: a formula of a report field (the dictionary takes every field of the
  // report); otherwise a table column's (group-by fields and table columns).
  int Tag = 4;

  // The 23 keyword pairs, then "F." + name + ".F" with each field's label
  // from the definition tables of the report.
  void FillDictionary(const QSqlDatabase& definitions, int report);
  // The same from given reference pairs (eng "F.<name>.F", bul the label).
  void FillDictionary(const QList<QPair<QString, QString>>& references);
  const QList<QPair<QString, QString>>& Dictionary() const { return dict_; }

  QString TranslateWord(QString word) const;
  QString TranslateText(const QString& text) const;

  // "Тест": the result text shown ("Резултатът е: ..."); raises the
  // interpreter's or a conversion's error.
  QString TestText(const QStringList& formula) const;

private:
  // The bul of the eng (case ignored); false when the dictionary lacks it.
  bool find(const QString& eng, QString& bul) const;
  QString testNumber(const QStringList& program) const;
  QString testText(const QString& line) const;
  QList<QPair<QString, QString>> dict_;
};

// The reference the field chooser gives for a field name: the plain name
// with ConditionWordsTag, else "F." ("FB." for the previous row) + name,
// followed by ".F" in text mode.
VAZIRUV_EXPORT QString FieldReferenceText(const QString& name, bool previousRow, bool textMode, int tag);

// The visualization suffix ",length,alignment" and its parts back.
VAZIRUV_EXPORT QString VisualizationSuffix(int length, int alignment);
VAZIRUV_EXPORT void SplitVisualizationSuffix(const QString& suffix, QString& length, int& alignment);
