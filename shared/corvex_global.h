#pragma once
// Export macro of the shared library Corvex. Everything not marked
// CORVEX_EXPORT is hidden; internals live in namespace Internal.
#include <QtCore/qglobal.h>

#if defined(CORVEX_LIBRARY)
#define CORVEX_EXPORT Q_DECL_EXPORT
#else
#define CORVEX_EXPORT Q_DECL_IMPORT
#endif
