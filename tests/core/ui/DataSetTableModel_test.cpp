#include "DataSetTableModel.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ModelFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
    nm = ds.addField(QStringLiteral("Name"), FieldType::WideString, 30);
    nm->setDisplayLabel(QStringLiteral("Име"));
    amount = ds.addField(QStringLiteral("Amount"), FieldType::Float);
    amount->displayFormat = QStringLiteral("0.00");
    flag = ds.addField(QStringLiteral("Flag"), FieldType::Boolean);
    ds.open();
    for (int i = 1; i <= 4; ++i) {
      ds.append();
      id->setAsInteger(i);
      nm->setAsString(QStringLiteral("n%1").arg(i));
      amount->setAsFloat(i * 1.5);
      flag->setAsBoolean(i % 2 == 0);
      ds.post();
    }
    ds.first();
  }
  MemDataSet ds;
  Field *id, *nm, *amount, *flag;
};

TEST_F(ModelFixture, ShowsFieldsColumnsAndCheckBoxes)
{
  DataSetTableModel model(&ds);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Име"));
  EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("4.50"));
  EXPECT_FALSE(model.data(model.index(1, 3)).isValid()) << "no text for a check box";
  EXPECT_EQ(model.data(model.index(1, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(model.flags(model.index(1, 3)) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(model.setData(model.index(1, 3), Qt::Unchecked, Qt::CheckStateRole));
  ds.setRecNo(2);
  EXPECT_FALSE(flag->asBoolean());

  GridColumn a;
  a.fieldName = QStringLiteral("Name");
  a.title = QStringLiteral("Наименование");
  a.color = Qt::yellow;
  a.readOnly = true;
  GridColumn hidden;
  hidden.fieldName = QStringLiteral("ID");
  hidden.visible = false;
  GridColumn b;
  b.fieldName = QStringLiteral("Amount");
  b.width = 12;
  b.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
  model.setColumns({a, hidden, b});
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_EQ(model.data(model.index(0, 1), DataSetTableModel::WidthRole).toInt(), 12);
  EXPECT_EQ(model.data(model.index(0, 1), DataSetTableModel::ButtonStyleRole).toInt(),
            int(GridColumn::ButtonStyle::Ellipsis));

  // Changes of the data set under the tester.
  ds.append();
  id->setAsInteger(5);
  ds.post();
  ds.sortBy(QStringLiteral("ID:D"));
  ds.events.onFilterRecord = [this](DataSet&) { return id->asInteger() > 2; };
  ds.setFiltered(true);
  EXPECT_EQ(model.rowCount(), 3);
  ds.first();
  ds.deleteRecord();
  EXPECT_EQ(model.rowCount(), 2);
  ds.close();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelFixture, OneResetAfterEnableControls)
{
  DataSetTableModel model(&ds);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  ds.disableControls();
  for (int i = 0; i < 10; ++i) {
    ds.append();
    id->setAsInteger(100 + i);
    ds.post();
  }
  ds.first();
  ds.edit();
  nm->setAsString(QStringLiteral("changed"));
  ds.post();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(model.rowCount(), 4) << "the model keeps its rows while controls are disabled";
  ds.enableControls();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.rowCount(), 14);
}

TEST_F(ModelFixture, CursorAndCurrentRowStayInSync)
{
  DataSetTableModel model(&ds);
  QItemSelectionModel sel(&model);
  model.bindSelectionModel(&sel);
  QSignalSpy rowSpy(&model, &DataSetTableModel::currentRowChanged);
  ds.setRecNo(3);
  EXPECT_EQ(sel.currentIndex().row(), 2);
  sel.setCurrentIndex(model.index(1, 1), QItemSelectionModel::NoUpdate);
  EXPECT_EQ(ds.recNo(), 2);
  EXPECT_EQ(id->asInteger(), 2);
  EXPECT_GE(rowSpy.count(), 2);
  // While controls are disabled the view does not follow; it does once enabled.
  ds.disableControls();
  ds.last();
  EXPECT_EQ(sel.currentIndex().row(), 1);
  ds.enableControls();
  EXPECT_EQ(sel.currentIndex().row(), 3);
}

TEST_F(ModelFixture, TableViewShowsAndEditsTheDataSet)
{
  DataSetTableModel model(&ds);
  QTableView view;
  view.setModel(&model);
  model.bindSelectionModel(view.selectionModel());
  view.resize(500, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QModelIndex cell = model.index(2, 1);
  view.setCurrentIndex(cell);
  EXPECT_EQ(ds.recNo(), 3);
  view.edit(cell);
  auto* editor = view.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Edited"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  ds.setRecNo(3);
  EXPECT_EQ(nm->asString(), QStringLiteral("Edited"));
  EXPECT_EQ(model.data(cell).toString(), QStringLiteral("Edited"));
  // The view follows a cursor move of the data set.
  ds.first();
  EXPECT_EQ(view.currentIndex().row(), 0);
}

TEST_F(ModelFixture, RejectedEditShowsTheErrorAndKeepsTheValue)
{
  DataSetTableModel model(&ds);
  QuietProcessing = true;
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("abc")));
  QuietProcessing = false;
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  ds.first();
  EXPECT_EQ(id->asInteger(), 1);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("abc")));
  QuietProcessingMessage.clear();
}

} // namespace

namespace {

TEST_F(ModelFixture, FieldsReplacedUnderTheModelAreLookedUpAgain)
{
  DataSetTableModel model(&ds);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  GridColumn c;
  c.fieldName = QStringLiteral("Name");
  model.setColumns({c});
  ds.close();
  ds.clearFields();
  EXPECT_EQ(model.fieldAt(0), nullptr);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  Field* n = ds.addField(QStringLiteral("Name"), FieldType::WideString, 10);
  n->setDisplayLabel(QStringLiteral("Ново"));
  ds.open();
  ds.append();
  n->setAsString(QStringLiteral("x"));
  ds.post();
  EXPECT_EQ(model.fieldAt(0), n);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ново"));
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("x"));
}

} // namespace
