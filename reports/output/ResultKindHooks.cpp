/*
 * Holds the library's single set of hooks, created on first use.
 */
#include "ResultKindHooks.h"

ResultKindHooks& ResultOutputHooks()
{
  static ResultKindHooks hooks;
  return hooks;
}
