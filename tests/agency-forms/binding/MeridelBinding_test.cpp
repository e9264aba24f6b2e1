// Meridel bound by name from the program folder through the main program's
// own protocol binding (loaded for the call, freed after it).
#include "MeridelExports.h"
#include "ModalDriver.h"
#include "ProtocolBinding.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

TEST(MeridelBinding, CallPrintProtocolOpensThePersonDataDialogWithItsFourTabs)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString folder = TestSupport::newTempFolder();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("company"));
    db.setDatabaseName(folder + QStringLiteral("/data.sqlite"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("create table Employer (PredstName text, Upravitel text)")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into Employer values ('Представител', 'Управител')")));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("company"));

  QString windowClass;
  QStringList tabs;
  ModalDriver::onNextModal([&](QWidget* w) {
    windowClass = QString::fromLatin1(w->metaObject()->className());
    if (auto* pages = w->findChild<QTabWidget*>(QStringLiteral("TntPageControl1")))
      for (int i = 0; i < pages->count(); ++i) {
        // A copy: the library's literal texts go when it is freed after the call.
        const QString text = pages->tabText(i);
        tabs << QString(text.constData(), text.size());
      }
    w->findChild<QWidget*>(QStringLiteral("PplDataFr2"))->findChild<QLineEdit*>(QStringLiteral("TntEdit1"))->setText(QStringLiteral("x"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("TntBitBtn2")), Qt::LeftButton);
  });
  const QStringList lines = {folder,           QStringLiteral("2014"), QStringLiteral("01"), QStringLiteral("03"),
                             QStringLiteral("5"), QString(),           QString(),           QStringLiteral("15.04.2014")};
  EXPECT_TRUE(CallPrintProtocol(lines));
  EXPECT_EQ(windowClass, QStringLiteral("TPplData"));
  EXPECT_EQ(tabs, (QStringList{QStringLiteral("Упълномощител 1"), QStringLiteral("Упълномощител 2"),
                               QStringLiteral("Упълномощен"), QStringLiteral("Брой декларации")}));
  // Cancelled: nothing saved.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/ProtData.xml")));
}
