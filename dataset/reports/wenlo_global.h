#pragma once
// Export macro of the library Wenlo. Everything not marked WENLO_EXPORT is hidden.
#include <QtCore/qglobal.h>

#if defined(WENLO_LIBRARY)
#define WENLO_EXPORT Q_DECL_EXPORT
#else
#define WENLO_EXPORT Q_DECL_IMPORT
#endif
