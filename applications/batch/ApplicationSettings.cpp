/*
 * Reads the library's settings from one section of an ini file, line by line, and checks the
 * source identifier. Reading does not raise for missing or odd values: they leave the defaults in
 * place, and an unfit Source shows only when CheckedBatchSource is called.
 */
#include "ApplicationSettings.h"

#include "QorCommonU.h"
#include "QorException.h"

#include <QFile>
#include <QRegularExpression>

namespace Internal::ApplicationSettingsImpl {
QString unquoted(QString value)
{
  value = value.trimmed();
  // A lone quote both starts and ends the value, so the length test leaves it as it is.
  if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
    value = value.mid(1, value.size() - 2);
  return value;
}
} // namespace Internal::ApplicationSettingsImpl

TApplicationsSettings TApplicationsSettings::Read()
{
  return ReadFrom(GetWinDir() + QStringLiteral("/Harvane.ini"));
}

TApplicationsSettings TApplicationsSettings::ReadFrom(const QString& iniFile)
{
  using namespace Internal::ApplicationSettingsImpl;
  TApplicationsSettings settings;
  QFile file(iniFile);
  // A file that cannot be opened is treated like a missing one.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return settings;
  bool inSection = false;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (QString line : lines) {
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // Any other section header switches reading off again. When the section occurs twice both
      // parts are read, and the later value of a key wins.
      inSection =
          line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Applications"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A position of 0 would be a line with no key before the "=".
    if (!inSection || eq <= 0 || line.startsWith(QLatin1Char(';')))
      continue;
    const QString key = line.left(eq).trimmed();
    // Only the first "=" divides the line, so a value may contain more of them.
    const QString value = unquoted(line.mid(eq + 1));
    auto is = [&key](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Source"))
      settings.source = value;
    else if (is("CheckServiceUrl"))
      settings.checkServiceUrl = value;
    else if (is("CheckServiceNamespace"))
      settings.checkServiceNamespace = value;
    else if (is("CheckServiceCACertificates"))
      settings.checkServiceCACertificates = value;
    else if (is("CheckServiceTimeout")) {
      bool ok = false;
      const int seconds = value.toInt(&ok);
      // "0", "-5" or "abc" keep the timeout held so far, which is 60 unless an earlier line set
      // it.
      if (ok && seconds > 0)
        settings.checkServiceTimeout = seconds;
    }
  }
  return settings;
}

QString CheckedBatchSource(const QString& source)
{
  static const QRegularExpression nineDigits(QStringLiteral("^[0-9]{9}$"));
  if (!nineDigits.match(source).hasMatch())
    throw EQorException(
        QStringLiteral("Идентификаторът на програмата (Source в раздел [Applications] на Harvane.ini) трябва да е "
                       "от девет цифри."));
  return source;
}
