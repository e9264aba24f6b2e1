#pragma once
// Unit DebugU: dumps of statement parameters for debugging. Written only by
// debug builds, into the temporary folder as <name>_Debug.txt (one line
// name=value per parameter, replacing an earlier file).

#include "corvex_global.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

using TParameterList = QList<QPair<QString, QVariant>>;

// The file a dump of the named statement goes to; empty for a name that is
// not a plain file name.
CORVEX_EXPORT QString ParametersDumpFileName(const QString& name);
// True when the dump was written (never in a release build).
CORVEX_EXPORT bool SaveParametersToFile(const QString& name, const TParameterList& parameters);
