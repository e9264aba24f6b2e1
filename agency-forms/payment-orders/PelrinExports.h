#pragma once
// The export of Pelrin ("Pelrin.dll": libPelrin.so in the program folder),
// bound by name. This one header is included by the library and by every
// stand-in library of the tests, so a signature that differs anywhere fails
// to compile. No exception leaves the export; an error is shown as a message.

#include "pelrin_global.h"

extern "C" {
// Prints the payment orders of the data file (Windows-1251: the settings,
// the field definitions, one order per line) over the chosen blank, shown
// in the maximised preview.
PELRIN_EXPORT void PrintStandartPelrin(const char* fileName);
}

using PrintStandartPelrinProc = decltype(PrintStandartPelrin);
