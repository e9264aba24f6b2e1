/*
 * Drives the report output settings window, its row-function and key-field dialogs, the designers
 * it opens and the fixed-table tab with gtest. The fixture fills a two-row source, builds
 * definition tables in a temporary folder, posts one report row and publishes all of this through
 * the process-wide CallContext(). A test then works the widgets directly and reads the result back
 * from the tunes, the spr row or a second window. Modal windows are answered by a callback
 * registered through ModalDriver::onNextModal before the call that opens them, while message boxes
 * and file prompts take answers queued in ScriptedAnswers. The context, the hooks and the answer
 * queue outlive a single test, so whoever changes them has to put them back.
 */
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ObjRefU.h"
#include "QStringPrint.h"
#include "ReportCallContext.h"
#include "ReportResultRoad.h"
#include "DataSource.h"
#include "FormulaDialogs.h"
#include "SprNastU.h"
#include "SqlDataSet.h"
#include "TestSupport.h"
#include "TextFileLines.h"
#include "FixedTablesPage.h"
#include "FixedTableDialogs.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "ObjListU.h"
#include "ObjectEditors.h"
#include "EditorPageHooks.h"
#include "FixedTableEditing.h"
#include "ReportEntry.h"
#include "ReForm.h"
#include "ParamChoise.h"
#include "QorDBGrid.h"
#include "TunesKeys.h"
#include "UdmM.h"
#include "VaziruvLibraryExports.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QApplication>
#include <QPixmap>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QValidator>

#include <gtest/gtest.h>

namespace SprNastTest {

// A report over a small source: the definitions in a folder of the case,
// one spr row whose fields come from the source.
class TSprNastFixture : public ::testing::Test {
protected:
  // The context is copied before anything is changed, so TearDown has the right state to put back
  // even if one of the assertions here fails, as gtest still calls TearDown then. The tables are
  // created before they are opened, and the report row is added only once they are open.
  void SetUp() override
  {
    ScriptedAnswers::clear();
    saved_ = CallContext();
    folder_ = TestSupport::newTempFolder(QStringLiteral("sprnast"));
    CallContext().DefinitionsFolder = folder_;
    CallContext().ReportGroup = 1;
    source_.addField(QStringLiteral("Name"), FieldType::String, 20);
    source_.addField(QStringLiteral("Amount"), FieldType::Float);
    source_.open();
    // Later expectations rest on these two rows: a run yields 2 records, the amounts add up to
    // 12.5 + 7.0 = 19.5, and the two names become the key values of the Excel map. Changing them
    // means changing those tests too.
    for (auto [name, amount] : {std::pair{"Иван", 12.5}, std::pair{"Мария", 7.0}}) {
      source_.append();
      source_.field(0)->setAsString(QString::fromUtf8(name));
      source_.field(1)->setAsFloat(amount);
      source_.post();
    }
    // The context holds plain pointers to the fixture's own members, here and for the data module
    // below. They are valid only while the fixture lives, which is why TearDown has to restore the
    // old context.
    CallContext().SourceDataSet = &source_;
    dm_.setDefinitionsFolder(folder_);
    ASSERT_TRUE(dm_.CreateOrUpgradeTables());
    ASSERT_TRUE(dm_.OpenTables(true));
    CallContext().DataModule = &dm_;
    dm_.spr()->append();
    dm_.spr()->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Заплати"));
    dm_.spr()->post();
    // The key is read back from the row after post() instead of being assumed, and the tests use
    // it to name the report. The cursor is left on this row, which sprColumn() depends on.
    number_ = dm_.spr()->fieldByName(QStringLiteral("Spr"))->asInteger();
    DesignerHooks() = {};
  }
  void TearDown() override
  {
    // The hooks installed by tests capture local variables by reference. Dropping them here keeps
    // a later test from calling into a finished one.
    DesignerHooks() = {};
    ScriptedAnswers::clear();
    dm_.CloseTables();
    CallContext() = saved_;
  }
  // Hands out a reference, so assigning to a member in a test changes the hooks the window itself
  // looks at.
  static TSprNast::Designers& DesignerHooks() { return TSprNast::DesignerHooks(); }
  QStringList tuneLines() const { return dm_.tunes(); }
  // Reads from the current record of spr, not by report number. A test that moves the cursor has
  // to bring it back before it asks for a column.
  QVariant sprColumn(const char* name) const { return dm_.spr()->fieldByName(QLatin1String(name))->value(); }

  ReportCallContext saved_;
  QString folder_;
  MemDataSet source_;
  TDmM dm_;
  int number_ = 0;
};

// The row count shows 80 although no tune holds a number, so a default can be told from a stored
// value only by looking at the tunes. The disabled controls each hang on another choice: the row
// count and the end row on FormatExit, the payslip edits on the second Fish button.
TEST_F(TSprNastFixture, AReportWithoutTunesOpensOnTheDefaultsAndWritesNothing)
{
  TSprNast window(dm_, number_);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Настройки"));
  EXPECT_TRUE(window.CheckOf(TunesKey::NullColumn)->isChecked());
  EXPECT_TRUE(window.CheckOf(TunesKey::NullRow)->isChecked());
  EXPECT_EQ(window.SpinOf(TunesKey::RowCount)->value(), 80);
  EXPECT_TRUE(window.RadioOf(TunesKey::ViewKind, 0)->isChecked());
  EXPECT_EQ(window.RadioOf(TunesKey::ViewKind, 0)->text(), QStringLiteral("За печат"));
  EXPECT_TRUE(window.RadioOf(TunesKey::Fish, 0)->isChecked());
  EXPECT_EQ(window.RadioOf(TunesKey::Fish, 0)->text(), QStringLiteral("В рапорт"));
  EXPECT_TRUE(window.RadioOf(TunesKey::NoEndDefaultPrint, 0)->isChecked());
  EXPECT_EQ(window.RadioOf(TunesKey::NoEndDefaultPrint, 0)->text(), QStringLiteral("Custom"));
  EXPECT_FALSE(window.CheckOf(TunesKey::FormatExit)->isChecked());
  EXPECT_FALSE(window.SpinOf(TunesKey::RowCount)->isEnabled()) << "lines per page only while \"Активно\"";
  EXPECT_FALSE(window.EditOf(TunesKey::EndRow)->isEnabled());
  EXPECT_FALSE(window.FishWidth->isEnabled()) << "payslip text layout only \"В редактор\"";
  EXPECT_EQ(window.DirectSp->currentIndex(), 0);
  // Edits in this window are stored as soon as a control changes, so filling the controls during
  // construction could write tunes by accident. An empty list shows that opening the window leaves
  // the report untouched.
  EXPECT_TRUE(tuneLines().isEmpty()) << "opening stores nothing: " << tuneLines().join(';').toStdString();
  QStringList pages;
  for (int i = 0; i < window.Pages->count(); ++i)
    pages << window.Pages->tabText(i);
  EXPECT_EQ(pages, (QStringList{"Файлове", "Текст", "Печат", "Страници", "Други", "Макетиран Excel"}));
}

// The settings window has no confirming button: Enter in a number presses
// none of its buttons (descriptions, saving the report, choosing files);
// Enter on one of them tabbed to presses that one.
TEST_F(TSprNastFixture, EnterPressesNoButton)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TSprNast window(dm_, number_);
  window.show();
  QList<QWidget*> typed;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    // Spin boxes and editable combo boxes contain a line edit of their own. That inner edit is
    // skipped: a spin box is listed once as itself, and a combo box not at all. The visibility
    // test limits the list to the page on show, so show() has to come before this loop.
    const bool own = edit && !edit->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
                     !qobject_cast<QComboBox*>(w->parentWidget());
    if ((own || qobject_cast<QAbstractSpinBox*>(w)) && w->isVisible())
      typed << w;
  }
  // With an empty list the Enter check below would have no field to try and would prove nothing.
  ASSERT_FALSE(typed.isEmpty());
  ModalDriver::expectEnterRule(window, QString(), typed);
}

// The tunes are written before the window is built, because it is the constructor that loads them.
// The values also show the encodings it accepts: -1 selects the second ViewKind button, 1 counts
// as ticked for FormatExit although a click stores -1, and EndPagesAlign takes the button index
// itself.
TEST_F(TSprNastFixture, StoredTunesOpenAsWritten)
{
  dm_.SetTune(TunesKey::NullRow, QStringLiteral("0"));
  dm_.SetTune(TunesKey::RowCount, QStringLiteral("0"));
  dm_.SetTune(TunesKey::ViewKind, QStringLiteral("-1"));
  dm_.SetTune(TunesKey::FormatExit, QStringLiteral("1"));
  dm_.SetTune(TunesKey::EndPagesAlign, QStringLiteral("2"));
  dm_.SetTune(TunesKey::FishE, QStringLiteral("80;30;|;"));
  dm_.SetTune(TunesKey::TextFilePath, QStringLiteral("/data/out.txt"));
  TSprNast window(dm_, number_);
  EXPECT_FALSE(window.CheckOf(TunesKey::NullRow)->isChecked());
  EXPECT_TRUE(window.CheckOf(TunesKey::NullColumn)->isChecked());
  EXPECT_EQ(window.SpinOf(TunesKey::RowCount)->value(), 80) << "0 shows 80";
  EXPECT_TRUE(window.RadioOf(TunesKey::ViewKind, 1)->isChecked());
  EXPECT_TRUE(window.CheckOf(TunesKey::FormatExit)->isChecked());
  EXPECT_TRUE(window.SpinOf(TunesKey::RowCount)->isEnabled());
  EXPECT_TRUE(window.RadioOf(TunesKey::EndPagesAlign, 2)->isChecked());
  EXPECT_EQ(window.FishWidth->text(), QStringLiteral("80"));
  EXPECT_EQ(window.FishLines->text(), QStringLiteral("30"));
  EXPECT_EQ(window.FishSeparator->text(), QStringLiteral("|"));
  EXPECT_EQ(window.EditOf(TunesKey::TextFilePath)->text(), QStringLiteral("/data/out.txt"));
}

// Nothing is confirmed or saved here; each check reads the data module right after the widget
// changes. A ticked box is stored as -1 and a cleared one as 0. Radio groups differ: the second
// button of BeginPagesAlign stores its index 1, while the second button of NoEndDefaultPrint
// stores -1 like a flag.
TEST_F(TSprNastFixture, ChangesAreStoredAtOnce)
{
  TSprNast window(dm_, number_);
  window.CheckOf(TunesKey::FormatExit)->click();
  EXPECT_EQ(dm_.GetTune(TunesKey::FormatExit), QVariant(-1));
  EXPECT_TRUE(window.Description().Tunes.GetBool(TunesKey::FormatExit)) << "the description follows";
  // BeginSumRed depends on SumRed. Switching SumRed off does more than disable the dependent box:
  // it unticks it and stores 0, so no stale -1 stays behind in a control the user can no longer
  // reach.
  window.CheckOf(TunesKey::SumRed)->click();
  ASSERT_TRUE(window.CheckOf(TunesKey::BeginSumRed)->isEnabled());
  window.CheckOf(TunesKey::BeginSumRed)->click();
  EXPECT_EQ(dm_.GetTune(TunesKey::BeginSumRed), QVariant(-1));
  window.CheckOf(TunesKey::SumRed)->click();
  EXPECT_FALSE(window.CheckOf(TunesKey::BeginSumRed)->isEnabled());
  EXPECT_FALSE(window.CheckOf(TunesKey::BeginSumRed)->isChecked());
  EXPECT_EQ(dm_.GetTune(TunesKey::BeginSumRed), QVariant(0)) << "cleared with \"Сумарен ред\"";

  window.SpinOf(TunesKey::RowCount)->setValue(60);
  EXPECT_EQ(dm_.GetTune(TunesKey::RowCount), QVariant(60));
  window.RadioOf(TunesKey::BeginPagesAlign, 1)->click();
  EXPECT_EQ(dm_.GetTune(TunesKey::BeginPagesAlign), QVariant(1));
  window.RadioOf(TunesKey::NoEndDefaultPrint, 1)->click();
  EXPECT_EQ(dm_.GetTune(TunesKey::NoEndDefaultPrint), QVariant(-1));

  EXPECT_FALSE(window.EditOf(TunesKey::TextSeparator)->isEnabled());
  window.CheckOf(TunesKey::WithSeparators)->click();
  EXPECT_TRUE(window.EditOf(TunesKey::TextSeparator)->isEnabled());

  QLineEdit* path = window.EditOf(TunesKey::TextFilePath);
  path->setText(QStringLiteral("/tmp/x.txt"));
  EXPECT_EQ(dm_.GetTune(TunesKey::TextFilePath), QVariant(QStringLiteral("/tmp/x.txt")));
  // An emptied output path takes its line out of the tunes altogether. The loop looks through the
  // raw lines because reading the value alone would not tell a missing line from an empty one.
  path->clear();
  for (const QString& line : tuneLines())
    EXPECT_FALSE(line.startsWith(QStringLiteral("TextFilePath"), Qt::CaseInsensitive)) << line.toStdString();
  // The text is set first so that clear() is a real change; a line edit that is already empty
  // reports no change, and nothing would be stored. In contrast to the path, the line "BeginRow="
  // has to remain.
  window.EditOf(TunesKey::BeginRow)->setText(QStringLiteral("HDR"));
  window.EditOf(TunesKey::BeginRow)->clear();
  EXPECT_TRUE(tuneLines().join(';').contains(QStringLiteral("BeginRow="), Qt::CaseInsensitive))
      << "other texts keep an empty line";
}

// These settings live in columns of the spr row instead of tunes. The paper and orientation
// buttons are stored counting from 1, so Orientation[1] gives Or = 2 and Paper[0] gives Pap = 1.
// DirectSp stores its index, 8 for the ninth item, with index 0 kept as Null.
TEST_F(TSprNastFixture, HeaderColumnsAndTheDirectOutputKind)
{
  TSprNast window(dm_, number_);
  window.DirectSp->setCurrentIndex(8);
  EXPECT_EQ(window.DirectSp->currentText(), QStringLiteral("Непрекъснат печат"));
  EXPECT_EQ(sprColumn("directSp"), QVariant(8));
  window.DirectSp->setCurrentIndex(0);
  EXPECT_TRUE(sprColumn("directSp").isNull()) << "the empty item stores Null";
  window.Orientation[1]->click();
  window.Paper[0]->click();
  window.Fonts->setText(QStringLiteral("10"));
  window.Margin[1]->setText(QStringLiteral("15"));
  window.TopMemo->setPlainText(QStringLiteral("Ведомост"));
  EXPECT_EQ(sprColumn("Or").toInt(), 2);
  EXPECT_EQ(sprColumn("Pap").toInt(), 1);
  EXPECT_EQ(sprColumn("Fonts").toInt(), 10);
  EXPECT_EQ(sprColumn("L").toInt(), 15);
  EXPECT_EQ(sprColumn("H").toString(), QStringLiteral("Ведомост"));
  EXPECT_EQ(window.Description().Tunes.GetInt(QStringLiteral("Or")), 2);
  EXPECT_FALSE(window.Description().Tunes.HasValue(QStringLiteral("H"))) << "the texts are no keys of the description";
  // A second window loads everything from the row again, which proves that the values survive the
  // trip through the table and do not merely sit in the first window's widgets.
  TSprNast again(dm_, number_);
  EXPECT_TRUE(again.Orientation[1]->isChecked());
  EXPECT_EQ(again.Margin[1]->text(), QStringLiteral("15"));
  EXPECT_EQ(again.TopMemo->toPlainText(), QStringLiteral("Ведомост"));
}

// Changing any of the three edits has to leave the joined tune complete, so after the last one it
// reads "70;25;#;". The edits can be used only after the second Fish button is chosen, which
// itself stores -1.
TEST_F(TSprNastFixture, PayslipTextLayoutStoresTheThreeEdits)
{
  TSprNast window(dm_, number_);
  window.RadioOf(TunesKey::Fish, 1)->click();
  EXPECT_EQ(dm_.GetTune(TunesKey::Fish), QVariant(-1));
  ASSERT_TRUE(window.FishWidth->isEnabled());
  window.FishWidth->setText(QStringLiteral("70"));
  window.FishLines->setText(QStringLiteral("25"));
  window.FishSeparator->setText(QStringLiteral("#"));
  EXPECT_EQ(dm_.GetTune(TunesKey::FishE), QVariant(QStringLiteral("70;25;#;")));
  // validate() takes both arguments by non-const reference, hence the named variables. The
  // position 2 is the end of "7a". The separator edit has no validator because it must accept
  // characters such as "#" or "|".
  QString typed = QStringLiteral("7a");
  int at = 2;
  EXPECT_EQ(window.FishWidth->validator()->validate(typed, at), QValidator::Invalid) << "digits only";
  EXPECT_EQ(window.FishSeparator->validator(), nullptr);
}

// Focus is put in the top memo on purpose while the menu is requested on the bottom one. The
// placeholder has to follow the memo that asked for the menu, so an implementation that looked at
// the focus would change "Горе" and fail.
TEST_F(TSprNastFixture, PlaceholderGoesIntoTheMemoTheMenuWasOpenedOn)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  TSprNast window(dm_, number_);
  window.TopMemo->setPlainText(QStringLiteral("Горе"));
  window.TopMemo->setFocus();
  window.BottomMemo->setPlainText(QStringLiteral("Период: "));
  // setPlainText() leaves the caret at the start of the text. It is moved to the end so that "@4@"
  // lands after "Период: " and not in front of it.
  QTextCursor end = window.BottomMemo->textCursor();
  end.movePosition(QTextCursor::End);
  window.BottomMemo->setTextCursor(end);
  emit window.BottomMemo->customContextMenuRequested(QPoint(1, 1));
  window.PlaceholderMenu->hide();
  QAction* fromDate = window.PlaceholderMenu->actions().at(4);
  EXPECT_EQ(fromDate->text(), QStringLiteral("От дата"));
  fromDate->trigger();
  EXPECT_EQ(window.BottomMemo->toPlainText(), QStringLiteral("Период: @4@"));
  EXPECT_EQ(window.TopMemo->toPlainText(), QStringLiteral("Горе"));
  EXPECT_EQ(sprColumn("F").toString(), QStringLiteral("Период: @4@"));
}

// These helpers only build strings, so no fixture is needed. The length comes before the
// alignment, where 1 is centred and 2 is right: SumRowFunction("Amount", 12, 2) gives
// "SUM(Amount,12,2)".
TEST(TSprNastRowFunctions, TextsOfTheRowFunctions)
{
  EXPECT_EQ(SumRowFunction(QStringLiteral("Amount"), 12, 2), QStringLiteral("SUM(Amount,12,2)"));
  EXPECT_EQ(CountRowFunction(0, 2), QStringLiteral("COUNT(0,2)"));
  EXPECT_EQ(DateRowFunction(QStringLiteral("ddmmyy"), 6, 1), QStringLiteral("DATE(ddmmyy,6,1)"));
  EXPECT_EQ(RowFunctionDateFormats().size(), 16);
  EXPECT_EQ(FishEValue(QStringLiteral("80"), QStringLiteral("30"), QStringLiteral("|")), QStringLiteral("80;30;|;"));
}

// Ticking RTFFormat makes the file name in RTFOut mandatory. While it is empty, both close() and
// OpenBlankDescription() refuse with the same message, and once it is filled both go through.
TEST_F(TSprNastFixture, AnOutputFileIsNeededToCloseOrDescribeTheBlank)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  TSprNast window(dm_, number_);
  int opened = 0;
  // Replaces the real blank editor with a counter, so the test can tell a refusal, which leaves 0,
  // from a call that got through, which gives 1.
  DesignerHooks().blank = [&opened](TSprDescription&, QWidget*) { ++opened; };
  window.CheckOf(TunesKey::RTFFormat)->click();
  EXPECT_TRUE(window.EditOf(TunesKey::RTFOut)->isEnabled());
  // Starts from another page, because otherwise the jump to page 0 after the refused close could
  // not be seen.
  window.Pages->setCurrentIndex(3);
  window.show();
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.Pages->currentIndex(), 0) << "page \"Файлове\" shown";
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(window.OpenBlankDescription());
  EXPECT_EQ(opened, 0);
  const QString error = QStringLiteral("Полето \"Име и път до изходния файл\" трябва да е попълнено!");
  EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{error, error}));
  window.EditOf(TunesKey::RTFOut)->setText(QStringLiteral("/tmp/out.rtf"));
  EXPECT_TRUE(window.OpenBlankDescription());
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(window.close());
}

// Each designer is replaced by a hook that records what it was given. The payslip and common blank
// hooks receive the result as an argument, while the continuous one reads it from the description;
// -1 stands for no result at all. BlancVal makes the window run the report first, which gives the
// 2 source rows.
TEST_F(TSprNastFixture, DesignersOpenOverTheReport)
{
  TSprNast window(dm_, number_);
  int rows = -1;
  DesignerHooks().payslips = [&rows](TSprDescription& d, DataSet* result, QWidget*) {
    EXPECT_EQ(d.Name, QStringLiteral("Заплати"));
    rows = result ? result->recordCount() : -1;
  };
  window.PayslipDescription->click();
  EXPECT_LE(rows, 0) << "not run without \"Със стойности\"";
  window.CheckOf(TunesKey::BlancVal)->click();
  window.PayslipDescription->click();
  EXPECT_EQ(rows, 2) << "run first with \"Със стойности\"";

  int continuous = -1;
  DesignerHooks().continuous = [&continuous](TSprDescription& d, QWidget*) {
    continuous = d.ResultTable() ? d.ResultTable()->recordCount() : -1;
  };
  window.ContinuousDescription->click();
  EXPECT_EQ(continuous, 2);

  QString header;
  // MaketCmnResult sends the blank button's work to this hook instead of the plain blank one, and
  // CBValues adds the result. The three facts are joined into one string: the report name with the
  // context's title, "Заплати, м. 05", then the blank's path, then 2 records.
  DesignerHooks().commonBlank = [&header](DataSet& h, const QString& blank, DataSet* result, QWidget*) {
    header = h.fieldByName(QStringLiteral("SprName"))->asString() + QLatin1Char('|') + blank + QLatin1Char('|') +
             QString::number(result ? result->recordCount() : -1);
  };
  CallContext().ReportTitle = QStringLiteral("м. 05");
  window.CheckOf(TunesKey::MaketCmnResult)->click();
  window.CheckOf(TunesKey::CBValues)->click();
  window.EditOf(TunesKey::RTFs)->setText(QStringLiteral("/b/blank.rtf"));
  EXPECT_TRUE(window.OpenBlankDescription());
  EXPECT_EQ(header, QStringLiteral("Заплати, м. 05|/b/blank.rtf|2"));
}

// Compares two roads to the same text. One loads the description from the tables, runs it and
// builds the lines; the other hands the saved SPR file to ForAccount. If saving lost or altered a
// tune that shapes the lines, the two lists would differ.
TEST_F(TSprNastFixture, TheSavedDescriptionRunsToTheReportsOwnTextFileLines)
{
  dm_.SetTune(TunesKey::WithSeparators, QStringLiteral("-1"));
  dm_.SetTune(TunesKey::TextSeparator, QStringLiteral(";"));
  dm_.SetTune(TunesKey::BeginRow, QStringLiteral("COUNT(0,0)"));
  TSprNast window(dm_, number_);
  const QString file = folder_ + QStringLiteral("/Заплати.SPR");
  // A file with foreign content already lies at the target, so the save has to cope with an
  // existing file and not only create a new one.
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("[Old]\nx=1\n");
  old.close();
  // The queued answers are used in the order the window asks: first the file name for the save
  // prompt, then OK for the message that it was written.
  ScriptedAnswers::pushText(file);
  ScriptedAnswers::push(mrOk);
  window.SaveSpr->click();
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{"Запис на справката", "Файлът \"" + file + "\" бе успешно записан!"}));

  std::unique_ptr<TSprDescription> own = LoadReportDescription(dm_, number_);
  TestRunReport(*own, source_);
  ASSERT_NE(own->ResultTable(), nullptr);
  QStringList expected;
  BuildTextFileLines(*own->ResultTable(), *own, expected);
  // Two source rows and the BeginRow line make at least 3. The check keeps two empty lists from
  // passing as equal.
  ASSERT_GE(expected.size(), 3);

  // The context is copied and put back around the call, so whatever ForAccount changes in it does
  // not outlast the call. The temporary byte array of the file name lives until the end of that
  // statement, which is long enough for the pointer passed.
  const ReportCallContext keep = CallContext();
  QStringList lines;
  ForAccount(&source_, file.toLocal8Bit().constData(), &lines);
  CallContext() = keep;
  EXPECT_EQ(lines, expected);
}

} // namespace SprNastTest

namespace SprNastTest {

// Every page of the settings window, the fixed-table tab with its object
// list and the object editor draw; with HARVANE_SAMPLE_REPORTS_DIR set
// their pictures are left there to look at.
TEST_F(TSprNastFixture, WindowsDrawEveryPage)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  const QString pictures = qEnvironmentVariable("HARVANE_SAMPLE_REPORTS_DIR");
  // The size hint is raised to at least 760 by 520 so that small forms are drawn with room.
  // Pending events are processed between show() and grab(), which lets the layout settle before
  // the picture is taken.
  auto picture = [&pictures](QWidget& w, const QString& name) {
    w.resize(w.sizeHint().expandedTo(QSize(760, 520)));
    w.show();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull()) << name.toStdString();
    if (!pictures.isEmpty()) {
      EXPECT_TRUE(shot.save(pictures + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
  };
  {
    TSprNast window(dm_, number_);
    for (int i = 0; i < window.Pages->count(); ++i) {
      window.Pages->setCurrentIndex(i);
      picture(window, QStringLiteral("settings-%1").arg(i));
    }
  }
  {
    TFixedTablesTab tab(&dm_);
    tab.ReloadFixedTable(number_);
    tab.Editing().NewTable(4, 3);
    tab.ReloadFixedTable(number_);
    tab.Editing().NewTable(4, 3);
    auto total = std::make_unique<TSingleObject>(&tab.Editing().Table().Objects());
    total->SetText(QStringLiteral("Total := SUM[Amount()]"));
    tab.Editing().Table().Objects().AddUnique(std::move(total));
    // Leaving the tab saves the table with its object, and the reload reads it back, so the
    // pictures show the stored state and not just what was built in memory.
    tab.Leave();
    tab.ReloadFixedTable(number_);
    picture(tab, QStringLiteral("fixed-tab"));
    TMemoEd list(nullptr, true, true, QStringLiteral("(Total)"), &tab.Editing().Table().Objects(), tab.ObjectContext());
    list.setWindowTitle(QStringLiteral("Редакция на клетка от фиксирана таблица"));
    picture(list, QStringLiteral("fixed-cell"));
    TObjCreate editor(nullptr, tab.Editing().Table().Objects().At(0), &tab.Editing().Table().Objects(),
                      tab.ObjectContext());
    picture(editor, QStringLiteral("fixed-object"));
  }
}

} // namespace SprNastTest

namespace SprNastTest {

// The chosen key field is stored by number, not by name: the absolute value of the field's Tag
// goes into ExlKeyField. The window shows the matching name next to it.
TEST_F(TSprNastFixture, ModelledExcelKeyFieldAndItsValues)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  TSprNast window(dm_, number_);
  int nameKey = 0;
  for (int i = 0; i < window.Description().Fields.Count(); ++i)
    if (window.Description().Fields.At(i)->Name == QLatin1String("Name"))
      nameKey = std::abs(window.Description().Fields.At(i)->Tag);
  ASSERT_GT(nameKey, 0);
  // The callback has to be registered first, because ChooseKeyField() does not return until the
  // dialog is closed. It makes the row "Name" current and clicks OK, which accepts the current
  // row. A failed ASSERT inside leaves only the callback, not the test.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* chooser = qobject_cast<Tchst*>(w);
    ASSERT_NE(chooser, nullptr);
    DataSet* fields = chooser->Grid->GetDataSet();
    ASSERT_TRUE(fields->locate(QStringLiteral("Fn"), QStringLiteral("Name")));
    chooser->btnOk->click();
  });
  window.ChooseKeyField();
  EXPECT_EQ(sprColumn("ExlKeyField").toInt(), nameKey);
  EXPECT_EQ(sprColumn("ft").toInt(), 1) << "a report without table columns chooses among its fields";
  EXPECT_EQ(window.KeyFieldName->text(), QStringLiteral("Name"));

  SqlTableDataSet* xls = dm_.table(QStringLiteral("sprxls"));
  xls->append();
  xls->fieldByName(QStringLiteral("KeyValue"))->setAsString(QStringLiteral("Мария"));
  xls->fieldByName(QStringLiteral("PaceInExcel"))->setAsString(QStringLiteral("B2"));
  xls->post();
  // The first call adds "Иван", since "Мария" is already mapped to B2. The second finds nothing
  // missing and must add nothing, so two rows remain and not three or four.
  window.FillAllKeyValues();
  window.FillAllKeyValues();
  QStringList keys;
  for (int r = 0; r < xls->recordCount(); ++r)
    keys << xls->valueAt(r, xls->fieldByName(QStringLiteral("KeyValue"))).toString();
  // "Мария" was entered before "Иван" was filled in, so the keys are sorted to compare the set of
  // values and not the order of rows.
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"Иван", "Мария"})) << "each missing value once, the present one kept";
}

} // namespace SprNastTest

namespace SprNastTest {

// The second argument of InsertRowFunction picks the function: 0 sum, 1 row count, 2 date. The
// caret starts between the brackets, and every insertion leaves it behind the new text, so the
// three functions line up in order before the closing bracket.
TEST_F(TSprNastFixture, RowFunctionsGoInAtTheCaret)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  TSprNast window(dm_, number_);
  QLineEdit* begin = window.EditOf(TunesKey::BeginRow);
  begin->setText(QStringLiteral("[]"));
  begin->setCursorPosition(1);
  // "Сума на колона": the field chooser over the summable fields; its box
  // asks for the length and alignment, starting at 0 and right.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* chooser = qobject_cast<Tchpols*>(w);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->ChangeParams->isVisibleTo(chooser));
    DataSet* rows = chooser->Grid->GetDataSource() ? chooser->Grid->GetDataSource()->dataSet() : nullptr;
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->recordCount(), 1) << "only the float and integer fields";
    chooser->ChangeParams->setChecked(true);
    // Ticking ChangeParams makes OK open a second dialog from within the first, so its callback
    // must be in place before that click. Only the length is changed, from 0 to 12, and the
    // alignment stays 2, which yields "SUM(Amount,12,2)".
    ModalDriver::onNextModal([](QWidget* lengths) {
      auto* funcVar = qobject_cast<TFuncVar*>(lengths);
      ASSERT_NE(funcVar, nullptr);
      EXPECT_EQ(funcVar->Length(), QStringLiteral("0"));
      EXPECT_EQ(funcVar->AlignmentIndex(), 2);
      funcVar->SetLength(QStringLiteral("12"));
      funcVar->btnOk->click();
    });
    chooser->btnOk->click();
  });
  window.InsertRowFunction(begin, 0);
  EXPECT_EQ(begin->text(), QStringLiteral("[SUM(Amount,12,2)]"));
  EXPECT_EQ(dm_.GetTune(TunesKey::BeginRow), QVariant(QStringLiteral("[SUM(Amount,12,2)]")));
  // "Форматирана дата": the formats, centred unless the box is ticked.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* chooser = qobject_cast<Tchpols*>(w);
    ASSERT_NE(chooser, nullptr);
    DataSet* rows = chooser->Grid->GetDataSource()->dataSet();
    EXPECT_EQ(rows->recordCount(), 16);
    // The last of the 16 formats is "yyyy". ChangeParams is left alone here, so no length is asked
    // for and the text becomes "DATE(yyyy,0,1)".
    rows->last();
    chooser->btnOk->click();
  });
  window.InsertRowFunction(begin, 2);
  EXPECT_EQ(begin->text(), QStringLiteral("[SUM(Amount,12,2)DATE(yyyy,0,1)]"));
  // "Брой редове": the length and alignment dialog alone.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* funcVar = qobject_cast<TFuncVar*>(w);
    ASSERT_NE(funcVar, nullptr);
    funcVar->SetLength(QStringLiteral("5"));
    funcVar->btnOk->click();
  });
  window.InsertRowFunction(begin, 1);
  EXPECT_EQ(begin->text(), QStringLiteral("[SUM(Amount,12,2)DATE(yyyy,0,1)COUNT(5,2)]"));
}

// "Брой редове" inserts the length its box took: one pasted with a blank
// between its groups as its number, never as 0; a negative one, which the
// output reads as no length, is refused and nothing goes in.
TEST_F(TSprNastFixture, TheRowCountGetsTheLengthItsBoxTook)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  TSprNast window(dm_, number_);
  QLineEdit* begin = window.EditOf(TunesKey::BeginRow);
  // An empty second text marks input that must be refused. The others show the clean-up: " 40 "
  // loses its outer blanks, and "2 200" becomes 2200 and is cut neither to 2 nor to 0.
  const struct {
    const char* pasted;
    const char* inserted;
  } rows[] = {{"5", "COUNT(5,2)"}, {" 40 ", "COUNT(40,2)"}, {"2 200", "COUNT(2200,2)"}, {"-5", ""}};
  for (const auto& row : rows) {
    begin->clear();
    // Only the refused row needs the queued OK, for its message. Clearing first keeps an answer
    // left over from an accepted row from piling up in the queue.
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrOk);
    bool stayedOpen = false;
    ModalDriver::onNextModal([&stayedOpen, &row](QWidget* w) {
      auto* funcVar = qobject_cast<TFuncVar*>(w);
      ASSERT_NE(funcVar, nullptr);
      funcVar->SetLength(QString::fromUtf8(row.pasted));
      funcVar->btnOk->click();
      stayedOpen = funcVar->isVisible();
      // A refused value leaves the dialog open, and InsertRowFunction() would then never return,
      // so the callback cancels it. The flag is recorded before that, as afterwards the dialog is
      // closed in either case.
      if (stayedOpen)
        funcVar->btnCancel->click();
    });
    window.InsertRowFunction(begin, 1);
    EXPECT_EQ(begin->text(), QString::fromUtf8(row.inserted)) << row.pasted;
    EXPECT_EQ(stayedOpen, *row.inserted == '\0') << row.pasted;
  }
}

// Checks the hooks through which the report editor reaches the fixed-table page and the settings
// window. They are emptied first, so it is InstallDefaultReportRoads() that has to fill them.
TEST_F(TSprNastFixture, TheEntryGivesTheEditorBothPages)
{
  ReportEditorPageHooks() = {};
  InstallDefaultReportRoads();
  ASSERT_TRUE(ReportEditorPageHooks().fixedTablesPage);
  ASSERT_TRUE(ReportEditorPageHooks().outputSettings);
  {
    QWidget editor;
    std::unique_ptr<TFixedTablesPage> page = ReportEditorPageHooks().fixedTablesPage(dm_, &editor);
    auto* tab = qobject_cast<TFixedTablesTab*>(page->Widget());
    ASSERT_NE(tab, nullptr);
    page->SetReport(number_);
    tab->Editing().NewTable(1, 1);
    tab->CBFixedTableActive->setChecked(false);
    EXPECT_FALSE(page->Active());
    page->Leave();
    // A separate editing object reloads the report from storage, so it sees only what Leave()
    // really saved. The table was also switched off before, which shows that an inactive table is
    // still kept.
    TFixedTableEditing saved;
    saved.Reload(number_);
    EXPECT_EQ(saved.Cells().fieldCount(), 1) << "leaving the tab saved the table";
    // An object added and then another report made current: kept.
    auto object = std::make_unique<TSingleObject>(&tab->Editing().Table().Objects());
    object->SetText(QStringLiteral("Total := SUM[Amount()]"));
    tab->Editing().Table().Objects().AddUnique(std::move(object));
    // Switching the report saves the one being left. The number lies well above the only existing
    // report, so the new one has no table: the tab must end up without columns and no file may
    // appear for it.
    page->SetReport(number_ + 100);
    EXPECT_FALSE(tab->Editing().HasColumns());
    saved.Reload(number_);
    EXPECT_EQ(saved.Table().Objects().Count(), 1);
    EXPECT_FALSE(QFile::exists(TSprDescription::IniFileName(number_ + 100)))
        << "a report without a table gets no file";
    // A report deleted meanwhile gets no file again.
    page->SetReport(number_);
    // The report is current in the tab when its row is deleted, and the deletion removes its file.
    // Switching away would normally save the table, which here would bring back a file for a
    // report that no longer exists.
    ASSERT_TRUE(dm_.spr()->locate(QStringLiteral("Spr"), number_));
    dm_.spr()->deleteRecord();
    ASSERT_FALSE(QFile::exists(TSprDescription::IniFileName(number_)));
    page->SetReport(number_ + 100);
    EXPECT_FALSE(QFile::exists(TSprDescription::IniFileName(number_)));
  }
  {
    // The widget may go with its parent before the page.
    auto parent = std::make_unique<QWidget>();
    // The widget belongs to its Qt parent while the page object belongs to the caller. When the
    // parent goes first, Widget() has to turn into null, and Leave() has to cope with having no
    // widget.
    std::unique_ptr<TFixedTablesPage> page = ReportEditorPageHooks().fixedTablesPage(dm_, parent.get());
    parent.reset();
    EXPECT_EQ(page->Widget(), nullptr);
    page->Leave();
  }
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  bool shown = false;
  ModalDriver::onNextModal([&shown](QWidget* w) {
    shown = qobject_cast<TSprNast*>(w) != nullptr;
    w->close();
  });
  ReportEditorPageHooks().outputSettings(dm_, number_, nullptr);
  EXPECT_TRUE(shown);
  // The fixture's TearDown resets only the designer hooks, so these page hooks are emptied here.
  ReportEditorPageHooks() = {};
}

} // namespace SprNastTest

namespace SprNastTest {

// The fixed-table tab over a report of the definition tables.
class FixedTablesReportTest : public TSprNastFixture {
protected:
  ModalDriver::PlatformLimitWarningsAllowed warnings_;
};

// The total is worked out in a run of the report with the fixed table switched off, over the
// source rows: 12.5 + 7.0 = 19.5. The box is checked as ticked before and after, because the run
// has to leave the user's setting as it was.
TEST_F(FixedTablesReportTest, ObjectValuesComeFromARunWithoutTheFixedTable)
{
  TFixedTablesTab tab(&dm_);
  tab.ReloadFixedTable(number_);
  tab.Editing().NewTable(1, 1);
  auto total = std::make_unique<TSingleObject>(&tab.Editing().Table().Objects());
  total->SetText(QStringLiteral("Total := SUM[Amount()]"));
  tab.Editing().Table().Objects().AddUnique(std::move(total));
  tab.Leave();
  tab.ReloadFixedTable(number_);
  ASSERT_TRUE(tab.CBFixedTableActive->isChecked());
  ModalDriver::onNextModal([&tab](QWidget* w) {
    auto* list = qobject_cast<TMemoEd*>(w);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Списък на обектите"));
    list->EvaluateAll();
    EXPECT_TRUE(tab.CBFixedTableActive->isChecked()) << "\"  Активна\" is set back after the run";
    EXPECT_DOUBLE_EQ(list->Mem()->fieldByName(QStringLiteral("Value"))->asFloat(), 19.5)
        << "summed over the report's own rows";
    list->CancelButton->click();
  });
  tab.ToolButton14Click();
}

// NewTable() takes the columns first, so this starts with f0 and f1 over one row. Accepting the
// row dialog's preset choice gives 2 rows, and the column dialog then adds a third column.
TEST_F(FixedTablesReportTest, RowsAndColumnsThroughThePositionDialog)
{
  TFixedTablesTab tab(&dm_);
  tab.ReloadFixedTable(number_);
  tab.Editing().NewTable(2, 1);
  tab.Leave();
  tab.ReloadFixedTable(number_);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* choose = qobject_cast<TPosChoose*>(w);
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->windowTitle(), QStringLiteral("Избор на позиция за ред"));
    EXPECT_EQ(choose->ItemIndex(), 2);
    choose->OkButton->click();
  });
  tab.ToolBtn4Click();
  EXPECT_EQ(tab.Editing().RowCount(), 2);
  // Makes the second column, f1, the current one. "Before the current column" then puts the new
  // column between the two. It is named by the next free number and not by its place, hence f0,
  // f2, f1.
  tab.FixedTableGrid->setCurrentIndex(tab.FixedTableGrid->model()->index(0, 1));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* choose = qobject_cast<TPosChoose*>(w);
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->windowTitle(), QStringLiteral("Избор на позиция за колона"));
    EXPECT_EQ(choose->Item(0)->text(), QStringLiteral("Преди текуща колона"));
    choose->SetItemIndex(0);
    choose->OkButton->click();
  });
  tab.ToolBtn3Click();
  EXPECT_EQ(tab.Editing().Cells().fieldNames(), (QStringList{"f0", "f2", "f1"}));
  ModalDriver::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  tab.ToolBtn3Click();
  EXPECT_EQ(tab.Editing().Cells().fieldCount(), 3) << "a cancelled dialog changes nothing";

  // "Редакция на таблицата" lifts the protection and warns.
  ScriptedAnswers::push(mrOk);
  tab.CBModify->click();
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{"Директната редакция на таблицата може да доведе до потребителски грешки!"});
  EXPECT_FALSE(tab.Editing().Cells().readOnly);
  EXPECT_FALSE(tab.FixedTableGrid->ReadOnly());
  tab.CBModify->click();
  EXPECT_TRUE(tab.Editing().Cells().readOnly);

  const QString file = folder_ + QStringLiteral("/saved.ini");
  ScriptedAnswers::clear();
  ScriptedAnswers::pushText(file);
  tab.ToolBtn2Click();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{"Запис на фиксирана таблица и обектите към нея"});
  // Loads the saved file under another report number, so the column order and the row count can
  // only come from the file and not from what is stored for the first report.
  TFixedTableEditing other;
  other.Reload(number_ + 1);
  ASSERT_TRUE(other.LoadFromFile(file));
  EXPECT_EQ(other.Cells().fieldNames(), (QStringList{"f0", "f2", "f1"}));
  EXPECT_EQ(other.RowCount(), 2);
}

} // namespace SprNastTest

namespace SprNastTest {

// The page index is remembered under the form positions name when the window closes, so the first
// window has to be closed and gone before the second one is built. TearDown resets that name
// together with the context.
TEST_F(TSprNastFixture, ThePageShownLastComesBack)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  CallContext().FormPositionsName = QStringLiteral("SprNastCase");
  const QString programFolder = Legacy::TStoreForm::ProgramFolder();
  // Points the stored form positions at a fresh folder, so the test neither reads nor overwrites
  // those of a real program. The guard puts the old folder back even if an assertion ends the test
  // early.
  Legacy::TStoreForm::SetProgramFolder(TestSupport::newTempFolder(QStringLiteral("program")));
  const auto restore = qScopeGuard([&programFolder] { Legacy::TStoreForm::SetProgramFolder(programFolder); });
  {
    TSprNast window(dm_, number_);
    window.show();
    window.Pages->setCurrentIndex(4);
    EXPECT_TRUE(window.close());
  }
  TSprNast again(dm_, number_);
  EXPECT_EQ(again.Pages->currentIndex(), 4);
}

} // namespace SprNastTest

namespace SprNastTest {

// The designers themselves open over the report and close again.
TEST_F(TSprNastFixture, TheDesignersOpenAndClose)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  TSprNast window(dm_, number_);
  window.CheckOf(TunesKey::BlancVal)->click();
  window.CheckOf(TunesKey::CBValues)->click();
  // The blank editor asks for no file.
  SetBlankFileChooser([](QWidget*, bool, const QString&, const QString&, const QString&) { return QString(); });
  const auto restore = qScopeGuard([] { SetBlankFileChooser({}); });
  window.EditOf(TunesKey::RTFs)->setText(folder_ + QStringLiteral("/blank.rtf"));
  struct Case {
    QPushButton* button;
    const char* className;
  };
  const Case cases[] = {{window.PayslipDescription, "TVouchForm"},
                        {window.ContinuousDescription, "TNoEndPrintEdit"},
                        {window.BlankDescription, "TReForm"}};
  for (const Case& c : cases) {
    QString opened;
    ModalDriver::onNextModal([&opened](QWidget* w) {
      opened = QLatin1String(w->metaObject()->className());
      // A designer may ask whether to keep its changes: no.
      ScriptedAnswers::push(mrNo);
      w->close();
      // A designer may refuse close(), and the click that opened it would then never return.
      // reject() ends the dialog in that case.
      if (w->isVisible())
        static_cast<QDialog*>(w)->reject();
    });
    c.button->click();
    // The refusal queued for the designer may not have been asked for, so it is dropped before the
    // next designer opens.
    ScriptedAnswers::clear();
    EXPECT_EQ(opened, QLatin1String(c.className));
  }
}

} // namespace SprNastTest

namespace SprNastTest {

// The new map row is left unposted on purpose: closing the window has to post it. Had it been
// cancelled, there would be no record; had it been left alone, the table would still be in an
// editing state instead of Browse.
TEST_F(TSprNastFixture, ClosingKeepsAMapRowBeingEdited)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  {
    TSprNast window(dm_, number_);
    window.show();
    SqlTableDataSet* xls = dm_.table(QStringLiteral("sprxls"));
    xls->append();
    xls->fieldByName(QStringLiteral("KeyValue"))->setAsString(QStringLiteral("Иван"));
    xls->fieldByName(QStringLiteral("PaceInExcel"))->setAsString(QStringLiteral("C3"));
    EXPECT_TRUE(window.close());
  }
  SqlTableDataSet* xls = dm_.table(QStringLiteral("sprxls"));
  EXPECT_EQ(xls->state(), DataSetState::Browse);
  ASSERT_EQ(xls->recordCount(), 1);
  EXPECT_EQ(xls->valueAt(0, xls->fieldByName(QStringLiteral("PaceInExcel"))).toString(), QStringLiteral("C3"));
}

} // namespace SprNastTest
