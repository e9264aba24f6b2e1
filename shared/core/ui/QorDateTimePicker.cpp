#include "QorDateTimePicker.h"

#include "DateByFormulaU.h"

#include <QContextMenuEvent>
#include <QMenu>

TQorDateTimePicker::TQorDateTimePicker(QWidget* parent)
    : QDateTimeEdit(parent)
    , popupMenu_(new QMenu(this))
    , initSettingsItem_(popupMenu_->addAction(QStringLiteral("Настройка на инициализация")))
{
  connect(initSettingsItem_, &QAction::triggered, this, &TQorDateTimePicker::DateInitSettingsClick);
}

bool TQorDateTimePicker::ApplyDateInitSettings()
{
  QDateTime date = dateTime();
  if (!GetDateByFormula(DateInitSettings, date))
    return false;
  setDateTime(date < minimumDateTime() ? minimumDateTime() : date);
  return true;
}

void TQorDateTimePicker::DateInitSettingsClick()
{
  ShowDateByFormulaForm(DateInitSettings, this);
}

void TQorDateTimePicker::contextMenuEvent(QContextMenuEvent* event)
{
  popupMenu_->popup(event->globalPos());
  event->accept();
}
