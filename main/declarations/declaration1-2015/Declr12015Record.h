#pragma once
// One row of Declr1_2015: an insured person's month in Declaration 1 (the
// 2015 form). The columns with their types, the labels under which grids,
// the record editor and the check messages show them, the editor tab of each,
// and the three code lists behind the look-up columns F5L, F56L and
// KodPrekOsigL.
//
// DefineDeclr12015Fields() adds the table's fields (in table order) and the
// look-up fields to a closed data set; the code lists must outlive it.

#include "MemDataSet.h"

#include <QList>
#include <QString>

namespace Declr12015 {

enum class EditorTab { None, General, DaysHours, Amounts };

struct Column {
  const char* name;
  FieldType type;
  int size;          // characters of a text column, else 0
  const char* label; // empty: hidden column
  EditorTab tab;
};

// The columns of the table in their order (ID first, DniNeplOtpOsigStaj last).
const QList<Column>& Columns();
// The label of a column or look-up field; the name itself when unknown.
QString Label(const QString& fieldName);
// The editor caption of a column (its label, except for DniNeplOtpOsigStaj).
QString EditorCaption(const QString& fieldName);

inline constexpr const char* kTable = "Declr1_2015";

// The look-up fields: name, code field, lookup result field, size, label.
struct LookupColumn {
  const char* name;
  const char* keyField;
  const char* resultField;
  int size;
  const char* label;
};
const QList<LookupColumn>& LookupColumns();

// The three in-memory code lists: memFlagCh (Cod, Flag) from FillEgnLnchKinds,
// memCodCor (Cod, Tip) from FillCorrectionCodes018 and memPrekOsig (ID, Name)
// from FillArt54bKinds. open() fills them; close() empties them.
class CodeLists {
public:
  CodeLists();
  void open();
  void close();
  MemDataSet memFlagCh;
  MemDataSet memCodCor;
  MemDataSet memPrekOsig;
};

// Adds every column of the table and the three look-up fields (over Lists;
// without lists no look-up field is added) to a closed data set. Float
// columns show with "0.00"; hidden columns are not visible.
void DefineFields(DataSet& dataSet, CodeLists* lists);

// New rows of the current data: Status 0 and ExportNo 0.
void SetNewRowDefaults(DataSet& dataSet);

} // namespace Declr12015
