/*
 * Keeps one process-wide connection flag in a function-local static, reached through the getter
 * and setter below.
 */
#include "LumenoModule.h"

namespace Internal::LumenoModuleImpl {
bool& haveConnection()
{
  static bool flag = false;
  return flag;
}
} // namespace Internal::LumenoModuleImpl

bool LumenoHaveConnection() { return Internal::LumenoModuleImpl::haveConnection(); }

void LumenoSetHaveConnection(bool have) { Internal::LumenoModuleImpl::haveConnection() = have; }
