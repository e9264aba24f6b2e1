/*
 * Passes each call on to one ini file object, which the constructor sets to put a blank line after
 * a section; Save hands back that object's result for the caller to check.
 */
#include "LegacyStoreFormIni.h"

namespace Legacy {

TStoreIniFile::TStoreIniFile(const QString& path) : ini_(path) { ini_.SetBlankLineAfterSection(true); }

int TStoreIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
  return ini_.ReadInteger(section, key, defaultValue);
}

void TStoreIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
  ini_.WriteInteger(section, key, value);
}

void TStoreIniFile::DeleteKey(const QString& section, const QString& key) { ini_.DeleteKey(section, key); }

bool TStoreIniFile::Save() const { return ini_.Save(); }

} // namespace Legacy
