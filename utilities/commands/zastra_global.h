#pragma once
// Export macro of the library Zastra. Everything not marked ZASTRA_EXPORT is hidden.
#include <QtCore/qglobal.h>

#if defined(ZASTRA_LIBRARY)
#define ZASTRA_EXPORT Q_DECL_EXPORT
#else
#define ZASTRA_EXPORT Q_DECL_IMPORT
#endif
