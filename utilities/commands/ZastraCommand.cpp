/*
 * Turns a stored command line into a program with arguments and runs it while the caller waits.
 * FillZastraCommand has the line split into words, passes them through ExpandCommand for the %
 * pairs and builds a ZastraLaunch. StartZastraCommand gives that launch to the starter set by
 * SetZastraStarter or, when none is set, to RunAndWait, which keeps the event loop turning until
 * the process ends.
 */
#include "ZastraCommand.h"

#include "GlobalUFiles.h"
#include "QorException.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>

namespace Internal::ZastraCommandImpl {

// A function-local static is built on first use, so a starter can be set at any point of the
// program's start-up.
ZastraStarter& starter()
{
  static ZastraStarter s;
  return s;
}

// Swallows the user's input to every window while a command runs: a click or
// key meanwhile is dropped, never kept for later (the event loop's
// ExcludeUserInputEvents only defers input, which then starts the command
// again once it ends).
class InputDropper : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close:
      // Only events from the window system are dropped; those the program sends itself, such as a
      // close() call, get through.
      return event->spontaneous();
    default:
      return QObject::eventFilter(watched, event);
    }
  }
};

ZastraLaunch launchOf(const QStringList& words, const QString& folder)
{
  // value(0) gives an empty string for an empty list, and RunAndWait answers an empty program with
  // false.
  return ZastraLaunch{words.value(0), words.mid(1), folder};
}

} // namespace Internal::ZastraCommandImpl

// Replaces pairs from left to right: on 7 March %d starts with 0703 and %D with 07_03. Other pairs
// are asked for at each occurrence, so "%a %a" prompts twice. Cancel, or a missing prompt, gives
// up the whole text.
std::optional<QString> ExpandCommand(const QString& line, const QDate& today, const ZastraPrompt& prompt)
{
  QString result = line;
  for (qsizetype at = result.indexOf(QLatin1Char('%')); at >= 0; at = result.indexOf(QLatin1Char('%'))) {
    const QString pair = result.mid(at, 2);
    QString value;
    if (pair == QLatin1String("%D")) {
      value = today.toString(QStringLiteral("dd_MM_yyyy"));
    } else if (pair == QLatin1String("%d")) {
      value = today.toString(QStringLiteral("ddMMyy"));
    } else {
      const std::optional<QString> typed =
          prompt ? prompt(QStringLiteral("Въведете стойност за %1:").arg(pair)) : std::nullopt;
      if (!typed) {
        return std::nullopt;
      }
      value = *typed;
    }
    // Uses the pair's real size, as a % at the very end is a pair of one character.
    result.replace(at, pair.size(), value);
  }
  return result;
}

ZastraLaunch SplitZastraCommand(const QString& line, const QString& folder)
{
  return Internal::ZastraCommandImpl::launchOf(CommandWordsWithValues(line, nullptr).value_or(QStringList()), folder);
}

// Returns nullopt in two cases: a refusal, whose message goes to *refusal, and a cancelled prompt,
// which leaves *refusal untouched. The caller therefore passes in an empty string to tell them
// apart.
std::optional<ZastraLaunch> FillZastraCommand(const QString& line, const QString& folder, const QDate& today,
                                              const ZastraPrompt& prompt, QString* refusal)
{
  std::optional<QStringList> words;
  try {
    words = CommandWordsWithValues(line, [&](const QString& word) { return ExpandCommand(word, today, prompt); });
  } catch (const EQorException& e) {
    if (refusal) {
      *refusal = e.message();
    }
    return std::nullopt;
  }
  if (!words) {
    return std::nullopt;
  }
  return Internal::ZastraCommandImpl::launchOf(*words, folder);
}

// True means the program started, whatever its exit code; a later crash also ends the wait through
// finished.
bool RunAndWait(const ZastraLaunch& launch)
{
  if (launch.program.isEmpty()) {
    return false;
  }
  QProcess process;
  process.setProgram(launch.program);
  process.setArguments(launch.arguments);
  process.setWorkingDirectory(launch.folder);
  process.setProcessEnvironment(CommandEnvironment());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  QEventLoop loop;
  bool started = true;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      started = false;
      loop.quit();
    }
  });
  process.start(QIODevice::ReadOnly);
  // A failed start can be reported inside start(), when quit() has no loop to stop yet; entering
  // exec() after that would wait forever.
  if (started && process.state() != QProcess::NotRunning) {
    // Lives only for this block; its destruction removes the filter, so input works again once the
    // loop ends.
    Internal::ZastraCommandImpl::InputDropper dropper;
    if (QCoreApplication* app = QCoreApplication::instance())
      app->installEventFilter(&dropper);
    loop.exec();
  }
  return started;
}

// The starter stays in force for later runs; an empty function brings RunAndWait back.
void SetZastraStarter(ZastraStarter starter) { Internal::ZastraCommandImpl::starter() = std::move(starter); }

bool StartZastraCommand(const ZastraLaunch& launch)
{
  const ZastraStarter& s = Internal::ZastraCommandImpl::starter();
  return s ? s(launch) : RunAndWait(launch);
}
