#include "DataSource.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorChoiceU.h"
#include "QorDBEditU.h"
#include "QorDBGrid.h"
#include "QorXmlNode.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The edit's table: one row, KeyID 7, Name "old". The list: ID 1..3 with names.
struct Fixture {
  MemDataSet rows;
  MemDataSet list;
  DataSource source{&rows};
  TQorDBEdit edit;
  QStringList events;

  explicit Fixture(int listRows = 3)
  {
    rows.addField(QStringLiteral("KeyID"), FieldType::Integer);
    rows.addField(QStringLiteral("Name"), FieldType::String, 20);
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("KeyID"))->setAsInteger(7);
    rows.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("old"));
    rows.post();
    list.addField(QStringLiteral("ID"), FieldType::Integer);
    list.addField(QStringLiteral("Name"), FieldType::String, 20);
    list.open();
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < listRows; ++i) {
      list.append();
      list.fieldByName(QStringLiteral("ID"))->setAsInteger(i + 1);
      list.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromLatin1(names[i]));
      list.post();
    }
    edit.SetDataSource(&source, QStringLiteral("Name"));
    TQorChoiceObj& c = edit.QorChoiceObj();
    c.ChoiceDataSet = &list;
    c.KeyField = QStringLiteral("KeyID");
    c.ChoiceKeyField = QStringLiteral("ID");
    c.ChoiceDisplayField = QStringLiteral("Name");
    c.BeforeChoice = [this](TQorChoiceObj&) { events << "BeforeChoice"; };
    c.AfterChoice = [this](TQorChoiceObj&) { events << "AfterChoice"; };
    c.BeforeClear = [this](TQorChoiceObj&) { events << "BeforeClear"; };
    c.AfterClear = [this](TQorChoiceObj&) { events << "AfterClear"; };
    c.OnManualUpdate = [this](TQorChoiceObj&, const QVariant& k, const QVariant& d) {
      events << QStringLiteral("ManualUpdate %1 %2").arg(k.toString(), d.toString());
    };
    c.OnManualClear = [this](TQorChoiceObj&) { events << "ManualClear"; };
  }
  QVariant key() const { return rows.fieldByName(QStringLiteral("KeyID"))->value(); }
  QVariant name() const { return rows.fieldByName(QStringLiteral("Name"))->value(); }
};

TEST(QorDBEdit, KindsWriteAndClearTheirFields)
{
  struct Case {
    TQorChoiceKind kind;
    QVariant keyAfterChoice, nameAfterChoice, keyAfterClear, nameAfterClear;
    QString join;
    QString manualEvent;
  };
  const QVariant null;
  const Case cases[] = {
      {uckLookupFd, 2, "old", null, "old", {}, {}},
      {uckOneDataFd, 7, "Beta", 7, null, {}, {}},
      {uckTwoDataFd, 2, "Beta", null, null, {}, {}},
      {uckJoinFd, 2, "old", null, "old", "Beta", {}},
      {uckManual, 7, "old", 7, "old", {}, "ManualUpdate 2 Beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    Fixture f;
    TQorChoiceObj& obj = f.edit.QorChoiceObj();
    obj.Kind = c.kind;
    if (c.kind == uckOneDataFd) {
      obj.KeyField = QStringLiteral("Name");
      obj.ChoiceKeyField = QStringLiteral("Name");
    }
    f.list.setRecNo(2);
    obj.MakeChoice(QString(), rpfChoice);
    EXPECT_EQ(f.key(), c.keyAfterChoice);
    EXPECT_EQ(f.name(), c.nameAfterChoice);
    EXPECT_EQ(obj.JoinDisplayText(), c.join);
    EXPECT_EQ(obj.JoinChanged(), c.kind == uckJoinFd);
    QStringList expected{"BeforeChoice"};
    if (!c.manualEvent.isEmpty())
      expected << c.manualEvent;
    expected << "AfterChoice";
    EXPECT_EQ(f.events, expected);

    f.events.clear();
    obj.ResetJoinChanged();
    obj.Clear();
    EXPECT_EQ(f.key(), c.keyAfterClear);
    EXPECT_EQ(f.name(), c.nameAfterClear);
    EXPECT_TRUE(obj.JoinDisplayText().isEmpty());
    EXPECT_EQ(obj.JoinChanged(), c.kind == uckJoinFd);
    expected = QStringList{"BeforeClear"};
    if (c.kind == uckManual)
      expected << "ManualClear";
    expected << "AfterClear";
    EXPECT_EQ(f.events, expected);
    EXPECT_TRUE(f.edit.text().isEmpty());
  }
}

TEST(QorDBEdit, NoRecordsAndCtrlEnter)
{
  struct Case {
    const char* name;
    int listRows;
    TReturnProcFlag flag;
    bool handler;
    bool handlerUpdates;
    QVariant key;
    QStringList noRecordsCalls;
  };
  const Case cases[] = {
      {"empty list, no handler", 0, rpfChoice, false, false, 7, {}},
      {"empty list, handler declines", 0, rpfChoice, true, false, 7, {"flt"}},
      {"empty list, handler adds", 0, rpfChoice, true, true, 99, {"flt"}},
      {"ctrl+enter with a current record", 3, rpfCtrlChoice, true, false, 7, {"flt"}},
      {"ctrl+enter without a handler", 3, rpfCtrlChoice, false, false, 7, {}},
      {"enter with a current record", 3, rpfChoice, true, false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.listRows);
    f.list.first();
    QStringList calls;
    if (c.handler)
      f.edit.QorChoiceObj().OnNoRecords = [&](const QString& text, QVariant& key, QVariant& display, bool& doUpdate) {
        calls << text;
        EXPECT_FALSE(doUpdate);
        if (c.handlerUpdates) {
          key = 99;
          display = QStringLiteral("new");
          doUpdate = true;
        }
      };
    f.edit.QorChoiceObj().MakeChoice(QStringLiteral("flt"), c.flag);
    EXPECT_EQ(calls, c.noRecordsCalls);
    EXPECT_EQ(f.key(), c.key);
  }
}

TEST(QorDBEdit, TypingOpensThePopupWithTheCharacterInItsFilter)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.rows.edit();
  f.rows.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("xy"));
  f.rows.post();
  f.edit.ShowFieldText();
  f.edit.show();
  f.edit.end(false);
  QTest::keyClick(&f.edit, Qt::Key_A);
  TQorChoice* popup = f.edit.QorChoiceObj().OpenPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->ChoiceEdit()->text(), QStringLiteral("xya"));
  EXPECT_EQ(popup->ChoiceEdit()->cursorPosition(), 3);
  EXPECT_EQ(f.edit.text(), QStringLiteral("xy"));

  // Esc writes nothing and fires no event.
  QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Escape);
  EXPECT_EQ(f.edit.QorChoiceObj().OpenPopup(), nullptr);
  EXPECT_EQ(f.key(), 7);
  EXPECT_EQ(f.name(), QStringLiteral("xy"));
  EXPECT_TRUE(f.events.isEmpty());
}

TEST(QorDBEdit, BackspaceAndDeleteOpenThePopupOrClear)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    Qt::Key key;
    int caret;
    int selStart, selLen; // selLen -1: no selection
    QString filter;       // empty: no pop-up
    bool cleared;
  };
  const Case cases[] = {
      {"backspace in the middle", Qt::Key_Backspace, 2, 0, -1, "acd", false},
      {"delete in the middle", Qt::Key_Delete, 2, 0, -1, "abd", false},
      {"delete a selection", Qt::Key_Delete, 0, 1, 2, "ad", false},
      {"delete with all selected", Qt::Key_Delete, 0, 0, 4, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.rows.edit();
    f.rows.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("abcd"));
    f.rows.post();
    f.edit.ShowFieldText();
    f.edit.show();
    f.edit.setCursorPosition(c.caret);
    if (c.selLen >= 0)
      f.edit.setSelection(c.selStart, c.selLen);
    QTest::keyClick(&f.edit, c.key);
    TQorChoice* popup = f.edit.QorChoiceObj().OpenPopup();
    if (c.cleared) {
      EXPECT_EQ(popup, nullptr);
      EXPECT_EQ(f.events, (QStringList{"BeforeClear", "AfterClear"}));
      EXPECT_TRUE(f.key().isNull());
    } else {
      ASSERT_NE(popup, nullptr);
      EXPECT_EQ(popup->ChoiceEdit()->text(), c.filter);
      EXPECT_EQ(f.edit.text(), QStringLiteral("abcd"));
      popup->CloseWith(rpfCancel);
    }
  }
}

TEST(QorDBEdit, EnterInThePopupWritesTheCurrentRecordAndClosesTheList)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  int fills = 0;
  f.edit.QorChoiceObj().ForFillChDataSet = [&](TQorChoiceObj&) { ++fills; };
  f.edit.QorChoiceObj().Kind = uckTwoDataFd;
  f.edit.show();
  QTest::keyClick(&f.edit, Qt::Key_Down, Qt::AltModifier);
  TQorChoice* popup = f.edit.QorChoiceObj().OpenPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(fills, 1);
  // The list opens on the record of the current key (7 is not there: the first).
  EXPECT_EQ(f.list.recNo(), 1);
  QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Down);
  QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Return);
  EXPECT_EQ(f.key(), 2);
  EXPECT_EQ(f.name(), QStringLiteral("Beta"));
  EXPECT_EQ(f.edit.text(), QStringLiteral("Beta"));
  EXPECT_EQ(f.events, (QStringList{"BeforeChoice", "AfterChoice"}));
  // A filled list does not stay active after the choice.
  EXPECT_FALSE(f.list.active());
}

} // namespace

namespace {

struct DateFixture {
  MemDataSet rows;
  DataSource source{&rows};
  TQorDBEdit edit;
  DateFixture()
  {
    rows.addField(QStringLiteral("D"), FieldType::DateTime);
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("D"))->setValue(QDateTime(QDate(2014, 6, 10), QTime(8, 30)));
    rows.post();
    edit.SetDataSource(&source, QStringLiteral("D"));
  }
  QDateTime value() const { return rows.fieldByName(QStringLiteral("D"))->value().toDateTime(); }
};

TEST(QorDBEdit, DateFieldTypingIsWrittenAsTheDateAloneWhileTruncDate)
{
  for (bool trunc : {true, false}) {
    SCOPED_TRACE(trunc);
    DateFixture f;
    f.edit.TruncDate = trunc;
    f.edit.clear();
    QTest::keyClicks(&f.edit, QStringLiteral("31.01.2015 10:20"));
    // Characters reach the edit itself: no list opens for a date field.
    EXPECT_EQ(f.edit.text(), QStringLiteral("31.01.2015 10:20"));
    EXPECT_EQ(f.edit.QorChoiceObj().OpenPopup(), nullptr);
    f.edit.UpdateData();
    EXPECT_EQ(f.value(), QDateTime(QDate(2015, 1, 31), trunc ? QTime(0, 0) : QTime(10, 20), Qt::UTC));
  }
}

TEST(QorDBEdit, DateFieldAltDownOpensTheCalendarOnTheFieldsDate)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    Qt::Key key;
    QDateTime expected;
  };
  const Case cases[] = {
      {Qt::Key_Return, QDateTime(QDate(2014, 6, 11), QTime(0, 0), Qt::UTC)},
      {Qt::Key_Escape, QDateTime(QDate(2014, 6, 10), QTime(8, 30), Qt::UTC)},
  };
  for (const Case& c : cases) {
    DateFixture f;
    f.edit.show();
    QTest::keyClick(&f.edit, Qt::Key_Down, Qt::AltModifier);
    TDateChoice* cal = f.edit.QorChoiceObj().OpenCalendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->Date(), QDate(2014, 6, 10));
    QTest::keyClick(cal, Qt::Key_Right);
    QTest::keyClick(cal, c.key);
    EXPECT_EQ(f.edit.QorChoiceObj().OpenCalendar(), nullptr);
    EXPECT_EQ(f.value(), c.expected);
  }
}

} // namespace

namespace {

TEST(QorDBEdit, StoreClientKeepsTheChoiceElement)
{
  Fixture f;
  TStoreFormChoiceClient* client = dynamic_cast<TStoreFormChoiceClient*>(static_cast<QObject*>(&f.edit));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->ChoiceStoreKind(), soQorDBEdits);
  EXPECT_EQ(client->ChoiceSettingsXml(), QStringLiteral("<Choice/>"));
  const QString stored = QStringLiteral("<Choice Version=\"2\"><Columns><C Name=\"Name\"/></Columns></Choice>");
  client->SetChoiceSettingsXml(stored);
  EXPECT_EQ(client->ChoiceSettingsXml(), stored);
  EXPECT_TRUE(TQorChoice::CheckForHaveColumnsSettings(f.edit.QorChoiceObj().Settings()));
  // Text that is not a choice element leaves the settings as they were.
  for (const QString& bad : {QStringLiteral("<Other/>"), QStringLiteral("<Choice>")}) {
    client->SetChoiceSettingsXml(bad);
    EXPECT_EQ(client->ChoiceSettingsXml(), stored);
  }
}

} // namespace

namespace {

// The list grid of the pop-up keeps its look in the choice's settings through
// the grid's writer and reader in choice-list mode.
TEST(QorDBEdit, PopupListGridKeepsItsLookInTheChoiceSettings)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.edit.QorChoiceObj().Kind = uckTwoDataFd;
  TStoreFormChoiceClient* client = dynamic_cast<TStoreFormChoiceClient*>(static_cast<QObject*>(&f.edit));
  client->SetChoiceSettingsXml(QStringLiteral(
      "<Choice Version=\"2\"><Columns><Name Width=\"66\"/><ID Width=\"40\"/></Columns></Choice>"));
  f.edit.show();
  QTest::keyClick(&f.edit, Qt::Key_Down, Qt::AltModifier);
  TQorChoice* popup = f.edit.QorChoiceObj().OpenPopup();
  ASSERT_NE(popup, nullptr);
  TQorDBGrid* grid = popup->ChoiceGrid();
  EXPECT_TRUE(grid->ChoiceListMode);
  ASSERT_EQ(grid->ColumnCount(), 2);
  EXPECT_EQ(grid->Columns()[0].fieldName, QStringLiteral("Name"));
  EXPECT_EQ(grid->columnWidth(0), 66);
  grid->setColumnWidth(1, 55);
  popup->SettingsModified();
  QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Escape);
  const std::unique_ptr<QorXmlNode> stored = QorXmlNode::parse(client->ChoiceSettingsXml());
  ASSERT_NE(stored, nullptr);
  QStringList sections;
  for (const QorXmlNode* e : stored->childElements())
    sections << e->name();
  EXPECT_EQ(sections, (QStringList{"Columns", "ColorAndFontSettings", "Sort", "Filter"}));
  EXPECT_EQ(stored->firstChildElement(QStringLiteral("Columns"))->firstChildElement(QStringLiteral("ID"))->attribute(
                QStringLiteral("Width")),
            QStringLiteral("55"));
}

} // namespace

namespace QorDBEditTest {

// An edit over an integer field and a text field of one row.
struct NumberRow {
  MemDataSet rows;
  DataSource source{&rows};
  TQorDBEdit number;
  TQorDBEdit name;
  NumberRow()
  {
    rows.addField(QStringLiteral("N"), FieldType::Integer);
    rows.addField(QStringLiteral("Name"), FieldType::String, 20);
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("N"))->setAsInteger(5);
    rows.post();
    number.SetDataSource(&source, QStringLiteral("N"));
    name.SetDataSource(&source, QStringLiteral("Name"));
    // Plain edits: without a list, typing goes into the text.
    number.SetShowDropDownBtn(false);
    name.SetShowDropDownBtn(false);
  }
  void type(TQorDBEdit& edit, const QString& text)
  {
    edit.selectAll();
    QTest::keyClicks(&edit, text);
  }
};

} // namespace QorDBEditTest

// Text typed but not yet written (the edit kept the focus) goes into the
// field when the data set posts; a text the field refuses stops the post and
// stays in the edit to be corrected.
TEST(QorDBEdit, APostTakesThePendingTextAndARefusedTextStays)
{
  QorDBEditTest::NumberRow f;
  f.type(f.name, QStringLiteral("Maria"));
  f.type(f.number, QStringLiteral("12"));
  f.rows.edit();
  f.rows.post();
  EXPECT_EQ(f.rows.fieldByName(QStringLiteral("N"))->asInteger(), 12);
  EXPECT_EQ(f.rows.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Maria"));
  EXPECT_FALSE(f.number.isModified());

  f.type(f.number, QStringLiteral("x1"));
  f.rows.edit();
  EXPECT_ANY_THROW(f.rows.post());
  EXPECT_EQ(f.rows.state(), DataSetState::Edit);
  EXPECT_EQ(f.number.text(), QStringLiteral("x1")) << "the refused text is not replaced by the field's";
  EXPECT_ANY_THROW(f.number.UpdateData());
  EXPECT_EQ(f.number.text(), QStringLiteral("x1"));
  f.rows.cancel();
  EXPECT_EQ(f.rows.fieldByName(QStringLiteral("N"))->asInteger(), 12);
}
