// The import run as a whole over any file: the header, the clearing of the
// imported tables and every line, for each import kind of the main program
// (kind 13 has its own target, income_certificate); the first byte picks
// the kind and code page. Questions take their default answers; the
// progress never stops the run.
#include "CompanySchema.h"
#include "DataModules.h"
#include "FuzzSupport.h"
#include "ImportRun.h"

#include <QTemporaryDir>

#include <memory>

namespace {

class SilentProgress : public ImportProgress {
public:
  void start(qint64) override {}
  void setPosition(qint64) override {}
  bool interrupted() const override { return false; }
  void hide() override {}
  void show() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static QTemporaryDir dir;
  static bool ready = false;
  if (!ready) {
    PointCompanyDatabase(dir.path());
    CreateCompanyTables(CompanyDatabase());
    SetImportProgressFactory([] { return std::make_unique<SilentProgress>(); });
    // The compensation kinds bind Brasko for their run and unload it after.
    FuzzSupport::keepLibrariesLoaded({QStringLiteral("Brasko.dll")});
    ready = true;
  }
  // The first byte picks the kind and the code page; the rest is the file.
  if (size < 1)
    return 0;
  const int kind = 1 + data[0] % 12;
  const int codePage = (data[0] / 12) % 2 ? kImportDos : kImportWindows;
  const QString path = FuzzSupport::inputFile(FuzzSupport::bytes(data + 1, size - 1), QStringLiteral("import.txt"));
  if (path.isEmpty())
    return 0;
  try {
    RunImportKind(kind, path, codePage);
  } catch (const std::exception&) {
    // A refused file is reported to the user; the run only must not fault.
  }
  return 0;
}
