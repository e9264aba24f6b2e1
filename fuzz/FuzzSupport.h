#pragma once
// What every fuzz target needs: one offscreen application for the whole
// run (message boxes are collected, never shown) and the input as text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

// Creates the offscreen application and switches quiet processing on (once).
void init();

inline QByteArray bytes(const uint8_t* data, size_t size)
{
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const uint8_t* data, size_t size)
{
  return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input written as the file Name of a temporary folder of the run, for
// readers that take a file; its path, or empty when it could not be written.
QString inputFile(const QByteArray& bytes, const QString& name);

// The temporary folder of the run.
QString runFolder();

// Loads the program's libraries Names (as the bindings name them, "Brasko.dll")
// once for the whole run and never unloads them. libFuzzer keeps reading the
// coverage counters of every instrumented library it has seen after each input;
// a library the reader loads and unloads again leaves them unmapped, and the
// fuzzer itself faults on its next input. The bindings then find the library
// already loaded and leave it in place. Names that are not there are skipped.
void keepLibrariesLoaded(const QStringList& names);

} // namespace FuzzSupport
