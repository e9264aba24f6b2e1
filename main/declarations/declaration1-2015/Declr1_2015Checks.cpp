#include "Declr1_2015Checks.h"

#include "DataSet.h"
#include "Declr12015Record.h"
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

const QStringList kKinds85 = {QStringLiteral("85")};
const QStringList kKinds28 = {QStringLiteral("28")};
const QStringList kListA =
    QStringLiteral("05 06 07 09 12 13 14 15 17 21 22 23 24 27 28 29 71 83 84 85 86 87 88 89 90 91 92")
        .split(QLatin1Char(' '));
const QStringList kListB =
    QStringLiteral("09 10 12 13 14 15 18 19 20 22 23 27 28 71 82 84 85 86 87 88 89 90 91 92").split(QLatin1Char(' '));
const QStringList kListC = QStringLiteral("15 19 22 23 28 29 71 84 85 86 87 88 89 91").split(QLatin1Char(' '));
const QStringList kListD =
    QStringLiteral("09 12 13 14 18 19 22 25 27 28 72 86 87 90 91 94 96 97").split(QLatin1Char(' '));
// Kinds whose ДСтаж positions of the hours per day must be 0.
const QList<int> kZeroHoursKinds = {9, 10, 12, 13, 14, 15, 22, 23, 71, 82, 84, 86, 87, 88, 89, 91, 92};
const QString kZeroHoursKindsText = QStringLiteral("9, 10, 12, 13, 14, 15, 22, 23, 71, 82, 84, 86, 87, 88, 89, 91, 92");

class RowCheck {
public:
  RowCheck(const DataSet& table, DeclrErrorList& errors) : t_(table), errors_(errors)
  {
    year_ = integer("F2");
    kind_ = integer("F8");
  }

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
  }

private:
  // ---- values ----
  Field* field(const char* name) const { return t_.fieldByName(QString::fromLatin1(name)); }
  bool isNull(const char* name) const { return field(name)->isNull(); }
  int integer(const char* name) const
  {
    const Field* f = field(name);
    return f->isNull() ? 0 : f->asInteger();
  }
  double number(const char* name) const
  {
    const Field* f = field(name);
    return f->isNull() ? 0.0 : f->asFloat();
  }
  QString text(const char* name) const
  {
    if (QLatin1String(name) == QLatin1String("KodPrekOsigL") && !t_.findField(QStringLiteral("KodPrekOsigL"))) {
      CodeList kinds;
      FillArt54bKinds(kinds);
      return isNull("KodPrekOsig") ? QString() : CodeListText(kinds, integer("KodPrekOsig"));
    }
    const Field* f = field(name);
    return f->isNull() ? QString() : f->asString();
  }
  bool isText(const char* name) const
  {
    if (QLatin1String(name) == QLatin1String("KodPrekOsigL")) {
      return true;
    }
    const FieldType type = field(name)->dataType();
    return type == FieldType::String || type == FieldType::WideString;
  }
  bool isFloat(const char* name) const { return field(name)->dataType() == FieldType::Float; }
  // Filled by the field's type; ZeroEmpty applies to integers (floats: 0 is always empty).
  bool filled(const char* name, bool zeroEmpty) const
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
    return !zeroEmpty || integer(name) != 0;
  }
  QString label(const char* name) const
  {
    const QString n = QString::fromLatin1(name);
    if (const Field* f = t_.findField(n)) {
      return f->displayLabel();
    }
    return Declr12015::Label(n);
  }
  bool inWindow(Window w) const { return (w.from == 0 || year_ >= w.from) && (w.to == 0 || year_ < w.to); }
  bool kindIn(const QStringList& kinds) const
  {
    if (isNull("F8")) {
      return false;
    }
    for (const QString& k : kinds) {
      if (k.toInt() == kind_) {
        return true;
      }
    }
    return false;
  }
  bool dayOfMonth(int day) const { return QDate(year_, integer("F1"), day).isValid(); }

  // ---- items ----
  void add(const char* name, const QString& message)
  {
    const QString n = QString::fromLatin1(name);
    errors_.append(DeclrErrorItem{integer("ID"), 0, n, QStringLiteral("Ред No") + QString::number(t_.recNo()),
                                  label(name), message});
  }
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
  void requireField(const char* name, bool zeroEmpty, const char* labelField = nullptr)
  {
    if (!filled(name, zeroEmpty)) {
      const char* on = labelField ? labelField : name;
      add(on, prefix({}) + label(on) + QStringLiteral(" е задължително!"));
    }
  }
  void requireFieldForKinds(const char* name, bool zeroEmpty, const QStringList& kinds)
  {
    if (kindIn(kinds) && !filled(name, zeroEmpty)) {
      add(name, QStringLiteral("За Вид осигурен ") + kinds.join(QStringLiteral(", ")) + QStringLiteral(" полето ") +
                    label(name) + QStringLiteral(" е задължително!"));
    }
  }
  void forbidField(const char* name, Window w)
  {
    if (inWindow(w) && filled(name, true)) {
      add(name, prefix(w) + label(name) + QStringLiteral(" не се попълва!"));
    }
  }
  void forbidFieldsForKinds(std::initializer_list<const char*> names, const QStringList& kinds)
  {
    for (const char* name : names) {
      if (kindIn(kinds) && filled(name, true)) {
        add(name, QStringLiteral("За Вид осигурен ") + kinds.join(QStringLiteral(", ")) + QStringLiteral(" полето ") +
                      label(name) + QStringLiteral(" не се попълва!"));
      }
    }
  }
  void exactLength(const char* name, int length, const char* labelField = nullptr)
  {
    if (!filled(name, false)) {
      return;
    }
    const QString value = isText(name) ? text(name) : QString::number(integer(name));
    if (value.size() != length) {
      const char* on = labelField ? labelField : name;
      add(on, QStringLiteral("Полето ") + label(on) + QStringLiteral(" трябва да съдържа точно ") +
                  QString::number(length) + QStringLiteral(" символа!"));
    }
  }
  static bool capitalCyrillic(QChar c) { return c >= QChar(0x0410) && c <= QChar(0x042F); }
  void allowedChars(const char* name, int charClass)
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
  void notNegative(std::initializer_list<const char*> names, Window w = {})
  {
    if (!inWindow(w)) {
      return;
    }
    for (const char* name : names) {
      if (number(name) < 0) {
        add(name, QStringLiteral("Полето ") + label(name) + QStringLiteral(" трябва да съдържа положителна стойност!"));
      }
    }
  }
  void sumDependency(const QList<const char*>& a, const QList<const char*>& b)
  {
    double sumA = 0;
    double sumB = 0;
    QStringList labelsA;
    QStringList labelsB;
    for (const char* n : a) {
      sumA += number(n);
      labelsA << label(n);
    }
    for (const char* n : b) {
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
  bool dayPair(const char* day, bool strict, const char* other)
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
    requireField("F1", true);
    requireField("F2", true);
    requireField("F4", true);
    requireField("F5", false, "F5L");
    requireField("F6", true);
    requireField("F7", true);
    requireField("F8", true);
    requireField("F56", false, "F56L");
    if (year_ <= 2016) {
      requireFieldForKinds("F33", true, kKinds28);
    }
    requireFieldForKinds("F36", true, kKinds28);
    requireFieldForKinds("F46", true, kKinds28);
  }
  void forbiddenFields()
  {
    forbidField("F49", {});
    for (const char* n : {"F33", "F34", "F35"}) {
      forbidField(n, {2017, 0});
    }
    if (year_ < 2017) {
      forbidFieldsForKinds({"F33", "F34", "F35"}, kKinds85);
    }
    forbidFieldsForKinds(
        {"F36", "F37", "F38", "F43", "F44", "F45", "F39", "F40", "F32", "F46", "F47", "F41", "F48", "F49", "F50"},
        kKinds85);
    if (year_ < 2019) {
      forbidFieldsForKinds({"F52", "F53"}, kKinds85);
    }
    forbidFieldsForKinds({"F54", "F51"}, kKinds85);
    forbidFieldsForKinds({"F29", "F28", "F27"}, kListA);
    forbidFieldsForKinds({"F25", "F26"}, kListB);
    forbidFieldsForKinds({"F50"}, kListC);
    if (year_ >= 2017) {
      forbidFieldsForKinds({"KodPrekOsigL"}, kListD);
    }
  }
  void fieldLengths()
  {
    exactLength("F2", 4);
    exactLength("F5", 1, "F5L");
    exactLength("F7", 2);
    exactLength("F28", 4);
    exactLength("F27", 1);
    exactLength("F56", 1, "F56L");
  }
  void fieldCharacters()
  {
    allowedChars("F6", 2);
    allowedChars("F7", 4);
    allowedChars("F28", 3);
  }
  void nonNegativeFields()
  {
    notNegative({"F20", "F21", "F22", "F23"});
    notNegative({"DniNeplOtpOsigStaj"}, {2019, 0});
    notNegative({"F33", "F34", "F35"}, {0, 2017});
    notNegative({"F36", "F37", "F38", "F42", "F43", "F44", "F45", "F39", "F40", "F32", "F46", "F47"});
    notNegative({"F41"}, {0, 2005});
    notNegative({"F48"}, {2005, 0});
    notNegative({"F49"}, {2005, 2011});
    notNegative({"F50"});
    notNegative({"F52", "F53"}, {2005, 2019});
    notNegative({"F54"}, {2005, 0});
    notNegative({"F24"}, {2007, 0});
    notNegative({"F51"}, {2007, 0});
  }
  void sumDependencies()
  {
    const bool upTo2016 = year_ <= 2016;
    if (upTo2016) {
      sumDependency({"F33"}, {"F34", "F35"});
      sumDependency({"F34", "F35"}, {"F33"});
    }
    sumDependency({"F32"}, {"F31"});
    sumDependency({"F46"}, {"F47"});
    sumDependency({"F47"}, {"F46"});
    sumDependency({"F48"}, {"F49"});
    sumDependency({"F49"}, {"F48"});
    if (year_ < 2019) {
      sumDependency({"F51", "F53", "F52"}, {"F50"});
    }
    sumDependency({"F37", "F38", "F41", "F42"}, {"F36"});
    const QList<const char*> grossBase = upTo2016 ? QList<const char*>{"F33", "F36"} : QList<const char*>{"F36"};
    sumDependency({"F43", "F44", "F45"}, grossBase);
    sumDependency({"F39", "F40"}, grossBase);
    sumDependency({"F37", "F38", "F42", "F43", "F44", "F45"}, {"F20", "F24"});
  }
  void personalNumber()
  {
    if (!filled("F4", true)) {
      return;
    }
    const QString value = text("F4");
    if (integer("F5") != 0) {
      if (value.size() != 10) {
        add("F4", QStringLiteral("Полето ") + label("F4") + QStringLiteral(" трябва да съдържа 10 символа!"));
      }
    } else if (!CheckEGN(value)) {
      add("F4", QStringLiteral("Полето ") + label("F4") + QStringLiteral(" не е попълнено коректно!"));
    }
  }
  void periodDays()
  {
    const int z1 = integer("F9");
    if (z1 != 0 && !dayOfMonth(z1)) {
      add("F9", QStringLiteral("Полето ") + label("F9") + QStringLiteral(" не е попълнено коректно!"));
    }
    if (!dayPair("F11", false, "F10") && !dayPair("F13", false, "F12") && !dayPair("F15", false, "F14")) {
      dayPair("F17", false, "F16");
    }
    const int p1 = integer("F10");
    if (p1 != 0) {
      if (z1 != 0 && p1 < z1) {
        add("F10", QStringLiteral("Полето ") + label("F9") + QStringLiteral(" не трябва да е по-голямо от полето ") +
                       label("F10") + QStringLiteral(" !"));
      }
      if (!dayOfMonth(p1)) {
        add("F10", QStringLiteral("Полето ") + label("F10") + QStringLiteral(" не е попълнено коректно!"));
      }
    }
    if (!dayPair("F12", true, "F11") && !dayPair("F14", true, "F13") && !dayPair("F16", true, "F15")) {
      dayPair("F18", true, "F17");
    }
  }
  static bool digitsOnly(const QString& s)
  {
    for (const QChar c : s) {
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
        add("F19",
            head + QStringLiteral("трябва да са 0 при Видове осигурен: ") + kZeroHoursKindsText + QStringLiteral("!"));
      }
      return;
    }
    if (!digitsOnly(hours)) {
      add("F19", head + QStringLiteral("трябва да съдъжат само цифри!"));
    } else if (hours[0] < QLatin1Char('1') || hours[0] > QLatin1Char('8') || hours[1] < QLatin1Char('1') ||
               hours[1] > QLatin1Char('8')) {
      add("F19", head + QStringLiteral("трябва да са между 1 и 8!"));
    }
  }
  void daysPositions(const QString& days, const QString& positions, bool withUnpaid)
  {
    const QString head = QStringLiteral("Позиции ") + positions + QStringLiteral(", на полето ДСтаж, ");
    bool ok = false;
    const int value = days.toInt(&ok);
    if (!ok) {
      add("F19", head + QStringLiteral("трябва да съдъжат само цифри!"));
      return;
    }
    int sum = integer("F20") + integer("F21") + integer("F22") + integer("F23") + integer("F24");
    if (withUnpaid) {
      sum += integer("DniNeplOtpOsigStaj");
    }
    if (value != sum) {
      add("F19", head + QStringLiteral("трябва да съответстват на сумата от полетата от 16.1 до ") +
                     (withUnpaid ? QStringLiteral("16.5") : QStringLiteral("16.4")) + QStringLiteral(" и 16.А!"));
    }
  }
  void serviceField()
  {
    const QString value = text("F19");
    if (value.isEmpty()) {
      return;
    }
    if (kind_ == 85 || kind_ == 90) {
      add("F19", QStringLiteral("За Вид осигурен - 85 и 90, полето ДСтаж не се попълва!"));
      return;
    }
    if (year_ <= 2016) {
      if (value.size() != 5) {
        add("F19", QStringLiteral("Полето ДСтаж трябва да съдържа 5 символа!"));
        return;
      }
      if (value[0] != QLatin1Char('0') && value[0] != QLatin1Char('1')) {
        add("F19", QStringLiteral("Позиция 1, на полето ДСтаж, трябва да е 0 или 1!"));
      }
      daysPositions(value.mid(1, 2), QStringLiteral("2 и 3"), false);
      hoursPositions(value.mid(3, 2), QStringLiteral("4 и 5"));
      return;
    }
    if (value.size() != 4) {
      add("F19", QStringLiteral("Полето ДСтаж трябва да съдържа 4 символа!"));
      return;
    }
    daysPositions(value.mid(0, 2), QStringLiteral("1 и 2"), year_ >= 2019);
    hoursPositions(value.mid(2, 2), QStringLiteral("3 и 4"));
  }
  void workedHours()
  {
    if (integer("F25") == 0) {
      return;
    }
    int days = integer("F20");
    if (kind_ == 21) {
      days = integer("F23") + (year_ >= 2019 ? integer("DniNeplOtpOsigStaj") : 0);
    }
    const QString service = text("F19");
    if (service.size() < 5 || !digitsOnly(service.mid(4, 1))) {
      return;
    }
    const int p = service.mid(4, 1).toInt();
    if (days == 0) {
      return;
    }
    const qint64 q = roundr(double(integer("F25") - integer("F26")) / days);
    if ((p > 1 && q != p) || (p == 1 && q >= 2)) {
      add("F25", QStringLiteral("Полето Отработени часове (16.7) намалено с Часове ИТ (16.8) трябва да е равно на "
                                "произведението на дните за осигуряване със стойността на 5-та позиция на полето "
                                "ДСтаж!"));
    }
  }
  void tenPercentLimit(const char* name)
  {
    const double limit = number("F50") * 0.1;
    if (number(name) > limit) {
      add(name, QStringLiteral("Полето ") + label(name) + QStringLiteral(" може да е до 10% от стойността на полето ") +
                    label("F50") + QStringLiteral("! (ст. ") + FloatToStrQor(limit) + QStringLiteral(")"));
    }
  }
  void summedTimeCode()
  {
    const QString e30 =
        QStringLiteral("Некоректна стойност в поле Код за сумирано изчисляване на работното време (13)");
    const int value = integer("F30");
    const QString digits = QString::number(value);
    const int d1 = digits.size() > 0 && digits[0].isDigit() ? digits[0].digitValue() : -1;
    const int d2 = digits.size() > 1 && digits[1].isDigit() ? digits[1].digitValue() : -1;
    if (kind_ == 16) {
      if (value < 10) {
        add("F30", e30);
        return;
      }
      if (d1 < 2 || d1 > 6 || d2 < 1 || d2 > 6) {
        add("F30", e30);
        return;
      }
    }
    if (value > 9 && d1 < d2) {
      add("F30", e30);
    }
    if (kind_ == 16 && integer("F9") > 0 && value > 9 && d1 == d2) {
      add("F8", QStringLiteral("Некоректна стойност в поле Вид осигурен (12)"));
    }
  }
  void specialRules()
  {
    periodDays();
    serviceField();
    workedHours();
    if (year_ < 2019) {
      tenPercentLimit("F52");
      tenPercentLimit("F53");
    }
    if (!text("F19").isEmpty()) {
      sumDependency({"F36"}, {"F37", "F38"});
    }
    if (year_ < 2015) {
      add("F2", QStringLiteral("Полето ") + label("F2") + QStringLiteral(" трябва да е по-голямо от 2014"));
    }
    if (kind_ == 11) {
      add("F8", QStringLiteral("Код за вид осигурен 11 е невалиден"));
    }
    summedTimeCode();
  }
  void termination()
  {
    const int code = integer("KodPrekOsig");
    if (year_ < 2017 || (code != 1 && code != 2)) {
      return;
    }
    bool ended = !isNull("F10");
    const char* starts[] = {"F11", "F13", "F15", "F17"};
    const char* stops[] = {"F12", "F14", "F16", "F18"};
    for (int i = 0; i < 4 && ended; ++i) {
      if (!isNull(starts[i]) && isNull(stops[i])) {
        ended = false;
      }
    }
    if (!ended) {
      add("KodPrekOsigL", QStringLiteral("Некоректна стойност в поле ") + label("KodPrekOsigL") +
                              QStringLiteral(" - осигуряването не е прекратено"));
    }
  }

  const DataSet& t_;
  DeclrErrorList& errors_;
  int year_ = 0;
  int kind_ = 0;
};

} // namespace Internal::Declr1_2015Checks

void CheckDeclr12015Row(const DataSet& table, DeclrErrorList& errors)
{
  Internal::Declr1_2015Checks::RowCheck(table, errors).run();
}

bool CheckDeclr12015Employer(const QString& bulstat, DeclrErrorList& errors)
{
  if (CheckBulstat(bulstat)) {
    return true;
  }
  errors.append(EmployerBulstatError());
  return false;
}
