/*
 * Supplies named edits and buttons for dialogs and ties a dialog's stored placement to its life
 * cycle. The widgets are children of the dialog or parent given, so Qt deletes them with it. For
 * the placement, an event filter loads the state at the first show and the finished signal saves
 * it, but only if that load took place.
 */
#include "TemplateDialogParts.h"

#include "GlobalVariablesU.h"
#include "QorDialogs.h"
#include "StoreForm.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace Internal::TemplateDialogPartsImpl {

// Loads the form state when the dialog is first shown.
class FirstShowLoader : public QObject {
public:
  FirstShowLoader(QDialog* dialog, TStoreForm* store) : QObject(dialog), store_(store) {}
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // A dialog that is hidden and shown again gets another Show event; the flag keeps that one
    // from loading over the current placement.
    if (event->type() == QEvent::Show && !loaded_) {
      loaded_ = true;
      store_->Load(OperatorID);
    }
    // The base filter returns false, so the dialog still receives the event.
    return QObject::eventFilter(watched, event);
  }
  bool loaded() const { return loaded_; }

private:
  TStoreForm* store_;
  bool loaded_ = false;
};

} // namespace Internal::TemplateDialogPartsImpl

namespace TemplateDialogParts {

QLineEdit* NewEdit(QDialog* dialog, const char* name)
{
  auto* e = new QLineEdit(dialog);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QToolButton* NewEllipsisButton(QWidget* parent, const char* name)
{
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QStringLiteral("..."));
  return button;
}

// The row is returned without a parent: the caller must add it to a layout, which then takes
// ownership. The buttons already belong to the dialog.
QHBoxLayout* NewAddCancelRow(QDialog* dialog, QPushButton*& add, QPushButton*& cancel, bool addIsDefault)
{
  add = new QPushButton(QStringLiteral("Добави"), dialog);
  add->setObjectName(QStringLiteral("btnAdd"));
  add->setDefault(addIsDefault);
  // Push buttons in a dialog are auto-default unless told otherwise, so clearing only the default
  // flag would still let Enter press one of them. With addIsDefault false neither button answers
  // Enter typed in an edit.
  add->setAutoDefault(addIsDefault);
  cancel = new QPushButton(QStringLiteral("Отказ"), dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setAutoDefault(false);
  QObject::connect(add, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(add);
  row->addWidget(cancel);
  return row;
}

void NewOkCancelButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, const QString& okText)
{
  ok = new QPushButton(okText, dialog);
  ok->setObjectName(QStringLiteral("btnOK"));
  cancel = new QPushButton(QStringLiteral("Отказ"), dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  SetDialogAcceptButton(ok);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

void KeepFormState(QDialog* dialog)
{
  auto* store = new TStoreForm(dialog);
  store->setObjectName(QStringLiteral("StoreForm1"));
  store->SaveOptions = TSaveOptions{soForm};
  auto* loader = new Internal::TemplateDialogPartsImpl::FirstShowLoader(dialog, store);
  // Must be installed before the dialog is shown, or the first Show event passes unseen and
  // nothing is loaded or saved.
  dialog->installEventFilter(loader);
  QObject::connect(dialog, &QDialog::finished, store, [store, loader] {
    // A dialog finished without ever being shown has loaded nothing; saving then would replace the
    // stored placement with the initial one.
    if (loader->loaded())
      store->Save(OperatorID);
  });
}

} // namespace TemplateDialogParts
