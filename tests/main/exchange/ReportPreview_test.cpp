/*
 * Builds a small two-page report and follows it through the preview window: as plain text, as a
 * saved file in code page 1251 and as "dos.txt" handed to a print command. The command runner is
 * replaced by one that records the command line and returns the fixture's result, so no program is
 * started. The DOS cases depend on settings outside the window, namely the operator's stored
 * command and the DosPrintView flag, which TearDown sets back to false.
 */
#include "ReportPreview.h"

#include "DeclrKindsFixture.h"
#include "DosPrintSetting.h"
#include "DosView.h"
#include "GlobalUFiles.h"
#include "GlobalUText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace {

class ReportView : public DeclrKindsCompany {
protected:
  void SetUp() override
  {
    DeclrKindsCompany::SetUp();
    WorkFolder = TestSupport::newTempFolder(QStringLiteral("work"));
    SetCommandRunner([this](const QString& program, const QStringList& args) {
      // The call is recorded before the result is returned, so a command that fails to start
      // appears in runs too.
      runs << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
      return result;
    });
  }
  void TearDown() override
  {
    SetCommandRunner({});
    SetReportTextNameChooser({});
    DosPrintView = false;
    DeclrKindsCompany::TearDown();
  }
  static QorPageDocument twoPages()
  {
    QorPageCanvas c;
    c.gotoXY(10, 20);
    c.print(QStringLiteral("Първи ред"));
    c.printLeft(QStringLiteral("вдясно"), 100);
    c.gotoXY(10, 30);
    c.print(QStringLiteral("Втори ред"));
    c.newPage();
    c.gotoXY(10, 20);
    c.print(QStringLiteral("Страница 2"));
    return c.document();
  }
  QStringList runs;
  int result = 0;
};

TEST_F(ReportView, PagesAsTextKeepLinesAndPages)
{
  // Texts at the same height, here y = 20, join with a space, and a new height starts a new line.
  // Each page break becomes "\n\f", while the last page gets no line end.
  EXPECT_EQ(ReportPagesAsText(twoPages()), QStringLiteral("Първи ред вдясно\nВтори ред\n\fСтраница 2"));
}

TEST_F(ReportView, ToolBarHasThePrintViewItems)
{
  TReportPreview view(twoPages(), QStringLiteral("Придружително писмо"));
  UseOperatorDosPrint(view);
  view.show();
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Придружително писмо"));
  EXPECT_EQ(view.SpeedButton1->toolTip(), QStringLiteral("Настройка на принтера"));
  EXPECT_EQ(view.SpeedButton2->toolTip(), QStringLiteral("Запис в текстов файл"));
  EXPECT_EQ(view.SpeedButton8->toolTip(), QStringLiteral("Визуализация в DOS режим"));
  EXPECT_EQ(view.pageCount(), 2);
  const QString saved = WorkFolder + QStringLiteral("/saved.txt");
  SetReportTextNameChooser([&saved](QWidget*, const QString& suggested) {
    // The suggested name does not come from the window title, which is set in this case.
    EXPECT_EQ(suggested, QStringLiteral("Неозаглавен.txt"));
    return saved;
  });
  EXPECT_TRUE(view.SaveAsText());
  EXPECT_EQ(readFile(saved), WideStringToString(ReportPagesAsText(twoPages()), 1251));
}

TEST_F(ReportView, DosViewWritesDosTxtIntoThePrivateFolderAndStartsTheSettingsCommand)
{
  TReportPreview view(twoPages(), QString());
  UseOperatorDosPrint(view);
  EXPECT_TRUE(view.DosView());
  const QString dos = DosPrintFolder() + QStringLiteral("/dos.txt");
  EXPECT_NE(DosPrintFolder(), WorkFolder);
  EXPECT_EQ(runs, QStringList{QStringLiteral("lp ") + dos});
  // The report text goes to 1251 first and its Cyrillic letters are then changed to their DOS
  // codes, so the bytes differ from those SaveAsText writes.
  EXPECT_EQ(readFile(dos), WindowsCyrillicLettersToDos(WideStringToString(ReportPagesAsText(twoPages()), 1251)));
  EXPECT_FALSE(QFileInfo::exists(WorkFolder + QStringLiteral("/dos.txt")));
  // Changed after the view was built: the command is looked up at each DosView call, not kept from
  // the start.
  TDM::SetSetting(LoggedOperator, QStringLiteral("dosprint"), QStringLiteral("prinvex"));
  result = -1; // the command could not be started
  EXPECT_FALSE(view.DosView());
  EXPECT_EQ(runs.last(), QStringLiteral("prinvex ") + dos);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"prinvex\" не може да бъде стартирана")));
}

TEST_F(ReportView, AFileThatCannotBeWrittenStartsNothing)
{
  TReportPreview view(twoPages(), QString());
  UseOperatorDosPrint(view);
  // A folder in the place of "dos.txt" keeps the file from being written.
  const QString dos = DosPrintFolder() + QStringLiteral("/dos.txt");
  QFile::remove(dos); // left by an earlier view of this program
  ASSERT_TRUE(QDir().mkpath(dos));
  QuietProcessingMessage.clear();
  EXPECT_FALSE(view.DosView());
  // The folder is shared with the other cases of this program, so leaving the obstacle there would
  // make their DOS views fail.
  QDir().rmdir(dos);
  EXPECT_TRUE(runs.isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при опит за писане!")));
  const QString missing = WorkFolder + QStringLiteral("/missing");
  SetReportTextNameChooser([&missing](QWidget*, const QString&) { return missing + QStringLiteral("/saved.txt"); });
  // Both failures give the same message, so without clearing it the first would satisfy the second
  // check.
  QuietProcessingMessage.clear();
  EXPECT_FALSE(view.SaveAsText());
  // A failed save must leave the window usable.
  EXPECT_TRUE(view.isEnabled());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при опит за писане!")));
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(ReportView, DosSettingStartsTheViewAndClosesTheWindow)
{
  DosPrintView = true;
  TReportPreview view(twoPages(), QString());
  UseOperatorDosPrint(view);
  view.Timer1->setInterval(10);
  QTimer::singleShot(0, &view, [&view] { view.show(); });
  // exec returns only once the window closes, which here is the work of Timer1 after the DOS view
  // has run. The local result hides the fixture's member, which stays 0, so the runner reports
  // success.
  const int result = view.exec();
  EXPECT_EQ(result, int(QDialog::Rejected));
  EXPECT_TRUE(view.dosMode());
  EXPECT_EQ(runs, QStringList{QStringLiteral("lp ") + DosPrintFolder() + QStringLiteral("/dos.txt")});
}

} // namespace
