/*
 * Edits a picture element: where it stands, where the picture comes from and how it fills its
 * frame. Unlike a dialog that builds a new element on saving, this one keeps a TImageElement in
 * Element; LoadFromXML replaces it and shows it, and SaveToXML writes the controls back into it.
 * The chosen stored file is the exception to reading from controls: its ID is held in nomFileID_,
 * and the edit shows just a name. The Choose methods change controls, or that ID, and reach
 * Element only on saving.
 */
#include "PrintImageAtrU.h"

#include "DSetChFieldsU.h"
#include "DataSet.h"
#include "DesignerContext.h"
#include "ElementTexts.h"
#include "ExportFuncWrappers.h"
#include "NomFieldsSettingsUNames.h"
#include "PrintDocFuncs.h"
#include "PrintPositionArtU.h"
#include "QorDialogs.h"
#include "TemplateDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::PrintImageAtrUImpl {

// An edit with its button beside it.
QHBoxLayout* withButton(QLineEdit* edit, QToolButton* button)
{
  // Has no parent yet; the grid that receives it through addLayout takes ownership and moves the
  // edit and button to its own widget.
  auto* row = new QHBoxLayout;
  row->addWidget(edit, 1);
  row->addWidget(button);
  return row;
}

} // namespace Internal::PrintImageAtrUImpl

QStringList TPrintImageAtr::PictureFilters()
{
  return {QStringLiteral("All Formats (*.jpg *.jpeg *.bmp)"), QStringLiteral("Bitmaps (*.bmp)"),
          QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("All Files (*.*)")};
}

TPrintImageAtr::TPrintImageAtr(TDesignerContext& designer)
    : TElementDialog(designer, QStringLiteral("PrintImageAtr"), QStringLiteral("Картинка"))
{
  using namespace Internal::PrintImageAtrUImpl;
  using TemplateDialogParts::NewEdit;
  TntEdit1 = NewEdit(this, "TntEdit1");
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  // The index of the chosen word is stored as printKind, so the order of the words matters.
  ComboBox2->addItems(PrintKindWords());
  EditCopies = NewEdit(this, "EditCopies");
  EditCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  S_X_Left = NewEdit(this, "S_X_Left");
  S_X_Right = NewEdit(this, "S_X_Right");
  S_Y_Top = NewEdit(this, "S_Y_Top");
  S_Y_Bottom = NewEdit(this, "S_Y_Bottom");
  SpeedButton2 = TemplateDialogParts::NewEllipsisButton(this, "SpeedButton2");
  SpeedButton3 = TemplateDialogParts::NewEllipsisButton(this, "SpeedButton3");
  rbBottom = new QRadioButton(QStringLiteral("Долу"), this);
  rbBottom->setObjectName(QStringLiteral("rbBottom"));
  rbHeight = new QRadioButton(QStringLiteral("Височина"), this);
  rbHeight->setObjectName(QStringLiteral("rbHeight"));

  auto* position = new QGroupBox(QStringLiteral(" Позиция "), this);
  auto* positionGrid = new QGridLayout(position);
  positionGrid->addWidget(new QLabel(QStringLiteral("Ляво"), position), 0, 0);
  positionGrid->addWidget(S_X_Left, 0, 1);
  positionGrid->addWidget(new QLabel(QStringLiteral("Дясно"), position), 0, 2);
  positionGrid->addWidget(S_X_Right, 0, 3);
  positionGrid->addWidget(new QLabel(QStringLiteral("Горе"), position), 1, 0);
  positionGrid->addLayout(withButton(S_Y_Top, SpeedButton2), 1, 1);
  auto* bottomKind = new QHBoxLayout;
  bottomKind->addWidget(rbBottom);
  bottomKind->addWidget(rbHeight);
  // Radio buttons exclude one another among those with the same parent. This widget gives rbBottom
  // and rbHeight a parent of their own, apart from the source and placing buttons, which sit in
  // their own group boxes.
  auto* bottomGroup = new QWidget(position);
  bottomGroup->setLayout(bottomKind);
  positionGrid->addWidget(bottomGroup, 1, 2);
  positionGrid->addLayout(withButton(S_Y_Bottom, SpeedButton3), 1, 3);

  auto* source = new QGroupBox(this);
  auto* sourceGrid = new QGridLayout(source);
  RadioButton1 = new QRadioButton(QStringLiteral("Файл"), source);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton2 = new QRadioButton(QStringLiteral("Поле от таблицата"), source);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton3 = new QRadioButton(QStringLiteral("Файл от номеклатура Файлове"), source);
  RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
  eFileName = NewEdit(this, "eFileName");
  SpeedButton1 = TemplateDialogParts::NewEllipsisButton(this, "SpeedButton1");
  Edit1 = NewEdit(this, "Edit1");
  SpeedButton4 = TemplateDialogParts::NewEllipsisButton(this, "SpeedButton4");
  Edit2 = NewEdit(this, "Edit2");
  SpeedButton5 = TemplateDialogParts::NewEllipsisButton(this, "SpeedButton5");
  lblFieldType = new QLabel(QStringLiteral("Поле за тип на картинката"), source);
  eNomFile = NewEdit(this, "eNomFile");
  // Shows a name looked up from the ID. Typing here could not change which file is meant, so the
  // file is changed with SpeedButton6.
  eNomFile->setReadOnly(true);
  SpeedButton6 = TemplateDialogParts::NewEllipsisButton(this, "SpeedButton6");
  sourceGrid->addWidget(RadioButton1, 0, 0);
  sourceGrid->addLayout(withButton(eFileName, SpeedButton1), 0, 1);
  sourceGrid->addWidget(RadioButton2, 1, 0);
  sourceGrid->addLayout(withButton(Edit1, SpeedButton4), 1, 1);
  sourceGrid->addWidget(lblFieldType, 2, 0);
  sourceGrid->addLayout(withButton(Edit2, SpeedButton5), 2, 1);
  sourceGrid->addWidget(RadioButton3, 3, 0);
  sourceGrid->addLayout(withButton(eNomFile, SpeedButton6), 3, 1);
  // The picture type is kept and written back but not offered.
  lblFieldType->hide();
  Edit2->hide();
  SpeedButton5->hide();

  auto* placing = new QGroupBox(QStringLiteral(" Разположение "), this);
  rbStretch = new QRadioButton(QStringLiteral("Разпъната"), placing);
  rbStretch->setObjectName(QStringLiteral("rbStretch"));
  rbStretchProp = new QRadioButton(QStringLiteral("Разпъната пропорционално"), placing);
  rbStretchProp->setObjectName(QStringLiteral("rbStretchProp"));
  cbHor = new QComboBox(placing);
  cbHor->setObjectName(QStringLiteral("cbHor"));
  // The index is stored as horType: 0 centre, 1 left, 2 right.
  cbHor->addItems({QStringLiteral("Център"), QStringLiteral("Ляво"), QStringLiteral("Дясно")});
  cbVert = new QComboBox(placing);
  cbVert->setObjectName(QStringLiteral("cbVert"));
  // The index is stored as vertType: 0 centre, 1 top, 2 bottom.
  cbVert->addItems({QStringLiteral("Център"), QStringLiteral("Горе"), QStringLiteral("Долу")});
  lblHor = new QLabel(QStringLiteral("Хоризонтално подравняване"), placing);
  lblVert = new QLabel(QStringLiteral("Вертикално подравняване"), placing);
  auto* placingGrid = new QGridLayout(placing);
  placingGrid->addWidget(rbStretch, 0, 0);
  placingGrid->addWidget(rbStretchProp, 1, 0);
  placingGrid->addWidget(lblHor, 0, 1);
  placingGrid->addWidget(cbHor, 0, 2);
  placingGrid->addWidget(lblVert, 1, 1);
  placingGrid->addWidget(cbVert, 1, 2);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), TntEdit1);
  form->addRow(QStringLiteral("Вид отпечатване"), ComboBox2);
  form->addRow(QStringLiteral("Участва при печат в копия"), EditCopies);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(position);
  layout->addWidget(source);
  layout->addWidget(placing);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));

  connect(SpeedButton1, &QToolButton::clicked, this, &TPrintImageAtr::ChoosePicture);
  connect(SpeedButton2, &QToolButton::clicked, this, &TPrintImageAtr::ChooseTop);
  connect(SpeedButton3, &QToolButton::clicked, this, &TPrintImageAtr::ChooseBottom);
  connect(SpeedButton4, &QToolButton::clicked, this, &TPrintImageAtr::ChooseField);
  connect(SpeedButton5, &QToolButton::clicked, this, &TPrintImageAtr::ChooseFieldType);
  connect(SpeedButton6, &QToolButton::clicked, this, &TPrintImageAtr::ChooseNomFile);
  // clicked comes only from the user and not from setChecked, so code that sets these buttons has
  // to call RefreshAlignment itself, as LoadFromXML does.
  connect(rbStretch, &QRadioButton::clicked, this, &TPrintImageAtr::RefreshAlignment);
  connect(rbStretchProp, &QRadioButton::clicked, this, &TPrintImageAtr::RefreshAlignment);

  AskPictureFile = [](QWidget* parent, const QString& current) {
    TQorOpenPictureDialog dialog(parent);
    dialog.setNameFilters(PictureFilters());
    // With no current file the dialog is left at its own starting folder.
    if (!current.isEmpty())
      dialog.selectFile(current);
    // An accepted dialog with an empty list is treated as cancelled too, since constFirst() needs
    // at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return QString();
    return dialog.selectedFiles().constFirst();
  };
  // The bookmark names are read once, from the description as it stands when the dialog is
  // created; both position choosers offer this list.
  PositionNames = GetBookMarkNames(designer.DescriptionText());
  // The element's defaults on the controls.
  LoadFromXML(Element.ToXML());
  TemplateDialogParts::KeepFormState(this);
}

void TPrintImageAtr::LoadFromXML(const QString& text)
{
  // Works on a copy, so a text that is not accepted changes neither Element nor the controls. As
  // the copy starts from the current element, whatever the text does not set keeps its present
  // value.
  TImageElement loaded = Element;
  if (!loaded.LoadFromXML(text))
    return;
  Element = loaded;
  TntEdit1->setText(Element.objectName);
  ComboBox2->setCurrentIndex(Element.printKind);
  // The horizontal positions are held as millimetres and need converting to text and back. The
  // vertical ones are expressions, kept as text, because they may refer to a bookmark.
  S_X_Left->setText(MillimetresText(Element.beginX));
  S_X_Right->setText(MillimetresText(Element.endX));
  S_Y_Top->setText(Element.beginY);
  S_Y_Bottom->setText(Element.endY);
  EditCopies->setText(Element.showInCopies);
  // A tip other than 0 or 1 leaves both buttons as they are; SaveToXML then writes 1 if rbBottom
  // is checked and 0 otherwise.
  if (Element.tip == 1)
    rbBottom->setChecked(true);
  else if (Element.tip == 0)
    rbHeight->setChecked(true);
  eFileName->setText(Element.fileName);
  // Goes through setNomFile so that the ID and the name shown stay together.
  setNomFile(Element.nomFileID);
  // Anything other than 1 or 2 is taken as a picture from a file.
  if (Element.printFrom == 2)
    RadioButton3->setChecked(true);
  else if (Element.printFrom == 1)
    RadioButton2->setChecked(true);
  else
    RadioButton1->setChecked(true);
  Edit1->setText(Element.fieldName);
  Edit2->setText(Element.fieldType);
  (Element.scaleType != 0 ? rbStretchProp : rbStretch)->setChecked(true);
  // With three entries, a stored 3 or -1 falls back to 0, the centre; the next SaveToXML then
  // writes that 0.
  cbHor->setCurrentIndex(Element.horType >= 0 && Element.horType < cbHor->count() ? Element.horType : 0);
  cbVert->setCurrentIndex(Element.vertType >= 0 && Element.vertType < cbVert->count() ? Element.vertType : 0);
  // The setChecked calls above send no clicked, so the alignment controls are brought into line
  // here.
  RefreshAlignment();
}

QString TPrintImageAtr::SaveToXML()
{
  // A reference, so the values go into the kept Element; anything in it that has no control here
  // passes unchanged from the loaded text to the saved one.
  TImageElement& e = Element;
  // An element is not saved without a name. The replacement goes into the element only, and the
  // edit stays empty.
  e.objectName = TntEdit1->text().isEmpty() ? QStringLiteral("Картинка") : TntEdit1->text();
  e.printKind = ComboBox2->currentIndex();
  e.showInCopies = EditCopies->text();
  e.beginX = MillimetresOfText(S_X_Left->text());
  e.endX = MillimetresOfText(S_X_Right->text());
  e.beginY = S_Y_Top->text();
  e.endY = S_Y_Bottom->text();
  e.tip = rbBottom->isChecked() ? 1 : 0;
  // Tested from the last button down: 2 for a stored file, 1 for a field, 0 for a file path, also
  // when none is checked. The values of all three sources are written whichever is chosen, so
  // switching back later finds them again.
  e.printFrom = RadioButton3->isChecked() ? 2 : RadioButton2->isChecked() ? 1 : 0;
  e.fileName = eFileName->text();
  e.fieldName = Edit1->text();
  e.fieldType = Edit2->text();
  // Taken from the kept ID and not from eNomFile, whose name can be empty although a file is
  // chosen.
  e.nomFileID = nomFileID_;
  e.scaleType = rbStretchProp->isChecked() ? 1 : 0;
  e.horType = cbHor->currentIndex();
  e.vertType = cbVert->currentIndex();
  ElementXML = e.ToXML();
  return ElementXML;
}

void TPrintImageAtr::ChoosePicture()
{
  // An empty AskPictureFile counts as a cancelled choice, since calling it would throw.
  const QString path = AskPictureFile ? AskPictureFile(this, eFileName->text()) : QString();
  if (!path.isEmpty())
    eFileName->setText(path);
}

void TPrintImageAtr::ChooseTop()
{
  // The present expression is handed over as the starting point, and an empty answer leaves it in
  // place, so the position cannot be cleared this way, only in the edit.
  const QString expression = ChoosePositionExpression(S_Y_Top->text(), PositionNames, this);
  if (!expression.isEmpty())
    S_Y_Top->setText(expression);
}

void TPrintImageAtr::ChooseBottom()
{
  // The same chooser serves both meanings of this value; whether it is a bottom or a height is
  // decided by the radio buttons alone.
  const QString expression = ChoosePositionExpression(S_Y_Bottom->text(), PositionNames, this);
  if (!expression.isEmpty())
    S_Y_Bottom->setText(expression);
}

void TPrintImageAtr::ChooseField()
{
  // Without a data set there is nothing to choose from and the edit keeps its text.
  if (!FieldDataSet)
    return;
  const QString name = ChooseDataSetField(this, FieldDataSet, QString(), QStringLiteral("Избор"),
                                          [](const Field& field) { return isBlobType(field.dataType()); });
  if (!name.isEmpty())
    Edit1->setText(name);
}

void TPrintImageAtr::ChooseFieldType()
{
  if (!FieldDataSet)
    return;
  // No filter here, unlike in ChooseField: the picture type may be held in a field of any data
  // type.
  const QString name = ChooseDataSetField(this, FieldDataSet, QString(), QStringLiteral("Избор"));
  if (!name.isEmpty())
    Edit2->setText(name);
}

void TPrintImageAtr::ChooseNomFile()
{
  // A local copy goes to the chooser, so nomFileID_ changes only when a choice is confirmed.
  int id = nomFileID_;
  if (NomOneChoice("Lindorm", "OneChoiceZorvFiles", id, QString()))
    setNomFile(id);
}

// The one place where nomFileID_ and the name shown are set, so they cannot drift apart. An ID of
// 0 or less shows an empty name.
void TPrintImageAtr::setNomFile(int id)
{
  nomFileID_ = id;
  // The stored files live in the outside files module's tables: without a
  // connection there is no name to show, and the ID is kept as it is.
  eNomFile->setText(id > 0 && Designer().HaveConnection() ? GetElementName(0, 263, id) : QString());
}

// The two alignments and their labels are enabled only for proportional stretching. Disabling
// keeps their values, which SaveToXML still writes.
void TPrintImageAtr::RefreshAlignment()
{
  const bool on = rbStretchProp->isChecked();
  // The casts give the list one element type; QComboBox* and QLabel* together would not compile as
  // a list in this loop.
  for (QWidget* w : {static_cast<QWidget*>(cbHor), static_cast<QWidget*>(cbVert), static_cast<QWidget*>(lblHor),
                     static_cast<QWidget*>(lblVert)})
    w->setEnabled(on);
}

void TPrintImageAtr::showEvent(QShowEvent* event)
{
  TElementDialog::showEvent(event);
  // Worked out again at each showing, so a button set by code since the last refresh is taken into
  // account.
  RefreshAlignment();
}
