#include "CompensDataForm.h"
#include "CompensExpForm.h"
#include "CompensHeadForm.h"
#include "DateFieldTabs.h"

#include "BenefitBindings.h"
#include "BenefitFiles.h"
#include "CompensFixture.h"
#include "DeclrFormFrame.h"
#include "FindFirstNextAdv.h"
#include "GridEditing.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "ModalDriver.h"
#include "QorDateTimePicker.h"
#include "UStatusBarSec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QWindow>

namespace CompensFormsTest {

class CompensForms : public CompensCompany {
protected:
  static QString stored(int id)
  {
    return scalar(QStringLiteral("select \"Pril15Info\" from \"Compens\" where \"Compens\" = ?"), {id}).toString();
  }
  // Questions are answered from the script while the guard lives.
  static auto scriptedQuestions()
  {
    QuietProcessing = false;
    return qScopeGuard([] { QuietProcessing = true; });
  }
  static QString visibleApps(TCompensData& form)
  {
    QString shown;
    for (QAction* a : {form.actApp9, form.actApp10, form.actApp11, form.actApp15}) {
      shown += a->isVisible() ? a->text().mid(11) + QLatin1Char(' ') : QString();
    }
    return shown.trimmed();
  }
};

// Stored layouts go to a folder of the test's own while it lives.
struct LayoutFolder {
  LayoutFolder() { Legacy::TStoreForm::SetProgramFolder(TestSupport::newTempFolder(QStringLiteral("store"))); }
  ~LayoutFolder() { Legacy::TStoreForm::SetProgramFolder(QString()); }
};

TEST_F(CompensForms, CurrentDataFormHasItsPartsAndItsPopupInOrder)
{
  addCompens(sickLeave());
  std::unique_ptr<TCompensData> form(new TCompensData);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Текущи данни по наредбата за обезщетения "));
  EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->QorDBGrid1);
  EXPECT_EQ(form->UStatusBarSec1->GetDataSource(), form->model->dataSource());
  EXPECT_NE(form->StoreForm1, nullptr);
  EXPECT_NE(form->DBNavigator1, nullptr);
  EXPECT_EQ(form->printBoxes.size(), 1);
  EXPECT_EQ(form->printBoxes[0]->text(), QStringLiteral("Придружително писмо"));
  QStringList captions;
  for (QAction* a : form->PopupMenu1->actions()) {
    captions << a->text();
  }
  EXPECT_EQ(captions, (QStringList{"Изпращане на данни", "Контрол на данни", "Справки", "Приложение 9",
                                   "Приложение 10", "Приложение 11", "Приложение 15", "Видими полета"}));
  QStringList checks;
  for (QAction* a : form->miCheck->actions()) {
    checks << a->text();
  }
  EXPECT_EQ(checks, (QStringList{"Текущ запис", "Всички записи", "Покажи списъка с грешки"}));
  // The grid shows the look-up texts in place of the codes.
  EXPECT_GE(form->columnOf(QStringLiteral("SendTypeL")), 0);
  EXPECT_EQ(form->columnOf(QStringLiteral("SendType")), -1);
  EXPECT_EQ(form->memCodesPrDoc.recordCount(), 21);
}

TEST_F(CompensForms, CurrentDataOpensModallyKeepsItsLayoutAndClosesWithTheMainWindow)
{
  const LayoutFolder layouts;
  addCompens(sickLeave());
  QPointer<TCompensData> form = ShowCompensData();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(QApplication::activeModalWidget(), form.data());
  const int egn = form->columnOf(QStringLiteral("PplEGN"));
  ASSERT_GE(egn, 0);
  form->QorDBGrid1->setColumnWidth(egn, 213);
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull()) << "the closed form frees itself";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The next opening restores the saved layout; the program's main window
  // closing closes the form (which saves its layout) first.
  QMainWindow main;
  main.show();
  form = ShowCompensData();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->QorDBGrid1->columnWidth(form->columnOf(QStringLiteral("PplEGN"))), 213);
  form->QorDBGrid1->setColumnWidth(egn, 97);
  EXPECT_TRUE(main.close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  form = ShowCompensData();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->QorDBGrid1->columnWidth(form->columnOf(QStringLiteral("PplEGN"))), 97);
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CompensForms, ApplicationItemsFollowSendTypeAndKind)
{
  const struct {
    int sendType;
    int kindDoc;
    const char* shown;
  } cases[] = {{3, 0, "9"}, {3, 2, "10 11"}, {1, 0, "15"}, {2, 0, "15"}, {2, 1, ""}};
  for (const auto& c : cases) {
    exec(QStringLiteral("delete from \"Compens\""));
    addCompens(sickLeave({{QStringLiteral("SendType"), c.sendType}, {QStringLiteral("KindDoc"), c.kindDoc}}));
    std::unique_ptr<TCompensData> form(new TCompensData);
    form->UpdateCompensActions();
    EXPECT_EQ(visibleApps(*form), QString::fromLatin1(c.shown)) << c.sendType << "/" << c.kindDoc;
  }
}

TEST_F(CompensForms, NewRowIsCurrentOfTypeTwoAndCheckingTheCurrentRowListsItsErrors)
{
  std::unique_ptr<TCompensData> form(new TCompensData);
  form->table.append();
  EXPECT_EQ(form->table.fieldByName(QStringLiteral("SendType"))->asInteger(), 2);
  EXPECT_EQ(form->table.fieldByName(QStringLiteral("ExportNo"))->asInteger(), 0);
  form->table.fieldByName(QStringLiteral("PplName1"))->setAsString(QStringLiteral("Ivan"));
  form->table.post();
  EXPECT_FALSE(form->CheckCurrentRow());
  bool named = false;
  for (const DeclrErrorItem& e : form->GroupBox1->errors()) {
    named = named || e.fieldName == QLatin1String("PplName1");
  }
  EXPECT_TRUE(named);
  EXPECT_FALSE(form->GroupBox1->isHidden());
}

TEST_F(CompensForms, AppendixFifteenStoresWhatBraskoReturnsAndKeepsTheRowOnCancel)
{
  const int empty = addCompens(sickLeave({{QStringLiteral("Pril15Info"), QVariant()}}));
  const int cancel = addCompens(sickLeave({{QStringLiteral("Pril15Info"), QStringLiteral("<CANCEL/>")}}));
  std::unique_ptr<TCompensData> form(new TCompensData);
  ASSERT_TRUE(form->table.locate(QStringLiteral("Compens"), empty));
  EXPECT_TRUE(form->EditPril15());
  // An empty row opens on a new document of the row's and the employer's data.
  const QString base = QStringLiteral("<Prilojenie15 Version=\"3\"><BL No=\"Б20231234567\" rbEGN=\"True\" "
                                      "rbLN4=\"False\" EGN=\"7501010010\"/><DanniOt EIK=\"123456786\"/>");
  EXPECT_TRUE(braskoCalls->last().startsWith(QStringLiteral("PrintPrilojenie15 ") + base)) << braskoCalls->last().toStdString();
  EXPECT_TRUE(braskoCalls->last().endsWith(QLatin1Char('|'))) << "the window starts from the base";
  EXPECT_TRUE(stored(empty).startsWith(QStringLiteral("<Edited>") + base));
  ASSERT_TRUE(form->table.locate(QStringLiteral("Compens"), cancel));
  EXPECT_FALSE(form->EditPril15());
  EXPECT_EQ(stored(cancel), QStringLiteral("<CANCEL/>"));
}

TEST_F(CompensForms, ADocumentOfAnotherKindIsReplacedOnlyAfterTheUserAgrees)
{
  const auto questions = scriptedQuestions();
  const struct {
    const char* stored;
    int asked; // 15: appendix 15, else the application
    bool question;
  } cases[] = {{"<Prilojenie15 Version=\"3\"/>", 9, true},
               {"<Pril10/>", 11, true},
               {"<Pril9/>", 15, true},
               {"<Pril10/>", 10, false},
               {"<Prilojenie15 Version=\"3\"/>", 15, false}};
  for (const auto& c : cases) {
    exec(QStringLiteral("delete from \"Compens\""));
    const int id = addCompens(sickLeave({{QStringLiteral("SendType"), c.asked == 15 ? 2 : 3},
                                         {QStringLiteral("Pril15Info"), QString::fromUtf8(c.stored)}}));
    for (int answer : {mrNo, mrYes}) {
      std::unique_ptr<TCompensData> form(new TCompensData);
      ScriptedAnswers::clear();
      ScriptedAnswers::push(answer);
      const bool done = c.asked == 15 ? form->EditPril15() : form->EditApplication(c.asked);
      const SCOPED_TRACE(std::string(c.stored) + " as " + std::to_string(c.asked) + " answer " + std::to_string(answer));
      EXPECT_EQ(ScriptedAnswers::answered().size(), c.question ? 1 : 0);
      if (c.question && answer == mrNo) {
        EXPECT_FALSE(done);
        EXPECT_EQ(stored(id), QString::fromUtf8(c.stored)) << "declined: the stored document stays";
      } else {
        EXPECT_TRUE(done);
        if (c.question) {
          EXPECT_TRUE(ScriptedAnswers::answered().value(0).contains(QStringLiteral("ще бъде заменено")));
        }
        exec(QStringLiteral("update \"Compens\" set \"Pril15Info\" = ?"), {QString::fromUtf8(c.stored)});
      }
    }
  }
}

TEST_F(CompensForms, AppendixFifteenWithoutItsProcedureSaysSoAndLeavesTheRow)
{
  const int id = addCompens(sickLeave());
  brasko.unload();
  SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/bare"));
  std::unique_ptr<TCompensData> form(new TCompensData);
  EXPECT_FALSE(form->EditPril15());
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Не е открита функцията \"PrintPrilojenie15\" в модулът \"Brasko.dll\"!")));
  EXPECT_EQ(stored(id), QStringLiteral("<P15/>"));
}

TEST_F(CompensForms, ApplicationOfTheCurrentDataIsStoredAndOfTheSentDataIsOnlyShown)
{
  const int current = addCompens(sickLeave({{QStringLiteral("SendType"), 3}, {QStringLiteral("KindDoc"), 2},
                                            {QStringLiteral("Pril15Info"), QStringLiteral("<Pril11 Old=\"1\"/>")}}));
  {
    std::unique_ptr<TCompensData> form(new TCompensData);
    EXPECT_TRUE(form->EditApplication(11));
    ASSERT_EQ(quillonCalls->size(), 1);
    EXPECT_TRUE(quillonCalls->first().startsWith(QStringLiteral("ShowApplication <HeadInfo  FlagDelegated=")));
    // The base is the stored application with the row's person written over it.
    EXPECT_TRUE(quillonCalls->first().endsWith(
        QStringLiteral("|<Pril11 Old=\"1\"><BaseData><InsuredInfo FirstName=\"Иван\" SurName=\"Петров\" "
                       "LastName=\"Иванов\" FlagEGN=\"0\" EGN=\"7501010010\"/></BaseData>"
                       "</Pril11>|AppNo=11|<Pril11 Old=\"1\"/>|icon")))
        << quillonCalls->first().toStdString();
    EXPECT_EQ(stored(current), QStringLiteral("<App edited=\"1\"/>"));
  }
  exec(QStringLiteral("update \"Compens\" set \"ExportNo\" = 1, \"Pril15Info\" = '<Sent/>'"));
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"IzplVuznMesec\", \"IzplVuznGodina\", \"Status\") "
                      "values (1, 5, 2023, 1)"));
  quillonCalls->clear();
  std::unique_ptr<TCompensExp> sent = MakeCompensExp();
  ASSERT_EQ(sent->TreeView1->topLevelItemCount(), 1);
  sent->TreeView1->setCurrentItem(sent->TreeView1->topLevelItem(0));
  sent->UpdateCompensActions();
  EXPECT_FALSE(sent->actApp9->isVisible());
  EXPECT_TRUE(sent->actApp10->isVisible());
  sent->ShowApplicationReadOnly(10);
  ASSERT_EQ(quillonCalls->size(), 1);
  EXPECT_TRUE(quillonCalls->first().endsWith(QStringLiteral("|<Sent/>|AppNo=10\r\nReadOnly=True|<Sent/>|icon")));
  EXPECT_EQ(stored(current), QStringLiteral("<Sent/>"));
}

TEST_F(CompensForms, SentDataFormHasItsPartsAndItsCoverLetterAsksTheDate)
{
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"IzplVuznMesec\", \"IzplVuznGodina\", \"Status\") "
                      "values (1, 5, 2023, 2)"));
  addCompens(sickLeave({{QStringLiteral("ExportNo"), 1}}));
  std::unique_ptr<TCompensExp> sent = MakeCompensExp();
  EXPECT_EQ(sent->windowTitle(), QStringLiteral("Информация за изпратени данни по наредбата за обезщетения "));
  EXPECT_NE(sent->DBNavigator1, nullptr);
  EXPECT_EQ(sent->FindFirstNextAdv1->DbGrid(), sent->QorDBGrid1);
  EXPECT_NE(sent->UStatusBarSec1, nullptr);
  EXPECT_NE(sent->StoreForm1, nullptr);
  sent->TreeView1->setCurrentItem(sent->TreeView1->topLevelItem(0));
  EXPECT_EQ(sent->qryExpInfo.recordCount(), 1);
  sent->UpdateActions();
  EXPECT_EQ(sent->actMark->text(), QStringLiteral("Маркиране на данните за изпрарени"));
  EXPECT_FALSE(sent->actReturn->isEnabled());
  sent->letterDate = [] { return QDate(2023, 6, 1); };
  sent->actLetter->trigger();
  ASSERT_EQ(meridelCalls->size(), 1);
  EXPECT_TRUE(meridelCalls->first().contains(QStringLiteral("|01.06.2023|")));
  EXPECT_TRUE(meridelCalls->first().endsWith(QStringLiteral(" # 2")));
}

TEST_F(CompensForms, HeaderDialogShowsTheEmployerAndGivesBackTheChanges)
{
  setEmployer({{QStringLiteral("Upravitel"), QStringLiteral("Фирма")}, {QStringLiteral("FlagDelegated"), 1}});
  CompensHeadData head = LoadCompensHeadFromEmployer(db());
  head.sendDate = QDate(2023, 5, 20);
  TCompensHead dialog;
  dialog.setData(head);
  EXPECT_EQ(dialog.edit(QStringLiteral("CompName"))->text(), QStringLiteral("Фирма"));
  EXPECT_EQ(dialog.DateTimePicker1->date(), QDate(2023, 5, 20));
  dialog.edit(QStringLiteral("EmpName"))->setText(QStringLiteral("Георги Петров"));
  EXPECT_FALSE(dialog.date(QStringLiteral("EmpLKD"))->Date().isValid()) << "an empty date field";
  dialog.date(QStringLiteral("EmpLKD"))->SetDate(QDate(2020, 2, 3));
  const CompensHeadData back = dialog.data();
  EXPECT_EQ(back.CompName, QStringLiteral("Фирма"));
  EXPECT_EQ(back.FlagDelegated, 1);
  EXPECT_EQ(back.EmpName, QStringLiteral("Георги Петров"));
  EXPECT_EQ(back.EmpLKD, QDate(2020, 2, 3));
  EXPECT_FALSE(back.PredstLKD.isValid());
  EXPECT_TRUE(scalar(QStringLiteral("select \"EmpName\" from \"Employer\"")).isNull()); // nothing written back
}

// A division code that is not a number is refused naming its group and
// field, as the employer's form refuses it: the header stays open, the
// field keeps the text and takes the focus with it selected, and no code of
// 0 goes out in its place.
TEST_F(CompensForms, AWrongDivisionCodeInTheHeaderIsRefusedNamingItsField)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TCompensHead dialog;
  dialog.setData(LoadCompensHeadFromEmployer(db()));
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.edit(QStringLiteral("TPDravoCode"))->setText(QStringLiteral("22a"));
  dialog.edit(QStringLiteral("CompName"))->setFocus();
  QuietProcessingMessage.clear();
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("\"22a\" не е валидно число за поле \"ТП на Dravo, Код\"."));
  EXPECT_EQ(dialog.edit(QStringLiteral("TPDravoCode"))->text(), QStringLiteral("22a"));
  EXPECT_EQ(QApplication::focusWidget(), dialog.edit(QStringLiteral("TPDravoCode")));
  EXPECT_EQ(dialog.edit(QStringLiteral("TPDravoCode"))->selectedText(), QStringLiteral("22a"));
  dialog.hide();
}

// What the division code lets through, read as the data set reads a typed
// whole number, beside what it refuses: an empty field and the 0 the header
// shows for an employer without a code go out as 0, the code as typed with
// its blanks or groups, the longest the field takes; a text that is no whole
// number keeps the dialog open with a refusal naming the field.
TEST_F(CompensForms, TheDivisionCodeOfTheHeaderIsTakenAsTypedOrRefused)
{
  struct Row {
    const char* typed;
    bool taken;
    int sent;
  };
  const Row rows[] = {{"", true, 0},           {"0", true, 0},         {" 22 ", true, 22},
                      {"2 200", true, 2200},   {"999999999", true, 999999999}, {"-5", true, -5},
                      {"22a", false, 0},        {"22.5", false, 0},     {"2,5", false, 0}};
  for (const Row& row : rows) {
    TCompensHead dialog;
    dialog.setData(LoadCompensHeadFromEmployer(db()));
    dialog.edit(QStringLiteral("TPDravoCode"))->setText(QString::fromUtf8(row.typed));
    QuietProcessingMessage.clear();
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, row.taken) << row.typed;
    if (row.taken) {
      EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << row.typed;
      EXPECT_EQ(dialog.data().TPDravoCode, row.sent) << row.typed;
    } else {
      EXPECT_EQ(QuietProcessingMessage, QStringLiteral("\"%1\" не е валидно число за поле \"ТП на Dravo, Код\".")
                                            .arg(QString::fromUtf8(row.typed)))
          << row.typed;
      EXPECT_EQ(dialog.edit(QStringLiteral("TPDravoCode"))->text(), QString::fromUtf8(row.typed));
    }
  }
}

// The identity-card dates of the header, empty: a date typed and Tab leaves
// the field with the date taken, a refused one names its field.
TEST_F(CompensForms, TabLeavesEachEmptyCardDateOfTheHeader)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TCompensHead dialog;
  dialog.setData(LoadCompensHeadFromEmployer(db()));
  DateFieldTabs::expectTabLeavesEachEmptyDateField(dialog);
  dialog.hide();
}

// Enter in a field of the header sends ("Изпращане"); Enter on "Отказ"
// tabbed to cancels.
TEST_F(CompensForms, EnterInTheHeaderSendsAndOnAButtonPressesIt)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TCompensHead dialog;
  dialog.setData(LoadCompensHeadFromEmployer(db()));
  ModalDriver::expectEnterRule(dialog, QStringLiteral("btnSend"),
                               {dialog.edit(QStringLiteral("CompName")), dialog.date(QStringLiteral("EmpLKD"))});
  dialog.hide();
}

TEST_F(CompensForms, SendShowsTheHeaderDialogAndItsCancelStopsBeforeAnyFile)
{
  addCompens(sickLeave());
  std::unique_ptr<TCompensData> form(new TCompensData);
  QString seen;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  ModalDriver::onNextModal([&seen](QWidget* w) {
    seen = w->windowTitle();
    if (auto* head = qobject_cast<TCompensHead*>(w)) {
      QTest::mouseClick(head->btnCancel, Qt::LeftButton);
    } else {
      w->close();
    }
  });
  EXPECT_EQ(form->Send().outcome, SendOutcome::Declined);
  EXPECT_EQ(seen, QStringLiteral("Заглавни данни"));
  EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(exportNos(), QList<int>{0});
}

TEST_F(CompensForms, ChosenCodesAreAppendedEachWithASemicolon)
{
  addCompens(sickLeave({{QStringLiteral("CodesPrDoc"), QStringLiteral("14;")}}));
  std::unique_ptr<TCompensData> form(new TCompensData);
  form->chooseCodes = [](QStringList& codes) {
    codes << QStringLiteral("18") << QStringLiteral("06");
    return true;
  };
  EXPECT_TRUE(form->ChooseAttachedCodes());
  form->table.post();
  EXPECT_EQ(scalar(QStringLiteral("select \"CodesPrDoc\" from \"Compens\"")).toString(), QStringLiteral("14;18;06;"));
  // The chooser itself: no row marked takes the current code.
  std::unique_ptr<TCompensData> again(new TCompensData);
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString caption;
  ModalDriver::onNextModal([&caption](QWidget* w) {
    caption = w->windowTitle();
    qobject_cast<QDialog*>(w)->accept();
  });
  EXPECT_TRUE(again->ChooseAttachedCodes());
  again->table.post();
  EXPECT_EQ(caption, QStringLiteral("Кодове на приложенията"));
  EXPECT_EQ(scalar(QStringLiteral("select \"CodesPrDoc\" from \"Compens\"")).toString(),
            QStringLiteral("14;18;06;01;"));
}

TEST_F(CompensForms, TheCodesColumnHasItsEllipsisButtonThatOpensTheChooser)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  addCompens(sickLeave({{QStringLiteral("CodesPrDoc"), QStringLiteral("14;")}}));
  std::unique_ptr<TCompensData> form(new TCompensData);
  form->show();
  Legacy::TQorDBGrid* grid = form->QorDBGrid1;
  const int codes = form->columnOf(QStringLiteral("CodesPrDoc"));
  ASSERT_GE(codes, 0);
  EXPECT_TRUE(grid->ColumnHasEllipsis(codes));
  EXPECT_FALSE(grid->ColumnHasEllipsis(form->columnOf(QStringLiteral("PplEGN"))));
  int asked = 0;
  form->chooseCodes = [&asked](QStringList& chosen) {
    ++asked;
    chosen << QStringLiteral("18");
    return true;
  };
  // Another column's key does nothing; the button of the codes column chooses.
  grid->setCurrentIndex(form->model->index(0, form->columnOf(QStringLiteral("PplEGN"))));
  EXPECT_FALSE(grid->ClickEditButton());
  grid->setCurrentIndex(form->model->index(0, codes));
  EXPECT_TRUE(grid->ClickEditButton());
  EXPECT_EQ(asked, 1);
  // Ctrl+Enter on the column does the same.
  QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(asked, 2);
  form->table.post();
  EXPECT_EQ(scalar(QStringLiteral("select \"CodesPrDoc\" from \"Compens\"")).toString(), QStringLiteral("14;18;18;"));
  // The drawn button in the cell editor clicks it too.
  grid->edit(form->model->index(0, codes));
  QToolButton* button = grid->viewport()->findChild<QToolButton*>();
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(asked, 3);
}

// Opens the cell's editor, focused; its line edit.
QLineEdit* openCell(TCompensData& form, int row, const QString& field)
{
  return qobject_cast<QLineEdit*>(
      TestSupport::openCellEditor(*form.QorDBGrid1, form.model->index(row, form.columnOf(field))));
}

// "Нов" gives a new row the form's values (current, send type 2); left alone
// it is no edit: the window's close drops it, and so does Esc, so nothing goes
// into the next check and send. A name typed into it and left in its open
// cell is stored with the form's values.
TEST_F(CompensForms, ANewRowNobodyTypedIntoIsNotStoredAndATypedOneIs)
{
  const struct {
    const char* typed; // PplName1 left in its open cell; nullptr: nothing typed
    bool titleBar;     // closed by the title bar, else by the program
    bool esc;          // Esc on the grid before the close
  } cases[] = {{nullptr, true, false}, {nullptr, false, false}, {nullptr, false, true}, {"Ivan", false, false},
               {"Petar", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("typed \"%1\"%2%3")
                     .arg(QLatin1String(c.typed ? c.typed : ""), QLatin1String(c.titleBar ? ", title bar" : ""),
                          QLatin1String(c.esc ? ", Esc" : ""))
                     .toStdString());
    [&] {
      exec(QStringLiteral("delete from \"Compens\""));
      addCompens(sickLeave());
      QPointer<TCompensData> form = TestSupport::shownWindow<TCompensData>();
      const auto gone = qScopeGuard([&form] { delete form.data(); }); // also after a failed step
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      form->DBNavigator1->button(TDeclrNavigator::Insert)->click(); // "Нов"
      ASSERT_EQ(form->table.state(), DataSetState::Insert);
      EXPECT_EQ(form->model->rowCount(), 2);
      if (c.typed) {
        QLineEdit* line = openCell(*form, form->table.recNo() - 1, QStringLiteral("PplName1"));
        ASSERT_NE(line, nullptr) << "the cell's editor is open";
        QTest::keyClicks(line, QLatin1String(c.typed));
      }
      if (c.esc) {
        QTest::keyClick(form->QorDBGrid1, Qt::Key_Escape);
        EXPECT_EQ(form->table.state(), DataSetState::Browse) << "Esc ends the new row";
        EXPECT_EQ(form->model->rowCount(), 1);
        EXPECT_TRUE(form->isVisible());
      }
      if (c.titleBar)
        form->windowHandle()->close();
      else
        form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(form.isNull()) << "the window closed";
      EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Compens\"")).toInt(), c.typed ? 2 : 1);
      if (c.typed) {
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Compens\" where \"PplName1\" = ? and \"SendType\" = 2 "
                                        "and \"ExportNo\" = 0"),
                         {QLatin1String(c.typed)})
                      .toInt(),
                  1);
      }
    }();
  }
}

// A name typed into a cell and left open, then a column title dragged: the
// name is stored before the columns move; a day the field refuses gives its
// message, the columns stay and the cell keeps the text.
TEST_F(CompensForms, ATitleDragStoresTheOpenCellFirst)
{
  const struct {
    const char* field;
    const char* typed;
    bool mouse; // dragged with the mouse, else moved by the header itself
    bool refused;
  } cases[] = {
      {"PplName1", "Petar", false, false}, {"PplName1", "Petar", true, false}, {"BeginBLDay", "1x", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    [&] {
      exec(QStringLiteral("delete from \"Compens\""));
      const int id = addCompens(sickLeave());
      QPointer<TCompensData> form = TestSupport::shownWindow<TCompensData>();
      const auto gone = qScopeGuard([&form] { delete form.data(); }); // also after a failed step
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      const QString field = QLatin1String(c.field);
      const QVariant before = scalar(QStringLiteral("select \"%1\" from \"Compens\"").arg(field));
      QLineEdit* line = openCell(*form, 0, field);
      ASSERT_NE(line, nullptr) << "the cell's editor is open";
      line->selectAll();
      QTest::keyClicks(line, QLatin1String(c.typed));
      QuietProcessingMessage.clear();
      QHeaderView* header = form->QorDBGrid1->horizontalHeader();
      // The edited column goes two places left (right near the start): both titles are in view.
      const int from = form->columnOf(field);
      const int to = from >= 2 ? from - 2 : from + 2;
      if (c.mouse)
        TestSupport::dragTitle(*header, from, to);
      else
        header->moveSection(from, to); // how the header ends a drag
      if (c.refused) {
        EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the refusal is told";
        EXPECT_EQ(form->model->fieldAt(from)->fieldName(), field) << "the columns stay";
        QLineEdit* kept = qobject_cast<QLineEdit*>(
            form->QorDBGrid1->indexWidget(form->model->index(0, form->columnOf(field))));
        ASSERT_NE(kept, nullptr) << "the editor stays open";
        EXPECT_EQ(kept->text(), QLatin1String(c.typed));
        EXPECT_EQ(scalar(QStringLiteral("select \"%1\" from \"Compens\"").arg(field)), before);
        QTest::keyClick(kept, Qt::Key_Escape);
      } else {
        EXPECT_EQ(form->model->fieldAt(to)->fieldName(), field) << "the column moved";
        EXPECT_EQ(scalar(QStringLiteral("select \"%1\" from \"Compens\" where \"Compens\" = ?").arg(field), {id})
                      .toString(),
                  QLatin1String(c.typed));
      }
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }();
  }
}

// A name typed into "Фамилия" of a row, Tab, a text for the next column,
// Enter, as a user types along a row: every current row shares the field the
// window sorts by, so the saved row stays where it is; the name is stored,
// the second text goes into the next column of the same row, and the cursor
// stays on that row. The first row, a middle one and the last one.
TEST_F(CompensForms, TypingAlongARowKeepsTheRowAndItsValues)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (const int row : {0, 1, 2}) {
    SCOPED_TRACE(row);
    [&] {
      exec(QStringLiteral("delete from \"Compens\""));
      const QList<int> ids{addCompens(sickLeave({{QStringLiteral("PplName3"), QStringLiteral("Алексиев")}})),
                           addCompens(sickLeave({{QStringLiteral("PplName3"), QStringLiteral("Борисов")}})),
                           addCompens(sickLeave({{QStringLiteral("PplName3"), QStringLiteral("Василев")}}))};
      QPointer<TCompensData> form = TestSupport::shownWindow<TCompensData>();
      const auto gone = qScopeGuard([&form] { delete form.data(); }); // also after a failed step
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      Legacy::TQorDBGrid* grid = form->QorDBGrid1;
      const int surname = form->columnOf(QStringLiteral("PplName3"));
      ASSERT_GE(surname, 0);
      const Field* next = form->model->fieldAt(surname + 1);
      ASSERT_NE(next, nullptr);
      ASSERT_EQ(next->fieldName(), QStringLiteral("MarkerDopPr")); // one letter
      const int id = form->table.valueAt(row, form->table.fieldByName(QStringLiteral("Compens"))).toInt();
      const auto marker = [](int key) {
        return scalar(QStringLiteral("select \"MarkerDopPr\" from \"Compens\" where \"Compens\" = ?"), {key});
      };
      QVariantList markers;
      for (int other : ids)
        markers << marker(other);
      QStringList order;
      for (int r = 0; r < form->model->rowCount(); ++r)
        order << form->model->data(form->model->index(r, surname)).toString();
      TestSupport::typeAlongRow(*grid, form->model->index(row, surname), QStringLiteral("Петров"),
                                QStringLiteral("Д"));
      EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
      EXPECT_EQ(grid->currentIndex(), form->model->index(row, surname + 1)) << "the cursor stays on the typed row";
      EXPECT_EQ(form->table.fieldByName(QStringLiteral("Compens"))->asInteger(), id);
      order[row] = QStringLiteral("Петров");
      QStringList shown;
      for (int r = 0; r < form->model->rowCount(); ++r)
        shown << form->model->data(form->model->index(r, surname)).toString();
      EXPECT_EQ(shown, order) << "the rows keep their places";
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(scalar(QStringLiteral("select \"PplName3\" from \"Compens\" where \"Compens\" = ?"), {id}).toString(),
                QStringLiteral("Петров"));
      EXPECT_EQ(marker(id).toString(), QStringLiteral("Д"));
      for (qsizetype i = 0; i < ids.size(); ++i)
        if (ids[i] != id) {
          EXPECT_EQ(marker(ids[i]), markers[i]) << "another row keeps its values";
        }
      EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Compens\" where \"PplName3\" = ?"), {QStringLiteral("Петров")})
                    .toInt(),
                1);
    }();
  }
}

// The built appendix 15 and applications libraries, opened from the benefit forms.
class CompensFormsWithLibraries : public CompensForms {
protected:
  void SetUp() override
  {
    CompensForms::SetUp();
    brasko.unload();
    quillon.unload();
    SetLibraryFolder(QCoreApplication::applicationDirPath());
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
};

TEST_F(CompensFormsWithLibraries, AppendixFifteenOpensItsWindowWithTheWorkDayGrid)
{
  const int id = addCompens(sickLeave({{QStringLiteral("Pril15Info"), QVariant()}}));
  std::unique_ptr<TCompensData> form(new TCompensData);
  QString windowClass;
  bool grid = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    windowClass = QString::fromLatin1(w->metaObject()->className());
    grid = w->findChild<QTableView*>(QStringLiteral("QorDBGrid1")) != nullptr;
    QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
  });
  form->actApp15->trigger();
  EXPECT_EQ(windowClass, QStringLiteral("TPrilojenie15"));
  EXPECT_TRUE(grid);
  EXPECT_TRUE(stored(id).startsWith(QStringLiteral("<Prilojenie15 Version=\"3\">"))) << stored(id).toStdString();
}

// A right-click on a row, "Приложение 15", "Запис": the appendix is stored in
// that row, which stays where it is with the cursor on it, so a right-click
// at the same place opens the same person's appendix again. The first row, a
// middle one and the last one.
TEST_F(CompensFormsWithLibraries, AfterTheAppendixIsSavedTheRowStaysUnderTheClick)
{
  const QStringList egns{QStringLiteral("8002020021"), QStringLiteral("6503030034"), QStringLiteral("7004040046")};
  for (const int row : {0, 1, 2}) {
    SCOPED_TRACE(row);
    [&] {
      exec(QStringLiteral("delete from \"Compens\""));
      QList<int> ids;
      for (const QString& egn : egns)
        ids << addCompens(sickLeave({{QStringLiteral("PplEGN"), egn}, {QStringLiteral("Pril15Info"), QVariant()}}));
      QPointer<TCompensData> form = TestSupport::shownWindow<TCompensData>();
      const auto gone = qScopeGuard([&form] { delete form.data(); }); // also after a failed step
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      Legacy::TQorDBGrid* grid = form->QorDBGrid1;
      const int egnColumn = form->columnOf(QStringLiteral("PplEGN"));
      ASSERT_GE(egnColumn, 0);
      const QString person = form->model->data(form->model->index(row, egnColumn)).toString();
      const int id = form->table.valueAt(row, form->table.fieldByName(QStringLiteral("Compens"))).toInt();
      const QPoint place = grid->visualRect(form->model->index(row, egnColumn)).center();
      QStringList opened;
      for (int time = 0; time < 2; ++time) {
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, place);
        ModalDriver::onNextModal([&opened](QWidget* w) {
          opened << w->findChild<QLineEdit*>(QStringLiteral("editEGN"))->text();
          QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("btnSave")), Qt::LeftButton); // "Запис"
        });
        form->actApp15->trigger(); // the popup's "Приложение 15"
        EXPECT_EQ(grid->currentIndex().row(), row) << "the saved row stays under the click";
        EXPECT_EQ(form->table.fieldByName(QStringLiteral("Compens"))->asInteger(), id);
        EXPECT_EQ(form->model->data(form->model->index(row, egnColumn)).toString(), person);
      }
      EXPECT_EQ(opened, (QStringList{person, person})) << "both times the clicked person's appendix";
      for (qsizetype i = 0; i < ids.size(); ++i) {
        if (ids[i] == id)
          EXPECT_TRUE(stored(id).contains(QStringLiteral("EGN=\"%1\"").arg(person))) << stored(id).toStdString();
        else
          EXPECT_TRUE(stored(ids[i]).isEmpty()) << "another person's row keeps no appendix";
      }
    }();
  }
}

// The applications of a send go to the library's list window through the
// program's binding: one row per application of the packet.
TEST_F(CompensFormsWithLibraries, TheApplicationsPacketOpensTheListWindow)
{
  const QString separator = QString::fromLatin1(kApplicationsSeparator);
  const QString packet = QStringLiteral("<HeadInfo/>") + separator +
                         QStringLiteral("8001011234 Иван Петров Иванов 1234567\r\n<Pril10><BaseData/></Pril10>") +
                         separator +
                         QStringLiteral("7501011234 Мария Петрова Иванова 7654321\r\n<Pril9><BaseData/></Pril9>") +
                         separator;
  QString window;
  int rows = -1;
  ModalDriver::onNextModal([&](QWidget* w) {
    // A copy: the library's literal texts go when it is freed after the call.
    const QString name = w->objectName();
    window = QString(name.constData(), name.size());
    if (auto* grid = w->findChild<QTableView*>(QStringLiteral("QorDBGrid1")))
      rows = grid->model()->rowCount();
    qobject_cast<QDialog*>(w)->reject();
  });
  EXPECT_TRUE(CallSendApplicationsLegacy(CompensApplicationsParams(TestSupport::newTempFolder(QStringLiteral("apps"))),
                                         packet));
  EXPECT_EQ(window, QStringLiteral("TAppList"));
  EXPECT_EQ(rows, 2);
}

TEST_F(CompensFormsWithLibraries, BothWindowsOpenOnTheRowsPersonAndTheEmployersEik)
{
  const auto questions = scriptedQuestions();
  // Appendix 15 of a new row: the row's identifier and certificate and the
  // employer's EIK, also after a synchronisation.
  const int id = addCompens(sickLeave({{QStringLiteral("Pril15Info"), QVariant()}}));
  std::unique_ptr<TCompensData> form(new TCompensData);
  QStringList shown;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto text = [w](const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name))->text(); };
    ScriptedAnswers::push(mrYes);
    QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("btnSynch")), Qt::LeftButton);
    shown << text("editEGN") << text("editEIK") << text("editNo");
    QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
  });
  form->actApp15->trigger();
  EXPECT_EQ(shown, (QStringList{"7501010010", "123456786", "Б20231234567"}));
  EXPECT_TRUE(stored(id).contains(QStringLiteral("EGN=\"7501010010\""))) << stored(id).toStdString();

  // The same row made an application of send type 3: application 9 asks
  // before it replaces the appendix and opens on the row's person, without
  // the wrong-format warning.
  exec(QStringLiteral("update \"Compens\" set \"SendType\" = 3"));
  form.reset(new TCompensData);
  QuietProcessingMessage.clear();
  shown.clear();
  ModalDriver::onNextModal([&](QWidget* w) {
    auto text = [w](const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name))->text(); };
    shown << text("BaseData/InsuredInfo@EGN") << text("BaseData/InsuredInfo@LastName") << text("BaseData/BL@Number");
    QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
  });
  ScriptedAnswers::push(mrYes);
  form->actApp9->trigger();
  EXPECT_EQ(shown, (QStringList{"7501010010", "Иванов", "Б20231234567"}))
      << QuietProcessingMessage.toStdString() << ScriptedAnswers::answered().join('|').toStdString();
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("неподходящ")));
  EXPECT_TRUE(stored(id).startsWith(QStringLiteral("<Pril9>"))) << stored(id).toStdString();
}

TEST_F(CompensFormsWithLibraries, SendOfApplicationsOpensTheListWindowAndCoverListTwelveFromIt)
{
  addCompens(sickLeave({{QStringLiteral("SendType"), 3}, {QStringLiteral("KindDoc"), 2},
                        {QStringLiteral("NoBL"), QVariant()}, {QStringLiteral("Pril15Info"), QStringLiteral("<Pril10/>")}}));
  std::unique_ptr<TCompensData> form(new TCompensData);
  form->headerDialog = [](CompensHeadData&) { return true; };
  QString list;
  QString cover;
  ModalDriver::onNextModal([&](QWidget* w) {
    list = QString::fromLatin1(w->metaObject()->className());
    ModalDriver::onNextModal(
        [&](QWidget* app12) {
          cover = QString::fromLatin1(app12->metaObject()->className());
          app12->close();
        },
        w);
    if (auto* button = w->findChild<QAction*>(QStringLiteral("btnPrintApp12"))) {
      button->trigger();
    }
    w->close();
  });
  const DeclrSendResult r = form->Send();
  EXPECT_EQ(list, QStringLiteral("TAppList"));
  EXPECT_EQ(cover, QStringLiteral("TApp12"));
  EXPECT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_EQ(exportNos(), QList<int>{1});
}

} // namespace CompensFormsTest
