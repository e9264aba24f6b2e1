#pragma once
// TTimeChoice: the borderless hour-and-minute picker that opens at a grid
// cell whose column has a time choice. Two read-only edits show the hour and
// the minute with two digits; the buttons above and below them step the
// value by the hour step and the minute step, wrapping around the day and the
// hour. Enter and "Запис" close with rpfChoice; Esc, "Отказ" and losing
// activation close with rpfCancel. The window reports a close only once.

#include "corvex_global.h"

#include "ChoiceScreen.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QLabel;
class QPushButton;
class QToolButton;

class CORVEX_EXPORT TTimeChoice : public QWidget {
  Q_OBJECT
public:
  static constexpr int DesignedWidth = 298;
  static constexpr int DesignedHeight = 178;

  explicit TTimeChoice(QWidget* parent = nullptr);

  int GetHour() const;
  int GetMinute() const;
  // Shows the value with two digits and selects the edit's text.
  void SetHour(int value);
  void SetMinute(int value);
  int HourStep = 1;
  int MinuteStep = 1;

  // The four step buttons.
  void HourUp();
  void HourDown();
  void MinuteUp();
  void MinuteDown();

  // Below the cell (screen coordinates), or above it without room below;
  // shifted left against the desktop's right edge.
  void SetPlace(const TWinRect& cell);

  std::function<void(TReturnProcFlag)> OnClose;
  bool CloseOnDeactivate = true;
  void CloseWith(TReturnProcFlag flag);
  void FormDeactivate();

  QLineEdit *editHour, *editMinute;
  QToolButton *sbHourUp, *sbHourDown, *sbMinuteUp, *sbMinuteDown;
  QPushButton *btnSave, *btnCancel;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool closed_ = false;
};
