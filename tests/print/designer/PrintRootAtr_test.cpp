/*
 * Checks the print root settings dialog through its controls, without ever showing it. Choosing an
 * action type or ticking a box must change which groups, captions and enabled states follow.
 * Values enter with LoadFrom and leave with StoreTo, and the tests compare them on two separate
 * TPrintRootSettings objects. The sheet list comes from a workbook file, and the stored model is
 * picked and named through two callbacks that the owner of the dialog sets.
 */
#include "PrintRootAtrU.h"

#include "WorkbookFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace PrintRootAtrTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

TEST(PrintRootAtr, ActionTypeShowsItsGroups)
{
  TPrintRootAtr dialog;
  // isHidden tells whether the widget itself was hidden. isVisible would be false for every widget
  // here, because the dialog is not on screen.
  const auto shown = [](QWidget* w) { return !w->isHidden(); };
  dialog.cbTypeBlank->setCurrentIndex(2);
  EXPECT_TRUE(shown(dialog.gbSaveToFile));
  EXPECT_TRUE(shown(dialog.gbPath));
  EXPECT_FALSE(shown(dialog.gbSpreadsheet));
  EXPECT_EQ(dialog.lbPath->text(), S("Път и име:"));

  // The path field serves several action types, so its caption has to change with the type.
  dialog.cbTypeBlank->setCurrentIndex(3);
  EXPECT_TRUE(shown(dialog.gbSpreadsheet));
  EXPECT_FALSE(shown(dialog.gbSaveToFile));
  EXPECT_EQ(dialog.lbPath->text(), S("Път и име на описан модел:"));

  dialog.cbTypeBlank->setCurrentIndex(4);
  EXPECT_TRUE(shown(dialog.gbDocument));
  EXPECT_TRUE(shown(dialog.docKindLine));
  EXPECT_TRUE(shown(dialog.gbActMulti));
  // Types 4 and 7 share the document group, but the document kind line belongs only to 4.
  dialog.cbTypeBlank->setCurrentIndex(7);
  EXPECT_TRUE(shown(dialog.gbDocument));
  EXPECT_FALSE(shown(dialog.docKindLine));

  // Going back to 0 shows that groups opened by earlier types are hidden again and do not pile up.
  dialog.cbTypeBlank->setCurrentIndex(0);
  EXPECT_TRUE(shown(dialog.gbDirectPrint));
  EXPECT_TRUE(shown(dialog.gbFileStream));
  EXPECT_FALSE(shown(dialog.gbDocument));
  EXPECT_FALSE(shown(dialog.gbPath));
}

TEST(PrintRootAtr, SwitchesFollowEachOther)
{
  TPrintRootAtr dialog;
  // Printing without a dialog implies direct printing, so ticking the first ticks the second, and
  // clearing the second clears the first.
  dialog.chDirectPrintNoDialog->setChecked(true);
  EXPECT_TRUE(dialog.chDirectPrint->isChecked());
  dialog.chDirectPrint->setChecked(false);
  EXPECT_FALSE(dialog.chDirectPrintNoDialog->isChecked());

  dialog.cbFileType->setCurrentIndex(3); // PDF
  EXPECT_FALSE(dialog.chDosFormat->isEnabled());
  EXPECT_FALSE(dialog.chUnicode->isEnabled());
  dialog.cbFileType->setCurrentIndex(1);
  EXPECT_TRUE(dialog.chDosFormat->isEnabled());
}

TEST(PrintRootAtr, ValuesTravelThroughTheControlsUnchanged)
{
  TPrintRootSettings settings;
  settings.LoadFromXML(S("<Print PaperName=\"A4\" Orientation=\"Landscape\" NumberOfCopies=\"3\" ActionType=\"3\" "
                         "Path=\"/m.xlsx\" SheetName=\"Данни\" Command=\"run x\" DocKind=\"9\" CreatorName=\"Аз\" "
                         "ExcelFixedSourcePath=\"0\" Name=\"A &amp; B\"/>"));
  // StartTag is prepared from the settings by this call, so both objects need it before their
  // texts can be compared.
  settings.PrepareRootTags();
  TPrintRootAtr dialog;
  dialog.LoadFrom(settings);
  TPrintRootSettings back;
  dialog.StoreTo(back);
  back.PrepareRootTags();
  EXPECT_EQ(back.StartTag, settings.StartTag);
}

TEST(PrintRootAtr, RefreshFillsTheSheetsOfTheModelFile)
{
  TPrintRootAtr dialog;
  dialog.cbTypeBlank->setCurrentIndex(3);
  dialog.edPath->setText(WorkbookFixture::xlsx({{S("Данни"), QString()}, {S("Обобщение"), QString()}}));
  dialog.RefreshSheetNames();
  ASSERT_EQ(dialog.cbSheet->count(), 2);
  EXPECT_EQ(dialog.cbSheet->itemText(1), S("Обобщение"));
  // With a path to no file the list is emptied, so sheets of the previous workbook cannot be
  // chosen by mistake.
  dialog.edPath->setText(dialog.edPath->text() + S(".none"));
  dialog.RefreshSheetNames();
  EXPECT_EQ(dialog.cbSheet->count(), 0);
}

} // namespace PrintRootAtrTest

#include "FakeDesignerContext.h"

#include <QMenu>

namespace PrintRootAtrTest {

TEST(PrintRootAtr, WithADesignerTheTextEditsOfferCodesAndTheirReadableForm)
{
  // Declared before the dialog that gets its address, so it is destroyed after it.
  FakeDesignerContext designer;
  TPrintRootAtr dialog(nullptr, &designer);
  EXPECT_EQ(dialog.edPath->contextMenuPolicy(), Qt::CustomContextMenu);
  auto* menu = dialog.edPath->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  for (QAction* action : menu->actions())
    captions << action->text();
  // Only the first two entries have a fixed place; the variables entry may stand anywhere in the
  // menu.
  EXPECT_EQ(captions.mid(0, 2), (QStringList{S("Полета"), S("Параметри")}));
  EXPECT_TRUE(captions.contains(S("Променливи")));
  // Without a designer the edit gets no menu of its own.
  TPrintRootAtr plain;
  EXPECT_EQ(plain.edPath->findChild<QMenu*>(), nullptr);
}

} // namespace PrintRootAtrTest

namespace PrintRootAtrStoredModelTest {

TEST(PrintRootAtrStoredModel, ChooserKeepsTheChosenModelAndShowsItsName)
{
  const auto text = [](const char* t) { return QString::fromUtf8(t); };
  TPrintRootSettings settings;
  settings.LoadFromXML(text("<Print ActionType=\"3\" ExcelModelFromFile=\"False\" ExcelModelFromNomFiles=\"True\" ExcelModelNomID=\"4\"/>"));
  TPrintRootAtr dialog;
  // Records each id whose name is asked for. The final list of 4 and 9 means one question on
  // loading and one after the accepted choice, and none after the refused one.
  QList<int> named;
  dialog.storedModelName = [&](int id) {
    named << id;
    return id == 9 ? text("Модел на ведомост") : QString();
  };
  dialog.LoadFrom(settings);
  EXPECT_EQ(dialog.StoredModelID(), 4);
  int offered = -1;
  // The chooser receives the current id by reference and may replace it; its return value tells
  // whether the choice counts.
  dialog.chooseStoredModel = [&](int& id) {
    offered = id;
    return false;
  };
  dialog.ChooseStoredModel();
  EXPECT_EQ(offered, 4);
  EXPECT_EQ(dialog.StoredModelID(), 4);
  dialog.chooseStoredModel = [](int& id) {
    id = 9;
    return true;
  };
  dialog.ChooseStoredModel();
  EXPECT_EQ(named, (QList<int>{4, 9}));
  QStringList shown;
  // The edit with the model name is not addressed directly, so the test searches the texts of all
  // line edits in the dialog.
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
    shown << edit->text();
  EXPECT_TRUE(shown.contains(text("Модел на ведомост")));
  TPrintRootSettings back;
  dialog.StoreTo(back);
  EXPECT_EQ(back.excelModelNomID, 9);
  EXPECT_TRUE(back.excelModelFromNomFiles);
}

} // namespace PrintRootAtrStoredModelTest
