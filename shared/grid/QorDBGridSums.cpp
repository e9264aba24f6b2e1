// TQorDBGrid: sums of numeric columns (Ctrl+1 one column in the sum window,
// Ctrl+2 every numeric column in a table shown by the nomenclature viewer).
// The rows summed are the marked rows, else the block, else all rows.

#include "DataSource.h"
#include "ExportFuncU.h"
#include "GlobalDBUFields.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalUNumbers.h"
#include "QorDBGrid.h"
#include "SumaU.h"

#include <cmath>
#include <vector>

namespace Internal::QorDBGridSumsImpl {

const QString kFilteredBlock = QStringLiteral("Не е възможно сумиране при наложен филтър и маркиран блок!");

// A running sum that carries the rounding error of each addition along
// (Neumaier's compensation): 100 000 times 0.1 gives 10000, where a plain
// sum drifts to 10000.0000000188.
struct CompensatedSum {
  double sum = 0;
  double carry = 0;
  void add(double v)
  {
    const double t = sum + v;
    carry += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
  }
};

bool isFloatField(const Field& f) { return f.dataType() == FieldType::Float || f.dataType() == FieldType::Currency; }

// Adds the field's value as the grid shows it: a float field rounded to its display format.
void addFieldValue(CompensatedSum& s, const Field* f)
{
  if (!f || f->isNull() || !isNumericType(f->dataType()))
    return;
  if (isFloatField(*f))
    s.add(RoundToDisplayFormat(f->asFloat(), f->displayFormat));
  else
    s.add(isIntegerType(f->dataType()) ? double(f->asLargeInt()) : f->asFloat());
}

double sumOf(const CompensatedSum& s, const Field* f)
{
  const double v = s.sum + s.carry;
  return f && isFloatField(*f) ? RoundToDisplayFormat(v, f->displayFormat) : v;
}

// The text of the sum of field: for a float field with a display format,
// fixed-point with as many decimals as the format has characters after its
// first "." (none without a "."), when they read as a number; otherwise the
// general text (at most 15 significant digits).
QString sumText(double sum, const Field& field)
{
  if (field.dataType() == FieldType::Float && !field.displayFormat.isEmpty()) {
    const qsizetype dot = field.displayFormat.indexOf(QLatin1Char('.'));
    const QString decimals = dot < 0 ? QString() : field.displayFormat.mid(dot + 1);
    bool readsAsNumber = dot < 0;
    if (!readsAsNumber)
      StrToFloatQor(decimals, &readsAsNumber);
    if (readsAsNumber)
      return FloatToStrFixed(sum, int(decimals.size()));
  }
  return FloatToStrQor(sum);
}

// Visits the rows of a walk: marked rows, the block, or all rows.
template <typename Visit> void visitMarked(DataSet& ds, const BookmarkList& marks, Visit visit)
{
  for (int i = 0; i < marks.count(); ++i)
    if (ds.gotoBookmark(marks.at(i)))
      visit();
}

template <typename Visit> void visitBlock(DataSet& ds, int topRow, int bottomRow, Visit visit)
{
  ds.first();
  ds.moveBy(topRow - 1);
  for (int n = bottomRow - topRow + 1; n > 0 && !ds.eof(); --n) {
    visit();
    ds.next();
  }
}

template <typename Visit> void visitAll(DataSet& ds, Visit visit)
{
  for (ds.first(); !ds.eof(); ds.next())
    visit();
}

void addFieldValues(std::vector<CompensatedSum>& sums, const TQorDBGrid::TFieldForSumList& list)
{
  for (std::size_t i = 0; i < list.size(); ++i)
    addFieldValue(sums[i], list[i]->field);
}

// Each entry's sum becomes what its compensated sum adds up to, added to what it held.
void takeSums(const std::vector<CompensatedSum>& sums, TQorDBGrid::TFieldForSumList& list)
{
  for (std::size_t i = 0; i < list.size(); ++i) {
    CompensatedSum s = sums[i];
    s.add(list[i]->Sum);
    list[i]->Sum = sumOf(s, list[i]->field);
  }
}

} // namespace Internal::QorDBGridSumsImpl

using namespace Internal::QorDBGridSumsImpl;

double TQorDBGrid::SumMark()
{
  CompensatedSum sum;
  DataSet* ds = GetDataSet();
  Field* f = SelectedField();
  if (ds && marks_)
    visitMarked(*ds, *marks_, [&] { addFieldValue(sum, f); });
  return sumOf(sum, f);
}

double TQorDBGrid::SumBlock()
{
  CompensatedSum sum;
  DataSet* ds = GetDataSet();
  Field* f = SelectedField();
  if (ds)
    visitBlock(*ds, block_.TopRow, block_.BottomRow, [&] { addFieldValue(sum, f); });
  return sumOf(sum, f);
}

double TQorDBGrid::SumColumn()
{
  CompensatedSum sum;
  DataSet* ds = GetDataSet();
  Field* f = SelectedField();
  if (ds)
    visitAll(*ds, [&] { addFieldValue(sum, f); });
  return sumOf(sum, f);
}

void TQorDBGrid::SumMarkMultipleFields(TFieldForSumList& list)
{
  std::vector<CompensatedSum> sums(list.size());
  DataSet* ds = GetDataSet();
  if (ds && marks_)
    visitMarked(*ds, *marks_, [&] { addFieldValues(sums, list); });
  takeSums(sums, list);
}

void TQorDBGrid::SumBlockMultipleFields(TFieldForSumList& list)
{
  std::vector<CompensatedSum> sums(list.size());
  if (DataSet* ds = GetDataSet())
    visitBlock(*ds, block_.TopRow, block_.BottomRow, [&] { addFieldValues(sums, list); });
  takeSums(sums, list);
}

void TQorDBGrid::SumColumnMultipleFields(TFieldForSumList& list)
{
  std::vector<CompensatedSum> sums(list.size());
  if (DataSet* ds = GetDataSet())
    visitAll(*ds, [&] { addFieldValues(sums, list); });
  takeSums(sums, list);
}

void TQorDBGrid::Sum()
{
  DataSet* ds = GetDataSet();
  Field* f = SelectedField();
  if (!ds || !ds->active())
    return;
  if (!f || !isNumericType(f->dataType())) {
    MessageDlgQor(QStringLiteral("Полето не подлежи на сумиране!"), mtError, mbOK, 0);
    return;
  }
  if (marks_)
    marks_->refresh();
  double sum = 0;
  {
    DataSetWalk walk(*ds);
    if (MarkedCount() > 0) {
      sum = SumMark();
    } else if (block_.Marked && CheckColumnInBlock(SelectedColumn())) {
      if (ds->filtered()) {
        MessageDlgQor(kFilteredBlock, mtWarning, mbOK, 0);
        return;
      }
      sum = SumBlock();
    } else {
      sum = SumColumn();
    }
  }
  ShowSuma(QStringLiteral("Сума на ") + f->displayLabel(), sumText(sum, *f));
}

QString TQorDBGrid::MultiSumDisplayFormat(const TFieldForSumList& list)
{
  QString format;
  for (const auto& e : list) {
    const QString& df = e->field->displayFormat;
    bool ok = false;
    StrToFloatQor(df, &ok);
    if (df.contains(QLatin1Char('.')) && ok && df.size() > format.size())
      format = df;
  }
  return format;
}

std::unique_ptr<MemDataSet> TQorDBGrid::MakeMultiSumTable(const TFieldForSumList& list, const QString& format)
{
  auto table = std::make_unique<MemDataSet>();
  Field* id = table->addField(QStringLiteral("ID"), FieldType::Integer);
  id->visible = false;
  Field* name = table->addField(QStringLiteral("Name"), FieldType::WideString, 200);
  name->setDisplayLabel(QStringLiteral("Поле"));
  name->setDisplayWidth(50);
  Field* value = table->addField(QStringLiteral("Value"), FieldType::Float);
  value->setDisplayLabel(QStringLiteral("Сума"));
  value->displayFormat = format.isEmpty() ? QString() : QStringLiteral("0.").leftJustified(format.size(), u'0');
  table->open();
  double total = 0;
  int n = 0;
  for (const auto& e : list) {
    table->append();
    id->setAsInteger(++n);
    name->setAsString(e->field->displayLabel());
    value->setAsFloat(e->Sum);
    table->post();
    total = format.isEmpty() ? total + e->Sum : RoundToDisplayFormat(total + e->Sum, format);
  }
  table->append();
  id->setAsInteger(++n);
  name->setAsString(QStringLiteral("Сума на множество полета - общо"));
  value->setAsFloat(total);
  table->post();
  table->first();
  return table;
}

void TQorDBGrid::SumMultipleFields()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || !model_)
    return;
  if (marks_)
    marks_->refresh();
  if (block_.Marked && ds->filtered()) {
    MessageDlgQor(kFilteredBlock, mtWarning, mbOK, 0);
    return;
  }
  TFieldForSumList list;
  for (int c = 0; c < model_->columnCount(); ++c) {
    Field* f = model_->fieldAt(c);
    if (!f || !isNumericType(f->dataType()))
      continue;
    if (block_.Marked && !CheckColumnInBlock(c))
      continue;
    list.push_back(std::make_unique<TFieldForSum>(f));
  }
  const QString format = MultiSumDisplayFormat(list);
  if (list.empty()) {
    MessageDlgQor(QStringLiteral("Полетата не подлежат на сумиране!"), mtWarning, mbOK, 0);
    return;
  }
  {
    DataSetWalk walk(*ds);
    if (MarkedCount() > 0)
      SumMarkMultipleFields(list);
    else if (block_.Marked)
      SumBlockMultipleFields(list);
    else
      SumColumnMultipleFields(list);
  }
  std::unique_ptr<MemDataSet> table = MakeMultiSumTable(list, format);
  // The viewer frees the table it was given (FreeDataSet=True).
  if (ShowCommonNom(QStringLiteral("ReadOnly=True\nFreeDataSet=True"), QStringLiteral("Сума на множество полета"), 312,
                    table.get()))
    (void)table.release();
}
