// The outputs of the real libVaziruv.so bound by name, as the main program
// and the legacy grid call it: direct calls that deliver a kind at once
// (text file, Excel, Calc), the grid's spreadsheet export of its marked rows
// and the text-file lines of a description file.
#include "DefinitionTables.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "LibraryBindings.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "QStringPrint.h"
#include "QorDBNavigator.h"
#include "QorWorkbook.h"
#include "ReportCallContext.h"
#include "ReportEntry.h"
#include "ReportParams.h"
#include "ResultKindHooks.h"
#include "TestSupport.h"
#include "TextFileLines.h"
#include "ReportPreview.h"
#include "Tsprrez.h"
#include "VaziruvLibraryExports.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace VaziruvOutputsTest {

// The texts of the first sheet's rows, cells joined by ";".
QStringList rowsOf(const QString& path)
{
  QorWorkbook book;
  QorWorkbookSheet sheet;
  EXPECT_EQ(book.open(path, QorWorkbook::formatOfFile(path)), QorWorkbook::Status::Ok) << path.toStdString();
  // With no sheets at all the name is empty, and the failed status is reported here.
  EXPECT_EQ(book.readSheet(book.sheetNames().value(0), sheet), QorWorkbook::Status::Ok);
  QStringList rows;
  // Rows and columns are counted from 1, so the last ones are included.
  for (int r = 1; r <= sheet.lastRow(); ++r) {
    QStringList cells;
    for (int c = 1; c <= sheet.lastColumn(); ++c)
      cells << sheet.cellText(r, c);
    rows << cells.join(QLatin1Char(';'));
  }
  return rows;
}

// Uses the library's real output roads, with files going to private folders. run() calls the main
// export for report 4 of group 6, which insertReport() has to store first; the tests then read the
// files or inspect the result window. Opening a finished file is replaced by a note in opened, so
// its size tells how many files were delivered.
class VaziruvOutputs : public ::testing::Test {
protected:
  void SetUp() override
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    CallContext() = ReportCallContext();
    // Earlier tests may have replaced the roads; here the library has to take its own.
    ReportRoadHooks() = ReportRoads();
    definitions = TestSupport::newTempFolder(QStringLiteral("firm"));
    work = TestSupport::newTempFolder(QStringLiteral("work"));
    exports = TestSupport::newTempFolder(QStringLiteral("exports"));
    SetExportFolder(exports);
    SetOpenUrlHook([this](const QString& url) {
      opened << url;
      return true;
    });
    source.addField(QStringLiteral("Code"), FieldType::String, 5)->setDisplayLabel(QStringLiteral("Код"));
    Field* sum = source.addField(QStringLiteral("Sum"), FieldType::Float);
    sum->setDisplayLabel(QStringLiteral("Сума"));
    // This format gives the two decimals in text output, while the workbook cells come back as
    // plain numbers such as 2.5.
    sum->displayFormat = QStringLiteral("0.00");
    source.open();
    for (int i = 1; i <= 5; ++i) {
      source.append();
      source.field(0)->setAsString(QStringLiteral("A%1").arg(i));
      // The records are A1 to A5 with the sums 2.5, 3.5, 4.5, 5.5 and 6.5, which together make
      // 22.5.
      source.field(1)->setAsFloat(i + 1.5);
      source.post();
    }
  }
  void TearDown() override
  {
    // The hook captures this fixture and must not outlive it.
    SetOpenUrlHook(nullptr);
    SetExportFolder(QString());
    ReportRoadHooks() = ReportRoads();
    ResultOutputHooks() = ResultKindHooks();
    CallContext() = ReportCallContext();
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // Report 4 of group 6 over Code (text, width 5) and Sum (float "0.00", width 8).
  void insertReport(int directSp, const QString& tools, const QString& bottomText = QString())
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outputs_setup"));
    db.setDatabaseName(definitions + QStringLiteral("/data.sqlite"));
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(CreateOrUpgradeDefinitionTables(db));
    {
      // The query lives in a block of its own, so it is gone before the connection is closed and
      // removed.
      QSqlQuery q(db);
      // Tools holds the output settings as lines of key and value, and F holds the text below the
      // report, whose marks are filled in when it is shown.
      q.prepare(QStringLiteral("INSERT INTO \"spr\" (\"Spr\", \"N\", \"Name\", \"directSp\", \"Tools\", \"F\") "
                               "VALUES (4, 6, 'Суми', ?, ?, ?)"));
      q.addBindValue(directSp);
      q.addBindValue(tools);
      q.addBindValue(bottomText);
      ASSERT_TRUE(q.exec());
      // The field types are stored as numbers: 7 goes with the text field and 10 with the float
      // field, the same pair that the description file test uses.
      const struct {
        int np;
        const char* fn;
        int ft;
        const char* dl;
        int dw;
        const char* df;
      } fields[] = {{1, "Code", 7, "Код", 5, ""}, {2, "Sum", 10, "Сума", 8, "0.00"}};
      for (const auto& f : fields) {
        // V is set to 2 for both fields, which makes them visible; Np gives their order.
        q.prepare(QStringLiteral("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"Dw\", \"Df\", "
                                 "\"Suma\", \"New\") VALUES (4, ?, 2, ?, ?, ?, ?, ?, 1, 1)"));
        q.addBindValue(f.np);
        q.addBindValue(QString::fromLatin1(f.fn));
        q.addBindValue(f.ft);
        q.addBindValue(QString::fromUtf8(f.dl));
        q.addBindValue(f.dw);
        q.addBindValue(QString::fromLatin1(f.df));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
      }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("outputs_setup"));
  }
  int run(bool runAtOnce, const Legacy::TMasVar& options)
  {
    ScopedLibrary vaziruv(QStringLiteral("Vaziruv.dll"));
    auto* proc = vaziruv.procedure<Legacy::PotrebitelskiVaziruvProc>("Potrebitelski_vaziruv");
    const QByteArray defs = QFile::encodeName(definitions);
    const QByteArray temp = QFile::encodeName(work);
    const QByteArray firm = QStringLiteral("Алфа ООД").toUtf8();
    // The number is passed by address, so the value returned is the one the library leaves in it.
    int reportNo = 4;
    proc(0, defs.constData(), temp.constData(), ".", 0, &source, 6, &reportNo, firm.constData(), "Мария", 46054,
         46081, runAtOnce ? 1 : 0, &options);
    // Lets pending events run, so that windows on their way out are gone before a test looks for
    // them.
    QApplication::processEvents();
    return reportNo;
  }
  static bool aResultWindowIsOpen()
  {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<Tsprrez*>(w) && w->isVisible())
        return true;
    return false;
  }

  QString definitions;
  QString work;
  QString exports;
  QStringList opened;
  MemDataSet source;
};

TEST_F(VaziruvOutputs, ADirectTextFileIsWrittenWhereTheReportSays)
{
  TestSupport::QtWarningsAllowed offscreen; // the window flashes up
  const QString path = work + QStringLiteral("/out.txt");
  // The stored path saves asking for a file name. Fixed length pads each field to its width, and
  // the separator follows every field. BeginRow puts a line with the record count before the data.
  insertReport(0, QStringLiteral("StoredPath=-1\nTextFilePath=%1\nFixedLength=-1\nWithSeparators=-1\n"
                                 "TextSeparator=;\nBeginRow=COUNT(,4,2)")
                      .arg(path));
  EXPECT_EQ(run(false, {Legacy::TVar{QStringLiteral("directtextfile"), nullptr}}), 4);
  EXPECT_FALSE(aResultWindowIsOpen());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The count 5 is set in four places. Code is padded to five characters on the right, Sum to
  // eight on the left, so A1 becomes "A1   ;" and 2.5 becomes "    2.50;", with a separator after
  // the last field too.
  EXPECT_EQ(f.readAll(), QByteArray("   5\r\nA1   ;    2.50;\r\nA2   ;    3.50;\r\nA3   ;    4.50;\r\n"
                                    "A4   ;    5.50;\r\nA5   ;    6.50;\r\n"));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(VaziruvOutputs, DirectExcelAndTheReportsOwnCalcKindGoToTheExportFolder)
{
  TestSupport::QtWarningsAllowed offscreen;
  // Kind 9 is the report's own and means Calc, but the first call names Excel by key, and the key
  // goes first.
  insertReport(9, QString());
  const QString top = QStringLiteral("Фирма @1@");
  run(false, {Legacy::TVar{QStringLiteral("directecxel"), nullptr}, Legacy::TVar{QStringLiteral("toptext"), &top}});
  ASSERT_EQ(opened.size(), 1);
  const QStringList xlsx = QDir(exports).entryList({QStringLiteral("*.xlsx")});
  ASSERT_EQ(xlsx.size(), 1);
  EXPECT_TRUE(opened[0].endsWith(xlsx[0]));
  const QStringList rows = rowsOf(exports + QLatin1Char('/') + xlsx[0]);
  // One row of top text, one of headings and five records make seven.
  ASSERT_EQ(rows.size(), 7);
  // The @1@ mark has been replaced with the firm name; the text fills only the first cell, hence
  // the empty one after the separator.
  EXPECT_EQ(rows[0], QStringLiteral("Фирма Алфа ООД;"));
  EXPECT_EQ(rows[1], QStringLiteral("Код;Сума"));
  EXPECT_EQ(rows[2], QStringLiteral("A1;2.5"));
  EXPECT_FALSE(aResultWindowIsOpen());

  // directSp 9 and the run-at-once flag without an output key: Calc.
  run(true, {});
  ASSERT_EQ(opened.size(), 2);
  const QStringList ods = QDir(exports).entryList({QStringLiteral("*.ods")});
  ASSERT_EQ(ods.size(), 1);
  // This call has no top text, so the headings are the first row.
  EXPECT_EQ(rowsOf(exports + QLatin1Char('/') + ods[0]).value(0), QStringLiteral("Код;Сума"));
  EXPECT_TRUE(QFile::exists(exports + QLatin1Char('/') + xlsx[0])) << "the earlier file stays";
}

TEST_F(VaziruvOutputs, TheGridExportsItsMarkedRowsThroughTheLibrary)
{
  Legacy::TQorDBGrid grid;
  grid.SetDataSet(&source);
  // Marking a row means keeping its bookmark, and a bookmark can only be taken while the data set
  // stands on that record.
  for (int rec : {1, 3, 4}) {
    source.setRecNo(rec);
    grid.SelectedRows().append(source.bookmark());
  }
  grid.ExportRows(false);
  ASSERT_EQ(opened.size(), 1);
  const QStringList xlsx = QDir(exports).entryList({QStringLiteral("*.xlsx")});
  ASSERT_EQ(xlsx.size(), 1);
  // Only the three marked records follow the headings, in the order of the data set.
  EXPECT_EQ(rowsOf(exports + QLatin1Char('/') + xlsx[0]),
            (QStringList{QStringLiteral("Код;Сума"), QStringLiteral("A1;2.5"), QStringLiteral("A3;4.5"),
                         QStringLiteral("A4;5.5")}));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(VaziruvOutputs, ForAccountGivesTheLinesOfTheDescriptionFile)
{
  // SaveToIni() below writes into the definitions folder of the context, so this has to be set
  // first.
  CallContext().DefinitionsFolder = definitions;
  {
    TSprDescription d;
    for (const char* name : {"Code", "Sum"}) {
      auto f = std::make_unique<TFieldRef>();
      f->Name = QString::fromLatin1(name);
      f->DisplayLabel = f->Name;
      // As in the stored report, 10 is the float field and 7 the text field.
      f->FieldType = f->Name == QLatin1String("Sum") ? 10 : 7;
      f->Width = f->Name == QLatin1String("Sum") ? 8 : 5;
      f->Format = f->Name == QLatin1String("Sum") ? QStringLiteral("0.00") : QString();
      f->Visible = true;
      // The count is read before the field is added, so the numbers run 1, 2.
      f->Number = d.Fields.Count() + 1;
      f->Tag = f->Number;
      // The list takes over the field, and the local pointer is empty from here on, so all values
      // have to be set before this.
      d.Fields.Add(std::move(f));
    }
    // Separators are on but fixed length is not, so the fields are written without padding.
    d.Tunes.SetValue(QStringLiteral("WithSeparators"), -1);
    d.Tunes.SetValue(QStringLiteral("TextSeparator"), QStringLiteral("|"));
    // The closing line adds up the Sum field: 2.5 + 3.5 + 4.5 + 5.5 + 6.5 is 22.5, written as
    // 22.50.
    d.Tunes.SetValue(QStringLiteral("EndRow"), QStringLiteral("SUM(Sum,0,0)"));
    // The number becomes part of the file name, Spravka7.ini, and the library gets the report
    // number back from that name.
    d.SaveToIni(7);
  }
  ScopedLibrary vaziruv(QStringLiteral("Vaziruv.dll"));
  auto* forAccount = vaziruv.procedure<ForAccountProc>("ForAccount");
  const QByteArray file = QFile::encodeName(definitions + QStringLiteral("/Spravka7.ini"));
  QStringList out;
  // Unlike the main export, this one returns its lines in a list and writes no file.
  forAccount(&source, file.constData(), &out);
  EXPECT_EQ(out, (QStringList{QStringLiteral("A1|2.50|"), QStringLiteral("A2|3.50|"), QStringLiteral("A3|4.50|"),
                              QStringLiteral("A4|5.50|"), QStringLiteral("A5|6.50|"), QStringLiteral("22.50")}));
  // A file without a report number gives nothing.
  QStringList none;
  forAccount(&source, QFile::encodeName(work + QStringLiteral("/none.ini")).constData(), &none);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

// A report with a run-time parameter: each delivery is followed by the
// question whether to change the parameters; Yes runs it again with new
// values, No ends.
TEST_F(VaziruvOutputs, AReportWithParametersAsksAfterEachDelivery)
{
  TestSupport::QtWarningsAllowed offscreen;
  // The questions have to be asked here, so quiet mode is off and the answers are lined up in
  // advance.
  QuietProcessing = false;
  ScriptedAnswers::clear();
  const QString path = work + QStringLiteral("/param.txt");
  // Kind 6 makes the text file the report's own output, so the run needs no option key. Without
  // the separator and fixed length settings the fields are written one straight after the other.
  insertReport(6, QStringLiteral("StoredPath=-1\nTextFilePath=%1").arg(path));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outputs_param"));
    db.setDatabaseName(definitions + QStringLiteral("/data.sqlite"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // This row gives report 4 a parameter on its first field, Code, and that is what makes the
    // library ask for values.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"sprp\" (\"Spr\", \"Sprf\", \"Usl\") VALUES (4, 1, 1)")));
    // Releases the query before the close; the database handle itself ends with the block, before
    // the connection is removed.
    q = QSqlQuery();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("outputs_param"));
  QStringList chosen = {QStringLiteral("A2"), QStringLiteral("A4")};
  int prompts = 0;
  ParamPromptHook() = [&](std::vector<TParamPromptRow>& rows) {
    // With no rows there is nothing to fill in, and rows[0] would not exist.
    if (rows.empty())
      return false;
    // The first prompt gets A2 and the second A4; a third would get an empty text.
    rows[0].text = chosen.value(prompts++);
    return true;
  };
  // Yes to another run, Yes to replacing the file, No to another run.
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrNo);
  run(true, {});
  ParamPromptHook() = nullptr;
  // One prompt before the first run and one after the first Yes.
  EXPECT_EQ(prompts, 2);
  // The first delivery finds no file and asks nothing about it. The second finds the one just
  // written, so the question about replacing it comes between the two about the parameters.
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{QStringLiteral("Желаете ли да промените параметрите ?"),
                         QStringLiteral("Файлът \"%1\" съществува! Да бъде ли презаписан?").arg(path),
                         QStringLiteral("Желаете ли да промените параметрите ?")}));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // This is A4 followed by 5.50, with no separator. Only the second run's record is left, so the
  // file was replaced and not added to.
  EXPECT_EQ(f.readAll(), QByteArray("A45.50\r\n"));
  ScriptedAnswers::clear();
}

// The run-at-once road of the main program's list of user reports (a report
// without its own kind): the result window comes up with its grid, find bar,
// navigator, kind list and both text boxes; "Текстов файл" goes through the
// save dialog's seam and "Справка" through the preview. With
// HARVANE_SAMPLE_RESULT_DIR set the window and the preview are left there as
// pictures (under Xvfb with QT_QPA_PLATFORM=xcb they show as a user sees them).
TEST_F(VaziruvOutputs, TheResultWindowDeliversTheChosenKinds)
{
  TestSupport::QtWarningsAllowed offscreen;
  // The @3@ mark stands for the operator's name, which run() gives as Мария.
  insertReport(0, QString(), QStringLiteral("Съставил: @3@"));
  const QString pictures = qEnvironmentVariable("HARVANE_SAMPLE_RESULT_DIR");
  const QString textFile = work + QStringLiteral("/walk.txt");
  QString preset;
  // The chooser answers with a fixed path in place of a save dialog, which would stop the test.
  SetTextFileNameChooser([&](QWidget*, const QString& p) {
    preset = p;
    return textFile;
  });
  // The timer functions run while the library call is still busy, so they only note what they see
  // here, and the checks come after the call. The starting values would fail the checks if the
  // window never appeared.
  struct Seen {
    bool window = false;
    int rows = 0;
    QStringList kinds;
    QString top;
    QString bottom;
    bool findBar = false;
    bool navigator = false;
    QString previewText;
  } seen;
  // This timer repeats because the preview opens inside a button click that does not return until
  // it is closed; each tick looks whether it is there yet.
  QTimer closePreview;
  QObject::connect(&closePreview, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget());
    if (!preview)
      return;
    // Lets the preview finish drawing before it is read and, if asked for, pictured.
    QApplication::processEvents();
    if (!pictures.isEmpty())
      preview->grab().save(pictures + QStringLiteral("/result-preview.png"));
    seen.previewText = preview->text();
    // Closing the preview lets the click that opened it return.
    preview->reject();
  });
  QTimer walk;
  // A single shot is needed: the walk itself runs nested event loops, and a repeating timer would
  // start it again in the middle.
  walk.setSingleShot(true);
  QObject::connect(&walk, &QTimer::timeout, [&] {
    auto* window = qobject_cast<Tsprrez*>(QApplication::activeModalWidget());
    if (!window) {
      // The window is not up yet, so the timer is set again; this is the only way the walk
      // repeats.
      walk.start(20);
      return;
    }
    seen.window = true;
    // Minus one tells a grid without a data set from one with no records.
    seen.rows = window->DBGrid1->GetDataSet() ? window->DBGrid1->GetDataSet()->recordCount() : -1;
    for (int i = 0; i < window->ComboBox->count(); ++i)
      seen.kinds << window->ComboBox->itemText(i);
    seen.top = window->TopText->toPlainText();
    seen.bottom = window->BottomText->toPlainText();
    seen.findBar = window->FindBar->isVisible();
    seen.navigator = window->Navigator->isVisible();
    window->resize(820, 420);
    QApplication::processEvents();
    if (!pictures.isEmpty())
      window->grab().save(pictures + QStringLiteral("/result-window.png"));
    window->ComboBox->setCurrentText(QStringLiteral("Текстов файл"));
    window->Button1->click();
    // It has to run before the click below, since that click blocks while the preview is open.
    closePreview.start(20);
    window->ComboBox->setCurrentText(QStringLiteral("Справка"));
    window->Button1->click();
    closePreview.stop();
    // Closes the result window, without which run() would not return.
    window->SpeedButton1->click();
  });
  walk.start(20);
  const QString top = QStringLiteral("@1@ - @0@");
  // The same text serves as the top text and as the title, to show how marks inside an inserted
  // value are treated.
  run(true, {Legacy::TVar{QStringLiteral("toptext"), &top}, Legacy::TVar{QStringLiteral("txt"), &top}});
  SetTextFileNameChooser(nullptr);
  ASSERT_TRUE(seen.window);
  EXPECT_EQ(seen.rows, 5);
  EXPECT_EQ(seen.kinds, (QStringList{QStringLiteral("Справка"), QStringLiteral("Редактор"), QStringLiteral("MS EXCEL"),
                                     QStringLiteral("Бланка"), QStringLiteral("Макетиран EXCEL "),
                                     QStringLiteral("Текстов файл"), QStringLiteral("Макетирана бланка"),
                                     QStringLiteral("Непрекъснат печат"), QStringLiteral("OpenOffice Calc")}));
  // In the top text @1@ becomes the firm name and @0@ the title, which is the report name, a comma
  // and the "txt" option. The marks that come in with the title stay as they are, because the
  // filled text is not gone through a second time.
  EXPECT_EQ(seen.top, QStringLiteral("Алфа ООД - Суми, @1@ - @0@"));
  EXPECT_EQ(seen.bottom, QStringLiteral("Съставил: Мария"));
  EXPECT_TRUE(seen.findBar);
  EXPECT_TRUE(seen.navigator);
  QFile f(textFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // No settings are stored for this report, so A1 and 2.50 stand next to each other as A12.50.
  EXPECT_EQ(f.readAll(), QByteArray("A12.50\r\nA23.50\r\nA34.50\r\nA45.50\r\nA56.50\r\n"));
  // The preview does pad to the field widths, five for Code and eight for Sum.
  EXPECT_TRUE(seen.previewText.contains(QStringLiteral("|A1   |    2.50|"))) << seen.previewText.toStdString();
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

// The library links its own copy of the legacy form store; the program
// folder the main program sets at start-up must reach that copy too, or the
// window's kind and layout are never kept.
TEST_F(VaziruvOutputs, TheResultWindowKeepsItsKindInTheProgramFolderTheProgramSet)
{
  TestSupport::QtWarningsAllowed offscreen;
  insertReport(0, QString());
  const QString program = TestSupport::newTempFolder(QStringLiteral("program"));
  // This sets the folder through the test program's copy of the store, and the window asks the
  // library's copy.
  Legacy::TStoreForm::SetProgramFolder(program);
  QStringList kinds;
  QTimer walk;
  walk.setSingleShot(true);
  // The first visit picks this kind; for the second it is emptied, so the window is only looked
  // at.
  QString choose = QStringLiteral("Текстов файл");
  QObject::connect(&walk, &QTimer::timeout, [&] {
    auto* window = qobject_cast<Tsprrez*>(QApplication::activeModalWidget());
    if (!window) {
      walk.start(20);
      return;
    }
    // The kind is read before anything is chosen, so the second entry is what the window came up
    // with by itself.
    kinds << window->ComboBox->currentText();
    if (!choose.isEmpty())
      window->ComboBox->setCurrentText(choose);
    window->SpeedButton1->click();
  });
  walk.start(20);
  run(true, {});
  choose.clear();
  // The single-shot timer ended with the first window and has to be started again for the second.
  walk.start(20);
  run(true, {});
  // The folder is shared by later tests, so it is put back before any check can end this one.
  Legacy::TStoreForm::SetProgramFolder(QString());
  ASSERT_EQ(kinds.size(), 2);
  EXPECT_EQ(kinds.at(1), QStringLiteral("Текстов файл"));
  // This file is apart from the data.sqlite in the definitions folder, which holds the reports.
  EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/data.sqlite")));
}

} // namespace VaziruvOutputsTest
