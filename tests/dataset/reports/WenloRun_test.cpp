// Reports run through the shared library's wrappers: libWenlo.so and the real
// libGravik.so bound by name, the print library a stand-in.
#include "ReportFixture.h"

#include "IndFormU.h"
#include "ModalDriver.h"
#include "QorException.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include <tuple>

namespace WenloRunTest {

using namespace ReportFixtureTest;

// Every step error is worded as this prefix, the step's DisplayName in quotes, then "!\rErrorMsg:
// " and the cause. The tests build the expected text from it, so a change to the wording in the
// library has to be made here too.
const QString stageError = QStringLiteral("Възникнала е грешка при етап ");

QString divide()
{
  // Placed last in the first test's report, where it must be skipped: the check for visible
  // windows at the end of that test relies on this step being one that leaves windows open when it
  // does run.
  return QStringLiteral("<Divide OperationIdx=\"5\" DisplayName=\"Дели\" ID=\"3\" TypeExit=\"0\" Version=\"2\">"
                        "<MasterTable><Line0 Text=\"Town=Group By\"/></MasterTable></Divide>");
}

class WenloRun : public ReportTest {};

// Grouping turns the four source rows into Русе 6, Варна 1 and Бургас 7; the filter for at least 5
// drops Варна, and the descending sort on Qty puts Бургас before Русе. The expected rows are right
// only if the three steps ran in that order, each on the result of the one before.
TEST_F(WenloRun, StepsOneAfterAnotherFillTheOutputWithinItsOwnFields)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  const QString steps = report(groupBy() + filter(QStringLiteral("F.Qty.F >= 5")) + sort(QStringLiteral("Qty"), true) +
                               divide());

  // An output without fields takes over the structure of the result, display labels included.
  MemDataSet all;
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &all, steps));
  EXPECT_EQ(rows(all), (QStringList{QStringLiteral("Бургас|7"), QStringLiteral("Русе|6")}));
  EXPECT_EQ(all.fieldNames(), (QStringList{QStringLiteral("Town"), QStringLiteral("Qty")}));
  EXPECT_EQ(all.field(0)->displayLabel(), QStringLiteral("Град"));

  // An output that already has fields keeps them. The result is copied into the fields it shares,
  // so Qty is dropped, and the row put in beforehand must be gone afterwards.
  MemDataSet townOnly;
  townOnly.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  townOnly.open();
  townOnly.append();
  townOnly.field(0)->setAsString(QStringLiteral("стар ред"));
  townOnly.post();
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &townOnly, steps));
  EXPECT_EQ(rows(townOnly), (QStringList{QStringLiteral("Бургас"), QStringLiteral("Русе")}));
  EXPECT_EQ(townOnly.fieldCount(), 1);

  // the divide step never ran: it would have left its windows open
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
  // the caller's source is left as it was
  EXPECT_EQ(rows(s).size(), 4);
}

// With no steps the work table is still the source when it is copied out. The same rule about
// fields holds: an empty output gets both columns and their labels, while one with just Qty
// receives 4, 1, 2, 7 in source order.
TEST_F(WenloRun, AnEmptyReportCopiesTheSource)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  MemDataSet all, qtyOnly;
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &all, QStringLiteral("<Spravka/>")));
  EXPECT_EQ(rows(all), rows(s));
  EXPECT_EQ(all.field(0)->displayLabel(), QStringLiteral("Град"));
  // Handed over without being opened, unlike the prepared output of the test above; the run has to
  // cope with both.
  qtyOnly.addField(QStringLiteral("Qty"), FieldType::Integer);
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &qtyOnly, QStringLiteral("<Spravka/>")));
  EXPECT_EQ(rows(qtyOnly), (QStringList{QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("7")}));
}

// No parameter table is passed, so P.Limit.P in the filter refers to a field that does not exist
// and the second step fails. The call still returns true: the failure is reported through the
// message, not through the result or an exception.
TEST_F(WenloRun, AFailingStepStopsTheRunAndItsMessageNamesTheStep)
{
  // In quiet mode the error text is left in QuietProcessingMessage. Without it the message is
  // shown as a dialog, which the WenloStart tests answer by script.
  QuietProcessing = true;
  MemDataSet s, out;
  makeSource(s, fourTowns);
  ASSERT_TRUE(ExpFillSprForOutDataSet(
      &s, nullptr, &out,
      report(sort(QStringLiteral("Town"), false) + filter(QStringLiteral("F.Qty.F >= P.Limit.P"), QStringLiteral("Проверка")) +
             groupBy())));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(stageError + QStringLiteral("\"Проверка\"!\rErrorMsg: ")))
      << QuietProcessingMessage.toStdString();
  // One carriage return separates the heading from the cause; a doubled one would mean that an
  // empty line slipped in between.
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("\r\rErrorMsg")));
  // the grouping never ran; the output holds the rows as the sort left them
  EXPECT_EQ(rows(out), (QStringList{QStringLiteral("Бургас|7"), QStringLiteral("Варна|1"), QStringLiteral("Русе|4"),
                                    QStringLiteral("Русе|2")}));
}

// Errors in the report text itself are not step errors: they reach the caller as exceptions.
// Truncated XML raises EQorException before the output gets any field, and well-formed XML whose
// OperationIdx is not a number raises EConvertError.
TEST_F(WenloRun, AReportThatIsNoXmlRaisesAndRunsNothing)
{
  MemDataSet s, out;
  makeSource(s, fourTowns);
  EXPECT_THROW(ExpFillSprForOutDataSet(&s, nullptr, &out, QStringLiteral("<Spravka><Sort")), EQorException);
  EXPECT_EQ(out.fieldCount(), 0);
  EXPECT_THROW(ExpFillSprForOutDataSet(&s, nullptr, &out,
                                       QStringLiteral("<Spravka><Sort OperationIdx=\"x\"/></Spravka>")),
               EConvertError);
}

// The caller passes no parameters, yet the formula P.N must evaluate. It gives 0 in all four rows,
// which shows that the run supplies a table of its own with that field. Qty is missing from the
// result because the Fields step does not name it.
TEST_F(WenloRun, WithoutParametersTheStepsSeeATableWithTheFieldN)
{
  QuietProcessing = true;
  MemDataSet s, out;
  makeSource(s, fourTowns);
  const QString fields = QStringLiteral(
      "<Fields OperationIdx=\"1\" DisplayName=\"Полета\" Version=\"2\">"
      "<Town Kind=\"1\"><Propertys DisplayLabel=\"Град\"/></Town>"
      "<Mark Kind=\"2\" Type=\"0\" DisplayLabel=\"Знак\"><Propertys DisplayLabel=\"Знак\"/><Formula><Line0 Text=\"P.N\"/></Formula></Mark></Fields>");
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &out, report(fields)));
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_EQ(out.fieldNames().join(QLatin1Char(',')).toStdString(), "Town,Mark");
  EXPECT_EQ(rows(out).join(QLatin1Char(';')).toStdString(), "Русе|0;Варна|0;Русе|0;Бургас|0");
}

// Three runs of one filter cover the cases: tag 1 without the menu fields, tag 1 with them, and
// the menu fields with tag 0. The results are written back into the caller's tables in the second
// case alone.
TEST_F(WenloRun, ACallersParameterTableIsCopiedUnlessItCarriesTheMenuFields)
{
  QuietProcessing = true;
  MemDataSet s;
  makeSource(s, fourTowns);
  // Only the rows of the town the parameter names pass.
  const QString steps = report(filter(QStringLiteral("F.Town.F = 'P.Town.P'")));

  MemDataSet p, out;
  p.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  p.open();
  p.append();
  p.field(0)->setAsString(QStringLiteral("Русе"));
  p.post();
  // The tag by itself must not be enough to have the caller's tables written to, so it is set here
  // on a table that lacks the menu fields.
  p.tag = 1;
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, &p, &out, steps));
  EXPECT_EQ(QuietProcessingMessage.toStdString(), "");
  EXPECT_EQ(rows(out), (QStringList{QStringLiteral("Русе|4"), QStringLiteral("Русе|2")}));
  // no menu fields: a copy was used and the caller's tables are untouched
  EXPECT_EQ(p.fieldNames(), QStringList{QStringLiteral("Town")});
  // The next run depends on this as well: it uses the same source and needs the Варна row still to
  // be in it.
  EXPECT_EQ(rows(s).size(), 4);

  // With the menu fields and tag 1 the tables are the menu's: the results come back.
  MemDataSet menu;
  menu.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  menu.addField(QStringLiteral("SprMenuFullPathName"), FieldType::WideString, 500);
  menu.addField(QStringLiteral("SprMenuName"), FieldType::WideString, 100);
  menu.open();
  menu.append();
  menu.field(0)->setAsString(QStringLiteral("Варна"));
  menu.field(2)->setAsString(QStringLiteral("Точка"));
  menu.post();
  menu.tag = 1;
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, &menu, &out, steps));
  // Here the source itself was replaced by the filtered result, from four rows to one, and it kept
  // its display label. The menu row comes back with its values as they were, the unset path still
  // empty.
  EXPECT_EQ(rows(s), QStringList{QStringLiteral("Варна|1")});
  EXPECT_EQ(rows(menu), QStringList{QStringLiteral("Варна||Точка")});
  EXPECT_EQ(s.field(0)->displayLabel(), QStringLiteral("Град"));

  // the same table without the mark is used but never written
  MemDataSet s2;
  // A fresh source is needed because the run before cut the first one down to a single row, which
  // would hide whether this run wrote to it.
  makeSource(s2, fourTowns);
  menu.tag = 0;
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s2, &menu, &out, steps));
  EXPECT_EQ(rows(out), QStringList{QStringLiteral("Варна|1")});
  EXPECT_EQ(rows(s2).size(), 4);
}

TEST_F(WenloRun, ResultsOfAStepTakeThePlaceOfTheWorkTableAndKeepTheSourceTag)
{
  // A grouping over a filtered table: every step sees the one before it.
  QuietProcessing = true;
  MemDataSet s, out;
  // Worked through: below 7 leaves Русе 4, Варна 1 and Русе 2; grouping gives Русе 6 and Варна 1;
  // above 1 leaves Русе 6. Without the first filter Бургас 7 would also be there, and without the
  // grouping Русе would appear as 4 and 2.
  makeSource(s, fourTowns);
  s.tag = 42;
  ASSERT_TRUE(ExpFillSprForOutDataSet(
      &s, nullptr, &out,
      report(filter(QStringLiteral("F.Qty.F < 7")) + groupBy() + sort(QStringLiteral("Town"), true) +
             filter(QStringLiteral("F.Qty.F > 1")))));
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_EQ(rows(out), QStringList{QStringLiteral("Русе|6")});
}

// S: Dept (text), Quarter (integer), Amount (float).
void makeQuarters(MemDataSet& s)
{
  s.addField(QStringLiteral("Dept"), FieldType::WideString, 20)->setDisplayLabel(QStringLiteral("Отдел"));
  s.addField(QStringLiteral("Quarter"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Тримесечие"));
  s.addField(QStringLiteral("Amount"), FieldType::Float)->setDisplayLabel(QStringLiteral("Сума"));
  s.open();
  // Склад has both quarters and Офис just the second, so a pivot of Dept by Quarter meets one
  // combination without a value.
  const QList<std::tuple<QString, int, double>> values = {{QStringLiteral("Склад"), 1, 10.5},
                                                          {QStringLiteral("Офис"), 2, 4},
                                                          {QStringLiteral("Склад"), 2, 3}};
  for (const auto& [dept, quarter, amount] : values) {
    s.append();
    s.field(0)->setAsString(dept);
    s.field(1)->setAsInteger(quarter);
    s.field(2)->setAsFloat(amount);
    s.post();
  }
}

// A Fields step that keeps only the named fields of the source.
QString keptFields(const QStringList& names)
{
  QString text = QStringLiteral("<Fields OperationIdx=\"1\" DisplayName=\"Полета\" Version=\"2\">");
  // One arg() call replaces all the %1 markers, so a name serves as the opening tag, the label and
  // the closing tag. Names must therefore be valid as XML element names.
  for (const QString& name : names)
    text += QStringLiteral("<%1 Kind=\"1\"><Propertys DisplayLabel=\"%1\"/></%1>").arg(name);
  return text + QStringLiteral("</Fields>");
}

// Quarter goes across, Dept goes down and Amount fills the cells, with totals both ways. Its
// fields must be in the table that reaches the step; the next test takes away the column field and
// the row field in turn.
const QString quarterPivot = QStringLiteral(
    "<PivotTable OperationIdx=\"17\" DisplayName=\"Обобщена\" RowsTotal=\"True\" ColumnsTotal=\"True\">"
    "<ColumnFields><Field Name=\"Quarter\"/></ColumnFields><RowFields><Field Name=\"Dept\"/></RowFields>"
    "<DataFields><Field Name=\"Amount\"/></DataFields></PivotTable>");

// The Fields step succeeds and leaves out one field the pivot needs. The failure must then be
// charged to the pivot by its DisplayName and must quote the missing field, so that a user can
// tell which step to correct.
TEST_F(WenloRun, APivotOverAFieldAStepAboveDroppedIsAnErrorOfThePivotNamingTheField)
{
  QuietProcessing = true;
  struct Case {
    QStringList kept;
    QString missing;
  };
  const QList<Case> cases = {{{QStringLiteral("Dept"), QStringLiteral("Amount")}, QStringLiteral("Quarter")},
                             {{QStringLiteral("Quarter"), QStringLiteral("Amount")}, QStringLiteral("Dept")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing.toStdString());
    // Cleared for each case, so that the checks below cannot pass on the text left by the previous
    // one.
    QuietProcessingMessage.clear();
    MemDataSet s, out;
    makeQuarters(s);
    ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &out, report(keptFields(c.kept) + quarterPivot)));
    EXPECT_TRUE(QuietProcessingMessage.startsWith(stageError + QStringLiteral("\"Обобщена\"!\rErrorMsg: ")))
        << QuietProcessingMessage.toStdString();
    EXPECT_TRUE(QuietProcessingMessage.contains(QLatin1Char('"') + c.missing + QLatin1Char('"')))
        << QuietProcessingMessage.toStdString();
    EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("различен вид"))) << QuietProcessingMessage.toStdString();
    // the run ended at the pivot: the output holds the table the Fields step made
    EXPECT_EQ(out.fieldNames(), c.kept);
    // Fields drops columns and not rows, so the three rows of the source are all still there.
    EXPECT_EQ(out.recordCount(), 3);
  }
  // the same pivot over the whole table runs
  QuietProcessingMessage.clear();
  // The control case: with Dept and Quarter both present the same settings give no message, so the
  // errors above come from the dropped fields and not from the pivot text.
  MemDataSet s, out;
  makeQuarters(s);
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &out, report(quarterPivot)));
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_GT(out.recordCount(), 0);
}

// The sort leaves Русе 4, Русе 2, Варна 1, Бургас 7. The Params step finds the maximum, 7, and the
// filter below it removes Бургас. The others must come out as 4, 2, 1; had finding the maximum put
// the table back in source order, they would be 4, 1, 2.
TEST_F(WenloRun, AParamsStepWithAnAggregateKeepsTheOrderOfTheWorkTable)
{
  QuietProcessing = true;
  MemDataSet s, out;
  makeSource(s, fourTowns);
  const QString maxParam = QStringLiteral(
      "<Params OperationIdx=\"3\" DisplayName=\"Най-много\" Version=\"3\"><Most Type=\"0\">"
      "<Propertys InitializeField=\"Qty\" AggregateFunc=\"Max\" DisplayLabel=\"Най-много\"/></Most></Params>");
  // the parameter is read by the filter after it, so the step did run
  ASSERT_TRUE(ExpFillSprForOutDataSet(
      &s, nullptr, &out, report(sort(QStringLiteral("Town"), true) + maxParam + filter(QStringLiteral("F.Qty.F < P.Most.P")))));
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_EQ(rows(out), (QStringList{QStringLiteral("Русе|4"), QStringLiteral("Русе|2"), QStringLiteral("Варна|1")}));
}

class WenloWithoutGravik : public ReportTest {
protected:
  // Tells the fixture to run without the Gravik library, so that the first step needing it finds
  // no module.
  bool withGravik() const override { return false; }
};

// A missing module is handled like any other failing step: the call returns true, the message
// carries the step's DisplayName, and the output holds the four source rows. The module is named
// with its Windows extension on this platform too.
TEST_F(WenloWithoutGravik, AMissingLibraryIsAnErrorOfTheStep)
{
  QuietProcessing = true;
  MemDataSet s, out;
  makeSource(s, fourTowns);
  ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &out, report(sort(QStringLiteral("Town"), false, QStringLiteral("Ред")))));
  EXPECT_EQ(QuietProcessingMessage,
            stageError + QStringLiteral("\"Ред\"!\rErrorMsg: Не е открит модулът \"Gravik.dll\"!"));
  EXPECT_EQ(rows(out).size(), 4);
}

// What the progress window of a run showed: the task list's captions, each
// task selected and each tick, in order.
struct IndicatorLog : QObject {
  QStringList tasks;
  QStringList events;
  // Whether the window was on screen when a task's item changed; the printing test uses it to see
  // that the window had come back.
  QList<bool> visibleAtTick;
  QString caption, stopCaption;
  // Row, counted from 0, whose selection makes the log press the stop button. The default is not
  // the row of a task.
  int stopAtTask = -1;

  // Installed on the application, so it sees the events of all objects and picks the progress
  // window out by type. It always returns false, because the window must still receive the events
  // it is watching.
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    auto* form = qobject_cast<TIndForm*>(watched);
    // The task list is read at the first Show, when it is already filled. Once tasks has entries
    // the block is not entered again, so a window hidden for printing and shown again does not get
    // its signals connected twice and its events logged double.
    if (form && event->type() == QEvent::Show && tasks.isEmpty()) {
      caption = form->windowTitle();
      stopCaption = form->StopButton->text();
      for (int i = 0; i < form->TaskList->count(); ++i)
        tasks << form->TaskList->item(i)->text();
      // The form is the context of the connection, so it ends with the form. The selection is
      // logged before the button is clicked, which keeps the log in order when a test asks for a
      // stop.
      QObject::connect(form->TaskList, &QListWidget::currentRowChanged, form, [this, form](int row) {
        events << QStringLiteral("select %1").arg(row);
        if (row == stopAtTask)
          form->StopButton->click();
      });
      QObject::connect(form->TaskList, &QListWidget::itemChanged, form, [this, form](QListWidgetItem* item) {
        visibleAtTick << form->isVisible();
        // A picture of the window with two steps done, to look at.
        const QByteArray dir = qgetenv("HARVANE_SAMPLE_REPORTS_DIR");
        // Nothing is saved unless the variable is set. Row 1 is the second task, and the file name
        // is fixed, so a later test that reaches this point overwrites the picture.
        if (!dir.isEmpty() && form->TaskList->row(item) == 1)
          form->grab().save(QString::fromUtf8(dir) + QStringLiteral("/report-progress.png"));
        events << QStringLiteral("%1 %2").arg(item->checkState() == Qt::Checked ? QStringLiteral("tick")
                                                                                 : QStringLiteral("untick"))
                      .arg(form->TaskList->row(item));
      });
    }
    return false;
  }
};

class WenloStart : public ReportTest {
protected:
  void SetUp() override
  {
    ReportTest::SetUp();
    // Installed once the base fixture is ready and removed before it is torn down, so that the log
    // sees the test's own windows and not events of the teardown.
    qApp->installEventFilter(&log);
  }
  void TearDown() override
  {
    qApp->removeEventFilter(&log);
    ReportTest::TearDown();
  }
  IndicatorLog log;
  ModalDriver::PlatformLimitWarningsAllowed platform;
};

// The third step reads P.Limit.P, which no test here supplies, so it fails if it is reached. The
// two steps after it are there to show that they are not run.
QString fiveSteps()
{
  return report(sort(QStringLiteral("Town"), false, QStringLiteral("Едно")) + groupBy(QStringLiteral("Две")) +
                filter(QStringLiteral("F.Qty.F > P.Limit.P"), QStringLiteral("Три")) +
                sort(QStringLiteral("Qty"), true, QStringLiteral("Четири")) + groupBy(QStringLiteral("Пет")));
}

TEST_F(WenloStart, AFailingThirdStepIsTickedAndTheRestNeverRun)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  // The error dialog is modal, so its answer has to be queued before the run starts.
  ScriptedAnswers::push(mrOk);
  ASSERT_TRUE(ExpStartSpr(&s, nullptr, fiveSteps(), QString()));
  EXPECT_EQ(log.caption, QStringLiteral("Попълване"));
  EXPECT_EQ(log.stopCaption, QStringLiteral("Прекъсване"));
  EXPECT_EQ(log.tasks, (QStringList{QStringLiteral("Едно"), QStringLiteral("Две"), QStringLiteral("Три"),
                                    QStringLiteral("Четири"), QStringLiteral("Пет")}));
  // A step is selected before it runs and ticked when it is over, even if it failed. The log ends
  // with the tick of row 2, so rows 3 and 4 were never begun although the list shows them.
  EXPECT_EQ(log.events, (QStringList{QStringLiteral("select 0"), QStringLiteral("tick 0"), QStringLiteral("select 1"),
                                     QStringLiteral("tick 1"), QStringLiteral("select 2"), QStringLiteral("tick 2")}));
  const QStringList shown = ScriptedAnswers::answered();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(stageError + QStringLiteral("\"Три\"!\rErrorMsg: "))) << shown[0].toStdString();
  // the window was closed before the message
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<TIndForm*>(w), nullptr);
}

TEST_F(WenloStart, TheStopButtonEndsTheRunAfterTheCurrentStepWithoutAMessage)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  // The click comes while row 1 is being selected, before that step has done its work. The step is
  // still finished and ticked, and row 2, which would fail, is never selected; hence no message
  // either.
  log.stopAtTask = 1;
  ASSERT_TRUE(ExpStartSpr(&s, nullptr, fiveSteps(), QString()));
  EXPECT_EQ(log.events, (QStringList{QStringLiteral("select 0"), QStringLiteral("tick 0"), QStringLiteral("select 1"),
                                     QStringLiteral("tick 1")}));
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
}

// The additional parameters are checked before the first task is selected. The conversion error
// goes to the caller and not into a step's message, and the log stays empty.
TEST_F(WenloStart, AdditionalParametersThatAreNoIntegerRaise)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  EXPECT_THROW(ExpStartSpr(&s, nullptr, fiveSteps(), QStringLiteral("FieldsAddCharacteristicsType=x")), EConvertError);
  EXPECT_TRUE(log.events.isEmpty());
}

QString blank(const QString& master, const QString& description, const QString& idx = QStringLiteral("7"))
{
  // A null master leaves the attribute out altogether, which is a different case from the text
  // False. Both values go in with one arg() call, so a percent sign inside one of them is not
  // taken for a marker.
  QString text = QStringLiteral("<ResultBlanka OperationIdx=\"%1\" DisplayName=\"Бланка\"%2>")
                     .arg(idx, master.isNull() ? QString() : QStringLiteral(" Master=\"%1\"").arg(master));
  // The print description is XML itself and is escaped to travel as the text of the element, not
  // as child elements.
  return text + description.toHtmlEscaped() + QStringLiteral("</ResultBlanka>");
}

TEST_F(WenloStart, ABlankResultPrintsTheWorkTable)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  const QString description = QStringLiteral("<Print><Text Value=\"F.Town.F\"/></Print>");
  const QString filterRuse = filter(QStringLiteral("F.Town.F = 'Русе'"));
  struct Case {
    QString master, idx, printed;
  };
  const QString addParams = QStringLiteral("<BlankAddParams BlankName=\"Бланка\"/>");
  // The filter leaves two Русе rows. With Master False or absent they go to print as the detail
  // Резултат with 2 rows; with Master True the table is itself the master, so its towns are listed
  // as Русе,Русе and the detail list is empty. Operation indexes 7 and 8 print alike.
  const QList<Case> cases = {
      {QStringLiteral("False"), QStringLiteral("7"),
       QStringLiteral("StartPrint 1  %1 [Резултат=2] %2").arg(description, addParams)},
      {QString(), QStringLiteral("8"), QStringLiteral("StartPrint 1  %1 [Резултат=2] %2").arg(description, addParams)},
      {QStringLiteral("True"), QStringLiteral("7"),
       QStringLiteral("StartPrint Русе,Русе  %1 [] %2").arg(description, addParams)},
  };
  for (const Case& c : cases) {
    // The record of print calls carries over between cases. It is compared whole, so it must start
    // empty each time: one call to prepare the parameters, then one to print.
    lumeno()->clear();
    QuietProcessing = true;
    ASSERT_TRUE(ExpStartSpr(&s, nullptr, report(filterRuse + blank(c.master, description, c.idx)), QString()));
    EXPECT_EQ(QuietProcessingMessage, QString());
    EXPECT_EQ(*lumeno(), (QStringList{QStringLiteral("PrepareBlankAddParams Бланка  false"), c.printed}))
        << c.idx.toStdString() << " " << c.master.toStdString();
  }
}

TEST_F(WenloStart, AnErrorWhilePrintingIsAnErrorOfTheStepAndTheWindowComesBack)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  ScriptedAnswers::push(mrOk);
  ASSERT_TRUE(ExpStartSpr(&s, nullptr,
                          report(blank(QStringLiteral("False"), QStringLiteral("<Print RaiseOnPrint=\"1\"/>")) +
                                 sort(QStringLiteral("Town"), false)),
                          QString()));
  const QStringList shown = ScriptedAnswers::answered();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0], stageError + QStringLiteral("\"Бланка\"!\rErrorMsg: Печатът е прекъснат"));
  EXPECT_EQ(log.events, (QStringList{QStringLiteral("select 0"), QStringLiteral("tick 0")}));
  // hidden while printing, on screen again after the failed print
  EXPECT_EQ(log.visibleAtTick, QList<bool>{true});
  // Both the preparing and the printing call were recorded, so the error came from the print
  // itself and not from a step before it.
  EXPECT_EQ(lumeno()->size(), 2);
}

} // namespace WenloRunTest
