/*
 * Presses the grid's report and export keys and checks what arrives at the external library. A
 * stub library stands in its place and keeps its last call as one line of text, which the tests
 * compare piece by piece. Failures to find the library or a procedure are read from
 * QuietProcessingMessage, which is cleared before each key so that an older message cannot pass
 * for a new one.
 */
#include "ExportFuncU.h"
#include "LegacyGridFixture.h"

#include <QDir>
#include <QLibrary>

namespace LegacyQorDBGridReportsTest {
using namespace Legacy;


class GridReports : public LegacyGridForm {
protected:
  void SetUp() override
  {
    LegacyGridForm::SetUp();
    SetLibraryFolder(QStringLiteral(VAZIRUV_STUB_DIR));
  }
  void TearDown() override
  {
    SetLibraryFolder(QString());
    LegacyGridForm::TearDown();
  }
  // Resolves the stub's exported function and copies the string it points to. If that fails, a
  // marker text is returned, so the comparison fails readably instead of dereferencing null.
  QString lastCall()
  {
    QLibrary lib(QStringLiteral(VAZIRUV_STUB_DIR "/libVaziruv.so"));
    auto* f = reinterpret_cast<const QString* (*)()>(lib.resolve("VaziruvStubLastCall"));
    return f ? *f() : QStringLiteral("<stub not loaded>");
  }
};


TEST_F(GridReports, F3ReportsAllRowsWithTheFixedArgumentsInAPrivateTemporaryFolder)
{
  grid->TopText = QStringLiteral("горе");
  int before = 0;
  int after = 0;
  grid->BeforeSendToSpr = [&](Legacy::TQorDBGrid&) { ++before; };
  grid->AfterSendToSpr = [&](Legacy::TQorDBGrid&) { ++after; };
  goTo(17, 2);
  key(Qt::Key_F3);
  const QString call = lastCall();
  EXPECT_TRUE(call.startsWith(QStringLiteral("rows=300;defs=1;defsInTemp=1;args=0,.,0,1,1,TESMAR,Operator,36535,36666;"
                                             "once=0;txt=Tesmar;emptyspr=<none>;directspravka=<none>;TopText=горе;DownText=;temp=")))
      << call.toStdString();
  // The folder name is not known beforehand, so the fixed part is matched as a prefix and the path
  // is cut out after ";temp=".
  const QString temp = call.section(QStringLiteral(";temp="), 1);
  EXPECT_FALSE(QDir(temp).exists()) << "the private folder and its files are gone";
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(ds->recNo(), 17) << "position restored";
}

TEST_F(GridReports, CtrlF2OverMarkedRowsUsesTheEditorMode)
{
  grid->SetNewMultiSelect(true);
  goTo(3, 1);
  grid->SelectedRows().setCurrentRowSelected(true);
  goTo(9, 1);
  grid->SelectedRows().setCurrentRowSelected(true);
  key(Qt::Key_F2, Qt::ControlModifier);
  const QString call = lastCall();
  // Only the marked rows 3 and 9 are passed on, not the whole set.
  EXPECT_TRUE(call.startsWith(QStringLiteral("rows=2;"))) << call.toStdString();
  EXPECT_TRUE(call.contains(QStringLiteral(";directredactor=<none>;"))) << call.toStdString();
}

TEST_F(GridReports, InactiveBlockReportsAllRowsAndExcelGetsTheBlock)
{
  goTo(5, 1);
  key(Qt::Key_F7);
  // F7 sets the start at row 5 and F8 the end at row 3, which gives no active block, so F3 takes
  // all 300 rows. Moving the end to row 8 makes the block 5 to 8, four rows with both ends
  // included.
  goTo(3, 2);
  key(Qt::Key_F8);
  key(Qt::Key_F3);
  EXPECT_TRUE(lastCall().startsWith(QStringLiteral("rows=300;"))) << "the end above the start";
  goTo(8, 2);
  key(Qt::Key_F8);
  key(Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(lastCall(), QStringLiteral("excel rows=4 header=0 footer=0"));
}

TEST_F(GridReports, MissingProcedureAndLibraryMessages)
{
  QuietProcessingMessage.clear();
  key(Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Не е открита процедурата \"ExportInOpenOffice\" в модулът \"Vaziruv.dll\"!"));
  // A fresh folder without the library separates this case from the one above, where the library
  // loads but lacks the procedure.
  SetLibraryFolder(TestSupport::newTempFolder(QStringLiteral("nolibs")));
  QuietProcessingMessage.clear();
  key(Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"Vaziruv.dll\"!"));
  QuietProcessingMessage.clear();
  key(Qt::Key_F3);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Библиотеката \"Vaziruv.dll\" не е намерена!")))
      << QuietProcessingMessage.toStdString();
}

TEST_F(GridReports, CtrlF7PastesRowsWhenOnlyThePasteKeyIsEnabled)
{
  // Clearing this bit turns off the export meaning of Ctrl+F7, leaving the paste. The block is row
  // 1 alone, so the count goes from 300 to 301.
  grid->KeyOptions &= ~(1u << dgkCtrlF7);
  goTo(1, 1);
  key(Qt::Key_F7);
  key(Qt::Key_F8);
  key(Qt::Key_C, Qt::ControlModifier);
  key(Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 301);
}

} // namespace LegacyQorDBGridReportsTest
