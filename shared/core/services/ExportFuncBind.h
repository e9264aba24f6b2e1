#pragma once
// The binder of other libraries' exports by library and procedure name,
// without the wrappers of the bound exports (ExportFuncU.h adds those). A unit
// that also includes a library's own export header includes only this: the
// wrappers' declarations of the exports of other libraries may share an
// export's name with another signature.

#include "corvex_global.h"

#include <QString>

// The folder libraries are looked up in; the program folder unless a test
// has pointed it elsewhere.
CORVEX_EXPORT QString LibraryFolder();
// Test seam: an empty text restores the program folder.
CORVEX_EXPORT void SetLibraryFolder(const QString& folder);

// Absolute path of the shared object for a logical library name; empty when
// the name is refused.
CORVEX_EXPORT QString LibraryFilePath(const QString& libraryName);

// True when the library is already loaded in the process (nothing is loaded).
CORVEX_EXPORT bool LibraryIsLoaded(const QString& libraryName);

// Full form: handle receives an opaque library handle (nullptr when the
// library is missing), procedure the address (nullptr when missing),
// loadedHere whether this call loaded the library. A library loaded here for
// a missing procedure is freed again.
CORVEX_EXPORT bool FindDllFunction(const QString& libraryName, const char* procedureName, void*& handle,
                                   void*& procedure, bool& loadedHere, bool showMessages);
// Gives back the reference of a handle of the full form: a library that call
// loaded is freed, one that was loaded before stays. Every successful full
// form call is paired with one FreeDllHandle.
CORVEX_EXPORT void FreeDllHandle(void* handle);
// Short form: messages on; a library it loads stays loaded.
CORVEX_EXPORT bool FindDllFunction(const QString& libraryName, const char* procedureName, void*& procedure);

// The same binding that keeps the library loaded, for a caller that turns a
// missing library or procedure into its own error: nothing is shown, and
// EQorException carries the text the short form would have shown.
CORVEX_EXPORT void* BindDllFunctionOrRaise(const QString& libraryName, const char* procedureName);

// The same procedure lookup, but only in a library the process already holds
// (never loads): the host module and the report libraries are asked this way.
CORVEX_EXPORT void* FindLoadedDllFunction(const QString& libraryName, const char* procedureName);

// Typed short form.
template <typename F>
bool FindDllFunction(const QString& libraryName, const char* procedureName, F*& procedure)
{
  void* p = nullptr;
  const bool found = FindDllFunction(libraryName, procedureName, p);
  procedure = reinterpret_cast<F*>(p);
  return found;
}
