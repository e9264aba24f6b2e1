/*
 * Drives the forms for current and sent declaration data through their commands and checks both
 * the database and what the user sees. A test inserts rows, makes a form, replaces the editor's
 * modal run with a runEditor lambda where one is needed, and then calls a command such as NewRow,
 * EditRow or Send. Questions are answered from ScriptedAnswers, which must be filled before the
 * command that asks, and their texts are looked up in QuietProcessingMessage. The last tests cover
 * the month range in both editors and the modal life of the windows.
 */
#include "Declr3DataForm.h"
#include "Declr3ExpForm.h"
#include "Declr6DataForm.h"
#include "Declr1DataForm.h"
#include "Declr1Record.h"
#include "Declr3Record.h"
#include "Declr6Record.h"
#include "RegDogDataForm.h"
#include "RegDogRecord.h"

#include "DeclrKindsFixture.h"
#include "UserReports.h"
#include "../../../core/ModalDriver.h"

#include <QGroupBox>
#include "LegacyQorDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QMetaProperty>
#include <QStyleOptionViewItem>
#include <QCheckBox>
#include <QMenu>
#include <QTreeWidget>

namespace {

class Declr3Forms : public DeclrKindsCompany {
protected:
  // Month and year are fixed at 1/2022, so tests vary just the identifier and its flag; the month
  // 1 is also the starting value of the grid test further down.
  static int row(const QVariant& egn, int flag = 0)
  {
    return insert(QStringLiteral("Declr3"), {{QStringLiteral("Mesec"), 1},
                                            {QStringLiteral("Godina"), 2022},
                                            {QStringLiteral("EGN"), egn},
                                            {QStringLiteral("FlagEGNxLNCH"), flag}});
  }
};

TEST_F(Declr3Forms, EgnCellsShowDuplicateAndInvalidIdentifiers)
{
  // The check digit is right: the weights 2,4,8,5,10,9,7,3,6 over the first nine digits give 54,
  // 54 mod 11 is 10, and 10 is written as 0. The same number ending in 1 is therefore invalid.
  row(QStringLiteral("7501010010"));
  row(QStringLiteral("7501010010"));      // duplicate, valid
  row(QStringLiteral("7501010011"));      // invalid only
  row(QStringLiteral("7501010011"), 2);   // a foreigner's number is never validated ... but is a duplicate
  row(QString());                         // empty: neither
  row(QString());
  std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
  form->show();
  EXPECT_EQ(Declr3EgnColorOfRow(*form, 0), QColor(255, 200, 200));
  EXPECT_EQ(Declr3EgnColorOfRow(*form, 1), QColor(255, 200, 200));
  // Rows 2 and 3 hold the same number, so both are duplicates. Row 2 has flag 0 and is validated
  // as well, and the invalid colour wins over the duplicate one; row 3 has flag 2 and gets the
  // duplicate colour alone.
  EXPECT_EQ(Declr3EgnColorOfRow(*form, 2), QColor(255, 128, 255)); // invalid and duplicate
  EXPECT_EQ(Declr3EgnColorOfRow(*form, 3), QColor(255, 200, 200));
  // An invalid QColor means the cell keeps its normal look; two empty identifiers do not count as
  // a pair.
  EXPECT_FALSE(Declr3EgnColorOfRow(*form, 4).isValid());
  EXPECT_FALSE(Declr3EgnColorOfRow(*form, 5).isValid());
  // After one of a pair is deleted the other is drawn as usual.
  form->table.first();
  ScriptedAnswers::push(mrYes);
  form->DeleteRow();
  // The second row of the old pair has moved up to index 0, and its number now occurs once.
  EXPECT_FALSE(Declr3EgnColorOfRow(*form, 0).isValid());
  form->close();
}

TEST_F(Declr3Forms, InvalidEgnAtPostAsksAndYesKeepsTheRowInEdit)
{
  std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
  // Takes the place of the modal run of the editor: it fills the fields, accepts, and returns the
  // code the form would have got from the dialog.
  form->runEditor = [](TDeclrRecordEdit& editor) {
    editor.edit(QStringLiteral("EGN"))->setText(QStringLiteral("7501010011"));
    editor.edit(QStringLiteral("Mesec"))->setText(QStringLiteral("3"));
    editor.accept();
    return int(QDialog::Accepted);
  };
  // Yes means the user wants to correct the number, so the post is given up: the new row stays in
  // Insert state, nothing reaches the table and the grid stands on the EGN column.
  ScriptedAnswers::push(mrYes);
  RunFormCommand([&] { form->NewRow(); });
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Некоректно ЕГН! Желаете ли да го коригирате?")));
  EXPECT_EQ(form->table.state(), DataSetState::Insert);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr3\"")).toInt(), 0);
  EXPECT_EQ(form->QorDBGrid1->currentIndex().column(), form->columnOf(QStringLiteral("EGN")));
  // Drops the pending insert so that the second NewRow starts from a clean state.
  form->table.cancel();
  // No accepts the number as typed, and the row is stored with it, month 3 and status 0.
  ScriptedAnswers::push(mrNo);
  RunFormCommand([&] { form->NewRow(); });
  EXPECT_EQ(scalar(QStringLiteral("select \"EGN\" || '/' || \"Mesec\" || '/' || \"Status\" from \"Declr3\"")).toString(),
            QStringLiteral("7501010011/3/0"));
}

TEST_F(Declr3Forms, StoredCodeTheListLacksIsKeptOnSave)
{
  // Code 5 is not among the choices of the editor's list. Only Family is changed below, so the
  // save must carry the 5 through and not replace it with an empty or listed value.
  insert(QStringLiteral("Declr3"), {{QStringLiteral("EGN"), QStringLiteral("7501010010")},
                                    {QStringLiteral("CodCorrection"), 5}});
  std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
  form->runEditor = [](TDeclrRecordEdit& editor) {
    editor.edit(QStringLiteral("Family"))->setText(QStringLiteral("Петров"));
    editor.accept();
    return int(QDialog::Accepted);
  };
  RunFormCommand([&] { form->EditRow(); });
  EXPECT_EQ(scalar(QStringLiteral("select \"CodCorrection\" || '/' || \"Family\" from \"Declr3\"")).toString(),
            QStringLiteral("5/Петров"));
}

TEST_F(Declr3Forms, EscInTheEditorWithChangesAsksWhetherToSave)
{
  struct Case {
    int answer; // 0: nothing changed, no question
    const char* stored;
  };
  // Yes saves the changed name, No drops it, and 0 leaves the field untouched, so closing must
  // raise no question at all.
  const Case cases[] = {{mrYes, "Петров"}, {mrNo, "Иванов"}, {0, "Иванов"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    exec(QStringLiteral("delete from \"Declr3\""));
    insert(QStringLiteral("Declr3"), {{QStringLiteral("EGN"), QStringLiteral("7501010010")},
                                      {QStringLiteral("Family"), QStringLiteral("Иванов")}});
    std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
    QStringList asked;
    form->runEditor = [&c, &asked](TDeclrRecordEdit& editor) {
      if (c.answer != 0)
        editor.edit(QStringLiteral("Family"))->setText(QStringLiteral("Петров"));
      QuietProcessing = false;
      // Clearing just before reject() and reading answered() straight after it limits asked to the
      // questions this one close raised.
      ScriptedAnswers::clear();
      if (c.answer != 0)
        ScriptedAnswers::push(c.answer);
      editor.reject(); // Esc, "Отказ" or closing the window
      QuietProcessing = true;
      asked = ScriptedAnswers::answered();
      // The dialog's own result is returned, not a fixed code, because a Yes to the question turns
      // the reject into a save and the form has to learn of it.
      return editor.result();
    };
    RunFormCommand([&] { form->EditRow(); });
    EXPECT_EQ(asked, c.answer != 0 ? QStringList{QStringLiteral("Да се запишат ли промените?")} : QStringList());
    EXPECT_EQ(scalar(QStringLiteral("select \"Family\" from \"Declr3\"")).toString(), QString::fromUtf8(c.stored));
  }
}

TEST_F(Declr3Forms, SendFromTheFormMovesTheRowsAndPrintsTheProtocol)
{
  row(QStringLiteral("7501010010"));
  std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
  form->sendDate = [] { return QDate(2023, 1, 20); };
  // The first print box asks for the protocol; the single recorded call below depends on it.
  form->printBoxes[0]->setChecked(true);
  EXPECT_EQ(form->printBoxes[0]->text(), QStringLiteral("Печат на протокол"));
  EXPECT_EQ(form->Send().outcome, SendOutcome::Sent);
  EXPECT_EQ(form->table.recordCount(), 0);
  EXPECT_EQ(calls->size(), 1);
  QStringList captions;
  for (QAction* a : form->PopupMenu1->actions())
    captions << a->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Изпращане на данни"), QStringLiteral("Нов"), QStringLiteral("Редакция"),
                                   QStringLiteral("Изтриване"), QStringLiteral("Справки"), QStringLiteral("Видими полета")}));
}

// The grid reads its rows again as soon as they are marked sent: the protocol
// prints over a grid without them.
TEST_F(Declr3Forms, TheSentRowsLeaveTheGridBeforeTheProtocolPrints)
{
  row(QStringLiteral("7501010010"));
  row(QStringLiteral("7501010010"));
  std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
  form->sendDate = [] { return QDate(2023, 1, 20); };
  form->printBoxes[0]->setChecked(true);
  ASSERT_EQ(form->table.recordCount(), 2);
  // Both start at -1, so the checks for 0 fail if the print callback never ran.
  int rowsAtPrint = -1;
  int shownAtPrint = -1;
  // The callback runs at the moment of printing and records the table and the grid model
  // separately, since one could be refreshed without the other. The object must stay in scope
  // until Send returns.
  const OnMeridelPrint look(meridel, [&] {
    rowsAtPrint = form->table.recordCount();
    shownAtPrint = form->model->rowCount();
  });
  EXPECT_EQ(form->Send().outcome, SendOutcome::Sent);
  EXPECT_EQ(calls->size(), 1);
  EXPECT_EQ(rowsAtPrint, 0);
  EXPECT_EQ(shownAtPrint, 0);
}

TEST_F(Declr3Forms, EveryRowKindShowsTheRowsItsSendTakes)
{
  // Current rows carry ExportNo null or 0 (older tables, the table tool);
  // a row with Status 0 and a batch number, and a sent row, are not current.
  const struct {
    const char* table;
    const DeclrBatchKind& kind;
    TDeclrKindData* (*make)();
  } kinds[] = {{"Declr3", Declr3::Record().batch, [] { return MakeDeclr3Data(); }},
               {"Declr6", Declr6::Record().batch, [] { return MakeDeclr6Data(); }},
               {"RegDog", RegDog::Record().batch, [] { return MakeRegDogData(); }},
               {"DravoBasic", Declr1::Record().batch, [] { return MakeDeclr1Data(); }}};
  for (const auto& k : kinds) {
    const QString table = QLatin1String(k.table);
    insert(table, {{QStringLiteral("ExportNo"), QVariant()}});
    insert(table, {{QStringLiteral("ExportNo"), 0}});
    // Number 4 is the highest in the table, and it matters again for the send at the end of the
    // test.
    insert(table, {{QStringLiteral("ExportNo"), 4}});
    insert(table, {{QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 2}});
    std::unique_ptr<TDeclrKindData> form(k.make());
    EXPECT_EQ(form->table.recordCount(), 2) << k.table;
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where %2").arg(QuoteIdent(table), DeclrCurrentCondition(k.kind)))
                  .toInt(),
              2)
        << k.table;
  }
  // The send takes both current rows.
  exec(QStringLiteral("update \"Declr3\" set \"Mesec\" = 1, \"Godina\" = 2022, \"EGN\" = '7501010010', \"FlagEGNxLNCH\" = 0"));
  std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
  form->sendDate = [] { return QDate(2023, 1, 20); };
  const DeclrSendResult sent = form->Send();
  EXPECT_EQ(sent.outcome, SendOutcome::Sent);
  EXPECT_EQ(sent.rows, 2);
  EXPECT_EQ(form->table.recordCount(), 0);
  // The new batch takes 5, one above the highest number present. That 4 sits on a row with status
  // 0, so numbers on unsent rows count as well as the 2 on the sent one.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr3\" where \"ExportNo\" = 5")).toInt(), 2);
}

TEST_F(Declr3Forms, ReportsOpenTheUserReportsOfGroupTwoOverTheFormsRows)
{
  std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
  ModalDriver::PlatformLimitWarningsAllowed platform;
  bool shown = false;
  // Must be registered before Reports(), which blocks while its window is open; the reject() in
  // the callback is what lets it return.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* reports = qobject_cast<TVaziruv*>(w);
    ASSERT_NE(reports, nullptr);
    shown = true;
    EXPECT_EQ(reports->group(), 2);
    // The reports get the address of the form's own table, so they work on the rows the form shows
    // and not on a second query.
    EXPECT_EQ(reports->source, &form->table);
    EXPECT_TRUE(reports->GroupBox2->isHidden());
    reports->reject();
  });
  form->Reports();
  // The checks inside the callback prove nothing if it never ran, so the flag is tested
  // afterwards.
  EXPECT_TRUE(shown);
}

TEST_F(Declr3Forms, SentFormReturnsTheBatchAndSortsALookupColumnByItsCode)
{
  // The two rows of batch 4 are set up so that the order by code (0, then 8) is the reverse of the
  // order by EGN.
  insert(QStringLiteral("Declr3"), {{QStringLiteral("EGN"), QStringLiteral("1")}, {QStringLiteral("CodCorrection"), 8},
                                    {QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 4},
                                    {QStringLiteral("DateIzp"), QStringLiteral("2023-01-20")}});
  insert(QStringLiteral("Declr3"), {{QStringLiteral("EGN"), QStringLiteral("2")}, {QStringLiteral("CodCorrection"), 0},
                                    {QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 4},
                                    {QStringLiteral("DateIzp"), QStringLiteral("2023-01-20")}});
  std::unique_ptr<TDeclrKindExp> form = MakeDeclr3Exp();
  form->show();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Информация за изпратени данни по Декларация 3"));
  ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
  // Selecting the batch in the tree is what loads its rows into the grid.
  form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
  EXPECT_EQ(form->model->rowCount(), 2);
  int lookup = -1;
  // The column is looked up by field name because its position depends on the fields the form
  // shows.
  for (int c = 0; c < form->model->columnCount(); ++c) {
    if (form->model->fieldAt(c)->fieldName() == QLatin1String("CodCorrectionL"))
      lookup = c;
  }
  ASSERT_GE(lookup, 0);
  // The first call sorts upwards by code, so code 0 with EGN 2 comes first; the second call on the
  // same column turns the order round and brings code 8 with EGN 1 to the top.
  form->SortByColumn(lookup);
  EXPECT_EQ(form->qryExpInfo.fieldByName(QStringLiteral("EGN"))->asString(), QStringLiteral("2"));
  form->SortByColumn(lookup);
  EXPECT_EQ(form->qryExpInfo.fieldByName(QStringLiteral("EGN"))->asString(), QStringLiteral("1"));
  QStringList prints;
  for (QAction* a : form->PopupMenu1->actions())
    prints << a->text();
  EXPECT_EQ(prints.last(), QStringLiteral("Печат на протокол"));
  form->ReturnBatch();
  EXPECT_EQ(form->TreeView1->topLevelItemCount(), 0);
  // Returning clears the number and date and sets the status to 0, and with no sent rows left the
  // tree is empty.
  EXPECT_EQ(batchColumns(QStringLiteral("Declr3")), (QStringList{QStringLiteral("1:0/null/null"), QStringLiteral("2:0/null/null")}));
}

} // namespace

namespace {

TEST_F(Declr3Forms, MonthOutsideOneToTwelveIsRefusedInTheEditorAndTheGrid)
{
  // The editor: a refused month keeps the editor open and writes nothing.
  const struct {
    // The values sit on both sides of each limit: 0 and 13 are just outside, 1 and 12 are the last
    // ones allowed.
    const char* month;
    bool accepted;
  } cases[] = {{"0", false}, {"13", false}, {"-1", false}, {"1", true}, {"12", true}};
  for (const auto& c : cases) {
    exec(QStringLiteral("delete from \"Declr3\""));
    std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
    QuietProcessingMessage.clear();
    form->runEditor = [&c](TDeclrRecordEdit& editor) {
      editor.edit(QStringLiteral("EGN"))->setText(QStringLiteral("7501010010"));
      editor.edit(QStringLiteral("Mesec"))->setText(QString::fromLatin1(c.month));
      editor.accept();
      // When accept() refuses the month, the result is still QDialog's initial 0, which equals
      // Rejected, so the form handles it like a cancelled editor.
      return editor.result();
    };
    RunFormCommand([&] { form->NewRow(); });
    const QVariant stored = scalar(QStringLiteral("select \"Mesec\" from \"Declr3\""));
    if (c.accepted) {
      EXPECT_EQ(stored.toString(), QString::fromLatin1(c.month)) << c.month;
      EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("допустимия обхват"))) << c.month;
    } else {
      // The table was emptied at the start of the pass, so an invalid QVariant means that no row
      // was written.
      EXPECT_FALSE(stored.isValid()) << c.month;
      EXPECT_TRUE(QuietProcessingMessage.contains(DeclrRangeMessage(QStringLiteral("Месец"),
                                                                    QString::fromLatin1(c.month), 1, 12)))
          << c.month;
    }
  }

  // The grid's cell: 13 is refused, 7 is written.
  exec(QStringLiteral("delete from \"Declr3\""));
  row(QStringLiteral("7501010010"));
  std::unique_ptr<TDeclrKindData> form(MakeDeclr3Data());
  form->show();
  const QModelIndex cell = form->model->index(0, form->columnOf(QStringLiteral("Mesec")));
  QAbstractItemDelegate* delegate = form->QorDBGrid1->itemDelegateForIndex(cell);
  QStyleOptionViewItem option;
  // The stored month starts at 1. Typing 13 and then 0 is refused and leaves the 1 in place, and 7
  // replaces it.
  for (const auto& [typed, expected] : {std::pair{"13", "1"}, std::pair{"0", "1"}, std::pair{"7", "7"}}) {
    QuietProcessingMessage.clear();
    std::unique_ptr<QWidget> editor(delegate->createEditor(form->QorDBGrid1->viewport(), option, cell));
    ASSERT_TRUE(editor);
    delegate->setEditorData(editor.get(), cell);
    // Qt marks the value an item editor works on as its user property; setting it by that name
    // simulates typing without knowing the widget's class.
    const QByteArray property = editor->metaObject()->userProperty().name();
    editor->setProperty(property.constData(), QString::fromLatin1(typed));
    delegate->setModelData(editor.get(), form->model, cell);
    EXPECT_EQ(scalar(QStringLiteral("select \"Mesec\" from \"Declr3\"")).toString(), QString::fromLatin1(expected))
        << typed;
    // The range message is expected for each value but 7; QLatin1String makes this a comparison of
    // text and not of pointers.
    EXPECT_EQ(QuietProcessingMessage.contains(QStringLiteral("допустимия обхват")), QLatin1String(typed) != "7")
        << typed;
  }
  form->close();
}

TEST_F(Declr3Forms, CurrentDataOfDeclarations3And6OpenModally)
{
  for (TDeclrKindData* (*show)() : {&ShowDeclr3Data, &ShowDeclr6Data}) {
    TDeclrKindData* form = show();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowModality(), Qt::ApplicationModal) << form->objectName().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), form);
    // The command again brings the same window back (the offscreen platform
    // warns that it cannot raise it).
    {
      TestSupport::QtWarningsAllowed raiseWarning;
      EXPECT_EQ(show(), form);
    }
    form->close();
    // The closed form is deleted through a posted event, and no event loop runs here to deliver
    // it. Sending it now removes the old window before the next one opens, and the pointer must
    // not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The program's main window closing closes a modal form first.
  QMainWindow main;
  main.show();
  // QPointer turns null when its object is destroyed, which is how the last check sees that the
  // form is really gone and not just hidden.
  QPointer<TDeclrKindData> form = ShowDeclr3Data();
  ASSERT_TRUE(form);
  EXPECT_TRUE(main.close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
}

} // namespace
