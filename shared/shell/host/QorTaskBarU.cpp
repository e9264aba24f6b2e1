/*
 * Keeps a row of checkable buttons in step with a set of forms. AddButton ties the two sides
 * together: a click reaches the form through a guarded pointer, and the form's activation comes
 * back through the event filter. The tag, an index into the list of forms, is what links them.
 */
#include "QorTaskBarU.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QToolBar>
#include <QVBoxLayout>

TQorTaskBar::TQorTaskBar(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  bar_ = new QToolBar(this);
  bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar_->setMovable(false);
  layout->addWidget(bar_);
  group_ = new QActionGroup(this);
  group_->setExclusive(true);
}

QAction* TQorTaskBar::buttonOf(int tag) const
{
  for (QAction* a : bar_->actions())
    if (a->data().toInt() == tag)
      return a;
  return nullptr;
}

void TQorTaskBar::AddButton(QWidget* form)
{
  if (!form)
    return;
  const int tag = static_cast<int>(forms_.size());
  forms_ << form;
  auto* button = new QAction(bar_);
  button->setCheckable(true);
  button->setActionGroup(group_);
  button->setData(tag);
  bar_->addAction(button);
  // The count is read after addAction, so it includes the new button: the first form gets 1.
  button->setText(form->windowTitle() + QString::number(bar_->actions().size()));
  if (QWidget* w = bar_->widgetForAction(button))
    w->setMinimumWidth(50);
  QPointer<QWidget> target = form;
  connect(button, &QAction::triggered, this, [target] {
    if (!target)
      return;
    target->show();
    target->raise();
    target->activateWindow();
  });
  form->installEventFilter(this);
  // The list keeps the dead form's entry, so the tags of later forms still match their indexes.
  connect(form, &QObject::destroyed, this, [this, tag] { delete buttonOf(tag); });
}

bool TQorTaskBar::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::WindowActivate) {
    const int tag = static_cast<int>(forms_.indexOf(qobject_cast<QWidget*>(watched)));
    if (QAction* button = tag >= 0 ? buttonOf(tag) : nullptr)
      button->setChecked(true);
  }
  return QWidget::eventFilter(watched, event);
}
