// The report editor over a spy in place of Gravik (it records each export
// called with its tables as "fields/rows" and the structure-only flag, and
// its dialogs answer from a script), then over the real library.
#include "ReportFixture.h"

#include "GravikExports.h"

#include "ModalDriver.h"
#include "QorException.h"
#include "QorListView.h"
#include "SetDataSetFieldsU.h"
#include "SprDescription.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace SprDescriptionTest {

using namespace ReportFixtureTest;

// These element texts are compared character for character with what the editor saves and with
// what the spy records. The attribute order and the self-closing form are therefore part of the
// expectations, and changing one here changes both sides at once.
const QString fields = QStringLiteral("<Fields OperationIdx=\"1\" DisplayName=\"Полета\"/>");
const QString sortByTown = QStringLiteral("<Sort OperationIdx=\"15\" DisplayName=\"Ред\"/>");
const QString tableResult = QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"Таблица\" ID=\"4\"/>");
const QString params = QStringLiteral("<Params OperationIdx=\"3\" DisplayName=\"Въвеждане\"/>");

// The chained arg calls each fill the lowest-numbered marker still left, so a name or caption
// holding a percent marker would be filled by the next call. The caption goes in unescaped.
// Example: name Menu, index 10 and caption М give <Menu OperationIdx="10" DisplayName="М"/>.
QString element(const QString& name, int idx, const QString& caption)
{
  return QStringLiteral("<%1 OperationIdx=\"%2\" DisplayName=\"%3\"/>").arg(name).arg(idx).arg(caption);
}

// Fields, Filter, GroupBy, Sort, TableResult.
QString fiveElements()
{
  // The row numbers used by the cases follow from this order: 0 fields, 1 filter, 2 grouping, 3
  // sort, 4 table result. The filter's condition is stored escaped, "F.Qty.F &gt; 1".
  return report(fields + filter(QStringLiteral("F.Qty.F > 1")) + groupBy() + sortByTown + tableResult,
                QStringLiteral("Отчет"));
}

// Runs the editor over the four-town table with the spy bound in Gravik's place. Cases read the
// spy's record through calls(), script a confirmed dialog with confirmWith(), and see what the
// editor handed to its save callback in saved.
class SprDescriptionSpy : public ReportTest {
protected:
  // ReportTest::SetUp calls this while it builds the library folder, so the spy is already the
  // linked Gravik when the exports are looked up.
  QString gravikFrom() const override { return spyFolder(); }
  void SetUp() override
  {
    // Must come first: it sets the library folder that the two lookups below search. They fetch
    // exports which the spy has for the tests: its record and the queue of its dialog answers.
    ReportTest::SetUp();
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Gravik"), "TestLibCalls", calls_));
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Gravik"), "SpyPushAnswer", push_));
    // The cases compare the whole record, so a call left from an earlier case in the same process
    // would break them.
    calls().clear();
    makeSource(s, fourTowns);
    // These counters are globals that loading and adding elements move on. Zeroing them keeps the
    // numbers given to new elements independent of the cases that ran before.
    SprMaxDivideID = 0;
    SprMaxTableResultID = 0;
  }
  // Gives the spy's own list by reference, so clear() empties the record itself and a later read
  // sees the calls made since then.
  QStringList& calls() { return *calls_(); }
  // The next settings dialog of the spy closes with OK and this text.
  void confirmWith(const QString& xml) { push_(true, xml); }

  // Builds an editor over s with the report already loaded. Without a parameter table the spy's
  // records show the parameters as N/0. The callback holds this fixture, so the editor must not
  // outlive it.
  std::unique_ptr<TSprDescription> editor(const QString& reportXML, const QString& addParams = QString(),
                                          DataSet* p = nullptr)
  {
    auto e = std::make_unique<TSprDescription>(
        &s, p,
        [this](const QString& xml) {
          // The text is noted before the verdict is given, so a refused save counts in saved too.
          // acceptSave is read at the time of the call, which lets a case change its answer while
          // the editor is open.
          saved << xml;
          return acceptSave;
        },
        addParams);
    e->LoadReport(reportXML);
    return e;
  }
  // Clears first, so exactly the given rows end up selected. The rows must exist, because the item
  // found is used without a check for null.
  static void select(TSprDescription& e, const QList<int>& rows)
  {
    e.ListView1->clearSelection();
    for (int r : rows)
      e.ListView1->topLevelItem(r)->setSelected(true);
  }
  // Reads the list as "name/kind" from its two columns, such as "Ред/Сортиране", so one comparison
  // covers order, names and kinds.
  static QStringList captions(TSprDescription& e)
  {
    QStringList out;
    for (int i = 0; i < e.ListView1->topLevelItemCount(); ++i)
      out << e.ListView1->topLevelItem(i)->text(0) + QLatin1Char('/') + e.ListView1->topLevelItem(i)->text(1);
    return out;
  }

  // The editor gets a pointer to this table. As a member of the fixture it outlives the editors
  // that the test bodies own.
  MemDataSet s;
  QStringList saved;
  bool acceptSave = true;

private:
  using CallsProc = QStringList*();
  using PushProc = void(bool, const QString&);
  // Both pointers stay null in a fixture whose SetUp skips the lookup, and there calls() and
  // confirmWith() must not be used.
  CallsProc* calls_ = nullptr;
  PushProc* push_ = nullptr;
};

// Checks which fill exports run before an element's dialog opens, in what order, and over which
// fields and rows. The spy's fills each add a field named after the step, so the field list in a
// later record tells which steps ran before it.
TEST_F(SprDescriptionSpy, EditingAnElementPreviewsOnlyTheShapingStepsAboveIt)
{
  MemDataSet p;
  p.addField(QStringLiteral("Limit"), FieldType::Integer);
  p.open();
  p.append();
  p.field(0)->setAsInteger(5);
  p.post();
  // Ends with a space because the table's fields follow it directly in the record.
  const QString sortDialog = QStringLiteral("DataSetSortFieldsSettings ");
  struct Case {
    const char* name;
    QString report;
    bool withParams;
    int edit; // -1: nothing selected
    bool withData;
    QStringList expected;
  };
  // In the first case row 3 is edited: the fields step gets Town,Qty/4 and adds Fld, the grouping
  // adds Grp, and the sort dialog sees Town,Qty,Fld,Grp/0. The filter at row 1 leaves no record
  // and the table result below is not reached. With data the same path keeps the 4 rows. In the
  // case of the other kinds only the unroll, the pivot and the private procedure leave a record,
  // adding Unr, Pvt and Proc.
  const QList<Case> cases = {
      {"the fourth of five, without data",
       fiveElements(),
       false,
       3,
       false,
       {QStringLiteral("FillDataSetBySettings Town,Qty/4 N/0 structure"),
        QStringLiteral("FillDataSetByGroupSettings Town,Qty,Fld/0"),
        sortDialog + QStringLiteral("Town,Qty,Fld,Grp/0 ") + sortByTown}},
      {"the fourth of five, with data",
       fiveElements(),
       false,
       3,
       true,
       {QStringLiteral("FillDataSetBySettings Town,Qty/4 N/0 data"),
        QStringLiteral("FillDataSetByGroupSettings Town,Qty,Fld/4"),
        sortDialog + QStringLiteral("Town,Qty,Fld,Grp/4 ") + sortByTown}},
      {"the first: nothing runs",
       fiveElements(),
       false,
       0,
       false,
       {QStringLiteral("DataSetFieldsSettings Town,Qty/4 N/0 ") + fields +
        QStringLiteral(" FieldsAddCharacteristicsType=0")}},
      {"parameters give their structure only, also with data",
       report(params + fields),
       true,
       1,
       true,
       {QStringLiteral("FillParamsBySettings Limit,SprMenuFullPathName,SprMenuName/1 Town,Qty/4 structure"),
        QStringLiteral("DataSetFieldsSettings Town,Qty/4 Limit,SprMenuFullPathName,SprMenuName,Prm/0 ") + fields +
            QStringLiteral(" FieldsAddCharacteristicsType=0")}},
      {"the other kinds pass over or shape",
       report(element(QStringLiteral("UnRoll"), 9, QStringLiteral("Р")) +
              element(QStringLiteral("Divide"), 5, QStringLiteral("Д")) +
              element(QStringLiteral("PivotTable"), 17, QStringLiteral("О")) +
              element(QStringLiteral("Menu"), 10, QStringLiteral("М")) +
              element(QStringLiteral("PrivateProc"), 14, QStringLiteral("И")) +
              element(QStringLiteral("GroupBy"), 13, QStringLiteral("Междинни")) +
              element(QStringLiteral("ResultBlanka"), 7, QStringLiteral("Б")) +
              element(QStringLiteral("SaveBM"), 11, QStringLiteral("З")) +
              element(QStringLiteral("GoToBM"), 12, QStringLiteral("П")) +
              element(QStringLiteral("FieldCharacteristics"), 16, QStringLiteral("Х")) + sortByTown),
       false,
       10,
       false,
       {QStringLiteral("FillDataSetByUnRollSettings Town,Qty/4 structure"),
        QStringLiteral("FillDataSetByPivotSettings Town,Qty,Unr/0 structure"),
        QStringLiteral("FillDataSetByPrivateProcSettings Town,Qty,Unr,Pvt/0 N/0"),
        sortDialog + QStringLiteral("Town,Qty,Unr,Pvt,Proc/0 ") + sortByTown}},
      {"nothing selected runs everything", report(fields + sortByTown), false, -1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied before the editor is built, so a call made while the report loads would also show up
    // in the comparison.
    calls().clear();
    auto e = editor(c.report, QString(), c.withParams ? &p : nullptr);
    e->CBWithData->setChecked(c.withData);
    if (c.edit >= 0) {
      // No answer was pushed to the spy for this dialog, so it closes as cancelled. The checks
      // after the branch rely on that.
      select(*e, {c.edit});
      e->N1Click();
      EXPECT_EQ(calls(), c.expected);
    } else {
      // This case calls RunStepsAbove directly on copies of the tables. With nothing selected both
      // elements run, so the sort appears as a fill call and not as a dialog. Its expected list in
      // the table above is empty and not used.
      e->ListView1->clearSelection();
      std::unique_ptr<MemDataSet> source = e->Definition().CopyOfSource();
      std::unique_ptr<MemDataSet> prm = e->Definition().CopyOfParams();
      e->RunStepsAbove(source, prm);
      EXPECT_EQ(calls(), (QStringList{QStringLiteral("FillDataSetBySettings Town,Qty/4 N/0 structure"),
                                      QStringLiteral("SortDataSetBySortFieldsSettings Town,Qty,Fld/0")}));
      // The fields step changed the copy handed in, adding Fld, while the sort adds no field.
      EXPECT_EQ(source->fieldNames().join(QLatin1Char(',')), QStringLiteral("Town,Qty,Fld"));
    }
    // a cancelled dialog changes nothing
    EXPECT_FALSE(e->Modified());
    // The saved text must equal the loaded one exactly, so a cancelled edit may not even reorder
    // attributes.
    EXPECT_EQ(e->Definition().SaveToXML(), c.report);
  }
  // the caller's tables are never touched
  EXPECT_EQ(rows(s).size(), 4);
  // One field and one row: the SprMenuFullPathName and SprMenuName fields seen in the spy's record
  // were added to a copy.
  EXPECT_EQ(rows(p), QStringList{QStringLiteral("5")});
}

// Row 1 is selected beforehand to show that an old selection does not limit the preview of an
// added element. The existing sort runs as a fill step, the table result leaves no record, and the
// new sort opens its dialog last.
TEST_F(SprDescriptionSpy, AddingAnElementPreviewsEveryElementAboveTheNewLastOne)
{
  auto e = editor(fiveElements());
  select(*e, {1});
  // Answers the input box that asks for the new element's name. It has to be queued before the
  // trigger, which does not return until the name and the dialog are dealt with.
  ScriptedAnswers::pushText(QStringLiteral("Подреди"));
  e->AdderOf(TSprElementKind::Sort)->trigger();
  EXPECT_EQ(calls(), (QStringList{QStringLiteral("FillDataSetBySettings Town,Qty/4 N/0 structure"),
                                  QStringLiteral("FillDataSetByGroupSettings Town,Qty,Fld/0"),
                                  QStringLiteral("SortDataSetBySortFieldsSettings Town,Qty,Fld,Grp/0"),
                                  QStringLiteral("DataSetSortFieldsSettings Town,Qty,Fld,Grp/0 <Sort "
                                                 "OperationIdx=\"15\" DisplayName=\"Подреди\"/>")}));
  ASSERT_EQ(e->ListView1->topLevelItemCount(), 6);
  // The selection moves from row 1 to the new row 5, so a following edit acts on the element just
  // added.
  EXPECT_TRUE(e->ListView1->topLevelItem(5)->isSelected());
  EXPECT_FALSE(e->ListView1->topLevelItem(1)->isSelected());
}

TEST_F(SprDescriptionSpy, EachKindEditsInItsOwnDialogWithItsArguments)
{
  // The tag reaches two dialogs and shows in their records: "tag=7" for the menu, and the 7 after
  // the report's name for the divide.
  s.tag = 7;
  const QString n = QStringLiteral(" FieldsAddCharacteristicsType=1");
  struct Case {
    QString element;
    QString call;  // the dialog's record before the element text
    QString after; // after the element text
  };
  // A single element has nothing above it, so no fill call comes first and the tables arrive as
  // Town,Qty/4. The tail n appears just for the dialogs that are given the additional parameters,
  // which makes a lost argument visible.
  const QList<Case> cases = {
      {element(QStringLiteral("Fields"), 1, QStringLiteral("а")),
       QStringLiteral("DataSetFieldsSettings Town,Qty/4 N/0 "), n},
      {element(QStringLiteral("GroupBy"), 2, QStringLiteral("а")), QStringLiteral("DataSetGroupSettings Town,Qty/4 "),
       QStringLiteral(" aggregates")},
      {element(QStringLiteral("Params"), 3, QStringLiteral("а")), QStringLiteral("ParamsSettings N/0 Town,Qty/4 "), n},
      {element(QStringLiteral("Filter"), 4, QStringLiteral("а")),
       QStringLiteral("DataSetFilterSettings Town,Qty/4 N/0 "), n},
      {element(QStringLiteral("Divide"), 5, QStringLiteral("а")),
       QStringLiteral("DataSetDivideSettings Town,Qty/4 N/0 "), QStringLiteral(" Отчет 7") + n},
      {element(QStringLiteral("UnRoll"), 9, QStringLiteral("а")), QStringLiteral("DataSetUnRollSettings Town,Qty/4 "),
       n},
      {element(QStringLiteral("Menu"), 10, QStringLiteral("а")),
       QStringLiteral("DataSetMenuSettings Town,Qty/4 tag=7 N/0 "), QString()},
      {element(QStringLiteral("GroupBy"), 13, QStringLiteral("а")),
       QStringLiteral("DataSetGroupWithRollUpSettings Town,Qty/4 "), QString()},
      {element(QStringLiteral("PrivateProc"), 14, QStringLiteral("а")), QStringLiteral("DataSetPrivateProcSettings "),
       QString()},
      {element(QStringLiteral("Sort"), 15, QStringLiteral("а")),
       QStringLiteral("DataSetSortFieldsSettings Town,Qty/4 "), QString()},
      {element(QStringLiteral("PivotTable"), 17, QStringLiteral("а")),
       QStringLiteral("DataSetPivotSettings Town,Qty/4 "), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element.toStdString());
    calls().clear();
    auto e = editor(report(c.element, QStringLiteral("Отчет")), QStringLiteral("FieldsAddCharacteristicsType=1"));
    select(*e, {0});
    // The quotes are part of the search text, so just the caption value is replaced and not the
    // same letter elsewhere. The copy is needed because replace changes the string it is called
    // on.
    const QString changed = QString(c.element).replace(QStringLiteral("\"а\""), QStringLiteral("\"Ново име\""));
    // Queued before the edit, since the spy's dialog answers at once when it is called. The text
    // given here is what the editor receives as the new element.
    confirmWith(changed);
    e->N1Click();
    // The dialog must be handed the old element text; the new one exists only in its answer. A
    // single record also proves that no other export ran.
    EXPECT_EQ(calls(), QStringList{c.call + c.element + c.after});
    // The list takes the new caption from the DisplayName of the returned text, without the report
    // being loaded again.
    EXPECT_EQ(e->ListView1->topLevelItem(0)->text(0), QStringLiteral("Ново име"));
    EXPECT_TRUE(e->Modified());
    EXPECT_TRUE(e->BitBtn2->isEnabled());
    EXPECT_EQ(e->Definition().SaveToXML(), report(changed, QStringLiteral("Отчет")));
  }
}

// The element is put into the report before its dialog opens, so cancelling the dialog leaves the
// bare element there and the report counts as changed. Cancelling the name input, which comes
// earlier, adds nothing.
TEST_F(SprDescriptionSpy, AnAddedGroupingKeepsItsInitialElementWhenItsDialogIsCancelled)
{
  auto e = editor(report(QString()));
  // The save button starts disabled and is enabled by the first change, so it can be checked
  // together with Modified().
  EXPECT_FALSE(e->BitBtn2->isEnabled());
  ScriptedAnswers::pushText(QStringLiteral("По отдели"));
  e->AdderOf(TSprElementKind::GroupBy)->trigger();
  const QString initial = QStringLiteral("<GroupBy OperationIdx=\"2\" DisplayName=\"По отдели\"/>");
  EXPECT_EQ(calls(),
            QStringList{QStringLiteral("DataSetGroupSettings Town,Qty/4 ") + initial + QStringLiteral(" aggregates")});
  EXPECT_EQ(captions(*e), QStringList{QStringLiteral("По отдели/Групиране")});
  EXPECT_TRUE(e->Modified());
  EXPECT_TRUE(e->BitBtn2->isEnabled());
  EXPECT_EQ(e->Definition().SaveToXML(), report(initial));

  // a cancelled name adds nothing
  calls().clear();
  // This answers the name input itself, before an element or a preview exists, which is why the
  // record stays empty below.
  ScriptedAnswers::push(mrCancel);
  e->AdderOf(TSprElementKind::Fields)->trigger();
  EXPECT_EQ(e->ListView1->topLevelItemCount(), 1);
  EXPECT_TRUE(calls().isEmpty());

  // a divide is numbered and offers every output; the positions open no dialog
  SprMaxDivideID = 2;
  // The counter was just set to 2, so the new divide takes ID 3 and leaves the counter at 3. The
  // answers are queued one by one, just before the trigger that uses them.
  ScriptedAnswers::pushText(QStringLiteral("Дели"));
  e->AdderOf(TSprElementKind::Divide)->trigger();
  ScriptedAnswers::pushText(QStringLiteral("Тук"));
  e->AdderOf(TSprElementKind::SaveBM)->trigger();
  ScriptedAnswers::pushText(QStringLiteral("Обратно"));
  e->AdderOf(TSprElementKind::GoToBM)->trigger();
  // the divide's dialog, over the grouping above it
  EXPECT_EQ(calls(), (QStringList{QStringLiteral("FillDataSetByGroupSettings Town,Qty/4"),
                                  QStringLiteral("DataSetDivideSettings Town,Qty,Grp/4 N/0 <Divide OperationIdx=\"5\" "
                                                 "DisplayName=\"Дели\" ID=\"3\" ExpBlank=\"True\" "
                                                 "ExpEditor=\"True\" ExpExcel=\"True\" ExpOpenOffice=\"True\" "
                                                 "ExpHTML=\"True\"/>  0 FieldsAddCharacteristicsType=0")}));
  // The divide's dialog was cancelled as well, so this is its initial text: the new number and the
  // five output switches set to True. The two positions hold just their index and name.
  EXPECT_EQ(
      e->Definition().SaveToXML(),
      report(initial + QStringLiteral("<Divide OperationIdx=\"5\" DisplayName=\"Дели\" ID=\"3\" ExpBlank=\"True\" "
                                      "ExpEditor=\"True\" ExpExcel=\"True\" ExpOpenOffice=\"True\" ExpHTML=\"True\"/>"
                                      "<SaveBM OperationIdx=\"11\" DisplayName=\"Тук\"/>"
                                      "<GoToBM OperationIdx=\"12\" DisplayName=\"Обратно\"/>")));
  EXPECT_EQ(SprMaxDivideID, 3);
  EXPECT_EQ(captions(*e).last(), QStringLiteral("Обратно/Преход към позиция"));
}

// Loads one element of each colour group and then looks at the list, the menu of adders and the
// input box for a name.
TEST_F(SprDescriptionSpy, TheNameInputAndTheListShowTheKind)
{
  auto e = editor(report(tableResult + sortByTown + element(QStringLiteral("Menu"), 10, QStringLiteral("М"))));
  EXPECT_EQ(e->windowTitle(), QStringLiteral("Описание на справка - "));
  // Red marks the result, navy the sort and green the menu element. The checks read column 0 for
  // two of the rows and column 1 for the sort.
  const QColor red(0xFF, 0, 0), navy(0, 0, 0x80), green(0, 0x80, 0);
  EXPECT_EQ(e->ListView1->topLevelItem(0)->foreground(0).color(), red);
  EXPECT_EQ(e->ListView1->topLevelItem(1)->foreground(1).color(), navy);
  EXPECT_EQ(e->ListView1->topLevelItem(2)->foreground(0).color(), green);

  // Separators are written as "-", so their places are checked along with the order. The spaces at
  // the end of some captions belong to the menu texts.
  QStringList adders;
  for (QAction* a : e->N2->actions())
    adders << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(adders.join(QLatin1Char('|')),
            QStringLiteral("Настройка на полета |Характеристики на полета|Параметри|Условия|Групиране|Сортиране|"
                           "Междинни резултати|Разгръщане |Обобщена таблица|Индивидуална процедура|-|Табличен "
                           "резултат|Резултат в бланка|Разделяне по подгрупи|-|Меню за избор|Запазена позиция|"
                           "Преход към позиция"));
  e->ListView1->clearSelection();
  // The popup is not really opened here. Emitting the signal runs the code that sets which actions
  // are enabled for the current selection, and without a selection just the paste stays possible.
  emit e->PopupMenu1->aboutToShow();
  EXPECT_FALSE(e->N1->isEnabled());
  EXPECT_FALSE(e->N5->isEnabled());
  EXPECT_FALSE(e->NCopy->isEnabled());
  EXPECT_TRUE(e->NPaste->isEnabled());

  // the input box as the user sees it
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString title, offered;
  // The handler has to be set before the trigger, because the modal box blocks until it is closed.
  // The variables are captured by reference and are read after the trigger has returned.
  ModalDriver::onNextModal([&](QWidget* w) {
    title = w->windowTitle();
    auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit"));
    offered = edit->text();
    edit->setText(QStringLiteral("Първа позиция"));
    // accept is invoked by name because the handler gets a plain QWidget pointer, which has no
    // such method.
    QMetaObject::invokeMethod(w, "accept");
  });
  e->AdderOf(TSprElementKind::SaveBM)->trigger();
  EXPECT_EQ(title, QStringLiteral("Добавяне \"Запазена позиция\""));
  EXPECT_EQ(offered, QStringLiteral("Запазена позиция"));
  EXPECT_EQ(captions(*e).last(), QStringLiteral("Първа позиция/Запазена позиция"));
  // Adding selected the new row, and the action is enabled at once, without aboutToShow being
  // emitted again.
  EXPECT_TRUE(e->N1->isEnabled());
}

// Several editors share the one clipboard of the application, so text copied in the first can be
// pasted into the second. The first editor stays unchanged by the copy and is used again for
// deleting at the end.
TEST_F(SprDescriptionSpy, DeleteAsksOnceCopyAndPasteCarryElementsInListOrder)
{
  const QString five = report(fields + element(QStringLiteral("Filter"), 4, QStringLiteral("Второ")) + groupBy() +
                              element(QStringLiteral("Sort"), 15, QStringLiteral("Четвърто")) + tableResult);
  auto first = editor(five);
  // Selected in the order 3, 1 on purpose: the copied text must follow the list, with the filter
  // at row 1 before the sort at row 3.
  select(*first, {3, 1});
  first->NCopyClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("<SprElements>") + element(QStringLiteral("Filter"), 4, QStringLiteral("Второ")) +
                element(QStringLiteral("Sort"), 15, QStringLiteral("Четвърто")) + QStringLiteral("</SprElements>"));

  auto second = editor(report(sortByTown));
  // Pasted elements go after the existing one and keep their own order.
  second->NPasteClick();
  EXPECT_EQ(captions(*second), (QStringList{QStringLiteral("Ред/Сортиране"), QStringLiteral("Второ/Условия"),
                                            QStringLiteral("Четвърто/Сортиране")}));
  EXPECT_TRUE(second->Modified());

  // anything else on the clipboard is passed over; skipped kinds are not added
  auto third = editor(report(QString()));
  // This differs from the text a copy writes by the XML declaration in front of it. The paste
  // ignores it, so there is neither a new row nor a change.
  QGuiApplication::clipboard()->setText(QStringLiteral("<?xml version=\"1.0\"?><SprElements>") + fields +
                                        QStringLiteral("</SprElements>"));
  third->NPasteClick();
  EXPECT_EQ(third->ListView1->topLevelItemCount(), 0);
  EXPECT_FALSE(third->Modified());
  // The outer element is the expected one but the kind with index 18 gives no row. The paste was
  // carried out all the same, so the editor reports a change.
  QGuiApplication::clipboard()->setText(QStringLiteral("<SprElements><Odd OperationIdx=\"18\"/></SprElements>"));
  third->NPasteClick();
  EXPECT_EQ(third->ListView1->topLevelItemCount(), 0);
  EXPECT_TRUE(third->Modified());
  // an element that cannot be read stops the paste with an error; what came before it stays and counts as a change
  auto fourth = editor(report(QString()));
  // The middle element has an index that is not a number. The sort before it is already in the
  // list when the error comes, and the fields element after it is not reached.
  QGuiApplication::clipboard()->setText(QStringLiteral("<SprElements>") + sortByTown +
                                        QStringLiteral("<Sort OperationIdx=\"x\"/>") + fields +
                                        QStringLiteral("</SprElements>"));
  ScriptedAnswers::push(mrOk);
  // Goes through the menu action and not the method, so the error ends in the application's error
  // box, which the queued OK closes.
  fourth->NPaste->trigger();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Възникнала е непредвидена грешка!")});
  EXPECT_EQ(captions(*fourth), QStringList{QStringLiteral("Ред/Сортиране")});
  EXPECT_TRUE(fourth->Modified());
  // Drops the answered error box from the record, because the check below counts the questions
  // about deleting from zero.
  ScriptedAnswers::clear();

  // No keeps everything; Yes removes the three selected at one question
  select(*first, {0, 2, 4});
  ScriptedAnswers::push(mrNo);
  first->N5Click();
  EXPECT_EQ(first->ListView1->topLevelItemCount(), 5);
  EXPECT_FALSE(first->Modified());
  // Two answers are queued so that a second question would use up the other one. One answer still
  // waiting afterwards proves that three rows were removed with one question.
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrYes);
  first->N5Click();
  EXPECT_TRUE(ScriptedAnswers::hasAnswer()); // asked once
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList(2, QStringLiteral("Сигурни ли сте, че желаете да изтриете избраните елементи?")));
  // Rows 0, 2 and 4 went together. Removing them by position one after another without allowing
  // for the shift would have taken other elements.
  EXPECT_EQ(first->Definition().SaveToXML(), report(element(QStringLiteral("Filter"), 4, QStringLiteral("Второ")) +
                                                    element(QStringLiteral("Sort"), 15, QStringLiteral("Четвърто"))));
  EXPECT_TRUE(first->Modified());
}

// The rows of the list and the elements of the definition must move together, otherwise the saved
// order and the preview would differ from what the window shows.
TEST_F(SprDescriptionSpy, DraggingReordersTheReport)
{
  auto e = editor(report(fields + sortByTown + groupBy()));
  select(*e, {2});
  // Source and target are the same list. The grouping dragged from row 2 onto row 0 goes in front
  // of it, and the other two move down by one.
  e->ListView1->DragDrop(e->ListView1, e->ListView1->topLevelItem(0));
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(e->Definition().SaveToXML(), report(groupBy() + fields + sortByTown));
  // the preview follows the new order
  select(*e, {2});
  // The sort is now at row 2. The grouping runs first over 4 rows and adds Grp; then the fields
  // step, asked for structure, adds Fld and leaves 0 rows. The fields therefore read Grp,Fld and
  // not Fld,Grp.
  e->N1Click();
  EXPECT_EQ(calls(), (QStringList{QStringLiteral("FillDataSetByGroupSettings Town,Qty/4"),
                                  QStringLiteral("FillDataSetBySettings Town,Qty,Grp/4 N/0 structure"),
                                  QStringLiteral("DataSetSortFieldsSettings Town,Qty,Grp,Fld/0 ") + sortByTown}));
}

// Two kinds whose edit does not go through the spy: a position just asks for a name, and field
// characteristics open a dialog of their own. The record of calls must therefore stay empty to the
// end.
TEST_F(SprDescriptionSpy, PositionsAreRenamedAndFieldCharacteristicsReplaceTheirSettings)
{
  auto e = editor(report(QStringLiteral("<SaveBM OperationIdx=\"11\" DisplayName=\"Стара\" Extra=\"1\"/>") +
                         QStringLiteral("<FieldCharacteristics OperationIdx=\"16\" DisplayName=\"Х\">"
                                        "<FieldsSettings><Old/></FieldsSettings><Keep/></FieldCharacteristics>")));
  select(*e, {0});
  // An empty name is accepted. The element is written anew from its index and name, so the Extra
  // attribute it was loaded with is gone.
  ScriptedAnswers::pushText(QString());
  e->N1Click();
  EXPECT_EQ(e->Definition().Elements()[0]->Settings, QStringLiteral("<SaveBM OperationIdx=\"11\" DisplayName=\"\"/>"));
  EXPECT_EQ(e->ListView1->topLevelItem(0)->text(0), QString());
  EXPECT_TRUE(e->Modified());

  // the field settings dialog over the preview's copy; its saved text replaces the child
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString title;
  // Starts at a value no table can have, so a dialog that did not open is not taken for an empty
  // one.
  int fieldRows = -1;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TSetDataSetFields*>(w);
    // An ASSERT inside a lambda leaves just the lambda. The dialog would then not be closed by the
    // lines below it.
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    fieldRows = dialog->Model.Fields.recordCount();
    dialog->Save();
    dialog->close();
  });
  select(*e, {1});
  e->N1Click();
  EXPECT_EQ(title, QStringLiteral("Характеристики на полета"));
  // One row for each field of the previewed copy, Town and Qty.
  EXPECT_EQ(fieldRows, 2);
  const QString stored = e->Definition().Elements()[1]->Settings;
  // The old FieldsSettings child is removed and the new one is added at the end, so the Keep child
  // now comes first. Just the beginning is compared, because the dialog decides what its own
  // element holds.
  EXPECT_TRUE(stored.startsWith(QStringLiteral("<FieldCharacteristics OperationIdx=\"16\" DisplayName=\"Х\"><Keep/>"
                                               "<FieldsSettings")))
      << stored.toStdString();
  EXPECT_FALSE(stored.contains(QStringLiteral("<Old/>")));
  EXPECT_TRUE(calls().isEmpty());
}

// Follows one unsaved change through the save button and the closing question, first with a
// callback that refuses and then with one that accepts. A refused save must leave the change
// marked as unsaved.
TEST_F(SprDescriptionSpy, SavingAndClosingFollowTheCallback)
{
  auto e = editor(report(sortByTown, QStringLiteral("Отчет")));
  EXPECT_EQ(e->windowTitle(), QStringLiteral("Описание на справка - Отчет"));
  // without changes closing asks nothing
  ScriptedAnswers::push(mrCancel);
  // The queued Cancel is a probe: it would block the closing if a question were asked, and finding
  // it still queued shows that none was.
  EXPECT_TRUE(e->FormCloseQuery());
  EXPECT_TRUE(ScriptedAnswers::hasAnswer());
  ScriptedAnswers::clear();

  ScriptedAnswers::pushText(QStringLiteral("Тук"));
  e->AdderOf(TSprElementKind::SaveBM)->trigger();
  acceptSave = false;
  // The callback receives the full report text but refuses it, so the button stays enabled and the
  // user can try again.
  e->BitBtn2->click();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0], report(sortByTown + QStringLiteral("<SaveBM OperationIdx=\"11\" DisplayName=\"Тук\"/>"),
                             QStringLiteral("Отчет")));
  EXPECT_TRUE(e->BitBtn2->isEnabled());
  EXPECT_TRUE(e->Modified());

  // Yes with a refusing callback keeps the window; Cancel keeps it; No closes
  ScriptedAnswers::push(mrYes);
  // Closing with Yes calls the callback a second time, hence two saved texts. The later Cancel and
  // No do not call it, so the count stays at 2.
  EXPECT_FALSE(e->FormCloseQuery());
  EXPECT_EQ(saved.size(), 2);
  ScriptedAnswers::push(mrCancel);
  EXPECT_FALSE(e->FormCloseQuery());
  ScriptedAnswers::push(mrNo);
  EXPECT_TRUE(e->FormCloseQuery());
  EXPECT_EQ(saved.size(), 2);
  // Three questions since the record was cleared: Yes, Cancel and No. The click on the save button
  // asked nothing.
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList(3, QStringLiteral("Желаете ли да запишете направените промени?")));

  acceptSave = true;
  ScriptedAnswers::push(mrYes);
  // An accepted save clears the change mark, disables the button and lets the window close.
  EXPECT_TRUE(e->FormCloseQuery());
  EXPECT_FALSE(e->Modified());
  EXPECT_FALSE(e->BitBtn2->isEnabled());
}

TEST_F(SprDescriptionSpy, TheExportOpensTheWindowAndHandsTheReportToTheCaller)
{
  // No modal handler is set yet, so both calls have to throw before a window opens. Report text
  // that cannot be parsed and a parameter value that is not a number raise different error types.
  EXPECT_THROW(ExpDescribeSpr2(&s, nullptr, QStringLiteral("<Spravka><Sort"), {}, QString()), EQorException);
  EXPECT_THROW(ExpDescribeSpr2(&s, nullptr, report(QString()), {}, QStringLiteral("FieldsAddCharacteristicsType=x")),
               EConvertError);

  ModalDriver::PlatformLimitWarningsAllowed platform;
  QStringList stored;
  QString title;
  // Starts as true so that the later check for false also proves that the handler ran and read the
  // box.
  bool withData = true;
  // Runs while the export waits for its window. It adds a position and saves it, adds a second
  // one, and closes with No, so the caller should get one text holding the first position alone.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* e = qobject_cast<TSprDescription*>(w);
    ASSERT_NE(e, nullptr);
    title = e->windowTitle();
    withData = e->CBWithData->isChecked();
    ScriptedAnswers::pushText(QStringLiteral("Тук"));
    e->AdderOf(TSprElementKind::SaveBM)->trigger();
    // The picture is taken just when the environment variable names a folder. Nothing in the case
    // depends on it.
    if (const QByteArray dir = qgetenv("HARVANE_SAMPLE_REPORTS_DIR"); !dir.isEmpty())
      e->grab().save(QString::fromUtf8(dir) + QStringLiteral("/report-editor.png"));
    e->BitBtn2->click();
    ScriptedAnswers::pushText(QStringLiteral("Обратно"));
    e->AdderOf(TSprElementKind::GoToBM)->trigger();
    // Has to be queued before the click, because closing with an unsaved change asks its question
    // inside the click.
    ScriptedAnswers::push(mrNo);
    e->BitBtn5->click();
  });
  const QString shown =
      report(tableResult + groupBy() + element(QStringLiteral("Menu"), 10, QStringLiteral("Меню")) + sortByTown,
             QStringLiteral("Отчет"));
  // Returns after the window is closed. The result is true even though the last change was
  // dropped, because an earlier save went through.
  ASSERT_TRUE(ExpDescribeSpr(&s, nullptr, shown, [&](const QString& xml) {
    stored << xml;
    return true;
  }));
  EXPECT_EQ(title, QStringLiteral("Описание на справка - Отчет"));
  EXPECT_FALSE(withData);
  // the second change was answered No and never reached the caller
  EXPECT_EQ(stored,
            QStringList{report(tableResult + groupBy() + element(QStringLiteral("Menu"), 10, QStringLiteral("Меню")) +
                                   sortByTown + QStringLiteral("<SaveBM OperationIdx=\"11\" DisplayName=\"Тук\"/>"),
                               QStringLiteral("Отчет"))});
}

// What a result dialog showed, and how it was left.
struct ResultDialogSeen {
  QString title, name;
  // Stays 0 when the dialog has no number box.
  int id = 0;
};

// Answers the next result dialog: reads it, then OK or Cancel.
void answerResultDialog(ResultDialogSeen& seen, bool ok)
{
  // The handler runs later, inside the next modal dialog, so seen is captured by reference and
  // must live until then. The flag is captured by value, since the parameter is gone once this
  // function returns.
  ModalDriver::onNextModal([&seen, ok](QWidget* w) {
    seen.title = w->windowTitle();
    seen.name = w->findChild<QLineEdit*>(QStringLiteral("EditName"))->text();
    // The lookup may give null, as not every result dialog needs to have a number box. The name
    // box and the buttons are taken as present.
    if (auto* id = w->findChild<QSpinBox*>(QStringLiteral("seID")))
      seen.id = id->value();
    w->findChild<QPushButton*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
  });
}

// A number is used up when the dialog opens, not when it is confirmed: the loaded ID is 4, the
// cancelled dialog shows 5 and the next one 6. Gaps are expected, repeated numbers are not.
TEST_F(SprDescriptionSpy, TableResultsAreNumberedOnFromTheLargestEvenWhenCancelled)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  auto e = editor(report(fields + tableResult));
  EXPECT_EQ(SprMaxTableResultID, 4);
  // With row 0 selected a preview that followed the selection would run nothing. The single fill
  // call checked below shows that the fields step ran all the same.
  select(*e, {0});
  ResultDialogSeen first, second;
  answerResultDialog(first, false);
  e->AdderOf(TSprElementKind::TableResult)->trigger();
  EXPECT_EQ(first.title, QStringLiteral("Добавяне \"Табличен резултат\""));
  EXPECT_EQ(first.name, QStringLiteral("Табличен резултат"));
  EXPECT_EQ(first.id, 5);
  EXPECT_EQ(e->ListView1->topLevelItemCount(), 2);
  // Unlike a grouping, a cancelled result leaves neither a row nor a change, although its number
  // is spent.
  EXPECT_FALSE(e->Modified());
  // the dialog came over every element: the selection was cleared for it
  EXPECT_EQ(calls(), QStringList{QStringLiteral("FillDataSetBySettings Town,Qty/4 N/0 structure")});

  answerResultDialog(second, true);
  e->AdderOf(TSprElementKind::TableResult)->trigger();
  EXPECT_EQ(second.id, 6);
  ASSERT_EQ(e->ListView1->topLevelItemCount(), 3);
  EXPECT_TRUE(e->ListView1->topLevelItem(2)->isSelected());
  EXPECT_EQ(captions(*e).last(), QStringLiteral("Табличен резултат/Табличен резултат"));
  const QString added = e->Definition().Elements()[2]->Settings;
  // Compared by its beginning, because the dialog writes further attributes after the ID. One of
  // them is checked separately below.
  EXPECT_TRUE(added.startsWith(QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"Табличен резултат\" "
                                              "ID=\"6\"")))
      << added.toStdString();
  EXPECT_TRUE(added.contains(QStringLiteral("FieldsVisibilityGroupRollUp=\"False\""))) << added.toStdString();
  EXPECT_TRUE(e->Modified());

  // an editor of a menu's report numbers on from what the outer report left
  SprMaxTableResultID = 9;
  // The counter was set to 9 and this report holds ID 4. With DetailSprFromMenu set, loading does
  // not take the counter back to 4, so the next number is 10.
  auto inner =
      editor(QStringLiteral("<Spravka DetailSprFromMenu=\"True\">") + tableResult + QStringLiteral("</Spravka>"));
  ResultDialogSeen third;
  answerResultDialog(third, false);
  inner->AdderOf(TSprElementKind::TableResult)->trigger();
  EXPECT_EQ(third.id, 10);

  // editing keeps the number and takes the dialog's text
  ResultDialogSeen edited;
  // Row 1 of the first editor is the table result it was loaded with. The dialog shows its stored
  // 4, although the counter has reached 10 by now.
  answerResultDialog(edited, true);
  select(*e, {1});
  e->N1Click();
  EXPECT_EQ(edited.title, QStringLiteral("Редакция \"Табличен резултат\""));
  EXPECT_EQ(edited.name, QStringLiteral("Таблица"));
  EXPECT_EQ(edited.id, 4);
}

// The same rule as for table results: the element enters the report when its dialog is confirmed.
// No name is asked for beforehand, as the dialog offers the kind's caption itself.
TEST_F(SprDescriptionSpy, ABlankResultIsAddedOnlyWhenItsDialogConfirms)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  auto e = editor(report(QString()));
  ResultDialogSeen cancelled, confirmed, edited;
  answerResultDialog(cancelled, false);
  e->AdderOf(TSprElementKind::BlankResult)->trigger();
  EXPECT_EQ(cancelled.title, QStringLiteral("Добавяне \"Резултат в бланка\""));
  EXPECT_EQ(cancelled.name, QStringLiteral("Резултат в бланка"));
  EXPECT_EQ(e->ListView1->topLevelItemCount(), 0);
  EXPECT_FALSE(e->Modified());

  answerResultDialog(confirmed, true);
  e->AdderOf(TSprElementKind::BlankResult)->trigger();
  EXPECT_EQ(
      e->Definition().SaveToXML(),
      report(QStringLiteral("<ResultBlanka OperationIdx=\"7\" DisplayName=\"Резултат в бланка\" Master=\"False\"/>")));
  EXPECT_EQ(e->ListView1->topLevelItem(0)->foreground(0).color(), QColor(0xFF, 0, 0));
  EXPECT_TRUE(e->Modified());

  answerResultDialog(edited, false);
  // No row is selected by the case; the edit acts on the element just added, which adding has
  // selected.
  e->N1Click();
  EXPECT_EQ(edited.title, QStringLiteral("Редакция \"Резултат в бланка\""));
}

// The same editor with no Gravik in the library folder, to see what an edit does when the
// preview's export cannot be found.
class SprDescriptionWithoutGravik : public SprDescriptionSpy {
protected:
  // An empty path makes libraryFolder leave out the Gravik link.
  QString gravikFrom() const override { return QString(); }
  void SetUp() override
  {
    // Calls the base of the base on purpose. The spy fixture's own SetUp would look up exports in
    // a library that is not there and fail.
    ReportTest::SetUp();
    makeSource(s, fourTowns);
  }
};

// Lives outside the test so that the hook can write to it without capturing anything.
QString loggedDetails;

TEST_F(SprDescriptionWithoutGravik, APreviewThatFailsEndsTheEditBeforeTheDialog)
{
  // Building the editor and loading a report work without the library. The failure comes with the
  // first fill call, here the fields step above the selected sort.
  auto e = editor(report(fields + sortByTown));
  select(*e, {1});
  ScriptedAnswers::push(mrOk);
  // The previous hook is kept and put back right after the edit, since the hook is shared by the
  // whole process and later cases may rely on it.
  const TErrorLogHook previous =
      SetErrorLogHook([](int, int, const QString& details, const QString&) { loggedDetails = details; });
  e->N1Click();
  SetErrorLogHook(previous);
  EXPECT_TRUE(loggedDetails.contains(QStringLiteral("Gravik.dll"))) << loggedDetails.toStdString();
  // One answered box means that the edit ended with the error and no second message followed.
  ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
  // the application's general error box
  EXPECT_EQ(ScriptedAnswers::answered()[0], QStringLiteral("Възникнала е непредвидена грешка!"));
  EXPECT_FALSE(e->Modified());
  EXPECT_EQ(e->Definition().SaveToXML(), report(fields + sortByTown));
  EXPECT_EQ(e->ListView1->topLevelItemCount(), 2);
}

} // namespace SprDescriptionTest

namespace SprDescriptionTest {

// Town kept, a calculated integer "Mark" ("Знак") added.
const QString townAndMark = QStringLiteral(
    "<Fields OperationIdx=\"1\" DisplayName=\"Полета\" Version=\"2\">"
    "<Town Kind=\"1\"><Propertys DisplayLabel=\"Град\"/></Town>"
    "<Mark Kind=\"2\" Type=\"0\" DisplayLabel=\"Знак\"><Propertys DisplayLabel=\"Знак\"/><Formula><Line0 "
    "Text=\"1\"/></Formula></Mark></Fields>");

// Searches the children at any depth and takes the first whose text matches exactly. The result is
// null when there is none, and callers use it unchecked, so a changed caption stops the test
// there.
QAction* actionNamed(QWidget* w, const QString& text)
{
  for (QAction* a : w->findChildren<QAction*>())
    if (a->text() == text)
      return a;
  return nullptr;
}

// For buttons that the tests know by caption and not by object name, with the same null result
// when nothing matches.
QPushButton* buttonNamed(QWidget* w, const QString& text)
{
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == text)
      return b;
  return nullptr;
}

// Runs with the real Gravik, which ReportTest links by default, so the dialogs and steps are the
// library's own. There is no record of calls here; cases look at the dialogs, the stored elements
// or the print library.
class SprDescriptionGravik : public ReportTest {
protected:
  void SetUp() override
  {
    ReportTest::SetUp();
    makeSource(s, fourTowns);
  }
  MemDataSet s;
};

// The sort must offer Mark, a calculated field that the source table does not have. That works
// only if the preview has run the fields step before the dialog opens.
TEST_F(SprDescriptionGravik, TheSortDialogOffersTheFieldsTheStepsAboveMake)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TSprDescription e(&s, nullptr, {}, QString());
  e.LoadReport(report(townAndMark + filter(QStringLiteral("F.Town.F = 'Русе'")) + sortByTown));
  e.ListView1->topLevelItem(2)->setSelected(true);
  QStringList offered;
  // Reads the offered fields before pressing the button that takes them over, then confirms. The
  // list is read by display label.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* all = w->findChild<QTreeWidget*>(QStringLiteral("AllFields"));
    ASSERT_NE(all, nullptr);
    for (int i = 0; i < all->topLevelItemCount(); ++i)
      offered << all->topLevelItem(i)->text(0);
    w->findChild<QAbstractButton*>(QStringLiteral("btnAddAll"))->click();
    buttonNamed(w, QStringLiteral("Запис"))->click();
  });
  e.N1Click();
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Град"), QStringLiteral("Знак")}));
  // The dialog shows labels, but the stored element names the fields themselves: Town and Mark,
  // not Град and Знак.
  const QString sortElement = e.Definition().Elements()[2]->Settings;
  EXPECT_TRUE(sortElement.contains(QStringLiteral("<Town")) && sortElement.contains(QStringLiteral("<Mark")))
      << sortElement.toStdString();
  EXPECT_TRUE(e.Modified());
}

// What the editor's structure-only preview of every element of report gives:
// the message of the error it raised, empty when it ran through.
QString previewError(DataSet& source, const QString& reportXML)
{
  // The editor gets no save callback, as nothing is saved here. With the selection cleared the
  // steps run to the end of the report, on copies, so the source can be used for the next case.
  TSprDescription e(&source, nullptr, {}, QString());
  e.LoadReport(reportXML);
  e.ListView1->clearSelection();
  EXPECT_FALSE(e.CBWithData->isChecked());
  std::unique_ptr<MemDataSet> table = e.Definition().CopyOfSource();
  std::unique_ptr<MemDataSet> prm = e.Definition().CopyOfParams();
  // Just EQorException is turned into text. Another kind of exception leaves this function and
  // fails the test that called it.
  try {
    e.RunStepsAbove(table, prm);
  } catch (const EQorException& error) {
    return error.message();
  }
  return QString();
}

// Each case drops one field that the pivot needs, once its column field and once its row field.
// The error must name the lost field and not speak of a different kind of field.
TEST_F(SprDescriptionGravik, ThePreviewOfAPivotOverAFieldTheStepsAboveDroppedNamesTheField)
{
  MemDataSet quarters;
  quarters.addField(QStringLiteral("Dept"), FieldType::WideString, 20);
  quarters.addField(QStringLiteral("Quarter"), FieldType::Integer);
  quarters.addField(QStringLiteral("Amount"), FieldType::Float);
  quarters.open();
  quarters.append();
  quarters.field(0)->setAsString(QStringLiteral("Склад"));
  quarters.field(1)->setAsInteger(1);
  quarters.field(2)->setAsFloat(2.5);
  quarters.post();
  const QString pivot = QStringLiteral(
      "<PivotTable OperationIdx=\"17\" DisplayName=\"Обобщена\"><ColumnFields><Field Name=\"Quarter\"/></ColumnFields>"
      "<RowFields><Field Name=\"Dept\"/></RowFields><DataFields><Field Name=\"Amount\"/></DataFields></PivotTable>");
  // Each pair holds the fields that the step keeps and the one it leaves out. Keeping Dept and
  // Amount loses Quarter, which the pivot uses for its columns.
  const struct {
    const char* kept;
    const char* missing;
  } cases[] = {{"<Dept Kind=\"1\"><Propertys/></Dept><Amount Kind=\"1\"><Propertys/></Amount>", "Quarter"},
                {"<Quarter Kind=\"1\"><Propertys/></Quarter><Amount Kind=\"1\"><Propertys/></Amount>", "Dept"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    const QString fieldsStep =
        QStringLiteral("<Fields OperationIdx=\"1\" DisplayName=\"Полета\" Version=\"2\">%1</Fields>").arg(QString::fromUtf8(c.kept));
    const QString message = previewError(quarters, report(fieldsStep + pivot));
    EXPECT_TRUE(message.contains(QLatin1Char('"') + QString::fromUtf8(c.missing) + QLatin1Char('"'))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("различен вид"))) << message.toStdString();
  }
  // The same pivot directly over the table gives no error, which shows that the failures above
  // come from the dropped field and not from the pivot itself.
  EXPECT_EQ(previewError(quarters, report(pivot)), QString());
}

TEST_F(SprDescriptionGravik, AStaleFieldInAnyStepGivesThePreviewTheStepsErrorOrIsPassedOver)
{
  // Every step names the field Gone, which the table (Town, Qty) lacks. A step
  // that names its fields either fails with an error naming the field or
  // leaves the stale name out; the preview passes over filters, divisions and
  // subtotals, and a full run reports the failing step (not run for the
  // parameter, which without its field is asked for in the value form).
  QuietProcessing = true;
  // The flags differ where the preview and the full run part ways. The filter is passed over by
  // the preview but fails in the run, while the pivot fails in both. The run flag defaults to true
  // and is turned off for the parameter alone.
  const struct {
    const char* step;
    QString element;
    bool previewFails;
    bool runFails;
    bool run = true;
  } cases[] = {
      {"Fields",
       QStringLiteral("<Fields OperationIdx=\"1\" DisplayName=\"Стъпка\" Version=\"2\"><Town Kind=\"1\"><Propertys/></Town>"
                      "<Gone Kind=\"1\"><Propertys/></Gone></Fields>"),
       false, false},
      {"GroupBy",
       QStringLiteral("<GroupBy OperationIdx=\"2\" DisplayName=\"Стъпка\" Version=\"3\"><GroupFields Gone=\"Group By\" "
                      "Qty=\"Sum\"/></GroupBy>"),
       false, false},
      {"subtotals",
       QStringLiteral("<GroupBy OperationIdx=\"13\" DisplayName=\"Стъпка\" Version=\"3\"><GroupFields Gone=\"Group By\" "
                      "Qty=\"Sum\"/></GroupBy>"),
       false, false},
      {"Sort", QStringLiteral("<Sort OperationIdx=\"15\" DisplayName=\"Стъпка\"><Gone Descending=\"True\"/></Sort>"), false,
       false},
      {"Filter", filter(QStringLiteral("F.Gone.F > 1"), QStringLiteral("Стъпка")), false, true},
      {"Divide",
       QStringLiteral("<Divide OperationIdx=\"5\" DisplayName=\"Стъпка\" ID=\"3\" TypeExit=\"0\" Version=\"2\">"
                      "<MasterTable><Line0 Text=\"Gone=Group By\"/></MasterTable></Divide>"),
       false, false},
      {"UnRoll",
       QStringLiteral("<UnRoll DisplayName=\"Стъпка\" OperationIdx=\"9\"><UnRollFields><F FieldName=\"Gone\"/></UnRollFields>"
                      "<ValueFields><F FieldName=\"Qty\"/></ValueFields></UnRoll>"),
       false, false},
      {"Pivot",
       QStringLiteral("<PivotTable OperationIdx=\"17\" DisplayName=\"Стъпка\"><ColumnFields><Field Name=\"Gone\"/>"
                      "</ColumnFields><RowFields><Field Name=\"Town\"/></RowFields><DataFields><Field Name=\"Qty\"/>"
                      "</DataFields></PivotTable>"),
       true, true},
      {"Params",
       QStringLiteral("<Params OperationIdx=\"3\" DisplayName=\"Стъпка\" Version=\"3\"><Most Type=\"0\"><Propertys "
                      "InitializeField=\"Gone\" AggregateFunc=\"Max\" DisplayLabel=\"М\"/></Most></Params>"),
       false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // a step after the stale one: the preview of its dialog runs the stale step
    const QString steps = report(c.element + sort(QStringLiteral("Town"), false));
    // A fresh editor is built for this, so nothing carries over from one case to the next.
    const QString message = previewError(s, steps);
    if (c.previewFails)
      EXPECT_TRUE(message.contains(QStringLiteral("\"Gone\""))) << message.toStdString();
    else
      EXPECT_EQ(message.toStdString(), "");
    if (!c.run)
      continue;
    // The message stays set between runs, so without clearing it a failed step would be blamed on
    // the next case.
    QuietProcessingMessage.clear();
    MemDataSet out;
    // Gives true even when a step fails. In quiet mode the failure is found in
    // QuietProcessingMessage and not in the result.
    ASSERT_TRUE(ExpFillSprForOutDataSet(&s, nullptr, &out, steps));
    if (c.runFails) {
      // The message names the step by its DisplayName, which is why the elements in the table
      // share the caption "Стъпка".
      EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Възникнала е грешка при етап \"Стъпка\"!")))
          << QuietProcessingMessage.toStdString();
      EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Gone"))) << QuietProcessingMessage.toStdString();
    } else {
      EXPECT_EQ(QuietProcessingMessage.toStdString(), "");
    }
  }
}

TEST_F(SprDescriptionGravik, VisualisationRunsTheWholeReportOverTheRealData)
{
  QuietProcessing = true;
  TSprDescription e(&s, nullptr, {}, QString());
  // The two rows of Русе become one group, 4 + 2 = 6, beside Варна with 1 and Бургас with 7. The
  // ascending sort gives Бургас, Варна, Русе, the order expected in the print call.
  e.LoadReport(report(groupBy() + sort(QStringLiteral("Town"), false) +
                      QStringLiteral("<ResultBlanka OperationIdx=\"7\" DisplayName=\"Печат\" Master=\"True\"/>")));
  // Runs with the real rows although the box for data was not ticked; that box concerns the
  // preview. Running the report is not a change to it.
  e.BitBtn3->click();
  ASSERT_EQ(lumeno()->size(), 2) << lumeno()->join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lumeno()->at(1).startsWith(QStringLiteral("StartPrint Бургас,Варна,Русе ")))
      << lumeno()->at(1).toStdString();
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_FALSE(e.Modified());
}

// Goes through two nested windows: the menu dialog of the real library opens the report editor for
// the new item, and the text saved there must come back inside the menu element.
TEST_F(SprDescriptionGravik, TheMenuDialogEditsItsItemsReportHere)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  auto* menuSettings = GravikExport<DataSetMenuSettingsProc>("DataSetMenuSettings");
  QString editorTitle;
  // The name of the new menu item, queued before the menu dialog opens. It also turns up in the
  // title of the inner editor.
  ScriptedAnswers::pushText(QStringLiteral("Подменю"));
  ModalDriver::onNextModal([&](QWidget* menu) {
    // Set while the menu dialog is already open and before the action that opens the editor,
    // because that action does not return until the editor is closed.
    ModalDriver::onNextModal(
        [&](QWidget* w) {
          editorTitle = w->windowTitle();
          ScriptedAnswers::pushText(QStringLiteral("Тук"));
          // Adds a position, saves and closes, in that order. The save comes first, so closing
          // finds no unsaved change and asks no question.
          w->findChild<QAction*>(QStringLiteral("NSaveBM"))->trigger();
          w->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
          w->findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click();
        },
        menu);
    actionNamed(menu, QStringLiteral("Добавяне"))->trigger();
    // Confirms the menu dialog after the inner editor is gone. Without this the item's report
    // would not reach the settings text.
    buttonNamed(menu, QStringLiteral("Потвърди"))->click();
  });
  QString settings = QStringLiteral("<Menu OperationIdx=\"10\" DisplayName=\"Меню\"/>");
  // The settings are passed by reference and hold the edited element when the call returns true.
  ASSERT_TRUE(menuSettings(&s, nullptr, settings));
  EXPECT_EQ(editorTitle, QStringLiteral("Описание на справка - Подменю"));
  EXPECT_TRUE(settings.contains(QStringLiteral("<SaveBM OperationIdx=\"11\" DisplayName=\"Тук\"/>")))
      << settings.toStdString();
}

} // namespace SprDescriptionTest

namespace SprDescriptionTest {

// Every adder opens its kind's dialog of the real library, which shows the
// name given; the pictures are left in HARVANE_SAMPLE_REPORTS_DIR when set.
// (The private procedure's dialog reads the host's catalogue of procedures:
// the spy cases above cover its call.)
TEST_F(SprDescriptionGravik, EveryAdderOpensItsKindsDialog)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const QByteArray dir = qgetenv("HARVANE_SAMPLE_REPORTS_DIR");
  struct Case {
    TSprElementKind kind;
    const char* dialog; // objectName
    // Null for the field characteristics, where no name box is checked.
    const char* nameBox;
  };
  // Both groupings open the dialog with the object name GroupSettings, and the divide calls its
  // name box EditNameOper. Renaming one of these objects in a dialog breaks the lookup here.
  const QList<Case> cases = {
      {TSprElementKind::Fields, "FieldsSettings", "EditName"},
      {TSprElementKind::FieldCharacteristics, "SetDataSetFields", nullptr},
      {TSprElementKind::Params, "ParamsSettings", "EditName"},
      {TSprElementKind::Filter, "FilterSettings", "EditName"},
      {TSprElementKind::GroupBy, "GroupSettings", "EditName"},
      {TSprElementKind::Sort, "SortFieldsSettings", "EditName"},
      {TSprElementKind::GroupWithRollUp, "GroupSettings", "EditName"},
      {TSprElementKind::UnRoll, "UnRoll", "EditName"},
      {TSprElementKind::PivotTable, "PivotSettings", "EditName"},
      {TSprElementKind::TableResult, "TableResultSettings", "EditName"},
      {TSprElementKind::BlankResult, "BlankResultSettings", "EditName"},
      {TSprElementKind::Divide, "DivideSettings", "EditNameOper"},
      {TSprElementKind::Menu, "MenuSettings", "EditName"},
  };
  QString opened, shownName;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    TSprDescription e(&s, nullptr, {}, QString());
    e.LoadReport(report(townAndMark));
    // The two result kinds ask for no name beforehand, so nothing is queued for them and their
    // dialog shows the kind's own caption. A name queued needlessly would be left over and fail
    // the check for waiting answers.
    const bool result = c.kind == TSprElementKind::TableResult || c.kind == TSprElementKind::BlankResult;
    const QString name = result ? SprKindName(c.kind) : QStringLiteral("Стъпка ") + SprKindName(c.kind);
    if (!result)
      ScriptedAnswers::pushText(name);
    opened.clear();
    // A mark that no name equals, so a missing name box is told apart from an empty one.
    shownName = QStringLiteral("-");
    ModalDriver::onNextModal([&](QWidget* w) {
      opened = w->objectName();
      if (auto* box = c.nameBox ? w->findChild<QLineEdit*>(QString::fromLatin1(c.nameBox)) : nullptr)
        shownName = box->text();
      if (!dir.isEmpty())
        w->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromLatin1(c.dialog) +
                       QStringLiteral("-from-editor.png"));
      // Cancels the dialog by invoking reject by name. The report starts with one element, so it
      // ends with one for a result and two for the other kinds.
      QMetaObject::invokeMethod(w, "reject");
    });
    e.AdderOf(c.kind)->trigger();
    EXPECT_EQ(opened, QString::fromLatin1(c.dialog));
    if (c.nameBox) {
      EXPECT_EQ(shownName, name);
    }
    EXPECT_FALSE(ScriptedAnswers::hasAnswer());
    // a cancelled result is not added; the others stay with their first element
    EXPECT_EQ(e.ListView1->topLevelItemCount(), result ? 1 : 2);
  }
}

} // namespace SprDescriptionTest

#include "HostDbFixture.h"
#include "StoreFormDB.h"

namespace SprDescriptionTest {

// Needs a database in place of the report libraries' folder, because the window's state is stored
// in tables of the host. It is therefore built on HostDb and not on ReportTest.
class SprDescriptionStore : public HostDb {
protected:
  void SetUp() override
  {
    // Comes first, as the tables are created through the pack() that the base sets up.
    HostDb::SetUp();
    ASSERT_TRUE(CreateStoreFormTables(pack()));
  }
};

// The window's state (the check box "С данни при описание" among it) is
// kept per operator only once a host has announced its connection.
TEST_F(SprDescriptionStore, TheWindowsStateIsKeptOnlyWithTheConnectionFlag)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  OperatorID = 3;
  MemDataSet s;
  makeSource(s, fourTowns);
  // Opens the window, notes whether the box was ticked on opening, ticks it and closes. One call
  // thus leaves a state behind, and the next call shows whether it was kept.
  auto openTickingTheBox = [&s] {
    // Starts as true so that a window which did not open fails the first check and does not pass
    // as unticked.
    bool wasTicked = true;
    ModalDriver::onNextModal([&wasTicked](QWidget* w) {
      auto* box = w->findChild<QCheckBox*>(QStringLiteral("CBWithData"));
      wasTicked = box->isChecked();
      box->setChecked(true);
      w->close();
    });
    ShowSprDescription(&s, nullptr, report(QString()), {}, QString());
    return wasTicked;
  };
  // The flag stays set for the life of the process: a case that ran before in
  // the same process may have set it already.
  if (!WenloHaveConnection()) {
    // The second opening is the real check: the first one ticked the box, and finding it empty
    // again shows that nothing was kept.
    EXPECT_FALSE(openTickingTheBox());
    EXPECT_FALSE(openTickingTheBox()) << "kept without the flag";
    SetWenloHaveConnection();
  }
  // The first opening with the flag finds no stored state and leaves the box ticked; the second
  // one reads that back. The order of these two lines matters.
  EXPECT_FALSE(openTickingTheBox());
  EXPECT_TRUE(openTickingTheBox());
}

} // namespace SprDescriptionTest
