#include "DataSetFilterExpr.h"

#include "DataSet.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct FilterExpression::Node {
  enum Kind { Or, And, Not, Compare, IsNull, In, Like, Literal, FieldRef } kind = Literal;
  QString op;
  bool negate = false;
  bool partial = true; // '=' with a text ending in '*' is a prefix match
  QString mask;        // LIKE: the case-folded mask
  std::unique_ptr<Node> a, b;
  std::vector<std::unique_ptr<Node>> items; // the list of IN
  QVariant literal;
  Field* field = nullptr;
};

namespace Internal::DataSetFilterExpr {

using Node = FilterExpression::Node;

class Parser {
public:
  Parser(const QString& t, DataSet& ds, bool partial) : t_(t), ds_(ds), partial_(partial) {}

  std::unique_ptr<Node> parseAll()
  {
    auto n = parseOr();
    skip();
    if (p_ < t_.size())
      fail();
    return n;
  }

private:
  [[noreturn]] void fail() const
  {
    throw EQorException(QStringLiteral("Грешка във филтъра \"%1\" при позиция %2.").arg(t_).arg(p_ + 1));
  }
  void skip()
  {
    while (p_ < t_.size() && t_[p_].isSpace())
      ++p_;
  }
  bool keyword(const char* kw)
  {
    skip();
    const QLatin1String k(kw);
    if (t_.mid(p_, k.size()).compare(k, Qt::CaseInsensitive) != 0)
      return false;
    const qsizetype e = p_ + k.size();
    if (e < t_.size() && (t_[e].isLetterOrNumber() || t_[e] == u'_'))
      return false;
    p_ = e;
    return true;
  }
  std::unique_ptr<Node> binary(Node::Kind k, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
  {
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }
  std::unique_ptr<Node> parseOr()
  {
    auto n = parseAnd();
    while (keyword("OR"))
      n = binary(Node::Or, std::move(n), parseAnd());
    return n;
  }
  std::unique_ptr<Node> parseAnd()
  {
    auto n = parseFactor();
    while (keyword("AND"))
      n = binary(Node::And, std::move(n), parseFactor());
    return n;
  }
  std::unique_ptr<Node> parseFactor()
  {
    if (keyword("NOT")) {
      auto n = std::make_unique<Node>();
      n->kind = Node::Not;
      n->a = parseFactor();
      return n;
    }
    skip();
    if (p_ < t_.size() && t_[p_] == u'(') {
      ++p_;
      auto n = parseOr();
      skip();
      if (p_ >= t_.size() || t_[p_] != u')')
        fail();
      ++p_;
      return n;
    }
    auto left = parseOperand();
    if (keyword("IS")) {
      auto n = std::make_unique<Node>();
      n->kind = Node::IsNull;
      n->negate = keyword("NOT");
      if (!keyword("NULL"))
        fail();
      n->a = std::move(left);
      return n;
    }
    const qsizetype beforeNot = p_;
    const bool negated = keyword("NOT");
    if (keyword("IN"))
      return parseIn(std::move(left), negated);
    if (keyword("LIKE"))
      return parseLike(std::move(left), negated);
    if (negated)
      p_ = beforeNot; // NOT only belongs here before IN or LIKE
    skip();
    static const char* ops[] = {"<=", ">=", "<>", "!=", "=", "<", ">"};
    for (const char* op : ops) {
      const QLatin1String o(op);
      if (t_.mid(p_, o.size()) == o) {
        p_ += o.size();
        auto n = binary(Node::Compare, std::move(left), parseOperand());
        n->op = o == QLatin1String("!=") ? QStringLiteral("<>") : QString(o);
        n->partial = partial_;
        return n;
      }
    }
    if (left->kind == Node::FieldRef && left->field->dataType() == FieldType::Boolean)
      return left;
    if (left->kind == Node::Literal && left->literal.metaType().id() == QMetaType::Bool)
      return left;
    fail();
  }
  // The mask after LIKE: a text literal.
  std::unique_ptr<Node> parseLike(std::unique_ptr<Node> left, bool negated)
  {
    auto mask = parseOperand();
    if (mask->kind != Node::Literal || mask->literal.metaType().id() != QMetaType::QString)
      fail();
    auto n = std::make_unique<Node>();
    n->kind = Node::Like;
    n->negate = negated;
    n->a = std::move(left);
    n->mask = mask->literal.toString().toCaseFolded();
    return n;
  }
  // "( operand { , operand } )" after IN.
  std::unique_ptr<Node> parseIn(std::unique_ptr<Node> left, bool negated)
  {
    auto n = std::make_unique<Node>();
    n->kind = Node::In;
    n->negate = negated;
    n->partial = partial_;
    n->a = std::move(left);
    skip();
    if (p_ >= t_.size() || t_[p_] != u'(')
      fail();
    ++p_;
    for (;;) {
      n->items.push_back(parseOperand());
      skip();
      if (p_ < t_.size() && t_[p_] == u',') {
        ++p_;
        continue;
      }
      if (p_ < t_.size() && t_[p_] == u')') {
        ++p_;
        return n;
      }
      fail();
    }
  }
  std::unique_ptr<Node> parseOperand()
  {
    skip();
    if (p_ >= t_.size())
      fail();
    auto n = std::make_unique<Node>();
    const QChar c = t_[p_];
    if (c == u'\'') {
      QString s;
      ++p_;
      for (;;) {
        if (p_ >= t_.size())
          fail();
        if (t_[p_] == u'\'') {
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
      const qsizetype s = p_++;
      while (p_ < t_.size() && (t_[p_].isDigit() || t_[p_] == u'.'))
        ++p_;
      bool ok = false;
      const double v = t_.mid(s, p_ - s).toDouble(&ok);
      if (!ok)
        fail();
      n->literal = v;
      return n;
    }
    QString name;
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
    }
    n->kind = Node::FieldRef;
    n->field = ds_.findField(name);
    if (!n->field)
      throw EQorException(QStringLiteral("Полето \"%1\" от филтъра не е намерено.").arg(name));
    return n;
  }

  const QString& t_;
  DataSet& ds_;
  bool partial_;
  qsizetype p_ = 0;
};

QVariant valueOf(const Node& n) { return n.kind == Node::FieldRef ? n.field->value() : n.literal; }

// File-mask match: '*' any run of characters, '?' one; both texts case-folded.
bool maskMatches(QStringView text, QStringView mask)
{
  qsizetype t = 0, m = 0, starM = -1, starT = 0;
  while (t < text.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == text[t])) {
      ++t;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starT = t;
    } else if (starM >= 0) {
      m = starM + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*')
    ++m;
  return m == mask.size();
}

// Compares a with b, b converted to the type of a's field when there is one.
bool compare(const Node& na, const Node& nb, const QString& op, bool partial)
{
  const Node* fa = na.kind == Node::FieldRef ? &na : (nb.kind == Node::FieldRef ? &nb : nullptr);
  const bool swapped = fa == &nb;
  QVariant a = valueOf(swapped ? nb : na);
  QVariant b = valueOf(swapped ? na : nb);
  const bool an = !a.isValid(), bn = !b.isValid();
  if (an || bn) {
    if (op == QLatin1String("="))
      return an && bn;
    if (op == QLatin1String("<>"))
      return an != bn;
    return false;
  }
  int c = 0;
  const FieldType t = fa ? fa->field->dataType() : FieldType::String;
  if (partial && fa && b.metaType().id() == QMetaType::QString && op == QLatin1String("=") && isStringType(t) &&
      b.toString().endsWith(u'*')) {
    const QString prefix = b.toString().chopped(1);
    return a.toString().startsWith(prefix, Qt::CaseInsensitive);
  }
  if (fa && isDateTimeType(t)) {
    double db = 0;
    if (b.metaType().id() == QMetaType::QString) {
      if (!Internal::DataSetField::parseDateTime(b.toString(), t, &db))
        return false;
    } else {
      db = b.toDouble();
    }
    const double da = fa->field->asDayNumber();
    c = da < db - 1e-9 ? -1 : (da > db + 1e-9 ? 1 : 0);
  } else if ((fa && (isNumericType(t) || t == FieldType::Boolean)) ||
             (a.metaType().id() == QMetaType::Double && b.metaType().id() == QMetaType::Double)) {
    bool ok = true;
    double db = 0;
    if (b.metaType().id() == QMetaType::QString) {
      const QString s = b.toString().trimmed();
      if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        db = 1;
      else if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        db = 0;
      else
        db = s.toDouble(&ok);
    } else {
      db = b.toDouble(&ok);
    }
    if (!ok)
      return false;
    const double da = a.toDouble();
    c = da < db ? -1 : (da > db ? 1 : 0);
  } else {
    c = DataSet::compareText(a.toString(), b.toString());
  }
  if (swapped)
    c = -c;
  if (op == QLatin1String("="))
    return c == 0;
  if (op == QLatin1String("<>"))
    return c != 0;
  if (op == QLatin1String("<"))
    return c < 0;
  if (op == QLatin1String(">"))
    return c > 0;
  if (op == QLatin1String("<="))
    return c <= 0;
  return c >= 0;
}

bool eval(const Node& n)
{
  switch (n.kind) {
  case Node::Or: return eval(*n.a) || eval(*n.b);
  case Node::And: return eval(*n.a) && eval(*n.b);
  case Node::Not: return !eval(*n.a);
  case Node::IsNull: return valueOf(*n.a).isValid() == n.negate;
  case Node::Compare: return compare(*n.a, *n.b, n.op, n.partial);
  case Node::Like: {
    const QVariant v = valueOf(*n.a);
    return v.isValid() && maskMatches(v.toString().toCaseFolded(), n.mask) != n.negate;
  }
  case Node::In: {
    const QString eq = QStringLiteral("=");
    const bool any = std::any_of(n.items.begin(), n.items.end(), [&](const auto& item) { return compare(*n.a, *item, eq, n.partial); });
    return any != n.negate;
  }
  case Node::FieldRef: return n.field->asBoolean();
  case Node::Literal: return n.literal.toBool();
  }
  return false;
}

} // namespace Internal::DataSetFilterExpr

FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString& text, DataSet& dataSet, bool partialCompare)
{
  std::unique_ptr<FilterExpression> e(new FilterExpression());
  e->text_ = text;
  Internal::DataSetFilterExpr::Parser p(e->text_, dataSet, partialCompare);
  e->root_ = p.parseAll();
  return e;
}

bool FilterExpression::evaluate() const { return Internal::DataSetFilterExpr::eval(*root_); }
