/*
 * Runs the mouse and toggle behaviour of the buttons and paints them from prepared images. Mouse
 * events change the held, inside and latched flags in the base class, which derives one pressed
 * look from them and repaints when that look changes. The subclasses build their images and window
 * mask in the setters, so paintEvent only picks an image and, for the colour button, lays out
 * glyph and caption. A new property that affects the picture therefore has to rebuild the images
 * before calling update().
 */
#include "dxfButtons.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace Legacy {

// ---- TdxfButtonBase ----

TdxfButtonBase::TdxfButtonBase(QWidget* parent) : QWidget(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent); // the background is never erased
  // Without tracking, moves would arrive only while a mouse button is held.
  setMouseTracking(true);
}

void TdxfButtonBase::SetGroupIndex(int value)
{
  groupIndex_ = value;
  // Group 0 means no toggling, so leaving a group also drops the latch.
  if (groupIndex_ == 0 && down_) {
    down_ = false;
    setPressedLook(false);
  }
}

void TdxfButtonBase::SetDown(bool value)
{
  // An ungrouped button cannot latch. Setting the latch from code ignores AllowAllUp and emits no
  // signal.
  if (groupIndex_ == 0) {
    value = false;
  }
  if (value == down_) {
    return;
  }
  down_ = value;
  // A button still held by the mouse keeps its pressed look when the latch is released.
  setPressedLook(down_ || mouseHeld_);
  if (down_) {
    releaseOthersOfGroup();
  }
}

void TdxfButtonBase::SetOwnVisible(bool value)
{
  if (ownVisible_ == value) {
    return;
  }
  ownVisible_ = value;
  // Mouse events now pass through to what lies beneath. The flag is stored first because
  // updateShape() reads it.
  setAttribute(Qt::WA_TransparentForMouseEvents, !value);
  updateShape();
  update();
}

void TdxfButtonBase::Click()
{
  if (isEnabled()) {
    emit clicked();
  }
}

void TdxfButtonBase::setPressedLook(bool value)
{
  if (pressedLook_ != value) {
    pressedLook_ = value;
    update();
  }
}

void TdxfButtonBase::releaseOthersOfGroup()
{
  if (!parentWidget()) {
    return;
  }
  // Only direct children of the same parent form a group; the same index under another parent is
  // independent. The others are released without a signal.
  const auto siblings = parentWidget()->findChildren<TdxfButtonBase*>(Qt::FindDirectChildrenOnly);
  for (TdxfButtonBase* other : siblings) {
    if (other != this && other->groupIndex_ == groupIndex_ && other->down_) {
      other->down_ = false;
      other->setPressedLook(other->mouseHeld_);
    }
  }
}

void TdxfButtonBase::mousePressEvent(QMouseEvent* event)
{
  // A latched button does not set mouseHeld_, which is how the release handler recognises a click
  // on a button that was already down.
  if (event->button() == Qt::LeftButton && isEnabled() && !down_) {
    mouseHeld_ = true;
    setPressedLook(true);
  }
  emit mousePressed(event);
}

void TdxfButtonBase::mouseDoubleClickEvent(QMouseEvent* event)
{
  // Qt delivers the second press of a double click as this event, so it has to act as a press or
  // the following release would find no held state.
  mousePressEvent(event);
  emit doubleClicked();
}

void TdxfButtonBase::mouseMoveEvent(QMouseEvent* event)
{
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != mouseInside_) {
    mouseInside_ = inside;
    // While the mouse is held, dragging outside lifts the button and dragging back presses it
    // again; a latched button stays pressed either way.
    setPressedLook(inside ? (down_ || mouseHeld_) : (groupIndex_ != 0 && down_));
  }
  emit mouseMoved(event);
}

void TdxfButtonBase::mouseReleaseEvent(QMouseEvent* event)
{
  const bool inside = rect().contains(event->position().toPoint());
  // Saved before clearing, since the unlatch test below needs it.
  const bool wasHeld = mouseHeld_;
  mouseHeld_ = false;
  if (event->button() == Qt::LeftButton) {
    // With AllowAllUp in a group, the first click is held and latches on release; the second finds
    // the button down and not held, and unlatches. Without AllowAllUp the second click leaves it
    // down, so only a sibling's click can release it by mouse.
    if (groupIndex_ != 0 && inside && isEnabled() && !down_) {
      down_ = true;
      releaseOthersOfGroup();
    } else if (down_ && inside && allowAllUp_ && !wasHeld) {
      down_ = false;
    }
    // The latch and the look are settled before Click(), so a slot on clicked already reads the
    // new Down(). A release outside changes no latch and emits no clicked.
    setPressedLook(down_);
    if (inside) {
      Click();
    }
  }
  emit mouseReleased(event);
}

void TdxfButtonBase::enterEvent(QEnterEvent* event)
{
  mouseInside_ = true;
  setPressedLook(down_ || mouseHeld_);
  QWidget::enterEvent(event);
}

void TdxfButtonBase::leaveEvent(QEvent* event)
{
  mouseInside_ = false;
  setPressedLook(groupIndex_ != 0 && down_);
  QWidget::leaveEvent(event);
}

void TdxfButtonBase::changeEvent(QEvent* event)
{
  // The caption's colours depend on the enabled state.
  if (event->type() == QEvent::EnabledChange) {
    update();
  }
  QWidget::changeEvent(event);
}

// ---- TdxfColorButton ----

TdxfColorButton::TdxfColorButton(QWidget* parent) : TdxfButtonBase(parent)
{
  resize(100, 40);
  // Qt holds back the resize event of a hidden widget until it is shown, so the faces and mask are
  // built here for the initial size.
  rebuildFaces();
  updateShape();
}

void TdxfColorButton::SetColor(const QColor& value)
{
  color_ = value;
  rebuildFaces();
  update();
}

void TdxfColorButton::SetCaption(const QStringList& value)
{
  caption_ = value;
  update();
}

void TdxfColorButton::SetFont(const QFont& value)
{
  setFont(value);
  update();
}

void TdxfColorButton::SetGlyph(const QPixmap& value)
{
  glyph_ = value;
  update();
}

void TdxfColorButton::SetLayout(TdxfButtonLayout value)
{
  layout_ = value;
  update();
}

void TdxfColorButton::rebuildFaces()
{
  normalFace_ = dxfImages::ColorButtonFace(size(), color_, false);
  pressedFace_ = dxfImages::ColorButtonFace(size(), color_, true);
}

void TdxfColorButton::updateShape()
{
  const QRegion region = dxfImages::ColorButtonRegion(size(), OwnVisible());
  // With the own Visible flag off the region is empty and the earlier mask stays; paintEvent is
  // what stops the drawing.
  if (!region.isEmpty()) {
    setMask(region);
  }
}

void TdxfColorButton::resizeEvent(QResizeEvent* event)
{
  TdxfButtonBase::resizeEvent(event);
  rebuildFaces();
  updateShape();
}

void TdxfColorButton::paintEvent(QPaintEvent*)
{
  if (!OwnVisible()) {
    return;
  }
  QPainter p(this);
  p.drawImage(0, 0, LooksPressed() ? pressedFace_ : normalFace_);
  p.setFont(font());
  const QFontMetrics fm(font());
  const int lineH = fm.height();
  int textW = 0;
  for (const QString& line : caption_) {
    textW = std::max(textW, fm.horizontalAdvance(line));
  }
  const int textH = lineH * int(caption_.size());
  const int gw = glyph_.isNull() ? 0 : glyph_.width();
  const int gh = glyph_.isNull() ? 0 : glyph_.height();
  // The gap exists only between two things, so a glyph or caption alone is centred exactly.
  const int gap = (gw > 0 && textW > 0) ? 4 : 0;
  const int shift = LooksPressed() ? 1 : 0;
  QPoint glyphAt;
  QPoint textAt;
  Qt::Alignment align = Qt::AlignLeft;
  switch (layout_) {
  case dxfGlyphLeft:
  case dxfGlyphRight: {
    // Glyph, gap and text are centred as one block. In a width of 100 with a glyph of 16 and text
    // of 40, total is 60 and x0 is 20: on the left the glyph is at 20 and the text at 40, on the
    // right the text is at 20 and the glyph at 64.
    const int total = gw + gap + textW;
    const int x0 = (width() - total) / 2;
    const bool left = layout_ == dxfGlyphLeft;
    glyphAt = QPoint(left ? x0 : x0 + textW + gap, (height() - gh) / 2);
    textAt = QPoint(left ? x0 + gw + gap : x0, (height() - textH) / 2);
    align = left ? Qt::AlignLeft : Qt::AlignRight;
    break;
  }
  case dxfGlyphTop:
  case dxfGlyphBottom: {
    const int total = gh + gap + textH;
    const int y0 = (height() - total) / 2;
    const bool top = layout_ == dxfGlyphTop;
    glyphAt = QPoint((width() - gw) / 2, top ? y0 : y0 + textH + gap);
    textAt = QPoint((width() - textW) / 2, top ? y0 + gh + gap : y0);
    align = Qt::AlignHCenter;
    break;
  }
  }
  glyphAt += QPoint(shift, shift);
  textAt += QPoint(shift, shift);
  if (!glyph_.isNull()) {
    p.drawPixmap(glyphAt, glyph_);
  }
  auto drawLines = [&](const QPoint& at, const QColor& c) {
    p.setPen(c);
    for (int i = 0; i < caption_.size(); ++i) {
      // The rectangle is as wide as the longest line, so shorter lines align within the block, not
      // within the button.
      p.drawText(QRect(at.x(), at.y() + i * lineH, textW, lineH), int(align | Qt::AlignVCenter), caption_[i]);
    }
  };
  if (isEnabled()) {
    drawLines(textAt, palette().color(QPalette::ButtonText));
  } else {
    // The light copy goes one pixel down-right and first; the dark text over it gives the engraved
    // look of a disabled caption.
    drawLines(textAt + QPoint(1, 1), palette().color(QPalette::Light));
    drawLines(textAt, palette().color(QPalette::Dark));
  }
}

// ---- TdxfPictureButton ----

TdxfPictureButton::TdxfPictureButton(QWidget* parent) : TdxfButtonBase(parent) { resize(40, 40); }

void TdxfPictureButton::SetGlyph(const QImage& value)
{
  glyph_ = value;
  if (!glyph_.isNull()) {
    resize(glyph_.width() + 2, glyph_.height() + 2);
  }
  updateShape();
  rebuildImages();
  update();
}

void TdxfPictureButton::SetStyle(TdxfButtonStyle value)
{
  style_ = value;
  rebuildImages();
  update();
}

void TdxfPictureButton::SetDither(const TdxfDither& value)
{
  dither_ = value;
  rebuildImages();
  update();
}

void TdxfPictureButton::rebuildImages()
{
  // The colour is read at rebuild time and becomes part of the images.
  const QColor color = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                      : palette().color(QPalette::Window);
  images_ = dxfImages::PictureButtonImages(glyph_, style_, dither_, color);
}

void TdxfPictureButton::updateShape()
{
  const QRegion region = OwnVisible() ? dxfImages::PictureButtonRegion(glyph_) : QRegion();
  // A null glyph or a hidden button gives an empty region, and the mask is removed so that no old
  // glyph shape remains.
  if (!region.isEmpty()) {
    setMask(region);
  } else {
    clearMask();
  }
}

void TdxfPictureButton::paintEvent(QPaintEvent*)
{
  if (!OwnVisible() || glyph_.isNull()) {
    return;
  }
  QPainter p(this);
  const QImage* img = &images_.normal;
  // Pressed wins over hover, and the hover image is filled only for dxfFlat.
  if (LooksPressed()) {
    img = &images_.pressed;
  } else if (style_ == dxfFlat && mouseInside()) {
    img = &images_.hover;
  }
  p.drawImage(0, 0, *img);
}

} // namespace Legacy
