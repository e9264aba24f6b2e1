// The real libVaziruv.so bound by name, as the main program and the legacy
// grid bind it: the calls their stand-ins imitate reach the library, which
// sets its call context, creates the definition tables and takes the roads
// the calls ask for.
#include "DefinitionTables.h"
#include "ExportFuncBind.h"
#include "GlobalUFiles.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "LibraryBindings.h"
#include "MemDataSet.h"
#include "ReportCallContext.h"
#include "ReportEntry.h"
#include "ReportTextHelpers.h"
#include "SqlDataSet.h"
#include "TestSupport.h"
#include "UdmM.h"
#include "VaziruvLibraryExports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdint>

namespace VaziruvBindingTest {

// What the preview road saw of one run.
struct Preview {
  int report = 0;
  QString name;
  ReportOutputKind kind = ReportOutputKind::None;
  QString topText;
  QString tempFolder;
  QStringList visibleFields;
};

// Runs the library against a private definitions folder and replaces its preview road with a
// recorder, so a test can see which report, kind and texts arrived without a window.
// runAsTheMainProgram() makes the call, insertReport() prepares a stored report before it, and
// previews holds the results in the order in which the previews began.
class VaziruvBinding : public ::testing::Test {
protected:
  void SetUp() override
  {
    // In quiet mode a message is kept in QuietProcessingMessage, where the tests look for it, and
    // no box stops the run.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    CallContext() = ReportCallContext();
    definitions = TestSupport::newTempFolder(QStringLiteral("firm"));
    work = TestSupport::newTempFolder(QStringLiteral("work"));
    source.addField(QStringLiteral("Code"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Код"));
    source.addField(QStringLiteral("Name"), FieldType::String, 30)->setDisplayLabel(QStringLiteral("Име"));
    // The hidden field is there for the Grid reports, which must leave it out.
    source.addField(QStringLiteral("Note"), FieldType::String, 10)->visible = false;
    source.open();
    source.append();
    source.fieldByName(QStringLiteral("Code"))->setAsInteger(1);
    source.post();
    // Everything is copied out at once, because the data module is freed before the library call
    // returns and the context is changed by the next call.
    ReportRoadHooks().previewReport = [this](TDmM& dm) {
      Preview p;
      p.report = dm.spr()->fieldByName(QStringLiteral("Spr"))->asInteger();
      p.name = dm.spr()->fieldByName(QStringLiteral("Name"))->asString();
      p.kind = CallContext().OutputKind;
      p.topText = CallContext().TopText;
      p.tempFolder = CallContext().TempFolder;
      SqlTableDataSet* sprf = dm.table(QStringLiteral("sprf"));
      for (sprf->first(); !sprf->eof(); sprf->next())
        if (sprf->fieldByName(QStringLiteral("V"))->asInteger() == 2)
          p.visibleFields << sprf->fieldByName(QStringLiteral("Fn"))->asString();
      // The record is added before onPreview runs, so a nested call's preview comes after that of
      // the call around it.
      previews << p;
      if (onPreview)
        onPreview();
    };
  }
  void TearDown() override
  {
    // The recorder captures this fixture, so it has to go before the fixture does.
    ReportRoadHooks() = ReportRoads();
    CallContext() = ReportCallContext();
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // The main program's call: the held library found by name, the export resolved and called.
  int runAsTheMainProgram(int group, int reportNo, bool runAtOnce, const Legacy::TMasVar& options,
                          const QString& tempFolder)
  {
    // The library must be held before it is looked up, since find() only answers for one that is
    // already held under that name.
    HeldLibrary held(QStringLiteral("Vaziruv.dll"));
    EXPECT_TRUE(held.loaded());
    HeldLibrary* found = HeldLibrary::find(QString::fromLatin1(Legacy::VaziruvLibrary));
    auto* run = found ? reinterpret_cast<Legacy::PotrebitelskiVaziruvProc*>(found->resolve("Potrebitelski_vaziruv"))
                      : nullptr;
    EXPECT_NE(run, nullptr);
    // EXPECT_NE reports a failure but goes on, so the null pointer is caught here and not called.
    if (!run)
      return -1;
    // These byte arrays own the text behind the pointers in the call and must live until it
    // returns.
    const QByteArray defs = QFile::encodeName(definitions);
    const QByteArray temp = QFile::encodeName(tempFolder);
    const QByteArray firm = QStringLiteral("Алфа ООД").toUtf8();
    const QByteArray op = QStringLiteral("Мария").toUtf8();
    // The report number goes over by address. The library may write another number into it, and
    // that is what the caller of this helper gets back.
    run(0, defs.constData(), temp.constData(), ".", 0, &source, group, &reportNo, firm.constData(), op.constData(),
        45000, 45030, runAtOnce ? 1 : 0, &options);
    return reportNo;
  }
  // Stores a report by way of a connection of its own, before the library opens the same file.
  // Only the spr row is written, without any fields, which is enough to find the report by group
  // and number and to read its directSp.
  void insertReport(int report, int group, const char* name, int directSp)
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("binding_setup"));
    db.setDatabaseName(definitions + QStringLiteral("/data.sqlite"));
    ASSERT_TRUE(db.open());
    // The library has not run yet at this point, so the tables have to be created here.
    ASSERT_TRUE(CreateOrUpgradeDefinitionTables(db));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"spr\" (\"Spr\", \"N\", \"Name\", \"directSp\") VALUES (?, ?, ?, ?)"));
    q.addBindValue(report);
    q.addBindValue(group);
    q.addBindValue(QString::fromUtf8(name));
    q.addBindValue(directSp);
    ASSERT_TRUE(q.exec());
    // Qt wants a connection unused when it is removed, so the query goes first, then the database
    // is closed, and then the handle is dropped.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("binding_setup"));
  }

  QString definitions;
  QString work;
  MemDataSet source;
  QList<Preview> previews;
  std::function<void()> onPreview;
};

TEST_F(VaziruvBinding, EveryExportIsBoundByName)
{
  ScopedLibrary vaziruv(QStringLiteral("Vaziruv.dll"));
  // procedure() throws for a name it cannot resolve, so every missing export is reported by its
  // own name and the loop carries on.
  for (const char* name : {"Potrebitelski_vaziruv", "MakeFormatExit", "ShowFish", "dictionary", "ShowRedactor",
                           "ShowRedactor2", "ForAccount", "CreateTables", "ShowBlanka", "ShowBlankaEx", "SaveBlankaEx",
                           "ExportInExcel", "ExportInOpenOffice", "PreInd_TBL", "GetCount_PreInd_TBL",
                           "InitializeFPNames"})
    EXPECT_NO_THROW(vaziruv.procedure(name)) << name;
  const QByteArray folder = QFile::encodeName(definitions);
  EXPECT_TRUE(vaziruv.procedure<CreateTablesProc>("CreateTables")(folder.constData()));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("binding_check"));
  db.setDatabaseName(definitions + QStringLiteral("/data.sqlite"));
  ASSERT_TRUE(db.open());
  for (const DefinitionTable& t : DefinitionTables())
    EXPECT_TRUE(DefinitionTableExists(db, QLatin1String(t.name))) << t.name;
  // The library reads the count through the caller's connection, which is passed as a pointer.
  EXPECT_EQ(vaziruv.procedure<GetCountPreIndTBLProc>("GetCount_PreInd_TBL")(&db), 10);
  QStringList log;
  // A local struct with a static function gives the library a plain function pointer, and the
  // context pointer leads back to the list.
  struct Progress {
    QList<int> seen;
    static bool call(void* context, int index)
    {
      static_cast<Progress*>(context)->seen << index;
      // Returning true asks the library to stop. Index 0 goes on and index 1 stops, so the list
      // ends as 0, 1 out of the ten steps counted above, and the log gets the single line about
      // the interruption.
      return index == 1;
    }
  } progress;
  EXPECT_TRUE(vaziruv.procedure<PreIndTBLProc>("PreInd_TBL")(&db, folder.constData(), &log, &Progress::call, &progress));
  EXPECT_EQ(progress.seen, (QList<int>{0, 1}));
  EXPECT_EQ(log, QStringList{QStringLiteral("Процеса по преиндексация е прекъснат!")});
  db.close();
  // The handle must be released before the connection is removed, as in insertReport().
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("binding_check"));
}

TEST_F(VaziruvBinding, RunAtOnceForAReportTheGroupLacksCreatesTheTablesAndShowsNothing)
{
  const QString txt = QStringLiteral("Справка");
  // The option holds a pointer to the text and not the text itself, so txt has to outlive the
  // call.
  const int back = runAsTheMainProgram(6, 8, true, {Legacy::TVar{QStringLiteral("txt"), &txt}}, work);
  EXPECT_EQ(back, 8) << "the number given comes back";
  EXPECT_TRUE(previews.isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QFile::exists(definitions + QStringLiteral("/data.sqlite")));
  // The "txt" option arrives as the report title.
  EXPECT_EQ(CallContext().ReportTitle, txt);
  EXPECT_EQ(CallContext().FirmName, QStringLiteral("Алфа ООД"));
  EXPECT_EQ(CallContext().DataModule, nullptr) << "freed before the call returns";
  EXPECT_TRUE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << "the work folder is gone";
  EXPECT_TRUE(source.active());
}

TEST_F(VaziruvBinding, AFolderThatCannotHoldTheTablesGivesAnErrorBoxAndTheCallReturns)
{
  QFile blocker(definitions + QStringLiteral("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The path now leads through a plain file, so no folder can be created there, whatever rights
  // the user running the test has.
  definitions += QStringLiteral("/file/defs");
  // Even on this road the number comes back unchanged.
  EXPECT_EQ(runAsTheMainProgram(6, 8, true, {}, work), 8);
  EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the database's message";
  EXPECT_TRUE(previews.isEmpty());
  EXPECT_EQ(CallContext().DataModule, nullptr);
  EXPECT_TRUE(source.active());
}

TEST_F(VaziruvBinding, TheKindComesFromTheReportOrFromTheLastOptionKey)
{
  // The 3 in directSp gives the Excel kind when no option key names an output.
  insertReport(3, 6, "Excel", 3);
  const QString top = QStringLiteral("горе");
  runAsTheMainProgram(6, 3, true, {Legacy::TVar{QStringLiteral("TopText"), &top}}, work);
  ASSERT_EQ(previews.size(), 1);
  EXPECT_EQ(previews[0].report, 3);
  EXPECT_EQ(previews[0].kind, ReportOutputKind::Excel) << "spr.directSp";
  EXPECT_EQ(previews[0].topText, top) << "\"TopText\" acts as toptext";
  EXPECT_EQ(previews[0].tempFolder, work);

  // Both keys name an output and the later one decides, so the printed report wins over the text
  // file and over the report's own Excel. The mixed case of "DirectSpravka" and "TopText" is
  // accepted too.
  runAsTheMainProgram(6, 3, false,
                      {Legacy::TVar{QStringLiteral("directtextfile"), nullptr},
                       Legacy::TVar{QStringLiteral("DirectSpravka"), nullptr}},
                      QString());
  ASSERT_EQ(previews.size(), 2) << "an output key takes the run-at-once road";
  EXPECT_EQ(previews[1].kind, ReportOutputKind::PrintedReport);
  EXPECT_EQ(previews[1].topText, QString()) << "cleared by every call";
  EXPECT_EQ(previews[1].tempFolder, GetTempDir()) << "an empty temp folder: the system's";
}

TEST_F(VaziruvBinding, EmptyReportBuildsGridOverEveryVisibleSourceField)
{
  // No report is stored beforehand: the call itself makes report 1, named Grid, from the fields of
  // the source, and "emptyspr" leads to the preview although the run-at-once flag is off.
  runAsTheMainProgram(1, 1, false, {Legacy::TVar{QStringLiteral("emptyspr"), nullptr}}, work);
  ASSERT_EQ(previews.size(), 1);
  EXPECT_EQ(previews[0].report, 1);
  EXPECT_EQ(previews[0].name, QStringLiteral("Grid"));
  EXPECT_EQ(previews[0].visibleFields, (QStringList{QStringLiteral("Code"), QStringLiteral("Name")}));
}

TEST_F(VaziruvBinding, TheEditorRoadReturnsTheReportItStoodOnAndTheSourceKeepsItsState)
{
  // The source is closed on purpose, to show that the library opens it for the editor and puts it
  // back as it was.
  source.close();
  bool sourceOpenInside = false;
  // Without the run-at-once flag and without an output key the call goes to the editor, which is
  // replaced here by a function that moves to report 12.
  ReportRoadHooks().showEditor = [&](TDmM&) {
    sourceOpenInside = CallContext().SourceDataSet == &source && source.active();
    // The number left in the context is what the library writes back through the caller's pointer.
    CallContext().ReportNumber = 12;
  };
  EXPECT_EQ(runAsTheMainProgram(6, 3, false, {}, work), 12);
  EXPECT_TRUE(sourceOpenInside);
  EXPECT_FALSE(source.active()) << "closed again";
  EXPECT_TRUE(CallContext().TablesReady);
}

TEST_F(VaziruvBinding, ANestedCallLeavesTheOuterCallsContextAndFormNamesLast)
{
  insertReport(3, 6, "Външна", 0);
  {
    ScopedLibrary vaziruv(QStringLiteral("Vaziruv.dll"));
    // The library object lives only in this block, yet the name has to hold for the calls that
    // follow.
    vaziruv.procedure<InitializeFPNamesProc>("InitializeFPNames")("X");
  }
  const QString top = QStringLiteral("външна");
  ReportCallContext inside;
  ReportCallContext after;
  bool nestedDone = false;
  onPreview = [&] {
    // The inner call comes through the same recorder, so without this flag it would start another
    // nested call, and so on without end.
    if (nestedDone)
      return;
    nestedDone = true;
    // Taken before the inner call, this is the outer call's context; the copy in "after" must
    // match it once the inner call has returned.
    inside = CallContext();
    // The inner options point at these locals, which live until the inner call has returned.
    const QString innerTop = QStringLiteral("вътрешна");
    const QString names = QStringLiteral("Inner");
    // The inner call differs from the outer one in its kind, top text, form name, operator and
    // temporary folder, so any value that leaks out shows up in one of the checks below.
    runAsTheMainProgram(6, 3, false,
                        {Legacy::TVar{QStringLiteral("directecxel"), nullptr},
                         Legacy::TVar{QStringLiteral("toptext"), &innerTop},
                         Legacy::TVar{QStringLiteral("fpininame"), &names},
                         Legacy::TVar{QStringLiteral("opnomer"), reinterpret_cast<const void*>(std::intptr_t(4))}},
                        QString());
    after = CallContext();
  };
  // The outer call is recorded first and is previews[0]; the inner one, started from within it, is
  // previews[1].
  runAsTheMainProgram(6, 3, true, {Legacy::TVar{QStringLiteral("toptext"), &top}}, work);
  ASSERT_EQ(previews.size(), 2) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(previews[1].topText, QStringLiteral("вътрешна"));
  EXPECT_EQ(previews[1].kind, ReportOutputKind::Excel);
  EXPECT_EQ(previews[0].kind, ReportOutputKind::None) << "directSp 0: no direct output";
  EXPECT_EQ(after.OutputKind, ReportOutputKind::None);
  EXPECT_EQ(inside.FormPositionsName, QStringLiteral("X")) << "kept from InitializeFPNames";
  EXPECT_EQ(after.ReportGroup, 6);
  EXPECT_EQ(after.TopText, top);
  // The inner call sets operator 4, carried in the option's pointer value itself and not behind
  // it; the outer call gave none and must see 0 again.
  EXPECT_EQ(after.OperatorNumber, 0);
  // The name "Inner" held for the inner call only.
  EXPECT_EQ(after.FormPositionsName, QStringLiteral("X"));
  EXPECT_EQ(after.DataModule, inside.DataModule) << "the outer call's data module";
  EXPECT_EQ(after.TempFolder, work);
}

TEST_F(VaziruvBinding, WithoutAnyNameTheFormsUseTheProgramsNameWithDll)
{
  runAsTheMainProgram(6, 3, true, {}, work);
  // With no name given, the form name is built from the name of the running test program, so
  // renaming that program changes the expected text.
  EXPECT_EQ(CallContext().FormPositionsName, QStringLiteral("reports_entryDll"));
}

TEST_F(VaziruvBinding, TheLegacyGridsReportCommandAndSpreadsheetExportReachTheLibrary)
{
  SetLibraryFolder(QString());
  QWidget form;
  auto* grid = new Legacy::TQorDBGrid(&form);
  grid->SetDataSet(&source);
  grid->TopText = QStringLiteral("горе");
  // The grid has no stored report to offer, so the library builds the same Grid report as for
  // "emptyspr", again without the hidden field.
  grid->SendToReports(false);
  ASSERT_EQ(previews.size(), 1) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(previews[0].name, QStringLiteral("Grid"));
  EXPECT_EQ(previews[0].kind, ReportOutputKind::PrintedReport);
  EXPECT_EQ(previews[0].topText, QStringLiteral("горе"));
  EXPECT_EQ(previews[0].visibleFields, (QStringList{QStringLiteral("Code"), QStringLiteral("Name")}));
  // The exports write their files into the export folder and open them.
  SetExportFolder(work);
  QStringList opened;
  // The hook takes the place of really opening the files and keeps their local paths for the
  // checks.
  SetOpenUrlHook([&](const QString& url) {
    opened << QUrl(url).toLocalFile();
    return true;
  });
  // The flag picks the format: false gives an .xlsx workbook and true an .ods one.
  grid->ExportRows(false);
  grid->ExportRows(true);
  // The hook refers to the local list, so it is taken away before the list goes out of scope.
  SetOpenUrlHook(nullptr);
  SetExportFolder(QString());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".xlsx")) && QFile::exists(opened[0]));
  EXPECT_TRUE(opened[1].endsWith(QStringLiteral(".ods")) && QFile::exists(opened[1]));
}

} // namespace VaziruvBindingTest
