/*
 * Runs a choice list over a data set: fills the set, opens the pop-up on it, and on closing hands
 * back the current record's key and display value. An opener calls openPopup with its own fill and
 * locate steps and later closePopup, whose choose callback runs while the data set is still open.
 * popup_ limits an opener to one pop-up at a time, stayActive_ remembers whether the data set is
 * to remain open afterwards, and settings_ carries the list's look to the next pop-up. The free
 * functions at the end turn an edit's keys into the filter text and caret for opening the list.
 */
#include "QorChoiceBaseU.h"

#include "DataSet.h"
#include "QorChoiceU.h"
#include "QorDBGrid.h"
#include "QorXmlNode.h"

#include <QLineEdit>

TQorChoiceBase::TQorChoiceBase() : settings_(std::make_unique<QorXmlNode>(QStringLiteral("Choice"))) {}

// popup_ is a QPointer, so it is null if the pop-up was already destroyed elsewhere, and the
// delete then does nothing.
TQorChoiceBase::~TQorChoiceBase() { delete popup_.data(); }

bool TQorChoiceBase::SetSettingsXml(const QString& xml)
{
  // The node is checked before it replaces the old one, so settings_ never becomes null;
  // closePopup dereferences it unchecked.
  std::unique_ptr<QorXmlNode> node = QorXmlNode::parse(xml);
  if (!node || node->name() != QStringLiteral("Choice"))
    return false;
  settings_ = std::move(node);
  return true;
}

void TQorChoiceBase::fillChoiceDataSet(const std::function<void()>& forFill,
                                       const std::function<void(bool&)>& forFillInactive)
{
  if (!ChoiceDataSet)
    return;
  if (!forFill && !forFillInactive) {
    // Read before open(), because afterwards the set is active either way and
    // closeUnlessStayActive could not tell who opened it.
    stayActive_ = ChoiceDataSet->active();
    if (!stayActive_)
      ChoiceDataSet->open();
  } else if (forFill) {
    stayActive_ = false;
    forFill();
  } else if (ChoiceDataSet->active()) {
    stayActive_ = true;
  } else {
    stayActive_ = false;
    // The handler receives the flag by reference, starting at false, so the data set is closed
    // after the choice unless the handler sets it to true.
    forFillInactive(stayActive_);
  }
}

void TQorChoiceBase::locateKey(const QVariant& key)
{
  // An error from locate is swallowed, so a key that cannot be searched for also ends on the first
  // record. ChoiceDataSet must be set before the call.
  try {
    if (key.isNull() || !key.isValid() || !ChoiceDataSet->locate(ChoiceKeyField, key))
      ChoiceDataSet->first();
  } catch (...) {
    ChoiceDataSet->first();
  }
}

bool TQorChoiceBase::openPopup(const TWinRect& rect, int buttonsWidth, const std::function<void()>& fill,
                               const std::function<void()>& locate, const QString& text, int caret, int selLength,
                               const std::function<void(TReturnProcFlag)>& onClose, QWidget* owner)
{
  if (popup_ || !ChoiceDataSet)
    return false;
  auto* popup = new TQorChoice(owner);
  // popup_ is assigned only after this block, so a failure in any step leaves it null and the
  // pop-up can be opened again later.
  try {
    fill();
    popup->SetDataSet(ChoiceDataSet);
    popup->ChoiceGrid()->ChoiceListMode = true;
    popup->ApplyChoiceGridFieldsSettings(settings_.get(), &ChoiceColumnWidths);
    popup->SwitchOnTextFilter();
    popup->SetVisualSettings(rect, buttonsWidth, SimpleView);
    if (Color.isValid() || ColorFont.isValid()) {
      QPalette pal = popup->palette();
      if (Color.isValid()) {
        pal.setColor(QPalette::Window, Color);
        pal.setColor(QPalette::Base, Color);
      }
      if (ColorFont.isValid()) {
        pal.setColor(QPalette::WindowText, ColorFont);
        pal.setColor(QPalette::Text, ColorFont);
      }
      popup->setPalette(pal);
    }
    popup->OnClose = onClose;
    try {
      locate();
    } catch (...) {
      ChoiceDataSet->first();
    }
    QLineEdit* fe = popup->ChoiceEdit();
    // Signals are blocked so that the initial text is not handled as typing; SetFilter applies it
    // once, after the caret is in place.
    fe->blockSignals(true);
    fe->setText(text);
    fe->blockSignals(false);
    // With a selection, caret is its start: for "abcd", caret 1 and length 2 select "bc".
    if (selLength > 0)
      fe->setSelection(caret, selLength);
    else
      fe->setCursorPosition(caret);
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
  // The window system may move a window as it is shown, in which case the placement is applied
  // once more.
  if (popup->pos() != at)
    popup->SetVisualSettings(rect, buttonsWidth, SimpleView);
  return true;
}

void TQorChoiceBase::closePopup(TReturnProcFlag flag, const std::function<void()>& afterHide,
                                const std::function<void(const QString&, TReturnProcFlag)>& choose)
{
  TQorChoice* popup = popup_;
  if (!popup)
    return;
  if (popup->SettingsChanged()) {
    // The list grid's look goes into the choice's settings through the grid's writer.
    while (QorXmlNode* old = settings_->firstChildElement())
      settings_->takeChild(old);
    popup->ChoiceGrid()->PrepareDataForStoreForm(*settings_, false);
  }
  // Cleared before hide(), since hiding can deactivate the pop-up and must not start another close
  // from within this one.
  popup->CloseOnDeactivate = false;
  popup->hide();
  const QString filterText = popup->ChoiceEdit()->text();
  // The destructor runs on return and also when afterHide or choose throws. Until then the list's
  // filter and current record stay as the user left them, so choose can read the record.
  // deleteLater is used because the close may have been started by the pop-up itself, whose code
  // is then still running.
  struct Finally {
    TQorChoiceBase* self;
    TQorChoice* popup;
    ~Finally()
    {
      popup->deleteLater();
      self->popup_ = nullptr;
      self->RemoveChoiceDataSetFilter();
      self->closeUnlessStayActive();
    }
  } finally{this, popup};
  if (afterHide)
    afterHide();
  if ((flag == rpfChoice || flag == rpfCtrlChoice) && choose)
    choose(filterText, flag);
}

void TQorChoiceBase::closeUnlessStayActive()
{
  if (ChoiceDataSet && !stayActive_)
    ChoiceDataSet->close();
}

void TQorChoiceBase::RemoveChoiceDataSetFilter()
{
  if (!ChoiceDataSet || !ChoiceDataSet->active() || !ChoiceDataSet->filtered())
    return;
  // The bookmark is taken while the filter is still on, as switching it off may move the cursor.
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

void TQorChoiceBase::currentChoiceValues(QVariant& key, QVariant& display) const
{
  // Cleared first, so a missing field yields a null value and not whatever the caller passed in.
  key = QVariant();
  display = QVariant();
  if (!ChoiceDataSet || !ChoiceDataSet->active() || ChoiceDataSet->recordCount() == 0)
    return;
  if (Field* f = ChoiceDataSet->findField(ChoiceKeyField))
    key = f->value();
  if (Field* f = ChoiceDataSet->findField(ChoiceDisplayField))
    display = f->value();
}

bool TQorChoiceBase::choiceToWrite(const QString& filterText, TReturnProcFlag flag, const NoRecordsHandler& onNoRecords,
                                   QVariant& key, QVariant& display, bool* chosen)
{
  currentChoiceValues(key, display);
  // rpfCtrlChoice does not count as a choice even with a record current. It goes to onNoRecords,
  // when given, with key and display already holding that record's values.
  bool doUpdate = !key.isNull() && key.isValid() && flag == rpfChoice;
  // Stored before the handler runs, so it stays false when the handler supplies the values.
  if (chosen)
    *chosen = doUpdate;
  if (!doUpdate && onNoRecords) {
    if (ChoiceDataSet && ChoiceDataSet->active())
      ChoiceDataSet->setFiltered(false);
    onNoRecords(filterText, key, display, doUpdate);
  }
  return doUpdate;
}

// For "abcd" with the caret at 2 and no selection, Backspace gives "acd" with caret 1 and Delete
// gives "abd" with caret 2. Backspace at the start and Delete at the end leave the text unchanged.
QString ChoiceFilterAfterRemoval(const QString& text, int selStart, int selLength, bool backspace, int& newCaret)
{
  QString t = text;
  if (selLength > 0) {
    newCaret = selStart;
    return t.remove(selStart, selLength);
  }
  if (backspace) {
    if (selStart <= 0) {
      newCaret = 0;
      return t;
    }
    newCaret = selStart - 1;
    return t.remove(selStart - 1, 1);
  }
  newCaret = selStart;
  return t.remove(selStart, 1);
}

bool ChoiceEditListKey(const QLineEdit& edit, int key, const QString& text,
                       const std::function<void(const QString&, int)>& execute, const std::function<void()>& clear)
{
  const QString t = edit.text();
  // selectionStart() is -1 without a selection, so the caret position is used then.
  const int selStart = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
  const int selLen = edit.hasSelectedText() ? int(edit.selectedText().size()) : 0;
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (key == Qt::Key_Delete && selLen == t.size()) {
      clear();
    } else {
      int caret = 0;
      const QString filter = ChoiceFilterAfterRemoval(t, selStart, selLen, key == Qt::Key_Backspace, caret);
      execute(filter, caret);
    }
    return true;
  }
  if (text.isEmpty() || text.at(0) < QChar(u' '))
    return false;
  // The new caret follows the typed text: "abcd" with "bc" selected and "x" typed runs
  // execute("axd", 2).
  execute(QString(t).replace(selStart, selLen, text), selStart + int(text.size()));
  return true;
}
