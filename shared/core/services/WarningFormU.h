#pragma once
// The warning box: the layout of the error box (ErrorFormU.h) with the
// warning's names, picture and copy text.

#include "ErrorFormU.h"

class CORVEX_EXPORT TWarningForm : public TMessageDetailsForm {
  Q_OBJECT
public:
  TWarningForm(QWidget* owner, const QString& message, const QString& details);
};
