/*
 * Reads typed values out of name=value lines: each reader finds its key's first matching line
 * through one shared search and then applies the key's default.
 */
#include "TunesKeys.h"

namespace Internal::TunesKeysImpl {

// The line of the key; -1 when missing.
qsizetype lineOf(const QStringList& tunes, const QString& key)
{
  for (qsizetype i = 0; i < tunes.size(); ++i) {
    if (tunes.at(i).section(QLatin1Char('='), 0, 0).compare(key, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

bool isKey(const QString& key, const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

} // namespace Internal::TunesKeysImpl

QString TuneText(const QStringList& tunes, const QString& key)
{
  const qsizetype line = Internal::TunesKeysImpl::lineOf(tunes, key);
  // Takes everything after the first "=", so a value may hold "=" itself: "TextSeparator==" gives
  // "=".
  return line < 0 ? QString() : tunes.at(line).section(QLatin1Char('='), 1);
}

bool TuneExists(const QStringList& tunes, const QString& key)
{
  return Internal::TunesKeysImpl::lineOf(tunes, key) >= 0;
}

bool TuneBool(const QStringList& tunes, const QString& key)
{
  using Internal::TunesKeysImpl::isKey;
  if (!TuneExists(tunes, key)) {
    return isKey(key, TunesKey::NullColumn) || isKey(key, TunesKey::NullRow);
  }
  bool ok = false;
  const int value = TuneText(tunes, key).trimmed().toInt(&ok);
  return ok && value != 0;
}

int TuneInt(const QStringList& tunes, const QString& key)
{
  bool ok = false;
  const int value = TuneText(tunes, key).trimmed().toInt(&ok);
  // Zero is tested along with unreadable text, so "RowCount=0" gives 80 and "RowCount=66" gives
  // 66; a missing key lands here too, its empty text failing toInt.
  if (Internal::TunesKeysImpl::isKey(key, TunesKey::RowCount) && (!ok || value == 0)) {
    return 80;
  }
  return ok ? value : 0;
}
