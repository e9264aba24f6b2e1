// The Divide settings dialog and the result window, offscreen; the print and
// export calls reach the stand-in print library.
#include "DivideResultForm.h"
#include "DivideSettingsDialog.h"

#include "DataSource.h"
#include "GlobalUMessages.h"
#include "GravikExports.h"
#include "GroupSetData.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "NomFormU.h"
#include "NomResultButtons.h"
#include "QorDBGrid.h"
#include "QorListView.h"
#include "QorXmlNode.h"
#include "StoreForm.h"
#include "QStringPrint.h"
#include "TestLibBinding.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace DivideDialogsTest {

// Drives the settings dialog and the result window of a division over one four-row table. The
// dialog tests load an element, change it through the controls and look at the stored XML, the
// Modified state or the dialog's result. The window tests run the division themselves, link the
// detail tables to the master and build the window over them. Message boxes take their answers
// from a queue filled beforehand, and print and export calls are recorded as text by a test
// library, so each such test clears that record before it starts.
void makeSource(MemDataSet& s)
{
  s.addField(QStringLiteral("Store"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Обект"));
  s.addField(QStringLiteral("Item"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Артикул"));
  s.addField(QStringLiteral("Qty"), FieldType::Integer);
  s.addField(QStringLiteral("Price"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.open();
  // Варна occurs twice, so grouping by Store gives three groups from four rows. Its Qty values 3
  // and 2 add up to 5, and it is the only group with two detail rows.
  const struct {
    const char16_t* store;
    const char16_t* item;
    int qty;
    double price;
  } rows[] = {{u"Варна", u"ябълки", 3, 1.20}, {u"Русе", u"круши", 1, 2.00}, {u"Варна", u"сливи", 2, 3.10},
              {u"Бургас", u"дини", 5, 0.80}};
  for (const auto& r : rows) {
    s.append();
    s.field(0)->setAsString(QString::fromUtf16(r.store));
    s.field(1)->setAsString(QString::fromUtf16(r.item));
    s.field(2)->setAsInteger(r.qty);
    s.field(3)->setAsFloat(r.price);
    s.post();
  }
}

// Gives each test the filled source table and a clean queue of answers. The queue and
// QuietProcessing are not members of the fixture, so a test can leave them changed.
class DivideDialog : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    // Some tests turn this on and do not turn it off themselves, so it is set back before each
    // test.
    QuietProcessing = false;
    ScriptedAnswers::clear();
    makeSource(source_);
  }
  void TearDown() override
  {
    // Clears answers a test did not use before the base class tears down, so they cannot reach the
    // next test.
    ScriptedAnswers::clear();
    TestLibBinding::TearDown();
  }
  MemDataSet source_;
};

TEST_F(DivideDialog, AnElementWithoutTablesOpensWithOneDetailTabAndTheBlank)
{
  TDivideSettings dialog(&source_, nullptr, QString(), QStringLiteral("Справка"), 9);
  dialog.LoadSettings(QStringLiteral("<Divide OperationIdx=\"5\" DisplayName=\"Стъпка\" ID=\"4\"/>"));
  EXPECT_EQ(dialog.EditNameOper->text(), QStringLiteral("Стъпка"));
  EXPECT_EQ(dialog.seID->value(), 4);
  EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("Бланка"));
  EXPECT_EQ(dialog.btnBlanka->text(), QStringLiteral("Описание"));
  // Here the exit type is the blank; this box is not available with it.
  EXPECT_FALSE(dialog.chbNotModal->isEnabled());
  ASSERT_EQ(dialog.DetailCount(), 1);
  EXPECT_EQ(dialog.PageControl1->tabText(0), QStringLiteral("Детайлна таблица"));
  EXPECT_EQ(dialog.PageControl1->widget(0)->objectName(), QStringLiteral("TabSheet_1"));
  EXPECT_EQ(dialog.DetailList(0)->topLevelItemCount(), 0);
  // The element has no export attributes at all, and the boxes still come up checked. An empty
  // text, tried below, leaves them clear.
  for (QCheckBox* box : {dialog.chExpBlank, dialog.chExpEditor, dialog.chExpExcel, dialog.chExpOpenOffice,
                         dialog.chExpHTML})
    EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
  EXPECT_FALSE(dialog.Modified());

  // An empty text: number 1 and the export boxes clear.
  TDivideSettings empty(&source_, nullptr, QString(), QString(), 0);
  empty.LoadSettings(QString());
  EXPECT_EQ(empty.seID->value(), 1);
  EXPECT_EQ(empty.DetailCount(), 1);
  EXPECT_FALSE(empty.chExpBlank->isChecked() || empty.chExpHTML->isChecked());
}

TEST_F(DivideDialog, TheLastTabStaysAndAFieldIsNeverTwiceInOneTable)
{
  TDivideSettings dialog(&source_, nullptr, QString(), QString(), 0);
  dialog.LoadSettings(QString());
  // With one tab left the call returns false and removes nothing.
  EXPECT_FALSE(dialog.RemoveDetailTab());
  EXPECT_EQ(dialog.DetailCount(), 1);
  dialog.AddFieldsToCurrent({source_.field(1), source_.field(2)});
  // Repeats both fields of the first call in another order and adds one new field, so the list
  // grows from two entries to three and keeps its order.
  dialog.AddFieldsToCurrent({source_.field(2), source_.field(1), source_.field(3)});
  TQorListView* list = dialog.DetailList(0);
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Артикул"));
  // Price has no display label, so its name is shown.
  EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("Price"));
  // A second table may hold the same field; it can then be removed again.
  dialog.AddDetailTab();
  EXPECT_EQ(dialog.PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_2"));
  dialog.AddFieldsToCurrent({source_.field(1)});
  EXPECT_EQ(dialog.DetailList(1)->topLevelItemCount(), 1);
  // The tab just added is the current one; taking it away again still leaves the dialog modified.
  EXPECT_TRUE(dialog.RemoveDetailTab());
  EXPECT_EQ(dialog.DetailCount(), 1);
  EXPECT_TRUE(dialog.Modified());
}

TEST_F(DivideDialog, ConfirmingWithoutAFunctionWarnsAndStaysOpen)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TDivideSettings dialog(&source_, nullptr, QString(), QString(), 0);
  dialog.LoadSettings(QString());
  dialog.show();
  // The answer has to be queued before the click, because the click itself raises the message.
  ScriptedAnswers::push(mrOk);
  dialog.btnOK->click();
  EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{QStringLiteral("Не е избрана функция за нито едно поле!")}));
  EXPECT_TRUE(dialog.isVisible());
  // Rejected is also 0 in Qt, so it is the visibility check above that shows the dialog did not
  // close.
  EXPECT_EQ(dialog.result(), 0);
  // One field with a function is enough to confirm. The caption is the translated one, while the
  // stored line carries the fixed English name, Group By.
  dialog.SetRowCaption(0, QStringLiteral("Групиране"));
  dialog.btnOK->click();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_TRUE(dialog.Settings.contains(QStringLiteral("<Line0 Text=\"Store=Group By\"/>")));
}

TEST_F(DivideDialog, WritesTheElementWithItsTablesAndBlanks)
{
  TDivideSettings dialog(&source_, nullptr, QString(), QString(), 0);
  // The element is deliberately untidy: qty and sum are in lower case, and the first detail table
  // lists an unknown field and Item twice.
  dialog.LoadSettings(QStringLiteral(
      "<Divide DisplayName=\"Д\" ID=\"2\" TypeExit=\"0\" Version=\"2\"><MasterTable>"
      "<Line0 Text=\"Store=Group By\"/><Line1 Text=\"qty=sum\"/></MasterTable><DetailTables>"
      "<Table DisplayName=\"Артикули\"><Line0 Text=\"Item, Qty, Nothing, Item\"/></Table>"
      "<Table DisplayName=\"Цени\"><Line0 Text=\"Price\"/></Table></DetailTables>"
      "<BLANKA_TEXT TypeExit=\"BLANKAEXIT\"/><BlankList><Blank Name=\"Общо\" TypeID=\"1\" TableName=\"Цени\">"
      "<Print/></Blank></BlankList></Divide>"));
  // Rows follow the fields of the source: 0 is Store, 1 Item, 2 Qty and 3 Price. Item has no
  // function, so its caption is empty.
  EXPECT_EQ(dialog.RowCaption(0), QStringLiteral("Групиране"));
  EXPECT_EQ(dialog.RowCaption(2), QStringLiteral("Сума"));
  EXPECT_EQ(dialog.RowCaption(1), QString());
  ASSERT_EQ(dialog.DetailCount(), 2);
  // Of the four names in the list, Nothing matches no field and the second Item is a repeat, which
  // leaves two.
  EXPECT_EQ(dialog.DetailList(0)->topLevelItemCount(), 2);
  EXPECT_EQ(dialog.PageControl1->tabText(1), QStringLiteral("Цени"));
  EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("Справка"));
  EXPECT_EQ(dialog.btnBlanka->text(), QStringLiteral("Визуализация"));
  EXPECT_EQ(dialog.memBlanks.recordCount(), 1);
  EXPECT_EQ(dialog.memBlanks.fieldByName(QStringLiteral("TypeName"))->asString(), QStringLiteral("Мастър"));
  // Dropping those names while loading does not count as a change by the user.
  EXPECT_FALSE(dialog.Modified());

  dialog.SetRowCaption(3, QStringLiteral("Средно (изключващо Нула и NULL)"));
  dialog.DetailEdit(1)->setText(QStringLiteral("Цена"));
  // The stored text is parsed again, so the checks look at elements and their order and not at the
  // exact formatting.
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(dialog.StoreSettings());
  ASSERT_TRUE(root);
  QStringList children;
  for (const QorXmlNode* child : root->childElements())
    children << child->name();
  EXPECT_EQ(children, (QStringList{QStringLiteral("MasterTable"), QStringLiteral("DetailTables"),
                                   QStringLiteral("BLANKA_TEXT"), QStringLiteral("BlankList")}));
  EXPECT_EQ(root->attribute(QStringLiteral("Version")), QStringLiteral("2"));
  // The loaded element had no OperationIdx; storing writes it.
  EXPECT_EQ(root->attribute(QStringLiteral("OperationIdx")), QStringLiteral("5"));
  QStringList lines;
  for (const QorXmlNode* line : root->childElements()[0]->childElements())
    lines << line->attribute(QStringLiteral("Text"));
  // Fields without a function leave no line, so Item is missing. Names come back in the spelling
  // of the source and of the function: qty=sum is stored as Qty=Sum.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Store=Group By"), QStringLiteral("Qty=Sum"),
                                QStringLiteral("Price=AvgNoNullsAndZeros")}));
  const QList<QorXmlNode*> tables = root->childElements()[1]->childElements();
  ASSERT_EQ(tables.size(), 2);
  EXPECT_EQ(tables[0]->firstChildElement()->attribute(QStringLiteral("Text")), QStringLiteral("Item,Qty"));
  // The name typed into the tab's edit box replaces the loaded one.
  EXPECT_EQ(tables[1]->attribute(QStringLiteral("DisplayName")), QStringLiteral("Цена"));
  EXPECT_EQ(root->childElements()[3]->firstChildElement()->attribute(QStringLiteral("Name")), QStringLiteral("Общо"));
  // The tables a blank may name follow the tabs.
  QStringList names;
  // The grouped master comes first, then the tabs in order, with the second already under its new
  // name.
  for (int r = 0; r < dialog.memTable.recordCount(); ++r)
    names << dialog.memTable.valueAt(r, dialog.memTable.field(0)).toString();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Групирана"), QStringLiteral("Артикули"), QStringLiteral("Цена")}));
}

TEST_F(DivideDialog, TheBlankDesignerStoresTheDescriptionIntoTheRow)
{
  hold(QStringLiteral("Lumeno"));
  // The call lists below are compared whole, so calls recorded earlier must be cleared first.
  clearCalls(QStringLiteral("Lumeno"));
  QuietProcessing = true; // the progress window stays hidden
  TDivideSettings dialog(&source_, nullptr, QString(), QString(), 0);
  dialog.LoadSettings(QStringLiteral(
      "<Divide DisplayName=\"Д\" Version=\"2\"><MasterTable><Line0 Text=\"Store=Group By\"/></MasterTable>"
      "<DetailTables><Table DisplayName=\"Артикули\"><Line0 Text=\"Item\"/></Table></DetailTables>"
      "<BLANKA_TEXT TypeExit=\"BLANKAEXIT\"/><BlankList><Blank Name=\"Редове\" TypeID=\"2\" "
      "TableName=\"Артикули\"><Print/></Blank><Blank Name=\"Никъде\" TypeID=\"1\" TableName=\"Няма\"/>"
      "</BlankList></Divide>"));
  // Works on the current row of memBlanks, which after loading is the first blank.
  dialog.DescribeBlankRow();
  // The 1 after the table name is the number of detail rows: the first group, Бургас, has a single
  // article.
  EXPECT_EQ(calls(QStringLiteral("Lumeno")),
            (QStringList{QStringLiteral("PrepareBlankAddParams Редове  false"),
                         QStringLiteral("DescribePrint 1 <Print/> [Данни=1] <BlankAddParams BlankName=\"Редове\"/>"),
                         QStringLiteral("saved")}));
  // The description the test library handed back replaces the one in the row.
  EXPECT_EQ(dialog.memBlanks.fieldByName(QStringLiteral("Description"))->asString(),
            QStringLiteral("<Print Described=\"1\"/>"));
  EXPECT_TRUE(dialog.Modified());
  // A blank of a table no tab has (the detail given is the first group's).
  dialog.memBlanks.last();
  // Emptied so that the check below can match only a message from the second call.
  QuietProcessingMessage.clear();
  dialog.DescribeBlankRow();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не е открита таблицата с данни!")));
  EXPECT_EQ(calls(QStringLiteral("Lumeno")).size(), 3); // the designer was not opened
}

// The result window over a division of the source.
class DivideWindow : public DivideDialog {
protected:
  // Runs a division and opens its window without showing it. The first argument adds attributes to
  // the element, the second adds the blank list. The steps build on each other: the settings are
  // loaded, then the tables filled, then linked, and the window is made last over the finished
  // tables.
  void divide(const QString& attributes, const QString& blanks = {})
  {
    data_ = std::make_unique<TDivideSetData>(&source_, &tables_);
    data_->LoadFromXML(QStringLiteral("<Divide DisplayName=\"Д\" ID=\"6\" TypeExit=\"0\" Version=\"2\" %1>"
                                      "<MasterTable><Line0 Text=\"Store=Group By\"/><Line1 Text=\"Qty=Sum\"/>"
                                      "</MasterTable><DetailTables><Table DisplayName=\"Артикули\">"
                                      "<Line0 Text=\"Item,Qty\"/></Table></DetailTables>"
                                      "<BLANKA_TEXT TypeExit=\"BLANKAEXIT\"/>%2</Divide>")
                           .arg(attributes, blanks));
    data_->FillTables(nullptr);
    // Links each detail table to the master by the same field on both sides, so it shows the rows
    // of the current master record. The recorded exports and row counts depend on this.
    for (const auto& [title, table] : data_->NamedTables())
      table->setMaster(data_->Master(), data_->LinkField(), data_->LinkField());
    // The 12 and the ID of 6 come back in the tests as the store tags and inside the grids' keys.
    form_.reset(CreateDivideResult(*data_, data_->Master(), nullptr, data_->NamedTables(), 12, data_->ID,
                                   QStringLiteral("Резултат - Продажби"), data_->DisplayName));
    // The cast is not checked at run time; it relies on the form having been made by
    // CreateDivideResult.
    obj_ = static_cast<TNomDivideResult*>(form_->NomObject());
  }
  QStringList buttons() const { return NomResultButtons(*form_); }
  // The order of these members matters: they are destroyed from the last to the first, so the form
  // goes before the division it was built on, and that before its tables.
  TDivideTables tables_;
  std::unique_ptr<TDivideSetData> data_;
  std::unique_ptr<TNomForm> form_;
  TNomDivideResult* obj_ = nullptr;
};

TEST_F(DivideWindow, ShowsTheButtonsOfTheSetFlagsFromTheLeft)
{
  divide(QStringLiteral("ExpBlank=\"False\" ExpEditor=\"False\" ExpOpenOffice=\"False\""));
  // The three buttons switched off leave no gap: the first one shown starts at 70, is 25 wide, and
  // the next follows at 95.
  EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Експорт в Ексел@70,6 25x25"),
                                    QStringLiteral("Експорт в HTML@95,6 25x25")}));
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Резултат - Продажби"));
  EXPECT_EQ(form_->property("Tag").toInt(), 137);
  EXPECT_EQ(form_->StoreForm1->AddTag1, 12);
  EXPECT_EQ(form_->StoreForm1->AddTag2, 6);
  EXPECT_EQ(obj_->MasterPane()->Form->windowTitle(), QStringLiteral("Основни данни"));
  // The key ends in 12 and 6, the tags checked above. The detail grid has a different third part
  // and one more number at the end, so the two grids do not share a key.
  EXPECT_EQ(obj_->MasterPane()->Grid->UniqueKey, QStringLiteral("6.2.1.12.6"));
  ASSERT_EQ(obj_->DetailPanes().size(), 1u);
  EXPECT_EQ(obj_->DetailPanes()[0]->Form->objectName(), QStringLiteral("DriftDivide0"));
  EXPECT_EQ(obj_->DetailPanes()[0]->Grid->UniqueKey, QStringLiteral("6.2.2.12.6.1"));
  EXPECT_EQ(obj_->DetailPanes()[0]->Store->AddTag2, 0);
}

TEST_F(DivideWindow, DenySortTakesSortingFromTheMasterGridOnly)
{
  // The same division has a master and a detail grid, so the detail serves as the comparison: it
  // must keep what the master loses.
  divide(QStringLiteral("DenySort=\"True\""));
  TQorDBGrid* master = obj_->MasterPane()->Grid;
  TQorDBGrid* detail = obj_->DetailPanes()[0]->Grid;
  EXPECT_FALSE(master->AutoSort());
  EXPECT_FALSE(master->KeyOptions() & KeyOpt(dgkF6));
  // The popup handler runs before the menu item's visibility is read, on both grids alike.
  master->FGridPopupMenuPopup();
  EXPECT_FALSE(master->MenuItem(gcF6)->isVisible());
  EXPECT_TRUE(detail->AutoSort());
  detail->FGridPopupMenuPopup();
  EXPECT_TRUE(detail->MenuItem(gcF6)->isVisible());
}

TEST_F(DivideWindow, MarkedMasterRowsExportWithTheirDetailRows)
{
  hold(QStringLiteral("Lumeno"));
  clearCalls(QStringLiteral("Lumeno"));
  divide(QString());
  // Master rows: 1 Бургас, 2 Варна, 3 Русе; mark Бургас and Русе.
  DataSet* master = data_->Master();
  // Marking applies to the current record, so the cursor is moved to a row before each call.
  BookmarkList* marks = obj_->MasterPane()->Grid->SelectedRows();
  master->setRecNo(1);
  marks->setCurrentRowSelected(true);
  master->setRecNo(3);
  marks->setCurrentRowSelected(true);
  // Leaves the cursor on Варна, which is not marked. An export that took the current row in place
  // of the marks would then show in the recorded calls.
  master->setRecNo(2);
  obj_->ExportToExcel();
  obj_->ExportToBlank();
  // Each marked group is followed by its own detail rows, so the export has to move through the
  // master to bring up the right ones.
  EXPECT_EQ(calls(QStringLiteral("Lumeno")),
            (QStringList{QStringLiteral("ExportInExcelMultiTables Бургас; дини; Русе; круши one sheet"),
                         QStringLiteral("PrintTablesToBlank 1:Бургас; 1:дини; 1:Русе; 1:круши '' ''")}));
  // After both exports the cursor is back on row 2 and the two marks are still set.
  EXPECT_EQ(master->recNo(), 2);
  EXPECT_EQ(marks->count(), 2);
}

TEST_F(DivideWindow, BlankCommandsGoToTheirPanesAndPrintTheCurrentRow)
{
  hold(QStringLiteral("Lumeno"));
  clearCalls(QStringLiteral("Lumeno"));
  divide(QString(), QStringLiteral("<BlankList><Blank Name=\"Група\" TypeID=\"1\" TableName=\"Групирана\"><Print/>"
                                   "</Blank><Blank Name=\"Без\" TableName=\"Никъде\"><Print/></Blank>"
                                   "<Blank Name=\"Празна\" TableName=\"Артикули\"/></BlankList>"));
  // Three blanks are given and one is kept. The second names a table that does not exist, and the
  // third has no print description.
  ASSERT_EQ(obj_->Blanks().size(), 1u);
  EXPECT_EQ(obj_->MasterPane()->BlankMenu->actions().size(), 1);
  EXPECT_EQ(obj_->MasterPane()->BlankMenu->actions()[0]->text(), QStringLiteral("Група"));
  // The blank meant for this table was the one without a description, so its menu stays empty.
  EXPECT_TRUE(obj_->DetailPanes()[0]->BlankMenu->actions().isEmpty());
  DataSet* master = data_->Master();
  master->setRecNo(2); // Варна with two articles
  // Triggers the action as a click in the menu would; it prints for the current master row, hence
  // two detail rows in the recorded call.
  obj_->MasterPane()->BlankMenu->actions()[0]->trigger();
  EXPECT_EQ(calls(QStringLiteral("Lumeno")),
            (QStringList{QStringLiteral("PrepareBlankAddParams Група  false"),
                         QStringLiteral("StartPrint 2 nil <Print/> [Артикули=2] <BlankAddParams BlankName=\"Група\"/>")}));
  // The detail follows the window's master again.
  EXPECT_EQ(data_->Detail(0)->master(), master);
}

TEST_F(DivideWindow, VisualSettingsKeepEveryPane)
{
  divide(QString());
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(obj_->VisualSettingsToXML());
  ASSERT_TRUE(root);
  QStringList children;
  for (const QorXmlNode* child : root->childElements())
    children << child->name();
  EXPECT_EQ(root->name(), QStringLiteral("SprDivideResultVisualSettings"));
  // The detail pane's element is named DriftDivide00, while its form is named DriftDivide0. The
  // order is the common part, the master, then the detail.
  EXPECT_EQ(children, (QStringList{QStringLiteral("Common"), QStringLiteral("DivideMasterDrift"),
                                   QStringLiteral("DriftDivide00")}));
  EXPECT_TRUE(root->firstChildElement(QStringLiteral("Common"))->hasAttribute(QStringLiteral("PageControlVissible")));
}

} // namespace DivideDialogsTest

namespace DivideDialogsTest {

TEST_F(DivideDialog, AWindowResultOpensModallyOrLivesOnItsOwnCopies)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QString settings = QStringLiteral(
      "<Divide DisplayName=\"Д\" ID=\"3\" TypeExit=\"0\" NotModal=\"%1\" Version=\"2\"><MasterTable>"
      "<Line0 Text=\"Store=Group By\"/><Line1 Text=\"Qty=Sum\"/></MasterTable><DetailTables>"
      "<Table DisplayName=\"Артикули\"><Line0 Text=\"Item\"/></Table></DetailTables></Divide>");
  QString caption;
  // Stays at -1 if the modal window is not a TNomForm, so a wrong window cannot pass as an empty
  // one.
  int masterRows = -1;
  // Must be set before the call below, which does not return until the modal window is closed.
  ModalDriver::onNextModal([&](QWidget* w) {
    caption = w->windowTitle();
    if (auto* form = qobject_cast<TNomForm*>(w))
      masterRows = static_cast<TNomDivideResult*>(form->NomObject())->MasterPane()->Table->recordCount();
    // Closing the window ends the modal loop; without it the test would hang.
    w->close();
  });
  FillDataSetByDivideSettings(&source_, nullptr, settings.arg(QStringLiteral("False")), nullptr, nullptr, false,
                              QStringLiteral("Продажби"), 5);
  EXPECT_EQ(caption, QStringLiteral("Резултат - Продажби"));
  EXPECT_EQ(masterRows, 3);

  // Without blocking: the window outlives the step's tables and frees itself.
  FillDataSetByDivideSettings(&source_, nullptr, settings.arg(QStringLiteral("True")), nullptr, nullptr, false,
                              QStringLiteral("Продажби"), 5);
  TNomForm* open = nullptr;
  // The window stays open after the call has returned, so it is looked for among the application's
  // top-level windows.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TNomForm*>(w); form && form->isVisible())
      open = form;
  ASSERT_NE(open, nullptr);
  auto* obj = static_cast<TNomDivideResult*>(open->NomObject());
  // The pane shows its own copy of the master and not the step's table, which is what lets the
  // window outlive the step.
  EXPECT_EQ(obj->MasterPane()->Table, obj->MasterPane()->Copy.get());
  EXPECT_EQ(obj->MasterPane()->Table->recordCount(), 3);
  DataSet* detail = obj->DetailPanes()[0]->Table;
  // The copies are linked as well: moving the master copy to Варна leaves its two articles in the
  // detail.
  obj->MasterPane()->Table->setRecNo(2); // Варна
  EXPECT_EQ(detail->recordCount(), 2);
  // A QPointer turns null when its object is destroyed, so it can be asked after the close, when
  // the plain pointer may no longer be used.
  QPointer<TNomForm> watch = open;
  open->close();
  // No event loop runs here, so the deferred deletion has to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
}

} // namespace DivideDialogsTest

namespace DivideDialogsTest {

TEST_F(DivideDialog, CancelAsksOnlyAfterAChangeThatCounts)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QString settings = QStringLiteral("<Divide DisplayName=\"Д\" TypeExit=\"0\" Version=\"2\"><MasterTable>"
                                          "<Line0 Text=\"Store=Group By\"/></MasterTable><DetailTables/></Divide>");
  {
    TDivideSettings dialog(&source_, nullptr, QString(), QString(), 0);
    dialog.LoadSettings(settings);
    // Neither the export box nor the sorting box counts as a change for the question on cancel:
    // the dialog closes without asking, and Settings stays empty.
    dialog.chExpHTML->click();
    dialog.chbDenySort->click();
    dialog.reject();
    EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_TRUE(dialog.Settings.isEmpty());
  }
  TDivideSettings dialog(&source_, nullptr, QString(), QString(), 0);
  dialog.LoadSettings(settings);
  dialog.EditNameOper->setText(QStringLiteral("Ново"));
  // In Qt, setText does not emit textEdited, which is sent for typing by the user, so the test
  // emits it itself.
  Q_EMIT dialog.EditNameOper->textEdited(QStringLiteral("Ново"));
  ScriptedAnswers::push(mrYes);
  // The Yes queued above turns the cancel into a confirmation: the result is Accepted and Settings
  // holds the new name.
  dialog.reject();
  EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{QStringLiteral("Желаете ли да потвърдите направените промени?")}));
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_TRUE(dialog.Settings.contains(QStringLiteral("DisplayName=\"Ново\"")));
}

TEST_F(DivideDialog, TheStepsBlankIsDesignedOverTheDividedTables)
{
  hold(QStringLiteral("Lumeno"));
  clearCalls(QStringLiteral("Lumeno"));
  QuietProcessing = true; // the progress window stays hidden
  TDivideSettings dialog(&source_, nullptr, QString(), QString(), 0);
  // The step's own blank is kept as escaped text inside its element, unlike the blanks of the
  // list, where the description is a child element.
  dialog.LoadSettings(QStringLiteral(
      "<Divide DisplayName=\"Печат\" TypeExit=\"1\" Version=\"2\"><MasterTable><Line0 Text=\"Store=Group By\"/>"
      "</MasterTable><DetailTables><Table DisplayName=\"А\"><Line0 Text=\"Item\"/></Table>"
      "<Table DisplayName=\"Б\"><Line0 Text=\"Qty\"/></Table></DetailTables>"
      "<BLANKA_TEXT TypeExit=\"BLANKAEXIT\">&lt;Print/&gt;</BLANKA_TEXT></Divide>"));
  dialog.btnBlankaClick();
  // Both detail tables are passed together, each with the one row of the first group. The blank
  // takes its name from the step, because it belongs to no row of the blank list.
  EXPECT_EQ(calls(QStringLiteral("Lumeno")),
            (QStringList{QStringLiteral("PrepareBlankAddParams Печат  false"),
                         QStringLiteral("DescribePrint 1,2,3 <Print/> [А=1 Б=1] <BlankAddParams BlankName=\"Печат\"/>"),
                         QStringLiteral("saved")}));
  EXPECT_TRUE(dialog.Modified());
  // The changed description is escaped again when stored, its quotes included.
  EXPECT_TRUE(dialog.StoreSettings().contains(QStringLiteral("&lt;Print Described=&quot;1&quot;/&gt;</BLANKA_TEXT>")));
}

} // namespace DivideDialogsTest
