#pragma once
// Export macro of the library Meridel. Everything not marked MERIDEL_EXPORT is hidden.
#include <QtCore/qglobal.h>

#if defined(MERIDEL_LIBRARY)
#define MERIDEL_EXPORT Q_DECL_EXPORT
#else
#define MERIDEL_EXPORT Q_DECL_IMPORT
#endif
