#pragma once
// The button row of the shell's dialogs: a stretch, then the confirming and
// the cancelling button, wired to the dialog's accept and reject.

#include "corvex_global.h"

class QBoxLayout;
class QDialog;
class QToolButton;
class QString;
class QWidget;

// Adds the row to layout; the buttons are children of parent.
CORVEX_EXPORT void AddDialogButtons(QDialog* dialog, QBoxLayout* layout, QWidget* parent, const QString& okText,
                                    const QString& cancelText, QToolButton*& ok, QToolButton*& cancel);
