#pragma once
// TQorDateTimePicker: a date-time edit that carries a date formula
// (DateByFormulaU.h) as its initialisation settings. Its own popup menu has
// the one item "Настройка на инициализация", which edits the formula; the
// form-state store saves the formula with the picker and applies it when the
// form's state is loaded.

#include "corvex_global.h"

#include <QDateTimeEdit>
#include <QString>

class QAction;
class QMenu;

class CORVEX_EXPORT TQorDateTimePicker : public QDateTimeEdit {
  Q_OBJECT
public:
  explicit TQorDateTimePicker(QWidget* parent = nullptr);

  // A "DateByFormula" text, or empty (no formula).
  QString DateInitSettings;

  // When the formula gives a date, the picker takes it (raised to the
  // minimum date when below it) and the result is true; otherwise false and
  // the picker is unchanged. A formula from the given date starts from the
  // picker's current date.
  bool ApplyDateInitSettings();
  // The menu item's handler: the formula dialog over DateInitSettings.
  void DateInitSettingsClick();

  QMenu* PopupMenu() const { return popupMenu_; }
  QAction* InitSettingsItem() const { return initSettingsItem_; }

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  QMenu* popupMenu_;
  QAction* initSettingsItem_;
};
