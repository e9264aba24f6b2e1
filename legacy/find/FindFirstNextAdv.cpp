/*
 * Builds the find bar and handles its input; the searches themselves run through Search. The four
 * buttons, and Enter in the edit, each call Search with a direction, while F12 opens the options
 * dialog if that is allowed. The popup menu and the dialog both write to options_, which a search
 * reads when it starts. The progress window's cancel request only sets cancelled_, which the
 * running search has to test.
 */
#include "FindFirstNextAdv.h"
#include "FindFirstNext.h"

#include "FNAnimateU.h"

#include <QKeyEvent>
#include <QMenu>

namespace Legacy {

// The index picks the hint and the mark and equals the TFindDirection value the button starts. It
// must be 0 to 3, as it is not checked.
TFirstNextSpeedBtn::TFirstNextSpeedBtn(int index, QWidget* parent) : QToolButton(parent), index_(index)
{
  static const char* const hints[] = {"Първи отговарящ", "Предходен отговарящ", "Следващ отговарящ",
                                      "Последен отговарящ"};
  static const char* const marks[] = {"|<", "<", ">", ">|"};
  setToolTip(QString::fromUtf8(hints[index]));
  setText(QString::fromLatin1(marks[index]));
  // Keeps the focus in the search text when a button is clicked.
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::CustomContextMenu);
}

TFirstNextEdit::TFirstNextEdit(QWidget* parent) : QLineEdit(parent)
{
  setToolTip(QStringLiteral("Низ за търсене"));
  setCursor(Qt::IBeamCursor);
}

bool TFirstNextEdit::event(QEvent* event)
{
  // Enter belongs to the search, before any shortcut of the form (the grid's
  // Enter command among them) can take it.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      // Accepting the override makes Qt deliver Enter as an ordinary key press, which
      // keyPressEvent then turns into searchRequested.
      event->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

// F12 and plain Enter are not passed on to QLineEdit, so returnPressed is not emitted for that
// Enter; other keys edit the text as usual.
void TFirstNextEdit::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_F12) {
    emit optionsRequested();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    emit searchRequested();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

TFindFirstNextAdv::TFindFirstNextAdv(QWidget* parent) : QFrame(parent)
{
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new TFirstNextSpeedBtn(i, this);
    buttons_[i]->setAutoRaise(flatButtons_);
    connect(buttons_[i], &QToolButton::clicked, this, [this, i] { Search(TFindDirection(i)); });
    connect(buttons_[i], &QWidget::customContextMenuRequested, this,
            [this, i](const QPoint& pos) { popup_->exec(buttons_[i]->mapToGlobal(pos)); });
  }
  edit_ = new TFirstNextEdit(this);
  setFocusProxy(edit_);
  connect(edit_, &TFirstNextEdit::searchRequested, this, [this] { Search(fdNext); });
  connect(edit_, &TFirstNextEdit::optionsRequested, this, [this] {
    if (showOptionsForm_) {
      ShowOptions();
    }
  });
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("TFirstNextPopup"));
  static const char* const items[] = {"Търсене в колона", "Глобално търсене", "Търсене на поле"};
  for (int k = 0; k < 3; ++k) {
    kindActions_[k] = popup_->addAction(QString::fromUtf8(items[k]));
    kindActions_[k]->setCheckable(true);
    // The position in the menu is the TKindFind value, so the items must stay in the order of that
    // enum.
    connect(kindActions_[k], &QAction::triggered, this, [this, k] { options_.KindFind = TKindFind(k); });
  }
  // The marks and the visible items are refreshed on each opening, since options_ and the set can
  // change elsewhere. A set of 5 (bits 0 and 2) shows the first and third items.
  connect(popup_, &QMenu::aboutToShow, this, [this] {
    for (int k = 0; k < 3; ++k) {
      kindActions_[k]->setChecked(options_.KindFind == k);
      kindActions_[k]->setVisible((popupMenuVisible_ & (1u << k)) != 0);
    }
  });
  resize(200, 24);
  layoutParts();
}

TFindFirstNextAdv::~TFindFirstNextAdv() = default;

// Two buttons of 23 pixels stand at each end, with the edit between them and a pixel free on both
// sides. At width 200 the edit starts at 47 and is 106 wide, and the right buttons start at 154
// and 177. Below 94 the edit's width stays at 0.
void TFindFirstNextAdv::layoutParts()
{
  const int w = width();
  const int h = height();
  buttons_[0]->setGeometry(0, 0, 23, h);
  buttons_[1]->setGeometry(23, 0, 23, h);
  edit_->setGeometry(47, 0, std::max(0, w - 94), h + 1);
  buttons_[2]->setGeometry(w - 46, 0, 23, h);
  buttons_[3]->setGeometry(w - 23, 0, 23, h);
}

QSize TFindFirstNextAdv::sizeHint() const { return {260, 24}; }

QSize TFindFirstNextAdv::minimumSizeHint() const { return {4 * 23 + 60, 22}; }

void TFindFirstNextAdv::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  layoutParts();
}

void TFindFirstNextAdv::SetFlatButtons(bool value)
{
  flatButtons_ = value;
  for (TFirstNextSpeedBtn* b : buttons_) {
    b->setAutoRaise(value);
  }
}

// The window is created once and kept when the option is switched off, so switching it on again
// makes no second window or connection.
void TFindFirstNextAdv::SetShowFindForm(bool value)
{
  showFindForm_ = value;
  if (value && !findForm_) {
    findForm_ = new TFNAnimate(this);
    connect(findForm_, &TFNAnimate::cancelRequested, this, [this] { cancelled_ = true; });
  }
}

void TFindFirstNextAdv::SetEditColor(const QColor& color)
{
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Base, color);
  edit_->setPalette(pal);
}

void TFindFirstNextAdv::SetEditFont(const QFont& font) { edit_->setFont(font); }

void TFindFirstNextAdv::SetButtonGlyph(int index, const QPixmap& glyph)
{
  buttons_[index]->setIcon(QIcon(glyph.copy()));
}

void TFindFirstNextAdv::ShowOptions()
{
  // The dialog works on a copy, so options_ stays as it was unless the dialog is confirmed.
  TFindOptions opts = options_;
  if (ShowFNOptions(this, opts, popupMenuVisible_)) {
    options_ = opts;
  }
}

QString TFindFirstNextAdv::PrepareText(const QString& editText, bool caseSensitive)
{
  return FindPrepareText(editText, caseSensitive);
}

// This bar's skfFinish: the candidate ends with the text.
bool TFindFirstNextAdv::Matches(const QString& value, const QString& preparedText, TStringKindFind kind,
                                bool caseSensitive)
{
  return FindMatches(value, preparedText, kind, caseSensitive, TFinishRule::EndsWith);
}

QString TFindFirstNextAdv::NotFoundMessage(TKindFind kind, TFindDirection direction, const QString& title)
{
  // The cast carries the number over, so both enums must number the directions alike.
  return FindNotFoundMessage(kind, TFirstNextBtn(direction), title);
}

} // namespace Legacy
