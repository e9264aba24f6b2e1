/*
 * Checks how the session's global variables are filled from a host program object, and what
 * remains or is reported when there is no host, no packet or a failing source. A case sets up
 * TestHost, hands it over with SetQorHost, runs one of the set-up functions and then reads the
 * globals. Those globals outlive a case, so the fixture detaches the host and the end hook
 * afterwards. Calls made into the test libraries are read back from a list that each library
 * exports through TestLibCalls.
 */
#include "HostDbFixture.h"

#include "ExportFuncU.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesUSetUp.h"

#include <QDomDocument>

class TestHost : public IQorHost {
public:
  // Looked up by name at each call, so connections named "main" and "pack" must be registered
  // before the set-up asks for them.
  QSqlDatabase GetMainAdoConnection() override { return QSqlDatabase::database(QStringLiteral("main")); }
  QSqlDatabase GetPackAdoConnection() override { return QSqlDatabase::database(QStringLiteral("pack")); }
  QString GetSQLServerAddress() override { return QStringLiteral("db.local"); }
  int GetOperatorID() override { return 17; }
  QString GetOperatorName() override { return QStringLiteral("Иванова"); }
  QString GetPacketName() override { return QStringLiteral("Фирма"); }
  int GetPacketID() override { return packetID; }
  QDateTime GetPacketDateLastModified() override { return QDateTime(QDate(2024, 5, 1), QTime(8, 0)); }
  QString GetPacketPath() override { return QStringLiteral("/data/firma"); }
  int GetOperatorPacketAccessLevel() override { return 6; }
  bool GetOperatorIsSysAdmin() override { return false; }
  // Throws on demand, so that a case can see which value the flag takes when the host fails to
  // answer.
  bool GetMultiTaskbarButtons() override
  {
    if (failMultiTaskbar) {
      throw EQorException(QStringLiteral("няма"));
    }
    return false;
  }
  QFont* GetDefaultFont() override { return &font; }
  bool GetDoRefreshDynamicActions() override { return true; }
  bool GetMultiLineTitleInGrids() override { return true; }
  TQorLogCommand GetLogAddCmd() override
  {
    // Each call is appended as one entry, so the size of logged counts calls. The command captures
    // this object and may run only while the host lives.
    return [this](const QVariantList& p) { logged << p; };
  }
  // With 0 the set-up builds no rights catalogue; the rights cases set 7.
  int packetID = 0;
  bool failMultiTaskbar = false;
  QFont font;
  QList<QVariantList> logged;
};

class SessionSetUp : public HostDbOnBoth {
protected:
  void SetUp() override
  {
    HostDbOnBoth::SetUp();
    // A skip or fatal failure inside the base SetUp returns only from that function, so it has to
    // be tested here before going on.
    if (IsSkipped() || HasFatalFailure())
      return;
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    SetProcessEndHook([this](int code, const QString&) { endCodes << code; });
  }
  void TearDown() override
  {
    // The host and the hook both refer to members of this fixture, so they are detached before it
    // is destroyed.
    SetQorHost(nullptr);
    SetProcessEndHook(nullptr);
    SetLibraryFolder(QString());
    HostDbOnBoth::TearDown();
  }
  // Returns a copy of the library's record. The marker text keeps a function that was not found
  // apart from a library that recorded no calls.
  static QStringList calls(const QString& library)
  {
    auto f = reinterpret_cast<QStringList* (*)()>(FindLoadedDllFunction(library, "TestLibCalls"));
    return f ? *f() : QStringList{QStringLiteral("<not loaded>")};
  }
  // A library stays loaded from one case to the next: its record starts anew.
  static void clearCalls(const QString& library)
  {
    if (auto f = reinterpret_cast<QStringList* (*)()>(FindLoadedDllFunction(library, "TestLibCalls")))
      f()->clear();
  }
  TestHost host;
  QList<int> endCodes;
};

TEST_P(SessionSetUp, WithoutHostDefaultsStay)
{
  ResetSessionVariables();
  QuietProcessing = true;
  PrepareGlobalVariablesToModules();
  EXPECT_EQ(OperatorID, 0);
  EXPECT_EQ(PacketID, 0);
  EXPECT_FALSE(PackAdoConnection.isValid());
  EXPECT_TRUE(RightsDescription.isNull());
  // With quiet processing on, the error text is collected in this variable, where it can be
  // compared whole.
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Възникнала е грешка при инициализиране на основна информация!\rТекст на грешката: "
                           "\"Не е открит модулът \"QorMain.dll\"!\"\rПрограмата ще бъде прекъсната! Моля рестартирайте!"));
  EXPECT_EQ(endCodes.size(), 1);
}

TEST_P(SessionSetUp, HostFillsTheSessionValues)
{
  ResetSessionVariables();
  SetQorHost(&host);
  QuietProcessing = true;
  // TraceDocOn and QuietProcessing start as true so that the checks for false below prove that the
  // initialization resets them.
  TraceDocOn = true;
  ASSERT_TRUE(InitializeGlobalVariables());
  EXPECT_EQ(MainAdoConnection.connectionName(), QStringLiteral("main"));
  EXPECT_EQ(PackAdoConnection.connectionName(), QStringLiteral("pack"));
  EXPECT_EQ(SQLServerAddress, QStringLiteral("db.local"));
  EXPECT_EQ(OperatorID, 17);
  EXPECT_EQ(OperatorName, QStringLiteral("Иванова"));
  EXPECT_EQ(PacketName, QStringLiteral("Фирма"));
  EXPECT_EQ(PacketPath, QStringLiteral("/data/firma"));
  EXPECT_EQ(PacketDateLastModified, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
  EXPECT_EQ(OperatorPacketAccessLevel, 6);
  EXPECT_TRUE(PacketAccessReadOnly());
  EXPECT_EQ(DefaultFont, &host.font);
  EXPECT_TRUE(DoRefreshDynamicActions);
  EXPECT_TRUE(MultiLineTitleInGrids);
  // Holds only while Ferrunt.dll is not loaded; the case that loads it is declared after this one.
  EXPECT_FALSE(HaveFerrunt);
  EXPECT_FALSE(TraceDocOn);
  EXPECT_FALSE(QuietProcessing);
  EXPECT_TRUE(endCodes.isEmpty());
}

TEST_P(SessionSetUp, FerruntLoadedIsNoticed)
{
  SetQorHost(&host);
  void* proc = nullptr;
  // Called for its effect of loading the library; proc itself is not used.
  FindDllFunction(QStringLiteral("Ferrunt.dll"), "TestLibCalls", proc);
  ASSERT_TRUE(InitializeGlobalVariables());
  EXPECT_TRUE(HaveFerrunt);
}

TEST_P(SessionSetUp, NoPacketTellsLoadedLibrariesButBuildsNoRights)
{
  SetQorHost(&host);
  void* proc = nullptr;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Lumeno.dll"), "TestLibCalls", proc));
  // Clears what earlier cases left, so the single SetHaveConnection below can only come from this
  // set-up.
  clearCalls(QStringLiteral("Lumeno.dll"));
  PrepareGlobalVariablesToModules();
  EXPECT_EQ(calls(QStringLiteral("Lumeno.dll")), QStringList{QStringLiteral("SetHaveConnection")});
  // Libraries not yet loaded must stay so: the set-up tells the loaded ones and does not load
  // others for it.
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Wenlo.dll")));
  EXPECT_TRUE(RightsDescription.isNull());
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Zelmora.dll")));
}

TEST_P(SessionSetUp, RightsCatalogueWithAddInRights)
{
  host.packetID = 7;
  SetQorHost(&host);
  ExecutePackAdoCommand(
      QStringLiteral("INSERT INTO \"Zorv_AddIns\" VALUES (1, 'AddIn012_7.dll', ?)"),
      {QStringLiteral("<AddIn><Rights><Extra N=\"3\" Name=\"Допълнителни права\"/></Rights></AddIn>")});
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_AddIns\" VALUES (2, 'AddIn013_7.dll', '')"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_AddIns\" VALUES (3, 'AddIn014_7.dll', '<AddIn/>')"));
  // Held during the set-up, so what the rights module recorded can be read.
  void* zelmora = nullptr;
  void* proc = nullptr;
  bool loadedHere = false;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Zelmora.dll"), "TestLibCalls", zelmora, proc, loadedHere, false));
  reinterpret_cast<QStringList* (*)()>(proc)()->clear();
  PrepareGlobalVariablesToModules();
  ASSERT_FALSE(RightsDescription.isNull());
  const QDomElement root = RightsDescription.documentElement();
  EXPECT_EQ(root.tagName(), QStringLiteral("Rights"));
  // The 64 built-in entries and the one Extra from the first add-in; the empty description and the
  // one without Rights add nothing.
  EXPECT_EQ(root.childNodes().count(), 65);
  const QDomElement docKind = root.firstChildElement(QStringLiteral("DocKind"));
  EXPECT_EQ(docKind.attribute(QStringLiteral("N")), QStringLiteral("1101"));
  EXPECT_EQ(docKind.elementsByTagName(QStringLiteral("Right7")).count(), 2);
  const QDomElement action = root.firstChildElement(QStringLiteral("Action"));
  EXPECT_EQ(action.attribute(QStringLiteral("N")), QStringLiteral("702"));
  EXPECT_EQ(action.attribute(QStringLiteral("Exportable")), QStringLiteral("True"));
  const QDomElement extra = root.lastChildElement();
  EXPECT_EQ(extra.tagName(), QStringLiteral("Extra"));
  // The add-in's own N of 3 becomes 112003: the last three digits keep the 3, and the 12 before
  // them matches AddIn012.
  EXPECT_EQ(extra.attribute(QStringLiteral("N")), QStringLiteral("112003"));
  EXPECT_EQ(calls(QStringLiteral("Zelmora.dll")), QStringList{QStringLiteral("RefreshSystemRoles 0")});
  // Released only after the record has been read, since the record belongs to the library.
  FreeDllHandle(zelmora);
}

TEST_P(SessionSetUp, BrokenAddInDescriptionIsShownAndMergeStops)
{
  host.packetID = 7;
  SetQorHost(&host);
  PrepareGlobalVariablesToModules();
  // The catalogue is already built at this point, so dropping the table makes only the separate
  // merge below fail.
  ExecutePackAdoCommand(QStringLiteral("DROP TABLE \"Zorv_AddIns\""));
  // Set after the preparation, because a successful initialization turns quiet processing off
  // again.
  QuietProcessing = true;
  MergeAddInRights();
  EXPECT_TRUE(QuietProcessingMessage.startsWith(
      QStringLiteral("Възникнала е грешка при зареждане на списък права за Допълнителни функционалности!")));
  // The built-in entries survive the failed merge: 64, one fewer than with the Extra entry of the
  // case above.
  EXPECT_EQ(RightsDescription.documentElement().childNodes().count(), 64);
}

TEST_P(SessionSetUp, LoggingFromTheHostCommand)
{
  SetQorHost(&host);
  ASSERT_TRUE(InitializeGlobalVariables());
  // Status 40 must be in the table before the logging set-up, which reads the statuses into
  // LogStatusSet.
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_LogStatus\" VALUES (40, 1)"));
  InitializeLoggingFunctionality();
  EXPECT_TRUE(LogStatusSet.test(40));
  EXPECT_TRUE(LogAdd(2, 40, QString(), QStringLiteral("t")));
  ASSERT_EQ(host.logged.size(), 1);
  EXPECT_EQ(host.logged.first().size(), 9);
  // The first of the nine logged values is the operator's number, the 17 that TestHost gives.
  EXPECT_EQ(host.logged.first().value(0).toInt(), 17);
}

TEST_P(SessionSetUp, MultiTaskbarFlag)
{
  InitializeMultiTaskbarButtonsFlag();
  EXPECT_TRUE(MultiTaskbarButtons);
  SetQorHost(&host);
  InitializeMultiTaskbarButtonsFlag();
  EXPECT_FALSE(MultiTaskbarButtons);
  // The flag is false by now, so true afterwards shows that a failure sets it and does not just
  // leave the former value.
  host.failMultiTaskbar = true;
  InitializeMultiTaskbarButtonsFlag();
  EXPECT_TRUE(MultiTaskbarButtons);
}

TEST(LoggingHostProgram, NameIgnoresCase)
{
  EXPECT_TRUE(IsLoggingHostProgram(QStringLiteral("Harvane")));
  EXPECT_TRUE(IsLoggingHostProgram(QStringLiteral("harvane")));
  EXPECT_FALSE(IsLoggingHostProgram(QStringLiteral("core_GlobalVariablesUSetUp_test")));
}

// Runs each SessionSetUp case once for every listed driver; the plain TEST above runs once.
INSTANTIATE_TEST_SUITE_P(Drivers, SessionSetUp, HARVANE_HOST_DRIVERS, HostDbDriverName);
