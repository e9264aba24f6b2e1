#include "TestLibRecord.h"

TESTLIB_RECORDER

TESTLIB_EXPORT QString GetNomName(int kind, int id)
{
  testLibCalls() << QStringLiteral("GetNomName %1 %2").arg(kind).arg(id);
  // A literal of this library: the binder must copy it before freeing the library.
  if (id == 1)
    return QStringLiteral("Първи елемент");
  return QStringLiteral("Елемент %1/%2").arg(kind).arg(id);
}

// The user structures' reference books (nomenclature modules by role).
TESTLIB_EXPORT void ShowUserNom(const QString& text) { testLibCalls() << QStringLiteral("ShowUserNom ") + text; }
TESTLIB_EXPORT void ShowUserStr(const QString& text) { testLibCalls() << QStringLiteral("ShowUserStr ") + text; }
