/*
 * Drives two list-backed line edits, a plain one and a data-aware one, through typed keys, the
 * clipboard, mouse presses and direct calls, and checks what reaches the key, the text and the
 * bound field. A small fixture wires an edit to a three-record list and logs each event in one
 * string list, so a test compares the order of events as well as their number. Choices come from
 * the list's current record, so a test positions the list, or moves in its pop-up, before it takes
 * one. Tests that open a pop-up end by closing it, by Esc, Enter or CloseWith.
 */
#include "DataSource.h"
#include "GlobalDBUControls.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorChoiceU.h"
#include "QorDBEditU.h"
#include "QorEditU.h"
#include "QorDBGrid.h"
#include "QorDBGridInplaceEditU.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace QorEditTest {

// The edit's optional field: a row with Ref 7. The list: ID 1..3 with names.
struct Fixture {
  // Members are built in this order and destroyed in reverse: source needs the address of rows,
  // and edit must go before the datasets it points to.
  MemDataSet rows;
  MemDataSet list;
  DataSource source{&rows};
  TQorEdit edit;
  QStringList events;

  // The edit is not bound to source here. A test that wants the optional field calls SetDataSource
  // itself; in the others Ref must keep its 7, which shows that nothing was written.
  Fixture()
  {
    rows.addField(QStringLiteral("Ref"), FieldType::Integer);
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("Ref"))->setAsInteger(7);
    rows.post();
    list.addField(QStringLiteral("ID"), FieldType::Integer);
    list.addField(QStringLiteral("Name"), FieldType::String, 20);
    fillList();
    TQorEditChoiceObj& c = edit.QorEditChoiceObj();
    c.ChoiceDataSet = &list;
    c.ChoiceKeyField = QStringLiteral("ID");
    c.ChoiceDisplayField = QStringLiteral("Name");
    // These four handlers belong to the choice object and the two below to the panel. All append
    // to the same list, so the expected lists also fix that the panel hears of a change after the
    // choice object does.
    c.BeforeChoice = [this](TQorEditChoiceObj&) { events << "BeforeChoice"; };
    c.AfterChoice = [this](TQorEditChoiceObj&) { events << "AfterChoice"; };
    c.BeforeClear = [this](TQorEditChoiceObj&) { events << "BeforeClear"; };
    c.AfterClear = [this](TQorEditChoiceObj&) { events << "AfterClear"; };
    edit.SetPanelEditUEChObAfterChoice([this](TQorEdit&) { events << "PanelAfterChoice"; });
    edit.SetPanelEditUEChObAfterClear([this](TQorEdit&) { events << "PanelAfterClear"; });
  }
  // Opens the list with its three records.
  void fillList()
  {
    // The fields are defined once in the constructor, while this may run again after a close.
    // Emptying the table first keeps a second fill from adding to the records of the first.
    list.open();
    list.emptyTable();
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
      list.append();
      // IDs start at 1, so key 2 is "Beta" and 0 or 9 is in no record.
      list.fieldByName(QStringLiteral("ID"))->setAsInteger(i + 1);
      list.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromLatin1(names[i]));
      list.post();
    }
  }
  QVariant ref() const { return rows.fieldByName(QStringLiteral("Ref"))->value(); }
};

TEST(QorEdit, ChoiceAndClearWriteTheKeyTheTextAndTheOptionalField)
{
  // The first pass leaves the edit unbound and the second binds it to Ref, so the same choice is
  // seen without and with a field to write.
  for (bool withField : {false, true}) {
    SCOPED_TRACE(withField);
    Fixture f;
    if (withField)
      f.edit.SetDataSource(&f.source, QStringLiteral("Ref"));
    // MakeChoice takes the record the list stands on, so the list is moved to ID 2 first.
    f.list.locate(QStringLiteral("ID"), 2);
    f.edit.QorEditChoiceObj().MakeChoice(QString(), rpfChoice);
    EXPECT_EQ(f.edit.KeyValue, 2);
    EXPECT_EQ(f.edit.text(), QStringLiteral("Beta"));
    EXPECT_EQ(f.ref(), withField ? QVariant(2) : QVariant(7));
    f.edit.QorEditChoiceObj().Clear();
    EXPECT_TRUE(f.edit.KeyValue.isNull());
    EXPECT_TRUE(f.edit.text().isEmpty());
    // Clearing nulls Ref when it is bound; unbound, Ref still holds 7 and is not null. Both cases
    // therefore come down to "null equals withField".
    EXPECT_EQ(f.ref().isNull(), withField);
    EXPECT_EQ(f.events, (QStringList{"BeforeChoice", "AfterChoice", "PanelAfterChoice", "BeforeClear", "AfterClear",
                                     "PanelAfterClear"}));
  }
  // A manual writer takes the values and nothing else is written.
  Fixture f;
  f.edit.SetDataSource(&f.source, QStringLiteral("Ref"));
  QString manual;
  // With this handler set, the choice hands over the key and display values and leaves the rest to
  // the handler: KeyValue stays null and Ref stays 7 although the field is bound.
  f.edit.QorEditChoiceObj().OnManualUpdate = [&](TQorEditChoiceObj&, const QVariant& k, const QVariant& d) {
    manual = QStringLiteral("%1 %2").arg(k.toString(), d.toString());
  };
  f.list.first();
  f.edit.QorEditChoiceObj().MakeChoice(QString(), rpfChoice);
  EXPECT_EQ(manual, QStringLiteral("1 Alpha"));
  EXPECT_TRUE(f.edit.KeyValue.isNull());
  EXPECT_EQ(f.ref(), 7);
}

// Sets a key from outside while the list is closed, so the edit has to get the list filled, look
// the key up and close the list again. A key that is found raises the two "after" events but no
// BeforeChoice; a key that is not found empties the text and raises nothing.
TEST(QorEdit, SetKeyAndDisplayValueShowsAKeysTextOrNothing)
{
  struct Case {
    const char* name;
    QVariant key;
    QVariant keyValue;
    QString text;
    QStringList events;
  };
  const Case cases[] = {
      {"held key", 3, 3, "Gamma", {"AfterChoice", "PanelAfterChoice"}},
      {"missing key", 9, QVariant(), "", {}},
      {"null key", QVariant(), QVariant(), "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Some text must be there beforehand, otherwise the two cases that expect an empty text would
    // pass without anything being cleared.
    f.edit.setText(QStringLiteral("old"));
    f.list.close();
    int fills = 0;
    f.edit.QorEditChoiceObj().ForFillInactiveChDataSet = [&](TQorEditChoiceObj* obj, TQorEdit* edit, bool&) {
      EXPECT_EQ(obj, nullptr);
      EXPECT_EQ(edit, &f.edit) << "the edit is the Sender here";
      ++fills;
      f.fillList();
    };
    // Through the refresh operation of the database layer, as a choice form's host does.
    SetDisplayValueBySenderAndID(static_cast<QObject*>(&f.edit), c.key.isNull() ? 0 : c.key.toInt());
    // The call above takes an integer and cannot carry a null, so the null case went through it as
    // 0, which no record has. The null itself is passed directly here.
    if (c.key.isNull())
      f.edit.SetKeyAndDisplayValue(QVariant());
    EXPECT_EQ(f.edit.KeyValue, c.keyValue);
    EXPECT_EQ(f.edit.text(), c.text);
    EXPECT_EQ(f.events, c.events);
    // A lower bound, because the null case makes two calls and may fill the list more than once.
    EXPECT_GE(fills, 1);
    EXPECT_FALSE(f.list.active()) << "a list opened for it is closed again";
  }
}

TEST(QorEdit, TypingOpensThePopupAndEscWritesNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.edit.setText(QStringLiteral("xy"));
  // Key 2 belongs to "Beta", not to "xy". The mismatch makes it visible if Esc were to rewrite
  // either the key or the text.
  f.edit.KeyValue = 2;
  f.edit.show();
  f.edit.end(false);
  QTest::keyClick(&f.edit, Qt::Key_A);
  TQorChoice* popup = f.edit.QorEditChoiceObj().OpenPopup();
  ASSERT_NE(popup, nullptr);
  // The typed letter goes into the pop-up's filter behind a copy of the edit's text, "xy" plus
  // "a", while the edit itself keeps "xy".
  EXPECT_EQ(popup->ChoiceEdit()->text(), QStringLiteral("xya"));
  EXPECT_EQ(f.edit.text(), QStringLiteral("xy"));
  QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Escape);
  EXPECT_EQ(f.edit.QorEditChoiceObj().OpenPopup(), nullptr);
  EXPECT_EQ(f.edit.KeyValue, 2);
  EXPECT_TRUE(f.events.isEmpty());

  // Alt+Down opens the list on the current key; Enter takes the next record.
  QTest::keyClick(&f.edit, Qt::Key_Down, Qt::AltModifier);
  popup = f.edit.QorEditChoiceObj().OpenPopup();
  ASSERT_NE(popup, nullptr);
  // The list is positioned by KeyValue, not by the text: "xy" matches no name, yet record 2 is
  // current. Down then moves to record 3, which Return takes.
  EXPECT_EQ(f.list.fieldByName(QStringLiteral("ID"))->asInteger(), 2);
  QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Down);
  QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Return);
  EXPECT_EQ(f.edit.KeyValue, 3);
  EXPECT_EQ(f.edit.text(), QStringLiteral("Gamma"));

  // Delete with all text selected clears.
  f.events.clear();
  f.edit.selectAll();
  QTest::keyClick(&f.edit, Qt::Key_Delete);
  EXPECT_TRUE(f.edit.KeyValue.isNull());
  EXPECT_EQ(f.events, (QStringList{"BeforeClear", "AfterClear", "PanelAfterClear"}));
}

TEST(QorEdit, PushActionFromCtrlEnterAndThePanelsManualMode)
{
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual);
    Fixture f;
    int pushes = 0;
    f.edit.OnPushBtnClick = [&](TQorEdit&) { ++pushes; };
    f.edit.PanelEditManualMode = manual;
    f.edit.setText(QStringLiteral("abc"));
    // The caret starts at 0 so that its later position 3, the end of "abc", can be put down to the
    // push action.
    f.edit.setCursorPosition(0);
    QTest::keyClick(&f.edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pushes, 0) << "without a shown push button";
    f.edit.SetShowPushBtn(true);
    QTest::keyClick(&f.edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(f.edit.cursorPosition(), 3);
    // In manual mode a push also reports the panel's "after choice" event, without the choice
    // object's own events, as no record is chosen.
    EXPECT_EQ(f.events, manual ? QStringList{"PanelAfterChoice"} : QStringList{});
  }
}

TEST(QorEdit, ButtonsByReadOnlyStateAndTheirPlaces)
{
  struct Case {
    const char* name;
    // Read-only hides both buttons, but pushAlways keeps the push button even with push itself
    // off, as the last case shows.
    bool readOnly, push, pushAlways;
    bool dropDownShown, pushShown;
  };
  const Case cases[] = {
      {"drop-down alone", false, false, false, true, false},
      {"both", false, true, false, true, true},
      {"read-only", true, true, false, false, false},
      {"read-only, push always", true, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQorEdit e;
    e.resize(150, 24);
    e.SetShowPushBtn(c.push);
    e.SetShowPushBtnAlways(c.pushAlways);
    e.SetReadOnly(c.readOnly);
    EXPECT_EQ(e.DropDownShown(), c.dropDownShown);
    EXPECT_EQ(e.PushShown(), c.pushShown);
    const int b = e.ButtonWidth();
    if (c.dropDownShown && c.pushShown) {
      // QRect::right() is the last pixel inside the rectangle, left + width - 1, so touching
      // rectangles differ by one.
      EXPECT_EQ(e.DropDownRect().right() + 1, e.PushRect().left()) << "the drop-down stands left of the push button";
      EXPECT_EQ(e.DropDownRect().width(), b);
      EXPECT_EQ(e.PushRect().width(), b + 1);
    }
    const int shown = (c.dropDownShown ? 1 : 0) + (c.pushShown ? 1 : 0);
    // The text margin counts whole button widths: none for no button, b for one, 2 * b for both,
    // although the push button beside the drop-down is b + 1 wide.
    EXPECT_EQ(e.textMargins().right(), shown ? shown * b : 0);
  }
}

TEST(QorEdit, PasteWithAnActiveListGoesIntoTheFilter)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    // Sets whether the drop-down button is shown. The list dataset itself is open in both cases,
    // so the button decides where the paste goes.
    bool list;
    QString editText;
    QString filter; // empty: no pop-up
  };
  const Case cases[] = {
      {"active list", true, "xy", "xyq"},
      {"no list", false, "xyq", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The data-aware edit and the plain edit paste alike.
    MemDataSet rows;
    rows.addField(QStringLiteral("Name"), FieldType::String, 20);
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("xy"));
    rows.post();
    DataSource source(&rows);
    Fixture f;
    TQorDBEdit dbEdit;
    dbEdit.SetDataSource(&source, QStringLiteral("Name"));
    dbEdit.QorChoiceObj().ChoiceDataSet = &f.list;
    dbEdit.QorChoiceObj().ChoiceKeyField = QStringLiteral("ID");
    dbEdit.QorChoiceObj().ChoiceDisplayField = QStringLiteral("Name");
    dbEdit.SetShowDropDownBtn(c.list);
    f.edit.SetShowDropDownBtn(c.list);
    f.edit.setText(QStringLiteral("xy"));
    QApplication::clipboard()->setText(QStringLiteral("q"));
    for (QLineEdit* e : {static_cast<QLineEdit*>(&dbEdit), static_cast<QLineEdit*>(&f.edit)}) {
      e->show();
      // The caret goes to the end, so the pasted "q" lands behind "xy" in the edit or in the
      // filter.
      e->end(false);
      QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(e->text(), c.editText);
    }
    TQorChoice* p1 = dbEdit.QorChoiceObj().OpenPopup();
    TQorChoice* p2 = f.edit.QorEditChoiceObj().OpenPopup();
    if (c.filter.isEmpty()) {
      EXPECT_EQ(p1, nullptr);
      EXPECT_EQ(p2, nullptr);
      continue;
    }
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p1->ChoiceEdit()->text(), c.filter);
    EXPECT_EQ(p2->ChoiceEdit()->text(), c.filter);
    // Both pop-ups are closed while the edits and the list they show still exist; those go at the
    // end of the pass.
    p1->CloseWith(rpfCancel);
    p2->CloseWith(rpfCancel);
  }
}

TEST(QorEdit, MaskedFieldTakesDigitsAsTheMaskShowsThemAndRefusesLetters)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet rows;
  Field* m = rows.addField(QStringLiteral("M"), FieldType::String, 8);
  m->editMask = QStringLiteral("!99:99:99;1;0");
  rows.open();
  rows.append();
  rows.post();
  DataSource source(&rows);
  // The data-aware edit.
  TQorDBEdit edit;
  edit.SetShowDropDownBtn(false);
  edit.SetDataSource(&source, QStringLiteral("M"));
  edit.show();
  edit.setFocus();
  edit.setCursorPosition(0);
  // The letters are dropped without moving the caret, and the colons are not typed: the mask
  // supplies them. So 01, 02 and 03 fall into their pairs, and the stored text has the colons too,
  // filling the field's 8 characters.
  QTest::keyClicks(&edit, QStringLiteral("01a02b03"));
  EXPECT_EQ(edit.displayText(), QStringLiteral("01:02:03"));
  edit.UpdateData();
  EXPECT_EQ(rows.fieldByName(QStringLiteral("M"))->asString(), QStringLiteral("01:02:03"));
  rows.post();
  // The grid's cell editor.
  rows.edit();
  // Emptied so that the value stored through the first edit cannot satisfy the check on the grid.
  rows.fieldByName(QStringLiteral("M"))->clear();
  rows.post();
  QWidget window;
  auto* grid = new TQorDBGrid(&window);
  grid->resize(300, 200);
  grid->SetDataSource(&source);
  window.show();
  grid->setFocus();
  grid->setCurrentIndex(grid->Model()->index(0, 0));
  grid->ShowEditor();
  QLineEdit* cell = grid->InplaceEditor();
  ASSERT_NE(cell, nullptr);
  cell->setCursorPosition(0);
  QTest::keyClicks(cell, QStringLiteral("x010203"));
  EXPECT_EQ(cell->displayText(), QStringLiteral("01:02:03"));
  QTest::keyClick(cell, Qt::Key_Return);
  // Runs what Return may have left in the event queue before the field is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(rows.fieldByName(QStringLiteral("M"))->asString(), QStringLiteral("01:02:03"));
}

TEST(QorEdit, DropDownButtonOpensTheListOfBothEdits)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  MemDataSet rows;
  rows.addField(QStringLiteral("Name"), FieldType::String, 20);
  rows.open();
  rows.append();
  rows.post();
  DataSource source(&rows);
  TQorDBEdit dbEdit;
  dbEdit.SetDataSource(&source, QStringLiteral("Name"));
  dbEdit.QorChoiceObj().ChoiceDataSet = &f.list;
  dbEdit.QorChoiceObj().ChoiceKeyField = QStringLiteral("ID");
  dbEdit.QorChoiceObj().ChoiceDisplayField = QStringLiteral("Name");
  // Each edit reaches its choice object through a differently named method, so the pop-up is found
  // by comparing addresses.
  const auto popupOf = [&](TQorButtonEdit* e) -> TQorChoice* {
    return e == &dbEdit ? dbEdit.QorChoiceObj().OpenPopup() : f.edit.QorEditChoiceObj().OpenPopup();
  };
  for (TQorButtonEdit* e : {static_cast<TQorButtonEdit*>(&dbEdit), static_cast<TQorButtonEdit*>(&f.edit)}) {
    e->resize(160, 24);
    e->show();
    ASSERT_TRUE(e->DropDownShown());
    // A press dragged off the button and released outside opens nothing.
    QTest::mousePress(e, Qt::LeftButton, Qt::NoModifier, e->DropDownRect().center());
    EXPECT_TRUE(e->DropDownPressed());
    QTest::mouseMove(e, QPoint(5, 5));
    QTest::mouseRelease(e, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(e->DropDownPressed());
    EXPECT_EQ(popupOf(e), nullptr);
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->DropDownRect().center());
    EXPECT_NE(popupOf(e), nullptr);
  }
  // Both pop-ups are still open here: opening the second did not close the first.
  ASSERT_NE(dbEdit.QorChoiceObj().OpenPopup(), nullptr);
  ASSERT_NE(f.edit.QorEditChoiceObj().OpenPopup(), nullptr);
  dbEdit.QorChoiceObj().OpenPopup()->CloseWith(rpfCancel);
  f.edit.QorEditChoiceObj().OpenPopup()->CloseWith(rpfCancel);
}

} // namespace QorEditTest

TEST(QorEdit, WithoutTheListEveryCharacterTheEditTakesPassesTheKeyHandler)
{
  // A character typed with Alt still reaches the text: the handler sees it
  // as it sees every other one.
  QorEditTest::Fixture f;
  MemDataSet rows;
  rows.addField(QStringLiteral("T"), FieldType::String, 10);
  rows.open();
  rows.append();
  DataSource source{&rows};
  TQorDBEdit dbEdit;
  dbEdit.SetDataSource(&source, QStringLiteral("T"));
  QStringList seen;
  // The character comes by reference, so what the handler leaves in it is what enters the text:
  // "a" is seen and "A" is inserted.
  const auto upper = [&seen](QChar& ch) {
    seen << QString(ch);
    ch = ch.toUpper();
  };
  f.edit.OnKeyPressUnicode = [&](TQorEdit&, QChar& ch) { upper(ch); };
  dbEdit.OnKeyPressUnicode = [&](TQorDBEdit&, QChar& ch) { upper(ch); };
  for (TQorChoiceEdit* e : {static_cast<TQorChoiceEdit*>(&f.edit), static_cast<TQorChoiceEdit*>(&dbEdit)}) {
    SCOPED_TRACE(e == &dbEdit ? "TQorDBEdit" : "TQorEdit");
    seen.clear();
    // With the drop-down button off, typed characters stay in the edit instead of opening the
    // pop-up. Both edits share seen, which is why it is emptied on each pass.
    e->SetShowDropDownBtn(false);
    QTest::keyClicks(e, QStringLiteral("a"));
    QTest::keyClick(e, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(e->text(), QStringLiteral("AB"));
    EXPECT_EQ(seen, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  }
}
