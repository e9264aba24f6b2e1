/*
 * Joins a line edit with two optional buttons and runs the life of the pick list that opens over
 * the data set of the data source. An event filter on the three inner widgets turns their mouse,
 * key and focus events into this control's signals, and only a key press can be swallowed there. A
 * typed character or the combo button leads to OpenList, which stores the list in list_. The list
 * reports back through ListPicked or ListNotPicked, and closed then restores the edit and clears
 * list_. While list_ is set, no second list can open.
 */
#include "LegacyQorEdit.h"

#include "CompCN.h"
#include "DataSource.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

namespace Internal::LegacyQorEdit {

// Builds a hidden, sunken frame, 21 pixels wide, around one flat button. The panel is returned and
// the button comes back through the reference argument; Qt's parent chain owns both. Starting
// hidden matches the false initial values of ellipsisVisible_ and comboVisible_.
QFrame* buttonPanel(QWidget* parent, QToolButton*& button, const QString& mark)
{
  auto* panel = new QFrame(parent);
  panel->setFixedWidth(21);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setLineWidth(1);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(1, 1, 1, 1);
  button = new QToolButton(panel);
  button->setAutoRaise(true);
  button->setText(mark);
  button->setIconSize(QSize(15, 15));
  // Without focus of its own, a clicked button leaves the focus where it is, so clicking causes no
  // focus-out on the inner edit.
  button->setFocusPolicy(Qt::NoFocus);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(button);
  panel->hide();
  return panel;
}

} // namespace Internal::LegacyQorEdit

namespace Legacy {

TQorEdit::TQorEdit(QWidget* parent) : QFrame(parent)
{
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setLineWidth(1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  edit_ = new QLineEdit(this);
  edit_->setFrame(false);
  layout->addWidget(edit_);
  ellipsisPanel_ = Internal::LegacyQorEdit::buttonPanel(this, ellipsis_, QStringLiteral("..."));
  comboPanel_ = Internal::LegacyQorEdit::buttonPanel(this, combo_, QStringLiteral("▾"));
  layout->addWidget(ellipsisPanel_);
  layout->addWidget(comboPanel_);
  setFocusProxy(edit_);
  resize(130, 22);
  // These three filters feed eventFilter; a widget without one would send none of its mouse or key
  // signals.
  edit_->installEventFilter(this);
  ellipsis_->installEventFilter(this);
  combo_->installEventFilter(this);
  // textEdited fires for user input only, so the setText inside applyCharCase cannot call it
  // again.
  connect(edit_, &QLineEdit::textEdited, this, [this] { applyCharCase(); });
  connect(this, &QObject::objectNameChanged, this, &TQorEdit::rename);
  connect(edit_, &QLineEdit::textChanged, this, &TQorEdit::OnEditChange);
  connect(ellipsis_, &QToolButton::clicked, this, [this] {
    edit_->setFocus();
    emit OnEllipsisClick();
  });
  connect(combo_, &QToolButton::clicked, this, [this] {
    emit OnComboClick();
    // The list is tested after the signal, because a handler of OnComboClick may have set the data
    // source or opened the list itself.
    if (dataSource_ && dataSource_->dataSet() && !list_) {
      OpenList(QString());
    }
    edit_->setCursorPosition(int(edit_->text().size()));
  });
}

// The list goes first, while the inner edit still exists: it keeps a plain pointer to its search
// control, which is a child of this widget and dies in the base destructor.
TQorEdit::~TQorEdit()
{
  if (list_) {
    list_->disconnect(this);
    delete list_;
  }
}

// Runs on each change of the object name and derives the children's names from it: "Cust" gives
// "CustEdit", "CustEllipsis" and "CustCombo". The two panels get the same fixed names in every
// instance.
void TQorEdit::rename()
{
  edit_->setObjectName(objectName() + QStringLiteral("Edit"));
  ellipsis_->setObjectName(objectName() + QStringLiteral("Ellipsis"));
  combo_->setObjectName(objectName() + QStringLiteral("Combo"));
  ellipsisPanel_->setObjectName(QStringLiteral("EllipsisPanel"));
  comboPanel_->setObjectName(QStringLiteral("ComboPanel"));
}

void TQorEdit::SetEllipsisVisible(bool value)
{
  ellipsisVisible_ = value;
  ellipsisPanel_->setVisible(value);
}

void TQorEdit::SetComboVisible(bool value)
{
  comboVisible_ = value;
  comboPanel_->setVisible(value);
}

void TQorEdit::SetText(const QString& text)
{
  // An equal text is skipped because QLineEdit::setText would still clear the selection and the
  // undo history and move the cursor to the end.
  if (edit_->text() != text) {
    edit_->setText(text);
  }
}

void TQorEdit::SetEditFont(const QFont& font)
{
  edit_->setFont(font);
  ellipsis_->setFont(font);
  combo_->setFont(font);
}

// Rebuilds all three tool tips from the stored hints and flags. An empty tool tip shows nothing,
// and the hint text survives while its flag is off, so the setters may be called in either order.
void TQorEdit::applyHints()
{
  ellipsis_->setToolTip(ellipsisShowHint_ ? ellipsisHint_ : QString());
  combo_->setToolTip(comboShowHint_ ? comboHint_ : QString());
  edit_->setToolTip(editShowHint_ ? editHint_ : QString());
}

void TQorEdit::SetEllipsisHint(const QString& hint)
{
  ellipsisHint_ = hint;
  applyHints();
}

void TQorEdit::SetEllipsisShowHint(bool show)
{
  ellipsisShowHint_ = show;
  applyHints();
}

void TQorEdit::SetComboHint(const QString& hint)
{
  comboHint_ = hint;
  applyHints();
}

void TQorEdit::SetComboShowHint(bool show)
{
  comboShowHint_ = show;
  applyHints();
}

void TQorEdit::SetEditHint(const QString& hint)
{
  editHint_ = hint;
  applyHints();
}

void TQorEdit::SetEditShowHint(bool show)
{
  editShowHint_ = show;
  applyHints();
}

namespace {

// Gives the widget one popup menu, or with null its default context menu again. The menu is the
// context object of the connection, so the connection ends when the menu is destroyed.
void attachMenu(QWidget* w, QMenu* menu)
{
  // Removes the earlier menu's connection, or both menus would open one after the other. It drops
  // every connection to this signal of the widget, including those made elsewhere.
  QObject::disconnect(w, &QWidget::customContextMenuRequested, nullptr, nullptr);
  w->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
  if (menu) {
    QObject::connect(w, &QWidget::customContextMenuRequested, menu,
                     [w, menu](const QPoint& at) { menu->exec(w->mapToGlobal(at)); });
  }
}

} // namespace

void TQorEdit::SetEllipsisPopupMenu(QMenu* menu) { attachMenu(ellipsis_, menu); }
void TQorEdit::SetComboPopupMenu(QMenu* menu) { attachMenu(combo_, menu); }
void TQorEdit::SetEditPopupMenu(QMenu* menu) { attachMenu(edit_, menu); }

QColor TQorEdit::EditColor() const { return edit_->palette().color(QPalette::Base); }

void TQorEdit::SetEditColor(const QColor& color)
{
  QPalette p = edit_->palette();
  p.setColor(QPalette::Base, color);
  edit_->setPalette(p);
}

void TQorEdit::SetEditCharCase(TEditCharCase value)
{
  charCase_ = value;
  applyCharCase();
}

// Rewrites the text in the chosen case after user input or a change of the setting. The cursor is
// put back because setText moves it to the end, which would disturb typing in the middle of a
// word.
void TQorEdit::applyCharCase()
{
  if (charCase_ == ecNormal) {
    return;
  }
  const QString text = edit_->text();
  const QString cased = charCase_ == ecUpperCase ? text.toUpper() : text.toLower();
  if (cased != text) {
    const int at = edit_->cursorPosition();
    edit_->setText(cased);
    edit_->setCursorPosition(at);
  }
}

void TQorEdit::SetEditMaxLength(int length)
{
  // 0 means no limit.
  maxLength_ = std::max(0, length);
  // Negative lengths have become 0 by now, and 0 maps to 32767, the default maximum of QLineEdit.
  edit_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TQorEdit::SetControlEnabled(bool value)
{
  edit_->setEnabled(value);
  ellipsis_->setEnabled(value);
  combo_->setEnabled(value);
}

// Forwards the mouse events of either button as signals and returns false, so the button still
// handles them itself.
bool TQorEdit::buttonEvent(QToolButton* button, QEvent* event)
{
  const bool ellipsis = button == ellipsis_;
  // The cast comes before the type is known; m may be used only in the mouse cases below.
  auto* m = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
  case QEvent::MouseButtonDblClick:
    ellipsis ? emit OnEllipsisDblClick() : emit OnComboDblClick();
    break;
  case QEvent::MouseButtonPress:
    ellipsis ? emit OnEllipsisMouseDown(m->button(), m->modifiers(), m->position().toPoint())
             : emit OnComboMouseDown(m->button(), m->modifiers(), m->position().toPoint());
    break;
  case QEvent::MouseMove:
    ellipsis ? emit OnEllipsisMouseMove(m->modifiers(), m->position().toPoint())
             : emit OnComboMouseMove(m->modifiers(), m->position().toPoint());
    break;
  case QEvent::MouseButtonRelease:
    ellipsis ? emit OnEllipsisMouseUp(m->button(), m->modifiers(), m->position().toPoint())
             : emit OnComboMouseUp(m->button(), m->modifiers(), m->position().toPoint());
    break;
  default: break;
  }
  return false;
}

bool TQorEdit::editEvent(QEvent* event)
{
  switch (event->type()) {
  case QEvent::KeyPress: return editKeyPress(static_cast<QKeyEvent*>(event));
  case QEvent::KeyRelease: {
    auto* key = static_cast<QKeyEvent*>(event);
    emit OnEditKeyUp(key->key(), key->modifiers());
    break;
  }
  case QEvent::FocusIn:
    emit OnEditEnter();
    if (EditAutoSelect) {
      // Queued so that the selection happens after the current event; a mouse press that gave the
      // focus would otherwise set the cursor and clear it.
      QMetaObject::invokeMethod(edit_, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    break;
  case QEvent::FocusOut: emit OnEditExit(); break;
  case QEvent::MouseButtonPress: {
    auto* m = static_cast<QMouseEvent*>(event);
    emit OnEditMouseDown(m->button(), m->modifiers(), m->position().toPoint());
    break;
  }
  case QEvent::MouseMove: {
    auto* m = static_cast<QMouseEvent*>(event);
    emit OnEditMouseMove(m->modifiers(), m->position().toPoint());
    break;
  }
  case QEvent::MouseButtonRelease: {
    auto* m = static_cast<QMouseEvent*>(event);
    emit OnEditMouseUp(m->button(), m->modifiers(), m->position().toPoint());
    // A click counts only when the left button is released inside the edit; dragging out and
    // letting go gives OnEditMouseUp alone.
    if (m->button() == Qt::LeftButton && edit_->rect().contains(m->position().toPoint())) {
      emit OnEditClick();
    }
    break;
  }
  case QEvent::MouseButtonDblClick: emit OnEditDblClick(); break;
  default: break;
  }
  return false;
}

bool TQorEdit::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == ellipsis_ || watched == combo_) {
    buttonEvent(static_cast<QToolButton*>(watched), event);
    return QFrame::eventFilter(watched, event);
  }
  if (watched != edit_) {
    return QFrame::eventFilter(watched, event);
  }
  return editEvent(event) || QFrame::eventFilter(watched, event);
}

// Returns true to keep the key from the inner edit. Button shortcuts come first, then
// OnEditKeyDown for every key, then OnEditKeyPress for character input into a writable edit.
bool TQorEdit::editKeyPress(QKeyEvent* key)
{
  // Masks out the keypad flag, so Ctrl with the keypad's Enter compares equal to Ctrl alone.
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (enter && mods == Qt::ControlModifier && ellipsisVisible_) {
    ellipsis_->click();
  } else if (key->key() == Qt::Key_Down && mods == Qt::AltModifier && comboVisible_) {
    combo_->click();
  }
  emit OnEditKeyDown(key->key(), key->modifiers());
  const QString text = key->text();
  const bool character = !text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier));
  if (!character && !enter && key->key() != Qt::Key_Escape) {
    return false; // navigation keys reach the edit as usual
  }
  edit_->deselect();
  // Escape and Enter stop here, as does character input into a read-only edit, so QLineEdit does
  // not emit returnPressed.
  if (key->key() == Qt::Key_Escape || enter || edit_->isReadOnly()) {
    return true;
  }
  emit OnEditKeyPress(text);
  if (key->key() != Qt::Key_Backspace && dataSource_ && dataSource_->dataSet() && ShowGridOnKeyDown && !list_) {
    // OpenList places the typed text itself, so the key must be swallowed: with "ab" in the edit,
    // typing "c" gives "abc", while returning false would add a second "c".
    OpenList(text);
    if (!ChoiseNew) {
      edit_->setCursorPosition(int(edit_->text().size()));
    }
    return true;
  }
  return false;
}

// Creates, places and shows the list. With ChoiseNew a temporary edit covers the hidden inner edit
// and takes the typed text; otherwise the text is appended to the inner edit.
void TQorEdit::OpenList(const QString& typed)
{
  DataSet* ds = dataSource_ ? dataSource_->dataSet() : nullptr;
  if (!ds || list_) {
    return;
  }
  const QPoint topLeft = mapToGlobal(QPoint(0, 0));
  const QRect editRect(topLeft, size());
  QLineEdit* search = edit_;
  if (ChoiseNew) {
    search = new QLineEdit(this);
    search->setGeometry(edit_->geometry());
    search->setText(typed);
    edit_->hide();
    search->show();
  }
  // list_ is set before the typed text is appended and before BeforeShowGrid, so handlers of both
  // signals already find the open list through List().
  list_ = new TCompCN(this, ds, search);
  if (!ChoiseNew) {
    edit_->setText(edit_->text() + typed);
  }
  emit BeforeShowGrid(this);
  // screenAt gives null when the corner lies off every screen; the primary screen, and then a
  // fixed rectangle, stand in.
  QScreen* screen = QGuiApplication::screenAt(topLeft);
  if (!screen) {
    screen = QGuiApplication::primaryScreen();
  }
  list_->Place(editRect, screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
  list_->show();
  list_->activateWindow();
}

// Ends the list's session in a fixed order: restore the texts, announce the pick, forget the list,
// return the focus. A second call finds list_ null and does nothing. The list object itself is not
// deleted here.
void TQorEdit::closed(bool picked)
{
  TCompCN* list = list_;
  if (!list) {
    return;
  }
  QLineEdit* search = list->SearchControl();
  if (list->SavedReadOnly()) {
    search->setText(list->SavedText());
    edit_->show();
  }
  if (ChoiseNew) {
    list->hide();
    edit_->setText(list->SavedText());
    edit_->show();
  }
  if (picked) {
    // Emitted after the saved text is back, so text a handler writes into the edit stays. list_ is
    // still set, so OpenList does nothing from here.
    emit OnChoise(this, list->Grid() ? dataSource_->dataSet() : nullptr);
  }
  // ChoiseNew is public and may change while the list is open; comparing the pointers keeps the
  // inner edit from being deleted. Deletion is deferred because the call may come from an event of
  // the search edit.
  if (ChoiseNew && search != edit_) {
    search->deleteLater();
  }
  // Cleared before AfterHideGrid, so a handler of that signal can open a new list.
  list_ = nullptr;
  edit_->setFocus();
  edit_->setCursorPosition(int(edit_->text().size()));
  emit AfterHideGrid(this);
}

void TQorEdit::ListPicked() { closed(true); }
void TQorEdit::ListNotPicked() { closed(false); }
void TQorEdit::ListRefilter() { emit OnNeedToFilter(); }

} // namespace Legacy
