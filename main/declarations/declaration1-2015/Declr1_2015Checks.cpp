/*
 * Checks one row of the declaration against its rules and appends an error item for each breach
 * found, without changing the row. Fields resolves the columns once per data set; a RowCheck is
 * then made for the row the data set stands on, caches its year and insured kind, and runs the
 * rule groups in a fixed order, which is also the order of the messages. Rules read null numbers
 * as 0 unless they ask for null themselves. Declr12015RowChecker keeps the resolved columns for
 * checking many rows, while CheckDeclr12015Row() resolves them for a single one.
 */
#include "Declr1_2015Checks.h"

#include "DataSet.h"
#include "Declr12015Record.h"
#include "Declr12015Writer.h"
#include "GlobalUFormat.h"
#include "GlobalUNumbers.h"
#include "IdentValidators.h"
#include "ReferenceData.h"

#include <QDate>
#include <QStringList>

#include <initializer_list>

namespace Internal::Declr1_2015Checks {

// Year window of a rule: applies when From is 0 or the year is at least From,
// and To is 0 or the year is below To.
struct Window {
  int from = 0;
  int to = 0;
};

// The columns the rules read, by position (the lookup columns last: a data
// set without look-ups has none of them).
namespace C {
// The values index kNames, so both lists must keep the same order. Two more rules hold: F31 to F54
// stay consecutive, because amountWidths() walks them as a range, and F5L stays the first look-up,
// because Fields treats the columns before it as mandatory.
enum Col : int {
  ID, F1, F2, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35, F36, F37, F38, F39, F40, F41, F42, F43, F44, F45, F46, F47, F48, F49, F50, F51, F52, F53, F54, F56, KodPrekOsig, DniNeplOtpOsigStaj, F5L, F56L, KodPrekOsigL, Count
};
} // namespace C
using Col = C::Col;
const char* const kNames[] = {"ID", "F1", "F2", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32", "F33", "F34", "F35", "F36", "F37", "F38", "F39", "F40", "F41", "F42", "F43", "F44", "F45", "F46", "F47", "F48", "F49", "F50", "F51", "F52", "F53", "F54", "F56", "KodPrekOsig", "DniNeplOtpOsigStaj", "F5L", "F56L", "KodPrekOsigL"};
// This compares the lengths alone; two names swapped in one list would still compile and make
// rules read the wrong column.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == C::Count);

// A kinds list: the codes as numbers and the text the messages show.
struct Kinds {
  // Codes lose their leading zero while the text keeps it: "05 06" gives the numbers 5 and 6 and
  // the text "05, 06".
  explicit Kinds(const char* list)
  {
    const QStringList parts = QString::fromLatin1(list).split(QLatin1Char(' '));
    text = parts.join(QStringLiteral(", "));
    for (const QString& p : parts) {
      codes.append(p.toInt());
    }
  }
  QList<int> codes;
  QString text;
};

const Kinds kKinds85("85");
const Kinds kKinds28("28");
// Lists A to D name the kinds for which forbiddenFields() bars some fields: A for F27 to F29, B
// for the hours F25 and F26, C for F50, and D for the termination code from 2017.
const Kinds kListA("05 06 07 09 12 13 14 15 17 21 22 23 24 27 28 29 71 83 84 85 86 87 88 89 90 91 92");
const Kinds kListB("09 10 12 13 14 15 18 19 20 22 23 27 28 71 82 84 85 86 87 88 89 90 91 92");
const Kinds kListC("15 19 22 23 28 29 71 84 85 86 87 88 89 91");
const Kinds kListD("09 12 13 14 18 19 22 25 27 28 72 86 87 90 91 94 96 97");
// Kinds whose ДСтаж positions of the hours per day must be 0.
const QList<int> kZeroHoursKinds = {9, 10, 12, 13, 14, 15, 22, 23, 71, 82, 84, 86, 87, 88, 89, 91, 92};
// Written out separately for the message, so a change to the list above must be repeated here.
const QString kZeroHoursKindsText = QStringLiteral("9, 10, 12, 13, 14, 15, 22, 23, 71, 82, 84, 86, 87, 88, 89, 91, 92");

// The fields of the rules, looked up once per data set.
class Fields {
public:
  // Keeps a reference to the data set and pointers to its fields, so the data set must outlive
  // this object and keep those fields. The first pass leaves null for a missing column; the second
  // lets a missing table column raise an error, while missing look-ups stay null.
  explicit Fields(const DataSet& table) : t_(table)
  {
    for (int c = 0; c < C::Count; ++c) {
      f_[c] = table.findField(QString::fromLatin1(kNames[c]));
    }
    for (int c = 0; c < C::F5L; ++c) {
      if (!f_[c]) {
        table.fieldByName(QString::fromLatin1(kNames[c])); // raises the data set's error
      }
    }
  }
  Field* at(Col c) const { return f_[c]; }
  const DataSet& table() const { return t_; }

private:
  const DataSet& t_;
  Field* f_[C::Count] = {};
};

// Serves a single row: year and kind are read in the constructor, so a new object is needed after
// the data set moves to another row.
class RowCheck {
public:
  RowCheck(const Fields& fields, DeclrErrorList& errors) : fields_(fields), t_(fields.table()), errors_(errors)
  {
    year_ = integer(C::F2);
    kind_ = integer(C::F8);
  }

  // A group that finds errors does not stop the later ones, so the user gets the row's errors in
  // one pass. A row without a year goes through as year 0 and meets the rules for the older years.
  void run()
  {
    requiredFields();
    forbiddenFields();
    fieldLengths();
    fieldCharacters();
    nonNegativeFields();
    sumDependencies();
    personalNumber();
    specialRules();
    termination();
    amountWidths();
  }

private:
  // ---- values ----
  Field* field(Col name) const { return fields_.at(name); }
  bool isNull(Col name) const { return field(name)->isNull(); }
  int integer(Col name) const
  {
    const Field* f = field(name);
    return f->isNull() ? 0 : f->asInteger();
  }
  double number(Col name) const
  {
    const Field* f = field(name);
    return f->isNull() ? 0.0 : f->asFloat();
  }
  QString text(Col name) const
  {
    // A data set without look-up fields has no KodPrekOsigL, so its text is found from the stored
    // code in a freshly filled list. Null gives an empty text.
    if (name == C::KodPrekOsigL && !fields_.at(C::KodPrekOsigL)) {
      CodeList kinds;
      FillArt54bKinds(kinds);
      return isNull(C::KodPrekOsig) ? QString() : CodeListText(kinds, integer(C::KodPrekOsig));
    }
    const Field* f = field(name);
    return f->isNull() ? QString() : f->asString();
  }
  bool isText(Col name) const
  {
    // Answered before the field is touched, because this look-up may be absent and field() would
    // then return null.
    if (name == C::KodPrekOsigL) {
      return true;
    }
    const FieldType type = field(name)->dataType();
    return type == FieldType::String || type == FieldType::WideString;
  }
  bool isFloat(Col name) const { return field(name)->dataType() == FieldType::Float; }
  // Filled by the field's type; ZeroEmpty applies to integers (floats: 0 is always empty).
  bool filled(Col name, bool zeroEmpty) const
  {
    if (isText(name)) {
      return !text(name).isEmpty();
    }
    if (isNull(name)) {
      return false;
    }
    if (isFloat(name)) {
      return number(name) != 0.0;
    }
    // With zeroEmpty false a stored 0 counts as filled. F5 needs this: 0 is a valid code there,
    // the one for which personalNumber() runs CheckEGN().
    return !zeroEmpty || integer(name) != 0;
  }
  QString label(Col name) const
  {
    // Look-up columns may be missing from the data set; their label then comes from the
    // declaration's own tables.
    if (const Field* f = fields_.at(name)) {
      return f->displayLabel();
    }
    return Declr12015::Label(QString::fromLatin1(kNames[name]));
  }
  bool inWindow(Window w) const { return (w.from == 0 || year_ >= w.from) && (w.to == 0 || year_ < w.to); }
  bool kindIn(const Kinds& kinds) const { return !isNull(C::F8) && kinds.codes.contains(kind_); }
  // True when the day exists in the row's month: 30 fails for February. QDate knows no year 0, so
  // with an empty F2 every day fails.
  bool dayOfMonth(int day) const { return QDate(year_, integer(C::F1), day).isValid(); }

  // An amount the file cannot carry: the send would refuse the row.
  void amountWidths()
  {
    // Slot 0 is F31 and slot 23 is F54. The result names the columns that are too wide, and the
    // loop below turns the name back into a position for add().
    const Field* amounts[24] = {};
    for (int c = C::F31; c <= C::F54; ++c) {
      amounts[c - C::F31] = field(Col(c));
    }
    for (const AgencyWideAmount& a : Declr12015WideAmounts(year_, amounts)) {
      for (int c = C::F31; c <= C::F54; ++c) {
        if (a.field.compare(QLatin1String(kNames[c]), Qt::CaseInsensitive) == 0) {
          add(Col(c), AgencyAmountTooWide(a.value, a.precision, a.digits));
        }
      }
    }
  }

  // ---- items ----
  void add(Col name, const QString& message)
  {
    const QString n = QString::fromLatin1(kNames[name]);
    errors_.append(DeclrErrorItem{integer(C::ID), 0, n, QStringLiteral("Ред No") + QString::number(t_.recNo()),
                                  label(name), message});
  }
  // The window {2017, 0} gives "От 2017г. полето ", and an empty window gives the plain "Полето ".
  static QString prefix(Window w)
  {
    if (w.from && w.to) {
      return QStringLiteral("За периода от %1г. - %2г. полето ").arg(w.from).arg(w.to);
    }
    if (w.from) {
      return QStringLiteral("От %1г. полето ").arg(w.from);
    }
    if (w.to) {
      return QStringLiteral("До %1г. полето ").arg(w.to);
    }
    return QStringLiteral("Полето ");
  }

  // ---- rules ----
  void requireField(Col name, bool zeroEmpty, Col labelField = C::Count)
  {
    if (!filled(name, zeroEmpty)) {
      Col on = labelField != C::Count ? labelField : name;
      add(on, prefix({}) + label(on) + QStringLiteral(" е задължително!"));
    }
  }
  void requireFieldForKinds(Col name, bool zeroEmpty, const Kinds& kinds)
  {
    if (kindIn(kinds) && !filled(name, zeroEmpty)) {
      add(name, QStringLiteral("За Вид осигурен ") + kinds.text + QStringLiteral(" полето ") +
                    label(name) + QStringLiteral(" е задължително!"));
    }
  }
  void forbidField(Col name, Window w)
  {
    // A stored 0 counts as not filled, so a zero in a barred number column is no error.
    if (inWindow(w) && filled(name, true)) {
      add(name, prefix(w) + label(name) + QStringLiteral(" не се попълва!"));
    }
  }
  void forbidFieldsForKinds(std::initializer_list<Col> names, const Kinds& kinds)
  {
    for (Col name : names) {
      if (kindIn(kinds) && filled(name, true)) {
        add(name, QStringLiteral("За Вид осигурен ") + kinds.text + QStringLiteral(" полето ") +
                      label(name) + QStringLiteral(" не се попълва!"));
      }
    }
  }
  // An empty value passes here, as requiredFields() deals with the mandatory ones. Numbers are
  // measured by their decimal text: F27 = 7 has length 1 and passes, while 10 has length 2 and is
  // reported.
  void exactLength(Col name, int length, Col labelField = C::Count)
  {
    if (!filled(name, false)) {
      return;
    }
    const QString value = isText(name) ? text(name) : QString::number(integer(name));
    if (value.size() != length) {
      Col on = labelField != C::Count ? labelField : name;
      add(on, QStringLiteral("Полето ") + label(on) + QStringLiteral(" трябва да съдържа точно ") +
                  QString::number(length) + QStringLiteral(" символа!"));
    }
  }
  static bool capitalCyrillic(QChar c) { return c >= QChar(0x0410) && c <= QChar(0x042F); }
  // Lower case passes because the text is raised to capitals first. Latin letters that look like
  // Cyrillic ones are refused, since the test goes by character code. Class 2 also allows blank,
  // hyphen and point, class 3 takes the digits 0 to 9, and other values, such as the 4 used for
  // F7, take capital Cyrillic letters alone. One error is given, for the first wrong character.
  void allowedChars(Col name, int charClass)
  {
    const QString value = text(name).toUpper();
    for (const QChar c : value) {
      bool ok = false;
      switch (charClass) {
      case 2:
        ok = capitalCyrillic(c) || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.');
        break;
      case 3:
        ok = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        break;
      default:
        ok = capitalCyrillic(c);
        break;
      }
      if (!ok) {
        add(name, QStringLiteral("Полето ") + label(name) + QStringLiteral(" съдържа забранен символ: \"") + c +
                      QStringLiteral("\"!"));
        return;
      }
    }
  }
  void notNegative(std::initializer_list<Col> names, Window w = {})
  {
    if (!inWindow(w)) {
      return;
    }
    for (Col name : names) {
      // Null reads as 0, and 0 passes; values below 0 are reported.
      if (number(name) < 0) {
        add(name, QStringLiteral("Полето ") + label(name) + QStringLiteral(" трябва да съдържа положителна стойност!"));
      }
    }
  }
  // A one-way rule: when the sum over a is not 0, the sum over b must not be 0 either. With F46 =
  // 500 and F47 empty the error goes to F47. A rule meant both ways needs a second call with the
  // lists swapped. The error lands on the first column of b, so the order within b decides where
  // the user is sent.
  void sumDependency(const QList<Col>& a, const QList<Col>& b)
  {
    double sumA = 0;
    double sumB = 0;
    QStringList labelsA;
    QStringList labelsB;
    for (Col n : a) {
      sumA += number(n);
      labelsA << label(n);
    }
    for (Col n : b) {
      sumB += number(n);
      labelsB << label(n);
    }
    if (sumA == 0.0 || sumB != 0.0) {
      return;
    }
    const QString first = a.size() == 1
                              ? QStringLiteral("Когато стойността на полето ") + labelsA.first() +
                                    QStringLiteral(" е различна от 0, трябва ")
                              : QStringLiteral("Когато сумата на полетата: ") + labelsA.join(QStringLiteral(", ")) +
                                    QStringLiteral(" различна от 0, трябва ");
    const QString second = b.size() == 1 ? QStringLiteral("стойността на полето ") + labelsB.first() +
                                               QStringLiteral(" да е различна от 0!")
                                         : QStringLiteral("сумата на полетата: ") + labelsB.join(QStringLiteral(", ")) +
                                               QStringLiteral(" да е различна от 0!");
    add(b.first(), first + second);
  }
  // Compares a day with the one that must precede it and tells whether it added an error. With
  // strict true the two may be equal, with false they may not. A second period starting on 10
  // after a first one ending on 10 (F11, F10, false) is an error, while a period running from 10
  // to 10 (F12, F11, true) is accepted. An empty day returns false and passes.
  bool dayPair(Col day, bool strict, Col other)
  {
    const int d = integer(day);
    if (d == 0) {
      return false;
    }
    const int before = int(errors_.size());
    if (integer(other) == 0) {
      add(day, QStringLiteral("Полето ") + label(day) + QStringLiteral(" не трябва да е попълнено!"));
    } else if (integer(other) > d || (!strict && integer(other) == d)) {
      add(day, QStringLiteral("Полето ") + label(other) + QStringLiteral(" не трябва да е по-голямо") +
                   (strict ? QString() : QStringLiteral(" или равно")) + QStringLiteral(" на полето ") + label(day) +
                   QStringLiteral("!"));
    }
    if (!dayOfMonth(d)) {
      add(day, QStringLiteral("Полето ") + label(day) + QStringLiteral(" не е образува коректна дата!"));
    }
    return int(errors_.size()) > before;
  }

  // ---- groups ----
  void requiredFields()
  {
    requireField(C::F1, true);
    requireField(C::F2, true);
    requireField(C::F4, true);
    // For F5 and F56 a stored 0 is a code, so only null is reported as missing.
    requireField(C::F5, false, C::F5L);
    requireField(C::F6, true);
    requireField(C::F7, true);
    requireField(C::F8, true);
    requireField(C::F56, false, C::F56L);
    if (year_ <= 2016) {
      requireFieldForKinds(C::F33, true, kKinds28);
    }
    requireFieldForKinds(C::F36, true, kKinds28);
    requireFieldForKinds(C::F46, true, kKinds28);
  }
  void forbiddenFields()
  {
    forbidField(C::F49, {});
    for (Col n : {C::F33, C::F34, C::F35}) {
      forbidField(n, {2017, 0});
    }
    // From 2017 the loop above bars these three columns for all kinds; the year limit keeps kind
    // 85 from being reported twice for them.
    if (year_ < 2017) {
      forbidFieldsForKinds({C::F33, C::F34, C::F35}, kKinds85);
    }
    forbidFieldsForKinds(
        {C::F36, C::F37, C::F38, C::F43, C::F44, C::F45, C::F39, C::F40, C::F32, C::F46, C::F47, C::F41, C::F48, C::F49, C::F50},
        kKinds85);
    if (year_ < 2019) {
      forbidFieldsForKinds({C::F52, C::F53}, kKinds85);
    }
    forbidFieldsForKinds({C::F54, C::F51}, kKinds85);
    forbidFieldsForKinds({C::F29, C::F28, C::F27}, kListA);
    forbidFieldsForKinds({C::F25, C::F26}, kListB);
    forbidFieldsForKinds({C::F50}, kListC);
    if (year_ >= 2017) {
      forbidFieldsForKinds({C::KodPrekOsigL}, kListD);
    }
  }
  void fieldLengths()
  {
    exactLength(C::F2, 4);
    exactLength(C::F5, 1, C::F5L);
    exactLength(C::F7, 2);
    exactLength(C::F28, 4);
    exactLength(C::F27, 1);
    exactLength(C::F56, 1, C::F56L);
  }
  void fieldCharacters()
  {
    allowedChars(C::F6, 2);
    allowedChars(C::F7, 4);
    allowedChars(C::F28, 3);
  }
  void nonNegativeFields()
  {
    notNegative({C::F20, C::F21, C::F22, C::F23});
    notNegative({C::DniNeplOtpOsigStaj}, {2019, 0});
    notNegative({C::F33, C::F34, C::F35}, {0, 2017});
    notNegative({C::F36, C::F37, C::F38, C::F42, C::F43, C::F44, C::F45, C::F39, C::F40, C::F32, C::F46, C::F47});
    notNegative({C::F41}, {0, 2005});
    notNegative({C::F48}, {2005, 0});
    notNegative({C::F49}, {2005, 2011});
    notNegative({C::F50});
    // The upper bound is excluded, so 2018 is the last year checked, in step with the "year_ <
    // 2019" tests used elsewhere for F52 and F53.
    notNegative({C::F52, C::F53}, {2005, 2019});
    notNegative({C::F54}, {2005, 0});
    notNegative({C::F24}, {2007, 0});
    notNegative({C::F51}, {2007, 0});
  }
  void sumDependencies()
  {
    const bool upTo2016 = year_ <= 2016;
    if (upTo2016) {
      // Called in both directions: F33 needs F34 or F35, and either of those needs F33.
      sumDependency({C::F33}, {C::F34, C::F35});
      sumDependency({C::F34, C::F35}, {C::F33});
    }
    sumDependency({C::F32}, {C::F31});
    sumDependency({C::F46}, {C::F47});
    sumDependency({C::F47}, {C::F46});
    sumDependency({C::F48}, {C::F49});
    sumDependency({C::F49}, {C::F48});
    if (year_ < 2019) {
      sumDependency({C::F51, C::F53, C::F52}, {C::F50});
    }
    sumDependency({C::F37, C::F38, C::F41, C::F42}, {C::F36});
    // Through 2016 either F33 or F36 can be the base, and the error lands on F33, the first in the
    // list. From 2017, when F33 is barred, F36 alone must be filled.
    const QList<Col> grossBase = upTo2016 ? QList<Col>{C::F33, C::F36} : QList<Col>{C::F36};
    sumDependency({C::F43, C::F44, C::F45}, grossBase);
    sumDependency({C::F39, C::F40}, grossBase);
    // Percentages need days behind them: at least one of F20 and F24, with the error placed on
    // F20.
    sumDependency({C::F37, C::F38, C::F42, C::F43, C::F44, C::F45}, {C::F20, C::F24});
  }
  void personalNumber()
  {
    if (!filled(C::F4, true)) {
      return;
    }
    const QString value = text(C::F4);
    // A code other than 0 in F5 means the number is checked for its length of 10 alone. With 0 or
    // an empty F5 it must pass CheckEGN().
    if (integer(C::F5) != 0) {
      if (value.size() != 10) {
        add(C::F4, QStringLiteral("Полето ") + label(C::F4) + QStringLiteral(" трябва да съдържа 10 символа!"));
      }
    } else if (!CheckEGN(value)) {
      add(C::F4, QStringLiteral("Полето ") + label(C::F4) + QStringLiteral(" не е попълнено коректно!"));
    }
  }
  // Periods lie in pairs, start then end: F9 and F10, F11 and F12, up to F17 and F18. The first
  // pair has its own tests because no day precedes F9.
  void periodDays()
  {
    const int z1 = integer(C::F9);
    if (z1 != 0 && !dayOfMonth(z1)) {
      add(C::F9, QStringLiteral("Полето ") + label(C::F9) + QStringLiteral(" не е попълнено коректно!"));
    }
    // Later starts must fall after the previous end. The chain stops at the first pair with an
    // error, so one wrong day does not bring a row of errors after it; empty days return false and
    // let the chain go on.
    if (!dayPair(C::F11, false, C::F10) && !dayPair(C::F13, false, C::F12) && !dayPair(C::F15, false, C::F14)) {
      dayPair(C::F17, false, C::F16);
    }
    const int p1 = integer(C::F10);
    if (p1 != 0) {
      if (z1 != 0 && p1 < z1) {
        add(C::F10, QStringLiteral("Полето ") + label(C::F9) + QStringLiteral(" не трябва да е по-голямо от полето ") +
                       label(C::F10) + QStringLiteral(" !"));
      }
      if (!dayOfMonth(p1)) {
        add(C::F10, QStringLiteral("Полето ") + label(C::F10) + QStringLiteral(" не е попълнено коректно!"));
      }
    }
    // Ends may equal their own start, which allows a period of one day. This chain also stops at
    // its first error, independently of the one for the starts.
    if (!dayPair(C::F12, true, C::F11) && !dayPair(C::F14, true, C::F13) && !dayPair(C::F16, true, C::F15)) {
      dayPair(C::F18, true, C::F17);
    }
  }
  static bool digitsOnly(const QString& s)
  {
    for (const QChar c : s) {
      // isDigit() also accepts digits of other scripts, hence the extra limit to ASCII.
      if (!c.isDigit() || c.unicode() > 127) {
        return false;
      }
    }
    return !s.isEmpty();
  }
  // The positions of the hours per day (the last two characters of ДСтаж).
  void hoursPositions(const QString& hours, const QString& positions)
  {
    const QString head = QStringLiteral("Позиции ") + positions + QStringLiteral(", на полето ДСтаж, ");
    if (kZeroHoursKinds.contains(kind_)) {
      if (hours != QLatin1String("00")) {
        add(C::F19,
            head + QStringLiteral("трябва да са 0 при Видове осигурен: ") + kZeroHoursKindsText + QStringLiteral("!"));
      }
      return;
    }
    if (!digitsOnly(hours)) {
      add(C::F19, head + QStringLiteral("трябва да съдъжат само цифри!"));
    } else if (hours[0] < QLatin1Char('1') || hours[0] > QLatin1Char('8') || hours[1] < QLatin1Char('1') ||
               hours[1] > QLatin1Char('8')) {
      add(C::F19, head + QStringLiteral("трябва да са между 1 и 8!"));
    }
  }
  void daysPositions(const QString& days, const QString& positions, bool withUnpaid)
  {
    const QString head = QStringLiteral("Позиции ") + positions + QStringLiteral(", на полето ДСтаж, ");
    bool ok = false;
    const int value = days.toInt(&ok);
    if (!ok) {
      add(C::F19, head + QStringLiteral("трябва да съдъжат само цифри!"));
      return;
    }
    // With F20 = 20, F21 = 1, F24 = 1 and the rest empty the sum is 22, so the positions must read
    // "22". From 2019 the days in DniNeplOtpOsigStaj are added.
    int sum = integer(C::F20) + integer(C::F21) + integer(C::F22) + integer(C::F23) + integer(C::F24);
    if (withUnpaid) {
      sum += integer(C::DniNeplOtpOsigStaj);
    }
    if (value != sum) {
      add(C::F19, head + QStringLiteral("трябва да съответстват на сумата от полетата от 16.1 до ") +
                     (withUnpaid ? QStringLiteral("16.5") : QStringLiteral("16.4")) + QStringLiteral(" и 16.А!"));
    }
  }
  // Through 2016 the value has five characters: "02288" splits into a leading 0, days 22 and hours
  // 88. From 2017 the leading one is gone and the same data reads "2288". A wrong length ends the
  // check, because the positions would then be cut from the wrong places.
  void serviceField()
  {
    const QString value = text(C::F19);
    if (value.isEmpty()) {
      return;
    }
    if (kind_ == 85 || kind_ == 90) {
      add(C::F19, QStringLiteral("За Вид осигурен - 85 и 90, полето ДСтаж не се попълва!"));
      return;
    }
    if (year_ <= 2016) {
      if (value.size() != 5) {
        add(C::F19, QStringLiteral("Полето ДСтаж трябва да съдържа 5 символа!"));
        return;
      }
      if (value[0] != QLatin1Char('0') && value[0] != QLatin1Char('1')) {
        add(C::F19, QStringLiteral("Позиция 1, на полето ДСтаж, трябва да е 0 или 1!"));
      }
      daysPositions(value.mid(1, 2), QStringLiteral("2 и 3"), false);
      hoursPositions(value.mid(3, 2), QStringLiteral("4 и 5"));
      return;
    }
    if (value.size() != 4) {
      add(C::F19, QStringLiteral("Полето ДСтаж трябва да съдържа 4 символа!"));
      return;
    }
    daysPositions(value.mid(0, 2), QStringLiteral("1 и 2"), year_ >= 2019);
    hoursPositions(value.mid(2, 2), QStringLiteral("3 и 4"));
  }
  void workedHours()
  {
    if (integer(C::F25) == 0) {
      return;
    }
    int days = integer(C::F20);
    // Kind 21 counts its days in F23, joined from 2019 by the unpaid leave days.
    if (kind_ == 21) {
      days = integer(C::F23) + (year_ >= 2019 ? integer(C::DniNeplOtpOsigStaj) : 0);
    }
    const QString service = text(C::F19);
    if (service.size() < 5 || !digitsOnly(service.mid(4, 1))) {
      return;
    }
    const int p = service.mid(4, 1).toInt();
    // Also guards the division below.
    if (days == 0) {
      return;
    }
    // Average hours per day without the overtime of F26: 176 hours over 22 days give 8, which must
    // equal the fifth character. When that character is 1, an average rounded to less than 2 is
    // enough, so part of an hour per day passes.
    const qint64 q = roundr(double(integer(C::F25) - integer(C::F26)) / days);
    if ((p > 1 && q != p) || (p == 1 && q >= 2)) {
      add(C::F25, QStringLiteral("Полето Отработени часове (16.7) намалено с Часове ИТ (16.8) трябва да е равно на "
                                "произведението на дните за осигуряване със стойността на 5-та позиция на полето "
                                "ДСтаж!"));
    }
  }
  void tenPercentLimit(Col name)
  {
    // With F50 = 1000 the limit is 100, and 120 is reported. With F50 empty the limit is 0, so any
    // positive amount is reported.
    const double limit = number(C::F50) * 0.1;
    if (number(name) > limit) {
      add(name, QStringLiteral("Полето ") + label(name) + QStringLiteral(" може да е до 10% от стойността на полето ") +
                    label(C::F50) + QStringLiteral("! (ст. ") + FloatToStrQor(limit) + QStringLiteral(")"));
    }
  }
  void summedTimeCode()
  {
    const QString e30 =
        QStringLiteral("Некоректна стойност в поле Код за сумирано изчисляване на работното време (13)");
    const int value = integer(C::F30);
    const QString digits = QString::number(value);
    // -1 marks a missing digit: for 5, d1 is 5 and d2 is -1.
    const int d1 = digits.size() > 0 && digits[0].isDigit() ? digits[0].digitValue() : -1;
    const int d2 = digits.size() > 1 && digits[1].isDigit() ? digits[1].digitValue() : -1;
    // Kind 16 must have a code of at least two digits, the first from 2 to 6 and the second from 1
    // to 6. The early returns keep the general test below from reporting the same code again.
    if (kind_ == 16) {
      if (value < 10) {
        add(C::F30, e30);
        return;
      }
      if (d1 < 2 || d1 > 6 || d2 < 1 || d2 > 6) {
        add(C::F30, e30);
        return;
      }
    }
    // For all kinds the first digit may not be smaller than the second: 32 passes, 23 is reported.
    if (value > 9 && d1 < d2) {
      add(C::F30, e30);
    }
    // Here the code itself is accepted, but equal digits such as 33 do not go with kind 16 when F9
    // holds a start day, so the error falls on the kind in F8.
    if (kind_ == 16 && integer(C::F9) > 0 && value > 9 && d1 == d2) {
      add(C::F8, QStringLiteral("Некоректна стойност в поле Вид осигурен (12)"));
    }
  }
  void specialRules()
  {
    periodDays();
    serviceField();
    workedHours();
    if (year_ < 2019) {
      tenPercentLimit(C::F52);
      tenPercentLimit(C::F53);
    }
    // A row with ДСтаж filled and a gross amount in F36 must also have a percentage in F37 or F38.
    if (!text(C::F19).isEmpty()) {
      sumDependency({C::F36}, {C::F37, C::F38});
    }
    // An empty year reads as 0 and gets this message besides the one from requiredFields().
    if (year_ < 2015) {
      add(C::F2, QStringLiteral("Полето ") + label(C::F2) + QStringLiteral(" трябва да е по-голямо от 2014"));
    }
    if (kind_ == 11) {
      add(C::F8, QStringLiteral("Код за вид осигурен 11 е невалиден"));
    }
    summedTimeCode();
  }
  // From 2017, termination codes 1 and 2 require that the insurance has ended: F10 is filled and
  // each later start has its end. F11 = 15 with F12 null counts as still running. The test is for
  // null, so a stored 0 counts as filled. The error goes to the look-up column, whose label is
  // found even when the data set lacks that field.
  void termination()
  {
    const int code = integer(C::KodPrekOsig);
    if (year_ < 2017 || (code != 1 && code != 2)) {
      return;
    }
    bool ended = !isNull(C::F10);
    Col starts[] = {C::F11, C::F13, C::F15, C::F17};
    Col stops[] = {C::F12, C::F14, C::F16, C::F18};
    for (int i = 0; i < 4 && ended; ++i) {
      if (!isNull(starts[i]) && isNull(stops[i])) {
        ended = false;
      }
    }
    if (!ended) {
      add(C::KodPrekOsigL, QStringLiteral("Некоректна стойност в поле ") + label(C::KodPrekOsigL) +
                              QStringLiteral(" - осигуряването не е прекратено"));
    }
  }

  const Fields& fields_;
  const DataSet& t_;
  DeclrErrorList& errors_;
  int year_ = 0;
  int kind_ = 0;
};

} // namespace Internal::Declr1_2015Checks

// Resolves the columns once, so checking many rows of the same data set does not repeat the
// look-up by name. The data set must outlive the checker.
Declr12015RowChecker::Declr12015RowChecker(const DataSet& table)
    : fields_(std::make_unique<Internal::Declr1_2015Checks::Fields>(table))
{
}

// Defined here, where Fields is a complete type, as unique_ptr needs that to delete it.
Declr12015RowChecker::~Declr12015RowChecker() = default;

// Checks the row the data set stands on now and adds to the list without clearing it, so a caller
// can gather the errors of several rows.
void Declr12015RowChecker::check(DeclrErrorList& errors) const
{
  Internal::Declr1_2015Checks::RowCheck(*fields_, errors).run();
}

void CheckDeclr12015Row(const DataSet& table, DeclrErrorList& errors) { Declr12015RowChecker(table).check(errors); }

// Concerns the employer's number and not a row, so it stands apart from the row checks. False
// means that one error was appended; on true the list is unchanged.
bool CheckDeclr12015Employer(const QString& bulstat, DeclrErrorList& errors)
{
  if (CheckBulstat(bulstat)) {
    return true;
  }
  errors.append(EmployerBulstatError());
  return false;
}
