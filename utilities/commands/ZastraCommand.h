#pragma once
// The logic of one external command run, apart from the window: filling the
// placeholders of a command line, splitting it into program and arguments,
// and starting it without a shell while the caller's event loop keeps going.

#include "zastra_global.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Asks the value of a placeholder; the label is "Въведете стойност за %X:".
// Returns nothing when the user cancels.
using ZastraPrompt = std::function<std::optional<QString>(const QString& label)>;

// The longest expanded line that is run (the command buffer's size).
inline constexpr int ZastraMaxCommandLength = 1024;

// Fills the placeholders: repeatedly the first "%" with the character after
// it (or alone at the end of the line): "%D" becomes today as dd_mm_yyyy,
// "%d" as ddmmyy, any other pair is asked through prompt and replaced by the
// typed text (which is looked at again, "%" in it included). Nothing when the
// prompt was cancelled. Whether a typed value may stand where it was put is
// decided for the whole word (FillZastraCommand).
ZASTRA_EXPORT std::optional<QString> ExpandCommand(const QString& line, const QDate& today, const ZastraPrompt& prompt);

// A command ready to start: the program, its arguments and the folder it runs in.
struct ZastraLaunch {
  QString program;
  QStringList arguments;
  QString folder;
};

// The line split as a command line is split (quotes group words); no shell
// ever reads it, so ";", "|", "&&" and the like are plain arguments. An empty
// program when the line holds no word.
ZASTRA_EXPORT ZastraLaunch SplitZastraCommand(const QString& line, const QString& folder);
// The stored line split into words first (as SplitZastraCommand), then the
// placeholders of each word filled on their own (ExpandCommand), so a typed
// value stays inside the one argument it was put in whatever blanks or quotes
// it holds. Nothing when a question was cancelled, or when a typed value is
// refused (it would begin a word with "-" or be the program, CommandWordsWithValues):
// then refusal takes the message for the user.
ZASTRA_EXPORT std::optional<ZastraLaunch> FillZastraCommand(const QString& line, const QString& folder,
                                                            const QDate& today, const ZastraPrompt& prompt,
                                                            QString* refusal = nullptr);

// Starts the program in its folder (the running program's own current folder
// stays as it is) and waits for its end in a local event loop, so the caller
// neither busy-polls nor freezes; the user's clicks and keys meanwhile are
// dropped. False when it could not be started.
ZASTRA_EXPORT bool RunAndWait(const ZastraLaunch& launch);

// Test seam: what starts a command instead of RunAndWait (nullptr: RunAndWait).
using ZastraStarter = std::function<bool(const ZastraLaunch& launch)>;
ZASTRA_EXPORT void SetZastraStarter(ZastraStarter starter);
ZASTRA_EXPORT bool StartZastraCommand(const ZastraLaunch& launch);
