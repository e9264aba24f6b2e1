// A user table's "Описание" opens the dataset report editor of the built
// report library (bound by name as the program does) and keeps what it saves.
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "PrintValues.h"
#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace UserTableReportTest {

TEST(UserTableReport, TheReportEditorOpensOverTheModelAndItsSaveIsKept)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("libs"));
  // The temporary folder holds only a link to the built library, so the lookup by name is tied to
  // this one file.
  ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/libWenlo.so"),
                          folder + QStringLiteral("/libWenlo.so")));
  SetLibraryFolder(folder);
  ScriptedAnswers::clear();
  ModalDriver::PlatformLimitWarningsAllowed platform;

  MemDataSet master, model, params;
  for (MemDataSet* d : {&master, &model}) {
    d->addField(QStringLiteral("Town"), FieldType::WideString, 20);
    d->open();
  }
  params.addField(QStringLiteral("Year"), FieldType::Integer);
  params.open();
  TUserTable table;
  table.report = QStringLiteral("<Spravka Name=\"Сбор\"/>");
  QString title;
  // Registered before DescribeReport, which blocks while its window is open; the title is copied
  // out because the window is not available afterwards.
  ModalDriver::onNextModal([&](QWidget* w) {
    title = w->windowTitle();
    // The answer is queued before the action is triggered, because the action asks for the text
    // while it runs. It comes back as DisplayName in the saved report.
    ScriptedAnswers::pushText(QStringLiteral("Тук"));
    w->findChild<QAction*>(QStringLiteral("NSaveBM"))->trigger();
    w->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    w->findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click();
  });
  table.DescribeReport(&master, &model, &params);
  EXPECT_EQ(title, QStringLiteral("Описание на справка - Сбор"));
  // The saved report keeps its Name and gains a SaveBM element, so the empty Spravka tag now has a
  // child.
  EXPECT_EQ(table.report,
            QStringLiteral("<Spravka Name=\"Сбор\"><SaveBM OperationIdx=\"11\" DisplayName=\"Тук\"/></Spravka>"));
  SetLibraryFolder(QString());
}

} // namespace UserTableReportTest
