#pragma once
// TDateForm: asks for a date, a time or both (GetDate, GetTime,
// GetDateAndTime). Values follow the system's date-time numbers: a time
// without a date stands on day zero, 30.12.1899.

#include "corvex_global.h"

#include <QDateTime>
#include <QDialog>

class QCalendarWidget;
class QTimeEdit;
class QToolButton;

// Day zero of date-time values: a time alone is a value on this day.
CORVEX_EXPORT QDate DateTimeDayZero();

class CORVEX_EXPORT TDateForm : public QDialog {
  Q_OBJECT
public:
  explicit TDateForm(QWidget* owner = nullptr);

  QCalendarWidget* MC;
  QTimeEdit* dtpTime;
  QWidget* pnlDate;
  QWidget* pnlTime;
  QToolButton* btnOK;
  QToolButton* btnCancel;

  void SetDate(const QDateTime& value);
  // Both panels: the calendar's day plus the picker's time; only the time
  // panel: the time on day zero; otherwise the calendar's day at midnight.
  QDateTime GetDate() const;
  void SetButtonsPosition();
  // Set-ups of GetTime (time panel only) and GetDateAndTime (both panels).
  void setUpForTime();
  void setUpForDateAndTime();

  void btnOKClick() { done(Accepted); }
  void btnCancelClick() { done(Rejected); }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void placePanels();
};

CORVEX_EXPORT bool GetDate(QDateTime& value);
CORVEX_EXPORT bool GetDate(QDateTime& value, const QString& caption);
CORVEX_EXPORT bool GetTime(QDateTime& value, const QString& caption);
CORVEX_EXPORT bool GetDateAndTime(QDateTime& value, const QString& caption);
