#pragma once
// TPrintImageAtr "Картинка": the dialog of an Image element (a picture
// from a file, a blob field of the master data or a stored file, placed by
// millimetres and position expressions). It keeps the element's values in
// a TImageElement: LoadFromXML sets the controls from an element text,
// SaveToXML writes them back and gives the text (also in ElementXML).

#include "ElementDialog.h"
#include "LayoutElements.h"

#include <QStringList>

#include <functional>

class DataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class LUMENO_EXPORT TPrintImageAtr : public TElementDialog {
  Q_OBJECT
public:
  explicit TPrintImageAtr(TDesignerContext& designer);

  // The filter of the picture dialog, in the file dialog's form.
  static QStringList PictureFilters();

  QLineEdit *TntEdit1, *EditCopies, *S_X_Left, *S_X_Right, *S_Y_Top, *S_Y_Bottom;
  QLineEdit *eFileName, *Edit1, *Edit2, *eNomFile;
  QComboBox *ComboBox2, *cbHor, *cbVert;
  QLabel *lblHor, *lblVert, *lblFieldType;
  QRadioButton *rbBottom, *rbHeight, *RadioButton1, *RadioButton2, *RadioButton3, *rbStretch, *rbStretchProp;
  QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6;
  QPushButton *btnAdd, *btnCancel;

  // The element's values (the controls are written into it by SaveToXML).
  TImageElement Element;
  // The names the position buttons offer ("Текуща позиция" first), read
  // from the designer's description text when the dialog is made.
  QStringList PositionNames;
  // The data set the field buttons list; none at first.
  DataSet* FieldDataSet = nullptr;
  QString ElementXML;

  // Raises for a text that is not XML; a root of another name leaves the
  // controls as they were.
  void LoadFromXML(const QString& text);
  QString SaveToXML();

  // The picture dialog (replaceable in tests): an empty name cancels.
  std::function<QString(QWidget* parent, const QString& current)> AskPictureFile;

  void ChoosePicture();
  // The position buttons: a confirmed expression replaces the edit's text.
  void ChooseTop();
  void ChooseBottom();
  // The field buttons: the blob and graphic fields (the type button: every
  // field) of FieldDataSet, by display label.
  void ChooseField();
  void ChooseFieldType();
  // The stored-file button (the outside files module): a choice keeps the
  // ID as the edit's tag and shows the file's name.
  void ChooseNomFile();
  // The alignments count only for "Разпъната пропорционално".
  void RefreshAlignment();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void setNomFile(int id);
  int nomFileID_ = 0;
};
