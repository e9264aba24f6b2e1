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
#include "QorDBNavigator.h"
#include "SqlDataSet.h"

#include <QDate>
#include <QGroupBox>
#include <QPointer>

#include <functional>

class DataSource;
class QToolButton;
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

// The table of a declaration form's current rows: writes reach only a row
// that is still current in the database. An update or delete carries the
// row's identity and its current status in one statement (so the check and
// the change are one step of the database); a row that was sent, returned or
// deleted meanwhile (another window, another program) is refused with
// kDeclrRowNotCurrent and onNotCurrent runs (the form re-reads its rows).
inline constexpr char kDeclrRowNotCurrent[] =
    "Записът вече не е в текущите данни (изпратен или изтрит междувременно). Данните се зареждат отново.";

class TDeclrCurrentTable : public SqlTableDataSet {
public:
  TDeclrCurrentTable(const QSqlDatabase& connection, const QString& idField, const QString& statusField,
                     const QVariant& currentStatus);
  // Whether the row with the id is current in the database now.
  bool rowIsCurrent(const QVariant& id) const;
  // The current row as the database holds it now: false (after
  // onNotCurrent) when it is no longer current.
  bool recheckCurrentRow();
  std::function<void()> onNotCurrent;

protected:
  void writeUpdate() override;
  void writeDelete() override;

private:
  [[noreturn]] void refuse();
  QString idField_;
  QString statusField_;
  QVariant currentStatus_;
};

// DBNavigator1: the navigator of a declaration form (the system's one
// navigator): first, prior, next, last, and (unless browse-only) new,
// delete, edit, post, cancel, refresh. The form sets onInsert, onDelete and
// onEdit to its own commands (its editor and its delete question), so they
// never go straight into the table.
class TDeclrNavigator : public TQorDBNavigator {
  Q_OBJECT
public:
  TDeclrNavigator(DataSet* dataSet, bool browseOnly, QWidget* parent = nullptr);
};

// One window per form (open keeps it). ShowDeclrWindow brings the open one to
// the front after reread (its rows read again); otherwise it creates the form
// with make, restores the logged operator's layout (the form's LoadLayout)
// and shows it. The form saves its layout when it closes and frees itself
// then. A modal one blocks the program's other windows until it is closed,
// and closes itself (saving its layout) when the program's main window
// closes. A form whose layout cannot be restored is freed before the error
// goes on.
template <class Form>
Form* ShowDeclrWindow(QPointer<Form>& open, const std::function<Form*()>& make, void (Form::*reread)(),
                      bool modal = false);

// The steps of ShowDeclrWindow that do not depend on the form's type.
void RaiseDeclrWindow(QWidget* form);
void PrepareDeclrWindow(QWidget* form, bool modal);

template <class Form>
Form* ShowDeclrWindow(QPointer<Form>& open, const std::function<Form*()>& make, void (Form::*reread)(), bool modal)
{
  if (open) {
    Form* form = open;
    RunFormCommand([form, reread] { (form->*reread)(); });
    RaiseDeclrWindow(form);
    return form;
  }
  Form* form = make();
  try {
    PrepareDeclrWindow(form, modal);
    form->LoadLayout();
  } catch (...) {
    delete form;
    throw;
  }
  open = form;
  form->show();
  return form;
}
