#pragma once
// The codes of the definition tables and the Bulgarian words the editor
// shows for them (the lookup lists of the data module):
//   YesNo       spr.Fix, sprf.V, sprf.Suma, sprf.New, sprgf.Suma, spro.N,
//               sprgo.N: 1 "НЕ", 2 "ДА"
//   FieldType   sprf.Ft: 4 integer, 5 date, 7 text, 9 row number, 10 float
//   ColumnKind  sprgf.Tip: 1 sum ... 11 last
//   Condition   spru.Usl and sprp.Usl: 1 " = " ... 15 "<=" (the texts keep
//               their blanks)

#include "vaziruv_global.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

enum class FieldType : std::uint8_t;

enum class DefinitionCodeList { YesNo, FieldType, ColumnKind, Condition };

// The codes of the list with their texts, in code order.
VAZIRUV_EXPORT QList<QPair<int, QString>> DefinitionCodes(DefinitionCodeList list);
// The text of one code; empty for a code the list does not hold.
VAZIRUV_EXPORT QString DefinitionCodeText(DefinitionCodeList list, int code);

// The label of a report of the host's archive groups: group 500000 gives
// "Потр.Хр.: " + name; a group from 200001 up "Потр.Хр. по " + the name the
// host gives archive (group - 200000) + ": " + name; other groups none.
VAZIRUV_EXPORT QString ReportGroupLabel(int group, const QString& reportName,
                                        const std::function<QString(int archive)>& archiveName);

// The report-field type code of a source field's data type: 5 date or
// date-time, 7 text, 10 float, 4 integer, 0 any other kind.
VAZIRUV_EXPORT int ReportFieldTypeCode(FieldType type);
