#pragma once
// TQorChoiceEdit: what the two choice edits (TQorDBEdit bound to a field,
// TQorEdit holding a key of its own) share - the drop-down and push buttons
// shown only while the edit is not read-only, the pop-up's rectangle, the
// wheel handed to the form, the paste into the pop-up's filter, and the keys.
//
// With the list active, typing never changes the text directly: a character
// opens the choice pop-up with the text and the character in its filter;
// Backspace and Delete open it with a character removed; Delete with all
// text selected clears the value; only the caret moves, Return, Enter,
// Escape, Page Up/Down, Insert and Ctrl+S reach the edit. Alt+Down runs the
// drop-down button, Ctrl+Enter the push button (when it has a handler).

#include "corvex_global.h"

#include "ChoiceScreen.h"
#include "QorButtonEditU.h"

class TQorChoice;

class CORVEX_EXPORT TQorChoiceEdit : public TQorButtonEdit {
  Q_OBJECT
public:
  explicit TQorChoiceEdit(QWidget* parent = nullptr);

  // The buttons wanted; a button is shown only while the edit is not
  // read-only (the push button also then with ShowPushBtnAlways). The
  // getters give the effective state.
  bool ShowDropDownBtn() const { return showDropDownBtn_ && !isReadOnly(); }
  void SetShowDropDownBtn(bool on);
  bool ShowPushBtn() const { return (showPushBtn_ && !isReadOnly()) || showPushBtnAlways_; }
  void SetShowPushBtn(bool on);
  bool ShowPushBtnAlways() const { return showPushBtnAlways_; }
  void SetShowPushBtnAlways(bool on);
  void SetReadOnly(bool on);

  // The edit's rectangle for the pop-ups, screen coordinates.
  TWinRect ChoiceRect() const;

  // The edit's paste: with the list active the clipboard goes into the
  // pop-up's filter, else into the text.
  void PasteFromClipboard();

protected:
  // The list takes the typed keys (the drop-down button shown, and for a
  // bound edit its field not a date).
  virtual bool ListActive() const { return ShowDropDownBtn(); }
  virtual void ExecuteChoice(const QString& filter, int caret, int selLength) = 0;
  virtual void ClearChoice() = 0;
  virtual TQorChoice* ChoicePopup() const = 0;
  virtual bool HasPushHandler() const = 0;
  // Hands a typed character to the edit's OnKeyPressUnicode; false without one.
  virtual bool KeyPressUnicode(QChar& ch) = 0;

  void UpdateButtons() override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  bool showDropDownBtn_ = true;
  bool showPushBtn_ = false;
  bool showPushBtnAlways_ = false;
};
