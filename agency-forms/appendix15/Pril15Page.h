#pragma once
// The printed appendix 15: one portrait page drawn through the page layer
// from the window's values (title block, certificate data in rows of boxes,
// items 1 to 5, the work-day table, the official's line).

#include "brasko_global.h"

#include "Pril15Document.h"
#include "QorPage.h"

#include <QString>

#include <optional>

// The message when the amount of item 5 is not a number.
BRASKO_EXPORT extern const QString kPril15AmountNotANumber;

// Blanks appended up to n characters; "0" put in front up to n characters;
// "0" inserted after the fifth character up to n characters (Е2014123 with
// 12 gives Е20140000123). None of them shortens a longer text.
BRASKO_EXPORT QString PadWithSpaces(const QString& text, int n);
BRASKO_EXPORT QString PadWithZeros(const QString& text, int n);
BRASKO_EXPORT QString PadBLNumber(const QString& text, int n);

// The amount of item 5 as its boxes show it: "   .  " when empty, else the
// number (read with "." or ",") with two decimals and "." padded with
// blanks to 6 characters; nullopt when the text is not a number.
BRASKO_EXPORT std::optional<QString> Pril15AmountText(const QString& text);

// Three pairs of boxes: day at x, month at x + 10.1, the year's last two
// digits at x + 20.2; six empty boxes when the picker is not ticked.
BRASKO_EXPORT void PrintDateBoxes(QorPageCanvas& canvas, const TPril15Date& picker, double x,
                                  bool hasCheckBox = true);

// The boxed work-day table of item 4 from x: three header lines, eight rows.
BRASKO_EXPORT void PrintWorkDayTable(QorPageCanvas& canvas, MemDataSet& rows, double x);

// Draws the page on the canvas's current page. When the amount of item 5 is
// not a number nothing is drawn and EQorException carries kPril15AmountNotANumber.
BRASKO_EXPORT void DrawPril15Page(QorPageCanvas& canvas, TPril15Data& data);
