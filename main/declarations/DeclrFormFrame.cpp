/*
 * Shared working parts of the declaration windows: the clickable list of findings, the send date
 * question, the raising and preparing of windows, one place where exceptions become messages, and
 * a table that writes only rows still current. The table puts the status beside the id in its
 * conditions, so a row that changed state elsewhere matches nothing; the write then ends in
 * refuse(), which runs onNotCurrent and throws. Commands started through RunFormCommand turn that
 * exception into a message. For a new window PrepareDeclrWindow has to run before it is shown,
 * while RaiseDeclrWindow serves one that is already open.
 */
#include "DeclrFormFrame.h"

#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorDateTimePicker.h"
#include "QorException.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DataSource.h"

TDeclrErrorBox::TDeclrErrorBox(QWidget* parent) : QGroupBox(QStringLiteral(" Грешки в описанието на данните "), parent)
{
  setObjectName(QStringLiteral("GroupBox1"));
  // The selector finds the box by the object name set just above; changing one without the other
  // loses the red caption.
  setStyleSheet(QStringLiteral("QGroupBox#GroupBox1 { color: red; }"));
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setMouseTracking(true);
  ListView1->setHeaderLabels(
      {QStringLiteral("Местоположение"), QStringLiteral("Поле"), QStringLiteral("Описание на грешка")});
  // The place column shows its title and its places ("Служебни данни") whole.
  ListView1->setColumnWidth(0, std::max(100, ListView1->header()->sectionSizeHint(0)));
  ListView1->setColumnWidth(1, 200);
  ListView1->setColumnWidth(2, 450);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1);
  connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { activate(item); });
  connect(ListView1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { activate(item); });
}

// Each item holds the index of its finding, not the finding itself, so the list and errors_ must
// be replaced together. The third finding, for example, carries 2 under Qt::UserRole.
void TDeclrErrorBox::setErrors(const DeclrErrorList& errors)
{
  ListView1->clear();
  errors_ = errors;
  QList<QTreeWidgetItem*> items;
  for (qsizetype i = 0; i < errors_.size(); ++i) {
    const DeclrErrorItem& e = errors_[i];
    auto* item = new QTreeWidgetItem({e.location, e.label, e.message});
    item->setData(0, Qt::UserRole, int(i));
    // A long message is cut by its column: the tooltip shows it whole.
    for (int c = 0; c < item->columnCount(); ++c) {
      item->setToolTip(c, item->text(c));
    }
    items << item;
  }
  ListView1->addTopLevelItems(items);
  // Fitting to the contents may also shrink the column, so the earlier width is the lower limit:
  // at 140, contents of 90 leave it at 140 and contents of 180 widen it to 180.
  const int shown = ListView1->columnWidth(0);
  ListView1->resizeColumnToContents(0);
  ListView1->setColumnWidth(0, std::max(shown, ListView1->columnWidth(0)));
}

// The pointer leads into errors_ and is good only until the next setErrors(). An item can be
// current without being selected, hence the second test.
const DeclrErrorItem* TDeclrErrorBox::selectedError() const
{
  const QTreeWidgetItem* item = ListView1->currentItem();
  if (!item || !item->isSelected()) {
    return nullptr;
  }
  const int i = item->data(0, Qt::UserRole).toInt();
  return i >= 0 && i < errors_.size() ? &errors_[i] : nullptr;
}

void TDeclrErrorBox::activate(QTreeWidgetItem* item)
{
  if (!item) {
    return;
  }
  const int i = item->data(0, Qt::UserRole).toInt();
  if (i >= 0 && i < errors_.size()) {
    // A receiver may call setErrors() while it handles the signal, which replaces errors_; the
    // copy keeps the finding alive until the emit returns.
    const DeclrErrorItem copy = errors_[i];
    emit errorActivated(copy);
  }
}

QDate AskDeclrSendDate()
{
  // Quiet processing must not wait for an answer, so no dialog is built at all.
  if (QuietProcessing) {
    return QorToday();
  }
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("DateSend"));
  dialog.setWindowTitle(QStringLiteral("Дата на изпращане"));
  auto* picker = new TQorDateTimePicker(QorToday(), &dialog);
  picker->setObjectName(QStringLiteral("DateTimePicker1"));
  picker->SetCaption(QStringLiteral("Дата на изпращане"));
  picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  picker->setCalendarPopup(true);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  // A typed date the field refuses keeps the box open to be corrected, on
  // OK and on its closing alike.
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] {
    if (TakeTypedDates(&dialog))
      dialog.accept();
  });
  KeepOpenOverRefusedDates(&dialog);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Дата"), &dialog));
  row->addWidget(picker);
  auto* layout = new QVBoxLayout(&dialog);
  // Otherwise the layout would force its own minimum size on the dialog and could override the
  // resize below.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(row);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  dialog.resize(260, 100);
  // The result of exec() is not used, so a caller cannot recognise a cancel from the returned
  // date.
  dialog.exec();
  return picker->Date();
}

namespace Internal::DeclrFormFrameImpl {
// Closes its form (a child of it) when a main window it watches closes.
class MainWindowCloser : public QObject {
public:
  // As a child of the form the filter is destroyed with it, and Qt then drops it from the main
  // windows by itself.
  explicit MainWindowCloser(QWidget* form) : QObject(form), form_(form) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // A form already closed but not yet deleted is hidden, and is not closed a second time. The
    // event is passed on, so the main window still closes.
    if (event->type() == QEvent::Close && form_->isVisible()) {
      form_->close();
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QWidget* form_;
};
} // namespace Internal::DeclrFormFrameImpl

void RaiseDeclrWindow(QWidget* form)
{
  form->showNormal();
  form->raise();
  form->activateWindow();
}

// The form must be created with new, since closing deletes it. Modality has to be set while the
// window is hidden; Qt does not apply a change to a visible one.
void PrepareDeclrWindow(QWidget* form, bool modal)
{
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (!modal) {
    return;
  }
  form->setWindowModality(Qt::ApplicationModal);
  // The main window's close (the program ending) closes the form first,
  // which saves its layout.
  auto* closer = new Internal::DeclrFormFrameImpl::MainWindowCloser(form);
  // Only the main windows that exist at this moment are watched.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(w)) {
      w->installEventFilter(closer);
    }
  }
}

void RunFormCommand(const std::function<void()>& command)
{
  // The first matching handler wins, so the silent abort stands before the general one. An
  // exception not derived from std::exception still passes through.
  try {
    command();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

TDeclrCurrentTable::TDeclrCurrentTable(const QSqlDatabase& connection, const QString& idField,
                                       const QString& statusField, const QVariant& currentStatus)
    : SqlTableDataSet(connection), idField_(idField), statusField_(statusField), currentStatus_(currentStatus)
{
  // The key carries the status: an update finds the row only while it is current.
  keyFields = idField + QLatin1Char(';') + statusField;
}

// Asks the database, not the rows already read. The table written to (updateTable, when set) is
// the one questioned, so the answer fits what an update or delete would meet.
bool TDeclrCurrentTable::rowIsCurrent(const QVariant& id) const
{
  QSqlQuery q(connection());
  q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                .arg(quoted(updateTable.isEmpty() ? tableName : updateTable), quoted(idField_), quoted(statusField_)));
  q.addBindValue(id);
  q.addBindValue(currentStatus_);
  if (!q.exec() || !q.next()) {
    fail(q, QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
  }
  return q.value(0).toInt() > 0;
}

// An inactive or empty table also gives false, but without onNotCurrent. After false the caller
// must not rely on the row it stood on, because the callback may have read the rows again.
bool TDeclrCurrentTable::recheckCurrentRow()
{
  if (!active() || isEmpty()) {
    return false;
  }
  if (rowIsCurrent(fieldByName(idField_)->value())) {
    return true;
  }
  if (onNotCurrent) {
    onNotCurrent();
  }
  return false;
}

void TDeclrCurrentTable::refuse()
{
  // The callback comes before the throw, so the rows can be read again before the message appears.
  if (onNotCurrent) {
    onNotCurrent();
  }
  throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
}

void TDeclrCurrentTable::writeUpdate()
{
  try {
    SqlTableDataSet::writeUpdate();
  } catch (const EQorException&) {
    // The failure may have another cause. The id is taken from the old value, as the edit may have
    // changed it; if that row is still current, the original error goes on unchanged.
    if (!rowIsCurrent(oldValue(fieldByName(idField_)))) {
      refuse();
    }
    throw;
  }
}

// The status in the WHERE makes check and delete one step. If the current status is 0 and another
// program has set row 7 to 3, no row is affected and refuse() reports it.
void TDeclrCurrentTable::writeDelete()
{
  QSqlQuery q(connection());
  if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                     .arg(quoted(updateTable.isEmpty() ? tableName : updateTable), quoted(idField_),
                          quoted(statusField_)))) {
    fail(q, QStringLiteral("Грешка при изтриване от базата данни."));
  }
  q.addBindValue(fieldByName(idField_)->value());
  q.addBindValue(currentStatus_);
  if (!q.exec()) {
    fail(q, QStringLiteral("Грешка при изтриване от базата данни."));
  }
  if (q.numRowsAffected() == 0) {
    refuse();
  }
}

TDeclrNavigator::TDeclrNavigator(DataSet* dataSet, bool browseOnly, QWidget* parent)
    : TQorDBNavigator(dataSet, browseOnly ? BrowseButtons : AllButtons, parent)
{
  setObjectName(QStringLiteral("DBNavigator1"));
}
