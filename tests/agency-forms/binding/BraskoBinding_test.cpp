// Brasko bound by name from the program folder through the main program's
// own bindings (loaded for the call, freed after it), as the program does.
#include "BenefitBindings.h"
#include "GlobalUClock.h"
#include "ImportRun.h"
#include "LibraryBindings.h"
#include "ModalDriver.h"
#include "QStringPrint.h"
#include "QorException.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

struct Call {
  int result = -1;
  QString xml;
  QString windowClass;
  int gridRows = -1;
};

Call printPrilojenie15(const QString& base, const QString& xml, const char* button)
{
  Call call;
  call.xml = xml;
  ModalDriver::onNextModal([&](QWidget* w) {
    call.windowClass = QString::fromLatin1(w->metaObject()->className());
    if (auto* grid = w->findChild<QTableView*>(QStringLiteral("QorDBGrid1"))) {
      call.gridRows = grid->model()->rowCount();
    }
    QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  });
  call.result = CallPrintPrilojenie15(base, call.xml);
  return call;
}

const QString kRows = QStringLiteral("<Prilojenie15 Version=\"3\"><T4><Row Mesec=\"1\"/><Row Mesec=\"2\"/></T4>"
                                     "</Prilojenie15>");

} // namespace

TEST(BraskoBinding, PrintPrilojenie15OpensTheWindowWithItsGridAndReturnsOneOrZero)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const Call saved = printPrilojenie15(kRows, kRows, "btnSave");
  EXPECT_EQ(saved.windowClass, QStringLiteral("TPrilojenie15"));
  EXPECT_EQ(saved.gridRows, 2);
  EXPECT_EQ(saved.result, 1);
  EXPECT_TRUE(saved.xml.startsWith(QStringLiteral("<Prilojenie15 Version=\"3\"><BL ")));
  EXPECT_TRUE(saved.xml.contains(QStringLiteral("<T4><Row Mesec=\"1\"/><Row Mesec=\"2\"/></T4>")));

  // The document the window wrote, closed with "Отказ": no question, 0, the text unchanged.
  const Call cancelled = printPrilojenie15(saved.xml, saved.xml, "btnCancel");
  EXPECT_EQ(cancelled.result, 0);
  EXPECT_EQ(cancelled.xml, saved.xml);
}

// The record converters through the bindings the program calls them by: the
// run of conversions of a send and the import's one call.
TEST(BraskoBinding, RecordConvertersByName)
{
  SetQorNow(QDateTime(QDate(2024, 6, 14), QTime(8, 0)));
  QString line;
  {
    const Pril15RecordConverter converter;
    ASSERT_TRUE(converter.bound());
    EXPECT_TRUE(converter.convert(QStringLiteral("<root/>"), line));
  }
  SetQorNow(QDateTime());
  EXPECT_TRUE(line.startsWith(QStringLiteral("14,6,2024,\"\",14,6,2024,,,,,99,,,,99,")));
  EXPECT_EQ(line.count(QLatin1Char(',')), 92);

  const QString xml = CallDravoToPril15(QStringLiteral("121000015,,,8001011234,1,,,,,,Е20141234567,,,,,,,,,,,,") + line);
  EXPECT_TRUE(xml.startsWith(QStringLiteral(
      "<Prilojenie15 Version=\"2\"><BL EGN=\"8001011234\" rbEGN=\"False\" rbLN4=\"True\" No=\"1234567\" "
      "Godina=\"2014\" Seria=\"Е\"")))
      << xml.toStdString();

  QString bad = QStringLiteral("стар");
  {
    const Pril15RecordConverter converter;
    EXPECT_FALSE(converter.convert(QStringLiteral("<P>"), bad));
  }
  EXPECT_EQ(bad, QString());
}

TEST(BraskoBinding, MissingExportIsNamed)
{
  ScopedLibrary brasko(QStringLiteral("Brasko.dll"));
  try {
    brasko.procedure("ViewPrilojenie15");
    ADD_FAILURE() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("DLL Функцията ViewPrilojenie15 не е намерена!"));
  }
}
