/*
 * Checks the TChoice dialog, which shows the records of a data set in a grid and lets the user
 * pick one or several. The dialog works on the caller's data set, so the choice is read back as
 * its current record or through bookmarks. Tests that run the dialog modally set their actions
 * before exec, which returns only when it closes; the others just show it.
 */
#include "ModalDriver.h"
#include "Choice.h"
#include "DataModules.h"
#include "DataSet.h"
#include "FindFirstNextAdv.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "TestSupport.h"
#include "MemDataSet.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Four records with the codes 10, 20, 30 and 40 and the cursor on the first. Record n has the code
// n * 10, so a code tells which record is current.
class Choice : public ::testing::Test {
protected:
  void SetUp() override
  {
    ds.addField(QStringLiteral("Code"), FieldType::Integer);
    ds.addField(QStringLiteral("Name"), FieldType::String, 20);
    ds.open();
    for (int i = 1; i <= 4; ++i) {
      ds.append();
      ds.fieldByName(QStringLiteral("Code"))->setAsInteger(i * 10);
      ds.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Ред %1").arg(i));
      ds.post();
    }
    ds.first();
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet ds;
};

TEST_F(Choice, ADoubleClickChoosesTheRow)
{
  TChoice dlg(&ds);
  dlg.setWindowTitle(QStringLiteral("Избор на код"));
  ModalDriver::onNextModal([&dlg](QWidget*) {
    EXPECT_EQ(dlg.CountPanel->text(), QStringLiteral("Брой записи: 4"));
    EXPECT_EQ(dlg.CurrentPanel->text(), QStringLiteral("Текущ запис: 1"));
    // The model counts rows from 0 and the panel counts records from 1: row 2 is record 3, with
    // the code 30.
    const QModelIndex cell = dlg.Grid->model()->index(2, 1);
    dlg.Grid->setCurrentIndex(cell);
    EXPECT_EQ(dlg.CurrentPanel->text(), QStringLiteral("Текущ запис: 3"));
    const QPoint at = dlg.Grid->visualRect(cell).center();
    QTest::mouseClick(dlg.Grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(dlg.Grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Code"))->asInteger(), 30);
}

TEST_F(Choice, CancelAndTheGridIsReadOnly)
{
  TChoice dlg(&ds);
  ModalDriver::onNextModal([&dlg](QWidget*) {
    // A cell can be edited only if the model allows it and the grid has a trigger that starts
    // editing. Either one missing is enough to pass.
    EXPECT_FALSE(dlg.Grid->model()->flags(dlg.Grid->model()->index(0, 1)) & Qt::ItemIsEditable &&
                 dlg.Grid->editTriggers() != QAbstractItemView::NoEditTriggers);
    QTest::mouseClick(dlg.CancelButton, Qt::LeftButton);
  });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

TEST_F(Choice, MultipleSelectionGivesTheSelectedRowsInOrder)
{
  TChoice dlg(&ds);
  dlg.setMultiSelect(true);
  dlg.show();
  QItemSelectionModel* sel = dlg.Grid->selectionModel();
  sel->select(dlg.Grid->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Row 3 was selected before row 1, yet the bookmarks must come in the order of the records: 20,
  // then 40.
  sel->select(dlg.Grid->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const QList<Bookmark> marks = dlg.SelectedRows();
  ASSERT_EQ(marks.size(), 2);
  ASSERT_TRUE(ds.gotoBookmark(marks[0]));
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Code"))->asInteger(), 20);
  ASSERT_TRUE(ds.gotoBookmark(marks[1]));
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Code"))->asInteger(), 40);
}

TEST_F(Choice, F5AndF6ChangeNothingAndTheFindBarSearchesTheGrid)
{
  QuietProcessing = true;
  TChoice dlg(&ds);
  dlg.show();
  // The keys are tried from a middle record. The Browse state shows that no edit or insert was
  // begun, the count that no record came or went.
  ds.setRecNo(2);
  for (int key : {Qt::Key_F5, Qt::Key_F6}) {
    QTest::keyClick(dlg.Grid, Qt::Key(key));
    EXPECT_EQ(ds.state(), DataSetState::Browse) << key;
    EXPECT_EQ(ds.recordCount(), 4) << key;
  }
  QTest::keyClick(dlg.Grid, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(ds.recordCount(), 4);
  EXPECT_EQ(dlg.FindFirstNextAdv1->DbGrid(), dlg.Grid);
  QuietProcessing = false;
}

TEST_F(Choice, KeepsItsLayoutPerOperatorAndTag)
{
  // A new folder holds no stored layout, so what the later dialogs show can come only from the
  // first one.
  Legacy::TStoreForm::SetProgramFolder(TestSupport::newTempFolder(QStringLiteral("prog")));
  LoggedOperator = 5;
  {
    TChoice dlg(&ds);
    dlg.setProperty("Tag", 7);
    dlg.show();
    dlg.Grid->setColumnWidth(1, 177);
    dlg.FindFirstNextAdv1->Edit()->setText(QStringLiteral("Ред"));
    // Closing stores the layout, even by reject. The next dialog with Tag 7 gets the width and the
    // search text back, while the one with Tag 8 must not.
    dlg.reject();
  }
  {
    TChoice dlg(&ds);
    dlg.setProperty("Tag", 7);
    dlg.show();
    EXPECT_EQ(dlg.Grid->columnWidth(1), 177);
    EXPECT_EQ(dlg.FindFirstNextAdv1->Edit()->text(), QStringLiteral("Ред"));
    dlg.reject();
  }
  {
    TChoice dlg(&ds);
    dlg.setProperty("Tag", 8);
    dlg.show();
    EXPECT_NE(dlg.FindFirstNextAdv1->Edit()->text(), QStringLiteral("Ред")) << "another chooser";
    dlg.reject();
  }
  // Both settings are global and would otherwise reach the tests that follow.
  LoggedOperator = 0;
  Legacy::TStoreForm::SetProgramFolder(QString());
}

} // namespace
