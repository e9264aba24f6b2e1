/*
 * Builds the progress window and runs the work handed to it once it has been shown. The work must
 * be set with setWork before showing; the first show event then posts a message, and its handler
 * runs the work and closes the dialog with the outcome. A one-second timer refreshes the elapsed
 * time independently of the bar. Sizes are fixed, so adding a task list recalculates the height.
 */
#include "IndFormU.h"

#include "GlobalUInterface.h"
#include "GlobalVariablesU.h"
#include "QorInd.h"
#include "QorProgressBar.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

QString ElapsedTimeText(qint64 seconds)
{
  // A start time in the future gives a negative span, which is shown as zero. For example 3725
  // becomes 01:02:05 and 90000 becomes 25:00:00.
  const qint64 s = std::max<qint64>(0, seconds);
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

TIndForm::TIndForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      startTime_(QDateTime::currentDateTime())
{
  setObjectName(QStringLiteral("IndForm"));
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSize(8);
  setFont(f);
  setMaximumWidth(325);

  auto* panel1 = new QWidget(this);
  panel1->setObjectName(QStringLiteral("Panel1"));
  panel1->setGeometry(0, 0, 319, Panel1Height);
  StopButton = new QPushButton(panel1);
  StopButton->setObjectName(QStringLiteral("StopButton"));
  StopButton->setGeometry(39, 5, 240, 24);
  MinimizeButton = new QToolButton(panel1);
  MinimizeButton->setObjectName(QStringLiteral("MinimizeButton"));
  MinimizeButton->setGeometry(294, 1, 23, 16);
  MinimizeButton->setText(QStringLiteral("-"));
  MinimizeButton->setToolTip(QStringLiteral("Минимизирай"));
  MinimizeButton->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
  connect(MinimizeButton, &QToolButton::clicked, this, &TIndForm::MinimizeButtonClick);
  PB = new TProgressBar(panel1);
  PB->setObjectName(QStringLiteral("PB"));
  PB->setGeometry(7, 35, 304, 10);
  PB->setTextVisible(false);
  PB->setRange(0, 65535);

  Panel3 = new QLabel(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setTextFormat(Qt::PlainText);
  Panel3->setGeometry(0, Panel1Height, 319, Panel3Height);
  Panel3->setAlignment(Qt::AlignCenter);
  Panel3->setStyleSheet(QStringLiteral("color: blue;"));
  Label1 = new QLabel(QStringLiteral("00:00:00"), Panel3);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(4, 0, 60, Panel3Height);
  Label2 = new QLabel(QStringLiteral("  0%"), Panel3);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label2->setGeometry(319 - 4 - 50, 0, 50, Panel3Height);

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  // Stays hidden until setTasks gives it a place; the initial height of 51 + 19 = 70 leaves no
  // room for it.
  Panel2->hide();
  TaskList = new QListWidget(Panel2);
  TaskList->setObjectName(QStringLiteral("TaskList"));
  TaskList->setFrameShape(QFrame::NoFrame);
  TaskList->setStyleSheet(QStringLiteral("QListWidget { color: blue; } QListWidget::item { height: 16px; }"));
  TaskList->setBackgroundRole(QPalette::Midlight);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TIndForm::Timer1Timer);
  Timer1->start();
  setFixedSize(319, Panel1Height + Panel3Height);
}

// Computed from the start time on each tick rather than counted, so late or missed ticks do not
// add up to an error.
void TIndForm::Timer1Timer() { Label1->setText(ElapsedTimeText(startTime_.secsTo(QDateTime::currentDateTime()))); }

int TIndForm::heightForTasks(int taskCount)
{
  // Three tasks give 51 + 19 + 2 * 16 + 27 = 129, and each further task adds 16.
  return Panel1Height + Panel3Height + (taskCount - 1) * TaskItemHeight + 27;
}

void TIndForm::setTasks(const QStringList& tasks)
{
  TaskList->clear();
  for (const QString& t : tasks) {
    // Passing the list as parent appends the item and gives the list ownership.
    auto* item = new QListWidgetItem(t, TaskList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
    item->setCheckState(Qt::Unchecked);
    item->setSizeHint(QSize(0, TaskItemHeight));
  }
  const int h = heightForTasks(int(tasks.size()));
  Panel2->setGeometry(0, Panel1Height + Panel3Height, 319, h - Panel1Height - Panel3Height);
  TaskList->setGeometry(Panel2->rect());
  Panel2->show();
  setFixedSize(319, h);
}

void TIndForm::setMultiTaskbarButtons(bool on) { activationHandling_ = on; }

void TIndForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  placeOnScreen();
  // The flag keeps a later show, such as after minimising, from running the work again; setWork
  // clears it. Posting instead of calling lets the show event finish before the work starts.
  if (work_ && !afterShowPosted_) {
    afterShowPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(AfterShowEvent)));
  }
}

void TIndForm::customEvent(QEvent* event)
{
  if (event->type() == QEvent::Type(AfterShowEvent)) {
    const bool ok = RunIndWork(work_);
    // Ends the modal run; exec returns 6 when the work returned true and 7 otherwise.
    done(ok ? 6 : 7);
    return;
  }
  QDialog::customEvent(event);
}

void TIndForm::changeEvent(QEvent* event)
{
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && activationHandling_ && isActiveWindow()) {
    // Switched off during the call because raising windows can change the activation again and
    // re-enter this handler.
    activationHandling_ = false;
    WMActivateShowCorrectForm(this);
    activationHandling_ = true;
  }
}

void TIndForm::placeOnScreen()
{
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) {
    return;
  }
  const QRect area = s->availableGeometry();
  const QRect frame = frameGeometry();
  // Centred across, and 110 pixels above the middle but at least 100 below the top of the area. An
  // area 1040 high and a frame of 100 give 360; an area of 400 gives 40, so 100 is used.
  move(area.left() + (area.width() - frame.width()) / 2,
       area.top() + std::max((area.height() - frame.height()) / 2 - 110, 100));
}

void TIndForm::MinimizeButtonClick()
{
  if (MultiTaskbarButtons) {
    showMinimized();
    return;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Hidden windows are left out because showMinimized would make them visible.
    if (w->isVisible() && w->isWindow()) {
      w->showMinimized();
    }
  }
}
