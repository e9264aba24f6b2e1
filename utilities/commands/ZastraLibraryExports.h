#pragma once
// The exports of Zastra, the external commands library, bound by name by a
// host (the main program's "Външни команди"). Their types are those of
// ZastraSignatures.h, which the binding uses too.

#include "zastra_global.h"

#include "ZastraSignatures.h"

extern "C" {
// Shows the external commands window modally over the table of dir. Any
// error while the window is made or shown ends in "Нямате достъп до функцията!".
ZASTRA_EXPORT ShowZastraProc Show_zastra;
// The same with the form-state store's ini name and table names.
ZASTRA_EXPORT ShowZastraInitSFProc Show_Zastra_InitSF;
}
