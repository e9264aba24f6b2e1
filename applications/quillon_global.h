#pragma once
// Export macro of the applications library Quillon. The library's exports for
// its callers are extern "C"; QUILLON_EXPORT also opens the C++ services that
// the library's own tests call. Everything else is hidden.
#include <QtCore/qglobal.h>

#if defined(QUILLON_LIBRARY)
#define QUILLON_EXPORT Q_DECL_EXPORT
#else
#define QUILLON_EXPORT Q_DECL_IMPORT
#endif
