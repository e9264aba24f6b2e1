#include "QorDialogs.h"

#include "GlobalUInterface.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

class OwnedDialogs : public ::testing::Test {
protected:
  void TearDown() override
  {
    SetApplicationMainForm(nullptr);
    ResetSessionVariables();
  }
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_F(OwnedDialogs, FileDialogIsOwnedByTheActiveModuleWindowAndFocusReturns)
{
  QMainWindow mainForm;
  mainForm.setWindowTitle(QStringLiteral("Главен"));
  mainForm.show();
  QDialog module;
  module.setWindowTitle(QStringLiteral("Модул"));
  auto* layout = new QVBoxLayout(&module);
  auto* first = new QLineEdit(&module);
  auto* edit = new QLineEdit(&module);
  layout->addWidget(first);
  layout->addWidget(edit);
  module.show();
  QApplication::setActiveWindow(&module);
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 2000));

  TQorOpenDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(GlobalDialogHandle, nullptr);
  QWidget* handleWhileOpen = nullptr;
  QWidget* parentWhileOpen = nullptr;
  ModalDriver::onNextModal([&](QWidget* w) {
    handleWhileOpen = GlobalDialogHandle;
    parentWhileOpen = w->parentWidget();
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(handleWhileOpen, &module);
  EXPECT_EQ(parentWhileOpen, &module);
  EXPECT_EQ(GlobalDialogHandle, nullptr);
  EXPECT_EQ(dialog.parentWidget(), nullptr);
  EXPECT_EQ(module.focusWidget(), edit);
}

TEST_F(OwnedDialogs, WithoutActiveWindowTheMainFormOwns)
{
  QWidget host;
  SetApplicationMainForm(&host);
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(THackCommonDialog::ownerWindow(), &host);
  TQorColorDialog dialog;
  QWidget* handleWhileOpen = nullptr;
  THackCommonDialog::InheritedTaskModalDialog(&dialog, [&] {
    handleWhileOpen = GlobalDialogHandle;
    return 0;
  });
  EXPECT_EQ(handleWhileOpen, &host);
  EXPECT_EQ(GlobalDialogHandle, nullptr);
}

TEST_F(OwnedDialogs, HandleIsClearedWhenTheDialogFails)
{
  TQorFontDialog dialog;
  EXPECT_THROW(THackCommonDialog::InheritedTaskModalDialog(&dialog, []() -> int { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(GlobalDialogHandle, nullptr);
}

TEST_F(OwnedDialogs, AWindowTheDialogOwnsIsNeverMadeItsOwner)
{
  // A colour dialog inside a font dialog that was the active window last:
  // the font dialog must not become the child of its own child.
  TQorFontDialog fonts;
  auto* colours = new TQorColorDialog(&fonts);
  colours->show();
  QApplication::setActiveWindow(colours);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == colours; }, 2000));
  QWidget* parentWhileOpen = &fonts;
  THackCommonDialog::InheritedTaskModalDialog(&fonts, [&] {
    parentWhileOpen = fonts.parentWidget();
    return 0;
  });
  EXPECT_EQ(parentWhileOpen, nullptr);
  EXPECT_EQ(colours->parentWidget(), &fonts);
  colours->hide();
}
