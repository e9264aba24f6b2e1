#pragma once
// Export macro of the library Lumeno. Everything not marked LUMENO_EXPORT is hidden.
#include <QtCore/qglobal.h>

#if defined(LUMENO_LIBRARY)
#define LUMENO_EXPORT Q_DECL_EXPORT
#else
#define LUMENO_EXPORT Q_DECL_IMPORT
#endif
