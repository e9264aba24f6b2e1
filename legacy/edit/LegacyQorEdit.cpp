#include "LegacyQorEdit.h"

#include "CompCN.h"
#include "DataSource.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>

namespace Internal::LegacyQorEdit {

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
  edit_->installEventFilter(this);
  connect(this, &QObject::objectNameChanged, this, &TQorEdit::rename);
  connect(edit_, &QLineEdit::textChanged, this, &TQorEdit::OnEditChange);
  connect(ellipsis_, &QToolButton::clicked, this, [this] {
    edit_->setFocus();
    emit OnEllipsisClick();
  });
  connect(combo_, &QToolButton::clicked, this, [this] {
    emit OnComboClick();
    if (dataSource_ && dataSource_->dataSet() && !list_) {
      OpenList(QString());
    }
    edit_->setCursorPosition(int(edit_->text().size()));
  });
}

TQorEdit::~TQorEdit()
{
  if (list_) {
    list_->disconnect(this);
    delete list_;
  }
}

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

bool TQorEdit::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != edit_ || event->type() != QEvent::KeyPress) {
    return QFrame::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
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
  if (key->key() == Qt::Key_Escape || enter || edit_->isReadOnly()) {
    return true;
  }
  emit OnEditKeyPress(text);
  if (key->key() != Qt::Key_Backspace && dataSource_ && dataSource_->dataSet() && ShowGridOnKeyDown && !list_) {
    OpenList(text);
    if (!ChoiseNew) {
      edit_->setCursorPosition(int(edit_->text().size()));
    }
    return true;
  }
  return false;
}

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
  list_ = new TCompCN(this, ds, search);
  if (!ChoiseNew) {
    edit_->setText(edit_->text() + typed);
  }
  emit BeforeShowGrid(this);
  QScreen* screen = QGuiApplication::screenAt(topLeft);
  if (!screen) {
    screen = QGuiApplication::primaryScreen();
  }
  list_->Place(editRect, screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
  list_->show();
  list_->activateWindow();
}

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
    emit OnChoise(this, list->Grid() ? dataSource_->dataSet() : nullptr);
  }
  if (ChoiseNew && search != edit_) {
    search->deleteLater();
  }
  list_ = nullptr;
  edit_->setFocus();
  edit_->setCursorPosition(int(edit_->text().size()));
  emit AfterHideGrid(this);
}

void TQorEdit::ListPicked() { closed(true); }
void TQorEdit::ListNotPicked() { closed(false); }
void TQorEdit::ListRefilter() { emit OnNeedToFilter(); }

} // namespace Legacy
