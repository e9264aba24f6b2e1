/*
 * Ties a plain text editor to one field of a data set. Typed text goes into the field at once,
 * while changes of the field, the record or the state come back through the link's signals and end
 * in showField. The binding decides when a pending edit is posted and which keys are commands; the
 * widget only forwards events to it and carries out what needs the editor. Binding to a source
 * creates a new link, so the signals have to be wired again afterwards, which SetDataSource and
 * FormEndDock do through wireLink.
 */
#include "DriftMemoU.h"

#include "DataFieldLink.h"
#include "DataSet.h"
#include "DataSource.h"
#include "GlobalObjectsAddInU.h"
#include "GlobalVariablesU.h"
#include "NomDialogLook.h"
#include "QorXmlNode.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// ---- TDriftMemoBinding -----------------------------------------------------------

TDriftMemoBinding::~TDriftMemoBinding() = default;

// The former link is destroyed here together with its signal connections. A null source leaves no
// link but still stores the field name, which lets StartDock unbind without losing it.
void TDriftMemoBinding::SetDataSource(DataSource* source, const QString& fieldName)
{
  source_ = source;
  fieldName_ = fieldName;
  link_ = source ? std::make_unique<DataFieldLink>(source, fieldName) : nullptr;
}

// A source destroyed elsewhere reads as null through the QPointer, and a closed data set counts as
// none, so callers need only one test.
DataSet* TDriftMemoBinding::OpenDataSet() const
{
  DataSet* ds = source_ ? source_->dataSet() : nullptr;
  return ds && ds->active() ? ds : nullptr;
}

void TDriftMemoBinding::CheckBrowseMode() const
{
  if (DataSet* ds = OpenDataSet())
    ds->checkBrowseMode();
}

void TDriftMemoBinding::StartDock()
{
  // The order matters: unbinding clears source_, so the source must be remembered and the pending
  // edit settled before that.
  remembered_ = source_;
  CheckBrowseMode();
  SetDataSource(nullptr, fieldName_);
}

void TDriftMemoBinding::EndDock()
{
  // Needs a preceding StartDock, since remembered_ is otherwise null and the call unbinds. If the
  // source was destroyed during the drag, the memo likewise stays unbound.
  SetDataSource(remembered_, fieldName_);
  remembered_ = nullptr;
}

bool TDriftMemoBinding::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& selectAll) const
{
  selectAll = false;
  // The keypad flag is masked out before the comparison, so it doesn't spoil a match, while
  // Ctrl+Shift+S or Ctrl+Alt+S differs from plain Ctrl and is left to the editor.
  if (!OpenDataSet() || (modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
    return false;
  if (key == Qt::Key_A) {
    selectAll = true;
    return true;
  }
  if (key == Qt::Key_S) {
    CheckBrowseMode();
    return true;
  }
  return false;
}

// ---- TDriftMemo ------------------------------------------------------------------

TDriftMemo::TDriftMemo(QWidget* owner) : QWidget(owner)
{
  setObjectName(QStringLiteral("DriftMemo"));
  ApplyDriftPaneLook(this, 493, 291);
  Panel1 = AddDriftPanel1(this);
  TntDBMemo1 = new QPlainTextEdit(Panel1);
  TntDBMemo1->setObjectName(QStringLiteral("TntDBMemo1"));
  TntDBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TntDBMemo1->setTabChangesFocus(false);
  TntDBMemo1->setReadOnly(true);
  Panel1->layout()->addWidget(TntDBMemo1);
  TntDBMemo1->installEventFilter(this);
  connect(TntDBMemo1, &QPlainTextEdit::textChanged, this, [this] {
    // setPlainText also emits textChanged; without showing_ a text merely being displayed would be
    // written back as if the user had typed it.
    if (showing_ || !Binding.Link())
      return;
    // The typed text goes into the field at once, so a post sees it.
    Binding.Link()->writeText(TntDBMemo1->toPlainText());
  });
  DefaultVisualSettings();
}

TDriftMemo::~TDriftMemo() = default;

void TDriftMemo::SetDataSource(DataSource* source, const QString& fieldName)
{
  Binding.SetDataSource(source, fieldName);
  wireLink();
}

void TDriftMemo::wireLink()
{
  // Expects a link fresh from SetDataSource or EndDock; wiring the same link twice would run
  // showField twice per signal.
  if (DataFieldLink* link = Binding.Link()) {
    connect(link, &DataFieldLink::changed, this, [this] { showField(); });
    connect(link, &DataFieldLink::recordChanged, this, [this] { showField(); });
    connect(link, &DataFieldLink::stateChanged, this, [this] { showField(); });
  }
  showField();
}

void TDriftMemo::showField()
{
  DataFieldLink* link = Binding.Link();
  const QString text = link && link->field() ? link->editText() : QString();
  // Set before the early return below, so a change of state takes effect even when the text stays
  // the same.
  TntDBMemo1->setReadOnly(!link || !link->field() || !link->canModify());
  // Typing comes back here through the link's signals. Setting an equal text again would reset the
  // cursor and the undo history in the middle of typing.
  if (TntDBMemo1->toPlainText() == text)
    return;
  showing_ = true;
  TntDBMemo1->setPlainText(text);
  showing_ = false;
}

void TDriftMemo::DefaultVisualSettings()
{
  if (DefaultFont)
    TntDBMemo1->setFont(*DefaultFont);
  QPalette p = TntDBMemo1->palette();
  p.setColor(QPalette::Base, QGuiApplication::palette().color(QPalette::Base));
  TntDBMemo1->setPalette(p);
}

void TDriftMemo::LoadVisualSettings(const QorXmlNode* node)
{
  if (!node)
    return;
  QPalette p = TntDBMemo1->palette();
  TAddInFont f{TntDBMemo1->font(), p.color(QPalette::Text), 1};
  QColor color = p.color(QPalette::Base);
  ReadFontColorSet(*node, f, color);
  TntDBMemo1->setFont(f.font);
  p.setColor(QPalette::Text, f.color);
  p.setColor(QPalette::Base, color);
  TntDBMemo1->setPalette(p);
}

void TDriftMemo::PrepareVisualSettings(QorXmlNode* node) const
{
  if (node) {
    const QPalette p = TntDBMemo1->palette();
    WriteFontColorSet(*node, {TntDBMemo1->font(), p.color(QPalette::Text), 1}, p.color(QPalette::Base));
  }
}

void TDriftMemo::FormStartDock()
{
  Binding.StartDock();
  // With the link gone this empties the editor and makes it read-only for the length of the drag.
  showField();
}

void TDriftMemo::FormEndDock()
{
  Binding.EndDock();
  wireLink();
}

void TDriftMemo::TntDBMemo1Exit()
{
  Binding.CheckBrowseMode();
}

bool TDriftMemo::TntDBMemo1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
  bool selectAll = false;
  const bool taken = Binding.KeyDown(key, modifiers, selectAll);
  if (selectAll)
    TntDBMemo1->selectAll();
  return taken;
}

bool TDriftMemo::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == TntDBMemo1) {
    if (event->type() == QEvent::FocusOut)
      TntDBMemo1Exit();
    else if (event->type() == QEvent::KeyPress) {
      // A taken key is swallowed here, so the editor doesn't act on it as well. The focus event
      // above is passed on, because the editor needs it too.
      auto* key = static_cast<QKeyEvent*>(event);
      if (TntDBMemo1KeyDown(key->key(), key->modifiers()))
        return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
