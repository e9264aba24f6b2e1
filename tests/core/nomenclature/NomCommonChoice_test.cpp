/*
 * Runs the common chooser functions with no module to call, so that the built-in TChForm opens
 * over a data set in memory. Each test queues an action with onChooser and then calls the
 * function, which does not return until that action presses a button on the form. Results come
 * back through the return value, the int or list argument and the data set's current row. An empty
 * message string shows that the absent module was not reported.
 */
#include "ChFormU.h"
#include "CommonNomChoiceU.h"
#include "ExportFuncU.h"

#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace NomCommonChoiceTest {

// Three rows in memory and no common nomenclatures' module in the library folder.
class CommonNomWithoutModule : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    // A new folder holds no library, so the module cannot be found. TearDown resets the folder
    // because the setting outlives the test.
    SetLibraryFolder(TestSupport::newTempFolder());
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    rows.addField(QStringLiteral("ID"), FieldType::Integer);
    rows.addField(QStringLiteral("Name"), FieldType::WideString, 20);
    rows.open();
    // The IDs differ from the row numbers, 22 being row 2, so a returned ID cannot be mistaken for
    // a position.
    const std::pair<int, const char*> values[] = {{11, "първи"}, {22, "втори"}, {33, "трети"}};
    for (const auto& [id, name] : values) {
      rows.append();
      rows.field(0)->setAsInteger(id);
      rows.field(1)->setAsString(QString::fromUtf8(name));
      rows.post();
    }
    // Appending leaves the cursor on the last row; row 1 is the place a cancelled choice must
    // return to.
    rows.first();
  }
  void TearDown() override
  {
    SetLibraryFolder(QString());
    ResetSessionVariables();
  }
  // Runs action on the chooser once it is shown.
  static void onChooser(std::function<void(TChForm*)> action)
  {
    // Queued beforehand, because the chooser call blocks while its window is open. The action is
    // captured by value since it runs after this function has returned. An unexpected window is
    // closed after the failure is recorded, or the test would hang.
    ModalDriver::onNextModal([action](QWidget* w) {
      auto* form = qobject_cast<TChForm*>(w);
      if (!form) {
        ADD_FAILURE() << "not the chooser: " << w->metaObject()->className();
        w->close();
        return;
      }
      action(form);
    });
  }
  // The chooser is shown offscreen.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet rows;
};

TEST_F(CommonNomWithoutModule, OneChoiceOpensOnTheGivenIDAndGivesTheChosenRowsID)
{
  int startRow = 0;
  QString caption;
  onChooser([&](TChForm* form) {
    // Read first, because rows.last() below moves the same cursor that the form uses.
    startRow = rows.recNo();
    caption = form->windowTitle();
    rows.last();
    form->btnChoice->click();
  });
  int id = 22;
  EXPECT_TRUE(CommonNomOneChoice(id, QString(), QStringLiteral("Избор на вид"), 5, &rows));
  EXPECT_EQ(startRow, 2) << "the row with the incoming ID";
  EXPECT_EQ(caption, QStringLiteral("Избор на вид"));
  EXPECT_EQ(id, 33);
  EXPECT_EQ(rows.recNo(), 3) << "the data set stays on the chosen row";
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << "no message of the binder: " << QuietProcessingMessage.toStdString();
}

TEST_F(CommonNomWithoutModule, CancelGivesFalseAndChangesNothing)
{
  onChooser([&](TChForm* form) {
    rows.last();
    form->btnCancel->click();
  });
  int id = 22;
  EXPECT_FALSE(CommonNomOneChoice(id, QString(), QString(), 5, &rows));
  EXPECT_EQ(id, 22);
  // The action moved the cursor to row 3, so staying at the last position would give 3 here
  // instead of 1.
  EXPECT_EQ(rows.recNo(), 1) << "back on the row it was on";

  onChooser([&](TChForm* form) {
    // With all three rows marked, a cancel taken for a choice would fill the list with their IDs
    // instead of leaving 7.
    form->QorDBGrid1->SelectAllRows();
    form->btnCancel->click();
  });
  QList<int> ids{7};
  EXPECT_FALSE(CommonNomMultiChoice(&ids, QString(), QString(), 5, &rows));
  EXPECT_EQ(ids, QList<int>{7});
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(CommonNomWithoutModule, MultiChoiceGivesTheMarkedRowsElseTheCurrentOne)
{
  onChooser([&](TChForm* form) {
    rows.first();
    // The mark is toggled on the current row, so the cursor is moved before each call. Rows 1 and
    // 3 get marked and 22 stays out.
    form->QorDBGrid1->ChangeRowSelStatus();
    rows.last();
    form->QorDBGrid1->ChangeRowSelStatus();
    form->btnChoice->click();
  });
  QList<int> ids;
  EXPECT_TRUE(CommonNomMultiChoice(&ids, QString(), QStringLiteral("Избор"), 5, &rows));
  EXPECT_EQ(ids, (QList<int>{11, 33}));

  onChooser([&](TChForm* form) {
    // Nothing is marked in this new chooser, so the current row is the choice, and its ID replaces
    // the 11 and 33 left in the list.
    rows.setRecNo(2);
    form->btnChoice->click();
  });
  EXPECT_TRUE(CommonNomMultiChoice(&ids, QString(), QString(), 5, &rows));
  EXPECT_EQ(ids, QList<int>{22});
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(CommonNomWithoutModule, RowsWithoutAKeyFieldAreChosenByPosition)
{
  // A report's result has no ID: its rows are told apart by position (1-based).
  MemDataSet result;
  result.addField(QStringLiteral("EGN"), FieldType::WideString, 10);
  result.open();
  for (const char* egn : {"7501010000", "8002020000", "9003030000"}) {
    result.append();
    result.field(0)->setAsString(QString::fromLatin1(egn));
    result.post();
  }
  int startRow = 0;
  onChooser([&](TChForm* form) {
    startRow = result.recNo();
    result.last();
    form->btnChoice->click();
  });
  int position = 2;
  // NoKeyField=True changes what the number means: 2 asks for the second row, and choosing the
  // last row gives 3.
  EXPECT_TRUE(CommonNomOneChoice(position, QStringLiteral("NoKeyField=True"), QString(), 235, &result));
  EXPECT_EQ(startRow, 2) << "opens on the incoming position";
  EXPECT_EQ(position, 3);

  onChooser([&](TChForm* form) {
    result.first();
    form->QorDBGrid1->ChangeRowSelStatus();
    result.last();
    form->QorDBGrid1->ChangeRowSelStatus();
    form->btnChoice->click();
  });
  QList<int> positions;
  EXPECT_TRUE(CommonNomMultiChoice(&positions, QStringLiteral("NoKeyField=True"), QString(), 235, &result));
  EXPECT_EQ(positions, (QList<int>{1, 3}));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(CommonNomWithoutModule, ShowCommonNomShowsTheRowsReadOnly)
{
  bool readOnly = false;
  bool choiceShown = true;
  int shownRows = 0;
  onChooser([&](TChForm* form) {
    // These values are taken while the form is open, since isVisible() would be false once it has
    // closed.
    readOnly = form->QorDBGrid1->ReadOnly();
    choiceShown = form->btnChoice->isVisible();
    shownRows = form->DataSource1()->dataSet()->recordCount();
    form->btnCancel->click();
  });
  // Viewing returns true even though the window is left through its cancel button.
  EXPECT_TRUE(ShowCommonNom(QStringLiteral("ReadOnly=True"), QStringLiteral("Суми"), 312, &rows));
  EXPECT_TRUE(readOnly);
  EXPECT_FALSE(choiceShown);
  EXPECT_EQ(shownRows, 3);
  // A data set handed over is freed after the view.
  auto* handed = new MemDataSet;
  handed->addField(QStringLiteral("ID"), FieldType::Integer);
  handed->open();
  onChooser([](TChForm* form) { form->btnCancel->click(); });
  EXPECT_TRUE(ShowCommonNom(QStringLiteral("ReadOnly=True\nFreeDataSet=True"), QString(), 312, handed));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

} // namespace NomCommonChoiceTest
