#include "QorDialogs.h"

#include "DriftImageU.h"
#include "GlobalUFiles.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "QStringPrint.h"
#include "QorWindowFit.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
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

// Files the user saves land where the user looks: every save dialog starts in
// the export folder, a bare name goes there, and a print to a file proposes a
// file there (named after the document) instead of the home folder.
class SaveWhereTheUserLooks : public OwnedDialogs {
protected:
  void SetUp() override
  {
    folder = QDir(TestSupport::newTempFolder(QStringLiteral("exports"))).absolutePath();
    SetExportFolder(folder);
  }
  void TearDown() override
  {
    SetExportFolder(QString());
    OwnedDialogs::TearDown();
  }
  QString folder;
};

TEST_F(SaveWhereTheUserLooks, APathWithoutItsFolderGoesIntoTheExportFolder)
{
  const struct {
    QString name;
    QString path;
  } cases[] = {
      {QString(), folder},
      {QStringLiteral("Untitled"), folder + QStringLiteral("/Untitled")},
      {QStringLiteral("справка.txt"), folder + QStringLiteral("/справка.txt")},
      {QStringLiteral("sub/a.txt"), folder + QStringLiteral("/sub/a.txt")},
      {QStringLiteral("/data/kept.txt"), QStringLiteral("/data/kept.txt")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SaveDialogPath(c.name), c.path) << c.name.toStdString();
}

TEST_F(SaveWhereTheUserLooks, SaveDialogsStartInTheExportFolder)
{
  TQorSaveDialog save;
  TQorSavePictureDialog picture;
  for (QFileDialog* dialog : {static_cast<QFileDialog*>(&save), static_cast<QFileDialog*>(&picture)}) {
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog->directory().absolutePath(), folder) << dialog->metaObject()->className();
  }
}

// The filters the file dialogs offer, read without showing them: in
// Bulgarian, as the program's other save dialogs word them.
struct DialogFilterCase {
  const char* name;
  std::function<QStringList()> filters;
  QStringList expected;
};

void PrintTo(const DialogFilterCase& c, std::ostream* out) { *out << c.name; }

class FileDialogFilters : public OwnedDialogs, public ::testing::WithParamInterface<DialogFilterCase> {};

TEST_P(FileDialogFilters, AreInBulgarian)
{
  EXPECT_EQ(GetParam().filters(), GetParam().expected);
}

const QStringList kPictureFilters{QStringLiteral("Всички картинки (*.png *.jpg *.jpeg *.bmp *.gif *.ico *.svg)"),
                                  QStringLiteral("Всички (*.*)")};

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FileDialogFilters,
    ::testing::Values(DialogFilterCase{"OpenPicture", [] { return TQorOpenPictureDialog().nameFilters(); },
                                       kPictureFilters},
                      DialogFilterCase{"SavePicture", [] { return TQorSavePictureDialog().nameFilters(); },
                                       kPictureFilters},
                      // The picture pane's save dialog: its filter index 2 is the JPEG entry, 4 the BMP one.
                      DialogFilterCase{"PicturePaneSave", [] { return TDriftImage::SavePictureFilters(); },
                                       {QStringLiteral("Всички (*.jpg *.bmp)"), QStringLiteral("JPEG картинка (*.jpg)"),
                                        QStringLiteral("Всички файлове (*)"), QStringLiteral("BMP картинка (*.bmp)")}}),
    [](const ::testing::TestParamInfo<DialogFilterCase>& info) { return std::string(info.param.name); });

TEST_F(SaveWhereTheUserLooks, PrintToAFileProposesTheExportFolder)
{
  const struct {
    QString docName;
    QString outputFile; // the printer's own
    QString proposed;
  } cases[] = {
      {QString(), QString(), folder + QStringLiteral("/print.pdf")},
      {QStringLiteral("Справка.txt"), QString(), folder + QStringLiteral("/Справка.pdf")},
      {QStringLiteral("Писмо"), QString(), folder + QStringLiteral("/Писмо.pdf")},
      {QStringLiteral("Писмо"), QStringLiteral("/data/own.pdf"), QStringLiteral("/data/own.pdf")},
  };
  for (const auto& c : cases) {
    QPrinter printer;
    printer.setDocName(c.docName);
    if (!c.outputFile.isEmpty())
      printer.setOutputFileName(c.outputFile);
    TQorPrintDialog dialog(&printer);
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text(), c.proposed) << c.docName.toStdString();
  }
}

namespace QorDialogsTest {

QPushButton* pushButton(QDialog& dialog, QBoxLayout* row, const char* name)
{
  auto* b = new QPushButton(QString::fromLatin1(name), &dialog);
  b->setObjectName(QString::fromLatin1(name));
  row->addWidget(b);
  return b;
}

// The dialog's accepting buttons accept and its others only count their
// clicks: Enter must reach the one or nothing.
QDialogButtonBox* okCancelBox(QDialog& dialog, QBoxLayout* row)
{
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
  box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
  QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  row->addWidget(box);
  return box;
}

} // namespace QorDialogsTest

// Enter in an edit presses the accept button or nothing, and Enter on a
// push button tabbed to presses that button (the side command, "Отказ", the
// accept button itself); the first push button in the focus chain is a side
// command in every case, which Enter in the edit pressed before.
TEST(DialogEnter, PressesTheAcceptButtonOrNothing)
{
  using namespace QorDialogsTest;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const struct {
    const char* what;
    std::function<void(QDialog&, QBoxLayout*)> build;
    QString accept;
  } cases[] = {
      {"a named accept button after a side button",
       [](QDialog& d, QBoxLayout* row) {
         pushButton(d, row, "side");
         QPushButton* ok = pushButton(d, row, "ok");
         QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
         SetDialogAcceptButton(ok);
       },
       QStringLiteral("ok")},
      {"a default the dialog's code chose",
       [](QDialog& d, QBoxLayout* row) {
         pushButton(d, row, "side");
         pushButton(d, row, "ok")->setDefault(true);
       },
       QStringLiteral("ok")},
      {"a button box after a side button",
       [](QDialog& d, QBoxLayout* row) {
         pushButton(d, row, "side");
         okCancelBox(d, row);
       },
       QStringLiteral("ok")},
      {"a yes button of a button box",
       [](QDialog& d, QBoxLayout* row) {
         pushButton(d, row, "side");
         auto* box = new QDialogButtonBox(&d);
         box->addButton(QStringLiteral("Не"), QDialogButtonBox::NoRole)->setObjectName(QStringLiteral("no"));
         box->addButton(QStringLiteral("Да"), QDialogButtonBox::YesRole)->setObjectName(QStringLiteral("yes"));
         row->addWidget(box);
       },
       QStringLiteral("yes")},
      {"a tool button named the accept button",
       [](QDialog& d, QBoxLayout* row) {
         pushButton(d, row, "side");
         auto* ok = new QToolButton(&d);
         ok->setObjectName(QStringLiteral("ok"));
         row->addWidget(ok);
         QObject::connect(ok, &QToolButton::clicked, &d, &QDialog::accept);
         SetDialogAcceptButton(ok);
       },
       QStringLiteral("ok")},
      {"side buttons only",
       [](QDialog& d, QBoxLayout* row) {
         pushButton(d, row, "side");
         pushButton(d, row, "other");
       },
       QString()},
      {"a window whose Enter belongs to its grids",
       [](QDialog& d, QBoxLayout* row) {
         pushButton(d, row, "side");
         okCancelBox(d, row);
         ButtonsTakeNoEnter(&d);
       },
       QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("edit"));
    layout->addWidget(edit);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    c.build(dialog, row);
    ModalDriver::expectEnterRule(dialog, c.accept, {edit});
    // A push button the dialog adds while it is open takes Enter only while
    // it has the focus, too.
    dialog.show();
    pushButton(dialog, row, "late")->show();
    ModalDriver::expectEnterRule(dialog, c.accept, {edit});
  }
}

// A message box keeps the default its maker chose, none included: Enter in
// a box of Yes and No whose default is not among them answers nothing.
TEST(DialogEnter, AMessageBoxWithoutADefaultAnswersNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  std::unique_ptr<QMessageBox> box(
      CreateMessageDialogQor(QStringLiteral("Въпрос"), mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, 0, mbCancel));
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  QTest::keyClick(box.get(), Qt::Key_Return);
  EXPECT_EQ(box->clickedButton(), nullptr);
}

// Enter in a message box presses the default its maker chose, whatever the
// button's role, and nothing when the maker chose none of its buttons.
TEST(DialogEnter, AMessageBoxPressesTheDefaultItsMakerChose)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const TMsgDlgButtons abortRetryIgnore = TMsgDlgButtons(mbAbort) | mbRetry | mbIgnore;
  const struct {
    TMsgDlgButtons buttons;
    TMsgDlgBtn chosen;
    const char* pressed; // nullptr: none
  } cases[] = {
      {abortRetryIgnore, mbAbort, "Abort"},
      {abortRetryIgnore, mbRetry, "Retry"},
      {abortRetryIgnore, mbIgnore, "Ignore"},
      {abortRetryIgnore, mbCancel, nullptr},
      {TMsgDlgButtons(mbAbort) | mbIgnore, DefaultButtonFor(TMsgDlgButtons(mbAbort) | mbIgnore), nullptr},
      {TMsgDlgButtons(mbRetry) | mbIgnore | mbCancel, mbCancel, "Cancel"},
      {TMsgDlgButtons(mbOK) | mbCancel, mbCancel, "Cancel"},
      {TMsgDlgButtons(mbOK) | mbCancel, mbOK, "OK"},
      {TMsgDlgButtons(mbYes) | mbNo | mbCancel, mbNo, "No"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.buttons) << " " << int(c.chosen));
    std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(QStringLiteral("Въпрос"), mtConfirmation, c.buttons, 0, c.chosen));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QTest::keyClick(box.get(), Qt::Key_Return);
    const QAbstractButton* clicked = box->clickedButton();
    EXPECT_EQ(clicked ? clicked->objectName().toStdString() : std::string("none"),
              std::string(c.pressed ? c.pressed : "none"));
  }
}

// A message box's answer is the button the user tabbed to and pressed Enter
// on, whatever the default its maker chose: every button of every set of
// buttons a box has, each with every default.
TEST(DialogEnter, AMessageBoxAnswersTheButtonEnterIsPressedOn)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const TMsgDlgButtons sets[] = {
      TMsgDlgButtons(mbYes) | mbNo,
      TMsgDlgButtons(mbYes) | mbNo | mbCancel,
      TMsgDlgButtons(mbOK) | mbCancel,
      TMsgDlgButtons(mbAbort) | mbRetry | mbIgnore,
      TMsgDlgButtons(mbYes) | mbYesToAll | mbNo | mbNoToAll | mbCancel,
  };
  const TMsgDlgBtn each[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbYesToAll, mbNoToAll};
  for (const TMsgDlgButtons buttons : sets) {
    for (const TMsgDlgBtn chosen : each) {
      if (!buttons.testFlag(chosen))
        continue;
      std::unique_ptr<QMessageBox> probe(CreateMessageDialogQor(QStringLiteral("Въпрос"), mtConfirmation, buttons, 0, chosen));
      for (QAbstractButton* target : probe->buttons()) {
        const QString name = target->objectName();
        SCOPED_TRACE(testing::Message() << int(buttons) << " default " << int(chosen) << " on " << name.toStdString());
        std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(QStringLiteral("Въпрос"), mtConfirmation, buttons, 0, chosen));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QApplication::setActiveWindow(box.get());
        auto* button = box->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        const QAbstractButton* clicked = box->clickedButton();
        EXPECT_EQ(clicked ? clicked->objectName().toStdString() : std::string("none"), name.toStdString());
      }
    }
  }
}
