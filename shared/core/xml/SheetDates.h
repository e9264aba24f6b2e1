#pragma once
// Dates and times in spreadsheet files: the one conversion of the writers
// (QorSpreadsheetWriter, the model fill) and of the workbook reader.
//
// An .xlsx cell holds a date as a serial number of days in the workbook's
// date system. In the 1900 system, the one written here, serial 1 is
// 1.1.1900 and serial 60 is 29.2.1900, a day that never was and that the
// spreadsheet programs keep for their old files: from 1.3.1900 (serial 61)
// on a serial is the day number from 30.12.1899 (DataSetField.h), before it
// one less. A serial below 1 is a time alone (the fraction of a day), which
// the program holds on day 0, 30.12.1899. So 30.12.1899 and 31.12.1899 as
// dates, the days before them and the days after 31.12.9999 have no serial:
// a spreadsheet program shows no date for them.
//
// An .ods cell holds a date as ISO text and a time alone as an ISO duration,
// both to the millisecond when the time has one.

#include "corvex_global.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The serial of a wall-clock date and time (DataSetField.h) in the 1900
// system; none when the date has no serial (a time alone is its fraction of
// a day).
CORVEX_EXPORT std::optional<double> SheetSerialOf(const QDateTime& wallClock);
// The text an .xlsx cell holds for a date and time that has no serial: the
// one formatter's date, with its time (to the millisecond) when it has one.
CORVEX_EXPORT QString SheetTextOfDateTime(const QDateTime& wallClock);
// The wall-clock date and time of a serial, in the 1900 system or (date1904)
// in the 1904 system, whose serial 0 is 1.1.1904; invalid when the serial is
// no date (negative, past 31.12.9999 in its system, not a number). A serial below 1 gives
// a time alone on 30.12.1899; the time is taken to the millisecond.
CORVEX_EXPORT QDateTime DateTimeOfSheetSerial(double serial, bool date1904 = false);

// The office:date-value of an .ods cell: "yyyy-MM-ddTHH:mm:ss", with ".zzz"
// when the milliseconds are not 0.
CORVEX_EXPORT QString OdsDateValue(const QDateTime& wallClock);
// The office:time-value of an .ods cell: "PT10H05M00S", "PT10H05M00.250S".
CORVEX_EXPORT QString OdsTimeValue(const QTime& time);
