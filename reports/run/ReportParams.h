#pragma once
// Run-time parameters of a report: after the conditions the user picks one
// value per parameter in one window, the choices become a filter text and
// only the rows that pass stay.
//
// The window runs through a seam (ParamPromptHook): it receives one row per
// parameter with a field definition, in list order (a date row, a row with
// the distinct values of the field, or a set row whose chooser lists them),
// each row's text filled with the value typed at the last confirmed prompt
// of any report (LastParamTexts, by position, kept while the library is
// loaded); it returns true on OK with the rows' texts. Without a hook, or
// on cancel, nothing is filtered.
//
// Filter pieces, joined by " and ", for each non-empty text X:
// "(Name = 'X')" (any comparison, X quoted, single quotes doubled; a date
// compares as a date), "(Name like '*X*')" for ИМА, "(Name in ('a','b'))"
// for ВЪВ (X split at commas). The choice text grows by " <UserName> <X>"
// or, without a UserName, " <DisplayLabel><operator caption><X>".

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DataSet;
class TParams;
class TSprDescription;

struct TParamPromptRow {
  enum Kind { Date, Values, Set };
  Kind kind = Values;
  // "Отдел" or "Година > ": the UserName or the label with the operator.
  QString label;
  // The distinct values of the field in ascending order (Values, Set).
  QStringList values;
  // The set chooser's caption (Set).
  QString chooserCaption;
  // In: the text offered; out: the text confirmed.
  QString text;
};

// Shows the window (caption "Избор на параметри"); true on OK.
using TParamPrompt = std::function<bool(std::vector<TParamPromptRow>& rows)>;
VAZIRUV_EXPORT TParamPrompt& ParamPromptHook();

// The texts of the last confirmed prompt, each followed by a carriage return.
VAZIRUV_EXPORT QString& LastParamTexts();

class VAZIRUV_EXPORT TParamsNavObjectList {
public:
  static QString ParamLabel(const TParams& param);
  // Prompts over the rows of r (its Tags reset as the grouping does) and
  // gives the filter text; empty when cancelled or nothing was chosen.
  // r is sorted by "RecID" again afterwards when it has that field.
  static QString PromptParams(TSprDescription& description, DataSet& r);
  // The step: the rows that pass the chosen values replace the result.
  static void ApplyParams(TSprDescription& description);
  static QString GetChoiceText(const TSprDescription& description);
};
