#pragma once
// Exceptions that carry the Bulgarian text a user sees.
//
// EQorException: a message and optional details (shown in the error box's
// details panel). EAbortQor: the silent abort; handlers catch it and show
// nothing (a before-post handler raises it to cancel a post, a cancelled
// long operation raises it to unwind).

#include "corvex_global.h"

#include <QString>

#include <exception>
#include <string>

class CORVEX_EXPORT EQorException : public std::exception {
public:
  explicit EQorException(QString message, QString details = QString());
  const char* what() const noexcept override;
  const QString& message() const { return message_; }
  const QString& details() const { return details_; }

private:
  QString message_;
  QString details_;
  std::string utf8_;
};

// A database error (SQL failure, lost connection): the exception box shows
// the database wording for it.
class CORVEX_EXPORT EQorDatabaseError : public EQorException {
public:
  using EQorException::EQorException;
};

class CORVEX_EXPORT EAbortQor : public std::exception {
public:
  const char* what() const noexcept override;
};
