#pragma once
// Export macro of the library Fiddor. Everything not marked FIDDOR_EXPORT is hidden.
#include <QtCore/qglobal.h>

#if defined(FIDDOR_LIBRARY)
#define FIDDOR_EXPORT Q_DECL_EXPORT
#else
#define FIDDOR_EXPORT Q_DECL_IMPORT
#endif
