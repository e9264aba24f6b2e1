/*
 * Exercises named objects that compute one number each, either by an aggregate over the rows of a
 * data set or by a formula over other objects. The fixture's list owns the objects added to it and
 * finds them by name, so evaluating a formula also evaluates the objects it names. The tests cover
 * parsing, conditions, cycles, overlong chains, unique names and the round trip through an ini
 * file. Messages, the clock and the call context are global state that has to be put back after
 * use.
 */
#include "GlobalUClock.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ObjListU.h"
#include "QorException.h"
#include "QorIniFile.h"
#include "ReportCallContext.h"

#include <gtest/gtest.h>

namespace ObjListUTest {

// Amount 4, 6, 10 with Kind 1, 1, 2 and a text column.
class Objects : public ::testing::Test {
protected:
  void SetUp() override
  {
    // In this mode the report of a rejected condition lands in QuietProcessingMessage, where a
    // test can read it. The text is cleared so that nothing is left from an earlier test.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    amount_ = data_.addField(QStringLiteral("Amount"), FieldType::Float);
    kind_ = data_.addField(QStringLiteral("Kind"), FieldType::Integer);
    name_ = data_.addField(QStringLiteral("Name"), FieldType::String, 10);
    data_.open();
    const double amounts[] = {4, 6, 10};
    const int kinds[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
      data_.append();
      amount_->setAsFloat(amounts[i]);
      kind_->setAsInteger(kinds[i]);
      // Gives n0, n1 and n2, which the LIKE conditions below rely on.
      name_->setAsString(QStringLiteral("n%1").arg(i));
      data_.post();
    }
    list_.dataSet = &data_;
  }
  void TearDown() override
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    // The clock is global, so a moment fixed by one test must not reach the next.
    SetQorNow(QDateTime());
  }
  TSingleObject* add(const QString& text, bool expression = false)
  {
    auto o = std::make_unique<TSingleObject>(&list_);
    // Set before SetText, because parsing depends on it: an aggregate's text must name a known
    // function, while an expression is taken as a formula.
    o->IsExpression = expression;
    o->SetText(text);
    // The list takes ownership in the next step, so the address is saved first. It is valid as
    // long as the list holds the object.
    TSingleObject* raw = o.get();
    EXPECT_GE(list_.AddUnique(std::move(o)), 0) << text.toStdString();
    return raw;
  }
  double value(const QString& text, bool expression = false)
  {
    // The object stays in the list, so a test that calls this several times needs a new name each
    // time.
    TSingleObject* o = add(text, expression);
    EXPECT_TRUE(o->Evaluate(&data_));
    return o->AsFloat();
  }
  MemDataSet data_;
  Field *amount_, *kind_, *name_;
  TListOfObjects list_;
};

// With no row passing, MAX and MIN return the values they start from, -2147483647 and 2147483647,
// and AVG returns 0 instead of dividing by zero. COUNT works on a text field, whose SUM is 0. In
// the case Y the doubled amounts are 8, 12 and 20, so 6 and 10 pass and give 16.
TEST_F(Objects, AggregatesOverTheRowsThatPassTheCondition)
{
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"S := SUM[Amount(Kind = 1)]", 10},     {"N := COUNT[Amount()]", 3},      {"A := avg[Amount]", 20.0 / 3},
      {"M := MAX[Amount(Kind = 9)]", -2147483647}, {"I := MIN[Amount(Kind = 9)]", 2147483647},
      {"V := AVG[Amount(Kind = 9)]", 0},      {"F := FIRST[Amount(Kind = 1)]", 4}, {"L := LAST[Amount( Kind=1 )]", 6},
      {"C := COUNT[Name()]", 3},              {"T := SUM[Name()]", 0},          {"X := MAX[Amount(Amount > 4)]", 10},
      // conditions take file masks in LIKE, compare "n*" whole, and know arithmetic
      {"W := SUM[Amount(Name like 'n*' and Kind mod 2 = 0)]", 10}, {"K := COUNT[Amount(Name = 'n*')]", 0},
      {"Y := SUM[Amount(Amount * 2 > 10)]", 16},                    {"Q := COUNT[Amount(Name like 'N?')]", 3},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(value(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(Objects, ExpressionsReadOtherObjectsAndTheirOwnNameAsZero)
{
  add(QStringLiteral("S := SUM[Amount(Kind = 1)]"));
  add(QStringLiteral("N := COUNT[Amount()]"));
  // S is 10 and N is 3, so the formula rounds 3.33 to 3.
  TSingleObject* r = add(QStringLiteral("R := ROUND(S / N)"), true);
  ASSERT_TRUE(r->Evaluate(&data_));
  EXPECT_EQ(r->AsFloat(), 3) << "S and N are evaluated first";
  EXPECT_TRUE(list_.FindByName(QStringLiteral("s"))->HasValue());
  EXPECT_EQ(value(QStringLiteral("X := X + 1"), true), 1);
  // P names Q before Q exists, which works because names are looked up during evaluation. P is
  // busy while Q is computed, so Q gets 0 + 1 = 1 and P gets 1 + 1 = 2.
  TSingleObject* p = add(QStringLiteral("P := Q + 1"), true);
  add(QStringLiteral("Q := P + 1"), true);
  p->Evaluate(&data_);
  EXPECT_EQ(p->AsFloat(), 2);
  EXPECT_EQ(list_.FindByName(QStringLiteral("Q"))->AsFloat(), 1) << "inside the cycle the busy object reads 0";
  // The unknown name counts as 0 and the two roundings cancel out, which leaves abs(0-4) = 4. The
  // cancelling shows that halves round symmetrically around zero.
  EXPECT_EQ(value(QStringLiteral("G := Missing * 2 + ROUND(-2.5) + ROUND(2.5) + abs(0-4)"), true), 4);
  add(QStringLiteral("W := SUM[Missing()]"));
  EXPECT_EQ(value(QStringLiteral("Z := W + 1"), true), 1) << "an aggregate without its field reads 0";

  // Fixes the clock so the result is known: day 17 plus month 3 times 100 is 317.
  SetQorNow(QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
  EXPECT_EQ(value(QStringLiteral("D := DD(NOW) + MM(NOW) * 100"), true), 317);
  CallContext().ToDate = 46112; // 31.03.2026
  EXPECT_EQ(value(QStringLiteral("E := DD(todate)"), true), 31);
  // TearDown does not reset the call context, so the test does it here.
  CallContext().ToDate = 0;
}

// A chain O1 := O2 + 1, O2 := O3 + 1, ... evaluates each link inside the one
// that names it: up to the depth limit it gives its length, a longer chain
// (one a description file can hold by the thousand) is refused with an
// error naming the chain instead of running out of stack.
TEST_F(Objects, ChainsOfObjectsStopAtTheDepthLimitWithAnErrorNamingTheChain)
{
  // Builds the links from the first to the last; the last one holds the constant 1. Each link adds
  // 1, so the first evaluates to the length of the chain. A separate prefix keeps two chains apart
  // in the same list.
  const auto chain = [this](const QString& prefix, int length) {
    for (int i = 1; i < length; ++i)
      add(QStringLiteral("%1%2 := %1%3 + 1").arg(prefix).arg(i).arg(i + 1), true);
    add(QStringLiteral("%1%2 := 1").arg(prefix).arg(length), true);
    return list_.FindByName(prefix + QStringLiteral("1"));
  };
  TSingleObject* allowed = chain(QStringLiteral("A"), TListOfObjects::MaxChainDepth);
  ASSERT_TRUE(allowed->Evaluate(&data_));
  EXPECT_EQ(allowed->AsFloat(), TListOfObjects::MaxChainDepth);

  TSingleObject* deep = chain(QStringLiteral("O"), 8000);
  try {
    deep->Evaluate(&data_);
    ADD_FAILURE() << "a chain of 8000 objects was evaluated";
  } catch (const EQorException& e) {
    // The message shows the first three names and the last two. The final one is number
    // MaxChainDepth + 1, the first link beyond the limit.
    const QString message = QString::fromUtf8(e.what());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Веригата от обекти O1 → O2 → O3 → … → O%1 → O%2 е по-дълга от "
                                                  "допустимото (%3)!")
                                       .arg(TListOfObjects::MaxChainDepth)
                                       .arg(TListOfObjects::MaxChainDepth + 1)
                                       .arg(TListOfObjects::MaxChainDepth)))
        << message.toStdString();
  }
  // After the error the list evaluates again from the start.
  list_.ClearValues();
  // This chain uses the whole permitted depth, so a depth count left over from the failed
  // evaluation would make it fail too.
  ASSERT_TRUE(allowed->Evaluate(&data_));
  EXPECT_EQ(allowed->AsFloat(), TListOfObjects::MaxChainDepth);
}

TEST_F(Objects, TheDataSetKeepsItsOwnFilter)
{
  data_.setFilterText(QStringLiteral("Kind = 2"));
  data_.setFiltered(true);
  // The condition replaces the data set's own filter during the calculation: the result is 4 + 6
  // from rows the filter hides. Afterwards the filter, its text and its syntax settings must be
  // back as they were.
  EXPECT_EQ(value(QStringLiteral("S := SUM[Amount(Kind = 1)]")), 10);
  EXPECT_TRUE(data_.filtered());
  EXPECT_EQ(data_.filterText(), QStringLiteral("Kind = 2"));
  EXPECT_EQ(data_.recordCount(), 1);
  EXPECT_TRUE(data_.filterSyntax().partialCompare);
  EXPECT_EQ(data_.filterSyntax().likeAny, u'%');
  // Also 10, but from the single row of Kind 2 that the restored filter lets through.
  EXPECT_EQ(value(QStringLiteral("T := SUM[Amount()]")), 10) << "without a condition, the rows the data set shows";
}

TEST_F(Objects, AConditionTheDataSetRejectsIsReportedAndGivesZero)
{
  // Nowhere is no field of the data set. The object still counts as evaluated, with the value 0,
  // and the failed attempt must leave no filter behind.
  TSingleObject* o = add(QStringLiteral("S := SUM[Amount(Nowhere = 1)]"));
  EXPECT_TRUE(o->Evaluate(&data_));
  EXPECT_EQ(o->AsFloat(), 0);
  EXPECT_TRUE(o->HasValue());
  EXPECT_TRUE(QuietProcessingMessage.startsWith(
      QStringLiteral("Неправилно зададено условие \"Nowhere = 1\"!\rВид на грешката : ")))
      << QuietProcessingMessage.toStdString();
  EXPECT_FALSE(data_.filtered());
  EXPECT_EQ(data_.recordCount(), 3);
}

TEST_F(Objects, TextsThatDoNotParseRaiseTheirMessages)
{
  struct Case {
    const char* text;
    bool expression;
    const char* message;
  } cases[] = {
      {"S = SUM[Amount()]", false, "Липсва \":=\" в израза!"},
      {"my name := 1", true, "Името \"my name\" е недопустимо!"},
      {"a-b := 1", true, "Името \"a-b\" е недопустимо!"},
      {"S := TOTAL[Amount()]", false, "Function name \"TOTAL\" is not valid!"},
      {"S := Amount", false, "Function name \"\" is not valid!"},
  };
  for (const Case& c : cases) {
    // These objects get the list as owner but are not added to it, so their names take up no place
    // there.
    TSingleObject o(&list_);
    o.IsExpression = c.expression;
    try {
      o.SetText(QString::fromUtf8(c.text));
      ADD_FAILURE() << c.text;
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
    }
  }
  TSingleObject ok(&list_);
  ok.IsExpression = true;
  // A comparison sign passes in a name, unlike a space or a minus.
  ok.SetText(QStringLiteral("A1<2 := 1"));
  EXPECT_EQ(ok.Name(), QStringLiteral("A1<2"));
  TSingleObject noName(&list_);
  noName.SetText(QStringLiteral(" := SUM[Amount]"));
  EXPECT_FALSE(noName.Evaluate(&data_)) << "a nameless aggregate is not computed";
  EXPECT_FALSE(noName.HasValue());
  TSingleObject badFormula(&list_);
  badFormula.IsExpression = true;
  // SetText accepts the unfinished formula; the error comes when it is evaluated.
  badFormula.SetText(QStringLiteral("B := 1 +"));
  EXPECT_THROW(badFormula.Evaluate(&data_), EQorException);
  EXPECT_TRUE(badFormula.Busy()) << "a failed object stays busy";
}

TEST_F(Objects, ParsingSplitsNameFunctionFieldAndCondition)
{
  // Spaces around the parts are dropped and the function name is read in any case. Just the outer
  // parentheses of the condition are removed, so the inner pairs around each comparison survive.
  TSingleObject* o = add(QStringLiteral(" Total  :=  sum [ Amount ( (Kind = 1) OR (Kind = 2) ) ] "));
  EXPECT_EQ(o->Name(), QStringLiteral("Total"));
  EXPECT_EQ(o->Kind(), 1);
  EXPECT_EQ(o->FieldName(), QStringLiteral("Amount"));
  EXPECT_EQ(o->Expression(), QStringLiteral("(Kind = 1) OR (Kind = 2)"));
  EXPECT_EQ(list_.AddUnique(std::make_unique<TSingleObject>(&list_)), 0 + 1) << "an empty name is a name";
  auto twin = std::make_unique<TSingleObject>(&list_);
  twin->SetText(QStringLiteral("TOTAL := COUNT[Kind]"));
  EXPECT_EQ(list_.AddUnique(std::move(twin)), -1) << "names are unique in any case";

  // Assign takes over the owner of the source and prefixes the name, which avoids a clash with the
  // original. The text after ":=" keeps its spacing.
  TSingleObject copy(nullptr);
  copy.Assign(*o);
  EXPECT_EQ(copy.Name(), QStringLiteral("CopyOfTotal"));
  EXPECT_EQ(copy.Text().join(QLatin1Char('\n')).trimmed(),
            QStringLiteral("CopyOfTotal :=  sum [ Amount ( (Kind = 1) OR (Kind = 2) ) ]"));
  EXPECT_EQ(copy.Owner(), &list_);
  ASSERT_TRUE(copy.Evaluate(&data_));
  // Both kinds pass the condition, so the sum is 4 + 6 + 10.
  EXPECT_EQ(copy.AsFloat(), 20);
}

TEST_F(Objects, TheListReadsBackFromTheIniFile)
{
  add(QStringLiteral("S := SUM[Amount(Kind = 1)]"));
  // The line break and the indent of the second line have to survive the file.
  add(QStringLiteral("R := S\n  * 2"), true);
  TQorIniFile ini;
  list_.SaveToIni(7, ini);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("TListOfObjects7"), QStringLiteral("ObjCount"), 0), 2);
  EXPECT_EQ(ini.ReadString(QStringLiteral("TSingleObject0"), QStringLiteral("IsExpression")), QStringLiteral("0"));
  TQorIniFile copy;
  // Adds a third object by hand, whose name "s" differs from the saved "S" in case alone. The
  // count must be raised to 3 as well, so that the loader reaches that section.
  copy.LoadFromBytes(ini.ToBytes() + "[TSingleObject2]\nExpression=s := 1\n");
  copy.WriteInteger(QStringLiteral("TListOfObjects7"), QStringLiteral("ObjCount"), 3);
  TListOfObjects back;
  back.dataSet = &data_;
  back.LoadFromIni(7, copy);
  ASSERT_EQ(back.Count(), 2) << "a taken name is dropped";
  EXPECT_EQ(back.At(1)->Text(), (QStringList{QStringLiteral("R := S"), QStringLiteral("  * 2")}));
  // Evaluating R shows that its formula flag came back and that it finds S in the new list: 10 * 2
  // = 20.
  ASSERT_TRUE(back.At(1)->Evaluate(&data_));
  EXPECT_EQ(back.At(1)->AsFloat(), 20);
}

} // namespace ObjListUTest
