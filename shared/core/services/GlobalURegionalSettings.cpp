/*
 * Keeps the date format and decimal separator the program works with, and offers to correct them
 * when they differ from dd.MM.yyyy and a point. An override held in memory wins over Qt's default
 * locale; SetRegionalSettings compares the result, asks the user and stores only whether to stop
 * asking. The Qt translation is loaded separately, on demand, by the message dialogs, including
 * the one shown from here.
 */
#include "GlobalURegionalSettings.h"

#include "GlobalUMessages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTranslator>

#include <optional>
#include <stdexcept>

namespace Internal::GlobalURegionalSettings {
// Empty until a format is set; ApplicationRegionalFormat then falls back to the default QLocale.
std::optional<TRegionalFormat>& current()
{
  static std::optional<TRegionalFormat> format;
  return format;
}

QString settingsKey() { return QStringLiteral("HideRegionalSettingsWarning"); }

// QSettings does not throw on a failed write but keeps a status, so this turns it into an
// exception. It is called after sync(), when the write has been attempted.
void checkStatus(const QSettings& settings)
{
  if (settings.status() != QSettings::NoError) {
    throw std::runtime_error(settings.status() == QSettings::AccessError
                                 ? "Файлът с настройките не може да бъде записан."
                                 : "Файлът с настройките е повреден.");
  }
}
} // namespace Internal::GlobalURegionalSettings

TRegionalFormat ApplicationRegionalFormat()
{
  auto& f = Internal::GlobalURegionalSettings::current();
  if (!f) {
    const QLocale locale;
    return {locale.dateFormat(QLocale::ShortFormat), locale.decimalPoint()};
  }
  return *f;
}

void SetApplicationRegionalFormat(const TRegionalFormat& format)
{
  Internal::GlobalURegionalSettings::current() = format;
  // Replaces the default locale for the whole process, so other code using a default-constructed
  // QLocale is affected too.
  if (format.decimalSeparator == QStringLiteral(".") && QLocale().decimalPoint() != QStringLiteral(".")) {
    QLocale::setDefault(QLocale::c());
  }
}

// Clears the override only; a default locale already replaced by SetApplicationRegionalFormat
// stays in force.
void ResetApplicationRegionalFormat() { Internal::GlobalURegionalSettings::current().reset(); }

void SetRegionalSettings()
{
  try {
    const TRegionalFormat format = ApplicationRegionalFormat();
    // Upper-casing makes the comparison ignore letter case, but d.M.yyyy still fails because the
    // digit counts differ.
    if (format.shortDateFormat.toUpper() == QStringLiteral("DD.MM.YYYY")
        && format.decimalSeparator == QStringLiteral(".")) {
      return;
    }
    QSettings settings(QStringLiteral("Tesmar"), QCoreApplication::applicationName());
    if (settings.value(Internal::GlobalURegionalSettings::settingsKey(), false).toBool()) {
      return;
    }
    bool hide = false;
    const int answer = MessageDlgWithCheckBox(
        QStringLiteral("Некоректни регионални настройки!\r\nЖелаете ли автоматично да се коригират регионалните "
                       "настройки?"),
        mtWarning, mbYes | mbNo, 0, QStringLiteral("Не показвай повече това предупреждение"), hide);
    if (answer == mrYes) {
      SetApplicationRegionalFormat({QStringLiteral("dd.MM.yyyy"), QStringLiteral(".")});
    }
    // Stored after Yes and No alike. The corrected format itself is not saved.
    settings.setValue(Internal::GlobalURegionalSettings::settingsKey(), hide);
    settings.sync();
    Internal::GlobalURegionalSettings::checkStatus(settings);
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при настройка на регионални настройки!"),
                 QString::fromUtf8(e.what()));
  }
}

bool LoadQtBulgarianTranslation()
{
  // The translator is a child of the application and dies with it. The QPointer then becomes null,
  // so a later application object gets its own.
  static QPointer<QTranslator> installed;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    return false;
  }
  if (installed) {
    return true;
  }
  auto* translator = new QTranslator(app);
  const QString name = QStringLiteral("qtbase_bg");
  // A failure is not remembered, so the next dialog tries both folders again.
  if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      !translator->load(name, QStringLiteral("/usr/share/qt6/translations"))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}
