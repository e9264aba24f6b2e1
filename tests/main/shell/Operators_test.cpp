/*
 * Drives the Topers window through clicks, focus moves and its own dataset, on a database that the
 * fixture fills with two operators and one "par" row. Every test starts with operator 1 logged in
 * and the window shown. Results are checked in three places: the widgets, the "dosts" table read
 * by direct SQL, and globals such as LoggedOperator, LoggedOperatorAccess and OrganisationName.
 * Access flags are stored when the focus leaves the panel, so a test that edits boxes has to call
 * leavePanel() before it looks at the stored value.
 */
#include "ShellFixture.h"

#include "DataSet.h"
#include "FlatBtn.h"
#include "FormGrid.h"
#include "Operators.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

namespace {

using ShellFixture::answerPasswordDialogs;

class Operators : public ShellFixture::Shell {
protected:
  void SetUp() override
  {
    // The order matters: the base fixture first, then the operators, then the login that needs
    // them, and the window last, so that it opens on complete data.
    Shell::SetUp();
    // One bit per access box: (1 << 30) - 1 sets bits 0 to 29, so all 30 boxes are on. The 0b101
    // of operator 2 sets only boxes 0 and 2.
    addOperator(1, QStringLiteral("Админ"), QStringLiteral("adm"), (1 << 30) - 1);
    addOperator(2, QStringLiteral("Мария"), QStringLiteral("maria"), 0b101);
    ExecSql(exe(), QStringLiteral("insert into \"par\" (\"Firma\", \"Drugi\") values ('Стара', '')"));
    LoginWithPassword(QStringLiteral("adm"));
    form = std::make_unique<Topers>();
    form->show();
  }
  void TearDown() override
  {
    // Reverse order of SetUp: the window goes before the base fixture it was opened on.
    form.reset();
    Shell::TearDown();
  }
  DataSet& ds() { return *form->dosts1(); }
  // Reads the table and not the window's dataset, so an edit that has not been posted does not
  // count as stored.
  int dostOf(int op) { return value(QStringLiteral("select \"Dost\" from \"dosts\" where \"Op\" = ?"), {op}).toInt(); }
  // Leaves the access panel: the focus goes to the grid.
  void leavePanel()
  {
    // A widget reports hasFocus() only in the active window, so the window is activated first.
    QApplication::setActiveWindow(form.get());
    // The focus must really be inside the panel, or moving it to the grid would not count as
    // leaving. A failed assertion here ends only this helper, not the calling test.
    form->Boxes[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(form->Boxes[0]->hasFocus());
    form->Grid->setFocus(Qt::TabFocusReason);
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  std::unique_ptr<Topers> form;
};

TEST_F(Operators, LayoutOfTheAccessBoxes)
{
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Достъпи"));
  EXPECT_EQ(form->Boxes[0]->text(), QStringLiteral("Информация"));
  EXPECT_EQ(form->Boxes[26]->text(), QStringLiteral("Външни команди"));
  EXPECT_EQ(form->Boxes[3]->text(), QString());
  // The boxes run row by row in three columns, 195 pixels apart across and 18 down. Box 4 is row
  // 1, column 1 (4 = 1 * 3 + 1) and box 29 is row 9, column 2 (29 = 9 * 3 + 2).
  EXPECT_EQ(form->Boxes[4]->geometry(), QRect(2 + 195, 2 + 18, 200, 17));
  EXPECT_EQ(form->Boxes[29]->geometry().topLeft(), QPoint(2 + 390, 2 + 18 * 9));
  EXPECT_EQ(form->AccessPanel->toolTip(), QStringLiteral("Достъпи на текущия оператор"));
}

TEST_F(Operators, TheBoxesFollowTheCurrentOperator)
{
  ASSERT_TRUE(ds().locate(QStringLiteral("Op"), 2));
  EXPECT_TRUE(form->Boxes[0]->isChecked());
  EXPECT_FALSE(form->Boxes[1]->isChecked());
  EXPECT_TRUE(form->Boxes[2]->isChecked());
  ds().first();
  for (QCheckBox* b : form->Boxes) {
    EXPECT_TRUE(b->isChecked());
  }
}

TEST_F(Operators, LeavingThePanelStoresTheFlags)
{
  ASSERT_TRUE(ds().locate(QStringLiteral("Op"), 2));
  form->Boxes[0]->setChecked(false);
  leavePanel();
  // Clearing bit 0 of 0b101 leaves 0b100.
  EXPECT_EQ(dostOf(2), 0b100);
  // Sets every box explicitly, so the second store does not depend on the first: bits 0 and 2 give
  // 1 + 4 = 5.
  for (int i = 0; i < 30; ++i) {
    form->Boxes[i]->setChecked(i == 0 || i == 2);
  }
  leavePanel();
  EXPECT_EQ(dostOf(2), 5);
  // Only the current operator's row is written; operator 1 keeps all 30 bits.
  EXPECT_EQ(dostOf(1), (1 << 30) - 1);
}

TEST_F(Operators, ANewOperatorIsStoredOnlyWithAPassword)
{
  ds().append();
  ds().fieldByName(QStringLiteral("Opname"))->setAsString(QStringLiteral("Нов"));
  // The refused post may throw EAbortQor, which is accepted here. Any other exception gets past
  // the inner catch and fails the test.
  EXPECT_NO_THROW({
    try {
      ds().post();
    } catch (const EAbortQor&) {
    }
  });
  EXPECT_EQ(messages(), QStringLiteral("Нужна е парола!"));
  EXPECT_EQ(value(QStringLiteral("select count(*) from \"dosts\"")).toInt(), 2);
  clearMessages();
  // The appended record is still pending after the refusal, so setting a password now completes
  // it. The two answers are the password and its repetition.
  answerPasswordDialogs({QStringLiteral("novi"), QStringLiteral("novi")});
  QTest::mouseClick(form->PasswordButton->innerButton(), Qt::LeftButton);
  EXPECT_EQ(messages(), QString());
  EXPECT_EQ(value(QStringLiteral("select \"Opname\" from \"dosts\" where \"Op\" = 3")).toString(), QStringLiteral("Нов"));
  // Logged out first, so the 3 below can only come from this login. The password was entered as
  // "novi", which shows that case does not matter.
  LoggedOperator = 0;
  EXPECT_TRUE(LoginWithPassword(QStringLiteral("NOVI")));
  EXPECT_EQ(LoggedOperator, 3);
}

TEST_F(Operators, APasswordOfAnotherOperatorIsRefused)
{
  ASSERT_TRUE(ds().locate(QStringLiteral("Op"), 2));
  const QString before = value(QStringLiteral("select \"Cod\" from \"dosts\" where \"Op\" = 2")).toString();
  // "ADM" is operator 1's password in another case, and it still counts as taken.
  answerPasswordDialogs({QStringLiteral("ADM"), QStringLiteral("ADM")});
  QTest::mouseClick(form->PasswordButton->innerButton(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringLiteral("Некоректна парола!"));
  EXPECT_EQ(value(QStringLiteral("select \"Cod\" from \"dosts\" where \"Op\" = 2")).toString(), before);
  EXPECT_EQ(ds().state(), DataSetState::Browse);
}

TEST_F(Operators, AnEmptyPasswordIsRefused)
{
  ASSERT_TRUE(ds().locate(QStringLiteral("Op"), 2));
  // The two entries agree, so the refusal is about the empty password and not about a mismatch.
  answerPasswordDialogs({QString(), QString()});
  QTest::mouseClick(form->PasswordButton->innerButton(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringLiteral("Нужна е парола!"));
  // Drops whatever edit the refusal left pending, then the login shows that the old password still
  // works.
  ds().cancel();
  LoggedOperator = 0;
  EXPECT_TRUE(LoginWithPassword(QStringLiteral("maria")));
}

TEST_F(Operators, OperatorsAreNeverDeleted)
{
  ASSERT_TRUE(ds().locate(QStringLiteral("Op"), 2));
  form->Grid->setFocus();
  QTest::keyClick(form->Grid, Qt::Key_F6);
  EXPECT_EQ(messages(), QStringLiteral("Не можете да изтривате оператор!"));
  EXPECT_EQ(value(QStringLiteral("select count(*) from \"dosts\"")).toInt(), 2);
  EXPECT_EQ(ds().recordCount(), 2);
}

TEST_F(Operators, ClosingTakesOverTheOrganisationAndTheOwnAccess)
{
  // The first record is operator 1, the one logged in. Without bit 0 its value is (1 << 30) - 2,
  // which closing must copy into LoggedOperatorAccess.
  ds().first();
  form->Boxes[0]->setChecked(false);
  leavePanel();
  form->FirmaEdit->clear();
  ShellFixture::typeText(form->FirmaEdit, QStringLiteral("Нова организация"));
  QTest::mouseClick(form->ExitButton->innerButton(), Qt::LeftButton);
  EXPECT_EQ(OrganisationName, QStringLiteral("Нова организация"));
  EXPECT_EQ(LoggedOperatorAccess, (1 << 30) - 2);
}

TEST_F(Operators, TheServiceOperatorKeepsItsAccessValue)
{
  // Replaces the login made in SetUp. Closing the window must not overwrite the service value with
  // flags from an operator's row.
  LoginWithPassword(ShellFixture::kServicePassword);
  form->done(QDialog::Rejected);
  EXPECT_EQ(LoggedOperatorAccess, kServiceOperator);
}

TEST_F(Operators, TheAdministratorChangesTheServicePassword)
{
  // Set before a new window is built, because the one from SetUp was created without this step.
  IsAdministrator = true;
  Topers admin;
  admin.show();
  EXPECT_TRUE(admin.ServicePasswordButton->isVisible());
  answerPasswordDialogs({QStringLiteral("Nov7Srv"), QStringLiteral("Nov7Srv")});
  QTest::mouseClick(admin.ServicePasswordButton->innerButton(), Qt::LeftButton);
  EXPECT_TRUE(IsServicePassword(exe(), QStringLiteral("Nov7Srv")));
  EXPECT_FALSE(IsServicePassword(exe(), ShellFixture::kServicePassword)) << "the former one no longer";
  // The setting must not hold the password in readable form.
  EXPECT_FALSE(InstallationSetting(exe(), QStringLiteral("ServicePass")).contains(QStringLiteral("Nov7Srv")));
  // Two differing entries change nothing.
  answerPasswordDialogs({QStringLiteral("aaa"), QStringLiteral("bbb")});
  QTest::mouseClick(admin.ServicePasswordButton->innerButton(), Qt::LeftButton);
  EXPECT_TRUE(IsServicePassword(exe(), QStringLiteral("Nov7Srv")));
  admin.reject();
  IsAdministrator = false;
  Topers other;
  other.show();
  EXPECT_FALSE(other.ServicePasswordButton->isVisible());
  other.reject();
}

TEST_F(Operators, TheWindowKeepsItsLayout)
{
  form->resize(700, 560);
  form->reject();
  // The first window is closed and destroyed before the second opens, so the size can only come
  // from what was stored.
  form.reset();
  Topers again;
  again.show();
  EXPECT_EQ(again.size(), QSize(700, 560));
  again.reject();
}

} // namespace
