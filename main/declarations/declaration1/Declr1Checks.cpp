/*
 * Checks one Declaration 1 row and appends an item to the error list for each finding, without
 * changing the row. CheckDeclr1Row wraps the data set in a Row, which reads fields by name and
 * turns missing or null ones into empty or zero values, and a Checker then runs the numbered
 * groups over it. The Checker's constructor derives the codes and the "empty" flags the groups
 * share, and some groups pass results on through members, so their order in run() matters. The
 * year selects many of the rules, with the main changes at 2002, 2003 and 2005. Last come the
 * amounts too wide for the file.
 */
#include "Declr1Checks.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "DataSet.h"
#include "Declr1ControlRows.h"
#include "Declr1Line.h"
#include "Declr1Record.h"
#include "IdentValidators.h"
#include "ReferenceData.h"

#include <QDate>

#include <cmath>

namespace Internal::Declr1ChecksImpl {

// Covers the capital and small letters U+0410 to U+044F. Letters outside this block, such as
// U+0406, are not included, so the callers that accept them test them separately.
bool isCyrillic(char16_t u) { return u >= 0x0410 && u <= 0x044F; }

// A whole number written in a text (blanks around it allowed); Ok false when none.
int whole(const QString& text, bool* ok)
{
  return text.trimmed().toInt(ok);
}

// Text that is no number gives 0, just like a written 0. Where the two must be told apart, the
// checks call whole() and test its ok flag instead.
int wholeOrZero(const QString& text)
{
  bool ok = false;
  const int n = whole(text, &ok);
  return ok ? n : 0;
}

bool inList(int value, std::initializer_list<int> list)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The row being checked: its values read by name, its items appended.
class Row {
public:
  // Keeps references to the data set and the list, so both must outlive this object. The key and
  // the record number are taken once, here; the data set must already stand on the row to check
  // and stay there, because the values themselves are read later, on demand.
  Row(const DataSet& ds, DeclrErrorList& errors) : ds_(ds), errors_(errors)
  {
    const Field* key = ds.findField(QStringLiteral("DravoBasic"));
    id_ = key && !key->isNull() ? key->asInteger() : 0;
    recNo_ = ds.recNo();
  }

  // A field the data set does not have reads like a null one. A query without some column
  // therefore raises no error here; the checks see that column as empty.
  QString text(const char* name) const
  {
    const Field* f = ds_.findField(QLatin1String(name));
    return !f || f->isNull() ? QString() : f->asString();
  }
  // The Latin-1 copy of the name lives until the end of the full expression, which is long enough
  // for the call. Field names must stay within Latin-1 to survive the conversion.
  QString text(const QString& name) const { return text(name.toLatin1().constData()); }
  double num(const char* name) const
  {
    const Field* f = ds_.findField(QLatin1String(name));
    return !f || f->isNull() ? 0.0 : f->asFloat();
  }
  int integer(const char* name) const
  {
    const Field* f = ds_.findField(QLatin1String(name));
    return !f || f->isNull() ? 0 : f->asInteger();
  }
  bool isNull(const char* name) const
  {
    const Field* f = ds_.findField(QLatin1String(name));
    return !f || f->isNull();
  }
  // Whether the field counts as filled in the lists of the social and health
  // fields: a text whose trimmed value is not empty, a number that is set.
  bool filled(const QString& name) const
  {
    const Field* f = ds_.findField(name);
    if (!f || f->isNull()) {
      return false;
    }
    return !f->asString().trimmed().isEmpty();
  }
  // False for a missing field as well, so such a name would be handled as text by the caller.
  bool isNumber(const QString& name) const
  {
    const Field* f = ds_.findField(name);
    return f && !isStringType(f->dataType());
  }
  const DataSet& dataSet() const { return ds_; }

  QString location() const { return QStringLiteral("Ред No") + QString::number(recNo_); }
  QString shortLocation() const { return QStringLiteral("Ред ") + QString::number(recNo_); }

  void add(const QString& field, const QString& label, const QString& message)
  {
    errors_.append(DeclrErrorItem{id_, 0, field, location(), label, message});
  }
  // Takes the location from the caller, for findings that use the short form, add a field name to
  // it or belong to no single place. The row's key is stored in either case.
  void addAt(const QString& location, const QString& field, const QString& label, const QString& message)
  {
    errors_.append(DeclrErrorItem{id_, 0, field, location, label, message});
  }

private:
  const DataSet& ds_;
  DeclrErrorList& errors_;
  int id_ = 0;
  int recNo_ = 0;
};

QString S(const char* text) { return QString::fromUtf8(text); }

class Checker {
public:
  // The members build on one another: vo is read before social and VO, which are derived from it.
  // A month outside 1 to 12, or one that is no number, becomes 0, which person() reports and
  // CheckDayOfMonth matches with no month. A code "07" gives VO 7, and a code that is no number
  // gives 0.
  Checker(Row& row, const QSqlDatabase& db, bool useControlTables)
      : r(row), db_(db), useControlTables_(useControlTables)
  {
    y = r.integer("Gody");
    bool ok = false;
    const int month = whole(r.text("My"), &ok);
    m = ok && month >= 1 && month <= 12 ? month : 0;
    vo = r.text("VOsiguren");
    social = !vo.trimmed().isEmpty();
    VO = wholeOrZero(vo);
    // The field that decides whether there is sickness income changes with the year:
    // Osnova__bolnichni up to 2004, DohParOb from 2005. A row of 2006 with just Osnova__bolnichni
    // filled therefore counts as sickEmpty.
    sickEmpty = y < 2005 ? r.num("Osnova__bolnichni") == 0 : r.num("DohParOb") == 0;
    socialEmpty = r.num("Socialni") == 0;
    grossEmpty = r.num("Brutno__vqzny") == 0;
  }

  // The order carries data: serviceCode() sets daysOfCode, which gross() reads, and health() sets
  // VZ and decides whether the groups after it run at all. socialCode() runs for every row,
  // because without a social code it must make sure that the social fields are empty too.
  void run()
  {
    person();
    if (y <= 2010) {
      address();
    }
    bases();
    socialCode();
    if (social) {
      days();
      periods();
      serviceCode();
      sickness();
      socialFund();
      daysAgainstBases();
      gross();
    }
    if (y >= 2005) {
      from2005();
    }
    // The expected rates concern the gross pay, so a row whose gross is zero is not compared;
    // gross() has already reported rates that stand there without an amount.
    if (social && !grossEmpty) {
      expectedRates();
    }
    if (health()) {
      if (y < 2003) {
        familyMembers();
      } else {
        minimumIncome();
      }
      if (r.text("Korekcija").isEmpty()) {
        r.add(S("KorekcijaL"), S("Корекция"), S("Полето Корекция не може да бъде празно."));
      }
    }
    voluntary();
  }

private:
  // Group 1.
  void person()
  {
    if (m == 0) {
      r.add(S("My"), S("Месец"), S("Месецът трябва да бъде между  1  и  12."));
    }
    if (y < 1000 || y > 9999) {
      r.add(S("Gody"), S("Година"), S("Годината трябва да бъде четирицифрено цяло число."));
    }
    if (y > 2014) {
      r.add(S("Gody"), S("Година"), S("Годината трябва да е по-малка от 2015."));
    }
    // whole() returns 0 for text that is no number too, so the test below also asks for ok. Just a
    // flag that really reads 0 sends the number to CheckEGN; another value leaves it unchecked.
    const QString flag = r.text("F__EGNxLNCH").trimmed();
    if (flag.isEmpty()) {
      r.add(S("F__EGNxLNCHL"), S("Флаг ЕГН/ЛНЧ"), S("Полето \"Флаг ЕГН/ЛНЧ\" не може да бъде празно."));
    } else if (bool ok = false; whole(flag, &ok) == 0 && ok && !CheckEGN(r.text("EGN"))) {
      r.add(S("EGN"), S("ЕГН"), S("Некоректно ЕГН."));
    }
    const QString name = r.text("Familija__po__pasport").trimmed();
    const QString nameLabel = S("Фамилия  по  паспорт");
    if (name.isEmpty()) {
      r.addAt(r.shortLocation(), S("Familija__po__pasport"), nameLabel,
              S("Полето за фамилно име не може да бъде празно."));
    }
    if (name.startsWith(QLatin1Char('-')) || name.endsWith(QLatin1Char('-')) || name.contains(QLatin1String("--"))) {
      r.add(S("Familija__po__pasport"), nameLabel,
            S("Фамилията не може да започва, нито да завършва  с тире. Освен това не може да има две тирета едно "
              "след друго."));
    }
    // Stops at the first unsuitable character, so a name gives one such item however many it
    // contains. Apart from Cyrillic letters and the dash, the Latin V and U+0406 are accepted. A
    // blank inside the name is a finding, since just the ends were trimmed.
    for (const QChar c : name) {
      const char16_t u = c.unicode();
      if (!(u == '-' || u == 'V' || u == 0x0406 || isCyrillic(u))) {
        r.add(S("Familija__po__pasport"), nameLabel,
              S("Фамилията не може да съдържа знак, различен от кирилска буква и тире."));
        break;
      }
    }
    // The text is not trimmed, so blanks count as characters. The length is tested first because
    // all_of is true for an empty range and would let an empty field pass. The range U+0410 to
    // U+042F holds the capitals alone.
    const QString ip = r.text("IP");
    const bool ipOk = ip.size() == 2 && std::all_of(ip.begin(), ip.end(), [](QChar c) {
                        return c.unicode() >= 0x0410 && c.unicode() <= 0x042F;
                      });
    if (!ipOk) {
      r.add(S("IP"), S("ИП"), S("Полето  ИП  трябва  да  съдържа  две  главни кирилски букви."));
    }
  }

  // Adds one item for each unsuitable character in the order of the text, so a character that
  // occurs twice is listed twice.
  void badChars(const char* field, const char* label, const QString& text)
  {
    QString bad;
    CheckPlaceChars(text, bad);
    for (const QChar c : bad) {
      r.add(S(field), S(label), S("Невалиден символ \"") + c + S("\"."));
    }
  }

  // Group 2.
  void address()
  {
    if (r.isNull("PKod") || r.integer("PKod") < 1000 || r.integer("PKod") > 9999) {
      r.add(S("PKod"), S("ПКод"),
            S("Пощенският код задължително се попълва и трябва да се състои най-много от 4 цифри."));
    }
    const QString region = r.text("Oblast");
    if (region.trimmed().isEmpty()) {
      r.add(S("Oblast"), S("Област"), S("Областта задължително се попълва."));
    }
    // Blanks are taken out before the character test, so the items for the region name just the
    // other characters.
    badChars("Oblast", "Област", QString(region).remove(QLatin1Char(' ')));
    for (const auto& [field, label] : {std::pair{"Naseleno__mjasto", "Населено място"},
                                       std::pair{"Adres__po__mestozhiveene", "Адрес по местоживеене"}}) {
      const QString value = r.text(field);
      if (value.isEmpty()) {
        r.add(S(field), S(label), S("Полето не може да бъде празно."));
      } else {
        badChars(field, label, value);
      }
    }
  }

  // Group 3.
  void bases()
  {
    // The label goes into the item's own column, while the shown name is put into the message, so
    // the two may be spelled differently. Zero and missing amounts pass.
    const auto negative = [this](const char* field, const char* label, const char* shown) {
      if (r.num(field) < 0) {
        r.add(S(field), S(label), S("Полето ") + S(shown) + S(" съдържа отрицателна стойност."));
      }
    };
    negative("NO__Osnova", "Поле \"НО  Основа", "НО Основа");
    negative("Osnova__ZOV", "Основа  ЗОВ", "Основа ЗОВ");
    negative("ZyBolnyOsnova", "З.Болн.Основа", "З.Болн.Основа");
  }

  // Group 4.
  void socialCode()
  {
    // Without a social code one filled field is enough, so the loop stops at the first and a
    // single item stands for them all. What counts as filled depends on the field: in DStazh any
    // text does, even "00000"; a number must differ from zero; other texts must differ from "0".
    if (!social) {
      static const char* const fields[] = {
          "Prodqlzhavane", "Z1",         "P1",          "Z2",       "P2",           "Z3",          "P3",
          "Z4",            "P4",         "Z5",          "P5",       "DStazh",       "OD",          "BD",
          "MCH",           "S1",         "S2",          "Osnova__bolnichni",        "Q__BOLN__R",  "Q__BOLN__RS",
          "Socialni",      "Q__SC__R",   "Q__SC__RS",   "Brutno__vqzny",            "Q__DOO__R",   "Q__DOO__RS",
          "Q__U__R",       "Q__PKB__R",  "Q__PKB__RS",  "DZPO__kod", "Q__DZPO__R",  "PDZPO__kod",  "Q__PDZPO__R",
          "Q__PDZPO__RS"};
      bool found = false;
      for (const char* name : fields) {
        const QString n = S(name);
        if (!r.filled(n)) {
          continue;
        }
        if (n == QLatin1String("DStazh")) {
          found = true;
        } else if (r.isNumber(n)) {
          found = r.num(name) != 0;
        } else {
          found = r.text(name).trimmed() != QLatin1String("0");
        }
        // found is assigned anew for each filled field, so leaving the loop here keeps a hit from
        // being overwritten by a later zero.
        if (found) {
          break;
        }
      }
      // The displayed text of the continuation code counts as well.
      if (!found && !continuationText(r.text("Prodqlzhavane")).isEmpty()) {
        found = true;
      }
      if (found) {
        r.add(S("VOsiguren"), S("ВОсигурен"),
              S("Когато ВОсигурен е празно, всички полета за социално осигуряване трябва да бъдат празни."));
      }
    }
    if (!vo.isEmpty() && y < 2000) {
      // isDigit() also accepts digits of other scripts, hence the extra limit to codes below 128.
      // Anything that is not two plain digits becomes 0 and fails the range: "07" gives 7 and
      // passes, while "7" gives 0 and is reported.
      const bool twoDigits = vo.size() == 2 && vo.at(0).isDigit() && vo.at(1).isDigit() &&
                             vo.at(0).unicode() < 128 && vo.at(1).unicode() < 128;
      const int n = twoDigits ? vo.toInt() : 0;
      if (n < 1 || n > 23) {
        r.add(S("VOsiguren"), S("ВОсигурен"),
              S("Полето ВОсигурен трябва да бъде число от 01 до 23,като при това задължително се записва с две "
                "цифри."));
      }
    }
    if (!vo.isEmpty() && y >= 2000 && (vo < QLatin1String("01") || vo > QLatin1String("99"))) {
      r.add(S("VOsiguren"), S("ВОсигурен"), S("Полето ВОсигурен трябва да бъде число, задължително записано с две цифри."));
    }
    const QString cont = r.text("Prodqlzhavane");
    // Asked just when there is a social code. Any text other than exactly "0" or "1" is a finding,
    // including an empty one.
    if (!vo.isEmpty() && cont != QLatin1String("0") && cont != QLatin1String("1")) {
      r.add(S("ProdqlzhavaneL"), S("Продължаване"), S("Полето Продължаване не може да бъде празно."));
    }
  }

  // Turns the stored code into the text the user sees for it. Blank codes and codes that are no
  // number have no such text and give an empty string.
  static QString continuationText(const QString& code)
  {
    if (code.trimmed().isEmpty()) {
      return QString();
    }
    CodeList list;
    FillContinueKinds(list);
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok ? CodeListText(list, n) : QString();
  }

  // Group 5.
  void days()
  {
    static const char* const names[] = {"Z1", "P1", "Z2", "P2", "Z3", "P3", "Z4", "P4", "Z5", "P5"};
    static const char* const labels[] = {"З1", "П1", "З2", "П2", "З3", "П3", "З4", "П4", "З5", "П5"};
    const QString cont = r.text("Prodqlzhavane");
    // Remembers that an earlier field of the sequence was empty. It is not reset by a finding, so
    // every filled field after the gap is reported: with Z1=3, P1=10, Z2 empty, P2=20 and Z3=25,
    // both P2 and Z3 get an item.
    bool emptyBefore = false;
    for (int i = 0; i < 10; ++i) {
      const QString field = S(names[i]);
      const QString label = S(labels[i]);
      const QString value = r.text(names[i]);
      const bool empty = value.trimmed().isEmpty();
      const QString location = i == 7 || i == 9 ? r.shortLocation() : r.location();
      if (!empty) {
        QString message;
        bool ok = false;
        const int day = whole(value, &ok);
        // A day the month does not have gets the message from CheckDayOfMonth. Text that is no
        // number, or a day outside 1 to 31, passes that test and gets the general message instead.
        // In April "31" takes the first way, "32" the second.
        const bool monthOk = CheckDayOfMonth(y, m, value, message);
        if (!monthOk || !ok || day < 1 || day > 31) {
          r.addAt(location, field, label,
                  S("За полето ") + label + QLatin1Char(' ') +
                      (monthOk ? S("Полето ") + label +
                                     S(" трябва да бъде празно или да съдържа валиден ден от месеца.")
                               : message));
        }
      }
      // The two conditions must agree, so the item appears when exactly one of them holds: a
      // continuation code of 1 without a day in Z1, or a day in Z1 with another code.
      if (i == 0 && ((cont == QLatin1String("1")) != !empty)) {
        r.add(field, label,
              S("Когато в полето З1 има въведена дата, стойността в полето \"Продължаване\" трябва да бъде равна на 1 "
                "и обратно."));
      }
      bool finding = false;
      if (empty) {
        emptyBefore = true;
      } else if (i == 0) {
        // a filled Z1 leaves the flag as it was
      } else if (i == 1) {
        // An empty Z1 is allowed before P1 when the code is not 1, as the insurance then did not
        // begin in this row. The flag is cleared in that case, so that Z2 and the later fields are
        // judged afresh; otherwise each of them would be reported.
        if (emptyBefore && cont == QLatin1String("1")) {
          finding = true;
        } else {
          emptyBefore = false;
        }
      } else if (emptyBefore) {
        finding = true;
      }
      if (finding) {
        r.addAt(location, field, label,
                S("За полетата З1,П1,З2,П2,З3,П3,З4,П4,З5,П5 не се разрешава празно поле да предхожда такова, в което "
                  "е въведена стойност."));
      }
    }
  }

  // Group 6.
  void periods()
  {
    // Both hold the last day read and stay across the periods; -1 means none yet and switches off
    // the comparisons with it. Since they are kept, an open period without an end does not break
    // the comparison of the later ones.
    int lastStart = -1;
    int lastEnd = -1;
    const QString cont = r.text("Prodqlzhavane");
    for (int i = 1; i <= 5; ++i) {
      const QString z = r.text(QStringLiteral("Z%1").arg(i));
      const QString p = r.text(QStringLiteral("P%1").arg(i));
      const bool zEmpty = z.trimmed().isEmpty();
      const bool pEmpty = p.trimmed().isEmpty();
      if (zEmpty && pEmpty) {
        continue;
      }
      bool finding = false;
      bool atEnd = false;
      // With code 0 the first period has no start of its own, so Z1 is not read and lastStart
      // stays -1. In any other case a start that is empty or no number is a finding, even when the
      // end is filled.
      if (!(i == 1 && cont == QLatin1String("0"))) {
        bool ok = false;
        lastStart = whole(z, &ok);
        finding = !ok;
      }
      // A period must start after the previous one ended; the same day is not enough. With P1=10 a
      // Z2 of 10 is a finding and 11 passes.
      if (!finding && lastEnd >= 0 && lastStart >= 0 && lastStart <= lastEnd) {
        finding = true;
      }
      if (!finding && !pEmpty) {
        bool ok = false;
        const int end = whole(p, &ok);
        if (!ok) {
          finding = true;
        } else {
          lastEnd = end;
          atEnd = true;
          // A period of a single day passes, as just a start later than the end is a finding.
          // atEnd is set by now, so the item goes to the P field and not to the Z field.
          finding = lastStart >= 0 && lastEnd >= 0 && lastStart > lastEnd;
        }
      }
      if (finding) {
        r.add(QStringLiteral("%1%2").arg(atEnd ? QLatin1Char('P') : QLatin1Char('Z')).arg(i),
              (atEnd ? S("П") : S("З")) + QString::number(i),
              S("Некоректни дати в периодите на започване е прекратяване на осигуряването."));
        // One finding ends the group: the days after it would be compared with a value already
        // known to be wrong.
        return;
      }
    }
  }

  // Group 7.
  void serviceCode()
  {
    // The total of the day fields decides whether DStazh is needed at all. It is compared below
    // with the days written inside the code, so a new kind of day must be added here too, or
    // correct rows would be reported as not matching.
    const int sum = r.integer("OD") + r.integer("BD") + r.integer("MCH") + r.integer("S1") + r.integer("S2") +
                    r.integer("DayProfB") + r.integer("DayTrZl") + r.integer("DayBolnRab2007");
    const QString stazh = r.text("DStazh");
    const QString field = S("DStazh");
    const QString label = S("ДСтаж");
    if (sum > 0 && stazh.size() != 5) {
      r.add(field, label, S("Полето ДСтаж се попълва в 5 позиции."));
    }
    if (sum > 0 && stazh.size() == 5) {
      bool ok = false;
      whole(stazh, &ok);
      // The number test alone is not enough, since toInt() accepts a sign: "+2040" has five
      // positions and is a number. Each position must be a digit because the loop below turns it
      // into one by subtracting '0'.
      const bool digitsOnly =
          ok && std::all_of(stazh.begin(), stazh.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
      if (!digitsOnly) {
        r.add(field, label, S("Полето \"ДСтаж\" съдържа невалидна стойност"));
      } else {
        int d[5];
        for (int i = 0; i < 5; ++i) {
          d[i] = stazh.at(i).unicode() - '0';
        }
        // Codes whose fourth and fifth positions must both be 0 from 2003 on. Both tests below use
        // this list, so a change affects the two positions together.
        static const std::initializer_list<int> zeroCodes = {9, 10, 12, 13, 14, 15, 22, 23};
        // The rule turns round between 2001 and 2002: up to 2001 the codes 11 and 14 require
        // 10000, afterwards they forbid it. The year tests do not overlap, so a row gets one of
        // the two items at most.
        if (y > 2001 && (VO == 11 || VO == 14) && stazh == QLatin1String("10000")) {
          r.add(field, label,
                S("Когато в полето ВОсигурен е попълнен код 11, полето ДСтаж не трябва да има стойност 10000."));
        }
        if (y <= 2001 && (VO == 11 || VO == 14) && stazh != QLatin1String("10000")) {
          r.add(field, label, S("Когато в полето ВОсигурен е попълнен код 11, полето ДСтаж трябва да има стойност 10000."));
        }
        if (VO == 16 && stazh != QLatin1String("20000")) {
          r.add(field, label, S("Когато в полето ВОсигурен е попълнен код 16, полето ДСтаж трябва да има стойност 20000."));
        }
        // VO is 0 when the social code is no number; the first position is then not judged. Code
        // 16 is left out because the test above already asks it for 20000, whose first position is
        // 2.
        if (VO != 0 && VO != 16 && d[0] != 0 && d[0] != 1) {
          r.add(field, label,
                S("Първата позиция на полето ДСтаж трябва да бъде равна на 0 или 1 (с изключение на случаите, в които "
                  "ВОсигурен има стойност 11 или 16)."));
        }
        // Up to 2002 the fourth position may be 0, 1 or 2; from 2003 it is 0 or 4 to 8. The later
        // rule also applies when VO is 0, while the earlier one skips such rows.
        if (y < 2003) {
          if (VO != 0 && !inList(d[3], {0, 1, 2})) {
            r.add(field, label,
                  S("В четвъртата позиция на ДСтаж се въвежда 1 или 2 (с изключение на случая, когато ВОсигурен = "
                    "15)."));
          }
        } else if (!inList(d[3], {0, 4, 5, 6, 7, 8}) || (inList(VO, zeroCodes) && d[3] != 0)) {
          r.add(field, label,
                S("В четвъртата позиция на ДСтаж се въвежда 0,4,5,6,7 или 8. При ВОсигурен 09,10,12,13,14,15,22 и 23 "
                  "стойноста е 0."));
        }
        // From 2003 the fifth position may not exceed the fourth: a code ending in 54 passes and
        // one ending in 45 is reported.
        if (y < 2003) {
          if (VO != 0 && VO != 17 && d[4] != 0 && d[4] != 1) {
            r.add(field, label,
                  S("Петата позиция на ДСтаж трябва да бъде 0 или 1 (с изключение на случая, когато ВОсигурен = 17)."));
          }
        } else if (d[4] < 0 || d[4] > 8 || d[4] > d[3] || (inList(VO, zeroCodes) && d[4] != 0)) {
          r.add(field, label,
                S("Петата позиция на ДСтаж трябва да бъде от 0 до 8 и не надвишава четвърта. При ВОсигурен "
                  "09,10,12,13,14,15,22 и 23 стойноста е 0."));
        }
        // Positions two and three hold the number of days: "02040" gives 2 * 10 + 0 = 20. The
        // value is set just for a code of five digits with a positive total.
        daysOfCode = d[1] * 10 + d[2];
      }
    }
    // Without days, the total and daysOfCode are both 0 and nothing is reported. With days but an
    // unusable code, daysOfCode is still 0, so this item comes in addition to the one about the
    // code. It names no field or row, because several fields take part.
    if (sum != daysOfCode) {
      r.addAt(QString(), QString(), QString(), S("Несъответствие на дните в полето ДСтаж."));
    }
  }

  // Group 8.
  void sickness()
  {
    const double base = r.num("Osnova__bolnichni");
    const double rate = r.num("Q__BOLN__R");
    const double rateS = r.num("Q__BOLN__RS");
    // sickEmpty covers the zero amount, so what is left here is a negative income, or a total that
    // the other field brings down to zero or less. The year selects which field the item points
    // to, in the same way as it selects sickEmpty.
    if (!sickEmpty && base + r.num("DohParOb") <= 0) {
      if (y < 2005) {
        r.add(S("Osnova__bolnichni"), S("Основа  болнични"), S("Полето Основа болнични съдържа неположителна стойност."));
      } else {
        r.add(S("DohParOb"), S("Доход за пар. обезщ."),
              S("Полето Доход за пар. обезщ. съдържа неположителна стойност."));
      }
    }
    if (sickEmpty && y < 2002 && rate != 0) {
      r.add(S("Q__BOLN__R"), S("%  БОЛН  Р"),
            S("Когато полето Основа болнични е празно, полето % БОЛН Р също трябва да бъде празно."));
    }
    if (sickEmpty && y < 2002 && rateS != 0) {
      r.add(S("Q__BOLN__RS"), S("%  БОЛН  РC"),
            S("Когато полето Основа болнични е празно, полето % БОЛН РС също трябва да бъде празно."));
    }
    if (y < 2005 && ((rate == 0 && rateS == 0) != sickEmpty)) {
      r.add(S("Osnova__bolnichni"), S("Основа  болнични"),
            S("Когато полето Основа болнични е нула, съответните проценти за осигуряване също трябва да са нули."));
    }
    // Equal results mean that both rates are zero or both are filled, and each is a finding:
    // exactly one of the two may be set.
    if (!sickEmpty && y < 2002 && ((rate == 0) == (rateS == 0))) {
      r.add(S("Q__BOLN__R"), S("% БОЛН Р"),
            S("Когато има въведена стойност в полето Основа болнични, трябва да се попълни само едно от полетата % "
              "БОЛН Р и % БОЛН РС"));
    }
    if (!sickEmpty && y < 2002) {
      // The code is parsed again because VO gives 0 for text that is no number, and here that case
      // must end the group. It leaves an item with an empty message.
      bool ok = false;
      const int code = whole(vo, &ok);
      if (!ok) {
        r.add(S("Q__BOLN__R"), S("% БОЛН Р"), QString());
        return;
      }
      // a and b are the rates expected in Q__BOLN__R and Q__BOLN__RS; a code that needs zero
      // leaves them as they are. For code 12, a stays 0 and b becomes 23.2, so a row with 23.2 in
      // the first field and 0 in the second is reported.
      double a = 0;
      double b = 0;
      QString message;
      if (inList(code, {15, 18, 19, 20})) {
        message = S("Когато ВОсигурен е 15 или от 18 до 20 вкл. , полетата % БОЛН Р и % БОЛН РС трябва да бъдат "
                    "равни на 0.0 .");
      } else if ((code >= 1 && code <= 11) || inList(code, {14, 16, 17})) {
        a = 23.2;
        message = S("Когато ВОсигурен е 14,16,17 или от 1 до 11 вкл. , полетата % БОЛН Р и % БОЛН РС трябва да "
                    "бъдат 23.2 и 0.0 съответно.");
      } else if (code == 12 || code == 13) {
        b = 23.2;
        message = S("Когато ВОсигурен е 12 или 13, полетата % БОЛН Р и % БОЛН РС трябва да бъдат 0.0 и 23.2 "
                    "съответно.");
      } else {
        // Codes outside the lists, 21 for example, have no expected rates, so the group ends
        // without a finding.
        return;
      }
      // Rates such as 23.2 have no exact binary form, so they are compared with FloatEqual and not
      // with ==.
      if (!FloatEqual(rate, a) || !FloatEqual(rateS, b)) {
        r.add(S("Q__BOLN__R"), S("% БОЛН Р"), message);
      }
    }
  }

  // Group 9.
  void socialFund()
  {
    const double rate = r.num("Q__SC__R");
    const double rateS = r.num("Q__SC__RS");
    if (r.num("Socialni") < 0) {
      r.add(S("Socialni"), S("Социални"), S("Полето Социални съдържа неположителна стойност."));
    }
    if (y < 2002 && ((rate == 0) != socialEmpty)) {
      r.add(S("Q__SC__R"), S("% СЦ Р"),
            S("Когато полето Социални е празно, полето % СЦ Р също трябва да бъде празно и обратно."));
    }
    if (y < 2002 && ((rateS == 0) != socialEmpty)) {
      r.add(S("Q__SC__RS"), S("% СЦ РС"),
            S("Когато полето Социални е празно, полето % СЦ РС също трябва да бъде празно и обратно."));
    }
    // Holds for every year, unlike the two tests above it: the amount is zero exactly when both
    // rates are. A single filled rate is enough to go with an amount.
    if ((rate == 0 && rateS == 0) != socialEmpty) {
      r.add(S("Socialni"), S("Социални"),
            S("7 - Когато полето Социални е нула, съответните проценти за осигуряване също трябва да са нули."));
    }
    if (!socialEmpty && y < 2002) {
      bool ok = false;
      const int code = whole(vo, &ok);
      if (!ok) {
        r.add(S("Q__SC__RS"), S("% СЦ РС"), QString());
        return;
      }
      double a = 0;
      double b = 0;
      QString message;
      // The lists do not overlap, so their order does not matter. Code 0 and the codes from 21 up
      // match none of them and leave without a finding.
      if (inList(code, {12, 13, 18, 19, 20})) {
        message = S("Когато ВОсигурен е 12, 13 или от 18 до 20 вкл., полетата % СЦ Р и % СЦ РС трябва да бъдат равни "
                    "на 0.0 .");
      } else if ((code >= 1 && code <= 4) || (code >= 6 && code <= 11) || (code >= 14 && code <= 17)) {
        a = 23.2;
        b = 5.8;
        message = S("Когато ВОсигурен е от 1 до 4 или от 6 до 11, или от 14 до 17 вкл., полетата % СЦ Р и % СЦ РС "
                    "трябва да бъдат 23.2 и 5.8 съответно.");
      } else if (code == 5) {
        a = 29.0;
        message = S("Когато ВОсигурен е 5, полетата % СЦ Р и % СЦ РС трябва да бъдат 29.0 и 0.0 съответно.");
      } else {
        return;
      }
      if (!FloatEqual(rate, a) || !FloatEqual(rateS, b)) {
        r.add(S("Q__SC__RS"), S("% СЦ РС"), message);
      }
    }
  }

  // Group 10.
  void daysAgainstBases()
  {
    const double no = r.num("NO__Osnova");
    const double zy = r.num("ZyBolnyOsnova");
    // A gross at or above the constant excuses the missing bases. With S1=3 and both bases zero, a
    // gross of 1500 is a finding and one of 2000 is not; the four listed codes are excused at any
    // amount.
    if (r.integer("S1") != 0 && no == 0 && zy == 0 && r.num("Brutno__vqzny") < kMaxInsurableIncome &&
        !inList(VO, {10, 12, 13, 21})) {
      r.add(S("NO__Osnova"), S("НО  Основа"), S("Несъответствие между С1 и  НО Основа."));
    }
    if (r.integer("MCH") != 0 && zy == 0 && no == 0 && r.num("ParObDete") == 0) {
      r.addAt(r.shortLocation(), S("NO__Osnova"), S("НО  Основа"),
              S("Несъответствие между МЧ и НО Основа и/или З.Болн.Основа."));
    }
    // The base ZyBolnyOsnova is needed in every year. Up to 2006 the sickness income must be there
    // too, so a row of 2007 with BD days and just ZyBolnyOsnova filled passes.
    if ((r.integer("BD") != 0 || r.integer("S2") != 0) && (zy == 0 || (sickEmpty && y <= 2006))) {
      r.add(S("ZyBolnyOsnova"), S("З.Болн.Основа"),
            S("Несъответствие между БД и/или С2 и Основа болнични и/или З.Болн.Основа."));
    }
    // The reverse of the test above: sickness income needs at least one day in one of five fields.
    // Two of them, DayProfB and DayTrZl, count although the message does not name them.
    if (!sickEmpty && r.integer("BD") == 0 && r.integer("MCH") == 0 && r.integer("S2") == 0 &&
        r.integer("DayProfB") == 0 && r.integer("DayTrZl") == 0) {
      r.add(S("Osnova__bolnichni"), S("Основа болнични"),
            S("Ако в поле Основа болнични има стойност то е нужно да има стойност поне в едно от полетата "
              "БД,МЧ или С2."));
    }
  }

  // Group 11.
  void gross()
  {
    // The days that must be backed by gross pay: those in OD together with those in
    // DayBolnRab2007.
    const int odb = r.integer("OD") + r.integer("DayBolnRab2007");
    if (r.num("Brutno__vqzny") < 0) {
      r.add(S("Brutno__vqzny"), S("Брутно  възн."), S("Полето Брутно възн. съдържа отрицателна стойност."));
    }
    if (!r.text("DStazh").isEmpty()) {
      // The gross must be there exactly when there are such days. If that holds and there is a
      // health code above 0, Osnova__ZOV is tested as well: it may be zero just when both the days
      // and Socialni are. With 20 days and a zero Osnova__ZOV the finding is set; one item covers
      // both tests.
      bool finding = grossEmpty != (odb == 0);
      if (!finding && wholeOrZero(r.text("VZOsiguren")) > 0) {
        finding = (r.num("Osnova__ZOV") == 0) != (odb == 0 && socialEmpty);
      }
      if (finding) {
        r.add(S("Brutno__vqzny"), S("Брутно възн."), S("Несъответствие между ОД и Брутно възн. и/или Основа ЗОВ."));
      }
    }
    // Relies on daysOfCode from serviceCode(), which must have run before. It stays 0 for an
    // unusable code, and this item is then left out.
    if (grossEmpty && r.integer("OD") != 0 && daysOfCode != 0) {
      r.add(S("Brutno__vqzny"), S("Брутно възн."),
            S("Когато полетата \"ДСтаж\" и \"ОД\" не са 0, то полето Брутно възн. задължително се попълва и "
              "обратно."));
    }
    // Reports a rate that stands without a gross amount. The reverse, a gross without the rate, is
    // not tested here.
    const auto emptyWithGross = [this](const char* field, const char* label, const char* message) {
      if (grossEmpty && r.num(field) != 0) {
        r.add(S(field), S(label), S(message));
      }
    };
    emptyWithGross("Q__DOO__R", "%  ДОО  Р",
                   "Когато полето Брутно възн. е празно, полето % ДОО Р също трябва да бъде празно.");
    emptyWithGross("Q__DOO__RS", "%  ДОО  РC",
                   "Когато полето Брутно възн. е празно, полето % ДОО РС също трябва да бъде празно.");
    emptyWithGross("Q__PKB__R", "%  ПКБ  Р",
                   "8 - Когато полето Брутно възн. е празно, полето % ПКБ Р също трябва да бъде празно и обратно.");
    emptyWithGross("Q__PKB__RS", "%  ПКБ  РC",
                   "Когато полето Брутно възн. е празно, полето % ПКБ РC също трябва да бъде празно и обратно.");
    const double pkb = r.num("Q__PKB__R");
    const double pkbS = r.num("Q__PKB__RS");
    // The two rates are judged as a pair: both zero, or 3.2 together with 0.8. A row with 3.2 and
    // 0 is reported although each value is allowed by itself.
    if (!grossEmpty && y < 2002 && !(pkb == 0 && pkbS == 0) && !(FloatEqual(pkb, 3.2) && FloatEqual(pkbS, 0.8))) {
      r.add(S("Q__PKB__RS"), S("%  ПКБ  РC"),
            S("Полетата % ПКБ Р и % ПКБ РС трябва да бъдат съответно 0.0 и 0.0 или 3.2 и 0.8 ."));
    }
    emptyWithGross("Q__U__R", "%  У  Р",
                   "Когато полето Брутно възн. не е празно и ВОсигурен = 08, полето % У Р също трябва да не бъде "
                   "празно и обратно.");
    const double u = r.num("Q__U__R");
    if (u != 0 && y < 2002 && !FloatEqual(u, 4.3)) {
      r.add(S("Q__U__R"), S("%  У  Р"), S("Полето % У Р може да бъде само 0.0 или 4.3 ."));
    }
    emptyWithGross("Q__DZPO__R", "%  ДЗПО  Р",
                   "Когато полето Брутно възн. е празно, полето %  ДЗПО  Р също трябва да бъде празно и обратно.");
    // This rate may rest on Socialni as well, so it is reported just when both amounts are zero.
    // Q__DZPO__R above depends on the gross alone.
    if (grossEmpty && socialEmpty && r.num("Q__PDZPO__R") != 0) {
      r.add(S("Q__PDZPO__R"), S("%  ПДЗПО  Р"),
            S("Когато полето Брутно възн. е празно, полето % ПДЗПО Р също трябва да бъде празно."));
    }
    const double pdzpo = r.num("Q__PDZPO__R");
    if (y < 2002 && pdzpo != 0 && !FloatEqual(pdzpo, 7.0) && !FloatEqual(pdzpo, 12.0)) {
      r.addAt(r.location() + S(", Поле \"%  ПДЗПО  Р\""), S("Q__PDZPO__R"), S("%  ПДЗПО  Р"),
              S("Полето % ПДЗПО Р може да бъде само 0.0 или 7.0, или 12.0 ."));
    }
    if (grossEmpty && socialEmpty && r.num("Q__PDZPO__RS") != 0) {
      r.add(S("Q__PDZPO__RS"), S("%  ПДЗПО  РС"),
            S("Когато полето Брутно възн. е празно, полето % ПДЗПО РС също трябва да бъде празно и обратно."));
    }
  }

  // Group 12.
  void from2005()
  {
    if (r.integer("MCH") == 0 && r.num("ParObDete") != 0) {
      r.add(S("ParObDete"), S("Парично обезщ. за отгл. дете 2г."),
            S("Когато МЧ е празно, тогава полето Парично обезщ. за отгл. дете 2г. също трябва да е празно."));
    }
    // ProcFGVRS is the common measure for the two tests below, so BTV and VnZGVRS must each be
    // zero exactly when it is. With ProcFGVRS and BTV at 0 and VnZGVRS at 1, just the second test
    // gives an item. When ProcFGVRS alone is filled, both do.
    const bool fgvrsEmpty = r.num("ProcFGVRS") == 0;
    if ((r.num("BTV") == 0) != fgvrsEmpty) {
      r.add(S("BTV"), S("БТВ"), S("Когато полето БТВ е празно, %ФГВРС също трябва да е празно и обратно."));
    }
    if ((r.integer("VnZGVRS") == 0) != fgvrsEmpty) {
      r.add(S("VnZGVRSL"), S("Вноски по ЗГВРС"), S("Несъответствие между полетата Вноски по ЗГВРС и % ФГВРС."));
    }
  }

  // Group 13.
  void expectedRates()
  {
    const auto item = [this](const QString& field, const QString& label, const QString& message) {
      r.add(field, label, message);
    };
    const QString systemError = S("Възникнала е системна грешка!");
    // Up to 2001 the rates come from the fixed table below; later rows are compared with the
    // control rows in the database. Each year takes one of the two ways, and the early one returns
    // before it can reach the other.
    if (y < 2002) {
      bool ok = false;
      const int code = whole(vo, &ok);
      if (!ok) {
        item(QString(), QString(), systemError);
        return;
      }
      // A rule joins social codes that share the same allowed pairs of Q__DOO__R and Q__DOO__RS. A
      // code stands in one rule alone; the loop stops at the first match, so a code added to a
      // second rule would have no effect there.
      struct Rule {
        std::initializer_list<int> codes;
        std::initializer_list<std::pair<double, double>> pairs;
        const char* message;
      };
      static const Rule rules[] = {
          {{1, 8}, {{26.3, 6.4}, {23.2, 5.8}},
           "Когато ВОсигурен е 1, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 26.3 и 6.4 или 23.2 и 5.8 ."},
          {{2, 3}, {{29.3, 6.4}, {23.2, 5.8}},
           "Когато ВОсигурен е 2, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 29.3 и 6.4 или 23.2 и 5.8 ."},
          {{4, 9, 16}, {{26.3, 6.4}, {29.3, 6.4}, {23.2, 5.8}},
           "Когато ВОсигурен е 4, 9 или 16, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно равни на 26.3 и "
           "6.4 или 29.3 и 6.4, или 23.2 и 5.8 ."},
          {{5}, {{29.0, 0}, {32.7, 0}, {35.7, 0}},
           "Когато ВОсигурен е 5, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 29.0 и 0.0 или 32.7 и 0.0 "
           "или 35.7 и 0.0 ."},
          {{6}, {{29.0, 0}, {35.7, 0}},
           "Когато ВОсигурен е 6, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 29.0 и 0.0 или 35.7 и 0.0 ."},
          {{7}, {{28.7, 7.0}, {23.2, 5.8}},
           "Когато ВОсигурен е 7, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 28.7 и 7.0 или 23.2 и 5.8 "},
          {{10}, {{26.3, 6.4}, {29.3, 6.4}},
           "Когато ВОсигурен е 10, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 26.3 и 6.4 или 29.3 и 6.4 ."},
          {{11}, {{0.7, 0}},
           "Когато ВОсигурен е 11, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно равни на 0.7 и 0.0 ."},
          {{12, 13}, {{0, 29.0}, {0, 32.0}},
           "Когато ВОсигурен е 12 или 13, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 0.0 и 29.0 или 0.0 и "
           "32.0 ."},
          {{14}, {{23.2, 5.8}},
           "Когато ВОсигурен е 14, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 23.2 и 5.8 ."},
          {{15, 20}, {{29.0, 0}},
           "Когато ВОсигурен е 15 или 20, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 29.0 и 0.0 ."},
          {{17}, {{26.3, 6.4}, {29.3, 6.4}, {23.2, 5.8}, {0.7, 0}},
           "Когато ВОсигурен е 17, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно равни на 26.3 и 6.4 или "
           "29.3 и 6.4, или 23.2 и 5.8, или 0.7 и 0.0 ."},
          {{18, 19}, {{29.0, 0}, {32.0, 0}},
           "Когато ВОсигурен е 18 или 19, полетата % ДОО Р и % ДОО РС трябва да бъдат съответно 29.0 и 0.0 или 32.0 "
           "и 0.0 ."},
      };
      const double a = r.num("Q__DOO__R");
      const double b = r.num("Q__DOO__RS");
      for (const Rule& rule : rules) {
        if (!inList(code, rule.codes)) {
          continue;
        }
        // Both rates must fit the same pair. For code 1, 26.3 with 6.4 passes, while 26.3 with 5.8
        // is reported although both numbers occur in the rule.
        const bool allowed = std::any_of(rule.pairs.begin(), rule.pairs.end(), [&](const auto& p) {
          return FloatEqual(a, p.first) && FloatEqual(b, p.second);
        });
        if (!allowed) {
          item(QString(), QString(), S(rule.message));
        }
        return;
      }
      // A code that no rule lists ends here without a finding.
      return;
    }
    // With the control tables switched off, rows from 2002 on get neither the comparison of rates
    // nor the test against the maximum income below, since that maximum comes from the same
    // lookup.
    if (!useControlTables_) {
      return;
    }
    // An exception from the lookup or from reading its values becomes one item in the list, so the
    // remaining groups still check the row. Items added before the exception stay.
    try {
      Declr1ControlEntries entries;
      double maxIncome = 0;
      // Without a matching control row there is no maximum income to compare with, so the group
      // ends after this single item.
      if (!CompareWithControlRows(db_, r.dataSet(), entries, maxIncome)) {
        item(QString(), QString(), S("Не е намерен подходящ ред за сравнение!"));
        return;
      }
      for (const auto& [field, message] : entries) {
        item(field, Declr1::Record().Label(field), message);
      }
      // Both sickness fields are added up, yet they count as zero when sickEmpty says so; an
      // amount left in the field that the year does not use is then ignored.
      const double sick = sickEmpty ? 0.0 : r.num("Osnova__bolnichni") + r.num("DohParOb");
      const double s = sick + r.num("Socialni") + r.num("Brutno__vqzny");
      const double h = r.num("Osnova__ZOV") + r.num("NO__Osnova") + r.num("ZyBolnyOsnova") + r.num("ParObDete");
      // An excess of 0.01 or more counts, and the 1e-9 absorbs the rounding of sums in double.
      // Against a maximum of 2200, a total of 2200.01 is reported and 2200.004 is not. The health
      // total is tested just when the social one is within the limit, so one item at most results.
      if (s - maxIncome >= 0.01 - 1e-9) {
        item(QString(), QString(), S("Основата за Социално осигурен надвишава максималния осигурителен доход"));
      } else if (h - maxIncome >= 0.01 - 1e-9) {
        item(QString(), QString(), S("Основата за Здравно осигурен надвишава максималния осигурителен доход"));
      }
    } catch (const std::exception&) {
      item(QString(), QString(), systemError);
    }
  }

  // Group 14; true when the row has health insurance (groups 15 to 17 follow).
  bool health()
  {
    const QString vzText = r.text("VZOsiguren").trimmed();
    const QString message =
        S("Когато ВЗОсигурен е празно, всички полета за здравно осигуряване трябва да бъдат празни.");
    if (vzText.isEmpty()) {
      // Names ending in L stand for the displayed text of a code: the code is read from the field
      // without the L and looked up in its list. Other names go through filled(). A new name that
      // ends in L for another reason would be read from the wrong field.
      QStringList fields = {S("ZProdqlzhavane"), S("ZProdqlzhavaneL"), S("Ot__den"),       S("Do__den"),
                            S("Osnova__ZOV"),    S("ZOV__R"),          S("ZOV__RS"),       S("ZyBolnyOsnova"),
                            S("ZOVB__R"),        S("NO__Osnova"),      S("Q__NO__R"),      S("CHlysemy(broj)")};
      for (int i = 1; i <= 6; ++i) {
        fields << QStringLiteral("EGNxLNCH__%1").arg(i) << QStringLiteral("F__EGNxLNCH__%1").arg(i)
               << QStringLiteral("F__EGNxLNCH__%1L").arg(i);
      }
      fields << S("Iztochnik");
      for (const QString& field : fields) {
        bool found = false;
        if (field.endsWith(QLatin1Char('L'))) {
          const QString code = r.text(field.left(field.size() - 1));
          found = !displayedCode(field, code).isEmpty();
        } else {
          // Unlike in socialCode(), a number that is set counts here even when it is 0, and each
          // filled field gets an item of its own.
          found = r.filled(field);
        }
        if (found) {
          r.add(field, Declr1::Record().Label(field), message);
        }
      }
      // This is the one place where both codes are known to be empty, so the row that carries
      // neither kind of insurance is reported here.
      if (!social) {
        r.add(S("VOsiguren"), S("ВОсигурен"),
              S("Не може да липсва информация и за социално, и за здравно осигуряване."));
      }
      // Tells run() to skip the groups on family members, minimum income and Korekcija, which
      // apply to health insured rows.
      return false;
    }
    if (vzText.size() != 2 && vzText != QLatin1String("0")) {
      r.add(S("VZOsiguren"), S("ВЗОсигурен"), S("Полето ВЗОсигурен се въвежда точно в 2 позиции или е \"0\""));
    }
    bool ok = false;
    // The code is kept for the rate rules below. Text that is no number leaves 0, which none of
    // their lists contains, so such a row gets the item about the code and no further ones about
    // rates by code.
    VZ = whole(r.text("VZOsiguren"), &ok);
    if (!ok) {
      VZ = 0;
      r.add(S("VZOsiguren"), S("ВЗОсигурен"), S("Полето ВЗОсигурен съдържа знак, различен от цифра."));
    } else if (y < 2004 && (VZ < 30 || VZ > 40)) {
      r.add(S("VZOsiguren"), S("ВЗОсигурен"), S("Кодът ВЗОсигурен трябва да бъде цяло число между 30 и 40 вкл."));
    }
    const QString cont = r.text("ZProdqlzhavane");
    if (cont != QLatin1String("0") && cont != QLatin1String("1")) {
      r.add(S("ZProdqlzhavane"), S("ЗПродължаване"), S("Полето ЗПродължаване може да бъде само 0 или 1."));
    }
    for (const auto& [field, label] : {std::pair{"Ot__den", "От ден"}, std::pair{"Do__den", "До ден"}}) {
      // Leading zeros are removed before the number test, and an empty result is accepted, so a
      // missing day gives no item here.
      QString t = r.text(field).trimmed();
      StripLeadingZeros(t);
      bool isWhole = false;
      t.toInt(&isWhole);
      if (!t.isEmpty() && !isWhole) {
        r.add(S(field), S(label), S("Полето ") + S(label) + S(" съдържа знак, различен от интервал и цифра."));
      }
    }
    const double zov = r.num("Osnova__ZOV");
    const double zovR = r.num("ZOV__R");
    const double zovRS = r.num("ZOV__RS");
    if (y < 2002 && zov != 0) {
      // A code has its place in one branch, so when its rate is right the later branches do not
      // match it either. The two rates have separate chains and may give an item each: code 30
      // passes with 4.8 and 1.2, and with 6.0 and 6.0 it is reported twice.
      if (VZ == 30 && !FloatEqual(zovR, 4.8)) {
        r.add(S("ZOV__R"), S("ЗОВ  Р"), S("При ВЗОсигурен = 30 трябва ЗОВ Р = 4.8 ."));
      } else if (inList(VZ, {32, 33, 34, 38}) && !FloatEqual(zovR, 6.0)) {
        r.add(S("ZOV__R"), S("ЗОВ  Р"), S("При ВЗОсигурен = 32, 33, 34 или 38 трябва ЗОВ Р = 6.0 ."));
      } else if (inList(VZ, {31, 35, 36, 37, 39, 40}) && !FloatEqual(zovR, 0)) {
        r.add(S("ZOV__R"), S("ЗОВ  Р"), S("При ВЗОсигурен = 31, 35, 36, 37, 39 или 40 трябва ЗОВ Р = 0.0 ."));
      }
      // The insured person's rate before 2002, by the codes its messages name.
      if (VZ == 30 && !FloatEqual(zovRS, 1.2)) {
        r.add(S("ZOV__RS"), S("ЗОВ  РC"), S("При ВЗОсигурен = 30 трябва ЗОВ РC = 1.2 ."));
      } else if (inList(VZ, {32, 33, 34, 38}) && !FloatEqual(zovRS, 6.0)) {
        r.add(S("ZOV__RS"), S("ЗОВ  РC"), S("При ВЗОсигурен = 32, 33, 34 или 38 трябва ЗОВ РC = 6.0 ."));
      } else if (inList(VZ, {31, 35, 36, 37, 39, 40}) && !FloatEqual(zovRS, 0)) {
        r.add(S("ZOV__RS"), S("ЗОВ  РC"), S("При ВЗОсигурен = 31, 35, 36, 37, 39 или 40 трябва ЗОВ РC = 0.0 ."));
      }
    }
    if ((zov == 0) != (zovR == 0 && zovRS == 0)) {
      r.add(S("Osnova__ZOV"), S("Основа  ЗОВ"),
            S("Когато полето Основа ЗОВ е нула, съответните проценти за осигуряване също трябва да са нули."));
    }
    const double zy = r.num("ZyBolnyOsnova");
    const double zovb = r.num("ZOVB__R");
    // The rate ZOVB__R serves two amounts, ZyBolnyOsnova and ParObDete, and must be zero exactly
    // when both are. With ZyBolnyOsnova 0, ParObDete 200 and a rate of 0 the row is reported.
    if ((zy == 0 && r.num("ParObDete") == 0) != (zovb == 0)) {
      r.add(S("ZOVB__R"), S("ЗОВБ  Р"),
            S("Когато полето З.Болн.Основа е нула, съответните проценти за осигуряване също трябва да са нули."));
    }
    if (y < 2002 && zy != 0) {
      if (VZ == 30 && !FloatEqual(zovb, 4.8)) {
        r.add(S("ZOVB__R"), S("ЗОВБ  Р"), S("При ВЗОсигурен = 30 трябва ЗОВБ Р = 4.8"));
      } else if (VZ >= 31 && VZ <= 35 && !FloatEqual(zovb, 6.0)) {
        r.add(S("ZOVB__R"), S("ЗОВБ  Р"), S("При ВЗОсигурен от 31 до 35 трябва ЗОВБ Р = 6.0"));
      } else if (VZ >= 36 && VZ <= 40 && !FloatEqual(zovb, 0)) {
        r.add(S("ZOVB__R"), S("ЗОВБ  Р"), S("При ВЗОсигурен от 36 до 40 трябва ЗОВБ Р = 0.0"));
      }
    }
    const double noRate = r.num("Q__NO__R");
    if ((noRate == 0) != (r.num("NO__Osnova") == 0)) {
      r.add(S("Q__NO__R"), S("%  НО  Р"),
            S("Когато полето НО Основа е празно, полето % НО Р също трябва да бъде празно, и обратно."));
    }
    if (noRate != 0 && y < 2002) {
      if ((VZ == 30 || (VZ >= 32 && VZ <= 35)) && !FloatEqual(noRate, 6.0)) {
        r.add(S("Q__NO__R"), S("%  НО  Р"), S("При ВЗОсигурен = 30 или от 32 до 35 трябва % НО Р = 6.0"));
      } else if ((VZ == 31 || (VZ >= 36 && VZ <= 40)) && !FloatEqual(noRate, 0)) {
        r.add(S("Q__NO__R"), S("%  НО  Р"), S("При ВЗОсигурен = 31 или от 36 до 40 трябва % НО Р = 0.0"));
      }
    }
    // Reached with or without findings above: the result says that there is a health code, not
    // that the group found it correct.
    return true;
  }

  // The counterpart of continuationText() for the health fields. ZProdqlzhavaneL has its own list;
  // any other name is taken as one of the EGN/LNCH flags, so a further kind of code needs a branch
  // here.
  static QString displayedCode(const QString& lookupField, const QString& code)
  {
    if (code.trimmed().isEmpty()) {
      return QString();
    }
    CodeList list;
    if (lookupField == QLatin1String("ZProdqlzhavaneL")) {
      FillContinueKinds(list);
    } else {
      FillEgnLnchKinds(list);
    }
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok ? CodeListText(list, n) : QString();
  }

  // Group 15.
  void familyMembers()
  {
    const QString field = S("CHlysemy(broj)");
    const QString label = S("Чл.сем.(брой)");
    const QString count = r.text("CHlysemy(broj)");
    // The first character alone is taken as the number of members. Outside 0 to 6 the group ends,
    // because the loops below build field names from that number and the numbered fields are used
    // from 1 to 6.
    if (count.isEmpty() || count.at(0) < QLatin1Char('0') || count.at(0) > QLatin1Char('6')) {
      r.add(field, label, S("Полето Чл.сем.(брой) трябва да бъде цяло число от 0 до 6."));
      return;
    }
    const int n = count.at(0).unicode() - '0';
    // Each counted member needs a flag, and the number is tested with CheckEGN just when that flag
    // is 0. With a count of 2, members 1 and 2 are tested here and 3 to 6 must be empty in the
    // loop below.
    for (int i = 1; i <= n; ++i) {
      const QString kind = r.text(QStringLiteral("F__EGNxLNCH__%1").arg(i));
      const QString numberField = QStringLiteral("EGNxLNCH__%1").arg(i);
      if (kind.trimmed().isEmpty()) {
        r.add(field, label,
              S("Тъй като Чл.сем.(брой) = ") + QString::number(n) + S(", то полето Чужденец ") + QString::number(i) +
                  S(" трябва да бъде попълнено."));
      } else if (kind.trimmed() == QLatin1String("0") && !CheckEGN(r.text(numberField))) {
        r.add(numberField, S("ЕГН/ЛНЧ ") + QString::number(i), S("Некоректнo ЕГН"));
      }
    }
    for (int i = n + 1; i <= 6; ++i) {
      const QString kind = r.text(QStringLiteral("F__EGNxLNCH__%1").arg(i));
      const QString number = r.text(QStringLiteral("EGNxLNCH__%1").arg(i));
      int start = 0;
      // Skips leading blanks; when none but blanks are found, start reaches the end and the flag
      // counts as empty. Flag and number are tested apart, so a surplus member can give two items.
      while (start < kind.size() && kind.at(start).isSpace()) {
        ++start;
      }
      if (start < kind.size()) {
        r.add(field, label,
              S("Тъй като Чл.сем.(брой) = ") + QString::number(n) + S(", то полето Чужденец ") + QString::number(i) +
                  S(" трябва да бъде празно."));
      }
      if (!number.trimmed().isEmpty()) {
        r.add(field, label,
              S("Тъй  като  Чл.сем.(брой)  =  ") + QString::number(n) + S(",  то  полето ЕГН/ЛНЧ  ") +
                  QString::number(i) + S("  трябва  да  бъде  празно."));
      }
    }
  }

  // Group 16.
  void minimumIncome()
  {
    const QString month = r.text("My");
    // Both month and year must be set before the tables are asked, because their rows are looked
    // up by the date built here, the first day of the month.
    const bool period = !month.isEmpty() && !r.isNull("Gody");
    const QDate d(y, wholeOrZero(month), 1);
    const QString notFound = S("Не е открит номера в таблицата с МОД");
    // Remembers that the missing activity has been reported, so the lookup below does not add the
    // same message a second time. The listed social codes skip this test, but not the lookup.
    bool activityMissing = false;
    if (!vo.isEmpty() && !inList(VO, {5, 6, 7, 9, 12, 13, 14, 15, 17, 21}) && period &&
        !MinOsigDohHasActivity(db_, r.integer("EcActNo"), d)) {
      r.add(S("EcActNo"), S("Номер ик. дейност"), notFound);
      activityMissing = true;
    }
    const QString stazh = r.text("DStazh");
    // The lookup needs the fourth and fifth positions of DStazh, a ProfNo and the period. When one
    // of them is missing the minimum is not judged, and nothing is added here.
    if (stazh.size() != 5 || r.isNull("ProfNo") || !period) {
      return;
    }
    const QString prof = r.text("ProfNo");
    MinIncomeFound found = MinIncomeFound::NotAsked;
    // From here on m is the minimum income and hides the member m, the month. A code "02054"
    // passes 5 and 4 from its last two positions, and the days in OD and AllDay go in with them.
    const double m = GetMinInsurableIncome(db_, r.text("EcActNo"), prof.isEmpty() ? QChar() : prof.at(0),
                                           wholeOrZero(stazh.mid(3, 1)), wholeOrZero(stazh.mid(4, 1)),
                                           r.integer("OD"), r.integer("AllDay"), d, &found);
    // Without the minimum the amounts cannot be judged: the list says so.
    if (found == MinIncomeFound::NoPeriod) {
      r.add(S("EcActNo"), S("Номер ик. дейност"),
            S("Няма период в таблицата с МОД за ") + d.toString(QStringLiteral("MM.yyyy")) +
                S(": минималният осигурителен доход не е проверен"));
      return;
    }
    if (found == MinIncomeFound::NoRow) {
      if (!activityMissing) {
        r.add(S("EcActNo"), S("Номер ик. дейност"), notFound);
      }
      return;
    }
    const QString message = S("Не може да е по-малко от МОД - ") + AgencyFixed(m, 15, 2);
    // An amount equal to the minimum passes. Gross and Osnova__ZOV are compared separately, so a
    // row can get the same message for both fields.
    if (r.num("Brutno__vqzny") < m) {
      r.add(S("Brutno__vqzny"), S("Брутно възнаграждение"), message);
    }
    if (r.num("Osnova__ZOV") < m) {
      r.add(S("Osnova__ZOV"), S("Основа ЗОВ"), message);
    }
  }

  // Group 18.
  void voluntary()
  {
    const double income = r.num("ObDohZODFL");
    // The tolerance covers the rounding of 0.1 * income, which has no exact binary form. For an
    // income of 1000 an amount of 100 passes and 100.01 is reported. Each of the two amounts has
    // its own limit of 10%; they are not added up.
    if (r.num("DobPensOsig") - 0.1 * income > 1e-7) {
      r.add(S("DobPensOsig"), S("Доброволно пенс. осиг."),
            S("\"Доброволно пенс. осиг.\" не може да надвишава 10% от \"Облагаем доход по ЗОДФЛ\""));
    }
    if (r.num("DobVnZOZ") - 0.1 * income > 1e-7) {
      r.add(S("DobVnZOZ"), S("Доброволни вноски за ЗО и застраховки"),
            S("\"Доброволни вноски за ЗО и застраховки\" не може да надвишава 10% от \"Облагаем доход по ЗОДФЛ\""));
    }
  }

  static constexpr double kMaxInsurableIncome = 2000.00;

  // A reference to the caller's Row, through which items reach the list, so the Row must outlive
  // the Checker.
  Row& r;
  QSqlDatabase db_;
  bool useControlTables_ = false;
  int y = 0;
  int m = 0;
  QString vo;
  bool social = false;
  int VO = 0;
  int VZ = 0;
  bool sickEmpty = true;
  bool socialEmpty = true;
  bool grossEmpty = true;
  // Days read from positions two and three of DStazh; 0 until serviceCode() has parsed a usable
  // code.
  int daysOfCode = 0;
};

} // namespace Internal::Declr1ChecksImpl

// Rejects just the days that a short month lacks; numbers such as 0 or 45, and text that is no
// number, are left to the caller. Month 0 and the months of 31 days pass. For February the year
// decides: "29" passes in 2012 and fails in 2013. The message is set on failure and left as it was
// otherwise.
bool CheckDayOfMonth(int year, int month, const QString& dayText, QString& message)
{
  if ((month == 4 || month == 6 || month == 9 || month == 11) && dayText == QLatin1String("31")) {
    message = QStringLiteral("въведеният месец има 30 дена.");
    return false;
  }
  if (month == 2) {
    const bool leap = QDate::isLeapYear(year);
    if (leap && (dayText == QLatin1String("30") || dayText == QLatin1String("31"))) {
      message = QStringLiteral("въведеният месец има 29 дена.");
      return false;
    }
    if (!leap && (dayText == QLatin1String("29") || dayText == QLatin1String("30") || dayText == QLatin1String("31"))) {
      message = QStringLiteral("въведеният месец има 28 дена.");
      return false;
    }
  }
  return true;
}

// Collects each unsuitable character in the order of the text, repeats included, after clearing
// what the caller had in bad. Besides Cyrillic letters, digits and some punctuation it accepts the
// Latin V, U+0406 and the numero sign U+2116. A comma is not accepted, so "A, B" gives "A,B" with
// the Latin letters included.
bool CheckPlaceChars(const QString& text, QString& bad)
{
  bad.clear();
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool ok = u == ' ' || u == '"' || u == '\'' || u == '-' || u == '.' || (u >= '0' && u <= '9') ||
                    u == 'V' || u == 0x0406 || u == 0x2116 || Internal::Declr1ChecksImpl::isCyrillic(u);
    if (!ok) {
      bad += c;
    }
  }
  return bad.isEmpty();
}

// Appends to the list without clearing it, so a caller can gather the findings of many rows in one
// list. The data set must stand on the row to check. The Row is a named variable because the
// Checker refers to it and the wide amounts below are added through it too.
void CheckDeclr1Row(const DataSet& row, DeclrErrorList& errors, const QSqlDatabase& db, bool useControlTables)
{
  using namespace Internal::Declr1ChecksImpl;
  Row r(row, errors);
  Checker(r, db, useControlTables).run();
  // An amount the file cannot carry: the send would refuse the row.
  for (const AgencyWideAmount& a : Declr1WideAmounts(row)) {
    r.add(a.field, row.fieldByName(a.field)->displayLabel(), AgencyAmountTooWide(a.value, a.precision, a.digits));
  }
}

// Uses the company database and the global setting for the control tables; the longer form lets a
// caller choose both.
void CheckDeclr1Row(const DataSet& row, DeclrErrorList& errors)
{
  CheckDeclr1Row(row, errors, CompanyDatabase(), UseControlTables);
}
