// Where the form-state store writes, and splitter panes that were hidden
// when their window closed.
#include "LegacyStoreForm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSplitter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Legacy;

namespace {

// A window with a vertical splitter: a list above, an error panel below.
class PanesForm : public QWidget {
public:
  PanesForm()
  {
    setObjectName(QStringLiteral("PanesForm"));
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    list = new QWidget;
    list->setObjectName(QStringLiteral("List1"));
    errors = new QWidget;
    errors->setObjectName(QStringLiteral("GroupBox1"));
    splitter->addWidget(list);
    splitter->addWidget(errors);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    store = new TStoreForm(this);
    resize(400, 400);
  }
  QSplitter* splitter;
  QWidget* list;
  QWidget* errors;
  TStoreForm* store;
};

} // namespace

TEST(StoreFormPlace, WithoutAProgramFolderNothingIsWrittenBesideTheExecutable)
{
  TStoreForm::SetProgramFolder(QString());
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data.sqlite"));
  QFile::remove(beside);
  PanesForm form;
  EXPECT_FALSE(form.store->SaveByName(1, QStringLiteral("Dravo_SF")));
  EXPECT_FALSE(form.store->LoadByName(1, QStringLiteral("Dravo_SF")));
  form.store->ClearStore();
  EXPECT_FALSE(QFileInfo::exists(beside));
  EXPECT_TRUE(TStoreForm::ProgramFolder().isEmpty());
}

TEST(StoreFormPlace, WithoutAProgramFolderTheWindowsPlaceStillGoesToTheIni)
{
  // A library loaded by name has no tables of its own: the window's size
  // and place are kept in the ini, per operator, both ways.
  TStoreForm::SetProgramFolder(QString());
  const QString names = QStringLiteral("PlaceOnly_") + QString::number(QCoreApplication::applicationPid());
  {
    PanesForm form;
    form.resize(517, 333);
    form.store->SaveByName(3, names);
  }
  PanesForm again;
  again.store->LoadByName(3, names);
  EXPECT_EQ(again.size(), QSize(517, 333));
  PanesForm other;
  other.store->LoadByName(4, names);
  EXPECT_EQ(other.size(), QSize(400, 400)) << "another operator's window keeps its own size";
  QFile::remove(again.store->IniPath());
}

TEST(StoreFormPlace, APaneHiddenWhenTheWindowClosedComesBackWithItsSize)
{
  TestSupport::QtWarningsAllowed offscreen;
  TStoreForm::SetProgramFolder(TestSupport::newTempFolder(QStringLiteral("prog")));
  int shownHeight = 0;
  {
    PanesForm form;
    form.show();
    form.splitter->setSizes({250, 150});
    QApplication::processEvents();
    shownHeight = form.errors->height();
    ASSERT_GT(shownHeight, 50);
    form.errors->hide(); // the user hides the error list
    QApplication::processEvents();
    ASSERT_TRUE(form.store->SaveByName(4, QStringLiteral("Dravo_SF")));
  }
  {
    // Opened again, the list starts hidden (as the window makes it) and is shown later.
    PanesForm form;
    form.errors->hide();
    ASSERT_TRUE(form.store->LoadByName(4, QStringLiteral("Dravo_SF")));
    form.show();
    QApplication::processEvents();
    form.errors->show();
    QApplication::processEvents();
    // The list beside it filled the window while the pane was hidden, so the
    // two share the room in proportion: the pane comes back clearly visible.
    EXPECT_GE(form.errors->height(), shownHeight / 2) << "the pane is visible again";
  }
  {
    // A store written with a zero height for a hidden pane does not hide it for good.
    PanesForm form;
    form.errors->hide();
    ASSERT_TRUE(form.store->ApplyInfo(soSplitters, QStringLiteral("List1:400:400;GroupBox1:400:0;")));
    form.show();
    QApplication::processEvents();
    form.errors->show();
    QApplication::processEvents();
    EXPECT_GT(form.errors->height(), 0);
  }
  TStoreForm::SetProgramFolder(QString());
}
