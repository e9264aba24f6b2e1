/*
 * Edits a grid cell in place. The delegate creates the editor, loads it with the cell's text and
 * remembers that text in InitialText; on commit it writes to the model only if the text has
 * changed. The editor offers buttons, keys and pastes to the grid's StateHooks, and input that is
 * neither taken nor refused goes to the ordinary line edit. Hooks may be unset, so each one is
 * tested before its call.
 */
#include "QorDBGridInplaceEditU.h"

#include "GlobalUMessages.h"
#include "QorEditMask.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>

namespace Internal::QorDBGridInplaceEditUImpl {

using Installer = void (*)(TQorDBGrid&);

// A function-local static is ready at first use, whatever the start-up order of other static
// objects. It stays null until an installer is set, and running it then does nothing.
Installer& choicesInstaller()
{
  static Installer installer = nullptr;
  return installer;
}

const QString& multiLinePasteQuestion()
{
  static const QString text =
      QStringLiteral("Текстът, който поставяте съдържа символи за преминаване на нов ред (Enter).") +
      QStringLiteral("\n\n") + QStringLiteral("Желаете ли да ги замените с интервали?");
  return text;
}

} // namespace Internal::QorDBGridInplaceEditUImpl

using namespace Internal::QorDBGridInplaceEditUImpl;

void TQorDBGrid::SetChoicesInstaller(void (*installer)(TQorDBGrid&)) { choicesInstaller() = installer; }

void RunQorDBGridChoicesInstaller(TQorDBGrid& grid)
{
  if (Installer i = choicesInstaller())
    i(grid);
}

bool TQorDBGrid::AllowKeyPress(QChar key) const
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active())
    return false;
  if (EditOnKeyPress || ds->recordCount() == 0 || ds->state() == DataSetState::Edit ||
      ds->state() == DataSetState::Insert)
    return true;
  // Reached in a browsed, non-empty data set with EditOnKeyPress off. Control characters except
  // Backspace pass: Tab (9) gives true, Backspace (8) and "a" (97) give false.
  return key.unicode() < 32 && key.unicode() != 8;
}

QLineEdit* TQorDBGrid::InplaceEditor() const
{
  if (state() != QAbstractItemView::EditingState)
    return nullptr;
  // The cast gives null when the current cell holds some other widget, so callers get only the
  // grid's own editor.
  return qobject_cast<TQorDBGridInplaceEdit*>(indexWidget(currentIndex()));
}

void TQorDBGrid::HideEditor()
{
  if (QLineEdit* e = InplaceEditor())
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

void TQorDBGrid::ShowEditor()
{
  const QModelIndex cur = currentIndex();
  if (cur.isValid() && !readOnly_ && (qorOptions_ & QorOpt(udgEditing)) && state() != QAbstractItemView::EditingState)
    edit(cur);
}

// ---------------------------------------------------------------------------
// The delegate's editor side

QWidget* TQorDBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const
{
  auto* e = new TQorDBGridInplaceEdit(grid_, parent);
  DataSetTableModel* m = grid_->Model();
  // The mask is applied before the view calls setEditorData, so the InitialText read back there
  // already has its masked form.
  if (Field* f = m ? m->fieldAt(index.column()) : nullptr)
    TQorEditMask(f->editMask).Apply(*e);
  e->SetViewButtonFlags();
  return e;
}

void TQorDBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  auto* e = qobject_cast<TQorDBGridInplaceEdit*>(editor);
  if (!e) {
    QStyledItemDelegate::setEditorData(editor, index);
    return;
  }
  QString text;
  // A text from the hook comes first. Otherwise the data set's current record supplies the field's
  // edit text, and any other row shows the model's display text.
  if (!(grid_->StateHooks.cellText && grid_->StateHooks.cellText(index, text))) {
    DataSetTableModel* m = grid_->Model();
    Field* f = m ? m->fieldAt(index.column()) : nullptr;
    DataSet* ds = grid_->GetDataSet();
    // Record numbers start at 1 and model rows at 0, so row 4 is record 5.
    if (f && ds && ds->recNo() == index.row() + 1)
      text = f->editText();
    else
      text = index.data(Qt::DisplayRole).toString();
  }
  // A change of the row under an editor the user typed in keeps the typing.
  if (e->isModified() && e->text() != e->InitialText)
    return;
  e->setText(text);
  // Read back from the editor because a mask can alter what was set; comparing with the raw text
  // would make an untouched editor look changed.
  e->InitialText = e->text();
  e->setModified(false);
  e->selectAll();
}

void TQorDBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  auto* e = qobject_cast<TQorDBGridInplaceEdit*>(editor);
  if (!e) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  // An untouched editor writes nothing (a join text stays out of the key).
  if (e->text() == e->InitialText)
    return;
  DataSetTableModel* m = grid_->Model();
  Field* f = m ? m->fieldAt(index.column()) : nullptr;
  // A column without a field or a mask gives an empty mask, and the text is then written as typed.
  const TQorEditMask mask(f ? f->editMask : QString());
  // A refused text stays "typed": the next post or move tries it again.
  if (model->setData(index, mask.IsEmpty() ? e->text() : mask.TextToStore(e->displayText()), DataSetTableModel::TextRole))
    e->InitialText = e->text();
}

bool TQorDBGridDelegate::eventFilter(QObject* editor, QEvent* event)
{
  // The editor stays open while another window (a choice, a question) has
  // the activation; it closes when the focus moves on inside the form.
  if (event->type() == QEvent::FocusOut && qobject_cast<TQorDBGridInplaceEdit*>(editor)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Returning here keeps the event from the base filter, which would commit and close the editor
    // on losing the focus.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
      return false;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Drops the keypad modifier, so Ctrl+Enter on the numeric keypad matches too.
    const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::ControlModifier) {
      // Taken by the choice, the key neither ends the editing nor reaches the
      // grid; otherwise it goes on to the grid (and its OnKeyDownNew).
      if (grid_->StateHooks.doCtrlEnterIfQorChoice && grid_->StateHooks.doCtrlEnterIfQorChoice())
        return true;
    }
  }
  return QStyledItemDelegate::eventFilter(editor, event);
}

// ---------------------------------------------------------------------------
// TQorDBGridInplaceEdit

TQorDBGridInplaceEdit::TQorDBGridInplaceEdit(TQorDBGrid* grid, QWidget* parent)
    : TQorButtonEdit(parent, 0), grid_(grid)
{
  setObjectName(QStringLiteral("QorDBGridInplaceEdit"));
  setFrame(false);
}

void TQorDBGridInplaceEdit::SetViewButtonFlags()
{
  // Both buttons stay hidden without a grid, without a selected field or in a read-only grid. A
  // choice reported by the hook shows the drop-down even on a read-only column, while the calendar
  // of a date field needs a writable one; pure time fields get none.
  bool dropDown = false, push = false;
  Field* f = grid_ ? grid_->SelectedField() : nullptr;
  if (f && !grid_->ReadOnly()) {
    bool choice = false;
    if (grid_->StateHooks.editorChoiceButtons)
      grid_->StateHooks.editorChoiceButtons(choice, push);
    const GridColumn* c = grid_->Model() ? grid_->Model()->columnAt(grid_->SelectedColumn()) : nullptr;
    const bool columnReadOnly = (c && c->readOnly) || f->readOnly;
    dropDown = choice || (!columnReadOnly && isDateTimeType(f->dataType()) && f->dataType() != FieldType::Time);
  }
  SetButtonsShown(dropDown, push);
}

void TQorDBGridInplaceEdit::DropDownClick()
{
  if (grid_ && grid_->StateHooks.editorDropDown)
    grid_->StateHooks.editorDropDown();
}

void TQorDBGridInplaceEdit::PushClick()
{
  if (grid_ && grid_->StateHooks.editorPush)
    grid_->StateHooks.editorPush();
}

void TQorDBGridInplaceEdit::ButtonReleased(Qt::KeyboardModifiers mods)
{
  // Passing true stands in for the grid's own mouse-down check, as the press landed on the editor.
  // The modifiers must be exactly Ctrl or exactly Shift; both together do nothing.
  if (grid_ && (mods == Qt::ControlModifier || mods == Qt::ShiftModifier))
    grid_->ApplySelRows(true, mods);
}

void TQorDBGridInplaceEdit::keyPressEvent(QKeyEvent* e)
{
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (!grid_) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  TQorDBGridStateHooks& h = grid_->StateHooks;
  if (mods == Qt::AltModifier && (key == Qt::Key_Down || key == Qt::Key_Up)) {
    // The grid's Alt+Down opens the column's choice; nothing else drops down.
    if (key == Qt::Key_Down && h.doAltArrowDownIfQorChoice && h.doAltArrowDownIfQorChoice()) {
      e->accept();
      return;
    }
    // Ignoring the event passes it on to the parent widget without the line edit acting on it.
    e->ignore();
    return;
  }
  // Deletion keys are settled before the typed-text branch. In a browsed row with EditOnKeyPress
  // off they are swallowed, so the text cannot change without an edit.
  if (!grid_->ReadOnly() && (key == Qt::Key_Backspace || (key == Qt::Key_Delete && mods != Qt::ControlModifier))) {
    DataSet* ds = grid_->GetDataSet();
    if (!grid_->EditOnKeyPress && ds && ds->state() == DataSetState::Browse) {
      e->accept();
      return;
    }
    // The hook gets the key code and an empty string for a deletion, but 0 and the typed text for
    // a character.
    if (h.editorChoiceKey && h.editorChoiceKey(*this, key, QString())) {
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
    return;
  }
  // Tested before the line edit sees the key; its built-in paste would skip the column choice and
  // the question about line breaks.
  if (e->matches(QKeySequence::Paste)) {
    PasteFromClipboard();
    e->accept();
    return;
  }
  const QString typed = e->text();
  if (!typed.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    QChar ch = typed.at(0);
    if (!grid_->AllowKeyPress(ch)) {
      e->accept();
      return;
    }
    bool accept = true;
    if (!grid_->ReadOnly() && ch >= QChar(u' ') && h.editorChoiceKey && h.editorChoiceKey(*this, 0, typed))
      accept = false;
    // Runs even when the choice has taken the key. The handler may change ch: a null character
    // drops the key, and "a" turned into "A" is inserted below in place of the original.
    if (grid_->OnKeyPressUnicode)
      grid_->OnKeyPressUnicode(*grid_, ch);
    e->accept();
    if (!accept || ch.isNull() || ch == QChar(u'\n'))
      return;
    if (ch != typed.at(0)) {
      insert(QString(ch));
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

void TQorDBGridInplaceEdit::contextMenuEvent(QContextMenuEvent* e)
{
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions())
    if (a->objectName() == QStringLiteral("edit-paste")) {
      // Removes the menu's built-in paste connection; otherwise one click would paste twice.
      disconnect(a, nullptr, this, nullptr);
      connect(a, &QAction::triggered, this, [this] { PasteFromClipboard(); });
    }
  menu->exec(e->globalPos());
  delete menu;
}

void TQorDBGridInplaceEdit::PasteFromClipboard()
{
  // The button state is refreshed first because DropDownShown() below decides whether the paste is
  // offered to the column choice.
  SetViewButtonFlags();
  if (!grid_)
    return;
  if (DropDownShown() && grid_->StateHooks.editorChoicePaste && grid_->StateHooks.editorChoicePaste(*this))
    return;
  QClipboard* cb = QApplication::clipboard();
  QString t = cb->text();
  // The question runs its own event loop, in which this editor may be destroyed; the guarded
  // pointer tells whether it still exists.
  QPointer<TQorDBGridInplaceEdit> self(this);
  if (t.contains(QLatin1Char('\n')) &&
      MessageDlgQor(multiLinePasteQuestion(), mtConfirmation, mbYes | mbNo, 0) == mrYes) {
    // The pair is replaced before the single line feed, so "a\r\nb" becomes "a b" with no stray
    // carriage return. The joined text goes back to the clipboard because paste() reads it from
    // there.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    cb->setText(t.trimmed());
  }
  if (self)
    paste();
}
