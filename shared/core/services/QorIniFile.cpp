/*
 * Parses ini text into a list of sections holding lines, and writes it back with the untouched
 * lines taken from their stored text. Loading decodes the bytes, splits them and builds two hashes
 * of places; single look-ups go through the hashes, while Sections and Keys walk the list. The
 * hashes hold list positions, so a change that moves lines or sections must end in reindex;
 * WriteString moves no key and enters its new places itself. UpdateIniFile runs a read, a change
 * and a save under one file lock.
 */
#include "QorIniFile.h"

#include "FileFlock.h"
#include "GlobalUFiles.h"

#include <QDeadlineTimer>
#include <QThread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Internal::QorIniFileImpl {

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The name with each character case-folded as same() folds it, so that two
// names are the same exactly when their folded forms are equal.
QString folded(const QString& name)
{
  QString out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    char32_t c = name.at(i).unicode();
    // A character outside the basic plane takes two QChars and must be folded as one code point;
    // an unpaired surrogate goes through by itself.
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(name.at(i).unicode(), name.at(i + 1).unicode());
      ++i;
    }
    const char32_t f = QChar::toCaseFolded(c);
    if (QChar::requiresSurrogates(f)) {
      out += QChar(QChar::highSurrogate(f));
      out += QChar(QChar::lowSurrogate(f));
    } else {
      out += QChar(char16_t(f));
    }
  }
  return out;
}

// The section name must already be folded; the key is folded here. Without the NUL, section "ab"
// with key "c" and section "a" with key "bc" would share one entry.
QString keyName(const QString& foldedSection, const QString& key)
{
  return foldedSection + QChar(u'\0') + folded(key);
}

// The name of a "[name]" line, or a null string for other lines.
QString sectionOf(const QString& line)
{
  // Spaces outside and inside the brackets are dropped, so " [ Main ] " gives "Main". Callers test
  // for null, not empty: "[]" is still a section line, with the empty name.
  const QString t = line.trimmed();
  if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
    return t.mid(1, t.size() - 2).trimmed();
  }
  return QString();
}

} // namespace Internal::QorIniFileImpl

TQorIniFile::TQorIniFile(const QString& fileName) { Load(fileName); }

QString TQorIniFile::DecodeText(const QByteArray& bytes)
{
  QByteArray data = bytes;
  if (data.startsWith("\xEF\xBB\xBF")) {
    data.remove(0, 3);
  }
  // Stateless makes a sequence cut off at the end of the data count as an error instead of being
  // held back for a next call, so such bytes also fall through to Windows-1251.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8.decode(data);
  if (!utf8.hasError()) {
    return text;
  }
  QStringDecoder cp1251("windows-1251");
  return cp1251.decode(data);
}

bool TQorIniFile::Load(const QString& fileName)
{
  // Set before the file is opened, so that a file that does not exist yet can be filled and then
  // created by Save.
  fileName_ = fileName;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    Clear();
    return false;
  }
  LoadFromBytes(f.readAll());
  return true;
}

void TQorIniFile::LoadFromBytes(const QByteArray& bytes)
{
  using namespace Internal::QorIniFileImpl;
  Clear();
  QString text = DecodeText(bytes);
  // Must come before the lone CR is replaced, or each CR LF would turn into two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  // What follows the final line break is no line: "a=1\n" splits into "a=1" and "", and keeping
  // the "" would add a blank line at each load and save.
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  for (const QString& line : lines) {
    const QString name = sectionOf(line);
    if (!name.isNull()) {
      sections_.append(Section{name, line, {}});
      continue;
    }
    // Lines before the first header go into a part with a null name, which ToBytes writes without
    // a header and the look-ups pass over.
    if (sections_.isEmpty()) {
      sections_.append(Section{});
    }
    Line entry{QString(), QString(), line};
    const QString t = line.trimmed();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only the first "=" splits, so "url=a=b" gives the key "url" with the value "a=b". A comment,
    // a line with nothing before the "=" and a line outside a named section keep a null key and
    // are only carried along.
    if (!sections_.last().name.isNull() && !t.startsWith(QLatin1Char(';')) && eq > 0 &&
        !line.left(eq).trimmed().isEmpty()) {
      entry.key = line.left(eq).trimmed();
      entry.value = line.mid(eq + 1).trimmed();
    }
    sections_.last().lines.append(entry);
  }
  reindex();
}

void TQorIniFile::Clear()
{
  sections_.clear();
  sectionAt_.clear();
  keyAt_.clear();
}

void TQorIniFile::reindex()
{
  using namespace Internal::QorIniFileImpl;
  sectionAt_.clear();
  keyAt_.clear();
  for (qsizetype si = 0; si < sections_.size(); ++si) {
    const Section& s = sections_.at(si);
    if (s.name.isNull()) {
      continue;
    }
    const QString name = folded(s.name);
    // Only the first part of a repeated section is entered, which is where WriteString puts new
    // keys. The keys of later parts are still entered below under the same section name.
    if (!sectionAt_.contains(name)) {
      sectionAt_.insert(name, si);
    }
    for (qsizetype li = 0; li < s.lines.size(); ++li) {
      if (s.lines.at(li).key.isNull()) {
        continue;
      }
      const QString key = keyName(name, s.lines.at(li).key);
      // The first line of a repeated key wins: with "a=1" and a later "a=2", reads give 1 and
      // writes change the first line.
      if (!keyAt_.contains(key)) {
        keyAt_.insert(key, {si, li});
      }
    }
  }
}

// The pointer leads into sections_ and holds only until that list changes.
TQorIniFile::Section* TQorIniFile::findSection(const QString& section)
{
  const auto at = sectionAt_.constFind(Internal::QorIniFileImpl::folded(section));
  return at == sectionAt_.cend() ? nullptr : &sections_[*at];
}

const TQorIniFile::Section* TQorIniFile::findSection(const QString& section) const
{
  return const_cast<TQorIniFile*>(this)->findSection(section);
}

const TQorIniFile::Line* TQorIniFile::findKey(const QString& section, const QString& key) const
{
  using namespace Internal::QorIniFileImpl;
  const auto at = keyAt_.constFind(keyName(folded(section), key));
  return at == keyAt_.cend() ? nullptr : &sections_.at(at->first).lines.at(at->second);
}

QStringList TQorIniFile::Sections() const
{
  using namespace Internal::QorIniFileImpl;
  QStringList names;
  QSet<QString> seen;
  for (const Section& s : sections_) {
    if (!s.name.isNull() && !seen.contains(folded(s.name))) {
      seen.insert(folded(s.name));
      names << s.name;
    }
  }
  return names;
}

QStringList TQorIniFile::Keys(const QString& section) const
{
  using namespace Internal::QorIniFileImpl;
  QStringList keys;
  QSet<QString> seen;
  // Walks the whole list instead of using sectionAt_, which knows only the first part of a section
  // named twice.
  for (const Section& s : sections_) {
    if (s.name.isNull() || !same(s.name, section)) {
      continue;
    }
    for (const Line& l : s.lines) {
      if (!l.key.isNull() && !seen.contains(folded(l.key))) {
        seen.insert(folded(l.key));
        keys << l.key;
      }
    }
  }
  return keys;
}

bool TQorIniFile::SectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool TQorIniFile::ValueExists(const QString& section, const QString& key) const
{
  return findKey(section, key) != nullptr;
}

QString TQorIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
  const Line* l = findKey(section, key);
  // The default stands in for a missing key only; a line "a=" reads as an empty string.
  return l ? l->value : defaultValue;
}

int TQorIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
  const Line* l = findKey(section, key);
  if (!l) {
    return defaultValue;
  }
  bool ok = false;
  // An empty value, text such as "12px" and a number beyond the range of int all fail here and
  // give the default.
  const int v = l->value.toInt(&ok);
  return ok ? v : defaultValue;
}

bool TQorIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
  // The default passes through ReadInteger as 1 or 0, so the word "true" is no number and gives
  // the default, while "-1" reads as true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TQorIniFile::WriteString(const QString& givenSection, const QString& givenKey, const QString& value)
{
  using namespace Internal::QorIniFileImpl;
  // A null name is the empty name. A null key or section name would mark a
  // line that is no key or the part before the first section, which the
  // index does not hold.
  const QString section = givenSection.isNull() ? QStringLiteral("") : givenSection;
  const QString key = givenKey.isNull() ? QStringLiteral("") : givenKey;
  const QString sectionName = folded(section);
  const QString name = keyName(sectionName, key);
  if (const auto found = keyAt_.constFind(name); found != keyAt_.cend()) {
    Line& l = sections_[found->first].lines[found->second];
    // An unchanged value leaves the line as it was read, spacing included. A changed one clears
    // the text, which makes ToBytes build the line anew: "a = 1" set to 2 is written as "a=2".
    if (l.value != value || l.text.isEmpty()) {
      l.value = value;
      l.text.clear();
    }
    return;
  }
  qsizetype si = sectionAt_.value(sectionName, -1);
  if (si < 0) {
    sections_.append(Section{section, QLatin1Char('[') + section + QLatin1Char(']'), {}});
    si = sections_.size() - 1;
    sectionAt_.insert(sectionName, si);
  }
  Section& s = sections_[si];
  // After the section's last line that is not blank. The lines after it are
  // blank and hold no key, so no key's place moves.
  qsizetype at = s.lines.size();
  // With the lines "a=1", "", "" the place goes from 3 down to 1, so the new key lands right below
  // "a=1". The null key is tested too, because a written key also has an empty text.
  while (at > 0 && s.lines.at(at - 1).key.isNull() && s.lines.at(at - 1).text.trimmed().isEmpty()) {
    --at;
  }
  s.lines.insert(at, Line{key, value, QString()});
  keyAt_.insert(name, {si, at});
}

void TQorIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
  WriteString(section, key, QString::number(value));
}

void TQorIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQorIniFile::DeleteKey(const QString& section, const QString& key)
{
  using namespace Internal::QorIniFileImpl;
  for (Section& s : sections_) {
    if (!s.name.isNull() && same(s.name, section)) {
      // Every repeat in every part goes, or a later duplicate would show up as the key's value.
      // The null test spares comments and blank lines, whose null key compares equal to an empty
      // name.
      s.lines.removeIf([&](const Line& l) { return !l.key.isNull() && same(l.key, key); });
    }
  }
  reindex();
}

void TQorIniFile::EraseSection(const QString& section)
{
  using namespace Internal::QorIniFileImpl;
  // Removes all parts of the section with their comments. A null name compares equal to an empty
  // one, so without the null test erasing "" would also drop the lines before the first header.
  sections_.removeIf([&](const Section& s) { return !s.name.isNull() && same(s.name, section); });
  reindex();
}

QByteArray TQorIniFile::ToBytes() const
{
  QString text;
  for (const Section& s : sections_) {
    if (!s.name.isNull()) {
      text += s.header + QLatin1Char('\n');
    }
    for (const Line& l : s.lines) {
      // An empty text means a written line when there is a key, and a blank line when there is
      // none.
      text += (l.text.isEmpty() && !l.key.isNull() ? l.key + QLatin1Char('=') + l.value : l.text) +
              QLatin1Char('\n');
    }
    // A section that already ends in a blank line gets no second one, so repeated loads and saves
    // do not pile them up.
    const bool endsBlank = !s.lines.isEmpty() && s.lines.last().key.isNull() && s.lines.last().text.trimmed().isEmpty();
    if (blankLineAfterSection_ && !s.name.isNull() && !endsBlank) {
      text += QLatin1Char('\n');
    }
  }
  if (encoding_ == Encoding::Windows1251) {
    QStringEncoder cp1251("windows-1251", QStringConverter::Flag::Stateless);
    const QByteArray bytes = cp1251.encode(text);
    // The bytes are used only when they decode to the same text again; one character that does not
    // survive turns the whole output into UTF-8.
    if (!cp1251.hasError() && QStringDecoder("windows-1251").decode(bytes) == text) {
      return bytes;
    }
  }
  return text.toUtf8();
}

bool TQorIniFile::Save() const
{
  // Contents that came from LoadFromBytes alone have no file name to go to.
  if (fileName_.isEmpty()) {
    return false;
  }
  QDir().mkpath(QFileInfo(fileName_).absolutePath());
  // A short write (a full disk, a file size limit) or a link planted at the
  // name keeps the old file.
  return WriteFileReplacing(fileName_, ToBytes()).isEmpty();
}

bool TQorIniFile::SaveAs(const QString& fileName)
{
  // The new name stays even when the save fails, so later calls of Save go there too.
  fileName_ = fileName;
  return Save();
}

bool UpdateIniFile(const QString& fileName, const std::function<void(TQorIniFile&)>& change)
{
  TFileFlock lock(fileName + QStringLiteral(".lock"));
  const QDeadlineTimer deadline(10000);
  TFileFlock::Result held = lock.hold(TFileFlock::Mode::Exclusive);
  // Only Busy is waited for, in steps of 10 ms for up to 10 seconds; any other result goes
  // straight on to the change.
  while (held == TFileFlock::Result::Busy && !deadline.hasExpired()) {
    QThread::msleep(10);
    held = lock.hold(TFileFlock::Mode::Exclusive);
  }
  if (held == TFileFlock::Result::Busy)
    return false;
  // Read under the lock: the keys another copy saved before are kept.
  TQorIniFile ini(fileName);
  change(ini);
  return ini.Save();
}
