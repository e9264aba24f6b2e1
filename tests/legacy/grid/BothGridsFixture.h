#pragma once
// Either grid in a window of its own: the legacy grid or the newer grid over
// a table, and the steps the tests of both take on a cell.

#include "DataSource.h"
#include "GridEditing.h"
#include "LegacyQorDBGrid.h"
#include "QorDBGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace BothGrids {

// The grid's view and model, whichever grid it is.
struct AnyGrid {
  QAbstractItemView* view = nullptr;
  DataSetTableModel* model = nullptr;
};

// A shown window holding the legacy or the newer grid over the table; the grid
// lets go of the table when the window goes.
struct GridWindow {
  GridWindow(bool legacy, DataSet& table) : source(&table)
  {
    auto* layout = new QVBoxLayout(&window);
    if (legacy) {
      auto* g = new Legacy::TQorDBGrid(&window);
      g->SetDataSet(&table);
      grid = {g, g->Model()};
      release = [g] { g->SetDataSet(nullptr); };
    } else {
      auto* g = new TQorDBGrid(&window);
      g->SetDataSource(&source);
      grid = {g, g->Model()};
      release = [g] { g->SetDataSource(nullptr); };
    }
    layout->addWidget(grid.view);
    window.resize(600, 300);
    window.show();
    QApplication::setActiveWindow(&window);
  }
  ~GridWindow() { release(); }
  GridWindow(const GridWindow&) = delete;
  GridWindow& operator=(const GridWindow&) = delete;
  QWidget window;
  DataSource source;
  AnyGrid grid;
  std::function<void()> release;
};

inline int columnOf(DataSetTableModel* model, const QString& fieldName)
{
  for (int c = 0; c < model->columnCount(); ++c)
    if (Field* f = model->fieldAt(c); f && f->fieldName() == fieldName)
      return c;
  return -1;
}

// Opens the cell's editor, types the text and ends the edit with the key (Enter).
inline void typeIntoCell(const AnyGrid& grid, int row, const QString& fieldName, const QString& text,
                         Qt::Key end = Qt::Key_Return)
{
  const QModelIndex idx = grid.model->index(row, columnOf(grid.model, fieldName));
  ASSERT_TRUE(idx.isValid()) << fieldName.toStdString();
  grid.view->setFocus();
  grid.view->setCurrentIndex(idx);
  grid.view->edit(idx);
  QApplication::processEvents();
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor, grid.view) << "the cell editor is open";
  if (auto* line = qobject_cast<QLineEdit*>(editor))
    line->selectAll();
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, end);
  QApplication::processEvents();
}

// The line edit of a cell editor (itself or the one inside it).
inline QLineEdit* lineOf(QWidget* editor)
{
  if (auto* line = qobject_cast<QLineEdit*>(editor))
    return line;
  return editor ? editor->findChild<QLineEdit*>() : nullptr;
}

// Opens the cell's editor, focused; its line edit (nullptr when there is none).
inline QLineEdit* openEditor(const AnyGrid& grid, const QModelIndex& cell)
{
  return lineOf(TestSupport::openCellEditor(*grid.view, cell));
}

} // namespace BothGrids
