#pragma once
// Unit ExportFuncU: binding exports of other libraries by library and
// procedure name at the moment of use, and one wrapper per bound export.
//
// A library name is the logical name used across the system ("Lumeno.dll",
// "Lumeno", "AddIns\AddIn007_12.dll"); it maps to the shared object
// lib<Name>.so in the library folder (the program folder, or its "AddIns"
// subfolder). Libraries are loaded by absolute path only: a name that holds
// any other folder, a separator or unexpected characters is refused and
// reported as a missing library. Exports are extern "C" functions declared in
// ExportSignatures.h. The wrappers bind anew on every call: a library a call
// loaded stays loaded until the process ends, as the short form leaves it.

#include "ExportFuncBind.h"

#include "ExportFuncWrappers.h"
