/*
 * Takes apart the plain texts that callers pass in and finds the kind of a stored application from
 * its root name. ApplicationItemLines and ApplicationItemText are the two directions between a
 * text and its list of lines, and SplitApplicationsPacket uses the first for each piece.
 */
#include "ApplicationPackets.h"

#include "GlobalUXml.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QRegularExpression>

QString ApplicationParam(const QString& params, const QString& name)
{
  const QStringList lines = params.split(QStringLiteral("\r\n"));
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    // The first matching line wins; later lines of the same name are not reached.
    if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(eq + 1);
  }
  return QString();
}

int ApplicationNoFromParam(const QString& value)
{
  // Only a truly empty value gives 0. " 12 " gives 12, but a value of blanks alone raises.
  if (value.isEmpty())
    return 0;
  bool ok = false;
  const int number = value.trimmed().toInt(&ok);
  if (!ok)
    throw EQorException(QStringLiteral("Невалиден номер на приложение: „%1“!").arg(value));
  return number;
}

TApplicationsMode ApplicationsModeFromParams(const QString& params)
{
  const QString kind = ApplicationParam(params, QStringLiteral("Kind")).toUpper();
  if (kind == QLatin1String("SEND"))
    return TApplicationsMode::Send;
  if (kind == QLatin1String("SHOW"))
    return TApplicationsMode::Show;
  // An absent or unknown Kind means Save.
  return TApplicationsMode::Save;
}

int ApplicationKindFromRootName(const QString& rootName)
{
  // "Pril10" gives "10" and "Pril9" gives "9". A name of four characters or fewer gives an empty
  // text, which is no number and ends as 0.
  const QString digits = rootName.mid(4, 2);
  bool ok = false;
  const int kind = digits.toInt(&ok);
  return ok ? kind : 0;
}

int ApplicationKindOf(const QString& stored, bool raiseWhenNotXml)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(stored)), &error);
  if (!root) {
    if (raiseWhenNotXml)
      throw EQorException(QStringLiteral("Данните на приложението не са валиден XML: %1").arg(error));
    return 0;
  }
  return ApplicationKindFromRootName(root->name());
}

QString PacketSeparator()
{
  return QStringLiteral("@@@@@#####$$$$$%%%%%");
}

QString ApplicationItemText(const QStringList& item)
{
  return item.join(QStringLiteral("\r\n"));
}

QStringList ApplicationItemLines(const QString& text)
{
  if (text.isEmpty())
    return {};
  // CR LF has to come first in the pattern, or its two characters would count as two line ends.
  QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  // A text ending in a line break has no further empty line.
  if (lines.size() > 1 && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

QList<QStringList> SplitApplicationsPacket(const QString& packed)
{
  QList<QStringList> list;
  const QString separator = PacketSeparator();
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = packed.indexOf(separator, from);
    if (at < 0)
      break;
    // An empty piece still adds an empty item, so the later pieces keep their positions.
    list.append(ApplicationItemLines(packed.mid(from, at - from)));
    from = at + separator.size();
  }
  return list;
}
