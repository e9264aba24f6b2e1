#pragma once
// The control-row file: plain text in Windows-1251, one line per IDKontrl
// row, the values of every column but IDKontrol in table order, each
// followed by ";" (an empty value for a null; numbers in their shortest
// general form with "." as decimal separator, whatever the system locale).

#include <QList>
#include <QString>

class DataSet;

// The line of the data set's current record (without line end). A text
// holding ";", CR or LF is refused (AgencyValueRefused, naming the row and
// the column's label): it would shift the columns when read back.
QString MakeControlRowLine(const DataSet& row);

// Writes the lines of the records RecNos (1-based, in the given order) into
// Path: a new file, complete or not at all (an existing file stays as it was
// on failure). The data set returns to its record. False when the file could
// not be written. A refused value raises before anything is written, the
// data set left on its row.
bool WriteControlRowsFile(DataSet& table, const QList<int>& recNos, const QString& path);

// Appends and posts one row per line of Path: each column after IDKontrol in
// order takes the text up to the next ";" (empty: null); a line with fewer
// values leaves the remaining columns null. A file that can't be read raises
// EQorException; so does a value its column can't take, naming the line
// ("Възникнала е грешка при поглъщане на ред No <n>:") and the column's
// message; the rows posted before stay. Returns the number of rows appended.
int ImportControlRowsFile(DataSet& table, const QString& path);
