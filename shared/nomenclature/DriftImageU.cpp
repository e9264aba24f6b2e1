/*
 * Shows the picture held in a blob field of the current row and carries out choosing, saving and
 * deleting it. A button command first moves the focus to ClientPanel, then asks for a file, an
 * icon or a confirmation, and leaves the work on the field to the Picture member, which puts the
 * row into edit without posting it. After a successful change RefreshData reads the field again
 * and sets the buttons. When ClientPanel loses the focus, checkBrowseMode is called on an open
 * data set.
 */
#include "DriftImageU.h"

#include "DataSet.h"
#include "ExportFuncWrappers.h"
#include "GlobalObjectsAddInU.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "NomDialogLook.h"
#include "QorCommonU.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QBuffer>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::DriftImageUImpl {

// Encodes in memory and raises when that fails, so a field is never given a half-written picture.
// A quality of -1 leaves the choice to Qt's default for the format.
QByteArray encoded(const QImage& picture, const char* format, int quality)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, format, quality))
    throw EQorException(QStringLiteral("Снимката не може да бъде записана."));
  return bytes;
}

QFrame* bevelled(QWidget* parent)
{
  auto* panel = new QFrame(parent);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setLineWidth(2);
  return panel;
}

} // namespace Internal::DriftImageUImpl

using namespace Internal::DriftImageUImpl;

QImage LoadUserIcon(int number)
{
  // Zero and negative numbers give a null image without a look at the resources.
  if (number <= 0)
    return {};
  QImage icon(QStringLiteral(":/resources/UserIcons/%1.png").arg(number));
  if (icon.isNull())
    return {};
  // All icons leave here in one pixel format with an alpha channel, whatever the depth of the PNG.
  return icon.convertToFormat(QImage::Format_ARGB32);
}

// ---- TDriftImagePicture ------------------------------------------------------

TDriftImagePicture::Buttons TDriftImagePicture::ButtonStates() const
{
  Buttons b;
  // The field is looked up only when the data set is open, so Data may be null or closed here.
  // With a stored picture and ReadOnly on, only save is true; with an empty field and ReadOnly
  // off, only add is.
  const bool open = Data && Data->active();
  const bool stored = open && !Data->fieldByName(FieldName)->isNull();
  b.add = open && !ReadOnly;
  b.del = b.add && stored;
  b.save = stored;
  return b;
}

QByteArray TDriftImagePicture::StoredBytes() const
{
  if (!Data || !Data->active())
    return {};
  return Data->fieldByName(FieldName)->asBytes();
}

bool TDriftImagePicture::SavePictureToDataSet(const QImage& picture)
{
  // The size is checked before edit(), so a refused icon leaves the row's state as it was. A null
  // picture measures 0 x 0 and is therefore refused in icon mode as well.
  if (Icon16x16 && (picture.width() != 16 || picture.height() != 16)) {
    MessageDlgQor(QStringLiteral("Избраната икона не е с размер 16х16 пиксела."), mtWarning, mbOK, 0);
    return false;
  }
  // Data must be set and open from here on, the same condition under which ButtonStates allows
  // add.
  Data->edit();
  if (ImageType == ditJPEG)
    SaveJPEGPictureToDataSet(picture);
  else
    SaveBMPPictureToDataSet(picture);
  return true;
}

// The picture is encoded anew at quality 80, so the stored bytes are not a copy of the chosen file
// even when that was a JPEG.
void TDriftImagePicture::SaveJPEGPictureToDataSet(const QImage& picture)
{
  Field* field = Data->fieldByName(FieldName);
  if (picture.isNull())
    field->clear();
  else
    field->setAsBytes(encoded(picture, "JPEG", 80));
}

void TDriftImagePicture::SaveBMPPictureToDataSet(const QImage& picture)
{
  Field* field = Data->fieldByName(FieldName);
  if (picture.isNull())
    field->clear();
  else
    field->setAsBytes(encoded(picture, "BMP", -1));
}

bool TDriftImagePicture::DeletePicture()
{
  // Any answer other than Yes leaves before edit(), so the row is not touched.
  if (MessageDlgQor(QStringLiteral("Желаете ли да изтриете снимката?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return false;
  Data->edit();
  Data->fieldByName(FieldName)->clear();
  return true;
}

void TDriftImagePicture::SavePictureToFile(const QString& fileName) const
{
  // An empty string means the write succeeded; any other text is the reason and goes into the
  // raised message.
  const QString error = WriteFileReplacing(fileName, StoredBytes());
  if (!error.isEmpty())
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан: %2").arg(fileName, error));
}

void TDriftImagePicture::SetIcon16x16(bool value)
{
  if (ImageType == ditBMP)
    Icon16x16 = value;
}

// ---- TDriftImage ---------------------------------------------------------------

TDriftImage::TDriftImage(QWidget* owner, TDriftImageType imageType) : QWidget(owner), Picture(imageType)
{
  setObjectName(QStringLiteral("DriftImage"));
  ApplyDriftPaneLook(this, 540, 357);
  // Counted from 1 in SavePictureFilters: 2 is the JPEG entry and 4 the BMP one.
  SaveFilterIndex = imageType == ditJPEG ? 2 : 4;
  SaveDefaultExt = imageType == ditJPEG ? QStringLiteral("jpg") : QStringLiteral("bmp");

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  LeftPanel = bevelled(this);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  LeftPanel->setFixedWidth(45);
  auto* buttons = new QVBoxLayout(LeftPanel);
  auto button = [&](const char* name, const QString& hint) {
    auto* b = new QToolButton(LeftPanel);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    buttons->addWidget(b);
    return b;
  };
  btnAddPic = button("btnAddPic", QStringLiteral("Избор на снимка"));
  btnAddPic->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  btnSavePic = button("btnSavePic", QStringLiteral("Запис на снимка във файл"));
  btnSavePic->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  btnDelPic = button("btnDelPic", QStringLiteral("Изтриване на снимка"));
  btnDelPic->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  btnChoiceIconFromResource = button("btnChoiceIconFromResource", QStringLiteral("Избор на икона"));
  btnChoiceIconFromResource->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  // Stays hidden until SetIcon16x16(true) shows it, since the numbered icons fit only icon mode.
  btnChoiceIconFromResource->setVisible(false);
  buttons->addStretch();
  layout->addWidget(LeftPanel);

  ClientPanel = bevelled(this);
  ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
  // A QFrame has no focus policy by default; this lets a click or Tab reach the panel, whose loss
  // of focus eventFilter watches for.
  ClientPanel->setFocusPolicy(Qt::StrongFocus);
  auto* client = new QVBoxLayout(ClientPanel);
  Image1 = new QLabel(ClientPanel);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setScaledContents(false);
  client->addWidget(Image1);
  layout->addWidget(ClientPanel, 1);
  ClientPanel->installEventFilter(this);

  connect(btnAddPic, &QToolButton::clicked, this, [this] { btnAddPicClick(); });
  connect(btnSavePic, &QToolButton::clicked, this, [this] { btnSavePicClick(); });
  connect(btnDelPic, &QToolButton::clicked, this, [this] { btnDelPicClick(); });
  connect(btnChoiceIconFromResource, &QToolButton::clicked, this, [this] { btnChoiceIconFromResourceClick(); });
  // These come last because RefreshData uses the buttons and Image1. Picture.Data is still null at
  // this point, so all four buttons start disabled.
  DefaultVisualSettings();
  RefreshData();
}

// Must be called after Picture.Data, FieldName or ReadOnly is set and when the current row
// changes, because the pane connects to no data set event itself.
void TDriftImage::RefreshData()
{
  const TDriftImagePicture::Buttons b = Picture.ButtonStates();
  btnAddPic->setEnabled(b.add);
  btnDelPic->setEnabled(b.del);
  btnSavePic->setEnabled(b.save);
  btnChoiceIconFromResource->setEnabled(b.add);
  if (Picture.Data && Picture.Data->active()) {
    const QVariant blob = Picture.Data->fieldByName(Picture.FieldName)->value();
    if (Picture.ImageType == ditJPEG)
      ShowJPEGPicFromBlobFd(Image1, blob.isValid() ? blob : QVariant());
    else
      ShowBMPPicFromBlobFd(Image1, blob.isValid() ? blob : QVariant());
  } else {
    Image1->clear();
  }
}

void TDriftImage::SetIcon16x16(bool value)
{
  // A JPEG pane is left wholly untouched, so the icon button and the scaling stay in step with
  // Picture.Icon16x16.
  if (Picture.ImageType != ditBMP)
    return;
  Picture.SetIcon16x16(value);
  btnChoiceIconFromResource->setVisible(value);
  // An icon keeps its size; any other picture is scaled into the panel.
  Image1->setScaledContents(!value);
  Image1->setAttribute(Qt::WA_TranslucentBackground, value);
}

void TDriftImage::DefaultVisualSettings()
{
  if (DefaultFont)
    setFont(*DefaultFont);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Button));
  setPalette(p);
}

void TDriftImage::LoadVisualSettings(const QorXmlNode* node)
{
  if (!node)
    return;
  // The present font and colours go in as starting values, and whatever ReadFontColorSet leaves in
  // them is applied.
  TAddInFont f{font(), palette().color(QPalette::WindowText), 1};
  QColor color = palette().color(QPalette::Window);
  ReadFontColorSet(*node, f, color);
  setFont(f.font);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, f.color);
  p.setColor(QPalette::Window, color);
  setPalette(p);
}

void TDriftImage::PrepareVisualSettings(QorXmlNode* node) const
{
  if (node)
    WriteFontColorSet(*node, {font(), palette().color(QPalette::WindowText), 1}, palette().color(QPalette::Window));
}

// The button commands call this first, because a tool button does not take the focus on a click.
// With the focus on the panel, its later move elsewhere reaches ClientPanelExit.
void TDriftImage::focusClient()
{
  ClientPanel->setFocus();
}

void TDriftImage::AddPictureFromFile(const QString& fileName)
{
  if (fileName.isEmpty())
    return;
  // The file is decoded before the data set is touched, so an unreadable one raises and leaves the
  // row alone.
  QImageReader reader(fileName);
  const QImage picture = reader.read();
  if (picture.isNull())
    throw EQorException(QStringLiteral("Файлът \"%1\" не съдържа снимка: %2").arg(fileName, reader.errorString()));
  // False comes back only for a picture of the wrong size in icon mode, which the operator has
  // already been told about, so there is nothing to refresh.
  if (Picture.SavePictureToDataSet(picture))
    RefreshData();
}

void TDriftImage::btnAddPicClick()
{
  focusClient();
  TQorOpenPictureDialog dialog(this);
  dialog.setNameFilters({QStringLiteral("Снимки (*.jpg *.jpeg *.bmp *.png)"), QStringLiteral("Всички файлове (*)")});
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    AddPictureFromFile(dialog.selectedFiles().constFirst());
}

QStringList TDriftImage::SavePictureFilters()
{
  return {QStringLiteral("Всички (*.jpg *.bmp)"), QStringLiteral("JPEG картинка (*.jpg)"),
          QStringLiteral("Всички файлове (*)"), QStringLiteral("BMP картинка (*.bmp)")};
}

void TDriftImage::btnSavePicClick()
{
  focusClient();
  TQorSavePictureDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList filters = SavePictureFilters();
  dialog.setNameFilters(filters);
  // Turns the index counted from 1 into a list position: for JPEG 2 - 1 = 1, the *.jpg entry. An
  // index outside the list would give an empty string.
  dialog.selectNameFilter(filters.value(SaveFilterIndex - 1));
  dialog.setDefaultSuffix(SaveDefaultExt);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    Picture.SavePictureToFile(dialog.selectedFiles().constFirst());
}

void TDriftImage::btnDelPicClick()
{
  focusClient();
  if (Picture.DeletePicture())
    RefreshData();
}

void TDriftImage::btnChoiceIconFromResourceClick()
{
  focusClient();
  // If the choice leaves this at 0, LoadUserIcon returns a null image and the check below stops
  // before the data set is touched.
  int number = 0;
  if (!NomOneChoice("Lindorm", "OneChoiceIcon", number, QString()))
    return;
  const QImage icon = LoadUserIcon(number);
  if (!icon.isNull() && Picture.SavePictureToDataSet(icon))
    RefreshData();
}

void TDriftImage::ClientPanelExit()
{
  if (Picture.Data && Picture.Data->active())
    Picture.Data->checkBrowseMode();
}

bool TDriftImage::eventFilter(QObject* watched, QEvent* event)
{
  // FocusOut also arrives when another window, such as one of the dialogs opened here, becomes
  // active. The event is only observed and passed on, so the panel still handles it.
  if (watched == ClientPanel && event->type() == QEvent::FocusOut)
    ClientPanelExit();
  return QWidget::eventFilter(watched, event);
}
