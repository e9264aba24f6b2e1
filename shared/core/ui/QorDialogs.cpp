#include "QorDialogs.h"

#include "GlobalURegionalSettings.h"

#include "GlobalUFiles.h"
#include "GlobalUInterface.h"
#include "GlobalVariablesU.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPointer>

namespace Internal::QorDialogs {
QString pictureFilter()
{
  return QStringLiteral("Всички картинки (*.png *.jpg *.jpeg *.bmp *.gif *.ico *.svg);;All (*.*)");
}

// The print dialog's own proposal for a print to a file is the home or the
// working folder; the file goes into the export folder instead.
void proposeOutputFile(QPrintDialog& dialog, const QPrinter* printer)
{
  if (!printer || !printer->outputFileName().isEmpty())
    return;
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (!edit)
    return;
  QString base = QFileInfo(printer->docName().trimmed()).completeBaseName();
  if (base.isEmpty())
    base = QStringLiteral("print");
  edit->setText(SaveDialogPath(base + QStringLiteral(".pdf")));
}
} // namespace Internal::QorDialogs

QWidget* THackCommonDialog::ownerWindow()
{
  if (QWidget* active = QApplication::activeWindow()) {
    return active;
  }
  return ApplicationMainForm();
}

int THackCommonDialog::InheritedTaskModalDialog(QDialog* dialog, const std::function<int()>& run)
{
  const QPointer<QWidget> focused = QApplication::focusWidget();
  QWidget* owner = ownerWindow();
  const QPointer<QWidget> previousParent = dialog->parentWidget();
  const Qt::WindowFlags flags = dialog->windowFlags();
  // An owner inside the dialog (a window the dialog owns that was active
  // last) would make the dialog its own ancestor.
  bool ownerInside = false;
  for (QWidget* w = owner; w && !ownerInside; w = w->parentWidget())
    ownerInside = w == dialog;
  if (owner && !ownerInside && owner != previousParent) {
    dialog->setParent(owner, flags);
  }
  GlobalDialogHandle = owner;
  struct Restore {
    QDialog* dialog;
    QPointer<QWidget> previousParent;
    Qt::WindowFlags flags;
    QPointer<QWidget> focused;
    ~Restore()
    {
      GlobalDialogHandle = nullptr;
      if (dialog->parentWidget() != previousParent) {
        dialog->setParent(previousParent, flags);
      }
      if (focused) {
        if (QWidget* window = focused->window(); window && window->isVisible()) {
          QApplication::setActiveWindow(window);
        }
        focused->setFocus(Qt::OtherFocusReason);
      }
    }
  } restore{dialog, previousParent, flags, focused};
  return run();
}

TQorOpenDialog::TQorOpenDialog(QWidget* parent) : TQorOwnedDialog<QFileDialog>(parent)
{
  LoadQtBulgarianTranslation();
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
}

TQorSaveDialog::TQorSaveDialog(QWidget* parent) : TQorOwnedDialog<QFileDialog>(parent)
{
  LoadQtBulgarianTranslation();
  setAcceptMode(QFileDialog::AcceptSave);
  setDirectory(SaveDialogPath());
}

TQorOpenPictureDialog::TQorOpenPictureDialog(QWidget* parent) : TQorOwnedDialog<QFileDialog>(parent)
{
  LoadQtBulgarianTranslation();
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  setNameFilter(Internal::QorDialogs::pictureFilter());
}

TQorSavePictureDialog::TQorSavePictureDialog(QWidget* parent) : TQorOwnedDialog<QFileDialog>(parent)
{
  LoadQtBulgarianTranslation();
  setAcceptMode(QFileDialog::AcceptSave);
  setDirectory(SaveDialogPath());
  setNameFilter(Internal::QorDialogs::pictureFilter());
}

TQorPrintDialog::TQorPrintDialog(QPrinter* printer, QWidget* parent) : TQorOwnedDialog<QPrintDialog>(printer, parent)
{
  Internal::QorDialogs::proposeOutputFile(*this, printer);
}

TQorPrinterSetupDialog::TQorPrinterSetupDialog(QPrinter* printer, QWidget* parent)
    : TQorOwnedDialog<QPrintDialog>(printer, parent)
{
  Internal::QorDialogs::proposeOutputFile(*this, printer);
}
