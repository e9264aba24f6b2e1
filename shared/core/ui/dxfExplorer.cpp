/*
 * Parses, compiles and runs programs in a small language of assignments, conditions, loops and
 * function calls. SetExpressions joins the lines, and TranslateExpression turns them into postfix
 * text with numbered labels, using a grammar and a table of precedence relations. On the first
 * Execute, compile() changes that text into code items with jump targets, which then run on an
 * operand stack. Function names and the decimal separator steer the scanner, so they must be set
 * before SetExpressions; setting them later discards the compiled code but does not parse again.
 * Variables keep their values between runs until Reset.
 */
#include "dxfExplorer.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace Internal::dxfExplorer {

// Instructions of the compiled program. They take their operands from the stack, except that a
// jump takes its target from the item's arg.
enum class Op : std::uint8_t {
  PushNumber, BadNumber, PushWord, Negate, Not, Function, Add, Sub, Mul, Div, And, Or,
  Eq, Ne, Lt, Gt, Le, Ge, Assign, Jump, JumpIfFalse
};

// One instruction. For the two jumps, arg first holds the label number; the last pass of compile()
// replaces it with an index into code_.
struct CodeItem {
  Op op;
  int arg = 0;       // word index, label, jump target
  double value = 0;  // number value
  QString text;      // function name, or the text of a number that fails to convert
};

const char* const ReservedWords[] = {"BEGIN", "END", "IF",     "THEN",  "ELSE", "FOR", "TO",
                                     "DO",    "WHILE", "REPEAT", "UNTIL", "NOT",  "AND", "OR"};

// The position of a symbol in this list is its row and column in Matrix, so the order and the
// count of 46 must match there.
const char* const MatrixHandleLine[46] = {
    "$",  "PROGRAM", "OPERATORS", "OPERATOR", "OPERATOR1", "BEGIN",     "END",        "IF",
    "THEN", "ELSE",  "FOR",       "TO",       "DO",        "WHILE",     "REPEAT",     "UNTIL",
    ":=", "NOT",     "AND",       "OR",       "<=",        ">=",        "<>",         "<",
    ">",  "=",       "+",         "-",        "*",         "/",         "CONDITION",  "CONDITION1",
    "CONDITION2", "G", "E",       "A",        "B",         "C",         "D",          "F",
    "I",  "N",       "(",         ")",        "FUNCTION",  "FUNCTION_NAME"};

// Productions as "left::=right". The layers give the binding: products are reduced below sums, and
// recursion on the left makes 8-3-2 mean (8-3)-2. AND and OR share one layer, so "a OR b AND c" is
// taken from left to right, as (a OR b) AND c.
const char* const Grammar[40] = {
    "F::=N", "F::=I", "F::=FUNCTION", "F::=(G)", "D::=F", "C::=D", "C::=C/D", "C::=C*D", "B::=C", "A::=B",
    "A::=A-B", "A::=A+B", "E::=A", "G::=E", "FUNCTION::=FUNCTION_NAME(G)", "CONDITION2::=(CONDITION1)",
    "CONDITION2::=E<>E", "CONDITION2::=E>=E", "CONDITION2::=E<=E", "CONDITION2::=E=E", "CONDITION2::=E>E",
    "CONDITION2::=E<E", "CONDITION1::=CONDITION2", "CONDITION1::=CONDITION1 OR CONDITION2",
    "CONDITION1::=CONDITION1 AND CONDITION2", "CONDITION2::=NOT CONDITION2", "CONDITION::=CONDITION1",
    "OPERATOR1::=REPEAT PROGRAM UNTIL CONDITION", "OPERATOR1::=WHILE CONDITION DO OPERATOR",
    "OPERATOR1::=FOR I:=G TO G DO OPERATOR", "OPERATOR1::=IF CONDITION THEN OPERATOR ELSE OPERATOR",
    "OPERATOR1::=IF CONDITION THEN OPERATOR", "OPERATOR::=OPERATOR1", "OPERATOR::=BEGIN PROGRAM END",
    "OPERATOR::=I:=G", "OPERATOR::=G", "OPERATORS::=OPERATOR", "OPERATORS::=OPERATORS OPERATOR",
    "PROGRAM::=OPERATORS", "OK::=$PROGRAM$"};

// Precedence relation: row = symbol on top of the parse stack, column = incoming symbol.
const char* const Matrix[46] = {
    ">=<<<<.<..<..<<..................<<<<<<<<<<.<<", //  $ 
    "=.....=........=..............................", //  PROGRAM 
    ">..=..><..<..<<>.................<<<<<<<<<<.<<", //  OPERATORS 
    ">....>>>.=>..>>>.................>>>>>>>>>>.>>", //  OPERATOR 
    ">....>>>.>>..>>>.................>>>>>>>>>>.>>", //  OPERATOR1 
    ".=<<<<.<..<..<<..................<<<<<<<<<<.<<", //  BEGIN 
    ">..=>.>>.>...>>>.................>>>>>>>>>>.>>", //  END 
    ".................<............=<<<<<<<<<<<<...", //  IF 
    "...=<<.<..<..<<..................<<<<<<<<<<.<<", //  THEN 
    "...=<<.<..<..<<..................<<<<<<<<<<.<<", //  ELSE 
    "........................................=.....", //  FOR 
    ".................................=<<<<<<<<<...", //  TO 
    "...=<<.<..<..<<..................<<<<<<<<<<.<<", //  DO 
    ".................<............=<<<<<<<<<<<<...", //  WHILE 
    ".=<<<<.<..<..<<..................<<<<<<<<<<...", //  REPEAT 
    ".................<............=<<<<<<<<<<<<.<<", //  UNTIL 
    ".................................=<<<<<<<<<.<<", //  := 
    ".................<..............=<<<<<<<<<<.<<", //  NOT 
    ".................<..............=<<<<<<<<<<.<<", //  AND 
    ".................<..............=<<<<<<<<<<.<<", //  OR 
    "..................................=<<<<<<<<.<<", //  <= 
    "..................................=<<<<<<<<.<<", //  >= 
    "..................................=<<<<<<<<.<<", //  <> 
    "..................................=<<<<<<<<.<<", //  < 
    "..................................=<<<<<<<<.<<", //  > 
    "..................................=<<<<<<<<.<<", //  = 
    "....................................=<<<<<<.<<", //  + 
    "....................................=<<<<<<.<<", //  - 
    "......................................=<<<<.<<", //  * 
    "......................................=<<<<.<<", //  / 
    ">....>..=.>.=>>..................>>>>>>>>>>.>>", //  CONDITION 
    ">....>..>.>.>>>...==.............>>>>>>>>>>=>>", //  CONDITION1 
    ">....>..>.>.>>>...>>.............>>>>>>>>>>>>>", //  CONDITION2 
    ">....>>>>>>==>>>..>>>>>>>>.......>>>>>>>>>>=>>", //  G 
    ">....>>>>>>>>>>>..>>======.......>>>>>>>>>>>>>", //  E 
    ">....>>>>>>>>>>>..>>>>>>>>==.....>>>>>>>>>>>>>", //  A 
    ">....>>>>>>>>>>>..>>>>>>>>>>.....>>>>>>>>>>>>>", //  B 
    ">....>>>>>>>>>>>..>>>>>>>>>>==...>>>>>>>>>>>>>", //  C 
    ">....>>>>>>>>>>>..>>>>>>>>>>>>...>>>>>>>>>>>>>", //  D 
    ">....>>>>>>>>>>>..>>>>>>>>>>>>...>>>>>>>>>>>>>", //  F 
    ">....>>>>>>>>>>>=.>>>>>>>>>>>>...>>>>>>>>>.>>>", //  I 
    ">....>>>>>>>>>>>..>>>>>>>>>>>>...>>>>>>>>>>>>>", //  N 
    ".................<.............=<=<<<<<<<<<.<<", //  ( 
    ">....>>>>>>>>>>>..>>>>>>>>>>>>...>>>>>>>>>>>>>", //  ) 
    ">....>>>>>>>>>>>..>>>>>>>>>>>>...>>>>>>>>>>>>>", //  FUNCTION 
    ".....>>>>>>>>>>>..>>>>>>>>>>>>...>>>>>>>>>=>>>", //  FUNCTION_NAME 
};

// Longer operators stand before the ones they contain, because rules() takes the first match:
// "E<=E" has to find "<=" before "<" or "=".
const char* const OperationItems[] = {":=", "NOT", "AND", "OR", "<=", ">=", "<>", "<", ">", "=", "+", "-", "*", "/"};

// Returns -1 for a symbol outside the grammar, which TranslateExpression reports as an error.
int symbolIndex(const QString& symbol)
{
  for (int i = 0; i < 46; ++i)
    if (symbol == QLatin1String(MatrixHandleLine[i]))
      return i;
  return -1;
}

struct Rule {
  QString left;
  QString right; // without blanks
  QString item;  // operation item with its blank, or empty
};

// Splits the grammar texts once, on first use. The right sides lose their blanks because the
// parser compares them with handles that it joins without blanks.
const std::vector<Rule>& rules()
{
  static const std::vector<Rule> table = [] {
    std::vector<Rule> r;
    for (const char* g : Grammar) {
      const QString text = QString::fromLatin1(g);
      const int sep = text.indexOf(QLatin1String("::="));
      Rule rule{text.left(sep), GetUpperCase(text.mid(sep + 3)), QString()};
      // The name OPERATOR contains "OR", so these rules would wrongly get an OR item. The
      // assignment inside FOR is also left out here; the TO step of the translation writes it.
      if (!rule.right.contains(QLatin1String("OPERATOR"))) {
        for (const char* op : OperationItems)
          if (rule.right.contains(QLatin1String(op))) {
            rule.item = QString::fromLatin1(op) + QLatin1Char(' ');
            break;
          }
      }
      r.push_back(rule);
    }
    return r;
  }();
  return table;
}

bool isAsciiLetter(QChar c)
{
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// The minus is missing on purpose: whether it is a sign or a subtraction depends on what stands
// before it, and scanAt decides that.
bool isOperatorChar(QChar c) { return QStringView(u"()*+/:<=>").contains(c); }
bool isBlank(QChar c) { return c.unicode() < 33; }

// Whole-number rounding of a condition value: 0 means false.
bool isFalse(double v) { return std::round(v) == 0; }

} // namespace Internal::dxfExplorer

// ---------------------------------------------------------------- chains

bool TChain::IsPresent(const QString& name) const
{
  // Just the name asked for is put in upper case; a stored name must already be in upper case to
  // be found.
  const QString upper = name.toUpper();
  for (const TChainItem& i : items_)
    if (i.Name == upper)
      return true;
  return false;
}

// Appends without looking for the name. If a name is stored twice, GetValue and SetValue work on
// the older entry.
void TChain::Add(const QString& name, double value) { items_.push_back({name, value}); }

void TChain::Clear() { items_.clear(); }

QString TChain::GetName(int index) const
{
  return index >= 0 && index < GetCount() ? items_[size_t(index)].Name : QString();
}

double TChain::GetValue(const QString& name) const
{
  const QString upper = name.toUpper();
  for (const TChainItem& i : items_)
    if (i.Name == upper)
      return i.Value;
  // A missing name reads as 0, the same as a stored 0; IsPresent tells them apart.
  return 0;
}

void TChain::SetValue(const QString& name, double value)
{
  const QString upper = name.toUpper();
  for (TChainItem& i : items_)
    if (i.Name == upper) {
      i.Value = value;
      return;
    }
  Add(name, value);
}

// Removes the whole top item and returns its name, so the value is lost; PopV does the reverse. On
// an empty chain they return an empty string and 0.
QString TChain::PopS()
{
  if (items_.empty())
    return QString();
  QString n = items_.back().Name;
  items_.pop_back();
  return n;
}

double TChain::PopV()
{
  if (items_.empty())
    return 0;
  const double v = items_.back().Value;
  items_.pop_back();
  return v;
}

QString TChain::GetTopS() const { return items_.empty() ? QString() : items_.back().Name; }
double TChain::GetTopV() const { return items_.empty() ? 0 : items_.back().Value; }

// ---------------------------------------------------------------- helpers

QString GetUpperCase(const QString& text)
{
  // Drops blanks and control characters everywhere, not just at the ends, and raises ASCII letters
  // alone: "end if" becomes "ENDIF", while a Cyrillic letter stays as it is.
  QString r;
  r.reserve(text.size());
  for (QChar c : text) {
    if (c.unicode() < 33)
      continue;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 32);
    r.append(c);
  }
  return r;
}

// Turns text into a number with the given decimal point, whatever the locale, and throws
// EFormulaConvertError for text that is not entirely a number.
double FormulaTextToFloat(const QString& text, QChar decimalPoint)
{
  const auto fail = [&]() -> double {
    throw EFormulaConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  };
  const QString s = text.trimmed();
  if (s.isEmpty())
    return fail();
  std::string a;
  a.reserve(size_t(s.size()));
  for (QChar c : s) {
    // With a decimal comma "3,5" is read as 3.5, and "3.5" is refused.
    if (c == decimalPoint)
      a.push_back('.');
    else if (c == QLatin1Char('.') || c.unicode() > 127)
      return fail();
    else
      a.push_back(char(c.unicode()));
  }
  // [sign] digits [. digits] [(e|E) [sign] digits], at least one mantissa digit.
  size_t i = 0;
  if (i < a.size() && (a[i] == '+' || a[i] == '-'))
    ++i;
  // std::from_chars accepts a leading minus but no plus, so a plus is passed over.
  const size_t numberStart = a[0] == '+' ? 1 : 0;
  size_t digits = 0;
  while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])))
    ++i, ++digits;
  if (i < a.size() && a[i] == '.') {
    ++i;
    while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])))
      ++i, ++digits;
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, a point alone does not.
  if (digits == 0)
    return fail();
  if (i < a.size() && (a[i] == 'e' || a[i] == 'E')) {
    ++i;
    if (i < a.size() && (a[i] == '+' || a[i] == '-'))
      ++i;
    size_t expDigits = 0;
    while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])))
      ++i, ++expDigits;
    if (expDigits == 0)
      return fail();
  }
  if (i != a.size())
    return fail();
  double v = 0;
  const auto r = std::from_chars(a.data() + numberStart, a.data() + a.size(), v);
  // The form is already checked, so what fails here is a number out of range, such as 1e999.
  if (r.ec != std::errc() || r.ptr != a.data() + a.size())
    return fail();
  return v;
}

// ---------------------------------------------------------------- interpreter

TdxfExpressionExplorer::TdxfExpressionExplorer(TExpressionScanner scanner)
    : scanner_(scanner)
{
  const QString sep = QLocale().decimalPoint();
  decimalPoint_ = sep.isEmpty() ? QLatin1Char('.') : sep.at(0);
  // RESULT gets its index at once, so Execute can look at its slot even if the program never names
  // it.
  resultWord_ = internWord(QStringLiteral("RESULT"));
}

TdxfExpressionExplorer::~TdxfExpressionExplorer() = default;

void TdxfExpressionExplorer::SetExpressions(const QStringList& lines)
{
  expressions_ = lines;
  // Joined with two characters per line break; errorAt counts on exactly that.
  program_ = lines.join(QLatin1String("\r\n"));
  translated_.clear();
  compiled_ = false;
  // Parses at once, so a syntax error is thrown from here and not from Execute.
  TranslateExpression();
}

void TdxfExpressionExplorer::SetFunctionNameList(const QStringList& names)
{
  functionNames_ = names;
  functionNamesUpper_.clear();
  for (const QString& n : names)
    functionNamesUpper_.append(GetUpperCase(n));
  // The names settle whether a word becomes a function call, so the code has to be compiled again.
  compiled_ = false;
}

void TdxfExpressionExplorer::SetDecimalSeparator(QChar point)
{
  decimalPoint_ = point;
  compiled_ = false;
}

// Forgets the values but keeps the words and their indexes, so code already compiled stays usable.
void TdxfExpressionExplorer::Reset()
{
  std::fill(variableSet_.begin(), variableSet_.end(), 0);
  std::fill(variableValue_.begin(), variableValue_.end(), 0.0);
  operandCount_ = 0;
  result_ = 0;
}

bool TdxfExpressionExplorer::VariableIsPresent(const QString& name) const
{
  const auto it = wordIndex_.constFind(name.toUpper());
  // Knowing the word is not enough: compile() gives an index to each name in the program, whether
  // or not it has a value yet.
  return it != wordIndex_.constEnd() && variableSet_[size_t(*it)];
}

double TdxfExpressionExplorer::VariableByName(const QString& name) const
{
  const auto it = wordIndex_.constFind(name.toUpper());
  return it != wordIndex_.constEnd() && variableSet_[size_t(*it)] ? variableValue_[size_t(*it)] : 0.0;
}

// Looks for a value in a fixed order: a variable that is set, then OnWordValue, then the word read
// as a number after OnConvertWord may have changed it. A word without an index is passed to
// OnWordValue with -1. If nothing applies, the conversion throws.
double TdxfExpressionExplorer::ConvertWordToValue(const QString& word)
{
  if (VariableIsPresent(word))
    return VariableByName(word);
  if (OnWordValue) {
    const QString upper = word.toUpper();
    const auto it = wordIndex_.constFind(upper);
    double v = 0;
    if (OnWordValue(this, it == wordIndex_.constEnd() ? -1 : *it, upper, v))
      return v;
  }
  QString text = word;
  if (OnConvertWord)
    OnConvertWord(this, text);
  return FormulaTextToFloat(text, decimalPoint_);
}

// Returns the word's index, adding it if new. The name must already be in upper case, since the
// lookups search for upper case. The word list, the values and the flags grow together, so one
// index fits all three.
int TdxfExpressionExplorer::internWord(const QString& upperName)
{
  const auto it = wordIndex_.constFind(upperName);
  if (it != wordIndex_.constEnd())
    return *it;
  const int index = int(words_.size());
  words_.append(upperName);
  wordIndex_.insert(upperName, index);
  variableValue_.push_back(0);
  variableSet_.push_back(0);
  return index;
}

void TdxfExpressionExplorer::setVariable(int word, double value)
{
  variableValue_[size_t(word)] = value;
  variableSet_[size_t(word)] = 1;
}

void TdxfExpressionExplorer::Error(const QString& message) const { errorAt(position_, message); }

void TdxfExpressionExplorer::errorAt(int pos, const QString& message) const
{
  // Each line of the program counts with two more characters for its line break.
  int line = 1;
  int end = 0;
  for (int i = 0; i < expressions_.size(); ++i) {
    end += int(expressions_.at(i).size()) + 2;
    line = i + 1;
    if (pos < end)
      break;
  }
  throw EInvalidFormula(QStringLiteral("Line %1: %2").arg(line).arg(message));
}

void TdxfExpressionExplorer::Scan(QString& kind, QString& text) { scanAt(position_, kind, text); }

// Reads the token at pos and moves pos behind it. kind is the grammar symbol and text what goes
// into the translation. Since the position is a parameter, a caller can look ahead without moving
// position_. At the end it gives "$" however often it is called.
void TdxfExpressionExplorer::scanAt(int& pos, QString& kind, QString& text)
{
  using namespace Internal::dxfExplorer;
  const int n = int(program_.size());
  while (pos < n && isBlank(program_.at(pos)))
    ++pos;
  if (pos >= n) {
    kind = text = QStringLiteral("$");
    return;
  }
  const QChar c = program_.at(pos);
  const int start = pos;
  // A number is made of digits with at most one decimal point; a second point starts the next
  // token, and an exponent is not taken in.
  if (isAsciiDigit(c) || c == decimalPoint_) {
    bool point = false;
    for (++pos; pos < n && (isAsciiDigit(program_.at(pos)) || program_.at(pos) == decimalPoint_); ++pos) {
      if (program_.at(pos) == decimalPoint_) {
        if (point)
          break;
        point = true;
      }
    }
    kind = QStringLiteral("N");
    text = program_.mid(start, pos - start);
    return;
  }
  if (isAsciiLetter(c) || c == QLatin1Char('_')) {
    bool point = false;
    for (++pos; pos < n; ++pos) {
      const QChar w = program_.at(pos);
      if (w == QLatin1Char('.')) {
        // When the point is also the decimal separator a name may hold one of them; otherwise it
        // may hold several.
        if (decimalPoint_ == QLatin1Char('.')) {
          if (point)
            break;
          point = true;
        }
      } else if (!isAsciiLetter(w) && !isAsciiDigit(w) && w != QLatin1Char('_')) {
        break;
      }
    }
    text = program_.mid(start, pos - start);
    const QString upper = GetUpperCase(text);
    // NEGATIVE is the marker that this scanner puts after a negated operand. As a word of the
    // program it gets a kind outside the grammar, which ends the parse with an error.
    if (scanner_ == TExpressionScanner::Current && text == QLatin1String("NEGATIVE")) {
      kind = text;
    } else if (functionNamesUpper_.contains(upper)) {
      kind = QStringLiteral("FUNCTION_NAME");
    } else {
      kind = QStringLiteral("I");
      for (const char* r : ReservedWords)
        if (upper == QLatin1String(r)) {
          kind = text = upper;
          break;
        }
    }
    return;
  }
  if (pos > 0 && program_.at(pos - 1) == QLatin1Char('-') && c != QLatin1Char('('))
    errorAt(pos, QStringLiteral("The operand is expected"));
  if (isOperatorChar(c)) {
    // Joins a following "=" or ">" to the character, which gives ":=", "<=", ">=" and "<>".
    for (++pos; pos < n && (program_.at(pos) == QLatin1Char('=') || program_.at(pos) == QLatin1Char('>')); ++pos) {
    }
    kind = text = program_.mid(start, pos - start);
    return;
  }
  if (c != QLatin1Char('-'))
    errorAt(pos, QStringLiteral("Inadmissiblis numeral ") + c);

  // The last non-blank character before the minus decides: after "(", "*" or "/" it is a sign,
  // elsewhere a subtraction. The Current scanner adds "=", and as ":=" ends in it, x:=-1 works
  // there.
  int before = pos - 1;
  while (before >= 0 && isBlank(program_.at(before)))
    --before;
  const QChar prev = before >= 0 ? program_.at(before) : QChar();
  const QStringView unaryAfter = scanner_ == TExpressionScanner::Current ? QStringView(u"(*/=") : QStringView(u"(*/");
  if (prev.isNull() || !unaryAfter.contains(prev)) {
    ++pos;
    kind = text = QStringLiteral("-");
    return;
  }
  int next = pos + 1;
  QString nextKind, nextText;
  // Here the minus is joined to the next token, whatever its kind, and the whole passes as a
  // number.
  if (scanner_ == TExpressionScanner::ReportsLibrary) {
    scanAt(next, nextKind, nextText);
    if (nextKind == QLatin1String("$"))
      errorAt(pos, QStringLiteral("The minus is not expected"));
    kind = QStringLiteral("N");
    text = QLatin1Char('-') + nextText;
    pos = next;
    return;
  }
  scanAt(next, nextKind, nextText);
  if (nextKind == QLatin1String("N") || nextKind == QLatin1String("I")) {
    kind = nextKind;
    // The sign becomes a postfix marker: "2*-x" is translated to "2 x NEGATIVE *". Before anything
    // but a number or a name the minus stays a subtraction sign.
    text = nextText + QLatin1String(" NEGATIVE");
    pos = next;
  } else {
    ++pos;
    kind = text = QStringLiteral("-");
  }
}

// Shift-reduce parser that writes postfix text as it goes. parseStack_ holds symbols with the
// relation between each pair of neighbours. Operands are written when they are shifted and
// operators when their rule is reduced, so "a+b*c" gives "a b c * +". controlStack_ holds the
// jumps and labels still to be written at the end of each open statement.
void TdxfExpressionExplorer::TranslateExpression()
{
  using namespace Internal::dxfExplorer;
  parseStack_.Clear();
  compiled_ = false;
  if (program_.isEmpty())
    return;
  parseStack_.Push(QStringLiteral("$"));
  translated_.clear();
  loopKeywordOfLabel_.clear();
  position_ = 0;
  int label = 0;
  int forKeyword = 0;
  // The comparison that DO still has to write: "<=" for FOR, nothing for WHILE, whose condition is
  // already in the text.
  QString pendingComparison;
  // Works as a stack for nested calls: the last name read is the first one reduced, so f(g(x))
  // gives "x G F".
  QStringList callNames;
  const auto newLabel = [&label] { return QString::number(++label); };

  QString kind, text;
  // Writes the jumps when a keyword is shifted. In the text, "IF n" jumps to label n when the
  // value is false, "TO n" jumps there in any case, and "DO n" is the label itself. A "$" on
  // controlStack_ marks where the statement's own entries begin.
  const auto controlFlow = [&](const QString& k) {
    if (k == QLatin1String("THEN")) {
      controlStack_.Push(QStringLiteral("$"));
      const QString l = newLabel();
      controlStack_.Push(QLatin1String("DO ") + l + QLatin1Char(' '));
      translated_ += QLatin1String("IF ") + l + QLatin1Char(' ');
    } else if (k == QLatin1String("ELSE")) {
      // ELSE first jumps over its own part and then places the label of THEN: "cond IF 1 p TO 2 DO
      // 1 q DO 2".
      const QString x = controlStack_.Pop();
      const QString l2 = newLabel();
      controlStack_.Push(QLatin1String("DO ") + l2 + QLatin1Char(' '));
      translated_ += QLatin1String("TO ") + l2 + QLatin1Char(' ') + x + QLatin1Char(' ');
    } else if (k == QLatin1String("REPEAT")) {
      controlStack_.Push(QStringLiteral("$"));
      const QString l = newLabel();
      // Written after the condition of UNTIL, this jumps back while the condition is false: "DO 1
      // body cond IF 1".
      controlStack_.Push(QLatin1String("IF ") + l + QLatin1Char(' '));
      translated_ += QLatin1String("DO ") + l + QLatin1Char(' ');
      // The scanner stands just behind the keyword, so subtracting its length gives the keyword's
      // start, which the message about endless loops needs.
      loopKeywordOfLabel_.insert(l.toInt(), position_ - int(text.size()));
    } else if (k == QLatin1String("WHILE")) {
      controlStack_.Push(QStringLiteral("$"));
      pendingComparison.clear();
      const QString l = newLabel();
      controlStack_.Push(QLatin1String("TO ") + l + QLatin1Char(' '));
      translated_ += QLatin1String("DO ") + l + QLatin1Char(' ');
      loopKeywordOfLabel_.insert(l.toInt(), position_ - int(text.size()));
    } else if (k == QLatin1String("DO")) {
      translated_ += pendingComparison + QLatin1Char(' ');
      const QString x = controlStack_.Pop();
      const QString l2 = newLabel();
      controlStack_.Push(QLatin1String("DO ") + l2 + QLatin1Char(' '));
      // The jump back goes on top, so the statement ends with "TO 1 DO 2": first the return to the
      // test, then the exit label.
      controlStack_.Push(x);
      translated_ += QLatin1String("IF ") + l2 + QLatin1Char(' ');
    } else if (k == QLatin1String("FOR")) {
      pendingComparison = QStringLiteral("<=");
      forKeyword = position_ - int(text.size());
      controlStack_.Push(QStringLiteral("$"));
      int ahead = position_;
      QString aheadKind, aheadText;
      // Looks ahead for the loop variable without moving position_; the main loop reads the same
      // word again as an ordinary token.
      scanAt(ahead, aheadKind, aheadText);
      controlStack_.Push(aheadText + QLatin1Char(' '));
    } else if (k == QLatin1String("TO")) {
      const QString v = controlStack_.Pop();
      // The variable is set one below its start value because each round raises it before the
      // test. "FOR i:=1 TO 3" sets i to 1, then 0; the rounds run with 1, 2 and 3, and i is 4
      // after the loop. The upper limit stands inside the loop and is worked out again in each
      // round.
      translated_ += QLatin1String(":=") + v + QLatin1Char(' ') + v + QLatin1String(" 1 - := ");
      const QString l = newLabel();
      controlStack_.Push(QLatin1String("TO ") + l + QLatin1Char(' '));
      translated_ += QLatin1String("DO ") + l + QLatin1Char(' ') + v + QLatin1Char(' ') + v + QLatin1String(" 1 +:= ") +
                     v + QLatin1Char(' ');
      loopKeywordOfLabel_.insert(l.toInt(), forKeyword);
    }
  };

  const QString symbolWord =
      scanner_ == TExpressionScanner::Current ? QStringLiteral("Symbol ") : QStringLiteral("Sumbol ");
  // The outer loop reads one token; the inner one reduces until that token can be shifted.
  for (;;) {
    Scan(kind, text);
    if (kind == QLatin1String("FUNCTION_NAME"))
      callNames.append(text);
    for (;;) {
      const int row = symbolIndex(parseStack_.GetTop());
      const int column = symbolIndex(kind);
      if (row < 0 || column < 0)
        Error(QString());
      const char relation = Matrix[row][column];
      if (relation == '.')
        Error(symbolWord + kind + QLatin1String(" not expected "));
      if (relation == '<' || relation == '=') {
        controlFlow(kind);
        // The relation goes below its symbol: "<" marks where a handle starts and "=" joins
        // symbols of the same handle.
        parseStack_.Push(QString(QLatin1Char(relation)));
        parseStack_.Push(kind);
        if (kind == QLatin1String("N") || kind == QLatin1String("I"))
          translated_ += text + QLatin1Char(' ');
        break;
      }
      // Collects the handle from the top down to the nearest "<". From "< C = * = D" it makes
      // "C*D", the right side of a rule.
      QString handle = parseStack_.Pop();
      while (parseStack_.GetTop() == QLatin1String("=")) {
        parseStack_.Pop();
        handle.prepend(parseStack_.Pop());
      }
      const Rule* rule = nullptr;
      for (const Rule& r : rules())
        if (r.right == handle) {
          rule = &r;
          break;
        }
      if (!rule)
        Error(QLatin1Char('"') + text + QLatin1String("\" - Syntactic error "));
      // Removes the "<" that stood before the handle.
      parseStack_.Pop();
      // The end mark has been shifted once, and the second "$" from the scanner forces the
      // reduction of "$PROGRAM$": the whole program is parsed.
      if (rule->left == QLatin1String("OK"))
        return;
      const int top = symbolIndex(parseStack_.GetTop());
      const int left = symbolIndex(rule->left);
      // The new symbol needs its relation to the symbol now below it, so that later handles are
      // cut at the right place.
      parseStack_.Push(QString(QLatin1Char(top >= 0 ? Matrix[top][left] : '.')));
      parseStack_.Push(rule->left);
      translated_ += rule->item;
      if (rule->left == QLatin1String("FUNCTION") && !callNames.isEmpty())
        translated_ += GetUpperCase(callNames.takeLast()) + QLatin1Char(' ');
      if (rule->left == QLatin1String("OPERATOR1")) {
        // The statement is complete: its waiting jumps and labels are written down to its own "$",
        // and those of enclosing statements stay.
        while (controlStack_.GetCount() > 0) {
          const QString x = controlStack_.Pop();
          if (x == QLatin1String("$"))
            break;
          translated_ += x;
        }
      }
    }
  }
}

// Turns translated_ into code_ in two passes, since a jump may name a label that comes later: the
// first creates the items and notes the labels, the second replaces label numbers with indexes.
void TdxfExpressionExplorer::compile()
{
  using namespace Internal::dxfExplorer;
  code_.clear();
  QHash<int, size_t> labels; // label -> index of the item after the first "DO label"
  const QString& t = translated_;
  const int n = int(t.size());
  int pos = 0;
  // Cuts off the next item, or returns an empty string at the end. Blanks alone do not separate
  // items: the "+:=" written for FOR has to come out as "+" and ":=".
  const auto nextItem = [&]() -> QString {
    while (pos < n && isBlank(t.at(pos)))
      ++pos;
    if (pos >= n)
      return QString();
    const int start = pos;
    if (isOperatorChar(t.at(pos))) {
      for (++pos; pos < n && (t.at(pos) == QLatin1Char('=') || t.at(pos) == QLatin1Char('>')); ++pos) {
      }
    } else if (t.at(pos) == QLatin1Char('-') &&
               (scanner_ == TExpressionScanner::Current || pos + 1 >= n || isBlank(t.at(pos + 1)))) {
      ++pos;
    } else {
      // A word, a number, or (older scanner) a minus joined to the token after it.
      for (++pos; pos < n && !isBlank(t.at(pos)) && (t.at(start) == QLatin1Char('-') || !isOperatorChar(t.at(pos)));
           ++pos) {
      }
    }
    return t.mid(start, pos - start);
  };
  static const QHash<QString, Op> operators = {
      {QStringLiteral("+"), Op::Add},  {QStringLiteral("-"), Op::Sub},  {QStringLiteral("*"), Op::Mul},
      {QStringLiteral("/"), Op::Div},  {QStringLiteral("="), Op::Eq},   {QStringLiteral("<>"), Op::Ne},
      {QStringLiteral("<"), Op::Lt},   {QStringLiteral(">"), Op::Gt},   {QStringLiteral("<="), Op::Le},
      {QStringLiteral(">="), Op::Ge},  {QStringLiteral(":="), Op::Assign}, {QStringLiteral("NOT"), Op::Not},
      {QStringLiteral("AND"), Op::And}, {QStringLiteral("OR"), Op::Or}};
  for (QString item = nextItem(); !item.isEmpty(); item = nextItem()) {
    const QString upper = GetUpperCase(item);
    const QChar first = item.at(0);
    if (upper == QLatin1String("IF") || upper == QLatin1String("TO") || upper == QLatin1String("DO")) {
      const int label = nextItem().toInt();
      if (upper == QLatin1String("DO")) {
        // A label produces no item; it stands for the index of the item that will be added next.
        if (!labels.contains(label))
          labels.insert(label, code_.size());
      } else {
        code_.push_back({upper == QLatin1String("IF") ? Op::JumpIfFalse : Op::Jump, label, 0, QString()});
      }
    } else if (const auto op = operators.constFind(upper); op != operators.constEnd()) {
      code_.push_back({*op, 0, 0, QString()});
    } else if (isAsciiDigit(first) || first == decimalPoint_ || first == QLatin1Char('-')) {
      try {
        code_.push_back({Op::PushNumber, 0, FormulaTextToFloat(item, decimalPoint_), QString()});
      } catch (const EFormulaConvertError&) {
        // The bad text is kept and fails when it is executed, so a faulty number in a branch that
        // is not taken does no harm.
        code_.push_back({Op::BadNumber, 0, 0, item});
      }
    } else if (scanner_ == TExpressionScanner::Current && item == QLatin1String("NEGATIVE")) {
      code_.push_back({Op::Negate, 0, 0, QString()});
    } else if (functionNamesUpper_.contains(upper)) {
      code_.push_back({Op::Function, 0, 0, upper});
    } else {
      code_.push_back({Op::PushWord, internWord(upper), 0, QString()});
    }
  }
  // A label that was never placed leads to the end of the code, which ends the program.
  for (CodeItem& c : code_)
    if (c.op == Op::Jump || c.op == Op::JumpIfFalse)
      c.arg = int(labels.value(c.arg, code_.size()));
  // Lets the loop check find the keyword in the source from the index a jump goes back to.
  loopKeywordOfCode_.clear();
  for (auto it = loopKeywordOfLabel_.cbegin(); it != loopKeywordOfLabel_.cend(); ++it)
    if (labels.contains(it.key()))
      loopKeywordOfCode_.insert(qsizetype(labels.value(it.key())), it.value());
  compiled_ = true;
}

// The added 16 lets the stack grow from empty: 0, 16, 48, 112.
void TdxfExpressionExplorer::growOperands() { operands_.resize(operands_.size() * 2 + 16); }

// Takes the same steps as ConvertWordToValue, but by index and with the stored upper-case name, so
// no lookup is needed.
double TdxfExpressionExplorer::wordValue(int word)
{
  if (variableSet_[size_t(word)])
    return variableValue_[size_t(word)];
  if (OnWordValue) {
    double v = 0;
    if (OnWordValue(this, word, words_.at(word), v))
      return v;
  }
  QString text = words_.at(word);
  if (OnConvertWord)
    OnConvertWord(this, text);
  return FormulaTextToFloat(text, decimalPoint_);
}

// Runs the code from the first item to the last and leaves the outcome in result_. Variables set
// before the call are visible to the program.
void TdxfExpressionExplorer::Execute()
{
  using namespace Internal::dxfExplorer;
  if (translated_.isEmpty()) {
    position_ = 0;
    Error(QStringLiteral("The program is empty"));
  }
  if (!compiled_)
    compile();
  // An empty stack yields 0 and not an error.
  const auto pop = [this]() -> double { return operandCount_ == 0 ? 0.0 : takeValue(); };
  // The right operand was pushed last and comes off first: for "8 3 -", p is 3 and q is 8, so the
  // result is 5.
  const auto binary = [&](auto f) {
    const double p = pop();
    const double q = pop();
    push(f(q, p), -1);
  };
  // Counted over the whole run, so nested loops and loops one after another share one limit.
  qint64 repeats = 0;
  // A jump back starts a loop's next round.
  const auto jumpTo = [&](size_t& ip, size_t target) {
    // ip already points behind the jump, so a jump to itself also counts as going back.
    if (target < ip && ++repeats > kMaxLoopRepeats) {
      const int keyword = loopKeywordOfCode_.value(qsizetype(target), 0);
      // Quotes the rest of the source line from the loop's keyword, with blanks tidied and cut to
      // 60 characters.
      QString head = program_.mid(keyword).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
      head = head.simplified();
      if (head.size() > 60)
        head = head.left(60) + QStringLiteral("...");
      errorAt(keyword, QStringLiteral("Цикълът \"%1\" не завършва след %2 повторения.").arg(head).arg(kMaxLoopRepeats));
    }
    ip = target;
  };
  const size_t count = code_.size();
  for (size_t ip = 0; ip < count;) {
    const CodeItem& c = code_[ip++];
    switch (c.op) {
    case Op::PushNumber: push(c.value, -1); break;
    // Throws, as compile() has already failed on the same text with the same decimal point.
    case Op::BadNumber: FormulaTextToFloat(c.text, decimalPoint_); break;
    // The word goes on the stack, not its value, because Assign must know which variable to set.
    case Op::PushWord: push(0, c.arg); break;
    case Op::Negate: push(-pop(), -1); break;
    case Op::Not: push(Internal::dxfExplorer::isFalse(pop()) ? 1.0 : 0.0, -1); break;
    case Op::Function: {
      double p = pop();
      // With no handler the argument itself becomes the function's result.
      if (OnFunctionPerforming)
        OnFunctionPerforming(this, c.text, p);
      push(p, -1);
      break;
    }
    case Op::Add: binary([](double q, double p) { return q + p; }); break;
    case Op::Sub: binary([](double q, double p) { return q - p; }); break;
    case Op::Mul: binary([](double q, double p) { return q * p; }); break;
    case Op::Div:
      binary([](double q, double p) {
        // Tested by hand because floating-point division by zero would otherwise go on with an
        // infinity or a NaN.
        if (p == 0)
          throw EFormulaZeroDivide(q == 0 ? QStringLiteral("Invalid floating point operation")
                                          : QStringLiteral("Floating point division by zero"));
        return q / p;
      });
      break;
    case Op::And:
      // Works on the bits of the whole parts. With the 1 and 0 that comparisons yield this is the
      // logical AND, but 2 AND 1 gives 0.
      binary([](double q, double p) { return double(std::int64_t(q) & std::int64_t(p)); });
      break;
    case Op::Or:
      binary([](double q, double p) { return double(std::int64_t(q) | std::int64_t(p)); });
      break;
    // The comparisons are exact, without tolerance: 0.1+0.2=0.3 is false.
    case Op::Eq: binary([](double q, double p) { return q == p ? 1.0 : 0.0; }); break;
    case Op::Ne: binary([](double q, double p) { return q != p ? 1.0 : 0.0; }); break;
    case Op::Lt: binary([](double q, double p) { return q < p ? 1.0 : 0.0; }); break;
    case Op::Gt: binary([](double q, double p) { return q > p ? 1.0 : 0.0; }); break;
    case Op::Le: binary([](double q, double p) { return q <= p ? 1.0 : 0.0; }); break;
    case Op::Ge: binary([](double q, double p) { return q >= p ? 1.0 : 0.0; }); break;
    case Op::Assign: {
      const double p = pop();
      if (operandCount_ != 0) {
        // Taken from the stack without asking for its value, since a variable may have none before
        // its first assignment. If the target is a plain value and not a word, nothing is
        // assigned.
        const Operand target = operands_[--operandCount_];
        if (target.word >= 0)
          setVariable(target.word, p);
      }
      break;
    }
    case Op::Jump: jumpTo(ip, size_t(c.arg)); break;
    case Op::JumpIfFalse:
      if (Internal::dxfExplorer::isFalse(pop()))
        jumpTo(ip, size_t(c.arg));
      break;
    }
  }
  // The value left on the stack is the result, or 0 if there is none. A variable RESULT that has
  // been set takes precedence: "Result:=2+3" leaves the stack empty and still gives 5.
  result_ = pop();
  if (variableSet_[size_t(resultWord_)])
    result_ = variableValue_[size_t(resultWord_)];
}
