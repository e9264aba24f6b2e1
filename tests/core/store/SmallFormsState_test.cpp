/*
 * Checks that small modal forms come up at the size they had when last closed, even if cancelled.
 * The size travels through the store-form tables in a SQLite file: the forms reach them by the
 * global PackAdoConnection, and the global OperatorID selects whose state is used. SetUp therefore
 * creates the tables and sets the connection before a form is opened, and each run queues its
 * handler before the call that shows the form.
 */
#include "ModalDriver.h"
#include "StoreForm.h"
#include "StoreFormDB.h"
#include "TestSupport.h"
#include "TextMemoFormsU.h"

#include "GlobalVariablesU.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace {

class SmallFormsState : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("smallforms"));
    db_.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
    ASSERT_TRUE(db_.open());
    ASSERT_TRUE(CreateStoreFormTables(db_));
    PackAdoConnection = db_;
  }
  void TearDown() override
  {
    ResetSessionVariables();
    db_.close();
    // Qt warns when a connection is removed while a QSqlDatabase object still refers to it, so db_
    // is emptied first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("smallforms"));
  }
  // Runs the memo form once: resizes it when a size is given, records the
  // size it came up with, and closes it with "Запис" or "Отказ".
  QSize editOnce(const QSize& newSize, bool save)
  {
    QSize shown;
    ModalDriver::onNextModal([&](QWidget* w) {
      // Read before the resize, so it is the size the form restored, not the new one.
      shown = w->size();
      if (newSize.isValid())
        w->resize(newSize);
      auto* form = qobject_cast<TMemoForm*>(w);
      ASSERT_TRUE(form);
      (save ? form->btnSave : form->btnCancel)->click();
    });
    QString text = QStringLiteral("бележка");
    EditMemoText(QStringLiteral("Бележки"), text);
    return shown;
  }
  QSqlDatabase db_;
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_F(SmallFormsState, MemoFormKeepsItsSizePerOperator)
{
  ASSERT_TRUE(static_cast<bool>(SmallFormStateHook()));
  // Each call reports the size left by the call before it: 500 x 300 is set first and seen second.
  // An invalid QSize() leaves the form as it came up.
  OperatorID = 7;
  EXPECT_EQ(editOnce(QSize(500, 300), false), QSize(730, 415)) << "the designed size the first time";
  // Kept also when the form was cancelled.
  EXPECT_EQ(editOnce(QSize(520, 310), true), QSize(500, 300));
  EXPECT_EQ(editOnce(QSize(), false), QSize(520, 310));
  // Another operator has a state of its own.
  OperatorID = 8;
  EXPECT_EQ(editOnce(QSize(), false), QSize(730, 415));
}

TEST_F(SmallFormsState, TextFormKeepsItsSize)
{
  OperatorID = 3;
  // The first pass sees the designed size and leaves 600 x 350, which the second pass must find.
  for (const QSize& expected : {QSize(489, 275), QSize(600, 350)}) {
    QSize shown;
    ModalDriver::onNextModal([&](QWidget* w) {
      shown = w->size();
      w->resize(600, 350);
      qobject_cast<QDialog*>(w)->reject();
    });
    ShowTextForm(QStringLiteral("StrFunc_Length(x^|^)"));
    EXPECT_EQ(shown, expected);
  }
}

} // namespace
