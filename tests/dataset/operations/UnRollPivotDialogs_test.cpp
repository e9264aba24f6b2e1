// The unroll dialogs and the pivot dialog, walked offscreen. The field
// picker answers from the common chooser's stand-in (bin/testlibs).
#include "ChFormU.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "PivotSetData.h"
#include "PivotSettingsDialog.h"
#include "QorDBGrid.h"
#include "QorListView.h"
#include "UnRollDialogs.h"
#include "UnRollSetData.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace UnRollPivotDialogsTest {

// The field positions matter to the tests: Month is 0, Town 1 and Amount 2. The rows are unsorted
// and "Русе" comes back as "русе", so the four rows hold three distinct towns when case is folded.
void makeSource(MemDataSet& s)
{
  s.addField(QStringLiteral("Month"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Месец"));
  s.addField(QStringLiteral("Town"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Град"));
  s.addField(QStringLiteral("Amount"), FieldType::Float)->setDisplayLabel(QStringLiteral("Сума"));
  s.open();
  const QList<QVariantList> rows{{3, QStringLiteral("Русе"), 1.0}, {1, QStringLiteral("Варна"), 2.0},
                                 {2, QStringLiteral("русе"), 3.0}, {1, QStringLiteral("Сливен"), 4.0}};
  for (const QVariantList& r : rows) {
    s.append();
    for (int i = 0; i < 3; ++i)
      s.field(i)->setValue(r[i]);
    s.post();
  }
}

// Takes the first column of the top-level items in their present order, so the tests can check
// both content and order.
QStringList rows(const TQorListView* list)
{
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->text(0);
  return out;
}

class UnrollPivotDialogs : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The folder has to be set before the lookup, which finds the chooser's scripting function in
    // the library there. If it is not found, the assertion ends the set-up and the test body does
    // not run.
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Lindorm"), "ScriptMultiChoice", scriptMultiChoice_));
    ScriptedAnswers::clear();
  }
  // The folder and the scripted answers outlive the fixture, so both are put back for the next
  // test.
  void TearDown() override
  {
    SetLibraryFolder(QString());
    ScriptedAnswers::clear();
  }
  // The list holds field positions in the source, not positions among the fields still available:
  // {2} picks Amount even when it is the only field left. The picks arrive in the order given.
  void (*scriptMultiChoice_)(bool, const QList<int>&) = nullptr;
  ModalDriver::PlatformLimitWarningsAllowed allowed_;
};

TEST_F(UnrollPivotDialogs, UnrollChoosesFieldsDefinesGroupsAndPicksMembers)
{
  MemDataSet s;
  makeSource(s);
  TUnRoll dialog(&s, 0);
  dialog.LoadSettings(QString());
  dialog.show();
  EXPECT_TRUE(dialog.btnOK->isEnabled());

  // Month and Town to unroll, Amount as the value.
  scriptMultiChoice_(true, {1, 0});
  // The script {1, 0} names Town before Month, and the list keeps that order rather than the
  // source's.
  dialog.ChooseFields();
  EXPECT_EQ(rows(dialog.UnRollList), (QStringList{"Град", "Месец"}));
  // ChooseFields fills the list of the current page, so the page is switched before the value
  // field is chosen.
  dialog.Pages->setCurrentIndex(1);
  scriptMultiChoice_(true, {2});
  dialog.ChooseFields();
  EXPECT_EQ(rows(dialog.ValueList), QStringList{"Сума"});
  EXPECT_TRUE(dialog.Data.AvailableFields.isEmpty());

  // Groups of Town: one Selected group per distinct value, sorted; the
  // second opening does not scan again.
  dialog.Pages->setCurrentIndex(0);
  // DefineGroups works on the selected field, so Town has to be the only one selected.
  dialog.UnRollList->clearSelection();
  dialog.UnRollList->topLevelItem(0)->setSelected(true);
  QStringList shownGroups;
  // The handler is set before DefineGroups is called, because that call does not return until the
  // modal dialog closes. What it collects in shownGroups is checked after the call.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* groups = qobject_cast<TUnRollGroups*>(w);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->windowTitle(), QStringLiteral("Определяне на групи за Град"));
    groups->AddValuesAsGroups();
    for (const TGrupa& g : groups->WorkGroups())
      shownGroups << g.Name + QLatin1Char('=') + g.Members.join(QLatin1Char(','));
    EXPECT_TRUE(groups->Modified);
    // The member picker of the current (last) group: its cell takes "Варна" from the pick-one form.
    groups->Table()->last();
    // Each handler arms the next one before the call that opens the next dialog. Here three are
    // nested: the groups, the members of one group and the list of values to pick from.
    ModalDriver::onNextModal([&](QWidget* v) {
      auto* values = qobject_cast<TUnRollValues*>(v);
      ASSERT_NE(values, nullptr);
      EXPECT_EQ(values->windowTitle(), QStringLiteral("Избор на Град за група \"Сливен\""));
      ModalDriver::onNextModal([&](QWidget* c) {
        auto* pick = qobject_cast<TChForm*>(c);
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->windowTitle(), QStringLiteral("Избор на стойност за \"Град\""));
        pick->DataSource1()->dataSet()->locate(QStringLiteral("Values"), QStringLiteral("Варна"));
        QTest::mouseClick(pick->btnChoice, Qt::LeftButton);
      });
      // The new row receives the picked value. Without it the pick would go to the row of "Сливен"
      // instead of adding a second member.
      values->Values()->append();
      values->PickValue();
      QTest::mouseClick(values->btnOK, Qt::LeftButton);
    });
    groups->ChooseValues();
    QTest::mouseClick(groups->btnOK, Qt::LeftButton);
  });
  dialog.DefineGroups();
  // "русе" brings no group of its own: it folds into "Русе", which was met first.
  EXPECT_EQ(shownGroups, (QStringList{"Варна=Варна", "Русе=Русе", "Сливен=Сливен"}));
  ASSERT_EQ(dialog.Data.UnRollFields[0].Groups.size(), 3);
  // "Варна" now belongs to the first and the last group at once; the dialog does not take it away
  // from the first.
  EXPECT_EQ(dialog.Data.UnRollFields[0].Groups[2].Members, (QStringList{"Сливен", "Варна"}));
  // The second opening is cancelled, so it leaves the groups as they are and serves only to show
  // that Scans stays at 1.
  ModalDriver::onNextModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TUnRollGroups*>(w)->btnCancel, Qt::LeftButton); });
  dialog.DefineGroups();
  EXPECT_EQ(dialog.Scans, 1);

  // Month dragged before Town: the written order follows the list.
  dialog.UnRollList->clearSelection();
  dialog.UnRollList->topLevelItem(1)->setSelected(true);
  // The list is both source and target of the drag. Month, in row 1, is dropped on Town in row 0
  // and lands before it.
  dialog.UnRollList->DragDrop(dialog.UnRollList, dialog.UnRollList->topLevelItem(0));
  EXPECT_EQ(rows(dialog.UnRollList), (QStringList{"Месец", "Град"}));
  dialog.EditName->setText(QStringLiteral("Разгръщане"));
  // Reading the settings back needs the source for its fields but no destination.
  TUnRollSetData back(&s, nullptr);
  back.LoadFromXML(dialog.SaveSettings());
  ASSERT_EQ(back.UnRollFields.size(), 2);
  EXPECT_EQ(back.UnRollFields[0].SourceField->fieldName(), QStringLiteral("Month"));
  // Town is now at index 1 and its three groups have moved along with it.
  EXPECT_EQ(back.UnRollFields[1].Groups.size(), 3);
  EXPECT_EQ(back.DisplayName, QStringLiteral("Разгръщане"));

  // Removing Town and choosing it again keeps its groups.
  dialog.UnRollList->clearSelection();
  dialog.UnRollList->topLevelItem(1)->setSelected(true);
  // The answer is queued before RemoveFields, which asks its question during the call.
  ScriptedAnswers::push(mrYes);
  dialog.RemoveFields();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Желаете ли да изтриете избраните полета?")});
  EXPECT_EQ(rows(dialog.UnRollList), QStringList{"Месец"});
  scriptMultiChoice_(true, {1});
  dialog.ChooseFields();
  // Town comes back at the end of the list, and its groups were kept while it stood among the
  // available fields.
  EXPECT_EQ(dialog.Data.UnRollFields.last().Groups.size(), 3);
}

// The member picker of a field whose texts have no declared length (a
// query's column) takes a member longer than the field's size.
TEST_F(UnrollPivotDialogs, MembersLongerThanAnUnlimitedFieldsSizeAreKept)
{
  MemDataSet source;
  Field* town = source.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  // Set before the data set is opened. The size of 20 is then no bound on the texts, and the
  // member below is well over 20 characters long.
  town->setSizeLimited(false);
  source.open();
  const QString longName = QStringLiteral("Населено място с име по-дълго от двадесет знака");
  TOneField field;
  field.SourceField = town;
  field.Values = {longName};
  TGrupa group;
  group.Name = QStringLiteral("Дълги");
  group.Members = {longName};
  // The constructor loads the members of the group into its own Values() table, where a column
  // sized by the field alone would cut the name.
  TUnRollValues values(field, group);
  values.Values()->first();
  EXPECT_EQ(values.Values()->fieldByName(QStringLiteral("Values"))->asString(), longName);
}

TEST_F(UnrollPivotDialogs, GroupsCloseQuestionYesSavesNoDiscardsCancelStays)
{
  MemDataSet s;
  makeSource(s);
  TUnRollSetData data(&s, nullptr);
  data.MoveField(s.field(1), TUnRollSetData::Available, TUnRollSetData::UnRollList);
  // AddValuesAsGroups makes its groups from the collected values, so the scan has to come first.
  data.CollectValues(false, nullptr);
  const QString question = QStringLiteral("Има направени промени!\n\rЖелате ли запис?");
  {
    // The inner block destroys the first dialog before a second one is opened on the same field.
    TUnRollGroups groups(&data.UnRollFields[0]);
    groups.show();
    groups.AddValuesAsGroups();
    ScriptedAnswers::push(mrCancel);
    groups.reject();
    EXPECT_TRUE(groups.isVisible());
    ScriptedAnswers::push(mrNo);
    groups.reject();
    EXPECT_FALSE(groups.isVisible());
    // The edits live in the dialog's working copy; after No the field itself still has no groups.
    EXPECT_TRUE(data.UnRollFields[0].Groups.isEmpty());
  }
  TUnRollGroups groups(&data.UnRollFields[0]);
  groups.show();
  groups.AddValuesAsGroups();
  // The second group's kind becomes Other; it is written in grid order.
  groups.Table()->first();
  // The grid is sorted as "Варна", "Русе", "Сливен", so one step from the first row reaches
  // "Русе".
  groups.Table()->next();
  groups.Table()->edit();
  groups.Table()->fieldByName(QStringLiteral("KindName"))->setAsString(QStringLiteral("Всички останали"));
  // The changed kind has to be posted before the dialog is closed, so that it is part of what Yes
  // saves.
  groups.Table()->post();
  ScriptedAnswers::push(mrYes);
  groups.reject();
  // The answers add up over both dialogs: Cancel and No from the first, Yes from the second.
  EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{question, question, question}));
  // Answering Yes turns the rejection into an acceptance, so a caller that looks at the result
  // takes the groups.
  EXPECT_EQ(groups.result(), QDialog::Accepted);
  const QList<TGrupa>& saved = data.UnRollFields[0].Groups;
  ASSERT_EQ(saved.size(), 3);
  EXPECT_EQ(saved[1].Name, QStringLiteral("Русе"));
  EXPECT_TRUE(saved[1].Other);
  // Order counts from 1, so the group at index 2 has order 3.
  EXPECT_EQ(saved[2].Order, 3);
}

TEST_F(UnrollPivotDialogs, PivotRefusesTextDataAndEnablesOkOnlyWithRowsAndColumns)
{
  MemDataSet s;
  makeSource(s);
  TPivotSettings dialog(&s);
  dialog.LoadSettings(QString());
  dialog.show();
  EXPECT_EQ(rows(dialog.FieldList), (QStringList{"Месец", "Град", "Сума"}));
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  // DropOn moves the selected rows, so the helper leaves exactly one row selected.
  auto select = [](TQorListView* list, int row) {
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
  };
  select(dialog.FieldList, 1); // Град
  // Town is text and is refused as data. The refusal leaves it in the field list and selected, so
  // the next two checks still speak of it.
  EXPECT_FALSE(dialog.DropOn(dialog.DataList, dialog.FieldList, nullptr));
  EXPECT_FALSE(dialog.DataList->AcceptsDrag(dialog.FieldList));
  EXPECT_TRUE(dialog.DropOn(dialog.RowList, dialog.FieldList, nullptr));
  // A row field alone is not enough; a column field is missing.
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  // With Town gone the list is "Месец", "Сума", so row 1 is now Amount.
  select(dialog.FieldList, 1); // Сума
  EXPECT_TRUE(dialog.DropOn(dialog.DataList, dialog.FieldList, nullptr));
  // Rows and data are set but columns are not, and such a half-made pivot does not count as a
  // change.
  EXPECT_FALSE(dialog.Changed());
  select(dialog.FieldList, 0); // Месец
  // A list does not accept its own rows here.
  EXPECT_FALSE(dialog.DropOn(dialog.FieldList, dialog.FieldList, nullptr));
  EXPECT_TRUE(dialog.DropOn(dialog.ColumnList, dialog.FieldList, nullptr));
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  dialog.cbColumnsTotal->click();
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The element holds field names, so it can be read without a source or a destination.
  TPivotSetData data(nullptr, nullptr);
  data.LoadFromXML(dialog.Settings);
  EXPECT_EQ(data.RowFields, QStringList{"Town"});
  EXPECT_EQ(data.ColumnFields, QStringList{"Month"});
  EXPECT_EQ(data.DataFields, QStringList{"Amount"});
  EXPECT_TRUE(data.ColumnsTotal);
  EXPECT_FALSE(data.RowsTotal);

  // Reopened: the lists show the element; a drop that empties "Колони" clears the change.
  TPivotSettings again(&s);
  again.LoadSettings(dialog.Settings);
  EXPECT_EQ(rows(again.RowList), QStringList{"Град"});
  // The three fields are placed in rows, columns and data, so none is left to choose.
  EXPECT_TRUE(rows(again.FieldList).isEmpty());
  select(again.ColumnList, 0);
  EXPECT_TRUE(again.DropOn(again.FieldList, again.ColumnList, nullptr));
  EXPECT_FALSE(again.btnOK->isEnabled());
  again.reject(); // no change: no question
  // Covers both dialogs: neither the OK of the first nor the rejection of the second asked
  // anything.
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
}

} // namespace UnRollPivotDialogsTest
