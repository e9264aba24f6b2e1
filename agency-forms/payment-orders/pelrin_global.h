#pragma once
// Export macro of the library Pelrin. Everything not marked PELRIN_EXPORT is hidden.
#include <QtCore/qglobal.h>

#if defined(PELRIN_LIBRARY)
#define PELRIN_EXPORT Q_DECL_EXPORT
#else
#define PELRIN_EXPORT Q_DECL_IMPORT
#endif
