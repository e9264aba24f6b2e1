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
#include <QKeyEvent>
#include <QStyle>

// ---------------------------------------------------------------------------
// TQorChoiceObj

TQorChoiceObj::TQorChoiceObj(TQorDBEdit* edit)
    : edit_(edit), settings_(std::make_unique<QorXmlNode>(QStringLiteral("Choice")))
{
}

TQorChoiceObj::~TQorChoiceObj()
{
  delete popup_.data();
  delete calendar_.data();
}

DataSet* TQorChoiceObj::GetDataSet() const
{
  DataSource* s = edit_->GetDataSource();
  return s ? s->dataSet() : nullptr;
}

QString TQorChoiceObj::DisplayField() const { return edit_->DataField(); }

bool TQorChoiceObj::SetSettingsXml(const QString& xml)
{
  std::unique_ptr<QorXmlNode> node = QorXmlNode::parse(xml);
  if (!node || node->name() != QStringLiteral("Choice"))
    return false;
  settings_ = std::move(node);
  return true;
}

void TQorChoiceObj::prepareChoiceDataSet()
{
  if (!ChoiceDataSet)
    return;
  if (!ForFillChDataSet && !ForFillInactiveChDataSet) {
    stayActive_ = ChoiceDataSet->active();
    if (!stayActive_)
      ChoiceDataSet->open();
  } else if (ForFillChDataSet) {
    stayActive_ = false;
    ForFillChDataSet(*this);
  } else if (ChoiceDataSet->active()) {
    stayActive_ = true;
  } else {
    stayActive_ = false;
    ForFillInactiveChDataSet(*this, stayActive_);
  }
}

void TQorChoiceObj::locateCurrent()
{
  try {
    if (OnManualLocate) {
      OnManualLocate(*this);
      return;
    }
    DataSet* ds = GetDataSet();
    Field* key = ds ? ds->findField(KeyField) : nullptr;
    if (!key || !ChoiceDataSet->locate(ChoiceKeyField, key->value()))
      ChoiceDataSet->first();
  } catch (...) {
    ChoiceDataSet->first();
  }
}

int TQorChoiceObj::popupButtonsWidth() const
{
  // Both buttons while the edit has a push action, else the drop-down alone.
  return edit_->OnPushBtnClick ? 2 * edit_->ButtonWidth() + 2 : edit_->ButtonWidth() + 2;
}

void TQorChoiceObj::Execute() { ExecuteWithFilter(QString(), 0); }

void TQorChoiceObj::ExecuteWithFilter(const QString& text, int caret)
{
  if (popup_ || !ChoiceDataSet)
    return;
  auto* popup = new TQorChoice();
  try {
    if (Kind == uckOneDataFd) {
      KeyField = DisplayField();
      ChoiceKeyField = ChoiceDisplayField;
    }
    prepareChoiceDataSet();
    popup->SetDataSet(ChoiceDataSet);
    popup->ApplyChoiceGridFieldsSettings(settings_.get(), &ChoiceColumnWidths);
    popup->SetVisualSettings(edit_->ChoiceRect(), popupButtonsWidth(), SimpleView);
    popup->OnClose = [this](TReturnProcFlag f) { Return(f); };
    locateCurrent();
    popup->ChoiceEdit()->blockSignals(true);
    popup->ChoiceEdit()->setText(text);
    popup->ChoiceEdit()->blockSignals(false);
    popup->ChoiceEdit()->setCursorPosition(caret);
    if (!text.isEmpty())
      popup->SetFilter();
  } catch (...) {
    delete popup;
    throw;
  }
  popup_ = popup;
  const QPoint at = popup->pos();
  popup->show();
  popup->activateWindow();
  popup->ChoiceEdit()->setFocus();
  if (popup->pos() != at)
    popup->SetVisualSettings(edit_->ChoiceRect(), popupButtonsWidth(), SimpleView);
}

void TQorChoiceObj::Return(TReturnProcFlag flag)
{
  TQorChoice* popup = popup_;
  if (!popup)
    return;
  popup->CloseOnDeactivate = false;
  popup->hide();
  edit_->setFocus();
  const QString filterText = popup->ChoiceEdit()->text();
  if (popup->SettingsChanged()) {
    // The list grid's look goes into the choice's settings through the grid's writer.
    for (const char* name : {"Columns", "ColorAndFontSettings", "RowVisualSetting", "ConditionVisualSettings", "Sort",
                             "Filter"})
      while (QorXmlNode* old = settings_->firstChildElement(QString::fromLatin1(name)))
        settings_->takeChild(old);
    popup->ChoiceGrid()->PrepareDataForStoreForm(*settings_, false);
  }
  struct Finally {
    TQorChoiceObj* self;
    TQorChoice* popup;
    ~Finally()
    {
      popup->deleteLater();
      self->popup_ = nullptr;
      self->RemoveChoiceDataSetFilter();
      if (self->ChoiceDataSet && !self->stayActive_)
        self->ChoiceDataSet->close();
    }
  } finally{this, popup};
  if (flag == rpfChoice || flag == rpfCtrlChoice)
    MakeChoice(filterText, flag);
}

void TQorChoiceObj::RemoveChoiceDataSetFilter()
{
  if (!ChoiceDataSet || !ChoiceDataSet->active() || !ChoiceDataSet->filtered())
    return;
  const Bookmark b = ChoiceDataSet->bookmark();
  ChoiceDataSet->setFiltered(false);
  try {
    if (b.isNull() || !ChoiceDataSet->bookmarkValid(b))
      ChoiceDataSet->first();
    else
      ChoiceDataSet->gotoBookmark(b);
  } catch (...) {
    ChoiceDataSet->first();
  }
}

void TQorChoiceObj::ensureEdit()
{
  DataSet* ds = GetDataSet();
  if (ds && ds->state() == DataSetState::Browse)
    ds->edit();
}

void TQorChoiceObj::MakeChoice(const QString& filterText, TReturnProcFlag flag)
{
  QVariant key, display;
  if (ChoiceDataSet && ChoiceDataSet->active() && ChoiceDataSet->recordCount() > 0) {
    if (Field* f = ChoiceDataSet->findField(ChoiceKeyField))
      key = f->value();
    if (Field* f = ChoiceDataSet->findField(ChoiceDisplayField))
      display = f->value();
  }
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
  if (c->pos() != at)
    c->SetPlace(r);
}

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

TQorDBEdit::TQorDBEdit(QWidget* parent)
    : QLineEdit(parent), choice_(std::make_unique<TQorChoiceObj>(this)),
      buttonWidth_(style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
}

TQorDBEdit::~TQorDBEdit() = default;

void TQorDBEdit::SetDataSource(DataSource* source, const QString& dataField)
{
  delete link_;
  link_ = nullptr;
  dataField_ = dataField;
  if (source) {
    link_ = new DataFieldLink(source, dataField, this);
    connect(link_, &DataFieldLink::changed, this, [this] { ShowFieldText(); });
  }
  ShowFieldText();
}

DataSource* TQorDBEdit::GetDataSource() const { return link_ ? link_->dataSource() : nullptr; }

Field* TQorDBEdit::GetField() const { return link_ ? link_->field() : nullptr; }

QString TQorDBEdit::ChoiceSettingsXml() const { return choice_->Settings()->toString(); }

void TQorDBEdit::SetChoiceSettingsXml(const QString& xml) { choice_->SetSettingsXml(xml); }

void TQorDBEdit::ShowFieldText() { setText(link_ ? link_->displayText() : QString()); }

void TQorDBEdit::UpdateData()
{
  if (!link_)
    return;
  QString t = text();
  Field* f = GetField();
  if (TruncDate && f && isDateTimeType(f->dataType()) && !t.trimmed().isEmpty()) {
    // Through the field: its own conversion reads the text and shows the date alone.
    link_->writeText(t);
    const QDateTime v = f->value().toDateTime();
    if (v.isValid())
      f->setValue(QDateTime(v.date(), QTime(0, 0)));
  } else {
    link_->writeText(t);
  }
  setModified(false);
}

void TQorDBEdit::focusOutEvent(QFocusEvent* event)
{
  QLineEdit::focusOutEvent(event);
  // Losing the focus to a pop-up of this edit writes nothing.
  if (!isModified() || choice_->OpenPopup() || choice_->OpenCalendar())
    return;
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

TWinRect TQorDBEdit::ChoiceRect() const
{
  const QPoint s = mapToGlobal(QPoint(0, 0));
  return {s.x() - 1, s.y() - 1 + (IsXPStyle ? 0 : 1), s.x() + width() - 4, s.y() + height() - 3};
}

void TQorDBEdit::keyPressEvent(QKeyEvent* event)
{
  const bool list = ShowDropDownBtn() && !dateField();
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (ShowDropDownBtn() && key == Qt::Key_Down && (mods & Qt::AltModifier)) {
    if (dateField())
      choice_->ExecuteDateChoice();
    else
      choice_->Execute();
    event->accept();
    return;
  }
  if (!list) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QString t = text();
  const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
  const int selLen = hasSelectedText() ? selectedText().size() : 0;
  if (key == Qt::Key_Backspace) {
    if (selLen > 0)
      choice_->ExecuteWithFilter(QString(t).remove(selStart, selLen), selStart);
    else if (selStart > 0)
      choice_->ExecuteWithFilter(QString(t).remove(selStart - 1, 1), selStart - 1);
    else
      choice_->ExecuteWithFilter(t, 0);
    event->accept();
    return;
  }
  if (key == Qt::Key_Delete) {
    if (selLen == t.size())
      choice_->Clear();
    else if (selLen > 0)
      choice_->ExecuteWithFilter(QString(t).remove(selStart, selLen), selStart);
    else
      choice_->ExecuteWithFilter(QString(t).remove(selStart, 1), selStart);
    event->accept();
    return;
  }
  const QString typed = event->text();
  if (!typed.isEmpty() && typed.at(0) >= QChar(u' ') && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    // The text is left as it is; the pop-up's filter gets the typed character.
    const QString filter = QString(t).replace(selStart, selLen, typed);
    choice_->ExecuteWithFilter(filter, selStart + typed.size());
    event->accept();
    return;
  }
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if ((mods & Qt::ControlModifier) && OnPushBtnClick) {
      OnPushBtnClick(*this);
      end(false);
      event->accept();
      return;
    }
    [[fallthrough]];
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
