#pragma once
// Display formatting and rounding of field values for the data-set model.
//
// This is the ONE place where the data-set model turns a value into display
// text through a field's display format and rounds to a display format or a
// step, through the system's one formatter (GlobalUFormat: FormatFloat,
// FormatDateTime) and its roundings (GlobalUNumbers: RoundToDisplayFormat,
// RoundToNumber; half away from zero). Without a display format values keep
// their plain forms: numbers with "." and up to 15 significant digits, dates
// dd.mm.yyyy, times hh:mm:ss.

#include "DataSetField.h"
#include "corvex_global.h"

// Display text of the field's current value (display format applied); "" for Null.
CORVEX_EXPORT QString FieldDisplayText(const Field& field);
// A day number under a date format (FormatDateTime): its calendar date and
// time of day as stored, through no time zone (the values have none), so a
// wall-clock time the local clock skips is written as it is.
CORVEX_EXPORT QString FormatDayNumber(const QString& format, double dayNumber);
// Plain text of a day number for a date, time or date-time field
// ("dd.MM.yyyy", "HH:mm:ss", date-time without a zero time part).
CORVEX_EXPORT QString PlainDateTimeText(FieldType type, double dayNumber);
// value rounded to the decimals of a display format ("0.00" -> 2); unchanged
// for an empty format or one without digits after the point.
CORVEX_EXPORT double DataSetRoundToFormat(double value, const QString& format);
// value rounded to a multiple of step (half away from zero); step 0: unchanged.
CORVEX_EXPORT double DataSetRoundToStep(double value, double step);
