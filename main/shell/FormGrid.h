#pragma once
// The one place where the forms of the main program make their data grid:
// a table view over the data set's item model. F5 appends a record (the
// legacy grid's insert key) and F6 deletes the current one, unless the data
// set is read-only. Every form asks
// for its grid here, so the grid can be exchanged in one place.

#include <QString>
#include <QTableView>

#include <vector>

class DataSet;
class DataSetTableModel;
struct GridColumn;

class FormGrid : public QTableView {
  Q_OBJECT
public:
  // No columns: one per visible field.
  FormGrid(DataSet* dataSet, const std::vector<GridColumn>& columns, QWidget* parent);
  DataSetTableModel* dataModel() const { return model_; }
  DataSet* dataSet() const;

signals:
  void titleClicked(int column);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  DataSetTableModel* model_;
};

// A grid column of a field with a title.
GridColumn FormGridColumn(const QString& field, const QString& title, bool readOnly = false);
