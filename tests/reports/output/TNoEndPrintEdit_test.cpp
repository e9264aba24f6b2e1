/*
 * Drives the TNoEndPrintEdit window over an in-memory table and checks the rows it builds and what
 * reaches the Tunes. A test clicks the window's buttons or writes into its grid, reads the result
 * through layout(), and calls close() to have it written out. Dialogs and questions block the call
 * that opens them, so their handlers and answers are queued beforehand. The file chooser is a
 * global hook which the fixture points at its own field and takes away again after the test.
 */
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ObjRefU.h"
#include "ReportCallContext.h"
#include "TNoEndPrintEdit.h"
#include "TPaperTunes.h"
#include "TestSupport.h"
#include "TunesKeys.h"
#include "UdmM.h"
#include "SqlDataSet.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace TNoEndPrintEditTest {

class TNoEndPrintEditFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The answers are shared by the whole program, so leftovers of an earlier test must not reply
    // to questions of this one.
    ScriptedAnswers::clear();
    fields.addField(QStringLiteral("Name"), FieldType::String, 20)->setDisplayLabel(QStringLiteral("Име"));
    fields.addField(QStringLiteral("Egn"), FieldType::String, 10)->setDisplayLabel(QStringLiteral("ЕГН"));
    // The invisible field must not be offered: the editor's list is expected to hold 2 of these 3
    // fields.
    fields.addField(QStringLiteral("Hidden"), FieldType::String, 10)->visible = false;
    fields.open();
    folder = TestSupport::newTempFolder();
    // The hook reads chosen when it is called, so a test sets the path just before it saves or
    // loads. The same path serves both directions.
    NoEndPrintFileChooserHook() = [this](QWidget*, bool, const QString&) { return chosen; };
  }
  void TearDown() override
  {
    // The hook captures this fixture and would point at a destroyed object if it stayed set.
    NoEndPrintFileChooserHook() = nullptr;
    ScriptedAnswers::clear();
  }
  // Writes a row as label/name/tunes, so a constant row without label and name reads "//8" and the
  // order of rows can be compared in one go.
  QStringList labels(const TNoEndPrintEdit& e) const
  {
    QStringList l;
    for (const NoEndPrintRow& r : e.layout().rows)
      l << r.value(NoEndPrintRow::FldDisplayLabel) + QLatin1Char('/') + r.value(NoEndPrintRow::FldName) +
               QLatin1Char('/') + r.value(NoEndPrintRow::Tunes);
    return l;
  }
  MemDataSet fields;
  TSprDescription description;
  QString folder;
  QString chosen;
};

// Enter in the picture's name presses none of the adding, loading and
// saving buttons: the window has no confirming button; Enter on one of them
// tabbed to presses that one.
TEST_F(TNoEndPrintEditFixture, EnterPressesNoButton)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TNoEndPrintEdit editor(nullptr, &description, &fields);
  // With a field selected, an Enter that reached AddFields would add a row, so the check for empty
  // rows below can really fail.
  editor.FldList->item(0)->setSelected(true);
  editor.show();
  EXPECT_TRUE(ModalDriver::enterClicks(editor, editor.Picture).isEmpty());
  EXPECT_TRUE(editor.layout().rows.empty()) << "Enter in the name adds nothing";
  ModalDriver::expectEnterRule(editor, QString(), {editor.Picture});
}

// Builds rows with the buttons, edits them in the grid and follows them through close() into the
// Tunes and back into a second editor.
TEST_F(TNoEndPrintEditFixture, RowsComeFromTheButtonsAndGoToTheTunesOnClose)
{
  TNoEndPrintEdit editor(nullptr, &description, &fields);
  ASSERT_EQ(editor.FldList->count(), 2);
  editor.FldList->item(0)->setSelected(true);
  editor.FldList->item(1)->setSelected(true);
  EXPECT_EQ(editor.AddFields->text(), QStringLiteral("Избраните полета"));
  editor.AddFields->click();
  editor.AddFromDate->click();
  // With row 1 current and BeforeCurrent checked, the constant takes index 1, and the Egn and date
  // rows move to 2 and 3.
  editor.Grid->setCurrentCell(1, 0);
  editor.BeforeCurrent->setChecked(true);
  editor.AddConstant->click();
  // The constant went before the current (second) row.
  EXPECT_EQ(labels(editor), (QStringList{"Име/Name/", "//8", "ЕГН/Egn/", "От дата [dd.mm.yyyy]/{QorFromDate}/8"}));
  // The label can be typed only on constant rows.
  EXPECT_FALSE(editor.Grid->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(editor.Grid->item(1, 0)->flags() & Qt::ItemIsEditable);
  editor.Grid->item(1, 0)->setText(QStringLiteral("Копие"));
  // The grid column is also the second number of the stored key: cell (0, 1) comes back below from
  // NoEndPrintRowKey(0, 1).
  editor.Grid->item(0, 1)->setText(QStringLiteral("25"));
  editor.Grid->item(0, 3)->setText(QStringLiteral("10"));
  editor.Picture->setText(QStringLiteral("/blank.png"));
  EXPECT_TRUE(editor.changed());
  // The Tunes are read after this call because closing is the step that writes them.
  editor.close();
  EXPECT_EQ(description.Tunes.GetValue(TunesKey::NoEndPrintRowCount), QStringLiteral("4"));
  EXPECT_EQ(description.Tunes.GetValue(TunesKey::NoEndPrintRowKey(0, 1)), QStringLiteral("25"));
  EXPECT_EQ(description.Tunes.GetValue(TunesKey::NoEndPrintRowKey(0, 3)), QStringLiteral("10"));
  EXPECT_EQ(description.Tunes.GetValue(TunesKey::NoEndPrintRowKey(1, 0)), QStringLiteral("Копие"));
  EXPECT_EQ(description.Tunes.GetValue(TunesKey::NoEndPrintPicture), QStringLiteral("/blank.png"));

  // A new editor reads the rows back from the Tunes.
  TNoEndPrintEdit again(nullptr, &description, &fields);
  EXPECT_EQ(again.layout(), editor.layout());
  // Reading stored rows must not count as an edit.
  EXPECT_FALSE(again.changed());
}

TEST_F(TNoEndPrintEditFixture, RowAndPageDialogsSetFlagsFontsAndPaper)
{
  TNoEndPrintEdit editor(nullptr, &description, &fields);
  editor.FldList->item(0)->setSelected(true);
  editor.AddFields->click();
  // EditRow works on the current row, so one has to be current before the call.
  editor.Grid->setCurrentCell(0, 0);
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // The handler runs while EditRow waits for its dialog, so it is registered first. A failed
  // ASSERT inside it leaves the handler and not the test.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* d = qobject_cast<TPaperTunes*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Настойка на конкретен текст"));
    // The first text belongs to the amount in words and stays disabled until InWords is checked.
    EXPECT_FALSE(d->FirstText->isEnabled());
    d->InWords->setChecked(true);
    EXPECT_TRUE(d->FirstText->isEnabled());
    d->FirstText->setText(QStringLiteral(" лв. "));
    d->Capitals->setChecked(true);
    d->Bold->setChecked(true);
    d->accept();
  });
  editor.EditRow();
  const NoEndPrintRow& row = editor.layout().rows[0];
  // Bold is not among the flags: it goes into FontStyle, where "1,0,0,0" has it as the first
  // number. The blanks around the first text are kept.
  EXPECT_EQ(row.flags(), NoEndPrintRow::InWords | NoEndPrintRow::Capitals);
  EXPECT_EQ(row.value(NoEndPrintRow::FirstText), QStringLiteral(" лв. "));
  EXPECT_EQ(row.value(NoEndPrintRow::FontStyle), QStringLiteral("1,0,0,0"));

  ModalDriver::onNextModal([](QWidget* w) {
    auto* d = qobject_cast<TPaperTunes*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Настойка на листа"));
    d->SetPaper({200, 100, 12, 0, 15, 0});
    d->reject();
  });
  editor.EditPage();
  EXPECT_TRUE(editor.layout().pageWidth.isEmpty()); // "Изход" takes nothing over
  // The same paper is now accepted. A zero comes back as empty text, as the bottom margin shows,
  // while 12 and 15 arrive as top and left.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* d = qobject_cast<TPaperTunes*>(w);
    d->SetPaper({200, 100, 12, 0, 15, 0});
    d->accept();
  });
  editor.EditPage();
  EXPECT_EQ((QStringList{editor.layout().pageWidth, editor.layout().pageHeight, editor.layout().pageTop,
                         editor.layout().pageBottom, editor.layout().pageLeft}),
            (QStringList{"200", "100", "12", "", "15"}));
}

TEST_F(TNoEndPrintEditFixture, SettingsFilesAreSavedAndLoadedWithTheirQuestions)
{
  TNoEndPrintEdit editor(nullptr, &description, &fields);
  editor.AddFirm->click();
  editor.Grid->item(0, 2)->setText(QStringLiteral("40"));
  // The name has no extension on purpose: saving adds ".NEP".
  chosen = folder + QStringLiteral("/firm");
  ASSERT_TRUE(editor.SaveSettings());
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/firm.NEP")));

  TNoEndPrintEdit other(nullptr, nullptr, &fields);
  // This row gives the second editor settings to lose, which is what brings up the question before
  // loading.
  other.AddConstant->click();
  chosen = folder + QStringLiteral("/firm.NEP");
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(other.LoadSettings());
  EXPECT_EQ(other.layout().rows.size(), 1);
  ScriptedAnswers::push(mrYes);
  ASSERT_TRUE(other.LoadSettings());
  // The loaded rows replace the constant row and are not appended to it.
  EXPECT_EQ(other.layout().rows, editor.layout().rows);
  EXPECT_EQ(ScriptedAnswers::answered().first(),
            QStringLiteral("Досегашните настройки ще бъдат загубени! Сигурни ли сте?"));

  QFile wrong(folder + QStringLiteral("/wrong.nep"));
  ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
  wrong.write("Something=1\r\n");
  wrong.close();
  chosen = wrong.fileName();
  // Two answers are needed: Yes to losing the present settings, then OK to the message that the
  // file holds no such description.
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(other.LoadSettings());
  EXPECT_EQ(ScriptedAnswers::answered().last(),
            QStringLiteral("Файлът \"%1\" не съдържа описание на непрекъснат печат!").arg(wrong.fileName()));

  // The folder does not exist, so the write fails and the one answer is for the failure message.
  chosen = folder + QStringLiteral("/missing/folder/x.nep");
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(other.SaveSettings());
  EXPECT_TRUE(ScriptedAnswers::answered().last().endsWith(QStringLiteral("Записа не е осъществен!")));
}

} // namespace TNoEndPrintEditTest

namespace TNoEndPrintEditTest {

// With a data module in the call context, closing must store the rows in its current definition
// and leave unrelated keys alone.
TEST_F(TNoEndPrintEditFixture, ClosingWritesTheCurrentDefinitionsTunes)
{
  TDmM dm;
  dm.setDefinitionsFolder(TestSupport::newTempFolder(QStringLiteral("defs")));
  ASSERT_TRUE(dm.CreateOrUpgradeTables());
  ASSERT_TRUE(dm.OpenTables(true));
  dm.spr()->append();
  dm.spr()->post();
  dm.SetTune(TunesKey::NoEndPrintRowCount, 3);
  dm.SetTune(TunesKey::NoEndPrintRowKey(2, 5), QStringLiteral("Old"));
  dm.SetTune(QStringLiteral("Other"), 7);
  CallContext().DataModule = &dm;
  // The editor gets the same Tunes as the data module, so it starts with 3 rows and the added one
  // becomes row 3.
  description.Tunes.Tunes = dm.tunes();
  {
    TNoEndPrintEdit editor(nullptr, &description, &fields);
    EXPECT_EQ(editor.layout().rows.size(), 3);
    editor.AddToDate->click();
    editor.close();
  }
  // The context is global and dm is local to this test, so the pointer must not outlive it.
  CallContext().DataModule = nullptr;
  TSprTunes stored;
  // Read from the data module and not from the description, to prove that closing reached the
  // definition.
  stored.Tunes = dm.tunes();
  EXPECT_EQ(stored.GetValue(TunesKey::NoEndPrintRowCount), QStringLiteral("4"));
  EXPECT_EQ(stored.GetValue(TunesKey::NoEndPrintRowKey(3, 5)), QStringLiteral("{QorToDate}"));
  EXPECT_EQ(stored.GetValue(TunesKey::NoEndPrintRowKey(2, 5)), QStringLiteral("Old"));
  EXPECT_EQ(stored.GetValue(QStringLiteral("Other")), QStringLiteral("7"));
}

} // namespace TNoEndPrintEditTest
