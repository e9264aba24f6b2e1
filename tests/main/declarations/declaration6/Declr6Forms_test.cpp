/*
 * Plays the current-data and sent-data windows of Declaration 6 through their widgets, on the
 * tables of the shared company fixture. Rows go straight into the table, the window is built, a
 * command is run, and the result is read back from the dataset, the database, the export file or
 * the recorded print calls. The modal editor and the send date are replaced through the form's
 * `runEditor` and `sendDate` callbacks, which have to be set before the command that uses them.
 */
#include "Declr6DataForm.h"
#include "Declr6ExpForm.h"

#include "DeclrKindsFixture.h"
#include "FindFirstNextAdv.h"
#include "LegacyQorDBGrid.h"

#include "QorDateTimePicker.h"

#include <QTest>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTreeWidget>

#include "CodeListCombo.h"

namespace {

class Declr6Forms : public DeclrKindsCompany {};

TEST_F(Declr6Forms, DeleteKeyOnThePaymentKindClearsIt)
{
  insert(QStringLiteral("Declr6"), {{QStringLiteral("Mesec"), 1}, {QStringLiteral("Godina"), 2022}, {QStringLiteral("KindPay"), 5}});
  std::unique_ptr<TDeclrKindData> form(MakeDeclr6Data());
  form->show();
  const int column = form->columnOf(QStringLiteral("KindPayL"));
  ASSERT_GE(column, 0);
  EXPECT_EQ(form->model->data(form->model->index(0, column)).toString().left(1), QStringLiteral("5"));
  // The key acts on the grid's current cell, so the cell is chosen first. It lies in the display
  // column KindPayL, while the field that gets cleared is KindPay.
  form->QorDBGrid1->setCurrentIndex(form->model->index(0, column));
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(form->QorDBGrid1, &del);
  // sendEvent returns once the key is handled, so the state can be read at once. The key only
  // opens an edit with KindPay null; the database row changes at post().
  EXPECT_EQ(form->table.state(), DataSetState::Edit);
  EXPECT_TRUE(form->table.fieldByName(QStringLiteral("KindPay"))->isNull());
  form->table.post();
  EXPECT_TRUE(scalar(QStringLiteral("select \"KindPay\" from \"Declr6\"")).isNull());
}

TEST_F(Declr6Forms, FormHasItsBoxesEditorAndSendsWithBothPrints)
{
  std::unique_ptr<TDeclrKindData> form(MakeDeclr6Data());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Текущи данни по Декларация 6"));
  ASSERT_EQ(form->printBoxes.size(), 2);
  EXPECT_EQ(form->printBoxes[1]->text(), QStringLiteral("Печат на бланка"));
  form->runEditor = [](TDeclrRecordEdit& editor) {
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Декларация 6"));
    editor.edit(QStringLiteral("Mesec"))->setText(QStringLiteral("4"));
    editor.edit(QStringLiteral("Godina"))->setText(QStringLiteral("2022"));
    // Typed with a decimal comma; the sheet line checked below carries the same amount as 12.50.
    editor.edit(QStringLiteral("VnDOO"))->setText(QStringLiteral("12,5"));
    QTest::keyClicks(editor.date(QStringLiteral("DatePay")), QStringLiteral("10.05.2022"));
    editor.combo(QStringLiteral("FlagChange"))->setCode(0);
    editor.combo(QStringLiteral("KindPay"))->setCode(5);
    editor.accept();
    return int(QDialog::Accepted);
  };
  RunFormCommand([&] { form->NewRow(); });
  EXPECT_EQ(form->table.recordCount(), 1);
  form->sendDate = [] { return QDate(2022, 6, 1); };
  form->printBoxes[0]->setChecked(true);
  form->printBoxes[1]->setChecked(true);
  EXPECT_EQ(form->Send().outcome, SendOutcome::Sent);
  // Both boxes are ticked, yet one call is recorded: protocol and sheet go to the library
  // together.
  ASSERT_EQ(calls->size(), 1);
  EXPECT_TRUE(calls->at(0).endsWith(QStringLiteral("0,4,2022,5,12.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00,10052022")))
      << calls->at(0).toStdString();
  EXPECT_EQ(form->table.recordCount(), 0);
}

TEST_F(Declr6Forms, TheTopRowFitsANarrowWindowWithoutOverlaps)
{
  // At 900 pixels the navigator, the find bar, the two print boxes and
  // "Изход" sit side by side: none covers another's text.
  std::unique_ptr<TDeclrKindData> form(MakeDeclr6Data());
  form->resize(900, 600);
  form->show();
  QCoreApplication::processEvents();
  QList<QWidget*> row{form->DBNavigator1, form->FindFirstNextAdv1};
  for (QCheckBox* box : form->printBoxes) {
    row << box;
  }
  row << form->btnExit;
  for (qsizetype i = 0; i + 1 < row.size(); ++i) {
    // QRect::right() is left + width - 1: a widget at x 100 with width 50 ends at 149, so a
    // neighbour starting at 150 passes.
    EXPECT_LE(row[i]->geometry().right(), row[i + 1]->geometry().left())
        << row[i]->objectName().toStdString() << " overlaps " << row[i + 1]->objectName().toStdString();
    EXPECT_GE(row[i]->width(), row[i]->minimumSizeHint().width()) << row[i]->objectName().toStdString();
  }
  EXPECT_GE(form->FindFirstNextAdv1->width(), 140) << "the find text stays usable";
}

TEST_F(Declr6Forms, SentFormPrintsProtocolOrSheetAndWritesAgain)
{
  insert(QStringLiteral("Declr6"), {{QStringLiteral("Mesec"), 13}, {QStringLiteral("Godina"), 2022},
                                    {QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 2},
                                    {QStringLiteral("DateIzp"), QStringLiteral("2023-01-20")}});
  std::unique_ptr<TDeclrKindExp> form = MakeDeclr6Exp();
  EXPECT_EQ(form->qryExpInfo.fieldByName(QStringLiteral("DanukZODFL"))->displayLabel(), QStringLiteral("Данък ЗОДФЛ"));
  form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
  QStringList captions;
  for (QAction* a : form->PopupMenu1->actions())
    captions << a->text();
  // Indexes 5 and 6 below are right only while the menu has seven actions, so another count ends
  // the test here.
  ASSERT_EQ(captions.size(), 7);
  EXPECT_EQ(captions.mid(5), (QStringList{QStringLiteral("Печат на протокол"), QStringLiteral("Печат на бланка")}));
  form->PopupMenu1->actions()[5]->trigger();
  form->PopupMenu1->actions()[6]->trigger();
  ASSERT_EQ(calls->size(), 2);
  // The part before # is the protocol and the part after it the sheet; a dash fills the one not
  // asked for, as the two calls show from opposite sides.
  EXPECT_TRUE(calls->at(0).endsWith(QStringLiteral("|2022|  |  |||1|20.01.2023 # -")));
  EXPECT_TRUE(calls->at(1).startsWith(QStringLiteral("PrintProtocolAndDeclr6 - # 123456786,")));
  form->SendBatch();
  // Six header fields come first, so index 6 is the month of the first group.
  EXPECT_EQ(readFile(exportFile(QStringLiteral("NRA62007.TXT"))).split(',').value(6), "13");
  EXPECT_EQ(scalar(QStringLiteral("select \"Status\" from \"Declr6\"")).toInt(), 1);
}

} // namespace
