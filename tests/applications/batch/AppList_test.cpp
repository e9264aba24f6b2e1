/*
 * Drives the application list window over hand-built lists in which valid and broken applications
 * are mixed, and checks its rows, popup menu, printing and writing. The window fills its rows in
 * FormShow, so the tests call that before they move through the records or click a button. Seams
 * replaces the process-wide dialogs, print job and cover-list opener with recorders, and Quiet
 * collects messages in a global string; with neither in place, real modal dialogs open and
 * ModalDriver has to close them.
 */
#include "AppList.h"
#include "AppListModel.h"
#include "ApplicationPackets.h"
#include "ApplicationsBatch.h"
#include "ApplicationsTestSupport.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QuillonExports.h"
#include "TestSupport.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTableView>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

const QString kHead = QStringLiteral("<HeadInfo EIK=\"121212121\"/>");

QString pril9()
{
  return resourceText(QStringLiteral(":/batch/Pril9Stored.xml"));
}

// valid (9), empty, valid (10), not XML.
QList<QStringList> threeAndBroken()
{
  // Element 0 is the head and applications start at index 1, so record n in the grid, counted from
  // 1, belongs to list[n].
  QList<QStringList> list{{kHead}};
  list << (QStringList{QStringLiteral("8001011234 Мария Петрова Иванова Е1")} + ApplicationItemLines(pril9()));
  // An information line with nothing after it: once that line is taken off, no XML remains.
  list << QStringList{QStringLiteral("7001011234 Иван")};
  list << QStringList{QStringLiteral("info 3"), QStringLiteral("<Pril10>"), QStringLiteral("</Pril10>")};
  // The root is never closed, so this item counts as unreadable although its tag names a kind.
  list << QStringList{QStringLiteral("info 4"), QStringLiteral("<Pril11>")};
  return list;
}

// Scope guard around two globals. Clearing the text on entry and on exit keeps one test's messages
// from showing up in the next test's comparison.
struct Quiet {
  Quiet()
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  ~Quiet()
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
};

// Installs its hooks for one scope. The lambdas capture this, so the object must stay where it was
// built and outlive the window that calls them; the tests declare it before the window, which
// makes it the last of the two to be destroyed.
struct Seams {
  Seams()
  {
    SetApplicationsExportSeams(&ui, [] {
      TApplicationsBatchEnvironment env;
      // A fixed day makes the batch file name predictable: 9 September 2025 becomes 09092025.
      env.today = QDate(2025, 9, 9);
      env.source = QStringLiteral("123456789");
      return env;
    });
    previousPrint = SetApplicationsPrintJob([this](const QString& xml) { printed << xml; });
    previous12 = SetApp12Opener([this](QWidget*, const QString& head, const std::array<int, 3>& counts) {
      app12 << QStringLiteral("%1 %2 %3 %4").arg(head).arg(counts[0]).arg(counts[1]).arg(counts[2]);
    });
  }
  ~Seams()
  {
    // The export hooks are reset to null, while the print job and the opener get back the handlers
    // that were in place before.
    SetApplicationsExportSeams(nullptr, nullptr);
    SetApplicationsPrintJob(previousPrint);
    SetApp12Opener(previous12);
  }
  struct Ui : TApplicationsBatchUi {
    void Information(const QString& text) override { infos << text; }
    void ShowError(const QString& message, const QString&) override { errors << message; }
    QStringList infos, errors;
  } ui;
  QStringList printed, app12;
  TApplicationsPrintJob previousPrint;
  TApp12Opener previous12;
};

} // namespace

TEST(AppList, RowsShowTheKindOrTheInvalidMarkAndTheListLosesItsInformationLines)
{
  QList<QStringList> list = threeAndBroken();
  auto rows = NewAppListRows();
  // The fill changes the list it is given: the first line of an application moves into DocInfo and
  // leaves the list, which is why the list is compared again further down.
  FillAppListRows(list, *rows);
  ASSERT_EQ(rows->recordCount(), 4);
  QStringList seen;
  for (rows->first(); !rows->eof(); rows->next())
    seen << rows->fieldByName(QStringLiteral("DocInfo"))->asString() + QLatin1Char('|') +
                rows->fieldByName(QStringLiteral("AppType"))->asString() + QLatin1Char('|') +
                rows->fieldByName(QStringLiteral("AppCode"))->asString();
  EXPECT_EQ(seen, (QStringList{QStringLiteral("8001011234 Мария Петрова Иванова Е1|Приложение 9|9"),
                               QStringLiteral("7001011234 Иван|Некоректни/липсващи данни|0"),
                               QStringLiteral("info 3|Приложение 10|10"),
                               QStringLiteral("info 4|Некоректни/липсващи данни|0")}));
  EXPECT_EQ(list[1], ApplicationItemLines(pril9()));
  // The emptied item stays in the list, so the indexes of the later applications do not shift.
  EXPECT_TRUE(list[2].isEmpty());
  EXPECT_EQ(list[3], (QStringList{QStringLiteral("<Pril10>"), QStringLiteral("</Pril10>")}));
  EXPECT_EQ(list[0], QStringList{kHead});
  // One application 9 and one application 10 are counted. The unclosed Pril11 has code 0 and adds
  // to no count.
  EXPECT_EQ(AppListKindCounts(*rows), (std::array<int, 3>{1, 1, 0}));
}

TEST(AppList, WindowCommands)
{
  Seams seams;
  Quiet quiet;
  QList<QStringList> list = threeAndBroken();
  const QString dir = TestSupport::newTempFolder(QStringLiteral("out"));
  TAppList window(nullptr, list, dir);
  window.FormShow();
  MemDataSet* rows = window.Rows();
  ASSERT_EQ(rows->recordCount(), 4);
  EXPECT_EQ(window.QorDBGrid1()->model()->rowCount(), 4);

  // "Визуализация" only on a readable application.
  for (int recNo : {1, 2, 3, 4}) {
    rows->setRecNo(recNo);
    // The handler sets the menu item's state from the current record, so it has to run again after
    // each move.
    window.PopupMenu1Popup();
    EXPECT_EQ(window.NView()->isEnabled(), recNo == 1 || recNo == 3) << recNo;
  }

  window.btnPrintApp12Click();
  EXPECT_EQ(seams.app12, QStringList{kHead + QStringLiteral(" 1 1 0")});

  // The valid applications go out as one document, the head first and then AppInfo with both of
  // them; the two invalid rows are dropped without stopping the job.
  window.btnPrintAllClick();
  ASSERT_EQ(seams.printed.size(), 1);
  const auto printed = parsed(seams.printed[0]);
  EXPECT_EQ(childNames(printed.get()), (QStringList{QStringLiteral("HeadInfo"), QStringLiteral("AppInfo")}));
  EXPECT_EQ(childNames(at(printed.get(), QStringLiteral("AppInfo"))),
            (QStringList{QStringLiteral("Pril9"), QStringLiteral("Pril10")}));

  // The popup's print takes the current row only; an invalid one prints nothing.
  seams.printed.clear();
  rows->setRecNo(2);
  window.NPrintClick();
  EXPECT_TRUE(seams.printed.isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не са открити данни за печат!")));

  // Writing: the readable applications go to SendApplications; kind 10
  // here lacks what its converter needs, so the window shows the error.
  window.btnSaveToFileClick();
  EXPECT_EQ(seams.ui.errors.size(), 1);
  EXPECT_TRUE(seams.ui.infos.isEmpty());
}

TEST(AppList, TheGridMarksUnreadableRowsRedAndPrintsTheMarkedRows)
{
  Seams seams;
  Quiet quiet;
  QList<QStringList> list = threeAndBroken();
  TAppList window(nullptr, list, TestSupport::newTempFolder(QStringLiteral("out")));
  window.FormShow();
  TQorDBGrid* grid = window.QorDBGrid1();
  ASSERT_TRUE(grid);
  EXPECT_EQ(window.StatusBar()->QorDBGrid(), grid);
  EXPECT_TRUE(grid->HasCommandHook(gcF3));
  MemDataSet* rows = window.Rows();
  // Record 1 is model row 0, which the colour loop leaves out, so no sampled cell belongs to the
  // current record.
  rows->setRecNo(1);
  window.resize(800, 500);
  const int type = grid->FindColumnByName(QStringLiteral("AppType"));
  ASSERT_GE(type, 0);
  const QImage drawn = grid->viewport()->grab().toImage();
  // Model rows count from 0: row 1 is record 2, and row 2 is record 3, the valid application 10,
  // so red is expected in rows 1 and 3.
  for (int row : {1, 2, 3}) {
    const QRect cell = grid->visualRect(grid->model()->index(row, type));
    ASSERT_TRUE(cell.isValid()) << row;
    // Two pixels in from the corner hits the cell's background rather than its border or text.
    const QColor colour = drawn.pixelColor(cell.left() + 2, cell.top() + 2);
    EXPECT_EQ(colour == QColor(255, 0, 0), row != 2) << row << " " << colour.name().toStdString();
  }

  // Marked rows 3 and 1 print in the grid's order; a broken one among them is left out.
  for (int recNo : {3, 1, 2}) {
    rows->setRecNo(recNo);
    // Toggles the mark on the current record. The loop ends on record 2, which is invalid, so a
    // print that took the current row instead of the marked ones would produce nothing.
    grid->ChangeRowSelStatus();
  }
  ASSERT_EQ(grid->MarkedCount(), 3);
  window.NPrintClick();
  ASSERT_EQ(seams.printed.size(), 1);
  EXPECT_EQ(childNames(at(parsed(seams.printed[0]).get(), QStringLiteral("AppInfo"))),
            (QStringList{QStringLiteral("Pril9"), QStringLiteral("Pril10")}));
}

TEST(AppList, ThePrintButtonsOpenThePreviewAndTheCoverListDialog)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QList<QStringList> list = threeAndBroken();
  TAppList window(nullptr, list, TestSupport::newTempFolder(QStringLiteral("out")));
  window.FormShow();
  QStringList opened;
  const auto close = [&opened](QWidget* w) {
    opened << w->windowTitle();
    w->close();
  };
  // Must be set before the click, because the click does not return until the modal window is
  // closed. It is set again for the second button.
  ModalDriver::onNextModal(close);
  window.btnPrintAllClick();
  ModalDriver::onNextModal(close);
  window.btnPrintApp12Click();
  EXPECT_EQ(opened, (QStringList{QStringLiteral("Печат на приложения"),
                                 QStringLiteral("Приложение 12 - подготовка за печат")}));
}

TEST(AppList, WritingOnlyInvalidRowsWarnsAndWritesNothing)
{
  Seams seams;
  Quiet quiet;
  // Two ways to be unusable: no XML at all, and well-formed XML whose root names no application
  // kind.
  QList<QStringList> list{{kHead}, {QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("<Other/>")}};
  const QString dir = TestSupport::newTempFolder(QStringLiteral("out"));
  TAppList window(nullptr, list, dir);
  window.FormShow();
  window.btnSaveToFileClick();
  window.TntBitBtn1Click();
  // One warning for each of the two buttons; quiet mode appends the second after a line break
  // instead of replacing the first.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не са открити данни за изпращане/запис във файл!\r\n"
                                                   "Не са открити данни за изпращане/запис във файл!"));
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(seams.ui.errors.isEmpty());
}

TEST(AppList, WritingValidRowsWritesTheBatchIntoTheFolder)
{
  Seams seams;
  // The invalid "x" row is left out and does not keep the valid application 9 from being written.
  QList<QStringList> list{
      {kHead}, QStringList{QStringLiteral("i")} + ApplicationItemLines(pril9()), {QStringLiteral("x")}};
  const QString dir = TestSupport::newTempFolder(QStringLiteral("out"));
  TAppList window(nullptr, list, dir);
  window.FormShow();
  window.btnSaveToFileClick();
  EXPECT_TRUE(seams.ui.errors.isEmpty()) << seams.ui.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("Pril9_09092025_1.xml")});
  EXPECT_EQ(seams.ui.infos.size(), 1);
}
