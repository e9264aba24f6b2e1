// The result window: its preparation, the rows it delivers, the one-record
// view, the kinds delivered through hooks, the direct output and the model
// workbook output.
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "MemDataSet.h"
#include "ModelledExcel.h"
#include "ObjRefU.h"
#include "QStringPrint.h"
#include "QorSheetModel.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"
#include "ReportCallContext.h"
#include "ReportPreview.h"
#include "ResultKindHooks.h"
#include "TestSupport.h"
#include "TextFileLines.h"
#include "Tsprrez.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace TsprrezTest {

// ReplaceTextCodes puts values[n] in place of @n@, counting from 0. A code is replaced once in a
// line, so "@1@ - @1@" gives "Алфа - @1@". A number past the end of the list stays as written:
// with seven values "@7@" has nothing to stand for, and "@1" without its closing sign is no code
// at all.
TEST(TsprrezCodes, FirstOccurrencePerLine)
{
  // The last value starts with a space, so "@3@@6@" gives "Мария Отдел Б" although the two codes
  // touch.
  const QStringList values = {QStringLiteral("Заплати, Tesmar"), QStringLiteral("Алфа"), QStringLiteral("09.03.2026"),
                              QStringLiteral("Мария"), QStringLiteral("01.02.2026"), QStringLiteral("28.02.2026"),
                              QStringLiteral(" Отдел Б")};
  struct Case {
    QString line;
    QString expected;
  } cases[] = {
      {QStringLiteral("@1@ - @1@"), QStringLiteral("Алфа - @1@")},
      {QStringLiteral("@0@"), QStringLiteral("Заплати, Tesmar")},
      {QStringLiteral("от @4@ до @5@ (@2@) @3@@6@"),
       QStringLiteral("от 01.02.2026 до 28.02.2026 (09.03.2026) Мария Отдел Б")},
      {QStringLiteral("@7@ @1"), QStringLiteral("@7@ @1")},
  };
  for (const Case& c : cases) {
    // The same line goes in twice: the once-only rule starts afresh with each line of the list, so
    // both copies must come out alike.
    QStringList lines{c.line, c.line};
    ReplaceTextCodes(lines, values);
    EXPECT_EQ(lines, (QStringList{c.expected, c.expected})) << c.line.toStdString();
  }
}

// FillOneRecordTable turns the current record on its side: each visible field becomes a row with
// its type letter, label, value and format. The type is F, I, S or D here, and blank for the
// Boolean field, which still gets its row.
TEST(TsprrezOneRecord, OneRowPerVisibleFieldWithItsType)
{
  MemDataSet source;
  Field* f = source.addField(QStringLiteral("Sum"), FieldType::Float);
  f->displayFormat = QStringLiteral("0.00");
  // Only this field has a label of its own; the rows of the others are expected to show the field
  // name instead.
  f->setDisplayLabel(QStringLiteral("Сума"));
  source.addField(QStringLiteral("Count"), FieldType::Integer);
  source.addField(QStringLiteral("Name"), FieldType::String, 10);
  source.addField(QStringLiteral("Day"), FieldType::Date);
  source.addField(QStringLiteral("Flag"), FieldType::Boolean);
  source.addField(QStringLiteral("Hidden"), FieldType::String, 3)->visible = false;
  source.open();
  source.append();
  source.field(0)->setAsFloat(2.5);
  source.field(1)->setAsInteger(4);
  source.field(2)->setAsString(QStringLiteral("Иван"));
  source.field(3)->setValue(QDate(2026, 3, 9));
  source.field(4)->setAsBoolean(true);
  source.post();
  // The target is handed over without any fields; the fill has to give it its columns as well as
  // its rows.
  MemDataSet one;
  FillOneRecordTable(source, one);
  // Column 2, the value, is left out of these strings and compared on its own below. "Hidden" is
  // missing from the expected rows because its visible flag is off.
  QStringList rows;
  for (one.first(); !one.eof(); one.next())
    rows << QStringLiteral("%1 %2 %3").arg(one.field(0)->asString(), one.field(1)->asString(), one.field(3)->asString());
  EXPECT_EQ(rows, (QStringList{QStringLiteral("F Сума 0.00"), QStringLiteral("I Count "), QStringLiteral("S Name "),
                               QStringLiteral("D Day "), QStringLiteral(" Flag ")}));
  // The loop above left the cursor past the last row, so it has to go back before the value of the
  // first row is read.
  one.first();
  EXPECT_EQ(one.fieldByName(QStringLiteral("value"))->asString(), source.field(0)->editText());
}

// A report "Заплати" with Name, Empty (always blank), Sum (summed) and
// Count, its result rows given; the call's texts set.
class TsprrezWindow : public ::testing::Test {
protected:
  // Answers, call context, export folder and hooks are reached through global functions and
  // outlive a test. What is set here is therefore put back in TearDown, and answers and context
  // are also cleared first, in case an earlier test outside this fixture left some behind.
  void SetUp() override
  {
    ScriptedAnswers::clear();
    CallContext() = ReportCallContext();
    CallContext().ReportTitle = QStringLiteral("Tesmar");
    CallContext().FirmName = QStringLiteral("Алфа");
    CallContext().OperatorText = QStringLiteral("Мария");
    CallContext().FromDate = 46054; // 01.02.2026
    CallContext().ToDate = 46081;   // 28.02.2026
    folder = TestSupport::newTempFolder(QStringLiteral("window"));
    SetExportFolder(folder);
    // The hook records the addresses instead of opening them. It captures this fixture, so
    // TearDown must take it out before the fixture is gone.
    SetOpenUrlHook([this](const QString& url) {
      opened << url;
      return true;
    });
    description.Name = QStringLiteral("Заплати");
    addDef(QStringLiteral("Name"), 7, QString());
    addDef(QStringLiteral("Empty"), 7, QString());
    addDef(QStringLiteral("Sum"), 10, QStringLiteral("0.00"))->Tag = -3;
    addDef(QStringLiteral("Count"), 4, QString());
    // The table is made from the definitions, so all of them have to be added before this call.
    // The tag of the table's own Sum field can be set only afterwards, and it repeats the one on
    // the definition.
    description.RebuildResultTable();
    description.ResultTable()->fieldByName(QStringLiteral("Sum"))->tag = -3;
  }
  // Each hook that a test may have set captures that test's local variables by reference, so none
  // may stay in place once the test body has ended.
  void TearDown() override
  {
    ResultOutputHooks() = ResultKindHooks();
    SetModelWorkbookFiller(nullptr);
    SetTextFileNameChooser(nullptr);
    SetOpenUrlHook(nullptr);
    SetExportFolder(QString());
    CallContext() = ReportCallContext();
    ScriptedAnswers::clear();
  }
  // The list takes ownership and the returned pointer is only for further changes. Number is
  // worked out before the definition is added, so the first one gets 0 + 1 = 1; Tag starts out
  // equal to it and a caller may overwrite it, as SetUp does for Sum.
  TFieldRef* addDef(const QString& name, int type, const QString& format)
  {
    auto f = std::make_unique<TFieldRef>();
    f->Name = name;
    f->DisplayLabel = name;
    f->FieldType = type;
    f->Width = 8;
    f->Visible = true;
    f->Format = format;
    f->Number = description.Fields.Count() + 1;
    f->Tag = f->Number;
    return description.Fields.Add(std::move(f));
  }
  // The sum is a QVariant so that a test can pass an empty one for a null value. "Empty" is left
  // unset in each row, which makes it the column that can be dropped.
  void addRow(const QString& name, const QVariant& sum, int count)
  {
    DataSet* t = description.ResultTable();
    t->append();
    t->fieldByName(QStringLiteral("Name"))->setAsString(name);
    t->fieldByName(QStringLiteral("Sum"))->setValue(sum);
    t->fieldByName(QStringLiteral("Count"))->setAsInteger(count);
    t->post();
  }
  // Reads the table row by row through its index, in the order the rows stand, so it shows which
  // rows Prepare has kept.
  QStringList names()
  {
    QStringList out;
    DataSet* t = description.ResultTable();
    for (int i = 0; i < t->recordCount(); ++i)
      out << t->valueAt(i, t->fieldByName(QStringLiteral("Name"))).toString();
    return out;
  }
  // The lines of the printed report the window shows in its preview.
  QStringList reportLines(Tsprrez& window)
  {
    // ButtonClick does not return while the modal preview is open, so the preview has to be read
    // and closed from inside its own event loop. The timer is started beforehand for that reason.
    QString text;
    auto* timer = new QTimer(&window);
    // The timer repeats, so a tick that comes before the preview is the active modal window simply
    // does nothing and the next one looks again. Without the reject the click would never return.
    QObject::connect(timer, &QTimer::timeout, [&] {
      if (auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget())) {
        text = preview->text();
        preview->reject();
      }
    });
    timer->start(10);
    window.ComboBox->setCurrentIndex(Tsprrez::KindReport);
    window.ButtonClick();
    // The callback holds a reference to the local text, so the timer must be gone before this
    // function returns, not merely when its parent window is destroyed.
    delete timer;
    return text.split(QStringLiteral("\r\n"));
  }

  TSprDescription description;
  QString folder;
  QStringList opened;
};

// The texts come from the call: @0@ is the report name with the title, @1@ the firm, @2@ today,
// @3@ the operator, @4@ and @5@ the period. Dropping empty rows and columns is a separate step
// that the tunes have to ask for.
TEST_F(TsprrezWindow, PrepareFillsTheTextsAndDropsEmptyRowsAndColumns)
{
  // Today's date is part of the expected heading, so the clock is fixed at the day that @2@ must
  // show.
  SetQorNow(QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
  addRow(QStringLiteral("A"), 0.004, 0);
  addRow(QStringLiteral("B"), 1.5, 0);
  addRow(QStringLiteral("C"), QVariant(), 2);
  // The text is split at the line break before the codes are replaced, which gives two heading
  // lines; the second @1@ of the first line stays.
  CallContext().TopText = QStringLiteral("@1@ - @1@\r\n@0@ @4@-@5@ @2@");
  description.Tunes.BottomText = QStringList{QStringLiteral("Съставил: @3@")};
  {
    // Without the keys every row and column stays.
    Tsprrez window(&description);
    window.Prepare();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Заплати, Tesmar"));
    EXPECT_EQ(window.TopLines(), (QStringList{QStringLiteral("Алфа - @1@"),
                                              QStringLiteral("Заплати, Tesmar 01.02.2026-28.02.2026 09.03.2026")}));
    EXPECT_EQ(window.BottomLines(), QStringList{QStringLiteral("Съставил: Мария")});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_TRUE(description.ResultTable()->fieldByName(QStringLiteral("Empty"))->visible);
    // The table has a first column of its own in front of the four defined ones. It is hidden,
    // which is why it is missing from the printed lines and the one-record view in the tests
    // below.
    const Field* first = description.ResultTable()->field(0);
    EXPECT_FALSE(first->visible);
    EXPECT_EQ(first->displayLabel(), QStringLiteral("N"));
  }
  // The value 0 is what asks for the dropping; a key that is not there leaves everything in place,
  // as the first window showed.
  description.Tunes.SetValue(QStringLiteral("NullRow"), 0);
  description.Tunes.SetValue(QStringLiteral("NullColumn"), 0);
  // This window works on the same description and table, which still hold all three rows. Row A
  // goes although it has a name: its sum shows as 0.00 and its count is 0. B stays for its 1.5 and
  // C for its count of 2, so one number that is not shown as zero is enough.
  Tsprrez window(&description);
  window.Prepare();
  // 0.004 shows as 0.00; the row with a count stays.
  EXPECT_EQ(names(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
  // The column is only hidden, not removed: it can still be found by name.
  EXPECT_FALSE(description.ResultTable()->fieldByName(QStringLiteral("Empty"))->visible);
  EXPECT_TRUE(description.ResultTable()->fieldByName(QStringLiteral("Count"))->visible);
  // TearDown does not touch the clock, so the test gives back the fixed time itself.
  SetQorNow(QDateTime());
}

// With marked rows the report is made from a copy holding just those rows. The description's
// totals flag is changed for that time and must be restored, or later outputs would treat the
// totals row as an ordinary one.
TEST_F(TsprrezWindow, MarkedRowsGoAloneAndTheTotalsComeBackAfterwards)
{
  addRow(QStringLiteral("a"), 1.0, 1);
  addRow(QStringLiteral("b"), 2.0, 1);
  addRow(QStringLiteral("Общо"), 3.0, 2);
  // The flag makes the last row of the table the totals row; its text alone does not.
  description.HasTotals = true;
  Tsprrez window(&description);
  window.Prepare();
  DataSet* t = description.ResultTable();
  // Record numbers count from 1, so these are "a" and "b". A mark is the bookmark of the record
  // under the cursor, so the cursor has to be moved before each one is taken.
  for (int rec : {1, 2}) {
    t->setRecNo(rec);
    window.DBGrid1->SelectedRows().append(t->bookmark());
  }
  // Cells are 8 characters wide, text to the left and numbers to the right, so 1.00 appears as "
  // 1.00". The blank cell is the "Empty" column, which stays because NullColumn is not set here.
  const QStringList marked = reportLines(window);
  // "b" is an ordinary line: the totals flag was off for the copy.
  EXPECT_TRUE(marked.contains(QStringLiteral("|a       |        |    1.00|       1|"))) << marked.join('\n').toStdString();
  EXPECT_TRUE(marked.contains(QStringLiteral("|b       |        |    2.00|       1|"))) << marked.join('\n').toStdString();
  EXPECT_FALSE(marked.join('\n').contains(QStringLiteral("3.00")));
  EXPECT_TRUE(description.HasTotals);

  window.DBGrid1->ClearMarks();
  const QStringList all = reportLines(window);
  // The totals line comes after a rule.
  qsizetype at = -1;
  // The loop does not stop at the first match, so it ends with the last line whose sum cell is
  // 3.00, which is the totals line.
  for (qsizetype i = 0; i < all.size(); ++i)
    if (all[i].contains(QStringLiteral("    3.00|")))
      at = i;
  // Stops the test when the line was not found or is the first one, since the next check reads the
  // line before it.
  ASSERT_GT(at, 0) << all.join('\n').toStdString();
  EXPECT_TRUE(all.at(at - 1).startsWith(QStringLiteral("----")));
}

// For these kinds the window only prepares a ResultDelivery and passes it to a hook. With no hook
// set it says so in a message and delivers nothing, so each kind is tried first without its hook
// and then with it.
TEST_F(TsprrezWindow, KindsOfOtherFoldersGoThroughTheirHooks)
{
  addRow(QStringLiteral("a"), 1.0, 1);
  // Both settings are present, so the hook is the only thing the blank kinds lack, and the message
  // comes without the advice on where to set something.
  description.Tunes.SetValue(QStringLiteral("RTFs"), QStringLiteral("blank.rtf"));
  description.Tunes.BlancStr = QStringList{QStringLiteral("layout")};
  struct Case {
    Tsprrez::Kind kind;
    // A pointer to a member lets one loop check that no hook is set and then set just the one
    // belonging to the case.
    ResultKindHook ResultKindHooks::*hook;
    QString message;
  } cases[] = {
      {Tsprrez::KindPayslips, &ResultKindHooks::payslips, QStringLiteral("Няма описание за тази бланка!")},
      {Tsprrez::KindModelledBlank, &ResultKindHooks::rtfBlank, QStringLiteral("Няма описание за тази бланка!")},
      {Tsprrez::KindContinuous, &ResultKindHooks::continuousPrint,
       QStringLiteral("Необходимо е да въведете настройки за непрекъснатия печат!")},
  };
  Tsprrez window(&description);
  window.Prepare();
  for (const Case& c : cases) {
    ResultOutputHooks() = ResultKindHooks();
    ScriptedAnswers::clear();
    // The message box takes its answer from this queue, so one has to be waiting before the click
    // that shows it.
    ScriptedAnswers::push(mrOk);
    window.ComboBox->setCurrentIndex(c.kind);
    window.ButtonClick();
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{c.message});
    QList<ResultDelivery> seen;
    // The dot binds tighter than ".*", so this picks the hook named by the case out of the shared
    // set and assigns to it.
    ResultOutputHooks().*c.hook = [&](const ResultDelivery& d) { seen << d; };
    window.ButtonClick();
    // A failed count ends the test here, before seen[0] is read.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].description, &description);
    // With no marked rows and no totals row the hook gets the result table itself, not a copy.
    EXPECT_EQ(seen[0].source, description.ResultTable());
    EXPECT_EQ(seen[0].caption, QStringLiteral("Заплати, Tesmar"));
    EXPECT_FALSE(seen[0].direct);
  }
  // The editor hook gets the page-formatted lines.
  QStringList editorLines;
  // This hook takes a second argument, the finished lines, because the editor shows the printed
  // form and not the records.
  ResultOutputHooks().textEditor = [&](const ResultDelivery&, const QStringList& lines) { editorLines = lines; };
  window.ComboBox->setCurrentIndex(Tsprrez::KindEditor);
  window.ButtonClick();
  EXPECT_TRUE(editorLines.contains(QStringLiteral("|a       |        |    1.00|       1|"))) << editorLines.join('\n').toStdString();
  // No kind chosen.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  // Index -1 is the combo box's state with nothing selected; the click then asks for a choice.
  window.ComboBox->setCurrentIndex(-1);
  window.ButtonClick();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Изберете вид на справката!")});
}

// When the call names an output kind, ShowModal chooses that kind, delivers it without waiting for
// a click and ends as rejected.
TEST_F(TsprrezWindow, ADirectOutputIsDeliveredAtOnceAndTheWindowDoesNotStay)
{
  addRow(QStringLiteral("a"), 1.0, 1);
  const QString path = folder + QStringLiteral("/direct.txt");
  // The two settings give the path in advance, so the file is written under it and no name has to
  // be chosen; the test sets no chooser.
  description.Tunes.SetValue(QStringLiteral("StoredPath"), -1);
  description.Tunes.SetValue(QStringLiteral("TextFilePath"), path);
  CallContext().OutputKind = ReportOutputKind::TextFile;
  {
    // The window flashes up: the offscreen platform says it cannot size it.
    TestSupport::QtWarningsAllowed offscreen;
    Tsprrez window(&description);
    EXPECT_EQ(window.ShowModal(), int(QDialog::Rejected));
    EXPECT_EQ(window.ComboBox->currentIndex(), int(Tsprrez::KindTextFile));
    // Events still waiting after ShowModal are given their turn here, so that one of them bringing
    // the window back would be noticed.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The cells follow one another without a separator: "a", the blank "Empty", "1.00" and "1" make
  // "a1.001", and the record ends with a line break.
  EXPECT_EQ(f.readAll(), QByteArray("a1.001\r\n"));
}

// Enter on a record opens a second Tsprrez window, modal, over a table with one row per field. It
// closes with Esc, while the result window ignores that key.
TEST_F(TsprrezWindow, EnterOpensTheOneRecordViewAndEscClosesIt)
{
  TestSupport::QtWarningsAllowed offscreen;
  addRow(QStringLiteral("a"), 1.0, 1);
  addRow(QStringLiteral("b"), 2.5, 3);
  Tsprrez window(&description);
  window.Prepare();
  // The view shows the record under the cursor, so the values expected below are those of "b".
  description.ResultTable()->setRecNo(2);
  QStringList rows;
  bool nested = false;
  // The Enter sent below does not return until the view is closed, so what is to be seen and done
  // inside it is arranged beforehand and runs in the view's event loop.
  QTimer::singleShot(20, [&] {
    auto* view = qobject_cast<Tsprrez*>(QApplication::activeModalWidget());
    // Inside the callback a failed assertion leaves only the callback, not the test.
    ASSERT_NE(view, nullptr);
    DataSet* one = view->DBGrid1->GetDataSet();
    for (one->first(); !one->eof(); one->next())
      rows << one->fieldByName(QStringLiteral("type"))->asString() + QLatin1Char(' ') +
                  one->fieldByName(QStringLiteral("name"))->asString() + QLatin1Char(' ') +
                  one->fieldByName(QStringLiteral("value"))->asString();
    // Enter inside the view opens nothing more.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view->DBGrid1, &enter);
    // Were a further window opened, it and not this view would be the active modal one.
    nested = QApplication::activeModalWidget() != view;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // This is what ends the modal view and lets the outer key event return; without it the test
    // would wait for ever.
    QApplication::sendEvent(view->DBGrid1, &esc);
  });
  window.show();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(window.DBGrid1, &enter);
  EXPECT_FALSE(nested);
  // The sum is 2.5 and not 2.50: the view gives the value as it is edited, not under the column's
  // format. "Empty" has its row with nothing after the name.
  EXPECT_EQ(rows, (QStringList{QStringLiteral("S Name b"), QStringLiteral("S Empty "), QStringLiteral("F Sum 2.5"),
                               QStringLiteral("I Count 3")}));
  // Esc does not close the result window itself.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&window, &esc);
  EXPECT_TRUE(window.isVisible());
}

// movmantClick starts and stops the movement, Timer1Timer makes one step, and FastClick and
// slowClick change the interval by 20 ms. Speed has two parts, interval and step, and the step
// changes only when the interval can go no lower.
TEST_F(TsprrezWindow, ThePictureButtonBouncesFasterAndSlower)
{
  TestSupport::QtWarningsAllowed offscreen;
  Tsprrez window(&description);
  // A child widget counts as visible only when its window is shown, and the checks on the two
  // speed buttons depend on that.
  window.show();
  QApplication::processEvents();
  // In Qt right() is x + width - 1, so this leaves two free pixels at the edge of the strip.
  EXPECT_EQ(window.PicturePanel->geometry().right(), window.TopStrip->width() - 3) << "aligned right";
  window.movmantClick();
  EXPECT_TRUE(window.Timer1->isActive());
  EXPECT_EQ(window.movmant->text(), QStringLiteral("Спри се !"));
  EXPECT_TRUE(window.Fast->isVisible() && window.slow->isVisible());
  const int x = window.PicturePanel->x();
  // The step is called directly and no events are processed in between, so the running timer
  // cannot add a step of its own.
  window.Timer1Timer();
  EXPECT_EQ(window.PicturePanel->x(), x - 1);
  // The interval starts at 100 and each click takes 20 off it.
  for (int interval : {80, 60, 40, 20}) {
    window.FastClick();
    EXPECT_EQ(window.Timer1->interval(), interval);
  }
  // At 20 ms the step grows instead.
  window.FastClick();
  EXPECT_EQ(window.Timer1->interval(), 100);
  EXPECT_EQ(window.AnimationStep(), -2);
  window.slowClick();
  EXPECT_EQ(window.Timer1->interval(), 120);
  // Stopping also puts the interval back to 100, so the next start does not go on with the changed
  // one.
  window.movmantClick();
  EXPECT_FALSE(window.Timer1->isActive());
  EXPECT_EQ(window.Timer1->interval(), 100);
  EXPECT_EQ(window.movmant->text(), QStringLiteral("Раздвижи се  !"));
  EXPECT_FALSE(window.Fast->isVisible() || window.slow->isVisible());
}

// A two-sheet model workbook.
QString makeModel(const QString& path)
{
  // Rows and columns count from 1, so each sheet gets one text in A1. The checks are EXPECT
  // because ASSERT can be used only in a function that returns nothing.
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, QStringLiteral("model"));
  EXPECT_TRUE(w.open(path));
  w.addSheet(QStringLiteral("Лист1"));
  w.writeString(1, 1, QStringLiteral("Справка"));
  w.addSheet(QStringLiteral("Лист2"));
  w.writeString(1, 1, QStringLiteral("Сума"));
  EXPECT_TRUE(w.finish());
  return path;
}

// Comparing the hash from before with the one from after shows whether a single byte of the file
// has changed. A file that cannot be opened gives an empty array.
QByteArray hashOf(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Each mapping says: find the record whose key field has this value and put one of its fields into
// this cell. The values are gathered first and then handed to the filler together with the path of
// a copy in the export folder; the model is only read.
TEST_F(TsprrezWindow, AModelCopyIsFilledAndTheModelStaysAsItWas)
{
  addRow(QStringLiteral("a"), 1.0, 7);
  addRow(QStringLiteral("b"), 2.5, 8);
  // The model stands in a folder other than the export folder, so the path check in the filler can
  // tell the copy from the model.
  const QString model = makeModel(TestSupport::newTempFolder(QStringLiteral("model")) + QStringLiteral("/Модел.xlsx"));
  const QByteArray before = hashOf(model);
  TModeliedExcel& settings = description.Tunes.Excel;
  settings.Path = model;
  settings.SetField(description.Fields.At(3)); // Count is the key
  // Builds one mapping from the place as sheet/cell, the key value to look for and the field to
  // take; the settings then own it.
  const auto map = [&](const QString& place, const char* key, TFieldRef* field) {
    auto m = std::make_unique<TModeliedExcelField>();
    m->ExcelPath = place;
    m->FieldValue = QString::fromLatin1(key);
    m->SetField(field);
    settings.Fields.Add(std::move(m));
  };
  // The missing sheet is mapped first, so that the two mappings after it show whether the output
  // really went on after No.
  map(QStringLiteral("Лист9/A1"), "7", description.Fields.At(0));
  // Key 8 finds row "b", whose Sum is 2.5; key 7 in the next mapping finds row "a" and gives its
  // name.
  map(QStringLiteral("Лист2/B4"), "8", description.Fields.At(2));
  map(QStringLiteral("Лист1/C2"), "7", description.Fields.At(0));

  QList<QList<ModelCellValue>> fills;
  // The filler stands in for the real writing and keeps the cells of each call, so the length of
  // the list tells how many workbooks were filled.
  SetModelWorkbookFiller([&](const QString& workbook, const QList<ModelCellValue>& cells, QString*) {
    EXPECT_TRUE(workbook.startsWith(folder));
    fills << cells;
    return true;
  });
  // The missing sheet: No goes on with the other mappings.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrNo);
  Tsprrez window(&description);
  window.Prepare();
  window.ComboBox->setCurrentIndex(Tsprrez::KindModelledExcel);
  window.ButtonClick();
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Sheet \"Лист9\" не съществува!\nДа бъде ли прекратен процеса?")});
  ASSERT_EQ(fills.size(), 1);
  // The cells come in the order of the mappings, without the refused one.
  EXPECT_EQ(fills[0], (QList<ModelCellValue>{{QStringLiteral("Лист2"), QStringLiteral("B4"), QStringLiteral("2.5")},
                                             {QStringLiteral("Лист1"), QStringLiteral("C2"), QStringLiteral("a")}}));
  ASSERT_EQ(opened.size(), 1);
  // The copy takes the model's name with a number added; the first free one is 1.
  EXPECT_TRUE(opened[0].endsWith(QStringLiteral("Модел_1.xlsx"))) << opened[0].toStdString();
  EXPECT_EQ(hashOf(model), before);

  // Yes ends the output: nothing filled, no copy left.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrYes);
  window.ButtonClick();
  // Both counts are still those of the first click, so neither the filler nor the opening was
  // reached.
  EXPECT_EQ(fills.size(), 1);
  EXPECT_EQ(opened.size(), 1);
  // The first copy still holds number 1, so the abandoned one would have been found under number
  // 2.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Модел_2.xlsx")));

  // A bad cell and a model that is no .xlsx.
  settings.Fields.Clear();
  // The sheet exists but the cell has its row before its column, so it is the cell and not the
  // sheet that is asked about.
  map(QStringLiteral("Лист2/4B"), "8", description.Fields.At(2));
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrYes);
  window.ButtonClick();
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Некоректен индентификатор на Excel клетка!\rДа бъде ли прекратен процеса?")});
  // This fails before any cell is looked at: only the message about the file comes, although the
  // bad mapping is still there.
  settings.Path = folder + QStringLiteral("/old.xls");
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  window.ButtonClick();
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(settings.Path)});
  EXPECT_EQ(fills.size(), 1);
}

// A kind that needs a setting which is missing says which one and where it
// is set, and delivers nothing.
TEST_F(TsprrezWindow, AMissingSettingIsNamedWithWhereItIsSet)
{
  addRow(QStringLiteral("a"), 1.0, 7);
  // The hooks and the filler are all in place, so the missing setting is the only reason left for
  // delivering nothing.
  QList<ResultDelivery> payslips;
  ResultOutputHooks().payslips = [&](const ResultDelivery& d) { payslips << d; };
  QList<ResultDelivery> blanks;
  ResultOutputHooks().rtfBlank = [&](const ResultDelivery& d) { blanks << d; };
  QList<QList<ModelCellValue>> fills;
  SetModelWorkbookFiller([&](const QString&, const QList<ModelCellValue>& cells, QString*) {
    fills << cells;
    return true;
  });
  struct Case {
    Tsprrez::Kind kind;
    // The fixture sets neither a model path nor a blank description nor an input file, so each
    // kind stops at its own setting. The part after the line break names the page and the field or
    // button where it is set.
    QStringList said;
  } cases[] = {
      {Tsprrez::KindModelledExcel,
       {QStringLiteral("Не е зададен Excel файл-модел на справката!\rЗадава се в \"Настройки\", страница "
                       "\"Макетиран Excel\", поле \"Път и име до Excel файл\".")}},
      {Tsprrez::KindPayslips,
       {QStringLiteral("Няма описание за тази бланка!\rЗадава се в \"Настройки\", страница \"Други\", бутон "
                       "\"Описание на бланка\".")}},
      {Tsprrez::KindModelledBlank,
       {QStringLiteral("Няма описание за тази бланка!\rЗадава се в \"Настройки\", страница \"Файлове\", поле "
                       "\"Име и път до входния файл\".")}},
  };
  Tsprrez window(&description);
  window.Prepare();
  for (const Case& c : cases) {
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrOk);
    window.ComboBox->setCurrentIndex(c.kind);
    window.ButtonClick();
    EXPECT_EQ(ScriptedAnswers::answered(), c.said);
  }
  EXPECT_TRUE(payslips.isEmpty());
  EXPECT_TRUE(blanks.isEmpty());
  EXPECT_TRUE(fills.isEmpty());
  EXPECT_TRUE(opened.isEmpty());
  // Even the copy of a workbook must not have been started, so the export folder has no file in
  // it.
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// Blanks are made one per record: the totals row gets none; the result
// table keeps its totals row for the other kinds.
TEST_F(TsprrezWindow, NoBlankIsMadeForTheTotalsRow)
{
  addRow(QStringLiteral("a"), 1.0, 1);
  addRow(QStringLiteral("b"), 2.0, 1);
  // This totals row has no name, so it can be told from a record only by the description's flag
  // and its place at the end.
  addRow(QString(), 3.0, 2);
  description.HasTotals = true;
  description.Tunes.BlancStr = QStringList{QStringLiteral("layout")};
  description.Tunes.SetValue(QStringLiteral("RTFs"), QStringLiteral("blank.rtf"));
  QStringList seen;
  // Walks the delivered source from its first record and writes each as name and sum, such as "a1"
  // for name "a" and sum 1. Had the totals row been delivered, a third entry "3" would follow.
  const auto record = [&](const ResultDelivery& d) {
    QStringList names;
    for (d.source->first(); !d.source->eof(); d.source->next())
      names << d.source->fieldByName(QStringLiteral("Name"))->asString() +
                   QString::number(d.source->fieldByName(QStringLiteral("Sum"))->asFloat());
    seen << names.join(QLatin1Char(','));
  };
  ResultOutputHooks().payslips = record;
  ResultOutputHooks().rtfBlank = record;
  Tsprrez window(&description);
  window.Prepare();
  // The second kind runs on the same window and table, so it also shows that the first one did not
  // take the totals row away for good.
  for (Tsprrez::Kind kind : {Tsprrez::KindPayslips, Tsprrez::KindModelledBlank}) {
    window.ComboBox->setCurrentIndex(kind);
    window.ButtonClick();
  }
  EXPECT_EQ(seen, (QStringList{QStringLiteral("a1,b2"), QStringLiteral("a1,b2")}));
  EXPECT_EQ(description.ResultTable()->recordCount(), 3);
  EXPECT_TRUE(description.HasTotals);
  EXPECT_TRUE(reportLines(window).join('\n').contains(QStringLiteral("    3.00|")));
}

// The default fill writes into the copy through the one sheet model: a
// number stays a number, a text that looks like one stays text, a null
// value empties the cell; the other sheet and cells are kept.
TEST(ModelWorkbookFill, CellsAreWrittenByKindAndTheRestIsKept)
{
  const QString book = makeModel(TestSupport::newTempFolder(QStringLiteral("fill")) + QStringLiteral("/Копие.xlsx"));
  QString error;
  // The three cells cover the three cases: a number, a text that must keep its leading zeros, and
  // a null value for A1, which makeModel has filled with a text.
  ASSERT_TRUE(FillWorkbookThroughSheetModel(book,
                                            {{QStringLiteral("Лист2"), QStringLiteral("B4"), 2.5},
                                             {QStringLiteral("Лист1"), QStringLiteral("C2"), QStringLiteral("0012")},
                                             {QStringLiteral("Лист1"), QStringLiteral("A1"), QVariant()}},
                                            &error))
      << error.toStdString();
  QorWorkbook read;
  ASSERT_EQ(read.open(book, QorWorkbook::Format::Xlsx), QorWorkbook::Status::Ok);
  QorSheetModel first;
  QorSheetModel second;
  ASSERT_EQ(read.readSheetModel(QStringLiteral("Лист1"), first), QorWorkbook::Status::Ok);
  ASSERT_EQ(read.readSheetModel(QStringLiteral("Лист2"), second), QorWorkbook::Status::Ok);
  // cell() takes the row first and then the column, both from 1, so C2 is cell(2, 3) and B4 is
  // cell(4, 2).
  EXPECT_TRUE(first.cell(1, 1).isEmpty());
  EXPECT_EQ(first.cell(2, 3).kind, QorSheetCell::Kind::String);
  EXPECT_EQ(first.cell(2, 3).text, QStringLiteral("0012"));
  // Nothing was written to A1 of this sheet, so its text from the model must have survived the
  // rewriting of the sheet for B4.
  EXPECT_EQ(second.cell(1, 1).text, QStringLiteral("Сума"));
  EXPECT_EQ(second.cell(4, 2).kind, QorSheetCell::Kind::Number);
  EXPECT_DOUBLE_EQ(second.cell(4, 2).number, 2.5);

  // A sheet the workbook lacks: false with the reason, the file as it was.
  const QByteArray before = hashOf(book);
  EXPECT_FALSE(FillWorkbookThroughSheetModel(book, {{QStringLiteral("Лист9"), QStringLiteral("A1"), 1}}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(hashOf(book), before);

  // A cell beyond a sheet's rows or columns is refused before any sheet is
  // written (the model is not stored out to it), in a child with a memory limit.
  for (const QString& far : {QStringLiteral("A9999999"), QStringLiteral("ZZZ1")}) {
    // An .xlsx sheet ends at row 1048576 and column XFD, the 16384th; row 9999999 lies past the
    // one and ZZZ, the 18278th column, past the other. Under the limit, building the sheet out to
    // such a cell would show as a run that does not finish.
    const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 28, 30, [&] {
      QString message;
      const bool filled = FillWorkbookThroughSheetModel(
          book, {{QStringLiteral("Лист2"), QStringLiteral("B4"), 1}, {QStringLiteral("Лист1"), far, 1}}, &message);
      // What the child changes in its memory does not reach the test, so the outcome is passed
      // back as text: a fixed word for success, the message for a refusal.
      return (filled ? QStringLiteral("filled") : message).toUtf8();
    });
    ASSERT_TRUE(run.finished) << far.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.output), QStringLiteral("Клетката \"%1\" е извън листа \"Лист1\".").arg(far));
    // The first cell of the list was a good one on the other sheet; the unchanged file shows that
    // it was not written either.
    EXPECT_EQ(hashOf(book), before);
  }
}

} // namespace TsprrezTest
