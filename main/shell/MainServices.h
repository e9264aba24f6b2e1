#pragma once
// Services of the main program that many forms call: the settings file
// Harvane.ini, rounding, version information and folder and file helpers.
//
// Harvane.ini lives in the configuration folder (GetWindowsFolder): the
// value of $HARVANE_CONFIG_DIR when set, else $XDG_CONFIG_HOME/Harvane (else
// ~/.config/Harvane). It is a plain ini file in UTF-8 read and written by the
// one ini file of the system (QorIniFile.h): "[section]" lines and
// "key=value" lines; sections and keys are matched case-insensitively.

#include "GlobalUNumbers.h"

#include <QString>
#include <QtGlobal>

// The configuration folder, where Harvane.ini lives (the old "Windows folder"):
// GetWinDir of the shared library.
QString GetWindowsFolder();
// GetWindowsFolder() + "/Harvane.ini".
QString HarvaneIniPath();

// The value of Key in Section of the ini file; empty when the file, section
// or key is missing. At most 255 characters are returned.
QString ReadIniString(const QString& file, const QString& section, const QString& key);
// Key and Value set: writes the value. Key set and Value empty: deletes the
// key. Key empty: deletes the whole section. Returns false when the file
// cannot be written.
bool WriteIniString(const QString& file, const QString& section, const QString& key, const QString& value);

// RoundHalfAway (GlobalUNumbers.h) of Value * 10^Digits, divided by 10^Digits.
// Deliberately not Round2, which also counts a value lying just below a
// decimal half as a half: RoundToDigits(2, 1.005) is 1, Round2(1.005) is 1.01.
double RoundToDigits(quint8 digits, double value);

struct VersionInfo {
  QString productName;
  QString version; // major.minor, for example "1.0"
  QString dateUpdate;
};
// The program's name and version as compiled in; dateUpdate is the build
// date (dd.MM.yyyy).
VersionInfo GetVersionInfo();
// A compiler date ("Mmm dd yyyy", as __DATE__) as dd.MM.yyyy; empty when it
// cannot be read.
QString BuildDateText(const char* compilerDate);

// Step 1 of the settings: the program's own formats ("." as decimal
// separator, dates dd.MM.yyyy), never the desktop's; the calendars name
// months and days in Bulgarian.
void ApplyProgramFormats();

// True when the folder can be neither entered nor created.
bool FolderUnusable(const QString& folder);
// Creates the folder and every missing level above it; false when a level fails.
bool ForceFolderPath(const QString& folder);
// Deletes every file in the folder, then the folder itself.
void DeleteFolder(const QString& folder);
// Copies Source to Destination (into it, keeping the name, when Destination
// is an existing folder). False, and nothing done, when Source does not exist.
// Raises EQorException "Грешка в <path>" when the source cannot be opened or
// the target created, and "Disk full with file: <path>" on a short write.
bool CopyFileTo(const QString& source, const QString& destination);
