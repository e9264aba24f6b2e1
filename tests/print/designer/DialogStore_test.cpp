/*
 * Opens each of six print dialogs twice over a fresh SQLite store and checks that the size given
 * to the first instance comes back in the second. The fixture must set the global connection and
 * operator before a dialog is made, because the dialogs are handed neither.
 */
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "PrintCyrToLatinU.h"
#include "PrintFormatDateU.h"
#include "PrintInWordsU.h"
#include "PrintTextFromTemplateU.h"
#include "SetTextTemplatesU.h"
#include "SetXMLTransfU.h"
#include "StoreFormDB.h"

#include <QSqlDatabase>

#include <functional>
#include <memory>

namespace DialogStoreTest {

// Each dialog keeps its size per operator in the form-state store.
class DialogStore : public ::testing::Test {
protected:
  void SetUp() override
  {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("printdialogstore"));
    db_.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
    ASSERT_TRUE(db_.open());
    ASSERT_TRUE(CreateStoreFormTables(db_));
    PackAdoConnection = db_;
    OperatorID = 3;
  }
  void TearDown() override
  {
    ResetSessionVariables();
    db_.close();
    // Qt wants no QSqlDatabase copy of a connection left when it is removed by name, so the member
    // is replaced by an empty one first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("printdialogstore"));
  }
  QSqlDatabase db_;
};

TEST_F(DialogStore, EveryDialogComesBackWithItsSize)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  MemDataSet master, params;
  const std::function<std::unique_ptr<QDialog>()> makers[] = {
      [&] { return std::make_unique<TPrintInWords>(nullptr, &master, &params, QString()); },
      [&] { return std::make_unique<TPrintTextFromTemplate>(nullptr, &master, &params, QString()); },
      [&] { return std::make_unique<TPrintFormatDate>(nullptr, &master, &params, QString()); },
      [&] { return std::make_unique<TPrintCyrToLatin>(nullptr, &master, &params, QString()); },
      [&] { return std::make_unique<TSetXMLTransf>(nullptr, &master, &params); },
      [&] { return std::make_unique<TSetTextTemplates>(nullptr); },
  };
  for (const auto& make : makers) {
    QSize chosen;
    {
      std::unique_ptr<QDialog> first = make();
      SCOPED_TRACE(first->metaObject()->className());
      first->show();
      // The size is moved away from the one the dialog opened with, so that a second instance
      // showing its default size fails the comparison.
      chosen = first->size() + QSize(70, 40);
      first->resize(chosen);
      // The first instance is closed and then destroyed at the end of the block, so the second can
      // take the size only from the store.
      first->reject();
    }
    std::unique_ptr<QDialog> again = make();
    SCOPED_TRACE(again->metaObject()->className());
    again->show();
    EXPECT_EQ(again->size(), chosen);
    again->reject();
  }
}

} // namespace DialogStoreTest
