// The exports: thin shims over the library's classes; nothing thrown leaves them.
#include "MeridelExports.h"

#include "GlobalUMessages.h"
#include "PplData.h"
#include "QorException.h"

namespace Internal::MeridelExportsImpl {

template <typename F> void guarded(F&& run)
{
  try {
    run();
  } catch (const EQorDatabaseError& e) {
    try {
      ShowExceptionMsg(e);
    } catch (...) {
    }
  } catch (const EQorException& e) {
    // The library's own faults (a value that cannot be read) as their message.
    try {
      MessageDlgQor(e.message(), mtError, mbOK, 0);
    } catch (...) {
    }
  } catch (const std::exception& e) {
    try {
      ShowExceptionMsg(e);
    } catch (...) {
    }
  } catch (...) {
  }
}

} // namespace Internal::MeridelExportsImpl

void PrintProtocol(const QStringList& params)
{
  Internal::MeridelExportsImpl::guarded([&] { RunProtocolExport(&params, nullptr); });
}

void PrintProtocolAndDeclr6(const QStringList* params, const QStringList* sheet)
{
  Internal::MeridelExportsImpl::guarded([&] { RunProtocolExport(params, sheet); });
}
