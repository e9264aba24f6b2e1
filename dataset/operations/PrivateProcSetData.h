#pragma once
// The private procedure operation: the current rows go to a procedure of
// the company database, whose result replaces them.
//
// Element PrivateProc (OperationIdx 14): the attributes OperationIdx,
// DisplayName and PrivateProcID (decimal), in this order, no children, no
// Version. Any root name is read; DisplayName defaults to empty,
// PrivateProcID to 0 (also when it is not an integer).
//
// Apply, on the packet connection (PackAdoConnection): the procedure is the
// one registered as returning rows (RegisterRowsProcedure, HostLayerU.h)
// under "SprPrivateProc" + PrivateProcID; none raises `Не е открита
// индивидуална процедура "SprPrivateProc<ID>"!`. The source is copied into
// the connection's temporary table "#SourceTblForPrivateProc"
// (DataSetToTable: every field of a supported type, names quoted, values
// bound; an empty source gives an empty table), the procedure is called with
// the parameters' "OtData" and "DoData" of their current row as date-time
// values (a missing field raises the data set's field-not-found error), and
// its rows with their structure become the destination. The temporary table
// is dropped on every path; a failure of the drop after another error does
// not hide that error. Nothing of the settings is ever put into SQL text.
// Procedures registered for reports must only read.

#include "gravik_global.h"

#include <QString>

class DataSet;
class MemDataSet;

// The catalogue of procedures offered by the dialog: Spr_PrivateProc (ID,
// Name of 100 characters, Description), one of the host tables.
inline const QString PrivateProcTable = QStringLiteral("Spr_PrivateProc");
inline const QString PrivateProcSourceTable = QStringLiteral("#SourceTblForPrivateProc");

class GRAVIK_EXPORT TPrivateProcSetData {
public:
  QString DisplayName;
  int PrivateProcID = 0;

  void LoadFromXML(const QString& settings);
  QString SaveToXML() const;
  // "SprPrivateProc" + PrivateProcID.
  QString ProcedureName() const;
  void Apply(DataSet* source, DataSet* params, MemDataSet* destination) const;
};
