/*
 * Turns the keys, paste and wheel of an edit with drop-down and push buttons into choice actions.
 * The setters store which buttons are wanted and then refresh them, as the effective state also
 * depends on read-only. While ListActive() holds, typed characters, deletions and paste go to
 * ExecuteChoice or ClearChoice of the derived class; otherwise the line edit handles them after
 * KeyPressUnicode has seen the typed character. keyPressEvent depends on its order: button
 * shortcuts and paste, then the inactive case, then the list's keys, and last the few keys let
 * through.
 */
#include "QorChoiceEditU.h"

#include "GlobalVariablesU.h"
#include "QorChoiceBaseU.h"
#include "QorChoiceU.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWheelEvent>

// In a constructor this call runs the class's own UpdateButtons, even when a derived class
// overrides it.
TQorChoiceEdit::TQorChoiceEdit(QWidget* parent) : TQorButtonEdit(parent) { UpdateButtons(); }

void TQorChoiceEdit::SetShowDropDownBtn(bool on)
{
  showDropDownBtn_ = on;
  UpdateButtons();
}

void TQorChoiceEdit::SetShowPushBtn(bool on)
{
  showPushBtn_ = on;
  UpdateButtons();
}

void TQorChoiceEdit::SetShowPushBtnAlways(bool on)
{
  showPushBtnAlways_ = on;
  UpdateButtons();
}

void TQorChoiceEdit::SetReadOnly(bool on)
{
  // The flag changes first because the button getters read isReadOnly().
  setReadOnly(on);
  UpdateButtons();
}

void TQorChoiceEdit::UpdateButtons() { SetButtonsShown(ShowDropDownBtn(), ShowPushBtn()); }

TWinRect TQorChoiceEdit::ChoiceRect() const
{
  const QPoint s = mapToGlobal(QPoint(0, 0));
  // An edit at screen position (100, 50), 120 wide and 22 high, gives {99, 49, 216, 69} in XP
  // style; without it Top is 50.
  return {s.x() - 1, s.y() - 1 + (IsXPStyle ? 0 : 1), s.x() + width() - 4, s.y() + height() - 3};
}

void TQorChoiceEdit::PasteFromClipboard()
{
  if (!ListActive()) {
    paste();
    return;
  }
  const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
  const int selLen = hasSelectedText() ? int(selectedText().size()) : 0;
  // The pop-up opens with the same text and selection, so the paste replaces there what was
  // selected here. If no pop-up is available, nothing is pasted.
  ExecuteChoice(text(), selStart, selLen);
  if (TQorChoice* popup = ChoicePopup())
    popup->ChoiceEdit()->paste();
}

void TQorChoiceEdit::contextMenuEvent(QContextMenuEvent* event)
{
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions())
    if (a->objectName() == QStringLiteral("edit-paste")) {
      // The standard action is already connected to the edit's own paste, which would change the
      // text directly, so that connection is removed first.
      disconnect(a, nullptr, this, nullptr);
      connect(a, &QAction::triggered, this, [this] { PasteFromClipboard(); });
    }
  menu->exec(event->globalPos());
  delete menu;
}

void TQorChoiceEdit::wheelEvent(QWheelEvent* event)
{
  // The wheel belongs to the form under the edit.
  if (QWidget* p = parentWidget()) {
    QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(p, &copy);
  }
  // Accepted whether or not the parent used the copy; otherwise Qt would pass the original on to
  // the parent as well.
  event->accept();
}

void TQorChoiceEdit::keyPressEvent(QKeyEvent* event)
{
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (ShowDropDownBtn() && key == Qt::Key_Down && (mods & Qt::AltModifier)) {
    DropDownClick();
    event->accept();
    return;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::ControlModifier) && ShowPushBtn() &&
      HasPushHandler()) {
    PushClick();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteFromClipboard();
    event->accept();
    return;
  }
  if (!ListActive()) {
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0) >= QChar(u' ')) {
      QChar ch = typed.at(0);
      // The handler may alter ch: a null character swallows the key, a different one is inserted
      // in its place, and an unchanged one goes on to the line edit.
      if (KeyPressUnicode(ch)) {
        event->accept();
        if (ch.isNull())
          return;
        if (ch != typed.at(0)) {
          insert(QString(ch));
          return;
        }
      }
    }
    QLineEdit::keyPressEvent(event);
    return;
  }
  // With Ctrl or Alt held the text is dropped, so a shortcut is not typed into the filter.
  // Backspace and Delete still work because they are recognised by key code.
  const QString typed = (mods & (Qt::ControlModifier | Qt::AltModifier)) ? QString() : event->text();
  if (ChoiceEditListKey(
          *this, key, typed, [this](const QString& filter, int caret) { ExecuteChoice(filter, caret, 0); },
          [this] { ClearChoice(); })) {
    if (!typed.isEmpty()) {
      QChar ch = typed.at(0);
      KeyPressUnicode(ch);
    }
    event->accept();
    return;
  }
  // With the list active, only these keys reach the edit; caret moves stay
  // with it and nothing else changes the text directly.
  const bool passes = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                      key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Insert ||
                      (key == Qt::Key_S && (mods & Qt::ControlModifier)) || key == Qt::Key_Left ||
                      key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
  if (passes)
    QLineEdit::keyPressEvent(event);
  else
    event->ignore();
}
