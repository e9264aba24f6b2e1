#include "SqlHelpers.h"

#include "QorException.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

namespace SqlHelpersTest {

// A company file that cannot take a write: the disk is full (the file may
// grow no further) or the file is open for reading only. The user reads
// what happened in Bulgarian; the driver's English words stand only in the
// details.
struct FailingWrite {
  const char* name;
  // Open for reading only; otherwise the file may grow no further.
  bool readOnly;
  const char* cause;
};

void PrintTo(const FailingWrite& c, std::ostream* out) { *out << c.name; }

class DiskFaults : public ::testing::TestWithParam<FailingWrite> {};

TEST_P(DiskFaults, TheMessageNamesTheCauseInBulgarian)
{
  const FailingWrite c = GetParam();
  const QString file = TestSupport::newTempFolder(QStringLiteral("company")) + QStringLiteral("/data.sqlite");
  {
    ScopedSqlite setUp(file);
    ASSERT_TRUE(setUp.isOpen());
    ExecSql(setUp.db(), QStringLiteral("create table \"Rows\" (\"ID\" integer primary key, \"Text\" text)"));
    ExecSql(setUp.db(), QStringLiteral("insert into \"Rows\" (\"Text\") values ('първи')"));
  }
  ScopedSqlite company(file, c.readOnly);
  ASSERT_TRUE(company.isOpen());
  if (!c.readOnly)
    ExecSql(company.db(), QStringLiteral("pragma max_page_count = %1")
                              .arg(SqlScalar(company.db(), QStringLiteral("pragma page_count")).toInt()));
  const QString big(20000, QLatin1Char('x'));
  const auto expectCause = [&](const EQorException& e) {
    EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.cause))) << e.message().toStdString();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
    EXPECT_FALSE(latin.match(e.message()).hasMatch()) << e.message().toStdString();
    EXPECT_FALSE(e.details().isEmpty());
  };
  // Through the company's SQL helpers and through a data set's post.
  try {
    ExecSql(company.db(), QStringLiteral("insert into \"Rows\" (\"Text\") values (?)"), {big});
    ADD_FAILURE() << "the write went through";
  } catch (const EQorException& e) {
    expectCause(e);
  }
  SqlDataSet rows(company.db());
  rows.commandText = QStringLiteral("select * from \"Rows\"");
  rows.updateTable = QStringLiteral("Rows");
  rows.keyFields = QStringLiteral("ID");
  rows.open();
  rows.append();
  rows.fieldByName(QStringLiteral("Text"))->setValue(big);
  try {
    rows.post();
    ADD_FAILURE() << "the post went through";
  } catch (const EQorException& e) {
    expectCause(e);
  }
  // The typed row is still in the editor.
  EXPECT_EQ(rows.state(), DataSetState::Insert);
  EXPECT_EQ(rows.fieldByName(QStringLiteral("Text"))->value().toString(), big);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DiskFaults,
    ::testing::Values(FailingWrite{"DiskFull", false, "Дискът с базата данни е пълен"},
                      FailingWrite{"ReadOnly", true, "Базата данни е само за четене"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace SqlHelpersTest
