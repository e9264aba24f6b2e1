#pragma once
// Export macro of the library Vaziruv. Everything not marked VAZIRUV_EXPORT is hidden.
#include <QtCore/qglobal.h>

#if defined(VAZIRUV_LIBRARY)
#define VAZIRUV_EXPORT Q_DECL_EXPORT
#else
#define VAZIRUV_EXPORT Q_DECL_IMPORT
#endif
