/*
 * Drives the Intrastat declaration windows, the code picker, the header data dialog and the import
 * shortcuts through real widgets, then checks the result in the database as well as on screen.
 * Rows and headers are tied by an export number: 0 means current data, a higher number means a
 * declaration already sent. Sending state lives in the header's status, where 1 allows marking or
 * returning and 2, accepted, blocks both. Tests seed rows and headers first, then build a form,
 * act on it and read the tables back with SQL. Windows that free themselves on closing need posted
 * deferred deletes to be delivered before their pointers are checked.
 */
#include "ChFromNom.h"
#include "IntraStatForms.h"

#include "CodeListCombo.h"
#include "DataSetTableModel.h"
#include "FindFirstNextAdv.h"
#include "GlobalUText.h"
#include "ImportDefinitions.h"
#include "IntraStatFixture.h"
#include "IntraStatWorkbook.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QTreeWidget>

namespace IntraStatFormsTest {

// Adds a private nomenclature folder and keyboard helpers to the company fixture. Each test starts
// with an empty folder, so a picker finds only the code lists the test itself wrote.
class IntraStatForms : public IntraStatCompany {
protected:
  void SetUp() override
  {
    // The base fixture is set up first and torn down last, so the folder setting changes only
    // while the base environment exists.
    IntraStatCompany::SetUp();
    data = TestSupport::newTempFolder(QStringLiteral("nomenclatures"));
    SetIntraStatDataFolder(data);
  }
  void TearDown() override
  {
    // The nomenclature folder is a setting outside the fixture object, so it has to be reset here
    // or the next user would inherit this test's path.
    SetIntraStatDataFolder(QString());
    IntraStatCompany::TearDown();
  }
  // Writes one code list as code page 1251 bytes, so Cyrillic names reach the reader in that
  // encoding. The assertion returns from this helper only: if the file cannot be opened, the
  // calling test still runs on, without the list.
  void nomenclature(const char* name, const QString& text)
  {
    QFile f(data + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(WideStringToString(text, 1251));
  }
  // Reads column 0 of the top-level nodes in display order, so comparing the result checks sorting
  // as well as wording.
  static QStringList captions(QTreeWidget* tree)
  {
    QStringList list;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      list << tree->topLevelItem(i)->text(0);
    }
    return list;
  }
  // Sends a key press straight to the widget and returns after it is handled. Nothing depends on
  // keyboard focus or on a running event loop, and no release event follows.
  static void key(QWidget* w, int k, const QString& text = QString())
  {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
  }
  // Sends each character as its own press with key code 0, so the receiver must take the input
  // from the event's text, not from its key. A filter that reacts to typing therefore runs once
  // per character.
  static void type(QWidget* w, const QString& text)
  {
    for (const QChar c : text) {
      key(w, 0, QString(c));
    }
  }
  QString data;
};

// Stored layouts go to a folder of the test's own while it lives.
struct LayoutFolder {
  // The program folder is static state shared by the store forms, so an instance must exist before
  // the first form opens and outlive the last one that saves its layout.
  LayoutFolder() { Legacy::TStoreForm::SetProgramFolder(TestSupport::newTempFolder(QStringLiteral("store"))); }
  ~LayoutFolder() { Legacy::TStoreForm::SetProgramFolder(QString()); }
};

TEST_F(IntraStatForms, TheTreeShowsDeclarationsNewestFirst)
{
  const QString h = QStringLiteral("IntraStatRExp");
  // After the table name come export number, year, month, declaration number, type and status. For
  // example 3, 2024, 11, 4, 0, 1 is shown in the tree as November 2024, type 0 (the basic kind),
  // number 4.
  header(h, 1, 2024, 3, 1, 1, 2);
  header(h, 2, 2024, 3, 2, 1, 1);
  header(h, 3, 2024, 11, 4, 0, 1);
  header(h, 0, 2025, 1, 1, 0, 0); // current: not a node
  std::unique_ptr<TDeclrKindExp> form = MakeIntraStatExp(IntraStatArrivalsDescription());
  EXPECT_EQ(captions(form->TreeView1),
            QStringList({"Ноември,2024 Основна 4", "Март,2024 Коригираща 2", "Март,2024 Коригираща 1"}));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Информация за изпратени данни по Декларация \"Пристигания\" (ИНТРАСТАТ)"));
  EXPECT_FALSE(form->actReports->isVisible());
  // Accepted: no marking, no return.
  form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(2));
  // The actions' enabled state is refreshed by hand, because selecting a node in a test does not
  // wait for idle processing.
  form->UpdateActions();
  EXPECT_FALSE(form->actMark->isEnabled());
  EXPECT_FALSE(form->actReturn->isEnabled());
  form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(1));
  form->UpdateActions();
  EXPECT_TRUE(form->actMark->isEnabled());
  // Marking raises the selected header's status from 1 to 2: batch 2 ends as 2024/3/2/1/2, and the
  // mark action goes disabled without another manual refresh.
  form->MarkBatch();
  EXPECT_EQ(headers(h)[2], QStringLiteral("2:2024/3/2/1/2"));
  EXPECT_FALSE(form->actMark->isEnabled());
  // Batch 2 already has status 2, so a repeated request at the database level is refused by an
  // exception. The rule does not rest on the disabled action alone.
  EXPECT_THROW(ToggleDeclrBatchAccepted(db(), IntraStatArrivalsDescription().batch, 2, 1), EQorException);
}

TEST_F(IntraStatForms, AReturnedDeclarationBecomesTheCurrentHeader)
{
  headData(QVariant());
  const QString h = QStringLiteral("IntraStatSExp");
  const int r1 = dispatch(QStringLiteral("0401"), 1, {{QStringLiteral("ExportNo"), 5}});
  const int r2 = dispatch(QStringLiteral("0402"), 1, {{QStringLiteral("ExportNo"), 5}});
  header(h, 5, 2024, 11, 4, 0, 1);
  header(h, 0, 2023, 1, 1, 1, 0); // another current header goes first
  std::unique_ptr<TDeclrKindExp> form = MakeIntraStatExp(IntraStatDispatchesDescription());
  form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
  // Returning renumbers the rows and their header from 5 to 0. The header that held number 0 is
  // removed, since only one current header may remain, and the moved one keeps status 1, unlike a
  // copied header, which starts at 0.
  form->ReturnBatch();
  EXPECT_EQ(form->TreeView1->topLevelItemCount(), 0);
  EXPECT_EQ(headers(h), QStringList({"0:2024/11/4/0/1"}));
  EXPECT_EQ(exportNos(QStringLiteral("IntraStatS")),
            QStringList({QStringLiteral("%1:0").arg(r1), QStringLiteral("%1:0").arg(r2)}));
  // The next send presets its period and type.
  const IntraStatDeclaration d = IntraStatHeadPresets(db(), IntraStatDispatches());
  EXPECT_EQ(QList<int>({d.godina, d.mesec, d.tip}), QList<int>({2024, 11, 0}));
}

TEST_F(IntraStatForms, CopiesAddCurrentRowsAndACopyOfTheHeader)
{
  const QString h = QStringLiteral("IntraStatRExp");
  const int r1 = arrival(QStringLiteral("0401"), 1, {{QStringLiteral("ExportNo"), 2}});
  arrival(QStringLiteral("0402"), 2, {{QStringLiteral("ExportNo"), 2}});
  header(h, 2, 2024, 6, 3, 1, 2);
  std::unique_ptr<TDeclrKindExp> form = MakeIntraStatExp(IntraStatArrivalsDescription());
  form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
  // Copying leaves batch 2 untouched and adds duplicates under number 0. The two rows become four,
  // two per number, and the new header repeats period, number and type but has status 0.
  form->CopyBatch();
  EXPECT_EQ(headers(h), QStringList({"0:2024/6/3/1/0", "2:2024/6/3/1/2"}));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"IntraStatR\" where \"ExportNo\" = 0")).toInt(), 2);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"IntraStatR\" where \"ExportNo\" = 2")).toInt(), 2);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Данните са копирани!")));
  // Selected rows: copied without a header; returned only from a sent declaration.
  exec(QStringLiteral("delete from \"IntraStatR\" where \"ExportNo\" = 0"));
  // The header table's key column has the same name as the table, so a single argument fills both
  // places in the statement.
  exec(QStringLiteral("delete from %1 where %1 = 0").arg(QuoteIdent(h)));
  CopyDeclrRowsToCurrent(db(), IntraStatArrivalsDescription().batch, {r1});
  EXPECT_EQ(headers(h), QStringList({"2:2024/6/3/1/2"}));
  // Batch 2 still has status 2 here, so the call leaves the row where it is and raises no
  // exception. Once the status is set to 1 below, the same call moves the row to 0.
  ReturnDeclrRowsToCurrent(db(), IntraStatArrivalsDescription().batch, {r1});
  EXPECT_EQ(exportNos(QStringLiteral("IntraStatR"))[0], QStringLiteral("%1:2").arg(r1)); // accepted: stays
  exec(QStringLiteral("update %1 set \"Status\" = 1").arg(QuoteIdent(h)));
  ReturnDeclrRowsToCurrent(db(), IntraStatArrivalsDescription().batch, {r1});
  EXPECT_EQ(exportNos(QStringLiteral("IntraStatR"))[0], QStringLiteral("%1:0").arg(r1));
  EXPECT_EQ(headers(h), QStringList({"2:2024/6/3/1/1"}));
  // The next number is past every header, also one whose rows all went back.
  EXPECT_EQ(GetDeclrMaxExportNo(db(), IntraStatArrivalsDescription().batch), 2);
}

TEST_F(IntraStatForms, TheServiceOperatorDeletesADeclaration)
{
  const QString h = QStringLiteral("IntraStatSExp");
  dispatch(QStringLiteral("0401"), 1, {{QStringLiteral("ExportNo"), 3}});
  const int current = dispatch(QStringLiteral("0401"), 1);
  header(h, 3, 2024, 6, 3, 1, 2);
  LoggedOperator = kServiceOperator;
  // The answer must be queued before the call, because the deletion asks for confirmation while it
  // runs.
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(DeleteDeclrBatch(db(), IntraStatDispatchesDescription().batch, 3));
  EXPECT_EQ(headers(h), QStringList());
  // Deleting takes the header and the rows numbered 3. The row with the same goods code but number
  // 0 belongs to the current data and survives.
  EXPECT_EQ(exportNos(QStringLiteral("IntraStatS")), QStringList({QStringLiteral("%1:0").arg(current)}));
}

TEST_F(IntraStatForms, ThePickerFiltersByWordsAndWritesTheCode)
{
  // Each line holds a code, a tab and a name. Two names share their first word, which lets the
  // filter below narrow from three records to two and then to one.
  nomenclature("ISStoki.txt", QStringLiteral("0401\tМляко и сметана\r\n0402\tМляко концентрирано\r\n0405\tМасло\r\n"));
  const int id = arrival(QStringLiteral("0100"), 1);
  // The offscreen platform cannot raise the picker's window.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  std::unique_ptr<TIntraStatData> form(MakeIntraStatData(IntraStatArrivalsDescription()));
  form->show();
  const int kod = form->columnOf(QStringLiteral("Kod"));
  ASSERT_GE(kod, 0);
  EXPECT_TRUE(form->QorDBGrid1->ColumnHasEllipsis(kod));
  EXPECT_TRUE(form->QorDBGrid1->ColumnHasEllipsis(form->columnOf(QStringLiteral("DocNomer"))));
  EXPECT_FALSE(form->QorDBGrid1->ColumnHasEllipsis(form->columnOf(QStringLiteral("Neto"))));
  // The picker opens for the grid's current column, so the cell has to be chosen before each call.
  form->QorDBGrid1->setCurrentIndex(form->model->index(0, kod));
  QPointer<TChFromNom> picker = form->OpenPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->DBGrid1->GetDataSet()->recordCount(), 3);
  // The words are matched separately and without regard to case, and the extra spaces between them
  // do not count. Only 0402 contains both, while the group title shows the text exactly as typed.
  type(picker->DBGrid1, QStringLiteral("мляко   конц"));
  EXPECT_EQ(picker->GroupBox1->title(), QStringLiteral("мляко   конц"));
  // This is the form's own list, which the picker filters in place. It outlives the picker, so the
  // filter must be gone after closing or the next opening would start with a shortened list.
  MemDataSet& goods = *form->nomenclatures[0];
  ASSERT_EQ(goods.recordCount(), 1);
  EXPECT_EQ(goods.fieldByName(QStringLiteral("Kod"))->asString(), QStringLiteral("0402"));
  // Four presses remove the four letters of the second word. The trailing spaces that remain add
  // no condition, so 0401 and 0402 both match again.
  key(picker->DBGrid1, Qt::Key_Backspace);
  key(picker->DBGrid1, Qt::Key_Backspace);
  key(picker->DBGrid1, Qt::Key_Backspace);
  key(picker->DBGrid1, Qt::Key_Backspace);
  EXPECT_EQ(goods.recordCount(), 2); // "мляко" again
  type(picker->DBGrid1, QStringLiteral("конц"));
  key(picker->DBGrid1, Qt::Key_Return);
  // Closing only schedules the picker's deletion. Delivering the deferred deletes here lets the
  // guarded pointer turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(picker);
  EXPECT_FALSE(goods.filtered());
  EXPECT_EQ(goods.recordCount(), 3);
  EXPECT_EQ(form->table.state(), DataSetState::Browse);
  // Reading through SQL shows that the pick was posted to the table and not merely left in the
  // edit buffer.
  EXPECT_EQ(scalar(QStringLiteral("select \"Kod\" from \"IntraStatR\" where \"IntraStatR\" = ?"), {id}).toString(),
            QStringLiteral("0402"));
  // Esc over a row the picker put into edit leaves it unchanged.
  picker = form->OpenPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(form->table.state(), DataSetState::Edit);
  type(picker->DBGrid1, QStringLiteral("масло"));
  key(picker->DBGrid1, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(picker);
  EXPECT_EQ(form->table.state(), DataSetState::Browse);
  EXPECT_EQ(form->table.fieldByName(QStringLiteral("Kod"))->asString(), QStringLiteral("0402"));
  // A column without a nomenclature file: an empty list, picking changes nothing.
  form->QorDBGrid1->setCurrentIndex(form->model->index(0, form->columnOf(QStringLiteral("UslDost"))));
  picker = form->OpenPicker();
  ASSERT_TRUE(picker);
  key(picker->DBGrid1, Qt::Key_Return);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(scalar(QStringLiteral("select \"UslDost\" from \"IntraStatR\"")).toString(), QStringLiteral("EXW"));
  EXPECT_EQ(form->table.state(), DataSetState::Browse);
  form->QorDBGrid1->setCurrentIndex(form->model->index(0, form->columnOf(QStringLiteral("DocVid"))));
  // This column offers no picker at all, so callers of OpenPicker must expect a null result.
  EXPECT_EQ(form->OpenPicker(), nullptr);
  form->close();
}

TEST_F(IntraStatForms, TheCurrentFormHasTheFramesPartsAndRefusesSentRows)
{
  const int id = arrival(QStringLiteral("0401"), 1);
  arrival(QStringLiteral("0402"), 1, {{QStringLiteral("ExportNo"), 4}});
  std::unique_ptr<TIntraStatData> form(MakeIntraStatData(IntraStatArrivalsDescription()));
  form->show();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Текущи данни по Декларация \"Пристигания\" (ИНТРАСТАТ)"));
  // Of the two rows inserted, the one numbered 4 is already sent, so the form's table loads only
  // the other.
  EXPECT_EQ(form->table.recordCount(), 1);
  EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->QorDBGrid1);
  EXPECT_EQ(form->UStatusBarSec1->GetDataSource(), form->model->dataSource());
  ASSERT_EQ(form->printBoxes.size(), 1);
  EXPECT_EQ(form->printBoxes[0]->text(), QStringLiteral("Придружително писмо"));
  QStringList items;
  for (QAction* a : form->PopupMenu1->actions()) {
    if (a->isVisible()) {
      items << a->text();
    }
  }
  EXPECT_EQ(items, QStringList({"Изпращане на данни", "Видими полета"}));
  // A new row from the navigator is current.
  form->NewRow();
  form->table.fieldByName(QStringLiteral("Kod"))->setAsString(QStringLiteral("0999"));
  form->table.post();
  EXPECT_EQ(scalar(QStringLiteral("select \"ExportNo\" from \"IntraStatR\" where \"Kod\" = '0999'")).toInt(), 0);
  // A row sent meanwhile is not changed from this window.
  exec(QStringLiteral("update \"IntraStatR\" set \"ExportNo\" = 4 where \"IntraStatR\" = ?"), {id});
  ASSERT_TRUE(form->table.locate(QStringLiteral("IntraStatR"), id));
  form->table.edit();
  form->table.fieldByName(QStringLiteral("Kod"))->setAsString(QStringLiteral("7777"));
  EXPECT_THROW(form->table.post(), EQorException);
  EXPECT_EQ(scalar(QStringLiteral("select \"Kod\" from \"IntraStatR\" where \"IntraStatR\" = ?"), {id}).toString(),
            QStringLiteral("0401"));
  form->close();
}

TEST_F(IntraStatForms, HeaderDataDialogKeepsValuesAndDeleteClearsTheThirdPartysKind)
{
  headData(2, 7); // 7: a kind the list lacks
  {
    TISHeadData dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Данни за ИНТРАСТАТ"));
    EXPECT_EQ(dialog.cbKindIdentNo3->code().toInt(), 2);
    EXPECT_EQ(dialog.cbKindIdentNo3->currentText(), QStringLiteral("2 - ЛНЧ"));
    // Delete empties the combo's code to null rather than to some list entry, and after saving
    // that null is what makes the head data report no third party.
    key(dialog.cbKindIdentNo3, Qt::Key_Delete);
    EXPECT_TRUE(dialog.cbKindIdentNo3->code().isNull());
    dialog.edPplTel->setText(QStringLiteral("0888"));
    dialog.Save();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  }
  const IntraStatHeadData head = ReadIntraStatHeadData(db());
  EXPECT_FALSE(head.hasThirdParty());
  // The operator's kind 7 has no entry in the combo, yet saving the dialog must write it back
  // unchanged instead of dropping it.
  EXPECT_EQ(head.kindIdentNoOp.toInt(), 7);
  EXPECT_EQ(head.pplTel, QStringLiteral("0888"));
  EXPECT_EQ(head.nameOp, QStringLiteral("Стомана ООД"));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"ISHeadData\"")).toInt(), 1);
  // An empty table gets its row; a cancelled dialog writes nothing.
  exec(QStringLiteral("delete from \"ISHeadData\""));
  {
    TISHeadData dialog;
    dialog.edIdentNoOp->setText(QStringLiteral("123"));
    dialog.reject();
  }
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"ISHeadData\"")).toInt(), 0);
  {
    TISHeadData dialog;
    dialog.edIdentNoOp->setText(QStringLiteral("123"));
    dialog.Save();
  }
  EXPECT_EQ(ReadIntraStatHeadData(db()).identNoOp, QStringLiteral("123"));
}

TEST_F(IntraStatForms, CurrentDataOpensModallyAndKeepsItsLayout)
{
  const LayoutFolder layouts;
  arrival(QStringLiteral("0401"), 1);
  // Both kinds run through the same steps by way of their opening functions, arrivals first and
  // then dispatches.
  for (TDeclrKindData* (*show)() : {&ShowIntraStatRData, &ShowIntraStatSData}) {
    QPointer<TDeclrKindData> form = show();
    ASSERT_TRUE(form);
    // The name is copied because it is still used in messages after the form has been destroyed.
    const std::string name = form->objectName().toStdString();
    EXPECT_TRUE(form->isVisible()) << name;
    EXPECT_EQ(form->windowModality(), Qt::ApplicationModal) << name;
    EXPECT_EQ(QApplication::activeModalWidget(), form.data()) << name;
    const int kod = form->columnOf(QStringLiteral("Kod"));
    ASSERT_GE(kod, 0) << name;
    // The width is saved when the form closes. A new form object then has to read 211 back, which
    // proves that the value came from the stored layout.
    form->QorDBGrid1->setColumnWidth(kod, 211);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << name << ": the closed form frees itself";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << name;
    // The next opening restores what the last one saved.
    form = show();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->QorDBGrid1->columnWidth(form->columnOf(QStringLiteral("Kod"))), 211) << name;
    form->close();
    // The second form must be gone before the next kind opens, and before the layout folder is
    // reset at the end of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(IntraStatForms, AnIntrastatImportOpensTheCurrentDataOfItsKind)
{
  // Import kinds 6 and 7 lead to the arrivals window, 8 and 9 to the dispatches window.
  for (const auto& [importKind, formName] :
       QList<std::pair<int, const char*>>{{6, "IntraStatRData"}, {7, "IntraStatRData"}, {8, "IntraStatSData"}, {9, "IntraStatSData"}}) {
    ASSERT_TRUE(HasImportDataForm(importKind));
    OpenImportDataForm(importKind);
    QWidget* open = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Opening returns no pointer, so the window is looked up by object name. Hidden top-level
      // widgets are skipped, as they may carry the same name.
      if (w->isVisible() && w->objectName() == QLatin1String(formName)) {
        open = w;
      }
    }
    ASSERT_NE(open, nullptr) << importKind;
    EXPECT_EQ(QApplication::activeModalWidget(), open) << importKind;
    open->close();
    // The closed window is destroyed before the next kind is tried, so kind 7 cannot be satisfied
    // by the window that kind 6 opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

} // namespace IntraStatFormsTest
