// The private procedure step of the real libGravik.so, bound by name, on
// SQLite and on PostgreSQL (cases skip when HARVANE_TEST_PGSQL is unset):
// the procedures are registered with the host layer as the host registers
// the company's procedures.
#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalVariablesU.h"
#include "GravikExports.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "DataSource.h"
#include "QorEditU.h"
#include "QorException.h"
#include "StoredDateTimes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace GravikPrivateProcTest {

const QString Quoted = QStringLiteral("Име с \"кавички\"");

struct Seen {
  int calls = 0;
  QVariantList params;
};
Seen& seen()
{
  static Seen s;
  return s;
}

class GravikPrivateProc : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    ResetSessionVariables();
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("privateproc"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    ConfigureConnection(db_);
    PackAdoConnection = MainAdoConnection = db_;
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), "FillDataSetByPrivateProcSettings", apply_));
    seen() = Seen();
    // Reads the copy of the rows by its column names, rows with more than one piece.
    RegisterRowsProcedure(QStringLiteral("SprPrivateProc5"), [](const QSqlDatabase&, const QVariantList& params) {
      ++seen().calls;
      seen().params = params;
      return TRowsProcedureQuery{QStringLiteral("SELECT \"Name\", \"Qty\", \"Име с \"\"кавички\"\"\" AS \"Quoted\" "
                                                "FROM \"#SourceTblForPrivateProc\" WHERE \"Qty\" > ? ORDER BY \"Qty\""),
                                 {1}};
    });
    // Every column of the copy.
    RegisterRowsProcedure(QStringLiteral("SprPrivateProc8"), [](const QSqlDatabase&, const QVariantList&) {
      return TRowsProcedureQuery{QStringLiteral("SELECT * FROM \"#SourceTblForPrivateProc\""), {}};
    });
    RegisterRowsProcedure(QStringLiteral("SprPrivateProc7"), [](const QSqlDatabase&, const QVariantList&) {
      return TRowsProcedureQuery{QStringLiteral("SELECT * FROM \"NoSuchTable\""), {}};
    });

    source_.addField(QStringLiteral("Name"), FieldType::WideString, 30);
    source_.addField(QStringLiteral("Qty"), FieldType::Integer);
    source_.addField(Quoted, FieldType::WideString, 20);
    source_.addField(QStringLiteral("Day"), FieldType::Date); // no column for it
    source_.open();
    const struct {
      const char16_t* name;
      int qty;
      const char16_t* quoted;
    } rows[] = {{u"Иванов", 3, u"O'Neil \"x\""}, {u"Петров", 1, u"б"}, {u"Стоев", 2, u"; DROP TABLE x"}};
    for (const auto& r : rows) {
      source_.append();
      source_.field(0)->setAsString(QString::fromUtf16(r.name));
      source_.field(1)->setAsInteger(r.qty);
      source_.field(2)->setAsString(QString::fromUtf16(r.quoted));
      source_.field(3)->setAsDateTime(QDateTime(QDate(2024, 5, 1), QTime()));
      source_.post();
    }
    params_.addField(QStringLiteral("OtData"), FieldType::DateTime);
    params_.addField(QStringLiteral("DoData"), FieldType::DateTime);
    params_.open();
    params_.append();
    params_.field(0)->setAsDateTime(QDateTime(QDate(2024, 1, 1), QTime()));
    params_.field(1)->setAsDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
    params_.post();
  }
  void TearDown() override
  {
    ResetSessionVariables();
    if (db_.isValid())
      db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("privateproc"));
    databases_.reset();
  }
  static QString settings(int id)
  {
    return QStringLiteral("<PrivateProc OperationIdx=\"14\" DisplayName=\"Обработка\" PrivateProcID=\"%1\"/>").arg(id);
  }
  bool sourceTableLeft() { return TempTableExists(QStringLiteral("#SourceTblForPrivateProc")); }

  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
  FillDataSetByPrivateProcSettingsProc* apply_ = nullptr;
  MemDataSet source_, params_, destination_;
};

TEST_P(GravikPrivateProc, TheProcedureReadsTheCopiedRowsWithThePeriodAndItsRowsBecomeTheResult)
{
  apply_(&source_, &params_, settings(5), &destination_);
  EXPECT_EQ(seen().calls, 1);
  ASSERT_EQ(seen().params.size(), 2);
  // in the wall-clock form of stored date-times
  EXPECT_EQ(seen().params[0].toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(seen().params[1].toDateTime(), QDateTime(QDate(2024, 3, 31), QTime(23, 59), Qt::UTC));
  // odd names and values intact
  EXPECT_EQ(destination_.fieldNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Quoted")}));
  QStringList rows;
  for (destination_.first(); !destination_.eof(); destination_.next())
    rows << destination_.field(0)->asString() + QLatin1Char('|') + destination_.field(1)->asString() +
                QLatin1Char('|') + destination_.field(2)->asString();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("Стоев|2|; DROP TABLE x"), QStringLiteral("Иванов|3|O'Neil \"x\"")}));
  EXPECT_FALSE(sourceTableLeft());

  // every field of a supported type has its column; the date field has none
  apply_(&source_, &params_, settings(8), &destination_);
  EXPECT_EQ(destination_.fieldCount(), 3);
  EXPECT_EQ(destination_.findField(QStringLiteral("Day")), nullptr);
  EXPECT_EQ(destination_.recordCount(), 3);
  EXPECT_FALSE(sourceTableLeft());
}

// The period reaches the procedure's statement as stored in every zone whose
// local clock skips one of the values: the statement gives back, as text,
// the date-time the database received.
TEST_P(GravikPrivateProc, ThePeriodReachesTheStatementAsStoredInEveryZone)
{
  RegisterRowsProcedure(QStringLiteral("SprPrivateProc9"), [](const QSqlDatabase& db, const QVariantList& params) {
    const QString sql =
        IsPostgres(db) ? QStringLiteral("SELECT to_char(CAST(? AS TIMESTAMP), 'DD.MM.YYYY HH24:MI:SS') AS \"Start\", "
                                        "to_char(CAST(? AS TIMESTAMP), 'DD.MM.YYYY HH24:MI:SS') AS \"End\", "
                                        "CAST(? AS TIMESTAMP) AS \"Moment\"")
                       : QStringLiteral("SELECT strftime('%d.%m.%Y %H:%M:%S', ?) AS \"Start\", "
                                        "strftime('%d.%m.%Y %H:%M:%S', ?) AS \"End\", ? AS \"Moment\"");
    return TRowsProcedureQuery{sql, {params.value(0), params.value(1), params.value(0)}};
  });
  for (const StoredDateTimes::Zone& zone : StoredDateTimes::kZones) {
    SCOPED_TRACE(zone.name);
    StoredDateTimes::ZoneScope scope(zone.tz);
    for (const StoredDateTimes::Stored& v : StoredDateTimes::kValues) {
      params_.edit();
      params_.field(0)->setAsDayNumber(StoredDateTimes::dayNumberOf(v));
      params_.field(1)->setAsDayNumber(std::floor(StoredDateTimes::dayNumberOf(v)));
      params_.post();
      MemDataSet destination;
      apply_(&source_, &params_, settings(9), &destination);
      ASSERT_EQ(destination.recordCount(), 1);
      destination.first();
      EXPECT_EQ(destination.fieldByName(QStringLiteral("Start"))->asString(), StoredDateTimes::textOf(v));
      EXPECT_EQ(destination.fieldByName(QStringLiteral("End"))->asString(),
                StoredDateTimes::textOf(StoredDateTimes::Stored{v.date, QTime(0, 0)}));
      // A timestamp read back from the database is the stored value too.
      const Field* moment = destination.fieldByName(QStringLiteral("Moment"));
      if (isDateTimeType(moment->dataType()))
        EXPECT_EQ(StoredDateTimes::storedText(destination, 0, QStringLiteral("Moment")), StoredDateTimes::textOf(v));
      else
        EXPECT_EQ(moment->asString(), v.date.toString(QStringLiteral("yyyy-MM-dd'T'")) +
                                          v.time.toString(QStringLiteral("HH:mm:ss.zzz")));
    }
  }
}

TEST_P(GravikPrivateProc, AnEmptySourceStillMakesTheTableAndCallsTheProcedure)
{
  source_.emptyTable();
  destination_.addField(QStringLiteral("Old"), FieldType::Integer);
  destination_.open();
  apply_(&source_, &params_, settings(5), &destination_);
  EXPECT_EQ(seen().calls, 1);
  EXPECT_EQ(destination_.fieldNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Quoted")}));
  EXPECT_EQ(destination_.recordCount(), 0);
  EXPECT_FALSE(sourceTableLeft());
}

TEST_P(GravikPrivateProc, FailuresReachTheCallerAndTheTableIsGoneAfterEach)
{
  // no procedure registered under the number
  try {
    apply_(&source_, &params_, settings(6), &destination_);
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Не е открита индивидуална процедура \"SprPrivateProc6\"!"));
  }
  EXPECT_FALSE(sourceTableLeft());
  // a procedure that fails on the database
  EXPECT_THROW(apply_(&source_, &params_, settings(7), &destination_), std::exception);
  EXPECT_FALSE(sourceTableLeft());
  // parameters without the end of the period
  MemDataSet noEnd;
  noEnd.addField(QStringLiteral("OtData"), FieldType::DateTime);
  noEnd.open();
  try {
    apply_(&source_, &noEnd, settings(5), &destination_);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("DoData")), -1) << e.what();
  }
  EXPECT_FALSE(sourceTableLeft());
  EXPECT_EQ(seen().calls, 0);
  // the connection is usable afterwards, also with a copy a broken run left behind
  MemDataSet stale;
  stale.addField(QStringLiteral("Old"), FieldType::Integer);
  stale.open();
  DataSetToTable(db_, stale, TempTableName(QStringLiteral("SourceTblForPrivateProc")), true);
  ASSERT_TRUE(sourceTableLeft());
  apply_(&source_, &params_, settings(5), &destination_);
  EXPECT_EQ(destination_.recordCount(), 2);
  EXPECT_FALSE(sourceTableLeft());
}

TEST_P(GravikPrivateProc, TheDialogExportChoosesFromTheCatalogue)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  CreateHostTables(db_);
  RunSql(db_, QStringLiteral("INSERT INTO \"Spr_PrivateProc\" (\"Name\") VALUES (?)"), {QStringLiteral("Болнични")});
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT \"ID\" FROM \"Spr_PrivateProc\""));
  ASSERT_TRUE(q.next());
  const int id = q.value(0).toInt();
  DataSetPrivateProcSettingsProc* dialog = nullptr;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), "DataSetPrivateProcSettings", dialog));
  QString settings;
  ModalDriver::onNextModal([id](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Настройка на индивидуална процедура"));
    w->findChild<QLineEdit*>(QStringLiteral("EditName"))->setText(QStringLiteral("Обработка"));
    w->findChild<TQorEdit*>(QStringLiteral("ueProc"))->SetKeyAndDisplayValue(id);
    w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  });
  ASSERT_TRUE(dialog(settings));
  EXPECT_EQ(settings, QStringLiteral("<PrivateProc OperationIdx=\"14\" DisplayName=\"Обработка\" PrivateProcID=\"%1\"/>").arg(id));
}

INSTANTIATE_TEST_SUITE_P(Drivers, GravikPrivateProc, HARVANE_HOST_DRIVERS);

} // namespace GravikPrivateProcTest
