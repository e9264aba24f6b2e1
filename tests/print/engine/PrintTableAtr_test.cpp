/*
 * Checks the print-table settings twice, first through TPrintTableAtrModel alone and then through
 * the TPrintTableAtr window built over a fake designer. Both halves take their tables from
 * in-memory data sets, and many checks go by way of a round trip: SaveToXML writes the settings
 * and a fresh TPrintTableAttributes reads them back, so the saved element is judged and not the
 * live object. A table has to be chosen before columns are added or anything is saved. Messages,
 * questions and modal windows are met by process-wide switches or by hooks set beforehand, and the
 * switches must be reset before the next test runs.
 */
#include "EditorForm.h"
#include "FakeDesignerContext.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "PreviewGrabber.h"
#include "PrintTableAtr.h"
#include "QStringPrint.h"
#include "QorEditorFrameU.h"
#include "QorException.h"
#include "QorListView.h"
#include "QorValueListEditor.h"
#include "QorXmlNode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace PrintTableAtrTest {

// Decodes the literal as UTF-8, which the Cyrillic texts need; plain ASCII texts use
// QStringLiteral instead.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Name (text), Qty (integer), Amount (float), rows rows.
std::unique_ptr<MemDataSet> Goods(int rows = 0)
{
  auto ds = std::make_unique<MemDataSet>();
  // The display labels differ from the field names, so a check can tell which of the two it was
  // given. The fields are filled by index below, so their order has to stay.
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 20)->setDisplayLabel(S("Име"));
  ds->addField(QStringLiteral("Qty"), FieldType::Integer)->setDisplayLabel(S("Брой"));
  ds->addField(QStringLiteral("Amount"), FieldType::Float)->setDisplayLabel(S("Сума"));
  ds->open();
  for (int r = 1; r <= rows; ++r) {
    ds->append();
    ds->field(0)->setAsString(S("Стока %1").arg(r));
    ds->field(1)->setAsInteger(r);
    // Gives 10.5, 21 and 31.5 for three rows; the blank preview test looks for the first and last
    // of these in its output.
    ds->field(2)->setAsFloat(r * 10.5);
    ds->post();
  }
  // Appending leaves the cursor on the last row, so it is moved back for whoever reads the set
  // next.
  ds->first();
  return ds;
}

// Gives each test a new model offering two tables with the same three fields and no rows, since
// these tests look only at field descriptions. The equal layout lets a test change tables and keep
// its columns.
class PrintTableAtr : public ::testing::Test {
protected:
  void SetUp() override { model.namedTables = {{S("Стоки"), goods.get()}, {S("Други"), other.get()}}; }
  // The model is given raw pointers to these sets. Members are destroyed in reverse order, so
  // declaring the sets ahead of the model lets them outlive it.
  std::unique_ptr<MemDataSet> goods = Goods();
  std::unique_ptr<MemDataSet> other = Goods();
  TPrintTableAtrModel model;
};

TEST_F(PrintTableAtr, NothingIsSavedUntilATableIsChosenAndThenTheFirstShowSetsTheDefaults)
{
  EXPECT_FALSE(model.TableChosen());
  // With no table the result is an empty string, not an element with empty attributes.
  EXPECT_TRUE(model.SaveToXML().isEmpty());
  EXPECT_FALSE(model.ChooseTable(S("Няма")));
  ASSERT_TRUE(model.ChooseTable(S("Стоки")));
  EXPECT_TRUE(model.TableChosen());
  model.ShowAdditionalSettings();
  const TPrintTableAttributes& d = *model.Definition();
  // The initialiser goes by position and all five members are flags, so reordering TPrintHeader
  // would change the meaning of this line without a compile error.
  EXPECT_EQ(d.Header, (TPrintHeader{true, false, true, false, false}));
  EXPECT_TRUE(d.Footer.Print_SumRow);
  EXPECT_FALSE(d.Footer.Print_SumRow_PageFooter);
  EXPECT_EQ(d.Editor.StyleFrame, 2);
  EXPECT_TRUE(d.Editor.PrintRowLines && d.Editor.PrintColumnLines);
  // Once this flag is up, showing the settings again no longer writes the defaults.
  EXPECT_TRUE(model.DefaultsApplied);
  // A second show keeps what the user changed.
  model.Definition()->Footer.Print_SumRow = false;
  model.ShowAdditionalSettings();
  EXPECT_FALSE(model.Definition()->Footer.Print_SumRow);
}

TEST_F(PrintTableAtr, NoFrameSavesBothLineFlagsFalseAndAnEmptyNameAsTable)
{
  ASSERT_TRUE(model.ChooseTable(S("Стоки")));
  model.AddFields({QStringLiteral("Name"), QStringLiteral("Qty")});
  // Style 4 is the one without a frame. Both line flags are then switched on by hand, so a false
  // in the saved element can come only from the saving step.
  model.Definition()->Editor.StyleFrame = 4;
  model.Definition()->Editor.PrintRowLines = true;
  model.Definition()->Editor.PrintColumnLines = true;
  TPrintTableAttributes saved(goods.get());
  saved.LoadFromXML(model.SaveToXML());
  EXPECT_FALSE(saved.Editor.PrintRowLines);
  EXPECT_FALSE(saved.Editor.PrintColumnLines);
  // No object name was set in this test, so the one in the element is the fallback that saving
  // puts in.
  EXPECT_TRUE(model.SaveToXML().contains(S("ObjectName=\"Таблица\""))) << model.SaveToXML().toStdString();
  EXPECT_EQ(saved.TableName, S("Стоки"));
  ASSERT_EQ(saved.Fields.size(), 2u);
  // AddFields picks the aggregate by field type: 1 for the integer Qty, 0 for the text Name.
  EXPECT_EQ(saved.Fields[1]->AgregatFunction, 1) << "a numeric field is summed";
  EXPECT_EQ(saved.Fields[0]->AgregatFunction, 0);
  // The boxes keep their ticks for the dialog.
  EXPECT_TRUE(model.Definition()->Editor.PrintRowLines);
  // Another table keeps the columns.
  ASSERT_TRUE(model.ChooseTable(S("Други")));
  EXPECT_EQ(model.Definition()->Fields.size(), 2u);
  // The columns stay, but the definition must now point at the chosen table's data set, or it
  // would go on using the former one.
  EXPECT_EQ(model.Definition()->dataSet, other.get());
}

TEST_F(PrintTableAtr, AWidthTypedForThreeColumnsChangesOnlyTheWidths)
{
  ASSERT_TRUE(model.ChooseTable(S("Стоки")));
  model.AddFields({QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Amount")});
  auto& fields = model.Definition()->Fields;
  // Each column gets a setting of its own, so that passing on more than the edited row would
  // overwrite something checked below.
  fields[0]->HorAlign = 1;
  fields[1]->VertAlign = 2;
  fields[2]->DisplayLabel = S("Общо");
  TPrintField& shown = *fields[2];
  TPrintTableAtrModel::Properties grid = TPrintTableAtrModel::ShowFieldProperties(shown);
  // The rows are addressed by position here, for example 3 for the width and 10 for the border
  // colour, so a row inserted in the middle shifts these indexes.
  ASSERT_EQ(grid.size(), 15);
  EXPECT_EQ(grid[0], (std::pair{S("Физическо име"), QStringLiteral("Amount")}));
  EXPECT_EQ(grid[1].second, S("Общо"));
  EXPECT_EQ(grid[8].second, S("Сума"));
  grid[3].second = QStringLiteral("33");
  // The shown column is passed apart from the others. Only the row that was edited may reach the
  // others; the label, for example, stays "Име" on the first column although the grid says "Общо".
  model.ApplyProperties(shown, {fields[0].get(), fields[1].get()}, grid);
  for (const auto& f : fields)
    EXPECT_EQ(f->Width, 33);
  EXPECT_EQ(fields[0]->HorAlign, 1);
  EXPECT_EQ(fields[1]->VertAlign, 2);
  EXPECT_EQ(fields[0]->DisplayLabel, S("Име"));
  // Amount is numeric and so summed; a copied aggregate row would turn this 0 into 1.
  EXPECT_EQ(fields[0]->AgregatFunction, 0);
  // A width that is no number keeps the width; a colour is read by its name.
  grid = TPrintTableAtrModel::ShowFieldProperties(shown);
  grid[3].second = S("широко");
  grid[10].second = QStringLiteral("#0000ff");
  TPrintTableAtrModel::ReadFieldProperties(shown, grid);
  EXPECT_EQ(shown.Width, 33);
  // The colour is stored with blue in the high byte and red in the low one, so #0000ff becomes
  // 0xFF0000.
  EXPECT_EQ(shown.Borders.PenColor, 0xFF0000);
}

TEST_F(PrintTableAtr, SortLinesListKnownFieldsTickedForDescending)
{
  // With this switch on, message texts land in QuietProcessingMessage, where the test can read
  // them.
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  TPrintTableAttributes element(goods.get());
  element.TableName = S("Стоки");
  // Four cases in one list: surrounding spaces and an upper-case DESC are accepted, a name without
  // a field is dropped, a bare name sorts ascending, and a line with a further word after DESC is
  // dropped too.
  element.SortFields = {QStringLiteral(" Qty DESC "), QStringLiteral("Missing"), QStringLiteral("Name"),
                        QStringLiteral("Amount DESC x")};
  ASSERT_TRUE(model.LoadFromXML(element.SaveToXML()));
  EXPECT_EQ(model.SortItems(), (QList<std::pair<QString, bool>>{{QStringLiteral("Qty"), true},
                                                                {QStringLiteral("Name"), false}}));
  // Setting the list it has just returned shows how lines are written back: " Qty DESC " ends up
  // as "Qty desc", and the dropped lines are gone from the saved element.
  model.SetSortItems(model.SortItems());
  TPrintTableAttributes saved(goods.get());
  saved.LoadFromXML(model.SaveToXML());
  EXPECT_EQ(saved.SortFields, (QStringList{QStringLiteral("Qty desc"), QStringLiteral("Name")}));
  // Sort lines are dropped silently; the message is kept for a table that can't be found.
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());

  // An element naming no table of the list shows the message and leaves no model.
  for (const QString& xml : {S("<Table TableName=\"Няма\" BeginX=\"1\" Shade=\"0\"/>"), S("<Other/>"),
                             S("<Table TableName=\"\"/>")}) {
    SCOPED_TRACE(xml.toStdString());
    QuietProcessingMessage.clear();
    EXPECT_FALSE(model.LoadFromXML(xml));
    // The model still held a table from the load above, so a failed load also discards what was
    // there before.
    EXPECT_FALSE(model.TableChosen());
    EXPECT_EQ(QuietProcessingMessage.trimmed(), S("Не може да се намери таблицата!"));
  }
  // A Table element with no TableName attribute at all ends in an exception, not in the message
  // and a false result, so a caller has to expect both outcomes.
  EXPECT_THROW(model.LoadFromXML(S("<Table BeginX=\"1\"/>")), EConvertError);
  // This fixture has no TearDown to reset the globals, so the test does it for those that follow
  // in the same process.
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

// ---- the window ----

// The grid's value of the row named key.
QString GridValue(const TQorValueListEditor& grid, const char* key)
{
  return grid.Values(S(key));
}

// Finds a row by its caption in column 0, which keeps the window tests independent of row
// positions. Returns -1 when no caption matches.
int GridRow(const TQorValueListEditor& grid, const char* key)
{
  for (int r = 0; r < grid.rowCount(); ++r)
    if (grid.item(r, 0)->text() == S(key))
      return r;
  return -1;
}

// Builds the window over a designer with known margins, font and one master field, and offers two
// tables of three rows each, so the previews have something to print.
class PrintTableAtrDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The designer is filled before the window is built on it, because the window takes start
    // values such as the begin edge from there.
    designer.defLeft = 15;
    designer.defRight = 20;
    designer.orientation = TDesignerOrientation::Portrait;
    designer.rootFont = QFont(QStringLiteral("Courier New"), 11);
    // This is the field that the text code F.FIRM.F is replaced from in the editor preview.
    designer.master.addField(QStringLiteral("FIRM"), FieldType::WideString, 30);
    designer.master.open();
    designer.master.append();
    designer.master.field(0)->setAsString(S("Фирма АД"));
    designer.master.post();
    dialog = std::make_unique<TPrintTableAtr>(designer);
    dialog->SetNamedTables({{S("Стоки"), goods.get()}, {S("Други"), other.get()}});
  }
  void TearDown() override
  {
    // gtest runs TearDown even after a failed ASSERT, so neither the quiet mode nor an unused
    // scripted answer reaches the next test.
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    ScriptedAnswers::clear();
  }

  // Sets the box and then calls ChooseTable itself, so the choice doesn't hang on which signal the
  // box sends when changed from code. A failed ASSERT here leaves only this helper; the calling
  // test goes on.
  void choose(const char* table)
  {
    const int index = dialog->cbTable->findText(S(table));
    ASSERT_GE(index, 0);
    dialog->cbTable->setCurrentIndex(index);
    dialog->ChooseTable(index);
  }
  // Adds the fields through the column list's chooser.
  void addFields(const QStringList& names)
  {
    // Stands in for the modal chooser: it records what was offered and answers with the given
    // names. The names are captured by value because the hook stays in the dialog after this
    // helper returns.
    dialog->chooseFields = [names, this](const QList<std::pair<QString, QString>>& offered) {
      lastOffered = offered;
      return names;
    };
    dialog->AddDataFields();
  }
  // Every call saves the dialog afresh and reads the result into new attributes, so it shows the
  // state at that moment.
  std::unique_ptr<TPrintTableAttributes> saved()
  {
    // Reading against goods also works for an element naming the other table, since both have the
    // same field names.
    auto d = std::make_unique<TPrintTableAttributes>(goods.get());
    d->LoadFromXML(dialog->SaveToXML());
    return d;
  }

  // The dialog is declared after the designer and the data sets it refers to, so it is destroyed
  // before them.
  FakeDesignerContext designer;
  std::unique_ptr<MemDataSet> goods = Goods(3);
  std::unique_ptr<MemDataSet> other = Goods(3);
  std::unique_ptr<TPrintTableAtr> dialog;
  QList<std::pair<QString, QString>> lastOffered;
};

TEST_F(PrintTableAtrDialog, AddAndAdditionalSettingsWaitForATableAndTheFirstShowSetsTheDefaults)
{
  EXPECT_EQ(dialog->windowTitle(), S("Таблица"));
  EXPECT_EQ(dialog->editName->text(), S("Таблица"));
  // The start edges come from the designer's margins: 15 is defLeft, and 190 is the 210 mm width
  // of upright A4 less defRight, 20.
  EXPECT_EQ(dialog->editBeginX->text(), QStringLiteral("15"));
  EXPECT_EQ(dialog->editEndX->text(), QStringLiteral("190")) << "A4 portrait less the right margin";
  EXPECT_EQ(dialog->cbAlign->currentText(), QStringLiteral("Block"));
  EXPECT_EQ(dialog->cbPrintKind->currentText(), QStringLiteral("Data"));
  EXPECT_EQ(dialog->cbStyleFrame->currentText(), S("Смесена рамка"));
  EXPECT_EQ(dialog->pages->currentIndex(), 0);
  // The dialog is never shown in this test, so isVisible() would be false for any child;
  // isVisibleTo() tells whether the pages would appear along with it.
  EXPECT_FALSE(dialog->pages->isVisibleTo(dialog.get()));
  EXPECT_FALSE(dialog->btnAdd->isEnabled());
  EXPECT_FALSE(dialog->btnShowAdditional->isEnabled());

  choose("Стоки");
  EXPECT_TRUE(dialog->btnAdd->isEnabled());
  EXPECT_TRUE(dialog->btnShowAdditional->isEnabled());
  // Boxes the user changed before the first show are overruled by the defaults.
  dialog->chbAntetka->setChecked(false);
  dialog->chbPrenos->setChecked(true);
  dialog->cbStyleFrame->setCurrentIndex(4);
  // The three settings above differ from the defaults, so the checks below pass only if the first
  // show really writes them.
  QTest::mouseClick(dialog->btnShowAdditional, Qt::LeftButton);
  EXPECT_TRUE(dialog->pages->isVisibleTo(dialog.get()));
  EXPECT_TRUE(dialog->btnHideAdditional->isVisibleTo(dialog.get()));
  const std::vector<std::pair<QCheckBox*, bool>> defaults{
      {dialog->chbAntetka, true},         {dialog->chbAntetkaNewPage, true},
      {dialog->chbAntetkaNumber, false},  {dialog->chbAntetkaNumberNewPage, false},
      {dialog->chbPrenos, false},         {dialog->chbSumRow, true},
      {dialog->chbSumRowPageFooter, false}, {dialog->chbRowLines, true},
      {dialog->chbColumnLines, true}};
  for (const auto& [box, checked] : defaults)
    EXPECT_EQ(box->isChecked(), checked) << box->text().toStdString();
  EXPECT_EQ(dialog->cbStyleFrame->currentText(), S("Смесена рамка"));
  EXPECT_TRUE(dialog->DefaultsApplied());

  // Hidden and shown again: what the user set stays.
  dialog->chbSumRow->setChecked(false);
  QTest::mouseClick(dialog->btnHideAdditional, Qt::LeftButton);
  EXPECT_FALSE(dialog->pages->isVisibleTo(dialog.get()));
  QTest::mouseClick(dialog->btnShowAdditional, Qt::LeftButton);
  EXPECT_FALSE(dialog->chbSumRow->isChecked());
}

TEST_F(PrintTableAtrDialog, AnOpenedElementKeepsItsSettingsAndReadsBackTheSame)
{
  // The element is filled without the window, and partly with values the first show would not set,
  // such as Print_SumRow false and StyleFrame 4, so defaults written by mistake would be noticed.
  TPrintTableAttributes element(goods.get());
  element.TableName = S("Други");
  element.ObjectName = S("Стоки по брой");
  element.BeginX = 12;
  element.EndX = 150;
  element.Align = QStringLiteral("Center");
  // 4 is the kind that the box displays as "PageHeader".
  element.PrintKind = 4;
  element.ShowInCopies = QStringLiteral("1,3");
  element.Header = TPrintHeader{false, true, false, true, true};
  element.Rows.RemNullRecords = true;
  element.Rows.MinLinesInRow = true;
  element.Rows.MinLinesInRowCount = 3;
  element.Rows.Row2Shade = 7;
  element.Footer.Print_SumRow = false;
  element.Editor.StyleFrame = 4;
  element.Editor.Separator = true;
  element.Editor.SepText = QStringLiteral(";");
  element.Editor.TextBefore = QStringLiteral("| ");
  element.Font.Name = QStringLiteral("Arial");
  element.Font.Size = 9;
  element.Font.Bold = true;
  element.AddField(goods->findField(QStringLiteral("Qty")))->Width = 25;
  // A null field makes a row-number column, which reads back with IsRowNumber set.
  element.AddField(nullptr);
  element.SortFields = {QStringLiteral("Qty DESC"), QStringLiteral("Missing"), QStringLiteral("Name")};

  // Marks the settings as already made. Without it the later ShowAdditional would count as the
  // first show and put the defaults over the loaded values.
  dialog->SetDefaultsApplied(true);
  ASSERT_TRUE(dialog->LoadFromXML(element.SaveToXML()));
  EXPECT_EQ(dialog->cbTable->currentText(), S("Други"));
  EXPECT_EQ(dialog->editName->text(), S("Стоки по брой"));
  EXPECT_EQ(dialog->cbAlign->currentText(), QStringLiteral("Center"));
  EXPECT_EQ(dialog->cbPrintKind->currentText(), QStringLiteral("PageHeader"));
  EXPECT_EQ(dialog->seMinLinesInRow->value(), 3);
  ASSERT_EQ(dialog->lvFields->topLevelItemCount(), 2);
  EXPECT_EQ(dialog->lvFields->topLevelItem(0)->text(0), S("Брой"));
  // The capital letter counts: the column that AddRowNumberColumn makes has a slightly different
  // caption.
  EXPECT_EQ(dialog->lvFields->topLevelItem(1)->text(0), S("Пореден Номер"));
  // The sort list: the DESC line ticked, the unknown field dropped.
  ASSERT_EQ(dialog->lvSort->topLevelItemCount(), 2);
  EXPECT_EQ(dialog->lvSort->topLevelItem(0)->text(0), S("Брой"));
  EXPECT_EQ(dialog->lvSort->topLevelItem(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(dialog->lvSort->topLevelItem(1)->checkState(0), Qt::Unchecked);
  // The separator options follow the frame style "Без рамка".
  EXPECT_FALSE(dialog->chbRowLines->isEnabled());
  EXPECT_TRUE(dialog->chbSeparator->isEnabled());
  EXPECT_TRUE(dialog->chbFixedLength->isEnabled());

  // Showing the pages of an existing element changes nothing.
  dialog->ShowAdditional();
  // Saved again after the load and the show, so a value lost at either step appears as a
  // difference from element.
  const auto back = saved();
  EXPECT_EQ(back->Header, element.Header);
  EXPECT_EQ(back->Rows, element.Rows);
  EXPECT_EQ(back->Footer, element.Footer);
  EXPECT_EQ(back->Font, element.Font);
  EXPECT_EQ(back->BeginX, 12);
  EXPECT_EQ(back->EndX, 150);
  EXPECT_EQ(back->ShowInCopies, QStringLiteral("1,3"));
  EXPECT_EQ(back->Editor.SepText, QStringLiteral(";"));
  EXPECT_EQ(back->Editor.TextBefore, QStringLiteral("| "));
  EXPECT_EQ(back->SortFields, (QStringList{QStringLiteral("Qty desc"), QStringLiteral("Name")}));
  ASSERT_EQ(back->Fields.size(), 2u);
  EXPECT_EQ(back->Fields[0]->Width, 25);
  EXPECT_TRUE(back->Fields[1]->IsRowNumber);
}

TEST_F(PrintTableAtrDialog, NoFrameSavesNoLinesAnEmptyNameSavesTableAndBadNumbersSaveZero)
{
  choose("Стоки");
  dialog->ShowAdditional();
  dialog->cbStyleFrame->setCurrentIndex(4);
  // Choosing the style without a frame leaves the ticks alone; the flags are turned off only in
  // what is saved.
  EXPECT_TRUE(dialog->chbRowLines->isChecked() && dialog->chbColumnLines->isChecked());
  EXPECT_FALSE(dialog->chbSeparatorAfterLast->isEnabled());
  // click() does nothing on a disabled box, so this step also relies on the frame style having
  // enabled the separator.
  dialog->chbSeparator->click();
  EXPECT_TRUE(dialog->chbSeparatorAfterLast->isEnabled());
  dialog->editName->clear();
  // Text that is no number is saved as 0, while the valid 150 entered next to it is kept.
  dialog->editShade->setText(S("сиво"));
  dialog->editEndX->setText(QStringLiteral("150"));
  const QString xml = dialog->SaveToXML();
  // The element is parsed directly as well, to see the attribute texts as written; the cleared
  // name has been replaced by "Таблица".
  const auto root = QorXmlNode::parse(xml);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->attribute(QStringLiteral("ObjectName")), S("Таблица"));
  EXPECT_EQ(root->attribute(QStringLiteral("TableName")), S("Стоки"));
  const auto back = saved();
  EXPECT_FALSE(back->Editor.PrintRowLines);
  EXPECT_FALSE(back->Editor.PrintColumnLines);
  EXPECT_TRUE(back->Editor.Separator);
  EXPECT_EQ(back->Shade, 0);
  EXPECT_EQ(back->EndX, 150);
  // The boxes themselves keep what they show.
  EXPECT_TRUE(dialog->chbRowLines->isChecked());
}

TEST_F(PrintTableAtrDialog, ColumnsAreAddedFromTheChooserAndRemovedAfterTheQuestion)
{
  choose("Стоки");
  addFields({QStringLiteral("Name"), QStringLiteral("Amount")});
  // Nothing is listed yet, so all three fields are offered, each as a pair of field name and
  // display label.
  ASSERT_EQ(lastOffered.size(), 3);
  EXPECT_EQ(lastOffered.at(0), (std::pair{QStringLiteral("Name"), S("Име")}));
  ASSERT_EQ(dialog->lvFields->topLevelItemCount(), 2);
  EXPECT_TRUE(dialog->lvFields->topLevelItem(1)->isSelected()) << "the last item is selected";
  EXPECT_EQ(GridValue(*dialog->grid, "Физическо име"), QStringLiteral("Amount"));
  EXPECT_EQ(GridValue(*dialog->grid, "Агрегатна функция"), S("Сума")) << "numbers are summed";
  // Fields already listed are not offered again.
  addFields({QStringLiteral("Qty")});
  // With Name and Amount listed, only Qty is left to offer.
  EXPECT_EQ(lastOffered, (QList<std::pair<QString, QString>>{{QStringLiteral("Qty"), S("Брой")}}));
  dialog->AddRowNumberColumn();
  ASSERT_EQ(dialog->lvFields->topLevelItemCount(), 4);
  EXPECT_EQ(dialog->lvFields->topLevelItem(3)->text(0), S("Пореден номер"));
  EXPECT_EQ(GridValue(*dialog->grid, "Ширина"), QStringLiteral("50"));
  EXPECT_EQ(GridValue(*dialog->grid, "Тип"), S("Пореден номер"));

  // No keeps everything; Yes removes the selected and moves the focus on.
  dialog->lvFields->clearSelection();
  // The list is now Name, Amount, Qty, row number. Removing items 0 and 2 must leave Amount and
  // the row number, which shows that deleting the first doesn't shift the second.
  dialog->lvFields->topLevelItem(0)->setSelected(true);
  dialog->lvFields->topLevelItem(2)->setSelected(true);
  // The answer has to be queued before the call, because the question is asked and answered inside
  // DeleteColumns.
  ScriptedAnswers::push(mrNo);
  dialog->DeleteColumns();
  EXPECT_EQ(dialog->lvFields->topLevelItemCount(), 4);
  ScriptedAnswers::push(mrYes);
  dialog->DeleteColumns();
  EXPECT_EQ(ScriptedAnswers::answered().last(), S("Желаете ли да изтриете избраните полета?"));
  ASSERT_FALSE(ScriptedAnswers::asked().isEmpty());
  EXPECT_EQ(ScriptedAnswers::asked().last().defaultButton, mbNo) << "Enter keeps what would be deleted";
  ASSERT_EQ(dialog->lvFields->topLevelItemCount(), 2);
  EXPECT_EQ(dialog->lvFields->topLevelItem(0)->text(0), S("Сума"));
  // The first column was among those removed, so the grid must have moved to a column that still
  // exists.
  EXPECT_EQ(GridValue(*dialog->grid, "Физическо име"), QStringLiteral("Amount"));

  // The list's order, after a move as a drag makes it, is the saved order.
  dialog->lvFields->clearSelection();
  dialog->lvFields->topLevelItem(1)->setSelected(true);
  // Moves the selected row-number column to the top, ahead of Amount; saving has to follow the
  // list and not the order of adding.
  dialog->lvFields->MoveFields(0);
  ASSERT_EQ(dialog->lvFields->topLevelItem(0)->text(0), S("Пореден номер"));
  const auto back = saved();
  ASSERT_EQ(back->Fields.size(), 2u);
  EXPECT_TRUE(back->Fields[0]->IsRowNumber);
  EXPECT_EQ(back->Fields[1]->field->fieldName(), QStringLiteral("Amount"));

  // An empty list clears the grid.
  dialog->lvFields->selectAll();
  ScriptedAnswers::push(mrYes);
  dialog->DeleteColumns();
  EXPECT_EQ(dialog->lvFields->topLevelItemCount(), 0);
  EXPECT_EQ(dialog->grid->rowCount(), 0);
  // With no columns left there is none to show, so callers must be ready for a null pointer.
  EXPECT_EQ(dialog->ShownColumn(), nullptr);
}

TEST_F(PrintTableAtrDialog, AWidthTypedForThreeColumnsChangesOnlyTheWidthOfTheOthers)
{
  choose("Стоки");
  addFields({QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Amount")});
  TPrintTableAttributes& d = *dialog->Model().Definition();
  // Set straight in the definition, to give the columns differing values that the edit below must
  // not level out.
  d.Fields[0]->HorAlign = 1;
  d.Fields[0]->DisplayLabel = S("Наименование");
  d.Fields[1]->WordWrap = false;
  d.Fields[2]->HorAlign = 3;
  dialog->lvFields->selectAll();
  // The Select flag makes the third item current without dropping the rest of the selection. The
  // current item decides which column the grid shows, the selection which others receive an edit.
  dialog->lvFields->setCurrentItem(dialog->lvFields->topLevelItem(2), 0, QItemSelectionModel::Select);
  ASSERT_EQ(dialog->ShownColumn(), d.Fields[2].get());
  const int width = GridRow(*dialog->grid, "Ширина");
  ASSERT_GE(width, 0);
  // Changing the cell's text stands in for typing: the dialog reacts to the change itself, with no
  // further call from the test.
  dialog->grid->item(width, 1)->setText(QStringLiteral("44"));
  for (const auto& column : d.Fields)
    EXPECT_EQ(column->Width, 44);
  EXPECT_EQ(d.Fields[0]->HorAlign, 1);
  EXPECT_EQ(d.Fields[0]->DisplayLabel, S("Наименование"));
  EXPECT_FALSE(d.Fields[1]->WordWrap);
  EXPECT_EQ(d.Fields[2]->HorAlign, 3);

  // A pick value reaches the others too; a width that is no number is undone in the grid.
  const int align = GridRow(*dialog->grid, "Верт. подравняване");
  dialog->grid->item(align, 1)->setText(S("Долу"));
  for (const auto& column : d.Fields)
    EXPECT_EQ(column->VertAlign, 2);
  // The bad text is replaced in the grid by the last good width, 44, and doesn't reach the
  // columns.
  dialog->grid->item(width, 1)->setText(S("широко"));
  EXPECT_EQ(GridValue(*dialog->grid, "Ширина"), QStringLiteral("44"));
  EXPECT_EQ(d.Fields[0]->Width, 44);
}

TEST_F(PrintTableAtrDialog, TheGridPaintsItsFixedAndColourRowsAndTheColourDialogSetsTheBorder)
{
  choose("Стоки");
  addFields({QStringLiteral("Qty")});
  TQorValueListEditor& grid = *dialog->grid;
  for (const char* key : {"Физическо име", "Тип"}) {
    const int row = GridRow(grid, key);
    ASSERT_GE(row, 0) << key;
    EXPECT_EQ(grid.item(row, 0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(grid.item(row, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(grid.item(row, 1)->background().color(), QColor(250, 230, 170));
    EXPECT_FALSE(grid.item(row, 1)->flags() & Qt::ItemIsEditable);
  }
  const int color = GridRow(grid, "Бордер цвят");
  // The hook receives the present colour, black for a new column, through the same reference that
  // returns the chosen one; true means the choice was accepted.
  dialog->chooseColor = [](QColor& chosen) {
    EXPECT_EQ(chosen, QColor(Qt::black));
    chosen = QColor(0x12, 0x34, 0x56);
    return true;
  };
  dialog->ChooseGridColor(color);
  EXPECT_EQ(grid.item(color, 1)->background().color(), QColor(0x12, 0x34, 0x56));
  // Each channel is taken from 0xFF: 12 gives ED, 34 gives CB, 56 gives A9. The text thus stands
  // out from the cell's background.
  EXPECT_EQ(grid.item(color, 1)->foreground().color(), QColor(0xED, 0xCB, 0xA9)) << "the inverse colour";
  const TPrintField& column = *dialog->Model().Definition()->Fields[0];
  // Red 12, green 34 and blue 56 are stored with blue highest, hence 0x563412.
  EXPECT_EQ(column.Borders.PenColor, 0x563412);
  EXPECT_EQ(column.BordersAntetka.PenColor, 0) << "the heading border keeps its colour";
  // A cancelled colour dialog and a row that is no colour row change nothing.
  dialog->chooseColor = [](QColor&) { return false; };
  dialog->ChooseGridColor(color);
  // This hook fails the test if it runs at all, so the row must be checked before a colour is
  // asked for.
  dialog->chooseColor = [](QColor&) {
    ADD_FAILURE() << "not a colour row";
    return false;
  };
  dialog->ChooseGridColor(GridRow(grid, "Ширина"));
  EXPECT_EQ(column.Borders.PenColor, 0x563412);
}

TEST_F(PrintTableAtrDialog, AnElementNamingNoTableShowsTheMessageAndLeavesNothingToAdd)
{
  QuietProcessing = true;
  // An unknown table, an element of another kind and an empty name must all end alike: the
  // message, no table selected and adding disabled.
  for (const char* xml : {"<Table TableName=\"Няма\"/>", "<Other/>", "<Table TableName=\"\"/>"}) {
    SCOPED_TRACE(xml);
    QuietProcessingMessage.clear();
    EXPECT_FALSE(dialog->LoadFromXML(S(xml)));
    EXPECT_EQ(QuietProcessingMessage.trimmed(), S("Не може да се намери таблицата!"));
    EXPECT_FALSE(dialog->btnAdd->isEnabled());
    EXPECT_EQ(dialog->cbTable->currentIndex(), -1);
  }
}

TEST_F(PrintTableAtrDialog, FontAndSortChoicesReachTheDefinition)
{
  choose("Стоки");
  // The font starts as the designer's root font, and both font and colour are handed back through
  // the references. 0x0000FF is red, as the low byte holds red.
  dialog->chooseFont = [](QFont& font, int& color) {
    EXPECT_EQ(font.family(), QStringLiteral("Courier New")) << "the root font";
    font = QFont(QStringLiteral("Arial"), 14);
    font.setItalic(true);
    color = 0x0000FF;
    return true;
  };
  dialog->ChooseFont();
  dialog->chooseFields = [](const QList<std::pair<QString, QString>>&) {
    return QStringList{QStringLiteral("Amount"), QStringLiteral("Name")};
  };
  // Sort fields are picked through the same chooseFields hook as the columns, so it is replaced
  // just before.
  dialog->AddSortFields();
  ASSERT_EQ(dialog->lvSort->topLevelItemCount(), 2);
  // A tick means descending, so Amount is saved as "Amount desc" and the unticked Name without a
  // suffix.
  dialog->lvSort->topLevelItem(0)->setCheckState(0, Qt::Checked);
  const auto back = saved();
  EXPECT_EQ(back->Font.Name, QStringLiteral("Arial"));
  EXPECT_EQ(back->Font.Size, 14);
  EXPECT_TRUE(back->Font.Italic);
  EXPECT_EQ(back->Font.Color, 0x0000FF);
  EXPECT_EQ(back->SortFields, (QStringList{QStringLiteral("Amount desc"), QStringLiteral("Name")}));
  dialog->lvSort->clearSelection();
  dialog->lvSort->topLevelItem(0)->setSelected(true);
  ScriptedAnswers::push(mrYes);
  dialog->DeleteSortFields();
  EXPECT_EQ(saved()->SortFields, QStringList{QStringLiteral("Name")});
}

TEST_F(PrintTableAtrDialog, TheEditorPreviewShowsTheTableWithTheCodesOfTheTextsReplaced)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  choose("Стоки");
  addFields({QStringLiteral("Name"), QStringLiteral("Qty")});
  // The code is replaced by the master field's value and the ">" stays as typed, so each printed
  // line should begin with "Фирма АД>".
  dialog->editTextBefore->setText(QStringLiteral("F.FIRM.F>"));
  dialog->editTextAfter->setText(QStringLiteral("<"));
  // 18 lies to the right of the left margin of 15, so the first block needs an indent above zero.
  dialog->editBeginX->setText(QStringLiteral("18"));
  QString text;
  bool disabledMeanwhile = false;
  bool unmodified = false;
  double indent = 0;
  // Registered before the preview is opened, because PreviewInEditor returns only after the window
  // closes. The handler copies out what the checks need and then closes the editor.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* editor = qobject_cast<TfrmEditor*>(w);
    ASSERT_NE(editor, nullptr);
    disabledMeanwhile = !dialog->isEnabled();
    text = editor->Frame->RichEdit->toPlainText();
    indent = editor->Frame->RichEdit->document()->firstBlock().blockFormat().textIndent();
    unmodified = !editor->Frame->RichEdit->document()->isModified();
    editor->close();
  });
  dialog->PreviewInEditor();
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(dialog->isEnabled());
  EXPECT_GT(indent, 0) << "the first line starts at the begin edge";
  EXPECT_TRUE(unmodified);
  // Empty lines are skipped, as they would not carry the texts before and after.
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  for (const QString& line : lines) {
    EXPECT_TRUE(line.startsWith(S("Фирма АД>"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QLatin1Char('<'))) << line.toStdString();
  }
  // The third row is the last one, so finding it shows that the preview ran through the whole
  // table.
  EXPECT_TRUE(text.contains(S("Стока 3")));
}

// An in-memory table whose sort fails.
class FailingSort : public MemDataSet {
public:
  // Throws only for a real sort text; an empty one goes to the base class, so the set can still be
  // used unsorted.
  bool sortBy(const QString& sortText) override
  {
    if (!sortText.isEmpty())
      throw EQorException(S("Сортирането не е възможно"));
    return MemDataSet::sortBy(sortText);
  }
};

TEST_F(PrintTableAtrDialog, TheBlankPreviewRunsThePreparedDescriptionAndShowsItsErrors)
{
  choose("Стоки");
  addFields({QStringLiteral("Name"), QStringLiteral("Amount")});
  dialog->ShowAdditional();
  dialog->rbLandscape->setChecked(true);
  const auto root = QorXmlNode::parse(dialog->BlankPreviewDescription());
  ASSERT_TRUE(root);
  // Compared as a list, so the order of the attributes counts as well as their values. The size is
  // 12 here although the designer's root font has 11.
  const QList<std::pair<QString, QString>> attributes{
      {QStringLiteral("FontName"), QStringLiteral("Courier New")}, {QStringLiteral("FontSize"), QStringLiteral("12")},
      {QStringLiteral("PaperName"), QStringLiteral("A4")},         {QStringLiteral("Orientation"), QStringLiteral("Landscape")},
      {QStringLiteral("SinglyPages"), QStringLiteral("True")},     {QStringLiteral("MarginTop"), QStringLiteral("10")},
      {QStringLiteral("MarginBottom"), QStringLiteral("10")},      {QStringLiteral("MarginLeftNew"), QStringLiteral("0")}};
  EXPECT_EQ(root->attributes(), attributes);
  ASSERT_EQ(root->childElements().size(), 1);
  EXPECT_EQ(root->childElements().first()->attribute(QStringLiteral("TableName")), S("Стоки"));

  // Created before the preview runs, so that it is there to catch the pages shown.
  PreviewGrabber grabber;
  dialog->PreviewOnBlank();
  ASSERT_EQ(grabber.shown.size(), 1);
  // Heading labels and row values are both looked for; 10.5 and 31.5 are the amounts of rows 1 and
  // 3.
  for (const char* text : {"Име", "Сума", "Стока", "10.5", "31.5"})
    EXPECT_TRUE(grabber.shown.first().contains(S(text))) << text << grabber.shown.first().join('|').toStdString();
  EXPECT_EQ(grabber.landscape, QList<bool>{true});
  EXPECT_TRUE(dialog->isEnabled());

  // A run that fails shows its error under the dialog's own words.
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  FailingSort failing;
  failing.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  failing.open();
  failing.append();
  failing.field(0)->setAsString(S("Стока"));
  failing.post();
  // The new list replaces the old one, so the table has to be chosen again, now by its index 0.
  dialog->SetNamedTables({{S("Стоки"), &failing}});
  dialog->ChooseTable(0);
  dialog->chooseFields = [](const QList<std::pair<QString, QString>>&) { return QStringList{QStringLiteral("Name")}; };
  // Without a sort field the sort text would be empty and FailingSort would not throw.
  dialog->AddSortFields();
  dialog->PreviewOnBlank();
  EXPECT_TRUE(QuietProcessingMessage.startsWith(S("Възникнала е грешка при визуализиране в бланка!")))
      << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Сортирането не е възможно")));
  // The dialog is disabled while a preview runs and must be usable again even when the run ends in
  // an exception.
  EXPECT_TRUE(dialog->isEnabled());
}

// Shown as a user sees it: the pages in order, each one shown in turn. With
// HARVANE_SAMPLE_TABLE_DIALOG_DIR set, a picture of each page is left there.
TEST_F(PrintTableAtrDialog, TheShownDialogOffersItsPagesInOrder)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  choose("Стоки");
  addFields({QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Amount")});
  dialog->show();
  dialog->ShowAdditional();
  QStringList captions;
  for (int i = 0; i < dialog->pages->count(); ++i)
    captions << dialog->pages->tabText(i);
  EXPECT_EQ(captions, (QStringList{S("Полета"), S("Сортировка"), S("Допълнителни"), S("Редактор"), S("Визуализация")}));
  // The same fifteen rows that ShowFieldProperties returns in the model test.
  EXPECT_EQ(dialog->grid->rowCount(), 15);
  const QString folder = qEnvironmentVariable("HARVANE_SAMPLE_TABLE_DIALOG_DIR");
  for (int i = 0; i < dialog->pages->count(); ++i) {
    dialog->pages->setCurrentIndex(i);
    // A wait of 0 only lets pending events run; with pictures wanted, 200 ms gives the page time
    // to paint before it is grabbed.
    QTest::qWait(folder.isEmpty() ? 0 : 200);
    // The dialog is really on screen here, so isVisible() can be used, and it holds only for the
    // page now in front.
    EXPECT_TRUE(dialog->pages->widget(i)->isVisible()) << i;
    if (!folder.isEmpty())
      dialog->grab().save(folder + QStringLiteral("/table-dialog-%1.png").arg(i + 1));
  }
  dialog->close();
}

} // namespace PrintTableAtrTest
