#pragma once
// The exports of Meridel ("Meridel.dll": libMeridel.so in the program
// folder), bound by name. This one header is included by the library, by
// every binding and by every stand-in library of the tests, so a signature
// that differs anywhere fails to compile. No exception leaves an export;
// an error is shown as a message.

#include "meridel_global.h"

#include <QStringList>

extern "C" {
// The protocol with its power of attorney: params are the company data
// folder, the year, the first and last month, the Declaration 1, 3 and 6
// counts and the protocol date (missing items read empty). Shows the person
// data dialog, then the page.
MERIDEL_EXPORT void PrintProtocol(const QStringList& params);
// As PrintProtocol, with the declaration 6 sheet after the protocol page
// when sheet is given; without params no dialog: the sheet alone.
MERIDEL_EXPORT void PrintProtocolAndDeclr6(const QStringList* params, const QStringList* sheet);
// The benefit cover letter and the list of the documents in variant kind (1
// up to 2014, 2 from 2015): params the 48 counts and header texts, lines one
// document each. The pages go to the maximised preview.
MERIDEL_EXPORT void PrintCompens(const QStringList& params, const QStringList& lines, int kind);
}

using PrintProtocolProc = decltype(PrintProtocol);
using PrintProtocolAndDeclr6Proc = decltype(PrintProtocolAndDeclr6);
using PrintCompensProc = decltype(PrintCompens);
