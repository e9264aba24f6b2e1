/*
 * Exercises a dialog that edits a data set's fields as manual rows plus a list of automatic items,
 * and hands the result back as XML through a callback. One test builds the dialog directly to
 * inspect its menu; another opens it through ShowSetDataSetFields, with a handler registered
 * beforehand because that call runs the dialog modally. The handler edits, adds, removes and
 * saves, and the XML is compared once the call has returned.
 */
#include "SetDataSetFieldsU.h"

#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QorListView.h"

#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace SetDataSetFieldsTest {

// The display format on the float field lets a test see it reach the saved XML although the XML
// passed in does not mention that field.
void makeFields(MemDataSet& ds)
{
  ds.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  ds.addField(QStringLiteral("Price"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  ds.open();
}

// Kind 10 is looked up by the object name "Kind10"; findChild also searches nested objects and
// gives null for an unknown kind.
QAction* kindAction(TSetDataSetFields& dialog, int kind)
{
  return dialog.AddMenu->findChild<QAction*>(QStringLiteral("Kind%1").arg(kind));
}

TEST(SetDataSetFieldsDialog, TheKindMenuHoldsTheGroupsAndTheTwoContractItems)
{
  TSetDataSetFields dialog;
  QStringList top;
  for (QAction* a : dialog.AddMenu->actions())
    top << a->text();
  EXPECT_EQ(top, (QStringList{"Стандартни номенклатури", "Потребителски номенклатури", "Потребителски структури",
                              "Човешки ресурси", "Състояние на Дълготрайни активи", "Изглед по документи",
                              "Хонорари", "Настройки чрез съхранена процедура"}));
  ASSERT_TRUE(kindAction(dialog, 10));
  ASSERT_TRUE(kindAction(dialog, 22));
  // Two kinds share one caption, so only the object name and the Tag property tell them apart.
  EXPECT_EQ(kindAction(dialog, 10)->text(), "Договори");
  EXPECT_EQ(kindAction(dialog, 22)->text(), "Договори");
  EXPECT_EQ(kindAction(dialog, 10)->property("Tag").toInt(), 10);
}

TEST(SetDataSetFieldsDialog, EditAddRemoveAndSaveThroughTheCallback)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet ds;
  makeFields(ds);
  QStringList saved;
  const QString xml = QStringLiteral("<FieldsSettings><Manual><Name Visible=\"True\" DisplayWidth=\"50\"/>"
                                     "</Manual><Auto/></FieldsSettings>");
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TSetDataSetFields*>(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Полета на справката");
    EXPECT_EQ(dialog->Pages->currentIndex(), 0);
    EXPECT_EQ(dialog->Pages->tabText(0), "Ръчни настройки");
    EXPECT_EQ(dialog->Pages->tabText(1), "Автоматични настройки");
    EXPECT_FALSE(dialog->BtnSave->isEnabled());
    EXPECT_EQ(dialog->Grid->GetDataSet()->recordCount(), 2);

    DataSet& rows = dialog->Model.Fields;
    rows.first();
    rows.edit();
    rows.fieldByName(QStringLiteral("DisplayLabel"))->setAsString(QStringLiteral("Наименование"));
    rows.post();
    EXPECT_TRUE(dialog->BtnSave->isEnabled());

    kindAction(*dialog, 10)->trigger();
    kindAction(*dialog, 22)->trigger();
    ASSERT_EQ(dialog->AutoList->topLevelItemCount(), 2);
    // Both items read the same, so the proof that the first one went is Kind="22" in the saved
    // XML, not the text left in the list.
    dialog->AutoList->topLevelItem(0)->setSelected(true);
    dialog->RemoveItem->trigger();
    ASSERT_EQ(dialog->AutoList->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->AutoList->topLevelItem(0)->text(0), "Договори");

    dialog->BtnSave->click();
    EXPECT_FALSE(dialog->BtnSave->isEnabled());
    dialog->BtnExit->click();
  });
  ShowSetDataSetFields(&ds, xml, [&](const QString& text) { saved << text; },
                       QStringLiteral("FieldsAddCharacteristicsType=0\r\nCaption=Полета на справката"));
  ASSERT_EQ(saved.size(), 1);
  // Price was not in the XML passed in, so its row is built from the data set: visible, format
  // "0.00", width 10. It gets no DisplayLabel, as its label was left alone.
  EXPECT_EQ(saved.first(),
            "<FieldsSettings><Manual>"
            "<Name DisplayLabel=\"Наименование\" Visible=\"True\" DisplayWidth=\"50\"/>"
            "<Price Visible=\"True\" DisplayFormat=\"0.00\" DisplayWidth=\"10\"/>"
            "</Manual><Auto><Auto1 Kind=\"22\" SubKind=\"0\" SubKindString=\"\" Name=\"Договори\"/></Auto>"
            "</FieldsSettings>");
  // The dialog never changes the data set.
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Name"))->displayLabel(), "Name");
}

TEST(SetDataSetFieldsDialog, NothingIsShownWithoutFieldsAndABadTypeFailsFirst)
{
  MemDataSet empty;
  // No modal handler is registered in this test, so both calls have to return without opening a
  // dialog.
  ShowSetDataSetFields(&empty, QString(), {});
  ShowSetDataSetFields(nullptr, QString(), {});
  MemDataSet ds;
  makeFields(ds);
  // This data set has fields, so it is the non-numeric "x" that stops the call.
  EXPECT_THROW(ShowSetDataSetFields(&ds, QString(), {}, QStringLiteral("FieldsAddCharacteristicsType=x")),
               EConvertError);
}

} // namespace SetDataSetFieldsTest
