#include "ExpressionCalc.h"

#include "DataSetFormat.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "ObjListU.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "dxfExplorer.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Internal::ExpressionCalcImpl {

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

// The number text of a field's value as the interpreter reads it back.
QString fieldNumberText(const Field* f)
{
  if (!f || f->isNull() || f->asString().isEmpty())
    return QStringLiteral("0");
  if (isDateTimeType(f->dataType()))
    return QString::number(f->asDayNumber(), 'g', 15);
  if (isNumericType(f->dataType()))
    return QString::number(f->asFloat(), 'f', 10).rightJustified(30);
  return f->asString();
}

// The numeric value of a field when it has one without conversion.
bool fieldNumber(const Field* f, double& value)
{
  if (!f || f->isNull()) {
    value = 0;
    return true;
  }
  if (isDateTimeType(f->dataType())) {
    value = f->asDayNumber();
    return true;
  }
  if (isNumericType(f->dataType())) {
    value = f->asFloat();
    return true;
  }
  return false;
}

QString errorText(const std::exception& e)
{
  if (const auto* q = dynamic_cast<const EQorException*>(&e))
    return q->message();
  return QString::fromUtf8(e.what());
}

// What a word of a program stands for, found once per interpreter.
struct WordRef {
  enum Kind : std::uint8_t { Unknown, Current, Previous, Constant, Decline } kind = Unknown;
  Field* field = nullptr;
  int index = -1; // the field's index while Calculate runs
  double constant = 0;
};

// The values of one row of the result table while Calculate makes it: numbers
// (integers, floats, day numbers) as doubles, other values as variants.
struct RowContext {
  enum Kind : std::uint8_t { Int, Float, Date, Other };
  struct Values {
    std::vector<double> num;
    std::vector<QVariant> var;
    std::vector<char> null;
    void reset(std::size_t n)
    {
      num.assign(n, 0);
      null.assign(n, 1);
      if (var.size() != n)
        var.assign(n, QVariant());
      else
        for (QVariant& v : var)
          if (v.isValid())
            v = QVariant();
    }
  };
  DataSet* table = nullptr;
  std::vector<Kind> kinds;
  Values cur, prev;
  bool hasPrev = false;
  bool keepPrevious = false;

  static Kind kindOf(FieldType t)
  {
    if (isIntegerType(t))
      return Int;
    if (isNumericType(t))
      return Float;
    if (isDateTimeType(t))
      return Date;
    return Other;
  }
  int indexOf(const QString& name) const
  {
    const Field* f = table->findField(name);
    return f ? f->index() : -1;
  }
  // The value as a number when it is one (Null gives 0).
  bool number(const Values& v, int k, double& value) const
  {
    if (v.null[std::size_t(k)]) {
      value = 0;
      return true;
    }
    if (kinds[std::size_t(k)] == Other)
      return false;
    value = v.num[std::size_t(k)];
    return true;
  }
  QString text(const Values& v, int k) const
  {
    const std::size_t i = std::size_t(k);
    if (v.null[i])
      return QString();
    switch (kinds[i]) {
    case Int: return QString::number(qint64(v.num[i]));
    case Float: return QString::number(v.num[i], 'g', 15);
    case Date: return PlainDateTimeText(table->field(k)->dataType(), v.num[i]);
    default: return v.var[i].toString();
    }
  }
  // The number text of the F./FB. word conversion.
  QString numberText(const Values& v, int k) const
  {
    if (k < 0 || v.null[std::size_t(k)])
      return QStringLiteral("0");
    switch (kinds[std::size_t(k)]) {
    case Int:
    case Float: return QString::number(v.num[std::size_t(k)], 'f', 10).rightJustified(30);
    case Date: return QString::number(v.num[std::size_t(k)], 'g', 15);
    default: {
      const QString t = v.var[std::size_t(k)].toString();
      return t.isEmpty() ? QStringLiteral("0") : t;
    }
    }
  }
};

} // namespace Internal::ExpressionCalcImpl

bool TExpressionCalc::IsCalculated(const Field& field)
{
  return !field.constraintMessage.trimmed().isEmpty() && field.attributeSet.isEmpty();
}

QString TExpressionCalc::RemoveReferenceEnds(const QString& line)
{
  using namespace Internal::ExpressionCalcImpl;
  QString out;
  out.reserve(line.size());
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line.at(i) == QLatin1Char('.') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('F')) {
      // The dot of an "F." or "FB." prefix (a word that begins there) stays.
      qsizetype start = i;
      while (start > 0 && wordChar(line.at(start - 1)) && line.at(start - 1) != QLatin1Char('.'))
        --start;
      const QStringView word = QStringView(line).mid(start, i - start);
      const bool prefix = (word == u"F" || word == u"FB") && (start == 0 || !wordChar(line.at(start - 1)));
      if (!prefix) {
        ++i; // drop ".F"
        continue;
      }
    }
    out += line.at(i);
  }
  return out;
}

bool TExpressionCalc::keepsPrevious() const { return row_ ? row_->keepPrevious : previousRow() != nullptr; }

bool TExpressionCalc::rowText(const QString& name, bool previous, QString& text) const
{
  const int k = row_->indexOf(name);
  if (k < 0)
    return false;
  text = previous && !row_->hasPrev ? QString() : row_->text(previous ? row_->prev : row_->cur, k);
  return true;
}

DataSet* TExpressionCalc::previousRow() const
{
  auto* table = dynamic_cast<TDoublememTable*>(current_);
  return table && table->KeepPrevious() ? table->Previous() : nullptr;
}

void TExpressionCalc::ConvertWord(QString& word) const
{
  using namespace Internal::ExpressionCalcImpl;
  if (row_ && word.size() >= 2 && word.startsWith(QLatin1String("F."))) {
    word = row_->numberText(row_->cur, row_->indexOf(word.mid(2)));
  } else if (row_ && word.size() >= 3 && word.startsWith(QLatin1String("FB."))) {
    word = row_->hasPrev && row_->keepPrevious ? row_->numberText(row_->prev, row_->indexOf(word.mid(3)))
                                               : QStringLiteral("0");
  } else if (word.size() >= 2 && word.startsWith(QLatin1String("F."))) {
    word = fieldNumberText(current_ ? current_->findField(word.mid(2)) : nullptr);
  } else if (word == QLatin1String("NOW")) {
    word = QString::number(qint64(TodayDayNumber()));
  } else if (word.compare(QLatin1String("FROMDATE"), Qt::CaseInsensitive) == 0) {
    word = QString::number(qint64(std::floor(CallContext().FromDate)));
  } else if (word.compare(QLatin1String("TODATE"), Qt::CaseInsensitive) == 0) {
    word = QString::number(qint64(std::floor(CallContext().ToDate)));
  } else if (word.size() >= 3 && word.startsWith(QLatin1String("FB.")) && dynamic_cast<TDoublememTable*>(current_)) {
    DataSet* previous = previousRow();
    word = fieldNumberText(previous && !previous->isEmpty() ? previous->findField(word.mid(3)) : nullptr);
  }
}

void TExpressionCalc::SetUpInterpreter(TdxfExpressionExplorer& interpreter)
{
  using namespace Internal::ExpressionCalcImpl;
  interpreter.SetFunctionNameList(ReportFunctionNames());
  interpreter.SetDecimalSeparator(QLatin1Char('.'));
  interpreter.OnConvertWord = [this](TdxfExpressionExplorer*, QString& word) { ConvertWord(word); };
  interpreter.OnFunctionPerforming = [](TdxfExpressionExplorer*, const QString& name, double& x) {
    PerformReportFunction(name, x);
  };
  // Field words are looked up once per interpreter and read as numbers.
  auto refs = std::make_shared<std::vector<WordRef>>();
  interpreter.OnWordValue = [this, refs](TdxfExpressionExplorer*, int index, const QString& word, double& value) {
    if (index < 0)
      return false;
    if (std::size_t(index) >= refs->size())
      refs->resize(std::size_t(index) + 1);
    WordRef& ref = (*refs)[std::size_t(index)];
    if (row_) {
      if (ref.kind == WordRef::Unknown) {
        ref.kind = WordRef::Decline;
        if (word.size() >= 2 && word.startsWith(QLatin1String("F."))) {
          ref.index = row_->indexOf(word.mid(2));
          ref.kind = ref.index >= 0 ? WordRef::Current : WordRef::Constant;
        } else if (word.size() >= 3 && word.startsWith(QLatin1String("FB.")) && row_->keepPrevious) {
          ref.index = row_->indexOf(word.mid(3));
          ref.kind = ref.index >= 0 ? WordRef::Previous : WordRef::Constant;
        }
      }
      switch (ref.kind) {
      case WordRef::Constant: value = ref.constant; return true;
      case WordRef::Current: return row_->number(row_->cur, ref.index, value);
      case WordRef::Previous:
        if (!row_->hasPrev) {
          value = 0;
          return true;
        }
        return row_->number(row_->prev, ref.index, value);
      default: return false;
      }
    }
    if (ref.kind == WordRef::Unknown) {
      ref.kind = WordRef::Decline;
      if (word.size() >= 2 && word.startsWith(QLatin1String("F."))) {
        ref.field = current_ ? current_->findField(word.mid(2)) : nullptr;
        ref.kind = ref.field ? WordRef::Current : WordRef::Constant;
      } else if (word.size() >= 3 && word.startsWith(QLatin1String("FB.")) && previousRow()) {
        ref.field = previousRow()->findField(word.mid(3));
        ref.kind = ref.field ? WordRef::Previous : WordRef::Constant;
      }
    }
    switch (ref.kind) {
    case WordRef::Constant: value = ref.constant; return true;
    case WordRef::Current: return fieldNumber(ref.field, value) || (value = 0, false);
    case WordRef::Previous:
      if (ref.field->dataSet()->isEmpty()) {
        value = 0;
        return true;
      }
      return fieldNumber(ref.field, value);
    default: return false;
    }
  };
}

QString TExpressionCalc::ReplaceFieldReferences(const QString& prefix, const QString& text) const
{
  DataSet* source = prefix == QLatin1String("FB.") ? previousRow() : current_;
  QString t = text;
  QString out;
  qsizetype at;
  while ((at = t.indexOf(prefix)) >= 0) {
    out += t.left(at);
    t = t.mid(at + prefix.size());
    qsizetype end = t.indexOf(QLatin1String(".F"));
    qsizetype skip = 2;
    if (end < 0) {
      end = t.indexOf(QLatin1Char(' '));
      skip = 0;
      if (end < 0)
        end = t.size();
    }
    const QString name = t.left(end);
    QString value;
    bool found = false;
    if (row_) {
      found = rowText(name, prefix == QLatin1String("FB."), value);
    } else if (Field* f = source ? source->findField(name) : nullptr) {
      found = true;
      value = source->isEmpty() ? QString() : f->asString();
    }
    if (found) {
      out += value;
      t = t.mid(end + skip);
    } else {
      out += prefix;
    }
  }
  return out + t;
}

QVariant TExpressionCalc::EvaluateField(TdxfExpressionExplorer* interpreter, const QString& formula, const Field& field)
{
  using namespace Internal::ExpressionCalcImpl;
  if (isStringType(field.dataType())) {
    try {
      QString text = formula.section(QLatin1Char('\n'), 0, 0);
      text.replace(QLatin1String("NOW"), PlainDateTimeText(FieldType::Date, TodayDayNumber()));
      text = ReplaceFieldReferences(QStringLiteral("F."), text);
      if (text.contains(QLatin1String("FB.")) && keepsPrevious())
        text = ReplaceFieldReferences(QStringLiteral("FB."), text);
      return text.left(field.displayWidth());
    } catch (const std::exception& e) {
      ShowErrorMsg(QStringLiteral("Възникнала е грешка: \"%1\"").arg(errorText(e)));
      throw EAbortQor();
    }
  }
  const double result = EvaluateNumber(interpreter, field);
  if (isIntegerType(field.dataType()))
    return QVariant(qlonglong(result));
  return QVariant(result);
}

double TExpressionCalc::EvaluateNumber(TdxfExpressionExplorer* interpreter, const Field& field)
{
  double result = 0;
  // What an earlier row's run left on the stack goes (its variables stay): no
  // row reads another's value, and the stack does not grow row by row.
  interpreter->ClearOperands();
  try {
    interpreter->Execute();
    result = interpreter->GetResult();
  } catch (const EInvalidFormula& e) {
    // While a program runs, the interpreter raises this only for a loop that
    // does not end; every further row would run it to the limit again.
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при изчисляване на полето \"%1\"\rВид на грешката \"%2\"")
                     .arg(field.fieldName(), e.message()));
    throw EAbortQor();
  } catch (const std::exception&) {
    result = 0;
  }
  return isIntegerType(field.dataType()) ? std::nearbyint(result) : result;
}

std::unique_ptr<TDoublememTable> TExpressionCalc::Calculate(DataSet& input, const DataSet& structure)
{
  using namespace Internal::ExpressionCalcImpl;
  struct Calculated {
    Field* out;
    QString formula;
    std::unique_ptr<TdxfExpressionExplorer> interpreter;
  };
  std::unique_ptr<TDoublememTable> result;
  std::vector<Calculated> calculated;
  bool keepPrevious = false;
  bool failed = false;
  for (int i = 1; i < structure.fieldCount(); ++i) {
    const Field& s = *structure.field(i);
    if (!IsCalculated(s))
      continue;
    if (!result) {
      result = std::make_unique<TDoublememTable>();
      for (int k = 0; k < input.fieldCount(); ++k)
        CopyFieldDefinition(*result, *input.field(k), input.field(k)->fieldName())->setSizeLimited(false);
    }
    Field* out = result->findField(s.fieldName());
    if (!out) {
      out = CopyFieldDefinition(*result, s, s.fieldName());
      CopyFieldProperties(*out, s);
    }
    auto interpreter = std::make_unique<TdxfExpressionExplorer>(TExpressionScanner::ReportsLibrary);
    SetUpInterpreter(*interpreter);
    const QString formula = s.constraintMessage;
    if (formula.contains(QLatin1String("FB.")))
      keepPrevious = true;
    if (!isStringType(s.dataType())) {
      QStringList lines = formula.split(QLatin1Char('\n'));
      for (QString& line : lines)
        line = RemoveReferenceEnds(line);
      try {
        interpreter->SetExpressions(lines);
      } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("Възникнала е грешка при опит за интерпретиране на израза \"%1\"\rВид на гешката \"%2\"")
                         .arg(formula, errorText(e)));
        failed = true;
        interpreter.reset();
      }
    }
    calculated.push_back({out, formula, std::move(interpreter)});
  }
  if (!result)
    return nullptr;
  if (failed)
    throw EAbortQor();

  current_ = result.get();
  for (int i = 0; i < structure.fieldCount(); ++i) {
    const Field& s = *structure.field(i);
    if (!result->findField(s.fieldName())) {
      Field* f = CopyFieldDefinition(*result, s, s.fieldName());
      CopyFieldProperties(*f, s);
    }
  }
  try {
    result->open();
  } catch (const std::exception& e) {
    current_ = nullptr;
    throw EQorException(QStringLiteral("Грешка - ") + errorText(e));
  }

  // The rows are made in a row context and stored at once (no cursor work per row).
  RowContext context;
  context.table = result.get();
  context.keepPrevious = keepPrevious;
  const std::size_t n = std::size_t(result->fieldCount());
  for (std::size_t k = 0; k < n; ++k)
    context.kinds.push_back(RowContext::kindOf(result->field(int(k))->dataType()));
  context.cur.reset(n);
  context.prev.reset(n);
  std::vector<int> calculatedIndex;
  for (const Calculated& c : calculated)
    calculatedIndex.push_back(c.out->index());
  const int inputCount = input.fieldCount();
  qint64 lastAutoInc = 0;
  row_ = &context;
  try {
    input.disableControls();
    result->reserveRaw(std::size_t(std::max(0, input.recordCount())));
    for (input.first(); !input.eof(); input.next()) {
      RowContext::Values& cur = context.cur;
      cur.reset(n);
      for (int k = 0; k < inputCount; ++k) {
        const Field* from = input.field(k);
        const std::size_t i = std::size_t(k);
        if (from->isNull())
          continue;
        cur.null[i] = 0;
        switch (context.kinds[i]) {
        case RowContext::Int: cur.num[i] = double(from->asLargeInt()); break;
        case RowContext::Float: cur.num[i] = from->asFloat(); break;
        case RowContext::Date: cur.num[i] = from->asDayNumber(); break;
        default: cur.var[i] = from->value(); break;
        }
      }
      for (std::size_t c = 0; c < calculated.size(); ++c) {
        const std::size_t i = std::size_t(calculatedIndex[c]);
        cur.null[i] = 0;
        if (context.kinds[i] == RowContext::Other)
          cur.var[i] = EvaluateField(calculated[c].interpreter.get(), calculated[c].formula, *calculated[c].out);
        else
          cur.num[i] = EvaluateNumber(calculated[c].interpreter.get(), *calculated[c].out);
      }
      const std::size_t row = result->appendRaw();
      for (std::size_t i = 0; i < n; ++i) {
        Field* f = result->field(int(i));
        if (f->dataType() == FieldType::AutoInc && cur.null[i]) {
          cur.null[i] = 0;
          cur.num[i] = double(++lastAutoInc);
        }
        if (cur.null[i])
          continue;
        switch (context.kinds[i]) {
        case RowContext::Int: result->storeRawInt64(row, f, qint64(cur.num[i])); break;
        case RowContext::Float:
        case RowContext::Date: result->storeRawDouble(row, f, cur.num[i]); break;
        default: result->storeRawValue(row, f, cur.var[i]); break;
        }
      }
      if (keepPrevious) {
        std::swap(context.prev, context.cur);
        context.hasPrev = true;
      }
    }
    input.enableControls();
  } catch (...) {
    input.enableControls();
    row_ = nullptr;
    current_ = nullptr;
    throw;
  }
  row_ = nullptr;
  current_ = nullptr;
  result->finishRawRows(lastAutoInc);
  if (keepPrevious) {
    // The table keeps the previous row: its store holds the last row made.
    result->SetKeepPrevious(true);
    result->last();
    result->SavePrevious();
  }
  result->first();
  return result;
}

void TExpressionCalc::CalculateColumns(DataSet* data, DataSet& table)
{
  struct Column {
    Field* field;
    std::unique_ptr<TdxfExpressionExplorer> interpreter;
  };
  std::vector<Column> columns;
  bool keepPrevious = false;
  for (int i = 0; i < table.fieldCount(); ++i) {
    Field* f = table.field(i);
    if (!IsCalculated(*f))
      continue;
    auto interpreter = std::make_unique<TdxfExpressionExplorer>(TExpressionScanner::ReportsLibrary);
    SetUpInterpreter(*interpreter);
    interpreter->SetExpressions(f->constraintMessage.split(QLatin1Char('\n')));
    if (f->constraintMessage.contains(QLatin1String("FB.")))
      keepPrevious = true;
    if (std::abs(f->tag) == 6)
      columns.push_back({f, std::move(interpreter)});
  }
  table.first();
  current_ = data ? data : &table;
  auto* keeper = dynamic_cast<TDoublememTable*>(current_);
  const bool switched = keepPrevious && keeper && !keeper->KeepPrevious();
  if (switched)
    keeper->SetKeepPrevious(true);
  try {
    if (!columns.empty()) {
      while (!table.eof()) {
        table.edit();
        for (Column& c : columns)
          c.field->setValue(EvaluateField(c.interpreter.get(), c.field->constraintMessage, *c.field));
        table.post();
        if (keeper && keeper->KeepPrevious() && keeper == &table)
          keeper->NextKeepingPrevious();
        else
          table.next();
      }
    }
  } catch (...) {
    if (switched)
      keeper->SetKeepPrevious(false);
    current_ = nullptr;
    throw;
  }
  if (switched)
    keeper->SetKeepPrevious(false);
  current_ = nullptr;
  table.first();
}
