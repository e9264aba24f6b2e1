/*
 * Drives the condition filter dialog the way a user does and checks the grid, the SQL text and the
 * stored document that come out of it. ShowConditionFilter holds its caller until the dialog
 * closes, so a test first queues a handler with ModalDriver::onNextModal and then makes the call;
 * the handler finds the form, edits it and clicks a closing button. Message boxes take their
 * replies from ScriptedAnswers in the order pushed, except in the Insert test, which closes the
 * boxes itself. The outcome is the return value and the XML string, changed in place when the
 * filter is accepted.
 */
#include "CondFilterFormU.h"

#include "CondFilterEditU.h"
#include "DataSource.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "StoreFormDB.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace CondFilterFormTest {

// Gives a test reset session variables, a new SQLite file with the store-form tables as the pack
// connection, and an open data set to filter.
class CondFilterForm : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    ScriptedAnswers::clear();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("condfilterform"));
    db_.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
    ASSERT_TRUE(db_.open());
    ASSERT_TRUE(CreateStoreFormTables(db_));
    PackAdoConnection = db_;
    // The labels differ from the field names, so a text shows whether it carries a label or a
    // name.
    source.addField(QStringLiteral("Name"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Име"));
    source.addField(QStringLiteral("Town"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Град"));
    // A blob gets no column in the condition grid: the first test counts two fields there, not
    // three.
    source.addField(QStringLiteral("Pic"), FieldType::Blob);
    source.open();
    // Two of the three rows share a town, so the list of distinct values has two entries. Name is
    // left unset.
    for (const char* town : {"Варна", "София", "Варна"}) {
      source.append();
      source.fieldByName(QStringLiteral("Town"))->setAsString(QString::fromUtf8(town));
      source.post();
    }
  }
  void TearDown() override
  {
    // A reply still queued here means that an expected question never came up, which the test body
    // alone might not notice.
    EXPECT_FALSE(ScriptedAnswers::hasAnswer()) << "an answer was not asked for";
    ScriptedAnswers::clear();
    ResetSessionVariables();
    // Qt wants no QSqlDatabase handle in use when a connection is removed, so the member is closed
    // and overwritten before removeDatabase.
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("condfilterform"));
  }
  QSqlDatabase db_;
  MemDataSet source;
};

TEST_F(CondFilterForm, ConditionDialogFillsACellAndTheCodeFollows)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // The stored cell refers to the other field by its name, Town; the grid shows the same reference
  // by its label, Град.
  QString xml = QStringLiteral("<ConditionForFilter Type=\"QBE\"><QBE><Row>"
                               "<Field FieldName=\"Name\" Value=\"=(Поле'Town')\"/></Row></QBE><Code/>"
                               "</ConditionForFilter>");
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCondFilterForm*>(w);
    ASSERT_TRUE(form);
    // Fixes the dialect before any code is compared: the SQL Server form leaves these names bare,
    // while the tests that keep the form's own dialect expect quoted names such as "Day".
    form->Dialect = TCondSqlDialect::SqlServer;
    ASSERT_EQ(form->InMemConditions->fieldCount(), 2);
    EXPECT_EQ(form->InMemConditions->field(0)->displayLabel(), QStringLiteral("Име"));
    EXPECT_EQ(form->InMemConditions->field(0)->asString(), QStringLiteral("=(Поле'Град')"));
    EXPECT_TRUE(form->chAutoCode->isChecked());
    EXPECT_TRUE(form->memCode->isReadOnly());
    // EditCell opens a second modal dialog from inside this handler, so the handler for that one
    // has to be queued before the call.
    ModalDriver::onNextModal(
        [](QWidget* d) {
          auto* dialog = qobject_cast<TCondFilterEdit*>(d);
          ASSERT_TRUE(dialog);
          // The constants are the column's distinct values.
          EXPECT_EQ(dialog->edParam1->count(), 2);
          EXPECT_EQ(dialog->edParam1->itemText(0), QStringLiteral("Варна"));
          dialog->cbRelation->setCurrentText(QStringLiteral("Съдържа"));
          dialog->edParam1->setEditText(QStringLiteral("ар'на"));
          dialog->btnOK->click();
        },
        form);
    // Column 1 is Town, whose cell is still empty.
    form->EditCell(1);
    // The apostrophe typed in ар'на is doubled inside the SQL literal, while the stored cell
    // checked below keeps it single. Both cells stand in one row, so they are joined with AND.
    EXPECT_EQ(form->memCode->toPlainText(), QStringLiteral("((Name = Town) AND (Town LIKE '%ар''на%'))"));
    EXPECT_TRUE(form->Modified);
    form->btnOK->click();
  });
  ASSERT_TRUE(ShowConditionFilter(7, &source, xml));
  const auto root = QorXmlNode::parse(xml);
  ASSERT_TRUE(root);
  const QorXmlNode* row = root->firstChildElement(QStringLiteral("QBE"))->child(0);
  ASSERT_EQ(row->childCount(), 2);
  // On the way back to the document the label Град has become the field name Town again.
  EXPECT_EQ(row->child(0)->attribute(QStringLiteral("Value")), QStringLiteral("=(Поле'Town')"));
  EXPECT_EQ(row->child(1)->attribute(QStringLiteral("Value")), QStringLiteral("Съдържа(ар'на)"));
}

TEST_F(CondFilterForm, HandTypedCellsMustFollowAFormAndAutoCodeAsksBeforeReplacing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // A document of type Code opens with automatic code off, so its text is shown as written and can
  // be edited.
  QString xml = QStringLiteral("<ConditionForFilter Type=\"Code\"><QBE/>"
                               "<Code><Row Value=\"Town = 'x'\"/></Code></ConditionForFilter>");
  // Replies are used up in the order pushed, so these lines must follow the order in which the
  // handler provokes the messages.
  ScriptedAnswers::push(mrOk);  // the refused cell's warning
  ScriptedAnswers::push(mrNo);  // keep the hand-written code
  ScriptedAnswers::push(mrYes); // then replace it after all
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCondFilterForm*>(w);
    ASSERT_TRUE(form);
    form->Dialect = TCondSqlDialect::SqlServer;
    EXPECT_FALSE(form->chAutoCode->isChecked());
    EXPECT_FALSE(form->memCode->isReadOnly());
    EXPECT_EQ(form->memCode->toPlainText(), QStringLiteral("Town = 'x'"));
    DataSet& grid = *form->InMemConditions;
    grid.append();
    grid.field(1)->setAsString(QStringLiteral("прилича на ("));
    // The refused post leaves the new row in editing, so the lines below can correct the cell and
    // post the same row.
    EXPECT_THROW(grid.post(), EAbortQor);
    grid.field(1)->setAsString(QStringLiteral("Непразно"));
    grid.post();
    EXPECT_EQ(form->memCode->toPlainText(), QStringLiteral("Town = 'x'")) << "hand-written code stays";
    // Checking the box asks whether the hand-written code may be replaced. The first reply is No,
    // which unchecks the box again; the second is Yes, and the code is then built from the rows.
    form->chAutoCode->setChecked(true);
    EXPECT_FALSE(form->chAutoCode->isChecked());
    form->chAutoCode->setChecked(true);
    EXPECT_TRUE(form->chAutoCode->isChecked());
    EXPECT_EQ(form->memCode->toPlainText(), QStringLiteral("((Town IS NOT NULL))"));
    form->btnOK->click();
  });
  ASSERT_TRUE(ShowConditionFilter(7, &source, xml));
  // Automatic code was on when the dialog closed, so the document that came in as Code is saved as
  // QBE.
  EXPECT_EQ(QorXmlNode::parse(xml)->attribute(QStringLiteral("Type")), QStringLiteral("QBE"));
}

TEST_F(CondFilterForm, AHandTypedDateThatIsNoDateIsRefusedAndADateBecomesIso)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet dated;
  dated.addField(QStringLiteral("Name"), FieldType::WideString, 40);
  dated.addField(QStringLiteral("Day"), FieldType::Date)->setDisplayLabel(QStringLiteral("Ден"));
  dated.open();
  // An empty text opens the dialog as a new filter, with no rows and no code.
  QString xml;
  ScriptedAnswers::push(mrOk); // the refused cell's warning
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCondFilterForm*>(w);
    ASSERT_TRUE(form);
    DataSet& grid = *form->InMemConditions;
    const int day = grid.fieldByName(QStringLiteral("Day"))->index();
    grid.append();
    // The shape =(...) is a proper condition, but a constant in a date column must itself be a
    // date, and this one is not.
    grid.field(day)->setAsString(QStringLiteral("=(5 март)"));
    EXPECT_THROW(grid.post(), EAbortQor);
    grid.field(day)->setAsString(QStringLiteral("Между(01.01.2024<,>31.03.2024)"));
    grid.post();
    // Day and year change places: 31.03.2024 becomes '2024-03-31'. Both bounds of the range are
    // converted.
    EXPECT_EQ(form->memCode->toPlainText(), QStringLiteral("((\"Day\" BETWEEN '2024-01-01' AND '2024-03-31'))"));
    form->btnOK->click();
  });
  ASSERT_TRUE(ShowConditionFilter(7, &dated, xml));
  // Just one message was shown, for the first cell; the corrected range was posted without any.
  const QStringList answered = ScriptedAnswers::answered();
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered.at(0), QStringLiteral("Условието \"=(5 март)\" не е в допустим вид!"));
}

// Typed straight into the grid: a number that is none, a reference to a field
// the grid has not and a LIKE relation on a yes/no field are refused with a
// message saying why; a number as typed becomes a numeric literal.
TEST_F(CondFilterForm, AHandTypedNumberOrFieldThatIsNoneIsRefusedWithItsReason)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet goods;
  goods.addField(QStringLiteral("Name"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Име"));
  goods.addField(QStringLiteral("Price"), FieldType::Currency)->setDisplayLabel(QStringLiteral("Цена"));
  goods.addField(QStringLiteral("Paid"), FieldType::Boolean)->setDisplayLabel(QStringLiteral("Платено"));
  goods.open();
  QString xml;
  // Each cell fails for its own reason: 10,5а ends in a letter, Цнеа is no column's label, 1О has
  // a letter where the zero belongs, and Paid is a yes/no column. The messages expected at the end
  // follow this order.
  const QList<std::pair<QString, QString>> refused = {
      {"Price", "<(10,5а)"},
      {"Name", "=(Поле'Цнеа')"},
      {"Price", "ЗапочваСъс(1О)"},
      {"Paid", "Съдържа(1)"},
  };
  // One reply for each refused cell, taken from the list's size. A new case therefore needs no
  // change here, only its message in the expected list.
  for (qsizetype i = 0; i < refused.size(); ++i)
    ScriptedAnswers::push(mrOk);
  // Capturing by reference works because the handler runs inside ShowConditionFilter, while the
  // list is still alive.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TCondFilterForm*>(w);
    ASSERT_TRUE(form);
    DataSet& grid = *form->InMemConditions;
    grid.append();
    for (const auto& [column, cell] : refused) {
      Field* field = grid.fieldByName(column);
      field->setAsString(cell);
      EXPECT_THROW(grid.post(), EAbortQor) << cell.toStdString();
      if (grid.state() == DataSetState::Browse)
        grid.edit(); // taken after all: the row is edited again for the next case
      // A post checks the row's cells, so the refused text has to go before the next column is
      // tried; otherwise it would be refused again.
      field->clear();
    }
    // The blank between the thousands is dropped and the comma becomes a point: 1 234,5 is written
    // as 1234.5. The upper bound stays a reference, with the label Цена replaced by the column
    // Price.
    grid.fieldByName(QStringLiteral("Price"))->setAsString(QStringLiteral("Между(1 234,5<,>Поле'Цена')"));
    grid.post();
    EXPECT_EQ(form->memCode->toPlainText(), QStringLiteral("((\"Price\" BETWEEN 1234.5 AND \"Price\"))"));
    form->btnOK->click();
  });
  ASSERT_TRUE(ShowConditionFilter(7, &goods, xml));
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{"Условието \"<(10,5а)\" не е в допустим вид: \"10,5а\" не е число!",
                         "Условието \"=(Поле'Цнеа')\" не е в допустим вид: няма поле \"Цнеа\"!",
                         "Условието \"ЗапочваСъс(1О)\" не е в допустим вид: \"1О\" не е част от число!",
                         "Условието \"Съдържа(1)\" не е в допустим вид: релацията \"Съдържа\" не е за поле с да/не!"}));
}

// A stored filter whose cells are refused now (a field gone from the data
// set, a number that is none) still opens: each such cell is named in a
// message and kept in the grid, and its row selects nothing until mended.
TEST_F(CondFilterForm, AStoredCellThatIsRefusedIsNamedAndKept)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet goods;
  goods.addField(QStringLiteral("Name"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Име"));
  goods.addField(QStringLiteral("Price"), FieldType::Currency)->setDisplayLabel(QStringLiteral("Цена"));
  goods.open();
  // The entities stand for < and >, so the Price cells read <(abc) and >(1,5). This data set has
  // no field Town.
  QString xml = QStringLiteral("<ConditionForFilter Type=\"QBE\"><QBE><Row>"
                               "<Field FieldName=\"Name\" Value=\"=(Поле'Town')\"/>"
                               "<Field FieldName=\"Price\" Value=\"&lt;(abc)\"/></Row>"
                               "<Row><Field FieldName=\"Price\" Value=\"&gt;(1,5)\"/></Row></QBE><Code/>"
                               "</ConditionForFilter>");
  // Two replies, one for each refused cell of the first row; the second row's cell is accepted
  // without a message.
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::push(mrOk);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCondFilterForm*>(w);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->InMemConditions->recordCount(), 2);
    form->InMemConditions->first();
    // No column is called Town, so there is no label to show in its place and the reference stays
    // as stored.
    EXPECT_EQ(form->InMemConditions->field(0)->asString(), QStringLiteral("=(Поле'Town')"));
    EXPECT_EQ(form->InMemConditions->field(1)->asString(), QStringLiteral("<(abc)"));
    // The row of refused cells selects nothing until they are mended.
    EXPECT_EQ(form->memCode->toPlainText(), QStringLiteral("((1 = 0) AND (1 = 0)) OR\n((\"Price\" > 1.5))"));
    form->btnOK->click();
  });
  ASSERT_TRUE(ShowConditionFilter(7, &goods, xml));
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{"Условието \"=(Поле'Town')\" не е в допустим вид: няма поле \"Town\"!",
                         "Условието \"<(abc)\" не е в допустим вид: \"abc\" не е число!"}));
  // Accepting the dialog writes the refused cell back unchanged, so opening and saving a filter
  // does not lose it.
  EXPECT_TRUE(xml.contains(QStringLiteral("Value=\"=(Поле'Town')\""))) << xml.toStdString();
}

// Insert pressed in the grid on a new row whose typed cell is refused (a text
// or a date that follows no condition form), from the open editor or after
// Enter: the warning comes once, and the row stays with the typed text to be
// mended.
TEST_F(CondFilterForm, InsertOnARowWithARefusedCellWarnsOnce)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet dated;
  dated.addField(QStringLiteral("Name"), FieldType::WideString, 40);
  dated.addField(QStringLiteral("Day"), FieldType::Date);
  dated.open();
  struct Case {
    const char* column;
    const char* typed;
    // True presses Enter before Insert, so that Insert arrives after the editor's text has already
    // been submitted once; false sends Insert straight to the open editor.
    bool enterFirst;
  };
  const Case cases[] = {
      {"Name", "прилича на (", false},
      {"Day", "=(5 март)", false},
      {"Name", "прилича на (", true},
      {"Day", "=(5 март)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 \"%2\"%3")
                     .arg(QLatin1String(c.column), QString::fromUtf8(c.typed),
                          QLatin1String(c.enterFirst ? " after Enter" : ""))
                     .toStdString());
    QString xml;
    // The handler refers to c directly, which holds because it runs before this turn of the loop
    // ends.
    ModalDriver::onNextModal([&c](QWidget* w) {
      auto* form = qobject_cast<TCondFilterForm*>(w);
      ASSERT_TRUE(form);
      TQorDBGrid* grid = form->grdConditions;
      DataSet& rows = *form->InMemConditions;
      const QString typed = QString::fromUtf8(c.typed);
      QStringList shown;
      {
        // No replies are scripted in this test. The closer deals with each box that opens while it
        // is in scope and passes it to this callback, which adds one entry of joined label texts,
        // so the size of the list is the number of warnings.
        ModalDriver::CloseEveryModal closer([&shown](QWidget* box) {
          QString text;
          for (const QLabel* label : box->findChildren<QLabel*>())
            text += label->text();
          shown << text;
        });
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert); // a new row
        // As on a busy machine: the closer's timers run while the form is
        // the only modal window, and must leave the form alone.
        QTest::qWait(30);
        QApplication::processEvents();
        grid->SetSelectedColumn(rows.fieldByName(QLatin1String(c.column))->index());
        QTest::keyClick(grid, Qt::Key_F2); // its cell's editor
        // On a busy machine the focus may reach the editor a moment later.
        (void)QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 5000);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // The result of the wait is dropped on purpose, as this check reports an editor that never
        // got the focus.
        ASSERT_NE(editor, nullptr) << "the cell editor is open";
        editor->insert(typed); // typed (keyClicks types Latin letters only)
        if (c.enterFirst) {
          QTest::keyClick(editor, Qt::Key_Return);
          QApplication::processEvents();
          (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000);
          // After Enter the focus may be in an editor or elsewhere, so Insert goes to whatever
          // holds it, and to the grid when nothing does.
          QWidget* focused = QApplication::focusWidget();
          QTest::keyClick(focused ? focused : grid, Qt::Key_Insert);
        } else {
          QTest::keyClick(editor, Qt::Key_Insert);
        }
        QApplication::processEvents();
        EXPECT_EQ(shown.size(), 1) << "one warning: " << shown.join(QLatin1Char('|')).toStdString();
        // value(0) gives an empty string for an empty list, so a missing warning is reported as a
        // mismatch and not as an access out of range.
        EXPECT_EQ(shown.value(0), QStringLiteral("Условието \"%1\" не е в допустим вид!").arg(typed));
        EXPECT_EQ(rows.recordCount(), 1) << "no second row";
        EXPECT_EQ(rows.fieldByName(QLatin1String(c.column))->asString(), typed) << "the typed cell stays";
        // With Modified cleared, Cancel closes without asking about changes; that question would
        // be one more modal box.
        form->Modified = false;
        form->btnCancel->click();
      }
    });
    // A cancelled dialog returns false, and the next case starts with a new form.
    EXPECT_FALSE(ShowConditionFilter(7, &dated, xml));
  }
}

TEST_F(CondFilterForm, CancelAsksOnlyAfterChangesAndEmptyFilterGivesEmptyText)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString xml = QStringLiteral("<ConditionForFilter Type=\"QBE\"><QBE><Row><Field FieldName=\"Town\" "
                               "Value=\"Празно\"/></Row></QBE><Code/></ConditionForFilter>");
  // Kept for comparison: a cancelled dialog must leave the caller's text exactly as it was.
  const QString before = xml;
  // Unchanged: cancel closes without a question.
  ModalDriver::onNextModal([](QWidget* w) { qobject_cast<TCondFilterForm*>(w)->btnCancel->click(); });
  EXPECT_FALSE(ShowConditionFilter(1, &source, xml));
  EXPECT_EQ(xml, before);

  // Changed: Cancel keeps it open, No closes without taking the change.
  ScriptedAnswers::push(mrCancel);
  // Two clicks on Cancel use these two replies: the first keeps the form open, the second closes
  // it and drops the change.
  ScriptedAnswers::push(mrNo);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCondFilterForm*>(w);
    form->InMemConditions->first();
    form->InMemConditions->deleteRecord();
    form->btnCancel->click();
    EXPECT_TRUE(form->isVisible());
    form->btnCancel->click();
  });
  EXPECT_FALSE(ShowConditionFilter(1, &source, xml));
  EXPECT_EQ(xml, before);

  // Yes takes the change: no row and no code give an empty text.
  ScriptedAnswers::push(mrYes);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TCondFilterForm*>(w);
    form->InMemConditions->first();
    // This was the only row, and automatic code follows the rows, so the code becomes empty as
    // well.
    form->InMemConditions->deleteRecord();
    EXPECT_TRUE(form->memCode->toPlainText().isEmpty());
    form->btnCancel->click();
  });
  // Yes to the question counts as accepting: the call returns true although Cancel was clicked,
  // and the text is replaced.
  EXPECT_TRUE(ShowConditionFilter(1, &source, xml));
  EXPECT_EQ(xml, QString());
}

} // namespace CondFilterFormTest
