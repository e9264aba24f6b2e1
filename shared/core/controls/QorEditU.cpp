/*
 * Picks a key from a pop-up list and keeps it in KeyValue while the edit shows the matching
 * display text. A data source is optional: MakeChoice and Clear then also write the key to the
 * field or empty it, but nothing flows back from the field to the edit. SetKeyAndDisplayValue goes
 * the other way, from a known key to its text, by a search in the choice data set. The
 * PanelEditUEChOb hooks run last, after the choice object's own events.
 */
#include "QorEditU.h"

#include "DataSet.h"
#include "DataSource.h"
#include "GlobalVariablesU.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWheelEvent>

// ---------------------------------------------------------------------------
// TQorEditChoiceObj

TQorEditChoiceObj::TQorEditChoiceObj(TQorEdit* edit) : edit_(edit) {}

void TQorEditChoiceObj::prepareChoiceDataSet(bool editAsSender)
{
  // Exactly one of the two pointers is set, which tells the fill handler who asks: the choice
  // object for the pop-up, the edit for SetKeyAndDisplayValue.
  TQorEditChoiceObj* sender = editAsSender ? nullptr : this;
  TQorEdit* edit = editAsSender ? edit_ : nullptr;
  fillChoiceDataSet(ForFillChDataSet ? std::function<void()>([this, sender, edit] { ForFillChDataSet(sender, edit); })
                                     : std::function<void()>(),
                    ForFillInactiveChDataSet ? std::function<void(bool&)>([this, sender, edit](bool& stay) {
                      ForFillInactiveChDataSet(sender, edit, stay);
                    })
                                             : std::function<void(bool&)>());
}

int TQorEditChoiceObj::popupButtonsWidth() const
{
  const int b = edit_->ButtonWidth();
  // Buttons 20 wide give 42 when both are shown and 22 otherwise.
  return edit_->ShowDropDownBtn() && edit_->ShowPushBtn() ? 2 * b + 2 : b + 2;
}

void TQorEditChoiceObj::Execute() { ExecuteWithFilter(QString(), 0); }

void TQorEditChoiceObj::ExecuteWithFilter(const QString& text, int caret, int selLength)
{
  openPopup(
      edit_->ChoiceRect(), popupButtonsWidth(), [this] { prepareChoiceDataSet(false); },
      [this] {
        // The current row is searched by KeyValue, not by the bound field, so it works without a
        // data source too.
        if (OnManualLocate)
          OnManualLocate(*this);
        else
          locateKey(edit_->KeyValue);
      },
      text, caret, selLength, [this](TReturnProcFlag f) { Return(f); });
}

void TQorEditChoiceObj::Return(TReturnProcFlag flag)
{
  closePopup(
      flag, [this] { edit_->setFocus(); },
      [this](const QString& filterText, TReturnProcFlag f) { MakeChoice(filterText, f); });
}

void TQorEditChoiceObj::MakeChoice(const QString& filterText, TReturnProcFlag flag)
{
  QVariant key, display;
  currentChoiceValues(key, display);
  // Needs both a real key and rpfChoice; otherwise OnNoRecords may supply the values and allow the
  // update by setting doUpdate.
  bool doUpdate = !key.isNull() && key.isValid() && flag == rpfChoice;
  if (!doUpdate && OnNoRecords) {
    if (ChoiceDataSet && ChoiceDataSet->active())
      ChoiceDataSet->setFiltered(false);
    OnNoRecords(filterText, key, display, doUpdate);
  }
  if (!doUpdate)
    return;
  if (BeforeChoice)
    BeforeChoice(*this);
  // OnManualUpdate replaces the whole default write, so KeyValue, the text and the data field are
  // all left to the handler. The events after it still run.
  if (OnManualUpdate) {
    OnManualUpdate(*this, key, display);
  } else {
    edit_->KeyValue = key;
    edit_->setText(display.isNull() ? QString() : display.toString());
    DataSet* ds = edit_->GetDataSet();
    // The field receives the key, not the display text. An empty DataField means the choice lives
    // in the edit alone.
    if (ds && !edit_->DataField().isEmpty()) {
      if (ds->state() == DataSetState::Browse)
        ds->edit();
      ds->fieldByName(edit_->DataField())->setValue(key);
    }
  }
  edit_->end(false);
  if (AfterChoice)
    AfterChoice(*this);
  if (edit_->PanelEditUEChObAfterChoice)
    edit_->PanelEditUEChObAfterChoice(*edit_);
}

void TQorEditChoiceObj::Clear()
{
  if (BeforeClear)
    BeforeClear(*this);
  // Same split as in MakeChoice: a manual handler takes over the clearing of the key, the text and
  // the field together.
  if (OnManualClear) {
    OnManualClear(*this);
  } else {
    edit_->KeyValue = QVariant();
    edit_->clear();
    DataSet* ds = edit_->GetDataSet();
    if (ds && !edit_->DataField().isEmpty()) {
      if (ds->state() == DataSetState::Browse)
        ds->edit();
      ds->fieldByName(edit_->DataField())->clear();
    }
  }
  if (AfterClear)
    AfterClear(*this);
  if (edit_->PanelEditUEChObAfterClear)
    edit_->PanelEditUEChObAfterClear(*edit_);
}

// ---------------------------------------------------------------------------
// TQorEdit

TQorEdit::TQorEdit(QWidget* parent) : TQorButtonEdit(parent), choice_(std::make_unique<TQorEditChoiceObj>(this))
{
  // The override is not reachable from the base constructor, so the buttons get their first state
  // here.
  UpdateButtons();
}

TQorEdit::~TQorEdit() = default;

void TQorEdit::SetDataSource(DataSource* source, const QString& dataField)
{
  // Only remembers the binding: KeyValue and the text stay as they are until a choice, Clear or
  // SetKeyAndDisplayValue changes them.
  source_ = source;
  dataField_ = dataField;
}

DataSet* TQorEdit::GetDataSet() const { return source_ ? source_->dataSet() : nullptr; }

void TQorEdit::SetShowDropDownBtn(bool on)
{
  showDropDownBtn_ = on;
  UpdateButtons();
}

void TQorEdit::SetShowPushBtn(bool on)
{
  showPushBtn_ = on;
  UpdateButtons();
}

void TQorEdit::SetShowPushBtnAlways(bool on)
{
  showPushBtnAlways_ = on;
  UpdateButtons();
}

void TQorEdit::SetReadOnly(bool on)
{
  setReadOnly(on);
  UpdateButtons();
}

void TQorEdit::UpdateButtons() { SetButtonsShown(ShowDropDownBtn(), ShowPushBtn()); }

TWinRect TQorEdit::ChoiceRect() const
{
  const QPoint s = mapToGlobal(QPoint(0, 0));
  return {s.x() - 1, s.y() - 1 + (IsXPStyle ? 0 : 1), s.x() + width() - 4, s.y() + height() - 3};
}

QString TQorEdit::ChoiceSettingsXml() const { return choice_->Settings()->toString(); }

void TQorEdit::SetChoiceSettingsXml(const QString& xml) { choice_->SetSettingsXml(xml); }

void TQorEdit::SetKeyAndDisplayValue(const QVariant& value)
{
  TQorEditChoiceObj& c = *choice_;
  if (!c.ChoiceDataSet)
    return;
  c.prepareChoiceDataSet(true);
  // Closes the choice data set on each way out, the early return and exceptions included. It runs
  // at the very end, so display is read and the AfterChoice handlers run before the data set is
  // closed.
  struct Finally {
    TQorEditChoiceObj& c;
    ~Finally() { c.closeUnlessStayActive(); }
  } finally{c};
  bool found = false;
  // A null or invalid value is not searched for; it ends in the branch that empties the edit.
  if (c.ChoiceDataSet->active() && !value.isNull() && value.isValid())
    found = c.ChoiceDataSet->locate(c.ChoiceKeyField, value);
  // An unknown key empties the edit without raising any clear or choice event. The bound field is
  // not written, whether the key is found or not.
  if (!found) {
    KeyValue = QVariant();
    clear();
    return;
  }
  KeyValue = value;
  // Without the display field the key is still kept, with an empty text.
  Field* display = c.ChoiceDataSet->findField(c.ChoiceDisplayField);
  setText(display ? display->asString() : QString());
  if (c.AfterChoice)
    c.AfterChoice(c);
  if (PanelEditUEChObAfterChoice)
    PanelEditUEChObAfterChoice(*this);
}

void TQorEdit::PushAction()
{
  if (!OnPushBtnClick)
    return;
  OnPushBtnClick(*this);
  end(false);
  // In manual mode the push handler stands for the choice, so the panel is notified as after a
  // pick from the list.
  if (PanelEditManualMode && PanelEditUEChObAfterChoice)
    PanelEditUEChObAfterChoice(*this);
}

void TQorEdit::PasteFromClipboard()
{
  if (!ShowDropDownBtn()) {
    paste();
    return;
  }
  // A caret without a selection is passed with length 0, so the clipboard text goes in at that
  // point of the filter.
  const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
  const int selLen = hasSelectedText() ? int(selectedText().size()) : 0;
  choice_->ExecuteWithFilter(text(), selStart, selLen);
  if (TQorChoice* popup = choice_->OpenPopup())
    popup->ChoiceEdit()->paste();
}

void TQorEdit::contextMenuEvent(QContextMenuEvent* event)
{
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions())
    if (a->objectName() == QStringLiteral("edit-paste")) {
      // Only the connections from this action to the edit are removed; the other menu entries keep
      // their standard behaviour.
      disconnect(a, nullptr, this, nullptr);
      connect(a, &QAction::triggered, this, [this] { PasteFromClipboard(); });
    }
  menu->exec(event->globalPos());
  delete menu;
}

void TQorEdit::wheelEvent(QWheelEvent* event)
{
  if (QWidget* p = parentWidget()) {
    QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(p, &copy);
  }
  // The parent already has its copy, so the original must not travel on to it.
  event->accept();
}

void TQorEdit::keyPressEvent(QKeyEvent* event)
{
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (ShowDropDownBtn() && key == Qt::Key_Down && (mods & Qt::AltModifier)) {
    choice_->Execute();
    event->accept();
    return;
  }
  // Without a push handler Ctrl+Enter is not consumed here and goes on through the checks below.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::ControlModifier) && ShowPushBtn() &&
      OnPushBtnClick) {
    PushAction();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteFromClipboard();
    event->accept();
    return;
  }
  // Emptied for Ctrl and Alt combinations, so they neither open the list nor reach
  // OnKeyPressUnicode.
  const QString typed = (mods & (Qt::ControlModifier | Qt::AltModifier)) ? QString() : event->text();
  if (ShowDropDownBtn() &&
      ChoiceEditListKey(
          *this, key, typed, [this](const QString& filter, int caret) { choice_->ExecuteWithFilter(filter, caret); },
          [this] { choice_->Clear(); })) {
    // A notice only: the list has already taken the key, and the changed character is dropped.
    if (OnKeyPressUnicode && !typed.isEmpty()) {
      QChar ch = typed.at(0);
      OnKeyPressUnicode(*this, ch);
    }
    event->accept();
    return;
  }
  if (!ShowDropDownBtn() && OnKeyPressUnicode && !typed.isEmpty() && typed.at(0) >= QChar(u' ')) {
    QChar ch = typed.at(0);
    OnKeyPressUnicode(*this, ch);
    event->accept();
    // Null swallows the key. A replacement, such as "A" for a typed "a", is inserted in place of
    // the original, and an unchanged character falls through to QLineEdit.
    if (ch.isNull())
      return;
    if (ch != typed.at(0)) {
      insert(QString(ch));
      return;
    }
  }
  if (ShowDropDownBtn()) {
    // With the list active, only these keys reach the edit.
    const bool passes = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                        key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Insert ||
                        (key == Qt::Key_S && (mods & Qt::ControlModifier)) || key == Qt::Key_Left ||
                        key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
    if (!passes) {
      // Ignored keys are offered to the parent widget by Qt, so form shortcuts still work while
      // the text stays untouched.
      event->ignore();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}
