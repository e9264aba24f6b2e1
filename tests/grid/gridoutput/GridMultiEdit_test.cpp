// The multi-row edit (Ctrl+F8): sources, formulas, proportional shares,
// error lines and runs that have to stop.
#include "OutputFixture.h"

#include "IndFormU.h"
#include "QorDBEditU.h"
#include "QorDBGridChoicesU.h"
#include "QorDBGridMultiEditU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

using namespace GridTest;
using namespace OutputTest;

namespace {

// Uses the display text, not the raw value, so an Amount is compared as the grid shows it, with
// two decimals: 100 / 6 reads "16.67".
QStringList values(DataSet& ds, const QString& field)
{
  QStringList out;
  Field* f = ds.fieldByName(field);
  for (int r = 0; r < ds.recordCount(); ++r)
    out << ds.displayTextAt(r, f);
  return out;
}

// Marks rows (record numbers) with the given column selected.
void markRows(GridWindow& w, const QString& field, std::initializer_list<int> rows)
{
  // The column matters as much as the rows: the dialogs made afterwards edit the selected column,
  // and every click here selects it again while adding its row to the marks.
  const int column = w.grid->FindColumnByName(field);
  for (int r : rows)
    w.clickRow(r, Qt::ControlModifier, column);
}

} // namespace

// Each share is the constant times the row's base over the sum of the bases. For bases 1, 2, 3 the
// sum is 6, so 100 splits into 16.67, 33.33 and 50.00. With all bases 0 there is nothing to divide
// by, and each row must get 0 without an error.
TEST(GridMultiEdit, AConstantSharedInProportionToAFieldAddsUpToTheConstant)
{
  const std::vector<std::pair<std::vector<int>, QStringList>> cases = {
      {{1, 2, 3}, {"16.67", "33.33", "50.00"}},
      {{0, 5, 0}, {"0.00", "100.00", "0.00"}},
      {{0, 0, 0}, {"0.00", "0.00", "0.00"}},
  };
  for (const auto& [bases, shares] : cases) {
    Items data(3);
    data.items.first();
    // Each base is posted before moving on, and the marks are set only after this loop, so the run
    // finds the new Qty values already stored.
    for (int b : bases) {
      data.items.edit();
      data.items.fieldByName(QStringLiteral("Qty"))->setAsInteger(b);
      data.items.post();
      data.items.next();
    }
    GridWindow w(&data.items);
    w.grid->SetColumns(itemColumns());
    markRows(w, QStringLiteral("Amount"), {1, 2, 3});
    Quiet quiet;
    TQorDBGridMultiEdit dlg(w.grid, w.grid);
    dlg.cbSourceType->setCurrentIndex(TQorDBGridMultiEdit::stProportional);
    EXPECT_EQ(dlg.lblBaseField->text(), QStringLiteral("Поле (база на пропорция)"));
    dlg.EditBaseConst->setText(QStringLiteral("100"));
    dlg.ChooseBaseField(QStringLiteral("Qty"));
    ASSERT_TRUE(dlg.CheckRequiredData());
    // Accepting through done() performs the run at once, without showing the dialog. With Quiet
    // alive the confirmation text is only recorded, and it is checked below for the number of
    // rows.
    dlg.done(QDialog::Accepted);
    EXPECT_EQ(values(data.items, QStringLiteral("Amount")), shares);
    EXPECT_TRUE(dlg.Errors.isEmpty()) << dlg.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.grid->MarkedCount(), 0) << "the marks are cleared after the run";
    EXPECT_FALSE(w.grid->MultiEditRunning);
    EXPECT_FALSE(data.items.controlsDisabled());
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Маркирани са 3 записа за редакция.")));
  }
}

// The failure belongs to each row and not to the run: all three rows are tried, each leaves its
// own line with its row number, and the old amounts remain.
TEST(GridMultiEdit, ADivisionByZeroIsAnErrorLinePerRowAndNoValueIsWritten)
{
  Items data(3);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  const QStringList before = values(data.items, QStringLiteral("Amount"));
  w.grid->MarckBlock(3, 1, 3, 3);
  // The block is marked by code, without a click, so the column to edit has to be selected
  // separately.
  w.grid->SetSelectedColumn(w.grid->FindColumnByName(QStringLiteral("Amount")));
  Quiet quiet;
  TQorDBGridMultiEdit dlg(w.grid, w.grid);
  // A numeric column offers nine formulas. Index 3 divides 1 by the parameter, so the constant 0
  // makes every row fail.
  ASSERT_EQ(dlg.cbFormula->count(), 9);
  EXPECT_EQ(dlg.cbFormula->itemText(3), QStringLiteral("\"Сума\" = 1 / \"Параметър\""));
  dlg.cbFormula->setCurrentIndex(3);
  dlg.EditBaseConst->setText(QStringLiteral("0"));
  dlg.done(QDialog::Accepted);
  ASSERT_EQ(dlg.Errors.size(), 3);
  EXPECT_TRUE(dlg.Errors[0].startsWith(QStringLiteral("Ред 1 Грешка: ")));
  EXPECT_TRUE(dlg.Errors[2].startsWith(QStringLiteral("Ред 3 Грешка: ")));
  EXPECT_EQ(values(data.items, QStringLiteral("Amount")), before);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнали са 3 грешки при множествена редакция!")));
  // The block is unmarked after the run even though every row failed.
  EXPECT_FALSE(w.grid->Block().Marked);
}

TEST(GridMultiEdit, TextFormulasJoinTheConstantBeforeOrAfterTheValue)
{
  struct Case {
    int formula;
    QString value; // null: the field is Null
    QString result;
  };
  // Formula 0 writes the constant alone, 1 puts it after the value and 2 before it. In the first
  // case the value is Null, which must join as empty text and give "abc".
  for (const Case& c : {Case{1, QString(), "abc"}, Case{1, "ABC", "ABCabc"}, Case{2, "ABC", "abcABC"},
                        Case{0, "ABC", "abc"}}) {
    Items data(2);
    for (data.items.first(); !data.items.eof(); data.items.next()) {
      data.items.edit();
      // A null QString is turned into an empty QVariant, so the field really becomes Null. Passing
      // the string itself could store an empty text instead.
      data.items.fieldByName(QStringLiteral("Name"))->setValue(c.value.isNull() ? QVariant() : QVariant(c.value));
      data.items.post();
    }
    GridWindow w(&data.items);
    w.grid->SetColumns(itemColumns());
    markRows(w, QStringLiteral("Name"), {1, 2});
    Quiet quiet;
    TQorDBGridMultiEdit dlg(w.grid, w.grid);
    ASSERT_EQ(dlg.cbFormula->count(), 3);
    EXPECT_EQ(dlg.cbFormula->itemText(2), QStringLiteral("\"Име\" = \"Параметър\" + \"Име\""));
    dlg.cbFormula->setCurrentIndex(c.formula);
    dlg.EditBaseConst->setText(QStringLiteral("abc"));
    dlg.done(QDialog::Accepted);
    EXPECT_EQ(values(data.items, QStringLiteral("Name")), (QStringList{c.result, c.result})) << c.formula;
  }
}

// The parameter is read from each row, so one formula gives a different text per row. Row 1 fails,
// keeps "item1", and the run still goes on to row 2.
TEST(GridMultiEdit, AFieldOfTheRowAsParameterAndATextTooLongForTheField)
{
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  markRows(w, QStringLiteral("Name"), {1, 2});
  Quiet quiet;
  TQorDBGridMultiEdit dlg(w.grid, w.grid);
  dlg.cbSourceType->setCurrentIndex(TQorDBGridMultiEdit::stField);
  dlg.ChooseBaseField(QStringLiteral("Town"));
  dlg.cbFormula->setCurrentIndex(1); // Name + Town: "item1Пловдив" is longer than 10, "item2София" fits
  dlg.done(QDialog::Accepted);
  ASSERT_EQ(dlg.Errors.size(), 1);
  EXPECT_TRUE(dlg.Errors[0].startsWith(QStringLiteral("Ред 1 Грешка: ")));
  // The limit of 10 counts characters, not bytes: "item2София" has exactly 10 characters, although
  // its Cyrillic letters take two bytes each in UTF-8.
  EXPECT_EQ(values(data.items, QStringLiteral("Name")), (QStringList{"item1", "item2София"}));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при множествена редакция!")));
}

// A constant is not enough for these three sources, which also need a field or an import.
// Accepting must then show the message, leave the dialog open and change nothing, so the two marks
// are still there at the end.
TEST(GridMultiEdit, IncompleteChoicesKeepTheDialogOpen)
{
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  markRows(w, QStringLiteral("Amount"), {1, 2});
  Quiet quiet;
  TQorDBGridMultiEdit dlg(w.grid, w.grid);
  // The dialog is shown because isVisible() is checked after each attempt; on a dialog never shown
  // it would be false from the start.
  dlg.show();
  for (int source : {TQorDBGridMultiEdit::stField, TQorDBGridMultiEdit::stProportional, TQorDBGridMultiEdit::stImport}) {
    // The message is cleared for every source, so that text left from the previous one cannot
    // satisfy the check.
    QuietProcessingMessage.clear();
    dlg.cbSourceType->setCurrentIndex(source);
    dlg.EditBaseConst->setText(QStringLiteral("5"));
    dlg.done(QDialog::Accepted);
    EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Има непопълнени стойности! Моля попълнете всички полета!"));
    EXPECT_TRUE(dlg.isVisible());
  }
  EXPECT_EQ(w.grid->MarkedCount(), 2);
  dlg.reject();
}

// The constant is shared among all the rows, so a bad one is a fault of the whole run. It is
// reported once, in a message that also gives 0 written rows, and the amounts stay as they were.
TEST(GridMultiEdit, AConstantToShareThatIsNotANumberStopsTheRunAndSaysSo)
{
  Items data(3);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  markRows(w, QStringLiteral("Amount"), {1, 2});
  const QStringList before = values(data.items, QStringLiteral("Amount"));
  Quiet quiet;
  TQorDBGridMultiEdit dlg(w.grid, w.grid);
  dlg.cbSourceType->setCurrentIndex(TQorDBGridMultiEdit::stProportional);
  dlg.ChooseBaseField(QStringLiteral("Qty"));
  dlg.EditBaseConst->setText(QStringLiteral("сто"));
  dlg.done(QDialog::Accepted);
  EXPECT_EQ(values(data.items, QStringLiteral("Amount")), before);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Константата \"сто\" не е число!")));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Записани са 0 реда.")));
}

// The rows to edit are remembered by key, and the key of the third is gone when its turn comes.
// The run stops there, but the two rows already posted keep 7.00 and are counted in the message.
TEST(GridMultiEdit, ARowWhoseKeyIsGoneStopsTheRunWithTheRowsPostedSoFar)
{
  Items data(3);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  markRows(w, QStringLiteral("Amount"), {1, 2, 3});
  // Posting the first row removes the third.
  bool removed = false;
  data.items.events.afterPost = [&removed](DataSet& d) {
    // The handler runs after every post, so the flag limits the deletion to the first one.
    if (removed)
      return;
    removed = true;
    // Deleting moves the current row to ID 3, so the place is kept and restored. The run then
    // carries on from the row it has just posted.
    const Bookmark here = d.bookmark();
    if (d.locate(QStringLiteral("ID"), 3))
      d.deleteRecord();
    d.gotoBookmark(here);
  };
  Quiet quiet;
  TQorDBGridMultiEdit dlg(w.grid, w.grid);
  dlg.EditBaseConst->setText(QStringLiteral("7"));
  dlg.done(QDialog::Accepted);
  EXPECT_EQ(values(data.items, QStringLiteral("Amount")), (QStringList{"7.00", "7.00"}));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Неуспешно локализиране на запис по ключово поле (ID)!")));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Записани са 2 реда.")));
}

// No Quiet here: the key opens the real dialog, which opens the question and then the progress
// window. The handlers below answer them in that order.
TEST(GridMultiEdit, CtrlF8OpensTheDialogAndTheRunGoesUnderTheProgressWindow)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(3);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  markRows(w, QStringLiteral("Qty"), {1, 3});
  QString caption;
  QStringList boxes;
  bool progressSeen = false;
  data.items.events.afterPost = [&progressSeen](DataSet&) {
    // Looks at the active modal window at the moment a row is posted. The last post decides the
    // flag, so the progress window has to be up until then.
    progressSeen = qobject_cast<TIndForm*>(QApplication::activeModalWidget()) != nullptr;
  };
  // Registered before the key is sent, because the key press does not return until the dialog has
  // closed.
  ModalDriver::onNextModal([&](QWidget* win) {
    auto* dlg = qobject_cast<TQorDBGridMultiEdit*>(win);
    ASSERT_NE(dlg, nullptr);
    caption = dlg->windowTitle();
    dlg->EditBaseConst->setText(QStringLiteral("40"));
    // The question, then the progress window of the run.
    ModalDriver::onNextModal([&](QWidget* box) {
      if (auto* b = qobject_cast<QMessageBox*>(box)) {
        boxes << b->text();
        // The button is recognised by its modalResult property and not by its caption. After the
        // click the handler returns, so the box is not closed a second time below.
        for (QAbstractButton* btn : b->buttons())
          if (btn->property("modalResult").toInt() == mrYes) {
            btn->click();
            return;
          }
      }
      // Reached for a window that is not a message box, or for a box without a Yes button; it is
      // closed so that the test cannot hang.
      box->close();
    });
    // OK is clicked last, after the inner handler is in place, since the click itself opens the
    // question.
    dlg->btnOK->click();
  });
  w.key(Qt::Key_F8, Qt::ControlModifier);
  EXPECT_EQ(caption, QStringLiteral("Множествена редакция"));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QStringLiteral("Маркирани са 2 записа за редакция.\nВНИМАНИЕ! Тази операция е необратима!\n\n"
                                     "Потвърждавате ли редакцията?"));
  EXPECT_EQ(values(data.items, QStringLiteral("Qty")), (QStringList{"40", "2", "40"}));
  EXPECT_TRUE(progressSeen) << "the rows are posted while the progress window is up";
}

// Keys 1 and 3 have imported rows and take 11.50 and 33.25. The row with a Null key and the row
// with key 4 find no match; they keep 3.00 and 6.00, and that is not an error.
TEST(GridMultiEdit, AnImportGivesTheValueOfTheRowWithTheSameKeyAndOtherRowsKeepTheirs)
{
  Items data(4);
  // The data key: RightEdit 1, Null, 3, 4.
  int n = 0;
  for (data.items.first(); !data.items.eof(); data.items.next()) {
    data.items.edit();
    Field* key = data.items.fieldByName(QStringLiteral("RightEdit"));
    // The counter goes up on every row, whichever branch is taken, so the second row gets Null and
    // the fourth still gets 4.
    ++n == 2 ? key->clear() : key->setAsInteger(n);
    data.items.post();
  }
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  markRows(w, QStringLiteral("Amount"), {1, 2, 3, 4});
  Quiet quiet;
  TQorDBGridMultiEdit dlg(w.grid, w.grid);
  dlg.cbSourceType->setCurrentIndex(TQorDBGridMultiEdit::stImport);
  // Choosing the import as source is not enough by itself; the check passes only after the import,
  // both key fields and the value field are chosen below.
  EXPECT_FALSE(dlg.CheckRequiredData());
  // The imported data as the import definition would give it.
  dlg.memImportData.addField(QStringLiteral("Code"), FieldType::Integer);
  dlg.memImportData.addField(QStringLiteral("NewAmount"), FieldType::Float);
  dlg.memImportData.open();
  for (const auto& [code, amount] : {std::pair{1, 11.5}, std::pair{3, 33.25}}) {
    dlg.memImportData.append();
    dlg.memImportData.field(0)->setAsInteger(code);
    dlg.memImportData.field(1)->setAsFloat(amount);
    dlg.memImportData.post();
  }
  dlg.ChooseImport(5, QStringLiteral("Импорт 5"));
  dlg.ChooseImportKeyField(QStringLiteral("Code"));
  dlg.ChooseDataKeyField(QStringLiteral("RightEdit"));
  dlg.ChooseBaseField(QStringLiteral("NewAmount"));
  ASSERT_TRUE(dlg.CheckRequiredData());
  dlg.done(QDialog::Accepted);
  EXPECT_TRUE(dlg.Errors.isEmpty()) << dlg.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(values(data.items, QStringLiteral("Amount")), (QStringList{"11.50", "3.00", "33.25", "6.00"}));
}

TEST(GridMultiEdit, AColumnChoiceGivesTheParameterAndEachRowIsWrittenAsTheChoiceWrites)
{
  constexpr int kNothing = 0;
  struct Case {
    const char* name;
    TQorChoiceKind kind;
    const char* field; // the choice's column
    int chosen;        // town ID chosen in the dialog, kNothing for none
    QStringList townIds, names, calls;
  };
  // Look-up and join write the key alone, "two fields" writes key and name, and "one field" writes
  // the name alone, so TownID stays 2. Nothing chosen clears the key of a look-up. The manual kind
  // writes only what its hooks write. Row 2 is unmarked and keeps town 1 in every case.
  const Case cases[] = {
      {"look-up", uckLookupFd, "Town", 3, {"3", "1", "3"}, {"item1", "item2", "item3"}, {}},
      {"join", uckJoinFd, "Town", 3, {"3", "1", "3"}, {"item1", "item2", "item3"}, {}},
      {"two fields", uckTwoDataFd, "Name", 3, {"3", "1", "3"}, {"Варна", "item2", "Варна"}, {}},
      {"one field", uckOneDataFd, "Name", 3, {"2", "1", "2"}, {"Варна", "item2", "Варна"}, {}},
      {"look-up, nothing chosen", uckLookupFd, "Town", kNothing, {"", "1", ""}, {"item1", "item2", "item3"}, {}},
      {"manual", uckManual, "Town", 3, {"3", "1", "3"}, {"item1", "item2", "item3"},
       {"update 3 Варна", "update 3 Варна"}},
      {"manual, nothing chosen", uckManual, "Town", kNothing, {"2", "1", "2"}, {"item1", "item2", "item3"},
       {"clear", "clear"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Items data(3); // TownID 2, 1, 2
    // A third town is added so that the chosen key differs from the keys 2 and 1 already in the
    // rows; a row that was not written then shows at once.
    data.towns.append();
    data.towns.field(0)->setAsInteger(3);
    data.towns.field(1)->setAsString(QStringLiteral("Варна"));
    data.towns.post();
    GridWindow w(&data.items);
    w.grid->SetColumns(itemColumns());
    // The choice is attached to the column before the dialog is created, and the dialog is then
    // expected to report it through HasColumnChoice().
    TQorChoiceItem* choice = QorDBGridChoices(w.grid)->AddChoice();
    choice->DisplayField = QString::fromLatin1(c.field);
    choice->KeyField = QStringLiteral("TownID");
    choice->ChoiceDataSet = &data.towns;
    choice->ChoiceKeyField = QStringLiteral("ID");
    choice->ChoiceDisplayField = QStringLiteral("Name");
    choice->Kind = c.kind;
    choice->SupportsMultiEditInGrid = true;
    QStringList calls;
    choice->OnManualUpdate = [&calls](TQorChoiceItem& item, const QVariant& key, const QVariant& display) {
      calls << QStringLiteral("update %1 %2").arg(key.toString(), display.toString());
      // For the manual kind the hook itself has to write the key. The clear hook only notes its
      // call, which is why TownID remains 2, 1, 2 in the last case.
      item.GetDataSet()->fieldByName(item.KeyField)->setValue(key);
    };
    choice->OnManualClear = [&calls](TQorChoiceItem&) { calls << QStringLiteral("clear"); };
    markRows(w, choice->DisplayField, {1, 3});
    Quiet quiet;
    TQorDBGridMultiEdit dlg(w.grid, w.grid);
    ASSERT_TRUE(dlg.HasColumnChoice());
    // A column choice fixes both where the value comes from and how it is written, so source,
    // formula and the numeric option are locked.
    EXPECT_FALSE(dlg.cbSourceType->isEnabled());
    EXPECT_FALSE(dlg.cbFormula->isEnabled());
    EXPECT_FALSE(dlg.chboxUseAsNumeric->isEnabled());
    EXPECT_TRUE(dlg.EditBaseConst->isHidden()) << "the choice edit replaces the constant";
    auto* edit = qobject_cast<TQorDBEdit*>(dlg.udbeNomField);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->parentWidget(), dlg.gbParams);
    EXPECT_TRUE(edit->ShowDropDownBtn());
    if (c.chosen != kNothing) {
      // The choice is made from the current row of the towns, so that table is placed on ID 3
      // first.
      ASSERT_TRUE(data.towns.locate(QStringLiteral("ID"), c.chosen));
      edit->QorChoiceObj().MakeChoice(QString(), rpfChoice);
      EXPECT_EQ(edit->text(), QStringLiteral("Варна"));
      // The chosen name is kept in the dialog's own table until the run. The checks that follow
      // confirm that no hook has been called and no row changed by then.
      EXPECT_EQ(dlg.memNomField.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Варна"));
    }
    EXPECT_TRUE(calls.isEmpty()) << "nothing is written before the run";
    EXPECT_EQ(values(data.items, QStringLiteral("TownID")), (QStringList{"2", "1", "2"}));
    dlg.done(QDialog::Accepted);
    EXPECT_TRUE(dlg.Errors.isEmpty()) << dlg.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(values(data.items, QStringLiteral("TownID")), c.townIds);
    EXPECT_EQ(values(data.items, QStringLiteral("Name")), c.names);
    // Two marked rows give two hook calls, in row order; for the other kinds the list must stay
    // empty.
    EXPECT_EQ(calls, c.calls);
  }
}

namespace GridMultiEditTest {

// A table of keys of one type (ID 32-bit, 64-bit, text or no ID at all) and a
// number P; rows are given as (key, P) and appended in that order.
struct KeyedRows {
  const char* name;
  // No value here means that the table has no ID field at all, not that its keys are Null.
  std::optional<FieldType> keyType;
  std::vector<std::pair<QVariant, int>> rows;
};

// The fields are defined before the table is opened and rows are added. Only a text key needs a
// size, here 10; the others pass 0. The table is returned on its first row.
std::unique_ptr<MemDataSet> keyedTable(const KeyedRows& k)
{
  auto ds = std::make_unique<MemDataSet>();
  if (k.keyType)
    ds->addField(QStringLiteral("ID"), *k.keyType, isStringType(*k.keyType) ? 10 : 0);
  ds->addField(QStringLiteral("P"), FieldType::Integer);
  ds->open();
  for (const auto& [key, p] : k.rows) {
    ds->append();
    if (k.keyType)
      ds->fieldByName(QStringLiteral("ID"))->setValue(key);
    ds->fieldByName(QStringLiteral("P"))->setAsInteger(p);
    ds->post();
  }
  ds->first();
  return ds;
}

// P of every row in insertion order, whatever the sort.
QStringList pInInsertionOrder(DataSet& ds)
{
  // The sort is kept and put back, so the helper can be called on a sorted table. An empty sort
  // text brings back the order in which the rows were added.
  const QString sort = ds.sortText();
  ds.sortBy(QString());
  QStringList out = values(ds, QStringLiteral("P"));
  ds.sortBy(sort);
  return out;
}

// 2^32 + 1 and 2^32 + 2 have the same low 32 bits as 1 and 2. If a key were cut to 32 bits, the
// edit would hit the first two rows instead of the marked ones.
const qlonglong kBig = (qlonglong(1) << 32);

// The text keys are not in alphabetical order, so row order and key order differ. The last kind
// has no key, so its rows must be found again by some other means; it has to stay last, because a
// test below takes it with back().
const std::vector<KeyedRows> kKeyKinds = {
    {"32-bit", FieldType::Integer, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"64-bit", FieldType::LargeInt, {{1, 1}, {2, 2}, {kBig + 1, 3}, {kBig + 2, 4}}},
    {"text", FieldType::String, {{"B2", 1}, {"A1", 2}, {"C3", 3}, {"D4", 4}}},
    {"no key", std::nullopt, {{QVariant(), 1}, {QVariant(), 2}, {QVariant(), 3}, {QVariant(), 4}}},
};

TEST(GridMultiEdit, EachKeyKindEditsExactlyTheMarkedRowsSortedOrNot)
{
  for (const KeyedRows& kind : kKeyKinds)
    for (const bool sorted : {false, true}) {
      // Names the key kind and the sort in a failure message, since the same checks run eight
      // times.
      SCOPED_TRACE(std::string(kind.name) + (sorted ? ", sorted by P" : ", unsorted"));
      auto ds = keyedTable(kind);
      if (sorted) {
        ASSERT_TRUE(ds->sortBy(QStringLiteral("P")));
      }
      GridWindow w(ds.get());
      // The last two rows as added: P 3 and 4 (the 64-bit keys 2^32 + 1 and + 2).
      markRows(w, QStringLiteral("P"), {3, 4});
      Quiet quiet;
      TQorDBGridMultiEdit dlg(w.grid, w.grid);
      dlg.cbFormula->setCurrentIndex(1); // P = P + parameter
      dlg.EditBaseConst->setText(QStringLiteral("10"));
      dlg.done(QDialog::Accepted);
      EXPECT_TRUE(dlg.Errors.isEmpty()) << dlg.Errors.join(QLatin1Char('\n')).toStdString();
      EXPECT_TRUE(dlg.StopReason.isEmpty()) << dlg.StopReason.toStdString();
      EXPECT_EQ(dlg.PostedRows, 2);
      // Rows 3 and 4 go from 3 and 4 to 13 and 14, and the others stay at 1 and 2. Adding to the
      // old value would also reveal a row edited twice, as 23 or 24.
      EXPECT_EQ(pInInsertionOrder(*ds), (QStringList{"1", "2", "13", "14"}));
    }
}

// The edit changes the very field the rows are sorted by. Using row numbers 1, 2, 3 would go
// wrong: after 1 becomes 11 the order is 2, 3, 4, 11, so row 2 is now P 3, and then row 3 is the
// 11, which would become 21. The block's rows therefore have to be fixed before the first post.
TEST(GridMultiEdit, ABlockEditThatMovesItsRowsInTheSortStillEditsEachBlockRowOnce)
{
  for (const KeyedRows& kind : kKeyKinds) {
    SCOPED_TRACE(kind.name);
    auto ds = keyedTable(kind);
    ASSERT_TRUE(ds->sortBy(QStringLiteral("P")));
    GridWindow w(ds.get());
    // Rows 1-3 of the sorted grid in the column of P; each edit moves its row to the end.
    const int column = w.grid->FindColumnByName(QStringLiteral("P"));
    w.grid->MarckBlock(column, 1, column, 3);
    w.grid->SetSelectedColumn(column);
    Quiet quiet;
    TQorDBGridMultiEdit dlg(w.grid, w.grid);
    dlg.cbFormula->setCurrentIndex(1);
    dlg.EditBaseConst->setText(QStringLiteral("10"));
    dlg.done(QDialog::Accepted);
    EXPECT_TRUE(dlg.Errors.isEmpty()) << dlg.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dlg.PostedRows, 3);
    // Each of the three block rows has gained 10 exactly once, and the row outside the block still
    // has 4.
    EXPECT_EQ(pInInsertionOrder(*ds), (QStringList{"11", "12", "13", "4"}));
  }
}

// One refused row does not end the run: row 2 is reported and keeps its value, while row 3 is
// still edited. Rows 1 and 3 make up the two posted rows.
TEST(GridMultiEdit, ARowTheDataSetRefusesShowsItsOwnCauseAndTheRowsPostedAreCounted)
{
  auto ds = keyedTable(kKeyKinds.back());
  ds->events.beforePost = [](DataSet& d) {
    // The value 12 is 2 + 10, so only the second marked row is refused.
    if (d.fieldByName(QStringLiteral("P"))->asInteger() == 12)
      throw EQorException(QStringLiteral("P не може да е 12."));
  };
  GridWindow w(ds.get());
  markRows(w, QStringLiteral("P"), {1, 2, 3});
  Quiet quiet;
  TQorDBGridMultiEdit dlg(w.grid, w.grid);
  dlg.cbFormula->setCurrentIndex(1);
  dlg.EditBaseConst->setText(QStringLiteral("10"));
  dlg.done(QDialog::Accepted);
  // The line carries the exception's own text after the row number, so the user sees the reason
  // the data set gave. The check on the message below makes sure that no wording about an
  // unforeseen error takes its place.
  EXPECT_EQ(dlg.Errors, (QStringList{QStringLiteral("Ред 2 Грешка: P не може да е 12.")}));
  EXPECT_EQ(dlg.PostedRows, 2);
  EXPECT_EQ(pInInsertionOrder(*ds), (QStringList{"11", "2", "13", "4"}));
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("непредвидена")));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при множествена редакция!")));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Записани са 2 реда.")))
      << QuietProcessingMessage.toStdString();
}

} // namespace GridMultiEditTest
