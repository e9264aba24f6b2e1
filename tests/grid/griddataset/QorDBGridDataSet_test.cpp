/*
 * Tests the helpers that connect a grid's marked rows and columns with its data set. Rows are
 * marked by Ctrl+click in a real grid window, then a helper turns the marks into IDs or checks the
 * required fields of the record being edited.
 */
#include "../qordbgrid/GridFixture.h"
#include "QorDBGridDataSetU.h"

#include <QScrollBar>

using namespace GridTest;

TEST(QorDBGridDataSet, IdAfterDeleteAndIdListFollowTheGridsMarks)
{
  auto ds = memTable(30);
  GridWindow w(ds.get());
  w.clickRow(30, Qt::ControlModifier);
  ASSERT_EQ(w.grid->MarkedCount(), 1);
  // The marked row is the last of 30, so no row follows it and the one before is chosen.
  EXPECT_EQ(GetIDToLocateAfterDelete(w.grid, ds.get(), QStringLiteral("ID")), 29);
  w.grid->UnSelect();

  for (int rec : {4, 9, 2})
    w.clickRow(rec, Qt::ControlModifier);
  ASSERT_EQ(w.grid->MarkedCount(), 3);
  ds->setRecNo(25);
  w.grid->scrollTo(w.grid->Model()->index(24, 1));
  const int scroll = w.grid->verticalScrollBar()->value();
  // The IDs come in the order of marking, not of the records, and collecting them moves neither
  // the cursor nor the scroll bar.
  EXPECT_EQ(PrepareIDList(w.grid, ds.get(), QStringLiteral("ID")), QStringLiteral("4,9,2"));
  EXPECT_EQ(ds->recNo(), 25);
  EXPECT_EQ(w.grid->verticalScrollBar()->value(), scroll);
  w.grid->UnSelect();
  EXPECT_EQ(PrepareIDList(w.grid, ds.get(), QStringLiteral("ID")), QStringLiteral("25"));
}

TEST(QorDBGridDataSet, RequiredBlankTextIsReportedAndItsColumnFocused)
{
  auto ds = memTable(5);
  GridWindow w(ds.get());
  Quiet quiet;
  ds->fieldByName(QStringLiteral("B"))->required = true;
  ds->fieldByName(QStringLiteral("C"))->required = true;
  ds->setRecNo(3);
  ds->edit();
  // Spaces alone count as empty for a required field.
  ds->fieldByName(QStringLiteral("B"))->setAsString(QStringLiteral("   "));
  EXPECT_THROW(CheckReqFields(ds.get(), w.grid), EAbortQor);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Моля попълнете следните задължителни полета:\r\n  - B")))
      << QuietProcessingMessage.toStdString();
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("- C")));
  EXPECT_EQ(w.grid->SelectedColumn(), w.grid->FindColumnByName(QStringLiteral("B")));
  EXPECT_EQ(ds->state(), DataSetState::Edit); // nothing lost: the row stays in edit
  ds->fieldByName(QStringLiteral("B"))->setAsString(QStringLiteral("x"));
  EXPECT_NO_THROW(CheckReqFields(ds.get(), w.grid));
  ds->post();
}
