#include "DataSource.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorChoiceU.h"
#include "QorDBGrid.h"
#include "QorDBGridChoicesU.h"
#include "QorDBGridInplaceEditU.h"
#include "QorXmlNode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <set>

#include <gtest/gtest.h>

namespace QorDBGridChoicesTest {

// A grid over one row (KeyID 7, Name "xy", D 10.06.2014, T 00:10) and a list
// of three records (ID 1..3: Alpha, Beta, Gamma).
struct Fixture {
  MemDataSet rows;
  MemDataSet list;
  QWidget window;
  DataSource source{&rows};
  TQorDBGrid* grid;
  QStringList events;

  Fixture()
  {
    rows.addField(QStringLiteral("KeyID"), FieldType::Integer);
    rows.addField(QStringLiteral("Name"), FieldType::String, 20);
    rows.addField(QStringLiteral("D"), FieldType::Date);
    rows.addField(QStringLiteral("T"), FieldType::Time);
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("KeyID"))->setAsInteger(7);
    rows.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("xy"));
    rows.fieldByName(QStringLiteral("D"))->setValue(QDate(2014, 6, 10));
    rows.fieldByName(QStringLiteral("T"))->setValue(QTime(0, 10));
    rows.post();
    list.addField(QStringLiteral("ID"), FieldType::Integer);
    list.addField(QStringLiteral("Name"), FieldType::String, 20);
    list.open();
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
      list.append();
      list.fieldByName(QStringLiteral("ID"))->setAsInteger(i + 1);
      list.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromLatin1(names[i]));
      list.post();
    }
    window.resize(600, 300);
    grid = new TQorDBGrid(&window);
    grid->setGeometry(0, 0, 600, 300);
    grid->SetDataSource(&source);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  TQorDBGridChoices& choices() { return *QorDBGridChoices(grid); }
  TQorChoiceItem* addChoice(TQorChoiceKind kind)
  {
    TQorChoiceItem* c = choices().AddChoice();
    c->ChoiceDataSet = &list;
    c->KeyField = QStringLiteral("KeyID");
    c->DisplayField = QStringLiteral("Name");
    c->ChoiceKeyField = QStringLiteral("ID");
    c->ChoiceDisplayField = QStringLiteral("Name");
    c->Kind = kind;
    c->BeforeChoice = [this](TQorChoiceItem&) { events << "BeforeChoice"; };
    c->AfterChoice = [this](TQorChoiceItem&) { events << "AfterChoice"; };
    c->BeforeClear = [this](TQorChoiceItem&) { events << "BeforeClear"; };
    c->AfterClear = [this](TQorChoiceItem&) { events << "AfterClear"; };
    return c;
  }
  // Opens the editor of the field's cell in the first row.
  TQorDBGridInplaceEdit* edit(const QString& field)
  {
    grid->setFocus();
    grid->setCurrentIndex(grid->Model()->index(0, grid->FindColumnByName(field)));
    grid->ShowEditor();
    return qobject_cast<TQorDBGridInplaceEdit*>(grid->InplaceEditor());
  }
  QString cellText(const QString& field)
  {
    const QModelIndex index = grid->Model()->index(0, grid->FindColumnByName(field));
    QString text;
    if (grid->StateHooks.cellText && grid->StateHooks.cellText(index, text))
      return text;
    return index.data(Qt::DisplayRole).toString();
  }
  QVariant value(const char* field) const { return rows.fieldByName(QString::fromLatin1(field))->value(); }
};

TEST(QorDBGridChoices, TypingInAChoiceColumnOpensTheFilteredListAndLeavesTheCell)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  TQorChoiceItem* c = f.addChoice(uckTwoDataFd);
  TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("Name"));
  ASSERT_NE(e, nullptr);
  e->end(false);
  QTest::keyClick(e, Qt::Key_A);
  TQorChoice* popup = c->OpenPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(f.grid->ChoiceInProgress);
  EXPECT_EQ(popup->ChoiceEdit()->text(), QStringLiteral("xya"));
  EXPECT_EQ(popup->ChoiceEdit()->cursorPosition(), 3);
  EXPECT_EQ(f.value("Name"), QStringLiteral("xy"));
  EXPECT_EQ(f.rows.state(), DataSetState::Browse);
  // The list follows the filter edit.
  EXPECT_EQ(f.list.recordCount(), 0);
  popup->ChoiceEdit()->setText(QStringLiteral("et"));
  EXPECT_EQ(f.list.recordCount(), 1);
  QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Return);
  EXPECT_EQ(c->OpenPopup(), nullptr);
  EXPECT_FALSE(f.grid->ChoiceInProgress);
  EXPECT_EQ(f.value("KeyID"), 2);
  EXPECT_EQ(f.value("Name"), QStringLiteral("Beta"));
  EXPECT_EQ(f.events, (QStringList{"BeforeChoice", "AfterChoice"}));
  EXPECT_TRUE(c->Chosen);
  // The list's filter is gone and the list stays open (it was open before).
  EXPECT_FALSE(f.list.filtered());
  EXPECT_TRUE(f.list.active());
  EXPECT_EQ(f.list.recordCount(), 3);
  EXPECT_EQ(f.grid->InplaceEditor(), nullptr) << "the choice closes the editor";
}

TEST(QorDBGridChoices, EscWritesNothingAndBackspaceOrDeleteOpenTheListWithTheRest)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    Qt::Key key;
    int caret;
    QString filter;
  };
  const Case cases[] = {
      {"backspace", Qt::Key_Backspace, 1, "y"},
      {"delete", Qt::Key_Delete, 1, "x"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture f;
    TQorChoiceItem* c = f.addChoice(uckTwoDataFd);
    TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("Name"));
    ASSERT_NE(e, nullptr);
    e->setCursorPosition(k.caret);
    QTest::keyClick(e, k.key);
    TQorChoice* popup = c->OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ChoiceEdit()->text(), k.filter);
    QTest::keyClick(popup->ChoiceEdit(), Qt::Key_Escape);
    EXPECT_EQ(c->OpenPopup(), nullptr);
    EXPECT_EQ(f.value("KeyID"), 7);
    EXPECT_EQ(f.value("Name"), QStringLiteral("xy"));
    EXPECT_TRUE(f.events.isEmpty());
    EXPECT_FALSE(f.grid->ChoiceInProgress);
  }
}

TEST(QorDBGridChoices, JoinChoiceShowsItsTextWhileTheRowIsEditedAndTheFieldsTextAfterPosting)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  TQorChoiceItem* c = f.addChoice(uckJoinFd);
  f.list.locate(QStringLiteral("ID"), 3);
  c->MakeChoice(QString(), rpfChoice);
  EXPECT_EQ(f.rows.state(), DataSetState::Edit);
  EXPECT_EQ(f.value("KeyID"), 3);
  EXPECT_EQ(f.value("Name"), QStringLiteral("xy")) << "a join choice writes only the key";
  EXPECT_EQ(f.cellText(QStringLiteral("Name")), QStringLiteral("Gamma"));
  TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("Name"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text(), QStringLiteral("Gamma"));

  // Delete with the whole text selected empties the key and the shown text;
  // the editor is open again afterwards.
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  EXPECT_TRUE(f.value("KeyID").isNull());
  EXPECT_EQ(f.cellText(QStringLiteral("Name")), QString());
  ASSERT_NE(f.grid->InplaceEditor(), nullptr);
  EXPECT_EQ(f.grid->InplaceEditor()->text(), QString());
  EXPECT_EQ(f.events, (QStringList{"BeforeChoice", "AfterChoice", "BeforeClear", "AfterClear"}));

  // A host's text for a key field shows while the row is edited.
  f.grid->HideEditor();
  c->JoinValueSet = false;
  f.choices().GetJoinDisplayValuesSL() << QStringLiteral("Name=from host");
  EXPECT_EQ(f.cellText(QStringLiteral("Name")), QStringLiteral("from host"));

  f.rows.post();
  EXPECT_FALSE(c->JoinValueSet);
  EXPECT_TRUE(f.choices().GetJoinDisplayValuesSL().isEmpty());
  EXPECT_EQ(f.cellText(QStringLiteral("Name")), QStringLiteral("xy"));
}

TEST(QorDBGridChoices, EditorButtonsFollowTheColumnsChoices)
{
  struct Case {
    const char* name;
    const char* field;
    int choice; // 0 none, 1 column choice, 2 with a push action, 3 time choice
    bool readOnly;
    bool dropDown, push;
  };
  const Case cases[] = {
      {"plain text", "Name", 0, false, false, false},
      {"column choice", "Name", 1, false, true, false},
      {"column choice with push", "Name", 2, false, true, true},
      {"date without choice", "D", 0, false, true, false},
      {"time without choice", "T", 0, false, false, false},
      {"time with a time choice", "T", 3, false, true, false},
      {"read-only grid", "Name", 2, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture f;
    if (k.choice == 1 || k.choice == 2) {
      TQorChoiceItem* c = f.addChoice(uckTwoDataFd);
      if (k.choice == 2)
        c->OnCtrlBtnClick = [](TQorChoiceItem&) {};
    }
    if (k.choice == 3) {
      TDateTimeChoiceItem* t = f.choices().AddDateTimeChoice();
      t->Field = QStringLiteral("T");
      t->Kind = dtckTime;
    }
    f.grid->setCurrentIndex(f.grid->Model()->index(0, f.grid->FindColumnByName(QString::fromLatin1(k.field))));
    TQorDBGridInplaceEdit editor(f.grid, f.grid->viewport());
    f.grid->SetReadOnly(k.readOnly);
    editor.resize(120, 20);
    editor.SetViewButtonFlags();
    EXPECT_EQ(editor.DropDownShown(), k.dropDown);
    EXPECT_EQ(editor.PushShown(), k.push);
    const int b = editor.ButtonWidth();
    if (k.dropDown && k.push) {
      EXPECT_EQ(editor.DropDownRect(), QRect(120 - 2 * b, 0, b, 20));
      EXPECT_EQ(editor.PushRect(), QRect(120 - b, -1, b + 1, 22));
    } else if (k.dropDown) {
      EXPECT_EQ(editor.DropDownRect(), QRect(120 - b, 0, b, 20));
    }
  }
}

TEST(QorDBGridChoices, DateCellOpensTheCalendarFromAltDownAndItsButton)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (bool button : {false, true}) {
    SCOPED_TRACE(button);
    Fixture f;
    TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("D"));
    ASSERT_NE(e, nullptr);
    if (button)
      QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->DropDownRect().center());
    else
      QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    TDateChoice* cal = f.choices().OpenCalendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->Date(), QDate(2014, 6, 10));
    cal->SetDate(QDate(2014, 6, 11));
    cal->CloseWith(rpfChoice);
    EXPECT_EQ(f.choices().OpenCalendar(), nullptr);
    EXPECT_EQ(f.value("D").toDate(), QDate(2014, 6, 11));
    EXPECT_EQ(f.rows.state(), DataSetState::Edit);
    f.rows.cancel();
  }
}

TEST(QorDBGridChoices, TimeChoiceOpensThePickerOnTheCellsTimeAndWritesTheTimeAlone)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  TDateTimeChoiceItem* t = f.choices().AddDateTimeChoice();
  t->Field = QStringLiteral("T");
  t->Kind = dtckTime;
  t->TimeMinuteInc = 15;
  TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("T"));
  ASSERT_NE(e, nullptr);
  QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
  TTimeChoice* picker = t->OpenPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->GetHour(), 0);
  EXPECT_EQ(picker->GetMinute(), 10);
  QTest::keyClick(picker->editHour, Qt::Key_Down);
  QTest::keyClick(picker->editMinute, Qt::Key_Down);
  QTest::keyClick(picker->editMinute, Qt::Key_Return);
  EXPECT_EQ(t->OpenPicker(), nullptr);
  EXPECT_EQ(f.value("T").toTime(), QTime(23, 45));

  // The date kinds are not built: they say so.
  t->Kind = dtckDate;
  QString shown;
  ModalDriver::onNextModal([&](QWidget* w) {
    shown = qobject_cast<QMessageBox*>(w)->text();
    w->findChild<QAbstractButton*>(QStringLiteral("Yes"))->click();
  });
  t->Execute();
  EXPECT_EQ(shown, QStringLiteral("Функционалност в разработка."));
  EXPECT_EQ(t->OpenPicker(), nullptr);
}

TEST(QorDBGridChoices, CtrlEnterGoesToThePushActionOrOnToTheForm)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (bool action : {false, true}) {
    SCOPED_TRACE(action);
    Fixture f;
    TQorChoiceItem* c = f.addChoice(uckTwoDataFd);
    int clicks = 0, formKeys = 0;
    if (action)
      c->OnCtrlBtnClick = [&](TQorChoiceItem&) {
        ++clicks;
        EXPECT_TRUE(f.grid->ChoiceInProgress);
      };
    f.grid->OnKeyDownNew = [&](TQorDBGrid&, int& key, Qt::KeyboardModifiers mods) {
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::ControlModifier))
        ++formKeys;
    };
    TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("Name"));
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, action ? 1 : 0);
    EXPECT_EQ(formKeys, action ? 0 : 1);
    EXPECT_FALSE(f.grid->ChoiceInProgress);
    if (action) {
      EXPECT_NE(f.grid->InplaceEditor(), nullptr) << "the editor is open again after the action";
    }
  }
}

TEST(QorDBGridChoices, PastingTwoLinesIntoAPlainCellOffersToJoinThem)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("Name"));
  ASSERT_NE(e, nullptr);
  e->clear();
  QApplication::clipboard()->setText(QStringLiteral("ab\r\ncd\r\n"));
  QString shown;
  ModalDriver::onNextModal([&](QWidget* w) {
    shown = qobject_cast<QMessageBox*>(w)->text();
    w->findChild<QAbstractButton*>(QStringLiteral("Yes"))->click();
  });
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Текстът, който поставяте съдържа символи за преминаване на нов ред")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("Желаете ли да ги замените с интервали?")));
  EXPECT_EQ(e->text(), QStringLiteral("ab cd"));

  // In a choice column the clipboard goes into the list's filter instead.
  Fixture g;
  TQorChoiceItem* c = g.addChoice(uckTwoDataFd);
  TQorDBGridInplaceEdit* ge = g.edit(QStringLiteral("Name"));
  ASSERT_NE(ge, nullptr);
  ge->end(false);
  QApplication::clipboard()->setText(QStringLiteral("z"));
  QTest::keyClick(ge, Qt::Key_V, Qt::ControlModifier);
  ASSERT_NE(c->OpenPopup(), nullptr);
  EXPECT_EQ(c->OpenPopup()->ChoiceEdit()->text(), QStringLiteral("xyz"));
  EXPECT_EQ(g.value("Name"), QStringLiteral("xy"));
  c->OpenPopup()->CloseWith(rpfCancel);
}

TEST(QorDBGridChoices, TypingInABrowsedRowFollowsEditOnKeyPress)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (bool onKeyPress : {false, true}) {
    SCOPED_TRACE(onKeyPress);
    Fixture f;
    f.grid->EditOnKeyPress = onKeyPress;
    TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("Name"));
    ASSERT_NE(e, nullptr);
    e->end(false);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Q);
    EXPECT_EQ(e->text(), onKeyPress ? QStringLiteral("xq") : QStringLiteral("xy"));
    EXPECT_EQ(f.grid->AllowKeyPress(QChar(u'q')), onKeyPress);
    EXPECT_TRUE(f.grid->AllowKeyPress(QChar(u'\r'))) << "control characters pass";
  }
}

TEST(QorDBGridChoices, ColumnChoiceSettingsGoThroughTheGridsChoiceSection)
{
  Fixture f;
  TQorChoiceItem* c = f.addChoice(uckTwoDataFd);
  ASSERT_TRUE(c->SetSettingsXml(QStringLiteral("<Choice><Columns><Name Width=\"70\"/></Columns></Choice>")));
  EXPECT_EQ(f.grid->ColumnChoiceFields(), QStringList{QStringLiteral("Name")});
  EXPECT_EQ(f.grid->GetColumnChoiceSettings(QStringLiteral("Name")), c->Settings()->toString());
  f.grid->SetColumnChoiceSettings(QStringLiteral("Name"), QStringLiteral("<Choice><Sort/></Choice>"));
  EXPECT_EQ(c->Settings()->toString(), QStringLiteral("<Choice><Sort/></Choice>"));
  EXPECT_EQ(c->GetDisplayName(0), QStringLiteral("Name"));
  c->DisplayField.clear();
  EXPECT_EQ(c->GetDisplayName(4), QStringLiteral("QorChoice 4"));
}

TEST(QorDBGridChoices, PostingAnEditedRowKeepsTheCurrentCellAndTheOpenEditor)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.grid->SetQorOptions(f.grid->QorOptions() | QorOpt(udgAlwaysShowEditor));
  int resets = 0;
  QObject::connect(f.grid->Model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("D"));
  ASSERT_NE(e, nullptr);
  const QModelIndex before = f.grid->currentIndex();
  f.rows.edit();
  f.rows.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("posted"));
  f.rows.post();
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(f.grid->currentIndex(), before);
  EXPECT_EQ(f.grid->InplaceEditor(), e);
  EXPECT_EQ(f.cellText(QStringLiteral("Name")), QStringLiteral("posted"));
  // A typed value goes through the field's own text conversion.
  const QString shown = e->text();
  ASSERT_TRUE(shown.contains(QStringLiteral("10"))) << shown.toStdString();
  const QString typed = QString(shown).replace(QStringLiteral("10"), QStringLiteral("11"));
  e->setText(typed);
  f.grid->HideEditor();
  f.grid->ShowEditor();
  EXPECT_EQ(f.value("D").toDate(), QDate(2014, 6, 10)) << "closing without a commit writes nothing";
  e = qobject_cast<TQorDBGridInplaceEdit*>(f.grid->InplaceEditor());
  ASSERT_NE(e, nullptr);
  e->setText(typed);
  QTest::keyClick(e, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.value("D").toDate(), QDate(2014, 6, 11));
  EXPECT_EQ(resets, 0);
}

TEST(QorDBGridChoices, TextThatDoesNotConvertKeepsTheRowsOtherChanges)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.rows.edit();
  f.rows.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("kept"));
  TQorDBGridInplaceEdit* e = f.edit(QStringLiteral("D"));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(f.rows.state(), DataSetState::Edit);
  e->setText(QStringLiteral("no date"));
  bool errorShown = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    errorShown = true;
    w->close();
  });
  QTest::keyClick(e, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(errorShown);
  EXPECT_EQ(f.rows.state(), DataSetState::Edit);
  EXPECT_EQ(f.value("Name"), QStringLiteral("kept"));
  EXPECT_EQ(f.value("D").toDate(), QDate(2014, 6, 10));
  f.rows.cancel();
}

// Answers the next message boxes in turn with results, recording their texts.
void answerPasteBoxes(QStringList* seen, QList<int> results)
{
  if (results.isEmpty())
    return;
  ModalDriver::onNextModal([seen, results](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) {
      w->close();
      return;
    }
    *seen << box->text();
    QList<int> rest = results;
    const int result = rest.takeFirst();
    for (QAbstractButton* b : box->buttons())
      if (b->property("modalResult").toInt() == result) {
        answerPasteBoxes(seen, rest);
        b->click();
        return;
      }
    ADD_FAILURE() << "no button for the answer " << result;
    box->close();
  });
}

TEST(QorDBGridChoices, GridPasteHandsTheChoiceColumnsPiecesToItsPasteHandler)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    bool handler;
    std::set<QString> added; // "KeyID|Name" of the pasted rows
    QStringList boxes;
  };
  const QString confirm = QStringLiteral("Сигурни ли сте, че желаете да вмъкнете от клипборда 3 записа?");
  const Case cases[] = {
      // The handler finds the piece in its list and writes key and the list's
      // text; a piece it cannot find is that line's field error, the line's
      // row is still added, and the pieces after it still go to their columns.
      {"the choice's handler takes the piece",
       true,
       {"2|Beta", "|", "3|Gamma"},
       {confirm, QStringLiteral("Възникват грешки при копиране в 0 реда и 1 полета!")}},
      // Without a handler the piece is the field's own value.
      {"a choice without a paste handler", false, {"|beta", "|nobody", "|gamma"}, {confirm}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture f;
    TQorChoiceItem* c = f.addChoice(uckTwoDataFd);
    QStringList pieces;
    if (k.handler)
      c->OnPasteFromClipBoard = [&](TQorChoiceItem& sender, const QString& piece) {
        EXPECT_EQ(&sender, c);
        pieces << piece;
        for (f.list.first(); !f.list.eof(); f.list.next()) {
          const QString name = f.list.fieldByName(QStringLiteral("Name"))->asString();
          if (name.compare(piece, Qt::CaseInsensitive) == 0) {
            DataSet* ds = sender.GetDataSet();
            ds->fieldByName(QStringLiteral("KeyID"))->setValue(f.list.fieldByName(QStringLiteral("ID"))->value());
            ds->fieldByName(QStringLiteral("Name"))->setAsString(name);
            return;
          }
        }
        throw EConvertError(piece);
      };
    f.grid->setFocus();
    f.grid->setCurrentIndex(f.grid->Model()->index(0, f.grid->FindColumnByName(QStringLiteral("Name"))));
    QApplication::clipboard()->setText(QStringLiteral("beta\nnobody\t10.06.2014\ngamma\n"));
    QStringList seen;
    answerPasteBoxes(&seen, k.boxes.size() == 2 ? QList<int>{mrYes, mrOk} : QList<int>{mrYes});
    QTest::keyClick(f.grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(seen, k.boxes);
    if (k.handler) {
      EXPECT_EQ(pieces, (QStringList{"beta", "nobody", "gamma"}));
    }
    std::set<QString> added;
    int dates = 0;
    for (f.rows.first(); !f.rows.eof(); f.rows.next()) {
      if (f.rows.fieldByName(QStringLiteral("KeyID"))->asString() == QStringLiteral("7"))
        continue;
      added.insert(f.rows.fieldByName(QStringLiteral("KeyID"))->asString() + QLatin1Char('|') +
                   f.rows.fieldByName(QStringLiteral("Name"))->asString());
      if (f.value("D").toDate() == QDate(2014, 6, 10))
        ++dates;
    }
    EXPECT_EQ(added, k.added);
    EXPECT_EQ(dates, 1) << "the piece after the choice's column went to the date column";
  }
}

} // namespace QorDBGridChoicesTest
