#pragma once
// The converters that turn one stored application (root Pril9, Pril10 or
// Pril11) into the element that stands for it in the DocList of its batch
// document (NumberPril9, NumberPril10, NumberPril11), without the Number
// that the batch routine inserts first.
//
// Pure functions of the stored text: an empty text gives an empty text; a
// text that is not XML, a missing group the converter needs or an
// unreadable number or flag raises EQorException (EConvertError for values)
// and nothing is returned.

#include "quillon_global.h"

#include <QString>

QUILLON_EXPORT QString ConvertPril9ToBatch(const QString& stored);
QUILLON_EXPORT QString ConvertPril10ToBatch(const QString& stored);
QUILLON_EXPORT QString ConvertPril11ToBatch(const QString& stored);
