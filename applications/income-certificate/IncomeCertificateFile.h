#pragma once
// The income certificate file of one period: its header, persons and income
// rows written to and read from the agency's dec736 XML document in
// Windows-1251 (characters outside it as numeric references, written by the
// system's encoder WideStringToCp1251WithRefs). Amounts are
// written "0.00" with "." and read with "." or ",".

#include "quillon_global.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TQorInd;

class QSqlDatabase;

// The text of Windows-1251 bytes (an unassigned byte gives U+FFFD).
QUILLON_EXPORT QString DecodeWin1251(const QByteArray& bytes);

// The dec736 document of the period, encoded. When the user stops it in the
// progress window: an empty result and stopped set.
QUILLON_EXPORT QByteArray BuildSpr73_6Document(QSqlDatabase& db, int periodId, bool* stopped = nullptr);

// Called after every step of the progress window of writing and reading
// (tests press its stop button through it); an empty function removes it.
QUILLON_EXPORT void SetSpr73_6ProgressHook(std::function<void(TQorInd&)> hook);

extern "C" {
// Writes the period's file (complete or not at all); true when written.
QUILLON_EXPORT bool SaveSpr73_6DataToFile(const QString& fileName, const QString& connection, int periodId);
// Reads the file into the period in one transaction; true when it had part2
// and its persons were read (also when the user stopped the reading).
QUILLON_EXPORT bool LoadSpr73_6DataFromFile(const QString& fileName, const QString& connection, int periodId);
}
