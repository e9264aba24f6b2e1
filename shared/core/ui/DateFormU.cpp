/*
 * Asks the user for a date, a time or both in a modal dialog and writes the answer into the
 * caller's variable. The free functions build a TDateForm on the stack, choose its panels and hand
 * it to runDateForm, which loads the value, runs the dialog and reads the result. Which panels are
 * hidden is the form's mode: placePanels stacks by it and GetDate picks its result by it, so a
 * set-up must come before the dialog runs.
 */
#include "DateFormU.h"

#include "DataSetField.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScreen>
#include <QTimeEdit>
#include <QToolButton>

namespace Internal::DateFormU {
// The value is both the starting point and the result. It is written only on acceptance, so after
// a cancel the caller keeps what it passed in. An empty caption leaves the constructor's title.
bool runDateForm(TDateForm& form, QDateTime& value, const QString& caption)
{
  if (!caption.isEmpty()) {
    form.setWindowTitle(caption);
  }
  form.SetDate(value);
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  value = form.GetDate();
  return true;
}
} // namespace Internal::DateFormU

QDate DateTimeDayZero() { return QDate(1899, 12, 30); }

TDateForm::TDateForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
  setObjectName(QStringLiteral("DateForm"));
  setWindowTitle(QStringLiteral("Избор на дата"));
  setProperty("helpContext", 13);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPixelSize(10);
  setFont(f);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Highlight);

  pnlDate = new QWidget(this);
  pnlDate->setObjectName(QStringLiteral("pnlDate"));
  pnlDate->resize(275, 158);
  MC = new QCalendarWidget(pnlDate);
  MC->setObjectName(QStringLiteral("MC"));
  MC->setGeometry(pnlDate->rect());
  MC->setFirstDayOfWeek(Qt::Monday);
  pnlTime = new QWidget(this);
  pnlTime->setObjectName(QStringLiteral("pnlTime"));
  pnlTime->resize(275, 32);
  dtpTime = new QTimeEdit(pnlTime);
  dtpTime->setObjectName(QStringLiteral("dtpTime"));
  dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss 'ч.'"));
  dtpTime->setGeometry(4, 4, 267, 24);

  btnOK = new QToolButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setText(QStringLiteral("Избор"));
  btnOK->setGeometry(44, 0, 82, 24);
  connect(btnOK, &QToolButton::clicked, this, &TDateForm::btnOKClick);
  btnCancel = new QToolButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setText(QStringLiteral("Отказ"));
  btnCancel->setGeometry(149, 0, 82, 24);
  connect(btnCancel, &QToolButton::clicked, this, &TDateForm::btnCancelClick);

  pnlTime->hide();
  setFixedSize(275, 215);
  placePanels();
  SetButtonsPosition();
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
}

void TDateForm::placePanels()
{
  int top = 0;
  for (QWidget* p : {pnlDate, pnlTime}) {
    if (!p->isHidden()) {
      p->move(0, top);
      top += p->height();
    }
  }
}

// Needs the final height, so it must run after setFixedSize. With both panels the form is 250
// high: the panels end at 158 + 32 = 190 and the buttons start at 250 - 54 = 196.
void TDateForm::SetButtonsPosition()
{
  btnOK->move(btnOK->x(), height() - 54);
  btnCancel->move(btnCancel->x(), height() - 54);
}

void TDateForm::setUpForTime()
{
  pnlDate->hide();
  pnlTime->show();
  setFixedSize(width(), 92);
  placePanels();
  SetButtonsPosition();
}

void TDateForm::setUpForDateAndTime()
{
  pnlDate->show();
  pnlTime->show();
  setFixedSize(width(), 250);
  placePanels();
  SetButtonsPosition();
}

// An invalid date leaves the calendar on its present day; an invalid time shows as 00:00:00.
void TDateForm::SetDate(const QDateTime& value)
{
  if (value.date().isValid()) {
    MC->setSelectedDate(value.date());
  }
  dtpTime->setTime(value.time().isValid() ? value.time() : QTime(0, 0));
}

QDateTime TDateForm::GetDate() const
{
  // runDateForm calls this after exec() has closed the dialog, when isVisible() is false for both
  // panels; isHidden() still tells which one was hidden explicitly.
  const bool date = !pnlDate->isHidden();
  const bool time = !pnlTime->isHidden();
  // The wall-clock form: a date and time the local clock skips are kept.
  if (date && time) {
    return WallClockDateTime(MC->selectedDate(), dtpTime->time());
  }
  if (time) {
    return WallClockDateTime(DateTimeDayZero(), dtpTime->time());
  }
  return WallClockDateTime(MC->selectedDate());
}

void TDateForm::keyPressEvent(QKeyEvent* event)
{
  // Enter without Ctrl goes on to QDialog, which clicks only a default QPushButton; these are tool
  // buttons, so it does not accept the form.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
      && event->modifiers().testFlag(Qt::ControlModifier)) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool GetDate(QDateTime& value) { return GetDate(value, QString()); }

bool GetDate(QDateTime& value, const QString& caption)
{
  TDateForm form(QApplication::activeWindow());
  return Internal::DateFormU::runDateForm(form, value, caption);
}

bool GetTime(QDateTime& value, const QString& caption)
{
  TDateForm form(QApplication::activeWindow());
  form.setUpForTime();
  return Internal::DateFormU::runDateForm(form, value, caption);
}

bool GetDateAndTime(QDateTime& value, const QString& caption)
{
  TDateForm form(QApplication::activeWindow());
  form.setUpForDateAndTime();
  return Internal::DateFormU::runDateForm(form, value, caption);
}
