/*
 * Drives the windows for current data, sent data and control rows without a user, and checks what
 * they show as well as what reaches the tables and files. Rows are mostly inserted by SQL before a
 * form is made, and results are read back by SQL or from the file, past the form's own state.
 * Modal windows and questions get their handler or answer queued before the action that opens
 * them, and the chooseFile hook replaces the file dialog. Messages end up in the shared
 * QuietProcessingMessage, which has to be cleared before a command where an older text could
 * satisfy or spoil the check.
 */
#include "ControlRowsFile.h"
#include "ControlRowsForm.h"
#include "Declr1DataForm.h"
#include "Declr1ExpForm.h"

#include "Declr1Fixture.h"
#include "FindFirstNextAdv.h"
#include "GlobalUFiles.h"
#include "LegacyQorDBGrid.h"
#include "ModalDriver.h"
#include "ReferenceWindows.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

class Declr1Forms : public Declr1Company {
protected:
  // Inserts a row for March 2004 and returns its key, by which the tests later select the stored
  // row. Changes replace the defaults of the same name.
  static int row(const QVariantMap& changes = {})
  {
    QVariantMap v = {{QStringLiteral("My"), QStringLiteral("03")},
                     {QStringLiteral("Gody"), 2004},
                     {QStringLiteral("EGN"), QStringLiteral("7501010010")},
                     {QStringLiteral("F__EGNxLNCH"), QStringLiteral("0")},
                     {QStringLiteral("Familija__po__pasport"), QStringLiteral("Иванова")}};
    v.insert(changes);
    return addDravo(v);
  }
  static QStringList captions(const QMenu* menu)
  {
    QStringList texts;
    for (const QAction* a : menu->actions()) {
      texts << a->text();
    }
    return texts;
  }
};

TEST_F(Declr1Forms, CurrentDataCarriesItsComponentsAndOneWindow)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  row();
  // A row that is already exported, with its status and export number set; the window of current
  // data must leave it out.
  row({{QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 1}});
  TDeclrKindData* form = ShowEmpData();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Текущи данни по Декларация 1- до 2014"));
  EXPECT_EQ(form->model->rowCount(), 1) << "only the current row";
  EXPECT_EQ(form->FindFirstNextAdv1->DbGrid(), form->QorDBGrid1);
  EXPECT_EQ(form->UStatusBarSec1->PanelText(0), QStringLiteral("Брой записи: 1"));
  EXPECT_NE(form->StoreForm1, nullptr);
  EXPECT_EQ(form->printBoxes.value(0)->text(), QStringLiteral("Печат на протокол"));
  EXPECT_EQ(captions(form->PopupMenu1), (QStringList{QStringLiteral("Изпращане на данни"),
                                                     QStringLiteral("Контрол на данни"), QStringLiteral("Нов"),
                                                     QStringLiteral("Редакция"), QStringLiteral("Изтриване"),
                                                     QStringLiteral("Справки"), QStringLiteral("Видими полета")}));
  // Only the first two entries are compared, so the test doesn't fix what follows them in the
  // submenu.
  EXPECT_EQ(captions(form->menuCheck).mid(0, 2),
            (QStringList{QStringLiteral("Текущ запис"), QStringLiteral("Всички записи")}));
  EXPECT_EQ(form->table.fieldByName(QStringLiteral("F__EGNxLNCHL"))->asString(), QStringLiteral("ЕГН"));
  EXPECT_EQ(ShowEmpData(), form) << "the open window comes to the front";
  form->close();
  // No event loop runs between the tests, so a deletion that closing the window has posted is
  // delivered here by hand, before the next test starts.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Declr1Forms, CheckOfTheCurrentRowListsItsFindingsByKey)
{
  // The initials are chosen to give a finding in IP. Other findings may appear beside it; the loop
  // only requires that each carries the key of this row.
  const int id = row({{QStringLiteral("IP"), QStringLiteral("аб")}});
  std::unique_ptr<TDeclrKindData> form(MakeDeclr1Data());
  form->CheckCurrentRow();
  ASSERT_FALSE(form->GroupBox1->errors().isEmpty());
  bool initials = false;
  for (const DeclrErrorItem& e : form->GroupBox1->errors()) {
    EXPECT_EQ(e.id, id);
    initials |= e.fieldName == QStringLiteral("IP");
  }
  EXPECT_TRUE(initials);
  // With findings in the only row, the check of all rows has to report failure.
  EXPECT_FALSE(form->CheckAllRows(false));
}

TEST_F(Declr1Forms, TownEllipsisFillsPostCodeAndRegionOnYes)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  exec(QStringLiteral("insert into \"Obl\" (\"Obl\", \"Name\", \"Kod\") values (2, 'Ловеч', 11)"));
  exec(QStringLiteral("insert into \"NMes\" (\"NMes\", \"Obl\", \"Name\", \"PKod\", \"TKod\") values "
                      "(1, 2, 'Луковит', '5770', '0697')"));
  const int id = row();
  std::unique_ptr<TDeclrKindData> form(MakeDeclr1Data());
  form->show();
  // Both answers work on the same row, and No must come first: after Yes the post code and region
  // would already be filled, and the empty fields expected for No could not be seen.
  for (const int answer : {mrNo, mrYes}) {
    form->QorDBGrid1->setCurrentIndex(form->model->index(0, form->columnOf(QStringLiteral("Naseleno__mjasto"))));
    // ClickEditButton doesn't return until the chooser is closed, so the handler and the answer to
    // the question that follows must both be waiting before the click. A failed ASSERT_NE leaves
    // only the handler, not the test.
    ModalDriver::onNextModal([](QWidget* w) {
      auto* towns = qobject_cast<TTownForm*>(w);
      ASSERT_NE(towns, nullptr);
      towns->ChooseButton->click();
    });
    ScriptedAnswers::push(answer);
    EXPECT_TRUE(form->QorDBGrid1->ClickEditButton());
    EXPECT_EQ(form->table.state(), DataSetState::Browse) << "posted";
    // In SQL, joining text with null gives null, so coalesce turns the unfilled columns into empty
    // text and the No case reads as "Луковит||".
    const QString stored = scalar(QStringLiteral("select \"Naseleno__mjasto\" || '|' || coalesce(\"PKod\", '') || '|' "
                                                 "|| coalesce(\"Oblast\", '') from \"DravoBasic\" where "
                                                 "\"DravoBasic\" = ?"),
                                  {id})
                               .toString();
    EXPECT_EQ(stored, answer == mrYes ? QStringLiteral("Луковит|5770|Ловеч") : QStringLiteral("Луковит||"));
  }
}

TEST_F(Declr1Forms, DeleteOnHealthContinuationClearsIt)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const int id = row({{QStringLiteral("ZProdqlzhavane"), QStringLiteral("1")}});
  std::unique_ptr<TDeclrKindData> form(MakeDeclr1Data());
  form->show();
  // The key is pressed in the shown column ZProdqlzhavaneL, but the value to be cleared is stored
  // in ZProdqlzhavane. It must become null, not an empty text.
  form->QorDBGrid1->setCurrentIndex(form->model->index(0, form->columnOf(QStringLiteral("ZProdqlzhavaneL"))));
  QTest::keyClick(form->QorDBGrid1, Qt::Key_Delete);
  EXPECT_TRUE(scalar(QStringLiteral("select \"ZProdqlzhavane\" from \"DravoBasic\" where \"DravoBasic\" = ?"), {id})
                  .isNull());
}

TEST_F(Declr1Forms, EditorHasItsTabsAndKeepsACodeItsListLacks)
{
  const int id = row({{QStringLiteral("F__EGNxLNCH"), QStringLiteral("1")}});
  std::unique_ptr<TDeclrKindData> form(MakeDeclr1Data());
  QStringList tabs;
  // Takes the place of running the dialog: EditRow hands over the prepared editor and goes by the
  // returned code. The hook changes only the family name, so the stored identifier kind 1 must
  // survive the save untouched.
  form->runEditor = [&tabs](TDeclrRecordEdit& editor) {
    for (int i = 0; editor.tabs() && i < editor.tabs()->count(); ++i) {
      tabs << editor.tabs()->tabText(i);
    }
    EXPECT_EQ(editor.tabs()->currentIndex(), 0);
    EXPECT_NE(editor.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), nullptr);
    editor.edit(QStringLiteral("Familija__po__pasport"))->setText(QStringLiteral("Петрова"));
    editor.accept();
    return int(QDialog::Accepted);
  };
  form->EditRow();
  EXPECT_EQ(tabs, (QStringList{QStringLiteral("Лични дани"), QStringLiteral("Осигуровки"), QStringLiteral("Доходи"),
                               QStringLiteral("Здравни"), QStringLiteral("Други лица"), QStringLiteral("Нови")}));
  EXPECT_EQ(scalar(QStringLiteral("select \"Familija__po__pasport\" || '|' || \"F__EGNxLNCH\" from \"DravoBasic\" "
                                  "where \"DravoBasic\" = ?"),
                   {id})
                .toString(),
            QStringLiteral("Петрова|1"));
}

TEST_F(Declr1Forms, SentDataFormListsTheBatch)
{
  row({{QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 1}, {QStringLiteral("DateIzp"), QDate(2005, 1, 3)}});
  std::unique_ptr<TDeclrKindExp> form = MakeDeclr1Exp();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Информация за изпратени данни по Декларация 1- до 2014"));
  ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
  // The batch is made the current item first, as the grid is expected to list the rows of the
  // chosen batch.
  form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
  EXPECT_EQ(form->model->rowCount(), 1);
  EXPECT_NE(form->FindFirstNextAdv1, nullptr);
  EXPECT_NE(form->UStatusBarSec1, nullptr);
}

TEST_F(Declr1Forms, ControlRowsGoToAFileAndComeBack)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // The rows differ on purpose: the second has no Mod, to show how null travels through the file,
  // and the third is never marked, so it must be absent from it.
  exec(QStringLiteral("insert into \"IDKontrl\" (\"Year\", \"EGN\", \"VOsiguren\", \"Q__DOO__R\", \"Mod\") values "
                      "(2005, '59', '01', 18.5, 2000), (2006, '60', '03', 12.375, null), (2007, '59', '02', 1, 1)"));
  const QString path = exportFile(QStringLiteral("controls.txt"));
  {
    TControlsData form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Контролни редове"));
    EXPECT_EQ(form.FindFirstNextAdv1->DbGrid(), form.QorDBGrid1);
    EXPECT_EQ(captions(form.PopupMenu1),
              (QStringList{QStringLiteral("Експорт във файл"), QStringLiteral("Импорт от файл")}));
    // Record numbers count from 1 and grid rows from 0, so the clicks on rows 0 and 1 below mark
    // records 1 and 2. Once marks exist, the current record 3 is no longer exported.
    form.tblKontrl.setRecNo(3);
    EXPECT_EQ(form.exportedRows(), QList<int>{3}) << "no mark: the current row";
    // Control adds the row to the marks; a plain click on the second row would not keep the first
    // one marked. The form has to be shown before, since the click position comes from the laid
    // out grid.
    QTest::mouseClick(form.QorDBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      form.QorDBGrid1->visualRect(form.model->index(0, 1)).center());
    QTest::mouseClick(form.QorDBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      form.QorDBGrid1->visualRect(form.model->index(1, 1)).center());
    EXPECT_EQ(form.exportedRows(), (QList<int>{1, 2}));
    form.chooseFile = [&path](bool) { return path; };
    form.ExportToFile();
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
  }
  // A semicolon ends every value, the last one included, and a null leaves its place empty. The
  // rate 18.5 stands eighth, after the year, the two codes and four empty values.
  EXPECT_EQ(readFile(path), QByteArray("2005;59;01;;;;;18.5;;;;;;;;;;;;;2000;\r\n"
                                       "2006;60;03;;;;;12.375;;;;;;;;;;;;;;\r\n"));
  // The table is emptied so that the rows read at the end can only come from the file.
  exec(QStringLiteral("delete from \"IDKontrl\""));
  {
    TControlsData form;
    form.chooseFile = [&path](bool) { return path; };
    form.ImportFromFile();
    EXPECT_EQ(form.tblKontrl.recordCount(), 2);
  }
  QSqlQuery q = ExecSql(db(), QStringLiteral("select \"Year\", \"EGN\", \"VOsiguren\", \"Q__DOO__R\", \"Mod\", "
                                             "\"Q__SC__R\" from \"IDKontrl\" order by \"Year\""));
  // Nulls are spelled out, because toString() gives an empty text for null too and would hide an
  // empty field stored as text.
  QStringList rows;
  while (q.next()) {
    rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).isNull() ? QStringLiteral("null") : q.value(4).toString(),
                     q.value(5).isNull() ? QStringLiteral("null") : q.value(5).toString());
  }
  EXPECT_EQ(rows, (QStringList{QStringLiteral("2005|59|01|18.5|2000|null"),
                               QStringLiteral("2006|60|03|12.375|null|null")}));
}

// Enter in a cell ends the edit and keeps the window open: no button of the
// window takes it.
TEST_F(Declr1Forms, EnterInAControlRowsCellLeavesTheWindowOpen)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  exec(QStringLiteral("insert into \"IDKontrl\" (\"Year\", \"EGN\", \"VOsiguren\") values (2005, '59', '01')"));
  TControlsData form;
  form.show();
  // QApplication::focusWidget() gives a widget only while a window of the application is active,
  // so the form must be active and exposed before the cell editor is looked up.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QModelIndex cell = form.model->index(0, 1);
  form.QorDBGrid1->setFocus();
  form.QorDBGrid1->setCurrentIndex(cell);
  form.QorDBGrid1->edit(cell);
  QApplication::processEvents();
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor, form.QorDBGrid1) << "the cell editor is open";
  // With the old text selected, typing replaces it. Otherwise 60 could be added to the 59 already
  // there and make a text too long for the column.
  if (auto* line = qobject_cast<QLineEdit*>(editor))
    line->selectAll();
  QTest::keyClicks(editor, QStringLiteral("60"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  // The result of a rejected dialog is 0 as well, so visibility is what proves that Enter didn't
  // close the window; the result only rules out acceptance.
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.result(), 0);
  // The second Enter goes to the grid with no editor open, where the key could otherwise pass on
  // to a default button of the dialog.
  QTest::keyClick(form.QorDBGrid1, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.result(), 0);
  // The value is read by SQL below, so an edit still pending in the data set must be ended first.
  form.tblKontrl.checkBrowseMode();
  EXPECT_EQ(scalar(QStringLiteral("select \"EGN\" from \"IDKontrl\"")).toString(), QStringLiteral("60"))
      << "the typed value is kept";
}

TEST_F(Declr1Forms, ControlRowsRefuseALinkPlantedAtTheFileName)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  exec(QStringLiteral("insert into \"IDKontrl\" (\"Year\", \"EGN\", \"VOsiguren\") values (2005, '59', '01')"));
  const QString path = exportFile(QStringLiteral("controls.txt"));
  const QString victim = exportFile(QStringLiteral("victim.txt"));
  {
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  // One link points to an existing file and the other to nothing. QFile::exists() says false for
  // the second, so a test for existence alone would take the name as free.
  for (const QString& target : {victim, exportFile(QStringLiteral("missing.txt"))}) {
    // QFile::link() fails when the name is taken, so the link of the previous round goes first.
    // Removing it doesn't touch its target.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path));
    TControlsData form;
    form.tblKontrl.setRecNo(1);
    EXPECT_FALSE(WriteControlRowsFile(form.tblKontrl, {1}, path));
    // The form names the link instead of asking whether to overwrite it.
    QuietProcessingMessage.clear();
    form.chooseFile = [&path](bool) { return path; };
    form.ExportToFile();
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("е символна връзка! Файлът не е записан.")))
        << QuietProcessingMessage.toStdString();
    EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
    // The link must neither be replaced by a regular file nor followed; the checks after the loop
    // show that the existing target kept its content and the missing one wasn't created.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
  }
  EXPECT_EQ(readFile(victim), QByteArray("keep"));
  EXPECT_FALSE(QFile::exists(exportFile(QStringLiteral("missing.txt"))));
}

TEST_F(Declr1Forms, ASeparatorOrLineBreakInAControlTextIsRefusedAndNoFileIsWritten)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QString path = exportFile(QStringLiteral("controls.txt"));
  // A semicolon inside a text would shift the values after it, and a line break would split the
  // row in two. The message shows a semicolon as it is but names either line break character in
  // words.
  const struct {
    const char* egn;
    const char* shown;
  } cases[] = {{"5;", ";"}, {"5\n", "нов ред"}, {"\r5", "нов ред"}};
  for (const auto& c : cases) {
    exec(QStringLiteral("delete from \"IDKontrl\""));
    // The text is bound as a parameter, so the line break characters reach the column unchanged.
    exec(QStringLiteral("insert into \"IDKontrl\" (\"Year\", \"EGN\", \"VOsiguren\") values (2005, '59', '01'), (2006, ?, '03')"),
         {QString::fromUtf8(c.egn)});
    TControlsData form;
    form.tblKontrl.setRecNo(1);
    try {
      WriteControlRowsFile(form.tblKontrl, {1, 2}, path);
      // Reached only when nothing was thrown; without it a missing refusal would pass unnoticed.
      ADD_FAILURE() << "not refused: " << c.shown;
    } catch (const AgencyValueRefused& refused) {
      EXPECT_EQ(refused.message, QStringLiteral("Ред No2: Полето ЕГН съдържа забранен символ: \"") +
                                     QString::fromUtf8(c.shown) + QStringLiteral("\"!"));
    }
    // Record 1 is valid and comes first, yet nothing of it may remain on disk: a refusal leaves no
    // partial file.
    EXPECT_FALSE(QFile::exists(path));
    // The form's command shows the refusal instead of a success.
    QuietProcessingMessage.clear();
    form.chooseFile = [&path](bool) { return path; };
    // Without marks the form exports the current row, so the offending record has to be made
    // current.
    form.tblKontrl.setRecNo(2);
    form.ExportToFile();
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("съдържа забранен символ"))) << QuietProcessingMessage.toStdString();
    EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
    EXPECT_FALSE(QFile::exists(path));
  }
}

TEST_F(Declr1Forms, ShortControlLineSetsOnlyItsColumns)
{
  const QString path = exportFile(QStringLiteral("short.txt"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Only three values: the columns the line doesn't reach must stay null, not become zero or empty
  // text.
  f.write("2006;59;03;\r\n");
  f.close();
  TControlsData form;
  EXPECT_EQ(ImportControlRowsFile(form.tblKontrl, path), 1);
  QSqlQuery q = ExecSql(db(), QStringLiteral("select * from \"IDKontrl\""));
  ASSERT_TRUE(q.next());
  // Walks all the columns of the table, so one added later is covered too. The key IDKontrol is
  // skipped, because it is filled although the line doesn't carry it.
  for (int i = 0; i < q.record().count(); ++i) {
    const QString name = q.record().fieldName(i);
    if (name == QLatin1String("Year")) {
      EXPECT_EQ(q.value(i).toInt(), 2006);
    } else if (name == QLatin1String("EGN")) {
      EXPECT_EQ(q.value(i).toString(), QStringLiteral("59"));
    } else if (name == QLatin1String("VOsiguren")) {
      EXPECT_EQ(q.value(i).toString(), QStringLiteral("03"));
    } else if (name != QLatin1String("IDKontrol")) {
      EXPECT_TRUE(q.value(i).isNull()) << name.toStdString();
    }
  }
  // A value its column can't take ends the import; the rows before stay.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("2007;59;01;\r\n2008;59;01;x;\r\n");
  f.close();
  EXPECT_ANY_THROW(ImportControlRowsFile(form.tblKontrl, path));
  // Two rows: 2006 from the first import and 2007 from the second, stored before the line of 2008
  // failed on its fourth value.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"IDKontrl\"")).toInt(), 2);
}

// A value its column can't take ends the import with the Bulgarian message
// of the imports, naming the line and the column; the rows before stay.
TEST_F(Declr1Forms, ABadValueInAnImportedControlRowNamesItsLine)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QString path = exportFile(QStringLiteral("bad.txt"));
  const struct {
    const char* line;
    const char* said;
  } cases[] = {
      {"2008;59;01;xx;", "\"xx\" не е валидна стойност за поле \"% БОЛН Р\"."},
      {"2008;59;01;;;;;1,5.2;", "\"1,5.2\" не е валидна стойност за поле \"% ДОО Р\"."},
      {"20x8;59;01;", "\"20x8\" не е валидна стойност за поле \"Година\"."},
      {"2008;601;01;", "\"601\" не е валидна стойност за поле \"ЕГН\"."},
  };
  for (const auto& c : cases) {
    exec(QStringLiteral("delete from \"IDKontrl\""));
    // An empty result from WriteFileReplacing means that the file was written.
    ASSERT_TRUE(WriteFileReplacing(path, QByteArray("2007;59;01;\r\n") + c.line + "\r\n").isEmpty());
    TControlsData form;
    form.chooseFile = [&path](bool) { return path; };
    QuietProcessingMessage.clear();
    // Started through the action, the import shows its failure as a message, while a direct call
    // of ImportControlRowsFile throws.
    form.actImport->trigger();
    EXPECT_EQ(QuietProcessingMessage.trimmed(),
              QStringLiteral("Възникнала е грешка при поглъщане на ред No 2:\n") + QString::fromUtf8(c.said))
        << c.line;
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"IDKontrl\"")).toInt(), 1) << c.line;
  }
}

// The two-character texts of a control row (birth group and kinds of
// insured) take no longer text, typed or imported: a longer one is refused
// with the column named and the stored row stays as it was.
TEST_F(Declr1Forms, ControlRowTextsLongerThanTheirColumnAreRefused)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  exec(QStringLiteral("insert into \"IDKontrl\" (\"Year\", \"EGN\", \"VOsiguren\", \"VZOsiguren\") "
                      "values (2005, '59', '01', '02')"));
  // The cases run in order on one stored row. The second is the only one accepted and changes the
  // birth group from 59 to 60; the refused ones expect the value from before.
  const struct {
    const char* column;
    const char* label;
    const char* typed;
    const char* stored;
  } cases[] = {{"EGN", "ЕГН", "601", "59"},
               {"EGN", "ЕГН", "60", "60"},
               {"VOsiguren", "ВОсигурен", "012", "01"},
               {"VZOsiguren", "ВЗОсигурен", "1234", "02"}};
  for (const auto& c : cases) {
    TControlsData form;
    // The column is looked up by field name, so the test doesn't depend on the grid's order. It
    // stays -1 when the field isn't shown, and columns without a field are passed over.
    int column = -1;
    for (int i = 0; i < form.model->columnCount(); ++i)
      if (form.model->fieldAt(i) && form.model->fieldAt(i)->fieldName() == QLatin1String(c.column))
        column = i;
    ASSERT_GE(column, 0) << c.column;
    QuietProcessingMessage.clear();
    const bool taken = form.model->setData(form.model->index(0, column), QString::fromUtf8(c.typed));
    // Typed and stored texts are equal only in the accepted case, so the expected outcome needs no
    // column of its own in the table.
    const bool fits = QByteArray(c.typed) == QByteArray(c.stored);
    EXPECT_EQ(taken, fits) << c.typed;
    if (!fits) {
      EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"%1\" не е валидна стойност за поле \"%2\".")
                                                      .arg(QString::fromUtf8(c.typed), QString::fromUtf8(c.label))))
          << QuietProcessingMessage.toStdString();
    }
    // Read straight after setData, with no separate post, so an accepted value must already be in
    // the table by then.
    EXPECT_EQ(scalar(QStringLiteral("select \"%1\" from \"IDKontrl\"").arg(QString::fromLatin1(c.column))).toString(),
              QString::fromUtf8(c.stored));
  }
  const QString path = exportFile(QStringLiteral("long.txt"));
  ASSERT_TRUE(WriteFileReplacing(path, "2009;601;01;\r\n").isEmpty());
  TControlsData form;
  // The same limit on the way through a file: the line with 601 is refused and the table keeps its
  // single row.
  EXPECT_ANY_THROW(ImportControlRowsFile(form.tblKontrl, path));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"IDKontrl\"")).toInt(), 1);
}

TEST_F(Declr1Forms, TownChooserLeftWithoutChoiceKeepsWhatWasTyped)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  row();
  std::unique_ptr<TDeclrKindData> form(MakeDeclr1Data());
  form->show();
  // Without an edit in progress the chooser has to start its own and give it up on cancel; with
  // one in progress it must leave that edit and its typed text alone. The first round ends in
  // browse state, so the second can start its edit afresh.
  for (const bool typedBefore : {false, true}) {
    if (typedBefore) {
      form->table.edit();
      form->table.fieldByName(QStringLiteral("Adres__po__mestozhiveene"))->setAsString(QStringLiteral("ул. Нова"));
    }
    form->QorDBGrid1->setCurrentIndex(form->model->index(0, form->columnOf(QStringLiteral("Naseleno__mjasto"))));
    ModalDriver::onNextModal([](QWidget* w) {
      auto* towns = qobject_cast<TTownForm*>(w);
      ASSERT_NE(towns, nullptr);
      towns->CancelButton->click();
    });
    form->QorDBGrid1->ClickEditButton();
    if (typedBefore) {
      EXPECT_EQ(form->table.state(), DataSetState::Edit);
      EXPECT_EQ(form->table.fieldByName(QStringLiteral("Adres__po__mestozhiveene"))->asString(),
                QStringLiteral("ул. Нова"));
    } else {
      EXPECT_EQ(form->table.state(), DataSetState::Browse) << "the chooser's own edit is given up";
    }
  }
  // The typed address is still pending after the second round and is dropped before the form goes
  // away.
  form->table.cancel();
}
