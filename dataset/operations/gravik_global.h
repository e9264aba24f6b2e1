#pragma once
// Export macro of the library Gravik. Everything not marked GRAVIK_EXPORT is hidden.
#include <QtCore/qglobal.h>

#if defined(GRAVIK_LIBRARY)
#define GRAVIK_EXPORT Q_DECL_EXPORT
#else
#define GRAVIK_EXPORT Q_DECL_IMPORT
#endif
