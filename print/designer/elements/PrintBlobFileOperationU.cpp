/*
 * Edits one blob/file operation element: the controls are filled from a TBlobFileOperationElement
 * and read back into one, which then becomes the element's XML. SetState and State are the two
 * ends of that path; LoadFromXML and SaveToXML wrap them. Changes run one way: the source type
 * refills the operations, the operation enables the options, and the option check boxes enable
 * their texts, so SourceTypeChange ends in OperationChange and OperationChange ends in
 * DependentTexts. Values must be set in that same order, because a change of source type clears
 * the source and resets the operation.
 */
#include "PrintBlobFileOperationU.h"

#include "DSetChFieldsU.h"
#include "DataSet.h"
#include "DesignerContext.h"
#include "ElementTexts.h"
#include "QorDialogs.h"
#include "QorStringFuncU.h"
#include "TemplateCodesMenu.h"
#include "TemplateDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::PrintBlobFileOperationUImpl {

// The parent owns the box. The name is read as Latin-1, so it must not hold Cyrillic letters; the
// caption comes as a QString and may.
QCheckBox* newCheck(QWidget* parent, const char* name, const QString& caption)
{
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

} // namespace Internal::PrintBlobFileOperationUImpl

TPrintBlobFileOperation::TPrintBlobFileOperation(TDesignerContext& designer)
    : TElementDialog(designer, QStringLiteral("PrintBlobFileOperation"), QStringLiteral("Операция с поле(blob)/файл"))
{
  using namespace Internal::PrintBlobFileOperationUImpl;
  using TemplateDialogParts::NewEdit;
  // The codes menus below are given the address of this string, so it is a member, filled before
  // them, and not a local that would end with the constructor.
  categories_ = designer.FieldCategoriesXML();
  EditName = NewEdit(this, "EditName");
  cbSourceType = new QComboBox(this);
  cbSourceType->setObjectName(QStringLiteral("cbSourceType"));
  // The order is the stored value: State() writes the index as sourceType, 0 for a blob field and
  // 1 for a file.
  cbSourceType->addItems({QStringLiteral("Blob поле"), QStringLiteral("Файл")});
  EditSource = NewEdit(this, "EditSource");
  lblSource = new QLabel(this);
  btnOpenSource = TemplateDialogParts::NewEllipsisButton(this, "btnOpenSource");
  btnChoiceField = TemplateDialogParts::NewEllipsisButton(this, "btnChoiceField");
  // Stays empty here, because the operations depend on the source type; SourceTypeChange fills
  // them through the SetState call at the end of the constructor.
  cbOperation = new QComboBox(this);
  cbOperation->setObjectName(QStringLiteral("cbOperation"));
  EditDest = NewEdit(this, "EditDest");
  lblDest = new QLabel(QStringLiteral("Път до файл"), this);
  btnOpenDest = TemplateDialogParts::NewEllipsisButton(this, "btnOpenDest");
  EditCopies = NewEdit(this, "EditCopies");
  EditCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  cbPrintKind = new QComboBox(this);
  cbPrintKind->setObjectName(QStringLiteral("cbPrintKind"));
  cbPrintKind->addItems(PrintKindWords());

  auto* more = new QGroupBox(QStringLiteral(" Допълнителни настройки "), this);
  chbFixedPath = newCheck(more, "chbFixedPath", QStringLiteral("Фиксирани път и име"));
  chbMessageOnSuccess = newCheck(more, "chbMessageOnSuccess", QStringLiteral("Съобщение за успешна операция"));
  lblMessageOnSuccess = new QLabel(QStringLiteral("Текст за успешна операция:"), more);
  // Created on the dialog but moved into the group box when moreLayout takes it, as Qt gives a
  // widget the parent of the layout it is added to.
  EditMessageOnSuccess = NewEdit(this, "EditMessageOnSuccess");
  chbWarnOnExistingFile =
      newCheck(more, "chbWarnOnExistingFile", QStringLiteral("Предупреждение при съществуващ файл"));
  chbDontShowError =
      newCheck(more, "chbDontShowError", QStringLiteral("Подтискане на грешка при неуспешна операция"));
  chbAskOnExecute = newCheck(more, "chbAskOnExecute", QStringLiteral("Запитване при изпълнение на операция"));
  lblAskOnExecute = new QLabel(QStringLiteral("Текст на запитване:"), more);
  EditAskOnExecute = NewEdit(this, "EditAskOnExecute");
  chbExecuteExtCommand = newCheck(more, "chbExecuteExtCommand", QStringLiteral("Изпълнение на външна команда"));
  lblExecuteExtCommand = new QLabel(QStringLiteral("Външна команда:"), more);
  EditExecuteExtCommand = NewEdit(this, "EditExecuteExtCommand");
  auto* moreLayout = new QVBoxLayout(more);
  moreLayout->addWidget(chbFixedPath);
  moreLayout->addWidget(chbMessageOnSuccess);
  moreLayout->addWidget(lblMessageOnSuccess);
  moreLayout->addWidget(EditMessageOnSuccess);
  moreLayout->addWidget(chbWarnOnExistingFile);
  moreLayout->addWidget(chbDontShowError);
  moreLayout->addWidget(chbAskOnExecute);
  moreLayout->addWidget(lblAskOnExecute);
  moreLayout->addWidget(EditAskOnExecute);
  moreLayout->addWidget(chbExecuteExtCommand);
  moreLayout->addWidget(lblExecuteExtCommand);
  moreLayout->addWidget(EditExecuteExtCommand);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Име"), this), 0, 0);
  grid->addWidget(EditName, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Тип източник на данни"), this), 1, 0);
  grid->addWidget(cbSourceType, 1, 1, 1, 3);
  grid->addWidget(lblSource, 2, 0);
  grid->addWidget(EditSource, 2, 1);
  // The two source buttons have a column each, but SourceTypeChange shows just one of them at a
  // time.
  grid->addWidget(btnOpenSource, 2, 2);
  grid->addWidget(btnChoiceField, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("Операция"), this), 3, 0);
  grid->addWidget(cbOperation, 3, 1, 1, 3);
  grid->addWidget(lblDest, 4, 0);
  grid->addWidget(EditDest, 4, 1);
  grid->addWidget(btnOpenDest, 4, 2);
  grid->addWidget(new QLabel(QStringLiteral("Участва при печат в копия"), this), 5, 0);
  grid->addWidget(EditCopies, 5, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Вид"), this), 6, 0);
  grid->addWidget(cbPrintKind, 6, 1, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(more);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));
  setMinimumWidth(480);

  // The codes menus: the file source, the destination and the three texts.
  DataSet* master = designer.MasterDataSet();
  DataSet* params = designer.ParamsDataSet();
  // These five edits take template codes; the name and the copies are left out and keep their
  // usual edit menu.
  for (QLineEdit* edit : {EditSource, EditDest, EditMessageOnSuccess, EditAskOnExecute, EditExecuteExtCommand}) {
    QMenu* menu = AttachTemplateCodesMenu(edit, master, params, &categories_, true);
    SetPopupComponent(menu, edit);
    FillStringFuncInPopUp(menu, false);
    if (edit == EditSource)
      SourceMenu = menu;
  }

  AskFileName = [](QWidget* parent, const QString& current) {
    TQorSaveDialog dialog(parent);
    dialog.selectFile(current);
    // The list is tested as well as the answer, because constFirst() must not be called on an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return QString();
    return dialog.selectedFiles().constFirst();
  };
  // Connected only after cbSourceType has its items: adding them to an empty combo box already
  // moves the index from -1 to 0, and the slot would then run before the dialog is complete.
  connect(cbSourceType, &QComboBox::currentIndexChanged, this, &TPrintBlobFileOperation::SourceTypeChange);
  connect(cbOperation, &QComboBox::currentIndexChanged, this, &TPrintBlobFileOperation::OperationChange);
  for (QCheckBox* box : {chbMessageOnSuccess, chbAskOnExecute, chbExecuteExtCommand})
    connect(box, &QCheckBox::toggled, this, &TPrintBlobFileOperation::DependentTexts);
  connect(btnChoiceField, &QToolButton::clicked, this, &TPrintBlobFileOperation::ChooseField);
  connect(btnOpenSource, &QToolButton::clicked, this, &TPrintBlobFileOperation::BrowseSource);
  connect(btnOpenDest, &QToolButton::clicked, this, &TPrintBlobFileOperation::BrowseDest);

  // Brings the dialog to a valid start: the labels, the visible source button, the list of
  // operations and the enabled options are first set by this call.
  SetState(TBlobFileOperationElement());
  TemplateDialogParts::KeepFormState(this);
}

// May safely be called twice for one change. When SetState moves the type from 0 to 1, the signal
// does the work and stores 1, and the direct call that follows finds 1 again and returns. The
// starting value -1 matches no index, so the first call does run.
void TPrintBlobFileOperation::SourceTypeChange()
{
  const int type = cbSourceType->currentIndex();
  if (type == lastSourceType_)
    return;
  lastSourceType_ = type;
  // A field name has no meaning as a path, nor a path as a field name. Callers that set both must
  // therefore set the source after the type.
  EditSource->clear();
  const bool file = type == 1;
  lblSource->setText(file ? QStringLiteral("Файл източник на данни") : QStringLiteral("Поле източник на данни"));
  // CustomContextMenu turns a right click into a signal that a menu can answer; NoContextMenu
  // leaves the edit without a menu of its own, so no codes can be put into a field name.
  EditSource->setContextMenuPolicy(file ? Qt::CustomContextMenu : Qt::NoContextMenu);
  // A field name is picked with btnChoiceField and not typed; setText still works on a read-only
  // edit.
  EditSource->setReadOnly(!file);
  btnOpenSource->setVisible(file);
  btnChoiceField->setVisible(!file);
  // Clearing and refilling would signal index -1 and then 0, and OperationChange would ask the
  // rules about an operation that does not exist. The signals stay blocked to the end of the
  // method, and the direct call below does the work once.
  const QSignalBlocker quiet(cbOperation);
  cbOperation->clear();
  cbOperation->addItems(TBlobFileOperationElement::OperationCaptions(type));
  cbOperation->setCurrentIndex(0);
  OperationChange();
}

// Only enables and disables; nothing is unchecked or cleared. A user who passes through an
// operation without a destination and comes back finds the earlier path and ticks again.
void TPrintBlobFileOperation::OperationChange()
{
  const int type = cbSourceType->currentIndex();
  const int operation = cbOperation->currentIndex();
  const bool writes = TBlobFileOperationElement::WritesDestination(type, operation);
  chbFixedPath->setEnabled(writes);
  chbMessageOnSuccess->setEnabled(writes);
  chbWarnOnExistingFile->setEnabled(writes);
  const bool destination = TBlobFileOperationElement::UsesDestination(type, operation);
  EditDest->setEnabled(destination);
  lblDest->setEnabled(destination);
  // Browsing has a rule of its own, so the destination can be open for typing while its button is
  // disabled.
  btnOpenDest->setEnabled(TBlobFileOperationElement::BrowsesDestination(type, operation));
  // Must come last, because it reads the enabled state that chbMessageOnSuccess was given above.
  DependentTexts();
}

// A text and its label are enabled only when the check box is both enabled and ticked. With
// chbMessageOnSuccess ticked but disabled by the operation, isChecked() is true and isEnabled()
// false, so the text is disabled too. Runs on each toggle of the three boxes and after a change of
// operation.
void TPrintBlobFileOperation::DependentTexts()
{
  const bool ask = chbAskOnExecute->isEnabled() && chbAskOnExecute->isChecked();
  lblAskOnExecute->setEnabled(ask);
  EditAskOnExecute->setEnabled(ask);
  const bool command = chbExecuteExtCommand->isEnabled() && chbExecuteExtCommand->isChecked();
  lblExecuteExtCommand->setEnabled(command);
  EditExecuteExtCommand->setEnabled(command);
  const bool message = chbMessageOnSuccess->isEnabled() && chbMessageOnSuccess->isChecked();
  lblMessageOnSuccess->setEnabled(message);
  EditMessageOnSuccess->setEnabled(message);
}

// Reads the controls without checking them. Only the copies are trimmed, so " 1,3 " is stored as
// "1,3"; the name, the paths and the texts keep their spaces.
TBlobFileOperationElement TPrintBlobFileOperation::State() const
{
  TBlobFileOperationElement s;
  s.objectName = EditName->text();
  s.showInCopies = EditCopies->text().trimmed();
  s.printKind = cbPrintKind->currentIndex();
  s.sourceType = cbSourceType->currentIndex();
  s.sourceLocation = EditSource->text();
  s.operationType = cbOperation->currentIndex();
  s.destLocation = EditDest->text();
  s.fixedPath = chbFixedPath->isChecked();
  s.messageOnSuccess = chbMessageOnSuccess->isChecked();
  s.messageOnSuccessText = EditMessageOnSuccess->text();
  s.warnOnExistingFile = chbWarnOnExistingFile->isChecked();
  s.dontShowError = chbDontShowError->isChecked();
  s.askOnExecute = chbAskOnExecute->isChecked();
  s.askOnExecuteText = EditAskOnExecute->text();
  s.execExtCommand = chbExecuteExtCommand->isChecked();
  s.execExtCommandText = EditExecuteExtCommand->text();
  return s;
}

// The order matters: the type comes before the source, which it clears, and before the operation,
// whose list it refills.
void TPrintBlobFileOperation::SetState(const TBlobFileOperationElement& s)
{
  EditName->setText(s.objectName);
  EditCopies->setText(s.showInCopies);
  cbPrintKind->setCurrentIndex(s.printKind);
  // Any value other than 1 is taken as a blob field, so a stored 7 gives index 0.
  cbSourceType->setCurrentIndex(s.sourceType == 1 ? 1 : 0);
  // Setting an index that is already current sends no signal, so the change is also run directly;
  // it returns at once if the signal has already done it.
  SourceTypeChange();
  EditSource->setText(s.sourceLocation);
  {
    const QSignalBlocker quiet(cbOperation);
    // The count is that of the list just filled for this source type. An index outside it, such as
    // -1, falls back to the first operation.
    cbOperation->setCurrentIndex(s.operationType >= 0 && s.operationType < cbOperation->count() ? s.operationType
                                                                                                 : 0);
  }
  EditDest->setText(s.destLocation);
  chbFixedPath->setChecked(s.fixedPath);
  chbMessageOnSuccess->setChecked(s.messageOnSuccess);
  EditMessageOnSuccess->setText(s.messageOnSuccessText);
  chbWarnOnExistingFile->setChecked(s.warnOnExistingFile);
  chbDontShowError->setChecked(s.dontShowError);
  chbAskOnExecute->setChecked(s.askOnExecute);
  EditAskOnExecute->setText(s.askOnExecuteText);
  chbExecuteExtCommand->setChecked(s.execExtCommand);
  EditExecuteExtCommand->setText(s.execExtCommandText);
  // The operation was set with its signals blocked, so the enabled states are worked out here,
  // once all values are in place.
  OperationChange();
}

void TPrintBlobFileOperation::LoadFromXML(const QString& text)
{
  // Read into a separate element, so a text that fails to load leaves the controls untouched.
  TBlobFileOperationElement s;
  if (s.LoadFromXML(text))
    SetState(s);
}

QString TPrintBlobFileOperation::SaveToXML()
{
  // ElementXML is a copy made at this moment; later edits in the controls reach it only with the
  // next call.
  ElementXML = State().ToXML();
  return ElementXML;
}

void TPrintBlobFileOperation::ChooseField()
{
  DataSet* master = Designer().MasterDataSet();
  // Without master data there are no fields to offer and the button does nothing.
  if (!master)
    return;
  const QString name = ChooseDataSetField(this, master, QStringLiteral("Избор на поле"), QStringLiteral("Избор"),
                                          [](const Field& field) { return isBlobType(field.dataType()); });
  if (!name.isEmpty())
    EditSource->setText(name);
}

void TPrintBlobFileOperation::BrowseSource()
{
  // Calling an empty std::function would throw, so a missing AskFileName counts as a cancelled
  // dialog and the edit keeps its text.
  const QString name = AskFileName ? AskFileName(this, EditSource->text()) : QString();
  if (!name.isEmpty())
    EditSource->setText(name);
}

void TPrintBlobFileOperation::BrowseDest()
{
  const QString name = AskFileName ? AskFileName(this, EditDest->text()) : QString();
  if (!name.isEmpty())
    EditDest->setText(name);
}
