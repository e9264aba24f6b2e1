#pragma once
// TDriftImage: the dock pane of a nomenclature window that shows a picture
// kept in a blob field of the current element and lets the operator choose,
// save and delete it. In icon mode (bitmaps only) the picture must be a
// 16 x 16 icon, chosen from a file or from the numbered icons of the library
// (LoadUserIcon).
//
// TDriftImagePicture holds what the buttons do, without a window: the states
// of the buttons and the changes of the field. The pane only wires it.

#include "corvex_global.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

class DataSet;
class QLabel;
class QFrame;
class QToolButton;
class QorXmlNode;

enum TDriftImageType { ditJPEG, ditBMP };

// The icon of that number among the library's own 16 x 16 icons; a null
// image for a number that has none.
CORVEX_EXPORT QImage LoadUserIcon(int number);

class CORVEX_EXPORT TDriftImagePicture {
public:
  explicit TDriftImagePicture(TDriftImageType imageType) : ImageType(imageType) {}

  DataSet* Data = nullptr;
  QString FieldName;
  bool ReadOnly = false;
  TDriftImageType ImageType;
  bool Icon16x16 = false;

  struct Buttons {
    bool add = false, save = false, del = false;
  };
  // Choosing needs an open data set and a writable pane; deleting also a
  // stored picture; saving to a file only an open data set and a picture.
  Buttons ButtonStates() const;
  // The stored bytes (empty when the data set is closed or the field empty).
  QByteArray StoredBytes() const;
  // In icon mode a picture that is not 16 x 16 is refused with a warning
  // (false, nothing changes); otherwise the row goes into edit and the
  // picture is stored by ImageType (a null picture clears the field). The
  // row is not posted.
  bool SavePictureToDataSet(const QImage& picture);
  void SaveJPEGPictureToDataSet(const QImage& picture);
  void SaveBMPPictureToDataSet(const QImage& picture);
  // Asks first; on Yes the row goes into edit and the field is cleared.
  bool DeletePicture();
  // Writes the stored bytes to the file as they are (raises on a failed write).
  void SavePictureToFile(const QString& fileName) const;
  // Icon mode is for bitmaps only: a JPEG picture stays without it.
  void SetIcon16x16(bool value);
};

class CORVEX_EXPORT TDriftImage : public QWidget {
  Q_OBJECT
public:
  TDriftImage(QWidget* owner, TDriftImageType imageType);

  TDriftImagePicture Picture;
  // The save dialog's filters; SaveFilterIndex counts from 1 among them.
  static QStringList SavePictureFilters();
  // The save dialog's filter index and default extension by image type.
  int SaveFilterIndex = 2;
  QString SaveDefaultExt;

  void RefreshData();
  void SetIcon16x16(bool value);
  void DefaultVisualSettings();
  void LoadVisualSettings(const QorXmlNode* node);
  void PrepareVisualSettings(QorXmlNode* node) const;

  // The commands; the file ones take the chosen file (an empty name: the
  // dialog was cancelled).
  void AddPictureFromFile(const QString& fileName);
  void btnAddPicClick();
  void btnSavePicClick();
  void btnDelPicClick();
  void btnChoiceIconFromResourceClick();
  void ClientPanelExit();

  QFrame *LeftPanel, *ClientPanel;
  QToolButton *btnAddPic, *btnSavePic, *btnDelPic, *btnChoiceIconFromResource;
  QLabel* Image1;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void focusClient();
};
