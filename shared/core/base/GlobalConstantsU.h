#pragma once
// Constant tables shared by the text functions, the date formats and the
// print engine: the Bulgarian-Latin transliteration pairs and the Bulgarian
// day and month names.

#include "corvex_global.h"

#include <QString>

#include <array>
#include <utility>

// Transliteration pairs (Cyrillic, Latin) in the order they are applied:
// "България"/"Bulgaria", "ия"/"ia", then every letter lower case, upper case.
CORVEX_EXPORT extern const std::array<std::pair<QString, QString>, 62> CyrToLatinArray;

// Day names from Sunday.
CORVEX_EXPORT extern const std::array<QString, 7> QorLongDayNames;
// Month names from January.
CORVEX_EXPORT extern const std::array<QString, 12> QorLongMonthNames;
