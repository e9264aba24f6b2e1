// Meridel bound by name from the program folder through the main program's
// own protocol binding (loaded for the call, freed after it).
#include "BenefitBindings.h"
#include "MeridelExports.h"
#include "ModalDriver.h"
#include "ProtocolBinding.h"
#include "QorPagePreview.h"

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

namespace MeridelBindingTest {

// The texts of the first page of the next preview, copied whole (the
// library's literal texts go when it is freed after the call); the preview
// is then closed.
void readPreview(QStringList* texts)
{
  ModalDriver::onNextModal([texts](QWidget* w) {
    if (auto* preview = qobject_cast<TQorPagePreview*>(w)) {
      for (const QorPageOp& op : preview->document().pages.first().texts())
        *texts << QString(op.text.constData(), op.text.size());
    }
    w->close();
  });
}

// The declaration 6 sheet alone and the benefit cover letter, through the
// main program's binding of each export.
TEST(MeridelBinding, TheSheetAndTheCoverLetterThroughTheProgramsBinding)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QStringList sheet = {QStringLiteral("121000015,Име,1,a@b.bg,1,2"),
                             QStringLiteral("0,7,2014,1,1,2,3,4,5,6,7,8,15042014")};
  QStringList texts;
  readPreview(&texts);
  EXPECT_TRUE(CallPrintProtocolAndDeclr6(nullptr, &sheet));
  EXPECT_TRUE(texts.contains(QStringLiteral("Приложение  № 4 към чл. 2, ал. 2"))) << texts.join(u'|').toStdString();

  // 48 items: two sick-leave certificates among the counts, header texts after them.
  QStringList params;
  for (int i = 0; i < 48; ++i)
    params << (i == 0 ? QStringLiteral("2") : i < 24 ? QStringLiteral("0") : QStringLiteral("h%1").arg(i));
  const QStringList lines = {QStringLiteral("0,,1000001,Е,2014,Име 1,8001011201,01.02.2014,5.2.2014,2,01 02"),
                             QStringLiteral("0,,1000002,Е,2014,Име 2,8001011202,01.02.2014,5.2.2014,2,01 02")};
  texts.clear();
  readPreview(&texts);
  EXPECT_TRUE(CallPrintCompens(params, lines, 1));
  EXPECT_TRUE(texts.contains(QStringLiteral("1. Брой болнични листове - 2"))) << texts.join(u'|').toStdString();
}

} // namespace MeridelBindingTest
