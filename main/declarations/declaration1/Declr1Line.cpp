/*
 * Turns a row of Declaration 1 into one comma-separated record and reads such a record back into
 * an import table. Both directions are positional: MakeDeclr1Line appends fields in a fixed order
 * and ParseDeclr1Line takes them off the front in that order, so a field added or moved in one
 * must change in the other. The row's year adds fields from 2003, 2005 and 2007 and, through
 * Declr1AmountFields, sets the decimals of the amounts. That table also serves Declr1WideAmounts,
 * which collects amounts that do not fit, where the writer refuses the row.
 */
#include "Declr1Line.h"

#include "AgencyFileWriter.h"
#include "DataSet.h"
#include "GlobalUText.h"
#include "IdentValidators.h"
#include "ImportRun.h"
#include "QorException.h"

#include <QStringList>

#include <algorithm>

namespace Internal::Declr1LineImpl {

QString text(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? QString() : f->asString();
}

// Null counts as 0.0, so an unset amount still goes into the line as a number.
double amount(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? 0.0 : f->asFloat();
}

QString wholeOrZero(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? QStringLiteral("0") : QString::number(f->asInteger());
}

// Every comma and double quote replaced by a blank: the value can't split the line.
QString cleaned(const QString& value)
{
  QString t = value;
  t.replace(QLatin1Char(','), QLatin1Char(' '));
  t.replace(QLatin1Char('"'), QLatin1Char(' '));
  return t;
}

QString quoted(const QString& value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

QString stripped(QString value)
{
  StripLeadingZeros(value);
  return value;
}

QString zeroWhenEmpty(const QString& value) { return value.isEmpty() ? QStringLiteral("0") : value; }

// A line break inside a value would end the agency's record.
void refuseBreaks(const DataSet& row, const QString& value, const char* name)
{
  if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
    throw AgencyValueRefused{QStringLiteral("Ред No") + QString::number(row.recNo()) + QStringLiteral(": Полето ") +
                             row.fieldByName(QLatin1String(name))->displayLabel() +
                             QStringLiteral(" съдържа забранен символ: \"нов ред\"!")};
  }
}

// The break test has to run on the raw value: cleaned replaces just commas and quotes, so a line
// break would pass through it into the record.
QString checked(const DataSet& row, const char* name)
{
  const QString value = text(row, name);
  refuseBreaks(row, value, name);
  return value;
}

// Position 47: the health insurance code.
QString healthCode(const DataSet& row, int year)
{
  const QString vz = cleaned(checked(row, "VZOsiguren"));
  if (year < 2003) {
    return vz;
  }
  // From 2003 a nonzero VOsiguren takes the place of VZOsiguren, except that 27, or a VZOsiguren
  // that is blank or 0, gives 0. For example, VOsiguren 01 with VZOsiguren 05 gives 01, while an
  // empty VOsiguren counts as 0 and leaves 05.
  const QString vo = text(row, "VOsiguren").trimmed();
  bool ok = true;
  // Empty text skips the conversion, which would fail on it and refuse the row; ok starts as true
  // for that case.
  const int number = vo.isEmpty() ? 0 : vo.toInt(&ok);
  if (!ok) {
    throw AgencyValueRefused{QStringLiteral("Ред No") + QString::number(row.recNo()) +
                             QStringLiteral(": Полето Вид осигурен трябва да бъде цяло число!")};
  }
  if (number == 0) {
    return vz;
  }
  const QString vzTrimmed = vz.trimmed();
  if (vo == QLatin1String("27") || vzTrimmed.isEmpty() || vzTrimmed == QLatin1String("0")) {
    return QStringLiteral("0");
  }
  return cleaned(vo);
}

} // namespace Internal::Declr1LineImpl

QList<Declr1AmountField> Declr1AmountFields(int year)
{
  // Decimals by year, general amounts first and DOO rates second: 2001 gives 1 and 1, 2004 gives 2
  // and 2, 2006 gives 2 and 3. Callers pass a missing year as 0, which gets the oldest layout.
  const int a = year < 2002 ? 1 : 2;
  const int doo = year < 2002 ? 1 : year < 2006 ? 2 : 3;
  QList<Declr1AmountField> list;
  for (const char* name : {"Osnova__bolnichni", "Q__BOLN__R", "Q__BOLN__RS", "Socialni", "Q__SC__R", "Q__SC__RS",
                           "Brutno__vqzny"}) {
    list.append({name, 7, a});
  }
  list.append({"Q__DOO__R", 7, doo});
  list.append({"Q__DOO__RS", 7, doo});
  for (const char* name : {"Q__U__R", "Q__PKB__R", "Q__PKB__RS", "Q__DZPO__R", "Q__PDZPO__R", "Q__PDZPO__RS",
                           "Osnova__ZOV", "ZOV__R", "ZOV__RS", "ZyBolnyOsnova", "ZOVB__R", "NO__Osnova", "Q__NO__R"}) {
    list.append({name, 7, a});
  }
  if (year >= 2003) {
    list.append({"ODDZPO", 7, 2});
  }
  if (year >= 2005) {
    list.append({"ParObDete", 7, 2});
    list.append({"DohParOb", 7, 2});
    list.append({"ProcTZPB", 5, 2});
    list.append({"BTV", 9, 2});
    list.append({"ProcFGVRS", 5, 2});
    list.append({"ObDohZODFL", 9, 2});
    list.append({"DobPensOsig", 8, 2});
    list.append({"DobVnZOZ", 8, 2});
    list.append({"NetnVuzn", 9, 2});
  }
  if (year >= 2007) {
    list.append({"NachDanuk2007", 8, 2});
  }
  return list;
}

QList<AgencyWideAmount> Declr1WideAmounts(const DataSet& row)
{
  const Field* yearField = row.fieldByName(QStringLiteral("Gody"));
  QList<AgencyWideAmount> wide;
  // Goes on past an amount that does not fit, so one call reports all the misfits of the row. Null
  // amounts are tested as 0.
  for (const Declr1AmountField& a : Declr1AmountFields(yearField->isNull() ? 0 : yearField->asInteger())) {
    const double v = Internal::Declr1LineImpl::amount(row, a.name);
    if (!AgencyAmountFits(v, a.precision, a.digits)) {
      wide.append({QLatin1String(a.name), v, a.precision, a.digits});
    }
  }
  return wide;
}

QByteArray MakeDeclr1Line(const DataSet& row)
{
  using namespace Internal::Declr1LineImpl;
  const Field* yearField = row.fieldByName(QStringLiteral("Gody"));
  const int year = yearField->isNull() ? 0 : yearField->asInteger();
  // Every amount with its width from the one table of the year; one that
  // does not fit refuses the row.
  const QList<Declr1AmountField> widths = Declr1AmountFields(year);
  const AgencyAmounts amounts(row.recNo(), [&row](const QString& name) { return row.fieldByName(name)->displayLabel(); });
  // Formats one amount with its width from the table. The found entry is used directly, so a name
  // passed here must be in Declr1AmountFields for the same year; the year limits in both functions
  // have to move together.
  const auto A = [&](const char* name) {
    const auto it = std::find_if(widths.cbegin(), widths.cend(),
                                 [name](const Declr1AmountField& a) { return qstrcmp(a.name, name) == 0; });
    return amounts.fixed(QLatin1String(name), amount(row, name), it->precision, it->digits);
  };

  QStringList f;
  // The month goes out without leading zeros; twoDigits in the parser puts one back, so 3 is read
  // as 03.
  f << stripped(cleaned(checked(row, "My")).trimmed());
  f << (yearField->isNull() ? QString() : QString::number(year));
  f << quoted(cleaned(ExportEmployerBulstat).trimmed());
  f << quoted(cleaned(checked(row, "EGN")));
  f << checked(row, "F__EGNxLNCH");
  f << quoted(cleaned(checked(row, "Familija__po__pasport")).toUpper().trimmed());
  f << quoted(cleaned(checked(row, "IP")));
  f << text(row, "PKod");
  for (const char* name : {"Oblast", "Naseleno__mjasto", "Adres__po__mestozhiveene"}) {
    f << quoted(cleaned(checked(row, name)).toUpper());
  }
  f << stripped(cleaned(checked(row, "VOsiguren")).trimmed());
  f << zeroWhenEmpty(checked(row, "Prodqlzhavane"));
  for (const char* name : {"Z1", "P1", "Z2", "P2", "Z3", "P3", "Z4", "P4", "Z5", "P5"}) {
    // An empty day is written as 0, which the parser's day function turns into two blanks.
    f << zeroWhenEmpty(stripped(checked(row, name).trimmed()));
  }
  // Padded inside the quotes to at least five characters, so a value of three gets two blanks
  // after it. leftJustified does not cut a longer value.
  f << quoted(cleaned(checked(row, "DStazh")).leftJustified(5, QLatin1Char(' ')));
  for (const char* name : {"OD", "BD", "MCH", "S1", "S2"}) {
    f << wholeOrZero(row, name);
  }
  for (const char* name : {"Osnova__bolnichni", "Q__BOLN__R", "Q__BOLN__RS", "Socialni", "Q__SC__R", "Q__SC__RS",
                           "Brutno__vqzny"}) {
    f << A(name);
  }
  f << A("Q__DOO__R");
  f << A("Q__DOO__RS");
  for (const char* name : {"Q__U__R", "Q__PKB__R", "Q__PKB__RS"}) {
    f << A(name);
  }
  f << zeroWhenEmpty(cleaned(checked(row, "DZPO__kod")).trimmed());
  f << A("Q__DZPO__R");
  f << zeroWhenEmpty(cleaned(checked(row, "PDZPO__kod")).trimmed());
  f << A("Q__PDZPO__R");
  f << A("Q__PDZPO__RS");
  // The code chosen by healthCode loses its leading zeros here, so 01 goes out as 1; an empty
  // result becomes 0.
  f << zeroWhenEmpty(stripped(healthCode(row, year).trimmed()));
  f << checked(row, "ZProdqlzhavane");
  f << zeroWhenEmpty(stripped(cleaned(checked(row, "Ot__den")).trimmed()));
  f << zeroWhenEmpty(stripped(cleaned(checked(row, "Do__den")).trimmed()));
  for (const char* name : {"Osnova__ZOV", "ZOV__R", "ZOV__RS", "ZyBolnyOsnova", "ZOVB__R", "NO__Osnova", "Q__NO__R"}) {
    f << A(name);
  }
  // The parser takes from this field how many of the six pairs below are valid, so an empty or
  // single-blank value is written as an explicit 0.
  const QString members = cleaned(checked(row, "CHlysemy(broj)"));
  f << (members.isEmpty() || members == QLatin1String(" ") ? QStringLiteral("0") : members);
  // All six pairs are written whatever the count says, which keeps the positions after them fixed.
  // An empty number becomes ten blanks in quotes.
  for (int i = 1; i <= 6; ++i) {
    const QByteArray number = "EGNxLNCH__" + QByteArray::number(i);
    const QByteArray kind = "F__EGNxLNCH__" + QByteArray::number(i);
    f << quoted(cleaned(checked(row, number.constData())).trimmed().leftJustified(10, QLatin1Char(' ')));
    f << checked(row, kind.constData());
  }
  // The year blocks stand before the two closing fields, so Korekcija moves from position 71 to
  // 79, 94 and 96 as the year reaches 2003, 2005 and 2007.
  if (year >= 2003) {
    f << text(row, "EcActNo");
    f << quoted(cleaned(checked(row, "KodNKID")));
    f << text(row, "ProfNo");
    f << wholeOrZero(row, "DayBD") << wholeOrZero(row, "MonthBD") << wholeOrZero(row, "YearBD");
    f << quoted(text(row, "Pol"));
    f << A("ODDZPO");
  }
  if (year >= 2005) {
    f << wholeOrZero(row, "TrUst") << text(row, "VnZGVRS");
    for (const char* name : {"DayTrZl", "DayProfB", "OtrCh", "ChIT"}) {
      f << wholeOrZero(row, name);
    }
    for (const char* name : {"ParObDete", "DohParOb", "ProcTZPB", "BTV", "ProcFGVRS", "ObDohZODFL", "DobPensOsig",
                             "DobVnZOZ", "NetnVuzn"}) {
      f << A(name);
    }
  }
  if (year >= 2007) {
    f << wholeOrZero(row, "DayBolnRab2007") << A("NachDanuk2007");
  }
  f << checked(row, "Korekcija");
  f << quoted(ExportFundBulstat.trimmed());
  // The text is joined first and becomes Windows-1251 bytes, which WinToDos then converts in
  // place; the first conversion must therefore target 1251.
  QByteArray line = WideStringToString(f.join(QLatin1Char(',')), 1251);
  WinToDos(line);
  return line;
}

// Walks the text once, with start telling whether the next letter opens a word. With
// dashStartsWord ИВАНОВА-ПЕТРОВА becomes Иванова-Петрова, without it Иванова-петрова. Other signs
// and digits stay as they are but also end the word start, so СВ.ИВАН becomes Св.иван.
QString CapitaliseDeclr1Words(const QString& text, bool dashStartsWord)
{
  const auto isLetter = [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x0410 && u <= 0x044F);
  };
  QString out = text;
  bool start = true;
  for (QChar& c : out) {
    if (isLetter(c)) {
      c = start ? c.toUpper() : c.toLower();
    }
    start = c == QLatin1Char(' ') || (dashStartsWord && c == QLatin1Char('-'));
  }
  return out;
}

namespace Internal::Declr1LineImpl {

// Cuts the first field off line, so each call moves on by one position. Two calls must not be
// arguments of the same function call, because C++ does not fix the order in which those run.
QString take(QString& line)
{
  QString field;
  TakeCsvField(line, field);
  return field;
}

QString unquoted(QString value)
{
  value.remove(QLatin1Char('"'));
  return value;
}

// A whole number of the line; an empty one when Required is false stays empty.
void setWhole(ImportTable& table, const char* column, const QString& value)
{
  const QString t = value.trimmed();
  if (t.isEmpty()) {
    return;
  }
  bool ok = false;
  const int n = t.toInt(&ok);
  if (!ok) {
    throw EConvertError(QStringLiteral("'") + value + QStringLiteral("' is not a valid integer value"));
  }
  table.setValue(QLatin1String(column), n);
}

double number(const QString& value)
{
  bool ok = false;
  const double d = value.trimmed().toDouble(&ok);
  if (!ok) {
    throw EConvertError(QStringLiteral("'") + value + QStringLiteral("' is not a valid floating point value"));
  }
  return d;
}

void setNumber(ImportTable& table, const char* column, const QString& value)
{
  table.setValue(QLatin1String(column), number(value));
}

void setNumberUnlessEmpty(ImportTable& table, const char* column, const QString& value)
{
  if (!value.trimmed().isEmpty()) {
    setNumber(table, column, value);
  }
}

// A day of the month: 0 becomes two blanks, one character gets a blank before it.
QString day(const QString& value)
{
  if (value == QLatin1String("0")) {
    return QStringLiteral("  ");
  }
  return value.size() == 1 ? QLatin1Char(' ') + value : value;
}

// 5 becomes 05 and 12 stays. An empty value stays empty, which the parser stores as null.
QString twoDigits(const QString& value) { return value.size() == 1 ? QLatin1Char('0') + value : value; }

} // namespace Internal::Declr1LineImpl

void ParseDeclr1Line(const QString& text, ImportTable& table)
{
  using namespace Internal::Declr1LineImpl;
  QString line = text;
  // The row stays open until post at the very end, so a field that raises on the way leaves before
  // the row is posted.
  table.append();
  // Empty text is stored as a null variant, not as an empty string.
  const auto str = [&table](const char* column, const QString& value) {
    table.setValue(QLatin1String(column), value.isEmpty() ? QVariant() : QVariant(value));
  };
  str("My", twoDigits(take(line)));
  // The year is needed as a number further down, where it decides which blocks the line holds. It
  // is converted here and not by setWhole, which would let an empty year through.
  const QString yearText = take(line);
  bool ok = false;
  const int year = yearText.trimmed().toInt(&ok);
  if (!ok) {
    throw EConvertError(QStringLiteral("'") + yearText + QStringLiteral("' is not a valid integer value"));
  }
  table.setValue(QStringLiteral("Gody"), year);
  str("BULSTAT", unquoted(take(line)).trimmed());
  str("EGN", unquoted(take(line)));
  str("F__EGNxLNCH", take(line));
  str("Familija__po__pasport", CapitaliseDeclr1Words(unquoted(take(line)), true));
  str("IP", unquoted(take(line)));
  setWhole(table, "PKod", take(line));
  str("Oblast", CapitaliseDeclr1Words(unquoted(take(line)), false));
  str("Naseleno__mjasto", CapitaliseDeclr1Words(unquoted(take(line)), true));
  // The writer upper-cases the address as well, but its capitals are kept as read, unlike those of
  // the name and places.
  str("Adres__po__mestozhiveene", unquoted(take(line)));
  str("VOsiguren", take(line));
  str("Prodqlzhavane", take(line));
  for (const char* name : {"Z1", "P1", "Z2", "P2", "Z3", "P3", "Z4", "P4", "Z5", "P5"}) {
    str(name, day(take(line)));
  }
  str("DStazh", unquoted(take(line)));
  for (const char* name : {"OD", "BD", "MCH", "S1", "S2"}) {
    // Reverses wholeOrZero, which writes null as 0. A row that really held 0 therefore also comes
    // back with the column unset.
    const QString v = take(line);
    if (!v.isEmpty() && v != QLatin1String("0")) {
      setWhole(table, name, v);
    }
  }
  // Compares text, not value: just the exact zero passed in leaves the column unset. Other text
  // goes to setNumber, which raises on an empty field.
  const auto zeroEmpty = [&](const char* name, const char* zero) {
    const QString v = take(line);
    if (v != QLatin1String(zero)) {
      setNumber(table, name, v);
    }
  };
  zeroEmpty("Osnova__bolnichni", "0.00");
  zeroEmpty("Q__BOLN__R", "0.0");
  zeroEmpty("Q__BOLN__RS", "0.0");
  zeroEmpty("Socialni", "0.00");
  zeroEmpty("Q__SC__R", "0.0");
  zeroEmpty("Q__SC__RS", "0.0");
  // These are stored even when they are zero.
  for (const char* name : {"Brutno__vqzny", "Q__DOO__R", "Q__DOO__RS"}) {
    setNumber(table, name, take(line));
  }
  zeroEmpty("Q__U__R", "0.0");
  setNumber(table, "Q__PKB__R", take(line));
  setNumber(table, "Q__PKB__RS", take(line));
  // The writer puts 0 for an empty fund code, so 0 is turned back into null.
  const auto code = [&](const char* name) {
    const QString v = take(line);
    str(name, v == QLatin1String("0") ? QString() : v);
  };
  code("DZPO__kod");
  zeroEmpty("Q__DZPO__R", "0.0");
  code("PDZPO__kod");
  setNumber(table, "Q__PDZPO__R", take(line));
  zeroEmpty("Q__PDZPO__RS", "0.0");
  str("VZOsiguren", twoDigits(take(line)));
  str("ZProdqlzhavane", take(line));
  str("Ot__den", day(take(line)));
  str("Do__den", day(take(line)));
  for (const char* name : {"Osnova__ZOV", "ZOV__R", "ZOV__RS"}) {
    setNumber(table, name, take(line));
  }
  // A base of "0.00" empties its rate whatever the rate says.
  const auto pair = [&](const char* base, const char* rate) {
    // Both fields are taken before the test; skipping the rate of a zero base would shift the rest
    // of the line by one.
    const QString b = take(line);
    const QString r = take(line);
    if (b != QLatin1String("0.00")) {
      setNumber(table, base, b);
      setNumber(table, rate, r);
    }
  };
  pair("ZyBolnyOsnova", "ZOVB__R");
  pair("NO__Osnova", "Q__NO__R");
  const QString members = take(line);
  str("CHlysemy(broj)", members);
  // Just the first character counts: 2 gives 2, and a blank gives a negative number, which empties
  // all six pairs like 0 does.
  const int n = members.isEmpty() ? 0 : members.at(0).unicode() - '0';
  for (int i = 1; i <= 6; ++i) {
    const QByteArray number = "EGNxLNCH__" + QByteArray::number(i);
    const QByteArray kind = "F__EGNxLNCH__" + QByteArray::number(i);
    // Taken even beyond the count, since the line holds six pairs every time. With a count of 2,
    // pairs 3 to 6 are read and stored as null.
    const QString v = take(line);
    const QString k = take(line);
    if (i > n) {
      str(number.constData(), QString());
      str(kind.constData(), QString());
    } else {
      str(number.constData(), unquoted(v).trimmed());
      str(kind.constData(), k);
    }
  }
  // The year limits from here on must match those of MakeDeclr1Line, or each later field lands in
  // the wrong column.
  if (year >= 2003) {
    setWhole(table, "EcActNo", take(line));
    str("KodNKID", unquoted(take(line)));
    for (const char* name : {"ProfNo", "DayBD", "MonthBD", "YearBD"}) {
      setWhole(table, name, take(line));
    }
    setWhole(table, "Pol", unquoted(take(line)));
    // Must hold a number from 2003 on, whereas the amounts of the later blocks may be empty.
    setNumber(table, "ODDZPO", take(line));
  }
  if (year >= 2005) {
    for (const char* name : {"TrUst", "VnZGVRS", "DayTrZl", "DayProfB", "OtrCh", "ChIT"}) {
      setWhole(table, name, take(line));
    }
    for (const char* name : {"ParObDete", "DohParOb", "ProcTZPB", "BTV", "ProcFGVRS", "ObDohZODFL", "DobPensOsig",
                             "DobVnZOZ", "NetnVuzn"}) {
      setNumberUnlessEmpty(table, name, take(line));
    }
  }
  if (year >= 2007) {
    setWhole(table, "DayBolnRab2007", take(line));
    setNumberUnlessEmpty(table, "NachDanuk2007", take(line));
  }
  // The last field taken; the fund's BULSTAT that the writer puts after it stays unread in line.
  str("Korekcija", take(line));
  table.post();
}
