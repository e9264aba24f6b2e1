/*
 * Runs ExecuteVelAction on XML lists whose child elements pick an action by ActionID, and checks
 * three results: the return value, the text left in QuietProcessingMessage and the calls the test
 * libraries recorded. VelAction prepares the state these tests share: a fixed clock, a fixed date
 * format and held libraries with empty records. PluginAction builds on it for ActionID 13, which
 * loads a library by name, and adds a log hook and the unloading of that library. Records and
 * messages outlast a single run, so a test that runs several lists clears them in between wherever
 * it compares them exactly.
 */
#include "ActionListU.h"
#include "ExportFuncU.h"
#include "GlobalU.h"
#include "GlobalUClock.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorXmlNode.h"
#include "TestLibBinding.h"

#include <QFile>

#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Starts the message for a description that cannot be read; a space and the details follow. It
// holds a line break itself, so the tests compare the message as a whole and not by lines.
const QString LoadCaption = QStringLiteral(
    "Възникнала е грешка при зареждане на описание на настройки\r\nза извикване на функционалност от Velmira(i)!");
// Starts the message when an action of a readable list fails with an error. Messages shown by an
// action itself, such as a refused document right, come without it.
const QString RunCaption = QStringLiteral("Възникнала е грешка при изпълнение на функционалност!");

// Gives each test the same date, date format and empty call records, so that the expected call
// texts can be written out in full.
class VelAction : public TestLibBinding {
protected:
  void SetUp() override
  {
    // Must come first: it sets the library folder in which hold() below finds the libraries.
    TestLibBinding::SetUp();
    // The base fixture turns quiet processing on but leaves the collected text as it was.
    QuietProcessingMessage.clear();
    // This is the date expected wherever an action has no ToDate or Date, or an empty one: the
    // records then show 2024-06-30.
    SetQorNow(QDateTime(QDate(2024, 6, 30), QTime(10, 0)));
    // Decides which dates are readable: 5.3.2024 becomes 2024-03-05, while the text 2024-03-05 is
    // refused as a date.
    SetApplicationRegionalFormat({QStringLiteral("dd.MM.yyyy"), QStringLiteral(".")});
    for (const char* lib : {"Sovrint", "Pemrak", "Tarvesk", "Kelmond", "Tovrel", "QorUserStr", "Lindorm"}) {
      hold(QString::fromLatin1(lib));
      // hold() empties the record just for a library that was loaded before the test held it;
      // clearing here covers the others too. A library that failed to load reads as "<not
      // loaded>", so a comparison with an empty list fails instead of passing by chance.
      clearCalls(QString::fromLatin1(lib));
    }
  }
  void TearDown() override
  {
    SetQorNow(QDateTime());
    ResetApplicationRegionalFormat();
    TestLibBinding::TearDown();
  }
  static QString run(const QString& body) { return QStringLiteral("<VelAction>") + body + QStringLiteral("</VelAction>"); }
  static QStringList shown() { return QuietProcessingMessage.isEmpty() ? QStringList() : QuietProcessingMessage.split(QStringLiteral("\r\n")); }
};

TEST_F(VelAction, ListWithoutActionsSucceedsAndShowsNothing)
{
  EXPECT_TRUE(ExecuteVelAction(QStringLiteral("<VelAction/>")));
  // The XML declaration, white space and comment do not count as actions. If one did, it would
  // have no ActionID and fail as an unknown function.
  EXPECT_TRUE(ExecuteVelAction(QStringLiteral("<?xml version=\"1.0\"?>\n<VelAction>\n  <!-- nothing -->\n</VelAction>")));
  EXPECT_EQ(QuietProcessingMessage, QString());
}

TEST_F(VelAction, DescriptionThatCannotBeLoadedIsShownAndRunsNothing)
{
  struct Case {
    QString text;
    QString details; // empty: any parser message
  };
  // The cases in turn: no text at all, a wrong root, a root differing just in letter case, a root
  // never closed, and text that is no XML. The first three have a fixed message; the last two
  // leave the wording to the parser.
  const std::vector<Case> cases = {
      {QString(), QStringLiteral("Липсва описание на настройките!")},
      {QStringLiteral("<Other><a ActionID=\"16\" PeopleID=\"1\"/></Other>"),
       QStringLiteral("Описанието на настройките е некоректно! Липсва главен възел \"VelAction\"!")},
      {QStringLiteral("<velaction><a ActionID=\"16\" PeopleID=\"1\"/></velaction>"),
       QStringLiteral("Описанието на настройките е некоректно! Липсва главен възел \"VelAction\"!")},
      {QStringLiteral("<VelAction><a ActionID=\"16\" PeopleID=\"1\"/>"), QString()},
      {QStringLiteral("ActionID=16"), QString()},
  };
  for (const Case& c : cases) {
    QuietProcessingMessage.clear();
    EXPECT_FALSE(ExecuteVelAction(c.text)) << c.text.toStdString();
    EXPECT_TRUE(QuietProcessingMessage.startsWith(LoadCaption + QLatin1Char(' '))) << QuietProcessingMessage.toStdString();
    if (!c.details.isEmpty()) {
      EXPECT_EQ(QuietProcessingMessage, LoadCaption + QLatin1Char(' ') + c.details);
    } else {
      // The 1 is the space after the caption, so some details must follow it.
      EXPECT_GT(QuietProcessingMessage.size(), LoadCaption.size() + 1);
    }
  }
  // Several cases carry a valid action 16, which would have left a ShowStajInfo call here had any
  // of the list been run.
  EXPECT_EQ(calls(QStringLiteral("Tovrel")), QStringList());
}

TEST_F(VelAction, ChildWithoutActionIDStopsTheListWithTheMissingFunctionError)
{
  // The element b has no ActionID, which is read as 0, and no action has that number.
  EXPECT_FALSE(ExecuteVelAction(run(QStringLiteral("<a ActionID=\"16\" PeopleID=\"1\"/><b/><c ActionID=\"16\" PeopleID=\"2\"/>"))));
  EXPECT_EQ(QuietProcessingMessage, RunCaption + QStringLiteral(" Не е открита функционалност с ActionID = 0!"));
  // Person 1 is there and person 2 is not: the error stops the list but does not take back what
  // ran before it.
  EXPECT_EQ(calls(QStringLiteral("Tovrel")), QStringList{QStringLiteral("ShowStajInfo 1 2024-06-30")});
}

TEST_F(VelAction, FalseResultSkipsLaterActionsButAnUnknownActionIDStillFails)
{
  // NalType 5 is no reference book: false, nothing called, nothing shown.
  EXPECT_FALSE(ExecuteVelAction(run(QStringLiteral("<a ActionID=\"2\" NalType=\"5\"><x/></a><b ActionID=\"16\" PeopleID=\"3\"/>"))));
  // A false result is not an error, so it ends the list without a message.
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_EQ(calls(QStringLiteral("Sovrint")), QStringList());
  EXPECT_EQ(calls(QStringLiteral("Tovrel")), QStringList());
  // Action 16 is skipped after the false result, yet 18 is still looked up and reported as
  // unknown. The lookup of an action's number therefore does not depend on the result so far.
  EXPECT_FALSE(ExecuteVelAction(run(QStringLiteral("<a ActionID=\"2\" NalType=\"5\"><x/></a><b ActionID=\"16\"/><c ActionID=\"18\"/>"))));
  EXPECT_EQ(QuietProcessingMessage, RunCaption + QStringLiteral(" Не е открита функционалност с ActionID = 18!"));
  EXPECT_EQ(calls(QStringLiteral("Tovrel")), QStringList());
}

TEST_F(VelAction, ReferenceBookKindsPassTheChildXmlAsUnicode)
{
  // Cyrillic names and the № sign would be damaged by a conversion to a narrow character set. The
  // record must show the element exactly as written here.
  const QString child = QStringLiteral("<Филтър Име=\"Склад № 1\">Ж</Филтър>");
  const std::vector<std::pair<int, QString>> cases = {
      {1, QStringLiteral("ShowCurrentNal")},
      {2, QStringLiteral("ShowCurrentSNal")},
      {3, QStringLiteral("ShowCurrentAccNal")},
      {4, QStringLiteral("ShowCurrentAPNal")},
  };
  for (const auto& [nalType, procedure] : cases) {
    // Records add up over calls, and each kind is compared with a list of one call.
    clearCalls(QStringLiteral("Sovrint"));
    EXPECT_TRUE(ExecuteVelAction(run(QStringLiteral("<s ActionID=\"2\" NalType=\"%1\">").arg(nalType) + child + QStringLiteral("</s>"))));
    EXPECT_EQ(calls(QStringLiteral("Sovrint")), QStringList{procedure + QLatin1Char(' ') + child});
  }
  // Without a child element there is nothing to show.
  EXPECT_FALSE(ExecuteVelAction(run(QStringLiteral("<s ActionID=\"2\" NalType=\"1\"/>"))));
  EXPECT_TRUE(ExecuteVelAction(run(QStringLiteral("<u ActionID=\"3\">") + child + QStringLiteral("</u>"))));
  EXPECT_EQ(calls(QStringLiteral("Pemrak")), QStringList{QStringLiteral("ShowDocReView ") + child});
  EXPECT_EQ(QuietProcessingMessage, QString());
}

TEST_F(VelAction, HistoryActionsPassTheirParametersAndDefaults)
{
  struct Case {
    QString element;
    QString library;
    QString call;
  };
  // The numbers differ within each element, so two swapped arguments would show. In the first case
  // 5.3.2024 gives 2024-03-05, then come day number 14, a 0 that no attribute sets here, VectorID
  // 13, StokID 11, PartidaID 12, 0 for DoRefresh False, and the AddParams text. With no attributes
  // the numbers are 0, the refresh flag is 1 and the empty text leaves a space at the end. For
  // action 1 the AddParams child is found by name, although another child stands before it.
  const std::vector<Case> cases = {
      {QStringLiteral("<a ActionID=\"6\" ToDate=\"5.3.2024\" StokID=\"11\" PartidaID=\"12\" AddParams=\"п=1\" "
                      "VectorID=\"13\" ToDocDayNo=\"14\" DoRefresh=\"False\"/>"),
       QStringLiteral("Sovrint"), QStringLiteral("ShowSHron 2024-03-05 14 0 13 11 12 0 п=1")},
      {QStringLiteral("<a ActionID=\"6\"/>"), QStringLiteral("Sovrint"),
       QStringLiteral("ShowSHron 2024-06-30 0 0 0 0 0 1 ")},
      {QStringLiteral("<a ActionID=\"7\" ToDate=\"\" ValutaID=\"21\" VectorID=\"22\" ToDocDayNo=\"23\"/>"),
       QStringLiteral("Sovrint"), QStringLiteral("ShowVHron 2024-06-30 23 0 22 21 1 ")},
      {QStringLiteral("<a ActionID=\"8\" ToDate=\"31.12.2023\" VectorID=\"31\" AddParams=\"x\"/>"),
       QStringLiteral("Sovrint"), QStringLiteral("ShowLHron 2023-12-31 0 0 31 1 x")},
      {QStringLiteral("<a ActionID=\"9\" SPlanID=\"41\" TypeAccStateID=\"42\" ToDocDayNo=\"43\"/>"),
       QStringLiteral("Sovrint"), QStringLiteral("ShowAccHron 2024-06-30 43 42 41 1 ")},
      {QStringLiteral("<a ActionID=\"10\" AllocElement1ID=\"51\" AllocElement2ID=\"52\" SPlanID=\"53\" "
                      "TypeAccStateID=\"54\" ToDocDayNo=\"55\"/>"),
       QStringLiteral("Sovrint"), QStringLiteral("ShowAnAllocHron 2024-06-30 55 54 53 51 52 1 ")},
      {QStringLiteral("<a ActionID=\"16\" Date=\"01.02.2020\" PeopleID=\"61\"/>"), QStringLiteral("Tovrel"),
       QStringLiteral("ShowStajInfo 61 2020-02-01")},
      {QStringLiteral("<a ActionID=\"1\" ID=\"71\"><Other/><AddParams Месец=\"6\"><p/></AddParams></a>"),
       QStringLiteral("Tarvesk"), QStringLiteral("StartSprWithParams 71 <AddParams Месец=\"6\"><p/></AddParams>")},
      {QStringLiteral("<a ActionID=\"1\"/>"), QStringLiteral("Tarvesk"), QStringLiteral("StartSprWithParams 0 ")},
      {QStringLiteral("<a ActionID=\"14\"><Mail До=\"счетоводство\"/></a>"), QStringLiteral("Kelmond"),
       QStringLiteral("ShowQorMail <Mail До=\"счетоводство\"/>")},
  };
  for (const Case& c : cases) {
    clearCalls(c.library);
    EXPECT_TRUE(ExecuteVelAction(run(c.element))) << c.element.toStdString();
    EXPECT_EQ(calls(c.library), QStringList{c.call}) << c.element.toStdString();
  }
  EXPECT_EQ(QuietProcessingMessage, QString());
  // A mail action without its child element is false.
  EXPECT_FALSE(ExecuteVelAction(run(QStringLiteral("<a ActionID=\"14\"/>"))));
}

TEST_F(VelAction, DateOrNumberThatDoesNotConvertStopsTheList)
{
  // The date is refused before the library is called, and action 16 after it is not reached: both
  // records stay empty below.
  EXPECT_FALSE(ExecuteVelAction(run(QStringLiteral("<a ActionID=\"6\" ToDate=\"2024-03-05\"/><b ActionID=\"16\"/>"))));
  EXPECT_EQ(QuietProcessingMessage, RunCaption + QStringLiteral(" '2024-03-05' is not a valid date"));
  QuietProcessingMessage.clear();
  EXPECT_FALSE(ExecuteVelAction(run(QStringLiteral("<a ActionID=\"16\" PeopleID=\"първи\"/>"))));
  EXPECT_EQ(QuietProcessingMessage, RunCaption + QStringLiteral(" 'първи' is not a valid integer value"));
  EXPECT_EQ(calls(QStringLiteral("Tovrel")), QStringList());
  EXPECT_EQ(calls(QStringLiteral("Sovrint")), QStringList());
}

TEST_F(VelAction, VehicleHistoryPassesTheLargestDayNumberAndItsParameterText)
{
  EXPECT_TRUE(ExecuteVelAction(run(QStringLiteral("<a ActionID=\"17\" VorpaID=\"7\"/>"))));
  EXPECT_EQ(calls(QStringLiteral("Sovrint")),
            QStringList{QStringLiteral("ShowAPHron 2024-06-30 2147483647 1 \r\nID__N_Vorpa=7\r\nFlagAddFuel=0\r\nCaption=")});
  // Without this the second comparison would find both calls in the record.
  clearCalls(QStringLiteral("Sovrint"));
  EXPECT_TRUE(ExecuteVelAction(run(QStringLiteral(
      "<a ActionID=\"17\" ToDate=\"15.01.2024\" AddParams=\"Год=2024\" VorpaID=\"8\" FlagAddFuel=\"1\" "
      "Caption=\"Камион\" ToDocDayNo=\"3\"/>"))));
  EXPECT_EQ(calls(QStringLiteral("Sovrint")),
            QStringList{QStringLiteral("ShowAPHron 2024-01-15 3 1 Год=2024\r\nID__N_Vorpa=8\r\nFlagAddFuel=1\r\nCaption=Камион")});
}

TEST_F(VelAction, NomenclatureInformationKeepsTheAttributeOrder)
{
  // The names are deliberately out of alphabetical order, so sorted attributes would fail the
  // test. The empty B must still give its line "B=".
  const QString child = QStringLiteral("<p Z=\"1\" A=\"2\" Мярка=\"кг\" B=\"\"/>");
  const QString text = QStringLiteral("Z=1\r\nA=2\r\nМярка=кг\r\nB=\r\n");
  struct Case {
    QString attributes;
    bool result;
    QString library;
    QString call;
  };
  // NomKindID 1 and 2 choose the procedure alone; with 0 the choice falls to NomID, where 8 gives
  // ShowPeople, 4 gives ShowContractors and 5 gives nothing. The last case shows that a missing
  // NomKindID is not treated as 0: NomID 8 is then false.
  const std::vector<Case> cases = {
      {QStringLiteral("NomKindID=\"1\""), true, QStringLiteral("QorUserStr"), QStringLiteral("ShowUserNom ") + text},
      {QStringLiteral("NomKindID=\"2\""), true, QStringLiteral("QorUserStr"), QStringLiteral("ShowUserStr ") + text},
      {QStringLiteral("NomKindID=\"0\" NomID=\"8\""), true, QStringLiteral("Tovrel"), QStringLiteral("ShowPeople ") + text},
      {QStringLiteral("NomKindID=\"0\" NomID=\"4\""), true, QStringLiteral("Lindorm"),
       QStringLiteral("ShowContractors ") + text},
      {QStringLiteral("NomKindID=\"0\" NomID=\"5\""), false, QString(), QString()},
      {QStringLiteral("NomID=\"8\""), false, QString(), QString()},
  };
  for (const Case& c : cases) {
    for (const char* lib : {"QorUserStr", "Tovrel", "Lindorm"}) {
      clearCalls(QString::fromLatin1(lib));
    }
    EXPECT_EQ(ExecuteVelAction(run(QStringLiteral("<n ActionID=\"11\" ") + c.attributes + QLatin1Char('>') + child +
                                   QStringLiteral("</n>"))),
              c.result)
        << c.attributes.toStdString();
    if (!c.library.isEmpty()) {
      EXPECT_EQ(calls(c.library), QStringList{c.call}) << c.attributes.toStdString();
    }
    // Counts over all three libraries, so a second call into a library other than the expected one
    // is noticed too.
    EXPECT_EQ(calls(QStringLiteral("Tovrel")).size() + calls(QStringLiteral("QorUserStr")).size() +
                  calls(QStringLiteral("Lindorm")).size(),
              c.library.isEmpty() ? 0 : 1);
  }
  // A module that is not installed is reported by the binder; the action still succeeds.
  EXPECT_TRUE(ExecuteVelAction(run(QStringLiteral("<n ActionID=\"11\" NomKindID=\"0\" NomID=\"1\">") + child +
                                   QStringLiteral("</n><s ActionID=\"16\" PeopleID=\"4\"/>"))));
  // The message has no RunCaption before it, since the list did not fail; the next action runs as
  // well.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"QorGoods\"!"));
  EXPECT_EQ(calls(QStringLiteral("Tovrel")), QStringList{QStringLiteral("ShowStajInfo 4 2024-06-30")});
}

TEST_F(VelAction, DocumentActionsCheckTheRightFirst)
{
  struct Case {
    QString element;
    bool result;
    QStringList calls;
    QString shown;
  };
  // The test library refuses the right for document 13, and then the record ends with the check:
  // the document procedure is not called. AutoEditDocument with kind 2 is called but returns
  // false, which fails the action without a message.
  const std::vector<Case> cases = {
      {QStringLiteral("<d ActionID=\"4\" DocID=\"5\" DocKindID=\"2\"/>"), true,
       {QStringLiteral("CheckViewDocRightByHeadID 5"), QStringLiteral("ViewDocument 2 5")}, QString()},
      {QStringLiteral("<d ActionID=\"4\" DocID=\"13\" DocKindID=\"2\"/>"), false,
       {QStringLiteral("CheckViewDocRightByHeadID 13")}, QStringLiteral("Нямате права за визуализация на документа!")},
      {QStringLiteral("<d ActionID=\"5\" DocID=\"6\" DocKindID=\"1\"/>"), true,
       {QStringLiteral("CheckEditDocRightByHeadID 6"), QStringLiteral("AutoEditDocument 1 6")}, QString()},
      {QStringLiteral("<d ActionID=\"5\" DocID=\"6\" DocKindID=\"2\"/>"), false,
       {QStringLiteral("CheckEditDocRightByHeadID 6"), QStringLiteral("AutoEditDocument 2 6")}, QString()},
      {QStringLiteral("<d ActionID=\"12\" DocID=\"13\" DocKindID=\"1\"/>"), false,
       {QStringLiteral("CheckEditDocRightByHeadID 13")}, QStringLiteral("Нямате права за редкация на документа!")},
      {QStringLiteral("<d ActionID=\"12\" DocID=\"7\" DocKindID=\"1\"/>"), true,
       {QStringLiteral("CheckEditDocRightByHeadID 7"), QStringLiteral("EditDocument 1 7")}, QString()},
  };
  for (const Case& c : cases) {
    clearCalls(QStringLiteral("Pemrak"));
    clearCalls(QStringLiteral("Tovrel"));
    QuietProcessingMessage.clear();
    // Action 16 is added behind each case as a probe: its call in Tovrel tells whether the list
    // went on after the document action.
    EXPECT_EQ(ExecuteVelAction(run(c.element + QStringLiteral("<s ActionID=\"16\" PeopleID=\"9\"/>"))), c.result)
        << c.element.toStdString();
    EXPECT_EQ(calls(QStringLiteral("Pemrak")), c.calls) << c.element.toStdString();
    EXPECT_EQ(QuietProcessingMessage, c.shown);
    EXPECT_EQ(calls(QStringLiteral("Tovrel")).size(), c.result ? 1 : 0);
  }
}

TEST(ActionList, HandlerRefusesAnElementOfAnotherActionID)
{
  // The child is present so that a handler needing one cannot return false merely for lack of it.
  auto node = QorXmlNode::parse(QStringLiteral("<a ActionID=\"7\"><x/></a>"));
  ASSERT_TRUE(node);
  for (int id = 1; id <= 17; ++id) {
    // 7 is the element's own number; 14 is left out, so this test says nothing about its handler.
    if (id != 7 && id != 14) {
      EXPECT_FALSE(VelActionHandler(id)(node.get())) << id;
    }
  }
  // 0 and 18 lie just outside the known numbers. No handler for them is what a list reports as a
  // function not found.
  EXPECT_EQ(VelActionHandler(0), nullptr);
  EXPECT_EQ(VelActionHandler(18), nullptr);
}

// Plug-in procedures: only libraries of the library folder by base name.
class PluginAction : public VelAction {
protected:
  void SetUp() override
  {
    // Sets the library folder, which the check for a loaded VelPlugin and the file path in
    // TearDown rely on.
    VelAction::SetUp();
    qunsetenv("VEL_PLUGIN_PROBE");
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
    // unloads the library.
    ASSERT_FALSE(LibraryIsLoaded(QStringLiteral("VelPlugin")));
    LogStatusSet.set(LogKindErrors);
    // Keeps the fourth value of a log call, its text. QVariantList::value gives an empty value
    // when the list is shorter.
    cmdLogAdd = [this](const QVariantList& p) { logged << p.value(3).toString(); };
  }
  void TearDown() override
  {
    // A library the action left loaded is unloaded for the next test.
    const QByteArray path = QFile::encodeName(LibraryFilePath(QStringLiteral("VelPlugin")));
    // RTLD_NOLOAD gives a handle just for a library already loaded, and adds a reference. Each
    // round therefore closes twice, once for that reference and once for one left behind: with one
    // left, the count goes from 1 to 2 and then to 0, and the next dlopen returns null. A test
    // that holds VelPlugin must call releaseHeld() first, or its reference is dropped here while
    // held_ still lists the handle.
    while (void* h = dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(h);
      dlclose(h);
    }
    qunsetenv("VEL_PLUGIN_PROBE");
    // Comes after the unloading, because the base fixture resets the library folder from which the
    // path above is made.
    VelAction::TearDown();
  }
  static QString plugin(const QString& attributes)
  {
    return run(QStringLiteral("<p ActionID=\"13\" ") + attributes + QStringLiteral("><Данни a=\"1\"/></p>"));
  }
  QStringList logged;
};

TEST_F(PluginAction, LibraryLoadedByTheActionIsFreedWhenFreeIsOne)
{
  EXPECT_TRUE(ExecuteVelAction(plugin(QStringLiteral("PluginPath=\"VelPlugin\" ProcName=\"RunProbe\" Free=\"1\""))));
  // The environment belongs to the process, so this proof that the procedure ran can be read after
  // the library, and its call record, are gone.
  EXPECT_EQ(qgetenv("VEL_PLUGIN_PROBE"), QStringLiteral("<Данни a=\"1\"/>").toUtf8());
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("VelPlugin")));
  EXPECT_EQ(logged, QStringList{QStringLiteral("Изпълнение на процедура \"RunProbe\" от модул \"VelPlugin\"")});
  logged.clear();
  // Without Free it stays loaded.
  EXPECT_TRUE(ExecuteVelAction(plugin(QStringLiteral("PluginPath=\"VelPlugin.dll\" ProcName=\"RunProbe\""))));
  // The .dll ending is accepted and leads to the same library.
  EXPECT_TRUE(LibraryIsLoaded(QStringLiteral("VelPlugin")));
  // The record can be read because the library is still loaded. It holds one call, as the record
  // of the first run went with the unloaded library.
  EXPECT_EQ(calls(QStringLiteral("VelPlugin")), QStringList{QStringLiteral("RunProbe <Данни a=\"1\"/>")});
}

TEST_F(PluginAction, LibraryLoadedBeforeIsNeverFreed)
{
  // SetUp made sure the library was not loaded, so this is the reference the action finds, and
  // Free 1 must leave it alone.
  hold(QStringLiteral("VelPlugin"));
  EXPECT_TRUE(ExecuteVelAction(plugin(QStringLiteral("PluginPath=\"VelPlugin\" ProcName=\"RunProbe\" Free=\"1\""))));
  EXPECT_TRUE(LibraryIsLoaded(QStringLiteral("VelPlugin")));
  EXPECT_EQ(calls(QStringLiteral("VelPlugin")), QStringList{QStringLiteral("RunProbe <Данни a=\"1\"/>")});
  releaseHeld();
  // Giving up the one held reference unloads the library, which shows that the action kept none of
  // its own.
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("VelPlugin")));
}

TEST_F(PluginAction, MissingProcedureStillFreesALibraryTheActionLoaded)
{
  // The library is loaded before the procedure is looked up, so the failed lookup must still pass
  // through the step that frees it.
  EXPECT_FALSE(ExecuteVelAction(plugin(QStringLiteral("PluginPath=\"VelPlugin\" ProcName=\"NoSuch\" Free=\"1\""))));
  EXPECT_EQ(QuietProcessingMessage,
            RunCaption + QStringLiteral(" Не е открита процедурата \"NoSuch\" в модулът \"VelPlugin\"!"));
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("VelPlugin")));
}

TEST_F(PluginAction, NameOutsideTheLibraryFoldersIsRefusedAndNothingIsLoaded)
{
  // The test library itself, named by path: refused like any other path.
  const QString full = LibraryFilePath(QStringLiteral("VelPlugin"));
  // Makes the refusals below meaningful: the full path names a file that exists, so it is not
  // refused for being absent.
  ASSERT_TRUE(QFile::exists(full));
  // The names cover a full path, paths leading up and back, a path to the current folder, the file
  // name with its prefix and ending, a Windows path, and a plain name that no library has.
  const QStringList names = {full, QStringLiteral("../testlibs/VelPlugin"), QStringLiteral("AddIns/../VelPlugin"),
                             QStringLiteral("./VelPlugin"), QStringLiteral("libVelPlugin.so"),
                             QStringLiteral("C:\\Velmira\\VelPlugin.dll"), QStringLiteral("NoSuchPlugin")};
  for (const QString& name : names) {
    QuietProcessingMessage.clear();
    // The name is escaped for the XML attribute, so that the message can be compared with the name
    // as written in the list.
    EXPECT_FALSE(ExecuteVelAction(
        plugin(QStringLiteral("PluginPath=\"%1\" ProcName=\"RunProbe\" Free=\"0\"").arg(name.toHtmlEscaped()))));
    EXPECT_EQ(QuietProcessingMessage,
              RunCaption + QStringLiteral(" Не е открит модулът \"") + name + QStringLiteral("\"!"));
    EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("VelPlugin")));
  }
  // The probe is still unset after all the names, so the procedure did not run for any of them.
  EXPECT_TRUE(qgetenv("VEL_PLUGIN_PROBE").isEmpty());
  // Each attempt is logged (the error shown is logged as well).
  EXPECT_EQ(logged.filter(QStringLiteral("Изпълнение на процедура \"RunProbe\"")).size(), names.size());
  QuietProcessingMessage.clear();
  // Without PluginPath the error is a different one: a failed start with an empty module name, not
  // a module that was not found.
  EXPECT_FALSE(ExecuteVelAction(plugin(QStringLiteral("ProcName=\"RunProbe\""))));
  EXPECT_EQ(QuietProcessingMessage,
            RunCaption + QStringLiteral(" Неуспешно стартиране на процедура \"RunProbe\" от модул \"\"!"));
}

} // namespace
