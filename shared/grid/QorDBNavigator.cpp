/*
 * Shows a row of ten buttons that move through and change a data set, and keeps them enabled to
 * suit its state. The data set is reached through a data source, either given from outside or
 * owned by the navigator, and each change heard through the hook leads to UpdateButtons(). A click
 * goes to DoAction(), which asks beforeAction, runs the form's handler or the default action, and
 * then updates the buttons again. Pictures, hints, the enabled table and the button array are all
 * indexed by the Button enum, so their orders must change together.
 */
#include "QorDBNavigator.h"

#include "GlobalUMessages.h"
#include "SqlDataSet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace Internal::QorDBNavigatorImpl {

QIcon picture(int index)
{
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 30, 90));
  // Draws a triangle 5 wide and 10 high with its left edge at x; left puts the tip at x, otherwise
  // it is at x + 5.
  const auto tri = [&](bool left, int x) {
    const QPoint l[3] = {QPoint(x + 5, 3), QPoint(x + 5, 13), QPoint(x, 8)};
    const QPoint r[3] = {QPoint(x, 3), QPoint(x, 13), QPoint(x + 5, 8)};
    p.drawPolygon(left ? l : r, 3);
  };
  switch (index) {
  case 0: p.drawRect(3, 3, 2, 10); tri(true, 6); break;
  case 1: tri(true, 5); break;
  case 2: tri(false, 6); break;
  case 3: tri(false, 5); p.drawRect(11, 3, 2, 10); break;
  case 4: p.drawRect(7, 3, 2, 10); p.drawRect(3, 7, 10, 2); break;
  case 5: p.drawRect(3, 7, 10, 2); break;
  case 6: p.drawRect(3, 11, 10, 2); p.drawRect(10, 3, 3, 8); break;
  case 7: p.setPen(QPen(QColor(30, 30, 90), 2)); p.drawLine(3, 8, 7, 12); p.drawLine(7, 12, 13, 4); break;
  case 8: p.setPen(QPen(QColor(120, 20, 20), 2)); p.drawLine(4, 4, 12, 12); p.drawLine(12, 4, 4, 12); break;
  default:
    p.setPen(QPen(QColor(30, 30, 90), 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and sweeps 300,
    // leaving a gap of 60.
    p.drawArc(QRect(3, 3, 10, 10), 30 * 16, 300 * 16);
    break;
  }
  return QIcon(pm);
}

const char* const hints[TQorDBNavigator::ButtonCount] = {
    "Първи запис", "Предходен запис", "Следващ запис",  "Последен запис", "Вмъкване",
    "Изтриване",   "Редакция",        "Запази промяна", "Отмени промяна", "Опресни"};

} // namespace Internal::QorDBNavigatorImpl

using namespace Internal::QorDBNavigatorImpl;

TQorDBNavigator::TQorDBNavigator(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("DBNavigator"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(1);
  for (int i = 0; i < ButtonCount; ++i) {
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setToolTip(QString::fromUtf8(hints[i]));
    b->setIcon(picture(i));
    b->setObjectName(QStringLiteral("NavButton%1").arg(i));
    // i is captured by value, so each button keeps its own action after the loop.
    connect(b, &QToolButton::clicked, this, [this, i] { DoAction(Button(i)); });
    buttons_[i] = b;
    row_->addWidget(b);
  }
  row_->addStretch();
  // With no source yet, this disables every button.
  UpdateButtons();
}

TQorDBNavigator::TQorDBNavigator(DataSet* dataSet, unsigned visibleButtons, QWidget* parent)
    : TQorDBNavigator(parent)
{
  SetVisibleButtons(visibleButtons);
  SetDataSet(dataSet);
}

TQorDBNavigator::~TQorDBNavigator()
{
  // Released first, so that the hook does not hold on to the source deleted on the next line.
  hook_.Release();
  delete ownSource_;
}

void TQorDBNavigator::SetDataSource(DataSource* source)
{
  // GetDataSource() hands out the navigator's own source as well, so it may come back here and is
  // then kept.
  if (source != ownSource_) {
    delete ownSource_;
    ownSource_ = nullptr;
  }
  hook_.Hook(this, source, [this] { UpdateButtons(); });
  UpdateButtons();
}

void TQorDBNavigator::SetDataSet(DataSet* dataSet)
{
  // The same data set through the own source needs no new binding; with a foreign source hooked,
  // it is bound again.
  if (ownSource_ && ownSource_->dataSet() == dataSet && hook_.Source() == ownSource_)
    return;
  auto* source = new DataSource(dataSet);
  // The hook moves to the new source before the old one is deleted, so it never points at a
  // deleted one.
  hook_.Hook(this, source, [this] { UpdateButtons(); });
  delete ownSource_;
  ownSource_ = source;
  UpdateButtons();
}

DataSet* TQorDBNavigator::GetDataSet() const { return dataSetOrNull(); }

DataSet* TQorDBNavigator::dataSetOrNull() const { return hook_.Source() ? hook_.Source()->dataSet() : nullptr; }

void TQorDBNavigator::SetVisibleButtons(unsigned mask)
{
  // Bits beyond the ten buttons are dropped, so VisibleButtons() reports only real ones.
  visible_ = mask & AllButtons;
  for (int i = 0; i < ButtonCount; ++i)
    buttons_[i]->setVisible((visible_ & ButtonBit(Button(i))) != 0);
}

int TQorDBNavigator::VisibleButtonCount() const
{
  int n = 0;
  for (int i = 0; i < ButtonCount; ++i)
    n += (visible_ & ButtonBit(Button(i))) ? 1 : 0;
  return n;
}

QToolButton* TQorDBNavigator::button(Button b) const
{
  if (b < 0 || b >= ButtonCount || !(visible_ & ButtonBit(b)))
    return nullptr;
  return buttons_[b];
}

void TQorDBNavigator::SetButtonSize(QSize size)
{
  row_->setSpacing(0);
  for (QToolButton* b : buttons_)
    b->setFixedSize(size);
}

void TQorDBNavigator::SetHints(const QStringList& hints)
{
  // A list shorter than the row leaves the remaining hints as they are.
  for (int i = 0; i < ButtonCount && i < hints.size(); ++i)
    if (!hints[i].isEmpty())
      buttons_[i]->setToolTip(hints[i]);
}

void TQorDBNavigator::UpdateButtons()
{
  const DataSet* ds = dataSetOrNull();
  const bool active = ds && ds->active();
  const bool rows = active && !ds->isEmpty();
  const bool browsing = active && ds->state() == DataSetState::Browse;
  // Any open state other than Browse counts as editing and turns on post and cancel.
  const bool editing = active && !browsing;
  // By position as well as by the flags: a scroll is heard before last()
  // raises eof, and a row reached by next() is the last one already.
  const bool atFirst = rows && (ds->bof() || ds->recNo() <= 1);
  const bool atLast = rows && (ds->eof() || ds->recNo() >= ds->recordCount());
  // In the order of Button. On the first of three records in Browse, first, prior, post and cancel
  // are off and the rest on; an empty open data set in Browse leaves only insert and refresh.
  const bool enabled[ButtonCount] = {rows && !atFirst, rows && !atFirst, rows && !atLast, rows && !atLast,
                                     active,           rows && browsing, rows && browsing, editing,
                                     editing,          browsing};
  for (int i = 0; i < ButtonCount; ++i)
    buttons_[i]->setEnabled(enabled[i]);
}

void TQorDBNavigator::RefreshSqlDataSet(DataSet* ds)
{
  auto* sql = dynamic_cast<SqlDataSet*>(ds);
  if (!sql)
    return;
  // Value and name are read before requery() replaces the rows. An empty result gives a null
  // value, and no row is searched for afterwards.
  const QVariant first = sql->fieldCount() > 0 && sql->recordCount() > 0 ? sql->field(0)->value() : QVariant();
  const QString firstName = sql->fieldCount() > 0 ? sql->field(0)->fieldName() : QString();
  sql->disableControls();
  try {
    sql->requery();
    if (!first.isNull())
      sql->locate(firstName, first);
  } catch (...) {
    // Controls must be enabled again on the failing path too, before the exception goes on to
    // DoAction(), which shows it.
    sql->enableControls();
    throw;
  }
  sql->enableControls();
}

void TQorDBNavigator::DoAction(Button b)
{
  // Asked before the data set is looked at, so it is called even when none is open.
  if (beforeAction && !beforeAction(b))
    return;
  DataSet* ds = dataSetOrNull();
  if (!ds || !ds->active())
    return;
  try {
    switch (b) {
    case First: ds->first(); break;
    case Prior: ds->prior(); break;
    case Next: ds->next(); break;
    case Last: ds->last(); break;
    case Insert:
      if (onInsert)
        onInsert();
      else
        ds->insert();
      break;
    case Delete:
      if (onDelete)
        onDelete();
      else if (!ds->isEmpty())
        ds->deleteRecord();
      break;
    case Edit:
      if (onEdit)
        onEdit();
      else
        ds->edit();
      break;
    case Post:
      // Post on a data set that is not being changed does nothing, which matters because
      // DoAction() can be called for a disabled button.
      if (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)
        ds->post();
      break;
    case Cancel: ds->cancel(); break;
    case Refresh:
      if (onRefresh)
        onRefresh();
      else
        RefreshSqlDataSet(ds);
      break;
    default: break;
    }
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
  // Also reached after a caught exception, as a failed action may still have changed the state or
  // position.
  UpdateButtons();
}
