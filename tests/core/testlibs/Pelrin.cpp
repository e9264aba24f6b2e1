/*
 * Records the file name, decoded from the local 8-bit encoding.
 */
#include "TestLibRecord.h"
#include "PelrinExports.h"

TESTLIB_RECORDER

TESTLIB_EXPORT void PrintStandartPelrin(const char* fileName)
{
  testLibCalls() << QStringLiteral("PrintStandartPelrin ") + QString::fromLocal8Bit(fileName);
}
