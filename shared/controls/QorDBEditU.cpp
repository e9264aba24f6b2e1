/*
 * Ties a line edit to one data set field and writes back what the user types or picks. A drop-down
 * click opens the calendar for a date-time field and the record list otherwise; the results return
 * through ReturnDateChoice, or through Return and MakeChoice, which put the data set into edit,
 * write and show the field's text again. Typed text goes through UpdateData, on focus loss or when
 * the data set asks for it. The modified flag, writing_ and shownValue_ together decide whether a
 * change notice from the field may replace text still being typed.
 */
#include "QorDBEditU.h"

#include "DataFieldLink.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DateChoiceU.h"
#include "GlobalUMessages.h"
#include "QorChoiceU.h"
#include "QorDBGrid.h"
#include "QorXmlNode.h"

#include <QLineEdit>
#include <QScopedValueRollback>

// ---------------------------------------------------------------------------
// TQorChoiceObj

TQorChoiceObj::TQorChoiceObj(TQorDBEdit* edit) : edit_(edit) {}

// The calendar's callback holds this object, so an open calendar must not outlive it. The guarded
// pointer is null when the calendar is already gone, and deleting null does nothing.
TQorChoiceObj::~TQorChoiceObj() { delete calendar_.data(); }

DataSet* TQorChoiceObj::GetDataSet() const
{
  DataSource* s = edit_->GetDataSource();
  return s ? s->dataSet() : nullptr;
}

QString TQorChoiceObj::DisplayField() const { return edit_->DataField(); }

void TQorChoiceObj::prepareChoiceDataSet()
{
  fillChoiceDataSetOf(*this, ForFillChDataSet, ForFillInactiveChDataSet);
}

// A manual handler replaces the key search entirely. Without a data set or key field an empty
// value is searched for.
void TQorChoiceObj::locateCurrent()
{
  if (OnManualLocate) {
    OnManualLocate(*this);
    return;
  }
  DataSet* ds = GetDataSet();
  Field* key = ds ? ds->findField(KeyField) : nullptr;
  locateKey(key ? key->value() : QVariant());
}

// With a button width of 17, both buttons give 2 * 17 + 2 = 36; any other combination gives 19.
int TQorChoiceObj::popupButtonsWidth() const
{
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
        // With one data field the edit's own field serves as key too. Both key names are
        // overwritten on each opening, since locateCurrent reads KeyField to find the current
        // record.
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
  closePopup(
      flag, [this] { edit_->setFocus(); },
      [this](const QString& filterText, TReturnProcFlag f) { MakeChoice(filterText, f); });
}

// Only a browsing data set is switched; one already editing or inserting keeps its state and
// pending values.
void TQorChoiceObj::ensureEdit()
{
  DataSet* ds = GetDataSet();
  if (ds && ds->state() == DataSetState::Browse)
    ds->edit();
}

// When there is nothing to write, it returns before any event fires. BeforeChoice runs before the
// data set enters edit, and AfterChoice once the field is written and its text shown.
void TQorChoiceObj::MakeChoice(const QString& filterText, TReturnProcFlag flag)
{
  QVariant key, display;
  if (!choiceToWrite(filterText, flag, OnNoRecords, key, display))
    return;
  if (BeforeChoice)
    BeforeChoice(*this);
  ensureEdit();
  writeKind(key, display);
  edit_->ShowFieldText();
  edit_->end(false);
  if (AfterChoice)
    AfterChoice(*this);
}

// For key 7 and display "Bolt", two data fields write both, a look-up or join writes only 7, one
// data field writes only "Bolt", and a manual choice writes nothing. With clear set the two values
// are ignored.
void WriteChoiceFields(DataSet* ds, TQorChoiceKind kind, const QString& keyField, const QString& displayField,
                       const QVariant& key, const QVariant& display, bool clear)
{
  const auto write = [ds, clear](const QString& name, const QVariant& value) {
    Field* f = ds->fieldByName(name);
    if (clear)
      f->clear();
    else
      f->setValue(value);
  };
  if (kind == uckLookupFd || kind == uckTwoDataFd || kind == uckJoinFd)
    write(keyField, key);
  if (kind == uckOneDataFd || kind == uckTwoDataFd)
    write(displayField, display);
}

void TQorChoiceObj::writeKind(const QVariant& key, const QVariant& display)
{
  WriteChoiceFields(GetDataSet(), Kind, KeyField, DisplayField(), key, display, false);
  // A join's display text has no field written here, so it is kept with a flag that stays set
  // until ResetJoinChanged.
  if (Kind == uckJoinFd) {
    joinText_ = display.toString();
    joinChanged_ = true;
  } else if (Kind == uckManual && OnManualUpdate) {
    OnManualUpdate(*this, key, display);
  }
}

void TQorChoiceObj::clearKind()
{
  WriteChoiceFields(GetDataSet(), Kind, KeyField, DisplayField(), QVariant(), QVariant(), true);
  if (Kind == uckJoinFd) {
    joinText_.clear();
    joinChanged_ = true;
  } else if (Kind == uckManual && OnManualClear) {
    OnManualClear(*this);
  }
}

void TQorChoiceObj::Clear()
{
  if (BeforeClear)
    BeforeClear(*this);
  ensureEdit();
  clearKind();
  // A look-up or join clears only its key field, so the visible text is emptied separately.
  edit_->clear();
  if (AfterClear)
    AfterClear(*this);
}

void TQorChoiceObj::ExecuteDateChoice()
{
  if (calendar_)
    return;
  Field* f = edit_->GetField();
  TDateChoice::Open(calendar_, f ? f->value() : QVariant(), edit_->ChoiceRect(),
                    [this](TReturnProcFlag flag) { ReturnDateChoice(flag); });
}

// Runs from the calendar's own callback, so the calendar is deleted later, after its date has been
// read. The focus returns while calendar_ is still set; clearing it then lets a new calendar open.
// Results other than rpfChoice write nothing.
void TQorChoiceObj::ReturnDateChoice(TReturnProcFlag flag)
{
  TDateChoice* c = calendar_;
  if (!c)
    return;
  c->CloseOnDeactivate = false;
  c->hide();
  edit_->setFocus();
  const QDateTime chosen = c->ChosenDateTime();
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

TQorDBEdit::TQorDBEdit(QWidget* parent) : TQorChoiceEdit(parent), choice_(std::make_unique<TQorChoiceObj>(this)) {}

TQorDBEdit::~TQorDBEdit() = default;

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
  // Deleting the old link also drops its connections, so notices from the previous field no longer
  // arrive.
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
      // With 10 shown and "12" typed, a notice that finds the value still 10 leaves the text; one
      // that finds 15 replaces it.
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
  // The mask is applied before the text is shown, so the new field's text is set under its own
  // mask.
  mask_ = TQorEditMask(f ? f->editMask : QString());
  mask_.Apply(*this);
  ShowFieldText();
}

DataSource* TQorDBEdit::GetDataSource() const { return link_ ? link_->dataSource() : nullptr; }

Field* TQorDBEdit::GetField() const { return link_ ? link_->field() : nullptr; }

QString TQorDBEdit::ChoiceSettingsXml() const { return choice_->Settings()->toString(); }

void TQorDBEdit::SetChoiceSettingsXml(const QString& xml) { choice_->SetSettingsXml(xml); }

// Remembers the value along with the text, for the comparison in the recordChanged handler.
// QLineEdit's setText also resets the modified flag, so the edit counts as untouched afterwards.
void TQorDBEdit::ShowFieldText()
{
  shownValue_ = link_ ? link_->value() : QVariant();
  setText(link_ ? link_->displayText() : QString());
}

void TQorDBEdit::UpdateData()
{
  if (!link_)
    return;
  QString t = mask_.IsEmpty() ? text() : mask_.TextToStore(displayText());
  Field* f = GetField();
  {
    // Putting the data set into edit notifies the edits before the text is
    // converted: a refused text must still be here to be corrected.
    const QScopedValueRollback<bool> writing(writing_, true);
    if (TruncDate && f && isDateTimeType(f->dataType()) && !t.trimmed().isEmpty()) {
      // Through the field: its own conversion reads the text and shows the date alone.
      link_->writeText(t);
      // Storing the day alone drops a typed time such as 14:30. If no valid day results, the field
      // keeps what writeText stored.
      const QDate day = f->asDate();
      if (day.isValid())
        f->setValue(day);
    } else {
      link_->writeText(t);
    }
  }
  // Not reached when the conversion throws: writing_ is rolled back, but the text and its modified
  // flag stay for correction.
  setModified(false);
  ShowFieldText();
}

void TQorDBEdit::focusOutEvent(QFocusEvent* event)
{
  QLineEdit::focusOutEvent(event);
  // Losing the focus to a pop-up of this edit writes nothing.
  if (!isModified() || choice_->OpenPopup() || choice_->OpenCalendar())
    return;
  // Exceptions must not pass through Qt's event handling, so a refused text is reported here. It
  // stays modified, and the next focus loss tries again.
  try {
    UpdateData();
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

bool TQorDBEdit::dateField() const
{
  Field* f = GetField();
  return f && isDateTimeType(f->dataType());
}

bool TQorDBEdit::ListActive() const { return ShowDropDownBtn() && !dateField(); }

void TQorDBEdit::ExecuteChoice(const QString& filter, int caret, int selLength)
{
  choice_->ExecuteWithFilter(filter, caret, selLength);
}

void TQorDBEdit::ClearChoice() { choice_->Clear(); }

TQorChoice* TQorDBEdit::ChoicePopup() const { return choice_->OpenPopup(); }

// The handler gets the character by reference and may change it. The result tells only that a
// handler ran.
bool TQorDBEdit::KeyPressUnicode(QChar& ch)
{
  if (!OnKeyPressUnicode)
    return false;
  OnKeyPressUnicode(*this, ch);
  return true;
}
