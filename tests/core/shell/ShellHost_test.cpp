/*
 * Checks four pieces of the application shell: the task bar's buttons, the table of module
 * versions, the labels of the title window and the operator header. The header tests run against a
 * host database once per driver and rely on session globals, which must be set before
 * InitializeHeadInfo reads them. A simulated operator is held in OperatorIDForVisualSettings,
 * where 0 means none; the header's label and its menu follow that state.
 */
#include "HeadInfoU.h"
#include "QorTaskBarU.h"
#include "SplashScreenU.h"

#include "ExportFuncU.h"
#include "ExportFuncWrappers.h"
#include "GlobalUMessages.h"
#include "HostDbFixture.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace ShellHostTest {

// An index stays with its form, while the number in a caption is the count of buttons when the
// form was added. P and Q become "P1" and "Q2". Once P is gone, index 0 gives null and Q keeps
// index 1; R then gets index 2 but the caption "R2", being the second button on the bar.
TEST(TaskBar, ButtonsCountAndKeepTheirFormsIndexes)
{
  TQorTaskBar bar;
  auto p = std::make_unique<QWidget>();
  p->setWindowTitle(QStringLiteral("P"));
  QWidget q;
  q.setWindowTitle(QStringLiteral("Q"));
  bar.AddButton(p.get());
  bar.AddButton(&q);
  ASSERT_NE(bar.buttonOf(0), nullptr);
  EXPECT_EQ(bar.buttonOf(0)->text(), QStringLiteral("P1"));
  EXPECT_EQ(bar.buttonOf(1)->text(), QStringLiteral("Q2"));
  // Destroying the form is enough to take its button off the bar; there is no separate call to
  // remove it.
  p.reset();
  EXPECT_EQ(bar.buttonOf(0), nullptr);
  EXPECT_EQ(bar.bar()->actions().size(), 1);
  QWidget r;
  r.setWindowTitle(QStringLiteral("R"));
  bar.AddButton(&r);
  ASSERT_NE(bar.buttonOf(2), nullptr);
  EXPECT_EQ(bar.buttonOf(2)->text(), QStringLiteral("R2"));
  // Activating a form pushes its button.
  QEvent activate(QEvent::WindowActivate);
  // sendEvent delivers the event before it returns, so the checked state can be read without
  // running an event loop.
  QCoreApplication::sendEvent(&q, &activate);
  EXPECT_TRUE(bar.buttonOf(1)->isChecked());
  EXPECT_FALSE(bar.buttonOf(2)->isChecked());
}

TEST(Modules, VersionsAreThreeNumbersAndTheDateIsKept)
{
  MemDataSet rows;
  rows.addField(QStringLiteral("Modul"), FieldType::WideString, 30);
  for (const char* n : {"MajorVer", "MinorVer", "ReleaseVer"})
    rows.addField(QString::fromLatin1(n), FieldType::Integer);
  rows.addField(QStringLiteral("DateUpdate"), FieldType::DateTime);
  rows.open();
  rows.append();
  rows.fieldByName(QStringLiteral("Modul"))->setAsString(QStringLiteral("Lumeno"));
  rows.fieldByName(QStringLiteral("MajorVer"))->setAsInteger(2);
  rows.fieldByName(QStringLiteral("MinorVer"))->setAsInteger(10);
  rows.fieldByName(QStringLiteral("ReleaseVer"))->setAsInteger(3);
  rows.fieldByName(QStringLiteral("DateUpdate"))->setValue(QDateTime(QDate(2026, 3, 4), QTime(15, 0)));
  rows.post();
  TModules modules;
  // The three integers are joined with dots into one text column: 2, 10 and 3 give "2.10.3".
  modules.LoadModules(rows);
  MemDataSet& t = modules.table();
  ASSERT_EQ(t.recordCount(), 1);
  EXPECT_EQ(t.fieldByName(QStringLiteral("Version"))->asString(), QStringLiteral("2.10.3"));
  EXPECT_EQ(t.fieldByName(QStringLiteral("DateUpdate"))->value().toDate(), QDate(2026, 3, 4));
  EXPECT_EQ(t.fieldByName(QStringLiteral("Version"))->displayLabel(), QStringLiteral("Версия"));
}

TEST(Title, ShowsProductVersionAndBuildDate)
{
  // Name and version belong to the whole process, so they are saved here and put back as soon as
  // the labels are filled, before any expectation is checked.
  const QString oldName = QCoreApplication::applicationName();
  const QString oldVersion = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationName(QStringLiteral("Harvane"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3.4"));
  TTitle title;
  title.fill(QImage());
  QCoreApplication::setApplicationName(oldName);
  QCoreApplication::setApplicationVersion(oldVersion);
  EXPECT_EQ(title.ProductLabel->text(), QStringLiteral("Harvane"));
  EXPECT_EQ(title.VersionLabel->text(), QStringLiteral("Версия: 1.2.3"));
  // Skips the nine characters in front of the date and drops the two-character ending "г.",
  // leaving text in the form dd.MM.yyyy. The date changes with the build, so the test checks that
  // it parses and not which day it is.
  const QString date = title.DateLabel->text().mid(9).chopped(2);
  EXPECT_TRUE(QDate::fromString(date, QStringLiteral("dd.MM.yyyy")).isValid()) << date.toStdString();
  EXPECT_TRUE(title.DateLabel->text().endsWith(QStringLiteral("г.")));
  EXPECT_FALSE(title.ModulesButton->isVisible());
}

class Header : public HostDbOnBoth {
protected:
  // An empty picture is bound as a null of byte array type, so the column holds NULL and not a
  // blob of zero length.
  void addOperator(int id, const QString& name, const QByteArray& picture)
  {
    RunSql(mainDb(), QStringLiteral("INSERT INTO Operators (ID, Name, Picture) VALUES (?, ?, ?)"),
           {id, name, picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(picture)});
  }
};

// The picture is encoded at run time, which needs no image file next to the tests. QBuffer writes
// straight into the byte array, so the array holds the whole JPEG when save returns.
QByteArray jpeg()
{
  QImage image(20, 30, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

TEST_P(Header, PictureDecidesTheHeightAndSimulationTheSuffix)
{
  addOperator(3, QStringLiteral("Иван"), QByteArray());
  addOperator(4, QStringLiteral("Мария"), jpeg());
  OperatorID = 3;
  OperatorName = QStringLiteral("Иван");
  PacketName = QStringLiteral("Фирма");
  THeadInfo head;
  head.InitializeHeadInfo();
  EXPECT_EQ(head.height(), 80);
  // The header is not shown in this test, so isVisible would be false with or without a picture;
  // isHidden tells whether the panel itself was hidden.
  EXPECT_TRUE(head.frame()->PicturePanel->isHidden());
  EXPECT_EQ(head.frame()->OperatorLabel->text(), QStringLiteral("Иван"));
  EXPECT_EQ(head.frame()->PacketLabel->text(), QStringLiteral("Фирма"));

  QStringList order;
  QObject::connect(head.frame(), &THeadInfoFr::beforeOperatorChange, head.frame(),
                   [&order] { order << QStringLiteral("1027:%1").arg(OperatorIDForVisualSettings); });
  QObject::connect(head.frame(), &THeadInfoFr::afterOperatorChange, head.frame(),
                   [&order] { order << QStringLiteral("1028:%1").arg(OperatorIDForVisualSettings); });
  // The first signal is emitted inside the call, while the global still holds the old operator, 0.
  // The second is posted and arrives in processEvents, when the global is already 4, so code
  // connected to it sees the new operator.
  head.frame()->ChangeSimulatioveOperator(4, QStringLiteral("Мария"));
  EXPECT_EQ(order, QStringList{QStringLiteral("1027:0")}) << "the second is posted";
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (QStringList{QStringLiteral("1027:0"), QStringLiteral("1028:4")}));
  EXPECT_EQ(head.frame()->OperatorLabel->text(), QStringLiteral("Иван (Симулативна работа с Мария)"));
  // Operator 0 with an empty name ends the simulation, and the label loses its suffix.
  head.frame()->ChangeSimulatioveOperator(0, QString());
  EXPECT_EQ(OperatorIDForVisualSettings, 0);
  EXPECT_EQ(head.frame()->OperatorLabel->text(), QStringLiteral("Иван"));

  OperatorID = 4;
  OperatorName = QStringLiteral("Мария");
  // The same header is initialized again for an operator with a picture: the panel comes back and
  // the height goes from 80 to 90.
  head.InitializeHeadInfo();
  EXPECT_EQ(head.height(), 90);
  EXPECT_FALSE(head.frame()->PicturePanel->isHidden());
}

TEST_P(Header, AMissingOperatorLeavesTheLabelAndSetsThePacket)
{
  OperatorID = 9;
  OperatorName = QStringLiteral("Никой");
  PacketName = QStringLiteral("Фирма");
  THeadInfo head;
  head.frame()->OperatorLabel->setText(QStringLiteral("преди"));
  // No row with ID 9 was added, so the operator label keeps its earlier text, while the packet
  // label is filled without needing the operator.
  head.InitializeHeadInfo();
  EXPECT_EQ(head.frame()->OperatorLabel->text(), QStringLiteral("преди"));
  EXPECT_EQ(head.frame()->PacketLabel->text(), QStringLiteral("Фирма"));
}

TEST_P(Header, OnlyAPacketAdministratorSeesTheOperatorMenu)
{
  THeadInfo head;
  OperatorPacketAccessLevel = 2;
  // The menu state is worked out on this call, so it has to be repeated after each change of the
  // globals. Level 2 hides the simulation item and level 5 shows it; ending a simulation is
  // enabled once a simulated operator is set.
  head.frame()->prepareOperatorMenu();
  EXPECT_FALSE(head.frame()->SimulateItem->isVisible());
  OperatorPacketAccessLevel = 5;
  head.frame()->prepareOperatorMenu();
  EXPECT_TRUE(head.frame()->SimulateItem->isVisible());
  EXPECT_FALSE(head.frame()->EndSimulationItem->isEnabled());
  OperatorIDForVisualSettings = 4;
  head.frame()->prepareOperatorMenu();
  EXPECT_TRUE(head.frame()->EndSimulationItem->isEnabled());
}

TEST_P(Header, SimulationChoosesAnotherOperatorAndAnOpenFormStopsItsEnd)
{
  for (const auto& [id, name] : {std::pair{3, "Иван"}, std::pair{4, "Мария"}, std::pair{6, "Петър"}})
    addOperator(id, QString::fromUtf8(name), QByteArray());
  OperatorID = 3;
  OperatorName = QStringLiteral("Иван");
  SetLibraryFolder(TestSupport::newTempFolder());
  // Keeps the current fallback so that it can be restored. The replacement starts as a copy, so
  // that just the OneChoice handler differs.
  const TCommonNomFallback own = CommonNomFallback();
  QString caption;
  QStringList offered;
  TCommonNomFallback chooser = own;
  // Stands in for the user's choice: it records what was offered, picks operator 4 through the
  // reference and returns true to accept.
  chooser.OneChoice = [&](int& id, const QString& c, DataSet* list) {
    caption = c;
    for (list->first(); !list->eof(); list->next())
      offered << list->fieldByName(QStringLiteral("Name"))->asString();
    id = 4;
    return true;
  };
  SetCommonNomFallback(chooser);
  THeadInfo head;
  head.frame()->SimulateItem->trigger();
  SetCommonNomFallback(own);
  SetLibraryFolder(QString());
  EXPECT_EQ(caption, QStringLiteral("Избор на оператор"));
  // Operator 3 is the one logged in, so the list leaves him out and offers the other two.
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Мария"), QStringLiteral("Петър")}));
  EXPECT_EQ(OperatorIDForVisualSettings, 4);
  EXPECT_EQ(head.frame()->OperatorLabel->text(), QStringLiteral("Иван (Симулативна работа с Мария)"));

  auto form = std::make_unique<QWidget>();
  form->setWindowTitle(QStringLiteral("Служители"));
  // The answer must be queued before the trigger, because the open window makes the action ask the
  // user to close all forms, and the simulation stays on.
  ScriptedAnswers::push(mrOk);
  head.frame()->EndSimulationItem->trigger();
  EXPECT_EQ(OperatorIDForVisualSettings, 4);
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Затворете всички активни форми преди да влезнете в точката!")});
  // With the window destroyed, the same action goes through and sets the simulated operator back
  // to 0.
  form.reset();
  head.frame()->EndSimulationItem->trigger();
  EXPECT_EQ(OperatorIDForVisualSettings, 0);
  ScriptedAnswers::clear();
}

// Runs each Header test once for each driver in the list and uses the driver's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Drivers, Header, HARVANE_HOST_DRIVERS, HostDbDriverName);

} // namespace ShellHostTest
