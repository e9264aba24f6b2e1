#pragma once
// The one ini file reader and writer of the system: "[section]" lines and
// "key=value" lines, the private-profile files of the older programs.
//
// - Sections and keys keep their order; a rewrite changes only the lines of
//   the keys that were written or deleted. Comments (";"), blank lines and
//   lines that are neither sections nor keys are kept as they are.
// - Section and key names are matched without regard to letter case (also
//   Cyrillic). A section named twice in a file is one section: a key is
//   looked for in every part of it, in file order.
// - Values are read trimmed; a value is written as it is (no quoting or
//   escaping), so a path with backslashes reads back unchanged.
// - A file is read as UTF-8 when it is valid UTF-8 (a byte-order mark is
//   dropped), otherwise as Windows-1251. It is written in UTF-8, or in
//   Windows-1251 when asked; a text that Windows-1251 cannot hold is written
//   in UTF-8 instead, so that no character is lost.
// - Save writes the whole file to a temporary name beside it and renames it:
//   a failed write leaves the old file.

#include "corvex_global.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class CORVEX_EXPORT TQorIniFile {
public:
  enum class Encoding { Utf8, Windows1251 };

  TQorIniFile() = default;
  // Reads the file when it exists (see Load).
  explicit TQorIniFile(const QString& fileName);

  // Replaces the contents by the file's; false (and empty contents) when the
  // file cannot be read. FileName becomes fileName either way.
  bool Load(const QString& fileName);
  // Replaces the contents by the text of an ini file.
  void LoadFromBytes(const QByteArray& bytes);
  QString FileName() const { return fileName_; }

  // The text of the file's bytes: UTF-8 when valid, else Windows-1251.
  static QString DecodeText(const QByteArray& bytes);

  QStringList Sections() const;
  // The keys of the section in file order (each once).
  QStringList Keys(const QString& section) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;

  QString ReadString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
  // The value as a decimal integer; defaultValue when missing or not a number.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  // A number other than 0 is true; defaultValue when missing or not a number.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

  // Sets the key (the section is added at the end when missing; a new key
  // goes after the section's last key). A null section or key is the empty name.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  // Written as "1" or "0".
  void WriteBool(const QString& section, const QString& key, bool value);
  void DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);
  void Clear();

  void SetEncoding(Encoding encoding) { encoding_ = encoding; }
  // Every section is followed by one blank line when written.
  void SetBlankLineAfterSection(bool on) { blankLineAfterSection_ = on; }

  // The file's bytes as Save writes them (lines end in LF).
  QByteArray ToBytes() const;
  // Writes FileName (its folder is made when missing); false when the file
  // could not be written, the old file then unchanged.
  bool Save() const;
  bool SaveAs(const QString& fileName);

private:
  // One line of a section: a key (key not null) or a kept line.
  struct Line {
    QString key;
    QString value;
    QString text; // the line as read; empty once the key was written
  };
  struct Section {
    QString name;   // null for the lines before the first section
    QString header; // the "[name]" line as read
    QList<Line> lines;
  };

  Section* findSection(const QString& section);
  const Section* findSection(const QString& section) const;
  const Line* findKey(const QString& section, const QString& key) const;
  // Makes the places of sections and keys anew from the lines.
  void reindex();

  QString fileName_;
  QList<Section> sections_;
  // The places kept with every change, so that a look-up does not walk the
  // file (a file of many keys was written and read in quadratic time): the
  // first part of each section (its name case-folded) and the first line of
  // each key (the section's and the key's names case-folded, joined by a
  // NUL), in file order.
  QHash<QString, qsizetype> sectionAt_;
  QHash<QString, std::pair<qsizetype, qsizetype>> keyAt_;
  Encoding encoding_ = Encoding::Utf8;
  bool blankLineAfterSection_ = false;
};

// Changes a file that several running copies write: the file is read, changed
// by change and saved while this process holds the lock beside it
// ("<file>.lock"), so that no copy saves over keys another copy wrote in the
// meantime. Waits for another copy's change (a few seconds at most); false
// when the file could not be saved or the lock stayed taken. Where no lock
// file can be made (a folder without the write right) the change runs
// unlocked, and its save says whether it was written.
CORVEX_EXPORT bool UpdateIniFile(const QString& fileName, const std::function<void(TQorIniFile&)>& change);
