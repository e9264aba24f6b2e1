#pragma once
// The exports of the external commands library Zastra as the main program
// binds them by name. The library checks its definitions against these
// types, so caller and library cannot drift apart.

#include <QString>

// Shows the external commands list over the table in dir; canEdit allows
// changing the rows and shows the command column; the form state is kept for
// operatorId.
using ShowZastraProc = void(const QString& dir, bool canEdit, int operatorId);
// The same, with the form-state store's ini name and table names.
using ShowZastraInitSFProc = void(const QString& dir, bool canEdit, int operatorId, const QString& iniName,
                                  const QString& tableNames);
