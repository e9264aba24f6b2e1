#pragma once
// Writing the applications of a list into the agency's batch files, or
// checking them through the agency's check service: one batch per kind
// (9, then 10, then 11), each built from the batch header of its kind and
// a DocList that holds the converted applications, each with its Number.
//
// The command talks to the user only through TApplicationsBatchUi, so that
// the whole flow runs without windows in tests. Errors of a check call, of
// writing a batch file or of an application that is not XML end the whole
// command (the exception reaches the caller, whose window shows it).

#include "quillon_global.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The dialogs of the batch command.
class QUILLON_EXPORT TApplicationsBatchUi {
public:
  virtual ~TApplicationsBatchUi();
  // The folder browser "Път за запис на данни"; false when cancelled.
  virtual bool SelectFolder(QString& folder);
  // An information box with an OK button.
  virtual void Information(const QString& text);
  // A question with Yes and No; error: the error type, else confirmation.
  virtual bool Ask(const QString& text, bool error);
  // The error form with a text and its details.
  virtual void ShowError(const QString& message, const QString& details);
  // Opens the file with the desktop's default action.
  virtual void OpenFile(const QString& fileName);

  QWidget* owner = nullptr;
};

// What the check answer tells the user.
struct QUILLON_EXPORT TCheckAnswerReport {
  QString body;    // "Общ брой приложения ..." and the outcome
  QString details; // one block per rejected application; empty when none
  bool error = false;
};

// Reads a check answer (Result9, Result10, Result11) for a batch of `count`
// applications of `kind`. Raises EQorException for an answer that is not XML.
QUILLON_EXPORT TCheckAnswerReport ReadCheckAnswer(const QString& answer, int kind, int count);

// The batch file of a kind written on `today` in `folder`: Pril9_05032024_1.xml.
QUILLON_EXPORT QString BatchFileName(const QString& folder, int kind, const QDate& today);

// The private per-user folder (0700) for the check's answer files; created
// when missing.
QUILLON_EXPORT QString PrivateCheckResultFolder();

// The environment of one command: the date, the Source identifier and the
// check call (kind, batch text -> answer text). Default() reads the
// settings and calls the agency's service.
struct QUILLON_EXPORT TApplicationsBatchEnvironment {
  QDate today;
  QString source;
  std::function<QString(int kind, const QString& batch)> check;
  QString resultFolder;

  static TApplicationsBatchEnvironment Default();
};

// The batch document of a kind for the applications at `positions` of the
// list (item 0 the HeadInfo text): the header with DocList before Exported.
QUILLON_EXPORT QString BuildApplicationsBatch(int kind, const QList<QStringList>& list, const QList<int>& positions,
                                              bool forCheck, const TApplicationsBatchEnvironment& env);

// The command of the file mode (send false) and the check mode (send
// true) over the application list.
QUILLON_EXPORT void RunApplicationsBatch(const QList<QStringList>& list, bool send, const QString& folder,
                                         TApplicationsBatchUi& ui, const TApplicationsBatchEnvironment& env);
