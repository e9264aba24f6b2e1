// The settings dialogs of the Params and Filter operations, walked
// offscreen. The field pickers answer from the common chooser's stand-in
// (bin/testlibs), which takes the first row it is offered.
#include "ChFormU.h"
#include "DSetChFieldsU.h"
#include "ExportFuncU.h"
#include "FieldsAddForm.h"
#include "FilterSettings.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ParamsSettings.h"
#include "QorListView.h"
#include "QorTranslatePanel.h"
#include "QorValueListEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The grid and list readers of the Fields dialog's tests.
namespace FieldsSettingsDialogTest {
// Defined in another source of the same test program; the signatures must match that one or
// linking fails.
QStringList shown(const TQorValueListEditor* values);
int selectedRow(const TQorListView* list);
} // namespace FieldsSettingsDialogTest

namespace ParamsFilterDialogsTest {

// S: Name (text 40, "Име"), Dept (integer, "Отдел"), Town; P: Depts (text, "Отдели"), Rate (float).
void makeData(MemDataSet& s, MemDataSet& p)
{
  // addField returns the new field, so the label is set on it directly. Town and Rate have none,
  // and the size 40 of Name turns up again in the parameter dialog.
  s.addField(QStringLiteral("Name"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Име"));
  s.addField(QStringLiteral("Dept"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Отдел"));
  s.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  s.open();
  // The rows are not in alphabetical order and one value has an apostrophe; the Filter test relies
  // on both, through the sorted value list and the doubled quote.
  for (const QString& n : {QStringLiteral("Ruse"), QStringLiteral("O'Hara")}) {
    s.append();
    s.field(0)->setAsString(n);
    s.field(1)->setAsInteger(7);
    s.post();
  }
  p.addField(QStringLiteral("Depts"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Отдели"));
  p.addField(QStringLiteral("Rate"), FieldType::Float);
  p.open();
}

using FieldsSettingsDialogTest::selectedRow;
using FieldsSettingsDialogTest::shown;

// Fills the add form and saves it; records its caption and type count.
void fillAddForm(QWidget* w, const QString& name, const QString& label, int type, QString* caption, int* types)
{
  auto* form = qobject_cast<TAddForm*>(w);
  ASSERT_NE(form, nullptr);
  *caption = form->windowTitle();
  *types = form->ComboType->count();
  form->EditName->setText(name);
  form->EditLabel->setText(label);
  form->ComboType->setCurrentIndex(type);
  // Saving comes last since it ends the form, so the caption and the type count are read before
  // it. type is an index into the combo box, whose order therefore has to follow the pt constants.
  QTest::mouseClick(form->btnSave, Qt::LeftButton);
}

class Dialogs : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    void* calls = nullptr;
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Lindorm"), "TestLibCalls", calls));
    void* plenvar = nullptr;
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Plenvar"), "TestLibCalls", plenvar));
    ScriptedAnswers::clear();
  }
  void TearDown() override
  {
    SetLibraryFolder(QString());
    ScriptedAnswers::clear();
  }
  ModalDriver::PlatformLimitWarningsAllowed allowed_;
};

TEST_F(Dialogs, ParamsWalkAddChooseFieldEditDeleteConfirm)
{
  MemDataSet s, p;
  makeData(s, p);
  // The parameters come first here and the source second, the reverse of TFilterSettings below.
  TParamsSettings dialog(&p, &s, 0);
  dialog.LoadSettings(QStringLiteral(
      "<Params Version=\"3\" DisplayName=\"Стъпка\"><First Type=\"0\"><Propertys DisplayLabel=\"Първи\"/></First>"
      "</Params>"));
  dialog.show();
  EXPECT_EQ(dialog.EditName->text(), QStringLiteral("Стъпка"));
  EXPECT_EQ(selectedRow(dialog.ParamList), 0);
  EXPECT_FALSE(dialog.btnOK->isEnabled());

  QString caption;
  int types = 0;
  // Registered before AddParam, which blocks while the form is open. The captured locals are
  // filled inside it and checked once it returns.
  ModalDriver::onNextModal([&](QWidget* w) { fillAddForm(w, QStringLiteral("Town"), QStringLiteral("Град"), ptText, &caption, &types); });
  dialog.AddParam();
  EXPECT_EQ(caption, QStringLiteral("Добавяне на параметър"));
  EXPECT_EQ(types, 6); // without "Номер"
  EXPECT_EQ(selectedRow(dialog.ParamList), 1);
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  EXPECT_EQ(shown(dialog.ValueList),
            (QStringList{QStringLiteral("Поле="), QStringLiteral("Агрегатна функция="),
                         QStringLiteral("Множествен избор=НЕ"), QStringLiteral("Потребителско име=Град"),
                         QStringLiteral("Размер=20"), QStringLiteral("Физическо име=Town"),
                         QStringLiteral("Тип=Текст")}));
  // Row 6 is the last of the seven shown above, the type. It is information only: coloured and
  // closed to editing, as the type changes through EditParam.
  QTableWidgetItem* info = dialog.ValueList->item(6, 1);
  EXPECT_EQ(info->background().color(), QColor(250, 230, 170));
  EXPECT_EQ(info->foreground().color(), QColor(Qt::red));
  EXPECT_FALSE(info->flags() & Qt::ItemIsEditable);

  // A name P already has is refused.
  ScriptedAnswers::push(mrOk);
  // depts differs from the field Depts of P only in case, so the comparison ignores case. The
  // queued mrOk closes the message.
  ModalDriver::onNextModal([&](QWidget* w) { fillAddForm(w, QStringLiteral("depts"), QStringLiteral("x"), ptText, &caption, &types); });
  dialog.AddParam();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Съшествува параметър с физическо име \"depts\"!")});
  EXPECT_EQ(dialog.ParamList->topLevelItemCount(), 2);

  // "Поле": the first source field (a text field: its size comes along); an aggregate from the list.
  dialog.ChooseInitField();
  // The grid shows the field's label, while the saved element below holds its name, Name. The size
  // goes from 20 to the 40 of that field.
  EXPECT_EQ(dialog.ShownValue(ParamsCaptions::InitField), QStringLiteral("Име"));
  EXPECT_EQ(dialog.ShownValue(ParamsCaptions::Size), QStringLiteral("40"));
  dialog.SetShownValue(ParamsCaptions::Aggregate, QStringLiteral("Брой"));
  EXPECT_EQ(dialog.ShownValue(ParamsCaptions::Aggregate), QStringLiteral("Брой"));
  // Delete on the aggregate row clears it.
  dialog.ValueList->setFocus();
  dialog.ValueList->setCurrentCell(1, 0);
  QTest::keyClick(dialog.ValueList, Qt::Key_Delete);
  EXPECT_EQ(dialog.ShownValue(ParamsCaptions::Aggregate), QString());

  // Edited into an integer: MultiSelect and Size leave the element, the field stays.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TAddForm*>(w);
    ASSERT_NE(form, nullptr);
    caption = form->windowTitle();
    EXPECT_EQ(form->EditName->text(), QStringLiteral("Town"));
    EXPECT_EQ(form->ComboType->currentIndex(), ptText);
    form->ComboType->setCurrentIndex(ptInteger);
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
  });
  dialog.EditParam();
  EXPECT_EQ(caption, QStringLiteral("Редакция на параметър"));
  EXPECT_EQ(selectedRow(dialog.ParamList), 1);
  QString written = dialog.SaveSettings();
  // No AggregateFunc is written, because Delete cleared it above. Type 0 is the integer chosen in
  // the form, and the field's own name stands in InitializeField.
  EXPECT_TRUE(written.contains(QStringLiteral(
      "<Town Type=\"0\" DisplayLabel=\"Град\"><Propertys InitializeField=\"Name\" DisplayLabel=\"Град\"/></Town>")))
      << written.toStdString();

  // Deleting the last parameter selects the new last one.
  ScriptedAnswers::push(mrYes);
  // The selected row is 1 of 0 and 1, so after the delete row 0 takes the selection and the grid
  // shows First.
  dialog.DeleteSelected();
  EXPECT_EQ(dialog.ParamList->topLevelItemCount(), 1);
  EXPECT_EQ(selectedRow(dialog.ParamList), 0);
  EXPECT_EQ(dialog.ShownValue(ParamsCaptions::PhysicalName), QStringLiteral("First"));

  // A value changed in the grid and then "Потвърди" is stored.
  dialog.SetShownValue(ParamsCaptions::Label, QStringLiteral("Нов"));
  // First is the selected parameter, so the new label goes to it; SaveSettings still works after
  // the dialog has closed.
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  written = dialog.SaveSettings();
  EXPECT_TRUE(written.contains(QStringLiteral("<Propertys DisplayLabel=\"Нов\"/>"))) << written.toStdString();
}

TEST_F(Dialogs, ParamsCancelAsksOnlyAfterAChange)
{
  MemDataSet s, p;
  makeData(s, p);
  {
    TParamsSettings dialog(&p, &s, 0);
    dialog.LoadSettings(QString());
    dialog.show();
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  }
  // No closes the dialog and Cancel keeps it open, so visibility tells the two apart.
  for (const int answer : {int(mrNo), int(mrCancel)}) {
    TParamsSettings dialog(&p, &s, 0);
    dialog.LoadSettings(QString());
    dialog.show();
    QTest::keyClicks(dialog.EditName, QStringLiteral("x"));
    ScriptedAnswers::push(answer);
    dialog.btnCancel->click();
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Желаете ли да потвърдите направените промени?")});
    EXPECT_EQ(dialog.isVisible(), answer == mrCancel);
    // answered() keeps its entries, so without this the second pass would compare two questions
    // with one.
    ScriptedAnswers::clear();
  }
}

TEST_F(Dialogs, FilterWalkPopupItemsTranslationAndOK)
{
  MemDataSet s, p;
  makeData(s, p);
  TFilterSettings dialog(&s, &p, 0);
  dialog.LoadSettings(QStringLiteral("<Filter DisplayName=\"Условие\" Version=\"2\"><Line0 Text=\"Dept = 7\"/></Filter>"));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка на условия"));
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  QStringList items;
  for (QAction* a : dialog.PopupMenu->actions())
    items << a->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("Полета"), QStringLiteral("Полета - стойности"),
                                QStringLiteral("Параметри"), QStringLiteral("Служебни думи")}));

  // Inserts go in at the cursor and leave it behind the new text, so after this one move each
  // later pick and each connecting piece is appended in turn.
  dialog.Memo->moveCursor(QTextCursor::End);
  dialog.Memo->insertPlainText(QStringLiteral(" and\n"));
  dialog.ChooseField();
  dialog.Memo->insertPlainText(QStringLiteral(" <> "));
  dialog.ChooseParam();
  dialog.Memo->insertPlainText(QStringLiteral("\nor "));
  QString caption;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TChForm*>(w);
    ASSERT_NE(form, nullptr);
    caption = form->windowTitle();
    DataSet* ds = form->DataSource1()->dataSet();
    ds->first(); // the values in order: O'Hara, Ruse
    form->btnChoice->click();
  });
  dialog.ChooseFieldValue();
  EXPECT_EQ(caption, QStringLiteral("Избор на \"Име\""));
  dialog.Memo->insertPlainText(QStringLiteral("\nand "));
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TDSetChFields*>(w);
    ASSERT_NE(form, nullptr);
    caption = form->windowTitle();
    QStringList words;
    for (int i = 0; i < form->ListViewCh->topLevelItemCount(); ++i)
      words << form->ListViewCh->topLevelItem(i)->text(0);
    EXPECT_EQ(words, FilterServiceWords());
    EXPECT_EQ(form->btnAdd->text(), QStringLiteral("Избор"));
    // A selection made on opening would otherwise be added along with row 7.
    form->ListViewCh->clearSelection();
    form->ListViewCh->topLevelItem(7)->setSelected(true);
    form->btnAdd->click();
  });
  dialog.ChooseWord();
  EXPECT_EQ(caption, QStringLiteral("Избор на служебни думи"));
  // The field comes in bare as F.Name.F, but the text parameter comes in its own quotes.
  EXPECT_EQ(dialog.Memo->toPlainText(), QStringLiteral("Dept = 7 and\nF.Name.F <> 'P.Depts.P'\nor F.Name.F = "
                                                       "'O''Hara'\nand InOrEmpty(Field,Param)"));
  EXPECT_TRUE(dialog.btnOK->isEnabled());

  dialog.Memo->setPlainText(QStringLiteral("F.Dept.F = 1 and inorempty(F.Name.F,P.Depts.P) or EqualOrEmpty(x,y)"));
  // Markers turn into labels: F.Dept.F gives Отдел and P.Depts.P gives Отдели. Function names
  // match in any letter case, as inorempty shows, and x and y, being no markers, stay as they are.
  EXPECT_EQ(dialog.TranslatedText(),
            QStringLiteral("Отдел = 1 и Принадлежи на множество или множеството е празно(Име,Отдели) или Равно на "
                           "стойност или празно(x,y)"));

  dialog.Memo->setPlainText(QStringLiteral("Dept = 7\nor Town = 'Русе'"));
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Each line of the text becomes an element of its own, Line0 and Line1. OperationIdx is written
  // though the loaded element had none.
  EXPECT_TRUE(dialog.SaveSettings().contains(QStringLiteral(
      "<Filter OperationIdx=\"4\" DisplayName=\"Условие\" Version=\"2\"><Line0 Text=\"Dept = 7\"/>"
      "<Line1 Text=\"or Town = 'Русе'\"/></Filter>")))
      << dialog.SaveSettings().toStdString();
}

} // namespace ParamsFilterDialogsTest
