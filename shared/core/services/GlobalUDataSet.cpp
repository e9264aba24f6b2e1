/*
 * Edits, sums, describes, copies and groups data sets through the common DataSet interface, and
 * chooses, names and loads outer data sources. The helpers that rewrite one column collect the
 * rows' bookmarks first, then return to each bookmark and post one value at a time. The helpers
 * that return a new table define its fields or load them from a source before writing rows. The
 * outer-source functions share one kind number, 1 for a stored report and 2 for an import
 * definition, which decides the table or module used. Nothing is remembered between calls; the
 * shared state is the connections PackAdoConnection and MainAdoConnection.
 */
#include "GlobalUDataSet.h"

#include "DataSetFormat.h"
#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "DataSource.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "GlobalVariablesU.h"
#include "SqlDataSet.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace Internal::GlobalUDataSet {

// An absolute tolerance, not a relative one: it absorbs the rest that repeated subtraction of
// doubles leaves behind, so tests for a used-up remainder work. Values or steps of this size or
// smaller count as zero.
constexpr double kZero = 1e-12;
bool isZero(double v) { return std::fabs(v) <= kZero; }

// The field when the data set is open, has rows and has the field; else nullptr.
Field* usableField(DataSet* ds, const QString& fieldName)
{
  if (!ds || !ds->active() || ds->isEmpty())
    return nullptr;
  return ds->findField(fieldName);
}

// Leaves the data set at its end, so callers hold a DataSetWalk or go to a bookmark before reading
// a field.
std::vector<Bookmark> allRows(DataSet& ds)
{
  std::vector<Bookmark> rows;
  rows.reserve(std::size_t(ds.recordCount()));
  for (ds.first(); !ds.eof(); ds.next())
    rows.push_back(ds.bookmark());
  return rows;
}

// Works on the current row, so the caller must have gone to it, and f must belong to ds. Each
// value is posted at once; in a sorted set the row may then change place, which is why callers
// return by bookmark and do not step with next().
void writeValue(DataSet& ds, Field* f, const QVariant& v)
{
  ds.edit();
  f->setValue(v);
  ds.post();
}

} // namespace Internal::GlobalUDataSet

// With all false, fields that are not visible are left out. The prefix goes in front of each
// copied name, so fields of several sources can stand in one dest without equal names. Fields can
// be added only while dest is closed.
void CopyFields2(const DataSet& source, DataSet& dest, bool all, const QString& prefix)
{
  for (int i = 0; i < source.fieldCount(); ++i) {
    const Field* f = source.field(i);
    if (all || f->visible)
      CopyFieldDefinition(dest, *f, prefix + f->fieldName());
  }
}

void CopyFields(const DataSet& source, DataSet& dest, bool all) { CopyFields2(source, dest, all, QString()); }

int CutSymbolsFromFieldBeginning(DataSet* ds, const QString& fieldName, QChar symbol)
{
  Field* f = Internal::GlobalUDataSet::usableField(ds, fieldName);
  if (!f)
    return 0;
  DataSetWalk walk(*ds, DataSetWalk::DetachEditEvents);
  int changed = 0;
  for (const Bookmark& b : Internal::GlobalUDataSet::allRows(*ds)) {
    if (!ds->gotoBookmark(b))
      continue;
    const QString t = f->asString();
    if (!t.startsWith(symbol))
      continue;
    // Counts the whole run of leading symbols: with "0", "007" becomes "7" and "000" becomes an
    // empty text. Symbols further on stay, so "070" becomes "70".
    qsizetype n = 0;
    while (n < t.size() && t[n] == symbol)
      ++n;
    Internal::GlobalUDataSet::writeValue(*ds, f, t.mid(n));
    ++changed;
  }
  return changed;
}

// Pads on the left up to the longest text in the column, which takes one pass to measure and a
// second to write. With "0", the texts "7", "42" and "123" become "007", "042" and "123", and 2 is
// returned.
int AddSymbolsToFieldBeginning(DataSet* ds, const QString& fieldName, QChar symbol)
{
  Field* f = Internal::GlobalUDataSet::usableField(ds, fieldName);
  if (!f)
    return 0;
  DataSetWalk walk(*ds, DataSetWalk::DetachEditEvents);
  const std::vector<Bookmark> rows = Internal::GlobalUDataSet::allRows(*ds);
  qsizetype longest = 0;
  for (const Bookmark& b : rows)
    if (ds->gotoBookmark(b))
      longest = std::max(longest, f->asString().size());
  int changed = 0;
  for (const Bookmark& b : rows) {
    if (!ds->gotoBookmark(b))
      continue;
    const QString t = f->asString();
    // Texts of full length are neither posted nor counted; when all are equally long, nothing is
    // written.
    if (t.size() >= longest)
      continue;
    Internal::GlobalUDataSet::writeValue(*ds, f, QString(longest - t.size(), symbol) + t);
    ++changed;
  }
  return changed;
}

double GetColumnSum(DataSet* ds, const QString& fieldName, const QString& /*format*/)
{
  Field* f = Internal::GlobalUDataSet::usableField(ds, fieldName);
  if (!f || !isNumericType(f->dataType()))
    return 0;
  DataSetWalk walk(*ds);
  double sum = 0;
  // Rounding after each row can give another result than rounding once at the end: with a
  // two-decimal format, three rows of 0.004 sum to 0, while 0.012 rounded once would be 0.01.
  for (ds->first(); !ds->eof(); ds->next())
    sum = DataSetRoundToFormat(sum + f->asFloat(), f->displayFormat);
  return sum;
}

// To be called before the deletion, while the selected rows still exist. There is deliberately no
// DataSetWalk here, since that would take the cursor back to the row about to go.
int GetIDToLocateAfterDelete(const BookmarkList* selected, DataSet* ds, const QString& fieldName)
{
  Field* f = Internal::GlobalUDataSet::usableField(ds, fieldName);
  if (!f)
    return 0;
  // Nothing selected means the current row is the one to go: take the next row, or the one before
  // it when the current row is the last.
  if (!selected || selected->count() == 0) {
    if (ds->moveBy(1) == 0)
      ds->moveBy(-1);
    return f->asInteger();
  }
  // Gives up on more than 100 selected rows, and when the selection covers the whole set, as no
  // row would remain to show. Past this check at least one row is unselected.
  if (selected->count() > 100 || selected->count() >= ds->recordCount())
    return 0;
  // Goes down past the selected rows; moveBy returning 0 ends the loop at the last row.
  while (selected->contains(ds->bookmark()) && ds->moveBy(1) == 1) {
  }
  // Still on a selected row, so the selection reaches the end: search upwards instead. With rows 1
  // to 5, 4 and 5 selected and 4 current, the first loop stops on 5 and this one on 3.
  if (selected->contains(ds->bookmark()))
    while (selected->contains(ds->bookmark()) && ds->moveBy(-1) == -1) {
    }
  return f->asInteger();
}

// Checks the current row only. Invisible fields are checked too if they are required.
void CheckReqFields(DataSet* ds, const std::function<void(Field*)>& focusField)
{
  if (!ds)
    return;
  QString list;
  Field* first = nullptr;
  for (int i = 0; i < ds->fieldCount(); ++i) {
    Field* f = ds->field(i);
    if (!f->required)
      continue;
    // A text of blanks counts as missing, while a number 0 counts as filled.
    if (f->isNull() || (isStringType(f->dataType()) && f->asString().trimmed().isEmpty())) {
      list += QStringLiteral("\r\n  - ") + f->displayLabel();
      if (!first)
        first = f;
    }
  }
  if (list.isEmpty())
    return;
  MessageDlgQor(QStringLiteral("Моля попълнете следните задължителни полета:") + list, mtWarning, mbOK, 0);
  if (focusField)
    focusField(first);
  // The exception keeps the caller from going on, for example to a post. It comes after the
  // message and the focus change, so both have happened by then.
  throw EAbortQor();
}

QString PrepareIDList(const BookmarkList* selected, DataSet* ds, const QString& fieldName)
{
  if (!ds || !ds->active())
    return QString();
  Field* f = ds->fieldByName(fieldName);
  if (!selected || selected->count() == 0)
    return f->asString();
  // The bookmarks move the cursor, so the walk brings it back to the user's row. Selected rows
  // that can no longer be reached are left out, which may make the list shorter than the
  // selection.
  DataSetWalk walk(*ds, DataSetWalk::NoBusyCursor);
  QStringList ids;
  for (int i = 0; i < selected->count(); ++i)
    if (ds->gotoBookmark(selected->at(i)))
      ids << f->asString();
  return ids.join(QLatin1Char(','));
}

// Scales the column to the total, then rounds row by row, carrying the rounding difference on to
// the following rows. Rows that the carrying loop does not reach are rounded afterwards and their
// excess is taken back in single steps. factor matters only when the values sum to zero or the
// total is zero.
void ProportionalDistribution(double total, DataSet* ds, const QString& fieldName, double step, double factor)
{
  using Internal::GlobalUDataSet::isZero;
  Field* f = Internal::GlobalUDataSet::usableField(ds, fieldName);
  if (!f)
    return;
  DataSetWalk walk(*ds);
  const std::vector<Bookmark> rows = Internal::GlobalUDataSet::allRows(*ds);
  const std::size_t n = rows.size();
  // Both lambdas address a row by its place in the bookmark list and move the cursor on each call,
  // so the index stays valid even if posting reorders the set.
  auto get = [&](std::size_t i) {
    ds->gotoBookmark(rows[i]);
    return f->asFloat();
  };
  auto set = [&](std::size_t i, double v) {
    ds->gotoBookmark(rows[i]);
    Internal::GlobalUDataSet::writeValue(*ds, f, v);
  };
  auto sum = [&] {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i)
      s += get(i);
    return s;
  };
  // Rounded first, since shares that are multiples of step can only add up to a multiple of step:
  // 10.4 with step 1 distributes 10.
  const double t0 = DataSetRoundToStep(total, step);
  double t = t0;
  double s = sum();
  // Values that sum to zero give no proportion, so they are first multiplied by factor and
  // rounded, which may produce a usable sum.
  if (isZero(s) && !isZero(t)) {
    for (std::size_t i = 0; i < n; ++i)
      set(i, DataSetRoundToStep(get(i) * factor, step));
    s = sum();
  }
  // Still no proportion to divide by, as when all values are 0. The rows keep what the step above
  // wrote.
  if (!isZero(t) && isZero(s))
    return;
  std::ptrdiff_t lastHandled = -1;
  if (!isZero(t) && !isZero(s)) {
    // Scaling all rows beforehand gives the rows after an early end of the next loop their
    // proportional share already.
    const double k = t / s;
    for (std::size_t i = 0; i < n; ++i)
      set(i, get(i) * k);
    s = sum();
    // t and s are what is left of the total and of the values, so each rounding error is spread
    // over the rows that follow, and the last row takes the rest. Total 10, step 1, values 1, 2,
    // 4: scaled to about 1.43, 2.86, 5.71, they become 1, then 9 / 8.57 * 2.86 = 3, then 6.
    for (std::size_t i = 0; i < n && !isZero(t); ++i) {
      if (i + 1 == n) {
        set(i, t);
      } else {
        const double v = get(i);
        const double r = DataSetRoundToStep(t / s * v, step);
        set(i, r);
        t -= r;
        s -= v;
      }
      // Marks how far the loop came if t runs out early. Total 1, step 1, values 3, 1, 1: the
      // first row takes 1, the loop ends, and the other two, scaled to 0.2, are rounded to 0
      // below.
      lastHandled = std::ptrdiff_t(i);
    }
  }
  // A zero total (the rounded total itself, not a remainder that reached zero on the way).
  if (isZero(t0)) {
    int negatives = 0, positives = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double v = get(i);
      if (!isZero(v))
        (v < 0 ? negatives : positives)++;
    }
    // Values of both signs can balance to zero, so they are kept, multiplied by factor, and all go
    // through the rounding and correction below. With one sign only, a zero total is reached by
    // setting every row to 0.
    if (negatives > 0 && positives > 0) {
      for (std::size_t i = 0; i < n; ++i)
        set(i, get(i) * factor);
      lastHandled = -1;
    } else {
      for (std::size_t i = 0; i < n; ++i)
        set(i, 0.0);
      return;
    }
  }
  // The last row has taken the rest, so nothing is left to correct.
  if (lastHandled + 1 >= std::ptrdiff_t(n))
    return;
  double r = 0;
  for (std::size_t i = std::size_t(lastHandled + 1); i < n; ++i) {
    const double v = DataSetRoundToStep(get(i), step);
    set(i, v);
    r += v;
  }
  // Without a step there is no unit to shift, and the loop below would change nothing.
  if (step == 0)
    return;
  // r is the excess of the rows just rounded; each nonzero row gives up or takes one step until it
  // is gone. Total 0, step 1, factor 1, values 5 and -3: r is 2, so they become 4 and -4. Zero
  // rows stay zero.
  for (std::size_t i = 0; i < n && !isZero(r); ++i) {
    const double v = get(i);
    if (isZero(v))
      continue;
    if (r > 0) {
      set(i, v - step);
      r -= step;
    } else {
      set(i, v + step);
      r += step;
    }
  }
}

std::unique_ptr<MemDataSet> GetDSetFieldsDescriptionInMemTable(const DataSet* ds,
                                                               const std::function<bool(const Field*)>& filter,
                                                               int kind)
{
  if (!ds)
    return nullptr;
  auto t = std::make_unique<MemDataSet>();
  auto add = [&](const char* name, FieldType type, int size, int width, const QString& label) {
    Field* f = t->addField(QLatin1String(name), type, size);
    if (width > 0)
      f->setDisplayWidth(width);
    f->setDisplayLabel(label);
    return f;
  };
  Field* id = add("ID", FieldType::Integer, 0, 0, QStringLiteral("Поредност"));
  Field* name = add("FieldName", FieldType::WideString, 200, 20, QStringLiteral("Системно име"));
  Field* label = add("DisplayLabel", FieldType::WideString, 200, 40, QStringLiteral("Потребителско име"));
  Field* type = add("Type", FieldType::WideString, 30, 15, QStringLiteral("Тип"));
  Field* visible = add("Visible", FieldType::WideString, 2, 0, QStringLiteral("Видимо"));
  Field* readOnly = add("Readonly", FieldType::WideString, 2, 0, QStringLiteral("Само за четене"));
  Field* required = add("Required", FieldType::WideString, 2, 0, QStringLiteral("Задължително"));
  // Kind 1: the payroll characteristics of the fields, one column each.
  std::unique_ptr<MemDataSet> chars;
  // Both pointers of a pair stay owned by their tables, so chars must live until the rows are
  // filled.
  std::vector<std::pair<Field*, Field*>> charColumns; // (characteristic, column)
  if (kind == 1) {
    chars = ExpGetPlenvarFieldsAddCharacteristicsInMem(const_cast<DataSet*>(ds));
    // Without the FieldName key no characteristic can be matched to a field, so the table is
    // dropped and no columns are added.
    if (chars && !chars->findField(QStringLiteral("FieldName")))
      chars.reset();
    for (int i = 0; chars && i < chars->fieldCount(); ++i) {
      Field* c = chars->field(i);
      if (c->fieldName() == QLatin1String("FieldName"))
        continue;
      Field* col = t->addField(QStringLiteral("AddChar_") + c->fieldName(), c->dataType(), c->size());
      col->setSizeLimited(c->sizeLimited());
      col->setDisplayLabel(c->displayLabel());
      col->setDisplayWidth(c->displayWidth());
      col->visible = c->visible;
      col->displayFormat = c->displayFormat;
      charColumns.emplace_back(c, col);
    }
  }
  // Opened only now, because adding the AddChar_ columns needs a closed table.
  t->open();
  auto yesNo = [](bool b) { return b ? QStringLiteral("Да") : QStringLiteral("Не"); };
  for (int i = 0; i < ds->fieldCount(); ++i) {
    const Field* f = ds->field(i);
    if (filter && !filter(f))
      continue;
    QString typeText;
    switch (f->dataType()) {
    case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc:
      typeText = QStringLiteral("Цяло число");
      break;
    case FieldType::Float: case FieldType::Currency: typeText = QStringLiteral("Реално число"); break;
    case FieldType::Date: case FieldType::Time: case FieldType::DateTime: typeText = QStringLiteral("Дата"); break;
    case FieldType::String: case FieldType::WideString:
      typeText = QStringLiteral("Текст (%1)").arg(f->size());
      break;
    default: typeText = f->typeName(); break;
    }
    t->append();
    // The field's index in ds, so the numbers have gaps where filter left fields out.
    id->setAsInteger(i);
    name->setAsString(f->fieldName());
    label->setAsString(f->displayLabel());
    type->setAsString(typeText);
    visible->setAsString(yesNo(f->visible));
    readOnly->setAsString(yesNo(f->readOnly));
    required->setAsString(yesNo(f->required));
    // locate leaves chars on the row of this field, and the values are read from there. For a
    // field without such a row the AddChar_ columns are not set.
    if (chars && chars->active() && chars->locate(QStringLiteral("FieldName"), f->fieldName())) {
      for (const auto& [c, col] : charColumns)
        col->setValue(c->value());
    }
    t->post();
  }
  t->first();
  return t;
}

// Fields are taken by position: the first must accept an integer, the second a text. Existing rows
// stay, so a second call adds both kinds again.
void OuterDataFillSourceTypesInMemTable(DataSet& table)
{
  if (!table.active())
    table.open();
  for (const auto& [kind, text] : {std::pair{1, QStringLiteral("Справка")}, std::pair{2, QStringLiteral("Импорт")}}) {
    table.append();
    table.field(0)->setAsInteger(kind);
    table.field(1)->setAsString(text);
    table.post();
  }
}

void GroupTable(DataSet* dataSet, const QString& groupSettings, MemDataSet* dest, TQorInd* ind)
{
  if (!dataSet || !dest)
    return;
  // Sets the wait cursor only in a GUI application, and restores it only if it was set, also when
  // an exception leaves the function.
  struct Busy {
    Busy()
    {
      if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        on = true;
      }
    }
    ~Busy()
    {
      if (on)
        QGuiApplication::restoreOverrideCursor();
    }
    bool on = false;
  } busy;
  MemDataSet temp;
  for (const QString& line : groupSettings.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    // A line without "=" counts as a field name as a whole.
    const QString name = line.section(QLatin1Char('='), 0, 0);
    const Field* f = dataSet->findField(name);
    // A field named on several lines is added once, and names unknown to dataSet are skipped. The
    // grouping call still receives all the lines.
    if (f && !temp.findField(name))
      temp.addField(name, f->dataType(), f->size())->setSizeLimited(f->sizeLimited());
  }
  temp.loadFromDataSet(*dataSet, MemDataSet::LoadRecords);
  ExpFillDataSetByGroupSettings(&temp,
                                QStringLiteral("<GroupBy OperationIdx=\"2\" DisplayName=\"Групиране\">") +
                                    groupSettings.toHtmlEscaped() + QStringLiteral("</GroupBy>"),
                                dest, ind);
}

bool FillMemTblFromFile(MemDataSet* table, int id, QString& params) { return ExpFillMemFromFile(table, id, params); }

QString GetNomName(int kind, int id)
{
  if (kind == 0) {
    const QVariant v = ExecutePackStoredProcedure(QStringLiteral("ZorvGetStandartNomName"), {id}, 0);
    return v.isNull() ? QString() : v.toString();
  }
  if (kind == 1 || kind == 2)
    return ExpGetUserNomStrName(kind, id);
  return QString();
}

bool OuterDataFillTableBySourceKindAndID(MemDataSet* table, int kind, int id, const QString& params)
{
  if (kind == 1)
    return ExpSprGetTableResult(id, table, params);
  if (kind == 2) {
    // FillMemTblFromFile wants a string it can change, while params here is const; whatever it
    // writes is discarded.
    QString none;
    return FillMemTblFromFile(table, id, none);
  }
  return false;
}

bool OuterDataChoiceSourceIDBySourceKind(int kind, QString& name, int& id)
{
  if (kind == 1) {
    // The choice is made on a copy, so name and id keep the caller's values whenever false is
    // returned.
    int chosen = id;
    if (!NomOneChoice("Tarvesk", "OneChoiceSpr", chosen, QString()))
      return false;
    QSqlQuery q = RunSql(PackAdoConnection, QStringLiteral("SELECT Name FROM N_Vaziruv WHERE ID = ?"), {chosen});
    QStringList names;
    while (q.next())
      names << q.value(0).toString();
    if (names.size() != 1)
      return false;
    name = names.first();
    id = chosen;
    return true;
  }
  if (kind == 2) {
    std::unique_ptr<SqlDataSet> imports =
        CreatePackAdoDataSetByCommand(QStringLiteral("SELECT ID, Name FROM Admin_Imports"));
    imports->readOnly = true;
    imports->fieldByName(QStringLiteral("ID"))->visible = false;
    imports->fieldByName(QStringLiteral("Name"))->setDisplayLabel(QStringLiteral("Наименование"));
    int chosen = id;
    if (!CommonNomOneChoice(chosen, QString(), QStringLiteral("Избор на източник на данни"), 193, imports.get()))
      return false;
    // Finds the chosen row again, so that the name belongs to the chosen ID wherever the chooser
    // left the cursor.
    if (!imports->locate(QStringLiteral("ID"), chosen))
      return false;
    name = imports->fieldByName(QStringLiteral("Name"))->asString();
    id = chosen;
    return true;
  }
  return false;
}

QString OuterDataGetSourceName(int kind, int id)
{
  QString sql;
  if (kind == 1)
    sql = QStringLiteral("SELECT Name FROM N_Vaziruv WHERE ID = ?");
  else if (kind == 2)
    sql = QStringLiteral("SELECT Name FROM Admin_Imports WHERE ID = ?");
  else
    return QString();
  QSqlQuery q(PackAdoConnection);
  if (!q.prepare(sql))
    throw EQorDatabaseError(QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
  q.addBindValue(id);
  // A failed execution and a missing row both give an empty text; only a failed prepare raises.
  if (!q.exec() || !q.next())
    return QString();
  return q.value(0).toString();
}

std::unique_ptr<MemDataSet> GetOperatorListInMemTable(bool withInitialOperator, int excludeOperatorID)
{
  SqlDataSet q(MainAdoConnection);
  q.commandText = QStringLiteral("SELECT ID, Name FROM Operators");
  q.open();
  // Set on the query before the load, because LoadFieldProperties carries visibility and label
  // over to the returned table.
  q.fieldByName(QStringLiteral("ID"))->visible = false;
  q.fieldByName(QStringLiteral("Name"))->setDisplayLabel(QStringLiteral("Оператор"));
  auto t = std::make_unique<MemDataSet>();
  t->loadFromDataSet(q, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords);
  // The copied properties may include read-only, which would block writing the -1 below.
  t->fieldByName(QStringLiteral("ID"))->readOnly = false;
  if (withInitialOperator) {
    t->first();
    t->insert();
    t->fieldByName(QStringLiteral("ID"))->setAsInteger(-1);
    t->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Инициализиращ оператор (за визуални настройки)"));
    t->post();
  }
  // Runs after the extra row is inserted, so excluding -1 removes that row again. An ID that is
  // not in the list removes nothing.
  if (t->locate(QStringLiteral("ID"), excludeOperatorID))
    t->deleteRecord();
  t->first();
  return t;
}

void TransDSetData(DataSet* source, MemDataSet* table, bool withDisplayLabels, int direction)
{
  if (!source || !table || direction <= 0)
    return;
  table->loadFromDataSet(*source, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                      MemDataSet::LoadRecords);
  if (!table->active())
    table->open();
  std::vector<Field*> texts;
  std::vector<bool> readOnly;
  for (int i = 0; i < table->fieldCount(); ++i) {
    Field* f = table->field(i);
    if (withDisplayLabels)
      f->setDisplayLabel(TransText(f->displayLabel(), direction));
    if (f->dataType() == FieldType::String || f->dataType() == FieldType::WideString) {
      texts.push_back(f);
      readOnly.push_back(f->readOnly);
      f->readOnly = false; // the copy is filled here, whatever the user may edit later
    }
  }
  const bool tableReadOnly = table->readOnly;
  table->readOnly = false;
  table->disableControls();
  // Used on both the normal and the error path: puts back each text field's read-only state, by
  // the same index in both vectors, then the table's, and ends the disableControls above.
  const auto restore = [&] {
    for (std::size_t i = 0; i < texts.size(); ++i)
      texts[i]->readOnly = readOnly[i];
    table->readOnly = tableReadOnly;
    table->enableControls();
  };
  try {
    // Rows by bookmark: a table kept sorted on a text field reorders as it is written.
    std::vector<Bookmark> rows;
    if (!texts.empty())
      for (table->first(); !table->eof(); table->next())
        rows.push_back(table->bookmark());
    for (const Bookmark& row : rows) {
      if (table->gotoBookmark(row)) {
        table->edit();
        for (Field* f : texts)
          if (!f->isNull())
            f->setAsString(TransText(f->asString(), direction));
        table->post();
      }
    }
    table->first();
  } catch (...) {
    // Drops the row being edited before the read-only states return. Rows already posted stay
    // transliterated, and the caller gets the original exception.
    table->cancel();
    restore();
    throw;
  }
  restore();
}

int StrToIntOrRaise(const QString& text)
{
  bool ok = false;
  // toInt also fails on an empty text and on numbers beyond the range of int, so "2147483648"
  // raises just as "12a" does.
  const int value = text.trimmed().toInt(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("\"%1\" не е цяло число.").arg(text));
  return value;
}

int FieldsAddCharacteristicsType(const QString& addParams)
{
  for (const QString& line : addParams.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    // Splitting at the first "=" leaves later ones in the value, so "1=2" as a value raises. Lines
    // without a name are skipped, and the first line with the key decides, even when its value is
    // empty.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || line.left(eq).trimmed().compare(QLatin1String("FieldsAddCharacteristicsType"), Qt::CaseInsensitive))
      continue;
    const QString value = line.mid(eq + 1).trimmed();
    return value.isEmpty() ? 0 : StrToIntOrRaise(value);
  }
  return 0;
}
