/*
 * Runs the engine against a real database connection, to check the variables it reads from a table
 * and the work-place call it makes through a stored procedure. The fixture prepares the tables for
 * each database, and a case announces the connection before it builds a document, because the
 * constructor is what reads the variables. Both the connection flag and the registered procedure
 * outlive a case, so they are put back at its end.
 */
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "LumenoModule.h"
#include "PrintData.h"
#include "PrintEngineFixture.h"
#include "QStringPrint.h"
#include "QorException.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace HostVariablesTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// The nomenclature variables and the work-place call over the packet
// connection, on SQLite and on PostgreSQL when HARVANE_TEST_PGSQL names a
// server.
class HostVariables : public PrintEngineFixture::HostConnection {
protected:
  HostVariables() : HostConnection(QStringLiteral("enginevariables")) {}
  void SetUp() override
  {
    HostConnection::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function. Without this
    // test the code below would go on to use a database that may not be open.
    if (IsSkipped() || HasFatalFailure())
      return;
    QSqlQuery q(db_);
    // A server keeps its tables between runs, so rows of an earlier run are removed before the
    // cases insert their own.
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS Zorv_Variables")));
    CreatePrintDesignerHostTables(db_);
  }
  // The cases tell the library that a connection exists; a later case of the
  // same process must not find that told.
  void TearDown() override
  {
    LumenoSetHaveConnection(hadConnection_);
    HostConnection::TearDown();
  }

private:
  // Read while the fixture is constructed, before a case can set the flag, so it holds the state
  // to go back to.
  const bool hadConnection_ = LumenoHaveConnection();
};

TEST_P(HostVariables, NomenclatureVariablesAndTheWorkPlaceCallWithTheConnection)
{
  // The ID forms the variable's name, not the Name column: row 12 is reached as VelmiraVar12 and
  // row 3 as VelmiraVar3.
  ExecuteAdoCommand(db_, QStringLiteral("INSERT INTO Zorv_Variables (ID, Name, Value) VALUES (?, ?, ?)"),
                    {12, S("Ставка"), S("20")});
  ExecuteAdoCommand(db_, QStringLiteral("INSERT INTO Zorv_Variables (ID, Name, Value) VALUES (?, ?, ?)"),
                    {3, S("Град"), S("Русе")});
  auto master = PrintEngineFixture::MakeMaster();
  LumenoSetHaveConnection();
  QVariantList received;
  // Takes the place of the server's procedure. It returns a leading 0, the three arguments it was
  // given and, last, the name that ends up in the text. It writes to a local by reference, so it
  // must be replaced before this case ends.
  RegisterStoredProcedure(QStringLiteral("HRWPForBlankGetPersonName"),
                          [&received](const QSqlDatabase&, const QVariantList& params) {
                            received = params;
                            return QVariantList{0, params.value(0), params.value(1), params.value(2), S("Иван Петров")};
                          });
  QorPageCanvas canvas;
  TPrintData document(master.get(), nullptr, nullptr, &canvas);
  EXPECT_EQ(document.variables.value(S("VelmiraVar12")), S("20"));
  EXPECT_EQ(document.variables.value(S("VelmiraVar3")), S("Русе"));
  ASSERT_TRUE(
      document.LoadDescription(S("<Print><TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"190\">V.VelmiraVar3.V "
                                 "GetWPForBlank('31','12.05.2010','2')</TextBox></Print>")));
  // The document owns the element; this pointer is good only while the document lives.
  const auto* box = document.elements.front().get();
  QString text = S("GetWPForBlank('31','12.05.2010','2')");
  box->ExpandText(text, false);
  EXPECT_EQ(text, S("Иван Петров"));
  // The quoted arguments arrive typed: '31' as an integer, the date as a QDate and '2' as an
  // integer, followed by an empty string.
  EXPECT_EQ(received, (QVariantList{31, QDate(2010, 5, 12), 2, QString()}));
  RegisterStoredProcedure(QStringLiteral("HRWPForBlankGetPersonName"),
                          [](const QSqlDatabase&, const QVariantList&) -> QVariantList {
                            throw EQorException(QStringLiteral("няма връзка"));
                          });
  text = S("GetWPForBlank('31','12.05.2010','2')");
  box->ExpandText(text, false);
  EXPECT_EQ(text, S("GetWPForBlank('31','12.05.2010','2')")) << "a failing call leaves the call text";
  RegisterStoredProcedure(QStringLiteral("HRWPForBlankGetPersonName"), nullptr);
}

TEST_P(HostVariables, AFailingReadOfTheVariablesLeavesTheCanvasAlone)
{
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE Zorv_Variables")));
  LumenoSetHaveConnection();
  QorPageCanvas canvas;
  // The constructor itself throws, so no document remains. Handlers left on the canvas would refer
  // to an object that does not exist, hence the three checks.
  EXPECT_ANY_THROW(TPrintData(nullptr, nullptr, nullptr, &canvas));
  EXPECT_FALSE(canvas.onNewPage);
  EXPECT_FALSE(canvas.onPageHeader);
  EXPECT_FALSE(canvas.onPageFooter);
}

INSTANTIATE_TEST_SUITE_P(Databases, HostVariables, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace HostVariablesTest
