#pragma once
// Parts shared by the template-function dialogs: named edits and the button
// row "Добави" (confirms) / "Отказ" (cancels).

#include <QString>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace TemplateDialogParts {
QLineEdit* NewEdit(QDialog* dialog, const char* name);
// A named small button captioned "..." (an edit's browse or choice button).
QToolButton* NewEllipsisButton(QWidget* parent, const char* name);
// The two buttons, right-aligned; "Добави" is the default button when asked.
QHBoxLayout* NewAddCancelRow(QDialog* dialog, QPushButton*& add, QPushButton*& cancel, bool addIsDefault = true);
// Keeps the dialog's place and size per operator (TStoreForm): loaded when it
// is first shown, saved when it closes. The controls' values are the
// caller's and are not kept.
void KeepFormState(QDialog* dialog);
// The buttons btnOK (with okText, accepts) and btnCancel "Отказ" (rejects),
// for the caller to place.
void NewOkCancelButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, const QString& okText);
} // namespace TemplateDialogParts
