#pragma once
// TDateChoice: the borderless month-calendar window that opens under a date
// field of an edit or of a grid cell. It shows the field's date (today when
// the field is empty), moves through days with the keyboard or the mouse and
// calls back the opener with rpfChoice (Enter, double click) or rpfCancel
// (Esc, losing activation). The opener writes the whole-day part of Date()
// and frees the window; the window reports a close only once.

#include "corvex_global.h"

#include "ChoiceScreen.h"

#include <QDate>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QFrame;

class CORVEX_EXPORT TDateChoice : public QWidget {
  Q_OBJECT
public:
  static constexpr int DesignedWidth = 439;
  static constexpr int DesignedHeight = 157;

  explicit TDateChoice(QWidget* parent = nullptr);

  // The field's value: a date or date-time; null or invalid opens on today.
  void SetValue(const QVariant& value);
  QDate Date() const;
  void SetDate(const QDate& date);
  // The whole-day value the opener writes on rpfChoice (time 00:00:00).
  QDateTime ChosenDateTime() const;

  // Places the window at the field's rectangle (screen coordinates): below
  // it, or above it when the desktop has no room below; shifted left when it
  // would pass the desktop's right edge.
  void SetPlace(const TWinRect& r);
  // A new calendar on value, held by into (before it shows, so that a close
  // while showing finds it), placed at r and shown active (placed again when
  // the window system moved it while showing); onClose is its close callback.
  static void Open(QPointer<TDateChoice>& into, const QVariant& value, const TWinRect& r,
                   std::function<void(TReturnProcFlag)> onClose);
  // The top-left corner SetPlace computes for a window of the given size.
  static QPoint PlaceFor(const TWinRect& r, const QSize& form, const QRect& desktop);

  // The close callback; the window ignores further closes after the first.
  std::function<void(TReturnProcFlag)> OnClose;
  // Taken away by the opener before it hides the window so that hiding
  // reports no second close.
  bool CloseOnDeactivate = true;

  QCalendarWidget* MC() const { return mc_; }

  void FormDeactivate();
  void CloseWith(TReturnProcFlag flag);
  bool Closed() const { return closed_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QFrame* panel_;
  QCalendarWidget* mc_;
  bool closed_ = false;
};
