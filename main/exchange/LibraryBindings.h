#pragma once
// The main program's bindings to the libraries it loads by name. Every
// library is loaded by absolute path from the library folder (the folder of
// the executable, LibraryFolder() of Corvex): "Zastra.dll" is
// <folder>/libZastra.so. A library loaded for a call is freed after it.

#include "ZastraSignatures.h"

#include <QLibrary>
#include <QString>

#include <memory>

// A library loaded for one call: the constructor raises EQorException
// "DLL Библиотеката <file> не е намерена!" when it cannot be loaded,
// procedure() "DLL Функцията <name> не е намерена!" when the export is
// missing. The library is freed with the object.
class ScopedLibrary {
public:
  explicit ScopedLibrary(const QString& fileName);
  ~ScopedLibrary();
  ScopedLibrary(const ScopedLibrary&) = delete;
  ScopedLibrary& operator=(const ScopedLibrary&) = delete;
  void* procedure(const char* name);
  template <typename F>
  F* procedure(const char* name)
  {
    return reinterpret_cast<F*>(procedure(name));
  }

private:
  QLibrary lib_;
};

// A library held by the main window while it runs (Vaziruv): loaded when
// possible, nothing when missing. The latest held library of a name is
// found by that name while it is held.
class HeldLibrary {
public:
  explicit HeldLibrary(const QString& fileName);
  ~HeldLibrary();
  HeldLibrary(const HeldLibrary&) = delete;
  HeldLibrary& operator=(const HeldLibrary&) = delete;
  bool loaded() const { return lib_ && lib_->isLoaded(); }
  // The export; nullptr when the library is not loaded or lacks it.
  void* resolve(const char* procedure) const;
  // The held library of the name ("Vaziruv.dll"); nullptr when none is held.
  static HeldLibrary* find(const QString& fileName);

private:
  QString fileName_;
  std::unique_ptr<QLibrary> lib_;
};

// "Външни команди": checks the right (flag 27, "Нямате достъп до
// функцията!"), then loads Zastra and calls Show_Zastra_InitSF with the
// program folder, the administrator flag, the operator, "FormPos" and
// "FormPos1". Raises the binding's errors.
void RunExternalCommands();
