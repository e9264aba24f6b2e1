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
