/*
 * Covers the form that asks for parameter values: how it turns text into typed values, which text
 * it starts from and when it stores what was entered. The fixture builds the parameters, the form
 * gets them by pointer and writes each accepted result to CurrentValue, where the tests read it.
 * The starting text is the host's last value if that is switched on, then a stored value, then
 * InitValueText. The last test turns to another form and checks that its size is kept per open
 * kind.
 */
#include "SetParamValuesU.h"

#include "CommonFormU.h"
#include "DataSource.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "ParamsU.h"
#include "QorException.h"
#include "QorEditU.h"
#include "StoreFormDB.h"
#include "TestSupport.h"

#include <QLabel>
#include <QSqlDatabase>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace SetParamValuesTest {

// Each test gets its own SQLite file in a new folder, so stored values cannot carry over to the
// next test. QuietProcessing makes the form leave its warnings in QuietProcessingMessage, where
// the tests read them. The session variables are reset first, so that the values assigned after
// the reset stand.
class SetParamValues : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    QuietProcessing = true;
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("paramvalues"));
    db_.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
    ASSERT_TRUE(db_.open());
    ASSERT_TRUE(CreateStoreFormTables(db_));
    PackAdoConnection = db_;
    OperatorID = 4;
  }
  void TearDown() override
  {
    ResetSessionVariables();
    db_.close();
    // Qt expects no QSqlDatabase object to refer to a connection when it is removed, so the member
    // is replaced by an invalid one before removeDatabase.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("paramvalues"));
  }

  // The fixture owns the parameter and the caller gets a plain pointer. When the vector grows, the
  // unique_ptrs move but the objects stay where they are, so pointers from earlier calls hold
  // until the fixture is destroyed.
  TParamObj* param(const QString& name, int type, const QString& initText = QString())
  {
    auto p = std::make_unique<TParamObj>();
    p->ParamName = name;
    p->DisplayName = QStringLiteral("Поле ") + name;
    p->Type = type;
    p->InitValueText = initText;
    owned_.push_back(std::move(p));
    return owned_.back().get();
  }

  QSqlDatabase db_;
  std::vector<std::unique_ptr<TParamObj>> owned_;
};

TEST_F(SetParamValues, WithoutVisibleParametersTheInitialValuesAreSetAtOnce)
{
  TParamObj* a = param(QStringLiteral("A"), 6, QStringLiteral(" abc "));
  TParamObj* b = param(QStringLiteral("B"), 2, QStringLiteral("1.234"));
  a->Visible = b->Visible = false;
  // Type 6 trims its text, so " abc " becomes "abc"; type 2 rounds to two decimals, so 1.234
  // becomes 1.23.
  EXPECT_TRUE(ShowSetParamValuesForm(QString(), {a, b}));
  EXPECT_EQ(a->CurrentValue, QVariant(QStringLiteral("abc")));
  EXPECT_EQ(b->CurrentValue, QVariant(1.23));
}

TEST_F(SetParamValues, RequiredEmptyParametersAreListedInOneWarning)
{
  TParamObj* a = param(QStringLiteral("A"), 6);
  TParamObj* b = param(QStringLiteral("B"), 3);
  TParamObj* c = param(QStringLiteral("C"), 6, QStringLiteral("x"));
  a->Required = b->Required = c->Required = true;
  TSetParamValues form(nullptr, QString(), {a, b, c});
  EXPECT_EQ(form.Frames.size(), 3);
  // Object names count from one while the list counts from zero, so index 1 is FrParamSetValue2.
  EXPECT_EQ(form.Frames.at(1)->objectName(), QStringLiteral("FrParamSetValue2"));
  EXPECT_TRUE(form.Frames.at(0)->lblName->styleSheet().contains(QStringLiteral("red")));
  // A and B are empty and C holds "x", so the single warning names A and B by DisplayName, in list
  // order.
  EXPECT_FALSE(form.CanCloseWithOK());
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Моля попълнете задължителните полета:\nПоле A\nПоле B"));

  QuietProcessingMessage.clear();
  // 31 February has the right shape but is no calendar date, so type 3 refuses it. A is still
  // empty at this point, yet the message is about B: a wrong value is reported ahead of the list
  // of empty required fields.
  form.Frames.at(1)->QorEdit1->setText(QStringLiteral("31.02.2025"));
  EXPECT_FALSE(form.CanCloseWithOK());
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Некоректна стойност в полето Поле B"));

  // Shown: the form stays open until the values are right.
  form.Frames.at(0)->QorEdit1->setText(QStringLiteral("a"));
  form.Frames.at(1)->QorEdit1->setText(QStringLiteral("28.02.2025"));
  EXPECT_TRUE(form.CanCloseWithOK());
  EXPECT_EQ(b->CurrentValue, QVariant(QStringLiteral("28.02.2025")));
}

TEST_F(SetParamValues, HeightFollowsTheFramesUpTo640AndTheEditsFollowTheTypes)
{
  QList<TParamObj*> ten;
  for (int i = 1; i <= 10; ++i)
    ten << param(QStringLiteral("P%1").arg(i), i);
  // Options are name=value lines; a plain line feed separates them here and a carriage return with
  // line feed elsewhere. AddTag2 has to reach both stores, the one for values and the one for the
  // size.
  TSetParamValues big(nullptr, QStringLiteral("Caption=Отчет\nFormTag=12\nAddTag2=3"), ten);
  EXPECT_EQ(big.height(), TSetParamValues::MaxHeight);
  EXPECT_EQ(big.windowTitle(), QStringLiteral("Отчет"));
  EXPECT_EQ(big.property("Tag").toInt(), 12);
  EXPECT_EQ(big.StoreValues->AddTag2, 3);
  EXPECT_EQ(big.StoreSize->AddTag2, 3);
  for (TFrParamSetValue* frame : big.Frames) {
    const int type = frame->Param->Type;
    EXPECT_EQ(frame->height(), TFrParamSetValue::FrameHeight);
    // Types 7 to 10 are read-only and filled through the push button; types 3 to 5 allow both
    // typing and the button; types 1, 2 and 6 have no button.
    EXPECT_EQ(frame->QorEdit1->isReadOnly(), type >= 7 && type <= 10) << type;
    EXPECT_EQ(frame->QorEdit1->ShowPushBtn(), (type >= 3 && type <= 5) || type >= 7) << type;
  }
  TSetParamValues one(nullptr, QString(), {param(QStringLiteral("X"), 1)});
  EXPECT_LT(one.height(), 200);
  EXPECT_EQ(one.windowTitle(), QStringLiteral("Задаване стойности на параметри"));
  // The tag is converted while the form is being constructed, so a bad one throws even with no
  // parameters.
  EXPECT_THROW(TSetParamValues(nullptr, QStringLiteral("FormTag=abc"), {}), EQorException);
}

TEST_F(SetParamValues, HiddenFormAppliesStoredValuesStoresNothingAndReportsRefusals)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TParamObj* town = param(QStringLiteral("Town"), 6, QStringLiteral("init"));
  town->StoreValue = true;
  // Shown once: the chosen value is stored.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TSetParamValues*>(w);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Frames.at(0)->QorEdit1->text(), QStringLiteral("init"));
    // The padding shows that typed text is trimmed as initial text is: the value becomes "Варна"
    // without the spaces.
    form->Frames.at(0)->QorEdit1->setText(QStringLiteral(" Варна "));
    form->btnOK->click();
  });
  ASSERT_TRUE(ShowSetParamValuesForm(QStringLiteral("FormTag=5"), {town}));
  EXPECT_EQ(town->CurrentValue, QVariant(QStringLiteral("Варна")));

  // Hidden: the stored value is applied; a refused value gives false but the
  // following frames are still applied.
  TParamObj* count = param(QStringLiteral("Count"), 1, QStringLiteral("x1"));
  TParamObj* note = param(QStringLiteral("Note"), 6, QStringLiteral("later"));
  note->StoreValue = true;
  // The initial text is changed so that "Варна" in the next run can come from nowhere but the
  // store.
  town->InitValueText = QStringLiteral("other");
  // Type 1 refuses "x1", which makes the result false. Note stands after Count in the list and
  // still gets its value, and the refusal leaves no message because the form is hidden.
  EXPECT_FALSE(ShowSetParamValuesForm(QStringLiteral("FormTag=5\r\nHideForm=true"), {town, count, note}));
  EXPECT_EQ(town->CurrentValue, QVariant(QStringLiteral("Варна")));
  EXPECT_EQ(note->CurrentValue, QVariant(QStringLiteral("later")));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());

  // Nothing was stored by the hidden run: Note starts from its initial text.
  note->InitValueText.clear();
  // Had the hidden run stored Note, its edit would show "later" here instead of being empty.
  TSetParamValues again(nullptr, QStringLiteral("FormTag=5"), {town, note});
  EXPECT_EQ(again.Frames.at(0)->QorEdit1->text(), QStringLiteral("Варна"));
  EXPECT_EQ(again.Frames.at(1)->QorEdit1->text(), QString());
  // Another form tag keeps its own values.
  TSetParamValues elsewhere(nullptr, QStringLiteral("FormTag=6"), {town});
  EXPECT_EQ(elsewhere.Frames.at(0)->QorEdit1->text(), QStringLiteral("other"));
  // The host's last values win over stored ones.
  town->UseLastValue = true;
  town->LastText = QStringLiteral("последно");
  TSetParamValues last(nullptr, QStringLiteral("FormTag=5"), {town});
  EXPECT_EQ(last.Frames.at(0)->QorEdit1->text(), QStringLiteral("последно"));
}

// A folder chooser that appends to the folder it is given.
class AppendingChooser : public TParamChoosers {
public:
  // The folder is both input and output: it arrives with the edit's text, and returning true
  // accepts the changed path, so "/srv" becomes "/srv/архив".
  bool selectDirectory(QString& folder) override
  {
    folder += QStringLiteral("/архив");
    return true;
  }
};

TEST_F(SetParamValues, PushButtonRunsTheTypesChooserOverTheEdit)
{
  AppendingChooser choosers;
  SetParamChoosers(&choosers);
  // The guard clears the global chooser even if an assertion or exception ends the test early. It
  // is declared after the chooser and so destroyed before it, which leaves no moment when the
  // global points to a dead object.
  struct Restore {
    ~Restore() { SetParamChoosers(nullptr); }
  } restore;
  TParamObj* folder = param(QStringLiteral("Dir"), 11, QStringLiteral("/srv"));
  TParamObj* number = param(QStringLiteral("N"), 1, QStringLiteral("3"));
  TSetParamValues form(nullptr, QString(), {folder, number});
  form.Frames.at(0)->QorEdit1->PushAction();
  EXPECT_EQ(form.Frames.at(0)->QorEdit1->text(), QStringLiteral("/srv/архив"));
  // Type 1 has no chooser behind its button, so the push action leaves "3" as it is.
  form.Frames.at(1)->QorEdit1->PushAction();
  EXPECT_EQ(form.Frames.at(1)->QorEdit1->text(), QStringLiteral("3"));
  EXPECT_TRUE(form.CanCloseWithOK());
  EXPECT_EQ(folder->CurrentValue, QVariant(QStringLiteral("/srv/архив")));
}

TEST_F(SetParamValues, CancelLeavesTheValuesAndReturnsFalse)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TParamObj* a = param(QStringLiteral("A"), 6, QStringLiteral("x"));
  // With storing switched on, a value kept in spite of Cancel would appear as "y" in the second
  // form below.
  a->StoreValue = true;
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TSetParamValues*>(w);
    ASSERT_TRUE(form);
    form->Frames.at(0)->QorEdit1->setText(QStringLiteral("y"));
    form->btnCancel->click();
  });
  EXPECT_FALSE(ShowSetParamValuesForm(QString(), {a}));
  EXPECT_FALSE(a->CurrentValue.isValid());
  TSetParamValues again(nullptr, QString(), {a});
  EXPECT_EQ(again.Frames.at(0)->QorEdit1->text(), QStringLiteral("x"));
}

TEST_F(SetParamValues, CommonFormKeepsItsSizePerOpenKind)
{
  {
    // The block ends the first form's life before the next one is built, so the size 700 by 400
    // has to come from the store. The last form uses a different open kind with tag 0 instead of
    // 1, and therefore starts at the default size.
    TCommonForm form(nullptr, koHRDogHron);
    EXPECT_EQ(form.property("Tag").toInt(), 1);
    EXPECT_EQ(form.size(), QSize(TCommonForm::ClientWidth, TCommonForm::ClientHeight));
    form.resize(700, 400);
  }
  TCommonForm again(nullptr, koHRDogHron);
  EXPECT_EQ(again.size(), QSize(700, 400));
  TCommonForm other(nullptr, koChoiceHRDogs);
  EXPECT_EQ(other.property("Tag").toInt(), 0);
  EXPECT_EQ(other.size(), QSize(TCommonForm::ClientWidth, TCommonForm::ClientHeight));
}

} // namespace SetParamValuesTest
