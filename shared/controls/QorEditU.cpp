/*
 * Lets an edit take its value from a list: the choice object fills and opens the list, then writes
 * the picked key and display text into the edit and, if one is bound, the key into a data-set
 * field. The pop-up path runs from ExecuteWithFilter through Return to MakeChoice, while
 * SetKeyAndDisplayValue looks a key up without a pop-up and leaves the bound field alone. Both
 * paths meet in KeyValue and the edit's text. After a choice or a clear the object's own handler
 * runs first and the row panel's second, so the panel sees what the first one left.
 */
#include "QorEditU.h"

#include "DataSet.h"
#include "DataSource.h"
#include "QorXmlNode.h"


// ---------------------------------------------------------------------------
// TQorEditChoiceObj

TQorEditChoiceObj::TQorEditChoiceObj(TQorEdit* edit) : edit_(edit) {}

// Exactly one of sender and edit is non-null, which tells a fill handler who asked. A handler that
// isn't set is passed on as an empty function, since a lambda around it would throw when called.
void TQorEditChoiceObj::prepareChoiceDataSet(bool editAsSender)
{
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
  // Two buttons of width 17 give 2 * 17 + 2 = 36; otherwise the result is 19.
  const int b = edit_->ButtonWidth();
  return edit_->ShowDropDownBtn() && edit_->ShowPushBtn() ? 2 * b + 2 : b + 2;
}

void TQorEditChoiceObj::Execute() { ExecuteWithFilter(QString(), 0); }

void TQorEditChoiceObj::ExecuteWithFilter(const QString& text, int caret, int selLength)
{
  openPopup(
      edit_->ChoiceRect(), popupButtonsWidth(), [this] { prepareChoiceDataSet(false); },
      [this] {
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
  // A false result leaves before BeforeChoice, so key, text and field stay as they were and no
  // event fires.
  QVariant key, display;
  if (!choiceToWrite(filterText, flag, OnNoRecords, key, display))
    return;
  if (BeforeChoice)
    BeforeChoice(*this);
  // A manual handler replaces the whole default write, KeyValue and bound field included; the
  // caret move and the after handlers still follow.
  if (OnManualUpdate) {
    OnManualUpdate(*this, key, display);
  } else {
    edit_->KeyValue = key;
    edit_->setText(display.isNull() ? QString() : display.toString());
    DataSet* ds = edit_->GetDataSet();
    if (ds && !edit_->DataField().isEmpty()) {
      // Only a browsing data set is switched to edit; a row already being inserted or edited
      // carries on in its state.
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

TQorEdit::TQorEdit(QWidget* parent) : TQorChoiceEdit(parent), choice_(std::make_unique<TQorEditChoiceObj>(this)) {}

TQorEdit::~TQorEdit() = default;

void TQorEdit::SetDataSource(DataSource* source, const QString& dataField)
{
  source_ = source;
  dataField_ = dataField;
}

DataSet* TQorEdit::GetDataSet() const { return source_ ? source_->dataSet() : nullptr; }

QString TQorEdit::ChoiceSettingsXml() const { return choice_->Settings()->toString(); }

void TQorEdit::SetChoiceSettingsXml(const QString& xml) { choice_->SetSettingsXml(xml); }

void TQorEdit::SetKeyAndDisplayValue(const QVariant& value)
{
  TQorEditChoiceObj& c = *choice_;
  if (!c.ChoiceDataSet)
    return;
  c.prepareChoiceDataSet(true);
  // The destructor runs on both returns below, and only after the handlers, so these can still
  // read the located row.
  struct Finally {
    TQorEditChoiceObj& c;
    ~Finally() { c.closeUnlessStayActive(); }
  } finally{c};
  bool found = false;
  // A null key is never searched for; it ends in the not-found branch, which clears without
  // events.
  if (c.ChoiceDataSet->active() && !value.isNull() && value.isValid())
    found = c.ChoiceDataSet->locate(c.ChoiceKeyField, value);
  if (!found) {
    KeyValue = QVariant();
    clear();
    return;
  }
  KeyValue = value;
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
  // In manual mode the push handler stands in for a list choice, so the panel is told here.
  if (PanelEditManualMode && PanelEditUEChObAfterChoice)
    PanelEditUEChObAfterChoice(*this);
}

bool TQorEdit::KeyPressUnicode(QChar& ch)
{
  if (!OnKeyPressUnicode)
    return false;
  // The character goes by reference, so a replacement reaches the caller; true means only that a
  // handler ran.
  OnKeyPressUnicode(*this, ch);
  return true;
}
