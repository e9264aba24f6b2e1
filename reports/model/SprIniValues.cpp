/*
 * Turns description texts into values that survive an ini file and back, and stores string lists
 * as a counted section. Writing goes through EncodeSprIniText and reading through
 * DecodeSprIniText, so the two must change together. List reading takes its length from
 * ReadSprIniCount, which bounds the stored count by what the section holds.
 */
#include "SprIniValues.h"

#include "QorIniFile.h"

#include <algorithm>

namespace Internal::SprIniValuesImpl {
const QString Marker = QStringLiteral("#ML#");
const QLatin1Char End('#');
} // namespace Internal::SprIniValuesImpl

QString EncodeSprIniText(const QString& text)
{
  using namespace Internal::SprIniValuesImpl;
  // A text that itself begins with the marker is encoded too; otherwise decoding would take it for
  // an encoded one. Empty text counts as plain.
  const bool plain = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
                     && !text.startsWith(Marker) && text.trimmed().size() == text.size();
  if (plain)
    return text;
  QString out = Marker;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    if (c == QLatin1Char('\\'))
      out += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\r'))
      out += QStringLiteral("\\r");
    else if (c == QLatin1Char('\n'))
      out += QStringLiteral("\\n");
    else
      out += c;
  }
  return out + End;
}

QString DecodeSprIniText(const QString& value)
{
  using namespace Internal::SprIniValuesImpl;
  // The size test keeps a bare "#ML#" as it is, since its last "#" would otherwise serve as both
  // marker end and terminator.
  if (!value.startsWith(Marker) || !value.endsWith(End) || value.size() < Marker.size() + 1)
    return value;
  const QStringView body = QStringView(value).mid(Marker.size(), value.size() - Marker.size() - 1);
  QString out;
  out.reserve(body.size());
  for (qsizetype i = 0; i < body.size(); ++i) {
    const QChar c = body.at(i);
    // A backslash with nothing after it is kept literally, so the lookahead below stays inside the
    // body.
    if (c != QLatin1Char('\\') || i + 1 == body.size()) {
      out += c;
      continue;
    }
    const QChar e = body.at(++i);
    out += e == QLatin1Char('r') ? QChar(u'\r') : e == QLatin1Char('n') ? QChar(u'\n') : e;
  }
  return out;
}

void WriteSprIniText(TQorIniFile& ini, const QString& section, const QString& key, const QString& text)
{
  ini.WriteString(section, key, EncodeSprIniText(text));
}

QString ReadSprIniText(const TQorIniFile& ini, const QString& section, const QString& key, const QString& defaultText)
{
  // A key present with an empty value yields empty text, not the default.
  if (!ini.ValueExists(section, key))
    return defaultText;
  return DecodeSprIniText(ini.ReadString(section, key));
}

int ReadSprIniCount(const TQorIniFile& ini, const QString& section, const QString& key, int defaultValue, int limit)
{
  // The inner max keeps the upper bound from dropping below 0, which std::clamp requires.
  return std::clamp(ini.ReadInteger(section, key, defaultValue), 0, std::max(limit, 0));
}

void ReadStringsFromIni(QStringList& list, const QString& section, const TQorIniFile& ini)
{
  // Count itself is not an item: with Count=1000 and three other keys, three items are read.
  const int keys = int(ini.Keys(section).size()) - (ini.ValueExists(section, QStringLiteral("Count")) ? 1 : 0);
  const int count = ReadSprIniCount(ini, section, QStringLiteral("Count"), 0, keys);
  for (int i = 0; i < count; ++i)
    list << ReadSprIniText(ini, section, QString::number(i));
}

void WriteStringsToIni(const QStringList& list, const QString& section, TQorIniFile& ini)
{
  ini.WriteInteger(section, QStringLiteral("Count"), int(list.size()));
  for (int i = 0; i < list.size(); ++i)
    WriteSprIniText(ini, section, QString::number(i), list.at(i));
}
