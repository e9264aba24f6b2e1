#pragma once
// The Declaration 1 (up to 2014) file "Empl2000.txt" in the export folder,
// through the agency file frame (AgencyFileWriter.h): one line per DravoBasic
// row (MakeDeclr1Line, already in the agency's DOS page), CR LF after each.
//
// WriteDeclr1File: frame steps 4 to 8 for rows the caller chose, into the
// temporary file of a file whose steps 1 to 3 the caller ran: sets
// ExportEmployerBulstat and ExportFundBulstat, opens the data set (when it is
// closed), writes every row in its order and closes the data set again, also
// on failure. Nothing under the agency's name changes: the caller installs
// the file (a send inside its transaction, a batch written again at once).

#include "AgencyFileWriter.h"

#include <QSqlDatabase>
#include <QVariantList>

class DataSet;

AgencyWriteResult WriteDeclr1File(DataSet& rows, AgencyFile& file, AgencyProgress* progress = nullptr);

// Frame steps 1 to 8 for the DravoBasic rows matching Where (bound values
// :p0, :p1, ...), in key order.
AgencyPreparedFile PrepareDeclr1File(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress = nullptr);

// The file of a sent batch again (statuses stay); the success message names the file.
AgencyWriteResult WriteDeclr1BatchFile(int exportNo, AgencyProgress* progress = nullptr);
