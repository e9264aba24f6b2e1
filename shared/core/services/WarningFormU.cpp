/*
 * Builds the warning box by passing WarningKind to the shared details form.
 */
#include "WarningFormU.h"

TWarningForm::TWarningForm(QWidget* owner, const QString& message, const QString& details)
    : TMessageDetailsForm(WarningKind, owner, message, details)
{
}
