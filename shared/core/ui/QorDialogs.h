#pragma once
// Common dialogs owned by the window that is really active.
//
// Modules run inside hosts and open modal windows of their own, so a file,
// font, colour, print or page dialog must be owned by the active window or it
// can open behind it. Each dialog here runs exec() through
// THackCommonDialog::InheritedTaskModalDialog: the owner is the active window
// (else the main form), it is published in GlobalDialogHandle while the dialog
// is open, and the keyboard focus goes back where it was afterwards.

#include "corvex_global.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>

#include <functional>

class QAbstractButton;

// Enter in a field of a dialog presses its accept button and no other
// button, so Enter in an edit never runs a side command over what was typed;
// Enter on a push button that has the keyboard focus (tabbed to) presses that
// button, as Space does. Every program holds the rule for every dialog from
// the start of its application object: when a dialog or one of its push
// buttons is shown, the accept button becomes the dialog's default and every
// other push button of the dialog stops taking Enter from a field
// (autoDefault off), taking it only while it has the focus. The
// accept button is the one named with SetDialogAcceptButton, else the push
// button the dialog's code made its default, else the first accepting push
// button (accept or yes role) of a button box; a dialog with none of them
// leaves Enter to its edits and grids: no button takes it. A named accept
// button that is no push button (a tool button) is clicked by an Enter that
// reaches the dialog. A window marked by ButtonsTakeNoEnter has no accept
// button (a focused push button still takes Enter).
CORVEX_EXPORT void SetDialogAcceptButton(QAbstractButton* accept);
// The dynamic property of a window whose push buttons never take Enter.
inline constexpr char kEnterStaysInWindow[] = "enterStaysInWindow";

class CORVEX_EXPORT THackCommonDialog {
public:
  // The owner a dialog opened now gets.
  static QWidget* ownerWindow();
  // Runs run() with dialog parented to the owner window and GlobalDialogHandle
  // set; afterwards resets both and gives the focus back, also on failure.
  static int InheritedTaskModalDialog(QDialog* dialog, const std::function<int()>& run);
};

// The dialog Base whose exec() runs with the active window as owner.
template <class Base> class TQorOwnedDialog : public Base {
public:
  using Base::Base;
  int exec() override
  {
    return THackCommonDialog::InheritedTaskModalDialog(this, [this] { return Base::exec(); });
  }
};

class CORVEX_EXPORT TQorOpenDialog : public TQorOwnedDialog<QFileDialog> {
public:
  explicit TQorOpenDialog(QWidget* parent = nullptr);
};

// Save dialogs start in the export folder (SaveDialogPath): a bare name
// chosen with selectFile lands there; a path with its folder moves there.
class CORVEX_EXPORT TQorSaveDialog : public TQorOwnedDialog<QFileDialog> {
public:
  explicit TQorSaveDialog(QWidget* parent = nullptr);
};

class CORVEX_EXPORT TQorOpenPictureDialog : public TQorOwnedDialog<QFileDialog> {
public:
  explicit TQorOpenPictureDialog(QWidget* parent = nullptr);
};

class CORVEX_EXPORT TQorSavePictureDialog : public TQorOwnedDialog<QFileDialog> {
public:
  explicit TQorSavePictureDialog(QWidget* parent = nullptr);
};

class CORVEX_EXPORT TQorFontDialog : public TQorOwnedDialog<QFontDialog> {
public:
  using TQorOwnedDialog<QFontDialog>::TQorOwnedDialog;
};

class CORVEX_EXPORT TQorColorDialog : public TQorOwnedDialog<QColorDialog> {
public:
  using TQorOwnedDialog<QColorDialog>::TQorOwnedDialog;
};

// Print and printer set-up dialogs work on the printer they are given. Their
// print to a file proposes the export folder (SaveDialogPath), the file
// named after the printer's document name ("print.pdf" without one), unless
// the printer names its own output file.
class CORVEX_EXPORT TQorPrintDialog : public TQorOwnedDialog<QPrintDialog> {
public:
  explicit TQorPrintDialog(QPrinter* printer, QWidget* parent = nullptr);
};

class CORVEX_EXPORT TQorPrinterSetupDialog : public TQorOwnedDialog<QPrintDialog> {
public:
  explicit TQorPrinterSetupDialog(QPrinter* printer, QWidget* parent = nullptr);
};

class CORVEX_EXPORT TQorPageSetupDialog : public TQorOwnedDialog<QPageSetupDialog> {
public:
  using TQorOwnedDialog<QPageSetupDialog>::TQorOwnedDialog;
};
