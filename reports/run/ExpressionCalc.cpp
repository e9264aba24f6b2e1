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
  double constant = 0;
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

DataSet* TExpressionCalc::previousRow() const
{
  auto* table = dynamic_cast<TDoublememTable*>(current_);
  return table && table->KeepPrevious() ? table->Previous() : nullptr;
}

void TExpressionCalc::ConvertWord(QString& word) const
{
  using namespace Internal::ExpressionCalcImpl;
  if (word.size() >= 2 && word.startsWith(QLatin1String("F."))) {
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
    Field* f = source && !(source != current_ && source->isEmpty()) ? source->findField(name) : nullptr;
    if (f) {
      out += f->asString();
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
      if (text.contains(QLatin1String("FB.")) && previousRow())
        text = ReplaceFieldReferences(QStringLiteral("FB."), text);
      return text.left(field.displayWidth());
    } catch (const std::exception& e) {
      ShowErrorMsg(QStringLiteral("Възникнала е грешка: \"%1\"").arg(errorText(e)));
      throw EAbortQor();
    }
  }
  double result = 0;
  try {
    interpreter->Execute();
    result = interpreter->GetResult();
  } catch (const std::exception&) {
    result = 0;
  }
  if (isIntegerType(field.dataType()))
    return QVariant(qlonglong(std::nearbyint(result)));
  return QVariant(result);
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
    if (keepPrevious)
      result->SetKeepPrevious(true);
  } catch (const std::exception& e) {
    current_ = nullptr;
    throw EQorException(QStringLiteral("Грешка - ") + errorText(e));
  }

  struct Copy {
    const Field* from;
    Field* to;
  };
  std::vector<Copy> copies;
  for (int k = 0; k < input.fieldCount(); ++k)
    copies.push_back({input.field(k), result->field(k)});
  try {
    result->disableControls();
    input.disableControls();
    for (input.first(); !input.eof(); input.next()) {
      result->append();
      for (const Copy& c : copies)
        if (c.to->dataType() != FieldType::AutoInc || !c.from->isNull())
          c.to->setValue(c.from->value());
      for (Calculated& c : calculated)
        c.out->setValue(EvaluateField(c.interpreter.get(), c.formula, *c.out));
      result->post();
      if (keepPrevious)
        result->NextKeepingPrevious();
    }
    input.enableControls();
    result->enableControls();
  } catch (...) {
    input.enableControls();
    current_ = nullptr;
    throw;
  }
  current_ = nullptr;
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
