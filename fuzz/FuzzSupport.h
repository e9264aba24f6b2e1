#pragma once
// What every fuzz target needs: one offscreen application for the whole
// run (message boxes are collected, never shown) and the input as text.

#include <QByteArray>
#include <QString>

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

} // namespace FuzzSupport
