/*
 * Finds calls such as StrFunc_GetFirst(abcdef#|#2^|^) in a text and puts their results, here "ab",
 * in their place; it also offers templates of these calls in a menu. ReplaceStringFuncInPlace
 * takes the leftmost call, hands it to StrFunc_SetVariable or GetFuncResult and searches again
 * from the start, so a variable set earlier serves the calls after it. CheckForStringFunc keeps
 * errors from its caller, while ReplaceStringFunc lets them out. On the menu side a tag stands for
 * a place in Templates, and a click inserts that template into the widget remembered for the menu.
 */
#include "QorStringFuncU.h"

#include "GlobalUText.h"
#include "GlobalUXml.h"
#include "ValueText.h"

#include <QAction>
#include <algorithm>
#include <vector>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextEdit>

namespace Internal::QorStringFuncU {

const QString Prefix = QStringLiteral("StrFunc_");
const QString SetVariablePrefix = QStringLiteral("StrFunc_SetVariable(");
const QString Separator = QStringLiteral("#|#");
const QString Terminator = QStringLiteral("^|^)");
// An assignment ends differently from other calls, so its value can hold whole calls with their
// own "^|^)".
const QString AssignmentTerminator = QStringLiteral("%|%)");

// Bounds of one text's processing: the length of any text built (a call's
// result and the text as rewritten), and the number of rewriting passes (a
// template whose calls give back calls would otherwise never end).
constexpr qsizetype MaxResultLength = 1000000;
constexpr int MaxPasses = 100000;

// Past a bound: the call is replaced by the error text and processing ends.
class LimitExceeded : public EStrFuncError {
public:
  LimitExceeded() : EStrFuncError("string function result too long") {}
};

// Takes 64 bits so that a product of a count and a size can be tested before it would overflow an
// int. A length of exactly MaxResultLength passes.
void checkLength(qint64 length)
{
  if (length > MaxResultLength)
    throw LimitExceeded();
}

// A whole number in the platform's integer syntax: optional sign, decimal
// digits or "$"/"0x" followed by hex digits.
int toInt(const QString& text)
{
  QString s = text;
  // Reports the text as it was given, since s loses its sign along the way.
  const auto fail = [&text] { throw EStrFuncError("'" + text.toStdString() + "' is not a valid integer value"); };
  // toLongLong would skip blanks around the digits by itself, so they are refused here; number
  // trims first for the arguments where they are allowed.
  for (QChar c : s)
    if (c.isSpace())
      fail();
  bool negative = false;
  if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
    negative = s.at(0) == QLatin1Char('-');
    s.remove(0, 1);
  }
  // ok stays false when no branch below applies: for an empty text, or for one whose next
  // character is no digit. The latter also refuses a second sign, as in "--5". "-$10" gives -16
  // and "0x1F" gives 31.
  bool ok = false;
  qlonglong v = 0;
  if (s.startsWith(QLatin1Char('$')))
    v = s.mid(1).toLongLong(&ok, 16);
  else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = s.mid(2).toLongLong(&ok, 16);
  else if (!s.isEmpty() && s.at(0).isDigit())
    v = s.toLongLong(&ok, 10);
  // The negative side reaches one further: "-2147483648" passes and "2147483648" fails. The sign
  // is applied while the value still has 64 bits.
  if (!ok || v > 2147483647LL + (negative ? 1 : 0))
    fail();
  return int(negative ? -v : v);
}

int number(const QString& text) { return toInt(text.trimmed()); }

// 1 asks for case to matter and any other number ignores it. The argument cannot be left out: an
// empty one is no number and raises.
Qt::CaseSensitivity caseOf(const QString& cs) { return number(cs) == 1 ? Qt::CaseSensitive : Qt::CaseInsensitive; }

// Gives a position from 0, or -1. indexOf finds an empty text at 0, so without the test the loop
// in StrFunc_ExistCount would remove nothing and run forever.
int firstOf(const QString& str, const QString& sub, Qt::CaseSensitivity cs)
{
  return sub.isEmpty() ? -1 : int(str.indexOf(sub, 0, cs));
}

int lastOf(const QString& str, const QString& sub, Qt::CaseSensitivity cs)
{
  return sub.isEmpty() ? -1 : int(str.lastIndexOf(sub, -1, cs));
}

// Removes the repetitions of sub at the start (or the end) of str and counts them.
int stripStart(QString& str, const QString& sub, Qt::CaseSensitivity cs)
{
  // "00012" without its leading "0" becomes "12" and gives 3. An empty sub is at the start of any
  // text and has to be kept out, or the loop would not end.
  int k = 0;
  while (!sub.isEmpty() && str.startsWith(sub, cs)) {
    str.remove(0, sub.size());
    ++k;
  }
  return k;
}

int stripEnd(QString& str, const QString& sub, Qt::CaseSensitivity cs)
{
  // Whole copies are taken from the end, so "aaa" with "aa" leaves "a" and counts 1.
  int k = 0;
  while (!sub.isEmpty() && !str.isEmpty() && str.endsWith(sub, cs)) {
    str.chop(sub.size());
    ++k;
  }
  return k;
}

// Every occurrence replaced in one pass from left to right.
QString replaceAll(const QString& str, const QString& sub, const QString& repl, Qt::CaseSensitivity cs)
{
  if (sub.isEmpty())
    return str;
  QString r;
  qsizetype from = 0;
  // The search goes on behind the match in the original text, so what was put in is not searched
  // again: "aa" with "a" replaced by "ab" gives "abab" and stops.
  for (qsizetype at = str.indexOf(sub, 0, cs); at >= 0; at = str.indexOf(sub, from, cs)) {
    r += QStringView(str).mid(from, at - from);
    r += repl;
    checkLength(r.size());
    from = at + sub.size();
  }
  r += QStringView(str).mid(from);
  return r;
}

// Replaces up to n occurrences, each found again from the start (or the end)
// of the text as changed so far.
QString replaceRepeated(QString str, const QString& sub, const QString& repl, int n, Qt::CaseSensitivity cs,
                        bool fromEnd)
{
  // A replacement that holds what it replaces finds it again every time: the
  // text grows by the same amount n times.
  if (n > 0 && repl.size() > sub.size() && !sub.isEmpty() && repl.contains(sub, cs) && firstOf(str, sub, cs) >= 0)
    checkLength(str.size() + qint64(n) * (repl.size() - sub.size()));
  // Each round sees the result of the one before. "a" with "a" replaced by "aa" 3 times grows to
  // "aaaa", and the check above foretells this length as 1 + 3 * (2 - 1) = 4. The loop ends early
  // when nothing is found, which also covers an empty sub.
  for (int i = 0; i < n; ++i) {
    const int at = fromEnd ? lastOf(str, sub, cs) : firstOf(str, sub, cs);
    if (at < 0)
      break;
    str.replace(at, sub.size(), repl);
    checkLength(str.size());
  }
  return str;
}

QString repeated(const QString& s, int times)
{
  if (times <= 0)
    return QString();
  // Checked before the text is built, with the product taken in 64 bits, so a huge count costs no
  // memory.
  checkLength(qint64(times) * s.size());
  return s.repeated(times);
}

// How to fill a text up to a length: q whole copies of the addition and r characters of one more.
// needed is false when the text is long enough already.
struct Fill {
  int q = 0;
  int r = 0;
  bool needed = false;
};

Fill fillOf(const QString& str, const QString& add, const QString& length)
{
  const int wanted = number(length);
  // "7" filled with "ab" to length 6 lacks 5 characters: q is 2 and r is 1. A text already long
  // enough returns first, so an empty addition raises only when something has to be added.
  const int k = wanted - int(str.size());
  if (k <= 0)
    return {};
  checkLength(wanted);
  // An empty addition would be a division by 0 in the next step, which ends the program instead of
  // raising.
  if (add.isEmpty())
    throw EStrFuncError("Division by zero");
  return {k / int(add.size()), k % int(add.size()), true};
}

QString valueOf(const QStringList& variables, const QString& name, bool* found)
{
  for (const QString& line : variables) {
    // The first "=" divides name from value, so a value may hold more of them. The first line with
    // the name wins; found tells a variable with an empty value from a missing one.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) {
      *found = true;
      return line.mid(eq + 1);
    }
  }
  *found = false;
  return QString();
}

} // namespace Internal::QorStringFuncU

namespace StrFuncInternal = Internal::QorStringFuncU;

QString TStrFuncObject::errorText() { return QStringLiteral("ВЪЗНИКНАЛА Е ГРЕШКА ПРИ АНАЛИЗИРАНЕ НА ФУНКЦИЯ"); }

QString CheckForStringFunc(const QString& text)
{
  // A new object for each text, so variables set in one text are not seen in the next.
  TStrFuncObject object;
  QString result = text;
  try {
    // Works on result directly, so what was done before an error is kept:
    // "StrFunc_UpperCase(ab^|^)-StrFunc_GetFirst(abc#|#x^|^)" comes back as
    // "AB-StrFunc_GetFirst(abc#|#x^|^)", since "x" is no number.
    object.ReplaceStringFuncInPlace(result, true);
  } catch (const std::exception&) {
    // The text stays as processed up to the failing call.
  }
  return result;
}

void CheckForStringFunc(TValueText& text)
{
  TStrFuncObject object;
  // Must come before the processing: without the values GetFuncResult would pass the held
  // arguments on unfilled.
  object.SetValues(&text);
  QString written = text.written();
  try {
    object.ReplaceStringFuncInPlace(written, true);
  } catch (const std::exception&) {
    // The text stays as processed up to the failing call.
  }
  // Reached after an error too, so the part already processed is written back.
  text.setWritten(written);
}

QString TStrFuncObject::ReplaceStringFunc(const QString& text, bool withVariables)
{
  // The caller's text is not touched. When a call raises, the partly processed copy is lost;
  // ReplaceStringFuncInPlace keeps it.
  QString result = text;
  ReplaceStringFuncInPlace(result, withVariables);
  return result;
}

void TStrFuncObject::ReplaceStringFuncInPlace(QString& text, bool withVariables)
{
  // Past a bound the call at hand gives the error text and processing ends
  // (the exception carries the end to CheckForStringFunc).
  const auto stop = [&text](qsizetype at, qsizetype length) {
    text.replace(at, length, errorText());
    throw StrFuncInternal::LimitExceeded();
  };
  // One round handles one call. The first terminator behind the prefix ends the call, so calls are
  // not nested in each other's arguments; a result needed by another call goes through
  // StrFunc_SetVariable. Errors other than LimitExceeded leave from here with the failing call
  // still in the text.
  for (int pass = 0;; ++pass) {
    // Searched from the start again, because a result may itself hold a call.
    const qsizetype at = text.indexOf(StrFuncInternal::Prefix, 0, Qt::CaseInsensitive);
    if (at < 0)
      return;
    // Holds when the leftmost call is the assignment, not when one comes later. With withVariables
    // false an assignment is treated as an ordinary call, which keeps assignments out of the value
    // of another.
    const bool assignment =
        withVariables && text.indexOf(StrFuncInternal::SetVariablePrefix, 0, Qt::CaseInsensitive) == at;
    const QString& terminator = assignment ? StrFuncInternal::AssignmentTerminator : StrFuncInternal::Terminator;
    const qsizetype end = text.indexOf(terminator, at);
    if (end < 0) {
      // A call without an end loses its prefix and the rest stays: "StrFunc_Pos(ab" becomes
      // "Pos(ab". Left in place, the same prefix would be found again in each round.
      text.remove(at, StrFuncInternal::Prefix.size());
      continue;
    }
    const qsizetype length = end + terminator.size() - at;
    if (pass >= StrFuncInternal::MaxPasses)
      stop(at, length);
    if (assignment) {
      try {
        StrFunc_SetVariable(text.mid(at, length), variables_);
      } catch (const StrFuncInternal::LimitExceeded&) {
        stop(at, length);
      }
      // An assignment leaves no text behind, just the variable.
      text.remove(at, length);
      continue;
    }
    QString result;
    try {
      result = GetFuncResult(text.mid(at, length), variables_);
      // Tests the length the whole text would have, before it is changed, so many small results
      // cannot add up past the bound.
      StrFuncInternal::checkLength(text.size() - length + result.size());
    } catch (const StrFuncInternal::LimitExceeded&) {
      stop(at, length);
    }
    text.replace(at, length, result);
  }
}

// Stores "name=value" for the calls that follow.
// "StrFunc_SetVariable(n#|#StrFunc_Length(abcd^|^)%|%)" stores "n=4", after which
// "StrFunc_GetFirst(abcdef#|#n^|^)" gives "abcd".
void TStrFuncObject::StrFunc_SetVariable(const QString& callText, QStringList& variables)
{
  const qsizetype open = callText.indexOf(QLatin1Char('('));
  const qsizetype sep = callText.indexOf(StrFuncInternal::Separator);
  const QString name = callText.mid(open + 1, sep - open - 1);
  const qsizetype valueStart = sep + StrFuncInternal::Separator.size();
  QString value = callText.mid(valueStart, callText.indexOf(QStringLiteral("%|%"), valueStart) - valueStart);
  // Calls in the value are worked out now, with the variables known so far, and the finished
  // result is stored. An error here leaves the variables unchanged.
  ReplaceStringFuncInPlace(value, false);
  // Names are compared without regard to case and a known one is overwritten, which keeps one line
  // for each name set here. An empty value removes the variable.
  for (qsizetype i = 0; i < variables.size(); ++i) {
    const qsizetype eq = variables.at(i).indexOf(QLatin1Char('='));
    if (eq >= 0 && QStringView(variables.at(i)).left(eq).compare(name, Qt::CaseInsensitive) == 0) {
      if (value.isEmpty())
        variables.removeAt(i);
      else
        variables[i] = name + QLatin1Char('=') + value;
      return;
    }
  }
  if (!value.isEmpty())
    variables.append(name + QLatin1Char('=') + value);
}

QString TStrFuncObject::GetFuncResult(const QString& callText, const QStringList& variables) const
{
  const qsizetype open = callText.indexOf(QLatin1Char('('));
  // Happens when the call is closed before any bracket opens, as in "StrFunc_Pos^|^)".
  if (open < 0)
    return errorText();
  const QString name = callText.left(open);
  const qsizetype end = callText.indexOf(StrFuncInternal::Terminator);
  QString list = callText.mid(open + 1, end - open - 1);
  // An empty first argument gives empty text, whether it is written empty or
  // a value put there is empty (values are held apart, ValueText.h).
  const QString first = list.left(list.indexOf(StrFuncInternal::Separator));
  // Decided before the function is chosen, so StrFunc_Length of an empty text gives empty text and
  // not "0". Without a separator, indexOf gives -1 and left(-1) returns the whole list, so a
  // single argument is tested in full.
  if ((values_ ? values_->filled(first) : first).isEmpty() || list.startsWith(QStringLiteral("^|^")))
    return QString();
  // Five is the largest number of arguments used below, by StrFunc_RepFirstNSubStr and
  // StrFunc_RepLastNSubStr. Arguments not given stay empty and those past the fifth are ignored.
  QString a[5];
  for (QString& arg : a) {
    const qsizetype sep = list.indexOf(StrFuncInternal::Separator);
    if (sep < 0) {
      arg = list;
      list.clear();
    } else {
      arg = list.left(sep);
      list.remove(0, sep + StrFuncInternal::Separator.size());
    }
    bool found = false;
    // A variable is put in when its name is the whole argument: "n" is replaced, "n1" or " n" is
    // not. The first argument is looked up as well, so a text that equals a variable's name gives
    // way to its value.
    const QString value = arg.isEmpty() ? QString() : StrFuncInternal::valueOf(variables, arg, &found);
    if (found)
      arg = value;
  }
  // Held values are filled in after the list is split, so a "#|#" inside a value cannot shift the
  // arguments. This also follows the variables, whose values may hold such a value themselves. A
  // result made from one goes back through hold instead of into the text as it is.
  if (values_) {
    bool fromValues = false;
    for (QString& arg : a) {
      if (TValueText::holdsValue(arg)) {
        fromValues = true;
        arg = values_->filled(arg);
      }
    }
    if (fromValues)
      return values_->hold(GetFuncResult(name, a));
  }
  return GetFuncResult(name, a);
}

// Names are compared exactly, though the prefix is searched in any case, so "strfunc_length" gives
// the error text like an unknown name. A new function needs a line here and, to appear in the
// menu, an entry in Templates.
QString TStrFuncObject::GetFuncResult(const QString& name, const QString (&a)[5]) const
{
  using F = TStrFuncObject;
  if (name == u"StrFunc_GetFirst") return F::StrFunc_GetFirst(a[0], a[1]);
  if (name == u"StrFunc_GetLast") return F::StrFunc_GetLast(a[0], a[1]);
  if (name == u"StrFunc_GetMid") return F::StrFunc_GetMid(a[0], a[1], a[2]);
  if (name == u"StrFunc_DelFirst") return F::StrFunc_DelFirst(a[0], a[1]);
  if (name == u"StrFunc_DelLast") return F::StrFunc_DelLast(a[0], a[1]);
  if (name == u"StrFunc_DelMid") return F::StrFunc_DelMid(a[0], a[1], a[2]);
  if (name == u"StrFunc_DelFirstSubStr") return F::StrFunc_DelFirstSubStr(a[0], a[1], a[2]);
  if (name == u"StrFunc_DelLastSubStr") return F::StrFunc_DelLastSubStr(a[0], a[1], a[2]);
  if (name == u"StrFunc_DelFirstNSubStr") return F::StrFunc_DelFirstNSubStr(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_DelLastNSubStr") return F::StrFunc_DelLastNSubStr(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_DelStartingSubStr") return F::StrFunc_DelStartingSubStr(a[0], a[1], a[2]);
  if (name == u"StrFunc_DelEndingSubStr") return F::StrFunc_DelEndingSubStr(a[0], a[1], a[2]);
  if (name == u"StrFunc_DelStartingEndingSubStr") return F::StrFunc_DelStartingEndingSubStr(a[0], a[1], a[2]);
  if (name == u"StrFunc_DelAllSubStr") return F::StrFunc_DelAllSubStr(a[0], a[1], a[2]);
  if (name == u"StrFunc_RepFirst") return F::StrFunc_RepFirst(a[0], a[1], a[2]);
  if (name == u"StrFunc_RepLast") return F::StrFunc_RepLast(a[0], a[1], a[2]);
  if (name == u"StrFunc_RepMid") return F::StrFunc_RepMid(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_RepFirstSubStr") return F::StrFunc_RepFirstSubStr(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_RepLastSubStr") return F::StrFunc_RepLastSubStr(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_RepFirstNSubStr") return F::StrFunc_RepFirstNSubStr(a[0], a[1], a[2], a[3], a[4]);
  if (name == u"StrFunc_RepLastNSubStr") return F::StrFunc_RepLastNSubStr(a[0], a[1], a[2], a[3], a[4]);
  if (name == u"StrFunc_RepStartingSubStr") return F::StrFunc_RepStartingSubStr(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_RepEndingSubStr") return F::StrFunc_RepEndingSubStr(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_RepStartingEndingSubStr") return F::StrFunc_RepStartingEndingSubStr(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_RepAllSubStr") return F::StrFunc_RepAllSubStr(a[0], a[1], a[2], a[3]);
  if (name == u"StrFunc_RepXMLReservedCharacters") return F::StrFunc_RepXMLReservedCharacters(a[0]);
  if (name == u"StrFunc_RepFileNameReservedCharacters") return F::StrFunc_RepFileNameReservedCharacters(a[0], a[1]);
  if (name == u"StrFunc_AddLeft") return F::StrFunc_AddLeft(a[0], a[1], a[2]);
  if (name == u"StrFunc_AddRight") return F::StrFunc_AddRight(a[0], a[1], a[2]);
  if (name == u"StrFunc_AddBoth") return F::StrFunc_AddBoth(a[0], a[1], a[2]);
  if (name == u"StrFunc_LowerCase") return F::StrFunc_LowerCase(a[0]);
  if (name == u"StrFunc_UpperCase") return F::StrFunc_UpperCase(a[0]);
  if (name == u"StrFunc_Cyrillic") return F::StrFunc_Cyrillic(a[0]);
  if (name == u"StrFunc_Latin") return F::StrFunc_Latin(a[0]);
  if (name == u"StrFunc_Pos") return F::StrFunc_Pos(a[0], a[1], a[2]);
  if (name == u"StrFunc_Length") return F::StrFunc_Length(a[0]);
  if (name == u"StrFunc_ExistCount") return F::StrFunc_ExistCount(a[0], a[1], a[2]);
  if (name == u"StrFunc_CHR") {
    // Converted as written: leading blanks are accepted, trailing ones are not.
    QString code = a[0];
    while (!code.isEmpty() && code.at(0).isSpace())
      code.remove(0, 1);
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives 255
    // and 256 gives 0. The byte is then read as Windows-1251, where 192 is the Cyrillic "А".
    const int byte = ((StrFuncInternal::toInt(code) % 256) + 256) % 256;
    const char c = char(byte);
    QStringDecoder ansi("windows-1251");
    return ansi.decode(QByteArray(&c, 1));
  }
  return errorText();
}

QString TStrFuncObject::StrFunc_GetFirst(const QString& str, const QString& n)
{
  const int count = StrFuncInternal::number(n);
  // left gives the whole text for a negative count, so 0 and below are handled apart. A count past
  // the length gives the whole text.
  return count <= 0 ? QString() : str.left(count);
}

QString TStrFuncObject::StrFunc_GetLast(const QString& str, const QString& n)
{
  const int count = StrFuncInternal::number(n);
  // Guarded for the same reason as in StrFunc_GetFirst: right with a negative count would give
  // everything.
  return count <= 0 ? QString() : str.right(count);
}

QString TStrFuncObject::StrFunc_GetMid(const QString& str, const QString& from, const QString& n)
{
  // Positions count from 1, and a lower one is taken as 1 without shortening the count: "abcdef"
  // from 3 for 2 gives "cd", and from 0 for 2 gives "ab".
  const int start = std::max(StrFuncInternal::number(from), 1);
  const int count = StrFuncInternal::number(n);
  return count <= 0 || start > str.size() ? QString() : str.mid(start - 1, count);
}

QString TStrFuncObject::StrFunc_DelFirst(const QString& str, const QString& n)
{
  const int count = StrFuncInternal::number(n);
  // A count past the length leaves an empty text.
  return count <= 0 ? str : str.mid(count);
}

QString TStrFuncObject::StrFunc_DelLast(const QString& str, const QString& n)
{
  const int count = StrFuncInternal::number(n);
  // The lower bound of 0 is needed because left with a negative length would return the whole text
  // instead of nothing.
  return count <= 0 ? str : str.left(std::max<qsizetype>(str.size() - count, 0));
}

QString TStrFuncObject::StrFunc_DelMid(const QString& str, const QString& from, const QString& n)
{
  const int start = StrFuncInternal::number(from);
  const int count = StrFuncInternal::number(n);
  // Unlike StrFunc_GetMid, a start below 1 is not moved to 1 but leaves the text unchanged.
  if (start < 1 || start > str.size() || count <= 0)
    return str;
  QString r = str;
  // "abcdef" from 3 for 2 gives "abef". A count reaching past the end removes what is there.
  return r.remove(start - 1, count);
}

QString TStrFuncObject::StrFunc_DelFirstSubStr(const QString& str, const QString& sub, const QString& cs)
{
  return StrFuncInternal::replaceRepeated(str, sub, QString(), 1, StrFuncInternal::caseOf(cs), false);
}

QString TStrFuncObject::StrFunc_DelLastSubStr(const QString& str, const QString& sub, const QString& cs)
{
  return StrFuncInternal::replaceRepeated(str, sub, QString(), 1, StrFuncInternal::caseOf(cs), true);
}

QString TStrFuncObject::StrFunc_DelFirstNSubStr(const QString& str, const QString& sub, const QString& n,
                                                const QString& cs)
{
  // Each removal is followed by a new search from the start, so neighbours that join can match:
  // "aabb" without "ab" twice is empty.
  return StrFuncInternal::replaceRepeated(str, sub, QString(), StrFuncInternal::number(n), StrFuncInternal::caseOf(cs), false);
}

QString TStrFuncObject::StrFunc_DelLastNSubStr(const QString& str, const QString& sub, const QString& n,
                                               const QString& cs)
{
  return StrFuncInternal::replaceRepeated(str, sub, QString(), StrFuncInternal::number(n), StrFuncInternal::caseOf(cs), true);
}

QString TStrFuncObject::StrFunc_DelStartingSubStr(const QString& str, const QString& sub, const QString& cs)
{
  QString r = str;
  StrFuncInternal::stripStart(r, sub, StrFuncInternal::caseOf(cs));
  return r;
}

QString TStrFuncObject::StrFunc_DelEndingSubStr(const QString& str, const QString& sub, const QString& cs)
{
  QString r = str;
  StrFuncInternal::stripEnd(r, sub, StrFuncInternal::caseOf(cs));
  return r;
}

QString TStrFuncObject::StrFunc_DelStartingEndingSubStr(const QString& str, const QString& sub, const QString& cs)
{
  // The end is looked at in what the start has left, so a text made up of sub alone is already
  // empty by then.
  return StrFunc_DelEndingSubStr(StrFunc_DelStartingSubStr(str, sub, cs), sub, cs);
}

QString TStrFuncObject::StrFunc_DelAllSubStr(const QString& str, const QString& sub, const QString& cs)
{
  // One pass over the original text: "aabb" without "ab" gives "ab", as the pair formed by the
  // removal is not looked at again.
  return StrFuncInternal::replaceAll(str, sub, QString(), StrFuncInternal::caseOf(cs));
}

QString TStrFuncObject::StrFunc_RepFirst(const QString& str, const QString& n, const QString& repl)
{
  // The replacement goes in even when nothing is removed: with a count of 0 it is put in front,
  // and with one past the length it is all that remains.
  return repl + StrFunc_DelFirst(str, n);
}

QString TStrFuncObject::StrFunc_RepLast(const QString& str, const QString& n, const QString& repl)
{
  // A count of 0 or below appends the replacement to the unchanged text.
  return StrFunc_DelLast(str, n) + repl;
}

QString TStrFuncObject::StrFunc_RepMid(const QString& str, const QString& from, const QString& n,
                                       const QString& repl)
{
  const int start = StrFuncInternal::number(from);
  QString r = StrFunc_DelMid(str, from, n);
  // "abcdef" from 3 for 2 with "X" gives "abXef". When StrFunc_DelMid removed nothing the
  // replacement is still inserted, and the bounds keep the place inside the text: from 10 gives
  // "abcdefX".
  r.insert(std::clamp<qsizetype>(start - 1, 0, r.size()), repl);
  return r;
}

QString TStrFuncObject::StrFunc_RepFirstSubStr(const QString& str, const QString& sub, const QString& repl,
                                               const QString& cs)
{
  return StrFuncInternal::replaceRepeated(str, sub, repl, 1, StrFuncInternal::caseOf(cs), false);
}

QString TStrFuncObject::StrFunc_RepLastSubStr(const QString& str, const QString& sub, const QString& repl,
                                              const QString& cs)
{
  return StrFuncInternal::replaceRepeated(str, sub, repl, 1, StrFuncInternal::caseOf(cs), true);
}

QString TStrFuncObject::StrFunc_RepFirstNSubStr(const QString& str, const QString& sub, const QString& repl,
                                                const QString& n, const QString& cs)
{
  return StrFuncInternal::replaceRepeated(str, sub, repl, StrFuncInternal::number(n), StrFuncInternal::caseOf(cs), false);
}

QString TStrFuncObject::StrFunc_RepLastNSubStr(const QString& str, const QString& sub, const QString& repl,
                                               const QString& n, const QString& cs)
{
  return StrFuncInternal::replaceRepeated(str, sub, repl, StrFuncInternal::number(n), StrFuncInternal::caseOf(cs), true);
}

QString TStrFuncObject::StrFunc_RepStartingSubStr(const QString& str, const QString& sub, const QString& repl,
                                                  const QString& cs)
{
  QString r = str;
  // One replacement for each copy removed: "00012" with "0" replaced by "-" gives "---12".
  const int k = StrFuncInternal::stripStart(r, sub, StrFuncInternal::caseOf(cs));
  return StrFuncInternal::repeated(repl, k) + r;
}

QString TStrFuncObject::StrFunc_RepEndingSubStr(const QString& str, const QString& sub, const QString& repl,
                                                const QString& cs)
{
  QString r = str;
  const int k = StrFuncInternal::stripEnd(r, sub, StrFuncInternal::caseOf(cs));
  return r + StrFuncInternal::repeated(repl, k);
}

QString TStrFuncObject::StrFunc_RepStartingEndingSubStr(const QString& str, const QString& sub, const QString& repl,
                                                        const QString& cs)
{
  // The end is searched in the text whose start is already replaced: "xx" with "x" replaced by "y"
  // gives "yy" from the first step, and the second finds nothing.
  return StrFunc_RepEndingSubStr(StrFunc_RepStartingSubStr(str, sub, repl, cs), sub, repl, cs);
}

QString TStrFuncObject::StrFunc_RepAllSubStr(const QString& str, const QString& sub, const QString& repl,
                                             const QString& cs)
{
  return StrFuncInternal::replaceAll(str, sub, repl, StrFuncInternal::caseOf(cs));
}

QString TStrFuncObject::StrFunc_RepXMLReservedCharacters(const QString& str)
{
  return ReplaceXMLReservedCharacters(str);
}

QString TStrFuncObject::StrFunc_RepFileNameReservedCharacters(const QString& str, const QString& repl)
{
  // These are characters Windows refuses in file names: "a/b:c" with "_" gives "a_b_c". An empty
  // replacement just removes them.
  QString r = str;
  for (QChar c : u"\\/:*?\"<>|")
    r.replace(c, repl);
  return r;
}

QString TStrFuncObject::StrFunc_AddLeft(const QString& str, const QString& add, const QString& length)
{
  const StrFuncInternal::Fill f = StrFuncInternal::fillOf(str, add, length);
  // The partial copy stands outermost and is the end of the addition, so the pattern runs unbroken
  // up to the text: "7" with "ab" to 6 gives "bababa" shifted against the text as "babab7".
  return f.needed ? add.right(f.r) + StrFuncInternal::repeated(add, f.q) + str : str;
}

QString TStrFuncObject::StrFunc_AddRight(const QString& str, const QString& add, const QString& length)
{
  const StrFuncInternal::Fill f = StrFuncInternal::fillOf(str, add, length);
  // Mirrors StrFunc_AddLeft: the partial copy comes last and is the start of the addition, so "7"
  // with "ab" to 6 gives "7ababa".
  return f.needed ? str + StrFuncInternal::repeated(add, f.q) + add.left(f.r) : str;
}

QString TStrFuncObject::StrFunc_AddBoth(const QString& str, const QString& add, const QString& length)
{
  const StrFuncInternal::Fill f = StrFuncInternal::fillOf(str, add, length);
  if (!f.needed)
    return str;
  // Copies alternate: 1st, 3rd ... in front, 2nd, 4th ... behind.
  QString r = StrFuncInternal::repeated(add, (f.q + 1) / 2) + str + StrFuncInternal::repeated(add, f.q / 2);
  // The partial copy goes to the side whose turn is next. "7" with "ab" to 6 has two whole copies,
  // giving "ab7ab", and the rest goes in front: "bab7ab". To 4 there is one copy, "ab7", and the
  // rest goes behind: "ab7a".
  if (f.r > 0)
    r = f.q % 2 == 1 ? r + add.left(f.r) : add.right(f.r) + r;
  return r;
}

QString TStrFuncObject::StrFunc_LowerCase(const QString& str) { return str.toLower(); }
QString TStrFuncObject::StrFunc_UpperCase(const QString& str) { return str.toUpper(); }
QString TStrFuncObject::StrFunc_Cyrillic(const QString& str) { return TransLatinToCyr(str); }
QString TStrFuncObject::StrFunc_Latin(const QString& str) { return TransCyrToLatin(str); }

QString TStrFuncObject::StrFunc_Pos(const QString& str, const QString& sub, const QString& cs)
{
  // Turns the position into one that counts from 1, so 0 means not found; an empty sub also gives
  // 0.
  return QString::number(StrFuncInternal::firstOf(str, sub, StrFuncInternal::caseOf(cs)) + 1);
}

// Counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts as 2.
QString TStrFuncObject::StrFunc_Length(const QString& str) { return QString::number(str.size()); }

QString TStrFuncObject::StrFunc_ExistCount(const QString& str, const QString& sub, const QString& cs)
{
  const Qt::CaseSensitivity sensitivity = StrFuncInternal::caseOf(cs);
  QString r = str;
  int count = 0;
  // Each match is removed before the next search, so pairs formed by a removal count too: "ab" in
  // "aabb" is counted 2 times. The count thus agrees with how often StrFunc_DelFirstNSubStr can
  // remove it.
  for (int at = StrFuncInternal::firstOf(r, sub, sensitivity); at >= 0; at = StrFuncInternal::firstOf(r, sub, sensitivity)) {
    r.remove(at, sub.size());
    ++count;
  }
  return QString::number(count);
}

// ---------------------------------------------------------------- menu

namespace Internal::QorStringFuncU {

// The tag of a menu item is its place here counted from 1, so inserting or moving a line shifts
// the tags after it. Tags 1 to 3 get, 4 to 14 delete and 15 to 25 replace; the last two of these
// runs follow the order of SubStrCaptions. The "0" written in some templates is the case argument,
// which ignores case.
const char* const Templates[] = {
    "StrFunc_GetFirst(Низ#|#Брой символи^|^)",
    "StrFunc_GetLast(Низ#|#Брой символи^|^)",
    "StrFunc_GetMid(Низ#|#От символ#|#Брой символи^|^)",
    "StrFunc_DelFirst(Низ#|#Брой символи^|^)",
    "StrFunc_DelLast(Низ#|#Брой символи^|^)",
    "StrFunc_DelMid(Низ#|#От символ#|#Брой символи^|^)",
    "StrFunc_DelFirstSubStr(Низ#|#Подниз#|#0^|^)",
    "StrFunc_DelLastSubStr(Низ#|#Подниз#|#0^|^)",
    "StrFunc_DelFirstNSubStr(Низ#|#Подниз#|#Брой#|#0^|^)",
    "StrFunc_DelLastNSubStr(Низ#|#Подниз#|#Брой#|#0^|^)",
    "StrFunc_DelStartingSubStr(Низ#|#Подниз#|#0^|^)",
    "StrFunc_DelEndingSubStr(Низ#|#Подниз#|#0^|^)",
    "StrFunc_DelStartingEndingSubStr(Низ#|#Подниз#|#0^|^)",
    "StrFunc_DelAllSubStr(Низ#|#Подниз#|#0^|^)",
    "StrFunc_RepFirst(Низ#|#Брой символи#|#Подниз(заместител)^|^)",
    "StrFunc_RepLast(Низ#|#Брой символи#|#Подниз(заместител)^|^)",
    "StrFunc_RepMid(Низ#|#От символ#|#Брой символи#|#Подниз(заместител)^|^)",
    "StrFunc_RepFirstSubStr(Низ#|#Подниз#|#Подниз(заместител)#|#0^|^)",
    "StrFunc_RepLastSubStr(Низ#|#Подниз#|#Подниз(заместител)#|#0^|^)",
    "StrFunc_RepFirstNSubStr(Низ#|#Подниз#|#Подниз(заместител)#|#Брой#|#0^|^)",
    "StrFunc_RepLastNSubStr(Низ#|#Подниз#|#Подниз(заместител)#|#Брой#|#0^|^)",
    "StrFunc_RepStartingSubStr(Низ#|#Подниз#|#Подниз(заместител)#|#0^|^)",
    "StrFunc_RepEndingSubStr(Низ#|#Подниз#|#Подниз(заместител)#|#0^|^)",
    "StrFunc_RepStartingEndingSubStr(Низ#|#Подниз#|#Подниз(заместител)#|#0^|^)",
    "StrFunc_RepAllSubStr(Низ#|#Подниз#|#Подниз(заместител)#|#0^|^)",
    "StrFunc_AddLeft(Низ#|#Допълнение#|#Дължина^|^)",
    "StrFunc_AddRight(Низ#|#Допълнение#|#Дължина^|^)",
    "StrFunc_AddBoth(Низ#|#Допълнение#|#Дължина^|^)",
    "StrFunc_LowerCase(Низ^|^)",
    "StrFunc_UpperCase(Низ^|^)",
    "StrFunc_Cyrillic(Низ^|^)",
    "StrFunc_Latin(Низ^|^)",
    "StrFunc_Pos(Низ#|#Подниз#|#0^|^)",
    "StrFunc_Length(Низ^|^)",
    "StrFunc_ExistCount(Низ#|#Подниз#|#0^|^)",
    "StrFunc_SetVariable(Име на променливата#|#Стойност%|%)",
    "StrFunc_CHR(Код на символа^|^)",
    "StrFunc_RepXMLReservedCharacters(Низ^|^)",
    "StrFunc_RepFileNameReservedCharacters(Низ#|#Подниз(заместител)^|^)",
};

// In the order of the delete and replace runs of Templates, since FillStringFuncInPopUp adds the
// index here to the first tag of the group. The get functions use the first three.
const char* const SubStrCaptions[] = {
    "Първите N символа", "Последните N символа", "Определени N символа",
    "Подниз - първи срещнат", "Подниз - последен срещнат", "Подниз - първите N срещнати",
    "Подниз - последните N срещнати", "Подниз - водещ", "Подниз - заключителен",
    "Подниз - водещ и заключителен", "Подниз - всички"};

// One item owned by the top menu; items with a caption other than "-" and a
// tag other than 0 insert their template when clicked.
QAction* addItem(QMenu* owner, QMenu* parent, const QString& caption, int tag)
{
  if (caption == QLatin1String("-"))
    return parent->addSeparator();
  // Owned by the top menu and not by the submenu that shows it: OnMenuItemClick takes the item's
  // parent as the menu whose PopupComponent is wanted.
  QAction* a = new QAction(caption, owner);
  a->setData(tag);
  // The action is also the context of the connection, so the lambda and the pointer it holds go
  // when the action does.
  if (tag != 0)
    QObject::connect(a, &QAction::triggered, a, [a] { TStrFuncObject::OnMenuItemClick(a); });
  parent->addAction(a);
  return a;
}

struct MenuEntry {
  const char* caption;
  int tag;
};

const MenuEntry ReplaceExtraItems[] = {{"-", 0}, {"XML резервирани символи", 38}, {"Резервирани символи за име на файл", 39}};
const MenuEntry FillItems[] = {{"Отляво", 26}, {"Отдясно", 27}, {"Равномерно", 28}};
const MenuEntry TransformItems[] = {{"Малки букви", 29}, {"Големи букви", 30}, {"Кирилица", 31}, {"Латиница", 32}};
// Shown in an order of its own: the tags, not the positions, pick the templates, which is why 37
// may stand before 36.
const MenuEntry NumberItems[] = {{"Позиция на подниз", 33}, {"Дължина на низ", 34},
                                 {"Брой срещания на подниз в низ", 35}, {"-", 0},
                                 {"Специален символ", 37}, {"-", 0},
                                 {"Запазване на променлива", 36}};

// The array is taken by reference so its length comes from the type and cannot get out of step
// with the list.
template <size_t N>
void addItems(QMenu* owner, QMenu* parent, const MenuEntry (&entries)[N])
{
  for (const MenuEntry& e : entries)
    addItem(owner, parent, QString::fromUtf8(e.caption), e.tag);
}

QMenu* addSubmenu(QMenu* owner, QMenu* parent, const QString& caption)
{
  // Submenus belong to the top menu as well, at any depth, and are deleted with it.
  QMenu* m = new QMenu(caption, owner);
  m->menuAction()->setData(0);
  parent->addMenu(m);
  return m;
}

} // namespace Internal::QorStringFuncU

QString TStrFuncObject::TemplateOfTag(int tag)
{
  // 39 is the number of entries in Templates and has to grow with it. Another tag, such as the 0
  // of a submenu, gives an empty text.
  return tag >= 1 && tag <= 39 ? QString::fromUtf8(StrFuncInternal::Templates[tag - 1]) : QString();
}

void SetPopupComponent(QMenu* menu, QWidget* component)
{
  // Kept as a plain pointer in a property of the menu, so the component has to outlive its use
  // there or be replaced by another call. A null component makes PopupComponent fall back to the
  // menu's parent.
  if (menu)
    menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(component));
}

QWidget* PopupComponent(QMenu* menu)
{
  if (!menu)
    return nullptr;
  // Covers a property that was not set as well as one set to null, since both give a null pointer
  // here.
  if (QWidget* w = qobject_cast<QWidget*>(menu->property("PopupComponent").value<QObject*>()))
    return w;
  return menu->parentWidget();
}

namespace Internal::QorStringFuncU {
std::vector<TTextInserter>& inserters()
{
  // Created at the first call, so an inserter may be registered during static initialisation,
  // whatever order the source files are initialised in.
  static std::vector<TTextInserter> list;
  return list;
}
} // namespace Internal::QorStringFuncU

void RegisterTextInserter(TTextInserter inserter)
{
  auto& list = Internal::QorStringFuncU::inserters();
  // A null or already registered inserter is ignored. The order of registration is the order in
  // which InsertTextInControl asks them.
  if (inserter && std::find(list.begin(), list.end(), inserter) == list.end())
    list.push_back(inserter);
}

bool InsertTextInControl(QWidget* control, const QString& text)
{
  if (!control)
    return false;
  // Asked before the standard editors, so an inserter can take over a control derived from one of
  // them. The first to return true ends the search.
  for (TTextInserter inserter : Internal::QorStringFuncU::inserters())
    if (inserter(control, text))
      return true;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // Goes in at the cursor and replaces a selection, as do the two calls below.
    edit->insert(text);
    return true;
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    memo->insertPlainText(text);
    return true;
  }
  if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    // Inserted as plain text, so characters such as "<" in a template are not read as markup.
    rich->insertPlainText(text);
    return true;
  }
  return false;
}

void TStrFuncObject::OnMenuItemClick(QAction* item)
{
  if (!item)
    return;
  // The parent is the top menu given by addItem. When no component is known, InsertTextInControl
  // gets null and does nothing.
  InsertTextInControl(PopupComponent(qobject_cast<QMenu*>(item->parent())), TemplateOfTag(item->data().toInt()));
}

QAction* FillStringFuncInPopUp(QMenu* menu, bool onlyNumbers)
{
  namespace I = Internal::QorStringFuncU;
  // No menu, no submenu: the caller gets null instead of an action.
  if (!menu)
    return nullptr;
  QMenu* top = I::addSubmenu(menu, menu, QStringLiteral("Обработка на низове"));
  if (!onlyNumbers) {
    // "Вземи" offers the first three captions, "Изтрий" and "Замени" all eleven.
    const struct {
      const char* caption;
      int count;
      int firstTag;
    } groups[] = {{"Вземи", 3, 1}, {"Изтрий", 11, 4}, {"Замени", 11, 15}};
    QMenu* replace = nullptr;
    // The tag is the first tag of the group plus the index of the caption: the third item of the
    // second group gets 4 + 2 = 6, which is StrFunc_DelMid.
    for (const auto& g : groups) {
      QMenu* sub = I::addSubmenu(menu, top, QString::fromUtf8(g.caption));
      for (int i = 0; i < g.count; ++i)
        I::addItem(menu, sub, QString::fromUtf8(I::SubStrCaptions[i]), g.firstTag + i);
      // Holds the submenu of the last group after the loop, so the replacing group must stay last
      // for the two extra items to land in it.
      replace = sub;
    }
    I::addItems(menu, replace, I::ReplaceExtraItems);
    I::addItems(menu, I::addSubmenu(menu, top, QStringLiteral("Допълни до дължина")), I::FillItems);
    I::addItems(menu, I::addSubmenu(menu, top, QStringLiteral("Трансформация")), I::TransformItems);
    I::addItem(menu, top, QStringLiteral("-"), 0);
  }
  // Added in both modes; onlyNumbers leaves out the groups above and the separator that closes
  // them.
  I::addItems(menu, top, I::NumberItems);
  // The action that stands for the whole submenu; it stays owned through menu, so the caller must
  // not delete it.
  return top->menuAction();
}
