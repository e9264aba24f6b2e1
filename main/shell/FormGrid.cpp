/*
 * Connects a table view to a data set through its item model and adds two editing keys. Plain F5
 * and F6 act on the data set directly, and other keys go to the standard view.
 */
#include "FormGrid.h"

#include "DataSet.h"
#include "DataSetTableModel.h"
#include "GlobalUMessages.h"
#include "QorException.h"

#include <QHeaderView>
#include <QKeyEvent>

FormGrid::FormGrid(DataSet* dataSet, const std::vector<GridColumn>& columns, QWidget* parent)
    : QTableView(parent), model_(new DataSetTableModel(dataSet, this))
{
  if (!columns.empty()) {
    model_->setColumns(columns);
  }
  setModel(model_);
  // Must follow setModel, because that call is what gives the view its selection model.
  model_->bindSelectionModel(selectionModel());
  model_->setEditingView(this);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setSectionsClickable(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &FormGrid::titleClicked);
}

DataSet* FormGrid::dataSet() const { return model_->dataSet(); }

void FormGrid::keyPressEvent(QKeyEvent* event)
{
  DataSet* ds = dataSet();
  const bool f5 = event->key() == Qt::Key_F5, f6 = event->key() == Qt::Key_F6;
  if ((f5 || f6) && event->modifiers() == Qt::NoModifier && ds && ds->active() && !ds->readOnly) {
    try {
      if (f5) {
        ds->append();
      } else if (!ds->isEmpty()) {
        ds->deleteRecord();
      }
    } catch (const EAbortQor&) {
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
    // The key counts as handled even when the data set is empty or the action failed. With a
    // modifier, or on a read-only or inactive data set, it goes to the base class.
    return;
  }
  QTableView::keyPressEvent(event);
}

GridColumn FormGridColumn(const QString& field, const QString& title, bool readOnly)
{
  GridColumn c;
  c.fieldName = field;
  c.title = title;
  c.readOnly = readOnly;
  return c;
}
