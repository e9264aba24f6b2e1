#pragma once
// The application's own regional formats (part of unit GlobalU).
//
// Amount and date texts of the system expect "." as the decimal separator
// and dates dd.mm.yyyy. The application keeps its own format record (seeded
// from the default QLocale); SetRegionalSettings offers to correct it. The
// system-wide settings of the desktop are never touched. The answer "don't
// show again" is kept as HideRegionalSettingsWarning in the application's
// settings (organisation "Tesmar", the application's name).

#include "corvex_global.h"

#include <QString>

struct TRegionalFormat {
  QString shortDateFormat;
  QString decimalSeparator;
  bool operator==(const TRegionalFormat&) const = default;
};

// The application's current formats.
CORVEX_EXPORT TRegionalFormat ApplicationRegionalFormat();
// Replaces them; with "." as separator the default QLocale becomes C-numeric
// so Qt's own number texts follow.
CORVEX_EXPORT void SetApplicationRegionalFormat(const TRegionalFormat& format);
// Forgets the set formats (the next read seeds them from QLocale again).
CORVEX_EXPORT void ResetApplicationRegionalFormat();

// Checks the application's formats and, unless the warning was switched off,
// asks whether to correct them (Yes: short date "dd.MM.yyyy", separator ".").
// Failures are shown in the error box.
CORVEX_EXPORT void SetRegionalSettings();

// Qt's own texts (file and folder choosers, standard buttons) in Bulgarian:
// loads qtbase_bg.qm from Qt's translations folder (Debian's package
// qt6-translations-l10n) into the application, once per process. True when
// the translation is installed (now or before); false without an application
// object or without the file. The program calls it at start-up, and every
// function of this library that shows a Qt dialog calls it first, so a
// library that runs alone shows them in Bulgarian as well.
CORVEX_EXPORT bool LoadQtBulgarianTranslation();
