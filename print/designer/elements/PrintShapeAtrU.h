#pragma once
// TPrintShapeAtr "Форма": the dialog of a Shape element (a line, a
// rectangle, a rounded rectangle or an ellipse with a pen and, for the
// closed kinds, a brush). Its values live in its controls and in the pen
// and brush of its preview Shape1; LoadFromXML and SaveToXML go through a
// TShapeElement.

#include "ElementDialog.h"
#include "LayoutElements.h"

#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The preview "Пример": draws the shape kind with the pen and brush.
class LUMENO_EXPORT TShapePreview : public QWidget {
  Q_OBJECT
public:
  explicit TShapePreview(QWidget* parent = nullptr);
  TShapeStyle Style = TShapeStyle::Line;
  TColor PenColor = clBlack;
  int PenWidth = 1;
  int PenStyle = 0;
  int PenMode = 4;
  TColor BrushColor = clWhite;
  int BrushStyle = 0;
  // A line is as high as the pen is wide, the closed kinds 60 pixels.
  int PreviewHeight() const;
  // The pen and brush the preview draws with.
  QPen Pen() const;
  QBrush Brush() const;
  // The drawing mode of a pen-mode index (the preview's approximation of
  // the raster operation).
  static QPainter::CompositionMode CompositionOfPenMode(int mode);
  void Refresh();

protected:
  void paintEvent(QPaintEvent* event) override;
};

class LUMENO_EXPORT TPrintShapeAtr : public TElementDialog {
  Q_OBJECT
public:
  explicit TPrintShapeAtr(TDesignerContext& designer);

  QLineEdit *TntEdit1, *EditCopies, *S_X, *E_X, *S_Y, *E_Y, *R_X, *R_Y, *Edit4;
  QComboBox *ComboBox2, *ComboBox1, *ComboBox3, *ComboBox4;
  QGroupBox *RadioGroup1, *gbBrush;
  QButtonGroup* ShapeKinds;
  QRadioButton *rbBottom, *rbHeight;
  QLabel *lblRoundX, *lblRoundY, *lblBrushStyle;
  QToolButton *SpeedButton1, *SpeedButton2;
  QPushButton *BitBtn3, *BitBtn4, *btnAdd, *btnCancel;
  TShapePreview* Shape1;

  QStringList PositionNames;
  QString ElementXML;

  // A root other than Shape changes nothing but the kind refresh.
  void LoadFromXML(const QString& text);
  QString SaveToXML();

  TShapeElement State() const;
  void SetState(const TShapeElement& state);

  // The colour dialog (replaceable in tests): false when cancelled.
  std::function<bool(QWidget* parent, TColor& color)> AskColor;
  void ChoosePenColor();
  void ChooseBrushColor();
  void ChooseTop();
  void ChooseBottom();
  // Rounding and background by the shape kind; the preview follows.
  void RefreshKind();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
