#include "QorDateTimePicker.h"

#include "DataSetField.h"
#include "DateByFormulaU.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>

namespace Internal::QorDateTimePickerImpl {

// The longest text a date field keeps while it is typed; longer input is
// not a date of either form and goes no further.
constexpr int kLongestTypedText = 20;

// A key that only changes the modifiers (Shift, Ctrl, Alt, ...).
bool isModifierKey(const QKeyEvent& event)
{
  switch (event.key()) {
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Alt:
  case Qt::Key_AltGr:
  case Qt::Key_Meta:
  case Qt::Key_CapsLock:
  case Qt::Key_NumLock:
  case Qt::Key_Super_L:
  case Qt::Key_Super_R:
    return true;
  default:
    return false;
  }
}

bool isTypedCharacter(const QKeyEvent& event)
{
  const QString text = event.text();
  return !text.isEmpty() && text.at(0).isPrint() &&
         !(event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

// Keys that edit the typed text in place.
bool isTextEditingKey(const QKeyEvent& event)
{
  if (event.matches(QKeySequence::SelectAll) || event.matches(QKeySequence::Undo) ||
      ((event.key() == Qt::Key_A || event.key() == Qt::Key_Z) && event.modifiers() == Qt::ControlModifier))
    return true;
  switch (event.key()) {
  case Qt::Key_Backspace:
  case Qt::Key_Delete:
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Home:
  case Qt::Key_End:
    return !(event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
  default:
    return false;
  }
}

// Keeps its window open over a date field that refuses its typed text.
class RefusedDatesKeepOpen : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::Close && watched->isWidgetType() &&
        !TakeTypedDates(static_cast<QWidget*>(watched))) {
      event->ignore();
      return true;
    }
    return false;
  }
};

} // namespace Internal::QorDateTimePickerImpl

QDate DateOfTypedText(const QString& text)
{
  // The data-set model's reading, so a date field takes and refuses what a
  // grid's date cell takes and refuses.
  const QStringView t = QStringView(text).trimmed();
  qint64 whole = 0;
  double day = 0;
  return !t.isEmpty() && FieldValueOfTypedText(FieldType::Date, t, &whole, &day) ? DateFromDayNumber(day) : QDate();
}

TQorDateTimePicker::TQorDateTimePicker(QWidget* parent)
    : QDateTimeEdit(parent)
    , popupMenu_(new QMenu(this))
    , initSettingsItem_(popupMenu_->addAction(QStringLiteral("Настройка на инициализация")))
{
  // The field holds wall-clock dates: one the local clock skips (Apia's
  // 30.12.2011) is held and shown as it is, never moved to the next day.
  // The edit's first value keeps its day and time as they read (a change of
  // zone alone would move a local midnight to another hour, which each later
  // date would keep).
  const QDateTime first = dateTime();
  setTimeSpec(Qt::UTC);
  setDateTime(QDateTime(first.date(), first.time(), Qt::UTC));
  connect(initSettingsItem_, &QAction::triggered, this, &TQorDateTimePicker::DateInitSettingsClick);
  // A date chosen since a refusal (the calendar, a step) replaces the refused text.
  connect(this, &QDateTimeEdit::dateChanged, this, [this] { refusedText_.clear(); });
}

TQorDateTimePicker::TQorDateTimePicker(const QDate& date, QWidget* parent) : TQorDateTimePicker(parent)
{
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  setDate(date);
}

bool TQorDateTimePicker::ApplyDateInitSettings()
{
  QDateTime date = dateTime();
  if (!GetDateByFormula(DateInitSettings, date))
    return false;
  // The formula's date and time as they read, whatever zone they carry.
  const QDateTime wall(date.date(), date.time(), Qt::UTC);
  setDateTime(wall < minimumDateTime() ? minimumDateTime() : wall);
  return true;
}

void TQorDateTimePicker::DateInitSettingsClick()
{
  ShowDateByFormulaForm(DateInitSettings, this);
}

void TQorDateTimePicker::SetAllowsNoDate(bool allows)
{
  allowsNoDate_ = allows;
  // The blank stands for the earliest date, which thereby means no date.
  setSpecialValueText(allows ? QStringLiteral(" ") : QString());
  if (allows)
    setDate(minimumDate());
}

QDate TQorDateTimePicker::Date() const
{
  // Text typed and not yet taken is read as leaving the field will take it,
  // for a save that reads the field while the focus stays in it.
  QDate typed;
  if (typing_ && typedDate(lineEdit()->text(), &typed))
    return typed;
  const QDate d = date();
  return allowsNoDate_ && d == minimumDate() ? QDate() : d;
}

void TQorDateTimePicker::SetDate(const QDate& date)
{
  typing_ = false;
  refusedText_.clear();
  if (date.isValid() && !(allowsNoDate_ && date <= minimumDate()))
    setDate(date);
  else if (allowsNoDate_)
    setDate(minimumDate());
  else
    showDateAgain();
}

bool TQorDateTimePicker::typesWholeDates() const
{
  return (displayedSections() & QDateTimeEdit::TimeSections_Mask) == 0 && !isReadOnly();
}

void TQorDateTimePicker::startTyping()
{
  typing_ = true;
  refusedText_.clear();
}

void TQorDateTimePicker::showDateAgain()
{
  typing_ = false;
  // Setting the same date writes its text again.
  setDateTime(dateTime());
}

bool TQorDateTimePicker::typedDate(const QString& text, QDate* date) const
{
  if (allowsNoDate_ && text.trimmed().isEmpty()) {
    *date = QDate();
    return true;
  }
  const QDate typed = DateOfTypedText(text);
  if (!typed.isValid() || typed < minimumDate() || typed > maximumDate() || (allowsNoDate_ && typed == minimumDate()))
    return false;
  *date = typed;
  return true;
}

bool TQorDateTimePicker::takeTyped(QString* refusal)
{
  if (!typing_)
    return true;
  const QString text = lineEdit()->text();
  QDate typed;
  if (typedDate(text, &typed)) {
    SetDate(typed);
    return true;
  }
  if (caption_.isEmpty())
    *refusal = text.trimmed().isEmpty() ? QStringLiteral("Въведете дата.")
                                        : QStringLiteral("\"%1\" не е валидна дата.").arg(text.trimmed());
  else
    *refusal = text.trimmed().isEmpty()
                   ? QStringLiteral("Въведете дата в поле \"%1\".").arg(caption_)
                   : QStringLiteral("\"%1\" не е валидна дата за поле \"%2\".").arg(text.trimmed(), caption_);
  return false;
}

bool TQorDateTimePicker::TakeTypedText()
{
  QString refusal;
  if (!typing_ && !refusedText_.isEmpty()) {
    // The text refused when the field was left comes back to be corrected;
    // its refusal is said again unless it is still to come.
    const QString text = refusedText_;
    const bool said = !refusalPending_;
    startTyping();
    lineEdit()->setText(text);
    lineEdit()->selectAll();
    // The page that holds the field comes forward.
    for (QWidget* w = this; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
      if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget()))
        pages->setCurrentWidget(w);
    }
    setFocus(Qt::OtherFocusReason);
    if (said && !takeTyped(&refusal))
      MessageDlgQorOver(this, refusal, mtError, mbOK, 0);
    return false;
  }
  if (takeTyped(&refusal))
    return true;
  MessageDlgQorOver(this, refusal, mtError, mbOK, 0);
  lineEdit()->selectAll();
  return false;
}

bool TQorDateTimePicker::PickWith(const std::function<bool(QDate&)>& choose)
{
  if (!TakeTypedText())
    return false;
  QDate picked = Date();
  if (!picked.isValid())
    picked = QorToday();
  if (!choose(picked))
    return false;
  SetDate(picked);
  return true;
}

QValidator::State TQorDateTimePicker::validate(QString& input, int& pos) const
{
  if (!typing_)
    return QDateTimeEdit::validate(input, pos);
  // Typed text is kept as it stands until it is taken whole.
  return input.size() <= Internal::QorDateTimePickerImpl::kLongestTypedText ? QValidator::Intermediate
                                                                            : QValidator::Invalid;
}

QString TQorDateTimePicker::textFromDateTime(const QDateTime& dateTime) const
{
  // While text is typed, whatever writes the field again (a focus, a show,
  // a style change) writes that text.
  return typing_ ? lineEdit()->text() : QDateTimeEdit::textFromDateTime(dateTime);
}

void TQorDateTimePicker::keyPressEvent(QKeyEvent* event)
{
  using namespace Internal::QorDateTimePickerImpl;
  if (!typesWholeDates()) {
    QDateTimeEdit::keyPressEvent(event);
    return;
  }
  if (typing_) {
    if (isModifierKey(*event))
      return;
    if (isTypedCharacter(*event) || isTextEditingKey(*event)) {
      QAbstractSpinBox::keyPressEvent(event);
      return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      showDateAgain();
      refusedText_.clear();
      event->accept();
      return;
    }
    // Any other key (Enter, a step, the calendar) acts on the typed date.
    if (!TakeTypedText()) {
      event->accept();
      return;
    }
  } else if (isTypedCharacter(*event)) {
    startTyping();
    lineEdit()->selectAll();
    QAbstractSpinBox::keyPressEvent(event);
    return;
  } else if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
             !(event->modifiers() & ~Qt::KeypadModifier)) {
    if (allowsNoDate_) {
      SetDate(QDate());
    } else {
      startTyping();
      QAbstractSpinBox::keyPressEvent(event);
    }
    event->accept();
    return;
  }
  QDateTimeEdit::keyPressEvent(event);
}

void TQorDateTimePicker::focusInEvent(QFocusEvent* event)
{
  if (!typing_) {
    QDateTimeEdit::focusInEvent(event);
    return;
  }
  // Back from a message or another window with typed text: the text stays
  // (the date edit's own focus-in would write the date over it).
  QAbstractSpinBox::focusInEvent(event);
  lineEdit()->selectAll();
}

void TQorDateTimePicker::focusOutEvent(QFocusEvent* event)
{
  // A window or pop-up over the field (a message, the calendar) leaves the
  // typed text as it is.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
    takeTypedLeaving();
  if (typing_) {
    // The spin box's own focus-out reads the text and writes the date back
    // over it (the blank of a field without a date): the text stays typed.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
    return;
  }
  QDateTimeEdit::focusOutEvent(event);
}

void TQorDateTimePicker::hideEvent(QHideEvent* event)
{
  // A window closed over typed text (its close button, a command) takes it.
  takeTypedLeaving();
  QDateTimeEdit::hideEvent(event);
}

void TQorDateTimePicker::takeTypedLeaving()
{
  QString refusal;
  if (typing_ && !takeTyped(&refusal)) {
    // The field shows its date again at once, and the refusal is said once
    // the focus has moved (no window opens while the focus changes). The
    // refused text is kept for an accept of the window (TakeTypedDates).
    const QString text = lineEdit()->text();
    showDateAgain();
    refusedText_ = text;
    refusalPending_ = true;
    QTimer::singleShot(0, qApp, [refusal, self = QPointer<TQorDateTimePicker>(this)] {
      if (self)
        self->refusalPending_ = false;
      MessageDlgQor(refusal, mtError, mbOK, 0);
    });
  }
}

void TQorDateTimePicker::mousePressEvent(QMouseEvent* event)
{
  if (typing_ && !TakeTypedText()) {
    event->accept();
    return;
  }
  QDateTimeEdit::mousePressEvent(event);
  openCalendarOnTodayWhenEmpty();
}

void TQorDateTimePicker::stepBy(int steps)
{
  if (typing_ && !TakeTypedText())
    return;
  if (allowsNoDate_ && date() == minimumDate()) {
    // A step from no date starts at today.
    setDate(QorToday());
    return;
  }
  QDateTimeEdit::stepBy(steps);
}

bool TQorDateTimePicker::focusNextPrevChild(bool next)
{
  // The date edit's own Tab walks its sections before it leaves; here Tab
  // leaves at once, and leaving takes the typed text.
  return QAbstractSpinBox::focusNextPrevChild(next);
}

void TQorDateTimePicker::openCalendarOnTodayWhenEmpty()
{
  if (!calendarPopup() || !allowsNoDate_ || date() != minimumDate())
    return;
  QCalendarWidget* calendar = calendarWidget();
  if (!calendar || !calendar->isVisible())
    return;
  // Shown on today without choosing it: closing the calendar leaves the
  // field empty.
  const QSignalBlocker quiet(calendar);
  calendar->setSelectedDate(QorToday());
}

void TQorDateTimePicker::contextMenuEvent(QContextMenuEvent* event)
{
  popupMenu_->popup(event->globalPos());
  event->accept();
}

bool TakeTypedDates(QWidget* window)
{
  for (TQorDateTimePicker* picker : window->findChildren<TQorDateTimePicker*>()) {
    // A field not typed into takes nothing; one typed into counts on any page.
    if (picker->window() == window->window() && !picker->TakeTypedText())
      return false;
  }
  return true;
}

void KeepOpenOverRefusedDates(QWidget* window)
{
  window->installEventFilter(new Internal::QorDateTimePickerImpl::RefusedDatesKeepOpen(window));
}
