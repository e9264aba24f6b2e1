/*
 * Checks the rules of CheckDeclr1Row by changing a few fields of a row that passes and comparing
 * the findings. check() lays the changes over clean(), builds a row from the result and runs the
 * rules with the test database; the items are then turned into strings that can be compared. One
 * group of cases pins down the full list of findings, another only looks for one item among
 * several. The later tests cover amounts too wide for their field, the minimum income kept in
 * database tables, codes that are no numbers, and the helpers CheckDayOfMonth and CheckPlaceChars.
 */
#include "Declr1Checks.h"
#include "Declr1ControlRows.h"
#include "Declr1Line.h"

#include "Declr1Fixture.h"

namespace Declr1ChecksTest {

// A row of February 2012 that passes every rule: social insurance only
// (VOsiguren 01, no health code), 22 days worked.
QVariantMap clean()
{
  // The values depend on each other, so a change to one can bring findings from several rules. The
  // 22 in the middle of DStazh "02288" equals OD = 22, Prodqlzhavane "0" goes with the missing Z1,
  // and the health fields are left out because VZOsiguren is. A case that changes one side of such
  // a pair has to change the other too, unless the mismatch is what it tests.
  return {{QStringLiteral("DravoBasic"), 7},
          {QStringLiteral("My"), QStringLiteral("02")},
          {QStringLiteral("Gody"), 2012},
          {QStringLiteral("EGN"), QStringLiteral("7501010010")},
          {QStringLiteral("F__EGNxLNCH"), QStringLiteral("0")},
          {QStringLiteral("Familija__po__pasport"), QStringLiteral("Иванова")},
          {QStringLiteral("IP"), QStringLiteral("ИИ")},
          {QStringLiteral("VOsiguren"), QStringLiteral("01")},
          {QStringLiteral("Prodqlzhavane"), QStringLiteral("0")},
          {QStringLiteral("DStazh"), QStringLiteral("02288")},
          {QStringLiteral("OD"), 22},
          {QStringLiteral("Brutno__vqzny"), 1000.0},
          {QStringLiteral("Q__DOO__R"), 17.8},
          {QStringLiteral("Q__DOO__RS"), 12.9},
          {QStringLiteral("Korekcija"), QStringLiteral("0")}};
}

// A finding cut down to its field and text, for cases where the location and label are not in
// question.
struct Item {
  QString field;
  QString message;
};

} // namespace Declr1ChecksTest

// Gives the tests below a row built fresh for each check, so nothing carries over from one case to
// the next except what a test writes to the database.
class Declr1Checks : public Declr1Company {
protected:
  // Returns the findings for clean() with the changes applied. A null QVariant in changes empties
  // a field, which is how the cases for missing values are made.
  static DeclrErrorList check(const QVariantMap& changes, bool controlRows = false)
  {
    QVariantMap values = Declr1ChecksTest::clean();
    // insert() with a map replaces the values of keys that are already there, so the changes win.
    values.insert(changes);
    const auto row = memRow(values);
    DeclrErrorList errors;
    // The database serves rules that look things up, such as the minimum income.
    CheckDeclr1Row(*row, errors, db(), controlRows);
    return errors;
  }
  // Writes each item as location|field|label|message. Empty parts keep their bars, so an item
  // bound to no field reads "Ред No1|||" and then its message.
  static QStringList shown(const DeclrErrorList& errors)
  {
    QStringList items;
    for (const DeclrErrorItem& e : errors) {
      items << e.location + QLatin1Char('|') + e.fieldName + QLatin1Char('|') + e.label + QLatin1Char('|') + e.message;
    }
    return items;
  }
};

// The base of the other tests: as the unchanged row gives nothing, a finding elsewhere comes from
// the changes made there. Comparing strings rather than a count lets a failure print the findings.
TEST_F(Declr1Checks, CleanRowHasNoFinding) { EXPECT_EQ(shown(check({})), QStringList()); }

// Each case states the full result, so a rule that starts to fire on one of these rows fails here
// even when the expected item is still present. The last two cases empty VOsiguren together with
// the social fields; the very last leaves Prodqlzhavane at "0", and that is what its item is
// about.
TEST_F(Declr1Checks, RowsAndTheirOnlyItems)
{
  using Declr1ChecksTest::Item;
  struct Case {
    const char* name;
    QVariantMap changes;
    QList<Item> items; // exactly these, in this order
  };
  const QString orderMessage = QStringLiteral("За полетата З1,П1,З2,П2,З3,П3,З4,П4,З5,П5 не се разрешава празно поле да "
                                              "предхожда такова, в което е въведена стойност.");
  // Several cases mark an edge. February 2012 has 29 days, so the 30th is refused; a contribution
  // of 100.0 is exactly 10% of 1000.0 and passes, while 100.01 does not. A health rate of 0.0
  // counts as filled, so it is refused without a health code. DStazh "01500" states 15 days
  // against 10 + 4 = 14. EGN 7501010011 is refused under flag 0 but accepted under flag 2. The
  // surname with two faults gives two items, the dash rule first.
  const Case cases[] = {
      {"month that is no number", {{QStringLiteral("My"), QStringLiteral("1a")}},
       {{QStringLiteral("My"), QStringLiteral("Месецът трябва да бъде между  1  и  12.")}}},
      {"year after 2014", {{QStringLiteral("Gody"), 2016}},
       {{QStringLiteral("Gody"), QStringLiteral("Годината трябва да е по-малка от 2015.")}}},
      {"initials in small letters", {{QStringLiteral("IP"), QStringLiteral("аб")}},
       {{QStringLiteral("IP"), QStringLiteral("Полето  ИП  трябва  да  съдържа  две  главни кирилски букви.")}}},
      {"thirtieth of February 2012",
       {{QStringLiteral("Prodqlzhavane"), QStringLiteral("1")}, {QStringLiteral("Z1"), QStringLiteral("30")}},
       {{QStringLiteral("Z1"), QStringLiteral("За полето З1 въведеният месец има 29 дена.")}}},
      {"start without continuation code 1", {{QStringLiteral("Z1"), QStringLiteral("5")}},
       {{QStringLiteral("Z1"), QStringLiteral("Когато в полето З1 има въведена дата, стойността в полето "
                                              "\"Продължаване\" трябва да бъде равна на 1 и обратно.")}}},
      {"service days that differ from the day counts",
       {{QStringLiteral("DStazh"), QStringLiteral("01500")}, {QStringLiteral("OD"), 10}, {QStringLiteral("DayProfB"), 4}},
       {{QString(), QStringLiteral("Несъответствие на дните в полето ДСтаж.")}}},
      {"empty flag", {{QStringLiteral("F__EGNxLNCH"), QVariant()}},
       {{QStringLiteral("F__EGNxLNCHL"), QStringLiteral("Полето \"Флаг ЕГН/ЛНЧ\" не може да бъде празно.")}}},
      {"invalid EGN", {{QStringLiteral("EGN"), QStringLiteral("7501010011")}},
       {{QStringLiteral("EGN"), QStringLiteral("Некоректно ЕГН.")}}},
      {"a foreigner's number is not an EGN",
       {{QStringLiteral("EGN"), QStringLiteral("7501010011")}, {QStringLiteral("F__EGNxLNCH"), QStringLiteral("2")}},
       {}},
      {"two dashes and a Latin letter", {{QStringLiteral("Familija__po__pasport"), QStringLiteral("Ив--аnov")}},
       {{QStringLiteral("Familija__po__pasport"),
         QStringLiteral("Фамилията не може да започва, нито да завършва  с тире. Освен това не може да има две тирета "
                        "едно след друго.")},
        {QStringLiteral("Familija__po__pasport"),
         QStringLiteral("Фамилията не може да съдържа знак, различен от кирилска буква и тире.")}}},
      {"voluntary contribution of exactly ten percent",
       {{QStringLiteral("DobPensOsig"), 100.0}, {QStringLiteral("ObDohZODFL"), 1000.0}}, {}},
      {"voluntary contribution above ten percent",
       {{QStringLiteral("DobVnZOZ"), 100.01}, {QStringLiteral("ObDohZODFL"), 1000.0}},
       {{QStringLiteral("DobVnZOZ"), QStringLiteral("\"Доброволни вноски за ЗО и застраховки\" не може да надвишава 10% "
                                                    "от \"Облагаем доход по ЗОДФЛ\"")}}},
      {"health rate without a health code", {{QStringLiteral("ZOV__R"), 0.0}},
       {{QStringLiteral("ZOV__R"),
         QStringLiteral("Когато ВЗОсигурен е празно, всички полета за здравно осигуряване трябва да бъдат празни.")}}},
      {"no insurance at all",
       {{QStringLiteral("VOsiguren"), QVariant()}, {QStringLiteral("Prodqlzhavane"), QVariant()},
        {QStringLiteral("DStazh"), QVariant()}, {QStringLiteral("OD"), QVariant()},
        {QStringLiteral("Brutno__vqzny"), QVariant()}, {QStringLiteral("Q__DOO__R"), QVariant()},
        {QStringLiteral("Q__DOO__RS"), QVariant()}},
       {{QStringLiteral("VOsiguren"), QStringLiteral("Не може да липсва информация и за социално, и за здравно "
                                                     "осигуряване.")}}},
      {"continuation code without social code",
       {{QStringLiteral("VOsiguren"), QVariant()}, {QStringLiteral("DStazh"), QVariant()},
        {QStringLiteral("OD"), QVariant()}, {QStringLiteral("Brutno__vqzny"), QVariant()},
        {QStringLiteral("Q__DOO__R"), QVariant()}, {QStringLiteral("Q__DOO__RS"), QVariant()},
        {QStringLiteral("VZOsiguren"), QStringLiteral("30")}, {QStringLiteral("ZProdqlzhavane"), QStringLiteral("0")},
        {QStringLiteral("EcActNo"), 1}, {QStringLiteral("Korekcija"), QStringLiteral("0")}},
       {{QStringLiteral("VOsiguren"), QStringLiteral("Когато ВОсигурен е празно, всички полета за социално "
                                                     "осигуряване трябва да бъдат празни.")}}},
  };
  for (const Case& c : cases) {
    // Both sides are reduced to field|message strings, which keeps the order and lets a failure
    // show readable text.
    QStringList expected;
    for (const Item& i : c.items) {
      expected << i.field + QLatin1Char('|') + i.message;
    }
    QStringList got;
    // The list that check() returns is a temporary; the loop keeps it alive until it ends.
    for (const DeclrErrorItem& e : check(c.changes)) {
      got << e.fieldName + QLatin1Char('|') + e.message;
    }
    // EXPECT lets the remaining cases run, and the name tells which one failed.
    EXPECT_EQ(got, expected) << c.name;
  }
}

// These rows can break several rules at once, so only the presence of one item is tested and the
// rest are left open. The item is compared to the letter, location and label included: the one for
// P4 starts with "Ред 1", the others with "Ред No1".
TEST_F(Declr1Checks, RowsThatGiveAnItemAmongOthers)
{
  struct Case {
    const char* name;
    QVariantMap changes;
    QString item; // location|field|label|message
  };
  // What sets off some of the items: P3 = 25 is filled while Z3 is empty; the second period starts
  // on day 5 though the first ends on day 10; day 30 in P4 is beyond the 29 days of February 2012;
  // and with CHlysemy(broj) = 2 a number for the third family member is one too many. Cases on
  // older rules move the year back from 2012 to 2010, 2002 or 2001.
  const Case cases[] = {
      {"end day after an empty start",
       {{QStringLiteral("P1"), QStringLiteral("10")}, {QStringLiteral("Z2"), QStringLiteral("12")},
        {QStringLiteral("P2"), QStringLiteral("20")}, {QStringLiteral("P3"), QStringLiteral("25")}},
       QStringLiteral("Ред No1|P3|П3|За полетата З1,П1,З2,П2,З3,П3,З4,П4,З5,П5 не се разрешава празно поле да "
                      "предхожда такова, в което е въведена стойност.")},
      {"second period starts before the first ends",
       {{QStringLiteral("Prodqlzhavane"), QStringLiteral("1")}, {QStringLiteral("Z1"), QStringLiteral("1")},
        {QStringLiteral("P1"), QStringLiteral("10")}, {QStringLiteral("Z2"), QStringLiteral("5")},
        {QStringLiteral("P2"), QStringLiteral("20")}},
       QStringLiteral("Ред No1|Z2|З2|Некоректни дати в периодите на започване е прекратяване на осигуряването.")},
      {"fourth end day in a short month",
       {{QStringLiteral("Prodqlzhavane"), QStringLiteral("1")}, {QStringLiteral("Z1"), QStringLiteral("1")},
        {QStringLiteral("P1"), QStringLiteral("2")}, {QStringLiteral("Z2"), QStringLiteral("3")},
        {QStringLiteral("P2"), QStringLiteral("4")}, {QStringLiteral("Z3"), QStringLiteral("5")},
        {QStringLiteral("P3"), QStringLiteral("6")}, {QStringLiteral("Z4"), QStringLiteral("7")},
        {QStringLiteral("P4"), QStringLiteral("30")}},
       QStringLiteral("Ред 1|P4|П4|За полето П4 въведеният месец има 29 дена.")},
      {"a region with an underscore in 2010",
       {{QStringLiteral("Gody"), 2010}, {QStringLiteral("PKod"), 5000},
        {QStringLiteral("Oblast"), QStringLiteral("Об_ласт 2")},
        {QStringLiteral("Naseleno__mjasto"), QStringLiteral("Град")},
        {QStringLiteral("Adres__po__mestozhiveene"), QStringLiteral("ул. \"Роза\" №5")}},
       QStringLiteral("Ред No1|Oblast|Област|Невалиден символ \"_\".")},
      {"service code of a retired person in 2002",
       {{QStringLiteral("Gody"), 2002}, {QStringLiteral("VOsiguren"), QStringLiteral("11")},
        {QStringLiteral("DStazh"), QStringLiteral("10000")}},
       QStringLiteral("Ред No1|DStazh|ДСтаж|Когато в полето ВОсигурен е попълнен код 11, полето ДСтаж не трябва да "
                      "има стойност 10000.")},
      {"DOO rates of social code 3 in 2001",
       {{QStringLiteral("Gody"), 2001}, {QStringLiteral("VOsiguren"), QStringLiteral("03")},
        {QStringLiteral("Q__DOO__R"), 26.3}, {QStringLiteral("Q__DOO__RS"), 6.4}},
       QStringLiteral("Ред No1|||Когато ВОсигурен е 2, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 29.3 и "
                      "6.4 или 23.2 и 5.8 .")},
      {"health rate of code 32 before 2002",
       {{QStringLiteral("Gody"), 2001}, {QStringLiteral("VZOsiguren"), QStringLiteral("32")},
        {QStringLiteral("Osnova__ZOV"), 100.0}, {QStringLiteral("ZOV__RS"), 6.0}},
       QStringLiteral("Ред No1|ZOV__R|ЗОВ  Р|При ВЗОсигурен = 32, 33, 34 или 38 трябва ЗОВ Р = 6.0 .")},
      {"insured person's health rate of code 31 before 2002",
       {{QStringLiteral("Gody"), 2001}, {QStringLiteral("VZOsiguren"), QStringLiteral("31")},
        {QStringLiteral("Osnova__ZOV"), 100.0}, {QStringLiteral("ZOV__RS"), 6.0}},
       QStringLiteral("Ред No1|ZOV__RS|ЗОВ  РC|При ВЗОсигурен = 31, 35, 36, 37, 39 или 40 трябва ЗОВ РC = 0.0 .")},
      {"family member beyond the count",
       {{QStringLiteral("Gody"), 2001}, {QStringLiteral("VZOsiguren"), QStringLiteral("30")},
        {QStringLiteral("CHlysemy(broj)"), QStringLiteral("2")}, {QStringLiteral("F__EGNxLNCH__1"), QStringLiteral("2")},
        {QStringLiteral("F__EGNxLNCH__2"), QStringLiteral("2")}, {QStringLiteral("F__EGNxLNCH__3"), QStringLiteral("2")},
        {QStringLiteral("EGNxLNCH__3"), QStringLiteral("123")}},
       QStringLiteral("Ред No1|CHlysemy(broj)|Чл.сем.(брой)|Тъй  като  Чл.сем.(брой)  =  2,  то  полето ЕГН/ЛНЧ  3  "
                      "трябва  да  бъде  празно.")},
      {"empty correction code with health insurance",
       {{QStringLiteral("VZOsiguren"), QStringLiteral("30")}, {QStringLiteral("Korekcija"), QVariant()}},
       QStringLiteral("Ред No1|KorekcijaL|Корекция|Полето Корекция не може да бъде празно.")},
  };
  for (const Case& c : cases) {
    // The text after << is evaluated only on failure, so the second run of check() costs nothing
    // on a pass. It prints the findings that did come.
    EXPECT_TRUE(shown(check(c.changes)).contains(c.item)) << c.name << "\n"
                                                          << shown(check(c.changes)).join(QLatin1Char('\n')).toStdString();
  }
}

// Both amounts have eight digits before the point where seven fit. Brutno__vqzny is shown with two
// decimals and Q__DOO__R with three, so the message follows the width of the field it speaks of.
TEST_F(Declr1Checks, AnAmountWiderThanItsFieldIsListedWithItsWidth)
{
  QStringList got;
  for (const DeclrErrorItem& e : check({{QStringLiteral("Brutno__vqzny"), 12345678.0}, {QStringLiteral("Q__DOO__R"), -99999999.5}})) {
    // Such values may break other rules as well; only the items about the width are kept.
    if (e.message.startsWith(QStringLiteral("Сумата"))) {
      got << e.fieldName + QLatin1Char('|') + e.message;
    }
  }
  EXPECT_EQ(got, (QStringList{
                     QStringLiteral("Brutno__vqzny|Сумата 12345678.00 не се побира в полето (до 7 цифри преди точката, 2 след нея)"),
                     QStringLiteral("Q__DOO__R|Сумата -99999999.500 не се побира в полето (до 7 цифри преди точката, 3 след нея)")}));
  // The line refuses the same row.
  const auto row = memRow([] {
    // Only the gross amount is widened here, so it is the one value changed from clean().
    QVariantMap v = Declr1ChecksTest::clean();
    v.insert(QStringLiteral("Brutno__vqzny"), 12345678.0);
    return v;
  }());
  // The check lists the fault and returns, whereas building the line throws.
  EXPECT_THROW(MakeDeclr1Line(*row), AgencyValueRefused);
}

// The steps build on each other, so their order must stay: the database starts without a fitting
// period, then gets a period, then a row with the income, and the findings change each time.
TEST_F(Declr1Checks, AMinimumIncomeThatCannotBeFoundIsListed)
{
  // Health insured with a profession group and an activity: the check needs
  // the minimum insurable income of February 2012.
  const auto ecActItems = [](const QString& vo, double base) {
    // Runs the check for one social code and one health base, and keeps the items on EcActNo and
    // those that mention МОД; other findings of this row are not in question.
    QStringList items;
    for (const DeclrErrorItem& e : check({{QStringLiteral("VOsiguren"), vo},
                                          {QStringLiteral("VZOsiguren"), QStringLiteral("30")},
                                          {QStringLiteral("ZProdqlzhavane"), QStringLiteral("0")},
                                          {QStringLiteral("EcActNo"), 12},
                                          {QStringLiteral("ProfNo"), 4},
                                          {QStringLiteral("AllDay"), 22},
                                          {QStringLiteral("Osnova__ZOV"), base}})) {
      if (e.fieldName == QLatin1String("EcActNo") || e.message.contains(QStringLiteral("МОД"))) {
        items << e.fieldName + QLatin1Char('|') + e.message;
      }
    }
    return items;
  };
  const QString notFound = QStringLiteral("EcActNo|Не е открит номера в таблицата с МОД");
  const QString noPeriod =
      QStringLiteral("EcActNo|Няма период в таблицата с МОД за 02.2012: минималният осигурителен доход не е проверен");
  // With no period for February 2012 the income cannot be looked up, and code 05 gives just that
  // item. Code 01 also reports the number missing from the table, so that finding does not wait
  // for a period.
  EXPECT_EQ(ecActItems(QStringLiteral("01"), 100.0), (QStringList{notFound, noPeriod}));
  EXPECT_EQ(ecActItems(QStringLiteral("05"), 100.0), QStringList{noPeriod});
  // A period that starts on 2010-01-01 covers February 2012, so the missing period is no longer
  // reported. There is still no income row for number 12, and now code 05 reports that too.
  exec(QStringLiteral("insert into \"PeriodMOD\" (\"PeriodMOD\", \"FromDate\") values (3, '2010-01-01')"));
  EXPECT_EQ(ecActItems(QStringLiteral("05"), 100.0), QStringList{notFound});
  // Code 01 has two grounds for this item, the one it had before the period existed and the one
  // code 05 has now, yet the item must appear once.
  EXPECT_EQ(ecActItems(QStringLiteral("01"), 100.0), QStringList{notFound}) << "listed once";
  // Nom 12 and period 3 match EcActNo and the period added above; the income of 400 stands in P4,
  // with ProfNo being 4.
  exec(QStringLiteral("insert into \"MinOsigDoh\" (\"Nom\", \"PeriodMOD\", \"P4\") values (12, 3, 400)"));
  // The base of 100.0 is below 400, so the finding moves from EcActNo to Osnova__ZOV and names the
  // limit.
  EXPECT_EQ(ecActItems(QStringLiteral("05"), 100.0),
            QStringList{QStringLiteral("Osnova__ZOV|Не може да е по-малко от МОД - 400.00")});
  // The limit itself passes: 400.0 is not less than 400.00.
  EXPECT_EQ(ecActItems(QStringLiteral("05"), 400.0), QStringList());
}

TEST_F(Declr1Checks, RuleOfAGroupReadsNoNumberAsZeroWithoutStopping)
{
  // A social code and service digits that are no numbers: the rules that read
  // them go on (no exception leaves the check) and judge them as 0.
  const DeclrErrorList errors = check({{QStringLiteral("Gody"), 2005},
                                       {QStringLiteral("VOsiguren"), QStringLiteral("x1")},
                                       {QStringLiteral("VZOsiguren"), QStringLiteral("3a")},
                                       {QStringLiteral("S1"), 2},
                                       {QStringLiteral("ProfNo"), 0},
                                       {QStringLiteral("DStazh"), QStringLiteral("02a88")}});
  // Other findings are allowed here. Two of the expected items name fields with unreadable codes,
  // and the third, from the rule that sets S1 against NO__Osnova, shows that the check went on
  // past them.
  const QStringList items = shown(errors);
  EXPECT_TRUE(items.contains(QStringLiteral("Ред No1|VZOsiguren|ВЗОсигурен|Полето ВЗОсигурен съдържа знак, различен "
                                            "от цифра.")));
  EXPECT_TRUE(items.contains(QStringLiteral("Ред No1|DStazh|ДСтаж|Полето \"ДСтаж\" съдържа невалидна стойност")));
  EXPECT_TRUE(items.contains(QStringLiteral("Ред No1|NO__Osnova|НО  Основа|Несъответствие между С1 и  НО Основа.")));
}

// Tests the two helpers on their own, without a row or a database.
TEST_F(Declr1Checks, DayOfMonthAndPlaceCharacters)
{
  struct Day {
    int year, month;
    const char* day;
    const char* message; // empty: passes
  };
  // April has 30 days, and February has 29 in 2004 but 28 in 2003. Month 0 sets no limit, so day
  // 31 passes, and a day with a blank in front, " 31", passes in April as well.
  for (const Day& d : {Day{2012, 4, "31", "въведеният месец има 30 дена."}, Day{2004, 2, "29", ""},
                       Day{2003, 2, "29", "въведеният месец има 28 дена."},
                       Day{2004, 2, "30", "въведеният месец има 29 дена."}, Day{2004, 0, "31", ""},
                       Day{2012, 4, " 31", ""}}) {
    // Starts with a mark, to show that a passing day leaves the message untouched and a refused
    // one replaces it.
    QString message = QStringLiteral("before");
    const bool ok = CheckDayOfMonth(d.year, d.month, QString::fromUtf8(d.day), message);
    // *d.message is the first character, so an empty text, the sign for a pass, makes the expected
    // result true.
    EXPECT_EQ(ok, !*d.message) << d.day;
    EXPECT_EQ(message, *d.message ? QString::fromUtf8(d.message) : QStringLiteral("before")) << d.day;
  }
  QString bad;
  // Quotes, dots, digits and blanks are allowed; the comma is the one character handed back in
  // bad.
  EXPECT_TRUE(CheckPlaceChars(QStringLiteral("ж.к. \"Младост\" 1, бл.5"), bad) == false);
  EXPECT_EQ(bad, QStringLiteral(","));
  // bad collects the refused characters in the order they come, repeats included: both underscores
  // are there, along with the small Latin letters and the tab. The І, № and V at the end are
  // accepted.
  EXPECT_FALSE(CheckPlaceChars(QStringLiteral("a_b_\tІ№V"), bad));
  EXPECT_EQ(bad, QStringLiteral("a_b_\t"));
  // An accepted text with a capital V, an apostrophe, a dash and digits; only the result counts
  // here, bad is not looked at again.
  EXPECT_TRUE(CheckPlaceChars(QStringLiteral("VІ№'-.09 Яа"), bad));
}
