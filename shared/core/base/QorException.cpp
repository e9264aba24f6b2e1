/*
 * Holds the message as UTF-8 bytes inside the exception, so the pointer from what() stays valid
 * with it.
 */
#include "QorException.h"

// message_ must stay declared before utf8_, which is converted from it.
EQorException::EQorException(QString message, QString details)
    : message_(std::move(message)), details_(std::move(details)), utf8_(message_.toStdString())
{
}

const char* EQorException::what() const noexcept { return utf8_.c_str(); }

const char* EAbortQor::what() const noexcept { return "Operation aborted"; }
