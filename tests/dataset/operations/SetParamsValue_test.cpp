// The parameter value form, driven offscreen: choice kinds, the date
// dialog, the multiple choice of quoted values and "Прекъсни".
#include "SetParamsValue.h"

#include "ChFormU.h"
#include "DateFormU.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBEditU.h"
#include "IndFormU.h"
#include "QorInd.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ctime>

namespace SetParamsValueTest {

// S: Name (text) with the given rows, Day (date); D: one row of the parameters.
struct Data {
  // The forms under test work directly on these two data sets, so a Data object must be declared
  // before the form and outlive it.
  MemDataSet s, d;
  explicit Data(const QStringList& names)
  {
    s.addField(QStringLiteral("Name"), FieldType::WideString, 30);
    s.addField(QStringLiteral("Day"), FieldType::Date);
    s.open();
    for (const QString& n : names) {
      s.append();
      s.field(0)->setAsString(n);
      s.field(1)->setValue(QDate(2024, 5, 1));
      s.post();
    }
    // as the operation makes it: a list of chosen values may be longer than the size
    Field* list = d.addField(QStringLiteral("Names"), FieldType::WideString, 20);
    // The label, not the field name, is what the captions and tooltips of the choice must show.
    list->setDisplayLabel(QStringLiteral("Имена"));
    list->setSizeLimited(false);
    d.addField(QStringLiteral("From"), FieldType::Date)->setDisplayLabel(QStringLiteral("От дата"));
    d.addField(QStringLiteral("Count"), FieldType::Integer);
    // One posted row with every parameter Null: the frames write into the current row, so there
    // must be one before a frame is added.
    d.open();
    d.append();
    d.post();
  }
};

// Marks the rows of the pick form's data set whose first field is in picks, in that order, and confirms.
void pickRows(QWidget* w, const QStringList& picks)
{
  // An ASSERT leaves only this helper, not the calling test; the failure is still recorded.
  auto* form = qobject_cast<TChForm*>(w);
  ASSERT_NE(form, nullptr);
  DataSet* ds = form->DataSource1()->dataSet();
  // Searching from the first row again for each pick is what makes the marking follow picks
  // instead of the row order. The break stops at the first match, so a value that occurs twice in
  // the data is marked once.
  for (const QString& pick : picks)
    for (ds->first(); !ds->eof(); ds->next())
      if (ds->field(0)->asString() == pick) {
        form->QorDBGrid1->SelectedRows()->setCurrentRowSelected(true);
        break;
      }
  form->btnChoice->click();
}

class SetParamsValue : public ::testing::Test {
protected:
  ModalDriver::PlatformLimitWarningsAllowed allowed_;
};

TEST_F(SetParamsValue, ChoiceKindsAndControls)
{
  Data data({QStringLiteral("Ruse")});
  TSetParamsValue form;
  struct Case {
    QString param, init;
    bool multi;
    int kind;
    bool button, dropDown;
  };
  // The kind follows from three things: multiple choice wins, then a field with initial values
  // gives a single choice, and a date without one gets the date dialog. Names with multiple choice
  // but no such field has nothing to pick from, so its button is hidden; Count ends the same way.
  const QList<Case> cases = {
      {QStringLiteral("Names"), QStringLiteral("Name"), true, pckMulti, true, false},
      {QStringLiteral("Names"), QString(), true, pckMulti, false, false},
      {QStringLiteral("Names"), QStringLiteral("Name"), false, pckSingle, true, true},
      {QStringLiteral("From"), QString(), false, pckDate, true, false},
      {QStringLiteral("From"), QStringLiteral("Day"), false, pckSingle, true, true},
      {QStringLiteral("Count"), QString(), false, pckSingle, false, false},
  };
  for (const Case& c : cases) {
    TFrSetParam* frame = form.AddFrame(&data.d, &data.s, c.multi, c.init, c.param);
    EXPECT_EQ(frame->Kind, c.kind) << c.param.toStdString();
    EXPECT_EQ(frame->btnChoice->property("tag").toInt(), c.kind);
    // The form is never shown, so isVisible() would be false for every button. isHidden() tells
    // whether the button itself was hidden.
    EXPECT_EQ(!frame->btnChoice->isHidden(), c.button) << c.param.toStdString();
    EXPECT_EQ(frame->Edit->ShowDropDownBtn(), c.dropDown) << c.param.toStdString();
    // The list of distinct values exists exactly where the edit has a drop-down button; multiple
    // choice and dates do without it.
    EXPECT_EQ(frame->DistinctValues() != nullptr, c.dropDown);
    EXPECT_EQ(frame->objectName(), QStringLiteral("FrSetParam_") + c.param);
  }
  TFrSetParam* first = form.findChild<TFrSetParam*>(QStringLiteral("FrSetParam_Names"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->btnChoice->toolTip(), QStringLiteral("Избор на \"Имена\""));
  EXPECT_EQ(first->Label1->text(), QStringLiteral("Имена"));
  EXPECT_EQ(form.FrameCount(), 6);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Задаване стойности на параметри"));

  // The height fits the frames: each one more adds a frame's height.
  TSetParamsValue one, three;
  one.AddFrame(&data.d, &data.s, false, QString(), QStringLiteral("Count"));
  one.FitHeight();
  for (int i = 0; i < 3; ++i)
    three.AddFrame(&data.d, &data.s, false, QString(), QStringLiteral("Count"));
  three.FitHeight();
  // Comparing two forms cancels out the parts of the height that do not depend on the frames:
  // three frames less one leaves two frame heights.
  EXPECT_EQ(three.height() - one.height(), 2 * three.LastFrame()->sizeHint().height());
}

TEST_F(SetParamsValue, DateDialogStoresTheChosenDate)
{
  Data data({});
  TSetParamsValue form;
  TFrSetParam* frame = form.AddFrame(&data.d, &data.s, false, QString(), QStringLiteral("From"));
  QDate offered;
  // The handler must be set before the click, because click() returns only after the modal dialog
  // has closed.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dates = qobject_cast<TDateForm*>(w);
    ASSERT_NE(dates, nullptr);
    // Read before the test selects its own date, otherwise the starting date could not be checked.
    offered = dates->MC->selectedDate();
    dates->MC->setSelectedDate(QDate(2024, 2, 29));
    dates->btnOKClick();
  });
  frame->btnChoice->click();
  EXPECT_EQ(offered, QDate::currentDate()); // an empty parameter starts today
  EXPECT_EQ(data.d.fieldByName(QStringLiteral("From"))->asDateTime().date(), QDate(2024, 2, 29));
  // cancelling changes nothing
  ModalDriver::onNextModal([](QWidget* w) { qobject_cast<TDateForm*>(w)->btnCancelClick(); });
  frame->btnChoice->click();
  EXPECT_EQ(data.d.fieldByName(QStringLiteral("From"))->asDateTime().date(), QDate(2024, 2, 29));
}

// The date offered and accepted as it is leaves the stored value alone, also
// a time the local clock skips (29.03.2026 03:30 in Sofia), which a local
// date and time can only give an hour later.
TEST_F(SetParamsValue, AcceptingTheOfferedDateKeepsTheStoredValue)
{
  // An unset TZ and an empty one are different states, so the flag decides between restoring the
  // value and removing the variable. tzset() makes the C library take up each change.
  const bool had = qEnvironmentVariableIsSet("TZ");
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Europe/Sofia");
  tzset();
  Data data({});
  MemDataSet params;
  params.addField(QStringLiteral("Seen"), FieldType::DateTime);
  params.open();
  params.append();
  // The time is given as text, so the test itself never builds a local date and time that would
  // shift it by an hour.
  params.field(0)->setAsString(QStringLiteral("29.03.2026 03:30"));
  params.post();
  const QString before = params.field(0)->asString();
  QString after;
  {
    TSetParamsValue form;
    TFrSetParam* frame = form.AddFrame(&params, &data.s, false, QString(), QStringLiteral("Seen"));
    ModalDriver::onNextModal([](QWidget* w) { qobject_cast<TDateForm*>(w)->btnOKClick(); });
    frame->btnChoice->click();
    // Read while the Sofia zone is still in force, as the value before was; the comparison itself
    // waits until the zone is restored, so both texts come from the same conditions.
    after = params.field(0)->asString();
  }
  if (had)
    qputenv("TZ", saved);
  else
    qunsetenv("TZ");
  tzset();
  EXPECT_EQ(after, before);
}

TEST_F(SetParamsValue, MultipleChoiceAppendsQuotedValuesInPickOrder)
{
  Data data({QStringLiteral("Ruse"), QStringLiteral("O'Hara"), QStringLiteral("Ruse"), QStringLiteral("Varna")});
  TSetParamsValue form;
  TFrSetParam* frame = form.AddFrame(&data.d, &data.s, true, QStringLiteral("Name"), QStringLiteral("Names"));
  Field* names = data.d.fieldByName(QStringLiteral("Names"));
  QString caption;
  ModalDriver::onNextModal([&](QWidget* w) {
    caption = w->windowTitle();
    // Ruse is the first row, yet O'Hara is picked first, so the result shows the order of picking
    // and not that of the rows.
    pickRows(w, {QStringLiteral("O'Hara"), QStringLiteral("Ruse")});
  });
  frame->btnChoice->click();
  EXPECT_EQ(caption, QStringLiteral("Избор на \"Имена\""));
  // Each value is put in single quotes and a quote inside it is doubled, as in an SQL text
  // literal: O'Hara becomes 'O''Hara'.
  EXPECT_EQ(names->asString(), QStringLiteral("'O''Hara','Ruse'"));
  ModalDriver::onNextModal([](QWidget* w) { pickRows(w, {QStringLiteral("Ruse")}); });
  frame->btnChoice->click();
  // A further choice adds to the list and does not remove repeats. The text is now 23 characters
  // long, past the field's size of 20, which works because the size limit was switched off.
  EXPECT_EQ(names->asString(), QStringLiteral("'O''Hara','Ruse','Ruse'"));
  // no row marked: the current row's value
  ModalDriver::onNextModal([](QWidget* w) {
    auto* f = qobject_cast<TChForm*>(w);
    f->DataSource1()->dataSet()->last();
    f->btnChoice->click();
  });
  frame->btnChoice->click();
  EXPECT_EQ(names->asString(), QStringLiteral("'O''Hara','Ruse','Ruse','Varna'"));
  // The choice must be posted too, not just written into the field, so the data set may not stay
  // in edit state.
  EXPECT_EQ(data.d.state(), DataSetState::Browse);
}

TEST_F(SetParamsValue, StopKeepsTheEnteredValuesAndSetsTheStopFlag)
{
  Data data({QStringLiteral("Ruse"), QStringLiteral("Varna")});
  MemDataSet p, d;
  const QString settings = QStringLiteral(
      "<Params Version=\"3\"><Town Type=\"5\"><Propertys InitializeField=\"Name\"/></Town></Params>");
  TQorInd ind;
  // The checks inside the handler run only if the form opens, so the flag makes a form that never
  // appeared a failure.
  bool shown = false;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TSetParamsValue*>(w);
    ASSERT_NE(form, nullptr);
    shown = true;
    TFrSetParam* frame = form->LastFrame();
    ASSERT_NE(frame, nullptr);
    // The pick dialog opens on top of the form while its handler is still running, so a second
    // handler is set from inside the first, just before the button that needs it is clicked.
    ModalDriver::onNextModal(
        [](QWidget* pick) {
          auto* f = qobject_cast<TChForm*>(pick);
          ASSERT_NE(f, nullptr);
          f->DataSource1()->dataSet()->last();
          f->btnChoice->click();
        },
        form);
    frame->btnChoice->click();
    form->btnStop->click();
  });
  // The call blocks until the form closes, so both handlers have run by the time it returns.
  FillParamsBySettings(&p, &data.s, settings, &d, &ind, false);
  EXPECT_TRUE(shown);
  // Stopping reports itself through the indicator alone: the destination still has its one row
  // with the value picked before. That value is a single choice, so it is stored without quotes.
  EXPECT_TRUE(ind.Stopped);
  ASSERT_EQ(d.recordCount(), 1);
  EXPECT_EQ(d.fieldByName(QStringLiteral("Town"))->asString(), QStringLiteral("Varna"));
}

} // namespace SetParamsValueTest
