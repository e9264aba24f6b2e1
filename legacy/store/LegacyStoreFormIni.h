#pragma once
// The form positions file: integer keys over the one ini file of the system
// (QorIniFile.h), matched without regard to letter case as the old private
// profile files were. Keys are written as they are (no escaping), other
// sections and keys are kept, and each section is followed by a blank line.

#include "QorIniFile.h"

#include <QString>

namespace Legacy {

class TStoreIniFile {
public:
  explicit TStoreIniFile(const QString& path);
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  void WriteInteger(const QString& section, const QString& key, int value);
  void DeleteKey(const QString& section, const QString& key);
  bool Save() const;

private:
  TQorIniFile ini_;
};

} // namespace Legacy
