#include "QorDialogs.h"

#include "GlobalURegionalSettings.h"

#include "GlobalUFiles.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>

namespace Internal::QorDialogs {
QString pictureFilter()
{
  return QStringLiteral("Всички картинки (*.png *.jpg *.jpeg *.bmp *.gif *.ico *.svg);;Всички (*.*)");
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

constexpr char kAcceptsDialog[] = "acceptsDialog";

// The buttons of the dialog's own window (not those of a dialog it owns).
template <class Button> QList<Button*> buttonsOf(QDialog* dialog)
{
  QList<Button*> buttons = dialog->findChildren<Button*>();
  buttons.removeIf([dialog](const Button* b) { return b->window() != dialog; });
  return buttons;
}

QAbstractButton* namedAcceptOf(QDialog* dialog)
{
  if (dialog->property(kEnterStaysInWindow).toBool())
    return nullptr;
  for (QAbstractButton* b : buttonsOf<QAbstractButton>(dialog)) {
    if (b->property(kAcceptsDialog).toBool())
      return b;
  }
  return nullptr;
}

QPushButton* acceptButtonOf(QDialog* dialog, const QList<QPushButton*>& buttons)
{
  if (dialog->property(kEnterStaysInWindow).toBool())
    return nullptr;
  if (QAbstractButton* named = namedAcceptOf(dialog))
    return qobject_cast<QPushButton*>(named);
  // A message box has the default its maker chose, or none on purpose: the
  // default its button box gives its first accepting button when it is
  // shown without one is no choice.
  if (auto* box = qobject_cast<QMessageBox*>(dialog); box && IsMessageWindow(dialog))
    return box->defaultButton();
  for (QPushButton* b : buttons) {
    if (b->isDefault())
      return b;
  }
  if (IsMessageWindow(dialog))
    return nullptr;
  for (QDialogButtonBox* box : buttonsOf<QDialogButtonBox>(dialog)) {
    for (QAbstractButton* b : box->buttons()) {
      const QDialogButtonBox::ButtonRole role = box->buttonRole(b);
      auto* push = qobject_cast<QPushButton*>(b);
      if (push && (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole))
        return push;
    }
  }
  return nullptr;
}

void applyEnterRule(QDialog* dialog)
{
  const QList<QPushButton*> buttons = buttonsOf<QPushButton>(dialog);
  QPushButton* accept = acceptButtonOf(dialog, buttons);
  for (QPushButton* b : buttons) {
    if (b == accept)
      continue;
    b->setAutoDefault(false);
    if (b->isDefault())
      b->setDefault(false);
  }
  if (accept && !accept->isDefault())
    accept->setDefault(true);
}

// Enter that no control of the dialog took: the dialog's own handling
// presses its default push button; a named accept button of another kind
// is clicked here.
bool clickAcceptOtherThanPush(QDialog* dialog, const QKeyEvent* key)
{
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
    return false;
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  QAbstractButton* accept = namedAcceptOf(dialog);
  if (!accept || qobject_cast<QPushButton*>(accept) || !accept->isVisible() || !accept->isEnabled())
    return false;
  accept->click();
  return true;
}

// Enter on a push button of a dialog that has the keyboard focus presses
// that button, whichever it is: the other buttons take no Enter from a field
// (autoDefault off), which would else leave Enter on them to the dialog's
// accept button.
bool clickFocusedButton(QWidget* watched, const QKeyEvent* key)
{
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
    return false;
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  // A button the user cannot tab to holds the focus only where a command put
  // it, never because the user chose it.
  auto* button = qobject_cast<QPushButton*>(watched);
  if (!button || !button->hasFocus() || !(button->focusPolicy() & Qt::TabFocus) || !button->isVisible() ||
      !button->isEnabled() || !qobject_cast<QDialog*>(button->window()))
    return false;
  if (!key->isAutoRepeat())
    button->click();
  return true;
}

// Applies the rule whenever a dialog or a push button of one is shown (the
// buttons a dialog adds while it is open are held to it too), gives Enter on
// a focused push button to that button, and clicks a named accept button
// that is no push button on Enter.
class DialogEnterRule : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (!watched->isWidgetType())
      return false;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (clickFocusedButton(static_cast<QWidget*>(watched), key))
        return true;
      auto* dialog = qobject_cast<QDialog*>(watched);
      return dialog && clickAcceptOtherThanPush(dialog, key);
    }
    if (event->type() != QEvent::Show)
      return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* dialog = qobject_cast<QDialog*>(widget->window());
    if (dialog && (widget == dialog || qobject_cast<QPushButton*>(widget)))
      applyEnterRule(dialog);
    return false;
  }
};

void installDialogEnterRule()
{
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new DialogEnterRule(app));
}
Q_COREAPP_STARTUP_FUNCTION(installDialogEnterRule)
} // namespace Internal::QorDialogs

void SetDialogAcceptButton(QAbstractButton* accept)
{
  accept->setProperty(Internal::QorDialogs::kAcceptsDialog, true);
  if (auto* push = qobject_cast<QPushButton*>(accept))
    push->setDefault(true);
}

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
