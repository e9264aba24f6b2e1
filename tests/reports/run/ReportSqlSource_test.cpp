// A report over rows read from the database (an SqlDataSet on SQLite and on
// PostgreSQL), its texts given other widths by the description: the run over
// the source (read in place while no text ends in a blank) against the run
// over the copy it made before its conditions, and the source left as it was.
#include "QuietTest.h"
#include "ReportCallContext.h"
#include "ReportFixture.h"
#include "ReportRun.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <random>

namespace ReportSqlSourceTest {

using namespace ReportFixture;

class SqlSource : public QuietTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override
  {
    QuietTest::SetUp();
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    CallContext().MiddleResultRows.clear();
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("reports_sql_source"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
  }
  void TearDown() override
  {
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reports_sql_source"));
    databases_.reset();
    CallContext().MiddleResultRows.clear();
    QuietTest::TearDown();
  }
  void exec(const QString& sql)
  {
    QSqlQuery q(db_);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }

  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

// The column types the program's own tables use (VARCHAR(n), TEXT, INTEGER,
// the Boolean of each database, DOUBLE PRECISION, TIMESTAMP, the binary
// type) and those a host table may carry (CHAR(n), blank-padded on
// PostgreSQL; BIGINT, SMALLINT, NUMERIC(p,s), DATE). Read with or without the
// blank-padded text and a text of trailing blanks, so that the source is
// copied before its conditions or read in place on each database; grouped by
// a field of each kind or ordered, with a random condition on a text and a
// number.
TEST_P(SqlSource, ARunOverEveryColumnTypeGivesWhatItGivesOverItsCopyAndLeavesTheSource)
{
  const bool pg = databases_->postgres();
  exec(QStringLiteral("CREATE TABLE src (\"Code\" CHAR(8), \"Name\" VARCHAR(30), \"Spaced\" VARCHAR(30), "
                      "\"Note\" TEXT, \"Qty\" INTEGER, \"Big\" BIGINT, \"Small\" SMALLINT, \"Flag\" %1, "
                      "\"Amt\" NUMERIC(12,2), \"Price\" DOUBLE PRECISION, \"Day\" DATE, \"At\" TIMESTAMP, "
                      "\"Data\" %2)")
           .arg(pg ? QStringLiteral("BOOLEAN") : QStringLiteral("BIT"),
                pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")));
  std::mt19937 gen{11};
  const char* const names[] = {"Иван", "ИВАН", "ab", "Щ", "x y", "", "иван"};
  for (int r = 0; r < 120; ++r) {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("INSERT INTO src VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    auto maybe = [&](const QVariant& v) { return gen() % 7 == 0 ? QVariant() : v; };
    q.addBindValue(maybe(QString::fromUtf8(names[gen() % 7])));
    q.addBindValue(maybe(QString::fromUtf8(names[gen() % 7])));
    q.addBindValue(maybe(QString::fromUtf8(names[gen() % 7]) + QString(int(gen() % 3), QLatin1Char(' '))));
    q.addBindValue(maybe(QString::fromUtf8(names[gen() % 7])));
    q.addBindValue(maybe(int(gen() % 20) - 5));
    q.addBindValue(maybe(qlonglong(gen() % 5) << 20));
    q.addBindValue(maybe(int(gen() % 7) - 3));
    q.addBindValue(maybe(pg ? QVariant(gen() % 2 == 0) : QVariant(int(gen() % 2))));
    q.addBindValue(maybe(QString::number(double(int(gen() % 2000) - 500) / 100.0, 'f', 2)));
    q.addBindValue(maybe(double(gen() % 1000) / 8));
    q.addBindValue(maybe(QDate(2024, 1, 1).addDays(int(gen() % 4))));
    q.addBindValue(maybe(QDateTime(QDate(2024, 1, 1), QTime(int(gen() % 3), 0))));
    q.addBindValue(maybe(QByteArray(1 + int(gen() % 3), char(gen() % 4))));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  const int ops[] = {1, 2, 3, 4, 5, 6, 12, 13, 14, 15};
  const char* const values[] = {"Иван", "ab", "Щ", "x y", "ab*", "И%", "Иван,ab"};
  const char* const groupFields[] = {"", "Name", "Note", "Qty", "Big", "Small", "Flag", "Amt", "Price", "Day", "At"};
  const struct {
    const char* columns;
    bool code, spaced;
  } reads[] = {
      {"\"Name\", \"Note\", \"Qty\", \"Big\", \"Small\", \"Flag\", \"Amt\", \"Price\", \"Day\", \"At\", \"Data\"", false, false},
      {"*", true, true},
      {"\"Code\", \"Name\", \"Note\", \"Qty\", \"Big\", \"Small\", \"Flag\", \"Amt\", \"Price\", \"Day\", \"At\"", true, false},
      {"\"Spaced\", \"Name\", \"Note\", \"Qty\", \"Big\", \"Small\", \"Flag\", \"Amt\", \"Price\", \"Day\", \"At\"", false, true},
  };
  int compared = 0;
  for (const auto& read : reads)
    for (const char* groupField : groupFields) {
      SCOPED_TRACE(std::string(read.columns) + " / " + groupField);
      SqlDataSet source(db_);
      source.commandText = QStringLiteral("SELECT %1 FROM src").arg(QLatin1String(read.columns));
      source.open();
      ASSERT_EQ(source.recordCount(), 120);
      QStringList texts{QStringLiteral("Name"), QStringLiteral("Note")};
      if (read.code)
        texts << QStringLiteral("Code");
      if (read.spaced)
        texts << QStringLiteral("Spaced");
      const QString textField = texts.at(qsizetype(gen() % std::uint32_t(texts.size())));
      const int textOp = ops[gen() % std::size(ops)];
      const QString textValue = QString::fromUtf8(values[gen() % std::size(values)]);
      const int numberOp = ops[gen() % 4];
      const QString numberValue = QString::number(int(gen() % 20) - 5);
      auto describe = [&](TSprDescription& d) {
        for (const QString& text : texts) // every text narrower or wider than the source gives it
          addDef(d, text, 7)->Width = source.fieldByName(text)->size() + (text == QLatin1String("Code") ? 1 : 10);
        addDef(d, QStringLiteral("Qty"), 4, true);
        addDef(d, QStringLiteral("Big"), 10);
        addDef(d, QStringLiteral("Small"), 4);
        addDef(d, QStringLiteral("Flag"), 4);
        addDef(d, QStringLiteral("Amt"), 10, true);
        addDef(d, QStringLiteral("Price"), 10);
        addDef(d, QStringLiteral("Day"), 5);
        addDef(d, QStringLiteral("At"), 5);
        addCondition(d, textField, textOp, textValue);
        addCondition(d, QString(), 8, QVariant());
        addCondition(d, QStringLiteral("Qty"), numberOp, numberValue);
        groupOrOrder(d, QLatin1String(groupField), {1, 2, 3, 4, 5, 10, 11}, {"Amt", "Price", "Qty", "Name", "Day"},
                     QStringLiteral("0.00"), textField);
        d.RebuildResultTable();
      };
      source.first();
      source.moveBy(int(gen() % 120));
      const int recNo = source.recNo();
      const QList<QVariantList> before = visibleRows(source);
      TSprDescription overSource, overCopy;
      describe(overSource);
      describe(overCopy);
      auto copy = TSprRunSteps::CopyDataSetCellByCell(source, overCopy);
      TRepDog a, b;
      const bool ranOverSource = a.RunDescription(overSource, source);
      EXPECT_EQ(visibleRows(source), before);
      EXPECT_EQ(source.recNo(), recNo);
      EXPECT_EQ(source.state(), DataSetState::Browse);
      EXPECT_TRUE(source.sortText().isEmpty());
      ASSERT_EQ(ranOverSource, b.RunDescription(overCopy, *copy)) << a.ErrorText().toStdString();
      ASSERT_EQ(a.ErrorText(), b.ErrorText());
      if (!ranOverSource)
        continue;
      const DataSet& x = *overSource.ResultTable();
      const DataSet& y = *overCopy.ResultTable();
      ASSERT_EQ(x.fieldCount(), y.fieldCount());
      ASSERT_EQ(x.recordCount(), y.recordCount());
      for (int i = 0; i < x.fieldCount(); ++i)
        for (int r = 0; r < x.recordCount(); ++r)
          ASSERT_EQ(x.valueAt(r, x.field(i)), y.valueAt(r, y.field(i)))
              << x.field(i)->fieldName().toStdString() << " row " << r;
      ++compared;
    }
  EXPECT_GT(compared, 30); // most runs give a result: the check compares something
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlSource, HARVANE_HOST_DRIVERS);

} // namespace ReportSqlSourceTest
