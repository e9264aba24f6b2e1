// The private procedure element and its dialog over the catalogue
// Spr_PrivateProc, on SQLite and on PostgreSQL (cases skip when
// HARVANE_TEST_PGSQL is unset).
#include "PrivateProcSetData.h"
#include "PrivateProcSettings.h"

#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "ModalDriver.h"
#include "DataSource.h"
#include "QorEditU.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>

#include <memory>

namespace PrivateProcSettingsTest {

TEST(PrivateProcSetData, ReadsAnyRootAndWritesItsThreeAttributesInOrder)
{
  TPrivateProcSetData data;
  // The root element's name does not matter, only the attributes do. They also stand in another
  // order here than the one SaveToXML writes.
  data.LoadFromXML(QStringLiteral("<Other DisplayName=\"Заплати\" PrivateProcID=\"12\"/>"));
  EXPECT_EQ(data.DisplayName, QStringLiteral("Заплати"));
  EXPECT_EQ(data.PrivateProcID, 12);
  EXPECT_EQ(data.ProcedureName(), QStringLiteral("SprPrivateProc12"));
  EXPECT_EQ(data.SaveToXML(),
            QStringLiteral("<PrivateProc OperationIdx=\"14\" DisplayName=\"Заплати\" PrivateProcID=\"12\"/>"));
  // Each load must replace what the object held: the empty text clears the 12 and the name read
  // above. An ID that is not wholly a number becomes 0 rather than the 5 it starts with, so no
  // other text can get into the procedure name.
  for (const QString& text : {QString(), QStringLiteral("<PrivateProc PrivateProcID=\"5; DROP\"/>")}) {
    data.LoadFromXML(text);
    EXPECT_EQ(data.PrivateProcID, 0) << text.toStdString();
    EXPECT_TRUE(data.DisplayName.isEmpty());
  }
}

class PrivateProcSettings : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    // This comes before anything is opened. GoogleTest calls TearDown even after a skip or a
    // failure here, so TearDown has to cope with a database that was never opened.
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    ResetSessionVariables();
    ScriptedAnswers::clear();
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("privateprocdialog"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    ConfigureConnection(db_);
    // The session's global connections must point to the test database before the dialog is
    // created, since the tests pass it no connection.
    PackAdoConnection = MainAdoConnection = db_;
    CreateHostTables(db_);
    // Inserted against alphabetical order, so the list order and the ID order differ and a test
    // can tell them apart.
    for (const char* name : {"Отпуски по отдели", "Болнични"})
      RunSql(db_, QStringLiteral("INSERT INTO \"Spr_PrivateProc\" (\"Name\", \"Description\") VALUES (?, ?)"),
             {QString::fromUtf8(name), QStringLiteral("описание")});
  }
  void TearDown() override
  {
    ScriptedAnswers::clear();
    ResetSessionVariables();
    if (db_.isValid())
      db_.close();
    // Qt warns when a connection is removed while a handle to it still exists, so the fixture's
    // own copy is dropped first. The database holder goes last, after the connection is closed and
    // removed.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("privateprocdialog"));
    databases_.reset();
  }
  // The database assigns the IDs, so tests look them up by name instead of assuming numbers. A
  // missing name gives -1.
  int idOf(const QString& name)
  {
    QSqlQuery q = RunSql(db_, QStringLiteral("SELECT \"ID\" FROM \"Spr_PrivateProc\" WHERE \"Name\" = ?"), {name});
    return q.next() ? q.value(0).toInt() : -1;
  }

  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
  ModalDriver::PlatformLimitWarningsAllowed allowed_;
};

TEST_P(PrivateProcSettings, ListsTheCatalogueAndWritesTheChosenProcedure)
{
  const int sick = idOf(QStringLiteral("Болнични"));
  const int leave = idOf(QStringLiteral("Отпуски по отдели"));
  TPrivateProcSettings dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка на индивидуална процедура"));
  dialog.LoadSettings(QStringLiteral("<PrivateProc OperationIdx=\"14\" DisplayName=\"Обработка\" PrivateProcID=\"%1\"/>")
                          .arg(sick));
  EXPECT_EQ(dialog.EditName->text(), QStringLiteral("Обработка"));
  EXPECT_EQ(dialog.ueProc->text(), QStringLiteral("Болнични"));
  // Loading fills the fields but must not count as an edit, so the OK button stays disabled until
  // something is changed.
  EXPECT_FALSE(dialog.Modified());
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  TQorEditChoiceObj& choice = dialog.ueProc->QorEditChoiceObj();
  EXPECT_EQ(choice.ChoiceKeyField, QStringLiteral("ID"));
  EXPECT_EQ(choice.ChoiceDisplayField, QStringLiteral("Name"));
  EXPECT_TRUE(choice.SimpleView);
  dialog.Procedures->open();
  QStringList listed;
  for (dialog.Procedures->first(); !dialog.Procedures->eof(); dialog.Procedures->next())
    listed << dialog.Procedures->fieldByName(QStringLiteral("Name"))->asString();
  // The names come alphabetically, although Болнични was inserted second and has the higher ID.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("Болнични"), QStringLiteral("Отпуски по отдели")}));
  dialog.Procedures->close();

  // choosing another procedure is a change
  dialog.ueProc->SetKeyAndDisplayValue(leave);
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  EXPECT_EQ(dialog.SaveSettings(),
            QStringLiteral("<PrivateProc OperationIdx=\"14\" DisplayName=\"Обработка\" PrivateProcID=\"%1\"/>").arg(leave));
}

TEST_P(PrivateProcSettings, AnUnknownIdOpensEmptyAndNoChoiceIsStoredAsZero)
{
  TPrivateProcSettings dialog;
  // The catalogue holds two rows, so 999 matches none. The dialog then keeps no key at all, and
  // saving writes 0 instead of handing the unknown ID back.
  dialog.LoadSettings(QStringLiteral("<PrivateProc OperationIdx=\"14\" DisplayName=\"\" PrivateProcID=\"999\"/>"));
  EXPECT_TRUE(dialog.ueProc->text().isEmpty());
  EXPECT_TRUE(dialog.ueProc->KeyValue.isNull());
  dialog.EditName->setText(QStringLiteral("Нова"));
  EXPECT_EQ(dialog.SaveSettings(),
            QStringLiteral("<PrivateProc OperationIdx=\"14\" DisplayName=\"Нова\" PrivateProcID=\"0\"/>"));
}

TEST_P(PrivateProcSettings, ClosingAfterAChangeAsksTheCloseQuestion)
{
  // Answering Cancel must keep the dialog open; answering Yes must close it as accepted, even
  // though the button clicked was the cancel button.
  for (const auto& [answer, visible] : {std::pair{int(mrCancel), true}, std::pair{int(mrYes), false}}) {
    TPrivateProcSettings dialog;
    dialog.LoadSettings(QString());
    dialog.show();
    dialog.EditName->setText(QStringLiteral("Име"));
    // In Qt setText does not emit textEdited, which comes only from typing, so the signal is sent
    // by hand to stand for the user's edit.
    emit dialog.EditName->textEdited(QStringLiteral("Име"));
    ScriptedAnswers::clear();
    // The answer has to be queued before the click, because the question is asked and answered
    // while click() is still running.
    ScriptedAnswers::push(answer);
    dialog.btnCancel->click();
    EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{QStringLiteral("Желаете ли да потвърдите направените промени?")}));
    EXPECT_EQ(dialog.isVisible(), visible);
    if (!visible) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
  }
}

TEST_P(PrivateProcSettings, TheCatalogueTableIsMadeOnce)
{
  // SetUp has already made the tables and added two rows. A second call must neither fail nor
  // empty or refill the catalogue.
  CreateHostTables(db_);
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT COUNT(*) FROM \"Spr_PrivateProc\""));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);
  // the IDs are numbered by the database
  EXPECT_GT(idOf(QStringLiteral("Болнични")), idOf(QStringLiteral("Отпуски по отдели")));
}

// Runs each test once per driver in the list; the driver's name reaches the fixture through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Drivers, PrivateProcSettings, HARVANE_HOST_DRIVERS);

} // namespace PrivateProcSettingsTest
