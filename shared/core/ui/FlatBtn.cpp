/*
 * Wraps a QToolButton in a raised frame and makes the pair act as one control. Caption, glyph,
 * enabled and down state live in the inner button, while the frame holds the group rules. Mouse
 * events on the inner button pass through eventFilter, which re-emits them as the frame's signals;
 * real clicks and Click() meet in ButtonClick, which settles the toggle state before clicked goes
 * out.
 */
#include "FlatBtn.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

TFlatBtn::TFlatBtn(QWidget* parent, Build build) : QFrame(parent), build_(build)
{
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setMidLineWidth(1);
  setFocusPolicy(Qt::ClickFocus);
  if (build_ == Current) {
    setAutoFillBackground(true);
  }
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("InnerButton"));
  button_->setAutoRaise(true);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button_->move(2, 2);
  button_->installEventFilter(this);
  connect(button_, &QToolButton::clicked, this, &TFlatBtn::ButtonClick);
  resize(75, 25);
  // Qt holds back the resize event of a widget not yet shown, so the inner button is sized here:
  // 75 x 25 gives it 71 x 21.
  SetSize();
}

QString TFlatBtn::GetCaption() const { return button_->text(); }
void TFlatBtn::SetCaption(const QString& caption) { button_->setText(caption); }
QIcon TFlatBtn::GetGlyph() const { return button_->icon(); }
void TFlatBtn::SetGlyph(const QIcon& glyph) { button_->setIcon(glyph); }

void TFlatBtn::SetLayout(ButtonLayout layout)
{
  if (layout == layout_) {
    return;
  }
  layout_ = layout;
  button_->setToolButtonStyle(layout == blGlyphTop || layout == blGlyphBottom ? Qt::ToolButtonTextUnderIcon
                                                                              : Qt::ToolButtonTextBesideIcon);
  // The text-beside-icon style puts the icon on the leading side, so right-to-left direction moves
  // it to the right of the text.
  button_->setLayoutDirection(layout == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
  ++layoutChanges_;
}

void TFlatBtn::SetMargin(int margin)
{
  if (margin < -1 || margin == margin_) {
    return;
  }
  margin_ = margin;
  ++layoutChanges_;
  update();
}

bool TFlatBtn::GetDown() const { return button_->isCheckable() && button_->isChecked(); }

void TFlatBtn::SetDown(bool down)
{
  if (groupIndex_ == 0 || down == GetDown()) {
    return;
  }
  // setChecked does not emit the button's clicked signal, so ButtonClick does not run and the rest
  // of the group must be put up here.
  button_->setChecked(down);
  if (down) {
    applyToggle();
  }
}

void TFlatBtn::SetGroupIndex(int index)
{
  // With groupIndex_ left at 0, the toggle branches of SetDown, Click and ButtonClick stay off.
  if (build_ == Older) {
    return;
  }
  groupIndex_ = index;
  button_->setCheckable(index != 0);
}

void TFlatBtn::SetAllowAllUp(bool allow)
{
  if (build_ == Older) {
    return;
  }
  allowAllUp_ = allow;
}

bool TFlatBtn::GetEnabled() const { return button_->isEnabled(); }
void TFlatBtn::SetEnabled(bool enabled) { button_->setEnabled(enabled); }
QAction* TFlatBtn::GetAction() const { return button_->defaultAction(); }
// The default action also sets the inner button's text, icon and enabled state, replacing what the
// setters here gave it.
void TFlatBtn::SetAction(QAction* action) { button_->setDefaultAction(action); }

void TFlatBtn::SetPopupMenu(QMenu* menu)
{
  popupMenu_ = menu;
  button_->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
  // Drops the earlier connection first; otherwise a second call would open the menu twice for one
  // request. The menu is not owned and must outlive its use here.
  disconnect(button_, &QWidget::customContextMenuRequested, nullptr, nullptr);
  if (menu) {
    connect(button_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popupMenu_->popup(button_->mapToGlobal(pos)); });
  }
}

// Other flat buttons of the same parent and group go up when this one goes down.
void TFlatBtn::applyToggle()
{
  if (!parentWidget()) {
    return;
  }
  const auto siblings = parentWidget()->findChildren<TFlatBtn*>(QString(), Qt::FindDirectChildrenOnly);
  for (TFlatBtn* other : siblings) {
    if (other != this && other->groupIndex_ == groupIndex_ && other->GetDown()) {
      other->button_->setChecked(false);
    }
  }
}

void TFlatBtn::Click()
{
  if (GetEnabled()) {
    if (groupIndex_ != 0) {
      // The inner button toggles by itself on a real click; a code click does it here.
      button_->setChecked(!button_->isChecked());
    }
    ButtonClick();
  }
}

void TFlatBtn::ButtonClick()
{
  if (groupIndex_ != 0) {
    // The inner button has already toggled by now, so its state is the reverse of the one before
    // the click. Clicking a down button arrives unchecked: wasDown is true, and without
    // allowAllUp_ it is checked again, so the group keeps one down. An up button arrives checked
    // and puts the others up.
    const bool wasDown = !button_->isChecked();
    if (wasDown && !allowAllUp_) {
      button_->setChecked(true);
    } else if (!wasDown) {
      applyToggle();
    }
  }
  // The inner button takes no focus, so the frame asks for it, before the clicked handlers run.
  // They run even when the toggle was undone above.
  setFocus(Qt::MouseFocusReason);
  emit clicked(this);
}

void TFlatBtn::ButtonDblClick() { emit doubleClicked(this); }

void TFlatBtn::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  SetSize();
}

void TFlatBtn::SetSize() { button_->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - 4)); }

bool TFlatBtn::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == button_) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      emit mouseDown(this, e->button(), e->modifiers(), e->position().toPoint());
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      emit mouseMove(this, e->modifiers(), e->position().toPoint());
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      emit mouseUp(this, e->button(), e->modifiers(), e->position().toPoint());
      break;
    }
    case QEvent::MouseButtonDblClick: ButtonDblClick(); break;
    default: break;
    }
  }
  // The base result lets the inner button still handle the event, so mouseUp goes out before
  // clicked. Positions are the inner button's own, 2 pixels less each way than the frame's.
  return QFrame::eventFilter(watched, event);
}
