#pragma once
// Owner-drawn push buttons of the legacy library.
//
// TdxfColorButton: an elliptical button painted as a shaded ball in Color,
// with a glyph and a caption of several lines. TdxfPictureButton: a button
// shaped like its glyph with an edge effect in one of four styles.
// Both work as grouped toggle buttons (GroupIndex, Down, AllowAllUp) like
// speed buttons: a latched button of a group releases the others of the same
// group among its parent's children.
//
// Each button has its own Visible flag: when off the button keeps its place,
// draws nothing and takes no clicks.

#include "dxfButtonImages.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace Legacy {

// Grouped toggling and the pressed look, shared by both buttons.
class TdxfButtonBase : public QWidget {
  Q_OBJECT
public:
  explicit TdxfButtonBase(QWidget* parent = nullptr);

  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value) { allowAllUp_ = value; }
  bool OwnVisible() const { return ownVisible_; }
  void SetOwnVisible(bool value);
  // Whether the button currently looks pressed.
  bool LooksPressed() const { return pressedLook_; }
  // Fires OnClick (clicked) only while enabled.
  void Click();

signals:
  void clicked();
  void doubleClicked();
  void mousePressed(QMouseEvent* event);
  void mouseMoved(QMouseEvent* event);
  void mouseReleased(QMouseEvent* event);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool mouseInside() const { return mouseInside_; }
  // Called when the own Visible flag changes: rebuild the region.
  virtual void updateShape() = 0;

private:
  void setPressedLook(bool value);
  void releaseOthersOfGroup();

  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool ownVisible_ = true;
  bool pressedLook_ = false;
  bool mouseHeld_ = false;
  bool mouseInside_ = false;
};

class TdxfColorButton : public TdxfButtonBase {
  Q_OBJECT
public:
  explicit TdxfColorButton(QWidget* parent = nullptr);

  QColor Color() const { return color_; }
  void SetColor(const QColor& value);
  QStringList Caption() const { return caption_; }
  void SetCaption(const QStringList& value);
  QFont Font() const { return font(); }
  void SetFont(const QFont& value);
  QPixmap Glyph() const { return glyph_; }
  void SetGlyph(const QPixmap& value);
  TdxfButtonLayout Layout() const { return layout_; }
  void SetLayout(TdxfButtonLayout value);

  const QImage& NormalFace() const { return normalFace_; }
  const QImage& PressedFace() const { return pressedFace_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateShape() override;

private:
  void rebuildFaces();

  QColor color_ = Qt::white;
  QStringList caption_;
  QPixmap glyph_;
  TdxfButtonLayout layout_ = dxfGlyphLeft;
  QImage normalFace_;
  QImage pressedFace_;
};

class TdxfPictureButton : public TdxfButtonBase {
  Q_OBJECT
public:
  explicit TdxfPictureButton(QWidget* parent = nullptr);

  QImage Glyph() const { return glyph_; }
  // A non-empty glyph sizes the button to the glyph plus 2 pixels each way.
  void SetGlyph(const QImage& value);
  TdxfButtonStyle Style() const { return style_; }
  void SetStyle(TdxfButtonStyle value);
  TdxfDither Dither() const { return dither_; }
  void SetDither(const TdxfDither& value);

  const dxfImages::PictureImages& Images() const { return images_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void updateShape() override;

private:
  void rebuildImages();

  QImage glyph_;
  TdxfButtonStyle style_ = dxfHighlight;
  TdxfDither dither_;
  dxfImages::PictureImages images_;
};

} // namespace Legacy
