// The designer's table elements: the table dialog opened for a new and an
// existing Table element, and the tables the description's own
// table-defining elements offer it.
#include "DescPrintU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "PrintTableAtr.h"
#include "PrintTableAttributes.h"
#include "QorListView.h"
#include "QorXmlNode.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace DescPrintTableTest {

// The names and captions in these tests are Cyrillic, so the literals are decoded explicitly as
// UTF-8 before they are compared with the designer's strings.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// A fixed table "Курсове" of two rows, one cell following the master's field
// Town, a transpose row into "Ред" and an outer-data table without a source.
const char* kDescription =
    "<Print FontName=\"Courier New\" FontSize=\"10\">"
    "<FixTable ObjectTypeIdx=\"15\" ObjectName=\"Курсове\"><Structure>"
    "<f1 ID=\"1\" Name=\"Град\" Width=\"30\" Type=\"0\" Format=\"\" Visible=\"True\"/></Structure>"
    "<Data><Row1 f1=\"гр. F.Town.F\"/><Row2 f1=\"Варна\"/></Data></FixTable>"
    "<TransposeRow ObjectTypeIdx=\"14\" TableName=\"Ред\" Category=\"Всички\" TypeFields=\"0\"/>"
    "<TableOuterData ObjectTypeIdx=\"16\" ObjectName=\"Външна\" SourceType=\"0\" SourceID=\"0\"/>"
    "</Print>";

class DescPrintTableTest : public ::testing::Test {
protected:
  // The master is left with one posted row, whose Town "Русе" is the value the F.Town.F code and
  // the transposed row take later. The parameters and the caller's own table are opened with
  // columns but without rows.
  void SetUp() override
  {
    master.addField(S("Town"), FieldType::WideString, 20)->setDisplayLabel(S("Град"));
    master.open();
    master.append();
    master.field(0)->setAsString(S("Русе"));
    master.post();
    params.addField(S("YEAR"), FieldType::Integer);
    params.open();
    own.addField(S("Name"), FieldType::WideString, 20)->setDisplayLabel(S("Име"));
    own.addField(S("Amount"), FieldType::Float)->setDisplayLabel(S("Сума"));
    own.open();
  }
  // The scripted answers and the quiet-processing variables are global and outlive the fixture.
  // Without this a leftover answer or message would reach the next test.
  void TearDown() override
  {
    ScriptedAnswers::clear();
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }

  // The window gets plain pointers to the fixture's data sets, so it must be destroyed before the
  // fixture. It has no parent, which leaves the returned pointer as its only owner. The callback
  // accepts every stored text.
  std::unique_ptr<TDescPrint> open(const char* description = kDescription)
  {
    auto window = std::make_unique<TDescPrint>(
        nullptr, &master, &params, TNamedTables{{S("Служители"), &own}},
        [](const QString&) { return true; }, false, QString());
    window->Open(S(description));
    return window;
  }

  MemDataSet master;
  MemDataSet params;
  MemDataSet own;
};

TEST_F(DescPrintTableTest, TheDescriptionsOwnTablesFollowTheCallersAndAnUnfilledOuterTableIsLeftOut)
{
  auto window = open();
  const TNamedTables& named = window->NamedTables();
  // Three entries and not four: the caller's table, the fixed one and the transposed one, while
  // the outer table with SourceID 0 gets no entry. The check is an ASSERT because the at() calls
  // below need all three.
  ASSERT_EQ(named.size(), 3) << window->NamedTableNames().join('|').toStdString();
  EXPECT_EQ(named.at(0).second, &own);
  EXPECT_EQ(named.at(1).first, S("Курсове"));
  EXPECT_EQ(named.at(2).first, S("Ред"));
  DataSet* fixed = named.at(1).second;
  ASSERT_EQ(fixed->recordCount(), 2);
  fixed->first();
  // A cell is a template: in "гр. F.Town.F" only the code is replaced by the master's "Русе", and
  // the text around it stays.
  EXPECT_EQ(fixed->field(0)->asString(), S("гр. Русе"));
  DataSet* transposed = named.at(2).second;
  // Transposing gives a row for a field, and the master has only Town, so a single row is expected
  // with the field's content under Value.
  ASSERT_EQ(transposed->recordCount(), 1);
  transposed->first();
  EXPECT_EQ(transposed->fieldByName(S("Value"))->asString(), S("Русе"));

  // Deleting the fixed table takes its table away; the caller's list stays.
  window->SelectRows({0});
  // The answer has to be queued before the call, because DeleteElements asks its question while it
  // runs.
  ScriptedAnswers::push(mrYes);
  window->DeleteElements();
  EXPECT_EQ(window->NamedTableNames(), (QStringList{S("Служители"), S("Ред")}));

  // A table-defining element that does not load is reported and adds nothing.
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  // The element has no Category attribute, and the message kept by quiet processing must name it.
  window->InsertElementText(0, S("<TransposeRow ObjectTypeIdx=\"14\" TableName=\"Т\"/>"));
  window->RefreshElementTables();
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Category"))) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(window->NamedTableNames(), (QStringList{S("Служители"), S("Ред")}));
}

TEST_F(DescPrintTableTest, ANewTableIsMadeInTheDialogOverTheOfferedTables)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  auto window = open();
  const int before = int(window->Items().size());
  QStringList offered;
  // The handler is set before the menu action is triggered, since the dialog runs inside that
  // trigger. An ASSERT in the lambda leaves only the lambda, so the results are checked again
  // after the trigger returns.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TPrintTableAtr*>(w);
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < dialog->cbTable->count(); ++i)
      offered << dialog->cbTable->itemText(i);
    EXPECT_EQ(dialog->btnAdd->text(), S("Добави"));
    EXPECT_FALSE(dialog->DefaultsApplied());
    EXPECT_EQ(dialog->editBeginX->text(), QStringLiteral("10"));
    dialog->cbTable->setCurrentIndex(1);
    // Setting the index from code does not emit QComboBox's activated signal, so the choice is
    // also made explicitly, with the same index.
    dialog->ChooseTable(1);
    // Takes the place of the field choice and must be set before AddDataFields. "Курсове" has the
    // single column f1, hence one pair, and the answer is a list of the pairs' first parts.
    dialog->chooseFields = [](const QList<std::pair<QString, QString>>& fields) {
      EXPECT_EQ(fields.size(), 1);
      return QStringList{fields.first().first};
    };
    dialog->AddDataFields();
    dialog->editName->setText(S("Курсове за печат"));
    QTest::mouseClick(dialog->btnAdd, Qt::LeftButton);
  });
  window->MenuAction(S("New_3"))->trigger();
  EXPECT_EQ(offered, (QStringList{S("Служители"), S("Курсове"), S("Ред")}));
  ASSERT_EQ(int(window->Items().size()), before + 1);
  // The new element goes to the end, so its row is the last index. The list row and the element's
  // text are both read through it.
  const int row = int(window->Items().size()) - 1;
  EXPECT_EQ(window->TntListView1->topLevelItem(row)->text(0), S("Курсове за печат"));
  const auto element = QorXmlNode::parse(window->ElementTextAt(row));
  ASSERT_TRUE(element);
  EXPECT_EQ(element->name(), QStringLiteral("Table"));
  EXPECT_EQ(element->attribute(QStringLiteral("ObjectTypeIdx")), QStringLiteral("3"));
  EXPECT_EQ(element->attribute(QStringLiteral("TableName")), S("Курсове"));
  EXPECT_TRUE(window->ViewText().contains(S("TableName=\"Курсове\"")));

  // Cancelled, or closed without a table: nothing is added.
  ModalDriver::onNextModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TPrintTableAtr*>(w)->btnCancel, Qt::LeftButton); });
  window->MenuAction(S("New_3"))->trigger();
  EXPECT_EQ(int(window->Items().size()), before + 1);
}

TEST_F(DescPrintTableTest, AnExistingTableOpensLoadedAndItsChangeReplacesTheElement)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // The starting description is written by the element class itself. The footer setting and the
  // single Amount field are the marks that must come through the dialog unchanged.
  TPrintTableAttributes element(&own);
  element.TableName = S("Служители");
  element.ObjectName = S("Заплати");
  element.Footer.Print_SumRow = false;
  element.AddField(own.findField(S("Amount")));
  const QString description = S("<Print FontName=\"Courier New\" FontSize=\"10\">") + element.SaveToXML() +
                              S("</Print>");
  // The temporary byte array lives until the end of this statement, so the pointer stays valid for
  // the whole of open(), which decodes it back from UTF-8.
  auto window = open(description.toUtf8().constData());
  ASSERT_EQ(window->Items().size(), 1u);
  window->SelectRows({0});
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TPrintTableAtr*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->btnAdd->text(), S("Промени"));
    EXPECT_TRUE(dialog->DefaultsApplied());
    EXPECT_EQ(dialog->editName->text(), S("Заплати"));
    EXPECT_EQ(dialog->cbTable->currentText(), S("Служители"));
    ASSERT_EQ(dialog->lvFields->topLevelItemCount(), 1);
    // The additional settings of an existing element keep what was loaded.
    dialog->ShowAdditional();
    dialog->editName->setText(S("Заплати за май"));
    QTest::mouseClick(dialog->btnAdd, Qt::LeftButton);
  });
  window->MenuAction(S("M_1"))->trigger();
  // Still one element: the changed text took the old one's place and was not added beside it.
  ASSERT_EQ(window->Items().size(), 1u);
  EXPECT_EQ(window->TntListView1->topLevelItem(0)->text(0), S("Заплати за май"));
  // Built over the same data set as the first element, so that the field pointers can be compared
  // for identity below.
  TPrintTableAttributes back(&own);
  back.LoadFromXML(window->ElementTextAt(0));
  EXPECT_EQ(QorXmlNode::parse(window->ElementTextAt(0))->attribute(QStringLiteral("ObjectName")), S("Заплати за май"));
  EXPECT_FALSE(back.Footer.Print_SumRow);
  ASSERT_EQ(back.Fields.size(), 1u);
  EXPECT_EQ(back.Fields[0]->field, own.findField(S("Amount")));
}

} // namespace DescPrintTableTest
