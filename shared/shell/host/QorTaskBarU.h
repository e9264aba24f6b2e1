#pragma once
// TQorTaskBar: one button per open form of the host. A button's caption is
// the form's caption followed by the number of buttons on the bar when it was
// added; its tag (the action's data) is the form's index in a list that never
// shrinks, so tags stay stable. Clicking a button shows its form; activating
// a form pushes its button; destroying the form frees its button.

#include "corvex_global.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QActionGroup;
class QToolBar;

class CORVEX_EXPORT TQorTaskBar : public QWidget {
  Q_OBJECT
public:
  explicit TQorTaskBar(QWidget* parent = nullptr);
  void AddButton(QWidget* form);
  QToolBar* bar() const { return bar_; }
  // The button whose tag is the index; null when none.
  QAction* buttonOf(int tag) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QToolBar* bar_ = nullptr;
  QActionGroup* group_ = nullptr;
  QList<QPointer<QWidget>> forms_;
};
