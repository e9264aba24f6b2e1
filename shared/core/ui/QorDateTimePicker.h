#pragma once
// TQorDateTimePicker: the date edit of every form. It carries a date formula
// (DateByFormulaU.h) as its initialisation settings; its own popup menu has
// the one item "Настройка на инициализация", which edits the formula; the
// form-state store saves the formula with the picker and applies it when the
// form's state is loaded.
//
// A picker that shows a date without a time (display format "dd.MM.yyyy")
// takes a typed date whole: the first character typed replaces the shown
// text, and Enter, leaving the field, closing its window, a step or the
// calendar take the typed text. A whole date (DateOfTypedText) becomes the date; any other text is
// refused with a message and the date stays (Enter keeps the text to be
// corrected; leaving the field or closing its window shows the date again
// and says so once the focus has moved). Esc drops the typed
// text. Tab and Shift+Tab leave the field whatever it shows (a date, a
// blank, typed text), as from any other field; the arrow keys walk its day,
// month and year. A picker may allow no date: it then shows blank, Delete or
// Backspace empties it, an empty text is taken as no date, and its calendar
// opens on today.

#include "corvex_global.h"

#include <QDate>
#include <QDateTimeEdit>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// The date of a whole date typed into a date field, read as the data-set
// model reads a date cell's typed text (FieldValueOfTypedText): "d.M.yyyy" (day and
// month of one or two digits, the year of four, or of one or two: in the
// hundred years from fifty before today; a year of three digits is none),
// the eight digits "ddMMyyyy" or "yyyy-MM-dd", blanks around it ignored.
// Invalid for any other text and for a day the calendar lacks.
CORVEX_EXPORT QDate DateOfTypedText(const QString& text);

class CORVEX_EXPORT TQorDateTimePicker : public QDateTimeEdit {
  Q_OBJECT
public:
  explicit TQorDateTimePicker(QWidget* parent = nullptr);
  // A date picker (display format "dd.MM.yyyy") on date.
  TQorDateTimePicker(const QDate& date, QWidget* parent);

  // A "DateByFormula" text, or empty (no formula).
  QString DateInitSettings;

  // When the formula gives a date, the picker takes it (raised to the
  // minimum date when below it) and the result is true; otherwise false and
  // the picker is unchanged. A formula from the given date starts from the
  // picker's current date.
  bool ApplyDateInitSettings();
  // The menu item's handler: the formula dialog over DateInitSettings.
  void DateInitSettingsClick();

  // A field that may hold no date (see above). Switching it on empties the
  // field; its earliest date then stands for no date and cannot be chosen.
  void SetAllowsNoDate(bool allows);
  bool AllowsNoDate() const { return allowsNoDate_; }
  // The caption the field is shown under; a refusal names it when set.
  void SetCaption(const QString& caption) { caption_ = caption; }
  const QString& Caption() const { return caption_; }
  // The date, typed text not yet taken read as leaving the field takes it
  // (a refused text reads as the date shown before); invalid when the field
  // holds no date. Every reader of the field's value reads it here.
  QDate Date() const;
  // Shows date; an invalid date empties a field that allows no date and
  // leaves any other field unchanged.
  void SetDate(const QDate& date);

  // True while the field holds typed text not yet taken.
  bool IsTyping() const { return typing_; }
  // Takes the typed text as described above; true when nothing was typed or
  // the text was taken, false (the message shown, the text kept) when it was
  // refused. A text refused when the field was last left (and neither
  // corrected nor given up since) is refused again: it comes back into the
  // field, selected and focused, to be corrected.
  bool TakeTypedText();

  // A date chooser of the caller's over the field (a button beside it):
  // typed text is taken first (a refusal ends it), the chooser opens on the
  // field's date or today, and a date chosen replaces the field's. False
  // when nothing was chosen.
  bool PickWith(const std::function<bool(QDate&)>& choose);

  QMenu* PopupMenu() const { return popupMenu_; }
  QAction* InitSettingsItem() const { return initSettingsItem_; }

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void stepBy(int steps) override;
  bool focusNextPrevChild(bool next) override;
  QValidator::State validate(QString& input, int& pos) const override;
  QString textFromDateTime(const QDateTime& dateTime) const override;

private:
  bool typesWholeDates() const;
  // The date typed text is taken as (invalid for no date); false when the
  // text is refused.
  bool typedDate(const QString& text, QDate* date) const;
  // Takes the typed text; false with the refusal's message when refused.
  bool takeTyped(QString* refusal);
  void startTyping();
  // Leaving the field (focus elsewhere, its window hidden) takes the typed
  // text or shows the date again and says why afterwards.
  void takeTypedLeaving();
  void showDateAgain();
  void openCalendarOnTodayWhenEmpty();

  QMenu* popupMenu_;
  QAction* initSettingsItem_;
  QString caption_;
  bool allowsNoDate_ = false;
  bool typing_ = false;
  // The text refused when the field was left, and whether its refusal is
  // still to be said.
  QString refusedText_;
  bool refusalPending_ = false;
};

// Before a window takes its values (its accept button, a save): every date
// field of the window takes its typed text (TakeTypedText). False at the
// first field that refuses, which then holds the refused text, focused (its
// page brought forward), so that the window stays open for the correction.
CORVEX_EXPORT bool TakeTypedDates(QWidget* window);
// A window whose closing takes its dates (its title bar's close is its OK):
// it stays open while one of its date fields refuses its typed text
// (TakeTypedDates).
CORVEX_EXPORT void KeepOpenOverRefusedDates(QWidget* window);
