#pragma once
// The pictures of the shell's popup menus, by name: DELETE, SEPARATOR,
// INSERT, COLORSETTINGS, SAVE, OPEN, LOCK, UNLOCK, EDIT, and the editor's
// BAR. Drawn from the style's standard pictures; an unknown name gives a
// null icon.

#include "corvex_global.h"

#include <QIcon>
#include <QString>

CORVEX_EXPORT QIcon ShellPicture(const QString& name);
