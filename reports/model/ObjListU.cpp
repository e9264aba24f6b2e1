/*
 * Parses and computes the named objects that a report's cells and formulas refer to. SetText
 * splits a definition "name := ..." into either an expression or an aggregate over one field;
 * Evaluate then runs the interpreter or walks the data set and keeps the number in value_. Words
 * in an expression are looked up in the owning list, and objects without a value are evaluated on
 * the spot, so one call can run through a chain of objects. The list's chain_ limits the depth of
 * that recursion, and busy_ stops it from going round in a circle.
 */
#include "ObjListU.h"

#include "DataSet.h"
#include "GlobalUClock.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalUNumbers.h"
#include "QorException.h"
#include "QorIniFile.h"
#include "ReportCallContext.h"
#include "SprIniValues.h"
#include "dxfExplorer.h"

#include <QDateTime>

#include <cmath>
#include <algorithm>

namespace Internal::ObjListUImpl {

// The name before the first ":=" (trimmed) and the rest after it.
void splitName(const QString& text, QString& name, QString& rest)
{
  const qsizetype at = text.indexOf(QLatin1String(":="));
  if (at < 0)
    throw EQorException(QStringLiteral("Липсва \":=\" в израза!"));
  name = text.left(at).trimmed();
  rest = text.mid(at + 2);
  // These characters would break a name apart where it is used: a cell reads "(name)" up to the
  // first ")", and in an expression "+" or "*" is an operator.
  for (const QChar c : name)
    if (c == QLatin1Char(' ') || QStringView(u"()*+-/=>").contains(c))
      throw EQorException(QStringLiteral("Името \"%1\" е недопустимо!").arg(name));
}

// Expects the name in upper case and gives 0 for one it does not know, which SetText turns into an
// error.
int kindOfFunction(const QString& func)
{
  static const std::pair<const char*, int> kinds[] = {{"SUM", 1}, {"AVG", 2},    {"COUNT", 3}, {"MIN", 4},
                                                      {"MAX", 5}, {"FIRST", 10}, {"LAST", 11}};
  for (const auto& [name, kind] : kinds)
    if (func == QLatin1String(name))
      return kind;
  return 0;
}

bool isDayNumber(double x) { return std::isfinite(x) && x >= -693593 && x < 2958466; }

// One link of the list's evaluation chain for the time an object is evaluated.
class ChainLink {
public:
  // When EnterEvaluation raises, the constructor does not finish and the destructor does not run.
  // That fits, because the list refuses a name before adding it, so there is nothing to remove.
  ChainLink(TListOfObjects* list, const QString& name) : list_(list)
  {
    if (list_)
      list_->EnterEvaluation(name);
  }
  ~ChainLink()
  {
    if (list_)
      list_->LeaveEvaluation();
  }
  ChainLink(const ChainLink&) = delete;
  ChainLink& operator=(const ChainLink&) = delete;

private:
  TListOfObjects* list_;
};

} // namespace Internal::ObjListUImpl

const QStringList& ReportFunctionNames()
{
  static const QStringList names = {QStringLiteral("Round"), QStringLiteral("abs"), QStringLiteral("DD"),
                                    QStringLiteral("MM"), QStringLiteral("YY")};
  return names;
}

void PerformReportFunction(const QString& name, double& x)
{
  using namespace Internal::ObjListUImpl;
  // The names are compared in upper case; "Round" as spelled in ReportFunctionNames matches no
  // branch and would leave x unchanged.
  if (name == QLatin1String("ROUND")) {
    x = double(RoundHalfAway(x));
  } else if (name == QLatin1String("ABS")) {
    x = std::abs(x);
  } else if (name == QLatin1String("DD") || name == QLatin1String("MM") || name == QLatin1String("YY")) {
    // Checked before the conversion to a date; NaN, infinities and numbers outside the range give
    // 0 for day, month and year alike.
    if (!isDayNumber(x)) {
      x = 0;
      return;
    }
    const QDate d = DateFromDayNumber(x);
    x = name == QLatin1String("DD") ? d.day() : name == QLatin1String("MM") ? d.month() : d.year();
  }
}

double TodayDayNumber() { return std::floor(DayNumberFromDateTime(WallClockDateTime(QorToday()))); }

TSingleObject::TSingleObject(TListOfObjects* owner) : owner_(owner) {}

void TSingleObject::SetText(const QStringList& text)
{
  using namespace Internal::ObjListUImpl;
  // Stored before parsing, so a definition that raises below still keeps its text as written.
  text_ = text;
  QString rest;
  if (IsExpression) {
    // The line breaks stay in the expression, because evaluateExpression hands it to the
    // interpreter line by line. An aggregate is joined into one line instead.
    splitName(text.join(QLatin1Char('\n')).trimmed(), name_, rest);
    expression_ = rest.trimmed();
    return;
  }
  QString joined;
  for (const QString& line : text)
    joined += QLatin1Char(' ') + line.trimmed();
  splitName(joined, name_, rest);
  // "Total := SUM[Amount(Kind = 1)]" gives function SUM, field Amount and condition "Kind = 1".
  // Without a "[" the function name is empty and the definition is refused.
  const qsizetype bracket = rest.indexOf(QLatin1Char('['));
  const QString func = bracket < 0 ? QString() : rest.left(bracket).trimmed().toUpper();
  kind_ = kindOfFunction(func);
  if (kind_ == 0) {
    kind_ = 9;
    throw EQorException(QStringLiteral("Function name \"%1\" is not valid!").arg(func));
  }
  rest = rest.mid(bracket + 1);
  const qsizetype open = rest.indexOf(QLatin1Char('('));
  if (open >= 0) {
    fieldName_ = rest.left(open).trimmed();
    rest = rest.mid(open + 1);
    // The last ")" is taken because a condition may hold brackets of its own, as in "Amount((Kind
    // = 1) or (Kind = 2))".
    const qsizetype close = rest.lastIndexOf(QLatin1Char(')'));
    expression_ = close < 0 ? QString() : rest.left(close).trimmed();
  } else {
    fieldName_ = rest.left(rest.indexOf(QLatin1Char(']'))).trimmed();
    expression_.clear();
  }
}

QString TSingleObject::AsText() const { return value_ ? FloatToStrQor(*value_) : QString(); }

bool TSingleObject::Evaluate(DataSet* dataSet)
{
  using namespace Internal::ObjListUImpl;
  // Joins the chain before busy_ is set, so an object refused for depth is not left marked as
  // busy. Leaving the function takes the name off again, also when an exception passes through.
  const ChainLink link(owner_, name_);
  busy_ = true;
  if (IsExpression) {
    value_ = evaluateExpression();
    busy_ = false;
    return true;
  }
  bool done = false;
  // Without a data set, a name or the field, value_ stays as it was and the caller gets false.
  if (dataSet && !name_.isEmpty() && dataSet->findField(fieldName_)) {
    value_ = aggregate(*dataSet, fieldName_);
    done = true;
  }
  busy_ = false;
  return done;
}

double TSingleObject::evaluateExpression()
{
  TdxfExpressionExplorer interpreter(TExpressionScanner::ReportsLibrary);
  interpreter.SetFunctionNameList(ReportFunctionNames());
  interpreter.SetDecimalSeparator(QLatin1Char('.'));
  interpreter.OnFunctionPerforming = [](TdxfExpressionExplorer*, const QString& name, double& x) {
    PerformReportFunction(name, x);
  };
  interpreter.OnConvertWord = [this](TdxfExpressionExplorer*, QString& word) {
    QString text;
    // The list is searched first, so an object named like one of the words below (NOW, FROMDATE,
    // TODATE) hides that word. An object that names itself goes to the other branch and normally
    // reads 0.
    TSingleObject* other = owner_ ? owner_->FindByName(word) : nullptr;
    if (other && other != this) {
      if (other->HasValue())
        text = other->AsText();
      else if (other->Busy())
        text = QStringLiteral("0");
      else {
        other->Evaluate(owner_->dataSet);
        text = other->AsText();
      }
    } else {
      const QString upper = word.trimmed().toUpper();
      if (upper == QLatin1String("NOW"))
        text = QString::number(qint64(TodayDayNumber()));
      else if (upper == QLatin1String("FROMDATE"))
        text = QString::number(qint64(std::floor(CallContext().FromDate)));
      else if (upper == QLatin1String("TODATE"))
        text = QString::number(qint64(std::floor(CallContext().ToDate)));
      else
        text = QStringLiteral("0");
    }
    // An object that could not be computed has no text; 0 takes its place so that the expression
    // still has an operand there.
    word = text.trimmed().isEmpty() ? QStringLiteral("0") : text;
  };
  interpreter.SetExpressions(expression_.split(QLatin1Char('\n')));
  interpreter.Execute();
  return interpreter.GetResult();
}

double TSingleObject::aggregate(DataSet& ds, const QString& fieldName) const
{
  ds.disableControls();
  const QString oldFilter = ds.filterText();
  const bool oldFiltered = ds.filtered();
  const FilterSyntax oldSyntax = ds.filterSyntax();
  // A condition replaces the data set's own filter for the time of the count, it is not added to
  // it. Without a condition the filter in force stays and decides which rows are seen.
  const bool conditioned = !expression_.isEmpty();
  double result = 0;
  bool failed = false;
  if (conditioned) {
    try {
      // conditions of objects take file masks in LIKE and compare a text ending in '*' whole
      ds.setFilterSyntax({u'*', u'?', false});
      ds.setFilterText(expression_);
      ds.setFiltered(true);
    } catch (const std::exception& e) {
      // The user sees the message and the result stays 0; the filter settings are still restored
      // below.
      failed = true;
      ShowErrorMsg(QStringLiteral("Неправилно зададено условие \"%1\"!\rВид на грешката : %2")
                       .arg(expression_, QString::fromUtf8(e.what())));
    }
  }
  if (!failed) {
    Field* f = ds.findField(fieldName);
    const bool numeric = f && isNumericType(f->dataType());
    const int count = ds.recordCount();
    // COUNT needs no numeric field and does not look at its values; it takes the number of rows
    // under the filter. The other functions give 0 for a field that is not numeric.
    if (kind_ == 3) {
      result = count;
    } else if (numeric) {
      double sum = 0, min = 2147483647.0, max = -2147483647.0, firstValue = 0, lastValue = 0;
      ds.first();
      for (int i = 0; !ds.eof(); ++i, ds.next()) {
        const double v = f->asFloat();
        sum += v;
        min = std::min(min, v);
        max = std::max(max, v);
        // FIRST and LAST go by the order in which the data set delivers its rows, not by size.
        if (i == 0)
          firstValue = v;
        lastValue = v;
      }
      switch (kind_) {
      case 1: result = sum; break;
      case 2: result = count == 0 ? 0 : sum / count; break;
      case 4: result = min; break;
      case 5: result = max; break;
      case 10: result = firstValue; break;
      case 11: result = lastValue; break;
      default: result = 0; break;
      }
    }
  }
  if (conditioned) {
    // Filtering is off while syntax and text are exchanged, so the condition is not applied under
    // the old syntax. The old on/off state comes back last.
    ds.setFiltered(false);
    ds.setFilterSyntax(oldSyntax);
    try {
      ds.setFilterText(oldFilter);
    } catch (const std::exception&) {
      // the old filter parsed before; it stays as the data set holds it
    }
    ds.setFiltered(oldFiltered);
  }
  ds.enableControls();
  return result;
}

void TSingleObject::Assign(const TSingleObject& source)
{
  owner_ = source.owner_;
  // SetText parses by this flag, so it has to be copied first. The new name comes after, as a list
  // does not accept two objects with the same one.
  IsExpression = source.IsExpression;
  SetText(source.text_);
  Rename(QStringLiteral("CopyOf") + source.name_);
}

void TSingleObject::Rename(const QString& newName)
{
  const QString joined = text_.join(QLatin1Char('\n'));
  const qsizetype at = joined.indexOf(QLatin1String(":="));
  if (at >= 0) {
    name_ = newName;
    // Only the part before ":=" changes: "Total := a + b" renamed to Net becomes "Net := a + b".
    // Expressions that use the old name are not touched.
    text_ = (newName.trimmed() + QLatin1Char(' ') + joined.mid(at)).split(QLatin1Char('\n'));
  } else {
    text_ = QStringList{newName.trimmed() + QStringLiteral(" :=")};
  }
}

void TSingleObject::LoadFromIni(int index, const TQorIniFile& ini)
{
  const QString section = QStringLiteral("TSingleObject%1").arg(index);
  IsExpression = ini.ReadBool(section, QStringLiteral("IsExpression"), true);
  // Raises when the text has no valid definition, and nothing in the list's LoadFromIni catches
  // that, so one bad object ends the loading.
  SetText(ReadSprIniText(ini, section, QStringLiteral("Expression")).split(QLatin1Char('\n')));
}

void TSingleObject::SaveToIni(int index, TQorIniFile& ini) const
{
  const QString section = QStringLiteral("TSingleObject%1").arg(index);
  ini.WriteBool(section, QStringLiteral("IsExpression"), IsExpression);
  WriteSprIniText(ini, section, QStringLiteral("Expression"), text_.join(QLatin1Char('\n')));
}

int TListOfObjects::AddUnique(std::unique_ptr<TSingleObject> object)
{
  // The list owns its objects; one that is refused for a name already taken, in any case, is
  // destroyed on return. Callers that need it afterwards must check for -1.
  if (!object || IndexOfName(object->Name()) >= 0)
    return -1;
  items_.push_back(std::move(object));
  return int(items_.size()) - 1;
}

int TListOfObjects::IndexOfName(const QString& name) const
{
  const QString upper = name.toUpper();
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Name().toUpper() == upper)
      return int(i);
  return -1;
}

TSingleObject* TListOfObjects::FindByName(const QString& name) const
{
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : At(i);
}

// Frees the object, so pointers from FindByName to it end here. The index has to be valid; it is
// not checked.
void TListOfObjects::Delete(int index) { items_.erase(items_.begin() + index); }

void TListOfObjects::EnterEvaluation(const QString& name)
{
  // Each link is an Evaluate call nested in the one before, so the limit keeps a long chain from
  // using up the stack. It raises before the name is added, which leaves chain_ as it was.
  if (chain_.size() >= MaxChainDepth) {
    // The first three links and the last two show where the chain starts and
    // where it was stopped.
    const QString links = chain_.mid(0, 3).join(QStringLiteral(" → ")) + QStringLiteral(" → … → ") +
                          chain_.last() + QStringLiteral(" → ") + name;
    throw EQorException(
        QStringLiteral("Веригата от обекти %1 е по-дълга от допустимото (%2)!").arg(links).arg(MaxChainDepth));
  }
  chain_.append(name);
}

void TListOfObjects::ClearValues()
{
  for (auto& o : items_)
    o->ClearValue();
}

void TListOfObjects::LoadFromIni(int number, const TQorIniFile& ini)
{
  const int count = ReadSprIniCount(ini, QStringLiteral("TListOfObjects%1").arg(number), QStringLiteral("ObjCount"), 0,
                                    int(ini.Sections().size()));
  for (int i = 0; i < count; ++i) {
    auto object = std::make_unique<TSingleObject>(this);
    object->LoadFromIni(i, ini);
    // Of several objects with the same name the first one loaded stays; the later ones are dropped
    // without a message.
    AddUnique(std::move(object));
  }
}

void TListOfObjects::SaveToIni(int number, TQorIniFile& ini) const
{
  ini.WriteInteger(QStringLiteral("TListOfObjects%1").arg(number), QStringLiteral("ObjCount"), Count());
  for (int i = 0; i < Count(); ++i)
    At(i)->SaveToIni(i, ini);
}
