/*
 * Turns a filter text into a tree of nodes and evaluates that tree against the current record of a
 * data set. FilterExpression::parse runs a recursive-descent Parser, which resolves field names to
 * Field pointers and prepares typed comparisons, IN lists and LIKE patterns in the nodes while it
 * reads. evaluate then walks the finished tree: eval yields truth values, valueOf yields
 * QVariants, and the two call each other. The nodes keep no row values, so one tree serves many
 * rows as long as the fields it points to exist. Errors in the text throw EQorException during
 * parsing, while values that do not convert during evaluation give Null or false.
 */
#include "DataSetFilterExpr.h"

#include "DataSet.h"
#include "GlobalUClock.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

// One struct serves all kinds, and kind decides which members count: a and b are operands, items
// belongs to In and Func. The parser fills in the prepared members and evaluation just reads them.
// A default node is a Literal with an invalid QVariant, which means Null.
struct FilterExpression::Node {
  enum Kind { Or, And, Not, Compare, IsNull, In, Like, Literal, FieldRef, Arith, Neg, Func } kind = Literal;
  QString op;           // comparison, arithmetic operator or function name (upper case)
  // A comparison's operator, read once from op, so a row's test compares no texts.
  enum class Cmp : std::uint8_t { Eq, Ne, Lt, Gt, Le, Ge } cmp = Cmp::Eq;
  bool negate = false;  // IS NOT NULL, NOT IN, NOT LIKE
  // Takes effect when the text on the other side ends in '*'.
  bool partial = true;  // a '=' comparison may match a prefix
  std::unique_ptr<Node> a, b;
  std::vector<std::unique_ptr<Node>> items; // the list of IN, the arguments of a function
  QVariant literal;
  // Not owned: it points into the data set given to parse and has to outlive the tree.
  Field* field = nullptr;
  // Kept in the node because a pattern that is not a literal is built anew for each row.
  QChar likeAny, likeOne;
  QRegularExpression pattern; // LIKE with a literal pattern, compiled once
  // IN over a field with literals only, compiled once: the texts of a text
  // field or the numbers of a numeric one, compared without converting.
  enum class InList : std::uint8_t { General, Texts, Numbers, Wholes } inList = InList::General;
  std::vector<QString> texts;
  // Runs parallel to texts: entry k is the hash of texts[k].
  std::vector<std::size_t> textHashes; // of each text's case-folded code units
  std::vector<double> numbers;
  std::vector<qint64> wholes; // the literals of a list over a LargeInt field
  bool numberCompare = false; // a numeric field compared with a number literal
  double number = 0;          // ... that literal's value
  // ... that compares as whole numbers: a LargeInt field, or a whole literal
  // past 2^53 (where neighbouring whole numbers share one double)
  bool wholeCompare = false;
  bool wholeLiteral = false; // a number literal written as a whole number: whole holds it
  qint64 whole = 0;
  bool textCompare = false;   // a text field compared with a text literal (texts[0]), no prefix match

  // The current record's value of a numeric field as asFloat() gives it,
  // false for Null: isNull() and asFloat() in one look-up of the cell.
  static bool numberOf(const Field& f, double& v)
  {
    // A row of SIZE_MAX means there is no cell to read, which counts as Null here.
    const auto [c, r] = f.at();
    if (r == SIZE_MAX || c.isNull(r))
      return false;
    using K = Field::Column::Kind;
    switch (c.kind) {
    case K::I32: v = c.i32[r]; break;
    // Past 2^53 this rounds, so comparisons marked wholeCompare on a LargeInt field read the value
    // again with asLargeInt.
    case K::I64: v = double(c.i64[r]); break;
    case K::U8: v = c.u8[r]; break;
    case K::F64: v = c.f64[r]; break;
    default: v = f.asFloat(); break;
    }
    return true;
  }
};

namespace Internal::DataSetFilterExpr {

using Node = FilterExpression::Node;

// A hash of a text's case-folded code units: texts the case-blind text
// comparison holds equal (same length, equal after folding) hash alike.
std::size_t foldedHash(QStringView text)
{
  // The length seeds the hash, and overflow in the multiplication simply wraps, which is defined
  // for unsigned types.
  std::size_t h = std::size_t(text.size());
  for (const QChar c : text)
    h = h * 1000003u + QChar::toCaseFolded(c.unicode());
  return h;
}

// Limits recursion while parsing. A pair of parentheses passes parseFactor and parseUnary and so
// costs two levels: 99 nested pairs around a plain field use 2 * 100 = 200 and pass, one more pair
// fails.
constexpr int MaxDepth = 200;

// The operator of a comparison's text ("=", "<>", "<", ">", "<=", ">=").
Node::Cmp cmpOf(const QString& op)
{
  if (op == QLatin1String("="))
    return Node::Cmp::Eq;
  if (op == QLatin1String("<>"))
    return Node::Cmp::Ne;
  if (op == QLatin1String("<"))
    return Node::Cmp::Lt;
  if (op == QLatin1String(">"))
    return Node::Cmp::Gt;
  if (op == QLatin1String("<="))
    return Node::Cmp::Le;
  // Whatever is none of the five texts above ends up as >=, so the caller has to turn "!=" into
  // "<>" first.
  return Node::Cmp::Ge;
}

// Whole numbers up to this size are exact as doubles.
constexpr qint64 ExactInDouble = qint64(1) << 53;

bool beyondDouble(const Node& literal)
{
  // 2^53 itself is still exact. The next number, 9007199254740993, would become 9007199254740992
  // as a double.
  return literal.wholeLiteral && (literal.whole > ExactInDouble || literal.whole < -ExactInDouble);
}

int compareWholes(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A whole number against a double, exactly: the whole number is never
// rounded to a double.
int compareWhole(qint64 a, double b)
{
  // NaN counts as equal, the same result compareDouble gives because neither of its tests holds.
  if (std::isnan(b))
    return 0;
  // Both range tests must come before the cast below, since converting a double outside the qint64
  // range is undefined. 2^63 is already outside while -2^63 is still inside, hence >= here and <
  // there.
  if (b >= 9223372036854775808.0)
    return -1;
  if (b < -9223372036854775808.0)
    return 1;
  // Whole parts are compared first, then the fraction decides: 5 against 5.5 has equal whole parts
  // and 5 < 5.5 gives -1, while -5 against -5.5 gives 1.
  const double t = std::trunc(b);
  const qint64 w = qint64(t);
  if (a != w)
    return a < w ? -1 : 1;
  return t < b ? -1 : (t > b ? 1 : 0);
}

// The name must be upper case: parseCall copies it into Node::op, and callFunction compares it
// there with case.
struct FunctionInfo {
  const char* name;
  int minArgs, maxArgs;
};
// A new entry also needs its own branch in callFunction. Without one, a convertible first argument
// would run through to the last return there and yield seconds.
constexpr FunctionInfo Functions[] = {
    {"UPPER", 1, 1},  {"LOWER", 1, 1},  {"TRIM", 1, 1},   {"TRIMLEFT", 1, 1}, {"TRIMRIGHT", 1, 1},
    {"SUBSTRING", 2, 3}, {"YEAR", 1, 1}, {"MONTH", 1, 1}, {"DAY", 1, 1},      {"HOUR", 1, 1},
    {"MINUTE", 1, 1}, {"SECOND", 1, 1}, {"GETDATE", 0, 0}, {"DATE", 1, 2},    {"TIME", 1, 2},
};

// Returns a pointer into the static table. With nullptr the parser goes on to treat the name as a
// field.
const FunctionInfo* findFunction(const QString& name)
{
  for (const FunctionInfo& f : Functions)
    if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
      return &f;
  return nullptr;
}

// Translates a LIKE pattern to a regular expression. With '%' as any, "a.b%" becomes "a\.b.*", so
// a dot in the pattern matches just a dot.
QRegularExpression likePattern(const QString& pattern, QChar any, QChar one)
{
  QString rx;
  for (const QChar c : pattern) {
    if (c == any)
      rx += QLatin1String(".*");
    else if (c == one)
      rx += u'.';
    else
      rx += QRegularExpression::escape(QString(c));
  }
  // Anchoring makes the pattern cover the whole text instead of finding it somewhere inside, and
  // the dot option lets the wildcards run across line breaks.
  return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
                                QRegularExpression::UseUnicodePropertiesOption);
}

// Tells whether a node may stand where a truth value is needed. Arithmetic and function calls do
// not qualify, whatever they return.
bool isCondition(const Node& n)
{
  switch (n.kind) {
  case Node::Or: case Node::And: case Node::Not: case Node::Compare: case Node::IsNull: case Node::In:
  case Node::Like:
    return true;
  case Node::FieldRef: return n.field->dataType() == FieldType::Boolean;
  case Node::Literal: {
    if (n.literal.metaType().id() == QMetaType::Bool)
      return true;
    // NULL stops here too, as an invalid QVariant has no matching type.
    if (n.literal.metaType().id() != QMetaType::QString)
      return false;
    const QString s = n.literal.toString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
  }
  default: return false;
  }
}

// Precedence follows from who calls whom, from loosest to tightest: OR, AND, NOT, comparison, +
// and -, then * / DIV MOD, then unary minus. The methods share the read position p_, and each
// continues where the last one stopped.
class Parser {
public:
  Parser(const QString& t, DataSet& ds, const FilterSyntax& syntax) : t_(t), ds_(ds), syntax_(syntax) {}

  std::unique_ptr<Node> parseAll()
  {
    auto n = parseCondition();
    // Text left over after a complete condition is an error, reported where it begins.
    skip();
    if (p_ < t_.size())
      fail();
    return n;
  }
  // literal { , literal } up to the end of the text.
  void parseLiteralList()
  {
    // An empty text fails as well, because parseUnary finds nothing to read.
    for (;;) {
      skip();
      const qsizetype at = p_;
      // "-5" is read as a literal, but "- 5" becomes a Neg node and is refused. The position goes
      // back so that the message points to the start of the item.
      if (parseUnary()->kind != Node::Literal) {
        p_ = at;
        fail();
      }
      if (take(u','))
        continue;
      skip();
      if (p_ < t_.size())
        fail();
      return;
    }
  }

private:
  // Counts the nesting for as long as the calling parse method runs.
  struct Depth {
    explicit Depth(Parser& p) : p_(p)
    {
      // If this throws, the destructor does not run and depth_ stays raised, so a parser must not
      // be used again after a failure.
      if (++p_.depth_ > MaxDepth)
        p_.fail();
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // Reports the current position counted from 1. Callers that know a better place set p_ to it
  // first.
  [[noreturn]] void fail() const
  {
    throw EQorException(QStringLiteral("Грешка във филтъра \"%1\" при позиция %2.").arg(t_).arg(p_ + 1));
  }
  void skip()
  {
    while (p_ < t_.size() && t_[p_].isSpace())
      ++p_;
  }
  bool peek(QChar c)
  {
    skip();
    return p_ < t_.size() && t_[p_] == c;
  }
  bool take(QChar c)
  {
    if (!peek(c))
      return false;
    ++p_;
    return true;
  }
  bool keyword(const char* kw)
  {
    skip();
    const QLatin1String k(kw);
    // Near the end mid returns a shorter text, which cannot match, so no length test is needed.
    if (t_.mid(p_, k.size()).compare(k, Qt::CaseInsensitive) != 0)
      return false;
    // The keyword must end here, otherwise a field named ORDERS would be read as OR. On a mismatch
    // p_ has moved over spaces at most.
    const qsizetype e = p_ + k.size();
    if (e < t_.size() && (t_[e].isLetterOrNumber() || t_[e] == u'_'))
      return false;
    p_ = e;
    return true;
  }
  std::unique_ptr<Node> node(Node::Kind k, std::unique_ptr<Node> a = {}, std::unique_ptr<Node> b = {})
  {
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }
  std::unique_ptr<Node> parseCondition()
  {
    skip();
    // Remembers the start, so that a text that is a mere value is reported from its beginning.
    const qsizetype at = p_;
    return conditionOf(parseOr(), at);
  }
  std::unique_ptr<Node> parseOr() { return chain(Node::Or, "OR", &Parser::parseAnd); }
  std::unique_ptr<Node> parseAnd() { return chain(Node::And, "AND", &Parser::parseFactor); }
  // operand { keyword operand }: both sides of AND/OR must be conditions; a
  // single operand may still be a value, as in "(A + 1) * 2 > 5", and is
  // checked where a condition is needed.
  std::unique_ptr<Node> chain(Node::Kind kind, const char* kw, std::unique_ptr<Node> (Parser::*operand)())
  {
    skip();
    qsizetype at = p_;
    auto n = (this->*operand)();
    while (true) {
      const qsizetype before = p_;
      if (!keyword(kw))
        return n;
      // The left side is checked once the keyword shows that a condition is needed. Before that it
      // may still turn out to be a value.
      n = conditionOf(std::move(n), at);
      skip();
      at = p_;
      auto right = (this->*operand)();
      // The tree grows to the left: A OR B OR C becomes Or(Or(A, B), C), so evaluation goes
      // through the operands in written order.
      n = node(kind, std::move(n), conditionOf(std::move(right), at));
      at = before;
    }
  }
  // Hands the node back unchanged if it is a condition, otherwise fails at the given start of the
  // operand.
  std::unique_ptr<Node> conditionOf(std::unique_ptr<Node> n, qsizetype at)
  {
    if (!isCondition(*n)) {
      p_ = at;
      fail();
    }
    return n;
  }
  std::unique_ptr<Node> parseFactor()
  {
    Depth guard(*this);
    skip();
    if (keyword("NOT")) {
      skip();
      const qsizetype at = p_;
      // NOT covers the next factor, not the rest of the text: NOT A = 1 AND B = 2 means (NOT A =
      // 1) AND B = 2.
      return node(Node::Not, conditionOf(parseFactor(), at));
    }
    auto left = parseSum();
    if (keyword("IS")) {
      auto n = node(Node::IsNull, std::move(left));
      n->negate = keyword("NOT");
      if (!keyword("NULL"))
        fail();
      return n;
    }
    // Going back to this point leaves a misplaced NOT unread, so that the error is reported at the
    // NOT.
    const qsizetype beforeNot = p_;
    const bool negated = keyword("NOT");
    if (keyword("IN"))
      return parseIn(std::move(left), negated);
    if (keyword("LIKE"))
      return parseLike(std::move(left), negated);
    if (negated)
      p_ = beforeNot; // NOT only belongs here before IN or LIKE
    skip();
    // The two-character operators come first. If "<" were tried before "<=", the "=" would be left
    // over and parseSum would fail on it.
    static const char* ops[] = {"<=", ">=", "<>", "!=", "=", "<", ">"};
    for (const char* op : ops) {
      const QLatin1String o(op);
      if (t_.mid(p_, o.size()) == o) {
        p_ += o.size();
        auto n = node(Node::Compare, std::move(left), parseSum());
        // Leaves six operator texts, the ones cmpOf tells apart.
        n->op = o == QLatin1String("!=") ? QStringLiteral("<>") : QString(o);
        n->cmp = cmpOf(n->op);
        n->partial = syntax_.partialCompare;
        // Needs the field on the left and the number on the right. "5 < F" goes through the
        // general compare instead. Double is the type parsePrimary gives to number literals.
        n->numberCompare = n->a->kind == Node::FieldRef && isNumericType(n->a->field->dataType()) &&
                           n->b->kind == Node::Literal && n->b->literal.metaType().id() == QMetaType::Double;
        n->wholeCompare = n->numberCompare &&
                          (n->a->field->dataType() == FieldType::LargeInt || beyondDouble(*n->b));
        // An '=' with a trailing '*' under partialCompare is left out, because the prefix match is
        // done in compare.
        n->textCompare = n->a->kind == Node::FieldRef && isStringType(n->a->field->dataType()) &&
                         n->b->kind == Node::Literal && n->b->literal.metaType().id() == QMetaType::QString &&
                         !(n->partial && n->op == QLatin1String("=") && n->b->literal.toString().endsWith(u'*'));
        if (n->textCompare)
          n->texts = {n->b->literal.toString()};
        if (n->numberCompare)
          n->number = n->b->literal.toDouble();
        // A second operator is not read here, so A < B < C fails at the second "<".
        return n;
      }
    }
    // No operator followed, so this is a bare value or a parenthesised condition, and whoever
    // needs a condition checks it.
    return left;
  }
  // "( sum { , sum } )" after IN.
  std::unique_ptr<Node> parseIn(std::unique_ptr<Node> left, bool negated)
  {
    auto n = node(Node::In, std::move(left));
    n->negate = negated;
    n->partial = syntax_.partialCompare;
    if (!take(u'('))
      fail();
    for (;;) {
      // "IN ()" is an error, since parseSum finds no operand before the closing parenthesis.
      n->items.push_back(parseSum());
      if (take(u','))
        continue;
      if (take(u')')) {
        compileInList(*n);
        return n;
      }
      fail();
    }
  }
  // Picks a fast form for a complete list. If one item does not fit, the list stays General and
  // eval compares item by item. A NULL in the list has this effect too, and it matters, because
  // there a Null field does equal it.
  void compileInList(Node& n)
  {
    if (n.a->kind != Node::FieldRef)
      return;
    const FieldType t = n.a->field->dataType();
    const auto literalOf = [](const std::unique_ptr<Node>& item, int type) {
      return item->kind == Node::Literal && item->literal.metaType().id() == type;
    };
    // Texts ending in '*' under partialCompare need the prefix match in compare, which a hash
    // look-up cannot give.
    if (isStringType(t) &&
        std::all_of(n.items.begin(), n.items.end(), [&](const auto& item) {
          return literalOf(item, QMetaType::QString) && !(n.partial && item->literal.toString().endsWith(u'*'));
        })) {
      for (const auto& item : n.items) {
        n.texts.push_back(item->literal.toString());
        n.textHashes.push_back(foldedHash(n.texts.back()));
      }
      n.inList = Node::InList::Texts;
    } else if (isNumericType(t) && std::all_of(n.items.begin(), n.items.end(), [&](const auto& item) {
                 return literalOf(item, QMetaType::Double);
               })) {
      // Whole numbers of a LargeInt field compare as whole numbers; a list
      // that needs more than doubles give is compared item by item.
      const bool large = t == FieldType::LargeInt;
      // A literal such as 2.5 in the list of a LargeInt field has no whole value, so that list
      // stays General.
      if (large && std::all_of(n.items.begin(), n.items.end(), [](const auto& item) { return item->wholeLiteral; })) {
        for (const auto& item : n.items)
          n.wholes.push_back(item->whole);
        n.inList = Node::InList::Wholes;
      } else if (!large && std::none_of(n.items.begin(), n.items.end(),
                                        [](const auto& item) { return beyondDouble(*item); })) {
        for (const auto& item : n.items)
          n.numbers.push_back(item->literal.toDouble());
        n.inList = Node::InList::Numbers;
      }
    }
  }
  std::unique_ptr<Node> parseLike(std::unique_ptr<Node> left, bool negated)
  {
    auto n = node(Node::Like, std::move(left), parseSum());
    n->negate = negated;
    n->likeAny = syntax_.likeAny;
    n->likeOne = syntax_.likeOne;
    // This condition and the one in like must agree, as like uses the compiled pattern exactly
    // when it holds. Other patterns are built per row.
    if (n->b->kind == Node::Literal && n->b->literal.isValid())
      n->pattern = likePattern(n->b->literal.toString(), n->likeAny, n->likeOne);
    return n;
  }
  std::unique_ptr<Node> parseSum()
  {
    auto n = parseProduct();
    for (;;) {
      skip();
      // The minus in "A -5" is taken here as subtraction, so the right operand is 5 and not -5.
      // Operators group to the left: 10 - 3 - 2 gives 5.
      if (p_ < t_.size() && (t_[p_] == u'+' || t_[p_] == u'-')) {
        const QString op(t_[p_++]);
        n = node(Node::Arith, std::move(n), parseProduct());
        n->op = op;
      } else {
        return n;
      }
    }
  }
  std::unique_ptr<Node> parseProduct()
  {
    auto n = parseUnary();
    for (;;) {
      skip();
      QString op;
      if (p_ < t_.size() && (t_[p_] == u'*' || t_[p_] == u'/'))
        op = QString(t_[p_++]);
      else if (keyword("DIV"))
        op = QStringLiteral("DIV");
      else if (keyword("MOD"))
        op = QStringLiteral("MOD");
      else
        return n;
      n = node(Node::Arith, std::move(n), parseUnary());
      n->op = op;
    }
  }
  std::unique_ptr<Node> parseUnary()
  {
    Depth guard(*this);
    skip();
    // A minus directly before a digit or a dot is left to parsePrimary, so -5 becomes a literal
    // and can use the prepared comparisons. Other uses, such as -A, become a Neg node.
    if (p_ < t_.size() && t_[p_] == u'-' && !(p_ + 1 < t_.size() && (t_[p_ + 1].isDigit() || t_[p_ + 1] == u'.'))) {
      ++p_;
      return node(Node::Neg, parseUnary());
    }
    return parsePrimary();
  }
  std::unique_ptr<Node> parsePrimary()
  {
    skip();
    if (p_ >= t_.size())
      fail();
    if (t_[p_] == u'(') {
      ++p_;
      // parseOr and not parseCondition, because the parentheses may hold a plain value.
      auto n = parseOr();
      if (!take(u')'))
        fail();
      return n;
    }
    auto n = std::make_unique<Node>();
    const QChar c = t_[p_];
    if (c == u'\'') {
      QString s;
      ++p_;
      for (;;) {
        if (p_ >= t_.size())
          fail();
        if (t_[p_] == u'\'') {
          // Two quotes in a row stand for one inside the text: 'it''s' gives it's.
          if (p_ + 1 < t_.size() && t_[p_ + 1] == u'\'') {
            s += u'\'';
            p_ += 2;
            continue;
          }
          ++p_;
          break;
        }
        s += t_[p_++];
      }
      n->literal = s;
      return n;
    }
    if (c.isDigit() || c == u'-' || c == u'.') {
      // Takes digits and dots greedily, with an optional leading minus, so a date like 1.2.2024
      // arrives as one token, while 1.2.3 is no number and fails below.
      const qsizetype s = p_++;
      while (p_ < t_.size() && (t_[p_].isDigit() || t_[p_] == u'.'))
        ++p_;
      const QString token = t_.mid(s, p_ - s);
      // dd.mm.yyyy without quotes is a date
      static const QRegularExpression dateForm(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
      if (dateForm.match(token).hasMatch()) {
        // The form alone is not enough: 31.2.2024 matches the expression but is no valid date.
        const QDate d = QDate::fromString(token, QStringLiteral("d.M.yyyy"));
        if (!d.isValid())
          fail();
        n->literal = d;
        return n;
      }
      bool ok = false;
      const double v = token.toDouble(&ok);
      if (!ok)
        fail();
      n->literal = v;
      // The conversion's success flag becomes wholeLiteral: true for 5, false for 5.0 or a number
      // too large for qint64, which then exist just as doubles.
      n->whole = token.toLongLong(&n->wholeLiteral);
      return n;
    }
    QString name;
    // A bracketed name skips the tests for NULL, TRUE, FALSE and functions, so [NULL] means a
    // field of that name, and names may contain spaces.
    if (c == u'[') {
      const qsizetype e = t_.indexOf(u']', p_);
      if (e < 0)
        fail();
      name = t_.mid(p_ + 1, e - p_ - 1);
      p_ = e + 1;
    } else {
      const qsizetype s = p_;
      while (p_ < t_.size() && (t_[p_].isLetterOrNumber() || t_[p_] == u'_'))
        ++p_;
      name = t_.mid(s, p_ - s);
      if (name.isEmpty())
        fail();
      if (name.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return n; // invalid literal = Null
      if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
          name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        n->literal = name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        return n;
      }
      // Function names are recognised only before "(", so a field named DATE can still be used
      // without brackets.
      if (peek(u'(')) {
        if (const FunctionInfo* f = findFunction(name))
          return parseCall(*f);
      }
    }
    n->kind = Node::FieldRef;
    n->field = ds_.findField(name);
    if (!n->field)
      throw EQorException(QStringLiteral("Полето \"%1\" от филтъра не е намерено.").arg(name));
    return n;
  }
  std::unique_ptr<Node> parseCall(const FunctionInfo& f)
  {
    auto n = node(Node::Func);
    n->op = QLatin1String(f.name);
    // Consumes the parenthesis that parsePrimary has just seen.
    take(u'(');
    if (!take(u')')) {
      for (;;) {
        n->items.push_back(parseSum());
        if (take(u','))
          continue;
        if (take(u')'))
          break;
        fail();
      }
    }
    // Checked after the whole call is read, so the error position lies behind the closing
    // parenthesis.
    if (int(n->items.size()) < f.minArgs || int(n->items.size()) > f.maxArgs)
      fail();
    return n;
  }

  // The parser keeps references, so text, data set and syntax must exist for as long as it does.
  const QString& t_;
  DataSet& ds_;
  const FilterSyntax& syntax_;
  qsizetype p_ = 0;
  int depth_ = 0;
};

bool isDateValue(const QVariant& v)
{
  const int id = v.metaType().id();
  return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

// Booleans count as numbers, which lets compare set them against 0 and 1.
bool isNumberValue(const QVariant& v)
{
  switch (v.metaType().id()) {
  case QMetaType::Double: case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
  case QMetaType::ULongLong: case QMetaType::Float: case QMetaType::Bool:
    return true;
  default: return false;
  }
}

// A value as a number: dates and times as day numbers (whole days from
// 30.12.1899 and the fraction of the day), texts as a number or a date.
bool dayNumberOf(const QVariant& v, double* out)
{
  // 1.1.1900 gives 2 and the time 06:00 gives 0.25. The output may be written even when the result
  // is false, so callers must test the result first.
  switch (v.metaType().id()) {
  case QMetaType::QDate: *out = Internal::DataSetField::dayNumberOfDate(v.toDate()); return v.toDate().isValid();
  case QMetaType::QDateTime: *out = DayNumberFromDateTime(v.toDateTime()); return v.toDateTime().isValid();
  case QMetaType::QTime: *out = v.toTime().msecsSinceStartOfDay() / 86400000.0; return v.toTime().isValid();
  case QMetaType::QString: {
    bool ok = false;
    *out = v.toString().trimmed().toDouble(&ok);
    // The number is tried first: "1.2" is read as 1.2, and a text that is no number is tried as a
    // date.
    return ok || Internal::DataSetField::parseDateTime(v.toString(), FieldType::DateTime, out);
  }
  default: {
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
  }
  }
}

// Declared ahead because conditions contain values and values may contain conditions.
bool eval(const Node& n);

QVariant valueOf(const Node& n);

// Delphi-style date formats ("dd.mm.yyyy", "hh:nn:ss") in Qt's letters.
QString qtFormat(const QString& format, bool time)
{
  QString f = format;
  // Qt writes minutes as "mm", so "hh:nn:ss" becomes "hh:mm:ss".
  if (time)
    return f.replace(QLatin1String("nn"), QLatin1String("mm"), Qt::CaseInsensitive);
  // In Qt a small m means minutes and a capital M months, so "dd.mm.yyyy" becomes "dd.MM.yyyy".
  return f.replace(u'm', u'M');
}

QVariant callFunction(const Node& n)
{
  std::vector<QVariant> args;
  args.reserve(n.items.size());
  for (const auto& item : n.items)
    args.push_back(valueOf(*item));
  const QString& f = n.op;
  if (f == QLatin1String("GETDATE"))
    return QorNow();
  // One Null argument makes the result Null, and the branches below can rely on valid values.
  if (std::any_of(args.begin(), args.end(), [](const QVariant& v) { return !v.isValid(); }))
    return {};
  if (f == QLatin1String("UPPER"))
    return args[0].toString().toUpper();
  if (f == QLatin1String("LOWER"))
    return args[0].toString().toLower();
  if (f == QLatin1String("TRIM"))
    return args[0].toString().trimmed();
  if (f == QLatin1String("TRIMLEFT") || f == QLatin1String("TRIMRIGHT")) {
    QString s = args[0].toString();
    const bool left = f == QLatin1String("TRIMLEFT");
    qsizetype b = 0, e = s.size();
    if (left)
      while (b < e && s[b].isSpace())
        ++b;
    else
      while (e > b && s[e - 1].isSpace())
        --e;
    return s.mid(b, e - b);
  }
  if (f == QLatin1String("SUBSTRING")) {
    // from and to are 1-based positions, both included; without "to" up to the end
    const QString s = args[0].toString();
    // SUBSTRING('abcdef', 2, 4) gives mid(1, 3), which is 'bcd'. A start below 1 is raised to 1.
    const qsizetype from = std::max<qsizetype>(1, qsizetype(args[1].toDouble()));
    const qsizetype to = args.size() > 2 ? qsizetype(args[2].toDouble()) : s.size();
    // Needed because mid takes a length of -1 as "up to the end": from 4 to 2 would otherwise
    // return the rest of the text.
    if (to < from)
      return QString();
    return s.mid(from - 1, to - from + 1);
  }
  if (f == QLatin1String("DATE") || f == QLatin1String("TIME")) {
    const bool time = f == QLatin1String("TIME");
    // With a format the first argument is read as text in that format, and a text that does not
    // fit gives Null.
    if (args.size() == 2) {
      const QString fmt = qtFormat(args[1].toString(), time);
      if (time) {
        const QTime t = QTime::fromString(args[0].toString(), fmt);
        return t.isValid() ? QVariant(t) : QVariant();
      }
      const QDate d = QDate::fromString(args[0].toString(), fmt);
      return d.isValid() ? QVariant(d) : QVariant();
    }
  }
  // DATE(number), TIME(fraction), YEAR ... SECOND of a date, a time or a date and time
  double day = 0;
  if (!dayNumberOf(args[0], &day))
    return {};
  QDate d;
  QTime t;
  Internal::DataSetField::splitDayNumber(day, &d, &t);
  if (f == QLatin1String("DATE"))
    return d;
  if (f == QLatin1String("TIME"))
    return t;
  // The parts are returned as doubles, the same type as number literals.
  if (f == QLatin1String("YEAR"))
    return double(d.year());
  if (f == QLatin1String("MONTH"))
    return double(d.month());
  if (f == QLatin1String("DAY"))
    return double(d.day());
  if (f == QLatin1String("HOUR"))
    return double(t.hour());
  if (f == QLatin1String("MINUTE"))
    return double(t.minute());
  return double(t.second());
}

QVariant arithmetic(const Node& n)
{
  const QVariant a = valueOf(*n.a);
  const QVariant b = valueOf(*n.b);
  if (!a.isValid() || !b.isValid())
    return {};
  const QString& op = n.op;
  // Joins when both sides are texts: '1' + '2' gives '12', but '5' + 3 goes on as numbers and
  // gives 8.
  if (op == QLatin1String("+") && a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
    return a.toString() + b.toString();
  // Dates enter as day numbers, so a date plus 1 yields a number, which compare can still set
  // against a date.
  double x = 0, y = 0;
  if (!dayNumberOf(a, &x) || !dayNumberOf(b, &y))
    return {};
  if (op == QLatin1String("+"))
    return x + y;
  if (op == QLatin1String("-"))
    return x - y;
  if (op == QLatin1String("*"))
    return x * y;
  if (op == QLatin1String("/"))
    return y == 0 ? QVariant() : QVariant(x / y);
  // DIV and MOD cut both operands to whole numbers first: 7.9 DIV 2.5 is 7 DIV 2 = 3 and 7.9 MOD
  // 2.5 is 1. A divisor of 0.5 becomes 0 and gives Null.
  const double ix = std::trunc(x), iy = std::trunc(y);
  if (iy == 0)
    return {};
  if (op == QLatin1String("DIV"))
    return std::trunc(ix / iy);
  return std::fmod(ix, iy);
}

QVariant valueOf(const Node& n)
{
  switch (n.kind) {
  case Node::FieldRef: return n.field->value();
  case Node::Literal: return n.literal;
  case Node::Arith: return arithmetic(n);
  case Node::Neg: {
    const QVariant v = valueOf(*n.a);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isValid() && ok ? QVariant(-d) : QVariant();
  }
  case Node::Func: return callFunction(n);
  // The remaining kinds are conditions, whose truth value serves as a boolean value.
  default: return eval(n);
  }
}

// Values no further apart than eps count as equal.
int compareDouble(double a, double b, double eps = 0) { return a < b - eps ? -1 : (a > b + eps ? 1 : 0); }

// Whether a comparison whose sides compare as c (-1, 0, 1) satisfies op.
bool opHolds(int c, Node::Cmp op)
{
  switch (op) {
  case Node::Cmp::Eq: return c == 0;
  case Node::Cmp::Ne: return c != 0;
  case Node::Cmp::Lt: return c < 0;
  case Node::Cmp::Gt: return c > 0;
  case Node::Cmp::Le: return c <= 0;
  case Node::Cmp::Ge: break;
  }
  return c >= 0;
}

// Compares a with b, b converted to the type of a's field when there is one.
bool compare(const Node& na, const Node& nb, Node::Cmp op, bool partial)
{
  // The field side becomes a, so that its type decides how b is converted. If the field stood on
  // the right, swapped records that the result must be turned round at the end.
  const Node* fa = na.kind == Node::FieldRef ? &na : (nb.kind == Node::FieldRef ? &nb : nullptr);
  const bool swapped = fa == &nb;
  QVariant a = valueOf(swapped ? nb : na);
  QVariant b = valueOf(swapped ? na : nb);
  // Null equals Null and differs from any value, but neither <, >, <= nor >= holds when a side is
  // Null.
  const bool an = !a.isValid(), bn = !b.isValid();
  if (an || bn) {
    if (op == Node::Cmp::Eq)
      return an && bn;
    if (op == Node::Cmp::Ne)
      return an != bn;
    return false;
  }
  int c = 0;
  const FieldType t = fa ? fa->field->dataType() : FieldType::String;
  // F = 'ab*' holds for texts starting with ab in any case. A lone '*' leaves an empty prefix,
  // which matches any text that is not Null.
  if (fa && partial && b.metaType().id() == QMetaType::QString && op == Node::Cmp::Eq && isStringType(t) &&
      b.toString().endsWith(u'*')) {
    const QString prefix = b.toString().chopped(1);
    return a.toString().startsWith(prefix, Qt::CaseInsensitive);
  }
  if ((fa && isDateTimeType(t)) || (!fa && (isDateValue(a) || isDateValue(b)))) {
    double da = 0, db = 0;
    if (fa) {
      da = fa->field->asDayNumber();
      if (b.metaType().id() == QMetaType::QString) {
        // The text is read according to the field's own type. If it cannot be read, the comparison
        // is false for any operator, <> included.
        if (!Internal::DataSetField::parseDateTime(b.toString(), t, &db))
          return false;
      } else if (!dayNumberOf(b, &db)) {
        return false;
      }
    } else if (!dayNumberOf(a, &da) || !dayNumberOf(b, &db)) {
      return false;
    }
    // A millisecond is about 1.16e-8 of a day, so this tolerance absorbs rounding in the fraction
    // while times one millisecond apart stay different.
    c = compareDouble(da, db, 1e-9);
  } else if ((fa && (isNumericType(t) || t == FieldType::Boolean)) || (isNumberValue(a) && isNumberValue(b)) ||
             (!fa && (isNumberValue(a) || isNumberValue(b)))) {
    // The texts true and false count as 1 and 0, which lets a Boolean field be compared with
    // 'true'.
    const auto number = [](const QVariant& v, bool* ok) {
      if (v.metaType().id() != QMetaType::QString)
        return v.toDouble(ok);
      const QString s = v.toString().trimmed();
      *ok = true;
      if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1.0;
      if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0.0;
      return s.toDouble(ok);
    };
    // A side that is a whole number (an integer value, a whole literal or
    // text) compares as one: past 2^53 a double would round it.
    const auto wholeOf = [](const Node& node, const QVariant& v, qint64* out) {
      if (node.kind == Node::Literal && node.wholeLiteral) {
        *out = node.whole;
        return true;
      }
      bool ok = false;
      switch (v.metaType().id()) {
      case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
        *out = v.toLongLong(&ok);
        return ok;
      case QMetaType::QString:
        *out = v.toString().trimmed().toLongLong(&ok);
        return ok;
      default: return false;
      }
    };
    qint64 wa = 0, wb = 0;
    const bool wholeA = wholeOf(swapped ? nb : na, a, &wa);
    const bool wholeB = wholeOf(swapped ? na : nb, b, &wb);
    bool okA = true, okB = true;
    const double da = number(a, &okA);
    const double db = number(b, &okB);
    // Two whole numbers compare as such, and one whole number is set against the other side's
    // double, with the sign turned when the whole one is b. If a side is no number, a comparison
    // with a field is false, and one without a field falls back to comparing texts.
    if (wholeA && wholeB)
      c = compareWholes(wa, wb);
    else if (okA && okB)
      c = wholeA ? compareWhole(wa, db) : (wholeB ? -compareWhole(wb, da) : compareDouble(da, db));
    else if (fa)
      return false;
    else
      c = DataSet::compareText(a.toString(), b.toString());
  } else {
    c = DataSet::compareText(a.toString(), b.toString());
  }
  // For 5 < F with F = 7 the code above compared 7 with 5 and got 1. Turned to -1, it satisfies
  // "<".
  if (swapped)
    c = -c;
  return opHolds(c, op);
}

bool like(const Node& n)
{
  const QVariant v = valueOf(*n.a);
  // A Null value matches no pattern, so LIKE is false and NOT LIKE is true.
  if (!v.isValid())
    return n.negate;
  bool match = false;
  if (n.b->kind == Node::Literal && n.b->literal.isValid()) {
    match = n.pattern.match(v.toString()).hasMatch();
  } else {
    const QVariant p = valueOf(*n.b);
    // A Null pattern matches nothing either.
    match = p.isValid() && likePattern(p.toString(), n.likeAny, n.likeOne).match(v.toString()).hasMatch();
  }
  return match != n.negate;
}

bool eval(const Node& n)
{
  switch (n.kind) {
  case Node::Or: return eval(*n.a) || eval(*n.b);
  case Node::And: return eval(*n.a) && eval(*n.b);
  case Node::Not: return !eval(*n.a);
  // For IS NULL negate is false, so the result is true exactly when the value is invalid.
  case Node::IsNull: return valueOf(*n.a).isValid() == n.negate;
  case Node::Compare:
    if (n.numberCompare) {
      // the same rules without converting: Null equals no number and differs from every one
      const Field& f = *n.a->field;
      double v = 0;
      if (!Node::numberOf(f, v))
        return n.cmp == Node::Cmp::Ne;
      if (n.wholeCompare) {
        const Node& b = *n.b;
        // The literal is beyond 2^53 and the field's value is a double. compareWhole wants the
        // whole number first, so the sides change places and the sign is turned back.
        if (f.dataType() != FieldType::LargeInt)
          return opHolds(-compareWhole(b.whole, v), n.cmp);
        // Reads the field again as a whole number, because v may already have been rounded.
        return opHolds(b.wholeLiteral ? compareWholes(f.asLargeInt(), b.whole)
                                      : compareWhole(f.asLargeInt(), b.literal.toDouble()),
                       n.cmp);
      }
      return opHolds(compareDouble(v, n.number), n.cmp);
    }
    if (n.textCompare) {
      // compare's rules for a text field, reading the row's text in place
      if (n.a->field->isNull())
        return n.cmp == Node::Cmp::Ne;
      return opHolds(DataSet::compareText(n.a->field->asStringView(), n.texts.front()), n.cmp);
    }
    return compare(*n.a, *n.b, n.cmp, n.partial);
  case Node::In: {
    // These short forms have to give the same answers as the item-by-item compare below.
    if (n.inList != Node::InList::General) {
      // A Null field equals no literal.
      const Field& f = *n.a->field;
      bool any = false;
      // With no match for Null, NOT IN holds for a Null field.
      if (f.isNull()) {
        any = false;
      } else if (n.inList == Node::InList::Texts) {
        // The folded hash rules out most texts before any comparison.
        const QStringView v = f.asStringView();
        const std::size_t h = foldedHash(v);
        for (std::size_t k = 0; k < n.texts.size() && !any; ++k)
          any = n.textHashes[k] == h && n.texts[k].size() == v.size() && DataSet::compareText(v, n.texts[k]) == 0;
      } else if (n.inList == Node::InList::Wholes) {
        const qint64 v = f.asLargeInt();
        any = std::find(n.wholes.begin(), n.wholes.end(), v) != n.wholes.end();
      } else {
        const double v = f.asFloat();
        any = std::find(n.numbers.begin(), n.numbers.end(), v) != n.numbers.end();
      }
      return any != n.negate;
    }
    // Stops at the first equal item, and an item ending in '*' matches as a prefix when partial is
    // set.
    const bool any = std::any_of(n.items.begin(), n.items.end(),
                                 [&](const auto& item) { return compare(*n.a, *item, Node::Cmp::Eq, n.partial); });
    return any != n.negate;
  }
  case Node::Like: return like(n);
  // conditionOf lets just Boolean fields through to this place.
  case Node::FieldRef: return n.field->asBoolean();
  case Node::Literal:
    // isCondition accepts only true and false as texts, so whatever is not true here means false.
    if (n.literal.metaType().id() == QMetaType::QString)
      return n.literal.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return n.literal.toBool();
  default: return valueOf(n).toBool();
  }
}

} // namespace Internal::DataSetFilterExpr

// Defined here because destroying the owned tree needs the complete Node type.
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString& text, DataSet& dataSet,
                                                          const FilterSyntax& syntax)
{
  std::unique_ptr<FilterExpression> e(new FilterExpression());
  // The text is stored first, because the parser keeps a reference to it rather than a copy.
  e->text_ = text;
  Internal::DataSetFilterExpr::Parser p(e->text_, dataSet, syntax);
  e->root_ = p.parseAll();
  return e;
}

// Runs the parser for its errors alone: the nodes are dropped, and a text that is no list of
// literals throws.
void FilterExpression::checkLiteralList(const QString& text, DataSet& dataSet, const FilterSyntax& syntax)
{
  Internal::DataSetFilterExpr::Parser(text, dataSet, syntax).parseLiteralList();
}

// Reads the fields as they stand now, so the data set must already be on the record to be tested.
bool FilterExpression::evaluate() const { return Internal::DataSetFilterExpr::eval(*root_); }
