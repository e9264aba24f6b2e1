#pragma once
// Pieces of the declaration forms that every declaration kind shares: the
// error box with its list of findings, the grid's model over a data set, and
// the send date dialog.
//
// TDeclrErrorBox: the group box " Грешки в описанието на данните " (red
// caption) with ListView1, columns "Местоположение" (100), "Поле" (200) and
// "Описание на грешка" (450); each item keeps its finding (row ID, sub-row,
// field). setErrors() replaces the list; errorActivated() fires on a click or
// Enter on an item.

#include "DeclrErrorList.h"

#include <QDate>
#include <QGroupBox>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The name under which the declaration forms keep their layout per operator.
inline constexpr char kFormStoreName[] = "Dravo_SF";

class TDeclrErrorBox : public QGroupBox {
  Q_OBJECT
public:
  explicit TDeclrErrorBox(QWidget* parent = nullptr);
  QTreeWidget* ListView1;
  void setErrors(const DeclrErrorList& errors);
  const DeclrErrorList& errors() const { return errors_; }
  // The finding of the selected item; nullptr when none is selected.
  const DeclrErrorItem* selectedError() const;

signals:
  void errorActivated(const DeclrErrorItem& item);

private:
  void activate(QTreeWidgetItem* item);
  DeclrErrorList errors_;
};

// The send date: dialog "Дата на изпращане" with "Дата", a date picker preset
// to today and "OK"; whichever way it is closed, the date shown is returned.
// Quiet processing returns today.
QDate AskDeclrSendDate();

// Runs a command of a form: a silent abort ends it quietly, any other error
// is shown in the error box (an exception must not leave a Qt slot).
void RunFormCommand(const std::function<void()>& command);
