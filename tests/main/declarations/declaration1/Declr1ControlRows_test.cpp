/*
 * Tests how a declaration row is compared with the control rows in IDKontrl, which findings the
 * row check draws from that, and how the minimum insurable income is looked up. Control rows are
 * written to the database by SQL, while the row under test exists only in a memory data set, so
 * the compared functions get the two sides separately. Control rows add up within a test, so a
 * step must allow for those inserted before it.
 */
#include "Declr1Checks.h"
#include "Declr1ControlRows.h"

#include "Declr1Fixture.h"

class Declr1ControlRows : public Declr1Company {
protected:
  // Column names come from the map's keys, so a test names only the rates it needs. The fixed
  // columns are inserted after the rates and win over an equal key. Health code 30 differs from
  // the 32 of person(), which matters only where the health code takes part in the selection.
  static void control(int year, const char* group, const char* vo, const QVariantMap& rates, double mod = 3000)
  {
    QVariantMap values = rates;
    values.insert(QStringLiteral("Year"), year);
    values.insert(QStringLiteral("EGN"), QString::fromLatin1(group));
    values.insert(QStringLiteral("VOsiguren"), QString::fromLatin1(vo));
    values.insert(QStringLiteral("VZOsiguren"), QStringLiteral("30"));
    values.insert(QStringLiteral("Mod"), mod);
    QStringList cols;
    QStringList marks;
    QVariantList bound;
    // Names, placeholders and values are gathered in one pass, so the n-th question mark binds the
    // value of the n-th column.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      cols << QuoteIdent(it.key());
      marks << QStringLiteral("?");
      bound << it.value();
    }
    exec(QStringLiteral("insert into \"IDKontrl\" (%1) values (%2)")
             .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
         bound);
  }
  // A person born in 1975 (birth group "60") with social insurance code 01 in a month of Year.
  static QVariantMap person(int year, const QVariantMap& changes = {})
  {
    QVariantMap v = {{QStringLiteral("My"), QStringLiteral("03")},
                     {QStringLiteral("Gody"), year},
                     {QStringLiteral("EGN"), QStringLiteral("7501010010")},
                     {QStringLiteral("VOsiguren"), QStringLiteral("01")},
                     {QStringLiteral("VZOsiguren"), QStringLiteral("32")}};
    // Inserted last, so a change replaces the default of the same key.
    v.insert(changes);
    return v;
  }
};

TEST_F(Declr1ControlRows, BirthGroupOfEGN)
{
  struct Case {
    const char* egn;
    const char* group;
  };
  // The month digits carry the century: 0545 is May 2005 (40 + 5), 9925 is May 1899 (20 + 5) and
  // 4535 is May 1845. Births up to the end of 1959 fall in group 59, later ones in 60, so the
  // first two digits alone can't decide.
  for (const Case& c : {Case{"5912010000", "59"}, Case{"6001010000", "60"}, Case{"0545010000", "60"},
                        Case{"9925010000", "59"}, Case{"4535010000", "59"}}) {
    EXPECT_EQ(BirthGroupOfEGN(QString::fromLatin1(c.egn)), QString::fromLatin1(c.group)) << c.egn;
  }
  EXPECT_THROW(BirthGroupOfEGN(QStringLiteral("7a01010000")), EConvertError);
}

TEST_F(Declr1ControlRows, EntriesGatherTheValuesOfEveryFittingRow)
{
  // Only this row and the last one fit the person; the three between differ in exactly one
  // selecting column each. The expected message lists 26.30 before 29.30, in the order of
  // insertion.
  control(2005, "60", "01", {{QStringLiteral("Q__DOO__R"), 26.3}, {QStringLiteral("Q__SC__R"), 1.0}}, 2200);
  control(2005, "59", "01", {{QStringLiteral("Q__DOO__R"), 99.0}});   // another birth group
  control(2004, "60", "01", {{QStringLiteral("Q__DOO__R"), 98.0}});   // another year
  control(2005, "60", "02", {{QStringLiteral("Q__DOO__R"), 97.0}});   // another social code
  control(2005, "60", "01", {{QStringLiteral("Q__DOO__R"), 29.3}, {QStringLiteral("Q__SC__R"), 2.0}}, 2300);
  const auto row = memRow(person(2005, {{QStringLiteral("Q__DOO__R"), 23.2}}));
  Declr1ControlEntries entries;
  double maxIncome = 0;
  EXPECT_TRUE(CompareWithControlRows(db(), *row, entries, maxIncome));
  EXPECT_EQ(entries, (Declr1ControlEntries{
                         {QStringLiteral("Q__DOO__R"), QStringLiteral("Стойността на полето трябва да е 26.30 или 29.30")}}))
      << "a zero rate of the row (Q__SC__R) gets no entry";
  EXPECT_DOUBLE_EQ(maxIncome, 2300);

  // A row that agrees with the first fitting row ends the search there.
  const auto agreeing = memRow(person(2005, {{QStringLiteral("Q__DOO__R"), 26.3}}));
  entries.clear();
  EXPECT_TRUE(CompareWithControlRows(db(), *agreeing, entries, maxIncome));
  EXPECT_TRUE(entries.isEmpty());
  EXPECT_DOUBLE_EQ(maxIncome, 2200);

  // Before 2003 the health code selects the control row as well.
  const auto old = memRow(person(2005 - 3, {{QStringLiteral("Q__DOO__R"), 26.3}}));
  control(2002, "60", "01", {{QStringLiteral("Q__DOO__R"), 26.3}});
  // The maximum income still holds 2200 from the call before, so the 0 below shows that a search
  // without a fitting row resets it.
  EXPECT_FALSE(CompareWithControlRows(db(), *old, entries, maxIncome)) << "control row of health code 30, row 32";
  EXPECT_DOUBLE_EQ(maxIncome, 0);
}

TEST_F(Declr1ControlRows, CheckNamesTheExpectedRatesAndTheMaximumIncome)
{
  control(2005, "60", "01", {{QStringLiteral("Q__SC__R"), 18.0}}, 1000);
  control(2005, "60", "01", {{QStringLiteral("Q__SC__R"), 20.0}}, 1000);
  // The rate 19 lies between the control rates 18 and 20 and equals neither, so both are named.
  // The income base is 900 + 200 = 1100, above the maximum of 1000.
  const auto row = memRow(person(2005, {{QStringLiteral("Q__SC__R"), 19.0},
                                        {QStringLiteral("Socialni"), 900.0},
                                        {QStringLiteral("Brutno__vqzny"), 200.0}}));
  DeclrErrorList errors;
  CheckDeclr1Row(*row, errors, db(), true);
  QStringList items;
  for (const DeclrErrorItem& e : errors) {
    // Field, label and message are joined so that one lookup compares all three. The finding about
    // the maximum income has neither field nor label and therefore starts with two bars.
    items << e.fieldName + QLatin1Char('|') + e.label + QLatin1Char('|') + e.message;
  }
  EXPECT_TRUE(items.contains(QStringLiteral("Q__SC__R|% СЦ Р|Стойността на полето трябва да е 18.00 или 20.00")))
      << items.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(items.contains(QStringLiteral("||Основата за Социално осигурен надвишава максималния осигурителен доход")));

  // Without the setting no control row is read; without a fitting row one item.
  errors.clear();
  CheckDeclr1Row(*row, errors, db(), false);
  for (const DeclrErrorItem& e : errors) {
    EXPECT_FALSE(e.message.startsWith(QStringLiteral("Стойността на полето"))) << e.message.toStdString();
  }
  // No control row exists for 2006, so there is no maximum to exceed and the missing row is
  // reported once.
  const auto other = memRow(person(2006, {{QStringLiteral("Brutno__vqzny"), 200.0}}));
  errors.clear();
  CheckDeclr1Row(*other, errors, db(), true);
  int notFound = 0;
  for (const DeclrErrorItem& e : errors) {
    notFound += e.message == QStringLiteral("Не е намерен подходящ ред за сравнение!");
    EXPECT_FALSE(e.message.contains(QStringLiteral("максималния"))) << e.message.toStdString();
  }
  EXPECT_EQ(notFound, 1);
}

TEST_F(Declr1ControlRows, MinimumInsurableIncome)
{
  exec(QStringLiteral("insert into \"PeriodMOD\" (\"PeriodMOD\", \"FromDate\") values (3, '2010-01-01')"));
  exec(QStringLiteral("insert into \"MinOsigDoh\" (\"Nom\", \"PeriodMOD\", \"P4\", \"P6\") values (12, 3, 400, 240)"));
  const QDate date(2012, 3, 1);
  struct Case {
    const char* ecAct;
    char16_t group;
    int d4, d5, worked, working;
    double expected;
  };
  // Group 4 reads P4 and group 6 reads P6, scaled by d5 / d4 and by worked / working days: 400 * 6
  // / 8 * 15 / 20 = 225 and 240 * 4 / 8 * 11 / 22 = 60. The other cases give 0: a group without an
  // amount, a zero divisor, an activity without a row, or a text that is not a plain number, even
  // one that begins with 12.
  const Case cases[] = {
      {"12", u'4', 8, 6, 15, 20, 225.00}, {"12", u'6', 8, 4, 11, 22, 60.00}, {"12", u'4', 8, 8, 20, 20, 400.00},
      {"12", u'0', 8, 8, 20, 20, 0},      {"12", u'-', 8, 8, 20, 20, 0},     {"12", u'4', 0, 8, 20, 20, 0},
      {"12", u'4', 8, 8, 20, 0, 0},       {"", u'4', 8, 8, 20, 20, 0},       {"13", u'4', 8, 8, 20, 20, 0},
      {"12 or 1=1", u'4', 8, 8, 20, 20, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(GetMinInsurableIncome(db(), QString::fromLatin1(c.ecAct), QChar(c.group), c.d4, c.d5, c.worked,
                                           c.working, date),
                     c.expected)
        << c.ecAct << " " << char(c.group);
  }
  EXPECT_DOUBLE_EQ(GetMinInsurableIncome(db(), QStringLiteral("12"), QChar(u'4'), 8, 8, 20, 20, QDate(2009, 1, 1)), 0)
      << "no period holds the date";
  EXPECT_TRUE(MinOsigDohHasActivity(db(), 12, date));
  EXPECT_FALSE(MinOsigDohHasActivity(db(), 13, date));
  EXPECT_FALSE(MinOsigDohHasActivity(db(), 12, QDate(2009, 1, 1)));
}
