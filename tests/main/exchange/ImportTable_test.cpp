#include "ImportRun.h"

#include "CompanySchema.h"
#include "QorException.h"
#include "SqlDataSet.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The import table converts a line's fields straight into the row it writes.
// These cases hold it against the data-set row the rows went through before
// (a SqlDataSet of the table's fields, its field setters and post): the same
// value, the same Null, the same message for a text that is no value, and the
// same stored value and type, on SQLite and on PostgreSQL.
class ImportTableStraight : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("importtable"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    // The company tables' columns (a statement run unprepared, as PostgreSQL
    // prepares no table definition).
    for (const char* table : {"opt", "ISHeadData", "on"}) {
      const TableDef* def = FindCompanyTableDef(QLatin1String(table));
      QStringList columns;
      for (const FieldDef& f : TableFields(*def)) {
        columns << QuoteIdent(f.name) + QLatin1Char(' ') + SqlTypeOf(f.type, false);
      }
      if (*def->primary) {
        columns << QStringLiteral("primary key (\"Op\", \"Nast\")");
      }
      QSqlQuery q(db_);
      ASSERT_TRUE(q.exec(QStringLiteral("create table %1 (%2)").arg(QuoteIdent(QLatin1String(table)),
                                                                     columns.join(QStringLiteral(", ")))))
          << q.lastError().text().toStdString();
    }
  }
  void TearDown() override
  {
    if (db_.isValid()) {
      db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("importtable"));
    databases_.reset();
  }

  // The data-set row of the table as the import made it before.
  std::unique_ptr<SqlDataSet> dataSetRow(const QString& table)
  {
    auto ds = std::make_unique<SqlDataSet>(db_);
    const TableDef* def = FindCompanyTableDef(table);
    for (const FieldDef& f : TableFields(*def)) {
      const char code = f.type.at(0).toLatin1();
      const FieldType type = code == 'A'   ? FieldType::String
                             : code == 'I' ? FieldType::Integer
                             : code == 'S' ? FieldType::SmallInt
                             : code == 'N' ? FieldType::Float
                             : code == 'D' ? FieldType::Date
                                           : FieldType::Memo;
      ds->addField(f.name, type, code == 'A' ? f.type.mid(1).toInt() : 0);
    }
    ds->name = table;
    ds->commandText = QStringLiteral("select * from %1 where 0 = 1").arg(QuoteIdent(table));
    ds->updateTable = table;
    // A table without a key (kept here for its column types) names its last
    // column as the data set's key, which the insert needs named.
    ds->keyFields = *def->primary ? QString::fromLatin1(def->primary) : TableFieldNames(*def).last();
    ds->open();
    return ds;
  }

  // What one way of writing a value gave: its value in the row (or the
  // message; "refused" when the database refused the row, in its own words),
  // then the stored row's value and type.
  struct Outcome {
    QString value;
    QString stored;
  };
  static QString shown(const QVariant& v)
  {
    return v.isNull() ? QStringLiteral("null") : v.toString() + QLatin1Char(':') + QString::fromLatin1(v.metaType().name());
  }
  Outcome storedRow(const QString& table, const QString& column, QString value)
  {
    const QString type = GetParam() == TestSupport::kSqlite ? QStringLiteral(", typeof(%1)").arg(QuoteIdent(column))
                                                             : QStringLiteral(", ''");
    QSqlQuery q = ExecSql(db_, QStringLiteral("select %1%2 from %3").arg(QuoteIdent(column), type, QuoteIdent(table)));
    QString stored;
    while (q.next()) {
      stored += shown(q.value(0)) + QLatin1Char('/') + q.value(1).toString() + QLatin1Char(';');
    }
    ExecSql(db_, QStringLiteral("delete from %1").arg(QuoteIdent(table)));
    return {value, stored};
  }

  // The given values first (a key), then the write of the case.
  using Preset = std::vector<std::pair<const char*, QVariant>>;
  Outcome throughDataSet(const QString& table, const QString& column, const Preset& preset,
                         const std::function<void(Field&)>& write)
  {
    auto ds = dataSetRow(table);
    ds->append();
    QString value;
    try {
      for (const auto& [name, v] : preset) {
        ds->fieldByName(QLatin1String(name))->setValue(v);
      }
      Field& f = *ds->fieldByName(column);
      write(f);
      value = shown(f.value());
      ds->post();
    } catch (const EQorDatabaseError&) {
      value = QStringLiteral("refused");
      ds->cancel();
    } catch (const EQorException& e) {
      value = e.message();
      ds->cancel();
    }
    return storedRow(table, column, value);
  }
  Outcome straight(const QString& table, const QString& column, const Preset& preset,
                   const std::function<void(ImportTable&)>& write)
  {
    QVariantMap fixed;
    for (const auto& [name, v] : preset) {
      fixed.insert(QLatin1String(name), v);
    }
    ImportTable t(db_, table, fixed);
    QString value;
    try {
      t.append();
      write(t);
      value = shown(t.value(column));
      t.post();
    } catch (const EQorDatabaseError&) {
      value = QStringLiteral("refused");
      t.cancel();
    } catch (const EQorException& e) {
      value = e.message();
      t.cancel();
    }
    return storedRow(table, column, value);
  }

  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

struct TextCase {
  const char* table;
  const char* column;
  const char* text;
};

TEST_P(ImportTableStraight, TextsConvertAsTheFieldsConvertedThem)
{
  const QString memo = QString::fromUtf8("Дълъг текст на кирилица, с запетая; ").repeated(8);
  const std::vector<TextCase> cases = {
      // amounts: plain, with blanks, a comma, a group space, an exponent, no number, empty, blanks only
      {"opt", "Dds", "12.50"},      {"opt", "Dds", " 12.50 "},   {"opt", "Dds", "-0.5"},
      {"opt", "Dds", "1,5"},        {"opt", "Dds", "1 000"},     {"opt", "Dds", "1e3"},
      {"opt", "Dds", "abc"},        {"opt", "Dds", "0"},         {"opt", "Dds", "   "},
      {"opt", "Dds", ""},           {"opt", "Dds", ".5"},        {"opt", "Dds", "5."},
      // small whole numbers and their range
      {"opt", "Fonts", "7"},        {"opt", "Fonts", "32767"},   {"opt", "Fonts", "32768"},
      {"opt", "Fonts", "-32769"},   {"opt", "Fonts", " 12 "},    {"opt", "Fonts", "1,5"},
      // dates
      {"opt", "Dpp", "05.03.2021"}, {"opt", "Dpp", " 05.03.2021 "}, {"opt", "Dpp", "2021-03-05"},
      {"opt", "Dpp", "31.02.2021"}, {"opt", "Dpp", "05.03.2021 10:20"}, {"opt", "Dpp", "5.3.21"},
      {"opt", "Dpp", "x"},          {"opt", "Dpp", ""},
      // whole numbers
      {"ISHeadData", "KindIdentNoOp", "7"},    {"ISHeadData", "KindIdentNoOp", "+7"},
      {"ISHeadData", "KindIdentNoOp", "007"},  {"ISHeadData", "KindIdentNoOp", "-3"},
      {"ISHeadData", "KindIdentNoOp", "0"},    {"ISHeadData", "KindIdentNoOp", "2147483648"},
      {"ISHeadData", "KindIdentNoOp", "1 000"}, {"ISHeadData", "KindIdentNoOp", "1,5"},
      {"ISHeadData", "KindIdentNoOp", "abc"},  {"ISHeadData", "KindIdentNoOp", "  "},
      // texts: Cyrillic, blanks kept, the column's size and one over it, blanks only
      {"ISHeadData", "IdentNoOp", "ИВАНОВ"},   {"ISHeadData", "IdentNoOp", " ИВАНОВ "},
      {"ISHeadData", "IdentNoOp", "АБВГДЕЖЗИЙКЛМ"}, {"ISHeadData", "IdentNoOp", "АБВГДЕЖЗИЙКЛМН"},
      {"ISHeadData", "IdentNoOp", "  "},       {"ISHeadData", "IdentNoOp", ""},
      // a character beyond the first plane (a surrogate pair), and the other rows of the UTF-8 encoding
      {"ISHeadData", "NameOp", "Иван \xF0\x9F\x98\x80 €"}, {"ISHeadData", "NameOp", "A\xC2\xA9\xE2\x82\xAC\xEF\xBF\xBD"},
  };
  for (const TextCase& c : cases) {
    const QString table = QLatin1String(c.table);
    const QString column = QLatin1String(c.column);
    const QString text = QString::fromUtf8(c.text);
    const Outcome before = throughDataSet(table, column, {}, [&](Field& f) {
      if (text.isEmpty()) {
        f.clear();
      } else {
        f.setAsString(text);
      }
    });
    const Outcome now = straight(table, column, {}, [&](ImportTable& t) { t.set(column, text); });
    EXPECT_EQ(now.value.toStdString(), before.value.toStdString()) << c.column << " '" << c.text << "'";
    EXPECT_EQ(now.stored.toStdString(), before.stored.toStdString()) << c.column << " '" << c.text << "'";
  }
  // A long text into a memo, after the key.
  const Preset key = {{"Op", 1}, {"Nast", QStringLiteral("ключ")}};
  const Outcome before = throughDataSet(QStringLiteral("on"), QStringLiteral("M"), key,
                                        [&](Field& f) { f.setAsString(memo); });
  const Outcome now = straight(QStringLiteral("on"), QStringLiteral("M"), key,
                               [&](ImportTable& t) { t.set(QStringLiteral("M"), memo); });
  EXPECT_EQ(now.value.toStdString(), before.value.toStdString());
  EXPECT_EQ(now.stored.toStdString(), before.stored.toStdString());
  EXPECT_TRUE(now.stored.contains(QStringLiteral("запетая"))) << now.stored.toStdString();
}

struct ValueCase {
  const char* table;
  const char* column;
  QVariant value;
};

TEST_P(ImportTableStraight, ValuesConvertAsTheFieldsConvertedThem)
{
  const std::vector<ValueCase> cases = {
      {"opt", "Fonts", 5},
      {"opt", "Fonts", 70000},
      {"opt", "Fonts", 2.6},
      {"opt", "Fonts", QString()},
      {"opt", "Fonts", QStringLiteral(" 8 ")},
      {"opt", "Dds", 3},
      {"opt", "Dds", -12.35},
      {"opt", "Dds", QStringLiteral("1,5")},
      {"opt", "Dpp", QDate(2021, 3, 5)},
      {"opt", "Dpp", QDate()},
      {"opt", "Dpp", QVariant()},
      {"opt", "Dpp", QDateTime(QDate(2021, 3, 5), QTime(10, 20))},
      {"opt", "Dpp", QStringLiteral("05.03.2021")},
      {"ISHeadData", "IdentNoOp", QStringLiteral("")},
      {"ISHeadData", "IdentNoOp", 42},
      {"ISHeadData", "IdentNoOp", QDate(2021, 3, 5)},
      {"ISHeadData", "IdentNoOp", QStringLiteral("АБВГДЕЖЗИЙКЛМН")},
      {"ISHeadData", "KindIdentNoOp", qlonglong(1) << 40},
      {"ISHeadData", "KindIdentNoOp", true},
  };
  for (const ValueCase& c : cases) {
    const QString table = QLatin1String(c.table);
    const QString column = QLatin1String(c.column);
    const Outcome before = throughDataSet(table, column, {}, [&](Field& f) { f.setValue(c.value); });
    const Outcome now = straight(table, column, {}, [&](ImportTable& t) { t.setValue(column, c.value); });
    EXPECT_EQ(now.value.toStdString(), before.value.toStdString()) << c.column << " " << shown(c.value).toStdString();
    EXPECT_EQ(now.stored.toStdString(), before.stored.toStdString()) << c.column << " " << shown(c.value).toStdString();
  }
}

// Kept rows with a row the database refuses (a repeated key) between them:
// only that row is taken back, the rows after it are written, and the
// question names its line.
TEST_P(ImportTableStraight, RefusedKeptRowIsTakenBackAlone)
{
  SqlTransaction transaction(db_);
  ImportTable t(db_, QStringLiteral("on"));
  t.keepRows();
  int line = 0;
  for (const char* name : {"първи", "втори", "първи", "трети"}) {
    t.setLine(++line);
    t.append();
    t.setValue(QStringLiteral("Op"), 1);
    t.set(QStringLiteral("Nast"), QString::fromUtf8(name));
    t.set(QStringLiteral("M"), QStringLiteral("ред %1").arg(line));
    t.post();
  }
  QList<int> asked;
  EXPECT_TRUE(t.writeKept([&asked](int refused) {
    asked << refused;
    return true;
  }));
  transaction.commit();
  EXPECT_EQ(asked, QList<int>{3});
  QSqlQuery q = ExecSql(db_, QStringLiteral("select \"M\" from \"on\" order by \"M\""));
  QStringList rows;
  while (q.next()) {
    rows << q.value(0).toString();
  }
  EXPECT_EQ(rows, (QStringList{QStringLiteral("ред 1"), QStringLiteral("ред 2"), QStringLiteral("ред 4")}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, ImportTableStraight, HARVANE_HOST_DRIVERS);

} // namespace
