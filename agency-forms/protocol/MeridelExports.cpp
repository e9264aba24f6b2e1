// The exports: thin shims over the library's classes; nothing thrown leaves them.
#include "MeridelExports.h"

#include "GlobalUMessages.h"
#include "PplData.h"

namespace Internal::MeridelExportsImpl {

template <typename F> void guarded(F&& run)
{
  try {
    run();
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
