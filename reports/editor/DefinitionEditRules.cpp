/*
 * Applies the editor's changes to report definition rows without any window. Cell edits go through
 * the open DataSet views with locate, edit and post; the field refresh and the report copy write
 * SQL to the tables inside a transaction and then requery the views, which would otherwise still
 * show the old rows. Rows refer to each other by number, and where a flag stands beside the
 * number, 1 means the key of a field row and any other value the key of a table column. The copy
 * therefore writes fields first, then columns, then the rows that point at either.
 */
#include "DefinitionEditRules.h"

#include "DataSource.h"
#include "DefinitionCodes.h"
#include "DefinitionTables.h"
#include "GlobalDBU.h"
#include "GlobalUFiles.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "QorIniFile.h"
#include "ReportCallContext.h"
#include "ReportRun.h"
#include "SqlDataSet.h"
#include "UdmM.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

namespace Internal::DefinitionEditRulesImpl {

// Spr is the column by which header and detail rows name their report. Sprf is the key of the
// field rows and also the column through which other tables refer to them.
const QString spr = QStringLiteral("Spr");
const QString sprfKey = QStringLiteral("Sprf");

// The keys of the view's rows in their order.
QList<int> rowKeys(DataSet& view, const QString& key)
{
  // The keys are gathered in full before a caller changes anything, because a change to Np or V
  // during the walk could move the rows being walked.
  QList<int> keys;
  DataSetWalk walk(view);
  for (view.first(); !view.eof(); view.next())
    keys << view.fieldByName(key)->asInteger();
  return keys;
}

void setRow(DataSet& view, const QString& key, int keyValue, const std::function<void(DataSet&)>& change)
{
  // A key that is no longer in the view is skipped without an error, so a stale choice changes
  // nothing.
  if (!view.locate(key, keyValue))
    return;
  view.edit();
  change(view);
  view.post();
}

// Inserts a row into the table with the values (the key left out); its new key.
int insertRow(const QSqlDatabase& db, const QString& table, const QSqlRecord& values)
{
  QStringList names;
  QStringList marks;
  QVariantList bound;
  // Names, marks and bound values are built in one loop, so that position i means the same column
  // in all three. Identifiers cannot be bound and are quoted instead; the values always go through
  // placeholders.
  for (int i = 0; i < values.count(); ++i) {
    names << QuoteSqlIdentifier(db, values.fieldName(i));
    marks << QStringLiteral("?");
    bound << values.value(i);
  }
  QSqlQuery q = RunSql(db,
                       QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(QuoteSqlIdentifier(db, table), names.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", "))),
                       bound);
  const QVariant id = q.lastInsertId();
  if (id.isValid())
    return id.toInt();
  // Some drivers report no last inserted id. The highest key in the table then stands for the new
  // row, which holds as long as keys grow with each insert; 0 is the answer when there is no row
  // to read.
  const QString key = QLatin1String(DefinitionTableNamed(table).key());
  QSqlQuery m = RunSql(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(QuoteSqlIdentifier(db, key),
                                                                       QuoteSqlIdentifier(db, table)));
  return m.next() ? m.value(0).toInt() : 0;
}

// The rows of the report in the table, as records without the key.
QList<QSqlRecord> reportRows(const QSqlDatabase& db, const QString& table, int report, const QString& order,
                             QList<int>* keys)
{
  // The order argument goes into the SQL as it stands, so callers must pass column names that are
  // already quoted. When keys is given, its entry i belongs to row i of the result, and the copy
  // builds its maps on that pairing.
  const QString key = QLatin1String(DefinitionTableNamed(table).key());
  QSqlQuery q = RunSql(db,
                       QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                           .arg(QuoteSqlIdentifier(db, table), QuoteSqlIdentifier(db, spr), order),
                       {report});
  QList<QSqlRecord> rows;
  while (q.next()) {
    QSqlRecord r = q.record();
    if (keys)
      *keys << r.value(key).toInt();
    // Without its key the record can be passed straight to insertRow(), and the database assigns a
    // fresh key instead of meeting a duplicate.
    r.remove(r.indexOf(key));
    rows << r;
  }
  return rows;
}

// The number through the map; Null when the map lacks it.
QVariant mapped(const QHash<int, int>& map, const QVariant& old)
{
  // With a map of 12 to 40, 12 gives 40, while 13 and Null both give Null. A copied row thus never
  // keeps a number that belongs to the old report.
  if (old.isNull())
    return QVariant();
  const auto it = map.constFind(old.toInt());
  return it == map.constEnd() ? QVariant() : QVariant(it.value());
}

// Every view of the module reads its table again (rows written past the views).
void requeryViews(TDmM& dm)
{
  // With the tables closed there is nothing to refresh. The header view spr is not in the list
  // below, so CopyReport() requeries it itself.
  if (!dm.tablesOpen())
    return;
  for (const char* view : {"sprf1", "sprf2", "sprgf2", "sprg1", "sprgf1", "sprf", "sprg", "sprgf", "sprp", "spro",
                           "spru", "sprgo", "sprgro", "sprxls"})
    dm.table(QLatin1String(view))->requery();
}

QString quoted(const QSqlDatabase& db, const char* name) { return QuoteSqlIdentifier(db, QLatin1String(name)); }

} // namespace Internal::DefinitionEditRulesImpl

std::optional<int> YesNoForKey(QChar key)
{
  // The Latin and Cyrillic capital forms are different characters even where they look alike, so
  // each string lists both alphabets and both cases.
  static const QString no = QStringLiteral("NnНн");
  static const QString yes = QStringLiteral("DdДд");
  if (no.contains(key))
    return 1;
  if (yes.contains(key))
    return 2;
  return std::nullopt;
}

int YesNoFlipped(const QString& fieldName, int old)
{
  // For V, 3 - old swaps the two codes, 1 to 2 and 2 to 1, and expects one of them. The other
  // fields take any number: 0 and 1 become 2, while 2 and above become 1.
  if (fieldName.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0)
    return 3 - old;
  return old > 1 ? 1 : 2;
}

int ColumnKindForFieldType(int fieldType, int current)
{
  if (fieldType == 4 || fieldType == 10)
    return 1;
  if (fieldType == 5 || fieldType == 7)
    return 5;
  // Types without a rule of their own keep the kind the column already has, so a choice made
  // earlier survives a change of field.
  return current;
}

void ApplyVisibleFieldChoice(DataSet& fields, const QList<int>& chosen)
{
  using namespace Internal::DefinitionEditRulesImpl;
  // Two passes work on a fixed list of keys: the first hides and renumbers all rows, the second
  // shows the chosen ones. The order matters, since a chosen row is also in the first pass and
  // must get its final values last.
  const QList<int> keys = rowKeys(fields, sprfKey);
  const int n = int(keys.size());
  const int k = int(chosen.size());
  // Counting down from k + n leaves the first row at k + 1. With 5 rows and 2 chosen, the rows get
  // 3 to 7 from first to last, and the chosen two are then moved to 0 and 1, ahead of all hidden
  // rows.
  int np = k + n;
  for (int i = n - 1; i >= 0; --i, --np) {
    setRow(fields, sprfKey, keys.at(i), [np](DataSet& ds) {
      ds.fieldByName(QStringLiteral("V"))->setAsInteger(1);
      ds.fieldByName(QStringLiteral("Np"))->setAsInteger(np);
    });
  }
  for (int i = k - 1; i >= 0; --i) {
    setRow(fields, sprfKey, chosen.at(i), [i](DataSet& ds) {
      ds.fieldByName(QStringLiteral("V"))->setAsInteger(2);
      ds.fieldByName(QStringLiteral("Np"))->setAsInteger(i);
    });
  }
  fields.first();
}

void SetAllVisible(DataSet& fields, int code)
{
  using namespace Internal::DefinitionEditRulesImpl;
  // Setting the rows moves the view through all of them, so the current row is remembered here and
  // restored at the end.
  const Bookmark here = fields.bookmark();
  for (int key : rowKeys(fields, sprfKey)) {
    setRow(fields, sprfKey, key, [code](DataSet& ds) {
      Field* v = ds.fieldByName(QStringLiteral("V"));
      // A code above 0 is written as it is. Any other code inverts row by row: 1 becomes 2, and
      // everything else becomes 1.
      v->setAsInteger(code > 0 ? code : (v->asInteger() == 1 ? 2 : 1));
    });
  }
  fields.gotoBookmark(here);
}

void RefreshReportFields(TDmM& dm, int report, DataSet& source)
{
  using namespace Internal::DefinitionEditRulesImpl;
  const QSqlDatabase db = dm.definitions();
  {
    // The block ends the transaction and releases its queries before the views are read again. An
    // exception on the way leaves it without reaching commit().
    SqlTransaction transaction(db);
    // Rows with New = 1 stand for fields of the source. Calculated fields carry New = 2 and are
    // left alone, since the source cannot tell whether they are still valid.
    QSqlQuery rows = RunSql(db,
                            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? AND %6 = 1")
                                .arg(quoted(db, "Sprf"), quoted(db, "Fn"), quoted(db, "Ft"), quoted(db, "sprf"),
                                     quoted(db, "Spr"), quoted(db, "New")),
                            {report});
    struct Row {
      int key;
      int ft;
    };
    // Lower-cased names on both sides let a field whose name changed only in case match its old
    // row instead of being added a second time.
    std::map<QString, Row> existing; // by lower-cased name
    // Keys to delete are collected first and deleted after the loop, so the table is not changed
    // while the query is still being read.
    QList<int> gone;
    while (rows.next()) {
      const QString name = rows.value(1).toString().trimmed();
      if (!source.findField(name)) {
        gone << rows.value(0).toInt();
        continue;
      }
      existing[name.toLower()] = Row{rows.value(0).toInt(), rows.value(2).toInt()};
    }
    for (int key : gone)
      RunSql(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(db, "sprf"), quoted(db, "Sprf")), {key});
    for (int i = 0; i < source.fieldCount(); ++i) {
      const Field* f = source.field(i);
      // A hidden source field gets no new row, and a row it already has stays as it is, type
      // included: the test above asks only whether the field exists.
      if (!f->visible)
        continue;
      const int ft = ReportFieldTypeCode(f->dataType());
      const auto it = existing.find(f->fieldName().toLower());
      if (it != existing.end()) {
        // Only the type is brought up to date. Label, width, format, order and visibility of an
        // existing row may have been edited and are kept.
        if (it->second.ft != ft)
          RunSql(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(quoted(db, "sprf"), quoted(db, "Ft"),
                                                                             quoted(db, "Sprf")),
                 {ft, it->second.key});
        continue;
      }
      // This test comes after the lookup, so a row that already exists may still be set to type 0,
      // while a new field of such a type is passed over.
      if (ft == 0)
        continue; // a field of another kind is not added
      // Type 7 takes the field's size as its width, the others the display width. A display format
      // is carried over for types 10 and 5.
      const QVariant width = ft == 7 ? f->size() : f->displayWidth();
      const QVariant format = ft == 10 || ft == 5 ? QVariant(f->displayFormat) : QVariant(QString());
      // The fixed values mark the row as a source field (New 1), hidden (V 1) and at position 0,
      // so a refresh does not alter what the report shows until the user picks the field.
      RunSql(db,
             QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10) VALUES (?, 1, 1, 0, ?, ?, ?, ?, ?)")
                 .arg(quoted(db, "sprf"), quoted(db, "Spr"), quoted(db, "New"), quoted(db, "V"), quoted(db, "Np"),
                      quoted(db, "Fn"), quoted(db, "Dl"), quoted(db, "Ft"), quoted(db, "Dw"), quoted(db, "Df")),
             {report, f->fieldName(), f->displayLabel(), ft, width, format});
    }
    // Subtotal rows whose field or table column is gone.
    RunSql(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND ((%3 = 1 AND NOT EXISTS (SELECT 1 FROM %4 f WHERE "
                              "f.%5 = %1.%6)) OR (COALESCE(%3, 0) <> 1 AND NOT EXISTS (SELECT 1 FROM %7 g WHERE "
                              "g.%8 = %1.%6)))")
                   .arg(quoted(db, "sprgro"), quoted(db, "Spr"), quoted(db, "F"), quoted(db, "sprf"),
                        quoted(db, "Sprf"), quoted(db, "Sprgf"), quoted(db, "sprgf"), quoted(db, "Sprgf")),
           {report});
    transaction.commit();
  }
  requeryViews(dm);
}

void DefineChooserList(MemDataSet& list)
{
  // Closing and clearing first lets the function run on a list that already has fields without
  // adding them twice.
  list.close();
  list.clearFields();
  list.addField(QStringLiteral("sprf"), FieldType::Integer)->visible = false;
  // Labels and names are held whole (a label of a source may be far longer
  // than the 40 characters the list is shown in).
  Field* name = list.addField(QStringLiteral("name"), FieldType::String, 40);
  name->setDisplayLabel(QStringLiteral("Поле"));
  name->setSizeLimited(false);
  Field* tn = list.addField(QStringLiteral("tn"), FieldType::String, 40);
  tn->setDisplayLabel(QStringLiteral("Истинско име"));
  tn->setSizeLimited(false);
  tn->visible = false;
  list.addField(QStringLiteral("f"), FieldType::Integer)->visible = false;
  list.open();
}

void FillChooserList(TDmM& dm, int report, int kind, MemDataSet& list)
{
  using namespace Internal::DefinitionEditRulesImpl;
  // The fields are defined on first use and kept afterwards, so one list can be filled repeatedly.
  // emptyTable() then removes the rows of the previous fill.
  if (list.fieldCount() == 0)
    DefineChooserList(list);
  list.emptyTable();
  const QSqlDatabase db = dm.definitions();
  auto add = [&list](const QVariant& number, const QVariant& label, const QVariant& name, int f) {
    list.append();
    list.fieldByName(QStringLiteral("sprf"))->setValue(number);
    list.fieldByName(QStringLiteral("name"))->setValue(label);
    list.fieldByName(QStringLiteral("tn"))->setValue(name);
    list.fieldByName(QStringLiteral("f"))->setAsInteger(f);
    list.post();
  };
  // This row has none of its four fields set and stands first in every kind of list.
  list.append();
  list.post();
  // The report number is the single bound value, so each statement passed here needs exactly one
  // placeholder and must return number, label and name in that order.
  auto addQuery = [&](const QString& sql, int f) {
    QSqlQuery q = RunSql(db, sql, {report});
    while (q.next())
      add(q.value(0), q.value(1), q.value(2), f);
  };
  const QString fields = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                             .arg(quoted(db, "Sprf"), quoted(db, "Dl"), quoted(db, "Fn"), quoted(db, "sprf"),
                                  quoted(db, "Spr"));
  const QString fieldOrder =
      QStringLiteral(" ORDER BY %1, %2, %3").arg(quoted(db, "New"), quoted(db, "Np"), quoted(db, "Sprf"));
  if (kind == 0 || kind == 4) {
    addQuery(fields + fieldOrder, 1);
  } else if (kind == 1) {
    // COALESCE counts a Null in New as not calculated; a bare comparison with Null would drop such
    // rows.
    addQuery(fields + QStringLiteral(" AND COALESCE(%1, 0) <> 2 AND %2 IN (4, 5, 10)").arg(quoted(db, "New"), quoted(db, "Ft"))
                 + fieldOrder,
             1);
  } else {
    // The number is a field key with f 1 here and a column key with f 0 in the next query. Both
    // tables count their keys separately, so the same number may occur in each, and f is what
    // tells them apart.
    addQuery(QStringLiteral("SELECT f.%1, f.%2, f.%3 FROM %4 g JOIN %5 f ON f.%1 = g.%1 WHERE g.%6 = ? ORDER BY g.%7")
                 .arg(quoted(db, "Sprf"), quoted(db, "Dl"), quoted(db, "Fn"), quoted(db, "sprg"), quoted(db, "sprf"),
                      quoted(db, "Spr"), quoted(db, "Sprg")),
             1);
    addQuery(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY %6, %7, %1")
                 .arg(quoted(db, "Sprgf"), quoted(db, "Dl"), quoted(db, "Fn"), quoted(db, "sprgf"), quoted(db, "Spr"),
                      quoted(db, "Tip"), quoted(db, "Np")),
             0);
  }
  list.first();
}

QString JoinSetValues(const QStringList& values)
{
  // The values a and b become "a,b,". An empty list gives an empty text.
  QString text;
  for (const QString& v : values)
    text += v + QLatin1Char(',');
  return text;
}

// Skipping empty parts removes the one after the closing comma, so "a,b," gives a and b again.
// Commas are not escaped: a value must be non-empty and hold no comma to come back unchanged.
QStringList SplitSetValues(const QString& text) { return text.split(QLatin1Char(','), Qt::SkipEmptyParts); }

std::unique_ptr<MemDataSet> BuildValueList(const QString& fieldName, TSprDescription& description, DataSet& source,
                                           std::unique_ptr<DataSet>& cache, bool distinct)
{
  // The source is asked first, so its field wins over a calculated one of the same name. The
  // calculated set is computed when first needed and stays in the caller's cache, which spares
  // later calls the work; the cache must therefore belong to the same source and description.
  DataSet* from = source.findField(fieldName) ? &source : nullptr;
  if (!from) {
    if (!cache)
      cache = TRepDog::CalculatedFields(description, source);
    if (cache && cache->findField(fieldName))
      from = cache.get();
  }
  if (!from)
    throw EQorException(QStringLiteral("No such Field \"%1\"").arg(fieldName));
  const Field* f = from->fieldByName(fieldName);
  auto out = std::make_unique<MemDataSet>();
  const bool text = isStringType(f->dataType());
  // Memo values are listed as strings. A text field gets a size of at least 1, even when the
  // source reports 0.
  Field* o = out->addField(f->fieldName(), f->dataType() == FieldType::Memo ? FieldType::String : f->dataType(),
                           text ? std::max(f->size(), 1) : 0);
  o->setDisplayLabel(f->displayLabel());
  o->displayFormat = f->displayFormat;
  out->open();
  QList<QVariant> values;
  {
    DataSetWalk walk(*from);
    for (from->first(); !from->eof(); from->next())
      values << from->fieldByName(fieldName)->value();
  }
  if (distinct) {
    // Empty values first, then the values in their order.
    std::stable_sort(values.begin(), values.end(), [](const QVariant& a, const QVariant& b) {
      // Nulls are ordered by hand, since a plain comparison need not place them. The sort also
      // brings equal values together, which std::unique needs: 3, Null, 1, 3 becomes Null, 1, 3.
      if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
      return QVariant::compare(a, b) == QPartialOrdering::Less;
    });
    values.erase(std::unique(values.begin(), values.end()), values.end());
  }
  for (const QVariant& v : values) {
    out->append();
    out->field(0)->setValue(v);
    out->post();
  }
  out->first();
  return out;
}

QString RenumberFormula(const QString& formula, const QHash<int, int>& calculated)
{
  // The lookahead demands a closing character without consuming it, so the digits are always taken
  // whole: .pf12 is never found inside .pf123.
  static const QRegularExpression reference(QStringLiteral("\\.(pf)(\\d+)(?=[ +\\-/*:=<>()\\r\\n.]|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype last = 0;
  // One pass over the original text means a number just written is not looked up again. With a map
  // of 1 to 2 and 2 to 3, ".pf1+.PF2" becomes ".pf2+.PF3"; repeated replacing could turn both into
  // 3.
  auto it = reference.globalMatch(formula);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    const auto found = calculated.constFind(m.captured(2).toInt());
    // An unknown reference leaves last where it is, so its text is copied unchanged with the next
    // piece or with the tail.
    if (found == calculated.constEnd())
      continue;
    out += QStringView(formula).mid(last, m.capturedStart() - last);
    out += QLatin1Char('.') + m.captured(1) + QString::number(found.value());
    last = m.capturedEnd();
  }
  out += QStringView(formula).mid(last);
  return out;
}

int CopyReport(TDmM& dm, int report)
{
  using namespace Internal::DefinitionEditRulesImpl;
  const QSqlDatabase db = dm.definitions();
  const QString ini = TSprDescription::IniFileName(report);
  int copy = 0;
  // Stays empty until a file is about to be written, which tells the handler below whether there
  // is something to remove.
  QString writtenIni;
  try {
    SqlTransaction transaction(db);
    QList<QSqlRecord> head = reportRows(db, QStringLiteral("spr"), report, quoted(db, "Spr"), nullptr);
    if (head.isEmpty())
      throw EQorException(QStringLiteral("Справка номер \"%1\" не е открита!").arg(report));
    QSqlRecord header = head.first();
    // The prefix takes 9 characters, which leaves room for the first 31 of the old name.
    header.setValue(QStringLiteral("Name"),
                    (QStringLiteral("Копие на ") + header.value(QStringLiteral("Name")).toString()).left(40));
    // The header goes in first because every detail row needs the copy's number. Its ExlKeyField
    // still holds an old key here and is corrected once both maps exist.
    copy = insertRow(db, QStringLiteral("spr"), header);

    // Fields in Np order, with the map of their keys.
    QList<int> oldFields;
    const QList<QSqlRecord> fieldRows =
        reportRows(db, QStringLiteral("sprf"), report, quoted(db, "Np") + QStringLiteral(", ") + quoted(db, "Sprf"),
                   &oldFields);
    QHash<int, int> fieldMap;
    QHash<int, int> calculated;
    QList<int> newCalculated;
    // This pass only inserts rows and fills the maps. A formula may refer to a calculated field
    // that comes later in Np order, so no formula can be renumbered until all fields have their
    // new keys.
    for (int i = 0; i < fieldRows.size(); ++i) {
      QSqlRecord r = fieldRows.at(i);
      r.setValue(spr, copy);
      const int key = insertRow(db, QStringLiteral("sprf"), r);
      fieldMap.insert(oldFields.at(i), key);
      if (r.value(QStringLiteral("New")).toInt() == 2) {
        calculated.insert(oldFields.at(i), key);
        newCalculated << key;
      }
    }
    // The second pass reads the old formulas and writes to the new rows. If field 12 was copied to
    // key 40, the copy is named pf40 and .pf12 in any formula becomes .pf40.
    for (int i = 0; i < fieldRows.size(); ++i) {
      const QSqlRecord& r = fieldRows.at(i);
      if (r.value(QStringLiteral("New")).toInt() != 2)
        continue;
      const int key = fieldMap.value(oldFields.at(i));
      RunSql(db,
             QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                 .arg(quoted(db, "sprf"), quoted(db, "Fn"), quoted(db, "Form"), quoted(db, "Sprf")),
             {QStringLiteral("pf%1").arg(key), RenumberFormula(r.value(QStringLiteral("Form")).toString(), calculated),
              key});
    }

    // Table columns, with their map.
    QList<int> oldColumns;
    const QList<QSqlRecord> columnRows =
        reportRows(db, QStringLiteral("sprgf"), report, quoted(db, "Np") + QStringLiteral(", ") + quoted(db, "Sprgf"),
                   &oldColumns);
    QHash<int, int> columnMap;
    for (int i = 0; i < columnRows.size(); ++i) {
      QSqlRecord r = columnRows.at(i);
      r.setValue(spr, copy);
      // Columns come after the fields because both their field number and their formula go through
      // the finished field maps.
      r.setValue(sprfKey, mapped(fieldMap, r.value(sprfKey)));
      // A Null formula stays Null instead of turning into an empty text.
      if (!r.value(QStringLiteral("Form")).isNull())
        r.setValue(QStringLiteral("Form"), RenumberFormula(r.value(QStringLiteral("Form")).toString(), calculated));
      columnMap.insert(oldColumns.at(i), insertRow(db, QStringLiteral("sprgf"), r));
    }

    // The key field of the modelled Excel output.
    const QVariant keyField = header.value(QStringLiteral("ExlKeyField"));
    // The header's ft plays the part of the flag: 1 reads the key field as a field key, anything
    // else as a table column key.
    const bool keyIsField = header.value(QStringLiteral("ft")).toInt() == 1;
    RunSql(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(quoted(db, "spr"), quoted(db, "ExlKeyField"),
                                                                       quoted(db, "Spr")),
           {mapped(keyIsField ? fieldMap : columnMap, keyField), copy});

    // The rows that point at fields, and those that point by their flag F.
    struct Detail {
      const char* table;
      std::vector<const char*> fieldColumns;
      const char* flagged; // the column read through F
    };
    const Detail detailTables[] = {{"spru", {"Sprf", "Sprf1"}, nullptr}, {"sprg", {"Sprf"}, nullptr},
                                   {"sprp", {"Sprf"}, nullptr},          {"spro", {"Sprf"}, nullptr},
                                   {"sprgo", {}, "Sprgf"},              {"sprgro", {}, "Sprgf"},
                                   {"sprxls", {}, "SprFl"}};
    for (const Detail& d : detailTables) {
      const QString table = QLatin1String(d.table);
      const QString key = QLatin1String(DefinitionTableNamed(table).key());
      for (QSqlRecord r : reportRows(db, table, report, QuoteSqlIdentifier(db, key), nullptr)) {
        r.setValue(spr, copy);
        for (const char* c : d.fieldColumns)
          r.setValue(QLatin1String(c), mapped(fieldMap, r.value(QLatin1String(c))));
        if (d.flagged) {
          const bool isField = r.value(QStringLiteral("F")).toInt() == 1;
          r.setValue(QLatin1String(d.flagged), mapped(isField ? fieldMap : columnMap, r.value(QLatin1String(d.flagged))));
        }
        // The new key is not kept, since no later step refers to these rows.
        insertRow(db, table, r);
      }
    }

    // The fixed table, from a description file that has SprNumber.
    if (QFile::exists(ini)) {
      const TQorIniFile file(ini);
      if (file.SectionExists(QStringLiteral("SprNumber"))) {
        TSprDescription fixed;
        fixed.LoadFixedTable(report);
        // The name is noted before saving, so a file left half written by a failed save is removed
        // too. Files lie outside the transaction and need this separate cleanup.
        writtenIni = TSprDescription::IniFileName(copy);
        fixed.SaveFixedTable(copy);
      }
    }
    // The commit follows the file, so a failing commit also reaches the handler that removes it.
    transaction.commit();
  } catch (...) {
    if (!writtenIni.isEmpty())
      RemoveKeptFile(writtenIni);
    throw;
  }
  // The views are read after the commit. The copy is final from here on, and an error in these
  // steps no longer undoes it.
  requeryViews(dm);
  if (dm.tablesOpen()) {
    dm.spr()->requery();
    dm.spr()->locate(spr, copy);
  }
  return copy;
}
