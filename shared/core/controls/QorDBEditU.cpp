/*
 * Binds a line edit to a data set field and lets the user pick its value from a pop-up list or a
 * calendar. Keys and buttons reach the choice object, which opens the pop-up; its return leads
 * through Return and MakeChoice to writeKind, which sets the fields, and ShowFieldText then shows
 * the result. Text typed directly takes another path: UpdateData sends it through the link when
 * the focus leaves or the data set asks for it. The link's notices refresh the text, except while
 * writing_ is set or when they would lose unsaved typing.
 */
#include "QorDBEditU.h"

#include "DataFieldLink.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DateChoiceU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorChoiceU.h"
#include "QorDBGrid.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>
#include <QWheelEvent>

// ---------------------------------------------------------------------------
// TQorChoiceObj

TQorChoiceObj::TQorChoiceObj(TQorDBEdit* edit) : edit_(edit) {}

// The calendar is created without a parent, so it is deleted here; the QPointer is null if it has
// already gone.
TQorChoiceObj::~TQorChoiceObj() { delete calendar_.data(); }

DataSet* TQorChoiceObj::GetDataSet() const
{
  DataSource* s = edit_->GetDataSource();
  return s ? s->dataSet() : nullptr;
}

QString TQorChoiceObj::DisplayField() const { return edit_->DataField(); }

void TQorChoiceObj::prepareChoiceDataSet()
{
  // An unset event is passed as an empty function; a lambda around it would throw
  // std::bad_function_call when called.
  fillChoiceDataSet(ForFillChDataSet ? std::function<void()>([this] { ForFillChDataSet(*this); })
                                     : std::function<void()>(),
                    ForFillInactiveChDataSet
                        ? std::function<void(bool&)>([this](bool& stay) { ForFillInactiveChDataSet(*this, stay); })
                        : std::function<void(bool&)>());
}

void TQorChoiceObj::locateCurrent()
{
  if (OnManualLocate) {
    OnManualLocate(*this);
    return;
  }
  // Without a data set or key field an invalid QVariant is looked up. OnManualLocate replaces this
  // search entirely.
  DataSet* ds = GetDataSet();
  Field* key = ds ? ds->findField(KeyField) : nullptr;
  locateKey(key ? key->value() : QVariant());
}

int TQorChoiceObj::popupButtonsWidth() const
{
  // With buttons 17 wide, two of them give 2 * 17 + 2 = 36, otherwise the result is 19.
  const int b = edit_->ButtonWidth();
  return edit_->ShowDropDownBtn() && edit_->ShowPushBtn() ? 2 * b + 2 : b + 2;
}

void TQorChoiceObj::Execute() { ExecuteWithFilter(QString(), 0); }

void TQorChoiceObj::ExecuteWithFilter(const QString& text, int caret, int selLength)
{
  if (popup_ || !ChoiceDataSet)
    return;
  openPopup(
      edit_->ChoiceRect(), popupButtonsWidth(),
      [this] {
        // This kind stores only the display text, so the text serves as the key on both sides. The
        // assignments overwrite any KeyField and ChoiceKeyField set by the form.
        if (Kind == uckOneDataFd) {
          KeyField = DisplayField();
          ChoiceKeyField = ChoiceDisplayField;
        }
        prepareChoiceDataSet();
      },
      [this] { locateCurrent(); }, text, caret, selLength, [this](TReturnProcFlag f) { Return(f); });
}

void TQorChoiceObj::Return(TReturnProcFlag flag)
{
  // The focus return and the choice itself are handed over as callbacks; MakeChoice gets the
  // pop-up's filter text and the flag.
  closePopup(
      flag, [this] { edit_->setFocus(); },
      [this](const QString& filterText, TReturnProcFlag f) { MakeChoice(filterText, f); });
}

void TQorChoiceObj::ensureEdit()
{
  DataSet* ds = GetDataSet();
  // Only Browse needs the switch; a record already being edited or inserted is left as it is.
  if (ds && ds->state() == DataSetState::Browse)
    ds->edit();
}

void TQorChoiceObj::MakeChoice(const QString& filterText, TReturnProcFlag flag)
{
  QVariant key, display;
  currentChoiceValues(key, display);
  // A choice counts only with a non-null key and the flag rpfChoice. In any other case
  // OnNoRecords, if set, may fill in key and display and turn doUpdate on, for example after
  // adding a record for the filter text.
  bool doUpdate = !key.isNull() && key.isValid() && flag == rpfChoice;
  if (!doUpdate && OnNoRecords) {
    // The filter is taken off first, so the handler works with the whole choice data set and not
    // just the rows that matched.
    if (ChoiceDataSet && ChoiceDataSet->active())
      ChoiceDataSet->setFiltered(false);
    OnNoRecords(filterText, key, display, doUpdate);
  }
  if (!doUpdate)
    return;
  if (BeforeChoice)
    BeforeChoice(*this);
  // The order matters: the data set enters edit, the fields are written, the text is read back
  // from the field, and only then does AfterChoice run.
  ensureEdit();
  writeKind(key, display);
  edit_->ShowFieldText();
  edit_->end(false);
  if (AfterChoice)
    AfterChoice(*this);
}

void TQorChoiceObj::writeKind(const QVariant& key, const QVariant& display)
{
  DataSet* ds = GetDataSet();
  auto field = [ds](const QString& name) { return ds->fieldByName(name); };
  // Kind decides what is stored: the key alone, the display text alone, or both. uckJoinFd writes
  // the key and keeps the text in joinText_, with joinChanged_ raised until ResetJoinChanged;
  // uckManual leaves the writing to its handler.
  switch (Kind) {
  case uckLookupFd:
    field(KeyField)->setValue(key);
    break;
  case uckOneDataFd:
    field(DisplayField())->setValue(display);
    break;
  case uckTwoDataFd:
    field(KeyField)->setValue(key);
    field(DisplayField())->setValue(display);
    break;
  case uckJoinFd:
    field(KeyField)->setValue(key);
    joinText_ = display.toString();
    joinChanged_ = true;
    break;
  case uckManual:
    if (OnManualUpdate)
      OnManualUpdate(*this, key, display);
    break;
  }
}

// Mirror of writeKind: a kind must clear the same fields that it writes, so change the two
// together.
void TQorChoiceObj::clearKind()
{
  DataSet* ds = GetDataSet();
  switch (Kind) {
  case uckLookupFd:
    ds->fieldByName(KeyField)->clear();
    break;
  case uckOneDataFd:
    ds->fieldByName(DisplayField())->clear();
    break;
  case uckTwoDataFd:
    ds->fieldByName(KeyField)->clear();
    ds->fieldByName(DisplayField())->clear();
    break;
  case uckJoinFd:
    ds->fieldByName(KeyField)->clear();
    joinText_.clear();
    joinChanged_ = true;
    break;
  case uckManual:
    if (OnManualClear)
      OnManualClear(*this);
    break;
  }
}

void TQorChoiceObj::Clear()
{
  if (BeforeClear)
    BeforeClear(*this);
  ensureEdit();
  clearKind();
  edit_->clear();
  if (AfterClear)
    AfterClear(*this);
}

void TQorChoiceObj::ExecuteDateChoice()
{
  if (calendar_)
    return;
  auto* c = new TDateChoice();
  Field* f = edit_->GetField();
  c->SetValue(f ? f->value() : QVariant());
  c->OnClose = [this](TReturnProcFlag flag) { ReturnDateChoice(flag); };
  calendar_ = c;
  const TWinRect r = edit_->ChoiceRect();
  c->SetPlace(r);
  const QPoint at = c->pos();
  c->show();
  c->activateWindow();
  // Showing the window may move it, so it is placed a second time if its position is no longer the
  // one computed.
  if (c->pos() != at)
    c->SetPlace(r);
}

void TQorChoiceObj::ReturnDateChoice(TReturnProcFlag flag)
{
  TDateChoice* c = calendar_;
  if (!c)
    return;
  // Switched off before hide() and setFocus() take the activation away from the calendar.
  c->CloseOnDeactivate = false;
  c->hide();
  edit_->setFocus();
  const QDateTime chosen = c->ChosenDateTime();
  // This runs inside the calendar's own OnClose call, so the deletion is deferred. calendar_ is
  // reset at once because the QPointer would stay set until then and block the next
  // ExecuteDateChoice.
  c->deleteLater();
  calendar_ = nullptr;
  if (flag != rpfChoice)
    return;
  ensureEdit();
  if (Field* f = edit_->GetField())
    f->setValue(chosen);
  edit_->ShowFieldText();
}

// ---------------------------------------------------------------------------
// TQorDBEdit

TQorDBEdit::TQorDBEdit(QWidget* parent) : TQorButtonEdit(parent), choice_(std::make_unique<TQorChoiceObj>(this))
{
  // A virtual call made by the base constructor can't reach the override of this class, so the
  // first button state is set here.
  UpdateButtons();
}

TQorDBEdit::~TQorDBEdit() = default;

void TQorDBEdit::SetShowDropDownBtn(bool on)
{
  showDropDownBtn_ = on;
  UpdateButtons();
}

void TQorDBEdit::SetShowPushBtn(bool on)
{
  showPushBtn_ = on;
  UpdateButtons();
}

void TQorDBEdit::SetShowPushBtnAlways(bool on)
{
  showPushBtnAlways_ = on;
  UpdateButtons();
}

void TQorDBEdit::SetReadOnly(bool on)
{
  setReadOnly(on);
  // Both effective button states depend on isReadOnly(), so they are worked out again after it
  // changes.
  UpdateButtons();
}

void TQorDBEdit::UpdateButtons() { SetButtonsShown(ShowDropDownBtn(), ShowPushBtn()); }

void TQorDBEdit::DropDownClick()
{
  if (dateField())
    choice_->ExecuteDateChoice();
  else
    choice_->Execute();
}

void TQorDBEdit::runPush()
{
  if (!OnPushBtnClick)
    return;
  OnPushBtnClick(*this);
  end(false);
}

void TQorDBEdit::PushClick() { runPush(); }

void TQorDBEdit::SetDataSource(DataSource* source, const QString& dataField)
{
  // Deleting the old link also drops its connections and its onUpdateData hook, so binding again
  // leaves no double notices. A null source just unbinds the edit.
  delete link_;
  link_ = nullptr;
  dataField_ = dataField;
  if (source) {
    link_ = new DataFieldLink(source, dataField, this);
    connect(link_, &DataFieldLink::changed, this, [this] {
      if (!writing_)
        ShowFieldText();
    });
    // Another field of the row written (by another edit, a handler) leaves
    // the text typed here; a new value of this field replaces it.
    connect(link_, &DataFieldLink::recordChanged, this, [this] {
      if (!writing_ && !(isModified() && link_->value() == shownValue_))
        ShowFieldText();
    });
    // A post or a move of the data set first takes the text typed here.
    link_->onUpdateData = [this] {
      if (isModified())
        UpdateData();
    };
  }
  Field* f = GetField();
  // The mask is read from the field once, at binding; an editMask set later needs another
  // SetDataSource call.
  mask_ = TQorEditMask(f ? f->editMask : QString());
  mask_.Apply(*this);
  ShowFieldText();
}

DataSource* TQorDBEdit::GetDataSource() const { return link_ ? link_->dataSource() : nullptr; }

Field* TQorDBEdit::GetField() const { return link_ ? link_->field() : nullptr; }

QString TQorDBEdit::ChoiceSettingsXml() const { return choice_->Settings()->toString(); }

void TQorDBEdit::SetChoiceSettingsXml(const QString& xml) { choice_->SetSettingsXml(xml); }

void TQorDBEdit::ShowFieldText()
{
  // shownValue_ and the text are set together, because recordChanged compares against it. If 10
  // was shown and 12 is typed, the typing stays while the field still holds 10 and is replaced
  // once the field becomes 15. setText also resets the modified flag.
  shownValue_ = link_ ? link_->value() : QVariant();
  setText(link_ ? link_->displayText() : QString());
}

void TQorDBEdit::UpdateData()
{
  if (!link_)
    return;
  // With a mask the stored text is made from displayText(), which keeps the mask's blanks that
  // text() leaves out.
  QString t = mask_.IsEmpty() ? text() : mask_.TextToStore(displayText());
  Field* f = GetField();
  {
    // Putting the data set into edit notifies the edits before the text is
    // converted: a refused text must still be here to be corrected.
    const QScopedValueRollback<bool> writing(writing_, true);
    if (TruncDate && f && isDateTimeType(f->dataType()) && !t.trimmed().isEmpty()) {
      // Through the field: its own conversion reads the text and shows the date alone.
      link_->writeText(t);
      const QDateTime v = f->value().toDateTime();
      // The time is cut after the conversion: 14.03.2024 15:30 is stored as 14.03.2024 00:00.
      // Blank text takes the other branch.
      if (v.isValid())
        f->setValue(QDateTime(v.date(), QTime(0, 0)));
    } else {
      link_->writeText(t);
    }
  }
  // Reached only if the write succeeded. After an exception the edit stays modified, so a later
  // UpdateData tries the same text again.
  setModified(false);
  ShowFieldText();
}

void TQorDBEdit::focusOutEvent(QFocusEvent* event)
{
  QLineEdit::focusOutEvent(event);
  // Losing the focus to a pop-up of this edit writes nothing.
  if (!isModified() || choice_->OpenPopup() || choice_->OpenCalendar())
    return;
  // An exception must not leave a Qt event handler, so a refused value is reported here.
  try {
    UpdateData();
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TQorDBEdit::wheelEvent(QWheelEvent* event)
{
  // The wheel belongs to the form under the edit.
  if (QWidget* p = parentWidget()) {
    QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(p, &copy);
  }
  // Accepting stops Qt from passing the original event to the parent as well, which has just
  // received the copy.
  event->accept();
}

bool TQorDBEdit::dateField() const
{
  Field* f = GetField();
  return f && isDateTimeType(f->dataType());
}

TWinRect TQorDBEdit::ChoiceRect() const
{
  const QPoint s = mapToGlobal(QPoint(0, 0));
  // An edit at screen position (100, 200), 120 wide and 21 high, gives left 99, right 216, bottom
  // 218 and top 199 with IsXPStyle, 200 without.
  return {s.x() - 1, s.y() - 1 + (IsXPStyle ? 0 : 1), s.x() + width() - 4, s.y() + height() - 3};
}

void TQorDBEdit::PasteFromClipboard()
{
  if (!ShowDropDownBtn() || dateField()) {
    paste();
    return;
  }
  // Text, caret and selection go along, so the paste acts in the filter as it would here: "abcdef"
  // with "cd" selected passes caret 2 and length 2. If no pop-up opens, nothing is pasted.
  const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
  const int selLen = hasSelectedText() ? int(selectedText().size()) : 0;
  choice_->ExecuteWithFilter(text(), selStart, selLen);
  if (TQorChoice* popup = choice_->OpenPopup())
    popup->ChoiceEdit()->paste();
}

void TQorDBEdit::contextMenuEvent(QContextMenuEvent* event)
{
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions())
    if (a->objectName() == QStringLiteral("edit-paste")) {
      // The standard action is cut off from QLineEdit::paste(), which would change the text behind
      // the list.
      disconnect(a, nullptr, this, nullptr);
      connect(a, &QAction::triggered, this, [this] { PasteFromClipboard(); });
    }
  menu->exec(event->globalPos());
  delete menu;
}

void TQorDBEdit::keyPressEvent(QKeyEvent* event)
{
  // A date-time field has a drop-down button but no list, so its keys take the plain editing path
  // below.
  const bool list = ShowDropDownBtn() && !dateField();
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (ShowDropDownBtn() && key == Qt::Key_Down && (mods & Qt::AltModifier)) {
    DropDownClick();
    event->accept();
    return;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::ControlModifier) && ShowPushBtn() &&
      OnPushBtnClick) {
    runPush();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteFromClipboard();
    event->accept();
    return;
  }
  if (!list) {
    const QString typed = event->text();
    // Control characters such as Backspace and Enter lie below the space and skip the handler. The
    // handler may set the character to null to swallow it or replace it; an unchanged one goes on
    // to QLineEdit.
    if (OnKeyPressUnicode && !typed.isEmpty() && typed.at(0) >= QChar(u' ')) {
      QChar ch = typed.at(0);
      OnKeyPressUnicode(*this, ch);
      event->accept();
      if (ch.isNull())
        return;
      if (ch != typed.at(0)) {
        insert(QString(ch));
        return;
      }
    }
    QLineEdit::keyPressEvent(event);
    return;
  }
  // With Ctrl or Alt held no text is passed, so a shortcut is not taken for filter input.
  const QString typed = (mods & (Qt::ControlModifier | Qt::AltModifier)) ? QString() : event->text();
  if (ChoiceEditListKey(
          *this, key, typed, [this](const QString& filter, int caret) { choice_->ExecuteWithFilter(filter, caret); },
          [this] { choice_->Clear(); })) {
    // The key has already been used for the list here, so a character changed by the handler has
    // no effect.
    if (OnKeyPressUnicode && !typed.isEmpty()) {
      QChar ch = typed.at(0);
      OnKeyPressUnicode(*this, ch);
    }
    event->accept();
    return;
  }
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
  case Qt::Key_Insert:
    QLineEdit::keyPressEvent(event);
    return;
  default:
    if (key == Qt::Key_S && (mods & Qt::ControlModifier)) {
      QLineEdit::keyPressEvent(event);
      return;
    }
    // Caret moves stay with the edit; nothing else changes the text directly.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End)
      QLineEdit::keyPressEvent(event);
    else
      event->ignore();
  }
}
