/*
 * Both exported functions pass through one helper, which builds the window on the stack, hands it
 * the optional store names, loads its state and runs it modally.
 */
#include "ZastraLibraryExports.h"

#include "GlobalUMessages.h"
#include "LegacyStoreForm.h"
#include "Tzastram.h"

#include <QApplication>

#include <type_traits>

// C linkage keeps parameter types out of the exported names, so a mismatch must stop the build
// here.
static_assert(std::is_same_v<decltype(Show_zastra), ShowZastraProc>);
static_assert(std::is_same_v<decltype(Show_Zastra_InitSF), ShowZastraInitSFProc>);

namespace Internal::ZastraLibraryExportsImpl {

void show(const QString& dir, bool canEdit, int operatorId, const QString* iniName, const QString* tableNames)
{
  try {
    Tzastram window(dir, canEdit, operatorId, QApplication::activeWindow());
    // Show_zastra passes nulls and leaves the store's names untouched; otherwise they are set
    // before LoadFormState runs.
    if (iniName && tableNames) {
      window.StoreForm()->IniName = *iniName;
      window.StoreForm()->TableNames = *tableNames;
    }
    window.LoadFormState();
    window.exec();
  } catch (...) {
    // Swallows every exception type, so none unwinds into the host.
    MessageDlgQor(QStringLiteral("Нямате достъп до функцията!"), mtError, mbOK, 0);
  }
}

} // namespace Internal::ZastraLibraryExportsImpl

void Show_zastra(const QString& dir, bool canEdit, int operatorId)
{
  Internal::ZastraLibraryExportsImpl::show(dir, canEdit, operatorId, nullptr, nullptr);
}

void Show_Zastra_InitSF(const QString& dir, bool canEdit, int operatorId, const QString& iniName,
                        const QString& tableNames)
{
  Internal::ZastraLibraryExportsImpl::show(dir, canEdit, operatorId, &iniName, &tableNames);
}
