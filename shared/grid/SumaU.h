#pragma once
// The sum pop-up "Сума": a borderless window centred on the screen with the
// label Label1 ("Сума на " + the field's name) and the read-only edit Edit1
// holding the value. It closes on Esc in the edit and whenever it loses
// activation, frees itself on closing and clears the global reference Suma.

#include "corvex_global.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QFrame;

// Closes a small pop-up window when Esc is pressed in its edit and whenever
// the window loses activation after it had it. Owned by the window.
class CORVEX_EXPORT TPopupAutoClose : public QObject {
  Q_OBJECT
public:
  TPopupAutoClose(QWidget* window, QWidget* edit);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* window_;
  QWidget* edit_;
  bool wasActive_ = false;
};

class CORVEX_EXPORT TSuma : public QWidget {
  Q_OBJECT
public:
  explicit TSuma(QWidget* owner = nullptr);
  ~TSuma() override;

  QLabel* Label1;
  QLineEdit* Edit1;
  QFrame* Panel1;

protected:
  void showEvent(QShowEvent* event) override;
};

// The one sum window shown at a time; null while none is open.
CORVEX_EXPORT extern QPointer<TSuma> Suma;

// Creates the sum window (application-owned) into Suma, fills it and shows it non-modally.
CORVEX_EXPORT TSuma* ShowSuma(const QString& labelText, const QString& valueText);
