// Every procedure bound by name from a library this system builds is an
// export of the built library under that name: the lines of the shared
// library's table of exports, and the procedures the main program, the
// grids and the dataset reports bind outside it. A stand-in of a test
// library declares what the binding asks for, so only the built library
// shows a name its binding and its export spell differently.
#include "ExportFuncU.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

namespace BuiltExportsTest {

struct Bound {
  QString library;
  const char* procedure;
};

// The table's lines, each its library and procedure.
std::vector<Bound> TableBindings()
{
  std::vector<Bound> bound;
#define QOR_EXP_RESULT(type, missing, wrapper, lib, proc, params, args) bound.push_back({QStringLiteral(#lib), #proc});
#define QOR_EXP_BOUND(wrapper, lib, proc, params, args) bound.push_back({QStringLiteral(#lib), #proc});
#define QOR_EXP_VOID(wrapper, lib, proc, params, args) bound.push_back({QStringLiteral(#lib), #proc});
#define QOR_EXP_GUARD_BOUND(wrapper, lib, proc, params, args, caption) bound.push_back({QStringLiteral(#lib), #proc});
#define QOR_EXP_GUARD(type, wrapper, lib, proc, params, args, caption) bound.push_back({QStringLiteral(#lib), #proc});
#define QOR_NOM_MODULE(role, nomID, lib, proc) bound.push_back({QStringLiteral(#lib), #proc});
#include "ExportFuncTable.h"
#undef QOR_EXP_RESULT
#undef QOR_EXP_BOUND
#undef QOR_EXP_VOID
#undef QOR_EXP_GUARD_BOUND
#undef QOR_EXP_GUARD
#undef QOR_NOM_MODULE
  return bound;
}

// The procedures bound by name outside the table, from libraries this
// system builds.
const Bound kOtherBindings[] = {
    // The shared library's own wrappers of Quillon.
    {QStringLiteral("Quillon"), "ShowApplication"},
    {QStringLiteral("Quillon"), "SendApplications"},
    // The main program's bindings.
    {QStringLiteral("Quillon"), "SendApplicationsLegacy"},
    {QStringLiteral("Quillon"), "SaveSpr73_6DataToFile"},
    {QStringLiteral("Quillon"), "PrintSpr73_6Blank"},
    {QStringLiteral("Quillon"), "LoadSpr73_6DataFromFile"},
    {QStringLiteral("Brasko"), "Pril15ToDravo"},
    {QStringLiteral("Brasko"), "PrintPrilojenie15"},
    {QStringLiteral("Brasko"), "DravoToPril15"},
    {QStringLiteral("Meridel"), "PrintCompens"},
    {QStringLiteral("Meridel"), "PrintProtocol"},
    {QStringLiteral("Meridel"), "PrintProtocolAndDeclr6"},
    {QStringLiteral("Zastra"), "Show_Zastra_InitSF"},
    {QStringLiteral("Vaziruv"), "Potrebitelski_vaziruv"},
    // The legacy grid's.
    {QStringLiteral("Vaziruv"), "ExportInExcel"},
    {QStringLiteral("Vaziruv"), "ExportInOpenOffice"},
    // The newer grid's and the host's announcements.
    {QStringLiteral("Lumeno"), "PrintTableToBlanka"},
    {QStringLiteral("Lumeno"), "CopyDataSetToClipBoard"},
    {QStringLiteral("Lumeno"), "PrintTableToEditor2"},
    {QStringLiteral("Lumeno"), "ExportInExcel"},
    {QStringLiteral("Lumeno"), "PrintTableToHTML"},
    {QStringLiteral("Lumeno"), "SetHaveConnection"},
    {QStringLiteral("Wenlo"), "SetHaveConnection"},
    {QStringLiteral("Wenlo"), "FillSprForOutDataSet"},
    // The dataset reports' steps.
    {QStringLiteral("Gravik"), "FillDataSetBySettings"},
    {QStringLiteral("Gravik"), "FillDataSetByGroupSettings"},
    {QStringLiteral("Gravik"), "FillDataSetByGroupWithRollUpSettings"},
    {QStringLiteral("Gravik"), "FillParamsBySettings"},
    {QStringLiteral("Gravik"), "FillDataSetByFilterSettings"},
    {QStringLiteral("Gravik"), "FillDataSetByDivideSettings"},
    {QStringLiteral("Gravik"), "FillDataSetByUnRollSettings"},
    {QStringLiteral("Gravik"), "FillDataSetByPivotSettings"},
    {QStringLiteral("Gravik"), "FillDataSetByMenuSettings"},
    {QStringLiteral("Gravik"), "FillDataSetBySaveBMSettings"},
    {QStringLiteral("Gravik"), "FillDataSetByGoToBMSettings"},
    {QStringLiteral("Gravik"), "FillDataSetByPrivateProcSettings"},
    {QStringLiteral("Gravik"), "SortDataSetBySortFieldsSettings"},
};

// The libraries this system builds into the program folder.
const QStringList kBuilt = {QStringLiteral("Lumeno"), QStringLiteral("Gravik"),  QStringLiteral("Wenlo"),
                            QStringLiteral("Pelrin"), QStringLiteral("Vaziruv"), QStringLiteral("Quillon"),
                            QStringLiteral("Brasko"), QStringLiteral("Meridel"), QStringLiteral("Zastra")};

TEST(BuiltExports, EveryProcedureBoundFromABuiltLibraryIsItsExport)
{
  std::vector<Bound> bound = TableBindings();
  EXPECT_GT(bound.size(), 200U) << "the table's lines were read";
  bound.insert(bound.end(), std::begin(kOtherBindings), std::end(kOtherBindings));
  // Looked up in a child of its own: the libraries loaded there never meet
  // the ones the other cases load.
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 60, [&] {
    QStringList missing;
    for (const Bound& b : bound) {
      if (!kBuilt.contains(b.library))
        continue;
      const QString path = LibraryFilePath(b.library + QStringLiteral(".dll"));
      if (!QFileInfo(path).isFile()) {
        missing << b.library;
        continue;
      }
      void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
      if (!handle || !dlsym(handle, b.procedure))
        missing << b.library + QLatin1Char('.') + QLatin1String(b.procedure);
    }
    return missing.join(QLatin1Char(' ')).toUtf8();
  });
  ASSERT_TRUE(run.finished);
  // Pelrin offers its one export under its own name; the table's wrapper
  // that asks for another one reports it missing.
  EXPECT_EQ(QString::fromUtf8(run.output), QStringLiteral("Pelrin.PrintStandartPelrinVelmira"));
}

} // namespace BuiltExportsTest
