/*
 * Drives the modal data set viewer and checks what it shows and what it leaves behind in the
 * caller's data set. The show calls block until the window closes, so a test that expects a window
 * first registers a handler through inspectAndClose. That handler runs inside the blocking call,
 * copies the state of the window into a Seen and clicks the close button. The expectations then
 * run on the copy, after the window is gone.
 */
#include "DataSource.h"
#include "HostDbFixture.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QorException.h"
#include "TestU.h"
#include "UStatusBarSec.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
  QString title;
  bool modal = false;
  // Starts at a value no real count can have, as navigator starts at true, so the row and
  // navigator checks fail if the handler never ran.
  int rows = -1;
  QStringList titles;
  QString count;
  QString current;
  QString button;
  bool navigator = true;
  QSize client;
  // Turns null when the widget is destroyed, so a test can tell a freed window from one merely
  // hidden.
  QPointer<QWidget> window;
};

// Looks at the viewer once it is up and closes it with "Изход".
void inspectAndClose(Seen& seen)
{
  ModalDriver::onNextModal([&seen](QWidget* w) {
    auto* form = qobject_cast<TTest*>(w);
    ASSERT_NE(form, nullptr);
    seen.window = w;
    seen.title = w->windowTitle();
    seen.modal = w->isModal();
    seen.client = w->size();
    seen.rows = form->QorDBGrid1->model()->rowCount();
    // Hidden columns are skipped, so titles records both which fields are visible and what their
    // labels are.
    for (int c = 0; c < form->QorDBGrid1->model()->columnCount(); ++c) {
      if (!form->QorDBGrid1->isColumnHidden(c)) {
        seen.titles << form->QorDBGrid1->model()->headerData(c, Qt::Horizontal).toString();
      }
    }
    seen.count = form->UStatusBarSec1->PanelText(0);
    seen.current = form->UStatusBarSec1->PanelText(1);
    seen.navigator = form->UStatusBarSec1->ShowDBNavigator();
    seen.button = form->btnClose->text();
    QTest::mouseClick(form->btnClose, Qt::LeftButton);
  });
}

std::unique_ptr<MemDataSet> people()
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 20)->setDisplayLabel(QStringLiteral("Име"));
  ds->addField(QStringLiteral("EGN"), FieldType::WideString, 10)->setDisplayLabel(QStringLiteral("ЕГН"));
  ds->open();
  for (int i = 1; i <= 3; ++i) {
    ds->append();
    ds->field(0)->setAsInteger(i);
    ds->field(1)->setAsString(QStringLiteral("Лице %1").arg(i));
    ds->post();
  }
  // The loop leaves the cursor on record 3. Record 2 is neither the first nor the last, so the
  // later check shows that the viewer keeps the position.
  ds->setRecNo(2);
  return ds;
}

TEST(DataSetViewer, ShowTestAllShowsEveryFieldByNameAndLeavesTheDataSetOpen)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  auto ds = people();
  Seen seen;
  inspectAndClose(seen);
  ShowTestAll(ds.get());
  EXPECT_EQ(seen.title, QStringLiteral("Test"));
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.rows, 3);
  EXPECT_EQ(seen.titles, (QStringList{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("EGN")}));
  EXPECT_EQ(seen.count, QStringLiteral("Брой записи: 3"));
  EXPECT_EQ(seen.current, QStringLiteral("Текущ запис: 2"));
  EXPECT_FALSE(seen.navigator);
  EXPECT_EQ(seen.button, QStringLiteral("Изход"));
  EXPECT_EQ(seen.client, QSize(775, 512));
  // Freed on closing; the caller's data set stays open with its fields changed.
  EXPECT_TRUE(seen.window.isNull());
  EXPECT_TRUE(ds->active());
  for (int i = 0; i < ds->fieldCount(); ++i) {
    EXPECT_TRUE(ds->field(i)->visible);
    EXPECT_EQ(ds->field(i)->displayLabel(), ds->field(i)->fieldName());
  }
  EXPECT_EQ(ds->recNo(), 2);
}

TEST(DataSetViewer, ShowTestKeepsTheCallersFieldsAndNoLabelsClearsThem)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  auto ds = people();
  Seen seen;
  inspectAndClose(seen);
  ShowTest(ds.get());
  EXPECT_EQ(seen.titles, (QStringList{QStringLiteral("Име"), QStringLiteral("ЕГН")}));
  EXPECT_FALSE(ds->field(0)->visible);

  Seen second;
  inspectAndClose(second);
  // The fields still carry the labels from people() and ID is still hidden, so this call has to
  // change both: the label of field 1 becomes Name and ID becomes visible.
  ShowTestAllNoLabels(ds.get());
  EXPECT_EQ(second.titles, (QStringList{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("EGN")}));
  EXPECT_TRUE(ds->field(0)->visible);
  EXPECT_EQ(ds->field(1)->displayLabel(), QStringLiteral("Name"));
  EXPECT_TRUE(ds->active());
}

class DataSetViewerQuery : public HostDb {};

TEST_F(DataSetViewerQuery, QueryResultIsShownAndAnOpenErrorReachesTheCaller)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  RunSql(pack(), QStringLiteral("INSERT INTO Packets (ID, Name) VALUES (1, 'Първи'), (2, 'Втори')"));
  Seen seen;
  inspectAndClose(seen);
  ShowTestPackQuery(QStringLiteral("SELECT ID, Name FROM Packets ORDER BY ID"));
  EXPECT_EQ(seen.rows, 2);
  EXPECT_EQ(seen.titles, (QStringList{QStringLiteral("ID"), QStringLiteral("Name")}));
  EXPECT_TRUE(seen.window.isNull());

  // No handler is registered here because the error is expected before a window appears; the next
  // check confirms that no modal window is left behind.
  EXPECT_THROW(ShowTestQuery(mainDb(), QStringLiteral("SELECT * FROM NoSuchTable")), EQorDatabaseError);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
