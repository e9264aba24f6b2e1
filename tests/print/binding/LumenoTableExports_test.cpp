// The table exports of the real libLumeno.so: the editor, the DOS file
// viewer, the clipboard, paper, the spreadsheets and the page, reached through the shared library's wrappers and
// through the commands of a grid.
#include "DataSource.h"
#include "ExportFuncU.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "PreviewGrabber.h"
#include "QStringPrint.h"
#include "QorDBGrid.h"
#include "SpreadsheetReadBack.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace LumenoTableExportsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Builds the table used throughout these tests: two rows whose counts, 2 and 10, add up to the 12
// seen in the sum rows. The caller owns the result and has to keep it alive while a grid, a data
// source or a table list points to it.
std::unique_ptr<MemDataSet> goods()
{
  auto ds = std::make_unique<MemDataSet>();
  Field* item = ds->addField(QStringLiteral("Item"), FieldType::WideString, 40);
  item->setDisplayLabel(S("Стока"));
  // The display widths become the column widths of the text table: 6 characters here and 3 for the
  // count, matching the runs of ═ in the expected frame.
  item->setDisplayWidth(6);
  Field* pcs = ds->addField(QStringLiteral("Pcs"), FieldType::Integer);
  pcs->setDisplayLabel(S("Бр."));
  pcs->setDisplayWidth(3);
  ds->open();
  for (const auto& [name, count] : {std::pair{"Сол", 2}, std::pair{"Захар", 10}}) {
    ds->append();
    item->setAsString(S(name));
    pcs->setAsInteger(count);
    ds->post();
  }
  return ds;
}

// The text of the next modal window's rich edit (the editor), which is then
// closed unchanged. With HARVANE_SAMPLE_EDITOR_DIR set, a picture of the
// window is left there as <picture>.png.
void readEditor(QString* text, const QString& picture = QString())
{
  // The handler runs after this function has returned, so the pointer and the picture name are
  // captured by value. The text behind the pointer must live until the window has closed.
  ModalDriver::onNextModal([text, picture](QWidget* w) {
    const QString folder = qEnvironmentVariable("HARVANE_SAMPLE_EDITOR_DIR");
    if (!folder.isEmpty() && !picture.isEmpty()) {
      w->resize(700, 420);
      // Gives the resized window time to lay out and paint before its picture is taken.
      QTest::qWait(200);
      w->grab().save(folder + QLatin1Char('/') + picture + QStringLiteral(".png"));
    }
    // Without such an edit the caller's text stays empty, and the caller's comparison reports it.
    if (auto* edit = w->findChild<QTextEdit*>(QStringLiteral("Editor"))) {
      *text = edit->toPlainText();
      // Marks the document as unchanged before the window is closed, so that closing has no edit
      // to ask about.
      edit->document()->setModified(false);
    }
    w->close();
  });
}

// The expected table: text to the left, numbers to the right, and a separated last row holding 2 +
// 10 = 12.
const QString framed = S("╔══════╤═══╗\n║Стока │Бр.║\n╠══════╪═══╣\n║Сол   │  2║\n║Захар │ 10║\n"
                         "╠══════╪═══╣\n║      │ 12║\n╚══════╧═══╝");

TEST(LumenoTableExports, TablesIntoTheEditorThroughTheWrapper)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  auto ds = goods();
  TDSetWithDescriptionList tables;
  // The list entry holds a plain pointer, so ds has to outlive the list. The empty definition
  // leaves labels and widths to the fields.
  tables.push_back(std::make_unique<TDSetWithDescription>(ds.get(), QString(), false));
  QString shown;
  readEditor(&shown);
  // The title goes on a line of its own above the frame. The settings text asks for the sum row.
  EXPECT_TRUE(ExpPrintTablesToEditor(tables, {}, {S("Справка")}, {}, {}, true, false, QString(), QString(),
                                     QStringLiteral("SumRowOnExport=1")));
  EXPECT_EQ(shown, S("Справка\n") + framed);

  // A bad definition: the error box (scripted away), no editor.
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  TDSetWithDescriptionList bad;
  bad.push_back(std::make_unique<TDSetWithDescription>(ds.get(), QStringLiteral("<Other/>"), false));
  // The result is true for a bad definition as well, so the failure shows in the message and not
  // in the return value.
  EXPECT_TRUE(ExpPrintTablesToEditor(bad, {}, {}, {}, {}, false, false, QString(), QString(), QString()));
  EXPECT_TRUE(QuietProcessingMessage.endsWith(S("Дефиницията на таблицата няма колони!")))
      << QuietProcessingMessage.toStdString();
  QuietProcessing = false;
  // An editor opened by mistake would still be the active modal window here, as no handler was
  // registered for it.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(LumenoTableExports, ADosFileThroughTheWrapper)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  const QString name = TestSupport::newTempFolder(QStringLiteral("dos")) + QStringLiteral("/a.txt");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QStringEncoder encode("windows-1251");
  // The text goes from Unicode to windows-1251 and from there to the DOS code page. The viewer has
  // to undo this to show the same words.
  file.write(WindowsCyrillicToDosCyrillic(encode(S("Шеф и щит"))));
  // Closing flushes the bytes to disk before the viewer opens the file by name.
  file.close();
  QString shown;
  readEditor(&shown, QStringLiteral("dos-file"));
  EXPECT_TRUE(ExpPrintFileToEditor(name, true));
  EXPECT_EQ(shown, S("Шеф и щит"));
}

TEST(LumenoTableExports, TheGridCommandsReachTheExports)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  auto ds = goods();
  QWidget window;
  window.resize(500, 300);
  DataSource source(ds.get());
  auto* grid = new TQorDBGrid(&window);
  grid->setGeometry(0, 0, 500, 300);
  grid->SetDataSource(&source);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QString shown;
  readEditor(&shown, QStringLiteral("grid-table"));
  // Ctrl+F2 opens the editor from the grid. The key click returns after the handler has closed the
  // window, so the text is ready on the next line.
  QTest::keyClick(grid, Qt::Key_F2, Qt::ControlModifier);
  // The grid's copy of the rows takes the widths of its columns.
  const QStringList lines = shown.split(QLatin1Char('\n'));
  // Eight lines: top border, labels, separator, two rows, separator, sum and bottom border. The
  // test stops on another count, because the lines are read by index below.
  ASSERT_EQ(lines.size(), 8) << shown.toStdString();
  EXPECT_TRUE(lines[0].startsWith(S("╔")) && lines[0].endsWith(S("╗")));
  EXPECT_TRUE(lines[1].contains(S("Стока")) && lines[1].contains(S("Бр.")));
  // The column widths come from the grid here and are not fixed, so the checks look at the ends of
  // the lines rather than at whole lines.
  EXPECT_TRUE(lines[3].startsWith(S("║Сол ")) && lines[3].endsWith(S(" 2║")));
  EXPECT_TRUE(lines[6].endsWith(S(" 12║")));
  EXPECT_TRUE(lines[7].startsWith(S("╚")));

  // A known old text makes a copy command that does nothing fail the comparison.
  QGuiApplication::clipboard()->setText(QStringLiteral("old"));
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  // The copy holds the rows alone, without labels or sum, with tabs between the cells and a line
  // break after each row.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), S("Сол\t2\r\nЗахар\t10\r\n"));
}

TEST(LumenoTableExports, TablesOnPaperThroughTheWrapperAndTheGrid)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  auto ds = goods();
  {
    // The block ends this grabber before the second one is made, so each count of one preview
    // belongs to its own print.
    PreviewGrabber previews;
    TDSetWithDescriptionList tables;
    tables.push_back(std::make_unique<TDSetWithDescription>(ds.get(), QString(), false));
    ASSERT_TRUE(ExpPrintTablesToBlank(tables, {S("Склад")}, {}, QString(), QString()));
    // Stops the test when there is no preview, since first() may not be called on an empty list.
    ASSERT_EQ(previews.shown.size(), 1);
    for (const char* text : {"Склад", "Стока", "Захар", "12"})
      EXPECT_TRUE(previews.shown.first().join(QLatin1Char(' ')).contains(S(text))) << text << previews.shown.first().join(QLatin1Char(' ')).toStdString();
  }
  // The grid's command prints its copy of the rows without the sum row when
  // its settings say so.
  QWidget window;
  DataSource source(ds.get());
  auto* grid = new TQorDBGrid(&window);
  grid->SetDataSource(&source);
  PreviewGrabber previews;
  grid->MemToBlanka();
  ASSERT_EQ(previews.shown.size(), 1);
  EXPECT_TRUE(previews.shown.first().join(QLatin1Char(' ')).contains(S("Сол"))) << previews.shown.first().join(QLatin1Char(' ')).toStdString();
}

// The cells' texts of one sheet of a written .xlsx.
QStringList sheetTexts(const SpreadsheetReadBack::Book& book, const QString& sheet)
{
  // The cells are keyed by sheet name, '!' and position. Matching the '!' too keeps "Sheet1" from
  // taking in the cells of a "Sheet10".
  QStringList texts;
  for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it)
    if (it.key().startsWith(sheet + QLatin1Char('!')))
      texts << it.value().value;
  return texts;
}

// Reads a page as windows-1251. A file that cannot be opened gives an empty text, so the caller's
// search for a word in it fails.
QString htmlText(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  QStringDecoder decode("windows-1251");
  return decode(file.readAll());
}

// The spreadsheet and page exports: each writes its file into the export
// folder and opens it, through the shared library's wrappers and through the
// grid's commands.
TEST(LumenoTableExports, SpreadsheetsAndPagesThroughTheWrappersAndTheGrid)
{
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  const QString folder = TestSupport::newTempFolder(QStringLiteral("export"));
  SetExportFolder(folder);
  QStringList opened;
  // Takes the place of opening the file and notes its local path. The hook refers to the local
  // list, so it has to be removed before this test ends.
  SetOpenUrlHook([&](const QString& url) {
    opened << QUrl(url).toLocalFile();
    return true;
  });
  auto ds = goods();
  auto more = goods();
  const QList<DataSet*> both = {ds.get(), more.get()};
  // The order of the exports fixes the indexes used below: 0 the two tables as a spreadsheet, 1
  // and 2 the OpenOffice files, 3 the page, then 4 to 6 the grid's own three.
  ExpExportInExcelMultiTables(both, {S("Склад")}, {}, true, QString());
  ExpExportInOpenOfficeMultiTables(both, {}, {S("Край")}, false, QString());
  ExpExportInOpenOffice(ds.get(), {S("Склад")}, {}, QString());
  TDSetWithDescriptionList tables;
  tables.push_back(std::make_unique<TDSetWithDescription>(ds.get(), QString(), false));
  ExpPrintTablesToHTML(tables, {S("Склад")}, {}, QString());
  QWidget window;
  DataSource source(ds.get());
  auto* grid = new TQorDBGrid(&window);
  grid->SetDataSource(&source);
  grid->MemToExcel();
  grid->MemToOpenOffice();
  grid->MemToHtml();
  // The hook, folder and quiet mode are global. They are restored before the first assertion that
  // can leave the test early.
  SetOpenUrlHook(nullptr);
  SetExportFolder(QString());
  QuietProcessing = false;
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  // Four exports through the wrappers and three through the grid make seven opened files.
  ASSERT_EQ(opened.size(), 7) << opened.join(S(", ")).toStdString();
  for (const QString& file : opened)
    EXPECT_TRUE(file.startsWith(folder + QLatin1Char('/')) && QFile::exists(file)) << file.toStdString();

  const SpreadsheetReadBack::Book sheets = SpreadsheetReadBack::readXlsx(opened[0]);
  ASSERT_TRUE(sheets.ok);
  // Each of the two data sets gets a sheet of its own.
  EXPECT_EQ(sheets.sheets, (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}));
  for (const char* text : {"Склад", "Стока", "Захар"})
    EXPECT_TRUE(sheetTexts(sheets, QStringLiteral("Sheet1")).contains(S(text))) << text;
  EXPECT_TRUE(sheetTexts(sheets, QStringLiteral("Sheet2")).contains(S("Захар")));
  const QString ods = QString::fromUtf8(SpreadsheetReadBack::zipPart(opened[1], "content.xml"));
  // Both tables hold the row Захар, so it occurs twice in this file and once in the single-table
  // file checked next.
  EXPECT_EQ(ods.count(S("<text:p>Захар</text:p>")), 2);
  EXPECT_TRUE(ods.contains(S("<text:p>Край</text:p>")));
  const QString one = QString::fromUtf8(SpreadsheetReadBack::zipPart(opened[2], "content.xml"));
  EXPECT_EQ(one.count(S("<text:p>Захар</text:p>")), 1);
  EXPECT_TRUE(one.contains(S("<text:p>Склад</text:p>")));
  EXPECT_TRUE(opened[3].endsWith(QStringLiteral(".html")));
  EXPECT_TRUE(htmlText(opened[3]).contains(S("Склад")));
  EXPECT_TRUE(htmlText(opened[3]).contains(S("Захар")));

  EXPECT_TRUE(sheetTexts(SpreadsheetReadBack::readXlsx(opened[4]), QStringLiteral("Sheet1")).contains(S("Захар")));
  EXPECT_TRUE(QString::fromUtf8(SpreadsheetReadBack::zipPart(opened[5], "content.xml")).contains(S("<text:p>Захар</text:p>")));
  EXPECT_TRUE(opened[6].endsWith(QStringLiteral(".html")));
  EXPECT_TRUE(htmlText(opened[6]).contains(S("Захар")));
}

} // namespace LumenoTableExportsTest
