#pragma once
// Display formats: the one formatter of the system. Grids, exports, reports,
// the data sets' display texts and the rounding by display format all write
// numbers and dates through these functions, so a format string means the
// same everywhere.
//
// Numbers are always written with "." as the decimal separator, whatever the
// locale of the machine; dates are written dd.mm.yyyy style with "." between
// the parts. Nothing here depends on QLocale::system().
//
// Number format strings (FormatFloat):
//   0        digit placeholder: a digit, or "0" when the value has none there
//   #        digit placeholder: a digit, or nothing
//   .        the first "." places the decimal point; the number of "0" and
//            "#" after it is the number of decimals shown (halves rounded away
//            from zero); "0" after the point are always shown, "#" only when
//            not a trailing zero; the point itself only when a decimal follows
//   ,        anywhere before the point: digits of the integer part are
//            grouped by three with ThousandSeparatorQor (a blank)
//   E+ E- e+ e-  scientific notation; "0" after it give the minimum exponent
//            digits ("E+" always writes the sign, "E-" only a minus)
//   'x' "x"  quoted literal text, written as it stands
//   other characters are literal text where they stand
//   ;        separates sections: "positive;negative;zero". With two sections
//            the second is used for negative values (written without a minus
//            sign of their own); with three, the third is used for a value
//            that rounds to zero at the format's precision. An empty or
//            missing section falls back to the first, which then writes "-"
//            before negative values.
//   An empty format, and any value of 1e18 or more, writes the general text
//   of the value (FloatToStrQor).
//
// Date and time format strings (FormatDateTime), case-insensitive letters:
//   d dd     day without / with leading zero
//   ddd dddd short ("пн".."нд") / long ("Понеделник".."Неделя") day name
//   ddddd    short date (dd.mm.yyyy);  dddddd long date (d mmmm yyyy)
//   m mm     month without / with leading zero (minutes right after h or hh)
//   mmm mmmm short ("яну".."дек") / long ("Януари".."Декември") month name
//   yy yyyy  year with two / four digits
//   h hh     hour;  n nn minute;  s ss second;  z zzz millisecond
//   t tt     short time (hh:nn) / long time (hh:nn:ss)
//   am/pm a/p  12-hour clock marker (the hour then counts 1..12)
//   c        short date, followed by the long time when the time is not 00:00:00
//   /        the date separator ".";  :  the time separator ":"
//   'x' "x"  quoted literal text; any other character is literal
//   An empty format is "c".

#include "corvex_global.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Separator placed between groups of three digits when a number format holds ",".
CORVEX_EXPORT extern const QChar ThousandSeparatorQor;

// The value written under the number format (see above). NaN and infinities
// are written "NAN", "INF" and "-INF".
CORVEX_EXPORT QString FormatFloat(const QString& format, double value);

// The general text of a value: at most 15 significant digits, no trailing
// zeros, "." as decimal separator, exponent form ("1.5E20", "1E-6") when the
// value needs more than 15 integer digits or is below 1e-5. 0 gives "0".
CORVEX_EXPORT QString FloatToStrQor(double value);
// The value fixed-point with decimals decimals and at most 18 significant
// digits (the places past them written 0), "." as decimal separator, no
// groups: 10000 with 2 gives "10000.00". A value of more than 18 integer
// digits, NaN and the infinities are written as FloatToStrQor writes them.
CORVEX_EXPORT QString FloatToStrFixed(double value, int decimals);
// The text of a floating value under a display format, as searches compare it:
// with a "." in the format, fixed notation with as many decimals as the format
// has characters after its first "." (leading blanks trimmed); otherwise up
// to 15 significant digits. The decimal separator is always ".".
CORVEX_EXPORT QString LDisplayFormat(const QString& displayFormat, double value);

// Reads a number written with "." as decimal separator (blanks around it are
// allowed, no thousands separators). *ok tells whether it could be read.
CORVEX_EXPORT double StrToFloatQor(const QString& text, bool* ok = nullptr);
// A number as a user or a Bulgarian-locale spreadsheet writes it, in the
// model's text form: blanks, no-break and narrow no-break spaces between
// groups of three digits are dropped ("1 234,50"), and a single "," is the
// decimal separator when the text has no "." ("1,5" gives "1.5"). Any other
// text is returned trimmed and unchanged (the field then refuses it).
CORVEX_EXPORT QString TypedNumberText(const QString& text);

// The date and time written under the date format (see above). An invalid
// date-time gives an empty text.
CORVEX_EXPORT QString FormatDateTime(const QString& format, const QDateTime& value);
CORVEX_EXPORT QString FormatDateTime(const QString& format, const QDate& value);
// A date and a wall-clock time (no time zone); an invalid date gives an empty
// text, an invalid time counts as 00:00.
CORVEX_EXPORT QString FormatDateTime(const QString& format, QDate date, QTime time);
