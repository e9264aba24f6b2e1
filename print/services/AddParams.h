#pragma once
// The additional parameters of a print description: the AddParams child of
// Print holds one Param element per parameter, whose attributes are written
// in the order ID, Name, Type, NomID, NomName, FilterID, FilterName, Format,
// Length, Req, Init. Each parameter becomes a field "AP_<ID>" of the
// parameter data set of a run.
//
// Types: 1 integer, 2 real number (display format Format), 3 date, 4 time,
// 5 date and time, 6 text, 7 standard nomenclature, 8 user nomenclature,
// 9 user structure, 10 employment contract, 11 folder, 12 file, 13 operator;
// 6 to 13 are text fields of size Length.

#include "lumeno_global.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class DataSet;

struct TAddParam {
  int id = 0;
  QString name;
  int type = 0;
  QString nomID;
  QString nomName;
  QString filterID;
  QString filterName;
  QString format = QStringLiteral("0.00");
  int length = 100;
  bool req = false;
  QString init;
};

// The captions of the types 1 to 13 in order ("Цяло число" ... "Оператор").
LUMENO_EXPORT QStringList AddParamTypeCaptions();
// The caption of a type; empty outside 1 to 13.
LUMENO_EXPORT QString AddParamTypeCaption(int type);
// The label of a parameter field without a name.
LUMENO_EXPORT QString DefaultAddParamLabel();

// The parameters of an AddParams element text, attributes read with their
// defaults (absent numbers 0, Format "0.00", Length 100, Req false). An empty
// text gives none; a text that is not well-formed XML raises EQorException
// with the parser's message.
LUMENO_EXPORT QList<TAddParam> ReadAddParams(const QString& text);
// The element text (root AddParams followed by CR LF); NomID and FilterID
// are written "0" when empty.
LUMENO_EXPORT QString WriteAddParams(const QList<TAddParam>& params);

// True for the field of an additional parameter ("AP_" and the ID): its value
// is what the person running the print typed or picked for this run.
LUMENO_EXPORT bool IsAddParamField(const QString& fieldName);

// Replaces the "AP_" fields of dataSet by those the element declares and
// leaves dataSet with one posted record: the values of the other fields from
// its current record before the call, the parameters' initial values. An
// empty text or an element without children changes nothing. An initial
// value the field cannot take raises EConvertError; the record is then
// posted without that value, the other values kept.
LUMENO_EXPORT void PrepareAddParamFields(DataSet* dataSet, const QString& text);

// Lets the user choose a value of a parameter of the type, starting from
// value: true with the chosen value as text in value. False, value
// unchanged, when the choice is cancelled or unavailable and for the types
// without a chooser (1, 2, 6 and numbers outside 3 to 13). Dates are written
// dd.mm.yyyy, times hh:mm:ss.
LUMENO_EXPORT bool ChooseAddParamValue(int type, int nomID, int filterID, QVariant& value);
