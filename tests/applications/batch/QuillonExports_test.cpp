/*
 * Tests the exported calls that open an application form and send or list a batch, mostly through
 * the shared library bound by name. Hooks replace the forms, the list window and the message boxes
 * with recorders, so a test can compare what was opened, said and returned. One test puts a local
 * server behind the check service, and the last one opens the real windows and closes them from a
 * callback. The hooks are shared program-wide state: they have to be set before a call and taken
 * back before the objects they point to are gone.
 */
#include "AgencyCheckClient.h"
#include "ApplicationPackets.h"
#include "ApplicationsBatch.h"
#include "ApplicationsTestSupport.h"
#include "CheckServer.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QuillonExports.h"
#include "TestSupport.h"
#include "UStatusBarSec.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QIcon>
#include <QLibrary>

#include <gtest/gtest.h>

namespace QuillonExportsTest {

// Records the error boxes of the exports.
struct ErrorUi : TApplicationsBatchUi {
  // Only the message is kept; the second text is dropped, so no test here covers it.
  void ShowError(const QString& message, const QString&) override { errors << message; }
  void Information(const QString& text) override { infos << text; }
  QStringList errors;
  QStringList infos;
};

// The exports bound by name from the built library, as the callers bind them.
struct Bound {
  // The library is looked up beside the test program, so the two have to be built into the same
  // folder. Non-fatal checks are used because the fatal ones of GoogleTest return from the
  // function and cannot be used in a constructor.
  Bound() : lib(QCoreApplication::applicationDirPath() + QStringLiteral("/libQuillon.so"))
  {
    EXPECT_TRUE(lib.load()) << lib.errorString().toStdString();
    // resolve() returns an untyped pointer, and the cast takes its type from the members below.
    // The compiler cannot compare those with the library, so a change to an exported signature has
    // to be repeated there by hand.
    show = reinterpret_cast<decltype(show)>(lib.resolve("ShowApplication"));
    send = reinterpret_cast<decltype(send)>(lib.resolve("SendApplications"));
    legacy = reinterpret_cast<decltype(legacy)>(lib.resolve("SendApplicationsLegacy"));
    EXPECT_TRUE(show && send && legacy);
  }
  QLibrary lib;
  int (*show)(const QString&, const QString&, const QString&, QString&, QIcon*) = nullptr;
  bool (*send)(const QString&, QList<QStringList>*, QIcon*) = nullptr;
  bool (*legacy)(const QString&, const QString&, QIcon*) = nullptr;
};

// Installs the recorders for the lifetime of one test. The lambdas capture this, so the object has
// to stay where it was built and outlive the calls made through them.
struct Seams {
  Seams()
  {
    SetApplicationsExportSeams(&ui, [] {
      TApplicationsBatchEnvironment env;
      // A fixed day and source keep the results independent of the clock and of the machine's
      // settings.
      env.today = QDate(2025, 9, 9);
      env.source = QStringLiteral("123456789");
      return env;
    });
    previousForm =
        SetApplicationFormOpener([this](int kind, const QString& head, const QString& base, const QString& xml,
                                        bool readOnly, const QIcon* icon, QString& result) {
          // The texts go into one arg() call, which fills the places in a single pass; chained
          // calls would also replace a percent mark and digit found inside an inserted text.
          opened << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(kind)
                        .arg(head, base, xml, readOnly ? QStringLiteral("ro") : QStringLiteral("rw"),
                             icon ? QStringLiteral("icon") : QStringLiteral("no icon"));
          // The edited text is handed back whatever the form result is. This lets the tests see
          // that the export itself throws it away when the form was not accepted or was read-only.
          result = QStringLiteral("<Pril%1 edited=\"1\"/>").arg(kind);
          return formResult;
        });
    previousList = SetApplicationListOpener([this](QList<QStringList>& list, const QString& dir, const QIcon*) {
      lists << QStringLiteral("%1 items, dir %2").arg(list.size()).arg(dir);
    });
  }
  // The body runs before the members are destroyed, so the exports let go of ui while it still
  // exists. The openers go back to what they were before, not to null.
  ~Seams()
  {
    SetApplicationsExportSeams(nullptr, nullptr);
    SetApplicationFormOpener(previousForm);
    SetApplicationListOpener(previousList);
  }
  ErrorUi ui;
  QStringList opened;
  QStringList lists;
  int formResult = 1;
  TApplicationFormOpener previousForm;
  TApplicationListOpener previousList;
};


TEST(QuillonExports, ShowApplicationOpensTheFormOfTheKind)
{
  Bound bound;
  Seams seams;
  QIcon icon;
  // The call returns 1 and replaces the text only if the form gave 1 and was not read-only; row
  // three gives 1 but is read-only, so it returns 0 and keeps "<old/>". Keys and the word "true"
  // are read without regard to case, "yes" does not count as true, and the unknown key Open is
  // ignored. A null in the last column means that no form may open.
  const struct {
    const char* params;
    int formResult;
    int result;
    const char* xmlAfter;
    const char* opened;
  } cases[] = {
      {"AppNo=9", 1, 1, "<Pril9 edited=\"1\"/>", "9|h|b|<old/>|rw|icon"},
      {"AppNo=9", 2, 0, "<old/>", "9|h|b|<old/>|rw|icon"},
      {"AppNo=10\r\nReadOnly=true", 1, 0, "<old/>", "10|h|b|<old/>|ro|icon"},
      {"appno=11\r\nReadOnly=TrUe\r\nOpen=1", 1, 0, "<old/>", "11|h|b|<old/>|ro|icon"},
      {"AppNo=11\r\nReadOnly=yes", 1, 1, "<Pril11 edited=\"1\"/>", "11|h|b|<old/>|rw|icon"},
      {"AppNo=12", 1, 0, "<old/>", nullptr},
      {"AppNo=", 1, 0, "<old/>", nullptr},
      {"ReadOnly=True", 1, 0, "<old/>", nullptr},
  };
  for (const auto& c : cases) {
    seams.opened.clear();
    seams.formResult = c.formResult;
    // Made anew for each row because the call may overwrite it.
    QString xml = QStringLiteral("<old/>");
    EXPECT_EQ(bound.show(QStringLiteral("h"), QStringLiteral("b"), QString::fromLatin1(c.params), xml, &icon), c.result)
        << c.params;
    EXPECT_EQ(xml, QString::fromUtf8(c.xmlAfter)) << c.params;
    EXPECT_EQ(seams.opened, c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList()) << c.params;
  }
  // An unknown, blank or missing number is passed over in silence, unlike the non-numeric one in
  // the next test.
  EXPECT_TRUE(seams.ui.errors.isEmpty());
}

// A number that cannot be read is reported, and the text given in the message is the one that was
// passed. The null icon shows that an icon is not required.
TEST(QuillonExports, AnAppNoThatIsNoNumberIsShownAndChangesNothing)
{
  Bound bound;
  Seams seams;
  QString xml = QStringLiteral("<old/>");
  EXPECT_EQ(bound.show(QString(), QString(), QStringLiteral("AppNo=x"), xml, nullptr), 0);
  EXPECT_EQ(xml, QStringLiteral("<old/>"));
  EXPECT_TRUE(seams.opened.isEmpty());
  EXPECT_EQ(seams.ui.errors, QStringList{QStringLiteral("Невалиден номер на приложение: „x“!")});
}

// The return value is false after success and failure alike, so callers cannot take it as the
// outcome; errors are seen only through the interface object.
TEST(QuillonExports, SendApplicationsChoosesTheModeAndAlwaysReturnsFalse)
{
  Bound bound;
  Seams seams;
  const QString sep = PacketSeparator();
  // Each part ends with a separator, the last one included. The header and one application
  // therefore make the "2 items" expected below.
  const QString packet = QStringLiteral("<HeadInfo/>") + sep + QStringLiteral("info\r\n<Pril9/>") + sep;

  EXPECT_FALSE(bound.legacy(QStringLiteral("Kind=sHoW\r\nDir=/d"), packet, nullptr));
  EXPECT_EQ(seams.lists, QStringList{QStringLiteral("2 items, dir /d")});

  // Without the closing separator there is only the header: nothing happens.
  seams.lists.clear();
  EXPECT_FALSE(bound.legacy(QStringLiteral("Kind=Show"), packet.chopped(sep.size()), nullptr));
  EXPECT_TRUE(seams.lists.isEmpty());

  // "Save" and no Kind at all write the batch files into Dir.
  for (const QString& params : {QStringLiteral("Kind=Save\r\nDir="), QStringLiteral("Dir=")}) {
    const QString dir = TestSupport::newTempFolder(QStringLiteral("out"));
    seams.ui.infos.clear();
    // The first entry of the list is the header and the applications follow it.
    QList<QStringList> list{{QStringLiteral("<HeadInfo/>")}, ApplicationItemLines(QStringLiteral("<Pril12/>"))};
    EXPECT_FALSE(bound.send(params + dir, &list, nullptr));
    EXPECT_TRUE(seams.lists.isEmpty());
    // Kind 12 belongs to no batch: nothing written, nothing said.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(seams.ui.infos.isEmpty());
  }

  // An error of the batch work is shown; the call ends cleanly.
  QList<QStringList> broken{{QStringLiteral("<HeadInfo/>")}, {QStringLiteral("<Pril9>")}};
  EXPECT_FALSE(bound.send(QStringLiteral("Dir=") + TestSupport::newTempFolder(), &broken, nullptr));
  // The errors were not cleared since the start of the test, so a count of one also shows that the
  // earlier calls reported nothing.
  ASSERT_EQ(seams.ui.errors.size(), 1);
  EXPECT_TRUE(seams.ui.errors[0].startsWith(QStringLiteral("Данните на приложението не са валиден XML")));
  // A null list is accepted and ends in the same false.
  EXPECT_FALSE(bound.send(QStringLiteral("Kind=Show"), nullptr, nullptr));
}

// Application 11 stands before 9 in the list, yet the only request is for 9. The check of kind
// nine thus comes first whatever the order of the list, and its failure stops the rest.
TEST(QuillonExports, AFailedCheckOfKindNineSkipsTheOtherKindsAndIsShown)
{
  CheckServer server;
  server.answer(500, "<html/>", "Internal Server Error");
  ErrorUi ui;
  const QString url = server.url();
  SetApplicationsExportSeams(&ui, [url] {
    TApplicationsSettings settings;
    settings.checkServiceUrl = url;
    settings.checkServiceNamespace = QStringLiteral("http://example.invalid/check");
    TApplicationsBatchEnvironment env;
    env.today = QDate(2025, 9, 9);
    env.source = QStringLiteral("123456789");
    env.check = [settings](int kind, const QString& batch) {
      TAgencyCheckClient client(settings);
      // Plain http has to be allowed explicitly, and the permission covers only the loopback
      // address, where the test server listens.
      client.AllowPlainHttpToLoopback(true);
      return client.CheckXmlOut(kind, batch);
    };
    return env;
  });
  // The application 11 text holds just the groups its converter insists on, so it converts without
  // an error and the failed check remains the only possible cause of the message.
  QList<QStringList> list{{QStringLiteral("<HeadInfo/>")},
                          ApplicationItemLines(QStringLiteral(
                              "<Pril11><Cert/><BaseData><InsuredInfo/><RepresentativeInfo/><Children/></BaseData>"
                              "<Declaration/><DeclarationChanges/></Pril11>")),
                          ApplicationItemLines(AppTest::resourceText(QStringLiteral(":/batch/Pril9Stored.xml")))};
  EXPECT_FALSE(SendApplications(QStringLiteral("Kind=Send\r\nDir=") + TestSupport::newTempFolder(), &list, nullptr));
  // Taken back before the fatal assertions, which leave the function at once; otherwise the
  // exports would keep a pointer to the destroyed local ui.
  SetApplicationsExportSeams(nullptr, nullptr);
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().first().path, QByteArray("/iseodd_ws_docs/services/pril9.asmx"));
  ASSERT_EQ(ui.errors.size(), 1);
  EXPECT_TRUE(ui.errors[0].startsWith(QStringLiteral("Грешка при връзка с услугата за проверка: ")))
      << ui.errors[0].toStdString();
  EXPECT_TRUE(ui.infos.isEmpty());
}

// No recorders are installed here, so the calls open the actual forms. It guards the link between
// each grid and its status bar, which is set up in the windows themselves.
TEST(QuillonExports, TheBoundExportsOpenTheRealWindowsWithTheirGridsAndBars)
{
  Bound bound;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // What each opened window carried: its name, then per grid whether its bar is bound to it.
  QStringList seen;
  const auto look = [&seen](QWidget* w) {
    QStringList parts;
    const QList<TQorDBGrid*> grids = w->findChildren<TQorDBGrid*>();
    for (TQorDBGrid* grid : grids) {
      const QList<TUStatusBarSec*> bars = w->findChildren<TUStatusBarSec*>();
      const bool barred =
          std::any_of(bars.begin(), bars.end(), [grid](TUStatusBarSec* b) { return b->QorDBGrid() == grid; });
      parts << grid->objectName() + (barred ? QStringLiteral("+bar") : QStringLiteral("-bar"));
    }
    // Sorted so that the expected text does not depend on the order in which the window created
    // its grids.
    parts.sort();
    seen << w->objectName() + QLatin1Char(' ') + parts.join(QLatin1Char(' '));
    // The export waits until its window closes, so the callback has to close it or the test would
    // hang. Rejecting also stands for leaving the form without accepting it.
    qobject_cast<QDialog*>(w)->reject();
  };
  const QString head = QStringLiteral("<HeadInfo/>");
  for (int kind : {9, 10, 11}) {
    const QString stored = QStringLiteral("<Pril%1><BaseData/></Pril%1>").arg(kind);
    QString xml = stored;
    // Has to be registered before the call, since control does not return here until the window is
    // closed, and again for each window, as it serves only the next one.
    ModalDriver::onNextModal(look);
    EXPECT_EQ(bound.show(head, QString(), QStringLiteral("AppNo=%1\r\nReadOnly=True").arg(kind), xml, nullptr), 0);
    EXPECT_EQ(xml, stored) << "viewing changes nothing";
  }
  ModalDriver::onNextModal(look);
  const QString sep = PacketSeparator();
  EXPECT_FALSE(
      bound.legacy(QStringLiteral("Kind=Show"), head + sep + QStringLiteral("info\r\n<Pril9/>") + sep, nullptr));
  // Entries follow the order of opening, so a window that never appeared shows up as a missing
  // line.
  EXPECT_EQ(seen, (QStringList{
                      QStringLiteral("TApp9 AnketaMonths+bar ChangesOtpMonths+bar Children+bar OtpMonths+bar "
                                     "WorkDayHours+bar"),
                      QStringLiteral("TApp10 Children+bar SickLeaveMonths+bar"),
                      QStringLiteral("TApp11 Children+bar"),
                      QStringLiteral("TAppList QorDBGrid1+bar"),
                  }));
}

} // namespace QuillonExportsTest
