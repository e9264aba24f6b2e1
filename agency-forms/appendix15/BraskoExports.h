#pragma once
// The exports of Brasko ("Brasko.dll": libBrasko.so in the program folder),
// bound by name. This one header is included by the library, by every
// binding and by every stand-in library of the tests, so a signature that
// differs anywhere fails to compile. No exception leaves an export.

#include "brasko_global.h"

#include <QString>

extern "C" {
// Opens the appendix 15 window over xml (baseXml when xml is empty). Closed
// with "Запис" (or a yes to the save question): xml := the version 3
// document and 1; otherwise 0 and xml unchanged.
BRASKO_EXPORT int PrintPrilojenie15(const QString& baseXml, QString& xml);
// The agency's 93-field record of an appendix 15 document (an empty text:
// the empty record). False and an empty line when the document cannot be
// read.
BRASKO_EXPORT bool Pril15ToDravo(const QString& xml, QString& line);
// The version 2 document of a benefit row line (22 leading fields, the
// record, anything after). Always true.
BRASKO_EXPORT bool DravoToPril15(const QString& line, QString& xml);
}

using PrintPrilojenie15Proc = decltype(PrintPrilojenie15);
using Pril15ToDravoProc = decltype(Pril15ToDravo);
using DravoToPril15Proc = decltype(DravoToPril15);
